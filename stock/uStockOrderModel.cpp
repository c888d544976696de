/*
 * Implements the rules of customer and supplier orders on plain values, with nothing read from or
 * written to storage. Lines hold quantity and price in their own unit but the realised amount in
 * base units, so each comparison of the two goes through the unit factor first. An order's status,
 * value and openness are computed from its lines on demand. Validation works on a normalised copy
 * and returns the first problem found. Allocation is the one step that raises the realised
 * amounts, which remainders and status then reflect.
 */
#include "stock/uStockOrderModel.h"

#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

// Leading and trailing spaces and control characters.
QString TrimSpacesAndControls(const QString& AText)
{
    // Control characters such as NUL are not spaces to isSpace, so their category is tested as
    // well.
    const auto blank = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype first = 0;
    qsizetype last = AText.size();
    while (first < last && blank(AText[first]))
        ++first;
    while (last > first && blank(AText[last - 1]))
        --last;
    // For a text of blanks alone, first has reached last, and the result is an empty string.
    return AText.mid(first, last - first);
}

} // namespace

int StockOrderKindCode(TStockOrderKind AKind)
{
    // Depends on the order of the enumerators: customer gives 1, supplier 2. Reordering them would
    // change the meaning of codes already stored.
    return static_cast<int>(AKind) + 1;
}

TStockOrderKind StockOrderKindFromCode(int ACode)
{
    return ACode == 2 ? TStockOrderKind::sokSupplier : TStockOrderKind::sokCustomer;
}

QString StockOrderKindSymbol(TStockOrderKind AKind)
{
    return AKind == TStockOrderKind::sokSupplier ? QStringLiteral("ZD") : QStringLiteral("ZK");
}

QString StockOrderKindName(TStockOrderKind AKind)
{
    return AKind == TStockOrderKind::sokSupplier ? QStringLiteral("Zamówienie do dostawcy") : QStringLiteral("Zamówienie od klienta");
}

QString StockOrderPartyRole(TStockOrderKind AKind)
{
    return AKind == TStockOrderKind::sokSupplier ? QStringLiteral("Dostawca") : QStringLiteral("Klient");
}

QString StockOrderStatusName(TStockOrderStatus AStatus)
{
    switch (AStatus) {
    case TStockOrderStatus::sosNew: return QStringLiteral("nowe");
    case TStockOrderStatus::sosPartlyRealized: return QStringLiteral("częściowo zrealizowane");
    case TStockOrderStatus::sosRealized: return QStringLiteral("zrealizowane");
    case TStockOrderStatus::sosCancelled: return QStringLiteral("anulowane");
    }
    // Reached only by a value outside the enumeration, for instance one cast from an integer.
    return QString();
}

int StockOrderSourceCode(TStockOrderSource ASource)
{
    return static_cast<int>(ASource) + 1;
}

TStockOrderSource StockOrderSourceFromCode(int ACode)
{
    // The range is tested before the cast, so a stray number never becomes an invalid enumerator:
    // 3 gives osrReceipt, while 0 or 4 falls back to osrIssue.
    return ACode >= 1 && ACode <= 3 ? static_cast<TStockOrderSource>(ACode - 1) : TStockOrderSource::osrIssue;
}

QString StockOrderSourceName(TStockOrderSource ASource)
{
    switch (ASource) {
    case TStockOrderSource::osrIssue: return QStringLiteral("Wydanie (WZ)");
    case TStockOrderSource::osrInvoice: return QStringLiteral("Faktura sprzedaży");
    case TStockOrderSource::osrReceipt: return QStringLiteral("Przyjęcie z zakupu (PZ)");
    }
    return QString();
}

Currency TStockOrderLine::UnitFactor() const
{
    // Without a usable line unit the quantity already counts in base units, and a factor of 1
    // leaves it unchanged even when Factor still holds its zero default.
    return stockdetail::HasLineUnit(LineUnit, Factor) ? Factor : Currency::FromInt(1);
}

QString TStockOrderLine::EffectiveUnit() const
{
    // Uses the same test as UnitFactor, so the unit shown and the factor applied belong together.
    return stockdetail::HasLineUnit(LineUnit, Factor) ? LineUnit : UnitName;
}

Currency TStockOrderLine::BaseQuantity() const
{
    return ToBaseQuantity(Quantity, UnitFactor());
}

Currency TStockOrderLine::RemainingBase() const
{
    // An over-realised line counts as zero: 10 ordered and 12 realised leaves 0, not -2. A
    // negative remainder would otherwise reduce what other lines of the same item add to
    // StockOrderRemainingOfProduct.
    const Currency remaining = BaseQuantity() - Realized;
    return remaining < Currency() ? Currency() : remaining;
}

