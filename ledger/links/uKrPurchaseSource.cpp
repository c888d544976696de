/*
 * Builds ledger source documents from approved purchase invoices. GetDocuments lists invoices by a
 * widened span of issue days, keeps those whose posting day falls in the period, loads them in
 * batches and passes each with its supplier's id to FromPurchase. FromPurchase recalculates a
 * copy, cuts the invoice lines into pieces with a cost category and an account, corrects the
 * pieces until they add up to the document's totals, and writes the amounts after that. The
 * category and account functions read nothing but their arguments, so they can be called on their
 * own.
 */
#include "ledger/links/uKrPurchaseSource.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uDbMigrations.h"
#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QStringList>

namespace {

// Counted in characters. FromPurchase cuts a typed description and a built one alike, so a long
// supplier name cannot exceed it.
constexpr int KrPurchaseDescriptionLength = 200;

// The order of the groups is their precedence, as the first one with a hit wins. A name with both
// "ubezpiecz" and "leasing" goes to POZOSTALE, since that group stands before USLUGI.
struct TKrCostGroup {
    const char* Category;
    QStringList Words;
};

// The blanks around some keywords are part of them: the name is searched with a blank at each end.
const QList<TKrCostGroup>& KrCostGroups()
{
    // Built once, on the first call. The words are in lower case without Polish letters because
    // they are compared with normalised text; a word typed with "ł" or a capital would not match
    // such a name.
    static const QList<TKrCostGroup> groups{
        {"ENERGIA",
         {"paliw", "benzyn", "olej napedowy", " on ", " lpg", "diesel", "pb95", "pb 95", "tankowan", "energia elektryczna",
          "energii elektrycznej", "energia cieplna", " prad ", " pradu", " gaz ", " gazu", "gaz ziemny", " cieplo", " ciepla",
          " woda", " wody"}},
        {"PODATKI",
         {"podatek", "oplata skarbowa", "oplata sadowa", "oplata administracyjna", "oplata rejestracyjna", "oplata targowa",
          "oplata ewidencyjna"}},
        {"POZOSTALE", {"polis", "ubezpiecz", " oc ", " ac ", "assistance"}},
        {"FINANSOWE", {"odsetk"}},
        {"MATERIALY",
         {"material", "papier", "toner", "tusz", "artykul", "art. biur", "srodki czystosci", "czesci", "czesc zamienn"}},
        {"USLUGI",
         {"uslug", "abonament", "najem", "wynajem", "czynsz", "dzierzaw", "leasing", "serwis", "naprawa", "przeglad",
          "transport", "hosting", "domena", "licencj", "szkoleni", "doradztw", "ksiegow", "prawn", "telekomunikac", "internet",
          "telefon", "prowizj", "posrednictw"}},
    };
    return groups;
}

// AName is read as Latin-1, so keys must stay plain ASCII: a Polish letter in a UTF-8 literal
// would turn into two wrong characters and the value would not be found under its name.
void KrPurchaseAddValue(TKrNamedValues& AValues, const char* AName, Currency AValue)
{
    TKrNamedValueArrayHelper::Add(AValues, {QString::fromLatin1(AName), AValue});
}

void KrPurchaseAddText(TKrNamedTexts& ATexts, const char* AName, const QString& AText)
{
    TKrNamedTextArrayHelper::Add(ATexts, {QString::fromLatin1(AName), AText});
}

// One source line before the totals are spread again.
struct TKrPurchasePiece {
    // Holds everything but the amounts until the totals agree; the last loop of FromPurchase then
    // adds the values and copies the line to the document.
    TKrSourceLine Line;
    // The first three are in PLN, CurrencyNet is in the invoice's currency. Net and Vat may still
    // change when the totals are spread; the other two keep what the line gave them.
    Currency Net, Vat, NonDeductible, CurrencyNet;
};

} // namespace

// A part kind that IsInsurancePart does not recognise falls into USLUGI, so a new kind of
// insurance part has to be made known there.
QString PurchasePartCategory(TPurchaseLinePartKind AKind)
{
    return IsInsurancePart(AKind) ? QStringLiteral("POZOSTALE") : QStringLiteral("USLUGI");
}

