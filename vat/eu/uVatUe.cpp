/*
 * Builds the items of the VAT-UE summary from sales register entries and manual rows, checks them
 * and works out the lines of a correction. Register entries become items, which are merged with
 * the manual ones and then compared with totals taken from the same entries or from a JPK file. An
 * item is identified throughout by the key of its normalized form. Amounts stay exact while they
 * are merged and are rounded to whole zlotys item by item, so sums of items can differ slightly
 * from the source totals. A correction pairs filed and current items by that same key.
 */
#include "vat/eu/uVatUe.h"

#include "platform/rtl/Format.h"
#include "platform/xml/XmlPullReader.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>

namespace {

struct TVatUeSectionInfo {
    const char16_t* Letter;
    const char16_t* Caption;
    const char16_t* Prefix;
    bool HasAmount;
    bool HasTriangular;
};

// The rows must stay in the order of TVatUeSection, because the enum value is the index. The
// letters \"CDEF\" in FromText rely on the same order.
const std::array<TVatUeSectionInfo, 4> VatUeSectionInfos{{
    {u"C", u"C. Wewnątrzwspólnotowe dostawy towarów", u"P_D", true, true},
    {u"D", u"D. Wewnątrzwspólnotowe nabycia towarów", u"P_N", true, true},
    {u"E", u"E. Wewnątrzwspólnotowe świadczenie usług", u"P_U", true, false},
    {u"F", u"F. Przemieszczenia towarów w procedurze call-off stock", u"P_C", false, false},
}};

const TVatUeSectionInfo& VatUeSectionInfoOf(TVatUeSection ASection)
{
    // at() raises for a value outside the table instead of reading past it.
    return VatUeSectionInfos.at(static_cast<size_t>(ASection));
}

const QStringList& VatUeCountryTable()
{
    // Greece stands here as EL, and XI is Northern Ireland, which IsVatUeCountry refuses for
    // services. PL and GB are left out, and VatUeItemError gives each its own message.
    static const QStringList table = {
        QStringLiteral("AT"), QStringLiteral("BE"), QStringLiteral("BG"), QStringLiteral("CY"), QStringLiteral("CZ"),
        QStringLiteral("DK"), QStringLiteral("DE"), QStringLiteral("EE"), QStringLiteral("EL"), QStringLiteral("ES"),
        QStringLiteral("FI"), QStringLiteral("FR"), QStringLiteral("HR"), QStringLiteral("HU"), QStringLiteral("IE"),
        QStringLiteral("IT"), QStringLiteral("LV"), QStringLiteral("LT"), QStringLiteral("LU"), QStringLiteral("MT"),
        QStringLiteral("NL"), QStringLiteral("PT"), QStringLiteral("RO"), QStringLiteral("SE"), QStringLiteral("SI"),
        QStringLiteral("SK"), QStringLiteral("XI")};
    return table;
}

QString VatUeFlag(bool AValue) { return AValue ? QStringLiteral("2") : QStringLiteral("1"); }

QString VatUeAmountText(Currency AAmount)
{
    return AAmount.ToShortString();
}

// "#,##0.00" in the user's number format.
QString VatUeMoneyText(Currency AAmount) { return FormatCurr(QStringLiteral("#,##0.00"), AAmount); }

// A plain invariant decimal ("-12.5"); false for anything else or a value outside the amount's range.
bool VatUeTryParseDecimal(const QString& AText, Currency& AValue)
{
    // Accepts \"5.\", \".5\" and \"+3\", but no decimal comma, inner spaces or exponent.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!pattern.match(AText).hasMatch())
        return false;
    try {
        AValue = Currency::FromString(AText);
        return true;
    } catch (const Exception&) {
        // Text of the right form can still be too large for Currency. AValue keeps its old content
        // whenever the result is false.
        return false;
    }
}

bool VatUeIsSectionWithAmount(TVatUeSection ASection) { return ASection != TVatUeSection::vusCallOff; }

Currency VatUeK(const TVatRegisterEntry& AEntry, TJpkField AField) { return AEntry.Amounts.GetValue(AField); }

} // namespace

// ---- helpers of the enumerations --------------------------------------------------------------------------

int TVatUeSectionHelper::Number(TVatUeSection ASection) { return static_cast<int>(ASection) + 1; }
QString TVatUeSectionHelper::Letter(TVatUeSection ASection) { return QString::fromUtf16(VatUeSectionInfoOf(ASection).Letter); }
QString TVatUeSectionHelper::Caption(TVatUeSection ASection) { return QString::fromUtf16(VatUeSectionInfoOf(ASection).Caption); }
QString TVatUeSectionHelper::GroupName(TVatUeSection ASection) { return QStringLiteral("Grupa%1").arg(Number(ASection)); }
QString TVatUeSectionHelper::FieldPrefix(TVatUeSection ASection) { return QString::fromUtf16(VatUeSectionInfoOf(ASection).Prefix); }
bool TVatUeSectionHelper::HasAmount(TVatUeSection ASection) { return VatUeSectionInfoOf(ASection).HasAmount; }
bool TVatUeSectionHelper::HasTriangular(TVatUeSection ASection) { return VatUeSectionInfoOf(ASection).HasTriangular; }

