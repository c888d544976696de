/*
 * Shows the company's catalogue in one of two modes, goods with sets or services, and starts
 * adding, editing, deleting and assembling from it. Nearly everything passes through LoadProducts,
 * which reads the items, applies the search and the list filter, refills the grid, restores the
 * focus and refreshes the summary and the buttons. Actions find their item by the id in the
 * focused row, do their work through replaceable functions for the card, the question and the
 * assembly window, and then reload. Status messages are set after the reload.
 */
#include "stock/windows/uProductsForm.h"
#include "stock/windows/uStockAssemblyForm.h"

#include "stock/uStockOrderRepository.h"
#include "stock/windows/uProductForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Grid column positions, in the same order as the AddCatalogColumn calls in the constructor. A
// column added in one place must be added at the same place in the other, or values land under the
// wrong caption.
enum {
    pclId, pclCode, pclName, pclKind, pclGroup, pclUnit, pclVat, pclNet, pclGross, pclPurchase, pclStock, pclAvailable, pclReserved,
    pclOrdered, pclStockValue, pclMinStock, pclComponents, pclGtin, pclPkwiu, pclGtu, pclActive
};

// Passes the company through unchanged, so that the check can sit inside the base class's
// arguments and stop a missing repository before any control is built.
TCompany RequireProductsRepository(TProductRepository* ARepository, const TCompany& ACompany)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno kartoteki wymaga repozytorium kartoteki."));
    return ACompany;
}

QString CatalogTitle(TProductCatalogMode AMode)
{
    return AMode == TProductCatalogMode::pcmGoods ? QStringLiteral("Kartoteka towarów") : QStringLiteral("Kartoteka usług");
}

// Takes "shown" where AddGridColumn takes "hidden", hence the negation. Without a format the
// column keeps its default display.
TGridColumn* AddCatalogColumn(TGridTableView* AView, const QString& ACaption, TGridValueType AType, int AWidth, bool AShown,
                              const QString& AFormat = QString())
{
    TGridColumn* column = AddGridColumn(AView, ACaption, AType, AWidth, !AShown);
    if (!AFormat.isEmpty())
        SetColumnDisplayFormat(column, AFormat);
    return column;
}

// A quantity cell left empty unless the value is above zero.
QVariant PositiveOrEmpty(Currency AValue)
{
    return stockdetail::IsPositive(AValue) ? QVariant::fromValue(AValue) : QVariant();
}

} // namespace

