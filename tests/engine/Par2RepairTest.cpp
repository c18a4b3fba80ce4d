#include "Gf16.h"
#include "JoinReport.h"
#include "JoinTestUtil.h"
#include "Md5Fault.h"
#include "Par2Check.h"
#include "Par2Constants.h"
#include "Par2Packet.h"
#include "Par2Reader.h"
#include "Par2Rebuild.h"
#include "Par2TestSet.h"
#include "PublishFile.h"
#include "SysUtils.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

namespace parvex::test {
namespace {

struct RepairCase {
    const char* name;
    std::vector<std::size_t> sizes;
    std::size_t blockSize; // 0: one block per slice
    int recovery;
    std::vector<int> lost;
    std::vector<int> damaged;
    bool checksums;
};

void PrintTo(const RepairCase& c, std::ostream* os) {
    *os << c.name;
}

const std::size_t kBig = 40000;

std::vector<RepairCase> RepairCases() {
    return {
        {"OneLost", {kBig, kBig, kBig, kBig, 7000}, 0, 1, {2}, {}, false},
        {"FirstOfThreeLost", {kBig, kBig, kBig, kBig, 7000}, 0, 3, {1}, {}, true},
        {"ThreeLost", {kBig, kBig, kBig, kBig, 7000}, 0, 3, {1, 3, 5}, {}, false},
        {"LastShorterLost", {kBig, kBig, kBig, 5}, 0, 1, {4}, {}, true},
        {"DamagedBytes", {kBig, kBig, kBig, kBig}, 0, 1, {}, {3}, true},
        {"LostAndDamaged", {kBig, kBig, kBig, kBig, 7000}, 0, 2, {5}, {1}, false},
        {"UnequalByCount", {10001, 10001, 10000, 10000}, 0, 2, {1, 4}, {}, true},
        {"SmallBlocksLost", {kBig, kBig, kBig, 9000}, 1028, 45, {2}, {}, false},
        {"SmallBlocksDamaged", {kBig, kBig, kBig, 9000}, 1028, 3, {}, {1, 4}, true},
        // par2 leaves empty files out of its sets.
        {"EmptySliceLeftOut", {kBig, kBig, kBig, 0}, 0, 1, {2}, {}, true},
        // No checksum file and nothing lost: found only by the copy's check.
        {"DamagedFoundWhileCopied", {kBig, kBig, kBig, kBig}, 0, 1, {}, {3}, false},
        {"SmallBlocksDamagedFoundWhileCopied", {kBig, kBig, kBig, 9000}, 1028, 3, {}, {2}, true},
    };
}

class Par2Repair : public ::testing::TestWithParam<RepairCase> {
  protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running.
        if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    }
    TempDir dir;
    FakeHost host;
    JoinJob job;

