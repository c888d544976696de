/*
 * Supplies the fixed parts of the accounting-policy documentation and the rules around its
 * versions. Constant tables hold the chapters, the sections, the option captions and the list of
 * data sets; headings, numbers and titles are derived from them on each call, using enum ordinals
 * as indexes. The record methods check what the user entered, returning the first problem as a
 * Polish message or an empty text, and the default builders prepare values for a new version. The
 * helpers at the end bring texts to one form before they are compared or split, and write dates
 * and amounts in Polish.
 */
#include "ledger/core/uKrPolicy.h"

#include "ledger/core/uKrEnumInfo.h"
#include "platform/rtl/Format.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QVariant>
#include <algorithm>
#include <array>

namespace {

// A row does not name its section: its position in the table is the ordinal of the
// TKrPolicySection it describes.
struct TKrPolicySectionInfo {
    const char* Code;
    const char* Name;
    TKrPolicyChapter Chapter;
};

// The order of the rows must follow the enum, because lookups index by ordinal; a row out of place
// would give its section another one's code, name and chapter. Within a chapter the order also
// sets the printed numbers. The array size is KrPolicySectionCount, so a surplus row does not
// compile, while a missing one would leave null pointers at the end.
const std::array<TKrPolicySectionInfo, KrPolicySectionCount> KrPolicySectionInfos{{
    {"PODSTAWA", "Podstawa prawna i zakres dokumentacji", kpcChapter1},
    {"ISTOTNOSC", "Ciągłość, istotność i uproszczenia", kpcChapter1},
    {"ROK_OBROTOWY", "Rok obrotowy", kpcChapter2},
    {"OKRESY", "Okresy sprawozdawcze i zamykanie ksiąg", kpcChapter2},
    {"SRODKI_TRWALE", "Wartości niematerialne i prawne, środki trwałe i amortyzacja", kpcChapter3},
    {"INWESTYCJE", "Inwestycje, aktywa finansowe i środki pieniężne", kpcChapter3},
    {"ZAPASY", "Zapasy", kpcChapter3},
    {"NALEZNOSCI", "Należności i zobowiązania", kpcChapter3},
    {"WALUTY", "Operacje w walutach obcych i różnice kursowe", kpcChapter3},
    {"RMK", "Rozliczenia międzyokresowe", kpcChapter3},
    {"REZERWY", "Rezerwy i podatek odroczony", kpcChapter3},
    {"KAPITALY", "Kapitały (fundusze) własne", kpcChapter3},
    {"INWENTARYZACJA", "Inwentaryzacja", kpcChapter3},
    {"WYNIK", "Ustalanie wyniku finansowego", kpcChapter3},
    {"SPRAWOZDANIE", "Sprawozdanie finansowe", kpcChapter3},
    {"PLAN_KONT", "Zakładowy plan kont", kpcChapter4},
    {"KLASYFIKACJA", "Dowody księgowe i zasady klasyfikacji zdarzeń", kpcChapter4},
    {"KSIEGI_POMOCNICZE", "Księgi pomocnicze i ich powiązanie z księgą główną", kpcChapter4},
    {"WYKAZ_KSIAG", "Wykaz ksiąg rachunkowych", kpcChapter4},
    {"ZBIORY_DANYCH", "Wykaz zbiorów danych tworzących księgi", kpcChapter4},
    {"SYSTEM", "Program i środowisko pracy", kpcChapter5},
    {"ALGORYTMY", "Algorytmy i parametry przetwarzania", kpcChapter5},
    {"DOSTEP", "Programowe zasady ochrony danych i dostępu", kpcChapter5},
    {"OCHRONA", "Ochrona danych, kopie zapasowe i nośniki", kpcChapter6},
    {"ARCHIWUM", "Przechowywanie i udostępnianie dokumentacji", kpcChapter6},
}};

// Indexed by the chapter's ordinal: the title first, then the legal basis. An empty basis makes
// the heading drop its brackets.
const std::array<std::pair<const char*, const char*>, 6> KrPolicyChapters{{
    {"Postanowienia ogólne", ""},
    {"Rok obrotowy i okresy sprawozdawcze", "art. 10 ust. 1 pkt 1"},
    {"Metody wyceny aktywów i pasywów oraz ustalania wyniku finansowego", "art. 10 ust. 1 pkt 2"},
    {"Sposób prowadzenia ksiąg rachunkowych", "art. 10 ust. 1 pkt 3 lit. a i b"},
    {"Opis systemu informatycznego", "art. 10 ust. 1 pkt 3 lit. c"},
    {"System ochrony danych i ich zbiorów", "art. 10 ust. 1 pkt 4, art. 71-76"},
}};

// Stored as ordinal + 1; a code outside raises EKrPolicyError with the enumeration's own message.
template <typename E, std::size_t N>
using TKrPolicyCodes = TKrEnumInfo<E, N, EKrPolicyError>;

// The captions stand in the order of the enum values. As stored codes derive from ordinals, a
// value inserted in the middle would change the meaning of records already saved; a new one
// belongs at the end, together with its caption.
const TKrPolicyCodes<TKrPolicyState, 2> KrPolicyStates{
    1, {"Robocza", "Przyjęta"}, "Nieznany kod stanu wersji dokumentacji: %d."};
const TKrPolicyCodes<TKrPolicyStockMethod, 4> KrPolicyStockMethods{
    1, {"W koszty przy zakupie (spis na dzień bilansowy)", "FIFO - pierwsze przyszło, pierwsze wyszło", "Średnia ważona cen",
     "Szczegółowa identyfikacja cen"},
    "Nieznany kod metody wyceny zapasów: %d."};
const TKrPolicyCodes<TKrPolicyFxOutflow, 2> KrPolicyFxOutflows{
    1, {"FIFO - pierwsze weszło, pierwsze wyszło", "Kurs średni ważony"}, "Nieznany kod metody rozchodu walut: %d."};
const TKrPolicyCodes<TKrPolicyDepreciation, 2> KrPolicyDepreciations{
    1, {"Stawki z przepisów podatkowych", "Okres ekonomicznej użyteczności"}, "Nieznany kod stawek amortyzacji: %d."};

// Single entry point for the code, name and chapter of a section, so that a bad ordinal ends in a
// readable exception instead of a read outside the table.
const TKrPolicySectionInfo& KrPolicySectionInfoOf(TKrPolicySection ASection)
{
    // A negative ordinal becomes a very large unsigned number here, so the one comparison below
    // covers both ends of the range.
    const auto i = static_cast<std::size_t>(ASection);
    if (i >= KrPolicySectionInfos.size())
        throw EKrPolicyError(Format(QStringLiteral("Nieznana sekcja dokumentacji: %d."), static_cast<int>(ASection)));
    return KrPolicySectionInfos[i];
}

// Blanks in the sense of the original runtime: every character up to the space.
bool KrPolicyIsBlank(QChar AChar) { return AChar.unicode() <= u' ' || AChar.isSpace(); }

// Counts n down over the trailing blanks and keeps the first n characters; a text of nothing but
// blanks ends at n = 0 and comes out empty.
QString KrPolicyTrimRight(const QString& AText)
{
    qsizetype n = AText.size();
    while (n > 0 && KrPolicyIsBlank(AText.at(n - 1)))
        --n;
    return AText.left(n);
}

// Unlike QString::trimmed, this also strips control characters such as U+0001 from both ends. The
// right end is cut first, so a text of blanks is already empty when the left loop starts.
QString KrPolicyTrim(const QString& AText)
{
    const QString right = KrPolicyTrimRight(AText);
    qsizetype i = 0;
    while (i < right.size() && KrPolicyIsBlank(right.at(i)))
        ++i;
    return right.mid(i);
}

// Four numbers "a.b.c.d" from the application's version; empty when it has none or is no version.
QString KrPolicyApplicationVersion()
{
    const QString text = QCoreApplication::applicationVersion().trimmed();
    if (text.isEmpty())
        return {};
    const QStringList parts = text.split(u'.');
    // A version with more than four parts is rejected as a whole, not shortened.
    if (parts.size() > 4)
        return {};
    std::array<int, 4> numbers{0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[static_cast<std::size_t>(i)] = parts.at(i).trimmed().toInt(&ok);
        if (!ok || numbers[static_cast<std::size_t>(i)] < 0)
            return {};
    }
    return Format(QStringLiteral("%d.%d.%d.%d"), numbers[0], numbers[1], numbers[2], numbers[3]);
}

} // namespace

