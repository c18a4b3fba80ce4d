#include "JoinProgress.h"

#include "JoinReport.h"
#include "JoinWriter.h"
#include "SliceProgress.h"

namespace parvex::cli {

std::intptr_t JoinProgress::HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                          std::intptr_t lParam) {
    if (msg != WM_JOIN_PROGRESS || lParam == 0) return 0;
    const auto& slice = *reinterpret_cast<const JoinSlice*>(lParam);
    if (wParam == jpSliceDone) {
        terminal_.ReportLine(JoinSliceLine(slice));
        ++fileLines_;
    }
    if (wParam == jpChunkDone) line_.Add(slice.lastChunk);
    if (wParam == jpMoreBytes) line_.AddToTotal(slice.size);
    return 0;
}

} // namespace parvex::cli
