/*
 * Builds the records of the PPK files from payroll data. Contributions adds up one group of a
 * payroll month into one file, while Registrations and Declarations walk the persons of the member
 * entries and spread them over one file per institution through FileFor. Problems with persons or
 * the employer are collected as the walk goes on and thrown together at the end, so the user gets
 * the whole list at once and no partly filled file is returned. What need not stop a file goes
 * into its Warnings. Member entries are a history, and most decisions ask what held on a given
 * day.
 */
#include "payroll/model/uPpkFileBuilder.h"

#include "payroll/model/uPayrollMonth.h"
#include "payroll/model/uPayrollNameOrder.h"

#include <QHash>

#include <algorithm>

namespace {

// These texts go into TPpkDeclaration::Kind, where AddPpkDeclaration compares them, and they also
// order a person's declarations of one day: a resignation sorts before a resumption, and both
// before a change of rate.
const QString Rezygnacja = QStringLiteral("UCZ_REZYGNACJA");
const QString Wznowienie = QStringLiteral("UCZ_WZNOWIENIE");
const QString Wznowienie4 = QStringLiteral("UCZ_WZNOWIENIE_4");
const QString SkladkaPod = QStringLiteral("UCZ_ZMIANA_SKŁADKI_POD");
const QString SkladkaDod = QStringLiteral("UCZ_ZMIANA_SKŁADKI_DOD");

// Institutions are the same when they differ only in the case of A to Z.
bool SameInstitution(const QString& A, const QString& B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A[i].unicode(), b = B[i].unicode();
        // Only a to z are folded, so "Fundusz" equals "FUNDUSZ", but "ś" and "Ś" stay different
        // and would give two files.
        if (a >= u'a' && a <= u'z')
            a = char16_t(a - u'a' + u'A');
        if (b >= u'a' && b <= u'z')
            b = char16_t(b - u'a' + u'A');
        if (a != b)
            return false;
    }
    return true;
}

QString MissingPersonError(qint32 APersonId)
{
    return QStringLiteral("Nie znaleziono osoby (id %1) w kartotece.").arg(APersonId);
}

QString NoSettingsError(const TContractPerson& APerson, TDateTime ADay)
{
    return APerson.FullName() + QStringLiteral(" - brak ustawień PPK (instytucja finansowa) w dniu ") + PpkDateText(ADay)
           + u'.';
}

// Joins all the messages, one to a line, into a single exception. It does not return, so what
// follows a call may rely on an empty error list.
[[noreturn]] void RaiseErrors(const QStringList& AErrors)
{
    throw EPpkFileError(AErrors.join(QStringLiteral("\r\n")));
}

// The last file of the institution, else a new one; every person filed sets the format and contract number,
// so the last one's settings win.
template <typename TFile>
TFile& FileFor(QList<TFile>& AFiles, int AYear, int AMonth, const TPpkSettings& ASettings, const QString& ANip,
               const QString& ARegon)
{
    // The reference returned points into AFiles. A later call may append and move the elements, so
    // finish with one person's file before asking for the next.
    TFile* target = nullptr;
    for (TFile& f : AFiles)
        if (SameInstitution(f.Institution, ASettings.Institution))
            target = &f;
    if (!target) {
        TFile f;
        f.Year = AYear;
        f.Month = AMonth;
        f.Institution = ASettings.Institution;
        f.Nip = ANip;
        f.Regon = ARegon;
        AFiles.append(f);
        target = &AFiles.last();
    }
    target->Format = ASettings.FileFormat;
    target->ContractNumber = ASettings.ContractNumber;
    return *target;
}

// Takes any record with an Identity member, which lets declarants and registrants share one order.
template <typename T>
void SortByName(QList<T>& AList)
{
    PayrollSortByName(
        AList, [](const T& A) { return A.Identity.LastName + u' ' + A.Identity.FirstName; }, [](const T& A) { return A.Identity.PersonId; });
}

// AMonth must be 1 to 12; the caller tests this first. 2024 and 2 give 29 February.
TDateTime LastDayOfMonth(int AYear, int AMonth)
{
    return EncodeDate(AYear, AMonth, QDate(AYear, AMonth, 1).daysInMonth());
}

