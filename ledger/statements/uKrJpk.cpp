/*
 * Holds the value-level rules of the JPK files: the key/value data and its JSON form, the stored
 * codes of states and purposes, and the lists of files, parties and findings. Lookups by key go
 * through KrJpkValueIndex, and loading, amounts and plain values are stored through KrJpkSetValue,
 * so the rules on key case and empty values sit in one place. The functions keep no state between
 * calls; the caller owns the lists they change.
 */
#include "ledger/statements/uKrJpk.h"

#include "ledger/core/uKrAccess.h"
#include "platform/rtl/AsciiJson.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/JsonMembers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Folds A to Z by adding 32, so 'P' (80) equals 'p' (112). Other letters must match exactly: "Ł"
// and "ł" make two different keys.
bool SameJpkKey(const QString& A, const QString& B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A[i].unicode();
        char16_t b = B[i].unicode();
        if (a >= u'A' && a <= u'Z')
            a = static_cast<char16_t>(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = static_cast<char16_t>(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

bool StartsWithJpkKey(const QString& AKey, const QString& APrefix)
{
    // The length test comes first because left() of a shorter key would return the whole key;
    // SameJpkKey then compares two texts of equal length.
    return AKey.size() >= APrefix.size() && SameJpkKey(AKey.left(APrefix.size()), APrefix);
}

} // namespace

// ---- The record's data ----

TKrJpkFile TKrJpkFile::New(qint32 ACompanyId, qint32 AYearId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrJpkFile f;
    f.CompanyId = ACompanyId;
    f.YearId = AYearId;
    f.DateFrom = DateOf(ADateFrom);
    f.DateTo = DateOf(ADateTo);
    f.Structure = QStringLiteral("JPK_KR_PD");
    return f;
}

// The object is put together by hand so that the pairs keep the order of Data; a QJsonObject would
// sort them by key. No pairs give "{}".
QString TKrJpkFile::DataJson() const
{
    QString json = QStringLiteral("{");
    for (qsizetype i = 0; i < Data.size(); ++i) {
        if (i > 0)
            json += QLatin1Char(',');
        json += AsciiJsonString(Data[i].Key) + QLatin1Char(':') + AsciiJsonString(Data[i].Value);
    }
    return json + QLatin1Char('}');
}

// The text is read twice: QJsonDocument proves that it is a valid object, then JsonMembersInOrder
// gives the members in their written order. Data is cleared first, so a blank or refused text
// leaves it empty.
void TKrJpkFile::LoadDataJson(const QString& AText)
{
    Data.clear();
    if (AText.trimmed().isEmpty())
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(AText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw EKrJpkError(QStringLiteral("Niepoprawne dane pliku JPK w bazie (JSON)."));
    for (const auto& [key, text] : JsonMembersInOrder(AText)) {
        const QJsonValue value = JsonValueOfText(text);
        // A string is stored unquoted, a null becomes empty and so adds no pair, and anything else
        // keeps its JSON text, so a number 1.50 stays "1.50". Keys that differ in case only fall
        // together: {"a":"1","A":"2"} loads as one pair, a = 2.
        KrJpkSetValue(Data, key, value.isString() ? value.toString() : value.isNull() ? QString() : text);
    }
}

// ---- Rights ----

TKrJpkAccess TKrJpkAccess::ForUser(const TUser& AUser)
{
    TKrJpkAccess a;
    a.UserName = AUser.DisplayName();
    a.Jpk = AUser.PermissionsFor(KrFunctionJpk);
    return a;
}

// ---- States and purposes ----

int KrJpkStateCode(TKrJpkState AState) { return static_cast<int>(AState) + 1; }

TKrJpkState KrJpkStateFromCode(int ACode)
{
    // The range is tested before the cast, because a cast alone would accept any number. Code 1
    // becomes ordinal 0 and code 4 ordinal 3.
    if (ACode < 1 || ACode > 4)
        throw EKrJpkError(Format(QStringLiteral("Nieznany kod stanu pliku JPK: %d."), ACode));
    return static_cast<TKrJpkState>(ACode - 1);
}

QString KrJpkStateText(TKrJpkState AState)
{
    switch (AState) {
    case kjsCreated: return QStringLiteral("Utworzony");
    case kjsSent: return QString::fromUtf8("Wysłany");
    case kjsAccepted: return QString::fromUtf8("Przyjęty (UPO)");
    case kjsRejected: return QStringLiteral("Odrzucony");
    }
    // Reached by a value that matches none of the cases above; it gets an empty text, not an
    // exception.
    return {};
}

bool KrJpkStateEditable(TKrJpkState AState) { return AState == kjsCreated || AState == kjsRejected; }

int KrJpkPurposeCode(TKrJpkPurpose APurpose) { return static_cast<int>(APurpose) + 1; }

TKrJpkPurpose KrJpkPurposeFromCode(int ACode)
{
    if (ACode < 1 || ACode > 2)
        throw EKrJpkError(Format(QString::fromUtf8("Nieznany cel złożenia pliku JPK: %d."), ACode));
    return static_cast<TKrJpkPurpose>(ACode - 1);
}

QString KrJpkPurposeText(TKrJpkPurpose APurpose)
{
    return APurpose == kjpCorrection ? QStringLiteral("Korekta") : QString::fromUtf8("Złożenie");
}

// ---- Values ----

int KrJpkValueCount(const TKrJpkValues& AValues) { return static_cast<int>(AValues.size()); }

// A linear search that returns the first match, or -1. Callers test for a negative index before
// they use it.
int KrJpkValueIndex(const TKrJpkValues& AValues, const QString& AKey)
{
    for (qsizetype i = 0; i < AValues.size(); ++i)
        if (SameJpkKey(AValues[i].Key, AKey))
            return static_cast<int>(i);
    return -1;
}

bool KrJpkHasValue(const TKrJpkValues& AValues, const QString& AKey) { return KrJpkValueIndex(AValues, AKey) >= 0; }

QString KrJpkGetValue(const TKrJpkValues& AValues, const QString& AKey)
{
    const int i = KrJpkValueIndex(AValues, AKey);
    return i < 0 ? QString() : AValues[i].Value;
}

// The result 0 does not tell an absent or unreadable value from a stored zero; KrJpkHasValue tells
// whether the key is there. "1234.50" passes the pattern, while "1 234,50" gives 0.
Currency KrJpkGetAmount(const TKrJpkValues& AValues, const QString& AKey)
{
    // The invariant form only: a comma or grouping spaces are no amount here.
    static const QRegularExpression amount(QRegularExpression::anchoredPattern(QStringLiteral("\\s*[+-]?[0-9]+(\\.[0-9]+)?\\s*")));
    const QString text = KrJpkGetValue(AValues, AKey);
    Currency result;
    if (!amount.match(text).hasMatch() || !Currency::TryFromString(text.trimmed(), result))
        return Currency();
    return result;
}

void KrJpkSetValue(TKrJpkValues& AValues, const QString& AKey, const QString& AValue)
{
    const int i = KrJpkValueIndex(AValues, AKey);
    // An empty value for an absent key changes nothing, so the list never gains an empty pair
    // through this function.
    if (AValue.isEmpty()) {
        if (i >= 0)
            KrJpkDeleteValue(AValues, i);
        return;
    }
    if (i < 0)
        KrJpkAddValue(AValues, TKrJpkValue{AKey, AValue});
    else
        AValues[i].Value = AValue;
}

// The amount 2.345 gives "2.35" and -2.345 gives "-2.35"; 7 gives "7.00".
QString KrJpkAmountText(Currency AAmount) { return AAmount.Round(2, TRoundingMode::HalfAwayFromZero).ToPlainString(2); }

void KrJpkSetAmount(TKrJpkValues& AValues, const QString& AKey, Currency AAmount)
{
    // A zero amount is written as "0.00", which is not empty, so it stays in the list as a pair.
    // To remove an amount, pass an empty text to KrJpkSetValue.
    KrJpkSetValue(AValues, AKey, KrJpkAmountText(AAmount));
}

TKrJpkValues KrJpkSubjectValues(const TKrJpkValues& AValues)
{
    TKrJpkValues result;
    // The point belongs to the prefix: a key such as "Podmiot1.NIP" is not taken.
    for (const TKrJpkValue& v : AValues)
        if (StartsWithJpkKey(v.Key, QStringLiteral("Podmiot.")) || StartsWithJpkKey(v.Key, QStringLiteral("Naglowek.")))
            result.append(v);
    return result;
}

void KrJpkAddValue(TKrJpkValues& AValues, const TKrJpkValue& AValue) { AValues.append(AValue); }

void KrJpkDeleteValue(TKrJpkValues& AValues, int AIndex)
{
    // An index out of range is ignored, so the -1 of a failed KrJpkValueIndex deletes nothing.
    if (AIndex >= 0 && AIndex < AValues.size())
        AValues.removeAt(AIndex);
}

// ---- Files, parties, issues ----

int KrJpkFileCount(const TKrJpkFiles& AFiles) { return static_cast<int>(AFiles.size()); }

void KrJpkAddFile(TKrJpkFiles& AFiles, const TKrJpkFile& AFile) { AFiles.push_back(AFile); }

int KrJpkFileIndex(const TKrJpkFiles& AFiles, qint32 AId)
{
    for (std::size_t i = 0; i < AFiles.size(); ++i)
        if (AFiles[i].Id == AId)
            return static_cast<int>(i);
    return -1;
}

int KrJpkPartyCount(const TKrJpkParties& AParties) { return static_cast<int>(AParties.size()); }

void KrJpkAddParty(TKrJpkParties& AParties, const TKrJpkParty& AParty) { AParties.append(AParty); }

int KrJpkPartyIndex(const TKrJpkParties& AParties, qint32 AContractorId)
{
    for (qsizetype i = 0; i < AParties.size(); ++i)
        if (AParties[i].ContractorId == AContractorId)
            return static_cast<int>(i);
    return -1;
}

int KrJpkIssueCount(const TKrJpkIssues& AIssues) { return static_cast<int>(AIssues.size()); }

void KrJpkAddIssue(TKrJpkIssues& AIssues, const TKrJpkIssue& AIssue) { AIssues.append(AIssue); }

void KrJpkAddError(TKrJpkIssues& AIssues, const QString& AText) { AIssues.append(TKrJpkIssue{true, AText}); }

void KrJpkAddWarning(TKrJpkIssues& AIssues, const QString& AText) { AIssues.append(TKrJpkIssue{false, AText}); }

// Counts the errors alone. A list that holds nothing but warnings gives 0, so KrJpkHasErrors lets
// such a file go on to be created.
int KrJpkErrorCount(const TKrJpkIssues& AIssues)
{
    int n = 0;
    for (const TKrJpkIssue& i : AIssues)
        if (i.IsError)
            ++n;
    return n;
}

bool KrJpkHasErrors(const TKrJpkIssues& AIssues) { return KrJpkErrorCount(AIssues) > 0; }

// Gives one entry per issue in list order, as KrJpkIssueTexts does, so entry n of both lists
// describes the same issue and the two can fill one grid row.
QStringList KrJpkIssueKinds(const TKrJpkIssues& AIssues)
{
    QStringList result;
    for (const TKrJpkIssue& i : AIssues)
        result << (i.IsError ? QString::fromUtf8("Błąd") : QStringLiteral("Uwaga"));
    return result;
}

QStringList KrJpkIssueTexts(const TKrJpkIssues& AIssues)
{
    QStringList result;
    for (const TKrJpkIssue& i : AIssues)
        result << i.Text;
    return result;
}
