/*
 * Turns raw texts of taxpayer registries into comparable values and readable Polish descriptions.
 * The functions at the top trim, filter and read numbers, and the record methods and free
 * functions build on them: identifiers are reduced to bare digits or capitals before they are
 * compared, and address parts are joined without gaps for missing pieces. Bad input raises no
 * error here; it gives an empty text, 0, false, -1 or a fallback value. The only state is constant
 * tables, so the results depend on the arguments and records alone.
 */
#include "contractors/uOnlineRegistry.h"

#include "platform/xml/Xml.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"

#include <QChar>

namespace {

// Characters with codes up to 32 removed at both ends.
QString TrimLow(const QString& AText)
{
    qsizetype from = 0;
    qsizetype to = AText.size();
    while (from < to && AText[from].unicode() <= 32)
        ++from;
    while (to > from && AText[to - 1].unicode() <= 32)
        --to;
    return AText.mid(from, to - from);
}

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Keeps letters and digits of any script, not just ASCII, and drops spaces, dashes, dots and other
// separators.
QString LettersAndDigitsUpper(const QString& AText)
{
    QString result;
    for (QChar c : AText.toUpper())
        if (c.isLetterOrNumber())
            result += c;
    return result;
}

// Reads a whole number of the given base; false for an empty text or a foreign character.
bool ReadNumber(QStringView AText, int ABase, qint64& AValue)
{
    if (AText.isEmpty())
        return false;
    AValue = 0;
    for (QChar c : AText) {
        // A character that is no digit in any supported base gets 99 and so fails the test against
        // ABase, as does a letter in a decimal number, where "a" gives 10. AValue may hold a
        // partial number after a failure. There is no overflow test; the callers pass at most
        // eight digits.
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - u'0'
                          : (c >= u'a' && c <= u'f')       ? c.unicode() - u'a' + 10
                          : (c >= u'A' && c <= u'F')       ? c.unicode() - u'A' + 10
                                                           : 99;
        if (digit >= ABase)
            return false;
        AValue = AValue * ABase + digit;
    }
    return true;
}

// The text of one entity or character reference name, or a null text when it is not one.
QString DecodeReference(QStringView AName)
{
    if (AName == u"lt")
        return QStringLiteral("<");
    if (AName == u"gt")
        return QStringLiteral(">");
    if (AName == u"amp")
        return QStringLiteral("&");
    if (AName == u"quot")
        return QStringLiteral("\"");
    if (AName == u"apos")
        return QStringLiteral("'");
    if (!AName.startsWith(u'#'))
        return {};
    qint64 code = 0;
    // "#x41" is read in base 16 from the third character: 4 * 16 + 1 = 65, the letter A. "#65" is
    // read in base 10 from the second and gives the same. A lone "#" leaves nothing to read and is
    // refused.
    const bool hex = AName.size() > 1 && (AName[1] == u'x' || AName[1] == u'X');
    if (!ReadNumber(AName.mid(hex ? 2 : 1), hex ? 16 : 10, code))
        return {};
    // Zero, codes above the Unicode range and the surrogate halves are not characters on their
    // own, so they count as no reference.
    if (code < 1 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    const char32_t ucs4 = static_cast<char32_t>(code);
    return QString::fromUcs4(&ucs4, 1);
}

} // namespace

// ---- records ----

QString TRegistryAddress::StreetLine() const
{
    QString house = TrimLow(BuildingNo);
    const QString apartment = TrimLow(ApartmentNo);
    if (!house.isEmpty() && !apartment.isEmpty())
        house += u'/' + apartment;
    const QString place = TrimLow(Street).isEmpty() ? City : Street;
    return JoinRegistryTexts({place, house}, QStringLiteral(" "));
}

QString TRegistryAddress::CityLine() const
{
    const QString post = TrimLow(PostOffice).isEmpty() ? City : PostOffice;
    return JoinRegistryTexts({PostalCode, post}, QStringLiteral(" "));
}

QString TVatWhiteListEntry::DisplayAddress() const
{
    const QString residence = TrimLow(ResidenceAddress);
    return residence.isEmpty() ? TrimLow(WorkingAddress) : residence;
}

// The given account is stripped of separators and of a leading PL before an exact comparison, so
// AccountNumbers must hold bare numbers without the prefix. A text that is empty after this, such
// as "PL" alone, is never found.
bool TVatWhiteListEntry::HasAccount(const QString& AAccount) const
{
    QString account = LettersAndDigitsUpper(AAccount);
    if (account.startsWith(QLatin1String("PL")))
        account.remove(0, 2);
    return !account.isEmpty() && AccountNumbers.contains(account);
}

bool TCeidgEntry::IsActive() const
{
    return Found && Status.compare(QLatin1String("AKTYWNY"), Qt::CaseInsensitive) == 0;
}

// A status not listed here is shown in lower case as it came, so a new value in the registry still
// gives the user some text.
QString TCeidgEntry::StatusText() const
{
    const QString status = Status.toUpper();
    if (status == QLatin1String("AKTYWNY"))
        return QStringLiteral("aktywna");
    if (status == QLatin1String("ZAWIESZONY"))
        return QStringLiteral("zawieszona");
    if (status == QLatin1String("WYKRESLONY"))
        return QStringLiteral("wykreślona");
    if (status == QLatin1String("OCZEKUJE_NA_ROZPOCZECIE_DZIALANOSCI"))
        return QStringLiteral("oczekuje na rozpoczęcie działalności");
    if (status == QLatin1String("WYLACZNIE_W_FORMIE_SPOLKI"))
        return QStringLiteral("wyłącznie w formie spółki cywilnej");
    return Status.toLower();
}

bool TCeidgEntry::HasWarnings() const
{
    return Found && (NipRevoked || NipInvalidated || DeathDate != 0 || !Bankruptcies.isEmpty() || !Bans.isEmpty());
}

// Prefers the first entity still active and otherwise takes the first in the list. Without
// entities it returns an empty record, so callers that need a real one ask HasRegonEntity first,
// as Summary does.
TRegonEntity TNipLookup::MainRegonEntity() const
{
    for (const TRegonEntity& e : RegonEntities)
        if (e.IsActive())
            return e;
    return RegonEntities.isEmpty() ? TRegonEntity() : RegonEntities.first();
}

// Reports only the registries that were asked for. For each, an error comes before any data, and a
// registry neither checked nor in error adds nothing, so the result may be empty.
QString TNipLookup::Summary() const
{
    QStringList parts;
    if (Registries.Contains(TNipRegistry::nrRegon)) {
        if (!RegonError.isEmpty()) {
            parts += QStringLiteral("REGON: ") + RegonError;
        } else if (HasRegonEntity()) {
            const TRegonEntity main = MainRegonEntity();
            QString part = QStringLiteral("REGON: ") + main.Name;
            if (!main.IsActive())
                part += Format(QStringLiteral(" - działalność zakończona %s"), DateToText(main.EndDate));
            parts += part + u'.';
        } else if (RegonChecked) {
            parts += QStringLiteral("REGON: nie znaleziono podmiotu.");
        }
    }
    if (Registries.Contains(TNipRegistry::nrVat)) {
        if (!VatError.isEmpty()) {
            parts += QStringLiteral("Wykaz VAT: ") + VatError;
        } else if (VatChecked) {
            // Status counts only when an entry was found; otherwise the text for vlsNotFound is
            // used, whatever the field holds.
            QString part = QStringLiteral("Wykaz VAT: ") +
                           VatListStatusText(Vat.Found ? Vat.Status : TVatListStatus::vlsNotFound);
            if (!Vat.RequestId.isEmpty())
                part += QStringLiteral(" (identyfikator zapytania ") + Vat.RequestId + u')';
            parts += part + u'.';
        }
    }
    return JoinRegistryTexts(parts, QStringLiteral(" "));
}

// ---- free functions ----

const QStringList& ViesCountryCodes()
{
    static const QStringList codes = QStringLiteral("AT BE BG CY CZ DE DK EE EL ES FI FR HR HU IE IT LT LU LV MT NL "
                                                    "PL PT RO SE SI SK XI")
                                         .split(u' ');
    return codes;
}

QString VatListStatusText(TVatListStatus AStatus)
{
    switch (AStatus) {
    case TVatListStatus::vlsActive: return QStringLiteral("czynny podatnik VAT");
    case TVatListStatus::vlsExempt: return QStringLiteral("podatnik VAT zwolniony");
    case TVatListStatus::vlsNotRegistered: return QStringLiteral("podmiot niezarejestrowany jako podatnik VAT");
    case TVatListStatus::vlsNotFound: break;
    }
    return QStringLiteral("brak podmiotu w wykazie podatników VAT");
}

// Any other text, an empty one included, gives vlsNotRegistered. vlsNotFound is never returned,
// because a missing entry cannot be told from a status text.
TVatListStatus ParseVatListStatus(const QString& AText)
{
    const QString s = TrimLow(AText).toLower();
    if (s == QLatin1String("czynny"))
        return TVatListStatus::vlsActive;
    if (s == QLatin1String("zwolniony"))
        return TVatListStatus::vlsExempt;
    return TVatListStatus::vlsNotRegistered;
}

// "PL 111-222-33-32" becomes 1112223332. The number of digits is not checked; that is left to
// IsValidRegistryNip, which accepts no separators and so should get this result.
QString NormalizeRegistryNip(const QString& AText)
{
    QString s = TrimLow(AText).toUpper();
    if (s.startsWith(QLatin1String("PL")))
        s.remove(0, 2);
    QString digits;
    for (QChar c : s)
        if (IsAsciiDigit(c))
            digits += c;
    return digits;
}

bool IsValidRegistryNip(const QString& AText)
{
    if (AText.size() != 10)
        return false;
    for (QChar c : AText)
        if (!IsAsciiDigit(c))
            return false;
    // For 1112223332 the first nine digits give 6+5+7+4+6+8+15+18+21 = 90, and 90 modulo 11 is 2,
    // the last digit. A remainder of 10 makes the number invalid, unlike in RegonCheckDigit, where
    // it counts as 0.
    static const int weights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (AText[i].unicode() - u'0') * weights[i];
    const int remainder = sum % 11;
    return remainder != 10 && remainder == AText[9].unicode() - u'0';
}

QString FormatNipWithDashes(const QString& AText)
{
    if (AText.size() != 10)
        return AText;
    return AText.left(3) + u'-' + AText.mid(3, 3) + u'-' + AText.mid(6, 2) + u'-' + AText.mid(8, 2);
}

bool IsViesCountry(const QString& AText)
{
    return ViesCountryCodes().contains(AText);
}

QString NormalizeViesCountry(const QString& AText)
{
    const QString s = TrimLow(AText).toUpper();
    return s == QLatin1String("GR") ? QStringLiteral("EL") : s;
}

// Removes the country code when the number repeats it, and only when it matches ACountry. Greek
// numbers may carry either EL or GR, so the second form is tried as well.
QString NormalizeViesNumber(const QString& ACountry, const QString& ANumber)
{
    QString number = LettersAndDigitsUpper(ANumber);
    const QString country = NormalizeViesCountry(ACountry);
    if (!country.isEmpty() && number.startsWith(country))
        number.remove(0, country.size());
    else if (country == QLatin1String("EL") && number.startsWith(QLatin1String("GR")))
        number.remove(0, 2);
    return number;
}

// Each text is trimmed and blank ones are skipped together with their separator, so callers can
// pass optional parts without testing them.
QString JoinRegistryTexts(const QStringList& ATexts, const QString& ASeparator)
{
    QString result;
    for (const QString& text : ATexts) {
        const QString t = TrimLow(text);
        if (t.isEmpty())
            continue;
        if (!result.isEmpty())
            result += ASeparator;
        result += t;
    }
    return result;
}

// Reads year, month and day by position and ignores what follows the tenth character, such as a
// time. The result 0 means no date; it is given for a wrong shape, for characters other than
// digits and for days that do not exist, such as 30 February.
TDateTime ParseRegistryDate(const QString& AText)
{
    const QString s = TrimLow(AText);
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return 0;
    qint64 year = 0, month = 0, day = 0;
    if (!ReadNumber(QStringView(s).mid(0, 4), 10, year) || !ReadNumber(QStringView(s).mid(5, 2), 10, month) ||
        !ReadNumber(QStringView(s).mid(8, 2), 10, day))
        return 0;
    const QDate date(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    return date.isValid() && year >= 1 ? DateTimeFromQDate(date) : 0;
}

QString XmlDecodeText(const QString& AText)
{
    if (!AText.contains(u'&'))
        return AText;
    QString result;
    result.reserve(AText.size());
    qsizetype i = 0;
    while (i < AText.size()) {
        const QChar c = AText[i];
        if (c == u'&') {
            const qsizetype semicolon = AText.indexOf(u';', i + 1);
            // A reference name may have at most nine characters, enough for "#x10FFFF"; a
            // semicolon farther away belongs to ordinary text. What is not recognised is copied
            // unchanged, starting with the ampersand.
            if (semicolon > 0 && semicolon - i <= 10) {
                const QString replacement = DecodeReference(QStringView(AText).mid(i + 1, semicolon - i - 1));
                if (!replacement.isNull()) {
                    result += replacement;
                    // Decoding goes on after the semicolon, so replaced text is not decoded again:
                    // "&amp;lt;" gives "&lt;" and not "<".
                    i = semicolon + 1;
                    continue;
                }
            }
        }
        result += c;
        ++i;
    }
    return result;
}

QString XmlEncodeText(const QString& AText)
{
    return XmlEscaped(AText, xefQuote | xefApostrophe);
}

int IndexOfVatEntry(const TVatWhiteListEntries& AEntries, const QString& ANip)
{
    const QString nip = NormalizeRegistryNip(ANip);
    for (qsizetype i = 0; i < AEntries.size(); ++i)
        if (NormalizeRegistryNip(AEntries[i].Nip) == nip)
            return static_cast<int>(i);
    return -1;
}

// Only the argument is normalised, so the lookups must already hold Nip as bare digits.
// IndexOfVatEntry normalises both sides and has no such condition.
int IndexOfNipLookup(const TNipLookups& ALookups, const QString& ANip)
{
    const QString nip = NormalizeRegistryNip(ANip);
    for (qsizetype i = 0; i < ALookups.size(); ++i)
        if (ALookups[i].Nip == nip)
            return static_cast<int>(i);
    return -1;
}

void AppendRegistryText(TRegistryTextArray& AArray, const QString& AText)
{
    AArray.append(AText);
}

void AppendRegonEntity(TRegonEntities& AArray, const TRegonEntity& AEntity)
{
    AArray.append(AEntity);
}

void AppendVatEntry(TVatWhiteListEntries& AArray, const TVatWhiteListEntry& AEntry)
{
    AArray.append(AEntry);
}

void AppendNipLookup(TNipLookups& AArray, const TNipLookup& ALookup)
{
    AArray.append(ALookup);
}

// The counts are narrowed from qsizetype to int, the type in which the index searches above return
// their positions.
int RegistryTextCount(const TRegistryTextArray& AArray)
{
    return static_cast<int>(AArray.size());
}

int RegonEntityCount(const TRegonEntities& AArray)
{
    return static_cast<int>(AArray.size());
}

int VatEntryCount(const TVatWhiteListEntries& AArray)
{
    return static_cast<int>(AArray.size());
}

int NipLookupCount(const TNipLookups& AArray)
{
    return static_cast<int>(AArray.size());
}
