/*
 * Compares the open source's recorded stat with a fresh one and probes for bytes past the planned
 * end; the stored result later decides whether a warning box appears.
 */
#include "SourceWatch.h"

#include "FileStream.h"
#include "Host.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace parvex {

namespace {

// Reads at an explicit offset, which leaves the descriptor's position alone; end of file and
// errors other than EINTR count as no bytes.
bool BytesFollow(int fd, std::int64_t size) {
    char byte = 0;
    ssize_t n = 0;
    do
        n = ::pread(fd, &byte, 1, static_cast<off_t>(size));
    while (n < 0 && errno == EINTR);
    return n > 0;
}

} // namespace

bool SourceChanged(const FileStream& source, std::int64_t plannedSize) {
    const struct stat& opened = source.Stat();
    struct stat now {};
    // Without fresh figures the source counts as unchanged.
    if (::fstat(source.Handle(), &now) != 0) return false;
    return opened.st_size != plannedSize || now.st_size != opened.st_size ||
           now.st_mtim.tv_sec != opened.st_mtim.tv_sec ||
           now.st_mtim.tv_nsec != opened.st_mtim.tv_nsec ||
           BytesFollow(source.Handle(), plannedSize);
}

void WarnIfSourceChanged(const SliceJob& job, Host& host) {
    if (job.sourceChanged)
        host.MessageBox(kSourceChangedText, "Warning", MsgButtons::Ok, MsgIcon::Warning);
}

} // namespace parvex
