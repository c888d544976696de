/*
 * Edits one price list in a dialog: its name, its items for products and groups, and the
 * contractors who get it. Changes to items and contractors go at once into FList, which is only in
 * memory, and the grids are then refilled from it. The header fields stay in their controls until
 * EditedList merges them for saving or printing. Nothing reaches the repository before DoSave,
 * which works on a copy and takes it over only when the save succeeds. The grids must be reloaded
 * after each change to FList, because the selection is found through the numbers they hold.
 */
#include "stock/windows/uPriceListForm.h"

#include "stock/uProductRepository.h"
#include "stock/uStockPrints.h"
#include "stock/windows/uProductPickForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Column indexes of the items grid, in the order of the AddGridColumn calls in the constructor. A
// column added or moved there has to be moved here as well.
enum { pliNumber, pliCaption, pliKind, pliUnit, pliRule, pliCatalog, pliListed };
enum { plpId, plpName };

// Shows two decimals at least and four at most, so 1.5 appears as 1.50 and 1.2345 in full. The
// value editor also takes four.
const QString PriceListPriceFormat = QStringLiteral(",0.00##");

// Turns a null list repository into a null product repository, so one check covers both. It runs
// in the initialiser list, before the constructor's body asks FPriceLists for the groups.
TPriceListRepository* RequirePriceListRepository(TPriceListRepository* APriceLists, const QString& AMessage)
{
    RequireStockWindow(APriceLists ? APriceLists->Products() : nullptr, AMessage);
    return APriceLists;
}

// Id 0 means the list has not been saved yet. DoSave calls this again, so the title of a new list
// changes after its first save.
QString PriceListTitle(const TPriceList& AList)
{
    return AList.Id == 0 ? QStringLiteral("Nowy cennik") : QStringLiteral("Cennik ") + AList.Name;
}

} // namespace

