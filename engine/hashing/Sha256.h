#pragma once

// Sha256 is one of the digests of Digest.h.
#include "Digest.h"
