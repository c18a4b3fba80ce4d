#include "Application.h"
#include "CommandLine.h"
#include "Signals.h"
#include "frmParvex.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    // Past the file-size limit the kernel would kill the program with a job half written;
    // ignored, the write fails with EFBIG and the job ends with an error box instead.
    parvex::IgnoreFileSizeLimit();
    // --help, --version and wrong usage answer before Qt looks for a display, so they work on
    // any terminal, over ssh included.
    parvex::WindowArgs args =
        parvex::ParseWindowArgs(parvex::WithoutQtOptions({argv + 1, argv + argc}));
    if (args.action != parvex::WindowArgs::Action::Open)
        return *parvex::AnswerOnTerminal(args, stdout, stderr);
    QApplication app(argc, argv);
    // Qt has taken its own options out of the line by now.
    args = parvex::ParseWindowArgs({argv + 1, argv + argc});
    if (std::optional<int> status = parvex::AnswerOnTerminal(args, stdout, stderr)) return *status;
    parvex::SetUpApplication();
    std::unique_ptr<parvex::TfrmSlc> frmSlc;
    try {
        frmSlc = std::make_unique<parvex::TfrmSlc>();
        frmSlc->show();
        if (!args.source.empty()) frmSlc->OpenSource(QString::fromLocal8Bit(args.source));
        QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, "Parvex", QString::fromLocal8Bit(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, "Parvex", "Unknown error.");
    }
    return 0;
}
