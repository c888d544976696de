/*
 * Runs the dialog that turns a company's issued invoices into a JPK_FA file. The constructor
 * builds the filters, three tabs and two grids, then LoadInvoices fills the list, and it runs
 * again on each change of period or scope. CheckFile reloads, validates the gathered TJpkFaData,
 * builds the XML and tests it against the schema; SaveFile goes through CheckFile before it hands
 * the text to the saver. The steps share FInvoices, the issue lists and FXml, where a non-empty
 * FXml means the last check succeeded. Failures found on the way end up as entries on the notes
 * tab or as a status text.
 */
#include "vat/eu/uJpkFaForm.h"
#include "platform/rtl/LibraryText.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppTheme.h"
#include "ui/uAppMnemonics.h"
#include "platform/widgets/DateEdit.h"
#include "vat/eu/uJpkFaSchemas.h"
#include "vat/eu/uJpkFaSource.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>

namespace {

// Column indexes of the invoice grid. They must follow the order of the AddGridColumn calls in the
// constructor, because LoadInvoices writes cells by these numbers; a column inserted in one place
// has to be inserted in the other.
enum { kcLp, kcKind, kcNumber, kcDate, kcBuyer, kcBuyerNip, kcKsef, kcCurrency, kcNet, kcVat, kcGross, kcRows };

} // namespace

QString JpkFaDisplayAmount(Currency AValue) { return FormatCurr(QStringLiteral(",0.00"), AValue); }

