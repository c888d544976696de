#pragma once
// Where a company stands against the art. 113 exemption limit in a year: the limit line, the daily sales
// register with the running total and what is left, and the documents behind it. It reads nothing itself:
// the figures come through the load function.

#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"
#include "vat/windows/uVatExemption.h"

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class TAppGridSearch;
class TFilterComboBox;

using TVatExemptionLoadFunc = std::function<TVatExemptionSummary(int AYear)>;
using TVatExemptionPrintProc = std::function<void(const TPrintDocument& ADocument)>;
using TVatExemptionInvoiceViewer = std::function<void(qint32 AInvoiceId)>;

class TfrmVatExemption : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a load function.
    TfrmVatExemption(QWidget* AOwner, const TCompany& ACompany, TVatExemptionLoadFunc ALoad);
    ~TfrmVatExemption() override;

    int SelectedYear() const;
    void LoadYear(int AYear);
    bool Print();
    bool OpenSelectedDocument();

    const TVatExemptionSummary& Summary() const { return FSummary; }
    TFilterComboBox* YearCombo() const { return FYear; }
    QLabel* LimitLabel() const { return FLimitLabel; }
    QTabWidget* Tabs() const;
    TGridTableView* DaysView() const { return FDaysView; }
    TGridTableView* DocumentsView() const { return FDocumentsView; }
    QPushButton* PrintButton() const { return FPrintButton; }

    TVatExemptionPrintProc Printer;
    TVatExemptionInvoiceViewer InvoiceViewer;

protected:
    QWidget* InitialFocus() override;

private:
    void FillDays();
    void FillDocuments();
    void ApplyLimitColour();

    TCompany FCompany;
    TVatExemptionLoadFunc FLoad;
    TVatExemptionSummary FSummary;
    bool FLoading = false;
    std::vector<int> FYears;
    TFilterComboBox* FYear = nullptr;
    QPushButton* FPrintButton = nullptr;
    QLabel* FLimitLabel = nullptr;
    TLayoutGroup* FTabs = nullptr;
    TGridTableView* FDaysView = nullptr;
    TGridTableView* FDocumentsView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
};
