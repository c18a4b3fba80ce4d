#pragma once

#include "Par2ReadSet.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace parvex {

class ByteSource;
struct Par2ScannedPacket;

// Gathers the packets of one or more PAR2 files into one recovery set. The set is the one
// whose main packet came first (callers add the index file NAME.par2 first); packets and
// files of another set are set aside with a warning, as are damaged packets and packets
// that contradict the main packet. Nothing here trusts a length before its packet checks,
// what a forged file can make it keep is bounded, and malformed input only ever yields
// warnings.
class Par2Reader {
  public:
    // A file that cannot be read is a warning, not an error: the other files may do.
    void AddFile(const std::string& path);
    void AddSource(const ByteSource& source);
    // Called every few milliseconds while a file is read, for a host's message pump.
    void SetTurn(std::function<void()> turn) { turn_ = std::move(turn); }
    // The set, or none (with a warning saying why) when no usable main packet or no
    // description of one of its files was found.
    std::optional<Par2ReadSet> Finish();
    // The same, as every version of it the files hold. Files of one set ID may describe a
    // file in two ways (a set made again over an earlier one keeps its set ID and file IDs
    // when only bytes past a file's first 16 KiB changed): each version is what a group of
    // files that agree with each other holds, with their recovery blocks only, never a mix.
    // The first is the one the first file belongs to; more than one is a warning. A file
    // that would make more versions than are kept is set aside.
    std::vector<Par2ReadSet> FinishVersions();
    const std::vector<std::string>& Warnings() const { return warnings_; }

    // The distinct bodies of one file's description or checksum packets, and which sources
    // (by number) hold each; a few per file at most.
    struct Variant {
        std::vector<std::uint8_t> body;
        std::set<std::uint32_t> sources;
    };
    using Variants = std::map<Par2Id, std::vector<Variant>>;
    // A file's packets of one kind: checksums or not, and the file ID.
    using PacketKey = std::pair<bool, Par2Id>;

  private:
    // A recovery block as found: its file by number, so that each path is kept once.
    struct FoundBlock {
        std::uint32_t exponent = 0;
        std::uint32_t source = 0;
        std::int64_t offset = 0;
        std::uint64_t length = 0;
    };
    struct Bucket {
        Par2Id setId{};
        std::optional<std::vector<std::uint8_t>> main;
        // The files the main packet lists, once it came: packets of other files are not kept.
        std::set<Par2Id> listed;
        Variants descriptions;
        Variants checksums;
        // The sources that held a body of a file's packets no room was left for: a source
        // that holds no other body of them belongs to no version that can be told.
        std::map<PacketKey, std::set<std::uint32_t>> crowded;
        std::vector<FoundBlock> recovery;
        std::vector<std::uint8_t> copies; // per exponent, once a recovery block came
        // Per source, recovery blocks that cannot belong to the set.
        std::map<std::uint32_t, std::size_t> unfit;
        std::uint64_t blockSize = 0;     // the main packet's, once a usable one came
        std::size_t pending = 0;         // this set's share of pending_
        std::set<std::uint32_t> sources; // in the order they came: numbers only grow
    };
    void Take(Par2ScannedPacket& packet, std::uint32_t source);
    Bucket* BucketFor(const Par2ScannedPacket& packet, std::uint32_t source);
    void TakeMain(Bucket& bucket, std::vector<std::uint8_t>& body);
    void TakeFilePacket(Bucket& bucket, const Par2Id& type, std::vector<std::uint8_t>& body,
                        std::uint32_t source);
    void TakeRecovery(Bucket& bucket, const Par2ScannedPacket& packet, std::uint32_t source);
    void WarnOtherSets(const Bucket& chosen);
    std::vector<std::set<std::uint32_t>> GroupVersions(const Bucket& bucket);
    bool FillFiles(Par2ReadSet& set, const Bucket& bucket, const std::vector<Par2Id>& ids,
                   const std::set<std::uint32_t>& version);
    void FillRecovery(Par2ReadSet& set, const Bucket& bucket,
                      const std::set<std::uint32_t>& version);

    std::vector<std::string> sources_;
    // Files that held packets of a set no bucket was kept for.
    std::set<std::uint32_t> strangers_;
    std::vector<Bucket> buckets_; // in the order their sets came, the index's first
    std::vector<Par2Id> mainOrder_;
    // Bytes of file packets kept before their set's main packet came.
    std::size_t pending_ = 0;
    std::vector<std::string> warnings_;
    std::function<void()> turn_;
};

} // namespace parvex
