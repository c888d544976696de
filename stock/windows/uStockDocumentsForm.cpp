/*
 * Shows the stock documents of one company in a grid, narrowed by a date range and a document
 * kind, and starts the actions on them: adding, opening, deleting, invoicing and printing.
 * LoadDocuments is the centre: it reads the repository with the current filters into FItems, fills
 * the grid from it, then refreshes the summary and the buttons. Actions find their document by
 * matching the id in the focused or selected grid row against FItems, and reload the list after a
 * change. The editors and reports sit behind function members that the constructor fills with the
 * standard windows, while purchase import and invoicing stay hidden until their setters receive a
 * function.
 */
#include "stock/windows/uStockDocumentsForm.h"

#include "stock/uStockPrints.h"
#include "stock/windows/uStockAssemblyForm.h"
#include "stock/windows/uStockBatchesForm.h"
#include "stock/windows/uStockTurnoverForm.h"
#include "stock/windows/uWarehousesForm.h"
#include "stock/windows/uStockInventoriesForm.h"
#include "stock/windows/uStockJpkMagForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

// Column indexes of the grid. Their order must match the order of the AddGridColumn calls in the
// constructor, because values are written by these numbers.
enum { sdlId, sdlNumber, sdlDate, sdlKind, sdlDescription, sdlSource, sdlLines, sdlIncome, sdlOutcome, sdlCreatedBy, sdlWarehouse, sdlParty };

// The kinds are built by casting 0 to 6, so the enum values of TStockDocumentKind must stay
// contiguous from 0 for this count to hold.
constexpr int StockKindCount = 7;
// Position in the kind list: item 0 is all kinds, items 1 to 7 are the single kinds, so the
// combined assembly entry lands on 8.
constexpr int AssemblyKindsItem = StockKindCount + 1;

// Builds the texts in the order that SelectedKinds and SetFilter rely on; an entry added or moved
// here shifts the index they translate.
QStringList StockKindFilterItems()
{
    QStringList r{QStringLiteral("Wszystkie rodzaje")};
    for (int k = 0; k < StockKindCount; ++k) {
        const auto kind = static_cast<TStockDocumentKind>(k);
        r << Format(QStringLiteral("%s (%s)"), StockDocumentKindName(kind), StockDocumentKindSymbol(kind));
    }
    r << QStringLiteral("Kompletacja i dekompletacja");
    return r;
}

// An id on either side decides alone: a party with id 5 differs from one without an id even when
// the names are equal. Names are compared, ignoring case, when neither side has an id.
bool SameRecipient(const TStockParty& A, const TStockParty& B)
{
    if (A.Id != 0 || B.Id != 0)
        return A.Id == B.Id;
    return A.Name.compare(B.Name, Qt::CaseInsensitive) == 0;
}

// Called inside the base class initializer, so a null repository raises the exception before the
// window or its members are built. The company is passed through to let the check fit into that
// expression.
TCompany RequireDocumentsRepository(TProductRepository* ARepository, const TCompany& ACompany)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno magazynu wymaga repozytorium kartoteki."));
    return ACompany;
}

} // namespace

// Returns the first problem found in list order, or an empty string when one invoice can cover all
// the issues. InvoiceIssues relies on an empty list being reported as a problem, since it reads
// the first issue afterwards.
QString CheckIssuesForInvoice(const TStockDocuments& AIssues)
{
    if (AIssues.isEmpty())
        return QStringLiteral("Zaznacz wydania zewnętrzne (WZ bez faktury) na liście.");
    for (const TStockDocument& d : AIssues) {
        const QString number = StockDocumentNumber(d);
        if (!d.IsExternalIssue())
            return Format(QStringLiteral("Dokument %s nie jest wydaniem zewnętrznym bez faktury - fakturę wystawia się do wydań zewnętrznych (WZ)."),
                          number);
        if (d.IsRetailIssue())
            return Format(QStringLiteral("Wydanie %s jest do sprzedaży na paragon (%s) - fakturę do paragonu (FP) wystawia się w oknie faktur; nie "
                                         "zdejmie ona drugi raz towaru z tego wydania."),
                          number, d.SourceNumber);
        if (d.IsInvoicedIssue())
            return Format(QStringLiteral("Do wydania %s wystawiono już fakturę %s."), number, d.InvoiceNumber);
        // Comparing with the first issue is enough: if it has an id the others must share that id,
        // and if it has none the others must lack one too and carry the same name.
        if (!SameRecipient(d.Party, AIssues.front().Party))
            return QStringLiteral("Zaznaczone wydania mają różnych odbiorców - faktura dotyczy jednego nabywcy.");
    }
    return QString();
}