// Stock is shown only in the goods mode and only with the right to view it. An AToday of 0 means
// the current date; any other value loses its time part.
TfrmProducts::TfrmProducts(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess,
                           TProductCatalogMode AMode, TDateTime AToday)
    : TAppCodeForm(AOwner, CatalogTitle(AMode), StockCompanySubtitle(RequireProductsRepository(ARepository, ACompany))),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess), FMode(AMode),
      FShowStock(AMode == TProductCatalogMode::pcmGoods && AAccess.CanViewStock()), FToday(AToday == 0 ? Date() : DateOf(AToday))
{
    const bool goods = FMode == TProductCatalogMode::pcmGoods;
    resize(1180, 600);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(tools, goods ? QStringLiteral("Dodaj towar") : QStringLiteral("Dodaj usługę"), TAppIcon::aiAdd, [this] { AddProduct(); });
    FAddSetButton = AddButton(tools, QStringLiteral("Dodaj zestaw"), TAppIcon::aiProduct, [this] { AddSet(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditProduct(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteProduct(); });
    FAssembleButton = AddButton(tools, QStringLiteral("Kompletuj..."), TAppIcon::aiAssembly, [this] { AssembleProduct(); });
    // Zero asks LoadProducts to keep the focused row, so refreshing does not lose the user's
    // place.
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadProducts(0); });
    SetControlVisible(FAddSetButton, goods);
    SetControlVisible(FAssembleButton, goods && FShowStock);

    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Horizontal);
    FSearch = AddText(filters, QStringLiteral("Szukaj:"), 100, 260);
    FSearch->setToolTip(QStringLiteral("Fragment kodu, nazwy, grupy, GTIN albo PKWiU (bez polskich znaków i wielkości liter)"));
    // The order of the entries must follow TProductListFilter, because MatchesFilter casts the
    // index straight to that type and SetFilter casts it back.
    FFilter = AddCombo(filters, QStringLiteral("Pokaż:"),
                       {QStringLiteral("Towary i zestawy"), QStringLiteral("Tylko towary"), QStringLiteral("Tylko zestawy"),
                        QStringLiteral("Towary z recepturą (kompletacja)"), QStringLiteral("Poniżej stanu minimalnego")},
                       250);
    FFilter->setCurrentIndex(0);
    SetControlVisible(FFilter, goods);
    FInactive = AddCheck(filters, QStringLiteral("Pokaż nieaktywne"));

    FView = AddGrid(Body(), 380);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdProducts"));
    // Columns that do not suit the mode or the rights are hidden but still created, so the
    // positions in the enum hold in every variant.
    const QString quantity = QStringLiteral(",0.####");
    AddCatalogColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, false);
    AddCatalogColumn(FView, QStringLiteral("Kod"), TGridValueType::String, 110, true);
    AddCatalogColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 240, true);
    AddCatalogColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 70, goods);
    AddCatalogColumn(FView, QStringLiteral("Grupa"), TGridValueType::String, 110, true);
    AddCatalogColumn(FView, QStringLiteral("J.m."), TGridValueType::String, 50, true);
    AddCatalogColumn(FView, QStringLiteral("VAT"), TGridValueType::String, 50, true);
    AddCatalogColumn(FView, QStringLiteral("Cena netto"), TGridValueType::Currency, 90, true, QStringLiteral(",0.00"));
    AddCatalogColumn(FView, QStringLiteral("Cena brutto"), TGridValueType::Currency, 90, true, QStringLiteral(",0.00"));
    AddCatalogColumn(FView, QStringLiteral("Cena zakupu"), TGridValueType::Currency, 90, goods, QStringLiteral(",0.00##"));
    AddCatalogColumn(FView, QStringLiteral("Stan"), TGridValueType::Float, 80, FShowStock, quantity);
    AddCatalogColumn(FView, QStringLiteral("Dostępne"), TGridValueType::Float, 80, FShowStock, quantity);
    AddCatalogColumn(FView, QStringLiteral("Zarezerwowane"), TGridValueType::Float, 95, FShowStock, quantity);
    AddCatalogColumn(FView, QStringLiteral("Zamówione"), TGridValueType::Float, 95, FShowStock, quantity);
    AddCatalogColumn(FView, QStringLiteral("Wartość stanu"), TGridValueType::Currency, 100, FShowStock, QStringLiteral(",0.00"));
    AddCatalogColumn(FView, QStringLiteral("Stan min."), TGridValueType::Float, 80, FShowStock, quantity);
    AddCatalogColumn(FView, QStringLiteral("Składniki"), TGridValueType::Integer, 70, goods);
    AddCatalogColumn(FView, QStringLiteral("GTIN"), TGridValueType::String, 110, goods);
    AddCatalogColumn(FView, QStringLiteral("PKWiU"), TGridValueType::String, 90, true);
    AddCatalogColumn(FView, QStringLiteral("GTU"), TGridValueType::String, 60, true);
    AddCatalogColumn(FView, QStringLiteral("Aktywna"), TGridValueType::String, 60, true);
    SetGridStretchColumn(FView, pclName);
    // Wraps: the empty catalogue's advice is longer than a narrow window.
    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setObjectName(QStringLiteral("lblSummary"));
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The actions call these three functions and not the windows themselves, so a caller can put
    // its own in their place. Each action checks that its function is set before using it.
    Editor = [this](TProduct& AProduct) { return TfrmProduct::Execute(FRepository, FCompany, AProduct, FAccess); };
    Confirm = StockConfirm(CatalogTitle(FMode), false, QStringLiteral("Usuń"));
    Assembly = [this](int AProductId, TStockDocument& ADocument) {
        return TfrmStockAssembly::Execute(FRepository, FCompany, FAccess, false, FToday, ADocument, AProductId);
    };

    BindGridActions(FView, {[this] { EditProduct(); }, nullptr, nullptr});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    // Connected only after the filter has its starting entry, so building the window causes no
    // early loads. Every later change reads the repository again.
    connect(FSearch, &QLineEdit::textChanged, this, [this] { LoadProducts(0); });
    connect(FFilter, &QComboBox::currentIndexChanged, this, [this] { LoadProducts(0); });
    connect(FInactive, &QCheckBox::toggled, this, [this] { LoadProducts(0); });
    // The first load also sets the buttons, and the assembly button depends on Assembly, so this
    // has to follow the assignments above.
    LoadProducts(0);
}

QWidget* TfrmProducts::InitialFocus() { return FSearch; }

