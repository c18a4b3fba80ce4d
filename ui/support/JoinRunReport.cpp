/*
 * Builds the closing lines and the percent a join window shows as a run ends. A finished or failed
 * plain check adds to the lines already shown, while a cancel, a join or a repair replaces them.
 */
#include "JoinRunReport.h"

#include "JoinJob.h"
#include "JoinReport.h"

namespace parvex {

JoinReportEnd JoinFinishedReport(const JoinJob& job, bool canceled,
                                 const std::vector<std::string>& sliceLines) {
    JoinReportEnd end;
    if (canceled) {
        end.replaceReport = true;
        end.lines = {"", kJoinCanceledLine};
        return end;
    }
    if (!job.verifyOnly || job.repair) {
        end.replaceReport = true;
        end.lines = JoinReportHeaderLines(job);
        end.lines.insert(end.lines.end(), sliceLines.begin(), sliceLines.end());
    }
    for (std::string& line : JoinClosingLines(job))
        end.lines.push_back(std::move(line));
    return end;
}

JoinReportEnd JoinFailedReport(const JoinJob& job) {
    JoinReportEnd end;
    if (!job.verifyOnly || job.repair) {
        end.replaceReport = true;
        end.lines = JoinFailedReportLines(job);
    } else {
        end.lines = {"", kVerifyFailedLine};
    }
    return end;
}

std::int64_t JoinPercent(std::int64_t bytesDone, std::int64_t totalBytes, bool finished) {
    if (finished) return 100;
    // Multiplying first keeps the integer division from losing the share: 50 of 200 bytes gives
    // 5000 / 200 = 25, not 0.
    return totalBytes > 0 ? bytesDone * 100 / totalBytes : 0;
}

} // namespace parvex
