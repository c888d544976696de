/*
 * Gives the user windows a status line with four kinds of text, grid actions by key or
 * double-click, and the arithmetic of user rights. ShowStatus remembers the kind of the text,
 * which lets ApplyTheme colour it again and ClearErrorStatus remove errors alone. The rights
 * functions work on sets and return new ones, with LimitPermissions as the last step of every
 * change.
 */
#include "users/windows/uUserWindowsCommon.h"

#include "ui/uAppTheme.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>

namespace {

class TUwGridActionFilter : public QObject {
public:
    TUwGridActionFilter(QObject* AParent, std::function<void()> AAction, bool ASpace)
        : QObject(AParent), FAction(std::move(AAction)), FSpace(ASpace) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // Qt sends ShortcutOverride before the key press; accepting it claims the key, which then
        // arrives as KeyPress instead of firing a shortcut. The action runs only on KeyPress, so
        // one stroke does not run it twice.
        if (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            // The keypad modifier is not tested, so Enter on the numeric keypad counts as plain.
            const bool plain = (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            const bool space = FSpace && key->key() == Qt::Key_Space;
            if (plain && (enter || space)) {
                if (AEvent->type() == QEvent::ShortcutOverride) {
                    AEvent->accept();
                    return true;
                }
                if (FAction)
                    FAction();
                return true;
            }
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<void()> FAction;
    bool FSpace;
};

void UwSetLabelColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

} // namespace

TUserCodeForm::TUserCodeForm(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle)
    : TAppCodeForm(AOwner, ATitle, ASubtitle)
{
    // Messages of these windows are long sentences: they wrap instead of being cut.
    StatusLabel()->setWordWrap(true);
}

void TUserCodeForm::showEvent(QShowEvent* AEvent)
{
    // The status line takes all the room left of the buttons, not half of it.
    for (QHBoxLayout* row : Footer()->findChildren<QHBoxLayout*>())
        for (int i = 0; i < row->count(); ++i)
            if (row->itemAt(i)->spacerItem())
                row->setStretch(i, 0);
    TAppCodeForm::showEvent(AEvent);
}

void TUserCodeForm::ShowStatus(const QString& AText, TUserStatusKind AKind)
{
    FStatusKind = AText.isEmpty() ? TUserStatusKind::skNormal : AKind;
    // SetStatus colours the label as normal or error, so the success and warning colours must be
    // set after it.
    SetStatus(AText, FStatusKind == TUserStatusKind::skError);
    switch (FStatusKind) {
    case TUserStatusKind::skSuccess: UwSetLabelColour(StatusLabel(), SuccessTextColor()); break;
    case TUserStatusKind::skWarning: UwSetLabelColour(StatusLabel(), WarningTextColor()); break;
    default: break; // the frame coloured it already
    }
}

void TUserCodeForm::ClearErrorStatus()
{
    if (FStatusKind == TUserStatusKind::skError)
        ShowStatus(QString(), TUserStatusKind::skNormal);
}

void TUserCodeForm::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // Showing the same text again takes the colours from the new theme.
    ShowStatus(StatusText(), FStatusKind);
}

void SetGridAction(TGridTableView* AView, std::function<void()> AAction, bool ASpace)
{
    QTableView* table = AView->Table();
    // The filter belongs to AView and goes with it. Call this once per grid: a second call adds
    // another double-click connection, and both actions would run.
    table->installEventFilter(new TUwGridActionFilter(AView, AAction, ASpace));
    QObject::connect(table, &QTableView::doubleClicked, AView, [AAction](const QModelIndex&) {
        if (AAction)
            AAction();
    });
}

// Null when the content of the group is not a tab widget.
QTabWidget* LayoutTabs(TLayoutGroup* AGroup) { return qobject_cast<QTabWidget*>(AGroup->Content()); }

// Three results: an invalid QVariant for a right not offered, otherwise true or false.
QVariant PermissionCell(TUserPermissions AAvailable, TUserPermissions AGranted, TUserPermission ARight)
{
    if (!AAvailable.Contains(ARight))
        return QVariant();
    return AGranted.Contains(ARight);
}

TUserPermissions LimitPermissions(TUserPermissions APermissions, TUserPermissions AAvailable)
{
    // The mask is applied twice: first to drop rights not offered, then because normalizing can
    // add view where the function does not offer it.
    return NormalizePermissions(APermissions & AAvailable) & AAvailable;
}

TUserPermissions ChangePermission(TUserPermissions ACurrent, TUserPermission ARight, bool AChecked, TUserPermissions AAvailable)
{
    TUserPermissions result = ACurrent & AAvailable;
    // Ticking a right that is not offered adds nothing; the current set is only limited.
    if (!AAvailable.Contains(ARight))
        return LimitPermissions(result, AAvailable);
    if (AChecked)
        result.Include(ARight);
    else if (ARight == upView)
        result = TUserPermissions();
    else
        result.Exclude(ARight);
    return LimitPermissions(result, AAvailable);
}

bool AnyFunctionOffers(const QList<TAppFunction>& AFunctions, TUserPermission ARight)
{
    for (const TAppFunction& f : AFunctions)
        if (f.Available.Contains(ARight))
            return true;
    return false;
}
