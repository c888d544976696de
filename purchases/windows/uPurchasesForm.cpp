/*
 * Shows a company's purchase documents in a filtered grid and runs single and bulk actions on
 * them. LoadItems is the centre: it reads the repository, filters into FItems and refills the
 * grid, and the actions that change data end with it. Grid rows are mapped back to FItems by
 * document id, so an index holds until the next load. Click handlers ask through replaceable
 * callbacks, then call action methods that return result records, which are turned into one status
 * line. Initialize has to run before the list can load.
 */
#include "purchases/windows/uPurchasesForm.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/windows/uContractorForm.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/windows/uAppDocumentScans.h"
#include "purchases/windows/uCaughtError.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppListFilters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// Grid columns, by creation order.
enum { pcId, pcNumber, pcSupplier, pcTaxId, pcIssue, pcReceipt, pcPeriod, pcNet, pcVat, pcGross, pcPaid, pcState, pcKsef, pcDocument };

// Shortens a list of messages to its count and first entry, so three entries give "3 - first (i 2
// innych).". The list must not be empty, as the first entry is read without a check.
QString FirstAndOthers(const QStringList& AEntries)
{
    QString text = Format(QStringLiteral("%d - %s"), static_cast<int>(AEntries.size()), AEntries.first());
    if (AEntries.size() >= 2)
        text += Format(QStringLiteral(" (i %d innych)."), static_cast<int>(AEntries.size()) - 1);
    return text;
}

// Starts with a blank so that it can be appended to a finished sentence; no corrections give an
// empty string.
QString JoinedCorrections(const QStringList& ACorrections)
{
    return ACorrections.isEmpty() ? QString() : QLatin1Char(' ') + ACorrections.join(QLatin1Char(' '));
}

} // namespace

// Gives the one state by which the list filters a document. The order of the tests sets the
// priority: a rejected document counts as rejected even if it is approved or comes from the
// previous program. The numbers are positions in PurchaseListStateText and in the state filter.
int PurchaseListState(const TPurchaseInvoice& AInvoice)
{
    if (AInvoice.Rejected)
        return 3;
    if (AInvoice.PreviousProgram)
        return 2;
    return AInvoice.State == TPurchaseState::pstApproved ? 1 : 0;
}

// The order must match the numbers of PurchaseListState: 0 to check, 1 approved, 2 from the
// previous program, 3 rejected. The filter's check boxes are read by these positions.
QStringList PurchaseListStateText()
{
    return {PurchaseStateText(TPurchaseState::pstToCheck), PurchaseStateText(TPurchaseState::pstApproved),
            QStringLiteral("z poprzedniego programu"), QStringLiteral("odrzucona")};
}

// The amount due must have the same sign as the total, which lets correcting invoices with
// negative totals count too. With a total of 100, 20 due is unpaid and -20 is an overpayment, not
// unpaid; with a total of -100, -20 due is unpaid. A zero total does not count as unpaid.
bool PurchaseIsUnpaid(const TPurchaseInvoice& AInvoice)
{
    const Currency due = AInvoice.AmountDue();
    const Currency zero;
    return (due > zero && AInvoice.TotalGross > zero) || (due < zero && AInvoice.TotalGross < zero);
}

// Picks the date the range filter looks at; kind 1 is the receipt date. A document without one
// falls back to its issue date, so it is still found by date instead of dropping out of each
// range.
TDateTime PurchaseFilterDate(const TPurchaseInvoice& AInvoice, int ADateKind)
{
    if (ADateKind == 1 && std::floor(AInvoice.ReceiptDate) != 0)
        return AInvoice.ReceiptDate;
    return AInvoice.IssueDate;
}

// Builds the controls and the default callbacks. There is no data yet: the filter handlers and
// LoadItems do nothing until Initialize has set the repository.
TfrmPurchases::TfrmPurchases(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Dokumenty zakupu"))
{
    setWindowTitle(QStringLiteral("Dokumenty zakupu"));
    TLayoutGroup* bar = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = TAppCodeForm::AddButton(bar, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddInvoice(); });
    FEditButton = TAppCodeForm::AddButton(bar, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditInvoice(SelectedIndex()); });
    FDeleteButton = TAppCodeForm::AddButton(bar, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteClick(); });
    FRefreshButton = TAppCodeForm::AddButton(bar, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { RefreshItems(); });
    FLinkSuppliersButton = TAppCodeForm::AddButton(bar, QStringLiteral("Dostawcy do kartoteki"), TAppIcon::aiContractor, [this] { LinkSuppliersClick(); });
    FLinkSuppliersButton->setToolTip(QStringLiteral("Dodaj do kartoteki kontrahentów dostawców faktur bez kontrahenta (adres i rachunki z pliku "
                                                    "KSeF) i powiąż z nimi faktury"));
    FVehicleButton = TAppCodeForm::AddButton(bar, QStringLiteral("Przypisz pojazd"), TAppIcon::aiVehicle, [this] { VehicleClick(); });
    FVehicleButton->setToolTip(QStringLiteral("Przypisz pojazd zaznaczonym fakturom (Ctrl / Shift + klik) - odliczenie VAT według pojazdu z "
                                              "kartoteki pojazdów"));
    FRejectButton = TAppCodeForm::AddButton(bar, QStringLiteral("Odrzuć"), TAppIcon::aiNo, [this] { RejectClick(); });
    // UpdateButtons switches this caption between "Odrzuć" and "Przywróć". The width is reserved
    // for the second one, so the toolbar does not shift when the focus moves between rows.
    FRejectButton->setMinimumWidth(FRejectButton->fontMetrics().horizontalAdvance(QStringLiteral("Przywróć")) + 56);
    FApproveButton = TAppCodeForm::AddButton(bar, QStringLiteral("Zatwierdź"), TAppIcon::aiOk, [this] { ApproveClick(); });
    FRevertButton = TAppCodeForm::AddButton(bar, QStringLiteral("Cofnij zatwierdzenie"), TAppIcon::aiCancel, [this] { RevertClick(); });
    // Called here with the initial value of FBooks and again in Initialize, once the company's
    // kind of records is known.
    SetLedgerTips();
    FSearch = AddText(bar, QStringLiteral("Szukaj:"), 100, 240);
    FPaidFilter = AddCombo(bar, QStringLiteral("Zapłata:"), {QStringLiteral("wszystkie"), QStringLiteral("zapłacone"), QStringLiteral("niezapłacone")}, 120);
    FStateFilter = new TAppCheckFilter(this, bar, QStringLiteral("Stan:"), PurchaseListStateText(), 330);
    // Everything is shown except rejected documents, which have position 3. The handler is
    // attached further down, so these two calls start no load.
    FStateFilter->SetAll(true);
    FStateFilter->SetChecked(3, false);

    TLayoutGroup* dates = AddPanel(Body(), TLayoutDirection::Horizontal);
    FDates = new TAppDateRangeFilter(this, dates, QStringLiteral("Zakres:"), drpAll, {QStringLiteral("wystawienia"), QStringLiteral("wpływu")});

    FView = AddGrid(Body(), 380);
    SetupReadOnlyGrid(FView);
    FView->SetMultiSelect(true);
    // The columns have to be added in the order of the pc constants, because cells are written by
    // those numbers. The Id column is the key by which rows are found again in FItems.
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Dostawca"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("NIP / VAT UE"), TGridValueType::String, 110);
    AddGridDateColumn(FView, QStringLiteral("Wystawiona"), 80);
    AddGridDateColumn(FView, QStringLiteral("Wpływ"), 80);
    AddGridMonthColumn(FView, QStringLiteral("Okres VAT"), 70)
        ->SetHeaderHint(QStringLiteral("Okres odliczenia VAT. Przy dokumentach do sprawdzenia - okres proponowany (wybrany w oknie dokumentu "
                                       "albo wynikający z dat); do ewidencji VAT dokument trafi dopiero po zatwierdzeniu."));
    for (const auto& [caption, width] : {std::pair{QStringLiteral("Netto"), 90}, std::pair{QStringLiteral("VAT"), 80},
                                         std::pair{QStringLiteral("Brutto"), 90}, std::pair{QStringLiteral("Zapłacono"), 90}})
        AddGridAmountColumn(FView, caption, width);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("KSeF"), TGridValueType::String, 60);
    AddGridColumn(FView, QStringLiteral("Dokument"), TGridValueType::String, 110);
    // Activating a row over the supplier or tax id column opens the contractor's preview. If there
    // is no preview to open, the action falls through to the document editor, so it still has an
    // effect.
    BindGridActions(FView, {[this] {
                                const int column = GridColumnAtCursor(FView);
                                if ((column == pcSupplier || column == pcTaxId) && OpenContractor(SelectedIndex()))
                                    return;
                                EditInvoice(SelectedIndex());
                            },
                            nullptr, nullptr});
    // The enabled buttons and the reject or restore caption depend on the focused row.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    Body()->SetItemStretch(FView, 1);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    resize(1100, 560);

    connect(FSearch, &QLineEdit::textChanged, this, [this] { FilterChanged(); });
    connect(FPaidFilter, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { FilterChanged(); });
    FStateFilter->OnChange = [this] { FilterChanged(); };
    FDates->OnChange = [this] { DateFilterChanged(); };

    // Each question goes through a member that can be replaced from outside. The lambdas read
    // FBooks when they are called, so they follow the value that Initialize sets later.
    Editor = [this](TPurchaseInvoice& AInvoice) { return DefaultEditor(AInvoice); };
    RejectPrompt = [this](int ACount, QString& AReason) { return DefaultRejectPrompt(ACount, FBooks, AReason); };
    ApprovePrompt = [this](int ACount) { return DefaultApprovePrompt(ACount, FBooks); };
    RevertPrompt = [this](int ACount) { return DefaultRevertPrompt(ACount, FBooks); };
    VehiclePicker = &TfrmPurchases::DefaultVehiclePicker;
    Confirmer = [](const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYesCaption) {
        return Confirm(AMessage, ATitle, ADefaultYes, AYesCaption);
    };
    UpdateButtons();
}

