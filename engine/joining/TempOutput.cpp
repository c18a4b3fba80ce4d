/*
 * Builds an output file out of sight and gives it its real name only at the end. The constructor
 * opens an unnamed file, or a hidden one where that is not supported; Commit gives an unnamed file
 * a hidden name, closes the stream and then moves the file into place. tempPath_ ties these steps
 * together: while it is empty there is no name to remove, and otherwise the destructor unlinks it
 * unless committed_ is set. The work happens in the output's own folder because neither a rename
 * nor a hard link can cross file systems.
 */
#include "TempOutput.h"

#include "JoinErrors.h"
#include "SliceJob.h"
#include "SysUtils.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace parvex {

namespace {

bool gAllowUnnamed = true;

// Kernels and file systems without unnamed files answer with one of these.
bool UnnamedUnsupported(int code) {
    return code == EOPNOTSUPP || code == EISDIR || code == EINVAL || code == ENOENT;
}

std::string HiddenName(const std::string& folder) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 random{std::random_device{}()};
    std::string name = folder + ".parvex-join-";
    // Ten draws from 62 characters (sizeof also counts the closing zero byte, hence the minus one)
    // give about 8.4e17 names, so a collision is rare and the callers simply draw again.
    for (int i = 0; i < 10; ++i)
        name += kChars[random() % (sizeof kChars - 1)];
    return name;
}

std::string FolderOf(const std::string& path) {
    std::string folder = ExtractFilePath(path);
    // A bare file name has no folder part; "./" still gives open a directory and HiddenName a
    // prefix.
    return folder.empty() ? "./" : folder;
}

} // namespace

void TempOutput::AllowUnnamed(bool allowed) {
    gAllowUnnamed = allowed;
}

TempOutput::TempOutput(const std::string& outputPath) : outputPath_(outputPath) {
    std::string folder = FolderOf(outputPath);
    if (!gAllowUnnamed || !OpenUnnamed(folder)) OpenNamed(folder);
}

TempOutput::~TempOutput() {
    if (!committed_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
}

bool TempOutput::OpenUnnamed(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) {
        // ENOENT can also mean that the folder itself is missing, so access tells the two apart:
        // if the folder exists, false sends the constructor on to OpenNamed, otherwise the error
        // is raised here.
        if (UnnamedUnsupported(errno) && ::access(folder.c_str(), F_OK) == 0) return false;
        RaiseSystemError("Unable to create", outputPath_, errno);
    }
    stream_.emplace(FileStream::Adopt(fd, outputPath_));
    return true;
}

void TempOutput::OpenNamed(const std::string& folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = HiddenName(folder);
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) RaiseSystemError("Unable to create", outputPath_, errno);
        // Recorded only after the exclusive create succeeded, so the destructor cannot unlink a
        // file that someone else made under the same name.
        tempPath_ = path;
        stream_.emplace(FileStream::Adopt(fd, outputPath_));
        return;
    }
    RaiseSystemError("Unable to create", outputPath_, EEXIST);
}

// The unnamed file gets a hidden name first: the output name may have to be replaced, which
// only rename does in one step.
void TempOutput::LinkUnnamed() {
    std::string fdPath = "/proc/self/fd/" + std::to_string(stream_->Handle());
    std::string folder = FolderOf(outputPath_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = HiddenName(folder);
        // The /proc entry is a symbolic link; without AT_SYMLINK_FOLLOW linkat would try to link
        // that entry instead of the open file.
        int rc = ::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
        // Without /proc only a privileged process can link a descriptor.
        if (rc != 0 && errno == ENOENT)
            rc = ::linkat(stream_->Handle(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
        if (rc != 0 && errno == EEXIST) continue;
        if (rc != 0) RaiseSystemError("Unable to create", outputPath_, errno);
        tempPath_ = path;
        return;
    }
    RaiseSystemError("Unable to create", outputPath_, EEXIST);
}

void TempOutput::Commit(const std::optional<FileId>& replacing) {
    // This must come before Close, since an unnamed file vanishes with its last descriptor.
    if (tempPath_.empty()) LinkUnnamed();
    try {
        // Closing before the move lets an error reported by close stop the commit while the output
        // name is still untouched.
        stream_->Close();
    } catch (const FileError& e) {
        RaiseJoinFileError(e);
    }
    MoveIntoPlace(replacing);
    committed_ = true;
}

void TempOutput::MoveIntoPlace(const std::optional<FileId>& replacing) {
    if (replacing) {
        struct stat st {};
        // A name that has disappeared counts as changed too. lstat looks at a link itself, just as
        // rename replaces the link and not its target.
        if (::lstat(outputPath_.c_str(), &st) != 0 || !(FileIdOf(st) == *replacing))
            RaiseComposed("The file \"" + outputPath_ +
                          "\" changed after it was agreed to replace it; it was left as it is.");
        if (::rename(tempPath_.c_str(), outputPath_.c_str()) != 0)
            RaiseSystemError("Unable to create", outputPath_, errno);
        return;
    }
    // A name that was free when the job was checked must not be replaced now unasked.
    if (::renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, outputPath_.c_str(), RENAME_NOREPLACE) ==
        0)
        return;
    int code = errno;
    // A name taken in the meantime gives EEXIST, which skips this fallback and is raised below.
    if (code == EINVAL || code == ENOSYS) {
        // File systems without that flag: a hard link fails on an existing name as well.
        if (::link(tempPath_.c_str(), outputPath_.c_str()) == 0) {
            ::unlink(tempPath_.c_str());
            return;
        }
        code = errno;
    }
    RaiseSystemError("Unable to create", outputPath_, code);
}

} // namespace parvex
