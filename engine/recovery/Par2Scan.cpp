#include "Par2Scan.h"

#include "ByteSource.h"
#include "Md5.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace parvex {

namespace {

constexpr std::int64_t kWindow = 1048576;
constexpr std::int64_t kMagicSize = static_cast<std::int64_t>(kPar2Magic.size());
constexpr std::int64_t kHeaderSize = static_cast<std::int64_t>(kPar2HeaderSize);
constexpr std::int64_t kHashed = static_cast<std::int64_t>(Par2HeaderOffset::kSetId);
// The exponent that opens a recovery slice packet's body.
constexpr std::int64_t kRecoveryPrefix = 4;
constexpr std::int64_t kSpareReads = 64 * 1048576;
// What looking for a packet start past a packet's end costs, in bytes hashed: a read.
constexpr std::int64_t kEndCheck = 128;
constexpr std::uint64_t kShortLast = 65536;
// A recovery packet is hashed whole before its length is trusted: tens of milliseconds per
// 64 MiB. A turn this often keeps the host's pump well inside 100 ms on a slow machine too.
constexpr auto kTurnEvery = std::chrono::milliseconds(20);

class PacketScanner {
  public:
    PacketScanner(const ByteSource& source, const std::function<void()>& turn)
        : source_(source), size_(source.Size()), budget_(4 * size_ + kSpareReads),
          chainedBudget_(2 * size_ + kSpareReads), turn_(turn) {}
    std::size_t Run(const std::function<void(Par2ScannedPacket&)>& found);

  private:
    std::int64_t FindMagic(std::int64_t from);
    // count bytes at the position from the window, read there when it does not hold them;
    // none when the source ends first.
    const std::uint8_t* Peek(std::int64_t at, std::int64_t count);
    bool StartsPacket(std::int64_t at);
    bool Affordable(std::int64_t at, std::uint64_t length);
    // Feeds the bytes from..to to the hash (and to body, if given) from the window where it
    // holds them, so that a run of small packets costs no read of its own.
    bool Hash(Md5& hash, std::int64_t from, std::int64_t to, std::vector<std::uint8_t>* body);
    // The position to search on from: past a packet that checks, or just past its start.
    std::int64_t Take(std::int64_t at, const std::function<void(Par2ScannedPacket&)>& found);

