#pragma once
// De minimis aid of a company: one aid entry with its kinds and states, and the rules over it - the value
// in zloty and euro, a one-off depreciation as aid (its gross grant equivalent), the rolling three-year
// window, the reminders about certificates and cancellations, and the de minimis line of an asset card.

#include "assets/register/uDeMinimisRates.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <functional>

struct TFixedAsset;

class EDeMinimisError : public Exception {
public:
    using Exception::Exception;
};

enum class TDeMinimisSource { dmsOneOffDepreciation, dmsOther, dmsNonDeMinimis, dmsContributionHoliday };
using enum TDeMinimisSource;
enum class TDeMinimisState { dmtEstimated, dmtConfirmed, dmtCancelled };
using enum TDeMinimisState;
enum class TDeMinimisGrantDateMode { gdmFirstDay, gdmPayment };
using enum TDeMinimisGrantDateMode;

// Codes are the position plus one; a code outside the list reads back as the default named in each.
int DeMinimisSourceCode(TDeMinimisSource AValue);
QString DeMinimisSourceText(TDeMinimisSource AValue);
TDeMinimisSource DeMinimisSourceFromCode(int ACode); // other: dmsOther
int DeMinimisStateCode(TDeMinimisState AValue);
QString DeMinimisStateText(TDeMinimisState AValue);
TDeMinimisState DeMinimisStateFromCode(int ACode); // other: dmtEstimated
int DeMinimisGrantDateModeCode(TDeMinimisGrantDateMode AValue);
QString DeMinimisGrantDateModeText(TDeMinimisGrantDateMode AValue);
TDeMinimisGrantDateMode DeMinimisGrantDateModeFromCode(int ACode); // other: gdmFirstDay

struct TDeMinimisAid {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TDeMinimisSource Source = dmsOneOffDepreciation;
    TDeMinimisState State = dmtEstimated;
    TDateTime GrantDate = 0;
    QString Grantor;
    QString LegalBasis;
    QString AidForm;
    qint32 AssetId = 0;
    QString AssetName; // the asset of a one-off depreciation, else the description of the aid
    Currency InitialValue;
    Currency OneOffAmount;
    TDateTime OneOffMonth = 0;
    Currency StandardRate;
    Currency TaxRate;
    Currency DiscountRate;
    Currency ValuePln;
    double EuroRate = 0;
    QString CertificateNo;
    TDateTime CertificateDate = 0;
    bool OfficeNotified = false;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;
    qint32 HolidayOwnerId = 0;
    TDateTime HolidayMonth = 0; // its first day
    TDeMinimisGrantDateMode DateMode = gdmFirstDay;
    TDateTime PaymentDate = 0;
};
using TDeMinimisAids = QList<TDeMinimisAid>;

struct TDeMinimisReminders {
    qint32 CertificateCount = 0;
    qint32 NoticeCount = 0;
    QString Text;
    qint32 Count() const { return CertificateCount + NoticeCount; }
    QString StatusText() const;
};

// The NBP average euro rate of a day, 0 when there is none.
using TEuroRateFunc = std::function<double(TDateTime ADate)>;

// "12 345,67"
QString DeMinimisAmountText(Currency AAmount);
// To the grosz, halves away from zero.
Currency DeMinimisRoundAmount(double AValue);

class TDeMinimisRules {
public:
    static constexpr double LimitEur = 300000;
    static constexpr int WindowMonths = 36;
    static constexpr double ProposedTaxRate = 32;
    static constexpr int GrantDay = 20;
    static constexpr int CertificateReminderDays = 30;

    static bool IsContributionHoliday(const TDeMinimisAid& AAid);
    static bool CountsTowardsLimit(const TDeMinimisAid& AAid);
    static bool NeedsOfficeNotice(const TDeMinimisAid& AAid);
    static Currency ValueEur(const TDeMinimisAid& AAid);
    static TDeMinimisAid Normalize(const TDeMinimisAid& AAid);
    // The first failing check's message; empty when the aid is valid.
    static QString Validate(const TDeMinimisAid& AAid);

    // The 20th of the month after ADate's month.
    static TDateTime GrantDateForMonth(TDateTime ADate);
    static TDateTime HolidayGrantDate(TDateTime AMonth, bool AFromPayment, TDateTime APaymentDate);
    // 36 calendar months before ADate (the last day of a shorter month).
    static TDateTime WindowStart(TDateTime ADate);

    static Currency UsedEurInThreeYears(const TDeMinimisAids& AAids, TDateTime ADate, qint32 AExceptId);
    static TDeMinimisAids AidsInThreeYears(const TDeMinimisAids& AAids, const TDeMinimisAid& AAid);
    static TDeMinimisAids OtherAidsOfAsset(const TDeMinimisAids& AAids, const TDeMinimisAid& AAid);
    static TDeMinimisReminders Reminders(const TDeMinimisAids& AAids, TDateTime AToday);

    static Currency OneOffAidValue(Currency ABase, Currency AOneOff, TDateTime AMonth, double AStandardRate, double ATaxRate,
                                   double ADiscountRate);
    static TDeMinimisAid AidFromAsset(const TFixedAsset& AAsset, double AFallbackDiscountRate);
    static QString AssetInfoText(const TDeMinimisAids& AAids, const TFixedAsset& AAsset, const TEuroRateFunc& AEuroRate,
                                 TDateTime AToday);
};
