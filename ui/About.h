#pragma once

#include "AboutTexts.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPixmap;
class QPushButton;

namespace parvex {

class Host;

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    // The host shows the error box when the web address cannot be opened.
    explicit TAboutBox(Host& host, QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* lblProductName;
    QLabel* lblVersion;
    QLabel* lblCopyright;
    QLabel* lblWebLink;
    QPushButton* OKButton;

    void lblWebLinkClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildPanel();
    Host& host_;
};

// The program's picture, 130 x 101, drawn rather than loaded so no image file ships.
QPixmap ProgramPicture();

// Shows the About box modally and releases it.
void ShowAboutBox(QWidget* parent, Host& host);

} // namespace parvex