    Par2TestSet MakeBroken(const RepairCase& c) {
        Par2TestSet set(dir.path(), c.sizes);
        if (c.checksums) {
            // The source is needed only to write the checksum file; it is removed again so that
            // the join has just the slices and recovery files to work from.
            WriteFile(dir / "src.bin", set.source);
            WriteChecksumFile(set.Base(), static_cast<int>(c.sizes.size()), dir / "src.bin",
                              "src.bin");
            std::remove((dir / "src.bin").c_str());
        }
        set.CreatePar2(c.blockSize, c.recovery);
        for (int n : c.lost)
            set.Lose(n);
        for (int n : c.damaged)
            set.Damage(n, 3000);
        return set;
    }
    std::string Join(const std::string& chosen, bool repair) {
        job.setFile = dir / chosen;
        job.outputPath = dir / "out.bin";
        job.repair = repair;
        return RunJoinJob(job, host);
    }
};

// Lost and damaged numbers in one ascending list, the order in which the join reports them: lost 5
// and damaged 1 give part.001, part.005.
std::vector<std::string> Names(const RepairCase& c) {
    std::vector<int> numbers = c.lost;
    numbers.insert(numbers.end(), c.damaged.begin(), c.damaged.end());
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> names;
    for (int n : numbers)
        names.push_back(ExtractFileName(NumberedSliceName("part", n)));
    return names;
}

TEST_P(Par2Repair, JoinRebuildsAndLeavesTheSetAsItWas) {
    const RepairCase& c = GetParam();
    Par2TestSet set = MakeBroken(c);
    // Taken with the losses in place, so equality at the end means that missing slices are still
    // missing and damaged ones still damaged.
    auto before = Snapshot(dir.path());
    ASSERT_EQ(Join("part.par2", false), "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
    EXPECT_EQ(job.rebuiltFiles, Names(c));
    auto after = Snapshot(dir.path());
    // The joined file is the one addition allowed.
    after.erase("out.bin");
    EXPECT_EQ(after, before);
    for (int n : c.lost)
        EXPECT_TRUE(JoinSliceLine(job.set.slices[n - 1u]).ends_with("  rebuilt")) << n;
    std::vector<std::string> closing = JoinClosingLines(job);
    EXPECT_NE(closing.back().find("Rebuilt from the recovery files: " + Names(c).front()),
              std::string::npos)
        << closing.back();
}

TEST_P(Par2Repair, RepairWritesTheSlicesBack) {
    const RepairCase& c = GetParam();
    Par2TestSet set = MakeBroken(c);
    ASSERT_EQ(Join("part.par2", true), "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
    // Offset of the current slice in the source, kept as a running sum because the slices differ
    // in length.
    std::size_t at = 0;
    for (std::size_t n = 0; n < c.sizes.size(); ++n) {
        EXPECT_EQ(ReadFile(set.slices[n]), set.source.substr(at, c.sizes[n])) << n + 1;
        at += c.sizes[n];
    }
    EXPECT_TRUE(job.writtenBack);
}

TEST_P(Par2Repair, VerifyNamesTheLossesAndWritesNothing) {
    const RepairCase& c = GetParam();
    MakeBroken(c);
    auto before = Snapshot(dir.path());
    // Set before Join, which fills in other fields of the job and leaves this one alone.
    job.verifyOnly = true;
    ASSERT_EQ(Join("part.par2", false), "");
    EXPECT_EQ(Snapshot(dir.path()), before);
    // Missing slices count here too: lost 5 and damaged 1 give 2.
    EXPECT_EQ(job.damagedSlices, static_cast<int>(Names(c).size()));
    for (int n : c.lost)
        EXPECT_TRUE(JoinSliceLine(job.set.slices[n - 1u]).ends_with("  missing")) << n;
    for (int n : c.damaged)
        EXPECT_TRUE(JoinSliceLine(job.set.slices[n - 1u]).ends_with("  damaged")) << n;
    // A set that could be rebuilt still counts as failed when it is only verified.
    EXPECT_FALSE(JoinSucceeded(job));
    EXPECT_EQ(JoinClosingLines(job).back(),
              "The recovery files can rebuild what is lost (a join rebuilds it).");
}

INSTANTIATE_TEST_SUITE_P(Sets, Par2Repair, ::testing::ValuesIn(RepairCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class Par2RepairDigestFault : public Par2Repair {};

// Every MD5 of the check and the rebuild is checked: whichever of them fails, the join ends
// with the digest's error and the set is left as it was.
TEST_F(Par2RepairDigestFault, WhicheverDigestFailsTheJoinEndsWithItsError) {
    RepairCase c{"OneLost", {kBig, kBig, kBig, 7000}, 0, 1, {2}, {}, false};
    MakeBroken(c);
    auto before = Snapshot(dir.path());
    Md5Fault fault;
    fault.Arm(-1);
    ASSERT_EQ(Join("part.par2", false), "");
    std::remove((dir / "out.bin").c_str());
    const int finished = fault.Finished();
    ASSERT_GT(finished, 0);
    for (int n = 0; n < finished; ++n) {
        fault.Arm(n);
        job = JoinJob{};
        EXPECT_EQ(Join("part.par2", false), "The MD5 digest could not be computed.")
            << "digest " << n;
        EXPECT_EQ(Snapshot(dir.path()), before) << "digest " << n;
    }
}

// Run with TEST_F, these tests have no parameter, so GetParam must not be called in them.
class Par2RepairLimits : public Par2Repair {};

// The recovery packets of a file, in the file's order: their offsets.
std::vector<std::size_t> RecoveryPackets(const std::string& bytes) {
    std::vector<std::size_t> offsets;
    for (std::size_t at = 0; at + 64 <= bytes.size();) {
        std::uint64_t length = ReadLe64(reinterpret_cast<const std::uint8_t*>(&bytes[at + 8]));
        if (bytes.compare(at + 48, 16, std::string("PAR 2.0\0RecvSlic", 16)) == 0)
            offsets.push_back(at);
        at += length;
    }
    return offsets;
}

// Gives a recovery packet another exponent, its MD5 made to match: an equation that checks
// but says what another one says already.
void SetExponent(std::string& bytes, std::size_t at, std::uint32_t exponent) {
    std::uint64_t length = ReadLe64(reinterpret_cast<const std::uint8_t*>(&bytes[at + 8]));
    for (int i = 0; i < 4; ++i)
        bytes[at + 64 + i] = static_cast<char>(exponent >> (8 * i));
    Md5 md5;
    md5.Update(&bytes[at + 32], length - 32);
    Md5::Digest digest = md5.Finish();
    std::memcpy(&bytes[at + 16], digest.data(), 16);
}

// The one volume par2 made, whatever the digits of its name.
std::string OnlyVolume(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("part.vol")) return entry.path().string();
    return {};
}

Par2ReadSet ReadIndex(const std::string& folder) {
    Par2Reader reader;
    reader.AddFile(folder + "/part.par2");
    std::optional<Par2ReadSet> read = reader.Finish();
    if (!read) throw std::runtime_error("part.par2 does not read");
    return *read;
}

// A volume of recovery blocks for exponents 0 to count - 1 over the files part.par2 lists
// (in its order, which gives the constants), made here: par2 takes far longer to make as many
// blocks for a set of thousands.
void WriteVolume(const std::string& folder, std::uint32_t count, const std::string& path) {
    Par2ReadSet index = ReadIndex(folder);
    std::size_t blockSize = index.blockSize;
    std::string data;
    for (const Par2FileEntry& file : index.files) {
        data += ReadFile(folder + "/" + file.name);
        data.resize((data.size() + blockSize - 1) / blockSize * blockSize, '\0');
    }
    std::vector<std::uint16_t> constants = Par2InputConstants(data.size() / blockSize);
    std::string volume;
    std::vector<std::uint16_t> words(blockSize / 2);
    for (std::uint32_t e = 0; e < count; ++e) {
        std::fill(words.begin(), words.end(), 0);
        for (std::size_t i = 0; i < constants.size(); ++i) {
            std::uint16_t factor = Gf16::Power(constants[i], e);
            for (std::size_t w = 0; w < words.size(); ++w) {
                std::size_t at = i * blockSize + 2 * w;
                std::uint16_t word =
                    static_cast<std::uint16_t>(static_cast<unsigned char>(data[at]) |
                                               static_cast<unsigned char>(data[at + 1]) << 8);
                words[w] ^= Gf16::Multiply(factor, word);
            }
        }
        std::vector<std::uint8_t> body;
        AppendLe32(body, e);
        AppendBytes(body, words.data(), blockSize);
        std::vector<std::uint8_t> packet = Par2Packet(index.setId, kPar2RecoveryType, body);
        volume.append(packet.begin(), packet.end());
    }
    WriteFile(path, volume);
}

// The number of the slice that is the set's file at this place.
int SliceAt(const std::string& folder, std::size_t file) {
    std::string name = ReadIndex(folder).files.at(file).name;
    return std::stoi(name.substr(name.size() - 3));
}

void CreateIndex(const std::string& folder, std::size_t blockSize) {
    std::string command = "cd '" + folder + "' && par2 create -q -q -s" +
                          std::to_string(blockSize) + " -c0 part.par2 part.0* >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// The largest set PAR2 allows, a thirtieth of it lost: the loss a coefficient table of every
// lost block against every block still there did not fit in memory for.
TEST_F(Par2RepairLimits, AThirtiethOfTheLargestSetIsRebuilt) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    Par2TestSet set(dir.path(), {32768, 32768, 32768, 32768});
    CreateIndex(dir.path(), 4);
    WriteVolume(dir.path(), 1100, dir / "part.vol0+1100.par2");
    std::string bytes = ReadFile(set.Slice(2));
    std::fill(bytes.begin() + 1000, bytes.begin() + 1000 + 4 * 1100, '\0');
    WriteFile(set.Slice(2), bytes);
    ASSERT_EQ(Join("part.par2", false), "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
    EXPECT_EQ(job.rebuiltFiles, std::vector<std::string>{"part.002"});
}

// Each damaged block is read once for its MD5 and passed over, never decoded with: one line
// for the volume says how many there were.
TEST_F(Par2RepairLimits, DamagedRecoveryBlocksInFrontOfAGoodOneAreOneWarning) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    Par2TestSet set(dir.path(), {kBig, kBig, kBig, 100});
    set.CreatePar2(0, 100);
    set.Lose(3);
    std::string volume = OnlyVolume(dir.path());
    std::string bytes = ReadFile(volume);
    std::vector<std::size_t> packets = RecoveryPackets(bytes);
    ASSERT_EQ(packets.size(), 100u);
    for (std::size_t n = 0; n < 99; ++n)
        bytes[packets[n] + 100] = static_cast<char>(bytes[packets[n] + 100] ^ 1);
    WriteFile(volume, bytes);
    ASSERT_EQ(Join("part.par2", false), "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "The recovery file \"" + volume + "\" holds 99 damaged packets; set aside.");
}

struct PromiseCase {
    const char* name;
    bool dependent; // else the only recovery block that would serve is damaged
};

class Par2VerifyPromise : public ::testing::TestWithParam<PromiseCase> {
  protected:
    void SetUp() override {
        if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    }
    std::string Join(bool repair) {
        job.setFile = dir / "part.par2";
        job.outputPath = dir / "out.bin";
        job.repair = repair;
        return RunJoinJob(job, host);
    }
    TempDir dir;
    FakeHost host;
    JoinJob job;
};

// Verify promises a rebuild only when one would succeed.
TEST_P(Par2VerifyPromise, NoPromiseTheRecoveryBlocksCannotKeep) {
    Par2TestSet set(dir.path(), {kBig, kBig, kBig, 100});
    set.CreatePar2(0, 2);
    std::string volume = OnlyVolume(dir.path());
    std::string bytes = ReadFile(volume);
    std::vector<std::size_t> packets = RecoveryPackets(bytes);
    ASSERT_EQ(packets.size(), 2u);
    if (GetParam().dependent) {
        // The set's first and third blocks have the constants 2^1 and 2^4: to the exponent
        // 65535 / 3 both give the same value, as both give 1 to the exponent 0.
        set.Lose(SliceAt(dir.path(), 0));
        set.Lose(SliceAt(dir.path(), 2));
        SetExponent(bytes, packets[0], 0);
        SetExponent(bytes, packets[1], 65535 / 3);
    } else {
        set.Lose(2);
        bytes[packets[0] + 100] = static_cast<char>(bytes[packets[0] + 100] ^ 1);
        bytes[packets[1] + 100] = static_cast<char>(bytes[packets[1] + 100] ^ 1);
    }
    WriteFile(volume, bytes);
    job.verifyOnly = true;
    ASSERT_EQ(Join(false), "");
    EXPECT_FALSE(JoinSucceeded(job));
    std::string verdict = JoinClosingLines(job).back();
    if (GetParam().dependent) {
        EXPECT_TRUE(host.boxes.empty());
        EXPECT_EQ(verdict, "The recovery files cannot rebuild what is lost: their 2 recovery "
                           "blocks do not determine the 2 lost blocks.");
    } else {
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text,
                  "The recovery file \"" + volume + "\" holds 2 damaged packets; set aside.");
        EXPECT_EQ(verdict, "The recovery files cannot rebuild what is lost: 1 block is lost, 0 "
                           "recovery blocks are there.");
    }
    // A join says the same and writes nothing.
    job = JoinJob();
    auto before = Snapshot(dir.path());
    EXPECT_NE(Join(true), "");
    EXPECT_EQ(Snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, Par2VerifyPromise,
                         ::testing::Values(PromiseCase{"DamagedRecovery", false},
                                           PromiseCase{"DependentRecovery", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The solve and the rebuild, read and checked as a join would, with a pump of their own.
class Par2RebuildPump : public Par2Repair {
  protected:
    void SetUp() override {
        Par2Repair::SetUp();
        if (IsSkipped()) return;
        // 1,600 blocks of 100 bytes, 300 of them lost with a whole slice.
        set.emplace(dir.path(), std::vector<std::size_t>{40000, 30000, 40000, 50000});
        CreateIndex(dir.path(), 100);
        WriteVolume(dir.path(), 320, dir / "part.vol0+320.par2");
        set->Lose(2);
        Par2Reader reader;
        reader.AddFile(dir / "part.par2");
        reader.AddFile(dir / "part.vol0+320.par2");
        read = reader.Finish();
        ASSERT_TRUE(read);
        auto checked = CheckPar2Files(*read, dir.path(), [](std::int64_t) { return true; });
        ASSERT_TRUE(checked);
        checks = *checked;
        ASSERT_EQ(CoverageOf(*read, checks).lostBlocks, 300u);
        before = Snapshot(dir.path());
    }
    std::vector<Par2RebuiltFile> Rebuild() {
        std::vector<bool> wanted(checks.size(), true);
        return RebuildPar2Files(
            *read, checks, wanted, Par2RebuildPlace{dir.path(), 0666},
            [&](std::int64_t) {
                host.ProcessMessages();
                return !cancel;
            },
            warnings);
    }
    std::optional<Par2TestSet> set;
    std::optional<Par2ReadSet> read;
    std::vector<Par2FileCheck> checks;
    std::map<std::string, std::string> before;
    std::vector<std::string> warnings;
    bool cancel = false;
};

// The slices still there are read only once the equations are solved: with one of them gone
// by then, every pump before the read fails came during the solve.
TEST_F(Par2RebuildPump, TheHostIsPumpedDuringTheSolve) {
    std::remove(set->Slice(1).c_str());
    std::string error = CaughtText([&] { Rebuild(); });
    EXPECT_NE(error.find(set->Slice(1)), std::string::npos) << error;
    EXPECT_GE(host.pumps, 3);
}

TEST_F(Par2RebuildPump, ACancelDuringTheSolveLeavesNothing) {
    std::remove(set->Slice(1).c_str());
    before = Snapshot(dir.path());
    host.onPump = [&] { cancel = host.pumps == 2; };
    std::vector<Par2RebuiltFile> rebuilt;
    EXPECT_EQ(CaughtText([&] { rebuilt = Rebuild(); }), "");
    EXPECT_TRUE(rebuilt.empty());
    EXPECT_EQ(host.pumps, 2);
    EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST_F(Par2RebuildPump, TheRebuildAfterTheSolveIsWholeOrNothing) {
    std::vector<Par2RebuiltFile> whole = Rebuild();
    ASSERT_EQ(whole.size(), 1u);
    int pumps = host.pumps;
    whole.clear();
    // A cancel at each turn in the second half of the run, most of which is the decode.
    for (int at = pumps / 2; at <= pumps; at += std::max(1, pumps / 8)) {
        host.pumps = 0;
        host.onPump = [&] { cancel = host.pumps == at; };
        cancel = false;
        std::vector<Par2RebuiltFile> rebuilt;
        EXPECT_EQ(CaughtText([&] { rebuilt = Rebuild(); }), "") << at;
        EXPECT_TRUE(rebuilt.empty()) << at;
        EXPECT_EQ(Snapshot(dir.path()), before) << at;
    }
}

TEST_F(Par2RepairLimits, TooManyLossesNameThemAndWriteNothing) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    Par2TestSet set(dir.path(), {kBig, kBig, kBig, 100});
    // One recovery block against two losses; the 100-byte slice costs a whole block just like the
    // long ones.
    set.CreatePar2(0, 1);
    set.Lose(2);
    set.Damage(4);
    auto before = Snapshot(dir.path());
    std::string error = Join("part.003", true);
    EXPECT_EQ(error, "Too much is lost to rebuild: \"" + set.Slice(2) + "\" (missing), \"" +
                         set.Slice(4) +
                         "\" (damaged). The recovery files can rebuild 1 slice. Nothing was "
                         "written.");
    EXPECT_EQ(Snapshot(dir.path()), before);
}

TEST_F(Par2RepairLimits, AWholeSetJoinsWithoutRebuilding) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    Par2TestSet set(dir.path(), {kBig, kBig, 100});
    set.CreatePar2(0, 1);
    ASSERT_EQ(Join("part.002", false), "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
    EXPECT_TRUE(job.recoveryChecked);
    std::vector<std::string> header = JoinReportHeaderLines(job);
    EXPECT_NE(std::find(header.begin(), header.end(), " Recovery files: part.par2 and 1 other"),
              header.end());
    EXPECT_NE(std::find(header.begin(), header.end(),
                        " Checksum file: none, the recovery files check the slices"),
              header.end());
    EXPECT_EQ(JoinSliceLine(job.set.slices[0]), "        part.001        40,000       OK");
    EXPECT_TRUE(job.rebuiltFiles.empty());
    EXPECT_EQ(JoinClosingLines(job).back(),
              "File joining completed successfully; the slices match the recovery files.");
}

TEST_F(Par2RepairLimits, ADamagedRecoveryBlockIsSetAsideForAnother) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    Par2TestSet set(dir.path(), {kBig, kBig, kBig, 100});
    set.CreatePar2(0, 2, 2);
    set.Lose(1);
    // The first volume's one recovery block: damage its data, not its header.
    std::string volume = dir / "part.vol0+1.par2";
    std::string bytes = ReadFile(volume);
    // The 40000-byte block makes up most of this volume, so the middle byte lies in it.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
    WriteFile(volume, bytes);
    // The two volumes hold one block each: with the first spoilt, slice 1 has to come from the
    // block in the second.
    ASSERT_EQ(Join("part.vol1+1.par2", false), "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
}

// The recovery files may list files of their own beside the slices; their blocks are solved
// for, but only slices are ever written.
TEST_F(Par2RepairLimits, AFileThatIsNoSliceIsNeverWritten) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    Par2TestSet set(dir.path(), {kBig, kBig, 100});
    WriteFile(dir / "notes.txt", PatternBytes(kBig, 9));
    std::string command = "cd '" + dir.path() +
                          "' && par2 create -t1 -q -q -s40000 -c2 -n1 part.par2 part.001 part.002 "
                          "part.003 notes.txt >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::remove((dir / "notes.txt").c_str());
    set.Lose(2);
    ASSERT_EQ(Join("part.par2", true), "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
    EXPECT_EQ(job.rebuiltFiles, std::vector<std::string>{"part.002"});
    EXPECT_FALSE(Exists(dir / "notes.txt"));
}

// Sets that a careless or hostile sender makes, each joined with --repair: the join either
// gives back the slices' own bytes or fails, and never replaces a good slice.
struct CraftedCase {
    const char* name;
    std::vector<std::size_t> sizes;
    // Makes the set's recovery files (and changes the slices); returns what the slices must
    // join to, empty when they are to be taken as they are.
    std::function<std::string(const Par2TestSet&)> make;
    const char* chosen;
    const char* output;
    std::string error; // "" for a join that succeeds; "DIR" stands for the folder
    std::string warning;
    bool verify = false;
    // Called as the join starts to copy the slice of this number, 0 for none.
    int onCopy = 0;
    // The slices' mode before the join (0: as made), which rebuilt ones must not exceed.
    mode_t mode = 0;
    // The report's last line, "" for not looked at.
    std::string closing{};
    // Where in the slice of onCopy the bytes change.
    long changeAt = 100;
    // A join without --repair (verify false): it reads NAME.par2 alone while the set is found,
    // the volumes only for a rebuild. Nothing is written back.
    bool repair = true;
    // No warning at all: the join never read what would have raised one.
    bool quiet = false;
};

void PrintTo(const CraftedCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Par2In(const Par2TestSet& set, const std::string& args) {
    return "cd '" + set.folder + "' && par2 create -q -q " + args + " >/dev/null 2>&1";
}

void RunOk(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::vector<std::string> Par2Files(const Par2TestSet& set) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(set.folder))
        if (entry.path().extension() == ".par2") files.push_back(entry.path().string());
    return files;
}

void RemovePar2Files(const Par2TestSet& set) {
    for (const std::string& file : Par2Files(set))
        std::remove(file.c_str());
}

std::string SlicesOnDisk(const Par2TestSet& set) {
    std::string all;
    for (const std::string& slice : set.slices)
        all += ReadFile(slice);
    return all;
}

// NAME.sha256 for the slices as they are, the line of slice other (0: none) taken of other
// bytes, then the recovery files.
std::string WithChecksums(const Par2TestSet& s, int other) {
    std::string text;
    for (std::size_t n = 1; n <= s.slices.size(); ++n) {
        std::string bytes = ReadFile(s.Slice(static_cast<int>(n)));
        if (static_cast<int>(n) == other) bytes[0] ^= 1;
        text += ChecksumLineOf(bytes, ExtractFileName(s.Slice(static_cast<int>(n))));
    }
    WriteFile(s.Base() + ".sha256", text + ChecksumLineOf(s.source, "src.bin"));
    s.CreatePar2(0, 1);
    return {};
}

// Recovery files for the slices and for a file of other bytes that they then name part.002 too.
std::string NameTwice(const Par2TestSet& set, bool checksums) {
    WriteFile(set.folder + "/xart.002", std::string(ReadFile(set.Slice(2)).size(), 'E'));
    RunOk(Par2In(set, "-s40000 -c2 -n1 part.par2 part.001 part.002 part.003 xart.002"));
    std::remove((set.folder + "/xart.002").c_str());
    for (const std::string& file : Par2Files(set))
        EditPar2Packets(file, [](std::string& body) {
            for (auto at = body.find("xart.002"); at != std::string::npos;
                 at = body.find("xart.002"))
                body[at] = 'p';
        });
    if (checksums) {
        WriteFile(set.folder + "/src.bin", set.source);
        WriteChecksumFile(set.Base(), 3, set.folder + "/src.bin", "src.bin");
        std::remove((set.folder + "/src.bin").c_str());
    }
    return {};
}

// A set made again over an earlier one after bytes past part.001's first 16 KiB changed: its
// IDs are the same, and the earlier run's part.vol1+1.par2 is left behind.
// keepIndex: the new run's part.par2 stays, and describes the set in full by itself.
std::string StaleVolume(const Par2TestSet& set, bool lose, bool keepIndex = false) {
    RunOk(Par2In(set, "-s40000 -c2 -n2 part.par2 part.001 part.002 part.003"));
    std::string stale = ReadFile(set.folder + "/part.vol1+1.par2");
    RemovePar2Files(set);
    set.Damage(1, 20000);
    std::string current = SlicesOnDisk(set);
    RunOk(Par2In(set, "-s40000 -c4 -n3 part.par2 part.001 part.002 part.003"));
    if (!keepIndex) std::remove((set.folder + "/part.par2").c_str());
    std::remove((set.folder + "/part.vol0+1.par2").c_str());
    WriteFile(set.folder + "/part.vol1+1.par2", stale);
    if (lose) set.Lose(2);
    return current;
}

// Two recovery blocks in two volumes, the first one's data damaged.
std::string DamagedVolume(const Par2TestSet& set) {
    set.CreatePar2(0, 2, 2);
    const std::string volume = set.folder + "/part.vol0+1.par2";
    std::string bytes = ReadFile(volume);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 1);
    WriteFile(volume, bytes);
    return {};
}

// Recovery files for the slices and a file of other bytes, which the volumes alone then name
// part.002 too: part.par2 describes the slices in full by itself.
std::string NameTwiceInVolumes(const Par2TestSet& set) {
    WriteFile(set.folder + "/xart.002", std::string(ReadFile(set.Slice(2)).size(), 'E'));
    RunOk(Par2In(set, "-s40000 -c2 -n1 part.par2 part.001 part.002 part.003 xart.002"));
    std::remove((set.folder + "/xart.002").c_str());
    for (const std::string& file : Par2Files(set))
        if (ExtractFileName(file) != "part.par2")
            EditPar2Packets(file, [](std::string& body) {
                for (auto at = body.find("xart.002"); at != std::string::npos;
                     at = body.find("xart.002"))
                    body[at] = 'p';
            });
    return {};
}

const char kTwoWays[] =
    "The recovery files describe the set's files in 2 different ways; they are not mixed.";
const char kDamagedVolume[] =
    "The recovery file \"DIR/part.vol0+1.par2\" holds 1 damaged packet; set aside.";
const char kJoinedAndMatched[] =
    "File joining completed successfully; the slices match the recovery files.";

// Lengths that each fit, in a set whose blocks are as large as the format allows, but whose
// sum does not.
std::string HugeLengths(const Par2TestSet& set) {
    RunOk(Par2In(set, "-s40000 -c1 -n1 part.par2 part.001 part.002 part.003"));
    for (const std::string& file : Par2Files(set))
        EditPar2Packets(file, [](std::string& body) {
            auto put = [&](std::size_t at, std::uint64_t value) {
                for (int i = 0; i < 8; ++i)
                    body[at + i] = static_cast<char>(value >> (8 * i));
            };
            if (body.size() == 12 + 3 * 16) put(0, std::uint64_t{1} << 62);  // the main packet
            if (body.find("part.00") == 56) put(48, std::uint64_t{3} << 61); // a description
        });
    set.Lose(1);
    set.Lose(2);
    return {};
}

std::vector<CraftedCase> CraftedCases() {
    return {
        {"NameTwice",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) { return NameTwice(s, false); },
         "part.par2",
         "out.bin",
         "",
         "The recovery files describe two files named \"part.002\"; they are not used."},
        {"NameTwiceWithChecksums",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) { return NameTwice(s, true); },
         "part.par2",
         "out.bin",
         "",
         "The recovery files describe two files named \"part.002\"; they are not used."},
        {"StaleVolume",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) { return StaleVolume(s, false); },
         "part.vol3+1.par2",
         "out.bin",
         "",
         "The recovery files describe the set's files in 2 different ways; they are not mixed."},
        {"StaleVolumeAndALoss",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) { return StaleVolume(s, true); },
         "part.vol3+1.par2",
         "out.bin",
         "",
         "The recovery files describe the set's files in 2 different ways; they are not mixed."},
        {"SetLeavesOutALostSlice",
         {3000, 3000, 3000},
         [](const Par2TestSet& s) {
             RunOk(Par2In(s, "-s3000 -c1 -n1 part.par2 part.001 part.003"));
             s.Lose(2);
             return std::string();
         },
         "part.par2",
         "out.bin",
         "The slice \"DIR/part.002\" is missing.",
         ""},
        {"SetLeavesOutASlice",
         {3000, 3000, 3000},
         [](const Par2TestSet& s) {
             RunOk(Par2In(s, "-s3000 -c1 -n1 part.par2 part.001 part.003"));
             return std::string();
         },
         "part.par2",
         "out.bin",
         "",
         ""},
        {"OutputNamesALostSlice",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) {
             s.CreatePar2(0, 1);
             s.Lose(2);
             return std::string();
         },
         "part.par2",
         "part.002",
         "The joined file \"DIR/part.002\" is one of the files of the slice set.",
         ""},
        {"LengthsBeyondAnyFile",
         {kBig, kBig, 100},
         HugeLengths,
         "part.003",
         "out.bin",
         "The slice \"DIR/part.001\" is missing.",
         "The recovery files do not describe the slices of this set; they are not used.",
         true},
        {"PrivateSlicesStayPrivate",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) {
             s.CreatePar2(0, 1);
             s.Lose(2);
             return std::string();
         },
         "part.par2",
         "out.bin",
         "",
         "",
         false,
         0,
         0600},
        {"OneBlockLost",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) {
             RunOk(Par2In(s, "-s40000 -c0 part.par2 part.001 part.002 part.003"));
             s.Lose(2);
             return std::string();
         },
         "part.par2",
         "out.bin",
         "",
         "",
         true,
         0,
         0,
         "The recovery files cannot rebuild what is lost: 1 block is lost, 0 recovery blocks "
         "are there."},
        // Read once, a slice found damaged as it is copied is rebuilt before the copy goes on.
        {"SliceChangedWhileCopiedIsRebuilt",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) {
             s.CreatePar2(0, 1);
             return std::string();
         },
         "part.par2",
         "out.bin",
         "",
         "",
         false,
         2},
        // With a checksum file too, both checks are made on the one read.
        {"SliceChangedWhileCopiedIsRebuiltAndChecked",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) { return WithChecksums(s, 0); },
         "part.par2",
         "out.bin",
         "",
         "",
         false,
         2},
        // The checksum file has the last word on a slice the recovery files rebuilt.
        {"RebuiltSliceStillMeetsTheChecksumFile",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) { return WithChecksums(s, 2); },
         "part.par2",
         "out.bin",
         "The slice \"DIR/part.002\" is damaged: it does not match its checksum in "
         "\"DIR/part.sha256\".",
         "",
         false,
         2},
        {"SliceChangedWhileCopiedAfterTheCheck",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) {
             WithChecksums(s, 0);
             s.Lose(3);
             return std::string();
         },
         "part.par2",
         "out.bin",
         "The slice \"DIR/part.002\" changed while it was read: it no longer matches the "
         "recovery files.",
         "",
         false,
         2},
        // Once checked before the copy (another slice was lost), it must still be what the
        // check found.
        {"SliceChangedWhileCopied",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) {
             s.CreatePar2(0, 1);
             s.Lose(3);
             return std::string();
         },
         "part.par2",
         "out.bin",
         "The slice \"DIR/part.002\" changed while it was read: it no longer matches the "
         "recovery files.",
         "",
         false,
         2},
        // Blocks of one slice are hashed on several threads: a change in a late one counts.
        {"LateBlockChangedWhileCopiedIsRebuilt",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) {
             s.CreatePar2(1028, 2);
             return std::string();
         },
         "part.par2",
         "out.bin",
         "",
         "",
         false,
         2,
         0,
         "",
         39000},
        {"LateBlockChangedWhileCopied",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) {
             s.CreatePar2(1028, 2);
             s.Lose(3);
             return std::string();
         },
         "part.par2",
         "out.bin",
         "The slice \"DIR/part.002\" changed while it was read: it no longer matches the "
         "recovery files.",
         "",
         false,
         2,
         0,
         "",
         39000},
        // A join of an intact set reads part.par2 alone: what lies in the volumes beside it
        // is not looked at until a rebuild needs their recovery blocks.
        {"StaleVolumeIsLeftUnreadByAnIntactJoin",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) { return StaleVolume(s, false, true); },
         "part.001",
         "out.bin",
         "",
         "",
         false,
         0,
         0,
         kJoinedAndMatched,
         100,
         false,
         true},
        {"StaleVolumeIsFoundByAJoinThatRebuilds",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) { return StaleVolume(s, false, true); },
         "part.001",
         "out.bin",
         "",
         kTwoWays,
         false,
         2,
         0,
         "",
         100,
         false},
        {"StaleVolumeIsFoundByARepair",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) { return StaleVolume(s, false, true); },
         "part.001",
         "out.bin",
         "",
         kTwoWays},
        {"StaleVolumeIsFoundByAVerify",
         {kBig, kBig, 100},
         [](const Par2TestSet& s) { return StaleVolume(s, false, true); },
         "part.001",
         "out.bin",
         "",
         kTwoWays,
         true},
        {"DamagedVolumeIsLeftUnreadByAnIntactJoin",
         {kBig, kBig, 100},
         DamagedVolume,
         "part.par2",
         "out.bin",
         "",
         "",
         false,
         0,
         0,
         kJoinedAndMatched,
         100,
         false,
         true},
        {"DamagedVolumeIsFoundByAJoinThatRebuilds",
         {kBig, kBig, 100},
         DamagedVolume,
         "part.par2",
         "out.bin",
         "",
         kDamagedVolume,
         false,
         2,
         0,
         "",
         100,
         false},
        {"DamagedVolumeIsFoundByAVerify",
         {kBig, kBig, 100},
         DamagedVolume,
         "part.par2",
         "out.bin",
         "",
         kDamagedVolume,
         true},
        {"VolumesThatNameASliceTwiceAreLeftUnreadByAnIntactJoin",
         {kBig, kBig, 100},
         NameTwiceInVolumes,
         "part.par2",
         "out.bin",
         "",
         "",
         false,
         0,
         0,
         kJoinedAndMatched,
         100,
         false,
         true},
        // Read for a rebuild, volumes that take back what part.par2 gave rebuild nothing.
        {"VolumesThatNameASliceTwiceRebuildNothing",
         {kBig, kBig, 100},
         NameTwiceInVolumes,
         "part.par2",
         "out.bin",
         "The recovery files do not describe the slices as \"part.par2\" does; they cannot "
         "rebuild them. Nothing was written.",
         "The recovery files describe two files named \"part.002\"; they are not used.",
         false,
         2,
         0,
         "",
         100,
         false},
    };
}

