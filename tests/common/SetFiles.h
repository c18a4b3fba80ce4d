#pragma once

#include "Planning.h"
#include "Sha256.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <string>

// The checksum file and the join script as the slicer writes them, for join tests.
namespace parvex::test {

// A name as sha256sum writes it: escaped, behind a leading '\', when it holds '\', LF or CR.
inline std::string ChecksumLineOf(const std::string& bytes, const std::string& name) {
    std::string escaped;
    for (char c : name)
        escaped += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    std::string hex = Sha256::Hex(Sha256::Of(bytes.data(), bytes.size()));
    return (escaped != name ? "\\" : "") + hex + "  " + escaped + "\n";
}

// NAME.sha256 as the slicer writes it: the slices' lines in order, the source's line last.
inline void WriteChecksumFile(const std::string& base, int slices, const std::string& source,
                              const std::string& sourceName) {
    std::string text;
    for (int n = 1; n <= slices; ++n) {
        std::string slice = NumberedSliceName(base, n);
        text += ChecksumLineOf(ReadFile(slice), ExtractFileName(slice));
    }
    text += ChecksumLineOf(ReadFile(source), sourceName);
    WriteFile(base + ".sha256", text);
}

// The one line of NAME.sh the join reads, with whatever a script holds around it.
inline void WriteShellScript(const std::string& base, const std::string& target) {
    std::string quoted = "'";
    for (char c : target)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    WriteFile(base + ".sh", "#!/bin/sh\nset -eu\ncd \"$(dirname \"$0\")\"\ntarget=" + quoted +
                                "\ntmp=\".${target}.part\"\n: >\"$tmp\"\n");
}

} // namespace parvex::test
