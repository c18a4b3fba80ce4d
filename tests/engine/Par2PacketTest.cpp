/*
 * Pins the bytes of recovery packets to the PAR 2.0 layout, which other PAR2 programs depend on.
 * The hashes are checked against well-known values first, because later tests use Md5 itself to
 * work out what they expect. Packets and numbers are then built with the library's helpers and
 * compared at fixed offsets.
 */
#include "Par2Packet.h"
#include "Crc32.h"
#include "Md5.h"
#include "ZeroPadding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace parvex {
namespace {

std::string Hex(const std::uint8_t* p, std::size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    return out;
}

TEST(Par2Hashes, KnownValues) {
    EXPECT_EQ(Hex(Md5::Of("", 0).data(), 16), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Hex(Md5::Of("abc", 3).data(), 16), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Crc32::Of("123456789", 9), 0xCBF43926u);
    Crc32 padded;
    padded.Update("ab", 2);
    // Zeros fed this way must give the same CRC as zeros held in memory: 2 + 5000 = 5002 bytes.
    FeedZeros(padded, 5000);
    std::vector<char> whole(5002, 0);
    whole[0] = 'a';
    whole[1] = 'b';
    EXPECT_EQ(padded.Value(), Crc32::Of(whole.data(), whole.size()));
}

TEST(Par2Packet, TypesAreTheFormatsBytes) {
    auto text = [](const Par2Id& id) { return std::string(id.begin(), id.end()); };
    // The types contain zero bytes, so each expected string is given its length of 16; without it
    // the text would end after "PAR 2.0".
    EXPECT_EQ(text(kPar2MainType), std::string("PAR 2.0\0Main\0\0\0\0", 16));
    EXPECT_EQ(text(kPar2FileDescType), std::string("PAR 2.0\0FileDesc", 16));
    EXPECT_EQ(text(kPar2IfscType), std::string("PAR 2.0\0IFSC\0\0\0\0", 16));
    EXPECT_EQ(text(kPar2RecoveryType), std::string("PAR 2.0\0RecvSlic", 16));
    EXPECT_EQ(text(kPar2CreatorType), std::string("PAR 2.0\0Creator\0", 16));
}

TEST(Par2Packet, HeaderLengthPaddingAndHash) {
    Par2Id setId{};
    for (std::size_t i = 0; i < setId.size(); ++i)
        setId[i] = static_cast<std::uint8_t>(0xA0 + i);
    std::vector<std::uint8_t> body = {'P', 'a', 'r', 'v', 'e', 'x'};
    auto packet = Par2Packet(setId, kPar2CreatorType, body);

    ASSERT_EQ(packet.size(), 64u + 8u); // six bytes padded to eight
    EXPECT_EQ(std::string(packet.begin(), packet.begin() + 8), std::string("PAR2\0PKT", 8));
    // The length counts the header and the padding: 64 + 8 = 72, not 70.
    EXPECT_EQ(ReadLe64(&packet[8]), 72u);
    EXPECT_EQ(0, std::memcmp(&packet[32], setId.data(), 16));
    EXPECT_EQ(0, std::memcmp(&packet[48], kPar2CreatorType.data(), 16));
    EXPECT_EQ(std::string(packet.begin() + 64, packet.end()), std::string("Parvex\0\0", 8));
    // The hash covers the set id, the type and the padded body, from offset 32 on. The magic, the
    // length and the hash field itself stay outside it.
    auto hash = Md5::Of(&packet[32], packet.size() - 32);
    EXPECT_EQ(0, std::memcmp(&packet[16], hash.data(), 16));
}

TEST(Par2Packet, LittleEndianNumbers) {
    std::vector<std::uint8_t> out;
    AppendLe32(out, 0x01020304u);
    AppendLe64(out, 0x1122334455667788ull);
    EXPECT_EQ(Hex(out.data(), out.size()), "040302018877665544332211");
    EXPECT_EQ(ReadLe32(out.data()), 0x01020304u);
    EXPECT_EQ(ReadLe64(out.data() + 4), 0x1122334455667788ull);
}

TEST(Par2Packet, FileIdHashesHashLengthAndName) {
    Md5::Digest first16k = Md5::Of("abc", 3);
    // The hashed input is 16 bytes of hash, 8 bytes of length and the name without terminator or
    // padding: 16 + 8 + 5 = 29 bytes here.
    std::vector<std::uint8_t> input(first16k.begin(), first16k.end());
    AppendLe64(input, 3);
    AppendBytes(input, "a.001", 5);
    EXPECT_EQ(Par2FileId(first16k, 3, "a.001"), Md5::Of(input.data(), input.size()));
}

} // namespace
} // namespace parvex
