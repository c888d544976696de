/*
 * Shows a company's customer and supplier orders in one grid and their unrealised lines in a
 * second, and starts the work done on them. LoadOrders is the centre: it reads the orders, keeps
 * those that match the filters in FItems, fills both grids and refreshes the summary and buttons.
 * Actions find the focused order by its Id, call an editor, a dialog or the repository, then load
 * again. FFiltersDetached holds back the reload of the filter controls while code changes them, so
 * whoever sets it must call LoadOrders afterwards.
 */
#include "stock/windows/uStockOrdersForm.h"

#include "stock/uStockPrints.h"
#include "stock/windows/uStockOrderForm.h"
#include "stock/windows/uStockOrderRealizeForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "users/uUsers.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Columns of the orders grid, in the order in which the constructor adds them; LoadOrders writes
// cells by these numbers, so both places change together.
enum { solId, solNumber, solKind, solDate, solDueDate, solParty, solReference, solLines, solValue, solState, solOpenLines };
// Columns of the open lines grid, bound in the same way to the order of its AddGridColumn calls.
enum { solOrder, solLineKind, solLineParty, solLineDue, solCode, solName, solUnit, solOrdered, solRealized, solRemaining };
// Item indexes of the kind filter, in the order of its captions.
enum { sokAllKinds, sokCustomers, sokSuppliers };
// Item indexes of the state filter. From sosFirstStatus on, each item stands for one
// TStockOrderStatus value, so the captions must follow the order of that enum.
enum { sosOpenStates, sosAllStates, sosFirstStatus };

// Runs while FOrders is initialised, so a missing right or a null repository stops the constructor
// before its body builds any control or reads any order. The right is checked first.
TStockOrderRepository* RequireOrdersRepository(TStockOrderRepository* AOrders)
{
    RequireSessionRight<EProductError>(StockFunctionCode, TUserPermission::upView);
    if (!AOrders)
        throw EArgumentNilException(QStringLiteral("Okno zamówień wymaga repozytorium zamówień."));
    return AOrders;
}

void AddOrderQuantityColumn(TGridTableView* AView, const QString& ACaption, int AWidth)
{
    SetColumnDisplayFormat(AddGridColumn(AView, ACaption, TGridValueType::Currency, AWidth), QStringLiteral(",0.####"));
}

int OrderYearOf(TDateTime ADate)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(ADate, year, month, day);
    return year;
}

} // namespace

