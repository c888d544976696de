/*
 * Turns the text of imported cells into dates, amounts, numbers, choices and tidied names. Each
 * Try method first sets its output to a default and then returns whether the text could be read,
 * so the result must be checked before the value is used. They build on one another: whole numbers
 * and decimal work time go through the amount reader, periods through the date reader, and the
 * word choices through Normalize, which strips Polish letters and punctuation. Empty text is
 * refused by the date, number, work time, employment kind and period readers, but accepted as the
 * default by the other choices. Nothing is kept between calls except compiled patterns and word
 * tables.
 */
#include "payroll/import/uPayrollImportValues.h"

#include "payroll/import/uPayrollImportFields.h"
#include "payroll/model/uPayrollValidation.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include <cmath>

namespace {

// Refuses days the calendar lacks, such as 31 April, and leaves ADate unchanged then.
bool ValidDate(int AYear, int AMonth, int ADay, TDateTime& ADate)
{
    const QDate d(AYear, AMonth, ADay);
    if (!d.isValid())
        return false;
    ADate = DateTimeFromQDate(d);
    return true;
}

// Matches parts of words, so the text must already be folded by Normalize and the words given in
// lower-case ASCII.
bool Contains(const QString& AFolded, std::initializer_list<const char*> AWords)
{
    for (const char* w : AWords)
        if (AFolded.contains(QLatin1String(w)))
            return true;
    return false;
}

} // namespace

// Tries three forms in turn: three parts with separators, eight digits with the year first, and a
// day number as spreadsheets store it.
bool TPayrollImportValues::TryDate(const QString& AText, TDateTime& ADate)
{
    ADate = 0;
    QString text = AText.trimmed();
    if (text.isEmpty())
        return false;
    // A time after a space or a "T" is dropped.
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i] == u' ' || text[i] == u'T') {
            text.truncate(i);
            break;
        }
    static const QRegularExpression separators(QStringLiteral("[-./]"));
    const QStringList parts = text.split(separators);
    if (parts.size() == 3) {
        int n[3];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            n[i] = parts[i].toInt(&ok);
            // A part that is no number becomes -1, which the range check below refuses.
            if (!ok)
                n[i] = -1;
        }
        int year = 0, month = 0, day = 0;
        // The four-digit part decides the order: 2024-03-05 and 05.03.2024 are the same day. The
        // day comes before the month when the year is last, so 03/05/2024 is 3 May. Two-digit
        // years are refused.
        if (parts[0].size() == 4) {
            year = n[0];
            month = n[1];
            day = n[2];
        } else if (parts[2].size() == 4) {
            day = n[0];
            month = n[1];
            year = n[2];
        } else {
            return false;
        }
        if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31)
            return false;
        return ValidDate(year, month, day, ADate);
    }
    static const QRegularExpression eight(QStringLiteral("^\\d{8}$"));
    if (eight.match(text).hasMatch()) {
        const int year = text.left(4).toInt();
        return year >= 1900 && ValidDate(year, text.mid(4, 2).toInt(), text.mid(6, 2).toInt(), ADate);
    }
    bool ok = false;
    const double serial = QString(text).replace(u',', u'.').toDouble(&ok);
    // The lower bound keeps a small number such as 12 from passing as a date. Rounding down
    // removes the time of day: 45000,75 gives day 45000.
    if (!ok || serial < 367 || serial >= 73051)
        return false;
    ADate = std::floor(serial);
    return true;
}

