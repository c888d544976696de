/*
 * Computes the contents of an employment certificate for one person from the contracts, absences,
 * leave, deductions and payroll items in the repository. The constructor loads and sorts the
 * person, company, contracts, contract changes and absence days; Build then passes one
 * TEmploymentCertificate through a fixed chain of Fill steps. The order matters: the periods
 * decide which absence days count, and the termination step sets the Year and Ended values that
 * later steps read. Unusable data, such as a person without a contract, raises
 * EEmploymentDocumentError, while gaps the user can fill in become entries in Warnings.
 */
#include "payroll/hr/uEmploymentCertificateBuilder.h"

#include "db/uCompanyRepository.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/hr/uOccasionalRemoteWork.h"
#include "payroll/model/uParentalRights.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Format.h"
#include "ui/print/uPrintDocument.h"

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// FillAbsences also compares finished texts with this phrase to decide on a warning, so a point
// without leave must use this constant and not its own wording.
const QString NotUsed = u"nie wykorzystał"_s;
const QString NotApplicable = u"nie dotyczy"_s;

bool OverlapsAny(TDateTime AFrom, TDateTime ATo, const TZ3Periods& APeriods)
{
    for (const TZ3Period& p : APeriods)
        if (PeriodsOverlap(AFrom, ATo, p.DateFrom, p.DateTo))
            return true;
    return false;
}

TDateTime ContractEnd(const TEmploymentContract& AContract)
{
    // 0 means the contract has no end date; callers test for it before comparing, since 0 would
    // otherwise count as the earliest day.
    return DateOf(AContract.EndDate);
}

using TDayLabel = std::function<bool(const TAbsenceDay&, QString&)>;

// Consecutive days of one label make one period.
TZ3Periods AbsenceDayRuns(const TAbsenceDays& ADays, const TDayLabel& ALabel)
{
    TZ3Periods runs;
    for (const TAbsenceDay& d : ADays) {
        // The callback both selects a day and names it. The label starts empty for every day, so
        // callbacks that never set it give unlabelled runs, and one day's label cannot carry over
        // to the next.
        QString label;
        if (ALabel(d, label))
            TZ3PeriodArrayHelper::AddDay(runs, DateOf(d.Date), label);
    }
    return runs;
}

QString LeaveRunsText(const TZ3Periods& ARuns)
{
    // The number of parts is the number of unbroken runs. Two separate weeks give "14 dni w 2
    // częściach (...)" with both date ranges in the brackets.
    const int n = int(ARuns.size());
    return Format(u"%d dni w %d %s (%s)"_s, TZ3PeriodArrayHelper::TotalDays(ARuns), n, n == 1 ? u"części"_s : u"częściach"_s,
                  PeriodListText(ARuns, false));
}

QString HoursAndDaysText(const TLeaveYear& AYear, Currency AHours)
{
    return Format(u"%s godz. (%s dni)"_s, CertificateNumberText(AHours), CertificateNumberText(AYear.HoursToDays(AHours)));
}

QString CountOrNone(int ADays)
{
    return ADays > 0 ? DayCountText(ADays) : NotUsed;
}

} // namespace

