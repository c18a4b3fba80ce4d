#include "FileLookup.h"

// The seam through which tests answer the engine's look-ups, the same on every system; each
// system's twin gives the look-ups themselves.
namespace parvex {

namespace {

const FileLookup gSystemLookup;
const FileLookup* gLookup = &gSystemLookup;

} // namespace

const FileLookup& Lookup() {
    return *gLookup;
}

void SetLookup(const FileLookup* lookup) {
    gLookup = lookup ? lookup : &gSystemLookup;
}

} // namespace parvex