// Widgets come first, the company's data next, and the change handlers and first load last.
// LoadInvoices writes to both grids, the tab caption and the summary label, so it can't run before
// these exist.
TfrmJpkFa::TfrmJpkFa(QWidget* AOwner, TInvoiceRepository* ARepository, const TCompany& ACompany, TDateTime AToday,
                     const QString& ATaxOfficeCode)
    : TAppCodeForm(AOwner, QStringLiteral("JPK_FA")), FRepository(ARepository), FCompany(ACompany)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Plik JPK_FA wymaga repozytorium faktur."));
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("JPK_FA"));
    SetTitle(QStringLiteral("JPK_FA"), Format(QStringLiteral("%s (NIP %s) - plik faktur na żądanie organu podatkowego"),
                                              ACompany.ShortName, ACompany.NipText()));
    resize(1100, 600);
    // The built-in saver is an ordinary value of FFileSaver, so SetFileSaver can swap the file
    // dialog for another target without touching SaveFile.
    FFileSaver = [this](const QString& AName, const QString& AXml, QString& ASaved) { return DefaultSave(AName, AXml, ASaved); };

    TLayoutGroup* row1 = AddPanel(Body(), TLayoutDirection::Flow);
    // A zero AToday stands for the current date; any other value fixes the day from which the
    // preset period is reckoned.
    FDates = new TAppDateRangeFilter(this, row1, QStringLiteral("Data wystawienia:"), drpLastMonth, {}, AToday == 0 ? Date() : AToday);
    // The item order is a contract: Scope() and SetScope() work by index, 0 for invoices outside
    // KSeF and 1 for all.
    FScope = AddCombo(row1, QStringLiteral("Faktury:"),
                      {JpkFaScopeText(TJpkFaScope::jfsOutsideKsef), JpkFaScopeText(TJpkFaScope::jfsAll)}, 330);
    FScope->setToolTip(QStringLiteral("Art. 193a § 1a Ordynacji podatkowej: organ nie żąda w JPK_FA faktur ustrukturyzowanych (KSeF) "
                                      "ani faktur offline po przesłaniu do KSeF."));
    TLayoutGroup* row2 = AddPanel(Body(), TLayoutDirection::Flow);
    // This combo and the purpose combo below hold one entry each and inform the user; Data() reads
    // neither, so a second entry would have no effect without further code.
    FStructure = AddCombo(row2, QStringLiteral("Struktura:"), {QStringLiteral("JPK_FA (4) - faktury VAT")}, 230);
    FStructure->setToolTip(QStringLiteral("JPK_FA_RR dotyczy tylko faktur VAT RR wystawianych elektronicznie z podpisem kwalifikowanym - "
                                          "program ich nie wystawia."));
    FPurpose = AddCombo(row2, QStringLiteral("Cel złożenia:"), {QStringLiteral("1 - złożenie JPK po raz pierwszy")}, 240);
    FPurpose->setToolTip(QStringLiteral("Struktura JPK_FA dopuszcza tylko cel 1 (złożenie po raz pierwszy)."));
    TLayoutGroup* row3 = AddPanel(Body(), TLayoutDirection::Flow);
    AddButton(row3, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadInvoices(); });
    FCheckButton = AddButton(row3, QStringLiteral("Sprawdź"), TAppIcon::aiVerify, [this] { CheckFile(); });
    FCheckButton->setToolTip(QStringLiteral("Kontrola danych i zgodność pliku ze schematem"));
    FSaveButton = AddButton(row3, QStringLiteral("Zapisz plik..."), TAppIcon::aiSave, [this] { SaveFile(); });
    FSaveButton->setToolTip(QStringLiteral("Kontrola i zapis pliku JPK_FA na dysku"));

    // The order of the groups sets the tab indexes: invoices 0, company 1, notes 2. ShowIssues and
    // CheckFile address the notes tab by the literal 2.
    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* invoicesTab = AddGroup(FTabs, QStringLiteral("Faktury"));
    TLayoutGroup* subjectTab = AddGroup(FTabs, QStringLiteral("Podmiot"));
    FIssuesTab = AddGroup(FTabs, QStringLiteral("Uwagi"));

    FView = AddGrid(invoicesTab, 280);
    invoicesTab->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Lp"), TGridValueType::Integer, 40, true);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 170);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 120);
    AddGridDateColumn(FView, QStringLiteral("Data wystawienia"), 95);
    AddGridColumn(FView, QStringLiteral("Nabywca"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("NIP nabywcy"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("KSeF"), TGridValueType::String, 170);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 55);
    AddGridAmountColumn(FView, QStringLiteral("Netto (zł)"), 105);
    AddGridAmountColumn(FView, QStringLiteral("VAT (zł)"), 95);
    AddGridAmountColumn(FView, QStringLiteral("Brutto (zł)"), 105);
    AddGridColumn(FView, QStringLiteral("Wierszy"), TGridValueType::Integer, 60);
    // Rows are grouped by kind, which is why LoadInvoices expands the groups after each fill.
    FView->Column(kcKind)->SetGroupIndex(0);

    FNip = AddText(subjectTab, QStringLiteral("NIP:"), 10, 110);
    FFullName = AddText(subjectTab, QStringLiteral("Pełna nazwa:"), 240);
    // The tax number and name are shown but can't be edited here. Subject() still reads them back
    // from these fields, so they have to be filled through SetSubject.
    FNip->setEnabled(false);
    FFullName->setEnabled(false);
    FTaxOffice = AddSearchCombo(subjectTab, QStringLiteral("Urząd skarbowy:"), JpkFaTaxOfficeTexts(), 460);
    FCountry = AddText(subjectTab, QStringLiteral("Kraj:"), 2, 50);
    FProvince = AddText(subjectTab, QStringLiteral("Województwo:"), 36, 180);
    FDistrict = AddText(subjectTab, QStringLiteral("Powiat:"), 36, 180);
    FCommune = AddText(subjectTab, QStringLiteral("Gmina:"), 36, 180);
    FStreet = AddText(subjectTab, QStringLiteral("Ulica:"), 65);
    FHouse = AddText(subjectTab, QStringLiteral("Nr domu:"), 9, 70);
    FFlat = AddText(subjectTab, QStringLiteral("Nr lokalu:"), 10, 70);
    FPostCode = AddText(subjectTab, QStringLiteral("Kod pocztowy:"), 8, 80);
    FCity = AddText(subjectTab, QStringLiteral("Miejscowość:"), 56);

    FIssuesView = AddGrid(FIssuesTab, 280);
    FIssuesTab->SetItemStretch(FIssuesView, 1);
    SetupNotesGrid(FIssuesView, 80);

    // One search box serves both the invoice grid and the notes grid.
    FSearch = new TAppGridSearch(this, row3, {FView, FIssuesView}, 200);
    FSummary = AddSummaryLabel(row3);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    SetSubject(LoadSubject(ACompany, ATaxOfficeCode));
    // Handlers are attached this late so that setting up the filters doesn't start loads of its
    // own; the explicit call below does the first one.
    FDates->OnChange = [this] { LoadInvoices(); };
    connect(FScope, &QComboBox::currentIndexChanged, this, [this] { LoadInvoices(); });
    LoadInvoices();
}

