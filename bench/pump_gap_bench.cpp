// Runs a join of a damaged set with recovery files, as the window does, through a host that
// notes when it is pumped, and prints the longest gap between two pumps:
//
//   pump_gap_bench SETFILE OUTPUT
//
// Prints one line
//   pumps=P totalMs=T longestGapMs=G at=A firstPumpMs=F afterFirstMs=L
// where A is the time into the run at which the longest gap ended, F the time before the first
// pump (finding and reading the set) and L the longest gap after it (the check, the rebuild
// and the copy). The output is removed.
#include "Host.h"
#include "JoinJob.h"
#include "JoinWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

using namespace parvex;

namespace {

class TimingHost : public Host {
  public:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    double longest = 0, at = 0, first = -1, afterFirst = 0;
    long pumps = 0;

    int MessageBox(const std::string& text, const std::string&, MsgButtons, MsgIcon) override {
        std::fprintf(stderr, "%s\n", text.c_str());
        return mrYes;
    }
    void SetEditText(const std::string&, const std::string&) override {}
    void ProcessMessages() override {
        Clock::time_point now = Clock::now();
        double gap = std::chrono::duration<double, std::milli>(now - last).count();
        if (first < 0)
            first = gap;
        else
            afterFirst = std::max(afterFirst, gap);
        if (gap > longest) {
            longest = gap;
            at = std::chrono::duration<double, std::milli>(now - start).count();
        }
        last = now;
        ++pumps;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) return 2;
    TimingHost host;
    JoinJob job;
    job.setFile = argv[1];
    job.outputPath = argv[2];
    bool cancel = false;
    try {
        PrepareJoin(job, host);
        RunJoin(job, &cancel, host);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    host.ProcessMessages();
    double total = std::chrono::duration<double, std::milli>(host.last - host.start).count();
    std::printf("pumps=%ld totalMs=%.0f longestGapMs=%.1f at=%.0f firstPumpMs=%.1f "
                "afterFirstMs=%.1f\n",
                host.pumps, total, host.longest, host.at, host.first, host.afterFirst);
    std::remove(argv[2]);
    return job.outputWritten ? 0 : 1;
}
