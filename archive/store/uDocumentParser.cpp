/*
 * Reads the recognised text of a document, proposes its header fields, and compares such a
 * proposal with an archive document or copies it there. ProposeDocumentFields makes an upper-case
 * ASCII copy of the lines; detectors match on that copy, while number and names are cut from the
 * original at the same positions. The kind comes first, because number and date detection depend
 * on it, and the tax number precedes the seller name, which may be sought near it. A field found
 * is recorded in the proposal's Fields set, and the functions that apply or compare a proposal go
 * by that set.
 */
#include "archive/store/uDocumentParser.h"

#include "db/uCompany.h"
#include "platform/rtl/Format.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// Compiled inside the caller's static initialisation, so threads only ever share a finished pattern.
QRegularExpression DpCompiled(const QString& APattern)
{
    // optimize compiles the pattern now instead of leaving that to its first matches.
    QRegularExpression re(APattern);
    re.optimize();
    return re;
}

// The order matters: DetectCurrencyCode reports the first code of this table that occurs in a
// text, so PLN wins over EUR when both are named.
const QStringList& DpCurrencyCodes()
{
    static const QStringList codes{QStringLiteral("PLN"), QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("GBP"),
                                   QStringLiteral("CHF"), QStringLiteral("CZK"), QStringLiteral("SEK"), QStringLiteral("NOK"),
                                   QStringLiteral("DKK"), QStringLiteral("HUF"), QStringLiteral("UAH"), QStringLiteral("JPY"),
                                   QStringLiteral("CAD"), QStringLiteral("AUD")};
    return codes;
}

// Words that show a line cites an act or general terms. They are stems in the form UpperAsciiText
// gives, so USTAW also covers USTAWA and USTAWY.
const QStringList& DpLegalWords()
{
    static const QStringList words{QStringLiteral("USTAW"), QStringLiteral("ROZPORZADZ"), QStringLiteral("UCHWAL"),
                                   QStringLiteral("OGOLNYCH WARUNK"), QStringLiteral("OWU"), QStringLiteral("DZ.U"),
                                   QStringLiteral("DZ. U"), QStringLiteral("DZ U ")};
    return words;
}

// The entry at index i lists the spellings of month i + 1, English and Polish, already without
// accents. MonthNumberOf depends on that order, and the bars serve both as its separator and as
// the alternation in MonthNamesPattern.
const QStringList& DpMonthNames()
{
    static const QStringList months{
        QStringLiteral("JANUARY|JAN|STYCZNIA|STYCZEN|STY"),       QStringLiteral("FEBRUARY|FEB|LUTEGO|LUTY|LUT"),
        QStringLiteral("MARCH|MAR|MARCA|MARZEC"),                 QStringLiteral("APRIL|APR|KWIETNIA|KWIECIEN|KWI"),
        QStringLiteral("MAY|MAJA|MAJ"),                           QStringLiteral("JUNE|JUN|CZERWCA|CZERWIEC|CZE"),
        QStringLiteral("JULY|JUL|LIPCA|LIPIEC|LIP"),              QStringLiteral("AUGUST|AUG|SIERPNIA|SIERPIEN|SIE"),
        QStringLiteral("SEPTEMBER|SEPT|SEP|WRZESNIA|WRZESIEN|WRZ"), QStringLiteral("OCTOBER|OCT|PAZDZIERNIKA|PAZDZIERNIK|PAZ"),
        QStringLiteral("NOVEMBER|NOV|LISTOPADA|LISTOPAD|LIS"),    QStringLiteral("DECEMBER|DEC|GRUDNIA|GRUDZIEN|GRU")};
    return months;
}

// Group 1 is the whole part, either plain digits or groups of three parted by a blank, point or
// comma; group 2 is exactly two decimals. "1 234,56" gives "1 234" and "56". The look-around
// conditions refuse a piece of a longer dotted number, so the date 12.03.2024 does not yield an
// amount of 12.03.
const QRegularExpression& DpAmountToken()
{
    static const QRegularExpression re = DpCompiled(QStringLiteral(R"((?<![\d.,])(\d{1,3}(?:[ .,]\d{3})+|\d+)[,.](\d{2})(?!\d|[.,]\d))"));
    return re;
}

// Ten digits written 3-3-2-2 or 3-2-2-3, with a hyphen, a blank or nothing between the groups and
// an optional PL outside the captured group. The pattern judges the form alone; DpNipOf applies
// IsValidNip afterwards.
const QRegularExpression& DpNipPattern()
{
    static const QRegularExpression re = DpCompiled(QStringLiteral(
        R"((?<![0-9])(?:PL\s?)?(\d{3}[\- ]?\d{3}[\- ]?\d{2}[\- ]?\d{2}|\d{3}[\- ]?\d{2}[\- ]?\d{2}[\- ]?\d{3})(?![0-9]))"));
    return re;
}

const QRegularExpression& DpEuVatPattern()
{
    static const QRegularExpression re = DpCompiled(QStringLiteral(
        R"((?<![A-Z0-9])(?:(AT|BE|BG|CY|CZ|DE|DK|EE|EL|ES|FI|FR|HR|HU|IE|IT|LT|LU|LV|MT|NL|PT|RO|SE|SI|SK|XI)\s?|([L1|]E))([0-9A-Z+*]{6,12})(?![0-9A-Z]))"));
    return re;
}

// Kept as text because it is compiled twice: alone in DpLegalForm, and with an optional "& CO. KG"
// ending in CleanContractorName. It matches upper-case text without accents.
const QString& DpLegalFormText()
{
    static const QString text = QStringLiteral(
        R"((?<![A-Z0-9])(?:LIMITED|LTD|GMBH|INC|LLC|PLC|CORP|CORPORATION|SPOLKA|SP\.?\s?Z\s?O\.?\s?O|S\.\s?A|B\.\s?V|BV|AG|SARL|S\.?R\.?L|S\.?R\.?O|OY|AB|APS|A/S|KFT|SAS)(?![A-Z0-9]))");
    return text;
}

const QRegularExpression& DpLegalForm()
{
    static const QRegularExpression re = DpCompiled(DpLegalFormText());
    return re;
}

bool DpHasDigit(const QString& S)
{
    return std::any_of(S.cbegin(), S.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Limited to 0 to 9, while QChar::isDigit also accepts the digits of other scripts.
bool DpIsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool DpIsBlank(const QString& S)
{
    return S.trimmed().isEmpty();
}

// Trims spaces, commas, semicolons, colons, dashes and tabs at both ends.
QString DpTrimName(const QString& S)
{
    const auto isJunk = [](QChar c) {
        return c == u' ' || c == u',' || c == u';' || c == u':' || c == u'-' || c == u'\u2013' || c == u'\t';
    };
    qsizetype from = 0;
    qsizetype to = S.size();
    while (from < to && isJunk(S[from]))
        ++from;
    while (to > from && isJunk(S[to - 1]))
        --to;
    return S.mid(from, to - from);
}

// Removes what a sentence or a broken line leaves at the end of a number: "FV/12/2024." becomes
// "FV/12/2024".
QString DpStripTrailingPunctuation(QString S)
{
    while (!S.isEmpty() && (S.back() == u'.' || S.back() == u',' || S.back() == u'-' || S.back() == u'/'))
        S.chop(1);
    return S;
}

// Refuses years outside 2000 to 2099 and days the calendar lacks, such as 29.02.2023. ADate stays
// untouched on failure.
bool DpValidDay(int AYear, int AMonth, int ADay, TDateTime& ADate)
{
    if (AYear < 2000 || AYear > 2099 || !QDate::isValid(AYear, AMonth, ADay))
        return false;
    ADate = EncodeDate(AYear, AMonth, ADay);
    return true;
}

QString DpWord(const QString& AWord)
{
    return QStringLiteral("\\b") + AWord + QStringLiteral("\\b");
}

// Whole-word patterns of the currency codes, in table order.
const std::vector<QRegularExpression>& DpCurrencyWordPatterns()
{
    // Callers use an index of this list to read DpCurrencyCodes, so both must keep the same order
    // and length.
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> list;
        for (const QString& code : DpCurrencyCodes())
            list.push_back(DpCompiled(DpWord(code)));
        return list;
    }();
    return patterns;
}

} // namespace

