#pragma once

#include "FileStream.h"

#include <cstdint>
#include <string>

namespace parvex {

// The POSIX side of FileStream, for the implementation in platform/ and its tests.

// The program's one read loop and one write loop on a descriptor, through the system-call
// seam: an interrupted call is made again and a short count goes on with the rest.
// Reads until count bytes or the end of the file: the bytes read, or -1 with errno set.
std::int64_t ReadFully(int fd, void* buffer, std::int64_t count);
// Writes all count bytes: 0, or the errno of the failure; a write that stores nothing and
// names no error is EIO, since trying again would loop for ever.
int WriteFully(int fd, const void* buffer, std::int64_t count);

// Takes over a descriptor that the caller opened for writing (a file made without a name,
// or under a fresh one); failures name `path`. The descriptor is closed on failure too.
FileStream AdoptDescriptor(int fd, const std::string& path);
int DescriptorOf(const FileStream& stream);

} // namespace parvex
