#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parvex {

// One recovery volume: the recovery blocks with exponents firstExponent to
// firstExponent + count - 1.
struct Par2Volume {
    std::string path;
    std::uint32_t firstExponent;
    std::uint32_t count;
};

// NAME.par2 beside the slices, NAME being the slice name without its extension like the
// batch file's: the index, which names the set and holds no recovery data.
std::string Par2IndexPath(const std::string& batchPath);

// The volumes for blocks recovery blocks, named and sized the way PAR2 tools name them:
// NAME.vol0+1.par2, NAME.vol1+2.par2, NAME.vol3+4.par2, ... each twice the one before, the
// last holding what remains; first exponents as wide as the block count's digits, counts as
// wide as the largest count's, both padded with zeros.
std::vector<Par2Volume> Par2Volumes(const std::string& indexPath, std::uint32_t blocks);

} // namespace parvex
