/*
 * Works out which parental protections hold for an employee on a given day and turns planned work,
 * trips, extra hours and payroll totals into findings or warnings. StatusOn condenses pregnancies,
 * breastfeeding periods, children and consents into one day's status, and the checks start from
 * it. Where the law lets a consent lift a ban, the check looks for one active on that day: found,
 * it gives a warning, missing, a block. Dates are cut to whole days before they are compared, and
 * 0 stands for no date. The rest covers breastfeeding breaks, display texts, and the normalizing
 * and validating of records before they are kept.
 */
#include "payroll/model/uParentalRights.h"

#include "db/uAppDateText.h"

#include "platform/rtl/Format.h"

#include <QDate>
#include <initializer_list>

namespace {

using CK = TParentalConsentKind;

QString PrrText(const char* AText) { return QString::fromUtf8(AText); }
// Keeps 0 as "no date" and drops the time of day otherwise, so that two moments of one day compare
// as equal.
TDateTime PrrDay(TDateTime AValue) { return AValue == 0 ? 0 : DateOf(AValue); }
// QDate moves a day that the target month lacks back to the month's end: 29 February 2020 plus 12
// months is 28 February 2021.
TDateTime PrrAddMonths(TDateTime ADate, int AMonths) { return DateTimeFromQDate(ToQDate(ADate).addMonths(AMonths)); }

// The texts are UTF-8 literals and go through PrrText before display, since they hold Polish
// letters.
struct TPrrKindRow {
    const char* Text;
    const char* Short;
    const char* Basis;
    const char* Hint;
};
// PrrKind indexes this table by the enum's number, so the rows must stay in the order of
// TParentalConsentKind; a row moved alone would pair a consent with another one's text and legal
// basis.
const TPrrKindRow PrrKinds[] = {
    {"Praca w godzinach nadliczbowych", "nadgodziny", "art. 178 § 2 KP",
     "Pracownika wychowującego dziecko do ukończenia 8 lat można zatrudniać w godzinach nadliczbowych tylko za jego "
     "zgodą (art. 178 § 2 KP). Pracownicy w ciąży nie wolno zatrudniać w nadgodzinach także za zgodą (art. 178 § 1 "
     "KP)."},
    {"Praca w porze nocnej", "praca w nocy", "art. 178 § 2 KP",
     "Pracownika wychowującego dziecko do ukończenia 8 lat można zatrudniać w porze nocnej tylko za jego zgodą "
     "(art. 178 § 2 KP). Pracownicy w ciąży nie wolno zatrudniać w porze nocnej także za zgodą (art. 178 § 1 KP)."},
    {"Delegowanie poza stałe miejsce pracy", "delegowanie", "art. 178 § 1 i 2 KP",
     "Pracownicę w ciąży (art. 178 § 1 KP) i pracownika wychowującego dziecko do ukończenia 8 lat (art. 178 § 2 KP) "
     "można delegować poza stałe miejsce pracy tylko za ich zgodą."},
    {"System przerywanego czasu pracy", "system przerywany", "art. 178 § 1 i 2 KP",
     "W systemie przerywanego czasu pracy (art. 139 KP) pracownicę w ciąży i pracownika wychowującego dziecko do "
     "ukończenia 8 lat można zatrudniać tylko za ich zgodą (art. 178 § 1 i 2 KP)."},
    {"Praca ponad 8 godzin na dobę", "ponad 8 godz. na dobę", "art. 148 pkt 3 KP",
     "W systemach i rozkładach z art. 135-138, 143 i 144 KP (np. równoważny) czas pracy pracownika opiekującego się "
     "dzieckiem do ukończenia 4 lat może przekraczać 8 godzin na dobę tylko za jego zgodą (art. 148 pkt 3 KP); "
     "pracownicy w ciąży - wcale (art. 148 pkt 2 KP)."},
    {"Godziny ponadwymiarowe nauczyciela", "godziny ponadwymiarowe", "art. 35 ust. 4 Karty Nauczyciela",
     "Nauczycielce w ciąży i nauczycielowi wychowującemu dziecko do lat 4 można przydzielić godziny ponadwymiarowe "
     "tylko za ich zgodą (art. 35 ust. 4 Karty Nauczyciela)."},
};
// The index is not checked here: the value must lie in 0 to 5, which ParentalConsentKindFromDb
// ensures for stored codes.
const TPrrKindRow& PrrKind(CK AValue) { return PrrKinds[int(AValue)]; }

// A period's first and last day: an end before the start gives the start day; at most AMaxDays after it.
void PrrRange(TDateTime AFrom, TDateTime ATo, int AMaxDays, TDateTime& AFirst, TDateTime& ALast)
{
    // An end of 0 lies before the start, so an open period shrinks to its first day. A missing
    // start leaves AFirst at 0, which callers must test before looping. The limit keeps the
    // day-by-day loops bounded; with both ends included, a limit of 366 allows 367 days.
    AFirst = PrrDay(AFrom);
    ALast = PrrDay(ATo);
    if (ALast < AFirst)
        ALast = AFirst;
    if (ALast > AFirst + AMaxDays)
        ALast = AFirst + AMaxDays;
}

TParentalViolation PrrFinding(TParentalSeverity ASeverity, CK AKind, bool APregnancy, TDateTime ADay,
                             const QString& AText, const QString& ABasis, qint32 AConsentId = 0)
{
    // A consent id of 0 marks a finding that no consent stands behind.
    TParentalViolation v;
    v.Severity = ASeverity;
    v.Kind = AKind;
    v.Pregnancy = APregnancy;
    v.Date = ADay;
    v.Text = AText;
    v.LegalBasis = ABasis;
    v.ConsentId = AConsentId;
    return v;
}

QString PrrNotesMessage(const QString& ANotes) { return NotesLengthMessage(ANotes); }

template <typename T>
T PrrNew(qint32 ACompanyId, qint32 APersonId)
{
    T r;
    r.CompanyId = ACompanyId;
    r.PersonId = APersonId;
    return r;
}

// The copy with its notes trimmed and its period and its own ADays cut to whole days.
template <typename T>
T PrrNormalizedPeriod(const T& AValue, std::initializer_list<TDateTime T::*> ADays)
{
    // Works on a copy and leaves the caller's record as it was. The extra dates are named by
    // member pointers because each period type has its own set besides DateFrom and DateTo.
    T r = AValue;
    r.Notes = r.Notes.trimmed();
    r.DateFrom = PrrDay(r.DateFrom);
    r.DateTo = PrrDay(r.DateTo);
    for (TDateTime T::*day : ADays)
        r.*day = PrrDay(r.*day);
    return r;
}

// The rules every period shares, told in its own words, then its own rule, then the notes; empty when all hold.
QString PrrPeriodMessage(const TParentalPeriod& APeriod, const char* ANoPerson, const char* ANoStart, const char* AEndFirst,
                         bool AOwnRuleFails, const QString& AOwnRuleMessage)
{
    // The first broken rule gives the message, so the order decides what the user is asked to mend
    // first. An end date of 0 means open and passes. The caller has already evaluated its own
    // rule, yet that is reported only once person, start and end are in order.
    if (APeriod.PersonId == 0)
        return PrrText(ANoPerson);
    if (APeriod.DateFrom == 0)
        return PrrText(ANoStart);
    if (APeriod.DateTo != 0 && APeriod.DateTo < APeriod.DateFrom)
        return PrrText(AEndFirst);
    if (AOwnRuleFails)
        return AOwnRuleMessage;
    return PrrNotesMessage(APeriod.Notes);
}

} // namespace

