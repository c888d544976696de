/*
 * Receives purchase invoices into stock: loads a company's invoices for a period, matches their
 * lines to product records, and either writes the chosen lines as a PZ receipt or attaches the
 * invoice to a delivery receipt that came in without one. FPurchases holds the working state and
 * the grids are redrawn from it; handlers find their way back from the focused row through the key
 * in its first column. Line edits stay in memory until Receive or LinkDelivery hands them to the
 * repository, and a successful reload replaces them. Linking and unlinking end with a full
 * LoadPurchases, while receiving updates the one invoice in place.
 */
#include "stock/windows/uStockPurchaseForm.h"

#include "stock/uStockLineBuilders.h"
#include "stock/uStockOrderRepository.h"
#include "stock/windows/uChoiceColumnClick.h"
#include "stock/windows/uProductForm.h"
#include "stock/windows/uProductPickForm.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TextRules.h"
#include "platform/widgets/DateEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"

#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// These values are column indexes, so their order must follow the AddGridColumn calls in the
// constructor; a column inserted in one place only would shift the data of those after it. The
// last enum numbers the tabs in the order in which they are added.
enum { spcId, spcNumber, spcDate, spcSupplier, spcLines, spcMapped, spcSelected, spcDocument };
enum { splNumber, splSelect, splPosition, splName, splCode, splQuantity, splUnit, splPrice, splValue, splProduct };
enum { spdId, spdNumber, spdDate, spdParty, spdSourceNumber, spdWarehouse, spdLines, spdValue, spdDays, spdNote };
enum { sptPurchases, sptLines, sptDeliveries };

const QString StockPurchaseTitle = QStringLiteral("Przyjęcie z zakupu");

// Runs inside the constructor's initialiser list, so a null source throws before the body builds
// controls and calls LoadPurchases, which uses both the repository and the source.
TProductRepository* RequireStockPurchaseWindow(TProductRepository* ARepository, const IStockPurchaseSourcePtr& ASource)
{
    const QString message = QStringLiteral("Okno przyjęcia z zakupu wymaga repozytorium kartoteki i faktur zakupu.");
    RequireStockWindow(ARepository, message);
    if (!ASource) throw EArgumentNilException(message);
    return ARepository;
}

// The platform's Exception keeps its message as a QString, so that text is taken unchanged. Other
// exceptions offer only what(), which is read in the local 8-bit encoding.
QString StockPurchaseErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError)) return e->Message();
    return QString::fromLocal8Bit(AError.what());
}

void AddPurchaseNumberColumn(TGridTableView* AView, const QString& ACaption, int AWidth, const QString& AFormat)
{
    SetColumnDisplayFormat(AddGridColumn(AView, ACaption, TGridValueType::Currency, AWidth), AFormat);
}

// The lines of the receipt the invoice stands for: its own PZ and the receipts it is attached to.
QString PurchaseDocumentText(const TStockPurchase& APurchase)
{
    // An invoice can have its own PZ and attached receipts together, after LinkDelivery took in a
    // surplus. With own PZ 7 and attached PZ 3 the text is "PZ 7, PZ 3 (z dostawy)"; without
    // attached receipts it is the own number, empty when nothing was received.
    if (!APurchase.HasDeliveries()) return APurchase.DocumentNumber;
    return (APurchase.DocumentNumber.isEmpty() ? QString() : APurchase.DocumentNumber + QStringLiteral(", ")) + APurchase.DeliveryNumbers +
           QStringLiteral(" (z dostawy)");
}

// Both dates are cut to whole days first, so the time of day doesn't matter: a receipt from 1
// March seen on 15 March gives 14. A receipt dated after AToday gives a negative number, which
// never reaches the warning limit.
int DaysWithoutInvoice(const TStockDocument& AReceipt, TDateTime AToday)
{
    return static_cast<int>(DateOf(AToday) - DateOf(AReceipt.Date));
}

} // namespace

