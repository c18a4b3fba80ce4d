/*
 * Words the recovery menu's caption and turns whatever a job throws into text for the caller.
 */
#include "WindowTexts.h"

#include "JobErrors.h"

#include <exception>

namespace parvex {

std::string RecoveryChoiceCaption(std::uint32_t n) {
    return n == 1 ? std::string("1 lost slice") : std::to_string(n) + " lost slices";
}

std::optional<std::string> RunCatchingJobErrors(const std::function<void()>& run) {
    try {
        run();
    } catch (const t_Error& error) {
        return JobErrorText(error);
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (...) {
        return std::string("Unknown error.");
    }
    // Reached only when run returned normally; a failure with an empty text still yields a value.
    return std::nullopt;
}

} // namespace parvex
