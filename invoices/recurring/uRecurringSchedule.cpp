/*
 * Works out when a recurring invoice is issued, which period it bills and what its lines are
 * called, without touching the database. A template goes through IssueDateOf and PeriodOf to give
 * an occurrence, and Walk strings occurrences together up to a limit date or count. ExpandLineName
 * writes the period into line names, while NormalizeLineName goes the other way, so that
 * ProposeFromInvoice can derive a template from an existing invoice. Dates are handled as whole
 * days, and a zero date means "not set". The conversions between enums and stored codes are here
 * too.
 */
#include "invoices/recurring/uRecurringSchedule.h"

#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Indexed by month minus one. The names serve both for writing period texts and for the pattern in
// NormalizeLineName, so a changed spelling also changes which existing names are recognised.
const char* const kMonthNames[] = {"styczeń", "luty",     "marzec",   "kwiecień", "maj",         "czerwiec",
                                   "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};

int YearOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

int MonthOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return m;
}

int DaysInMonth(int AYear, int AMonth)
{
    return QDate(AYear, AMonth, 1).daysInMonth();
}

// Cuts off the time of day, so that a date compared with a limit is not pushed past it by its
// hours; zero stays zero as the "not set" mark.
TDateTime ScheduleDayOf(TDateTime AValue)
{
    return AValue == 0 ? TDateTime(0) : DateOf(AValue);
}

QString MonthText(TDateTime ADate)
{
    return Format(QStringLiteral("%s %d"), RecurringMonthName(MonthOf(ADate)), YearOf(ADate));
}

} // namespace

// ---- codes ---------------------------------------------------------------------------------------------------

int RecurringCycleToDb(TRecurringCycle AValue)
{
    // Stored codes start at 1 and follow the order of the enum, so reordering its values or
    // inserting one in the middle would change the meaning of rows already saved.
    return static_cast<int>(AValue) + 1;
}

TRecurringCycle RecurringCycleFromDb(int ACode)
{
    // The range is checked before the cast, so an unknown code raises an error instead of becoming
    // an enum value that the switches would treat as monthly.
    if (ACode < 1 || ACode > 4)
        throw ERecurringInvoiceError(Format(QStringLiteral("Nieznany cykl faktury cyklicznej: %d."), ACode));
    return static_cast<TRecurringCycle>(ACode - 1);
}

QString RecurringCycleText(TRecurringCycle AValue)
{
    switch (AValue) {
    case TRecurringCycle::rcQuarter:
        return QStringLiteral("co kwartał");
    case TRecurringCycle::rcYear:
        return QStringLiteral("co rok");
    case TRecurringCycle::rcMonths:
        return QStringLiteral("co N miesięcy");
    // The default branch serves the monthly cycle.
    default:
        return QStringLiteral("co miesiąc");
    }
}

int RecurringPeriodModeToDb(TRecurringPeriodMode AValue)
{
    // Same scheme as the cycle codes: enum position plus one.
    return static_cast<int>(AValue) + 1;
}

TRecurringPeriodMode RecurringPeriodModeFromDb(int ACode)
{
    if (ACode < 1 || ACode > 2)
        throw ERecurringInvoiceError(Format(QStringLiteral("Nieznany okres faktury cyklicznej: %d."), ACode));
    return static_cast<TRecurringPeriodMode>(ACode - 1);
}

QString RecurringPeriodModeText(TRecurringPeriodMode AValue)
{
    return AValue == TRecurringPeriodMode::rpmPrevious ? QStringLiteral("poprzedni okres (z dołu)") : QStringLiteral("bieżący okres (z góry)");
}

int RecurringSaleDateToDb(TRecurringSaleDate AValue)
{
    return static_cast<int>(AValue) + 1;
}

TRecurringSaleDate RecurringSaleDateFromDb(int ACode)
{
    // Two sale date kinds exist, so codes 1 and 2 are accepted and others throw.
    if (ACode < 1 || ACode > 2)
        throw ERecurringInvoiceError(Format(QStringLiteral("Nieznany rodzaj daty sprzedaży faktury cyklicznej: %d."), ACode));
    return static_cast<TRecurringSaleDate>(ACode - 1);
}

QString RecurringSaleDateText(TRecurringSaleDate AValue)
{
    return AValue == TRecurringSaleDate::rsdIssueDate ? QStringLiteral("data wystawienia") : QStringLiteral("ostatni dzień okresu");
}

