// The turnover is summed in one pass over the stored lines up to the period's end, in document order.

#include "stock/uStockTurnover.h"

#include "stock/uProductRepository.h"

#include "platform/data/PolishText.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <algorithm>

namespace {

// Only the letters A to Z fold: a group differing in the case of a Polish letter is another group.
QString TurnoverAsciiLower(const QString& AText)
{
    // Works on a copy and shifts each letter by the fixed distance between the cases. "ŻYTO"
    // becomes "Żyto" and so matches "Żyto", but not "żyto".
    QString result = AText;
    for (QChar& c : result)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return result;
}

QString TurnoverQuoted(const QString& AText)
{
    // A quote inside the text is doubled so that it does not end the field: Rura 1/2" becomes
    // "Rura 1/2""". Semicolons need no treatment because the field is enclosed.
    QString result = AText;
    result.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

QString TurnoverNumber(Currency AValue)
{
    // The comma replaces the decimal point of the short form: 12.5 is written as 12,5.
    return AValue.ToShortString().replace(QLatin1Char('.'), QLatin1Char(','));
}

size_t TurnoverKindIndex(TStockDocumentKind AKind)
{
    // The arrays indexed by this have seven places, so the enum values must stay within 0 to 6; a
    // new document kind means enlarging them.
    return static_cast<size_t>(AKind);
}

} // namespace

// Cuts the time off both dates and trims the group, so a group of blanks alone means no group
// filter.
TStockTurnoverFilter TStockTurnoverFilter::Make(TDateTime ADateFrom, TDateTime ADateTo, int AWarehouseId, const QString& AGroup)
{
    TStockTurnoverFilter f;
    f.DateFrom = DateOf(ADateFrom);
    f.DateTo = DateOf(ADateTo);
    f.WarehouseId = AWarehouseId;
    f.Group = AGroup.trimmed();
    return f;
}

QString TStockTurnoverFilter::PeriodText() const
{
    if (DateFrom == 0 && DateTo == 0)
        return QStringLiteral("wszystkie daty");
    if (DateFrom != 0 && DateTo != 0)
        return Format(QStringLiteral("od %s do %s"), DateToStr(DateFrom), DateToStr(DateTo));
    // Exactly one bound is set at this point, as the two cases above took none and both.
    return DateFrom != 0 ? QStringLiteral("od ") + DateToStr(DateFrom) : QStringLiteral("do ") + DateToStr(DateTo);
}

// This total and the three below add up the report's rows, so they cover the goods that passed the
// filter and not the whole company.
Currency TStockTurnoverReport::OpeningValue() const
{
    return stockdetail::SumOf(Rows, [](const TStockTurnoverRow& r) { return r.OpeningValue; });
}

Currency TStockTurnoverReport::IncomeValue() const
{
    return stockdetail::SumOf(Rows, [](const TStockTurnoverRow& r) { return r.IncomeValue; });
}

Currency TStockTurnoverReport::OutcomeValue() const
{
    return stockdetail::SumOf(Rows, [](const TStockTurnoverRow& r) { return r.OutcomeValue; });
}

Currency TStockTurnoverReport::ClosingValue() const
{
    return stockdetail::SumOf(Rows, [](const TStockTurnoverRow& r) { return r.ClosingValue(); });
}

int TStockTurnoverReport::IndexOfProduct(int AProductId) const
{
    return stockdetail::IndexWhere(Rows, &TStockTurnoverRow::ProductId, AProductId);
}

// Sets the order of the kinds in the report and of the kind columns in the CSV. Build also names
// its per-kind entries from this list, so a kind left out of it would not be reported.
const QList<TStockDocumentKind>& StockTurnoverKindOrder()
{
    using K = TStockDocumentKind;
    static const QList<K> order{K::sdkReceipt, K::sdkPurchase, K::sdkIssue, K::sdkSale, K::sdkAssembly, K::sdkDisassembly, K::sdkTransfer};
    return order;
}

// Movements are fetched from the beginning up to DateTo and not from DateFrom, because the opening
// stock is the sum of everything before the period.
TStockTurnoverReport TStockTurnover::BuildForCompany(TProductRepository& AProducts, int ACompanyId, const TStockTurnoverFilter& AFilter)
{
    const TProducts products = AProducts.GetCatalogue(ACompanyId, MakeProductFilter({TProductKind::pkGoods}, true));
    return Build(products, AProducts.GetTurnoverMovements(ACompanyId, AFilter.DateTo, AFilter.WarehouseId), AFilter);
}

// Works on its arguments alone, without the database. It applies the warehouse and date limits
// itself, so the movements may cover more than the filter asks for. A movement before the period
// goes to the opening figures, a later one to income or outcome.
TStockTurnoverReport TStockTurnover::Build(const TProducts& AProducts, const TStockTurnoverMovements& AMovements, const TStockTurnoverFilter& AFilter)
{
    // 1.
    TStockTurnoverReport report;
    report.Filter = AFilter;
    std::array<TStockTurnoverKind, 7> kinds;
    for (TStockDocumentKind k : StockTurnoverKindOrder())
        kinds[TurnoverKindIndex(k)].Kind = k;
    // Used as a set of document ids: a document with ten lines of one kind is counted once.
    std::array<QHash<int, bool>, 7> documents;
    // 2.
    const QString group = TurnoverAsciiLower(AFilter.Group);
    TStockTurnoverRows rows;
    // Maps a product id to its place in rows, so each movement finds its row without a search.
    QHash<int, int> rowOf;
    for (const TProduct& p : AProducts) {
        if (p.Kind != TProductKind::pkGoods)
            continue;
        if (!group.isEmpty() && TurnoverAsciiLower(p.Group.trimmed()) != group)
            continue;
        TStockTurnoverRow r;
        r.ProductId = p.Id;
        r.Code = p.Code;
        r.Name = p.Name;
        r.Group = p.Group;
        r.UnitName = p.UnitName;
        const auto it = rowOf.constFind(p.Id);
        // A product listed twice keeps one row at its first place, filled from the later entry; a
        // second row would receive no movements.
        if (it != rowOf.constEnd())
            rows[it.value()] = r;
        else {
            rowOf.insert(p.Id, static_cast<int>(rows.size()));
            rows.append(r);
        }
    }
    // 3.
    const TDateTime dayAfter = AFilter.DateTo != 0 ? DateOf(AFilter.DateTo) + 1 : 0;
    for (const TStockTurnoverMovement& m : AMovements) {
        // With all warehouses taken together a transfer moves nothing in or out. Counting both of
        // its sides would raise income and outcome by the same amount.
        if (AFilter.WarehouseId < 0 && m.Kind == TStockDocumentKind::sdkTransfer)
            continue;
        // Zero is a warehouse like any other here; just a negative value means all of them.
        if (AFilter.WarehouseId >= 0 && m.WarehouseId != AFilter.WarehouseId)
            continue;
        // The limit is the start of the next day and is itself excluded, so a movement at 15:30 on
        // the last day still belongs to the period.
        if (dayAfter != 0 && m.Date >= dayAfter)
            continue;
        const auto it = rowOf.constFind(m.ProductId);
        // Movements of goods that the kind or group filter left out have no row and are ignored.
        if (it == rowOf.constEnd())
            continue;
        TStockTurnoverRow& r = rows[it.value()];
        const Currency value = m.Value();
        // Issues are negative, so the plain sum is the opening stock: 12 received and 2 issued
        // before DateFrom give 10.
        if (AFilter.DateFrom != 0 && m.Date < AFilter.DateFrom) {
            r.OpeningQuantity += m.Quantity;
            r.OpeningValue += value;
            continue;
        }
        TStockTurnoverKind& kind = kinds[TurnoverKindIndex(m.Kind)];
        if (m.Quantity > Currency()) {
            r.IncomeQuantity += m.Quantity;
            r.IncomeValue += value;
            kind.IncomeValue += value;
        } else {
            // Subtracting a negative movement stores the outcome as a positive figure: -4 becomes
            // 4. With an opening stock of 10 and an income of 5, the closing stock is 10 + 5 - 4 =
            // 11. A zero quantity also takes this branch.
            r.OutcomeQuantity -= m.Quantity;
            r.OutcomeValue -= value;
            kind.OutcomeValue -= value;
        }
        // The sign is kept here, unlike in the outcome figures, so a kind that both adds and
        // removes stock shows its net effect.
        r.KindQuantities[TurnoverKindIndex(m.Kind)] += m.Quantity;
        documents[TurnoverKindIndex(m.Kind)].insert(m.DocumentId, true);
    }
    // 4.
    for (const TStockTurnoverRow& r : rows)
        if (!r.OpeningQuantity.IsZero() || !r.OpeningValue.IsZero() || r.HasMovement())
            report.Rows.append(r);
    // Rows without an opening state and without movement were left out just before. Equal names
    // are ordered by code.
    std::sort(report.Rows.begin(), report.Rows.end(), [](const TStockTurnoverRow& A, const TStockTurnoverRow& B) {
        const int byName = PolishCompare(A.Name, B.Name, true, false);
        return byName != 0 ? byName < 0 : PolishCompare(A.Code, B.Code, true, false) < 0;
    });
    // 5.
    for (TStockDocumentKind k : StockTurnoverKindOrder()) {
        // Reached by kind index but appended in display order. Documents were noted for movements
        // within the period alone, so a kind used just before it has a count of 0 and is left out.
        TStockTurnoverKind& kind = kinds[TurnoverKindIndex(k)];
        kind.DocumentCount = static_cast<int>(documents[TurnoverKindIndex(k)].size());
        if (kind.DocumentCount > 0)
            report.Kinds.append(kind);
    }
    return report;
}

// One header line, one line per row and a closing totals line. The header, the value list and the
// kind loop must keep the same column order, as nothing else ties a number to its title.
QString TStockTurnover::Csv(const TStockTurnoverReport& AReport)
{
    const QString eol = QStringLiteral("\r\n");
    QString text = QStringLiteral("Kod;Nazwa;Grupa;J.m.;Stan na początek;Wartość na początek;Przychód;Wartość przychodu;Rozchód;Wartość rozchodu;"
                                  "Stan na koniec;Wartość na koniec");
    // The same list drives the kind columns of each row below, so titles and numbers stay aligned.
    for (TStockDocumentKind k : StockTurnoverKindOrder())
        text += QLatin1Char(';') + StockDocumentKindSymbol(k);
    text += eol;
    // An estimate that saves repeated allocation; a longer row still fits, since the text grows as
    // needed.
    text.reserve(text.size() + AReport.Rows.size() * 160);
    for (const TStockTurnoverRow& r : AReport.Rows) {
        text += TurnoverQuoted(r.Code) + QLatin1Char(';') + TurnoverQuoted(r.Name) + QLatin1Char(';') + TurnoverQuoted(r.Group) + QLatin1Char(';')
                + TurnoverQuoted(r.UnitName);
        for (Currency v : {r.OpeningQuantity, r.OpeningValue, r.IncomeQuantity, r.IncomeValue, r.OutcomeQuantity, r.OutcomeValue,
                           r.ClosingQuantity(), r.ClosingValue()})
            text += QLatin1Char(';') + TurnoverNumber(v);
        for (TStockDocumentKind k : StockTurnoverKindOrder())
            text += QLatin1Char(';') + TurnoverNumber(r.KindQuantity(k));
        text += eol;
    }
    // Five semicolons after the label lead to the sixth column, the opening value; each following
    // pair skips a quantity column, which brings the values to columns 8, 10 and 12. Quantities
    // have no total because the goods may use different units.
    text += TurnoverQuoted(QStringLiteral("Razem")) + QStringLiteral(";;;;;") + TurnoverNumber(AReport.OpeningValue()) + QStringLiteral(";;")
            + TurnoverNumber(AReport.IncomeValue()) + QStringLiteral(";;") + TurnoverNumber(AReport.OutcomeValue()) + QStringLiteral(";;")
            + TurnoverNumber(AReport.ClosingValue()) + eol;
    return text;
}