// Changes a slice in place once the join has opened it to copy it.
class ChangeOnCopy : public MessageTarget {
  public:
    std::string name;
    long at = 100;
    std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                std::intptr_t lParam) override {
        auto* slice = reinterpret_cast<JoinSlice*>(lParam);
        if (msg != WM_JOIN_PROGRESS || wParam != jpSliceBegins || name.empty() ||
            slice->fileName != name)
            return 0;
        std::FILE* f = std::fopen(name.c_str(), "r+b");
        std::fseek(f, at, SEEK_SET);
        std::fputs("changed", f);
        std::fclose(f);
        name.clear();
        return 0;
    }
};

class Par2Crafted : public ::testing::TestWithParam<CraftedCase> {
  protected:
    void SetUp() override {
        if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    }
    TempDir dir;
    FakeHost host;
    JoinJob job;
    ChangeOnCopy changer;
};

std::string InDir(std::string text, const std::string& folder) {
    for (auto at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at))
        text.replace(at, 3, folder);
    return text;
}

TEST_P(Par2Crafted, JoinsTheSlicesOrFailsAndKeepsEveryGoodSlice) {
    const CraftedCase& c = GetParam();
    Par2TestSet set(dir.path(), c.sizes);
    std::string expected = c.make(set);
    if (expected.empty()) expected = set.source;
    std::map<std::string, std::string> intact;
    for (const std::string& slice : set.slices)
        if (Exists(slice)) intact[slice] = ReadFile(slice);
    if (c.mode)
        for (const std::string& slice : set.slices)
            if (Exists(slice)) ::chmod(slice.c_str(), c.mode);
    auto before = Snapshot(dir.path());
    if (c.onCopy) changer.name = set.Slice(c.onCopy);
    changer.at = c.changeAt;
    job.notifyWindow = &changer;
    job.setFile = dir / c.chosen;
    job.outputPath = dir / c.output;
    job.repair = c.repair && !c.verify;
    job.verifyOnly = c.verify;
    std::string error = RunJoinJob(job, host);
    bool warned = c.warning.empty();
    for (const auto& box : host.boxes)
        warned |= box.text == InDir(c.warning, dir.path());
    EXPECT_TRUE(warned) << c.warning;
    if (c.quiet) {
        EXPECT_EQ(host.boxes.size(), 0u) << host.boxes.front().text;
    }
    if (c.onCopy) intact.erase(set.Slice(c.onCopy));
    for (const auto& [slice, bytes] : intact)
        EXPECT_EQ(ReadFile(slice), bytes) << slice;
    if (!c.error.empty()) {
        EXPECT_EQ(error, InDir(c.error, dir.path()));
        if (!c.onCopy) {
            EXPECT_EQ(Snapshot(dir.path()), before);
        }
        EXPECT_FALSE(Exists(dir / "out.bin"));
        return;
    }
    ASSERT_EQ(error, "");
    if (!c.closing.empty()) {
        EXPECT_EQ(JoinClosingLines(job).back(), c.closing);
    }
    if (c.verify) return;
    EXPECT_EQ(ReadFile(dir / c.output), expected);
    // A join without --repair leaves a slice it rebuilt as it found it.
    if (c.repair || !c.onCopy) {
        EXPECT_EQ(SlicesOnDisk(set), expected);
    }
    for (const std::string& slice : set.slices) {
        struct stat st {};
        ASSERT_EQ(::stat(slice.c_str(), &st), 0);
        if (c.mode) {
            EXPECT_EQ(st.st_mode & 0777, c.mode) << slice;
        }
    }
}

