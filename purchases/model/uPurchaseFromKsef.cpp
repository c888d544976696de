/*
 * Turns an invoice fetched from KSeF into a purchase with its lines and payments, and provides the
 * codes, texts and searches of the KSeF inbox. PurchaseFromKsefInvoice fills the header, makes one
 * amount per VAT summary item, lets PurchaseLinesFromInvoice divide those amounts over the invoice
 * lines and finally recalculates. PaymentsFromKsefInvoice works on that finished purchase, because
 * it needs the gross total, due date and payment form. Summary items and amounts are matched by
 * index, so their order must not change in between.
 */
#include "purchases/model/uPurchaseFromKsef.h"

#include "platform/rtl/Format.h"
#include "purchases/model/uPurchaseCalculation.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/model/uPurchaseVehicleRules.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <QDateTime>
#include <algorithm>

namespace {

// The day, in the computer's time zone, of a KSeF time given in UTC.
TDateTime KsefUtcToLocalDay(TDateTime AUtc)
{
    // Zero stands for no date and has to stay zero, because the caller tests for it.
    if (AUtc == 0)
        return 0;
    int y, m, d, hh, mm, ss, ms;
    DecodeDate(AUtc, y, m, d);
    DecodeTime(AUtc, hh, mm, ss, ms);
    // The day can change with the time zone: at UTC+2, 22:30 UTC on 31 March is already 1 April.
    const QDateTime utc(QDate(y, m, d), QTime(hh, mm, ss, ms), Qt::UTC);
    return DateTimeFromQDate(utc.toLocalTime().date());
}

// ACategory is set only when the result is true. Callers pass an uninitialised variable and must
// check the result before reading it.
bool FromKsefLineCategory(const TInvoiceLine& ALine, TVatSummaryCategory& ACategory)
{
    if (!IsVatRateCode(ALine.VatRate))
        return false;
    try {
        ACategory = VatSummaryCategoryOf(ALine.VatRate, false, false);
    } catch (const Exception&) {
        // A rate code without a category of its own counts as unreadable.
        return false;
    }
    return true;
}

// Supplies a rate code when no line of the invoice shows one for the category. Categories not
// listed fall under "np I".
QString FromKsefDefaultRate(TVatSummaryCategory ACategory)
{
    using C = TVatSummaryCategory;
    switch (ACategory) {
    case C::vsc1: return QStringLiteral("23");
    case C::vsc2: return QStringLiteral("8");
    case C::vsc3: return QStringLiteral("5");
    case C::vsc4: return QStringLiteral("4");
    case C::vsc6_1: return QStringLiteral("0 KR");
    case C::vsc6_2: return QStringLiteral("0 WDT");
    case C::vsc6_3: return QStringLiteral("0 EX");
    case C::vsc7: return QStringLiteral("zw");
    case C::vsc9: return QStringLiteral("np II");
    case C::vsc10: return QStringLiteral("oo");
    default: return QStringLiteral("np I");
    }
}

// Indexed by the numeric value of the state, so the order must follow the enumeration.
const char* const KsefInboxStateTexts[] = {"do pobrania", "pobrana", "w programie", "pominięta", "błąd"};

} // namespace

QString TKsefInboxItem::CounterpartyName() const
{
    return IsPurchaseInboxKind(Kind) ? Metadata.SellerName : Metadata.BuyerName;
}

QString TKsefInboxItem::CounterpartyTaxId() const
{
    return IsPurchaseInboxKind(Kind) ? Metadata.SellerNip : Metadata.BuyerId;
}

// The code is the position in the enumeration plus one; reordering the values would change the
// meaning of existing codes.
int KsefInboxKindCode(TKsefInboxKind AValue)
{
    return static_cast<int>(AValue) + 1;
}

// Any code other than 1 reads as a purchase, without an error. Agreement with KsefInboxKindCode
// requires kikSales to be the first value.
TKsefInboxKind KsefInboxKindFromCode(int ACode)
{
    return ACode == 1 ? TKsefInboxKind::kikSales : TKsefInboxKind::kikPurchase;
}