Currency TStockOrderLine::RemainingLineQuantity() const
{
    return FromBaseQuantity(RemainingBase(), UnitFactor());
}

Currency TStockOrderLine::RealizedLineQuantity() const
{
    return FromBaseQuantity(Realized, UnitFactor());
}

bool TStockOrderLine::IsRealized() const
{
    return RemainingBase().IsZero();
}

Currency TStockOrderLine::Value() const
{
    // Quantity and price are both per line unit, so no factor is involved. Rounding to 2 places
    // happens per line, which makes the order's value a sum of rounded amounts.
    return MultiplyRounded(Quantity, Price, 2);
}

QString TStockOrderLine::ProductText() const
{
    // Trimming removes the joining space when the code or the name is empty.
    return (Code + QLatin1Char(' ') + Name).trimmed();
}

TStockOrderLine MakeStockOrderLine(int AProductId, Currency AQuantity, Currency APrice, const QString& AUnit, Currency AFactor)
{
    TStockOrderLine l;
    l.ProductId = AProductId;
    l.Quantity = AQuantity;
    l.Price = APrice;
    l.LineUnit = AUnit.trimmed();
    // Tests the trimmed unit, so LineUnit must be assigned first. A unit of spaces alone counts as
    // none, and the factor passed with it is then ignored in favour of 1.
    l.Factor = l.LineUnit.isEmpty() ? Currency::FromInt(1) : AFactor;
    return l;
}

int StockOrderLineCount(const TStockOrderLines& ALines)
{
    return stockdetail::CountOf(ALines);
}

int AppendStockOrderLine(TStockOrderLines& ALines, const TStockOrderLine& ALine)
{
    return stockdetail::AppendTo(ALines, ALine);
}

int IndexOfStockOrderLine(const TStockOrderLines& ALines, int AId)
{
    return stockdetail::IndexWhere(ALines, &TStockOrderLine::Id, AId);
}

void DeleteStockOrderLine(TStockOrderLines& ALines, int AIndex)
{
    stockdetail::DeleteAt(ALines, AIndex);
}

void RenumberStockOrderLines(TStockOrderLines& ALines)
{
    // Positions become 1, 2, 3 and so on in array order, whatever they were before.
    for (qsizetype i = 0; i < ALines.size(); ++i)
        ALines[i].Position = static_cast<int>(i) + 1;
}

Currency StockOrderLinesValue(const TStockOrderLines& ALines)
{
    return stockdetail::SumOf(ALines, [](const TStockOrderLine& l) { return l.Value(); });
}

Currency StockOrderRemainingOfProduct(const TStockOrderLines& ALines, int AProductId)
{
    // An item may stand on several lines. With 4 left on one and 6 on another the result is 10;
    // lines of other items add zero.
    return stockdetail::SumOf(ALines, [&](const TStockOrderLine& l) { return l.ProductId == AProductId ? l.RemainingBase() : Currency(); });
}

int OpenStockOrderLineCount(const TStockOrderLines& ALines)
{
    return static_cast<int>(std::count_if(ALines.begin(), ALines.end(), [](const TStockOrderLine& l) { return stockdetail::IsPositive(l.RemainingBase()); }));
}

int StockOrderRealizationCount(const TStockOrderRealizations& ARealizations)
{
    return stockdetail::CountOf(ARealizations);
}

int AppendStockOrderRealization(TStockOrderRealizations& ARealizations, const TStockOrderRealization& ARealization)
{
    return stockdetail::AppendTo(ARealizations, ARealization);
}

int StockOrderCount(const TStockOrders& AOrders)
{
    return stockdetail::CountOf(AOrders);
}

int AppendStockOrder(TStockOrders& AOrders, const TStockOrder& AOrder)
{
    return stockdetail::AppendTo(AOrders, AOrder);
}

int IndexOfStockOrder(const TStockOrders& AOrders, int AId)
{
    return stockdetail::IndexWhere(AOrders, &TStockOrder::Id, AId);
}

TStockOrderStatus TStockOrder::Status() const
{
    // The order of the tests matters: cancellation wins over any realisation, and full realisation
    // must be ruled out before partial. The emptiness check is needed because all_of is true for
    // an empty list, which would make an order without lines look realised.
    if (Cancelled)
        return TStockOrderStatus::sosCancelled;
    if (!Lines.isEmpty() && std::all_of(Lines.begin(), Lines.end(), [](const TStockOrderLine& l) { return l.IsRealized(); }))
        return TStockOrderStatus::sosRealized;
    if (std::any_of(Lines.begin(), Lines.end(), [](const TStockOrderLine& l) { return stockdetail::IsPositive(l.Realized); }))
        return TStockOrderStatus::sosPartlyRealized;
    return TStockOrderStatus::sosNew;
}