// The reverse of Number: 1 gives section C and 4 gives section F. The range is checked first
// because the cast itself would accept any number.
TVatUeSection TVatUeSectionHelper::FromNumber(int ANumber)
{
    if (ANumber < 1 || ANumber > 4)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznana część informacji VAT-UE: %d."), ANumber));
    return static_cast<TVatUeSection>(ANumber - 1);
}

int TVatUeKindHelper::Number(TVatUeKind AKind) { return static_cast<int>(AKind) + 1; }

QString TVatUeKindHelper::Code(TVatUeKind AKind)
{
    return AKind == TVatUeKind::vukInformation ? QStringLiteral("VAT-UE") : QStringLiteral("VAT-UEK");
}

QString TVatUeKindHelper::SystemCode(TVatUeKind AKind)
{
    // The system code of the correction has no hyphen, unlike the text from Code.
    return AKind == TVatUeKind::vukInformation ? QStringLiteral("VAT-UE (5)") : QStringLiteral("VATUEK (5)");
}

QString TVatUeKindHelper::Namespace(TVatUeKind AKind)
{
    return VatUeNamespaceHost +
           (AKind == TVatUeKind::vukInformation ? QStringLiteral("wzor/2021/01/12/10293/") : QStringLiteral("wzor/2021/01/26/10316/"));
}

TVatUeKind TVatUeKindHelper::FromNumber(int ANumber)
{
    if (ANumber < 1 || ANumber > 2)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany rodzaj dokumentu VAT-UE: %d."), ANumber));
    return static_cast<TVatUeKind>(ANumber - 1);
}

// ---- records ------------------------------------------------------------------------------------------------

std::int64_t TVatUeItem::AmountZl() const { return RoundToZl(Amount); }

TVatUeItem TVatUeItem::Normalized() const
{
    TVatUeItem r = *this;
    // The country goes first, since the number loses the prefix of the normalized country. \"gr\"
    // with \"EL 123456789\" becomes EL and 123456789.
    r.CountryCode = NormalizeVatUeCountry(CountryCode);
    r.VatNumber = NormalizeVatUeNumber(r.CountryCode, VatNumber);
    r.CounterpartyName = CounterpartyName.trimmed();
    r.Notes = Notes.trimmed();
    // Values that do not belong to the section are reset, so leftovers from another section cannot
    // reach the key, the sums or the saved text.
    if (Section == TVatUeSection::vusCallOff) {
        r.Amount = Currency();
        r.Triangular = false;
        r.ReplacedVatNumber = NormalizeVatUeNumber(r.CountryCode, ReplacedVatNumber);
        // A replaced contractor and a return movement exclude each other; when both are given, the
        // replaced number wins.
        if (!r.ReplacedVatNumber.isEmpty())
            r.ReturnMovement = false;
    } else {
        r.ReplacedVatNumber.clear();
        r.ReturnMovement = false;
        if (Section == TVatUeSection::vusService)
            r.Triangular = false;
    }
    return r;
}

QString TVatUeItem::Key() const
{
    // Two spellings of one contractor must give one key, hence the normalized copy. A supply to DE
    // 123456789 that is not triangular has the key C|DE|123456789|1, while a service has no flag
    // at the end. The amount is left out, so items that differ only in value are merged or paired.
    const TVatUeItem n = Normalized();
    QString key = TVatUeSectionHelper::Letter(n.Section) + u'|' + n.CountryCode + u'|' + n.VatNumber;
    if (n.Section == TVatUeSection::vusSupply || n.Section == TVatUeSection::vusAcquisition)
        key += u'|' + VatUeFlag(n.Triangular);
    else if (n.Section == TVatUeSection::vusCallOff)
        key += u'|' + n.ReplacedVatNumber + u'|' + VatUeFlag(n.ReturnMovement);
    return key;
}

QString TVatUeItem::CountryAndNumber() const
{
    const QString country = NormalizeVatUeCountry(CountryCode);
    return country + NormalizeVatUeNumber(country, VatNumber);
}

QString TVatUeCorrectionLine::Caption() const
{
    // Both sides present mean a changed value; only the filed side means a removal, only the
    // current side an addition.
    if (HasBefore && HasAfter)
        return QStringLiteral("Zmiana");
    return HasBefore ? QStringLiteral("Usunięcie") : QStringLiteral("Dodanie");
}

