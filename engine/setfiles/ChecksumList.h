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
    // The first line (counted from 1, blank and comment lines included) that is not a
    // checksum line; 0 when all were read.
    std::size_t badLine = 0;
};

// Reads text as GNU sha256sum -c reads a checksum file, so that every file it checks is
// read here too:
// - "DIGEST  NAME" and "DIGEST *NAME" (what sha256sum writes), and "DIGEST NAME" with one
//   space (what some other tools write), though never both kinds in one file, as sha256sum
//   refuses that mix: a name of the one-space kind may begin with a space or '*';
// - "SHA256 (NAME) = DIGEST" (what sha256sum --tag writes), the name ending at the last ')';
// - 64 hexadecimal digits of either case, blanks (space, tab) before the line and around the
//   '=', CR LF line ends, empty lines and lines beginning with '#';
// - a line beginning with '\' holds its name escaped ("\\", "\n", "\r").
// Where sha256sum takes a name only up to a NUL byte, so does this.
ChecksumList ParseChecksumList(const std::string& text);

} // namespace parvex