// Builds the controls, sets the default callbacks, connects the filters and only then loads. The
// filters get their starting values before their handlers are connected, so setting them up does
// not trigger a load. A zero AToday means the current date, and FToday keeps no time of day.
TfrmStockOrders::TfrmStockOrders(QWidget* AOwner, TStockOrderRepository* AOrders, const TCompany& ACompany, const TProductAccess& AAccess,
                                 TDateTime AToday)
    : TAppCodeForm(AOwner, QStringLiteral("Zamówienia"), StockCompanySubtitle(ACompany)), FOrders(RequireOrdersRepository(AOrders)),
      FCompany(ACompany), FAccess(AAccess), FToday(AToday == 0 ? Date() : DateOf(AToday))
{
    resize(1150, 620);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    // Captions and hints are plain char strings with Polish letters, so they are decoded as UTF-8.
    // The lambda refers to the local tools panel and can be used only inside the constructor.
    const auto button = [&](const char* ACaption, TAppIcon AIcon, const char* AHint, const QString& AName, std::function<void()> AAction) {
        QPushButton* b = AddButton(tools, QString::fromUtf8(ACaption), AIcon, std::move(AAction));
        b->setObjectName(AName);
        if (AHint) b->setToolTip(QString::fromUtf8(AHint));
        return b;
    };
    FCustomerButton = button("Nowe ZK", TAppIcon::aiAdd, "Nowe zamówienie od klienta (ZK) - rezerwuje towar", QStringLiteral("btnCustomer"),
                             [this] { AddCustomerOrder(); });
    FSupplierButton = button("Nowe ZD", TAppIcon::aiAdd,
                             "Nowe zamówienie do dostawcy (ZD) - realizuje je przyjęcie z faktury zakupu dostawcy", QStringLiteral("btnSupplier"),
                             [this] { AddSupplierOrder(); });
    FOpenButton = button("Otwórz", TAppIcon::aiEdit, nullptr, QStringLiteral("btnOpen"), [this] { OpenOrder(); });
    FIssueButton = button("Wydanie (WZ)...", TAppIcon::aiWarehouse,
                          "Wydanie zewnętrzne z zamówienia klienta - wybrane pozycje i ilości (realizacja częściowa)", QStringLiteral("btnIssue"),
                          [this] { IssueOrder(); });
    FInvoiceButton = button("Faktura...", TAppIcon::aiBilling,
                            "Faktura sprzedaży z zamówienia klienta - wybrane pozycje i ilości; przy wystawieniu program rozlicza realizację "
                            "zamówienia",
                            QStringLiteral("btnInvoice"), [this] { InvoiceOrder(); });
    FCancelButton = button("Anuluj / przywróć", TAppIcon::aiNo, nullptr, QStringLiteral("btnCancel"), [this] { ToggleCancelled(); });
    FDeleteButton = button("Usuń", TAppIcon::aiDelete, nullptr, QStringLiteral("btnDelete"), [this] { DeleteOrder(); });
    button("Drukuj", TAppIcon::aiPrint, nullptr, QStringLiteral("btnPrint"), [this] { PrintOrder(); });
    FProposeButton = button("Zamów braki...", TAppIcon::aiWarning,
                            "Zamów u dostawcy (braki): zamówienia do dostawców z towarów poniżej stanu minimalnego (stan - rezerwacje + "
                            "zamówione); dostawca - z ostatniego przyjęcia towaru",
                            QStringLiteral("btnPropose"), [this] { ProposeSupplierOrders(); });
    // Zero asks LoadOrders to keep the order that is focused now.
    button("Odśwież", TAppIcon::aiRefresh, nullptr, QStringLiteral("btnRefresh"), [this] { LoadOrders(0); });

    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Flow);
    FDates = new TAppDateRangeFilter(this, filters, QStringLiteral("Data zamówienia:"), drpThisYear, {}, FToday);
    FKind = AddCombo(filters, QStringLiteral("Rodzaj:"),
                     {QStringLiteral("Wszystkie"), QStringLiteral("Od klientów (ZK)"), QStringLiteral("Do dostawców (ZD)")}, 170);
    FKind->setObjectName(QStringLiteral("cmbKind"));
    FKind->setCurrentIndex(sokAllKinds);
    FState = AddCombo(filters, QStringLiteral("Stan:"),
                      {QStringLiteral("Otwarte (nowe i częściowo)"), QStringLiteral("Wszystkie"), QStringLiteral("Nowe"),
                       QStringLiteral("Częściowo zrealizowane"), QStringLiteral("Zrealizowane"), QStringLiteral("Anulowane")},
                      210);
    FState->setObjectName(QStringLiteral("cmbState"));
    FState->setCurrentIndex(sosOpenStates);

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    TLayoutGroup* ordersTab = AddGroup(tabs, QStringLiteral("Zamówienia"));
    TLayoutGroup* linesTab = AddGroup(tabs, QStringLiteral("Pozycje do realizacji"));

    FView = AddGrid(ordersTab, 300);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdOrders"));
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 170);
    AddGridDateColumn(FView, QStringLiteral("Data"), 85);
    AddGridDateColumn(FView, QStringLiteral("Termin"), 85);
    AddGridColumn(FView, QStringLiteral("Kontrahent"), TGridValueType::String, 260);
    AddGridColumn(FView, QStringLiteral("Numer kontrahenta"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Pozycje"), TGridValueType::Integer, 60);
    AddGridAmountColumn(FView, QStringLiteral("Wartość netto"), 105);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Do realizacji"), TGridValueType::Integer, 85);
    SetGridStretchColumn(FView, solParty);

    FOpenLinesView = AddGrid(linesTab, 300);
    FOpenLinesView->setObjectName(QStringLiteral("grdOpenLines"));
    SetupReadOnlyGrid(FOpenLinesView);
    FOpenLinesView->setObjectName(QStringLiteral("grdOpenLines"));
    FOpenLinesView->Table()->setToolTip(
        QStringLiteral("Pozostałe pozycje otwartych zamówień: ZK - do wydania (rezerwacja), ZD - zamówione, nieprzyjęte"));
    AddGridColumn(FOpenLinesView, QStringLiteral("Zamówienie"), TGridValueType::String, 100);
    AddGridColumn(FOpenLinesView, QStringLiteral("Rodzaj"), TGridValueType::String, 170);
    AddGridColumn(FOpenLinesView, QStringLiteral("Kontrahent"), TGridValueType::String, 220);
    AddGridDateColumn(FOpenLinesView, QStringLiteral("Termin"), 85);
    AddGridColumn(FOpenLinesView, QStringLiteral("Kod"), TGridValueType::String, 100);
    AddGridColumn(FOpenLinesView, QStringLiteral("Nazwa"), TGridValueType::String, 220);
    AddGridColumn(FOpenLinesView, QStringLiteral("J.m."), TGridValueType::String, 50);
    AddOrderQuantityColumn(FOpenLinesView, QStringLiteral("Zamówiono"), 85);
    AddOrderQuantityColumn(FOpenLinesView, QStringLiteral("Zrealizowano"), 90);
    AddOrderQuantityColumn(FOpenLinesView, QStringLiteral("Pozostało"), 80);
    SetGridStretchColumn(FOpenLinesView, solName);

    FGridSearch = new TAppGridSearch(this, filters, {FView, FOpenLinesView}, 200);
    FSummary = AddSummaryLabel(filters);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Confirmation, printing, editing and realising are function members, so the dialogs behind
    // them can be replaced. The methods that use them test for an empty function first.
    Confirm = StockConfirm(QStringLiteral("Zamówienia"), false, QStringLiteral("Usuń"));
    PrintProc = [](const TPrintDocument& APrint) { TPrintReport::ShowDocument(APrint); };
    Editor = [this](TStockOrder& AOrder) {
        // Parties is asked each time the editor opens, so it may be assigned after construction;
        // while it is empty the editor gets an empty list.
        return TfrmStockOrder::Execute(FOrders, FCompany, AOrder, FAccess.UserName, Parties ? Parties() : TStockParties());
    };
    Realizer = [this](const TStockOrder& AOrder, TStockOrderRealizeMode AMode, TStockSourceItems& AItems, TDateTime& ADate) {
        return TfrmStockOrderRealize::Execute(AOrder, AMode, FOrders, AItems, ADate);
    };

    BindGridActions(FView, {[this] { OpenOrder(); }, nullptr, nullptr});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FDates->OnChange = [this] {
        if (!FFiltersDetached) LoadOrders(0);
    };
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFiltersDetached) LoadOrders(0);
    });
    connect(FState, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFiltersDetached) LoadOrders(0);
    });

    // Hides the invoice button until a caller supplies an invoicing function.
    SetInvoicing(nullptr);
    LoadOrders(0);
}

