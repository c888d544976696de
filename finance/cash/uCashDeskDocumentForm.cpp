/*
 * Lets a user edit or view one cash document, attach invoice settlements to it and print it; a
 * second dialog picks an open invoice and an amount. The constructor copies the document into
 * FDocument and its settlements into FSettlements, then builds and fills the controls.
 * EditedDocument turns the controls back into a document, which Save passes to the repository and
 * AddSettlement uses to ask for open invoices. AddSettlement gets its choice through Picker and
 * changes only the window's state. After a change to FSettlements both FillSettlements and
 * UpdateState must run, or the grid, summary and buttons no longer match the list.
 */
#include "finance/cash/uCashDeskDocumentForm.h"

#include "contractors/register/uContractorRepository.h"
#include "finance/cash/uCashDeskPrint.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The values serve as column numbers, so their order must match the order of the AddGridColumn
// calls in the constructors. The index column holds the row number counted from 1, which is how a
// focused row is traced back to its list element.
enum TCashSettlementColumn { cscIndex, cscKind, cscInvoice, cscAmount };
enum TCashOpenInvoiceColumn { coiIndex, coiNumber, coiIssue, coiDue, coiParty, coiTotal, coiPaid, coiAvailable };

// Shared by the party and title fields and by the cut in AddSettlement, so a title extended by
// code obeys the same limit as a typed one.
const int kCashTitleLength = 256;

// The editor's amount in ten-thousandths, rounded as typed (no limit to the grosz here: the store rounds).
Currency CashEditAmount(const TNumberEdit* AEdit)
{
    return AEdit->AsCurrency();
}

// "Zapłata za " when the document pays the invoice (KP on a sale, KW on a purchase), "Zwrot - " otherwise.
QString SettlementTitlePrefix(TCashDocumentKind ADocumentKind, TCashSettlementKind AInvoiceKind)
{
    return SettlementSign(ADocumentKind, AInvoiceKind) > 0 ? QStringLiteral("Zapłata za ") : QStringLiteral("Zwrot - ");
}

} // namespace

