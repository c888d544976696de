#include "ledger/cit/uKrCit8.h"

#include "ledger/cit/uKrCit8Positions.h"
#include "ledger/core/uKrEnumInfo.h"
#include "platform/rtl/AsciiJson.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/JsonMembers.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace {

const TKrEnumInfo<TKrCit8State, 5, EKrCit8Error> States{
    1, {"Robocze", "Gotowe do wysyłki", "Wysłane", "Przyjęte (UPO)", "Odrzucone"},
    "Nieznany kod stanu zeznania CIT-8: %d."};
const TKrEnumInfo<TKrCit8Purpose, 2, EKrCit8Error> Purposes{
    1, {"Złożenie zeznania", "Korekta zeznania"}, "Nieznany cel złożenia zeznania CIT-8: %d."};

const QString MainCode = QStringLiteral("CIT-8");
const QString Host = QStringLiteral("http://crd.gov.pl");

bool Same(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

TKrCit8Positions MakeKrCit8Positions(std::span<const TKrCit8PositionDef> ARows)
{
    TKrCit8Positions result;
    result.reserve(static_cast<qsizetype>(ARows.size()));
    for (const TKrCit8PositionDef& row : ARows)
        result.append({QString::fromLatin1(row.Name), KrCit8PositionKindOf(row.Kind), QString::fromUtf8(row.Caption)});
    return result;
}

// The advance cells get the month and column captions; the rest keeps the form's texts.
TKrCit8Positions MakeKrCit8MainPositions(std::span<const TKrCit8PositionDef> ARows)
{
    static const char* const columns[] = {"należna zaliczka", "należny podatek z art. 24b",
                                          "zapłacony podatek z art. 24b", "zaliczka zapłacona"};
    TKrCit8Positions result = MakeKrCit8Positions(ARows);
    static const QRegularExpression number(QStringLiteral("^P_(\\d+)$"));
    for (TKrCit8Position& p : result) {
        const QRegularExpressionMatch m = number.match(p.Name);
        if (!m.hasMatch())
            continue;
        const int n = m.captured(1).toInt();
        if (n < 151 || n > 246)
            continue;
        const int index = n - 151;
        const int month = 6 * (index / 24) + (index % 24) % 6 + 1;
        const QString column = QString::fromUtf8(columns[(index % 24) / 6]);
        p.Caption = month == 24
                        ? Format(QStringLiteral("Razem - %s"), column)
                        : Format(QString::fromUtf8("Miesiąc %d roku podatkowego (kwartał: 3, 6, 9, 12...) - %s"), month, column);
    }
    return result;
}

// What a part is in every version of the form.
struct TPartDef {
    const char* Code;
    const char* Caption;
    const char* ElementName;
    const char* Prefix;
    const char* FormCode;
    bool HasPeriod;
    const char* Flag;
    const TVersionedPositions* Positions;
};

const TPartDef PartDefs[] = {
    {"CIT-8", "Zeznanie CIT-8", "Deklaracja", "", "CIT-8", true, "", &KrCit8MainPositions},
    {"CIT/M", "Minimalny podatek dochodowy (CIT/M)", "Zalacznik_CIT_M", "czm", "CIT/M", true, "P_37", &KrCit8CitMPositions},
    {"CIT-8/O", "Odliczenia od dochodu i od podatku (CIT-8/O)", "Zalacznik_CIT-8_O", "cz8o", "CIT-8/O", true, "P_40",
     &KrCit8Cit8OPositions},
    {"CIT/BR", "Ulga badawczo-rozwojowa (CIT/BR)", "Zalacznik_CIT_BR", "czbr", "CIT/BR", true, "P_42",
     &KrCit8CitBrPositions},
    {"ORD-ZU", "Uzasadnienie przyczyn korekty (ORD-ZU)", "Zalacznik_ORD-ZU", "zzu", "ORD-ZU", false, "",
     &KrCit8OrdZuPositions},
};
constexpr int Cit8PartCount = static_cast<int>(std::size(PartDefs));

// What a part is in one version: its schema's namespace (below the host), system code, schema version and variant.
struct TCit8PartVersionDef {
    const char* Path;
    const char* SystemCode;
    const char* SchemaVersion;
    qint32 Variant;
};

// A version of the form: its variant, main schema, the tax years it serves (to 0: still in force), its parts in
// the order of PartDefs.
struct TCit8VersionDef {
    qint32 Variant;
    const char* MainSchema;
    int FromYear;
    int ToYear;
    TCit8PartVersionDef Parts[Cit8PartCount];
};

const TCit8VersionDef Cit8FormVersions[] = {
    {34, "CIT-8(34)_v1-0E.xsd", 2025, 2025,
     {{"/wzor/2026/01/07/14112/", "CIT-8 (34)", "1-0E", 34},
      {"/xml/schematy/dziedzinowe/mf/2024/01/12/eD/CITM/", "CIT/M (2)", "1-0E", 2},
      {"/xml/schematy/dziedzinowe/mf/2025/12/30/eD/CIT8O/", "CIT8/O (20)", "1-0E", 20},
      {"/xml/schematy/dziedzinowe/mf/2024/02/05/eD/CITBR/", "CIT/BR (10)", "2-0E", 10},
      {"/xml/schematy/dziedzinowe/mf/2022/09/13/eD/ORDZU/", "ORD-ZU (3)", "10-0E", 3}}},
    {35, "CIT-8(35)_v1-0E.xsd", 2026, 0,
     {{"/wzor/2026/10/16/14409/", "CIT-8 (35)", "1-0E", 35},
      {"/xml/schematy/dziedzinowe/mf/2026/10/01/eD/CITM/", "CIT/M (2)", "2-0E", 2},
      {"/xml/schematy/dziedzinowe/mf/2026/10/01/eD/CIT8O/", "CIT8/O (20)", "2-0E", 20},
      {"/xml/schematy/dziedzinowe/mf/2026/10/01/eD/CITBR/", "CIT/BR (10)", "3-0E", 10},
      {"/xml/schematy/dziedzinowe/mf/2026/08/28/eD/ORDZU/", "ORD-ZU (3)", "12-0E", 3}}},
};

TKrCit8Part MakeKrCit8Part(const TPartDef& ADef, const TCit8PartVersionDef& AVersion, TKrCit8Positions APositions)
{
    TKrCit8Part p;
    p.Code = QString::fromLatin1(ADef.Code);
    p.Caption = QString::fromUtf8(ADef.Caption);
    p.ElementName = QString::fromLatin1(ADef.ElementName);
    p.Prefix = QString::fromLatin1(ADef.Prefix);
    p.Namespace = Host + QString::fromLatin1(AVersion.Path);
    p.FormCode = QString::fromLatin1(ADef.FormCode);
    p.SystemCode = QString::fromLatin1(AVersion.SystemCode);
    p.SchemaVersion = QString::fromLatin1(AVersion.SchemaVersion);
    p.Variant = AVersion.Variant;
    p.HasPeriod = ADef.HasPeriod;
    p.Flag = QString::fromLatin1(ADef.Flag);
    p.Positions = std::move(APositions);
    return p;
}

TKrCit8Form BuildForm(const TCit8VersionDef& AVersion)
{
    TKrCit8Form f;
    f.Name = Format(QStringLiteral("CIT-8 (%d)"), AVersion.Variant);
    f.SchemaDir = Format(QStringLiteral("CIT-8_%d"), AVersion.Variant);
    f.MainSchema = QString::fromLatin1(AVersion.MainSchema);
    f.EtdNamespace = Host + QStringLiteral("/xml/schematy/dziedzinowe/mf/2022/09/13/eD/DefinicjeTypy/");
    f.PeriodFrom = EncodeDate(AVersion.FromYear, 1, 1);
    f.PeriodTo = AVersion.ToYear == 0 ? 0 : EncodeDate(AVersion.ToYear, 12, 31);
    for (int i = 0; i < Cit8PartCount; ++i) {
        const std::vector<TKrCit8PositionDef> rows = PartDefs[i].Positions->Positions(AVersion.Variant);
        TKrCit8Positions positions = i == 0 ? MakeKrCit8MainPositions(rows) : MakeKrCit8Positions(rows);
        f.Parts.append(MakeKrCit8Part(PartDefs[i], AVersion.Parts[i], std::move(positions)));
    }
    return f;
}

const TKrCit8Forms& BuildKrCit8Forms()
{
    static const TKrCit8Forms forms = [] {
        TKrCit8Forms r;
        for (const TCit8VersionDef& v : Cit8FormVersions)
            r.append(BuildForm(v));
        return r;
    }();
    return forms;
}

// "-12.5", "3", ".5": a sign, digits and one point; the decimals it holds beyond trailing zeros.
bool ReadFixed(const QString& AText, Currency& AAmount, int& ADecimals)
{
    static const QRegularExpression fixed(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!fixed.match(AText).hasMatch())
        return false;
    const qsizetype point = AText.indexOf(QLatin1Char('.'));
    QString fraction = point < 0 ? QString() : AText.mid(point + 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    ADecimals = static_cast<int>(fraction.size());
    if (ADecimals > 4)
        return true; // refused by the caller for its decimals; its value is not needed
    return Currency::TryFromString(AText, AAmount);
}

// The user's short date format (day, month and year in its order, its separator), then yyyy-mm-dd.
bool ReadDate(const QString& AText, QDate& ADate)
{
    const TFormatSettings& settings = DefaultFormatSettings();
    const QStringList parts = AText.split(settings.DateSeparator);
    if (parts.size() == 3) {
        const QString format = settings.ShortDateFormat.toLower();
        const qsizetype d = format.indexOf(QLatin1Char('d'));
        const qsizetype m = format.indexOf(QLatin1Char('m'));
        const qsizetype y = format.indexOf(QLatin1Char('y'));
        if (d >= 0 && m >= 0 && y >= 0) {
            auto order = [&](qsizetype APos) { return (APos > d) + (APos > m) + (APos > y); };
            bool okD = false, okM = false, okY = false;
            const int day = parts[order(d)].trimmed().toInt(&okD);
            const int month = parts[order(m)].trimmed().toInt(&okM);
            int year = parts[order(y)].trimmed().toInt(&okY);
            if (okD && okM && okY) {
                if (parts[order(y)].trimmed().size() <= 2)
                    year += 2000;
                ADate = QDate(year, month, day);
                if (ADate.isValid())
                    return true;
            }
        }
    }
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    const QRegularExpressionMatch match = iso.match(AText);
    if (!match.hasMatch())
        return false;
    ADate = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return ADate.isValid();
}

} // namespace

// ---- Templates ----

bool TKrCit8Form::Covers(TDateTime ADate) const
{
    const TDateTime day = DateOf(ADate);
    return HasParts() && day >= PeriodFrom && (PeriodTo == 0 || PeriodTo >= day);
}

QString TKrCit8Form::PeriodCaption() const
{
    QString text = QStringLiteral("od ") + KrCit8DateText(PeriodFrom);
    if (PeriodTo != 0)
        text += QStringLiteral(" do ") + KrCit8DateText(PeriodTo);
    return text;
}

const TKrCit8Part& TKrCit8Form::MainPart() const
{
    if (Parts.isEmpty())
        throw EKrCit8Error(QString::fromUtf8("Wzór zeznania CIT-8 bez formularza głównego."));
    return Parts.first();
}

int TKrCit8Form::IndexOfPart(const QString& ACode) const
{
    return IndexOfKrCit8Part(Parts, ACode);
}

const TKrCit8Part& TKrCit8Form::Part(const QString& ACode) const
{
    const int i = IndexOfPart(ACode);
    if (i < 0)
        throw EKrCit8Error(Format(QString::fromUtf8("Wzór %s nie ma części %s."), Name, ACode));
    return Parts[i];
}

bool TKrCit8Form::FindPosition(const QString& APartCode, const QString& AName, TKrCit8Position& APosition) const
{
    const int part = IndexOfPart(APartCode);
    if (part < 0)
        return false;
    const int i = IndexOfKrCit8Position(Parts[part].Positions, AName);
    if (i < 0)
        return false;
    APosition = Parts[part].Positions[i];
    return true;
}

TKrCit8Forms KrCit8Forms()
{
    return BuildKrCit8Forms();
}

bool KrCit8FormForDate(TDateTime ADate, TKrCit8Form& AForm)
{
    for (const TKrCit8Form& f : BuildKrCit8Forms())
        if (f.Covers(ADate)) {
            AForm = f;
            return true;
        }
    return false;
}

bool KrCit8FormByName(const QString& AName, TKrCit8Form& AForm)
{
    for (const TKrCit8Form& f : BuildKrCit8Forms())
        if (Same(f.Name, AName)) {
            AForm = f;
            return true;
        }
    return false;
}

QString KrCit8NoFormText(TDateTime ADate)
{
    int first = std::numeric_limits<int>::max();
    for (const TKrCit8Form& f : BuildKrCit8Forms())
        first = std::min(first, ToQDate(f.PeriodFrom).year());
    return Format(QString::fromUtf8("Brak wzoru zeznania CIT-8 dla roku podatkowego od %s - program obsługuje wzory "
                                    "dla lat podatkowych od %d r."),
                  KrCit8DateText(ADate), first);
}

QString KrCit8AdvanceKey(int AMonth, int AColumn)
{
    if (AMonth < 1 || AMonth > 24 || AColumn < 0 || AColumn > 3)
        throw EKrCit8Error(Format(QStringLiteral("Niepoprawny miesiąc (%d) albo kolumna (%d) zaliczek CIT-8."), AMonth,
                                  AColumn));
    return QStringLiteral("P_") + QString::number(151 + 24 * ((AMonth - 1) / 6) + 6 * AColumn + (AMonth - 1) % 6);
}

TKrCit8PositionKind KrCit8PositionKindOf(char ALetter)
{
    switch (ALetter) {
    case 'A': return c8kAmount;
    case 'C': return c8kWhole;
    case 'W': return c8kChoice;
    case 'N': return c8kNumber;
    case 'D': return c8kDate;
    default: return c8kText;
    }
}

QString KrCit8PositionKindCaption(TKrCit8PositionKind AKind)
{
    switch (AKind) {
    case c8kAmount: return QString::fromUtf8("Kwota (zł, gr)");
    case c8kWhole: return QString::fromUtf8("Kwota (pełne zł)");
    case c8kChoice: return QString::fromUtf8("Wybór");
    case c8kNumber: return QStringLiteral("Liczba");
    case c8kDate: return QStringLiteral("Data");
    case c8kText: break;
    }
    return QStringLiteral("Tekst");
}

bool KrCit8IsAmountKind(TKrCit8PositionKind AKind)
{
    return AKind == c8kAmount || AKind == c8kWhole;
}

int IndexOfKrCit8Position(const TKrCit8Positions& APositions, const QString& AName)
{
    for (int i = 0; i < APositions.size(); ++i)
        if (Same(APositions[i].Name, AName))
            return i;
    return -1;
}

int IndexOfKrCit8Part(const TKrCit8Parts& AParts, const QString& ACode)
{
    for (int i = 0; i < AParts.size(); ++i)
        if (Same(AParts[i].Code, ACode))
            return i;
    return -1;
}

// ---- Values ----

int IndexOfKrCit8Value(const TKrCit8Values& AValues, const QString& AKey)
{
    for (int i = 0; i < AValues.size(); ++i)
        if (Same(AValues[i].Key, AKey))
            return i;
    return -1;
}

bool KrCit8HasValue(const TKrCit8Values& AValues, const QString& AKey)
{
    return IndexOfKrCit8Value(AValues, AKey) >= 0;
}

QString KrCit8ValueOf(const TKrCit8Values& AValues, const QString& AKey)
{
    const int i = IndexOfKrCit8Value(AValues, AKey);
    return i < 0 ? QString() : AValues[i].Value;
}

Currency KrCit8AmountOf(const TKrCit8Values& AValues, const QString& AKey)
{
    Currency amount;
    int decimals = 0;
    if (!ReadFixed(KrCit8ValueOf(AValues, AKey).trimmed(), amount, decimals) || decimals > 4)
        return {};
    return amount;
}

void KrCit8SetValue(TKrCit8Values& AValues, const QString& AKey, const QString& AValue)
{
    const int i = IndexOfKrCit8Value(AValues, AKey);
    if (AValue.isEmpty()) {
        if (i >= 0)
            AValues.removeAt(i);
        return;
    }
    if (i >= 0)
        AValues[i].Value = AValue;
    else
        AValues.append({AKey, AValue});
}

void KrCit8SetAmount(TKrCit8Values& AValues, const QString& AKey, Currency AAmount, bool AWhole)
{
    KrCit8SetValue(AValues, AKey, KrCit8FormatAmount(AAmount, AWhole));
}

void KrCit8SetInteger(TKrCit8Values& AValues, const QString& AKey, qint32 AValue)
{
    KrCit8SetValue(AValues, AKey, QString::number(AValue));
}

void KrCit8ClearValue(TKrCit8Values& AValues, const QString& AKey)
{
    KrCit8SetValue(AValues, AKey, QString());
}

QString KrCit8ValueKey(const QString& APartCode, const QString& AName)
{
    return Same(APartCode, MainCode) ? AName : APartCode + QLatin1Char('.') + AName;
}

bool KrCit8IsHeaderKey(const QString& AKey)
{
    return AKey.startsWith(QStringLiteral("Naglowek."), Qt::CaseInsensitive)
           || AKey.startsWith(QStringLiteral("Podmiot."), Qt::CaseInsensitive);
}

bool KrCit8SplitKey(const QString& AKey, QString& APartCode, QString& AName)
{
    APartCode.clear();
    AName.clear();
    if (KrCit8IsHeaderKey(AKey))
        return false;
    const qsizetype dot = AKey.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        APartCode = MainCode;
        AName = AKey;
    } else {
        APartCode = AKey.left(dot);
        AName = AKey.mid(dot + 1);
    }
    return !AName.isEmpty();
}

