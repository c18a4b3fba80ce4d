#pragma once

#include "Par2Packet.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace parvex {

class ByteSource;

// A packet found in a PAR2 file. A recovery slice packet brings only its exponent, its data
// is left where it lies; any other packet brings its body, already checked against the
// packet's MD5.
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
// it. A length is trusted only as far as the source holds bytes; a packet that does not fit,
// whose MD5 is wrong or whose body is too large is counted and set aside, and the search
// goes on just past its start. Every step moves forward, so any input ends.
// Returns how many packets were set aside.
std::size_t ScanPar2Packets(const ByteSource& source,
                            const std::function<void(Par2ScannedPacket&)>& found);

} // namespace parvex
