/*
 * Shows one order in a window and edits a private copy of it. Line changes go straight into
 * FOrder.Lines in memory, while the header fields stay in their controls until EditedOrder merges
 * both into a new order. Adding, editing, deleting and scanning a line all end in LoadLines, which
 * refills the grids, the labels and the button states from FOrder. Save validates the merged
 * order, stores it in one repository call and only then makes it the new FOrder. The line editor,
 * the delete question and the printing are function members filled by the constructor, so a caller
 * can replace them.
 */
#include "stock/windows/uStockOrderForm.h"

#include "stock/uPriceLists.h"
#include "stock/uStockPrints.h"
#include "stock/windows/uStockOrderLineForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"
#include "users/uUsers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Column indexes of the lines grid, in the order in which the constructor adds the columns, so a
// new column has to go to the same place in both. sorNumber is the zero-width first column with
// the 1-based number of the line in FOrder.Lines, from which SelectedLineIndex finds the line.
enum { sorNumber, sorPosition, sorCode, sorName, sorUnit, sorQuantity, sorPrice, sorValue, sorRealized, sorRemaining };

// Called from the constructor's initializer list, so a missing view right or a null repository
// ends the construction before the first control of the order is created. The right is checked
// before the pointer.
TStockOrderRepository* RequireOrderRepository(TStockOrderRepository* AOrders)
{
    RequireSessionRight<EProductError>(StockFunctionCode, TUserPermission::upView);
    if (!AOrders)
        throw EArgumentNilException(QStringLiteral("Okno zamówienia wymaga repozytorium zamówień."));
    return AOrders;
}

// Quantities and prices need different formats for the same Currency type: ",0.####" drops the
// trailing zeros of a quantity, while ",0.00##" keeps at least two decimals of a price and shows
// up to four.
TGridColumn* AddOrderNumberColumn(TGridTableView* AView, const QString& ACaption, int AWidth, const char* AFormat)
{
    TGridColumn* c = AddGridColumn(AView, ACaption, TGridValueType::Currency, AWidth);
    SetColumnDisplayFormat(c, QString::fromLatin1(AFormat));
    return c;
}

} // namespace

