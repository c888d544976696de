/*
 * Edits one order line in a modal window, on a private copy that goes back to the caller only on
 * OK; storing it is left to the order window. FChosen is the catalogue item and FFactor the number
 * of base units in the selected unit, while the quantity and price fields are always in that unit.
 * SetProduct and UnitChanged keep the unit, the factor and the price in step, and UpdateInfo then
 * recalculates the text about stock and value. Accept checks the fields and writes them to the
 * line.
 */
#include "stock/windows/uStockOrderLineForm.h"

#include "stock/windows/uProductPickForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"
#include "users/uUsers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString ReadOnlyOrderLineText = QStringLiteral("Tylko podgląd - zmiany zamówienia są zablokowane.");

// Used in the initializer list, so without the view right or the repository the window fails
// before its controls are built.
TStockOrderRepository* RequireOrderLineRepository(TStockOrderRepository* AOrders)
{
    RequireSessionRight<EProductError>(StockFunctionCode, TUserPermission::upView);
    if (!AOrders)
        throw EArgumentNilException(QStringLiteral("Okno pozycji zamówienia wymaga repozytorium zamówień."));
    return AOrders;
}

} // namespace

// FFactor starts from the line's own unit, because the stored price is in that unit and the first
// unit change has to convert from it.
TfrmStockOrderLine::TfrmStockOrderLine(QWidget* AOwner, TStockOrderRepository* AOrders, const TCompany& ACompany, TStockOrderKind AKind,
                                       int AOrderId, const TStockOrderLine& ALine, bool ACanEdit)
    : TAppCodeForm(AOwner, ALine.Position != 0 ? QStringLiteral("Pozycja %1").arg(ALine.Position) : QStringLiteral("Nowa pozycja"),
                   StockOrderKindName(AKind)),
      FOrders(RequireOrderLineRepository(AOrders)), FCompany(ACompany), FKind(AKind), FOrderId(AOrderId), FLine(ALine), FCanEdit(ACanEdit),
      FFactor(ALine.UnitFactor())
{
    resize(680, 260);
    const bool supplier = FKind == TStockOrderKind::sokSupplier;
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Pozycja zamówienia"));
    TLayoutGroup* item = AddPanel(group, TLayoutDirection::Horizontal);
    FProductText = AddText(item, supplier ? QStringLiteral("Towar:") : QStringLiteral("Towar / usługa:"), 0, 380);
    FProductText->setObjectName(QStringLiteral("edtProduct"));
    FProductText->setReadOnly(true);
    FPickButton = AddButton(item, QStringLiteral("Wybierz..."), TAppIcon::aiSearch, [this] { PickProduct(); });
    FPickButton->setObjectName(QStringLiteral("btnPick"));
    TLayoutGroup* values = AddPanel(group, TLayoutDirection::Horizontal);
    FQuantity = AddNumber(values, QStringLiteral("Ilość:"), 4, 120);
    FQuantity->setObjectName(QStringLiteral("edtQuantity"));
    FUnit = AddCombo(values, QStringLiteral("Jednostka:"), {}, 110);
    FUnit->setObjectName(QStringLiteral("cmbUnit"));
    FPrice = AddNumber(values, supplier ? QStringLiteral("Cena zakupu netto:") : QStringLiteral("Cena netto:"), 4, 130);
    FPrice->setObjectName(QStringLiteral("edtPrice"));
    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FOkButton = AddFooterButton(QStringLiteral("OK"), TAppIcon::aiOk, [this] {
        if (Accept()) done(mrOk);
    });
    FOkButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    Picker = [this, supplier](const TProductFilter& AFilter, TProduct& AProduct) {
        return TfrmProductPick::Execute(FOrders->Products(), FCompany, AFilter, AProduct, true, {}, {},
                                        supplier ? QStringLiteral("Towar do zamówienia u dostawcy") : QStringLiteral("Pozycja zamówienia klienta"));
    };

    // If the item can't be found, FChosen keeps the Id 0 and the window behaves as for a new line:
    // the info text asks for an item and the focus goes to the pick button.
    if (FLine.ProductId != 0 && FOrders->Products()->FindProduct(FLine.ProductId, FChosen))
        FProductText->setText(FChosen.Caption());
    // A new line comes with quantity 0 and is shown as 1, the usual starting point; a stored
    // quantity such as 2.5 is kept.
    FQuantity->SetValue(FLine.Quantity > Currency() ? FLine.Quantity.ToDouble() : 1.0);
    FPrice->SetValue(FLine.Price.ToDouble());
    LoadUnits(FLine.LineUnit);
    // After a partial realisation the item and the unit are locked, because the realised quantity
    // is counted in base units of this very item. The quantity and the price may still change,
    // within the limit checked in Accept.
    const bool unlocked = FCanEdit && FLine.Realized <= Currency();
    FQuantity->setEnabled(FCanEdit);
    FPrice->setEnabled(FCanEdit);
    FOkButton->setEnabled(FCanEdit);
    FPickButton->setEnabled(unlocked);
    FUnit->setEnabled(unlocked);
    if (!FCanEdit)
        SetStatus(ReadOnlyOrderLineText);

    // Connected after the fields have been filled, so loading a stored line doesn't trigger
    // recalculation. The single UpdateInfo call below then builds the first text.
    connect(FQuantity, &TNumberEdit::ValueChanged, this, [this] { UpdateInfo(); });
    connect(FPrice, &TNumberEdit::ValueChanged, this, [this] { UpdateInfo(); });
    connect(FUnit, &QComboBox::currentIndexChanged, this, [this] { UnitChanged(); });
    UpdateInfo();
}

