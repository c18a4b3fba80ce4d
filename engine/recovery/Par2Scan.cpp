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
constexpr std::int64_t kSpareReads = 64 * 1048576;

class PacketScanner {
  public:
    PacketScanner(const ByteSource& source)
        : source_(source), size_(source.Size()), readBudget_(4 * size_ + kSpareReads) {}
    std::size_t Run(const std::function<void(Par2ScannedPacket&)>& found);

  private:
    std::int64_t FindMagic(std::int64_t from);
    // The position to search on from: past the packet, or just past a packet set aside.
    std::int64_t Take(std::int64_t at, const std::function<void(Par2ScannedPacket&)>& found);
    bool ReadBody(Par2ScannedPacket& packet, const std::uint8_t* header);

    const ByteSource& source_;
    std::int64_t size_;
    std::vector<std::uint8_t> window_;
    std::int64_t windowStart_ = 0;
    std::int64_t windowLength_ = 0;
    // Bodies are read before their MD5 can be checked; a file full of packet starts with
    // plausible lengths would have them read over and over. Past this many bytes the rest
    // of the file is set aside, so the work stays in proportion to the file.
    std::int64_t readBudget_;
    std::size_t setAside_ = 0;
};

// Searches the window already read where it can: packet starts set aside one after another
// must not each cost a read of a whole window.
std::int64_t PacketScanner::FindMagic(std::int64_t from) {
    window_.resize(static_cast<std::size_t>(std::min(kWindow, size_)));
    while (from + kMagicSize <= size_) {
        if (from < windowStart_ || from + kMagicSize > windowStart_ + windowLength_) {
            windowStart_ = from;
            windowLength_ = source_.ReadAt(from, window_.data(), std::min(kWindow, size_ - from));
            if (windowLength_ < kMagicSize) return -1;
        }
        const std::uint8_t* begin = window_.data() + (from - windowStart_);
        const std::uint8_t* end = window_.data() + windowLength_;
        const std::uint8_t* hit = std::search(begin, end, kPar2Magic.begin(), kPar2Magic.end());
        if (hit != end) return windowStart_ + (hit - window_.data());
        // The magic may straddle the window's end.
        from = windowStart_ + windowLength_ - (kMagicSize - 1);
    }
    return -1;
}

bool PacketScanner::ReadBody(Par2ScannedPacket& packet, const std::uint8_t* header) {
    std::uint64_t hashed = packet.length - Par2HeaderOffset::kSetId;
    readBudget_ -= static_cast<std::int64_t>(hashed);
    if (readBudget_ < 0) return false;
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
    while (readBudget_ >= 0 && (at = FindMagic(at)) >= 0)
        at = Take(at, found);
    if (readBudget_ < 0) ++setAside_;
    return setAside_;
}

} // namespace

std::size_t ScanPar2Packets(const ByteSource& source,
                            const std::function<void(Par2ScannedPacket&)>& found) {
    return PacketScanner(source).Run(found);
}

} // namespace parvex
