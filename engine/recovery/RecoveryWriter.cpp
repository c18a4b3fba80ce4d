/*
 * Describes each slice of a job as a PAR2 input and builds the set, the output files and the
 * encoder from that list. The copy feeds the encoder through the consumers, and publishing first
 * finishes the encoder, then hands its result to the files.
 */
#include "RecoveryWriter.h"

#include "FileStream.h"
#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace parvex {

namespace {

constexpr std::int64_t k16k = 16384;

// Reads at absolute offsets, so the descriptor's own position never moves. Short reads are
// gathered until min(size, 16384) bytes are in: a slice of 5000 bytes is hashed over those 5000.
Md5::Digest First16k(int fd, const SliceTarget& target, const std::string& sourcePath) {
    char buffer[k16k];
    const std::int64_t wanted = std::min(target.size, k16k);
    std::int64_t done = 0;
    while (done < wanted) {
        ssize_t n = ::pread(fd, buffer + done, static_cast<std::size_t>(wanted - done),
                            static_cast<off_t>(target.start + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw FileError(FileError::Op::Read, FileError::Reason::System, errno, sourcePath);
        if (n == 0) break; // a source that shrank: the encoder will find the slice short
        done += n;
    }
    return Md5::Of(buffer, static_cast<std::size_t>(done));
}

// A negative sourceFd leaves the hashes zeroed, which is how Plan gets by with names and lengths
// alone.
std::vector<Par2Input> Inputs(const SliceJob& job, int sourceFd) {
    std::vector<Par2Input> inputs;
    for (const SliceTarget* t = job.targets; t; t = t->next) {
        Par2Input input{ExtractFileName(t->fileName), static_cast<std::uint64_t>(t->size), {}};
        if (sourceFd >= 0) input.md5First16k = First16k(sourceFd, *t, job.sourcePath);
        inputs.push_back(std::move(input));
    }
    return inputs;
}

} // namespace

// files_ uses set_, and encoder_ uses both, so the members must stay declared in this order.
RecoveryWriter::RecoveryWriter(const SliceJob& job, std::uint32_t blocks, int sourceFd)
    : set_(Inputs(job, sourceFd)), files_(Par2IndexPath(job.batchPath), blocks, set_),
      encoder_(set_, files_.Regions()) {}

std::vector<Par2PlannedFile> RecoveryWriter::Plan(const SliceJob& job, std::uint32_t blocks) {
    return Par2Files::Plan(Par2IndexPath(job.batchPath), blocks, Par2Set(Inputs(job, -1)));
}

std::vector<ChunkConsumer*> RecoveryWriter::Consumers() {
    return {&encoder_.Hashes(), &encoder_.Sums()};
}

void RecoveryWriter::Publish(std::vector<std::string>& published) {
    files_.Publish(encoder_.Finish(), published);
}

} // namespace parvex
