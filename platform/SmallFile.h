#pragma once

#include <cstddef>
#include <string>

namespace parvex {

// The entry at path itself, a final link not followed, is there.
bool EntryExists(const std::string& path);

enum class SmallFileRead { Done, Missing, NotRegular, TooLarge, Failed };

struct SmallFileResult {
    SmallFileRead status = SmallFileRead::Failed;
    std::size_t size = 0; // the bytes read (Done)
    int code = 0;         // the errno of the failure (Failed)
};

// Reads the whole regular file at path into buffer when it holds at most size bytes; a file
// that grew past size while it was read is TooLarge too. Missing when nothing (or no folder)
// is at path.
SmallFileResult ReadSmallFile(const std::string& path, void* buffer, std::size_t size);

} // namespace parvex
