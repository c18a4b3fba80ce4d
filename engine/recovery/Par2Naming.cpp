/*
 * Derives the names of a set's index and volumes and splits the recovery blocks among the volumes.
 */
#include "Par2Naming.h"

#include "SysUtils.h"

#include <algorithm>

namespace parvex {

namespace {

std::string Padded(std::uint32_t value, std::size_t width) {
    std::string digits = std::to_string(value);
    // The test keeps the unsigned subtraction from wrapping when the digits are already wider than
    // width.
    return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

} // namespace

std::string Par2IndexPath(const std::string& batchPath) {
    return ChangeFileExt(batchPath, ".par2");
}

// For 10 blocks the loop gives 0+1, 1+2, 3+4 and 7+3, named vol00+1, vol01+2, vol03+4 and vol07+3;
// 0 blocks give no volume. indexPath must end in a five-character extension.
std::vector<Par2Volume> Par2Volumes(const std::string& indexPath, std::uint32_t blocks) {
    const std::string base = indexPath.substr(0, indexPath.size() - 5); // without ".par2"
    std::vector<Par2Volume> volumes;
    std::uint32_t largest = 0;
    for (std::uint32_t first = 0, count = 1; first < blocks; first += count, count *= 2) {
        const std::uint32_t taken = std::min(count, blocks - first);
        volumes.push_back({"", first, taken});
        largest = std::max(largest, taken);
    }
    const std::size_t firstWidth = std::to_string(blocks).size();
    const std::size_t countWidth = std::to_string(largest).size();
    for (Par2Volume& v : volumes)
        v.path = base + ".vol" + Padded(v.firstExponent, firstWidth) + "+" +
                 Padded(v.count, countWidth) + ".par2";
    return volumes;
}

} // namespace parvex
