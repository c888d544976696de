/*
 * Turns indicator values from two sources, a semicolon-separated text and lists compiled into the
 * program, into the same TIndicatorValue records. Text goes from ReadFile through
 * ParseIndicatorFile, which checks each data line field by field and collects warnings, while
 * BuiltInIndicatorValues joins raw rows with interest rates derived from central bank rates. Both
 * paths build records with BuiltInValue, which marks them as catalog values. MergeIndicatorValues
 * lays one list over another, matching entries by the key of code and day. No state is kept
 * between calls.
 */
#include "refdata/indicators/uIndicatorFile.h"

#include "refdata/indicators/uIndicatorFileData.h"
#include "refdata/schemas/uXmlSchemaRepository.h"

#include <QHash>
#include <QSet>

namespace {

bool ParseIndicatorDay(const QString& AText, TDateTime& ADay)
{
    // The length checks demand zero-padded parts, so 2025-01-08 passes and 2025-1-8 fails;
    // QDate::isValid then drops days such as 2025-02-30. ADay is written only on success.
    const QStringList parts = AText.split(QLatin1Char('-'));
    if (parts.size() != 3 || parts[0].size() != 4 || parts[1].size() != 2 || parts[2].size() != 2)
        return false;
    bool okY = false, okM = false, okD = false;
    const int y = parts[0].toInt(&okY), m = parts[1].toInt(&okM), d = parts[2].toInt(&okD);
    if (!okY || !okM || !okD || !QDate::isValid(y, m, d))
        return false;
    ADay = EncodeDate(y, m, d);
    return true;
}

bool ParseIndicatorNumber(const QString& AText, Currency& AValue)
{
    QString s = AText.trimmed();
    // Ordinary, no-break and narrow no-break spaces may group thousands, and the comma becomes a
    // point: "4 666,00" is read as 4666.00. A text with both marks, such as "1.234,50", ends up
    // with two points and is refused.
    s.remove(QChar(0x0020));
    s.remove(QChar(0x00A0));
    s.remove(QChar(0x202F));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (s.isEmpty() || s.count(QLatin1Char('.')) > 1)
        return false;
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    // Currency keeps four decimal places, so a fifth would be rounded away without notice; the
    // text is refused instead.
    if (point >= 0 && s.size() - point - 1 > 4)
        return false;
    for (QChar c : s)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return false;
    double value = 0;
    if (!TryStrToFloat(s, value, TFormatSettings::Invariant()))
        return false;
    AValue = Currency::FromDouble(value);
    return true;
}

QString IndicatorFileDay(TDateTime ADay) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADay); }

TIndicatorValue BuiltInValue(const QString& ACode, TDateTime ADay, Currency AValue, const QString& AAct)
{
    TIndicatorValue v;
    v.Code = ACode;
    v.ValidFrom = ADay;
    v.Value = AValue;
    v.Source = TIndicatorSource::isCatalog;
    v.LegalAct = AAct;
    return v;
}

Currency Percent(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

QString RateNote(const QString& AKind, Currency ARate, const QString& AAct)
{
    const QString note = Format(QStringLiteral("%s %s%%"), AKind, FormatCurr(QStringLiteral("0.00"), ARate, IndicatorFormatSettings()));
    return AAct.isEmpty() ? note : AAct + QStringLiteral("; ") + note;
}

void AddStatutoryInterest(TIndicatorValues& AList, TDateTime ADay, Currency R, const QString& AAct)
{
    // With R = 5.75 the capital rate is 9.25 and the delay rate 11.25; the two maxima are twice
    // these, 18.50 and 22.50. All four share one note and one start day.
    const QString note = RateNote(QStringLiteral("Stopa referencyjna NBP"), R, AAct);
    const Currency capital = R + Percent("3.5"), delay = R + Percent("5.5");
    AList.push_back(BuiltInValue(QStringLiteral("ODSETKI_USTAWOWE"), ADay, capital, note));
    AList.push_back(BuiltInValue(QStringLiteral("ODSETKI_ZA_OPOZNIENIE"), ADay, delay, note));
    AList.push_back(BuiltInValue(QStringLiteral("ODSETKI_MAKSYMALNE"), ADay, capital * 2, note));
    AList.push_back(BuiltInValue(QStringLiteral("ODSETKI_MAKSYMALNE_ZA_OPOZNIENIE"), ADay, delay * 2, note));
}

void AddCommercialInterest(TIndicatorValues& AList, TDateTime ADay, Currency R, const QString& AAct)
{
    const QString note = RateNote(QStringLiteral("Stopa referencyjna NBP"), R, AAct);
    AList.push_back(BuiltInValue(QStringLiteral("ODSETKI_HANDLOWE"), ADay, R + Percent("10"), note));
    AList.push_back(BuiltInValue(QStringLiteral("ODSETKI_HANDLOWE_LECZNICZE"), ADay, R + Percent("8"), note));
}

void AddTaxArrearsInterest(TIndicatorValues& AList, TDateTime ADay, Currency L, const QString& AAct)
{
    // The base rate is twice L plus 2, but at least 8: L = 6.25 gives 14.50, with 7.25 as the
    // reduced and 21.75 as the raised rate. The floor takes effect once L drops below 3.
    const QString note = RateNote(QStringLiteral("Stopa lombardowa NBP"), L, AAct);
    // All fixed point with four places: the sums and halves are exact or rounded to four decimals.
    const Currency base = std::max(L * 2 + Percent("2"), Percent("8"));
    AList.push_back(BuiltInValue(QStringLiteral("ODSETKI_PODATKOWE"), ADay, base, note));
    AList.push_back(BuiltInValue(QStringLiteral("ODSETKI_PODATKOWE_OBNIZONE"), ADay,
                                 Currency::MulDiv(base, 1, 2, TRoundingMode::HalfAwayFromZero), note));
    AList.push_back(BuiltInValue(QStringLiteral("ODSETKI_PODATKOWE_PODWYZSZONE"), ADay,
                                 Currency::MulDiv(base, 3, 2, TRoundingMode::HalfAwayFromZero), note));
}

} // namespace