QString KsefInboxKindText(TKsefInboxKind AValue)
{
    return AValue == TKsefInboxKind::kikSales ? QStringLiteral("sprzedaż") : QStringLiteral("zakup");
}

bool IsPurchaseInboxKind(TKsefInboxKind AValue)
{
    return AValue == TKsefInboxKind::kikPurchase;
}

int KsefInboxStateCode(TKsefInboxState AValue)
{
    return static_cast<int>(AValue) + 1;
}

// Unlike the kind, an unknown state is refused with an exception, so the cast below only sees 0 to
// 4.
TKsefInboxState KsefInboxStateFromCode(int ACode)
{
    if (ACode < 1 || ACode > 5)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany stan faktury z KSeF: %d."), ACode));
    return static_cast<TKsefInboxState>(ACode - 1);
}

// A value outside the table gets the error text instead of an exception, so it can be used for
// display without a check.
QString KsefInboxStateText(TKsefInboxState AValue)
{
    const int i = static_cast<int>(AValue);
    return i >= 0 && i < 5 ? QString::fromUtf8(KsefInboxStateTexts[i]) : QStringLiteral("błąd");
}

int KsefInboxItemCount(const TKsefInboxItems& AItems)
{
    return static_cast<int>(AItems.size());
}

void AppendKsefInboxItem(TKsefInboxItems& AItems, const TKsefInboxItem& AItem)
{
    AItems.append(AItem);
}

// Returns the first match, or -1 when no item has the Id.
int IndexOfKsefInboxItem(const TKsefInboxItems& AItems, int AId)
{
    for (int i = 0; i < AItems.size(); ++i)
        if (AItems[i].Id == AId)
            return i;
    return -1;
}

int KsefInboxCountInState(const TKsefInboxItems& AItems, TKsefInboxState AState)
{
    return static_cast<int>(std::count_if(AItems.begin(), AItems.end(), [&](const TKsefInboxItem& I) { return I.State == AState; }));
}

// Prefers the code as written on the first line of that category, since several codes may share
// one category. Lines showing the state before a correction are searched too.
QString RateCodeForSummaryCategory(const TInvoice& AInvoice, TVatSummaryCategory ACategory)
{
    for (const TInvoiceLine& l : AInvoice.Lines) {
        TVatSummaryCategory c;
        if (FromKsefLineCategory(l, c) && c == ACategory)
            return l.VatRate;
    }
    return FromKsefDefaultRate(ACategory);
}