// Asks the keywords first, then the product register, then the unit, and falls back on
// ADefaultCategory. The keywords win even over the register: a product registered as a service but
// named "Toner" is still MATERIALY.
QString PurchaseCostCategory(const QString& AName, const QString& AUnit, int AProductId, const QString& ADefaultCategory,
                             const TKrProductKindLookup& AProductKind)
{
    // The added blanks let a keyword such as " gaz " match at the start or the end of the name.
    // The name "gaz" becomes " gaz " and is found, while "magazyn" is not.
    const QString name = QLatin1Char(' ') + TKrSourceTools::NormalizeText(AName) + QLatin1Char(' ');
    for (const TKrCostGroup& group : KrCostGroups())
        if (TKrSourceTools::ContainsAny(name, group.Words))
            return QString::fromLatin1(group.Category);
    bool service = false;
    // AProductKind may be null, so it is tested before the call. A false result means the product
    // is not known; service then has no meaning and the unit decides.
    if (AProductId > 0 && AProductKind && AProductKind(AProductId, service))
        return service ? QStringLiteral("USLUGI") : QStringLiteral("MATERIALY");
    switch (TKrRevenueCategories::IsServiceUnit(AUnit)) {
    case ksgService: return QStringLiteral("USLUGI");
    case ksgGoods: return QStringLiteral("MATERIALY");
    default: return ADefaultCategory;
    }
}

// Goes from the most certain sign to the weakest: the asset an incidental cost is added to, the
// use of the line, its cost kind, and last the wording of its name.
QString PurchaseLineCategory(const TPurchaseInvoice& AInvoice, int AIndex, const TKrPurchaseSourceOptions& AOptions,
                             const TKrProductKindLookup& AProductKind)
{
    const TPurchaseLine& line = AInvoice.Lines.at(AIndex);
    // A cost that raises the value of an asset follows that asset, so transport of a machine lands
    // in FixedAssetCategory and not in USLUGI. With several targets the first decides; with none
    // the line is sorted by its use like any other.
    if (line.IsCapitalizedIncidental()) {
        const QList<int> targets = AInvoice.AssetTargets(AIndex);
        if (!targets.isEmpty())
            return AInvoice.Lines.at(targets.first()).Use == TPurchaseLineUse::pluIntangible ? AOptions.IntangibleCategory
                                                                                            : AOptions.FixedAssetCategory;
    }
    switch (line.Use) {
    case TPurchaseLineUse::pluGoods: return AOptions.GoodsCategory;
    case TPurchaseLineUse::pluFixedAsset: return AOptions.FixedAssetCategory;
    case TPurchaseLineUse::pluIntangible: return AOptions.IntangibleCategory;
    case TPurchaseLineUse::pluShipping: return QStringLiteral("USLUGI");
    case TPurchaseLineUse::pluInsurance: return QStringLiteral("POZOSTALE");
    case TPurchaseLineUse::pluNotCost: return AOptions.NotCostCategory;
    // A plain cost has no category of its own here and goes on to the cost kind below.
    case TPurchaseLineUse::pluCost: break;
    }
    switch (line.CostKind) {
    case TPurchaseCostKind::pckNotCost: return AOptions.NotCostCategory;
    case TPurchaseCostKind::pckGoods: return QStringLiteral("MATERIALY");
    case TPurchaseCostKind::pckIncidental: return QStringLiteral("USLUGI");
    case TPurchaseCostKind::pckSalaries: return QStringLiteral("WYNAGRODZENIA");
    default: return PurchaseCostCategory(line.Name, line.UnitName, line.ProductId, AOptions.DefaultCategory, AProductKind);
    }
}

// The line's own number wins. A capitalised incidental without one borrows the number of its first
// target, the same target PurchaseLineCategory takes, so category and account point to one asset.
// The result may be empty.
QString PurchaseLineAccount(const TPurchaseInvoice& AInvoice, int AIndex)
{
    const TPurchaseLine& line = AInvoice.Lines.at(AIndex);
    const QString own = line.AccountNumber.trimmed();
    if (!own.isEmpty() || !line.IsCapitalizedIncidental())
        return own;
    const QList<int> targets = AInvoice.AssetTargets(AIndex);
    return targets.isEmpty() ? own : AInvoice.Lines.at(targets.first()).AccountNumber.trimmed();
}

