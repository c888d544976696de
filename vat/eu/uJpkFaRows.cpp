/*
 * Converts stored invoices into the records from which a JPK_FA file is made. JpkFaInvoices picks
 * the issued invoices that fit the scope and passes each to JpkFaInvoiceFromInvoice, which maps
 * parties, amounts per VAT category, annotations, references and PLN totals. Lines go through
 * JpkFaLinesFromInvoiceLines, which writes a correction as reversals followed by new rows. Missing
 * or simplified data doesn't stop the conversion; it adds a warning to the issue list the caller
 * supplies. No state is kept between calls.
 */
#include "vat/eu/uJpkFaRows.h"

#include "invoices/model/uInvoiceCalculator.h"

#include <cmath>

namespace {

// Fixes 256 as the usual limit handed to JpkFaText; tax numbers pass 50 instead.
QString Txt(const QString& AText, const QString& ADefault = QString(), int AMax = 256)
{
    return JpkFaText(AText, ADefault, AMax);
}

// Names the invoice in warnings. One without a number still has to be found, so it appears by its
// key, such as "(id 17)".
QString Label(const TInvoice& AInvoice)
{
    const QString n = Txt(AInvoice.Number);
    return n.isEmpty() ? QStringLiteral("(id %1)").arg(AInvoice.Id) : n;
}

// Decides whether a correction changed a line at all. Line numbers and ids are left out, so a line
// that was merely renumbered counts as unchanged.
bool SameLine(const TInvoiceLine& A, const TInvoiceLine& B)
{
    // Tolerance relative to the larger value, but never below 1e-12. So 0.1 + 0.2 equals 0.3
    // despite the binary remainder, and values near 1000000 may differ by 0.000001. Amounts of
    // type Currency are compared exactly below.
    auto eq = [](double X, double Y) { return std::fabs(X - Y) <= 1e-12 * std::max({1.0, std::fabs(X), std::fabs(Y)}); };
    return A.Name == B.Name && A.UnitName == B.UnitName && eq(A.Quantity, B.Quantity) && eq(A.NetPrice, B.NetPrice)
        && eq(A.GrossPrice, B.GrossPrice) && eq(A.Discount, B.Discount) && A.NetValue == B.NetValue
        && A.GrossValue == B.GrossValue && A.VatAmount == B.VatAmount && A.VatRate == B.VatRate && eq(A.OssRate, B.OssRate);
}

bool BelongTogether(const TInvoiceLine& ABefore, const TInvoiceLine& AAfter)
{
    // Once either line carries a CorrectedLineId, the ids alone decide: 5 against 0 is no pair
    // even with equal line numbers. Line numbers count only when neither has an id.
    if (ABefore.CorrectedLineId != 0 || AAfter.CorrectedLineId != 0)
        return ABefore.CorrectedLineId == AAfter.CorrectedLineId;
    return ABefore.LineNo == AAfter.LineNo;
}

QString JoinRefs(const QStringList& AParts) { return JpkFaText(AParts.join(QStringLiteral(", "))); }

} // namespace

// Gives a column number counted from 1, or 0 for a category that has no column. Several categories
// share a column, such as vsc5, vsc8 and vsc9 in 5, so callers must add amounts up instead of
// assigning them.
int JpkFaAmountColumn(TVatSummaryCategory ACategory)
{
    using C = TVatSummaryCategory;
    switch (ACategory) {
    case C::vsc1: return 1;
    case C::vsc2: return 2;
    case C::vsc3: return 3;
    case C::vsc4: case C::vsc10: return 4;
    case C::vsc5: case C::vsc8: case C::vsc9: return 5;
    case C::vsc6_1: case C::vsc6_2: case C::vsc6_3: return 6;
    case C::vsc7: return 7;
    case C::vsc11: return 0;
    }
    return 0;
}

bool IsJpkFaEuCode(const QString& ACode)
{
    // VAT prefixes, not plain ISO codes: Greece is EL here, so a caller holding GR must convert it
    // first. GB and XI are accepted as well.
    static const QStringList codes = {"AT", "BE", "BG", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "EL", "HR", "HU", "IE", "IT",
                                      "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB", "XI"};
    return codes.contains(ACode);
}

