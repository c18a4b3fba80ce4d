#pragma once

#include <sys/types.h>

namespace parvex::sys {

// The few system calls of the copy and publish paths, reached through pointers so that
// tests can make them fail, return short counts, be interrupted, or record their order.
struct SysCalls {
    ssize_t (*read)(int fd, void* buf, size_t count);
    ssize_t (*write)(int fd, const void* buf, size_t count);
    int (*close)(int fd);
    ssize_t (*copyFileRange)(int fdIn, off_t* offIn, int fdOut, off_t* offOut, size_t len,
                             unsigned flags);
    // The open of every file Parvex creates, so that a test can plant a link or a file at
    // the name between the check and the create.
    int (*open)(const char* path, int flags, mode_t mode);
    // What puts a finished file in place: flushing it and its folder, and naming it.
    int (*fsync)(int fd);
    int (*renameat2)(int oldFolder, const char* oldPath, int newFolder, const char* newPath,
                     unsigned flags);
    int (*linkat)(int oldFolder, const char* oldPath, int newFolder, const char* newPath,
                  int flags);
    int (*unlink)(const char* path);
    // The positional transfers of FileStream::ReadAt and WriteAt.
    ssize_t (*pread)(int fd, void* buf, size_t count, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buf, size_t count, off_t offset);
};

SysCalls& Calls();
// Puts the real system calls back.
void ResetCalls();

} // namespace parvex::sys