// Maps one character to one character, so the result is as long as S and a position found in it is
// valid in S too. The number and name detectors rely on this when they match the folded line and
// cut the original one. A no-break space becomes an ordinary blank, which lets the patterns and
// word lists use plain blanks.
QString UpperAsciiText(const QString& S)
{
    static const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString ascii = QStringLiteral("ACELNOSZZACELNOSZZ");
    QString result(S.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < S.size(); ++i) {
        QChar c = S[i].toUpper();
        const qsizetype p = polish.indexOf(c);
        if (p >= 0)
            c = ascii[p];
        else if (c == QChar(0x00A0))
            c = u' ';
        result[i] = c;
    }
    return result;
}

QStringList SplitTextLines(const QString& S)
{
    QString text = S;
    // The pair must be replaced before the lone carriage return; the other way round, each CR LF
    // would become two line ends and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n', Qt::KeepEmptyParts);
}

// Words are sought as plain parts of S, not as whole words. That lets stems work and gives meaning
// to a blank at the start or end of a word. S must already be in upper case without accents where
// the word list is.
bool ContainsAnyText(const QString& S, const QStringList& Words)
{
    return std::any_of(Words.cbegin(), Words.cend(), [&](const QString& w) { return S.contains(w, Qt::CaseSensitive); });
}

// Turns a letter O into a zero where its neighbours point to a number: after a digit, after a
// point or comma that itself follows a digit, or before a digit when no letter precedes it. The
// text is changed in place from left to right, so one repaired zero supports the next: "1OO,OO"
// becomes "100,00". In "NO1" the O stays, because N stands before it. The length does not change.
QString FixOcrZeros(const QString& S)
{
    QString t = S;
    // Outside the text a blank is returned, which counts neither as digit nor as letter, so the
    // ends need no special case.
    const auto at = [&t](qsizetype i) { return i >= 0 && i < t.size() ? t[i] : QChar(u' '); };
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] != u'O')
            continue;
        const QChar prev = at(i - 1);
        const QChar prev2 = at(i - 2);
        const QChar next = at(i + 1);
        const bool prevIsLetter = prev >= u'A' && prev <= u'Z';
        if (DpIsAsciiDigit(prev) || ((prev == u'.' || prev == u',') && DpIsAsciiDigit(prev2)) || (DpIsAsciiDigit(next) && !prevIsLetter))
            t[i] = u'0';
    }
    return t;
}

// Accepts S only if it is one amount with two decimals and nothing but white space around it; a
// sign, a currency or missing decimals make it fail. Group separators are dropped and the decimals
// joined with a point, so "1 234,56" is converted as "1234.56". Amount is written only on success.
bool ParseAmountText(const QString& S, Currency& Amount)
{
    static const QRegularExpression whole =
        DpCompiled(QStringLiteral(R"(^\s*(?<![\d.,])(\d{1,3}(?:[ .,]\d{3})+|\d+)[,.](\d{2})(?!\d|[.,]\d)\s*$)"));
    QString text = S;
    text.replace(QChar(0x00A0), u' ');
    const QRegularExpressionMatch m = whole.match(text);
    if (!m.hasMatch())
        return false;
    QString digits = m.captured(1);
    digits.remove(u' ');
    digits.remove(u'.');
    digits.remove(u',');
    Currency value;
    if (!Currency::TryFromString(digits + u'.' + m.captured(2), value))
        return false;
    Amount = value;
    return true;
}

// The last amount wins: "RAZEM 100,00 23,00 123,00" gives 123,00, the figure at the end of a net,
// tax and gross row.
bool LastAmountInLine(const QString& Line, Currency& Amount)
{
    bool found = false;
    auto it = DpAmountToken().globalMatch(Line);
    while (it.hasNext()) {
        Currency value;
        if (ParseAmountText(it.next().captured(0), value)) {
            Amount = value;
            found = true;
        }
    }
    return found;
}

// Reads a single cell that may carry a currency before or after the amount. "PLN 1 234,56 zł" is
// folded to "PLN 1 234,56 ZL", loses the code in front and the ZL behind, and leaves "1 234,56"
// for ParseAmountText. A cell with any other text fails.
bool ParseAmountCell(const QString& S, Currency& Amount)
{
    static const QString codes = DpCurrencyCodes().join(u'|');
    static const QRegularExpression leading = DpCompiled(QStringLiteral("^(?:") + codes + QStringLiteral(R"(|ZL|[€£$])\s*)"));
    static const QRegularExpression trailing = DpCompiled(QStringLiteral(R"(\s*(?:)") + codes + QStringLiteral(R"(|ZL|[€£$])\.?$)"));
    QString t = FixOcrZeros(UpperAsciiText(S)).trimmed();
    t.remove(leading);
    t.remove(trailing);
    return !t.isEmpty() && ParseAmountText(t, Amount);
}

// Gives a single capture group holding all spellings. Patterns built with it read the month by
// group number, so adding a group here would shift the groups behind it.
QString MonthNamesPattern()
{
    return u'(' + DpMonthNames().join(u'|') + u')';
}

// Expects one spelling exactly as in the table, in upper case without accents: LUTEGO gives 2. An
// unknown word gives 0, which DpValidDay later refuses as a month.
int MonthNumberOf(const QString& Word)
{
    const QStringList& months = DpMonthNames();
    for (qsizetype i = 0; i < months.size(); ++i)
        if (months[i].split(u'|').contains(Word))
            return static_cast<int>(i) + 1;
    return 0;
}

// Returns the valid dates of a line from left to right. Line must be in the form UpperAsciiText
// gives, since the month names are matched in that form. Impossible dates such as 31.02.2024 are
// dropped silently.
std::vector<TDateTime> DatesInLine(const QString& Line)
{
    enum class Order { DayMonthYear, YearMonthDay, NameDayYear, DayNameYear };
    struct Rule {
        QRegularExpression Re;
        Order Parts;
    };
    // Numeric dates are read with the day before the month or the year first: 03/04/2024 is 3
    // April, and 04/25/2024 is dropped because there is no month 25. The conditions on
    // neighbouring digits stop a rule from taking part of a longer number.
    static const std::vector<Rule> rules = [] {
        const QString months = MonthNamesPattern();
        return std::vector<Rule>{
            {DpCompiled(QStringLiteral(R"((?<!\d)(\d{1,2})[.\-/](\d{1,2})[.\-/](\d{4})(?!\d))")), Order::DayMonthYear},
            {DpCompiled(QStringLiteral(R"((?<!\d)(\d{4})[.\-/](\d{1,2})[.\-/](\d{1,2})(?!\d))")), Order::YearMonthDay},
            {DpCompiled(QStringLiteral(R"(\b)") + months + QStringLiteral(R"(\.?\s+(\d{1,2})(?:ST|ND|RD|TH)?,?\s+(\d{4})(?!\d))")),
             Order::NameDayYear},
            {DpCompiled(QStringLiteral(R"((?<!\d)(\d{1,2})(?:ST|ND|RD|TH)?\.?\s+)") + months + QStringLiteral(R"(\b\.?,?\s+(\d{4})(?!\d))")),
             Order::DayNameYear}};
    }();

    struct Found {
        qsizetype Position;
        TDateTime Date;
    };
    std::vector<Found> found;
    for (const Rule& rule : rules) {
        auto it = rule.Re.globalMatch(Line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            int day = 0, month = 0, year = 0;
            switch (rule.Parts) {
            case Order::DayMonthYear:
                day = m.captured(1).toInt(), month = m.captured(2).toInt(), year = m.captured(3).toInt();
                break;
            case Order::YearMonthDay:
                year = m.captured(1).toInt(), month = m.captured(2).toInt(), day = m.captured(3).toInt();
                break;
            case Order::NameDayYear:
                month = MonthNumberOf(m.captured(1)), day = m.captured(2).toInt(), year = m.captured(3).toInt();
                break;
            case Order::DayNameYear:
                day = m.captured(1).toInt(), month = MonthNumberOf(m.captured(2)), year = m.captured(3).toInt();
                break;
            }
            TDateTime date = 0;
            if (DpValidDay(year, month, day, date))
                found.push_back({m.capturedStart(0), date});
        }
    }
    // The rules run one after another, so hits are grouped by spelling until this sort. Callers
    // take the front element as the leftmost date.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.Position < b.Position; });
    std::vector<TDateTime> dates;
    dates.reserve(found.size());
    for (const Found& f : found)
        dates.push_back(f.Date);
    return dates;
}

