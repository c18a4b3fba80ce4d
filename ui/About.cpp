/*
 * Builds the About box and paints its picture in code. ShowAboutBox makes the dialog and blocks in
 * exec; the constructor calls BuildPanel for the framed labels, then adds the OK button and the
 * outer layout. ProgramPicture draws into an image in memory and hands back a pixmap for the
 * picture label. A click on the web link reaches the dialog through an event filter, which passes
 * it to lblWebLinkClick, and a failure there is shown through the host.
 */
#include "About.h"

#include "Host.h"
#include "ProgramIcon.h"
#include "ShellOpen.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace parvex {

namespace {

QFont FixedFont(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

// A sheet of paper with cut lines on the left, its three slices on the right.
void DrawSheet(QPainter& p) {
    // The top right corner is cut from (42, 8) to (54, 20); closing the path draws the left edge.
    QPainterPath sheet;
    sheet.moveTo(8, 8);
    sheet.lineTo(42, 8);
    sheet.lineTo(54, 20);
    sheet.lineTo(54, 92);
    sheet.lineTo(8, 92);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(40, 60, 90), 2));
    p.setBrush(QColor(250, 250, 245));
    p.drawPath(sheet);
    // These two strokes meet at (42, 20) and turn the cut corner into a folded one.
    p.drawLine(42, 8, 42, 20);
    p.drawLine(42, 20, 54, 20);
    p.setPen(QPen(QColor(200, 40, 40), 2, Qt::DashLine));
    // The sheet runs from y 8 to 92, so cuts at 36 and 64 part it into three strips of 28. They
    // stick out 4 beyond each side.
    p.drawLine(4, 36, 58, 36);
    p.drawLine(4, 64, 58, 64);
}

// Draws the labels in the font the painter already has, so the caller sets it first.
void DrawSlices(QPainter& p) {
    const QColor colours[] = {QColor(70, 130, 200), QColor(90, 170, 110), QColor(230, 160, 50)};
    for (int i = 0; i < 3; ++i) {
        // Each slice steps 6 right and 28 down, leaving a gap of 4. The third starts at (82, 66)
        // and its width of 48 takes it to 130, the full width of the picture.
        QRect slice(70 + i * 6, 10 + i * 28, 48, 24);
        p.setPen(QPen(QColor(40, 60, 90), 1));
        p.setBrush(colours[i]);
        p.drawRoundedRect(slice, 3, 3);
        p.setPen(Qt::white);
        p.drawText(slice, Qt::AlignCenter, QString::asprintf(".%03d", i + 1));
    }
}

// Puts off deletion until the event loop runs again, so handlers still on the stack can finish
// with the dialog.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

QPixmap ProgramPicture() {
    QImage image(130, 101, QImage::Format_RGB888);
    // A new QImage holds undefined pixels, so the background is filled before anything is drawn.
    image.fill(QColor(225, 232, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawSheet(p);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    DrawSlices(p);
    // Painting ends before the image is converted.
    p.end();
    return QPixmap::fromImage(image);
}

TAboutBox::TAboutBox(Host& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName("AboutBox");
    setWindowTitle("About");
    // The member ProgramIcon is the picture label; the icon is the program's own.
    setWindowIcon(parvex::ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Must come first: it creates Panel1 and lblVersion, which are used below.
    BuildPanel();

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    OKButton->setFixedSize(92, 30);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(Panel1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);
    // A fixed dialog frame, grown beyond the design only where the fonts need it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    lblVersion->setText(kVersionText);
}

void TAboutBox::BuildPanel() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setMinimumSize(346, 198);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName("ProgramIcon");
    // One pixel wider than the 130 x 101 picture on every side.
    ProgramIcon->setFixedSize(132, 103);
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProgramIcon->setPixmap(ProgramPicture());

    lblProductName = new QLabel("Parvex", Panel1);
    lblProductName->setObjectName("lblProductName");
    QFont nameFont = FixedFont(28);
    nameFont.setBold(true);
    lblProductName->setFont(nameFont);
    lblVersion = new QLabel(Panel1);
    lblVersion->setObjectName("lblVersion");
    lblCopyright = new QLabel(kCopyrightLine, Panel1);
    lblCopyright->setObjectName("lblCopyright");

    lblWebLink = new QLabel(kMakerWebAddress, Panel1);
    lblWebLink->setObjectName("lblWebLink");
    QFont linkFont = FixedFont(13);
    linkFont.setUnderline(true);
    lblWebLink->setFont(linkFont);
    lblWebLink->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so its mouse events are watched in eventFilter.
    lblWebLink->installEventFilter(this);

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(9, 7, 9, 9);
    grid->addWidget(ProgramIcon, 0, 0, 2, 1);
    grid->addWidget(lblProductName, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lblVersion, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lblCopyright, 2, 0, 1, 2, Qt::AlignHCenter);
    grid->addWidget(lblWebLink, 3, 0, 1, 2, Qt::AlignHCenter);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblWebLink && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The label keeps the mouse while the button is held, so a release may arrive from outside
        // it; dragging off the link before letting go cancels the click.
        if (mouse->button() == Qt::LeftButton &&
            lblWebLink->rect().contains(mouse->position().toPoint())) {
            lblWebLinkClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::lblWebLinkClick() {
    try {
        ShellOpen(kMakerWebAddress, host_);
    } catch (const std::exception& e) {
        // Nothing may leave an event handler; the box stays open either way.
        host_.MessageBox(e.what(), "System Error", MsgButtons::Ok, MsgIcon::Error);
    }
}

void ShowAboutBox(QWidget* parent, Host& host) {
    try {
        // The deleter also runs when exec throws.
        std::unique_ptr<TAboutBox, DeleteLater> AboutBox(new TAboutBox(host, parent));
        AboutBox->exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, QApplication::applicationDisplayName(), e.what());
    }
}

} // namespace parvex
