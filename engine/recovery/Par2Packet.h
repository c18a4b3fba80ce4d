#pragma once

#include "Md5.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace parvex {

// Set IDs, file IDs, packet types and MD5 digests are all 16 bytes.
using Par2Id = std::array<std::uint8_t, 16>;

// Every packet starts with this header; all numbers in PAR2 are little-endian, and every
// packet's length is a multiple of 4.
inline constexpr std::size_t kPar2HeaderSize = 64;
inline constexpr std::array<std::uint8_t, 8> kPar2Magic = {'P', 'A', 'R', '2', 0, 'P', 'K', 'T'};
struct Par2HeaderOffset {
    static constexpr std::size_t kMagic = 0;
    static constexpr std::size_t kLength = 8; // u64, header included
    static constexpr std::size_t kHash = 16;  // MD5 from the set ID to the body's end
    static constexpr std::size_t kSetId = 32;
    static constexpr std::size_t kType = 48;
};

extern const Par2Id kPar2MainType;
extern const Par2Id kPar2FileDescType;
extern const Par2Id kPar2IfscType;
extern const Par2Id kPar2RecoveryType;
extern const Par2Id kPar2CreatorType;

// Rounds up to the format's 4-byte alignment.
constexpr std::uint64_t Par2Padded(std::uint64_t size) {
    return (size + 3) & ~std::uint64_t{3};
}

void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t value);
void AppendLe64(std::vector<std::uint8_t>& out, std::uint64_t value);
void AppendBytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size);
std::uint32_t ReadLe32(const std::uint8_t* p);
std::uint64_t ReadLe64(const std::uint8_t* p);

// The header of a packet whose body has bodyLength bytes (a multiple of 4) and whose MD5,
// from the set ID to the end of the body, is packetHash.
std::array<std::uint8_t, kPar2HeaderSize> Par2Header(const Par2Id& setId, const Par2Id& type,
                                                     std::uint64_t bodyLength,
                                                     const Md5::Digest& packetHash);

// An MD5 already fed with the set ID and type: feed it the body and Finish it for the
// header, for packets too large to build in memory.
Md5 Par2PacketHashStart(const Par2Id& setId, const Par2Id& type);

// A whole packet: header and body, the body padded with zeros to a multiple of 4.
std::vector<std::uint8_t> Par2Packet(const Par2Id& setId, const Par2Id& type,
                                     std::vector<std::uint8_t> body);

// A file's ID: MD5 of the MD5 of its first 16 KiB, its length and its name (unpadded).
Par2Id Par2FileId(const Md5::Digest& md5First16k, std::uint64_t length, const std::string& name);

} // namespace parvex