// Finds dates whose day and month stand on one line and whose year stands alone on a later one, as
// happens when recognition reads columns downwards. Pending days wait in a queue and each year
// line completes the oldest: "MARCH 5", "APRIL 4", "2024", "2024" give 5 March and 4 April 2024.
std::vector<TDateTime> DatesAcrossLines(const QStringList& Lines)
{
    static const QRegularExpression dayAndMonth = [] {
        // The month-name pattern brings its own group, so groups 1 and 2 hold month and day when
        // the name comes first, and groups 3 and 4 hold day and month otherwise.
        const QString months = MonthNamesPattern();
        return DpCompiled(QStringLiteral(R"(^\s*(?:)") + months + QStringLiteral(R"(\.?\s+(\d{1,2})(?:ST|ND|RD|TH)?|)") +
                          QStringLiteral(R"((\d{1,2})(?:ST|ND|RD|TH)?\.?\s+)") + months + QStringLiteral(R"(\b\.?),?\s*$)"));
    }();
    static const QRegularExpression yearAlone = DpCompiled(QStringLiteral(R"(^\s*(\d{4})\s*$)"));

    struct MonthDay {
        int Month;
        int Day;
    };
    std::vector<MonthDay> queue;
    std::vector<TDateTime> dates;
    for (const QString& line : Lines) {
        const QRegularExpressionMatch pair = dayAndMonth.match(line);
        if (pair.hasMatch()) {
            if (!pair.captured(1).isEmpty())
                queue.push_back({MonthNumberOf(pair.captured(1)), pair.captured(2).toInt()});
            else
                queue.push_back({MonthNumberOf(pair.captured(4)), pair.captured(3).toInt()});
            continue;
        }
        const QRegularExpressionMatch year = yearAlone.match(line);
        // A year with no pending day is ignored. The pending day is used up even when the date
        // proves invalid, which keeps later years matched to their own days.
        if (year.hasMatch() && !queue.empty()) {
            const MonthDay md = queue.front();
            queue.erase(queue.begin());
            TDateTime date = 0;
            if (DpValidDay(year.captured(1).toInt(), md.Month, md.Day, date))
                dates.push_back(date);
        }
    }
    return dates;
}

// Takes raw text and folds it itself, unlike DatesInLine. Date is left as it was when no valid
// date is found.
bool FirstDateInText(const QString& S, TDateTime& Date)
{
    const std::vector<TDateTime> dates = DatesInLine(UpperAsciiText(S));
    if (dates.empty())
        return false;
    Date = dates.front();
    return true;
}

// Looks for whole-word codes first, then ZL, then currency signs. Table order decides between
// several codes, not their place in the text: "EUR 100 PLN 430" gives PLN. S must be folded to
// upper case. Code is emptied when nothing is found, so callers cannot keep an old value by
// mistake.
bool DetectCurrencyCode(const QString& S, QString& Code)
{
    const std::vector<QRegularExpression>& words = DpCurrencyWordPatterns();
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i].match(S).hasMatch()) {
            Code = DpCurrencyCodes()[static_cast<qsizetype>(i)];
            return true;
        }
    }
    // Only a letter before ZL is refused, so "100ZL" counts. A word boundary there would miss it,
    // as a digit and a letter are both word characters.
    static const QRegularExpression zloty = DpCompiled(QStringLiteral(R"((?<![A-Z])ZL\b)"));
    if (zloty.match(S).hasMatch())
        Code = QStringLiteral("PLN");
    else if (S.contains(u'€'))
        Code = QStringLiteral("EUR");
    else if (S.contains(u'£'))
        Code = QStringLiteral("GBP");
    else if (S.contains(u'$'))
        Code = QStringLiteral("USD");
    else {
        Code.clear();
        return false;
    }
    return true;
}

bool CurrencyInText(const QString& S, QString& Code)
{
    return DetectCurrencyCode(UpperAsciiText(S), Code);
}

namespace {

// A NIP match gives its ten digits unless it is no NIP or the company's own.
std::optional<QString> DpNipOf(const QRegularExpressionMatch& AMatch, const QString& AOwn)
{
    QString digits = AMatch.captured(1);
    digits.remove(u'-');
    digits.remove(u' ');
    if (digits.size() != 10 || !IsValidNip(digits) || digits == AOwn)
        return std::nullopt;
    return digits;
}

// An EU VAT match gives its prefix and number when the number holds more than four digits.
std::optional<QString> DpEuVatOf(const QRegularExpressionMatch& AMatch)
{
    const QString number = AMatch.captured(3);
    // The pattern also fits plain words that begin with a country prefix: DEPARTMENT reads as DE
    // and PARTMENT. Counting digits drops them.
    if (std::count_if(number.cbegin(), number.cend(), DpIsAsciiDigit) <= 4)
        return std::nullopt;
    // An empty first group means the misread Irish prefix of group 2 matched.
    const QString prefix = AMatch.captured(1).isEmpty() ? QStringLiteral("IE") : AMatch.captured(1);
    return prefix + number;
}

} // namespace

// Collects the tax numbers in reading order, without duplicates. Polish ones are returned as ten
// bare digits and EU ones with their prefix. OwnNip may contain hyphens or a prefix, since it is
// reduced to digits before the comparison.
QStringList TaxIdsInText(const QString& S, const QString& OwnNip)
{
    const QString own = DigitsOnly(OwnNip);
    QStringList result;
    for (const QString& line : SplitTextLines(S)) {
        const QString upper = UpperAsciiText(line);
        struct Candidate {
            qsizetype Position;
            QString Text;
        };
        std::vector<Candidate> candidates;
        auto nips = DpNipPattern().globalMatch(upper);
        while (nips.hasNext()) {
            const QRegularExpressionMatch m = nips.next();
            if (const auto nip = DpNipOf(m, own))
                candidates.push_back({m.capturedStart(0), *nip});
        }
        auto eu = DpEuVatPattern().globalMatch(upper);
        while (eu.hasNext()) {
            const QRegularExpressionMatch m = eu.next();
            if (const auto vat = DpEuVatOf(m))
                candidates.push_back({m.capturedStart(0), *vat});
        }
        // The two patterns were run one after the other, so the sort restores the order in which
        // the numbers stand on the line.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.Position < b.Position; });
        for (const Candidate& c : candidates)
            if (!result.contains(c.Text))
                result << c.Text;
    }
    return result;
}

bool IsLegalReference(const QString& S)
{
    // The added blank lets the entry "DZ U ", which ends in one, match at the very end of S.
    return ContainsAnyText(UpperAsciiText(S) + u' ', DpLegalWords());
}

// Cuts an address or number that follows a company name. First the name ends at the first
// separator whose next section holds a digit: "ALFA SP. Z O.O., UL. DLUGA 5" becomes "ALFA SP. Z
// O.O.". Then, for text without separators, it ends after the last legal form if digits follow:
// "ALFA GMBH HAUPTSTR 5" becomes "ALFA GMBH". Sections without digits stay, so a name that
// contains a comma survives.
QString CleanContractorName(const QString& Name)
{
    static const QRegularExpression separator = DpCompiled(QStringLiteral("\\s+[\\-\u2013\u00B7\u2022|]\\s+|[,;]\\s+"));
    static const QRegularExpression legalForm =
        DpCompiled(DpLegalFormText() + QStringLiteral(R"(\.?(?:\s*&\s*CO\b\.?\s*KG(?:AA)?\b\.?)?)"));

    QString name = Name;
    std::vector<QRegularExpressionMatch> separators;
    auto it = separator.globalMatch(name);
    while (it.hasNext())
        separators.push_back(it.next());
    for (size_t i = 0; i < separators.size(); ++i) {
        const qsizetype from = separators[i].capturedEnd(0);
        // A section runs up to the next separator, or to the end of the name after the last one.
        const qsizetype to = i + 1 < separators.size() ? separators[i + 1].capturedStart(0) : name.size();
        if (DpHasDigit(name.mid(from, to - from))) {
            name = DpTrimName(name.left(separators[i].capturedStart(0)));
            break;
        }
    }

    // Positions in the folded copy are valid in name because folding keeps the length. The last
    // form is used so that a form occurring earlier within the name does not shorten it.
    QRegularExpressionMatch last;
    auto forms = legalForm.globalMatch(UpperAsciiText(name));
    while (forms.hasNext())
        last = forms.next();
    if (last.hasMatch() && DpHasDigit(name.mid(last.capturedEnd(0))))
        name = DpTrimName(name.left(last.capturedEnd(0)));
    return name;
}

