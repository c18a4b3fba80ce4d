#include "ChecksumList.h"

#include <optional>

namespace parvex {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ReadDigest(const std::string& hex, Sha256::Digest& digest) {
    for (std::size_t i = 0; i < digest.size(); ++i) {
        int high = HexValue(hex[2 * i]);
        int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        digest[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

// Only the three escapes sha256sum writes; any other one makes the line unreadable to it
// too.
std::optional<std::string> Unescape(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            out += name[i];
            continue;
        }
        if (++i == name.size()) return std::nullopt;
        switch (name[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::optional<ChecksumLine> ReadLine(const std::string& line) {
    constexpr std::size_t kHex = 64;
    const bool escaped = line.starts_with('\\');
    const std::size_t at = escaped ? 1 : 0;
    if (line.size() < at + kHex + 3 || line[at + kHex] != ' ' ||
        (line[at + kHex + 1] != ' ' && line[at + kHex + 1] != '*'))
        return std::nullopt;
    ChecksumLine out;
    if (!ReadDigest(line.substr(at, kHex), out.digest)) return std::nullopt;
    out.name = line.substr(at + kHex + 2);
    if (escaped) {
        std::optional<std::string> name = Unescape(out.name);
        if (!name) return std::nullopt;
        out.name = std::move(*name);
    }
    return out;
}

} // namespace

ChecksumList ParseChecksumList(const std::string& text) {
    ChecksumList list;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // A file that went through a Windows editor ends its lines with CR LF; a name that
        // really ends in CR is written escaped, so a bare CR at the end is never part of it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        std::optional<ChecksumLine> read = ReadLine(line);
        if (!read) {
            list.badLine = list.lines.size() + 1;
            return list;
        }
        list.lines.push_back(std::move(*read));
    }
    return list;
}

} // namespace parvex
