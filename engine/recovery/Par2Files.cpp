/*
 * Lays recovery volumes out on disk while their data is still being computed. The constructor
 * makes a temporary file per volume, gives each recovery block a place in one and starts its
 * packet hash with set ID, type and exponent. AddSum then feeds each piece of a block to both hash
 * and file, and Publish turns the finished hashes into headers and fills in the rest. The
 * per-block vectors share one index, the block number.
 */
#include "Par2Files.h"

#include "FileStream.h"
#include "PublishFile.h"

#include <algorithm>
#include <memory>

namespace parvex {

namespace {

std::vector<std::uint8_t> ExponentBytes(std::uint32_t exponent) {
    std::vector<std::uint8_t> bytes;
    AppendLe32(bytes, exponent);
    return bytes;
}

} // namespace

Par2Files::Par2Files(const std::string& indexPath, std::uint32_t blocks, const Par2Set& set)
    : indexPath_(indexPath), set_(set), volumes_(Par2Volumes(indexPath, blocks)) {
    for (std::size_t v = 0; v < volumes_.size(); ++v) {
        files_.push_back(std::make_unique<Par2TempFile>(volumes_[v].path));
        for (std::uint32_t k = 0; k < volumes_[v].count; ++k) {
            const std::uint32_t exponent = volumes_[v].firstExponent + k;
            // Block numbers run on across volumes while k starts again in each: with volumes of 1,
            // 2 and 4 blocks, block 4 is k = 1 of the third, one stride in.
            places_.push_back({v, k * PacketStride()});
            exponents_.push_back(exponent);
            packetHashes_.push_back(Par2PacketHashStart(set_.SetId(), kPar2RecoveryType));
            const std::vector<std::uint8_t> bytes = ExponentBytes(exponent);
            packetHashes_.back().Update(bytes.data(), bytes.size());
        }
    }
}

std::vector<Par2PlannedFile> Par2Files::Plan(const std::string& indexPath, std::uint32_t blocks,
                                             const Par2Set& set) {
    const std::uint64_t creator = set.CreatorPacket().size();
    std::vector<Par2PlannedFile> files{{indexPath, set.CriticalSize() + creator}};
    // The same sum as PacketStride, which a static method cannot call; the two must change
    // together or the planned sizes go wrong.
    const std::uint64_t stride = set.RecoveryPacketSize() + set.CriticalSize();
    for (const Par2Volume& v : Par2Volumes(indexPath, blocks))
        files.push_back({v.path, v.count * stride + creator});
    return files;
}

std::uint64_t Par2Files::PacketStride() const {
    return set_.RecoveryPacketSize() + set_.CriticalSize();
}

std::vector<std::uint32_t> Par2Files::Exponents() const {
    return exponents_;
}

void Par2Files::AddSum(std::size_t block, std::uint64_t at, const char* data, std::size_t bytes) {
    packetHashes_[block].Update(data, bytes);
    const Place& place = places_[block];
    // Skips the 64-byte header and 4-byte exponent, which WriteRecoveryHeader fills in later: byte
    // 0 of a block lands 68 bytes into its packet.
    files_[place.volume]->WriteAt(data, bytes, place.at + kPar2HeaderSize + 4 + at);
}

// Finishes the block's hash, so it runs once per block, after the last AddSum for it.
void Par2Files::WriteRecoveryHeader(Par2TempFile& file, std::uint64_t at, std::size_t block) {
    const auto header = Par2Header(set_.SetId(), kPar2RecoveryType, 4 + set_.BlockSize(),
                                   packetHashes_[block].FinishOrRaise());
    const std::vector<std::uint8_t> exponentBytes = ExponentBytes(exponents_[block]);
    file.WriteAt(header.data(), header.size(), at);
    file.WriteAt(exponentBytes.data(), exponentBytes.size(), at + kPar2HeaderSize);
}

void Par2Files::FinishVolume(std::size_t v, const std::vector<std::uint8_t>& critical,
                             const std::vector<std::uint8_t>& creator) {
    Par2TempFile& file = *files_[v];
    const std::uint64_t stride = PacketStride();
    std::size_t block = 0;
    // A volume's blocks are consecutive, so finding the first is enough; block then moves on with
    // k.
    while (block < places_.size() && places_[block].volume != v)
        ++block;
    for (std::uint32_t k = 0; k < volumes_[v].count; ++k, ++block) {
        WriteRecoveryHeader(file, k * stride, block);
        // critical must be exactly CriticalSize() long: longer would run into the next packet,
        // shorter would leave a gap.
        file.WriteAt(critical.data(), critical.size(), k * stride + set_.RecoveryPacketSize());
    }
    file.WriteAt(creator.data(), creator.size(), volumes_[v].count * stride);
    file.Commit();
}

void Par2Files::Publish(const std::vector<Par2FileHashes>& hashes,
                        std::vector<std::string>& published) {
    const std::vector<std::uint8_t> critical = set_.CriticalPackets(hashes);
    const std::vector<std::uint8_t> creator = set_.CreatorPacket();
    std::string index(critical.begin(), critical.end());
    index.append(creator.begin(), creator.end());
    PublishText(indexPath_, index, 0666, PublishFile::Replace::Any);
    published.push_back(indexPath_);
    for (std::size_t v = 0; v < volumes_.size(); ++v) {
        FinishVolume(v, critical, creator);
        published.push_back(volumes_[v].path);
    }
}

} // namespace parvex
