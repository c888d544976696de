/*
 * Checks insurance registrations and writes them as documents of one KEDU file.
 * RegistrationKeduXml first gathers the problems of the payer and of each registration and throws
 * them together, so writing starts only when there are none. Each registration then goes to the
 * function for its kind, which opens the document with the shared beginning, adds its own blocks
 * and closes with the fill date. Checks and writing both use a normalized copy of the person and
 * the same conditions for optional blocks, so a change to one side needs the same change on the
 * other.
 */
#include "payroll/declarations/uPayerRegistrationKedu.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"

#include <QRegularExpression>

namespace {

QString U(const char* AText)
{
    return QString::fromUtf8(AText);
}

// A date typed in wins over the one read from the PESEL. The result is 0 when neither is there,
// and the reset guarantees that whatever a failed PeselBirthDate left behind. The check and the
// identity block both use this function, so the date checked is the date written.
TDateTime PersonBirthDate(const TContractPerson& APerson)
{
    TDateTime born = APerson.BirthDate;
    if (born == 0 && !PeselBirthDate(APerson.Pesel, born))
        born = 0;
    return born;
}

// The registered address comes first, and the residence stands in for it when there is none.
TPersonAddress ReportedMainAddress(const TContractPerson& APerson)
{
    return APerson.Registered.IsEmpty() ? APerson.ResidenceAddress() : APerson.Registered;
}

// Only ASCII digits count in the codes' patterns.
bool AsciiMatch(const QString& AText, const char* APattern)
{
    const QRegularExpression re(QString::fromLatin1(APattern));
    // A match anywhere in the text is enough here, so callers must anchor their patterns with ^
    // and $.
    return re.match(AText).hasMatch();
}

// Begins each problem of a registration so that it can be told apart in a list covering many
// people, for instance with "(ZUA 12/2025)" after the name.
QString Label(const TPayerRegistration& R, const TContractPerson& APerson)
{
    const QString name = APerson.LastFirstName().trimmed().isEmpty() ? U("osoba bez nazwiska") : APerson.LastFirstName();
    QString kind = RegistrationKindText(R.Kind);
    if (!R.ContractNumber.isEmpty())
        kind += u' ' + R.ContractNumber;
    return Format(QStringLiteral("%s (%s)"), name, kind);
}

// Reports only the first character that is neither a letter nor allowed. Polish letters count as
// letters and digits do not. Empty text passes, since missing names are reported elsewhere.
QString CharsError(const QString& AText, const QString& AAllowed, const char* AMessage)
{
    for (const QChar c : AText.trimmed())
        if (!c.isLetter() && !AAllowed.contains(c))
            return Format(QString::fromUtf8(AMessage), QString(c));
    return QString();
}

} // namespace

QString RegistrationKindText(TContractRegistrationKind AKind)
{
    switch (AKind) {
    case TContractRegistrationKind::crkZua:
        return QStringLiteral("ZUA");
    case TContractRegistrationKind::crkZza:
        return QStringLiteral("ZZA");
    case TContractRegistrationKind::crkZwua:
        return QStringLiteral("ZWUA");
    case TContractRegistrationKind::crkRud:
        // RUD shares the last return with any value outside the enum.
        break;
    }
    return QStringLiteral("RUD");
}

// RUD is left out because RegistrationProblems refuses to put it in the file.
bool IsKeduRegistration(TContractRegistrationKind AKind)
{
    return AKind == TContractRegistrationKind::crkZua || AKind == TContractRegistrationKind::crkZza || AKind == TContractRegistrationKind::crkZwua;
}

// The hyphen is allowed only in the last name: "Nowak-Lis" passes there, but "Anna-Maria" as a
// first name is refused at "-". The first name is looked at only when the last name has no error.
QString PersonNameCharsError(const QString& ALastName, const QString& AFirstName)
{
    const QString last = CharsError(ALastName, QStringLiteral(" '-"), "niedozwolony znak „%s” w nazwisku (tylko litery, spacja, kreska, apostrof)");
    if (!last.isEmpty())
        return last;
    return CharsError(AFirstName, QStringLiteral(" '"), "niedozwolony znak „%s” w imieniu (tylko litery, spacja, apostrof)");
}

