/*
 * Shows cash receipts and payments in a filtered grid and runs the actions on them. Filter() turns
 * the desk, kind and date controls into a query, LoadRecords() puts the result in FRows, the grid
 * and the summary line, and UpdateActions() sets the buttons from the access rights and the
 * selected row. The editor, question, print, reports and desks windows are reached through
 * replaceable callbacks, and the list is reloaded once the editor, reports or desks window closes.
 * FLoading keeps changes that code makes to the filters from starting a reload. FDesks must stay
 * in step with the desk combo, because the chosen desk is found by position.
 */
#include "finance/cash/uCashDeskDocumentsForm.h"

#include "db/uAppDateText.h"
#include "finance/cash/uCashDeskDocumentForm.h"
#include "finance/cash/uCashDeskPrint.h"
#include "finance/cash/uCashDeskRepository.h"
#include "finance/cash/uCashDeskReportsForm.h"
#include "finance/cash/uCashDesksForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// Column positions used by LoadRecords(). The order must match the AddGridColumn calls in the
// constructor, which start with cdlDesk; moving a column means changing both places, or values
// land under the wrong heading.
enum TCashDocumentColumn {
    cdlId,
    cdlDesk,
    cdlKind,
    cdlNumber,
    cdlDate,
    cdlParty,
    cdlCategory,
    cdlTitle,
    cdlReceipt,
    cdlPayment,
    cdlCurrency,
    cdlInvoices,
    cdlReport,
    cdlCreatedBy
};

// The receipts and payments of one currency in the summary line.
struct TCashCurrencyTotal {
    QString Code;
    Currency Receipts;
    Currency Payments;
};

QString SavedDocumentText(const TCashDocument& ADocument)
{
    return Format(QStringLiteral("Zapisano dowód %s."), ADocument.Caption());
}

const QString kNoDesksYet = QStringLiteral("Najpierw dodaj kasę (przycisk „Kasy”).");

} // namespace

