/*
 * Converts the ledger's enumerations to stored codes and captions through constant tables, and
 * fills, checks and compares its records. The tables are indexed by enumerator position, so their
 * order has to follow the enumerations. Account-number functions first bring their argument to one
 * normal form, which lets callers pass typed text, and the Validate methods return the first error
 * found as text, or an empty string when the record passes. Name look-ups, currency codes and
 * dictionary codes share one comparison that ignores the case of ASCII letters. Nothing here keeps
 * state between calls.
 */
#include "ledger/core/uKr.h"

#include "ledger/core/uKrEnumInfo.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <array>

namespace {

// The leading number is the code stored for the first enumerator and the captions follow in
// enumerator order. Here it is 0, so klfNone is stored as 0 and klfFoundation, the tenth, as 9.
const TKrEnumInfo<TKrLegalForm, 13> KrLegalForms{
    0,
    {"Nie podano", "Spółka z ograniczoną odpowiedzialnością", "Spółka akcyjna", "Prosta spółka akcyjna",
     "Spółka komandytowa", "Spółka komandytowo-akcyjna", "Spółka jawna", "Spółka partnerska", "Spółka cywilna",
     "Fundacja", "Stowarzyszenie", "Jednoosobowa działalność gospodarcza", "Inna"},
    "Nieznany kod formy prawnej: %d."};
const TKrEnumInfo<TKrPersonRole, 4> KrPersonRoles{
    1, {"Prezes zarządu", "Członek zarządu", "Prokurent", "Osoba prowadząca księgi"}, "Nieznany kod funkcji osoby: %d."};
// Codes follow the position, not the annex named in the caption: kutOther is stored as 3 although
// its caption speaks of annex 1.
const TKrEnumInfo<TKrUnitType, 4> KrUnitTypes{
    1,
    {"Jednostka mikro (załącznik nr 4)", "Jednostka mała (załącznik nr 5)", "Jednostka inna (załącznik nr 1)",
     "Organizacja pozarządowa (załącznik nr 6)"},
    "Nieznany kod typu jednostki: %d."};
const TKrEnumInfo<TKrIncomeVariant, 2> KrIncomeVariants{
    1, {"Wariant porównawczy", "Wariant kalkulacyjny"}, "Nieznany kod wariantu rachunku zysków i strat: %d."};
const TKrEnumInfo<TKrCostVariant, 3> KrCostVariants{
    1, {"Zespół 4 - koszty rodzajowe", "Zespół 5 - koszty według miejsc powstawania", "Zespoły 4 i 5"},
    "Nieznany kod ewidencji kosztów: %d."};
const TKrEnumInfo<TKrFxTaxMethod, 2> KrFxTaxMethods{
    1, {"Metoda podatkowa (art. 15a ustawy o CIT)", "Metoda rachunkowa (art. 9b ustawy o CIT)"},
    "Nieznany kod metody różnic kursowych: %d."};
const TKrEnumInfo<TKrYearState, 2> KrYearStates{1, {"Otwarty", "Zamknięty"}, "Nieznany kod stanu roku obrotowego: %d."};
const TKrEnumInfo<TKrAccountKind, 6> KrAccountKinds{
    1,
    {"Bilansowe aktywne", "Bilansowe pasywne", "Bilansowe aktywno-pasywne", "Wynikowe kosztowe",
     "Wynikowe przychodowe", "Pozabilansowe"},
    "Nieznany kod rodzaju konta: %d."};
const TKrEnumInfo<TKrDictionaryKind, 10> KrDictionaryKinds{
    0,
    {"Bez słownika", "Kontrahenci", "Pracownicy", "Rachunki bankowe", "Kasy", "Środki trwałe", "Urzędy",
     "Projekty i MPK", "Pojazdy", "Waluty"},
    "Nieznany kod słownika analityki: %d."};
// Indexed by the ordinal of TKrDictionaryKind. Slot 0 stands for kdkNone and is passed over when a
// code is looked up.
const std::array<const char*, 10> KrDictionaryCodes{
    "", "KONTRAHENT", "PRACOWNIK", "RACHUNEK", "KASA", "SRODEK_TRWALY", "URZAD", "PROJEKT", "POJAZD", "WALUTA"};
const TKrEnumInfo<TKrTaxCategory, 5> KrTaxCategories{
    0,
    {"Bez kategorii", "Przychód podatkowy", "Koszt uzyskania przychodu",
     "Koszt niestanowiący kosztu uzyskania przychodu", "Przychód niepodatkowy"},
    "Nieznany kod kategorii podatkowej: %d."};
const TKrEnumInfo<TKrIncomeSource, 3> KrIncomeSources{
    0, {"Nie dotyczy", "Przychody inne niż z zysków kapitałowych", "Zyski kapitałowe"},
    "Nieznany kod źródła przychodów: %d."};
const TKrEnumInfo<TKrJournalKind, 10> KrJournalKinds{
    1,
    {"Zakupy", "Sprzedaż", "Bank", "Kasa", "Polecenia księgowania", "Płace", "Środki trwałe", "Magazyn",
     "Bilans otwarcia", "Zamknięcie roku"},
    "Nieznany kod rodzaju dziennika: %d."};
// Indexed by the ordinal of TKrJournalKind, not by its stored code, which is one higher:
// kjkGeneral has ordinal 4 and gives "PK", while the database holds 5.
const std::array<const char*, 10> KrJournalCodes{"ZAK", "SPR", "BANK", "KASA", "PK", "PL", "ST", "MAG", "BO", "ZAM"};
const TKrEnumInfo<TKrSide, 2> KrSides{1, {"Wn", "Ma"}, "Nieznany kod strony zapisu: %d."};
const TKrEnumInfo<TKrDocumentState, 2> KrDocumentStates{
    1, {"Bufor", "Zatwierdzony"}, "Nieznany kod stanu dokumentu księgowego: %d."};
// Twenty-two captions for twenty-two enumerators, from code 0. A new source kind needs its caption
// at the same position, and the size in the template argument raised.
const TKrEnumInfo<TKrSourceKind, 22> KrSourceKinds{
    0,
    {"Zapis ręczny", "Faktura sprzedaży", "Faktura zakupu", "Wyciąg bankowy", "Kasa", "Raport z kasy fiskalnej",
     "Amortyzacja", "Lista płac", "Rachunek do umowy", "Deklaracja ZUS", "Deklaracja PIT-4R", "Dokument magazynowy",
     "Rozliczenie międzyokresowe", "Nota", "Pozostały przychód", "Różnice kursowe", "Bilans otwarcia",
     "Zamknięcie roku", "Import", "Rozliczenie VAT", "Kompensata", "Delegacja"},
    "Nieznany kod źródła dokumentu księgowego: %d."};

// ASCII-only upper case: names and account numbers never change Polish letters.
QString KrAsciiUpper(const QString& AText)
{
    // A text without small letters is shared as it is, not copied.
    const auto first = std::find_if(AText.cbegin(), AText.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    // The search for the first small letter doubles as the starting point of the conversion below,
    // since everything before it can stay.
    if (first == AText.cend())
        return AText;
    QString r = AText;
    // The position is carried over as an offset because r is a separate string once it is written
    // to, so iterators of AText do not apply to it. Small and capital ASCII letters lie 32 apart;
    // "łab" becomes "łAB".
    for (auto c = r.begin() + (first - AText.cbegin()); c != r.end(); ++c)
        if (*c >= u'a' && *c <= u'z')
            *c = QChar(c->unicode() - 32);
    return r;
}

// Equality without regard to the case of ASCII letters; letters with diacritics must match
// exactly.
bool KrAsciiSameText(const QString& A, const QString& B)
{
    // Upper-casing here keeps the length, so texts of different size cannot match and are turned
    // away before any conversion.
    return A.size() == B.size() && KrAsciiUpper(A) == KrAsciiUpper(B);
}

// Accepts just 0 to 9. QChar::isDigit would also let through the digits of other scripts.
bool KrIsDigit(QChar AChar) { return AChar >= u'0' && AChar <= u'9'; }

// Whole days: the ledger keeps dates without time.
TDateTime KrDay(TDateTime AValue) { return DateOf(AValue); }

// Linear search that returns the first match, or -1. It works for any list whose items have a
// Name.
template <typename Array>
int KrIndexOfName(const Array& AArray, const QString& AName)
{
    // The asked name is trimmed but the stored one is not, so an item added with blanks around its
    // name will not be found.
    const QString name = AName.trimmed();
    for (int i = 0; i < AArray.size(); ++i)
        if (KrAsciiSameText(AArray.at(i).Name, name))
            return i;
    return -1;
}

} // namespace

// Each use writes the three functions the header declares for one enumeration, all forwarding to
// its table. The tables are local to this source file, so the definitions cannot move to another
// one without them.
#define ARDENO_KR_ENUM_DEFINE(Type, Stem, Info)                          \
    int Kr##Stem##ToDb(Type AValue) { return Info.ToDb(AValue); }         \
    Type Kr##Stem##FromDb(int ACode) { return Info.FromDb(ACode); }       \
    QString Kr##Stem##Caption(Type AValue) { return Info.Caption(AValue); }

// An enumeration declared in the header but left out of this list compiles and then fails at link
// time in whatever calls its functions.
ARDENO_KR_ENUM_DEFINE(TKrLegalForm, LegalForm, KrLegalForms)
ARDENO_KR_ENUM_DEFINE(TKrPersonRole, PersonRole, KrPersonRoles)
ARDENO_KR_ENUM_DEFINE(TKrUnitType, UnitType, KrUnitTypes)
ARDENO_KR_ENUM_DEFINE(TKrIncomeVariant, IncomeVariant, KrIncomeVariants)
ARDENO_KR_ENUM_DEFINE(TKrCostVariant, CostVariant, KrCostVariants)
ARDENO_KR_ENUM_DEFINE(TKrFxTaxMethod, FxTaxMethod, KrFxTaxMethods)
ARDENO_KR_ENUM_DEFINE(TKrYearState, YearState, KrYearStates)
ARDENO_KR_ENUM_DEFINE(TKrAccountKind, AccountKind, KrAccountKinds)
ARDENO_KR_ENUM_DEFINE(TKrDictionaryKind, DictionaryKind, KrDictionaryKinds)
ARDENO_KR_ENUM_DEFINE(TKrTaxCategory, TaxCategory, KrTaxCategories)
ARDENO_KR_ENUM_DEFINE(TKrIncomeSource, IncomeSource, KrIncomeSources)
ARDENO_KR_ENUM_DEFINE(TKrJournalKind, JournalKind, KrJournalKinds)
ARDENO_KR_ENUM_DEFINE(TKrSide, Side, KrSides)
ARDENO_KR_ENUM_DEFINE(TKrDocumentState, DocumentState, KrDocumentStates)
ARDENO_KR_ENUM_DEFINE(TKrSourceKind, SourceKind, KrSourceKinds)
#undef ARDENO_KR_ENUM_DEFINE

bool KrLegalFormIsCitPayer(TKrLegalForm AForm)
{
    // Foundations and associations count as payers along with the companies listed. An unset form,
    // a sole trader and any enumerator added later fall to the default and give false until listed
    // here.
    switch (AForm) {
    case klfLimitedLiability:
    case klfJointStock:
    case klfSimpleJointStock:
    case klfLimitedPartnership:
    case klfLimitedJointStockPartnership:
    case klfFoundation:
    case klfAssociation:
        return true;
    default:
        return false;
    }
}

// Proxies and bookkeepers are persons of the company too, but not of its board.
bool KrPersonRoleIsBoard(TKrPersonRole ARole) { return ARole == kprBoardPresident || ARole == kprBoardMember; }

// Off-balance accounts belong neither here nor to the result accounts, so a false answer from one
// function does not imply true from the other.
bool KrAccountKindIsBalance(TKrAccountKind AKind)
{
    return AKind == kakAsset || AKind == kakLiability || AKind == kakAssetLiability;
}

bool KrAccountKindIsResult(TKrAccountKind AKind) { return AKind == kakCost || AKind == kakRevenue; }

QString KrDictionaryKindCode(TKrDictionaryKind AKind)
{
    // The cast to an unsigned type turns a negative value into a very large one, so the single
    // comparison below guards both ends of the table.
    const auto i = static_cast<std::size_t>(AKind);
    return i < KrDictionaryCodes.size() ? QString::fromLatin1(KrDictionaryCodes[i]) : QString();
}

bool KrDictionaryKindFromCode(const QString& AText, TKrDictionaryKind& AKind)
{
    const QString text = AText.trimmed();
    // Set before any test, so a false return leaves the caller with kdkNone and not with an old
    // value.
    AKind = kdkNone;
    if (text.isEmpty())
        return false;
    // Starts at 1, so true comes back with a real dictionary. For example " kasa " is trimmed,
    // matches "KASA" at index 4 and yields kdkCash.
    for (std::size_t i = 1; i < KrDictionaryCodes.size(); ++i)
        if (KrAsciiSameText(text, QString::fromLatin1(KrDictionaryCodes[i]))) {
            AKind = static_cast<TKrDictionaryKind>(i);
            return true;
        }
    return false;
}

QString KrJournalKindCode(TKrJournalKind AKind)
{
    // Same guard as for dictionary codes: a value outside the table gives an empty string instead
    // of a read past its end.
    const auto i = static_cast<std::size_t>(AKind);
    return i < KrJournalCodes.size() ? QString::fromLatin1(KrJournalCodes[i]) : QString();
}

TKrSide KrSideOpposite(TKrSide ASide) { return ASide == ksDebit ? ksCredit : ksDebit; }

// Symmetric around zero: 1.005 becomes 1.01 and -1.005 becomes -1.01, so a booking and its
// reversal round to the same size.
Currency RoundAmount(Currency AAmount) { return AAmount.Round(2, TRoundingMode::HalfAwayFromZero); }

void KrRaiseIndexError(int AIndex, int ACount)
{
    // Takes the count and reports the last usable index: index 5 in a list of 5 is reported
    // against 0..4.
    throw ERangeError(Format(QStringLiteral("Indeks %d poza zakresem tablicy (0..%d)."), AIndex, ACount - 1));
}

// ---- Account numbers ----

QString NormalizeAccountNumber(const QString& ANumber)
{
    // Mostly a number is already in its form (it is normalised wherever it is stored): it is then shared.
    if (std::none_of(ANumber.cbegin(), ANumber.cend(), [](QChar c) { return (c >= u'a' && c <= u'z') || c.isSpace(); }))
        return ANumber;
    // Blanks of any sort go from the ends, but inside the number just the plain space is dropped;
    // an inner tab stays and is refused by validation. " 201 - ab1 " becomes "201-AB1".
    // Normalising a result again changes nothing.
    QString r;
    r.reserve(ANumber.size());
    for (QChar c : ANumber.trimmed())
        if (c != u' ')
            r.append(c);
    return KrAsciiUpper(r);
}

QString ValidateAccountNumber(const QString& ANumber)
{
    // The checks look at the normal form, so "201-ab" passes although it is not yet in the form to
    // be stored. Callers that keep the number have to normalise it themselves.
    const QString n = NormalizeAccountNumber(ANumber);
    if (n.isEmpty())
        return QStringLiteral("Podaj numer konta.");
    // A limit of its own, not a result of the segment limits: 5 digits, five segments of 20 and
    // five dashes would allow 110 characters.
    if (n.size() > 50)
        return Format(QStringLiteral("Numer konta może mieć najwyżej %d znaków."), 50);
    // Views of the number, not copies: every account saved or imported is checked.
    const QList<QStringView> segments = QStringView(n).split(u'-', Qt::KeepEmptyParts);
    // Six levels means the synthetic account and up to five analytic segments. Empty parts are
    // kept in the split so that "201--1" gives three segments and the loop can refuse the middle
    // one.
    if (segments.size() > 6)
        return Format(QStringLiteral("Konto może mieć najwyżej %d poziomów."), 6);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QStringView s = segments.at(i);
        // Also catches a leading dash, which makes the first segment empty. It comes first because
        // an empty segment would pass the length and character tests below.
        if (s.isEmpty())
            return QStringLiteral("Numer konta zawiera pusty segment (dwa znaki „-” obok siebie albo „-” na końcu).");
        if (i == 0) {
            if (s.size() > 5)
                return QStringLiteral("Konto syntetyczne może mieć najwyżej 5 cyfr.");
            for (QChar c : s)
                if (!KrIsDigit(c))
                    return QStringLiteral("Konto syntetyczne (pierwszy segment numeru) może zawierać tylko cyfry.");
        } else {
            if (s.size() > 20)
                return QStringLiteral("Segment analityki może mieć najwyżej 20 znaków.");
            // Small ASCII letters were raised by the normalisation, so testing capitals is enough.
            // Polish letters came through it unchanged and are refused here.
            for (QChar c : s)
                if (!KrIsDigit(c) && !(c >= u'A' && c <= u'Z'))
                    return QStringLiteral("Analityka konta może zawierać tylko cyfry i litery bez polskich znaków.");
        }
    }
    return {};
}

