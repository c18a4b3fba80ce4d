/*
 * Feeds Par2Reader with recovery files built in memory and checks which set it recovers and how
 * its warnings are worded. Small helpers build the packets of one valid set; a case then breaks,
 * adds or removes packets and joins them into one byte string, which goes in through AddSource.
 * Finish gives a single set, while FinishVersions gives several when the files disagree about the
 * set's contents. Warnings are read after that step. Some cases carry a thousand packets or more,
 * to show that what the reader keeps and reports stays small.
 */
#include "Par2Reader.h"
#include "ByteSource.h"
#include "Par2Packet.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace parvex::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Par2Id kSet = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const Par2Id kOtherSet = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
const Par2Id kFile = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
// The described file has 12 bytes, so it takes two blocks of 8, the second only partly filled. The
// checksum body and the expected hash counts rest on this.
constexpr std::uint64_t kBlock = 8;

// Block size, number of files, then the file ids. Cases pass 0 or 6 as the block size to get a
// value the reader refuses inside a packet whose own MD5 is right.
Bytes MainBody(std::uint64_t blockSize = kBlock) {
    Bytes body;
    AppendLe64(body, blockSize);
    AppendLe32(body, 1);
    AppendBytes(body, kFile.data(), kFile.size());
    return body;
}

// The file id is at 0, two 16-byte hashes at 16, the length at 48 and the name at 56. That makes
// 64 bytes, so the packet needs no padding.
Bytes DescBody() {
    Bytes body;
    AppendBytes(body, kFile.data(), 16);
    body.resize(48, 0xab); // MD5 of the file and of its first 16 KiB: not looked at here
    AppendLe64(body, 12);
    AppendBytes(body, "part.001", 8);
    return body;
}

Bytes IfscBody() {
    Bytes body;
    AppendBytes(body, kFile.data(), 16);
    // One entry of 20 bytes for each of the file's two blocks: a 16-byte MD5 and a 4-byte CRC32.
    body.resize(16 + 2 * 20, 0xcd);
    return body;
}

// The data has to be as long as the set's block size to be usable. Another value of bytes still
// gives a well-formed packet, just one that does not fit the set.
Bytes RecoveryBody(std::uint32_t exponent, std::size_t bytes = kBlock) {
    Bytes body;
    AppendLe32(body, exponent);
    body.resize(4 + bytes, 0x11);
    return body;
}

// A complete valid set with one packet of each kind, which a case changes before Joined strings it
// together. The packets take 92, 128, 120, 76 and 68 bytes, 484 in all.
struct Packets {
    std::vector<Bytes> list;
    Packets() {
        list.push_back(Par2Packet(kSet, kPar2MainType, MainBody()));
        list.push_back(Par2Packet(kSet, kPar2FileDescType, DescBody()));
        list.push_back(Par2Packet(kSet, kPar2IfscType, IfscBody()));
        list.push_back(Par2Packet(kSet, kPar2RecoveryType, RecoveryBody(0)));
        list.push_back(Par2Packet(kSet, kPar2CreatorType, Bytes{'t', 'e', 's', 't'}));
    }
    // Positions in list as the constructor fills it. An insertion shifts the packets behind it, so
    // a case has to use these before it inserts.
    enum Index { Main, Desc, Ifsc, Recovery, Creator };
    Bytes Joined() const {
        Bytes all;
        for (const Bytes& packet : list)
            all.insert(all.end(), packet.begin(), packet.end());
        return all;
    }
};

// Overwrites the little-endian length at offset 8. The packet's MD5 covers only what follows
// offset 32, so the stored hash stays as it was and the length alone is wrong.
void SetLength(Bytes& packet, std::uint64_t length) {
    for (int i = 0; i < 8; ++i)
        packet[8 + i] = static_cast<std::uint8_t>(length >> (8 * i));
}

// Gives a different id for each n: the first four bytes each hold one byte of n plus a fixed
// offset, so no two values of n share them.
Par2Id NumberedId(std::uint32_t n) {
    Par2Id id{};
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<std::uint8_t>((n >> (8 * (i % 4))) + 31 * i);
    return id;
}

