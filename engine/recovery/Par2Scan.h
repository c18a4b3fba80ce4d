#pragma once

#include "Par2Packet.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace parvex {

class ByteSource;

// A packet found in a PAR2 file, already checked against its MD5. A recovery slice packet
// brings only its exponent, its data is left where it lies; any other packet brings its body.
struct Par2ScannedPacket {
    Par2Id setId{};
    Par2Id type{};
    std::int64_t offset = 0;
    std::uint64_t length = 0;
    std::vector<std::uint8_t> body;
    std::uint32_t exponent = 0;
    bool IsRecovery() const { return type == kPar2RecoveryType; }
};

// Longer bodies are not read into memory: no packet the reader needs comes near this (a
// checksum packet of 32,768 blocks has 655,376 bytes).
inline constexpr std::uint64_t kPar2MaxBodyInMemory = 16 * 1048576;

// Looks for packets anywhere in the source, so that damage before a packet does not hide
// it. A length is outside the MD5, so it is trusted only once the packet checks: a packet
// that does not fit, whose MD5 is wrong or whose body is too large is counted and set
// aside, and the search goes on just past its start, inside it. Every step moves forward
// and the hashing stays in proportion to the source, so any input ends soon.
// Returns how many packets were set aside.
// turn, where given, is called every few milliseconds while the scan reads and hashes, so
// that a host's message pump gets its turn however large the file.
std::size_t ScanPar2Packets(const ByteSource& source,
                            const std::function<void(Par2ScannedPacket&)>& found,
                            const std::function<void()>& turn = {});

} // namespace parvex
