#include "Crc32.h"
#include "EngineTestUtil.h"
#include "FileStream.h"
#include "Md5Fault.h"
#include "Par2Encoder.h"
#include "Par2Naming.h"
#include "Planning.h"
#include "SliceExtras.h"
#include "SliceWriter.h"
#include "StreamHasher.h"
#include "ZeroPadding.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace parvex {
namespace {

using test::CaughtText;
using test::Exists;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

bool HavePar2() {
    return std::system("command -v par2 >/dev/null 2>&1") == 0;
}

// par2 run quietly in folder; its exit status. One thread: par2's worker threads wait by
// spinning, which on a busy machine turns milliseconds into seconds.
int Par2(const std::string& folder, const std::string& args) {
    const std::string command =
        "cd '" + folder + "' && OMP_NUM_THREADS=1 par2 " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
#ifdef _WIN32
    return status;
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// The packets of a PAR2 file by type and, for recovery packets, exponent; the creator packet
// names the program and is left out.
std::map<std::string, std::string> Packets(const std::string& path) {
    const std::string bytes = ReadFile(path);
    // A repeated packet overwrites its equal under the same key, so critical packets repeated
    // across volumes count once.
    std::map<std::string, std::string> packets;
    // A packet header is 64 bytes, with the length of the whole packet at offset 8, low byte
    // first, and the type at 48. Fewer bytes than that cannot hold another packet.
    for (std::size_t at = 0; at + 64 <= bytes.size();) {
        std::uint64_t length = 0;
        for (int i = 7; i >= 0; --i)
            length = length << 8 | static_cast<unsigned char>(bytes[at + 8 + i]);
        const std::string packet = bytes.substr(at, length);
        std::string key = packet.substr(48, 16);
        // Several packets share each of these types, so the type alone would keep just one of
        // them. The exponent or the 16-byte file ID that opens the body makes the key distinct.
        // The explicit lengths are needed because the literals contain a null byte.
        if (key.starts_with(std::string("PAR 2.0\0RecvSlic", 16))) key += packet.substr(64, 4);
        if (key.starts_with(std::string("PAR 2.0\0FileDesc", 16))) key += packet.substr(64, 16);
        if (key.starts_with(std::string("PAR 2.0\0IFSC", 12))) key += packet.substr(64, 16);
        if (!key.starts_with(std::string("PAR 2.0\0Creator", 15))) packets[key] = packet;
        // A zero length would never advance, so it ends the loop instead.
        at += length ? length : bytes.size();
    }
    return packets;
}

class RecoveryTest : public ::testing::Test {
  protected:
    TempDir dir;
    SliceJob job;
    test::RecordingTarget receiver;
    test::FakeHost host;
    bool cancel = false;
    std::string data;

    void Source(std::size_t size) {
        data = test::PatternBytes(size, 7);
        WriteFile(dir / "src.bin", data);
        test::FillJob(job, dir / "src.bin", static_cast<std::int64_t>(size), dir / "p",
                      dir / "p.bat", &receiver);
    }
    // value is the slice count or the slice size, depending on mode, and must be in the job before
    // PlanTargets runs.
    void Plan(std::uint8_t mode, std::int64_t value) {
        job.mode = mode;
        if (mode == jmCount) job.sliceCount = static_cast<std::int32_t>(value);
        if (mode == jmMaxSize) job.sliceSize = value;
        PlanTargets(job);
    }
    // Returns the error text, empty when nothing was thrown. A cancelled run also gives an empty
    // text, so the files have to be checked to tell it from a finished one.
    std::string Run(std::uint32_t blocks) {
        WriteOptions options;
        options.recoveryBlocks = blocks;
        return CaughtText([&] { WriteSlices(job, &cancel, host, options); });
    }
    std::vector<std::string> SliceNames() const {
        std::vector<std::string> names;
        for (const SliceTarget* t = job.targets; t; t = t->next)
            names.push_back(t->fileName.substr(t->fileName.rfind('/') + 1));
        return names;
    }
    // Cuts the expected content from the source kept in memory, so it holds after the slice file
    // was removed or damaged. The index must be below the number of targets, since the walk does
    // not look for the end of the list.
    std::string Slice(std::size_t i) const {
        const SliceTarget* t = job.targets;
        while (i-- > 0)
            t = t->next;
        return data.substr(static_cast<std::size_t>(t->start), static_cast<std::size_t>(t->size));
    }
};

struct RoundTrip {
    const char* label;
    std::size_t size;
    std::uint8_t mode;
    std::int64_t value; // slice count or size
    std::uint32_t blocks;
    // Indices from 0. Each recovery block makes up for one slice, so lost and damaged together may
    // not exceed blocks.
    std::vector<std::size_t> lost;
    std::vector<std::size_t> damaged;
};

class RecoveryRoundTrip : public RecoveryTest, public ::testing::WithParamInterface<RoundTrip> {};

// Another PAR2 tool accepts the set whole and rebuilds lost and damaged slices from it.
TEST_P(RecoveryRoundTrip, Par2VerifiesAndRepairs) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    const RoundTrip& c = GetParam();
    Source(c.size);
    Plan(c.mode, c.value);
    ASSERT_EQ(Run(c.blocks), "");
    for (const Par2Volume& v : Par2Volumes(dir / "p.par2", c.blocks))
        EXPECT_TRUE(Exists(v.path)) << v.path;
    ASSERT_EQ(Par2(dir.path(), "verify p.par2"), 0);
    const std::vector<std::string> names = SliceNames();
    for (std::size_t i : c.lost)
        std::filesystem::remove(dir / names[i]);
    for (std::size_t i : c.damaged) {
        std::string bytes = Slice(i);
        // XOR with a nonzero value is sure to change the byte, while the file keeps its length.
        bytes[bytes.size() / 2] ^= 0x5A;
        WriteFile(dir / names[i], bytes);
    }
    ASSERT_EQ(Par2(dir.path(), "repair p.par2"), 0);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(ReadFile(dir / names[i]), Slice(i)) << names[i];
}

// Each case needs all of its recovery blocks. LastShorterLost drops a slice of just 10 bytes.
// ManySmallSlices has 20 slices of 999 bytes and a last one of 20, so index 20 is the end of the
// list.
INSTANTIATE_TEST_SUITE_P(
    Table, RecoveryRoundTrip,
    ::testing::Values(RoundTrip{"OneLostOfFour", 400000, jmCount, 4, 1, {1}, {}},
                      RoundTrip{"ThreeLostOfFive", 500000, jmCount, 5, 3, {0, 2, 4}, {}},
                      RoundTrip{"AllLostOfThree", 300001, jmCount, 3, 3, {0, 1, 2}, {}},
                      RoundTrip{"LastShorterLost", 3 * 65536 + 10, jmMaxSize, 65536, 1, {3}, {}},
                      RoundTrip{"DamagedBytes", 400000, jmCount, 4, 2, {}, {0, 3}},
                      RoundTrip{"UnequalByCountOddSizes", 1000003, jmCount, 4, 3, {1, 3}, {0}},
                      RoundTrip{
                          "ManySmallSlices", 20000, jmMaxSize, 999, 5, {0, 7, 13, 19, 20}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// The format fixes every byte of the critical and recovery packets: the same slices and the
// same block size give the packets par2 create makes, byte for byte.
TEST_F(RecoveryTest, PacketsAreThoseOfPar2Create) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    Source(100003);
    Plan(jmCount, 3);
    ASSERT_EQ(Run(3), "");
    std::map<std::string, std::string> ours;
    for (const char* name : {"p.par2", "p.vol0+1.par2", "p.vol1+2.par2"})
        for (auto& [key, packet] : Packets(dir / name))
            ours[key] = packet;
    std::string files;
    for (const std::string& name : SliceNames())
        files += " " + name;
    std::filesystem::create_directory(dir / "ref");
    for (const std::string& name : SliceNames())
        std::filesystem::copy_file(dir / name, dir / ("ref/" + name));
    ASSERT_EQ(Par2(dir / "ref", "create -s33336 -c3 r.par2" + files), 0);
    std::map<std::string, std::string> theirs;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "ref"))
        if (entry.path().extension() == ".par2")
            for (auto& [key, packet] : Packets(entry.path().string()))
                theirs[key] = packet;
    EXPECT_EQ(ours.size(), 1u + 3u + 3u + 3u); // main, 3 descriptions, 3 checksums, 3 blocks
    EXPECT_TRUE(ours == theirs);
}

// The budget for the running sums, for one test.
class SumBudget {
  public:
    explicit SumBudget(std::uint64_t bytes) { Par2SumBudget() = bytes; }
    ~SumBudget() { Par2SumBudget() = saved_; }
    SumBudget(const SumBudget&) = delete;
    SumBudget& operator=(const SumBudget&) = delete;

