/*
 * Converts the data of civil contracts between stored codes, Polish texts and typed records, and
 * cleans and checks contractors, statements, contracts, bills and payer settings. Tables pair each
 * enumerator with its code and text, and a macro builds the conversion functions on them. The New
 * functions fill in starting values, the Normalize functions return a cleaned copy, and the
 * Validate functions return the first error found with the field it belongs to. Person and
 * contract validation normalize a copy for themselves, so the caller's record stays as it was
 * typed. The last part picks the statement valid on a day, sums bills and deductions, and ties
 * access rights to two function keys.
 */
#include "payroll/model/uCivilContract.h"

#include "contractors/uWhiteList.h"
#include "payroll/model/uPayrollCalendar.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <QDate>
#include <QRegularExpression>
#include <array>
#include <tuple>

using payroll::CollapseSpaces;

namespace {

// The enumerator is not stored in the row: the position of the row in its table is the
// enumerator's value, while Code is the number kept in the database. The two can differ.
struct TCcEnumRow {
    int Code;
    const char* Text;
};

// Uses the enumerator's value as the row index, so the first enumerator of CcContractKinds gives
// code 1. The at() call throws std::out_of_range for a value beyond the table.
template <typename E, std::size_t N>
int CcToDb(const std::array<TCcEnumRow, N>& ARows, E AValue)
{
    return ARows.at(static_cast<std::size_t>(AValue)).Code;
}

// Same lookup as CcToDb, by position. The texts are UTF-8 literals and need fromUtf8 to keep the
// Polish letters.
template <typename E, std::size_t N>
QString CcText(const std::array<TCcEnumRow, N>& ARows, E AValue)
{
    return QString::fromUtf8(ARows.at(static_cast<std::size_t>(AValue)).Text);
}

// Reverse of CcToDb: searches for the code and returns the position of its row as the enumerator.
// Code 3 in CcStatuses is found at position 2. An unknown code throws with AUnknown as the
// message, whose %d receives the code.
template <typename E, std::size_t N>
E CcFromDb(const std::array<TCcEnumRow, N>& ARows, int ACode, const char* AUnknown)
{
    for (std::size_t i = 0; i < N; ++i)
        if (ARows[i].Code == ACode)
            return static_cast<E>(i);
    throw ECivilContractError(Format(QString::fromUtf8(AUnknown), ACode));
}

// In all these tables the order of rows must follow the order of the enumerators, and the codes
// must stay as they are, since stored data refers to them. Tables whose codes start at 1 make
// CcFromDb throw on a stored 0.
const std::array<TCcEnumRow, 2> CcContractKinds{{{1, "Umowa zlecenia"}, {2, "Umowa o dzieło"}}};
const std::array<TCcEnumRow, 2> CcPayKinds{{{1, "Kwota"}, {2, "Stawka godzinowa"}}};
const std::array<TCcEnumRow, 3> CcStatuses{{{1, "W trakcie"}, {2, "Zakończona"}, {3, "Anulowana"}}};
const std::array<TCcEnumRow, 3> CcBusinesses{{{0, "Nie prowadzi działalności"},
                                              {1, "Prowadzi działalność (składki społeczne z działalności)"},
                                              {2, "Prowadzi działalność - ulga na start (bez składek społecznych)"}}};
const std::array<TCcEnumRow, 3> CcPensionRights{
    {{0, "Brak prawa do emerytury i renty"}, {1, "Ustalone prawo do emerytury"}, {2, "Ustalone prawo do renty"}}};
const std::array<TCcEnumRow, 4> CcDisabilities{{{0, "Brak orzeczenia"}, {1, "Lekki"}, {2, "Umiarkowany"}, {3, "Znaczny"}}};
const std::array<TCcEnumRow, 4> CcTaxReliefs{{{0, "Brak"},
                                              {1, "Ulga dla pracujących seniorów (art. 21 ust. 1 pkt 154)"},
                                              {2, "Ulga dla rodzin 4+ (art. 21 ust. 1 pkt 153)"},
                                              {3, "Ulga na powrót (art. 21 ust. 1 pkt 152)"}}};
const std::array<TCcEnumRow, 4> CcPit2{{{0, "Bez oświadczenia PIT-2"},
                                        {1, "PIT-2: 1/12 kwoty zmniejszającej"},
                                        {2, "PIT-2: 1/24 kwoty zmniejszającej"},
                                        {3, "PIT-2: 1/36 kwoty zmniejszającej"}}};
const std::array<TCcEnumRow, 2> CcBillStatuses{{{1, "Roboczy"}, {2, "Zatwierdzony"}}};
const std::array<TCcEnumRow, 4> CcInsurances{{{0, "Bez składek ZUS"},
                                              {1, "Tylko składka zdrowotna"},
                                              {2, "Obowiązkowe ubezpieczenia społeczne i zdrowotne"},
                                              {3, "Dobrowolne ubezpieczenia społeczne i zdrowotne"}}};
const std::array<TCcEnumRow, 3> CcTaxModes{{{1, "Zaliczka na podatek (PIT-4R, PIT-11)"},
                                            {2, "Podatek zryczałtowany (PIT-8AR)"},
                                            {3, "Przychód zwolniony (ulga w PIT)"}}};
// The numbering differs from CcTaxReliefs: the senior relief is 1 there and 4 here. A value must
// go from one type to the other through BillReliefOf, not by a cast.
const std::array<TCcEnumRow, 5> CcBillReliefs{{{0, "Brak"},
                                               {1, "Ulga dla młodych (art. 21 ust. 1 pkt 148)"},
                                               {2, "Ulga na powrót (art. 21 ust. 1 pkt 152)"},
                                               {3, "Ulga dla rodzin 4+ (art. 21 ust. 1 pkt 153)"},
                                               {4, "Ulga dla pracujących seniorów (art. 21 ust. 1 pkt 154)"}}};
const std::array<TCcEnumRow, 3> CcBenefitsPayers{
    {{0, "automatycznie - płatnik przy ponad 20 ubezpieczonych na 30 listopada poprzedniego roku"},
     {1, "płatnik (firma)"},
     {2, "ZUS"}}};

// Accepts the characters 0 to 9 alone, so digits of other scripts fail, which CcDigit relies on.
// Empty text gives false, so callers need no separate test for it.
bool CcAllDigits(const QString& AText)
{
    for (QChar c : AText)
        if (c < u'0' || c > u'9')
            return false;
    return !AText.isEmpty();
}

// The caller must have checked the length and the digits first, since neither is tested here.
int CcDigit(const QString& AText, int AIndex) { return AText.at(AIndex).unicode() - u'0'; }

// Removes plain spaces, also inside the text; tabs and other white space stay.
QString CcNoSpaces(const QString& AText)
{
    QString r = AText;
    r.remove(u' ');
    return r;
}

} // namespace