bool TPayrollImportValues::TryAmount(const QString& AText, Currency& AAmount)
{
    AAmount = Currency();
    QString text = AText.trimmed();
    // Spaces are removed inside the number too, both plain and non-breaking, as they separate
    // thousands: "1 234,50 zł" becomes "1234,50".
    for (const QString& drop : {QStringLiteral(" "), QStringLiteral("\u00A0"), QStringLiteral("\u202F"), QString::fromUtf8("zł"),
                                QString::fromUtf8("ZŁ"), QStringLiteral("PLN"), QStringLiteral("pln")})
        text.remove(drop);
    if (text.isEmpty())
        return false;
    const qsizetype comma = text.indexOf(u',');
    const qsizetype dot = text.indexOf(u'.');
    // With both signs present the later one is the decimal separator: "1.234,56" and "1,234.56"
    // both give 1234.56. A comma alone is always decimal, so "1,234" is 1.234.
    if (comma >= 0 && dot >= 0) {
        if (dot < comma) {
            text.remove(u'.');
            text.replace(u',', u'.');
        } else {
            text.remove(u',');
        }
    } else if (comma >= 0) {
        text.replace(u',', u'.');
    }
    // Allows a leading minus, "5." and ".5", but no plus sign, exponent or second dot, so
    // "1.234.567" is refused.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(text).hasMatch())
        return false;
    if (!Currency::TryFromString(text, AAmount)) {
        AAmount = Currency();
        return false;
    }
    return true;
}

bool TPayrollImportValues::TryInteger(const QString& AText, int& AValue)
{
    AValue = 0;
    Currency amount;
    if (!TryAmount(AText, amount))
        return false;
    // Raw counts ten-thousandths, so a remainder means a fraction: "12,00" is read as 12 and
    // "12,5" refused. The limits keep the cast within int.
    if (amount.Raw() % Currency::Scale != 0 || amount.Trunc() >= 1000000000 || amount.Trunc() <= -1000000000)
        return false;
    AValue = static_cast<int>(amount.Trunc());
    return true;
}

bool TPayrollImportValues::TryYesNo(const QString& AText, bool& AValue)
{
    AValue = false;
    // Folding lets "TAK" and "Fałsz" match. Text of punctuation alone, such as "-", becomes empty
    // and so means no.
    const QString t = TPayrollImportFields::Normalize(AText);
    for (const char* yes : {"tak", "t", "1", "x", "true", "prawda", "yes"})
        if (t == QLatin1String(yes)) {
            AValue = true;
            return true;
        }
    if (t.isEmpty())
        return true;
    for (const char* no : {"nie", "n", "0", "false", "falsz", "no"})
        if (t == QLatin1String(no))
            return true;
    return false;
}

// Reads a word for full time, a fraction such as "3/4 etatu", or a decimal such as "0,75". The
// text is only lower-cased, since Normalize would drop the slash and the comma; hence the words
// below appear with and without Polish letters.
bool TPayrollImportValues::TryWorkTime(const QString& AText, int& ANumerator, int& ADenominator)
{
    ANumerator = 0;
    ADenominator = 0;
    QString text = AText.trimmed().toLower();
    if (text.isEmpty())
        return false;
    for (const char* full : {"pełn", "peln", "cały", "caly"})
        if (text.startsWith(QString::fromUtf8(full))) {
            ANumerator = 1;
            ADenominator = 1;
            return true;
        }
    const qsizetype slash = text.indexOf(u'/');
    if (slash > 0) {
        bool ok = false;
        ANumerator = text.left(slash).trimmed().toInt(&ok);
        if (!ok)
            ANumerator = 0;
        const QString digits = DigitsOnly(text.mid(slash + 1));
        // Nine digits at most always fit an int.
        ADenominator = digits.isEmpty() ? 0 : digits.left(9).toInt();
        return IsValidWorkTime(ANumerator, ADenominator);
    }
    // The longer form goes first: removing "etat" from "etatu" would leave a "u" that makes the
    // amount unreadable.
    text.remove(QStringLiteral("etatu"));
    text.remove(QStringLiteral("etat"));
    Currency amount;
    if (!TryAmount(text, amount) || amount <= Currency() || amount > Currency::FromInt(1))
        return false;
    // The amount holds four decimals: in ten-thousandths every product is exact.
    const qint64 tenThousandths = amount.Raw();
    // Takes the first denominator that gives a whole numerator. For 0.75 the value is 7500: times
    // 1, 2 and 3 leave a remainder, times 4 gives 30000, so the result is 3/4.
    const auto tryDenominators = [&](std::initializer_list<int> ADenominators) {
        for (const int d : ADenominators)
            if (tenThousandths * d % 10000 == 0) {
                ANumerator = static_cast<int>(tenThousandths * d / 10000);
                ADenominator = d;
                return true;
            }
        return false;
    };
    bool found = tryDenominators({1, 2, 3, 4, 5, 6, 8, 10, 16, 20, 25});
    if (!found) {
        // Thirds have no exact decimal, so a small distance is allowed: 0.33 gives 0.99 and
        // becomes 1/3, 0.67 gives 2.01 and becomes 2/3.
        const double thirds = static_cast<double>(tenThousandths) * 3 / 10000.0;
        const double n = std::round(thirds);
        if (std::fabs(thirds - n) < 0.02) {
            ANumerator = static_cast<int>(n);
            ADenominator = 3;
            found = true;
        }
    }
    if (!found)
        found = tryDenominators({40, 50, 100});
    if (!found) {
        ANumerator = 0;
        ADenominator = 0;
        return false;
    }
    // The search can end in a pair such as 0/3 for 0.005, so its result passes the same check as a
    // typed fraction.
    if (!IsValidWorkTime(ANumerator, ADenominator)) {
        ANumerator = 0;
        ADenominator = 0;
        return false;
    }
    return true;
}