// --- header field proposal -------------------------------------------------------------------------------

TDocumentProposalFields::TDocumentProposalFields(std::initializer_list<TDocumentProposalField> AFields) noexcept
{
    for (TDocumentProposalField f : AFields)
        Include(f);
}

namespace {

using DpKind = TDocumentKind;
using DpField = TDocumentProposalField;

const QStringList& DpCorrectionKindWords()
{
    static const QStringList w{QStringLiteral("FAKTURA KORYGUJACA"), QStringLiteral("NOTA KORYGUJACA"), QStringLiteral("KOREKTA"),
                               QStringLiteral("CREDIT NOTE")};
    return w;
}
const QStringList& DpInvoiceKindWords()
{
    static const QStringList w{QStringLiteral("FAKTURA"), QStringLiteral("RACHUNEK NR"), QStringLiteral("RACHUNEK UPROSZCZONY"),
                               QStringLiteral("INVOICE")};
    return w;
}
const QStringList& DpReceiptKindWords()
{
    static const QStringList w{QStringLiteral("PARAGON"), QStringLiteral("RECEIPT")};
    return w;
}
// Stems again: WYSTAWION covers WYSTAWIONO and WYSTAWIONA.
const QStringList& DpIssueDateLabels()
{
    static const QStringList w{QStringLiteral("DATA WYST"),    QStringLiteral("WYSTAWION"),     QStringLiteral("Z DNIA"),
                               QStringLiteral("DATA DOKUMENTU"), QStringLiteral("DATA FAKTURY"), QStringLiteral("DATE OF ISSUE"),
                               QStringLiteral("ISSUE DATE"),   QStringLiteral("INVOICE DATE"),  QStringLiteral("DATE ISSUED")};
    return w;
}
const QStringList& DpContractDateLabels()
{
    static const QStringList w{QStringLiteral("DATA ZAWARCIA"), QStringLiteral("ZAWARCIA UMOWY"), QStringLiteral("ZAWART"),
                               QStringLiteral("DATA PODPISANIA")};
    return w;
}
const QStringList& DpGeneralDateLabels()
{
    static const QStringList w{QStringLiteral("DATA"), QStringLiteral("DATE")};
    return w;
}
// A line with one of these words carries a date of something else, such as a due date, a
// registration, a birth or a cited act, and is refused in both searches by general label.
const QStringList& DpExcludedDateWords()
{
    static const QStringList w{QStringLiteral("DUE"),  QStringLiteral("REJESTRACJI"),     QStringLiteral("URODZENIA"),
                               QStringLiteral("USTAW"), QStringLiteral("ROZPORZADZ"),     QStringLiteral("UCHWAL"),
                               QStringLiteral("OGOLNYCH WARUNK"), QStringLiteral("OWU"), QStringLiteral("DZ.U"),
                               QStringLiteral("DZ. U")};
    return w;
}
// Adds the dates of delivery, sale, completion and payment. DpDetectDate refuses these in its
// first search by general label and tolerates them in the second.
const QStringList& DpExcludedAndOtherDateWords()
{
    static const QStringList w = DpExcludedDateWords() +
        QStringList{QStringLiteral("DOSTAWY"),  QStringLiteral("SPRZEDAZY"), QStringLiteral("WYKONANIA"), QStringLiteral("ZAKONCZENIA"),
                    QStringLiteral("ODBIORU"),  QStringLiteral("PLATNOSCI"), QStringLiteral("ZAPLATY"),   QStringLiteral("DELIVERY"),
                    QStringLiteral("SUPPLY"),   QStringLiteral("SHIPPING"),  QStringLiteral("PAYMENT")};
    return w;
}
const QStringList& DpTaxLineWords()
{
    static const QStringList w{QStringLiteral("NIP"), QStringLiteral("VAT"), QStringLiteral("TAX")};
    return w;
}
// These mark the other party. They end the search for a legal form, stop the climb from a tax
// number to a name, and disqualify a line as a name line.
const QStringList& DpBuyerLabels()
{
    static const QStringList w{QStringLiteral("NABYWCA"), QStringLiteral("ODBIORCA"), QStringLiteral("PLATNIK"), QStringLiteral("BILL TO"),
                               QStringLiteral("BILLED TO"), QStringLiteral("SOLD TO"), QStringLiteral("BUYER"), QStringLiteral("CUSTOMER")};
    return w;
}
// Words that end a name on its line. The blank before VAT makes it cut only where a blank precedes
// it, not inside a longer word.
const QStringList& DpNameStopsAfterLabel()
{
    static const QStringList w{QStringLiteral("NIP"),     QStringLiteral("NABYWCA"), QStringLiteral("ODBIORCA"), QStringLiteral("BUYER"),
                               QStringLiteral("BILL TO"), QStringLiteral(" VAT"),    QStringLiteral("TAX ID")};
    return w;
}
const QStringList& DpNameStopsInSellerLine()
{
    static const QStringList w{QStringLiteral("NIP"), QStringLiteral(" VAT"), QStringLiteral("TAX ID"), QStringLiteral(" REGON"),
                               QStringLiteral(" KRS")};
    return w;
}
// The three tiers go from the sum to be paid, through gross and total, to general sums. One tier
// is tried over the whole text before the next. The blanks around DUE keep it from matching inside
// other words.
const QStringList& DpAmountLabelsTier1()
{
    static const QStringList w{QStringLiteral("DO ZAPLATY"),  QStringLiteral("ZAPLACONO"), QStringLiteral("AMOUNT DUE"),
                               QStringLiteral("AMOUNT PAID"), QStringLiteral("BALANCE DUE"), QStringLiteral("TOTAL DUE"),
                               QStringLiteral(" DUE ")};
    return w;
}
const QStringList& DpAmountLabelsTier2()
{
    static const QStringList w{QStringLiteral("BRUTTO"), QStringLiteral("SUMA"), QStringLiteral("TOTAL")};
    return w;
}
const QStringList& DpAmountLabelsTier3()
{
    static const QStringList w{QStringLiteral("RAZEM"), QStringLiteral("OGOLEM")};
    return w;
}

// The groups are tested in order and the first that occurs anywhere in the text decides.
// Corrections must come before invoices, because "FAKTURA KORYGUJACA" also contains FAKTURA. On
// failure AKind is set to dkUnknown, which the later detectors accept.
bool DpDetectKind(const QString& AUpperText, DpKind& AKind)
{
    if (ContainsAnyText(AUpperText, DpCorrectionKindWords()))
        AKind = DpKind::dkCorrectionInvoice;
    else if (ContainsAnyText(AUpperText, DpInvoiceKindWords()))
        AKind = DpKind::dkPurchaseInvoice;
    else if (ContainsAnyText(AUpperText, DpReceiptKindWords()))
        AKind = DpKind::dkReceipt;
    else if (AUpperText.contains(QStringLiteral("POLISA")))
        AKind = DpKind::dkInsurancePolicy;
    else if (AUpperText.contains(QStringLiteral("UMOWA")))
        AKind = DpKind::dkContract;
    else {
        AKind = DpKind::dkUnknown;
        return false;
    }
    return true;
}

// A token starts with a letter or digit and may continue with a slash, hyphen, point or
// underscore. The condition in front prevents a match from starting in the middle of one.
const QRegularExpression& DpLineToken()
{
    static const QRegularExpression re = DpCompiled(QStringLiteral(R"((?<![A-Z0-9/\-._])([A-Z0-9][A-Z0-9/\-._]*))"));
    return re;
}

// The number on the first non-blank line after a label that ends its line: the first or the last token.
// True when the token at APos belongs to a bank account number: a run of digits and single spaces
// (an IBAN's "PL" aside) of exactly the 26 digits of an account.
bool DpInBankAccount(const QString& AUpper, qsizetype APos)
{
    qsizetype start = APos;
    if (AUpper.mid(start, 2) == QLatin1String("PL") && start + 2 < AUpper.size() && AUpper[start + 2].isDigit())
        start += 2;
    // A blank counts only between two digits, so a double blank ends the run.
    auto digitOrGap = [&AUpper](qsizetype i) {
        return AUpper[i].isDigit() || (AUpper[i] == u' ' && i > 0 && i + 1 < AUpper.size() && AUpper[i - 1].isDigit() &&
                                       AUpper[i + 1].isDigit());
    };
    // Goes back to the start of the run before counting forward, so a group from the middle of an
    // account is judged by the whole account and not by the digits to its right.
    qsizetype from = start;
    while (from > 0 && digitOrGap(from - 1))
        --from;
    int digits = 0;
    for (qsizetype i = from; i < AUpper.size() && digitOrGap(i); ++i)
        digits += AUpper[i].isDigit() ? 1 : 0;
    return digits == 26;
}

// For a label that ends its line, takes the value from the next line that is not blank. With the
// last token chosen, "DATA WYSTAWIENIA NUMER FAKTURY" above "12.03.2024 FV/7/2024" gives
// FV/7/2024. A token that belongs to a bank account or has no digit is refused without trying
// another. The number is cut from the original line, so its letter case is kept, and limited to 60
// characters.
bool DpNumberAfterLabelLine(const QStringList& ALines, const QStringList& AUpper, qsizetype ALabelLine, bool ATakeFirst, QString& ANumber)
{
    qsizetype i = ALabelLine + 1;
    while (i < AUpper.size() && DpIsBlank(AUpper[i]))
        ++i;
    if (i >= AUpper.size())
        return false;
    QRegularExpressionMatch chosen;
    auto it = DpLineToken().globalMatch(AUpper[i]);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!chosen.hasMatch() || !ATakeFirst)
            chosen = m;
        if (ATakeFirst)
            break;
    }
    if (!chosen.hasMatch() || DpInBankAccount(AUpper[i], chosen.capturedStart(1)))
        return false;
    const QString token = DpStripTrailingPunctuation(ALines[i].mid(chosen.capturedStart(1), chosen.capturedLength(1)));
    if (!DpHasDigit(token))
        return false;
    ANumber = token.left(60);
    return true;
}

