// Runs one slicing job through the main window as a user would, on the offscreen platform,
// and prints how long the run behind GO took:
//
//   window_bench [--checksums] [--sh] --size N  SOURCE SLICENAME
//   window_bench [--checksums] [--sh] --count N SOURCE SLICENAME
//
// The controls are found by their names and filled, every question is answered Yes, and the
// whole progress and report handling of the window stays on. --checksums and --sh check the
// Options menu's items, as parvex-slice's options of those names ask for the same files. Prints one
// line
//   seconds=S begin=B chunks=C reportLines=L
// and exits 0 when the report ends with the completion line and no error box came up.
#include "Report.h"
#include "frmParvex.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace parvex;

namespace {

// The stored settings and the licence window of a first start are no part of a run; the
// window is never closed, so nothing is saved either.
class BenchWindow : public TfrmSlc {
  public:
    long beginMessages = 0;
    long chunkMessages = 0;

    void FormShow() override {}

    std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                std::intptr_t lParam) override {
        if (msg == WM_SLICE_PROGRESS) ++(wParam > 0 ? beginMessages : chunkMessages);
        return TfrmSlc::HandleMessage(msg, wParam, lParam);
    }
};

struct BenchArgs {
    bool byCount = false;
    bool checksums = false;
    bool script = false;
    QString number, source, sliceName;
};

bool ParseArgs(QStringList args, BenchArgs& out) {
    args.removeFirst();
    while (!args.isEmpty() && (args[0] == "--checksums" || args[0] == "--sh")) {
        (args[0] == "--sh" ? out.script : out.checksums) = true;
        args.removeFirst();
    }
    if (args.size() != 4 || (args[0] != "--size" && args[0] != "--count")) return false;
    out.byCount = args[0] == "--count";
    out.number = args[1];
    out.source = args[2];
    out.sliceName = args[3];
    return true;
}

template <typename T> T* Control(QWidget& window, const char* name) {
    T* control = window.findChild<T*>(name);
    if (!control) {
        std::fprintf(stderr, "window_bench: no control named %s\n", name);
        std::exit(2);
    }
    return control;
}

void ShowAndActivate(BenchWindow& w) {
    w.show();
    w.activateWindow();
    QElapsedTimer waited;
    waited.start();
    while (!w.isActiveWindow() && waited.elapsed() < 2000)
        QApplication::processEvents();
    // The window selects its first mode on activation; a platform that never activates
    // it must not leave that to happen in the middle of the run.
    if (!w.isActiveWindow()) w.OnActivate();
}

void FillControls(BenchWindow& w, const BenchArgs& args) {
    Control<QLineEdit>(w, "txtSelect")->setText(args.source);
    Control<QAbstractButton>(w, args.byCount ? "rdoCount" : "rdoMaxSize")->click();
    Control<QLineEdit>(w, args.byCount ? "txtCount" : "txtMaxSize")->setText(args.number);
    Control<QLineEdit>(w, "txtSliceName")->setText(args.sliceName);
    Control<QAction>(w, "mnuChecksums")->setChecked(args.checksums);
    Control<QAction>(w, "mnuJoinScript")->setChecked(args.script);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchArgs args;
    if (!ParseArgs(QApplication::arguments(), args)) {
        std::fputs("usage: window_bench [--checksums] [--sh] --size N|--count N SOURCE SLICENAME\n",
                   stderr);
        return 2;
    }
    BenchWindow w;
    int errorBoxes = 0;
    w.host().answerBox = [&errorBoxes](const HostBox& box) {
        if (box.caption == "Error") {
            ++errorBoxes;
            std::fprintf(stderr, "window_bench: Error: %s\n", box.text.c_str());
        }
        return box.buttons == MsgButtons::YesNo ? int(mrYes) : int(mrOk);
    };
    ShowAndActivate(w);
    FillControls(w, args);
    // A user's window has been painted before GO is pressed; the first paint of a process
    // loads fonts and glyphs, which is no part of a run.
    w.grab();
    QApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    Control<QAbstractButton>(w, "btnSlice")->click();
    // The click returns when the run has ended; a run handed to the event loop would not.
    while (w.Busy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    const QStringList report = Control<QPlainTextEdit>(w, "txtStats")->toPlainText().split('\n');
    std::printf("seconds=%.3f begin=%ld chunks=%ld reportLines=%lld\n", seconds, w.beginMessages,
                w.chunkMessages, static_cast<long long>(report.size()));
    const bool completed = !report.isEmpty() && report.last() == kCompletedLine;
    if (!completed) std::fprintf(stderr, "window_bench: the run did not complete\n");
    return completed && errorBoxes == 0 ? 0 : 1;
}