QString RecurringMonthName(int AMonth)
{
    // A month outside 1 to 12 gives an empty string rather than reading past the table.
    return AMonth >= 1 && AMonth <= 12 ? QString::fromUtf8(kMonthNames[AMonth - 1]) : QString();
}

QString RecurringQuarterName(int AMonth)
{
    static const char* const names[] = {"I", "II", "III", "IV"};
    // Integer division groups the months by three: May gives (5 - 1) / 3 = 1, which is "II".
    return AMonth >= 1 && AMonth <= 12 ? QString::fromLatin1(names[(AMonth - 1) / 3]) : QString();
}

// The first entry with the line number wins if there are duplicates. When none matches, AName is
// cleared, so the caller never keeps a stale name.
bool FindRecurringLineName(const TRecurringLineNames& ANames, int ALineNo, QString& AName)
{
    for (const TRecurringLineName& n : ANames)
        if (n.LineNo == ALineNo) {
            AName = n.Name;
            return true;
        }
    AName.clear();
    return false;
}

void AddRecurringLineName(TRecurringLineNames& ANames, const TRecurringLineName& AName)
{
    ANames.append(AName);
}

void AddRecurringOccurrence(TRecurringOccurrences& AOccurrences, const TRecurringOccurrence& AOccurrence)
{
    AOccurrences.append(AOccurrence);
}

// Returns the first day of the month lying ANMonths after the month of ADate; negative counts go
// back. The day of ADate is ignored, which avoids dates such as 31 February.
TDateTime MonthStartAfter(TDateTime ADate, int ANMonths)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    const int months = m - 1 + ANMonths;
    // Division in C++ rounds towards zero, so negative totals are rounded down by hand. From
    // January 2025 with -1, months is -1, years is -1 and the month becomes -1 + 12 + 1 = 12:
    // December 2024.
    const int years = months >= 0 ? months / 12 : -((-months + 11) / 12);
    return EncodeDate(y + years, months - 12 * years + 1, 1);
}

TDateTime MonthEnd(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return EncodeDate(y, m, DaysInMonth(y, m));
}

// ---- schedule ----------------------------------------------------------------------------------------------------

TDateTime TRecurringSchedule::EndlessDate()
{
    // Marks a template without an end. It is a real date, so it can be used directly as a limit in
    // comparisons.
    return EncodeDate(2099, 12, 31);
}

int TRecurringSchedule::CycleMonths(const TRecurringTemplate& T)
{
    switch (T.Cycle) {
    case TRecurringCycle::rcQuarter:
        return 3;
    case TRecurringCycle::rcYear:
        return 12;
    case TRecurringCycle::rcMonths:
        // The clamp keeps the step at one month or more; with a step of zero, later occurrences
        // would all fall in the month of the first one.
        return std::clamp(T.Months, 1, 60);
    default:
        return 1;
    }
}

bool TRecurringSchedule::HasEnd(const TRecurringTemplate& T)
{
    // Both a zero LastDate and the endless date count as having no end.
    return T.LastDate != 0 && DateOf(T.LastDate) < EndlessDate();
}

TDateTime TRecurringSchedule::IssueDateOf(const TRecurringTemplate& T, int AIndex)
{
    const TDateTime first = ScheduleDayOf(T.FirstDate);
    // The first invoice goes out on FirstDate itself, even when its day differs from IssueDay.
    // With FirstDate 20 January and IssueDay 5, a monthly template gives 20 January, 5 February, 5
    // March.
    if (AIndex < 1)
        return first;
    // Each date is counted from the first one, not from its predecessor, so a short month does not
    // pull later dates down: IssueDay 31 gives 28 February and then 31 March again.
    const TDateTime month = MonthStartAfter(first, AIndex * CycleMonths(T));
    int y = 0, m = 0, d = 0;
    DecodeDate(month, y, m, d);
    return EncodeDate(y, m, std::min(std::clamp(T.IssueDay, 1, 31), DaysInMonth(y, m)));
}

