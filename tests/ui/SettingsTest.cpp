/*
 * Checks the stored settings from both sides: the exact bytes that WriteSettings leaves on disk,
 * and what ReadSettings makes of whole, short, oversized or absent values. Before each test, init
 * makes a new folder and points XDG_CONFIG_HOME at it, so a SettingsStore has to be created inside
 * the test, after that. Tests either look at the raw file through ValuePath or plant one there and
 * read it back. One test replaces the write call to force a failure, and cleanup puts the real
 * calls back whatever the outcome.
 */
#include "Settings.h"

#include "SettingsStore.h"
#include "SysCalls.h"
#include "TempDir.h"

#include <QTest>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

// Readable failure messages for the byte strings compared below.
template <> inline char* QTest::toString(const std::string& text) {
    // Percent encoding makes zero bytes and non-ASCII bytes visible, while blanks, slashes and
    // quotes stay readable in paths. The copy comes from qstrdup because QTest releases the result
    // with delete[].
    return qstrdup(QByteArray::fromStdString(text).toPercentEncoding(" /'").constData());
}

namespace parvex {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Every test gets its own configuration folder, which holds both the settings key and the
// user-dirs file that names the documents folder.
class SettingsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TempDir> dir;
    QByteArray savedConfigHome;
    // Set by init to three folders that exist when a test starts; a folder that no longer exists
    // reads back differently.
    std::string docs, src, tgt;

    std::string ValuePath() const { return *dir / (std::string(kSettingsKey) + "/Settings"); }
    // Maps the folder names used in the tables to the folders of this test.
    std::string Folder(const QString& token) const {
        // Other text passes through unchanged, so an empty table cell means that an empty folder
        // is expected.
        if (token == "docs") return docs;
        if (token == "src") return src;
        if (token == "tgt") return tgt;
        return token.toStdString();
    }
    // Returns the whole fixed-size field with its zero padding, so a comparison also catches
    // leftover bytes behind the text.
    static std::string FieldAt(const std::string& bytes, std::size_t at) {
        return bytes.substr(at, TSettings::kFolderSize);
    }
    // Puts the number together from the highest byte down, since the file is little-endian: EC FF
    // FF FF becomes 0xFFFFFFEC, which is -20. The unsigned char cast keeps bytes above 7F from
    // being sign-extended.
    static std::int32_t Int32At(const std::string& bytes, std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return static_cast<std::int32_t>(v);
    }
    // The text must not be longer than the field, or the unsigned subtraction wraps around.
    static std::string Padded(const std::string& text) {
        return text + std::string(TSettings::kFolderSize - text.size(), '\0');
    }