QWidget* TfrmJpkFa::InitialFocus() { return FDates->FromEdit(); }

// Shows the form modally and returns when it closes. The dialog result is dropped and the edited
// company data isn't handed back to the caller.
void TfrmJpkFa::Execute(TInvoiceRepository* ARepository, const TCompany& ACompany, const QString& ATaxOfficeCode)
{
    TfrmJpkFa form(nullptr, ARepository, ACompany, Date(), ATaxOfficeCode);
    form.exec();
}

// The cast gives null unless the group's content is a QTabWidget. CheckFile uses the result
// directly, so FTabs must stay a Tabbed group.
QTabWidget* TfrmJpkFa::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

// The tax office code comes as a separate argument and overrides whatever the company conversion
// put in that field.
TJpkFaSubject TfrmJpkFa::LoadSubject(const TCompany& ACompany, const QString& ATaxOfficeCode)
{
    TJpkFaSubject s = JpkFaSubjectFromCompany(ACompany);
    s.TaxOfficeCode = ATaxOfficeCode.trimmed();
    return s;
}

TJpkFaSubject TfrmJpkFa::Subject() const
{
    TJpkFaSubject s;
    s.Nip = DigitsOnly(FNip->text());
    s.FullName = FFullName->text().trimmed();
    // Index -1 means no office is chosen. An empty text is passed on then, so letters typed into
    // the combo without picking an entry aren't read as an office.
    s.TaxOfficeCode = JpkFaTaxOfficeCode(FTaxOffice->currentIndex() >= 0 ? FTaxOffice->currentText() : QString());
    s.CountryCode = FCountry->text().trimmed().toUpper();
    // The same default as in SetSubject, so a cleared country field and a company without a
    // country both give PL.
    if (s.CountryCode.isEmpty())
        s.CountryCode = QStringLiteral("PL");
    s.Province = FProvince->text().trimmed();
    s.District = FDistrict->text().trimmed();
    s.Commune = FCommune->text().trimmed();
    s.Street = FStreet->text().trimmed();
    s.HouseNumber = FHouse->text().trimmed();
    s.FlatNumber = FFlat->text().trimmed();
    s.City = FCity->text().trimmed();
    s.PostCode = FPostCode->text().trimmed();
    return s;
}

void TfrmJpkFa::SetSubject(const TJpkFaSubject& S)
{
    FNip->setText(S.Nip);
    FFullName->setText(S.FullName);
    // findText returns -1 for a code that isn't on the list, which leaves the combo without a
    // choice; Subject() then treats the office as not given.
    FTaxOffice->setCurrentIndex(FTaxOffice->findText(JpkFaTaxOfficeText(S.TaxOfficeCode)));
    FCountry->setText(S.CountryCode.isEmpty() ? QStringLiteral("PL") : S.CountryCode);
    FProvince->setText(S.Province);
    FDistrict->setText(S.District);
    FCommune->setText(S.Commune);
    FStreet->setText(S.Street);
    FHouse->setText(S.HouseNumber);
    FFlat->setText(S.FlatNumber);
    FPostCode->setText(S.PostCode);
    FCity->setText(S.City);
}

TJpkFaScope TfrmJpkFa::Scope() const
{
    // Any index other than 1, also -1 for no choice, falls back to the narrower scope.
    return FScope->currentIndex() == 1 ? TJpkFaScope::jfsAll : TJpkFaScope::jfsOutsideKsef;
}

void TfrmJpkFa::SetScope(TJpkFaScope AScope)
{
    // A real change fires currentIndexChanged, and that handler reloads the list, so no load is
    // started here. Setting the current scope again costs nothing.
    if (Scope() != AScope)
        FScope->setCurrentIndex(AScope == TJpkFaScope::jfsAll ? 1 : 0);
}

