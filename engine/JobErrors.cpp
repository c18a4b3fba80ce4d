/*
 * Raises job errors by filling the shared jobError and throwing a copy; a positive id selects a
 * string-table text, and id 0 marks a composed message.
 */
#include "JobErrors.h"

#include "StringTable.h"
#include "SysUtils.h"

namespace parvex {

t_Error jobError;

void RaiseJobError(std::int32_t id) {
    jobError.id = id;
    throw t_Error(jobError);
}

void RaiseJobError(std::int32_t id, const std::string& detail) {
    RaiseComposed(CutUtf8(LoadStr(id), 255) + "\n" + detail);
}

void RaiseComposed(const std::string& message) {
    jobError.message = message;
    // Clears the id of an earlier raise, which JobErrorText would otherwise prefer to the message.
    jobError.id = 0;
    throw t_Error(jobError);
}

void RaiseOutOfMemory(const char* sourceFile, int line) {
    RaiseComposed("Error Allocating Memory, " + ExtractFileName(sourceFile) + ", line " +
                  std::to_string(line));
}

std::string JobErrorText(const t_Error& error) {
    return error.id > 0 ? CutUtf8(LoadStr(error.id), 255) : error.message;
}

} // namespace parvex
