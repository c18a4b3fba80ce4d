#include "Par2Solve.h"

#include "Gf16.h"

#include <algorithm>

namespace parvex {

namespace {

// A few rows beyond the lost count stand by in case some are dependent.
constexpr std::size_t kSpareRows = 8;

// Rows of [A | I]: A's row r holds c_j^e_r for each lost block j; I records which original
// rows each row has become a sum of.
class Elimination {
  public:
    Elimination(const std::vector<std::uint16_t>& lost, const std::vector<std::uint32_t>& exps,
                std::size_t rows)
        : m_(lost.size()), rows_(rows), width_(m_ + rows), cells_(rows * width_, 0) {
        for (std::size_t r = 0; r < rows_; ++r) {
            for (std::size_t j = 0; j < m_; ++j)
                At(r, j) = Gf16::Power(lost[j], exps[r]);
            At(r, m_ + r) = 1;
        }
    }

    // For each lost column, the row that became its unit row; none when one has no pivot.
    std::optional<std::vector<std::size_t>> Reduce() {
        std::vector<std::size_t> pivots(m_);
        std::vector<bool> taken(rows_, false);
        for (std::size_t j = 0; j < m_; ++j) {
            std::size_t p = 0;
            while (p < rows_ && (taken[p] || At(p, j) == 0))
                ++p;
            if (p == rows_) return std::nullopt;
            taken[p] = true;
            pivots[j] = p;
            Scale(p, Gf16::Inverse(At(p, j)));
            for (std::size_t q = 0; q < rows_; ++q)
                if (q != p && At(q, j) != 0) AddRow(q, p, At(q, j));
        }
        return pivots;
    }

    std::uint16_t& At(std::size_t r, std::size_t c) { return cells_[r * width_ + c]; }

  private:
    void Scale(std::size_t r, std::uint16_t factor) {
        for (std::size_t c = 0; c < width_; ++c)
            At(r, c) = Gf16::Multiply(At(r, c), factor);
    }
    // Row to += factor * row from; in GF(2^16) adding and subtracting are the same.
    void AddRow(std::size_t to, std::size_t from, std::uint16_t factor) {
        Gf16::MultiplyAdd(&At(to, 0), &At(from, 0), width_ * sizeof(std::uint16_t), factor);
    }

    std::size_t m_, rows_, width_;
    std::vector<std::uint16_t> cells_;
};

} // namespace

std::uint64_t Par2SolveBytes(std::uint64_t lost, std::uint64_t known, std::uint64_t candidates) {
    std::uint64_t rows = std::min(candidates, lost + kSpareRows);
    return 2 * (rows * (lost + rows) + lost * (known + rows));
}

std::optional<Par2Solution> SolvePar2(const std::vector<std::uint16_t>& lostConstants,
                                      const std::vector<std::uint16_t>& knownConstants,
                                      const std::vector<std::uint32_t>& exponents) {
    std::size_t m = lostConstants.size();
    std::size_t rows = std::min(exponents.size(), m + kSpareRows);
    if (m == 0 || rows < m) return std::nullopt;
    Elimination matrix(lostConstants, exponents, rows);
    std::optional<std::vector<std::size_t>> pivots = matrix.Reduce();
    if (!pivots) return std::nullopt;

    Par2Solution solution;
    solution.lostCount = m;
    solution.used = *pivots;
    std::sort(solution.used.begin(), solution.used.end());
    std::size_t used = solution.used.size();
    solution.recovery.resize(m * used);
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t r = 0; r < used; ++r)
            solution.recovery[j * used + r] = matrix.At((*pivots)[j], m + solution.used[r]);
    // A block still there enters every recovery block with its constant to the exponent;
    // taken back out, it enters each lost block with the same weights as the recovery data.
    std::size_t n = knownConstants.size();
    solution.input.assign(m * n, 0);
    for (std::size_t r = 0; r < used; ++r) {
        std::uint32_t e = exponents[solution.used[r]];
        for (std::size_t i = 0; i < n; ++i) {
            std::uint16_t power = Gf16::Power(knownConstants[i], e);
            for (std::size_t j = 0; j < m; ++j)
                solution.input[j * n + i] ^= Gf16::Multiply(solution.recovery[j * used + r], power);
        }
    }
    return solution;
}

} // namespace parvex
