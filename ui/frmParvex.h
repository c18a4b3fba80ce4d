#pragma once

#include "Host.h"
#include "JobInput.h"
#include "QtHost.h"
#include "SliceJob.h"
#include "SliceWriter.h"
#include "WindowTexts.h"

#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QToolButton;

namespace parvex {

class JoinWindow;
class ReportPane;
class RunDisplay;
class SelectDialog;

// The program's one working window: the controls of a slicing job, the job itself and the
// two flags through which a running job is cancelled and closing is refused.
class TfrmSlc : public QMainWindow, public MessageTarget {
    Q_OBJECT
  public:
    explicit TfrmSlc(QWidget* parent = nullptr);
    ~TfrmSlc() override;

    std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                std::intptr_t lParam) override;

    QtHost& host() { return host_; }
    // Runs FormShow once, before the window first becomes visible.
    void setVisible(bool visible) override;

    // The run state, read only: controls are found by their object names.
    const SliceJob& Job() const { return job; }
    bool Busy() const { return busy; }
    bool CancelRequested() const { return cancelRequested; }
    std::int64_t BytesDone() const { return bytesDone; }
    std::uint32_t ElapsedSeconds() const { return elapsedSeconds; }
    const QString& LastSourceDir() const { return lastSourceDir; }
    const QString& LastTargetDir() const { return lastTargetDir; }

    // Where the settings key lives; empty for the user's configuration folder.
    std::string settingsRoot;
    // Ends the application; replaceable so that a session can watch File, Exit.
    std::function<void()> quitApplication;

    // Lifecycle and menu (frmParvex.cpp).
    virtual void FormShow();
    // False keeps the window open (the settings could not be written).
    virtual bool FormClose();
    bool FormCloseQuery() const { return !busy; }
    void OnActivate();
    void FormKeyPress(QChar& key);
    void btnExitClick();
    void OnOnFileExit();
    virtual void OnHelp();
    virtual void OnAbout();
    virtual void ShowHelpWindow(int page);

    // Source and target selection, modes and number fields (frmParvexInput.cpp).
    void OnBtnSelectClick();
    void OnBtnTargetClick();
    void OnDlgSelectCanClose(const QString& path);
    void OnTxtSelectChange();
    void OnRdoMaxSizeClick();
    void OnRdoCountClick();
    void OnRdoSingleClick();
    void OnNumTxtKeyPress(QObject* sender, QChar& key);

    // Layout (frmParvexBuild.cpp).
    void FormResize();

    // A run, its progress and its report (frmParvexRun.cpp).
    void OnBtnSliceClick();
    void CancelCleanup();
    void OnSliceProgress(std::intptr_t wParam, std::intptr_t lParam);
    void timerTimer();

    // A file named on the command line: taken exactly as if chosen with the source browse,
    // or refused with a warning that changes nothing (frmParvexDrop.cpp).
    void OpenSource(const QString& path);
    // Fills the slice-size field from the presets beside it (frmParvexDesktop.cpp).
    void OnSizePreset(std::int64_t bytes);
    // Opens the join window for a join or a check (frmParvexJoin.cpp).
    JoinWindow* OpenJoinWindow(bool verify);

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    // Construction (frmParvexBuild.cpp).
    void BuildWindow();
    void BuildMenu();
    void BuildSourceBox();
    void BuildTypeBox();
    void BuildSliceNameBox();
    void BuildButtonPanel();
    void BuildReport();
    void SetTabOrder();
    void ConnectHandlers();
    int S(int designPixels) const;
    QPushButton* MakeBrowseButton(QWidget* parent, const char* name, const QString& hint);
    void SetHint(QWidget* control, const QString& hint, bool showTooltip = true);
    void LayOutControls();
    // Design position inside a group box or the button panel; a width of 0 sizes the
    // control to its text.
    void Place(QWidget* w, int x, int y, int width = 0, int height = 0, int anchors = 0);

    // Input (frmParvexInput.cpp): the texts of the controls, as typed.
    JobInputTexts ReadJobInput() const;
    bool IsNumberField(QObject* object) const;
    bool FilterNumberKey(QObject* sender, QEvent* e);

    // Running (frmParvexRun.cpp).
    void RunJob();
    void FailJob(const QString& text);
    void ResetProgress();
    void WriteReportHeader(const WriteOptions& options);
    void AddSliceLine(const SliceTarget* target);
    void FlushDisplay();
    void SetExitButtonRunning(bool running);
    void SetPercentCaption(const QString& text);
    void ClearReport();

