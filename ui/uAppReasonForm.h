#pragma once
// A small dialog asking why: an explanation, a required "Powód:", the confirming button and "Anuluj". The
// reason is kept trimmed once the user confirms; an empty one keeps the dialog open with its message.

#include "ui/uAppCodeForm.h"

#include <utility>

class QPlainTextEdit;

// The column's limit: longer text in the memo is cut as it is typed or pasted.
void LimitMemoLength(QPlainTextEdit* AMemo, int AMaxLength);

class TAppReasonForm : public TAppCodeForm {
    Q_OBJECT
public:
    TAppReasonForm(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle, const QString& AInfo,
                   const QString& AOkCaption, TAppIcon AOkIcon, const QString& AMissingMessage, int AMaxLength = 500);

    // The reason typed; false, with the message in the status line, when there is none.
    bool Accept();
    // Shows the dialog modally: the reason, empty when the user cancelled.
    QString ExecuteReason();
    // A dialog of the kind TForm, built with AArgs after its owner, shown modally: the reason, empty when the
    // user cancelled.
    template <class TForm, class... TArgs>
    static QString Ask(TArgs&&... AArgs)
    {
        PrepareToAsk();
        TForm form(nullptr, std::forward<TArgs>(AArgs)...);
        return form.ExecuteReason();
    }

    QPlainTextEdit* ReasonMemo() const { return FReason; }
    const QString& Reason() const { return FText; }
    QWidget* InitialFocus() override;

private:
    static void PrepareToAsk();

    QPlainTextEdit* FReason = nullptr;
    QString FMissingMessage;
    QString FText;
};