// Copies its inputs, loads the lists behind the combos, builds the controls, fills them and only
// then connects the handlers. The lists must come first, because the combo entries are made from
// them and are later read back by position.
TfrmCashDocument::TfrmCashDocument(QWidget* AOwner, TCashDeskRepository* ARepository, TContractorRepository* AContractors,
                                   const TCompany& ACompany, const TCashDesk& ADesk, const TCashDocument& ADocument,
                                   const TCashDeskAccess& AAccess, bool ACanEdit)
    : TAppCodeForm(AOwner, QString())
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno dowodu kasowego wymaga repozytorium kasy gotówkowej."));
    FRepository = ARepository;
    FCompany = ACompany;
    FDesk = ADesk;
    FDocument = ADocument;
    FAccess = AAccess;
    // A document in a closed report stays read-only whatever ACanEdit says; the footer, the
    // enabled controls, Save and the settlement methods all follow this one flag.
    FCanEdit = ACanEdit && !ADocument.Closed;
    FSettlements = ADocument.Settlements;
    EnsureAppTheme();
    const QString title = ADocument.Id != 0 ? ADocument.Caption()
                                            : Format(QStringLiteral("Nowy dowód %s - %s"), CashDocumentKindSymbol(ADocument.Kind),
                                                     CashDocumentKindCaption(ADocument.Kind).toLower());
    SetTitle(title, ADesk.DisplayText() + QStringLiteral(" - ") + CompanyCaption(ACompany));
    setWindowTitle(title);
    resize(860, height());

    FCategories = CashCategoriesFor(ADocument.Kind);
    // A stored category that is not offered for this kind of document is appended. Without it the
    // combo would have no entry to show, and the category could not be picked again after a
    // change.
    if (IndexOfCashCategory(FCategories, ADocument.Category) < 0)
        FCategories << ADocument.Category;
    if (AContractors)
        FContractors = AContractors->GetContractors(false);
    // Without a people factory FEmployees stays empty; UpdateState then hides the employee combo
    // and EditedDocument leaves the stored EmployeeId alone.
    if (HasCashDeskPeopleFactory())
        FEmployees = CreateCashDeskPeople(&FRepository->Connection())->Employees(FCompany.Id);

    const QString currency = ADesk.NormalizedCurrency();
    TLayoutGroup* rows = AddPanel(Body(), TLayoutDirection::Vertical);
    TLayoutGroup* row1 = AddPanel(rows, TLayoutDirection::Horizontal);
    FNumber = AddText(row1, QStringLiteral("Numer:"), 40, 170);
    FDate = AddDate(row1, QStringLiteral("Data:"));
    FAmount = AddNumber(row1, QStringLiteral("Kwota (") + currency + QStringLiteral("):"), 2, 130);
    TLayoutGroup* row2 = AddPanel(rows, TLayoutDirection::Horizontal);
    FCategory = AddCombo(row2, QStringLiteral("Kategoria:"), CashCategoryTexts(FCategories), 230);
    // The extra first entry stands for no register contractor, so contractor i of FContractors is
    // combo entry i + 1. CurrentContractorId and AddSettlement depend on this shift, and the
    // employee combo below uses the same one.
    QStringList contractors{QStringLiteral("(osoba spoza kartoteki)")};
    for (const TContractor& c : FContractors)
        contractors << ContractorNameWithTaxId(c);
    FContractor = AddSearchCombo(row2, QStringLiteral("Kontrahent:"), contractors);
    TLayoutGroup* row3 = AddPanel(rows, TLayoutDirection::Horizontal);
    FParty = AddText(row3, ADocument.Kind == cdkPayment ? QStringLiteral("Odbierający:") : QStringLiteral("Wpłacający:"), kCashTitleLength);
    QStringList people{QStringLiteral("(bez pracownika)")};
    for (const TCashPerson& p : FEmployees)
        people << p.Name;
    FEmployee = AddCombo(row3, QStringLiteral("Pracownik:"), people, 220);
    FRateRow = AddPanel(rows, TLayoutDirection::Horizontal);
    FRate = AddNumber(FRateRow, QStringLiteral("Kurs:"), 4, 110);
    FRateDate = AddDate(FRateRow, QStringLiteral("Data kursu:"));
    FRateTable = AddText(FRateRow, QStringLiteral("Tabela NBP:"), 30, 150);
    TLayoutGroup* row5 = AddPanel(rows, TLayoutDirection::Horizontal);
    FTitle = AddText(row5, QStringLiteral("Tytułem:"), kCashTitleLength);
    FNotes = AddText(row5, QStringLiteral("Uwagi:"), 512);

    FSettlementGroup = AddGroup(Body(), QStringLiteral("Rozliczenie faktur"));
    TLayoutGroup* tools = AddPanel(FSettlementGroup, TLayoutDirection::Flow);
    FAddSettlementButton = AddButton(tools, QStringLiteral("Dodaj fakturę"), TAppIcon::aiAdd, [this] { AddSettlement(); });
    FDeleteSettlementButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSettlement(); });
    FSettlementInfo = AddSummaryLabel(tools);
    FSettlementView = AddGrid(FSettlementGroup, 130);
    SetupReadOnlyGrid(FSettlementView);
    AddGridColumn(FSettlementView, QStringLiteral("Indeks"), TGridValueType::Integer, 0, true);
    AddGridColumn(FSettlementView, QStringLiteral("Rodzaj"), TGridValueType::String, 140);
    AddGridColumn(FSettlementView, QStringLiteral("Faktura"), TGridValueType::String, 220);
    AddGridAmountColumn(FSettlementView, QStringLiteral("Kwota"), 120);
    SetGridStretchColumn(FSettlementView, cscInvoice);
    TAppGridActions settlementKeys;
    settlementKeys.Delete = [this] { DeleteSettlement(); };
    BindGridActions(FSettlementView, settlementKeys);

    FPrintButton = AddFooterButton(QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintDocument(); });
    // Only an editable document gets the entry footer that calls Save; a read-only one gets a
    // plain close button that ends with mrCancel, so Execute reports no change.
    if (FCanEdit) {
        AddEntryFooter(true, [this] { return Save(); });
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }

    // The currency is captured by value because the lambda is called long after this local
    // variable is gone.
    Picker = [currency](const TCashOpenInvoices& AInvoices, Currency ALimit, TCashOpenInvoice& AInvoice, Currency& AAmount) {
        return TfrmCashSettlement::Execute(AInvoices, ALimit, currency, AInvoice, AAmount);
    };
    PrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    FLoading = true;
    // A new document has no number yet, so a placeholder is shown. EditedDocument does not read
    // this field, which keeps the placeholder out of the stored data.
    FNumber->setText(ADocument.Number.isEmpty() ? QStringLiteral("(nadawany przy zapisie)") : ADocument.Number);
    SetControlEnabled(FNumber, false);
    SetDateEditValue(FDate, ADocument.Date);
    FAmount->SetValue(ADocument.Amount.ToDouble());
    FCategory->setCurrentIndex(IndexOfCashCategory(FCategories, ADocument.Category));
    // Entry 0 remains selected when the document has no contractor or its id is not in the list.
    // Example: a match at i = 2 selects entry 3.
    int contractor = 0;
    for (int i = 0; i < FContractors.size(); ++i)
        if (ADocument.ContractorId != 0 && FContractors.at(i).Id == ADocument.ContractorId)
            contractor = i + 1;
    FContractor->setCurrentIndex(contractor);
    FParty->setText(ADocument.ContractorName);
    FEmployee->setCurrentIndex(IndexOfCashPerson(FEmployees, ADocument.EmployeeId) + 1);
    // A rate that is not positive is passed as an invalid QVariant, not as the number 0.
    FRate->SetValue(ADocument.ExchangeRate > 0 ? QVariant(ADocument.ExchangeRate) : QVariant());
    SetDateEditValue(FRateDate, ADocument.RateDate);
    FRateTable->setText(ADocument.RateTable);
    FTitle->setText(ADocument.Title);
    FNotes->setText(ADocument.Notes);
    FLoading = false;

    // Connected after the fields are filled, so loading does not run the handlers. Otherwise
    // selecting the contractor could replace the party name stored in the document with the name
    // from the register.
    connect(FCategory, &QComboBox::currentIndexChanged, this, [this] { CategoryChanged(); });
    connect(FContractor, &QComboBox::currentIndexChanged, this, [this] { ContractorChanged(); });
    connect(FAmount, &TNumberEdit::ValueChanged, this, [this] {
        if (!FLoading)
            UpdateSettlementInfo();
    });
    // FNumber is left out on purpose of this list: it was disabled above and must stay so even in
    // an editable document.
    for (QWidget* w : std::initializer_list<QWidget*>{FDate, FAmount, FCategory, FContractor, FParty, FEmployee, FRate, FRateDate, FRateTable,
                                                      FTitle, FNotes})
        SetControlEnabled(w, FCanEdit);
    FillSettlements();
    UpdateState();

    if (ADocument.Closed)
        SetStatus(QStringLiteral("Dowód jest w zamkniętym raporcie kasowym - tylko podgląd."), false);
    else if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd dowodu - zmiany wymagają prawa „Kasa gotówkowa”."), false);
}