// Builds the controls first, then sets the replaceable Picker and PrintProc, and fills in the data
// last. That order matters because loading ends in UpdateButtons, which touches buttons on both
// tabs.
TfrmPriceList::TfrmPriceList(QWidget* AOwner, TPriceListRepository* APriceLists, const TCompany& ACompany, const TPriceList& AList,
                             const QString& AUserName, const TStockParties& AParties)
    : TAppRecordDialogOf(AOwner, PriceListTitle(AList), StockCompanySubtitle(ACompany), AList, AUserName, true),
      FPriceLists(RequirePriceListRepository(APriceLists, QStringLiteral("Okno cennika wymaga repozytorium cenników."))), FCompany(ACompany),
      FList(AList), FParties(AParties)
{
    resize(900, 560);
    TLayoutGroup* header = AddPanel(Body(), TLayoutDirection::Horizontal);
    FName = AddText(header, QStringLiteral("Nazwa:"), 100, 220);
    FName->setObjectName(QStringLiteral("edtName"));
    FDescription = AddText(header, QStringLiteral("Opis:"), 500);
    FDescription->setObjectName(QStringLiteral("edtDescription"));
    FActive = AddCheck(header, QStringLiteral("Aktywny"));
    FActive->setObjectName(QStringLiteral("chkActive"));

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* itemsTab = AddGroup(FTabs, QStringLiteral("Pozycje"));
    TLayoutGroup* tools = AddPanel(itemsTab, TLayoutDirection::Flow);
    AddButton(tools, QStringLiteral("Dodaj towar..."), TAppIcon::aiAdd, [this] { AddProduct(); })->setObjectName(QStringLiteral("btnAddProduct"));
    FGroup = AddCombo(tools, QStringLiteral("Grupa:"), FPriceLists->Products()->GetGroups(FCompany.Id), 180);
    FGroup->setObjectName(QStringLiteral("cmbGroup"));
    // Starts with no group chosen, so the button beside it reports a missing choice and does not
    // add the first group by accident.
    FGroup->setCurrentIndex(-1);
    AddButton(tools, QStringLiteral("Dodaj grupę"), TAppIcon::aiAdd, [this] { AddGroupItem(FGroup->currentText()); })
        ->setObjectName(QStringLiteral("btnAddGroup"));
    FDeleteItemButton = AddButton(tools, QStringLiteral("Usuń pozycję"), TAppIcon::aiDelete, [this] { DeleteItem(); });
    FDeleteItemButton->setObjectName(QStringLiteral("btnDeleteItem"));

    FItemsView = AddGrid(itemsTab, 240);
    SetupReadOnlyGrid(FItemsView);
    FItemsView->setObjectName(QStringLiteral("grdItems"));
    AddGridColumn(FItemsView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(FItemsView, QStringLiteral("Towar / grupa"), TGridValueType::String, 280);
    AddGridColumn(FItemsView, QStringLiteral("Rodzaj"), TGridValueType::String, 80);
    AddGridColumn(FItemsView, QStringLiteral("J.m."), TGridValueType::String, 50);
    AddGridColumn(FItemsView, QStringLiteral("Reguła"), TGridValueType::String, 140);
    SetColumnDisplayFormat(AddGridAmountColumn(FItemsView, QStringLiteral("Cena z kartoteki"), 110), PriceListPriceFormat);
    SetColumnDisplayFormat(AddGridAmountColumn(FItemsView, QStringLiteral("Cena w cenniku"), 110), PriceListPriceFormat);
    SetGridStretchColumn(FItemsView, pliCaption);

    TLayoutGroup* rule = AddPanel(itemsTab, TLayoutDirection::Horizontal);
    // The order of the two entries is a contract: ShowSelectedItem and ApplyRule take index 0 as
    // the net price and index 1 as the discount.
    FRule = AddCombo(rule, QStringLiteral("Zaznaczona pozycja:"), {QStringLiteral("Cena netto"), QStringLiteral("Rabat %")}, 130);
    FRule->setObjectName(QStringLiteral("cmbRule"));
    FValue = AddNumber(rule, QStringLiteral("Wartość:"), 4, 120);
    FValue->setObjectName(QStringLiteral("edtValue"));
    FApplyButton = AddButton(rule, QStringLiteral("Zastosuj"), TAppIcon::aiOk, [this] { ApplyRule(); });
    FApplyButton->setObjectName(QStringLiteral("btnApply"));

    FPartiesTab = AddGroup(FTabs, QStringLiteral("Kontrahenci"));
    TLayoutGroup* partyTools = AddPanel(FPartiesTab, TLayoutDirection::Flow);
    // Captions are in the order of FParties, so the combo's index can be used directly as an index
    // in AssignParty.
    QStringList captions;
    for (const TStockParty& p : FParties)
        captions << p.Caption();
    FPartyCombo = AddSearchCombo(partyTools, QStringLiteral("Kontrahent:"), captions, 380);
    FPartyCombo->setObjectName(QStringLiteral("cmbParty"));
    FPartyCombo->setCurrentIndex(-1);
    AddButton(partyTools, QStringLiteral("Przypisz"), TAppIcon::aiAdd, [this] { AssignParty(FPartyCombo->currentIndex()); })
        ->setObjectName(QStringLiteral("btnAssign"));
    FUnassignButton = AddButton(partyTools, QStringLiteral("Usuń przypisanie"), TAppIcon::aiDelete, [this] { UnassignParty(); });
    FUnassignButton->setObjectName(QStringLiteral("btnUnassign"));
    FPartiesView = AddGrid(FPartiesTab, 240);
    SetupReadOnlyGrid(FPartiesView);
    FPartiesView->setObjectName(QStringLiteral("grdParties"));
    AddGridColumn(FPartiesView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FPartiesView, QStringLiteral("Kontrahent"), TGridValueType::String, 420);
    auto* tabs = qobject_cast<QTabWidget*>(FTabs->Content());
    tabs->setObjectName(QStringLiteral("tabPages"));
    // With no parties to choose from, the whole tab is hidden. Contractors already in the list
    // stay in FList and are saved with it.
    tabs->setTabVisible(tabs->indexOf(FPartiesTab), !FParties.isEmpty());

    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setObjectName(QStringLiteral("lblSummary"));
    FSummary->setWordWrap(true);

    AddFooterButton(QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintPriceList(); })->setObjectName(QStringLiteral("btnPrint"));
    FinishRecordDialog();

    Picker = [this](const TProductFilter& AFilter, TProduct& AProduct) {
        return TfrmProductPick::Execute(FPriceLists->Products(), FCompany, AFilter, AProduct, false, {}, {}, QStringLiteral("Pozycja cennika"));
    };
    PrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    FName->setText(FList.Name);
    FDescription->setText(FList.Description);
    FActive->setChecked(FList.Active);
    // Set only now, when the controls that ShowSelectedItem writes to exist.
    FItemsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { ShowSelectedItem(); };
    LoadItems(0);
    LoadParties();
}

bool TfrmPriceList::Execute(TPriceListRepository* APriceLists, const TCompany& ACompany, TPriceList& AList, const QString& AUserName,
                            const TStockParties& AParties)
{
    EnsureAppTheme();
    return TAppRecordDialogOf::Execute(APriceLists, ACompany, AList, AUserName, AParties);
}