// Exact codes are kept; variants of zero and "np" are cut to their common code, so "0 KR" gives
// "0" and "np I" gives "np". Any other text, such as "6", gives an empty string.
QString JpkFaRateCode(const QString& ARateText)
{
    const QString t = ARateText.trimmed();
    static const QStringList kept = {"23", "22", "8", "7", "5", "4", "3", "zw", "oo"};
    if (kept.contains(t))
        return t;
    if (t.startsWith(QLatin1Char('0')))
        return QStringLiteral("0");
    if (t.startsWith(QLatin1String("np")))
        return QStringLiteral("np");
    return {};
}

QString JpkFaAddressText(const TContractorAddress& AAddress)
{
    QString r = Txt(AAddress.Text());
    const QString country = AAddress.CountryCode.trimmed().toUpper();
    // The country is added only to an address that has text. A lone ", DE" would otherwise hide a
    // missing address from the empty checks in JpkFaInvoiceFromInvoice.
    if (!r.isEmpty() && !country.isEmpty() && country != QLatin1String("PL"))
        r += QStringLiteral(", ") + country;
    return r;
}

// ARounded is raised but never cleared, so one flag can gather the result of many calls. The small
// threshold ignores binary noise: 1.23 leaves the flag alone, while 1.2345 rounded to 1.23 raises
// it.
Currency JpkFaRoundPrice(double APrice, bool& ARounded)
{
    const Currency r = RoundInvoiceAmount(APrice);
    if (std::fabs(r.ToDouble() - APrice) > 0.0000001)
        ARounded = true;
    return r;
}

// For 100.00 at 4.2567 the rate becomes 4256700, and dividing the product by 1000000 gives 425.67.
// The outer call then brings the result to the precision of invoice amounts.
Currency JpkFaToPln(Currency AValue, double AExchangeRate)
{
    // The rate taken at six decimals and multiplied in integers, so 0.15 at 4.3 is 0.645 before rounding.
    const std::int64_t rate = std::llround(AExchangeRate * 1000000.0);
    return RoundInvoiceAmount(Currency::MulDiv(AValue, rate, 1000000, TRoundingMode::HalfAwayFromZero));
}

bool InvoiceHasKsefNumber(const TInvoice& AInvoice) { return !AInvoice.EffectiveKsefNumber().isEmpty(); }

// The state is tested for both scopes: jfsAll lifts the KSeF condition but doesn't let in invoices
// that aren't issued.
bool InvoiceInJpkFaScope(const TInvoice& AInvoice, TJpkFaScope AScope)
{
    return AInvoice.State == TInvoiceState::isIssued && (AScope == TJpkFaScope::jfsAll || !InvoiceHasKsefNumber(AInvoice));
}

// The first match wins, so the order matters: a number outranks every other state, the outside and
// offline cases come before the general state name, and the last text is left for an invoice
// without a KSeF record.
QString JpkFaKsefText(const TInvoice& AInvoice)
{
    const QString n = AInvoice.EffectiveKsefNumber();
    if (!n.isEmpty())
        return n;
    if (AInvoice.Ksef.OutsideKsef)
        return QStringLiteral("poza KSeF (awaria całkowita)");
    if (AInvoice.Ksef.IsOfflinePending())
        return QStringLiteral("offline - nieprzyjęta w KSeF");
    if (AInvoice.Ksef.Exists)
        return KsefInvoiceStateName(AInvoice.Ksef.State);
    return QStringLiteral("poza KSeF");
}