// Packet starts that claim the rest of the file, more than the scan hashes in full.
Bytes JunkToTheEnd(std::size_t headers, std::size_t after) {
    Bytes junk;
    // after is the number of real bytes that will follow the junk. With 2048 headers and 484 bytes
    // behind them the file has 131,556 bytes, and hashing every claimed packet in full would mean
    // reading about 135 million.
    const std::uint64_t size = 64 * headers + after;
    for (std::size_t i = 0; i < headers; ++i) {
        Bytes header = Par2Packet(kSet, kPar2MainType, MainBody());
        header.resize(64);
        // Each claim ends exactly at the end of the file, so a bounds check alone cannot reject
        // it.
        SetLength(header, size - junk.size());
        junk.insert(junk.end(), header.begin(), header.end());
    }
    return junk;
}

std::size_t SizeOf(const std::vector<Bytes>& packets) {
    std::size_t size = 0;
    for (const Bytes& packet : packets)
        size += packet.size();
    return size;
}

struct MalformedCase {
    const char* name;
    // Receives a fresh valid set and returns the bytes of the whole recovery file.
    std::function<Bytes(Packets&)> make;
    // Whether Finish returns a set at all. When it does not, the two expectations that follow are
    // not checked.
    bool setFound;
    std::size_t recoveryBlocks;
    bool blockHashes;
    std::string warning; // the first warning, or "" for none
};