// Builds the controls first, then connects the grid handlers, and loads last, because
// LoadPurchases fills the three grids, sets the info label and switches buttons. An AToday of 0
// means the current date; another value fixes the day used for the default period and for the age
// of deliveries.
TfrmStockPurchase::TfrmStockPurchase(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess,
                                     const IStockPurchaseSourcePtr& ASource, TDateTime AToday)
    : TAppCodeForm(AOwner, QStringLiteral("Przyjęcie z faktury zakupu"), StockCompanySubtitle(ACompany)),
      FRepository(RequireStockPurchaseWindow(ARepository, ASource)), FCompany(ACompany), FAccess(AAccess), FSource(ASource),
      FCanEdit(AAccess.CanAddStock()), FToday(AToday == 0 ? Date() : DateOf(AToday))
{
    resize(1000, 620);
    // The dialogs are held in callable members instead of being called directly from the actions.
    // The methods that use them test for an empty one and treat it as a refusal by the user.
    Picker = [this](const TProductFilter& AFilter, TProduct& AProduct) {
        return TfrmProductPick::Execute(FRepository, FCompany, AFilter, AProduct, true, {}, {}, QStringLiteral("Towar dla pozycji faktury"));
    };
    ProductEditor = [this](TProduct& AProduct) { return TfrmProduct::Execute(FRepository, FCompany, AProduct, FAccess); };
    Confirm = StockConfirm(StockPurchaseTitle, false, QStringLiteral("Usuń"));
    DeliveryPicker = [this](const TStockPurchase& APurchase, const TStockDocuments& AReceipts, int& AReceiptId) {
        return DefaultDeliveryPick(APurchase, AReceipts, AReceiptId);
    };
    ExcessConfirm = StockConfirm(StockPurchaseTitle, true, QStringLiteral("Przyjmij nadwyżkę"));
    UnlinkConfirm = StockConfirm(StockPurchaseTitle, false, QStringLiteral("Odłącz"));

    TLayoutGroup* period = AddPanel(Body(), TLayoutDirection::Horizontal);
    FFrom = AddDate(period, QStringLiteral("Od:"));
    FFrom->setObjectName(QStringLiteral("edtFrom"));
    // The default period starts on the first day of the previous month. In January the month drops
    // to 0 and wraps: 15 January 2025 gives month 12 of 2024, so the period runs from 1 December
    // 2024 to 15 January 2025.
    int year = 0, month = 0, day = 0;
    DecodeDate(FToday, year, month, day);
    if (--month < 1) {
        month = 12;
        --year;
    }
    FFrom->SetDate(ToQDate(EncodeDate(year, month, 1)));
    FTo = AddDate(period, QStringLiteral("Do:"));
    FTo->setObjectName(QStringLiteral("edtTo"));
    FTo->SetDate(ToQDate(FToday));
    AddButton(period, QStringLiteral("Pokaż"), TAppIcon::aiRefresh, [this] { LoadPurchases(); })->setObjectName(QStringLiteral("btnShow"));

    // The groups must be added in the order of the spt values, since ShowLinesTab switches to the
    // lines by index.
    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    if (auto* tabs = qobject_cast<QTabWidget*>(FTabs->Content())) tabs->setObjectName(QStringLiteral("tabsPurchase"));
    TLayoutGroup* purchasesTab = AddGroup(FTabs, QStringLiteral("Faktury zakupu"));
    FLinesTab = AddGroup(FTabs, QStringLiteral("Pozycje faktury"));
    TLayoutGroup* deliveriesTab = AddGroup(FTabs, QStringLiteral("PZ z dostawy bez faktury"));

    FPurchasesView = AddGrid(purchasesTab, 170);
    SetupReadOnlyGrid(FPurchasesView);
    FPurchasesView->setObjectName(QStringLiteral("grdPurchases"));
    FPurchasesView->Table()->setToolTip(QStringLiteral("Faktury zakupu z pozycjami towarów - dwuklik albo Enter: pozycje faktury"));
    // The id column is the key of the row: SelectedPurchaseIndex reads it to find the invoice and
    // ShowPurchases uses it to restore the focus, so it has to stay although it has no width.
    AddGridColumn(FPurchasesView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FPurchasesView, QStringLiteral("Numer"), TGridValueType::String, 160);
    AddGridDateColumn(FPurchasesView, QStringLiteral("Data"), 80);
    AddGridColumn(FPurchasesView, QStringLiteral("Dostawca"), TGridValueType::String, 260);
    AddGridColumn(FPurchasesView, QStringLiteral("Pozycje towarów"), TGridValueType::Integer, 90);
    AddGridColumn(FPurchasesView, QStringLiteral("Przypisane"), TGridValueType::Integer, 80);
    AddGridColumn(FPurchasesView, QStringLiteral("Do przyjęcia"), TGridValueType::Integer, 80);
    AddGridColumn(FPurchasesView, QStringLiteral("Dokument PZ"), TGridValueType::String, 110);
    SetGridStretchColumn(FPurchasesView, spcSupplier);

    TLayoutGroup* lineTools = AddPanel(FLinesTab, TLayoutDirection::Flow);
    FAssignButton = AddButton(lineTools, QStringLiteral("Przypisz towar..."), TAppIcon::aiSearch, [this] { AssignProduct(); });
    FAssignButton->setObjectName(QStringLiteral("btnAssign"));
    FNewProductButton = AddButton(lineTools, QStringLiteral("Nowy towar z pozycji..."), TAppIcon::aiProduct, [this] { CreateProduct(); });
    FNewProductButton->setObjectName(QStringLiteral("btnNewProduct"));
    FToggleButton = AddButton(lineTools, QStringLiteral("Zaznacz / odznacz"), TAppIcon::aiOk, [this] { ToggleLine(); });
    FToggleButton->setObjectName(QStringLiteral("btnToggle"));
    FSelectAllButton = AddButton(lineTools, QStringLiteral("Zaznacz wszystkie"), TAppIcon::aiOkAll, [this] { SelectAllLines(true); });
    FSelectAllButton->setObjectName(QStringLiteral("btnSelectAll"));
    FSelectNoneButton = AddButton(lineTools, QStringLiteral("Odznacz wszystkie"), TAppIcon::aiNo, [this] { SelectAllLines(false); });
    FSelectNoneButton->setObjectName(QStringLiteral("btnSelectNone"));
    FLinkButton = AddButton(lineTools, QStringLiteral("Połącz z PZ z dostawy..."), TAppIcon::aiWarehouse, [this] { LinkDelivery(); });
    FLinkButton->setObjectName(QStringLiteral("btnLinkDelivery"));
    FLinkButton->setToolTip(QStringLiteral("Faktura do przyjęcia z dostawy bez faktury (magazyn WMS) - ceny pozycji PZ z faktury"));
    FUnlinkButton = AddButton(lineTools, QStringLiteral("Odłącz PZ z dostawy"), TAppIcon::aiNo, [this] { UnlinkDelivery(); });
    FUnlinkButton->setObjectName(QStringLiteral("btnUnlinkDelivery"));

    FLinesView = AddGrid(FLinesTab, 200);
    SetupReadOnlyGrid(FLinesView);
    FLinesView->setObjectName(QStringLiteral("grdLines"));
    FLinesView->Table()->setToolTip(QStringLiteral("Do PZ trafiają zaznaczone pozycje z towarem z kartoteki (kliknięcie pola „Przyjąć” albo Spacja). "
                                                   "Dwuklik albo Enter - przypisanie towaru."));
    // This column holds the row's own number counted from 1, not the position printed on the
    // invoice, which has a separate column. SelectedLineIndex subtracts 1 from it to get the index
    // in Lines.
    AddGridColumn(FLinesView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(FLinesView, QStringLiteral("Przyjąć"), TGridValueType::Boolean, 60);
    SetColumnHeaderHint(FLinesView, splSelect, TAppIcon::aiOk, QStringLiteral("Pozycja do przyjęcia (kliknięcie pola albo Spacja)"), true);
    AddGridColumn(FLinesView, QStringLiteral("Lp."), TGridValueType::Integer, 40);
    AddGridColumn(FLinesView, QStringLiteral("Nazwa z faktury"), TGridValueType::String, 230);
    AddGridColumn(FLinesView, QStringLiteral("Kod"), TGridValueType::String, 100);
    AddPurchaseNumberColumn(FLinesView, QStringLiteral("Ilość"), 70, QStringLiteral(",0.####"));
    AddGridColumn(FLinesView, QStringLiteral("J.m."), TGridValueType::String, 50);
    AddPurchaseNumberColumn(FLinesView, QStringLiteral("Cena netto"), 90, QStringLiteral(",0.00##"));
    AddPurchaseNumberColumn(FLinesView, QStringLiteral("Wartość"), 90, QStringLiteral(",0.00"));
    AddGridColumn(FLinesView, QStringLiteral("Towar z kartoteki"), TGridValueType::String, 230);
    SetGridStretchColumn(FLinesView, splName);

    FDeliveriesView = AddGrid(deliveriesTab, 300);
    SetupReadOnlyGrid(FDeliveriesView);
    FDeliveriesView->setObjectName(QStringLiteral("grdDeliveries"));
    FDeliveriesView->Table()->setToolTip(
        Format(QStringLiteral("Przyjęcia z dostawy bez faktury (magazyn WMS) - fakturę łączy się z nimi na zakładce „Faktury zakupu” "
                              "(„Połącz z PZ z dostawy...”); starsze niż %d dni - oznaczone."),
               DeliveryWarningDays));
    AddGridColumn(FDeliveriesView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FDeliveriesView, QStringLiteral("Numer"), TGridValueType::String, 100);
    AddGridDateColumn(FDeliveriesView, QStringLiteral("Data"), 85);
    AddGridColumn(FDeliveriesView, QStringLiteral("Dostawca"), TGridValueType::String, 260);
    AddGridColumn(FDeliveriesView, QStringLiteral("Dokument dostawcy"), TGridValueType::String, 140);
    AddGridColumn(FDeliveriesView, QStringLiteral("Magazyn"), TGridValueType::String, 130);
    AddGridColumn(FDeliveriesView, QStringLiteral("Pozycje"), TGridValueType::Integer, 60);
    AddPurchaseNumberColumn(FDeliveriesView, QStringLiteral("Wartość"), 100, QStringLiteral(",0.00"));
    AddGridColumn(FDeliveriesView, QStringLiteral("Dni bez faktury"), TGridValueType::Integer, 90);
    AddGridColumn(FDeliveriesView, QStringLiteral("Uwaga"), TGridValueType::String, 150);
    SetGridStretchColumn(FDeliveriesView, spdParty);

    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FReceiveButton = AddFooterButton(QStringLiteral("Przyjmij (PZ)"), TAppIcon::aiWarehouse, [this] { Receive(); });
    FReceiveButton->setObjectName(QStringLiteral("btnReceive"));
    FReceiveButton->setDefault(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Moving to another invoice shows its lines from the first one. While ShowPurchases rebuilds
    // the grid the flag holds this back, because the focus moves of the rebuild would otherwise
    // reset the line that is to be kept.
    FPurchasesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FShowingPurchases) ShowPurchaseLines(0);
    };
    BindGridActions(FPurchasesView, {[this] { ShowLinesTab(); }, nullptr, nullptr});
    FLinesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FLinesView, {[this] { AssignProduct(); }, nullptr, nullptr});
    // Two filters are needed because Qt delivers mouse events to the viewport of a table and key
    // presses to the table itself; eventFilter tells them apart by the watched object.
    FLinesView->Table()->installEventFilter(this);
    FLinesView->Table()->viewport()->installEventFilter(this);

    // The notice is set before loading so that an error from reading the invoices can replace it;
    // in the opposite order the notice would hide the error.
    if (!FCanEdit) SetStatus(QStringLiteral("Tylko podgląd - brak uprawnienia do dokumentów magazynowych."));
    LoadPurchases();
}

