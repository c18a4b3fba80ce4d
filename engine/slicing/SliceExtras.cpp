/*
 * Decides which files go beside the slices, gathers what they need while the slices are copied,
 * and puts them in place at the end. Planned is the one list that the checks, the report and the
 * writer share. An object is built after planning, its hasher sees the copied chunks, SliceDone
 * follows each slice and Write comes once after the last. One short slice turns off all the
 * writing, because these files describe a complete set.
 */
#include "SliceExtras.h"

#include "ChecksumFile.h"
#include "FileStream.h"
#include "Par2Constants.h"
#include "PublishFile.h"
#include "ShScript.h"
#include "SysUtils.h"

#include <algorithm>
#include <stdexcept>

namespace parvex {

namespace {

// Names without folders, in list order; Write pairs them with the digests by position.
std::vector<std::string> SliceNames(const SliceJob& job) {
    std::vector<std::string> names;
    for (const SliceTarget* t = job.targets; t; t = t->next)
        names.push_back(ExtractFileName(t->fileName));
    return names;
}

} // namespace

std::vector<ExtraFile> SliceExtras::Planned(const SliceJob& job, const WriteOptions& options) {
    std::vector<ExtraFile> files;
    if (!job.targets || !job.targets->next) return files;
    if (options.checksumFile)
        files.push_back({ExtraFile::Kind::Checksums, ChecksumFilePath(job.batchPath),
                         "checksum file", " Checksum file: "});
    if (options.joinScript)
        files.push_back({ExtraFile::Kind::JoinScript, JoinScriptPath(job.batchPath), "join script",
                         " Join script: "});
    // With too many slices the recovery files are left out here without an error; CheckRecovery is
    // what tells the user.
    const bool recoverable = CountTargets(job.targets) <= std::int32_t{kPar2MaxInputBlocks};
    if (options.recoveryBlocks > 0 && recoverable)
        for (const Par2PlannedFile& f : RecoveryWriter::Plan(job, options.recoveryBlocks))
            files.push_back({ExtraFile::Kind::Recovery, f.path, "recovery file",
                             " Recovery file: ", static_cast<std::int64_t>(f.size)});
    return files;
}

// Needs the planned targets, as the limits are on their number. A single-slice job ignores the
// option instead of being refused. With 5 slices, 5 recovery blocks pass and 6 are refused.
void SliceExtras::CheckRecovery(const SliceJob& job, const WriteOptions& options) {
    if (options.recoveryBlocks == 0 || job.mode == jmSingle) return;
    const std::int32_t slices = CountTargets(job.targets);
    if (slices < 2) RaiseComposed("Recovery files need two or more slices.");
    if (static_cast<std::size_t>(slices) > kPar2MaxInputBlocks)
        RaiseComposed("Recovery files cover at most " + std::to_string(kPar2MaxInputBlocks) +
                      " slices; this job has " + std::to_string(slices) + ".");
    if (options.recoveryBlocks > static_cast<std::uint32_t>(slices))
        RaiseComposed("Recovery files can rebuild at most as many slices as there are (" +
                      std::to_string(slices) + "); " + std::to_string(options.recoveryBlocks) +
                      " were asked for.");
}

// Works from planned_ and not from the options, so nothing is hashed or encoded for a file that
// will not be written.
SliceExtras::SliceExtras(const SliceJob& job, const WriteOptions& options, const FileStream* source)
    : planned_(Planned(job, options)) {
    auto has = [&](ExtraFile::Kind kind) {
        return std::any_of(planned_.begin(), planned_.end(),
                           [&](const ExtraFile& f) { return f.kind == kind; });
    };
    checksums_ = has(ExtraFile::Kind::Checksums);
    std::vector<ChunkConsumer*> consumers;
    std::size_t ring = StreamHasher::kRingChunks;
    if (has(ExtraFile::Kind::Recovery)) {
        try {
            recovery_.emplace(job, options.recoveryBlocks, source);
        } catch (const std::bad_alloc&) {
            RaiseOutOfMemory(__FILE__, __LINE__);
        }
        // These pointers come from recovery_, which must therefore exist before the hasher and
        // outlive it.
        consumers = recovery_->Consumers();
        ring = recovery_->RingChunks();
    }
    // With a join script alone there is nothing to hash; hasher_ stays empty and Hasher() returns
    // null.
    if (!checksums_ && consumers.empty()) return;
    hasher_.emplace(checksums_, static_cast<std::size_t>(CountTargets(job.targets)),
                    std::move(consumers), checksums_, ring);
}

// Once allWhole_ is false it stays so, and Stop is called just once. A slice cut off by a cancel
// arrives here as short too.
void SliceExtras::SliceDone(const SliceTarget& target, std::int64_t written) {
    if (written != target.size && allWhole_) {
        allWhole_ = false;
        if (hasher_) hasher_->Stop(); // nothing will be written, so the hashes can stop
    }
    if (hasher_) hasher_->Submit(0, true);
}

void SliceExtras::WriteRecovery(SliceJob& job) {
    try {
        // A FileError passes unchanged so that WriteSlices can word it with its path and system
        // code; another runtime_error has only its text to show.
        recovery_->Publish(job.createdExtras);
    } catch (const FileError&) {
        throw;
    } catch (const std::runtime_error& e) {
        RaiseComposed(e.what());
    }
}

void SliceExtras::Write(SliceJob& job) {
    if (!allWhole_ || planned_.empty()) return;
    const std::vector<std::string> names = SliceNames(job);
    // Waits for every hash and sum; the whole stream's digest serves the checksum file.
    const Sha256::Digest whole = hasher_ ? hasher_->Finish() : Sha256::Digest{};
    // Must follow Finish, since the hasher's threads feed the encoder. The loop below then skips
    // the recovery entries.
    if (recovery_) WriteRecovery(job);
    for (const ExtraFile& file : planned_) {
        std::string text;
        FileMode mode = 0666;
        if (file.kind == ExtraFile::Kind::Recovery) continue;
        if (file.kind == ExtraFile::Kind::Checksums) {
            const std::vector<Sha256::Digest> digests = hasher_->TakeSliceDigests();
            // A line missing from the checksum file would pass for a set of fewer slices.
            if (digests.size() != names.size())
                RaiseComposed("The checksums of the slices are incomplete; no checksum file "
                              "was written.");
            text = ChecksumFileText(names, digests, job.sourceName, whole);
        } else {
            text =
                JoinScriptText(job.sourceName, names,
                               checksums_ ? ExtractFileName(ChecksumFilePath(job.batchPath)) : "");
            // A script needs the execute bits to be run directly; the checksum file keeps 0666.
            mode = 0777;
        }
        PublishText(file.path, text, mode, PublishFile::Replace::Any);
        // Recorded only after publishing succeeds, so that DeleteCreated never removes a file this
        // run did not put there.
        job.createdExtras.push_back(file.path);
    }
}

void SliceExtras::DeleteCreated(SliceJob& job) {
    auto& files = job.createdExtras;
    // The predicate itself deletes. A path that could not be deleted stays listed: if only b fails
    // among a, b and c, the list ends as b.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& path) { return DeleteFile(path); }),
                files.end());
}

} // namespace parvex