// Loads what the later steps share, so Build can work from one sorted snapshot. ARepository must
// not be null, as it is used at once, and it must outlive the builder because the Fill steps query
// it again. AIssued lists the periods already certified, with the certificate number in Code.
TEmploymentCertificateBuilder::TEmploymentCertificateBuilder(TPayrollRepository* ARepository, qint32 APersonId, TDateTime AIssueDate,
                                                             const TZ3Periods& AIssued)
    : FRepository(ARepository), FIssued(AIssued)
{
    // An issue date of 0 means today; the time of day is dropped because the date is compared with
    // contract end days.
    FIssueDate = AIssueDate != 0 ? DateOf(AIssueDate) : Date();
    if (!FRepository->Persons().FindPerson(APersonId, FPerson))
        throw EEmploymentDocumentError(u"Nie znaleziono pracownika - mógł zostać usunięty."_s);
    // The company is found through the person's own CompanyId, so the person has to be loaded
    // first.
    if (!FRepository->Companies().FindById(FPerson.CompanyId, FCompany))
        throw EEmploymentDocumentError(u"Nie znaleziono firmy pracownika."_s);
    FContracts = FRepository->GetContracts(FCompany.Id, APersonId);
    // Rejecting an empty list here is what lets LastContract take the last element without a
    // check.
    if (FContracts.isEmpty())
        throw EEmploymentDocumentError(
            Format(u"Pracownik %s nie ma umowy o pracę - świadectwa pracy nie można przygotować."_s, FPerson.LastFirstName()));
    // Contracts are ordered by start day, with the Id settling equal starts. FillPeriods needs
    // this order to join neighbouring contracts.
    std::stable_sort(FContracts.begin(), FContracts.end(), [](const TEmploymentContract& A, const TEmploymentContract& B) {
        const TDateTime a = DateOf(A.StartDate), b = DateOf(B.StartDate);
        return a != b ? a < b : A.Id < B.Id;
    });
    // FChanges runs parallel to FContracts: entry i holds the changes of contract i. It is
    // therefore filled after the sort, and reordering FContracts later would attach changes to the
    // wrong contract.
    for (const TEmploymentContract& c : FContracts)
        FChanges << FRepository->GetChanges(c.Id);
    FDays = FRepository->AbsenceDays(APersonId);
    // The days must be in date order for AbsenceDayRuns to build runs of consecutive days.
    std::stable_sort(FDays.begin(), FDays.end(),
                     [](const TAbsenceDay& A, const TAbsenceDay& B) { return DateOf(A.Date) < DateOf(B.Date); });
}

// Picks the contract whose end decides the termination. An open contract beats any ended one;
// among ended ones the latest end wins, and a tie goes to the later contract in start order. If
// one contract ends 2024.12.31 and a later-starting one ends 2024.06.30, the first is chosen. The
// reference points into FContracts.
const TEmploymentContract& TEmploymentCertificateBuilder::LastContract() const
{
    const TEmploymentContract* candidate = &FContracts.last();
    for (const TEmploymentContract& c : FContracts) {
        if (ContractEnd(c) == 0)
            candidate = &c;
        else if (ContractEnd(*candidate) != 0 && ContractEnd(c) >= ContractEnd(*candidate))
            candidate = &c;
    }
    return *candidate;
}

TEmploymentCertificate TEmploymentCertificateBuilder::Build(bool AIncludePay)
{
    TEmploymentCertificate C;
    C.IssueDate = FIssueDate;
    FillHeader(C);
    FillPeriods(C);
    // Needs the Periods and Skipped lists from the step before, and must run before FillAbsences,
    // which reads the reduced FDays.
    FilterDays(C);
    FillPositions(C);
    // Sets Ended and Year; the leave, absence and remote-work steps below would otherwise compute
    // for year 0.
    FillTermination(C);
    FillLeave(C);
    FillAbsences(C);
    FillOtherPoints(C);
    FillSeizures(C);
    FillSupplementary(C, AIncludePay);
    return C;
}

