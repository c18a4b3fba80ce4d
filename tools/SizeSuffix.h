#pragma once

#include <string>

namespace parvex::cli {

// Turns a size with a unit, as GNU split -b reads it, into plain digits: K, M, G, T, P, E
// (and k, m) are powers of 1024, alone or with "iB"; with "B" they are powers of 1000; b is
// 512. Everything else comes back unchanged, plain digits included, so that the engine
// reads the text exactly as it reads the window's field and refuses what it refuses there.
// Digits, with a unit or without, that stand for more than the signed 64-bit range are
// wrong usage (UsageError).
std::string ExpandSizeSuffix(const std::string& text);

} // namespace parvex::cli
