#include "RecoveryWriter.h"

#include "FileStream.h"
#include "SysUtils.h"

#include <algorithm>

namespace parvex {

namespace {

constexpr std::int64_t k16k = 16384;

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

} // namespace

RecoveryWriter::RecoveryWriter(const SliceJob& job, std::uint32_t blocks, const FileStream* source)
    : set_(Inputs(job, source)), files_(Par2IndexPath(job.batchPath), blocks, set_),
      encoder_(set_, files_.Regions()) {}

std::vector<Par2PlannedFile> RecoveryWriter::Plan(const SliceJob& job, std::uint32_t blocks) {
    return Par2Files::Plan(Par2IndexPath(job.batchPath), blocks, Par2Set(Inputs(job, nullptr)));
}

std::vector<ChunkConsumer*> RecoveryWriter::Consumers() {
    return {&encoder_.Hashes(), &encoder_.Sums()};
}

void RecoveryWriter::Publish(std::vector<std::string>& published) {
    files_.Publish(encoder_.Finish(), published);
}

} // namespace parvex
