/*
 * Works out how much de minimis aid a company has used and what a one-off depreciation is worth as
 * aid. An entry is cleaned by Normalize and checked by Validate; its zloty value is turned into
 * euro by ValueEur and added up over a rolling three-year window. AidFromAsset drafts an entry
 * from an asset card, and AssetInfoText joins that draft, or the stored entry, with the window
 * total into one line for the user. The rules keep no state of their own: entries, dates and the
 * euro rate lookup come in as arguments.
 */
#include "assets/register/uDeMinimis.h"

#include "assets/register/uFixedAsset.h"
#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <cmath>

namespace {

TDateTime DmFirstOfMonth(TDateTime ADate)
{
    const QDate d = ToQDate(ADate);
    return EncodeDate(d.year(), d.month(), 1);
}

QString DmLimitText() { return DeMinimisAmountText(Currency::FromInt(300000)); }

} // namespace

// The code follows the order of the enumerators, while DeMinimisSourceFromCode lists the numbers
// by hand. Reordering or inserting an enumerator would change the meaning of codes already in use.
int DeMinimisSourceCode(TDeMinimisSource AValue) { return static_cast<int>(AValue) + 1; }

QString DeMinimisSourceText(TDeMinimisSource AValue)
{
    switch (AValue) {
    case dmsOneOffDepreciation: return QStringLiteral("Jednorazowa amortyzacja");
    case dmsOther: return QStringLiteral("Inna pomoc de minimis");
    case dmsNonDeMinimis: return QStringLiteral("Pomoc inna niż de minimis");
    case dmsContributionHoliday: return QStringLiteral("Wakacje składkowe (ZUS)");
    }
    return {};
}

TDeMinimisSource DeMinimisSourceFromCode(int ACode)
{
    switch (ACode) {
    case 1: return dmsOneOffDepreciation;
    case 3: return dmsNonDeMinimis;
    case 4: return dmsContributionHoliday;
    // Code 2 has no case of its own: it is dmsOther, the same value that unknown codes get.
    default: return dmsOther;
    }
}

int DeMinimisStateCode(TDeMinimisState AValue) { return static_cast<int>(AValue) + 1; }

QString DeMinimisStateText(TDeMinimisState AValue)
{
    switch (AValue) {
    case dmtEstimated: return QStringLiteral("wyliczona w programie");
    case dmtConfirmed: return QStringLiteral("potwierdzona zaświadczeniem");
    case dmtCancelled: return QStringLiteral("anulowana");
    }
    return {};
}

TDeMinimisState DeMinimisStateFromCode(int ACode)
{
    return ACode == 2 ? dmtConfirmed : ACode == 3 ? dmtCancelled : dmtEstimated;
}

int DeMinimisGrantDateModeCode(TDeMinimisGrantDateMode AValue) { return static_cast<int>(AValue) + 1; }

QString DeMinimisGrantDateModeText(TDeMinimisGrantDateMode AValue)
{
    return AValue == gdmPayment ? QStringLiteral("dzień zapłaty składek") : QStringLiteral("pierwszy dzień miesiąca");
}

TDeMinimisGrantDateMode DeMinimisGrantDateModeFromCode(int ACode) { return ACode == 2 ? gdmPayment : gdmFirstDay; }

// Joins the counts that are not zero, and is empty when both are. With 2 and 1 it gives "de
// minimis bez zaświadczenia: 2, anulowana - powiadom urząd: 1"; the "de minimis: " prefix appears
// only when the notices stand alone.
QString TDeMinimisReminders::StatusText() const
{
    QString r;
    if (CertificateCount > 0)
        r = Format(QStringLiteral("de minimis bez zaświadczenia: %d"), CertificateCount);
    if (NoticeCount > 0)
        r += (r.isEmpty() ? QStringLiteral("de minimis: ") : QStringLiteral(", "))
             + Format(QStringLiteral("anulowana - powiadom urząd: %d"), NoticeCount);
    return r;
}

QString DeMinimisAmountText(Currency AAmount) { return FormatCurr(QStringLiteral("#,##0.00"), AAmount); }

Currency DeMinimisRoundAmount(double AValue) { return Currency::FromDouble(RoundTo(AValue, -2, TRoundingMode::HalfAwayFromZero)); }

bool TDeMinimisRules::IsContributionHoliday(const TDeMinimisAid& AAid) { return AAid.Source == dmsContributionHoliday; }

