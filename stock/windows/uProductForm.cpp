/*
 * Runs the card dialog for one catalogue item, goods, a service or a set, on tabs that are shown
 * or hidden by its kind and the user's rights. Plain fields are filled from FProduct and go back
 * to the repository together in Save. Component and unit rows are stored at once, so they need an
 * item with an id, which EnsureSaved obtains by offering to save first. After a stored change the
 * matching Load method rereads the rows and refreshes the grid, the info text and the buttons.
 * FCanEdit gates the changes, and FUpdatingPrices stops the linked price fields from answering
 * each other.
 */
#include "stock/windows/uProductForm.h"

#include "stock/uStockFifo.h"
#include "stock/windows/uProductComponentForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppGrid.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppReasonForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// These values are column indexes, so their order must match the order in which the constructor
// adds the columns of the components grid. A column inserted in one place only would shift the
// values after it under the wrong captions.
enum { pccId, pccPosition, pccCode, pccName, pccKind, pccQuantity, pccUnit, pccVat, pccNet, pccValue, pccCost, pccStock };
// Column indexes of the units grid, bound to the constructor's order of adding columns in the same
// way.
enum { pucId, pucPosition, pucName, pucFactor, pucDescription, pucGtin };
// Column indexes of the movements grid, again in the order the constructor adds them. pmcId
// carries the id of the document behind the movement.
enum {
    pmcId, pmcDate, pmcNumber, pmcKind, pmcIncome, pmcOutcome, pmcBalance, pmcPrice, pmcSource, pmcDescription, pmcWarehouse
};

const QString ProductReadOnlyNote = QStringLiteral("Tylko podgląd - brak uprawnienia do zmian kartoteki.");

// Called while the arguments of the base class constructor are evaluated, so a null repository
// throws before any window is built and before the constructor body calls the repository.
TProduct RequireCardRepository(TProductRepository* ARepository, const TProduct& AProduct)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno pozycji kartoteki wymaga repozytorium."));
    return AProduct;
}

// An editor's double as four decimals, ties to even.
Currency CardEditorValue(const TNumberEdit* AEdit)
{
    return Currency::FromDouble(AEdit->AsDouble(), TRoundingMode::HalfEven);
}

// The position in this list matters as much as the text: the combo index is converted to and from
// it when the card is filled and read back.
QStringList GtuCodeList()
{
    QStringList codes;
    // Padding to two digits with zeros gives GTU_01 for 1 and GTU_13 for 13. The stored code is
    // looked up by this exact text, so the padding must stay.
    for (int i = 1; i <= 13; ++i)
        codes << QStringLiteral("GTU_%1").arg(i, 2, 10, QLatin1Char('0'));
    return codes;
}

// A width of 0, used here for the Id columns, turns on the last flag of AddGridColumn. An empty
// format leaves the column's default display.
TGridColumn* AddCardColumn(TGridTableView* AView, const QString& ACaption, TGridValueType AType, int AWidth, const QString& AFormat = QString())
{
    TGridColumn* column = AddGridColumn(AView, ACaption, AType, AWidth, AWidth == 0);
    if (!AFormat.isEmpty())
        SetColumnDisplayFormat(column, AFormat);
    return column;
}

// The # places are optional, so a quantity of 2 shows no decimals and 0.125 shows three, up to the
// four that CardEditorValue keeps.
const QString CardQuantityFormat = QStringLiteral(",0.####");

} // namespace

// Keeps the order of ProductVatRates, because SelectedVatRate uses the combo's index directly as
// an index into that list. Sorting or filtering the captions here would pair them with the wrong
// rates.
QStringList ProductVatCaptions()
{
    QStringList captions;
    for (const QString& code : ProductVatRates())
        captions << VatRateCaption(code);
    return captions;
}

// The leading "(brak)" entry shifts the codes by one: GTU_01 sits at index 1 and GTU_13 at 13.
// FillControls adds that one and EditedProduct takes it off again.
QStringList ProductGtuItems()
{
    return QStringList{QStringLiteral("(brak)")} + GtuCodeList();
}

// Id 0 means the item is not stored yet, so the title then names the kind being created instead of
// a code. Goods are covered by the default branch.
QString TfrmProduct::WindowTitle(const TProduct& AProduct)
{
    if (AProduct.Id != 0)
        return ProductKindName(AProduct.Kind) + QStringLiteral(" ") + AProduct.Code;
    switch (AProduct.Kind) {
    case TProductKind::pkService:
        return QStringLiteral("Nowa usługa");
    case TProductKind::pkSet:
        return QStringLiteral("Nowy zestaw");
    default:
        return QStringLiteral("Nowy towar");
    }
}

