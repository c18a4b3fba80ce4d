/*
 * Checks CngHash against known SHA-256 and MD5 digests, then its copying, moving and handling of
 * failures. The digest tests feed one object several times, relying on Finish to hand out the
 * digest and leave the hash ready for new input. The failure tests swap entries in the table that
 * CngHash::Steps() returns, so that a feed or a finish reports an error or is counted. That table
 * is shared by the hashes, so a fixture puts it back after each such test.
 */
#include "CngHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parvex::win {
namespace {

// Writes the high half of each byte first, in lower case, as the expected strings are spelled:
// 0xBA gives "ba". The loop stops at Size() because the length depends on the algorithm: 32
// characters for MD5, 64 for SHA-256.
std::string Hex(const CngHash& hash, const CngHash::Digest& digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < hash.Size(); ++i) {
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 15];
    }
    return out;
}

struct KnownDigest {
    const char* name;
    CngHash::Algorithm algorithm;
    std::string input;
    const char* hex;
};

class CngKnownDigest : public ::testing::TestWithParam<KnownDigest> {};

// Whole, then fed in pieces of uneven sizes (empty ones among them), then once more on the
// same hash, which Finish has started anew.
TEST_P(CngKnownDigest, WholeInPiecesAndReused) {
    const KnownDigest& c = GetParam();
    CngHash hash(c.algorithm);
    hash.Update(c.input.data(), c.input.size());
    EXPECT_EQ(Hex(hash, hash.Finish()), c.hex);

    // Both algorithms work in blocks of 64 bytes, so 63, 64 and 65 end just before, on and just
    // after a block's edge, from offsets the earlier pieces have already shifted.
    const std::size_t pieces[] = {1, 0, 7, 63, 64, 65, 4093};
    std::size_t at = 0;
    // The input "abc" goes in as 1, 0 and 2 bytes, the 7 being cut to what is left. An empty input
    // skips the loop, so the next Finish runs with no Update since the last one. A piece of 0
    // leaves the position alone, but the index still moves on.
    for (std::size_t i = 0; at < c.input.size(); ++i) {
        const std::size_t n = std::min(pieces[i % std::size(pieces)], c.input.size() - at);
        hash.Update(c.input.data() + at, n);
        at += n;
    }
    EXPECT_EQ(Hex(hash, hash.Finish()), c.hex);

    hash.Update(c.input.data(), c.input.size());
    EXPECT_EQ(Hex(hash, hash.Finish()), c.hex);
    EXPECT_FALSE(hash.Failed());
}

// A million bytes are exactly 15625 blocks of 64, so the closing padding needs a block to itself.
const std::string kMillionA(1000000, 'a');

