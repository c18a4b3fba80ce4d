#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace parvex {

// How each lost block follows from the recovery blocks and the blocks still there:
// lost[j] = sum over r of recovery[j][r] * R(used[r]) + sum over i of input[j][i] * D(i),
// in GF(2^16), word by word.
struct Par2Solution {
    std::vector<std::size_t> used; // indices into the candidates' exponents
    std::size_t lostCount = 0;
    std::vector<std::uint16_t> recovery; // lostCount x used.size(), row by row
    std::vector<std::uint16_t> input;    // lostCount x knownConstants.size(), row by row

    std::uint16_t Recovery(std::size_t j, std::size_t r) const {
        return recovery[j * used.size() + r];
    }
    std::uint16_t Input(std::size_t j, std::size_t i) const {
        return input[j * (input.size() / lostCount) + i];
    }
};

// Gaussian elimination over GF(2^16): picks, in order, candidates whose equations are
// independent for the lost blocks' constants. None when the candidates cannot determine
// every lost block.
std::optional<Par2Solution> SolvePar2(const std::vector<std::uint16_t>& lostConstants,
                                      const std::vector<std::uint16_t>& knownConstants,
                                      const std::vector<std::uint32_t>& exponents);

// The heap SolvePar2 would take for these counts, so that callers can refuse first.
std::uint64_t Par2SolveBytes(std::uint64_t lost, std::uint64_t known, std::uint64_t candidates);

} // namespace parvex
