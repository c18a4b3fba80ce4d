#include "Par2Reader.h"

#include "ByteSource.h"
#include "FileStream.h"
#include "Par2Constants.h"
#include "Par2Scan.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstring>

namespace parvex {

namespace {

constexpr std::size_t kMainFixed = 12;     // block size u64, file count u32
constexpr std::size_t kDescFixed = 56;     // file ID, MD5, MD5 of 16 KiB, length
constexpr std::size_t kChecksumEntry = 20; // MD5 and CRC32 of a block

Par2Id IdAt(const std::vector<std::uint8_t>& body, std::size_t at) {
    Par2Id id{};
    std::memcpy(id.data(), body.data() + at, id.size());
    return id;
}

struct MainPacket {
    std::uint64_t blockSize = 0;
    std::vector<Par2Id> ids; // the recovery set's files only
};

std::optional<MainPacket> ParseMain(const std::vector<std::uint8_t>& body) {
    if (body.size() < kMainFixed || (body.size() - kMainFixed) % 16 != 0) return std::nullopt;
    MainPacket main;
    main.blockSize = ReadLe64(body.data());
    std::uint32_t count = ReadLe32(body.data() + 8);
    std::size_t listed = (body.size() - kMainFixed) / 16;
    if (main.blockSize == 0 || main.blockSize % 4 != 0 || count == 0 || count > listed)
        return std::nullopt;
    for (std::size_t i = 0; i < count; ++i)
        main.ids.push_back(IdAt(body, kMainFixed + 16 * i));
    return main;
}

bool ParseDescription(const std::vector<std::uint8_t>& body, Par2FileEntry& file) {
    if (body.size() < kDescFixed) return false;
    std::memcpy(file.md5.data(), body.data() + 16, 16);
    std::memcpy(file.md5First16k.data(), body.data() + 32, 16);
    file.length = ReadLe64(body.data() + 48);
    file.name.assign(body.begin() + kDescFixed, body.end());
    // The name is padded with zero bytes; a name holds none of its own.
    file.name.erase(std::find(file.name.begin(), file.name.end(), '\0'), file.name.end());
    return file.length <= static_cast<std::uint64_t>(INT64_MAX);
}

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
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

} // namespace

void Par2Reader::AddFile(const std::string& path) {
    try {
        FileSource source(path);
        AddSource(source);
    } catch (const FileError& e) {
        warnings_.push_back("The recovery file \"" + path + "\" cannot be read and is set aside.");
    }
}

void Par2Reader::AddSource(const ByteSource& source) {
    std::size_t setAside =
        ScanPar2Packets(source, [&](Par2ScannedPacket& packet) { Take(packet, source.Name()); });
    if (setAside > 0)
        warnings_.push_back("The recovery file \"" + source.Name() + "\" holds " +
                            Plural(setAside, "damaged packet") + "; set aside.");
}

void Par2Reader::Take(Par2ScannedPacket& packet, const std::string& source) {
    Bucket& bucket = buckets_[packet.setId];
    if (bucket.sources.insert(source).second) bucket.sourceOrder.push_back(source);
    const Par2Id& type = packet.type;
    if (packet.IsRecovery()) {
        bucket.recovery.push_back({packet.exponent, source, packet.offset, packet.length});
    } else if (type == kPar2MainType) {
        if (!bucket.main) mainOrder_.push_back(packet.setId);
        if (!bucket.main) bucket.main = std::move(packet.body);
    } else if ((type == kPar2FileDescType || type == kPar2IfscType) && packet.body.size() >= 16) {
        auto& variants = (type == kPar2FileDescType ? bucket.descriptions
                                                    : bucket.checksums)[IdAt(packet.body, 0)];
        auto same = std::find_if(variants.begin(), variants.end(),
                                 [&](const Variant& v) { return v.body == packet.body; });
        if (same == variants.end()) same = variants.insert(variants.end(), {packet.body, {}});
        same->sources.insert(source);
    }
}

void Par2Reader::WarnOtherSets(const Par2Id& chosen) {
    const std::set<std::string>& ours = buckets_[chosen].sources;
    std::set<std::string> warned;
    for (const auto& [id, bucket] : buckets_) {
        if (id == chosen) continue;
        for (const std::string& source : bucket.sources) {
            if (!warned.insert(source).second) continue;
            warnings_.push_back(ours.count(source)
                                    ? "The recovery file \"" + source +
                                          "\" holds packets of another recovery set; set aside."
                                    : "The recovery file \"" + source +
                                          "\" belongs to another recovery set; set aside.");
        }
    }
}

namespace {

// The body a version holds for a file: the one its sources hold, or the only one there is.
const std::vector<std::uint8_t>* VersionBody(const std::vector<Par2Reader::Variant>* variants,
                                             const std::set<std::string>& version) {
    if (!variants) return nullptr;
    for (const Par2Reader::Variant& variant : *variants)
        for (const std::string& source : variant.sources)
            if (version.count(source)) return &variant.body;
    return variants->size() == 1 ? &variants->front().body : nullptr;
}

const std::vector<Par2Reader::Variant>* Find(const Par2Reader::Variants& all, const Par2Id& id) {
    auto it = all.find(id);
    return it == all.end() ? nullptr : &it->second;
}

// Whether source holds another body than the version's sources for any file.
bool Disagrees(const Par2Reader::Variants& all, const std::string& source,
               const std::set<std::string>& version) {
    for (const auto& [id, variants] : all) {
        const Par2Reader::Variant* theirs = nullptr;
        const Par2Reader::Variant* mine = nullptr;
        for (const Par2Reader::Variant& variant : variants) {
            if (variant.sources.count(source)) mine = &variant;
            for (const std::string& s : variant.sources)
                if (version.count(s)) theirs = &variant;
        }
        if (mine && theirs && mine != theirs) return true;
    }
    return false;
}

} // namespace

bool Par2Reader::FillFiles(Par2ReadSet& set, const Bucket& bucket, const std::vector<Par2Id>& ids,
                           const std::set<std::string>& version) {
    std::uint64_t blocks = 0;
    for (const Par2Id& id : ids) {
        Par2FileEntry file;
        file.id = id;
        const std::vector<std::uint8_t>* desc = VersionBody(Find(bucket.descriptions, id), version);
        if (!desc || !ParseDescription(*desc, file)) {
            warnings_.push_back("The recovery files lack the description of a file of the set.");
            return false;
        }
        if (const std::vector<std::uint8_t>* sums =
                VersionBody(Find(bucket.checksums, id), version))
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

// Recovery data must be one block long, with an exponent the format allows.
void Par2Reader::FillRecovery(Par2ReadSet& set, const Bucket& bucket,
                              const std::set<std::string>& version) {
    std::size_t wrong = 0;
    for (const Par2RecoveryBlock& block : bucket.recovery) {
        if (!version.count(block.path)) continue;
        if (block.packetLength - 68 == set.blockSize && block.exponent <= kPar2MaxExponent)
            set.recovery.push_back(block);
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
        const Bucket& bucket = buckets_[id];
        std::optional<MainPacket> main = ParseMain(*bucket.main);
        if (!main) continue;
        WarnOtherSets(id);
        // Each source joins the first version it agrees with.
        std::vector<std::set<std::string>> groups;
        for (const std::string& source : bucket.sourceOrder) {
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
                return !Disagrees(bucket.descriptions, source, g) &&
                       !Disagrees(bucket.checksums, source, g);
            });
            if (group == groups.end()) group = groups.insert(groups.end(), std::set<std::string>{});
            group->insert(source);
        }
        if (groups.size() > 1)
            warnings_.push_back("The recovery files describe the set's files in " +
                                std::to_string(groups.size()) +
                                " different ways; they are not mixed.");
        std::vector<Par2ReadSet> versions;
        for (const std::set<std::string>& group : groups) {
            Par2ReadSet set;
            set.setId = id;
            set.blockSize = main->blockSize;
            if (!FillFiles(set, bucket, main->ids, group)) {
                if (versions.empty() && groups.size() == 1) return {};
                continue;
            }
            FillRecovery(set, bucket, group);
            versions.push_back(std::move(set));
        }
        return versions;
    }
    warnings_.push_back("The recovery files hold no usable main packet.");
    return {};
}

} // namespace parvex
