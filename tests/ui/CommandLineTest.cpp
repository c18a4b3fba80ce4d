// The window's command line: what it asks for, what it prints, and the program itself on a
// terminal without a display.
#include "CommandLine.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace parvex;

// Makes the enum usable as a test data column and in QFETCH; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(WindowArgs::Action)

namespace {

// What AnswerOnTerminal wrote to its two streams.
struct Printed {
    // Empty when there was nothing to answer and the window should open, which differs from the 0
    // of --help.
    std::optional<int> status;
    QString out;
    QString err;
};

// Takes the stream over: flushes it, reads it from its start and closes it, so the caller must not
// use it again. Closing also removes a file made by tmpfile.
QString ReadBack(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    // c is an int so that a byte 0xFF in the text is not taken for EOF.
    for (int c; (c = std::fgetc(stream)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(stream);
    return QString::fromStdString(text);
}

// Parses and answers within the test process, with two temporary files in place of standard output
// and error.
Printed Answer(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Printed printed;
    printed.status = AnswerOnTerminal(ParseWindowArgs(args), out, err);
    printed.out = ReadBack(out);
    printed.err = ReadBack(err);
    return printed;
}

std::vector<std::string> ToArgs(const QStringList& list) {
    std::vector<std::string> args;
    for (const QString& arg : list)
        args.push_back(arg.toStdString());
    return args;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
  private slots:
    void parsesTheLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<WindowArgs::Action>("action");
        QTest::addColumn<QString>("source"); // CWD stands for the working folder
        QTest::addColumn<QString>("error");
        using A = WindowArgs::Action;
        QTest::newRow("nothing") << QStringList{} << A::Open << ""
                                 << "";
        QTest::newRow("absolute file")
            << QStringList{"/data/movie.mkv"} << A::Open << "/data/movie.mkv"
            << "";
        // The path comes back absolute and with "in/.." folded away; no folder "in" is created for
        // this.
        QTest::newRow("relative file")
            << QStringList{"in/../movie.mkv"} << A::Open << "CWD/movie.mkv"
            << "";
        // The two dashes end the options, so what follows is a file even when it reads like one of
        // them.
        QTest::newRow("file named like an option")
            << QStringList{"--", "--help"} << A::Open << "CWD/--help"
            << "";
        QTest::newRow("dash alone is a file") << QStringList{"-"} << A::Open << "CWD/-"
                                              << "";
        QTest::newRow("help") << QStringList{"--help"} << A::Help << ""
                              << "";
        QTest::newRow("short help") << QStringList{"-h"} << A::Help << ""
                                    << "";
        // The option counts after a file too, and the file is then dropped: source is expected
        // empty.
        QTest::newRow("version after a file")
            << QStringList{"a.bin", "--version"} << A::Version << ""
            << "";
        // The parser gets Qt's option here without WithoutQtOptions having run; --help must win
        // over any complaint about "-platform" or "xcb".
        QTest::newRow("help beside an option of Qt's")
            << QStringList{"-platform", "xcb", "--help"} << A::Help << ""
            << "";
        QTest::newRow("unknown option") << QStringList{"--bogus", "a.bin"} << A::Usage << ""
                                        << "unrecognized option '--bogus'";
        QTest::newRow("two files") << QStringList{"a.bin", "b.bin"} << A::Usage << ""
                                   << "extra operand 'b.bin'";
    }
    void parsesTheLine() {
        QFETCH(QStringList, args);
        QFETCH(WindowArgs::Action, action);
        QFETCH(QString, source);
        QFETCH(QString, error);
        const WindowArgs parsed = ParseWindowArgs(ToArgs(args));
        QCOMPARE(parsed.action, action);
        // The folder is known only at run time. Run from /tmp/t, "CWD/movie.mkv" becomes
        // "/tmp/t/movie.mkv"; rows without CWD stay as they are.
        source.replace("CWD", QString::fromStdString(std::filesystem::current_path().string()));
        QCOMPARE(QString::fromStdString(parsed.source), source);
        QCOMPARE(QString::fromStdString(parsed.error), error);
    }

    // Help and version go to standard output with status 0, wrong usage to standard error with
    // status 2, and a file to open prints nothing and gives no status.
    void printsHelpVersionAndWrongUsage() {
        const Printed help = Answer({"--help"});
        QCOMPARE(help.status, std::optional<int>(0));
        QVERIFY(help.out.startsWith("usage: parvex [FILE]\n"));
        QCOMPARE(help.err, QString());
        const Printed version = Answer({"--version"});
        QCOMPARE(version.status, std::optional<int>(0));
        QCOMPARE(version.out, QString("parvex (Parvex) 1.0.0.1\n"));
        const Printed wrong = Answer({"--bogus"});
        QCOMPARE(wrong.status, std::optional<int>(2));
        QCOMPARE(wrong.out, QString());
        QCOMPARE(wrong.err, QString("parvex: unrecognized option '--bogus'\n"
                                    "Try 'parvex --help' for more information.\n"));
        const Printed open = Answer({"/data/movie.mkv"});
        QCOMPARE(open.status, std::optional<int>());
        QCOMPARE(open.out + open.err, QString());
    }

    void takesOutQtsOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("none") << QStringList{"a.bin"} << QStringList{"a.bin"};
        // Each option takes the word after it along, both before and after the file.
        QTest::newRow("with values")
            << QStringList{"-platform", "xcb", "a.bin", "-style", "fusion"} << QStringList{"a.bin"};
        // A value joined by "=" is part of the same argument, so the next word must not be removed
        // as well: "a.bin" stays.
        QTest::newRow("two dashes and equals")
            << QStringList{"--platform=offscreen", "-stylesheet=x.qss", "a.bin"}
            << QStringList{"a.bin"};
        // These options have no value; treating "-sync" as one that has would swallow "a.bin".
        QTest::newRow("flags") << QStringList{"-reverse", "-sync", "a.bin"} << QStringList{"a.bin"};
        // "-display" goes together with ":1", while unknown options stay in their order for
        // ParseWindowArgs to report.
        QTest::newRow("ours stay")
            << QStringList{"--bogus", "-display", ":1", "-x"} << QStringList{"--bogus", "-x"};
        // Behind the two dashes "-style" is a file name, so nothing may be taken out there.
        QTest::newRow("after the end of options")
            << QStringList{"--", "-style", "fusion"} << QStringList{"--", "-style", "fusion"};
    }
    void takesOutQtsOptions() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, kept);
        QCOMPARE(WithoutQtOptions(ToArgs(args)), ToArgs(kept));
    }

    // The program answers --help, --version and wrong usage before it looks for a display,
    // and leaves Qt's own options to Qt.
    void programAnswersOnATerminal_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("version") << QStringList{"--version"} << 0 << "parvex (Parvex) 1.0.0.1\n"
                                 << "";
        QTest::newRow("help") << QStringList{"--help"} << 0 << QString(kWindowUsage) << "";
        const QString tryHelp = "Try 'parvex --help' for more information.\n";
        QTest::newRow("unknown option beside Qt's")
            << QStringList{"-platform", "offscreen", "-style", "fusion", "--bogus"} << 2 << ""
            << "parvex: unrecognized option '--bogus'\n" + tryHelp;
        // Without a display Qt would end the program with its platform plugin's error.
        QTest::newRow("unknown option, no display")
            << QStringList{"-platform", "xcb", "--bogus"} << 2 << ""
            << "parvex: unrecognized option '--bogus'\n" + tryHelp;
        QTest::newRow("two files, no display") << QStringList{"a.bin", "b.bin"} << 2 << ""
                                               << "parvex: extra operand 'b.bin'\n" + tryHelp;
    }
    void programAnswersOnATerminal() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these three the program inherits neither a display nor a platform choice from
        // the session the tests run in, so an answer that came only after Qt had started would
        // fail here.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        program.setProcessEnvironment(env);
        program.start(PARVEX_PROGRAM, args);
        // Bounds the wait at 30 seconds: a program that opened a window instead of answering fails
        // the test and does not hang it.
        QVERIFY(program.waitForFinished(30000));
        // Checked before the exit code, which means something only after a normal exit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // Qt never runs, so it says nothing of its own; had its options been left in the line,
        // the first of them would be the one named unrecognized.
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), err);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()), out);
        QCOMPARE(program.exitCode(), status);
    }
};

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
