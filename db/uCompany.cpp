/*
 * Cleans and checks company records before they are stored, and converts company kinds to and from
 * their numeric codes. ValidateCompany first passes the record through NormalizeCompany, then
 * reports the first rule that fails together with the field to correct, using the NIP, REGON, BDO
 * and e-mail checks on the cleaned text. It hands back no cleaned record, so a caller that stores
 * the data has to normalize it as well. The check functions expect cleaned input: separators
 * inside a number make it invalid.
 */
#include "db/uCompany.h"

#include <algorithm>
#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// Weighted digit sum modulo 11, with remainder 10 counted as 0. The text must hold at least as
// many characters as there are weights, all of them digits, which IsValidRegon ensures by its
// pattern. For 12345678 with weights 8, 9, 2, 3, 4, 5, 6, 7 the sum is 192 and the digit is 5.
int CompanyCheckDigit(const QString& ADigits, std::initializer_list<int> AWeights)
{
    int sum = 0;
    int i = 0;
    for (int w : AWeights)
        sum += (ADigits[i++].unicode() - '0') * w;
    const int r = sum % 11;
    return r == 10 ? 0 : r;
}

bool CompanyDateYearBefore1900(TDateTime ADate)
{
    int y, m, d;
    DecodeDate(ADate, y, m, d);
    return y <= 1899;
}

} // namespace

QString TCompany::NipText() const
{
    const QString d = DigitsOnly(Nip);
    // A number of another length is returned as bare digits, so the message about a wrong NIP can
    // still show what was typed.
    if (d.size() != 10)
        return d;
    return d.mid(0, 3) + u'-' + d.mid(3, 3) + u'-' + d.mid(6, 2) + u'-' + d.mid(8, 2);
}

QString TCompany::ZusDisplayName() const
{
    // A short name made of spaces counts as missing and gives way to the company's own short name.
    const QString z = ZusShortName.trimmed();
    return z.isEmpty() ? ShortName.trimmed() : z;
}

QString CompanyKindText(TCompanyKind AKind)
{
    switch (AKind) {
    case TCompanyKind::ckBusiness: return QStringLiteral("Działalność gospodarcza");
    case TCompanyKind::ckRevenueRecords: return QStringLiteral("Ewidencja przychodów (bez rozliczeń z US)");
    }
    return {};
}

// These codes go to column rodzaj, whose CHECK constraint admits 1 and 2. A further kind would
// need its own code here, a case in CompanyKindFromCode and a wider constraint.
int CompanyKindCode(TCompanyKind AKind)
{
    return AKind == TCompanyKind::ckBusiness ? 1 : 2;
}

TCompanyKind CompanyKindFromCode(int ACode)
{
    switch (ACode) {
    case 1: return TCompanyKind::ckBusiness;
    case 2: return TCompanyKind::ckRevenueRecords;
    default: throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany rodzaj firmy: %d."), ACode));
    }
}

void InitCompany(TCompany& ACompany, TCompanyKind AKind)
{
    // Starting from a fresh record also clears Id, so saving the result adds a company instead of
    // changing the one held before.
    ACompany = TCompany();
    ACompany.Kind = AKind;
}

// Keeps ASCII digits and drops everything else, letters included: "PL 123-456-32-18" gives
// "1234563218".
QString DigitsOnly(const QString& AText)
{
    QString r;
    r.reserve(AText.size());
    for (QChar c : AText)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

bool IsValidNip(const QString& ANip)
{
    // The first digit may not be 0, nor may the second and third both be 0: prefix 100 fails while
    // 101 and 110 pass.
    static const QRegularExpression re(QStringLiteral("^[1-9]((\\d[1-9])|([1-9]\\d))\\d{7}$"));
    if (!re.match(ANip).hasMatch())
        return false;
    int sum = 0;
    const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 9; ++i)
        sum += (ANip[i].unicode() - '0') * weights[i];
    // Unlike REGON, a remainder of 10 makes the number invalid instead of counting as 0. For
    // 1234563218 the weighted sum is 118, the remainder is 8 and it equals the last digit.
    const int r = sum % 11;
    return r != 10 && r == ANip[9].unicode() - '0';
}

bool IsValidRegon(const QString& ARegon)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{9}|\\d{14})$"));
    if (!re.match(ARegon).hasMatch())
        return false;
    // The ninth digit is checked for both lengths, because a 14-digit REGON begins with a complete
    // 9-digit one.
    if (CompanyCheckDigit(ARegon, {8, 9, 2, 3, 4, 5, 6, 7}) != ARegon[8].unicode() - '0')
        return false;
    // The long form has a second check digit over its first 13 digits. For 12345678512347 the sum
    // is 260, which leaves 7, the last digit.
    if (ARegon.size() == 14 && CompanyCheckDigit(ARegon, {2, 4, 8, 5, 0, 9, 7, 3, 6, 1, 2, 4, 8}) != ARegon[13].unicode() - '0')
        return false;
    return true;
}

bool IsValidBdo(const QString& ABdo)
{
    // Only the length and the digits are checked, so leading zeros are fine.
    static const QRegularExpression re(QStringLiteral("^\\d{9}$"));
    return re.match(ABdo).hasMatch();
}