Currency TVatUeTotals::Value(TVatUeSection ASection) const
{
    switch (ASection) {
    case TVatUeSection::vusSupply:
        return Supply;
    case TVatUeSection::vusAcquisition:
        return Acquisition;
    case TVatUeSection::vusService:
        return Services;
    case TVatUeSection::vusCallOff:
        break;
    }
    // Call-off movements carry no amount, so their total is zero.
    return Currency();
}

void TVatUeTotals::Add(const TVatUeTotals& AOther, int ASign)
{
    // A sign of 1 adds the other totals and -1 takes them away.
    Supply += AOther.Supply * static_cast<std::int64_t>(ASign);
    Acquisition += AOther.Acquisition * static_cast<std::int64_t>(ASign);
    Services += AOther.Services * static_cast<std::int64_t>(ASign);
}

// ---- lists --------------------------------------------------------------------------------------------------

void TVatUeItemArrayHelper::Delete(TVatUeItems& AItems, int AIndex)
{
    // Erasing outside the vector would be undefined behaviour, so a bad index raises ERangeError
    // first.
    if (AIndex < 0 || AIndex >= Count(AItems))
        throw ERangeError(Format(QStringLiteral("Indeks %d poza zakresem tablicy (0..%d)."), AIndex, Count(AItems) - 1));
    AItems.erase(AItems.begin() + AIndex);
}

int TVatUeItemArrayHelper::IndexOfKey(const TVatUeItems& AItems, const QString& AKey)
{
    // Returns the first match. Each call walks the list and normalizes every item it passes, so
    // the cost grows with the length of the list.
    for (int i = 0; i < Count(AItems); ++i)
        if (AItems[static_cast<size_t>(i)].Key() == AKey)
            return i;
    return -1;
}

std::int64_t TVatUeItemArrayHelper::SumZl(const TVatUeItems& AItems, TVatUeSection ASection)
{
    std::int64_t sum = 0;
    // Each item is rounded before it is added, because the summary shows whole zlotys per item.
    // Two items of 10.40 that each round to 10 give 20, although their exact sum is 20.80. An
    // overflow of the sum raises EOverflow rather than wrapping.
    for (const TVatUeItem& item : AItems)
        if (item.Section == ASection && __builtin_add_overflow(sum, item.AmountZl(), &sum))
            throw EOverflow(QStringLiteral("Suma pozycji VAT-UE przekracza zakres liczby."));
    return sum;
}

int TVatUeItemArrayHelper::CountOf(const TVatUeItems& AItems, TVatUeSection ASection)
{
    return static_cast<int>(std::count_if(AItems.begin(), AItems.end(), [&](const TVatUeItem& i) { return i.Section == ASection; }));
}

void TVatUeItemArrayHelper::Sort(TVatUeItems& AItems)
{
    // Keys of one section share the letter, so the order within it is by country, then number,
    // then flags. The comparison goes by character codes and does not depend on the user's
    // language settings.
    std::stable_sort(AItems.begin(), AItems.end(), [](const TVatUeItem& A, const TVatUeItem& B) {
        if (A.Section != B.Section)
            return A.Section < B.Section;
        return QString::compare(A.Key(), B.Key(), Qt::CaseSensitive) < 0;
    });
}

QString TVatUeItemArrayHelper::ToText(const TVatUeItems& AItems)
{
    QString text;
    for (const TVatUeItem& raw : AItems) {
        // One line holds seven fields: section, country, number, amount, triangular flag, replaced
        // number and return flag. The name, notes, entry count and manual mark are not written, so
        // a list read back by FromText comes without them.
        const TVatUeItem i = raw.Normalized();
        text += TVatUeSectionHelper::Letter(i.Section) + u';' + i.CountryCode + u';' + i.VatNumber + u';' +
                VatUeAmountText(VatUeIsSectionWithAmount(i.Section) ? i.Amount : Currency()) + u';' + VatUeFlag(i.Triangular) +
                u';' + i.ReplacedVatNumber + u';' + VatUeFlag(i.ReturnMovement) + QStringLiteral("\r\n");
    }
    return text;
}

