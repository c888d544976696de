#pragma once
// One exchange rate: the PLN value of one unit of a currency on the day of its table, either from the NBP
// average-rate table A or typed in by hand. The rules every store, service and window applies to it.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <QString>
#include <QStringList>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EExchangeRateError, Exception);
ARDENO_DECLARE_EXCEPTION(ENbpError, EExchangeRateError);

enum class TExchangeRateSource { ersNbp, ersManual };

int ExchangeRateSourceCode(TExchangeRateSource ASource);
TExchangeRateSource ExchangeRateSourceFromCode(int ACode); // EExchangeRateError outside 1 and 2
QString ExchangeRateSourceText(TExchangeRateSource ASource);

struct TExchangeRate {
    qint32 Id = 0;
    QString CurrencyCode;
    TDateTime RateDate = 0;
    double Rate = 0;
    QString TableNo;
    TExchangeRateSource Source = TExchangeRateSource::ersNbp;
    QString EnteredBy;
    TDateTime EnteredAt = 0;

    TExchangeRate Normalized() const;
    bool IsComplete() const;
    QString DisplayText() const;
};
using TExchangeRates = std::vector<TExchangeRate>;

struct TNbpTable {
    QString TableNo;
    TDateTime EffectiveDate = 0;
    TExchangeRates Rates;
};
using TNbpTables = std::vector<TNbpTable>;
using TCurrencyCodes = QStringList;

inline constexpr int ExchangeRateTableNoMaxLength = 20;
inline constexpr int ExchangeRateUserMaxLength = 100;

QString NormalizeCurrencyCode(const QString& ACode);
// Eight decimal places, ties to even, decimal-exact.
double RoundExchangeRate(double AValue);
bool IsValidCurrencyCode(const QString& ACode);
bool ValidateExchangeRate(const TExchangeRate& ARate, QString& AError);
