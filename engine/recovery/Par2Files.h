#pragma once

#include "Par2Encoder.h"
#include "Par2Naming.h"
#include "Par2Set.h"
#include "Par2TempFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace parvex {

// A file of the set as planned: its name and how large it will be.
struct Par2PlannedFile {
    std::string path;
    std::uint64_t size = 0;
};

// The index and the recovery volumes of one set. The volumes are made at once under hidden
// names, each laid out as it will be: every recovery packet followed by the critical
// packets (so that any one volume is enough to find the set), the creator packet last. The
// encoder's sums go to their recovery packets' places once, each block's in order, hashed on
// the way; Publish then fills in the headers and the critical packets and gives every file
// its name.
class Par2Files {
  public:
    Par2Files(const std::string& indexPath, std::uint32_t blocks, const Par2Set& set);

    // The index first, then the volumes.
    static std::vector<Par2PlannedFile> Plan(const std::string& indexPath, std::uint32_t blocks,
                                             const Par2Set& set);
    // The exponent of each recovery block, 0 to blocks - 1.
    std::vector<std::uint32_t> Exponents() const;
    // The bytes [at, at + bytes) of a block's sum, which must follow those given before.
    void AddSum(std::size_t block, std::uint64_t at, const char* data, std::size_t bytes);
    // published receives each path once the file carries its name: on a failure it names
    // what is already there. Failures leave as FileError.
    void Publish(const std::vector<Par2FileHashes>& hashes, std::vector<std::string>& published);

  private:
    std::uint64_t PacketStride() const;
    void FinishVolume(std::size_t v, const std::vector<std::uint8_t>& critical,
                      const std::vector<std::uint8_t>& creator);
    void WriteRecoveryHeader(Par2TempFile& file, std::uint64_t at, std::size_t block);

    // Where a recovery block's packet is.
    struct Place {
        std::size_t volume;
        std::uint64_t at;
    };
    std::string indexPath_;
    const Par2Set& set_;
    std::vector<Par2Volume> volumes_;
    std::vector<std::unique_ptr<Par2TempFile>> files_;
    std::vector<Place> places_;
    std::vector<std::uint32_t> exponents_;
    std::vector<Md5> packetHashes_; // of each block's packet, fed as its sum comes
};

} // namespace parvex
