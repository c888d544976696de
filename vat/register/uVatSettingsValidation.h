#pragma once
// The check of a VAT settings version against the company's other versions, the rules on the settlement
// period and the cash method, and the settlement deadlines. Every finding is a result, never an exception;
// an error that only a passed deadline causes is marked locked, so that an administrator may override it.

#include "contractors/uContractorValidation.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "vat/register/uVatSettings.h"

#include <QString>
#include <cstdint>

struct TVatSettingsContext {
    TDateTime Today = 0;
    bool HasPreviousYearData = false;
    Currency PreviousYearSales;
    Currency SmallTaxpayerLimit; // 0: not known
    Currency VatExemptionLimit;  // 0: not known

    static TVatSettingsContext Create(TDateTime AToday);
};

enum class TVatSettingsField : std::uint8_t {
    vsfNone,
    vsfValidFrom,
    vsfStatus,
    vsfPeriod,
    vsfCashMethod,
    vsfCashMethodNoticeDate,
    vsfRegistrationDate,
    vsfTaxOfficeCode
};

struct TVatValidationResult {
    TStatusKind Kind = TStatusKind::skSuccess;
    TVatSettingsField Field = TVatSettingsField::vsfNone;
    bool Locked = false;     // the error comes only from a passed deadline
    TDateTime Deadline = 0;  // that deadline
    QString Message;

    static TVatValidationResult Create(TStatusKind AKind, TVatSettingsField AField, const QString& AMessage, bool ALocked = false,
                                       TDateTime ADeadline = 0);
    bool IsError() const { return Kind == TStatusKind::skError; }
};

// The 25th of the following month, moved to the next business day.
TDateTime VatMonthDeadline(int AYear, int AMonth);
TDateTime VatSettlementDeadline(TDateTime ADate);
// The 25th of the second month of the date's quarter, moved to the next business day.
TDateTime QuarterlyNoticeDeadline(TDateTime ADate);
// "2 000 000 zł": rounded half away from zero to whole złoty.
QString FormatWholeZloty(Currency AAmount);
QString VatSettingsLockedMessage(const QString& AMessage, TDateTime ADeadline);
bool IsTaxOfficeCodeFormat(const QString& AText);
// The start of the cash method that the version at AIndex continues.
TDateTime CashMethodSince(const TVatSettingsList& AVersions, int AIndex, qint32 AExceptId);
// The start of the quarterly run that the version at AIndex continues; 0 when the run reaches back past the
// company's first version (its start is not known then).
TDateTime QuarterlySince(const TVatSettingsList& AVersions, int AIndex, qint32 AExceptId);

// ASettings is the version to save, AOld the stored version of the same id (empty for a new one), AVersions
// every stored version of the company by start date.
TVatValidationResult ValidateVatSettings(const TVatSettings& ASettings, const TVatSettings& AOld, const TVatSettingsList& AVersions,
                                         const TVatSettingsContext& AContext);
TVatValidationResult ValidateVatSettingsDelete(const TVatSettings& ASettings, const TVatSettingsList& AVersions,
                                               const TVatSettingsContext& AContext);