bool TStockOrder::IsOpen() const
{
    const TStockOrderStatus s = Status();
    return s == TStockOrderStatus::sosNew || s == TStockOrderStatus::sosPartlyRealized;
}

Currency TStockOrder::Value() const
{
    return StockOrderLinesValue(Lines);
}

bool TStockOrder::HasRealizations() const
{
    // Either sign is enough: recorded realisations, or a line whose Realized is above zero.
    return !Realizations.isEmpty() || std::any_of(Lines.begin(), Lines.end(), [](const TStockOrderLine& l) { return stockdetail::IsPositive(l.Realized); });
}

TStockOrder NewStockOrder(int ACompanyId, TStockOrderKind AKind, TDateTime ADate)
{
    TStockOrder o;
    o.CompanyId = ACompanyId;
    o.Kind = AKind;
    o.Date = DateOf(ADate);
    // The year is taken from the order's own date, not from the current day, and becomes part of
    // the number.
    o.Year = stockdetail::YearOfDate(o.Date);
    return o;
}

QString StockOrderNumber(const TStockOrder& AOrder)
{
    const QString symbol = StockOrderKindSymbol(AOrder.Kind);
    // Sequence stays 0 in an order made by NewStockOrder, so until a number is assigned the text
    // reads, for example, "ZK (nowe)".
    if (AOrder.Sequence < 1)
        return symbol + QStringLiteral(" (nowe)");
    return Format(QStringLiteral("%s %d/%d"), symbol, AOrder.Sequence, AOrder.Year);
}

TStockOrder NormalizeStockOrder(const TStockOrder& AOrder)
{
    TStockOrder o = AOrder;
    o.Date = DateOf(o.Date);
    o.DueDate = DateOf(o.DueDate);
    o.Party.Name = NormalizeWhitespace(o.Party.Name);
    o.Party.TaxId = NormalizeWhitespace(o.Party.TaxId);
    o.PartyReference = NormalizeWhitespace(o.PartyReference);
    o.Notes = TrimSpacesAndControls(o.Notes);
    return o;
}

TStockOrderValidationResult ValidateStockOrder(const TStockOrder& AOrder)
{
    using F = TStockOrderField;
    // Checks run on the normalised copy, so a party name of spaces counts as missing and lengths
    // are measured after trimming. The caller's order stays as it was; whoever saves it has to
    // normalise it separately.
    const TStockOrder o = NormalizeStockOrder(AOrder);
    const auto fail = [](F AField, const QString& AMessage) { return TStockOrderValidationResult::Make(AField, AMessage); };
    if (o.Date == 0)
        return fail(F::sofDate, QStringLiteral("Podaj datę zamówienia."));
    const int year = stockdetail::YearOfDate(o.Date);
    // Both bounds are accepted: 2000 and 2099 pass, 1999 and 2100 do not.
    if (year < 2000 || year > 2099)
        return fail(F::sofDate, QStringLiteral("Data zamówienia jest nieprawidłowa."));
    // A due date of 0 means none was given and is allowed, as is one equal to the order date.
    if (o.DueDate != 0 && o.DueDate < o.Date)
        return fail(F::sofDueDate, QStringLiteral("Termin realizacji nie może być wcześniejszy niż data zamówienia."));
    if (o.Party.Name.isEmpty())
        return fail(F::sofParty, Format(QStringLiteral("Podaj %s zamówienia."),
                                        o.Kind == TStockOrderKind::sokSupplier ? QStringLiteral("dostawcę") : QStringLiteral("klienta")));
    if (o.Party.Name.size() > 512)
        return fail(F::sofParty, Format(QStringLiteral("Nazwa kontrahenta może mieć najwyżej %d znaków."), 512));
    if (o.Party.TaxId.size() > 50)
        return fail(F::sofParty, Format(QStringLiteral("Identyfikator kontrahenta może mieć najwyżej %d znaków."), 50));
    if (o.PartyReference.size() > 100)
        return fail(F::sofReference, Format(QStringLiteral("Numer zamówienia kontrahenta może mieć najwyżej %d znaków."), 100));
    if (o.Notes.size() > 1000)
        return fail(F::sofNotes, Format(QStringLiteral("Uwagi mogą mieć najwyżej %d znaków."), 1000));
    if (o.Lines.isEmpty())
        return fail(F::sofLines, QStringLiteral("Dodaj pozycje zamówienia."));
    for (const TStockOrderLine& l : o.Lines) {
        if (!stockdetail::IsPositive(l.Quantity))
            return fail(F::sofLines, Format(QStringLiteral("Pozycja %d: ilość musi być większa od zera."), l.Position));
        // Compared in base units, because Realized is kept in them. With 12 base units to the line
        // unit, a quantity of 2 is 24, so 30 already realised is refused; the message converts it
        // back and shows 2.5 in the line's unit.
        if (l.BaseQuantity() < l.Realized)
            return fail(F::sofLines, Format(QStringLiteral("Pozycja %d (%s): ilość nie może być mniejsza niż zrealizowana (%s %s)."), l.Position,
                                            l.ProductText(), FormatQuantity(l.RealizedLineQuantity()), l.EffectiveUnit()));
        // A price of zero is accepted, and so is StockMaxPrice itself.
        if (l.Price < Currency() || l.Price > StockMaxPrice)
            return fail(F::sofLines, Format(QStringLiteral("Pozycja %d: cena nie może być ujemna ani zbyt duża."), l.Position));
    }
    return {};
}

