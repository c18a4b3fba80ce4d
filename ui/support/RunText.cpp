/*
 * Formats the progress caption and turns what a job throws into text for an error box.
 */
#include "RunText.h"

#include "JobErrors.h"
#include "Report.h"

#include <exception>

namespace parvex {

std::string ProgressCaptionText(std::int64_t percent, std::uint32_t seconds) {
    return std::to_string(percent) + "%  -  lapsed time = " + FormatElapsed(seconds);
}

std::optional<std::string> RunCatchingErrorText(const std::function<void()>& run) {
    try {
        run();
    } catch (const t_Error& error) {
        return JobErrorText(error);
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (...) {
        return std::string("Unknown error.");
    }
    // Only a run that threw nothing gets here, so a returned string means failure even when it is
    // empty.
    return std::nullopt;
}

} // namespace parvex