// Tries each pattern over all lines before the next one, so a strong label at the foot of the page
// beats a weak one at the top. A candidate without a digit or inside a bank account is skipped and
// the search goes on. ANumber is taken from the original line and limited to 60 characters.
bool DpDetectNumber(const QStringList& ALines, const QStringList& AUpper, DpKind AKind, QString& ANumber)
{
    // The one capture group of each pattern that uses it; the loop below reads group 1, so other
    // groups in those patterns must stay non-capturing.
    static const QString token = QStringLiteral(R"(([A-Z0-9][A-Z0-9/\-._]*))");
    static const QRegularExpression k1 = DpCompiled(
        QStringLiteral(R"(\b(?:(?:NUMER|NR)\b\.?\s*POLISY|POLISA\s+(?:NR|NUMER)\b\.?)\s*:?\s*)") + token);
    static const QRegularExpression k2 = DpCompiled(
        QStringLiteral(R"(\b(?:(?:NUMER|NR)\b\.?\s*UMOWY|UMOWA\s+(?:NR|NUMER)\b\.?)\s*:?\s*)") + token);
    // A title word counts only as a title: at the start of its line, or followed by its number label, so
    // "przelew na rachunek 27 1140 …" is no document "27".
    static const QString title =
        QStringLiteral(R"((?:FAKTURA|RACHUNEK|PARAGON|KOREKTA|NOTA|INVOICE|RECEIPT|CREDIT NOTE)\b(?:\s+(?:VAT|KORYGUJACA|FISKALNY|UPROSZCZONY|UPROSZCZONA|PRO\s*FORMA))*\s*)");
    static const QRegularExpression n1 = DpCompiled(QStringLiteral(R"((?:^\s*)") + title + QStringLiteral(R"((?:NR|NUMBER|NUMER|NO)?|\b)") +
                                                    title + QStringLiteral(R"((?:NR|NUMBER|NUMER|NO)(?![A-Z])))") +
                                                    QStringLiteral(R"(\.?\s*:?\s*#?\s*)") + token);
    static const QRegularExpression n2 =
        DpCompiled(QStringLiteral(R"(\b(?:NR|NUMER)\b\.?\s*(?:FAKTURY|DOKUMENTU|PARAGONU|DOWODU)\s*:?\s*)") + token);
    static const QRegularExpression n3 =
        DpCompiled(QStringLiteral(R"(\b(?:(?:NUMER|NR)\b\.?\s*(?:FAKTURY|DOKUMENTU|RACHUNKU)|INVOICE\s*(?:NUMBER|NO\b\.?|#))\s*:?\s*$)"));
    // A bare NR followed by a token is enough here, which is why this comes after the patterns
    // that name the document. An order number follows as the last resort.
    static const QRegularExpression n4 =
        DpCompiled(QStringLiteral(R"(\b(?:NR|NUMER)\b\.?\s*(?:FAKTURY|DOKUMENTU|PARAGONU|DOWODU)?\s*:?\s*)") + token);
    static const QRegularExpression n5 = DpCompiled(QStringLiteral(R"(\bORDER\s*(?:NUMBER|NO\b\.?|#)\s*:?\s*#?\s*)") + token);
    static const QRegularExpression nextLineToken = DpCompiled(QStringLiteral(R"(^\s*([\-/]?[A-Z0-9][A-Z0-9/\-._]*)\s*$)"));

    // The pointers refer to the static patterns above. A policy or contract number is sought
    // before an invoice style number that may stand in the same text.
    std::vector<const QRegularExpression*> patterns;
    if (AKind == DpKind::dkInsurancePolicy)
        patterns.push_back(&k1);
    else if (AKind == DpKind::dkContract)
        patterns.push_back(&k2);
    patterns.insert(patterns.end(), {&n1, &n2, &n3, &n4, &n5});

    for (const QRegularExpression* re : patterns) {
        for (qsizetype i = 0; i < AUpper.size(); ++i) {
            const QString& upper = AUpper[i];
            if (re == &n3) {
                const QRegularExpressionMatch m = n3.match(upper);
                // When nothing precedes the label on its line, the value is expected first on the
                // next line; otherwise the label is the last column heading and the last token is
                // taken.
                if (m.hasMatch() && DpNumberAfterLabelLine(ALines, AUpper, i, upper.left(m.capturedStart(0)).trimmed().isEmpty(), ANumber))
                    return true;
                continue;
            }
            qsizetype contentEnd = upper.size();
            while (contentEnd > 0 && upper[contentEnd - 1].isSpace())
                --contentEnd;
            auto it = re->globalMatch(upper);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                QString candidate = ALines[i].mid(m.capturedStart(1), m.capturedLength(1));
                // A token that ends its line may go on in the next one. The two parts are joined
                // only if a hyphen or slash stands at the break, so "FAKTURA NR FV/2024/" followed
                // by "0017" gives FV/2024/0017, while an unrelated number below is left alone.
                if (m.capturedEnd(1) >= contentEnd && i + 1 < AUpper.size()) {
                    const QRegularExpressionMatch next = nextLineToken.match(AUpper[i + 1]);
                    if (next.hasMatch() && DpHasDigit(next.captured(1))) {
                        const QString tail = ALines[i + 1].mid(next.capturedStart(1), next.capturedLength(1));
                        if (candidate.endsWith(u'-') || candidate.endsWith(u'/') || tail.startsWith(u'-') || tail.startsWith(u'/'))
                            candidate += tail;
                    }
                }
                // Must follow the joining step: stripping first would remove the very slash or
                // hyphen that shows the number continues.
                candidate = DpStripTrailingPunctuation(candidate);
                if (DpInBankAccount(upper, m.capturedStart(1)))
                    continue;
                if (!candidate.isEmpty() && DpHasDigit(candidate)) {
                    ANumber = candidate.left(60);
                    return true;
                }
            }
        }
    }
    return false;
}

// Takes the leftmost date of the first line that has a label, has no excluded word and holds a
// valid date. A labelled line without a date does not end the search. Lines must be folded to
// upper case.
bool DpFirstLabelledDate(const QStringList& AUpper, const QStringList& ALabels, const QStringList& AExcluded, TDateTime& ADate)
{
    for (const QString& line : AUpper) {
        if (!ContainsAnyText(line, ALabels) || ContainsAnyText(line, AExcluded))
            continue;
        const std::vector<TDateTime> dates = DatesInLine(line);
        if (!dates.empty()) {
            ADate = dates.front();
            return true;
        }
    }
    return false;
}