// Adds one problem for each gap instead of stopping at the first. A blank street is accepted.
void CheckRegistrationAddress(const TPersonAddress& AAddress, const QString& ALabel, QStringList& AProblems)
{
    // The hyphen may be left out, as both 00-950 and 00950 pass and the writer keeps only the
    // digits.
    if (!AsciiMatch(AAddress.PostalCode.trimmed(), "^[0-9]{2}-?[0-9]{3}$"))
        AProblems << Format(U("%s: kod pocztowy ma postać 00-000."), ALabel);
    if (AAddress.City.trimmed().isEmpty())
        AProblems << Format(U("%s: brak miejscowości."), ALabel);
    if (AAddress.Commune.trimmed().isEmpty())
        AProblems << Format(U("%s: brak gminy / dzielnicy (wymagana w zgłoszeniu do ZUS)."), ALabel);
    if (AAddress.HouseNumber.trimmed().isEmpty())
        AProblems << Format(U("%s: brak numeru domu."), ALabel);
}

// An empty result means that the registration may be written. Problems are collected rather than
// thrown, so the user sees them all at once.
QStringList RegistrationProblems(const TPayerRegistration& R, TDateTime AFillDate)
{
    const TContractPerson p = NormalizeContractPerson(R.Person);
    const QString l = Label(R, p);
    QStringList problems;
    // No other check matters for a kind that cannot go into the file, so this is the only problem
    // returned.
    if (R.Kind == TContractRegistrationKind::crkRud)
        return {l + U(": zgłoszenie umowy o dzieło (RUD) składa się w PUE ZUS - nie ma go w pliku KEDU.")};
    if (!IsValidPesel(p.Pesel))
        problems << l + U(": brak poprawnego PESEL-u.");
    if (p.LastName.isEmpty())
        problems << l + U(": brak nazwiska.");
    if (p.FirstName.isEmpty())
        problems << l + U(": brak imienia.");
    // The family name and second name are checked only when the first pair is in order, so a
    // person gets at most one message about characters.
    QString chars = PersonNameCharsError(p.LastName, p.FirstName);
    if (chars.isEmpty())
        chars = PersonNameCharsError(p.FamilyName, p.SecondName);
    if (!chars.isEmpty())
        problems << l + QStringLiteral(": ") + chars + u'.';
    // The three tests exclude one another: no date, a date after the fill date, a date that
    // disagrees with the PESEL. The last can fail only for a typed date, as a date taken from the
    // PESEL agrees with it. If the PESEL gives no date the comparison is skipped, and a faulty
    // number has been reported above.
    const TDateTime born = PersonBirthDate(p);
    TDateTime peselDay = 0;
    if (born == 0)
        problems << l + U(": brak daty urodzenia.");
    else if (DateOf(born) > DateOf(AFillDate))
        problems << l + U(": data urodzenia nie może być późniejsza niż data wypełnienia.");
    else if (PeselBirthDate(p.Pesel, peselDay) && DateOf(peselDay) != DateOf(born))
        problems << Format(U("%s: data urodzenia %s nie zgadza się z numerem PESEL (%s)."), l, DateToText(born), DateToText(peselDay));
    // Only digits are counted, so a code typed with blanks, such as "01 10 00", passes.
    if (DigitsOnly(R.InsuranceCode).size() != 6)
        problems << l + U(": brak kodu tytułu ubezpieczenia (6 cyfr).");
    if (R.EventDate == 0)
        problems << l + (R.Kind == TContractRegistrationKind::crkZwua ? U(": brak daty wyrejestrowania.") : U(": brak daty powstania obowiązku ubezpieczeń."));
    // This branch returns at its end, so the checks below it apply to ZWUA alone.
    if (R.Kind == TContractRegistrationKind::crkZua || R.Kind == TContractRegistrationKind::crkZza) {
        // The kind must fit the insurance: ZUA needs a social part, while ZZA accepts health
        // insurance and nothing else.
        if (R.Kind == TContractRegistrationKind::crkZua && !ContractInsuranceHasSocial(R.Insurance))
            problems << l + U(": zgłoszenie ZUA dotyczy ubezpieczeń społecznych - przy samym zdrowotnym składa się ZZA.");
        if (R.Kind == TContractRegistrationKind::crkZza && R.Insurance != TContractInsurance::ciHealthOnly)
            problems << l + U(": zgłoszenie ZZA dotyczy tylko ubezpieczenia zdrowotnego.");
        if (!IsValidNfzBranch(p.NfzBranch))
            problems << l + U(": brak oddziału NFZ (01R-16R) w danych osoby.");
        if (!p.IsDomestic())
            problems << l + U(": adres zamieszkania za granicą - zgłoszenie przygotuj w programie Płatnik / eZUS.");
        // Follows WriteAddressBlocks: with a registered address two blocks are written, so both
        // addresses must be complete; otherwise the residence fills the only block.
        if (!p.Registered.IsEmpty()) {
            CheckRegistrationAddress(p.Registered, l + U(" - adres zameldowania"), problems);
            CheckRegistrationAddress(p.ResidenceAddress(), l + U(" - adres zamieszkania"), problems);
        } else {
            CheckRegistrationAddress(p.ResidenceAddress(), l + U(" - adres zamieszkania (zameldowania)"), problems);
        }
        // A code that is present but wrong gets a message about its form; a blank one gets a
        // message saying where to enter it, which depends on the source of the registration.
        const QString occupation = R.OccupationCode.trimmed();
        if (!IsValidOccupationCode(occupation)) {
            if (!occupation.isEmpty())
                problems << l + U(": kod wykonywanego zawodu ma 6 cyfr (klasyfikacja zawodów i specjalności).");
            else if (R.Source == pzsPayroll)
                problems << l + U(": brak kodu zawodu w umowie o pracę.");
            else
                problems << l + U(": brak kodu zawodu w umowie zlecenia (zakładka Zgłoszenia umowy).");
        }
        return problems;
    }
    if (!AsciiMatch(R.ReasonCode, "^[0-9]{3}$"))
        problems << l + U(": brak kodu przyczyny wyrejestrowania.");
    // The same condition decides whether WriteZwuaDocument writes block V, so each field of that
    // block is checked here.
    if (R.NeedsTermination()) {
        const TPayerTermination& t = R.Termination;
        // One message replaces the separate ones for each field when nothing about the termination
        // has been entered.
        if (t.IsEmpty()) {
            problems << l + U(": brak danych rozwiązania umowy o pracę (ZWUA blok V - okno umowy, zakładka „Rozwiązanie”: tryb, podstawa prawna, "
                              "strona inicjująca).");
            return problems;
        }
        // Insurance ends the day after the employment does: an end date of 31 March requires 1
        // April as the event date. A missing event date has been reported above and is not
        // compared.
        if (t.EndDate == 0)
            problems << l + U(": brak daty rozwiązania / wygaśnięcia stosunku pracy.");
        else if (R.EventDate != 0 && DateOf(R.EventDate) != DateOf(t.EndDate) + 1)
            problems << Format(U("%s: data rozwiązania stosunku pracy (%s) to dzień przed wyrejestrowaniem (%s)."), l, DateToText(t.EndDate),
                               DateToText(R.EventDate));
        // Upper-cased before matching because the writer does the same, so "22r" passes and goes
        // out as "22R".
        if (!AsciiMatch(t.ModeCode.trimmed().toUpper(), "^[0-9]{2}[RW]$"))
            problems << l + U(": kod trybu rozwiązania / wygaśnięcia stosunku pracy ma postać np. 22R, 23R, 48W.");
        // Code 550 is the one that needs the legal basis in words, and the only one for which the
        // writer outputs that text.
        const QString legal = t.LegalBasisCode.trimmed();
        if (!AsciiMatch(legal, "^[0-9]{3}$"))
            problems << l + U(": brak kodu podstawy prawnej rozwiązania stosunku pracy (np. 402, 403, 407).");
        else if (legal == QStringLiteral("550") && t.LegalBasisText.trimmed().isEmpty())
            problems << l + U(": przy kodzie podstawy prawnej 550 podaj podstawę prawną tekstem.");
        // The number itself goes into the document, so no other value may get through.
        if (t.InitiatedBy != 1 && t.InitiatedBy != 2)
            problems << l + U(": brak strony inicjującej rozwiązanie stosunku pracy (pracownik / pracodawca).");
    }
    return problems;
}

