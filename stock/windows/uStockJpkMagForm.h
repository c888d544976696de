/*
 * Declares a window whose working state lives in members: the loaded documents, two lists of
 * counts, two lists of issues and the XML text. Callers read most of that state through const
 * accessors and drive the window through the public load, select, check and save methods, several
 * of which report success as a bool. Invoices, counts, file saving and the clock come in through
 * public members that can be replaced from outside.
 */
#pragma once
// The JPK_MAG file of one warehouse and period on the tax office's request: its documents by section, the
// stocktakings with their count times (completed here when missing), the taxpayer, the notes of the checks,
// the schema check and the save. Only count times are ever stored from here.

#include "stock/jpk/uStockJpkMag.h"
#include "stock/uProductRepository.h"
#include "stock/uStockInventory.h"

#include "ui/uAppCodeForm.h"

#include <memory>

// These names are used here only as pointers, so forward declarations are enough. Code that calls
// their methods must include the full headers.
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TAppDateRangeFilter;
class TAppGridSearch;
class TDateEdit;
class TFilterComboBox;

// Saves the XML under a name the user chooses from the proposed one; True and the name when saved.
using TStockJpkMagFileSaver = std::function<bool(const QString& AProposedName, const QString& AXml, QString& ASavedName)>;

class TfrmStockJpkMag : public TAppCodeForm {
    Q_OBJECT
public:
    // AToday is one fixed value handed over at construction, while Clock further down is a
    // function that can give a new moment at each call.
    TfrmStockJpkMag(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, TDateTime AToday = 0,
                    const QString& ATaxOfficeCode = QString());
    ~TfrmStockJpkMag() override;

    // Takes an invoice source and a count store, for which the constructor has no parameters. Code
    // that constructs the window itself has to assign Invoices and Counts on its own.
    static void Execute(TProductRepository* ARepository, const TCompany& ACompany, const TStockJpkMagInvoiceFunc& AInvoices,
                        const QString& ATaxOfficeCode, const QString& AUserName, const IStockJpkMagCountsPtr& ACounts);
    static TStockJpkMagSubject LoadSubject(const TCompany& ACompany, const QString& ATaxOfficeCode);

    void LoadDocuments();
    bool CheckFile();
    bool SaveFile();
    bool SaveCountTimes();
    TStockJpkMagData Data() const;
    void SetPeriod(TDateTime AFrom, TDateTime ATo);
    void SelectWarehouse(int AWarehouseId);
    bool SelectInventory(int AId);
    bool SelectProgramCount(int AId);

    TStockJpkMagVersion Version() const;
    void SetVersion(TStockJpkMagVersion AVersion);
    TStockJpkMagSubject Subject() const;
    void SetSubject(const TStockJpkMagSubject& ASubject);
    int WarehouseId() const;
    void SetUserName(const QString& AUserName) { FUserName = AUserName; }

    // These accessors return references to the window's own members: they end with the window and
    // show any later change. Copy the value to keep a snapshot.
    const TStockJpkMagDocuments& Documents() const { return FDocuments; }
    const TStockJpkMagCounts& PeriodInventories() const { return FPeriodInventories; }
    const TStockJpkMagCounts& FileInventories() const { return FFileInventories; }
    const TStockJpkMagIssues& Issues() const { return FIssues; }
    const QString& Xml() const { return FXml; }
    QTabWidget* Tabs() const;
    QString SummaryText() const;
    QWidget* InitialFocus() override;

    TStockJpkMagInvoiceFunc Invoices;
    IStockJpkMagCountsPtr Counts;
    // An empty std::function throws std::bad_function_call when called, so test a replaceable one
    // before use if it may have been cleared.
    TStockJpkMagFileSaver FileSaver;
    std::function<TDateTime()> Clock;

private:
    void UpdateVersionControls();
    void FillInventories();
    void ShowCountTimes();
    bool CanEditCountTimes(const TStockJpkMagCount& ACount) const;
    const TStockJpkMagCount* FocusedCount() const;
    bool FocusCount(int AKey);
    void FillIssues();
    QString OutsideFileRemark() const;
    bool DefaultSave(const QString& AProposedName, const QString& AXml, QString& ASavedName);

    // A plain pointer, unlike the unique_ptr below it: the repository has to outlive the window.
    TProductRepository* FRepository;
    std::unique_ptr<TStockInventoryRepository> FStockInventories;
    TCompany FCompany;
    QString FUserName;
    TWarehouses FWarehouses;
    TStockJpkMagDocuments FDocuments;
    TStockJpkMagCounts FPeriodInventories;
    TStockJpkMagCounts FFileInventories;
    TStockJpkMagIssues FLoadIssues;
    TStockJpkMagIssues FIssues;
    QString FXml;
    bool FLoading = false;

    TFilterComboBox* FWarehouse = nullptr;
    TAppDateRangeFilter* FDates = nullptr;
    TFilterComboBox* FVersion = nullptr;
    TFilterComboBox* FPurpose = nullptr;
    TFilterComboBox* FMethod = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FCheckButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    // Held as a TLayoutGroup although Tabs() hands out a QTabWidget, so the two are not
    // interchangeable in code that uses the tabs.
    TLayoutGroup* FTabs = nullptr;
    TLayoutGroup* FIssuesTab = nullptr;
    TGridTableView* FView = nullptr;
    TGridTableView* FInventoriesView = nullptr;
    TDateEdit* FCountStart = nullptr;
    TDateEdit* FCountEnd = nullptr;
    QPushButton* FSaveTimesButton = nullptr;
    TGridTableView* FIssuesView = nullptr;
    QLineEdit* FNip = nullptr;
    QLineEdit* FFullName = nullptr;
    QLineEdit* FRegon = nullptr;
    TFilterComboBox* FTaxOffice = nullptr;
    QLineEdit* FCountry = nullptr;
    QLineEdit* FProvince = nullptr;
    QLineEdit* FDistrict = nullptr;
    QLineEdit* FCommune = nullptr;
    QLineEdit* FStreet = nullptr;
    QLineEdit* FHouse = nullptr;
    QLineEdit* FFlat = nullptr;
    QLineEdit* FPostCode = nullptr;
    QLineEdit* FCity = nullptr;
    QLineEdit* FPostOffice = nullptr;
    TAppGridSearch* FSearch = nullptr;
};