bool TDeMinimisRules::CountsTowardsLimit(const TDeMinimisAid& AAid)
{
    return AAid.State != dmtCancelled && AAid.Source != dmsNonDeMinimis;
}

bool TDeMinimisRules::NeedsOfficeNotice(const TDeMinimisAid& AAid)
{
    // Only a cancelled aid that already has a certificate matters here: without a number there is
    // nothing to correct at the office.
    return AAid.State == dmtCancelled && !AAid.CertificateNo.trimmed().isEmpty() && !AAid.OfficeNotified;
}

Currency TDeMinimisRules::ValueEur(const TDeMinimisAid& AAid)
{
    // Without a rate the result is 0 instead of a division by zero. With a rate, 10 000 zł at 4.25
    // gives 2 352,94 euro.
    return AAid.EuroRate > 0 ? DeMinimisRoundAmount(AAid.ValuePln.ToDouble() / AAid.EuroRate) : Currency();
}

// Returns a cleaned copy: texts trimmed, dates without time, the value to the grosz. It does not
// judge the data; that is left to Validate.
TDeMinimisAid TDeMinimisRules::Normalize(const TDeMinimisAid& AAid)
{
    TDeMinimisAid a = AAid;
    a.Grantor = a.Grantor.trimmed();
    a.LegalBasis = a.LegalBasis.trimmed();
    a.AidForm = a.AidForm.trimmed();
    a.AssetName = a.AssetName.trimmed();
    a.CertificateNo = a.CertificateNo.trimmed();
    a.Notes = a.Notes.trimmed();
    a.GrantDate = DateOf(a.GrantDate);
    a.CertificateDate = DateOf(a.CertificateDate);
    a.ValuePln = a.ValuePln.Round(2, TRoundingMode::HalfAwayFromZero);
    if (IsContributionHoliday(a)) {
        if (a.HolidayMonth > 0)
            a.HolidayMonth = DmFirstOfMonth(a.HolidayMonth);
        a.PaymentDate = DateOf(a.PaymentDate);
    } else {
        // The holiday fields mean nothing for other sources, so values left over from an earlier
        // choice of source are reset to their defaults.
        a.HolidayOwnerId = 0;
        a.HolidayMonth = 0;
        a.PaymentDate = 0;
        a.DateMode = gdmFirstDay;
    }
    return a;
}

QString TDeMinimisRules::Validate(const TDeMinimisAid& AAid)
{
    const bool oneOff = AAid.Source == dmsOneOffDepreciation;
    if (AAid.GrantDate <= 0)
        return QStringLiteral("Podaj dzień udzielenia pomocy.");
    if (AAid.Grantor.trimmed().isEmpty())
        return QStringLiteral("Podaj podmiot udzielający pomocy (np. Naczelnik Urzędu Skarbowego w ...).");
    if (AAid.AssetName.trimmed().isEmpty())
        return oneOff ? QStringLiteral("Podaj środek trwały, którego dotyczy odpis.")
                      : QStringLiteral("Opisz pomoc (np. dotacja na szkolenia z PUP).");
    if (AAid.ValuePln < Currency())
        return QStringLiteral("Wartość pomocy nie może być ujemna.");
    if (IsContributionHoliday(AAid) && AAid.HolidayMonth <= 0)
        return QStringLiteral("Wakacje składkowe - podaj miesiąc zwolnienia ze składek.");
    // Two exceptions to the required rate: aid other than de minimis never needs it, and a
    // contribution holiday needs it only once it is confirmed.
    if (AAid.EuroRate <= 0 && AAid.Source != dmsNonDeMinimis && (!IsContributionHoliday(AAid) || AAid.State == dmtConfirmed))
        return QStringLiteral("Podaj średni kurs euro NBP z dnia udzielenia pomocy.");
    // These amounts and rates are the inputs of OneOffAidValue, so they are required only for a
    // one-off depreciation.
    if (oneOff) {
        const Currency hundred = Currency::FromInt(100);
        if (AAid.OneOffAmount <= Currency() || AAid.OneOffAmount > AAid.InitialValue)
            return QStringLiteral("Kwota jednorazowego odpisu musi być większa od zera i nie większa niż wartość początkowa.");
        if (AAid.StandardRate <= Currency() || AAid.StandardRate > hundred)
            return QStringLiteral("Podaj stawkę amortyzacji z wykazu (%), np. 20.");
        if (AAid.TaxRate <= Currency() || AAid.TaxRate > hundred)
            return QStringLiteral("Podaj stawkę podatku (%), np. 32 (skala) albo 19 (podatek liniowy).");
        if (AAid.DiscountRate <= Currency() || AAid.DiscountRate > Currency::FromInt(50))
            return QStringLiteral("Podaj stopę referencyjną (%) z dnia udzielenia pomocy - komunikat UOKiK (stopa bazowa KE + 1 pkt proc.).");
    }
    if (AAid.State == dmtConfirmed && AAid.CertificateNo.trimmed().isEmpty())
        return QStringLiteral("Pomoc potwierdzona zaświadczeniem - podaj numer zaświadczenia.");
    return {};
}

