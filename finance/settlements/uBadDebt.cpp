/*
 * Works out which overdue sales invoices qualify for a VAT decrease as bad debts, and by how much.
 * BadDebtInvoiceOf reduces an invoice to its gross, its unpaid amount and its correctable rates;
 * TBadDebtBuilder::Build turns a list of those into candidates with dates, a status and scaled
 * corrections. The report keeps the candidates alone, and its counts, totals, summary and printout
 * are computed from them on each call. Corrections are worked out for waiting and expired
 * candidates too, so whatever sums them has to pick out the eligible ones.
 */
#include "finance/settlements/uBadDebt.h"

#include "finance/settlements/uLatePaymentInterest.h"
#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

// Rows of other categories yield no rate, and an invoice made up only of such rows is later
// dropped by Build.
bool IsBadDebtRateCategory(TVatSummaryCategory ACategory)
{
    return ACategory == TVatSummaryCategory::vsc1 || ACategory == TVatSummaryCategory::vsc2 || ACategory == TVatSummaryCategory::vsc3
           || ACategory == TVatSummaryCategory::vsc4;
}

// Letters A to Z compared without case, everything else as it stands.
QString BadDebtSortKey(const QString& ANumber)
{
    // Only the 26 ASCII letters are folded, so the order does not depend on the user's locale.
    QString s = ANumber;
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return s;
}

} // namespace

QString BadDebtStatusName(TBadDebtStatus AStatus)
{
    switch (AStatus) {
    case TBadDebtStatus::bdsEligible: return QStringLiteral("do korekty");
    case TBadDebtStatus::bdsWaiting: return QStringLiteral("przed upływem 90 dni");
    case TBadDebtStatus::bdsExpired: return QStringLiteral("po upływie 3 lat");
    }
    return {};
}

void AddBadDebtRate(TBadDebtRates& AList, const TBadDebtRate& AItem) { AList.append(AItem); }
void AddBadDebtInvoice(TBadDebtInvoices& AList, const TBadDebtInvoice& AItem) { AList.append(AItem); }
void AddBadDebtCandidate(TBadDebtCandidates& AList, const TBadDebtCandidate& AItem) { AList.append(AItem); }

// Gross and Outstanding stay in the invoice's currency because only their ratio is used, while the
// rates are amounts to be corrected and so have to be in złoty.
TBadDebtInvoice BadDebtInvoiceOf(const TInvoice& AInvoice, Currency AOutstanding, TDateTime ADueDate)
{
    TBadDebtInvoice r;
    r.InvoiceId = AInvoice.Id;
    r.Number = AInvoice.Number;
    r.CurrencyCode = AInvoice.CurrencyCode;
    if (AInvoice.HasParty(TInvoicePartyKind::ipkBuyer)) {
        const TInvoiceParty buyer = AInvoice.Party(TInvoicePartyKind::ipkBuyer);
        r.BuyerName = buyer.Name;
        r.BuyerTaxId = buyer.TaxId;
    }
    r.IssueDate = DateOf(AInvoice.IssueDate);
    r.DueDate = ADueDate;
    r.Outstanding = AOutstanding;
    const bool foreign = AInvoice.IsForeignCurrency();
    for (const TInvoiceSummaryItem& row : AInvoice.Summary) {
        // Summed before the category check, so rows without a correctable rate count too: Build
        // divides the outstanding amount by this gross, and leaving them out would overstate the
        // unpaid share.
        r.Gross += row.Net + row.Vat;
        if (!IsBadDebtRateCategory(row.Category))
            continue;
        TBadDebtRate rate;
        rate.Category = row.Category;
        // The exchange rate is taken from the row's own VAT: net 100.00, VAT 23.00 and VAT in
        // złoty 98.90 give 100 * 98.90 / 23 = 430.00 net. The test for zero VAT keeps the division
        // defined.
        if (foreign && row.Vat != Currency()) {
            rate.Vat = row.VatPln;
            rate.Net = RoundToCents(row.Net.ToDouble() * row.VatPln.ToDouble() / row.Vat.ToDouble());
        } else {
            rate.Net = row.Net;
            rate.Vat = row.Vat;
        }
        r.Rates.append(rate);
    }
    return r;
}