TfrmPurchases::~TfrmPurchases() = default;

// Gives the list its data and does the first load. The repository pointer is kept and not owned,
// so the repository has to outlive the form. A null repository throws.
void TfrmPurchases::Initialize(TPurchaseRepository* ARepository, const TCompany& ACompany, const QString& ALogin, bool ACanEdit,
                               const QList<TContractor>& AContractors, const QList<TVehicle>& AVehicles)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Lista faktur zakupu wymaga repozytorium faktur zakupu."));
    FRepository = ARepository;
    FCompany = ACompany;
    FLogin = ALogin;
    FCanEdit = ACanEdit;
    // One flag stands for all three rights until SetRights tells them apart.
    FCanAdd = FCanChange = FCanDelete = ACanEdit;
    FContractors = AContractors;
    FVehicles = AVehicles;
    // Whether the company keeps books of account is asked for today's date. Without an accounts
    // module FBooks keeps its value; it selects the wording of the tips and questions.
    if (const auto accounts = CreatePurchaseAccounts(&FRepository->Connection()))
        FBooks = accounts->HasBooks(FCompany.Id, Date());
    SetLedgerTips();
    SetTitle(QStringLiteral("Dokumenty zakupu"), Format(QStringLiteral("%s (NIP %s)"), FCompany.ShortName, FCompany.NipText()));
    // Has to come before the status below, because VehicleMismatchText examines the loaded FItems.
    LoadItems(0);
    // The read-only notice goes before the vehicle warning, which asks for changes that this user
    // could not make.
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - nie masz prawa zmieniać dokumentów zakupu."));
    else if (const QString mismatch = VehicleMismatchText(); !mismatch.isEmpty())
        SetStatus(mismatch, true);
}

// Replaces the single right from Initialize with separate ones, so it must be called after it.
// FCanEdit becomes true when the user can add or change; the right to delete alone does not set
// it.
void TfrmPurchases::SetRights(bool ACanAdd, bool ACanEdit, bool ACanDelete)
{
    FCanAdd = ACanAdd;
    FCanChange = ACanEdit;
    FCanDelete = ACanDelete;
    FCanEdit = ACanAdd || ACanEdit;
    UpdateButtons();
}

void TfrmPurchases::FilterChanged()
{
    // The controls can report changes before Initialize has set the repository.
    if (FRepository)
        LoadItems(0);
}

void TfrmPurchases::DateFilterChanged()
{
    // LoadItems may itself reset the date range and holds FLoading while it does. Without this
    // test the reset would start another load from inside the running one.
    if (FLoading || !FRepository)
        return;
    LoadItems(0);
    SetStatus(Format(QStringLiteral("Dokumenty zakupu: %d (data %s: %s)."), static_cast<int>(FItems.size()),
                     FDates->DateKind() == 1 ? QStringLiteral("wpływu") : QStringLiteral("wystawienia"), FDates->Range().Text()));
}