TDateTime TDeMinimisRules::GrantDateForMonth(TDateTime ADate)
{
    // addMonths cuts the day to the length of the target month, so 31 January leads to February
    // and not to March. The result is then 20 February.
    const QDate next = ToQDate(ADate).addMonths(1);
    return EncodeDate(next.year(), next.month(), GrantDay);
}

TDateTime TDeMinimisRules::HolidayGrantDate(TDateTime AMonth, bool AFromPayment, TDateTime APaymentDate)
{
    if (AMonth <= 0)
        return 0;
    if (!AFromPayment)
        return DmFirstOfMonth(AMonth);
    // In payment mode, while the payment day is unknown, the 20th of the following month stands in
    // for it.
    return APaymentDate > 0 ? DateOf(APaymentDate) : GrantDateForMonth(AMonth);
}

TDateTime TDeMinimisRules::WindowStart(TDateTime ADate)
{
    return DateTimeFromQDate(ToQDate(ADate).addMonths(-WindowMonths));
}

Currency TDeMinimisRules::UsedEurInThreeYears(const TDeMinimisAids& AAids, TDateTime ADate, qint32 AExceptId)
{
    const TDateTime day = DateOf(ADate);
    const TDateTime from = WindowStart(day);
    Currency sum;
    // The window is open at its start and closed at its end. For 15.06.2025 it starts at
    // 15.06.2022: aid granted on that day no longer counts, aid of 16.06.2022 does, and so does
    // aid granted on 15.06.2025 itself. AExceptId 0 excludes nothing.
    for (const TDeMinimisAid& a : AAids)
        if (CountsTowardsLimit(a) && (AExceptId == 0 || a.Id != AExceptId) && DateOf(a.GrantDate) > from && DateOf(a.GrantDate) <= day)
            sum += ValueEur(a);
    return sum;
}

// Picks entries by the same window as UsedEurInThreeYears, but always leaves out those sharing
// AAid's Id. For an unsaved AAid with Id 0, other entries with Id 0 are therefore skipped too.
TDeMinimisAids TDeMinimisRules::AidsInThreeYears(const TDeMinimisAids& AAids, const TDeMinimisAid& AAid)
{
    const TDateTime day = DateOf(AAid.GrantDate);
    const TDateTime from = WindowStart(day);
    TDeMinimisAids r;
    for (const TDeMinimisAid& a : AAids)
        if (a.Id != AAid.Id && CountsTowardsLimit(a) && DateOf(a.GrantDate) > from && DateOf(a.GrantDate) <= day)
            r.append(a);
    return r;
}

TDeMinimisAids TDeMinimisRules::OtherAidsOfAsset(const TDeMinimisAids& AAids, const TDeMinimisAid& AAid)
{
    TDeMinimisAids r;
    // Entries without an asset share the id 0 and would otherwise all match one another.
    if (AAid.AssetId <= 0)
        return r;
    // Unlike the limit, this list also takes aid other than de minimis; only cancelled entries are
    // dropped.
    for (const TDeMinimisAid& a : AAids)
        if (a.Id != AAid.Id && a.State != dmtCancelled && a.AssetId == AAid.AssetId)
            r.append(a);
    return r;
}