TIndicatorCatalogFile ParseIndicatorFile(const QString& AText, const QString& ASource)
{
    TIndicatorCatalogFile file;
    file.Source = ASource;
    QString text = AText;
    // trimmed() does not strip a byte order mark, so one left in place would make the header test
    // fail and drop the whole file.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // CRLF has to go first; replacing lone CR before it would turn each CRLF into two line ends
    // and throw off the line numbers in the warnings.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool header = false;
    QHash<QString, int> positions;
    for (int i = 0; i < lines.size(); ++i) {
        const int n = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (!header) {
            // Only the first column name is checked, in any letter case. Without it the layout is
            // unknown, so parsing stops with no values at all.
            if (!line.toLower().startsWith(QLatin1String("kod;"))) {
                file.Warnings.append(Format(QStringLiteral("wiersz %d: brak nagłówka „%s” - plik pominięty"), n, IndicatorFileHeader));
                return file;
            }
            header = true;
            continue;
        }
        QStringList fields = line.split(QLatin1Char(';'));
        // A legal act may itself contain semicolons: everything from the fourth field on is joined
        // again, so "K;2025-01-01;5;a;b" yields the act "a;b".
        if (fields.size() > 4) {
            const QString rest = fields.mid(3).join(QLatin1Char(';'));
            fields = fields.mid(0, 3);
            fields.append(rest);
        }
        if (fields.size() < 3) {
            file.Warnings.append(Format(QStringLiteral("wiersz %d: za mało pól (kod;obowiazuje_od;wartosc;akt_prawny)"), n));
            continue;
        }
        const QString code = NormalizeIndicatorCode(fields[0]);
        TIndicatorDefinition definition;
        if (!FindIndicatorDefinition(code, definition)) {
            file.Warnings.append(Format(QStringLiteral("wiersz %d: nieznany wskaźnik \"%s\" (nowsza wersja programu?)"), n, code));
            continue;
        }
        const QString dayText = fields[1].trimmed();
        TDateTime day = 0;
        if (!ParseIndicatorDay(dayText, day)) {
            file.Warnings.append(Format(QStringLiteral("wiersz %d: nieprawidłowa data \"%s\" (rrrr-mm-dd)"), n, dayText));
            continue;
        }
        Currency amount;
        if (!ParseIndicatorNumber(fields[2], amount)) {
            file.Warnings.append(Format(QStringLiteral("wiersz %d: nieprawidłowa wartość \"%s\""), n, fields[2].trimmed()));
            continue;
        }
        // The value is normalized before it is validated and keyed, so the check, the duplicate
        // search and the resulting record all see the same form.
        const TIndicatorValue value =
            BuiltInValue(code, day, amount, fields.size() > 3 ? fields[3].trimmed() : QString()).Normalized();
        QString error;
        if (!value.Validate(error)) {
            file.Warnings.append(Format(QStringLiteral("wiersz %d: %s"), n, error));
            continue;
        }
        const QString key = IndicatorValueKey(value.Code, value.ValidFrom);
        const auto found = positions.constFind(key);
        // The later line wins but takes the place of the earlier one, so the list holds a single
        // entry per code and day. The stored index stays valid because file.Values only grows.
        if (found != positions.constEnd()) {
            file.Values[size_t(*found)] = value;
            file.Warnings.append(Format(QStringLiteral("wiersz %d: powtórzona wartość %s od %s - obowiązuje ten wiersz"), n, value.Code,
                                        IndicatorFileDay(value.ValidFrom)));
        } else {
            positions.insert(key, int(file.Values.size()));
            file.Values.push_back(value);
        }
    }
    if (!header)
        file.Warnings.append(Format(QStringLiteral("brak nagłówka „%s” - plik pominięty"), IndicatorFileHeader));
    return file;
}