// Goes from the surest evidence to the weakest: issue date labels, then signing labels for
// policies and contracts, then a general "DATA" or "DATE", then dates split over lines, and last
// any date outside a legal reference. ADate is set only by the step that succeeds.
bool DpDetectDate(const QStringList& AUpper, DpKind AKind, TDateTime& ADate)
{
    if (DpFirstLabelledDate(AUpper, DpIssueDateLabels(), DpLegalWords(), ADate))
        return true;
    if ((AKind == DpKind::dkInsurancePolicy || AKind == DpKind::dkContract) &&
        DpFirstLabelledDate(AUpper, DpContractDateLabels(), DpLegalWords(), ADate))
        return true;
    // "DATA SPRZEDAZY 05.03.2024" is passed over by this call and accepted by the next one, so a
    // sale date serves only when no neutral date label gives a date.
    if (DpFirstLabelledDate(AUpper, DpGeneralDateLabels(), DpExcludedAndOtherDateWords(), ADate))
        return true;
    if (DpFirstLabelledDate(AUpper, DpGeneralDateLabels(), DpExcludedDateWords(), ADate))
        return true;
    const std::vector<TDateTime> across = DatesAcrossLines(AUpper);
    if (!across.empty()) {
        ADate = across.front();
        return true;
    }
    for (const QString& line : AUpper) {
        if (ContainsAnyText(line, DpLegalWords()))
            continue;
        const std::vector<TDateTime> dates = DatesInLine(line);
        if (!dates.empty()) {
            ADate = dates.front();
            return true;
        }
    }
    return false;
}

// The first pass looks only at lines that mention NIP, VAT or TAX, the second at all lines. Within
// a line a Polish number is preferred to an EU one wherever they stand. The company's own NIP is
// skipped by DpNipOf, so on an invoice that prints both parties the other one is returned.
bool DpDetectNip(const QStringList& AUpper, const QString& AOwnNip, QString& ANip)
{
    const QString own = DigitsOnly(AOwnNip);
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& line : AUpper) {
            if (pass == 0 && !ContainsAnyText(line, DpTaxLineWords()))
                continue;
            auto nips = DpNipPattern().globalMatch(line);
            while (nips.hasNext())
                if (const auto nip = DpNipOf(nips.next(), own)) {
                    ANip = *nip;
                    return true;
                }
            auto eu = DpEuVatPattern().globalMatch(line);
            while (eu.hasNext())
                if (const auto vat = DpEuVatOf(eu.next())) {
                    ANip = *vat;
                    return true;
                }
        }
    }
    return false;
}

// AUpperForm must be the folded form of AText, as a position found in one cuts the other. The
// earliest stop word on the line decides, whatever its place in the list: "ALFA SP. Z O.O. NIP
// 123" gives "ALFA SP. Z O.O.". A line that starts with a stop word gives an empty name.
QString DpNameBeforeStopWords(const QString& AText, const QString& AUpperForm, const QStringList& AStops)
{
    qsizetype cut = AText.size();
    for (const QString& stop : AStops) {
        const qsizetype p = AUpperForm.indexOf(stop);
        if (p >= 0 && p < cut)
            cut = p;
    }
    return CleanContractorName(DpTrimName(AText.left(cut)));
}

// Takes the name from the rest of the label's line or, if that is blank, from the next line with
// text. An empty or rejected candidate does not end the search; a later label may still succeed.
// AReject is matched against the folded candidate, and a null pointer rejects nothing.
bool DpNameAfterLabel(const QStringList& ALines, const QStringList& AUpper, const QRegularExpression& ALabel,
                      const QRegularExpression* AReject, QString& AName)
{
    for (qsizetype i = 0; i < AUpper.size(); ++i) {
        const QRegularExpressionMatch m = ALabel.match(AUpper[i]);
        if (!m.hasMatch())
            continue;
        QString text = ALines[i].mid(m.capturedEnd(0));
        QString upper = AUpper[i].mid(m.capturedEnd(0));
        if (DpIsBlank(upper)) {
            qsizetype j = i + 1;
            while (j < AUpper.size() && DpIsBlank(AUpper[j]))
                ++j;
            // Nothing but blank lines follow this label, so no later label can exist either.
            if (j >= AUpper.size())
                return false;
            text = ALines[j];
            upper = AUpper[j];
        }
        const QString candidate = DpNameBeforeStopWords(text, upper, DpNameStopsAfterLabel());
        if (!candidate.isEmpty() && (AReject == nullptr || !AReject->match(UpperAsciiText(candidate)).hasMatch())) {
            AName = candidate.left(200);
            return true;
        }
    }
    return false;
}

// Three sources in falling order of certainty: a seller label, a line with a legal form above the
// buyer's part, and the payee of the payment details.
bool DpDetectSellerName(const QStringList& ALines, const QStringList& AUpper, QString& AName)
{
    static const QRegularExpression sellerLabel =
        DpCompiled(QStringLiteral(R"(^\s*(?:SPRZEDAWCA|WYSTAWCA|DOSTAWCA|SPRZEDAJACY|SELLER|SUPPLIER|VENDOR)\b\s*[:\-]?\s*)"));
    static const QRegularExpression payeeStart = DpCompiled(QStringLiteral(R"(^\s*(?:BENEFICIARY|PAYEE)\b)"));
    // The condition after the label refuses "BENEFICIARY BANK" or "PAYEE'S ACCOUNT", which
    // introduce bank details and not a name. bankLine does the same for a candidate that begins
    // with such a word.
    static const QRegularExpression payeeLabel = DpCompiled(QStringLiteral(
        R"(^\s*(?:BENEFICIARY|PAYEE)(?:\s+NAME)?\b(?!(?:'S)?\s*[:\-]?\s*(?:BANK|ACCOUNT|IBAN|ADDRESS|SWIFT|BIC)\b)\s*[:\-]?\s*)"));
    static const QRegularExpression bankLine = DpCompiled(QStringLiteral(R"(^(?:BANK|ACCOUNT|IBAN|SWIFT|BIC|ROUTING|SORT CODE)\b)"));

    if (DpNameAfterLabel(ALines, AUpper, sellerLabel, nullptr, AName))
        return true;
    for (qsizetype i = 0; i < AUpper.size(); ++i) {
        // From the first buyer label on, a company name may be the buyer's, so the scan ends here.
        if (ContainsAnyText(AUpper[i], DpBuyerLabels()))
            break;
        // Payee lines are left to the last step, where the bank details are filtered out.
        if (payeeStart.match(AUpper[i]).hasMatch() || !DpLegalForm().match(AUpper[i]).hasMatch())
            continue;
        const QString candidate = DpNameBeforeStopWords(ALines[i], AUpper[i], DpNameStopsInSellerLine());
        if (candidate.size() > 2) {
            AName = candidate.left(200);
            return true;
        }
    }
    return DpNameAfterLabel(ALines, AUpper, payeeLabel, &bankLine, AName);
}

// Compares without blanks and hyphens, so "NIP 123-456-78-90" holds 1234567890. A number of ten
// characters is sought by its digits alone, any other with its prefix. Fewer than five digits are
// refused, since so short a run would turn up in unrelated numbers.
bool DpLineHoldsTaxId(const QString& AUpper, const QString& ANip)
{
    const QString digits = DigitsOnly(ANip);
    if (digits.size() < 5)
        return false;
    QString compact = AUpper;
    compact.remove(u' ').remove(u'-');
    return compact.contains(ANip.size() == 10 ? digits : ANip.toUpper());
}

// A name line holds letters and is neither an address, a label nor a line of numbers.
bool DpLooksLikeNameLine(const QString& AUpper)
{
    // Recognises a street prefix at the start, a postal code such as 00-001 anywhere, and lines
    // that open with contact, bank or register details.
    static const QRegularExpression address =
        DpCompiled(QStringLiteral(R"((?:^\s*(?:UL|AL|PL|OS|UL\.|AL\.)\.?\s)|\b\d{2}-\d{3}\b|^\s*(?:TEL|E-?MAIL|WWW|KONTO|BANK|IBAN|REGON|KRS)\b)"));
    int letters = 0;
    for (QChar c : AUpper)
        letters += c.isLetter() ? 1 : 0;
    return letters >= 3 && !address.match(AUpper).hasMatch() && !ContainsAnyText(AUpper, DpBuyerLabels());
}

