/*
 * Declares the form and the two functions that can be swapped in it, the saver and the clock,
 * which let it run without a file dialog or the system time. Callers either use Execute for a
 * modal run or construct the form, set the period and scope, and call CheckFile or SaveFile. Their
 * outcome is then read through Invoices(), Issues() and Xml().
 */
#pragma once
// The window of a JPK_FA file on a tax office's demand: the period and which invoices it takes, the filing
// company's data, the check of the data and of the finished file against its schema, and the save to disk.

#include "db/uCompany.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ui/uAppCodeForm.h"
#include "vat/eu/uJpkFa.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TAppDateRangeFilter;
class TAppGridSearch;
class TFilterComboBox;
class TGridTableView;
class TLayoutGroup;

// Saves the text under a name the user may change; false when nothing was saved (a cancelled dialog).
using TJpkFaFileSaver = std::function<bool(const QString& AProposedName, const QString& AXml, QString& ASavedName)>;
using TJpkFaClock = std::function<TDateTime()>;

QString JpkFaDisplayAmount(Currency AValue);

class TfrmJpkFa : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmJpkFa(QWidget* AOwner, TInvoiceRepository* ARepository, const TCompany& ACompany, TDateTime AToday,
              const QString& ATaxOfficeCode);
    static void Execute(TInvoiceRepository* ARepository, const TCompany& ACompany, const QString& ATaxOfficeCode);

    // Static, so the company data can be prepared without a window; the constructor passes its
    // result to SetSubject.
    static TJpkFaSubject LoadSubject(const TCompany& ACompany, const QString& ATaxOfficeCode);
    TJpkFaSubject Subject() const;
    void SetSubject(const TJpkFaSubject& ASubject);
    TJpkFaScope Scope() const;
    void SetScope(TJpkFaScope AScope);
    void SetPeriod(TDateTime AFrom, TDateTime ATo);
    // Replaces the invoices and issues and clears the XML, so results of an earlier CheckFile are
    // gone afterwards.
    void LoadInvoices();
    TJpkFaData Data() const;
    // True when FXml holds a document that passed the schema test; otherwise Issues() tells why.
    bool CheckFile();
    bool SaveFile();
    void ShowIssues();

    // This and the next two return references to the form's own members, whose content changes
    // with the next load or check; copy them to keep a result.
    const TJpkFaInvoices& Invoices() const { return FInvoices; }
    const TJpkFaIssues& Issues() const { return FIssues; }
    const QString& Xml() const { return FXml; }
    TGridTableView* View() const { return FView; }
    TGridTableView* IssuesView() const { return FIssuesView; }
    QTabWidget* Tabs() const;
    TLayoutGroup* IssuesTab() const { return FIssuesTab; }
    TAppDateRangeFilter* DateFilter() const { return FDates; }
    TFilterComboBox* ScopeCombo() const { return FScope; }
    TFilterComboBox* StructureCombo() const { return FStructure; }
    TFilterComboBox* PurposeCombo() const { return FPurpose; }
    TFilterComboBox* TaxOfficeCombo() const { return FTaxOffice; }
    QLineEdit* ProvinceEdit() const { return FProvince; }
    QLineEdit* DistrictEdit() const { return FDistrict; }
    QLineEdit* CommuneEdit() const { return FCommune; }
    QLineEdit* StreetEdit() const { return FStreet; }
    QLineEdit* HouseEdit() const { return FHouse; }
    QLineEdit* PostCodeEdit() const { return FPostCode; }
    QLineEdit* CityEdit() const { return FCity; }
    QLabel* SummaryLabel() const { return FSummary; }
    QPushButton* CheckButton() const { return FCheckButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    const TJpkFaFileSaver& FileSaver() const { return FFileSaver; }
    // With an empty function SaveFile still runs the check, then returns false without saving.
    void SetFileSaver(TJpkFaFileSaver ASaver) { FFileSaver = std::move(ASaver); }
    const TJpkFaClock& Clock() const { return FClock; }
    // An empty function brings back the system time.
    void SetClock(TJpkFaClock AClock) { FClock = std::move(AClock); }

    QWidget* InitialFocus() override;

private:
    bool DefaultSave(const QString& AProposedName, const QString& AXml, QString& ASavedName);
    TDateTime CreatedAt() const;

    // Not owned. It is read on every load, so it must outlive the form.
    TInvoiceRepository* FRepository = nullptr;
    TCompany FCompany;
    TJpkFaFileSaver FFileSaver;
    TJpkFaClock FClock;
    TJpkFaInvoices FInvoices;
    // Issues from reading the invoices, kept apart so that each check can start from them without
    // piling up messages of earlier checks.
    TJpkFaIssues FLoadIssues;
    // What the notes tab shows: the load issues plus, after CheckFile, those of validation,
    // building and the schema.
    TJpkFaIssues FIssues;
    QString FXml;
    // True while LoadInvoices runs; nested calls return at once.
    bool FLoading = false;
    TAppDateRangeFilter* FDates = nullptr;
    TFilterComboBox* FScope = nullptr;
    TFilterComboBox* FStructure = nullptr;
    TFilterComboBox* FPurpose = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FCheckButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    TLayoutGroup* FTabs = nullptr;
    TLayoutGroup* FIssuesTab = nullptr;
    TGridTableView* FView = nullptr;
    TGridTableView* FIssuesView = nullptr;
    QLineEdit* FNip = nullptr;
    QLineEdit* FFullName = nullptr;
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
    TAppGridSearch* FSearch = nullptr;
};
