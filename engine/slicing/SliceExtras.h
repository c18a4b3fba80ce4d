#pragma once

#include "RecoveryWriter.h"
#include "SliceJob.h"
#include "StreamHasher.h"
#include "WriteOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace parvex {

// A file a run writes beside its slices after the last one.
struct ExtraFile {
    enum class Kind { Checksums, JoinScript, Recovery };
    Kind kind;
    std::string path;
    const char* what;        // for refusals
    const char* reportLabel; // the report's header line, before the file's name
    std::int64_t size = 0;   // for the space checks, where known in advance
};

// The checksum file, the join script and the recovery files: which a job writes, the hashing
// and encoding for the first and the last, and writing them once every slice is whole.
class SliceExtras {
  public:
    // source: the source the slices are copied from, where recovery files are wanted.
    SliceExtras(const SliceJob& job, const WriteOptions& options,
                const FileStream* source = nullptr);

    // The files the options ask for; none for a job of one slice.
    static std::vector<ExtraFile> Planned(const SliceJob& job, const WriteOptions& options);
    // Refuses recovery files the job cannot have, before anything is asked or written.
    static void CheckRecovery(const SliceJob& job, const WriteOptions& options);

    // Copies and hashes the chunks when a checksum file is wanted; null otherwise.
    StreamHasher* Hasher() { return hasher_ ? &*hasher_ : nullptr; }
    // After each slice: a slice shorter than planned (a source that shrank) writes nothing.
    void SliceDone(const SliceTarget& target, std::int64_t written);
    // After the last slice of a run that was not cancelled. Each file is recorded in
    // job.createdExtras once it is in place; failures leave as FileError.
    void Write(SliceJob& job);
    // After an error: deletes what job.createdExtras names and forgets each file deleted.
    static void DeleteCreated(SliceJob& job);

  private:
    void WriteRecovery(SliceJob& job);

    std::vector<ExtraFile> planned_;
    bool checksums_ = false;
    bool allWhole_ = true;
    // Before the hasher: its threads feed the encoder, so they must end first.
    std::optional<RecoveryWriter> recovery_;
    std::optional<StreamHasher> hasher_;
};

} // namespace parvex