QWidget* TfrmStockOrders::InitialFocus() { return FKind; }

QString TfrmStockOrders::SummaryText() const { return FSummary->text(); }

// The function decides both whether the invoice button is visible and, in UpdateButtons, whether
// it is enabled, so both are refreshed here. Passing an empty function takes invoicing away again.
void TfrmStockOrders::SetInvoicing(TStockOrderInvoicingFunc AInvoicing)
{
    FInvoicing = std::move(AInvoicing);
    FInvoiceButton->setVisible(static_cast<bool>(FInvoicing));
    UpdateButtons();
}

// An order must pass the date, kind and state filters together. RevealOrders uses the same test to
// find out whether an order would be listed.
bool TfrmStockOrders::MatchesFilter(const TStockOrder& AOrder) const
{
    if (!FDates->Range().Contains(AOrder.Date))
        return false;
    const int kind = FKind->currentIndex();
    if ((kind == sokCustomers && AOrder.Kind != TStockOrderKind::sokCustomer) || (kind == sokSuppliers && AOrder.Kind != TStockOrderKind::sokSupplier))
        return false;
    const int state = FState->currentIndex();
    // The open state covers more than one status, so it is asked of the order itself instead of
    // being compared with a single value.
    if (state == sosOpenStates)
        return AOrder.IsOpen();
    // Shifts the item index to the enum value: index 3 gives 3 - 2 = 1, the second status.
    if (state >= sosFirstStatus)
        return static_cast<int>(AOrder.Status()) == state - sosFirstStatus;
    return true;
}

