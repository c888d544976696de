/*
 * Computes the money and VAT side of a purchase: percentages, PLN conversion, splits without a
 * lost grosz, invoice totals, asset and cost values, JPK fields and VAT periods. Recalculate
 * brings lines, per-rate amounts and totals into agreement. AssetInitialValue, LineCostValues and
 * JpkOutputAmounts run it on a copy, so they leave the invoice untouched. TotalsPln,
 * NonDeductibleVat and NonDeductibleVatByLine read the stored values, so Recalculate has to run
 * before them. The period methods build on each other: DefaultVatPeriod feeds DeductionWindow,
 * which feeds VatPeriodText.
 */
#include "purchases/model/uPurchaseCalculation.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"

#include <cmath>

namespace {

// One grosz is 100 raw units, so 230 grosz become raw 23000, which is 2.30 zł.
Currency CalcFromGrosz(__int128 AGrosz) { return Currency::FromRaw(static_cast<std::int64_t>(AGrosz * 100)); }

TDateTime CalcFirstOfMonth(int AYear, int AMonth) { return EncodeDate(AYear, AMonth, 1); }

std::pair<int, int> CalcYearMonth(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return {y, m};
}

// Months are counted from year 0 with January as 0, so the year carries over by plain division.
// {2024, 11} plus 3 gives index 24301, which is {2025, 2}.
std::pair<int, int> CalcAddMonths(std::pair<int, int> AYearMonth, int AMonths)
{
    const int index = AYearMonth.first * 12 + (AYearMonth.second - 1) + AMonths;
    return {index / 12, index % 12 + 1};
}

// Folds an unreadable rate, a rate without a percentage and a 0% rate into 0, so callers only have
// to test for a positive result.
int CalcRatePercent(const QString& ARate)
{
    int percent = 0;
    return TryVatRatePercent(ARate, percent) && percent > 0 ? percent : 0;
}

// Groups of line indexes by rate (case-blind), fixed-asset flag and deduction percent, in line order.
struct TCalcLineGroup {
    QList<int> Lines;
    bool FixedAsset = false;
    int Percent = 0;
};

// Each line lands in exactly one group and a group is never empty, because the inner loop starts
// at the line that opened it. Callers rely on this when they take Lines.first() to stand for the
// rate of the whole group.
QList<TCalcLineGroup> CalcGroupLines(const TPurchaseInvoice& AInvoice)
{
    QList<TCalcLineGroup> groups;
    QList<bool> done(AInvoice.Lines.size(), false);
    for (int i = 0; i < AInvoice.Lines.size(); ++i) {
        if (done[i])
            continue;
        TCalcLineGroup g;
        g.FixedAsset = AInvoice.LineCountsAsFixedAsset(i);
        g.Percent = AInvoice.LineVatDeductionPercent(i);
        for (int j = i; j < AInvoice.Lines.size(); ++j) {
            if (done[j])
                continue;
            if (AInvoice.Lines[j].Rate.compare(AInvoice.Lines[i].Rate, Qt::CaseInsensitive) == 0
                && AInvoice.LineCountsAsFixedAsset(j) == g.FixedAsset && AInvoice.LineVatDeductionPercent(j) == g.Percent) {
                g.Lines << j;
                done[j] = true;
            }
        }
        groups << g;
    }
    return groups;
}

} // namespace

// Multiplies before dividing, in 128 bits, so the product cannot overflow and only one rounding
// takes place. 0.33 zł at 50% is 3300 * 50 / 10000 = 16.5, which becomes 17 grosz; -0.33 zł gives
// -17.
Currency PercentOfAmount(Currency AAmount, int APercent)
{
    // Raw is in 1/10000 zł: grosz = raw * percent / (100 * 100).
    return CalcFromGrosz(RoundedDivide(static_cast<__int128>(AAmount.Raw()) * APercent, 10000,
                                       TRoundingMode::HalfAwayFromZero));
}

Currency VatOfNet(Currency ANet, const QString& ARate)
{
    const int percent = CalcRatePercent(ARate);
    return percent > 0 ? PercentOfAmount(ANet, percent) : Currency();
}

