#pragma once

#include <cstdint>

namespace parvex {

// The command-line tools' side of the system: the standard streams, by their numbers.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Opens the null device on each standard stream the caller left closed, so that no file the
// run opens can take its number; false when one cannot be opened.
bool EnsureStandardStreams();
// The stream is a terminal.
bool IsTerminal(int stream);
// Writes all count bytes to the stream (a standard stream, or one a test hands in): 0, or
// the system's error code of the failure.
int WriteToStream(int stream, const void* data, std::int64_t count);
} // namespace parvex