void TEmploymentCertificateBuilder::FillHeader(TEmploymentCertificate& C) const
{
    C.CompanyId = FCompany.Id;
    QString name = FCompany.Name.trimmed();
    if (name.isEmpty())
        name = FCompany.ShortName.trimmed();
    const QString first = FCompany.FirstName.trimmed(), last = FCompany.LastName.trimmed();
    // The owner's name is put before the company name unless the surname already occurs in it. A
    // company called "Sklep" becomes first name, surname and " - Sklep".
    if (!first.isEmpty() && !last.isEmpty() && !name.contains(last, Qt::CaseSensitive))
        name = first + u" "_s + last + u" - "_s + name;
    C.EmployerName = name;
    QString address = (FCompany.AddressLine1.trimmed() + u", "_s + FCompany.AddressLine2.trimmed()).trimmed();
    // With one address line blank the join leaves a stray comma, as in ", 00-950 Warszawa";
    // trimming both ends removes it. With both lines blank the result is empty and triggers the
    // warning below.
    if (address.startsWith(QLatin1Char(',')))
        address = address.mid(1).trimmed();
    if (address.endsWith(QLatin1Char(',')))
        address = address.chopped(1).trimmed();
    C.EmployerAddress = address;
    C.EmployerNip = FCompany.NipText();
    C.EmployerRegon = FCompany.Regon.trimmed();
    C.Place = PlaceFromAddress(FCompany.AddressLine2);
    C.Person = FPerson;
    C.PersonNames = PersonFullName(FPerson);
    if (C.EmployerAddress.isEmpty())
        C.Warnings << u"Pracodawca: brak adresu siedziby (dane firmy)."_s;
    if (C.Place.isEmpty())
        C.Warnings << u"Nagłówek: podaj miejscowość wystawienia świadectwa."_s;
    if (DateOf(FPerson.BirthDate) == 0)
        C.Warnings << u"Pkt 1: brak daty urodzenia pracownika (kartoteka osób)."_s;
}

// Works out the employment periods in three stages. Contracts are cut wherever a change takes
// effect, touching pieces with the same work-time fraction are joined in raw, and days covered by
// earlier certificates are subtracted. It then finds the start of the last unbroken stretch of
// employment.
void TEmploymentCertificateBuilder::FillPeriods(TEmploymentCertificate& C) const
{
    TZ3Periods raw;
    for (int i = 0; i < FContracts.size(); ++i) {
        const TEmploymentContract& contract = FContracts.at(i);
        const TDateTime start = DateOf(contract.StartDate), end = ContractEnd(contract);
        QList<TDateTime> bounds{start};
        for (const TEmploymentChange& change : FChanges.at(i)) {
            const TDateTime day = DateOf(change.ValidFrom);
            // A change on or before the start day, or after the end, adds no cut. A day already
            // present is skipped, since it would produce a piece that ends before it begins.
            if (day > start && (end == 0 || day <= end) && !bounds.contains(day))
                bounds << day;
        }
        std::sort(bounds.begin(), bounds.end());
        for (int b = 0; b < bounds.size(); ++b) {
            const TDateTime from = bounds.at(b);
            // A piece runs to the day before the next cut, and the last one takes the contract's
            // end, which may be 0. As no change falls inside a piece, the terms on its first day
            // hold for all of it.
            const TDateTime to = b + 1 < bounds.size() ? bounds.at(b + 1) - 1 : end;
            const TEmploymentTerms terms = EmploymentTermsOn(FChanges.at(i), contract, from);
            const QString code = WorkTimeText(terms.WorkTimeNumerator, terms.WorkTimeDenominator);
            // A contract ending 2024.03.31 and one starting 2024.04.01 with the same fraction
            // become one period, because the start is no later than the end plus one day. A
            // different fraction or a gap starts a new entry. The test for 0 keeps an open end out
            // of the date arithmetic.
            if (!raw.isEmpty() && raw.last().Code == code && raw.last().DateTo != 0 && from <= raw.last().DateTo + 1) {
                // The end is only ever moved later, so a contract lying wholly inside the previous
                // period does not shorten it.
                if (to == 0 || to > raw.last().DateTo)
                    raw.last().DateTo = to;
            } else {
                raw << TZ3Period{from, to, code};
            }
        }
    }

    for (const TZ3Period& p : raw)
        C.Periods << SubtractPeriods(p, FIssued);
    QStringList numbers;
    for (const TZ3Period& issued : FIssued) {
        // Certificates that do not touch this employment are left out of Skipped, so they cause no
        // warning and FilterDays does not act on them.
        if (!OverlapsAny(issued.DateFrom, issued.DateTo, raw))
            continue;
        C.Skipped << issued;
        if (!issued.Code.isEmpty() && !numbers.contains(issued.Code))
            numbers << issued.Code;
    }
    // Past this point Periods has at least one entry, which the last() call below and first() in
    // FillOtherPoints depend on.
    if (C.Periods.isEmpty())
        throw EEmploymentDocumentError(
            Format(u"Za wszystkie okresy zatrudnienia pracownika %s wydano już świadectwo pracy (%s) - nowe świadectwo dotyczy okresów, "
                   "za które go nie wydano (art. 97 § 1 KP). Zmiana treści wydanego świadectwa - sprostowanie."_s,
                   FPerson.LastFirstName(), numbers.join(u", "_s)));
    if (!C.Skipped.isEmpty())
        C.Warnings << Format(u"Pkt 1: pominięto okresy %s - wydano za nie świadectwo pracy (%s; art. 97 § 1 KP)."_s,
                             PeriodListText(C.Skipped, false), numbers.join(u", "_s));

    C.EmploymentFrom = C.Periods.last().DateFrom;
    C.EmploymentTo = C.Periods.last().DateTo;
    // Walks back from the last period while each earlier one reaches the day before the stretch
    // begins. With April-June and August-December, June 30 plus one day is before August 1, so
    // EmploymentFrom stays August 1 and the break is reported once.
    for (int i = int(C.Periods.size()) - 2; i >= 0; --i) {
        const TZ3Period& p = C.Periods.at(i);
        if (p.DateTo == 0 || p.DateTo + 1 < C.EmploymentFrom) {
            C.Warnings << Format(u"Pkt 1: zatrudnienie z przerwą - wykazano też okresy przed %s, za które w programie nie zapisano wydanego "
                                 "świadectwa pracy; jeżeli świadectwo za nie wydano poza programem, usuń je z pkt 1 (art. 97 § 1 KP)."_s,
                                 PrintDate(C.EmploymentFrom));
            break;
        }
        C.EmploymentFrom = p.DateFrom;
    }
}