// Runs the editor modally. ADocument is written only after acceptance, so a cancelled window
// leaves the caller's document as it was.
bool TfrmCashDocument::Execute(TCashDeskRepository* ARepository, TContractorRepository* AContractors, const TCompany& ACompany,
                               const TCashDesk& ADesk, TCashDocument& ADocument, const TCashDeskAccess& AAccess, bool ACanEdit)
{
    TfrmCashDocument form(nullptr, ARepository, AContractors, ACompany, ADesk, ADocument, AAccess, ACanEdit);
    if (form.exec() != QDialog::Accepted)
        return false;
    ADocument = form.Document();
    return true;
}

QWidget* TfrmCashDocument::InitialFocus()
{
    return FCanEdit ? static_cast<QWidget*>(FDate) : nullptr;
}

// Reads the category by position in FCategories, which must keep the order of the combo entries.
// With nothing selected it falls back to the document's category.
TCashCategory TfrmCashDocument::CurrentCategory() const
{
    const int i = FCategory->currentIndex();
    return i >= 0 && i < FCategories.size() ? FCategories.at(i) : FDocument.Category;
}

// Undoes the shift by the extra first entry: entry 3 gives list position 2, while entry 0 and no
// selection (-1) give negative positions and so the id 0.
int TfrmCashDocument::CurrentContractorId() const
{
    const int i = FContractor->currentIndex() - 1;
    return i >= 0 && i < FContractors.size() ? FContractors.at(i).Id : 0;
}

