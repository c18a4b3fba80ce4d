#include "Cleanup.h"

#include "SysUtils.h"

#include <sys/stat.h>

namespace parvex {

namespace {

bool SameFile(const std::string& a, const struct stat& b) {
    struct stat st {};
    return ::stat(a.c_str(), &st) == 0 && FileIdOf(st) == FileIdOf(b);
}

} // namespace

std::vector<std::string> FilesOfThisRun(const SliceJob& job) {
    std::vector<std::string> files;
    if (job.batchCreated && job.targets && job.targets->next) files.push_back(job.batchPath);
    files.insert(files.end(), job.createdExtras.begin(), job.createdExtras.end());
    for (const SliceTarget* t = job.targets; t; t = t->next)
        if (t->created) files.push_back(t->fileName);
    // The checks before writing refuse every name that leads to the source; this guards
    // the one file that must survive anything.
    struct stat source {};
    if (::stat(job.sourcePath.c_str(), &source) == 0)
        std::erase_if(files, [&](const std::string& f) {
            return f == job.sourcePath || SameFile(f, source);
        });
    return files;
}

bool WroteAnyFile(const SliceJob& job) {
    return !FilesOfThisRun(job).empty();
}

void DeleteFilesOfThisRun(SliceJob& job) {
    for (const std::string& file : FilesOfThisRun(job))
        DeleteFile(file);
    job.batchCreated = false;
    job.createdExtras.clear();
    for (SliceTarget* t = job.targets; t; t = t->next)
        t->created = false;
}

} // namespace parvex
