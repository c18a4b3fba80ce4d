/*
 * Asks the system about folders, error codes, letter case, the user's folders and memory through
 * POSIX and glibc calls. Failures come back as false, an empty text, 0 or the unchanged input;
 * only ForceDirectories throws, for an empty path. A failed system call leaves its cause in errno,
 * so LastSystemError must be read before another call overwrites it.
 */
#include "SysUtils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

namespace parvex {

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) throw EInOutError("Unable to create directory");
    std::string dir = path;
    // With its slash kept, "a/b/" would be its own parent and "a" would never be made. The root
    // "/" stays whole.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (DirectoryExists(dir)) return true;
    std::string parent = ExtractFilePath(dir);
    // For "a/b/c" the recursion climbs to a folder that exists, then a, a/b and a/b/c are made in
    // turn.
    if (!parent.empty() && parent != dir && !ForceDirectories(parent)) return false;
    // Another process may have made the folder since the check above; a plain file of that name
    // still gives false.
    return ::mkdir(dir.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(dir));
}

bool DeleteFile(const std::string& path) {
    struct stat st {};
    // lstat sees a link itself, so a link to a folder is removed and the folder stays.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

std::string SysErrorMessage(int code) {
    char buffer[512];
    // The GNU variant may return a static text instead of filling the buffer.
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    return text ? std::string(text) : std::string{};
}

std::string KnownSysErrorMessage(int code) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    // strerror_r invents "Unknown error N" for a code the system has no text for.
    if (!::strerrorname_np(code)) return {};
#endif
    return SysErrorMessage(code);
}

namespace {

// The program's own locale stays "C"; the case tables come from a locale of their own.
locale_t Utf8Locale() {
    // Opened once, on first use, and kept until the program ends; null when the system lacks this
    // locale.
    static locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

} // namespace

long LowerCaseCodePoint(long codePoint) {
    if (!Utf8Locale()) return codePoint;
    return static_cast<long>(::towlower_l(static_cast<wint_t>(codePoint), Utf8Locale()));
}

int LastSystemError() {
    return errno;
}

void SetLastSystemError(int code) {
    errno = code;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // A user without an entry gives 0 with found null. The entry's strings lie in buffer, so the
    // path is copied out on return.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string UserConfigFolder(const std::string& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return config;
    return home.empty() ? std::string{} : home + "/.config";
}

std::uint64_t PhysicalMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 for a value it cannot tell, which the casts below would turn into a huge
    // number.
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

} // namespace parvex