// Stored codes start at 1 while the enum starts at 0, so the shift here and in
// ParentalConsentKindFromDb must stay in step.
int ParentalConsentKindToDb(TParentalConsentKind AValue) { return int(AValue) + 1; }

bool ParentalConsentKindFromDb(int ACode, TParentalConsentKind& AKind)
{
    // An unknown code still sets a usable kind, overtime, so the caller has to look at the result
    // to tell it from a real code 1.
    if (ACode < 1 || ACode > 6) {
        AKind = CK::cnkOvertime;
        return false;
    }
    AKind = TParentalConsentKind(ACode - 1);
    return true;
}

QString ParentalConsentKindText(TParentalConsentKind AValue) { return PrrText(PrrKind(AValue).Text); }
QString ParentalConsentKindShortText(TParentalConsentKind AValue) { return PrrText(PrrKind(AValue).Short); }
QString ParentalConsentKindLegalBasis(TParentalConsentKind AValue) { return PrrText(PrrKind(AValue).Basis); }
QString ParentalConsentKindHint(TParentalConsentKind AValue) { return PrrText(PrrKind(AValue).Hint); }

QStringList ParentalConsentKindTexts()
{
    // The list follows the table, so an item's position equals the enum's number.
    QStringList r;
    for (const TPrrKindRow& k : PrrKinds)
        r << PrrText(k.Text);
    return r;
}

// The birthday that completes the age no longer counts as under it, and neither does a day before
// birth. For 8 years and a birth on 10 March 2016, 9 March 2024 gives true and 10 March 2024 gives
// false.
bool IsUnderAge(TDateTime ABirthDate, int AYears, TDateTime ADay)
{
    const TDateTime birth = PrrDay(ABirthDate);
    const TDateTime day = PrrDay(ADay);
    return birth != 0 && day >= birth && PrrAddMonths(birth, 12 * AYears) > day;
}

void AgeYearsMonths(TDateTime ABirthDate, TDateTime ADay, int& AYears, int& AMonths)
{
    AYears = 0;
    AMonths = 0;
    const TDateTime birth = PrrDay(ABirthDate);
    const TDateTime day = PrrDay(ADay);
    if (birth == 0 || birth > day)
        return;
    const QDate b = ToQDate(birth);
    const QDate d = ToQDate(day);
    // Counts calendar months first, then takes one back when the last is not complete. Born 15 May
    // 2020, on 10 May 2023: 36 months, but 36 months after birth is 15 May, so 35 remain, which is
    // 2 years and 11 months.
    int months = 12 * (d.year() - b.year()) + (d.month() - b.month());
    if (months > 0 && PrrAddMonths(birth, months) > day)
        --months;
    AYears = months / 12;
    AMonths = months % 12;
}

bool PeriodCoversDay(TDateTime AFrom, TDateTime ATo, TDateTime ADay)
{
    const TDateTime from = PrrDay(AFrom);
    const TDateTime to = PrrDay(ATo);
    const TDateTime day = PrrDay(ADay);
    // Both end days belong to the period. A period without a start covers no day, while one
    // without an end runs on.
    return !(from == 0 || day < from || (to != 0 && to < day));
}

bool PeriodsOverlap(TDateTime AFrom1, TDateTime ATo1, TDateTime AFrom2, TDateTime ATo2)
{
    // An open end is compared as the last day of 2099. Both end days count, so periods that share
    // a single day overlap: 1-10 and 10-20 do, 1-9 and 10-20 do not.
    const TDateTime open = EncodeDate(2099, 12, 31);
    const TDateTime end1 = ATo1 == 0 ? open : PrrDay(ATo1);
    const TDateTime end2 = ATo2 == 0 ? open : PrrDay(ATo2);
    return !(end2 < PrrDay(AFrom1) || end1 < PrrDay(AFrom2));
}