// ---- Chapters and sections ----

int KrPolicyChapterNumber(TKrPolicyChapter AChapter) { return static_cast<int>(AChapter) + 1; }

// The at() call throws std::out_of_range for a chapter outside the table, whereas the section
// lookups raise EKrPolicyError.
QString KrPolicyChapterTitle(TKrPolicyChapter AChapter)
{
    return QString::fromUtf8(KrPolicyChapters.at(static_cast<std::size_t>(AChapter)).first);
}

QString KrPolicyChapterBasis(TKrPolicyChapter AChapter)
{
    return QString::fromUtf8(KrPolicyChapters.at(static_cast<std::size_t>(AChapter)).second);
}

// Joins number, title and basis: the second chapter reads "2. Rok obrotowy i okresy sprawozdawcze
// (art. 10 ust. 1 pkt 1)", while the first, having no basis, stays "1. Postanowienia ogólne".
QString KrPolicyChapterHeading(TKrPolicyChapter AChapter)
{
    QString r = Format(QStringLiteral("%d. %s"), KrPolicyChapterNumber(AChapter), KrPolicyChapterTitle(AChapter));
    const QString basis = KrPolicyChapterBasis(AChapter);
    if (!basis.isEmpty())
        r += QStringLiteral(" (") + basis + u')';
    return r;
}