bool IsValidAccountNumber(const QString& ANumber) { return ValidateAccountNumber(ANumber).isEmpty(); }

// Counts dashes without validating: "201" is level 1, "201-1-2" level 3, and an empty number level
// 0.
int AccountLevel(const QString& ANumber)
{
    const QString n = NormalizeAccountNumber(ANumber);
    return n.isEmpty() ? 0 : static_cast<int>(n.count(u'-')) + 1;
}

// Cuts at the last dash, going up one level: "201-1-2" gives "201-1". A synthetic account has no
// parent and gives an empty string.
QString ParentAccountNumber(const QString& ANumber)
{
    const QString n = NormalizeAccountNumber(ANumber);
    const auto p = n.lastIndexOf(u'-');
    return p < 0 ? QString() : n.left(p);
}

// Cuts at the first dash, going straight to the top: "201-1-2" gives "201".
QString SyntheticAccountNumber(const QString& ANumber)
{
    const QString n = NormalizeAccountNumber(ANumber);
    const auto p = n.indexOf(u'-');
    return p < 0 ? n : n.left(p);
}

int AccountGroup(const QString& ANumber)
{
    const QString n = NormalizeAccountNumber(ANumber);
    // -1 stands for no group, for an empty number or one not starting with a digit; the caption
    // function turns it into "?".
    if (n.isEmpty() || !KrIsDigit(n.at(0)))
        return -1;
    return n.at(0).unicode() - u'0';
}