// ASelectId is the order to focus after loading, and zero keeps the current one. Since FItems is
// rebuilt, indexes, pointers and references into it taken before the call must not be used after
// it.
void TfrmStockOrders::LoadOrders(int ASelectId)
{
    // Must be read before the grid is refilled, while it still shows the old rows.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, solId);
    FItems.clear();
    for (const TStockOrder& o : FOrders->GetOrders(FCompany.Id, {}))
        if (MatchesFilter(o))
            FItems.append(o);

    Currency total;
    FView->BeginUpdate();
    SetGridRowCount(FView, FItems.size());
    for (int i = 0; i < FItems.size(); ++i) {
        const TStockOrder& o = FItems[i];
        const Currency value = o.Value();
        // The sum covers only the orders that passed the filters, so the summary agrees with the
        // visible list.
        total += value;
        // The Id in the row is what links it to FItems; SelectedIndex searches by it and does not
        // rely on the row's position.
        SetGridValue(FView, i, solId, o.Id);
        SetGridValue(FView, i, solNumber, StockOrderNumber(o));
        SetGridValue(FView, i, solKind, StockOrderKindName(o.Kind));
        SetGridDate(FView, i, solDate, o.Date);
        SetGridDate(FView, i, solDueDate, o.DueDate);
        SetGridValue(FView, i, solParty, o.Party.Caption());
        SetGridValue(FView, i, solReference, o.PartyReference);
        SetGridValue(FView, i, solLines, StockOrderLineCount(o.Lines));
        SetGridValue(FView, i, solValue, QVariant::fromValue(value));
        SetGridValue(FView, i, solState, StockOrderStatusName(o.Status()));
        // Orders that are not open show an empty cell instead of a number.
        SetGridValue(FView, i, solOpenLines, o.IsOpen() ? QVariant(OpenStockOrderLineCount(o.Lines)) : QVariant());
    }
    FView->EndUpdate();
    // When the wanted order is no longer listed, for example after it was deleted or filtered out,
    // focus goes to the first row. An empty list is left without focus.
    if (!FItems.isEmpty() && (ASelectId == 0 || !LocateGridRow(FView, ASelectId, solId)))
        FView->FocusRecord(0);

    // The lines are counted before any is written, because the grid needs its row count first.
    // OpenStockOrderLineCount must count the same lines as the remaining quantity test in the loop
    // below; otherwise rows would be left blank or written past the end.
    int openLines = 0;
    FOpenLinesView->BeginUpdate();
    for (const TStockOrder& o : FItems)
        if (o.IsOpen())
            openLines += OpenStockOrderLineCount(o.Lines);
    SetGridRowCount(FOpenLinesView, openLines);
    int row = 0;
    for (const TStockOrder& o : FItems) {
        // Skipped as in the count above, even if some of its lines still have a remainder.
        if (!o.IsOpen())
            continue;
        for (const TStockOrderLine& l : o.Lines) {
            if (l.RemainingLineQuantity() <= Currency())
                continue;
            SetGridValue(FOpenLinesView, row, solOrder, StockOrderNumber(o));
            SetGridValue(FOpenLinesView, row, solLineKind, StockOrderKindName(o.Kind));
            SetGridValue(FOpenLinesView, row, solLineParty, o.Party.Caption());
            SetGridDate(FOpenLinesView, row, solLineDue, o.DueDate);
            SetGridValue(FOpenLinesView, row, solCode, l.Code);
            SetGridValue(FOpenLinesView, row, solName, l.Name);
            SetGridValue(FOpenLinesView, row, solUnit, l.EffectiveUnit());
            SetGridValue(FOpenLinesView, row, solOrdered, QVariant::fromValue(l.Quantity));
            SetGridValue(FOpenLinesView, row, solRealized, QVariant::fromValue(l.RealizedLineQuantity()));
            SetGridValue(FOpenLinesView, row, solRemaining, QVariant::fromValue(l.RemainingLineQuantity()));
            // Advances only for a written line, so rows stay contiguous across orders and skipped
            // lines.
            ++row;
        }
    }
    FOpenLinesView->EndUpdate();

    const QString text =
        FItems.isEmpty()
            ? QStringLiteral("Brak zamówień w wybranym okresie i stanie. Zamówienie od klienta rezerwuje towar (stan dostępny = stan - rezerwacje); "
                             "zamówienie do dostawcy realizuje przyjęcie z faktury zakupu tego dostawcy.")
            : Format(QStringLiteral("Zamówień: %d, wartość netto: %s. Pozycji do realizacji: %d."), FItems.size(), FormatPrice(total), openLines);
    FSummary->setText(text);
    FSummary->setToolTip(text);
    // Called directly, since the focused row may stay the same while the state of its order has
    // changed.
    UpdateButtons();
}