// The base class gets empty captions because the title depends on FOrder, which isn't constructed
// yet at that point; SetTitle fills it in the body. Editing depends on the Cancelled flag alone: a
// cancelled order opens as a preview, with the same grids but disabled fields.
TfrmStockOrder::TfrmStockOrder(QWidget* AOwner, TStockOrderRepository* AOrders, const TCompany& ACompany, const TStockOrder& AOrder,
                               const QString& AUserName, const TStockParties& AParties)
    : TAppCodeForm(AOwner, QString(), QString()), FOrders(RequireOrderRepository(AOrders)), FCompany(ACompany), FOrder(AOrder),
      FUserName(AUserName), FCanEdit(!AOrder.Cancelled), FPartyChoices(AParties)
{
    resize(980, 600);
    SetTitle(WindowTitle(), Format(QStringLiteral("%s - %s"), StockOrderKindName(FOrder.Kind), StockCompanySubtitle(FCompany)));
    const bool supplier = FOrder.Kind == TStockOrderKind::sokSupplier;
    // The order's contractor may be absent from the list passed in. It is appended then, as
    // otherwise the combo would have nothing to select and EditedOrder would return an empty
    // party, so a save would lose the contractor. An empty list stays empty, because it switches
    // the window to typed contractor data.
    if (!FOrder.Party.Name.trimmed().isEmpty() && !FPartyChoices.isEmpty()) {
        bool known = false;
        for (const TStockParty& p : FPartyChoices) known = known || TStockOrderRepository::SameParty(p, FOrder.Party);
        if (!known) FPartyChoices.append(FOrder.Party);
    }

    TLayoutGroup* head = AddGroup(Body(), QStringLiteral("Zamówienie"));
    TLayoutGroup* dates = AddPanel(head, TLayoutDirection::Horizontal);
    FDate = AddDate(dates, QStringLiteral("Data zamówienia:"));
    FDate->setObjectName(QStringLiteral("edtDate"));
    // A date of 0 means that none was entered, so it is passed as a null QDate and not converted
    // to a calendar day. EditedOrder makes the reverse change and returns 0 for an empty field.
    FDate->SetDate(FOrder.Date == 0 ? QDate() : ToQDate(FOrder.Date));
    FDueDate = AddDate(dates, QStringLiteral("Termin realizacji:"));
    FDueDate->setObjectName(QStringLiteral("edtDueDate"));
    FDueDate->SetDate(FOrder.DueDate == 0 ? QDate() : ToQDate(FOrder.DueDate));
    FReference = AddText(dates, supplier ? QStringLiteral("Numer dostawcy:") : QStringLiteral("Numer zamówienia klienta:"), 100, 180);
    FReference->setObjectName(QStringLiteral("edtReference"));
    FReference->setText(FOrder.PartyReference);
    TLayoutGroup* party = AddPanel(head, TLayoutDirection::Horizontal);
    const QString partyCaption = StockOrderPartyRole(FOrder.Kind) + QLatin1Char(':');
    // With a list of choices the contractor is picked in a combo, without one the name and tax
    // number are typed. Just one of FPartyCombo and FPartyName is non-null afterwards, and
    // EditedOrder and Save use that to tell the two variants apart.
    if (!FPartyChoices.isEmpty()) {
        QStringList captions;
        for (const TStockParty& p : FPartyChoices) captions << p.Caption();
        FPartyCombo = AddSearchCombo(party, partyCaption, captions, 460);
        FPartyCombo->setObjectName(QStringLiteral("cmbParty"));
        // Starts with no selection, so that a new order doesn't take the first contractor of the
        // list unnoticed.
        FPartyCombo->setCurrentIndex(-1);
        if (!FOrder.Party.Name.trimmed().isEmpty())
            for (int i = 0; i < FPartyChoices.size(); ++i)
                if (TStockOrderRepository::SameParty(FPartyChoices[i], FOrder.Party)) {
                    // The captions were added in the order of FPartyChoices, so the combo index is
                    // also the index in that list. EditedOrder relies on the same match when it
                    // reads the choice back.
                    FPartyCombo->setCurrentIndex(i);
                    break;
                }
    } else {
        FPartyName = AddText(party, partyCaption, 512, 380);
        FPartyName->setObjectName(QStringLiteral("edtPartyName"));
        FPartyName->setText(FOrder.Party.Name);
        FPartyTaxId = AddText(party, QStringLiteral("NIP:"), 50, 140);
        FPartyTaxId->setObjectName(QStringLiteral("edtPartyTaxId"));
        FPartyTaxId->setText(FOrder.Party.TaxId);
    }
    FNotes = AddText(head, QStringLiteral("Uwagi:"), 1000);
    FNotes->setObjectName(QStringLiteral("edtNotes"));
    FNotes->setText(FOrder.Notes);
    FInfo = AddLabel(head, QString(), true);

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    TLayoutGroup* linesTab = AddGroup(tabs, QStringLiteral("Pozycje"));
    TLayoutGroup* realizationsTab = AddGroup(tabs, QStringLiteral("Realizacje"));
    TLayoutGroup* tools = AddPanel(linesTab, TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddLine(); });
    FAddButton->setObjectName(QStringLiteral("btnAddLine"));
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditLine(); });
    FEditButton->setObjectName(QStringLiteral("btnEditLine"));
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteLine(); });
    FDeleteButton->setObjectName(QStringLiteral("btnDeleteLine"));
    FScan = AddText(tools, QStringLiteral("Kod (czytnik):"), 50, 180);
    FScan->setObjectName(QStringLiteral("edtScan"));
    FScan->setToolTip(QStringLiteral("Zeskanuj kod kreskowy (GTIN towaru albo opakowania) albo wpisz kod towaru i Enter - ilość pozycji rośnie o 1 "
                                     "(w jednostce kodu)"));
    FLinesView = AddGrid(linesTab, 240);
    SetupReadOnlyGrid(FLinesView);
    FLinesView->setObjectName(QStringLiteral("grdLines"));
    AddGridColumn(FLinesView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(FLinesView, QStringLiteral("Lp."), TGridValueType::Integer, 40);
    AddGridColumn(FLinesView, QStringLiteral("Kod"), TGridValueType::String, 100);
    AddGridColumn(FLinesView, QStringLiteral("Nazwa"), TGridValueType::String, 240);
    AddGridColumn(FLinesView, QStringLiteral("J.m."), TGridValueType::String, 50);
    AddOrderNumberColumn(FLinesView, QStringLiteral("Ilość"), 80, ",0.####");
    AddOrderNumberColumn(FLinesView, QStringLiteral("Cena netto"), 90, ",0.00##");
    AddGridAmountColumn(FLinesView, QStringLiteral("Wartość netto"), 100);
    AddOrderNumberColumn(FLinesView, QStringLiteral("Zrealizowano"), 90, ",0.####");
    AddOrderNumberColumn(FLinesView, QStringLiteral("Pozostało"), 80, ",0.####");
    SetGridStretchColumn(FLinesView, sorName);
    FRealizationsView = AddGrid(realizationsTab, 240);
    SetupReadOnlyGrid(FRealizationsView);
    FRealizationsView->setObjectName(QStringLiteral("grdRealizations"));
    AddGridColumn(FRealizationsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FRealizationsView, QStringLiteral("Data"), 85);
    AddGridColumn(FRealizationsView, QStringLiteral("Rodzaj dokumentu"), TGridValueType::String, 170);
    AddGridColumn(FRealizationsView, QStringLiteral("Dokument"), TGridValueType::String, 150);
    AddGridColumn(FRealizationsView, QStringLiteral("Towar"), TGridValueType::String, 280);
    AddOrderNumberColumn(FRealizationsView, QStringLiteral("Ilość"), 90, ",0.####");
    FSummary = AddLabel(Body(), QString(), true);

    AddFooterButton(QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintOrder(); })->setObjectName(QStringLiteral("btnPrint"));
    // An editable order gets save and cancel, a cancelled one just a closing button, which then
    // also becomes the default.
    if (FCanEdit) {
        QPushButton* save = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            // The window closes only after a successful save. After a validation message or a
            // repository error it stays open with the entered data.
            if (Save()) done(mrOk);
        });
        save->setObjectName(QStringLiteral("btnSave"));
        save->setDefault(true);
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(true);
    }
    // The party controls of the variant that wasn't built are null and are skipped. The grids
    // aren't in the list, so the lines and realisations of a cancelled order can still be browsed.
    for (QWidget* w : std::initializer_list<QWidget*>{FDate, FDueDate, FReference, FPartyCombo, FPartyName, FPartyTaxId, FNotes, FScan})
        if (w) w->setEnabled(FCanEdit);
    if (!FCanEdit)
        SetStatus(Format(QStringLiteral("Zamówienie %s jest anulowane - podgląd (przywrócenie - lista zamówień)."), StockOrderNumber(FOrder)));

    // Receives the order as it stands on the screen, so the price follows the contractor selected
    // now and not the one last saved. A price function is passed only for a customer order whose
    // contractor has an id; in other cases it stays empty and the line window takes the price from
    // the catalogue item.
    LineEditor = [this](const TStockOrder& AOrder, TStockOrderLine& ALine) {
        TStockOrderPriceFunc price;
        if (AOrder.Kind == TStockOrderKind::sokCustomer && AOrder.Party.Id != 0) {
            const int party = AOrder.Party.Id;
            price = [this, party](const TProduct& AProduct) { return CustomerPrice(party, AProduct); };
        }
        return TfrmStockOrderLine::Execute(FOrders, FCompany, AOrder.Kind, AOrder.Id, ALine, FCanEdit, price);
    };
    Confirm = StockConfirm(QStringLiteral("Pozycje zamówienia"), false, QStringLiteral("Usuń"));
    PrintProc = [](const TPrintDocument& APrint) { TPrintReport::ShowDocument(APrint); };

    BindGridActions(FLinesView, {[this] { EditLine(); }, nullptr, nullptr});
    FLinesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateLineButtons(); };
    FScan->installEventFilter(this);
    // Has to come last, because LoadLines writes to the grids, labels and buttons created above.
    LoadLines(1);
}

