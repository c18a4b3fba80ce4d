/*
 * Numbers a set's input blocks across its files and counts its usable exponents; blockSize must
 * not be zero, as BlockCount divides by it.
 */
#include "Par2ReadSet.h"

#include <set>

namespace parvex {

std::uint64_t Par2ReadSet::FirstBlock(std::size_t fileIndex) const {
    std::uint64_t first = 0;
    // With blocks of 100 bytes, files of 250 and 100 bytes start at blocks 0 and 3.
    for (std::size_t i = 0; i < fileIndex && i < files.size(); ++i)
        first += BlockCount(files[i]);
    return first;
}

std::uint64_t Par2ReadSet::TotalBlocks() const {
    return FirstBlock(files.size());
}

std::size_t Par2ReadSet::DistinctRecoveryBlocks() const {
    std::set<std::uint32_t> exponents;
    for (const Par2RecoveryBlock& block : recovery)
        exponents.insert(block.exponent);
    return exponents.size();
}

} // namespace parvex