// ADocument is emptied first, so a window closed without saving leaves no old data in it. The
// result is about the whole session, in which removing a PZ or unlinking a delivery also counts as
// a save, so a caller must expect True with an empty document.
bool TfrmStockPurchase::Execute(TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess,
                                const IStockPurchaseSourcePtr& ASource, TStockDocument& ADocument, TDateTime AToday)
{
    ADocument = TStockDocument();
    EnsureAppTheme();
    TfrmStockPurchase form(nullptr, ARepository, ACompany, AAccess, ASource, AToday);
    form.exec();
    if (form.WasSaved()) ADocument = form.Document();
    return form.WasSaved();
}

QWidget* TfrmStockPurchase::InitialFocus() { return FPurchasesView->Table(); }

QString TfrmStockPurchase::InfoText() const { return FInfo->text(); }

// Returning True ends the handling of the event, so a handled click or Space doesn't also reach
// the table's own behaviour. Anything else goes on to the base class.
bool TfrmStockPurchase::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FLinesView->Table()->viewport()) {
        const TChoiceClick click = ChoiceColumnClick(FLinesView, splSelect, AEvent, FSkipRelease);
        if (click == TChoiceClick::ccToggle && FLinesView->FocusedRecordIndex() >= 0) {
            // The new value is the opposite of what the tick shows, and the tick needs both the
            // selection and a product. A line marked as selected but without a product looks
            // unticked, so a click on it asks for ticking and leads to the product picker.
            const int index = FocusedGridInt(FLinesView, splNumber) - 1;
            const TStockPurchase& p = FPurchases[SelectedPurchaseIndex()];
            SetLineSelected(index, !(p.Lines[index].Selected && p.Lines[index].ProductId != 0));
        }
        if (click != TChoiceClick::ccNone) return true;
    }
    if (AWatched == FLinesView->Table() && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        // Only Shift, Ctrl and Alt are tested, so combinations with them keep their usual meaning
        // in the grid, while other modifier flags don't stop the toggle.
        if (key->key() == Qt::Key_Space && (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
            ToggleLine();
            return true;
        }
    }
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}

// A date of 0 clears its field. LoadPurchases then passes 0 as the start, or takes the current
// date as the end.
void TfrmStockPurchase::SetPeriod(TDateTime AFrom, TDateTime ATo)
{
    FFrom->SetDate(AFrom == 0 ? QDate() : ToQDate(AFrom));
    FTo->SetDate(ATo == 0 ? QDate() : ToQDate(ATo));
    LoadPurchases();
}

// Rereads products, invoices and delivery receipts and joins them into FPurchases and FDeliveries.
// If the invoice source fails, the error goes to the status and the invoices already shown stay,
// while products and deliveries are still refreshed. Only the source call is guarded here;
// exceptions from the repository pass to the caller.
void TfrmStockPurchase::LoadPurchases()
{
    // The id is remembered, not the index, because the new list may have a different order or
    // length.
    const int focusedIndex = SelectedPurchaseIndex();
    const int focusedId = focusedIndex >= 0 ? FPurchases[focusedIndex].Id : 0;
    const TDateTime from = FFrom->IsEmpty() || !FFrom->IsValid() ? 0 : DateTimeFromQDate(FFrom->Date());
    const TDateTime to = FTo->IsEmpty() || !FTo->IsValid() ? Date() : DateTimeFromQDate(FTo->Date());
    // FProducts serves more than the matching below: CreateProduct checks codes against it and
    // LinkDelivery takes product captions from it.
    FProducts = FRepository->GetProducts(FCompany.Id, MakeProductFilter({TProductKind::pkGoods}, false));
    bool read = true;
    TStockPurchases purchases;
    try {
        purchases = FSource->GetPurchases(from, to);
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie odczytano faktur zakupu: ") + StockPurchaseErrorText(e), true);
        read = false;
    }
    // Every delivery receipt in one read: the open ones for the third tab, the attached ones by invoice.
    const TStockDocuments deliveries = FRepository->GetDeliveryReceipts(FCompany.Id, false, 0);
    if (read) {
        // Grouping the receipts by invoice once avoids searching the whole list again for each
        // invoice. The map holds pointers into deliveries, so that list must stay unchanged and
        // alive until the loop over the invoices ends.
        QHash<int, QList<const TStockDocument*>> attached;
        for (const TStockDocument& d : deliveries)
            if (d.PurchaseInvoiceId != 0) attached[d.PurchaseInvoiceId].append(&d);
        const TStockPurchaseMatcher matcher(FProducts);
        for (TStockPurchase& p : purchases) {
            // Matching comes first and the receipt's lines are applied after it, so that for an
            // invoice already received the selection reflects the stored PZ and not just what the
            // matcher found.
            matcher.Match(p);
            TStockDocument receipt;
            if (FRepository->FindSourceDocument(FCompany.Id, TStockSource::ssPurchaseInvoice, p.Id, receipt)) {
                p.DocumentId = receipt.Id;
                p.DocumentNumber = StockDocumentNumber(receipt);
                TStockPurchase::SelectReceived(p, receipt.Lines);
            }
            p.DeliveryIds.clear();
            QStringList numbers;
            for (const TStockDocument* d : attached.value(p.Id)) {
                p.DeliveryIds.append(d->Id);
                numbers << StockDocumentNumber(*d);
            }
            p.DeliveryNumbers = numbers.join(QStringLiteral(", "));
        }
        FPurchases = purchases;
    }
    FDeliveries.clear();
    for (const TStockDocument& d : deliveries)
        if (d.PurchaseInvoiceId == 0) FDeliveries.append(d);
    ShowDeliveries();
    // The link buttons are shown when a delivery waits for an invoice or a loaded invoice already
    // has one. The second condition is needed for unlinking: with the last delivery attached,
    // FDeliveries is empty but the link can still be undone.
    const bool anyAttached = std::any_of(FPurchases.begin(), FPurchases.end(), [](const TStockPurchase& p) { return p.HasDeliveries(); });
    const bool deliveryButtons = !FDeliveries.isEmpty() || anyAttached;
    SetControlVisible(FLinkButton, deliveryButtons);
    SetControlVisible(FUnlinkButton, deliveryButtons);
    // If the earlier invoice is no longer in the list, 0 is passed and ShowPurchases focuses the
    // first row.
    ShowPurchases(TStockPurchaseArrayHelper::IndexOf(FPurchases, focusedId) >= 0 ? focusedId : 0, 0);
}