TKrPurchaseInvoiceSource::TKrPurchaseInvoiceSource(TDbConnection* AConnection, const TKrPurchaseSourceOptions& AOptions)
    : FConnection(AConnection), FOptions(AOptions)
{
    // GetDocuments dereferences the connection without a test of its own and relies on this check.
    if (!FConnection)
        throw EArgumentNilException(QString::fromUtf8("Źródło faktur zakupu wymaga połączenia z bazą danych."));
}

QString TKrPurchaseInvoiceSource::Caption() { return QString::fromUtf8("Faktury zakupu i korekty"); }

// Gives a wider set than the period, so the caller must still test PostingDate on every row. For 1
// to 31 July under kpdPurchaseDate the list covers issue days from 31 March to 31 October.
TPurchaseListFilter TKrPurchaseInvoiceSource::ApprovedFilter(TKrPurchaseDateRule ARule, TDateTime ADateFrom, TDateTime ADateTo)
{
    const TDateTime from = DateOf(ADateFrom);
    const TDateTime to = DateOf(ADateTo);
    TPurchaseListFilter filter;
    switch (ARule) {
    case kpdIssueDate:
        filter.DateFrom = from;
        filter.DateTo = to;
        break;
    case kpdReceiptDate:
        // An invoice may arrive long after it was issued, so the span reaches back 366 days. The
        // end is not moved, as receipt is expected on or after the issue day.
        filter.DateFrom = from - 366;
        filter.DateTo = to;
        break;
    case kpdPurchaseDate:
        filter.DateFrom = from - 92;
        filter.DateTo = to + 92;
        break;
    }
    filter.StateCode = PurchaseStateCode(TPurchaseState::pstApproved);
    filter.IncludeRejected = false;
    return filter;
}

TKrSourceDocuments TKrPurchaseInvoiceSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    // A database without the purchase table gives an empty list instead of a failed query.
    if (!TableExists(*FConnection, QStringLiteral("faktura_zakupu")))
        return result;
    const TKrProductKindLookup productKinds = TKrRevenueCategories::ProductKinds(FConnection);
    TPurchaseRepository purchases(FConnection, ACompanyId);
    TContractorRepository contractors(FConnection, ACompanyId);

    const TDateTime from = DateOf(ADateFrom);
    const TDateTime to = DateOf(ADateTo);
    const TPurchaseListFilter filter = ApprovedFilter(FOptions.DateRule, ADateFrom, ADateTo);
    QList<int> ids;
    for (const TPurchaseInvoice& row : purchases.List(filter)) {
        // PreviousProgram has no condition in ApprovedFilter, so such rows are dropped here.
        if (row.State != TPurchaseState::pstApproved || row.Rejected || row.PreviousProgram)
            continue;
        // The test runs on the list row, before the costly full load, so that invoices from the
        // widened margin are not read whole.
        if (!TKrSourceTools::DateInRange(PostingDate(row, FOptions.DateRule), from, to))
            continue;
        ids.append(row.Id);
    }
    // Read whole in batches, each with one query per table: a month holds thousands of purchases.
    constexpr qsizetype batchSize = 500;
    // With 1200 ids the batches hold 500, 500 and 200, as mid returns what is left at the end.
    // With no ids nothing is loaded.
    for (qsizetype first = 0; first < ids.size(); first += batchSize)
        for (const TPurchaseInvoice& invoice : purchases.LoadMany(ids.mid(first, batchSize))) {
            int contractor = invoice.ContractorId;
            TContractor found;
            // An invoice not linked to a contractor is matched by the supplier's tax id. If that
            // finds nothing the id stays 0, and FromPurchase then leaves out the KONTRAHENT
            // reference.
            if (contractor == 0 && !invoice.SupplierTaxId.trimmed().isEmpty()) {
                const TContractor supplier = invoice.SupplierContractor();
                if (contractors.FindByTaxId(supplier.TaxIdType, supplier.TaxIdCountry, supplier.TaxId, found))
                    contractor = found.Id;
            }
            result.append(FromPurchase(invoice, contractor, FOptions, productKinds));
        }
    return result;
}