TVatUeItems TVatUeItemArrayHelper::FromText(const QString& AText)
{
    // The pair \\r\\n stands first in the pattern so that it counts as one break. Blank lines,
    // such as the one after the last break, are skipped below.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    TVatUeItems items;
    for (const QString& line : AText.split(lineBreak)) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(u';');
        // Fields past the seventh are ignored.
        if (f.size() < 7)
            throw EVatUeError(Format(QStringLiteral("Nieprawidłowy zapis pozycji VAT-UE: %s"), line));
        // The position in \"CDEF\" is the enum value. An empty string would be found at position
        // 0, so it is ruled out beforehand, and the length test below refuses a run such as
        // \"CD\", which would also be found at 0.
        const qsizetype section = f[0].isEmpty() ? -1 : QStringLiteral("CDEF").indexOf(f[0]);
        if (section < 0 || f[0].size() != 1)
            throw EVatUeError(Format(QStringLiteral("Nieprawidłowa część pozycji VAT-UE: %s"), line));
        TVatUeItem item;
        item.Section = static_cast<TVatUeSection>(section);
        item.CountryCode = f[1];
        item.VatNumber = f[2];
        // A malformed amount stops the whole reading with an exception; no partial list is
        // returned.
        if (!VatUeTryParseDecimal(f[3].trimmed(), item.Amount))
            throw EConvertError(Format(QStringLiteral("'%s' nie jest prawidłową liczbą."), f[3]));
        // Only \"2\" means yes; any other text is read as no.
        item.Triangular = f[4] == u"2";
        item.ReplacedVatNumber = f[5];
        item.ReturnMovement = f[6] == u"2";
        items.push_back(item);
    }
    return items;
}

void TVatUeIssueArrayHelper::AddError(TVatUeIssues& AIssues, const QString& AMessage)
{
    AIssues.push_back(TVatUeIssue::Make(TVatUeIssueSeverity::visError, AMessage));
}

void TVatUeIssueArrayHelper::AddWarning(TVatUeIssues& AIssues, const QString& AMessage)
{
    AIssues.push_back(TVatUeIssue::Make(TVatUeIssueSeverity::visWarning, AMessage));
}

bool TVatUeIssueArrayHelper::HasErrors(const TVatUeIssues& AIssues)
{
    return std::any_of(AIssues.begin(), AIssues.end(), [](const TVatUeIssue& i) { return i.Severity == TVatUeIssueSeverity::visError; });
}

QString TVatUeIssueArrayHelper::Text(const TVatUeIssues& AIssues)
{
    // Errors come before warnings, and within each group the order of adding is kept.
    QStringList lines;
    for (const TVatUeIssue& i : AIssues)
        if (i.Severity == TVatUeIssueSeverity::visError)
            lines.append(QStringLiteral("Błąd: ") + i.Message);
    for (const TVatUeIssue& i : AIssues)
        if (i.Severity == TVatUeIssueSeverity::visWarning)
            lines.append(QStringLiteral("Uwaga: ") + i.Message);
    return lines.join(QStringLiteral("\r\n"));
}

// ---- rules --------------------------------------------------------------------------------------------------

QString NormalizeVatUeCountry(const QString& ACode)
{
    const QString code = ACode.trimmed().toUpper();
    // Greece is entered as GR in places, but the VAT-UE form uses EL.
    return code == u"GR" ? QStringLiteral("EL") : code;
}

QString NormalizeVatUeNumber(const QString& ACountry, const QString& ANumber)
{
    QString number;
    // Spaces, dashes, dots and other signs are dropped, so \"de 123-456-789\" becomes DE123456789
    // before the prefix is cut.
    for (const QChar c : ANumber.trimmed().toUpper())
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'+' || c == u'*')
            number += c;
    const QString country = NormalizeVatUeCountry(ACountry);
    if (country.isEmpty())
        return number;
    // A Greek number may carry either prefix, whichever code was given for the country.
    QStringList prefixes{country};
    if (country == u"EL")
        prefixes.append(QStringLiteral("GR"));
    // One prefix at most is removed, and only when something remains after it: \"DE\" alone stays
    // as it is. A prefix of another country is kept as part of the number.
    for (const QString& prefix : prefixes)
        if (number.size() > prefix.size() && number.startsWith(prefix))
            return number.mid(prefix.size());
    return number;
}

bool IsVatUeCountry(const QString& ACode, TVatUeSection ASection)
{
    const QString code = NormalizeVatUeCountry(ACode);
    // Northern Ireland belongs to the EU VAT area for goods only, so XI passes in the other
    // sections and fails for services.
    if (code == u"XI" && ASection == TVatUeSection::vusService)
        return false;
    return VatUeCountryTable().contains(code);
}

bool IsValidVatUeNumber(const QString& ANumber)
{
    // Expects a normalized number, since lower-case letters, spaces and dashes do not match.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Z+*]{1,12}$"));
    return pattern.match(ANumber).hasMatch();
}

std::int64_t RoundToZl(Currency AAmount) { return TaxWholeZloty(AAmount); }

