#pragma once

#include "ChecksumFile.h"
#include "ScriptRunner.h"
#include "ShScript.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

// The join script's test helpers: the shells it must run in and a slice set beside it.
namespace parvex::test {

struct Shell {
    const char* label;
    std::vector<std::string> argv;
};

// Every POSIX shell Debian ships, the way a user would start the script with each. One that
// is not installed is a skipped case.
inline const Shell kShells[] = {
    {"dash", {"dash"}},
    {"busybox", {"busybox", "sh"}},
    {"bashPosix", {"bash", "--posix"}},
    {"bash", {"bash"}},
    {"zsh", {"zsh"}},
    {"zshAsSh", {"zsh", "--emulate", "sh"}},
    {"mksh", {"mksh"}},
    {"lksh", {"lksh"}},
    {"posh", {"posh"}},
    {"yash", {"yash"}},
    {"yashPosix", {"yash", "--posix"}},
    {"ksh93", {"ksh93"}},
};

// The commands a join needs besides a hash tool, for a test's own PATH: posh has no printf
// of its own, and yash --posix runs a built-in such as [ only where PATH has it too.
inline const char* const kScriptCommands[] = {"cat", "ln", "rm", "mv", "printf", "[", "test"};

inline bool ShellInstalled(const Shell& shell) {
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (::access((folder + shell.argv[0]).c_str(), X_OK) == 0) return true;
    return false;
}

#define PARVEX_SKIP_UNLESS_INSTALLED(shell)                                                        \
    if (!::parvex::test::ShellInstalled(shell))                                                    \
    GTEST_SKIP() << (shell).argv[0] << " is not installed"

inline std::string SliceName(const std::string& base, int number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%03d", number);
    return base + suffix;
}

// A slice set as a job leaves it, in a folder of its own: slices, NAME.sha256 (unless
// withSums is false) and NAME.sh, written by the engine's own writers.
class ScriptSet {
  public:
    ScriptSet(const TempDir& dir, const std::string& folder, const std::string& base,
              const std::string& source, int slices, bool withSums = true)
        : folder_(dir / folder), base_(base), source_(source) {
        std::filesystem::create_directory(folder_);
        std::vector<Sha256::Digest> digests;
        for (int i = 1; i <= slices; ++i) {
            std::string piece = PatternBytes(static_cast<std::size_t>(i % 3 == 0 ? 3 : 700),
                                             static_cast<std::uint32_t>(i));
            names_.push_back(SliceName(base, i));
            WriteFile(At(names_.back()), piece);
            digests.push_back(Sha256::Of(piece.data(), piece.size()));
            data_ += piece;
        }
        const std::string sums = base + ".sha256";
        if (withSums)
            WriteFile(At(sums), ChecksumFileText(names_, digests, source,
                                                 Sha256::Of(data_.data(), data_.size())));
        WriteFile(Script(), JoinScriptText(source, names_, withSums ? sums : ""));
    }

    std::string At(const std::string& name) const { return folder_ + "/" + name; }
    std::string Script() const { return At(base_ + ".sh"); }
    std::string Sums() const { return At(base_ + ".sha256"); }
    std::string Output() const { return At(source_); }
    const std::string& Data() const { return data_; }
    const std::string& Folder() const { return folder_; }
    const std::vector<std::string>& Names() const { return names_; }

  private:
    std::string folder_;
    std::string base_;
    std::string source_;
    std::vector<std::string> names_;
    std::string data_;
};

inline std::string ShellLabel(const ::testing::TestParamInfo<Shell>& info) {
    return info.param.label;
}

// "shell_case" for a table of shells by cases that have a label.
template <class Case>
std::string ShellAndCaseLabel(const ::testing::TestParamInfo<std::tuple<Shell, Case>>& info) {
    return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
}

} // namespace parvex::test