TfrmCashDocuments::TfrmCashDocuments(QWidget* AOwner, TCashDeskRepository* ARepository, TContractorRepository* AContractors,
                                     const TCompany& ACompany, const TCashDeskAccess& AAccess, int ADeskId, TDateTime AToday)
    : TAppRecordListForm(AOwner, QStringLiteral("Kasa gotówkowa - dowody KP i KW"), CompanyCaption(ACompany))
{
    // Checked first because FillDesks() and LoadData() below dereference the repository.
    // AContractors is only handed on to the editor, so it needs no check here.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Lista dowodów kasowych wymaga repozytorium kasy gotówkowej."));
    FRepository = ARepository;
    FContractors = AContractors;
    FCompany = ACompany;
    FAccess = AAccess;
    // The time of day is cut off, and this one value then serves the clock, the date filter, the
    // desk balance and the date of new documents, so they all agree on the day.
    FToday = AToday > 0 ? DateOf(AToday) : Date();
    // The date is captured by value, so a window left open past midnight goes on working with the
    // day it was opened.
    Clock() = [today = FToday] { return today; };
    resize(1180, 600);

    FAddReceiptButton = AddButton(Tools(), QStringLiteral("Dodaj KP"), TAppIcon::aiAdd, [this] { AddDocument(cdkReceipt); });
    FAddPaymentButton = AddButton(Tools(), QStringLiteral("Dodaj KW"), TAppIcon::aiMinus, [this] { AddDocument(cdkPayment); });
    FEditButton = AddButton(Tools(), QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditDocument(); });
    FDeleteButton = AddButton(Tools(), QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteDocument(); });
    FPrintButton = AddButton(Tools(), QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintDocument(); });
    AddButton(Tools(), QStringLiteral("Raporty kasowe"), TAppIcon::aiBilling, [this] { ShowReports(); });
    AddButton(Tools(), QStringLiteral("Kasy"), TAppIcon::aiCashDesk, [this] { ShowDesks(); });
    AddButton(Tools(), QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    FDeskCombo = AddCombo(Filters(), QStringLiteral("Kasa:"), {}, 220);
    FKindCombo = AddCombo(Filters(), QStringLiteral("Rodzaj:"), {QStringLiteral("KP i KW"), QStringLiteral("KP - wpływy"), QStringLiteral("KW - wypłaty")},
                          120);
    FDates = new TAppDateRangeFilter(this, Filters(), QStringLiteral("Data:"), TAppDateRangePreset::drpThisMonth, {}, FToday);
    TGridTableView* view = AddListGrid(300);
    Body()->SetItemStretch(view, 1);
    AddGridColumn(view, QStringLiteral("Kasa"), TGridValueType::String, 60);
    AddGridColumn(view, QStringLiteral("Rodzaj"), TGridValueType::String, 50);
    AddGridColumn(view, QStringLiteral("Numer"), TGridValueType::String, 130);
    AddGridDateColumn(view, QStringLiteral("Data"), 85);
    AddGridColumn(view, QStringLiteral("Wpłacający / odbierający"), TGridValueType::String, 200);
    AddGridColumn(view, QStringLiteral("Kategoria"), TGridValueType::String, 150);
    AddGridColumn(view, QStringLiteral("Tytułem"), TGridValueType::String, 200);
    AddGridAmountColumn(view, QStringLiteral("Wpływ"), 100);
    AddGridAmountColumn(view, QStringLiteral("Wypłata"), 100);
    AddGridColumn(view, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(view, QStringLiteral("Rozliczone faktury"), TGridValueType::String, 160);
    AddGridColumn(view, QStringLiteral("Raport"), TGridValueType::String, 80);
    AddGridColumn(view, QStringLiteral("Wystawił"), TGridValueType::String, 110);
    AddListSummary();
    // These actions can also be started without the buttons, so EditDocument() and
    // DeleteDocument() check the selection and the rights themselves instead of relying on a
    // disabled button.
    FinishList(cdlTitle, [this] { EditDocument(); }, [this] { DeleteDocument(); });

    // The defaults below open the real windows. They are public members, so a caller can replace
    // them after construction; those that capture this must not outlive the form.
    Editor = [this](const TCashDesk& ADesk, TCashDocument& ADocument, bool ACanEdit) {
        return TfrmCashDocument::Execute(FRepository, FContractors, FCompany, ADesk, ADocument, FAccess, ACanEdit);
    };
    // The leading :: is needed: inside the class, plain Confirm names the member being assigned
    // here, not the dialog function.
    Confirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, QStringLiteral("Kasa gotówkowa"), false, QStringLiteral("Usuń")); };
    PrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    ReportsProc = [this](int ADeskId) { TfrmCashReports::Execute(FRepository, FCompany, FAccess, ADeskId); };
    DesksProc = [this] { TfrmCashDesks::Execute(FRepository, FCompany, FAccess); };

    if (!FAccess.CanAdd() && !FAccess.CanEdit())
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa „Kasa gotówkowa”."), false);

    FLoading = true;
    FKindCombo->setCurrentIndex(0);
    FillDesks(ADeskId);
    FLoading = false;
    // Connected only after the filters have their first values, so the constructor loads once, at
    // its end. Later changes by the user reload at once, while changes made by code under FLoading
    // are ignored.
    auto reload = [this] {
        if (!FLoading)
            LoadData(0);
    };
    connect(FDeskCombo, &QComboBox::currentIndexChanged, this, reload);
    connect(FKindCombo, &QComboBox::currentIndexChanged, this, reload);
    FDates->OnChange = reload;
    LoadData(0);
}

// Runs the window modally and returns when it is closed, so the repository and contractors must
// live at least that long. It opens with the default desk choice and the system date.
void TfrmCashDocuments::Execute(TCashDeskRepository* ARepository, TContractorRepository* AContractors, const TCompany& ACompany,
                                const TCashDeskAccess& AAccess)
{
    TfrmCashDocuments form(nullptr, ARepository, AContractors, ACompany, AAccess);
    form.exec();
}

// Reads the desks again and rebuilds the combo, choosing ADeskId if it is still in the list. It
// does not reload the documents; the caller has to do that afterwards.
void TfrmCashDocuments::FillDesks(int ADeskId)
{
    // The earlier value is put back at the end instead of false, because the constructor calls
    // this with the guard already set. Without the guard, clear() and addItems() could each
    // trigger a reload against a half-built combo.
    const bool loading = FLoading;
    FLoading = true;
    FDesks = FRepository->GetDesks(false);
    FDeskCombo->clear();
    FDeskCombo->addItems(CashDeskListItems(FDesks, true));
    int id = ADeskId;
    // With a single desk there is nothing to choose, so it is selected even when the caller asked
    // for none.
    if (id == 0 && FDesks.size() == 1)
        id = FDesks.first().Id;
    // Item 0 stands for no particular desk, so desk i sits at item i + 1. With desks 3 and 7, id 7
    // has index 1 and selects item 2; an id that is not found relies on index -1 and falls back to
    // item 0.
    FDeskCombo->setCurrentIndex(IndexOfCashDesk(FDesks, id) + 1);
    FLoading = loading;
}