    const ByteSource& source_;
    std::int64_t size_;
    std::vector<std::uint8_t> window_;
    std::vector<std::uint8_t> scratch_;
    std::int64_t windowStart_ = 0;
    std::int64_t windowLength_ = 0;
    Md5 hash_;
    // A packet's length is outside its MD5, so every packet start must be hashed as far as it
    // claims before its length is trusted; a file full of packet starts with plausible
    // lengths would have the same bytes hashed over and over. The work stays in proportion
    // to the file: first come, first checked, up to budget_; past it only a packet whose end
    // is another packet's start (or a short one that ends the file), as real packets follow
    // one another, up to chainedBudget_.
    // Whatever cannot be checked is set aside and the search goes on just past it, so that
    // the real packets behind junk are still found.
    std::int64_t budget_;
    std::int64_t chainedBudget_;
    std::size_t setAside_ = 0;
    const std::function<void()>& turn_;
    std::chrono::steady_clock::time_point lastTurn_ = std::chrono::steady_clock::now();
    void TurnWhenDue();
};

void PacketScanner::TurnWhenDue() {
    if (!turn_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTurn_ < kTurnEvery) return;
    lastTurn_ = now;
    turn_();
}

const std::uint8_t* PacketScanner::Peek(std::int64_t at, std::int64_t count) {
    if (window_.empty()) window_.resize(static_cast<std::size_t>(std::min(kWindow, size_)));
    if (count > static_cast<std::int64_t>(window_.size()) || at < 0 || count > size_ - at)
        return nullptr;
    if (at < windowStart_ || at + count > windowStart_ + windowLength_) {
        windowStart_ = at;
        windowLength_ = source_.ReadAt(at, window_.data(), std::min(kWindow, size_ - at));
        TurnWhenDue();
        if (windowLength_ < count) return nullptr;
    }
    return window_.data() + (at - windowStart_);
}

// Searches the window already read where it can: packet starts set aside one after another
// must not each cost a read of a whole window.
std::int64_t PacketScanner::FindMagic(std::int64_t from) {
    while (from + kMagicSize <= size_) {
        if (!Peek(from, kMagicSize)) return -1;
        const std::uint8_t* begin = window_.data() + (from - windowStart_);
        const std::uint8_t* end = window_.data() + windowLength_;
        const std::uint8_t* hit = std::search(begin, end, kPar2Magic.begin(), kPar2Magic.end());
        if (hit != end) return windowStart_ + (hit - window_.data());
        // The magic may straddle the window's end.
        from = windowStart_ + windowLength_ - (kMagicSize - 1);
    }
    return -1;
}

bool PacketScanner::StartsPacket(std::int64_t at) {
    std::uint8_t magic[kMagicSize];
    if (at + kMagicSize > size_) return false;
    if (at >= windowStart_ && at + kMagicSize <= windowStart_ + windowLength_)
        std::memcpy(magic, window_.data() + (at - windowStart_), kMagicSize);
    else if (source_.ReadAt(at, magic, kMagicSize) != kMagicSize)
        return false;
    return std::equal(kPar2Magic.begin(), kPar2Magic.end(), magic);
}

bool PacketScanner::Affordable(std::int64_t at, std::uint64_t length) {
    const std::int64_t cost = static_cast<std::int64_t>(length) - kHashed;
    if (cost <= budget_) {
        budget_ -= cost;
        return true;
    }
    if (cost + kEndCheck > chainedBudget_) return false;
    chainedBudget_ -= kEndCheck;
    const std::int64_t end = at + static_cast<std::int64_t>(length);
    // The last packet has no packet behind it; it is small, unlike junk that claims the rest.
    const bool last = end == size_ && length <= kShortLast;
    if (!last && !StartsPacket(end)) return false;
    chainedBudget_ -= cost;
    return true;
}

bool PacketScanner::Hash(Md5& hash, std::int64_t from, std::int64_t to,
                         std::vector<std::uint8_t>* body) {
    while (from < to) {
        const std::uint8_t* bytes = nullptr;
        std::int64_t n = 0;
        if (from >= windowStart_ && from < windowStart_ + windowLength_) {
            bytes = window_.data() + (from - windowStart_);
            n = std::min(to, windowStart_ + windowLength_) - from;
        } else {
            // Read beside the window, which the search goes on from if this packet fails.
            if (scratch_.empty()) scratch_.resize(static_cast<std::size_t>(kWindow));
            n = std::min(to - from, kWindow);
            if (source_.ReadAt(from, scratch_.data(), n) != n) return false;
            bytes = scratch_.data();
        }
        hash.Update(bytes, static_cast<std::size_t>(n));
        if (body) body->insert(body->end(), bytes, bytes + n);
        from += n;
        TurnWhenDue();
    }
    return true;
}

std::int64_t PacketScanner::Take(std::int64_t at,
                                 const std::function<void(Par2ScannedPacket&)>& found) {
    const std::uint8_t* start = Peek(at, kHeaderSize);
    if (!start) {
        ++setAside_;
        return size_;
    }
    std::uint8_t header[kPar2HeaderSize];
    std::memcpy(header, start, sizeof header);
    Par2ScannedPacket packet;
    packet.offset = at;
    packet.length = ReadLe64(header + Par2HeaderOffset::kLength);
    std::memcpy(packet.setId.data(), header + Par2HeaderOffset::kSetId, packet.setId.size());
    std::memcpy(packet.type.data(), header + Par2HeaderOffset::kType, packet.type.size());
    const std::uint64_t minimum = kPar2HeaderSize + (packet.IsRecovery() ? kRecoveryPrefix : 0);
    if (packet.length < minimum || packet.length % 4 != 0 ||
        packet.length > static_cast<std::uint64_t>(size_ - at) || !Affordable(at, packet.length)) {
        ++setAside_;
        return at + 1;
    }
    const std::int64_t end = at + static_cast<std::int64_t>(packet.length);
    // Only the bodies the reader parses are kept, and those only up to a size no real one
    // nears; a recovery packet's data stays where it lies.
    const bool keep =
        !packet.IsRecovery() && packet.length - kPar2HeaderSize <= kPar2MaxBodyInMemory;
    std::vector<std::uint8_t> body;
    Md5& hash = hash_;
    try {
        if (keep) body.reserve(static_cast<std::size_t>(packet.length - kPar2HeaderSize));
        hash.Update(header + kHashed, static_cast<std::size_t>(kHeaderSize - kHashed));
        if (!Hash(hash, at + kHeaderSize, end, keep ? &body : nullptr)) {
            hash.Finish(); // starts afresh for the next packet
            ++setAside_;
            return at + 1;
        }
    } catch (const std::bad_alloc&) {
        ++setAside_;
        return at + 1;
    }
    const Md5::Digest digest = hash.FinishOrRaise();
    if (std::memcmp(digest.data(), header + Par2HeaderOffset::kHash, digest.size()) != 0) {
        ++setAside_;
        return at + 1;
    }
    // From here on the length is the packet's own.
    if (packet.IsRecovery()) {
        const std::uint8_t* exponent = Peek(at + kHeaderSize, kRecoveryPrefix);
        if (!exponent) {
            ++setAside_;
            return end;
        }
        packet.exponent = ReadLe32(exponent);
    } else if (!keep) {
        ++setAside_;
        return end;
    }
    packet.body = std::move(body);
    found(packet);
    return end;
}

std::size_t PacketScanner::Run(const std::function<void(Par2ScannedPacket&)>& found) {
    std::int64_t at = 0;
    while ((at = FindMagic(at)) >= 0)
        at = Take(at, found);
    return setAside_;
}

} // namespace

std::size_t ScanPar2Packets(const ByteSource& source,
                            const std::function<void(Par2ScannedPacket&)>& found,
                            const std::function<void()>& turn) {
    return PacketScanner(source, turn).Run(found);
}

} // namespace parvex
