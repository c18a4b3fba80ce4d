// Builds the main window's controls from the design: captions, hints, positions at
// 120 pixels per inch scaled to the screen, the tab order, and the layout on resize.
#include "frmParvex.h"

#include "RunDisplay.h"
#include "SelectDialog.h"
#include "WindowCommon.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace parvex {

namespace {

// Where a control goes when its panel is wider than the design. Zero keeps the left edge and the
// width, kAnchorRight keeps the distance to the right edge, and kAnchorStretch keeps both edges
// and changes the width. LayOutControls compares with ==, so the two values cannot be combined: 3
// would act like zero.
constexpr int kAnchorRight = 1;
constexpr int kAnchorStretch = 2;
// Every group box and the button panel span the design's client width.
constexpr int kDesignWidth = 514;
constexpr int kBorderWidth = 6;

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

// Rounds to the nearest pixel, so at a scale of 0.8 S(31) is 25. Values are rounded one by one,
// and a sum of scaled parts can differ from the scaled sum: S(8) + S(459) is 373, but S(467) is
// 374. scale_ must be set before the first call.
int TfrmSlc::S(int designPixels) const {
    return static_cast<int>(std::lround(designPixels * scale_));
}

void TfrmSlc::SetHint(QWidget* control, const QString& hint, bool showTooltip) {
    if (showTooltip) control->setToolTip(hint);
    control->setStatusTip(hint);
}

// Only records the wish, in unscaled design pixels relative to the control's parent;
// LayOutControls scales and applies it at every layout. A width or height of zero means the
// control's own size hint. The pointer is kept, so a placed control must live as long as layouts
// run.
void TfrmSlc::Place(QWidget* w, int x, int y, int width, int height, int anchors) {
    placements_.push_back({w, x, y, width, height, anchors});
}

QPushButton* TfrmSlc::MakeBrowseButton(QWidget* parent, const char* name, const QString& hint) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setIconSize(QSize(S(16), S(16)));
    SetHint(button, hint);
    Place(button, 473, 19, 31, 31, kAnchorRight);
    return button;
}

void TfrmSlc::BuildWindow() {
    setObjectName("frmSlc");
    setWindowTitle("Parvex");
    // System menu and close box only: no minimise or maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Comes before the Build calls, because they already use S() for icon sizes, margins and the
    // percent label.
    scale_ = DesignScale(*this);
    setCentralWidget(new QWidget(this));
    centralWidget()->setObjectName("clientArea");
    BuildMenu();
    BuildSourceBox();
    BuildTypeBox();
    BuildSliceNameBox();
    BuildButtonPanel();
    BuildReport();
    // Needs the progress bar from BuildButtonPanel and the pane from BuildReport, so it follows
    // both.
    display_ = std::make_unique<RunDisplay>(ProgBar, txtStats);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    setStatusBar(StatusBar);
    dlgSelect = new SelectDialog(this);
    timer = new QTimer(this);
    timer->setObjectName("timer");
    timer->setInterval(1000);
    SetTabOrder();
    ConnectHandlers();
    // Must follow SetTabOrder: it slips the presets button in behind txtMaxSize, and chaining the
    // design's order afterwards would push that button out of its place. It also puts a label on
    // the status bar, which has to exist by now.
    AddDesktopControls();
    // The design's client area of 514 x 501 holds the status bar and lies inside a
    // 6-pixel border; the title bar and the frame are the window manager's here, so the
    // minimum outer size of 534 x 514 loses the frame (8) and a title bar (about 30).
    int statusHeight = StatusBar->sizeHint().height();
    int menuHeight = menuBar()->sizeHint().height();
    // The design's 21 pixels for the status bar are replaced by the real bar's height, and the
    // menu bar's is added because Qt counts it in the window's size. At scale 1 this gives 526
    // wide and 492 plus both bars high.
    resize(S(kDesignWidth + 2 * kBorderWidth),
           S(501 - 21 + 2 * kBorderWidth) + statusHeight + menuHeight);
    // At scale 1 the minimum width is 526, the same as the starting width, so the panels do not
    // get narrower than the design by dragging the frame.
    setMinimumSize(S(534 - 8), S(514 - 38));
    move(200, 200);
}