// The controls are created first, then the default handlers, then the change notifications, and
// the first load comes last because it reads the filters and writes to the grid, summary and
// buttons. AAssemblyOnly changes the title and the initial kind filter; the user can still pick
// another kind. AToday of 0 means the current date, and a time part is cut off.
TfrmStockDocuments::TfrmStockDocuments(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany,
                                       const TProductAccess& AAccess, TDateTime AToday, bool AAssemblyOnly)
    : TAppCodeForm(AOwner, AAssemblyOnly ? QStringLiteral("Kompletacja towarów") : QStringLiteral("Magazyn - dokumenty"),
                   StockCompanySubtitle(RequireDocumentsRepository(ARepository, ACompany))),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess), FToday(AToday == 0 ? Date() : DateOf(AToday)),
      FAssemblyOnly(AAssemblyOnly)
{
    resize(1100, 600);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FReceiptButton = AddButton(tools, QStringLiteral("Przyjęcie (PW)"), TAppIcon::aiAdd, [this] { AddReceipt(); });
    FIssueButton = AddButton(tools, QStringLiteral("Rozchód (RW)"), TAppIcon::aiDelete, [this] { AddIssue(); });
    FExternalIssueButton = AddButton(tools, QStringLiteral("Wydanie (WZ)"), TAppIcon::aiWarehouse, [this] { AddExternalIssue(); });
    FExternalIssueButton->setToolTip(
        QStringLiteral("Wydanie zewnętrzne bez faktury dla odbiorcy - fakturę wystawia się później („Faktura do WZ...”)"));
    FInvoiceButton = AddButton(tools, QStringLiteral("Faktura do WZ..."), TAppIcon::aiBilling, [this] { InvoiceIssues(); });
    FInvoiceButton->setToolTip(QStringLiteral("Faktura sprzedaży do zaznaczonych wydań zewnętrznych jednego odbiorcy (Ctrl / Shift + klik - "
                                              "kilka wydań)"));
    FImportButton = AddButton(tools, QStringLiteral("Przyjęcie z zakupu (PZ)..."), TAppIcon::aiDownload, [this] { ImportPurchase(); });
    FImportButton->setToolTip(QStringLiteral("Przyjęcie towaru z faktury zakupu - zaznaczone pozycje faktury (towar bez faktury - PW)"));
    FAssemblyButton = AddButton(tools, QStringLiteral("Kompletacja"), TAppIcon::aiAssembly, [this] { Assemble(false); });
    FDisassemblyButton = AddButton(tools, QStringLiteral("Dekompletacja"), TAppIcon::aiAssembly, [this] { Assemble(true); });
    FTransferButton = AddButton(tools, QStringLiteral("Przesunięcie (MM)"), TAppIcon::aiWarehouse, [this] { AddTransfer(); });
    FWarehousesButton = AddButton(tools, QStringLiteral("Magazyny..."), TAppIcon::aiWarehouse, [this] { EditWarehouses(); });
    FOpenButton = AddButton(tools, QStringLiteral("Otwórz"), TAppIcon::aiEdit, [this] { OpenDocument(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteDocument(); });
    AddButton(tools, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintDocument(); });
    AddButton(tools, QStringLiteral("Stan magazynu"), TAppIcon::aiPrint, [this] { PrintStock(0); });
    AddButton(tools, QStringLiteral("Obroty towarów..."), TAppIcon::aiPrint, [this] {
        if (TurnoverReport)
            TurnoverReport();
    })->setToolTip(QStringLiteral("Stan na początek, przychody, rozchody i stan na koniec okresu - ilości i wartości, podział na rodzaje "
                                  "dokumentów; wydruk i zapis CSV"));
    FJpkMagButton = AddButton(tools, QStringLiteral("JPK_MAG..."), TAppIcon::aiServer, [this] { OpenJpkMag(); });
    FJpkMagButton->setToolTip(QStringLiteral("Plik JPK_MAG na żądanie organu podatkowego (art. 193a Ordynacji podatkowej): dokumenty magazynu "
                                             "w okresie, sprawdzenie ze schematem MF, zapis pliku XML"));
    // The list is reloaded after the inventory window because closing a sheet can add receipts and
    // issues.
    AddButton(tools, QStringLiteral("Inwentaryzacja..."), TAppIcon::aiVerify, [this] {
        if (InventoryProc)
            InventoryProc();
        LoadDocuments(0);
    })->setToolTip(QStringLiteral("Arkusze spisu w dowolnym dniu (magazyn, grupa), spis także czytnikiem kodów; zamknięcie - PW nadwyżek "
                                  "i RW niedoborów"));
    AddButton(tools, QStringLiteral("Partie towarów..."), TAppIcon::aiPrint, [this] {
        if (BatchesProc)
            BatchesProc();
    })->setToolTip(QStringLiteral("Partie w magazynie (wycena FIFO): numer partii, data ważności, pozostała ilość i wartość; partie po "
                                  "terminie i kończące się"));
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadDocuments(0); });

    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Horizontal);
    FDates = new TAppDateRangeFilter(this, filters, QStringLiteral("Data dokumentu:"), drpThisYear, {}, FToday);
    FKind = AddCombo(filters, QStringLiteral("Rodzaj:"), StockKindFilterItems(), 260);
    // Set before the index change is connected below, so choosing the initial kind does not
    // trigger a load.
    FKind->setCurrentIndex(FAssemblyOnly ? AssemblyKindsItem : 0);

    FView = AddGrid(Body(), 360);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdDocuments"));
    // Several rows can be selected so that one invoice can cover several issues; the other
    // document actions use the focused row.
    FView->SetMultiSelect(true);
    // The zero-width Id column holds the key by which rows are matched back to FItems.
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 110);
    AddGridDateColumn(FView, QStringLiteral("Data"), 80);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Faktura / spis"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Pozycje"), TGridValueType::Integer, 60);
    AddGridAmountColumn(FView, QStringLiteral("Przychód"), 100);
    AddGridAmountColumn(FView, QStringLiteral("Rozchód"), 100);
    AddGridColumn(FView, QStringLiteral("Utworzył"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Magazyn"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Odbiorca"), TGridValueType::String, 200);
    SetGridStretchColumn(FView, sdlDescription);
    FGridSearch = new TAppGridSearch(this, filters, {FView}, 200);
    // A wrapping line: the empty-period advice is longer than the window's narrowest width.
    FSummary = AddLabel(Body(), QString(), true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The lambda looks at Parties when a document is opened, so the function may be assigned after
    // construction. The recipients are fetched for external issues alone; other documents get an
    // empty list.
    Editor = [this](TStockDocument& ADocument) {
        const TStockParties parties = ADocument.IsExternalIssue() && Parties ? Parties() : TStockParties();
        return TfrmStockDocument::Execute(FRepository, FCompany, ADocument, FAccess, parties);
    };
    Confirm = StockConfirm(QStringLiteral("Magazyn"), false, QStringLiteral("Usuń"));
    PrintProc = [](const TPrintDocument& APrint) { TPrintReport::ShowDocument(APrint); };
    WarehousesEditor = [this] { TfrmWarehouses::Execute(FRepository, FCompany, FAccess); };
    InventoryProc = [this] {
        TStockInventoryRepository inventories(FRepository);
        TfrmStockInventories::Execute(&inventories, FCompany, FAccess.UserName);
    };
    // The JpkMag members are read when the window is opened, not here, so values set after
    // construction are used. Without a tax office function an empty text is passed.
    JpkMagProc = [this] {
        TfrmStockJpkMag::Execute(FRepository, FCompany, JpkMagInvoices, JpkMagTaxOffice ? JpkMagTaxOffice() : QString(), FAccess.UserName,
                                 JpkMagCounts);
    };
    BatchesProc = [this] { TfrmStockBatches::Execute(FRepository, FCompany); };
    TurnoverReport = [this] { TfrmStockTurnover::Execute(FRepository, FCompany); };
    AssemblyEditor = [this](bool ADisassembly, TStockDocument& ADocument) {
        return TfrmStockAssembly::Execute(FRepository, FCompany, FAccess, ADisassembly, FToday, ADocument);
    };

    BindGridActions(FView, {[this] { OpenDocument(); }, nullptr, nullptr});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FDates->OnChange = [this] { LoadDocuments(0); };
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { LoadDocuments(0); });

    // Passing null through the setters hides both buttons until a caller supplies the functions.
    SetPurchaseImport(nullptr);
    SetInvoicing(nullptr);
    LoadDocuments(0);
}

