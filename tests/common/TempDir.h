#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#ifdef _WIN32
#include <random>
#else
#include <sys/stat.h>
#endif

namespace parvex::test {

// A path from the UTF-8 text the program's own paths are. On Windows a narrow text would be
// read in the ANSI code page, which garbles every name beyond ASCII.
inline std::filesystem::path FsPath(const std::string& utf8) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(utf8);
#endif
}

// The path as UTF-8 text.
inline std::string Utf8Text(const std::filesystem::path& path) {
#ifdef _WIN32
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

// True when every folder from the root down to folder may be passed through by any user.
inline bool SearchableByAll(const std::filesystem::path& folder) {
#ifdef _WIN32
    // Windows has no search permission of that kind.
    (void)folder;
    return true;
#else
    for (std::filesystem::path p = folder;; p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        if (p == p.parent_path()) return true;
    }
#endif
}

// A fresh folder per test, removed with everything in it afterwards.
class TempDir {
  public:
    // Where the folder lies: the temporary folder of the environment, or one any user can
    // reach (the tests that drop to another user need that, wherever TMPDIR points).
    enum class Base { Temp, ReachableByAll };

    explicit TempDir(Base base = Base::Temp) {
        std::filesystem::path parent = std::filesystem::temp_directory_path();
        if (base == Base::ReachableByAll && !SearchableByAll(parent)) parent = "/tmp";
#ifdef _WIN32
        // No mkdtemp here: a random name, taken only when the folder could be made afresh.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            std::filesystem::path candidate = parent / ("parvex-test-" + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) path_ = candidate;
        }
        if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
#else
        std::string pattern = (parent / "parvex-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path() const {
        return Utf8Text(path_);
    }
    // The path of a name inside the folder.
    std::string operator/(const std::string& name) const {
        return Utf8Text(path_ / FsPath(name));
    }

  private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes whose value depends on their offset, so that a misplaced copy shows.
// A mebibyte, for the sizes of test files and slices.
inline constexpr std::int64_t MiB = 1048576;

inline std::string PatternBytes(std::size_t size, std::uint32_t seed = 1) {
    std::string out(size, '\0');
    std::uint32_t x = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        out[i] = static_cast<char>(x >> 24);
    }
    return out;
}

// The names in a folder, without its path.
inline std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(FsPath(folder)))
        names.insert(Utf8Text(e.path().filename()));
    return names;
}

inline bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(FsPath(path), ec).type() !=
           std::filesystem::file_type::not_found;
}

} // namespace parvex::test
