/*
 * Falls back to the home folder only when the documents lookup returns an empty string.
 */
#include "DialogFolder.h"

#include "Getsysmsg.h"
#include "SysUtils.h"

namespace parvex {

std::string DefaultDialogFolder() {
    std::string documents = GetPersonalFolder();
    return documents.empty() ? HomeFolder() : documents;
}

} // namespace parvex