std::vector<MalformedCase> MalformedCases() {
    const std::string damaged1 =
        "The recovery file \"test.par2\" holds 1 damaged packet; set aside.";
    return {
        {"Valid", [](Packets& p) { return p.Joined(); }, true, 1, true, ""},
        {"GarbageAround",
         [](Packets& p) {
             // The first garbage follows the packet magic for five bytes and then departs from it,
             // and the last is a magic cut short. Neither counts as a damaged packet. The nine
             // bytes in front also leave the real packets at offsets that are not multiples of 4.
             Bytes all = {'P', 'A', 'R', '2', 0, 'x', 1, 2, 3};
             Bytes rest = p.Joined();
             all.insert(all.end(), rest.begin(), rest.end());
             all.insert(all.end(), {'P', 'A', 'R'});
             return all;
         },
         true, 1, true, ""},
        {"WrongMd5InDescription",
         [](Packets& p) {
             // Byte 70 lies in the body, behind the 64-byte header, so the packet's MD5 no longer
             // matches. Without the description of its only file the set cannot be used.
             p.list[Packets::Desc][70] ^= 1;
             return p.Joined();
         },
         false, 0, false, damaged1},
        {"WrongMd5InChecksums",
         [](Packets& p) {
             // The set survives the loss of its block checksums; the file is then listed without
             // hashes for its blocks.
             p.list[Packets::Ifsc].back() ^= 1;
             return p.Joined();
         },
         true, 1, false, damaged1},
        {"TruncatedLastPacket",
         [](Packets& p) {
             Bytes all = p.Joined();
             // The creator packet keeps 62 of its 68 bytes, less than a full header, and still
             // counts as one damaged packet.
             all.resize(all.size() - 6);
             return all;
         },
         true, 1, true, damaged1},
        {"LengthBeyondTheFile",
         [](Packets& p) {
             SetLength(p.list[Packets::Ifsc], std::uint64_t{1} << 62);
             return p.Joined();
         },
         true, 1, false, damaged1},
        {"HugeRecoveryLength",
         [](Packets& p) {
             // A multiple of 4 just below 2^64. The packet starts at 92 + 128 + 120 = 340, and
             // adding this length to that offset in 64 bits would wrap around to 336, which looks
             // like a position inside the file.
             SetLength(p.list[Packets::Recovery], ~std::uint64_t{3});
             return p.Joined();
         },
         true, 0, true, damaged1},
        {"LengthNotAMultipleOf4",
         [](Packets& p) {
             // The true length is 68, so the claim stays inside the file and only the rule about
             // multiples of 4 rules it out.
             SetLength(p.list[Packets::Creator], 67);
             return p.Joined();
         },
         true, 1, true, damaged1},
        {"LengthBelowTheHeader",
         [](Packets& p) {
             SetLength(p.list[Packets::Creator], 8);
             return p.Joined();
         },
         true, 1, true, damaged1},
        {"RecoveryOfAnotherSet",
         [](Packets& p) {
             p.list.push_back(Par2Packet(kOtherSet, kPar2RecoveryType, RecoveryBody(1)));
             return p.Joined();
         },
         true, 1, true,
         "The recovery file \"test.par2\" holds packets of another recovery set; set aside."},
        {"RecoveryOfTheWrongSize",
         [](Packets& p) {
             // The packet is intact, but it carries 12 bytes of data where the set's blocks have
             // 8, so the warning speaks of the set and not of damage in one file.
             p.list.push_back(Par2Packet(kSet, kPar2RecoveryType, RecoveryBody(1, 12)));
             return p.Joined();
         },
         true, 1, true,
         "The recovery files hold 1 recovery block that do not fit the set; set aside."},
        {"ExponentBeyondTheField",
         [](Packets& p) {
             // The nonzero elements of the 16-bit field form a group of order 65535, so this
             // exponent would give the same factors as exponent 0.
             p.list.push_back(Par2Packet(kSet, kPar2RecoveryType, RecoveryBody(65535)));
             return p.Joined();
         },
         true, 1, true,
         "The recovery files hold 1 recovery block that do not fit the set; set aside."},
        {"DamagedRecoveryLength",
         [](Packets& p) {
             Bytes first = p.list[Packets::Recovery];
             // 76 becomes 332, which covers this packet, the main packet, the description and 36
             // bytes of the checksums. The reader has to go on searching inside the claimed range;
             // skipping all of it would lose the set.
             SetLength(first, first.size() ^ 256); // one bit: the length spans the next packets
             p.list.insert(p.list.begin(), first);
             return p.Joined();
         },
         true, 1, true, damaged1},
        {"JunkBeforeThePackets",
         [](Packets& p) {
             Bytes all = JunkToTheEnd(2048, SizeOf(p.list));
             Bytes rest = p.Joined();
             all.insert(all.end(), rest.begin(), rest.end());
             return all;
         },
         true, 1, true, "The recovery file \"test.par2\" holds 2,048 damaged packets; set aside."},
        {"JunkAmongThePackets",
         [](Packets& p) {
             // The main packet stays in front of the junk, so only the other four packets follow
             // it: 484 - 92 = 392 bytes.
             std::size_t after = SizeOf(p.list) - p.list[Packets::Main].size();
             p.list.insert(p.list.begin() + 1, JunkToTheEnd(2048, after));
             return p.Joined();
         },
         true, 1, true, "The recovery file \"test.par2\" holds 2,048 damaged packets; set aside."},
        {"PacketsOfManySets",
         [](Packets& p) {
             // The foreign packets come first, yet the set with the main packet must be the one
             // found. A thousand foreign ids still lead with the same single warning.
             for (std::uint32_t i = 0; i < 1000; ++i)
                 p.list.insert(p.list.begin(),
                               Par2Packet(NumberedId(i), kPar2RecoveryType, RecoveryBody(0, 0)));
             return p.Joined();
         },
         true, 1, true,
         "The recovery file \"test.par2\" holds packets of another recovery set; set aside."},
        {"DescriptionsOfFilesNotListed",
         [](Packets& p) {
             for (std::uint32_t i = 0; i < 1000; ++i) {
                 Bytes body = DescBody();
                 // Replaces the file id at the start of the body with one the main packet does not
                 // list. Such descriptions are dropped without a warning.
                 std::copy_n(NumberedId(i).begin(), 16, body.begin());
                 p.list.push_back(Par2Packet(kSet, kPar2FileDescType, body));
             }
             return p.Joined();
         },
         true, 1, true, ""},
        {"CopiesOfARecoveryBlock",
         [](Packets& p) {
             // With the original there are 1001 equal blocks, of which the reader keeps two and
             // drops the rest silently.
             for (int i = 0; i < 1000; ++i)
                 p.list.push_back(p.list[Packets::Recovery]);
             return p.Joined();
         },
         true, 2, true, ""},
        {"NoMainPacket",
         [](Packets& p) {
             p.list.erase(p.list.begin());
             return p.Joined();
         },
         false, 0, false, "The recovery files hold no usable main packet."},
        {"BlockSizeZero",
         [](Packets& p) {
             p.list[Packets::Main] = Par2Packet(kSet, kPar2MainType, MainBody(0));
             return p.Joined();
         },
         false, 0, false, "The recovery files hold no usable main packet."},
        {"BlockSizeNotAMultipleOf4",
         [](Packets& p) {
             p.list[Packets::Main] = Par2Packet(kSet, kPar2MainType, MainBody(6));
             return p.Joined();
         },
         false, 0, false, "The recovery files hold no usable main packet."},
        {"Empty", [](Packets&) { return Bytes{}; }, false, 0, false,
         "The recovery files hold no usable main packet."},
    };
}

