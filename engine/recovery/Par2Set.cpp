/*
 * Lays out a PAR2 set in which each file is one block, and writes the packets that describe it.
 * The constructor derives everything from lengths, names and first-16k hashes: block size, file
 * IDs, order, constants and finally the set ID. The packet methods only read that state, and take
 * the full hashes as an argument, so the set ID is known before the files are hashed whole.
 */
#include "Par2Set.h"

#include "Par2Constants.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace parvex {

namespace {

// IDs sort as 16-byte unsigned numbers, little-endian like every number in the format.
bool IdLess(const Par2Id& a, const Par2Id& b) {
    // Compared from the last byte, the most significant one: an ID ending in 01 sorts before one
    // ending in 02, whatever their first bytes are.
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

const char kCreator[] = "Created by Parvex.";

// A block of the format's largest is still addressed by 64-bit offsets, but a recovery
// packet must fit beside its header in a file: blocks stay below 2^62 bytes.
constexpr std::uint64_t kLargestBlock = std::uint64_t{1} << 62;

} // namespace

Par2Set::Par2Set(std::vector<Par2Input> inputs) : inputs_(std::move(inputs)) {
    // One block per file makes the format's limit on blocks a limit on files.
    if (inputs_.empty() || inputs_.size() > kPar2MaxInputBlocks)
        throw std::invalid_argument("a PAR2 set of one block per file holds 1 to 32768 files");
    std::uint64_t largest = 0;
    for (const Par2Input& input : inputs_)
        largest = std::max(largest, input.length);
    // Checked before the padding below, so that rounding up cannot overflow.
    if (largest >= kLargestBlock) throw std::invalid_argument("input file too large for PAR2");
    // The block must hold the largest file, rounded up to a multiple of 4: 10 bytes give 12. If
    // all files are empty, 4 keeps the size from being zero.
    blockSize_ = std::max<std::uint64_t>(Par2Padded(largest), 4);
    for (const Par2Input& input : inputs_)
        fileIds_.push_back(Par2FileId(input.md5First16k, input.length, input.name));
    order_.resize(inputs_.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    // The recovery set first, each part in the order of the IDs.
    std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        if (InRecoverySet(a) != InRecoverySet(b)) return InRecoverySet(a);
        return IdLess(fileIds_[a], fileIds_[b]);
    });
    for (std::size_t file = 0; file < inputs_.size(); ++file)
        recoverable_ += InRecoverySet(file);
    // Constants go by the main packet's order of files, not by the caller's.
    const std::vector<std::uint16_t> constants = Par2InputConstants(recoverable_);
    // Files outside the recovery set keep 0. With order_ {2, 0, 1} and two recoverable files, file
    // 2 gets constants[0], file 0 gets constants[1] and file 1 stays at 0.
    constants_.assign(inputs_.size(), 0);
    for (std::size_t rank = 0; rank < recoverable_; ++rank)
        constants_[order_[rank]] = constants[rank];
    // Needs the block size, count, order and IDs in their final state: the set ID is the MD5 of
    // the very body the main packet carries.
    const std::vector<std::uint8_t> body = MainBody();
    setId_ = Md5::Of(body.data(), body.size());
}

std::vector<std::uint8_t> Par2Set::MainBody() const {
    std::vector<std::uint8_t> body;
    AppendLe64(body, blockSize_);
    // The count tells a reader where the recovery set ends in the list of IDs that follows.
    AppendLe32(body, static_cast<std::uint32_t>(recoverable_));
    for (std::size_t file : order_)
        AppendBytes(body, fileIds_[file].data(), fileIds_[file].size());
    return body;
}

// hashes is indexed in the caller's order of inputs, while the packets come out in the order of
// the main packet.
std::vector<std::uint8_t>
Par2Set::CriticalPackets(const std::vector<Par2FileHashes>& hashes) const {
    std::vector<std::uint8_t> out = Par2Packet(setId_, kPar2MainType, MainBody());
    for (std::size_t file : order_) {
        const Par2Input& input = inputs_[file];
        std::vector<std::uint8_t> body;
        AppendBytes(body, fileIds_[file].data(), 16);
        AppendBytes(body, hashes[file].md5.data(), 16);
        AppendBytes(body, input.md5First16k.data(), 16);
        AppendLe64(body, input.length);
        AppendBytes(body, input.name.data(), input.name.size());
        const auto packet = Par2Packet(setId_, kPar2FileDescType, std::move(body));
        out.insert(out.end(), packet.begin(), packet.end());
    }
    // A file's single block needs one MD5 and one CRC, so with the file ID the body has 16 + 16 +
    // 4 = 36 bytes.
    for (std::size_t file : order_) {
        if (!InRecoverySet(file)) continue;
        std::vector<std::uint8_t> body;
        AppendBytes(body, fileIds_[file].data(), 16);
        AppendBytes(body, hashes[file].blockMd5.data(), 16);
        AppendLe32(body, hashes[file].blockCrc);
        const auto packet = Par2Packet(setId_, kPar2IfscType, std::move(body));
        out.insert(out.end(), packet.begin(), packet.end());
    }
    return out;
}

// Must change together with CriticalPackets, and count checksums for the same files as
// InRecoverySet. With headers of 64 bytes, one non-empty file with a name of 5 bytes gives 92 for
// the main packet, 128 for the description and 100 for the checksums, 320 in all.
std::uint64_t Par2Set::CriticalSize() const {
    std::uint64_t size = kPar2HeaderSize + 12 + 16 * inputs_.size();
    for (const Par2Input& input : inputs_)
        size += kPar2HeaderSize + 56 + Par2Padded(input.name.size()) // file description
                + (input.length > 0 ? kPar2HeaderSize + 36 : 0);     // slice checksums
    return size;
}

std::vector<std::uint8_t> Par2Set::CreatorPacket() const {
    // Leaves out the terminating zero that sizeof counts.
    return Par2Packet(setId_, kPar2CreatorType,
                      std::vector<std::uint8_t>(kCreator, kCreator + sizeof kCreator - 1));
}

} // namespace parvex