// A Polish code is rebuilt from its digits: "00 950" and "00950" both become "00-950". Any other
// number of digits gives an empty text, which Registrations then reports as an incomplete address.
// Codes of other countries are only trimmed.
QString RegistrantPostalCode(const QString& ACountry, const QString& APostalCode)
{
    const QString code = APostalCode.trimmed();
    if (ACountry != QStringLiteral("PL"))
        return code;
    const QString digits = DigitsOnly(code);
    if (digits.size() != 5)
        return {};
    return digits.left(2) + u'-' + digits.mid(2);
}

} // namespace

// Each id once, in the order of first appearance. That order decides in which order files are
// created and errors listed.
QList<qint32> PpkPersonIds(const TPpkMembers& AMembers)
{
    QList<qint32> ids;
    for (const TPpkMember& m : AMembers)
        if (!ids.contains(m.PersonId))
            ids.append(m.PersonId);
    return ids;
}

// The first card with the id wins, and APerson is left untouched when there is none. Contributions
// builds its own index, which has to pick the same card.
bool FindPpkPerson(const TContractPersons& APersons, qint32 APersonId, TContractPerson& APerson)
{
    for (const TContractPerson& p : APersons)
        if (p.Id == APersonId) {
            APerson = p;
            return true;
        }
    return false;
}

// Keeps at most one declaration of a kind for a person and month; days outside the month are
// ignored, so callers may pass their whole history. An exact repeat is dropped silently. One that
// differs in day or percent sets AConflict, and the later day stays: 3% from the 5th and then 1%
// from the 20th leave 1% from the 20th. On equal days the one added last wins, so the order of
// calls matters. AConflict is never cleared here; the caller starts it at false.
void AddPpkDeclaration(TPpkDeclarations& ADeclarations, int AYear, int AMonth, TDateTime ADate, const QString& AKind,
                       Currency APercent, bool& AConflict)
{
    if (!DateInMonth(ADate, AYear, AMonth))
        return;
    const TDateTime day = DateOf(ADate);
    for (TPpkDeclaration& d : ADeclarations) {
        if (d.Kind != AKind)
            continue;
        if (DateOf(d.Date) != day || d.Percent != APercent) {
            AConflict = true;
            if (day >= DateOf(d.Date)) {
                d.Date = day;
                d.Percent = APercent;
            }
        }
        return;
    }
    ADeclarations.append({day, AKind, APercent});
}

// A person with no contracts at all in the list counts as employed, since there is nothing here to
// judge by. False means that contracts exist but none is active on the day.
bool HasEmploymentOn(const TEmploymentContracts& AContracts, qint32 APersonId, TDateTime ADate)
{
    bool any = false;
    for (const TEmploymentContract& c : AContracts) {
        if (c.PersonId != APersonId)
            continue;
        if (c.ActiveOn(ADate))
            return true;
        any = true;
    }
    return !any;
}

void SortDeclarants(QList<TPpkDeclarant>& ADeclarants)
{
    SortByName(ADeclarants);
}

void SortRegistrants(QList<TPpkRegistrant>& ARegistrants)
{
    SortByName(ARegistrants);
}