QString PurchaseLineVatMismatch(const TPurchaseLine& ALine)
{
    const int percent = CalcRatePercent(ALine.Rate);
    if (percent <= 0)
        return {};
    const Currency expected = VatOfNet(ALine.Net, ALine.Rate);
    const Currency difference = ALine.Vat - expected;
    // Raw 100 is one grosz and the limit itself still passes. For a net of 100.00 at 23% the
    // expected VAT is 23.00: 23.01 is accepted, 23.02 gives the warning.
    if (difference.Abs() <= Currency::FromRaw(100))
        return {};
    const auto money = [](Currency AAmount) { return FormatFloat(QStringLiteral("#,##0.00"), AAmount.ToDouble()); };
    return Format(QStringLiteral("VAT %s różni się od %d%% netto (%s) o %s - sprawdź kwotę VAT z faktury."), money(ALine.Vat), percent,
                  money(expected), money(difference));
}

Currency ConvertToPln(Currency AAmount, double AExchangeRate)
{
    // Rounding to millionths removes the binary error of the double, so from here on the
    // arithmetic is done on integers only.
    const std::int64_t rateMicro = RoundToInt64(AExchangeRate * 1e6, TRoundingMode::HalfAwayFromZero);
    // 1e-4 zł times 1e-6 gives 1e-10; the grosz is 1e-2.
    return CalcFromGrosz(RoundedDivide(static_cast<__int128>(AAmount.Raw()) * rateMicro, 100000000,
                                       TRoundingMode::HalfAwayFromZero));
}

// Gives every weight its share cut towards zero, then hands out the missing grosze one at a time
// by remainder. 10.00 over three zero weights starts as 333 grosz each with 1 left over, and ends
// as 3.34, 3.33 and 3.33.
QList<Currency> SplitAmountByWeights(Currency ATotal, const QList<Currency>& AWeights)
{
    QList<Currency> result;
    if (AWeights.isEmpty())
        return result;
    QList<__int128> weights;
    __int128 sum = 0;
    for (const Currency w : AWeights) {
        weights << w.Raw();
        sum += w.Raw();
    }
    if (sum == 0) {
        for (auto& w : weights)
            w = 1;
        sum = weights.size();
    }
    // Turning all signs round keeps the proportions and makes the common denominator positive,
    // which the remainder comparisons below depend on. Single weights may still be negative
    // afterwards.
    if (sum < 0) {
        for (auto& w : weights)
            w = -w;
        sum = -sum;
    }
    // The total is brought to whole grosz first, so the shares add up to this rounded value when
    // ATotal has a finer fraction.
    const __int128 totalGrosz = RoundedDivide(ATotal.Raw(), 100, TRoundingMode::HalfEven);
    // Remainders are kept as numerators over the common denominator sum, so comparisons are exact.
    QList<__int128> bases, remainders;
    __int128 given = 0;
    for (const __int128 w : weights) {
        const __int128 numerator = totalGrosz * w;
        const __int128 base = numerator / sum;
        bases << base;
        remainders << numerator - base * sum;
        given += base;
    }
    // Each remainder is smaller than sum in absolute value, so the difference is smaller than the
    // number of weights and the loop ends. It is negative when, for example, a negative total was
    // cut towards zero: -10.00 over three equal weights leaves -1 grosz.
    __int128 difference = totalGrosz - given;
    while (difference != 0) {
        int pick = 0;
        // The strict comparison leaves a tie with the lowest index, which makes the split
        // repeatable.
        for (int i = 1; i < remainders.size(); ++i)
            if (difference > 0 ? remainders[i] > remainders[pick] : remainders[i] < remainders[pick])
                pick = i;
        if (difference > 0) {
            bases[pick] += 1;
            // Moving the remainder by a whole denominator puts this share behind the others, so
            // the next grosz goes elsewhere.
            remainders[pick] -= sum;
            difference -= 1;
        } else {
            bases[pick] -= 1;
            remainders[pick] += sum;
            difference += 1;
        }
    }
    for (const __int128 b : bases)
        result << CalcFromGrosz(b);
    return result;
}

