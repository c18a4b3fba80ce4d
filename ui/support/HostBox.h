#pragma once

#include "Host.h"

#include <string>

namespace parvex {

// One message box as the engine or a window asks for it; what a scripted session answers.
struct HostBox {
    std::string text;
    std::string caption;
    MsgButtons buttons;
    MsgIcon icon;
};

} // namespace parvex
