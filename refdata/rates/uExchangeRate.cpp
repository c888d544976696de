/*
 * Turns raw rate fields into one canonical form, tests them and gives them a display text.
 * Normalized has to run before ValidateExchangeRate, because the validator compares fields as they
 * stand: "eur" fails until it has become "EUR". The numeric source codes made here are the ones
 * kept in the database, so both directions of that mapping have to agree.
 */
#include "refdata/rates/uExchangeRate.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <cmath>

// The code is the enum position plus one, so ersNbp is stored as 1 and ersManual as 2; reordering
// the enum would change the meaning of rows already saved.
int ExchangeRateSourceCode(TExchangeRateSource ASource) { return static_cast<int>(ASource) + 1; }

TExchangeRateSource ExchangeRateSourceFromCode(int ACode)
{
    if (ACode == 1)
        return TExchangeRateSource::ersNbp;
    if (ACode == 2)
        return TExchangeRateSource::ersManual;
    throw EExchangeRateError(Format(QStringLiteral("Nieznane źródło kursu waluty (kod %d)."), ACode));
}

QString ExchangeRateSourceText(TExchangeRateSource ASource)
{
    return ASource == TExchangeRateSource::ersNbp ? QStringLiteral("NBP") : QStringLiteral("Ręczny");
}

QString NormalizeCurrencyCode(const QString& ACode)
{
    QString s = ACode;
    // trimmed alone would leave inner spaces, so " e ur" becomes "EUR" only with this step; an
    // inner tab survives and fails IsValidCurrencyCode.
    s.remove(QLatin1Char(' '));
    return s.trimmed().toUpper();
}

double RoundExchangeRate(double AValue)
{
    // NaN and the infinities pass through unrounded, and ValidateExchangeRate refuses them.
    if (!std::isfinite(AValue))
        return AValue;
    // A rate below half of the eighth place, such as 0.000000004, becomes 0 and is then refused as
    // not positive.
    return RoundTo(AValue, -8, TRoundingMode::HalfEven);
}

bool IsValidCurrencyCode(const QString& ACode)
{
    if (ACode.size() != 3)
        return false;
    for (QChar c : ACode)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
    return true;
}

TExchangeRate TExchangeRate::Normalized() const
{
    TExchangeRate r = *this;
    r.CurrencyCode = NormalizeCurrencyCode(CurrencyCode);
    r.RateDate = DateOf(RateDate);
    r.Rate = RoundExchangeRate(Rate);
    r.TableNo = TableNo.trimmed();
    r.EnteredBy = EnteredBy.trimmed();
    return r;
}

bool TExchangeRate::IsComplete() const { return !CurrencyCode.isEmpty() && RateDate > 0 && Rate > 0; }

QString TExchangeRate::DisplayText() const
{
    QString s = Format(QStringLiteral("%s %s z %s"), CurrencyCode, FormatFloat(QStringLiteral("0.0000####"), Rate),
                       FormatDateTime(QStringLiteral("yyyy-mm-dd"), RateDate));
    if (!TableNo.isEmpty())
        s += Format(QStringLiteral(" (tabela %s)"), TableNo);
    else if (Source == TExchangeRateSource::ersManual)
        s += QStringLiteral(" (kurs wpisany ręcznie)");
    return s;
}

// Reports just the first broken rule, from the code down to the text lengths. NaN is tested by
// name, since it is neither below zero nor above the limit and would otherwise pass.
bool ValidateExchangeRate(const TExchangeRate& ARate, QString& AError)
{
    AError.clear();
    if (ARate.CurrencyCode.isEmpty())
        AError = QStringLiteral("Podaj kod waluty.");
    else if (!IsValidCurrencyCode(ARate.CurrencyCode))
        AError = Format(QStringLiteral("Nieprawidłowy kod waluty \"%s\" - podaj trzy litery kodu ISO 4217 (np. EUR)."), ARate.CurrencyCode);
    else if (ARate.CurrencyCode == QLatin1String("PLN"))
        AError = QStringLiteral("Kurs złotego (PLN) wynosi zawsze 1 - nie trzeba go wpisywać.");
    else if (ARate.RateDate < EncodeDate(1995, 1, 1))
        AError = QStringLiteral("Podaj prawidłowy dzień kursu.");
    else if (std::isnan(ARate.Rate) || ARate.Rate <= 0)
        AError = QStringLiteral("Kurs waluty musi być większy od zera.");
    else if (ARate.Rate >= 100000)
        AError = Format(QStringLiteral("Kurs waluty musi być mniejszy od %s."), FormatFloat(QStringLiteral("#,##0"), 100000));
    else if (ARate.TableNo.size() > ExchangeRateTableNoMaxLength)
        AError = Format(QStringLiteral("Numer tabeli może mieć najwyżej %d znaków."), ExchangeRateTableNoMaxLength);
    else if (ARate.EnteredBy.size() > ExchangeRateUserMaxLength)
        AError = Format(QStringLiteral("Nazwa użytkownika może mieć najwyżej %d znaków."), ExchangeRateUserMaxLength);
    return AError.isEmpty();
}