int TfrmCashDocument::CurrentEmployeeId() const
{
    const int i = FEmployee->currentIndex() - 1;
    return i >= 0 && i < FEmployees.size() ? FEmployees.at(i).Id : 0;
}

// Derives visibility and enabled state from the current category, the settlement list, the rights
// and the desk's currency. It changes no data, so it can be run again at will.
void TfrmCashDocument::UpdateState()
{
    const TCashCategory c = CurrentCategory();
    TCashSettlementKind side = cskSale;
    const bool settles = CashCategorySettles(c, side);
    // The group stays visible while rows exist even if the new category settles nothing; otherwise
    // the user could not reach the rows to delete them.
    SetControlVisible(FSettlementGroup, settles || !FSettlements.isEmpty());
    SetControlEnabled(FAddSettlementButton, settles && FCanEdit);
    SetControlEnabled(FDeleteSettlementButton, FCanEdit && !FSettlements.isEmpty());
    SetControlVisible(FEmployee, !FEmployees.isEmpty() && (c == ccEmployee || c == ccSalaries));
    SetControlVisible(FRateRow, FDesk.IsForeignCurrency());
    // An unsaved document has the id 0 and cannot be printed; PrintDocument repeats both
    // conditions because it can also be called directly.
    SetControlEnabled(FPrintButton, FDocument.Id != 0 && FAccess.CanPrint());
    FCategory->setToolTip(CashCategoryDescription(c));
}

// Refreshes the controls and warns when existing settlements do not fit the new category. The rows
// are kept, so switching back to a settling category loses nothing.
void TfrmCashDocument::CategoryChanged()
{
    if (FLoading)
        return;
    UpdateState();
    const TCashCategory c = CurrentCategory();
    TCashSettlementKind side = cskSale;
    if (!FSettlements.isEmpty() && !CashCategorySettles(c, side))
        SetStatus(QStringLiteral("Kategoria „") + CashCategoryCaption(c) + QStringLiteral("” nie rozlicza faktur - usuń rozliczenia przed zapisem."),
                  true);
}

// Copies the name of the chosen contractor into the party field, replacing what was there.
// Choosing the entry for a person outside the register leaves the text untouched.
void TfrmCashDocument::ContractorChanged()
{
    if (FLoading)
        return;
    const int i = FContractor->currentIndex() - 1;
    if (i >= 0 && i < FContractors.size())
        FParty->setText(FContractors.at(i).Name);
}

