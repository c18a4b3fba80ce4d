#include "ShellFolders.h"

#include "Utf16.h"
#include "WinCommon.h"

#include <shlobj.h>

namespace parvex {

namespace {

struct ShellFolder {
    const char* name;
    const KNOWNFOLDERID* id;
};

const ShellFolder kShellFolders[] = {
    {"Desktop", &FOLDERID_Desktop}, {"Personal", &FOLDERID_Documents},
    {"My Music", &FOLDERID_Music},  {"My Pictures", &FOLDERID_Pictures},
    {"My Video", &FOLDERID_Videos}, {"Templates", &FOLDERID_Templates},
};

} // namespace

std::optional<std::string> SystemShellFolder(const std::string& name) {
    for (const ShellFolder& folder : kShellFolders) {
        if (name != folder.name) continue;
        PWSTR wide = nullptr;
        std::string path;
        if (SUCCEEDED(::SHGetKnownFolderPath(*folder.id, KF_FLAG_DEFAULT, nullptr, &wide)))
            path = win::Utf16ToUtf8(wide).value_or(std::string{});
        ::CoTaskMemFree(wide);
        return path;
    }
    return std::string{};
}

} // namespace parvex
