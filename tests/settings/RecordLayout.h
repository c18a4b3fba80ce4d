#pragma once

// The stored record as the settings tests read it, on every system: its folder fields, and
// the long folder texts it must cut on a character boundary.
#include "Settings.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace parvex::test {

inline std::string FieldAt(const std::string& bytes, std::size_t at) {
    return bytes.substr(at, TSettings::kFolderSize);
}

inline std::string Padded(const std::string& text) {
    return text + std::string(TSettings::kFolderSize - text.size(), '\0');
}

inline std::string Repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

struct CutCase {
    const char* name;
    std::string folder;
    std::size_t kept;
};

inline void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

inline std::vector<CutCase> LongFolderCases() {
    // 127 two-byte characters fill 254 bytes; the 128th would reach past 255.
    return {CutCase{"ThreeHundredCharacters", std::string(300, 'a'), 255},
            CutCase{"TwoByteCharacters", Repeated("\xC3\xA4", 150), 254}};
}

} // namespace parvex::test