// Drops absence days outside the periods being certified, so leave shown on an earlier certificate
// is not shown again. It overwrites FDays and keeps the date order. With nothing skipped the list
// stays as loaded.
void TEmploymentCertificateBuilder::FilterDays(const TEmploymentCertificate& C)
{
    if (C.Skipped.isEmpty())
        return;
    TAbsenceDays kept;
    for (const TAbsenceDay& d : FDays) {
        for (const TZ3Period& p : C.Periods)
            if (PeriodCoversDay(p.DateFrom, p.DateTo, d.Date)) {
                kept << d;
                // Stops at the first covering period, so a day inside two overlapping periods is
                // kept, and later counted, once.
                break;
            }
    }
    FDays = kept;
}

void TEmploymentCertificateBuilder::FillPositions(TEmploymentCertificate& C) const
{
    const auto add = [&C](const QString& APosition) {
        const QString position = APosition.trimmed();
        // Duplicates are compared without regard to case, and the spelling met first is the one
        // printed.
        if (!position.isEmpty() && !C.Positions.contains(position, Qt::CaseInsensitive))
            C.Positions << position;
    };
    for (int i = 0; i < FContracts.size(); ++i) {
        const TEmploymentContract& contract = FContracts.at(i);
        // Once earlier certificates were skipped, a contract with no day in the remaining periods
        // adds none of its positions.
        if (!C.Skipped.isEmpty() && !OverlapsAny(contract.StartDate, contract.EndDate, C.Periods))
            continue;
        add(contract.Position);
        for (const TEmploymentChange& change : FChanges.at(i))
            add(change.Position);
    }
    if (C.Positions.isEmpty())
        C.Warnings << u"Pkt 3: brak stanowiska w umowach - wpisz rodzaj wykonywanej pracy."_s;
}