QString TfrmProducts::ModeTitle() const { return CatalogTitle(FMode); }

QString TfrmProducts::GetSummaryText() const { return FSummary->text(); }

// Decides by kind and list filter only; the search text is applied before it. In the services mode
// the hidden filter box is ignored.
bool TfrmProducts::MatchesFilter(const TProduct& AProduct) const
{
    if (FMode == TProductCatalogMode::pcmServices)
        return AProduct.Kind == TProductKind::pkService;
    switch (static_cast<TProductListFilter>(FFilter->currentIndex())) {
    case TProductListFilter::plfGoods:
        return AProduct.Kind == TProductKind::pkGoods;
    case TProductListFilter::plfSets:
        return AProduct.Kind == TProductKind::pkSet;
    case TProductListFilter::plfAssembled:
        return AProduct.CanAssemble();
    case TProductListFilter::plfBelowMinimum:
        return AProduct.BelowMinimum();
    // The first entry, and any index without a case of its own, means goods and sets together.
    default:
        return AProduct.Kind == TProductKind::pkGoods || AProduct.Kind == TProductKind::pkSet;
    }
}

// Rebuilds both lists and the grid. ASelectId names the item to focus afterwards; 0 stands for the
// one focused now.
void TfrmProducts::LoadProducts(int ASelectId)
{
    // Has to be read before the grid is refilled, since the id comes from the old rows.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, pclId);
    const TProductKinds kinds = FMode == TProductCatalogMode::pcmGoods ? TProductKinds{TProductKind::pkGoods, TProductKind::pkSet}
                                                                       : TProductKinds{TProductKind::pkService};
    // FAll holds everything read for the mode, before the search and the list filter, and gives
    // the second number in "Pozycji: 3 z 40".
    FAll = FRepository->GetProducts(FCompany.Id, MakeProductFilter(kinds, FInactive->isChecked()));
    // One read of the open orders per load, looked up by item.
    QHash<int, TStockOrderQuantity> bound;
    // The orders are left unread when the stock columns are hidden, as nothing else here uses
    // them.
    if (FShowStock) {
        TStockOrderRepository orders(FRepository);
        for (const TStockOrderQuantity& q : orders.Quantities(FCompany.Id, 0))
            bound.insert(q.ProductId, q);
    }
    FVisible.clear();
    for (const TProduct& p : FilterProducts(FAll, FSearch->text()))
        if (MatchesFilter(p))
            FVisible.append(p);

    FView->BeginUpdate();
    SetGridRowCount(FView, ProductCount(FVisible));
    for (int i = 0; i < FVisible.size(); ++i) {
        const TProduct& p = FVisible[i];
        // Purchase price, stock and stock value are filled for goods only; a set leaves those
        // cells empty, though it does show an available quantity.
        const bool isGoods = p.Kind == TProductKind::pkGoods;
        SetGridValue(FView, i, pclId, p.Id);
        SetGridValue(FView, i, pclCode, p.Code);
        SetGridValue(FView, i, pclName, p.Name);
        SetGridValue(FView, i, pclKind, ProductKindName(p.Kind));
        SetGridValue(FView, i, pclGroup, p.Group);
        SetGridValue(FView, i, pclUnit, p.UnitName);
        SetGridValue(FView, i, pclVat, VatRateCaption(p.VatRate));
        SetGridValue(FView, i, pclNet, QVariant::fromValue(p.NetPrice));
        SetGridValue(FView, i, pclGross, QVariant::fromValue(p.GrossPrice));
        SetGridValue(FView, i, pclPurchase, isGoods ? QVariant::fromValue(p.PurchasePrice) : QVariant());
        if (FShowStock) {
            // An item without open orders is absent from the hash and gets a default-constructed
            // quantity, so it needs no branch of its own.
            const TStockOrderQuantity q = bound.value(p.Id);
            SetGridValue(FView, i, pclStock, isGoods ? QVariant::fromValue(p.Stock) : QVariant());
            // Reservations are taken off here: 10 available with 3 reserved shows 7. The result is
            // not cut at zero, so 2 available with 5 reserved shows -3.
            SetGridValue(FView, i, pclAvailable, QVariant::fromValue(p.Available - q.Reserved));
            SetGridValue(FView, i, pclReserved, PositiveOrEmpty(q.Reserved));
            SetGridValue(FView, i, pclOrdered, PositiveOrEmpty(q.Ordered));
            SetGridValue(FView, i, pclStockValue, isGoods ? QVariant::fromValue(p.StockValue()) : QVariant());
            SetGridValue(FView, i, pclMinStock, PositiveOrEmpty(p.MinStock));
        }
        SetGridValue(FView, i, pclComponents, p.ComponentCount >= 1 ? QVariant(p.ComponentCount) : QVariant());
        SetGridValue(FView, i, pclGtin, p.Gtin);
        SetGridValue(FView, i, pclPkwiu, p.Pkwiu);
        SetGridValue(FView, i, pclGtu, p.Gtu);
        SetGridValue(FView, i, pclActive, p.Active ? QStringLiteral("tak") : QStringLiteral("nie"));
    }
    FView->EndUpdate();
    FView->ClearSelection();
    // The first row is focused when there was no earlier one, or when the wanted item is no longer
    // listed, for example after a delete or a narrower filter. An empty list gets no focus.
    if (!FVisible.isEmpty() && (ASelectId == 0 || !LocateGridRow(FView, ASelectId, pclId)))
        FView->FocusRecord(0);
    UpdateSummary();
    // Called directly, so that the buttons are right even if the refill brought no focus change,
    // as with an empty list.
    UpdateButtons();
}

