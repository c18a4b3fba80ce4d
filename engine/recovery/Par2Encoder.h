#pragma once

#include "ChunkConsumer.h"
#include "Crc32.h"
#include "Md5.h"
#include "Par2Set.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace parvex {

class FileStream;

// Where the running sum of one recovery block lives: a file open for reading and writing,
// the block's offset in it and its exponent. path names the file in messages.
struct Par2Region {
    FileStream* file = nullptr;
    std::uint64_t offset = 0;
    std::uint32_t exponent = 0;
    std::string path;
};

// Takes the set's files as one stream of chunks, in the set's order of files, each file
// ended by a chunk that ends a slice. Two consumers share the work on two threads: one
// takes each file's MD5s, the other its CRC32 and the Reed-Solomon sums. The sums are kept
// in the regions, not in memory: a block may be as large as a slice (gigabytes), so each
// chunk adds its part to what the region holds at the same place, read and written back.
class Par2Encoder {
  public:
    Par2Encoder(const Par2Set& set, std::vector<Par2Region> regions);
    ~Par2Encoder();
    Par2Encoder(const Par2Encoder&) = delete;
    Par2Encoder& operator=(const Par2Encoder&) = delete;

    ChunkConsumer& Hashes();
    ChunkConsumer& Sums();

    // Once both consumers have taken the whole stream: every file's hashes. Raises what a
    // consumer failed with (FileError for a region), or std::runtime_error when the stream
    // was not the set's files (a source that changed under the run).
    std::vector<Par2FileHashes> Finish();

  private:
    class HashPart;
    class SumPart;
    std::unique_ptr<HashPart> hashes_;
    std::unique_ptr<SumPart> sums_;
};

} // namespace parvex
