/*
 * Builds PAR2 packets and the little-endian numbers inside them. Par2Packet makes a packet whole:
 * it pads the body, hashes it through Par2PacketHashStart and puts the Par2Header in front. A
 * caller with a large body uses those two functions itself, asking for the header last because it
 * holds the finished digest. Numbers are shifted byte by byte, so the machine's own byte order
 * does not matter.
 */
#include "Par2Packet.h"

#include <algorithm>

namespace parvex {

namespace {

// The 17 is 16 type bytes and the literal's closing zero, which the loop leaves out; a literal of
// another length does not compile.
constexpr Par2Id TypeOf(const char (&text)[17]) {
    Par2Id id{};
    for (std::size_t i = 0; i < id.size(); ++i)
        id[i] = static_cast<std::uint8_t>(text[i]);
    return id;
}

void PutLe64(std::uint8_t* p, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

const Par2Id kPar2MainType = TypeOf("PAR 2.0\0Main\0\0\0\0");
const Par2Id kPar2FileDescType = TypeOf("PAR 2.0\0FileDesc");
const Par2Id kPar2IfscType = TypeOf("PAR 2.0\0IFSC\0\0\0\0");
const Par2Id kPar2RecoveryType = TypeOf("PAR 2.0\0RecvSlic");
const Par2Id kPar2CreatorType = TypeOf("PAR 2.0\0Creator\0");

void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void AppendLe64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// data must not point into out, whose storage may move as it grows.
void AppendBytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// Starts at the highest byte, p[3], and shifts it up: the bytes 44 00 00 00 in hex read as 68.
// Four bytes must be readable at p.
std::uint32_t ReadLe32(const std::uint8_t* p) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

std::uint64_t ReadLe64(const std::uint8_t* p) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

std::array<std::uint8_t, kPar2HeaderSize> Par2Header(const Par2Id& setId, const Par2Id& type,
                                                     std::uint64_t bodyLength,
                                                     const Md5::Digest& packetHash) {
    std::array<std::uint8_t, kPar2HeaderSize> header{};
    std::copy(kPar2Magic.begin(), kPar2Magic.end(), header.begin() + Par2HeaderOffset::kMagic);
    // The length counts header and body: a body of 1,004 bytes gives 1,068.
    PutLe64(header.data() + Par2HeaderOffset::kLength, kPar2HeaderSize + bodyLength);
    std::copy(packetHash.begin(), packetHash.end(), header.begin() + Par2HeaderOffset::kHash);
    std::copy(setId.begin(), setId.end(), header.begin() + Par2HeaderOffset::kSetId);
    std::copy(type.begin(), type.end(), header.begin() + Par2HeaderOffset::kType);
    return header;
}

Md5 Par2PacketHashStart(const Par2Id& setId, const Par2Id& type) {
    Md5 hash;
    hash.Update(setId.data(), setId.size());
    hash.Update(type.data(), type.size());
    return hash;
}

std::vector<std::uint8_t> Par2Packet(const Par2Id& setId, const Par2Id& type,
                                     std::vector<std::uint8_t> body) {
    // Padding comes before the hash and the length, as both cover it: a body of 21 bytes becomes
    // 24, and the packet 88.
    body.resize(Par2Padded(body.size()), 0);
    Md5 hash = Par2PacketHashStart(setId, type);
    hash.Update(body.data(), body.size());
    auto header = Par2Header(setId, type, body.size(), hash.FinishOrRaise());
    body.insert(body.begin(), header.begin(), header.end());
    return body;
}

Par2Id Par2FileId(const Md5::Digest& md5First16k, std::uint64_t length, const std::string& name) {
    std::vector<std::uint8_t> input;
    AppendBytes(input, md5First16k.data(), md5First16k.size());
    // The length always takes eight bytes; another width or order would give the same file a
    // different ID.
    AppendLe64(input, length);
    AppendBytes(input, name.data(), name.size());
    return Md5::Of(input.data(), input.size());
}

} // namespace parvex