// Works in one of two directions. With own lines, Amounts are thrown away and rebuilt from the
// lines; without them, Amounts are the source and the lines only receive their PLN VAT at the end.
// Totals are then summed from Amounts in both cases.
void TPurchaseInvoice::Recalculate()
{
    // A set Import flag turns only a domestic transaction into a goods import. After that the flag
    // is derived from Transaction, so the two cannot disagree.
    if (Import && Transaction == TPurchaseTransaction::ptrDomestic)
        Transaction = TPurchaseTransaction::ptrGoodsImport;
    Import = IsGoodsImport(Transaction);

    BuildLinesFromAmounts();
    // Position 0 means not numbered yet. Numbers are given one by one, so each call sees the
    // positions assigned just before it.
    for (auto& l : Lines)
        if (l.Position == 0)
            l.Position = NextLinePosition(Lines);

    const bool buyerSettled = IsBuyerSettledVat(Transaction);
    const bool foreign = IsForeignCurrency();
    const bool ownLines = HasOwnLines();
    if (ownLines) {
        Amounts.clear();
        for (int i = 0; i < Lines.size(); ++i) {
            TPurchaseLine& l = Lines[i];
            // When the buyer settles the VAT, whatever was entered is replaced by the VAT counted
            // from net and rate.
            if (buyerSettled)
                l.Vat = VatOfNet(l.Net, l.Rate);
            // In a foreign currency a PLN VAT that is not zero counts as given and is kept; zero
            // is filled in from the exchange rate. For buyer-settled VAT it is always counted anew
            // from the net in PLN, not converted from the VAT in the currency.
            if (!foreign)
                l.VatPln = l.Vat;
            else if (!l.HasTaxRate())
                l.VatPln = Currency();
            else if (buyerSettled)
                l.VatPln = VatOfNet(LineNetPln(i), l.Rate);
            else if (l.VatPln.IsZero() && ExchangeRate > 0)
                l.VatPln = ConvertToPln(l.Vat, ExchangeRate);

            // Rate, compared without regard to case, and the fixed-asset flag together form the
            // key of an amount, so one rate can have two amounts.
            const bool fixedAsset = LineCountsAsFixedAsset(i);
            int found = -1;
            for (int a = 0; a < Amounts.size(); ++a)
                if (Amounts[a].Rate.compare(l.Rate, Qt::CaseInsensitive) == 0 && Amounts[a].FixedAsset == fixedAsset)
                    found = a;
            if (found < 0) {
                Amounts << MakePurchaseAmount(l.Rate, Currency(), Currency(), fixedAsset);
                found = Amounts.size() - 1;
            }
            Amounts[found].Net += l.Net;
            Amounts[found].Vat += l.Vat;
            Amounts[found].VatPln += l.VatPln;
        }
    }

    TotalNet = TotalVat = TotalVatPln = Currency();
    for (auto& a : Amounts) {
        // With own lines the VAT is already the sum of the line values. Counting it again from the
        // summed net could differ from the lines by rounding.
        if (buyerSettled && !ownLines)
            a.Vat = VatOfNet(a.Net, a.Rate);
        if (!foreign)
            a.VatPln = a.Vat;
        else if (!a.HasTaxRate())
            a.VatPln = Currency();
        else if (buyerSettled && !ownLines)
            a.VatPln = VatOfNet(ExchangeRate > 0 ? ConvertToPln(a.Net, ExchangeRate) : Currency(), a.Rate);
        else if (a.VatPln.IsZero() && ExchangeRate > 0)
            a.VatPln = ConvertToPln(a.Vat, ExchangeRate);
        TotalNet += a.Net;
        TotalVat += a.Vat;
        TotalVatPln += a.VatPln;
    }
    // VAT settled by the buyer is not part of what the supplier is owed, so gross equals net.
    TotalGross = buyerSettled ? TotalNet : TotalNet + TotalVat;

    // Here lines and amounts are matched by index, so their order must stay the same.
    if (!ownLines)
        for (int i = 0; i < Lines.size() && i < Amounts.size(); ++i)
            Lines[i].VatPln = Amounts[i].VatPln;
}

Currency TPurchaseInvoice::LineNetPln(int AIndex) const
{
    const Currency net = Lines.at(AIndex).Net;
    return IsForeignCurrency() ? ConvertToPln(net, ExchangeRate) : net;
}

// Converts each amount separately and adds the rounded results. Two amounts of 0.01 at 4.25 give
// 0.04 + 0.04 = 0.08, while converting 0.02 at once would give 0.09.
TPurchaseTotalsPln TPurchaseInvoice::TotalsPln() const
{
    TPurchaseTotalsPln t;
    const bool foreign = IsForeignCurrency();
    for (const auto& a : Amounts) {
        t.Net += foreign ? ConvertToPln(a.Net, ExchangeRate) : a.Net;
        t.Vat += foreign ? a.VatPln : a.Vat;
    }
    t.Gross = IsBuyerSettledVat(Transaction) ? t.Net : t.Net + t.Vat;
    return t;
}

