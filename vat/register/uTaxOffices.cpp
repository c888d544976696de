/*
 * Parses tax office codes and names out of XSD text with regular expressions and serves them as
 * lists, display texts and warnings. One mutex-guarded cache holds two lists: LoadTaxOffices
 * replaces or empties the database list, while the built-in one is parsed on first need. The
 * public look-ups get their copy through CurrentTaxOffices, which prefers the database list
 * whenever it has entries, so a stored dictionary takes effect only after LoadTaxOffices has
 * succeeded.
 */
#include "vat/register/uTaxOffices.h"

#include "refdata/schemas/uXmlSchemaRepository.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include <algorithm>
#include <mutex>

namespace {

// Lock guards all the other fields. An empty DbList stands for "not loaded"; the built-in list
// needs its own flag, BuiltInRead, which is set only after a successful parse.
struct TTaxOfficeCaches {
    std::mutex Lock;
    TTaxOfficeList DbList;
    QString DbSource;
    bool BuiltInRead = false;
    TTaxOfficeList BuiltInList;
    QString BuiltInSource;
};

TTaxOfficeCaches& TaxOfficeCaches()
{
    // A function-local static is built on first use, and C++ makes that initialization
    // thread-safe, so the mutex exists before any caller can lock it.
    static TTaxOfficeCaches c;
    return c;
}

// Index of the newest dictionary among the files; ties go to the later file.
int NewestTaxOfficeDictionary(const TXmlSchemaFiles& AFiles)
{
    int best = -1, bestVersion = -1;
    for (int i = 0; i < static_cast<int>(AFiles.size()); ++i) {
        const int v = TaxOfficeDictionaryVersion(AFiles[i].FileName);
        // Versions 7, 8, -1, 8 give index 3: the -1 of a file that is no dictionary is skipped,
        // and the equal version further on replaces the earlier one.
        if (v >= 0 && v >= bestVersion) {
            best = i;
            bestVersion = v;
        }
    }
    return best;
}

// Caller holds the lock.
void ReadBuiltInTaxOfficesLocked(TTaxOfficeCaches& C)
{
    if (C.BuiltInRead)
        return;
    const TXmlSchemaFiles files = BuiltInSchemaFiles();
    const int i = NewestTaxOfficeDictionary(files);
    if (i < 0)
        throw EXmlSchemaError(QStringLiteral("Brak wbudowanego słownika kodów urzędów skarbowych w programie."));
    // FromSchema may throw, so BuiltInRead is set last: a failed read leaves it false and the next
    // call tries again.
    C.BuiltInList = TTaxOffices::FromSchema(files[i].Content);
    C.BuiltInSource = files[i].Description() + QStringLiteral(" (schemat wbudowany w program)");
    C.BuiltInRead = true;
}

// The lookups never raise: without a readable built-in dictionary they see an empty list.
void CurrentTaxOffices(TTaxOfficeList* AList, QString* ASource)
{
    TTaxOfficeCaches& c = TaxOfficeCaches();
    // List and source are copied under one hold of the lock, so a caller asking for both gets a
    // matching pair even while another thread reloads.
    std::lock_guard<std::mutex> g(c.Lock);
    // Emptiness can serve as the test because FromSchema throws rather than return an empty list.
    if (!c.DbList.empty()) {
        if (AList)
            *AList = c.DbList;
        if (ASource)
            *ASource = c.DbSource;
        return;
    }
    try {
        ReadBuiltInTaxOfficesLocked(c);
    } catch (const Exception&) {
        if (AList)
            AList->clear();
        if (ASource)
            ASource->clear();
        return;
    }
    if (AList)
        *AList = c.BuiltInList;
    if (ASource)
        *ASource = c.BuiltInSource;
}

void ClearDatabaseTaxOffices()
{
    TTaxOfficeCaches& c = TaxOfficeCaches();
    std::lock_guard<std::mutex> g(c.Lock);
    c.DbList.clear();
    c.DbSource.clear();
}

} // namespace

QString TTaxOffice::DisplayName() const { return FormatTaxOfficeName(Name); }

QString TTaxOffice::DisplayText() const
{
    const QString name = DisplayName();
    return name.isEmpty() ? Code : Code + QStringLiteral(" - ") + name;
}