// Scans the ordinals upwards, so the sections come out in table order; KrPolicySectionNumber
// depends on that order for its positions.
TKrPolicySections KrPolicyChapterSections(TKrPolicyChapter AChapter)
{
    TKrPolicySections r;
    for (int i = 0; i < KrPolicySectionCount; ++i)
        if (KrPolicySectionInfos[static_cast<std::size_t>(i)].Chapter == AChapter)
            r.append(static_cast<TKrPolicySection>(i));
    return r;
}

// Codes are plain ASCII, so Latin-1 decoding is enough; the names contain Polish letters and need
// UTF-8.
QString KrPolicySectionCode(TKrPolicySection ASection) { return QString::fromLatin1(KrPolicySectionInfoOf(ASection).Code); }
QString KrPolicySectionName(TKrPolicySection ASection) { return QString::fromUtf8(KrPolicySectionInfoOf(ASection).Name); }
TKrPolicyChapter KrPolicySectionChapter(TKrPolicySection ASection) { return KrPolicySectionInfoOf(ASection).Chapter; }

// The number is the section's place inside its chapter, worked out anew on each call. WALUTY is
// the fifth row of the third chapter, so indexOf gives 4 and the result is "3.5". A section
// inserted before it would make it "3.6", so a number does not identify a section for good; the
// code is what KrPolicySectionFromCode looks up.
QString KrPolicySectionNumber(TKrPolicySection ASection)
{
    // An ordinal outside the table raises here, before indexOf could answer -1 and produce a
    // position of 0.
    const TKrPolicyChapter chapter = KrPolicySectionChapter(ASection);
    const int position = static_cast<int>(KrPolicyChapterSections(chapter).indexOf(ASection)) + 1;
    return Format(QStringLiteral("%d.%d"), KrPolicyChapterNumber(chapter), position);
}

QString KrPolicySectionTitle(TKrPolicySection ASection)
{
    return KrPolicySectionNumber(ASection) + u' ' + KrPolicySectionName(ASection);
}

// Blanks around the code and letter case do not matter, so " waluty " finds WALUTY.
bool KrPolicySectionFromCode(const QString& ACode, TKrPolicySection& ASection)
{
    const QString code = ACode.trimmed();
    for (int i = 0; i < KrPolicySectionCount; ++i)
        if (code.compare(QString::fromLatin1(KrPolicySectionInfos[static_cast<std::size_t>(i)].Code), Qt::CaseInsensitive) == 0) {
            ASection = static_cast<TKrPolicySection>(i);
            return true;
        }
    // The output is written on failure too, with kpsBasis, which is also a valid answer for
    // PODSTAWA; only the returned bool tells the two cases apart.
    ASection = kpsBasis;
    return false;
}

TKrPolicySections KrPolicyAllSections()
{
    TKrPolicySections r;
    for (int i = 0; i < KrPolicySectionCount; ++i)
        r.append(static_cast<TKrPolicySection>(i));
    return r;
}

// Keeps the order and the duplicates of the list it is given: RMK followed by WALUTY yields "3.6,
// 3.5", and an empty list yields an empty text.
QString TKrPolicySectionArrayHelper::Numbers(const TKrPolicySections& AArray)
{
    QStringList r;
    for (TKrPolicySection s : AArray)
        r << KrPolicySectionNumber(s);
    return r.join(QStringLiteral(", "));
}

// ---- Codes and captions ----

#define ARDENO_KR_POLICY_CODES(Type, Stem, Info)                               \
    int KrPolicy##Stem##ToDb(Type AValue) { return Info.ToDb(AValue); }         \
    Type KrPolicy##Stem##FromDb(int ACode) { return Info.FromDb(ACode); }       \
    QString KrPolicy##Stem##Caption(Type AValue) { return Info.Caption(AValue); }