// Serves both the choice of invoices and the PostingDate of the document, so both follow one rule.
// A missing receipt day falls back on the issue day.
TDateTime TKrPurchaseInvoiceSource::PostingDate(const TPurchaseInvoice& AInvoice, TKrPurchaseDateRule ARule)
{
    switch (ARule) {
    case kpdIssueDate: return DateOf(AInvoice.IssueDate);
    case kpdReceiptDate: return DateOf(AInvoice.ReceiptDate != 0 ? AInvoice.ReceiptDate : AInvoice.IssueDate);
    case kpdPurchaseDate: break;
    }
    return AInvoice.PurchaseOrIssueDate();
}

TKrSourceDocument TKrPurchaseInvoiceSource::FromPurchase(const TPurchaseInvoice& AInvoice, int AContractorId,
                                                        const TKrPurchaseSourceOptions& AOptions,
                                                        const TKrProductKindLookup& AProductKind)
{
    // Recalculate changes the invoice, so it runs on a copy. Everything below must read p and not
    // AInvoice, or amounts from before and after the calculation would mix.
    TPurchaseInvoice p = AInvoice;
    p.Recalculate();
    // An empty code stands for a document in PLN, and foreign rests on that.
    const QString currency = TKrSourceTools::CurrencyCode(p.CurrencyCode);
    const bool foreign = !currency.isEmpty();
    const bool selfCharge = IsBuyerSettledVat(p.Transaction);
    const bool correction = IsCorrectionKind(p.Kind);
    const QString kindCode = InvoiceKindCode(p.Kind);
    const QString supplier = p.SupplierName.trimmed();

    TKrSourceDocument d;
    d.Kind = kskPurchaseInvoice;
    d.Id = p.Id;
    d.DocumentKind = correction ? QStringLiteral("KOR") : QStringLiteral("FZ");
    d.Number = p.Number;
    d.IssueDate = DateOf(p.IssueDate);
    // Does not depend on the date rule, unlike PostingDate.
    d.OperationDate = DateOf(p.PurchaseDate != 0 ? p.PurchaseDate : p.IssueDate);
    d.PostingDate = PostingDate(p, AOptions.DateRule);
    d.ContractorId = AContractorId;
    d.ContractorName = supplier;
    d.CurrencyCode = currency;
    d.Rate = foreign ? p.ExchangeRate : 0;
    d.Description = p.Description.trimmed();
    if (d.Description.isEmpty())
        d.Description = Format(QStringLiteral("%s %s %s"),
                               correction ? QStringLiteral("Korekta faktury zakupu") : QStringLiteral("Faktura zakupu"),
                               p.Number, supplier);
    // An invoice without a supplier name leaves a blank at the end of the built text, hence the
    // second trim, done before the cut.
    d.Description = d.Description.trimmed().left(KrPurchaseDescriptionLength);
    if (AContractorId > 0)
        TKrNamedIdArrayHelper::Add(d.Refs, {QStringLiteral("KONTRAHENT"), AContractorId});
    if (p.VehicleId > 0)
        TKrNamedIdArrayHelper::Add(d.Refs, {QStringLiteral("POJAZD"), p.VehicleId});
    if (p.ProjectId > 0)
        TKrNamedIdArrayHelper::Add(d.Refs, {QStringLiteral("PROJEKT"), p.ProjectId});

    // RODZAJ puts all corrections under one code, while RODZAJ_FAKTURY keeps the exact kind of
    // invoice.
    KrPurchaseAddText(d.Attributes, "RODZAJ", correction ? QStringLiteral("KOR") : kindCode);
    KrPurchaseAddText(d.Attributes, "RODZAJ_FAKTURY", kindCode);
    const QString country = p.SupplierCountry.trimmed().toUpper();
    KrPurchaseAddText(d.Attributes, "KRAJ", country.isEmpty() ? QStringLiteral("PL") : country);
    if (p.DueDate != 0)
        KrPurchaseAddText(d.Attributes, "TERMIN", TKrSourceTools::DateText(p.DueDate));
    if (p.SplitPayment)
        KrPurchaseAddText(d.Attributes, "MPP", QStringLiteral("TAK"));
    if (selfCharge)
        KrPurchaseAddText(d.Attributes, "SAMONALICZENIE", QStringLiteral("TAK"));

    // Without a rate no PLN amount can be given, so the document gets a single BRAK_KURSU line and
    // ends here. NETTO on that line is in the invoice's currency, while the document's NETTO is
    // zero. The negated comparison also catches a rate that is not a number.
    if (foreign && !(p.ExchangeRate > 0)) {
        TKrSourceLine line = TKrSourceTools::NewLine(QStringLiteral("BRAK_KURSU"),
                                                     Format(QStringLiteral("Brak kursu %s faktury %s"), currency, p.Number));
        KrPurchaseAddValue(line.Values, "NETTO", p.TotalNet);
        d.Lines.append(line);
        KrPurchaseAddValue(d.Values, "NETTO", Currency());
        TKrSourceTools::UpdateHash(d);
        return d;
    }

    TPurchaseTotalsPln totals = p.TotalsPln();
    // The VAT of the document is that of the taxed rates: a VAT amount typed on an exempt or reverse-charge
    // rate is none, as on its lines, and must not be spread onto the taxed lines.
    totals.Vat = Currency();
    // For a foreign invoice the VAT is the PLN amount stored for the rate, not a conversion of the
    // currency amount.
    for (const TPurchaseAmount& a : p.Amounts)
        if (a.HasTaxRate())
            totals.Vat += foreign ? a.VatPln : a.Vat;
    const QList<Currency> nonDeductible = p.NonDeductibleVatByLine();
    QList<TKrPurchasePiece> pieces;
    for (int i = 0; i < p.Lines.size(); ++i) {
        const TPurchaseLine& l = p.Lines.at(i);
        const Currency net = p.LineNetPln(i);
        const Currency vat = l.HasTaxRate() ? (foreign ? l.VatPln : l.Vat) : Currency();
        // The list may be shorter than the lines; a line past its end has no non-deductible VAT.
        const Currency lost = i < nonDeductible.size() ? nonDeductible.at(i) : Currency();
        const QString category = PurchaseLineCategory(p, i, AOptions, AProductKind);
        const QString account = PurchaseLineAccount(p, i);
        const int project = p.LineProjectId(i);
        const int vehicle = p.LineVehicleId(i);
        // Called once for a whole line or once for each of its parts. The pieces of one line share
        // its rate, account, project and vehicle. It captures locals of this iteration by
        // reference, so it must not be kept beyond it.
        auto piece = [&](const QString& ACategory, const QString& ADescription, Currency ANet, Currency AVat, Currency ALost,
                         Currency ACurrencyNet) {
            TKrPurchasePiece s;
            s.Line = TKrSourceTools::NewLine(ACategory, ADescription);
            s.Line.VatRate = l.Rate;
            s.Line.AccountNumber = account;
            s.Line.ProjectId = project;
            if (project > 0)
                TKrNamedIdArrayHelper::Add(s.Line.Refs, {QStringLiteral("PROJEKT"), project});
            if (vehicle > 0)
                TKrNamedIdArrayHelper::Add(s.Line.Refs, {QStringLiteral("POJAZD"), vehicle});
            // Stores the enum's value plus one, so a member inserted in the middle of
            // TPurchaseLineUse would shift the numbers of those after it.
            KrPurchaseAddText(s.Line.Attributes, "PRZEZNACZENIE", QString::number(static_cast<int>(l.Use) + 1));
            s.Net = ANet;
            s.Vat = AVat;
            s.NonDeductible = ALost;
            s.CurrencyNet = ACurrencyNet;
            pieces.append(s);
        };
        // The part nets are in the invoice's currency but serve as weights, so they can divide PLN
        // amounts too. With parts of 90 and 10 EUR, a line net of 430.00 PLN gives 387.00 and
        // 43.00. The parts take their category from their own kind and not from the line.
        if (l.Use == TPurchaseLineUse::pluCost && !l.Parts.isEmpty()) {
            QList<Currency> weights;
            for (const TPurchaseLinePart& part : l.Parts)
                weights << part.Net;
            const QList<Currency> nets = TKrSourceTools::SplitAmount(net, weights);
            const QList<Currency> vats = TKrSourceTools::SplitAmount(vat, weights);
            const QList<Currency> losts = TKrSourceTools::SplitAmount(lost, weights);
            for (int k = 0; k < l.Parts.size(); ++k)
                piece(PurchasePartCategory(l.Parts[k].Kind), l.Name + QStringLiteral(" - ") + PurchaseLinePartKindText(l.Parts[k].Kind),
                      nets[k], vats[k], losts[k], l.Parts[k].Net);
        } else {
            piece(category, l.Name, net, vat, lost, l.Net);
        }
    }

    Currency netSum, vatSum;
    for (const TKrPurchasePiece& s : pieces) {
        netSum += s.Net;
        vatSum += s.Vat;
    }
    // Amounts rounded line by line can miss the total: three pieces of 33.33 make 99.99 against
    // 100.00. The total is then divided again among the pieces, so that the lines add up to the
    // document.
    if (!pieces.isEmpty() && (netSum != totals.Net || vatSum != totals.Vat)) {
        // VAT has weights of its own because pieces may have different rates; a piece without VAT
        // weighs nothing when VAT is divided.
        QList<Currency> netWeights, vatWeights;
        for (const TKrPurchasePiece& s : pieces) {
            netWeights << s.Net;
            vatWeights << s.Vat;
        }
        const QList<Currency> nets = TKrSourceTools::SplitAmount(totals.Net, netWeights);
        const QList<Currency> vats = TKrSourceTools::SplitAmount(totals.Vat, vatWeights);
        for (int i = 0; i < pieces.size(); ++i) {
            pieces[i].Net = nets[i];
            pieces[i].Vat = vats[i];
        }
    }
    Currency lostSum;
    for (TKrPurchasePiece& s : pieces) {
        KrPurchaseAddValue(s.Line.Values, "NETTO", s.Net);
        KrPurchaseAddValue(s.Line.Values, "VAT", s.Vat);
        // A zero is left out on a line, whereas the document carries VAT_NIEODLICZONY even when it
        // is zero.
        if (!s.NonDeductible.IsZero())
            KrPurchaseAddValue(s.Line.Values, "VAT_NIEODLICZONY", s.NonDeductible);
        // Taken from the corrected net and VAT, so it agrees with the two values beside it.
        KrPurchaseAddValue(s.Line.Values, "BRUTTO", s.Net + s.Vat);
        if (foreign)
            KrPurchaseAddValue(s.Line.Values, "NETTO_WALUTA", s.CurrencyNet);
        lostSum += s.NonDeductible;
        d.Lines.append(s.Line);
    }

    KrPurchaseAddValue(d.Values, "NETTO", totals.Net);
    KrPurchaseAddValue(d.Values, "VAT", totals.Vat);
    KrPurchaseAddValue(d.Values, "VAT_NIEODLICZONY", lostSum);
    // When the buyer settles the VAT, the supplier is owed the net alone: net 1000.00 and VAT
    // 230.00 give a BRUTTO of 1000.00, with the 230.00 still under VAT. The BRUTTO of the lines
    // does include that VAT.
    KrPurchaseAddValue(d.Values, "BRUTTO", selfCharge ? totals.Net : totals.Net + totals.Vat);
    if (foreign) {
        KrPurchaseAddValue(d.Values, "NETTO_WALUTA", p.TotalNet);
        KrPurchaseAddValue(d.Values, "VAT_WALUTA", p.TotalVat);
        KrPurchaseAddValue(d.Values, "BRUTTO_WALUTA", p.TotalGross);
    }
    // Comes after the last value and line, so that the hash is updated on the finished document;
    // the exit for a missing rate does the same.
    TKrSourceTools::UpdateHash(d);
    return d;
}
