/*
 * Edits one line of a stock document: item, quantity, unit and price. The quantity and price
 * fields count in the selected unit, and FFactor, the number of base units in it, converts them
 * for the stock forecast and for storage. A change of item or unit updates FFactor and possibly
 * the price, then ends in UpdateInfo(), as does typing a quantity or price. DoSave() validates,
 * asks about reserved goods and only then hands a line in base units to the repository. Keep
 * FFactor in step with the selected unit, because every conversion relies on it.
 */
#include "stock/windows/uStockLineForm.h"

#include "stock/uStockOrderModel.h"
#include "stock/uStockOrderRepository.h"
#include "stock/windows/uProductPickForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString StockLineReadOnlyText = QStringLiteral("Tylko podgląd - zmiany dokumentu są zablokowane.");

QString StockLineTitle(const TStockLine& ALine)
{
    return ALine.Id != 0 ? QStringLiteral("Pozycja ") + QString::number(ALine.Position) : QStringLiteral("Nowa pozycja");
}

// A factor too small to mean anything (0 for an unknown unit) counts as the base unit.
Currency UsableFactor(Currency AFactor)
{
    // One raw step is the smallest positive Currency, so only zero and negative factors are
    // replaced; 0.5 stays 0.5.
    return AFactor < Currency::FromRaw(1) ? Currency::FromInt(1) : AFactor;
}

// A kind listed here gets a read-only price field.
bool IsOutgoingPriceKind(TStockDocumentKind AKind)
{
    return AKind == TStockDocumentKind::sdkIssue || AKind == TStockDocumentKind::sdkSale || AKind == TStockDocumentKind::sdkTransfer;
}

// Runs inside the base class initializer, so a null repository throws before the constructor body
// can use it. The document is returned by value.
TStockDocument RequireLineRepository(TProductRepository* ARepository, const TStockDocument& ADocument)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno pozycji wymaga repozytorium kartoteki."));
    return ADocument;
}

} // namespace