// A reversal negates quantity, values, discount and VAT but not the price, so price times quantity
// still gives the signed value. A line of 2 at 10.00 becomes quantity -2, price 10.00, net -20.00.
TJpkFaLine JpkFaLineFromInvoiceLine(const TInvoiceLine& ALine, bool AReversing, TInvoiceCalculation ACalculation,
                                    bool AMargin, bool* ARounded)
{
    bool rounded = false;
    const int sign = AReversing ? -1 : 1;
    TJpkFaLine r;
    r.Storno = AReversing;
    r.Name = ALine.Name;
    r.UnitName = ALine.UnitName;
    r.Quantity = sign * ALine.Quantity;
    r.GrossMethod = ACalculation == TInvoiceCalculation::icGross;
    if (r.GrossMethod) {
        r.Price = JpkFaRoundPrice(ALine.GrossPrice, rounded);
        Currency net, vat, gross;
        // For lines priced gross the net value is computed here instead of taken from the line.
        // The vat and gross outputs aren't used; the gross value comes from the line itself.
        ALine.ComputeAmounts(ACalculation, AMargin, net, vat, gross);
        r.NetValue = net * sign;
        r.GrossValue = ALine.GrossValue * sign;
    } else {
        r.Price = JpkFaRoundPrice(ALine.NetPrice, rounded);
        r.NetValue = ALine.NetValue * sign;
    }
    r.Discount = JpkFaRoundPrice(ALine.Discount, rounded) * sign;
    r.VatAmount = ALine.VatAmount * sign;
    r.Rate = JpkFaRateCode(ALine.VatRate);
    r.OssRate = ALine.OssRate;
    // Raises the caller's flag without ever resetting it, so the flag covers all lines of an
    // invoice. Null means the caller doesn't care.
    if (ARounded && rounded)
        *ARounded = true;
    return r;
}

// An ordinary invoice gives one row per line that isn't marked Before. A correction gives
// differences: if A goes from 2 to 3 pieces and B stays the same, the result is A with -2, then A
// with 3, and nothing for B.
TJpkFaLines JpkFaLinesFromInvoiceLines(const TInvoiceLines& ALines, bool ACorrection, TInvoiceCalculation ACalculation,
                                       bool AMargin, bool* ARounded)
{
    TJpkFaLines r;
    auto row = [&](const TInvoiceLine& L, bool AReversing) {
        r.append(JpkFaLineFromInvoiceLine(L, AReversing, ACalculation, AMargin, ARounded));
    };
    if (!ACorrection) {
        for (const TInvoiceLine& l : ALines)
            if (!l.Before)
                row(l, false);
        return r;
    }
    const TInvoiceLines before = FilterLines(ALines, true);
    const TInvoiceLines after = FilterLines(ALines, false);
    // Marks the old lines already paired, so that two new lines with the same key can't both claim
    // one old line and reverse it twice.
    QList<bool> used(before.size(), false);
    for (const TInvoiceLine& a : after) {
        int partner = -1;
        for (int i = 0; i < before.size(); ++i)
            if (!used[i] && BelongTogether(before[i], a)) {
                partner = i;
                break;
            }
        // No old counterpart: the correction added this line, so it gets no reversal.
        if (partner < 0) {
            row(a, false);
            continue;
        }
        // Marked before the comparison on purpose: an unchanged line skipped below must still
        // count as used, or the last loop would reverse it.
        used[partner] = true;
        if (SameLine(before[partner], a))
            continue;
        row(before[partner], true);
        row(a, false);
    }
    // Old lines without a counterpart were removed by the correction and are only reversed.
    for (int i = 0; i < before.size(); ++i)
        if (!used[i])
            row(before[i], true);
    return r;
}

