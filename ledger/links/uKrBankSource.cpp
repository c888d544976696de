/*
 * Turns stored bank operations into ledger source documents, one for a statement and month, with a
 * line for each operation that has an amount. GetDocuments first builds a context of own accounts,
 * owner names, contractors and employees, then passes the operations through
 * ClassifyBankOperation, which picks a category and names the rule that chose it. Party lookups go
 * through hash indexes when the context has been indexed and through linear searches otherwise,
 * and both must give the same answer. Names, tax numbers and accounts are therefore normalised
 * when the context is built, and the searched text is normalised in the same way at lookup.
 */
#include "ledger/links/uKrBankSource.h"

#include "contractors/register/uContractorRepository.h"
#include "ledger/links/uKrLinkDictionaries.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferRepository.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ledger/links/uKrSalesSource.h"
#include "ledger/links/uKrSettledInvoices.h"
#include "ledger/posting/uKrSourceTools.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QHash>
#include <algorithm>
#include <memory>

namespace {

constexpr int KrBankDescriptionLength = 200;

// The keywords have to be written in the form NormalizeText gives, because they are compared with
// a title that has been through it.
QStringList KrBankWords(std::initializer_list<const char*> AWords)
{
    QStringList r;
    for (const char* w : AWords)
        r << QString::fromLatin1(w);
    return r;
}

// Brings a tax number to one form for comparison: "pl 12-34" becomes "PL1234". Letters are kept,
// so a country prefix remains part of the key.
QString KrBankTaxId(const QString& AText)
{
    QString t = AText.trimmed().toUpper();
    t.remove(QLatin1Char('-'));
    t.remove(QLatin1Char(' '));
    return t;
}

// The title as the keyword lists are written: normalised, one blank at each end.
QString KrBankTitle(const QString& ATitle) { return QLatin1Char(' ') + TKrSourceTools::NormalizeText(ATitle) + QLatin1Char(' '); }

// True when the text starts with the symbol or one of its words does. Nothing is required after
// the symbol, so "VAT7" counts as VAT.
bool KrBankTaxIs(const QString& AUpper, const QString& AWrapped, const char* ASymbol)
{
    const QString symbol = QString::fromLatin1(ASymbol);
    return AUpper.startsWith(symbol) || AWrapped.contains(QLatin1Char(' ') + symbol.toLower());
}

void KrBankAddValue(TKrNamedValues& AValues, const char* AName, Currency AValue)
{
    TKrNamedValueArrayHelper::Add(AValues, {QString::fromLatin1(AName), AValue});
}

enum class TKrBankKey { kbkAccount, kbkTaxId, kbkName };

// Returns the position of the party in its list, not its id, or -1 when there is none. The key
// must be normalised exactly as in the FindPartyBy functions, or an indexed context would classify
// differently from a plain one.
int KrBankFind(const TKrBankContext& AContext, bool AEmployees, TKrBankKey AKey, const QString& AText)
{
    const TKrBankParties& parties = AEmployees ? AContext.Employees : AContext.Contractors;
    if (!AContext.Indexed) {
        switch (AKey) {
        case TKrBankKey::kbkAccount:
            return FindPartyByAccount(parties, AText);
        case TKrBankKey::kbkTaxId:
            return FindPartyByTaxId(parties, AText);
        case TKrBankKey::kbkName:
            return FindPartyByName(parties, AText);
        }
    }
    const TKrBankPartyIndex& index = AEmployees ? AContext.EmployeeIndex : AContext.ContractorIndex;
    QString key;
    const QHash<QString, int>* map = nullptr;
    switch (AKey) {
    case TKrBankKey::kbkAccount:
        key = NormalizeBankAccount(AText);
        map = &index.Accounts;
        break;
    case TKrBankKey::kbkTaxId:
        key = KrBankTaxId(AText);
        map = &index.TaxIds;
        break;
    case TKrBankKey::kbkName:
        key = TKrSourceTools::NormalizeText(AText);
        // Names of one or two characters are too short to identify anyone; IndexBankParties and
        // FindPartyByName apply the same limit.
        if (key.size() <= 2)
            return -1;
        map = &index.Names;
        break;
    }
    if (key.isEmpty())
        return -1;
    return map->value(key, -1);
}

} // namespace