INSTANTIATE_TEST_SUITE_P(
    Digests, CngKnownDigest,
    ::testing::Values(
        KnownDigest{"Sha256Empty", CngHash::Algorithm::Sha256, "",
                    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        KnownDigest{"Sha256Abc", CngHash::Algorithm::Sha256, "abc",
                    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        KnownDigest{"Sha256TwoBlocks", CngHash::Algorithm::Sha256,
                    "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                    "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        KnownDigest{"Sha256MillionA", CngHash::Algorithm::Sha256, kMillionA,
                    "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        KnownDigest{"Sha256BinaryBytes", CngHash::Algorithm::Sha256, std::string("\r\n\x1a\0", 4),
                    "dc4f42ea3ec96e3158465adae80a22413cd2c8160df7bcceaf2050c5dcb270b6"},
        KnownDigest{"Md5Empty", CngHash::Algorithm::Md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        KnownDigest{"Md5Abc", CngHash::Algorithm::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        KnownDigest{"Md5MessageDigest", CngHash::Algorithm::Md5, "message digest",
                    "f96b697d7cb7938d525a2f31aaf161d0"},
        KnownDigest{"Md5MillionA", CngHash::Algorithm::Md5, kMillionA,
                    "7707d6ae4e027c70eea2a935c2296f21"}),
    [](const auto& info) { return std::string(info.param.name); });

// Cloned midway, as the recovery files hash a file and its zero-padded block in one pass:
// each hash goes on by itself from what both had seen.
TEST(CngHash, CloneGoesOnByItself) {
    CngHash hash(CngHash::Algorithm::Md5);
    hash.Update("message ", 8);
    CngHash copy = hash.Clone();
    // The original is fed and finished before the copy is finished, so state shared between the
    // two would spoil the second digest.
    hash.Update("digest", 6);
    copy.Update("digest", 6);
    EXPECT_EQ(Hex(hash, hash.Finish()), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Hex(copy, copy.Finish()), "f96b697d7cb7938d525a2f31aaf161d0");
    // The copy has been through Finish, so it must start anew like any other hash and give the
    // digest of "abc" alone.
    copy.Update("abc", 3);
    EXPECT_EQ(Hex(copy, copy.Finish()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_FALSE(copy.Failed());
}

TEST(CngHash, MovedHashKeepsItsState) {
    CngHash first(CngHash::Algorithm::Sha256);
    first.Update("a", 1);
    // The "a" fed before the move has to count: the expected digest is that of "abc", while the
    // new object is fed just "bc".
    CngHash second(std::move(first));
    second.Update("bc", 2);
    EXPECT_EQ(Hex(second, second.Finish()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Restores the real steps after each test, also when an assertion ends it early; a step left
// replaced would reach the hashes of later tests.
class CngHashFailure : public ::testing::Test {
  protected:
    void TearDown() override { CngHash::ResetSteps(); }
};

int calls = 0;

long CountedFeed(void*, const std::uint8_t*, unsigned long) {
    ++calls;
    return 0;
}

long CountedFinish(void*, std::uint8_t*, unsigned long) {
    ++calls;
    return 0;
}

// The value has its top bit set, so it becomes a negative 32-bit long, which is how an NTSTATUS
// reports an error.
long FailedStep(void*, const std::uint8_t*, unsigned long) {
    return static_cast<long>(0xC0000001L);
}

long FailedFinish(void*, std::uint8_t*, unsigned long) {
    return static_cast<long>(0xC0000001L);
}

// A failed step never throws and is never forgotten: not by the next Finish, not by a
// clone; and from then on the hash calls CNG no more, as the Linux digest does nothing more.
TEST_F(CngHashFailure, FailedFeedIsKeptAndNothingMoreIsDone) {
    CngHash hash(CngHash::Algorithm::Sha256);
    // Replaced after the hash is made, so the constructor has run with the real steps and the
    // failure can come just from the feed.
    CngHash::Steps().hashData = &FailedStep;
    hash.Update("abc", 3);
    EXPECT_TRUE(hash.Failed());
    calls = 0;
    // These steps would succeed, so a count that stays at 0 shows that the hash itself holds back,
    // not that CNG refused again.
    CngHash::Steps() = CngHash::Calls{&CountedFeed, &CountedFinish};
    hash.Update("abc", 3);
    hash.Finish();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(hash.Failed());
    EXPECT_TRUE(hash.Clone().Failed());
}

TEST_F(CngHashFailure, FailedFinishIsKeptPastFinish) {
    CngHash hash(CngHash::Algorithm::Md5);
    hash.Update("abc", 3);
    // The feed before this went through the real step; here the failure first appears in Finish,
    // which must not clear it while starting anew.
    CngHash::Steps().finishHash = &FailedFinish;
    hash.Finish();
    EXPECT_TRUE(hash.Failed());
    calls = 0;
    CngHash::Steps() = CngHash::Calls{&CountedFeed, &CountedFinish};
    hash.Update("abc", 3);
    hash.Finish();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(hash.Failed());
}

TEST_F(CngHashFailure, EmptyFeedCallsNothing) {
    CngHash hash(CngHash::Algorithm::Sha256);
    CngHash::Steps().hashData = &FailedStep;
    // FailedStep would mark the hash as failed if it were reached, so a hash without failure
    // proves that a length of 0 never gets that far.
    hash.Update("", 0);
    EXPECT_FALSE(hash.Failed());
}

} // namespace
} // namespace parvex::win