// Expects a person already normalized by the caller. Names go through Text to be cut and escaped,
// while the PESEL is reduced to digits and needs neither.
void WritePersonIdentity(TPayerKeduWriter& W, const TContractPerson& P)
{
    W.Open(QStringLiteral("III"));
    W.Value(QStringLiteral("p1"), DigitsOnly(P.Pesel));
    W.Value(QStringLiteral("p5"), TPayerKeduWriter::Text(P.LastName, 31, true));
    W.Value(QStringLiteral("p6"), TPayerKeduWriter::Text(P.FirstName, 22, true));
    W.Date(QStringLiteral("p7"), PersonBirthDate(P));
    W.Close(QStringLiteral("III"));
}

void WritePersonDetails(TPayerKeduWriter& W, const TContractPerson& P)
{
    W.Open(QStringLiteral("IV"));
    W.Value(QStringLiteral("p1"), TPayerKeduWriter::Text(P.SecondName, 22, true));
    W.Value(QStringLiteral("p2"), TPayerKeduWriter::Text(P.FamilyName, 31, true));
    // A citizenship left blank is reported as Polish.
    W.Value(QStringLiteral("p3"), TPayerKeduWriter::Text(P.Citizenship.isEmpty() ? QStringLiteral("POLSKIE") : P.Citizenship, 22, true));
    W.Value(QStringLiteral("p4"), P.IsFemale() ? QStringLiteral("K") : QStringLiteral("M"));
    W.Close(QStringLiteral("IV"));
}