TfrmStockLine::TfrmStockLine(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TStockDocument& ADocument,
                             const TStockLine& ALine, bool ACanEdit, const QString& AUserName)
    : TAppRecordDialogOf(AOwner, StockLineTitle(ALine),
                         StockDocumentNumber(RequireLineRepository(ARepository, ADocument)) + QStringLiteral(" - ") +
                             StockDocumentKindName(ADocument.Kind),
                         ALine, AUserName, ACanEdit, StockLineReadOnlyText),
      FRepository(ARepository), FCompany(ACompany), FDocument(ADocument)
{
    const TStockDocumentKind kind = FDocument.Kind;
    const int sign = StockDocumentKindSign(kind);
    // For the other kinds ReservationWarning() returns an empty text, so neither the info label
    // nor the save mentions reservations.
    FCheckReservations = kind == TStockDocumentKind::sdkIssue || kind == TStockDocumentKind::sdkSale;
    resize(640, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Pozycja dokumentu"));
    TLayoutGroup* row1 = AddPanel(group, TLayoutDirection::Horizontal);
    FProductText = AddText(row1, QStringLiteral("Towar:"), 0, 380);
    FProductText->setReadOnly(true);
    FPickButton = AddButton(row1, QStringLiteral("Wybierz..."), TAppIcon::aiSearch, [this] { PickProduct(); });
    TLayoutGroup* row2 = AddPanel(group, TLayoutDirection::Horizontal);
    FQuantity = AddNumber(row2, sign < 0 ? QStringLiteral("Ilość wydana:") : QStringLiteral("Ilość przyjęta:"), 4, 120);
    FUnit = AddCombo(row2, QStringLiteral("Jednostka:"), {}, 110);
    const QString priceCaption = IsPurchasePricedKind(kind)    ? QStringLiteral("Cena zakupu netto:")
                                 : IsOutgoingPriceKind(kind) ? QStringLiteral("Wycena (FIFO):")
                                                             : QStringLiteral("Cena (wycena):");
    FPrice = AddNumber(row2, priceCaption, 4, 130);
    if (IsOutgoingPriceKind(kind)) {
        FPrice->setReadOnly(true);
        FPrice->setToolTip(QStringLiteral("Cenę rozchodu wylicza program z partii (FIFO, towar z ewidencją partii - od najkrótszej daty "
                                          "ważności) przy zapisie pozycji."));
    }
    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setWordWrap(true);
    FinishRecordDialog({FProductText, FPickButton, FQuantity, FUnit, FPrice});

    // Picker and ConfirmReservation can be replaced after construction. PickProduct() does nothing
    // with an empty Picker, and DoSave() takes an empty ConfirmReservation as a refusal.
    Picker = [this](const TProductFilter& AFilter, TProduct& AProduct) {
        return TfrmProductPick::Execute(FRepository, FCompany, AFilter, AProduct, true, {}, {}, QStringLiteral("Wybór towaru"));
    };
    ConfirmReservation = StockConfirm(QStringLiteral("Towar zarezerwowany"), false, QStringLiteral("Zapisz"));

    // A line whose item cannot be found opens as if no item had been chosen, and the info label
    // asks for one.
    if (FRecord.ProductId != 0 && !FRepository->FindProduct(FRecord.ProductId, FChosen))
        FChosen = TProduct();
    // The first factor is asked of the line, not of the item card; the card is consulted once the
    // unit or item changes.
    FFactor = UsableFactor(FRecord.UnitFactor());
    // A zero quantity is offered as 1. Otherwise the sign is dropped for editing: a line of -3
    // shows 3.
    FQuantity->SetValue(FRecord.Quantity == Currency() ? 1.0 : FRecord.LineQuantity().Abs().ToDouble());
    FPrice->SetValue(FRecord.LinePrice().ToDouble());
    FProductText->setText(FChosen.Id != 0 ? FChosen.Caption() : QString());
    LoadUnits(FRecord.LineUnit);

    // Connected only after the fields have their first values, so filling them does not trigger
    // recalculation; one UpdateInfo() call then covers them all.
    connect(FQuantity, &TNumberEdit::ValueChanged, this, [this] { UpdateInfo(); });
    connect(FPrice, &TNumberEdit::ValueChanged, this, [this] { UpdateInfo(); });
    connect(FUnit, &QComboBox::currentIndexChanged, this, [this] { UnitChanged(); });
    UpdateInfo();
}

QWidget* TfrmStockLine::InitialFocus()
{
    return FChosen.Id != 0 ? static_cast<QWidget*>(FQuantity) : static_cast<QWidget*>(FPickButton);
}

// Refills the unit list for FChosen but leaves FFactor alone, so the caller has to set it to match
// the line or the selected unit.
void TfrmStockLine::LoadUnits(const QString& AUnitName)
{
    // Clearing and filling the list can emit currentIndexChanged. The flag makes UnitChanged()
    // return at once; without it the price could be converted for a half-filled list.
    FLoadingUnits = true;
    FUnit->clear();
    if (FChosen.Id != 0)
        FUnit->addItems(FChosen.UnitNames());
    // The first unit is the fallback for an empty or unknown name; -1 means there are no units to
    // select.
    int pick = FUnit->count() > 0 ? 0 : -1;
    if (!AUnitName.isEmpty()) {
        const int at = FUnit->findText(FChosen.ResolveUnitName(AUnitName));
        if (at >= 0)
            pick = at;
    }
    FUnit->setCurrentIndex(pick);
    SetControlVisible(FUnit, FChosen.Id != 0 && !FChosen.Units.isEmpty());
    FLoadingUnits = false;
}

bool TfrmStockLine::SetProduct(int AProductId, const QString& AUnitName)
{
    // The lookup goes into a local variable, so an unknown id leaves the form as it was.
    TProduct found;
    if (!FRepository->FindProduct(AProductId, found))
        return false;
    FChosen = found;
    FProductText->setText(FChosen.Caption());
    LoadUnits(AUnitName);
    // Must follow LoadUnits(), which decides the selected unit, and precede the price, which is
    // given per that unit. With a card price of 2 and a box of 12, an empty price becomes 24.
    FFactor = UsableFactor(FChosen.UnitFactor(FUnit->currentText()));
    // A price the user typed stays, also for another item.
    if (FPrice->AsCurrency() == Currency())
        FPrice->SetValue(ToUnitPrice(FChosen.PurchasePrice, FFactor).ToDouble());
    UpdateInfo();
    return true;
}

bool TfrmStockLine::SetUnit(const QString& AUnitName)
{
    // Tests the raw factor, because UsableFactor() would turn the 0 of an unknown unit into 1 and
    // let it through.
    if (FChosen.Id == 0 || !(FChosen.UnitFactor(AUnitName) > Currency()))
        return false;
    const int at = FUnit->findText(FChosen.ResolveUnitName(AUnitName));
    if (at < 0)
        return false;
    // If this already ran UnitChanged() through the signal, the call below finds the factor equal
    // to FFactor and does not convert the price twice.
    FUnit->setCurrentIndex(at);
    UnitChanged(); // also when the entry was already selected
    return true;
}

void TfrmStockLine::UnitChanged()
{
    if (FLoadingUnits || FChosen.Id == 0)
        return;
    // The price goes through the base unit using the old FFactor, so FFactor may only be replaced
    // afterwards. From a box of 12 at 24 to a single piece: 24 becomes 2 per base unit, then 2 per
    // piece. A price of zero is left alone.
    const Currency factor = UsableFactor(FChosen.UnitFactor(FUnit->currentText()));
    if (factor != FFactor && FPrice->AsCurrency() != Currency())
        FPrice->SetValue(ToUnitPrice(ToBasePrice(FPrice->AsCurrency(), FFactor), factor).ToDouble());
    // The quantity stays as typed: it now counts the new unit.
    FFactor = factor;
    UpdateInfo();
}

bool TfrmStockLine::PickProduct()
{
    if (!CanEdit() || !Picker)
        return false;
    TProduct picked;
    if (!Picker(MakeProductFilter({TProductKind::pkGoods}, false), picked))
        return false;
    // The empty unit name selects the item's first unit. The result is False if the picked item
    // can no longer be found, though the focus moves to the quantity either way.
    const bool set = SetProduct(picked.Id, QString());
    FocusControl(FQuantity);
    return set;
}

// Three boxes of 12 give 36. The typed sign is kept and none is added for an issue.
Currency TfrmStockLine::BaseQuantity() const { return ToBaseQuantity(FQuantity->AsCurrency(), FFactor); }

Currency TfrmStockLine::OldQuantity() const
{
    // The signed quantity this line already contributes to the stock of the chosen item. After a
    // switch to another item it is zero, because the stored quantity belongs to the former item.
    return FRecord.Id != 0 && FRecord.ProductId == FChosen.Id ? FRecord.Quantity : Currency();
}

void TfrmStockLine::UpdateInfo()
{
    if (FChosen.Id == 0) {
        FInfo->setText(QStringLiteral("Wybierz towar z kartoteki."));
        return;
    }
    const bool transfer = FDocument.Kind == TStockDocumentKind::sdkTransfer;
    const Currency stock = FRepository->StockOf(FChosen.Id, 0, FDocument.WarehouseId);
    // The old quantity is taken out of the stock before the new one is applied. With a stock of
    // 10, an issue changed from 4 to 6 gives 10 + 4 - 6 = 8, and a receipt changed the same way
    // gives 10 - 4 + 6 = 12.
    const Currency old = OldQuantity();
    const Currency quantity = BaseQuantity();
    // The shown line of a transfer is its incoming twin: its stored quantity is positive.
    const Currency after = transfer ? old + stock - quantity
                                    : stock - old + (StockDocumentKindSign(FDocument.Kind) < 0 ? -quantity : quantity);
    QString text = Format(QStringLiteral("%s: %s %s, po zapisie: %s %s. Wartość pozycji: %s. Cena zakupu w kartotece: %s."),
                          transfer ? QStringLiteral("Stan w magazynie źródłowym") : QStringLiteral("Stan"), FormatQuantity(stock),
                          FChosen.UnitName, FormatQuantity(after), FChosen.UnitName,
                          FormatPrice(MultiplyRounded(FQuantity->AsCurrency(), FPrice->AsCurrency(), 2)), FormatPrice(FChosen.PurchasePrice));
    if (FFactor != Currency::FromInt(1))
        text += Format(QStringLiteral(" 1 %s = %s %s."), FUnit->currentText(), FormatQuantity(FFactor), FChosen.UnitName);
    // A shortage takes precedence, so the reservation warning is worked out only when the stock
    // would suffice.
    if (after < Currency()) {
        text += QStringLiteral(" Za mało towaru na stanie - stan nie może spaść poniżej zera.");
    } else {
        const QString warning = ReservationWarning();
        if (!warning.isEmpty())
            text += QStringLiteral(" Uwaga - ") + warning;
    }
    FInfo->setText(text);
}

QString TfrmStockLine::ReservationWarning()
{
    if (!FCheckReservations || FChosen.Id == 0 || FChosen.Kind != TProductKind::pkGoods)
        return QString();
    // UpdateInfo() comes here on each change of quantity or price, so the reserved amount is read
    // once per item and kept until another item is chosen.
    if (FReservedProductId != FChosen.Id) {
        TStockOrderRepository orders(FRepository);
        FReservedForOthers = orders.ReservedOf(FCompany.Id, FChosen.Id, FDocument.OrderId);
        FReservedProductId = FChosen.Id;
    }
    // An issue line is stored negative: taking it back gives the stock before this line.
    const Currency total = FRepository->StockOf(FChosen.Id, 0, -1);
    // The leading :: is needed: without it the name would find this method, which takes no
    // arguments. With a total of 10 and a stored issue of -4, the function gets 14 as the stock
    // before this line.
    return ::ReservationWarning(FChosen, total - OldQuantity(), FReservedForOthers, BaseQuantity());
}

bool TfrmStockLine::Save()
{
    // Refuses before the base class starts its own save, and shows the reason in the status.
    if (!CanEdit()) {
        SetStatus(StockLineReadOnlyText, true);
        return false;
    }
    return TAppRecordDialog::Save();
}

bool TfrmStockLine::DoSave()
{
    // The check gets the values as typed, in the selected unit. Errors in fields other than item
    // and price put the focus on the quantity.
    const TStockValidationResult check = ValidateStockLine(FDocument, FChosen, FQuantity->AsCurrency(), FPrice->AsCurrency());
    if (!check.IsValid()) {
        SetStatus(check.Message, true);
        if (check.Field == TStockField::sfProduct)
            FocusControl(FPickButton);
        else if (check.Field == TStockField::sfPrice)
            FocusControl(FPrice);
        else
            FocusControl(FQuantity);
        return false;
    }
    const QString warning = ReservationWarning();
    // Asked after validation, so the user is not questioned about a line that would be refused
    // anyway.
    if (!warning.isEmpty() && !(ConfirmReservation && ConfirmReservation(warning + QStringLiteral(" Zapisać pozycję mimo to?")))) {
        SetStatus(QStringLiteral("Pozycja nie została zapisana - towar jest zarezerwowany dla innych zamówień."), true);
        FocusControl(FQuantity);
        return false;
    }
    // Starts from a copy so that values not edited here are kept, and so that FRecord remains
    // unchanged if the save fails.
    TStockLine line = FRecord;
    line.ProductId = FChosen.Id;
    line.Quantity = BaseQuantity();
    line.Price = ToBasePrice(FPrice->AsCurrency(), FFactor);
    // A factor of 1 is stored without a unit name, even if a named unit was selected; on
    // reopening, LoadUnits() then falls back to the first unit.
    line.LineUnit = FFactor == Currency::FromInt(1) ? QString() : FChosen.ResolveUnitName(FUnit->currentText());
    line.Factor = FFactor;
    const bool saved = CatchStockErrors(*this, [&] { FRepository->SaveLine(FDocument.Id, line, UserName()); });
    if (!saved)
        return false;
    FRecord = line;
    FWasSaved = true;
    return true;
}