QString KrAccountGroupCaption(int AGroup)
{
    static const char* const captions[] = {
        "0 - Aktywa trwałe", "1 - Środki pieniężne", "2 - Rozrachunki i roszczenia", "3 - Materiały i towary",
        "4 - Koszty według rodzajów", "5 - Koszty według typów działalności", "6 - Produkty i rozliczenia międzyokresowe",
        "7 - Przychody i koszty ich osiągnięcia", "8 - Kapitały, fundusze, rezerwy i wynik finansowy",
        "9 - Konta pozabilansowe"};
    // The captions hold Polish letters and are decoded as UTF-8; the Latin-1 conversion used for
    // the ASCII codes above would garble them.
    return AGroup >= 0 && AGroup <= 9 ? QString::fromUtf8(captions[AGroup]) : QStringLiteral("?");
}

bool AccountIsUnder(const QString& ANumber, const QString& AParent)
{
    const QString n = NormalizeAccountNumber(ANumber);
    const QString p = NormalizeAccountNumber(AParent);
    // Without this an empty parent would match an empty number.
    if (p.isEmpty())
        return false;
    // The account itself counts as being under AParent. The dash is part of the prefix so that
    // "201-10" is not taken for a child of "201-1", while "201-1-5" is.
    return n == p || n.startsWith(p + u'-');
}

