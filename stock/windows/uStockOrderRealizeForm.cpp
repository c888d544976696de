/*
 * Lets the user pick which lines of an order are realised now and how much of each, either for a
 * stock issue or for an invoice. The constructor turns the order's remaining lines into FRows with
 * a proposed quantity, and the grid is only a picture of that list. Ticks, Space and the quantity
 * field change FRows through SetSelected, SelectAll or SetQuantity, and LoadRows then redraws the
 * grid, the info text and the OK button. Accept checks the choice before the window closes, and
 * Execute hands the result back as source items and a date.
 */
#include "stock/windows/uStockOrderRealizeForm.h"

#include "stock/windows/uChoiceColumnClick.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"
#include "users/uUsers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

// Column indexes of the grid. They must stay in the order of the AddGridColumn calls in the
// constructor, because LoadRows writes values by these numbers.
enum { srlNumber, srlSelect, srlPosition, srlCode, srlName, srlUnit, srlOrdered, srlRealized, srlRemaining, srlNow, srlStock, srlAvailable };

// Passes the order through unchanged so the right can be checked inside the base class arguments.
// An exception raised here stops construction before any window exists.
const TStockOrder& RequireRealizeRight(const TStockOrder& AOrder)
{
    RequireSessionRight<EProductError>(StockFunctionCode, TUserPermission::upView);
    return AOrder;
}

void AddRealizeQuantityColumn(TGridTableView* AView, const QString& ACaption, int AWidth)
{
    // Groups thousands and shows at most four decimals without trailing zeros, so 2.5000 appears
    // as 2.5.
    SetColumnDisplayFormat(AddGridColumn(AView, ACaption, TGridValueType::Currency, AWidth), QStringLiteral(",0.####"));
}

} // namespace