// Returns -1 when no order is focused, and callers treat a negative index as nothing to do.
int TfrmStockOrders::SelectedIndex() const
{
    const int id = FocusedGridInt(FView, solId);
    return id == 0 ? -1 : IndexOfStockOrder(FItems, id);
}

bool TfrmStockOrders::SelectOrder(int AId)
{
    const bool found = LocateGridRow(FView, AId, solId);
    UpdateButtons();
    return found;
}

void TfrmStockOrders::UpdateButtons()
{
    const int index = SelectedIndex();
    // Points into FItems and is valid only within this method, because the next LoadOrders clears
    // the list. With no order focused it is null, and the conditions below test it before using
    // it.
    const TStockOrder* o = index >= 0 ? &FItems[index] : nullptr;
    const bool openCustomer = o && o->Kind == TStockOrderKind::sokCustomer && o->IsOpen();
    FCustomerButton->setEnabled(FAccess.CanAddStock());
    FSupplierButton->setEnabled(FAccess.CanAddStock());
    FProposeButton->setEnabled(FAccess.CanAddStock());
    FOpenButton->setEnabled(o != nullptr);
    FIssueButton->setEnabled(FAccess.CanAddStock() && openCustomer);
    FInvoiceButton->setEnabled(FInvoicing && openCustomer);
    // Stays enabled for a cancelled order as well, since the same button restores it. A fully
    // realised order can be neither cancelled nor restored.
    FCancelButton->setEnabled(FAccess.CanEditStock() && o && o->Status() != TStockOrderStatus::sosRealized);
    // An order with any realisation cannot be deleted from here, even if it is still open.
    FDeleteButton->setEnabled(FAccess.CanDeleteStock() && o && !o->HasRealizations());
}

// Changes the filters just enough for the given orders to be listed, and loads nothing itself; the
// caller follows with LoadOrders. An empty list leaves the filters alone.
void TfrmStockOrders::RevealOrders(const TStockOrders& AOrders)
{
    if (AOrders.isEmpty())
        return;
    // Up to three filter changes follow, and each would otherwise start its own load.
    FFiltersDetached = true;
    const TAppDateRange range = FDates->Range();
    TDateTime first = AOrders.front().Date, last = AOrders.front().Date;
    bool outside = false;
    for (const TStockOrder& o : AOrders) {
        first = std::min(first, o.Date);
        last = std::max(last, o.Date);
        outside = outside || !range.Contains(o.Date);
    }
    if (outside)
        FDates->SetRange(TAppDateRange::Make(EncodeDate(OrderYearOf(first), 1, 1), EncodeDate(OrderYearOf(last), 12, 31)));
    // The dates fit by now, so a mismatch can only come from the kind or the state. Both are then
    // reset, and one such order is enough to decide it.
    for (const TStockOrder& o : AOrders)
        if (!MatchesFilter(o)) {
            FState->setCurrentIndex(sosAllStates);
            FKind->setCurrentIndex(sokAllKinds);
            break;
        }
    FFiltersDetached = false;
}

bool TfrmStockOrders::AddCustomerOrder() { return AddOrder(TStockOrderKind::sokCustomer); }

bool TfrmStockOrders::AddSupplierOrder() { return AddOrder(TStockOrderKind::sokSupplier); }

