/*
 * Feeds the year closing with open settlement items and the FX valuation with NBP average rates,
 * by translating calls to the settlement repository and the exchange-rate service. Missing
 * dependencies raise at once, when the adapter is made; an unknown account or a missing rate is an
 * ordinary answer later on.
 */
#include "ledger/posting/uKrClosingSettlements.h"

#include "ledger/core/uKrSettlementRepository.h"
#include "platform/rtl/Format.h"
#include "refdata/rates/uExchangeRateService.h"

TKrOpenItemsFunc TKrClosingSettlements::OpenItems(TKrSettlementRepository* ASettlements)
{
    if (!ASettlements)
        throw EArgumentNilException(QStringLiteral("Pozycje otwarte wymagają repozytorium rozrachunków."));
    return [ASettlements](qint32 AAccountId, TDateTime ADate) {
        TKrOpenItems items;
        TKrAccount account;
        // An account that cannot be found gives an empty list, not an error. The account is read
        // first because its year and company are needed for the query.
        if (!ASettlements->Journals().Core().FindAccount(AAccountId, account))
            return items;
        TKrSettlementFilter filter = InitKrSettlementFilter(account.YearId);
        filter.AccountId = AAccountId;
        filter.OpenOnly = true;
        filter.AsOfDate = ADate;
        for (const TKrSettlement& s : ASettlements->GetSettlements(account.CompanyId, filter)) {
            if (s.AccountId != AAccountId) // the filter takes sub-accounts too; they have items of their own
                continue;
            TKrOpenItemArrayHelper::Add(items, {s.Id, s.AccountId, s.Side, s.Remaining(), s.CurrencyCode, s.RemainingCurrency(),
                                                s.DocumentNumber});
        }
        return items;
    };
}

TKrNbpRateSource::TKrNbpRateSource(TExchangeRateService* AService, bool AOwnsService) : FService(AService), FOwnsService(AOwnsService)
{
    // This can raise only when the service is null, so an object that fails to construct never
    // leaves an owned service behind.
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Kurs NBP do wyceny walut wymaga usługi kursów walut."));
}

std::shared_ptr<TKrNbpRateSource> TKrNbpRateSource::CreateFromRepository(TExchangeRateRepository* ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Kurs NBP do wyceny walut wymaga repozytorium kursów walut."));
    // The unique_ptr frees the service if creating the source raises. Ownership is released only
    // once the source exists, so the service is deleted exactly once.
    auto service = std::make_unique<TExchangeRateService>(ARepository, nullptr);
    auto source = std::make_shared<TKrNbpRateSource>(service.get(), true);
    service.release(); // owned by the source from here
    return source;
}

TKrNbpRateSource::~TKrNbpRateSource()
{
    if (FOwnsService)
        delete FService;
}

bool TKrNbpRateSource::AverageRate(const QString& ACurrency, TDateTime ADate, double& ARate, TDateTime& ARateDate, QString& ATable)
{
    // All results are cleared first, so neither a rate nor an error text from an earlier call
    // survives into this one.
    ARate = 0;
    ARateDate = 0;
    ATable.clear();
    FLastError.clear();
    TExchangeRate rate;
    QString error;
    // The service answers the last table before the day it is given: the day after gives ADate's own table.
    if (FService->TryGetPreviousDayRate(ACurrency, DateOf(ADate) + 1, rate, error)) {
        ARate = rate.Rate;
        // The table's own date may be earlier than the day asked for. For Sunday 2025-03-16 the
        // service is given the 17th and may answer with Friday's table of the 14th.
        ARateDate = rate.RateDate;
        ATable = rate.TableNo;
        return true;
    }
    FLastError = Format(QStringLiteral("Brak kursu średniego NBP %s z dnia %s (ani z ostatniej tabeli przed nim): %s"),
                        NormalizeCurrencyCode(ACurrency), FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate), error);
    return false;
}
