/*
 * Turns raw module data into the normalised pieces of ledger source documents: category lines,
 * dictionary items, grosz amounts, dates and keyword text. The helpers share no changing state, so
 * they can be called in any order, except that UpdateHash belongs after the last change to a
 * document. A rate found through NbpRates fits AmountAtRate, and SplitAmount then divides an
 * amount over lines in whole grosze. The function NbpRates returns holds only the connection
 * pointer and reads the database anew on each call.
 */
#include "ledger/posting/uKrSourceTools.h"

#include "db/uDbMigrations.h"
#include "ledger/posting/uKrSchemes.h"
#include "platform/rtl/CurrencyFactor.h"
#include "platform/rtl/Format.h"
#include "refdata/rates/uExchangeRateRepository.h"

#include <QDate>
#include <algorithm>
#include <vector>

namespace {

constexpr int KrSourceDescriptionLength = 200;

// Takes the value already widened, so even the lowest 64-bit raw amount can be negated without
// overflow.
__int128 KrAbs128(__int128 AValue) { return AValue < 0 ? -AValue : AValue; }

} // namespace

TKrSourceLine TKrSourceTools::NewLine(const QString& ACategory, const QString& ADescription)
{
    TKrSourceLine line;
    line.Category = KrUpperAscii(ACategory.trimmed());
    line.Description = ADescription.trimmed().left(KrSourceDescriptionLength);
    return line;
}

TKrDictionaryItem TKrSourceTools::DictionaryItem(TKrDictionaryKind AKind, qint32 AId, const QString& ACode,
                                                 const QString& AName, int ADigits)
{
    TKrDictionaryItem item;
    item.Kind = AKind;
    item.Id = AId;
    const QString code = ACode.trimmed();
    // The precision comes from ADigits and pads without cutting: id 7 with 4 digits gives "0007",
    // id 12345 stays "12345".
    item.Code = code.isEmpty() ? Format(QStringLiteral("%.*d"), ADigits, AId) : KrUpperAscii(code);
    item.Name = AName.trimmed();
    return item;
}

// Largest-remainder split: 100.00 over three equal weights is 10000 grosze, 3333 each with one
// left over, and the tie gives it to the first line: 33.34, 33.33, 33.33.
QList<Currency> TKrSourceTools::SplitAmount(Currency AAmount, const QList<Currency>& AWeights)
{
    const qsizetype n = AWeights.size();
    QList<Currency> result(n);
    if (n == 0)
        return result;
    __int128 sum = 0;
    qsizetype largest = 0;
    for (qsizetype i = 0; i < n; ++i) {
        sum += AWeights.at(i).Raw();
        // The strict comparison keeps the earliest of equal magnitudes.
        if (KrAbs128(AWeights.at(i).Raw()) > KrAbs128(AWeights.at(largest).Raw()))
            largest = i;
    }
    if (sum == 0) {
        result[largest] = AAmount;
        return result;
    }
    constexpr std::int64_t rawPerGrosz = Currency::Scale / 100;
    const __int128 grosze = RoundedDivide(AAmount.Raw(), rawPerGrosz, TRoundingMode::HalfEven);
    // Share i is grosze * w_i / sum: whole part t_i toward zero, fraction rem_i / denominator.
    const __int128 denominator = KrAbs128(sum);
    // Moving the sign of the sum into the numerator keeps the denominator positive, so the
    // remainders of all lines compare directly even when weights are negative.
    const int sign = sum < 0 ? -1 : 1;
    std::vector<__int128> whole(static_cast<size_t>(n));
    std::vector<__int128> rem(static_cast<size_t>(n));
    __int128 remainder = grosze;
    for (qsizetype i = 0; i < n; ++i) {
        const __int128 numerator = grosze * AWeights.at(i).Raw() * sign;
        const auto k = static_cast<size_t>(i);
        whole[k] = numerator / denominator;
        rem[k] = numerator - whole[k] * denominator;
        remainder -= whole[k];
    }
    // One grosz at a time to the line whose fraction is the greatest (the smallest when taking back), the
    // earlier line on a tie; a heap keeps a long document from rescanning every line for every grosz.
    const int step = remainder >= 1 ? 1 : -1;
    // Orders the heap so that its top has the greatest step * rem, and the lower index on a tie;
    // with step -1 that is the smallest remainder.
    auto after = [&](size_t A, size_t B) {
        const __int128 a = step * rem[A];
        const __int128 b = step * rem[B];
        return a != b ? a < b : A > B;
    };
    std::vector<size_t> heap(whole.size());
    for (size_t i = 0; i < heap.size(); ++i)
        heap[i] = i;
    std::make_heap(heap.begin(), heap.end(), after);
    while (remainder != 0) {
        std::pop_heap(heap.begin(), heap.end(), after);
        const size_t pick = heap.back();
        whole[pick] += step;
        // Keeps numerator = whole * denominator + rem true, so a line that has just received a
        // grosz drops behind the others before it is pushed back.
        rem[pick] -= step * denominator;
        remainder -= step;
        std::push_heap(heap.begin(), heap.end(), after);
    }
    for (qsizetype i = 0; i < n; ++i)
        result[i] = Currency::FromRaw(static_cast<std::int64_t>(whole[static_cast<size_t>(i)] * rawPerGrosz));
    return result;
}