// The caller's order is overwritten only when something was saved, so after a cancel it still
// holds what was passed in. The result comes from WasSaved and not from the dialog code.
bool TfrmStockOrder::Execute(TStockOrderRepository* AOrders, const TCompany& ACompany, TStockOrder& AOrder, const QString& AUserName,
                             const TStockParties& AParties)
{
    EnsureAppTheme();
    TfrmStockOrder form(nullptr, AOrders, ACompany, AOrder, AUserName, AParties);
    form.exec();
    if (form.WasSaved())
        AOrder = form.Order();
    return form.WasSaved();
}

QString TfrmStockOrder::WindowTitle() const
{
    return FOrder.Id != 0 ? StockOrderNumber(FOrder) : QStringLiteral("Nowe ") + StockOrderKindName(FOrder.Kind).toLower();
}

// A stored order opens on its lines, a new one on the date, the first field to fill in.
QWidget* TfrmStockOrder::InitialFocus() { return FOrder.Id != 0 ? static_cast<QWidget*>(FLinesView->Table()) : FDate; }

QString TfrmStockOrder::InfoText() const { return FInfo->text(); }

QString TfrmStockOrder::SummaryText() const { return FSummary->text(); }

// Returns the net price of the item for the given contractor, per base unit. A caller with a line
// in another unit has to convert it, as ScanCode does with ToUnitPrice.
Currency TfrmStockOrder::CustomerPrice(int APartyId, const TProduct& AProduct) const
{
    TPriceListRepository prices(FOrders->Products());
    return prices.PriceFor(FCompany.Id, APartyId, AProduct).NetPrice;
}