// The order of the steps matters: controls are built, filled and locked by rights first, then
// handlers are connected, and the lists are loaded last, when tab visibility is already settled.
TfrmProduct::TfrmProduct(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProduct& AProduct,
                         const TProductAccess& AAccess)
    : TAppCodeForm(AOwner, WindowTitle(RequireCardRepository(ARepository, AProduct)), StockCompanySubtitle(ACompany)),
      FRepository(ARepository), FCompany(ACompany), FProduct(AProduct), FAccess(AAccess)
{
    // A new item needs the right to add, a stored one the right to edit. Save decides this again
    // once a new item has become a stored one.
    FCanEdit = FProduct.Id != 0 ? FAccess.CanEditProducts() : FAccess.CanAddProducts();
    // The lambda reads the members when it is called, so an item saved from within the open dialog
    // reaches the component editor with its new id and the current FCanEdit.
    ComponentEditor = [this](TProductComponent& AComponent) {
        return TfrmProductComponent::Execute(FRepository, FCompany, FProduct, AComponent, FCanEdit, FAccess.CanViewStock());
    };
    Confirm = StockConfirm(QStringLiteral("Składniki"), false, QStringLiteral("Usuń"));
    ConfirmSave = StockConfirm(QStringLiteral("Zapis pozycji"), true, QStringLiteral("Zapisz"));

    const TProductKind kind = FProduct.Kind;
    const bool set = kind == TProductKind::pkSet;
    resize(900, height());
    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);

    // "Dane"
    FDataTab = AddGroup(FTabs, QStringLiteral("Dane"));
    FDataTab->setObjectName(QStringLiteral("tabData"));
    FKindInfo = AddLabel(FDataTab, QString(), true);
    TLayoutGroup* row = AddPanel(FDataTab, TLayoutDirection::Horizontal);
    FCode = AddText(row, QStringLiteral("Kod (indeks):"), 50, 160);
    FCode->setToolTip(QStringLiteral("Kod pozycji - unikalny w kartotece firmy (indeks na fakturze, wyszukiwanie)"));
    FName = AddText(row, QStringLiteral("Nazwa:"), 512);
    row = AddPanel(FDataTab, TLayoutDirection::Horizontal);
    FUnit = AddText(row, QStringLiteral("Jednostka miary:"), 20, 90);
    FGroup = AddCombo(row, QStringLiteral("Grupa:"), FRepository->GetGroups(FCompany.Id), 220);
    FGroup->setEditable(true);
    // A combo box has a line edit only once it is editable, so the length limit has to follow
    // setEditable.
    if (FGroup->lineEdit())
        FGroup->lineEdit()->setMaxLength(100);
    FActive = AddCheck(row, QStringLiteral("Aktywna (na listach wyboru)"));
    FDescription = AddMemo(FDataTab, QStringLiteral("Opis:"), 70);
    LimitMemoLength(FDescription, 1000);

    // "Ceny i VAT"
    FPricesTab = AddGroup(FTabs, QStringLiteral("Ceny i VAT"));
    FPricesTab->setObjectName(QStringLiteral("tabPrices"));
    TLayoutGroup* sale = AddGroup(FPricesTab, QStringLiteral("Cena sprzedaży"));
    row = AddPanel(sale, TLayoutDirection::Horizontal);
    FVatRate = AddCombo(row, QStringLiteral("Stawka VAT:"), ProductVatCaptions(), 90);
    FNetPrice = AddNumber(row, QStringLiteral("Netto:"), 2, 120);
    FGrossPrice = AddNumber(row, QStringLiteral("Brutto:"), 2, 120);
    row = AddPanel(sale, TLayoutDirection::Horizontal);
    FFromGross = AddCheck(row, QStringLiteral("Stała cena brutto (netto wyliczane ze stawki VAT)"));
    FFromComponentsButton = AddButton(row, QStringLiteral("Cena ze składników"), TAppIcon::aiBilling, [this] { PriceFromComponents(); });
    FPriceInfo = AddLabel(sale, QString(), true);
    FPriceInfo->setObjectName(QStringLiteral("lblPriceInfo"));
    TLayoutGroup* purchase = AddGroup(FPricesTab, QStringLiteral("Zakup i wycena"));
    // Four decimals here against two for the sale prices; CardEditorValue keeps four, so none of
    // the digits entered are lost on the way to the product.
    FPurchasePrice = AddNumber(purchase, QStringLiteral("Cena zakupu netto:"), 4, 130);
    AddLabel(purchase, QStringLiteral("Wycena stanu i remanentu; ustawiają ją też przyjęcia (PW, PZ) i kompletacja."), true);
    TLayoutGroup* marks = AddGroup(FPricesTab, QStringLiteral("Oznaczenia na fakturze i w JPK"));
    row = AddPanel(marks, TLayoutDirection::Horizontal);
    FGtu = AddCombo(row, QStringLiteral("GTU:"), ProductGtuItems(), 110);
    FPkwiu = AddText(row, QStringLiteral("PKWiU:"), 50, 130);
    FCn = AddText(row, QStringLiteral("CN:"), 50, 110);
    FGtin = AddText(row, QStringLiteral("GTIN (EAN):"), 20, 150);

    // Composition or recipe
    FComponentsTab = AddGroup(FTabs, set ? QStringLiteral("Skład zestawu") : QStringLiteral("Receptura (kompletacja)"));
    FComponentsTab->setObjectName(QStringLiteral("tabComponents"));
    TLayoutGroup* buttons = AddPanel(FComponentsTab, TLayoutDirection::Flow);
    FComponentAddButton = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddComponent(); });
    FComponentEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditComponent(); });
    FComponentDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteComponent(); });
    FComponentUpButton = AddButton(buttons, QStringLiteral("W górę"), TAppIcon::aiPrior, [this] { MoveComponent(-1); });
    FComponentDownButton = AddButton(buttons, QStringLiteral("W dół"), TAppIcon::aiNext, [this] { MoveComponent(1); });
    FComponentsView = AddGrid(FComponentsTab, 220);
    SetupReadOnlyGrid(FComponentsView);
    FComponentsView->setObjectName(QStringLiteral("grdComponents"));
    AddCardColumn(FComponentsView, QStringLiteral("Id"), TGridValueType::Integer, 0);
    AddCardColumn(FComponentsView, QStringLiteral("Lp."), TGridValueType::Integer, 40);
    AddCardColumn(FComponentsView, QStringLiteral("Kod"), TGridValueType::String, 100);
    AddCardColumn(FComponentsView, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddCardColumn(FComponentsView, QStringLiteral("Rodzaj"), TGridValueType::String, 70);
    AddCardColumn(FComponentsView, QStringLiteral("Ilość"), TGridValueType::Float, 80, CardQuantityFormat);
    AddCardColumn(FComponentsView, QStringLiteral("J.m."), TGridValueType::String, 50);
    AddCardColumn(FComponentsView, QStringLiteral("VAT"), TGridValueType::String, 50);
    AddCardColumn(FComponentsView, QStringLiteral("Cena netto"), TGridValueType::Currency, 90, QStringLiteral(",0.00"));
    AddCardColumn(FComponentsView, QStringLiteral("Wartość"), TGridValueType::Currency, 90, QStringLiteral(",0.00"));
    AddCardColumn(FComponentsView, QStringLiteral("Koszt"), TGridValueType::Currency, 90, QStringLiteral(",0.00##"));
    // The column is hidden rather than left out, so pccStock stays a valid index and
    // LoadComponents can fill the rows without asking about the right.
    TGridColumn* componentStock = AddCardColumn(FComponentsView, QStringLiteral("Stan"), TGridValueType::Float, 80, CardQuantityFormat);
    componentStock->SetVisible(FAccess.CanViewStock());
    SetGridStretchColumn(FComponentsView, pccName);
    FComponentsInfo = AddLabel(FComponentsTab, QString(), true);
    FComponentsInfo->setObjectName(QStringLiteral("lblComponentsInfo"));

    // "Jednostki"
    FUnitsTab = AddGroup(FTabs, QStringLiteral("Jednostki"));
    FUnitsTab->setObjectName(QStringLiteral("tabUnits"));
    FUnitsView = AddGrid(FUnitsTab, 160);
    SetupReadOnlyGrid(FUnitsView);
    FUnitsView->setObjectName(QStringLiteral("grdUnits"));
    AddCardColumn(FUnitsView, QStringLiteral("Id"), TGridValueType::Integer, 0);
    AddCardColumn(FUnitsView, QStringLiteral("Lp."), TGridValueType::Integer, 40);
    AddCardColumn(FUnitsView, QStringLiteral("Jednostka"), TGridValueType::String, 120);
    AddCardColumn(FUnitsView, QStringLiteral("Przelicznik"), TGridValueType::Float, 100, CardQuantityFormat);
    AddCardColumn(FUnitsView, QStringLiteral("Opis"), TGridValueType::String, 220);
    AddCardColumn(FUnitsView, QStringLiteral("GTIN"), TGridValueType::String, 140);
    TLayoutGroup* editors = AddPanel(FUnitsTab, TLayoutDirection::Flow);
    // One set of editors serves both adding and updating. AddUnit and UpdateUnit read the same
    // three fields and differ only in the id they pass on.
    FUnitName = AddText(editors, QStringLiteral("Jednostka:"), 20, 100);
    // The factor says how many base units make one of this unit, so a carton holding 12 pieces
    // gets 12.
    FUnitFactor = AddNumber(editors, QStringLiteral("Przelicznik (jedn. podst.):"), 4, 110);
    FUnitGtin = AddText(editors, QStringLiteral("GTIN:"), 20, 140);
    buttons = AddPanel(FUnitsTab, TLayoutDirection::Flow);
    FUnitAddButton = AddButton(buttons, QStringLiteral("Dodaj jednostkę"), TAppIcon::aiAdd, [this] { AddUnit(); });
    FUnitUpdateButton = AddButton(buttons, QStringLiteral("Zapisz zmiany"), TAppIcon::aiSave, [this] { UpdateUnit(); });
    FUnitDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteUnit(); });
    FUnitsInfo = AddLabel(FUnitsTab, QString(), true);
    FUnitsInfo->setObjectName(QStringLiteral("lblUnitsInfo"));

    // "Stan i obroty"
    FStockTab = AddGroup(FTabs, QStringLiteral("Stan i obroty"));
    FStockTab->setObjectName(QStringLiteral("tabStock"));
    row = AddPanel(FStockTab, TLayoutDirection::Horizontal);
    FMinStock = AddNumber(row, QStringLiteral("Stan minimalny:"), 4, 120);
    FStockInfo = AddLabel(row, QString());
    FStockInfo->setObjectName(QStringLiteral("lblStockInfo"));
    FTrackBatches = AddCheck(FStockTab, QStringLiteral("Ewidencja partii - numer partii i data ważności przyjęć, wydanie od najkrótszej daty ważności"));
    FTrackBatches->setToolTip(QStringLiteral("Przy przyjęciu podaje się numer partii i datę ważności („Partia...” w dokumencie); wydanie zdejmuje "
                                             "najpierw partie z najkrótszą datą ważności (można wskazać partię). Wycena zawsze według partii (FIFO)."));
    FMovementsView = AddGrid(FStockTab, 220);
    SetupReadOnlyGrid(FMovementsView);
    FMovementsView->setObjectName(QStringLiteral("grdMovements"));
    AddCardColumn(FMovementsView, QStringLiteral("Id"), TGridValueType::Integer, 0);
    AddGridDateColumn(FMovementsView, QStringLiteral("Data"), 80);
    AddCardColumn(FMovementsView, QStringLiteral("Dokument"), TGridValueType::String, 100);
    AddCardColumn(FMovementsView, QStringLiteral("Rodzaj"), TGridValueType::String, 150);
    AddCardColumn(FMovementsView, QStringLiteral("Przychód"), TGridValueType::Float, 80, CardQuantityFormat);
    AddCardColumn(FMovementsView, QStringLiteral("Rozchód"), TGridValueType::Float, 80, CardQuantityFormat);
    // This is a balance after each movement, so adding the rows up would give a meaningless total,
    // unlike the income and outcome columns.
    ExcludeFromAutoSummary(AddCardColumn(FMovementsView, QStringLiteral("Stan"), TGridValueType::Float, 80, CardQuantityFormat));
    AddCardColumn(FMovementsView, QStringLiteral("Cena"), TGridValueType::Currency, 90, QStringLiteral(",0.00##"));
    AddCardColumn(FMovementsView, QStringLiteral("Faktura"), TGridValueType::String, 120);
    AddCardColumn(FMovementsView, QStringLiteral("Opis"), TGridValueType::String, 160);
    TGridColumn* warehouse = AddCardColumn(FMovementsView, QStringLiteral("Magazyn"), TGridValueType::String, 140);
    // Decided once, when the form is built; reloading the movements fills the column but does not
    // change its visibility.
    warehouse->SetVisible(FRepository->UsesWarehouses(FCompany.Id));

    // The dialog closes only when Save succeeds. Closing is kept out of Save itself, because
    // EnsureSaved calls it too and the dialog must then stay open for the row being added.
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            accept();
    });
    FSaveButton->setDefault(true);
    // Cancelling drops only the field edits not yet saved. Rows already stored, and an item saved
    // through EnsureSaved, remain.
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    FillControls();
    if (kind == TProductKind::pkGoods)
        FKindInfo->setText(QStringLiteral("Towar - ma stan magazynowy. Może mieć recepturę (zakładka „Receptura”): kompletacja zużywa składniki i "
                                          "przyjmuje towar."));
    else if (kind == TProductKind::pkService)
        FKindInfo->setText(QStringLiteral("Usługa - bez stanu magazynowego i bez składników."));
    else
        FKindInfo->setText(QStringLiteral("Zestaw - sprzedawany jako całość: jedna pozycja faktury z nazwą, ceną i stawką VAT zestawu. Przy "
                                          "wydaniu ze sprzedaży ze stanu schodzą jego składniki towarowe."));
    auto* tabs = qobject_cast<QTabWidget*>(FTabs->Content());
    // A service has no composition, a set has no alternative units, and stock applies to goods and
    // needs its own right. This must run before LoadMovements, which checks whether the stock tab
    // is visible to decide if it queries at all.
    tabs->setTabVisible(tabs->indexOf(FComponentsTab), kind != TProductKind::pkService);
    tabs->setTabVisible(tabs->indexOf(FUnitsTab), !set);
    tabs->setTabVisible(tabs->indexOf(FStockTab), kind == TProductKind::pkGoods && FAccess.CanViewStock());
    SetControlVisible(FFromComponentsButton, set);
    ApplyRights();
    if (!FCanEdit)
        SetStatus(ProductReadOnlyNote);

    BindGridActions(FComponentsView, {[this] { EditComponent(); }, nullptr, nullptr});
    FComponentsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateComponentButtons(); };
    FUnitsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UnitSelected(); };
    // Connected after FillControls, so showing the stored prices does not recalculate them. From
    // here on, code that sets prices must raise FUpdatingPrices itself.
    connect(FNetPrice, &TNumberEdit::ValueChanged, this, [this] { NetPriceChanged(); });
    connect(FGrossPrice, &TNumberEdit::ValueChanged, this, [this] { GrossPriceChanged(); });
    connect(FVatRate, &QComboBox::currentIndexChanged, this, [this] { VatRateChanged(); });

    // Passing 0 asks for no particular row: the loader keeps the focused one if there is one and
    // otherwise takes the first.
    LoadComponents(0);
    LoadUnits(0);
    LoadMovements();
    UpdatePriceInfo();
}