bool TPayrollImportValues::TryEmploymentKind(const QString& AText, TEmploymentKind& AKind)
{
    // The first kind a word of which the text holds: "nieokreślony" before "określony", which it contains.
    struct TKindWords {
        TEmploymentKind Kind;
        QStringList Words;
    };
    static const TKindWords kinds[] = {
        {TEmploymentKind::ekProbation, {QStringLiteral("probn")}},
        {TEmploymentKind::ekIndefinite, {QStringLiteral("nieokresl")}},
        {TEmploymentKind::ekFixedTerm, {QStringLiteral("okresl"), QStringLiteral("zastepstw"), QStringLiteral("wykonaniaokreslonej")}},
    };
    // Stays in AKind when no word matches, also for empty text, but the method then returns false.
    AKind = TEmploymentKind::ekIndefinite;
    const QString t = TPayrollImportFields::Normalize(AText);
    for (const TKindWords& k : kinds)
        if (std::any_of(k.Words.begin(), k.Words.end(), [&](const QString& AWord) { return t.contains(AWord); })) {
            AKind = k.Kind;
            return true;
        }
    return false;
}

bool TPayrollImportValues::TryPayKind(const QString& AText, TEmploymentPayKind& AKind)
{
    AKind = TEmploymentPayKind::epkMonthly;
    const QString t = TPayrollImportFields::Normalize(AText);
    // Tested first, so a text naming both hours and months counts as hourly.
    if (t.contains(QStringLiteral("godzin"))) {
        AKind = TEmploymentPayKind::epkHourly;
        return true;
    }
    return t.isEmpty() || Contains(t, {"miesi", "mies"});
}

bool TPayrollImportValues::TryEducation(const QString& AText, TEducationLevel& ALevel)
{
    ALevel = TEducationLevel::elNone;
    const QString t = TPayrollImportFields::Normalize(AText);
    // The order of the tests matters, because "zawod" occurs at several levels: "wyższe zawodowe"
    // must stop here and "średnie zawodowe" at the secondary test, before the plain vocational
    // one.
    if (Contains(t, {"wyzsz", "licencjat", "magister", "inzynier"}))
        ALevel = TEducationLevel::elHigher;
    else if (t.contains(QStringLiteral("policeal")))
        ALevel = TEducationLevel::elPostSecondary;
    else if (t.contains(QStringLiteral("srednie")) && Contains(t, {"zawod", "techn"}))
        ALevel = TEducationLevel::elSecondaryVocational;
    else if (t.contains(QStringLiteral("technikum")))
        ALevel = TEducationLevel::elSecondaryVocational;
    else if (Contains(t, {"sredn", "ogolno", "liceum"}))
        ALevel = TEducationLevel::elSecondaryGeneral;
    else if (Contains(t, {"zasadnicz", "zawod", "branz"}))
        ALevel = TEducationLevel::elVocational;
    else if (t.isEmpty() || Contains(t, {"podstaw", "gimnaz", "brak"}))
        ALevel = TEducationLevel::elNone;
    else
        return false;
    return true;
}