// Each line defines three functions that forward to the named table; this one gives
// KrPolicyStateToDb, KrPolicyStateFromDb and KrPolicyStateCaption. The names are pasted together
// by the preprocessor, so a text search for a definition has to look for the stem.
ARDENO_KR_POLICY_CODES(TKrPolicyState, State, KrPolicyStates)
ARDENO_KR_POLICY_CODES(TKrPolicyStockMethod, StockMethod, KrPolicyStockMethods)
ARDENO_KR_POLICY_CODES(TKrPolicyFxOutflow, FxOutflow, KrPolicyFxOutflows)
ARDENO_KR_POLICY_CODES(TKrPolicyDepreciation, Depreciation, KrPolicyDepreciations)
#undef ARDENO_KR_POLICY_CODES

QStringList KrPolicyStockMethodCaptions() { return KrPolicyStockMethods.All(); }
QStringList KrPolicyFxOutflowCaptions() { return KrPolicyFxOutflows.All(); }
QStringList KrPolicyDepreciationCaptions() { return KrPolicyDepreciations.All(); }

// ---- Records ----

QString TKrPolicyOptions::Validate() const
{
    // A value of 0 or less counts as a date not entered. This check comes first so that DecodeDate
    // below works on a real date.
    if (SystemStartDate <= 0)
        return QString::fromUtf8("Podaj datę rozpoczęcia eksploatacji programu.");
    int year = 0, month = 0, day = 0;
    DecodeDate(SystemStartDate, year, month, day);
    // The year 2000 itself is accepted; 31 December 1999 is not.
    if (year < 2000)
        return QString::fromUtf8("Data rozpoczęcia eksploatacji programu jest niepoprawna.");
    // Compared with a default-constructed Currency, that is zero, so a threshold of exactly zero
    // passes here and in the next check.
    if (Materiality < Currency())
        return QString::fromUtf8("Próg istotności nie może być ujemny.");
    if (LowValueLimit < Currency())
        return QString::fromUtf8("Wartość składnika odpisywanego jednorazowo nie może być ujemna.");
    return {};
}

// Starting values for a year that has no options yet. Only the start date and the stock method
// depend on the year; the rest is the same for every unit.
TKrPolicyOptions KrPolicyDefaultOptions(const TKrYear& AYear)
{
    TKrPolicyOptions o;
    o.SystemStartDate = DateOf(AYear.DateFrom);
    o.Materiality = Currency::FromInt(1000);
    o.LowValueLimit = Currency::FromInt(10000);
    // A non-profit unit starts with stock expensed on purchase, any other unit type with FIFO.
    o.StockMethod = AYear.UnitType == kutNonProfit ? kpmExpensed : kpmFifo;
    o.FxOutflow = kfoFifo;
    o.Depreciation = kpdTaxRates;
    return o;
}

QString TKrPolicySystemInfo::ProgramText() const
{
    QString r = ProgramName.trimmed();
    const QString version = ProgramVersion.trimmed();
    if (!version.isEmpty())
        r += QStringLiteral(", wersja ") + version;
    return r;
}

// Fills the program name from the first source that has one: the argument, the application's
// display name, its application name, and last the name of the executable file.
TKrPolicySystemInfo BuildKrPolicySystemInfo(const QString& AProgramName, const QString& ADatabase)
{
    TKrPolicySystemInfo info;
    info.Producer = QStringLiteral("QEV Software");
    info.Database = ADatabase;
    info.ProgramName = AProgramName.trimmed();
    // Without an application object the version stays empty and the name is whatever the caller
    // passed; the property read further down would otherwise go through a null pointer.
    if (!QCoreApplication::instance())
        return info;
    // The executable carries no version resource here: the application's version stands for its file
    // version, its display name (a property of the GUI application) for the description and its name for
    // the product name.
    info.ProgramVersion = KrPolicyApplicationVersion();
    // Reading the display name as a property avoids a dependency on the GUI library. A console
    // application has no such property, so the text is empty and the application name takes over.
    QString description = QCoreApplication::instance()->property("applicationDisplayName").toString().trimmed();
    if (description.isEmpty())
        description = QCoreApplication::applicationName().trimmed();
    if (info.ProgramName.isEmpty())
        info.ProgramName = description;
    // completeBaseName removes only the last suffix: "ledger.test.exe" becomes "ledger.test".
    if (info.ProgramName.isEmpty())
        info.ProgramName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return info;
}

// The state caption is lowered because it follows the dash: "Wersja 2 - przyjęta".
QString TKrPolicyVersion::Caption() const
{
    return Format(QStringLiteral("Wersja %d - %s"), Number, KrPolicyStateCaption(State).toLower());
}