// Uses the first line that holds the tax number: the text before the number on that line, then at
// most three lines above it. With "ALFA SERWIS", "UL. DLUGA 5", "00-001 WARSZAWA" and "NIP
// 1234567890", the last line has no name before NIP, the postal code and street are skipped, and
// "ALFA SERWIS" is returned. Blank lines count towards the three.
bool DpSellerNameNearNip(const QStringList& ALines, const QStringList& AUpper, const QString& ANip, QString& AName)
{
    for (qsizetype i = 0; i < AUpper.size(); ++i) {
        if (!DpLineHoldsTaxId(AUpper[i], ANip))
            continue;
        QString candidate = DpNameBeforeStopWords(ALines[i], AUpper[i], DpNameStopsInSellerLine());
        if (candidate.size() > 2 && DpLooksLikeNameLine(UpperAsciiText(candidate))) {
            AName = candidate.left(200);
            return true;
        }
        // The seller's block: name, address, tax number; the name is the nearest name line above.
        for (qsizetype j = i - 1; j >= 0 && j >= i - 3; --j) {
            if (DpIsBlank(AUpper[j]))
                continue;
            // A buyer label above the number means the block is the buyer's, so nothing further up
            // is tried.
            if (ContainsAnyText(AUpper[j], DpBuyerLabels()))
                break;
            if (!DpLooksLikeNameLine(AUpper[j]))
                continue;
            candidate = DpNameBeforeStopWords(ALines[j], AUpper[j], DpNameStopsInSellerLine());
            if (candidate.size() > 2) {
                AName = candidate.left(200);
                return true;
            }
        }
        // Later occurrences of the number are not examined.
        return false;
    }
    return false;
}

struct DpAmountFound {
    Currency Amount;
    QString Code; // empty when no currency came with the amount
};

// Searches from the bottom up, so the lowest matching total wins over subtotals above it. The
// amount is the last one on the label's line or, failing that, on the line directly below; a label
// with neither is passed over. AUpper must already have its zeros repaired.
bool DpAmountNearLabels(const QStringList& AUpper, const QStringList& ALabels, DpAmountFound& AFound)
{
    for (qsizetype i = AUpper.size() - 1; i >= 0; --i) {
        if (!ContainsAnyText(AUpper[i], ALabels))
            continue;
        qsizetype amountLine = i;
        Currency amount;
        if (!LastAmountInLine(AUpper[i], amount)) {
            if (i + 1 >= AUpper.size() || !LastAmountInLine(AUpper[i + 1], amount))
                continue;
            amountLine = i + 1;
        }
        AFound.Amount = amount;
        AFound.Code.clear();
        QString code;
        // The amount's own line is asked first and the label's line second, because a heading such
        // as "TOTAL EUR" may stand above its figure.
        if (DetectCurrencyCode(AUpper[amountLine], code) || (amountLine != i && DetectCurrencyCode(AUpper[i], code)))
            AFound.Code = code;
        return true;
    }
    return false;
}

// The fallback when no label leads to an amount. Only a strictly greater value replaces the best
// one, so among equal amounts the first keeps its line, and that line supplies the currency.
bool DpLargestAmount(const QStringList& AUpper, DpAmountFound& AFound)
{
    bool found = false;
    qsizetype bestLine = -1;
    for (qsizetype i = 0; i < AUpper.size(); ++i) {
        auto it = DpAmountToken().globalMatch(AUpper[i]);
        while (it.hasNext()) {
            Currency value;
            if (ParseAmountText(it.next().captured(0), value) && (!found || value > AFound.Amount)) {
                AFound.Amount = value;
                bestLine = i;
                found = true;
            }
        }
    }
    if (!found)
        return false;
    QString code;
    AFound.Code = DetectCurrencyCode(AUpper[bestLine], code) ? code : QString();
    return true;
}

// Repairs misread zeros in a copy, so the lines used for other fields stay as they are. The
// searches are chained and stop at the first success, so a lower tier cannot replace the result of
// a higher one.
bool DpDetectGrossAmount(const QStringList& AUpper, DpAmountFound& AFound)
{
    QStringList fixed;
    fixed.reserve(AUpper.size());
    for (const QString& line : AUpper)
        fixed << FixOcrZeros(line);
    return DpAmountNearLabels(fixed, DpAmountLabelsTier1(), AFound) || DpAmountNearLabels(fixed, DpAmountLabelsTier2(), AFound) ||
           DpAmountNearLabels(fixed, DpAmountLabelsTier3(), AFound) || DpLargestAmount(fixed, AFound);
}

} // namespace

TDocumentProposal ProposeDocumentFields(const QString& Text, const QString& OwnNip)
{
    TDocumentProposal p;
    // Text without any visible character gives a proposal with an empty Fields set.
    if (DpIsBlank(Text))
        return p;
    const QStringList lines = SplitTextLines(Text);
    QStringList upper;
    upper.reserve(lines.size());
    for (const QString& line : lines)
        upper << UpperAsciiText(line);
    const QString upperText = UpperAsciiText(Text);

    if (DpDetectKind(upperText, p.Kind))
        p.Fields.Include(DpField::dpfKind);
    if (DpDetectNumber(lines, upper, p.Kind, p.Number))
        p.Fields.Include(DpField::dpfNumber);
    if (DpDetectDate(upper, p.Kind, p.DocumentDate))
        p.Fields.Include(DpField::dpfDate);
    if (DpDetectNip(upper, OwnNip, p.ContractorNip))
        p.Fields.Include(DpField::dpfNip);
    // The search near the tax number runs only if the direct search failed and a number was found,
    // as it needs that number to locate the seller's block.
    if (DpDetectSellerName(lines, upper, p.ContractorName) ||
        (p.Fields.Contains(DpField::dpfNip) && DpSellerNameNearNip(lines, upper, p.ContractorNip, p.ContractorName)))
        p.Fields.Include(DpField::dpfContractor);

    DpAmountFound amount;
    if (DpDetectGrossAmount(upper, amount)) {
        p.GrossAmount = amount.Amount;
        p.Fields.Include(DpField::dpfAmount);
        QString code = amount.Code;
        // With no currency beside the amount, the whole text is consulted. A single code named
        // anywhere is accepted. If several occur, say PLN and EUR, the choice would be a guess, so
        // the currency stays out of Fields.
        if (code.isEmpty()) {
            QStringList named;
            const std::vector<QRegularExpression>& words = DpCurrencyWordPatterns();
            for (size_t i = 0; i < words.size(); ++i)
                if (words[i].match(upperText).hasMatch())
                    named << DpCurrencyCodes()[static_cast<qsizetype>(i)];
            if (named.size() == 1)
                code = named.front();
            else if (named.isEmpty())
                DetectCurrencyCode(upperText, code);
        }
        if (!code.isEmpty()) {
            p.CurrencyCode = code;
            p.Fields.Include(DpField::dpfCurrency);
        }
    }
    return p;
}

// The same search for a caller that already knows the tax number. Returns an empty string when the
// text or number is blank or no name is found.
QString SellerNameNearNip(const QString& Text, const QString& Nip)
{
    if (DpIsBlank(Text) || Nip.trimmed().isEmpty())
        return QString();
    const QStringList lines = SplitTextLines(Text);
    QStringList upper;
    upper.reserve(lines.size());
    for (const QString& line : lines)
        upper << UpperAsciiText(line);
    QString name;
    DpSellerNameNearNip(lines, upper, Nip, name);
    return name;
}

// --- applying a proposal ---------------------------------------------------------------------------------

QString ProposalFieldCaption(TDocumentProposalField Field)
{
    switch (Field) {
    case DpField::dpfKind: return QStringLiteral("rodzaj");
    case DpField::dpfNumber: return QStringLiteral("numer");
    case DpField::dpfDate: return QStringLiteral("data");
    case DpField::dpfNip: return QStringLiteral("NIP");
    case DpField::dpfContractor: return QStringLiteral("kontrahent");
    case DpField::dpfAmount: return QStringLiteral("kwota");
    case DpField::dpfCurrency: return QStringLiteral("waluta");
    case DpField::dpfKsefNumber: return QStringLiteral("numer KSeF");
    }
    // Reached by a value that no case covers, for instance a field added to the enumeration but
    // not here.
    throw EDocumentError(Format(QStringLiteral("Nieznane pole propozycji: %d."), static_cast<int>(Field)));
}

QString ProposalFieldsCaption(TDocumentProposalFields Fields)
{
    QStringList captions;
    // Runs over the numeric range between the two named fields, so captions come in declaration
    // order. A field declared outside that range would be left out.
    for (int f = static_cast<int>(DpField::dpfKind); f <= static_cast<int>(DpField::dpfKsefNumber); ++f)
        if (Fields.Contains(static_cast<DpField>(f)))
            captions << ProposalFieldCaption(static_cast<DpField>(f));
    return captions.join(QStringLiteral(", "));
}