void TEmploymentCertificateBuilder::FillTermination(TEmploymentCertificate& C) const
{
    const TEmploymentContract& contract = LastContract();
    const TDateTime end = ContractEnd(contract);
    // A contract with a future end does not count as ended, so the certificate gets a warning and
    // FillLeave adds no leave equivalent.
    C.Ended = end != 0 && FIssueDate >= end;
    // The year follows the end of the contract, not the issue date: an end on 2024.12.31 with
    // issue on 2025.01.07 gives 2024. The issue year is used when there is no end date.
    C.Year = ToQDate(end != 0 ? end : FIssueDate).year();
    if (!C.Ended) {
        if (end != 0)
            C.Warnings << Format(u"Stosunek pracy ustaje %s - świadectwo wydaje się w dniu ustania (art. 97 § 1¹ KP)."_s, PrintDate(end));
        else
            C.Warnings << u"Stosunek pracy trwa (umowa bez daty zakończenia) - świadectwo wydaje się w związku z jego ustaniem; wpisz datę "
                          "zakończenia i tryb rozwiązania w umowie."_s;
    }
    const QString mode = contract.TerminationModeCode.trimmed().toUpper();
    C.TerminationText = ContractTerminationText(contract);
    // A mode code ending in W moves the termination text from point 4 a) to 4 b) in
    // CertificateFields.
    C.Expiry = mode.endsWith(QLatin1Char('W'));
    if (C.TerminationText.isEmpty()) {
        if (end != 0 && EmploymentKindHasEndDate(contract.Kind)) {
            // The assumed codes are set on a copy, so they supply the text alone. Expiry, the side
            // and the test for 30R still go by what the contract really holds.
            TEmploymentContract expiry = contract;
            expiry.TerminationModeCode = u"28R"_s;
            expiry.TerminationLegalCode = u"407"_s;
            C.TerminationText = ContractTerminationText(expiry);
            C.Warnings << u"Pkt 4: w umowie nie wpisano trybu rozwiązania - przyjęto upływ czasu, na który zawarto umowę (art. 30 § 1 pkt 4 "
                          "KP); sprawdź."_s;
        } else {
            C.Warnings << u"Pkt 4: wpisz tryb i podstawę prawną rozwiązania (umowa - zakładka „Rozwiązanie”)."_s;
        }
    }
    C.TerminationSide = ContractTerminationSide(contract);
    if (mode == u"30R"_s) {
        C.ShortenedNotice = u"tak - podaj okres, o który skrócono okres wypowiedzenia (odszkodowanie)"_s;
        C.Warnings << u"Pkt 5: skrócony okres wypowiedzenia (art. 36¹ § 1 KP) - podaj okres skrócenia."_s;
    } else {
        C.ShortenedNotice = NotApplicable;
    }
}

void TEmploymentCertificateBuilder::FillLeave(TEmploymentCertificate& C) const
{
    const TLeaveYear leave = FRepository->LeaveYear(FPerson.Id, C.Year);
    // A default Currency is zero; it serves as the threshold in the comparisons below and as the
    // value for no equivalent.
    const Currency none;
    C.ForceMajeureText = leave.ForceMajeureHours > none ? HoursAndDaysText(leave, leave.ForceMajeureHours) : NotUsed;
    const Currency remaining = leave.RemainingHours();
    // With 160 hours used and 40 remaining, an ended employment shows 200 hours, 40 of them as the
    // equivalent. While employment continues it shows 160 and no equivalent, since the remaining
    // leave can still be taken.
    const Currency equivalent = C.Ended && remaining > none ? remaining : none;
    // Leave paid out as the equivalent counts as used on the certificate.
    const Currency used = leave.UsedHours + equivalent;
    C.LeaveText = used > none ? DaysHoursText(leave.HoursToDays(used), used) : NotUsed;
    C.LeaveOnDemandText = CountOrNone(leave.OnDemandDays);
    C.CarerLeaveText = CountOrNone(leave.CarerDays);
    C.ChildCareText = leave.ChildCareHours > none ? HoursAndDaysText(leave, leave.ChildCareHours) : NotUsed;
    if (equivalent > none)
        C.LeaveEquivalentText = DaysHoursText(leave.HoursToDays(equivalent), equivalent) + u" - ekwiwalent pieniężny (art. 171 KP)"_s;
    if (!C.LeaveEquivalentText.isEmpty())
        C.Warnings << u"Pkt 6 ust. 2: urlop niewykorzystany, za który wypłacono ekwiwalent, wykazuje się jak wykorzystany - sprawdź "
                      "wypłatę ekwiwalentu na ostatniej liście płac."_s;
    if (!(leave.DayHours() > none))
        C.Warnings << Format(u"Pkt 6: brak zatrudnienia w %d r. w danych urlopu - sprawdź urlopy."_s, C.Year);
}

