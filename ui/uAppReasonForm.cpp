/*
 * Text flows from the memo through Accept, which alone fills FText, to ExecuteReason, which hands
 * it out only after an mrOk result.
 */
#include "ui/uAppReasonForm.h"

#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QPlainTextEdit>
#include <QPushButton>

void LimitMemoLength(QPlainTextEdit* AMemo, int AMaxLength)
{
    // Cutting the text emits textChanged again; that nested call finds exactly AMaxLength
    // characters and stops. The cursor is put at the end because setPlainText resets it to the
    // start.
    QObject::connect(AMemo, &QPlainTextEdit::textChanged, AMemo, [AMemo, AMaxLength] {
        if (AMemo->toPlainText().size() > AMaxLength) {
            AMemo->setPlainText(AMemo->toPlainText().left(AMaxLength));
            AMemo->moveCursor(QTextCursor::End);
        }
    });
}

TAppReasonForm::TAppReasonForm(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle, const QString& AInfo,
                               const QString& AOkCaption, TAppIcon AOkIcon, const QString& AMissingMessage, int AMaxLength)
    : TAppCodeForm(AOwner, ATitle, ASubtitle), FMissingMessage(AMissingMessage)
{
    resize(560, height());
    AddLabel(Body(), AInfo, true);
    FReason = AddMemo(Body(), QStringLiteral("Powód:"), 90);
    LimitMemoLength(FReason, AMaxLength);
    QPushButton* ok = AddFooterButton(AOkCaption, AOkIcon, [this] {
        if (Accept())
            accept();
    });
    ok->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
}

QString TAppReasonForm::ExecuteReason()
{
    // Accept refuses blank text, so an empty result can only mean the dialog was not confirmed.
    return exec() == mrOk ? FText : QString();
}

void TAppReasonForm::PrepareToAsk()
{
    EnsureAppTheme();
}

QWidget* TAppReasonForm::InitialFocus() { return FReason; }

bool TAppReasonForm::Accept()
{
    // Trimming first makes a reason of only spaces or line breaks count as missing.
    FText = FReason->toPlainText().trimmed();
    if (FText.isEmpty()) {
        SetStatus(FMissingMessage, true);
        return false;
    }
    return true;
}