// Divides each summary amount over the invoice lines of its category, so the purchase lines add up
// to the summary and not to the values on the lines. APurchase.Amounts must already be filled in
// the order of the summary; extra entries on either side are ignored.
QList<TPurchaseLine> PurchaseLinesFromInvoice(const TInvoice& AInvoice, const TPurchaseInvoice& APurchase)
{
    const TPurchaseCostKind cost = DefaultCostKindForUse(TPurchaseLineUse::pluCost, APurchase.CostKind);
    const bool correction = IsCorrectionKind(AInvoice.Kind);
    QList<TPurchaseLine> lines;
    for (int i = 0; i < AInvoice.Summary.size() && i < APurchase.Amounts.size(); ++i) {
        const TVatSummaryCategory category = AInvoice.Summary[i].Category;
        const TPurchaseAmount& amount = APurchase.Amounts[i];
        QList<const TInvoiceLine*> itemLines;
        // A correction is not broken down into items: the list stays empty and each amount becomes
        // a single line.
        if (!correction)
            for (const TInvoiceLine& l : AInvoice.Lines) {
                TVatSummaryCategory c;
                if (!l.Before && FromKsefLineCategory(l, c) && c == category)
                    itemLines.append(&l);
            }
        // Also reached when no line has a readable rate of this category; one line then carries
        // the whole amount, so nothing is lost.
        if (itemLines.isEmpty()) {
            TPurchaseLine l = MakePurchaseLine(Format(correction ? QStringLiteral("Korekta w stawce %s") : QStringLiteral("Zakup w stawce %s"), amount.Rate),
                                               amount.Rate, amount.Net, amount.Vat, TPurchaseLineUse::pluCost);
            l.VatPln = amount.VatPln;
            l.CostKind = cost;
            lines.append(l);
            continue;
        }
        QList<Currency> weights;
        for (const TInvoiceLine* l : itemLines)
            weights.append(l->NetValue.IsZero() ? l->GrossValue : l->NetValue);
        // Net, VAT and PLN VAT are split separately with the same weights. A net of 100.00 and VAT
        // of 23.00 over weights 60 and 40 give 60.00 with 13.80 and 40.00 with 9.20.
        const QList<Currency> nets = SplitAmountByWeights(amount.Net, weights);
        const QList<Currency> vats = SplitAmountByWeights(amount.Vat, weights);
        const QList<Currency> vatPlns = SplitAmountByWeights(amount.VatPln, weights);
        for (int k = 0; k < itemLines.size(); ++k) {
            const TInvoiceLine& src = *itemLines[k];
            QString name = src.Name.trimmed().left(512);
            if (name.isEmpty())
                name = Format(QStringLiteral("Pozycja %d"), src.LineNo);
            TPurchaseLine l = MakePurchaseLine(name, amount.Rate, nets[k], vats[k], TPurchaseLineUse::pluCost);
            l.CostKind = cost;
            l.SourceLine = src.LineNo;
            // The seller's own index comes first; the GTIN is used only when the index is blank.
            l.ProductCode = src.Index.trimmed().isEmpty() ? src.Gtin.trimmed() : src.Index.trimmed();
            l.UnitName = src.UnitName.trimmed();
            l.Quantity = src.Quantity;
            l.UnitNetPrice = src.NetPrice;
            l.VatPln = vatPlns[k];
            l.Parts = DetectLeasingParts(l.Name, l.Net);
            lines.append(l);
        }
    }
    // Restores the order of the source invoice, which grouping by category has broken up. Lines
    // without a source number go to the end, and the stable sort keeps their summary order.
    // Positions are numbered only afterwards.
    std::stable_sort(lines.begin(), lines.end(), [](const TPurchaseLine& A, const TPurchaseLine& B) {
        if ((A.SourceLine == 0) != (B.SourceLine == 0))
            return B.SourceLine == 0;
        return A.SourceLine < B.SourceLine;
    });
    for (int i = 0; i < lines.size(); ++i)
        lines[i].Position = i + 1;
    return lines;
}

