#pragma once

#include "Digest.h"

namespace parvex {

// The steps of the platform's digest library: libcrypto's (DigestOpenSsl.cpp) or, on Windows,
// CNG's (DigestCng.cpp). Each also defines DigestStream's constructor and destructor, which
// make and free its context.
DigestStream::Calls RealDigestSteps();

} // namespace parvex
