/*
 * Shows the price lists of one company in a grid and runs the actions on the focused one.
 * LoadPriceLists reads the lists into FItems and rebuilds the grid from them; the actions then
 * find their list through SelectedIndex, which maps the id in the focused row back to FItems.
 * Adding, opening and deleting end in a reload, so grid, summary and buttons follow the repository
 * again. Editing, confirming and printing go through the replaceable functions Editor, Confirm and
 * PrintProc, for which the constructor sets defaults.
 */
#include "stock/windows/uPriceListsForm.h"

#include "stock/uProductRepository.h"
#include "stock/uStockPrints.h"
#include "stock/windows/uPriceListForm.h"

#include "platform/rtl/Format.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Column numbers of the grid. They must stay in the order of the AddGridColumn calls in the
// constructor, because LoadPriceLists writes cells by these numbers.
enum { pllId, pllName, pllDescription, pllActive, pllProducts, pllGroups, pllParties };

// Counts the items that name a product; an item with ProductId 0 is taken as a product group. With
// ProductId values 12, 0 and 7 the result is 2.
int ProductItemCount(const TPriceList& AList)
{
    int n = 0;
    for (const TPriceListItem& i : AList.Items)
        n += i.ProductId != 0 ? 1 : 0;
    return n;
}

} // namespace

TfrmPriceLists::TfrmPriceLists(QWidget* AOwner, TPriceListRepository* APriceLists, const TCompany& ACompany, const QString& AUserName)
    : TAppCodeForm(AOwner, QStringLiteral("Cenniki"), StockCompanySubtitle(ACompany)), FPriceLists(APriceLists), FCompany(ACompany),
      FUserName(AUserName)
{
    // The null check on APriceLists comes before Products() is called on it, so a missing
    // repository reaches RequireStockWindow as nullptr instead of being dereferenced.
    RequireStockWindow(APriceLists ? APriceLists->Products() : nullptr, QStringLiteral("Okno cenników wymaga repozytorium cenników."));
    resize(900, 520);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    AddButton(tools, QStringLiteral("Nowy cennik"), TAppIcon::aiAdd, [this] { AddPriceList(); })->setObjectName(QStringLiteral("btnAdd"));
    FOpenButton = AddButton(tools, QStringLiteral("Otwórz"), TAppIcon::aiEdit, [this] { OpenPriceList(); });
    FOpenButton->setObjectName(QStringLiteral("btnOpen"));
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeletePriceList(); });
    FDeleteButton->setObjectName(QStringLiteral("btnDelete"));
    AddButton(tools, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintPriceList(); })->setObjectName(QStringLiteral("btnPrint"));
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadPriceLists(0); })->setObjectName(QStringLiteral("btnRefresh"));
    FInactive = AddCheck(tools, QStringLiteral("Pokaż nieaktywne"));
    FInactive->setObjectName(QStringLiteral("chkInactive"));
    // Ticked before the toggled signal is connected further down. LoadPriceLists uses FView and
    // FSummary, which don't exist yet at this point.
    FInactive->setChecked(true);

    FView = AddGrid(Body(), 320);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdPriceLists"));
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 300);
    AddGridColumn(FView, QStringLiteral("Aktywny"), TGridValueType::String, 70);
    AddGridColumn(FView, QStringLiteral("Towarów"), TGridValueType::Integer, 80);
    AddGridColumn(FView, QStringLiteral("Grup"), TGridValueType::Integer, 60);
    AddGridColumn(FView, QStringLiteral("Kontrahentów"), TGridValueType::Integer, 100);
    SetGridStretchColumn(FView, pllDescription);
    FGridSearch = new TAppGridSearch(this, tools, {FView}, 200);
    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setObjectName(QStringLiteral("lblSummary"));
    FSummary->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Parties is read when a list is opened, not now, so the owner can set it after construction
    // and the contractors are fetched anew. If it is unset, the editor gets an empty set.
    Editor = [this](TPriceList& AList) {
        const TStockParties parties = Parties ? Parties() : TStockParties();
        return TfrmPriceList::Execute(FPriceLists, FCompany, AList, FUserName, parties);
    };
    Confirm = StockConfirm(QStringLiteral("Cenniki"), false, QStringLiteral("Usuń"));
    PrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    connect(FInactive, &QCheckBox::toggled, this, [this] { LoadPriceLists(0); });
    BindGridActions(FView, {[this] { OpenPriceList(); }, nullptr, nullptr});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    // The first load comes last, as it needs the grid, the summary label and the buttons.
    LoadPriceLists(0);
}

QWidget* TfrmPriceLists::InitialFocus() { return FView->Table(); }

QString TfrmPriceLists::SummaryText() const { return FSummary->text(); }