void TEmploymentCertificateBuilder::FillAbsences(TEmploymentCertificate& C) const
{
    C.UnpaidLeave = AbsenceDayRuns(FDays, [](const TAbsenceDay& D, QString& L) {
        // The label is set before the test, which is harmless because AbsenceDayRuns ignores it
        // when the callback returns false. PeriodListText later prints it in brackets after the
        // dates.
        L = u"art. 174 § 1 KP"_s;
        return D.Kind == TAbsenceKind::akUnpaidLeave;
    });
    // No label is set here or for parental leave, so a run is broken by a gap in the dates and not
    // by a difference between the two parental kinds.
    const TZ3Periods paternity = AbsenceDayRuns(FDays, [](const TAbsenceDay& D, QString&) {
        return D.Kind == TAbsenceKind::akMaternity && D.MaternityLeave == TMaternityLeave::mlPaternity;
    });
    const TZ3Periods parental = AbsenceDayRuns(FDays, [](const TAbsenceDay& D, QString&) {
        return D.Kind == TAbsenceKind::akMaternity &&
               (D.MaternityLeave == TMaternityLeave::mlParental || D.MaternityLeave == TMaternityLeave::mlParentalAll);
    });
    C.PaternityText = paternity.isEmpty() ? NotUsed : LeaveRunsText(paternity);
    C.ParentalText = parental.isEmpty() ? NotUsed : LeaveRunsText(parental);
    if (C.PaternityText != NotUsed || C.ParentalText != NotUsed)
        C.Warnings << u"Pkt 6 ust. 5-6: urlop ojcowski i rodzicielski wykazuje się tylko, gdy pracownik ze względu na wiek dziecka mógłby z "
                      "niego korzystać w kolejnym zatrudnieniu - osobno na każde dziecko (imię i nazwisko dziecka)."_s;

    C.ParentalLeave = AbsenceDayRuns(FDays, [](const TAbsenceDay& D, QString&) { return D.Kind == TAbsenceKind::akParentalLeave; });
    C.ParentalLeaveText = C.ParentalLeave.isEmpty() ? NotUsed : LeaveRunsText(C.ParentalLeave) + u", podstawa prawna: art. 186 § 1 KP"_s;
    if (!C.ParentalLeave.isEmpty())
        C.Warnings << u"Pkt 6 ust. 7: urlop wychowawczy - wskaż osobno urlop na każde dziecko (imię i nazwisko dziecka)."_s;

    // Counts the days paid by the employer in the certificate's year alone, whereas the leave runs
    // above take in all kept days. Days from the sickness settings are added when they belong to
    // the same year and the same employer: 20 counted days and 5 such days give 25.
    C.SickPayDays = 0;
    for (const TAbsenceDay& d : FDays)
        if (d.Pay == TAbsencePay::apEmployer && ToQDate(d.Date).year() == C.Year)
            ++C.SickPayDays;
    for (const TPreviousSickDays& p : FRepository->SicknessSettings(FPerson.Id).Previous)
        if (p.Year == C.Year && p.SameEmployer)
            C.SickPayDays += p.Days;

    TPayrollOpening opening;
    // The lookup comes first because it fills opening; the fields tested after it mean nothing
    // when no record is found.
    if (FRepository->FindOpening(FPerson.Id, C.Year, opening) && (opening.SickPayDays > 0 || opening.HasLeaveData()))
        C.Warnings << Format(u"Pkt 6: uwzględniono dane z poprzedniego programu do %s (urlopy, zwolnienia i dni wynagrodzenia chorobowego "
                             "przed przejściem - „Dane z poprzedniego programu”); sprawdź."_s,
                             PrintDate(opening.LastPriorDay()));

    // A day qualifies if it is paid by the employer or ZUS and is an incapacity, care or
    // rehabilitation day. The label names the payment, so one illness can split: 1-10 March paid
    // by the employer and 11-20 March by ZUS become two entries with different labels.
    C.NonContributory = AbsenceDayRuns(FDays, [](const TAbsenceDay& D, QString& L) {
        if (D.Pay != TAbsencePay::apEmployer && D.Pay != TAbsencePay::apZus)
            return false;
        if (!AbsenceKindIsIncapacity(D.Kind) && D.Kind != TAbsenceKind::akCare && D.Kind != TAbsenceKind::akRehabilitation)
            return false;
        // The payer is tested before the kind, so any qualifying day paid by the employer gets the
        // sick-pay label.
        if (D.Pay == TAbsencePay::apEmployer)
            L = u"wynagrodzenie za czas niezdolności do pracy"_s;
        else if (D.Kind == TAbsenceKind::akCare)
            L = u"zasiłek opiekuńczy"_s;
        else if (D.Kind == TAbsenceKind::akRehabilitation)
            L = u"świadczenie rehabilitacyjne"_s;
        else
            L = u"zasiłek chorobowy"_s;
        return true;
    });
}