QWidget* TfrmPriceList::InitialFocus() { return FName; }

QString TfrmPriceList::SummaryText() const { return FSummary->text(); }

// Goes from the number in the focused row to an index in FList.Items, or -1. The upper bound
// matters when the list is shorter than the grid: with the last of three items removed and the
// grid not yet reloaded, number 3 gives -1 and not an index past the end.
int TfrmPriceList::SelectedItemIndex() const
{
    const int number = FocusedGridInt(FItemsView, pliNumber);
    return number < 1 || number > PriceListItemCount(FList.Items) ? -1 : number - 1;
}

// Takes an index, while the grid holds numbers from 1. The editors are refreshed here directly, so
// they are right even when the row was already focused and no focus event comes.
bool TfrmPriceList::SelectItem(int AIndex)
{
    const bool found = LocateGridRow(FItemsView, AIndex + 1, pliNumber);
    ShowSelectedItem();
    return found;
}

// ASelectNumber counts from 1, and 0 means to keep the present selection.
void TfrmPriceList::LoadItems(int ASelectNumber)
{
    // Has to be read before the rows are refilled, as that can move the focus.
    if (ASelectNumber == 0)
        ASelectNumber = FocusedGridInt(FItemsView, pliNumber);
    const int count = PriceListItemCount(FList.Items);
    int products = 0;
    FItemsView->BeginUpdate();
    SetGridRowCount(FItemsView, count);
    for (int i = 0; i < count; ++i) {
        const TPriceListItem& item = FList.Items[i];
        const bool product = item.ProductId != 0;
        products += product ? 1 : 0;
        SetGridValue(FItemsView, i, pliNumber, i + 1);
        SetGridValue(FItemsView, i, pliCaption, item.Caption());
        SetGridValue(FItemsView, i, pliKind, product ? QStringLiteral("towar") : QStringLiteral("grupa"));
        SetGridValue(FItemsView, i, pliUnit, item.UnitName);
        SetGridValue(FItemsView, i, pliRule, item.ValueText());
        // A group has no single price, so both price cells stay empty for it. A zero there would
        // read as a real price.
        SetGridValue(FItemsView, i, pliCatalog, product ? QVariant::fromValue(item.CatalogPrice) : QVariant());
        SetGridValue(FItemsView, i, pliListed, product ? QVariant::fromValue(PriceListItemPrice(item)) : QVariant());
    }
    FItemsView->EndUpdate();
    // A number out of range falls back to the first row: number 5 in a list of three focuses row
    // 0. An empty grid gets no focus at all.
    if (count > 0)
        FItemsView->FocusRecord(ASelectNumber >= 1 && ASelectNumber <= count ? ASelectNumber - 1 : 0);
    FSummary->setText(count == 0 ? QStringLiteral("Cennik jest pusty - dodaj towary z ceną albo grupy towarów z rabatem. Kontrahent z cennikiem "
                                                  "dostaje cenę z cennika na fakturze i w zamówieniu (bez pozycji - cena z kartoteki).")
                                 : Format(QStringLiteral("Pozycji: %d (towarów: %d, grup: %d). Kontrahentów: %d. Cena towaru ma pierwszeństwo "
                                                         "przed rabatem grupy."),
                                          count, products, count - products, int(FList.ContractorIds.size())));
    ShowSelectedItem();
}

// The fallback covers contractors who are in the price list but not among the parties passed to
// the window, so their rows can still be told apart and removed.
QString TfrmPriceList::PartyCaption(int AId) const
{
    for (const TStockParty& p : FParties)
        if (p.Id == AId)
            return p.Caption();
    return Format(QStringLiteral("kontrahent (id %d)"), AId);
}

void TfrmPriceList::LoadParties()
{
    FPartiesView->BeginUpdate();
    SetGridRowCount(FPartiesView, int(FList.ContractorIds.size()));
    for (int i = 0; i < FList.ContractorIds.size(); ++i) {
        SetGridValue(FPartiesView, i, plpId, FList.ContractorIds[i]);
        SetGridValue(FPartiesView, i, plpName, PartyCaption(FList.ContractorIds[i]));
    }
    FPartiesView->EndUpdate();
    // Keeps an existing focus and moves to the first contractor only when there is none.
    if (!FList.ContractorIds.isEmpty() && FocusedGridRow(FPartiesView) < 0)
        FPartiesView->FocusRecord(0);
    UpdateButtons();
}

