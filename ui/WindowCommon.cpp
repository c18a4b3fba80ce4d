/*
 * Shared behaviour for the program's windows: scaling of design sizes, a line-based report pane,
 * fitting a window to its screen, and turning a failed run into text. The pane keeps its own line
 * count beside the document, so text has to go in through its add methods and out through its
 * clear method for the two to agree. The other functions keep no state; fitting works on the
 * window's current frame, so it follows any change of size or position.
 */
#include "WindowCommon.h"

#include "Report.h"
#include "SliceJob.h"
#include "WindowPlacement.h"
#include "WindowTexts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTextCursor>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <vector>

namespace parvex {

namespace {

// The design's font, 14 pixels high at 120 pixels per inch, has a line of 16 pixels and
// characters about 6 pixels wide; its sizes were drawn around it.
constexpr double kDesignLineHeight = 16.0;
constexpr double kDesignCharWidth = 6.0;

} // namespace

// The largest of three ratios wins. At 120 pixels per inch with a line height of 20 and an average
// width of 7, they are 1.0, 1.25 and about 1.17, so the result is 1.25.
double DesignScale(const QWidget& window) {
    double byResolution = window.logicalDpiY() / 120.0;
    QFontMetricsF metrics(window.font());
    // A default font larger than the design's would be clipped by sizes scaled only by
    // resolution, so the sizes grow with the font as well.
    double byFont = std::max(metrics.height() / kDesignLineHeight,
                             metrics.averageCharWidth() / kDesignCharWidth);
    return std::max(byResolution, byFont);
}

ReportPane::ReportPane(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Keeps the pane out of the Tab order while a click can still focus it.
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setCursor(Qt::ArrowCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    setPalette(colours);
}

void ReportPane::Clear() {
    clear();
    lineCount_ = 0;
}

void ReportPane::AddLine(const QString& line) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // The count decides, not the document's text: after a clear, an empty first line leaves the
    // document empty, yet the next line must still start a new block.
    if (lineCount_ > 0) cursor.insertBlock();
    cursor.insertText(line);
    ++lineCount_;
}

void ReportPane::AddLines(const QStringList& lines) {
    if (lines.isEmpty()) return;
    QTextCursor cursor(document());
    // Edit blocks belong to the document, so this one also encloses the edits AddLine makes
    // through its own cursors.
    cursor.beginEditBlock();
    for (const QString& line : lines)
        AddLine(line);
    cursor.endEditBlock();
}

void ReportPane::ShowTop() {
    setFocus();
    moveCursor(QTextCursor::Start);
    ensureCursorVisible();
}

void ReportPane::ShowEnd() {
    setFocus();
    moveCursor(QTextCursor::End);
    // End alone would leave an unwrapped long line scrolled to its right end.
    moveCursor(QTextCursor::StartOfLine);
    ensureCursorVisible();
}

void FitOnScreen(QWidget& window) {
    const QRect frame = window.frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen) screen = window.screen();
    if (!screen) return;
    // Stays the difference between outer and inner size throughout: fitting and moving use outer
    // coordinates, resizing uses inner ones.
    QSize decoration = frame.size() - window.size();
    if (decoration == QSize(0, 0) && window.isWindow() &&
        !window.testAttribute(Qt::WA_WState_Visible))
        decoration.setHeight(window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QRect area = screen->availableGeometry();
    const ScreenRect outer{frame.x(), frame.y(), window.width() + decoration.width(),
                           window.height() + decoration.height()};
    ScreenRect fitted = FittedToScreen(outer, {area.x(), area.y(), area.width(), area.height()});
    // Placed before the window manager framed it, the frame may have gone above the screen.
    std::vector<ScreenRect> screens;
    for (const QScreen* each : QGuiApplication::screens()) {
        const QRect r = each->availableGeometry();
        screens.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    if (TitleBarOffScreens(fitted, std::max(decoration.height(), 1), screens))
        fitted.top = area.y();
    if (fitted.width != outer.width || fitted.height != outer.height) {
        const QSize inner(fitted.width - decoration.width(), fitted.height - decoration.height());
        // Lowered before the resize, which would otherwise stop at the old minimum.
        window.setMinimumSize(window.minimumSize().boundedTo(inner));
        window.resize(inner);
    }
    if (fitted.left != outer.left || fitted.top != outer.top) window.move(fitted.left, fitted.top);
}

QString ProgressCaption(std::int64_t percent, std::uint32_t seconds) {
    return QString::fromStdString(ProgressCaptionText(percent, seconds));
}

std::optional<QString> RunCatchingErrors(const std::function<void()>& run) {
    // A job error's text is UTF-8; any other failure's is in the system's narrow encoding.
    bool jobError = false;
    std::optional<std::string> text = RunCatchingJobErrors([&] {
        try {
            run();
        } catch (const t_Error&) {
            // The outer guard hands back only text, so the kind of error is noted here and the
            // exception passed on.
            jobError = true;
            throw;
        }
    });
    if (!text) return std::nullopt;
    return jobError ? QString::fromStdString(*text) : QString::fromLocal8Bit(*text);
}

} // namespace parvex