Currency TKrSourceTools::AmountAtRate(Currency AAmount, double ARate)
{
    if (ARate == 0)
        return AAmount;
    return RoundAmount(CurrencyTimesFactor(AAmount, ARate, TRoundingMode::HalfEven));
}

QString TKrSourceTools::DateText(TDateTime ADate)
{
    return ADate == 0 ? QString() : FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate);
}

bool TKrSourceTools::DateInRange(TDateTime ADate, TDateTime AFrom, TDateTime ATo)
{
    const TDateTime day = DateOf(ADate);
    // Both ends count, and the time of day is dropped first, so a document from the evening of the
    // last day is still inside.
    return day >= DateOf(AFrom) && day <= DateOf(ATo);
}

TDateTime TKrSourceTools::MonthEnd(int AYear, int AMonth)
{
    return EncodeDate(AYear, AMonth, QDate(AYear, AMonth, 1).daysInMonth());
}

// "Zażółć  GĘŚLĄ" becomes "zazolc gesla". The two tables are matched by position and must stay
// equally long and in the same order; capital Polish letters map straight to lower case.
QString TKrSourceTools::NormalizeText(const QString& AText)
{
    static const QString polish = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString latin = QStringLiteral("acelnoszzacelnoszz");
    const QString trimmed = AText.trimmed();
    QString out;
    out.reserve(trimmed.size());
    bool inSpace = false;
    for (QChar ch : trimmed) {
        if (ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u' ') {
            if (!inSpace)
                out += u' ';
            inSpace = true;
            continue;
        }
        inSpace = false;
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + (u'a' - u'A'));
        const qsizetype at = polish.indexOf(ch);
        out += at >= 0 ? latin.at(at) : ch;
    }
    return out.trimmed();
}

bool TKrSourceTools::ContainsAny(const QString& AText, const QStringList& AWords)
{
    for (const QString& word : AWords)
        if (!word.isEmpty() && AText.contains(word, Qt::CaseSensitive))
            return true;
    return false;
}

QString TKrSourceTools::CurrencyCode(const QString& ACode)
{
    const QString code = KrUpperAscii(ACode.trimmed());
    return code == QStringLiteral("PLN") ? QString() : code;
}

void TKrSourceTools::UpdateHash(TKrSourceDocument& ADocument)
{
    // Cleared first so that the fingerprint cannot depend on one left from an earlier call.
    ADocument.Hash.clear();
    ADocument.Hash = TKrSourceHash::Compute(ADocument);
}

TKrRateLookup TKrSourceTools::NbpRates(TDbConnection* AConnection)
{
    if (!AConnection)
        return {};
    return [AConnection](const QString& ACurrency, TDateTime ADay, double& ARate) {
        // Set before any early return, so a failed look-up leaves 0 and not the caller's old
        // value.
        ARate = 0;
        if (!TableExists(*AConnection, QStringLiteral("kurs_waluty")))
            return false;
        TExchangeRateRepository rates(AConnection);
        TExchangeRate found;
        if (!rates.FindLatestBefore(KrUpperAscii(ACurrency.trimmed()), DateOf(ADay), found) || found.Rate <= 0)
            return false;
        ARate = found.Rate;
        return true;
    };
}