// Reads the documents, applies the filters and refills the grid. ASelectId names the document to
// focus afterwards; 0 keeps the one that is focused now. FItems is rebuilt, so indexes and
// references taken earlier are no longer valid.
void TfrmPurchases::LoadItems(int ASelectId)
{
    if (!FRepository)
        return;
    // Read before the grid is refilled, as the focused row's id is lost after that.
    const int focusId = ASelectId != 0 ? ASelectId : FocusedGridInt(FView, pcId);
    // A combo box without a selection reports -1, which is treated as position 0, "all".
    const int paid = std::max(0, FPaidFilter->currentIndex());
    TPurchaseListFilter filter;
    filter.Text = FSearch->text().trimmed();
    // The repository is asked for rejected documents just when they are wanted. The other states,
    // the payment and the dates are filtered below.
    filter.IncludeRejected = FStateFilter->Checked(3);
    const QList<TPurchaseInvoice> fetched = FRepository->List(filter);
    const int kind = FDates->DateKind();
    // A document that was just saved should not vanish because of its date. With the range set to
    // March and a saved invoice of April, the range is widened to everything. The payment and
    // state filters are left as they are and can still hide it.
    if (ASelectId != 0 && !FDates->Range().IsAll()) {
        // The earlier value is restored afterwards instead of false, so a load started while the
        // flag was already set does not clear it for its caller.
        const bool loading = FLoading;
        FLoading = true;
        for (const TPurchaseInvoice& p : fetched)
            if (p.Id == ASelectId && !FDates->Range().Contains(PurchaseFilterDate(p, kind))) {
                FDates->SetRange(TAppDateRange::All());
                break;
            }
        FLoading = loading;
    }
    // Read after the possible reset above; the older range would filter out the document that the
    // reset was made for.
    const TAppDateRange range = FDates->Range();
    FItems.clear();
    for (const TPurchaseInvoice& p : fetched) {
        // Position 1 of the combo box is "paid" and 2 is "unpaid"; 0 lets both through.
        if ((paid == 1 && PurchaseIsUnpaid(p)) || (paid == 2 && !PurchaseIsUnpaid(p)))
            continue;
        if (!range.Contains(PurchaseFilterDate(p, kind)))
            continue;
        if (!FStateFilter->Checked(PurchaseListState(p)))
            continue;
        FItems << p;
    }

    // Row i is filled from FItems[i], but later lookups go through the Id column and do not rely
    // on the two staying in step.
    FView->BeginUpdate();
    const int rows = static_cast<int>(FItems.size());
    SetGridRowCount(FView, rows);
    for (int i = 0; i < rows; ++i) {
        const TPurchaseInvoice& p = FItems[i];
        SetGridValue(FView, i, pcId, p.Id);
        SetGridValue(FView, i, pcNumber, p.Number);
        SetGridValue(FView, i, pcSupplier, p.SupplierName);
        SetGridValue(FView, i, pcTaxId, DisplayTaxId(p.SupplierCountry, p.SupplierTaxId));
        SetGridDate(FView, i, pcIssue, p.IssueDate);
        SetGridDate(FView, i, pcReceipt, p.ReceiptDate);
        // A rejected document is not deducted in any period, so the cell is emptied. It has to be
        // written explicitly, as the row may still hold the value of an earlier document.
        if (!p.Rejected) {
            const auto [year, month] = p.VatPeriod();
            SetGridMonth(FView, i, pcPeriod, year, month);
        } else {
            SetGridValue(FView, i, pcPeriod, QVariant());
        }
        SetGridValue(FView, i, pcNet, QVariant::fromValue(p.TotalNet));
        SetGridValue(FView, i, pcVat, QVariant::fromValue(p.TotalVat));
        SetGridValue(FView, i, pcGross, QVariant::fromValue(p.TotalGross));
        SetGridValue(FView, i, pcPaid, QVariant::fromValue(p.PaidAmount));
        // For a rejected document the reason is added after a colon, if one was given.
        QString state = p.StatusText();
        if (p.Rejected && !p.RejectReason.trimmed().isEmpty())
            state += QStringLiteral(": ") + p.RejectReason.trimmed();
        SetGridValue(FView, i, pcState, state);
        SetGridValue(FView, i, pcKsef, JpkKsefMarkerCaption(p.KsefMarker));
        SetGridValue(FView, i, pcDocument, p.DocumentTypeText());
    }
    FView->EndUpdate();
    // LocateGridRow runs when there is an id to look for. If there is none, or the document is
    // filtered out, the first record is taken. The old selection is cleared first, because with
    // multi-select it could leave other rows marked for the next bulk action.
    if ((focusId == 0 || !LocateGridRow(FView, focusId, pcId)) && rows > 0) {
        FView->SetFocusedRow(FView->DisplayRowOfRecord(0));
        FView->ClearSelection();
        FView->SelectRecord(0);
    }
    SetContractorColumnHints(FView, {pcSupplier, pcTaxId});
    UpdateButtons();
}

// Reloads on request, keeps the focus and reports the count. A vehicle mismatch is added to the
// same sentence and turns the status into a warning.
void TfrmPurchases::RefreshItems()
{
    if (!FRepository)
        return;
    LoadItems(0);
    const QString mismatch = VehicleMismatchText();
    SetStatus(Format(QStringLiteral("Lista odświeżona - dokumentów zakupu: %d."), static_cast<int>(FItems.size()))
                  + (mismatch.isEmpty() ? QString() : QLatin1Char(' ') + mismatch),
              !mismatch.isEmpty());
}

// Finds the focused row's document in FItems by id, or returns -1. The index is good until the
// next LoadItems.
int TfrmPurchases::SelectedIndex() const
{
    const int id = FocusedGridInt(FView, pcId);
    if (id == 0)
        return -1;
    return IndexOfPurchaseInvoice(FItems, id);
}

// The documents that a bulk action works on: the selected records, or the focused one when no
// selected record can be found. Records without an id or not in FItems are left out, so each
// returned index is valid.
QList<int> TfrmPurchases::SelectedIndexes() const
{
    QList<int> result;
    for (int record : ::SelectedRecordIndexes(FView)) {
        const QVariant v = GetGridValue(FView, record, pcId);
        const int index = v.isNull() ? -1 : IndexOfPurchaseInvoice(FItems, v.toInt());
        if (index >= 0)
            result << index;
    }
    if (result.isEmpty() && SelectedIndex() >= 0)
        result << SelectedIndex();
    return result;
}

// Describes the listed documents whose VAT deduction does not fit the vehicle register, or returns
// an empty text. It sees FItems, so documents hidden by the filters are not counted.
QString TfrmPurchases::VehicleMismatchText() const
{
    const QList<int> indexes = PurchasesWithVehicleIssues(FItems, FVehicles);
    if (indexes.isEmpty())
        return QString();
    QStringList numbers;
    // At most five numbers are named while the count stays complete: seven documents give 7, five
    // numbers and ", ...".
    for (int k = 0; k < indexes.size() && k < 5; ++k)
        numbers << FItems[indexes[k]].Number;
    return Format(QStringLiteral("Faktury z pojazdem i odliczeniem VAT niezgodnym z kartoteką pojazdów: %d (%s%s) - otwórz je i ustaw "
                                 "odliczenie według pojazdu; sprawdź, czy nie trafiły do złożonego JPK_V7."),
                  static_cast<int>(indexes.size()), numbers.join(QStringLiteral(", ")),
                  indexes.size() > 5 ? QStringLiteral(", ...") : QString());
}

// Sets the buttons from the rights and the focused row. Edit needs just a row, because the editor
// also opens for viewing; the bulk buttons need the right to change as well.
void TfrmPurchases::UpdateButtons()
{
    const bool row = SelectedIndex() >= 0;
    SetControlEnabled(FAddButton, FCanAdd);
    SetControlEnabled(FEditButton, row);
    SetControlEnabled(FDeleteButton, FCanDelete && row);
    // Linking suppliers needs the contractor repository, which is set separately and may be
    // absent.
    SetControlEnabled(FLinkSuppliersButton, FCanChange && FContractorRepository);
    for (QPushButton* b : {FVehicleButton, FRejectButton, FApproveButton, FRevertButton})
        SetControlEnabled(b, FCanChange && row);
    // The caption follows the focused row, while RejectClick decides by the whole selection.
    const bool restore = row && FItems[SelectedIndex()].Rejected;
    const QString caption = restore ? QStringLiteral("Przywróć") : QStringLiteral("Odrzuć");
    // The shown text may contain an accelerator mark, so "&" is removed before comparing. The
    // caption and icon are then replaced on a real change and not on each move of the focus.
    if (FRejectButton->text().remove(QLatin1Char('&')) != caption) {
        FRejectButton->setText(caption);
        LoadAppIcon(FRejectButton, restore ? TAppIcon::aiOk : TAppIcon::aiNo, 16);
    }
}

// Enables linking suppliers to the register; a null pointer switches the button off again. The
// list keeps the pointer without owning it.
void TfrmPurchases::SetContractorRepository(TContractorRepository* ARepository)
{
    FContractorRepository = ARepository;
    UpdateButtons();
}

// ---- opening, adding, deleting ----------------------------------------------------------------------------------