// Redraws the invoice list, puts the focus on the given invoice and line, and then draws the lines
// once. An id of 0, or one that isn't found, falls back to the first row; an empty list leaves
// nothing to focus.
void TfrmStockPurchase::ShowPurchases(int APurchaseId, int ALineIndex)
{
    FShowingPurchases = true;
    FPurchasesView->BeginUpdate();
    SetGridRowCount(FPurchasesView, FPurchases.size());
    for (int i = 0; i < FPurchases.size(); ++i) {
        const TStockPurchase& p = FPurchases[i];
        SetGridValue(FPurchasesView, i, spcId, p.Id);
        SetGridValue(FPurchasesView, i, spcNumber, p.Number);
        SetGridDate(FPurchasesView, i, spcDate, p.Date);
        SetGridValue(FPurchasesView, i, spcSupplier, p.Supplier);
        SetGridValue(FPurchasesView, i, spcLines, TStockPurchaseLineArrayHelper::Count(p.Lines));
        SetGridValue(FPurchasesView, i, spcMapped, TStockPurchaseLineArrayHelper::MappedCount(p.Lines));
        SetGridValue(FPurchasesView, i, spcSelected, TStockPurchaseLineArrayHelper::SelectedCount(p.Lines));
        SetGridValue(FPurchasesView, i, spcDocument, PurchaseDocumentText(p));
    }
    FPurchasesView->EndUpdate();
    if (!FPurchases.isEmpty() && !(APurchaseId != 0 && LocateGridRow(FPurchasesView, APurchaseId, spcId)))
        FPurchasesView->FocusRecord(0);
    FShowingPurchases = false;
    ShowPurchaseLines(ALineIndex);
}

// Works on the focused invoice; without one it clears the lines grid. The rows are filled before
// the focus is set, and the buttons are updated last because their state depends on the focused
// line.
void TfrmStockPurchase::ShowPurchaseLines(int ALineIndex)
{
    const int index = SelectedPurchaseIndex();
    const TStockPurchaseLines lines = index >= 0 ? FPurchases[index].Lines : TStockPurchaseLines();
    FLinesView->BeginUpdate();
    SetGridRowCount(FLinesView, lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const TStockPurchaseLine& l = lines[i];
        SetGridValue(FLinesView, i, splNumber, i + 1);
        SetGridValue(FLinesView, i, splSelect, l.Selected && l.ProductId != 0);
        SetGridValue(FLinesView, i, splPosition, l.Position);
        SetGridValue(FLinesView, i, splName, l.Name);
        SetGridValue(FLinesView, i, splCode, l.Code);
        SetGridValue(FLinesView, i, splQuantity, QVariant::fromValue(l.Quantity));
        SetGridValue(FLinesView, i, splUnit, l.UnitName);
        SetGridValue(FLinesView, i, splPrice, QVariant::fromValue(l.NetPrice));
        // The value is calculated here from quantity and net price and rounded to two places: 3
        // units at 1.3333 give 3.9999, shown as 4.00.
        SetGridValue(FLinesView, i, splValue, QVariant::fromValue(MultiplyRounded(l.Quantity, l.NetPrice, 2)));
        SetGridValue(FLinesView, i, splProduct, l.ProductId == 0 ? QStringLiteral("(brak - przypisz towar)") : l.ProductName);
    }
    FLinesView->EndUpdate();
    // Callers may pass -1 when no line was focused, or an index beyond the end; both lead to the
    // first line.
    if (!lines.isEmpty()) FLinesView->FocusRecord(ALineIndex >= 0 && ALineIndex < lines.size() ? ALineIndex : 0);

    if (FPurchases.isEmpty()) {
        FInfo->setText(QStringLiteral("Brak faktur zakupu z pozycjami towarów w wybranym okresie (pozycje o przeznaczeniu „towar” w zatwierdzonych "
                                      "fakturach zakupu)."));
    } else if (index < 0) {
        FInfo->setText(QStringLiteral("Zaznacz fakturę zakupu."));
    } else {
        const TStockPurchase& p = FPurchases[index];
        QString text = Format(QStringLiteral("Pozycji towarów: %d, przypisanych do kartoteki: %d, zaznaczonych do przyjęcia: %d. Przyjęte zostaną "
                                             "tylko zaznaczone pozycje z towarem z kartoteki; cena zakupu z faktury ustawi cenę zakupu w kartotece."),
                              lines.size(), TStockPurchaseLineArrayHelper::MappedCount(lines), TStockPurchaseLineArrayHelper::SelectedCount(lines));
        // This sentence and the next are independent and can appear together, when the invoice is
        // attached to a delivery and its surplus has a PZ of its own.
        if (p.DocumentId != 0)
            text += Format(QStringLiteral(" Faktura przyjęta dokumentem %s (zaznaczone pozycje z dokumentu) - ponowne przyjęcie zastąpi jego pozycje."),
                           p.DocumentNumber);
        if (p.HasDeliveries())
            text += Format(QStringLiteral(" Faktura dołączona do przyjęcia z dostawy %s (towar przyjęty w magazynie WMS) - zmiany po „Odłącz PZ z "
                                          "dostawy”."),
                           p.DeliveryNumbers);
        FInfo->setText(text);
    }
    UpdateButtons();
}

