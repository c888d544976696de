/*
 * Dialog that gathers a company's warehouse documents and stock counts for a period and turns them
 * into a JPK_MAG XML file. Each change of warehouse, period or version runs LoadDocuments, which
 * refills the lists, the grids and the load issues and drops the XML built before. CheckFile
 * reloads, takes a snapshot with Data(), validates it and keeps the XML in FXml only when no error
 * was found; SaveFile always passes through CheckFile first. FPeriodInventories holds the counts
 * found in the period, FFileInventories those that go into the file, and the difference is
 * reported to the user.
 */
#include "stock/windows/uStockJpkMagForm.h"

#include "stock/jpk/uStockJpkMagSchemas.h"
#include "stock/jpk/uStockJpkMagSource.h"
#include "stock/windows/uStockInventoryForm.h"
#include "stock/windows/uStockWindowTypes.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/WholeFile.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppMnemonics.h"
#include "ui/uAppTheme.h"
#include "users/uUsers.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Column indexes of the documents grid. They must follow the order of the AddGridColumn calls on
// FView in the constructor, because LoadDocuments writes its cells by these numbers; a column
// inserted in one place only would shift the values after it.
enum { jmdLp, jmdSection, jmdNumber, jmdDate, jmdParty, jmdInvoice, jmdLines, jmdQuantity, jmdValue };
// Column indexes of the counts grid, tied in the same way to the columns of FInventoriesView.
// jmcId is also the column searched when a row is looked up by key.
enum { jmcId, jmcNumber, jmcDate, jmcStart, jmcEnd, jmcLines, jmcValue, jmcState, jmcDescription };
// Zero-based position of the "Uwagi" tab: documents 0, counts 1, subject 2, issues 3. Adding or
// moving a tab in the constructor means changing this number, or the issue count lands on another
// caption.
constexpr int JpkMagIssuesTabIndex = 3;

// Runs inside the constructor's initializer list, so a missing right or a null repository ends the
// construction before any control is built or any data is read. The right is checked first, so a
// user without it gets that error even when the repository is null.
TProductRepository* RequireJpkMagRepository(TProductRepository* ARepository)
{
    RequireSessionRight<EProductError>(StockFunctionCode, TUserPermission::upView);
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Plik JPK_MAG wymaga repozytorium magazynu."));
    return ARepository;
}

// "#,##0.00" with a space between thousands and a decimal comma, without the currency word.
QString JpkMagAmount(Currency AValue)
{
    // A local copy, so the separators set here do not leak into the formatting of the rest of the
    // program.
    TFormatSettings settings = DefaultFormatSettings();
    settings.ThousandSeparator = QLatin1Char(' ');
    settings.DecimalSeparator = QLatin1Char(',');
    // The comma and the point in the pattern are placeholders that the settings above replace:
    // 1234567.5 comes out as "1 234 567,50".
    return FormatCurr(QStringLiteral("#,##0.00"), AValue, settings);
}

Currency JpkMagDocumentsValue(const TStockJpkMagDocuments& ADocuments)
{
    Currency r;
    for (const TStockJpkMagDocument& d : ADocuments)
        r += d.Value();
    return r;
}

// Counts document lines, not documents: two documents with 3 and 4 lines give 7. The summary shows
// both numbers side by side.
int JpkMagLineCount(const TStockJpkMagDocuments& ADocuments)
{
    int r = 0;
    for (const TStockJpkMagDocument& d : ADocuments)
        r += static_cast<int>(d.Lines.size());
    return r;
}

// Text for the one column shared by all sections. PZ and WZ have an outside party, RW shows just
// the place the goods go to, PW stays blank, and the remaining sections show both places, as in "A
// → B".
QString JpkMagPartyText(const TStockJpkMagDocument& ADocument)
{
    switch (ADocument.Section) {
    case TStockJpkMagSection::jmsPZ:
    case TStockJpkMagSection::jmsWZ:
        return ADocument.Party;
    case TStockJpkMagSection::jmsRW:
        return ADocument.ToPlace;
    case TStockJpkMagSection::jmsPW:
        return QString();
    default:
        return ADocument.FromPlace + QStringLiteral(" → ") + ADocument.ToPlace;
    }
}

} // namespace