TCashDocumentFilter TfrmCashDocuments::Filter() const
{
    const TAppDateRange range = FDates->Range();
    TCashDocumentFilter f = TCashDocumentFilter::Create(SelectedDeskId(), range.DateFrom, range.DateTo);
    // The cases follow the order of the kind items given in the constructor. An empty Kinds stands
    // for the first item, receipts and payments together.
    switch (FKindCombo->currentIndex()) {
    case 1:
        f.Kinds = {cdkReceipt};
        break;
    case 2:
        f.Kinds = {cdkPayment};
        break;
    default:
        f.Kinds.clear();
        break;
    }
    return f;
}

int TfrmCashDocuments::SelectedDeskId() const
{
    // Reverses the shift made in FillDesks(). Item 0 gives -1 and an empty combo gives -2, so both
    // end as id 0, meaning no desk chosen.
    const int i = FDeskCombo->currentIndex() - 1;
    return i >= 0 && i < FDesks.size() ? FDesks.at(i).Id : 0;
}

void TfrmCashDocuments::SelectDesk(int ADeskId)
{
    // The reload comes from the combo's change signal, so selecting the desk that is already
    // chosen does not read the documents again.
    FDeskCombo->setCurrentIndex(IndexOfCashDesk(FDesks, ADeskId) + 1);
}

void TfrmCashDocuments::LoadRecords(int)
{
    // FRows is replaced before the grid is filled, because RecordCount(), RecordId() and the row
    // callback below all read from it.
    FRows = FRepository->GetDocuments(Filter(), true);
    QList<TCashCurrencyTotal> totals;
    // The callback fills the row and adds to the totals in one pass, so the sums hold only if it
    // runs once per row. It refers to a local variable and must not be kept after this method
    // returns.
    FillRows([this, &totals](int ARow) {
        const TCashDocument& d = FRows.at(ARow);
        const bool receipt = d.Kind == cdkReceipt;
        const QString currency = d.NormalizedCurrency();
        TGridTableView* view = View();
        SetGridValue(view, ARow, cdlDesk, d.DeskSymbol);
        SetGridValue(view, ARow, cdlKind, CashDocumentKindSymbol(d.Kind));
        SetGridValue(view, ARow, cdlNumber, d.Number);
        SetGridDate(view, ARow, cdlDate, d.Date);
        SetGridValue(view, ARow, cdlParty, d.ContractorName);
        SetGridValue(view, ARow, cdlCategory, CashCategoryCaption(d.Category));
        SetGridValue(view, ARow, cdlTitle, d.Title);
        // The amount goes into one of the two columns and the other gets an empty QVariant, which
        // leaves the cell without a value instead of showing a zero.
        SetGridValue(view, ARow, cdlReceipt, receipt ? QVariant::fromValue(d.Amount) : QVariant());
        SetGridValue(view, ARow, cdlPayment, receipt ? QVariant() : QVariant::fromValue(d.Amount));
        SetGridValue(view, ARow, cdlCurrency, currency);
        SetGridValue(view, ARow, cdlInvoices, CashSettlementsInvoiceNumbers(d.Settlements));
        SetGridValue(view, ARow, cdlReport, d.Closed ? QStringLiteral("zamknięty") : QString());
        SetGridValue(view, ARow, cdlCreatedBy, d.CreatedBy);

        // Finds the currency's total or appends a new one; t then equals the old size, which is
        // the index of the new entry. A PLN receipt of 100, a EUR payment of 20 and a PLN payment
        // of 30 give PLN 100/30 and EUR 0/20, in order of first appearance.
        int t = 0;
        while (t < totals.size() && totals.at(t).Code != currency)
            ++t;
        if (t == totals.size())
            totals.append({currency, {}, {}});
        if (receipt)
            totals[t].Receipts += d.Amount;
        else
            totals[t].Payments += d.Amount;
    });

    QString summary = Format(QStringLiteral("Dowodów: %d."), static_cast<int>(FRows.size()));
    if (!totals.isEmpty()) {
        QStringList parts;
        for (const TCashCurrencyTotal& t : totals)
            parts << Format(QStringLiteral("%s: wpływy %s, wypłaty %s"), t.Code, FormatCashAmount(t.Receipts, QString()),
                            FormatCashAmount(t.Payments, QString()));
        summary += u' ' + parts.join(QStringLiteral("; ")) + u'.';
    }
    const int desk = IndexOfCashDesk(FDesks, SelectedDeskId());
    if (desk >= 0) {
        const TCashDesk& d = FDesks.at(desk);
        // The balance is taken for FToday whatever the date and kind filters are, so it need not
        // match the totals printed before it.
        summary += QStringLiteral(" Stan kasy na ") + DateToText(FToday) + QStringLiteral(": ") +
                   CashAmountText(FRepository->BalanceAt(d.Id, FToday), d.NormalizedCurrency()) + u'.';
    } else if (FDesks.isEmpty()) {
        // Replaces the whole summary instead of adding to it, since counts mean nothing before the
        // first desk exists.
        summary = QStringLiteral("Brak kas - dodaj kasę przyciskiem „Kasy”.");
    }
    SummaryLabel()->setText(summary);
    SummaryLabel()->setToolTip(summary);
}