// The result of exec is ignored on purpose: a user may save a new item through EnsureSaved and
// then cancel, and the item is stored all the same. WasSaved reports that, and AProduct is left
// untouched when nothing was saved.
bool TfrmProduct::Execute(TProductRepository* ARepository, const TCompany& ACompany, TProduct& AProduct, const TProductAccess& AAccess)
{
    TfrmProduct form(nullptr, ARepository, ACompany, AProduct, AAccess);
    form.exec();
    if (!form.WasSaved())
        return false;
    AProduct = form.Product();
    return true;
}

// A new item starts at its code; for a stored one the cursor goes to the name.
QWidget* TfrmProduct::InitialFocus() { return FProduct.Id != 0 ? FName : FCode; }

// Shows a given pair of prices as it is. Without the flag, writing the gross price in fixed-gross
// mode would trigger GrossPriceChanged and replace the net price set one line earlier.
void TfrmProduct::SetPrices(Currency ANet, Currency AGross)
{
    FUpdatingPrices = true;
    FNetPrice->SetValue(ANet.ToDouble());
    FGrossPrice->SetValue(AGross.ToDouble());
    FUpdatingPrices = false;
}

void TfrmProduct::FillControls()
{
    FCode->setText(FProduct.Code);
    FName->setText(FProduct.Name);
    FUnit->setText(FProduct.UnitName);
    // findText gives -1 for a group missing from the list, which clears the selection. The text is
    // set afterwards, because changing the index also changes the edit text and would wipe it.
    FGroup->setCurrentIndex(FGroup->findText(FProduct.Group));
    FGroup->setEditText(FProduct.Group);
    FActive->setChecked(FProduct.Active);
    FDescription->setPlainText(FProduct.Description);
    // The flag covers the whole block because FFromGross is set last; a connected handler reacting
    // earlier would choose the direction of the calculation by the previous mode.
    FUpdatingPrices = true;
    // A rate missing from the list gives -1 and leaves the combo without a selection.
    // SelectedVatRate then returns an empty code and EditedProduct keeps the rate the product
    // already had.
    FVatRate->setCurrentIndex(ProductVatRates().indexOf(FProduct.VatRate));
    FNetPrice->SetValue(FProduct.NetPrice.ToDouble());
    FGrossPrice->SetValue(FProduct.GrossPrice.ToDouble());
    FFromGross->setChecked(FProduct.FromGross);
    FUpdatingPrices = false;
    // No match gives -1, which maps to entry 0, "(brak)". GTU_05 is found at 4 and selects entry
    // 5.
    const int gtu = GtuCodeList().indexOf(FProduct.Gtu);
    FGtu->setCurrentIndex(gtu < 0 ? 0 : gtu + 1);
    FPkwiu->setText(FProduct.Pkwiu);
    FCn->setText(FProduct.Cn);
    FGtin->setText(FProduct.Gtin);
    FPurchasePrice->SetValue(FProduct.PurchasePrice.ToDouble());
    FMinStock->SetValue(FProduct.MinStock.ToDouble());
    FTrackBatches->setChecked(FProduct.TrackBatches);
}