void TfrmProducts::UpdateSummary()
{
    QString text;
    // Tests the items read and not the visible ones, so a search without results shows the counts
    // and not the advice for an empty catalogue.
    if (FAll.isEmpty()) {
        text = FMode == TProductCatalogMode::pcmGoods
                   ? QStringLiteral("Kartoteka towarów jest pusta - dodaj towary i zestawy (zestaw sprzedaje się jako całość, a ze stanu schodzą "
                                    "jego składniki).")
                   : QStringLiteral("Kartoteka usług jest pusta - dodaj usługi, które sprzedajesz (nazwa, jednostka, cena i stawka VAT trafią "
                                    "na fakturę).");
    } else if (FShowStock) {
        // The sums cover the visible rows only and so change with the search and the filter. Goods
        // worth 100 and 50 next to a set give 150, as a set adds no value of its own.
        Currency value;
        int below = 0;
        for (const TProduct& p : FVisible) {
            if (p.Kind == TProductKind::pkGoods)
                value += p.StockValue();
            if (p.BelowMinimum())
                ++below;
        }
        text = Format(QStringLiteral("Pozycji: %d z %d. Wartość stanu (ceny zakupu): %s. Poniżej stanu minimalnego: %d."),
                      ProductCount(FVisible), ProductCount(FAll), FormatPrice(value), below);
    } else {
        text = Format(QStringLiteral("Pozycji: %d z %d."), ProductCount(FVisible), ProductCount(FAll));
    }
    FSummary->setText(text);
    FSummary->setToolTip(text);
}

// Mirrors the checks the actions make for themselves, so the two should be changed together.
// Editing needs only a focused row, because the card receives the access rights and applies them.
void TfrmProducts::UpdateButtons()
{
    const int index = SelectedIndex();
    SetControlEnabled(FAddButton, FAccess.CanAddProducts());
    SetControlEnabled(FAddSetButton, FAccess.CanAddProducts());
    SetControlEnabled(FEditButton, index >= 0);
    SetControlEnabled(FDeleteButton, FAccess.CanDeleteProducts() && index >= 0);
    // The index is tested before FVisible is read with it, since -1 would be out of range.
    SetControlEnabled(FAssembleButton, FAccess.CanAddStock() && index >= 0 && FVisible[index].CanAssemble() && static_cast<bool>(Assembly));
}

// Position in FVisible of the item in the focused row, or -1 when there is none. It may be used
// only until the next load, which rebuilds the list.
int TfrmProducts::SelectedIndex() const
{
    const int id = FocusedGridInt(FView, pclId);
    return id == 0 ? -1 : IndexOfProduct(FVisible, id);
}

// False when the item is not among the listed rows.
bool TfrmProducts::SelectProduct(int AId)
{
    const bool found = LocateGridRow(FView, AId, pclId);
    UpdateButtons();
    return found;
}

void TfrmProducts::SetSearchText(const QString& AText)
{
    {
        // With the signal blocked there is exactly one load, the one below; it also runs when the
        // text has not changed.
        const QSignalBlocker quiet(FSearch);
        FSearch->setText(AText);
    }
    LoadProducts(0);
}

