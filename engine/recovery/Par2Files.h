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
// encoder keeps its sums in their recovery packets' places; Publish then fills in the
// headers and the critical packets and gives every file its name.
class Par2Files {
  public:
    Par2Files(const std::string& indexPath, std::uint32_t blocks, const Par2Set& set);

    // The index first, then the volumes.
    static std::vector<Par2PlannedFile> Plan(const std::string& indexPath, std::uint32_t blocks,
                                             const Par2Set& set);
    // Where each recovery block's sum lives, exponents 0 to blocks - 1.
    std::vector<Par2Region> Regions() const;
    // published receives each path once the file carries its name: on a failure it names
    // what is already there. Failures leave as FileError.
    void Publish(const std::vector<Par2FileHashes>& hashes, std::vector<std::string>& published);

  private:
    std::uint64_t PacketStride() const;
    void FinishVolume(std::size_t v, const std::vector<std::uint8_t>& critical,
                      const std::vector<std::uint8_t>& creator);
    void WriteRecoveryHeader(Par2TempFile& file, std::uint64_t at, std::uint32_t exponent);

    std::string indexPath_;
    const Par2Set& set_;
    std::vector<Par2Volume> volumes_;
    std::vector<std::unique_ptr<Par2TempFile>> files_;
};

} // namespace parvex