class Par2Malformed : public ::testing::TestWithParam<MalformedCase> {};

// Runs one damaged or odd file through the reader. Only the first warning is compared, but a case
// that expects none fails on any.
TEST_P(Par2Malformed, IsSetAsideWithAWarning) {
    const MalformedCase& c = GetParam();
    Packets packets;
    Bytes bytes = c.make(packets);
    MemorySource source(bytes.data(), static_cast<std::int64_t>(bytes.size()), "test.par2");
    Par2Reader reader;
    reader.AddSource(source);
    std::optional<Par2ReadSet> set = reader.Finish();
    ASSERT_EQ(set.has_value(), c.setFound);
    if (c.warning.empty()) {
        EXPECT_TRUE(reader.Warnings().empty()) << reader.Warnings().front();
    } else {
        ASSERT_FALSE(reader.Warnings().empty()) << "no warning";
        EXPECT_EQ(reader.Warnings().front(), c.warning);
    }
    // Cases without a set end here, since nothing is left to look into.
    if (!set) return;
    EXPECT_EQ(set->blockSize, kBlock);
    ASSERT_EQ(set->files.size(), 1u);
    EXPECT_EQ(set->files[0].name, "part.001");
    EXPECT_EQ(set->files[0].length, 12u);
    // Twelve bytes in blocks of 8 give two hashes, or none when the checksum packet was set aside.
    EXPECT_EQ(set->files[0].blockMd5.size(), c.blockHashes ? 2u : 0u);
    EXPECT_EQ(set->recovery.size(), c.recoveryBlocks);
}

INSTANTIATE_TEST_SUITE_P(Packets, Par2Malformed, ::testing::ValuesIn(MalformedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Par2ReaderFiles, AVolumeOfAnotherSetIsSetAside) {
    Packets ours;
    Bytes mine = ours.Joined();
    // This file holds nothing of our set, so the warning says the file belongs to another set,
    // where a mixed file is said to hold packets of one.
    Bytes theirs = Par2Packet(kOtherSet, kPar2MainType, MainBody());
    Bytes more = Par2Packet(kOtherSet, kPar2RecoveryType, RecoveryBody(3));
    theirs.insert(theirs.end(), more.begin(), more.end());
    Par2Reader reader;
    // The source object is gone when this statement ends, before Finish runs, so the reader must
    // not hold on to it.
    reader.AddSource(MemorySource(mine.data(), static_cast<std::int64_t>(mine.size()), "a.par2"));
    reader.AddSource(
        MemorySource(theirs.data(), static_cast<std::int64_t>(theirs.size()), "b.vol0+1.par2"));
    std::optional<Par2ReadSet> set = reader.Finish();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->setId, kSet);
    EXPECT_EQ(set->recovery.size(), 1u);
    ASSERT_EQ(reader.Warnings().size(), 1u);
    EXPECT_EQ(reader.Warnings()[0],
              "The recovery file \"b.vol0+1.par2\" belongs to another recovery set; set aside.");
}