QString ParentalDateText(TDateTime ADate) { return ADate == 0 ? QString() : DateToText(PrrDay(ADate)); }

QString ParentalDaysText(int ADays)
{
    return ADays == 1 ? PrrText("1 dzień") : Format(QStringLiteral("%d dni"), ADays);
}

QString MinutesText(int AMinutes)
{
    // Gives "45 min", "2 godz." for 120 and "1 godz. 30 min" for 90, leaving out a part that is
    // zero.
    if (AMinutes < 60)
        return Format(QStringLiteral("%d min"), AMinutes);
    if (AMinutes % 60 == 0)
        return Format(QStringLiteral("%d godz."), AMinutes / 60);
    return Format(QStringLiteral("%d godz. %d min"), AMinutes / 60, AMinutes % 60);
}

QString YearsWord(int AYears)
{
    if (AYears == 1)
        return QStringLiteral("rok");
    // Polish takes "lata" after numbers ending in 2, 3 or 4, except those ending in 12 to 14: 3
    // and 22 give "lata", 5, 13 and 21 give "lat".
    const int last = AYears % 10;
    const int lastTwo = AYears % 100;
    if (last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14))
        return QStringLiteral("lata");
    return QStringLiteral("lat");
}

QString AgeText(TDateTime ABirthDate, TDateTime ADay)
{
    // Must be tested here, because AgeYearsMonths returns 0 and 0 both for an unknown birth and
    // for a newborn; only the newborn should read "0 mies.".
    if (ABirthDate == 0 || PrrDay(ABirthDate) > PrrDay(ADay))
        return QString();
    int years = 0;
    int months = 0;
    AgeYearsMonths(ABirthDate, ADay, years, months);
    if (years == 0)
        return Format(QStringLiteral("%d mies."), months);
    if (months == 0)
        return Format(QStringLiteral("%d %s"), years, YearsWord(years));
    return Format(QStringLiteral("%d %s %d mies."), years, YearsWord(years), months);
}

QString NotesLengthMessage(const QString& ANotes)
{
    return ANotes.size() > 500 ? Format(PrrText("Uwagi mogą mieć najwyżej %d znaków."), 500) : QString();
}

QString TPregnancyPeriod::StateText(TDateTime ADay) const
{
    // A day outside the period is either before the start, shown as "od" with the date, or else
    // counts as after the end.
    if (Covers(ADay))
        return QStringLiteral("trwa");
    if (PrrDay(ADay) < PrrDay(DateFrom))
        return QStringLiteral("od ") + ParentalDateText(DateFrom);
    return PrrText("zakończona");
}

QString TBreastfeedingPeriod::StateText(TDateTime ADay) const
{
    // While breastfeeding lasts, the end date picks the wording: without one it holds until called
    // off.
    if (Covers(ADay))
        return DateTo != 0 ? QStringLiteral("trwa") : PrrText("do odwołania");
    if (PrrDay(ADay) < PrrDay(DateFrom))
        return QStringLiteral("od ") + ParentalDateText(DateFrom);
    return PrrText("zakończone");
}

bool TParentalConsent::ActiveOn(TDateTime ADay) const
{
    // The day of revocation is already without consent: revoked on the 10th, it is last active on
    // the 9th.
    return PeriodCoversDay(DateFrom, DateTo, ADay) && (RevokedOn == 0 || PrrDay(RevokedOn) > PrrDay(ADay));
}

QString TParentalConsent::StateText(TDateTime ADay) const
{
    // Revocation comes first, since ActiveOn is false from that day on and the consent would
    // otherwise read as expired.
    if (RevokedOn != 0 && PrrDay(ADay) >= PrrDay(RevokedOn))
        return PrrText("cofnięta ") + ParentalDateText(RevokedOn);
    // A revocation still ahead shows the day before it as the last valid one, in line with
    // ActiveOn.
    if (ActiveOn(ADay))
        return RevokedOn != 0 ? PrrText("obowiązuje do ") + ParentalDateText(PrrDay(RevokedOn) - 1)
                              : PrrText("obowiązuje");
    if (PrrDay(ADay) < PrrDay(DateFrom))
        return QStringLiteral("od ") + ParentalDateText(DateFrom);
    return PrrText("wygasła");
}

QString TParentalConsent::FiledText() const
{
    // Findings quote this text to identify the consent; without a filing date the start of
    // validity takes its place.
    return FiledOn != 0 ? PrrText("złożona ") + ParentalDateText(FiledOn)
                        : QStringLiteral("od ") + ParentalDateText(DateFrom);
}

QString TParentalViolation::DisplayText() const
{
    return LegalBasis.isEmpty() ? Text : Format(QStringLiteral("%s (%s)"), Text, LegalBasis);
}

QString ParentalViolationsText(const TParentalViolations& AFindings, TParentalSeverity ASeverity)
{
    // Returns an empty text when nothing has the asked severity, which the two consent warnings
    // below pass on as "nothing to report".
    QStringList r;
    for (const TParentalViolation& v : AFindings)
        if (v.Severity == ASeverity)
            r << v.DisplayText();
    return r.join(QLatin1Char(' '));
}

