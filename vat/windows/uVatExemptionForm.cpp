/*
 * Shows one year's sales against the VAT exemption limit in two read-only grids, with figures that
 * come from the load function passed to the constructor. LoadYear is the way in for data: it calls
 * that function, keeps the result in FSummary and refills the limit label, the grids and the
 * status line from it. Printing, opening a document and colouring the label read the same
 * FSummary, so they refer to the last year that loaded without an error. FYears translates a combo
 * index into a year, and FLoading mutes the combo while code moves its index. The constructor
 * loads no figures, so the opener has to call LoadYear.
 */
#include "vat/windows/uVatExemptionForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

// These values are used as column indexes, so their order must match the order in which the
// constructor adds columns to FDaysView.
enum TDayColumn { dcDate, dcInvoices, dcFiscal, dcTotal, dcExcluded, dcCumulative, dcRemaining };
// Must follow the column order of FDocumentsView in the same way; ocIndex carries the position in
// FSummary.Documents rather than something to read.
enum TDocumentColumn { ocIndex, ocDate, ocKind, ocNumber, ocCounterparty, ocCounted, ocExcluded, ocReason };

// Prefers the Unicode message of the application's own Exception; other standard exceptions give
// only bytes, which are decoded in the local 8-bit encoding. The pointer form of dynamic_cast
// yields null for those instead of throwing.
QString ErrorText(const std::exception& AError)
{
    const auto* own = dynamic_cast<const Exception*>(&AError);
    return own ? own->Message() : QString::fromLocal8Bit(AError.what());
}

int CurrentYear()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    return y;
}

QString SourceText(TVatExemptionSource ASource)
{
    switch (ASource) {
    case TVatExemptionSource::vesInvoice: return QStringLiteral("Faktura");
    case TVatExemptionSource::vesFiscalReport: return QStringLiteral("Raport dobowy kasy");
    case TVatExemptionSource::vesOpening: return QStringLiteral("Przed przejściem do programu");
    }
    // Reached only by a value that the switch does not list; the grid then gets an empty text.
    return {};
}

// Status text that LoadYear shows for an exempt company when the summary carries no warnings.
const QString kExemptExplanation =
    QStringLiteral("Sprzedaż netto (bez VAT) z wystawionych faktur i raportów dobowych kasy fiskalnej, w zł po kursie z dokumentu. "
                   "Nie wlicza się (art. 113 ust. 2): WDT i sprzedaży na odległość (OSS), usług poza krajem (np), sprzedaży zwolnionej "
                   "z art. 43; faktury do paragonów są w raportach dobowych. Dostawę środków trwałych i WNiP (art. 113 ust. 2 pkt 3) "
                   "trzeba odjąć samodzielnie.");

} // namespace