TfrmStockJpkMag::TfrmStockJpkMag(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, TDateTime AToday,
                                 const QString& ATaxOfficeCode)
    : TAppCodeForm(AOwner, QStringLiteral("JPK_MAG")), FRepository(RequireJpkMagRepository(ARepository)), FCompany(ACompany)
{
    // A zero AToday means the current date, and a given one loses its time part. The day decides
    // both the default period (last month) and the version preselected below.
    const TDateTime today = AToday == 0 ? Date() : DateOf(AToday);
    SetTitle(QStringLiteral("JPK_MAG"),
             Format(QStringLiteral("%s (NIP %s) - plik na żądanie organu podatkowego"), ACompany.ShortName, ACompany.NipText()));
    resize(1100, 600);
    FStockInventories = std::make_unique<TStockInventoryRepository>(FRepository);
    // The default saver asks for a path and writes the file. It is an ordinary member, so a caller
    // can replace it and save without the file dialog.
    FileSaver = [this](const QString& AName, const QString& AXml, QString& ASaved) { return DefaultSave(AName, AXml, ASaved); };
    FWarehouses = FRepository->GetWarehouses(FCompany.Id, true);

    TLayoutGroup* row1 = AddPanel(Body(), TLayoutDirection::Flow);
    // The main warehouse takes position 0 and has no entry in FWarehouses, so list position n
    // stands for FWarehouses[n - 1]. WarehouseId(), SelectWarehouse() and Data() all depend on
    // this shift by one.
    QStringList warehouses{MainWarehouseName};
    for (const TWarehouse& w : FWarehouses)
        warehouses << w.Caption();
    FWarehouse = AddCombo(row1, QStringLiteral("Magazyn:"), warehouses, 240);
    FWarehouse->setObjectName(QStringLiteral("cmbWarehouse"));
    // The initial choices are made before the change signals are connected at the end of the
    // constructor, so none of them starts a load while the grids do not exist yet.
    FWarehouse->setCurrentIndex(0);
    FDates = new TAppDateRangeFilter(this, row1, QStringLiteral("Okres:"), drpLastMonth, {}, today);

    TLayoutGroup* row2 = AddPanel(Body(), TLayoutDirection::Flow);
    FVersion = AddCombo(row2, QStringLiteral("Struktura:"),
                        {TStockJpkMagBuilder::VersionCaption(TStockJpkMagVersion::jmv1), TStockJpkMagBuilder::VersionCaption(TStockJpkMagVersion::jmv2)},
                        230);
    FVersion->setObjectName(QStringLiteral("cmbVersion"));
    // Preselects the version in force on the given day, not at the end of the chosen period; the
    // user can still switch. Position 0 is jmv1 and position 1 is jmv2, as Version() and
    // SetVersion() assume.
    FVersion->setCurrentIndex(TStockJpkMagBuilder::VersionInForce(today) == TStockJpkMagVersion::jmv2 ? 1 : 0);
    FPurpose = AddCombo(row2, QStringLiteral("Cel złożenia:"), {QStringLiteral("1 - złożenie JPK po raz pierwszy")}, 240);
    FPurpose->setCurrentIndex(0);
    FPurpose->setToolTip(QStringLiteral("Struktura JPK_MAG dopuszcza tylko cel 1 (złożenie po raz pierwszy)."));
    QStringList methods;
    // The order of this list carries meaning: Data() passes the list position plus one to
    // MethodFromNumber, so the first entry has to be method 1, the second method 2 and so on.
    for (TStockJpkMagMethod m : {TStockJpkMagMethod::jmmQuantityValue, TStockJpkMagMethod::jmmQuantity, TStockJpkMagMethod::jmmValue,
                                 TStockJpkMagMethod::jmmCostAtPurchase})
        methods << TStockJpkMagBuilder::MethodCaption(m);
    FMethod = AddCombo(row2, QStringLiteral("Metoda ewidencji:"), methods, 260);
    FMethod->setObjectName(QStringLiteral("cmbMethod"));
    FMethod->setCurrentIndex(0);
    FMethod->setToolTip(QStringLiteral("Element Metoda struktury JPK_MAG (2) - art. 17 ust. 2 ustawy o rachunkowości."));

    TLayoutGroup* row3 = AddPanel(Body(), TLayoutDirection::Flow);
    AddButton(row3, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadDocuments(); });
    FCheckButton = AddButton(row3, QStringLiteral("Sprawdź"), TAppIcon::aiVerify, [this] { CheckFile(); });
    FSaveButton = AddButton(row3, QStringLiteral("Zapisz plik..."), TAppIcon::aiSave, [this] { SaveFile(); });

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* documentsTab = AddGroup(FTabs, QStringLiteral("Dokumenty"));
    TLayoutGroup* countsTab = AddGroup(FTabs, QStringLiteral("Inwentaryzacje"), TLayoutDirection::Horizontal);
    TLayoutGroup* subjectTab = AddGroup(FTabs, QStringLiteral("Podmiot"));
    FIssuesTab = AddGroup(FTabs, QStringLiteral("Uwagi"));

    FView = AddGrid(documentsTab, 280);
    documentsTab->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdDocuments"));
    AddGridColumn(FView, QStringLiteral("Lp"), TGridValueType::Integer, 40, true);
    // The grid is grouped by this column, so the documents appear under a heading for their
    // section; LoadDocuments expands the groups after each refill.
    AddGridColumn(FView, QStringLiteral("Sekcja pliku"), TGridValueType::String, 230)->SetGroupIndex(0);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 110);
    AddGridDateColumn(FView, QStringLiteral("Data"), 90);
    AddGridColumn(FView, QStringLiteral("Kontrahent / miejsce"), TGridValueType::String, 260);
    AddGridColumn(FView, QStringLiteral("Faktura"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Pozycji"), TGridValueType::Integer, 70);
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Ilość"), TGridValueType::Currency, 100), QStringLiteral(",0.####"));
    AddGridAmountColumn(FView, QStringLiteral("Wartość (zł)"), 120);

    FInventoriesView = AddGrid(countsTab, 280);
    countsTab->SetItemStretch(FInventoriesView, 1);
    SetupReadOnlyGrid(FInventoriesView);
    FInventoriesView->setObjectName(QStringLiteral("grdInventories"));
    // Filled with the count's Key(), not its plain Id. Stock inventories and the program's own
    // counts can share an Id, and the key keeps them apart: SelectProgramCount looks for the
    // negated number.
    AddGridColumn(FInventoriesView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FInventoriesView, QStringLiteral("Numer"), TGridValueType::String, 130);
    AddGridDateColumn(FInventoriesView, QStringLiteral("Dzień"), 85);
    AddGridDateTimeColumn(FInventoriesView, QStringLiteral("Początek spisu"), 130);
    AddGridDateTimeColumn(FInventoriesView, QStringLiteral("Koniec spisu"), 130);
    AddGridColumn(FInventoriesView, QStringLiteral("Pozycji"), TGridValueType::Integer, 70);
    AddGridAmountColumn(FInventoriesView, QStringLiteral("Wartość (zł)"), 110);
    AddGridColumn(FInventoriesView, QStringLiteral("W pliku"), TGridValueType::String, 170);
    AddGridColumn(FInventoriesView, QStringLiteral("Opis"), TGridValueType::String, 190);
    TLayoutGroup* times = AddPanel(countsTab, TLayoutDirection::Vertical);
    FCountStart = TfrmStockInventory::AddCountTimeEdit(this, times, QStringLiteral("Początek spisu:"));
    FCountEnd = TfrmStockInventory::AddCountTimeEdit(this, times, QStringLiteral("Koniec spisu:"));
    FSaveTimesButton = AddButton(times, QStringLiteral("Zapisz godziny spisu"), TAppIcon::aiSave, [this] { SaveCountTimes(); });

    TLayoutGroup* ids = AddPanel(subjectTab, TLayoutDirection::Flow);
    FNip = AddText(ids, QStringLiteral("NIP:"), 10, 110);
    FFullName = AddText(ids, QStringLiteral("Pełna nazwa:"), 0, 240);
    FRegon = AddText(ids, QStringLiteral("REGON:"), 14, 120);
    // The identity of the company is shown but not edited here. Subject() still reads these three
    // fields, so their text does reach the file.
    for (QLineEdit* e : {FNip, FFullName, FRegon})
        e->setEnabled(false);
    // The offices offered come from the jmv2 list whichever version is chosen, and the list is not
    // refilled when the version changes.
    FTaxOffice = AddSearchCombo(subjectTab, QStringLiteral("Urząd skarbowy:"),
                                TStockJpkMagSchemas::TaxOfficeCaptions(TStockJpkMagSchemas::TaxOffices(TStockJpkMagVersion::jmv2)), 460);
    FTaxOffice->setObjectName(QStringLiteral("cmbTaxOffice"));
    TLayoutGroup* region = AddPanel(subjectTab, TLayoutDirection::Flow);
    FCountry = AddText(region, QStringLiteral("Kraj:"), 2, 50);
    FProvince = AddText(region, QStringLiteral("Województwo:"), 36, 180);
    FDistrict = AddText(region, QStringLiteral("Powiat:"), 36, 180);
    FCommune = AddText(region, QStringLiteral("Gmina:"), 36, 180);
    TLayoutGroup* street = AddPanel(subjectTab, TLayoutDirection::Flow);
    FStreet = AddText(street, QStringLiteral("Ulica:"), 65);
    FHouse = AddText(street, QStringLiteral("Nr domu:"), 9, 70);
    FFlat = AddText(street, QStringLiteral("Nr lokalu:"), 10, 70);
    TLayoutGroup* city = AddPanel(subjectTab, TLayoutDirection::Flow);
    FPostCode = AddText(city, QStringLiteral("Kod pocztowy:"), 8, 80);
    FCity = AddText(city, QStringLiteral("Miejscowość:"), 56);
    FPostOffice = AddText(city, QStringLiteral("Poczta:"), 56, 180);
    FPostOffice->setToolTip(QStringLiteral("Poczta - tylko w strukturze JPK_MAG (1); pusta - miejscowość."));

    FIssuesView = AddGrid(FIssuesTab, 280);
    FIssuesTab->SetItemStretch(FIssuesView, 1);
    FIssuesView->setObjectName(QStringLiteral("grdIssues"));
    SetupNotesGrid(FIssuesView, 80);

    FSearch = new TAppGridSearch(this, row3, {FView, FInventoriesView, FIssuesView}, 200);
    FSummary = AddSummaryLabel(row3);
    FSummary->setObjectName(QStringLiteral("lblSummary"));
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Has to wait until all subject fields exist, since SetSubject writes to each of them.
    SetSubject(LoadSubject(ACompany, ATaxOfficeCode));
    UpdateVersionControls();
    // From here on user actions reach the handlers. The version handler updates the enabled fields
    // before it reloads, and the single load at the end of the constructor fills the window for
    // the first time.
    FInventoriesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { ShowCountTimes(); };
    connect(FWarehouse, &QComboBox::currentIndexChanged, this, [this] { LoadDocuments(); });
    FDates->OnChange = [this] { LoadDocuments(); };
    connect(FVersion, &QComboBox::currentIndexChanged, this, [this] {
        UpdateVersionControls();
        LoadDocuments();
    });
    LoadDocuments();
}

TfrmStockJpkMag::~TfrmStockJpkMag() = default;

void TfrmStockJpkMag::Execute(TProductRepository* ARepository, const TCompany& ACompany, const TStockJpkMagInvoiceFunc& AInvoices,
                              const QString& ATaxOfficeCode, const QString& AUserName, const IStockJpkMagCountsPtr& ACounts)
{
    EnsureAppTheme();
    TfrmStockJpkMag form(nullptr, ARepository, ACompany, Date(), ATaxOfficeCode);
    form.FUserName = AUserName;
    // The constructor has already loaded the documents, but without invoice numbers from AInvoices
    // or counts from ACounts. A second load is needed only when at least one of these sources was
    // given.
    if (AInvoices || ACounts) {
        form.Invoices = AInvoices;
        form.Counts = ACounts;
        form.LoadDocuments();
    }
    form.exec();
}

TStockJpkMagSubject TfrmStockJpkMag::LoadSubject(const TCompany& ACompany, const QString& ATaxOfficeCode)
{
    TStockJpkMagSubject s = TStockJpkMagBuilder::SubjectFromCompany(ACompany);
    s.TaxOfficeCode = ATaxOfficeCode.trimmed();
    return s;
}

QWidget* TfrmStockJpkMag::InitialFocus() { return FWarehouse; }

// The cast gives null for any other kind of widget, so FTabs has to remain a group created with
// the Tabbed direction.
QTabWidget* TfrmStockJpkMag::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

QString TfrmStockJpkMag::SummaryText() const { return FSummary->text(); }

// Any position other than 1 counts as jmv1, including -1 when nothing is selected.
TStockJpkMagVersion TfrmStockJpkMag::Version() const
{
    return FVersion->currentIndex() == 1 ? TStockJpkMagVersion::jmv2 : TStockJpkMagVersion::jmv1;
}

// Goes through the combo box, so a real change also updates the controls and reloads the
// documents, while setting the version already chosen does nothing.
void TfrmStockJpkMag::SetVersion(TStockJpkMagVersion AVersion) { FVersion->setCurrentIndex(AVersion == TStockJpkMagVersion::jmv2 ? 1 : 0); }

// The method belongs to jmv2 and the post office to jmv1. The field that does not apply is only
// disabled: it keeps its value, and Data() still carries it.
void TfrmStockJpkMag::UpdateVersionControls()
{
    FMethod->setEnabled(Version() == TStockJpkMagVersion::jmv2);
    FPostOffice->setEnabled(Version() == TStockJpkMagVersion::jmv1);
}

// Rebuilds the subject from the window, so edits made by hand count at the moment of the call. The
// NIP is reduced to its digits, the country code is put in capitals, and an empty country becomes
// PL.
TStockJpkMagSubject TfrmStockJpkMag::Subject() const
{
    TStockJpkMagSubject s;
    s.Nip = DigitsOnly(FNip->text());
    s.FullName = FFullName->text().trimmed();
    s.Regon = FRegon->text().trimmed();
    s.TaxOfficeCode = TStockJpkMagSchemas::TaxOfficeCode(FTaxOffice->currentText());
    s.CountryCode = FCountry->text().trimmed().toUpper();
    if (s.CountryCode.isEmpty())
        s.CountryCode = QStringLiteral("PL");
    s.Province = FProvince->text().trimmed();
    s.District = FDistrict->text().trimmed();
    s.Commune = FCommune->text().trimmed();
    s.Street = FStreet->text().trimmed();
    s.HouseNumber = FHouse->text().trimmed();
    s.FlatNumber = FFlat->text().trimmed();
    s.PostCode = FPostCode->text().trimmed();
    s.City = FCity->text().trimmed();
    s.PostOffice = FPostOffice->text().trimmed();
    return s;
}

void TfrmStockJpkMag::SetSubject(const TStockJpkMagSubject& S)
{
    FNip->setText(S.Nip);
    FFullName->setText(S.FullName);
    FRegon->setText(S.Regon);
    const QString office = TStockJpkMagSchemas::TaxOfficeCaption(S.TaxOfficeCode);
    // An office found in the list is selected as an entry; otherwise findText gives -1 and the
    // text goes straight into the edit box. Subject() later turns either form back into a code
    // through TaxOfficeCode.
    const int index = FTaxOffice->findText(office);
    if (index >= 0)
        FTaxOffice->setCurrentIndex(index);
    else
        FTaxOffice->setEditText(office); // a code typed by hand passes through
    FCountry->setText(S.CountryCode.isEmpty() ? QStringLiteral("PL") : S.CountryCode);
    FProvince->setText(S.Province);
    FDistrict->setText(S.District);
    FCommune->setText(S.Commune);
    FStreet->setText(S.Street);
    FHouse->setText(S.HouseNumber);
    FFlat->setText(S.FlatNumber);
    FPostCode->setText(S.PostCode);
    FCity->setText(S.City);
    FPostOffice->setText(S.PostOffice);
}

// Returns 0 for the main warehouse and also when nothing valid is selected. Position 2, for
// example, gives the Id of FWarehouses[1].
int TfrmStockJpkMag::WarehouseId() const
{
    const int item = FWarehouse->currentIndex();
    return item >= 1 && item <= FWarehouses.size() ? FWarehouses[item - 1].Id : 0;
}

void TfrmStockJpkMag::SetPeriod(TDateTime AFrom, TDateTime ATo)
{
    // The handler is taken off while the range is set, so the change does not load by itself. It
    // is put back before the one explicit load, which runs even when the new period equals the old
    // one.
    TAppNotify handler = std::move(FDates->OnChange);
    FDates->OnChange = nullptr;
    FDates->SetRange(TAppDateRange::Make(AFrom, ATo));
    FDates->OnChange = std::move(handler);
    LoadDocuments();
}

// Selecting a different entry triggers the reload through the combo box. An Id that is not in
// FWarehouses leaves the current selection as it was.
void TfrmStockJpkMag::SelectWarehouse(int AWarehouseId)
{
    if (AWarehouseId == 0) {
        FWarehouse->setCurrentIndex(0);
        return;
    }
    for (int i = 0; i < FWarehouses.size(); ++i)
        if (FWarehouses[i].Id == AWarehouseId)
            FWarehouse->setCurrentIndex(i + 1);
}

// Snapshot of everything the builder needs, made of the current field values and the lists of the
// last load. It loads nothing itself, so call LoadDocuments first when fresh documents matter, as
// CheckFile does. Only the counts chosen for the file are passed on, not all those of the period.
TStockJpkMagData TfrmStockJpkMag::Data() const
{
    TStockJpkMagData d;
    d.Version = Version();
    // Clock can replace the system time. CheckFile also uses this moment to decide whether the
    // form may be generated.
    d.CreatedAt = Clock ? Clock() : Now();
    const TAppDateRange range = FDates->Range();
    d.DateFrom = range.DateFrom;
    d.DateTo = range.DateTo;
    d.Subject = Subject();
    const int item = FWarehouse->currentIndex();
    if (item >= 1 && item <= FWarehouses.size()) {
        d.Warehouse = FWarehouses[item - 1].Caption();
        d.WarehouseCode = FWarehouses[item - 1].Code;
    } else {
        // The main warehouse has a name but no record in FWarehouses, so WarehouseCode stays at
        // its default.
        d.Warehouse = MainWarehouseName;
    }
    // List positions start at 0 and method numbers at 1: position 2 becomes method 3, and no
    // selection (-1) falls back to method 1.
    d.Method = TStockJpkMagBuilder::MethodFromNumber(FMethod->currentIndex() >= 0 ? FMethod->currentIndex() + 1 : 1);
    d.Documents = FDocuments;
    d.Inventories = FFileInventories;
    return d;
}

// Reads the period's documents and counts again and refills the grids, the issues and the summary.
// A failed read does not leave the method as an exception: it becomes an error in FLoadIssues,
// which later stops CheckFile from building a file out of incomplete data.
void TfrmStockJpkMag::LoadDocuments()
{
    // Ignores a call that arrives while a load is still running, for instance from a handler set
    // off by the refill.
    if (FLoading)
        return;
    FLoading = true;
    const TAppDateRange range = FDates->Range();
    FLoadIssues.clear();
    // The XML was built from the previous data. Clearing it here matters because CheckFile takes a
    // non-empty FXml as the sign of success.
    FXml.clear();
    try {
        FDocuments = JpkMagDocuments(FRepository, FCompany.Id, WarehouseId(), range.DateFrom, range.DateTo, Version(), Invoices, FLoadIssues);
    } catch (const std::exception& e) {
        FDocuments.clear();
        AddStockJpkMagError(FLoadIssues, QStringLiteral("Nie wczytano dokumentów magazynu: ") + QString::fromUtf8(e.what()));
    }
    FPeriodInventories.clear();
    FFileInventories.clear();
    // Counts are read for jmv2 alone; for jmv1 both lists stay empty. They have a try block of
    // their own, so a failure here leaves the documents already loaded in place.
    if (Version() == TStockJpkMagVersion::jmv2) {
        try {
            FPeriodInventories = JpkMagCounts(FRepository, FCompany.Id, WarehouseId(), range.DateFrom, range.DateTo, Counts.get());
            // Picks the counts that go into the file out of those in the period and can add its
            // remarks to the same issue list.
            FFileInventories = TStockJpkMagBuilder::FileCounts(FPeriodInventories, true, FLoadIssues);
        } catch (const std::exception& e) {
            // Both lists are emptied together, so a failure between the two calls cannot leave
            // period counts with no matching file list.
            FPeriodInventories.clear();
            FFileInventories.clear();
            AddStockJpkMagError(FLoadIssues,
                                QStringLiteral("Nie wczytano inwentaryzacji i spisów z natury (sekcja INW): ") + QString::fromUtf8(e.what()));
        }
    }

    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FDocuments.size()));
    for (int i = 0; i < FDocuments.size(); ++i) {
        const TStockJpkMagDocument& d = FDocuments[i];
        SetGridValue(FView, i, jmdLp, i + 1);
        SetGridValue(FView, i, jmdSection, TStockJpkMagBuilder::SectionCaption(d.Section));
        SetGridValue(FView, i, jmdNumber, d.Number);
        SetGridDate(FView, i, jmdDate, d.Date);
        SetGridValue(FView, i, jmdParty, JpkMagPartyText(d));
        SetGridValue(FView, i, jmdInvoice, d.InvoiceNumber);
        SetGridValue(FView, i, jmdLines, static_cast<int>(d.Lines.size()));
        SetGridValue(FView, i, jmdQuantity, QVariant::fromValue(d.Quantity()));
        SetGridValue(FView, i, jmdValue, QVariant::fromValue(d.Value()));
    }
    FView->EndUpdate();
    FView->FullExpand();
    FillInventories();
    // Starts again from the load issues alone, so findings of an earlier check disappear once the
    // data has been reloaded.
    FIssues = FLoadIssues;
    FillIssues();

    // A range with both ends at 0 has no limits and is named as all dates.
    const QString period = range.DateFrom == 0 && range.DateTo == 0 ? QStringLiteral("wszystkie daty") : range.Text();
    QString text = FDocuments.isEmpty()
                       ? Format(QStringLiteral("Brak dokumentów magazynu w okresie (%s)."), period)
                       : Format(QStringLiteral("Dokumentów: %d, pozycji: %d, wartość: %s zł (%s, %s)."), static_cast<int>(FDocuments.size()),
                                JpkMagLineCount(FDocuments), JpkMagAmount(JpkMagDocumentsValue(FDocuments)),
                                TStockJpkMagBuilder::VersionName(Version()), period);
    if (!FPeriodInventories.isEmpty()) {
        text += Format(QStringLiteral(" Inwentaryzacji: %d, w pliku: %d"), static_cast<int>(FPeriodInventories.size()),
                       static_cast<int>(FFileInventories.size()));
        // Looks only at the counts meant for the file. With 5 counts in the period, 4 in the file
        // and 1 of these without times, the text ends " Inwentaryzacji: 5, w pliku: 4, bez godzin
        // spisu: 1 (plik nie powstanie)."
        const int withoutTimes =
            static_cast<int>(std::count_if(FFileInventories.begin(), FFileInventories.end(), [](const TStockJpkMagCount& c) { return !c.HasTimes(); }));
        if (withoutTimes > 0)
            text += Format(QStringLiteral(", bez godzin spisu: %d (plik nie powstanie)"), withoutTimes);
        text += QStringLiteral(".");
    }
    FSummary->setText(text);
    FSummary->setToolTip(text);
    FLoading = false;
}