// The editor must both return true and leave a non-zero Id in the order; anything else counts as
// not saved, and the list stays as it was.
bool TfrmStockOrders::AddOrder(TStockOrderKind AKind)
{
    if (!FAccess.CanAddStock() || !Editor)
        return false;
    TStockOrder order = NewStockOrder(FCompany.Id, AKind, FToday);
    if (!Editor(order) || order.Id == 0)
        return false;
    // Has to precede LoadOrders, because an order hidden by the filters could not be found and
    // focused.
    RevealOrders({order});
    LoadOrders(order.Id);
    SetStatus(Format(QStringLiteral("Zapisano zamówienie %s."), StockOrderNumber(order)));
    return true;
}

bool TfrmStockOrders::OpenOrder()
{
    const int index = SelectedIndex();
    if (index < 0 || !Editor)
        return false;
    TStockOrder order;
    // Opens a fresh copy from the repository, since the one in FItems dates from the last load. If
    // the order is gone by now, the list is reloaded and the editor is not opened.
    if (!FOrders->FindOrder(FItems[index].Id, order)) {
        SetStatus(QStringLiteral("Zamówienie zostało usunięte."), true);
        LoadOrders(0);
        return false;
    }
    const bool saved = Editor(order);
    // Reloads after a cancelled edit too, so the list shows the current state of the orders.
    LoadOrders(order.Id);
    if (saved)
        SetStatus(Format(QStringLiteral("Zapisano zamówienie %s."), StockOrderNumber(order)));
    return saved;
}

// Reads the focused order again and accepts it only if it is still an open customer order;
// otherwise AMessage goes to the status line. The caller must already have checked that
// SelectedIndex is not negative, as the index is used here directly.
bool TfrmStockOrders::FocusedOpenCustomerOrder(const QString& AMessage, TStockOrder& AOrder)
{
    const int index = SelectedIndex();
    if (!FOrders->FindOrder(FItems[index].Id, AOrder) || AOrder.Kind != TStockOrderKind::sokCustomer || !AOrder.IsOpen()) {
        SetStatus(AMessage, true);
        return false;
    }
    return true;
}

// Runs in steps that can each stop it: the right and the focused row, a fresh copy of the order,
// the choice of lines and date, then the issue itself. Nothing is written until CreateIssue is
// called.
bool TfrmStockOrders::IssueOrder()
{
    if (SelectedIndex() < 0 || !FAccess.CanAddStock() || !Realizer)
        return false;
    TStockOrder order;
    if (!FocusedOpenCustomerOrder(QStringLiteral("Wydanie (WZ) realizuje otwarte zamówienie od klienta."), order))
        return false;
    TStockSourceItems items;
    TDateTime date = 0;
    if (!Realizer(order, ormIssue, items, date))
        return false;
    TStockDocument issue;
    // The new document is assigned inside the guarded call. When that fails the method leaves
    // without reloading, so issue is used only after success.
    if (!CatchStockErrors(*this, [&] { issue = FOrders->CreateIssue(order.Id, items, date, FAccess.UserName); }))
        return false;
    LoadOrders(order.Id);
    SetStatus(Format(QStringLiteral("Zapisano wydanie %s do zamówienia %s (pozycji: %d)."), StockDocumentNumber(issue), StockOrderNumber(order),
                     StockLineCount(issue.Lines)));
    return true;
}

// Follows the same path as IssueOrder, but the chosen lines go to the FInvoicing callback instead
// of the repository. The date stays unused, because the dialog has no date field in invoice mode.
bool TfrmStockOrders::InvoiceOrder()
{
    if (SelectedIndex() < 0 || !FInvoicing || !Realizer)
        return false;
    TStockOrder order;
    if (!FocusedOpenCustomerOrder(QStringLiteral("Fakturę wystawia się do otwartego zamówienia od klienta."), order))
        return false;
    TStockSourceItems items;
    TDateTime date = 0;
    if (!Realizer(order, ormInvoice, items, date))
        return false;
    QString number;
    const bool done = FInvoicing(order, items, number);
    // Done whatever the callback returned, and before the status is set.
    LoadOrders(order.Id);
    if (done)
        SetStatus(number.isEmpty()
                      ? Format(QStringLiteral("Zapisano fakturę roboczą do zamówienia %s - realizację zamówienia program rozliczy przy wystawieniu "
                                              "faktury."),
                               StockOrderNumber(order))
                      : Format(QStringLiteral("Wystawiono fakturę %s do zamówienia %s."), number, StockOrderNumber(order)));
    return done;
}