// Used for both address blocks. The postal code loses its hyphen, so 00-950 is written as 00950.
void WriteAddressBlock(TPayerKeduWriter& W, const QString& ABlock, const TPersonAddress& A, const QString& APhone)
{
    W.Open(ABlock);
    W.Value(QStringLiteral("p1"), DigitsOnly(A.PostalCode));
    W.Value(QStringLiteral("p2"), TPayerKeduWriter::Text(A.City, 26, true));
    W.Value(QStringLiteral("p3"), TPayerKeduWriter::Text(A.Commune, 26, true));
    W.Value(QStringLiteral("p4"), TPayerKeduWriter::Text(A.Street, 30, true));
    W.Value(QStringLiteral("p5"), TPayerKeduWriter::Text(A.HouseNumber, 7, true));
    W.Value(QStringLiteral("p6"), TPayerKeduWriter::Text(A.FlatNumber, 7, true));
    // A number of more than 12 digits is left out rather than cut, since a shortened number would
    // be a different one. The prefix +48 with nine digits makes 11 and fits.
    const QString phone = DigitsOnly(APhone);
    if (phone.size() <= 12)
        W.Value(QStringLiteral("p7"), phone);
    W.Close(ABlock);
}

void WriteAddressBlocks(TPayerKeduWriter& W, const TContractPerson& P, const QString& AFirst, const QString& ASecond)
{
    // The phone goes with the first address only, and the second call passes an empty one so that
    // it is not repeated.
    WriteAddressBlock(W, AFirst, ReportedMainAddress(P), P.Phone);
    if (!P.Registered.IsEmpty())
        WriteAddressBlock(W, ASecond, P.ResidenceAddress(), QString());
}

// Block I (a new registration, or a data change on ZUA), the payer and the person's identity.
void BeginRegistrationDocument(TPayerKeduWriter& W, const QString& AName, const TPayerKeduPayer& APayer, const TContractPerson& P,
                               bool ADataChange = false)
{
    // The element stays open after this function; EndRegistrationDocument must be called with the
    // same name to close it.
    W.BeginDocument(AName);
    W.Open(QStringLiteral("I"));
    // Exactly one of the two marks is set. Only ZUA passes ADataChange, so ZZA and ZWUA always get
    // p1.
    if (ADataChange)
        W.Value(QStringLiteral("p2"), QStringLiteral("1"));
    else
        W.Flag(QStringLiteral("p1"), true);
    W.Close(QStringLiteral("I"));
    W.Payer(APayer);
    WritePersonIdentity(W, P);
}

// The last block holds the fill date, then the document closes.
void EndRegistrationDocument(TPayerKeduWriter& W, const QString& AName, const QString& ABlock, TDateTime AFillDate)
{
    W.Open(ABlock);
    W.Date(QStringLiteral("p1"), AFillDate);
    W.Close(ABlock);
    W.Close(AName);
}

