/*
 * Checks that lost data blocks can be rebuilt from recovery blocks by solving a linear system over
 * 16-bit Galois field words. The main test fills random blocks, drops some and lets SolvePar2
 * choose equations among candidate exponents. It then builds one right-hand side per chosen row,
 * runs Substitute over them and compares the outcome with the dropped blocks. The last test drives
 * the progress callback through a large solve and through a stop.
 */
#include "Par2Solve.h"
#include "Gf16.h"
#include "Par2Constants.h"
#include "Par2Pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace parvex {
namespace {

using Words = std::vector<std::uint16_t>;

struct SolveCase {
    const char* name;
    std::size_t blocks;
    std::size_t lost; // the first lost blocks go at random places
    std::vector<std::uint32_t> exponents;
    std::set<std::size_t> damaged; // candidates usable refuses
    bool solvable;
    // An exact count: the solver must stop asking once it has enough independent rows. With 2 lost
    // and the first 99 of 102 refused, it asks 99 + 2 = 101 times and leaves the last candidate
    // alone.
    std::size_t asked; // candidates usable is asked about
};

// GoogleTest finds this by argument-dependent lookup and shows the name instead of the raw bytes
// of the case.
void PrintTo(const SolveCase& c, std::ostream* os) {
    *os << c.name;
}

// The end is exclusive: Range(60000, 25) gives 60000 to 60024. The sum of from and count must fit
// 32 bits, or the loop would end at once.
std::vector<std::uint32_t> Range(std::uint32_t from, std::uint32_t count) {
    std::vector<std::uint32_t> exponents;
    for (std::uint32_t e = from; e < from + count; ++e)
        exponents.push_back(e);
    return exponents;
}

std::set<std::size_t> FirstOnes(std::size_t count) {
    std::set<std::size_t> candidates;
    for (std::size_t c = 0; c < count; ++c)
        candidates.insert(c);
    return candidates;
}

std::vector<SolveCase> SolveCases() {
    // c^0 = c^65535 = 1 for every constant: those rows are the same equation.
    return {
        {"OneLost", 40, 1, Range(0, 3), {}, true, 1},
        {"AllLost", 24, 24, Range(0, 24), {}, true, 24},
        {"SomeLost", 200, 37, Range(0, 40), {}, true, 37},
        {"FarExponents", 120, 20, Range(60000, 25), {}, true, 20},
        {"DependentSwappedForSpares", 60, 4, {0, 65535, 0, 1, 2, 3}, {}, true, 6},
        {"DependentWithoutSpare", 60, 3, {0, 65535, 1}, {}, false, 3},
        {"DamagedPassedOver", 50, 2, Range(0, 102), FirstOnes(99), true, 101},
        {"TooFewUsable", 50, 3, Range(0, 4), {0, 2}, false, 4},
    };
}

constexpr std::size_t kWords = 70; // past the size below which regions go word by word

// The recovery block of exponent e over these blocks, the long way.
Words Encode(const std::vector<Words>& data, const Words& constants, std::uint32_t e,
             const std::vector<std::size_t>& only) {
    // Addition in this field is XOR, so a sum over all blocks XORed with the sum over the known
    // ones leaves just the part of the lost ones.
    Words sum(kWords, 0);
    for (std::size_t i : only)
        for (std::size_t w = 0; w < kWords; ++w)
            sum[w] ^= Gf16::Multiply(Gf16::Power(constants[i], e), data[i][w]);
    return sum;
}

class Par2Solve : public ::testing::TestWithParam<SolveCase> {};

TEST_P(Par2Solve, RowsBecomeTheLostBlocks) {
    const SolveCase& c = GetParam();
    // The fixed seed repeats the same data and the same losses on each run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    Words constants = Par2InputConstants(c.blocks);
    std::vector<Words> data(c.blocks, Words(kWords));
    for (Words& block : data)
        for (std::uint16_t& word : block)
            word = static_cast<std::uint16_t>(random());
    std::vector<std::size_t> order(c.blocks);
    for (std::size_t i = 0; i < c.blocks; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    // The lost indices stay in shuffled order. That order fixes the order of lostConstants, and so
    // which lost block each row must turn into.
    std::vector<std::size_t> lost(order.begin(), order.begin() + static_cast<long>(c.lost));
    std::vector<std::size_t> known(order.begin() + static_cast<long>(c.lost), order.end());
    Words lostConstants;
    for (std::size_t i : lost)
        lostConstants.push_back(constants[i]);

    std::vector<std::size_t> asked;
    auto usable = [&](std::size_t candidate) {
        asked.push_back(candidate);
        return c.damaged.count(candidate) == 0;
    };
    Par2Progress progress = [](std::int64_t) { return true; };
    Par2Pump pump(progress);
    Par2SolveResult result = SolvePar2(lostConstants, c.exponents, usable, pump);
    EXPECT_EQ(asked.size(), c.asked);
    // A set drops duplicates, so equal sizes prove that no candidate was asked about twice.
    EXPECT_EQ(std::set<std::size_t>(asked.begin(), asked.end()).size(), asked.size());
    // This must be a fatal check, since the solution is dereferenced below and a failed solve has
    // none.
    ASSERT_EQ(result.outcome == Par2SolveResult::Outcome::Solved, c.solvable);
    if (!c.solvable) return;
    const Par2Solution& solution = *result.solution;
    ASSERT_EQ(solution.LostCount(), c.lost);

    std::vector<std::size_t> all(c.blocks);
    for (std::size_t i = 0; i < c.blocks; ++i)
        all[i] = i;
    std::vector<Words> rows;
    for (std::size_t j = 0; j < c.lost; ++j) {
        // Row j belongs to the candidate the solver put there, which need not be candidate j: with
        // exponents 0, 65535, 0, 1, 2, 3 the repeats are skipped.
        std::size_t candidate = solution.Used()[j];
        EXPECT_EQ(c.damaged.count(candidate), 0u) << candidate;
        std::uint32_t e = c.exponents[candidate];
        Words b = Encode(data, constants, e, all);
        Words share = Encode(data, constants, e, known);
        for (std::size_t w = 0; w < kWords; ++w)
            b[w] = Gf16::Multiply(solution.Scale(j), b[w] ^ share[w]);
        rows.push_back(b);
    }
    // The pointers are taken only after the last push_back, because a growing vector may move or
    // copy its rows. Substitute works in place, and its length is in bytes, two for each word.
    std::vector<char*> pointers;
    for (Words& row : rows)
        pointers.push_back(reinterpret_cast<char*>(row.data()));
    ASSERT_TRUE(solution.Substitute(pointers, kWords * 2, pump));
    for (std::size_t j = 0; j < c.lost; ++j)
        EXPECT_EQ(rows[j], data[lost[j]]) << "lost block " << j;
}

INSTANTIATE_TEST_SUITE_P(Systems, Par2Solve, ::testing::ValuesIn(SolveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The front end's pump and Cancel get turns all through a large solve, which ends at a stop.
TEST(Par2SolvePump, TurnsComeDuringTheSolveAndAStopEndsIt) {
    // Each block is lost and there are exactly as many exponents, so the system has 400 unknowns
    // and no spare rows.
    const std::size_t m = 400;
    Words constants = Par2InputConstants(m);
    std::vector<std::uint32_t> exponents = Range(0, m);
    auto usable = [](std::size_t) { return true; };
    int turns = 0;
    Par2Progress counting = [&](std::int64_t) { return ++turns, true; };
    Par2Pump pump(counting);
    EXPECT_EQ(SolvePar2(constants, exponents, usable, pump).outcome,
              Par2SolveResult::Outcome::Solved);
    EXPECT_GE(turns, 4);

    // Both callbacks share this counter by reference, so it starts again from zero before the
    // second solve.
    turns = 0;
    Par2Progress stopping = [&](std::int64_t) { return ++turns, false; };
    Par2Pump stopped(stopping);
    Par2SolveResult result = SolvePar2(constants, exponents, usable, stopped);
    EXPECT_EQ(result.outcome, Par2SolveResult::Outcome::Stopped);
    EXPECT_FALSE(result.solution);
    // One refusal is enough: the callback must not be called again after it has returned false.
    EXPECT_EQ(turns, 1);
}

} // namespace
} // namespace parvex