bool TfrmStockOrders::ToggleCancelled()
{
    const int index = SelectedIndex();
    if (index < 0 || !FAccess.CanEditStock())
        return false;
    // A copy is needed, because LoadOrders clears FItems before the message is built. Its
    // Cancelled value is the one from before the change, so true at the end means the order has
    // just been restored.
    const TStockOrder order = FItems[index];
    if (!CatchStockErrors(*this, [&] { FOrders->SetCancelled(order.Id, !order.Cancelled, FAccess.UserName); }))
        return false;
    // With only open orders listed, the order just cancelled would drop out of view. The filter
    // moves to all states with its handler held back, and the single load below then shows and
    // focuses the order.
    if (FState->currentIndex() == sosOpenStates) {
        FFiltersDetached = true;
        FState->setCurrentIndex(sosAllStates);
        FFiltersDetached = false;
    }
    LoadOrders(order.Id);
    SetStatus(order.Cancelled ? Format(QStringLiteral("Przywrócono zamówienie %s."), StockOrderNumber(order))
                              : Format(QStringLiteral("Anulowano zamówienie %s - bez rezerwacji i realizacji."), StockOrderNumber(order)));
    return true;
}

bool TfrmStockOrders::DeleteOrder()
{
    const int index = SelectedIndex();
    if (index < 0 || !FAccess.CanDeleteStock())
        return false;
    // Copied because the order's number is still needed for the message after the order and its
    // list entry are gone.
    const TStockOrder order = FItems[index];
    // Without a confirmation function nothing is deleted.
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć zamówienie %s (%s, pozycji: %d)?"), StockOrderNumber(order), order.Party.Caption(),
                                    StockOrderLineCount(order.Lines))))
        return false;
    if (!CatchStockErrors(*this, [&] { FOrders->DeleteOrder(order.Id); }))
        return false;
    // The grid still holds the deleted order's Id at this point, so the search for it fails and
    // focus moves to the first row.
    LoadOrders(0);
    SetStatus(Format(QStringLiteral("Usunięto zamówienie %s."), StockOrderNumber(order)));
    return true;
}

bool TfrmStockOrders::PrintOrder()
{
    const int index = SelectedIndex();
    TStockOrder order;
    // Prints the order as it is stored now and not the listed copy. No focused row and an order
    // that no longer exists end in the same message.
    if (index < 0 || !FOrders->FindOrder(FItems[index].Id, order)) {
        SetStatus(QStringLiteral("Zaznacz zamówienie na liście."), true);
        return false;
    }
    TPrintDocument print;
    BuildStockOrderPrint(print, FCompany, order);
    if (PrintProc)
        PrintProc(print);
    return true;
}

// Offers each proposed supplier order in the editor, one after another, and returns how many were
// saved. A cancelled proposal does not stop the ones after it: of three proposals with the second
// cancelled, two are saved and the message says 2 of 3.
int TfrmStockOrders::ProposeSupplierOrders()
{
    if (!FAccess.CanAddStock())
        return 0;
    TStockOrders proposals = FOrders->ProposeSupplierOrders(FCompany.Id, FToday);
    if (proposals.isEmpty()) {
        SetStatus(QStringLiteral("Brak towarów poniżej stanu minimalnego (stan - rezerwacje + zamówione u dostawców)."));
        return 0;
    }
    TStockOrders saved;
    for (TStockOrder& proposal : proposals)
        if (Editor && Editor(proposal) && proposal.Id != 0)
            saved.append(proposal);
    RevealOrders(saved);
    // Focuses the last saved order, or keeps the current focus when none was saved.
    LoadOrders(saved.isEmpty() ? 0 : saved.back().Id);
    SetStatus(Format(QStringLiteral("Zamówień do dostawców z braków: zapisano %d z %d."), saved.size(), proposals.size()));
    return saved.size();
}
