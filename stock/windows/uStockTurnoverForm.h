#pragma once
// The turnover of the company's goods in a period: per item the opening stock, receipts, issues and closing
// stock with their values and the quantity per document kind, and per kind the documents and their values;
// printed and saved as CSV.

#include "stock/uProductRepository.h"
#include "stock/uStockTurnover.h"
#include "stock/windows/uStockWindowTypes.h"

#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class TAppDateRangeFilter;
class TFilterComboBox;

// Asks for the file name; True and the name when the user confirmed.
using TStockTurnoverFileFunc = std::function<bool(QString& AFileName)>;
using TStockTurnoverPrintProc = std::function<void(const TPrintDocument& ADocument)>;

class TfrmStockTurnover : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmStockTurnover(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, TDateTime AToday = 0);
    static void Execute(TProductRepository* ARepository, const TCompany& ACompany);

    TStockTurnoverFilter GetFilter() const;
    void LoadReport();
    void SetPeriod(TDateTime AFrom, TDateTime ATo);
    bool PrintReport();
    bool SaveCsv();
    // Empty for "every warehouse", else the chosen warehouse's text.
    QString WarehouseText() const;

    const TStockTurnoverReport& Report() const { return FReport; }
    QString SummaryText() const;
    QWidget* InitialFocus() override;

    TStockTurnoverPrintProc PrintProc;
    TStockTurnoverFileFunc FileNameFunc;

private:
    TProductRepository* FRepository;
    TCompany FCompany;
    TStockTurnoverReport FReport;
    TWarehouses FWarehouses;
    TAppDateRangeFilter* FDates = nullptr;
    TFilterComboBox* FWarehouse = nullptr;
    TFilterComboBox* FGroup = nullptr;
    TGridTableView* FView = nullptr;
    TGridTableView* FKindsView = nullptr;
    QLabel* FSummary = nullptr;
};
