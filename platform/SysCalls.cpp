#include "SysCalls.h"

#include <unistd.h>

namespace parvex::sys {

namespace {

SysCalls RealCalls() {
    return SysCalls{&::read, &::write, &::close, &::copy_file_range};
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