// Derives the billed period from the issue date alone. Quarters and years follow the calendar,
// whereas a period of N months starts with the month of issue.
void TRecurringSchedule::PeriodOf(const TRecurringTemplate& T, TDateTime AIssueDate, TDateTime& AFrom, TDateTime& ATo)
{
    const TDateTime day = ScheduleDayOf(AIssueDate);
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    TDateTime start = 0;
    int n = 1;
    switch (T.Cycle) {
    case TRecurringCycle::rcQuarter:
        // Rounds down to the first month of the quarter: for May, (5 - 1) / 3 * 3 + 1 = 4, so the
        // quarter starts on 1 April.
        start = EncodeDate(y, (m - 1) / 3 * 3 + 1, 1);
        n = 3;
        break;
    case TRecurringCycle::rcYear:
        start = EncodeDate(y, 1, 1);
        n = 12;
        break;
    case TRecurringCycle::rcMonths:
        start = EncodeDate(y, m, 1);
        n = CycleMonths(T);
        break;
    default:
        start = EncodeDate(y, m, 1);
        break;
    }
    // Moves back by one whole period. A quarterly invoice issued on 15 May 2025 then bills 1
    // January to 31 March 2025.
    if (T.PeriodMode == TRecurringPeriodMode::rpmPrevious)
        start = MonthStartAfter(start, -n);
    AFrom = start;
    // The start month is itself part of the period, hence n - 1: three months from 1 January end
    // with March.
    ATo = MonthEnd(MonthStartAfter(start, n - 1));
}

// AIndex counts from zero. The issue date has to be set first, because the period is computed from
// it.
TRecurringOccurrence TRecurringSchedule::Occurrence(const TRecurringTemplate& T, int AIndex)
{
    TRecurringOccurrence o;
    o.TemplateId = T.Id;
    o.Index = AIndex;
    o.IssueDate = IssueDateOf(T, AIndex);
    PeriodOf(T, o.IssueDate, o.PeriodFrom, o.PeriodTo);
    return o;
}

// Collects occurrences from the first one on, up to and including ALimit. The count is capped by
// MaxOccurrences whatever AMax says, and a template without a first date gives an empty list.
TRecurringOccurrences TRecurringSchedule::Walk(const TRecurringTemplate& T, TDateTime ALimit, int AMax)
{
    TRecurringOccurrences r;
    if (T.FirstDate == 0)
        return r;
    for (int i = 0; i < std::min(AMax, MaxOccurrences); ++i) {
        const TRecurringOccurrence o = Occurrence(T, i);
        // Issue dates grow with the index, so the first one past the limit ends the walk.
        if (o.IssueDate > ALimit)
            break;
        r.append(o);
    }
    return r;
}

TRecurringOccurrences TRecurringSchedule::OccurrencesUntil(const TRecurringTemplate& T, TDateTime ADay)
{
    const TDateTime last = T.LastDate == 0 ? EndlessDate() : DateOf(T.LastDate);
    // The earlier of the asked day and the template's last date is the limit, so nothing is listed
    // after the template has ended.
    return Walk(T, std::min(ScheduleDayOf(ADay), last), MaxOccurrences);
}

TRecurringOccurrences TRecurringSchedule::FirstOccurrences(const TRecurringTemplate& T, int ACount)
{
    // Limited by the template's end and ACount but not by a day, so future occurrences are
    // included.
    return Walk(T, T.LastDate == 0 ? EndlessDate() : DateOf(T.LastDate), ACount);
}

// Gives texts such as "II kwartał 2025", "rok 2025", "maj 2025" or "marzec 2025 - kwiecień 2025".
// Quarter and year texts are read from AFrom only, which is enough because those periods lie
// within one calendar year.
QString TRecurringSchedule::PeriodText(const TRecurringTemplate& T, TDateTime AFrom, TDateTime ATo)
{
    if (T.Cycle == TRecurringCycle::rcQuarter)
        return Format(QStringLiteral("%s kwartał %d"), RecurringQuarterName(MonthOf(AFrom)), YearOf(AFrom));
    if (T.Cycle == TRecurringCycle::rcYear)
        return Format(QStringLiteral("rok %d"), YearOf(AFrom));
    // A period of N months may be a single month; it is then written once, not as a range.
    if (YearOf(AFrom) == YearOf(ATo) && MonthOf(AFrom) == MonthOf(ATo))
        return MonthText(AFrom);
    return MonthText(AFrom) + QStringLiteral(" - ") + MonthText(ATo);
}

