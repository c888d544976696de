/*
 * Shows a company's depreciation write-offs for a month or a whole year and runs the steps on
 * them: generating, marking as posted, undoing that and printing. The year, month and whole-year
 * boxes define the period; a change in them leads to LoadRecords, which merges the register's
 * records with those of the previous program into FRecords. The grid, the summary, the split among
 * owners and the printed document are all built from FRecords, so they agree with each other.
 * Writes go through AssetWriteDone, which turns a refusal into a status message, and the records
 * are read again after a successful write.
 */
#include "assets/windows/uDepreciationForm.h"

#include "assets/windows/uAssetWindowWrite.h"
#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "purchases/model/uPurchaseLinks.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

const QString DepreciationTitle = QStringLiteral("Odpisy amortyzacyjne");

// Used as grid column indexes, so the order must match that of the columns added in the
// constructor, where the five amounts come from one table.
enum TDepreciationColumn { dfcId, dfcMonth, dfcAsset, dfcAmount, dfcNonDeductible, dfcDeductible, dfcAccumulated, dfcNet, dfcState };

const char* const DepreciationMonthNames[12] = {"styczeń", "luty",     "marzec",   "kwiecień", "maj",      "czerwiec",
                                                "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};

// A month outside 1 to 12 gives an empty text instead of reading past the table; month 1 is entry
// 0.
QString DepreciationMonthName(int AMonth)
{
    return AMonth >= 1 && AMonth <= 12 ? QString::fromUtf8(DepreciationMonthNames[AMonth - 1]) : QString();
}

QString DepreciationAssetText(const TDepreciationRecord& ARecord)
{
    return ARecord.OneOff ? ARecord.AssetName + QStringLiteral(" (jednorazowo)") : ARecord.AssetName;
}

// Letters A to Z compare without case, every other character by its code.
int DepreciationNameOrder(const QString& A, const QString& B)
{
    // Only the common length is compared character by character; if that part is equal, the last
    // line puts the shorter name first.
    const int n = std::min(A.size(), B.size());
    for (int i = 0; i < n; ++i) {
        ushort a = A[i].unicode(), b = B[i].unicode();
        // Folds to the capital by code: 'a' is 97 and becomes 65, 'A'. Letters such as "ł" are
        // left as they are and so sort after Z.
        if (a >= 'a' && a <= 'z')
            a -= 32;
        if (b >= 'a' && b <= 'z')
            b -= 32;
        if (a != b)
            return a < b ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

} // namespace

TfrmDepreciation::TfrmDepreciation(QWidget* AOwner, TFixedAssetRepository* ARepository, const TCompany& ACompany,
                                   const TUser& AUser, bool ACanEdit, TDateTime AToday)
    : TAppCodeForm(AOwner, DepreciationTitle), FRepository(ARepository), FCompany(ACompany), FUser(AUser), FCanEdit(ACanEdit)
{
    if (!FRepository)
        throw EArgumentNilException(QString::fromUtf8("Okno odpisów wymaga ewidencji środków trwałych."));
    SetTitle(DepreciationTitle, Format(QStringLiteral("%s (NIP %s)"), FCompany.ShortName, FCompany.NipText()));
    // The time of day is cut off, so FToday is a whole day whether it was passed in or taken from
    // the system.
    FToday = AToday != 0 ? std::floor(AToday) : Date();
    resize(1040, 640);
    const QDate today = ToQDate(FToday);
    // The year box runs from six years back to next year, eight entries in all: for 2024 that is
    // 2018 to 2025. Year and SetPeriod convert between year and box index by this first year, so
    // the list must stay without gaps.
    FFirstYear = today.year() - 6;

    QStringList years;
    for (int y = FFirstYear; y <= today.year() + 1; ++y)
        years << QString::number(y);
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << Format(QStringLiteral("%.2d - %s"), m, DepreciationMonthName(m));

    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Horizontal);
    FYear = AddCombo(top, QStringLiteral("Rok:"), years, 80);
    FMonth = AddCombo(top, QString::fromUtf8("Miesiąc:"), months, 150);
    FWholeYear = AddCheck(top, QString::fromUtf8("cały rok"));
    FGenerateButton = AddButton(top, QStringLiteral("Wygeneruj odpisy"), TAppIcon::aiDownload, [this] { Generate(); });
    FPostButton = AddButton(top, QStringLiteral("Oznacz jako zaksięgowane"), TAppIcon::aiOk, [this] { MarkPosted(); });
    FPrintButton = AddButton(top, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { Print(); });
    // The editor is looked up at the click, so SetEntryEditor may be called after the window is
    // built; until it gets a function the button stays hidden.
    FEntryButton = AddButton(top, QStringLiteral("Zapis w KPiR..."), TAppIcon::aiEdit, [this] {
        if (FEntryEditor)
            FEntryEditor();
    });
    SetControlVisible(FEntryButton, false);
    // The default shows the report; Printer() lets the caller put another receiver in its place.
    FPrinter = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    FView = AddGrid(Body(), 380);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridMonthColumn(FView, QString::fromUtf8("Miesiąc"), 70);
    AddGridColumn(FView, QString::fromUtf8("Środek trwały / WNiP"), TGridValueType::String, 260);
    // Must list the amounts in the order dfcAmount to dfcNet, since LoadRecords fills the columns
    // by those indexes.
    const struct {
        const char* Caption;
        int Width;
    } amounts[] = {{"Odpis", 100}, {"Niekosztowe", 95}, {"Kosztowe", 100}, {"Umorzenie", 105}, {"Netto", 105}};
    for (const auto& a : amounts) {
        TGridColumn* c = AddGridColumn(FView, QString::fromUtf8(a.Caption), TGridValueType::Currency, a.Width);
        SetColumnDisplayFormat(c, QStringLiteral(",0.00"));
        c->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 120);
    SetGridStretchColumn(FView, dfcAsset);

    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);

    TLayoutGroup* undo = AddPanel(Body(), TLayoutDirection::Horizontal);
    FUnlockReason = AddText(undo, QString::fromUtf8("Powód cofnięcia zaksięgowania:"), 500, 420);
    FUnpostButton = AddButton(undo, QString::fromUtf8("Cofnij zaksięgowanie"), TAppIcon::aiCancel, [this] { UnmarkPosted(); });
    SetControlVisible(FUnlockReason, FUser.IsAdmin);
    SetControlVisible(FUnpostButton, FUser.IsAdmin);
    SetControlEnabled(FGenerateButton, FCanEdit);
    SetControlEnabled(FPostButton, FCanEdit);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); });

    // Connected only after the boxes are filled and the grid and summary exist, because the
    // handler loads records into them.
    connect(FYear, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { PeriodChanged(); });
    connect(FMonth, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { PeriodChanged(); });
    connect(FWholeYear, &QCheckBox::toggled, this, [this] { PeriodChanged(); });

    // Makes the first load; the signals it sets off are muted, so the records are read once.
    SetPeriod(today.year(), today.month(), false);
}

