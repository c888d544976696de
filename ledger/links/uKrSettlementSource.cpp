/*
 * Turns the ledger's settlements into items of the settlements report. GetItems reads the
 * settlements as of a day, their origins and their clearings for the whole company, then walks
 * back from the newest link of each carried-over chain and gathers the amounts and payments of its
 * links into one item. PendingDocuments names the documents still waiting for approval, and both
 * methods pass over public-law accounts. The account answers in FPublicLaw are dropped at the
 * start of either method, while the contractors in FParties are kept for the life of the source.
 */
#include "ledger/links/uKrSettlementSource.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uCompanyRepository.h"
#include "db/uDbParams.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Exception.h"

#include <QSet>

#include <algorithm>

namespace {

// Both amounts are kept, since only the settlement tells which one counts: CurrencyAmount for an
// item in a foreign currency, Amount for one in PLN.
struct TKrSettlementClearingRow {
    TDateTime Day = 0;
    Currency Amount;
    Currency CurrencyAmount;
};

// A stored code outside 0 to kskBusinessTrip, for example -1, reads as kskManual, and such an item
// gets no invoice id. A kind added after kskBusinessTrip would also read as manual until this
// bound is moved.
TKrSourceKind KrSettlementOriginKind(int ACode)
{
    return ACode >= 0 && ACode <= static_cast<int>(kskBusinessTrip) ? static_cast<TKrSourceKind>(ACode) : kskManual;
}

// Keyed by settlement id. The inner join leaves out a settlement without a document; the caller's
// value() then yields the default origin, manual with source id 0.
QHash<qint32, TKrSettlementSource::TOrigin> KrSettlementOrigins(TDbConnection& AConnection, int ACompanyId)
{
    QHash<qint32, TKrSettlementSource::TOrigin> origins;
    TDbQuery q(AConnection, QStringLiteral("SELECT r.id, r.id_kr_rozrachunek_poprzedni, d.zrodlo, d.id_zrodla FROM kr_rozrachunek r "
                                           "JOIN kr_dokument d ON d.id = r.id_kr_dokument WHERE r.id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    for (q.Open(); !q.Eof(); q.Next())
        origins.insert(q.Fields(0).AsInteger(),
                       {q.Fields(1).AsInteger(), KrSettlementOriginKind(q.Fields(2).AsInteger()), q.Fields(3).AsInteger()});
    return origins;
}

// The clearings up to and including the day, valuations left out, per item in date order.
QHash<qint32, QList<TKrSettlementClearingRow>> KrSettlementClearings(TDbConnection& AConnection, int ACompanyId, TDateTime ADay)
{
    QHash<qint32, QList<TKrSettlementClearingRow>> clearings;
    TDbQuery q(AConnection, QStringLiteral("SELECT c.id, c.id_kr_rozrachunek, c.kwota, c.kwota_waluta, c.data FROM kr_rozliczenie c "
                                           "JOIN kr_rozrachunek r ON r.id = c.id_kr_rozrachunek WHERE r.id_firma = :id_firma AND "
                                           "c.wycena = 0 AND c.data < :do ORDER BY c.data, c.id"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    // The limit is the start of the next day, tested with "<", so a clearing stored with a time of
    // day still counts: for 31 March the limit is 1 April 00:00, and 31 March 15:00 is let in.
    SetParamDate(q, QStringLiteral("do"), ADay + 1);
    for (q.Open(); !q.Eof(); q.Next())
        clearings[q.Fields(1).AsInteger()].append({DateOf(q.Fields(4).AsDateTime()), q.Fields(2).AsCurrency(), q.Fields(3).AsCurrency()});
    return clearings;
}

TSettlementSourceFactory KrSettlementSourceFactory()
{
    return [](TDbConnection* AConnection) -> std::shared_ptr<ISettlementSource> {
        return std::make_shared<TKrSettlementSource>(AConnection);
    };
}

} // namespace

TKrSettlementSource::TKrSettlementSource(TKrSettlementRepository* ASettlements, TKrSettlementPartyFunc AParty)
{
    if (!ASettlements)
        throw EArgumentNilException(QStringLiteral("Pozycje rozrachunków z ksiąg wymagają repozytorium rozrachunków."));
    Init(ASettlements, std::move(AParty));
}

TKrSettlementSource::TKrSettlementSource(TDbConnection* AConnection, TKrSettlementPartyFunc AParty)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Pozycje rozrachunków z ksiąg wymagają połączenia z bazą."));
    // Each repository is built on a pointer to an earlier one, so this order must stay: companies,
    // core, journals, settlements.
    FOwnedCompanies = std::make_unique<TCompanyRepository>(AConnection);
    FOwnedCore = std::make_unique<TKrRepository>(AConnection, FOwnedCompanies.get());
    FOwnedJournals = std::make_unique<TKrJournalRepository>(FOwnedCore.get());
    FOwnedSettlements = std::make_unique<TKrSettlementRepository>(FOwnedJournals.get());
    Init(FOwnedSettlements.get(), std::move(AParty));
}

TKrSettlementSource::~TKrSettlementSource()
{
    // Released in the reverse order of building, so that no repository outlives one it points to.
    // Over a repository of the caller's the owned pointers are null and the resets do nothing.
    FParties.clear();
    FOwnedSettlements.reset();
    FOwnedJournals.reset();
    FOwnedCore.reset();
    FOwnedCompanies.reset();
}

void TKrSettlementSource::Init(TKrSettlementRepository* ASettlements, TKrSettlementPartyFunc AParty)
{
    FSettlements = ASettlements;
    // An empty function falls back to the contractor register on the connection the settlements
    // themselves use, whichever constructor was called.
    FParty = AParty ? std::move(AParty) : ContractorParty(&ASettlements->Journals().Connection());
}

TKrSettlementPartyFunc TKrSettlementSource::ContractorParty(TDbConnection* AConnection)
{
    // The registers are kept with the function, so that their prepared statements serve every contractor.
    struct TRegisters {
        int Tables = -1; // unknown until the first call
        std::unique_ptr<TContractorRepository> Shared;
        QHash<qint32, std::shared_ptr<TContractorRepository>> Companies;
    };
    // Held by shared_ptr because std::function must be copyable and TRegisters, with its
    // unique_ptr, is not; copies of the function therefore share one set of registers.
    auto registers = std::make_shared<TRegisters>();
    return [AConnection, registers](qint32 ACompanyId, qint32 AContractorId, QString& AName, QString& ATaxId) {
        AName.clear();
        ATaxId.clear();
        if (AContractorId <= 0 || !AConnection)
            return false;
        TRegisters& r = *registers;
        if (!r.Shared)
            r.Shared = std::make_unique<TContractorRepository>(AConnection);
        // The schema is asked about once, and the answer, present or missing, holds for as long as
        // the function lives.
        if (r.Tables < 0)
            r.Tables = r.Shared->SchemaExists() ? 1 : 0;
        if (r.Tables == 0)
            return false;
        TContractor c;
        bool found = false;
        if (ACompanyId > 0) {
            // A reference into the hash: operator[] adds a null pointer for a new company, and the
            // assignment below fills it in place.
            std::shared_ptr<TContractorRepository>& own = r.Companies[ACompanyId];
            if (!own)
                own = std::make_shared<TContractorRepository>(AConnection, ACompanyId);
            found = own->FindById(AContractorId, c);
        }
        // The shared register is tried when the company's own has no such contractor, or at once
        // when the company id is not positive.
        if (!found && !r.Shared->FindById(AContractorId, c))
            return false;
        AName = c.Name;
        ATaxId = c.TaxId;
        return true;
    };
}

TKrSettlementSource::TParty TKrSettlementSource::PartyOf(qint32 ACompanyId, qint32 AContractorId)
{
    const auto found = FParties.constFind(AContractorId);
    if (found != FParties.constEnd())
        return found.value();
    TParty p;
    if (FParty)
        p.Found = FParty(ACompanyId, AContractorId, p.Name, p.TaxId);
    // A miss is stored as well, so an unknown contractor does not go back to the register for each
    // of its items.
    FParties.insert(AContractorId, p);
    return p;
}

bool TKrSettlementSource::Handles(int ACompanyId, TDateTime AAsOf)
{
    if (ACompanyId <= 0 || !FSettlements->SchemaExists())
        return false;
    // Only the result of the search matters: the source answers for a day that falls within one of
    // the company's financial years.
    TKrYear year;
    return FSettlements->Journals().Core().FindYearForDate(ACompanyId, DateOf(AAsOf), year);
}

QList<TSettlementSourceItem> TKrSettlementSource::GetItems(int ACompanyId, TDateTime AAsOf, bool AOpenOnly)
{
    QList<TSettlementSourceItem> result;
    // Emptied so that a change to the chart of accounts since the last call is noticed, while
    // within one call each account is resolved once.
    FPublicLaw.clear();
    if (!FSettlements->SchemaExists())
        return result;
    const TDateTime day = DateOf(AAsOf);
    TKrSettlementFilter filter = InitKrSettlementFilter(0);
    filter.AsOfDate = day;
    const TKrSettlements items = FSettlements->GetSettlements(ACompanyId, filter);
    // byId leads from a settlement id to its index in items, for walking back; continuedBy leads
    // from an item to the one that carries it on, and only its keys are used, to tell which items
    // are not the newest link.
    QHash<qint32, qsizetype> byId;
    QHash<qint32, qint32> continuedBy;
    byId.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        byId.insert(items[i].Id, i);
        if (items[i].PreviousId != 0)
            continuedBy.insert(items[i].PreviousId, items[i].Id);
    }
    TDbConnection& connection = FSettlements->Journals().Connection();
    const QHash<qint32, TOrigin> origins = KrSettlementOrigins(connection, ACompanyId);
    const QHash<qint32, QList<TKrSettlementClearingRow>> clearings = KrSettlementClearings(connection, ACompanyId, day);

    for (const TKrSettlement& s : items) {
        // An item with a successor is reported through that successor. If item 10 was carried over
        // as item 25, item 10 is skipped here and item 25 starts the chain 25, 10.
        if (continuedBy.contains(s.Id) || s.ContractorId == 0 || IsPublicLaw(s.AccountId))
            continue;
        QList<const TKrSettlement*> chain{&s};
        // The walk ends at an item without a predecessor, at a predecessor absent from the list,
        // or at MaxChainLinks, which also stops a chain that loops back on itself.
        for (qint32 previous = s.PreviousId; previous != 0 && chain.size() < MaxChainLinks;) {
            const auto link = byId.constFind(previous);
            if (link == byId.constEnd())
                break;
            chain.append(&items[link.value()]);
            previous = items[link.value()].PreviousId;
        }
        // The oldest link reached gives the number, issue date, gross amount and origin; the
        // newest, s, gives the due date, account, contractor and currency.
        const TKrSettlement& first = *chain.last();
        const bool foreign = s.IsCurrency();
        TSettlementSourceItem item;
        item.Receivable = s.IsReceivable();
        item.SettlementId = s.Id;
        const TOrigin origin = origins.value(first.Id);
        // The invoice id is set only when the side fits the kind: a sales invoice as a receivable,
        // a purchase as a payable. On the opposite side the item keeps its settlement id alone.
        if ((origin.Source == kskSalesInvoice && item.Receivable) || (origin.Source == kskPurchaseInvoice && !item.Receivable))
            item.InvoiceId = origin.SourceId;
        item.Number = first.DocumentNumber;
        const TParty party = PartyOf(ACompanyId, s.ContractorId);
        item.Counterparty = party.Found && !party.Name.isEmpty() ? party.Name : s.AccountName;
        item.TaxId = party.Found ? party.TaxId : QString();
        item.ContractorId = s.ContractorId;
        item.IssueDate = first.DocumentDate != 0 ? first.DocumentDate : first.PostingDate;
        item.DueDate = s.DueDate;
        // Taken from the first link because Paid below adds up all links. With a first link of
        // 1000, of which 400 is settled, carried on as 600, of which 100 is settled, Gross is 1000
        // and Paid is 500.
        item.Gross = foreign ? first.CurrencyAmount : first.Amount;
        item.CurrencyCode = foreign ? s.CurrencyCode.toUpper() : QStringLiteral("PLN");
        item.Account = s.AccountNumber;
        for (const TKrSettlement* link : chain) {
            // Paid comes from the settlements' own settled amounts and not from the sum of
            // Payments, which lacks valuations.
            item.Paid += foreign ? link->SettledCurrencyAmount : link->SettledAmount;
            for (const TKrSettlementClearingRow& c : clearings.value(link->Id)) {
                const Currency amount = foreign ? c.CurrencyAmount : c.Amount;
                // A clearing with no amount in the item's currency, such as a PLN-only one on a
                // foreign item, is not listed as a payment.
                if (!amount.IsZero())
                    item.Payments.append(SettlementSourcePayment(c.Day, amount));
            }
        }
        // Asked only after the whole chain is added up, since Paid grows with each link. Only a
        // balance of exactly zero drops the item.
        if (AOpenOnly && item.Outstanding().IsZero())
            continue;
        // The chain runs from newest to oldest, so payments of later links were appended first.
        // The stable sort puts them in date order and leaves those of the same day as they were
        // appended.
        std::stable_sort(item.Payments.begin(), item.Payments.end(), [](const TSettlementSourcePayment& A, const TSettlementSourcePayment& B) {
            return DateOf(A.PaymentDate) < DateOf(B.PaymentDate);
        });
        result.append(item);
    }
    return result;
}

// Items stored with a contractor on a VAT or other public-law account are the tax office's: left out.
bool TKrSettlementSource::IsPublicLaw(qint32 AAccountId)
{
    const auto known = FPublicLaw.constFind(AAccountId);
    if (known != FPublicLaw.constEnd())
        return known.value();
    TKrRepository& books = FSettlements->Journals().Core();
    TKrAccount account;
    TKrAccount parent;
    // An account that cannot be found counts as not public-law, so its items stay in the report.
    bool result = false;
    if (books.FindAccount(AAccountId, account)) {
        // The parent's dictionary is needed for the test on a subaccount; without a parent, or
        // with one that is not found, kdkNone is passed.
        const bool hasParent = account.ParentId != 0 && books.FindAccount(account.ParentId, parent);
        result = KrIsPublicLawAccount(account, hasParent ? parent.Dictionary : kdkNone);
    }
    FPublicLaw.insert(AAccountId, result);
    return result;
}

QStringList TKrSettlementSource::PendingDocuments(int ACompanyId, TDateTime AAsOf)
{
    QStringList numbers;
    FPublicLaw.clear();
    if (!FSettlements->SchemaExists())
        return numbers;
    // One row per entry on a settlement account, so a document can come up several times; the
    // order by posting date sets the order of the returned numbers.
    TDbQuery q(FSettlements->Journals().Connection(),
               QStringLiteral("SELECT d.id, d.numer_dowodu, d.numer, z.id_kr_konto FROM kr_dokument d JOIN kr_zapis z ON z.id_kr_dokument = d.id "
                              "JOIN kr_konto k ON k.id = z.id_kr_konto WHERE d.id_firma = :id_firma AND d.stan = 1 AND "
                              "k.rozrachunkowe = 1 AND d.data_ksiegowania < :do ORDER BY d.data_ksiegowania, d.id, z.lp"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamDate(q, QStringLiteral("do"), DateOf(AAsOf) + 1);
    QSet<qint32> named;
    for (q.Open(); !q.Eof(); q.Next()) {
        const qint32 id = q.Fields(0).AsInteger();
        // A public-law entry is passed over without marking the document. If its first entry is on
        // a VAT account and its second on a customer's, the second still names it.
        if (named.contains(id) || IsPublicLaw(q.Fields(3).AsInteger()))
            continue;
        named.insert(id);
        // Named as its items will be: by the source document's number first.
        QString number = q.Fields(1).AsString().trimmed();
        // A number of spaces only counts as empty after trimming; when both columns are empty the
        // journal repository supplies the number.
        if (number.isEmpty())
            number = q.Fields(2).AsString().trimmed();
        numbers << (number.isEmpty() ? FSettlements->Journals().DocumentNumber(id) : number);
    }
    return numbers;
}

void RegisterKrSettlementSource() { RegisterSettlementSource(KrSettlementSourceFactory()); }

void UnregisterKrSettlementSource() { UnregisterSettlementSource(); }