void TfrmStockPurchase::ShowDeliveries()
{
    FDeliveriesView->BeginUpdate();
    SetGridRowCount(FDeliveriesView, FDeliveries.size());
    for (int i = 0; i < FDeliveries.size(); ++i) {
        const TStockDocument& d = FDeliveries[i];
        const int days = DaysWithoutInvoice(d, FToday);
        SetGridValue(FDeliveriesView, i, spdId, d.Id);
        SetGridValue(FDeliveriesView, i, spdNumber, StockDocumentNumber(d));
        SetGridDate(FDeliveriesView, i, spdDate, d.Date);
        SetGridValue(FDeliveriesView, i, spdParty, d.Party.Caption());
        SetGridValue(FDeliveriesView, i, spdSourceNumber, d.SourceNumber);
        SetGridValue(FDeliveriesView, i, spdWarehouse, d.WarehouseName);
        SetGridValue(FDeliveriesView, i, spdLines, static_cast<int>(VisibleStockLines(d.Lines).size()));
        SetGridValue(FDeliveriesView, i, spdValue, QVariant::fromValue(StockLinesIncomeValue(d.Lines)));
        SetGridValue(FDeliveriesView, i, spdDays, days);
        // The comparison is strict, so a receipt exactly DeliveryWarningDays old has no note yet
        // and gets one the day after.
        SetGridValue(FDeliveriesView, i, spdNote,
                     days > DeliveryWarningDays ? Format(QStringLiteral("ponad %d dni bez faktury"), DeliveryWarningDays) : QString());
    }
    FDeliveriesView->EndUpdate();
    if (!FDeliveries.isEmpty()) FDeliveriesView->FocusRecord(0);
}

// Must follow each change of the focused invoice or line and of the invoice's state. Disabling is
// only a hint to the user: the actions check their conditions again, since a double click or Enter
// reaches AssignProduct without its button.
void TfrmStockPurchase::UpdateButtons()
{
    const int index = SelectedPurchaseIndex();
    const bool line = SelectedLineIndex() >= 0;
    const TStockPurchase* p = index >= 0 ? &FPurchases[index] : nullptr;
    FAssignButton->setEnabled(FCanEdit && line);
    FToggleButton->setEnabled(FCanEdit && line);
    FNewProductButton->setEnabled(FCanEdit && line && FAccess.CanAddProducts());
    FSelectAllButton->setEnabled(FCanEdit && p && !p->Lines.isEmpty());
    FSelectNoneButton->setEnabled(FCanEdit && p && !p->Lines.isEmpty());
    // Receiving stays possible with no line selected when the invoice has its own PZ, because
    // Receive then offers to remove that document. An attached invoice is excluded, as its goods
    // came in with the delivery.
    FReceiveButton->setEnabled(FCanEdit && p && !p->HasDeliveries() &&
                               (TStockPurchaseLineArrayHelper::SelectedCount(p->Lines) > 0 || p->DocumentId != 0));
    // Linking needs an invoice with neither an attached delivery nor its own PZ, and at least one
    // waiting receipt from the same supplier.
    FLinkButton->setEnabled(FCanEdit && p && !p->HasDeliveries() && p->DocumentId == 0 && !OpenDeliveries(*p).isEmpty());
    FUnlinkButton->setEnabled(FCanEdit && p && p->HasDeliveries());
}

// Looks the invoice up by the id in the focused row, so the result doesn't depend on the row's
// place in the grid. It is negative when no row is focused or the id isn't in FPurchases, and
// callers must test for that before indexing.
int TfrmStockPurchase::SelectedPurchaseIndex() const
{
    if (FPurchasesView->FocusedRecordIndex() < 0) return -1;
    return TStockPurchaseArrayHelper::IndexOf(FPurchases, FocusedGridInt(FPurchasesView, spcId));
}

bool TfrmStockPurchase::SelectPurchase(int AId)
{
    if (TStockPurchaseArrayHelper::IndexOf(FPurchases, AId) < 0) return false;
    ShowPurchases(AId, 0);
    return true;
}

// The range check matters while the grids are out of step: right after the focus moves from a
// five-line invoice to a three-line one, the lines grid can still give number 5, and the result is
// then -1 instead of an index past the end. A result of 0 or more also guarantees a valid invoice
// index.
int TfrmStockPurchase::SelectedLineIndex() const
{
    const int index = SelectedPurchaseIndex();
    if (index < 0 || FLinesView->FocusedRecordIndex() < 0) return -1;
    const int number = FocusedGridInt(FLinesView, splNumber);
    return number >= 1 && number <= FPurchases[index].Lines.size() ? number - 1 : -1;
}

// The buttons are updated even when the row isn't found, so they match whatever line has the focus
// after the attempt.
bool TfrmStockPurchase::SelectLine(int AIndex)
{
    const bool found = LocateGridRow(FLinesView, AIndex + 1, splNumber);
    UpdateButtons();
    return found;
}

void TfrmStockPurchase::ShowLinesTab()
{
    if (SelectedPurchaseIndex() < 0) return;
    if (auto* tabs = qobject_cast<QTabWidget*>(FTabs->Content())) tabs->setCurrentIndex(sptLines);
    // Focus moves into the grid so that Enter and Space act on the lines at once.
    FLinesView->Table()->setFocus();
}

// Stores one changed line in FPurchases and redraws both grids, because the invoice row shows
// counts of mapped and selected lines that the change can alter. Passing the id and line index
// keeps the user on the same line.
void TfrmStockPurchase::PutLine(int APurchaseIndex, int ALineIndex, const TStockPurchaseLine& ALine)
{
    TStockPurchase p = FPurchases[APurchaseIndex];
    TStockPurchaseLineArrayHelper::SetItem(p.Lines, ALineIndex, ALine);
    FPurchases[APurchaseIndex] = p;
    ShowPurchases(p.Id, ALineIndex);
}

// Lets the user choose a product for the focused line. Both indexes are taken before the dialog
// opens, and a confirmed choice without an id counts as a cancel, so the line changes only with a
// product that exists in the records.
bool TfrmStockPurchase::AssignProduct()
{
    const int index = SelectedPurchaseIndex();
    const int lineIndex = SelectedLineIndex();
    if (!FCanEdit || lineIndex < 0 || !Picker) return false;
    TProduct product;
    if (!Picker(MakeProductFilter({TProductKind::pkGoods}, false), product) || product.Id == 0) return false;
    TStockPurchaseLine line = FPurchases[index].Lines[lineIndex];
    TStockPurchaseLine::AssignProduct(line, product);
    PutLine(index, lineIndex, line);
    SetStatus(Format(QStringLiteral("Pozycja %d: %s - zaznaczona do przyjęcia."), lineIndex + 1, product.Caption()));
    return true;
}