// Reads the lists anew and rebuilds the grid. ASelectId above 0 asks for that list, 0 keeps the
// list focused now, and an id that can't be found, such as -1, leads to the first row.
void TfrmPriceLists::LoadPriceLists(int ASelectId)
{
    // The focused id has to be read before the grid is refilled. It stays 0 when no row is
    // focused.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, pllId);
    FItems = FPriceLists->GetPriceLists(FCompany.Id, FInactive->isChecked());
    FView->BeginUpdate();
    SetGridRowCount(FView, PriceListCount(FItems));
    for (int i = 0; i < FItems.size(); ++i) {
        const TPriceList& l = FItems[i];
        const int products = ProductItemCount(l);
        SetGridValue(FView, i, pllId, l.Id);
        SetGridValue(FView, i, pllName, l.Name);
        SetGridValue(FView, i, pllDescription, l.Description);
        SetGridValue(FView, i, pllActive, l.Active ? QStringLiteral("tak") : QStringLiteral("nie"));
        SetGridValue(FView, i, pllProducts, products);
        // Groups are what remains after the products: 5 items of which 3 name a product give 2
        // groups.
        SetGridValue(FView, i, pllGroups, PriceListItemCount(l.Items) - products);
        SetGridValue(FView, i, pllParties, int(l.ContractorIds.size()));
    }
    FView->EndUpdate();
    // Falls back to the first row when no id was known or the wanted list isn't in the grid, for
    // example an inactive one while "Pokaż nieaktywne" is off.
    if (!FItems.isEmpty() && (ASelectId == 0 || !LocateGridRow(FView, ASelectId, pllId)))
        FView->FocusRecord(0);
    FSummary->setText(FItems.isEmpty() ? QStringLiteral("Brak cenników. Cennik (np. Hurt, Detal) ustala ceny albo rabaty dla towarów i grup towarów; "
                                                        "kontrahent przypisany do cennika dostaje te ceny na fakturze i w zamówieniu.")
                                       : Format(QStringLiteral("Cenników: %d."), PriceListCount(FItems)));
    UpdateButtons();
}

// Index into FItems, or -1 when nothing is focused. It goes by id, not by row number, so callers
// needn't assume that rows and FItems share an order.
int TfrmPriceLists::SelectedIndex() const
{
    const int id = FocusedGridInt(FView, pllId);
    return id == 0 ? -1 : IndexOfPriceList(FItems, id);
}

bool TfrmPriceLists::SelectPriceList(int AId)
{
    const bool found = LocateGridRow(FView, AId, pllId);
    UpdateButtons();
    return found;
}

void TfrmPriceLists::UpdateButtons()
{
    const bool focused = SelectedIndex() >= 0;
    FOpenButton->setEnabled(focused);
    FDeleteButton->setEnabled(focused);
}

// The editor works on a local list and writes the stored one back into it. An Id still 0 means
// nothing was stored, so there is no row to select.
bool TfrmPriceLists::AddPriceList()
{
    TPriceList list;
    list.InitNew(FCompany.Id);
    if (!Editor || !Editor(list) || list.Id == 0)
        return false;
    LoadPriceLists(list.Id);
    SetStatus(Format(QStringLiteral("Dodano cennik %s."), list.Name));
    return true;
}

bool TfrmPriceLists::OpenPriceList()
{
    const int index = SelectedIndex();
    if (index < 0)
        return false;
    // Reads the list again instead of editing the copy in FItems, which may have gone stale since
    // the last load. If it no longer exists, the reload removes its row.
    TPriceList list;
    if (!FPriceLists->FindPriceList(FItems[index].Id, list)) {
        SetStatus(QStringLiteral("Cennik został usunięty."), true);
        LoadPriceLists(0);
        return false;
    }
    const bool saved = Editor && Editor(list);
    // Reloads even after a cancelled edit, so the grid also picks up what FindPriceList may have
    // found changed.
    LoadPriceLists(list.Id);
    if (saved)
        SetStatus(Format(QStringLiteral("Zapisano cennik %s."), list.Name));
    return saved;
}

bool TfrmPriceLists::DeletePriceList()
{
    const int index = SelectedIndex();
    if (index < 0)
        return false;
    // A copy, not a reference: LoadPriceLists replaces FItems below, and the name is still needed
    // for the status text afterwards.
    const TPriceList list = FItems[index];
    // Without a Confirm function nothing is deleted. The number in the question counts the
    // contractors assigned at the last load.
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć cennik %s? Kontrahenci z tym cennikiem (%d) dostaną ceny z kartoteki."), list.Name,
                                    int(list.ContractorIds.size()))))
        return false;
    if (!CatchStockErrors(*this, [&] { FPriceLists->DeletePriceList(list.Id); }))
        return false;
    // -1 rather than 0, since 0 would look for the list just deleted. No row matches -1, so the
    // first one gets the focus.
    LoadPriceLists(-1);
    SetStatus(Format(QStringLiteral("Usunięto cennik %s."), list.Name));
    return true;
}

bool TfrmPriceLists::PrintPriceList()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz cennik na liście."), true);
        return false;
    }
    TPrintDocument print;
    // Prints the list as held in FItems since the last load, without asking the repository again.
    BuildPriceListPrint(print, FCompany, FItems[index]);
    if (PrintProc)
        PrintProc(print);
    return true;
}