// Works in two steps: cut out the body of the TKodUS type, then walk the enumerations inside that
// body only, so values of other types in the schema are not picked up.
TTaxOfficeList TTaxOffices::FromSchema(const QString& AXsd)
{
    static const QRegularExpression typeRe(
        QStringLiteral("<(?:\\w+:)?simpleType\\b[^>]*\\bname\\s*=\\s*\"TKodUS\"[^>]*>(.*?)</(?:\\w+:)?simpleType\\s*>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression enumRe(
        QStringLiteral("<(?:\\w+:)?enumeration\\b[^>]*?\\bvalue\\s*=\\s*\"([^\"]*)\"[^>]*?(?:/>|>(.*?)</(?:\\w+:)?enumeration\\s*>)"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression docRe(
        QStringLiteral("<(?:\\w+:)?documentation\\b[^>]*>(.*?)</(?:\\w+:)?documentation\\s*>"),
        QRegularExpression::DotMatchesEverythingOption);

    const QRegularExpressionMatch type = typeRe.match(AXsd);
    if (!type.hasMatch())
        throw EXmlSchemaError(QStringLiteral("Schemat nie zawiera słownika kodów urzędów skarbowych (typ TKodUS)."));
    TTaxOfficeList list;
    const QString body = type.captured(1);
    auto it = enumRe.globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        TTaxOffice office;
        office.Code = XmlUnescapeText(m.captured(1));
        if (office.Code.isEmpty())
            continue;
        // The start is -1 for a self-closing enumeration, which has no body to search. Such an
        // office keeps an empty name and DisplayText shows its code alone.
        if (m.capturedStart(2) >= 0) {
            const QRegularExpressionMatch doc = docRe.match(m.captured(2));
            if (doc.hasMatch())
                office.Name = XmlUnescapeText(doc.captured(1));
        }
        // IndexOfTaxOffice trims only the code it is given, so stored codes must already be
        // trimmed, as XmlUnescapeText leaves them.
        if (IndexOfTaxOffice(list, office.Code) >= 0)
            continue;
        list.push_back(office);
    }
    if (list.empty())
        throw EXmlSchemaError(QStringLiteral("Słownik kodów urzędów skarbowych (typ TKodUS) jest pusty."));
    std::stable_sort(list.begin(), list.end(), [](const TTaxOffice& A, const TTaxOffice& B) { return A.Code < B.Code; });
    return list;
}

int TaxOfficeDictionaryVersion(const QString& AFileName)
{
    // The pattern is not anchored at the end, so whatever follows the digits is ignored. Versions
    // are compared as integers, which puts v10 above v9.
    static const QRegularExpression re(QStringLiteral("^KodyUrzedowSkarbowych_v(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(AFileName);
    if (!m.hasMatch())
        return -1;
    // A run of digits too long for an int fails the conversion, and the file then counts as no
    // dictionary.
    bool ok = false;
    const int v = m.captured(1).toInt(&ok);
    return ok ? v : -1;
}

bool LoadTaxOffices(TXmlSchemaRepository* ARepository)
{
    // Stands before the try block, so a null repository throws without touching the list already
    // loaded.
    if (!ARepository)
        throw EArgumentException(QStringLiteral("Lista urzędów skarbowych wymaga repozytorium schematów XSD."));
    try {
        const TXmlSchemaFiles files = ARepository->GetSchemas(false);
        const int i = NewestTaxOfficeDictionary(files);
        TXmlSchemaFile file;
        // The listing only chooses the file name; the content parsed below comes from the record
        // that FindByFileName fills.
        if (i < 0 || !ARepository->FindByFileName(files[i].FileName, file)) {
            ClearDatabaseTaxOffices();
            return false;
        }
        // Parsing happens before the lock is taken, so readers keep getting the previous list and
        // wait only for the short swap.
        TTaxOfficeList list = TTaxOffices::FromSchema(file.Content);
        const QString source = Format(QStringLiteral("%s (baza danych, źródło: %s)"), file.Description(), SchemaSourceText(file.Source));
        TTaxOfficeCaches& c = TaxOfficeCaches();
        std::lock_guard<std::mutex> g(c.Lock);
        c.DbList = std::move(list);
        c.DbSource = source;
        return true;
    } catch (...) {
        // Unwinding has already destroyed the lock guard of the try block, so locking the
        // non-recursive mutex again here cannot deadlock.
        ClearDatabaseTaxOffices();
        throw;
    }
}

TTaxOfficeList TaxOfficeList()
{
    TTaxOfficeList list;
    CurrentTaxOffices(&list, nullptr);
    return list;
}

QString TaxOfficeSource()
{
    QString source;
    CurrentTaxOffices(nullptr, &source);
    return source;
}

TTaxOfficeList BuiltInTaxOffices()
{
    TTaxOfficeCaches& c = TaxOfficeCaches();
    std::lock_guard<std::mutex> g(c.Lock);
    // Ignores the database list and, unlike CurrentTaxOffices, lets the exception of a failed read
    // through.
    ReadBuiltInTaxOfficesLocked(c);
    return c.BuiltInList;
}

int IndexOfTaxOffice(const TTaxOfficeList& AList, const QString& ACode)
{
    const QString code = ACode.trimmed();
    for (int i = 0; i < static_cast<int>(AList.size()); ++i)
        if (AList[i].Code == code)
            return i;
    return -1;
}

QString TaxOfficeDisplayName(const QString& ACode)
{
    const QString code = ACode.trimmed();
    if (code.isEmpty())
        return {};
    const TTaxOfficeList list = TaxOfficeList();
    const int i = IndexOfTaxOffice(list, code);
    // An unknown code comes back as the bare trimmed code, so the caller still has something to
    // show.
    return i >= 0 ? list[i].DisplayText() : code;
}

QString TaxOfficeCodeFromText(const QString& AText)
{
    const QString text = AText.trimmed();
    // Undoes DisplayText: "0202 - Urząd Skarbowy" gives "0202". Cutting at the first separator
    // keeps this right even if the name contains another one; text without a separator is taken as
    // the code itself.
    const int p = text.indexOf(QStringLiteral(" - "));
    return p >= 0 ? text.left(p).trimmed() : text;
}

QString TaxOfficeCodeWarning(const QString& ACode)
{
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    const QString code = ACode.trimmed();
    // Only a complete four-digit code is looked up. Empty or half-typed input gives no warning, so
    // an empty result does not prove that the code is valid.
    if (!fourDigits.match(code).hasMatch())
        return {};
    TTaxOfficeList list;
    QString source;
    CurrentTaxOffices(&list, &source);
    if (IndexOfTaxOffice(list, code) >= 0)
        return {};
    return Format(QStringLiteral("Kodu urzędu skarbowego %s nie ma w słowniku urzędów MF (%s) - sprawdź kod; plik JPK i deklaracje "
                                 "z nieznanym kodem urzędu zostaną odrzucone."),
                  code, source);
}

void FillTaxOfficeItems(QStringList& AItems)
{
    const TTaxOfficeList list = TaxOfficeList();
    AItems.clear();
    AItems.reserve(static_cast<int>(list.size()));
    // Items keep the order of the list, and TaxOfficeCodeFromText gets the code back from a chosen
    // item.
    for (const TTaxOffice& o : list)
        AItems.append(o.DisplayText());
}

QString CapitaliseTaxOfficeWord(const QString& AWord)
{
    const QString lower = AWord.toLower();
    static const QStringList shortWords = {QStringLiteral("w"), QStringLiteral("we"), QStringLiteral("nad"), QStringLiteral("pod"),
                                           QStringLiteral("i")};
    // These words stay in lower case inside a name; FormatTaxOfficeName raises the first letter
    // again when such a word opens the name.
    if (shortWords.contains(lower))
        return lower;
    // Each hyphenated part gets its own capital: "BIELSKO-BIAŁA" becomes "Bielsko-Biała". Empty
    // parts are kept, so the join restores every hyphen, and the check protects p[0] from an empty
    // string.
    QStringList parts = lower.split(u'-');
    for (QString& p : parts)
        if (!p.isEmpty())
            p[0] = p[0].toUpper();
    return parts.join(u'-');
}

QString FormatTaxOfficeName(const QString& AName)
{
    // Skipping empty parts collapses runs of spaces. "URZĄD SKARBOWY W OPOLU" becomes "Urząd
    // Skarbowy w Opolu".
    QStringList words = AName.trimmed().split(u' ', Qt::SkipEmptyParts);
    for (QString& w : words)
        w = CapitaliseTaxOfficeWord(w);
    QString result = words.join(u' ');
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}

QString XmlUnescapeText(const QString& AText)
{
    QString s = AText.trimmed();
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // The ampersand must be replaced last: "&amp;lt;" stands for the text "&lt;", and an earlier
    // replacement would turn it into "<".
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}