void TfrmCashDocuments::UpdateActions()
{
    const int row = SelectedRow();
    const bool focused = row >= 0;
    SetControlEnabled(FAddReceiptButton, FAccess.CanAdd() && !FDesks.isEmpty());
    SetControlEnabled(FAddPaymentButton, FAccess.CanAdd() && !FDesks.isEmpty());
    // Editing needs no right here, because EditDocument() opens the document as view only when the
    // user may not change it or it is closed.
    SetControlEnabled(FEditButton, focused);
    // The order of the tests matters: focused must come before FRows.at(row), as row is negative
    // when nothing is selected.
    SetControlEnabled(FDeleteButton, FAccess.CanDelete() && focused && !FRows.at(row).Closed);
    SetControlEnabled(FPrintButton, FAccess.CanPrint() && focused);
}

// Takes the desk from the loaded list and asks the repository only when it is not there. Both
// callers run it inside their try block, so an exception from LoadDesk() is handled along with
// their own loading errors.
bool TfrmCashDocuments::DeskOf(const TCashDocument& ADocument, TCashDesk& ADesk)
{
    const int i = IndexOfCashDesk(FDesks, ADocument.DeskId);
    if (i >= 0) {
        ADesk = FDesks.at(i);
        return true;
    }
    ADesk = FRepository->LoadDesk(ADocument.DeskId);
    return true;
}

// Called after a save, so that a document dated outside the current range still shows up in the
// reload that follows. The desk and kind filters are left as they are.
void TfrmCashDocuments::ShowDate(TDateTime ADate)
{
    if (FDates->Range().Contains(ADate))
        return;
    // Keeps the range change from reloading with id 0, since the caller reloads with the saved
    // document's id. The flag is cleared outright afterwards, so do not call this from within
    // another guarded block.
    FLoading = true;
    FDates->SetRange(TAppDateRange::All());
    FLoading = false;
}

bool TfrmCashDocuments::AddDocument(TCashDocumentKind AKind)
{
    if (!FAccess.CanAdd())
        return false;
    TCashDesk desk;
    const int chosen = IndexOfCashDesk(FDesks, SelectedDeskId());
    if (chosen >= 0) {
        desk = FDesks.at(chosen);
    } else {
        // With no desk chosen, the only active one is taken. Three desks with one active need no
        // choice; two active ones make the user pick from the list.
        TCashDesks active;
        for (const TCashDesk& d : FDesks)
            if (d.Active)
                active << d;
        if (active.size() != 1) {
            SetStatus(FDesks.isEmpty() ? kNoDesksYet : QStringLiteral("Wybierz kasę na liście „Kasa:”."), true);
            return false;
        }
        desk = active.first();
    }
    // Only a desk picked in the combo can fail this test, as the branch above yields an active
    // one.
    if (!desk.Active) {
        SetStatus(Format(QStringLiteral("Kasa %s jest nieaktywna - nie można dodawać do niej dowodów."), desk.DisplayText()), true);
        return false;
    }
    // A new document is never proposed for a day before the desk opened: with FToday on 5 March
    // and an opening date of 10 March it starts on 10 March.
    TCashDocument document = TCashDocument::NewDocument(desk, AKind, std::max(DateOf(desk.OpeningDate), FToday));
    // The editor works on document by reference, so a nonzero Id and the final date are available
    // here after saving. On cancel the list is still reloaded below.
    if (Editor && Editor(desk, document, true) && document.Id != 0) {
        ShowDate(document.Date);
        LoadData(document.Id);
        SetStatus(SavedDocumentText(document), false);
        return true;
    }
    LoadData(0);
    return false;
}