// Rebuilds the whole grid from FSettlements. The index column is written as i + 1, which
// DeleteSettlement later reads to find the element.
void TfrmCashDocument::FillSettlements()
{
    FSettlementView->BeginUpdate();
    SetGridRowCount(FSettlementView, static_cast<int>(FSettlements.size()));
    for (int i = 0; i < FSettlements.size(); ++i) {
        const TCashSettlement& s = FSettlements.at(i);
        SetGridValue(FSettlementView, i, cscIndex, i + 1);
        SetGridValue(FSettlementView, i, cscKind, CashSettlementKindCaption(s.Kind));
        SetGridValue(FSettlementView, i, cscInvoice, s.InvoiceNumber);
        SetGridValue(FSettlementView, i, cscAmount, QVariant::fromValue(s.Amount));
    }
    FSettlementView->EndUpdate();
    UpdateSettlementInfo();
}

// Compares the amount in the field with the sum of the settlements. Example: an amount of 100 with
// 60 settled shows 40 as unsettled; with 100 settled the text says that the whole amount is
// covered.
void TfrmCashDocument::UpdateSettlementInfo()
{
    const QString cur = FDesk.NormalizedCurrency();
    const Currency amount = CashEditAmount(FAmount);
    const Currency settled = CashSettlementsTotal(FSettlements);
    QString text;
    if (FSettlements.isEmpty())
        text = QStringLiteral("Bez rozliczeń faktur.");
    else if (amount == settled)
        text = QStringLiteral("Rozliczono całą kwotę dowodu: ") + CashAmountText(settled, cur) + u'.';
    else
        text = Format(QStringLiteral("Rozliczono %s z %s (bez rozliczenia: %s)."), CashAmountText(settled, cur), CashAmountText(amount, cur),
                      CashAmountText(amount - settled, cur));
    FSettlementInfo->setText(text);
    FSettlementInfo->setToolTip(text);
}

// Starts from a copy of FDocument, so the id, number, kind and other values without an editable
// field survive, then overwrites what the controls hold. It changes nothing in the window.
TCashDocument TfrmCashDocument::EditedDocument() const
{
    TCashDocument d = FDocument;
    d.Date = DateEditValue(FDate);
    d.Amount = RoundAmount(FAmount->AsDouble());
    d.Category = CurrentCategory();
    d.ContractorId = CurrentContractorId();
    d.ContractorName = FParty->text().trimmed();
    // With no employee list the combo offers just its first entry, and reading it would wipe a
    // stored EmployeeId with 0.
    if (!FEmployees.isEmpty())
        d.EmployeeId = CurrentEmployeeId();
    // The rate row is hidden for a desk in the home currency, so its fields are not read and the
    // document keeps its own rate values.
    if (FDesk.IsForeignCurrency()) {
        d.ExchangeRate = FRate->AsDouble();
        d.RateDate = DateEditValue(FRateDate);
        d.RateTable = FRateTable->text().trimmed();
    }
    d.Title = FTitle->text().trimmed();
    d.Notes = FNotes->text().trimmed();
    d.Settlements = FSettlements;
    return d;
}

// Passes a working copy to the repository and returns True only when that succeeds. An exception
// that HandleCashError does not take is thrown on.
bool TfrmCashDocument::Save()
{
    if (!FCanEdit || !CheckDateFields())
        return false;
    TCashDocument d = EditedDocument();
    try {
        FMessage = FRepository->SaveDocument(d, FAccess.UserName);
    } catch (const std::exception& e) {
        if (HandleCashError(this, e))
            return false;
        throw;
    }
    // Runs only after SaveDocument has returned. If it throws, FDocument, the fields and the
    // settlement rows keep their state, and the user can correct the input and try again.
    FDocument = d;
    FSettlements = d.Settlements;
    FNumber->setText(d.Number);
    FillSettlements();
    UpdateState();
    return true;
}

