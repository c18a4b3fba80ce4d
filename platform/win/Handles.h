#pragma once

#include "FileStream.h"

#include <string>

namespace parvex {

// The Windows side of FileStream, for the implementation in platform/win. The descriptor is
// the open file's handle (WinCommon.h says why it fits).

// Takes over a handle that the caller opened (a temporary being published); failures name
// `path`. The handle is closed on failure too.
FileStream AdoptDescriptor(int fd, const std::string& path);
int DescriptorOf(const FileStream& stream);

} // namespace parvex