// Defines the ToDb, FromDb and Text functions of one enum on top of its table. Stem gives the
// function names, and Unknown must contain one %d for the rejected code. The macro is undefined
// after its last use.
#define ARDENO_CONTRACT_ENUM_IMPL(Type, Stem, Rows, Unknown)                                         \
    int Stem##ToDb(Type AValue) { return CcToDb(Rows, AValue); }                                     \
    Type Stem##FromDb(int ACode) { return CcFromDb<Type>(Rows, ACode, Unknown); }                    \
    QString Stem##Text(Type AValue) { return CcText(Rows, AValue); }
ARDENO_CONTRACT_ENUM_IMPL(TContractKind, ContractKind, CcContractKinds, "Nieznany rodzaj umowy: %d.")
ARDENO_CONTRACT_ENUM_IMPL(TContractPayKind, ContractPayKind, CcPayKinds, "Nieznany sposób ustalenia wynagrodzenia: %d.")
ARDENO_CONTRACT_ENUM_IMPL(TContractStatus, ContractStatus, CcStatuses, "Nieznany stan umowy: %d.")
ARDENO_CONTRACT_ENUM_IMPL(TPersonBusiness, PersonBusiness, CcBusinesses, "Nieznany rodzaj działalności wykonawcy: %d.")
ARDENO_CONTRACT_ENUM_IMPL(TPensionRight, PensionRight, CcPensionRights, "Nieznane prawo do emerytury / renty: %d.")
ARDENO_CONTRACT_ENUM_IMPL(TDisabilityDegree, DisabilityDegree, CcDisabilities, "Nieznany stopień niepełnosprawności: %d.")
ARDENO_CONTRACT_ENUM_IMPL(TTaxRelief, TaxRelief, CcTaxReliefs, "Nieznana ulga w PIT: %d.")
ARDENO_CONTRACT_ENUM_IMPL(TPit2Fraction, Pit2Fraction, CcPit2, "Nieznane oświadczenie PIT-2: %d.")
ARDENO_CONTRACT_ENUM_IMPL(TContractBillStatus, ContractBillStatus, CcBillStatuses, "Nieznany stan rachunku: %d.")
ARDENO_CONTRACT_ENUM_IMPL(TContractInsurance, ContractInsurance, CcInsurances, "Nieznany tytuł ubezpieczeń: %d.")
ARDENO_CONTRACT_ENUM_IMPL(TContractTaxMode, ContractTaxMode, CcTaxModes, "Nieznany sposób opodatkowania: %d.")
ARDENO_CONTRACT_ENUM_IMPL(TBillRelief, BillRelief, CcBillReliefs, "Nieznana ulga rachunku: %d.")
#undef ARDENO_CONTRACT_ENUM_IMPL

int BenefitsPayerToDb(TBenefitsPayer AValue) { return CcToDb(CcBenefitsPayers, AValue); }
// Written by hand because the macro's version would throw: here a code such as 9 becomes bpAuto.
TBenefitsPayer BenefitsPayerFromDb(int ACode)
{
    // Any code the program does not know means the automatic choice.
    for (std::size_t i = 0; i < CcBenefitsPayers.size(); ++i)
        if (CcBenefitsPayers[i].Code == ACode)
            return static_cast<TBenefitsPayer>(i);
    return bpAuto;
}
QString BenefitsPayerText(TBenefitsPayer AValue) { return CcText(CcBenefitsPayers, AValue); }

QString ContractKindShortCode(TContractKind AValue) { return AValue == ckMandate ? QStringLiteral("UZ") : QStringLiteral("UD"); }

// Returns the denominator of the monthly part of the tax-reducing amount. The result is 0 when
// there is no statement, so a caller has to exclude that case before dividing or printing 1/n.
int Pit2Divisor(TPit2Fraction AValue)
{
    switch (AValue) {
    case p2Twelfth: return 12;
    case p2TwentyFourth: return 24;
    case p2ThirtySixth: return 36;
    default: return 0;
    }
}

// The advance is the default branch, so a value outside the enum is also shown as "zaliczka".
QString ContractTaxModeShortText(TContractTaxMode AValue)
{
    switch (AValue) {
    case ctmLumpSum: return QStringLiteral("ryczałt");
    case ctmExempt: return QStringLiteral("zwolniony");
    default: return QStringLiteral("zaliczka");
    }
}

// Social insurance comes with health insurance in both of these kinds, so whenever this is true
// ContractInsuranceHasHealth is true as well.
bool ContractInsuranceHasSocial(TContractInsurance AValue) { return AValue == ciObligatory || AValue == ciVoluntary; }
bool ContractInsuranceHasHealth(TContractInsurance AValue) { return AValue != ciNone; }

// Maps by meaning, as the two enums are numbered differently. The relief for young people is never
// returned, because TTaxRelief has no row for it in CcTaxReliefs.
TBillRelief BillReliefOf(TTaxRelief ARelief)
{
    switch (ARelief) {
    case trSenior: return brSenior;
    case trFamily: return brFamily;
    case trReturn: return brReturn;
    default: return brNone;
    }
}

// ---- Text and money helpers ----

QString payroll::CollapseSpaces(const QString& AText)
{
    // The pattern matches runs of two or more plain spaces. White space at both ends goes through
    // trimmed(), but a single tab inside the text stays. The expression is static, so it is built
    // on the first call and then reused.
    static const QRegularExpression runs(QStringLiteral(" {2,}"));
    QString r = AText.trimmed();
    r.replace(runs, QStringLiteral(" "));
    return r;
}