// The invoice itself has priority and the metadata fills the gaps. The order of steps matters:
// currency before amounts, amounts before lines, and Recalculate at the very end.
TPurchaseInvoice PurchaseFromKsefInvoice(const TInvoice& AInvoice, const TKsefInvoiceMetadata& AMetadata, int ACompanyId,
                                         IPurchaseAccounts* AAccounts)
{
    TPurchaseInvoice p = NewPurchaseInvoice(ACompanyId, AInvoice.IssueDate);
    p.IssueDate = DateOf(AInvoice.IssueDate);
    p.State = TPurchaseState::pstToCheck;
    p.Kind = AInvoice.Kind;
    p.Number = AInvoice.Number.trimmed();
    if (IsCorrectionKind(p.Kind))
        p.CorrectedNumber = AInvoice.Corrected.isEmpty() ? AInvoice.CorrectedNumber : AInvoice.Corrected.first().Number;
    // Emptied first so that the fallbacks below test only what the invoice supplied.
    p.SupplierName.clear();
    p.SupplierTaxId.clear();
    p.SupplierCountry.clear();
    if (AInvoice.HasParty(TInvoicePartyKind::ipkSeller)) {
        const TInvoiceParty seller = AInvoice.Party(TInvoicePartyKind::ipkSeller);
        p.SupplierName = seller.Name.trimmed();
        p.SupplierTaxId = seller.TaxId.trimmed();
        // A tax number of the NIP type means Poland; for other types the country comes from the
        // number, and a blank one becomes PL further down.
        p.SupplierCountry = seller.TaxIdType != TTaxIdType::tiNip ? seller.TaxIdCountry.trimmed().toUpper() : QStringLiteral("PL");
    }
    if (p.SupplierName.isEmpty())
        p.SupplierName = AMetadata.SellerName.trimmed();
    if (p.SupplierTaxId.isEmpty())
        p.SupplierTaxId = AMetadata.SellerNip.trimmed();
    if (p.SupplierCountry.isEmpty())
        p.SupplierCountry = QStringLiteral("PL");
    if (p.Number.isEmpty())
        p.Number = AMetadata.InvoiceNumber.trimmed();
    // Has to be settled before the receipt date, which is compared with it below.
    if (p.IssueDate == 0)
        p.IssueDate = DateOf(AMetadata.IssueDate);

    p.PurchaseDate = DateOf(AInvoice.SaleDate != 0 ? AInvoice.SaleDate : AInvoice.PeriodTo);
    p.ReceiptDate = KsefUtcToLocalDay(AMetadata.AcquisitionDate != 0 ? AMetadata.AcquisitionDate : AMetadata.InvoicingDate);
    // Receipt is never earlier than issue. The date matters because DefaultVatPeriod moves the
    // period to the month of receipt when that is later.
    if (p.ReceiptDate == 0 || p.ReceiptDate < p.IssueDate)
        p.ReceiptDate = p.IssueDate;

    p.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    p.KsefNumber = AMetadata.KsefNumber.trimmed().toUpper();
    p.Document = AInvoice.CashMethod ? TJpkPurchaseDocument::jpdCashMethod : TJpkPurchaseDocument::jpdNone;
    p.SplitPayment = AInvoice.SplitPayment;
    p.CurrencyCode = AInvoice.CurrencyCode.trimmed().toUpper();
    if (p.CurrencyCode.isEmpty())
        p.CurrencyCode = QStringLiteral("PLN");
    p.ExchangeRate = AInvoice.ExchangeRate;
    // If the header has no rate, the first line that has one decides for the whole invoice. The
    // currency code must be set by now, as IsForeignCurrency is asked here.
    if (p.ExchangeRate == 0 && p.IsForeignCurrency())
        for (const TInvoiceLine& l : AInvoice.Lines)
            if (l.ExchangeRate != 0) {
                p.ExchangeRate = l.ExchangeRate;
                break;
            }

    p.Amounts.clear();
    for (const TInvoiceSummaryItem& item : AInvoice.Summary) {
        TPurchaseAmount a = MakePurchaseAmount(RateCodeForSummaryCategory(AInvoice, item.Category), item.Net, item.Vat, false);
        if (a.HasTaxRate()) {
            // For an invoice in PLN zero is enough, since Recalculate copies the VAT into it.
            a.VatPln = p.IsForeignCurrency() ? item.VatPln : Currency();
        } else {
            // A rate without tax carries no VAT: whatever the file says goes into the net.
            a.Net += a.Vat;
            a.Vat = Currency();
        }
        p.Amounts.append(a);
    }
    p.Lines = PurchaseLinesFromInvoice(AInvoice, p);

    // Only the first payment term is used; without a due date there, the value from
    // NewPurchaseInvoice stays.
    if (!AInvoice.PaymentTerms.isEmpty() && AInvoice.PaymentTerms.first().DueDate != 0)
        p.DueDate = DateOf(AInvoice.PaymentTerms.first().DueDate);
    if (AInvoice.PaymentForm != TPaymentForm::pfNone)
        p.PaymentForm = AInvoice.PaymentForm;

    // Counts the lines that have a name, leaving out those from before a correction. With three
    // such lines the description is the first name followed by "(i 2 innych pozycji)".
    QString first;
    int named = 0;
    for (const TInvoiceLine& l : AInvoice.Lines)
        if (!l.Before && !l.Name.trimmed().isEmpty()) {
            if (named++ == 0)
                first = l.Name.trimmed();
        }
    p.Description = named > 1 ? Format(QStringLiteral("%s (i %d innych pozycji)"), first, named - 1) : first;
    // Which accounts or columns to check depends on whether the company has books on the date of
    // the purchase, so the dates must be filled in before this. AAccounts may be null.
    p.Notes = AAccounts && AAccounts->HasBooks(ACompanyId, PurchaseAccountDate(p))
                  ? QStringLiteral("Pobrana z KSeF - sprawdź konta pozycji, odliczenie VAT i okres przed zatwierdzeniem.")
                  : QStringLiteral("Pobrana z KSeF - sprawdź kolumnę KPiR, odliczenie VAT i okres przed zatwierdzeniem.");
    p.Recalculate();
    return p;
}