// Sums the approved lines of one group per person, then fills in the identities and checks the
// sums. The steps depend on each other: the settings are chosen by the last payment date, known
// only after all the lines are read, and until the cards are looked up a participant's identity
// holds nothing but the id. Participants stay in the order of their first approved line.
TPpkFile TPpkFileBuilder::Contributions(const TPpkMonth& AMonth, int AGroupIndex, const TContractPersons& APersons,
                                        const TPpkSettingsList& ASettings, const TCompany& ACompany)
{
    if (AGroupIndex < 0 || AGroupIndex >= AMonth.Groups.size())
        throw EPpkFileError(QStringLiteral("Brak wpłat PPK do zapisania w pliku za ten miesiąc."));
    const TPpkMonthGroup& group = AMonth.Groups[AGroupIndex];
    TPpkFile file;
    file.Year = AMonth.Year;
    file.Month = AMonth.Month;
    file.Institution = group.Institution;
    file.Account = group.Account;
    file.Nip = DigitsOnly(ACompany.Nip);
    file.Regon = DigitsOnly(ACompany.Regon);
    QStringList errors = PpkEmployerErrors(file.Nip, file.Regon);

    TDateTime lastPayment = 0;
    QHash<qint32, qsizetype> participantAt;
    for (const TPpkMonthLine& line : AMonth.Lines) {
        // This test comes before the one for drafts, so Drafts counts only the lines of this
        // institution and account. It counts lines, not persons.
        if (line.Refunded || line.Account != group.Account || !SameInstitution(line.Institution, group.Institution))
            continue;
        if (!line.Approved) {
            ++file.Drafts;
            continue;
        }
        lastPayment = std::max(lastPayment, line.PaymentDate);
        // A large employer has thousands of participants: found by id, not by a walk.
        const auto found = participantAt.constFind(line.PersonId);
        // The hash holds positions, not pointers, because appending a participant may move the
        // list.
        TPpkFileParticipant* participant = nullptr;
        if (found != participantAt.cend()) {
            participant = &file.Participants[*found];
        } else {
            participantAt.insert(line.PersonId, file.Participants.size());
            TPpkFileParticipant p;
            p.Identity.PersonId = line.PersonId;
            file.Participants.append(p);
            participant = &file.Participants.last();
        }
        participant->EmployeeBasic += line.EmployeeBasic;
        participant->EmployeeExtra += line.EmployeeExtra;
        participant->EmployerBasic += line.EmployerBasic;
        participant->EmployerExtra += line.EmployerExtra;
        // One reduced line marks the participant for the whole month.
        if (line.Reduced())
            participant->Reduced = true;
    }
    if (file.Participants.isEmpty())
        errors << QStringLiteral("Brak wpłat z list płac i rachunków zatwierdzonych (pozycji roboczych: %1) - zatwierdź "
                                 "listy przed zapisem pliku.")
                      .arg(file.Drafts);

    // With payments on the 10th and the 28th, the settings of the 28th give the contract number
    // and the format. Without a payment date the last day of the month stands in, and a month
    // outside 1 to 12 gives 0 instead of an invalid date.
    const TDateTime settingsDay = lastPayment != 0                        ? lastPayment
                                  : AMonth.Month >= 1 && AMonth.Month <= 12 ? LastDayOfMonth(AMonth.Year, AMonth.Month)
                                                                          : 0;
    const TPpkSettings settings = PpkSettingsOn(ASettings, settingsDay);
    file.ContractNumber = settings.ContractNumber;
    file.Format = settings.FileFormat;

    QHash<qint32, qsizetype> personAt; // the first card of an id, as FindPpkPerson
    // Walks backwards because insert replaces an earlier value: with the same id at positions 2
    // and 5, 5 goes in first and 2 overwrites it.
    for (qsizetype i = APersons.size() - 1; i >= 0; --i)
        personAt.insert(APersons[i].Id, i);
    for (TPpkFileParticipant& p : file.Participants) {
        const auto card = personAt.constFind(p.Identity.PersonId);
        if (card == personAt.cend()) {
            errors << MissingPersonError(p.Identity.PersonId);
            continue;
        }
        const TContractPerson& person = APersons[*card];
        p.Identity = TPpkIdentity::FromPerson(person);
        p.Identity.Check(person.Citizenship, errors, file.Warnings);
        const Currency zero;
        // Tests the month's sums, each of the four amounts by itself. A line of -20 beside one of
        // 50 passes as 30, but a negative employee amount is an error even when the participant's
        // total is positive.
        if (p.EmployeeBasic < zero || p.EmployeeExtra < zero || p.EmployerBasic < zero || p.EmployerExtra < zero)
            errors << person.FullName()
                          + QStringLiteral(" - ujemna wpłata w miesiącu (zwrot nadpłaty z poprzednich miesięcy - ")
                          + QStringLiteral("korekta w serwisie instytucji; w pliku wpłat kwoty nie mogą być ujemne).");
    }
    if (!errors.isEmpty())
        RaiseErrors(errors);
    // Reached only when there are approved lines too; with drafts alone the number is already in
    // the error above.
    if (file.Drafts > 0)
        file.Warnings << QStringLiteral("Pominięto pozycje list i rachunki robocze: %1 - po zatwierdzeniu zapisz plik "
                                        "ponownie.")
                             .arg(file.Drafts);
    return file;
}