// Prepares a new product from the focused line and assigns it to that line once the editor has
// saved it. A product returned without an id is taken as not saved, and the line stays as it was.
bool TfrmStockPurchase::CreateProduct()
{
    const int index = SelectedPurchaseIndex();
    const int lineIndex = SelectedLineIndex();
    if (!FCanEdit || !FAccess.CanAddProducts() || lineIndex < 0 || !ProductEditor) return false;
    TStockPurchaseLine line = FPurchases[index].Lines[lineIndex];
    TProduct product = NewProduct(FCompany.Id, TProductKind::pkGoods);
    const QString code = NormalizeWhitespace(line.Code);
    // The invoice's code is used only if it has 1 to 50 characters and isn't taken in FProducts;
    // otherwise the repository gives the next free one. A code of 50 characters passes, one of 51
    // doesn't.
    const bool ownCode = !code.isEmpty() && code.size() < 51 && IndexOfProductCode(FProducts, code) < 0;
    product.Code = ownCode ? code : FRepository->NextCode(FCompany.Id, TProductKind::pkGoods);
    // The GTIN is checked apart from the product code, so a valid one is filled in even when the
    // code itself was already taken and a generated code is used.
    if (!code.isEmpty() && IsValidGtin(code)) product.Gtin = code;
    product.Name = NormalizeWhitespace(line.Name).left(512);
    const QString unit = NormalizeWhitespace(line.UnitName);
    // An empty unit on the invoice leaves the one NewProduct set.
    if (!unit.isEmpty()) product.UnitName = unit.left(20);
    product.PurchasePrice = line.NetPrice;
    if (!ProductEditor(product) || product.Id == 0) return false;
    // Added to the local list so that the code check for the next line sees this product without a
    // reload.
    FProducts.append(product);
    TStockPurchaseLine::AssignProduct(line, product);
    PutLine(index, lineIndex, line);
    SetStatus(Format(QStringLiteral("Dodano do kartoteki: %s."), product.Caption()));
    return true;
}

// Changes the tick of one line. Ticking has two conditions, a product and a quantity other than
// zero; unticking has neither. The result is True only when the line was changed.
bool TfrmStockPurchase::SetLineSelected(int AIndex, bool AValue)
{
    const int index = SelectedPurchaseIndex();
    if (!FCanEdit || index < 0 || AIndex < 0 || AIndex >= FPurchases[index].Lines.size()) return false;
    TStockPurchaseLine line = FPurchases[index].Lines[AIndex];
    if (AValue && line.ProductId == 0) {
        // AssignProduct works on the focused line, so the focus has to move to AIndex first;
        // otherwise a product could land on another line. Its result becomes the result here, and
        // its own status message stays when it succeeds.
        SelectLine(AIndex);
        const bool assigned = AssignProduct();
        if (!assigned)
            SetStatus(Format(QStringLiteral("Pozycja %d nie ma towaru z kartoteki - przypisz towar („Przypisz towar...” albo „Nowy towar z "
                                            "pozycji...”), aby ją przyjąć."),
                             AIndex + 1),
                      true);
        return assigned;
    }
    // Only zero is refused, so a line with a negative quantity can be ticked.
    if (AValue && line.Quantity.IsZero()) {
        SetStatus(Format(QStringLiteral("Pozycja %d ma zerową ilość - nie ma czego przyjąć."), AIndex + 1), true);
        return false;
    }
    line.Selected = AValue;
    PutLine(index, AIndex, line);
    SetStatus(Format(QStringLiteral("Pozycja %d: %s."), AIndex + 1, AValue ? QStringLiteral("do przyjęcia") : QStringLiteral("poza przyjęciem")));
    return true;
}

bool TfrmStockPurchase::ToggleLine()
{
    const int index = SelectedPurchaseIndex();
    const int lineIndex = SelectedLineIndex();
    if (lineIndex < 0) return false;
    const TStockPurchaseLine& line = FPurchases[index].Lines[lineIndex];
    // The new value is worked out before the call, since SetLineSelected replaces the invoice in
    // FPurchases and the reference must not be used after that.
    return SetLineSelected(lineIndex, !(line.Selected && line.ProductId != 0));
}

// Sets the ticks in one pass on a copy and redraws once, instead of going through SetLineSelected,
// which would open the picker for lines without a product. Returns the number of selected lines.
int TfrmStockPurchase::SelectAllLines(bool AValue)
{
    const int index = SelectedPurchaseIndex();
    if (!FCanEdit || index < 0) return 0;
    const int lineIndex = SelectedLineIndex();
    TStockPurchase p = FPurchases[index];
    int withoutItem = 0;
    for (TStockPurchaseLine& l : p.Lines) {
        // Lines without a product or with zero quantity stay unticked, but only the former are
        // counted for the message. Of five lines, one without a product and one with zero
        // quantity, three are ticked and the message reports one without a product.
        l.Selected = AValue && l.ProductId != 0 && !l.Quantity.IsZero();
        if (l.ProductId == 0) ++withoutItem;
    }
    FPurchases[index] = p;
    ShowPurchases(p.Id, lineIndex);
    const int selected = TStockPurchaseLineArrayHelper::SelectedCount(p.Lines);
    // With an own PZ, clearing the ticks means that the next receipt removes the document, so the
    // user is told this before doing it.
    if (!AValue)
        SetStatus(p.DocumentId != 0 ? Format(QStringLiteral("Odznaczono wszystkie pozycje - przyjęcie usunie dokument %s."), p.DocumentNumber)
                                    : QStringLiteral("Odznaczono wszystkie pozycje."));
    else if (withoutItem == 0)
        SetStatus(Format(QStringLiteral("Zaznaczono pozycje do przyjęcia: %d."), selected));
    else
        SetStatus(Format(QStringLiteral("Zaznaczono pozycje z towarem: %d. Bez towaru z kartoteki: %d - przypisz towar, aby je przyjąć."), selected,
                         withoutItem));
    return selected;
}

// Common start of Receive and LinkDelivery: gives the focused invoice's index, or a negative value
// after showing the reason in the status, so callers just return.
int TfrmStockPurchase::WritablePurchaseIndex()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Tylko podgląd - przyjęcia są zablokowane."), true);
        return -1;
    }
    const int index = SelectedPurchaseIndex();
    if (index < 0) SetStatus(QStringLiteral("Zaznacz fakturę zakupu."), true);
    return index;
}

