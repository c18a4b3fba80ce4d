#include "Application.h"
#include "frmParvex.h"

#include <QApplication>
#include <QMessageBox>

#include <csignal>
#include <exception>
#include <memory>

int main(int argc, char* argv[]) {
    // Past the file-size limit the kernel would kill the program with a job half written;
    // ignored, the write fails with EFBIG and the job ends with an error box instead.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    parvex::SetUpApplication();
    std::unique_ptr<parvex::TfrmSlc> frmSlc;
    try {
        frmSlc = std::make_unique<parvex::TfrmSlc>();
        frmSlc->show();
        QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, "Parvex", QString::fromLocal8Bit(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, "Parvex", "Unknown error.");
    }
    return 0;
}