QString TParentalStatus::SummaryText() const
{
    QStringList r;
    if (Pregnant)
        r << (ExpectedBirth != 0 ? PrrText("ciąża (termin porodu ") + ParentalDateText(ExpectedBirth) + QLatin1Char(')')
                                 : PrrText("ciąża"));
    if (Breastfeeding)
        r << (BreastfedChildren >= 2 ? Format(PrrText("karmienie piersią (%d dzieci)"), BreastfedChildren)
                                     : PrrText("karmienie piersią"));
    // A child under 4 is also under 8, so the stricter group is shown alone: one child under 4 and
    // another aged 6 give just "dziecko do 4 lat".
    if (ChildrenUnder4 >= 1)
        r << (ChildrenUnder4 == 1 ? QStringLiteral("dziecko do 4 lat")
                                  : Format(QStringLiteral("dzieci do 4 lat: %d"), ChildrenUnder4));
    else if (ChildrenUnder8 >= 1)
        r << (ChildrenUnder8 == 1 ? QStringLiteral("dziecko do 8 lat")
                                  : Format(QStringLiteral("dzieci do 8 lat: %d"), ChildrenUnder8));
    return r.join(QStringLiteral("; "));
}

QString TParentalStatus::ConsentsText() const
{
    QStringList r;
    // Walks the kinds in enum order, so the text does not depend on the order in which consents
    // were loaded. The bound of 6 must match the number of rows in PrrKinds.
    for (int k = 0; k < 6; ++k)
        if (Consents.Contains(CK(k)))
            r << ParentalConsentKindShortText(CK(k));
    return r.join(QStringLiteral(", "));
}

// StatusOn and the checks do not look at person ids, so data holding several people has to be
// narrowed here first; otherwise one employee would be given another's pregnancy, children or
// consents.
TParentalData TParentalData::OfPerson(qint32 APersonId) const
{
    TParentalData r;
    r.Children = TEmployeeChildArrayHelper::OfPerson(Children, APersonId);
    r.Pregnancies = TPregnancyPeriodArrayHelper::OfPerson(Pregnancies, APersonId);
    r.Breastfeedings = TBreastfeedingPeriodArrayHelper::OfPerson(Breastfeedings, APersonId);
    r.Consents = TParentalConsentArrayHelper::OfPerson(Consents, APersonId);
    return r;
}

// Gathers what the day-based checks need in one pass. The lists are taken as belonging to one
// person, and the notes are reminders about incomplete pregnancy data that leave the protection
// itself unchanged.
TParentalStatus TParentalData::StatusOn(TDateTime ADay) const
{
    const TDateTime day = PrrDay(ADay);
    TParentalStatus s;
    s.Date = day;
    for (const TPregnancyPeriod& p : Pregnancies) {
        // The first pregnancy in list order that covers the day supplies the id, the expected date
        // and the notes; the break below keeps later ones from overwriting them.
        if (!p.Covers(day))
            continue;
        s.Pregnant = true;
        s.PregnancyId = p.Id;
        s.ExpectedBirth = p.ExpectedBirth;
        // Reminds only about a pregnancy without an end date, more than 14 days past the expected
        // birth: for 1 March the first note comes on 16 March.
        if (p.DateTo == 0 && p.ExpectedBirth != 0 && day > PrrDay(p.ExpectedBirth) + 14)
            s.Notes << Format(PrrText("Termin porodu %s minął - uzupełnij dzień zakończenia ciąży."),
                              ParentalDateText(p.ExpectedBirth));
        if (p.CertificateDate == 0)
            s.Notes << PrrText("Ciąża bez daty zaświadczenia lekarskiego (art. 185 § 1 KP).");
        break;
    }
    TBreastfeedingPeriod b;
    if (FindBreastfeeding(day, b)) {
        s.Breastfeeding = true;
        s.BreastfeedingId = b.Id;
        s.BreastfedChildren = b.ChildrenCount;
        s.BreaksCombined = b.Combined;
    }
    for (const TEmployeeChild& c : Children) {
        // Children with no birth date or not yet born on that day give no rights and must not
        // become the youngest.
        if (c.BirthDate == 0 || PrrDay(c.BirthDate) > day)
            continue;
        if (PrrDay(c.BirthDate) > s.YoungestBirthDate)
            s.YoungestBirthDate = PrrDay(c.BirthDate);
        // This count includes children whose rights the other parent uses, unlike the two counts
        // below. CheckTeacherExtraHours relies on the wider one, the working-time checks on the
        // narrower.
        const bool under4 = c.IsUnder(4, day);
        if (under4)
            ++s.AllChildrenUnder4;
        if (!c.OtherParentUses) {
            if (under4)
                ++s.ChildrenUnder4;
            if (c.IsUnder(8, day))
                ++s.ChildrenUnder8;
        }
    }
    // Consents is a set of kinds, so several active consents of one kind count once; which consent
    // it was has to be asked of FindConsent.
    for (const TParentalConsent& c : Consents)
        if (c.ActiveOn(day))
            s.Consents.Include(c.Kind);
    return s;
}

bool TParentalData::FindBreastfeeding(TDateTime ADay, TBreastfeedingPeriod& APeriod) const
{
    // With overlapping periods the first in list order wins. When none covers the day, the output
    // is reset so that no earlier content is taken for a match.
    for (const TBreastfeedingPeriod& b : Breastfeedings)
        if (b.Covers(ADay)) {
            APeriod = b;
            return true;
        }
    APeriod = TBreastfeedingPeriod();
    return false;
}