bool TfrmStockOrder::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A reader that ends the code with Enter would otherwise press the default button and so save
    // and close the window. Returning true keeps the key away from the dialog.
    if (AWatched == FScan && AEvent->type() == QEvent::KeyPress && IsPlainEnterKey(static_cast<QKeyEvent*>(AEvent))) {
        const QString code = FScan->text();
        ScanCode(code);
        // Cleared even when the code was unknown, so that the next scan doesn't get appended to
        // the old text.
        FScan->clear();
        return true;
    }
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}

// Starts from a copy of FOrder, which already has the current lines, and overlays the header
// fields from the controls. It changes no member, so it can be called at any moment, also in the
// middle of editing. Missing data is not reported here; Save passes the result to
// ValidateStockOrder.
TStockOrder TfrmStockOrder::EditedOrder() const
{
    TStockOrder o = FOrder;
    o.Date = FDate->IsEmpty() || !FDate->IsValid() ? 0 : DateTimeFromQDate(FDate->Date());
    o.DueDate = FDueDate->IsEmpty() || !FDueDate->IsValid() ? 0 : DateTimeFromQDate(FDueDate->Date());
    o.PartyReference = FReference->text();
    o.Notes = FNotes->text();
    if (FPartyCombo) {
        const int index = FPartyCombo->currentIndex();
        // No selection gives an empty party and not the previous one, so the validation sees what
        // the user sees.
        o.Party = index >= 0 && index < FPartyChoices.size() ? FPartyChoices[index] : TStockParty();
    } else {
        // A typed contractor has no id. With an Id of 0 LineEditor passes no price function for
        // it.
        o.Party = TStockParty::Make(0, FPartyName->text().trimmed(), FPartyTaxId->text().trimmed());
    }
    return NormalizeStockOrder(o);
}

// Converts the number stored in the focused row into an index of FOrder.Lines: with five lines,
// number 3 gives 2. A number outside 1 to 5 gives -1, which also covers an empty order, so callers
// must test for a negative result before using it.
int TfrmStockOrder::SelectedLineIndex() const
{
    const int number = FocusedGridInt(FLinesView, sorNumber);
    return number >= 1 && number <= FOrder.Lines.size() ? number - 1 : -1;
}