// The price function can be set after construction, as the constructor shows the stored price and
// asks for no new one. On cancel the caller's line is left untouched.
bool TfrmStockOrderLine::Execute(TStockOrderRepository* AOrders, const TCompany& ACompany, TStockOrderKind AKind, int AOrderId,
                                 TStockOrderLine& ALine, bool ACanEdit, const TStockOrderPriceFunc& APriceFunc)
{
    EnsureAppTheme();
    TfrmStockOrderLine form(nullptr, AOrders, ACompany, AKind, AOrderId, ALine, ACanEdit);
    if (APriceFunc)
        form.PriceFunc = APriceFunc;
    if (form.exec() != mrOk)
        return false;
    ALine = form.Line();
    return true;
}

QWidget* TfrmStockOrderLine::InitialFocus() { return FChosen.Id != 0 ? static_cast<QWidget*>(FQuantity) : FPickButton; }

QString TfrmStockOrderLine::InfoText() const { return FInfo->text(); }

// A unit with a factor of zero or less counts as 1, which keeps a factor taken from here usable as
// the divisor in UnitChanged.
Currency TfrmStockOrderLine::FactorOf(const QString& AUnitName) const
{
    const Currency f = FChosen.UnitFactor(AUnitName);
    return f > Currency() ? f : Currency::FromInt(1);
}

// Refills the combo with the units of the chosen item and selects the given one, or the first if
// the name is empty or not found. The flag silences UnitChanged meanwhile; clearing and filling
// move the index, and the price would be converted for units nobody selected.
void TfrmStockOrderLine::LoadUnits(const QString& AUnitName)
{
    FLoadingUnits = true;
    FUnit->clear();
    if (FChosen.Id != 0)
        FUnit->addItems(FChosen.UnitNames());
    const int index = AUnitName.isEmpty() ? -1 : FUnit->findText(FChosen.ResolveUnitName(AUnitName));
    if (FUnit->count() > 0)
        FUnit->setCurrentIndex(index >= 0 ? index : 0);
    FUnit->setVisible(!FChosen.Units.isEmpty());
    FLoadingUnits = false;
}