// Builds one complete record and returns it even when data is missing; the gaps are reported in
// AIssues.
TJpkFaInvoice JpkFaInvoiceFromInvoice(const TInvoice& I, TJpkFaIssues& AIssues)
{
    TJpkFaInvoice f;
    const QString label = Label(I);
    const QString brak = QStringLiteral("brak");
    f.InvoiceId = I.Id;
    f.Kind = I.Kind;
    f.External = I.External;
    f.KsefNumber = I.EffectiveKsefNumber();
    f.KsefText = JpkFaKsefText(I);
    f.CurrencyCode = I.CurrencyCode.trimmed().toUpper();
    if (f.CurrencyCode.isEmpty())
        f.CurrencyCode = QStringLiteral("PLN");
    f.IssueDate = DateOf(I.IssueDate);
    f.Number = Txt(I.Number);

    if (I.HasParty(TInvoicePartyKind::ipkBuyer)) {
        const TInvoiceParty b = I.Party(TInvoicePartyKind::ipkBuyer);
        f.BuyerName = Txt(b.Name);
        f.BuyerAddress = JpkFaAddressText(b.Address);
        switch (b.TaxIdType) {
        case TTaxIdType::tiNip:
        case TTaxIdType::tiOther: f.BuyerTaxId = Txt(b.TaxId, QString(), 50); break;
        case TTaxIdType::tiEuVat: {
            QString country = b.TaxIdCountry.trimmed().toUpper();
            // Must come before the prefix test, which knows only EL. A buyer with GR and 123456789
            // thus gets prefix EL and the bare number.
            if (country == QLatin1String("GR"))
                country = QStringLiteral("EL");
            if (IsJpkFaEuCode(country)) {
                f.BuyerPrefix = country;
                f.BuyerTaxId = Txt(b.TaxId, QString(), 50);
            } else {
                // A country outside the list can't be a prefix, so it stays joined to the number:
                // CH and 123 give "CH123" with an empty BuyerPrefix.
                f.BuyerTaxId = Txt(country + b.TaxId.trimmed(), QString(), 50);
            }
            break;
        }
        case TTaxIdType::tiNone:
        case TTaxIdType::tiInternal: break;
        }
    }
    const int seller = PartyEntryIndex(I.Parties, TInvoicePartyKind::ipkSeller);
    // An invoice without a seller entry leaves these fields empty and so gets both warnings below.
    if (seller >= 0) {
        const TInvoicePartyEntry& e = I.Parties[seller];
        f.SellerName = Txt(e.Party.Name);
        f.SellerAddress = JpkFaAddressText(e.Party.Address);
        f.SellerTaxId = Txt(e.Party.TaxId, QString(), 50);
        const QString prefix = e.TaxpayerPrefix.trimmed().toUpper();
        if (IsJpkFaEuCode(prefix))
            f.SellerPrefix = prefix;
    }
    if (f.SellerName.isEmpty())
        AddJpkFaWarning(AIssues, QStringLiteral("%1: brak nazwy sprzedawcy na fakturze - w pliku „%2” (P_3C).").arg(label, brak));
    if (f.SellerAddress.isEmpty())
        AddJpkFaWarning(AIssues, QStringLiteral("%1: brak adresu sprzedawcy na fakturze - w pliku „%2” (P_3D).").arg(label, brak));

    // The end of the period stands in for a missing sale date. SaleDate is filled only when it
    // differs from the issue date, so an invoice issued and sold on 5 May leaves it unset, while a
    // sale on 30 April is kept.
    const TDateTime supply = DateOf(I.SaleDate != 0 ? I.SaleDate : I.PeriodTo);
    if (supply != 0 && supply != f.IssueDate)
        f.SaleDate = supply;

    for (const TInvoiceSummaryItem& item : I.Summary) {
        const int col = JpkFaAmountColumn(item.Category);
        if (col == 0)
            continue;
        // Columns count from 1 and the array from 0. The sums matter because categories share
        // columns: net 100 in vsc5 and 50 in vsc8 make 150 in Amounts[4].
        TJpkFaAmountEntry& e = f.Amounts[col - 1];
        e.Present = true;
        e.Net += item.Net;
        // VAT is left at zero for categories without tax, whatever the summary item holds.
        if (VatCategoryHasTax(item.Category)) {
            e.Vat += item.Vat;
            e.VatPln += item.VatPln;
        }
    }

    f.AmountDue = I.AmountDue;
    f.CashMethod = I.CashMethod;
    f.SelfBilling = I.SelfBilling;
    f.ReverseCharge = I.ReverseCharge;
    f.SplitPayment = I.SplitPayment;
    f.Exemption = I.Exemption;
    if (f.Exemption != TExemptionBasis::ebNone)
        f.ExemptionText = Txt(I.ExemptionText, brak);

    // Roles 1 and 2 fill the enforcement fields and 3 the representative's; other roles are passed
    // over. With several entries of the same group the last one wins.
    for (const TInvoicePartyEntry& e : I.Parties) {
        if (e.Kind != TInvoicePartyKind::ipkAuthorized)
            continue;
        const QString name = Txt(e.Party.Name, brak);
        // The address is already formatted; this second pass puts "brak" in place of an empty one.
        const QString address = JpkFaText(JpkFaAddressText(e.Party.Address), brak);
        if (e.AuthorizedRole == 1 || e.AuthorizedRole == 2) {
            f.Enforcement = true;
            f.EnforcementName = name;
            f.EnforcementAddress = address;
        } else if (e.AuthorizedRole == 3) {
            f.Representative = true;
            f.RepresentativeName = name;
            f.RepresentativeAddress = address;
            f.RepresentativeTaxId = Txt(e.Party.TaxId, brak);
        }
    }

    if (I.NewVehiclesFlag) {
        if (!I.NewVehicles.isEmpty()) {
            const TInvoiceNewVehicle& v = I.NewVehicles.first();
            f.NewVehicle = true;
            f.VehicleDate = DateOf(v.ApprovalDate);
            // MileageOrHours is one number whose meaning depends on the kind: hours for 2 and 3,
            // mileage for the others.
            if (v.Kind == 2 || v.Kind == 3)
                f.VehicleHours = v.MileageOrHours;
            else
                f.VehicleMileage = v.MileageOrHours;
            if (I.NewVehicles.size() > 1)
                AddJpkFaWarning(AIssues, QStringLiteral("%1: nowych środków transportu na fakturze: %2 - struktura JPK_FA przyjmuje "
                                                        "dane jednego (P_22A-P_22C z pierwszego).")
                                             .arg(label)
                                             .arg(I.NewVehicles.size()));
        } else {
            AddJpkFaWarning(AIssues, QStringLiteral("%1: faktura dotyczy nowych środków transportu bez danych pojazdu - pominięto P_22.")
                                         .arg(label));
        }
    }
    f.Triangular = I.TriangularProcedure;
    // Tourism has a flag of its own. The other three procedures share MarginGoods and are told
    // apart only by MarginText.
    switch (I.Margin) {
    case TMarginProcedure::mpTourism: f.MarginTourism = true; break;
    case TMarginProcedure::mpUsedGoods:
        f.MarginGoods = true;
        f.MarginText = QStringLiteral("procedura marży - towary używane");
        break;
    case TMarginProcedure::mpArt:
        f.MarginGoods = true;
        f.MarginText = QStringLiteral("procedura marży - dzieła sztuki");
        break;
    case TMarginProcedure::mpAntiques:
        f.MarginGoods = true;
        f.MarginText = QStringLiteral("procedura marży - przedmioty kolekcjonerskie i antyki");
        break;
    case TMarginProcedure::mpNone: break;
    }

    const bool correction = IsCorrectionKind(I.Kind);
    // Correction is tested first, so a correcting invoice is KOREKTA whatever kind it corrects;
    // ZAL is left for plain advance invoices.
    f.FileKind = correction ? QStringLiteral("KOREKTA") : I.Kind == TInvoiceKind::ikAdvance ? QStringLiteral("ZAL") : QStringLiteral("VAT");
    if (correction) {
        f.CorrectionReason = Txt(I.CorrectionReason);
        // The invoice's own number is preferred and the KSeF number stands in when it is blank; a
        // reference with neither is dropped. Advances below follow the same rule.
        QStringList refs;
        for (const TInvoiceCorrectedRef& c : I.Corrected) {
            const QString n = Txt(c.Number);
            const QString k = c.KsefNumber.trimmed();
            if (!n.isEmpty())
                refs << n;
            else if (!k.isEmpty())
                refs << k;
        }
        f.CorrectedNumber = JoinRefs(refs);
        if (f.CorrectedNumber.isEmpty()) {
            f.CorrectedNumber = brak;
            AddJpkFaWarning(AIssues, QStringLiteral("%1: korekta bez numeru faktury korygowanej - w pliku „%2” (NrFaKorygowanej).")
                                         .arg(label, brak));
        }
        f.CorrectionPeriod = Txt(I.CorrectionPeriod);
    }
    QStringList advances;
    for (const TInvoiceAdvanceRef& a : I.Advances) {
        const QString n = Txt(a.Number);
        const QString k = a.KsefNumber.trimmed();
        if (!n.isEmpty())
            advances << n;
        else if (!k.isEmpty())
            advances << k;
    }
    f.AdvanceNumbers = JoinRefs(advances);

    const bool margin = I.Margin != TMarginProcedure::mpNone;
    bool rounded = false;
    // An advance invoice gets no ordinary rows; what was ordered goes to OrderLines below. Both
    // calls share the rounded flag, so the price warning appears once per invoice.
    if (I.Kind != TInvoiceKind::ikAdvance)
        f.Lines = JpkFaLinesFromInvoiceLines(I.Lines, correction, I.Calculation, margin, &rounded);
    if (IsAdvanceKind(I.Kind) && !I.OrderLines.isEmpty()) {
        f.OrderLines = JpkFaLinesFromInvoiceLines(I.OrderLines, correction, I.Calculation, margin, &rounded);
        // Order lines priced gross are restated as net. The price is worked out from the net
        // value: -162.60 at quantity -2 gives 81.30, with fabs keeping it positive. Quantity 0
        // gives price 0 instead of a division by zero.
        for (TJpkFaLine& l : f.OrderLines) {
            if (!l.GrossMethod)
                continue;
            l.GrossMethod = false;
            l.GrossValue = Currency();
            l.Price = l.Quantity == 0 ? Currency() : RoundInvoiceAmount(std::fabs(l.NetValue.ToDouble() / l.Quantity));
        }
        f.OrderValue = I.OrderValue;
    }
    if (rounded)
        AddJpkFaWarning(AIssues, QStringLiteral("%1: ceny jednostkowe z więcej niż 2 miejscami po przecinku zaokrąglone do grosza "
                                                "(P_9A / P_9B - typ kwotowy struktury).")
                                     .arg(label));

    f.TotalNet = I.TotalNet;
    f.TotalVat = I.TotalVat;
    f.TotalGross = I.TotalGross;
    if (I.IsForeignCurrency()) {
        f.NetPln = JpkFaToPln(I.TotalNet, I.ExchangeRate);
        // A VAT amount in PLN stored on the invoice takes precedence; zero is read as not given
        // and the amount is converted at the invoice rate.
        f.VatPln = !I.TotalVatPln.IsZero() ? RoundInvoiceAmount(I.TotalVatPln) : JpkFaToPln(I.TotalVat, I.ExchangeRate);
    } else {
        f.NetPln = I.TotalNet;
        f.VatPln = I.TotalVat;
    }
    // Added up instead of converted, so the three PLN amounts agree. At rate 4.3, net 1.12 and VAT
    // 0.26 give 4.82 + 1.12 = 5.94, whereas converting the gross 1.38 would give 5.93.
    f.GrossPln = f.NetPln + f.VatPln;
    return f;
}