// With no item selected the editors keep their last values, and UpdateButtons disables them.
void TfrmPriceList::ShowSelectedItem()
{
    const int index = SelectedItemIndex();
    if (index >= 0) {
        const TPriceListItem& item = FList.Items[index];
        FRule->setCurrentIndex(item.HasPrice ? 0 : 1);
        FValue->SetValue((item.HasPrice ? item.NetPrice : item.Discount).ToDouble());
    }
    UpdateButtons();
}

int TfrmPriceList::SelectedPartyId() const { return FocusedGridInt(FPartiesView, plpId); }

void TfrmPriceList::UpdateButtons()
{
    const int index = SelectedItemIndex();
    FDeleteItemButton->setEnabled(index >= 0);
    FApplyButton->setEnabled(index >= 0);
    FValue->setEnabled(index >= 0);
    // A group can only have a discount, so the choice of rule is open for product items alone.
    FRule->setEnabled(index >= 0 && FList.Items[index].ProductId != 0);
    FUnassignButton->setEnabled(SelectedPartyId() != 0);
}

bool TfrmPriceList::AddProduct()
{
    TProduct product;
    // A missing Picker and a cancelled choice end the same way, with false and no message.
    if (!Picker || !Picker(MakeProductFilter({TProductKind::pkGoods, TProductKind::pkService, TProductKind::pkSet}, false), product))
        return false;
    const int existing = IndexOfPriceListProduct(FList.Items, product.Id);
    // A product may be in the list once. The existing row is focused, so the user can change its
    // rule right away.
    if (existing >= 0) {
        SelectItem(existing);
        SetStatus(Format(QStringLiteral("%s jest już w cenniku - zmień regułę pozycji."), product.Caption()), true);
        return false;
    }
    // The item starts with the catalogue price as its fixed price, so adding it does not change
    // what a contractor pays until the user edits it.
    TPriceListItem item = MakeProductPriceListItem(product.Id, true, product.NetPrice);
    // The factory gets just the id and the value, so the fields shown in the grid are copied from
    // the picked product.
    item.Code = product.Code;
    item.Name = product.Name;
    item.UnitName = product.UnitName;
    item.CatalogPrice = product.NetPrice;
    AppendPriceListItem(FList.Items, item);
    LoadItems(PriceListItemCount(FList.Items));
    SetStatus(Format(QStringLiteral("Dodano %s z ceną z kartoteki - wpisz cenę albo rabat i zapisz cennik."), product.Caption()));
    return true;
}

// The name is trimmed before the search for a duplicate, so " Napoje " meets an existing Napoje. A
// new group starts with a zero discount.
bool TfrmPriceList::AddGroupItem(const QString& AGroup)
{
    const QString group = AGroup.trimmed();
    if (group.isEmpty()) {
        SetStatus(QStringLiteral("Wybierz grupę towarów z listy."), true);
        FocusControl(FGroup);
        return false;
    }
    const int existing = IndexOfPriceListGroup(FList.Items, group);
    if (existing >= 0) {
        SelectItem(existing);
        SetStatus(Format(QStringLiteral("Grupa %s jest już w cenniku - zmień jej rabat."), group), true);
        return false;
    }
    AppendPriceListItem(FList.Items, MakeGroupPriceListItem(group, Currency()));
    LoadItems(PriceListItemCount(FList.Items));
    SetStatus(Format(QStringLiteral("Dodano grupę %s - wpisz rabat (%%) i zapisz cennik."), group));
    return true;
}

bool TfrmPriceList::ApplyRule()
{
    const int index = SelectedItemIndex();
    if (index < 0)
        return false;
    // Works on a copy, so a value that fails validation leaves the list as it was.
    TPriceListItem item = FList.Items[index];
    // The editor's number becomes an amount the way every number editor of the stock windows does.
    const Currency value = Currency::FromDouble(FValue->Value().toDouble(), TRoundingMode::HalfEven);
    // Both conditions are needed: a group goes to the discount branch even if the combo stands at
    // the price entry.
    if (item.ProductId != 0 && FRule->currentIndex() == 0) {
        item.HasPrice = true;
        item.NetPrice = value;
        // The field of the other rule is cleared in both branches. A product that goes from a
        // price of 12.50 to a discount of 10 ends with NetPrice 0 and Discount 10, so no old value
        // stays behind.
        item.Discount = Currency();
    } else {
        item.HasPrice = false;
        item.Discount = value;
        item.NetPrice = Currency();
    }
    const QString message = ValidatePriceListItem(item);
    if (!message.isEmpty()) {
        SetStatus(Format(QStringLiteral("Pozycja %s: %s"), item.Caption(), message), true);
        FocusControl(FValue);
        return false;
    }
    FList.Items[index] = item;
    LoadItems(index + 1);
    SetStatus(Format(QStringLiteral("%s: %s - zapisz cennik."), item.Caption(), item.ValueText()));
    return true;
}