// Maps accounts, tax numbers and names to positions in AParties. The values are taken as they are,
// so the parties must already hold normalised text.
TKrBankPartyIndex IndexBankParties(const TKrBankParties& AParties)
{
    TKrBankPartyIndex index;
    index.Accounts.reserve(AParties.size());
    index.TaxIds.reserve(AParties.size());
    index.Names.reserve(AParties.size());
    for (int i = 0; i < AParties.size(); ++i) {
        const TKrBankParty& p = AParties[i];
        // Inserting the value already stored keeps the first party on duplicates, as the linear
        // search does: if parties 2 and 5 share an account, value(a, 5) returns 2 and 2 is written
        // back.
        for (const QString& a : p.Accounts)
            if (!a.isEmpty())
                index.Accounts.insert(a, index.Accounts.value(a, i));
        if (!p.TaxId.isEmpty())
            index.TaxIds.insert(p.TaxId, index.TaxIds.value(p.TaxId, i));
        if (p.Name.size() > 2)
            index.Names.insert(p.Name, index.Names.value(p.Name, i));
    }
    return index;
}

// Call this after both lists are complete. The indexes store positions, so adding, removing or
// reordering parties afterwards requires indexing again.
void IndexContext(TKrBankContext& AContext)
{
    AContext.ContractorIndex = IndexBankParties(AContext.Contractors);
    AContext.EmployeeIndex = IndexBankParties(AContext.Employees);
    AContext.Indexed = true;
}

// An id of 0 stands for no party; GetDocuments adds a reference only for ids above 0.
TKrBankRule NewBankRule(const QString& ACategory, const QString& ARule, qint32 AContractorId, qint32 AEmployeeId)
{
    TKrBankRule r;
    r.Category = ACategory;
    r.Rule = ARule;
    r.ContractorId = AContractorId;
    r.EmployeeId = AEmployeeId;
    return r;
}

// Only the searched account is normalised here; the parties' accounts must already be. An empty
// account finds nobody, so parties without an account are not matched to operations without one.
int FindPartyByAccount(const TKrBankParties& AParties, const QString& AAccount)
{
    const QString account = NormalizeBankAccount(AAccount);
    if (account.isEmpty())
        return -1;
    for (int i = 0; i < AParties.size(); ++i)
        if (AParties[i].Accounts.contains(account))
            return i;
    return -1;
}

int FindPartyByTaxId(const TKrBankParties& AParties, const QString& ATaxId)
{
    const QString taxId = KrBankTaxId(ATaxId);
    if (taxId.isEmpty())
        return -1;
    for (int i = 0; i < AParties.size(); ++i)
        if (AParties[i].TaxId == taxId)
            return i;
    return -1;
}

int FindPartyByName(const TKrBankParties& AParties, const QString& AName)
{
    const QString name = TKrSourceTools::NormalizeText(AName);
    if (name.size() <= 2)
        return -1;
    for (int i = 0; i < AParties.size(); ++i)
        if (AParties[i].Name == name)
            return i;
    return -1;
}

// Picks the tax from the transfer's title. The symbols are tried in a fixed order, so a title
// naming both VAT and PIT is booked as VAT, and one naming none of the three falls to
// PODATKI_INNE.
QString BankTaxCategory(const QString& ATitle)
{
    QString text = TaxTransferText(ATitle).toUpper();
    if (text.isEmpty())
        text = ATitle.toUpper();
    // Slashes become blanks before normalising, so a symbol right after a slash, as in "A/VAT",
    // also begins a word.
    QString spaced = text;
    spaced.replace(QLatin1Char('/'), QLatin1Char(' '));
    const QString wrapped = QLatin1Char(' ') + TKrSourceTools::NormalizeText(spaced) + QLatin1Char(' ');
    if (KrBankTaxIs(text, wrapped, "VAT"))
        return QStringLiteral("VAT");
    if (KrBankTaxIs(text, wrapped, "CIT"))
        return QStringLiteral("CIT");
    if (KrBankTaxIs(text, wrapped, "PIT"))
        return QStringLiteral("PIT");
    return QStringLiteral("PODATKI_INNE");
}