QString KrCit8FormatAmount(Currency AAmount, bool AWhole)
{
    return AWhole ? RoundToZloty(AAmount).ToPlainString(0) : AAmount.ToPlainString(2);
}

QString KrCit8DateText(TDateTime ADate)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate);
}

bool KrCit8ParseValue(TKrCit8PositionKind AKind, const QString& AText, QString& AValue, QString& AError)
{
    AValue.clear();
    AError.clear();
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return true;
    if (KrCit8IsAmountKind(AKind)) {
        QString plain = text;
        plain.remove(QLatin1Char(' '));
        plain.remove(QChar(0x00A0));
        plain.replace(QLatin1Char(','), QLatin1Char('.'));
        Currency amount;
        int decimals = 0;
        if (!ReadFixed(plain, amount, decimals))
            AError = Format(QString::fromUtf8("„%s” nie jest kwotą."), text);
        else if (decimals <= 4 && amount < Currency())
            AError = QString::fromUtf8("Kwota nie może być ujemna.");
        else if (decimals > 4 && plain.startsWith(QLatin1Char('-')))
            AError = QString::fromUtf8("Kwota nie może być ujemna.");
        else if (AKind == c8kWhole && decimals > 0)
            AError = QString::fromUtf8("Pozycja w pełnych złotych - bez groszy.");
        else if (decimals > 2)
            AError = QString::fromUtf8("Kwota z dokładnością do groszy.");
        else
            AValue = KrCit8FormatAmount(amount, AKind == c8kWhole);
    } else if (AKind == c8kChoice || AKind == c8kNumber) {
        static const QRegularExpression digits(QStringLiteral("^\\+?\\d+$"));
        bool ok = false;
        const qint64 n = digits.match(text).hasMatch() && text.size() <= 12 ? text.toLongLong(&ok) : 0;
        if (ok && n <= std::numeric_limits<qint32>::max())
            AValue = QString::number(n);
        else
            AError = Format(QString::fromUtf8("„%s” nie jest liczbą całkowitą nieujemną."), text);
    } else if (AKind == c8kDate) {
        QDate date;
        if (ReadDate(text, date))
            AValue = date.toString(QStringLiteral("yyyy-MM-dd"));
        else
            AError = Format(QString::fromUtf8("„%s” nie jest datą."), text);
    } else if (text.size() > 3500) {
        AError = QString::fromUtf8("Tekst może mieć najwyżej 3500 znaków.");
    } else {
        AValue = text;
    }
    return AError.isEmpty();
}

