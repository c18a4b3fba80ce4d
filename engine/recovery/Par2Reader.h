#pragma once

#include "Par2ReadSet.h"

#include <map>
#include <optional>
#include <set>
#include <string>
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
    // The set, or none (with a warning saying why) when no usable main packet or no
    // description of one of its files was found.
    std::optional<Par2ReadSet> Finish();
    const std::vector<std::string>& Warnings() const { return warnings_; }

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
        std::map<Par2Id, std::vector<std::uint8_t>> descriptions;
        std::map<Par2Id, std::vector<std::uint8_t>> checksums;
        std::vector<FoundBlock> recovery;
        std::vector<std::uint8_t> copies; // per exponent, once a recovery block came
        std::size_t unfit = 0;            // recovery blocks that cannot belong to the set
        std::uint64_t blockSize = 0;      // the main packet's, once a usable one came
        std::size_t pending = 0;          // this set's share of pending_
        std::set<std::uint32_t> sources;
    };
    void Take(Par2ScannedPacket& packet, std::uint32_t source);
    Bucket* BucketFor(const Par2ScannedPacket& packet, std::uint32_t source);
    void TakeMain(Bucket& bucket, std::vector<std::uint8_t>& body);
    void TakeFilePacket(Bucket& bucket, const Par2Id& type, std::vector<std::uint8_t>& body);
    void TakeRecovery(Bucket& bucket, const Par2ScannedPacket& packet, std::uint32_t source);
    void WarnOtherSets(const Bucket& chosen);
    bool FillFiles(Par2ReadSet& set, const Bucket& bucket, const std::vector<Par2Id>& ids);
    void FillRecovery(Par2ReadSet& set, const Bucket& bucket);

    std::vector<std::string> sources_;
    // Files that held packets of a set no bucket was kept for.
    std::set<std::uint32_t> strangers_;
    std::vector<Bucket> buckets_; // in the order their sets came, the index's first
    std::vector<Par2Id> mainOrder_;
    // Bytes of file packets kept before their set's main packet came.
    std::size_t pending_ = 0;
    std::vector<std::string> warnings_;
};

} // namespace parvex
