#include "Par2Solve.h"

#include "Gf16.h"
#include "Par2Pump.h"

#include <algorithm>

namespace parvex {

// Rows are kept 16 bytes apart, so that the same column of any two rows lies at the same
// alignment and gf-complete takes every row operation without copying.
class Par2Elimination {
  public:
    Par2Elimination(const std::vector<std::uint16_t>& lost,
                    const std::vector<std::uint32_t>& exponents,
                    const std::function<bool(std::size_t)>& usable, Par2Pump& pump)
        : lost_(lost), exponents_(exponents), usable_(usable), pump_(pump), m_(lost.size()),
          stride_((m_ + 7) / 8 * 8) {}

    Par2SolveResult Run();

  private:
    enum class Pulled { Row, None, Stopped };

    std::uint16_t* Row(std::size_t r) { return &cells_[r * stride_]; }
    // Takes the next usable candidate into a new row, reduced by the steps done so far.
    Pulled Pull();
    // Adds factor times pivot row `step` into row r, right of the step's column.
    bool Eliminate(std::size_t r, std::size_t step, std::uint16_t factor);
    void Normalize(std::size_t r, std::size_t step);

    const std::vector<std::uint16_t>& lost_;
    const std::vector<std::uint32_t>& exponents_;
    const std::function<bool(std::size_t)>& usable_;
    Par2Pump& pump_;
    std::size_t m_;
    std::size_t stride_;
    std::size_t next_ = 0; // the next candidate to ask for
    std::size_t steps_ = 0;
    std::vector<std::uint16_t> cells_;
    std::vector<std::size_t> rowCandidate_;
    std::vector<std::size_t> waiting_; // rows not yet chosen as a pivot
    std::vector<std::size_t> pivotRows_;
};

bool Par2Elimination::Eliminate(std::size_t r, std::size_t step, std::uint16_t factor) {
    // The factor stays in the row's own cell at the step's column: it is the lower triangle's.
    std::size_t width = m_ - step - 1;
    if (factor == 0 || width == 0) return !pump_.Stopped();
    const std::uint16_t* pivot = Row(pivotRows_[step]);
    Gf16::MultiplyAdd(Row(r) + step + 1, pivot + step + 1, width * sizeof(std::uint16_t), factor);
    return pump_.Called(static_cast<std::int64_t>(width * sizeof(std::uint16_t)));
}

Par2Elimination::Pulled Par2Elimination::Pull() {
    while (next_ < exponents_.size()) {
        std::size_t candidate = next_++;
        bool ok = usable_(candidate);
        if (pump_.Stopped()) return Pulled::Stopped;
        if (!ok) continue;
        std::size_t r = rowCandidate_.size();
        cells_.resize(cells_.size() + stride_, 0);
        rowCandidate_.push_back(candidate);
        std::uint16_t* row = Row(r);
        for (std::size_t j = 0; j < m_; ++j)
            row[j] = Gf16::Power(lost_[j], exponents_[candidate]);
        for (std::size_t k = 0; k < steps_; ++k)
            if (!Eliminate(r, k, Row(r)[k])) return Pulled::Stopped;
        waiting_.push_back(r);
        return Pulled::Row;
    }
    return Pulled::None;
}

// Scales the chosen row so that its pivot is 1, and keeps the scale in the pivot's place.
void Par2Elimination::Normalize(std::size_t r, std::size_t step) {
    std::uint16_t* row = Row(r);
    std::uint16_t scale = Gf16::Inverse(row[step]);
    for (std::size_t c = 0; c < m_; ++c)
        row[c] = Gf16::Multiply(row[c], scale);
    row[step] = scale;
}

Par2SolveResult Par2Elimination::Run() {
    Par2SolveResult result;
    if (m_ == 0 || exponents_.size() < m_) return result;
    cells_.reserve(m_ * stride_);
    while (waiting_.size() < m_) {
        Pulled pulled = Pull();
        if (pulled == Pulled::Stopped) return {Par2SolveResult::Outcome::Stopped, {}};
        if (pulled == Pulled::None) return result;
    }
    for (; steps_ < m_; ++steps_) {
        std::size_t j = steps_;
        auto pivot = std::find_if(waiting_.begin(), waiting_.end(),
                                  [&](std::size_t r) { return Row(r)[j] != 0; });
        while (pivot == waiting_.end()) {
            Pulled pulled = Pull();
            if (pulled == Pulled::Stopped) return {Par2SolveResult::Outcome::Stopped, {}};
            if (pulled == Pulled::None) return result;
            if (Row(waiting_.back())[j] != 0) pivot = waiting_.end() - 1;
        }
        std::size_t p = *pivot;
        waiting_.erase(pivot);
        pivotRows_.push_back(p);
        Normalize(p, j);
        for (std::size_t r : waiting_)
            if (!Eliminate(r, j, Row(r)[j])) return {Par2SolveResult::Outcome::Stopped, {}};
    }
    Par2Solution& solution = result.solution.emplace();
    solution.stride_ = stride_;
    solution.cells_ = std::move(cells_);
    solution.pivotRows_ = std::move(pivotRows_);
    for (std::size_t r : solution.pivotRows_)
        solution.used_.push_back(rowCandidate_[r]);
    result.outcome = Par2SolveResult::Outcome::Solved;
    return result;
}

bool Par2Solution::Substitute(const std::vector<char*>& rows, std::size_t bytes,
                              Par2Pump& pump) const {
    std::size_t m = LostCount();
    if (m == 0) return true;
    auto add = [&](std::size_t to, std::size_t from, std::uint16_t factor) {
        if (factor == 0) return !pump.Stopped();
        Gf16::MultiplyAdd(rows[to], rows[from], bytes, factor);
        return pump.Called(static_cast<std::int64_t>(bytes));
    };
    // Forward through the lower triangle, in pivot order ...
    for (std::size_t j = 1; j < m; ++j) {
        const std::uint16_t* row = Row(j);
        for (std::size_t k = 0; k < j; ++k)
            if (!add(j, k, row[k])) return false;
    }
    // ... and back through the upper one.
    for (std::size_t j = m - 1; j-- > 0;) {
        const std::uint16_t* row = Row(j);
        for (std::size_t c = j + 1; c < m; ++c)
            if (!add(j, c, row[c])) return false;
    }
    return true;
}

Par2SolveResult SolvePar2(const std::vector<std::uint16_t>& lostConstants,
                          const std::vector<std::uint32_t>& exponents,
                          const std::function<bool(std::size_t)>& usable, Par2Pump& pump) {
    return Par2Elimination(lostConstants, exponents, usable, pump).Run();
}

} // namespace parvex
