/*
 * Builds ledger source documents from issued sales invoices and sorts their lines into revenue
 * categories. GetDocuments lists invoices by issue day, loads them in batches, checks the posting
 * day, settles the buyer and the exchange rate, and hands the result to FromInvoice. FromInvoice
 * takes the document's amounts from the invoice totals and then makes the lines add up to that
 * net. The product and unit checks of the category class also serve the sorting of purchase costs,
 * so a change to them moves costs as well as revenue.
 */
#include "ledger/links/uKrSalesSource.h"

#include "assets/register/uFixedAssetRepository.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uDbMigrations.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ledger/posting/uKrSchemes.h"
#include "stock/uProductRepository.h"
#include "platform/rtl/Format.h"

#include <QStringList>

namespace {

constexpr int KrSalesDescriptionLength = 200;

// Matched whole, after IsServiceUnit has removed dots and blanks, so an entry with either would
// never be found.
const QStringList& KrServiceUnits()
{
    static const QStringList units{"usl", "usluga", "uslugi", "h",     "godz", "godzina", "godziny", "rbh",
                                   "mies", "miesiac", "m-c", "mc", "dzien", "doba", "km"};
    return units;
}

// Whole matching matters here: taken as a fragment, "m" would also be found in "mies", which is a
// service unit.
const QStringList& KrGoodsUnits()
{
    static const QStringList units{"szt", "sztuka", "sztuki", "kg",    "g",    "t",      "l",       "litr", "m",    "m2",   "m3",
                                   "mb",  "opak",   "op",     "kpl",   "komplet", "para", "paleta", "karton", "rolka", "ark"};
    return units;
}

// These are stems searched for inside the name, so "uslug" covers both "usluga" and "uslugi".
const QStringList& KrServiceKeywords()
{
    static const QStringList words{"uslug", "abonament", "wynajem", "najem",    "dzierzaw", "naprawa",
                                   "serwis", "transport", "doradztw", "szkoleni", "prowizj"};
    return words;
}

void KrSalesAddValue(TKrNamedValues& AValues, const char* AName, Currency AValue)
{
    TKrNamedValueArrayHelper::Add(AValues, {QString::fromLatin1(AName), AValue});
}

void KrSalesAddText(TKrNamedTexts& ATexts, const char* AName, const QString& AText)
{
    TKrNamedTextArrayHelper::Add(ATexts, {QString::fromLatin1(AName), AText});
}

// Reads back the amount already stored on the line, in PLN once a foreign line has been converted,
// so sums include the rounding of each line.
Currency KrSalesLineNet(const TKrSourceLine& ALine)
{
    return TKrNamedValueArrayHelper::ValueOf(ALine.Values, QStringLiteral("NETTO"));
}

// For these kinds a gap between the lines and the total is the advances deducted, not a rounding
// difference.
bool KrIsSettlementKind(TInvoiceKind AKind)
{
    return AKind == TInvoiceKind::ikSettlement || AKind == TInvoiceKind::ikSettlementCorrection;
}

} // namespace

// ---- Revenue categories ----

TKrProductKindLookup TKrRevenueCategories::ProductKinds(TDbConnection* AConnection)
{
    // Without a connection the lookup itself is empty, so callers have to test it before calling
    // it.
    if (!AConnection)
        return {};
    // The lambda keeps the bare pointer, so the connection must outlive the lookup. A false result
    // means the product could not be found, and AIsService counts when the result is true.
    return [AConnection](int AProductId, bool& AIsService) {
        AIsService = false;
        // Checked on each call, so a database without the product table answers "not known"
        // instead of failing.
        if (AProductId <= 0 || !TableExists(*AConnection, QStringLiteral("towar")))
            return false;
        TProductRepository products(AConnection);
        TProduct product;
        if (!products.FindProduct(AProductId, product))
            return false;
        // Any product kind other than pkService counts as goods.
        AIsService = product.Kind == TProductKind::pkService;
        return true;
    };
}