// The first rule that applies wins, from the most certain evidence to the least: a settled
// document, the kind of operation, a known employee, a known contractor, then words in the title.
// Moving a block changes how operations are booked. Every path ends in a rule, so the caller needs
// no check for an empty result.
TKrBankRule ClassifyBankOperation(const TStoredBankOperation& AOperation, const TKrBankContext& AContext,
                                  qint32 ASettledContractor)
{
    const TBankOperation& op = AOperation.Operation;
    if (AOperation.State == bosSettled) {
        switch (AOperation.DocumentKind) {
        case bdkSale:
            return NewBankRule(QStringLiteral("NALEZNOSC"), QStringLiteral("FAKTURA_SPRZEDAZY"), ASettledContractor);
        case bdkPurchase:
            return NewBankRule(QStringLiteral("ZOBOWIAZANIE"), QStringLiteral("FAKTURA_ZAKUPU"), ASettledContractor);
        case bdkZus:
            return NewBankRule(QStringLiteral("ZUS"), QStringLiteral("ZAPLATA_ZUS"));
        // An operation settled with a ledger document says nothing here about its category, so it
        // goes on to the general rules.
        case bdkLedger:
            break;
        }
    }

    TBankAdviceContext advice;
    advice.OwnAccounts = AContext.OwnAccounts;
    advice.OwnerNames = AContext.OwnerNames;
    // Own transfers, ZUS and tax are decided at once. The owner and bank fee kinds are used only
    // further down, after the party lookups, so a recognised employee or contractor takes
    // precedence over them.
    const TBankOperationKind kind = ClassifyOperation(op, advice);
    if (kind == bokOwnTransfer)
        return NewBankRule(QStringLiteral("PRZELEW_WLASNY"), QStringLiteral("RACHUNEK_WLASNY"));
    if (kind == bokZus)
        return NewBankRule(QStringLiteral("ZUS"), QStringLiteral("RACHUNEK_ZUS"));
    if (kind == bokTax)
        return NewBankRule(BankTaxCategory(op.Title), QStringLiteral("PODATEK"));

    const QString title = KrBankTitle(op.Title);
    auto has = [&](std::initializer_list<const char*> AWords) { return TKrSourceTools::ContainsAny(title, KrBankWords(AWords)); };

    // Employees are searched before contractors, so a person present in both lists is treated as
    // an employee. The account is tried first and the name only when the account finds nobody.
    int person = KrBankFind(AContext, true, TKrBankKey::kbkAccount, op.CounterpartyAccount);
    if (person < 0)
        person = KrBankFind(AContext, true, TKrBankKey::kbkName, op.CounterpartyName);
    if (person >= 0) {
        const qint32 id = AContext.Employees[person].Id;
        // Contract words are tested before advances and refunds: "zwrot zaliczki do umowy"
        // contains words from both lists and becomes UMOWY. An employee's operation with neither
        // counts as pay.
        if (has({"umow", "zlecen", "dzielo", "rachunek do"}))
            return NewBankRule(QStringLiteral("UMOWY"), QStringLiteral("OSOBA"), 0, id);
        if (has({"zaliczk", "zwrot", "delegacj", "podroz", "rozliczenie wydatk"}))
            return NewBankRule(QStringLiteral("PRACOWNIK"), QStringLiteral("OSOBA"), 0, id);
        return NewBankRule(QStringLiteral("WYNAGRODZENIA"), QStringLiteral("OSOBA"), 0, id);
    }

    int contractor = KrBankFind(AContext, false, TKrBankKey::kbkAccount, op.CounterpartyAccount);
    // The tax number given for a split payment ranks between the account and the name, and is
    // tried only when it is filled in.
    if (contractor < 0 && !op.SplitTaxId.trimmed().isEmpty())
        contractor = KrBankFind(AContext, false, TKrBankKey::kbkTaxId, op.SplitTaxId);
    if (contractor < 0)
        contractor = KrBankFind(AContext, false, TKrBankKey::kbkName, op.CounterpartyName);
    if (contractor >= 0) {
        const qint32 id = AContext.Contractors[contractor].Id;
        // The sign alone decides: money received from a contractor settles a receivable, anything
        // else a payable.
        if (op.Amount > Currency())
            return NewBankRule(QStringLiteral("NALEZNOSC"), QStringLiteral("KONTRAHENT"), id);
        return NewBankRule(QStringLiteral("ZOBOWIAZANIE"), QStringLiteral("KONTRAHENT"), id);
    }

    if (kind == bokOwner)
        return NewBankRule(QStringLiteral("WSPOLNIK"), QStringLiteral("WSPOLNIK"));
    // The blanks around "atm" ask for a whole word; the blank KrBankTitle puts at each end lets it
    // match at the start or end of the title too.
    if (has({"gotowk", "bankomat", "wplatomat", " atm "}))
        return NewBankRule(QStringLiteral("GOTOWKA"), QStringLiteral("GOTOWKA"));
    if (has({"odsetk", "kapitalizacj"}))
        return NewBankRule(QStringLiteral("ODSETKI"), QStringLiteral("ODSETKI"));
    // Refunded fees are recognised by their title even when the operation was not classed as a
    // bank fee. Words about loans, guarantees or leasing then separate financing costs from
    // ordinary charges.
    if (kind == bokBankFee || has({"zwrot prowizji", "zwrot oplaty"})) {
        if (has({"kredyt", "pozyczk", "gwarancj", "akredytyw", "faktoring", "leasing"}))
            return NewBankRule(QStringLiteral("PROWIZJA_FINANSOWA"), QStringLiteral("PROWIZJA"));
        return NewBankRule(QStringLiteral("PROWIZJA"), QStringLiteral("PROWIZJA"));
    }
    if (has({"wynagrodz", "pensj", "lista plac", "listy plac"}))
        return NewBankRule(QStringLiteral("WYNAGRODZENIA"), QStringLiteral("WYNAGRODZENIE"));
    if (has({"umowa zlecen", "umowy zlecen", "umowa o dzielo", "umowy o dzielo", "rachunek do umowy"}))
        return NewBankRule(QStringLiteral("UMOWY"), QStringLiteral("UMOWA"));
    // Nothing recognised the operation, so only the sign is left: money in is an unidentified
    // receipt, money out an expense without a document.
    if (op.Amount > Currency())
        return NewBankRule(QStringLiteral("NALEZNOSC"), QStringLiteral("WPLYW_NIEROZPOZNANY"));
    return NewBankRule(QStringLiteral("POZOSTALE_KOSZTY"), QStringLiteral("WYDATEK_BEZ_DOKUMENTU"));
}