// Returns the position of the first match or -1, which callers must test before indexing; the
// other searches below answer in the same way.
int TKrPolicyVersionArrayHelper::IndexOfId(const TKrPolicyVersions& AArray, qint32 AId)
{
    for (int i = 0; i < AArray.size(); ++i)
        if (AArray.at(i).Id == AId)
            return i;
    return -1;
}

// If the list held several drafts, the first in list order would be returned, whatever their
// numbers.
int TKrPolicyVersionArrayHelper::IndexOfDraft(const TKrPolicyVersions& AArray)
{
    for (int i = 0; i < AArray.size(); ++i)
        if (AArray.at(i).State == kpvDraft)
            return i;
    return -1;
}

// "Latest" means the highest Number, not the last place or the adoption date. With adopted
// versions numbered 1, 3 and 2 the answer is index 1. Drafts are passed over, and a list without
// adopted versions gives -1.
int TKrPolicyVersionArrayHelper::IndexOfLatestAdopted(const TKrPolicyVersions& AArray)
{
    int best = -1;
    // The test best < 0 must stay in front of the comparison, as it keeps at(-1) from being
    // evaluated before a first match. The strict ">" leaves the earlier of two equal numbers in
    // place.
    for (int i = 0; i < AArray.size(); ++i)
        if (AArray.at(i).IsAdopted() && (best < 0 || AArray.at(i).Number > AArray.at(best).Number))
            best = i;
    return best;
}

int TKrPolicyTextArrayHelper::IndexOfSection(const TKrPolicyTexts& AArray, TKrPolicySection ASection)
{
    for (int i = 0; i < AArray.size(); ++i)
        if (AArray.at(i).Section == ASection)
            return i;
    return -1;
}

// A section missing from the list and a section stored with an empty text look alike here;
// IndexOfSection tells them apart.
QString TKrPolicyTextArrayHelper::TextOf(const TKrPolicyTexts& AArray, TKrPolicySection ASection)
{
    const int i = IndexOfSection(AArray, ASection);
    return i < 0 ? QString() : AArray.at(i).Text;
}

// Sorts by ordinal, which is the order of the chapters and numbers in the document. The sort is
// stable, so should a section occur twice, IndexOfSection finds the same entry as before.
void TKrPolicyTextArrayHelper::SortBySection(TKrPolicyTexts& AArray)
{
    std::stable_sort(AArray.begin(), AArray.end(),
                     [](const TKrPolicyText& A, const TKrPolicyText& B) { return A.Section < B.Section; });
}

// Checks run in a fixed order and the first failure is reported alone. Only ValidFrom is tied to
// the fiscal year; AdoptedAt merely has to be given, so it may lie before the year begins.
QString TKrPolicyAdoption::Validate(const TKrYear& AYear, bool ARequireChangeNote) const
{
    if (AdoptedAt <= 0)
        return QString::fromUtf8("Podaj datę przyjęcia dokumentacji (datę zarządzenia kierownika jednostki).");
    if (ValidFrom <= 0)
        return QString::fromUtf8("Podaj datę, od której dokumentacja obowiązuje.");
    // The time of day is cut before the comparison, so 31 December 15:30 still belongs to a year
    // ending on 31 December. Both end days are inside the range.
    const TDateTime from = DateOf(ValidFrom);
    if (from < DateOf(AYear.DateFrom) || from > DateOf(AYear.DateTo))
        return Format(QString::fromUtf8("Data „obowiązuje od” musi przypadać w roku obrotowym %s."), AYear.DisplayName());
    if (Basis.trimmed().isEmpty())
        return QString::fromUtf8("Podaj podstawę przyjęcia (np. numer zarządzenia kierownika jednostki).");
    if (AdoptedBy.trimmed().isEmpty())
        return QString::fromUtf8("Podaj, kto przyjął dokumentację (kierownik jednostki - np. członkowie zarządu).");
    // A note of blanks counts as missing. Whether a note is needed at all is the caller's
    // decision, since this record does not know if an earlier version exists.
    if (ARequireChangeNote && ChangeNote.trimmed().isEmpty())
        return QString::fromUtf8("Podaj opis zmian względem poprzedniej wersji dokumentacji.");
    return {};
}