bool TPayrollImportValues::TryBonusPeriod(const QString& AText, TBonusPeriod& APeriod)
{
    APeriod = TBonusPeriod::bnpNone;
    const QString t = TPayrollImportFields::Normalize(AText);
    if (t.contains(QStringLiteral("kwart")))
        APeriod = TBonusPeriod::bnpQuarterly;
    else if (t.contains(QStringLiteral("rocz")))
        APeriod = TBonusPeriod::bnpAnnual;
    else if (!(t.isEmpty() || t.contains(QStringLiteral("brak"))))
        return false;
    return true;
}

bool TPayrollImportValues::TryPeriod(const QString& AText, int& AYear, int& AMonth)
{
    AYear = 0;
    AMonth = 0;
    const QString text = AText.trimmed();
    static const QRegularExpression separators(QStringLiteral("[-./]"));
    TDateTime date = 0;
    int year = 0, month = 0;
    // A full date gives its own month. If it cannot be read, the digits are tried, but the eight
    // of "32.01.2024" fail the length check.
    if (text.split(separators).size() == 3 && TryDate(text, date)) {
        const QDate d = ToQDate(date);
        year = d.year();
        month = d.month();
    } else {
        QString digits = DigitsOnly(text);
        // Restores the leading zero of a month: "3/2024" gives "32024" and then "032024".
        if (digits.size() == 5)
            digits.prepend(u'0');
        if (digits.size() != 6)
            return false;
        // The year comes first when a separator follows four characters, or when the first two
        // digits cannot be a month: "202403" starts with 20, "032024" with 03.
        const bool yearFirst = (text.size() >= 5 && (text[4] == u'-' || text[4] == u'.' || text[4] == u'/')) || digits.left(2).toInt() > 12;
        if (yearFirst) {
            year = digits.left(4).toInt();
            month = digits.mid(4, 2).toInt();
        } else {
            month = digits.left(2).toInt();
            year = digits.mid(2, 4).toInt();
        }
    }
    if (year < 2000 || year > 2099 || month < 1 || month > 12)
        return false;
    // Written only after the range check, so a refused text leaves 0 and 0.
    AYear = year;
    AMonth = month;
    return true;
}

bool TPayrollImportValues::IsRomanNumeral(const QString& AText)
{
    static const QRegularExpression roman(QStringLiteral("^M{0,3}(CM|CD|D?C{0,3})(XC|XL|L?X{0,3})(IX|IV|V?I{0,3})$"));
    // Every group of the pattern may be empty, so empty text would match without the first test.
    // Only capitals count.
    return !AText.isEmpty() && roman.match(AText).hasMatch();
}

// Changes only text written wholly in capitals: "KOWALSKA-NOWAK" becomes "Kowalska-Nowak". One
// lower-case letter is enough to return the text as typed, apart from outer spaces.
QString TPayrollImportValues::NameCase(const QString& AText)
{
    const QString text = AText.trimmed();
    bool letter = false;
    for (const QChar c : text) {
        if (c.isLower())
            return text;
        letter = letter || c.isLetter();
    }
    if (!letter)
        return text;
    QString result;
    QString word;
    const auto flush = [&] {
        // Keeps numerals in capitals, so "JAN III" becomes "Jan III" and not "Jan Iii".
        if (word.size() >= 2 && IsRomanNumeral(word))
            result += word;
        else if (!word.isEmpty())
            result += word.left(1).toUpper() + word.mid(1).toLower();
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isLetter()) {
            word += c;
        } else {
            flush();
            result += c;
        }
    }
    // The last word has no separator after it; without this call it would be lost.
    flush();
    return result;
}

// Five digits are put in the Polish form, "00950" as "00-950"; anything else is returned trimmed,
// so a foreign code keeps its shape.
QString TPayrollImportValues::PostalCode(const QString& AText)
{
    const QString digits = DigitsOnly(AText);
    if (digits.size() == 5)
        return digits.left(2) + u'-' + digits.mid(2);
    return AText.trimmed();
}
