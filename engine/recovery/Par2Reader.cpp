#include "Par2Reader.h"

#include "ByteSource.h"
#include "FileStream.h"
#include "GroupDigits.h"
#include "Par2Constants.h"
#include "Par2Scan.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstring>

namespace parvex {

namespace {

constexpr std::size_t kMainFixed = 12;          // block size u64, file count u32
constexpr std::size_t kDescFixed = 56;          // file ID, MD5, MD5 of 16 KiB, length
constexpr std::size_t kChecksumEntry = 20;      // MD5 and CRC32 of a block
constexpr std::uint64_t kRecoveryOverhead = 68; // header and exponent
// A forged file can hold any number of valid packets: of random sets, of files no main
// packet lists, copies of one recovery block. What is kept of them is bounded, so that it
// costs little beyond the set's own tables.
constexpr std::size_t kMaxSets = 4;
constexpr std::size_t kMaxCopies = 2;   // recovery blocks of one exponent
constexpr std::size_t kMaxVariants = 4; // distinct bodies of one file's packets of one kind
constexpr std::size_t kMaxVersions = 4; // groups of files that agree
constexpr std::size_t kMaxPendingBytes = 16 * 1048576; // file packets before their main packet
constexpr std::size_t kEntryRoom = 128;                // a map entry's own room, about

// Does no range check: the caller must know that 16 bytes follow at.
Par2Id IdAt(const std::vector<std::uint8_t>& body, std::size_t at) {
    Par2Id id{};
    std::memcpy(id.data(), body.data() + at, id.size());
    return id;
}

struct MainPacket {
    std::uint64_t blockSize = 0;
    std::vector<Par2Id> ids; // the recovery set's files only
};

// The body is 12 fixed bytes and then 16 per ID. A body of 60 bytes lists 3 IDs; with a count of 2
// the first two are kept and the third is left out.
std::optional<MainPacket> ParseMain(const std::vector<std::uint8_t>& body) {
    if (body.size() < kMainFixed || (body.size() - kMainFixed) % 16 != 0) return std::nullopt;
    MainPacket main;
    main.blockSize = ReadLe64(body.data());
    std::uint32_t count = ReadLe32(body.data() + 8);
    std::size_t listed = (body.size() - kMainFixed) / 16;
    // A zero block size must stop here, because BlockCount divides by it later.
    if (main.blockSize == 0 || main.blockSize % 4 != 0 || count == 0 || count > listed)
        return std::nullopt;
    for (std::size_t i = 0; i < count; ++i)
        main.ids.push_back(IdAt(body, kMainFixed + 16 * i));
    return main;
}

// On false, file may be partly filled and must be dropped. A 60-byte body leaves 4 bytes for the
// name, so "a.b" is stored with one zero, which is cut off.
bool ParseDescription(const std::vector<std::uint8_t>& body, Par2FileEntry& file) {
    if (body.size() < kDescFixed) return false;
    std::memcpy(file.md5.data(), body.data() + 16, 16);
    std::memcpy(file.md5First16k.data(), body.data() + 32, 16);
    file.length = ReadLe64(body.data() + 48);
    file.name.assign(body.begin() + kDescFixed, body.end());
    // The name is padded with zero bytes; a name holds none of its own.
    file.name.erase(std::find(file.name.begin(), file.name.end(), '\0'), file.name.end());
    // Longer files would not fit a signed 64-bit offset.
    return file.length <= static_cast<std::uint64_t>(INT64_MAX);
}

// Takes all the entries or none, so the two lists are either empty or hold one value per block.
// For 3 blocks the body must be 16 + 3 * 20 = 76 bytes.
void ParseChecksums(const std::vector<std::uint8_t>& body, std::uint64_t blocks,
                    Par2FileEntry& file) {
    if (body.size() < 16 || (body.size() - 16) % kChecksumEntry != 0 ||
        (body.size() - 16) / kChecksumEntry != blocks)
        return;
    for (std::size_t at = 16; at < body.size(); at += kChecksumEntry) {
        Md5::Digest md5{};
        std::memcpy(md5.data(), body.data() + at, md5.size());
        file.blockMd5.push_back(md5);
        file.blockCrc.push_back(ReadLe32(body.data() + at + 16));
    }
}

std::string Plural(std::size_t n, const std::string& word) {
    return GroupedNumber(static_cast<std::int64_t>(n)) + " " + word + (n == 1 ? "" : "s");
}

} // namespace

// A file that fails to read costs only a warning, and packets taken from it before the failure
// stay in their buckets.
void Par2Reader::AddFile(const std::string& path) {
    try {
        FileSource source(path);
        AddSource(source);
    } catch (const FileError& e) {
        warnings_.push_back("The recovery file \"" + path + "\" cannot be read and is set aside.");
    }
}

void Par2Reader::AddSource(const ByteSource& source) {
    const auto index = static_cast<std::uint32_t>(sources_.size());
    sources_.push_back(source.Name());
    std::size_t setAside = ScanPar2Packets(
        source, [&](Par2ScannedPacket& packet) { Take(packet, index); }, turn_);
    if (setAside > 0)
        warnings_.push_back("The recovery file \"" + source.Name() + "\" holds " +
                            Plural(setAside, "damaged packet") + "; set aside.");
}

// A set that has shown a main packet is kept before one that has not: a main packet may
// take the place of such a set once the room for sets is full.
Par2Reader::Bucket* Par2Reader::BucketFor(const Par2ScannedPacket& packet, std::uint32_t source) {
    for (Bucket& bucket : buckets_)
        if (bucket.setId == packet.setId) return &bucket;
    Bucket* room = nullptr;
    if (buckets_.size() < kMaxSets) {
        room = &buckets_.emplace_back();
    } else if (packet.type == kPar2MainType) {
        for (auto it = buckets_.rbegin(); it != buckets_.rend() && !room; ++it) {
            if (it->main) continue;
            strangers_.insert(it->sources.begin(), it->sources.end());
            pending_ -= it->pending;
            *it = Bucket{};
            room = &*it;
        }
    }
    if (!room) {
        strangers_.insert(source);
        return nullptr;
    }
    room->setId = packet.setId;
    return room;
}

void Par2Reader::Take(Par2ScannedPacket& packet, std::uint32_t source) {
    Bucket* bucket = BucketFor(packet, source);
    if (!bucket) return;
    bucket->sources.insert(source);
    const Par2Id& type = packet.type;
    if (packet.IsRecovery())
        TakeRecovery(*bucket, packet, source);
    else if (type == kPar2MainType)
        TakeMain(*bucket, packet.body);
    else if ((type == kPar2FileDescType || type == kPar2IfscType) && packet.body.size() >= 16)
        TakeFilePacket(*bucket, type, packet.body, source);
}

// The first main packet of a set is its main packet; what came before it of files it does
// not list, and recovery blocks of another size, are let go.
void Par2Reader::TakeMain(Bucket& bucket, std::vector<std::uint8_t>& body) {
    if (bucket.main) return;
    mainOrder_.push_back(bucket.setId);
    bucket.main = std::move(body);
    pending_ -= bucket.pending;
    bucket.pending = 0;
    std::optional<MainPacket> main = ParseMain(*bucket.main);
    if (main) {
        bucket.listed.insert(main->ids.begin(), main->ids.end());
        bucket.blockSize = main->blockSize;
    }
    const auto unlisted = [&](const auto& entry) { return !bucket.listed.count(entry.first); };
    std::erase_if(bucket.descriptions, unlisted);
    std::erase_if(bucket.checksums, unlisted);
    std::erase_if(bucket.crowded,
                  [&](const auto& entry) { return !bucket.listed.count(entry.first.second); });
    std::erase_if(bucket.recovery, [&](const FoundBlock& block) {
        if (!main || block.length - kRecoveryOverhead == bucket.blockSize) return false;
        ++bucket.unfit[block.source];
        return true;
    });
}

// A copy of a body already kept only adds its source. A body left out for lack of room
// leaves its source without a known version of the file, once the file has others.
void Par2Reader::TakeFilePacket(Bucket& bucket, const Par2Id& type, std::vector<std::uint8_t>& body,
                                std::uint32_t source) {
    const bool checksums = type != kPar2FileDescType;
    Variants& packets = checksums ? bucket.checksums : bucket.descriptions;
    const Par2Id id = IdAt(body, 0);
    if (bucket.main && !bucket.listed.count(id)) return;
    auto kept = packets.find(id);
    if (kept != packets.end()) {
        auto same = std::find_if(kept->second.begin(), kept->second.end(),
                                 [&](const Variant& v) { return v.body == body; });
        if (same != kept->second.end()) {
            same->sources.insert(source);
            return;
        }
        if (kept->second.size() >= kMaxVariants) {
            bucket.crowded[{checksums, id}].insert(source);
            return;
        }
    }
    if (!bucket.main) {
        const std::size_t room = body.size() + kEntryRoom;
        if (pending_ + room > kMaxPendingBytes) {
            if (kept != packets.end()) bucket.crowded[{checksums, id}].insert(source);
            return;
        }
        pending_ += room;
        bucket.pending += room;
    }
    packets[id].push_back({std::move(body), {source}});
}

// Recovery data must be one block long, with an exponent the format allows.
void Par2Reader::TakeRecovery(Bucket& bucket, const Par2ScannedPacket& packet,
                              std::uint32_t source) {
    if (packet.exponent > kPar2MaxExponent ||
        (bucket.blockSize && packet.length - kRecoveryOverhead != bucket.blockSize)) {
        ++bucket.unfit[source];
        return;
    }
    if (bucket.copies.empty()) bucket.copies.assign(kPar2MaxExponent + 1, 0);
    if (bucket.copies[packet.exponent] >= kMaxCopies) return;
    ++bucket.copies[packet.exponent];
    bucket.recovery.push_back({packet.exponent, source, packet.offset, packet.length});
}

void Par2Reader::WarnOtherSets(const Bucket& chosen) {
    std::set<std::uint32_t> others = strangers_;
    for (const Bucket& bucket : buckets_)
        if (&bucket != &chosen) others.insert(bucket.sources.begin(), bucket.sources.end());
    for (std::uint32_t source : others)
        warnings_.push_back(chosen.sources.count(source)
                                ? "The recovery file \"" + sources_[source] +
                                      "\" holds packets of another recovery set; set aside."
                                : "The recovery file \"" + sources_[source] +
                                      "\" belongs to another recovery set; set aside.");
}

namespace {

// For one source, the body it holds of each file's packets: the variant's place. A source
// that holds two bodies of one file's packets holds the first.
using Held = std::map<Par2Reader::PacketKey, std::size_t>;

void AddHeld(std::map<std::uint32_t, Held>& held, const Par2Reader::Variants& all, bool checksums) {
    for (const auto& [id, variants] : all)
        for (std::size_t v = 0; v < variants.size(); ++v)
            for (std::uint32_t source : variants[v].sources)
                held[source].emplace(std::pair{checksums, id}, v);
}

bool Agrees(const Held& source, const Held& version) {
    for (const auto& [key, v] : source) {
        auto it = version.find(key);
        if (it != version.end() && it->second != v) return false;
    }
    return true;
}

// The body a version holds for a file: the one its sources hold, or the only one there is.
const std::vector<std::uint8_t>* VersionBody(const Par2Reader::Variants& all, const Par2Id& id,
                                             const std::set<std::uint32_t>& version) {
    auto it = all.find(id);
    if (it == all.end()) return nullptr;
    for (const Par2Reader::Variant& variant : it->second)
        for (std::uint32_t source : variant.sources)
            if (version.count(source)) return &variant.body;
    return it->second.size() == 1 ? &it->second.front().body : nullptr;
}

} // namespace

// Each source joins the first version it agrees with.
std::vector<std::set<std::uint32_t>> Par2Reader::GroupVersions(const Bucket& bucket) {
    std::map<std::uint32_t, Held> held;
    AddHeld(held, bucket.descriptions, false);
    AddHeld(held, bucket.checksums, true);
    std::set<std::uint32_t> aside;
    for (const auto& [key, sources] : bucket.crowded)
        for (std::uint32_t source : sources)
            if (!held[source].count(key)) aside.insert(source);
    struct Version {
        std::set<std::uint32_t> sources;
        Held bodies;
    };
    std::vector<Version> versions;
    for (std::uint32_t source : bucket.sources) {
        if (aside.count(source)) continue;
        const Held& mine = held[source];
        auto version = std::find_if(versions.begin(), versions.end(),
                                    [&](const Version& v) { return Agrees(mine, v.bodies); });
        if (version == versions.end()) {
            if (versions.size() == kMaxVersions) {
                aside.insert(source);
                continue;
            }
            version = versions.emplace(versions.end());
        }
        version->sources.insert(source);
        version->bodies.insert(mine.begin(), mine.end());
    }
    if (versions.size() > 1)
        warnings_.push_back("The recovery files describe the set's files in " +
                            std::to_string(versions.size()) +
                            " different ways; they are not mixed.");
    for (std::uint32_t source : aside)
        warnings_.push_back("The recovery file \"" + sources_[source] +
                            "\" describes the set's files in yet another way; set aside.");
    std::vector<std::set<std::uint32_t>> groups;
    for (Version& version : versions)
        groups.push_back(std::move(version.sources));
    return groups;
}

bool Par2Reader::FillFiles(Par2ReadSet& set, const Bucket& bucket, const std::vector<Par2Id>& ids,
                           const std::set<std::uint32_t>& version) {
    std::uint64_t blocks = 0;
    for (const Par2Id& id : ids) {
        Par2FileEntry file;
        file.id = id;
        const std::vector<std::uint8_t>* desc = VersionBody(bucket.descriptions, id, version);
        if (!desc || !ParseDescription(*desc, file)) {
            warnings_.push_back("The recovery files lack the description of a file of the set.");
            return false;
        }
        if (const std::vector<std::uint8_t>* sums = VersionBody(bucket.checksums, id, version))
            ParseChecksums(*sums, set.BlockCount(file), file);
        blocks += set.BlockCount(file);
        set.files.push_back(std::move(file));
        if (blocks > kPar2MaxInputBlocks) {
            warnings_.push_back("The recovery files describe more blocks than PAR2 allows.");
            return false;
        }
    }
    return true;
}

void Par2Reader::FillRecovery(Par2ReadSet& set, const Bucket& bucket,
                              const std::set<std::uint32_t>& version) {
    std::size_t wrong = 0;
    for (const auto& [source, count] : bucket.unfit)
        if (version.count(source)) wrong += count;
    for (const FoundBlock& block : bucket.recovery) {
        if (!version.count(block.source)) continue;
        if (block.length - kRecoveryOverhead == set.blockSize)
            set.recovery.push_back(
                {block.exponent, sources_[block.source], block.offset, block.length});
        else
            ++wrong;
    }
    if (wrong > 0)
        warnings_.push_back("The recovery files hold " + Plural(wrong, "recovery block") +
                            " that do not fit the set; set aside.");
}

std::optional<Par2ReadSet> Par2Reader::Finish() {
    std::vector<Par2ReadSet> versions = FinishVersions();
    if (versions.empty()) return std::nullopt;
    return std::move(versions.front());
}

std::vector<Par2ReadSet> Par2Reader::FinishVersions() {
    for (const Par2Id& id : mainOrder_) {
        auto bucket = std::find_if(buckets_.begin(), buckets_.end(),
                                   [&](const Bucket& b) { return b.setId == id; });
        if (bucket == buckets_.end()) continue;
        std::optional<MainPacket> main = ParseMain(*bucket->main);
        if (!main) continue;
        WarnOtherSets(*bucket);
        std::vector<std::set<std::uint32_t>> groups = GroupVersions(*bucket);
        std::vector<Par2ReadSet> versions;
        for (const std::set<std::uint32_t>& group : groups) {
            Par2ReadSet set;
            set.setId = id;
            set.blockSize = main->blockSize;
            if (!FillFiles(set, *bucket, main->ids, group)) {
                if (versions.empty() && groups.size() == 1) return {};
                continue;
            }
            FillRecovery(set, *bucket, group);
            versions.push_back(std::move(set));
        }
        return versions;
    }
    warnings_.push_back("The recovery files hold no usable main packet.");
    return {};
}

} // namespace parvex
