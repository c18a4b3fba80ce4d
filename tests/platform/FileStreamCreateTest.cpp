/*
 * Checks how a file is created in two steps: ExpectedAt records what stands at a name, and
 * FileStream::Create later acts on that record. One table changes the name between the two steps
 * and states whether the create goes on or which reason it gives. A second table covers names that
 * the check refuses at once. Both use a scene with two folders, so that a write that strays
 * through a link shows up as a changed or newly made file in the other folder.
 */
#include "FileStream.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>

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

// A failed ASSERT here ends only this helper, not the test that called it; the failure is still
// recorded.
void Link(const std::string& target, const std::string& at) {
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0);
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
    // The record is taken between the two steps of the case; moving this line past the next one
    // would leave no change to detect.
    ExpectedFile expected = ExpectedAt(scene.name);
    GetParam().between(scene);
    // Stays empty when nothing is thrown, which matches the cases that expect the create to go on.
    std::optional<Reason> refused;
    try {
        FileStream stream = FileStream::Create(scene.name, expected);
        stream.Write("new");
        stream.Close();
    } catch (const FileError& e) {
        refused = e.reason;
        // The error must name the file being created, even where a link there leads to another
        // one.
        EXPECT_EQ(e.path, scene.name);
        EXPECT_EQ(e.op, FileError::Op::Create);
    }
    EXPECT_EQ(refused, GetParam().refused);
    EXPECT_EQ(ReadFile(scene.unrelated), "not ours");
    // Creating through a dangling link would bring its target into being, so its absence shows
    // that the link was not followed.
    EXPECT_FALSE(Exists(scene.missing));
    if (!refused) {
        // "new" is shorter than "old contents", so bytes left over from the old file would show
        // here.
        EXPECT_EQ(ReadFile(scene.name), "new");
    }
}

const auto kNothing = [](const Scene&) {};
const auto kOldFile = [](const Scene& s) { WriteFile(s.name, "old contents"); };

// The same planted link gives different reasons: where the check found nothing, anything there now
// counts as Changed, but where it found a file, the link is reported as Link. An agreed file that
// has since vanished is no obstacle, and the create makes a new one.
INSTANTIATE_TEST_SUITE_P(
    Table, CreateRules,
    ::testing::Values(CreateCase{"AbsentStaysAbsent", kNothing, kNothing, std::nullopt},
                      CreateCase{"AbsentThenAFile", kNothing,
                                 [](const Scene& s) { WriteFile(s.name, "someone's"); },
                                 Reason::Changed},
                      CreateCase{"AbsentThenALinkToAFile", kNothing,
                                 [](const Scene& s) { Link(s.unrelated, s.name); },
                                 Reason::Changed},
                      CreateCase{"AbsentThenADanglingLink", kNothing,
                                 [](const Scene& s) { Link(s.missing, s.name); }, Reason::Changed},
                      CreateCase{"ExistingStaysTheSame", kOldFile, kNothing, std::nullopt},
                      CreateCase{"ExistingRemoved", kOldFile,
                                 [](const Scene& s) { ::unlink(s.name.c_str()); }, std::nullopt},
                      CreateCase{"ExistingReplacedByALink", kOldFile,
                                 [](const Scene& s) {
                                     ::unlink(s.name.c_str());
                                     Link(s.unrelated, s.name);
                                 },
                                 Reason::Link},
                      CreateCase{"ExistingReplacedByAnotherFile", kOldFile,
                                 [](const Scene& s) {
                                     // The replacement is made while the old file still exists, so
                                     // the two cannot share an inode number. Removing the old file
                                     // first could let the new one reuse its number and look
                                     // unchanged.
                                     WriteFile(s.name + ".new", "someone's");
                                     ::rename((s.name + ".new").c_str(), s.name.c_str());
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
    // The first pass runs the check alone and the second the one-argument create. Both meet the
    // same scene, so a refusal must leave the name as it was.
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
        // If nothing was thrown the value is empty and the comparison fails; the printed flag
        // tells which pass it was.
        EXPECT_EQ(refused, GetParam().reason) << checkFirst;
    }
    EXPECT_EQ(ReadFile(scene.unrelated), "not ours");
    EXPECT_FALSE(Exists(scene.missing));
}

// A write-only open of a fifo without a reader normally waits, so refusing it by its type also
// keeps a job from hanging.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedAtTheCheck,
    ::testing::Values(
        RefusedNameCase{"LinkToAFile", [](const Scene& s) { Link(s.unrelated, s.name); },
                        Reason::Link},
        RefusedNameCase{"DanglingLink", [](const Scene& s) { Link(s.missing, s.name); },
                        Reason::Link},
        RefusedNameCase{"Folder", [](const Scene& s) { ::mkdir(s.name.c_str(), 0755); },
                        Reason::NotRegular},
        RefusedNameCase{"Fifo", [](const Scene& s) { ::mkfifo(s.name.c_str(), 0644); },
                        Reason::NotRegular}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace parvex