void TfrmDepreciation::Execute(TFixedAssetRepository* ARepository, const TCompany& ACompany, const TUser& AUser, bool ACanEdit,
                               int AYear, int AMonth, const TDepreciationEntryEditor& AEntryEditor)
{
    EnsureAppTheme();
    TfrmDepreciation form(nullptr, ARepository, ACompany, AUser, ACanEdit, 0);
    form.SetEntryEditor(AEntryEditor);
    // The constructor has already chosen the current month, so skipping this call keeps that
    // month.
    if (AYear >= form.FFirstYear && AMonth >= 1 && AMonth <= 12)
        form.SetPeriod(AYear, AMonth, false);
    form.exec();
}

void TfrmDepreciation::SetEntryEditor(const TDepreciationEntryEditor& AEditor)
{
    FEntryEditor = AEditor;
    SetControlVisible(FEntryButton, static_cast<bool>(FEntryEditor));
}

// Sets the three boxes together and then loads once, instead of once for each box that changes.
void TfrmDepreciation::SetPeriod(int AYear, int AMonth, bool AWholeYear)
{
    // The change handlers stay quiet while the three boxes change, also when a change fails.
    struct TQuiet {
        bool& Flag;
        bool Was;
        explicit TQuiet(bool& AFlag) : Flag(AFlag), Was(AFlag) { Flag = true; }
        // Puts back the earlier value, not simply false, so a call made while loading is already
        // muted doesn't unmute it too early.
        ~TQuiet() { Flag = Was; }
    };
    {
        TQuiet quiet(FLoading);
        // The index is the distance from the first year: with 2018 as the first of eight, 2023
        // gives 5. A year past the end of the box gives -1, no selection.
        FYear->setCurrentIndex(AYear - FFirstYear < FYear->count() ? AYear - FFirstYear : -1);
        FMonth->setCurrentIndex(AMonth >= 1 && AMonth <= 12 ? AMonth - 1 : -1);
        FWholeYear->setChecked(AWholeYear);
    }
    LoadRecords();
}

