#include "PublishFile.h"

#include "PublishTemp.h"
#include "SysCalls.h"
#include "SysUtils.h"
#include "posix/Descriptors.h"
#include "posix/StatInfo.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parvex {

namespace {

bool gAllowUnnamed = true;
constexpr int kAttempts = 100;

[[noreturn]] void Fail(FileError::Op op, const std::string& path, int code,
                       FileError::Reason reason = FileError::Reason::System) {
    throw FileError(op, reason, reason == FileError::Reason::System ? code : 0, path);
}

// Kernels and file systems without unnamed files answer with one of these.
bool UnnamedUnsupported(int code) {
    return code == EOPNOTSUPP || code == EISDIR || code == EINVAL || code == ENOENT;
}

// exFAT, FAT and many FUSE and network file systems have neither RENAME_NOREPLACE nor links.
bool NoReplaceUnsupported(int code) {
    return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}
bool LinksUnsupported(int code) {
    return code == EPERM || code == ENOSYS || code == EOPNOTSUPP || code == EMLINK;
}

std::string FolderOf(const std::string& path) {
    std::string folder = ExtractFilePath(path);
    return folder.empty() ? "./" : folder;
}

// The name is only durable once the folder's entry is on the medium. File systems that
// cannot flush a folder say EINVAL; they keep it as well as they can.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail(FileError::Op::Write, folder, errno);
    int code = sys::Calls().fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (code != 0 && code != EINVAL) Fail(FileError::Op::Write, folder, code);
}

// Where neither RENAME_NOREPLACE nor a hard link can refuse a taken name, the name is
// checked just before a plain rename, as the join script does: only a file that appears in
// that instant could be replaced.
void RenameIfFree(const std::string& temp, const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) Fail(FileError::Op::Create, path, EEXIST);
    if (errno != ENOENT) Fail(FileError::Op::Create, path, errno);
    if (sys::Calls().renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), 0) != 0)
        Fail(FileError::Op::Create, path, errno);
}

// A link fails on an existing name too; the temporary name is then let go.
void LinkInstead(const std::string& temp, const std::string& path) {
    if (sys::Calls().linkat(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), 0) != 0) {
        int code = errno;
        if (LinksUnsupported(code)) return RenameIfFree(temp, path);
        Fail(FileError::Op::Create, path, code);
    }
    if (sys::Calls().unlink(temp.c_str()) != 0) Fail(FileError::Op::Delete, temp, errno);
}

void RenameNoReplace(const std::string& temp, const std::string& path) {
    if (sys::Calls().renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) ==
        0)
        return;
    int code = errno;
    if (NoReplaceUnsupported(code)) return LinkInstead(temp, path);
    Fail(FileError::Op::Create, path, code);
}

} // namespace

void PublishFile::AllowUnnamed(bool allowed) {
    gAllowUnnamed = allowed;
}

PublishFile::PublishFile(const std::string& path, FileMode mode)
    : path_(path), folder_(FolderOf(path)), mode_(mode) {
    ClearAbandonedTemporaries(folder_);
    if (gAllowUnnamed) OpenUnnamed();
    if (!stream_) OpenNamed();
    // The lock tells a later run that this temporary's writer still lives.
    ::flock(DescriptorOf(*stream_), LOCK_EX | LOCK_NB);
}

PublishFile::~PublishFile() {
    if (!committed_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
}

void PublishFile::OpenUnnamed() {
    int fd = sys::Calls().open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode_);
    if (fd < 0) {
        if (UnnamedUnsupported(errno) && ::access(folder_.c_str(), F_OK) == 0) return;
        Fail(FileError::Op::Create, path_, errno);
    }
    stream_.emplace(AdoptDescriptor(fd, path_));
}

void PublishFile::OpenNamed() {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string temp = TemporaryName(folder_);
        int fd = sys::Calls().open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   mode_);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) Fail(FileError::Op::Create, path_, errno);
        tempPath_ = temp;
        stream_.emplace(AdoptDescriptor(fd, path_));
        return;
    }
    Fail(FileError::Op::Create, path_, EEXIST);
}

// The unnamed file gets a temporary name first, so that every file takes its real name in
// the same one step (a rename), with the same fallbacks.
void PublishFile::GiveTemporaryName() {
    std::string fdPath = "/proc/self/fd/" + std::to_string(DescriptorOf(*stream_));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string temp = TemporaryName(folder_);
        int rc = sys::Calls().linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, temp.c_str(),
                                     AT_SYMLINK_FOLLOW);
        // Without /proc only a privileged process can link a descriptor.
        if (rc != 0 && errno == ENOENT)
            rc = sys::Calls().linkat(DescriptorOf(*stream_), "", AT_FDCWD, temp.c_str(),
                                     AT_EMPTY_PATH);
        if (rc != 0 && errno == EEXIST) continue;
        if (rc != 0) Fail(FileError::Op::Create, path_, errno);
        tempPath_ = temp;
        return;
    }
    Fail(FileError::Op::Create, path_, EEXIST);
}

// A replaced file keeps what its owner gave it; the group only where the owner may set it.
void PublishFile::KeepModeAndGroup(const std::optional<FileId>& agreed) {
    struct stat st {};
    if (::lstat(path_.c_str(), &st) != 0 || !agreed || !(FileIdOf(st) == *agreed))
        Fail(FileError::Op::Create, path_, 0, FileError::Reason::Changed);
    int fd = DescriptorOf(*stream_);
    if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM)
        Fail(FileError::Op::Write, path_, errno);
    if (::fchmod(fd, st.st_mode & 07777) != 0) Fail(FileError::Op::Write, path_, errno);
}

void PublishFile::Commit(Replace how, const std::optional<FileId>& agreed) {
    if (how == Replace::Agreed) KeepModeAndGroup(agreed);
    // Flushed before it takes the name: a power cut then finds the old name or the whole file.
    if (sys::Calls().fsync(DescriptorOf(*stream_)) != 0) Fail(FileError::Op::Write, path_, errno);
    if (tempPath_.empty()) GiveTemporaryName();
    stream_->Close();
    TakeName(how, agreed);
    committed_ = true;
    SyncFolder(folder_);
}

void PublishFile::TakeName(Replace how, const std::optional<FileId>& agreed) {
    if (how == Replace::Never) return RenameNoReplace(tempPath_, path_);
    // The name is checked once more right before the rename: what the user agreed to
    // replace must still be there.
    struct stat st {};
    if (how == Replace::Agreed &&
        (::lstat(path_.c_str(), &st) != 0 || !agreed || !(FileIdOf(st) == *agreed)))
        Fail(FileError::Op::Create, path_, 0, FileError::Reason::Changed);
    if (sys::Calls().renameat2(AT_FDCWD, tempPath_.c_str(), AT_FDCWD, path_.c_str(), 0) != 0)
        Fail(FileError::Op::Create, path_, errno);
}

} // namespace parvex