// Halves move away from zero on both sides: 0.125 becomes 0.13 and -0.125 becomes -0.13.
Currency RoundMoney(Currency AAmount) { return AAmount.Round(2, TRoundingMode::HalfAwayFromZero); }

Currency MaxCurrency(Currency A, Currency B) { return A < B ? B : A; }
Currency MinCurrency(Currency A, Currency B) { return B < A ? B : A; }

// The switch has no default branch, which lets a compiler warn when a new kind is added without a
// text. A value outside the four gives an empty string.
QString ContractRegistrationKindText(TContractRegistrationKind AKind)
{
    switch (AKind) {
    case TContractRegistrationKind::crkZua: return QStringLiteral("ZUS ZUA");
    case TContractRegistrationKind::crkZza: return QStringLiteral("ZUS ZZA");
    case TContractRegistrationKind::crkZwua: return QStringLiteral("ZUS ZWUA");
    case TContractRegistrationKind::crkRud: return QStringLiteral("ZUS RUD");
    }
    return {};
}

QString FormatZloty(Currency AAmount)
{
    // Raw() counts ten-thousandths, so dividing by 100 gives grosze. Rounding comes first; without
    // it the division would simply cut off the third and fourth decimal.
    const std::int64_t grosze = RoundMoney(AAmount).Raw() / 100;
    const bool negative = grosze < 0;
    // Adding 1 before the negation and again after the cast keeps the negation within range even
    // for the lowest 64-bit value.
    const std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(grosze + 1)) + 1 : static_cast<std::uint64_t>(grosze);
    QString whole = QString::number(magnitude / 100);
    // Works from the right, so the positions still to come are not moved by an insertion:
    // "1234567" becomes "1234 567" and then "1 234 567". The condition at > 0 prevents a leading
    // space for three digits.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u' ');
    return (negative ? QStringLiteral("-") : QString()) + whole + u',' + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0')) +
           QStringLiteral(" zł");
}

// ---- Identifiers ----

bool PeselBirthDate(const QString& APesel, TDateTime& ADate)
{
    // Set first, so the date is 0 on each path that returns false.
    ADate = 0;
    // Looks at the first six characters alone; the full length and the check digit belong to
    // IsValidPesel.
    if (APesel.size() < 6 || !CcAllDigits(APesel.left(6)))
        return false;
    const int yy = CcDigit(APesel, 0) * 10 + CcDigit(APesel, 1);
    int month = CcDigit(APesel, 2) * 10 + CcDigit(APesel, 3);
    const int day = CcDigit(APesel, 4) * 10 + CcDigit(APesel, 5);
    int century = 0;
    // The century is coded in the month by an added 20, 40, 60 or 80. For 022708 the year is 02
    // and the month 27, which gives 2000 and month 7, so the date is 8 July 2002. Months between
    // the ranges, such as 13 or 40, are refused.
    if (month >= 1 && month <= 12)
        century = 1900;
    else if (month >= 21 && month <= 32)
        century = 2000, month -= 20;
    else if (month >= 41 && month <= 52)
        century = 2100, month -= 40;
    else if (month >= 61 && month <= 72)
        century = 2200, month -= 60;
    else if (month >= 81 && month <= 92)
        century = 1800, month -= 80;
    else
        return false;
    // QDate rejects days that do not exist, such as 30 February, with leap years taken into
    // account.
    const QDate date(century + yy, month, day);
    if (!date.isValid())
        return false;
    ADate = DateTimeFromQDate(date);
    return true;
}

// Checks the length, the check digit and the coded birth date. The length test has to come first,
// as the loop reads fixed positions.
bool IsValidPesel(const QString& APesel)
{
    if (APesel.size() != 11 || !CcAllDigits(APesel))
        return false;
    static const int weights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += weights[i] * CcDigit(APesel, i);
    // The outer remainder handles a sum that ends in 0: for 110 the inner part gives 10, which
    // must become 0. For 112 the expected digit is 10 - 2 = 8.
    if (CcDigit(APesel, 10) != (10 - sum % 10) % 10)
        return false;
    TDateTime born;
    return PeselBirthDate(APesel, born);
}

// An even tenth digit means a woman. Text of the wrong length also gives false, so false alone
// does not show that the person is a man. The check digit is not tested here.
bool PeselIsFemale(const QString& APesel)
{
    return APesel.size() == 11 && APesel.at(9) >= u'0' && APesel.at(9) <= u'9' && CcDigit(APesel, 9) % 2 == 0;
}

bool IsValidContractNip(const QString& ANip)
{
    if (ANip.size() != 10 || !CcAllDigits(ANip))
        return false;
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += weights[i] * CcDigit(ANip, i);
    // A remainder of 10 cannot be written as one digit, so such a number is invalid whatever its
    // last digit: a sum of 98 gives 98 % 11 = 10. A sum of 100 gives 1, which must then be the
    // tenth digit.
    return sum % 11 != 10 && sum % 11 == CcDigit(ANip, 9);
}

// The form is two digits, a hyphen and three digits. The length is tested first, so at(2) is
// within the text.
bool IsValidPostalCode(const QString& ACode)
{
    return ACode.size() == 6 && ACode.at(2) == u'-' && CcAllDigits(ACode.left(2)) && CcAllDigits(ACode.mid(3));
}

// Accepts 01R to 16R, the same range as NfzBranchList, and a small "r" as well.
bool IsValidNfzBranch(const QString& ACode)
{
    if (ACode.size() != 3 || ACode.at(2).toUpper() != u'R' || !CcAllDigits(ACode.left(2)))
        return false;
    const int n = CcDigit(ACode, 0) * 10 + CcDigit(ACode, 1);
    return n >= 1 && n <= 16;
}

bool IsValidTaxOfficeCode(const QString& ACode) { return ACode.size() == 4 && CcAllDigits(ACode); }

bool IsValidOccupationCode(const QString& ACode) { return ACode.size() == 6 && CcAllDigits(ACode); }

bool IsValidZusAccount(const QString& AAccount)
{
    // Spaces between groups of digits are allowed. Comparing the text without spaces to the digits
    // alone refuses any other character, for example a country prefix, before the checksum is
    // computed.
    const QString digits = DigitsOnly(AAccount);
    if (digits.size() != 26 || CcNoSpaces(AAccount.trimmed()) != digits)
        return false;
    return IsValidNrbChecksum(digits);
}