TKrBankStatementSource::TKrBankStatementSource(TDbConnection* AConnection, const TKrBankSourceOptions& AOptions,
                                               TKrRateLookup ARates)
    : FConnection(AConnection), FOptions(AOptions), FRates(std::move(ARates))
{
    if (!FConnection)
        throw EArgumentNilException(QString::fromUtf8("Źródło wyciągów bankowych wymaga połączenia z bazą danych."));
    // Without a lookup from the caller, rates come from the NBP rates reached through the same
    // connection.
    if (!FRates)
        FRates = TKrSourceTools::NbpRates(FConnection);
}

QString TKrBankStatementSource::Caption() { return QString::fromUtf8("Wyciągi bankowe"); }

// Collects what classification needs to know about the company. The tables of own accounts and
// contractors may be absent, in which case that part stays empty and the rules relying on it find
// nothing.
TKrBankContext TKrBankStatementSource::BuildContext(qint32 ACompanyId, TBankStatementRepository& AStatements)
{
    TKrBankContext context;
    context.OwnAccounts = AStatements.Accounts();
    if (TableExists(*FConnection, QStringLiteral("firma_rachunek"))) {
        TTransferRepository transfers(FConnection);
        for (const TCompanyBankAccount& a : transfers.GetAccounts(ACompanyId, false))
            context.OwnAccounts << NormalizeBankAccount(a.AccountNumber);
    }
    context.OwnerNames = FOptions.OwnerNames;
    if (TableExists(*FConnection, QStringLiteral("kontrahent"))) {
        TContractorRepository contractors(FConnection, ACompanyId);
        const TContractorList all = contractors.GetContractors(false);
        context.Contractors.reserve(all.size());
        for (const TContractor& c : all) {
            TKrBankParty p;
            p.Id = c.Id;
            p.Name = TKrSourceTools::NormalizeText(c.Name);
            p.TaxId = KrBankTaxId(c.TaxId);
            for (const TContractorBankAccount& a : c.BankAccounts)
                p.Accounts << NormalizeBankAccount(a.AccountNumber);
            context.Contractors.append(std::move(p));
        }
    }
    // Employees get no tax number, as ClassifyBankOperation looks them up only by account and
    // name.
    for (const TContractPerson& person : KrCompanyPersons(FConnection, ACompanyId)) {
        TKrBankParty p;
        p.Id = person.Id;
        p.Name = TKrSourceTools::NormalizeText(person.FullName());
        if (!person.BankAccount.trimmed().isEmpty())
            p.Accounts << NormalizeBankAccount(person.BankAccount);
        context.Employees.append(std::move(p));
    }
    // Must stay after both lists are filled, since the indexes are built from their present
    // contents.
    IndexContext(context);
    return context;
}

