#pragma once

#include "Host.h"
#include "JoinJob.h"
#include "QtHost.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace parvex {

struct JoinReportEnd;
class ReportPane;
class RunDisplay;
class SelectDialog;

// Joins a slice set back into one file, or checks it without writing: a file of the set, the
// joined file's name, GO and Exit/Cancel, the progress and the report, in the look of the
// main window. Questions and errors go through its host, as the main window's do.
class JoinWindow : public QWidget, public MessageTarget {
    Q_OBJECT
  public:
    enum class Mode { Join, Verify };

    explicit JoinWindow(QWidget* owner);
    ~JoinWindow() override;

    std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                std::intptr_t lParam) override;
    QtHost& host() { return host_; }

    // Shows the window for a join or a check; a file of a set, where one is known, goes into
    // an empty set field.
    void Open(Mode mode, const QString& setFile = {});
    bool Busy() const { return busy_; }
    bool CancelRequested() const { return cancelRequested_; }

    // Told when a run starts and when it ends, so that the main window counts it as its own.
    std::function<void(bool running)> onRunChanged;
    // False while the main window runs a job of its own: GO is greyed and refuses.
    void AllowStart(bool allowed);

    void OnBtnJoinClick();
    // Rebuilds the lost or damaged slices from the recovery files and writes them back
    // beside the set; nothing is joined.
    void OnBtnRepairClick();
    void OnBtnSetFileClick();
    void OnBtnJoinedFileClick();
    // Looks the set up now, instead of when typing in its field has settled; pump, when
    // given, gets its turns while the set's files are read.
    void LookUpSet(Host* pump = nullptr);
    // One second of a run: the caption, the rate and the time left move on.
    void JoinTimerTick();

  protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void BuildWindow();
    void BuildControls(double scale);
    void BuildDialogs();
    void ConnectHandlers();
    void ApplyMode();
    bool FilterDrop(QObject* watched, QEvent* e);
    void TakeSetFile(const QString& path);
    void StartRun(bool repairOnly);
    void RunJoinJob(bool repairOnly);
    void ShowReportEnd(const JoinReportEnd& end);
    void FailJoin(const QString& text);
    void EndDeclined();
    void SetRunning(bool running);
    void UpdateControls();
    void DropSuggestion();
    void SetExitButtonRunning(bool running);
    void ResetProgress();
    void OnJoinProgress(std::intptr_t wParam, const JoinSlice& file);
    void ShowPercent();
    void ShowRunStatus();
    void FlushDisplay();
    QString ModeTitle() const;
    QString SetFolder() const;
    std::string OutputPathGiven() const;

    Mode mode_ = Mode::Join;
    JoinJob job_;
    bool busy_ = false;
    // A run's set is being read: the window repaints, takes no input and cannot be closed.
    bool preparing_ = false;
    bool startAllowed_ = true;
    volatile bool cancelRequested_ = false;
    std::int64_t bytesDone_ = 0;
    std::int64_t totalBytes_ = 0;
    std::uint32_t elapsedSeconds_ = 0;
    // The joined file's name last filled in from a set, replaced by the next set's while it
    // stands as it was: a name the user typed is never overwritten.
    QString suggestedName_;
    std::unique_ptr<RunDisplay> display_;
    bool finished_ = false;
    // The slice lines shown as the run went, for the report written at its end.
    QStringList sliceLines_;

    QGroupBox* gbxSetFile = nullptr;
    QLineEdit* txtSetFile = nullptr;
    QPushButton* btnSetFile = nullptr;
    QLabel* lblSetInfo = nullptr;
    QGroupBox* gbxJoinedFile = nullptr;
    QLineEdit* txtJoinedFile = nullptr;
    QPushButton* btnJoinedFile = nullptr;
    QCheckBox* chkRepair = nullptr;
    QPushButton* btnJoin = nullptr;
    QPushButton* btnRepair = nullptr;
    QLabel* lblJoinPercent = nullptr;
    QPushButton* btnJoinExit = nullptr;
    QProgressBar* JoinProgBar = nullptr;
    QGroupBox* gbxJoinReport = nullptr;
    ReportPane* txtJoinStats = nullptr;
    QStatusBar* JoinStatusBar = nullptr;
    QLabel* lblJoinRunStatus = nullptr;
    QTimer* joinTimer = nullptr;
    // Typing a set's name looks it up once the typing settles: on a set of thousands of
    // slices every look-up lists the whole folder.
    QTimer* setLookupTimer = nullptr;
    SelectDialog* dlgSetFile = nullptr;
    SelectDialog* dlgJoinedFile = nullptr;

    QtHost host_;
};

} // namespace parvex