bool TfrmPriceList::DeleteItem()
{
    const int index = SelectedItemIndex();
    if (index < 0)
        return false;
    // Copied before the removal, since the item is gone when the status text is made.
    const QString caption = FList.Items[index].Caption();
    FList.Items.removeAt(index);
    // The index counts from 0 and LoadItems from 1, so passing the index selects the item before
    // the deleted one: deleting number 3 selects number 2. For the first item 1 is passed, as 0
    // would mean keeping the old number.
    LoadItems(index < 1 ? 1 : index);
    SetStatus(Format(QStringLiteral("Usunięto pozycję %s - zapisz cennik."), caption));
    return true;
}

bool TfrmPriceList::AssignParty(int AIndex)
{
    // Also covers the button being pressed with nothing chosen, when the combo gives -1.
    if (AIndex < 0 || AIndex >= FParties.size())
        return false;
    const TStockParty& party = FParties[AIndex];
    if (FList.HasContractor(party.Id)) {
        SetStatus(Format(QStringLiteral("%s ma już ten cennik."), party.Caption()), true);
        return false;
    }
    QString note;
    TPriceList current;
    // A contractor on another price list is not refused; the status only tells that the save will
    // move them. The Id comparison leaves the note out when the list found is this one, as after
    // removing and assigning again without a save.
    if (FPriceLists->PriceListOf(FList.CompanyId, party.Id, current) && current.Id != FList.Id)
        note = Format(QStringLiteral(" Ma teraz cennik %s - po zapisie przejdzie do tego cennika."), current.Name);
    FList.ContractorIds.append(party.Id);
    LoadParties();
    // Reloaded for the summary, which counts the contractors. The 0 keeps the selected item.
    LoadItems(0);
    SetStatus(Format(QStringLiteral("Przypisano %s - zapisz cennik."), party.Caption()) + note);
    return true;
}

bool TfrmPriceList::UnassignParty()
{
    const int id = SelectedPartyId();
    if (id == 0 || !FList.HasContractor(id))
        return false;
    // Made before the lists are reloaded, because the focused row may then be another contractor.
    const QString caption = PartyCaption(id);
    FList.ContractorIds.removeAll(id);
    LoadParties();
    LoadItems(0);
    SetStatus(Format(QStringLiteral("Usunięto przypisanie: %s - zapisz cennik."), caption));
    return true;
}

// Joins the header controls with the items and contractors in FList without changing either.
// Printing uses it too, so a printout shows edits that are not saved yet.
TPriceList TfrmPriceList::EditedList() const
{
    TPriceList list = FList;
    list.Name = FName->text();
    list.Description = FDescription->text();
    list.Active = FActive->isChecked();
    return list;
}

bool TfrmPriceList::Save() { return TAppRecordDialog::Save(); }

bool TfrmPriceList::DoSave()
{
    TPriceList list = EditedList();
    const QString message = ValidatePriceList(list);
    if (!message.isEmpty()) {
        SetStatus(message, true);
        // Focus moves to the name only when the name is blank. Other messages can concern an item
        // or a contractor, so the focus stays put.
        if (list.Name.trimmed().isEmpty())
            FocusControl(FName);
        return false;
    }
    // On a failed save the method leaves before FList is replaced, so the window keeps the user's
    // edits for another try.
    if (!CatchStockErrors(*this, [&] { FPriceLists->SavePriceList(list, UserName()); }))
        return false;
    // The saved copy replaces both the window's list and the dialog's record, so a later save
    // continues from the stored state and not from the one the window opened with.
    FList = list;
    FRecord = list;
    FWasSaved = true;
    SetTitle(PriceListTitle(FList), StockCompanySubtitle(FCompany));
    LoadItems(0);
    LoadParties();
    SetStatus(Format(QStringLiteral("Zapisano cennik %s."), FList.Name));
    return true;
}

bool TfrmPriceList::PrintPriceList()
{
    TPrintDocument print;
    BuildPriceListPrint(print, FCompany, EditedList());
    // Without a PrintProc the document is still built and the result is still true.
    if (PrintProc)
        PrintProc(print);
    return true;
}
