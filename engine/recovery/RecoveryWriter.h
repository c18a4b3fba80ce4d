#pragma once

#include "ChunkConsumer.h"
#include "Par2Encoder.h"
#include "Par2Files.h"
#include "Par2Set.h"
#include "SliceJob.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace parvex {

// The recovery files of one slicing run: NAME.par2 and its volumes, for blocks recovery
// blocks of one slice each. Made before the first slice, fed by the copy, published after
// the last; destroyed unpublished (a cancel, an error) it leaves nothing behind.
class RecoveryWriter {
  public:
    // The slices' first 16 KiB are read from the source now: every file ID, so every
    // block's constant, must be known before the first byte is added to the sums.
    RecoveryWriter(const SliceJob& job, std::uint32_t blocks, const FileStream* source);

    // What a job would write, for the checks and the report: no source is read.
    static std::vector<Par2PlannedFile> Plan(const SliceJob& job, std::uint32_t blocks);

    std::vector<ChunkConsumer*> Consumers();
    // How many chunks the ring that feeds the consumers should hold: about half a slice, so
    // that one file's MD5 can start while the one before it is still being hashed.
    std::size_t RingChunks() const { return ringChunks_; }
    // Once the stream has been taken whole. published: see Par2Files::Publish. Failures
    // leave as FileError, or std::runtime_error when the slices were not what the source
    // held at the start.
    void Publish(std::vector<std::string>& published);

  private:
    Par2Set set_;
    Par2Files files_;
    std::size_t ringChunks_;
    Par2Encoder encoder_;
};

} // namespace parvex