QStringList NfzBranchList()
{
    // The position gives the branch number: the first name becomes "01R - Dolnośląski". Reordering
    // the names would change the codes, and the loop below counts on exactly 16 of them.
    static const char* names[] = {"Dolnośląski", "Kujawsko-Pomorski", "Lubelski", "Lubuski", "Łódzki", "Małopolski",
                                  "Mazowiecki", "Opolski", "Podkarpacki", "Podlaski", "Pomorski", "Śląski",
                                  "Świętokrzyski", "Warmińsko-Mazurski", "Wielkopolski", "Zachodniopomorski"};
    QStringList r;
    for (int i = 0; i < 16; ++i)
        r << Format(QStringLiteral("%.2dR - %s"), i + 1, QString::fromUtf8(names[i]));
    return r;
}

// Takes the code back out of an entry of NfzBranchList, whose first three characters are the code.
// A bare code such as "01r" works too and becomes "01R".
QString NfzBranchCode(const QString& AEntry) { return AEntry.left(3).trimmed().toUpper(); }

QStringList VoivodeshipList()
{
    return {QStringLiteral("DOLNOŚLĄSKIE"), QStringLiteral("KUJAWSKO-POMORSKIE"), QStringLiteral("LUBELSKIE"),
            QStringLiteral("LUBUSKIE"),     QStringLiteral("ŁÓDZKIE"),            QStringLiteral("MAŁOPOLSKIE"),
            QStringLiteral("MAZOWIECKIE"),  QStringLiteral("OPOLSKIE"),           QStringLiteral("PODKARPACKIE"),
            QStringLiteral("PODLASKIE"),    QStringLiteral("POMORSKIE"),          QStringLiteral("ŚLĄSKIE"),
            QStringLiteral("ŚWIĘTOKRZYSKIE"), QStringLiteral("WARMIŃSKO-MAZURSKIE"), QStringLiteral("WIELKOPOLSKIE"),
            QStringLiteral("ZACHODNIOPOMORSKIE")};
}

// ---- Persons ----

bool TPersonAddress::IsEmpty() const
{
    // The commune and the flat number are not considered, so an address with nothing but these
    // counts as empty. Fields holding only white space count as empty too.
    return PostalCode.trimmed().isEmpty() && City.trimmed().isEmpty() && Street.trimmed().isEmpty() && HouseNumber.trimmed().isEmpty();
}

TPersonAddress NormalizePersonAddress(const TPersonAddress& AAddress)
{
    TPersonAddress a = AAddress;
    a.PostalCode = a.PostalCode.trimmed();
    // The loop goes over pointers to the fields of the local copy, so the argument is left
    // unchanged.
    for (QString* s : {&a.City, &a.Commune, &a.Street, &a.HouseNumber, &a.FlatNumber})
        *s = CollapseSpaces(*s);
    return a;
}

TContractPerson NewContractPerson(qint32 ACompanyId)
{
    TContractPerson p;
    p.CompanyId = ACompanyId;
    p.CountryCode = QStringLiteral("PL");
    p.Active = true;
    return p;
}

// Returns the cleaned copy on which ValidateContractPerson bases its checks. Applying it again
// changes nothing in the names and codes it has already cleaned.
TContractPerson NormalizeContractPerson(const TContractPerson& APerson)
{
    TContractPerson p = APerson;
    for (QString* s : {&p.FirstName, &p.SecondName, &p.LastName, &p.FamilyName, &p.Citizenship, &p.Voivodeship, &p.County,
                       &p.Commune, &p.Street, &p.HouseNumber, &p.FlatNumber, &p.City, &p.Post, &p.Phone})
        *s = CollapseSpaces(*s);
    // These fields lose the white space at their ends alone, so spacing inside the notes is kept.
    for (QString* s : {&p.PostalCode, &p.TaxOfficeCode, &p.Email, &p.Notes})
        *s = s->trimmed();
    p.Pesel = DigitsOnly(p.Pesel);
    p.Nip = DigitsOnly(p.Nip);
    p.CountryCode = p.CountryCode.trimmed().toUpper();
    // An empty country becomes Poland, in line with IsDomestic.
    if (p.CountryCode.isEmpty())
        p.CountryCode = QStringLiteral("PL");
    p.NfzBranch = p.NfzBranch.trimmed().toUpper();
    p.BankAccount = CcNoSpaces(p.BankAccount.trimmed());
    p.Registered = NormalizePersonAddress(p.Registered);
    TDateTime born;
    // Needs the PESEL already reduced to digits above. A date that was entered is never
    // overwritten; ValidateContractPerson compares it with the PESEL instead.
    if (p.BirthDate == 0 && PeselBirthDate(p.Pesel, born))
        p.BirthDate = born;
    return p;
}

// Collapsing also removes the space left over when one of the two names is empty.
QString TContractPerson::FullName() const { return CollapseSpaces(FirstName + u' ' + LastName); }
QString TContractPerson::LastFirstName() const { return CollapseSpaces(LastName + u' ' + FirstName); }
bool TContractPerson::IsFemale() const { return PeselIsFemale(Pesel); }
// A missing country counts as domestic, and ValidateContractPerson then requires the Polish form
// of the postal code.
bool TContractPerson::IsDomestic() const
{
    const QString country = CountryCode.trimmed();
    return country.isEmpty() || country.compare(QStringLiteral("PL"), Qt::CaseInsensitive) == 0;
}

// Builds one line: street Leśna, house 5 and flat 3 with the postal code 00-001 and the city
// Warszawa give "Leśna 5/3, 00-001 Warszawa". Without a street the house number stands alone, and
// an empty part leaves no stray comma before the place.
QString TContractPerson::AddressText() const
{
    QString house = HouseNumber;
    if (!FlatNumber.isEmpty())
        house += u'/' + FlatNumber;
    QString text = Street.isEmpty() ? house : Street + u' ' + house;
    text = CollapseSpaces(text);
    const QString place = CollapseSpaces(PostalCode + u' ' + City);
    if (!place.isEmpty())
        text = text.isEmpty() ? place : text + QStringLiteral(", ") + place;
    // The country is added for foreign addresses. The comparison is exact and relies on the upper
    // case that NormalizeContractPerson gives the code.
    if (!CountryCode.isEmpty() && CountryCode != QStringLiteral("PL"))
        text += QStringLiteral(", ") + CountryCode;
    return text;
}