// ---- Returns ----

TKrCit8Return InitKrCit8Return(qint32 ACompanyId, qint32 AYearId, const QString& AFormName, TDateTime AFirstDay,
                               TDateTime ALastDay)
{
    TKrCit8Return r;
    r.CompanyId = ACompanyId;
    r.YearId = AYearId;
    r.FormName = AFormName;
    r.DateFrom = DateOf(AFirstDay);
    r.DateTo = DateOf(ALastDay);
    return r;
}

bool TKrCit8Return::IsManual(const QString& AKey) const
{
    return Manual.contains(AKey, Qt::CaseInsensitive);
}

void TKrCit8Return::SetManual(const QString& AKey, bool AMarked)
{
    Manual.removeIf([&AKey](const QString& AItem) { return Same(AItem, AKey); });
    if (AMarked)
        Manual.append(AKey);
}

void TKrCit8Return::SetManualValue(const QString& AKey, const QString& AValue)
{
    KrCit8SetValue(Values, AKey, AValue);
    SetManual(AKey, !AValue.isEmpty());
}

Currency TKrCit8Return::TaxDue() const
{
    return KrCit8AmountOf(Values, QStringLiteral("P_148"));
}

Currency TKrCit8Return::TaxToPay() const
{
    return KrCit8AmountOf(Values, QStringLiteral("P_259"));
}

