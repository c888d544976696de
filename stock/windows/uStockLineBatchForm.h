#pragma once
// The batch of one stored document line: a receipt's batch number and expiry, or the batch an issue is tied
// to ("Automatycznie" leaves the choice to the FIFO valuation). The repository rebuilds the item's valuation.

#include "stock/uProductRepository.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppRecordDialog.h"

class QLineEdit;
class TDateEdit;
class TFilterComboBox;

class TfrmStockLineBatch : public TAppRecordDialogOf<TfrmStockLineBatch, TStockLine> {
    Q_OBJECT
public:
    TfrmStockLineBatch(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TStockDocument& ADocument,
                       const TStockLine& ALine, const QString& AUserName);
    static bool Execute(TProductRepository* ARepository, const TCompany& ACompany, const TStockDocument& ADocument, const TStockLine& ALine,
                        const QString& AUserName);

    // False, the selection unchanged, when the batch is not listed.
    bool SelectBatch(int ABatchLineId);

    bool WasSaved() const { return FWasSaved; }
    const TStockLine& Target() const { return FTarget; }
    const QList<int>& ChoiceIds() const { return FChoiceIds; }
    QString InfoText() const;
    QWidget* InitialFocus() override;

protected:
    bool DoSave() override;

private:
    void BuildChoices(const TProduct& AProduct, const QString& AUnit);

    TProductRepository* FRepository;
    TCompany FCompany;
    TStockDocument FDocument;
    TStockLine FTarget;
    bool FIsReceipt = false;
    bool FWasSaved = false;
    QLineEdit* FBatch = nullptr;
    TDateEdit* FExpiry = nullptr;
    TFilterComboBox* FChoice = nullptr;
    QList<int> FChoiceIds;
    QLabel* FInfo = nullptr;
};
