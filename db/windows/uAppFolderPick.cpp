/*
 * Lets the user choose a path for a line edit and writes the choice back. The start folder and the
 * preset file name come from the text in the field; the choice is then made by the function in the
 * hook, if one is set, or by a QFileDialog. An empty filter selects folder picking all the way
 * down, a filter selects file picking. An action owned by the button joins button and field: it
 * opens the dialog and makes the button follow the field's enabled and visible state. The field
 * must already sit in a layout item when the button is added, because the two are put into a new
 * row in its place.
 */
#include "db/windows/uAppFolderPick.h"

#include "platform/widgets/LayoutGroup.h"
#include "ui/uAppIcons.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Runs modally and returns the path with the platform's separators, for example C:\dane on Windows
// where Qt gives C:/dane. Cancelling gives an empty string, which callers take as "keep the old
// text".
QString PickRunDialog(const QString& ATitle, const QString& AStartFolder, const QString& APreset, const QString& AFilter)
{
    QFileDialog dialog(nullptr, ATitle, AStartFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    if (AFilter.isEmpty()) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(PickNameFilters(AFilter));
        if (!APreset.isEmpty())
            dialog.selectFile(APreset);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

} // namespace

// One function object for the whole process, returned by reference so that it can be assigned.
// While it is empty the real dialogs are used.
TPickDialogFunc& PickDialogHook()
{
    static TPickDialogFunc hook;
    return hook;
}

QString PickStartFolder(const QString& AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return QString();
    if (QFileInfo(text).isDir())
        return text;
    // The path is made absolute first, so a bare name such as "kopia.bak" gives the current
    // directory. A file that does not exist yet still gives its folder.
    const QString parent = QFileInfo(text).absolutePath();
    return QFileInfo(parent).isDir() ? parent : QString();
}

QStringList PickNameFilters(const QString& AFilter)
{
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs: "Kopie (*.bak)|*.bak;*.trn" becomes "Kopie (*.bak *.trn)". With
    // three parts only i = 0 passes the test, so the third is dropped; an empty filter splits into
    // one part and gives no filters.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts.at(i + 1);
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts.at(i);
        // The description may already show its masks in brackets; Qt reads the masks from the last ones.
        const int open = description.lastIndexOf(QLatin1Char('('));
        // A bracket at position 0 is left alone, since cutting there would leave an empty
        // description.
        if (open > 0)
            description = description.left(open).trimmed();
        filters.append(description + QStringLiteral(" (") + masks + QLatin1Char(')'));
    }
    return filters;
}

QString PickFolder(const QString& ATitle, const QString& AText)
{
    const QString start = PickStartFolder(AText);
    if (PickDialogHook())
        return PickDialogHook()(ATitle, start, QString(), QString());
    return PickRunDialog(ATitle, start, QString(), QString());
}

// AFilter must not be empty here, because the dialog would then pick a folder; Execute calls
// PickFolder in that case.
QString PickFile(const QString& ATitle, const QString& AText, const QString& AFilter)
{
    const QString start = PickStartFolder(AText);
    const QString text = AText.trimmed();
    // Only an existing file is preset. For C:/dane/a.bak the dialog starts in C:/dane with a.bak
    // selected.
    const QString preset = QFileInfo(text).isFile() ? QFileInfo(text).fileName() : QString();
    if (PickDialogHook())
        return PickDialogHook()(ATitle, start, preset, AFilter);
    return PickRunDialog(ATitle, start, preset, AFilter);
}

// The button is the parent, so the action dies with it, and Qt then drops the event filter and the
// connections by itself. The field is not owned and may go first.
TPickAction::TPickAction(QPushButton* AButton, QLineEdit* AEdit, const QString& ATitle, const QString& AFilter)
    : QAction(AButton), FButton(AButton), FEdit(AEdit), FTitle(ATitle), FFilter(AFilter)
{
    setText(QStringLiteral("Wybierz..."));
    setToolTip(ATitle);
    if (AEdit)
        AEdit->installEventFilter(this);
    connect(this, &QAction::triggered, this, [this] { Execute(); });
    // A widget says it is destroyed when it is no line edit any more: forget the field before Update looks.
    if (AEdit)
        connect(AEdit, &QObject::destroyed, this, [this] {
            FEdit = nullptr;
            Update();
        });
}

bool TPickAction::Update()
{
    const bool enabled = FEdit && FEdit->isEnabled();
    setEnabled(enabled);
    // The comparison avoids setting a state the button already has.
    if (FButton && FButton->isEnabled() != enabled)
        FButton->setEnabled(enabled);
    return true;
}

bool TPickAction::Execute()
{
    // Execute can be called directly, past the disabled state of the action, so the field is
    // checked again.
    if (!FEdit || !FEdit->isEnabled())
        return true;
    const QString chosen = FFilter.isEmpty() ? PickFolder(FTitle, FEdit->text()) : PickFile(FTitle, FEdit->text(), FFilter);
    // The dialog ran its own event loop, in which the field may have been destroyed. FEdit is a
    // QPointer and is null then, hence the second look.
    if (!chosen.isEmpty() && FEdit)
        FEdit->setText(chosen);
    return true;
}

bool TPickAction::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The field sends events while it is being destroyed: only a whole line edit is compared with it.
    auto* edit = qobject_cast<QLineEdit*>(AWatched);
    if (edit && edit == FEdit && FButton) {
        switch (AEvent->type()) {
        case QEvent::EnabledChange: Update(); break;
        // The button goes with its field, so hiding the field leaves no lone button in the row.
        // The event is only observed and still reaches the field.
        case QEvent::Hide: FButton->setVisible(false); break;
        case QEvent::Show: FButton->setVisible(true); break;
        default: break;
        }
    }
    return QAction::eventFilter(AWatched, AEvent);
}

QPushButton* AddPickButton(TLayoutItem* AItem, QLineEdit* AEdit, const QString& ATitle, const QString& AFilter)
{
    QWidget* holder = AEdit ? AEdit->parentWidget() : nullptr;
    // All conditions are checked before anything is created or moved, so a refused call leaves the
    // window as it was.
    if (!AItem || !AEdit || !AItem->Group() || AItem->Control() != AEdit || !holder || !holder->layout())
        throw EArgumentException(QStringLiteral("Przycisk wyboru wymaga pola w grupie układu okna."));
    auto* row = new QWidget(holder);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // replaceWidget hands back the old layout item, which the caller has to delete. This frees the
    // item only; the field lives on and moves into the row.
    delete holder->layout()->replaceWidget(AEdit, row);
    rowLayout->addWidget(AEdit, 1, Qt::AlignVCenter);
    auto* button = new QPushButton(QStringLiteral("Wybierz..."), row);
    button->setObjectName(QStringLiteral("btnPick"));
    // At least 105 pixels wide: a text of 80 gives 124, while one of 50 gives 94 and is raised to
    // 105.
    button->setFixedSize(std::max(105, button->fontMetrics().horizontalAdvance(button->text()) + 44), 25);
    // Otherwise Enter pressed in a dialog could open the picker instead of pressing the default
    // button.
    button->setAutoDefault(false);
    LoadAppIcon(button, TAppIcon::aiFolder, 16);
    auto* action = new TPickAction(button, AEdit, ATitle, AFilter);
    button->setToolTip(ATitle);
    // A click goes through the action, so it ends in Execute just as any other trigger of the
    // action does.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    rowLayout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignVCenter);
    QWidget::setTabOrder(AEdit, button);
    // Brings the button into line with a field that is already disabled; later changes arrive
    // through the event filter.
    action->Update();
    return button;
}