// Covers only controls that depend on the right alone. The component and unit buttons also depend
// on the selected row, so UpdateComponentButtons and UnitSelected handle them. Save calls this
// again because FCanEdit can change there.
void TfrmProduct::ApplyRights()
{
    for (QWidget* control : std::initializer_list<QWidget*>{FCode, FName, FUnit, FGroup, FActive, FDescription, FVatRate, FNetPrice, FGrossPrice,
                                                            FFromGross, FPurchasePrice, FGtu, FPkwiu, FCn, FGtin, FMinStock,
                                                            FFromComponentsButton, FSaveButton, FTrackBatches})
        SetControlEnabled(control, FCanEdit);
}

// Returns the rate code, not its caption. An empty result means nothing is selected, and callers
// then skip the calculation or keep the old rate.
QString TfrmProduct::SelectedVatRate() const
{
    const int index = FVatRate->currentIndex();
    const QStringList rates = ProductVatRates();
    return index >= 0 && index < rates.size() ? rates[index] : QString();
}

// Works only in net mode, where gross is the derived price: 100.00 net at 23% fills in 123.00. In
// fixed-gross mode, or with no rate selected, typing a net price changes nothing else.
void TfrmProduct::NetPriceChanged()
{
    if (FUpdatingPrices || FFromGross->isChecked() || SelectedVatRate().isEmpty())
        return;
    FUpdatingPrices = true;
    FGrossPrice->SetValue(GrossFromNet(CardEditorValue(FNetPrice), SelectedVatRate()).ToDouble());
    FUpdatingPrices = false;
}

// The mirror of NetPriceChanged for fixed-gross mode: 123.00 gross at 23% gives 100.00 net. The
// two handlers test FFromGross the opposite way, so only one of them can act at a time.
void TfrmProduct::GrossPriceChanged()
{
    if (FUpdatingPrices || !FFromGross->isChecked() || SelectedVatRate().isEmpty())
        return;
    FUpdatingPrices = true;
    FNetPrice->SetValue(NetFromGross(CardEditorValue(FGrossPrice), SelectedVatRate()).ToDouble());
    FUpdatingPrices = false;
}

void TfrmProduct::VatRateChanged()
{
    if (FUpdatingPrices)
        return;
    // A new rate recalculates the derived price and leaves the fixed one alone. With gross fixed
    // at 123.00, moving from 23% to a zero rate raises net from 100.00 to 123.00; in net mode the
    // net price stays and gross moves.
    if (FFromGross->isChecked())
        GrossPriceChanged();
    else
        NetPriceChanged();
    UpdatePriceInfo();
}