QString VatUeItemError(const TVatUeItem& AItem)
{
    // Returns the first problem found, or an empty text for a good item. The checks run on the
    // normalized copy, so the label shows the contractor in the form used for the key.
    const TVatUeItem i = AItem.Normalized();
    const QString label = (TVatUeSectionHelper::Letter(i.Section) + u' ' + i.CountryCode + i.VatNumber).trimmed();
    if (i.CountryCode.isEmpty())
        return Format(QStringLiteral("Pozycja %s: podaj kod kraju kontrahenta."), label);
    if (i.CountryCode == u"PL")
        return Format(QStringLiteral("Pozycja %s: kontrahent z Polski nie jest wykazywany w informacji VAT-UE."), label);
    // An accepted country is settled inside this block, by its number and its amount. The code
    // after it only picks the message for a refused country.
    if (IsVatUeCountry(i.CountryCode, i.Section)) {
        if (!IsValidVatUeNumber(i.VatNumber))
            return Format(QStringLiteral("Pozycja %s: numer identyfikacyjny VAT kontrahenta musi mieć od 1 do 12 znaków (cyfry, "
                                         "wielkie litery, + lub *)."),
                          label);
        if (i.Section == TVatUeSection::vusCallOff && !i.ReplacedVatNumber.isEmpty() && !IsValidVatUeNumber(i.ReplacedVatNumber))
            return Format(QStringLiteral("Pozycja %s: nieprawidłowy numer VAT kontrahenta zastąpionego."), label);
        constexpr std::int64_t maxZl = 99999999999999; // 14 digits
        // The limit is tested on the rounded value and in both directions, since a negative total
        // is allowed.
        if (i.Section != TVatUeSection::vusCallOff && (i.AmountZl() > maxZl || i.AmountZl() < -maxZl))
            return Format(QStringLiteral("Pozycja %s: wartość przekracza zakres pola informacji."), label);
        return {};
    }
    if (i.CountryCode == u"GB")
        return Format(QStringLiteral("Pozycja %s: Wielka Brytania nie jest od 2021 r. państwem UE (Irlandia Północna - XI, tylko towary)."),
                      label);
    // XI is in the country table and gets here only because IsVatUeCountry refused it for
    // services.
    if (i.CountryCode == u"XI" && i.Section == TVatUeSection::vusService)
        return Format(QStringLiteral("Pozycja %s: kod XI (Irlandia Północna) dotyczy tylko towarów."), label);
    return Format(QStringLiteral("Pozycja %s: %s nie jest kodem państwa członkowskiego UE."), label, i.CountryCode);
}

TVatUeItems VatUeItemsFromRegister(const TVatRegisterEntries& AEntries, TVatUeIssues& AIssues)
{
    TVatUeItems result;
    for (const TVatRegisterEntry& e : AEntries) {
        // Purchase entries are skipped: the acquisitions of section D come from K_23, which is
        // part of the sales side of the register.
        if (e.Kind != TVatRegisterKind::vrkSales)
            continue;
        struct TPart {
            TVatUeSection Section;
            Currency Amount;
            bool Triangular;
        };
        // One entry can feed several sections, so it is split into at most four parts, each
        // checked and grouped on its own.
        std::vector<TPart> parts;
        parts.push_back({TVatUeSection::vusSupply, VatUeK(e, TJpkField::jf21), false});
        if (e.Procedures.Contains(TJpkProcedure::jprTtD)) {
            // K_11 covers supplies outside the country and includes the services of K_12, so the
            // triangular supply is the difference. With K_11 = 1500 and K_12 = 500 the entry gives
            // 1000 as triangular supply and 500 as service. When the two are equal nothing is left
            // for TT_D, which brings the warning.
            if (VatUeK(e, TJpkField::jf11) == VatUeK(e, TJpkField::jf12))
                TVatUeIssueArrayHelper::AddWarning(
                    AIssues, Format(QStringLiteral("Dokument %s: oznaczenie TT_D bez wartości dostawy poza krajem (K_11)."), e.DocumentNumber));
            parts.push_back({TVatUeSection::vusSupply, VatUeK(e, TJpkField::jf11) - VatUeK(e, TJpkField::jf12), true});
        }
        parts.push_back({TVatUeSection::vusAcquisition, VatUeK(e, TJpkField::jf23), e.Procedures.Contains(TJpkProcedure::jprTtWnt)});
        parts.push_back({TVatUeSection::vusService, VatUeK(e, TJpkField::jf12), false});
        for (const TPart& p : parts) {
            // Zero parts go before the contractor is checked, otherwise every domestic sale would
            // be reported for its country code.
            if (p.Amount.IsZero())
                continue;
            TVatUeItem item;
            item.Section = p.Section;
            item.CountryCode = e.CounterpartyCountry;
            // The register writes \"brak\" for a missing number. As text it would pass the number
            // pattern as BRAK, so it is emptied here and then reported as an invalid number.
            item.VatNumber = e.CounterpartyTaxId.trimmed().compare(QStringLiteral("brak"), Qt::CaseInsensitive) == 0
                                 ? QString()
                                 : e.CounterpartyTaxId;
            item.Amount = p.Amount;
            item.Triangular = p.Triangular;
            item.CounterpartyName = e.CounterpartyName;
            item.EntryCount = 1;
            item = item.Normalized();
            const QString error = VatUeItemError(item);
            if (!error.isEmpty()) {
                TVatUeIssueArrayHelper::AddError(AIssues, Format(QStringLiteral("Dokument %s (%s): %s"), e.DocumentNumber,
                                                                 e.CounterpartyName, error));
                // A refused part is reported and left out, while the other parts of the entry are
                // still tried.
                continue;
            }
            // Parts of one entry differ in section or triangular flag and never share a key, so
            // EntryCount is the number of entries behind the item. The amounts are added
            // unrounded.
            const int at = TVatUeItemArrayHelper::IndexOfKey(result, item.Key());
            if (at >= 0) {
                TVatUeItem& found = result[static_cast<size_t>(at)];
                found.Amount += item.Amount;
                ++found.EntryCount;
                if (found.CounterpartyName.isEmpty())
                    found.CounterpartyName = item.CounterpartyName;
            } else {
                result.push_back(item);
            }
        }
    }
    TVatUeItemArrayHelper::Sort(result);
    return result;
}

