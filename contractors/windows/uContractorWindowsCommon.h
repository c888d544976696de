#pragma once
// What the contractor windows share: a status line whose colour follows the kind of its text, kept in
// that colour when the appearance changes, the hour-glass around slow calls, and the fonts.

#include "contractors/uContractorValidation.h"
#include "ui/uAppCodeForm.h"

#include <QColor>
#include <QString>

class QLabel;

class TContractorCodeForm : public TAppCodeForm {
    Q_OBJECT
public:
    TContractorCodeForm(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle = QString());
    ~TContractorCodeForm() override;

    // The text is also the status line's hint.
    void ShowStatus(const QString& AText, TStatusKind AKind);
    TStatusKind StatusKind() const { return FStatusKind; }

    void ApplyTheme() override;

protected:
    // Called after every appearance change, after the status line was recoloured.
    virtual void AppearanceChanged() {}

private:
    TStatusKind FStatusKind = TStatusKind::skInfo;
};

QColor StatusKindColor(TStatusKind AKind);
void SetLabelColour(QLabel* ALabel, const QColor& AColour);
// Stand-ins of the fonts the windows are designed with.
QString ContractorWindowFont();
QString ContractorPreviewFont();

// The hour-glass while a slow call runs; restored when the guard goes, also after an exception.
class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};