void TfrmStockJpkMag::FillInventories()
{
    // Remembers the focused count by key before the rows are rewritten, because its row number may
    // differ after the refill.
    const int key = FocusedGridInt(FInventoriesView, jmcId);
    FInventoriesView->BeginUpdate();
    SetGridRowCount(FInventoriesView, static_cast<int>(FPeriodInventories.size()));
    for (int i = 0; i < FPeriodInventories.size(); ++i) {
        const TStockJpkMagCount& c = FPeriodInventories[i];
        SetGridValue(FInventoriesView, i, jmcId, c.Key());
        SetGridValue(FInventoriesView, i, jmcNumber, c.Number);
        SetGridDate(FInventoriesView, i, jmcDate, c.Date);
        // A time of 0 means not entered; an empty value keeps the cell blank instead of showing
        // the zero date.
        SetGridValue(FInventoriesView, i, jmcStart, c.CountStart == 0 ? QVariant() : QVariant(ToQDateTime(c.CountStart)));
        SetGridValue(FInventoriesView, i, jmcEnd, c.CountEnd == 0 ? QVariant() : QVariant(ToQDateTime(c.CountEnd)));
        SetGridValue(FInventoriesView, i, jmcLines, static_cast<int>(c.Lines.size()));
        SetGridValue(FInventoriesView, i, jmcValue, QVariant::fromValue(c.Value()));
        SetGridValue(FInventoriesView, i, jmcState, c.StateText());
        SetGridValue(FInventoriesView, i, jmcDescription, c.Description);
    }
    FInventoriesView->EndUpdate();
    // Returns to the remembered count, or moves to the first row when there was none (key 0) or it
    // is no longer in the list.
    if (!FPeriodInventories.isEmpty() && (key == 0 || !LocateGridRow(FInventoriesView, key, jmcId)))
        FInventoriesView->FocusRecord(0);
    // Called directly, so the time editors match the new list even if the refill moved no focus,
    // as with an empty list.
    ShowCountTimes();
}