bool TParentalData::FindConsent(TParentalConsentKind AKind, TDateTime ADay, TParentalConsent& AConsent) const
{
    // Asks for both kind and day, and ActiveOn leaves out revoked consents. The first match in
    // list order is the one that findings will name.
    for (const TParentalConsent& c : Consents)
        if (c.Kind == AKind && c.ActiveOn(ADay)) {
            AConsent = c;
            return true;
        }
    AConsent = TParentalConsent();
    return false;
}

TParentalViolation TParentalData::ConsentViolation(TParentalConsentKind AKind, bool APregnancy, TDateTime ADay,
                                                   const QString& AText, const QString& ALegalBasis) const
{
    // The one place where a consent turns a block into a warning. AText has to be a full sentence,
    // because a second one is added after it. The warning carries the consent's id, so the finding
    // can be traced to its record.
    TParentalConsent c;
    if (FindConsent(AKind, ADay, c))
        return PrrFinding(TParentalSeverity::pvsWarning, AKind, APregnancy, PrrDay(ADay),
                         Format(PrrText("%s Praca za zgodą pracownika (%s; zgodę można cofnąć)."), AText, c.FiledText()),
                         ALegalBasis, c.Id);
    return PrrFinding(TParentalSeverity::pvsBlock, AKind, APregnancy, PrrDay(ADay),
                     AText + PrrText(" Brak zgody pracownika."), ALegalBasis);
}

// Pregnancy is handled first and alone; otherwise the rules for children under 8 and under 4 apply
// side by side. One day can give several findings, one for each broken rule.
TParentalViolations TParentalData::CheckWorkDay(const TParentalWorkDay& ADay) const
{
    TParentalViolations r;
    const TDateTime day = PrrDay(ADay.Date);
    const TParentalStatus s = StatusOn(day);
    const QString planned = MinutesText(ADay.Minutes);
    // Sets the pregnancy mark and never looks for a consent, so it fits only the bans that a
    // pregnant employee cannot waive.
    const auto block = [&](CK AKind, const QString& AText, const char* ABasis) {
        r << PrrFinding(TParentalSeverity::pvsBlock, AKind, true, day, AText, PrrText(ABasis));
    };
    if (s.Pregnant) {
        if (ADay.OvertimeMinutes > 0)
            block(CK::cnkOvertime,
                  Format(PrrText("Pracownicy w ciąży nie wolno zatrudniać w godzinach nadliczbowych (%s nadgodzin)."),
                         MinutesText(ADay.OvertimeMinutes)),
                  "art. 178 § 1 KP");
        if (ADay.NightMinutes > 0)
            block(CK::cnkNightWork,
                  Format(PrrText("Pracownicy w ciąży nie wolno zatrudniać w porze nocnej (%s w porze nocnej)."),
                         MinutesText(ADay.NightMinutes)),
                  "art. 178 § 1 KP");
        // 480 minutes are 8 hours: a day of exactly 480 passes, 481 is a finding. Days without the
        // extended norm are not judged here.
        if (ADay.ExtendedNorm && ADay.Minutes > 480)
            block(CK::cnkOver8Hours,
                  Format(PrrText("Czas pracy pracownicy w ciąży nie może przekraczać 8 godzin na dobę (zaplanowano %s)."),
                         planned),
                  "art. 148 pkt 2 KP");
        // The single rule in this branch that a consent can lift, hence ConsentViolation instead
        // of block.
        if (ADay.Intermittent)
            r << ConsentViolation(
                CK::cnkIntermittent, true, day,
                PrrText("Pracownicy w ciąży nie wolno bez jej zgody zatrudniać w systemie przerywanego czasu pracy."),
                PrrText("art. 178 § 1 KP"));
        // Leaving here keeps the child rules out: they would accept a consent to overtime or night
        // work that has no effect during pregnancy.
        return r;
    }
    const QString basis8 = PrrText("art. 178 § 2 KP");
    if (s.HasChildUnder8()) {
        if (ADay.OvertimeMinutes > 0)
            r << ConsentViolation(CK::cnkOvertime, false, day,
                                  Format(PrrText("Pracownika wychowującego dziecko do ukończenia 8 lat nie wolno bez "
                                                "jego zgody zatrudniać w godzinach nadliczbowych (%s nadgodzin)."),
                                         MinutesText(ADay.OvertimeMinutes)),
                                  basis8);
        if (ADay.NightMinutes > 0)
            r << ConsentViolation(CK::cnkNightWork, false, day,
                                  Format(PrrText("Pracownika wychowującego dziecko do ukończenia 8 lat nie wolno bez "
                                                "jego zgody zatrudniać w porze nocnej (%s w porze nocnej)."),
                                         MinutesText(ADay.NightMinutes)),
                                  basis8);
        if (ADay.Intermittent)
            r << ConsentViolation(CK::cnkIntermittent, false, day,
                                  PrrText("Pracownika wychowującego dziecko do ukończenia 8 lat nie wolno bez jego "
                                         "zgody zatrudniać w systemie przerywanego czasu pracy."),
                                  basis8);
    }
    // Stands outside the under-8 branch because it has its own age limit and its own legal basis.
    if (s.HasChildUnder4() && ADay.ExtendedNorm && ADay.Minutes > 480)
        r << ConsentViolation(CK::cnkOver8Hours, false, day,
                              Format(PrrText("Czas pracy pracownika opiekującego się dzieckiem do ukończenia 4 lat nie "
                                            "może bez jego zgody przekraczać 8 godzin na dobę (zaplanowano %s)."),
                                     planned),
                              PrrText("art. 148 pkt 3 KP"));
    return r;
}

