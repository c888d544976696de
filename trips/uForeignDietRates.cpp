/*
 * Keeps foreign per diems and lodging limits as plain rate records and picks the one in force for
 * a country on a day. The built-in table is parsed from a semicolon-separated resource; each row
 * is checked by Validate and stored through Normalized, so a damaged row stops the load. IndexFor
 * makes the choice of rate, and TryFind and ValidOn both go through it, so a single lookup and a
 * listing agree. The parsed table is the one piece of state here, kept for the life of the
 * process.
 */
#include "trips/uForeignDietRates.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

// Accepts capitals alone, so the text has to be upper-cased first; Validate does this by testing
// the normalised copy.
bool IsThreeLetterCode(const QString& AText)
{
    return AText.size() == 3 && std::all_of(AText.begin(), AText.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

// Names compared without case; letters outside A-Z by their code.
int CompareCountryNames(const QString& A, const QString& B)
{
    const auto fold = [](QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c; };
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar a = fold(A[i]), b = fold(B[i]);
        if (a != b)
            return a.unicode() < b.unicode() ? -1 : 1;
    }
    // When one name begins the other, the shorter sorts first: "Niger" comes before "Nigeria".
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

TForeignDietRates ReadBuiltInForeignDietRates()
{
    QFile file(QStringLiteral(":/trips/diety_zagraniczne.csv"));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Brak wbudowanej tabeli diet zagranicznych."));
    // Empty lines are dropped before counting, so the row number in the errors below is the
    // position among non-empty lines, header included: index 1 is reported as row 2.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    TForeignDietRates rates;
    const TDateTime from = ForeignDietCatalogValidFrom();
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QStringList f = lines[n].trimmed().split(QLatin1Char(';'));
        Currency diet, limit;
        // The field count must be tested first, because || then stops before f[3] or f[4] is read
        // from a row that is too short.
        if (f.size() != 5 || !Currency::TryFromString(f[3], diet) || !Currency::TryFromString(f[4], limit))
            throw Exception(Format(QStringLiteral("Wbudowana tabela diet zagranicznych jest uszkodzona (wiersz %d)."), int(n + 1)));
        const TForeignDietRate rate = TForeignDietRate::Make(f[0], f[1], f[2], diet, limit, from, ForeignDietCatalogLegalBasis);
        if (!rate.Validate().isEmpty())
            throw Exception(Format(QStringLiteral("Wbudowana tabela diet zagranicznych jest uszkodzona (wiersz %d): %s"), int(n + 1),
                                   rate.Validate()));
        // Validate judged a normalised copy, so that same form is stored; the raw fields could
        // still carry spaces that IndexFor would not match.
        rates.push_back(rate.Normalized());
    }
    return rates;
}

} // namespace

// The two mappings must stay each other's inverse: 2 is the manual rate in both.
int ForeignDietSourceToDb(TForeignDietSource AValue) { return AValue == fdsManual ? 2 : 1; }
TForeignDietSource ForeignDietSourceFromDb(int ACode) { return ACode == 2 ? fdsManual : fdsCatalog; }

QString ForeignDietSourceCaption(TForeignDietSource AValue)
{
    return AValue == fdsManual ? QStringLiteral("ręczna") : QStringLiteral("QEV (rozporządzenie)");
}

// Copies the arguments as given, without trimming or checking them. Id keeps its 0 and Source is
// set to the catalog, so a manual rate has to change Source afterwards.
TForeignDietRate TForeignDietRate::Make(const QString& ACountryCode, const QString& ACountryName, const QString& ACurrency,
                                        ::Currency ADiet, ::Currency ALodgingLimit, TDateTime AValidFrom, const QString& ALegalBasis)
{
    TForeignDietRate r;
    r.CountryCode = ACountryCode;
    r.CountryName = ACountryName;
    r.Currency = ACurrency;
    r.Diet = ADiet;
    r.LodgingLimit = ALodgingLimit;
    r.ValidFrom = AValidFrom;
    r.Source = fdsCatalog;
    r.LegalBasis = ALegalBasis;
    return r;
}

TForeignDietRate TForeignDietRate::Normalized() const
{
    TForeignDietRate r = *this;
    r.CountryCode = CountryCode.trimmed().toUpper();
    r.CountryName = CountryName.trimmed();
    r.Currency = Currency.trimmed().toUpper();
    r.LegalBasis = LegalBasis.trimmed();
    r.ModifiedBy = ModifiedBy.trimmed();
    // The whole part of a TDateTime is the day, so floor drops the time and the rate starts at
    // midnight.
    r.ValidFrom = std::floor(ValidFrom);
    return r;
}

QString TForeignDietRate::Caption() const
{
    return Format(QStringLiteral("%s (%s): dieta %s %s, nocleg %s %s"), CountryName, CountryCode, FormatCurr(QStringLiteral("0.00"), Diet),
                  Currency, FormatCurr(QStringLiteral("0.00"), LodgingLimit), Currency);
}