// The pointer leads into FPeriodInventories and is valid only until the next LoadDocuments, which
// rebuilds that list. Copy the count if it is needed longer, as SaveCountTimes does. Null means
// that no row is focused or its key is not in the list.
const TStockJpkMagCount* TfrmStockJpkMag::FocusedCount() const
{
    if (FocusedGridRow(FInventoriesView) < 0)
        return nullptr;
    const int key = FocusedGridInt(FInventoriesView, jmcId);
    for (const TStockJpkMagCount& c : FPeriodInventories)
        if (c.Key() == key)
            return &c;
    return nullptr;
}

bool TfrmStockJpkMag::FocusCount(int AKey)
{
    const bool found = LocateGridRow(FInventoriesView, AKey, jmcId);
    ShowCountTimes();
    return found;
}

bool TfrmStockJpkMag::SelectInventory(int AId) { return FocusCount(AId); }

// Program counts are listed under negative keys, so Id 7 is looked up as -7. Zero and negative Ids
// are refused, since negating them would point at a stock inventory or at nothing.
bool TfrmStockJpkMag::SelectProgramCount(int AId) { return AId > 0 && FocusCount(-AId); }

// Times of stock inventories can be edited without asking further. For other counts the Counts
// source decides, and without such a source they are read-only.
bool TfrmStockJpkMag::CanEditCountTimes(const TStockJpkMagCount& ACount) const
{
    if (ACount.Source == TStockJpkMagCountSource::jcsInventory)
        return true;
    return Counts && Counts->CanEditTimes(ACount);
}