TIndicatorCatalogFile TIndicatorSchemaSource::ReadFile(TXmlSchemaRepository* ARepository, TDateTime ADay)
{
    if (!ARepository)
        return TIndicatorCatalogFile();
    TXmlSchemaFile file;
    if (!ARepository->FindMain(IndicatorFileStructure, ADay == 0 ? Date() : DateOf(ADay), file))
        return TIndicatorCatalogFile();
    return ParseIndicatorFile(file.Content, file.Description());
}

TIndicatorCatalogReader TIndicatorSchemaSource::Reader(TXmlSchemaRepository* ARepository)
{
    // The lambda holds the bare pointer, so the repository must outlive the reader. Passing 0
    // makes each call pick the file for the current day rather than the day the reader was made.
    return [ARepository] { return ReadFile(ARepository, 0); };
}

TDateTime IndicatorCatalogStart() { return EncodeDate(2025, 1, 1); }

TIndicatorValues BuiltInIndicatorValues()
{
    TIndicatorValues list;
    for (const TBuiltInIndicatorRow* r = BuiltInIndicatorRowsBegin(); r != BuiltInIndicatorRowsEnd(); ++r)
        list.push_back(BuiltInValue(QString::fromUtf16(r->Code), EncodeDate(r->Year, r->Month, r->Day),
                                    Currency::FromString(QString::fromLatin1(r->Value)), QString::fromUtf16(r->LegalAct)));
    const auto day = [](int Y, int M, int D) { return EncodeDate(Y, M, D); };
    // Each row opens a new rate from its day on. The three series are separate because their days
    // differ: the commercial ones change only on 1 January and 1 July, so the reference rate of
    // 5.00 from 3 July 2025 never enters them.
    const struct {
        TDateTime Day;
        const char* Rate;
        const char16_t* Act;
    } reference[] = {{day(2025, 1, 1), "5.75", u""}, {day(2025, 5, 8), "5.25", u""}, {day(2025, 7, 3), "5.00", u""},
                     {day(2025, 9, 4), "4.75", u""}, {day(2025, 10, 9), "4.50", u""}, {day(2025, 11, 6), "4.25", u""},
                     {day(2025, 12, 4), "4.00", u""}, {day(2026, 3, 5), "3.75", u"M.P. 2026 poz. 367"}},
      commercial[] = {{day(2025, 1, 1), "5.75", u""}, {day(2025, 7, 1), "5.25", u""}, {day(2026, 1, 1), "4.00", u""},
                      {day(2026, 7, 1), "3.75", u"M.P. 2026 poz. 642"}},
      lombard[] = {{day(2025, 1, 1), "6.25", u""}, {day(2025, 5, 8), "5.75", u""}, {day(2025, 7, 3), "5.50", u""},
                   {day(2025, 9, 4), "5.25", u""}, {day(2025, 10, 9), "5.00", u""}, {day(2025, 11, 6), "4.75", u""},
                   {day(2025, 12, 4), "4.50", u""}, {day(2026, 3, 5), "4.25", u"M.P. 2026 poz. 269"}};
    for (const auto& r : reference)
        AddStatutoryInterest(list, r.Day, Percent(r.Rate), QString::fromUtf16(r.Act));
    for (const auto& r : commercial)
        AddCommercialInterest(list, r.Day, Percent(r.Rate), QString::fromUtf16(r.Act));
    for (const auto& r : lombard)
        AddTaxArrearsInterest(list, r.Day, Percent(r.Rate), QString::fromUtf16(r.Act));
    return list;
}

TIndicatorValues MergeIndicatorValues(const TIndicatorValues& ABase, const TIndicatorValues& AOverriding)
{
    // Pointers into AOverriding spare copies and are used within this call only. insert() replaces
    // an equal key, so of duplicates in AOverriding the last one wins.
    QHash<QString, const TIndicatorValue*> overriding;
    for (const TIndicatorValue& v : AOverriding)
        overriding.insert(IndicatorValueKey(v.Code, v.ValidFrom), &v);
    QSet<QString> emitted;
    TIndicatorValues result;
    for (const TIndicatorValue& v : ABase) {
        const QString key = IndicatorValueKey(v.Code, v.ValidFrom);
        const auto found = overriding.constFind(key);
        if (found == overriding.constEnd()) {
            result.push_back(v);
            continue;
        }
        // Base A, B, C with an overriding B2 for B's key and a new D gives A, B2, C, D. The
        // emitted set lets an overriding value appear once, even when the base repeats its key;
        // base entries with no counterpart pass through as they are, repeats included.
        if (!emitted.contains(key)) {
            result.push_back(**found);
            emitted.insert(key);
        }
    }
    for (const TIndicatorValue& v : AOverriding) {
        const QString key = IndicatorValueKey(v.Code, v.ValidFrom);
        if (emitted.contains(key))
            continue;
        result.push_back(*overriding.value(key));
        emitted.insert(key);
    }
    return result;
}