// A rebuild that is not written back writes nothing beside the set: the set may lie on a
// medium that cannot be written.
TEST_F(Par2RepairLimits, ASetOnReadOnlyMediaIsRebuiltBesideTheJoinedFile) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    std::filesystem::create_directory(dir / "set");
    std::filesystem::create_directory(dir / "ro");
    Par2TestSet set(dir / "set", {kBig, kBig, 100});
    set.CreatePar2(0, 1);
    set.Lose(2);
    std::string ro = dir / "ro";
    if (std::system(("mount --bind '" + set.folder + "' '" + ro + "' 2>/dev/null && mount -o " +
                     "remount,bind,ro '" + ro + "' 2>/dev/null")
                        .c_str()) != 0) {
        std::system(("umount '" + ro + "' 2>/dev/null").c_str());
        GTEST_SKIP() << "a read-only bind mount needs root";
    }
    job.setFile = ro + "/part.par2";
    job.outputPath = dir / "out.bin";
    std::string error = RunJoinJob(job, host);
    std::system(("umount '" + ro + "'").c_str());
    ASSERT_EQ(error, "");
    EXPECT_EQ(ReadFile(dir / "out.bin"), set.source);
    EXPECT_EQ(job.rebuiltFiles, std::vector<std::string>{"part.002"});
}