TfrmStockOrderRealize::TfrmStockOrderRealize(QWidget* AOwner, const TStockOrder& AOrder, TStockOrderRealizeMode AMode,
                                             TStockOrderRepository* AOrders, TDateTime AToday)
    : TAppCodeForm(AOwner, AMode == ormIssue ? QStringLiteral("Wydanie (WZ) z zamówienia") : QStringLiteral("Faktura z zamówienia"),
                   Format(QStringLiteral("%s - %s"), StockOrderNumber(RequireRealizeRight(AOrder)), AOrder.Party.Caption())),
      FOrder(AOrder), FMode(AMode)
{
    resize(1000, 560);
    const bool issue = FMode == ormIssue;
    TStockOrderQuantities reserved;
    if (AOrders)
        reserved = AOrders->Quantities(FOrder.CompanyId, FOrder.Id);
    // Rows are built only for lines with something left to realise, and an issue also leaves out
    // lines that are not goods. A row index therefore differs from the line's index in the order
    // once a line is skipped.
    for (const TStockOrderLine& l : FOrder.Lines) {
        const bool goods = l.ProductKind == TProductKind::pkGoods;
        if (l.RemainingLineQuantity() <= Currency() || (issue && !goods))
            continue;
        TRow row;
        row.Line = l;
        if (goods && AOrders) {
            // Reservations are subtracted in base units and the result is converted afterwards, so
            // Stock and Available can be compared with the remaining quantity, which is in the
            // line's unit.
            const Currency stock = AOrders->Products()->StockOf(l.ProductId, 0, 0);
            row.Stock = FromBaseQuantity(stock, l.UnitFactor());
            row.Available = FromBaseQuantity(stock - StockOrderQuantityReserved(reserved, l.ProductId), l.UnitFactor());
        }
        row.Quantity = l.RemainingLineQuantity();
        // An issue proposes no more than is available: with 10 remaining and 6 available it
        // proposes 6, and with -2 available it proposes 0, which leaves the row unticked. An
        // invoice proposes the whole remainder whatever the stock.
        if (issue && AOrders && row.Available < row.Quantity)
            row.Quantity = row.Available > Currency() ? row.Available : Currency();
        row.Selected = row.Quantity > Currency();
        FRows.append(row);
    }

    AddLabel(Body(), issue ? QStringLiteral("Zaznacz pozycje do wydania i ilości - wydanie zewnętrzne (WZ) dla klienta zamówienia; towar "
                                                "schodzi ze stanu, rezerwacja zamówienia maleje.")
                               : QStringLiteral("Zaznacz pozycje do zafakturowania i ilości - faktura dostanie numer zamówienia w dokumentach "
                                                "powiązanych, a przy wystawieniu program rozliczy realizację zamówienia."),
             true);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    AddButton(tools, QStringLiteral("Zaznacz / odznacz"), TAppIcon::aiOk, [this] {
        const int index = SelectedRow();
        if (index >= 0) SetSelected(index, !FRows[index].Selected);
    })->setObjectName(QStringLiteral("btnToggle"));
    AddButton(tools, QStringLiteral("Zaznacz wszystkie"), TAppIcon::aiOkAll, [this] { SelectAll(true); });
    AddButton(tools, QStringLiteral("Odznacz wszystkie"), TAppIcon::aiNo, [this] { SelectAll(false); });

    FView = AddGrid(Body(), 260);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdRows"));
    FView->Table()->setToolTip(QStringLiteral("Pozycje zamówienia z ilością pozostałą do realizacji (kliknięcie pola „Wybrać” albo Spacja)"));
    // Holds the row's number counted from 1, so that 0 can mean that no row is focused.
    // SelectedRow turns it back into an index of FRows.
    AddGridColumn(FView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Wybrać"), TGridValueType::Boolean, 60);
    AddGridColumn(FView, QStringLiteral("Lp."), TGridValueType::Integer, 40);
    AddGridColumn(FView, QStringLiteral("Kod"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 230);
    AddGridColumn(FView, QStringLiteral("J.m."), TGridValueType::String, 50);
    AddRealizeQuantityColumn(FView, QStringLiteral("Zamówiono"), 85);
    AddRealizeQuantityColumn(FView, QStringLiteral("Zrealizowano"), 90);
    AddRealizeQuantityColumn(FView, QStringLiteral("Pozostało"), 80);
    AddRealizeQuantityColumn(FView, issue ? QStringLiteral("Do wydania") : QStringLiteral("Do faktury"), 85);
    AddRealizeQuantityColumn(FView, QStringLiteral("Stan"), 75);
    AddRealizeQuantityColumn(FView, QStringLiteral("Dostępne"), 80);
    SetGridStretchColumn(FView, srlName);

    TLayoutGroup* edits = AddPanel(Body(), TLayoutDirection::Horizontal);
    FQuantity = AddNumber(edits, issue ? QStringLiteral("Ilość do wydania (zaznaczona pozycja):") : QStringLiteral("Ilość do faktury (zaznaczona pozycja):"),
                          4, 120);
    FQuantity->setObjectName(QStringLiteral("edtQuantity"));
    // The date field exists only for an issue. For an invoice FDate stays null, which IssueDate
    // has to allow for.
    if (issue) {
        FDate = AddDate(edits, QStringLiteral("Data wydania:"));
        FDate->setObjectName(QStringLiteral("edtDate"));
        FDate->SetDate(ToQDate(AToday == 0 ? Date() : DateOf(AToday)));
    }
    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FOkButton = AddFooterButton(issue ? QStringLiteral("Wydaj (WZ)") : QStringLiteral("Faktura..."), issue ? TAppIcon::aiWarehouse : TAppIcon::aiBilling,
                                [this] {
                                    // The window closes only when Accept succeeds; otherwise it
                                    // stays open with the reason in the status line.
                                    if (Accept()) done(mrOk);
                                });
    FOkButton->setObjectName(QStringLiteral("btnOk"));
    FOkButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateQuantityEdit(); };
    connect(FQuantity, &TNumberEdit::ValueChanged, this, [this] {
        // Only the user's own edits go on to SetQuantity; values written by UpdateQuantityEdit are
        // held back by the flag.
        if (!FLoadingQuantity && SelectedRow() >= 0) SetQuantity(SelectedRow(), FQuantity->AsCurrency());
    });
    FView->Table()->installEventFilter(this);
    FView->Table()->viewport()->installEventFilter(this);
    // Has to come last, since it uses the grid, the quantity field, the info label and the OK
    // button created above.
    LoadRows(1);
}

// Both results are reset first, so a cancelled window leaves an empty list and a zero date. In
// invoice mode the date is zero after OK too.
bool TfrmStockOrderRealize::Execute(const TStockOrder& AOrder, TStockOrderRealizeMode AMode, TStockOrderRepository* AOrders,
                                    TStockSourceItems& AItems, TDateTime& ADate)
{
    AItems.clear();
    ADate = 0;
    EnsureAppTheme();
    TfrmStockOrderRealize form(nullptr, AOrder, AMode, AOrders);
    if (form.exec() != mrOk)
        return false;
    AItems = form.Items();
    ADate = form.IssueDate();
    return true;
}

QWidget* TfrmStockOrderRealize::InitialFocus() { return FView->Table(); }

QString TfrmStockOrderRealize::InfoText() const { return FInfo->text(); }

bool TfrmStockOrderRealize::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Mouse events of a Qt table arrive at its viewport and key events at the table itself, which
    // is why both are watched. FSkipRelease carries state from one mouse event to the next.
    if (AWatched == FView->Table()->viewport()) {
        const TChoiceClick click = ChoiceColumnClick(FView, srlSelect, AEvent, FSkipRelease);
        if (click == TChoiceClick::ccToggle) {
            const int index = SelectedRow();
            if (index >= 0) SetSelected(index, !FRows[index].Selected);
        }
        if (click != TChoiceClick::ccNone) return true;
    }
    if (AWatched == FView->Table() && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        // Only a plain Space toggles the row. It is consumed even when no row is focused, so the
        // table's own handling of Space does not run as well.
        if (key->key() == Qt::Key_Space && (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
            const int index = SelectedRow();
            if (index >= 0) SetSelected(index, !FRows[index].Selected);
            return true;
        }
    }
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}

// Redraws everything from FRows and focuses row ANumber, counted from 1; a number out of range
// falls back to the first row.
void TfrmStockOrderRealize::LoadRows(int ANumber)
{
    FView->BeginUpdate();
    SetGridRowCount(FView, FRows.size());
    int marked = 0;
    for (int i = 0; i < FRows.size(); ++i) {
        const TRow& r = FRows[i];
        const bool goods = r.Line.ProductKind == TProductKind::pkGoods;
        // The same condition as in Items, so the OK button is enabled exactly when Items would
        // return something.
        if (r.Selected && r.Quantity > Currency()) ++marked;
        SetGridValue(FView, i, srlNumber, i + 1);
        SetGridValue(FView, i, srlSelect, r.Selected);
        SetGridValue(FView, i, srlPosition, r.Line.Position);
        SetGridValue(FView, i, srlCode, r.Line.Code);
        SetGridValue(FView, i, srlName, r.Line.Name);
        SetGridValue(FView, i, srlUnit, r.Line.EffectiveUnit());
        SetGridValue(FView, i, srlOrdered, QVariant::fromValue(r.Line.Quantity));
        SetGridValue(FView, i, srlRealized, QVariant::fromValue(r.Line.RealizedLineQuantity()));
        SetGridValue(FView, i, srlRemaining, QVariant::fromValue(r.Line.RemainingLineQuantity()));
        // An unticked row shows an empty cell, but its quantity stays in FRows and comes back when
        // it is ticked again.
        SetGridValue(FView, i, srlNow, r.Selected ? QVariant::fromValue(r.Quantity) : QVariant());
        SetGridValue(FView, i, srlStock, goods ? QVariant::fromValue(r.Stock) : QVariant());
        SetGridValue(FView, i, srlAvailable, goods ? QVariant::fromValue(r.Available) : QVariant());
    }
    FView->EndUpdate();
    if (!FRows.isEmpty())
        FView->FocusRecord(ANumber >= 1 && ANumber <= FRows.size() ? ANumber - 1 : 0);
    FInfo->setText(!FRows.isEmpty() ? Format(QStringLiteral("Pozycji do realizacji: %d, zaznaczonych: %d."), FRows.size(), marked)
                   : FMode == ormIssue ? QStringLiteral("Zamówienie nie ma towarów do wydania (wszystko wydane albo same usługi).")
                                       : QStringLiteral("Zamówienie nie ma pozycji do zafakturowania."));
    FOkButton->setEnabled(marked > 0);
    // Called directly because the focused row may be the same as before while its quantity or tick
    // has changed.
    UpdateQuantityEdit();
}

void TfrmStockOrderRealize::UpdateQuantityEdit()
{
    const int index = SelectedRow();
    // Without the flag, writing the value could call SetQuantity, which ticks any row with a
    // quantity above zero. Merely moving to an unticked row holding 5 would then select it.
    FLoadingQuantity = true;
    FQuantity->SetValue(index >= 0 ? FRows[index].Quantity.ToDouble() : 0.0);
    FQuantity->setEnabled(index >= 0 && FRows[index].Selected);
    FLoadingQuantity = false;
}

int TfrmStockOrderRealize::SelectedRow() const
{
    const int number = FocusedGridInt(FView, srlNumber);
    return number >= 1 && number <= FRows.size() ? number - 1 : -1;
}

bool TfrmStockOrderRealize::SelectRow(int AIndex)
{
    const bool found = LocateGridRow(FView, AIndex + 1, srlNumber);
    UpdateQuantityEdit();
    return found;
}

bool TfrmStockOrderRealize::SetSelected(int AIndex, bool AValue)
{
    if (AIndex < 0 || AIndex >= FRows.size())
        return false;
    TRow& r = FRows[AIndex];
    r.Selected = AValue;
    // A ticked row with zero would not count as chosen, so it takes the whole remainder: a line
    // with 10 remaining that was proposed at 0 becomes 10. A quantity already above zero is kept.
    if (AValue && r.Quantity <= Currency())
        r.Quantity = r.Line.RemainingLineQuantity();
    LoadRows(AIndex + 1);
    return true;
}

void TfrmStockOrderRealize::SelectAll(bool AValue)
{
    // Read before the redraw. With no focused row this is -1, so LoadRows gets 0 and goes to the
    // first row.
    const int focused = SelectedRow();
    for (TRow& r : FRows) {
        r.Selected = AValue;
        if (AValue && r.Quantity <= Currency())
            r.Quantity = r.Line.RemainingLineQuantity();
    }
    LoadRows(focused + 1);
}

bool TfrmStockOrderRealize::SetQuantity(int AIndex, Currency AValue)
{
    if (AIndex < 0 || AIndex >= FRows.size())
        return false;
    TRow& r = FRows[AIndex];
    // Zero and the full remainder are both allowed. A rejected value leaves the row untouched, and
    // the field is set back to the stored quantity.
    if (AValue < Currency() || AValue > r.Line.RemainingLineQuantity()) {
        SetStatus(Format(QStringLiteral("Ilość od 0 do %s %s (pozostało w zamówieniu)."), FormatQuantity(r.Line.RemainingLineQuantity()),
                         r.Line.EffectiveUnit()),
                  true);
        UpdateQuantityEdit();
        return false;
    }
    r.Quantity = AValue;
    // The tick follows the quantity, so entering 0 unticks the row and a positive value ticks it.
    r.Selected = AValue > Currency();
    LoadRows(AIndex + 1);
    return true;
}

// Quantities stay in the line's unit and go out with that unit's name and the line's price;
// nothing is converted to base units here.
TStockSourceItems TfrmStockOrderRealize::Items() const
{
    TStockSourceItems items;
    for (const TRow& r : FRows)
        if (r.Selected && r.Quantity > Currency())
            items.append(MakeStockSourceItem(r.Line.ProductId, r.Quantity, r.Line.Price, r.Line.EffectiveUnit()));
    return items;
}

// Zero stands for no date: no field in invoice mode, an empty field or an invalid entry.
TDateTime TfrmStockOrderRealize::IssueDate() const
{
    return FDate && !FDate->IsEmpty() && FDate->IsValid() ? DateTimeFromQDate(FDate->Date()) : 0;
}

bool TfrmStockOrderRealize::Accept()
{
    if (Items().isEmpty()) {
        SetStatus(QStringLiteral("Zaznacz pozycje do realizacji (ilość większa od zera)."), true);
        return false;
    }
    // FDate can be used here without a null check because it is created whenever the mode is
    // ormIssue.
    if (FMode == ormIssue && IssueDate() == 0) {
        SetStatus(QStringLiteral("Podaj datę wydania."), true);
        FDate->setFocus();
        return false;
    }
    return true;
}