// Proposes the adoption data for version ANumber; AToday is passed in, so the result depends on
// the arguments alone and not on the clock.
TKrPolicyAdoption KrPolicyDefaultAdoption(const TKrYear& AYear, int ANumber, const QString& ABoard,
                                          const TKrPolicySections& AChanged, TDateTime AToday)
{
    TKrPolicyAdoption a;
    const TDateTime today = DateOf(AToday);
    const TDateTime first = DateOf(AYear.DateFrom);
    const TDateTime last = DateOf(AYear.DateTo);
    a.AdoptedAt = today;
    // Version 1, and any version prepared before the year starts, applies from the first day; a
    // later one applies from today, but no later than the last day. For the calendar year 2024,
    // version 2 prepared on 15 May gets 15 May, and prepared on 10 January 2025 it gets 31
    // December 2024. The date thus falls within the range that Validate demands.
    a.ValidFrom = (ANumber == 1 || today < first) ? first : std::min(today, last);
    int year = 0, month = 0, day = 0;
    // The order number carries the calendar year in which the fiscal year begins: version 2 of a
    // year starting on 1 July 2024 gives "Zarządzenie nr 2/2024 kierownika jednostki".
    DecodeDate(first, year, month, day);
    a.Basis = Format(QStringLiteral("Zarządzenie nr %d/%d kierownika jednostki"), ANumber, year);
    a.AdoptedBy = ABoard.trimmed();
    // Without changed sections the note stays empty, and Validate will then refuse it if a change
    // note is required.
    if (!AChanged.isEmpty()) {
        QStringList titles;
        for (TKrPolicySection s : AChanged)
            titles << KrPolicySectionTitle(s);
        // The limit of 2000 characters is applied to the finished sentence, so a very long list
        // loses its last titles and the closing full stop.
        a.ChangeNote = (QStringLiteral("Zmiana sekcji: ") + titles.join(QStringLiteral("; ")) + u'.').left(2000);
    }
    return a;
}