// A file of the set that is there but cannot be read is not missing.
TEST(Par2CheckFiles, AFileThatCannotBeReadIsToldFromAMissingOne) {
    TempDir dir;
    WriteFile(dir / "part.001", "abcd");
    std::filesystem::create_directory(dir / "part.002");
    Par2ReadSet set;
    set.blockSize = 4;
    for (const char* name : {"part.001", "part.002", "part.003"}) {
        Par2FileEntry& file = set.files.emplace_back();
        file.name = name;
        file.length = 4;
        file.md5 = Md5::Of("abcd", 4);
    }
    auto checks = CheckPar2Files(set, dir.path(), [](std::int64_t) { return true; });
    ASSERT_TRUE(checks);
    EXPECT_TRUE((*checks)[0].Whole());
    EXPECT_TRUE((*checks)[1].unreadable);
    EXPECT_FALSE((*checks)[2].unreadable);
    JoinSlice slice;
    slice.fileName = dir / "part.002";
    slice.size = 4;
    slice.check = SliceCheck::Unreadable;
    EXPECT_EQ(JoinSliceLine(slice), "        part.002             4 unreadable");
}

INSTANTIATE_TEST_SUITE_P(Sets, Par2Crafted, ::testing::ValuesIn(CraftedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts what the join window's bar counts.
class CountBytes : public ChangeOnCopy {
  public:
    std::int64_t counted = 0;
    std::int64_t more = 0;
    std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                std::intptr_t lParam) override {
        const auto* file = reinterpret_cast<const JoinSlice*>(lParam);
        if (msg == WM_JOIN_PROGRESS && wParam == jpChunkDone) counted += file->lastChunk;
        if (msg == WM_JOIN_PROGRESS && wParam == jpMoreBytes) more += file->size;
        return ChangeOnCopy::HandleMessage(msg, wParam, lParam);
    }
};

struct BarCase {
    const char* name;
    bool checksums;
    int lose;         // a slice gone before the join, 0 for none
    int changeOnCopy; // a slice changed as the join copies it, 0 for none
    // A stale volume beside a full part.par2: the rebuild reads it, and checks two versions.
    bool staleVolume = false;
};

void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.name;
}

