/*
 * Decides whether a version of VAT settings may be saved or deleted, judging it against the
 * company's other versions and the turnover data in the context. The checks run in a fixed order
 * and the first finding is returned, so the order sets which message the user sees and every later
 * check may rely on the earlier ones. The result is a success, a warning, an error, or an error
 * marked as locked together with the deadline that has passed. Nothing is stored here: the
 * versions come in as a list, and the walk-back helpers find how long a method has been in use.
 */
#include "vat/register/uVatSettingsValidation.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "refdata/calendar/uTaxCalendar.h"
#include "vat/register/uTaxOffices.h"

#include <QDate>
#include <QRegularExpression>

namespace {

using K = TStatusKind;
using F = TVatSettingsField;

// Adds calendar months and drops the time of day. The callers compare the result with first days
// of months, so a period of 12 months ends exactly at a month start.
TDateTime VsvAddMonths(TDateTime ADay, int AMonths)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    // Counting months from year 0 with January as 0 lets one division carry the year. 31 January
    // 2024 plus 1 gives 24288 + 0 + 1 = 24289, which is year 2024, remainder 1, so February.
    const int total = y * 12 + (m - 1) + AMonths;
    y = total / 12;
    m = total % 12 + 1;
    // A day the target month lacks is cut to its last day: 31 January 2024 plus one month is 29
    // February.
    const int last = QDate(y, m, 1).daysInMonth();
    return EncodeDate(y, m, d > last ? last : d);
}

int VsvDay(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return d;
}

int VsvYear(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

TVatValidationResult VsvError(F AField, const QString& AMessage) { return TVatValidationResult::Create(K::skError, AField, AMessage); }

TVatValidationResult VsvWarning(F AField, const QString& AMessage)
{
    return TVatValidationResult::Create(K::skWarning, AField, AMessage);
}

// Walks back through the versions in force on the day before each start while AContinues holds.
template <typename Pred>
TDateTime VsvWalkBack(const TVatSettingsList& AVersions, int AIndex, qint32 AExceptId, Pred AContinues, bool& ARanPastFirst)
{
    // The flag tells the two ways of stopping apart: running out of earlier versions, or meeting
    // one that doesn't continue. The version at AIndex is taken as the start without being tested,
    // so the caller must know that it qualifies.
    ARanPastFirst = false;
    TDateTime since = DateOf(AVersions[static_cast<size_t>(AIndex)].ValidFrom);
    for (;;) {
        // Dates count in days, so since - 1 is the day before. With starts on 1 January 2023 and 1
        // January 2024, the walk from the second looks at 31 December 2023, finds the first, then
        // looks at 31 December 2022 and runs past it. AExceptId leaves out the version being
        // edited, whose stored form is about to be replaced.
        const int j = TVatSettingsArrayHelper::IndexAt(AVersions, since - 1, AExceptId);
        if (j < 0) {
            ARanPastFirst = true;
            return since;
        }
        const TVatSettings& earlier = AVersions[static_cast<size_t>(j)];
        if (!AContinues(earlier))
            return since;
        // IndexAt gives a start before the day, so the walk always moves back and ends.
        since = DateOf(earlier.ValidFrom);
    }
}

} // namespace

TVatSettingsContext TVatSettingsContext::Create(TDateTime AToday)
{
    TVatSettingsContext c;
    c.Today = AToday;
    return c;
}

TVatValidationResult TVatValidationResult::Create(TStatusKind AKind, TVatSettingsField AField, const QString& AMessage, bool ALocked,
                                                  TDateTime ADeadline)
{
    TVatValidationResult r;
    r.Kind = AKind;
    r.Field = AField;
    r.Message = AMessage;
    r.Locked = ALocked;
    r.Deadline = ADeadline;
    return r;
}

// ---- helpers --------------------------------------------------------------------------------------------

TDateTime VatMonthDeadline(int AYear, int AMonth) { return TaxDeadline(static_cast<uint16_t>(AYear), AMonth + 1, 25); }

TDateTime VatSettlementDeadline(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    // The deadline is on the 25th of the month after ADate, so for December VatMonthDeadline
    // passes month 13 and relies on TaxDeadline to carry it into the next year.
    return VatMonthDeadline(y, m);
}

