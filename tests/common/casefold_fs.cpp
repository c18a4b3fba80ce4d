// A loopback file system for tests that matches names without regard to ASCII case, as a
// FAT stick or an SMB share does. Each spelling of a name gets its own inode number (the
// high-level library numbers nodes by the name asked for), which is what FAT's unstable
// inode numbers look like from user space.
//
// usage: parvex_casefold_fs BACKING MOUNTPOINT [fuse options]
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

std::string gBacking;
// Compared exactly, in the backing folder's own spelling. Only the listing fails; files in such a
// folder can still be reached by name.
constexpr char kFailsToList[] = ".fails-to-list";

// The backing folder's own spelling of name in folder, or name itself when none matches.
std::string Match(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be listed leaves the name as it is, so the caller's own system call
    // reports the error.
    if (!dir) return name;
    std::string found = name;
    bool exact = false;
    while (const dirent* e = ::readdir(dir)) {
        // An exact spelling wins wherever it comes in the listing. Without one, the last name that
        // differs only in case is used.
        if (std::strcmp(e->d_name, name.c_str()) == 0) exact = true;
        if (!exact && ::strcasecmp(e->d_name, name.c_str()) == 0) found = e->d_name;
    }
    ::closedir(dir);
    return exact ? name : found;
}

// Resolves one component at a time, since a folder's real spelling is needed before it can be
// searched for the next name. With "dir/file" in the backing folder, "/DIR/File" grows from
// gBacking to "/dir" and then "/dir/file" below it; "/" skips the loop and gives gBacking itself.
// A name that matches nothing keeps the spelling asked for, so a new file gets the name its
// creator chose.
std::string Backing(const char* path) {
    std::string out = gBacking;
    std::string rest = path;
    std::size_t at = 1;
    while (at < rest.size()) {
        std::size_t slash = rest.find('/', at);
        if (slash == std::string::npos) slash = rest.size();
        out += "/" + Match(out, rest.substr(at, slash - at));
        at = slash + 1;
    }
    return out;
}

// FUSE handlers report failure as a negative errno value, so -1 is translated at once, before
// another call can change errno.
int Result(int rc) {
    return rc < 0 ? -errno : rc;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    return Result(::lstat(Backing(path).c_str(), st));
}

// readlink adds no terminator, so one byte is kept back for it; FUSE expects 0 here, not the
// length.
int ReadLink(const char* path, char* buf, size_t size) {
    ssize_t n = ::readlink(Backing(path).c_str(), buf, size - 1);
    if (n < 0) return -errno;
    buf[n] = '\0';
    return 0;
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    DIR* dir = ::opendir(Backing(path).c_str());
    if (!dir) return -errno;
    // A folder holding this name fails to be listed, as a damaged medium's folder does.
    bool fails = false;
    while (const dirent* e = ::readdir(dir)) {
        fails |= std::strcmp(e->d_name, kFailsToList) == 0;
        // An offset of 0 for each entry tells the library that the whole listing comes in one
        // call, so the offset passed in can be ignored.
        fill(buf, e->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    }
    if (fails) {
        ::closedir(dir);
        return -EIO;
    }
    ::closedir(dir);
    return 0;
}

int MkDir(const char* path, mode_t mode) {
    return Result(::mkdir(Backing(path).c_str(), mode));
}
int Unlink(const char* path) {
    return Result(::unlink(Backing(path).c_str()));
}
int RmDir(const char* path) {
    return Result(::rmdir(Backing(path).c_str()));
}
// Only the link's own path is resolved; the target is stored as given.
int SymLink(const char* target, const char* path) {
    return Result(::symlink(target, Backing(path).c_str()));
}
int Link(const char* from, const char* to) {
    return Result(::link(Backing(from).c_str(), Backing(to).c_str()));
}
// When the new name exists in another spelling, that file is replaced and its spelling stays:
// moving x to B over b leaves b.
int Rename(const char* from, const char* to, unsigned int) {
    return Result(::rename(Backing(from).c_str(), Backing(to).c_str()));
}
int ChMod(const char* path, mode_t mode, fuse_file_info*) {
    return Result(::chmod(Backing(path).c_str(), mode));
}
int ChOwn(const char* path, uid_t uid, gid_t gid, fuse_file_info*) {
    return Result(::lchown(Backing(path).c_str(), uid, gid));
}
// fi is null when there is no open file to go by; otherwise the descriptor kept by Open or Create
// is used.
int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    return Result(fi ? ::ftruncate(static_cast<int>(fi->fh), size)
                     : ::truncate(Backing(path).c_str(), size));
}
int UTimeNs(const char* path, const struct timespec tv[2], fuse_file_info*) {
    return Result(::utimensat(AT_FDCWD, Backing(path).c_str(), tv, AT_SYMLINK_NOFOLLOW));
}

// The descriptor kept in fh serves later reads, writes and syncs without a new look-up, until
// Release closes it.
int Open(const char* path, fuse_file_info* fi) {
    int fd = ::open(Backing(path).c_str(), fi->flags);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
    int fd = ::open(Backing(path).c_str(), fi->flags, mode);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    return 0;
}

int Read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    ssize_t n = ::pread(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int Write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    ssize_t n = ::pwrite(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int StatFs(const char* path, struct statvfs* st) {
    return Result(::statvfs(Backing(path).c_str(), st));
}

int Release(const char*, fuse_file_info* fi) {
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int FSync(const char*, int, fuse_file_info* fi) {
    return Result(::fsync(static_cast<int>(fi->fh)));
}

void* Init(fuse_conn_info*, fuse_config* config) {
    // No caching of names: a look-up in any spelling must reach the backing folder.
    config->entry_timeout = 0;
    // One file can have several nodes, one per spelling, so attributes cached for one would go
    // stale after a change through another.
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    // The inode number that lstat fills in is ignored in favour of the library's own.
    config->use_ino = 0;
    return nullptr;
}

fuse_operations Operations() {
    fuse_operations ops{};
    ops.getattr = GetAttr;
    ops.readlink = ReadLink;
    ops.mkdir = MkDir;
    ops.unlink = Unlink;
    ops.rmdir = RmDir;
    ops.symlink = SymLink;
    ops.rename = Rename;
    ops.link = Link;
    ops.chmod = ChMod;
    ops.chown = ChOwn;
    ops.truncate = Truncate;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.statfs = StatFs;
    ops.release = Release;
    ops.fsync = FSync;
    ops.readdir = ReadDir;
    ops.init = Init;
    ops.create = Create;
    ops.utimens = UTimeNs;
    return ops;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BACKING MOUNTPOINT [fuse options]\n", argv[0]);
        return 2;
    }
    gBacking = argv[1];
    // -f keeps the process in the foreground: CaseFoldMount watches the pid it spawned and takes
    // its early exit for a failed mount. -s handles one request at a time.
    std::vector<char*> args{argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-s")};
    for (int i = 3; i < argc; ++i)
        args.push_back(argv[i]);
    fuse_operations ops = Operations();
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
