#pragma once
// Goods of approved purchase invoices taken into stock: each invoice gets at most one PZ of its own, made
// from the lines chosen and linked to catalogue goods; an invoice may instead be attached to a receipt made
// earlier from the delivery, which then takes the invoice's prices.

#include "stock/uProductRepository.h"
#include "stock/uStockPurchase.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/uAppCodeForm.h"

class QPushButton;
class TDateEdit;

// The card of a new item built from a line; True when it was saved.
using TStockProductEditorFunc = std::function<bool(TProduct& AProduct)>;
// Chooses one of the receipts for the purchase; True and its id when chosen.
using TStockDeliveryPickFunc = std::function<bool(const TStockPurchase& APurchase, const TStockDocuments& AReceipts, int& AReceiptId)>;

class TfrmStockPurchase : public TAppCodeForm {
    Q_OBJECT
public:
    // Receipts without an invoice older than this many days are marked.
    static constexpr int DeliveryWarningDays = 14;

    TfrmStockPurchase(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess,
                      const IStockPurchaseSourcePtr& ASource, TDateTime AToday = 0);

    static bool Execute(TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess,
                        const IStockPurchaseSourcePtr& ASource, TStockDocument& ADocument, TDateTime AToday = 0);

    void SetPeriod(TDateTime AFrom, TDateTime ATo);
    void LoadPurchases();
    int SelectedPurchaseIndex() const;
    bool SelectPurchase(int AId);
    int SelectedLineIndex() const;
    bool SelectLine(int AIndex);

    bool AssignProduct();
    bool CreateProduct();
    bool SetLineSelected(int AIndex, bool AValue);
    bool ToggleLine();
    int SelectAllLines(bool AValue);
    bool Receive();

    TStockDocuments OpenDeliveries(const TStockPurchase& APurchase) const;
    bool LinkDelivery();
    bool UnlinkDelivery();
    // The sum over the receipt's items of |invoice's base quantity - receipt's quantity|; products of the
    // invoice the receipt does not hold do not count.
    static Currency DeliveryDistance(const TStockSourceItems& AInvoiceBaseItems, const TStockDocument& AReceipt);

    const TStockPurchases& Purchases() const { return FPurchases; }
    const TStockDocuments& Deliveries() const { return FDeliveries; }
    const TStockDocument& Document() const { return FDocument; }
    bool WasSaved() const { return FWasSaved; }
    QString InfoText() const;

    TProductPickFunc Picker;
    TStockProductEditorFunc ProductEditor;
    TProductConfirmFunc Confirm;
    TStockDeliveryPickFunc DeliveryPicker;
    TProductConfirmFunc ExcessConfirm;
    TProductConfirmFunc UnlinkConfirm;

    QWidget* InitialFocus() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ShowPurchases(int APurchaseId, int ALineIndex);
    void ShowPurchaseLines(int ALineIndex);
    void ShowDeliveries();
    void UpdateButtons();
    // The focused purchase's line changed in the window's copy; the grids follow.
    void PutLine(int APurchaseIndex, int ALineIndex, const TStockPurchaseLine& ALine);
    void ShowLinesTab();
    // The focused purchase when the user may receive; else -1 and the refusal in the status.
    int WritablePurchaseIndex();
    bool DefaultDeliveryPick(const TStockPurchase& APurchase, const TStockDocuments& AReceipts, int& AReceiptId);

    TProductRepository* FRepository = nullptr;
    TCompany FCompany;
    TProductAccess FAccess;
    IStockPurchaseSourcePtr FSource;
    bool FCanEdit = false;
    TProducts FProducts;
    TStockPurchases FPurchases;
    TStockDocument FDocument;
    bool FWasSaved = false;
    TDateTime FToday = 0;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    TLayoutGroup* FTabs = nullptr;
    TLayoutGroup* FLinesTab = nullptr;
    TGridTableView* FPurchasesView = nullptr;
    TGridTableView* FLinesView = nullptr;
    TGridTableView* FDeliveriesView = nullptr;
    QPushButton* FAssignButton = nullptr;
    QPushButton* FNewProductButton = nullptr;
    QPushButton* FToggleButton = nullptr;
    QPushButton* FSelectAllButton = nullptr;
    QPushButton* FSelectNoneButton = nullptr;
    QPushButton* FLinkButton = nullptr;
    QPushButton* FUnlinkButton = nullptr;
    QPushButton* FReceiveButton = nullptr;
    QLabel* FInfo = nullptr;
    TStockDocuments FDeliveries;
    bool FShowingPurchases = false;
    bool FSkipRelease = false;
};