// The new item replaces the old one only after it has been found, so a failed search changes
// nothing.
bool TfrmStockOrderLine::SetProduct(int AProductId, const QString& AUnitName)
{
    TProduct product;
    if (!FOrders->Products()->FindProduct(AProductId, product))
        return false;
    FChosen = product;
    FProductText->setText(FChosen.Caption());
    LoadUnits(AUnitName);
    // Has to follow LoadUnits, which selects the unit but keeps UnitChanged from setting the
    // factor.
    FFactor = FactorOf(FUnit->currentText());
    // Only a zero price is filled in, so a typed or stored one is not overwritten. The proposal
    // comes from PriceFunc if set, else from the purchase price for a supplier order or the net
    // price for a customer order, and is converted from the base unit.
    if (FPrice->AsCurrency() == Currency()) {
        const Currency base = PriceFunc ? PriceFunc(FChosen) : FKind == TStockOrderKind::sokSupplier ? FChosen.PurchasePrice : FChosen.NetPrice;
        FPrice->SetValue(ToUnitPrice(base, FFactor).ToDouble());
    }
    UpdateInfo();
    return true;
}

bool TfrmStockOrderLine::PickProduct()
{
    // Repeats the lock of the constructor for calls that don't come from the button.
    if (!FCanEdit || FLine.Realized > Currency() || !Picker)
        return false;
    const TProductKinds kinds = FKind == TStockOrderKind::sokSupplier ? TProductKinds{TProductKind::pkGoods}
                                                                      : TProductKinds{TProductKind::pkGoods, TProductKind::pkService};
    TProduct picked;
    if (!Picker(MakeProductFilter(kinds, false), picked))
        return false;
    // The price belongs to the previous item. Zeroing it makes SetProduct propose the price of the
    // new one.
    if (picked.Id != FChosen.Id)
        FPrice->SetValue(0.0);
    const bool set = SetProduct(picked.Id, QString());
    FQuantity->setFocus();
    return set;
}

// Converts the price to the new unit through the base unit: 2.50 for a piece (factor 1) becomes
// 2.50 / 1 * 12 = 30.00 for a package of 12, and 30.00 / 12 * 1 = 2.50 on the way back. The
// quantity is not converted: 3 pieces become 3 packages.
void TfrmStockOrderLine::UnitChanged()
{
    if (FLoadingUnits || FChosen.Id == 0)
        return;
    const Currency factor = FactorOf(FUnit->currentText());
    const Currency price = FPrice->AsCurrency();
    if (factor != FFactor && price != Currency()) {
        const Currency base = Currency::Divide(price, FFactor, TRoundingMode::HalfAwayFromZero);
        FPrice->SetValue(Currency::Multiply(base, factor, TRoundingMode::HalfAwayFromZero).ToDouble());
    }
    // Set after the conversion, which divides by the factor of the previous unit. UpdateInfo has
    // to come later still, to calculate with the new one.
    FFactor = factor;
    UpdateInfo();
}

// Moving the combo index is enough, as its signal runs UnitChanged and converts the price there.
// Without an item, or for a unit with no positive factor, it returns false and changes nothing.
bool TfrmStockOrderLine::SetUnit(const QString& AUnitName)
{
    if (FChosen.Id == 0 || FChosen.UnitFactor(AUnitName) <= Currency())
        return false;
    const int index = FUnit->findText(FChosen.ResolveUnitName(AUnitName));
    if (index < 0)
        return false;
    FUnit->setCurrentIndex(index);
    return true;
}

