#include "SliceWriter.h"

#include "BatchFile.h"
#include "ChunkCopier.h"
#include "FileLookup.h"
#include "FileStream.h"
#include "Host.h"
#include "SliceExtras.h"
#include "SourceWatch.h"
#include "SysUtils.h"
#include "TargetChecks.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace parvex {

namespace {

[[noreturn]] void RaiseFileError(const FileError& e) {
    RaiseComposed(std::string("Error ") + WordsOf(e.op).gerund + " \"" + e.path + "\":\n" +
                  SysErrorMessage(e.code));
}

// The source and every file this run has created so far: a new name that leads to one of
// them (a link made before or during the run) must not truncate it.
using WrittenFiles = FileIdSet;

// found is what the checks recorded at the name; it holds for this one create.
FileStream CreateOrRaise(const std::string& path, std::optional<ExpectedFile>& found,
                         WrittenFiles& files, std::int32_t id) {
    try {
        FileStream stream = FileStream::Create(path, found ? *found : ExpectedAt(path), &files);
        found.reset();
        // A file just created is no other file of the job; only one opened is recorded.
        if (stream.Info().id.node != 0) files.insert(stream.Info().id);
        return stream;
    } catch (const FileError& e) {
        RaiseFileFailure(id, e);
    }
}

// The checksum file, the join script and the recovery files are put in place by a rename, which
// never writes through what stands at the name; still, a link, a folder or the source itself there
// is refused before the first slice, like any other target.
void CheckExtrasBeforeWriting(const SliceJob& job, const FileInfo& source,
                              const WriteOptions& options) {
    const std::vector<ExtraFile> planned = SliceExtras::Planned(job, options);
    if (planned.empty()) return;
    // As for the slices, names that lead to the source or to one another are refused.
    FileIdSet seen{source.id};
    auto add = [&](const std::string& path) {
        FileInfo info;
        return EntryInfo(path, info) != 0 || seen.insert(info.id).second;
    };
    for (const SliceTarget* t = job.targets; t; t = t->next)
        add(t->fileName);
    add(job.batchPath);
    for (const ExtraFile& extra : planned) {
        RefuseWindowsNames(ExtractFileName(extra.path));
        // Found too long only after the last slice, it would leave a set without its files.
        long nameMax = Lookup().NameMax(LookupFolder(extra.path));
        if (nameMax > 0 && ExtractFileName(extra.path).size() > static_cast<std::size_t>(nameMax))
            RaiseComposed("Unable to create " + std::string(extra.what) + " \"" + extra.path +
                          "\":\n" + SysErrorMessage(ENAMETOOLONG));
        FileInfo info;
        if (EntryInfo(extra.path, info) != 0) continue;
        if (!info.IsRegular() || !seen.insert(info.id).second)
            RaiseComposed("Unable to create " + std::string(extra.what) + " \"" + extra.path +
                          "\".");
    }
}

void Notify(SliceJob& job, SliceTarget& target, std::int64_t wParam, Host& host) {
    SendMessage(job.notifyWindow, WM_SLICE_PROGRESS, static_cast<std::intptr_t>(wParam),
                reinterpret_cast<std::intptr_t>(&target));
    host.ProcessMessages();
}

std::int64_t CopySlice(SliceJob& job, SliceTarget& target, FileStream& source, WrittenFiles& files,
                       ChunkCopier& copier, const volatile bool* cancelFlag, Host& host) {
    FileStream slice = CreateOrRaise(target.fileName, target.found, files, idCreateSliceFailed);
    target.created = true;
    copier.SeekSource(source, target.start);
    std::int64_t written = 0;
    std::int64_t chunk = std::min(target.size, kCopyBufferSize);
    Notify(job, target, chunk, host);
    do {
        std::int64_t n = copier.Copy(source, slice, chunk);
        written += n;
        target.lastChunk = static_cast<std::int32_t>(n);
        chunk = n;
        if (target.size - written < chunk) chunk = target.size - written;
        Notify(job, target, 0, host);
    } while (chunk > 0 && !*cancelFlag);
    slice.Close();
    return written;
}

void WriteAll(SliceJob& job, FileStream& source, const volatile bool* cancelFlag, Host& host,
              ChunkCopier& copier, SliceExtras& extras) {
    std::optional<FileStream> batchStream;
    std::optional<BatchFile> batch;
    WrittenFiles files{source.Info().id};
    if (job.targets->next) {
        batchStream.emplace(
            CreateOrRaise(job.batchPath, job.batchFound, files, idCreateBatchFailed));
        job.batchCreated = true;
        batch.emplace(*batchStream, job.sourceName, ScriptNeedsUtf8(job.sourceName, job.targets));
        batch->WriteHeader();
    }
    for (SliceTarget* t = job.targets; t && !*cancelFlag; t = t->next) {
        extras.SliceDone(*t, CopySlice(job, *t, source, files, copier, cancelFlag, host));
        // After a cancel no entry follows: a "+ " before the tail would turn the output
        // name into one more input, and copy would then append into the first slice.
        if (batch) batch->WriteEntry(*t, t->next && !*cancelFlag);
    }
    if (batch) {
        batch->WriteTail();
        batchStream->Close();
    }
    if (!*cancelFlag) extras.Write(job);
}

} // namespace

void WriteSlices(SliceJob& job, const volatile bool* cancelFlag, Host& host,
                 const WriteOptions& options) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
    if (!buffer) RaiseOutOfMemory(__FILE__, __LINE__);
    if (!job.targets) RaiseJobError(idNoSliceName);
    std::optional<FileStream> source;
    try {
        source.emplace(FileStream::OpenRead(job.sourcePath));
    } catch (const FileError& e) {
        RaiseFileFailure(idOpenSourceFailed, e);
    }
    CheckTargetsBeforeWriting(job, source->Info());
    CheckExtrasBeforeWriting(job, source->Info(), options);
    RemoveStaleSetFiles(job);
    ChunkCopier copier(buffer.get(), kCopyBufferSize, options.copyPath == CopyPath::Auto);
    std::optional<SliceExtras> extras;
    try {
        extras.emplace(job, options, &*source);
    } catch (const FileError& e) {
        RaiseFileError(e);
    }
    copier.HashThrough(extras->Hasher());
    std::int64_t planEnd = 0;
    for (const SliceTarget* t = job.targets; t; t = t->next)
        planEnd = std::max(planEnd, t->start + t->size);
    copier.ReadAheadUpTo(planEnd);
    try {
        WriteAll(job, *source, cancelFlag, host, copier, *extras);
        job.sourceChanged = !*cancelFlag && SourceChanged(*source, job.sourceSize);
        source->Close();
    } catch (...) {
        // A script without its tail would append into the first slice when run.
        if (job.batchCreated && DeleteFile(job.batchPath)) job.batchCreated = false;
        // Checksums and a join script belong to a whole set only.
        SliceExtras::DeleteCreated(job);
        try {
            throw;
        } catch (const FileError& e) {
            RaiseFileError(e);
        }
    }
}

} // namespace parvex