QWidget* TfrmStockDocuments::InitialFocus() { return FView->Table(); }

QString TfrmStockDocuments::SummaryText() const { return FSummary->text(); }

// An empty list shows advice whose wording depends on whether purchases can be imported, so that
// text is rebuilt here; with documents listed, the summary does not depend on the import.
void TfrmStockDocuments::SetPurchaseImport(TStockImportFunc AValue)
{
    FPurchaseImport = std::move(AValue);
    SetControlVisible(FImportButton, static_cast<bool>(FPurchaseImport));
    if (FItems.isEmpty())
        UpdateSummary({}, {});
    UpdateButtons();
}

void TfrmStockDocuments::SetInvoicing(TStockInvoicingFunc AValue)
{
    FInvoicing = std::move(AValue);
    SetControlVisible(FInvoiceButton, static_cast<bool>(FInvoicing));
    UpdateButtons();
}

// Translates the chosen item back to kinds: item 3 gives the kind with value 2, item 8 gives
// assembly with disassembly. An empty set means no restriction, which is also the result when
// nothing is chosen.
TStockDocumentKinds TfrmStockDocuments::SelectedKinds() const
{
    const int item = FKind->currentIndex();
    if (item >= 1 && item <= StockKindCount)
        return {static_cast<TStockDocumentKind>(item - 1)};
    if (item == AssemblyKindsItem)
        return {TStockDocumentKind::sdkAssembly, TStockDocumentKind::sdkDisassembly};
    return {};
}