// The values are matched by position, so their order must follow the order of the fields in
// TPersonAddress. Several of them are strings that could be swapped without a compiler error.
TPersonAddress TContractPerson::ResidenceAddress() const { return {PostalCode, City, Commune, Street, HouseNumber, FlatNumber}; }

void TContractPerson::SetResidenceAddress(const TPersonAddress& A)
{
    // Both lists must name the fields in the same order. Voivodeship, county and post are not part
    // of TPersonAddress and keep their old values.
    std::tie(PostalCode, City, Commune, Street, HouseNumber, FlatNumber) =
        std::tie(A.PostalCode, A.City, A.Commune, A.Street, A.HouseNumber, A.FlatNumber);
}

// ---- Statements ----

QString TPersonStatement::Summary() const
{
    // Collects the parts that apply and joins them with semicolons, so no separator is left over
    // when some are absent. A student with the full PIT-2 gives "uczeń / student; PIT-2 (1/12)".
    QStringList parts;
    if (Student)
        parts << QStringLiteral("uczeń / student");
    if (EmployedMinWage)
        parts << QStringLiteral("umowa o pracę (co najmniej minimalne)");
    if (OtherMandateMinWage)
        parts << QStringLiteral("inne zlecenie (co najmniej minimalne)");
    if (Business == pbStandard)
        parts << QStringLiteral("działalność");
    else if (Business == pbStartRelief)
        parts << QStringLiteral("działalność - ulga na start");
    if (PensionRight == prRetirement)
        parts << QStringLiteral("emeryt");
    else if (PensionRight == prDisability)
        parts << QStringLiteral("rencista");
    if (Disability != ddNone)
        parts << QStringLiteral("niepełnosprawność: ") + DisabilityDegreeText(Disability).toLower();
    if (VoluntarySickness)
        parts << QStringLiteral("chorobowe");
    if (VoluntarySocial)
        parts << QStringLiteral("dobrowolne społeczne");
    // The test also keeps out the divisor 0, which would be printed as 1/0.
    if (Pit2 != p2None)
        parts << Format(QStringLiteral("PIT-2 (1/%d)"), Pit2Divisor(Pit2));
    if (YouthReliefWaived)
        parts << QStringLiteral("bez ulgi dla młodych");
    if (Relief != trNone)
        parts << TaxReliefText(Relief);
    return parts.isEmpty() ? QStringLiteral("bez innych tytułów i ulg") : parts.join(QStringLiteral("; "));
}

// ---- Contracts and bills ----

Currency TCivilContract::FixedAmount() const { return PayKind == cpkAmount ? Amount : Currency(); }

// Both the first and the last day count as active, and an EndDate of 0 means no end. Cancelled is
// the one status that matters here; with another status the dates decide.
bool TCivilContract::ActiveOn(TDateTime ADate) const
{
    const TDateTime day = DateOf(ADate);
    if (Status == cstCancelled || day < DateOf(StartDate))
        return false;
    return EndDate == 0 || day <= DateOf(EndDate);
}

// Both dates start as ADate without its time, and the end stays open. Number, subject and amount
// are still to be filled in before ValidateCivilContract accepts the contract.
TCivilContract NewCivilContract(qint32 ACompanyId, qint32 APersonId, TContractKind AKind, TDateTime ADate)
{
    TCivilContract c;
    c.CompanyId = ACompanyId;
    c.PersonId = APersonId;
    c.Kind = AKind;
    c.ConclusionDate = DateOf(ADate);
    c.StartDate = DateOf(ADate);
    c.PayKind = cpkAmount;
    c.Status = cstActive;
    return c;
}

// Besides cleaning the texts, it cuts the time off the dates, so that validation can compare them
// directly.
TCivilContract NormalizeCivilContract(const TCivilContract& AContract)
{
    TCivilContract c = AContract;
    c.Number = CollapseSpaces(c.Number);
    c.Subject = c.Subject.trimmed();
    c.Notes = c.Notes.trimmed();
    c.OccupationCode = CcNoSpaces(c.OccupationCode.trimmed());
    c.ConclusionDate = DateOf(c.ConclusionDate);
    c.StartDate = DateOf(c.StartDate);
    c.EndDate = DateOf(c.EndDate);
    // Keeps the amount that belongs to the chosen way of pay and sets the other to zero, so a
    // value left from an earlier choice is not carried along.
    if (c.PayKind == cpkHourly)
        c.Amount = Currency();
    else
        c.HourlyRate = Currency();
    // The workplace flag and the occupation code are dropped for a contract for specific work, so
    // an old code cannot fail the occupation check in ValidateCivilContract.
    if (c.Kind == ckSpecificWork) {
        c.AtPayerPremises = false;
        c.OccupationCode.clear();
    }
    return c;
}

// Copies the contract's number and the person's name into the draft next to the ids. The bill's
// own number is left for the caller.
TContractBill NewContractBill(const TCivilContract& AContract, TDateTime ADate)
{
    TContractBill b;
    b.CompanyId = AContract.CompanyId;
    b.ContractId = AContract.Id;
    b.PersonId = AContract.PersonId;
    b.ContractNumber = AContract.Number;
    b.ContractKind = AContract.Kind;
    b.PersonName = AContract.PersonName;
    b.IssueDate = DateOf(ADate);
    b.PaymentDate = DateOf(ADate);
    const QDate day = ToQDate(DateOf(ADate));
    // The period runs from the first day of the month of ADate up to ADate itself: 18 June gives 1
    // to 18 June.
    b.PeriodFrom = DateTimeFromQDate(QDate(day.year(), day.month(), 1));
    b.PeriodTo = DateOf(ADate);
    b.Gross = AContract.FixedAmount();
    b.Status = cbsDraft;
    return b;
}

// Goes further than ClearPayoutResults: the insurance and tax mode return to their starting values
// and the deductions are removed, so a caller who needs them must keep them first.
void TContractBill::ClearCalculation()
{
    ClearPayoutResults();
    Insurance = ciNone;
    TaxMode = ctmAdvance;
    Deductions.clear();
}