bool TfrmCashDocuments::EditDocument()
{
    const int row = SelectedRow();
    if (row < 0) {
        SetStatus(QStringLiteral("Zaznacz dowód na liście."), true);
        return false;
    }
    TCashDocument document;
    TCashDesk desk;
    try {
        // The document is read again instead of taken from FRows, so the editor and the Closed
        // test below work on its current state, not the one from the last reload.
        document = FRepository->LoadDocument(FRows.at(row).Id);
        DeskOf(document, desk);
    } catch (const std::exception& e) {
        // True means the error has been dealt with and the action just ends. Any other exception
        // is rethrown with its original type.
        if (HandleCashError(this, e))
            return false;
        throw;
    }
    const bool canEdit = FAccess.CanEdit() && !document.Closed;
    // The last canEdit makes sure a view-only session never counts as a save, whatever the editor
    // returns.
    const bool saved = Editor && Editor(desk, document, canEdit) && canEdit;
    if (saved)
        ShowDate(document.Date);
    LoadData(document.Id);
    if (saved)
        SetStatus(SavedDocumentText(document), false);
    return saved;
}

bool TfrmCashDocuments::DeleteDocument()
{
    const int row = SelectedRow();
    if (!FAccess.CanDelete() || row < 0)
        return false;
    // A copy, not a reference: LoadData(0) below replaces FRows, and the document's caption is
    // still needed for the final message.
    const TCashDocument document = FRows.at(row);
    if (document.Closed) {
        SetStatus(Format(QStringLiteral("Dowód %s jest w zamkniętym raporcie kasowym - nie można go usunąć."), document.Caption()), true);
        return false;
    }
    QString question = Format(QStringLiteral("Usunąć dowód %s?"), document.Caption());
    if (!document.Settlements.isEmpty())
        question += Format(QStringLiteral(" Usunięte zostaną też zapłaty faktur: %s."), CashSettlementsInvoiceNumbers(document.Settlements));
    // Without a Confirm callback nothing is deleted, so a missing question counts as a refusal.
    if (!Confirm || !Confirm(question))
        return false;
    QString notice;
    try {
        // The version from the list goes with the id, which tells the repository what state of the
        // document the user agreed to delete.
        notice = FRepository->DeleteDocument(document.Id, document.Version);
    } catch (const std::exception& e) {
        if (HandleCashError(this, e))
            return false;
        throw;
    }
    LoadData(0);
    // trimmed() removes the space left at the end when the repository returns no notice.
    SetStatus(Format(QStringLiteral("Usunięto dowód %s. %s"), document.Caption(), notice).trimmed(), false);
    return true;
}

bool TfrmCashDocuments::PrintDocument()
{
    const int row = SelectedRow();
    if (!FAccess.CanPrint() || row < 0 || !PrintProc)
        return false;
    try {
        const TCashDocument document = FRepository->LoadDocument(FRows.at(row).Id);
        TCashDesk desk;
        DeskOf(document, desk);
        PrintProc(CashDocumentPrint(FCompany, desk, document, QString()));
    } catch (const std::exception& e) {
        if (HandleCashError(this, e))
            return false;
        throw;
    }
    return true;
}

bool TfrmCashDocuments::ShowReports()
{
    if (FDesks.isEmpty()) {
        SetStatus(kNoDesksYet, true);
        return false;
    }
    if (!ReportsProc)
        return false;
    const int desk = SelectedDeskId();
    // Reports are opened for one desk, so with none chosen the first in the list is used; the
    // check above guarantees there is one.
    ReportsProc(desk != 0 ? desk : FDesks.first().Id);
    LoadData(0);
    return true;
}

bool TfrmCashDocuments::ShowDesks()
{
    if (!DesksProc)
        return false;
    const int desk = SelectedDeskId();
    DesksProc();
    // The desks come first, because the reload builds its filter and summary from the combo and
    // FDesks. The earlier choice is kept if that desk still exists.
    FillDesks(desk);
    LoadData(0);
    return true;
}