// Judges a trip day by day, since status and consent can change on the way, then reports totals
// instead of one finding per day. Pregnant for all 10 days with a consent for the first 6 gives a
// block for 4 days from the 7th and a warning that names the consent.
TParentalViolations TParentalData::CheckBusinessTrip(TDateTime AFrom, TDateTime ATo) const
{
    TParentalViolations r;
    TDateTime first = 0;
    TDateTime last = 0;
    PrrRange(AFrom, ATo, 3660, first, last);
    // Without a start there is no day to judge, and the loop would begin at day 0.
    if (first == 0)
        return r;
    int pregnancyDays = 0;
    int childDays = 0;
    TDateTime pregnancyFirst = 0;
    TDateTime childFirst = 0;
    bool consentFound = false;
    TParentalConsent consent;
    for (TDateTime day = first; day <= last; day += 1) {
        const TParentalStatus s = StatusOn(day);
        if (!s.Pregnant && !s.HasChildUnder8())
            continue;
        TParentalConsent c;
        if (FindConsent(CK::cnkBusinessTrip, day, c)) {
            // Only the first consent met is kept for the warning, even when later days rest on
            // another one.
            if (!consentFound) {
                consentFound = true;
                consent = c;
            }
        } else if (s.Pregnant) {
            // The counter is still 0 on the first uncovered day, so that day is remembered. A day
            // that is both pregnant and with a child under 8 counts as pregnancy alone.
            if (pregnancyDays++ == 0)
                pregnancyFirst = day;
        } else if (childDays++ == 0) {
            childFirst = day;
        }
    }
    if (pregnancyDays > 0)
        r << PrrFinding(TParentalSeverity::pvsBlock, CK::cnkBusinessTrip, true, pregnancyFirst,
                       Format(PrrText("Pracownicy w ciąży nie wolno bez jej zgody delegować poza stałe miejsce pracy - "
                                     "brak zgody na %s (od %s)."),
                              ParentalDaysText(pregnancyDays), ParentalDateText(pregnancyFirst)),
                       PrrText("art. 178 § 1 KP"));
    if (childDays > 0)
        r << PrrFinding(TParentalSeverity::pvsBlock, CK::cnkBusinessTrip, false, childFirst,
                       Format(PrrText("Pracownika wychowującego dziecko do ukończenia 8 lat nie wolno bez jego zgody "
                                     "delegować poza stałe miejsce pracy - brak zgody na %s (od %s)."),
                              ParentalDaysText(childDays), ParentalDateText(childFirst)),
                       PrrText("art. 178 § 2 KP"));
    if (consentFound)
        r << PrrFinding(TParentalSeverity::pvsWarning, CK::cnkBusinessTrip, StatusOn(first).Pregnant, first,
                       Format(PrrText("Delegowanie za zgodą pracownika (%s; zgodę można cofnąć)."), consent.FiledText()),
                       ParentalConsentKindLegalBasis(CK::cnkBusinessTrip), consent.Id);
    return r;
}

QString TParentalData::TripConsentWarning(TDateTime AFrom, TDateTime ATo) const
{
    // Keeps the blocks and drops the warning about a revocable consent, so a trip fully covered by
    // consent gives an empty text.
    return ParentalViolationsText(CheckBusinessTrip(AFrom, ATo), TParentalSeverity::pvsBlock);
}

TParentalViolations TParentalData::CheckTeacherExtraHours(TDateTime ADay) const
{
    TParentalViolations r;
    const TParentalStatus s = StatusOn(ADay);
    // Uses the count of all children under 4, so it applies even when the other parent uses the
    // rights for that child.
    if (!s.Pregnant && s.AllChildrenUnder4 <= 0)
        return r;
    r << ConsentViolation(
        CK::cnkTeacherExtraHours, s.Pregnant, ADay,
        s.Pregnant ? PrrText("Nauczycielce w ciąży nie przydziela się godzin ponadwymiarowych bez jej zgody.")
                   : PrrText("Nauczycielowi wychowującemu dziecko do lat 4 nie przydziela się godzin ponadwymiarowych "
                            "bez jego zgody."),
        ParentalConsentKindLegalBasis(CK::cnkTeacherExtraHours));
    return r;
}

// Empty when the day is not protected or a consent covers it, as the warning is filtered out.
QString TParentalData::ExtraHoursConsentWarning(TDateTime ADay) const
{
    return ParentalViolationsText(CheckTeacherExtraHours(ADay), TParentalSeverity::pvsBlock);
}