// Writes the selected lines as the invoice's own PZ. The steps after the write, remembering
// products and settling supplier orders, can't undo it: their failures are added to the status as
// notes and the result is still True. False therefore means that no PZ was written or removed.
bool TfrmStockPurchase::Receive()
{
    const int index = WritablePurchaseIndex();
    if (index < 0) return false;
    TStockPurchase p = FPurchases[index];
    // The goods of an attached invoice are already in stock from the delivery, so a normal PZ for
    // the same lines would add them a second time.
    if (p.HasDeliveries()) {
        SetStatus(Format(QStringLiteral("Faktura %s jest dołączona do przyjęcia z dostawy %s - towar przyjęto w magazynie WMS. Aby przyjąć ją "
                                        "zwykłym PZ, najpierw „Odłącz PZ z dostawy”."),
                         p.Number, p.DeliveryNumbers),
                  true);
        return false;
    }
    const TStockSourceItems items = p.SelectedItems();
    // An empty selection has two meanings. Without an own PZ there is nothing to do and it is an
    // error; with one it is a request to remove that PZ, which needs a confirmation because stock
    // levels change.
    if (items.isEmpty()) {
        if (p.DocumentId == 0) {
            SetStatus(QStringLiteral("Zaznacz pozycje do przyjęcia (z towarem z kartoteki) - bez nich nie ma czego przyjąć."), true);
            return false;
        }
        if (!Confirm || !Confirm(Format(QStringLiteral("Żadna pozycja faktury %s nie jest zaznaczona do przyjęcia. Usunąć dokument %s? Stany "
                                                       "towarów zmienią się."),
                                        p.Number, p.DocumentNumber))) {
            SetStatus(Format(QStringLiteral("Dokument %s bez zmian."), p.DocumentNumber));
            return false;
        }
    }
    TStockSyncResult result;
    // The document is identified by the source kind and the invoice id, so receiving again
    // replaces the lines of the same PZ instead of adding a second one. With no items the result
    // has DocumentId 0, which the lines below take over as no own PZ.
    if (!CatchStockErrors(*this, [&] {
            result = FRepository->SyncSourceDocument(FCompany.Id, TStockDocumentKind::sdkPurchase, TStockSource::ssPurchaseInvoice, p.Id, p.Number,
                                                     p.Date, items, FAccess.UserName);
        }))
        return false;
    FWasSaved = true;
    p.DocumentId = result.DocumentId;
    p.DocumentNumber = result.DocumentId != 0 ? result.Number : QString();
    FPurchases[index] = p;

    QString note;
    // Remembering products is an optional ability of the source: the cast gives null when the
    // source doesn't implement it, and the step is skipped without a message.
    auto* links = dynamic_cast<IStockPurchaseLinks*>(FSource.get());
    if (links && TStockPurchaseLineArrayHelper::MappedCount(p.Lines) > 0) {
        try {
            links->RememberProducts(p, FAccess.UserName);
        } catch (const std::exception& e) {
            note += QStringLiteral(" Nie zapamiętano towarów w pozycjach faktury: ") + StockPurchaseErrorText(e);
        }
    }
    QString realized;
    // Supplier orders can only be settled by an existing receipt, so the step is skipped after a
    // removal. It must follow the write because it needs the id of the stored PZ.
    if (p.DocumentId != 0) {
        try {
            TStockOrderRepository orders(FRepository);
            const QStringList numbers = orders.SyncReceiptRealizations(FCompany.Id, p.DocumentId, p.Party());
            if (!numbers.isEmpty()) realized = QStringLiteral(" Realizuje: ") + numbers.join(QStringLiteral(", ")) + QStringLiteral(".");
        } catch (const std::exception& e) {
            note += QStringLiteral(" Nie zapisano realizacji zamówień do dostawcy: ") + StockPurchaseErrorText(e);
        }
        FRepository->FindDocument(p.DocumentId, FDocument);
    }
    ShowPurchases(p.Id, SelectedLineIndex());

    // A shortage is shown as a warning although the save succeeded. It can arise when a PZ is
    // reduced after goods have left: 10 received, 8 issued and the receipt changed to 5 leaves a
    // stock of -3.
    if (p.DocumentId == 0)
        SetStatus(Format(QStringLiteral("Faktura %s bez zaznaczonych pozycji - dokument PZ usunięty."), p.Number) + note, !note.isEmpty());
    else if (!result.Shortages.isEmpty())
        SetStatus(Format(QStringLiteral("Zapisano %s. Uwaga - stan poniżej zera: %s."), p.DocumentNumber, ShortagesText(result.Shortages)) + realized +
                      note,
                  true);
    else
        SetStatus(Format(QStringLiteral("Zapisano %s (przyjęte pozycje faktury: %d z %d)."), p.DocumentNumber,
                         TStockPurchaseLineArrayHelper::SelectedCount(p.Lines), TStockPurchaseLineArrayHelper::Count(p.Lines)) +
                      realized + note,
                  !note.isEmpty());
    return true;
}

// Filters the deliveries from the last LoadPurchases, without reading the repository, which keeps
// it cheap enough for UpdateButtons to call on focus changes.
TStockDocuments TfrmStockPurchase::OpenDeliveries(const TStockPurchase& APurchase) const
{
    TStockDocuments r;
    const TStockParty party = APurchase.Party();
    for (const TStockDocument& d : FDeliveries)
        if (TStockOrderRepository::SameParty(d.Party, party)) r.append(d);
    return r;
}

// Measures how far a receipt is from the invoice: the sum of absolute quantity differences over
// the receipt's products. With 10 of A and 4 of C on the invoice and 8 of A and 5 of B on the
// receipt the result is 2 + 5 = 7; C isn't counted because the receipt doesn't have it. Several
// invoice lines of one product are added up first.
Currency TfrmStockPurchase::DeliveryDistance(const TStockSourceItems& AInvoiceBaseItems, const TStockDocument& AReceipt)
{
    Currency distance;
    for (int product : StockLineProductIds(AReceipt.Lines)) {
        Currency invoice;
        for (const TStockSourceItem& item : AInvoiceBaseItems)
            if (item.ProductId == product) invoice += item.Quantity;
        const Currency difference = invoice - SumProductQuantity(AReceipt.Lines, product);
        distance += difference < Currency() ? Currency() - difference : difference;
    }
    return distance;
}

