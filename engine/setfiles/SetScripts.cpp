#include "SetScripts.h"

#include <cstddef>

namespace parvex {

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string UnescapeBatchName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        out += name[i];
        if (name[i] == '%' && i + 1 < name.size() && name[i + 1] == '%') ++i;
    }
    return out;
}

// The double-quoted names of one copy line, in order. The names cannot hold '"' (the
// slicer refuses them for the script), so quotes pair up.
std::vector<std::string> QuotedNames(const std::string& line, std::size_t& afterFirst) {
    std::vector<std::string> names;
    std::size_t at = 0;
    afterFirst = std::string::npos;
    while ((at = line.find('"', at)) != std::string::npos) {
        std::size_t end = line.find('"', at + 1);
        if (end == std::string::npos) break;
        names.push_back(UnescapeBatchName(line.substr(at + 1, end - at - 1)));
        if (afterFirst == std::string::npos) afterFirst = end + 1;
        at = end + 1;
    }
    return names;
}

// A first command names the slices and then the target; a continuation opens with
// "copy "TARGET" + /b" and ends with the target again.
void AddCopyLine(const std::string& line, BatchFileNames& names) {
    std::size_t afterFirst = 0;
    std::vector<std::string> quoted = QuotedNames(line, afterFirst);
    if (quoted.size() < 2) return;
    bool continuation = line.compare(afterFirst, 5, " + /b") == 0;
    for (std::size_t i = continuation ? 1 : 0; i + 1 < quoted.size(); ++i)
        names.slices.push_back(quoted[i]);
}

} // namespace

BatchFileNames ReadBatchFileNames(const std::string& text) {
    static const std::string kIfExist = "if exist \"";
    static const std::string kGoto = "\" goto prompt";
    BatchFileNames names;
    for (const std::string& line : Lines(text)) {
        if (names.target.empty() && line.starts_with(kIfExist) && line.ends_with(kGoto) &&
            line.size() > kIfExist.size() + kGoto.size()) {
            names.target = UnescapeBatchName(
                line.substr(kIfExist.size(), line.size() - kIfExist.size() - kGoto.size()));
        } else if (line.starts_with("copy ")) {
            AddCopyLine(line, names);
        }
    }
    return names;
}

std::optional<std::string> ReadShellTarget(const std::string& text) {
    static const std::string kTarget = "target='";
    std::size_t at = text.starts_with(kTarget) ? 0 : text.find("\n" + kTarget);
    if (at == std::string::npos) return std::nullopt;
    at += text[at] == '\n' ? kTarget.size() + 1 : kTarget.size();
    // Quoted pieces joined by \' ; the value may span lines (a name can hold a line feed).
    std::string value;
    while (true) {
        std::size_t close = text.find('\'', at);
        if (close == std::string::npos) return std::nullopt;
        value.append(text, at, close - at);
        at = close + 1;
        if (text.compare(at, 3, "\\''") != 0) break;
        value += '\'';
        at += 3;
    }
    if (at < text.size() && text[at] != '\n') return std::nullopt;
    return value;
}

} // namespace parvex