void TfrmSlc::BuildMenu() {
    File1 = menuBar()->addMenu("&File");
    File1->setObjectName("File1");
    Select1 = File1->addAction("&Select");
    Select1->setObjectName("Select1");
    Exit1 = File1->addAction("&Exit");
    Exit1->setObjectName("Exit1");
    // Inserts its items before Exit1, so File1 and Exit1 must exist first. The Options menu is
    // added next and Help after it, which sets their order on the menu bar.
    BuildJoinItems();
    BuildOptionsMenu();
    mnuHelpx = menuBar()->addMenu("&Help");
    mnuHelpx->setObjectName("mnuHelpx");
    mnuHelp = mnuHelpx->addAction("H&elp");
    mnuHelp->setObjectName("mnuHelp");
    mnuAbout = mnuHelpx->addAction("&About");
    mnuAbout->setObjectName("mnuAbout");
}

void TfrmSlc::BuildSourceBox() {
    gbxSourceFile = MakeGroupBox(centralWidget(), "gbxSourceFile", "File selected for slicing");
    txtSelect = MakeEdit(gbxSourceFile, "txtSelect");
    SetHint(txtSelect, "Enter the file to slice (or use the browse button to the right).");
    Place(txtSelect, 8, 28, 459, 24, kAnchorStretch);
    btnSelect = MakeBrowseButton(gbxSourceFile, "btnSelect", "Browse for the file to slice.");
    lblFileSize = new QLabel("File Size = ", gbxSourceFile);
    lblFileSize->setObjectName("lblFileSize");
    // Placed without a size, so each layout fits it to its text; OnTxtSelectChange refits it when
    // the caption changes in between.
    Place(lblFileSize, 8, 58);
}

// The radio buttons share one parent, so Qt lets only one be checked. None is checked here; the
// click handlers enable the chosen mode's fields and empty the others.
void TfrmSlc::BuildTypeBox() {
    gbxType = MakeGroupBox(centralWidget(), "gbxType", "Slice mode");
    rdoMaxSize = new QRadioButton("Slice size", gbxType);
    rdoMaxSize->setObjectName("rdoMaxSize");
    SetHint(rdoMaxSize, "The number of slices is determined by slice size.");
    Place(rdoMaxSize, 8, 28);
    txtMaxSize = MakeEdit(gbxType, "txtMaxSize");
    // This field's own setting: its hint goes to the status bar only.
    SetHint(txtMaxSize,
            "Enter the size in bytes for each slice (last slice will probably be smaller).", false);
    Place(txtMaxSize, 199, 26, 100, 24);
    rdoCount = new QRadioButton("Number of slices", gbxType);
    rdoCount->setObjectName("rdoCount");
    SetHint(rdoCount, "The size of each slice is determined by the number of slices.");
    Place(rdoCount, 8, 60);
    txtCount = MakeEdit(gbxType, "txtCount");
    // Five characters, typed or pasted, limit the count to 99999.
    txtCount->setMaxLength(5);
    SetHint(txtCount, "Enter the number of slices.");
    Place(txtCount, 199, 57, 100, 24);
    rdoSingle = new QRadioButton("Single slice.   First byte:", gbxType);
    rdoSingle->setObjectName("rdoSingle");
    SetHint(rdoSingle, "Cut out a single slice from the selected file.");
    Place(rdoSingle, 8, 91);
    txtStartOffset = MakeEdit(gbxType, "txtStartOffset");
    SetHint(txtStartOffset, "Starting with and including this byte.");
    Place(txtStartOffset, 199, 89, 100, 24);
    lblTo = new QLabel("Last byte:", gbxType);
    lblTo->setObjectName("lblTo");
    Place(lblTo, 325, 93);
    txtEndOffset = MakeEdit(gbxType, "txtEndOffset");
    SetHint(txtEndOffset, "Up to and including this byte.");
    Place(txtEndOffset, 405, 89, 100, 24);
}

void TfrmSlc::BuildSliceNameBox() {
    gbxSliceName = MakeGroupBox(centralWidget(), "gbxSliceName", "File name for slice(s)");
    txtSliceName = MakeEdit(gbxSliceName, "txtSliceName");
    SetHint(txtSliceName,
            "Enter the file name for slices (or use the browse button to the right).");
    Place(txtSliceName, 8, 26, 459, 24, kAnchorStretch);
    btnTarget = MakeBrowseButton(gbxSliceName, "btnTarget",
                                 "Browse for (or create) a file name for the slices. ");
}