class JoinBar : public ::testing::TestWithParam<BarCase> {
  protected:
    void SetUp() override {
        if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    }
    TempDir dir;
    FakeHost host;
    JoinJob job;
    CountBytes bar;
};

// The check, the rebuild and a copy begun again all move the bar, which ends full.
TEST_P(JoinBar, TheBarCountsTheRebuildAndEndsFull) {
    const BarCase& c = GetParam();
    Par2TestSet set(dir.path(), {kBig, kBig, kBig});
    std::string expected = set.source;
    if (c.staleVolume)
        expected = StaleVolume(set, false, true);
    else if (c.checksums)
        WithChecksums(set, 0);
    else
        set.CreatePar2(0, 1);
    if (c.lose) set.Lose(c.lose);
    if (c.changeOnCopy) bar.name = set.Slice(c.changeOnCopy);
    job.notifyWindow = &bar;
    job.setFile = dir / "part.par2";
    job.outputPath = dir / "out.bin";
    const bool cancel = false;
    std::int64_t total = 0;
    std::string error = CaughtText([&] {
        PrepareJoin(job, host);
        total = JoinTotalBytes(job);
        RunJoin(job, &cancel, host);
    });
    ASSERT_EQ(error, "");
    ASSERT_EQ(job.rebuiltFiles.size(), 1u);
    EXPECT_GE(bar.more, static_cast<std::int64_t>(kBig));
    EXPECT_EQ(bar.counted, total + bar.more);
    EXPECT_EQ(ReadFile(dir / "out.bin"), expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, JoinBar,
                         ::testing::Values(BarCase{"LostBeforeTheJoin", false, 2, 0},
                                           BarCase{"ChangedAsCopied", false, 0, 2},
                                           BarCase{"ChangedAsCopiedWithChecksums", true, 0, 2},
                                           BarCase{"ChangedAsCopiedBesideAStaleVolume", false, 0, 2,
                                                   true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace parvex::test