TKrSourceDocuments TKrBankStatementSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    if (!TableExists(*FConnection, QStringLiteral("wyciag_operacja")))
        return result;
    TBankStatementRepository statements(FConnection, ACompanyId);
    const TKrBankContext context = BuildContext(ACompanyId, statements);
    QList<QPair<qint32, QString>> ownAccounts;
    if (TableExists(*FConnection, QStringLiteral("firma_rachunek"))) {
        TTransferRepository transfers(FConnection);
        for (const TCompanyBankAccount& a : transfers.GetAccounts(ACompanyId, false))
            ownAccounts.append({a.Id, NormalizeBankAccount(a.AccountNumber)});
    }

    TKrSettledInvoiceContractors settled(FConnection, ACompanyId);
    // Gives the contractor of the settled invoice, or 0 for operations that are not settled or are
    // settled with something other than a sale or purchase. Classification then continues without
    // a contractor.
    auto settledContractor = [&](const TStoredBankOperation& AOp) -> qint32 {
        if (AOp.State != bosSettled || AOp.DocumentId <= 0)
            return 0;
        if (AOp.DocumentKind == bdkSale)
            return settled.OfSale(AOp.DocumentId);
        if (AOp.DocumentKind == bdkPurchase)
            return settled.OfPurchase(AOp.DocumentId);
        return 0;
    };

    const TDateTime from = DateOf(ADateFrom);
    const TDateTime to = DateOf(ADateTo);
    // Only the lower bound is passed to the store; the upper one is applied in the loop.
    const TStoredBankOperations operations = statements.OperationsSince(from);
    QHash<qint32, qsizetype> byKey;
    // The store gives the newest first; documents are built oldest first.
    for (auto it = operations.rbegin(); it != operations.rend(); ++it) {
        const TStoredBankOperation& op = *it;
        // The booking date decides the period, with the value date standing in when it is missing.
        // Operations with a zero amount produce no line, and so cannot create a document on their
        // own.
        const TDateTime day = DateOf(op.Operation.BookingDate != 0 ? op.Operation.BookingDate : op.Operation.ValueDate);
        if (!TKrSourceTools::DateInRange(day, from, to) || op.Operation.Amount.IsZero())
            continue;
        // Statement 12 in March gives 1203 and in April 1204, so a statement crossing a month end
        // becomes two documents. Two digits are enough for the month, and the key also serves as
        // the document's id, so changing the formula changes the ids of documents.
        const qint32 key = op.StatementId * 100 + ToQDate(day).month();
        auto found = byKey.constFind(key);
        qsizetype index;
        if (found == byKey.constEnd()) {
            TKrSourceDocument d;
            d.Kind = kskBankStatement;
            d.Id = key;
            d.DocumentKind = QStringLiteral("WB");
            d.Number = op.StatementNumber.trimmed();
            if (d.Number.isEmpty())
                d.Number = Format(QStringLiteral("WB/%d"), op.StatementId);
            d.CurrencyCode = TKrSourceTools::CurrencyCode(op.CurrencyCode);
            d.Description = Format(QString::fromUtf8("Wyciąg bankowy %s, rachunek %s"), d.Number, op.Account.trimmed())
                                .left(KrBankDescriptionLength);
            const QString account = NormalizeBankAccount(op.Account);
            qint32 accountId = 0;
            // The empty check keeps an operation without an account from matching an own account
            // whose number normalises to nothing.
            for (const auto& a : ownAccounts)
                if (!account.isEmpty() && a.second == account)
                    accountId = a.first;
            if (accountId > 0)
                TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("RACHUNEK"), accountId);
            d.OperationDate = day;
            d.IssueDate = day;
            d.PostingDate = day;
            index = result.size();
            byKey.insert(key, index);
            result.append(std::move(d));
        } else {
            index = found.value();
        }
        // Taken only after a possible append, which may move the list's elements. For the same
        // reason byKey holds positions and not pointers.
        TKrSourceDocument& d = result[index];
        // The issue and posting dates move to the latest operation while OperationDate keeps the
        // first one met: operations on 3, 17 and 28 March give an operation date of the 3rd and a
        // posting date of the 28th.
        if (day > d.PostingDate) {
            d.PostingDate = day;
            d.IssueDate = day;
        }

        const TKrBankRule rule = ClassifyBankOperation(op, context, settledContractor(op));
        TKrSourceLine line = TKrSourceTools::NewLine(rule.Category, OperationText(op.Operation));
        TKrNamedTextArrayHelper::Add(line.Attributes, {QStringLiteral("OPERACJA"), rule.Rule});
        if (rule.ContractorId > 0)
            TKrNamedIdArrayHelper::SetId(line.Refs, QStringLiteral("KONTRAHENT"), rule.ContractorId);
        if (rule.EmployeeId > 0)
            TKrNamedIdArrayHelper::SetId(line.Refs, QStringLiteral("PRACOWNIK"), rule.EmployeeId);
        const bool income = op.Operation.Amount > Currency();
        Currency amount = op.Operation.Amount.Abs();
        if (!d.CurrencyCode.isEmpty()) {
            double rate = 0;
            // A foreign receipt of 100 is stored as WPLYW_WALUTA 100, and WPLYW then holds the
            // converted amount. With no positive rate the category becomes BRAK_KURSU instead, and
            // WPLYW keeps the unconverted 100.
            if (FRates && FRates(d.CurrencyCode, day, rate) && rate > 0) {
                KrBankAddValue(line.Values, income ? "WPLYW_WALUTA" : "WYDATEK_WALUTA", amount);
                amount = TKrSourceTools::AmountAtRate(amount, rate);
            } else {
                line.Category = QStringLiteral("BRAK_KURSU");
            }
        }
        KrBankAddValue(line.Values, income ? "WPLYW" : "WYDATEK", amount);
        d.Lines.append(std::move(line));
    }
    // Hashes come last because lines and dates keep changing until the final operation has been
    // added.
    for (TKrSourceDocument& d : result)
        TKrSourceTools::UpdateHash(d);
    return result;
}
