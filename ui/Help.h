#pragma once

#include "HelpTexts.h"

#include <QDialog>

#include <cstdint>

class QPlainTextEdit;
class QPushButton;
class QShowEvent;

namespace parvex {

class TfrmHelp : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmHelp(QWidget* parent = nullptr);

    // 1 shows the licence text, any other value the help text.
    void ShowText(std::uint8_t selector);
    void FormShow();

    // 1 while the licence text is shown; the opener may set it before showing the window.
    std::uint8_t showLicense = 0;

    QPlainTextEdit* mmoHelp;
    QPushButton* btnLicense;
    QPushButton* btnClose;

  protected:
    void showEvent(QShowEvent* event) override;

  private slots:
    void btnLicenseClick();
    void btnCloseClick();
};

// Shows the help window modally on its help text (page 0) or its licence text (page 1).
void ShowHelpWindow(QWidget* parent, int page);

} // namespace parvex