// Invoices that do not qualify are dropped without a trace, so a candidate always has a due date
// in the past, something unpaid, a positive gross and at least one rate.
TBadDebtReport TBadDebtBuilder::Build(const TBadDebtInvoices& AInvoices, TDateTime AAsOf)
{
    TBadDebtReport report;
    report.AsOf = DateOf(AAsOf);
    for (const TBadDebtInvoice& invoice : AInvoices) {
        const TDateTime due = DateOf(invoice.DueDate);
        // An invoice due on the report day itself is not overdue yet. The check on the gross also
        // protects the division that gives the share.
        if (invoice.DueDate <= 0 || invoice.Outstanding <= Currency() || invoice.Gross <= Currency() || invoice.Rates.isEmpty()
            || due >= report.AsOf)
            continue;
        TBadDebtCandidate c;
        c.Invoice = invoice;
        // The month of the 90th day becomes the correction period: due on 10 January 2024, the
        // 90th day is 9 April 2024 and the period is 4/2024.
        c.Day90 = due + 90;
        const QDate day90 = ToQDate(c.Day90);
        c.PeriodYear = day90.year();
        c.PeriodMonth = day90.month();
        // Three years counted from the end of the year of issue: an invoice issued on any day of
        // 2021 can be corrected up to 31 December 2024.
        c.TimeLimit = EncodeDate(ToQDate(invoice.IssueDate).year() + 3, 12, 31);
        // Capped at 1, so an outstanding amount above the gross cannot correct more than was
        // invoiced. With 492.00 unpaid of 1230.00 the share is 0.4, and a rate of 1000.00 net and
        // 230.00 VAT is corrected by 400.00 and 92.00.
        c.Share = invoice.Outstanding < invoice.Gross ? invoice.Outstanding.ToDouble() / invoice.Gross.ToDouble() : 1.0;
        // Expiry compares two dates of the invoice and comes first, so such an invoice is never
        // shown as waiting, whatever the report day. A 90th day equal to the report day already
        // counts as eligible.
        if (c.Day90 > c.TimeLimit)
            c.Status = TBadDebtStatus::bdsExpired;
        else if (c.Day90 > report.AsOf)
            c.Status = TBadDebtStatus::bdsWaiting;
        else
            c.Status = TBadDebtStatus::bdsEligible;
        for (const TBadDebtRate& rate : invoice.Rates) {
            TBadDebtRate correction;
            correction.Category = rate.Category;
            // Each rate is rounded on its own and the totals add up the rounded values, so they
            // agree with the listed corrections to the cent.
            correction.Net = RoundToCents(rate.Net.ToDouble() * c.Share);
            correction.Vat = RoundToCents(rate.Vat.ToDouble() * c.Share);
            c.Corrections.append(correction);
            c.NetCorrection += correction.Net;
            c.VatCorrection += correction.Vat;
        }
        report.Candidates.append(c);
    }
    // Stable, so invoices with the same 90th day and the same number keep the order in which they
    // came in.
    std::stable_sort(report.Candidates.begin(), report.Candidates.end(), [](const TBadDebtCandidate& A, const TBadDebtCandidate& B) {
        if (A.Day90 != B.Day90)
            return A.Day90 < B.Day90;
        return BadDebtSortKey(A.Invoice.Number) < BadDebtSortKey(B.Invoice.Number);
    });
    return report;
}

int TBadDebtReport::CountOf(TBadDebtStatus AStatus) const
{
    return static_cast<int>(std::count_if(Candidates.begin(), Candidates.end(), [AStatus](const TBadDebtCandidate& C) { return C.Status == AStatus; }));
}

// Both results are reset first, so the caller's old values do not leak in and a period without
// eligible candidates gives zeros.
void TBadDebtReport::PeriodTotals(int AYear, int AMonth, Currency& ANet, Currency& AVat) const
{
    ANet = Currency();
    AVat = Currency();
    for (const TBadDebtCandidate& c : Candidates)
        if (c.Status == TBadDebtStatus::bdsEligible && c.PeriodYear == AYear && c.PeriodMonth == AMonth) {
            ANet += c.NetCorrection;
            AVat += c.VatCorrection;
        }
}