// Copies the focused count's times into the editors and overwrites anything typed but not saved.
// With no count focused both get 0 and are disabled together with the save button.
void TfrmStockJpkMag::ShowCountTimes()
{
    const TStockJpkMagCount* c = FocusedCount();
    TfrmStockInventory::SetCountTime(FCountStart, c ? c->CountStart : 0);
    TfrmStockInventory::SetCountTime(FCountEnd, c ? c->CountEnd : 0);
    const bool editable = c && CanEditCountTimes(*c);
    for (QWidget* w : std::initializer_list<QWidget*>{FCountStart, FCountEnd, FSaveTimesButton})
        w->setEnabled(editable);
}

bool TfrmStockJpkMag::SaveCountTimes()
{
    const TStockJpkMagCount* focused = FocusedCount();
    if (!focused) {
        SetStatus(QStringLiteral("Zaznacz inwentaryzację albo spis z natury na liście."), true);
        return false;
    }
    // A copy, because the reload after saving replaces the list that the focused pointer leads
    // into.
    TStockJpkMagCount count = *focused;
    if (!CanEditCountTimes(count)) {
        SetStatus(Format(QStringLiteral("Zmiana początku i końca spisu %s nie jest dostępna."), count.Number), true);
        return false;
    }
    // Used as a carrier for the Id, the version and the two times, so that both kinds of count
    // pass the same time check before anything is stored.
    TStockInventory times;
    times.Id = count.Id;
    times.Version = count.Version;
    times.CountStart = TfrmStockInventory::CountTime(FCountStart);
    times.CountEnd = TfrmStockInventory::CountTime(FCountEnd);
    const QString problem = ValidateStockInventoryTimes(times);
    if (!problem.isEmpty()) {
        SetStatus(problem, true);
        return false;
    }
    // The copy needs the new times as well, since the program branch below saves the count itself
    // and not the carrier.
    count.CountStart = times.CountStart;
    count.CountEnd = times.CountEnd;
    // The source of the count decides where its times are stored. When saving fails with one of
    // the listed exceptions the method ends before the reload, so the typed times stay in the
    // editors.
    const bool saved = CatchToStatus<EStockJpkMagError, EProductError, ECompanyError>(*this, [&] {
        if (count.Source == TStockJpkMagCountSource::jcsProgram)
            Counts->SaveTimes(count, FUserName);
        else
            FStockInventories->SaveCountTimes(times, FUserName);
    });
    if (!saved)
        return false;
    // The reload gives the list the stored values and recalculates which counts lack times; the
    // same count is then focused again by its key.
    LoadDocuments();
    FocusCount(count.Key());
    SetStatus(Format(QStringLiteral("Zapisano początek i koniec spisu: %s."), count.Caption()));
    return true;
}