// Offers open invoices, takes one with an amount through Picker, and adds it to FSettlements. It
// may also raise the amount and fill the contractor, party and title. Nothing is stored until
// Save.
bool TfrmCashDocument::AddSettlement()
{
    // Built from the controls, so the query for invoices uses the category and contractor chosen
    // now, not the ones last saved.
    const TCashDocument d = EditedDocument();
    TCashSettlementKind side = cskSale;
    if (!FCanEdit || !CashCategorySettles(d.Category, side))
        return false;
    TCashOpenInvoices offered;
    try {
        // Invoices already on the list are left out, so one invoice is not settled twice by the
        // same document.
        for (const TCashOpenInvoice& i : FRepository->OpenInvoices(d))
            if (IndexOfCashSettlement(FSettlements, i.Kind, i.InvoiceId) < 0)
                offered << i;
    } catch (const std::exception& e) {
        if (HandleCashError(this, e))
            return false;
        throw;
    }
    const QString cur = FDesk.NormalizedCurrency();
    if (offered.isEmpty()) {
        SetStatus(Format(QStringLiteral("Brak faktur do rozliczenia (%s, waluta %s%s)."), CashSettlementKindCaption(side), cur,
                         d.ContractorId != 0 ? QStringLiteral(", wybrany kontrahent") : QString()),
                  true);
        return false;
    }
    const Currency settled = CashSettlementsTotal(FSettlements);
    // What remains of the document's amount: with 100 entered and 60 settled the limit is 40. With
    // no amount entered the limit is 0, which the picker takes as no limit, so the next check
    // refuses only when a positive amount is used up.
    const Currency limit = d.Amount > Currency() ? d.Amount - settled : Currency();
    if (d.Amount > Currency() && limit <= Currency()) {
        SetStatus(QStringLiteral("Cała kwota dowodu jest już rozliczona - zwiększ kwotę, aby rozliczyć kolejną fakturę."), true);
        return false;
    }
    TCashOpenInvoice invoice;
    Currency amount;
    if (!Picker || !Picker(offered, limit, invoice, amount))
        return false;

    TCashSettlement s;
    s.Kind = invoice.Kind;
    s.InvoiceId = invoice.InvoiceId;
    s.InvoiceNumber = invoice.Number;
    s.Amount = amount;
    FSettlements << s;
    // Holds back the change handlers while several fields are set. Without it ContractorChanged
    // would overwrite a party name the user typed; the summary is refreshed once by
    // FillSettlements below.
    FLoading = true;
    const Currency total = CashSettlementsTotal(FSettlements);
    // The limit is a proposal and the picker accepts more. Example: amount 100, settled 60, chosen
    // 55 gives a total of 115, and the document's amount is raised to 115. A larger amount is not
    // lowered.
    if (total > CashEditAmount(FAmount))
        FAmount->SetValue(total.ToDouble());
    // The invoice's contractor is taken over only when none is chosen, and only if the list
    // contains it.
    if (CurrentContractorId() == 0 && invoice.ContractorId != 0)
        for (int i = 0; i < FContractors.size(); ++i)
            if (FContractors.at(i).Id == invoice.ContractorId) {
                FContractor->setCurrentIndex(i + 1);
                break;
            }
    if (FParty->text().trimmed().isEmpty())
        FParty->setText(invoice.PartyName);
    // An empty title gets the prefix and the number; a later invoice is appended after a comma,
    // giving for example "Zapłata za A/1, A/2". A title that already mentions the number stays as
    // it is.
    const QString title = FTitle->text().trimmed();
    if (title.isEmpty())
        FTitle->setText(SettlementTitlePrefix(d.Kind, invoice.Kind) + invoice.Number);
    else if (!title.contains(invoice.Number))
        FTitle->setText((title + QStringLiteral(", ") + invoice.Number).left(kCashTitleLength));
    FLoading = false;
    FillSettlements();
    UpdateState();
    SetStatus(Format(QStringLiteral("Dodano rozliczenie faktury %s: %s."), invoice.Number, CashAmountText(amount, cur)), false);
    return true;
}

