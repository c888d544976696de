#pragma once
// A "Wybierz..." button beside a path field of a code-built window: it opens the folder or file dialog
// where the field points and writes the chosen path back into the field.

#include "platform/rtl/Exception.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;
class TLayoutItem;

// The dialogs, replaceable so tests can answer them: AFilter empty picks a folder; APreset is the file name
// to preset (file dialog only). Returns the chosen path, empty when cancelled.
using TPickDialogFunc = std::function<QString(const QString& ATitle, const QString& AStartFolder,
                                              const QString& APreset, const QString& AFilter)>;
TPickDialogFunc& PickDialogHook();

class TPickAction : public QAction {
    Q_OBJECT
public:
    TPickAction(QPushButton* AButton, QLineEdit* AEdit, const QString& ATitle, const QString& AFilter);
    // Enabled exactly when the field exists and is enabled; the button follows.
    bool Update();
    // Opens the dialog when the field exists and is enabled; a chosen path replaces the field's text.
    bool Execute();
    QLineEdit* Edit() const { return FEdit; }
    const QString& Title() const { return FTitle; }
    const QString& Filter() const { return FFilter; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QPushButton* FButton;
    QPointer<QLineEdit> FEdit;
    QString FTitle;
    QString FFilter;
};

// The field's text trimmed when it is an existing folder, else its folder part when that exists, else empty.
QString PickStartFolder(const QString& AText);
QString PickFolder(const QString& ATitle, const QString& AText);
QString PickFile(const QString& ATitle, const QString& AText, const QString& AFilter);
// "Opis|*.a;*.b|Opis 2|*.*" as the name filters of a file dialog; a last unpaired part is ignored.
QStringList PickNameFilters(const QString& AFilter);

// Puts the button beside AEdit in AItem's group. Raises EArgumentException when the item, the field or
// the item's group is missing.
QPushButton* AddPickButton(TLayoutItem* AItem, QLineEdit* AEdit, const QString& ATitle, const QString& AFilter);