// Gives the month of payment as one number, so June 2025 is 202506. Such numbers sort in calendar
// order, but subtracting them does not give a count of months.
int TContractBill::PayMonth() const
{
    const QDate d = ToQDate(DateOf(PaymentDate));
    return d.year() * 100 + d.month();
}

// ---- Payer settings ----

TContractPayerSettings NewContractPayerSettings(qint32 ACompanyId)
{
    TContractPayerSettings s;
    s.CompanyId = ACompanyId;
    return s;
}

// AYear and AMonth name the month the pay is for. With PayNextMonth the date moves one month on,
// and addMonths also carries December into the next year.
TDateTime TContractPayerSettings::PayDateFor(int AYear, int AMonth) const
{
    QDate first(AYear, AMonth, 1);
    if (PayNextMonth)
        first = first.addMonths(1);
    // A PayDay of 0 means the last day of the month, and a day the month does not have becomes its
    // last day: 31 in April gives 30.
    const int day = PayDay > 0 && PayDay <= first.daysInMonth() ? PayDay : first.daysInMonth();
    // A pay day that falls on a day off is paid the day before it (art. 85 § 3 KP), so the last working day before.
    TDateTime payDay = DateTimeFromQDate(QDate(first.year(), first.month(), day));
    // Can step back into the previous month: pay day 1 in June 2025 is a Sunday, so the result is
    // Friday, 30 May.
    while (!IsWorkingDay(payDay))
        payDay -= 1;
    return payDay;
}

// Describes the setting as it was chosen, without the move to an earlier working day that
// PayDateFor makes.
QString TContractPayerSettings::PayDayText() const
{
    const QString day = PayDay > 0 ? QString::number(PayDay) + QStringLiteral(". dzień") : QStringLiteral("ostatni dzień");
    return day + (PayNextMonth ? QStringLiteral(" następnego miesiąca") : QStringLiteral(" miesiąca"));
}

QString IdDocumentTypeText(qint32 AType)
{
    switch (AType) {
    case 1: return QStringLiteral("dowód osobisty");
    case 2: return QStringLiteral("paszport lub inny dokument");
    default: return QStringLiteral("brak");
    }
}

// Makes different ways of writing the same number equal: "abc 123-456" becomes "ABC123456".
QString NormalizeIdDocumentNumber(const QString& ANumber)
{
    QString r = ANumber.trimmed();
    r.remove(u' ');
    r.remove(u'-');
    return r.toUpper();
}

// Returns the message of the first problem, or an empty string when the document is acceptable.
// Type 0 with no number is accepted, since the document is optional, but a type and a number must
// come together.
QString ValidateOwnerIdDocument(qint32 AType, const QString& ANumber)
{
    const QString number = NormalizeIdDocumentNumber(ANumber);
    if (AType < 0 || AType > 2)
        return QStringLiteral("Wybierz rodzaj dokumentu tożsamości właściciela.");
    if (AType != 0 && number.isEmpty())
        return QStringLiteral("Podaj serię i numer dokumentu tożsamości właściciela.");
    if (AType == 0 && !number.isEmpty())
        return QStringLiteral("Wybierz rodzaj dokumentu tożsamości właściciela (dowód osobisty albo paszport lub inny dokument).");
    if (number.size() >= 10)
        return Format(QStringLiteral("Seria i numer dokumentu tożsamości właściciela mają najwyżej %d znaków."), 9);
    // The number is already in upper case, so this leaves A to Z and 0 to 9; letters such as Ł are
    // refused.
    for (QChar c : number)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return QStringLiteral("Seria i numer dokumentu tożsamości właściciela - tylko litery i cyfry.");
    if (AType == 1) {
        // The length is settled first, and the loop runs only while card is true, so at(i) never
        // reads past a short number. The loop above has let through just letters and digits, so a
        // character that is not a digit is a letter.
        bool card = number.size() == 9 && CcAllDigits(number.mid(3));
        for (int i = 0; card && i < 3; ++i)
            card = !number.at(i).isDigit();
        if (!card)
            return QStringLiteral("Seria i numer dowodu osobistego - 3 litery i 6 cyfr (np. ABC123456).");
    }
    return {};
}

// Tells whether a document is given at all, not whether its form is right; that is checked by
// ValidateOwnerIdDocument.
bool HasOwnerIdDocument(qint32 AType, const QString& ANumber)
{
    return (AType == 1 || AType == 2) && !NormalizeIdDocumentNumber(ANumber).isEmpty();
}

// ---- Validation ----

TContractValidationResult ValidateContractPerson(const TContractPerson& APerson)
{
    using R = TContractValidationResult;
    // The checks use the cleaned copy and stop at the first error, so the user gets one message
    // and one field at a time.
    const TContractPerson p = NormalizeContractPerson(APerson);
    if (p.FirstName.isEmpty())
        return R::Fail(cfFirstName, QStringLiteral("Podaj imię wykonawcy."));
    if (p.LastName.isEmpty())
        return R::Fail(cfLastName, QStringLiteral("Podaj nazwisko wykonawcy."));
    if (p.Pesel.isEmpty())
        return R::Fail(cfPesel, QStringLiteral("Podaj PESEL wykonawcy (PIT-11, zgłoszenie do ZUS)."));
    if (!IsValidPesel(p.Pesel))
        return R::Fail(cfPesel, QStringLiteral("PESEL jest niepoprawny (suma kontrolna lub data urodzenia)."));
    TDateTime born;
    // A missing birth date was filled from the PESEL during normalization, so a difference can
    // arise only from a date that was entered.
    if (p.BirthDate != 0 && PeselBirthDate(p.Pesel, born) && DateOf(p.BirthDate) != born)
        return R::Fail(cfBirthDate, QStringLiteral("Data urodzenia nie zgadza się z PESEL-em (") + ToQDate(born).toString(QStringLiteral("dd.MM.yyyy")) +
                                        QStringLiteral(")."));
    if (!p.Nip.isEmpty() && !IsValidContractNip(p.Nip))
        return R::Fail(cfNip, QStringLiteral("NIP wykonawcy jest niepoprawny."));
    if (p.City.isEmpty())
        return R::Fail(cfCity, QStringLiteral("Podaj miejscowość adresu zamieszkania."));
    if (p.HouseNumber.isEmpty())
        return R::Fail(cfHouseNumber, QStringLiteral("Podaj numer domu adresu zamieszkania."));
    // The form 00-000 is required for domestic addresses; a foreign postal code is accepted as it
    // is, even when empty.
    if (p.IsDomestic() && !IsValidPostalCode(p.PostalCode))
        return R::Fail(cfPostalCode, QStringLiteral("Kod pocztowy ma postać 00-000."));
    if (!p.TaxOfficeCode.isEmpty() && !IsValidTaxOfficeCode(p.TaxOfficeCode))
        return R::Fail(cfTaxOffice, QStringLiteral("Kod urzędu skarbowego ma 4 cyfry."));
    if (!p.NfzBranch.isEmpty() && !IsValidNfzBranch(p.NfzBranch))
        return R::Fail(cfNfz, QStringLiteral("Oddział NFZ ma postać 01R..16R."));
    // The registered address is optional, but once IsEmpty finds something in it, the city, the
    // house number and a Polish postal code are all needed.
    if (!p.Registered.IsEmpty()) {
        if (p.Registered.City.isEmpty())
            return R::Fail(cfRegisteredAddress, QStringLiteral("Podaj miejscowość adresu zameldowania."));
        if (p.Registered.HouseNumber.isEmpty())
            return R::Fail(cfRegisteredAddress, QStringLiteral("Podaj numer domu adresu zameldowania."));
        if (!IsValidPostalCode(p.Registered.PostalCode))
            return R::Fail(cfRegisteredAddress, QStringLiteral("Kod pocztowy adresu zameldowania ma postać 00-000."));
    }
    return R::Ok();
}

