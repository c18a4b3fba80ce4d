#pragma once

#include "FileId.h"
#include "Par2ReadSet.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace parvex {

// One file of a recovery set as found on disk.
struct Par2FileCheck {
    std::string path; // folder and the name the set gives
    bool present = false;
    // There, but it could not be opened or read to its end.
    bool unreadable = false;
    std::int64_t size = 0;
    std::int64_t expectedSize = 0; // the length the set gives
    std::optional<FileId> existing;
    // One entry per block of the file: its data matches the set's hashes.
    std::vector<bool> blockOk;

    bool Whole() const;
    std::size_t LostBlocks() const;
};

// Counts the bytes read, and returns false to stop (a cancel).
using Par2Progress = std::function<bool(std::int64_t bytes)>;

// Reads every file of the set that is there and compares each block with the set's MD5
// (the whole file's MD5 where the set holds no block hashes for it). A name with a folder in
// it is never looked up outside the set's folder: such a file counts as missing. Returns
// none when stopped.
std::optional<std::vector<Par2FileCheck>>
CheckPar2Files(const Par2ReadSet& set, const std::string& folder, const Par2Progress& progress);

// The bytes CheckPar2Files reads, for a progress bar.
std::int64_t Par2CheckBytes(const Par2ReadSet& set, const std::string& folder);

// Whether a name from the set may be used as a file in its folder.
bool IsPar2PlainName(const std::string& name);

} // namespace parvex