// Finds the receipt closest to the invoice and asks the user about that one only; a refusal ends
// the choice without offering the next. AReceiptId stays 0 unless the user agrees.
bool TfrmStockPurchase::DefaultDeliveryPick(const TStockPurchase& APurchase, const TStockDocuments& AReceipts, int& AReceiptId)
{
    AReceiptId = 0;
    if (AReceipts.isEmpty()) return false;
    const TStockSourceItems base = FRepository->BaseItems(APurchase.MappedItems());
    int best = 0;
    Currency bestDistance = DeliveryDistance(base, AReceipts[0]);
    for (int i = 1; i < AReceipts.size(); ++i) {
        const Currency distance = DeliveryDistance(base, AReceipts[i]);
        // The strict comparison keeps the earlier receipt when two are equally close, so the order
        // of AReceipts decides ties.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    const TStockDocument& d = AReceipts[best];
    const QString question =
        Format(QStringLiteral("Połączyć fakturę %s z przyjęciem z dostawy %s z dnia %s (dostawca %s%s)? Ceny pozycji PZ zostaną ustawione z faktury."),
               APurchase.Number, StockDocumentNumber(d), DateToStr(d.Date), d.Party.Name,
               d.SourceNumber.isEmpty() ? QString() : QStringLiteral(", dokument dostawcy ") + d.SourceNumber);
    if (!StockConfirm(StockPurchaseTitle, true, QStringLiteral("Połącz"))(question)) return false;
    AReceiptId = d.Id;
    return true;
}

// Attaches the invoice to a delivery receipt and then compares quantities product by product.
// Surplus on the invoice can become its own PZ, while a shortfall is only reported. The link is
// stored before the comparison, so declining the surplus or failing to receive it leaves the link
// in place and the result True.
bool TfrmStockPurchase::LinkDelivery()
{
    const int index = WritablePurchaseIndex();
    if (index < 0) return false;
    const TStockPurchase p = FPurchases[index];
    if (p.HasDeliveries()) {
        SetStatus(Format(QStringLiteral("Faktura %s jest już dołączona do przyjęcia z dostawy %s."), p.Number, p.DeliveryNumbers), true);
        return false;
    }
    // An own PZ has already brought the invoice's goods into stock, and the delivery did the same,
    // so joining them would count the goods twice.
    if (p.DocumentId != 0) {
        SetStatus(Format(QStringLiteral("Faktura %s ma własny dokument %s - nie łączy się jej z przyjęciem z dostawy."), p.Number, p.DocumentNumber),
                  true);
        return false;
    }
    const TStockDocuments open = OpenDeliveries(p);
    if (open.isEmpty()) {
        SetStatus(Format(QStringLiteral("Brak przyjęć z dostawy bez faktury od dostawcy %s."), p.Supplier), true);
        return false;
    }
    int receiptId = 0;
    if (!DeliveryPicker || !DeliveryPicker(p, open, receiptId) || receiptId == 0) return false;
    const TStockSourceItems items = p.MappedItems();
    if (!CatchStockErrors(*this, [&] { FRepository->LinkPurchaseInvoice(receiptId, p.Id, p.Number, items, FAccess.UserName); })) return false;
    FWasSaved = true;
    // The receipt is read again after linking, so the comparison below and the document handed to
    // the caller show its stored state.
    FRepository->FindDocument(receiptId, FDocument);
    const TStockDocument receipt = FDocument;
    const QString receiptNumber = StockDocumentNumber(receipt);

    // Product by product: the receipt's items first, then the invoice's others.
    const TStockSourceItems base = FRepository->BaseItems(items);
    // With A and B on the receipt and B and C on the invoice the list is A, B, C. A product
    // missing on one side counts there as zero: A becomes a shortage and C a full surplus.
    QList<int> products = StockLineProductIds(receipt.Lines);
    for (const TStockSourceItem& item : base)
        if (!products.contains(item.ProductId)) products.append(item.ProductId);
    TStockSourceItems excess;
    QStringList shortages;
    for (int product : products) {
        Currency invoiceQuantity;
        // Only positive quantities are added, so lines of 10 and -2 count as 10 in this
        // comparison.
        for (const TStockSourceItem& item : base)
            if (item.ProductId == product && item.Quantity > Currency()) invoiceQuantity += item.Quantity;
        const Currency receiptQuantity = SumProductQuantity(receipt.Lines, product);
        // With 12 on the invoice and 10 on the receipt, 2 go to the surplus at the product's
        // average invoice price, or at 0 if no average can be given. Equal quantities add nothing
        // to either list.
        if (invoiceQuantity > receiptQuantity) {
            Currency price;
            if (!AverageItemPrice(base, product, price)) price = Currency();
            excess.append(MakeStockSourceItem(product, invoiceQuantity - receiptQuantity, price, QString()));
        } else if (invoiceQuantity < receiptQuantity) {
            const int at = IndexOfProduct(FProducts, product);
            shortages << Format(QStringLiteral("%s (faktura %s, PZ %s)"), at >= 0 ? FProducts[at].Caption() : QString(), FormatQuantity(invoiceQuantity),
                                FormatQuantity(receiptQuantity));
        }
    }
    QString status = Format(QStringLiteral("Faktura %s dołączona do %s - ceny pozycji z faktury."), p.Number, receiptNumber);
    bool error = false;
    if (!excess.isEmpty()) {
        const QString question = Format(QStringLiteral("Faktura %s ma więcej towaru niż przyjęcie z dostawy %s (pozycji z nadwyżką: %d). Przyjąć "
                                                       "nadwyżkę jako PZ z faktury?"),
                                        p.Number, receiptNumber, excess.size());
        if (ExcessConfirm && ExcessConfirm(question)) {
            try {
                // Uses the same source kind and invoice id as Receive, so the reload below finds
                // this PZ as the invoice's own document, next to the attached delivery.
                const TStockSyncResult r = FRepository->SyncSourceDocument(FCompany.Id, TStockDocumentKind::sdkPurchase, TStockSource::ssPurchaseInvoice,
                                                                           p.Id, p.Number, p.Date, excess, FAccess.UserName);
                status += Format(QStringLiteral(" Nadwyżka faktury przyjęta: %s."), r.Number);
            } catch (const EProductError& e) {
                status += QStringLiteral(" Nie przyjęto nadwyżki: ") + e.Message();
                error = true;
            }
        } else {
            status += Format(QStringLiteral(" Nadwyżka faktury nieprzyjęta (pozycji: %d)."), excess.size());
        }
    }
    // The status is marked as an error to draw attention to the difference, although the link
    // itself succeeded.
    if (!shortages.isEmpty()) {
        status += QStringLiteral(" Uwaga - faktura ma mniej towaru niż przyjęcie z dostawy: ") + shortages.join(QStringLiteral("; ")) + QStringLiteral(".");
        error = true;
    }
    // The reload moves the invoice and the receipt to their new places in the grids. The status
    // comes last because LoadPurchases may write its own message, which would otherwise replace
    // this one.
    LoadPurchases();
    SelectPurchase(p.Id);
    SetStatus(status, error);
    return true;
}

// Detaches by invoice id, not by a single receipt, which is why the question names all the
// attached numbers. A PZ made for a surplus isn't touched here.
bool TfrmStockPurchase::UnlinkDelivery()
{
    const int index = SelectedPurchaseIndex();
    if (!FCanEdit || index < 0 || !FPurchases[index].HasDeliveries()) return false;
    // A copy is needed: LoadPurchases replaces FPurchases, and the final message still uses the
    // delivery numbers from before the unlinking.
    const TStockPurchase p = FPurchases[index];
    if (!UnlinkConfirm ||
        !UnlinkConfirm(Format(QStringLiteral("Odłączyć fakturę %s od przyjęcia z dostawy %s? Ceny pozycji PZ zostaną."), p.Number, p.DeliveryNumbers)))
        return false;
    if (!CatchStockErrors(*this, [&] { FRepository->UnlinkPurchaseInvoice(FCompany.Id, p.Id); })) return false;
    FWasSaved = true;
    LoadPurchases();
    SelectPurchase(p.Id);
    SetStatus(Format(QStringLiteral("Faktura %s odłączona od przyjęcia z dostawy %s."), p.Number, p.DeliveryNumbers));
    return true;
}
