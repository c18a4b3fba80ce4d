/*
 * Turns bytes done, bytes planned and seconds elapsed into the percentage, rate and time left
 * shown during a run. PlannedBytes supplies the total that the other figures are measured against.
 * The functions keep no state, so the caller passes the running totals on each update.
 */
#include "RunStatus.h"

#include "Report.h"
#include "SliceJob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace parvex {

std::int64_t PlannedBytes(const SliceTarget* head) {
    std::int64_t total = 0;
    for (const SliceTarget* t = head; t; t = t->next)
        total += std::max<std::int64_t>(0, t->size);
    return total;
}

int RunPercent(std::int64_t bytesDone, std::int64_t plannedBytes) {
    if (plannedBytes <= 0) return 100;
    // Divided first, so that sizes near the 64-bit limit cannot overflow the product.
    const long double share = static_cast<long double>(bytesDone) / plannedBytes;
    // Rounding down keeps 100 from showing before the last byte is copied; the clamp covers counts
    // outside the plan.
    return static_cast<int>(std::clamp<long double>(std::floor(share * 100), 0, 100));
}

std::string RunStatusText(std::int64_t bytesDone, std::int64_t plannedBytes,
                          std::uint32_t elapsedSeconds) {
    if (elapsedSeconds == 0) return {};
    const double rate = std::max<double>(0, bytesDone) / 1048576.0 / elapsedSeconds;
    char text[96];
    if (bytesDone <= 0) {
        std::snprintf(text, sizeof text, "%.1f MiB/s", rate);
        return text;
    }
    const long double remaining = std::max<std::int64_t>(0, plannedBytes - bytesDone);
    // With 30 of 100 MiB done in 10 seconds, 70 * 10 / 30 is 23.3, so the text reads "3.0 MiB/s,
    // 00:24 left".
    const long double left = std::ceil(remaining * elapsedSeconds / bytesDone);
    // Capped before the cast, because converting a floating value beyond the 32-bit range is
    // undefined.
    const auto seconds = static_cast<std::uint32_t>(
        std::min<long double>(left, std::numeric_limits<std::uint32_t>::max()));
    std::snprintf(text, sizeof text, "%.1f MiB/s, %s left", rate, FormatElapsed(seconds).c_str());
    return text;
}

std::string RunTitle(int percent, const std::string& title) {
    return std::to_string(percent) + "% \u2014 " + title;
}

} // namespace parvex