void WriteZuaDocument(TPayerKeduWriter& W, const TPayerKeduPayer& APayer, const TPayerRegistration& R, TDateTime AFillDate)
{
    const TContractPerson p = NormalizeContractPerson(R.Person);
    // A data change keeps the day the insurance began: insured from 1 January with a change dated
    // 1 March, the blocks below carry 1 January. Without a known InsuredFrom the event date is
    // used.
    const TDateTime start = R.DataChange && R.InsuredFrom != 0 ? R.InsuredFrom : R.EventDate;
    const bool ob = R.Insurance == TContractInsurance::ciObligatory;
    const bool pr = R.Source == pzsPayroll;
    const bool vo = R.Insurance == TContractInsurance::ciVoluntary;
    // Obligatory insurance always gets block VI; voluntary insurance gets it only for work at the
    // payer's premises, and then with p5 as its one true flag. Other voluntary cases leave the
    // block out.
    const bool ac = ob || (vo && R.Civil.Contract.AtPayerPremises);
    // Payroll is marked by p4 of block VI, so voluntary sickness is written only for other
    // sources. An obligatory civil contract with sickness chosen gets p2, p3 and p5 in block VI,
    // then p5 and p6 in block VIII.
    const bool vs = R.VoluntarySickness && !pr;
    BeginRegistrationDocument(W, QStringLiteral("ZUSZUA"), APayer, p, R.DataChange);
    WritePersonDetails(W, p);
    W.Open(QStringLiteral("V"));
    W.InsuranceTitle(QStringLiteral("p1"), R.InsuranceCode);
    W.Close(QStringLiteral("V"));
    if (ac) {
        W.Open(QStringLiteral("VI"));
        W.Date(QStringLiteral("p1"), start);
        W.Flag(QStringLiteral("p2"), ob);
        W.Flag(QStringLiteral("p3"), ob);
        W.Flag(QStringLiteral("p4"), ob && pr);
        W.Flag(QStringLiteral("p5"), ac);
        W.Close(QStringLiteral("VI"));
    }
    W.Open(QStringLiteral("VII"));
    W.Date(QStringLiteral("p1"), start);
    // The length 0 means no cut: the branch has passed its check and is written whole.
    W.Value(QStringLiteral("p2"), TPayerKeduWriter::Text(p.NfzBranch, 0, false));
    W.Close(QStringLiteral("VII"));
    // The block is opened only when it has something to hold. Its two halves are independent, so a
    // voluntary contract with sickness fills all six fields.
    if (vo || vs) {
        W.Open(QStringLiteral("VIII"));
        if (vo) {
            W.Flag(QStringLiteral("p1"), true);
            W.Date(QStringLiteral("p2"), start);
            W.Flag(QStringLiteral("p3"), true);
            W.Date(QStringLiteral("p4"), start);
        }
        if (vs) {
            W.Flag(QStringLiteral("p5"), true);
            W.Date(QStringLiteral("p6"), start);
        }
        W.Close(QStringLiteral("VIII"));
    }
    W.Open(QStringLiteral("X"));
    W.Value(QStringLiteral("p1"), TPayerKeduWriter::Text(R.OccupationCode, 0, false));
    W.Close(QStringLiteral("X"));
    WriteAddressBlocks(W, p, QStringLiteral("XI"), QStringLiteral("XII"));
    EndRegistrationDocument(W, QStringLiteral("ZUSZUA"), QStringLiteral("XIV"), AFillDate);
}

// Covers health insurance alone, so there are no social blocks and the numbers differ from ZUA:
// the occupation code sits beside the insurance title in V, and the start date and NFZ branch
// share VI. The start is EventDate, as DataChange is not read for this kind.
void WriteZzaDocument(TPayerKeduWriter& W, const TPayerKeduPayer& APayer, const TPayerRegistration& R, TDateTime AFillDate)
{
    const TContractPerson p = NormalizeContractPerson(R.Person);
    BeginRegistrationDocument(W, QStringLiteral("ZUSZZA"), APayer, p);
    WritePersonDetails(W, p);
    W.Open(QStringLiteral("V"));
    W.InsuranceTitle(QStringLiteral("p1"), R.InsuranceCode);
    W.Value(QStringLiteral("p2"), TPayerKeduWriter::Text(R.OccupationCode, 0, false));
    W.Close(QStringLiteral("V"));
    W.Open(QStringLiteral("VI"));
    W.Date(QStringLiteral("p1"), R.EventDate);
    W.Value(QStringLiteral("p2"), TPayerKeduWriter::Text(p.NfzBranch, 0, false));
    W.Close(QStringLiteral("VI"));
    WriteAddressBlocks(W, p, QStringLiteral("VIII"), QStringLiteral("IX"));
    EndRegistrationDocument(W, QStringLiteral("ZUSZZA"), QStringLiteral("XI"), AFillDate);
}