// Rounds the deductible part once per group and spreads what is left over its lines by their VAT,
// so the lines add up to the group. Two lines with VAT 0.33 at 50% deduct 0.33 of 0.66, and the
// remaining 0.33 is split into 0.17 and 0.16. Lines at a rate without tax keep zero.
QList<Currency> TPurchaseInvoice::NonDeductibleVatByLine() const
{
    QList<Currency> result(Lines.size());
    const bool foreign = IsForeignCurrency();
    for (const TCalcLineGroup& g : CalcGroupLines(*this)) {
        if (!Lines[g.Lines.first()].HasTaxRate())
            continue;
        QList<Currency> weights;
        Currency total;
        for (int i : g.Lines) {
            const Currency vat = foreign ? Lines[i].VatPln : Lines[i].Vat;
            weights << vat;
            total += vat;
        }
        const QList<Currency> shares = SplitAmountByWeights(total - PercentOfAmount(total, g.Percent), weights);
        for (int k = 0; k < g.Lines.size(); ++k)
            result[g.Lines[k]] = shares[k];
    }
    return result;
}

// Adds up the asset line's net in PLN, its non-deductible VAT and its part of every line that
// names it as a target. An index out of range or a line that is not an asset gives zero.
Currency TPurchaseInvoice::AssetInitialValue(int AIndex) const
{
    TPurchaseInvoice copy = *this;
    copy.Recalculate();
    if (AIndex < 0 || AIndex >= copy.Lines.size() || !IsAssetLineUse(copy.Lines[AIndex].Use))
        return {};
    const QList<Currency> nonDeductible = copy.NonDeductibleVatByLine();
    Currency value = copy.LineNetPln(AIndex) + nonDeductible[AIndex];
    for (int i = 0; i < copy.Lines.size(); ++i) {
        const QList<int> targets = copy.AssetTargets(i);
        const int at = targets.indexOf(AIndex);
        if (at < 0)
            continue;
        const Currency extra = copy.LineNetPln(i) + nonDeductible[i];
        if (targets.size() == 1) {
            value += extra;
        } else {
            // A cost shared by several assets is divided by their net values: 100.00 over assets
            // of 3000.00 and 1000.00 gives 75.00 and 25.00. The split is the same whichever asset
            // asks, so the parts add up to the whole cost.
            QList<Currency> weights;
            for (int t : targets)
                weights << copy.LineNetPln(t);
            value += SplitAmountByWeights(extra, weights)[at];
        }
    }
    return value;
}

// Returns one value per line, in line order. A payer who deducts VAT has only the non-deductible
// part in the cost, anyone else the whole VAT.
QList<Currency> TPurchaseInvoice::LineCostValues(bool ADeductsVat) const
{
    TPurchaseInvoice copy = *this;
    copy.Recalculate();
    const QList<Currency> nonDeductible = copy.NonDeductibleVatByLine();
    const bool foreign = copy.IsForeignCurrency();
    QList<Currency> result;
    for (int i = 0; i < copy.Lines.size(); ++i) {
        const TPurchaseLine& l = copy.Lines[i];
        // Lines assigned to an asset are zero here because AssetInitialValue already takes them
        // in; otherwise the same money would count twice.
        if (IsAssetLineUse(l.Use) || l.Use == TPurchaseLineUse::pluNotCost || l.CostKind == TPurchaseCostKind::pckNotCost
            || !copy.AssetTargets(i).isEmpty()) {
            result << Currency();
            continue;
        }
        result << copy.LineNetPln(i) + (ADeductsVat ? nonDeductible[i] : (foreign ? l.VatPln : l.Vat));
    }
    return result;
}

