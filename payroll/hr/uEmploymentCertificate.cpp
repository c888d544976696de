/*
 * Turns a computed employment certificate into the keyed text positions a user can edit, and
 * supplies the text and period helpers behind them. CertificateFields writes a
 * TEmploymentCertificate out as positions in form order, and SavedFromCertificate stores that list
 * with the certificate's main data in a register record. When a certificate is computed again,
 * MergeCertificateFields pairs old and new positions by key, so keys must stay stable while
 * captions may change. Periods include both end days, and an end date of 0 means the period is
 * still open. PeriodEndDay makes such an end comparable, and the period code relies on it.
 */
#include "payroll/hr/uEmploymentCertificate.h"

#include "payroll/model/uEmploymentTermination.h"
#include "platform/rtl/Format.h"
#include "ui/print/uPrintDocument.h"

using namespace Qt::StringLiterals;

namespace {

// CertificateFields writes this prefix out literally in its heading keys, so a change here must be
// made there too or IsHeaderFieldKey stops recognising them.
const QString HeaderPrefix = QStringLiteral("naglowek.");
const QString LineBreak = QStringLiteral("\r\n");

TCertificateField CertField(const QString& AKey, const QString& APoint, const QString& ACaption, const QString& AValue)
{
    // The text goes into both Value and Computed, so a fresh position counts as unedited until its
    // Value is changed.
    return TCertificateField{AKey, APoint, ACaption, AValue, AValue, false};
}

TCertificateField CertHeading(const QString& AKey, const QString& APoint, const QString& ACaption)
{
    // Part is true here, which keeps IsEdited false whatever the texts hold, so a merge takes a
    // heading's new Value.
    return TCertificateField{AKey, APoint, ACaption, QString(), QString(), true};
}

QString TerminationLine(const TEmploymentCertificate& C)
{
    QString line = C.TerminationText;
    if (!C.TerminationSide.isEmpty())
        line += Format(QStringLiteral(" (oświadczenie złożył: %s)"), C.TerminationSide);
    return line;
}

QString SeizureLine(const TCertificateSeizure& S)
{
    QString line = Format(QStringLiteral("%s, sygn. %s - potrącono %s zł"), S.Creditor, S.Reference, PrintAmount(S.Deducted));
    // A debt of 0 means that no amount was given, so there is nothing for the remainder to be
    // measured against and it is left out.
    if (S.Debt > Currency())
        line += Format(QStringLiteral(", pozostało %s zł"), PrintAmount(S.Remaining));
    return line;
}

} // namespace