// ---- Records ----

QString TKrCompanyData::Validate() const
{
    if (CompanyId <= 0)
        return QStringLiteral("Nie wskazano firmy.");
    // The number is optional, but once given it needs exactly ten ASCII digits; it is not trimmed,
    // so a blank makes it fail.
    if (!Krs.isEmpty()) {
        if (Krs.size() != 10)
            return QStringLiteral("Numer KRS ma 10 cyfr.");
        for (QChar c : Krs)
            if (!KrIsDigit(c))
                return QStringLiteral("Numer KRS może zawierać tylko cyfry.");
    }
    if (ShareCapital < Currency())
        return QStringLiteral("Kapitał zakładowy nie może być ujemny.");
    return {};
}

QString TKrPerson::FullName() const
{
    // The outer trim removes the joining space when one of the two names is missing.
    return (FirstName.trimmed() + u' ' + LastName.trimmed()).trimmed();
}

QString TKrPerson::Validate() const
{
    if (CompanyId <= 0)
        return QStringLiteral("Nie wskazano firmy.");
    if (FirstName.trimmed().isEmpty())
        return QStringLiteral("Podaj imię.");
    if (LastName.trimmed().isEmpty())
        return QStringLiteral("Podaj nazwisko.");
    // A date of 0 means that side is open, so the order is compared just when both are set. The
    // same day for both is accepted.
    if (DateFrom != 0 && DateTo != 0 && KrDay(DateFrom) > KrDay(DateTo))
        return QStringLiteral("Data końcowa pełnienia funkcji jest wcześniejsza niż początkowa.");
    return {};
}