Currency TKrCit8Return::Overpayment() const
{
    return KrCit8AmountOf(Values, QStringLiteral("P_260"));
}

QString TKrCit8Return::Caption() const
{
    return KrCit8PurposeCaption(Purpose) + QLatin1Char(' ') + FormName;
}

bool TKrCit8Return::IsSubmitted() const
{
    return State == c8sSent || State == c8sAccepted;
}

QString TKrCit8Return::ValuesJson() const
{
    QString json = QStringLiteral("{\"wartosci\":{");
    for (int i = 0; i < Values.size(); ++i) {
        if (i > 0)
            json += QLatin1Char(',');
        json += AsciiJsonString(Values[i].Key) + QLatin1Char(':') + AsciiJsonString(Values[i].Value);
    }
    json += QStringLiteral("},\"reczne\":[");
    for (int i = 0; i < Manual.size(); ++i) {
        if (i > 0)
            json += QLatin1Char(',');
        json += AsciiJsonString(Manual[i]);
    }
    json += QStringLiteral("]}");
    return json;
}

void TKrCit8Return::LoadValuesJson(const QString& AText)
{
    Values.clear();
    Manual.clear();
    if (AText.trimmed().isEmpty())
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(AText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw EKrCit8Error(QStringLiteral("Niepoprawne dane zeznania CIT-8 w bazie (JSON)."));
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("wartosci")).isObject()) {
        // The parsed object keeps the last of repeated members; its members are read in the text's order.
        QString values;
        for (const auto& [key, text] : JsonMembersInOrder(AText))
            if (key == QStringLiteral("wartosci"))
                values = text;
        for (const auto& [key, text] : JsonMembersInOrder(values))
            KrCit8SetValue(Values, key, JsonValueOfText(text).toVariant().toString());
    }
    const QJsonValue manual = root.value(QStringLiteral("reczne"));
    if (manual.isArray())
        for (const QJsonValue& item : manual.toArray())
            Manual.append(item.toVariant().toString());
}