void TfrmJpkFa::SetPeriod(TDateTime AFrom, TDateTime ATo)
{
    // The handler is taken off while the range is set, then put back, so a new period causes
    // exactly one load, the explicit one below, even when the dates are the same as before.
    const TAppNotify handler = FDates->OnChange;
    FDates->OnChange = nullptr;
    FDates->SetRange({AFrom, ATo});
    FDates->OnChange = handler;
    LoadInvoices();
}

void TfrmJpkFa::LoadInvoices()
{
    // Drops a nested call, for instance one started by a signal while the list is being filled. It
    // isn't queued.
    if (FLoading)
        return;
    FLoading = true;
    const TAppDateRange range = FDates->Range();
    FLoadIssues.clear();
    // The old XML describes the previous list. Clearing it before the load keeps Xml() from
    // returning a file that no longer matches Invoices().
    FXml.clear();
    try {
        FInvoices = LoadJpkFaInvoices(FRepository, range.DateFrom, range.DateTo, Scope(), FLoadIssues);
    } catch (const std::exception& e) {
        // A failed read leaves an empty list plus an error in FLoadIssues. CheckFile starts from
        // those issues, so the failure also stops the file from being built instead of passing for
        // a period with no invoices.
        FInvoices.clear();
        AddJpkFaError(FLoadIssues, QStringLiteral("Nie wczytano faktur: ") + QString::fromUtf8(e.what()));
    }
    const int count = static_cast<int>(FInvoices.size());
    FView->BeginUpdate();
    SetGridRowCount(FView, count);
    for (int i = 0; i < count; ++i) {
        const TJpkFaInvoice& f = FInvoices[i];
        SetGridValue(FView, i, kcLp, i + 1);
        // The suffix becomes part of the grouped column's text, so invoices from outside the
        // program are set apart from those of the same kind.
        SetGridValue(FView, i, kcKind, InvoiceKindName(f.Kind) + (f.External ? QStringLiteral(" (spoza programu)") : QString()));
        SetGridValue(FView, i, kcNumber, f.Number);
        SetGridDate(FView, i, kcDate, f.IssueDate);
        SetGridValue(FView, i, kcBuyer, f.BuyerName);
        SetGridValue(FView, i, kcBuyerNip, f.BuyerPrefix + f.BuyerTaxId);
        SetGridValue(FView, i, kcKsef, f.KsefText);
        SetGridValue(FView, i, kcCurrency, f.CurrencyCode);
        // These three columns are in PLN even when the currency column shows another code.
        SetGridValue(FView, i, kcNet, QVariant::fromValue(f.NetPln));
        SetGridValue(FView, i, kcVat, QVariant::fromValue(f.VatPln));
        SetGridValue(FView, i, kcGross, QVariant::fromValue(f.GrossPln));
        SetGridValue(FView, i, kcRows, static_cast<int>(f.Lines.size()));
    }
    FView->EndUpdate();
    FView->FullExpand();
    // Messages of an earlier check are dropped here, since they described data that has just been
    // replaced.
    FIssues = FLoadIssues;
    ShowIssues();
    // Zero at both ends is an open range, shown as all dates.
    const QString period = range.DateFrom == 0 && range.DateTo == 0 ? QStringLiteral("wszystkie daty") : range.Text();
    const QString summary = count > 0 ? Format(QStringLiteral("Faktur: %d, wierszy: %d, brutto: %s zł (%s, %s)."), count,
                                               JpkFaLineCount(FInvoices), JpkFaDisplayAmount(JpkFaGrossPlnTotal(FInvoices)),
                                               JpkFaSystemCode, period)
                                      : Format(QStringLiteral("Brak faktur w okresie (%s, %s)."), period, JpkFaScopeText(Scope()).toLower());
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    FLoading = false;
}

// An injected clock replaces the system time both in the file and in the form version check.
TDateTime TfrmJpkFa::CreatedAt() const { return FClock ? FClock() : Now(); }

// Takes a snapshot of the filters, the company fields and the loaded invoices. Each call reads the
// clock anew, so a caller that needs one consistent time must keep the result, as CheckFile does.
TJpkFaData TfrmJpkFa::Data() const
{
    TJpkFaData d;
    d.CreatedAt = CreatedAt();
    const TAppDateRange range = FDates->Range();
    d.DateFrom = range.DateFrom;
    d.DateTo = range.DateTo;
    d.Subject = Subject();
    d.Scope = Scope();
    d.Invoices = FInvoices;
    return d;
}