  private:
    std::uint64_t saved_ = Par2SumBudget();
};

// The ring's memory counts against the budget; for blocks below 8 MiB the ring is the
// smallest.
constexpr std::uint64_t kSmallRing = StreamHasher::kRingChunks * StreamHasher::kChunkSize;

// The recovery files of slicing data in a folder of their own, by name.
std::map<std::string, std::string> RecoveryFiles(const std::string& data, std::uint8_t mode,
                                                 std::int64_t value, std::uint32_t blocks) {
    TempDir dir;
    SliceJob job;
    test::RecordingTarget receiver;
    test::FakeHost host;
    bool cancel = false;
    WriteFile(dir / "src.bin", data);
    test::FillJob(job, dir / "src.bin", static_cast<std::int64_t>(data.size()), dir / "p",
                  dir / "p.bat", &receiver);
    job.mode = mode;
    if (mode == jmCount) job.sliceCount = static_cast<std::int32_t>(value);
    if (mode == jmMaxSize) job.sliceSize = value;
    PlanTargets(job);
    WriteOptions options;
    options.recoveryBlocks = blocks;
    EXPECT_EQ(CaughtText([&] { WriteSlices(job, &cancel, host, options); }), "");
    if (HavePar2()) {
        EXPECT_EQ(Par2(dir.path(), "verify p.par2"), 0);
    }
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().extension() == ".par2")
            files[entry.path().filename().string()] = ReadFile(entry.path().string());
    }
    return files;
}