void ClearProposal(TDocumentProposal& Proposal)
{
    Proposal = TDocumentProposal();
}

bool ProposalIsEmpty(const TDocumentProposal& Proposal)
{
    return Proposal.Fields.IsEmpty();
}

// The tax number is the mark of a template; TemplateName may be blank even when a template was
// used.
bool HasTemplate(const TDocumentProposal& Proposal)
{
    return !Proposal.TemplateNip.isEmpty();
}

// Builds text such as "Wzorzec dostawcy: Alfa (NIP 1234567890) - numer, data." A number of digits
// alone is labelled NIP, one with letters VAT UE.
QString TemplateCaption(const TDocumentProposal& Proposal)
{
    if (!HasTemplate(Proposal))
        return {};
    const bool digitsOnly = std::all_of(Proposal.TemplateNip.cbegin(), Proposal.TemplateNip.cend(), DpIsAsciiDigit);
    const QString name = Proposal.TemplateName.trimmed().isEmpty() ? QStringLiteral("bez nazwy") : Proposal.TemplateName.trimmed();
    QString text = Format(QStringLiteral("Wzorzec dostawcy: %s (%s %s)"), name,
                          digitsOnly ? QStringLiteral("NIP") : QStringLiteral("VAT UE"), Proposal.TemplateNip);
    TDocumentProposalFields supplied = Proposal.TemplateFields;
    // The tax number is already printed in the brackets, so it is not repeated among the supplied
    // fields.
    supplied.Exclude(DpField::dpfNip);
    if (!supplied.IsEmpty())
        text += QStringLiteral(" - ") + ProposalFieldsCaption(supplied);
    return text + u'.';
}

// Fills only what the document still lacks and returns the fields it set; existing values are not
// overwritten. ProposalConflicts reports where such values differ, and ApplyProposalFields
// replaces them.
TDocumentProposalFields ApplyProposal(const TDocumentProposal& Proposal, TArchiveDocument& Document)
{
    const TDocumentProposalFields& f = Proposal.Fields;
    TDocumentProposalFields filled;
    if (f.Contains(DpField::dpfKind) && Document.Kind == DpKind::dkUnknown) {
        Document.Kind = Proposal.Kind;
        filled.Include(DpField::dpfKind);
    }
    if (f.Contains(DpField::dpfNumber) && DpIsBlank(Document.Number)) {
        Document.Number = Proposal.Number;
        filled.Include(DpField::dpfNumber);
    }
    if (f.Contains(DpField::dpfDate) && Document.DocumentDate == 0) {
        Document.DocumentDate = Proposal.DocumentDate;
        filled.Include(DpField::dpfDate);
    }
    if (f.Contains(DpField::dpfNip) && DpIsBlank(Document.ContractorNip)) {
        Document.ContractorNip = Proposal.ContractorNip;
        filled.Include(DpField::dpfNip);
    }
    if (f.Contains(DpField::dpfContractor) && DpIsBlank(Document.ContractorName)) {
        Document.ContractorName = Proposal.ContractorName;
        filled.Include(DpField::dpfContractor);
    }
    if (f.Contains(DpField::dpfAmount) && !Document.HasAmount) {
        Document.HasAmount = true;
        Document.GrossAmount = Proposal.GrossAmount;
        filled.Include(DpField::dpfAmount);
        // The currency goes with the amount: a document that already has an amount keeps its
        // currency too. It is reported as filled only when it changes, so a proposed PLN on a new
        // document, whose default is PLN, does not appear in the result.
        if (f.Contains(DpField::dpfCurrency) && Document.CurrencyCode.compare(Proposal.CurrencyCode, Qt::CaseInsensitive) != 0) {
            Document.CurrencyCode = Proposal.CurrencyCode;
            filled.Include(DpField::dpfCurrency);
        }
    }
    if (f.Contains(DpField::dpfKsefNumber) && DpIsBlank(Document.KsefNumber)) {
        Document.KsefNumber = Proposal.KsefNumber;
        filled.Include(DpField::dpfKsefNumber);
    }
    return filled;
}

namespace {

// Differences in letter case or outer blanks do not count as a conflict.
bool DpTextsDiffer(const QString& A, const QString& B)
{
    return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) != 0;
}

} // namespace

// Reports fields that both sides hold with different values; a field the document lacks is a gap
// for ApplyProposal, not a conflict. The contractor name is not compared. A differing currency is
// reported under the amount, since the two are applied together.
TDocumentProposalFields ProposalConflicts(const TDocumentProposal& Proposal, const TArchiveDocument& Document)
{
    const TDocumentProposalFields& f = Proposal.Fields;
    TDocumentProposalFields conflicts;
    if (f.Contains(DpField::dpfKind) && Document.Kind != DpKind::dkUnknown && Document.Kind != Proposal.Kind)
        conflicts.Include(DpField::dpfKind);
    if (f.Contains(DpField::dpfNumber) && !DpIsBlank(Document.Number) && DpTextsDiffer(Document.Number, Proposal.Number))
        conflicts.Include(DpField::dpfNumber);
    // Only the day is compared, so a time of day in either value causes no conflict.
    if (f.Contains(DpField::dpfDate) && Document.DocumentDate != 0 && DateOf(Document.DocumentDate) != DateOf(Proposal.DocumentDate))
        conflicts.Include(DpField::dpfDate);
    // Compared by key, so "PL 123-456-78-90" and "1234567890" are the same number.
    if (f.Contains(DpField::dpfNip) && !DpIsBlank(Document.ContractorNip) && TaxIdKey(Document.ContractorNip) != TaxIdKey(Proposal.ContractorNip))
        conflicts.Include(DpField::dpfNip);
    if (f.Contains(DpField::dpfAmount) && Document.HasAmount &&
        (Document.GrossAmount != Proposal.GrossAmount ||
         (f.Contains(DpField::dpfCurrency) && Document.CurrencyCode.compare(Proposal.CurrencyCode, Qt::CaseInsensitive) != 0)))
        conflicts.Include(DpField::dpfAmount);
    if (f.Contains(DpField::dpfKsefNumber) && !DpIsBlank(Document.KsefNumber) && DpTextsDiffer(Document.KsefNumber, Proposal.KsefNumber))
        conflicts.Include(DpField::dpfKsefNumber);
    return conflicts;
}

// Overwrites the chosen fields whatever the document holds, in contrast to ApplyProposal, so the
// caller should pass only fields that may be replaced.
void ApplyProposalFields(const TDocumentProposal& Proposal, TArchiveDocument& Document, TDocumentProposalFields Which)
{
    // A field the proposal does not carry holds no value: copying it would blank what the user entered.
    Which = TDocumentProposalFields::FromBits(Which.Bits() & Proposal.Fields.Bits());
    if (Which.Contains(DpField::dpfKind))
        Document.Kind = Proposal.Kind;
    if (Which.Contains(DpField::dpfNumber))
        Document.Number = Proposal.Number;
    if (Which.Contains(DpField::dpfDate))
        Document.DocumentDate = Proposal.DocumentDate;
    if (Which.Contains(DpField::dpfNip))
        Document.ContractorNip = Proposal.ContractorNip;
    if (Which.Contains(DpField::dpfContractor))
        Document.ContractorName = Proposal.ContractorName;
    if (Which.Contains(DpField::dpfAmount)) {
        Document.HasAmount = true;
        Document.GrossAmount = Proposal.GrossAmount;
        // The currency follows the amount even if Which does not name it, because a new amount
        // with the old currency would be a different sum. Naming the currency alone changes
        // nothing.
        if (Proposal.Fields.Contains(DpField::dpfCurrency))
            Document.CurrencyCode = Proposal.CurrencyCode;
    }
    if (Which.Contains(DpField::dpfKsefNumber))
        Document.KsefNumber = Proposal.KsefNumber;
}

// Makes a comparison key, not a display form: upper case, letters A to Z and digits only, without
// a leading PL. "pl 123-456-78-90" gives "1234567890", while "DE 123 456 789" keeps its prefix as
// "DE123456789".
QString TaxIdKey(const QString& S)
{
    QString key;
    for (QChar c : S.toUpper())
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            key += c;
    if (key.startsWith(QStringLiteral("PL")))
        key.remove(0, 2);
    return key;
}