// Depends on both the selected rate and FComponents, so it has to run after either changes;
// VatRateChanged and LoadComponents both call it.
void TfrmProduct::UpdatePriceInfo()
{
    QString text;
    const QString code = SelectedVatRate();
    if (FProduct.Kind == TProductKind::pkSet) {
        text = Format(QStringLiteral("Wartość składników (ceny sprzedaży netto): %s."), FormatPrice(ComponentsNetValue(FComponents)));
        if (!code.isEmpty() && ComponentsHaveOtherVatRate(FComponents, code))
            text += QStringLiteral(" Składniki mają inne stawki VAT niż zestaw - zestaw sprzedawany jako całość ma jedną stawkę; ") +
                    QStringLiteral("sprawdź, czy to świadczenie złożone (inaczej sprzedaj składniki osobno).");
    }
    // Several codes can mean zero percent. Those beginning with 0 are an actual zero rate and get
    // no note; the remaining ones are the rates without tax the note speaks of.
    if (!code.isEmpty() && VatRatePercent(code) == 0 && !code.startsWith(QLatin1Char('0'))) {
        text += QStringLiteral(" Stawka bez podatku - cena brutto równa netto.");
        // The note starts with a space so that it can follow the text for a set. When it stands
        // alone, trimming removes that space.
        text = text.trimmed();
    }
    FPriceInfo->setText(text);
    SetControlVisible(FPriceInfo, !text.isEmpty());
}

QString TfrmProduct::PriceInfoText() const { return FPriceInfo->text(); }
QString TfrmProduct::ComponentsInfoText() const { return FComponentsInfo->text(); }
QString TfrmProduct::UnitsInfoText() const { return FUnitsInfo->text(); }
QString TfrmProduct::StockInfoText() const { return FStockInfo->text(); }

// Fills in prices on the form only; nothing is stored until Save, as the status line tells the
// user.
void TfrmProduct::PriceFromComponents()
{
    if (!FCanEdit || FProduct.Kind != TProductKind::pkSet)
        return;
    const Currency value = ComponentsNetValue(FComponents);
    const QString code = SelectedVatRate();
    FUpdatingPrices = true;
    // The net price becomes the source here, so fixed-gross mode has to go. Left on, the next
    // change of the rate would derive net from gross and lose the sum of the components.
    FFromGross->setChecked(false);
    FNetPrice->SetValue(value.ToDouble());
    // Without a selected rate gross cannot be derived, so the field keeps its previous value.
    if (!code.isEmpty())
        FGrossPrice->SetValue(GrossFromNet(value, code).ToDouble());
    FUpdatingPrices = false;
    SetStatus(Format(QStringLiteral("Cena netto zestawu = suma wartości składników: %s. Zapisz, aby zachować cenę."), FormatPrice(value)));
}

TProduct TfrmProduct::EditedProduct() const
{
    // Starts from a copy of FProduct, so the id, the kind and whatever else has no control on the
    // form survive the save.
    TProduct p = FProduct;
    p.Code = FCode->text();
    p.Name = FName->text();
    p.UnitName = FUnit->text();
    p.Group = FGroup->currentText();
    p.Active = FActive->isChecked();
    p.Description = FDescription->toPlainText();
    const QString code = SelectedVatRate();
    // An empty code means no selection, not a wish to clear the rate, so the copied rate stays.
    if (!code.isEmpty())
        p.VatRate = code;
    p.NetPrice = CardEditorValue(FNetPrice);
    p.GrossPrice = CardEditorValue(FGrossPrice);
    p.FromGross = FFromGross->isChecked();
    p.PurchasePrice = CardEditorValue(FPurchasePrice);
    // Index 0 is "(brak)" and -1 is no selection; both give an empty code. Index 5 takes element
    // 4, which is GTU_05.
    const int gtu = FGtu->currentIndex();
    p.Gtu = gtu >= 1 ? GtuCodeList().value(gtu - 1) : QString();
    p.Pkwiu = FPkwiu->text();
    p.Cn = FCn->text();
    p.Gtin = FGtin->text();
    p.MinStock = CardEditorValue(FMinStock);
    p.TrackBatches = FTrackBatches->isChecked();
    // The rows come from the last load rather than from the grid, so validation sees the
    // composition as it is stored.
    p.Components = FComponents;
    return NormalizeProduct(p);
}

// Finds the control to focus for a failed field and the tab it lives on. The first switch handles
// the data and stock tabs and leaves the rest to the second, which handles prices: pdfGtin passes
// the first and ends at FGtin on the prices tab. An unknown field gives a null control with the
// data tab, so APage is set on every path.
QWidget* TfrmProduct::FieldControl(TProductField AField, TLayoutGroup*& APage) const
{
    APage = FDataTab;
    switch (AField) {
    case TProductField::pdfCode:
        return FCode;
    case TProductField::pdfName:
        return FName;
    case TProductField::pdfUnit:
        return FUnit;
    case TProductField::pdfGroup:
        return FGroup;
    case TProductField::pdfDescription:
        return FDescription;
    case TProductField::pdfMinStock:
        APage = FStockTab;
        return FMinStock;
    default:
        break;
    }
    APage = FPricesTab;
    switch (AField) {
    case TProductField::pdfVatRate:
        return FVatRate;
    case TProductField::pdfPrice:
        return FNetPrice;
    case TProductField::pdfPurchasePrice:
        return FPurchasePrice;
    case TProductField::pdfGtu:
        return FGtu;
    case TProductField::pdfPkwiu:
        return FPkwiu;
    case TProductField::pdfCn:
        return FCn;
    case TProductField::pdfGtin:
        return FGtin;
    default:
        APage = FDataTab;
        return nullptr;
    }
}

// Expects one of the pages added to FTabs. A tab hidden for the item's kind or for lack of rights
// still exists as a page, so its controls can be read and written.
bool TfrmProduct::IsTabShown(TLayoutGroup* APage) const
{
    auto* tabs = qobject_cast<QTabWidget*>(FTabs->Content());
    return tabs->isTabVisible(tabs->indexOf(APage));
}

TLayoutGroup* TfrmProduct::CurrentTab() const
{
    return qobject_cast<TLayoutGroup*>(qobject_cast<QTabWidget*>(FTabs->Content())->currentWidget());
}

// A hidden page is not brought to the front; the current tab then simply stays.
void TfrmProduct::ShowTab(TLayoutGroup* APage)
{
    if (IsTabShown(APage))
        qobject_cast<QTabWidget*>(FTabs->Content())->setCurrentWidget(APage);
}

