/*
 * Supplies payroll rates from a fixed table of texts keyed by indicator code, so a bench needs no
 * stored rates. RatesOn walks PayrollRateIndicators and fills the field each indicator points to;
 * the day asked for changes nothing but the Date of the result.
 */
#pragma once
// The payroll benches' statutory values.

#include "payroll/model/uPayrollCalc.h"

#include <QMap>
#include <QString>

// The statutory values of 2025 that a month's pay reads, the same on every day.
class TBenchRates : public IPayrollRatesProvider {
public:
    TPayrollRates RatesOn(TDateTime ADate) override
    {
        // Static, so the map is built on the first call and later calls just look values up.
        static const QMap<QString, const char*> values{
            {QStringLiteral("ZUS_EMERYTALNA_PLATNIK"), "9.76"}, {QStringLiteral("ZUS_EMERYTALNA_UBEZPIECZONY"), "9.76"},
            {QStringLiteral("ZUS_RENTOWA_PLATNIK"), "6.5"},     {QStringLiteral("ZUS_RENTOWA_UBEZPIECZONY"), "1.5"},
            {QStringLiteral("ZUS_CHOROBOWA"), "2.45"},          {QStringLiteral("ZUS_FP_FS"), "2.45"},
            {QStringLiteral("ZUS_FGSP"), "0.1"},                {QStringLiteral("ZUS_ZDROWOTNA"), "9"},
            {QStringLiteral("MINIMALNE_WYNAGRODZENIE"), "4666"}, {QStringLiteral("ZUS_LIMIT_ROCZNY"), "260190"},
            {QStringLiteral("PIT_SKALA_STAWKA_1"), "12"},       {QStringLiteral("PIT_SKALA_STAWKA_2"), "32"},
            {QStringLiteral("PIT_SKALA_PROG"), "120000"},       {QStringLiteral("PIT_KWOTA_ZMNIEJSZAJACA"), "3600"},
            {QStringLiteral("KUP_PRACA"), "250"},               {QStringLiteral("KUP_PRACA_PODWYZSZONE"), "300"},
        };
        TPayrollRates r;
        r.Date = DateOf(ADate);
        // An indicator whose code isn't in the table gets 0.
        for (const TPayrollRateIndicator& indicator : PayrollRateIndicators())
            r.*indicator.Field = Currency::FromString(QString::fromLatin1(values.value(QString::fromLatin1(indicator.Code), "0")));
        return r;
    }
};