TfrmVatExemption::TfrmVatExemption(QWidget* AOwner, const TCompany& ACompany, TVatExemptionLoadFunc ALoad)
    : TAppCodeForm(AOwner, QStringLiteral("Zwolnienie z VAT"),
                   Format(QStringLiteral("%s (NIP %s) - limit sprzedaży (art. 113) i ewidencja sprzedaży za dany dzień (art. 109 ust. 1)"),
                          ACompany.ShortName, ACompany.NipText())),
      FCompany(ACompany),
      FLoad(std::move(ALoad))
{
    // The member is tested, not ALoad, because the parameter has already been moved from. Throwing
    // here comes before the controls and the theme listener exist.
    if (!FLoad)
        throw EArgumentNilException(QStringLiteral("Okno zwolnienia z VAT wymaga funkcji odczytu danych."));
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Zwolnienie z VAT"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 560);
    // Default output of Print(). Printer is a public member, so an opener can put another
    // procedure in its place after construction.
    Printer = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    QStringList years;
    const int current = CurrentYear();
    // Ten years, newest first: in 2025 the list runs from 2025 down to 2016. The year list and the
    // combo texts grow together, since the combo index is later used to look up FYears.
    for (int y = current; y > current - 10; --y) {
        FYears.push_back(y);
        years << QString::number(y);
    }
    FLoading = true;
    FYear = AddCombo(top, QStringLiteral("Rok:"), years, 90);
    // With no year chosen, SelectedYear() falls back to the current year until LoadYear selects
    // one.
    FYear->setCurrentIndex(-1);
    FLoading = false;
    AddButton(top, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadYear(SelectedYear()); });
    FPrintButton = AddButton(top, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { Print(); });
    // Stays disabled until LoadYear brings a year with at least one day.
    FPrintButton->setEnabled(false);

    FLimitLabel = AddLabel(Body(), QString());
    QFont bold = FLimitLabel->font();
    bold.setBold(true);
    FLimitLabel->setFont(bold);
    FLimitLabel->setWordWrap(true);

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* daysTab = AddGroup(FTabs, QStringLiteral("Ewidencja dzienna"));
    TLayoutGroup* documentsTab = AddGroup(FTabs, QStringLiteral("Dokumenty"));

    FDaysView = AddGrid(daysTab, 330);
    daysTab->SetItemStretch(FDaysView, 1);
    SetupReadOnlyGrid(FDaysView);
    AddGridDateColumn(FDaysView, QStringLiteral("Dzień"), 90)->SetSortOrder(TGridSortOrder::Ascending);
    AddGridAmountColumn(FDaysView, QStringLiteral("Faktury"), 110);
    AddGridAmountColumn(FDaysView, QStringLiteral("Kasa fiskalna"), 110);
    AddGridAmountColumn(FDaysView, QStringLiteral("Sprzedaż dnia"), 110);
    AddGridAmountColumn(FDaysView, QStringLiteral("Niewliczana"), 110);
    AddGridAmountColumn(FDaysView, QStringLiteral("Narastająco"), 120);
    AddGridAmountColumn(FDaysView, QStringLiteral("Pozostało do limitu"), 130);
    FDaysView->SetEmptyText(QStringLiteral("Brak sprzedaży w roku."));

    FDocumentsView = AddGrid(documentsTab, 330);
    documentsTab->SetItemStretch(FDocumentsView, 1);
    SetupReadOnlyGrid(FDocumentsView);
    // The column holds the document's list position, so sorting by it gives the summary's own
    // order, and OpenSelectedDocument can find the document from the row's value however the rows
    // are arranged.
    AddGridColumn(FDocumentsView, QStringLiteral("Lp."), TGridValueType::Integer, 0, true)->SetSortOrder(TGridSortOrder::Ascending);
    AddGridDateColumn(FDocumentsView, QStringLiteral("Dzień"), 90);
    AddGridColumn(FDocumentsView, QStringLiteral("Rodzaj"), TGridValueType::String, 150);
    AddGridColumn(FDocumentsView, QStringLiteral("Numer"), TGridValueType::String, 150);
    AddGridColumn(FDocumentsView, QStringLiteral("Nabywca / kasa"), TGridValueType::String, 200);
    AddGridAmountColumn(FDocumentsView, QStringLiteral("Wliczana"), 100);
    AddGridAmountColumn(FDocumentsView, QStringLiteral("Niewliczana"), 100);
    AddGridColumn(FDocumentsView, QStringLiteral("Powód niewliczenia"), TGridValueType::String, 220);
    SetGridStretchColumn(FDocumentsView, ocReason);
    FDocumentsView->SetEmptyText(QStringLiteral("Brak dokumentów sprzedaży w roku."));
    BindGridActions(FDocumentsView, {[this] { OpenSelectedDocument(); }, {}, {}});

    FGridSearch = new TAppGridSearch(this, top, {FDaysView, FDocumentsView}, 200);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); });

    // Reacts to the user's choice only. LoadYear moves the index itself, and without the FLoading
    // test that would start a second load from inside the first.
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            LoadYear(SelectedYear());
    });
    // The label colour is written into its palette, so it has to be worked out again when the
    // theme changes.
    AddThemeListener(this, [this] { ApplyLimitColour(); });
    SetStatus(QString());
}

// The listener captured this form; left registered, a later theme change would call into a
// destroyed object.
TfrmVatExemption::~TfrmVatExemption() { RemoveThemeListener(this); }

// Null when the content of the tabbed group is not a QTabWidget.
QTabWidget* TfrmVatExemption::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

QWidget* TfrmVatExemption::InitialFocus() { return FYear; }

// An index of -1 or one beyond FYears means the current year, so the refresh button has a year to
// load even before a selection.
int TfrmVatExemption::SelectedYear() const
{
    const int i = FYear->currentIndex();
    if (i < 0 || i >= static_cast<int>(FYears.size()))
        return CurrentYear();
    return FYears[static_cast<size_t>(i)];
}

// The figures are read into a local summary first. If reading fails, FSummary, the label and the
// grids keep the previous figures, and the status line tells which year could not be prepared.
void TfrmVatExemption::LoadYear(int AYear)
{
    TVatExemptionSummary summary;
    try {
        summary = FLoad(AYear);
    } catch (const std::exception& e) {
        SetStatus(Format(QStringLiteral("Nie udało się przygotować ewidencji sprzedaży roku %d: %s"), AYear, ErrorText(e)), true);
        return;
    }
    FSummary = std::move(summary);
    FLoading = true;
    // A year outside the list is appended to both FYears and the combo, which keeps their indexes
    // equal. Loading 2010 when the list holds 2025 to 2016 puts it at index 10 in both.
    auto it = std::find(FYears.begin(), FYears.end(), AYear);
    if (it == FYears.end()) {
        FYears.push_back(AYear);
        FYear->addItem(QString::number(AYear));
        // push_back may have moved the vector's storage, so the iterator is taken again before the
        // index is computed from it.
        it = FYears.end() - 1;
    }
    FYear->setCurrentIndex(static_cast<int>(it - FYears.begin()));
    FLoading = false;

    FLimitLabel->setText(FSummary.LimitText());
    ApplyLimitColour();
    FillDays();
    FillDocuments();
    FPrintButton->setEnabled(!FSummary.Days.isEmpty());
    // One message is chosen by priority: warnings first, then the explanation for an exempt
    // company, and last the note that the company is not marked as exempt in that year.
    if (!FSummary.Warnings.isEmpty())
        SetStatus(FSummary.Warnings.join(u' '), true);
    else if (FSummary.Exempt)
        SetStatus(kExemptExplanation);
    else
        SetStatus(Format(QStringLiteral("W roku %d firma nie ma w ustawieniach podatkowych statusu „zwolniony podmiotowo” - ewidencja pokazuje "
                                        "sprzedaż do porównania z limitem."),
                         FSummary.Year));
}

