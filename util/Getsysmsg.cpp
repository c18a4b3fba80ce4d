#include "Getsysmsg.h"

#include "ShellFolders.h"
#include "SysUtils.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>

namespace parvex {

namespace {

// The stored folder had to fit a 256-byte buffer with its terminating zero.
constexpr std::size_t kMaxFolder = 255;

struct ShellFolderKey {
    std::string_view shellName;
    std::string_view userDirsKey;
};

constexpr ShellFolderKey kShellFolders[] = {
    {"Desktop", "XDG_DESKTOP_DIR"}, {"Personal", "XDG_DOCUMENTS_DIR"},
    {"My Music", "XDG_MUSIC_DIR"},  {"My Pictures", "XDG_PICTURES_DIR"},
    {"My Video", "XDG_VIDEOS_DIR"}, {"Templates", "XDG_TEMPLATES_DIR"},
};

std::string UserDirsFile(const std::string& home) {
    std::string config = UserConfigFolder(home);
    return config.empty() ? std::string{} : config + "/user-dirs.dirs";
}

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// The quoted text after the '"', with backslash escapes resolved; it runs to the line's end
// when the closing quote is missing, as the user-dirs tools read it.
std::string Unquote(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The folder of one line such as XDG_DOCUMENTS_DIR="$HOME/Documents", or the empty text
// when the line assigns another key or no absolute folder.
std::string FolderOfLine(std::string_view line, std::string_view key, const std::string& home) {
    line = SkipBlanks(line);
    if (line.substr(0, key.size()) != key) return {};
    line = SkipBlanks(line.substr(key.size()));
    if (line.empty() || line.front() != '=') return {};
    line = SkipBlanks(line.substr(1));
    if (line.empty() || line.front() != '"') return {};
    std::string value = Unquote(line.substr(1));
    std::string_view homeVar = "$HOME";
    if (value.compare(0, homeVar.size(), homeVar) == 0 &&
        (value.size() == homeVar.size() || value[homeVar.size()] == '/')) {
        if (home.empty()) return {};
        return home + value.substr(homeVar.size());
    }
    return !value.empty() && value.front() == '/' ? value : std::string{};
}

std::string ReadUserDir(std::string_view key) {
    std::string home = HomeFolder();
    std::string file = UserDirsFile(home);
    if (file.empty()) return {};
    std::ifstream in(file);
    std::string line, result;
    while (std::getline(in, line)) {
        std::string folder = FolderOfLine(line, key, home);
        if (!folder.empty()) result = folder; // the last assignment wins
    }
    return result.size() > kMaxFolder ? std::string{} : result;
}

} // namespace

std::string GetShellFolder(const char* name) {
    if (!name) return {};
    try {
        if (std::optional<std::string> known = SystemShellFolder(name))
            return known->size() > kMaxFolder ? std::string{} : *known;
        for (const auto& folder : kShellFolders)
            if (folder.shellName == name) return ReadUserDir(folder.userDirsKey);
    } catch (...) {
    }
    return {};
}

std::string GetPersonalFolder() {
    return GetShellFolder("Personal");
}

char* GetSystemMessage(int code, char* buffer, std::size_t size) {
    int lastError = LastSystemError();
    if (!buffer || size == 0) return buffer;
    if (code == 0) code = lastError;
    buffer[0] = '\0';
    try {
        std::string text = CutUtf8(KnownSysErrorMessage(code), size - 1);
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
    } catch (...) {
    }
    SetLastSystemError(lastError);
    return buffer;
}

} // namespace parvex
