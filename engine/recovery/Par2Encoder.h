#pragma once

#include "ChunkConsumer.h"
#include "Crc32.h"
#include "Md5.h"
#include "Par2Set.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace parvex {

class FileStream;

// The memory the running sums of one run may take: a quarter of the machine's physical memory
// (256 MiB where the system does not tell). A test sets less to take the striped path.
std::uint64_t& Par2SumBudget();

// Where each file of the set lies in the source, for the stripes read again after the stream.
struct Par2SourceFiles {
    const FileStream* source = nullptr;
    std::vector<std::uint64_t> starts; // in the set's order of files
};

// Takes the set's files as one stream of chunks, in the set's order of files, each file
// ended by a chunk that ends a slice. The consumers share the work on threads of their own:
// two take the MD5s of every other file (so that consecutive files are hashed at once), the
// third each file's CRC32 and the Reed-Solomon sums.
//
// The sums are kept in memory, so that each volume is written once, never read back. When
// all of them do not fit the budget, the memory holds one stripe of every sum: the stream
// fills the first, and WriteSums reads the source again for each of the others. The CRC of
// what was read again, joined to that of the stream's first stripe, must be the stream's:
// sums of a source that changed meanwhile would not rebuild the slices.
class Par2Encoder {
  public:
    // exponents: of each recovery block. budget: bytes of memory for the sums and the ring
    // of chunks that feeds them (ringBytes of it).
    Par2Encoder(const Par2Set& set, std::vector<std::uint32_t> exponents, Par2SourceFiles files,
                std::uint64_t budget, std::uint64_t ringBytes);
    ~Par2Encoder();
    Par2Encoder(const Par2Encoder&) = delete;
    Par2Encoder& operator=(const Par2Encoder&) = delete;

    std::vector<ChunkConsumer*> Consumers();
    // The width of the stripes; the block size when every sum is kept whole.
    std::uint64_t StripeBytes() const;

    // Once every consumer has taken the whole stream: every file's hashes. Raises what a
    // consumer failed with, or std::runtime_error when the stream was not the set's files (a
    // source that changed under the run).
    std::vector<Par2FileHashes> Finish();

    // After Finish: hands every recovery block's sum to sink, each block's in order from its
    // start, once; sink may be called on several threads at once, for different blocks.
    // Raises what sink raised, FileError for the source, std::runtime_error when it changed.
    using SumSink = std::function<void(std::size_t block, std::uint64_t at, const char* data,
                                       std::size_t bytes)>;
    void WriteSums(const SumSink& sink);

  private:
    class HashPart;
    class SumPart;
    std::vector<std::unique_ptr<HashPart>> hashes_;
    std::unique_ptr<SumPart> sums_;
};

} // namespace parvex
