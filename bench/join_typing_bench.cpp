// Types the name of a large slice set into the join window, key by key, on the offscreen
// platform, and prints what a key costs and what one look-up of the set costs:
//
//   join_typing_bench [SLICES]
//
// SLICES one-byte slices (9,999 unless given) are made in a temporary folder and removed
// afterwards. Prints one line
//   slices=N keys=K perKeyMs=A maxKeyMs=M lookupMs=L
// where a key's time covers its handling and the events it queues, and the look-up is the one
// that runs once the typing has settled.
#include "JoinWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace parvex;

namespace {

std::string MakeSet(int slices) {
    std::string folder = (std::filesystem::temp_directory_path() / "parvex-typing-XXXXXX").string();
    if (!::mkdtemp(folder.data())) return {};
    for (int i = 1; i <= slices; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/set.%03d", i);
        std::ofstream(folder + name) << 'x';
    }
    return folder;
}

double TypeKey(QLineEdit* field, QChar c) {
    QElapsedTimer clock;
    clock.start();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &release);
    QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int slices = argc > 1 ? std::atoi(argv[1]) : 9999;
    const std::string folder = MakeSet(slices);
    if (folder.empty()) return 1;
    QWidget owner;
    JoinWindow join(&owner);
    join.Open(JoinWindow::Mode::Join);
    auto* field = join.findChild<QLineEdit*>("txtSetFile");
    field->clear();
    const QString path = QString::fromStdString(folder + "/set.001");
    double total = 0, worst = 0;
    for (QChar c : path) {
        const double ms = TypeKey(field, c);
        total += ms;
        worst = std::max(worst, ms);
    }
    QElapsedTimer clock;
    clock.start();
    join.LookUpSet();
    const double lookup = clock.nsecsElapsed() / 1e6;
    const bool found = join.findChild<QLabel*>("lblSetInfo")
                           ->text()
                           .startsWith(QString::number(slices) + " slices");
    std::printf("slices=%d keys=%lld perKeyMs=%.3f maxKeyMs=%.3f lookupMs=%.1f\n", slices,
                static_cast<long long>(path.size()), total / path.size(), worst, lookup);
    std::filesystem::remove_all(folder);
    return found ? 0 : 1;
}