void TfrmStockJpkMag::FillIssues()
{
    FillNotesGrid(FIssuesView, StockJpkMagIssueKinds(FIssues), StockJpkMagIssueTexts(FIssues));
    // The number in the caption covers all issues, remarks included, so it can be higher than the
    // error count CheckFile puts in the status.
    SetTabCaption(Tabs(), JpkMagIssuesTabIndex, FIssues.isEmpty() ? QStringLiteral("Uwagi") : Format(QStringLiteral("Uwagi (%d)"), static_cast<int>(FIssues.size())));
}

QString TfrmStockJpkMag::OutsideFileRemark() const
{
    // With 5 counts in the period and 3 in the file the remark reports 2. For jmv1 both lists are
    // empty and no remark is added.
    const int outside = static_cast<int>(FPeriodInventories.size() - FFileInventories.size());
    return outside > 0 ? Format(QStringLiteral(" Inwentaryzacji poza plikiem: %d (zakładka „Uwagi”)."), outside) : QString();
}

// Goes from cheap to costly checks: reload, validation of the data, the date check of the form,
// then building and testing the XML against the schema. Everything found is gathered in FIssues,
// and True means that FXml holds XML that passed them all.
bool TfrmStockJpkMag::CheckFile()
{
    LoadDocuments();
    // Taken after the reload, which also cleared FXml, so the snapshot holds the fresh lists.
    const TStockJpkMagData data = Data();
    FIssues = FLoadIssues;
    FIssues.append(TStockJpkMagBuilder::Validate(data));
    const TFormVersionCheck form = TStockJpkMagSchemas::FormCheck(data.CreatedAt);
    if (!form.CanGenerate())
        AddStockJpkMagError(FIssues, form.Message());
    // Errors from loading count here too. Remarks that are not errors do not stop the build.
    if (!HasStockJpkMagErrors(FIssues)) {
        try {
            const QString xml = TStockJpkMagBuilder::Build(data);
            const QStringList errors = TStockJpkMagSchemas::ValidateXml(xml, data.Version);
            for (const QString& e : errors)
                AddStockJpkMagError(FIssues, Format(QStringLiteral("Niezgodność ze schematem %s: %s"), TStockJpkMagBuilder::VersionName(data.Version), e));
            // Stored only when the schema test reports nothing; otherwise FXml stays empty and the
            // method ends in the failure branch below.
            if (errors.isEmpty())
                FXml = xml;
        } catch (const EStockJpkMagError& e) {
            AddStockJpkMagError(FIssues, e.Message());
        }
    }
    FillIssues();
    if (!FXml.isEmpty()) {
        SetStatus(Format(QStringLiteral("Plik zgodny ze schematem %s %s (dokumentów: %d, wartość: %s zł)."), TStockJpkMagBuilder::VersionName(data.Version),
                         QStringLiteral("1-0"), static_cast<int>(FDocuments.size()), JpkMagAmount(JpkMagDocumentsValue(FDocuments)))
                  + OutsideFileRemark());
        // The file is valid but leaves some counts out, so the issues tab is opened to show the
        // user why.
        if (FPeriodInventories.size() > FFileInventories.size())
            Tabs()->setCurrentIndex(JpkMagIssuesTabIndex);
        return true;
    }
    Tabs()->setCurrentIndex(JpkMagIssuesTabIndex);
    SetStatus(Format(QStringLiteral("Plik nie powstał - błędów: %d (zakładka „Uwagi”)."), StockJpkMagErrorCount(FIssues)), true);
    return false;
}