// Works on the normalised copy, so a code of blanks counts as empty and "eur" passes as a
// currency. The record itself stays as it was; a caller that stores it has to call Normalized too.
QString TForeignDietRate::Validate() const
{
    const TForeignDietRate r = Normalized();
    if (r.CountryCode.isEmpty())
        return QStringLiteral("Podaj kod państwa (np. DE).");
    if (r.CountryCode.size() > ForeignDietCodeMaxLength)
        return Format(QStringLiteral("Kod państwa może mieć najwyżej %d znaków."), ForeignDietCodeMaxLength);
    if (r.CountryName.isEmpty())
        return QStringLiteral("Podaj nazwę państwa.");
    if (r.CountryName.size() > ForeignDietNameMaxLength)
        return Format(QStringLiteral("Nazwa państwa może mieć najwyżej %d znaków."), ForeignDietNameMaxLength);
    if (!IsThreeLetterCode(r.Currency))
        return QStringLiteral("Waluta - trzyliterowy kod ISO 4217 (np. EUR).");
    if (!(r.Diet > ::Currency()))
        return QStringLiteral("Dieta za dobę musi być większa od zera.");
    if (!(r.LodgingLimit > ::Currency()))
        return QStringLiteral("Limit na nocleg musi być większy od zera.");
    // The negated comparison also refuses NaN, which a plain "<= 0" would let through.
    if (!(r.ValidFrom > 0))
        return QStringLiteral("Podaj datę, od której obowiązuje stawka.");
    if (r.LegalBasis.size() > ForeignDietLegalBasisMaxLength)
        return Format(QStringLiteral("Podstawa prawna może mieć najwyżej %d znaków."), ForeignDietLegalBasisMaxLength);
    return QString();
}

int TForeignDietRateArrayHelper::IndexOfId(const TForeignDietRates& ARates, qint32 AId)
{
    for (size_t i = 0; i < ARates.size(); ++i)
        if (ARates[i].Id == AId)
            return int(i);
    return -1;
}

// Scans the whole array, so the rates need no order. With starts on days 100 and 200, day 150
// gives the first, day 200 the second and day 99 gives -1. Only the key is trimmed; a stored code
// with spaces around it does not match.
int TForeignDietRateArrayHelper::IndexFor(const TForeignDietRates& ARates, const QString& ACountryCode, TDateTime ADay)
{
    const QString key = ACountryCode.trimmed();
    const TDateTime day = std::floor(ADay);
    int found = -1;
    for (size_t i = 0; i < ARates.size(); ++i) {
        const TForeignDietRate& r = ARates[i];
        // Both days lose their time, so a stage starting at 14:30 on a rate's first day already
        // gets that rate.
        const TDateTime from = std::floor(r.ValidFrom);
        if (r.CountryCode.compare(key, Qt::CaseInsensitive) != 0 || from > day)
            continue;
        if (found < 0 || from > std::floor(ARates[size_t(found)].ValidFrom))
            found = int(i);
    }
    return found;
}

bool TForeignDietRateArrayHelper::TryFind(const TForeignDietRates& ARates, const QString& ACountryCode, TDateTime ADay,
                                          TForeignDietRate& ARate)
{
    const int i = IndexFor(ARates, ACountryCode, ADay);
    // A miss resets ARate to an empty record, so no value from an earlier search survives in it.
    ARate = i < 0 ? TForeignDietRate() : ARates[size_t(i)];
    return i >= 0;
}

TForeignDietRates TForeignDietRateArrayHelper::ValidOn(const TForeignDietRates& ARates, TDateTime ADay)
{
    QStringList seen;
    TForeignDietRates result;
    for (const TForeignDietRate& r : ARates) {
        const QString code = r.CountryCode.toUpper();
        if (seen.contains(code))
            continue;
        // The code is noted before the search, so a country whose rates all start after the day is
        // searched once and then left out.
        seen.append(code);
        const int i = IndexFor(ARates, code, ADay);
        if (i >= 0)
            result.push_back(ARates[size_t(i)]);
    }
    std::sort(result.begin(), result.end(),
              [](const TForeignDietRate& A, const TForeignDietRate& B) { return CompareCountryNames(A.CountryName, B.CountryName) < 0; });
    return result;
}

TDateTime ForeignDietCatalogValidFrom() { return EncodeDate(2022, 11, 29); }

TForeignDietRates BuiltInForeignDietRates()
{
    // Read on the first call. If reading throws, the static stays uninitialised and the next call
    // tries again. Callers get a copy, so their changes do not reach the table.
    static const TForeignDietRates rates = ReadBuiltInForeignDietRates();
    return rates;
}