TDeMinimisReminders TDeMinimisRules::Reminders(const TDeMinimisAids& AAids, TDateTime AToday)
{
    TDeMinimisReminders r;
    QString certificates, notices;
    const TDateTime today = DateOf(AToday);
    for (const TDeMinimisAid& a : AAids) {
        // The reminder starts on the 31st day after the grant: aid of 01.03 is still silent on
        // 31.03 and is listed from 01.04. The two branches cannot both apply to one entry, since
        // this one needs the estimated state and the other the cancelled one.
        if (a.Source != dmsNonDeMinimis && a.State == dmtEstimated && a.GrantDate > 0 && DateOf(a.GrantDate) + CertificateReminderDays < today) {
            ++r.CertificateCount;
            certificates += QStringLiteral("\r\n")
                            + Format(QStringLiteral("- %s (udzielona %s, ok. %s zł) - %s"), a.AssetName, DateToText(a.GrantDate),
                                     DeMinimisAmountText(a.ValuePln),
                                     IsContributionHoliday(a)
                                         ? QStringLiteral("wpisz numer i datę zaświadczenia o pomocy de minimis z ZUS (PUE/eZUS)")
                                         : QStringLiteral("wniosek o zaświadczenie do urzędu skarbowego"));
        } else if (NeedsOfficeNotice(a)) {
            ++r.NoticeCount;
            notices += QStringLiteral("\r\n")
                       + Format(QStringLiteral("- %s - pomoc anulowana (np. zwrot środka trwałego), a urząd wydał zaświadczenie nr %s - "
                                               "powiadom urząd o korekcie"),
                                a.AssetName, a.CertificateNo);
        }
    }
    // Notices are placed before certificates whatever the order of the entries; trimming removes
    // the line break that each item starts with.
    r.Text = (notices + certificates).trimmed();
    return r;
}

// The aid is the tax rate times the gain from deducting earlier: the discounted one-off stream
// minus the discounted standard stream. Both deduct the same base in total, so at a discount rate
// of 0 the result is 0. Rates are yearly percentages, and a missing base, one-off amount,
// depreciation rate or tax rate gives 0.
Currency TDeMinimisRules::OneOffAidValue(Currency ABase, Currency AOneOff, TDateTime AMonth, double AStandardRate, double ATaxRate,
                                         double ADiscountRate)
{
    if (ABase <= Currency() || AOneOff <= Currency() || AStandardRate <= 0 || ATaxRate <= 0)
        return {};
    const double v = ABase.ToDouble();
    const double j = std::min(AOneOff.ToDouble(), v);
    // Percent per year to a fraction per month: 6 becomes 0.005.
    const double r = ADiscountRate / 1200;
    const auto factor = [r](int k) { return std::pow(1 + r, -k); };
    // Number of months in the standard stream: a rate of 20% gives 1200 / 20 = 60. The lower bound
    // of 1 protects the division by n below.
    const int n = std::max<std::int64_t>(1, RoundToInt64(1200 / AStandardRate, TRoundingMode::HalfEven));
    double standard = 0;
    for (int k = 1; k <= n; ++k)
        standard += v / n * factor(k);
    // The one-off amount falls in month 0 and is not discounted, while the standard stream starts
    // at month 1.
    double oneOff = j;
    if (v - j > 0) {
        double rest = v - j;
        const double monthly = v * AStandardRate / 1200;
        int month = 1;
        if (AMonth > 0)
            month = ToQDate(AMonth).month();
        // What the one-off leaves over is written off from January of the next year, counted from
        // the one-off month. For March k starts at 10, for December at 1; without a month January
        // is assumed, which gives 12.
        int k = 13 - month;
        // The standard monthly amount can be too small to ever use the rest up: the stream has n months at most.
        for (int pass = 0; rest > 0.004 && pass < n + 12; ++pass, ++k) {
            // The last instalment is cut to what is left. With a base of 100 000, a one-off of 60
            // 000 and a rate of 20%, the monthly amount is 1 666.67 and the remaining 40 000 takes
            // 24 months.
            const double w = std::min(monthly, rest);
            oneOff += w * factor(k);
            rest -= w;
        }
    }
    const Currency value = DeMinimisRoundAmount(ATaxRate / 100 * (oneOff - standard));
    // A one-off that brings no gain over the standard stream counts as no aid, not as negative
    // aid.
    return value < Currency() ? Currency() : value;
}