// Removes the focused row from FSettlements only; the stored document changes at the next save.
// The amount, party and title are not adjusted.
bool TfrmCashDocument::DeleteSettlement()
{
    if (!FCanEdit)
        return false;
    const int index = FocusedGridInt(FSettlementView, cscIndex);
    // The grid index counts from 1, so valid values run from 1 to the size of the list and the
    // element sits at index - 1.
    if (index < 1 || index > FSettlements.size()) {
        SetStatus(QStringLiteral("Zaznacz rozliczenie na liście."), true);
        return false;
    }
    // Copied before the deletion, because the status text still needs the number when the element
    // is gone.
    const QString number = FSettlements.at(index - 1).InvoiceNumber;
    DeleteCashSettlement(FSettlements, index - 1);
    FillSettlements();
    UpdateState();
    SetStatus(QStringLiteral("Usunięto rozliczenie faktury ") + number + QStringLiteral(" (zapłata zostanie usunięta przy zapisie)."), false);
    return true;
}

// Prints FDocument, the state at opening or after the last save, so edits not yet saved do not
// appear on the printout.
bool TfrmCashDocument::PrintDocument()
{
    if (FDocument.Id == 0 || !FAccess.CanPrint() || !PrintProc)
        return false;
    const TPrintDocument doc = CashDocumentPrint(FCompany, FDesk, FDocument, CashPersonNameOf(FEmployees, FDocument.EmployeeId));
    try {
        PrintProc(doc);
    } catch (const std::exception& e) {
        if (HandleCashError(this, e))
            return false;
        throw;
    }
    return true;
}

// Builds the list of invoices, selects the first one and proposes an amount for it. ALimit guides
// that proposal and the info text.
TfrmCashSettlement::TfrmCashSettlement(QWidget* AOwner, const TCashOpenInvoices& AInvoices, Currency ALimit, const QString& ACurrency)
    : TAppCodeForm(AOwner, QStringLiteral("Faktura do rozliczenia"))
{
    FInvoices = AInvoices;
    FLimit = ALimit;
    EnsureAppTheme();
    SetTitle(QStringLiteral("Faktura do rozliczenia"), QStringLiteral("Faktury z kwotą do rozliczenia w walucie ") + ACurrency);
    setWindowTitle(QStringLiteral("Faktura do rozliczenia"));
    resize(900, 440);

    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    FAmount = AddNumber(top, QStringLiteral("Kwota rozliczenia:"), 2, 130);
    FView = AddGrid(Body(), 240);
    Body()->SetItemStretch(FView, 1);
    FSearch = new TAppGridSearch(this, top, {FView}, 180);
    FInfo = AddSummaryLabel(top);

    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Indeks"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Faktura"), TGridValueType::String, 140);
    AddGridDateColumn(FView, QStringLiteral("Data wystawienia"), 100);
    AddGridDateColumn(FView, QStringLiteral("Termin płatności"), 100);
    AddGridColumn(FView, QStringLiteral("Kontrahent"), TGridValueType::String, 220);
    AddGridAmountColumn(FView, QStringLiteral("Należność"), 100);
    AddGridAmountColumn(FView, QStringLiteral("Zapłacono"), 100);
    AddGridAmountColumn(FView, QStringLiteral("Do rozliczenia"), 110);
    SetGridStretchColumn(FView, coiParty);

    // Choose is called here to check the input; its results are dropped, and Execute calls it
    // again after the dialog closes. On a failed check the dialog stays open with the status
    // message.
    QPushButton* choose = AddFooterButton(QStringLiteral("Wybierz"), TAppIcon::aiOk, [this] {
        TCashOpenInvoice invoice;
        Currency amount;
        if (Choose(invoice, amount))
            accept();
    });
    choose->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    TAppGridActions keys;
    // The grid's edit action confirms the choice with the same checks as the button.
    keys.Edit = [this] {
        TCashOpenInvoice invoice;
        Currency amount;
        if (Choose(invoice, amount))
            accept();
    };
    BindGridActions(FView, keys);

    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FInvoices.size()));
    for (int i = 0; i < FInvoices.size(); ++i) {
        const TCashOpenInvoice& inv = FInvoices.at(i);
        SetGridValue(FView, i, coiIndex, i + 1);
        SetGridValue(FView, i, coiNumber, inv.Number);
        SetGridDate(FView, i, coiIssue, inv.IssueDate);
        SetGridDate(FView, i, coiDue, inv.DueDate);
        SetGridValue(FView, i, coiParty, inv.PartyName);
        SetGridValue(FView, i, coiTotal, QVariant::fromValue(inv.Total));
        SetGridValue(FView, i, coiPaid, QVariant::fromValue(inv.Paid));
        SetGridValue(FView, i, coiAvailable, QVariant::fromValue(inv.Available));
    }
    FView->EndUpdate();

    QString info = Format(QStringLiteral("Faktur: %d."), static_cast<int>(FInvoices.size()));
    if (FLimit > Currency())
        info += QStringLiteral(" Kwota dowodu bez rozliczeń: ") + CashAmountText(FLimit, ACurrency) + u'.';
    FInfo->setText(info);
    FInfo->setToolTip(info);

    // Set after the rows are filled, so filling does not trigger it. The direct ProposeAmount call
    // below fills the amount even if locating the first row raises no focus change.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { ProposeAmount(); };
    if (!FInvoices.isEmpty())
        LocateGridRow(FView, 1, coiIndex);
    ProposeAmount();
}