// Cleans the unit before the two lists are searched: "godz." becomes "godz" and is a service, "m
// 2" becomes "m2" and is goods. An empty or unlisted unit gives ksgUnknown, and the caller picks
// its own default.
TKrServiceGuess TKrRevenueCategories::IsServiceUnit(const QString& AUnit)
{
    QString unit = TKrSourceTools::NormalizeText(AUnit);
    unit.remove(QLatin1Char('.'));
    unit.remove(QLatin1Char(' '));
    if (unit.isEmpty())
        return ksgUnknown;
    if (KrServiceUnits().contains(unit))
        return ksgService;
    if (KrGoodsUnits().contains(unit))
        return ksgGoods;
    return ksgUnknown;
}

// Takes the first sign that decides, in this order: GTU code, CN or PKOB code, PKWiU division,
// words in the name, unit. Codes come before words because a name can mislead, as when goods have
// "serwis" in theirs.
TKrServiceGuess TKrRevenueCategories::GuessServiceKind(const QString& AName, const QString& AUnit, const QString& AGtu,
                                                       const QString& ACn, const QString& APkob, const QString& APkwiu)
{
    QString gtu = KrUpperAscii(AGtu.trimmed());
    // Both "GTU_12" and a bare "12" give 12, a service; "GTU_06" gives 6, goods. An empty text or
    // a number outside 1 to 13 decides nothing and the next sign is tried.
    gtu.remove(QStringLiteral("GTU_"));
    bool ok = false;
    const int gtuNo = gtu.toInt(&ok);
    if (ok && gtuNo >= 11 && gtuNo <= 13)
        return ksgService;
    if (ok && gtuNo >= 1 && gtuNo <= 10)
        return ksgGoods;
    // The content of the two codes is not examined; that one is filled in is enough.
    if (!ACn.trimmed().isEmpty() || !APkob.trimmed().isEmpty())
        return ksgGoods;
    const QString pkwiu = APkwiu.trimmed();
    // The first two digits are the division: 62 is a service, 25 is goods, and 40 itself is still
    // goods. isDigit also accepts digits of other scripts, so the limit of 128 leaves just 0 to 9.
    // A code that starts otherwise is passed over.
    if (pkwiu.size() >= 2 && pkwiu.at(0).isDigit() && pkwiu.at(1).isDigit() && pkwiu.at(0).unicode() < 128
        && pkwiu.at(1).unicode() < 128)
        return pkwiu.left(2).toInt() > 40 ? ksgService : ksgGoods;
    if (TKrSourceTools::ContainsAny(TKrSourceTools::NormalizeText(AName), KrServiceKeywords()))
        return ksgService;
    return IsServiceUnit(AUnit);
}

// The product register comes first and the guess from codes and words is used when it has no
// answer. PurchaseCostCategory does the reverse and lets keywords win over the register.
QString TKrRevenueCategories::LineCategory(const TInvoiceLine& ALine, const TKrSalesSourceOptions& AOptions,
                                           const TKrProductKindLookup& AProductKind)
{
    bool service = false;
    if (ALine.ProductId > 0 && AProductKind && AProductKind(ALine.ProductId, service))
        return service ? AOptions.ServicesCategory : AOptions.GoodsCategory;
    switch (GuessServiceKind(ALine.Name, ALine.UnitName, ALine.Gtu, ALine.Cn, ALine.Pkob, ALine.Pkwiu)) {
    case ksgService: return AOptions.ServicesCategory;
    case ksgGoods: return AOptions.GoodsCategory;
    default: return AOptions.DefaultCategory;
    }
}

// ---- The source ----

TKrSalesInvoiceSource::TKrSalesInvoiceSource(TDbConnection* AConnection, const TKrSalesSourceOptions& AOptions,
                                             TKrRateLookup ARates)
    : FConnection(AConnection), FOptions(AOptions), FRates(std::move(ARates))
{
    // The table check in GetDocuments dereferences the connection, so a null one is refused here.
    if (!FConnection)
        throw EArgumentNilException(QString::fromUtf8("Źródło faktur sprzedaży wymaga połączenia z bazą danych."));
    // A caller may pass its own source of rates; with none given, the one made by NbpRates on the
    // same connection is used.
    if (!FRates)
        FRates = TKrSourceTools::NbpRates(FConnection);
}

