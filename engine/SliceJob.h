#pragma once

#include "FileId.h"
#include "JobErrors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace parvex {

class MessageTarget;

enum JobMode : std::uint8_t { jmSingle = 0, jmMaxSize = 1, jmCount = 2 };

// One slice file of the plan; nodes form a singly linked list in slice order.
struct SliceTarget {
    std::string fileName;
    std::int64_t start = 0;
    std::int64_t size = 0;
    std::int32_t lastChunk = 0;
    SliceTarget* next = nullptr;
    // Set by the writer once this run created or truncated the file, so that a clean-up
    // never deletes a file the run did not write.
    bool created = false;
    // What the checks before the run found at the name; the writer creates or truncates
    // exactly that and refuses anything put there since.
    std::optional<ExpectedFile> found;
};

// The one job of a run. Paths are kept whole: a cut path can name another file.
struct SliceJob {
    std::uint8_t mode = jmSingle;
    std::int64_t sourceSize = 0;
    std::int64_t firstByte = 0;
    std::int64_t lastByte = 0;
    std::int64_t sliceSize = 0;
    std::int32_t sliceCount = 0;
    std::string sourcePath;
    std::string sourceName;
    std::string sliceName;
    std::string batchPath;
    SliceTarget* targets = nullptr;
    MessageTarget* notifyWindow = nullptr;
    // Set by the writer while the batch file it created is on disk.
    bool batchCreated = false;
    // What the checks before the run found at batchPath.
    std::optional<ExpectedFile> batchFound;
    // Set files of the slices' name from an earlier run that this run would leave behind
    // (found by the overwrite check, with what stood at each name), removed before the first
    // slice is written.
    std::vector<std::pair<std::string, ExpectedFile>> staleSetFiles;
    // Other files this run created (checksum file, join script), for the clean-up.
    std::vector<std::string> createdExtras;
    // Set by the writer when the source's size or modification time at the end differ from
    // the start, or bytes follow the size the plan was made for.
    bool sourceChanged = false;

    SliceJob() = default;
    SliceJob(const SliceJob&) = delete;
    SliceJob& operator=(const SliceJob&) = delete;
    ~SliceJob();
};

// lastByte - firstByte + 1 without signed overflow for any typed offsets; a range that
// does not fit wraps, and the checks refuse it afterwards.
std::int64_t RangeSize(std::int64_t firstByte, std::int64_t lastByte);

// Frees the target list and sets every field back to zero.
void ResetJob(SliceJob& job);

SliceTarget* AppendTarget(SliceTarget*& head, const std::string& fileName, std::int64_t start,
                          std::int64_t size);
// Appends behind *tail and moves tail on: planners of thousands of slices keep their place
// instead of walking the whole list for every node.
SliceTarget* AppendTargetAt(SliceTarget**& tail, const std::string& fileName, std::int64_t start,
                            std::int64_t size);
SliceTarget** TailLink(SliceTarget*& head);
void FreeTargets(SliceTarget*& head);
int CountTargets(const SliceTarget* head);

} // namespace parvex