TJpkAmounts TPurchaseInvoice::JpkInputAmounts() const
{
    TJpkAmounts jpk;
    // Reads before it writes, because several rates end up in the same pair of fields.
    const auto add = [&jpk](bool AFixedAsset, Currency ANet, Currency AVat) {
        const TJpkField netField = AFixedAsset ? TJpkField::jf40 : TJpkField::jf42;
        const TJpkField vatField = AFixedAsset ? TJpkField::jf41 : TJpkField::jf43;
        jpk.SetValue(netField, jpk.GetValue(netField) + ANet);
        jpk.SetValue(vatField, jpk.GetValue(vatField) + AVat);
    };
    const bool foreign = IsForeignCurrency();
    // Lines with settlements of their own can differ in deduction percent, so they are counted
    // group by group on a recalculated copy. Otherwise the stored Amounts and the percent of the
    // whole invoice are enough.
    if (HasLineSettlements()) {
        TPurchaseInvoice copy = *this;
        copy.Recalculate();
        for (const TCalcLineGroup& g : CalcGroupLines(copy)) {
            if (!copy.Lines[g.Lines.first()].HasTaxRate())
                continue;
            Currency net, vat;
            for (int i : g.Lines) {
                net += copy.LineNetPln(i);
                vat += foreign ? copy.Lines[i].VatPln : copy.Lines[i].Vat;
            }
            // The percent reduces the net as well as the VAT: 100.00 and 23.00 at 50% are reported
            // as 50.00 and 11.50.
            add(g.FixedAsset, PercentOfAmount(net, g.Percent), PercentOfAmount(vat, g.Percent));
        }
        return jpk;
    }
    for (const auto& a : Amounts) {
        if (!a.HasTaxRate())
            continue;
        const Currency net = foreign ? ConvertToPln(a.Net, ExchangeRate) : a.Net;
        const Currency vat = foreign ? a.VatPln : a.Vat;
        add(a.FixedAsset, PercentOfAmount(net, VatDeductionPercent), PercentOfAmount(vat, VatDeductionPercent));
    }
    return jpk;
}

// Reports the full base and tax without any deduction percent. The result stays empty unless the
// buyer settles the VAT and the transaction has JPK fields.
TJpkAmounts TPurchaseInvoice::JpkOutputAmounts() const
{
    TJpkAmounts jpk;
    TJpkField netField{}, taxField{};
    if (!IsBuyerSettledVat(Transaction) || !BuyerSettledJpkFields(Transaction, netField, taxField))
        return jpk;
    TPurchaseInvoice copy = *this;
    copy.Recalculate();
    const bool foreign = copy.IsForeignCurrency();
    for (const auto& a : copy.Amounts) {
        if (!a.HasTaxRate())
            continue;
        jpk.SetValue(netField, jpk.GetValue(netField) + (foreign ? ConvertToPln(a.Net, ExchangeRate) : a.Net));
        jpk.SetValue(taxField, jpk.GetValue(taxField) + (foreign ? a.VatPln : a.Vat));
    }
    return jpk;
}

// Takes all VAT in PLN minus the deductible VAT that JpkInputAmounts puts into its two tax fields,
// so the two always complement each other.
Currency TPurchaseInvoice::NonDeductibleVat() const
{
    const bool foreign = IsForeignCurrency();
    Currency vat;
    for (const auto& a : Amounts)
        vat += foreign ? a.VatPln : a.Vat;
    const TJpkAmounts jpk = JpkInputAmounts();
    return vat - jpk.GetValue(TJpkField::jf41) - jpk.GetValue(TJpkField::jf43);
}

TDateTime TPurchaseInvoice::OutputTaxDate() const
{
    const TDateTime date = PurchaseOrIssueDate();
    // For goods from the EU the earlier of the issue date and the 15th of the month after the
    // purchase counts. Bought on 10 March and invoiced on 20 April gives 15 April; invoiced on 5
    // April gives 5 April. If either date is missing, the general date is used.
    if (Transaction == TPurchaseTransaction::ptrIntraEuGoods && PurchaseDate != 0 && IssueDate != 0) {
        const auto next = CalcAddMonths(CalcYearMonth(PurchaseDate), 1);
        const TDateTime fifteenth = CalcFirstOfMonth(next.first, next.second) + 14;
        return std::min(std::trunc(IssueDate), fifteenth);
    }
    return date;
}

std::pair<int, int> TPurchaseInvoice::OutputTaxPeriod() const { return CalcYearMonth(OutputTaxDate()); }

// Takes the later of the purchase month and the month of receipt; pairs compare by year first,
// then by month. The receipt date plays no part when the buyer settles the VAT.
std::pair<int, int> TPurchaseInvoice::DefaultVatPeriod() const
{
    if (IsBuyerSettledVat(Transaction))
        return OutputTaxPeriod();
    auto period = CalcYearMonth(PurchaseOrIssueDate());
    if (ReceiptDate != 0) {
        const auto received = CalcYearMonth(ReceiptDate);
        if (received > period)
            period = received;
    }
    return period;
}