    // Settings (frmParvexSettings.cpp).
    void ApplyStoredSize();

    // On top of the design: shortcuts, size presets, the run's rate and title
    // (frmParvexDesktop.cpp); a file dropped on the window and the suggested slice name
    // (frmParvexDrop.cpp).
    void AddDesktopControls();
    void BuildSizePresets();
    void ShowRunStatus();
    void EndRunStatus();
    bool FilterDrop(QObject* watched, QEvent* e);
    void TakeSource(const QString& path);
    void SuggestSliceName();
    void OnTxtSelectLeft();
    // The Options menu and its stored choices (frmParvexOptions.cpp).
    void BuildOptionsMenu();
    void ApplyStoredOptions();
    void OnOptionTriggered();
    void SetOptionsEnabled(bool enabled);
    WriteOptions ChosenWriteOptions() const;
    // Joining and checking from the File menu (frmParvexJoin.cpp).
    void BuildJoinItems();
    QString SlicedSetFile() const;
    void OnJoinRunChanged(bool running);
    void SetJoinItemsEnabled(bool enabled);
    void CloseJoinWindow();

    // Fields of the design.
    SliceJob job;
    bool browseForSource = false;
    bool cancelRequested = false;
    std::int64_t bytesDone = 0;
    std::uint32_t elapsedSeconds = 0;
    QString lastSourceDir;
    QString lastTargetDir;
    const QString idleProgressText = QString::fromLatin1(kIdleProgressText);
    bool busy = false;

    // Controls, named as in the design.
    QGroupBox* gbxSourceFile = nullptr;
    QLineEdit* txtSelect = nullptr;
    QPushButton* btnSelect = nullptr;
    QLabel* lblFileSize = nullptr;
    QGroupBox* gbxType = nullptr;
    QRadioButton* rdoMaxSize = nullptr;
    QLineEdit* txtMaxSize = nullptr;
    QRadioButton* rdoCount = nullptr;
    QLineEdit* txtCount = nullptr;
    QRadioButton* rdoSingle = nullptr;
    QLineEdit* txtStartOffset = nullptr;
    QLabel* lblTo = nullptr;
    QLineEdit* txtEndOffset = nullptr;
    QGroupBox* gbxSliceName = nullptr;
    QLineEdit* txtSliceName = nullptr;
    QPushButton* btnTarget = nullptr;
    QWidget* pnlBtns = nullptr;
    QPushButton* btnSlice = nullptr;
    QLabel* lblPercentComplete = nullptr;
    QPushButton* btnExit = nullptr;
    QProgressBar* ProgBar = nullptr;
    QGroupBox* gbxReport = nullptr;
    ReportPane* txtStats = nullptr;
    QStatusBar* StatusBar = nullptr;
    SelectDialog* dlgSelect = nullptr;
    QMenu* File1 = nullptr;
    QAction* Select1 = nullptr;
    QAction* mnuJoin = nullptr;
    QAction* mnuVerify = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuChecksums = nullptr;
    QAction* mnuJoinScript = nullptr;
    QAction* mnuRecovery = nullptr;
    QMenu* mnuRecoveryCount = nullptr; // one checkable item per choice of slices rebuilt
    QMenu* mnuHelpx = nullptr;
    QAction* mnuHelp = nullptr;
    QAction* mnuAbout = nullptr;
    QTimer* timer = nullptr;

    // Controls on top of the design.
    QToolButton* btnSizePresets = nullptr;
    QMenu* mnuSizePresets = nullptr;
    QLabel* lblRunStatus = nullptr;
    JoinWindow* joinWindow_ = nullptr;

    struct Placement {
        QWidget* control;
        int x, y, width, height;
        int anchors;
    };

    QtHost host_;
    std::vector<Placement> placements_;
    std::unique_ptr<RunDisplay> display_;
    // What the progress messages counted into each slice, for the warning about kept files.
    std::unordered_map<const SliceTarget*, std::int64_t> copiedBytes_;
    double scale_ = 1.0;
    bool activated_ = false;
    bool shownOnce_ = false;
    bool exitAfterRun_ = false;
    bool exiting_ = false;
    // The stored outer size, applied again once the window manager's frame is known.
    std::optional<QSize> storedOuterSize_;
    // The slice name last suggested, replaced by the next suggestion while it stands as it
    // was, so that the slices of a second source are not named after the first.
    QString suggestedSliceName_;
};

} // namespace parvex
