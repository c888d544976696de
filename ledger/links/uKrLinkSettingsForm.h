#pragma once
// How the books read the company's other modules: the posting dates and categories of invoices, the cash
// desk that takes each fiscal register's takings, the depreciation plan, the partners on bank statements
// and the payroll posting date. Saving makes the books build their document sources again.

#include "ledger/links/uKrLinkContext.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TFilterComboBox;

class TfrmKrSourceSettings : public TAppCodeForm {
    Q_OBJECT
public:
    struct TDeviceRow {
        QString DeviceNo; // normalised; empty for the catch-all row
        QString Name;
        TDateTime ActiveFrom = 0;
        TDateTime ActiveTo = 0;
        qint32 CashDeskId = 0;
    };

    // Raises EArgumentNilException without a context (not owned).
    TfrmKrSourceSettings(QWidget* AOwner, TKrBooksContext* AContext);

    static bool Execute(TKrBooksContext* AContext);

    bool Save();
    int DeviceCount() const { return int(FDevices.size()); }
    QString DeviceNoAt(int ARow) const;
    qint32 DeskAt(int ARow) const;
    bool AssignDesk(int ARow, qint32 ADeskId);

    bool CanEdit() const { return FCanEdit; }
    const TKrCompanySourceSettings& Settings() const { return FSettings; }
    QWidget* InitialFocus() override;

private:
    void LoadDesks();
    void LoadDevices();
    void LoadControls();
    void FillGrid();
    void AssignFocused(bool AClear);
    QString DeskName(qint32 ADeskId) const;
    TKrCompanySourceSettings Collected() const;

    TKrBooksContext* FContext;
    TKrCompanySourceSettings FSettings;
    bool FCanEdit = false;
    QList<TDeviceRow> FDevices;
    QList<qint32> FDeskIds;
    QStringList FDeskNames;

    TFilterComboBox* FSalesDate = nullptr;
    TFilterComboBox* FSalesGoods = nullptr;
    QLineEdit* FSalesServices = nullptr;
    QLineEdit* FSalesDefault = nullptr;
    QCheckBox* FReceiptInvoices = nullptr;
    QCheckBox* FPreviousProgram = nullptr;
    TFilterComboBox* FPurchaseDate = nullptr;
    TFilterComboBox* FPurchaseGoods = nullptr;
    QLineEdit* FPurchaseDefault = nullptr;
    QLineEdit* FNotCost = nullptr;
    QLineEdit* FFixedAsset = nullptr;
    QLineEdit* FIntangible = nullptr;
    QLineEdit* FFiscalCategory = nullptr;
    TFilterComboBox* FDesk = nullptr;
    QPushButton* FAssign = nullptr;
    QPushButton* FUnassign = nullptr;
    TGridTableView* FGrid = nullptr;
    QLineEdit* FOwners = nullptr;
    TFilterComboBox* FDepreciation = nullptr;
    TFilterComboBox* FPayroll = nullptr;
};