bool TfrmProduct::Save()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Tylko podgląd - zmiany kartoteki są zablokowane."), true);
        return false;
    }
    // The edited copy goes through validation and storage, and FProduct takes it over only after
    // both succeed. A refused or failed save therefore leaves FProduct as it was, with the user's
    // input still in the controls.
    TProduct p = EditedProduct();
    const TProductValidationResult check = ValidateProduct(p);
    if (!check.IsValid()) {
        SetStatus(check.Message, true);
        TLayoutGroup* page = nullptr;
        QWidget* control = FieldControl(check.Field, page);
        // The page is switched before the focus is set, so the field in error is on screen when
        // the cursor lands in it. The control may be null for a field without one, but the message
        // is shown either way.
        ShowTab(page);
        if (control)
            control->setFocus();
        return false;
    }
    if (!CatchStockErrors(*this, [&] { FRepository->SaveProduct(p, FAccess.UserName); }))
        return false;
    FProduct = p;
    FWasSaved = true;
    // The item is stored now, so the right to edit decides. A user who may only add ends up with a
    // read-only card after the first save, which is why ApplyRights follows.
    FCanEdit = FAccess.CanEditProducts();
    SetTitle(WindowTitle(FProduct), StockCompanySubtitle(FCompany));
    setWindowTitle(WindowTitle(FProduct));
    // Shows the prices as normalized for saving, through SetPrices so that neither is derived
    // again from the other.
    SetPrices(FProduct.NetPrice, FProduct.GrossPrice);
    ApplyRights();
    SetStatus(Format(QStringLiteral("Zapisano: %s."), FProduct.Caption()));
    // The lists are read by product id, so for an item just created this is the first real load.
    // It also replaces the hints asking to save first.
    LoadComponents(0);
    LoadUnits(0);
    LoadMovements();
    return true;
}

// Composition

void TfrmProduct::LoadComponents(int ASelectId)
{
    // The focused id has to be read before the rows are refilled, as it is what lets a plain
    // reload return to the same component.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FComponentsView, pccId);
    // An unsaved item has no rows to ask for and a service never has any, so both get an empty
    // list without a query.
    FComponents = FProduct.Id != 0 && FProduct.Kind != TProductKind::pkService ? FRepository->GetComponents(FProduct.Id) : TProductComponents();
    // FProduct is kept in step because it is what the component editor receives as the parent, and
    // what EditedProduct copies.
    FProduct.Components = FComponents;
    FProduct.ComponentCount = ProductComponentCount(FComponents);
    FComponentsView->BeginUpdate();
    SetGridRowCount(FComponentsView, ProductComponentCount(FComponents));
    for (int i = 0; i < FComponents.size(); ++i) {
        const TProductComponent& c = FComponents[i];
        const bool goods = c.Kind == TProductKind::pkGoods;
        SetGridValue(FComponentsView, i, pccId, c.Id);
        SetGridValue(FComponentsView, i, pccPosition, c.Position);
        SetGridValue(FComponentsView, i, pccCode, c.Code);
        SetGridValue(FComponentsView, i, pccName, c.Name);
        SetGridValue(FComponentsView, i, pccKind, ProductKindName(c.Kind));
        SetGridValue(FComponentsView, i, pccQuantity, QVariant::fromValue(c.Quantity));
        SetGridValue(FComponentsView, i, pccUnit, c.UnitName);
        SetGridValue(FComponentsView, i, pccVat, VatRateCaption(c.VatRate));
        SetGridValue(FComponentsView, i, pccNet, QVariant::fromValue(c.NetPrice));
        SetGridValue(FComponentsView, i, pccValue, QVariant::fromValue(c.NetValue()));
        // Cost and stock mean something only for goods. For other kinds an empty QVariant leaves
        // the cell blank, where a 0 would read as no cost or nothing in stock.
        SetGridValue(FComponentsView, i, pccCost, goods ? QVariant::fromValue(c.PurchaseValue()) : QVariant());
        SetGridValue(FComponentsView, i, pccStock, goods ? QVariant::fromValue(c.Stock) : QVariant());
    }
    FComponentsView->EndUpdate();
    FComponentsView->ClearSelection();
    // Falls back to the first row when nothing was focused or when the wanted component is no
    // longer in the list.
    if (!FComponents.isEmpty() && (ASelectId == 0 || !LocateGridRow(FComponentsView, ASelectId, pccId)))
        FComponentsView->FocusRecord(0);

    const int count = ProductComponentCount(FComponents);
    const bool set = FProduct.Kind == TProductKind::pkSet;
    QString info;
    // The id is tested first because an unsaved item also has zero components and would otherwise
    // be told to add some instead of being told to save.
    if (FProduct.Id == 0)
        info = QStringLiteral("Składniki dodaje się do zapisanej pozycji - przy „Dodaj” program zaproponuje zapis.");
    else if (count == 0)
        info = set ? QStringLiteral("Zestaw nie ma składników - dodaj towary i usługi, które go tworzą.")
                   : QStringLiteral("Towar bez receptury - dodaj składniki, aby kompletować go z innych towarów.");
    else if (set)
        info = Format(QStringLiteral("Składników: %d. Wartość składników: %s netto. Dostępne pełne zestawy (stany składników towarowych): %s."),
                      count, FormatPrice(ComponentsNetValue(FComponents)), FormatQuantity(AvailableSets(FComponents)));
    else
        info = Format(QStringLiteral("Składników: %d. Koszt składników na 1 %s: %s - po kompletacji staje się ceną zakupu towaru."), count,
                      FProduct.UnitName, FormatPrice(ComponentsPurchaseCost(FComponents)));
    FComponentsInfo->setText(info);
    UpdateComponentButtons();
    UpdatePriceInfo();
}

// Searches by id instead of using the grid's row number, so the result is right even if the grid
// shows rows in another order than FComponents. Returns -1 when no row is focused or the id is not
// in the list.
int TfrmProduct::SelectedComponentIndex() const
{
    const int id = FocusedGridInt(FComponentsView, pccId);
    return id == 0 ? -1 : IndexOfProductComponent(FComponents, id);
}

void TfrmProduct::UpdateComponentButtons()
{
    const int index = SelectedComponentIndex();
    SetControlEnabled(FComponentAddButton, FCanEdit);
    // Editing needs no right, because the component dialog gets FCanEdit and opens as a preview
    // without it.
    SetControlEnabled(FComponentEditButton, index >= 0);
    SetControlEnabled(FComponentDeleteButton, FCanEdit && index >= 0);
    // The first row cannot go up and the last cannot go down: with three rows, index 0 allows only
    // down, index 2 only up and index 1 both.
    SetControlEnabled(FComponentUpButton, FCanEdit && index > 0);
    SetControlEnabled(FComponentDownButton, FCanEdit && index >= 0 && index < FComponents.size() - 1);
}

// Makes sure the item has an id before a row is attached to it. It returns at once for a stored
// item; otherwise it asks, and agreement runs the full Save with its validation. AWhat is a plural
// noun placed into both messages.
bool TfrmProduct::EnsureSaved(const QString& AWhat)
{
    if (FProduct.Id != 0)
        return true;
    if (!FCanEdit)
        return false;
    // When the user agrees but Save fails, the method returns straight away, so the message Save
    // left in the status line is not overwritten by the hint below.
    if (ConfirmSave &&
        ConfirmSave(Format(QStringLiteral("Pozycja nie jest jeszcze zapisana, a %s można dodać tylko do zapisanej pozycji. Zapisać ją teraz?"), AWhat)))
        return Save() && FProduct.Id != 0;
    SetStatus(Format(QStringLiteral("Najpierw zapisz pozycję - %s można dodać tylko do zapisanej pozycji."), AWhat));
    return false;
}

bool TfrmProduct::AddComponent()
{
    // The right and the kind are tested before EnsureSaved, so the user is not asked to save an
    // item that could not take components anyway.
    if (!FCanEdit || FProduct.Kind == TProductKind::pkService || !EnsureSaved(QStringLiteral("składniki")) || !ComponentEditor)
        return false;
    TProductComponent row;
    // Set after EnsureSaved, since a new item has no id before it.
    row.ProductId = FProduct.Id;
    row.Quantity = Currency::FromInt(1);
    if (!ComponentEditor(row))
        return false;
    // The editor hands the stored row back through its reference, so row.Id leads the reload to
    // the row just added.
    LoadComponents(row.Id);
    SetStatus(Format(QStringLiteral("Dodano składnik %s."), row.Name));
    return true;
}

bool TfrmProduct::EditComponent()
{
    const int index = SelectedComponentIndex();
    if (index < 0 || !ComponentEditor)
        return false;
    // Works on a copy: a cancelled edit leaves FComponents and the grid as they were.
    TProductComponent row = FComponents[index];
    if (!ComponentEditor(row))
        return false;
    LoadComponents(row.Id);
    SetStatus(Format(QStringLiteral("Zapisano składnik %s."), row.Name));
    return true;
}

bool TfrmProduct::DeleteComponent()
{
    const int index = SelectedComponentIndex();
    if (!FCanEdit || index < 0)
        return false;
    // A copy, not a reference, because LoadComponents replaces the list before the name is used in
    // the status text.
    const TProductComponent row = FComponents[index];
    // A missing Confirm callback counts as a refusal, so nothing is deleted without an answer.
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć składnik %s ze składu?"), row.Name)))
        return false;
    if (!CatchStockErrors(*this, [&] { FRepository->DeleteComponent(row.Id); }))
        return false;
    // Drops the selection of the deleted row before the reload, which would otherwise take the
    // focused row as the one to return to.
    FComponentsView->ClearSelection();
    LoadComponents(0);
    SetStatus(Format(QStringLiteral("Usunięto składnik %s."), row.Name));
    return true;
}

// ADelta is -1 for up and 1 for down. Reloading with the same id keeps the moved row selected, so
// repeated clicks carry it further.
void TfrmProduct::MoveComponent(int ADelta)
{
    const int index = SelectedComponentIndex();
    if (!FCanEdit || index < 0)
        return;
    const int id = FComponents[index].Id;
    if (CatchStockErrors(*this, [&] { FRepository->MoveComponent(id, ADelta); }))
        LoadComponents(id);
}

// Units

void TfrmProduct::LoadUnits(int ASelectId)
{
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FUnitsView, pucId);
    // Sets have no alternative units, and an unsaved item has no id to ask by; both give an empty
    // list without a query.
    FUnits = FProduct.Id != 0 && FProduct.Kind != TProductKind::pkSet ? FRepository->GetUnits(FProduct.Id) : TProductUnits();
    FProduct.Units = FUnits;
    FUnitsView->BeginUpdate();
    SetGridRowCount(FUnitsView, ProductUnitCount(FUnits));
    for (int i = 0; i < FUnits.size(); ++i) {
        const TProductUnit& u = FUnits[i];
        SetGridValue(FUnitsView, i, pucId, u.Id);
        SetGridValue(FUnitsView, i, pucPosition, u.Position);
        SetGridValue(FUnitsView, i, pucName, u.Name);
        SetGridValue(FUnitsView, i, pucFactor, QVariant::fromValue(u.Factor));
        // Spells the factor out in base units, for example "1 karton = 12 szt." for a factor of
        // 12.
        SetGridValue(FUnitsView, i, pucDescription, Format(QStringLiteral("1 %s = %s %s"), u.Name, FormatQuantity(u.Factor), FProduct.UnitName));
        SetGridValue(FUnitsView, i, pucGtin, u.Gtin);
    }
    FUnitsView->EndUpdate();
    FUnitsView->ClearSelection();
    if (!FUnits.isEmpty() && (ASelectId == 0 || !LocateGridRow(FUnitsView, ASelectId, pucId)))
        FUnitsView->FocusRecord(0);
    FUnitsInfo->setText(
        FProduct.Id != 0
            ? Format(QStringLiteral("Stan, ceny w kartotece i wycena - w jednostce podstawowej (%s). Jednostkę alternatywną (np. karton, paleta) "
                                    "wybiera się w pozycjach dokumentów magazynowych, zamówień i faktur - ilość i cena przeliczają się "
                                    "przelicznikiem; GTIN jednostki rozpoznaje czytnik kodów."),
                     FProduct.UnitName)
            : QStringLiteral("Jednostki dodaje się do zapisanej pozycji - przy „Dodaj jednostkę” program zaproponuje zapis."));
    // Called directly so that the editors and buttons match the list even when it is empty and no
    // row can take the focus.
    UnitSelected();
}

int TfrmProduct::SelectedUnitIndex() const
{
    const int id = FocusedGridInt(FUnitsView, pucId);
    return id == 0 ? -1 : IndexOfProductUnit(FUnits, id);
}

void TfrmProduct::UnitSelected()
{
    const int index = SelectedUnitIndex();
    // With no row selected the editors keep their text. AddUnit relies on this for a new item: the
    // save it triggers reloads an empty list, and the unit typed beforehand must still be there to
    // be stored.
    if (index >= 0) {
        FUnitName->setText(FUnits[index].Name);
        FUnitFactor->SetValue(FUnits[index].Factor.ToDouble());
        FUnitGtin->setText(FUnits[index].Gtin);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{FUnitName, FUnitFactor, FUnitGtin, FUnitAddButton})
        SetControlEnabled(control, FCanEdit);
    SetControlEnabled(FUnitUpdateButton, FCanEdit && index >= 0);
    SetControlEnabled(FUnitDeleteButton, FCanEdit && index >= 0);
}

// Refreshes the editors whether or not the id is found, so they follow the row that is actually
// focused.
bool TfrmProduct::SelectUnit(int AId)
{
    const bool found = LocateGridRow(FUnitsView, AId, pucId);
    UnitSelected();
    return found;
}

