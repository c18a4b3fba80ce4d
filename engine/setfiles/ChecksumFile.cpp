/*
 * Composes the path and text of a sha256sum-style checksum file in memory and writes nothing to
 * disk. The whole text is built line by line, and each line decides for itself whether its name
 * needs escaping.
 */
#include "ChecksumFile.h"

#include "SysUtils.h"

namespace parvex {

std::string ChecksumFilePath(const std::string& batchPath) {
    return ChangeFileExt(batchPath, ".sha256");
}

bool NeedsChecksumEscape(const std::string& name) {
    return name.find_first_of("\\\n\r") != std::string::npos;
}

std::string EscapeChecksumName(const std::string& name) {
    std::string out;
    out.reserve(name.size() + 2);
    // The backslash itself is doubled so that a real backslash followed by 'n' stays distinct from
    // an escaped line feed.
    for (char c : name) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string ChecksumLine(const Sha256::Digest& digest, const std::string& fileName) {
    // The folder is cut off first, so its characters can't cause escaping.
    const std::string name = ExtractFileName(fileName);
    const bool escape = NeedsChecksumEscape(name);
    std::string line;
    if (escape) line += '\\';
    line += Sha256::Hex(digest);
    line += "  ";
    line += escape ? EscapeChecksumName(name) : name;
    line += '\n';
    return line;
}

std::string ChecksumFileText(const std::vector<std::string>& sliceNames,
                             const std::vector<Sha256::Digest>& sliceDigests,
                             const std::string& sourceName, const Sha256::Digest& whole) {
    std::string text;
    text.reserve((sliceNames.size() + 1) * 80);
    // Stops at the shorter list, so no name is written without its digest.
    for (std::size_t i = 0; i < sliceNames.size() && i < sliceDigests.size(); ++i)
        text += ChecksumLine(sliceDigests[i], sliceNames[i]);
    text += ChecksumLine(whole, sourceName);
    return text;
}

} // namespace parvex