// With nothing selected it answers the first year of the box, as Month answers January, so callers
// get a usable period in any case.
int TfrmDepreciation::Year() const
{
    const int i = FYear->currentIndex();
    return i < 0 ? FFirstYear : FFirstYear + i;
}

int TfrmDepreciation::Month() const
{
    const int i = FMonth->currentIndex();
    return i < 0 ? 1 : i + 1;
}

bool TfrmDepreciation::WholeYear() const
{
    return FWholeYear->isChecked();
}

QString TfrmDepreciation::PeriodText() const
{
    return WholeYear() ? Format(QStringLiteral("%d r."), Year()) : MonthYearToText(Year(), Month());
}

QString TfrmDepreciation::SummaryText() const
{
    return FSummary->text();
}

void TfrmDepreciation::PeriodChanged()
{
    if (FLoading)
        return;
    LoadRecords();
}

// The captions follow the records the company keeps in the chosen period: KPiR or the books of account.
void TfrmDepreciation::SetLedgerTexts(TDateTime ADay)
{
    // The answer holds for the day passed in, which LoadRecords sets to the first day of the
    // period: 1 January for a whole year. If no accounts object comes back, the company is treated
    // as keeping no books and the KPiR captions are used.
    const auto accounts = CreatePurchaseAccounts(&FRepository->Connection());
    FBooks = accounts && accounts->HasBooks(FCompany.Id, ADay);
    FPrintButton->setToolTip(FBooks ? QString::fromUtf8("Zestawienie odpisów miesiąca (albo roku) - dowód do zapisu amortyzacji w księgach")
                                    : QString::fromUtf8("Zestawienie odpisów miesiąca (albo roku) - dowód do zapisu amortyzacji w KPiR"));
    FEntryButton->setText(FBooks ? QString::fromUtf8("Zapis w księgach...") : QStringLiteral("Zapis w KPiR..."));
    FEntryButton->setToolTip(FBooks ? QString::fromUtf8("Zapis amortyzacji z poprzedniego programu w księgach (okno zapisu)")
                                    : QString::fromUtf8("Zapis amortyzacji z poprzedniego programu w KPiR (okno zapisu)"));
}