void TfrmSlc::BuildButtonPanel() {
    pnlBtns = new QWidget(centralWidget());
    pnlBtns->setObjectName("pnlBtns");
    btnSlice = new QPushButton("GO", pnlBtns);
    btnSlice->setObjectName("btnSlice");
    SetHint(btnSlice, "Start slicing the file.");
    Place(btnSlice, 2, 11, 75, 25);
    lblPercentComplete = new QLabel("0%", pnlBtns);
    lblPercentComplete->setObjectName("lblPercentComplete");
    lblPercentComplete->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Not given to Place: FormResize centres this label in the panel and keeps the y set here.
    lblPercentComplete->move(S(234), S(26));
    lblPercentComplete->resize(lblPercentComplete->sizeHint());
    btnExit = new QPushButton(pnlBtns);
    btnExit->setObjectName("btnExit");
    Place(btnExit, 437, 11, 75, 25, kAnchorRight);
    SetExitButtonRunning(false);
    // A child of the client area, not of pnlBtns, because LayOutControls stacks it as a strip of
    // its own below the panel.
    ProgBar = new QProgressBar(centralWidget());
    ProgBar->setObjectName("ProgBar");
    ProgBar->setRange(0, 100);
    ProgBar->setValue(0);
    ProgBar->setTextVisible(false);
}

void TfrmSlc::BuildReport() {
    gbxReport = MakeGroupBox(centralWidget(), "gbxReport", "Slice report:");
    txtStats = new ReportPane(gbxReport);
    txtStats->setObjectName("txtStats");
    // A Qt layout instead of Place, since the pane must grow in height too and the anchors work
    // only sideways.
    auto* layout = new QVBoxLayout(gbxReport);
    layout->setContentsMargins(S(6), S(6), S(6), S(6));
    layout->addWidget(txtStats);
}

void TfrmSlc::SetTabOrder() {
    QWidget* order[] = {txtSelect, btnSelect, rdoMaxSize,     txtMaxSize,   rdoCount,
                        txtCount,  rdoSingle, txtStartOffset, txtEndOffset, txtSliceName,
                        btnTarget, btnSlice,  btnExit};
    // Each call puts the second widget directly behind the first, so the pairs have to be linked
    // from front to back.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The panels are laid out first because the centring below reads the new panel width. Setting the
// cursor to the end keeps the file name of a long path in view; it also drops any selection in the
// two boxes.
void TfrmSlc::FormResize() {
    LayOutControls();
    for (QLineEdit* box : {txtSelect, txtSliceName}) {
        box->setCursorPosition(0);
        box->setCursorPosition(box->text().size());
    }
    lblPercentComplete->move((pnlBtns->width() - lblPercentComplete->width()) / 2,
                             lblPercentComplete->y());
}

void TfrmSlc::LayOutControls() {
    QWidget* client = centralWidget();
    const int border = S(kBorderWidth);
    const int width = std::max(0, client->width() - 2 * border);
    int y = border;
    // Top to bottom, with fixed heights in design pixels. They add up to 339, so at scale 1 the
    // report box starts at 345 and takes the remaining height, or none if the client area is too
    // short.
    const std::pair<QWidget*, int> stack[] = {
        {gbxSourceFile, 86}, {gbxType, 124}, {gbxSliceName, 69}, {pnlBtns, 48}, {ProgBar, 12}};
    for (const auto& [panel, height] : stack) {
        panel->setGeometry(border, y, width, S(height));
        y += S(height);
    }
    gbxReport->setGeometry(border, y, width, std::max(0, client->height() - border - y));
    // Runs after the panels have their geometry, because the anchors are worked out from each
    // parent's current width.
    for (const Placement& p : placements_) {
        const int parentWidth = p.control->parentWidget()->width();
        QSize hint = p.control->sizeHint();
        int w = p.width ? S(p.width) : hint.width();
        int h = p.height ? S(p.height) : hint.height();
        int x = S(p.x);
        // The distance to the right edge stays as designed. For x = 473 it is 514 - 473 = 41, so
        // in a panel 614 wide the browse button moves to 573.
        if (p.anchors == kAnchorRight) x = parentWidth - S(kDesignWidth - p.x);
        // Keeps the designed gap on the right. For the source box that is 514 - 8 - 459 = 47, so a
        // panel 614 wide gives a width of 614 - 8 - 47 = 559.
        if (p.anchors == kAnchorStretch)
            w = std::max(0, parentWidth - x - S(kDesignWidth - p.x - p.width));
        p.control->setGeometry(x, S(p.y), w, h);
    }
}

} // namespace parvex