QStringList TParentalData::PayrollWarnings(TDateTime AFrom, TDateTime ATo, int AOvertimeMinutes,
                                           int ANightMinutes) const
{
    QStringList r;
    // Without overtime or night minutes there is nothing to set against the protection, so the day
    // loop is skipped.
    if (AOvertimeMinutes <= 0 && ANightMinutes <= 0)
        return r;
    TDateTime first = 0;
    TDateTime last = 0;
    PrrRange(AFrom, ATo, 366, first, last);
    if (first == 0)
        return r;
    int pregnancyDays = 0;
    int noOvertimeConsent = 0;
    int noNightConsent = 0;
    for (TDateTime day = first; day <= last; day += 1) {
        const TParentalStatus s = StatusOn(day);
        // Pregnant days are counted without asking for consent, as none can lift these bans. For a
        // parent the two consents are counted apart, since one may be given without the other.
        if (s.Pregnant) {
            ++pregnancyDays;
        } else if (s.HasChildUnder8()) {
            if (!s.HasConsent(CK::cnkOvertime))
                ++noOvertimeConsent;
            if (!s.HasConsent(CK::cnkNightWork))
                ++noNightConsent;
        }
    }
    // The minutes are totals for the whole period, because no daily split is passed in. The texts
    // set them beside the number of protected days and do not say how many minutes fell on those
    // days.
    const QString overtime = MinutesText(AOvertimeMinutes);
    const QString night = MinutesText(ANightMinutes);
    if (AOvertimeMinutes > 0 && pregnancyDays > 0)
        r << Format(PrrText("Nadgodziny (%s) w okresie ciąży pracownicy (%s) - pracownicy w ciąży nie wolno zatrudniać "
                           "w godzinach nadliczbowych (art. 178 § 1 KP)."),
                    overtime, ParentalDaysText(pregnancyDays));
    if (ANightMinutes > 0 && pregnancyDays > 0)
        r << Format(PrrText("Praca w porze nocnej (%s) w okresie ciąży pracownicy (%s) - pracownicy w ciąży nie wolno "
                           "zatrudniać w porze nocnej (art. 178 § 1 KP)."),
                    night, ParentalDaysText(pregnancyDays));
    if (AOvertimeMinutes > 0 && noOvertimeConsent > 0)
        r << Format(PrrText("Nadgodziny (%s) pracownika wychowującego dziecko do 8 lat - brak zgody na %s okresu "
                           "(art. 178 § 2 KP)."),
                    overtime, ParentalDaysText(noOvertimeConsent));
    if (ANightMinutes > 0 && noNightConsent > 0)
        r << Format(PrrText("Praca w porze nocnej (%s) pracownika wychowującego dziecko do 8 lat - brak zgody na %s "
                           "okresu (art. 178 § 2 KP)."),
                    night, ParentalDaysText(noNightConsent));
    return r;
}

TEmployeeChild NewEmployeeChild(qint32 ACompanyId, qint32 APersonId)
{
    return PrrNew<TEmployeeChild>(ACompanyId, APersonId);
}

TPregnancyPeriod NewPregnancyPeriod(qint32 ACompanyId, qint32 APersonId)
{
    return PrrNew<TPregnancyPeriod>(ACompanyId, APersonId);
}

TBreastfeedingPeriod NewBreastfeedingPeriod(qint32 ACompanyId, qint32 APersonId)
{
    return PrrNew<TBreastfeedingPeriod>(ACompanyId, APersonId);
}

TParentalConsent NewParentalConsent(qint32 ACompanyId, qint32 APersonId, TParentalConsentKind AKind)
{
    TParentalConsent r = PrrNew<TParentalConsent>(ACompanyId, APersonId);
    r.Kind = AKind;
    return r;
}

TEmployeeChild NormalizeEmployeeChild(const TEmployeeChild& AValue)
{
    // A child has a birth date instead of a period, so the shared period template does not fit and
    // the fields are cleaned here.
    TEmployeeChild r = AValue;
    r.FirstName = r.FirstName.trimmed();
    r.Notes = r.Notes.trimmed();
    r.BirthDate = PrrDay(r.BirthDate);
    return r;
}

TPregnancyPeriod NormalizePregnancyPeriod(const TPregnancyPeriod& AValue)
{
    return PrrNormalizedPeriod(AValue, {&TPregnancyPeriod::ExpectedBirth, &TPregnancyPeriod::CertificateDate});
}

TBreastfeedingPeriod NormalizeBreastfeedingPeriod(const TBreastfeedingPeriod& AValue)
{
    return PrrNormalizedPeriod(AValue, {&TBreastfeedingPeriod::StatementDate});
}

TParentalConsent NormalizeParentalConsent(const TParentalConsent& AValue)
{
    return PrrNormalizedPeriod(AValue, {&TParentalConsent::FiledOn, &TParentalConsent::RevokedOn});
}

TParentalWorkDay NewParentalWorkDay(TDateTime ADay, int AStartMinute, int AMinutes)
{
    // Fills in just date, start and length. Overtime, night minutes and the two system marks keep
    // their defaults until the caller sets them, and CheckWorkDay judges by them.
    TParentalWorkDay r;
    r.Date = PrrDay(ADay);
    r.StartMinute = AStartMinute;
    r.Minutes = AMinutes;
    return r;
}

// Tells whether the system allows shifts above 8 hours; the result becomes ExtendedNorm, which
// switches on the 8-hour checks in CheckWorkDay.
bool AllowsLongShifts(TWorkTimeSystem ASystem) { return WorkTimeSystemMaxShiftMinutes(ASystem) > 480; }

TParentalWorkDay ParentalWorkDayFromSchedule(const TScheduleDay& ADay, const TScheduleSettings& ASettings,
                                             int AOvertimeMinutes)
{
    // The schedule supplies date, start and length, while overtime has to come from the caller.
    TParentalWorkDay r = NewParentalWorkDay(ADay.Date, ADay.StartMinute, ADay.Minutes);
    r.ExtendedNorm = AllowsLongShifts(ASettings.System);
    r.OvertimeMinutes = AOvertimeMinutes;
    r.Intermittent = false;
    // Night minutes are counted only for a work day with a positive length, so a day off that
    // still holds hours gives 0.
    r.NightMinutes = ScheduleDayKindIsWork(ADay.Kind) && ADay.Minutes > 0
                         ? NightMinutes(ADay.Date, ADay.StartMinute, ADay.Minutes, ASettings.NightStartMinute)
                         : 0;
    return r;
}

