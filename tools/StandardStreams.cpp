#include "StandardStreams.h"

#include "Console.h"
#include "SliceRun.h"
#include "TerminalOutput.h"

namespace parvex::cli {

bool EnsureStandardDescriptors() {
    return EnsureStandardStreams();
}

int PrintInfo(const std::string& text) {
    return WriteAll(kStandardOutput, text) == 0 ? kExitCompleted : kExitFailed;
}

} // namespace parvex::cli