TVatUeItems MergeVatUeItems(const TVatUeItems& ARegisterItems, const TVatUeItems& AManualItems, TVatUeIssues& AIssues)
{
    TVatUeItems result;
    // Both lists pass through the same step: normalize, check, then add to the item with the same
    // key or append a new one. A faulty item is reported and left out.
    auto take = [&](const TVatUeItem& ASource) {
        TVatUeItem item = ASource.Normalized();
        const QString error = VatUeItemError(item);
        if (!error.isEmpty()) {
            TVatUeIssueArrayHelper::AddError(AIssues, item.Manual ? error + QStringLiteral(" (pozycja ręczna)") : error);
            return;
        }
        const int at = TVatUeItemArrayHelper::IndexOfKey(result, item.Key());
        if (at < 0) {
            // The merged item can stand for several sources, so it does not keep the Id of the
            // first.
            item.Id = 0;
            result.push_back(item);
            return;
        }
        // There is no amount to add up in section F, so a repeated row is dropped with a warning.
        if (item.Section == TVatUeSection::vusCallOff) {
            TVatUeIssueArrayHelper::AddWarning(
                AIssues, Format(QStringLiteral("Pozycja F %s wpisana więcej niż raz - wykazana jeden raz."), item.CountryAndNumber()));
            return;
        }
        TVatUeItem& found = result[static_cast<size_t>(at)];
        found.Amount += item.Amount;
        found.EntryCount += item.EntryCount;
        // One manual source is enough to mark the whole item as manual, and CompareVatUeTotals
        // relies on this mark.
        found.Manual = found.Manual || item.Manual;
        if (found.CounterpartyName.isEmpty())
            found.CounterpartyName = item.CounterpartyName;
    };
    // Register items go first, so a manual row joins the register item of the same key and the
    // name from the register is preferred.
    for (const TVatUeItem& i : ARegisterItems)
        take(i);
    for (const TVatUeItem& i : AManualItems)
        take(i);
    // Runs backwards because Delete shifts the items behind the removed one. It has to wait until
    // everything is merged, as +100 from the register and -100 entered by hand cancel out only
    // then.
    for (int i = TVatUeItemArrayHelper::Count(result) - 1; i >= 0; --i) {
        const TVatUeItem& item = result[static_cast<size_t>(i)];
        if (item.Section == TVatUeSection::vusCallOff)
            continue;
        const QString letter = TVatUeSectionHelper::Letter(item.Section);
        // The rounded value decides, so a small amount that rounds to zero is left out even when
        // it is negative. Other negative items stay in the result with a warning.
        if (item.AmountZl() == 0) {
            TVatUeIssueArrayHelper::AddWarning(AIssues, Format(QStringLiteral("Pozycja %s %s (%s): wartość po zaokrągleniu wynosi 0 zł - pominięta."),
                                                               letter, item.CountryAndNumber(), item.CounterpartyName));
            TVatUeItemArrayHelper::Delete(result, i);
        } else if (item.Amount < Currency()) {
            TVatUeIssueArrayHelper::AddWarning(
                AIssues, Format(QStringLiteral("Pozycja %s %s (%s): wartość ujemna %s zł - korekty transakcji wykazuje się zwykle w korekcie "
                                               "VAT-UEK za okres pierwotnej transakcji."),
                                letter, item.CountryAndNumber(), item.CounterpartyName, VatUeMoneyText(item.Amount)));
        }
    }
    TVatUeItemArrayHelper::Sort(result);
    return result;
}

