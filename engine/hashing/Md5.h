#pragma once

// Md5 is one of the digests of Digest.h.
#include "Digest.h"