// Drafts an estimated entry from the card, without an Id or a euro rate. The order matters: the
// one-off month gives the grant date, the grant date selects the discount rate, and the value
// needs all the fields set before it.
TDeMinimisAid TDeMinimisRules::AidFromAsset(const TFixedAsset& AAsset, double AFallbackDiscountRate)
{
    TDeMinimisAid a;
    a.CompanyId = AAsset.CompanyId;
    a.AssetId = AAsset.Id;
    a.Source = dmsOneOffDepreciation;
    a.State = dmtEstimated;
    a.AssetName = AAsset.Caption();
    a.InitialValue = AAsset.DepreciationBase();
    a.OneOffAmount = AAsset.OneOffValue();
    a.OneOffMonth = AAsset.FirstDepreciationMonth();
    a.StandardRate = AAsset.Rate;
    a.TaxRate = Currency::FromDouble(ProposedTaxRate);
    a.GrantDate = GrantDateForMonth(a.OneOffMonth);
    const double rate = RoundTo(DeMinimisDiscountRateAt(CurrentDeMinimisRates(), a.GrantDate), -4, TRoundingMode::HalfEven);
    // A rate of 0 is taken as none known for that day, and the caller's fallback is used.
    a.DiscountRate = Currency::FromDouble(rate != 0 ? rate : AFallbackDiscountRate);
    a.Grantor = QStringLiteral("Naczelnik Urzędu Skarbowego właściwy dla podatku dochodowego");
    a.LegalBasis = QStringLiteral("art. 22k ust. 7-13 ustawy z dnia 26 lipca 1991 r. o podatku dochodowym od osób fizycznych; "
                                  "rozporządzenie Komisji (UE) 2023/2831 z dnia 13 grudnia 2023 r.");
    a.AidForm = QStringLiteral("ulga podatkowa - jednorazowy odpis amortyzacyjny");
    a.ValuePln = OneOffAidValue(a.InitialValue, a.OneOffAmount, a.OneOffMonth, a.StandardRate.ToDouble(), a.TaxRate.ToDouble(),
                                a.DiscountRate.ToDouble());
    return a;
}

// Builds the line in two steps: first the aid and its euro rate are settled, then the three-year
// total is added if a rate is available. It is empty for other depreciation methods, for returned
// assets, and for cards without a base or a first month.
QString TDeMinimisRules::AssetInfoText(const TDeMinimisAids& AAids, const TFixedAsset& AAsset, const TEuroRateFunc& AEuroRate,
                                       TDateTime AToday)
{
    if (AAsset.Method != dmOneOffDeMinimis || AAsset.DisposalKind == dkReturn || AAsset.DepreciationBase() <= Currency()
        || AAsset.FirstDepreciationMonth() <= 0)
        return {};
    TDeMinimisAid aid = AidFromAsset(AAsset, 0);
    bool stored = false;
    // A stored entry takes precedence over the estimate, since its figures may have been corrected
    // or confirmed. Cancelled ones are passed over, and the first match wins. A card not yet saved
    // has no Id to look up.
    if (AAsset.Id > 0)
        for (const TDeMinimisAid& a : AAids)
            if (a.Source == dmsOneOffDepreciation && a.AssetId == AAsset.Id && CountsTowardsLimit(a)) {
                aid = a;
                stored = true;
                break;
            }
    QString rateNote;
    if (aid.EuroRate <= 0 && AEuroRate) {
        aid.EuroRate = AEuroRate(aid.GrantDate);
        // A grant date still ahead can have no rate yet, so today's is used and the text says so.
        // For a past date no substitute is taken.
        if (aid.EuroRate == 0 && DateOf(AToday) < DateOf(aid.GrantDate)) {
            aid.EuroRate = AEuroRate(AToday);
            rateNote = QStringLiteral(", kurs euro z dziś");
        }
    }
    // The aid itself is left out by its Id because its value is added separately below. A draft
    // has Id 0, so nothing is left out for it.
    const Currency used = UsedEurInThreeYears(AAids, aid.GrantDate, aid.Id);
    QString r = Format(QStringLiteral("De minimis: pomoc z odpisu %s %s zł (dzień udzielenia %s%s)"),
                       stored ? QStringLiteral("z rejestru") : QStringLiteral("ok."), DeMinimisAmountText(aid.ValuePln),
                       DateToText(aid.GrantDate), rateNote);
    // Without a rate this aid cannot be added to the total, so only the other aid is set against
    // the limit.
    if (aid.EuroRate <= 0)
        return r
               + Format(QStringLiteral("; inna pomoc w 3 latach: %s euro z %s euro limitu (wartość tej pomocy w euro - po podaniu kursu)."),
                        DeMinimisAmountText(used), DmLimitText());
    const Currency eur = ValueEur(aid);
    const Currency total = used + eur;
    const Currency limit = Currency::FromInt(300000);
    r += Format(QStringLiteral(" = %s euro; w 3 latach z tą pomocą %s euro z %s euro, pozostanie %s euro."), DeMinimisAmountText(eur),
                DeMinimisAmountText(total), DmLimitText(), DeMinimisAmountText(limit - total));
    // Reaching exactly 300 000 euro is still within the limit.
    if (total > limit)
        r += QStringLiteral(" PRZEKROCZONY LIMIT - odpis jednorazowy de minimis w tej wysokości nie przysługuje.");
    return r;
}
