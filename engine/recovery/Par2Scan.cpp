#include "Par2Scan.h"

#include "ByteSource.h"
#include "Md5.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace parvex {

namespace {

constexpr std::int64_t kWindow = 1048576;
constexpr std::int64_t kMagicSize = static_cast<std::int64_t>(kPar2Magic.size());
constexpr std::int64_t kHeaderSize = static_cast<std::int64_t>(kPar2HeaderSize);
// The exponent that opens a recovery slice packet's body.
constexpr std::int64_t kRecoveryPrefix = 4;

class PacketScanner {
  public:
    PacketScanner(const ByteSource& source) : source_(source), size_(source.Size()) {}
    std::size_t Run(const std::function<void(Par2ScannedPacket&)>& found);

  private:
    std::int64_t FindMagic(std::int64_t from);
    // The position to search on from: past the packet, or just past a packet set aside.
    std::int64_t Take(std::int64_t at, const std::function<void(Par2ScannedPacket&)>& found);
    bool ReadBody(Par2ScannedPacket& packet, const std::uint8_t* header);

    const ByteSource& source_;
    std::int64_t size_;
    std::vector<std::uint8_t> window_;
    std::size_t setAside_ = 0;
};

std::int64_t PacketScanner::FindMagic(std::int64_t from) {
    window_.resize(static_cast<std::size_t>(kWindow));
    while (from + kMagicSize <= size_) {
        std::int64_t n = source_.ReadAt(from, window_.data(), std::min(kWindow, size_ - from));
        if (n < kMagicSize) return -1;
        const std::uint8_t* begin = window_.data();
        const std::uint8_t* end = begin + n;
        const std::uint8_t* hit = std::search(begin, end, kPar2Magic.begin(), kPar2Magic.end());
        if (hit != end) return from + (hit - begin);
        // The magic may straddle the window's end.
        from += n - (kMagicSize - 1);
    }
    return -1;
}

bool PacketScanner::ReadBody(Par2ScannedPacket& packet, const std::uint8_t* header) {
    std::uint64_t hashed = packet.length - Par2HeaderOffset::kSetId;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(hashed));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::int64_t at = packet.offset + static_cast<std::int64_t>(Par2HeaderOffset::kSetId);
    if (source_.ReadAt(at, bytes.data(), static_cast<std::int64_t>(hashed)) !=
        static_cast<std::int64_t>(hashed))
        return false;
    Md5::Digest digest = Md5::Of(bytes.data(), bytes.size());
    if (std::memcmp(digest.data(), header + Par2HeaderOffset::kHash, digest.size()) != 0)
        return false;
    packet.body.assign(bytes.begin() + (kHeaderSize - Par2HeaderOffset::kSetId), bytes.end());
    return true;
}

std::int64_t PacketScanner::Take(std::int64_t at,
                                 const std::function<void(Par2ScannedPacket&)>& found) {
    std::uint8_t header[kPar2HeaderSize];
    if (size_ - at < kHeaderSize || source_.ReadAt(at, header, kHeaderSize) != kHeaderSize) {
        ++setAside_;
        return size_;
    }
    Par2ScannedPacket packet;
    packet.offset = at;
    packet.length = ReadLe64(header + Par2HeaderOffset::kLength);
    std::memcpy(packet.setId.data(), header + Par2HeaderOffset::kSetId, packet.setId.size());
    std::memcpy(packet.type.data(), header + Par2HeaderOffset::kType, packet.type.size());
    bool fits = packet.length >= kPar2HeaderSize && packet.length % 4 == 0 &&
                packet.length <= static_cast<std::uint64_t>(size_ - at);
    if (fits && packet.IsRecovery()) {
        std::uint8_t exponent[kRecoveryPrefix];
        if (packet.length >= kPar2HeaderSize + kRecoveryPrefix &&
            source_.ReadAt(at + kHeaderSize, exponent, kRecoveryPrefix) == kRecoveryPrefix) {
            packet.exponent = ReadLe32(exponent);
            found(packet);
            return at + static_cast<std::int64_t>(packet.length);
        }
    } else if (fits && packet.length - kPar2HeaderSize <= kPar2MaxBodyInMemory &&
               ReadBody(packet, header)) {
        found(packet);
        return at + static_cast<std::int64_t>(packet.length);
    }
    ++setAside_;
    return at + 1;
}

std::size_t PacketScanner::Run(const std::function<void(Par2ScannedPacket&)>& found) {
    std::int64_t at = 0;
    while ((at = FindMagic(at)) >= 0)
        at = Take(at, found);
    return setAside_;
}

} // namespace

std::size_t ScanPar2Packets(const ByteSource& source,
                            const std::function<void(Par2ScannedPacket&)>& found) {
    return PacketScanner(source).Run(found);
}

} // namespace parvex