void TfrmJpkFa::ShowIssues()
{
    FillNotesGrid(FIssuesView, JpkFaIssueKinds(FIssues), JpkFaIssueTexts(FIssues));
    // The count covers warnings too: one error and two warnings give "Uwagi (3)", while
    // CheckFile's failure status counts errors alone.
    SetTabCaption(Tabs(), 2, FIssues.isEmpty() ? QStringLiteral("Uwagi") : QStringLiteral("Uwagi (%1)").arg(FIssues.size()));
}

bool TfrmJpkFa::CheckFile()
{
    // Reloading picks up invoices changed since the list was shown and empties FXml, which the
    // success test further down relies on.
    LoadInvoices();
    const TJpkFaData data = Data();
    FIssues = FLoadIssues;
    FIssues.append(ValidateJpkFaData(data));
    // Uses the creation time already stored in data, so the version check and the XML refer to the
    // same moment.
    const TFormVersionCheck version = CheckJpkFaFormVersion(data.CreatedAt);
    if (!version.CanGenerate())
        AddJpkFaError(FIssues, version.Message());
    // Warnings let the file through; a single error skips the building, so the schema test isn't
    // run on data already known to be wrong.
    if (!HasJpkFaErrors(FIssues)) {
        try {
            const QString xml = BuildJpkFaXml(data);
            const QStringList errors = ValidateJpkFaXml(xml, QString());
            for (const QString& e : errors)
                AddJpkFaError(FIssues, QStringLiteral("Niezgodność ze schematem %1: %2").arg(JpkFaSystemCode, e));
            // Set only for a document without schema errors. That makes a non-empty FXml the one
            // sign of success for the code below and for SaveFile.
            if (errors.isEmpty())
                FXml = xml;
        } catch (const EJpkFaError& e) {
            AddJpkFaError(FIssues, e.Message());
        }
    }
    ShowIssues();
    if (!FXml.isEmpty()) {
        SetStatus(Format(QStringLiteral("Plik zgodny ze schematem %s %s (faktur: %d, wierszy: %d, wartość faktur: %s)."), JpkFaSystemCode,
                         JpkFaSchemaVersion, JpkFaInvoiceCount(FInvoices), JpkFaLineCount(FInvoices),
                         JpkFaDisplayAmount(JpkFaInvoicesValue(FInvoices))));
        return true;
    }
    Tabs()->setCurrentIndex(2);
    SetStatus(Format(QStringLiteral("Plik nie powstał - błędów: %d (zakładka „Uwagi”)."), JpkFaErrorCount(FIssues)), true);
    return false;
}

bool TfrmJpkFa::SaveFile()
{
    // The file is checked and rebuilt on every save, so edits made on the company tab after an
    // earlier check are included.
    if (!CheckFile())
        return false;
    if (!FFileSaver)
        return false;
    try {
        QString saved;
        // False means the user gave up: no error is shown and the status set by CheckFile stays.
        // Real write failures come as exceptions and are reported below.
        if (!FFileSaver(JpkFaFileName(Data()), FXml, saved))
            return false;
        SetStatus(Format(QStringLiteral("Zapisano plik %s (%s, faktur: %d)."), saved, JpkFaSystemCode, JpkFaInvoiceCount(FInvoices)));
        return true;
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie zapisano pliku: ") + QString::fromUtf8(e.what()), true);
        return false;
    }
}

// Returns false for a cancelled dialog and throws when writing fails, which lets SaveFile tell the
// two apart. ASavedName is set only after the file is in place.
bool TfrmJpkFa::DefaultSave(const QString& AProposedName, const QString& AXml, QString& ASavedName)
{
    QFileDialog dialog(this, QStringLiteral("Zapisz plik JPK_FA"), AProposedName, QStringLiteral("Pliki XML (*.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.selectFile(AProposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().first();
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure midway
    // leaves an existing file as it was. The conditions run in order: access is narrowed to the
    // owner before any invoice data is written, and commit is reached only when the write
    // succeeded.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(AXml.toUtf8()) < 0 || !f.commit())
        throw Exception(path + QStringLiteral(": ") + DeviceErrorText(f));
    ASavedName = path;
    return true;
}