bool IsValidEmail(const QString& AEmail)
{
    // A check of shape: one @, no white space, and a dot with text on both sides after the @. The
    // limit of 255 matches the width of the email column.
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return AEmail.size() <= 255 && re.match(AEmail).hasMatch();
}

// Returns a cleaned copy; Id, Kind, CreatedAt and ModifiedAt pass through unchanged. Cleaning
// twice gives the same result as cleaning once, so ValidateCompany may repeat it on a record that
// SaveChecked has already cleaned.
TCompany NormalizeCompany(const TCompany& ACompany)
{
    TCompany r = ACompany;
    for (QString* s : {&r.ShortName, &r.Name, &r.FirstName, &r.LastName, &r.AddressLine1, &r.AddressLine2, &r.CorrAddressLine1,
                       &r.CorrAddressLine2, &r.Voivodeship, &r.County, &r.Commune, &r.ZusShortName})
        *s = s->trimmed();
    r.Nip = DigitsOnly(ACompany.Nip);
    // REGON and BDO lose just spaces and hyphens, so a stray letter stays and fails the check,
    // whereas the NIP silently drops it.
    for (QString* s : {&r.Regon, &r.Bdo}) {
        *s = s->trimmed();
        s->remove(u' ');
        s->remove(u'-');
    }
    // One letter case lets the unique key on e-mail treat differently typed forms of an address as
    // equal.
    r.Email = ACompany.Email.trimmed().toLower();
    r.Phone = ACompany.Phone.trimmed();
    r.Phone.remove(u' ');
    // The time of day is cut off, so a birth date of today does not compare as later than Date().
    r.BirthDate = std::trunc(ACompany.BirthDate);
    r.StartDate = std::trunc(ACompany.StartDate);
    return r;
}

