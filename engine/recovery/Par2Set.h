#pragma once

#include "Md5.h"
#include "Par2Packet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace parvex {

// An input file as the set names it: the name without folder, its length and the MD5 of its
// first 16 KiB, which together make its file ID.
struct Par2Input {
    std::string name;
    std::uint64_t length = 0;
    Md5::Digest md5First16k{};
};

// What the stream tells of each input file once it has been read.
struct Par2FileHashes {
    Md5::Digest md5{};      // of the file
    Md5::Digest blockMd5{}; // of its one block, padded with zeros to the block size
    std::uint32_t blockCrc = 0;
};

// A set of input files of one block each, the way the slicer writes it: the block size is
// the largest file's length rounded up to a multiple of 4. Everything that does not depend
// on the files' whole contents is fixed here, before the first byte is copied: the file
// IDs, their order in the main packet, each file's constant and the set ID. An empty file
// has no block: as the format has it, it is described but stays outside the recovery set
// (listed after it in the main packet, without a checksum packet or a constant), so the
// constants count only the files with a block, here and in every reader.
class Par2Set {
  public:
    // Throws std::invalid_argument for no files, more than the format allows, or a file
    // longer than a block can be.
    explicit Par2Set(std::vector<Par2Input> inputs);

    std::uint64_t BlockSize() const { return blockSize_; }
    const Par2Id& SetId() const { return setId_; }
    std::size_t Files() const { return inputs_.size(); }
    const Par2Input& Input(std::size_t file) const { return inputs_[file]; }
    const Par2Id& FileId(std::size_t file) const { return fileIds_[file]; }
    // The Reed-Solomon constant of the file's block (files in the caller's order); 0 for an
    // empty file, which adds nothing to the sums.
    std::uint16_t Constant(std::size_t file) const { return constants_[file]; }
    // Whether the file has a block in the recovery set.
    bool InRecoverySet(std::size_t file) const { return inputs_[file].length > 0; }

    // Main, file description and slice checksum packets, in the main packet's order of files;
    // hashes in the caller's order.
    std::vector<std::uint8_t> CriticalPackets(const std::vector<Par2FileHashes>& hashes) const;
    // Their size, known before the hashes are.
    std::uint64_t CriticalSize() const;
    std::vector<std::uint8_t> CreatorPacket() const;
    // A recovery slice packet: header, exponent, one block.
    std::uint64_t RecoveryPacketSize() const { return kPar2HeaderSize + 4 + blockSize_; }

  private:
    std::vector<std::uint8_t> MainBody() const;

    std::vector<Par2Input> inputs_;
    std::uint64_t blockSize_ = 0;
    std::vector<Par2Id> fileIds_;
    std::vector<std::size_t> order_; // files in the main packet's order
    std::size_t recoverable_ = 0;    // the first ones of order_, those with a block
    std::vector<std::uint16_t> constants_;
    Par2Id setId_{};
};

} // namespace parvex