// A person is registered for one of two reasons: the first entry with contributions begins in the
// month, or the institution changed in the month while the person was already a participant and
// employed. The obligation date found this way then selects the member entry, the settings and so
// the file.
QList<TPpkRegistrationFile> TPpkFileBuilder::Registrations(int AYear, int AMonth, const TPpkMembers& AMembers,
                                                           const TContractPersons& APersons,
                                                           const TPpkSettingsList& ASettings,
                                                           const TEmploymentContracts& AContracts,
                                                           const TCompany& ACompany)
{
    const QString nip = DigitsOnly(ACompany.Nip);
    const QString regon = DigitsOnly(ACompany.Regon);
    QStringList errors = PpkEmployerErrors(nip, regon);
    QList<TPpkInstitutionChange> changes;
    for (const TPpkInstitutionChange& c : TPpkCalc::InstitutionChanges(ASettings))
        if (DateInMonth(c.Date, AYear, AMonth))
            changes.append(c);

    QList<TPpkRegistrationFile> files;
    for (const qint32 personId : PpkPersonIds(AMembers)) {
        // The earliest entry that was not resigned from the start. Someone with only such
        // resignations has never taken part and is skipped without an error.
        const TPpkMember* first = nullptr;
        for (const TPpkMember& m : AMembers)
            if (m.PersonId == personId && !m.ResignedFromStart()
                && (!first || DateOf(m.DateFrom) < DateOf(first->DateFrom)))
                first = &m;
        if (!first)
            continue;
        const TDateTime firstDay = DateOf(first->DateFrom);
        TDateTime obligation = 0;
        // Joining in the month takes precedence over a change of institution. Otherwise the change
        // must fall after the first day, and when several in the month qualify, the last in the
        // list is used.
        if (DateInMonth(firstDay, AYear, AMonth))
            obligation = firstDay;
        else
            for (const TPpkInstitutionChange& c : changes)
                if (DateOf(c.Date) > firstDay && HasEmploymentOn(AContracts, personId, c.Date))
                    obligation = DateOf(c.Date);
        if (obligation == 0)
            continue;
        TPpkMember member;
        if (!TPpkMemberArrayHelper::FindOn(AMembers, personId, obligation, member))
            member = TPpkMember();
        TContractPerson person;
        if (!FindPpkPerson(APersons, personId, person)) {
            errors << MissingPersonError(personId);
            continue;
        }
        const TPpkSettings settings = PpkSettingsOn(ASettings, obligation);
        // Checked before FileFor, so a person without an institution does not create a file with
        // an empty name.
        if (settings.Institution.isEmpty()) {
            errors << NoSettingsError(person, obligation);
            continue;
        }
        TPpkRegistrationFile& file = FileFor(files, AYear, AMonth, settings, nip, regon);

        TPpkRegistrant r;
        r.Identity = TPpkIdentity::FromPerson(person);
        r.Identity.Check(person.Citizenship, errors, file.Warnings);
        r.ObligationDate = obligation;
        TDateTime start = 0;
        ThreeMonthsEmploymentDate(AContracts, personId, obligation, start);
        r.EmploymentDate = start;
        r.Email = person.Email.trimmed();
        r.Phone = PpkMobilePhone(person.Phone);
        // Warns only when something was typed; an empty phone passes silently.
        if (r.Phone.isEmpty() && !person.Phone.trimmed().isEmpty())
            file.Warnings << person.FullName() + QStringLiteral(" - numer telefonu nie jest polskim ")
                                 + QStringLiteral("numerem komórkowym (9 cyfr) - w pliku bez telefonu.");
        // Has to be settled before the postal code, whose format depends on the country.
        r.Country = person.CountryCode.trimmed().toUpper();
        if (r.Country.isEmpty())
            r.Country = QStringLiteral("PL");
        r.PostalCode = RegistrantPostalCode(r.Country, person.PostalCode);
        r.Post = person.Post.trimmed().left(50);
        r.City = person.City.trimmed().left(50);
        r.Street = person.Street.trimmed().left(50);
        r.HouseNumber = person.HouseNumber.trimmed().left(50);
        r.FlatNumber = person.FlatNumber.trimmed().left(50);
        if (r.City.isEmpty() || r.HouseNumber.isEmpty() || r.PostalCode.isEmpty())
            errors << person.FullName() + QStringLiteral(" - adres zamieszkania niepełny (miejscowość, numer domu i kod ")
                          + QStringLiteral("pocztowy - w Polsce 99-999) - uzupełnij dane osoby.");
        // A rate of the person's own, even zero, replaces the employer's general one.
        r.EmployerExtra = member.EmployerExtraOwn ? member.EmployerExtra : settings.EmployerExtra;

        const TDateTime memberDay = DateOf(member.DateFrom);
        // Rates are declared only where they depart from the usual 2% basic and no extra: 1.5% and
        // 1% give two declarations, 2% and 0 give none. They bear the day the member entry began,
        // not the obligation date.
        if (member.EmployeeBasic < Currency::FromInt(2))
            r.Declarations.append({memberDay, SkladkaPod, member.EmployeeBasic});
        if (member.EmployeeExtra > Currency())
            r.Declarations.append({memberDay, SkladkaDod, member.EmployeeExtra});
        // Applies only to a change of institution: the new one must learn of an earlier
        // resignation. If contributions are active again on the obligation date, for instance
        // after re-enrolment, the resignation no longer holds and is left out.
        if (obligation != firstDay && member.ResignDate != 0 && obligation > DateOf(member.ResignDate)
            && !CalcPpkRates(AMembers, ASettings, person, obligation).Active)
            r.Declarations.append({DateOf(member.ResignDate), Rezygnacja, Currency()});
        file.Registrants.append(r);
    }
    if (files.isEmpty() && errors.isEmpty())
        errors << QStringLiteral("Brak uczestników z umową o prowadzenie PPK od dnia w miesiącu %1 (pierwszy wpis z "
                                 "wpłatami) i zmiany instytucji finansowej w tym miesiącu - nie ma kogo zgłosić.")
                      .arg(PpkPeriodText(AYear, AMonth));
    if (!errors.isEmpty())
        RaiseErrors(errors);
    // Sorted only now, as FileFor and the references to files are no longer in use.
    for (TPpkRegistrationFile& f : files)
        SortRegistrants(f.Registrants);
    return files;
}