// Reads anew from the repository on every call, and fills the grid, the print button and the
// summary from the same list.
void TfrmDepreciation::LoadRecords()
{
    const int from = WholeYear() ? 1 : Month();
    const int to = WholeYear() ? 12 : Month();
    SetLedgerTexts(EncodeDate(Year(), from, 1));
    TDepreciationRecords records = FRepository->GetDepreciation(FCompany.Id, Year(), from, to);
    records.append(FRepository->GetPreviousDepreciation(FCompany.Id, Year(), from, to));
    std::stable_sort(records.begin(), records.end(), [](const TDepreciationRecord& A, const TDepreciationRecord& B) {
        // Year and month become one running number, so the order holds across a year's end:
        // December 2023 is 24288 and January 2024 is 24289.
        const int pa = A.Year * 12 + A.Month, pb = B.Year * 12 + B.Month;
        if (pa != pb)
            return pa < pb;
        const int names = DepreciationNameOrder(A.AssetName, B.AssetName);
        if (names != 0)
            return names < 0;
        // For the same month and name the register's own record comes before that of the previous
        // program; records equal in all three keep the order in which they were read.
        return !A.PreviousProgram && B.PreviousProgram;
    });
    // Assigned only once both reads have succeeded; if one throws, the former records stay in
    // place.
    FRecords = records;

    SetGridRowCount(FView, static_cast<int>(FRecords.size()));
    for (int i = 0; i < FRecords.size(); ++i) {
        const TDepreciationRecord& r = FRecords[i];
        SetGridValue(FView, i, dfcId, r.Id);
        SetGridMonth(FView, i, dfcMonth, r.Year, r.Month);
        SetGridValue(FView, i, dfcAsset, DepreciationAssetText(r));
        SetGridValue(FView, i, dfcAmount, QVariant::fromValue(r.Amount));
        SetGridValue(FView, i, dfcNonDeductible, QVariant::fromValue(r.NonDeductible));
        SetGridValue(FView, i, dfcDeductible, QVariant::fromValue(r.Deductible()));
        SetGridValue(FView, i, dfcAccumulated, QVariant::fromValue(r.Accumulated));
        SetGridValue(FView, i, dfcNet, QVariant::fromValue(r.NetValue));
        SetGridValue(FView, i, dfcState, r.PreviousProgram ? QStringLiteral("z poprzedniego programu") : DepreciationStateText(r.State));
    }
    // Has to come before the early return below, or the button would stay enabled for an empty
    // period.
    SetControlEnabled(FPrintButton, !FRecords.isEmpty());

    if (FRecords.isEmpty()) {
        FSummary->setText(Format(QString::fromUtf8("Brak odpisów za %s - wygeneruj odpisy (do końca wybranego miesiąca)."), PeriodText()));
        return;
    }
    // Records of the previous program are counted apart and never as pending, yet they belong to
    // the total: with 5 records, 2 of them previous and 1 of the rest pending, the text says 1 of
    // 5 and then names the 2.
    int pending = 0, previous = 0;
    for (const TDepreciationRecord& r : FRecords) {
        if (r.PreviousProgram)
            ++previous;
        else if (r.State == dsPending)
            ++pending;
    }
    QString summary = Format(QString::fromUtf8("Odpisy za %s: %s, w tym niekosztowe %s; do zaksięgowania: %d z %d."), PeriodText(),
                             MoneyText(DepreciationTotal(FRecords)), MoneyText(NonDeductibleTotal(FRecords)), pending,
                             static_cast<int>(FRecords.size()));
    if (previous > 0)
        summary += Format(QString::fromUtf8(" Z poprzedniego programu (przed dniem przejścia): %d."), previous);
    const QString owners = OwnersText();
    if (!owners.isEmpty())
        summary += QString::fromUtf8(" Podział na wspólników: ") + owners + u'.';
    FSummary->setText(summary);
}

// Hands the company data one entry per record with its month and full amount, the non-deductible
// part and the previous program's records included. An empty answer makes the summary and the
// printout leave the split out.
QString TfrmDepreciation::OwnersText() const
{
    TDepreciationEntries entries;
    for (const TDepreciationRecord& r : FRecords) {
        TDepreciationEntry e;
        e.Year = r.Year;
        e.Month = r.Month;
        e.Amount = r.Amount;
        entries.append(e);
    }
    return FRepository->CompanyData().OwnersText(FCompany.Id, entries);
}

// Works up to the month in the month box even when the whole year is ticked; the tick only widens
// what LoadRecords then shows.
bool TfrmDepreciation::Generate()
{
    if (!FCanEdit)
        return false;
    TDepreciationGeneration generation;
    // The reload runs inside the guarded call, so a refusal raised while reading ends in the
    // status line too.
    if (!AssetWriteDone(*this, [&] {
        generation = FRepository->GenerateDepreciation(FCompany.Id, Year(), Month());
        LoadRecords();
    }))
        return false;
    // Differences found during generation colour the message as an error, but the run still counts
    // as done and the result is True.
    SetStatus(Format(QStringLiteral("Odpisy do %s. %s"), MonthYearToText(Year(), Month()), generation.Summary()),
              !generation.Differences.isEmpty());
    return true;
}

// Posts the single month of the boxes, also in the whole-year view. The result is True only if at
// least one record was marked; with none, the status still reports 0.
bool TfrmDepreciation::MarkPosted()
{
    if (!FCanEdit)
        return false;
    int n = 0;
    if (!AssetWriteDone(*this, [&] {
        n = FRepository->MarkPosted(FCompany.Id, Year(), Month(), FUser.Login);
        LoadRecords();
    }))
        return false;
    SetStatus(Format(QStringLiteral("Oznaczono jako zaksięgowane odpisy za %s: %d."), MonthYearToText(Year(), Month()), n));
    return n > 0;
}

