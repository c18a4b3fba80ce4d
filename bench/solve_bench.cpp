// Times the recovery solve: the reduction of the lost blocks' equations, and the decode of
// one stripe of every block, for m lost blocks among m + n:
//
//   solve_bench [LOST [KNOWN [STRIPE]]]
//
// 1,600 lost and 8,000 known unless given, stripes of 256 bytes. Prints one line
//   lost=M known=N solveMs=S turns=T substituteMs=U knownShareMs=K
// where the solve is the elimination alone, the substitution that of one stripe, and the
// known share the surviving blocks' part taken out of every recovery row for one stripe.
#include "Gf16.h"
#include "Par2Constants.h"
#include "Par2Pump.h"
#include "Par2Solve.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace parvex;

namespace {

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

} // namespace

int main(int argc, char* argv[]) {
    const std::size_t lost = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1600;
    const std::size_t known = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 8000;
    const std::size_t stripe = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 256;
    std::vector<std::uint16_t> constants = Par2InputConstants(lost + known);
    // The lost blocks spread over the set, as slices lost here and there would leave them.
    std::vector<std::uint16_t> lostConstants, knownConstants;
    for (std::size_t i = 0; i < constants.size(); ++i)
        ((i * lost) % (lost + known) < lost ? lostConstants : knownConstants)
            .push_back(constants[i]);
    lostConstants.resize(std::min(lostConstants.size(), lost));
    std::vector<std::uint32_t> exponents;
    for (std::uint32_t e = 0; e < lost; ++e)
        exponents.push_back(e);
    int turns = 0;
    Par2Progress progress = [&](std::int64_t) { return ++turns, true; };
    Par2Pump pump(progress);
    auto start = std::chrono::steady_clock::now();
    Par2SolveResult result = SolvePar2(
        lostConstants, exponents, [](std::size_t) { return true; }, pump);
    double solveMs = Ms(start);
    if (!result.solution) return 1;
    const Par2Solution& solution = *result.solution;

    std::vector<char> cells(lostConstants.size() * stripe, 1);
    std::vector<char*> rows;
    for (std::size_t j = 0; j < lostConstants.size(); ++j)
        rows.push_back(cells.data() + j * stripe);
    start = std::chrono::steady_clock::now();
    solution.Substitute(rows, stripe, pump);
    double substituteMs = Ms(start);

    std::vector<char> input(stripe, 7);
    start = std::chrono::steady_clock::now();
    for (std::uint16_t c : knownConstants)
        for (std::size_t j = 0; j < rows.size(); ++j) {
            std::uint16_t factor =
                Gf16::Multiply(Gf16::Power(c, exponents[solution.Used()[j]]), solution.Scale(j));
            Gf16::MultiplyAdd(rows[j], input.data(), stripe, factor);
            pump.Called(static_cast<std::int64_t>(stripe));
        }
    double shareMs = Ms(start);
    std::printf("lost=%zu known=%zu solveMs=%.1f turns=%d substituteMs=%.1f knownShareMs=%.1f\n",
                lostConstants.size(), knownConstants.size(), solveMs, turns, substituteMs, shareMs);
    return 0;
}
