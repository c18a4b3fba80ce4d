#include "SliceWriter.h"

#include "BatchFile.h"
#include "ChunkCopier.h"
#include "FileStream.h"
#include "FolderEntries.h"
#include "Host.h"
#include "SliceExtras.h"
#include "SysUtils.h"

#include <csignal>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>

namespace parvex {

namespace {

CopyPath gCopyPath = CopyPath::Auto;

[[noreturn]] void RaiseFileError(const FileError& e) {
    const char* what = "Error using";
    switch (e.op) {
    case FileError::Op::Read:
        what = "Error reading";
        break;
    case FileError::Op::Write:
        what = "Error writing";
        break;
    case FileError::Op::Close:
        what = "Error closing";
        break;
    case FileError::Op::Seek:
        what = "Error seeking in";
        break;
    case FileError::Op::Create:
        what = "Error creating";
        break;
    default:
        break;
    }
    RaiseComposed(std::string(what) + " \"" + e.path + "\":\n" + SysErrorMessage(e.code));
}

// Everything that can be known before a file is touched is checked first, so that a
// refused job leaves every file as it was.
void CheckTargetsBeforeWriting(const SliceJob& job, const struct stat& source,
                               const WriteOptions& options) {
    const bool hasBatch = job.targets->next != nullptr;
    auto refuseBatchName = [](const char* what, const std::string& name) {
        if (!IsBatchSafeName(name))
            RaiseComposed(std::string("The ") + what + " \"" + name +
                          "\" can't be used in the batch file to reassemble slices:\n"
                          "it holds a character that Windows file names can't hold.");
    };
    if (hasBatch) {
        for (const SliceTarget* t = job.targets; t; t = t->next)
            refuseBatchName("slice name", ExtractFileName(t->fileName));
        refuseBatchName("source file name", job.sourceName);
    }
    // Existing names that lead to the source or to one another (links) would make one
    // file's data overwrite another's.
    FileIdSet seen{FileIdOf(source)};
    FolderEntries entries;
    auto refused = [&](const std::string& path) {
        struct stat st {};
        if (!entries.MayExist(path) || ::stat(path.c_str(), &st) != 0) return false;
        bool clash = !seen.insert(FileIdOf(st)).second;
        return clash || !S_ISREG(st.st_mode);
    };
    for (const SliceTarget* t = job.targets; t; t = t->next)
        if (refused(t->fileName)) RaiseJobError(idCreateSliceFailed);
    if (hasBatch && refused(job.batchPath)) RaiseJobError(idCreateBatchFailed);
    for (const ExtraFile& extra : SliceExtras::Planned(job, options))
        if (refused(extra.path))
            RaiseComposed("Unable to create " + std::string(extra.what) + " \"" + extra.path +
                          "\".");
}

// The source and every file this run has created so far: a new name that leads to one of
// them (a link made before or during the run) must not truncate it.
using WrittenFiles = FileIdSet;

FileStream CreateOrRaise(const std::string& path, WrittenFiles& files, std::int32_t id) {
    try {
        FileStream stream = FileStream::Create(path, &files);
        files.insert(FileIdOf(stream.Stat()));
        return stream;
    } catch (const FileError&) {
        RaiseJobError(id);
    }
}

void Notify(SliceJob& job, SliceTarget& target, std::int64_t wParam, Host& host) {
    SendMessage(job.notifyWindow, WM_SLICE_PROGRESS, static_cast<std::intptr_t>(wParam),
                reinterpret_cast<std::intptr_t>(&target));
    host.ProcessMessages();
}

std::int64_t CopySlice(SliceJob& job, SliceTarget& target, FileStream& source, WrittenFiles& files,
                       ChunkCopier& copier, const volatile bool* cancelFlag, Host& host) {
    FileStream slice = CreateOrRaise(target.fileName, files, idCreateSliceFailed);
    target.created = true;
    source.Seek(target.start);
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

void IgnoreFileSizeSignal() {
    // Past a file-size limit the kernel would kill the program; ignored, the write fails
    // with EFBIG and the job ends with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
}

void WriteAll(SliceJob& job, FileStream& source, const volatile bool* cancelFlag, Host& host,
              ChunkCopier& copier, SliceExtras& extras) {
    std::optional<FileStream> batchStream;
    std::optional<BatchFile> batch;
    WrittenFiles files{FileIdOf(source.Stat())};
    if (job.targets->next) {
        batchStream.emplace(CreateOrRaise(job.batchPath, files, idCreateBatchFailed));
        job.batchCreated = true;
        batch.emplace(*batchStream, job.sourceName);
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

void SetCopyPath(CopyPath path) {
    gCopyPath = path;
}

void WriteSlices(SliceJob& job, const volatile bool* cancelFlag, Host& host,
                 const WriteOptions& options) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
    if (!buffer) RaiseOutOfMemory(__FILE__, __LINE__);
    if (!job.targets) RaiseJobError(idNoSliceName);
    IgnoreFileSizeSignal();
    std::optional<FileStream> source;
    try {
        source.emplace(FileStream::OpenRead(job.sourcePath));
    } catch (const FileError&) {
        RaiseJobError(idOpenSourceFailed);
    }
    CheckTargetsBeforeWriting(job, source->Stat(), options);
    const bool kernelCopy = gCopyPath == CopyPath::Auto && options.copyPath == CopyPath::Auto;
    ChunkCopier copier(buffer.get(), kCopyBufferSize, kernelCopy);
    SliceExtras extras(job, options);
    copier.HashThrough(extras.Hasher());
    try {
        WriteAll(job, *source, cancelFlag, host, copier, extras);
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
