#include "FileStream.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace parvex {
namespace {

using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using Reason = FileError::Reason;

// The name being created, a file of someone else's in another folder, and a name there that
// does not exist.
struct Scene {
    std::string name;
    std::string unrelated;
    std::string missing;
};

// What stands at the name when it is checked, and what happens there before the create.
struct CreateCase {
    // Used as the test's name, so it must be unique and contain no spaces or punctuation.
    const char* label;
    std::function<void(const Scene&)> before;
    std::function<void(const Scene&)> between;
    std::optional<Reason> refused; // none: the create goes on
};

void PrintTo(const CreateCase& c, std::ostream* os) {
    *os << c.label;
}

void Link(const std::string& target, const std::string& at) {
    std::error_code ec;
    std::filesystem::create_symlink(target, at, ec);
#ifdef _WIN32
    // Making a link takes a privilege (or developer mode) that a Windows user may lack, and a
    // file system (FAT) or Wine may have no links at all.
    if (ec) GTEST_SKIP() << "no symbolic link can be made here: " << ec.message();
#endif
    ASSERT_FALSE(ec) << ec.message();
}

void MakeFifo(const std::string& at) {
#ifdef _WIN32
    (void)at;
    GTEST_SKIP() << "Windows has no FIFOs in its folders";
#else
    ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
#endif
}

class SceneFixture : public ::testing::Test {
  protected:
    TempDir dir;
    TempDir elsewhere;
    // Built from the two folders, so it must stay declared after them: members are initialised in
    // the order of declaration.
    Scene scene{dir / "p.002", elsewhere / "unrelated", elsewhere / "missing"};
};

class CreateRules : public SceneFixture, public ::testing::WithParamInterface<CreateCase> {};

// Whatever stands at the name when the create comes, a file the check did not find there is
// never opened, and nothing is written through a link.
TEST_P(CreateRules, CreatesOnlyWhatTheCheckFound) {
    WriteFile(scene.unrelated, "not ours");
    GetParam().before(scene);
    ExpectedFile expected = ExpectedAt(scene.name);
    GetParam().between(scene);
    if (IsSkipped()) return;
    std::optional<Reason> refused;
    try {
        FileStream stream = FileStream::Create(scene.name, expected);
        stream.Write("new");
        stream.Close();
    } catch (const FileError& e) {
        refused = e.reason;
        EXPECT_EQ(e.path, scene.name);
        EXPECT_EQ(e.op, FileError::Op::Create);
    }
    EXPECT_EQ(refused, GetParam().refused);
    EXPECT_EQ(ReadFile(scene.unrelated), "not ours");
    EXPECT_FALSE(Exists(scene.missing));
    if (!refused) {
        EXPECT_EQ(ReadFile(scene.name), "new");
    }
}

const auto kNothing = [](const Scene&) {};
const auto kOldFile = [](const Scene& s) { WriteFile(s.name, "old contents"); };

INSTANTIATE_TEST_SUITE_P(
    Table, CreateRules,
    ::testing::Values(
        CreateCase{"AbsentStaysAbsent", kNothing, kNothing, std::nullopt},
        CreateCase{"AbsentThenAFile", kNothing,
                   [](const Scene& s) { WriteFile(s.name, "someone's"); }, Reason::Changed},
        CreateCase{"AbsentThenALinkToAFile", kNothing,
                   [](const Scene& s) { Link(s.unrelated, s.name); }, Reason::Changed},
        CreateCase{"AbsentThenADanglingLink", kNothing,
                   [](const Scene& s) { Link(s.missing, s.name); }, Reason::Changed},
        CreateCase{"ExistingStaysTheSame", kOldFile, kNothing, std::nullopt},
        CreateCase{"ExistingRemoved", kOldFile,
                   [](const Scene& s) { std::filesystem::remove(s.name); }, std::nullopt},
        CreateCase{"ExistingReplacedByALink", kOldFile,
                   [](const Scene& s) {
                       std::filesystem::remove(s.name);
                       Link(s.unrelated, s.name);
                   },
                   Reason::Link},
        CreateCase{"ExistingReplacedByAnotherFile", kOldFile,
                   [](const Scene& s) {
                       WriteFile(s.name + ".new", "someone's");
                       std::filesystem::rename(s.name + ".new", s.name);
                   },
                   Reason::Changed}),
    [](const auto& info) { return std::string(info.param.label); });

struct RefusedNameCase {
    const char* label;
    std::function<void(const Scene&)> make;
    Reason reason;
};

void PrintTo(const RefusedNameCase& c, std::ostream* os) {
    *os << c.label;
}

class RefusedAtTheCheck : public SceneFixture,
                          public ::testing::WithParamInterface<RefusedNameCase> {};

// A link (dangling or not) or a special file at the name is refused by the check itself, and
// the one-argument create, which checks as it goes, refuses it the same way.
TEST_P(RefusedAtTheCheck, LinksAndSpecialFiles) {
    WriteFile(scene.unrelated, "not ours");
    GetParam().make(scene);
    if (IsSkipped()) return;
    for (bool checkFirst : {true, false}) {
        std::optional<Reason> refused;
        try {
            if (checkFirst)
                ExpectedAt(scene.name);
            else
                FileStream::Create(scene.name).Close();
        } catch (const FileError& e) {
            refused = e.reason;
        }
        EXPECT_EQ(refused, GetParam().reason) << checkFirst;
    }
    EXPECT_EQ(ReadFile(scene.unrelated), "not ours");
    EXPECT_FALSE(Exists(scene.missing));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedAtTheCheck,
    ::testing::Values(
        RefusedNameCase{"LinkToAFile", [](const Scene& s) { Link(s.unrelated, s.name); },
                        Reason::Link},
        RefusedNameCase{"DanglingLink", [](const Scene& s) { Link(s.missing, s.name); },
                        Reason::Link},
        RefusedNameCase{"Folder", [](const Scene& s) { std::filesystem::create_directory(s.name); },
                        Reason::NotRegular},
        RefusedNameCase{"Fifo", [](const Scene& s) { MakeFifo(s.name); }, Reason::NotRegular}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace parvex