int BreastfeedingBreakCount(int AWorkedMinutes)
{
    // Under 4 hours there is no break, from 4 to 6 hours one, above 6 hours two: 239 gives 0, 240
    // and 360 give 1, 361 gives 2.
    if (AWorkedMinutes < 240)
        return 0;
    return AWorkedMinutes > 360 ? 2 : 1;
}

int BreastfeedingBreakLength(int AChildren) { return AChildren >= 2 ? 45 : 30; }

int BreastfeedingBreakMinutes(int AWorkedMinutes, int AChildren)
{
    if (AChildren < 1)
        return 0;
    // For 480 minutes of work and two children this is 2 breaks of 45 minutes, 90 in all; with one
    // child it is 60.
    return BreastfeedingBreakCount(AWorkedMinutes) * BreastfeedingBreakLength(AChildren);
}

QString BreastfeedingBreaksText(int AWorkedMinutes, int AChildren, bool ACombined)
{
    // The order matters: no children gives an empty text, no work a day off, and only then can a
    // zero count mean that the day is too short.
    if (AChildren <= 0)
        return QString();
    if (AWorkedMinutes <= 0)
        return PrrText("dzień wolny");
    const int count = BreastfeedingBreakCount(AWorkedMinutes);
    const int length = BreastfeedingBreakLength(AChildren);
    if (count == 0)
        return PrrText("nie przysługują (poniżej 4 godz. pracy)");
    // Combining makes a difference only with two breaks: 480 minutes and one child give "60 min
    // łącznie (2 × 30 min)", while a single break keeps the plain form.
    if (ACombined && count == 2)
        return Format(PrrText("%d min łącznie (%d × %d min)"), count * length, count, length);
    return Format(PrrText("%d × %d min"), count, length);
}

int WorkDayMinutes(int ANumerator, int ADenominator)
{
    // An unusable fraction counts as full time, which also keeps a zero denominator out of the
    // division.
    if (ANumerator < 1 || ADenominator < 1)
        return 480;
    // The daily norm for a part-time fraction: 1/2 gives 240 and 7/8 gives 420. A tie goes to the
    // even minute, so 3/64, exactly 22.5, gives 22. The wide type keeps 480 times a large
    // numerator from overflowing.
    return int(RoundedDivide(__int128(480) * ANumerator, ADenominator, TRoundingMode::HalfEven));
}

QString ValidateEmployeeChild(const TEmployeeChild& AValue, TDateTime AToday)
{
    // Checks a normalized copy, so a name made of spaces counts as empty. The caller's value stays
    // untrimmed and needs NormalizeEmployeeChild of its own before it is kept.
    const TEmployeeChild c = NormalizeEmployeeChild(AValue);
    if (c.PersonId == 0)
        return PrrText("Wybierz pracownika.");
    if (c.FirstName.isEmpty())
        return PrrText("Podaj imię dziecka.");
    if (c.FirstName.size() > 100)
        return Format(PrrText("Imię dziecka może mieć najwyżej %d znaków."), 100);
    if (c.BirthDate == 0)
        return PrrText("Podaj datę urodzenia dziecka.");
    if (c.BirthDate < EncodeDate(1950, 1, 1))
        return PrrText("Data urodzenia dziecka jest za wczesna.");
    // With AToday at 0 the test for a future birth is left out; a birth today is accepted.
    if (AToday != 0 && c.BirthDate > PrrDay(AToday))
        return PrrText("Data urodzenia dziecka nie może być późniejsza niż dzisiaj.");
    return PrrNotesMessage(c.Notes);
}

QString ValidatePregnancyPeriod(const TPregnancyPeriod& AValue)
{
    const TPregnancyPeriod p = NormalizePregnancyPeriod(AValue);
    // The expected birth is optional and may fall on the first day of the period, but not before
    // it. It is not compared with the end.
    return PrrPeriodMessage(p, "Wybierz pracownicę.",
                            "Podaj początek okresu ciąży (np. dzień przedstawienia zaświadczenia lekarskiego).",
                            "Koniec okresu ciąży nie może być wcześniejszy niż jego początek.",
                            p.ExpectedBirth != 0 && p.ExpectedBirth < p.DateFrom,
                            PrrText("Przewidywana data porodu nie może być wcześniejsza niż początek okresu."));
}

QString ValidateBreastfeedingPeriod(const TBreastfeedingPeriod& AValue)
{
    const TBreastfeedingPeriod b = NormalizeBreastfeedingPeriod(AValue);
    // Accepts 1 to 10 children. The count matters beyond display, as BreastfeedingBreakLength
    // grants longer breaks from two children on.
    return PrrPeriodMessage(b, "Wybierz pracownicę.",
                            "Podaj początek karmienia piersią (dzień oświadczenia albo wniosku o przerwy).",
                            "Koniec karmienia nie może być wcześniejszy niż jego początek.",
                            b.ChildrenCount < 1 || b.ChildrenCount > 10,
                            Format(PrrText("Liczba karmionych dzieci: od 1 do %d."), 10));
}

QString ValidateParentalConsent(const TParentalConsent& AValue)
{
    const TParentalConsent c = NormalizeParentalConsent(AValue);
    // Revocation is compared with the filing day, not with the start of validity, and only when
    // both dates are known. Revoking on the day of filing is allowed.
    return PrrPeriodMessage(c, "Wybierz pracownika.", "Podaj, od kiedy obowiązuje zgoda.",
                            "Koniec obowiązywania zgody nie może być wcześniejszy niż jej początek.",
                            c.RevokedOn != 0 && c.FiledOn != 0 && c.RevokedOn < c.FiledOn,
                            PrrText("Zgody nie można cofnąć przed dniem jej złożenia."));
}
