#pragma once
// A temporary database with the exchange-rate and indicator stores, their services on a fixed day, and
// the NBP client faked on loopback: what the reference-data windows work on in tests.

#include "db/testing/TestDatabase.h"
#include "platform/testing/LoopbackHttpServer.h"
#include "refdata/indicators/uIndicatorService.h"
#include "refdata/rates/uExchangeRateService.h"

#include <memory>

struct TRefDataWindowsBase {
    TTestDatabase Db;
    std::unique_ptr<TExchangeRateRepository> RateRepository;
    std::unique_ptr<TExchangeRateService> Rates;
    std::unique_ptr<TIndicatorRepository> IndicatorRepository;
    std::unique_ptr<TIndicatorService> Indicators;
    std::unique_ptr<TLoopbackHttpServer> Nbp;

    // ANbpReply answers every request of the NBP client; empty: the service has no client.
    explicit TRefDataWindowsBase(TDateTime ANow, const QByteArray& ANbpReply = QByteArray())
    {
        RateRepository = std::make_unique<TExchangeRateRepository>(&Db.Connection());
        RateRepository->CreateSchema();
        std::shared_ptr<INbpRatesClient> client;
        if (!ANbpReply.isEmpty()) {
            Nbp = std::make_unique<TLoopbackHttpServer>(ANbpReply);
            client = std::make_shared<TNbpClient>(QStringLiteral("http://127.0.0.1:%1/api/exchangerates/tables/A/").arg(Nbp->Port()));
        }
        Rates = std::make_unique<TExchangeRateService>(RateRepository.get(), client);
        Rates->Clock() = [ANow] { return ANow; };
        IndicatorRepository = std::make_unique<TIndicatorRepository>(&Db.Connection());
        IndicatorRepository->CreateSchema();
        Indicators = std::make_unique<TIndicatorService>(IndicatorRepository.get());
        Indicators->Clock() = [ANow] { return ANow; };
    }
};

inline QByteArray NbpJsonReply(int AStatus, const QByteArray& ABody = QByteArray())
{
    return "HTTP/1.1 " + QByteArray::number(AStatus) + (AStatus == 200 ? " OK" : " Not Found")
         + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(ABody.size())
         + "\r\nConnection: close\r\n\r\n" + ABody;
}
