#pragma once
// One proposed purchase line of an archived scan. Changing the quantity, price, net, rate, VAT or gross
// recomputes the amounts that depend on it; each amount can still be corrected afterwards, so a line can
// carry the VAT exactly as printed.

#include "ocr/uDocumentLineRecords.h"
#include "ui/uAppCodeForm.h"

#include <QSet>

class TFilterComboBox;
class TNumberEdit;

class TfrmDocumentLine : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmDocumentLine(QWidget* AOwner, const TDocumentLineProposal& ALine, const QString& ASubtitle);

    // Modal; ALine is replaced only when the window closed with OK.
    static bool Execute(TDocumentLineProposal& ALine, const QString& ASubtitle);

    bool Confirm();
    const TDocumentLineProposal& Line() const { return FLine; }
    // The line as the editors hold it now.
    TDocumentLineProposal ReadLine() const;

    QLineEdit* NameEdit() const { return FName; }
    TNumberEdit* QuantityEdit() const { return FQuantity; }
    QLineEdit* UnitEdit() const { return FUnit; }
    TNumberEdit* UnitNetEdit() const { return FUnitNet; }
    TNumberEdit* NetEdit() const { return FNet; }
    TFilterComboBox* RateCombo() const { return FRate; }
    TNumberEdit* VatEdit() const { return FVat; }
    TNumberEdit* GrossEdit() const { return FGross; }

protected:
    QWidget* InitialFocus() override;

private:
    void ShowLine(const TDocumentLineProposal& ALine);
    void Changed(TDocumentLineField AField);
    void WatchAmount(TNumberEdit* AEdit, TDocumentLineField AField);

    TDocumentLineProposal FLine;
    bool FLoading = false;
    // Editors typed into since they were last left.
    QSet<QObject*> FTyped;
    QLineEdit* FName = nullptr;
    TNumberEdit* FQuantity = nullptr;
    QLineEdit* FUnit = nullptr;
    TNumberEdit* FUnitNet = nullptr;
    TNumberEdit* FNet = nullptr;
    TFilterComboBox* FRate = nullptr;
    TNumberEdit* FVat = nullptr;
    TNumberEdit* FGross = nullptr;
};

// Edits one line in place; true when confirmed.
using TDocumentLineEditFunc = std::function<bool(TDocumentLineProposal& ALine, const QString& ASubtitle)>;
