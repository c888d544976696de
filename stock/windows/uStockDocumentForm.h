#pragma once
// The modal window of one stock document of any kind: its header, its lines typed through the line window
// or scanned by a bar-code reader in the base or a package unit, the lines' batches and the printout. Each
// line action is stored at once; the header waits for "Zapisz". Documents made by other modules open
// read-only or partly so, with a line saying why.

#include "stock/uProductRepository.h"
#include "stock/windows/uStockWindowTypes.h"

#include "db/uCompany.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"

class QLineEdit;
class QPushButton;

// A line of the document edited in its own window; True when it was stored.
using TStockLineEditorFunc = std::function<bool(const TStockDocument& ADocument, TStockLine& ALine)>;
// The batch of a line; True when it was stored.
using TStockLineBatchFunc = std::function<bool(const TStockDocument& ADocument, const TStockLine& ALine)>;
// Shows a printout (preview with print and PDF).
using TStockPrintProc = std::function<void(const TPrintDocument& ADocument)>;

class TfrmStockDocument : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmStockDocument(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TStockDocument& ADocument,
                      const TProductAccess& AAccess, const TStockParties& AParties = {});
    // True when anything was stored; ADocument then receives the document as last stored, lines included.
    static bool Execute(TProductRepository* ARepository, const TCompany& ACompany, TStockDocument& ADocument, const TProductAccess& AAccess,
                        const TStockParties& AParties = {});

    bool Save();
    bool EnsureSaved();
    bool AddLine();
    bool EditLine();
    bool DeleteLine();
    bool EditBatch();
    bool PrintDocument();
    void LoadLines(int ASelectId);
    int SelectedLineIndex() const;
    bool ScanCode(const QString& ACode);

    const TStockDocument& Document() const { return FDocument; }
    bool WasSaved() const { return FWasSaved; }
    const TWarehouses& WarehouseChoices() const { return FWarehouseChoices; }
    const TStockParties& PartyChoices() const { return FPartyChoices; }
    QWidget* InitialFocus() override;

    TStockLineEditorFunc LineEditor;
    TStockLineBatchFunc BatchEditor;
    TProductConfirmFunc Confirm;
    TProductConfirmFunc ConfirmSave;
    TStockPrintProc PrintProc;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ApplyEditState();
    void UpdateTitle();
    void UpdateLineButtons();
    QString InfoText() const;
    TStockDocument DocumentFromControls() const;
    // The line of the document by id, for its name after a reload.
    QString LineName(int ALineId, const QString& AFallback) const;

    TProductRepository* FRepository;
    TCompany FCompany;
    TStockDocument FDocument;
    TProductAccess FAccess;
    bool FCanEdit = false;
    bool FCanEditLines = false;
    bool FWasSaved = false;
    bool FShowWarehouses = false;
    TWarehouses FWarehouseChoices;
    TStockParties FPartyChoices;
    TDateEdit* FDate = nullptr;
    QLineEdit* FSourceNumber = nullptr;
    QLineEdit* FDescription = nullptr;
    TFilterComboBox* FWarehouse = nullptr;
    TFilterComboBox* FTarget = nullptr;
    TFilterComboBox* FPartyCombo = nullptr;
    QLineEdit* FPartyName = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FBatchButton = nullptr;
    QLineEdit* FScan = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
};