// Rebuilds all that the window shows of FOrder below the header fields. ANumber is the 1-based row
// to focus afterwards, 0 keeps the current row, and a number outside the list falls back to the
// first row.
void TfrmStockOrder::LoadLines(int ANumber)
{
    // The focused row has to be read before the grid is refilled. Without a selection the sum is
    // -1 + 1 = 0, and the first row gets the focus below.
    if (ANumber == 0)
        ANumber = SelectedLineIndex() + 1;
    // Comes before the rows are filled, because they show the position of each line.
    RenumberStockOrderLines(FOrder.Lines);
    FLinesView->BeginUpdate();
    SetGridRowCount(FLinesView, FOrder.Lines.size());
    for (int i = 0; i < FOrder.Lines.size(); ++i) {
        const TStockOrderLine& l = FOrder.Lines[i];
        SetGridValue(FLinesView, i, sorNumber, i + 1);
        SetGridValue(FLinesView, i, sorPosition, l.Position);
        SetGridValue(FLinesView, i, sorCode, l.Code);
        SetGridValue(FLinesView, i, sorName, l.Name);
        SetGridValue(FLinesView, i, sorUnit, l.EffectiveUnit());
        SetGridValue(FLinesView, i, sorQuantity, QVariant::fromValue(l.Quantity));
        SetGridValue(FLinesView, i, sorPrice, QVariant::fromValue(l.Price));
        SetGridValue(FLinesView, i, sorValue, QVariant::fromValue(l.Value()));
        // A line with nothing realised gets an empty cell, not a zero. Realized is kept in base
        // units, so the column takes the quantity converted to the unit of the line.
        SetGridValue(FLinesView, i, sorRealized, l.Realized > Currency() ? QVariant::fromValue(l.RealizedLineQuantity()) : QVariant());
        SetGridValue(FLinesView, i, sorRemaining, QVariant::fromValue(l.RemainingLineQuantity()));
    }
    FLinesView->EndUpdate();
    if (!FOrder.Lines.isEmpty())
        FLinesView->FocusRecord(ANumber >= 1 && ANumber <= FOrder.Lines.size() ? ANumber - 1 : 0);
    FRealizationsView->BeginUpdate();
    SetGridRowCount(FRealizationsView, FOrder.Realizations.size());
    for (int i = 0; i < FOrder.Realizations.size(); ++i) {
        const TStockOrderRealization& r = FOrder.Realizations[i];
        // The plain numbers 0 to 5 follow the order in which the constructor adds the columns of
        // this grid.
        SetGridValue(FRealizationsView, i, 0, r.Id);
        SetGridDate(FRealizationsView, i, 1, r.Date);
        SetGridValue(FRealizationsView, i, 2, StockOrderSourceName(r.Source));
        SetGridValue(FRealizationsView, i, 3, r.DocumentNumber);
        SetGridValue(FRealizationsView, i, 4, r.ProductText);
        SetGridValue(FRealizationsView, i, 5, QVariant::fromValue(r.Quantity));
    }
    FRealizationsView->EndUpdate();
    FInfo->setText(Format(QStringLiteral("Stan: %s."), StockOrderStatusName(FOrder.Status())) +
                   (FOrder.Kind == TStockOrderKind::sokCustomer
                        ? QStringLiteral(" Zamówienie rezerwuje towar do wydania (stan dostępny = stan - rezerwacje); realizacja - faktura albo "
                                         "wydanie (WZ) z listy zamówień.")
                        : QStringLiteral(" Realizacja - przyjęcie z faktury zakupu tego dostawcy (PZ) oznacza przyjęte pozycje.")));
    FSummary->setText(Format(QStringLiteral("Pozycji: %d. Wartość netto: %s. Pozostało do realizacji pozycji: %d."), FOrder.Lines.size(),
                             FormatPrice(FOrder.Value()), OpenStockOrderLineCount(FOrder.Lines)));
    // Called here as well as on a focus change, because a refill can change the line under an
    // unmoved focus, or leave no row at all.
    UpdateLineButtons();
}

// Editing stays enabled in a cancelled order, since the line window then opens as a preview.
// Deleting needs an editable order and a line with nothing realised; the index is tested first, so
// Lines is never read at -1.
void TfrmStockOrder::UpdateLineButtons()
{
    const int index = SelectedLineIndex();
    FAddButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(index >= 0);
    FDeleteButton->setEnabled(FCanEdit && index >= 0 && FOrder.Lines[index].Realized <= Currency());
}