bool TfrmPurchases::DefaultEditor(TPurchaseInvoice& AInvoice)
{
    // Stays empty when no ContractorCreator is set, so the editor is told that it cannot create
    // contractors.
    TPurchaseContractorFunc creator;
    if (ContractorCreator)
        creator = [this](TContractor& AContractor) {
            // A contractor created from the editor is also added to the list's own FContractors,
            // so the next document opened can choose it without a reload from the database.
            const bool stored = ContractorCreator(AContractor);
            if (stored && AContractor.Id != 0)
                AppendContractor(FContractors, AContractor);
            return stored;
        };
    // An id of 0 means a new document, which needs the right to add; a stored one needs the right
    // to change. The scans and the opening status come from AddInvoiceFrom through members, and
    // FEditorNotes receives the notes of the editor's saves.
    return TfrmPurchase::Execute(FRepository, AInvoice, FContractors, FVehicles, FLogin, AInvoice.Id == 0 ? FCanAdd : FCanChange, creator, AssetCardCreator, SupplierCheck,
                                 VatProportionFunc, EditorScans(), FEditorStatus, FEditorStatusIsWarning, &FEditorNotes);
}

// Reports a save together with the correction notes, which make it a warning. The notes are
// cleared so that they are not shown again with the next document.
void TfrmPurchases::ShowSaved(const QString& ANumber)
{
    SetStatus(Format(QStringLiteral("Zapisano fakturę zakupu %s."), ANumber) + FEditorNotes, !FEditorNotes.isEmpty());
    FEditorNotes.clear();
}

// Opens a stored document and refreshes the list whatever the answer. The reload does not depend
// on saved, because the editor writes payments and other data directly, even if the document
// itself is not saved afterwards.
bool TfrmPurchases::OpenInEditor(TPurchaseInvoice& AInvoice)
{
    // Notes left from an earlier document must not appear in this one's status.
    FEditorNotes.clear();
    const bool saved = Editor && Editor(AInvoice);
    LoadItems(AInvoice.Id);
    if (saved)
        ShowSaved(AInvoice.Number);
    return saved;
}

// Opens the editor with an empty document of this company dated today. Unlike OpenInEditor it
// reloads when the editor reports a save, as without one there is no new row to show.
bool TfrmPurchases::AddInvoice()
{
    if (!FCanAdd || !FRepository)
        return false;
    TPurchaseInvoice invoice = NewPurchaseInvoice(FCompany.Id, Date());
    FEditorNotes.clear();
    const bool saved = Editor && Editor(invoice);
    if (saved) {
        LoadItems(invoice.Id);
        ShowSaved(invoice.Number);
    }
    return saved;
}

// Adds a document prepared elsewhere, for instance with its scans, through the same editor.
// AStatus is shown in the editor when it opens. Returns whether the document was saved; the
// caller's AInvoice is left unchanged.
bool TfrmPurchases::AddInvoiceFrom(const TPurchaseInvoice& AInvoice, std::shared_ptr<IAppDocumentScans> AScans, const QString& AStatus,
                                   bool AStatusIsWarning)
{
    if (!FCanAdd || !FRepository) {
        SetStatus(QStringLiteral("Brak prawa dodawania dokumentów zakupu - dokumentu nie otwarto."), true);
        return false;
    }
    TPurchaseInvoice copy = AInvoice;
    // With id 0 the copy is treated as new, whatever the source carried, and the company is the
    // one this list shows.
    copy.Id = 0;
    copy.CompanyId = FCompany.Id;
    // Builds a separate list of lines instead of sharing storage with AInvoice.
    copy.Lines = QList<TPurchaseLine>(AInvoice.Lines.begin(), AInvoice.Lines.end());
    // The Editor callback takes just the invoice, so the rest travels through members that
    // DefaultEditor reads. They are valid for this one call and must be cleared on each way out.
    FEditorScans = std::move(AScans);
    FEditorStatus = AStatus;
    FEditorStatusIsWarning = AStatusIsWarning;
    FEditorNotes.clear();
    bool saved = false;
    // Clearing on an exception as well keeps the next ordinary document from opening with these
    // scans and this status. The exception itself goes on to the caller.
    try {
        saved = Editor && Editor(copy);
    } catch (...) {
        FEditorScans.reset();
        FEditorStatus.clear();
        FEditorStatusIsWarning = false;
        throw;
    }
    FEditorScans.reset();
    FEditorStatus.clear();
    FEditorStatusIsWarning = false;
    if (saved) {
        LoadItems(copy.Id);
        ShowSaved(copy.Number);
    }
    return saved;
}