// Changes the range without starting LoadDocuments, so that a caller changing several filters can
// reload once itself. The handler is moved aside and put back afterwards; the explicit null is
// needed because a moved-from function may still hold a target.
void TfrmStockDocuments::SetDateRangeQuietly(TDateTime AFrom, TDateTime ATo)
{
    TAppNotify notify = std::move(FDates->OnChange);
    FDates->OnChange = nullptr;
    FDates->SetRange(TAppDateRange::Make(AFrom, ATo));
    FDates->OnChange = std::move(notify);
}

// Selects the entry equal to AKinds. A set that matches neither one kind nor the assembly pair
// falls back to item 0, all kinds. A year below 1 sets both ends of the range to 0, otherwise the
// whole calendar year is taken.
void TfrmStockDocuments::SetFilter(int AYear, TStockDocumentKinds AKinds)
{
    int item = 0;
    if (AKinds == TStockDocumentKinds{TStockDocumentKind::sdkAssembly, TStockDocumentKind::sdkDisassembly}) {
        item = AssemblyKindsItem;
    } else {
        for (int k = 0; k < StockKindCount; ++k)
            if (AKinds == TStockDocumentKinds{static_cast<TStockDocumentKind>(k)})
                item = k + 1;
    }
    // Signals are blocked so the list loads once, at the end, with both filters already in place.
    FKind->blockSignals(true);
    FKind->setCurrentIndex(item);
    FKind->blockSignals(false);
    if (AYear < 1)
        SetDateRangeQuietly(0, 0);
    else
        SetDateRangeQuietly(EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
    LoadDocuments(0);
}

// Reloads the list and puts the focus on ASelectId; 0 keeps the document focused now. If that
// document is no longer in the list, the first row is focused.
void TfrmStockDocuments::LoadDocuments(int ASelectId)
{
    // The focused id must be read before the grid is refilled below.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, sdlId);
    const TAppDateRange range = FDates->Range();
    // The repository filters by a single year, so a year is passed when both ends lie in it: 1
    // March to 30 June 2024 asks for 2024, while 1 December 2023 to 31 January 2024 asks with 0.
    // The exact days are then checked here by the range.
    int year = 0;
    if (range.DateFrom != 0 && range.DateTo != 0 && stockdetail::YearOfDate(range.DateFrom) == stockdetail::YearOfDate(range.DateTo))
        year = stockdetail::YearOfDate(range.DateFrom);
    FItems.clear();
    for (const TStockDocument& d : FRepository->GetDocuments(FCompany.Id, year, SelectedKinds()))
        if (range.Contains(d.Date))
            FItems.append(d);
    Currency income, outcome;
    FView->BeginUpdate();
    SetGridRowCount(FView, StockDocumentCount(FItems));
    for (int i = 0; i < FItems.size(); ++i) {
        const TStockDocument& d = FItems[i];
        income += d.IncomeValue;
        outcome += d.OutcomeValue;
        SetGridValue(FView, i, sdlId, d.Id);
        SetGridValue(FView, i, sdlNumber, StockDocumentNumber(d));
        SetGridDate(FView, i, sdlDate, d.Date);
        SetGridValue(FView, i, sdlKind, d.KindCaption());
        SetGridValue(FView, i, sdlDescription, d.Description);
        // An external issue that is not for retail shows the invoice made for it later; other
        // documents show the number they came from.
        SetGridValue(FView, i, sdlSource, d.IsExternalIssue() && !d.IsRetailIssue() ? d.InvoiceNumber : d.SourceNumber);
        SetGridValue(FView, i, sdlLines, d.LineCount);
        SetGridValue(FView, i, sdlIncome, QVariant::fromValue(d.IncomeValue));
        SetGridValue(FView, i, sdlOutcome, QVariant::fromValue(d.OutcomeValue));
        SetGridValue(FView, i, sdlCreatedBy, d.CreatedBy);
        // A transfer concerns two warehouses, so both names are shown, source first.
        SetGridValue(FView, i, sdlWarehouse,
                     d.Kind == TStockDocumentKind::sdkTransfer ? d.WarehouseName + QStringLiteral(" → ") + d.TargetWarehouseName : d.WarehouseName);
        SetGridValue(FView, i, sdlParty, d.Party.Caption());
    }
    FView->EndUpdate();
    FView->ClearSelection();
    if (!FItems.isEmpty() && (ASelectId == 0 || !LocateGridRow(FView, ASelectId, sdlId)))
        FView->FocusRecord(0);
    UpdateSummary(income, outcome);
    UpdateButtons();
}

// FItems decides which text appears, so it must be filled before the call; the amounts are ignored
// when it is empty. The tooltip repeats the full text.
void TfrmStockDocuments::UpdateSummary(Currency AIncome, Currency AOutcome)
{
    QString text;
    if (!FItems.isEmpty())
        text = Format(QStringLiteral("Dokumentów: %d. Wartość przychodów: %s, rozchodów: %s (według cen zakupu)."), StockDocumentCount(FItems),
                      FormatPrice(AIncome), FormatPrice(AOutcome));
    else
        text = QStringLiteral("Brak dokumentów w wybranym okresie - stan początkowy wprowadź przyjęciem wewnętrznym (PW), ") +
               (FPurchaseImport ? QStringLiteral("zakupy - przyjęciem z faktury zakupu (PZ). ") : QStringLiteral("także towar bez faktury zakupu. ")) +
               QStringLiteral("Wydania ze sprzedaży powstają z faktur.");
    FSummary->setText(text);
    FSummary->setToolTip(text);
}

// Goes through the id instead of using the row number, so it does not depend on rows and FItems
// sharing an order. Returns -1 when no document is focused.
int TfrmStockDocuments::SelectedIndex() const
{
    const int id = FocusedGridInt(FView, sdlId);
    return id == 0 ? -1 : IndexOfStockDocument(FItems, id);
}

// Indexes into FItems for the selected rows, without repeats. With no usable selection the focused
// document stands in, so an action also works on a single focused row.
QList<int> TfrmStockDocuments::SelectedIndexes() const
{
    QList<int> r;
    for (int record : SelectedRecordIndexes(FView)) {
        const int index = IndexOfStockDocument(FItems, GetGridValue(FView, record, sdlId).toInt());
        if (index >= 0 && !r.contains(index))
            r.append(index);
    }
    if (r.isEmpty() && SelectedIndex() >= 0)
        r.append(SelectedIndex());
    return r;
}

// Searches the rows now in the grid and leaves the filters alone, so a document they exclude gives
// False.
bool TfrmStockDocuments::SelectDocument(int AId)
{
    const bool found = LocateGridRow(FView, AId, sdlId);
    UpdateButtons();
    return found;
}

void TfrmStockDocuments::UpdateButtons()
{
    if (!FView)
        return;
    const bool add = FAccess.CanAddStock();
    for (QPushButton* b : {FReceiptButton, FIssueButton, FAssemblyButton, FDisassemblyButton, FTransferButton, FExternalIssueButton})
        b->setEnabled(add);
    FImportButton->setEnabled(add && FPurchaseImport);
    const int index = SelectedIndex();
    // Points into FItems, so it must not be kept beyond a reload, which clears that list.
    const TStockDocument* d = index >= 0 ? &FItems[index] : nullptr;
    // Judges the focused document alone. The whole selection, including the common recipient, is
    // checked by CheckIssuesForInvoice once the button is pressed.
    FInvoiceButton->setEnabled(FInvoicing && d && d->IsExternalIssue() && !d->IsRetailIssue() && !d->IsInvoicedIssue());
    FOpenButton->setEnabled(d != nullptr);
    FDeleteButton->setEnabled(FAccess.CanDeleteStock() && d && !d->IsSourceLocked() && !d->IsInvoicedIssue());
}

// Opens a new document dated FToday in the editor. It counts as added when the editor reports a
// store and the document has received an id; otherwise the list is reloaded with the focus kept,
// and False is returned.
bool TfrmStockDocuments::AddNew(TStockDocumentKind AKind)
{
    if (!FAccess.CanAddStock() || !Editor)
        return false;
    TStockDocument d = NewStockDocument(FCompany.Id, AKind, FToday);
    if (Editor(d) && d.Id != 0) {
        ShowSavedDocument(d);
        return true;
    }
    LoadDocuments(0);
    return false;
}

bool TfrmStockDocuments::AddReceipt() { return AddNew(TStockDocumentKind::sdkReceipt); }
bool TfrmStockDocuments::AddIssue() { return AddNew(TStockDocumentKind::sdkIssue); }
bool TfrmStockDocuments::AddExternalIssue() { return AddNew(TStockDocumentKind::sdkSale); }

bool TfrmStockDocuments::AddTransfer()
{
    if (!FAccess.CanAddStock())
        return false;
    // The main warehouse has no row: one row makes the two warehouses a transfer needs.
    if (FRepository->GetWarehouses(FCompany.Id, false).isEmpty()) {
        SetStatus(QStringLiteral("Dodaj magazyn (przycisk „Magazyny...”) - przesunięcie wymaga co najmniej dwóch magazynów."), true);
        return false;
    }
    return AddNew(TStockDocumentKind::sdkTransfer);
}

// The conditions run left to right: rights and the presence of an editor come first, then the
// editor fills the document, and only then is its id tested. An id of 0 means nothing was stored.
bool TfrmStockDocuments::Assemble(bool ADisassembly)
{
    TStockDocument d;
    if (!FAccess.CanAddStock() || !AssemblyEditor || !AssemblyEditor(ADisassembly, d) || d.Id == 0)
        return false;
    ShowSavedDocument(d);
    return true;
}

bool TfrmStockDocuments::ImportPurchase()
{
    TStockDocument d;
    if (!FAccess.CanAddStock() || !FPurchaseImport || !FPurchaseImport(d) || d.Id == 0)
        return false;
    ShowSavedDocument(d);
    return true;
}

// Widens the filters where they would hide the document just stored, then focuses it. With the
// range set to 2024, a document of 30 December 2023 switches the range to the whole of 2023; a
// kind outside the filter switches the list to all kinds. Filters that already admit the document
// stay as they are.
void TfrmStockDocuments::ShowSavedDocument(const TStockDocument& ADocument)
{
    if (!FDates->Range().Contains(ADocument.Date)) {
        const int year = stockdetail::YearOfDate(ADocument.Date);
        SetDateRangeQuietly(EncodeDate(year, 1, 1), EncodeDate(year, 12, 31));
    }
    const TStockDocumentKinds kinds = SelectedKinds();
    if (!kinds.IsEmpty() && !kinds.Contains(ADocument.Kind)) {
        FKind->blockSignals(true);
        FKind->setCurrentIndex(0);
        FKind->blockSignals(false);
    }
    LoadDocuments(ADocument.Id);
    SetStatus(Format(QStringLiteral("Zapisano dokument %s (%s)."), StockDocumentNumber(ADocument), StockDocumentKindName(ADocument.Kind).toLower()));
}

bool TfrmStockDocuments::OpenDocument()
{
    const int index = SelectedIndex();
    if (index < 0 || !Editor)
        return false;
    // Read again from the repository, since the row may be out of date or the document deleted
    // since the list was loaded.
    TStockDocument d;
    if (!FRepository->FindDocument(FItems[index].Id, d)) {
        SetStatus(QStringLiteral("Dokument został usunięty."), true);
        LoadDocuments(0);
        return false;
    }
    const bool saved = Editor(d);
    // Reloaded even when the editor reports nothing stored, which also brings in changes made
    // elsewhere in the meantime.
    LoadDocuments(d.Id);
    if (saved)
        SetStatus(Format(QStringLiteral("Zapisano dokument %s."), StockDocumentNumber(d)));
    return saved;
}

// Refuses documents that are bound to a source or already invoiced, then asks, deletes and
// reloads. UpdateButtons disables the button in the same cases; the checks here also cover direct
// calls and tell the user the reason.
bool TfrmStockDocuments::DeleteDocument()
{
    const int index = SelectedIndex();
    if (!FAccess.CanDeleteStock() || index < 0)
        return false;
    // A copy, not a reference, because FItems is cleared on a reload.
    const TStockDocument d = FItems[index];
    const QString number = StockDocumentNumber(d);
    if (d.IsSourceLocked()) {
        // Documents from a stock count or an inventory have no invoice to name, so they supply
        // their own explanation.
        if (d.Source == TStockSource::ssStockCount || d.Source == TStockSource::ssInventory)
            SetStatus(d.SourceLockText(), true);
        else
            SetStatus(Format(QStringLiteral("Dokument %s powstał z faktury %s - usuwa się go razem z fakturą."), number, d.SourceNumber), true);
        return false;
    }
    if (d.IsInvoicedIssue()) {
        SetStatus(d.InvoicedIssueText(), true);
        return false;
    }
    if (!Confirm(Format(QStringLiteral("Usunąć dokument %s (%s) z %d pozycjami? Stany towarów zmienią się."), number,
                        StockDocumentKindName(d.Kind).toLower(), d.LineCount)))
        return false;
    // When the deletion fails, the method ends before the reload and the success message.
    if (!CatchStockErrors(*this, [&] { FRepository->DeleteDocument(d.Id); }))
        return false;
    LoadDocuments(0);
    SetStatus(Format(QStringLiteral("Usunięto dokument %s."), number));
    return true;
}

// Invoices the selected issues together. The rules are checked on freshly read documents, so an
// invoice issued since the list was loaded is noticed; documents that can no longer be found are
// left out.
bool TfrmStockDocuments::InvoiceIssues()
{
    if (!FInvoicing)
        return false;
    TStockDocuments issues;
    for (int index : SelectedIndexes()) {
        TStockDocument d;
        if (FRepository->FindDocument(FItems[index].Id, d))
            issues.append(d);
    }
    const QString problem = CheckIssuesForInvoice(issues);
    if (!problem.isEmpty()) {
        SetStatus(problem, true);
        return false;
    }
    QString invoiceNumber;
    const bool done = FInvoicing(issues, invoiceNumber);
    // The check above has ruled out an empty list, so the first issue exists. The reload comes
    // before the result is examined and so happens after a cancelled invoice too.
    LoadDocuments(issues.front().Id);
    if (!done)
        return false;
    const int count = StockDocumentCount(issues);
    // An empty number after success means the invoice was saved as a draft, and the issues are not
    // linked to it yet.
    if (!invoiceNumber.isEmpty())
        SetStatus(Format(QStringLiteral("Wystawiono fakturę %s do wydań: %d."), invoiceNumber, count));
    else
        SetStatus(Format(QStringLiteral("Zapisano fakturę roboczą do wydań: %d - wydania łączą się z fakturą przy jej wystawieniu."), count));
    return true;
}

bool TfrmStockDocuments::PrintDocument()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz dokument na liście."), true);
        return false;
    }
    // The printout is built from a freshly read document, not from the list entry, so it shows the
    // stored state.
    TStockDocument d;
    if (!FRepository->FindDocument(FItems[index].Id, d)) {
        SetStatus(QStringLiteral("Nie znaleziono dokumentu - mógł zostać usunięty. Odśwież listę."), true);
        return false;
    }
    TPrintDocument print;
    BuildStockDocumentPrint(print, FCompany, d);
    if (PrintProc)
        PrintProc(print);
    return true;
}

// Prints the stock of the company at the given day; 0 stands for FToday and a time part is
// dropped.
bool TfrmStockDocuments::PrintStock(TDateTime ADate)
{
    const TDateTime day = ADate == 0 ? FToday : DateOf(ADate);
    TPrintDocument print;
    BuildStockStatePrint(print, FCompany, day, FRepository->GetStockAt(FCompany.Id, day, -1));
    if (PrintProc)
        PrintProc(print);
    return true;
}

bool TfrmStockDocuments::OpenJpkMag()
{
    if (!JpkMagProc)
        return false;
    JpkMagProc();
    return true;
}

// The grid shows warehouse names, so it is reloaded after the warehouses may have been edited.
void TfrmStockDocuments::EditWarehouses()
{
    if (WarehousesEditor)
        WarehousesEditor();
    LoadDocuments(0);
}