// Both end days belong to the term, and times are cut off first, so any hour of the last day still
// counts. With neither date set the person is active on every day.
bool TKrPerson::IsActiveOn(TDateTime ADate) const
{
    const TDateTime day = KrDay(ADate);
    if (DateFrom != 0 && day < KrDay(DateFrom))
        return false;
    if (DateTo != 0 && day > KrDay(DateTo))
        return false;
    return true;
}

void InitKrYear(TKrYear& AYear, qint32 ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    // Everything is reset, including the id, name and reporting choices, so those have to be set
    // after this call.
    AYear = TKrYear();
    AYear.CompanyId = ACompanyId;
    AYear.DateFrom = KrDay(AFrom);
    AYear.DateTo = KrDay(ATo);
}

int TKrYear::MonthCount() const
{
    // Unset or reversed dates give 0 months, which lets Validate report them by their own messages
    // rather than as a length.
    if (DateFrom == 0 || DateTo == 0 || KrDay(DateFrom) > KrDay(DateTo))
        return 0;
    int y1, m1, d1, y2, m2, d2;
    DecodeDate(DateFrom, y1, m1, d1);
    DecodeDate(DateTo, y2, m2, d2);
    // Counts the calendar months touched and ignores the days. July 2024 to December 2025 is 1 *
    // 12 + 12 - 7 + 1 = 18.
    return (y2 - y1) * 12 + m2 - m1 + 1;
}

bool TKrYear::Contains(TDateTime ADate) const
{
    const TDateTime day = KrDay(ADate);
    // Both end days are inside the year, whatever time ADate carries.
    return day >= KrDay(DateFrom) && day <= KrDay(DateTo);
}

QString TKrYear::CalendarName() const
{
    if (DateFrom == 0 || DateTo == 0)
        return {};
    int y1, m1, d1, y2, m2, d2;
    DecodeDate(DateFrom, y1, m1, d1);
    DecodeDate(DateTo, y2, m2, d2);
    // A year within one calendar year is named "2024", one that crosses into the next "2024/2025".
    if (y1 == y2)
        return Format(QStringLiteral("%.4d"), y1);
    return Format(QStringLiteral("%d/%d"), y1, y2);
}

QString TKrYear::DisplayName() const
{
    const QString n = Name.trimmed();
    return n.isEmpty() ? CalendarName() : n;
}