void TEmploymentCertificateBuilder::FillOtherPoints(TEmploymentCertificate& C) const
{
    C.ProtectionText = NotApplicable;
    // Asks for the whole calendar year of the certificate, from January 1 to December 31, both
    // days included.
    C.RemoteWorkDays = TOccasionalRemoteWorkRepository(FRepository).DaysIn(FPerson.Id, EncodeDate(C.Year, 1, 1), EncodeDate(C.Year, 12, 31));
    if (C.RemoteWorkDays < 1) {
        C.RemoteWorkText = u"nie wykonywał"_s;
        C.Warnings << Format(u"Pkt 6 ust. 10: w ewidencji programu brak pracy zdalnej okazjonalnej w %d r. (Umowy o pracę - „Praca zdalna "
                             "okazjonalna...”) - wpisano „nie wykonywał”; sprawdź."_s,
                             C.Year);
    } else {
        C.RemoteWorkText = DayCountText(C.RemoteWorkDays);
    }
    // A first period starting on 2003.12.31 still asks for the 2003 days, while one starting on
    // 2004.01.01 makes the point not applicable.
    if (DateOf(C.Periods.first().DateFrom) <= EncodeDate(2003, 12, 31)) {
        C.Year2003Text = u"uzupełnij (dni bez prawa do wynagrodzenia w 2003 r., art. 92 § 1¹ KP w ówczesnym brzmieniu)"_s;
        C.Warnings << u"Pkt 6 ust. 12: zatrudnienie w 2003 r. - podaj dni bez prawa do wynagrodzenia."_s;
    } else {
        C.Year2003Text = NotApplicable;
    }
    C.MilitaryText = NotApplicable;
    C.AdditionalText = NotApplicable;

    TZ3Periods special;
    for (const TEmploymentContract& contract : FContracts)
        if (contract.SpecialConditions)
            special << SubtractPeriods(TZ3Period{DateOf(contract.StartDate), ContractEnd(contract), contract.Position.trimmed()}, FIssued);
    if (special.isEmpty()) {
        C.SpecialWorkText = NotApplicable;
    } else {
        C.SpecialWorkText = PeriodListText(special, true) + u" - rodzaj pracy według wykazu (uzupełnij)"_s;
        C.Warnings << u"Pkt 6 ust. 14: podaj rodzaj pracy w szczególnych warunkach lub o szczególnym charakterze (wykaz z ustawy o "
                      "emeryturach pomostowych albo rozporządzenia RM z 7.02.1983 r.) i stanowisko."_s;
    }
    // Added every time, because the protection, military and additional points are always filled
    // with the fixed phrase and never from data.
    C.Warnings << u"Pkt 6 ust. 8, 13 i 15: sprawdź ochronę z art. 186⁸ § 1 pkt 2 KP (obniżony wymiar zamiast urlopu wychowawczego), "
                  "służbę wojskową oraz dodatkowy urlop i inne uprawnienia (np. urlop dodatkowy osoby niepełnosprawnej) - program "
                  "wpisał „nie dotyczy”."_s;
}