TJpkFaInvoices JpkFaInvoices(const QList<TInvoice>& AInvoices, TJpkFaScope AScope, TJpkFaIssues& AIssues)
{
    TJpkFaInvoices r;
    QStringList skipped;
    int external = 0;
    for (const TInvoice& i : AInvoices) {
        // Invoices that aren't issued drop out without a word. What reaches the else branch below
        // was therefore left out because of its KSeF number, as the warning says.
        if (i.State != TInvoiceState::isIssued)
            continue;
        if (InvoiceInJpkFaScope(i, AScope)) {
            if (i.External)
                ++external;
            r.append(JpkFaInvoiceFromInvoice(i, AIssues));
        } else {
            skipped << i.Number;
        }
    }
    if (!skipped.isEmpty()) {
        // Names at most 20 invoices while the count gives the total: with 25 skipped, the text
        // shows 25, twenty numbers and "...".
        QString list = QStringList(skipped.mid(0, 20)).join(QStringLiteral(", "));
        if (skipped.size() > 20)
            list += QStringLiteral(", ...");
        // The list and the scope name go in through one arg call, so a percent sign followed by a
        // digit in an invoice number isn't taken for a placeholder.
        AddJpkFaWarning(AIssues, QStringLiteral("Pominięto faktury z numerem KSeF (%1: %2) - organ nie żąda ich w JPK_FA (art. 193a § 1a "
                                                "Ordynacji podatkowej); zakres „%3” je dołącza.")
                                     .arg(skipped.size())
                                     .arg(list, JpkFaScopeText(TJpkFaScope::jfsAll)));
    }
    if (external > 0)
        AddJpkFaWarning(AIssues, QStringLiteral("W pliku są faktury spoza programu (%1) - dane z ich rejestracji w programie.").arg(external));
    return r;
}