// Describes the database tables that make up the books, for the documentation. The content is
// written by hand and nothing is read from the database, so a table added, renamed or put to
// another use has to be entered here as well.
TKrPolicyDataSets KrPolicyDataSets()
{
    // Plain C strings let the table be constant data; they become QString only when the result is
    // built.
    struct Row {
        const char* Table;
        const char* Module;
        const char* Description;
        const char* Relations;
    };
    static const Row rows[] = {
        {"firma", "Firmy", "Firmy (jednostki) prowadzone w bazie danych: nazwa, NIP, adres.", "jednostka wszystkich zbiorów ksiąg"},
        {"uzytkownik", "Użytkownicy", "Użytkownicy programu: nazwa, skrót hasła, administrator, stan konta.",
         "osoby w kolumnach utworzył / zmienił / zatwierdził"},
        {"rola", "Użytkownicy", "Role (zestawy uprawnień do funkcji programu).", "uzytkownik_rola, rola_uprawnienie"},
        {"rola_uprawnienie", "Użytkownicy", "Uprawnienia roli do funkcji (podgląd, dodawanie, zmiana, usuwanie, wydruk).", "rola"},
        {"uzytkownik_rola", "Użytkownicy", "Role przypisane użytkownikom.", "uzytkownik, rola"},
        {"uzytkownik_firma", "Użytkownicy", "Firmy dostępne dla użytkownika.", "uzytkownik, firma"},
        {"dziennik", "Program", "Dziennik zdarzeń: logowania, otwarcia okresów i roku, zmiany ustawień, błędy.", "uzytkownik, firma"},
        {"wersja_bazy", "Program", "Wersje struktury bazy danych (migracje modułów).", ""},
        {"dokument_roboczy", "Program", "Wersje robocze edytowanych dokumentów (rejestr).", "dokument_blokada"},
        {"dokument_blokada", "Program", "Blokady dokumentów edytowanych przez użytkowników.", "dokument_roboczy"},
        {"kr_firma", "VerbilRachunkowe", "Dane spółki w księgach: forma prawna, KRS, kapitał zakładowy.", "firma"},
        {"kr_osoba", "VerbilRachunkowe", "Kierownik jednostki (zarząd), prokurenci, osoba prowadząca księgi.", "firma"},
        {"kr_rok", "VerbilRachunkowe",
         "Lata obrotowe: daty, stan, typ jednostki, wariant RZiS, ewidencja kosztów, metoda różnic kursowych.",
         "firma, kr_rok (rok poprzedni)"},
        {"kr_okres", "VerbilRachunkowe",
         "Okresy roku: bilans otwarcia, miesiące, zamknięcie roku; zamknięcie okresu (kto, kiedy).", "kr_rok"},
        {"kr_konto", "VerbilRachunkowe",
         "Zakładowy plan kont roku: numer, nazwa, konto nadrzędne, rodzaj, rozrachunkowe, waluta, słownik analityki, "
         "znaczniki S_12_1-3, kategoria podatkowa.",
         "kr_rok, kr_konto (konto nadrzędne)"},
        {"kr_dziennik", "VerbilDziennik", "Dzienniki częściowe: skrót, nazwa, rodzaj, wzór numeru.", "firma"},
        {"kr_dokument", "VerbilDziennik",
         "Dokumenty księgowe (dowody): dziennik, numer w dzienniku, pozycja dziennika, daty, rodzaj i numer dowodu, "
         "kontrahent, źródło, stan (bufor / zatwierdzony), kto i kiedy zatwierdził, dokument korygowany (storno).",
         "kr_rok, kr_okres, kr_dziennik, kr_dokument (korygowany)"},
        {"kr_zapis", "VerbilDziennik",
         "Zapisy dokumentu: konto, strona Wn / Ma, kwota w złotych i w walucie, kurs, opis, rozrachunek, projekt.",
         "kr_dokument, kr_konto"},
        {"kr_okres_historia", "VerbilDziennik", "Historia zamknięć i otwarć okresów z powodem.", "kr_okres"},
        {"kr_dokument_rob", "VerbilDziennik", "Wersje robocze dokumentów księgowych w edycji.", "dokument_roboczy"},
        {"kr_zapis_rob", "VerbilDziennik", "Zapisy wersji roboczych dokumentów.", "kr_dokument_rob"},
        {"kr_rozrachunek", "VerbilRozrachunki",
         "Dokumenty rozrachunkowe na kontach rozrachunkowych: numer, data, termin, kwota, waluta.",
         "kr_konto, kr_zapis (otwierający)"},
        {"kr_rozliczenie", "VerbilRozrachunki", "Rozliczenia rozrachunków (zapłaty, kompensaty), różnice kursowe.",
         "kr_rozrachunek, kr_zapis (rozliczający), kr_dokument (różnica kursowa)"},
        {"kr_rozrachunki_ustawienia", "VerbilRozrachunki", "Ustawienia rozrachunków firmy (konta różnic kursowych).", "firma"},
        {"kr_wycena", "VerbilRozrachunki", "Wycena walut na dzień bilansowy (dokument wyceny i odwrócenia).", "kr_rok, kr_dokument"},
        {"kr_wycena_pozycja", "VerbilRozrachunki", "Pozycje wyceny walut: rozrachunek albo konto, kursy, różnica.", "kr_wycena"},
        {"kr_schemat", "VerbilSchematy", "Schematy księgowań: źródło, nazwa, warunek, dziennik, domyślny.", "firma"},
        {"kr_schemat_pozycja", "VerbilSchematy",
         "Pozycje schematu: strona, wzór konta, wyrażenie kwoty, opis, warunek, powtarzanie.", "kr_schemat"},
        {"kr_konto_kategorii", "VerbilSchematy",
         "Konta kategorii: kategorie kosztów, rodzaje przychodów, składniki płac, dokumenty magazynowe, operacje bankowe.",
         "firma"},
        {"kr_zamkniecie_ustawienia", "VerbilZamkniecie", "Ustawienia zamknięcia roku (konta wyniku i podatku).", "firma"},
        {"kr_zamkniecie_krok", "VerbilZamkniecie", "Kroki listy kontrolnej zamknięcia roku z adnotacją.", "kr_rok"},
        {"kr_zamkniecie_dokument", "VerbilZamkniecie", "Dokumenty utworzone w krokach zamknięcia roku.",
         "kr_zamkniecie_krok, kr_dokument"},
        {"kr_rok_historia", "VerbilZamkniecie", "Historia zamknięć i otwarć roku obrotowego z powodem.", "kr_rok"},
        {"kr_cit_rok", "VerbilCit", "Ustawienia CIT roku: stawka, sposób zaliczek, mały podatnik.", "kr_rok"},
        {"kr_cit_zaliczka", "VerbilCit", "Zaliczki CIT: przychody, koszty, dochód, podatek, wpłaty.", "kr_rok"},
        {"kr_cit_korekta", "VerbilCit", "Korekty wyniku podatkowego z opisem.", "kr_rok"},
        {"kr_cit_strata", "VerbilCit", "Straty podatkowe z lat ubiegłych do odliczenia.", "firma"},
        {"kr_cit_zeznanie", "VerbilCit", "Zeznania CIT-8: dane, XML, stan wysyłki.", "kr_rok"},
        {"kr_sprawozdanie", "VerbilSprawozdania",
         "Sprawozdania finansowe: struktura, stan, daty sporządzenia, zatwierdzenia i złożenia, XML, skrót.", "kr_rok"},
        {"kr_sprawozdanie_kwota", "VerbilSprawozdania", "Kwoty pozycji sprawozdania (korekty, rok poprzedni).", "kr_sprawozdanie"},
        {"kr_sprawozdanie_tekst", "VerbilSprawozdania", "Teksty wprowadzenia do sprawozdania.", "kr_sprawozdanie"},
        {"kr_sprawozdanie_informacja", "VerbilSprawozdania", "Informacja dodatkowa z załącznikami.", "kr_sprawozdanie"},
        {"kr_jpk", "VerbilJpk", "Pliki JPK_KR_PD roku: XML, sumy kontrolne, skrót, wysyłka, UPO.", "kr_rok"},
        {"kr_dokumentacja", "VerbilDokumentacja",
         "Wersje dokumentacji zasad (polityki) rachunkowości: stan, data przyjęcia, obowiązuje od, podstawa, przyjął, "
         "opis zmian, parametry wzoru.",
         "firma, kr_rok"},
        {"kr_dokumentacja_sekcja", "VerbilDokumentacja", "Teksty sekcji dokumentacji zasad rachunkowości.", "kr_dokumentacja"},
    };
    TKrPolicyDataSets r;
    // The result keeps the order of the rows above, and the last member is set to false for each
    // of them.
    for (const Row& row : rows)
        r.append({QString::fromUtf8(row.Table), QString::fromUtf8(row.Module), QString::fromUtf8(row.Description),
                  QString::fromUtf8(row.Relations), false});
    return r;
}