QString TKrYear::Validate() const
{
    if (CompanyId <= 0)
        return QStringLiteral("Nie wskazano firmy.");
    // Has to precede the conversions below, which need real dates.
    if (DateFrom == 0 || DateTo == 0)
        return QStringLiteral("Podaj daty początku i końca roku obrotowego.");
    const QDate from = ToQDate(DateFrom);
    const QDate to = ToQDate(DateTo);
    if (from.day() != 1)
        return QStringLiteral("Rok obrotowy zaczyna się pierwszego dnia miesiąca.");
    // The last day is taken from the month itself, so 29 February is required in a leap year and
    // 28 February in others.
    if (to.day() != to.daysInMonth())
        return QStringLiteral("Rok obrotowy kończy się ostatniego dnia miesiąca.");
    if (from > to)
        return QStringLiteral("Koniec roku obrotowego jest wcześniejszy niż początek.");
    if (to > QDate(2099, 12, 31))
        return QStringLiteral("Rok obrotowy może kończyć się najpóźniej 31.12.2099.");
    // At most 23 months, the same range as the month period numbers 1..23. January 2024 to
    // November 2025 gives 23 and passes; one month more gives 24 and is refused. The order of the
    // dates was checked before, since reversed dates would count as 0 here.
    if (MonthCount() >= 24)
        return Format(QStringLiteral("Rok obrotowy może mieć najwyżej %d miesiące."), 23);
    if (Name.trimmed().size() > 20)
        return QStringLiteral("Nazwa roku obrotowego może mieć najwyżej 20 znaków.");
    return {};
}

QString TKrPeriod::Caption() const
{
    // The opening and closing periods have fixed captions and do not use their dates; a month is
    // named after its first day, such as "03/2093".
    if (Number == 0)
        return QStringLiteral("BO");
    if (Number == 99)
        return QStringLiteral("Zamknięcie roku");
    int y, m, d;
    DecodeDate(DateFrom, y, m, d);
    return Format(QStringLiteral("%.2d/%d"), m, y);
}

int TKrPeriodArrayHelper::IndexOfNumber(const TKrPeriods& APeriods, int ANumber)
{
    for (int i = 0; i < APeriods.size(); ++i)
        if (APeriods.at(i).Number == ANumber)
            return i;
    return -1;
}

int TKrPeriodArrayHelper::IndexOfDate(const TKrPeriods& APeriods, TDateTime ADate)
{
    const TDateTime day = KrDay(ADate);
    for (int i = 0; i < APeriods.size(); ++i) {
        const TKrPeriod& p = APeriods.at(i);
        // Just the month periods are tried, so a date is not placed in the opening or closing
        // period, whatever dates those carry.
        if (p.IsMonth() && day >= KrDay(p.DateFrom) && day <= KrDay(p.DateTo))
            return i;
    }
    return -1;
}

void InitKrAccount(TKrAccount& AAccount, qint32 ACompanyId, qint32 AYearId)
{
    AAccount = TKrAccount();
    AAccount.CompanyId = ACompanyId;
    AAccount.YearId = AYearId;
    AAccount.Kind = kakAsset;
    AAccount.Active = true;
}

void InitKrAnalyticAccount(TKrAccount& AAccount, const TKrAccount& AParent, const QString& ASegment)
{
    // This resets AAccount before the parent is read, so AAccount and AParent must not be the same
    // object.
    InitKrAccount(AAccount, AParent.CompanyId, AParent.YearId);
    // The segment is joined as given, without normalising. Name, parent id, level and dictionary
    // are not taken over and keep their defaults for the caller to fill.
    AAccount.Number = AParent.Number + u'-' + ASegment;
    AAccount.Kind = AParent.Kind;
    AAccount.Settlement = AParent.Settlement;
    AAccount.CurrencyCode = AParent.CurrencyCode;
    AAccount.MarkerS12_1 = AParent.MarkerS12_1;
    AAccount.MarkerS12_2 = AParent.MarkerS12_2;
    AAccount.MarkerS12_3 = AParent.MarkerS12_3;
    AAccount.TaxCategory = AParent.TaxCategory;
    AAccount.IncomeSource = AParent.IncomeSource;
}

QString KrDictionaryAccountNumber(const TKrAccount& AParent, const TKrDictionaryItem& AItem)
{
    const QString code = NormalizeAccountNumber(AItem.Code);
    // Item 42 without a code under "201" becomes "201-00042". Five is a minimum width, so id
    // 123456 is written in full.
    return AParent.Number + u'-' + (code.isEmpty() ? QStringLiteral("%1").arg(AItem.Id, 5, 10, QLatin1Char('0')) : code);
}

static bool KrIsForeignCurrency(const QString& ACode)
{
    // An empty code and PLN in any case both mean the home currency. Accounts and entries share
    // this rule.
    return !ACode.isEmpty() && !KrAsciiSameText(ACode, QStringLiteral("PLN"));
}

bool TKrAccount::IsCurrency() const { return KrIsForeignCurrency(CurrencyCode); }

QString TKrAccount::DisplayName() const { return (Number + u' ' + Name).trimmed(); }

