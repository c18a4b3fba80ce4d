#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace parvex {

// The one open-file dialog both browse buttons share. Like the form library's dialog
// component it keeps its title, folder, filter and last accepted name between uses.
class SelectDialog : public QObject {
    Q_OBJECT
  public:
    explicit SelectDialog(QWidget* owner);

    QString title;
    QString initialDir;
    QString fileName;
    QString filter;

    // Raised with the accepted path before the dialog closes.
    std::function<void(const QString&)> onCanClose;

    // Replaces the modal dialog: returns the accepted path or nothing for a cancel.
    std::function<std::optional<QString>(const SelectDialog&)> runner;

    // Runs the dialog modally; true when a name was accepted.
    bool Execute();

  private:
    std::optional<QString> RunModal() const;

    QWidget* owner_;
};

} // namespace parvex