TDateTime QuarterlyNoticeDeadline(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    // Any date leads to the second month of its quarter: 10 June gives 1 April, so m is 4 and the
    // deadline is asked for 25 May.
    DecodeDate(QuarterFirstDay(DateOf(ADate)), y, m, d);
    return TaxDeadline(static_cast<uint16_t>(y), m + 1, 25);
}

QString FormatWholeZloty(Currency AAmount)
{
    // The space is set explicitly and groszy are rounded half away from zero, so 1234567.50 is
    // shown as "1 234 568 zł".
    TFormatSettings s = TFormatSettings::Polish();
    s.ThousandSeparator = u' ';
    return FormatCurr(QStringLiteral("#,##0"), AAmount.Round(0, TRoundingMode::HalfAwayFromZero), s) + QStringLiteral(" zł");
}

QString VatSettingsLockedMessage(const QString& AMessage, TDateTime ADeadline)
{
    return Format(QStringLiteral("%s Termin minął %s - zmianę może odblokować administrator, podając powód."), AMessage,
                  DateToText(ADeadline));
}

bool IsTaxOfficeCodeFormat(const QString& AText)
{
    // Only the shape is tested here, and failing it is an error; what TaxOfficeCodeWarning reports
    // about the code is merely a warning.
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}$"));
    return re.match(AText).hasMatch();
}

TDateTime CashMethodSince(const TVatSettingsList& AVersions, int AIndex, qint32 AExceptId)
{
    bool pastFirst = false;
    // A version that isn't an active taxpayer breaks the run even if its cash flag is set. Running
    // past the first version is ignored, so the first recorded start then counts as the beginning.
    return VsvWalkBack(
        AVersions, AIndex, AExceptId, [](const TVatSettings& S) { return S.CashMethod && S.Status == TVatPayerStatus::vpsActive; },
        pastFirst);
}

TDateTime QuarterlySince(const TVatSettingsList& AVersions, int AIndex, qint32 AExceptId)
{
    bool pastFirst = false;
    const TDateTime since = VsvWalkBack(
        AVersions, AIndex, AExceptId,
        [](const TVatSettings& S) {
            // Normalized first, so that leftover values in a stored version don't decide. Quarters
            // settled under the cash method don't count towards this run.
            const TVatSettings n = S.Normalized();
            return n.IsActiveTaxpayer() && n.Period == TVatPeriod::vpQuarterly && !n.CashMethod;
        },
        pastFirst);
    // When the run reaches the oldest version, quarterly settlement may have begun before the
    // records did. The 0 says the start is unknown, and the caller then skips the 12-month
    // warning.
    return pastFirst ? 0 : since;
}

// ---- the check ------------------------------------------------------------------------------------------

