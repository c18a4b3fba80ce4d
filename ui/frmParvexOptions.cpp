// The Options menu: which files a run writes beside the slices (recovery files with how many
// lost slices they rebuild), kept from one start to the
// next in a value of its own beside the settings record.
#include "frmParvex.h"

#include "Settings.h"
#include "SettingsStore.h"
#include "StoredOptions.h"
#include "WindowTexts.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace parvex {

namespace {

SettingsStore OptionsStoreAt(const std::string& root) {
    return root.empty() ? SettingsStore() : SettingsStore(root);
}

QAction* AddOption(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setCheckable(true);
    return action;
}

// The choice of how many lost slices the recovery files rebuild: items named mnuRecovery1,
// mnuRecovery2, ... in one exclusive group.
QMenu* AddRecoveryCounts(QMenu* menu) {
    QMenu* counts = menu->addMenu("Recovery files rebuild");
    counts->setObjectName("mnuRecoveryCount");
    auto* group = new QActionGroup(counts);
    for (std::uint32_t n : kRecoveryChoices) {
        QAction* item = AddOption(counts, "", QString::fromStdString(RecoveryChoiceCaption(n)));
        item->setObjectName(QString("mnuRecovery%1").arg(n));
        item->setData(n);
        group->addAction(item);
    }
    return counts;
}

std::uint32_t CheckedCount(const QMenu* counts) {
    for (const QAction* item : counts->actions())
        if (item->isChecked()) return item->data().toUInt();
    return 1;
}

void CheckCount(QMenu* counts, std::uint32_t n) {
    for (QAction* item : counts->actions())
        item->setChecked(item->data().toUInt() == n);
}

} // namespace

// The items start unchecked: a window that never reads its stored values writes only the
// designed files. FormShow puts the stored choices, or the defaults, on them.
void TfrmSlc::BuildOptionsMenu() {
    mnuOptions = menuBar()->addMenu("&Options");
    mnuOptions->setObjectName("mnuOptions");
    mnuChecksums = AddOption(mnuOptions, "mnuChecksums", "Write checksum file (NAME.sha256)");
    mnuJoinScript =
        AddOption(mnuOptions, "mnuJoinScript", "Write join script for Linux and macOS (NAME.sh)");
    mnuRecovery = AddOption(mnuOptions, "mnuRecovery", "Write recovery files (NAME.par2)");
    mnuRecoveryCount = AddRecoveryCounts(mnuOptions);
    // Only a user's choice is saved, not the values put on the items at the start.
    for (QAction* action : {mnuChecksums, mnuJoinScript, mnuRecovery})
        connect(action, &QAction::triggered, this, &TfrmSlc::OnOptionTriggered);
    for (QAction* action : mnuRecoveryCount->actions())
        connect(action, &QAction::triggered, this, &TfrmSlc::OnOptionTriggered);
}

void TfrmSlc::ApplyStoredOptions() {
    SettingsStore store = OptionsStoreAt(settingsRoot);
    const StoredOptions stored = ReadStoredOptions(store, kSettingsKey);
    mnuChecksums->setChecked(stored.checksumFile);
    mnuJoinScript->setChecked(stored.joinScript);
    mnuRecovery->setChecked(stored.recoveryFiles);
    CheckCount(mnuRecoveryCount, stored.recoveryBlocks);
}

// Saved at once: the options are no part of the designed record that File, Exit leaves
// unsaved, and a first start stays one until that record is written. A failed save keeps the
// choice for this session; only the next start loses it.
void TfrmSlc::OnOptionTriggered() {
    SettingsStore store = OptionsStoreAt(settingsRoot);
    StoredOptions chosen = ReadStoredOptions(store, kSettingsKey);
    chosen.checksumFile = mnuChecksums->isChecked();
    chosen.joinScript = mnuJoinScript->isChecked();
    chosen.recoveryFiles = mnuRecovery->isChecked();
    chosen.recoveryBlocks = CheckedCount(mnuRecoveryCount);
    if (!WriteStoredOptions(store, kSettingsKey, chosen))
        host_.MessageBox(kOptionsNotSaved, "Warning", MsgButtons::Ok, MsgIcon::Warning);
}

// A run reads its options once at its start; the items stay as they are until it ends.
void TfrmSlc::SetOptionsEnabled(bool enabled) {
    mnuChecksums->setEnabled(enabled);
    mnuJoinScript->setEnabled(enabled);
    mnuRecovery->setEnabled(enabled);
    mnuRecoveryCount->setEnabled(enabled);
}

WriteOptions TfrmSlc::ChosenWriteOptions() const {
    WriteOptions options;
    options.checksumFile = mnuChecksums->isChecked();
    options.joinScript = mnuJoinScript->isChecked();
    if (mnuRecovery->isChecked()) options.recoveryBlocks = CheckedCount(mnuRecoveryCount);
    return options;
}

} // namespace parvex