void TEmploymentCertificateBuilder::FillSeizures(TEmploymentCertificate& C) const
{
    for (const TDeductionTitle& t : FRepository->GetDeductions(FCompany.Id, FPerson.Id))
        if (t.Kind == TDeductionKind::dkAlimony || t.Kind == TDeductionKind::dkEnforcement)
            C.Seizures << TCertificateSeizure{t.Creditor, t.Reference, t.Debt, t.DeductedTotal(), t.Remaining()};
}

void TEmploymentCertificateBuilder::FillSupplementary(TEmploymentCertificate& C, bool AIncludePay) const
{
    C.Warnings << u"Pkt 8: wpisz należności ze stosunku pracy uznane i niewypłacone z braku środków (jeśli są) oraz - na żądanie "
                  "pracownika - uzyskane kwalifikacje."_s;
    if (!AIncludePay)
        return;
    const TEmploymentContract& contract = LastContract();
    // Terms are read on the issue date or on the contract's last day, whichever is earlier. A
    // contract ended on 2024.05.31 with a certificate issued on 2024.06.10 uses the terms of
    // 2024.05.31.
    TDateTime day = FIssueDate;
    if (ContractEnd(contract) != 0 && ContractEnd(contract) < FIssueDate)
        day = ContractEnd(contract);
    const TEmploymentTerms terms = FRepository->TermsOn(contract, day);
    C.Supplementary << Format(u"Wynagrodzenie (na żądanie pracownika): %s - %s, wymiar %s"_s,
                              terms.PayKind == TEmploymentPayKind::epkHourly ? u"godzinowe"_s : u"miesięczne"_s, terms.PayText(),
                              WorkTimeFractionText(terms.WorkTimeNumerator, terms.WorkTimeDenominator));

    // Points into items below, so that list must stay alive and unchanged until the components
    // have been printed.
    const TPayrollItem* latest = nullptr;
    const TPayrollItems items = FRepository->GetPersonItems(FPerson.Id);
    for (const TPayrollItem& item : items) {
        // Drafts and other unapproved payrolls are passed over. An item with CompanyId 0 names no
        // company and is accepted; one naming a different company is not.
        if (item.PayrollStatus != TPayrollStatus::prsApproved || (item.CompanyId != 0 && item.CompanyId != FCompany.Id))
            continue;
        // The newest month wins, and within one month the item with the higher Id, so the result
        // does not depend on the order in which items were returned.
        if (!latest || item.YearMonth() > latest->YearMonth() || (item.YearMonth() == latest->YearMonth() && item.Id > latest->Id))
            latest = &item;
    }
    if (!latest)
        return;
    QStringList parts;
    for (const TPayComponent& component : latest->Components)
        if (!component.Amount.IsZero())
            parts << Format(u"%s %s zł"_s, component.Name, PrintAmount(component.Amount));
    if (!parts.isEmpty())
        C.Supplementary << Format(u"Składniki wynagrodzenia za %s (lista %s): %s"_s, PrintMonth(latest->Year, latest->Month),
                                  latest->PayrollNumber, parts.join(u"; "_s));
}

TEmploymentCertificate BuildEmploymentCertificate(TPayrollRepository* ARepository, qint32 APersonId, TDateTime AIssueDate,
                                                  bool AIncludePay, const TZ3Periods& AIssued)
{
    // The check has to come before the builder is created, because its constructor uses the
    // repository straight away.
    if (!ARepository)
        throw EArgumentNilException(u"Świadectwo pracy wymaga repozytorium kadr i płac."_s);
    TEmploymentCertificateBuilder builder(ARepository, APersonId, AIssueDate, AIssued);
    return builder.Build(AIncludePay);
}
