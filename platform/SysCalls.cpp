/*
 * Holds the one table of system calls that callers go through, filled with the real ones on first
 * use.
 */
#include "SysCalls.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace parvex::sys {

namespace {

// The system's open is variadic, so its address does not fit the three-argument pointer.
int RealOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

SysCalls RealCalls() {
    return SysCalls{&::read,      &::write,  &::close,  &::copy_file_range, &RealOpen, &::fsync,
                    &::renameat2, &::linkat, &::unlink, &::pread,           &::pwrite};
}

} // namespace

SysCalls& Calls() {
    static SysCalls calls = RealCalls();
    return calls;
}

void ResetCalls() {
    Calls() = RealCalls();
}

} // namespace parvex::sys
