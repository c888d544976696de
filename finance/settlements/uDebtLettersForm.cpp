/*
 * Lists the stored demands and notes in a grid and lets the user print one again or cancel it.
 * Execute creates the dialog, passes the repository and user through Initialize, which loads the
 * list, and then runs it modally. FRecords is the state shared by all steps: a grid row and a
 * record have the same index, and both commands use that index to find the letter. Failures while
 * loading, printing or cancelling become status text, and the form stays open.
 */
#include "finance/settlements/uDebtLettersForm.h"

#include "contractors/uContractor.h"
#include "platform/rtl/Format.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppTheme.h"

#include <QPushButton>

namespace {

// Values are grid column positions. The constructor adds its columns in this same order starting
// with dlcDate = 1, so a new column has to go into the same place in both lists, or the values
// land under the wrong headings.
enum TDebtLettersColumn { dlcId, dlcDate, dlcKind, dlcNumber, dlcDebtor, dlcTaxId, dlcOutstanding, dlcInterest, dlcCompensation, dlcCurrency,
                          dlcState, dlcCreatedBy };

const QString RegisterTitle = QStringLiteral("Rejestr wezwań i not");

} // namespace

TfrmDebtLetters::TfrmDebtLetters(QWidget* AOwner) : TAppRecordListForm(AOwner, RegisterTitle, QString())
{
    EnsureAppTheme();
    resize(1100, 520);
    FReprintButton = AddButton(Tools(), QStringLiteral("Drukuj ponownie"), TAppIcon::aiPrint, [this] { Reprint(FocusedIndex()); });
    FCancelButton = AddButton(Tools(), QStringLiteral("Anuluj dokument"), TAppIcon::aiCancel, [this] { CancelDocument(FocusedIndex()); });
    TGridTableView* view = AddListGrid(400);
    AddGridDateColumn(view, QStringLiteral("Data"), 80);
    AddGridColumn(view, QStringLiteral("Rodzaj"), TGridValueType::String, 140);
    AddGridColumn(view, QStringLiteral("Numer"), TGridValueType::String, 100);
    AddGridColumn(view, QStringLiteral("Dłużnik"), TGridValueType::String, 220);
    AddGridColumn(view, QStringLiteral("NIP"), TGridValueType::String, 95);
    AddGridAmountColumn(view, QStringLiteral("Należność"), 100);
    AddGridAmountColumn(view, QStringLiteral("Odsetki"), 90);
    AddGridAmountColumn(view, QStringLiteral("Rekompensata"), 90);
    AddGridColumn(view, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(view, QStringLiteral("Stan"), TGridValueType::String, 80);
    AddGridColumn(view, QStringLiteral("Wystawił"), TGridValueType::String, 80);
    FinishList(dlcDebtor, [this] { Reprint(FocusedIndex()); });
    FPrinter = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    // ConfirmFunc is called when the question is asked, not here, so a function set on it later is
    // still the one used.
    FConfirm = [this](const QString& AMessage) { return ConfirmFunc()(AMessage, RegisterTitle, QStringLiteral("Anuluj dokument"), false); };
}

void TfrmDebtLetters::Execute(TDebtLetterRepository* ARepository, const QString& AUser)
{
    TfrmDebtLetters form(nullptr);
    form.Initialize(ARepository, AUser);
    form.exec();
}

void TfrmDebtLetters::Initialize(TDebtLetterRepository* ARepository, const QString& AUser)
{
    // Checked before any assignment, so a refused call leaves the previous repository, user and
    // list as they were.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Rejestr wezwań i not wymaga repozytorium."));
    FRepository = ARepository;
    FUser = AUser;
    LoadList();
}

void TfrmDebtLetters::LoadList() { Reload(0); }

void TfrmDebtLetters::LoadRecords(int)
{
    // A failed load also leaves FRecords empty; this flag keeps the hint about an empty register
    // from replacing the error text.
    bool loaded = true;
    try {
        FRecords = FRepository ? FRepository->List() : QList<TDebtLetterRecord>();
    } catch (const std::exception& e) {
        // When List throws, the assignment never happens and the old records would stay. Clearing
        // them makes the rows filled below agree with the failed load.
        FRecords.clear();
        SetStatus(DebtErrorText(e), true);
        loaded = false;
    }
    FillRows([this](int ARow) {
        const TDebtLetterRecord& r = FRecords.at(ARow);
        TGridTableView* v = View();
        SetGridDate(v, ARow, dlcDate, r.DocumentDate);
        SetGridValue(v, ARow, dlcKind, DebtLetterKindText(r.Kind));
        SetGridValue(v, ARow, dlcNumber, r.Number);
        SetGridValue(v, ARow, dlcDebtor, r.DebtorName);
        SetGridValue(v, ARow, dlcTaxId, DisplayTaxId(QString(), r.DebtorTaxId));
        SetGridValue(v, ARow, dlcOutstanding, QVariant::fromValue(r.Outstanding));
        SetGridValue(v, ARow, dlcInterest, QVariant::fromValue(r.Interest));
        SetGridValue(v, ARow, dlcCompensation, QVariant::fromValue(r.Compensation));
        SetGridValue(v, ARow, dlcCurrency, r.CurrencyCode);
        SetGridValue(v, ARow, dlcState, r.Cancelled ? QStringLiteral("anulowany") : QStringLiteral("wystawiony"));
        SetGridValue(v, ARow, dlcCreatedBy, r.CreatedBy);
    });
    if (loaded && FRecords.isEmpty())
        SetStatus(QStringLiteral("Rejestr jest pusty - dokument trafia do rejestru przy wydruku wezwania albo noty."));
}

int TfrmDebtLetters::FocusedIndex() const { return SelectedIndex(); }

bool TfrmDebtLetters::Reprint(int AIndex)
{
    // Refuses an index outside the list: with three records 0 to 2 pass, while -1 and 3 end here.
    if (AIndex < 0 || AIndex >= FRecords.size()) {
        SetStatus(QStringLiteral("Wybierz dokument na liście."), true);
        return false;
    }
    try {
        // The printout comes from the stored document, not from the amounts in the row. The
        // printer is called inside the try as well, so its errors, even the one raised by an empty
        // FPrinter, reach the status line.
        FPrinter(FRepository->LoadDocument(FRecords.at(AIndex).Id));
    } catch (const std::exception& e) {
        SetStatus(DebtErrorText(e), true);
        return false;
    }
    return true;
}

bool TfrmDebtLetters::CancelDocument(int AIndex)
{
    if (AIndex < 0 || AIndex >= FRecords.size()) {
        SetStatus(QStringLiteral("Wybierz dokument na liście."), true);
        return false;
    }
    // A copy, not a reference: Reload below refills FRecords, and the number is still needed for
    // the final message.
    const TDebtLetterRecord r = FRecords.at(AIndex);
    const QString kind = DebtLetterKindText(r.Kind);
    if (r.Cancelled) {
        SetStatus(Format(QStringLiteral("%s %s jest już anulowany."), kind, r.Number), true);
        return false;
    }
    const QString question =
        Format(QStringLiteral("Anulować %s %s dla %s? Dokument zostanie w rejestrze jako anulowany%s."), kind, r.Number, r.DebtorName,
               r.Kind == TDebtLetterKind::dlkInterestNote ? QStringLiteral(", a odsetki z noty będzie można naliczyć ponownie") : QString());
    // An empty FConfirm counts as a refusal, so no letter is cancelled without a question having
    // been answered.
    if (!FConfirm || !FConfirm(question))
        return false;
    try {
        FRepository->Cancel(r.Id, FUser);
    } catch (const std::exception& e) {
        SetStatus(DebtErrorText(e), true);
        return false;
    }
    // The reload comes before the success text because LoadRecords may write to the status line
    // itself.
    Reload(r.Id);
    SetStatus(Format(QStringLiteral("Anulowano: %s %s."), kind, r.Number));
    return true;
}