QString TRecurringSchedule::ExpandLineName(const QString& AText, const TRecurringTemplate& T, const TRecurringOccurrence& O)
{
    const auto dotted = [](TDateTime ADate) { return ToQDate(ADate).toString(QStringLiteral("yyyy.MM.dd")); };
    // The month and quarter placeholders take the start of the period, so for March to April
    // {miesiac} gives "marzec"; {okres} names the whole range.
    const int month = MonthOf(O.PeriodFrom);
    // Names with and without Polish letters are both accepted for month and quarter.
    const std::pair<const char*, QString> placeholders[] = {
        {"{okres}", PeriodText(T, O.PeriodFrom, O.PeriodTo)},
        {"{miesiac}", RecurringMonthName(month)},
        {"{miesiąc}", RecurringMonthName(month)},
        {"{kwartal}", RecurringQuarterName(month)},
        {"{kwartał}", RecurringQuarterName(month)},
        {"{rok}", QString::number(YearOf(O.PeriodFrom)).rightJustified(4, u'0')},
        {"{od}", dotted(O.PeriodFrom)},
        {"{do}", dotted(O.PeriodTo)},
    };
    QString r = AText;
    // Matching ignores case, and text without placeholders passes through unchanged.
    for (const auto& [key, value] : placeholders)
        r.replace(QString::fromUtf8(key), value, Qt::CaseInsensitive);
    return r;
}

