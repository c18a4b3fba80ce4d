#pragma once

#include "Sha256.h"

#include <string>
#include <vector>

namespace parvex {

// NAME.sha256 beside the slices, NAME being the slice name without its extension like the
// batch file's.
std::string ChecksumFilePath(const std::string& batchPath);

// A file name the way sha256sum writes it: a backslash, a line feed or a carriage return
// would end or bend the line, so they become \\, \n and \r, and such a line then starts
// with a backslash of its own.
bool NeedsChecksumEscape(const std::string& name);
std::string EscapeChecksumName(const std::string& name);

// One line of sha256sum's output: 64 lowercase hexadecimal digits, two spaces, the file
// name without folder, a line feed.
std::string ChecksumLine(const Sha256::Digest& digest, const std::string& fileName);

// The whole checksum file: a line per slice in order, then the source's line, last, so that
// the file checks the slices before a join and the joined file after it.
std::string ChecksumFileText(const std::vector<std::string>& sliceNames,
                             const std::vector<Sha256::Digest>& sliceDigests,
                             const std::string& sourceName, const Sha256::Digest& whole);

} // namespace parvex
