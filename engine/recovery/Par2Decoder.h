#pragma once

#include "Par2ReadSet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvex {

class Par2Pump;

// A block's bytes in a file: length bytes at offset, zeros after them up to the block size.
struct Par2Span {
    std::string path;
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

class FileStream;

// Where a rebuilt block goes: its first length bytes at offset in an open file; nowhere for
// no file (a block the equations need but nobody wants).
struct Par2Output {
    FileStream* file = nullptr;
    std::string path; // for messages
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

struct Par2DecodeJob {
    std::uint64_t blockSize = 0;
    std::vector<Par2Span> known;
    std::vector<std::uint16_t> knownConstants;
    std::vector<Par2Output> lost;
    std::vector<std::uint16_t> lostConstants;
    // Recovery blocks in the order they should be tried; of those with the same exponent
    // only the first intact one is used.
    std::vector<Par2RecoveryBlock> candidates;
};

struct Par2DecodeResult {
    enum class Outcome { Done, Stopped, Unsolvable } outcome = Outcome::Done;
    // The candidates found damaged (their packet's MD5 failed) and passed over.
    std::vector<std::size_t> damaged;
};

// The heap a decode may take for its stripe buffers; the stripe shrinks as more blocks are
// lost, so that memory stays bounded whatever the block size.
inline constexpr std::int64_t kPar2StripeBudget = 128 * 1048576;

// Picks the recovery blocks and reduces their equations (each block's MD5 is checked before
// it is taken), then solves for the lost blocks and writes them, one stripe of every block at
// a time: each block still there and each recovery block used is read once, the share of the
// blocks still there taken out of the recovery data as they stream past.
Par2DecodeResult DecodePar2(const Par2DecodeJob& job, Par2Pump& pump);

} // namespace parvex
