#pragma once

#include "Sha256.h"

#include <cstddef>
#include <string>
#include <vector>

namespace parvex {

// One line of a checksum file: the digest and the file name it belongs to.
struct ChecksumLine {
    Sha256::Digest digest{};
    std::string name;
};

struct ChecksumList {
    std::vector<ChecksumLine> lines;
    // The first line (counted from 1) that is not a checksum line; 0 when all were read.
    std::size_t badLine = 0;
};

// Reads text in the format sha256sum writes and checks: 64 hexadecimal digits, a space, a
// space or '*', the name. A line beginning with '\' holds its name escaped ("\\", "\n",
// "\r"), the way sha256sum writes names that hold those characters.
ChecksumList ParseChecksumList(const std::string& text);

} // namespace parvex