// However many recovery packets of a file are damaged, one line says so.
TEST(Par2ReaderFiles, DamagedPacketsAreCountedInOneLine) {
    Packets packets;
    for (int i = 0; i < 3000; ++i) {
        // Exponents 1 to 3 take turns, a thousand packets each. The flipped last byte breaks the
        // packet's MD5 while the header stays readable.
        Bytes damaged = Par2Packet(kSet, kPar2RecoveryType, RecoveryBody(1 + i % 3));
        damaged.back() ^= 1;
        packets.list.push_back(damaged);
    }
    Bytes bytes = packets.Joined();
    Par2Reader reader;
    reader.AddSource(MemorySource(bytes.data(), static_cast<std::int64_t>(bytes.size()), "v.par2"));
    std::optional<Par2ReadSet> set = reader.Finish();
    ASSERT_TRUE(set);
    // Only the intact block with exponent 0 is left.
    EXPECT_EQ(set->recovery.size(), 1u);
    EXPECT_EQ(reader.Warnings(),
              std::vector<std::string>{"The recovery file \"v.par2\" holds 3,000 damaged packets; "
                                       "set aside."});
}

// Files of one set that describe a file in different ways give versions, each with its own
// files' recovery blocks; a forged file cannot make the reader keep more than a few.
struct VersionsCase {
    const char* name;
    // Per file: the lengths its descriptions of the first file give, in order; every file
    // describes the second file one way, with the length second.
    std::vector<std::vector<std::uint64_t>> firstLengths;
    // One entry for each file, so it must be as long as firstLengths.
    std::vector<std::uint64_t> secondLength;
    // File numbers from 0. Each file's only recovery block has the file's number as its exponent,
    // so the exponents found in a version tell which files it was built from.
    std::vector<std::vector<std::size_t>> versions; // the files whose blocks each one holds
    std::vector<std::size_t> setAside;
};

void PrintTo(const VersionsCase& c, std::ostream* os) {
    *os << c.name;
}

const Par2Id kSecondFile = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};

Bytes TwoFilesMain() {
    Bytes body;
    AppendLe64(body, kBlock);
    AppendLe32(body, 2);
    AppendBytes(body, kFile.data(), kFile.size());
    AppendBytes(body, kSecondFile.data(), kSecondFile.size());
    return body;
}

// Copies exactly 8 bytes of name, so the name must have at least that many characters.
Bytes DescOf(const Par2Id& id, std::uint64_t length, const char* name) {
    Bytes body;
    AppendBytes(body, id.data(), 16);
    body.resize(48, 0xab);
    AppendLe64(body, length);
    AppendBytes(body, name, 8);
    return body;
}

// Consecutive lengths: Lengths(12, 1000) gives 12 to 1011, each one a different description of the
// same file.
std::vector<std::uint64_t> Lengths(std::uint64_t from, std::size_t count) {
    std::vector<std::uint64_t> lengths;
    for (std::size_t i = 0; i < count; ++i)
        lengths.push_back(from + i);
    return lengths;
}

class Par2ReaderVersions : public ::testing::TestWithParam<VersionsCase> {};

