#include "SliceExtras.h"

#include "ChecksumFile.h"
#include "ReplaceFile.h"
#include "ShScript.h"
#include "SysUtils.h"

#include <algorithm>

namespace parvex {

namespace {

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
    return files;
}

SliceExtras::SliceExtras(const SliceJob& job, const WriteOptions& options)
    : planned_(Planned(job, options)) {
    checksums_ = std::any_of(planned_.begin(), planned_.end(), [](const ExtraFile& f) {
        return f.kind == ExtraFile::Kind::Checksums;
    });
    if (!checksums_) return;
    hasher_.emplace(true, static_cast<std::size_t>(CountTargets(job.targets)));
}

void SliceExtras::SliceDone(const SliceTarget& target, std::int64_t written) {
    if (written != target.size && allWhole_) {
        allWhole_ = false;
        if (hasher_) hasher_->Stop(); // nothing will be written, so the hashes can stop
    }
    if (hasher_) hasher_->Submit(0, true);
}

void SliceExtras::Write(SliceJob& job) {
    if (!allWhole_ || planned_.empty()) return;
    const std::vector<std::string> names = SliceNames(job);
    for (const ExtraFile& file : planned_) {
        std::string text;
        mode_t mode = 0666;
        if (file.kind == ExtraFile::Kind::Checksums) {
            const Sha256::Digest whole = hasher_->Finish();
            text = ChecksumFileText(names, hasher_->TakeSliceDigests(), job.sourceName, whole);
        } else {
            text =
                JoinScriptText(job.sourceName, names,
                               checksums_ ? ExtractFileName(ChecksumFilePath(job.batchPath)) : "");
            mode = 0777;
        }
        ReplaceFileWith(file.path, text, mode);
        job.createdExtras.push_back(file.path);
    }
}

void SliceExtras::DeleteCreated(SliceJob& job) {
    auto& files = job.createdExtras;
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& path) { return DeleteFile(path); }),
                files.end());
}

} // namespace parvex