// Replaces a written month or quarter with {okres}, so a copied name follows the billed period:
// "Abonament maj 2025" becomes "Abonament {okres}". Only years 1900 to 2099 are recognised, and a
// month or quarter without a year is left alone.
QString TRecurringSchedule::NormalizeLineName(const QString& AText)
{
    // With Unicode properties on, \b treats Polish letters as part of a word. The pattern is
    // static, so it is built once.
    static const QRegularExpression quarter(QStringLiteral("\\b(I|II|III|IV)\\s+kwarta(ł|l)\\s+(19|20)\\d\\d\\b"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression month = [] {
        QStringList names;
        for (int m = 1; m <= 12; ++m)
            names << RecurringMonthName(m);
        return QRegularExpression(QStringLiteral("(") + names.join(u'|') + QStringLiteral(")\\s+(19|20)\\d\\d\\b"),
                                  QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    }();
    QString r = AText;
    r.replace(quarter, QStringLiteral("{okres}"));
    r.replace(month, QStringLiteral("{okres}"));
    return r;
}

// Fills a template from an issued invoice as a starting point. The guesses come from its dates,
// payment terms and line names; the cycle is set to monthly whatever the invoice says.
TRecurringTemplate TRecurringSchedule::ProposeFromInvoice(const TInvoice& AInvoice)
{
    TRecurringTemplate t;
    t.CompanyId = AInvoice.CompanyId;
    t.SourceInvoiceId = AInvoice.Id;
    const QString buyer = AInvoice.HasParty(TInvoicePartyKind::ipkBuyer) ? AInvoice.Party(TInvoicePartyKind::ipkBuyer).Name.trimmed() : QString();
    QString core;
    for (const TInvoiceLine& line : AInvoice.Lines)
        if (!line.Before && !line.Name.trimmed().isEmpty()) {
            core = NormalizeLineName(line.Name).trimmed();
            // The period is dropped, since the template's name should fit every occurrence.
            // "Abonament - maj 2025" becomes "Abonament - {okres}", then "Abonament - ", and the
            // trimming below leaves "Abonament".
            core.remove(QStringLiteral("{okres}"), Qt::CaseInsensitive);
            const QString strip = QStringLiteral(" -,\u2013");
            qsizetype a = 0, b = core.size();
            while (a < b && strip.contains(core[a]))
                ++a;
            while (b > a && strip.contains(core[b - 1]))
                --b;
            core = core.mid(a, b - a);
            break;
        }
    QString name = buyer.isEmpty() ? core : buyer + QStringLiteral(" - ") + core;
    if (name.isEmpty())
        name = QStringLiteral("Faktura ") + AInvoice.Number;
    // Cut to the length that Validate accepts.
    t.Name = name.left(100);
    t.Cycle = TRecurringCycle::rcMonth;
    t.Months = 1;
    t.PeriodMode = TRecurringPeriodMode::rpmCurrent;
    t.SaleDate = TRecurringSaleDate::rsdIssueDate;
    const TDateTime issue = ScheduleDayOf(AInvoice.IssueDate);
    t.IssueDay = issue != 0 ? static_cast<int>(ToQDate(issue).day()) : 1;
    if (issue != 0 && AInvoice.SaleDate != 0) {
        const TDateTime sale = DateOf(AInvoice.SaleDate);
        // A sale date on the last day of the issue month means period end. If it is the last day
        // of the month before, as with issue on 5 June and sale on 31 May, the previous period is
        // billed. Other dates keep the defaults set above.
        if (sale == MonthEnd(issue))
            t.SaleDate = TRecurringSaleDate::rsdPeriodEnd;
        else if (sale == MonthEnd(MonthStartAfter(issue, -1))) {
            t.SaleDate = TRecurringSaleDate::rsdPeriodEnd;
            t.PeriodMode = TRecurringPeriodMode::rpmPrevious;
        }
    }
    t.PaymentDays = 14;
    if (issue != 0)
        for (const TInvoicePaymentTerm& term : AInvoice.PaymentTerms)
            if (term.DueDate != 0) {
                // Uses the first term that has a due date: issue on 10 March and due on 24 March
                // give 14 days. A due date before the issue date gives 0, and the upper bound
                // matches Validate.
                t.PaymentDays = std::clamp(static_cast<int>(std::lround(DateOf(term.DueDate) - issue)), 0, 365);
                break;
            }
    if (issue != 0) {
        const TDateTime next = MonthStartAfter(issue, 1);
        int y = 0, m = 0, d = 0;
        DecodeDate(next, y, m, d);
        // The first issue falls in the month after the source invoice, with the day cut to that
        // month's length. A source of 31 January 2025 gives 28 February, while IssueDay stays 31
        // for the following months.
        t.FirstDate = EncodeDate(y, m, std::min(t.IssueDay, DaysInMonth(y, m)));
    } else {
        t.FirstDate = Date();
    }
    t.LastDate = EndlessDate();
    t.Active = true;
    // Names are keyed by LineNo, the number by which FindRecurringLineName looks them up.
    for (const TInvoiceLine& line : AInvoice.Lines)
        if (!line.Before)
            t.LineNames.append({line.LineNo, NormalizeLineName(line.Name)});
    return t;
}

// Returns the message for the first problem found, or an empty string when the template passes. It
// changes nothing, so the name is trimmed only for the check.
QString TRecurringSchedule::Validate(const TRecurringTemplate& T)
{
    const QString name = T.Name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Podaj nazwę szablonu faktury cyklicznej.");
    if (name.size() > 100)
        return QStringLiteral("Nazwa szablonu może mieć najwyżej 100 znaków.");
    if (T.SourceInvoiceId <= 0)
        return QStringLiteral("Wybierz fakturę wzorcową (wystawioną fakturę, którą program będzie kopiował).");
    // Months is checked only for the N-month cycle, because CycleMonths ignores it for the others.
    if (T.Cycle == TRecurringCycle::rcMonths && (T.Months < 1 || T.Months > 60))
        return QStringLiteral("Podaj, co ile miesięcy wystawiać fakturę (1 - 60).");
    if (T.IssueDay < 1 || T.IssueDay > 31)
        return QStringLiteral("Podaj dzień wystawienia (1 - 31; 31 - ostatni dzień miesiąca).");
    if (T.PaymentDays < 0 || T.PaymentDays > 365)
        return QStringLiteral("Termin płatności podaje się w dniach od wystawienia (0 - 365).");
    // Missing dates are reported before the comparison below, where a zero would otherwise give a
    // misleading message about the order of the dates.
    if (T.FirstDate == 0)
        return QStringLiteral("Podaj datę pierwszego wystawienia.");
    if (T.LastDate == 0)
        return QStringLiteral("Podaj datę ostatniego wystawienia albo zaznacz „bez końca”.");
    if (DateOf(T.LastDate) < DateOf(T.FirstDate))
        return QStringLiteral("Data ostatniego wystawienia jest wcześniejsza niż pierwszego.");
    // The endless date itself is accepted, as it stands for a template without an end.
    if (DateOf(T.LastDate) > EndlessDate())
        return QStringLiteral("Data ostatniego wystawienia - najpóźniej 2099-12-31 (bez końca).");
    for (const TRecurringLineName& n : T.LineNames)
        if (n.Name.size() > 512)
            return Format(QStringLiteral("Nazwa pozycji %d może mieć najwyżej 512 znaków."), n.LineNo);
    return {};
}

QString TRecurringSchedule::Describe(const TRecurringTemplate& T)
{
    // The N-month cycle shows its actual number, taken from CycleMonths and so within 1 to 60: "co
    // 2 mies., 10. dnia, bieżący okres (z góry)".
    const QString cycle = T.Cycle == TRecurringCycle::rcMonths ? Format(QStringLiteral("co %d mies."), CycleMonths(T)) : RecurringCycleText(T.Cycle);
    return cycle + Format(QStringLiteral(", %d. dnia, %s"), T.IssueDay, RecurringPeriodModeText(T.PeriodMode));
}