// Opens the editor on a local blank line and appends it to the order only when the editor returns
// true, so a cancelled editor leaves no trace. The change stays in memory until Save.
bool TfrmStockOrder::AddLine()
{
    if (!FCanEdit || !LineEditor)
        return false;
    // No item, quantity 0, price 0 and the base unit with factor 1. The line window shows the
    // quantity 0 as 1.
    TStockOrderLine line = MakeStockOrderLine(0, Currency(), Currency(), QString(), Currency::FromInt(1));
    if (!LineEditor(EditedOrder(), line))
        return false;
    FOrder.Lines.append(line);
    LoadLines(FOrder.Lines.size());
    SetStatus(Format(QStringLiteral("Dodano pozycję %s - zapisz zamówienie."), line.ProductText()));
    return true;
}

// Works on a copy of the line, so a cancelled editor leaves the order as it was.
bool TfrmStockOrder::EditLine()
{
    const int index = SelectedLineIndex();
    if (index < 0 || !LineEditor)
        return false;
    TStockOrderLine line = FOrder.Lines[index];
    // FCanEdit is tested after the editor has run. That lets a cancelled order show its line in
    // the window, while nothing is written back. Testing it first would block the preview.
    if (!LineEditor(EditedOrder(), line) || !FCanEdit)
        return false;
    FOrder.Lines[index] = line;
    LoadLines(index + 1);
    SetStatus(Format(QStringLiteral("Zmieniono pozycję %s - zapisz zamówienie."), line.ProductText()));
    return true;
}

// Removes the selected line if it has no realisation and the user agrees. The realisation is
// tested again here, because the method is public and can be called without the button that
// UpdateLineButtons disables. Without a Confirm function nothing is deleted.
bool TfrmStockOrder::DeleteLine()
{
    const int index = SelectedLineIndex();
    if (!FCanEdit || index < 0)
        return false;
    // A copy, since the status text still needs the item after the line has been removed.
    const TStockOrderLine line = FOrder.Lines[index];
    if (line.Realized > Currency()) {
        SetStatus(Format(QStringLiteral("Pozycja %s ma realizację - nie można jej usunąć."), line.ProductText()), true);
        return false;
    }
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć pozycję %s z zamówienia?"), line.ProductText())))
        return false;
    DeleteStockOrderLine(FOrder.Lines, index);
    // The 0-based index of the removed line, read as a 1-based number, points to the row above it:
    // after deleting the third line (index 2) row 2 gets the focus. For the first line max gives
    // 1, as 0 would mean keeping the current row.
    LoadLines(std::max(1, index));
    SetStatus(Format(QStringLiteral("Usunięto pozycję %s - zapisz zamówienie."), line.ProductText()));
    return true;
}

