/*
 * Checks an incremental SHA-256 class against known digests. Every input goes through it three
 * ways: in one call, one byte at a time, and in one call on a context that has already been
 * finished. A last test moves a half-fed hash and finishes it in the new object.
 */
#include "Sha256.h"

#include <gtest/gtest.h>
#include <ostream>

#include <string>

namespace parvex {
namespace {

struct Sha256Case {
    const char* name;
    std::string input;
    const char* hex;
};

void PrintTo(const Sha256Case& c, std::ostream* os) {
    *os << c.name;
}

class Sha256Known : public ::testing::TestWithParam<Sha256Case> {};

TEST_P(Sha256Known, WholeAndInPieces) {
    const Sha256Case& c = GetParam();
    EXPECT_EQ(Sha256::Hex(Sha256::Of(c.input.data(), c.input.size())), c.hex);
    Sha256 pieces;
    // The empty input makes no Update call here, so Finish also has to work on a context that was
    // never fed.
    for (char ch : c.input)
        pieces.Update(&ch, 1);
    EXPECT_EQ(Sha256::Hex(pieces.Finish()), c.hex);
    // Finish starts a new hash: the same context serves the next file.
    pieces.Update(c.input.data(), c.input.size());
    EXPECT_EQ(Sha256::Hex(pieces.Finish()), c.hex);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, Sha256Known,
    ::testing::Values(
        Sha256Case{"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Sha256Case{"Abc", "abc",
                   "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Sha256Case{"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                   "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sha256, MovedHashGoesOn) {
    Sha256 a;
    a.Update("ab", 2);
    // The two bytes given to a must travel with the move: b ends with the digest of "abc", not
    // that of "c".
    Sha256 b(std::move(a));
    b.Update("c", 1);
    EXPECT_EQ(Sha256::Hex(b.Finish()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
} // namespace parvex
