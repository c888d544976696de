/*
 * Filters and sums lists of surpluses by party, side and currency, and builds a surplus source
 * from a factory held in a function-local static. The filters return new lists in the input order
 * and leave their argument as it was. Party matching goes through a normalised tax key or the
 * ASCII-folding comparison, while currency matching relies on SettlementCurrencyOf on both sides.
 */
#include "finance/settlements/uSettlementSurplus.h"

#include "platform/rtl/Format.h"

#include <QStringList>

namespace {

TSurplusSourceFactory& SurplusSourceSlot()
{
    static TSurplusSourceFactory slot;
    return slot;
}

QString SurplusPartyKey(const QString& ATaxId)
{
    // "123-456 78" and "12345678" give the same key; a tax id of hyphens and spaces only gives an
    // empty one.
    QString key = ATaxId.trimmed();
    key.remove(QLatin1Char('-'));
    key.remove(QLatin1Char(' '));
    return key;
}

// The small letters lie 32 above the capitals: 'a' is 97 and becomes 65, 'A'.
inline char16_t FoldAsciiLetter(char16_t C) { return (C >= u'a' && C <= u'z') ? char16_t(C - 32) : C; }

} // namespace

int SettlementCompareText(const QString& A, const QString& B)
{
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = FoldAsciiLetter(A.at(i).unicode());
        const char16_t b = FoldAsciiLetter(B.at(i).unicode());
        if (a != b)
            return a < b ? -1 : 1;
    }
    // With an equal common part the shorter text sorts first: "AB" against "ABC" gives -1.
    if (A.size() == B.size())
        return 0;
    return A.size() < B.size() ? -1 : 1;
}

void AddSurplus(TSettlementSurpluses& ASurpluses, const TSettlementSurplus& ASurplus) { ASurpluses.append(ASurplus); }

TSettlementSurpluses SurplusesOfParty(const TSettlementSurpluses& ASurpluses, const QString& ATaxId, const QString& AName)
{
    const QString key = SurplusPartyKey(ATaxId);
    const QString name = AName.trimmed();
    TSettlementSurpluses result;
    for (const TSettlementSurplus& s : ASurpluses) {
        const QString own = SurplusPartyKey(s.TaxId);
        // A party without a key never takes surpluses that carry one, even when the names agree.
        const bool match = key.isEmpty() ? own.isEmpty() && SettlementSameText(s.Counterparty.trimmed(), name) : own == key;
        if (match)
            result.append(s);
    }
    return result;
}

Currency SurplusTotalIn(const TSettlementSurpluses& ASurpluses, const QString& ACurrency)
{
    const QString code = SettlementCurrencyOf(ACurrency);
    Currency total;
    for (const TSettlementSurplus& s : ASurpluses)
        if (s.Currency() == code)
            total += s.Amount;
    return total;
}

TSettlementSurpluses SurplusesOfSide(const TSettlementSurpluses& ASurpluses, bool AReceivable)
{
    TSettlementSurpluses result;
    for (const TSettlementSurplus& s : ASurpluses)
        if (s.Receivable == AReceivable)
            result.append(s);
    return result;
}

QString SurplusAmountsText(const TSettlementSurpluses& ASurpluses)
{
    QStringList currencies;
    // A positive amount is needed to bring a currency in, but the total below then sums all
    // amounts in it: 100 and -30 PLN read as 70.
    for (const TSettlementSurplus& s : ASurpluses)
        if (s.Amount > Currency() && !currencies.contains(s.Currency()))
            currencies.append(s.Currency());
    QStringList parts;
    for (const QString& code : currencies)
        parts.append(FormatCurr(QStringLiteral(",0.00"), SurplusTotalIn(ASurpluses, code)) + QLatin1Char(' ') + code);
    return parts.join(QStringLiteral(", "));
}

std::shared_ptr<ISettlementSurplusSource> SurplusSourceFor(TDbConnection* AConnection)
{
    const TSurplusSourceFactory& factory = SurplusSourceSlot();
    return factory ? factory(AConnection) : nullptr;
}

void SetSurplusSourceFactoryForTests(TSurplusSourceFactory AFactory) { SurplusSourceSlot() = std::move(AFactory); }