TVatUeTotals VatUeTotalsOfEntry(const TVatRegisterEntry& AEntry)
{
    TVatUeTotals t;
    if (AEntry.Kind != TVatRegisterKind::vrkSales)
        return t;
    // These sums must follow the same fields as VatUeItemsFromRegister, or the comparison would
    // report false differences. Contractors are not checked here, so an entry refused there still
    // counts and shows up as a difference.
    t.Supply = VatUeK(AEntry, TJpkField::jf21);
    if (AEntry.Procedures.Contains(TJpkProcedure::jprTtD))
        t.Supply += VatUeK(AEntry, TJpkField::jf11) - VatUeK(AEntry, TJpkField::jf12);
    t.Acquisition = VatUeK(AEntry, TJpkField::jf23);
    t.Services = VatUeK(AEntry, TJpkField::jf12);
    return t;
}

TVatUeTotals VatUeTotalsOfEntries(const TVatRegisterEntries& AEntries)
{
    TVatUeTotals t;
    for (const TVatRegisterEntry& e : AEntries)
        t.Add(VatUeTotalsOfEntry(e), 1);
    return t;
}

// Reads the file as a stream and keeps the fields of one sales row at a time, adding them to the
// totals when the row closes. The sums follow the same formula as VatUeTotalsOfEntry.
TVatUeTotals VatUeTotalsOfJpk(const QString& AXml)
{
    // The fields of a sales row that count, each taken from its first occurrence within the row.
    enum TVatUeJpkField { vjK11, vjK12, vjK21, vjK23, vjTtD, vjCount };
    static const std::array<QString, vjCount> names{QStringLiteral("K_11"), QStringLiteral("K_12"), QStringLiteral("K_21"),
                                                     QStringLiteral("K_23"), QStringLiteral("TT_D")};
    TVatUeTotals totals;
    TXmlPullReader reader(TXmlPullReader::TextSource(AXml));
    int rowDepth = -1;           // depth of the open SprzedazWiersz, -1 outside one
    int field = -1;              // the field whose text is being collected
    int fieldDepth = -1;
    bool fieldHasChild = false;  // an element inside a field: the row's pattern would not take it
    std::array<bool, vjCount> seen{};
    std::array<QString, vjCount> values;
    QString text;
    while (reader.Read()) {
        const TXmlPullReader::TNodeKind kind = reader.Kind();
        if (kind == TXmlPullReader::TNodeKind::xnkElement) {
            const QString name = reader.LocalName();
            if (rowDepth < 0) {
                // A self-closing row has no fields and no content to wait for, so it is not
                // opened.
                if (name == u"SprzedazWiersz" && !reader.IsEmptyElement()) {
                    rowDepth = reader.Depth();
                    seen.fill(false);
                    for (QString& v : values)
                        v.clear();
                }
                continue;
            }
            // While a field is open, an element inside it only spoils that field and is not
            // matched against the names.
            if (field >= 0) {
                fieldHasChild = true;
                continue;
            }
            for (int f = 0; f < vjCount; ++f) {
                if (!seen[static_cast<size_t>(f)] && name == names[static_cast<size_t>(f)]) {
                    if (reader.IsEmptyElement()) {
                        seen[static_cast<size_t>(f)] = true; // <K_21/>: an empty value, read as 0
                    } else {
                        field = f;
                        fieldDepth = reader.Depth();
                        fieldHasChild = false;
                        text.clear();
                    }
                    break;
                }
            }
        } else if (kind == TXmlPullReader::TNodeKind::xnkText) {
            // The text of a field may arrive in several pieces, so it is appended.
            if (field >= 0 && !fieldHasChild)
                text += reader.Value();
        } else if (kind == TXmlPullReader::TNodeKind::xnkEndElement) {
            // The field is closed before the row is considered, and the depth tells its own end
            // tag from that of an element nested in it.
            if (field >= 0 && reader.Depth() == fieldDepth) {
                // A field with a nested element is not marked as seen, so a later plain occurrence
                // in the same row can still supply the value.
                if (!fieldHasChild) {
                    seen[static_cast<size_t>(field)] = true;
                    values[static_cast<size_t>(field)] = text;
                }
                field = -1;
            } else if (rowDepth >= 0 && reader.Depth() == rowDepth) {
                auto amount = [&](TVatUeJpkField AField) {
                    Currency value;
                    // A missing, empty or malformed amount counts as zero and does not stop the
                    // reading.
                    if (!VatUeTryParseDecimal(values[AField].trimmed(), value))
                        return Currency();
                    return value;
                };
                // The sums wait for the end of the row because TT_D decides whether K_11 counts,
                // and the order of the fields should not matter.
                totals.Supply += amount(vjK21);
                if (values[vjTtD] == u"1")
                    totals.Supply += amount(vjK11) - amount(vjK12);
                totals.Acquisition += amount(vjK23);
                totals.Services += amount(vjK12);
                rowDepth = -1;
            }
        }
    }
    return totals;
}