void TfrmProducts::SetFilter(TProductListFilter AFilter, bool AIncludeInactive)
{
    {
        // Both controls are silenced, or the first change would load the list with the new filter
        // and the old inactive setting, and the second would load it again.
        const QSignalBlocker quietFilter(FFilter);
        const QSignalBlocker quietInactive(FInactive);
        FFilter->setCurrentIndex(static_cast<int>(AFilter));
        FInactive->setChecked(AIncludeInactive);
    }
    LoadProducts(0);
}

bool TfrmProducts::AddProduct()
{
    return AddItem(FMode == TProductCatalogMode::pcmGoods ? TProductKind::pkGoods : TProductKind::pkService);
}

bool TfrmProducts::AddSet()
{
    // The services list would never show a set, so none can be added from there, even by a direct
    // call.
    if (FMode != TProductCatalogMode::pcmGoods)
        return false;
    return AddItem(TProductKind::pkSet);
}

bool TfrmProducts::AddItem(TProductKind AKind)
{
    if (!FAccess.CanAddProducts() || !Editor)
        return false;
    TProduct item = NewProduct(FCompany.Id, AKind);
    // The code is only a proposal placed in the blank item; the editor may come back with another
    // one.
    item.Code = FRepository->NextCode(FCompany.Id, AKind);
    // Both signs of success are needed: the editor's answer and an id, which LoadProducts uses
    // below to find the new row.
    if (!Editor(item) || item.Id == 0)
        return false;
    // A filter that would hide the new item is reset, for example when a set is added while only
    // goods are shown. The search is cleared for the same reason, both without signals, so the
    // list is loaded once.
    if (FMode == TProductCatalogMode::pcmGoods && !MatchesFilter(item)) {
        const QSignalBlocker quiet(FFilter);
        FFilter->setCurrentIndex(static_cast<int>(TProductListFilter::plfAll));
    }
    {
        const QSignalBlocker quiet(FSearch);
        FSearch->clear();
    }
    LoadProducts(item.Id);
    SetStatus(Format(QStringLiteral("Dodano: %s (%s)."), item.Caption(), ProductKindName(item.Kind).toLower()));
    return true;
}

bool TfrmProducts::EditProduct()
{
    const int index = SelectedIndex();
    if (index < 0 || !Editor)
        return false;
    // The card works on a fresh record and not on the list's copy, which may be out of date or
    // already deleted.
    TProduct item;
    if (!FRepository->FindProduct(FVisible[index].Id, item)) {
        SetStatus(QStringLiteral("Pozycja została usunięta z kartoteki."), true);
        LoadProducts(0);
        return false;
    }
    const bool saved = Editor(item);
    // Reloads even when the editor returns false, so the row matches the repository again; only
    // the message depends on the result.
    LoadProducts(item.Id);
    if (saved)
        SetStatus(Format(QStringLiteral("Zapisano: %s."), item.Caption()));
    return saved;
}

bool TfrmProducts::DeleteProduct()
{
    const int index = SelectedIndex();
    if (!FAccess.CanDeleteProducts() || index < 0)
        return false;
    // A copy and not a reference, because LoadProducts rebuilds FVisible while the caption is
    // still needed for the last message.
    const TProduct item = FVisible[index];
    // Without a Confirm function nothing is deleted, the same as when the user refuses.
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć z kartoteki: %s (%s)? Pozycję używaną w dokumentach lub składach oznacza się "
                                                   "jako nieaktywną zamiast usuwać."),
                                    item.Caption(), ProductKindName(item.Kind).toLower())))
        return false;
    // On failure the method ends here, leaving the list and its focus as they were.
    if (!CatchStockErrors(*this, [&] { FRepository->DeleteProduct(item.Id); }))
        return false;
    // The focused id is tried first; if that item has left the list, the first row takes the
    // focus.
    LoadProducts(0);
    SetStatus(Format(QStringLiteral("Usunięto: %s."), item.Caption()));
    return true;
}

bool TfrmProducts::AssembleProduct()
{
    const int index = SelectedIndex();
    if (!FAccess.CanAddStock() || index < 0 || !FVisible[index].CanAssemble() || !Assembly)
        return false;
    // Kept aside because the reload replaces FVisible, and the same item should be focused
    // afterwards.
    const int id = FVisible[index].Id;
    TStockDocument document;
    // A document without an id counts as not saved, so there is no reload and no message.
    if (!Assembly(id, document) || document.Id == 0)
        return false;
    // Assembly changes stock, so the quantities and the summary are read again before the
    // document's number is shown.
    LoadProducts(id);
    SetStatus(Format(QStringLiteral("Zapisano kompletację %s."), StockDocumentNumber(document)));
    return true;
}