TStockOrderValidationResult ValidateStockOrderLine(TStockOrderKind AKind, const TProduct& AProduct, Currency AQuantity, Currency APrice)
{
    using F = TStockOrderField;
    const auto fail = [](F AField, const QString& AMessage) { return TStockOrderValidationResult::Make(AField, AMessage); };
    if (AProduct.Id == 0)
        return fail(F::sofProduct, QStringLiteral("Wybierz pozycję z kartoteki."));
    // The kinds allowed depend on the side: a supplier order takes goods alone, while a customer
    // order refuses only sets and so may hold services.
    if (AKind == TStockOrderKind::sokSupplier && !IsGoodsKind(AProduct.Kind))
        return fail(F::sofProduct, QStringLiteral("Do dostawcy zamawia się towary (bez usług i zestawów)."));
    if (AKind == TStockOrderKind::sokCustomer && AProduct.Kind == TProductKind::pkSet)
        return fail(F::sofProduct, QStringLiteral("Zestawu nie dodaje się do zamówienia - dodaj jego składniki albo sprzedaj zestaw na fakturze."));
    if (!stockdetail::IsPositive(AQuantity))
        return fail(F::sofQuantity, QStringLiteral("Ilość musi być większa od zera."));
    // The limit itself is already too large, unlike the price limit below, which is still
    // accepted.
    if (AQuantity >= StockQuantityLimit)
        return fail(F::sofQuantity, QStringLiteral("Ilość jest zbyt duża."));
    if (APrice < Currency() || APrice > StockMaxPrice)
        return fail(F::sofPrice, QStringLiteral("Cena nie może być ujemna ani zbyt duża."));
    return {};
}

TStockOrderAllocation AllocateToOrderLines(TStockOrderLines& ALines, int AProductId, Currency ABaseQuantity)
{
    // Fills lines in array order. With 5 and 10 left on two lines of the item, a quantity of 8
    // takes 5 from the first and 3 from the second. With 20 it takes 5 and 10; the other 5 do not
    // appear in the result, so a caller that needs the surplus must compare the sums.
    TStockOrderAllocation result;
    Currency left = ABaseQuantity;
    for (TStockOrderLine& l : ALines) {
        if (!stockdetail::IsPositive(left))
            break;
        if (l.ProductId != AProductId)
            continue;
        const Currency take = std::min(left, l.RemainingBase());
        // Lines with nothing left are passed over, so the result holds no zero entries.
        if (!stockdetail::IsPositive(take))
            continue;
        result.append({l.Id, take});
        // Raised in the caller's lines, so a further call on the same list starts from the reduced
        // remainder.
        l.Realized += take;
        left -= take;
    }
    return result;
}

QString ReservationWarning(const TProduct& AProduct, Currency AStock, Currency AReserved, Currency AQuantity)
{
    // Taking exactly the free goods gives no warning: with 10 in stock and 4 reserved, issuing 6
    // is silent, while 7 warns and names 6 as available.
    if (!stockdetail::IsPositive(AReserved) || !stockdetail::IsPositive(AQuantity) || AStock - AReserved >= AQuantity)
        return QString();
    // Reservations may exceed the stock; the text then shows 0 available instead of a negative
    // number.
    const Currency available = std::max(AStock - AReserved, Currency());
    return Format(QStringLiteral("%s: na stanie %s, zarezerwowane dla zamówień innych klientów %s, dostępne %s - wydanie %s sięga po towar zarezerwowany."),
                  AProduct.Caption(), FormatQuantity(AStock), FormatQuantity(AReserved), FormatQuantity(available), FormatQuantity(AQuantity));
}
