/*
 * Reads the statutory values for a payroll calculation from the indicators service, which is
 * fetched anew through the stored function on each request. RatesOn takes the values for one day:
 * a code table maps an indicator code to a field of TPayrollRates, required codes throw when
 * missing, and the tax scale is built from values partly read already. SocialFundBaseWage answers
 * separately for a year and returns 0 where RatesOn would throw.
 */
#include "payroll/hub/uPayrollRates.h"

#include "payroll/model/uIndicatorTaxScale.h"
#include "platform/rtl/Exception.h"

namespace {

// The codes after the insurance and the scale that must have a value, in reading order.
QStringList PayrollCostCodes()
{
    return {QStringLiteral("PIT_KWOTA_ZMNIEJSZAJACA"), QStringLiteral("KUP_PRACA"), QStringLiteral("KUP_PRACA_PODWYZSZONE"),
            QStringLiteral("KUP_PRAWA_AUTORSKIE"), QStringLiteral("KUP_PRAWA_AUTORSKIE_LIMIT"), QStringLiteral("PIT_ULGI_LIMIT")};
}

QStringList PayrollOptionalValueCodes()
{
    return {QStringLiteral("ZASILEK_KWOTA_WOLNA_ALIMENTY"), QStringLiteral("ZASILEK_KWOTA_WOLNA_EGZEKUCJA"), QStringLiteral("ZUS_FEP"),
            QStringLiteral("KUP_PRACA_ROCZNY_MAKS"), QStringLiteral("KUP_PRACA_PODWYZSZONE_ROCZNY_MAKS"),
            QStringLiteral("ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY")};
}

// Kept out of PayrollOptionalValueCodes because RatesOn writes each code of that list into a field
// of the rates, while this one is read by SocialFundBaseWage.
const QString SocialFundBaseCode = QStringLiteral("ZFSS_PODSTAWA");

// Finds the field by code, ignoring case, and returns a pointer to member so that RatesOn can
// assign in a loop. A code added to the lists RatesOn walks needs a row in PayrollRateIndicators
// too, otherwise this throws.
Currency TPayrollRates::* PayrollRateField(const QString& ACode)
{
    for (const TPayrollRateIndicator& indicator : PayrollRateIndicators())
        if (ACode.compare(QLatin1String(indicator.Code), Qt::CaseInsensitive) == 0) return indicator.Field;
    throw EArgumentException(QStringLiteral("Stawki list płac nie znają wskaźnika %1.").arg(ACode));
}

} // namespace

TIndicatorPayrollRates::TIndicatorPayrollRates(TIndicatorServiceFunc AServiceFunc) : FServiceFunc(std::move(AServiceFunc))
{
    // Refused here so that later requests can call the function without testing it; the service it
    // returns may still be null and is tested each time.
    if (!FServiceFunc) throw EArgumentNilException(QStringLiteral("Stawki list płac wymagają modułu Wskaźniki."));
}

QStringList TIndicatorPayrollRates::Codes() { return InsuranceRateCodes() + TaxScaleRequiredCodes() + PayrollCostCodes(); }

QStringList TIndicatorPayrollRates::OptionalCodes()
{
    QStringList codes;
    const QStringList required = TaxScaleRequiredCodes();
    for (const QString& code : TaxScaleCodes())
        if (!required.contains(code, Qt::CaseInsensitive)) codes.append(code);
    return codes + PayrollOptionalValueCodes() + QStringList{SocialFundBaseCode};
}

TPayrollRates TIndicatorPayrollRates::RatesOn(TDateTime ADate)
{
    TIndicatorService* service = FServiceFunc();
    if (!service) throw EPayrollError(QStringLiteral("Brak modułu Wskaźniki - nie można wyliczyć składek i zaliczki na liście płac."));
    TPayrollRates rates;
    // The time of day is dropped, so all lookups below use the same whole day.
    rates.Date = DateOf(ADate);
    const auto required = [&](const QString& ACode) {
        rates.*PayrollRateField(ACode) = RequiredIndicatorValue<EPayrollError>(*service, ACode, rates.Date);
    };
    for (const QString& code : InsuranceRateCodes()) required(code);
    // The scale's first rate, second rate and threshold, in this order; the scale then asks for them again.
    const QString rate1 = TaxScaleRateCode(1), rate2 = TaxScaleRateCode(2), threshold1 = TaxScaleThresholdCode(1);
    for (const QString& code : {rate1, rate2, threshold1}) required(code);
    // The three codes read above are answered from the rates, so the scale and the fields hold the
    // same numbers. Other codes go to the service, and false tells the scale that a value is
    // missing.
    rates.TaxScale = TTaxScaleHelper::FromIndicators([&](const QString& ACode, Currency& AValue) {
        for (const QString& known : {rate1, rate2, threshold1})
            if (ACode.compare(known, Qt::CaseInsensitive) == 0) {
                AValue = rates.*PayrollRateField(known);
                return true;
            }
        TIndicatorValue value;
        QString error;
        if (!service->TryGetValue(ACode, rates.Date, value, error)) return false;
        AValue = value.Value;
        return true;
    });
    for (const QString& code : PayrollCostCodes()) required(code);
    rates.HealthLimit2021 = true;
    for (const QString& code : PayrollOptionalValueCodes()) rates.*PayrollRateField(code) = OptionalIndicatorValue(*service, code, rates.Date);
    return rates;
}

Currency TIndicatorPayrollRates::SocialFundBaseWage(int AYear)
{
    if (AYear < 1900 || AYear > 2099) return {};
    TIndicatorService* service = FServiceFunc();
    if (!service) return {};
    TIndicatorValue value;
    QString error;
    // The last day of the year finds the value in force at its end. For 2024, a value valid from 1
    // March 2024 is returned, while one still in force from 2023 gives 0.
    if (!service->TryGetValue(SocialFundBaseCode, EncodeDate(AYear, 12, 31), value, error)) return {};
    int year = 0, month = 0, day = 0;
    DecodeDate(value.ValidFrom, year, month, day);
    // A base announced for an earlier year is not carried into a later one.
    return year == AYear ? value.Value : Currency();
}