QString TKrSalesInvoiceSource::Caption() { return QString::fromUtf8("Faktury sprzedaży i korekty"); }

TKrSourceDocuments TKrSalesInvoiceSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    if (!TableExists(*FConnection, QStringLiteral("faktura")))
        return result;
    const TKrProductKindLookup productKinds = TKrRevenueCategories::ProductKinds(FConnection);
    // Read once for the whole run and not per invoice. It is not limited to the period, so a
    // correction issued now can still be tied to an asset sold earlier.
    const QList<int> assetSales = AssetSaleInvoiceIds(FConnection, ACompanyId);
    TInvoiceRepository invoices(FConnection, ACompanyId);
    TContractorRepository contractors(FConnection, ACompanyId);

    // A sale date may lie up to 62 days from the issue date, and the list is filtered by issue date.
    const int margin = FOptions.DateRule == ksdSaleDate ? 62 : 0;
    // Time of day is dropped, so both end days count in full.
    const TDateTime from = DateOf(ADateFrom);
    const TDateTime to = DateOf(ADateTo);
    TInvoiceListFilter filter;
    filter.DateFrom = from - margin;
    filter.DateTo = to + margin;
    filter.StateCode = InvoiceStateToDb(TInvoiceState::isIssued);
    QList<int> ids;
    for (const TInvoiceListItem& row : invoices.List(filter)) {
        if (row.State != TInvoiceState::isIssued)
            continue;
        if (row.ReceiptInvoice && !FOptions.IncludeReceiptInvoices)
            continue;
        // Without a margin the posting day is the issue day, which the row already has. Under the
        // sale-date rule it also depends on the invoice kind and sale date, so the decision waits
        // for the loaded invoice below.
        if (margin == 0 && !TKrSourceTools::DateInRange(row.IssueDate, from, to))
            continue;
        ids.append(row.Id);
    }
    // Read whole in batches, each with one query per table: a month holds thousands of invoices.
    constexpr qsizetype batchSize = 500;
    for (qsizetype first = 0; first < ids.size(); first += batchSize)
        for (const TInvoice& invoice : invoices.LoadMany(ids.mid(first, batchSize))) {
            // External invoices are left out unless they came from KSeF or the options ask for
            // them.
            if (invoice.External && !invoice.ExternalFromKsef && !FOptions.IncludePreviousProgram)
                continue;
            // This is the exact test of the period; under ksdSaleDate it removes the invoices let
            // in by the 62-day margin.
            if (!TKrSourceTools::DateInRange(PostingDate(invoice, FOptions.DateRule), from, to))
                continue;
            int contractor = BuyerContractorId(invoice, &contractors);
            // A sale with no known buyer is put on the contractor set for retail. If that is 0
            // too, FromInvoice adds no KONTRAHENT reference.
            if (contractor == 0)
                contractor = FOptions.RetailContractorId;
            double rate = 0;
            if (invoice.IsForeignCurrency()) {
                rate = invoice.ExchangeRate;
                // The rate on the invoice wins. The lookup is asked when there is none, for the
                // sale day or, without one, the issue day.
                if (rate <= 0 && FRates) {
                    const TDateTime day = invoice.SaleDate != 0 ? invoice.SaleDate : invoice.IssueDate;
                    // The lookup writes into rate, so a failed call is followed by a reset; 0 is
                    // what tells FromInvoice that there is no rate.
                    if (!FRates(invoice.CurrencyCode, DateOf(day), rate))
                        rate = 0;
                }
                if (rate < 0)
                    rate = 0;
            }
            result.append(FromInvoice(invoice, contractor, rate, FOptions, productKinds, IsAssetSale(invoice, assetSales)));
        }
    return result;
}

// A correction is posted by its issue day even under ksdSaleDate: one issued in May for a March
// sale belongs to May. A missing sale day falls back on the issue day as well.
TDateTime TKrSalesInvoiceSource::PostingDate(const TInvoice& AInvoice, TKrSalesDateRule ARule)
{
    if (ARule == ksdSaleDate && !IsCorrectionKind(AInvoice.Kind) && AInvoice.SaleDate != 0)
        return DateOf(AInvoice.SaleDate);
    return DateOf(AInvoice.IssueDate);
}