TVatValidationResult ValidateVatSettings(const TVatSettings& ASettings, const TVatSettings& AOld, const TVatSettingsList& AVersions,
                                         const TVatSettingsContext& AContext)
{
    const TDateTime today = DateOf(AContext.Today);

    // 1-3: the start date and duplicates
    if (!ASettings.HasValidFrom())
        return VsvError(F::vsfValidFrom, QStringLiteral("Podaj datę, od której obowiązują ustawienia VAT."));
    // From here on the start is known to be the first of a month, which the month arithmetic and
    // the start - 1 lookups below build on.
    if (VsvDay(ASettings.ValidFrom) != 1)
        return VsvError(F::vsfValidFrom, QStringLiteral("Ustawienia VAT obowiązują od pierwszego dnia miesiąca - okres rozliczeniowy "
                                                        "zaczyna się od początku miesiąca."));
    const TVatSettings n = ASettings.Normalized();
    const TDateTime start = n.ValidFrom;
    // The version being edited is skipped by its id so that it doesn't clash with itself; dates
    // are compared without the time of day.
    for (const TVatSettings& v : AVersions)
        if (v.Id != n.Id && DateOf(v.ValidFrom) == start)
            return VsvError(F::vsfValidFrom, Format(QStringLiteral("Ustawienia VAT od %s już istnieją - zmień je zamiast dodawać nowe."),
                                                    DateToText(start)));

    // 4-6: tax office and registration
    if (!n.TaxOfficeCode.isEmpty() && !IsTaxOfficeCodeFormat(n.TaxOfficeCode))
        return VsvError(F::vsfTaxOfficeCode, QStringLiteral("Kod urzędu skarbowego to 4 cyfry, np. 1471."));
    const bool active = n.IsActiveTaxpayer();
    if (active && n.TaxOfficeCode.isEmpty())
        return VsvError(F::vsfTaxOfficeCode,
                        QStringLiteral("Podaj kod urzędu skarbowego - jest wymagany w pliku JPK_V7 (KodUrzedu)."));
    // Registration may fall anywhere in the starting month. For a start on 1 March the limit is 1
    // April minus a day, so 31 March passes and 1 April is refused. A missing date, 0, is not
    // checked.
    if (active && n.VatRegistrationDate != 0 && n.VatRegistrationDate > VsvAddMonths(start, 1) - 1)
        return VsvError(F::vsfRegistrationDate,
                        Format(QStringLiteral("Data rejestracji VAT (%s) jest późniejsza niż początek obowiązywania ustawień czynnego "
                                              "podatnika."),
                               DateToText(n.VatRegistrationDate)));

    // The predecessor is the version in force on the day before the start. Without the exception
    // for n.Id, an edited version moved to a later date could be found as its own predecessor.
    const int pIndex = TVatSettingsArrayHelper::IndexAt(AVersions, start - 1, n.Id);
    const bool hasP = pIndex >= 0;
    // Without a predecessor p holds only defaults, so it must be read behind pActive or
    // previousCash.
    const TVatSettings p = hasP ? AVersions[static_cast<size_t>(pIndex)].Normalized() : TVatSettings();
    const bool pActive = hasP && p.IsActiveTaxpayer();
    const bool previousCash = pActive && p.CashMethod;
    // Missing sales data or a zero limit counts as not over the limit, and sales exactly equal to
    // the limit are still within it.
    const bool overLimit = AContext.HasPreviousYearData && AContext.SmallTaxpayerLimit > Currency()
                           && AContext.PreviousYearSales > AContext.SmallTaxpayerLimit;
    // One date field serves four notices: choosing or leaving the cash method, and choosing or
    // leaving quarterly settlement. Which deadline applies depends on the change found.
    const TDateTime notice = n.CashMethodNoticeDate;
    const bool quarterly = n.Period == TVatPeriod::vpQuarterly;

    // 7-14: period and cash method of an active VAT payer
    if (active) {
        if (quarterly) {
            if (!IsQuarterFirstDay(start))
                return VsvError(F::vsfValidFrom, QStringLiteral("Rozliczenie kwartalne zaczyna się od pierwszego dnia kwartału (1 stycznia, "
                                                                "kwietnia, lipca lub października)."));
            if (n.VatRegistrationDate != 0) {
                // The twelve months run from the first day of the registration month. Registration
                // on 15 March 2024 gives 1 March 2025, so a quarterly start on 1 January 2025 is
                // refused.
                const TDateTime limit = VsvAddMonths(MonthFirstDay(n.VatRegistrationDate), 12);
                if (limit > start) {
                    // Adding two months before taking the quarter start rounds up to a full
                    // quarter: 1 March 2025 becomes 1 May and then 1 April, while 1 April 2025
                    // becomes 1 June and stays 1 April.
                    const TDateTime earliest = QuarterFirstDay(VsvAddMonths(limit, 2));
                    return VsvError(F::vsfPeriod,
                                    Format(QStringLiteral("Przez 12 miesięcy od miesiąca rejestracji VAT (%s) rozlicza się miesięcznie - "
                                                          "rozliczenie kwartalne najwcześniej od %s, a ustawienia obowiązują od %s."),
                                           DateToText(n.VatRegistrationDate), DateToText(earliest), DateToText(start)));
                }
            }
            if (overLimit)
                return VsvError(F::vsfPeriod, Format(QStringLiteral("Sprzedaż brutto z poprzedniego roku (%s) przekroczyła limit małego "
                                                                    "podatnika %s - rozliczenie kwartalne nie przysługuje."),
                                                     FormatWholeZloty(AContext.PreviousYearSales),
                                                     FormatWholeZloty(AContext.SmallTaxpayerLimit)));
        } else if (pActive && p.Period == TVatPeriod::vpQuarterly && !IsQuarterFirstDay(start)) {
            // A quarter begun quarterly must be finished: after a quarterly version, a monthly
            // start on 1 March is refused and one on 1 April is accepted.
            return VsvError(F::vsfValidFrom, QStringLiteral("Powrót do rozliczenia miesięcznego jest możliwy od początku kwartału - kwartał "
                                                            "rozliczony kwartalnie musi zostać zakończony."));
        }
        if (n.CashMethod) {
            if (quarterly && overLimit)
                return VsvError(F::vsfCashMethod,
                                Format(QStringLiteral("Metoda kasowa przysługuje tylko małemu podatnikowi (limit %s sprzedaży brutto)."),
                                       FormatWholeZloty(AContext.SmallTaxpayerLimit)));
            // A version that continues the cash method needs no notice.
            if (quarterly && !previousCash && notice == 0)
                return VsvError(F::vsfCashMethodNoticeDate, QStringLiteral("Podaj datę pisemnego zawiadomienia urzędu skarbowego o wyborze "
                                                                           "metody kasowej."));
            // The notice must come before the start, so for 1 April the last good day is 31 March.
            // Quarterly settlement without the cash method has a later deadline, checked further
            // down.
            if (quarterly && !previousCash && notice >= start)
                return VsvError(F::vsfCashMethodNoticeDate,
                                Format(QStringLiteral("Zawiadomienie o metodzie kasowej trzeba złożyć najpóźniej %s (ostatni dzień "
                                                      "miesiąca przed okresem) - metody nie stosuje się wstecz."),
                                       DateToText(start - 1)));
            // The notice checks above apply only to quarterly settlement, so a monthly cash
            // version gets this message about the period and not one about a missing notice.
            if (!quarterly)
                return VsvError(F::vsfPeriod, QStringLiteral("Przy metodzie kasowej deklaracja VAT jest kwartalna - wybierz okres kwartalny "
                                                             "(JPK_V7K)."));
        }
    }

    // 15-18: leaving the cash method; over the small-taxpayer limit it ends at the next quarter
    if (previousCash && !(active && n.CashMethod)) {
        // This block also covers a taxpayer who stops being active, since that ends the cash
        // method just as clearing the flag does.
        if (!IsQuarterFirstDay(start))
            return VsvError(F::vsfValidFrom, QStringLiteral("Rezygnacja z metody kasowej obowiązuje od początku kwartału."));
        // Over the limit the right to the method is lost rather than given up, so neither the 12
        // months nor a notice is required; only the quarter start remains.
        if (!overLimit) {
            // previousCash implies that a predecessor exists, so pIndex is a valid index here.
            const TDateTime since = CashMethodSince(AVersions, pIndex, n.Id);
            // With the method in use since 1 January 2024, a start on 1 October 2024 is too early.
            // The message adds 14 months, 12 plus 2 for rounding up to a quarter: 1 March 2025
            // gives 1 January 2025.
            if (VsvAddMonths(since, 12) > start)
                return VsvError(F::vsfCashMethod,
                                Format(QStringLiteral("Z metody kasowej można zrezygnować po 12 miesiącach stosowania (stosowana od %s) - "
                                                      "najwcześniej od %s."),
                                       DateToText(since), DateToText(QuarterFirstDay(VsvAddMonths(since, 14)))));
            if (notice == 0)
                return VsvError(F::vsfCashMethodNoticeDate, QStringLiteral("Podaj datę pisemnego zawiadomienia urzędu skarbowego o "
                                                                           "rezygnacji z metody kasowej."));
            if (notice >= start)
                return VsvError(F::vsfCashMethodNoticeDate,
                                Format(QStringLiteral("Zawiadomienie o rezygnacji z metody kasowej trzeba złożyć do końca kwartału, w "
                                                      "którym ją stosowano (najpóźniej %s)."),
                                       DateToText(start - 1)));
        }
    }

    // 19: settled periods. The first version of a company may start on any date; a save that changes
    // nothing compared is never locked.
    const bool oldCounts = AOld.HasValidFrom() && TVatSettingsArrayHelper::IndexOf(AVersions, AOld.Id) >= 0;
    // Counts the versions apart from the edited one. Editing a company's only version gives 1 - 1
    // = 0 and is never locked; adding a second gives 1 - 0 = 1 and can be.
    const int others = TVatSettingsArrayHelper::Count(AVersions) - (oldCounts ? 1 : 0);
    const bool isNew = !AOld.HasValidFrom();
    if (others > 0 && (isNew || n.DiffersFrom(AOld))) {
        // The change takes effect from the earlier of the old and new starts. Moving a version
        // from 1 March to 1 June also alters March to May, so the deadline for March decides.
        TDateTime d = start;
        if (AOld.HasValidFrom()) {
            const TDateTime oldStart = AOld.Normalized().ValidFrom;
            if (oldStart < d)
                d = oldStart;
        }
        const TDateTime deadline = VatSettlementDeadline(d);
        // The deadline day itself is still open; the lock begins the day after. The true passed
        // below is the Locked mark that lets the repository accept an administrator's unlock.
        if (deadline < today)
            return TVatValidationResult::Create(
                K::skError, F::vsfValidFrom,
                VatSettingsLockedMessage(Format(QStringLiteral("Okres od %s jest już rozliczony - ustawień VAT nie można zmienić wstecz."),
                                                DateToText(d)),
                                         deadline),
                true, deadline);
    }

    // 20-24: change of the settlement period (art. 99)
    if (active && pActive) {
        // The cash method is left out because its notice was checked above under a stricter rule.
        // Here the notice may follow the start: for a quarter from 1 April the deadline is asked
        // for 25 May.
        if (quarterly && !n.CashMethod && p.Period == TVatPeriod::vpMonthly) {
            const TDateTime deadline = QuarterlyNoticeDeadline(start);
            if (notice == 0)
                return VsvError(F::vsfCashMethodNoticeDate,
                                Format(QStringLiteral("Podaj datę zawiadomienia urzędu skarbowego o wyborze rozliczenia kwartalnego "
                                                      "(VAT-R aktualizacyjny) - najpóźniej %s (art. 99 ust. 3)."),
                                       DateToText(deadline)));
            if (notice > deadline)
                return VsvError(F::vsfCashMethodNoticeDate,
                                Format(QStringLiteral("Zawiadomienie o rozliczeniu kwartalnym trzeba złożyć najpóźniej %s (25. dzień "
                                                      "drugiego miesiąca kwartału - art. 99 ust. 3) - po terminie kwartał rozlicza się "
                                                      "miesięcznie."),
                                       DateToText(deadline)));
        }
        // Everything in this block is a warning, so a return to monthly settlement can be saved.
        // Over the limit the return is forced and nothing is asked; leaving the cash method has
        // its own errors above.
        if (!quarterly && p.Period == TVatPeriod::vpQuarterly && !p.CashMethod && !overLimit) {
            const TDateTime since = QuarterlySince(AVersions, pIndex, n.Id);
            // With quarterly settlement since 1 April 2024 the twelve months end on 1 April 2025,
            // so a start on 1 January 2025 draws the warning and one on 1 April doesn't.
            if (since != 0 && VsvAddMonths(since, 12) > start)
                return VsvWarning(F::vsfPeriod,
                                  Format(QStringLiteral("Do rozliczenia miesięcznego można wrócić po 4 kwartałach rozliczanych kwartalnie "
                                                        "(od %s) - najwcześniej od %s (art. 99 ust. 4). Wcześniej tylko po utracie prawa "
                                                        "do rozliczenia kwartalnego (art. 99 ust. 3a)."),
                                         DateToText(since), DateToText(VsvAddMonths(since, 12))));
            // The deadline belongs to the first month settled monthly, so a start on 1 April
            // allows notice until the deadline for April, in May.
            const TDateTime deadline = VatSettlementDeadline(start);
            if (notice == 0)
                return VsvWarning(F::vsfCashMethodNoticeDate,
                                  Format(QStringLiteral("Powrót do rozliczenia miesięcznego wymaga zawiadomienia urzędu skarbowego (VAT-R "
                                                        "aktualizacyjny) najpóźniej %s - w terminie JPK_V7M za pierwszy miesiąc (art. 99 "
                                                        "ust. 4). Podaj datę zawiadomienia."),
                                         DateToText(deadline)));
            if (notice > deadline)
                return VsvWarning(F::vsfCashMethodNoticeDate,
                                  Format(QStringLiteral("Zawiadomienie o powrocie do rozliczenia miesięcznego złożono %s - po terminie %s "
                                                        "(art. 99 ust. 4)."),
                                         DateToText(notice), DateToText(deadline)));
        }
    }

    // 25-27: last checks
    const QString officeWarning = TaxOfficeCodeWarning(n.TaxOfficeCode);
    // An empty text means there is nothing to report. A warning ends the check like any other
    // finding, so the ones below it are then not shown.
    if (!officeWarning.isEmpty())
        return VsvWarning(F::vsfTaxOfficeCode, officeWarning);
    // Needs known sales and a limit above zero, and sales equal to the limit raise nothing. It
    // stays a warning because the total may include sales that don't count towards the exemption.
    if (n.Status == TVatPayerStatus::vpsExemptSubjective && AContext.HasPreviousYearData && AContext.VatExemptionLimit > Currency()
        && AContext.PreviousYearSales > AContext.VatExemptionLimit)
        return VsvWarning(F::vsfStatus,
                          Format(QStringLiteral("Sprzedaż z poprzedniego roku (%s) przekroczyła limit zwolnienia z VAT %s - zwolnienie "
                                                "podmiotowe w roku %d nie przysługuje (art. 113 ust. 1). Sprawdź, czy kwota nie obejmuje "
                                                "sprzedaży niewliczanej do limitu (WDT, środki trwałe, sprzedaż zwolniona z art. 43)."),
                                 FormatWholeZloty(AContext.PreviousYearSales), FormatWholeZloty(AContext.VatExemptionLimit),
                                 VsvYear(start)));
    // Without last year's sales overLimit is false, so the small-taxpayer condition was not really
    // tested above; the user is asked to confirm it instead.
    if (active && (quarterly || n.CashMethod) && !AContext.HasPreviousYearData)
        return VsvWarning(F::vsfPeriod,
                          Format(QStringLiteral("Potwierdź status małego podatnika: sprzedaż brutto z poprzedniego roku nie większa niż %s."),
                                 AContext.SmallTaxpayerLimit.IsZero() ? QStringLiteral("równowartość 2 000 000 euro")
                                                                      : FormatWholeZloty(AContext.SmallTaxpayerLimit)));

    // success
    QString message;
    // The cash method is tested before the period because such a version is also quarterly and
    // would otherwise get the plain quarterly message.
    if (!active)
        message = Format(QStringLiteral("Ustawienia poprawne: od %s %s - bez JPK_V7."), DateToText(start), VatPayerStatusCaption(n.Status));
    else if (n.CashMethod)
        message = Format(QStringLiteral("Ustawienia poprawne: od %s metoda kasowa, JPK_V7K - ewidencja co miesiąc, deklaracja za kwartał do "
                                        "25. dnia po kwartale."),
                         DateToText(start));
    else if (quarterly)
        message = Format(QStringLiteral("Ustawienia poprawne: od %s JPK_V7K - ewidencja co miesiąc, deklaracja za kwartał do 25. dnia po "
                                        "kwartale."),
                         DateToText(start));
    else
        message = Format(QStringLiteral("Ustawienia poprawne: od %s JPK_V7M - ewidencja i deklaracja do 25. dnia następnego miesiąca."),
                         DateToText(start));
    return TVatValidationResult::Create(K::skSuccess, F::vsfNone, message);
}

TVatValidationResult ValidateVatSettingsDelete(const TVatSettings& ASettings, const TVatSettingsList& AVersions,
                                               const TVatSettingsContext& AContext)
{
    // Uses the month's first day even if a stored start falls later in the month, so the deadline
    // and the message refer to the whole month.
    const TDateTime m = MonthFirstDay(DateOf(ASettings.ValidFrom));
    const TDateTime deadline = VatSettlementDeadline(m);
    // A company's only version can be deleted at any time. With others present, a passed deadline
    // gives a locked error, which an administrator can unlock just as for a save.
    if (TVatSettingsArrayHelper::Count(AVersions) > 1 && deadline < DateOf(AContext.Today))
        return TVatValidationResult::Create(
            K::skError, F::vsfValidFrom,
            VatSettingsLockedMessage(
                Format(QStringLiteral("Okres od %s jest już rozliczony - ustawień VAT nie można usunąć."), DateToText(m)), deadline),
            true, deadline);
    return TVatValidationResult::Create(K::skSuccess, F::vsfNone,
                                        Format(QStringLiteral("Ustawienia VAT od %s można usunąć."), DateToText(ASettings.ValidFrom)));
}
