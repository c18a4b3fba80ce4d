#include "ChecksumList.h"

#include <optional>
#include <string_view>

namespace parvex {

namespace {

constexpr std::size_t kHexDigits = 64;
constexpr std::string_view kTag = "SHA256";

// How the file separates digest and name; sha256sum refuses a file that mixes the two, so
// that a name beginning with a space or '*' cannot be read two ways.
enum class Layout { Unknown, TypeMark, OneSpace };

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Sha256::Digest> ReadDigest(std::string_view hex) {
    if (hex.size() != kHexDigits) return std::nullopt;
    Sha256::Digest digest{};
    for (std::size_t i = 0; i < digest.size(); ++i) {
        int high = HexValue(hex[2 * i]);
        int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        digest[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return digest;
}

// sha256sum holds the line as a C string: whatever follows a NUL is not there for it.
std::string_view UpToNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Only the three escapes sha256sum writes; any other one, a lone backslash at the end or a
// NUL makes the line unreadable to it too.
std::optional<std::string> Unescape(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\0') return std::nullopt;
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

std::optional<std::string> ReadName(std::string_view name, bool escaped) {
    if (escaped) return Unescape(name);
    return std::string(UpToNul(name));
}

std::size_t SkipBlanks(std::string_view line, std::size_t at) {
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    return at;
}

// rest: what follows "SHA256 (".
std::optional<ChecksumLine> ReadTagLine(std::string_view rest, bool escaped) {
    std::size_t close = rest.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::size_t at = SkipBlanks(rest, close + 1);
    if (at == rest.size() || rest[at] != '=') return std::nullopt;
    std::optional<Sha256::Digest> digest =
        ReadDigest(UpToNul(rest.substr(SkipBlanks(rest, at + 1))));
    std::optional<std::string> name = ReadName(rest.substr(0, close), escaped);
    if (!digest || !name) return std::nullopt;
    return ChecksumLine{*digest, std::move(*name)};
}

// rest: the line from its digest on.
std::optional<ChecksumLine> ReadDigestFirst(std::string_view rest, bool escaped, Layout& layout) {
    if (rest.size() < kHexDigits + 2 || !IsBlank(rest[kHexDigits])) return std::nullopt;
    std::optional<Sha256::Digest> digest = ReadDigest(rest.substr(0, kHexDigits));
    if (!digest) return std::nullopt;
    std::string_view name = rest.substr(kHexDigits + 1);
    if (name.size() == 1 || (name[0] != ' ' && name[0] != '*')) {
        if (layout == Layout::TypeMark) return std::nullopt;
        layout = Layout::OneSpace;
    } else if (layout != Layout::OneSpace) {
        layout = Layout::TypeMark;
        name.remove_prefix(1);
    }
    std::optional<std::string> read = ReadName(name, escaped);
    if (!read) return std::nullopt;
    return ChecksumLine{*digest, std::move(*read)};
}

std::optional<ChecksumLine> ReadLine(std::string_view line, Layout& layout) {
    std::size_t at = SkipBlanks(line, 0);
    const bool escaped = at < line.size() && line[at] == '\\';
    if (escaped) ++at;
    std::string_view rest = line.substr(at);
    if (rest.starts_with(kTag)) {
        rest.remove_prefix(kTag.size());
        if (rest.starts_with(' ')) rest.remove_prefix(1);
        if (!rest.starts_with('(')) return std::nullopt;
        return ReadTagLine(rest.substr(1), escaped);
    }
    return ReadDigestFirst(rest, escaped, layout);
}

} // namespace

ChecksumList ParseChecksumList(const std::string& text) {
    ChecksumList list;
    Layout layout = Layout::Unknown;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.starts_with('#')) continue;
        // A file that went through a Windows editor ends its lines with CR LF; a name that
        // really ends in CR is written escaped, so a bare CR at the end is never part of it.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) continue;
        std::optional<ChecksumLine> read = ReadLine(line, layout);
        if (!read) {
            list.badLine = lineNumber;
            return list;
        }
        list.lines.push_back(std::move(*read));
    }
    return list;
}

} // namespace parvex