QString TBadDebtReport::Summary() const
{
    if (Candidates.isEmpty())
        return QStringLiteral("Brak niezapłaconych faktur sprzedaży z VAT po terminie płatności.");
    // Sums the eligible corrections over all periods, unlike PeriodTotals, which is limited to one
    // month.
    Currency net;
    Currency vat;
    for (const TBadDebtCandidate& c : Candidates)
        if (c.Status == TBadDebtStatus::bdsEligible) {
            net += c.NetCorrection;
            vat += c.VatCorrection;
        }
    return Format(QStringLiteral("Do korekty: %d (podstawa %s, VAT %s), przed upływem 90 dni: %d, po upływie 3 lat: %d."),
                  CountOf(TBadDebtStatus::bdsEligible), PrintAmount(net), PrintAmount(vat), CountOf(TBadDebtStatus::bdsWaiting),
                  CountOf(TBadDebtStatus::bdsExpired));
}

TPrintDocument TBadDebtReport::ToPrintDocument(const QString& ACompanyName) const
{
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Ulga na złe długi (art. 89a ustawy o VAT)"),
                                              Format(QStringLiteral("%s - stan na %s"), ACompanyName, PrintDate(AsOf)), true);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Niezapłacone faktury sprzedaży po terminie płatności"));
    s.AddColumn(QStringLiteral("Faktura"), 14, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Nabywca"), 22, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("NIP"), 10, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Wystawiona"), 9, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("Termin"), 9, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("90. dzień"), 9, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("Okres korekty"), 8, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("Niezapłacone"), 11, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Podstawa (P_68)"), 11, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("VAT (P_69)"), 10, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Stan"), 12, TPrintAlign::paLeft);
    Currency net;
    Currency vat;
    for (const TBadDebtCandidate& c : Candidates) {
        const bool eligible = c.Status == TBadDebtStatus::bdsEligible;
        if (eligible) {
            net += c.NetCorrection;
            vat += c.VatCorrection;
        }
        // The cells follow the order of the AddColumn calls above, and the total row below has the
        // same eleven places; a new column has to be added to all three. Waiting and expired
        // invoices are printed with their amounts but stay out of the total.
        s.AddRow({c.Invoice.Number, c.Invoice.BuyerName, c.Invoice.BuyerTaxId, PrintDate(c.Invoice.IssueDate), PrintDate(c.Invoice.DueDate),
                  PrintDate(c.Day90), PrintMonth(c.PeriodYear, c.PeriodMonth), PrintAmount(c.Invoice.Outstanding) + u' ' + c.Invoice.CurrencyCode,
                  PrintAmount(c.NetCorrection), PrintAmount(c.VatCorrection), BadDebtStatusName(c.Status)},
                 eligible);
    }
    s.AddTotal({QStringLiteral("Do korekty"), QString(), QString(), QString(), QString(), QString(), QString(), QString(), PrintAmount(net),
                PrintAmount(vat), QString()});
    s.Notes = QStringLiteral(
        "Korekta podstawy i podatku należnego (zmniejszenie) w rozliczeniu za okres, w którym upłynął 90. dzień od terminu płatności (art. 89a ust. "
        "1a). Niezapłacona część - korekta proporcjonalna. Przed ujęciem korekty sprawdź: należność nie została uregulowana ani zbyta do dnia "
        "złożenia JPK_V7; dłużnik w dniu poprzedzającym złożenie JPK nie jest w trakcie postępowania restrukturyzacyjnego, upadłościowego ani w "
        "likwidacji (art. 89a ust. 2); od wystawienia faktury nie upłynęły 3 lata licząc od końca roku wystawienia. Zapłata po korekcie - "
        "zwiększenie podstawy i podatku w okresie zapłaty (art. 89a ust. 4).");
    AddPrintSection(doc, s);
    return doc;
}