// Derives declarations by comparing each member entry with the ones before it. The first entry
// with contributions yields no resumption or rate change, since its rates go with the
// registration. A person's declarations of the month all go into one file.
QList<TPpkDeclarationFile> TPpkFileBuilder::Declarations(int AYear, int AMonth, const TPpkMembers& AMembers,
                                                         const TContractPersons& APersons,
                                                         const TPpkSettingsList& ASettings, const TCompany& ACompany)
{
    const QString nip = DigitsOnly(ACompany.Nip);
    const QString regon = DigitsOnly(ACompany.Regon);
    QStringList errors = PpkEmployerErrors(nip, regon);
    QStringList notes;
    QList<TPpkDeclarationFile> files;

    for (const qint32 personId : PpkPersonIds(AMembers)) {
        TContractPerson person;
        if (!FindPpkPerson(APersons, personId, person)) {
            errors << MissingPersonError(personId);
            continue;
        }
        TPpkMembers members = TPpkMemberArrayHelper::OfPerson(AMembers, personId);
        // The loop below takes everything before position i as the earlier history, so the entries
        // must be in order of day, with the id deciding between entries of the same day.
        std::stable_sort(members.begin(), members.end(), [](const TPpkMember& A, const TPpkMember& B) {
            const TDateTime a = DateOf(A.DateFrom), b = DateOf(B.DateFrom);
            return a != b ? a < b : A.Id < B.Id;
        });

        TPpkDeclarations declarations;
        bool conflict = false;
        const TPpkMember* previous = nullptr;
        for (qsizetype i = 0; i < members.size(); ++i) {
            const TPpkMember& m = members[i];
            // Rates worked out from the earlier entries alone tell whether the person would be
            // contributing on that day had this entry not been made.
            const TPpkMembers earlier = members.mid(0, i);
            if (m.ResignedFromStart()) {
                // A resignation from the start matters only if it ends running contributions. The
                // entry does not become previous, so later rates are compared with the last entry
                // that had contributions.
                if (previous && CalcPpkRates(earlier, ASettings, person, m.DateFrom).Active)
                    AddPpkDeclaration(declarations, AYear, AMonth, m.ResignDate, Rezygnacja, Currency(), conflict);
                continue;
            }
            if (previous) {
                // A resumption and a change of rate are separate declarations. After a resignation
                // in March, an entry from 10 May with the basic rate down from 2% to 1% gives
                // both, dated 10 May.
                if (!CalcPpkRates(earlier, ASettings, person, m.DateFrom).Active)
                    AddPpkDeclaration(declarations, AYear, AMonth, m.DateFrom, Wznowienie, Currency(), conflict);
                if (m.EmployeeBasic != previous->EmployeeBasic)
                    AddPpkDeclaration(declarations, AYear, AMonth, m.DateFrom, SkladkaPod, m.EmployeeBasic, conflict);
                if (m.EmployeeExtra != previous->EmployeeExtra)
                    AddPpkDeclaration(declarations, AYear, AMonth, m.DateFrom, SkladkaDod, m.EmployeeExtra, conflict);
            }
            previous = &m;
            if (m.ResignDate != 0)
                AddPpkDeclaration(declarations, AYear, AMonth, m.ResignDate, Rezygnacja, Currency(), conflict);
        }

        // The re-enrolment by law every four years after a resignation.
        for (const TPpkMember& m : members) {
            if (m.ResignDate == 0)
                continue;
            const TDateTime day = NextPpkReenrolDate(m.ResignDate);
            if (!DateInMonth(day, AYear, AMonth))
                continue;
            // Uses the whole history, so entries made after the resignation count too. The day is
            // declared only if contributions run on it because of the re-enrolment itself.
            const TPpkRates rates = CalcPpkRates(members, ASettings, person, day);
            if (!rates.Active || !rates.Reenrolled)
                continue;
            // Resuming makes sense only for someone who had contributions before. A person who
            // resigned before ever joining is unknown to the institution, so a note is made
            // instead of a declaration.
            const bool begunBefore = std::any_of(members.cbegin(), members.cend(), [day](const TPpkMember& AOther) {
                return !AOther.ResignedFromStart() && DateOf(AOther.DateFrom) < day;
            });
            if (begunBefore)
                AddPpkDeclaration(declarations, AYear, AMonth, day, Wznowienie4, Currency(), conflict);
            else
                notes << person.FullName() + QStringLiteral(" - ponowne wpłaty z mocy ustawy od ") + PpkDateText(day)
                             + QStringLiteral(" po deklaracji rezygnacji przed zapisem: uczestnik niezgłoszony - zgłoś go "
                                              "w serwisie instytucji.");
        }

        if (declarations.isEmpty())
            continue;
        // The next step relies on this order: the last element must have the latest day, as that
        // day picks the settings and the institution for all of the person's declarations.
        std::stable_sort(declarations.begin(), declarations.end(), [](const TPpkDeclaration& A, const TPpkDeclaration& B) {
            return A.Date != B.Date ? A.Date < B.Date : A.Kind < B.Kind;
        });
        const TDateTime lastDay = declarations.last().Date;
        const TPpkSettings settings = PpkSettingsOn(ASettings, lastDay);
        if (settings.Institution.isEmpty()) {
            errors << NoSettingsError(person, lastDay);
            continue;
        }
        TPpkDeclarationFile& file = FileFor(files, AYear, AMonth, settings, nip, regon);
        TPpkDeclarant declarant{TPpkIdentity::FromPerson(person), declarations};
        declarant.Identity.Check(person.Citizenship, errors, file.Warnings);
        if (conflict)
            file.Warnings << person.FullName() + QStringLiteral(" - kilka deklaracji tego samego ")
                                 + QStringLiteral("rodzaju w miesiącu: w pliku ostatnia (standard - jeden rodzaj raz na "
                                                  "uczestnika w pliku).");
        file.Declarants.append(declarant);
    }
    // The notes are added to the error, as there is no file to carry them and the user would
    // otherwise not see them.
    if (files.isEmpty() && errors.isEmpty())
        errors = QStringList{QStringLiteral("Brak deklaracji uczestników PPK z dniem w miesiącu %1 (rezygnacja, "
                                            "wznowienie, zmiana wysokości wpłat) - nie ma czego zgłaszać.")
                                 .arg(PpkPeriodText(AYear, AMonth))}
                 + notes;
    if (!errors.isEmpty())
        RaiseErrors(errors);
    // Notes concern persons who may be in no file at all, so they go to the first one.
    if (!files.isEmpty())
        files.first().Warnings << notes;
    for (TPpkDeclarationFile& f : files)
        SortDeclarants(f.Declarants);
    return files;
}
