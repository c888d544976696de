#pragma once
// What the contractor windows share: a status line whose colour follows the kind of its text, kept in
// that colour when the appearance changes, the hour-glass around slow calls, and the fonts.

#include "contractors/uContractorValidation.h"
#include "platform/rtl/Exception.h"
#include "ui/uAppCodeForm.h"

#include <QColor>
#include <QString>
#include <functional>

class TGridTableView;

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

    // The save of a dialog's one entry: an error of its validation is shown with the focus on AField, else
    // ASave stores it (false with a message, or AFailText without one); on success ADoneText is shown.
    bool SaveEntry(const TValidationResult& AResult, QWidget* AField, const std::function<bool(QString&)>& ASave,
                   const QString& AFailText, const QString& ADoneText);

protected:
    // Called after every appearance change, after the status line was recoloured.
    virtual void AppearanceChanged() {}

private:
    TStatusKind FStatusKind = TStatusKind::skInfo;
};

QColor StatusKindColor(TStatusKind AKind);
void SetLabelColour(QLabel* ALabel, const QColor& AColour);
// Fills an unbound grid inside one update, closed also when a row raises.
void FillGridRows(TGridTableView* AView, int ACount, const std::function<void(int ARow)>& AFillRow);

// A save function over a register call: false with the exception's message when the call raises.
template <class TEntry>
std::function<bool(TEntry&, QString&)> RegisterSaveFunc(std::function<void(TEntry&)> AWrite)
{
    return [AWrite](TEntry& AEntry, QString& AMessage) {
        try {
            AWrite(AEntry);
        } catch (const Exception& e) {
            AMessage = e.Message();
            return false;
        }
        return true;
    };
}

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
