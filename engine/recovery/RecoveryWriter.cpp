#include "RecoveryWriter.h"

#include "FileStream.h"
#include "StreamHasher.h"
#include "SysUtils.h"

#include <algorithm>

namespace parvex {

namespace {

constexpr std::int64_t k16k = 16384;
constexpr std::size_t kMinRing = 4;
constexpr std::size_t kMaxRing = 64;

Md5::Digest First16k(const FileStream& source, const SliceTarget& target) {
    char buffer[k16k];
    // Fewer bytes from a source that shrank: the encoder will find the slice short.
    const std::int64_t done = source.ReadAt(target.start, buffer, std::min(target.size, k16k));
    return Md5::Of(buffer, static_cast<std::size_t>(done));
}

std::vector<Par2Input> Inputs(const SliceJob& job, const FileStream* source) {
    std::vector<Par2Input> inputs;
    for (const SliceTarget* t = job.targets; t; t = t->next) {
        Par2Input input{ExtractFileName(t->fileName), static_cast<std::uint64_t>(t->size), {}};
        if (source) input.md5First16k = First16k(*source, *t);
        inputs.push_back(std::move(input));
    }
    return inputs;
}

Par2SourceFiles SourceFiles(const SliceJob& job, const FileStream* source) {
    Par2SourceFiles files{source, {}};
    for (const SliceTarget* t = job.targets; t; t = t->next)
        files.starts.push_back(static_cast<std::uint64_t>(t->start));
    return files;
}

std::size_t RingFor(const Par2Set& set) {
    const std::uint64_t half = set.BlockSize() / 2 / StreamHasher::kChunkSize + 2;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(half, kMinRing, kMaxRing));
}

} // namespace

RecoveryWriter::RecoveryWriter(const SliceJob& job, std::uint32_t blocks, const FileStream* source)
    : set_(Inputs(job, source)), files_(Par2IndexPath(job.batchPath), blocks, set_),
      ringChunks_(RingFor(set_)),
      encoder_(set_, files_.Exponents(), SourceFiles(job, source), Par2SumBudget(),
               ringChunks_ * StreamHasher::kChunkSize) {}

std::vector<Par2PlannedFile> RecoveryWriter::Plan(const SliceJob& job, std::uint32_t blocks) {
    return Par2Files::Plan(Par2IndexPath(job.batchPath), blocks, Par2Set(Inputs(job, nullptr)));
}

std::vector<ChunkConsumer*> RecoveryWriter::Consumers() {
    return encoder_.Consumers();
}

void RecoveryWriter::Publish(std::vector<std::string>& published) {
    const std::vector<Par2FileHashes> hashes = encoder_.Finish();
    encoder_.WriteSums([&](std::size_t block, std::uint64_t at, const char* data,
                           std::size_t bytes) { files_.AddSum(block, at, data, bytes); });
    files_.Publish(hashes, published);
}

} // namespace parvex