// Tries the sources from the most certain to the most indirect and stops at the first that
// applies: listed payments, the paid status with its date, card, then direct debit. A zero gross
// total gives no payments.
QList<TPurchasePayment> PaymentsFromKsefInvoice(const TInvoice& AInvoice, const TPurchaseInvoice& APurchase)
{
    QList<TPurchasePayment> r;
    if (APurchase.TotalGross.IsZero())
        return r;
    const auto make = [](TDateTime ADate, Currency AAmount, TPaymentForm AForm, const QString& ANotes) {
        TPurchasePayment z;
        z.PaymentDate = DateOf(ADate);
        z.Amount = AAmount;
        z.PaymentForm = AForm;
        z.Notes = ANotes;
        return z;
    };
    // Entries without an amount or a date are skipped. If at least one remains, nothing is derived
    // from the other fields, so the same payment is not entered twice.
    for (const TInvoicePayment& pay : AInvoice.Payments)
        if (!pay.Amount.IsZero() && pay.PaymentDate != 0)
            r.append(make(pay.PaymentDate, pay.Amount, pay.Form != TPaymentForm::pfNone ? pay.Form : APurchase.PaymentForm,
                          QStringLiteral("Zapłata z pliku faktury (KSeF)")));
    if (!r.isEmpty())
        return r;
    // A paid status without a date does not end the search; the card and direct debit cases are
    // still tried.
    if (AInvoice.PaymentStatus == TPaymentStatus::psPaid && AInvoice.PaymentDate != 0) {
        r.append(make(AInvoice.PaymentDate, APurchase.TotalGross, APurchase.PaymentForm, QStringLiteral("Zapłacono - z pliku faktury (KSeF)")));
    } else if (APurchase.PaymentForm == TPaymentForm::pfCard) {
        // A card payment is dated on the day of purchase, or on the issue date when the purchase
        // date is missing. It applies to negative totals as well, unlike the direct debit below.
        r.append(make(APurchase.PurchaseDate != 0 ? APurchase.PurchaseDate : APurchase.IssueDate, APurchase.TotalGross, TPaymentForm::pfCard,
                      QStringLiteral("Płatność kartą - zapłata w dniu zakupu")));
    } else if (APurchase.TotalGross > Currency() && APurchase.DueDate != 0) {
        // The description is free text, so it is compared in lower case and also without the
        // Polish letter.
        const QString other = AInvoice.OtherPaymentDescription.toLower();
        if (other.contains(QStringLiteral("polecenie zapłaty")) || other.contains(QStringLiteral("polecenie zaplaty")))
            r.append(make(NextBusinessDay(APurchase.DueDate), APurchase.TotalGross, TPaymentForm::pfTransfer,
                          QStringLiteral("Polecenie zapłaty (z pliku faktury KSeF) - zapłata w terminie płatności")));
    }
    return r;
}