// ---- Texts and formatting ----

QString KrPolicyNormalizeText(const QString& AText)
{
    // Brings a text to the form in which it can be compared: CRLF line ends, no blanks at the end
    // of a line, and no blank lines at the start or end. Thus "  a \n\n b\n" becomes "a", an empty
    // line and " b"; the indentation of later lines and the empty lines between them survive.
    // Applying it again changes nothing.
    QString text = AText;
    // The pairs have to be replaced before the single carriage returns, otherwise each CRLF would
    // turn into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = KrPolicyTrimRight(line);
    // Line breaks count as blanks for KrPolicyTrim, which is how leading and trailing empty lines
    // disappear along with the first line's indentation.
    return KrPolicyTrim(lines.join(QStringLiteral("\r\n")));
}

// Differences in line ends, trailing blanks or outer empty lines do not count as a change; a
// different indentation or an extra empty line inside the text does.
bool KrPolicyTextsEqual(const QString& A, const QString& B) { return KrPolicyNormalizeText(A) == KrPolicyNormalizeText(B); }

QStringList KrPolicyTextLines(const QString& AText)
{
    // Normalised text has CRLF as its only line break, so one separator is enough. Empty lines are
    // dropped and the rest lose their indentation too, so a blank text gives an empty list.
    QStringList r;
    for (const QString& line : KrPolicyNormalizeText(AText).split(QStringLiteral("\r\n"))) {
        const QString t = KrPolicyTrim(line);
        if (!t.isEmpty())
            r << t;
    }
    return r;
}

QString KrPolicyDateText(TDateTime ADate)
{
    // A date not set, 0 or less, gives an empty text instead of a day from the calendar's zero
    // point.
    if (ADate <= 0)
        return {};
    // Month names are in the genitive, as a Polish date requires, and are indexed by month - 1: 5
    // March 2024 gives "5 marca 2024 r.".
    static const char* const months[] = {"stycznia", "lutego",   "marca",    "kwietnia",    "maja",     "czerwca",
                                         "lipca",    "sierpnia", "września", "października", "listopada", "grudnia"};
    int year = 0, month = 0, day = 0;
    DecodeDate(ADate, year, month, day);
    return Format(QStringLiteral("%d %s %d r."), day, QString::fromUtf8(months[month - 1]), year);
}

QString KrPolicyAmountText(Currency AAmount)
{
    // Fixed separators: the text goes into a legal document, not into the user's display.
    TFormatSettings settings = TFormatSettings::Polish();
    // Set explicitly even after the Polish defaults, so that the printed text depends on these two
    // lines alone.
    settings.ThousandSeparator = u' ';
    settings.DecimalSeparator = u',';
    // Raw() counts ten-thousandths, so a remainder of 0 means whole złoty: 1500 is 15000000 raw
    // and prints as "1 500 zł", while 1500.50 leaves 5000 and prints as "1 500,50 zł". The test
    // works for negative amounts as well.
    const bool whole = AAmount.Raw() % 10000 == 0;
    return FormatCurr(whole ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00"), AAmount, settings) + QString::fromUtf8(" zł");
}