TContractValidationResult ValidatePersonStatement(const TPersonStatement& AStatement)
{
    using R = TContractValidationResult;
    if (AStatement.ValidFrom == 0)
        return R::Fail(cfValidFrom, QStringLiteral("Podaj datę, od której obowiązuje oświadczenie."));
    if (AStatement.VoluntarySocial && AStatement.Student)
        return R::Fail(cfStatement, QStringLiteral("Uczeń / student do 26 lat nie podlega ubezpieczeniom z umowy zlecenia - dobrowolne "
                                                   "ubezpieczenia społeczne wyłącz albo usuń status ucznia."));
    return R::Ok();
}

TContractValidationResult ValidateCivilContract(const TCivilContract& AContract)
{
    using R = TContractValidationResult;
    // Normalization has cut the time off the dates and cleared the pay field not in use, so the
    // comparisons below can use the fields directly.
    const TCivilContract c = NormalizeCivilContract(AContract);
    if (c.PersonId == 0)
        return R::Fail(cfNone, QStringLiteral("Wybierz wykonawcę umowy."));
    if (c.Number.isEmpty())
        return R::Fail(cfNumber, QStringLiteral("Podaj numer umowy."));
    if (c.ConclusionDate == 0)
        return R::Fail(cfConclusionDate, QStringLiteral("Podaj datę zawarcia umowy."));
    if (c.StartDate == 0)
        return R::Fail(cfStartDate, QStringLiteral("Podaj datę rozpoczęcia umowy."));
    // A contract that starts and ends on the same day is valid, and an end date of 0 means it is
    // open.
    if (c.EndDate != 0 && c.EndDate < c.StartDate)
        return R::Fail(cfEndDate, QStringLiteral("Data zakończenia jest wcześniejsza niż data rozpoczęcia."));
    if (c.Subject.isEmpty())
        return R::Fail(cfSubject, QStringLiteral("Podaj przedmiot umowy."));
    if (c.PayKind == cpkAmount && c.Amount <= Currency())
        return R::Fail(cfAmount, QStringLiteral("Podaj wynagrodzenie określone w umowie."));
    if (c.PayKind == cpkHourly && c.HourlyRate <= Currency())
        return R::Fail(cfHourlyRate, QStringLiteral("Podaj stawkę za godzinę."));
    if (c.CopyrightPercent < 0 || c.CopyrightPercent > 100)
        return R::Fail(cfCopyright, QStringLiteral("Część wynagrodzenia za prawa autorskie: 0-100%."));
    if (!c.OccupationCode.isEmpty() && !IsValidOccupationCode(c.OccupationCode))
        return R::Fail(cfOccupation, QStringLiteral("Kod wykonywanego zawodu ma 6 cyfr (klasyfikacja zawodów i specjalności, np. 411003)."));
    return R::Ok();
}

TContractValidationResult ValidateContractBill(const TContractBill& ABill, const TCivilContract& AContract)
{
    using R = TContractValidationResult;
    // The bill is not normalized here, which is why its number is trimmed and its period dates are
    // cut to days inside the checks.
    if (ABill.ContractId == 0)
        return R::Fail(cfNone, QStringLiteral("Rachunek wymaga zapisanej umowy."));
    if (ABill.Number.trimmed().isEmpty())
        return R::Fail(cfNumber, QStringLiteral("Podaj numer rachunku."));
    if (ABill.PaymentDate == 0)
        return R::Fail(cfPaymentDate, QStringLiteral("Podaj dzień wypłaty (miesiąc składek ZUS i zaliczki PIT)."));
    if (ABill.Gross <= Currency())
        return R::Fail(cfGross, QStringLiteral("Podaj kwotę rachunku (wynagrodzenie brutto)."));
    // An hourly contract needs hours above zero. For a fixed amount zero hours are fine, and the
    // next check refuses just negative ones.
    if (AContract.PayKind == cpkHourly && ABill.Hours <= Currency())
        return R::Fail(cfHours, QStringLiteral("Umowa ze stawką godzinową - podaj liczbę godzin."));
    if (ABill.Hours < Currency())
        return R::Fail(cfHours, QStringLiteral("Liczba godzin nie może być ujemna."));
    // The period is compared only when both of its ends are given.
    if (ABill.PeriodFrom != 0 && ABill.PeriodTo != 0 && DateOf(ABill.PeriodTo) < DateOf(ABill.PeriodFrom))
        return R::Fail(cfPeriod, QStringLiteral("Okres rachunku: data końcowa jest wcześniejsza niż początkowa."));
    if (AContract.Status == cstCancelled)
        return R::Fail(cfNone, QStringLiteral("Umowa jest anulowana - nie można wystawić rachunku."));
    return R::Ok();
}