// Tries the link on the invoice, then the link on the buyer, then a search by the buyer's tax id.
// Returns 0 when all three fail; AContractors may be null, which skips the search.
int TKrSalesInvoiceSource::BuyerContractorId(const TInvoice& AInvoice, TContractorRepository* AContractors)
{
    if (AInvoice.ContractorId != 0)
        return AInvoice.ContractorId;
    if (!AInvoice.HasParty(TInvoicePartyKind::ipkBuyer))
        return 0;
    const TInvoiceParty buyer = AInvoice.Party(TInvoicePartyKind::ipkBuyer);
    if (buyer.ContractorId != 0)
        return buyer.ContractorId;
    TContractor found;
    if (AContractors && !buyer.TaxId.trimmed().isEmpty()
        && AContractors->FindByTaxId(buyer.TaxIdType, buyer.TaxIdCountry, buyer.TaxId, found))
        return found.Id;
    return 0;
}

// The country of an EU VAT number goes before the address: a buyer with a DE number and an address
// in PL gives DE. With other tax id types the address decides, and PL stands in when nothing is
// filled.
QString TKrSalesInvoiceSource::BuyerCountry(const TInvoice& AInvoice)
{
    QString country;
    if (AInvoice.HasParty(TInvoicePartyKind::ipkBuyer)) {
        const TInvoiceParty buyer = AInvoice.Party(TInvoicePartyKind::ipkBuyer);
        if (buyer.TaxIdType == TTaxIdType::tiEuVat)
            country = buyer.TaxIdCountry;
        if (country.trimmed().isEmpty())
            country = buyer.Address.CountryCode;
    }
    country = KrUpperAscii(country.trimmed());
    return country.isEmpty() ? QStringLiteral("PL") : country;
}

// Takes assets whose disposal is a sale, is linked to an invoice and has taken place. A null
// connection or a missing asset table gives an empty list, so no invoice is treated as an asset
// sale.
QList<int> TKrSalesInvoiceSource::AssetSaleInvoiceIds(TDbConnection* AConnection, qint32 ACompanyId)
{
    if (!AConnection || !TableExists(*AConnection, QStringLiteral("srodek_trwaly")))
        return {};
    QList<int> r;
    TFixedAssetRepository assets(AConnection);
    for (const TFixedAsset& a : assets.GetAssets(ACompanyId))
        if (a.DisposalKind == dkSale && a.DisposalInvoiceId > 0 && a.IsDisposed())
            r.append(a.DisposalInvoiceId);
    return r;
}

// An asset holds the id of the original sale invoice, so a correction is recognised through the
// invoices it corrects. An id of 0 never counts as a match.
bool TKrSalesInvoiceSource::IsAssetSale(const TInvoice& AInvoice, const QList<int>& AAssetInvoiceIds)
{
    if (AInvoice.Id > 0 && AAssetInvoiceIds.contains(AInvoice.Id))
        return true;
    if (IsCorrectionKind(AInvoice.Kind))
        for (const TInvoiceCorrectedRef& ref : AInvoice.Corrected)
            if (ref.InvoiceId > 0 && AAssetInvoiceIds.contains(ref.InvoiceId))
                return true;
    return false;
}