// Opens a listed document, returning whether it was saved. The document is loaded again by id,
// since the listed copy may be out of date; a failure to load ends up in the status.
bool TfrmPurchases::EditInvoice(int AIndex)
{
    if (AIndex < 0 || AIndex >= FItems.size())
        return false;
    try {
        TPurchaseInvoice invoice = FRepository->Load(FItems[AIndex].Id);
        return OpenInEditor(invoice);
    } catch (const EPurchaseError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

// Opens a document by id even when the filters hide it. The result says whether the document
// exists, not whether it was saved: cancelling or an error in the editor still returns true.
bool TfrmPurchases::EditInvoiceById(int AId)
{
    if (!FRepository)
        return false;
    TPurchaseInvoice invoice;
    if (!FRepository->FindById(AId, invoice)) {
        SetStatus(Format(QStringLiteral("Dokument zakupu o identyfikatorze %d nie istnieje - mógł zostać usunięty na innym stanowisku."), AId), true);
        return false;
    }
    try {
        OpenInEditor(invoice);
    } catch (const EPurchaseError& e) {
        SetStatus(e.Message(), true);
    }
    return true;
}

void TfrmPurchases::DeleteClick()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    const TPurchaseInvoice& p = FItems[index];
    // The default answer is no, unlike in the restore and approval questions, because a deletion
    // cannot be taken back from the list.
    if (Confirmer(Format(QStringLiteral("Usunąć dokument zakupu %s od %s?"), p.Number, p.SupplierName), QStringLiteral("Dokumenty zakupu"), false,
                  QStringLiteral("Usuń")))
        DeleteInvoice(index);
}

// Deletes without asking; DeleteClick asks first. Returns true when the document is gone and the
// follow-up work has finished.
bool TfrmPurchases::DeleteInvoice(int AIndex)
{
    if (!FCanDelete || AIndex < 0 || AIndex >= FItems.size())
        return false;
    // Taken by value, because LoadItems empties FItems before the number is used in the final
    // message.
    const TPurchaseInvoice p = FItems[AIndex];
    QString note;
    // The deletion has its own guarded step. If the repository refuses, neither the listeners nor
    // the scan archive hear of a removal that did not happen.
    if (!CatchToStatus<EPurchaseError, ECompanyError>(*this, [&] {
        FRepository->Delete(p.Id);
    }))
        return false;
    // The document no longer exists from here on. An error in this part is reported, but it does
    // not bring the document back.
    if (!CatchToStatus<EPurchaseError, ECompanyError>(*this, [&] {
        if (OnInvoiceRemoved)
            OnInvoiceRemoved(p.Id);
        if (Scans) {
            try {
                Scans->Removed(p.Id);
            } catch (...) {
                // The purchase is gone already; the scan stays in the archive and the user is told.
                note = QStringLiteral(" Skanu w archiwum dokumentów nie odłączono: ") + CaughtErrorText(std::current_exception());
            }
        }
        LoadItems(0);
    }))
        return false;
    SetStatus(Format(QStringLiteral("Usunięto fakturę zakupu %s."), p.Number) + note, !note.isEmpty());
    return true;
}

// The index is checked before it is used. False means that no preview was opened, which makes the
// grid action go on to the editor.
bool TfrmPurchases::OpenContractor(int AIndex)
{
    return AIndex >= 0 && AIndex < FItems.size() && OpenContractorPreview(FItems[AIndex].ContractorId);
}

// ---- bulk actions ----------------------------------------------------------------------------------------------

QString TfrmPurchases::Named(const TPurchaseInvoice& AInvoice, const QString& AText) const
{
    return AInvoice.Number + QStringLiteral(": ") + AText;
}

// Checks and stores a document whose vehicle was just assigned and counts the outcome in AResult.
// A failed check is listed as an error and nothing is written. Exceptions from the repository pass
// through to EachStoredPurchase, which lists them under the document's number.
bool TfrmPurchases::SaveWithVehicle(TPurchaseInvoice& AInvoice, TVehicleAssignResult& AResult)
{
    const TPurchaseVehicleCheck check = CheckPurchaseVehicle(AInvoice, FVehicles);
    if (!check.Error.isEmpty()) {
        AResult.Errors << Named(AInvoice, check.Error);
        return false;
    }
    FRepository->Save(AInvoice, FLogin);
    // Read straight after Save, before the next document's save can replace the notes.
    for (const QString& note : FRepository->CorrectionNotes())
        AResult.Corrections << note;
    ++AResult.Changed;
    return true;
}

// The common loop of the vehicle actions. Each document is loaded afresh and given to AStep, which
// returns true when it has saved it. An error is listed with the document's number and the loop
// goes on, so one bad document does not stop the rest.
void TfrmPurchases::EachStoredPurchase(const QList<int>& AIndexes, TVehicleAssignResult& AResult,
                                       const std::function<bool(const TPurchaseInvoice&, TPurchaseInvoice&)>& AStep)
{
    // The last document saved gets the focus after the reload; 0 keeps the present one.
    int last = 0;
    for (int index : AIndexes) {
        if (index < 0 || index >= FItems.size())
            continue;
        // A reference into FItems, which stays valid because the list is reloaded after the loop.
        // A step must not call LoadItems.
        const TPurchaseInvoice& listed = FItems[index];
        try {
            TPurchaseInvoice p = FRepository->Load(listed.Id);
            if (AStep(listed, p))
                last = p.Id;
        } catch (const EPurchaseError& e) {
            AResult.Errors << Named(listed, e.Message());
        } catch (const ECompanyError& e) {
            AResult.Errors << Named(listed, e.Message());
        }
    }
    LoadItems(last);
}

// Assigns one vehicle to the given documents. Without the right to change, or with an id that is
// not in FVehicles, the result is empty and nothing is loaded.
TVehicleAssignResult TfrmPurchases::AssignVehicle(const QList<int>& AIndexes, int AVehicleId)
{
    TVehicleAssignResult result;
    const int vehicle = IndexOfVehicle(FVehicles, AVehicleId);
    if (!FCanChange || vehicle < 0)
        return result;
    EachStoredPurchase(AIndexes, result, [&](const TPurchaseInvoice&, TPurchaseInvoice& p) {
        // False means that the assignment changed nothing. Such a document is counted as unchanged
        // and not saved, which avoids a write without a reason.
        if (!p.AssignVehicle(FVehicles[vehicle])) {
            ++result.Unchanged;
            return false;
        }
        return SaveWithVehicle(p, result);
    });
    return result;
}

// Assigns to each document the vehicle that its own data suggests: its text, its stored XML and
// the vehicles used before with the same supplier. Documents that have a vehicle already are left
// alone.
TVehicleAssignResult TfrmPurchases::AssignSuggestedVehicles(const QList<int>& AIndexes)
{
    TVehicleAssignResult result;
    if (!FCanChange || VehicleCount(FVehicles) == 0)
        return result;
    EachStoredPurchase(AIndexes, result, [&](const TPurchaseInvoice& listed, TPurchaseInvoice& p) {
        if (p.VehicleId != 0) {
            ++result.Unchanged;
            return false;
        }
        // The XML is read from the database just for documents that have one; the others are
        // judged without it.
        const QString text = PurchaseHintText(p, p.HasXml ? FRepository->LoadXml(p.Id) : QString());
        const TPurchaseVehicleHint hint = PurchaseVehicleHint(p, text, FVehicles, FRepository->SupplierVehicleIds(p));
        QString applied;
        // When the hint cannot be applied the document is not saved. NoHint counts each such case,
        // while Hints receives an entry if there is a reason to show, so the list can be shorter
        // than the count.
        if (!::ApplyVehicleHint(p, hint, FVehicles, applied)) {
            ++result.NoHint;
            if (!hint.Reason.isEmpty())
                result.Hints << Named(listed, hint.Reason);
            return false;
        }
        return SaveWithVehicle(p, result);
    });
    return result;
}

void TfrmPurchases::VehicleClick()
{
    if (VehicleCount(FVehicles) == 0) {
        SetStatus(QStringLiteral("Brak pojazdów - dodaj pojazd w kartotece pojazdów (grupa Kartoteki, „Pojazdy”)."), true);
        return;
    }
    // Taken before the dialog opens, so the question and the action use the same documents.
    const QList<int> selection = SelectedIndexes();
    if (selection.isEmpty()) {
        SetStatus(QStringLiteral("Zaznacz faktury (Ctrl / Shift + klik), którym przypisać pojazd."), true);
        return;
    }
    int vehicleId = 0;
    if (!VehiclePicker || !VehiclePicker(FVehicles, static_cast<int>(selection.size()), vehicleId))
        return;
    // A vehicle id assigns that vehicle to the whole selection. The picker returns 0 for "by the
    // program's hints", which is handled below.
    if (vehicleId != 0) {
        const int vehicle = IndexOfVehicle(FVehicles, vehicleId);
        const TVehicleAssignResult r = AssignVehicle(selection, vehicleId);
        QString text = Format(QStringLiteral("Pojazd %s: przypisano do faktur: %d, bez zmian: %d."),
                              vehicle >= 0 ? FVehicles[vehicle].Caption() : QString::number(vehicleId), r.Changed, r.Unchanged);
        if (!r.Errors.isEmpty())
            text += QStringLiteral(" Nie zapisano: ") + FirstAndOthers(r.Errors);
        text += JoinedCorrections(r.Corrections);
        SetStatus(text, !r.Errors.isEmpty() || !r.Corrections.isEmpty());
        return;
    }
    const TVehicleAssignResult r = AssignSuggestedVehicles(selection);
    QString text = Format(QStringLiteral("Pojazd według podpowiedzi: przypisano do faktur: %d, bez podpowiedzi: %d, już z pojazdem: %d."), r.Changed,
                          r.NoHint, r.Unchanged);
    // Names the first reason and counts the others: with four hints the text ends in "(i 3 innych
    // - ...)".
    if (!r.Hints.isEmpty())
        text += QLatin1Char(' ') + r.Hints.first()
            + (r.Hints.size() == 1 ? QStringLiteral(".")
                                   : Format(QStringLiteral(" (i %d innych - przypisz im pojazd ręcznie)."), static_cast<int>(r.Hints.size()) - 1));
    if (!r.Errors.isEmpty())
        text += Format(QStringLiteral(" Nie zapisano: %d - %s"), static_cast<int>(r.Errors.size()), r.Errors.first());
    text += JoinedCorrections(r.Corrections);
    // A document left without a hint also makes this a warning, since the user still has to assign
    // its vehicle by hand.
    SetStatus(text, !r.Errors.isEmpty() || r.NoHint >= 1 || !r.Corrections.isEmpty());
}

// Marks the given documents as rejected, each on its own, and collects the errors by number. Those
// already rejected are counted as skipped. Nothing is asked here; RejectClick has done that.
TPurchaseRejectResult TfrmPurchases::RejectInvoices(const QList<int>& AIndexes, const QString& AReason)
{
    TPurchaseRejectResult result;
    if (!FCanChange)
        return result;
    for (int index : AIndexes) {
        if (index < 0 || index >= FItems.size())
            continue;
        const TPurchaseInvoice& listed = FItems[index];
        if (listed.Rejected) {
            ++result.Skipped;
            continue;
        }
        try {
            FRepository->SetRejected(listed.Id, true, AReason.trimmed(), FLogin);
            ++result.Changed;
            // To listeners a rejected document is gone just like a deleted one, so the same
            // callback is used.
            if (OnInvoiceRemoved)
                OnInvoiceRemoved(listed.Id);
        } catch (const EPurchaseError& e) {
            result.Errors << Named(listed, e.Message());
        } catch (const ECompanyError& e) {
            result.Errors << Named(listed, e.Message());
        }
    }
    LoadItems(0);
    return result;
}

// The reverse of RejectInvoices: it clears the mark and the reason. Restoring can produce
// correction notes, which are collected after each document, and the last one restored gets the
// focus.
TPurchaseRejectResult TfrmPurchases::RestoreInvoices(const QList<int>& AIndexes)
{
    TPurchaseRejectResult result;
    if (!FCanChange)
        return result;
    int last = 0;
    for (int index : AIndexes) {
        if (index < 0 || index >= FItems.size())
            continue;
        const TPurchaseInvoice& listed = FItems[index];
        if (!listed.Rejected) {
            ++result.Skipped;
            continue;
        }
        try {
            FRepository->SetRejected(listed.Id, false, QString(), FLogin);
            for (const QString& note : FRepository->CorrectionNotes())
                result.Corrections << note;
            ++result.Changed;
            last = listed.Id;
        } catch (const EPurchaseError& e) {
            result.Errors << Named(listed, e.Message());
        } catch (const ECompanyError& e) {
            result.Errors << Named(listed, e.Message());
        }
    }
    LoadItems(last);
    return result;
}

// Serves both captions of the button and decides by the selection. If at least one selected
// document is not rejected, those are rejected and the others ignored: of three documents with one
// rejected, two are rejected and none restored. Restoring needs a selection of rejected documents
// alone.
void TfrmPurchases::RejectClick()
{
    const QList<int> selection = SelectedIndexes();
    if (selection.isEmpty()) {
        SetStatus(QStringLiteral("Zaznacz faktury (Ctrl / Shift + klik), które odrzucić."), true);
        return;
    }
    QList<int> toReject;
    for (int index : selection)
        if (!FItems[index].Rejected)
            toReject << index;
    if (!toReject.isEmpty()) {
        QString reason;
        // Without a prompt callback nothing is rejected; a missing question counts as a refusal.
        if (!RejectPrompt || !RejectPrompt(static_cast<int>(toReject.size()), reason))
            return;
        const TPurchaseRejectResult r = RejectInvoices(toReject, reason);
        QString text = Format(QStringLiteral("Odrzucone faktury: %d - pokażesz je filtrem „Stan: odrzucona”."), r.Changed);
        if (!r.Errors.isEmpty())
            text += QStringLiteral(" Nie odrzucono: ") + FirstAndOthers(r.Errors);
        SetStatus(text, !r.Errors.isEmpty());
        return;
    }
    // Reached when each selected document is rejected, so the selection can be restored as it
    // stands and its size is the right number for the question.
    if (!Confirmer(Format(QStringLiteral("Przywrócić odrzucone dokumenty zakupu: %d? Wrócą na listę jako dokumenty do sprawdzenia."),
                          static_cast<int>(selection.size())),
                   QStringLiteral("Dokumenty zakupu"), true, QStringLiteral("Przywróć")))
        return;
    const TPurchaseRejectResult r = RestoreInvoices(selection);
    QString text = Format(QStringLiteral("Przywrócone faktury: %d."), r.Changed);
    if (!r.Errors.isEmpty())
        text += Format(QStringLiteral(" Nie zapisano: %d - %s"), static_cast<int>(r.Errors.size()), r.Errors.first());
    text += JoinedCorrections(r.Corrections);
    SetStatus(text, !r.Errors.isEmpty() || !r.Corrections.isEmpty());
}

// Approves the given documents in one call of TPurchaseApproval and focuses the last one handled.
// Indexes outside the list are dropped, and the result tells what was changed, skipped or refused.
TPurchaseApprovalResult TfrmPurchases::ApproveInvoices(const QList<int>& AIndexes)
{
    TPurchaseApprovalResult result;
    if (!FCanChange)
        return result;
    // The indexes are turned into ids, as the approval works on stored documents and knows nothing
    // of the list.
    QList<int> ids;
    for (int index : AIndexes)
        if (index >= 0 && index < FItems.size())
            ids << FItems[index].Id;
    result = TPurchaseApproval::Approve(FRepository, ids, FVehicles, FLogin);
    LoadItems(result.LastId);
    return result;
}

// The counterpart of ApproveInvoices with the same handling of indexes, rights and focus; no
// vehicles are needed to revoke.
TPurchaseApprovalResult TfrmPurchases::RevertInvoices(const QList<int>& AIndexes)
{
    TPurchaseApprovalResult result;
    if (!FCanChange)
        return result;
    QList<int> ids;
    for (int index : AIndexes)
        if (index >= 0 && index < FItems.size())
            ids << FItems[index].Id;
    result = TPurchaseApproval::Revert(FRepository, ids, FLogin);
    LoadItems(result.LastId);
    return result;
}

// The common path of both approval buttons: selection, count, question, action, report. It stops
// with an explanation if no selected document is in the state that the action starts from.
void TfrmPurchases::ApprovalClick(bool AApprove)
{
    const QList<int> selection = SelectedIndexes();
    if (selection.isEmpty()) {
        SetStatus(AApprove ? QStringLiteral("Zaznacz dokumenty (Ctrl / Shift + klik), które zatwierdzić.")
                           : QStringLiteral("Zaznacz dokumenty (Ctrl / Shift + klik), którym cofnąć zatwierdzenie."),
                  true);
        return;
    }
    // Approving takes documents to check, revoking approved ones.
    const int wanted = AApprove ? 0 : 1;
    // The count is for the question; the whole selection is passed on. With five documents
    // selected and three of them to check, the user is asked about three, and the result decides
    // about the other two.
    int count = 0;
    for (int index : selection)
        count += PurchaseListState(FItems[index]) == wanted ? 1 : 0;
    if (count == 0) {
        SetStatus(AApprove ? QStringLiteral("Wśród zaznaczonych nie ma dokumentów do sprawdzenia - zatwierdzić można dokument do sprawdzenia "
                                            "(nieodrzucony i nie z poprzedniego programu).")
                           : QStringLiteral("Wśród zaznaczonych nie ma dokumentów zatwierdzonych - cofnąć można zatwierdzenie dokumentu "
                                            "zatwierdzonego w tym programie (nie z poprzedniego programu)."),
                  true);
        return;
    }
    const TPurchaseApprovalPromptFunc& prompt = AApprove ? ApprovePrompt : RevertPrompt;
    if (!prompt || !prompt(count))
        return;
    if (AApprove)
        ReportApprovalResult(ApproveInvoices(selection), QStringLiteral("Zatwierdzono dokumenty zakupu"), QStringLiteral("Nie zatwierdzono"),
                             QStringLiteral("zatwierdzanie"));
    else
        ReportApprovalResult(RevertInvoices(selection), QStringLiteral("Cofnięto zatwierdzenie dokumentów zakupu"),
                             QStringLiteral("Nie cofnięto"), QStringLiteral("cofanie zatwierdzenia"));
}

void TfrmPurchases::ApproveClick() { ApprovalClick(true); }

void TfrmPurchases::RevertClick() { ApprovalClick(false); }

// Puts a bulk result into one status line and the details into the log. The status names the first
// error, warning and removal with the number of others, so the log is where the full lists can be
// read.
void TfrmPurchases::ReportApprovalResult(const TPurchaseApprovalResult& AResult, const QString& AHeading, const QString& AErrorHeading,
                                         const QString& AOperation)
{
    QString text = Format(QStringLiteral("%s: %d, pominięte: %d."), AHeading, AResult.Changed, AResult.Skipped);
    if (!AResult.Errors.isEmpty())
        text += Format(QStringLiteral(" %s: "), AErrorHeading) + FirstAndOthers(AResult.Errors);
    if (!AResult.Warnings.isEmpty())
        text += QStringLiteral(" Ostrzeżenia: ") + FirstAndOthers(AResult.Warnings);
    // Removed entries are the expected outcome of revoking, so they are reported but do not make
    // the status a warning.
    if (!AResult.Removed.isEmpty())
    {
        text += Format(QStringLiteral(" Usunięto wpisy w ewidencjach (dokumenty: %d) - %s"), static_cast<int>(AResult.Removed.size()),
                       AResult.Removed.first());
        if (AResult.Removed.size() >= 2)
            text += Format(QStringLiteral(" (i %d innych)."), static_cast<int>(AResult.Removed.size()) - 1);
    }
    // Each entry gets its own log line with the company and the operation, since the list may have
    // been used for several companies.
    for (const QString& e : AResult.Errors)
        LogWarningFmt(QStringLiteral("Dokumenty zakupu firmy %s, %s - błąd: %s"), {FCompany.ShortName, AOperation, e});
    for (const QString& w : AResult.Warnings)
        LogWarningFmt(QStringLiteral("Dokumenty zakupu firmy %s, %s - ostrzeżenie: %s"), {FCompany.ShortName, AOperation, w});
    for (const QString& r : AResult.Removed)
        LogInfoFmt(QStringLiteral("Dokumenty zakupu firmy %s, %s - usunięto wpisy: %s"), {FCompany.ShortName, AOperation, r});
    SetStatus(text, !AResult.Errors.isEmpty() || !AResult.Warnings.isEmpty());
}

// Counts the documents in the list without a contractor from the register. Like the other counts
// over FItems, it depends on the current filters.
int TfrmPurchases::UnlinkedCount() const
{
    int count = 0;
    for (const TPurchaseInvoice& p : FItems)
        count += p.ContractorId == 0 ? 1 : 0;
    return count;
}

void TfrmPurchases::LinkSuppliersClick()
{
    // Reloaded first so that the number in the question reflects what is stored now.
    LoadItems(0);
    const int count = UnlinkedCount();
    if (count == 0) {
        SetStatus(QStringLiteral("Wszystkie dokumenty zakupu mają dostawcę z kartoteki kontrahentów."));
        return;
    }
    if (Confirmer(Format(QStringLiteral("Faktury bez kontrahenta z kartoteki: %d. Dodać ich dostawców do kartoteki kontrahentów (dane, adres i "
                                        "rachunki z pliku KSeF) i powiązać z nimi faktury? Dostawca, który już jest w kartotece (ten sam NIP), "
                                        "zostanie tylko powiązany."),
                         count),
                  QStringLiteral("Dokumenty zakupu"), true, QStringLiteral("Dodaj do kartoteki")))
        LinkSuppliers();
}

// Creates missing contractors from the suppliers' data and links the documents to them, without
// asking. Returns false when there is no right, no contractor repository or an error that was put
// in the status.
bool TfrmPurchases::LinkSuppliers()
{
    if (!FCanChange || !FContractorRepository)
        return false;
    TSupplierLinkResult result;
    if (!CatchToStatus<EPurchaseError, ECompanyError>(*this, [&] {
        result = CreateAndLinkSuppliers(*FRepository, *FContractorRepository, FLogin);
        // The list's own copy of the contractors is renewed together with the documents, so an
        // editor opened next already offers the new ones.
        FContractors = FContractorRepository->GetContractors(true);
        LoadItems(0);
    }))
        return false;
    QString text = SupplierLinkSummary(result);
    // Up to three messages are shown in full and the rest counted: five messages give three texts
    // and "(i 2 innych - ...)".
    for (int i = 0; i < result.Messages.size() && i < 3; ++i)
        text += QLatin1Char(' ') + result.Messages[i];
    if (result.Messages.size() > 3)
        text += Format(QStringLiteral(" (i %d innych - dodaj tych dostawców w oknie faktury)."), static_cast<int>(result.Messages.size()) - 3);
    text += JoinedCorrections(result.Corrections);
    SetStatus(text, result.Skipped >= 1 || !result.Corrections.isEmpty());
    // Called last, when the list and FContractors already show the new state.
    if (OnSuppliersLinked)
        OnSuppliersLinked(result);
    return true;
}

// ---- default questions -------------------------------------------------------------------------------------------

std::unique_ptr<TAppCodeForm> TfrmPurchases::VehiclePickerForm(const QList<TVehicle>& AVehicles, int ACount, TFilterComboBox*& AVehicle)
{
    // Builds the dialog without showing it. AVehicle is set to the combo box inside the form and
    // is valid as long as the returned form lives.
    auto form = std::make_unique<TAppCodeForm>(nullptr, QStringLiteral("Przypisz pojazd"));
    // The hints entry takes position 0, so the vehicle with index k stands at position k + 1.
    // DefaultVehiclePicker undoes this shift.
    QStringList items{QStringLiteral("Według podpowiedzi programu (numer rejestracyjny, dostawca, paliwo)")};
    for (const TVehicle& v : AVehicles)
        items << v.Caption();
    AVehicle = form->AddCombo(form->Body(), QStringLiteral("Pojazd:"), items, 380);
    AVehicle->setCurrentIndex(0);
    // The text passes through Format, which is why each percent sign that should be shown is
    // doubled.
    form->AddLabel(form->Body(),
                   Format(QStringLiteral("Zaznaczone faktury: %d. Każda dostanie wybrany pojazd i odliczenie VAT według kartoteki pojazdów (np. 50%% "
                                         "przy użytku mieszanym); faktury z odliczeniem 0%% zostają przy 0%%. Według podpowiedzi - tylko faktury "
                                         "bez pojazdu; gdy pasuje kilka pojazdów, faktura zostaje bez pojazdu."),
                          ACount),
                   true);
    form->AddFooterButton(QStringLiteral("Przypisz"), TAppIcon::aiOk, nullptr, mrOk)->setDefault(true);
    form->AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    form->resize(560, 240);
    return form;
}

bool TfrmPurchases::DefaultVehiclePicker(const QList<TVehicle>& AVehicles, int ACount, int& AVehicleId)
{
    TFilterComboBox* vehicle = nullptr;
    const std::unique_ptr<TAppCodeForm> form = VehiclePickerForm(AVehicles, ACount, vehicle);
    // A filter box can be left without a chosen item; its index is then -1 and the dialog counts
    // as cancelled.
    if (form->exec() != mrOk || vehicle->currentIndex() < 0)
        return false;
    // Position 0 returns 0, which VehicleClick reads as "by hints". Position 3 returns the id of
    // AVehicles[2].
    AVehicleId = vehicle->currentIndex() == 0 ? 0 : AVehicles[vehicle->currentIndex() - 1].Id;
    return true;
}

// Builds the rejection question without showing it. ABooks selects the name of the records that
// the documents will stay out of. AReason points to a field owned by the form, so it must be read
// while the form exists.
std::unique_ptr<TAppCodeForm> TfrmPurchases::RejectPromptForm(int ACount, bool ABooks, QLineEdit*& AReason)
{
    auto form = std::make_unique<TAppCodeForm>(nullptr, QStringLiteral("Odrzuć dokumenty zakupu"));
    form->AddLabel(form->Body(),
                   Format(QStringLiteral("Zaznaczone faktury: %d. Odrzucone faktury znikną z listy (pokażesz je filtrem „Stan: odrzucona” i tam "
                                         "przywrócisz), nie trafią do ewidencji VAT ani %s i nie zostaną ponownie pobrane z KSeF."),
                          ACount, ABooks ? QStringLiteral("do ksiąg") : QStringLiteral("KPiR")),
                   true);
    AReason = form->AddText(form->Body(), QStringLiteral("Powód (opcjonalnie):"), 256, 380);
    form->AddFooterButton(QStringLiteral("Odrzuć"), TAppIcon::aiNo, nullptr, mrOk)->setDefault(true);
    form->AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    form->resize(560, 220);
    return form;
}

bool TfrmPurchases::DefaultRejectPrompt(int ACount, bool ABooks, QString& AReason)
{
    QLineEdit* reason = nullptr;
    const std::unique_ptr<TAppCodeForm> form = RejectPromptForm(ACount, ABooks, reason);
    if (form->exec() != mrOk)
        return false;
    // Written on acceptance alone; after a cancel the caller's text is unchanged. An empty reason
    // is allowed.
    AReason = reason->text().trimmed();
    return true;
}

// The question before approving. It exists in two whole versions because the records differ in
// substance: with books the documents go to the accounts of their lines, otherwise to KPiR by its
// column.
QString TfrmPurchases::ApprovePromptText(int ACount, bool ABooks)
{
    if (ABooks)
        return Format(QStringLiteral("Zatwierdzić dokumenty zakupu do sprawdzenia: %d? Zatwierdzone trafią do ewidencji VAT i do ksiąg na konta "
                                     "pozycji, z odliczeniem VAT i okresem takimi jak na dokumencie (okres - kolumna „Okres VAT”). Dokumenty "
                                     "pobrane z KSeF warto przed zatwierdzeniem sprawdzić w oknie dokumentu (dwuklik). Dopóki okres VAT i "
                                     "miesiąc ksiąg są otwarte, zatwierdzenie można cofnąć przyciskiem „Cofnij zatwierdzenie”."),
                      ACount);
    return Format(QStringLiteral("Zatwierdzić dokumenty zakupu do sprawdzenia: %d? Zatwierdzone trafią do ewidencji VAT i KPiR z kolumną "
                                 "KPiR, odliczeniem VAT i okresem takimi jak na dokumencie (okres - kolumna „Okres VAT”). Dokumenty "
                                 "pobrane z KSeF warto przed zatwierdzeniem sprawdzić w oknie dokumentu (dwuklik). Dopóki okres VAT i "
                                 "miesiąc KPiR są otwarte, zatwierdzenie można cofnąć przyciskiem „Cofnij zatwierdzenie”."),
                  ACount);
}

// The question before revoking. The version for books says that the entries leave the VAT records
// at once; the other names KPiR as well and tells when the entries come back.
QString TfrmPurchases::RevertPromptText(int ACount, bool ABooks)
{
    if (ABooks)
        return Format(QStringLiteral("Cofnąć zatwierdzenie dokumentów zakupu: %d? Wrócą do stanu „do sprawdzenia”, a ich wpisy zostaną od "
                                     "razu usunięte z ewidencji VAT (wrócą tam po ponownym zatwierdzeniu). W zamkniętym okresie (przyjęty "
                                     "JPK_VAT, zamknięty miesiąc ksiąg) i przy karcie środka trwałego z dokumentu nie ma możliwości cofnięcia "
                                     "zatwierdzenia."),
                      ACount);
    return Format(QStringLiteral("Cofnąć zatwierdzenie dokumentów zakupu: %d? Wrócą do stanu „do sprawdzenia”, a ich wpisy zostaną od "
                                 "razu usunięte z ewidencji VAT i KPiR (wrócą tam po ponownym zatwierdzeniu, przy wczytaniu zakupów i "
                                 "księgowaniu miesiąca). W zamkniętym okresie (przyjęty JPK_VAT, zamknięty miesiąc KPiR) i przy karcie "
                                 "środka trwałego z dokumentu nie ma możliwości cofnięcia zatwierdzenia."),
                  ACount);
}

// Yes is the default answer here and in the revoke question, as both actions can be reversed with
// the other button while the period is open.
bool TfrmPurchases::DefaultApprovePrompt(int ACount, bool ABooks)
{
    return Confirm(ApprovePromptText(ACount, ABooks), QStringLiteral("Dokumenty zakupu"), true, QStringLiteral("Zatwierdź"));
}

bool TfrmPurchases::DefaultRevertPrompt(int ACount, bool ABooks)
{
    return Confirm(RevertPromptText(ACount, ABooks), QStringLiteral("Dokumenty zakupu"), true, QStringLiteral("Cofnij zatwierdzenie"));
}

// The bulk buttons' tips follow the company's records: KPiR or the books of account.
void TfrmPurchases::SetLedgerTips()
{
    // Completes the rejection tip, where just the name of the records changes. The approve and
    // revoke tips differ in more words and are therefore written out twice.
    const QString records = FBooks ? QStringLiteral("do ksiąg") : QStringLiteral("KPiR");
    FRejectButton->setToolTip(Format(QStringLiteral("Odrzuć zaznaczone faktury (np. wydatki prywatne) - znikną z listy, nie trafią do ewidencji "
                                                    "VAT ani %s i nie zostaną ponownie pobrane z KSeF"),
                                     records));
    FApproveButton->setToolTip(
        FBooks ? QStringLiteral("Zatwierdź zaznaczone dokumenty do sprawdzenia (Ctrl / Shift + klik) bez otwierania - trafią do ewidencji VAT "
                                "i do ksiąg na konta pozycji, z odliczeniem VAT i okresem takimi jak na dokumencie")
               : QStringLiteral("Zatwierdź zaznaczone dokumenty do sprawdzenia (Ctrl / Shift + klik) bez otwierania - trafią do ewidencji VAT "
                                "i KPiR z kolumną KPiR, odliczeniem VAT i okresem takimi jak na dokumencie"));
    FRevertButton->setToolTip(
        FBooks ? QStringLiteral("Cofnij zatwierdzenie zaznaczonych dokumentów - wrócą do stanu „do sprawdzenia”, a ich wpisy zostaną usunięte "
                                "z ewidencji VAT; w zamkniętym okresie (przyjęty JPK_VAT, zamknięty miesiąc ksiąg) i przy karcie środka "
                                "trwałego z dokumentu nie ma możliwości cofnięcia")
               : QStringLiteral("Cofnij zatwierdzenie zaznaczonych dokumentów - wrócą do stanu „do sprawdzenia”, a ich wpisy zostaną usunięte "
                                "z ewidencji VAT i KPiR; w zamkniętym okresie (przyjęty JPK_VAT, zamknięty miesiąc KPiR) i przy karcie "
                                "środka trwałego z dokumentu nie ma możliwości cofnięcia"));
}
