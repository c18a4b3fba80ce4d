// The window's input side: the source and slice-name boxes with their shared file dialog,
// the mode buttons, the number fields, the size presets, a file handed over from outside
// (dropped, or named on the command line) and the texts a run reads from the controls.
#include "MainWindow.h"

#include "GroupDigits.h"
#include "PathInfo.h"
#include "SizePresets.h"
#include "SliceName.h"
#include "SourceRefusal.h"
#include "SuggestedName.h"
#include "WideText.h"
#include "WindowTexts.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <vector>

namespace parvex::winui {

namespace {

// Everything up to and including the last separator or drive colon.
std::string FolderPart(const std::string& path) {
    const std::size_t end = path.find_last_of("\\/:");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

void EnableField(HWND field) {
    ::EnableWindow(field, TRUE);
}

void DisableAndEmpty(HWND field) {
    ::EnableWindow(field, FALSE);
    ::SetWindowTextW(field, L"");
}

bool Checked(HWND button) {
    return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

} // namespace

std::string SlicedSetFile(const std::string& sliceName) {
    if (sliceName.empty()) return {};
    const std::string first = NumberedSliceName(SliceNameBase(sliceName), 1);
    PathInfo info(first);
    return info.exists && !info.isFolder ? first : std::string();
}

void TfrmSlc::OnBtnSelectClick() {
    browseForSource = true;
    RunSelectDialog(L"Select file to slice", lastSourceDir, true);
}

void TfrmSlc::OnBtnTargetClick() {
    browseForSource = false;
    RunSelectDialog(L"Enter file name for slice(s)", lastTargetDir, false);
}

// The one file dialog of both browse buttons: its name stays between uses, except that the
// slice-name browse starts empty. Neither the file nor its folder has to exist.
void TfrmSlc::RunSelectDialog(const wchar_t* title, const std::string& folder, bool keepName) {
    if (!keepName) dialogFileName_.clear();
    std::vector<wchar_t> name(32768, L'\0');
    dialogFileName_.copy(name.data(), name.size() - 1);
    const std::wstring initialDir = Wide(folder);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = hwnd_;
    dialog.lpstrFilter = L"All Files (*.*)\0*.*\0";
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    dialog.lpstrTitle = title;
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER | OFN_NOCHANGEDIR;
    if (!::GetOpenFileNameW(&dialog)) return;
    dialogFileName_ = name.data();
    OnDlgSelectCanClose(Utf8(dialogFileName_));
}

void TfrmSlc::OnDlgSelectCanClose(const std::string& path) {
    HWND box = Control(browseForSource ? "txtSelect" : "txtSliceName");
    (browseForSource ? lastSourceDir : lastTargetDir) = FolderPart(path);
    SetWindowTextUtf8(box, path);
    const auto end = static_cast<WPARAM>(::GetWindowTextLengthW(box));
    ::SendMessageW(box, EM_SETSEL, end, static_cast<LPARAM>(end));
    if (browseForSource) SuggestSliceName();
}

void TfrmSlc::OnTxtSelectChange() {
    std::string caption = "File Size  =  ";
    PathInfo info(WindowTextUtf8(Control("txtSelect")));
    if (info.exists && !info.isFolder) caption += GroupedNumber(info.RefreshSize(), 64) + " bytes";
    SetWindowTextUtf8(Control("lblFileSize"), caption);
}

// A typed source gets the suggestion a browsed or dropped one gets, once the field is left
// and only for a file those would take.
void TfrmSlc::OnTxtSelectLeft() {
    const std::string source = WindowTextUtf8(Control("txtSelect"));
    if (busy || source.empty()) return;
    if (SourceRefusal(source).empty()) SuggestSliceName();
}

// The platform checks a radio button and runs its handler only when it was not checked.
void TfrmSlc::ClickMode(int radioId) {
    HWND radio = ::GetDlgItem(hwnd_, radioId);
    if (Checked(radio)) return;
    for (int id : {idRdoMaxSize, idRdoCount, idRdoSingle})
        ::SendMessageW(::GetDlgItem(hwnd_, id), BM_SETCHECK,
                       id == radioId ? BST_CHECKED : BST_UNCHECKED, 0);
    if (radioId == idRdoMaxSize) OnRdoMaxSizeClick();
    if (radioId == idRdoCount) OnRdoCountClick();
    if (radioId == idRdoSingle) OnRdoSingleClick();
}

void TfrmSlc::OnRdoMaxSizeClick() {
    EnableField(Control("txtMaxSize"));
    ::SetFocus(Control("txtMaxSize"));
    DisableAndEmpty(Control("txtCount"));
    DisableAndEmpty(Control("txtStartOffset"));
    DisableAndEmpty(Control("txtEndOffset"));
}

void TfrmSlc::OnRdoCountClick() {
    DisableAndEmpty(Control("txtMaxSize"));
    EnableField(Control("txtCount"));
    ::SetFocus(Control("txtCount"));
    DisableAndEmpty(Control("txtStartOffset"));
    DisableAndEmpty(Control("txtEndOffset"));
}

void TfrmSlc::OnRdoSingleClick() {
    DisableAndEmpty(Control("txtMaxSize"));
    DisableAndEmpty(Control("txtCount"));
    EnableField(Control("txtStartOffset"));
    EnableField(Control("txtEndOffset"));
    ::SetFocus(Control("txtStartOffset"));
}

// True when the typed character passes: control characters and the ten digits.
bool TfrmSlc::OnNumTxtKeyPress(wchar_t key) const {
    return key < 32 || (key >= L'0' && key <= L'9');
}

bool TfrmSlc::IsNumberField(int id) const {
    return id == idTxtMaxSize || id == idTxtCount || id == idTxtStartOffset || id == idTxtEndOffset;
}

// The list drops from under the field, as a combo box's would.
void TfrmSlc::ShowSizePresets() {
    HMENU presets = ::CreatePopupMenu();
    int index = 0;
    for (const SizePreset& preset : kSizePresets)
        ::AppendMenuW(presets, MF_STRING, idSizePreset + index++, Wide(preset.caption).c_str());
    RECT field;
    ::GetWindowRect(Control("txtMaxSize"), &field);
    const int chosen = ::TrackPopupMenu(presets, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN,
                                        field.left, field.bottom, 0, hwnd_, nullptr);
    ::DestroyMenu(presets);
    if (chosen >= idSizePreset) OnSizePreset(static_cast<std::size_t>(chosen - idSizePreset));
}

void TfrmSlc::OnSizePreset(std::size_t index) {
    if (index >= kSizePresets.size()) return;
    // Checking the mode first: its handler would empty a field filled before.
    ClickMode(idRdoMaxSize);
    HWND field = Control("txtMaxSize");
    ::SetWindowTextW(field, std::to_wstring(kSizePresets[index].bytes).c_str());
    ::SetFocus(field);
}

void TfrmSlc::OpenSource(const std::string& path) {
    const std::string refusal = SourceRefusal(path);
    if (refusal.empty())
        TakeSource(path);
    else
        host_.MessageBox(refusal, "Warning", MsgButtons::Ok, MsgIcon::Warning);
}

void TfrmSlc::OnDropFiles(HDROP drop) {
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::wstring path;
    if (count == 1) {
        path.resize(::DragQueryFileW(drop, 0, nullptr, 0) + 1);
        path.resize(::DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
    }
    // Released before any box: the program the files came from waits for the drop's end.
    ::DragFinish(drop);
    if (busy) return;
    if (count != 1) {
        host_.MessageBox(kDropOneFile, "Warning", MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    OpenSource(Utf8(path));
}

void TfrmSlc::TakeSource(const std::string& path) {
    browseForSource = true;
    dialogFileName_ = Wide(path);
    OnDlgSelectCanClose(path);
}

// The slice name last suggested is replaced by the next suggestion while it stands as it
// was, so that the slices of a second source are not named after the first.
void TfrmSlc::SuggestSliceName() {
    HWND box = Control("txtSliceName");
    const std::string current = WindowTextUtf8(box);
    if (!current.empty() && current != suggestedSliceName_) return;
    suggestedSliceName_ = SuggestedSliceName(WindowTextUtf8(Control("txtSelect")));
    SetWindowTextUtf8(box, suggestedSliceName_);
    const auto end = static_cast<WPARAM>(::GetWindowTextLengthW(box));
    ::SendMessageW(box, EM_SETSEL, end, static_cast<LPARAM>(end));
}

JobInputTexts TfrmSlc::ReadJobInput() const {
    JobInputTexts texts;
    // No checked button cannot happen after the first activation; the planning step
    // refuses the mode then.
    texts.mode = Checked(Control("rdoMaxSize"))  ? jmMaxSize
                 : Checked(Control("rdoCount"))  ? jmCount
                 : Checked(Control("rdoSingle")) ? jmSingle
                                                 : 0xFF;
    texts.source = WindowTextUtf8(Control("txtSelect"));
    texts.startOffset = WindowTextUtf8(Control("txtStartOffset"));
    texts.endOffset = WindowTextUtf8(Control("txtEndOffset"));
    texts.maxSize = WindowTextUtf8(Control("txtMaxSize"));
    texts.count = WindowTextUtf8(Control("txtCount"));
    texts.sliceName = WindowTextUtf8(Control("txtSliceName"));
    return texts;
}

} // namespace parvex::winui