void TfrmStockOrderLine::UpdateInfo()
{
    if (FChosen.Id == 0) {
        FInfo->setText(QStringLiteral("Wybierz pozycję z kartoteki."));
        return;
    }
    const Currency quantity = FQuantity->AsCurrency();
    const Currency value = MultiplyRounded(quantity, FPrice->AsCurrency(), 2);
    // A service has no stock, so its text gives just the value and the reservations are not read.
    if (FChosen.Kind != TProductKind::pkGoods) {
        FInfo->setText(Format(QStringLiteral("Usługa - bez rezerwacji i wydania; rozlicza ją faktura. Wartość pozycji: %s."), FormatPrice(value)));
        return;
    }
    // The id of this order is passed along, since the text speaks of reservations in other orders.
    const TStockOrderQuantities quantities = FOrders->Quantities(FCompany.Id, FOrderId);
    const Currency reserved = StockOrderQuantityReserved(quantities, FChosen.Id);
    const Currency available = FChosen.Stock - reserved;
    const Currency ordered = StockOrderQuantityOrdered(quantities, FChosen.Id);
    QString text = Format(QStringLiteral("Stan: %s %s, zarezerwowane w innych zamówieniach: %s, dostępne: %s, zamówione u dostawców: %s. "
                                         "Wartość pozycji: %s."),
                          FormatQuantity(FChosen.Stock), FChosen.UnitName, FormatQuantity(reserved), FormatQuantity(available),
                          FormatQuantity(ordered), FormatPrice(value));
    if (FFactor != Currency::FromInt(1))
        text += Format(QStringLiteral(" 1 %s = %s %s."), FUnit->currentText(), FormatQuantity(FFactor), FChosen.UnitName);
    if (FLine.Realized > Currency())
        text += Format(QStringLiteral(" Zrealizowano: %s %s - ilość nie mniejsza."), FormatQuantity(FLine.Realized), FChosen.UnitName);
    // Compares in base units and leaves out what has already been realised. With 10 in stock and 4
    // reserved, 6 are available; 1 package of 12 with 5 realised still needs 7, so the notice
    // appears. It only informs, and Accept doesn't refuse such a line.
    if (FKind == TStockOrderKind::sokCustomer && available < ToBaseQuantity(quantity, FFactor) - FLine.Realized)
        text += QStringLiteral(" Dostępnego towaru jest mniej niż zamówiono - zamówienie zarezerwuje brakujący ") +
                QStringLiteral("towar (uzupełnij stan albo zamów u dostawcy).");
    FInfo->setText(text);
}

// Checks the fields and copies them to FLine; the OK button closes the window only if this returns
// true. A refusal shows its reason and moves the focus to the field concerned.
bool TfrmStockOrderLine::Accept()
{
    if (!FCanEdit) {
        SetStatus(ReadOnlyOrderLineText, true);
        return false;
    }
    const Currency quantity = FQuantity->AsCurrency();
    const Currency price = FPrice->AsCurrency();
    const TStockOrderValidationResult check = ValidateStockOrderLine(FKind, FChosen, quantity, price);
    if (!check.IsValid()) {
        SetStatus(check.Message, true);
        (check.Field == TStockOrderField::sofProduct ? static_cast<QWidget*>(FPickButton)
         : check.Field == TStockOrderField::sofPrice ? static_cast<QWidget*>(FPrice)
                                                     : static_cast<QWidget*>(FQuantity))
            ->setFocus();
        return false;
    }
    // Both sides are in base units. With 24 realised and a package of 12, a quantity of 1.5 gives
    // 18 and is refused, while 2 gives 24 and passes. The message converts the limit back to the
    // selected unit.
    if (ToBaseQuantity(quantity, FFactor) < FLine.Realized) {
        SetStatus(Format(QStringLiteral("Ilość nie może być mniejsza niż zrealizowana (%s %s)."), FormatQuantity(FromBaseQuantity(FLine.Realized, FFactor)),
                         FUnit->currentText()),
                  true);
        FQuantity->setFocus();
        return false;
    }
    // Written only after both checks, so a refused attempt leaves the line as it was. Its position
    // and realised quantity are not touched.
    FLine.ProductId = FChosen.Id;
    FLine.Quantity = quantity;
    FLine.Price = price;
    // A factor of 1 is stored as an empty unit name, the same form that ScanCode of the order
    // window compares, so a later scan finds this line.
    FLine.LineUnit = FFactor == Currency::FromInt(1) ? QString() : FChosen.ResolveUnitName(FUnit->currentText());
    FLine.Factor = FFactor;
    FLine.Code = FChosen.Code;
    FLine.Name = FChosen.Name;
    FLine.UnitName = FChosen.UnitName;
    FLine.ProductKind = FChosen.Kind;
    return true;
}