// Needs neither personal details nor addresses, which is why RegistrationProblems does not ask for
// them for this kind.
void WriteZwuaDocument(TPayerKeduWriter& W, const TPayerKeduPayer& APayer, const TPayerRegistration& R, TDateTime AFillDate)
{
    const TContractPerson p = NormalizeContractPerson(R.Person);
    BeginRegistrationDocument(W, QStringLiteral("ZUSZWUA"), APayer, p);
    W.Open(QStringLiteral("IV"));
    W.InsuranceTitle(QStringLiteral("p1"), R.InsuranceCode);
    W.Date(QStringLiteral("p2"), R.EventDate);
    W.Value(QStringLiteral("p3"), TPayerKeduWriter::Text(R.ReasonCode, 0, false));
    W.Close(QStringLiteral("IV"));
    if (R.NeedsTermination()) {
        const TPayerTermination& t = R.Termination;
        W.Open(QStringLiteral("V"));
        W.Date(QStringLiteral("p1"), t.EndDate);
        W.Value(QStringLiteral("p2"), TPayerKeduWriter::Text(t.ModeCode, 3, true));
        W.Value(QStringLiteral("p3"), TPayerKeduWriter::Text(t.LegalBasisCode, 3, true));
        // The text is written only beside code 550; with another code it is ignored even if it was
        // typed in.
        if (t.LegalBasisCode.trimmed() == QStringLiteral("550"))
            W.Value(QStringLiteral("p4"), TPayerKeduWriter::Text(t.LegalBasisText, 72, true));
        W.Value(QStringLiteral("p5"), QString::number(t.InitiatedBy));
        W.Close(QStringLiteral("V"));
    }
    EndRegistrationDocument(W, QStringLiteral("ZUSZWUA"), QStringLiteral("VI"), AFillDate);
}

// Either returns the whole file or throws EPayerKeduError; a single faulty registration stops all
// the others too.
QString RegistrationKeduXml(const TPayerKeduPayer& APayer, const TPayerRegistrations& ARegistrations, const TPayerKeduProgram& AProgram,
                            TDateTime AFillDate)
{
    QStringList problems = APayer.MissingData();
    // An empty list counts as a problem, so an envelope without documents is never produced.
    if (ARegistrations.isEmpty())
        problems << U("Brak zgłoszeń do zapisania w pliku.");
    for (const TPayerRegistration& r : ARegistrations)
        problems << RegistrationProblems(r, AFillDate);
    if (!problems.isEmpty())
        throw EPayerKeduError(U("Plik KEDU zgłoszeń - brakujące dane:") + QStringLiteral("\r\n") + problems.join(QStringLiteral("\r\n")));
    // Each call has its own writer, so document numbering starts afresh in each file.
    TPayerKeduWriter w;
    w.BeginKedu(AProgram);
    for (const TPayerRegistration& r : ARegistrations) {
        // The last branch takes whatever is not ZUA or ZZA. That is right only because the check
        // above has already refused RUD, so a new kind needs a branch of its own.
        if (r.Kind == TContractRegistrationKind::crkZua)
            WriteZuaDocument(w, APayer, r, AFillDate);
        else if (r.Kind == TContractRegistrationKind::crkZza)
            WriteZzaDocument(w, APayer, r, AFillDate);
        else
            WriteZwuaDocument(w, APayer, r, AFillDate);
    }
    return w.EndKedu();
}

QString RegistrationFileName(const TPayerKeduPayer& APayer, const TPayerRegistrations& ARegistrations, TDateTime ADate)
{
    // The payer is named by NIP, or by PESEL when there is no NIP.
    const QString n = APayer.Nip.isEmpty() ? APayer.Pesel : APayer.Nip;
    // A single registration is named by its kind, event date and the person's PESEL. Several share
    // a name made of ADate and their number, so four on 10 March 2025 end in
    // "ZGLOSZENIA_2025-03-10_4.xml".
    if (ARegistrations.size() == 1) {
        const TPayerRegistration& r = ARegistrations.front();
        return Format(QStringLiteral("ZUS_%s_%s_%s_%s.xml"), n, RegistrationKindText(r.Kind), FormatDateTime(QStringLiteral("yyyy-mm-dd"), r.EventDate),
                      DigitsOnly(r.Person.Pesel));
    }
    return Format(QStringLiteral("ZUS_%s_ZGLOSZENIA_%s_%d.xml"), n, FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate),
                  static_cast<int>(ARegistrations.size()));
}