// Checks again on every save, so an XML left from an earlier check is never written after the
// fields have changed.
bool TfrmStockJpkMag::SaveFile()
{
    if (!CheckFile())
        return false;
    const TStockJpkMagData data = Data();
    if (!FileSaver)
        return false;
    QString saved;
    try {
        // False from the saver means the user gave up: the status from CheckFile stays and no
        // error is shown. A failed write arrives as an exception instead and is reported below.
        if (!FileSaver(TStockJpkMagBuilder::DefaultFileName(data), FXml, saved))
            return false;
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie zapisano pliku: ") + QString::fromUtf8(e.what()), true);
        return false;
    }
    SetStatus(Format(QStringLiteral("Zapisano plik %s (%s, dokumentów: %d)."), saved, TStockJpkMagBuilder::VersionName(data.Version),
                     static_cast<int>(FDocuments.size()))
              + OutsideFileRemark());
    return true;
}

// Returns False on cancel and lets a write error pass to SaveFile as an exception. ASavedName is
// set only after the file has been written.
bool TfrmStockJpkMag::DefaultSave(const QString& AProposedName, const QString& AXml, QString& ASavedName)
{
    QFileDialog dialog(this, QStringLiteral("Zapisz plik JPK_MAG"), AProposedName, QStringLiteral("Pliki XML (*.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.selectFile(AProposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().first();
    // UTF-8 without a byte-order mark, owner-only, replacing the old file whole.
    WriteWholeFile(path, AXml.toUtf8());
    ASavedName = path;
    return true;
}
