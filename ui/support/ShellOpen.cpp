/*
 * Hands a target, with null taken as an empty string, to the user's program; exceptions end here,
 * those from showing the error box included.
 */
#include "ShellOpen.h"

#include "Getsysmsg.h"
#include "Host.h"
#include "Processes.h"

namespace parvex {

void ShellOpen(const char* target, Host& host) {
    try {
        int error = OpenWithUserProgram(target ? target : "");
        if (error == 0) return;
        char text[512];
        GetSystemMessage(error, text, sizeof text);
        host.MessageBox(text, "System Error", MsgButtons::Ok, MsgIcon::Error);
    } catch (...) {
    }
}

} // namespace parvex
