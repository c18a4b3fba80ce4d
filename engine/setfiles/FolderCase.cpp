#include "FolderCase.h"

#include "FileLookup.h"

#include "SysUtils.h"

#include <algorithm>
#include <cstdint>

namespace parvex {

namespace {

// statfs magic numbers of file systems that match names without regard to case.
constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kNtfsMagic = 0x5346544e;
constexpr long kSmbMagic = 0x517B;
constexpr long kSmb2Magic = static_cast<long>(0xFE534D42u);
constexpr long kCifsMagic = static_cast<long>(0xFF534D42u);
// File systems that match names byte for byte unless a folder carries the casefold flag.
constexpr long kExtMagic = 0xEF53;
constexpr long kTmpfsMagic = 0x01021994;
constexpr long kBtrfsMagic = static_cast<long>(0x9123683Eu);

NameMatch ByType(long type) {
    // statfs reports f_type sign-extended on some architectures; compare the low 32 bits.
    // Through uint32_t: where long has 32 bits (Windows) 0xFFFFFFFFL is unsigned.
    const auto low = static_cast<std::uint32_t>(type);
    for (long magic : {kMsdosMagic, kExfatMagic, kNtfsMagic, kSmbMagic, kSmb2Magic, kCifsMagic})
        if (low == static_cast<std::uint32_t>(magic)) return NameMatch::IgnoresCase;
    for (long magic : {kExtMagic, kTmpfsMagic, kBtrfsMagic})
        if (low == static_cast<std::uint32_t>(magic)) return NameMatch::Exact;
    return NameMatch::Unknown;
}

// The name with the case of every ASCII letter swapped: a spelling a case-sensitive folder
// holds as another name.
std::string SwapAsciiCase(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool Listed(const std::string& folder, const std::string& name) {
    auto names = Lookup().List(folder);
    return names && std::find(names->begin(), names->end(), name) != names->end();
}

// One code point from UTF-8 at text[at]; -1 (and one byte) for a byte that starts no valid
// sequence, or starts one in an invalid form.
long DecodeUtf8(const std::string& text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || at + length > text.size()) return ++at, -1;
    long cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return ++at, -1;
        cp = (cp << 6) | (byte(at + i) & 0x3F);
    }
    // An overlong form (C0 AF for '/'), a surrogate or a code point past Unicode is no valid
    // UTF-8: taken as one, it would fold two different names into one.
    static constexpr long kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return ++at, -1;
    at += length;
    return cp;
}

void EncodeUtf8(long cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

long FoldCodePoint(long cp) {
    if (cp >= 'A' && cp <= 'Z') return cp - 'A' + 'a';
    if (cp < 0x80) return cp;
    return LowerCaseCodePoint(cp);
}

} // namespace

NameMatch FolderCase::Match(const std::string& folder) {
    auto found = known_.find(folder);
    if (found != known_.end()) return found->second;
    NameMatch match = ByType(Lookup().FileSystemType(folder));
    if (match != NameMatch::IgnoresCase && Lookup().CaseFoldFlag(folder))
        match = NameMatch::IgnoresCase;
    known_.emplace(folder, match);
    return match;
}

bool FolderCase::IgnoresCase(const std::string& folder, const std::string& existingName) {
    NameMatch match = Match(folder);
    if (match != NameMatch::Unknown) return match == NameMatch::IgnoresCase;
    std::string other = SwapAsciiCase(existingName);
    if (other == existingName) return false;
    FileInfo info;
    // The other spelling leads somewhere, and not to an entry of its own: the folder took
    // it for existingName.
    bool ignores = Lookup().Lstat(folder + "/" + other, info) == 0 && !Listed(folder, other);
    if (ignores) known_[folder] = NameMatch::IgnoresCase;
    return ignores;
}

std::string FoldCase(const std::string& name) {
    // Most names are ASCII; they need no decoding.
    if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) {
        std::string out = name;
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        std::size_t start = at;
        long cp = DecodeUtf8(name, at);
        if (cp < 0)
            out += name[start];
        else
            EncodeUtf8(FoldCodePoint(cp), out);
    }
    return out;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a == b || FoldCase(a) == FoldCase(b);
}

} // namespace parvex
