#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace parvex {

class Par2Pump;

// Recovery block r, of exponent e_r, holds the sum over every input block i of c_i^e_r * D_i
// in GF(2^16), word by word. Once the share of the blocks still there is added back out of it
// (in GF(2^16) adding and subtracting are the same), what is left, B_r, is the sum over the
// lost blocks j of c_j^e_r * X_j: an m x m system for the m lost blocks.
//
// A solution holds that system for the recovery blocks chosen, reduced to a lower and a unit
// upper triangle, so that the data is solved in place, stripe by stripe, with region
// arithmetic only: row j of the data starts as Scale(j) * B of the recovery block Used()[j],
// and Substitute turns it into lost block j.
class Par2Solution {
  public:
    std::size_t LostCount() const { return pivotRows_.size(); }
    // The candidate (index into the exponents solved with) behind each row.
    const std::vector<std::size_t>& Used() const { return used_; }
    std::uint16_t Scale(std::size_t j) const { return Row(j)[j]; }
    // rows[j], accumulated as Scale says, become the lost blocks; each holds bytes (even).
    // False when the pump says stop.
    bool Substitute(const std::vector<char*>& rows, std::size_t bytes, Par2Pump& pump) const;

  private:
    friend class Par2Elimination;
    // Row j of the reduced system: the lower triangle's factors left of j, the scale at j,
    // the unit upper triangle right of it.
    const std::uint16_t* Row(std::size_t j) const { return &cells_[pivotRows_[j] * stride_]; }

    std::size_t stride_ = 0;
    std::vector<std::uint16_t> cells_;
    std::vector<std::size_t> pivotRows_;
    std::vector<std::size_t> used_;
};

struct Par2SolveResult {
    enum class Outcome { Solved, Unsolvable, Stopped } outcome = Outcome::Unsolvable;
    std::optional<Par2Solution> solution;
};

// Gaussian elimination over GF(2^16) by region operations on rows of 16-bit words. Candidates
// are taken in order, each asked once of usable (which checks the recovery block before its
// data is trusted) and refused ones passed over: as many as there are lost blocks, then one
// more each time those taken so far cannot determine a lost block. Unsolvable when the
// candidates run out first.
Par2SolveResult SolvePar2(const std::vector<std::uint16_t>& lostConstants,
                          const std::vector<std::uint32_t>& exponents,
                          const std::function<bool(std::size_t)>& usable, Par2Pump& pump);

} // namespace parvex