std::pair<int, int> TPurchaseInvoice::VatPeriod() const
{
    // A period entered by hand wins only when it is complete and the month is valid; anything else
    // falls back to the default.
    if (VatYear != 0 && VatMonth >= 1 && VatMonth <= 12)
        return {VatYear, VatMonth};
    return DefaultVatPeriod();
}

bool TPurchaseInvoice::IsCashMethodDeduction(bool ACompanyCashMethod) const
{
    return (ACompanyCashMethod || Document == TJpkPurchaseDocument::jpdCashMethod) && !IsCorrectionKind(Kind)
        && !IsBuyerSettledVat(Transaction);
}

// Both ends are first days of months, so the second marks the last allowed month and not its last
// day. A monthly payer starting in November 2024 gets February 2025.
std::pair<TDateTime, TDateTime> TPurchaseInvoice::DeductionWindow(const TPurchaseVatRules& ARules) const
{
    auto first = DefaultVatPeriod();
    // Payment can only move the start later, never earlier. Without a payment date the start stays
    // at the default period.
    if (IsCashMethodDeduction(ARules.CashMethod) && ARules.FirstPaymentDate != 0) {
        const auto paid = CalcYearMonth(ARules.FirstPaymentDate);
        if (paid > first)
            first = paid;
    }
    std::pair<int, int> last;
    if (ARules.Quarterly) {
        // Finds the last month of the quarter, then adds two quarters: May gives June, and the
        // window ends in December.
        const int quarterEnd = ((first.second - 1) / 3) * 3 + 3;
        last = CalcAddMonths({first.first, quarterEnd}, 6);
    } else {
        last = CalcAddMonths(first, 3);
    }
    return {CalcFirstOfMonth(first.first, first.second), CalcFirstOfMonth(last.first, last.second)};
}

// Joins up to three parts: the output VAT of the buyer, the last period for deduction and the cash
// method. The first and the last exclude each other, since IsCashMethodDeduction is false for VAT
// settled by the buyer.
QString TPurchaseInvoice::VatPeriodText(const TPurchaseVatRules& ARules) const
{
    QString text;
    TJpkField netField{}, taxField{};
    if (IsBuyerSettledVat(Transaction) && BuyerSettledJpkFields(Transaction, netField, taxField)) {
        const auto period = OutputTaxPeriod();
        text += QString::fromUtf8("%1: VAT należny %2 / %3 za %4 (obowiązek podatkowy - %5), odliczenie domyślnie "
                                  "w tym samym okresie (art. 86 ust. 10b). ")
                    .arg(PurchaseTransactionText(Transaction), JpkFieldCode(netField), JpkFieldCode(taxField),
                         MonthYearToText(period.first, period.second),
                         Transaction == TPurchaseTransaction::ptrIntraEuGoods ? QStringLiteral("art. 20 ust. 5")
                                                                              : QStringLiteral("art. 19a"));
    }
    const auto last = CalcYearMonth(DeductionWindow(ARules).second);
    const QString lastText = MonthYearToText(last.first, last.second);
    if (ARules.Quarterly)
        text += QString::fromUtf8("Rozliczenie kwartalne: odliczenie w kwartale okresu domyślnego albo w jednym z dwóch "
                                  "następnych kwartałów - najpóźniej %1 (art. 86 ust. 11).")
                    .arg(lastText);
    else
        text += QString::fromUtf8("Rozliczenie miesięczne: odliczenie w okresie domyślnym albo w jednym z trzech "
                                  "następnych miesięcy - najpóźniej %1 (art. 86 ust. 11).")
                    .arg(lastText);
    if (IsCashMethodDeduction(ARules.CashMethod)) {
        if (ARules.FirstPaymentDate != 0)
            text += QString::fromUtf8(" Metoda kasowa: nie wcześniej niż w okresie zapłaty (zapłata %1, art. 86 ust. 10e).")
                        .arg(DateToText(ARules.FirstPaymentDate));
        else
            text += QString::fromUtf8(" Metoda kasowa: odliczenie dopiero w okresie zapłaty (art. 86 ust. 10e) - wpisz "
                                      "zapłatę faktury.");
    }
    return text;
}