struct StripeCase {
    const char* label;
    std::size_t size;
    std::uint8_t mode;
    std::int64_t value; // slice count or size
    std::uint32_t blocks;
    std::uint64_t stripe;
};

void PrintTo(const StripeCase& c, std::ostream* os) {
    *os << c.label;
}

class RecoveryStripes : public ::testing::TestWithParam<StripeCase> {};

// Sums too large for the budget are made a stripe at a time, the source read again for every
// stripe after the first: the files are those of sums kept whole in memory.
TEST_P(RecoveryStripes, WriteTheFilesOfWholeSums) {
    const StripeCase& c = GetParam();
    const std::string data = test::PatternBytes(c.size, 11);
    const auto whole = RecoveryFiles(data, c.mode, c.value, c.blocks);
    ASSERT_EQ(whole.size(), Par2Volumes("p.par2", c.blocks).size() + 1);
    SumBudget budget(kSmallRing + c.blocks * c.stripe);
    EXPECT_TRUE(RecoveryFiles(data, c.mode, c.value, c.blocks) == whole);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecoveryStripes,
    ::testing::Values(StripeCase{"SixteenBytesEach", 50003, jmCount, 4, 3, 16},
                      StripeCase{"OddFilesEndInsideAStripe", 50003, jmCount, 4, 2, 1000},
                      StripeCase{"ShorterLastSlice", 50000, jmMaxSize, 12000, 5, 4096},
                      StripeCase{"LastStripeNarrower", 30001, jmCount, 3, 3, 10000},
                      StripeCase{"StripesOfSeveralChunks", 5 * 1048576 + 3, jmCount, 2, 2, 1572866},
                      StripeCase{"NoRoomButTheSmallest", 20000, jmCount, 2, 1, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// The stripes' check joins the CRC of a file's first stripe to that of the rest, which may
// be longer than a 32-bit offset holds.
TEST(Crc32Combine, IsTheCrcOfBothRuns) {
    const std::string head = test::PatternBytes(1000, 9);
    for (const std::uint64_t tail :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{4099}, (std::uint64_t{1} << 31) + 6}) {
        Crc32 whole;
        whole.Update(head.data(), head.size());
        Crc32 rest;
        FeedZeros(whole, tail);
        FeedZeros(rest, tail);
        EXPECT_EQ(Crc32::Combine(Crc32::Of(head.data(), head.size()), rest.Value(), tail),
                  whole.Value())
            << tail;
    }
}

// A source changed after the stream and before its stripes are read again would give sums
// that rebuild nothing: the sums are refused instead.
TEST(Par2EncoderStripes, SourceChangedBeforeTheStripesIsRefused) {
    for (const bool change : {false, true}) {
        TempDir dir;
        const std::string data = test::PatternBytes(20000, 5);
        WriteFile(dir / "src.bin", data);
        Par2Set set({{"a", 10000, Md5::Of(data.data(), 10000)},
                     {"b", 10000, Md5::Of(data.data() + 10000, 10000)}});
        FileStream source = FileStream::OpenRead(dir / "src.bin");
        Par2Encoder encoder(set, {0, 1}, {&source, {0, 10000}}, 2 * 1008, 0);
        ASSERT_EQ(encoder.StripeBytes(), 1008u);
        for (ChunkConsumer* consumer : encoder.Consumers()) {
            consumer->Consume(data.data(), 10000, true);
            consumer->Consume(data.data() + 10000, 10000, true);
        }
        encoder.Finish();
        if (change) {
            std::fstream file(dir / "src.bin", std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(15000);
            file.put(static_cast<char>(data[15000] ^ 1));
        }
        std::string error;
        try {
            encoder.WriteSums([](std::size_t, std::uint64_t, const char*, std::size_t) {});
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, change ? "The source changed while it was sliced." : "") << change;
    }
}

TEST_F(RecoveryTest, CancelLeavesNoRecoveryFileNorTemporary) {
    Source(3 * 1048576 + 5);
    Plan(jmCount, 3);
    // Cancels from within the run, once the receiver holds more than three messages.
    receiver.onMessage = [&](const auto&) { cancel = receiver.messages.size() > 3; };
    ASSERT_EQ(Run(2), "");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.ends_with(".par2") || name.ends_with(".tmp")) << name;
    }
    EXPECT_TRUE(job.createdExtras.empty());
}

struct RefusedRecoveryCase {
    const char* label;
    std::int32_t slices;
    std::uint32_t blocks;
    // Empty where the request is accepted.
    const char* text;
};

class RecoveryRefused : public RecoveryTest,
                        public ::testing::WithParamInterface<RefusedRecoveryCase> {};

TEST_P(RecoveryRefused, BeforeAnythingIsWritten) {
    const RefusedRecoveryCase& c = GetParam();
    Source(1000);
    Plan(jmCount, c.slices);
    WriteOptions options;
    options.recoveryBlocks = c.blocks;
    EXPECT_EQ(CaughtText([&] { SliceExtras::CheckRecovery(job, options); }), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecoveryRefused,
    ::testing::Values(
        RefusedRecoveryCase{"OneSlice", 1, 1, "Recovery files need two or more slices."},
        RefusedRecoveryCase{"MoreThanSlices", 3, 4,
                            "Recovery files can rebuild at most as many slices as there "
                            "are (3); 4 were asked for."},
        RefusedRecoveryCase{"AsManyAsSlices", 3, 3, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A job of three slices with two recovery blocks, in a folder of its own: the text of its
// error, "" when it had none.
std::string RecoveryJobText() {
    TempDir dir;
    SliceJob job;
    test::RecordingTarget receiver;
    test::FakeHost host;
    bool cancel = false;
    const std::string data = test::PatternBytes(3 * 4096 + 5, 7);
    WriteFile(dir / "src.bin", data);
    test::FillJob(job, dir / "src.bin", static_cast<std::int64_t>(data.size()), dir / "p",
                  dir / "p.bat", &receiver);
    job.mode = jmCount;
    job.sliceCount = 3;
    PlanTargets(job);
    WriteOptions options;
    options.recoveryBlocks = 2;
    return CaughtText([&] { WriteSlices(job, &cancel, host, options); });
}

// Every MD5 the recovery files are made of is checked: whichever of them fails, the job ends
// with the digest's error rather than with files that name the slices wrongly.
TEST(RecoveryDigestFault, WhicheverDigestFailsTheJobEndsWithItsError) {
    test::Md5Fault fault;
    fault.Arm(-1);
    ASSERT_EQ(RecoveryJobText(), "");
    const int finished = fault.Finished();
    ASSERT_GT(finished, 0);
    for (int n = 0; n < finished; ++n) {
        fault.Arm(n);
        EXPECT_EQ(RecoveryJobText(), "The MD5 digest could not be computed.") << "digest " << n;
    }
}

// Named as par2 create names them for the same number of blocks.
TEST(Par2Naming, VolumesAsPar2NamesThem) {
    auto names = [](std::uint32_t blocks) {
        std::string out;
        for (const Par2Volume& v : Par2Volumes("d/m.par2", blocks))
            out += v.path.substr(2) + " ";
        return out;
    };
    EXPECT_EQ(Par2IndexPath("d/m.bat"), "d/m.par2");
    EXPECT_EQ(names(1), "m.vol0+1.par2 ");
    EXPECT_EQ(names(3), "m.vol0+1.par2 m.vol1+2.par2 ");
    EXPECT_EQ(names(5), "m.vol0+1.par2 m.vol1+2.par2 m.vol3+2.par2 ");
    EXPECT_EQ(names(8), "m.vol0+1.par2 m.vol1+2.par2 m.vol3+4.par2 m.vol7+1.par2 ");
    // Volume sizes double from 1 and the last takes what is left: 10 is 1 + 2 + 4 + 3. The number
    // after vol is the sum of the volumes before it, padded to the digits of the block total, so
    // 07 with 10 blocks but 7 with 8. The count after the plus is padded to the longest count.
    EXPECT_EQ(names(10), "m.vol00+1.par2 m.vol01+2.par2 m.vol03+4.par2 m.vol07+3.par2 ");
    EXPECT_EQ(names(40), "m.vol00+01.par2 m.vol01+02.par2 m.vol03+04.par2 m.vol07+08.par2 "
                         "m.vol15+16.par2 m.vol31+09.par2 ");
    EXPECT_EQ(names(100).substr(0, 16), "m.vol000+01.par2");
}

} // namespace
} // namespace parvex
