#pragma once

#include "Md5.h"
#include "Par2Packet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvex {

// What a PAR2 set says of one of its files.
struct Par2FileEntry {
    Par2Id id{};
    std::string name; // as stored, without the padding
    std::uint64_t length = 0;
    Md5::Digest md5{};
    Md5::Digest md5First16k{};
    // MD5 and CRC32 of each block (a short last block padded with zeros); empty when the
    // set holds no usable checksum packet for the file.
    std::vector<Md5::Digest> blockMd5;
    std::vector<std::uint32_t> blockCrc;

    bool operator==(const Par2FileEntry&) const = default;
};

// Where a recovery block's data lies. Its packet's MD5 checked when the set was read (a
// length is trusted only then); the data is read again where it is used.
struct Par2RecoveryBlock {
    std::uint32_t exponent = 0;
    std::string path;
    std::int64_t packetOffset = 0;
    std::uint64_t packetLength = 0;
    std::int64_t DataOffset() const { return packetOffset + 68; }
};

// One recovery set as read from its PAR2 files.
struct Par2ReadSet {
    Par2Id setId{};
    std::uint64_t blockSize = 0;
    // The files of the recovery set in the main packet's order, which gives every input
    // block its constant.
    std::vector<Par2FileEntry> files;
    std::vector<Par2RecoveryBlock> recovery;

    std::uint64_t BlockCount(const Par2FileEntry& file) const {
        return file.length / blockSize + (file.length % blockSize != 0);
    }
    // The number of the file's first block among all the set's input blocks.
    std::uint64_t FirstBlock(std::size_t fileIndex) const;
    std::uint64_t TotalBlocks() const;
    // Recovery blocks with distinct exponents.
    std::size_t DistinctRecoveryBlocks() const;
};

} // namespace parvex