// ARate of 0 means that no rate is known. The lines then come from one of three branches: a single
// line for a missing rate, a single line for an advance, or the invoice's own lines made to agree
// with the total.
TKrSourceDocument TKrSalesInvoiceSource::FromInvoice(const TInvoice& AInvoice, int AContractorId, double ARate,
                                                     const TKrSalesSourceOptions& AOptions,
                                                     const TKrProductKindLookup& AProductKind, bool AAssetSale)
{
    const QString currency = TKrSourceTools::CurrencyCode(AInvoice.CurrencyCode);
    const bool foreign = !currency.isEmpty();
    // A rate passed for an invoice in PLN is ignored.
    const double rate = foreign ? ARate : 0;
    const bool noRate = foreign && !(rate > 0);
    const bool correction = IsCorrectionKind(AInvoice.Kind);
    const QString kindCode = InvoiceKindCode(AInvoice.Kind);
    const QString buyerName =
        AInvoice.HasParty(TInvoicePartyKind::ipkBuyer) ? AInvoice.Party(TInvoicePartyKind::ipkBuyer).Name.trimmed() : QString();

    TKrSourceDocument d;
    d.Kind = kskSalesInvoice;
    d.Id = AInvoice.Id;
    d.DocumentKind = correction ? QStringLiteral("KOR") : QStringLiteral("FV");
    d.Number = AInvoice.Number;
    d.IssueDate = DateOf(AInvoice.IssueDate);
    d.OperationDate = DateOf(AInvoice.SaleDate != 0 ? AInvoice.SaleDate : AInvoice.IssueDate);
    d.PostingDate = PostingDate(AInvoice, AOptions.DateRule);
    d.ContractorId = AContractorId;
    d.ContractorName = buyerName;
    d.CurrencyCode = currency;
    d.Rate = rate;
    d.Description = Format(QStringLiteral("%s %s %s"),
                           correction ? QStringLiteral("Korekta faktury") : QString::fromUtf8("Faktura sprzedaży"),
                           AInvoice.Number, buyerName)
                        .trimmed()
                        .left(KrSalesDescriptionLength);
    if (AContractorId > 0)
        TKrNamedIdArrayHelper::Add(d.Refs, {QStringLiteral("KONTRAHENT"), AContractorId});

    KrSalesAddText(d.Attributes, "RODZAJ", correction ? QStringLiteral("KOR") : kindCode);
    KrSalesAddText(d.Attributes, "RODZAJ_FAKTURY", kindCode);
    KrSalesAddText(d.Attributes, "KRAJ", BuyerCountry(AInvoice));
    // With several payment terms the earliest day is taken: terms of 14 and 30 days give the
    // 14-day one. A zero date is an unset term and is skipped.
    TDateTime due = 0;
    for (const TInvoicePaymentTerm& term : AInvoice.PaymentTerms)
        if (term.DueDate != 0 && (due == 0 || term.DueDate < due))
            due = term.DueDate;
    if (due != 0)
        KrSalesAddText(d.Attributes, "TERMIN", TKrSourceTools::DateText(due));
    if (AInvoice.SplitPayment)
        KrSalesAddText(d.Attributes, "MPP", QStringLiteral("TAK"));

    // Both stay zero when the rate is missing, so the document has its PLN values without a
    // made-up amount.
    Currency net, vat;
    if (!foreign) {
        net = AInvoice.TotalNet;
        vat = AInvoice.TotalVat;
    } else if (!noRate) {
        net = TKrSourceTools::AmountAtRate(AInvoice.TotalNet, rate);
        // A VAT amount in PLN given on the invoice wins over a conversion, as it may differ from
        // one by rounding. Zero is read as not given.
        vat = !AInvoice.TotalVatPln.IsZero() ? AInvoice.TotalVatPln : TKrSourceTools::AmountAtRate(AInvoice.TotalVat, rate);
    }
    KrSalesAddValue(d.Values, "NETTO", net);
    KrSalesAddValue(d.Values, "VAT", vat);
    KrSalesAddValue(d.Values, "BRUTTO", net + vat);
    // Added even without a rate, so the amounts in the invoice's currency are still there when the
    // PLN ones are zero.
    if (foreign) {
        KrSalesAddValue(d.Values, "NETTO_WALUTA", AInvoice.TotalNet);
        KrSalesAddValue(d.Values, "VAT_WALUTA", AInvoice.TotalVat);
        KrSalesAddValue(d.Values, "BRUTTO_WALUTA", AInvoice.TotalNet + AInvoice.TotalVat);
    }

    // NETTO on this line is in the invoice's currency, unlike on the lines of the other branches.
    if (noRate) {
        TKrSourceLine line = TKrSourceTools::NewLine(QStringLiteral("BRAK_KURSU"),
                                                     Format(QStringLiteral("Brak kursu %s faktury %s"), currency, AInvoice.Number));
        KrSalesAddValue(line.Values, "NETTO", AInvoice.TotalNet);
        // An advance is not revenue yet, so its whole net goes to one ZALICZKI line and the
        // invoice lines are not sorted into categories.
        d.Lines.append(line);
    } else if (AInvoice.Kind == TInvoiceKind::ikAdvance || AInvoice.Kind == TInvoiceKind::ikAdvanceCorrection) {
        TKrSourceLine line = TKrSourceTools::NewLine(QStringLiteral("ZALICZKI"), QStringLiteral("Zaliczka ") + AInvoice.Number);
        KrSalesAddValue(line.Values, "NETTO", net);
        d.Lines.append(line);
    } else {
        for (const TInvoiceLine& l : AInvoice.Lines) {
            // A correction lists lines as they were before and after. The earlier ones are
            // negated, so 100.00 before and 80.00 after add up to the change of -20.00.
            const Currency signedNet = l.Before ? -l.NetValue : l.NetValue;
            if (signedNet.IsZero())
                continue;
            // The sale of an asset overrides the category of every line, whatever the product or
            // its name says.
            TKrSourceLine line = TKrSourceTools::NewLine(
                AAssetSale ? QStringLiteral("ZBYCIE_ST") : TKrRevenueCategories::LineCategory(l, AOptions, AProductKind), l.Name);
            line.VatRate = l.VatRate;
            KrSalesAddValue(line.Values, "NETTO", foreign ? TKrSourceTools::AmountAtRate(signedNet, rate) : signedNet);
            if (foreign)
                KrSalesAddValue(line.Values, "NETTO_WALUTA", signedNet);
            d.Lines.append(line);
        }
        // Each line is converted and rounded by itself, so the sum can differ from the converted
        // total. Two lines of 10.01 EUR at 4.3333, rounded to 0.01, give 86.76, while 20.02 EUR
        // gives 86.75.
        Currency sum;
        for (const TKrSourceLine& line : d.Lines)
            sum += KrSalesLineNet(line);
        const Currency difference = net - sum;
        if (!difference.IsZero() && !d.Lines.isEmpty()) {
            // Lines worth 1000.00 on an invoice with a net of 400.00 give a ZALICZKI line of
            // -600.00. Spreading that gap would wrongly lower the revenue of the lines.
            if (KrIsSettlementKind(AInvoice.Kind)) {
                // What the final invoice deducts for the advances already invoiced.
                TKrSourceLine line = TKrSourceTools::NewLine(QStringLiteral("ZALICZKI"),
                                                             QStringLiteral("Rozliczenie zaliczek ") + AInvoice.Number);
                KrSalesAddValue(line.Values, "NETTO", difference);
                d.Lines.append(line);
            } else {
                // The whole net is divided again with the present line amounts as weights, instead
                // of adding the gap to one line. The weights are gathered before the first amount
                // is overwritten.
                QList<Currency> weights;
                for (const TKrSourceLine& line : d.Lines)
                    weights << KrSalesLineNet(line);
                const QList<Currency> shares = TKrSourceTools::SplitAmount(net, weights);
                // Replaces NETTO where it stands, so a line does not carry it twice. NETTO_WALUTA
                // keeps the amount from the invoice.
                for (int i = 0; i < d.Lines.size(); ++i)
                    TKrNamedValueArrayHelper::SetValue(d.Lines[i].Values, QStringLiteral("NETTO"), shares[i]);
            }
        }
        // Reached when the invoice has no lines or all of them are zero. One line then carries the
        // net, so the document is not left without a category; a settlement goes to ZALICZKI even
        // if it is also an asset sale.
        if (d.Lines.isEmpty()) {
            const QString category = KrIsSettlementKind(AInvoice.Kind) ? QStringLiteral("ZALICZKI")
                                     : AAssetSale                     ? QStringLiteral("ZBYCIE_ST")
                                                                      : AOptions.DefaultCategory;
            TKrSourceLine line = TKrSourceTools::NewLine(category, AInvoice.Number);
            KrSalesAddValue(line.Values, "NETTO", net);
            d.Lines.append(line);
        }
    }
    // Must stay after the spreading of the net and the last added line, as both change what the
    // hash is updated for.
    TKrSourceTools::UpdateHash(d);
    return d;
}