int IndexOfKrCit8Return(const TKrCit8Returns& AReturns, qint32 AId)
{
    for (int i = 0; i < AReturns.size(); ++i)
        if (AReturns[i].Id == AId)
            return i;
    return -1;
}

int KrCit8StateToDb(TKrCit8State AValue) { return States.ToDb(AValue); }
TKrCit8State KrCit8StateFromDb(int ACode) { return States.FromDb(ACode); }
QString KrCit8StateCaption(TKrCit8State AValue) { return States.Caption(AValue); }
bool KrCit8StateEditable(TKrCit8State AValue)
{
    return AValue == c8sDraft || AValue == c8sReady || AValue == c8sRejected;
}
int KrCit8PurposeToDb(TKrCit8Purpose AValue) { return Purposes.ToDb(AValue); }
TKrCit8Purpose KrCit8PurposeFromDb(int ACode) { return Purposes.FromDb(ACode); }
QString KrCit8PurposeCaption(TKrCit8Purpose AValue) { return Purposes.Caption(AValue); }

// ---- Findings ----

void AddKrCit8Error(TKrCit8Issues& AIssues, const QString& AText)
{
    AIssues.append({true, AText});
}

void AddKrCit8Warning(TKrCit8Issues& AIssues, const QString& AText)
{
    AIssues.append({false, AText});
}

bool KrCit8HasErrors(const TKrCit8Issues& AIssues)
{
    for (const TKrCit8Issue& i : AIssues)
        if (i.IsError)
            return true;
    return false;
}

QStringList KrCit8IssueKinds(const TKrCit8Issues& AIssues)
{
    QStringList r;
    for (const TKrCit8Issue& i : AIssues)
        r << (i.IsError ? QString::fromUtf8("Błąd") : QStringLiteral("Uwaga"));
    return r;
}

QStringList KrCit8IssueTexts(const TKrCit8Issues& AIssues)
{
    QStringList r;
    for (const TKrCit8Issue& i : AIssues)
        r << i.Text;
    return r;
}