  private slots:
    void initTestCase() { savedConfigHome = qgetenv("XDG_CONFIG_HOME"); }
    void cleanupTestCase() { qputenv("XDG_CONFIG_HOME", savedConfigHome); }
    void init() {
        dir = std::make_unique<TempDir>();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir->path()));
        docs = *dir / "Documents";
        src = *dir / "source folder";
        // The two bytes are one UTF-8 character, so every test that uses this folder also covers a
        // non-ASCII path.
        tgt = *dir / "t\xC3\xA4rget";
        for (const auto& d : {docs, src, tgt})
            std::filesystem::create_directory(d);
        WriteFile(*dir / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + docs + "\"\n");
    }
    void cleanup() {
        // A failed check leaves a test early, before any reset of its own, so a replaced call has
        // to be undone here or it would reach the next test.
        sys::ResetCalls();
        dir.reset();
    }

    void savedRecordHasTheStoredLayoutAndReadsBack() {
        SettingsStore store;
        // The negative left edge shows that coordinates are stored with their sign.
        const WindowPlacement placement{-20, 30, 640, 480};
        QCOMPARE(QString::fromStdString(WriteSettings(store, src, tgt, placement)), QString());
        const std::string bytes = ReadFile(ValuePath());
        // 4 leading bytes, two folder fields of 256 and four 32-bit numbers: 4 + 512 + 16 = 532.
        // The offsets 4, 260, 516, 520, 524 and 528 below follow from this.
        QCOMPARE(bytes.size(), std::size_t{532});
        QCOMPARE(bytes.substr(0, 4), std::string(4, '\0'));
        QCOMPARE(FieldAt(bytes, 4), Padded(src));
        QCOMPARE(FieldAt(bytes, 260), Padded(tgt));
        QCOMPARE(bytes.substr(516, 4), std::string("\xEC\xFF\xFF\xFF", 4));
        QCOMPARE(Int32At(bytes, 520), 30);
        QCOMPARE(Int32At(bytes, 524), 640);
        QCOMPARE(Int32At(bytes, 528), 480);
        // The temporary the write went through is gone.
        QCOMPARE(int(std::distance(std::filesystem::directory_iterator(*dir / kSettingsKey),
                                   std::filesystem::directory_iterator{})),
                 1);

        SettingsReadResult read = ReadSettings(store);
        QVERIFY(!read.firstStart);
        QCOMPARE(QString::fromStdString(read.error), QString());
        QCOMPARE(read.lastSourceDir, src);
        QCOMPARE(read.lastTargetDir, tgt);
        QVERIFY(read.placement == placement);
    }

    // The sizes are cut points in the record. 260 bytes end right after the source folder (4 +
    // 256), so the target falls back to the documents folder and the placement to its default; 533
    // is one byte too many and restores nothing.
    void storedValueOfEverySize_data() {
        QTest::addColumn<int>("size"); // -1: key without the value
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("storedPlacement");
        QTest::addColumn<QString>("error");
        QTest::newRow("no value") << -1 << QString("docs") << QString("docs") << false << QString();
        QTest::newRow("0 bytes") << 0 << QString("docs") << QString("docs") << false << QString();
        QTest::newRow("260 bytes")
            << 260 << QString("src") << QString("docs") << false << QString();
        QTest::newRow("532 bytes") << 532 << QString("src") << QString("tgt") << true << QString();
        QTest::newRow("533 bytes") << 533 << QString() << QString() << false
                                   << QString("Invalid data type for 'Settings'");
    }
    void storedValueOfEverySize() {
        QFETCH(int, size);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, storedPlacement);
        QFETCH(QString, error);
        TSettings record;
        TSettings::StoreFolder(record.sourceDir, src);
        TSettings::StoreFolder(record.targetDir, tgt);
        const WindowPlacement stored{7, 8, 900, 700};
        record.window = stored;
        const TSettings::Bytes bytes = record.ToBytes();
        std::string value(bytes.begin(), bytes.end());
        // One byte beyond the record makes the 533-byte row possible; substr drops it for the
        // shorter ones.
        value += '\x01';
        // The key's folder is made even for size -1: its presence, not that of the value, is what
        // makes this no first start.
        std::filesystem::create_directory(*dir / kSettingsKey);
        if (size >= 0) WriteFile(ValuePath(), value.substr(0, static_cast<std::size_t>(size)));

        SettingsStore store;
        SettingsReadResult read = ReadSettings(store);
        QVERIFY(!read.firstStart);
        QCOMPARE(QString::fromStdString(read.error), error);
        QCOMPARE(read.lastSourceDir, Folder(source));
        QCOMPARE(read.lastTargetDir, Folder(target));
        // A short value still yields a placement, namely the default one; only the error leaves it
        // out.
        QCOMPARE(read.placement.has_value(), error.isEmpty());
        if (read.placement)
            QVERIFY(*read.placement == (storedPlacement ? stored : WindowPlacement{}));
    }

    void longFolderIsCutOnACharacterBoundary_data() {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<int>("kept");
        // The field holds 256 bytes and the last one stays zero, which leaves 255 for text.
        QTest::newRow("300 characters") << QByteArray(300, 'a') << 255;
        // 127 two-byte characters fill 254 bytes; the 128th would reach past 255.
        QTest::newRow("two-byte characters") << QByteArray("\xC3\xA4").repeated(150) << 254;
    }
    void longFolderIsCutOnACharacterBoundary() {
        QFETCH(QByteArray, folder);
        QFETCH(int, kept);
        SettingsStore store;
        const std::string text = folder.toStdString();
        QCOMPARE(WriteSettings(store, text, "", WindowPlacement{}), std::string());
        // Looks at the file instead of calling ReadSettings, which would replace these folders, as
        // they do not exist, with the documents folder.
        const std::string bytes = ReadFile(ValuePath());
        QCOMPARE(FieldAt(bytes, 4), Padded(text.substr(0, static_cast<std::size_t>(kept))));
    }

    void deletedFolderComesBackAsTheDocumentsFolder() {
        SettingsStore store;
        QCOMPARE(WriteSettings(store, src, tgt, WindowPlacement{}), std::string());
        std::filesystem::remove(tgt);
        SettingsReadResult read = ReadSettings(store);
        QCOMPARE(read.lastSourceDir, src);
        QCOMPARE(read.lastTargetDir, docs);
        // Without a known documents folder the remembered folder becomes empty.
        std::filesystem::remove(*dir / "user-dirs.dirs");
        // The same store gives a new result, so the documents folder is looked up on each read and
        // not remembered.
        QCOMPARE(ReadSettings(store).lastTargetDir, std::string());
    }

    void noKeyIsTheFirstStart() {
        SettingsStore store;
        SettingsReadResult read = ReadSettings(store);
        QVERIFY(read.firstStart);
        QCOMPARE(read.error, std::string());
        QCOMPARE(read.lastSourceDir, std::string());
        QCOMPARE(read.lastTargetDir, std::string());
        QVERIFY(!read.placement);
        // Reading alone must not create the key, or the next start would no longer count as the
        // first.
        QVERIFY(!std::filesystem::exists(*dir / kSettingsKey));
    }

    void failedWriteReportsAndKeepsTheOldValue() {
        SettingsStore store;
        QCOMPARE(WriteSettings(store, src, tgt, WindowPlacement{1, 2, 600, 600}), std::string());
        // Fails every write the way a full disk does.
        sys::Calls().write = [](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        // The folders are swapped and the placement differs, so any part of the failed write that
        // got through would show in the read below.
        QCOMPARE(WriteSettings(store, tgt, src, WindowPlacement{}),
                 std::string("Failed to set data for 'Settings'"));
        sys::ResetCalls();
        SettingsReadResult read = ReadSettings(store);
        QCOMPARE(read.lastSourceDir, src);
        QVERIFY(read.placement == (WindowPlacement{1, 2, 600, 600}));
    }

    // A plain file occupies the place of the key's folder. WriteSettings returns no error and
    // leaves the file as it was, and reading treats the key as absent.
    void keyThatCannotBeCreatedSavesNothingSilently() {
        WriteFile(*dir / kSettingsKey, "not a folder");
        SettingsStore store;
        QCOMPARE(WriteSettings(store, src, tgt, WindowPlacement{}), std::string());
        QCOMPARE(ReadFile(*dir / kSettingsKey), std::string("not a folder"));
        QVERIFY(ReadSettings(store).firstStart);
    }
};

} // namespace parvex

QTEST_MAIN(parvex::SettingsTest)
#include "SettingsTest.moc"
