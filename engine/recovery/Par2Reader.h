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
// that contradict the main packet. Nothing here trusts a length beyond the bytes a file
// holds, and malformed input only ever yields warnings.
class Par2Reader {
  public:
    // A file that cannot be read is a warning, not an error: the other files may do.
    void AddFile(const std::string& path);
    void AddSource(const ByteSource& source);
    // The set, or none (with a warning saying why) when no usable main packet or no
    // description of one of its files was found.
    std::optional<Par2ReadSet> Finish();
    // The same, as every version of it the files hold. Files of one set ID may describe a
    // file in two ways (a set made again over an earlier one keeps its set ID and file IDs
    // when only bytes past a file's first 16 KiB changed): each version is what a group of
    // files that agree with each other holds, with their recovery blocks only, never a mix.
    // The first is the one the first file belongs to; more than one is a warning.
    std::vector<Par2ReadSet> FinishVersions();
    const std::vector<std::string>& Warnings() const { return warnings_; }

    // The distinct bodies of one file's description or checksum packets, and which sources
    // hold each.
    struct Variant {
        std::vector<std::uint8_t> body;
        std::set<std::string> sources;
    };
    using Variants = std::map<Par2Id, std::vector<Variant>>;

  private:
    struct Bucket {
        std::optional<std::vector<std::uint8_t>> main;
        Variants descriptions;
        Variants checksums;
        std::vector<Par2RecoveryBlock> recovery;
        std::set<std::string> sources;
        std::vector<std::string> sourceOrder;
    };
    void Take(Par2ScannedPacket& packet, const std::string& source);
    void WarnOtherSets(const Par2Id& chosen);
    bool FillFiles(Par2ReadSet& set, const Bucket& bucket, const std::vector<Par2Id>& ids,
                   const std::set<std::string>& version);
    void FillRecovery(Par2ReadSet& set, const Bucket& bucket, const std::set<std::string>& version);

    std::map<Par2Id, Bucket> buckets_;
    std::vector<Par2Id> mainOrder_;
    std::vector<std::string> warnings_;
};

} // namespace parvex