int TCertificateFieldArrayHelper::IndexOf(const TCertificateFields& A, const QString& AKey)
{
    // The first match wins, so with duplicate keys the later ones cannot be reached through this
    // lookup.
    for (int i = 0; i < A.size(); ++i)
        if (A.at(i).Key.compare(AKey, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TCertificateFieldArrayHelper::ValueOf(const TCertificateFields& A, const QString& AKey)
{
    const int i = IndexOf(A, AKey);
    // An absent key and a position with an empty value both give an empty string; callers that
    // must tell them apart need IndexOf.
    return i < 0 ? QString() : A.at(i).Value;
}

bool IsHeaderFieldKey(const QString& AKey)
{
    return AKey.startsWith(HeaderPrefix, Qt::CaseSensitive);
}

TDateTime TSavedCertificate::FirstDay() const
{
    // 0 serves as "nothing found yet", so the first period sets the value and an empty list
    // returns 0.
    TDateTime first = 0;
    for (const TZ3Period& p : Periods)
        if (first == 0 || DateOf(p.DateFrom) < first)
            first = DateOf(p.DateFrom);
    return first;
}

TDateTime TSavedCertificate::LastDay() const
{
    if (Periods.isEmpty())
        return 0;
    // The search compares through PeriodEndDay so that an open period beats any ordinary end date,
    // yet the raw DateTo is returned. With ends 2024.05.31 and 0, the second period wins and the
    // result is 0, not 2099.12.31.
    int last = 0;
    for (int i = 1; i < Periods.size(); ++i)
        if (PeriodEndDay(Periods.at(i).DateTo) > PeriodEndDay(Periods.at(last).DateTo))
            last = i;
    return DateOf(Periods.at(last).DateTo);
}

QString TSavedCertificate::RangeText() const
{
    return Periods.isEmpty() ? QString() : DateRangeText(FirstDay(), LastDay());
}

QString TSavedCertificate::CorrectionText() const
{
    QStringList parts;
    // Both parts can apply to one certificate, when it corrects an earlier one and was itself
    // corrected later; they are then joined with "; ".
    if (CorrectsId != 0)
        parts << QStringLiteral("sprostowanie świadectwa ") + CorrectsNumber;
    if (!CorrectedBy.isEmpty())
        parts << QStringLiteral("sprostowane - ") + CorrectedBy;
    return parts.join(QStringLiteral("; "));
}

// Builds the positions in the order they are listed here, which is the order callers receive. A
// point filled by several facts is assembled first: the employer with the address, NIP with REGON,
// leave with its paid-out part. Points 4 a) and 4 b) share one termination text, and Expiry sends
// it to one of them while the other stays empty. Empty unpaid leave, non-contributory periods and
// seizures get a fixed phrase instead of a blank.
TCertificateFields CertificateFields(const TEmploymentCertificate& C)
{
    QString employer = C.EmployerName;
    if (!C.EmployerAddress.isEmpty())
        employer += QStringLiteral(", ") + C.EmployerAddress;
    QString nip = QStringLiteral("NIP ") + C.EmployerNip;
    if (!C.EmployerRegon.isEmpty())
        nip += QStringLiteral(", REGON ") + C.EmployerRegon;
    QStringList periods;
    // Code holds the work-time fraction here, so a period reads like "2024.01.01 - 2024.05.31, w
    // wymiarze 1/2 etatu". The entries are later joined with line breaks into one position.
    for (const TZ3Period& p : C.Periods)
        periods << Format(QStringLiteral("%s, w wymiarze %s etatu"), DateRangeText(p.DateFrom, p.DateTo), p.Code);
    QString leave = C.LeaveText;
    if (!C.LeaveEquivalentText.isEmpty())
        leave += QStringLiteral(", w tym ") + C.LeaveEquivalentText;
    QStringList seizures;
    for (const TCertificateSeizure& s : C.Seizures)
        seizures << SeizureLine(s);
    const QString termination = TerminationLine(C);

    return {
        CertField(u"naglowek.pracodawca"_s, {}, u"Pracodawca oraz jego siedziba"_s, employer),
        CertField(u"naglowek.nip"_s, {}, u"Numer NIP lub REGON"_s, nip),
        CertField(u"naglowek.miejscowosc"_s, {}, u"Miejscowość"_s, C.Place),
        CertHeading(u"pkt1"_s, u"1."_s, u"Stwierdza się, że"_s),
        CertField(u"pkt1.osoba"_s, {}, u"imię (imiona) i nazwisko pracownika"_s, C.PersonNames),
        CertField(u"pkt1.urodzenie"_s, {}, u"data urodzenia"_s, PrintDate(C.Person.BirthDate)),
        CertField(u"pkt1.pracodawca"_s, {}, u"był zatrudniony w (pracodawca)"_s, C.EmployerName),
        CertField(u"pkt1.okresy"_s, {}, u"w okresie od - do, w wymiarze"_s, periods.join(LineBreak)),
        CertField(u"pkt2"_s, u"2."_s,
              u"W okresie zatrudnienia pracownik wykonywał pracę tymczasową na rzecz (pracodawca użytkownik, okres)"_s,
              u"nie dotyczy"_s),
        CertField(u"pkt3"_s, u"3."_s,
              u"W okresie zatrudnienia pracownik wykonywał pracę (rodzaj wykonywanej pracy lub zajmowane stanowiska, lub pełnione funkcje)"_s,
              C.Positions.join(QStringLiteral("; "))),
        CertHeading(u"pkt4"_s, u"4."_s, u"Stosunek pracy ustał w wyniku:"_s),
        CertField(u"pkt4.a"_s, u"a)"_s, u"rozwiązania (tryb i podstawa prawna rozwiązania stosunku pracy)"_s,
              C.Expiry ? QString() : termination),
        CertField(u"pkt4.b"_s, u"b)"_s, u"wygaśnięcia (podstawa prawna wygaśnięcia stosunku pracy)"_s,
              C.Expiry ? termination : QString()),
        CertField(u"pkt5"_s, u"5."_s,
              u"Został zastosowany skrócony okres wypowiedzenia umowy o pracę na podstawie art. 36¹ § 1 Kodeksu pracy (okres, o który został skrócony okres wypowiedzenia, uprawniający do odszkodowania)"_s,
              C.ShortenedNotice),
        CertHeading(u"pkt6"_s, u"6."_s,
                Format(u"W okresie zatrudnienia pracownik (dane roku ustania stosunku pracy - %d r., chyba że opisano inaczej):"_s, C.Year)),
        CertField(u"pkt6.1"_s, u"1)"_s,
              u"wykorzystał zwolnienie od pracy przewidziane w art. 148¹ § 1 Kodeksu pracy (liczba dni lub godzin)"_s,
              C.ForceMajeureText),
        CertField(u"pkt6.2"_s, u"2)"_s,
              u"wykorzystał urlop wypoczynkowy w wymiarze (w roku kalendarzowym, w którym ustał stosunek pracy)"_s, leave),
        CertField(u"pkt6.2.zadanie"_s, {}, u"w tym urlop wykorzystany na podstawie art. 167² Kodeksu pracy (na żądanie)"_s,
              C.LeaveOnDemandText),
        CertField(u"pkt6.3"_s, u"3)"_s, u"wykorzystał urlop opiekuńczy w wymiarze (liczba dni)"_s, C.CarerLeaveText),
        CertField(u"pkt6.4"_s, u"4)"_s, u"korzystał z urlopu bezpłatnego (okres trwania i podstawa prawna)"_s,
              C.UnpaidLeave.isEmpty() ? u"nie korzystał"_s : PeriodListText(C.UnpaidLeave, true)),
        CertField(u"pkt6.5"_s, u"5)"_s, u"wykorzystał urlop ojcowski w wymiarze ... w ... częściach"_s, C.PaternityText),
        CertField(u"pkt6.6"_s, u"6)"_s, u"wykorzystał urlop rodzicielski w wymiarze ... w ... częściach"_s, C.ParentalText),
        CertField(u"pkt6.7"_s, u"7)"_s, u"wykorzystał urlop wychowawczy (podstawa prawna, wymiar, okresy, części)"_s,
              C.ParentalLeaveText),
        CertField(u"pkt6.8"_s, u"8)"_s,
              u"korzystał z ochrony stosunku pracy, o której mowa w art. 186⁸ § 1 pkt 2 Kodeksu pracy, w okresie (okresach)"_s,
              C.ProtectionText),
        CertField(u"pkt6.9"_s, u"9)"_s,
              u"wykorzystał zwolnienie od pracy przewidziane w art. 188 Kodeksu pracy (liczba dni lub godzin)"_s, C.ChildCareText),
        CertField(u"pkt6.10"_s, u"10)"_s, u"wykonywał pracę zdalną przewidzianą w art. 67³³ § 1 Kodeksu pracy (liczba dni)"_s,
              C.RemoteWorkText),
        CertField(u"pkt6.11"_s, u"11)"_s,
              u"był niezdolny do pracy przez okres (liczba dni, za które otrzymał wynagrodzenie zgodnie z art. 92 Kodeksu pracy)"_s,
              Format(QStringLiteral("%d dni"), C.SickPayDays)),
        CertField(u"pkt6.12"_s, u"12)"_s,
              u"dni, za które nie zachował prawa do wynagrodzenia w okresie od 1 stycznia do 31 grudnia 2003 r. (art. 92 § 1¹ Kodeksu pracy w ówczesnym brzmieniu)"_s,
              C.Year2003Text),
        CertField(u"pkt6.13"_s, u"13)"_s, u"odbył służbę wojskową w okresie (czynna służba wojskowa lub jej formy zastępcze)"_s,
              C.MilitaryText),
        CertField(u"pkt6.14"_s, u"14)"_s,
              u"wykonywał pracę w szczególnych warunkach lub w szczególnym charakterze (okresy, rodzaj pracy, stanowiska)"_s,
              C.SpecialWorkText),
        CertField(u"pkt6.15"_s, u"15)"_s,
              u"wykorzystał dodatkowy urlop albo inne uprawnienia lub świadczenia przewidziane przepisami prawa pracy"_s,
              C.AdditionalText),
        CertField(u"pkt6.16"_s, u"16)"_s,
              u"okresy nieskładkowe przypadające w okresie zatrudnienia, uwzględniane przy ustalaniu prawa do emerytury lub renty"_s,
              C.NonContributory.isEmpty() ? u"brak"_s : PeriodListText(C.NonContributory, true)),
        CertField(u"pkt7"_s, u"7."_s,
              u"Informacja o zajęciu wynagrodzenia (oznaczenie komornika i numer sprawy egzekucyjnej, wysokość potrąconych kwot)"_s,
              seizures.isEmpty() ? u"nie dotyczy"_s : seizures.join(QStringLiteral("; "))),
        CertField(u"pkt8"_s, u"8."_s, u"Informacje uzupełniające"_s, C.Supplementary.join(QStringLiteral("; "))),
    };
}

TCertificateFields MergeCertificateFields(const TCertificateFields& AOld, const TCertificateFields& ANew)
{
    TCertificateFields result;
    for (TCertificateField copy : ANew) {
        const int old = TCertificateFieldArrayHelper::IndexOf(AOld, copy.Key);
        // Only Value is carried over, while Computed stays new. With old Value "X" over Computed
        // "A" and a new "B", the result is "X" over "B" and still counts as edited. If the new
        // text is itself "X", the position is no longer edited and follows later computations
        // again.
        if (old >= 0 && AOld.at(old).IsEdited())
            copy.Value = AOld.at(old).Value;
        result << copy;
    }
    // The check runs against the growing result, so an old key that occurs twice is appended once.
    for (const TCertificateField& old : AOld)
        if (TCertificateFieldArrayHelper::IndexOf(result, old.Key) < 0)
            result << old;
    return result;
}

TSavedCertificate SavedFromCertificate(const TEmploymentCertificate& C)
{
    // Id, Number, the correction links and the audit fields keep their defaults, because the
    // computed certificate carries no values for them.
    TSavedCertificate s;
    s.CompanyId = C.CompanyId;
    s.PersonId = C.Person.Id;
    s.PersonName = C.Person.LastFirstName();
    s.IssueDate = C.IssueDate;
    s.Periods = C.Periods;
    s.Fields = CertificateFields(C);
    s.Warnings = C.Warnings;
    s.Ended = C.Ended;
    return s;
}

TDateTime PeriodEndDay(TDateTime ADay)
{
    // A far date replaces 0 so that plain comparisons treat an open end as later than ordinary
    // ends; a raw 0 would sort before them all.
    static const TDateTime OpenEnd = EncodeDate(2099, 12, 31);
    return DateOf(ADay) == 0 ? OpenEnd : DateOf(ADay);
}

QString DateRangeText(TDateTime AFrom, TDateTime ATo)
{
    // The open end is tested first, since 0 must never reach PrintDate as an end date.
    if (DateOf(ATo) == 0)
        return QStringLiteral("od ") + PrintDate(AFrom);
    if (DateOf(AFrom) == DateOf(ATo))
        return PrintDate(AFrom);
    return PrintDate(AFrom) + QStringLiteral(" - ") + PrintDate(ATo);
}

QString PeriodListText(const TZ3Periods& APeriods, bool AWithCode)
{
    QStringList parts;
    for (const TZ3Period& p : APeriods) {
        QString part = DateRangeText(p.DateFrom, p.DateTo);
        // What the code means depends on the list: a legal basis for unpaid leave, a kind of
        // benefit for non-contributory periods, a position for special work. An empty code prints
        // no brackets.
        if (AWithCode && !p.Code.isEmpty())
            part += QStringLiteral(" (") + p.Code + QLatin1Char(')');
        parts << part;
    }
    return parts.join(QStringLiteral("; "));
}

QString CertificateNumberText(Currency AValue)
{
    // The optional decimal places drop trailing zeros, so 8.00 prints as "8" and 2.50 as 2.5 with
    // the local separator.
    return FormatFloat(QStringLiteral("0.##"), AValue.ToDouble());
}

QString DaysHoursText(Currency ADays, Currency AHours)
{
    // The singular is used for exactly 1, so half a day also reads "dni".
    const QString unit = ADays == Currency::FromString(QStringLiteral("1")) ? QStringLiteral("dzień") : QStringLiteral("dni");
    return Format(QStringLiteral("%s %s (%s godz.)"), CertificateNumberText(ADays), unit, CertificateNumberText(AHours));
}

QString DayCountText(int ADays)
{
    return Format(QStringLiteral("%d %s"), ADays, ADays == 1 ? QStringLiteral("dzień") : QStringLiteral("dni"));
}

QString WorkTimeFractionText(int ANumerator, int ADenominator)
{
    if (ADenominator < 1)
        return {};
    return WorkTimeText(ANumerator, ADenominator) + QStringLiteral(" etatu");
}

QString PersonFullName(const TContractPerson& APerson)
{
    QString name = APerson.FirstName.trimmed();
    // A blank second name is skipped to avoid a double space. The final trim removes the leading
    // space that is left when the first name is blank.
    if (!APerson.SecondName.trimmed().isEmpty())
        name += QLatin1Char(' ') + APerson.SecondName.trimmed();
    name += QLatin1Char(' ') + APerson.LastName.trimmed();
    return name.trimmed();
}

QString PlaceFromAddress(const QString& ALine)
{
    return SplitPostalCity(ALine).City.trimmed();
}

QString ContractTerminationText(const TEmploymentContract& AContract)
{
    const QString mode = TerminationModeText(AContract.TerminationModeCode);
    // For code 550 the basis is the free text typed into the contract; other codes are looked up
    // in the dictionary.
    const QString legal = AContract.TerminationLegalCode.trimmed() == QStringLiteral("550")
                              ? AContract.TerminationLegalText.trimmed()
                              : TerminationLegalBasisText(AContract.TerminationLegalCode);
    if (!mode.isEmpty() && !legal.isEmpty())
        return mode + QStringLiteral(" - ") + legal;
    // With one half missing the other stands alone, and with both missing the result is empty.
    // FillTermination in the builder relies on that empty result to detect a contract without
    // termination data.
    return mode.isEmpty() ? legal : mode;
}

QString ContractTerminationSide(const TEmploymentContract& AContract)
{
    const QString own = TerminationInitiatorText(AContract.TerminationInitiatedBy);
    if (!own.isEmpty())
        return own;
    // Codes are compared trimmed and in upper case, so " 23r" matches "23R". A code in neither
    // list gives an empty side, and TerminationLine then leaves out the bracketed note.
    const QString code = AContract.TerminationModeCode.trimmed().toUpper();
    static const QStringList Employer{u"23R"_s, u"25R"_s, u"26R"_s, u"27R"_s, u"32R"_s, u"33R"_s, u"34R"_s};
    static const QStringList Employee{u"20R"_s, u"24R"_s, u"35R"_s, u"36R"_s};
    if (Employer.contains(code))
        return QStringLiteral("pracodawca");
    if (Employee.contains(code))
        return QStringLiteral("pracownik");
    return {};
}

TZ3Periods SubtractPeriods(const TZ3Period& APeriod, const TZ3Periods& ARemoved)
{
    // The work list starts as the whole period and each removed period cuts what is left of it, so
    // overlapping removals do no harm. An empty result means that everything was covered.
    TZ3Periods work{APeriod};
    for (const TZ3Period& removed : ARemoved) {
        // A removed period without a start day cannot be placed on the calendar and is ignored.
        if (DateOf(removed.DateFrom) == 0)
            continue;
        const TDateTime rFrom = DateOf(removed.DateFrom), rEnd = PeriodEndDay(removed.DateTo);
        TZ3Periods next;
        for (const TZ3Period& p : work) {
            const TDateTime pFrom = DateOf(p.DateFrom), pEnd = PeriodEndDay(p.DateTo);
            if (rEnd < pFrom || pEnd < rFrom) {
                next << p;
                continue;
            }
            // Both ends are inclusive, so the pieces stop one day before the cut and resume one
            // day after it. Taking the 12th-14th out of the 10th-20th leaves the 10th-11th and the
            // 15th-20th. If the cut covers the whole period, neither condition holds and nothing
            // is added.
            if (pFrom < rFrom)
                next << TZ3Period{pFrom, rFrom - 1, p.Code};
            // The piece after the cut takes the original DateTo rather than pEnd, so an open
            // period stays open (0) instead of ending on 2099.12.31.
            if (pEnd > rEnd)
                next << TZ3Period{rEnd + 1, p.DateTo, p.Code};
        }
        work = next;
    }
    return work;
}
