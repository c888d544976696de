/*
 * Gives the contractor windows a common base form and small display helpers. The form remembers
 * the kind of its last status, so a theme change can colour the same text again, and its save
 * routine reports validation errors, failures and success through that one status line. The grid
 * and cursor helpers undo their change in a destructor, so an exception can't leave a grid locked
 * or the cursor waiting.
 */
#include "contractors/windows/uContractorWindowsCommon.h"

#include "ui/uAppTheme.h"
#include "platform/widgets/GridView.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

TContractorCodeForm::TContractorCodeForm(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle)
    : TAppCodeForm(AOwner, ATitle, ASubtitle)
{
    QFont f = font();
    f.setFamily(ContractorWindowFont());
    f.setPointSize(9);
    setFont(f);
}

TContractorCodeForm::~TContractorCodeForm() = default;

void TContractorCodeForm::ShowStatus(const QString& AText, TStatusKind AKind)
{
    FStatusKind = AKind;
    SetStatus(AText, AKind == TStatusKind::skError);
    // The hint is read back from the label, so SetStatus has to come first.
    StatusLabel()->setToolTip(AText.isEmpty() ? QString() : StatusLabel()->text());
    SetLabelColour(StatusLabel(), StatusKindColor(AKind));
}

// The base form goes first, then the status is shown again with the colours now in force, and
// derived windows react last.
void TContractorCodeForm::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    ShowStatus(StatusText(), FStatusKind);
    AppearanceChanged();
}

bool TContractorCodeForm::SaveEntry(const TValidationResult& AResult, QWidget* AField, const std::function<bool(QString&)>& ASave,
                                    const QString& AFailText, const QString& ADoneText)
{
    if (AResult.IsError()) {
        ShowStatus(AResult.Message, TStatusKind::skError);
        // Focus moves only to a field that can take it, for instance not to one on a hidden tab.
        if (AField && isVisible() && AField->isVisible() && AField->isEnabled())
            FocusControl(AField);
        return false;
    }
    // With no save function, a valid entry counts as done.
    if (ASave) {
        QString message;
        if (!ASave(message)) {
            ShowStatus(message.isEmpty() ? AFailText : message, TStatusKind::skError);
            return false;
        }
    }
    ShowStatus(ADoneText, TStatusKind::skSuccess);
    return true;
}

void FillGridRows(TGridTableView* AView, int ACount, const std::function<void(int ARow)>& AFillRow)
{
    AView->BeginUpdate();
    // A local guard whose destructor ends the update on each way out, also when AFillRow raises.
    struct TClose {
        TGridTableView* View;
        ~TClose() { View->EndUpdate(); }
    } close{AView};
    SetGridRowCount(AView, ACount);
    for (int i = 0; i < ACount; ++i)
        AFillRow(i);
}

QColor StatusKindColor(TStatusKind AKind)
{
    switch (AKind) {
    case TStatusKind::skSuccess: return SuccessTextColor();
    case TStatusKind::skWarning: return WarningTextColor();
    case TStatusKind::skError: return ErrorTextColor();
    case TStatusKind::skInfo: break;
    }
    return NormalTextColor();
}

void SetLabelColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

QString ContractorWindowFont() { return AppFontFamily(); }

QString ContractorPreviewFont() { return QStringLiteral("DejaVu Sans Mono"); }

TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

// Qt keeps override cursors on a stack, so nested guards each take off their own.
TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }
