/*
 * Shows and edits a company's settings for turning source documents into ledger entries: posting
 * dates, categories, owners, and the cash desk that belongs to each fiscal device. The constructor
 * builds the controls, then loads desks, devices and values into them. Desk assignments are
 * changed in the FDevices list and drawn again by FillGrid, while the other settings live in their
 * controls until Collected reads them. Nothing is stored before Save, which validates the
 * collected settings, writes them and then tells the books context that they changed.
 */
#include "ledger/links/uKrLinkSettingsForm.h"

#include "finance/cash/uCashDeskRepository.h"
#include "fiscal/uFiscalRepository.h"
#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The values are column indexes, so their order must match the order in which the constructor adds
// the grid columns.
enum TKrDeviceColumn { kdcNo, kdcDevice, kdcName, kdcFrom, kdcTo, kdcDesk };

// Name of the row with an empty device number, whose desk applies to devices that have no
// assignment of their own.
const QString& KrCatchAllDeviceName()
{
    static const QString text = QStringLiteral("(wszystkie urządzenia bez własnego przypisania)");
    return text;
}

// Runs inside the constructor's initialiser list, because the subtitle already reads the company
// from the context before the constructor body could test the pointer.
TKrBooksContext* RequireKrSettingsContext(TKrBooksContext* AContext)
{
    if (!AContext)
        throw EArgumentNilException(QStringLiteral("Ustawienia dokumentów w księgach wymagają kontekstu ksiąg."));
    return AContext;
}

QString KrSettingsSubtitle(const TKrBooksContext* AContext)
{
    return Format(QStringLiteral("%s (NIP %s)"), AContext->Company().ShortName, AContext->Company().NipText());
}

// Categories are compared and stored in one form: " uslugi " typed by the user becomes "USLUGI".
QString KrCategoryText(const QLineEdit* AEdit) { return AEdit->text().trimmed().toUpper(); }

} // namespace

// The order at the end of the constructor matters: settings are read before the devices and
// controls that show them, and desks before the grid, which needs their names.
TfrmKrSourceSettings::TfrmKrSourceSettings(QWidget* AOwner, TKrBooksContext* AContext)
    : TAppCodeForm(AOwner, QStringLiteral("Ustawienia dokumentów w księgach"), KrSettingsSubtitle(RequireKrSettingsContext(AContext))),
      FContext(AContext)
{
    resize(760, 560);
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);

    TLayoutGroup* trade = AddGroup(tabs, QStringLiteral("Sprzedaż i zakupy"));
    TLayoutGroup* sales = AddGroup(trade, QStringLiteral("Faktury sprzedaży"));
    // The position of each entry is its meaning: LoadControls and Collected translate index 0 and
    // 1 to the date rules, so entries can't be reordered here alone.
    FSalesDate = AddCombo(sales, QStringLiteral("Data księgowania:"),
                          {QStringLiteral("data sprzedaży (memoriał)"), QStringLiteral("data wystawienia")}, 190);
    // Only the index is read back; Collected writes the bare category code, not the longer text
    // shown in the list.
    FSalesGoods = AddCombo(sales, QStringLiteral("Sprzedaż rzeczy:"),
                           {QStringLiteral("TOWARY - towary (handel)"), QStringLiteral("PRODUKTY - produkty (produkcja)")}, 230);
    FSalesServices = AddText(sales, QStringLiteral("Usługi:"), 30, 120);
    FSalesDefault = AddText(sales, QStringLiteral("Bez wskazówek:"), 30, 120);
    FReceiptInvoices = AddCheck(sales, QStringLiteral("Faktury do paragonów (FP)"));
    FPreviousProgram = AddCheck(sales, QStringLiteral("Faktury rozliczone przez poprzedni program"));
    TLayoutGroup* purchases = AddGroup(trade, QStringLiteral("Faktury zakupu"));
    // Three entries, so LoadControls takes the index straight from the stored rule. A new entry
    // needs a matching value there and in Collected.
    FPurchaseDate = AddCombo(purchases, QStringLiteral("Data księgowania:"),
                             {QStringLiteral("data zakupu / wykonania usługi (memoriał)"), QStringLiteral("data wystawienia"),
                              QStringLiteral("data wpływu")},
                             260);
    FPurchaseGoods = AddCombo(purchases, QStringLiteral("Towary:"),
                              {QStringLiteral("TOWARY - koszt przy zakupie"), QStringLiteral("MATERIALY - materiały")}, 200);
    FPurchaseDefault = AddText(purchases, QStringLiteral("Bez wskazówek:"), 30, 120);
    FNotCost = AddText(purchases, QStringLiteral("Nie jest kosztem:"), 30, 120);
    FFixedAsset = AddText(purchases, QStringLiteral("Środek trwały:"), 30, 120);
    FIntangible = AddText(purchases, QStringLiteral("Wartość niematerialna:"), 30, 120);

    TLayoutGroup* fiscal = AddGroup(tabs, QStringLiteral("Kasy fiskalne"));
    FFiscalCategory = AddText(fiscal, QStringLiteral("Rodzaj przychodu raportów z kas fiskalnych:"), 30, 120);
    TLayoutGroup* assign = AddPanel(fiscal, TLayoutDirection::Horizontal);
    // Created empty; LoadDesks fills it, with "no assignment" in the first place.
    FDesk = AddCombo(assign, QStringLiteral("Kasa gotówkowa:"), {}, 220);
    // Both buttons share one handler; the flag says whether to clear the row's desk instead of
    // taking the one chosen in the combo.
    FAssign = AddButton(assign, QStringLiteral("Przypisz"), TAppIcon::aiOk, [this] { AssignFocused(false); });
    FUnassign = AddButton(assign, QStringLiteral("Usuń przypisanie"), TAppIcon::aiDelete, [this] { AssignFocused(true); });
    FGrid = AddGrid(fiscal, 160);
    FGrid->setObjectName(QStringLiteral("grdDevices"));
    SetupReadOnlyGrid(FGrid);
    AddGridColumn(FGrid, QStringLiteral("Nr"), TGridValueType::Integer, 40);
    AddGridColumn(FGrid, QStringLiteral("Urządzenie (numer unikatowy)"), TGridValueType::String, 160);
    AddGridColumn(FGrid, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddGridDateColumn(FGrid, QStringLiteral("Pracuje od"), 90);
    AddGridDateColumn(FGrid, QStringLiteral("Pracuje do"), 90);
    AddGridColumn(FGrid, QStringLiteral("Kasa gotówkowa"), TGridValueType::String, 200);
    // Enter and a double click on a row assign the chosen desk, as "Przypisz" does.
    BindGridActions(FGrid, {[this] { AssignFocused(false); }, nullptr, nullptr});
    AddLabel(fiscal,
             QStringLiteral("Utarg z raportu dobowego trafia na analitykę kasy gotówkowej przypisanej do urządzenia (100-<kasa>). Firma z "
                            "kasami gotówkowymi bez przypisania urządzenia - błąd dekretacji z podpowiedzią."),
             true);

    TLayoutGroup* other = AddGroup(tabs, QStringLiteral("Bank, amortyzacja i płace"));
    FOwners = AddText(other, QStringLiteral("Wspólnicy (wpłaty i wypłaty własne z wyciągu; średnik rozdziela):"), 1000);
    // Index 1 stands for the tax plan in both LoadControls and Collected; every other index means
    // the balance sheet plan.
    FDepreciation = AddCombo(other, QStringLiteral("Amortyzacja do ksiąg:"),
                             {QStringLiteral("plan bilansowy w latach z księgami"), QStringLiteral("plan podatkowy")}, 240);
    FPayroll = AddCombo(other, QStringLiteral("Listy płac - data księgowania:"),
                        {QStringLiteral("koniec miesiąca należności (memoriał)"), QStringLiteral("dzień wypłaty")}, 240);

    AddLabel(Body(),
             QStringLiteral("Kategorie wskazują konta w oknie „Konta kategorii”. Zmiana działa od następnego „Zaksięguj okres” - dokumenty "
                            "okresów otwartych z innym dekretem program zaproponuje odświeżyć."),
             true);

    // Read once and kept for the life of the form: it drives the footer, the disabled controls,
    // and the guards in AssignDesk and Save.
    FCanEdit = FContext->BooksAccess().CanEditAccounts();
    FSettings = FContext->SourceSettings();
    LoadDesks();
    LoadDevices();
    LoadControls();
    FillGrid();
    AddEntryFooter(FCanEdit, [this] { return Save(); });
    if (!FCanEdit) {
        // Every input is listed by hand, so a control added to the form must be added here too or
        // it would stay editable in view-only mode. The grid is left out so that its rows can
        // still be browsed.
        for (QWidget* w : std::initializer_list<QWidget*>{FSalesDate, FSalesGoods, FSalesServices, FSalesDefault, FReceiptInvoices,
                                                          FPreviousProgram, FPurchaseDate, FPurchaseGoods, FPurchaseDefault, FNotCost,
                                                          FFixedAsset, FIntangible, FFiscalCategory, FDesk, FAssign, FUnassign, FOwners,
                                                          FDepreciation, FPayroll})
            SetControlEnabled(w, false);
        SetStatus(QStringLiteral("Tylko podgląd - zmiana ustawień dokumentów wymaga prawa do zmian ustawień ksiąg."));
    }
}

// Runs the form modally and returns true only when it was closed with OK.
bool TfrmKrSourceSettings::Execute(TKrBooksContext* AContext)
{
    EnsureAppTheme();
    TfrmKrSourceSettings form(nullptr, AContext);
    return form.exec() == mrOk;
}

QWidget* TfrmKrSourceSettings::InitialFocus() { return FSalesDate; }

// FDeskIds and FDeskNames are parallel lists: the combo index chosen by the user is also the index
// of the desk's id. Both must grow together.
void TfrmKrSourceSettings::LoadDesks()
{
    // Id 0 takes position 0, so the combo's first entry clears an assignment and the lists are
    // never empty, even without a company or a connection.
    FDeskIds = {0};
    FDeskNames = {QStringLiteral("(bez przypisania)")};
    TDbConnection* connection = FContext->Data().Connection;
    if (FContext->HasCompany() && FContext->IsConnected()) {
        const auto desks = TCashDeskRepository::CreateReadOnly(connection, FContext->Company().Id);
        if (desks->SchemaExists())
            for (const TCashDesk& d : desks->GetDesks(false)) {
                FDeskIds << d.Id;
                FDeskNames << Format(QStringLiteral("%s - %s"), d.Symbol, d.Name);
            }
    }
    FDesk->clear();
    FDesk->addItems(FDeskNames);
    FDesk->setCurrentIndex(0);
}

// Joins three sources into one list: the catch-all row, the devices of the fiscal register, and
// stored assignments that match neither. FSettings must already be loaded, and the register rows
// must be in place before the assignments are matched to them.
void TfrmKrSourceSettings::LoadDevices()
{
    // The catch-all row always comes first and has an empty device number, which is how its stored
    // assignment finds it again.
    FDevices = {TDeviceRow{QString(), KrCatchAllDeviceName(), 0, 0, 0}};
    if (FContext->HasCompany() && FContext->IsConnected()) {
        TFiscalRepository fiscal(FContext->Data().Connection, FContext->Company().Id);
        if (fiscal.SchemaExists())
            for (const TFiscalDevice& d : fiscal.GetDevices())
                FDevices << TDeviceRow{TKrSourceSettingsRepository::NormalizeDeviceNo(d.DeviceNo), d.Name, d.ActiveFrom, d.ActiveTo, 0};
    }
    // Numbers are normalised on both sides, so a difference in notation alone doesn't separate an
    // assignment from its device.
    for (const TKrFiscalCashDesk& stored : FSettings.Sources.FiscalDesks) {
        const QString number = TKrSourceSettingsRepository::NormalizeDeviceNo(stored.DeviceNo);
        bool matched = false;
        for (TDeviceRow& row : FDevices)
            if (row.DeviceNo == number) {
                row.CashDeskId = stored.CashDeskId;
                matched = true;
            }
        // An assignment whose device isn't in the register gets a row of its own. Without it the
        // desk would vanish from the grid, and Collected, which rebuilds the assignments from the
        // rows, would drop it at the next save.
        if (!matched)
            FDevices << TDeviceRow{number, QStringLiteral("(urządzenie spoza kartoteki kas fiskalnych)"), 0, 0, stored.CashDeskId};
    }
}

// The counterpart of Collected: each index set here has to be translated back there to the same
// value.
void TfrmKrSourceSettings::LoadControls()
{
    const TKrSourceSettings& s = FSettings.Sources;
    FSalesDate->setCurrentIndex(s.Sales.DateRule == ksdIssueDate ? 1 : 0);
    // Case is ignored, and a category other than PRODUKTY selects the first entry, TOWARY.
    FSalesGoods->setCurrentIndex(s.Sales.GoodsCategory.compare(QStringLiteral("PRODUKTY"), Qt::CaseInsensitive) == 0 ? 1 : 0);
    FSalesServices->setText(s.Sales.ServicesCategory);
    FSalesDefault->setText(s.Sales.DefaultCategory);
    FReceiptInvoices->setChecked(s.Sales.IncludeReceiptInvoices);
    FPreviousProgram->setChecked(s.Sales.IncludePreviousProgram);
    // The cast relies on the rule's values running in the order of the combo's entries: purchase
    // date, issue date, receipt date.
    FPurchaseDate->setCurrentIndex(static_cast<int>(s.Purchases.DateRule));
    FPurchaseGoods->setCurrentIndex(s.Purchases.GoodsCategory.compare(QStringLiteral("MATERIALY"), Qt::CaseInsensitive) == 0 ? 1 : 0);
    FPurchaseDefault->setText(s.Purchases.DefaultCategory);
    FNotCost->setText(s.Purchases.NotCostCategory);
    FFixedAsset->setText(s.Purchases.FixedAssetCategory);
    FIntangible->setText(s.Purchases.IntangibleCategory);
    FFiscalCategory->setText(s.FiscalCategory);
    FOwners->setText(s.OwnerNamesText());
    FDepreciation->setCurrentIndex(s.DepreciationPlan == kdpTax ? 1 : 0);
    FPayroll->setCurrentIndex(FSettings.PayrollPostingDate == kpdPaymentDate ? 1 : 0);
}

// No desk gives an empty cell. A desk id missing from the loaded list, for instance 7, is shown as
// "kasa id 7" with a note, so the assignment stays visible.
QString TfrmKrSourceSettings::DeskName(qint32 ADeskId) const
{
    if (ADeskId == 0)
        return {};
    const int index = FDeskIds.indexOf(ADeskId);
    return index >= 0 ? FDeskNames[index] : Format(QStringLiteral("kasa id %d (brak w kartotece kas)"), ADeskId);
}

// Redraws the grid from FDevices, which stays the source of truth; values are never read from the
// grid except the row number.
void TfrmKrSourceSettings::FillGrid()
{
    // Remembered before the rows are rewritten, so that the user stays on the same device after an
    // assignment.
    const int focused = FocusedGridRow(FGrid);
    FGrid->BeginUpdate();
    SetGridRowCount(FGrid, DeviceCount());
    for (int r = 0; r < DeviceCount(); ++r) {
        const TDeviceRow& row = FDevices[r];
        // The number is the position in FDevices plus one; AssignFocused goes back from it to the
        // device.
        SetGridValue(FGrid, r, kdcNo, r + 1);
        SetGridValue(FGrid, r, kdcDevice, row.DeviceNo);
        SetGridValue(FGrid, r, kdcName, row.Name);
        SetGridDate(FGrid, r, kdcFrom, row.ActiveFrom);
        SetGridDate(FGrid, r, kdcTo, row.ActiveTo);
        SetGridValue(FGrid, r, kdcDesk, DeskName(row.CashDeskId));
    }
    FGrid->EndUpdate();
    // The focused row 2 is sought as number 3 in the first column; a row beyond the current count
    // is left alone.
    if (focused >= 0 && focused < DeviceCount())
        LocateGridRow(FGrid, focused + 1, kdcNo);
}

// A row outside the list gives an empty text, which is also the number of the catch-all row, so
// the caller can't tell the two apart by the result.
QString TfrmKrSourceSettings::DeviceNoAt(int ARow) const { return ARow >= 0 && ARow < DeviceCount() ? FDevices[ARow].DeviceNo : QString(); }

qint32 TfrmKrSourceSettings::DeskAt(int ARow) const { return ARow >= 0 && ARow < DeviceCount() ? FDevices[ARow].CashDeskId : 0; }

// Changes only the list in memory; the assignment reaches the database with Save. Returns false
// without the right to edit or for a row outside the list.
bool TfrmKrSourceSettings::AssignDesk(int ARow, qint32 ADeskId)
{
    if (!FCanEdit || ARow < 0 || ARow >= DeviceCount())
        return false;
    // Zero and negative ids all become 0, the single value that means no desk.
    FDevices[ARow].CashDeskId = ADeskId < 1 ? 0 : ADeskId;
    FillGrid();
    // Clears an earlier message, such as the request to point at a device.
    SetStatus(QString());
    return true;
}

void TfrmKrSourceSettings::AssignFocused(bool AClear)
{
    // The device is found by the number shown in the focused row, not by its place on screen:
    // number 3 leads to FDevices[2].
    const int number = FocusedGridInt(FGrid, kdcNo);
    if (number < 1 || number > DeviceCount()) {
        SetStatus(QStringLiteral("Wskaż na liście urządzenie fiskalne."), true);
        return;
    }
    const int desk = FDesk->currentIndex();
    // The whole condition before the question mark decides for 0: clearing was asked for, nothing
    // is chosen, or the index lies outside the desk list. Only otherwise is the desk's id taken.
    AssignDesk(number - 1, AClear || desk < 0 || desk >= FDeskIds.size() ? 0 : FDeskIds[desk]);
}

// Builds the settings from the controls and the device list without touching FSettings, so a
// refused or failed save leaves the loaded state as it was.
TKrCompanySourceSettings TfrmKrSourceSettings::Collected() const
{
    // Starting from a copy keeps the values that have no control on this form; from an empty
    // object they would be lost on saving.
    TKrCompanySourceSettings result = FSettings;
    TKrSourceSettings& s = result.Sources;
    s.Sales.DateRule = FSalesDate->currentIndex() == 1 ? ksdIssueDate : ksdSaleDate;
    s.Sales.GoodsCategory = FSalesGoods->currentIndex() == 1 ? QStringLiteral("PRODUKTY") : QStringLiteral("TOWARY");
    s.Sales.ServicesCategory = KrCategoryText(FSalesServices);
    s.Sales.DefaultCategory = KrCategoryText(FSalesDefault);
    s.Sales.IncludeReceiptInvoices = FReceiptInvoices->isChecked();
    s.Sales.IncludePreviousProgram = FPreviousProgram->isChecked();
    const int purchaseDate = FPurchaseDate->currentIndex();
    // Index 1 is the issue date and 2 the receipt date; anything else, including no selection
    // (-1), falls back to the purchase date.
    s.Purchases.DateRule = purchaseDate == 1 ? kpdIssueDate : purchaseDate == 2 ? kpdReceiptDate : kpdPurchaseDate;
    s.Purchases.GoodsCategory = FPurchaseGoods->currentIndex() == 1 ? QStringLiteral("MATERIALY") : QStringLiteral("TOWARY");
    s.Purchases.DefaultCategory = KrCategoryText(FPurchaseDefault);
    s.Purchases.FixedAssetCategory = KrCategoryText(FFixedAsset);
    s.Purchases.IntangibleCategory = KrCategoryText(FIntangible);
    s.Purchases.NotCostCategory = KrCategoryText(FNotCost);
    s.FiscalCategory = KrCategoryText(FFiscalCategory);
    s.DepreciationPlan = FDepreciation->currentIndex() == 1 ? kdpTax : kdpBook;
    // The assignments are rebuilt from the rows, so the old ones are cleared first; otherwise they
    // would be doubled and removed ones would return.
    s.FiscalDesks.clear();
    // Rows without a desk are skipped, so the lack of an entry is what records "no assignment".
    // The catch-all row is stored like the others, under its empty number.
    for (const TDeviceRow& row : FDevices)
        if (row.CashDeskId > 0)
            s.FiscalDesks << InitKrFiscalCashDesk(row.DeviceNo, row.CashDeskId);
    // The single text of the field is handed over whole; the settings object splits it into the
    // owners' names.
    s.SetOwnerNamesText(FOwners->text());
    result.PayrollPostingDate = FPayroll->currentIndex() == 1 ? kpdPaymentDate : kpdMonthEnd;
    return result;
}

// Called from the footer. False means nothing was saved, with the reason in the status line when
// validation refused the settings.
bool TfrmKrSourceSettings::Save()
{
    if (!FCanEdit)
        return false;
    TKrCompanySourceSettings settings = Collected();
    // Validation comes before any write, so settings it rejects never reach the database.
    const QString invalid = settings.Sources.Validate();
    if (!invalid.isEmpty()) {
        SetStatus(invalid, true);
        return false;
    }
    try {
        FContext->Settings().Save(FContext->Company().Id, settings, FContext->BooksAccess().UserName);
    } catch (const std::exception& E) {
        // An error that HandleKrError deals with ends in false, so the entered values stay on the
        // form for another try. Anything else is rethrown unchanged.
        if (HandleKrError(this, E))
            return false;
        throw;
    }
    // Reached only after a successful write, so FSettings always mirrors what was last loaded or
    // stored.
    FSettings = settings;
    // Comes after the write, so whoever reacts to the change finds the new settings already
    // stored.
    FContext->SourcesChanged();
    return true;
}
