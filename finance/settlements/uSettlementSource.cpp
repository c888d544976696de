/*
 * Keeps one factory in a function-local static and builds sources from it on request. Registering
 * replaces the stored factory and unregistering empties it, while both lookups read it through the
 * same accessor, so a registration must come before the lookup that is to find it. The list and
 * currency helpers hold no state.
 */
#include "finance/settlements/uSettlementSource.h"

namespace {

TSettlementSourceFactory& SettlementSourceSlot()
{
    // Constructed on first use, so a registration made during static initialisation still finds a
    // ready slot.
    static TSettlementSourceFactory slot;
    return slot;
}

} // namespace

TSettlementSourcePayment SettlementSourcePayment(TDateTime ADay, Currency AAmount)
{
    TSettlementSourcePayment p;
    p.PaymentDate = ADay;
    p.Amount = AAmount;
    return p;
}

void AddSourcePayment(QList<TSettlementSourcePayment>& APayments, const TSettlementSourcePayment& APayment)
{
    APayments.append(APayment);
}

QString SettlementCurrencyOf(const QString& ACode)
{
    const QString code = ACode.trimmed();
    // " eur " gives "EUR"; a code of spaces only counts as empty and gives "PLN".
    return code.isEmpty() ? QStringLiteral("PLN") : code.toUpper();
}

QString TSettlementSourceItem::Currency() const { return SettlementCurrencyOf(CurrencyCode); }

void AddSourceItem(QList<TSettlementSourceItem>& AItems, const TSettlementSourceItem& AItem) { AItems.append(AItem); }

void RegisterSettlementSource(TSettlementSourceFactory AFactory) { SettlementSourceSlot() = std::move(AFactory); }

void UnregisterSettlementSource() { SettlementSourceSlot() = nullptr; }

std::shared_ptr<ISettlementSource> SettlementSourceFor(TDbConnection* AConnection)
{
    const TSettlementSourceFactory& factory = SettlementSourceSlot();
    if (!factory)
        return nullptr;
    return factory(AConnection);
}

std::shared_ptr<ISettlementSource> ActiveSettlementSource(TDbConnection* AConnection, int ACompanyId, TDateTime AAsOf)
{
    std::shared_ptr<ISettlementSource> source = SettlementSourceFor(AConnection);
    if (source && source->Handles(ACompanyId, AAsOf))
        return source;
    return nullptr;
}