QString TKrAccount::Validate() const
{
    const QString numberError = ValidateAccountNumber(Number);
    if (!numberError.isEmpty())
        return numberError;
    const QString name = Name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Podaj nazwę konta.");
    if (name.size() > 200)
        return QStringLiteral("Nazwa konta może mieć najwyżej 200 znaków.");
    // Stricter than the currency comparison elsewhere: "eur" is refused here, although look-ups
    // would treat it as EUR.
    if (!CurrencyCode.isEmpty() && (CurrencyCode.size() != 3 || CurrencyCode != CurrencyCode.toUpper()))
        return QStringLiteral("Kod waluty konta ma 3 wielkie litery (np. EUR).");
    // The tax category must not contradict the kind: revenue categories are barred from cost
    // accounts, and below cost categories from revenue accounts. Other kinds may carry any
    // category.
    if (Kind == kakCost && (TaxCategory == ktcTaxableRevenue || TaxCategory == ktcNonTaxableRevenue))
        return QStringLiteral("Konto kosztowe nie może mieć kategorii przychodu.");
    if (Kind == kakRevenue && (TaxCategory == ktcDeductibleCost || TaxCategory == ktcNonDeductibleCost))
        return QStringLiteral("Konto przychodowe nie może mieć kategorii kosztu.");
    // Goes through pointers so the three markers are checked in one loop without being copied.
    for (const QString* marker : {&MarkerS12_1, &MarkerS12_2, &MarkerS12_3})
        if (marker->size() > 40)
            return QStringLiteral("Znacznik JPK_KR_PD może mieć najwyżej 40 znaków.");
    return {};
}

int TKrAccountArrayHelper::IndexOfNumber(const TKrAccounts& AAccounts, const QString& ANumber)
{
    // The asked number is normalised but the stored ones are compared as they are, so the list
    // must hold normalised numbers.
    const QString n = NormalizeAccountNumber(ANumber);
    for (int i = 0; i < AAccounts.size(); ++i)
        if (AAccounts.at(i).Number == n)
            return i;
    return -1;
}

int TKrAccountArrayHelper::IndexOfId(const TKrAccounts& AAccounts, qint32 AId)
{
    for (int i = 0; i < AAccounts.size(); ++i)
        if (AAccounts.at(i).Id == AId)
            return i;
    return -1;
}

void InitKrJournal(TKrJournal& AJournal, qint32 ACompanyId, TKrJournalKind AKind)
{
    AJournal = TKrJournal();
    AJournal.CompanyId = ACompanyId;
    AJournal.Kind = AKind;
    // Code and name come from the tables by kind, so a kjkGeneral journal starts as "PK".
    AJournal.Code = KrJournalKindCode(AKind);
    AJournal.Name = KrJournalKindCaption(AKind);
    // Stored with its placeholders in braces; nothing is filled in here.
    AJournal.NumberPattern = QStringLiteral("{KOD}/{NR}/{RRRR}");
    AJournal.Active = true;
}

QString TKrJournal::Validate() const
{
    if (CompanyId <= 0)
        return QStringLiteral("Nie wskazano firmy.");
    const QString code = Code.trimmed();
    if (code.isEmpty())
        return QStringLiteral("Podaj skrót dziennika.");
    // The lengths are measured after trimming, so outer blanks do not count against the limit. The
    // number pattern is not checked.
    if (code.size() > 10)
        return QStringLiteral("Skrót dziennika może mieć najwyżej 10 znaków.");
    const QString name = Name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Podaj nazwę dziennika.");
    if (name.size() > 100)
        return QStringLiteral("Nazwa dziennika może mieć najwyżej 100 znaków.");
    return {};
}

bool TKrEntry::IsCurrency() const { return KrIsForeignCurrency(CurrencyCode); }

// Sums the home-currency amounts of one side; a list with no entry on that side gives zero.
Currency KrEntriesSideTotal(const TKrEntries& AEntries, TKrSide ASide)
{
    Currency total;
    for (const TKrEntry& e : AEntries)
        if (e.Side == ASide)
            total += e.Amount;
    return total;
}

Currency KrEntriesCurrencySideTotal(const TKrEntries& AEntries, TKrSide ASide, const QString& ACurrency)
{
    Currency total;
    // Entries in other currencies are passed over, since their amounts cannot be added together.
    for (const TKrEntry& e : AEntries)
        if (e.Side == ASide && KrAsciiSameText(e.CurrencyCode, ACurrency))
            total += e.CurrencyAmount;
    return total;
}

void InitKrDocument(TKrDocument& ADocument, qint32 ACompanyId, qint32 AYearId)
{
    ADocument = TKrDocument();
    ADocument.CompanyId = ACompanyId;
    ADocument.YearId = AYearId;
    ADocument.Source = kskManual;
    ADocument.State = kdsBuffer;
}