// Clears both results first, so a cancelled dialog cannot leave old values with the caller. The
// form still exists after exec, so Choose can read the selection and amount from its controls.
bool TfrmCashSettlement::Execute(const TCashOpenInvoices& AInvoices, Currency ALimit, const QString& ACurrency, TCashOpenInvoice& AInvoice,
                                 Currency& AAmount)
{
    AInvoice = TCashOpenInvoice();
    AAmount = Currency();
    TfrmCashSettlement form(nullptr, AInvoices, ALimit, ACurrency);
    if (form.exec() != QDialog::Accepted)
        return false;
    return form.Choose(AInvoice, AAmount);
}

QWidget* TfrmCashSettlement::InitialFocus()
{
    return FView;
}

// Turns the index column of the focused row, counted from 1, into a position in FInvoices; -1
// means that no valid row is focused.
int TfrmCashSettlement::SelectedIndex() const
{
    const int index = FocusedGridInt(FView, coiIndex);
    return index >= 1 && index <= FInvoices.size() ? index - 1 : -1;
}

// Proposes the smaller of the invoice's open amount and the limit: 500 open with a limit of 300
// gives 300, with a limit of 0 it gives 500. Moving to another row replaces an amount typed
// before.
void TfrmCashSettlement::ProposeAmount()
{
    const int i = SelectedIndex();
    if (i < 0)
        return;
    Currency amount = FInvoices.at(i).Available;
    if (FLimit > Currency() && FLimit < amount)
        amount = FLimit;
    FAmount->SetValue(amount.ToDouble());
}

// Checks the selection and the amount, and writes the results only when all checks pass. On
// failure it sets a status message and leaves both arguments unchanged.
bool TfrmCashSettlement::Choose(TCashOpenInvoice& AInvoice, Currency& AAmount)
{
    const int i = SelectedIndex();
    if (i < 0) {
        SetStatus(QStringLiteral("Zaznacz fakturę na liście."), true);
        return false;
    }
    const Currency amount = FAmount->AsCurrency();
    if (amount <= Currency()) {
        SetStatus(QStringLiteral("Podaj kwotę rozliczenia większą od zera."), true);
        return false;
    }
    const TCashOpenInvoice& inv = FInvoices.at(i);
    // Only the invoice's open amount is a hard bound. Going over FLimit is allowed here, since
    // AddSettlement then raises the document's amount.
    if (amount > inv.Available) {
        SetStatus(Format(QStringLiteral("Kwota rozliczenia jest większa niż do rozliczenia faktury %s (%s)."), inv.Number,
                         CashAmountText(inv.Available, inv.CurrencyCode)),
                  true);
        return false;
    }
    AInvoice = inv;
    AAmount = amount;
    return true;
}