TEST_P(Par2ReaderVersions, NeverMixAndStayFew) {
    const VersionsCase& c = GetParam();
    std::vector<Bytes> files;
    Par2Reader reader;
    for (std::size_t f = 0; f < c.firstLengths.size(); ++f) {
        Packets packets;
        // Replaces the default packets, whose main packet lists one file, with a main packet that
        // lists two.
        packets.list = {Par2Packet(kSet, kPar2MainType, TwoFilesMain())};
        for (std::uint64_t length : c.firstLengths[f])
            packets.list.push_back(
                Par2Packet(kSet, kPar2FileDescType, DescOf(kFile, length, "part.001")));
        packets.list.push_back(Par2Packet(kSet, kPar2FileDescType,
                                          DescOf(kSecondFile, c.secondLength[f], "part.002")));
        packets.list.push_back(
            Par2Packet(kSet, kPar2RecoveryType, RecoveryBody(static_cast<std::uint32_t>(f))));
        files.push_back(packets.Joined());
    }
    for (std::size_t f = 0; f < files.size(); ++f)
        reader.AddSource(MemorySource(files[f].data(), static_cast<std::int64_t>(files[f].size()),
                                      "v" + std::to_string(f) + ".par2"));
    std::vector<Par2ReadSet> versions = reader.FinishVersions();
    ASSERT_EQ(versions.size(), c.versions.size());
    for (std::size_t v = 0; v < versions.size(); ++v) {
        std::vector<std::size_t> from;
        for (const Par2RecoveryBlock& block : versions[v].recovery) {
            // The path must name the file the block came from; a mismatch would mean blocks were
            // credited to the wrong file.
            EXPECT_EQ(block.path, "v" + std::to_string(block.exponent) + ".par2");
            from.push_back(block.exponent);
        }
        EXPECT_EQ(from, c.versions[v]) << "version " << v;
        ASSERT_EQ(versions[v].files.size(), 2u);
        // The first file of a version stands for all of it. Where that file gives several lengths,
        // the first one counts, so OneFileWithManyBodiesOfAFile expects 12.
        const std::size_t first = c.versions[v].front();
        EXPECT_EQ(versions[v].files[0].length, c.firstLengths[first].front());
        EXPECT_EQ(versions[v].files[1].length, c.secondLength[first]);
    }
    std::vector<std::string> expected;
    // A single version is the normal case and brings no warning.
    if (c.versions.size() > 1)
        expected.push_back("The recovery files describe the set's files in " +
                           std::to_string(c.versions.size()) +
                           " different ways; they are not mixed.");
    for (std::size_t f : c.setAside)
        expected.push_back("The recovery file \"v" + std::to_string(f) +
                           ".par2\" describes the set's files in yet another way; set aside.");
    EXPECT_EQ(reader.Warnings(), expected);
}

// At most four versions are kept. In MoreBodiesOfAFileThanKept files 4 and 5 bring a fifth and a
// sixth length for the first file. In MoreVersionsThanKept file 4 repeats the known length 12
// there but gives 13 for the second file, so each description is within bounds and only the
// combination is one too many. A thousand lengths inside one file still make one version.
INSTANTIATE_TEST_SUITE_P(
    Files, Par2ReaderVersions,
    ::testing::Values(VersionsCase{"TwoWays", {{12}, {13}, {12}}, {12, 12, 12}, {{0, 2}, {1}}, {}},
                      VersionsCase{"MoreBodiesOfAFileThanKept",
                                   {{12}, {13}, {14}, {15}, {16}, {17}},
                                   {12, 12, 12, 12, 12, 12},
                                   {{0}, {1}, {2}, {3}},
                                   {4, 5}},
                      VersionsCase{"MoreVersionsThanKept",
                                   {{12}, {13}, {14}, {15}, {12}},
                                   {12, 12, 12, 12, 13},
                                   {{0}, {1}, {2}, {3}},
                                   {4}},
                      VersionsCase{
                          "OneFileWithManyBodiesOfAFile", {Lengths(12, 1000)}, {12}, {{0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Par2ReaderFiles, AFileThatCannotBeReadIsSetAside) {
    Par2Reader reader;
    // AddFile does not throw for a path it cannot open; the failure shows up as a warning, and
    // Finish then has no set to return.
    reader.AddFile("/nonexistent/x.par2");
    EXPECT_FALSE(reader.Finish());
    EXPECT_EQ(reader.Warnings().front(),
              "The recovery file \"/nonexistent/x.par2\" cannot be read and is set aside.");
}

} // namespace
} // namespace parvex::test