bool TKrDocument::IsBalanced() const
{
    // Home-currency totals come first, then each foreign currency must balance by itself. 100 EUR
    // debit against 100 USD credit, both worth 430 PLN, passes this test but fails below, where
    // EUR stands at 100 to 0. A document without entries counts as balanced.
    if (DebitTotal() != CreditTotal())
        return false;
    QStringList seen;
    for (const TKrEntry& e : Entries) {
        if (!e.IsCurrency())
            continue;
        // Upper-cased so that "eur" and "EUR" are one currency and are summed once.
        const QString code = KrAsciiUpper(e.CurrencyCode);
        if (seen.contains(code))
            continue;
        seen.append(code);
        if (KrEntriesCurrencySideTotal(Entries, ksDebit, code) != KrEntriesCurrencySideTotal(Entries, ksCredit, code))
            return false;
    }
    return true;
}

int TKrDocument::AddEntry(TKrSide ASide, qint32 AAccountId, Currency AAmount, const QString& ADescription)
{
    TKrEntry e;
    // Lp counts from 1 while the returned index counts from 0: the first entry gets Lp 1 and the
    // call returns 0.
    e.Lp = static_cast<int>(Entries.size()) + 1;
    e.Side = ASide;
    e.AccountId = AAccountId;
    e.Amount = AAmount;
    e.Description = ADescription;
    Entries.append(e);
    return static_cast<int>(Entries.size()) - 1;
}

Currency TKrTurnover::DebitBalance() const
{
    // The signed balance is split over two columns, at most one of them above zero. With 100
    // opening debit, 50 cumulative debit and 200 cumulative credit it is -50, so this gives 0 and
    // CreditBalance gives 50.
    const Currency b = Balance();
    return b > Currency() ? b : Currency();
}

Currency TKrTurnover::CreditBalance() const
{
    const Currency b = Balance();
    return b < Currency() ? -b : Currency();
}

// ---- Named bags ----

namespace {

// The field of the first entry of that name, or the empty value.
template <typename Array, typename Field>
Field KrNamedField(const Array& AArray, const QString& AName, Field Array::value_type::*AField)
{
    // A missing name and a stored zero or empty text look the same to the caller; IndexOf tells
    // them apart.
    const int i = KrIndexOfName(AArray, AName);
    return i < 0 ? Field() : AArray.at(i).*AField;
}

// Overwrites the field of the entry of that name, or appends an entry named with the trimmed upper-cased name.
template <typename Array, typename Field>
void KrSetNamedField(Array& AArray, const QString& AName, Field Array::value_type::*AField, const Field& AValue)
{
    const int i = KrIndexOfName(AArray, AName);
    if (i >= 0) {
        // An existing item keeps its name as it was written, and with duplicate names the first
        // one is changed.
        AArray[i].*AField = AValue;
        return;
    }
    typename Array::value_type item;
    // Setting " netto " stores "NETTO", and a later "Netto" finds and overwrites that same item.
    item.Name = KrAsciiUpper(AName.trimmed());
    item.*AField = AValue;
    AArray.append(item);
}

} // namespace

int TKrNamedValueArrayHelper::IndexOf(const TKrNamedValues& AArray, const QString& AName)
{
    return KrIndexOfName(AArray, AName);
}

Currency TKrNamedValueArrayHelper::ValueOf(const TKrNamedValues& AArray, const QString& AName)
{
    // The pointer to member picks which field is read, so the three bag types share one search and
    // one default.
    return KrNamedField(AArray, AName, &TKrNamedValue::Value);
}

void TKrNamedValueArrayHelper::SetValue(TKrNamedValues& AArray, const QString& AName, Currency AValue)
{
    KrSetNamedField(AArray, AName, &TKrNamedValue::Value, AValue);
}

int TKrNamedIdArrayHelper::IndexOf(const TKrNamedIds& AArray, const QString& AName)
{
    return KrIndexOfName(AArray, AName);
}

qint32 TKrNamedIdArrayHelper::IdOf(const TKrNamedIds& AArray, const QString& AName)
{
    // An absent name gives id 0.
    return KrNamedField(AArray, AName, &TKrNamedId::Id);
}

void TKrNamedIdArrayHelper::SetId(TKrNamedIds& AArray, const QString& AName, qint32 AId)
{
    KrSetNamedField(AArray, AName, &TKrNamedId::Id, AId);
}

int TKrNamedTextArrayHelper::IndexOf(const TKrNamedTexts& AArray, const QString& AName)
{
    return KrIndexOfName(AArray, AName);
}

QString TKrNamedTextArrayHelper::TextOf(const TKrNamedTexts& AArray, const QString& AName)
{
    return KrNamedField(AArray, AName, &TKrNamedText::Text);
}

void TKrNamedTextArrayHelper::SetText(TKrNamedTexts& AArray, const QString& AName, const QString& AText)
{
    // Setting an empty text keeps the item in the bag; taking it out needs Delete.
    KrSetNamedField(AArray, AName, &TKrNamedText::Text, AText);
}