void CompareVatUeTotals(const TVatUeItems& AItems, const TVatUeTotals& ASource, const QString& ASourceCaption, TVatUeIssues& AIssues)
{
    static const std::array<std::pair<TVatUeSection, const char16_t*>, 3> parts{
        {{TVatUeSection::vusSupply, u"K_21 / TT_D"}, {TVatUeSection::vusAcquisition, u"K_23"}, {TVatUeSection::vusService, u"K_12"}}};
    for (const auto& [section, fields] : parts) {
        const std::int64_t sumZl = TVatUeItemArrayHelper::SumZl(AItems, section);
        const Currency source = ASource.Value(section);
        // Both sides are brought to the raw units of Currency, and 128 bits keep the
        // multiplication from overflowing.
        const __int128 difference = static_cast<__int128>(sumZl) * Currency::Scale - source.Raw();
        // Rounding can shift each item by up to half a zloty, and one more half is allowed on top.
        // With 3 items the tolerance is 4 × 0.50 = 2.00 zł, and a difference of exactly 2.00 zł
        // still passes.
        const __int128 tolerance = static_cast<__int128>(Currency::Scale / 2) * (TVatUeItemArrayHelper::CountOf(AItems, section) + 1);
        if ((difference < 0 ? -difference : difference) <= tolerance)
            continue;
        QString manualText;
        bool hasManual = false;
        Currency manual;
        // Manual items are missing from the source, so their sum is quoted as a possible reason
        // for the difference. It is only partly manual, because a merged item also holds its
        // register amount.
        for (const TVatUeItem& i : AItems)
            if (i.Section == section && i.Manual) {
                hasManual = true;
                manual += i.Amount;
            }
        if (hasManual)
            manualText = Format(QStringLiteral(" (w tym pozycje ręczne, częściowo: %s zł)"), VatUeMoneyText(manual));
        const Currency differenceAmount = Currency::FromInt(sumZl) - source;
        TVatUeIssueArrayHelper::AddWarning(
            AIssues, Format(QStringLiteral("Część %s: w informacji %d zł, w %s (%s) %s zł - różnica %s zł%s."),
                            TVatUeSectionHelper::Letter(section), sumZl, ASourceCaption, QString::fromUtf16(fields),
                            VatUeMoneyText(source), VatUeMoneyText(differenceAmount), manualText));
    }
}

TDateTime VatUeDeadline(int AYear, int AMonth)
{
    // The deadline is the 25th of the month after the period. December passes month 13, so
    // TaxDeadline has to carry it into the next year.
    return TaxDeadline(static_cast<uint16_t>(AYear), AMonth + 1, 25);
}

TVatUeCorrectionLines TVatUeCorrection::Diff(const TVatUeItems& AFiled, const TVatUeItems& ACurrent)
{
    // Collects every key once, filed items first, so items present on just one side are also
    // visited.
    QStringList keys;
    for (const TVatUeItems* list : {&AFiled, &ACurrent})
        for (const TVatUeItem& i : *list) {
            const QString key = i.Key();
            if (!keys.contains(key))
                keys.append(key);
        }
    TVatUeCorrectionLines lines;
    for (const QString& key : keys) {
        // Only the first item with a key is found, so each list should hold a key once, as the
        // result of MergeVatUeItems does.
        const int before = TVatUeItemArrayHelper::IndexOfKey(AFiled, key);
        const int after = TVatUeItemArrayHelper::IndexOfKey(ACurrent, key);
        TVatUeCorrectionLine line;
        line.HasBefore = before >= 0;
        line.HasAfter = after >= 0;
        if (line.HasBefore)
            line.Before = AFiled[static_cast<size_t>(before)].Normalized();
        if (line.HasAfter)
            line.After = ACurrent[static_cast<size_t>(after)].Normalized();
        line.Section = line.HasAfter ? line.After.Section : line.Before.Section;
        // Values are compared in whole zlotys, as filed: 100.20 against 100.40 gives no line when
        // both round to 100. A changed number or triangular flag changes the key, so it appears as
        // a removal and an addition, not as one change. Call-off items on both sides are equal at
        // zero and give no line.
        if (line.HasBefore && line.HasAfter && line.Before.AmountZl() == line.After.AmountZl())
            continue;
        lines.push_back(line);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const TVatUeCorrectionLine& A, const TVatUeCorrectionLine& B) {
        if (A.Section != B.Section)
            return A.Section < B.Section;
        // When both sides exist they share the key, so either could serve for sorting; a removal
        // has only the filed side.
        const QString ka = A.HasAfter ? A.After.Key() : A.Before.Key();
        const QString kb = B.HasAfter ? B.After.Key() : B.Before.Key();
        return QString::compare(ka, kb, Qt::CaseSensitive) < 0;
    });
    return lines;
}
