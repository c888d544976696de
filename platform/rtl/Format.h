#pragma once
// Text formatting with the rules of the original runtime library: Format ("%s %d %.2f ..."),
// FormatFloat/FormatCurr (patterns such as ",0.00"), FormatDateTime ("yyyy-mm-dd hh:nn:ss.zzz"),
// and the conversions between numbers and text. The default settings are Polish.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QChar>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <array>
#include <cstdint>
#include <type_traits>

struct TFormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u' '; // a null QChar means no grouping
    QChar DateSeparator = u'.';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString LongDateFormat = QStringLiteral("d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString CurrencyString = QStringLiteral("zł");
    int CurrencyFormat = 3;  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 8;   // 0..15 as in the original library; 8 is "-1 $"
    int CurrencyDecimals = 2;
    std::array<QString, 12> ShortMonthNames = {
        QStringLiteral("sty"), QStringLiteral("lut"), QStringLiteral("mar"), QStringLiteral("kwi"),
        QStringLiteral("maj"), QStringLiteral("cze"), QStringLiteral("lip"), QStringLiteral("sie"),
        QStringLiteral("wrz"), QStringLiteral("paź"), QStringLiteral("lis"), QStringLiteral("gru")};
    std::array<QString, 12> LongMonthNames = {
        QStringLiteral("styczeń"), QStringLiteral("luty"), QStringLiteral("marzec"), QStringLiteral("kwiecień"),
        QStringLiteral("maj"), QStringLiteral("czerwiec"), QStringLiteral("lipiec"), QStringLiteral("sierpień"),
        QStringLiteral("wrzesień"), QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień")};
    // Sunday first
    std::array<QString, 7> ShortDayNames = {
        QStringLiteral("niedz."), QStringLiteral("pon."), QStringLiteral("wt."), QStringLiteral("śr."),
        QStringLiteral("czw."), QStringLiteral("pt."), QStringLiteral("sob.")};
    std::array<QString, 7> LongDayNames = {
        QStringLiteral("niedziela"), QStringLiteral("poniedziałek"), QStringLiteral("wtorek"), QStringLiteral("środa"),
        QStringLiteral("czwartek"), QStringLiteral("piątek"), QStringLiteral("sobota")};

    // The default-constructed settings are the Polish ones.
    static TFormatSettings Polish();
    // English names, '.' decimals, ',' groups: for text read by other programs.
    static TFormatSettings Invariant();
};

// The program's settings (Polish).
const TFormatSettings& DefaultFormatSettings();

// A sentence whose last word ends in its own full stop ("sp. z o.o.") gets no second one: at the end of
// each line ".." becomes "." and "...." becomes "..."; an ellipsis stays as it is.
QString EndSentence(const QString& AText);
// ANext as the sentence after AText: AText's own closing mark (".", "!", "?", "…") is kept and no second full
// stop is added ("… spróbuj ponownie później. Sprawdź …"); otherwise AText gets one.
QString JoinSentences(const QString& AText, const QString& ANext);

// Format: "%" [index ":"] ["-"] [width] ["." precision] type, with types d u x e f g n m s p and "%%";
// index, width and precision may be "*" (taken from the arguments). A missing argument or one that
// does not suit its type raises EConvertError.
QString Format(const QString& AFormat, const QVariantList& AArgs);
QString Format(const QString& AFormat, const QVariantList& AArgs, const TFormatSettings& ASettings);

namespace ardeno::detail {
template <typename T>
QVariant ToFormatArg(const T& AValue)
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return QVariant(AValue);
    else if constexpr (std::is_integral_v<U> && std::is_signed_v<U> && sizeof(U) <= 4)
        return QVariant(static_cast<int>(AValue));
    else if constexpr (std::is_integral_v<U> && std::is_unsigned_v<U> && sizeof(U) <= 4)
        return QVariant(static_cast<uint>(AValue));
    else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>)
        return QVariant(static_cast<qlonglong>(AValue));
    else if constexpr (std::is_integral_v<U>)
        return QVariant(static_cast<qulonglong>(AValue));
    else if constexpr (std::is_floating_point_v<U>)
        return QVariant(static_cast<double>(AValue));
    else if constexpr (std::is_same_v<U, Currency> || std::is_same_v<U, QVariant>)
        return QVariant::fromValue(AValue);
    else if constexpr (std::is_convertible_v<const T&, QString>)
        return QVariant(QString(AValue));
    else
        return QVariant::fromValue(AValue);
}
template <typename... Args>
constexpr bool IsSingleVariantList = sizeof...(Args) == 1 && (std::is_same_v<std::remove_cvref_t<Args>, QVariantList> && ...);
template <typename... Args>
constexpr bool StartsWithSettings = false;
template <typename First, typename... Rest>
constexpr bool StartsWithSettings<First, Rest...> = std::is_same_v<std::remove_cvref_t<First>, TFormatSettings>;
} // namespace ardeno::detail

// Convenience: Format("%s: %d", name, count).
template <typename... Args>
    requires(!ardeno::detail::IsSingleVariantList<Args...> && !ardeno::detail::StartsWithSettings<Args...>)
QString Format(const QString& AFormat, const Args&... AArgs)
{
    return Format(AFormat, QVariantList{ardeno::detail::ToFormatArg(AArgs)...});
}

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

QString FloatToStrF(double AValue, TFloatFormat AFormat, int APrecision, int ADigits,
                    const TFormatSettings& ASettings = DefaultFormatSettings());
// Shortest general form with 15 significant digits: 0.1 -> "0,1", 1e20 -> "1E20".
QString FloatToStr(double AValue, const TFormatSettings& ASettings = DefaultFormatSettings());
QString CurrToStr(Currency AValue, const TFormatSettings& ASettings = DefaultFormatSettings());

// Patterns: 0 # . , E+ E- e+ e- ; (positive;negative;zero sections), 'text' and "text" literals.
// Rounds decimal-exactly, half away from zero: FormatFloat("0.00", 1.005) gives "1,01".
QString FormatFloat(const QString& AFormat, double AValue, const TFormatSettings& ASettings = DefaultFormatSettings());
QString FormatCurr(const QString& AFormat, Currency AValue, const TFormatSettings& ASettings = DefaultFormatSettings());
// An amount as windows and messages show it: grouped, with grosze ("1 234,56").
QString FormatAmount(Currency AValue);

// Tokens (any case): c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt
// am/pm a/p ampm, / and : (separators of the settings), 'text' and "text" literals.
QString FormatDateTime(const QString& AFormat, TDateTime AValue, const TFormatSettings& ASettings = DefaultFormatSettings());
QString DateToStr(TDateTime AValue, const TFormatSettings& ASettings = DefaultFormatSettings());
QString DateTimeToStr(TDateTime AValue, const TFormatSettings& ASettings = DefaultFormatSettings());

// Text to number: blanks around are allowed; the decimal separator is that of the settings.
double StrToFloat(const QString& AText, const TFormatSettings& ASettings = DefaultFormatSettings());
bool TryStrToFloat(const QString& AText, double& AValue, const TFormatSettings& ASettings = DefaultFormatSettings());
// Decimal, or hexadecimal with "$" or "0x"; raises EConvertError outside the range.
int StrToInt(const QString& AText);
bool TryStrToInt(const QString& AText, int& AValue);
std::int64_t StrToInt64(const QString& AText);
bool TryStrToInt64(const QString& AText, std::int64_t& AValue);
int StrToIntDef(const QString& AText, int ADefault);
QString IntToStr(std::int64_t AValue);
QString IntToHex(std::uint64_t AValue, int ADigits);