// Stops at the first failure, so the order of the tests decides which message the user sees. An
// empty result means the record passed; conflicts with other companies are left to the repository.
TCompanyValidationResult ValidateCompany(const TCompany& ACompany)
{
    const TCompany c = NormalizeCompany(ACompany);
    auto fail = [](TCompanyField AField, const QString& AMessage) { return TCompanyValidationResult{AField, AMessage}; };
    using F = TCompanyField;
    // Every field of the company is one line: a line break would split the transfer files, the JPK headers and
    // the printouts that carry it.
    const struct {
        const QString* Text;
        F Field;
        const char* Caption;
    } oneLine[] = {
        {&c.ShortName, F::cpfShortName, "Skrócona nazwa"}, {&c.Name, F::cpfName, "Nazwa"},
        {&c.FirstName, F::cpfFirstName, "Imię"}, {&c.LastName, F::cpfLastName, "Nazwisko"},
        {&c.Email, F::cpfEmail, "Adres e-mail"}, {&c.Phone, F::cpfPhone, "Telefon"},
        {&c.AddressLine1, F::cpfAddressLine1, "Linia adresu"}, {&c.AddressLine2, F::cpfAddressLine2, "Linia adresu"},
        {&c.CorrAddressLine1, F::cpfCorrAddressLine1, "Linia adresu do korespondencji"},
        {&c.CorrAddressLine2, F::cpfCorrAddressLine2, "Linia adresu do korespondencji"},
        {&c.Voivodeship, F::cpfVoivodeship, "Województwo"}, {&c.County, F::cpfCounty, "Powiat"}, {&c.Commune, F::cpfCommune, "Gmina"},
        {&c.ZusShortName, F::cpfZusShortName, "Nazwa skrócona w ZUS"},
    };
    // Trimming has already removed line breaks at the ends, so this finds those inside a value,
    // along with tabs and other codes below 0x20. The table points into c, which must outlive the
    // loop.
    for (const auto& f : oneLine)
        if (std::any_of(f.Text->cbegin(), f.Text->cend(), [](QChar ch) { return ch.unicode() < 0x20; }))
            return fail(f.Field, Format(QStringLiteral("Pole „%s” nie może zawierać znaków końca wiersza ani innych znaków sterujących - "
                                                       "wpisz wartość w jednym wierszu."),
                                        QString::fromUtf8(f.Caption)));
    if (c.ShortName.isEmpty())
        return fail(F::cpfShortName, QStringLiteral("Podaj skróconą nazwę firmy - pokazywana na liście firm."));
    if (c.ShortName.size() > 100)
        return fail(F::cpfShortName, Format(QStringLiteral("Skrócona nazwa może mieć najwyżej %d znaków."), 100));
    if (c.Name.isEmpty())
        return fail(F::cpfName, QStringLiteral("Podaj pełną nazwę firmy."));
    if (c.Name.size() > 512)
        return fail(F::cpfName, Format(QStringLiteral("Nazwa może mieć najwyżej %d znaków."), 512));
    // Each kind has its own required identifier, the NIP for a business and the e-mail for revenue
    // records, as constraint ck_firma_identyfikator also demands. The other one is optional but is
    // still checked when given.
    if (c.Kind == TCompanyKind::ckBusiness && c.Nip.isEmpty())
        return fail(F::cpfNip, QStringLiteral("Podaj NIP firmy - jest wymagany dla działalności gospodarczej."));
    if (!c.Nip.isEmpty() && !IsValidNip(c.Nip))
        return fail(F::cpfNip, Format(QStringLiteral("NIP %s jest niepoprawny - sprawdź cyfry."), c.NipText()));
    if (!c.Regon.isEmpty() && !IsValidRegon(c.Regon))
        return fail(F::cpfRegon, Format(QStringLiteral("REGON %s jest niepoprawny - ma 9 albo 14 cyfr z sumą kontrolną, sprawdź cyfry."), c.Regon));
    if (!c.Bdo.isEmpty() && !IsValidBdo(c.Bdo))
        return fail(F::cpfBdo, Format(QStringLiteral("Numer rejestrowy BDO %s jest niepoprawny - ma 9 cyfr (np. 000012345)."), c.Bdo));
    if (c.ZusShortName.size() > 31)
        return fail(F::cpfZusShortName,
                    Format(QStringLiteral("Nazwa skrócona w ZUS może mieć najwyżej %d znaków - wpisz ją tak jak w ZUS (PUE/eZUS, dane płatnika)."), 31));
    if (c.Kind == TCompanyKind::ckRevenueRecords && c.Email.isEmpty())
        return fail(F::cpfEmail, QStringLiteral("Podaj adres e-mail - jest wymagany dla ewidencji przychodów."));
    if (!c.Email.isEmpty() && !IsValidEmail(c.Email))
        return fail(F::cpfEmail, QStringLiteral("Adres e-mail jest niepoprawny."));
    if (c.FirstName.size() > 100)
        return fail(F::cpfFirstName, Format(QStringLiteral("Imię może mieć najwyżej %d znaków."), 100));
    if (c.LastName.size() > 100)
        return fail(F::cpfLastName, Format(QStringLiteral("Nazwisko może mieć najwyżej %d znaków."), 100));
    // Zero means not given and passes; a given date must lie between 1900 and today.
    if (c.BirthDate != 0 && (CompanyDateYearBefore1900(c.BirthDate) || c.BirthDate > Date()))
        return fail(F::cpfBirthDate, QStringLiteral("Data urodzenia jest niepoprawna."));
    if (c.Phone.size() > 16)
        return fail(F::cpfPhone, Format(QStringLiteral("Telefon bez spacji może mieć najwyżej %d znaków."), 16));
    if (c.AddressLine1.size() > 512)
        return fail(F::cpfAddressLine1, Format(QStringLiteral("Linia adresu może mieć najwyżej %d znaków."), 512));
    if (c.AddressLine2.size() > 512)
        return fail(F::cpfAddressLine2, Format(QStringLiteral("Linia adresu może mieć najwyżej %d znaków."), 512));
    if (c.CorrAddressLine1.size() > 512)
        return fail(F::cpfCorrAddressLine1, Format(QStringLiteral("Linia adresu do korespondencji może mieć najwyżej %d znaków."), 512));
    if (c.CorrAddressLine2.size() > 512)
        return fail(F::cpfCorrAddressLine2, Format(QStringLiteral("Linia adresu do korespondencji może mieć najwyżej %d znaków."), 512));
    // A second line alone is refused, while both lines empty means there is no separate
    // correspondence address.
    if (c.CorrAddressLine1.isEmpty() && !c.CorrAddressLine2.isEmpty())
        return fail(F::cpfCorrAddressLine1, QStringLiteral("Uzupełnij pierwszą linię adresu do korespondencji (ulica i numer) albo usuń drugą."));
    if (c.Voivodeship.size() > 36)
        return fail(F::cpfVoivodeship, Format(QStringLiteral("Województwo może mieć najwyżej %d znaków."), 36));
    if (c.County.size() > 36)
        return fail(F::cpfCounty, Format(QStringLiteral("Powiat może mieć najwyżej %d znaków."), 36));
    if (c.Commune.size() > 36)
        return fail(F::cpfCommune, Format(QStringLiteral("Gmina może mieć najwyżej %d znaków."), 36));
    // A planned start is allowed up to 366 days ahead, which covers a full year even across a leap
    // day.
    if (c.StartDate != 0 && (CompanyDateYearBefore1900(c.StartDate) || c.StartDate > Date() + 366))
        return fail(F::cpfStartDate, Format(QStringLiteral("Data rozpoczęcia działalności jest niepoprawna (od %d roku do roku naprzód)."), 1900));
    return {};
}

int CompanyListCount(const TCompanyList& AList)
{
    return static_cast<int>(AList.size());
}

void AppendCompany(TCompanyList& AList, const TCompany& ACompany)
{
    AList.push_back(ACompany);
}

// Returns the first match or -1. Records not yet stored share Id 0, so searching for 0 finds the
// first of them.
int IndexOfCompanyId(const TCompanyList& AList, int AId)
{
    for (size_t i = 0; i < AList.size(); ++i)
        if (AList[i].Id == AId)
            return static_cast<int>(i);
    return -1;
}