TContractValidationResult ValidateContractPayerSettings(const TContractPayerSettings& ASettings)
{
    using R = TContractValidationResult;
    // The settings are taken as typed, so the texts are trimmed here. The tax office, the PESEL
    // and the contribution account may stay empty and are checked only when filled.
    const QString office = ASettings.TaxOfficeCode.trimmed();
    if (!office.isEmpty() && !IsValidTaxOfficeCode(office))
        return R::Fail(cfTaxOffice, QStringLiteral("Kod urzędu skarbowego płatnika ma 4 cyfry."));
    const QString pesel = ASettings.OwnerPesel.trimmed();
    if (!pesel.isEmpty() && !IsValidPesel(pesel))
        return R::Fail(cfPesel, QStringLiteral("PESEL właściciela jest niepoprawny."));
    const QString document = ValidateOwnerIdDocument(ASettings.OwnerIdDocumentType, ASettings.OwnerIdDocumentNumber);
    if (!document.isEmpty())
        return R::Fail(cfIdDocument, document);
    if (ASettings.PayDay < 0 || ASettings.PayDay > 31)
        return R::Fail(cfPayDay, QStringLiteral("Dzień wypłaty: od 1 do 31 albo ostatni dzień miesiąca."));
    // Day 0 means the last day of the month, which would be too late in the following month, so
    // with PayNextMonth the day must be from 1 to 10.
    if (ASettings.PayNextMonth && (ASettings.PayDay == 0 || ASettings.PayDay > 10))
        return R::Fail(cfPayDay, QStringLiteral("Wynagrodzenie za miesiąc wypłaca się najpóźniej 10. dnia następnego miesiąca (Kodeks pracy, "
                                                "art. 85 § 2)."));
    if (!ASettings.ZusAccount.trimmed().isEmpty() && !IsValidZusAccount(ASettings.ZusAccount))
        return R::Fail(cfZusAccount, QStringLiteral("Numer rachunku składkowego ZUS (NRS) ma 26 cyfr z poprawną liczbą kontrolną."));
    return R::Ok();
}

// ---- Array helpers ----



int TPersonStatementArrayHelper::IndexOn(const TPersonStatements& A, TDateTime ADate)
{
    // Finds the statement in force on a day: the one with the latest start that is not after it.
    // With starts on 1 January and 1 March, 15 February gives the January one. The list need not
    // be sorted, and -1 means that none has started yet.
    const TDateTime day = DateOf(ADate);
    int best = -1;
    for (int i = 0; i < A.size(); ++i) {
        const TPersonStatement& s = A.at(i);
        if (DateOf(s.ValidFrom) > day)
            continue;
        // The test for best < 0 must stay first, since it prevents A.at(-1) on the first match.
        // When two statements start on the same day, the higher Id wins.
        if (best < 0 || DateOf(s.ValidFrom) > DateOf(A.at(best).ValidFrom) ||
            (DateOf(s.ValidFrom) == DateOf(A.at(best).ValidFrom) && s.Id > A.at(best).Id))
            best = i;
    }
    return best;
}

TPersonStatement TPersonStatementArrayHelper::StatementOn(const TPersonStatements& A, TDateTime ADate)
{
    const int i = IndexOn(A, ADate);
    // Without a statement for that day the caller gets a default one, so there is no missing
    // result to test for; use IndexOn to tell the two cases apart.
    return i < 0 ? TPersonStatement() : A.at(i);
}


Currency TBillDeductionArrayHelper::Total(const TBillDeductions& A)
{
    return SumOfRecords(A, [](const TBillDeduction& d) { return d.Amount; });
}

Currency TBillDeductionArrayHelper::TotalOfTitle(const TBillDeductions& A, qint32 ATitleId)
{
    // Deductions with another title add zero, so a title that does not occur gives a total of
    // zero.
    return SumOfRecords(A, [ATitleId](const TBillDeduction& d) { return d.TitleId == ATitleId ? d.Amount : Currency(); });
}

Currency TContractBillArrayHelper::TotalGross(const TContractBills& A)
{
    return SumOfRecords(A, [](const TContractBill& b) { return b.Gross; });
}

Currency TContractBillArrayHelper::TotalNet(const TContractBills& A)
{
    return SumOfRecords(A, [](const TContractBill& b) { return b.Net; });
}

Currency TContractBillArrayHelper::TotalZus(const TContractBills& A)
{
    return SumOfRecords(A, [](const TContractBill& b) { return b.ZusTotal(); });
}

// ---- Rights ----

const QString CivilContractsFunction = QStringLiteral("CIVIL_CONTRACTS");
// Both keys are used for registering the functions and for reading a user's permissions, so the
// two uses cannot drift apart. They are built during static initialization, so code in other
// static initializers must not depend on them.
const QString CivilContractDeclarationsFunction = QStringLiteral("CIVIL_CONTRACT_DECLARATIONS");

// Reads the user's name and both sets of permissions once, so later checks can work on this object
// without the user.
TCivilContractAccess TCivilContractAccess::Create(const TUser& AUser)
{
    TCivilContractAccess a;
    a.UserName = AUser.DisplayName();
    a.Contracts = AUser.PermissionsFor(CivilContractsFunction);
    a.Declarations = AUser.PermissionsFor(CivilContractDeclarationsFunction);
    return a;
}

void RegisterContractFunctions(const QString& AGroup)
{
    // Must use the same keys as TCivilContractAccess::Create, or the permissions granted would not
    // be the ones looked up. Sending is offered for declarations alone, since contracts and bills
    // have no such right here.
    RegisterAppFunction(CivilContractsFunction, QStringLiteral("Umowy zlecenia i o dzieło (wykonawcy, umowy, rachunki)"), AGroup,
                        {upView, upAdd, upEdit, upDelete, upPrint});
    RegisterAppFunction(CivilContractDeclarationsFunction,
                        QStringLiteral("Umowy - ZUS i PIT płatnika (zgłoszenia, RCA, PIT-4R, PIT-8AR, PIT-11)"), AGroup,
                        {upView, upAdd, upEdit, upDelete, upPrint, upSend});
}
