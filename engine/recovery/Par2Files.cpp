#include "Par2Files.h"

#include "FileStream.h"
#include "PublishFile.h"

#include <algorithm>
#include <memory>

namespace parvex {

namespace {

constexpr std::size_t kReadBack = 1048576;

void ReadAt(const Par2TempFile& file, char* buffer, std::size_t count, std::uint64_t at) {
    auto done = static_cast<std::size_t>(file.Stream().ReadAt(static_cast<std::int64_t>(at), buffer,
                                                              static_cast<std::int64_t>(count)));
    // A sum no file reached is a hole: it reads as the zeros it stands for.
    std::fill(buffer + done, buffer + count, 0);
}

} // namespace

Par2Files::Par2Files(const std::string& indexPath, std::uint32_t blocks, const Par2Set& set)
    : indexPath_(indexPath), set_(set), volumes_(Par2Volumes(indexPath, blocks)) {
    for (const Par2Volume& v : volumes_)
        files_.push_back(std::make_unique<Par2TempFile>(v.path));
}

std::vector<Par2PlannedFile> Par2Files::Plan(const std::string& indexPath, std::uint32_t blocks,
                                             const Par2Set& set) {
    const std::uint64_t creator = set.CreatorPacket().size();
    std::vector<Par2PlannedFile> files{{indexPath, set.CriticalSize() + creator}};
    const std::uint64_t stride = set.RecoveryPacketSize() + set.CriticalSize();
    for (const Par2Volume& v : Par2Volumes(indexPath, blocks))
        files.push_back({v.path, v.count * stride + creator});
    return files;
}

std::uint64_t Par2Files::PacketStride() const {
    return set_.RecoveryPacketSize() + set_.CriticalSize();
}

std::vector<Par2Region> Par2Files::Regions() const {
    std::vector<Par2Region> regions;
    for (std::size_t v = 0; v < volumes_.size(); ++v)
        for (std::uint32_t k = 0; k < volumes_[v].count; ++k)
            regions.push_back({&files_[v]->Stream(), k * PacketStride() + kPar2HeaderSize + 4,
                               volumes_[v].firstExponent + k, volumes_[v].path});
    return regions;
}

void Par2Files::WriteRecoveryHeader(Par2TempFile& file, std::uint64_t at, std::uint32_t exponent) {
    std::vector<std::uint8_t> exponentBytes;
    AppendLe32(exponentBytes, exponent);
    Md5 hash = Par2PacketHashStart(set_.SetId(), kPar2RecoveryType);
    hash.Update(exponentBytes.data(), exponentBytes.size());
    std::unique_ptr<char[]> buffer(new char[kReadBack]);
    const std::uint64_t data = at + kPar2HeaderSize + 4;
    for (std::uint64_t done = 0; done < set_.BlockSize();) {
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadBack, set_.BlockSize() - done));
        ReadAt(file, buffer.get(), piece, data + done);
        hash.Update(buffer.get(), piece);
        done += piece;
    }
    const auto header =
        Par2Header(set_.SetId(), kPar2RecoveryType, 4 + set_.BlockSize(), hash.FinishOrRaise());
    file.WriteAt(header.data(), header.size(), at);
    file.WriteAt(exponentBytes.data(), exponentBytes.size(), at + kPar2HeaderSize);
}

void Par2Files::FinishVolume(std::size_t v, const std::vector<std::uint8_t>& critical,
                             const std::vector<std::uint8_t>& creator) {
    Par2TempFile& file = *files_[v];
    const std::uint64_t stride = PacketStride();
    for (std::uint32_t k = 0; k < volumes_[v].count; ++k) {
        WriteRecoveryHeader(file, k * stride, volumes_[v].firstExponent + k);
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