// Shared by adding and updating; AId 0 means a new unit. Nothing is stored until ValidateUnit
// returns an empty message.
bool TfrmProduct::SaveUnitEditor(int AId)
{
    TProductUnit unit;
    unit.Id = AId;
    // Sends back the Version loaded with the row being edited. A new unit keeps the default one.
    if (const int i = IndexOfProductUnit(FUnits, AId); AId != 0 && i >= 0)
        unit.Version = FUnits[i].Version;
    unit.ProductId = FProduct.Id;
    unit.Name = FUnitName->text();
    unit.Factor = CardEditorValue(FUnitFactor);
    unit.Gtin = FUnitGtin->text();
    // The card's unsaved base unit and GTIN count.
    TProduct owner = FProduct;
    // Only this local copy takes the text from the controls; FProduct keeps the saved values until
    // the card itself is saved.
    owner.UnitName = FUnit->text();
    owner.Gtin = FGtin->text();
    const QString message = ValidateUnit(owner, unit);
    if (!message.isEmpty()) {
        SetStatus(message, true);
        // Validation returns only a text, so the field is chosen from the value: a factor of 0 or
        // less points to the factor editor, anything else to the name.
        FocusControl(unit.Factor <= Currency() ? static_cast<QWidget*>(FUnitFactor) : static_cast<QWidget*>(FUnitName));
        return false;
    }
    if (!CatchStockErrors(*this, [&] { FRepository->SaveUnit(unit); }))
        return false;
    LoadUnits(unit.Id);
    SetStatus(Format(QStringLiteral("Zapisano jednostkę %s (1 %s = %s %s)."), unit.Name, unit.Name, FormatQuantity(unit.Factor), FProduct.UnitName));
    return true;
}

// The unit is read from the editors only after EnsureSaved, as SaveUnitEditor needs the product's
// id.
bool TfrmProduct::AddUnit()
{
    if (!FCanEdit || FProduct.Kind == TProductKind::pkSet || !EnsureSaved(QStringLiteral("jednostki")))
        return false;
    return SaveUnitEditor(0);
}

bool TfrmProduct::UpdateUnit()
{
    const int index = SelectedUnitIndex();
    if (!FCanEdit || index < 0)
        return false;
    // The id comes from the selected row, so the values in the editors replace that unit instead
    // of adding another.
    return SaveUnitEditor(FUnits[index].Id);
}

bool TfrmProduct::DeleteUnit()
{
    const int index = SelectedUnitIndex();
    if (!FCanEdit || index < 0)
        return false;
    // Copied for the same reason as in DeleteComponent: the list is replaced by LoadUnits before
    // the last message is built.
    const TProductUnit unit = FUnits[index];
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć jednostkę %s (1 %s = %s %s)? Zapisane dokumenty zachowają swoją jednostkę."), unit.Name,
                                    unit.Name, FormatQuantity(unit.Factor), FProduct.UnitName)))
        return false;
    if (!CatchStockErrors(*this, [&] { FRepository->DeleteUnit(unit.Id); }))
        return false;
    FUnitsView->ClearSelection();
    LoadUnits(0);
    SetStatus(Format(QStringLiteral("Usunięto jednostkę %s."), unit.Name));
    return true;
}

// Stock

void TfrmProduct::LoadMovements()
{
    // Movements are read only when the stock tab can be seen, which spares the query for services,
    // sets and users without the right to view stock.
    const bool shown = FProduct.Id != 0 && IsTabShown(FStockTab);
    FMovements = shown ? FRepository->GetMovements(FProduct.Id) : TStockMovements();
    FMovementsView->BeginUpdate();
    SetGridRowCount(FMovementsView, int(FMovements.size()));
    for (int i = 0; i < FMovements.size(); ++i) {
        const TStockMovement& m = FMovements[i];
        SetGridValue(FMovementsView, i, pmcId, m.DocumentId);
        SetGridDate(FMovementsView, i, pmcDate, m.Date);
        SetGridValue(FMovementsView, i, pmcNumber, m.Number);
        SetGridValue(FMovementsView, i, pmcKind, StockDocumentKindName(m.Kind));
        // The sign of the quantity picks the column: 5 shows as income 5, -3 as outcome 3 with the
        // minus removed. The other cell stays blank, and a zero leaves both blank.
        SetGridValue(FMovementsView, i, pmcIncome, stockdetail::IsPositive(m.Quantity) ? QVariant::fromValue(m.Quantity) : QVariant());
        SetGridValue(FMovementsView, i, pmcOutcome, m.Quantity < Currency() ? QVariant::fromValue(-m.Quantity) : QVariant());
        SetGridValue(FMovementsView, i, pmcBalance, QVariant::fromValue(m.Balance));
        SetGridValue(FMovementsView, i, pmcPrice, QVariant::fromValue(m.Price));
        SetGridValue(FMovementsView, i, pmcSource, m.SourceNumber);
        SetGridValue(FMovementsView, i, pmcDescription, m.Description);
        SetGridValue(FMovementsView, i, pmcWarehouse, m.WarehouseName);
    }
    FMovementsView->EndUpdate();
    if (!FMovements.isEmpty())
        FMovementsView->FocusRecord(int(FMovements.size()) - 1);

    // Both start at zero, so an unsaved item shows an empty stock without asking the repository.
    Currency stock, value;
    if (FProduct.Id != 0) {
        // The -1 stands where the loop below passes a warehouse id; here the figure is for the
        // item as a whole.
        stock = FRepository->StockOf(FProduct.Id, 0, -1);
        // The value is taken from the batches rather than by multiplying the stock by the purchase
        // price on the card, which may differ from what the batches cost.
        value = StockBatchesValue(FRepository->GetBatches(FCompany.Id, FProduct.Id, -1));
    }
    QString text = Format(QStringLiteral("Stan: %s %s, wartość (partie FIFO): %s."), FormatQuantity(stock), FProduct.UnitName, FormatPrice(value));
    if (FProduct.Id != 0 && FRepository->UsesWarehouses(FCompany.Id)) {
        // Lists each warehouse once, in the order it first appears in the movements: rows from
        // warehouses 2, 1, 2 give two entries, 2 and then 1. Each entry costs one stock query, and
        // with no movements loaded the breakdown is left out.
        QList<int> seen;
        QStringList parts;
        for (const TStockMovement& m : FMovements) {
            if (seen.contains(m.WarehouseId))
                continue;
            seen << m.WarehouseId;
            parts << Format(QStringLiteral("%s: %s"), m.WarehouseName, FormatQuantity(FRepository->StockOf(FProduct.Id, 0, m.WarehouseId)));
        }
        if (!parts.isEmpty())
            text += QStringLiteral(" W magazynach - ") + parts.join(QStringLiteral(", ")) + QStringLiteral(".");
    }
    FStockInfo->setText(text);
}