// Adds one unit of the scanned item: a line with the same item and unit grows by 1, otherwise a
// new line is appended with a proposed price. The line window isn't opened. A blank code or a
// cancelled order is refused without a message, an unknown code with one.
bool TfrmStockOrder::ScanCode(const QString& ACode)
{
    const QString code = ACode.trimmed();
    if (!FCanEdit || code.isEmpty())
        return false;
    const bool supplier = FOrder.Kind == TStockOrderKind::sokSupplier;
    TProduct product;
    QString unit;
    // The search also returns the unit to which the code belongs, for example a package. Sets are
    // refused in both kinds of order, and a supplier order takes goods only, so a service code
    // gets the same message as an unknown one.
    if (!FOrders->Products()->FindByBarcode(FCompany.Id, code, product, unit) || product.Kind == TProductKind::pkSet ||
        (supplier && product.Kind != TProductKind::pkGoods)) {
        SetStatus(Format(QStringLiteral("Nieznany kod: %s - nie ma towaru o tym GTIN ani kodzie."), code), true);
        return false;
    }
    // Number of base units in one scanned unit. A factor of zero or less is replaced by 1, so the
    // line is then counted in the base unit.
    Currency factor = product.UnitFactor(unit);
    if (factor <= Currency()) factor = Currency::FromInt(1);
    // The base unit is stored as an empty name. Lines in the base unit therefore match each other
    // in the search below, whatever the unit is called in the catalogue.
    const QString lineUnit = factor == Currency::FromInt(1) ? QString() : product.ResolveUnitName(unit);
    int index = -1;
    // The unit has to match as well as the item, because a line has one unit and one price: a
    // piece and a package of the same item make two lines. The first match is used.
    for (int i = 0; i < FOrder.Lines.size(); ++i)
        if (FOrder.Lines[i].ProductId == product.Id && FOrder.Lines[i].LineUnit.compare(lineUnit, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    if (index >= 0) {
        FOrder.Lines[index].Quantity += Currency::FromInt(1);
    } else {
        // Both prices are per base unit, and ToUnitPrice converts them to the scanned unit. The
        // customer price uses the contractor currently on the screen, which may not be saved yet.
        // An existing line keeps its price, as this branch handles new lines only.
        const Currency base = supplier ? product.PurchasePrice : CustomerPrice(EditedOrder().Party.Id, product);
        TStockOrderLine line = MakeStockOrderLine(product.Id, Currency::FromInt(1), ToUnitPrice(base, factor), lineUnit, factor);
        // The grid and the messages read these values from the line and not from the catalogue, so
        // they have to be copied here.
        line.Code = product.Code;
        line.Name = product.Name;
        line.UnitName = product.UnitName;
        line.ProductKind = product.Kind;
        FOrder.Lines.append(line);
        index = FOrder.Lines.size() - 1;
    }
    LoadLines(index + 1);
    const TStockOrderLine& l = FOrder.Lines[index];
    SetStatus(Format(QStringLiteral("%s: %s %s - zapisz zamówienie."), product.Caption(), FormatQuantity(l.Quantity), l.EffectiveUnit()));
    return true;
}

// Validates and stores a merged copy of the order. FOrder is replaced only after the repository
// call succeeds, so after a failure the window goes on with the same lines and fields.
bool TfrmStockOrder::Save()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Tylko podgląd - zmiany zamówienia są zablokowane."), true);
        return false;
    }
    TStockOrder order = EditedOrder();
    const TStockOrderValidationResult check = ValidateStockOrder(order);
    if (!check.IsValid()) {
        SetStatus(check.Message, true);
        // The date is the fallback for a message about a field with no case of its own below.
        QWidget* focus = FDate;
        switch (check.Field) {
        case TStockOrderField::sofDueDate: focus = FDueDate; break;
        // Only one of the two party controls exists, depending on whether the window was given a
        // list of contractors.
        case TStockOrderField::sofParty: focus = FPartyCombo ? static_cast<QWidget*>(FPartyCombo) : FPartyName; break;
        case TStockOrderField::sofReference: focus = FReference; break;
        case TStockOrderField::sofNotes: focus = FNotes; break;
        case TStockOrderField::sofLines: focus = FLinesView->Table(); break;
        default: break;
        }
        focus->setFocus();
        return false;
    }
    if (!CatchStockErrors(*this, [&] { FOrders->SaveOrder(order, FUserName); }))
        return false;
    FOrder = order;
    FWasSaved = true;
    // The title of a new order was built without a number, so it is built again from the order
    // just stored.
    SetTitle(WindowTitle(), Format(QStringLiteral("%s - %s"), StockOrderKindName(FOrder.Kind), StockCompanySubtitle(FCompany)));
    // Passes 0 to keep the focused line where it was.
    LoadLines(0);
    SetStatus(Format(QStringLiteral("Zapisano zamówienie %s."), StockOrderNumber(FOrder)));
    return true;
}

// Prints the order as read back from the repository, so changes not yet saved are missing from the
// printout. An order without an id, or one that can no longer be found, is refused with a request
// to save it first.
bool TfrmStockOrder::PrintOrder()
{
    TStockOrder stored;
    if (FOrder.Id == 0 || !FOrders->FindOrder(FOrder.Id, stored)) {
        SetStatus(QStringLiteral("Zapisz zamówienie przed wydrukiem."), true);
        return false;
    }
    TPrintDocument print;
    BuildStockOrderPrint(print, FCompany, stored);
    if (PrintProc)
        PrintProc(print);
    return true;
}
