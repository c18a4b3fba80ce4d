#pragma once

#include "JoinJob.h"
#include "JoinRunReport.h"
#include "SecondaryCommon.h"

#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace parvex::winui {

// Joins a slice set back into one file, or checks it without writing, over the engine's join
// job: a file of the set, the joined file's name, GO, Repair and Exit/Cancel, the progress
// and the report. Modeless; one at a time.
class TfrmJoin : public MessageTarget {
  public:
    TfrmJoin(HWND owner);
    ~TfrmJoin() override;
    TfrmJoin(const TfrmJoin&) = delete;
    TfrmJoin& operator=(const TfrmJoin&) = delete;

    HWND Handle() const { return frmJoin; }
    // Shows the window for a join or a check; a file of a set goes into an empty set field.
    void Open(JoinMode mode, const std::wstring& setFile);
    void AllowStart(bool allowed);
    std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                std::intptr_t lParam) override;

  private:
    static LRESULT CALLBACK WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id, int code);
    void BuildControls();
    void MakeFonts();
    void Layout();
    void ApplyMode();
    void UpdateControls();
    void OnDpiChanged(int dpi, const RECT& suggested);
    void OnDropFiles(HDROP drop);
    void OnExitClick();

    // The set chosen (JoinWindow.cpp).
    void TakeSetFile(const std::wstring& path);
    // With a pump, the window gets its turns while a large set is read.
    void LookUpSet(Host* pump = nullptr);
    void DropSuggestion();
    void OnBtnSetFileClick();
    void OnBtnJoinedFileClick();
    std::string OutputPathGiven() const;
    std::wstring SetFolder() const;

    // The run (JoinWindowRun.cpp).
    void StartRun(bool repairOnly);
    void RunJoinJob(bool repairOnly);
    void FailJoin(const std::string& text);
    void SetRunning(bool running);
    void SetExitButtonRunning(bool running);
    void TellOwnerRunning(bool running);
    void ResetProgress();
    void OnJoinProgress(std::intptr_t kind, const JoinSlice& file);
    void SetBarPosition(int position);
    void ShowPercent();
    void ShowRunStatus();
    void JoinTimerTick();
    void FlushDisplay();
    static void FlushDisplayOf(void* self);
    void ClearReport();
    void AddReportLines(const std::vector<std::string>& lines);
    void ShowReportEnd(const JoinReportEnd& end);
    void SetStatusMessage(const std::wstring& text);
    std::string ModeTitle() const;

    HWND owner_;
    JoinMode mode_ = JoinMode::Join;
    JoinJob job_;
    bool busy_ = false;
    // A start's whole span, the reading of the set before the run begins included: the window
    // is pumped then too, and no second start, close or release may come in between.
    bool preparing_ = false;
    bool startAllowed_ = true;
    volatile bool cancelRequested_ = false;
    std::int64_t bytesDone_ = 0;
    std::int64_t totalBytes_ = 0;
    std::uint32_t elapsedSeconds_ = 0;
    bool finished_ = false;
    int barPosition_ = 0;
    std::int64_t captionPercent_ = -1;
    std::uint32_t captionSeconds_ = 0;
    // The joined file's name last filled in from a set: replaced by the next set's while it
    // stands as it was, so that a name the user typed is never overwritten.
    std::wstring suggestedName_;
    // The report's lines of slices since the last pass of the pump, and all of the run's.
    std::vector<std::string> pendingLines_;
    std::vector<std::string> sliceLines_;
    bool reportEmpty_ = true;
    bool orphaned_ = false;

    HWND frmJoin = nullptr;
    HWND gbxSetFile = nullptr;
    HWND txtSetFile = nullptr;
    HWND btnSetFile = nullptr;
    HWND lblSetInfo = nullptr;
    HWND gbxJoinedFile = nullptr;
    HWND txtJoinedFile = nullptr;
    HWND btnJoinedFile = nullptr;
    HWND chkRepair = nullptr;
    HWND btnJoin = nullptr;
    HWND btnRepair = nullptr;
    HWND lblJoinPercent = nullptr;
    HWND btnJoinExit = nullptr;
    HWND JoinProgBar = nullptr;
    HWND gbxJoinReport = nullptr;
    HWND txtJoinStats = nullptr;
    HWND JoinStatusBar = nullptr;
    Font font_;
    Font reportFont_;
    int dpi_ = USER_DEFAULT_SCREEN_DPI;
    WindowHost host_;
};

} // namespace parvex::winui