// Called after a load and by the theme listener. It changes one role in a copy of the current
// palette, so the label's other colours stay as they are.
void TfrmVatExemption::ApplyLimitColour()
{
    QPalette p = FLimitLabel->palette();
    p.setColor(QPalette::WindowText, FSummary.NeedsReminder() ? WarningTextColor() : NormalTextColor());
    FLimitLabel->setPalette(p);
}

// Row i shows Days[i]; the row count is set before the values so that each row exists when it is
// written.
void TfrmVatExemption::FillDays()
{
    FDaysView->BeginUpdate();
    SetGridRowCount(FDaysView, static_cast<int>(FSummary.Days.size()));
    for (int i = 0; i < FSummary.Days.size(); ++i) {
        const TVatExemptionDay& d = FSummary.Days[i];
        SetGridDate(FDaysView, i, dcDate, d.Date);
        SetGridValue(FDaysView, i, dcInvoices, QVariant::fromValue(d.Invoices));
        SetGridValue(FDaysView, i, dcFiscal, QVariant::fromValue(d.Fiscal));
        SetGridValue(FDaysView, i, dcTotal, QVariant::fromValue(d.Total()));
        SetGridValue(FDaysView, i, dcExcluded, QVariant::fromValue(d.Excluded));
        SetGridValue(FDaysView, i, dcCumulative, QVariant::fromValue(d.Cumulative));
        // Without a limit the cell gets an invalid QVariant instead of an amount. With one, the
        // result may fall below zero: a limit of 1000.00 and a running total of 1200.00 give
        // -200.00.
        SetGridValue(FDaysView, i, dcRemaining, FSummary.HasLimit() ? QVariant::fromValue(FSummary.Limit - d.Cumulative) : QVariant());
    }
    FDaysView->EndUpdate();
}

void TfrmVatExemption::FillDocuments()
{
    FDocumentsView->BeginUpdate();
    SetGridRowCount(FDocumentsView, static_cast<int>(FSummary.Documents.size()));
    for (int i = 0; i < FSummary.Documents.size(); ++i) {
        const TVatExemptionDocument& d = FSummary.Documents[i];
        // Zero-based on purpose of lookup: OpenSelectedDocument uses this number directly as an
        // index into FSummary.Documents.
        SetGridValue(FDocumentsView, i, ocIndex, i);
        SetGridDate(FDocumentsView, i, ocDate, d.Date);
        SetGridValue(FDocumentsView, i, ocKind, SourceText(d.Source));
        SetGridValue(FDocumentsView, i, ocNumber, d.Number);
        SetGridValue(FDocumentsView, i, ocCounterparty, d.Counterparty);
        SetGridValue(FDocumentsView, i, ocCounted, QVariant::fromValue(d.Counted));
        SetGridValue(FDocumentsView, i, ocExcluded, QVariant::fromValue(d.Excluded));
        SetGridValue(FDocumentsView, i, ocReason, d.Reason);
    }
    FDocumentsView->EndUpdate();
}

// False means that the loaded year has no days. With Printer empty the output step is skipped and
// the result is still true.
bool TfrmVatExemption::Print()
{
    // Repeats the condition behind the disabled button, because Print() can also be called
    // directly.
    if (FSummary.Days.isEmpty()) {
        SetStatus(Format(QStringLiteral("Brak sprzedaży w roku %d - nie ma czego drukować."), FSummary.Year), true);
        return false;
    }
    if (Printer)
        Printer(FSummary.ToPrintDocument(FCompany.ShortName));
    return true;
}

// True only when the viewer ran and returned without an exception.
bool TfrmVatExemption::OpenSelectedDocument()
{
    if (FocusedGridRow(FDocumentsView) < 0)
        return false;
    const int index = FocusedGridInt(FDocumentsView, ocIndex);
    // The cell value is checked against the current list before it is used as an index.
    if (index < 0 || index >= FSummary.Documents.size())
        return false;
    const TVatExemptionDocument& d = FSummary.Documents[index];
    // Only an invoice with a non-zero id can be viewed; fiscal reports and opening amounts end
    // with a hint in the status line.
    if (d.Source != TVatExemptionSource::vesInvoice || d.Id == 0) {
        SetStatus(QStringLiteral("Podgląd jest dostępny dla faktur - raport dobowy otwiera się w oknie Kasa fiskalna."));
        return false;
    }
    // An empty viewer means that the opener gave no way to show invoices, and the call ends
    // without a message.
    if (!InvoiceViewer)
        return false;
    // A viewer may throw, for instance when the invoice no longer exists; the text goes to the
    // status line and the window stays usable.
    try {
        InvoiceViewer(d.Id);
    } catch (const std::exception& e) {
        SetStatus(ErrorText(e), true);
        return false;
    }
    return true;
}
