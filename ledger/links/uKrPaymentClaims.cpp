/*
 * Works out which open items a document should be paired with, as claims: an amount, a day and the
 * ids of the counter items. Of chooses the direction by the document's source. Cash documents and
 * statement months look up the items of the invoices they paid; invoices look up the items of the
 * cash documents and statement months that paid them. Either way a payment without counter items
 * yields no claim. KrPcClaim sets the amounts for both directions, so a payment is valued alike
 * whichever side asks.
 */
#include "ledger/links/uKrPaymentClaims.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "finance/cash/uCashDeskRepository.h"
#include "finance/statements/uBankStatementRepository.h"
#include "ledger/posting/uKrSourceTools.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"

#include <QDate>
#include <cmath>

namespace {

const QString KrPcName = QStringLiteral("VerbilZaplaty");

// The claim of an amount in the document's currency: in PLN at its rate, and in the currency itself.
TKrSettlementClaim KrPcClaim(Currency AAmount, const QString& ACurrency, double ARate, bool AKnownRate, TDateTime ADate)
{
    TKrSettlementClaim claim;
    claim.Date = DateOf(ADate);
    claim.CurrencyCode = TKrSourceTools::CurrencyCode(ACurrency);
    if (claim.CurrencyCode.isEmpty()) {
        // A PLN claim leaves CurrencyAmount unset; a claim in another currency fills
        // CurrencyAmount and, with a known rate, Amount too. So 100 at a rate of 4.30 claims 430
        // PLN and 100 in the currency.
        claim.Amount = AAmount;
    } else {
        claim.CurrencyAmount = AAmount;
        // Without a rate the PLN value is unknown: only an item kept in the currency is paired.
        if (AKnownRate && ARate > 0)
            claim.Amount = TKrSourceTools::AmountAtRate(AAmount, ARate);
    }
    return claim;
}

// Every kind other than a purchase is taken as a sales invoice.
TKrSourceKind KrPcCashInvoiceSource(TCashSettlementKind AKind) { return AKind == cskPurchase ? kskPurchaseInvoice : kskSalesInvoice; }

// The booking day, or the value day when no booking day is set. The rate, the claim's date and the
// statement month all rest on this one day, so they agree with each other.
TDateTime KrPcOperationDay(const TStoredBankOperation& AOperation)
{
    return DateOf(AOperation.Operation.BookingDate != 0 ? AOperation.Operation.BookingDate : AOperation.Operation.ValueDate);
}

// The source id of a statement's month: statement 57 in March gives 5703. KrPcOfStatement takes it
// apart with / 100 and % 100, so the two must change together.
qint32 KrPcStatementMonth(const TStoredBankOperation& AOperation)
{
    return AOperation.StatementId * 100 + ToQDate(KrPcOperationDay(AOperation)).month();
}

// False for a bank document kind that is no invoice; ASource is then left untouched.
bool KrPcInvoiceKind(TBankDocumentKind AKind, TKrSourceKind& ASource)
{
    if (AKind == bdkSale)
        ASource = kskSalesInvoice;
    else if (AKind == bdkPurchase)
        ASource = kskPurchaseInvoice;
    else
        return false;
    return true;
}

// The invoices one settled operation names, with the part of it each got.
struct TKrPcPaid {
    TBankDocumentKind Kind = bdkSale;
    qint32 DocumentId = 0;
    Currency Amount;
};

QList<TKrPcPaid> KrPcOperationPaid(TBankStatementRepository& ABank, const TStoredBankOperation& AOperation)
{
    QList<TKrPcPaid> paid;
    // An operation that is not settled pays nothing, whatever documents it names.
    if (AOperation.State != bosSettled)
        return paid;
    // Amounts are taken without their sign, so money going out gives a positive claim as well.
    for (const TBankOperationLink& link : ABank.Links(AOperation.Id))
        if (link.HasDocument())
            paid.append({link.Kind, link.DocumentId, link.Amount.Abs()});
    // The operation's own document is a fallback for when no link names one. Using both could
    // count the same payment twice.
    if (paid.isEmpty() && AOperation.DocumentId > 0)
        paid.append({AOperation.DocumentKind, AOperation.DocumentId, AOperation.Operation.Amount.Abs()});
    return paid;
}

// Keeps one rate look-up for a whole pass over the operations, instead of setting it up for each.
class TKrPcBankRates {
public:
    explicit TKrPcBankRates(TDbConnection* AConnection) : FRates(TKrSourceTools::NbpRates(AConnection)) {}
    TKrSettlementClaim Claim(const TStoredBankOperation& AOperation, Currency AAmount)
    {
        const QString currency = TKrSourceTools::CurrencyCode(AOperation.CurrencyCode);
        const TDateTime day = KrPcOperationDay(AOperation);
        double rate = 0;
        // For PLN the look-up is skipped, and KrPcClaim then ignores the rate.
        const bool known = !currency.isEmpty() && FRates && FRates(currency, day, rate);
        return KrPcClaim(AAmount, currency, rate, known, day);
    }

private:
    TKrRateLookup FRates;
};

void KrPcOfCash(TKrSettlementRepository& S, const TKrDocument& D, TKrSettlementClaims& AClaims)
{
    TDbConnection& c = S.Journals().Connection();
    if (!TableExists(c, QStringLiteral("kasa_dokument")))
        return;
    std::unique_ptr<TCashDeskRepository> cash = TCashDeskRepository::CreateReadOnly(&c, D.CompanyId);
    TCashDocument doc;
    // The id must also belong to the document's company; otherwise there is nothing to claim.
    if (!cash->FindDocument(D.SourceId, doc) || doc.CompanyId != D.CompanyId)
        return;
    for (const TCashSettlement& paid : doc.Settlements) {
        if (SettlementSign(doc.Kind, paid.Kind) <= 0)
            continue; // a refund is not the invoice's payment
        // Cash uses the rate stored on the cash document, so it counts as known; a rate of 0 still
        // leaves the PLN amount unset.
        TKrSettlementClaim claim = KrPcClaim(paid.Amount, doc.CurrencyCode, doc.ExchangeRate, true, doc.Date);
        claim.Counters = S.ItemsOfSource(D.CompanyId, KrPcCashInvoiceSource(paid.Kind), paid.InvoiceId);
        if (!claim.Counters.isEmpty())
            AClaims.append(claim);
    }
}

void KrPcOfStatement(TKrSettlementRepository& S, const TKrDocument& D, TKrSettlementClaims& AClaims)
{
    TDbConnection& c = S.Journals().Connection();
    if (!TableExists(c, QStringLiteral("wyciag_operacja")) || D.SourceId <= 0)
        return;
    const QDate posted = ToQDate(D.PostingDate);
    const qint32 statement = D.SourceId / 100;
    const int month = D.SourceId % 100;
    // The source id holds a month but no year, so the year comes from the posting date. When the
    // two months differ, that year cannot be relied on and no claim is made.
    if (!posted.isValid() || posted.month() != month)
        return;
    TBankStatementRepository bank(&c, D.CompanyId);
    TKrPcBankRates rates(&c);
    for (const TStoredBankOperation& op : bank.OperationsSince(EncodeDate(posted.year(), month, 1))) {
        // The query has only a lower bound and covers more than one statement, so later months,
        // the same month of later years and other statements are dropped here.
        if (op.StatementId != statement || ToQDate(KrPcOperationDay(op)).month() != month
            || ToQDate(KrPcOperationDay(op)).year() != posted.year())
            continue;
        for (const TKrPcPaid& paid : KrPcOperationPaid(bank, op)) {
            TKrSourceKind source = kskManual;
            if (!KrPcInvoiceKind(paid.Kind, source))
                continue;
            TKrSettlementClaim claim = rates.Claim(op, paid.Amount);
            claim.Counters = S.ItemsOfSource(D.CompanyId, source, paid.DocumentId);
            if (!claim.Counters.isEmpty())
                AClaims.append(claim);
        }
    }
}

void KrPcOfInvoice(TKrSettlementRepository& S, const TKrDocument& D, TKrSettlementClaims& AClaims)
{
    TDbConnection& c = S.Journals().Connection();
    const bool sale = D.Source == kskSalesInvoice;
    if (TableExists(c, QStringLiteral("kasa_dokument_rozliczenie"))) {
        const TCashSettlementKind kind = sale ? cskSale : cskPurchase;
        // The ids are gathered in a block of their own, so the query is gone before FindDocument
        // reads through the same connection.
        QList<int> ids;
        {
            TDbQuery q(c, QStringLiteral("SELECT DISTINCT d.id, d.data FROM kasa_dokument_rozliczenie r JOIN kasa_dokument d ON "
                                         "d.id = r.id_kasa_dokument WHERE d.id_firma = :id_firma AND r.rodzaj_dokumentu = :rodzaj "
                                         "AND r.id_dokumentu = :id_dokumentu ORDER BY d.data, d.id"));
            SetParamInt(q, QStringLiteral("id_firma"), D.CompanyId);
            SetParamInt(q, QStringLiteral("rodzaj"), CashSettlementKindCode(kind));
            SetParamInt(q, QStringLiteral("id_dokumentu"), D.SourceId);
            for (q.Open(); !q.Eof(); q.Next())
                ids.append(q.Fields(0).AsInteger());
        }
        std::unique_ptr<TCashDeskRepository> cash;
        for (const int id : ids) {
            // Opened at the first id only, so an invoice without cash payments never creates it.
            if (!cash)
                cash = TCashDeskRepository::CreateReadOnly(&c, D.CompanyId);
            TCashDocument doc;
            if (!cash->FindDocument(id, doc) || SettlementSign(doc.Kind, kind) <= 0)
                continue;
            const QList<qint32> items = S.ItemsOfSource(D.CompanyId, kskCash, doc.Id);
            if (items.isEmpty())
                continue;
            // One cash document may settle the invoice in several entries; each becomes its own
            // claim against the same items.
            for (const TCashSettlement& paid : doc.Settlements)
                if (paid.Kind == kind && paid.InvoiceId == D.SourceId) {
                    TKrSettlementClaim claim = KrPcClaim(paid.Amount, doc.CurrencyCode, doc.ExchangeRate, true, doc.Date);
                    claim.Counters = items;
                    AClaims.append(claim);
                }
        }
    }
    if (TableExists(c, QStringLiteral("wyciag_operacja"))) {
        const TBankDocumentKind kind = sale ? bdkSale : bdkPurchase;
        TBankStatementRepository bank(&c, D.CompanyId);
        TKrPcBankRates rates(&c);
        for (const TStoredBankOperation& op : bank.ForDocument(kind, D.SourceId)) {
            const QList<qint32> items = S.ItemsOfSource(D.CompanyId, kskBankStatement, KrPcStatementMonth(op));
            if (items.isEmpty())
                continue;
            // Only this invoice's share counts: an operation of 500 linked as 300 and 200 claims
            // 300 for the first invoice.
            for (const TKrPcPaid& paid : KrPcOperationPaid(bank, op))
                if (paid.Kind == kind && paid.DocumentId == D.SourceId) {
                    TKrSettlementClaim claim = rates.Claim(op, paid.Amount);
                    claim.Counters = items;
                    AClaims.append(claim);
                }
        }
    }
}

} // namespace

TKrSettlementClaims TKrPaymentClaims::Of(TKrSettlementRepository& ASettlements, const TKrDocument& ADocument)
{
    TKrSettlementClaims claims;
    // Without a source id there is no register entry to look up.
    if (ADocument.SourceId <= 0)
        return claims;
    switch (ADocument.Source) {
    case kskCash: KrPcOfCash(ASettlements, ADocument, claims); break;
    case kskBankStatement: KrPcOfStatement(ASettlements, ADocument, claims); break;
    case kskSalesInvoice:
    case kskPurchaseInvoice: KrPcOfInvoice(ASettlements, ADocument, claims); break;
    default: break;
    }
    return claims;
}

// Unregister finds the entry by the same name, so both must use KrPcName.
void TKrPaymentClaims::Register() { TKrSettlementRepository::RegisterClaims(KrPcName, &TKrPaymentClaims::Of); }

void TKrPaymentClaims::Unregister() { TKrSettlementRepository::UnregisterClaims(KrPcName); }