bool TfrmDepreciation::UnmarkPosted()
{
    int n = 0;
    // The unlock is built from the typed reason inside the guarded call, so a refusal raised while
    // building it is reported like one from the register.
    if (!AssetWriteDone(*this, [&] { n = FRepository->UnmarkPosted(FCompany.Id, Year(), Month(), FixedAssetUnlock(FUnlockReason->text())); }))
        return false;
    // Cleared only after success: a refused attempt keeps the typed reason, while the next undo
    // has to be given its own.
    FUnlockReason->clear();
    LoadRecords();
    SetStatus(Format(QString::fromUtf8("Cofnięto zaksięgowanie odpisów za %s: %d."), MonthYearToText(Year(), Month()), n));
    return true;
}

// Prints the records already loaded without reading them again, so paper and grid show the same
// state.
bool TfrmDepreciation::Print()
{
    if (FRecords.isEmpty()) {
        SetStatus(Format(QString::fromUtf8("Brak odpisów za %s - nie ma czego drukować."), PeriodText()), true);
        return false;
    }
    if (FPrinter)
        FPrinter(PrintDocument());
    return true;
}

// Builds the document without showing it. The column list, each row and the totals row must have
// equally many cells in the same order: seven for a month, eight for a whole year, where the month
// comes first.
TPrintDocument TfrmDepreciation::PrintDocument() const
{
    const bool wholeYear = WholeYear();
    const QString period = wholeYear ? Format(QStringLiteral("rok %d"), Year())
                                     : Format(QStringLiteral("%s %d"), DepreciationMonthName(Month()), Year());
    TPrintDocument doc = TPrintDocument::Make(DepreciationTitle, Format(QStringLiteral("%s - %s"), FCompany.ShortName, period), true);
    doc.Footer = QStringLiteral("Solvik - QEV Software");
    TPrintSection s = TPrintSection::Make(QString::fromUtf8("Zestawienie odpisów amortyzacyjnych - ") + period);
    s.AddPair(QStringLiteral("Podatnik"), Format(QStringLiteral("%s, NIP %s"), FCompany.Name, FCompany.NipText()));
    if (wholeYear)
        s.AddColumn(QString::fromUtf8("Miesiąc"), 8, TPrintAlign::paCenter);
    s.AddColumn(QString::fromUtf8("Środek trwały / WNiP"), 34, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Odpis"), 11, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Niekosztowe"), 11, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Kosztowe"), 11, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Umorzenie"), 12, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Netto"), 12, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Stan"), 14, TPrintAlign::paLeft);
    bool previous = false;
    for (const TDepreciationRecord& r : FRecords) {
        QStringList row;
        if (wholeYear)
            row << PrintMonth(r.Year, r.Month);
        row << DepreciationAssetText(r) << PrintAmount(r.Amount) << PrintAmount(r.NonDeductible) << PrintAmount(r.Deductible())
            << PrintAmount(r.Accumulated) << PrintAmount(r.NetValue)
            << (r.PreviousProgram ? QStringLiteral("poprzedni program") : DepreciationStateText(r.State));
        // Remembers whether at least one row came from the previous program, which decides on the
        // explanatory note below.
        previous = previous || r.PreviousProgram;
        s.AddRow(row);
    }
    // The deductible total is the difference of the other two: 1000.00 written off with 250.00
    // non-deductible gives 750.00.
    const Currency total = DepreciationTotal(FRecords), nonDeductible = NonDeductibleTotal(FRecords);
    QStringList totals;
    if (wholeYear)
        totals << QString();
    // Accumulated depreciation and net value are balances after each write-off, not amounts of the
    // period, so adding them up would mean nothing; their cells and the state stay empty.
    totals << QStringLiteral("Razem") << PrintAmount(total) << PrintAmount(nonDeductible) << PrintAmount(total - nonDeductible) << QString()
           << QString() << QString();
    s.AddTotal(totals);
    QStringList notes;
    const QString owners = OwnersText();
    if (!owners.isEmpty())
        notes << QString::fromUtf8("Podział odpisów na wspólników: ") + owners + u'.';
    if (previous)
        notes << QString::fromUtf8("Odpisy sprzed dnia przejścia - z poprzedniego programu (import), zaksięgowane w tamtym programie.");
    s.Notes = notes.join(u' ');
    AddPrintSection(doc, s);
    return doc;
}
