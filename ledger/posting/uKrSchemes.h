#pragma once
// Posting schemes: the records of schemes, their positions, category accounts and posting issues with
// their validations; the three small languages written into a scheme (amount expressions, conditions,
// account patterns); and the fingerprint of a source document that tells whether it changed since it
// was posted.

#include "ledger/core/uKr.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// ASCII letters upper-cased, all others kept: names, codes and patterns never change Polish letters.
QString KrUpperAscii(const QString& AText);
// Equal when ASCII letters are compared without regard to case and every other character exactly.
bool KrSameAsciiText(const QString& A, const QString& B);

// ---- Enumerations ----

// How often a position writes entries; stored as the ordinal + 1.
enum class TKrSchemeRepeat { ksrDocument, ksrLine, ksrVatRate, ksrCategory };
using enum TKrSchemeRepeat;
// The family a category code belongs to; stored as the ordinal + 1.
enum class TKrCategoryKind { kckPurchaseCost, kckRevenue, kckPayroll, kckStock, kckBankOperation };
using enum TKrCategoryKind;
// The weight of a posting issue; not stored.
enum class TKrIssueKind { kikError, kikWarning, kikInfo };
using enum TKrIssueKind;

int KrSchemeRepeatToDb(TKrSchemeRepeat AValue);
// Raises EKrError "Nieznany kod powtarzania pozycji schematu: %d." for a code outside 1..4.
TKrSchemeRepeat KrSchemeRepeatFromDb(int ACode);
QString KrSchemeRepeatCaption(TKrSchemeRepeat AValue);
QStringList KrSchemeRepeatCaptions();
int KrCategoryKindToDb(TKrCategoryKind AValue);
// Raises EKrError "Nieznany kod rodzaju kategorii: %d." for a code outside 1..5.
TKrCategoryKind KrCategoryKindFromDb(int ACode);
QString KrCategoryKindCaption(TKrCategoryKind AValue);
QStringList KrCategoryKindCaptions();
QString KrIssueKindCaption(TKrIssueKind AValue);
// The category kind under which {KONTO_KATEGORII} is looked up for documents of the source kind.
TKrCategoryKind KrCategoryKindOfSource(TKrSourceKind AKind);

// ---- Records ----

struct TKrSchemeLine {
    qint32 Id = 0;
    qint32 SchemeId = 0;
    int Order = 0;
    TKrSide Side = ksDebit;
    QString AccountPattern;
    QString AmountExpression;
    QString Description; // template of the entry text; empty = the document's text
    QString Condition;   // on the line context; empty = always
    TKrSchemeRepeat RepeatMode = ksrDocument;

    // The message of the first failing rule, or the empty text.
    QString Validate() const;
    bool operator==(const TKrSchemeLine&) const = default;
};
using TKrSchemeLines = QList<TKrSchemeLine>;
struct TKrSchemeLineArrayHelper : TKrArrayHelper<TKrSchemeLine> {
    // By Order ascending; positions of equal Order keep their relative order.
    static void SortByOrder(TKrSchemeLines& ALines);
    // Order 1, 2, 3 … in array order; returns the count.
    static int Renumber(TKrSchemeLines& ALines);
};
void InitKrSchemeLine(TKrSchemeLine& ALine, TKrSide ASide);

struct TKrScheme {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TKrSourceKind Source = kskManual;
    QString Name;
    QString Condition;   // on the source document; empty = always
    QString JournalCode;
    bool IsDefault = false;
    bool Active = true;
    int Order = 10;
    QString Description;
    qint32 Version = 0;
    TKrSchemeLines Lines;

    // Caption of the source kind, " - " and the trimmed name.
    QString Caption() const;
    // The message of the first failing rule, or the empty text.
    QString Validate() const;
    bool operator==(const TKrScheme&) const = default;
};
using TKrSchemes = QList<TKrScheme>;
struct TKrSchemeArrayHelper : TKrArrayHelper<TKrScheme> {
    static int IndexOfId(const TKrSchemes& ASchemes, qint32 AId);
    // The schemes of the kind (only the active ones when asked), by Order and then by Id.
    static TKrSchemes OfSource(const TKrSchemes& ASchemes, TKrSourceKind AKind, bool AActiveOnly);
};
void InitKrScheme(TKrScheme& AScheme, qint32 ACompanyId, TKrSourceKind AKind);

struct TKrCategoryAccount {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TKrCategoryKind Kind = kckPurchaseCost;
    QString Code;
    QString AccountNumber; // a number or a dictionary pattern; never variants or line-account placeholders
    QString Description;
    qint32 Version = 0;

    QString Validate() const;
    bool operator==(const TKrCategoryAccount&) const = default;
};
using TKrCategoryAccounts = QList<TKrCategoryAccount>;
struct TKrCategoryAccountArrayHelper : TKrArrayHelper<TKrCategoryAccount> {
    static int IndexOfId(const TKrCategoryAccounts& AAccounts, qint32 AId);
    // The first account of the kind whose code equals the code, both trimmed, without regard to case.
    static int Find(const TKrCategoryAccounts& AAccounts, TKrCategoryKind AKind, const QString& ACode);
};
void InitKrCategoryAccount(TKrCategoryAccount& AAccount, qint32 ACompanyId, TKrCategoryKind AKind);

// A message of the engine about one built document; a document with an error must not be saved.
struct TKrPostingIssue {
    TKrIssueKind Kind = kikError;
    QString Text;
    int SchemeLine = 0; // the position number, 0 for the document as a whole
};
using TKrPostingIssues = QList<TKrPostingIssue>;
struct TKrPostingIssueArrayHelper {
    static int Count(const TKrPostingIssues& AIssues) { return static_cast<int>(AIssues.size()); }
    static void Add(TKrPostingIssues& AIssues, const TKrPostingIssue& AIssue) { AIssues.append(AIssue); }
    // Appends unless an issue of the same kind, text and position is there already.
    static void AddIssue(TKrPostingIssues& AIssues, TKrIssueKind AKind, const QString& AText, int ASchemeLine);
    static int CountOf(const TKrPostingIssues& AIssues, TKrIssueKind AKind);
    static bool HasErrors(const TKrPostingIssues& AIssues) { return CountOf(AIssues, kikError) > 0; }
    static QString FirstError(const TKrPostingIssues& AIssues);
    static QStringList KindCaptions(const TKrPostingIssues& AIssues);
    // Texts in order; an issue of a position reads "Pozycja schematu %d: %s".
    static QStringList Texts(const TKrPostingIssues& AIssues);
};

// The rights of the scheme windows (chart-of-accounts function) and of the posting window (journal).
struct TKrSchemeAccess {
    QString UserName;
    TUserPermissions Accounts;
    TUserPermissions Journal;

    bool CanAdd() const { return Accounts.Contains(upAdd); }
    bool CanEdit() const { return Accounts.Contains(upEdit); }
    bool CanDelete() const { return Accounts.Contains(upDelete); }
    bool CanPreview() const { return Journal.Contains(upView); }
    bool CanPost() const { return Journal.Contains(upAdd); }
};
TKrSchemeAccess KrSchemeAccessForUser(const TUser& AUser);

// ---- Amount expressions ----

// The value of a name used in an expression.
using TKrValueLookup = std::function<Currency(const QString& AName)>;
// True and the text when the name is a known text of the context.
using TKrTextLookup = std::function<bool(const QString& AName, QString& AText)>;

// One parse of one amount expression: "+" "-" "*" "/", signs, parentheses, numbers with "." or "," and
// names. Amounts are exact to 0.0001; products and quotients round half to even. Every fault raises
// EKrError "<fault> (wyrażenie „<expression>”).".
class TExpressionParser {
public:
    // AEvaluate False only validates: a division by zero gives 0 instead of an error.
    TExpressionParser(const QString& AText, TKrValueLookup ALookup, bool AEvaluate);
    Currency Run();
    // The distinct upper-cased names met so far, in order of first appearance.
    const QStringList& Names() const { return FNames; }

private:
    Currency Expression();
    Currency Term();
    Currency Factor();
    Currency Number();
    Currency Name();
    void SkipWhite();
    bool AtEnd() const { return FPos >= FText.size(); }
    [[noreturn]] void Fail(const QString& AMessage) const;

    QString FText;
    qsizetype FPos = 0;
    TKrValueLookup FLookup;
    bool FEvaluate = false;
    QStringList FNames;
    int FDepth = 0;
};

// Empty when the expression is well formed (parsed without look-up and without evaluation), else the message.
QString ValidateAmountExpression(const QString& AText);
// The amount of the expression; raises EKrError.
Currency EvaluateAmountExpression(const QString& AText, const TKrValueLookup& ALookup);
// Every minus sign U+2212 and en dash U+2013 becomes "-".
QString NormalizeMinusSigns(const QString& AText);

// ---- Conditions ----
// Terms "NAME op value[,value…]" joined by ";" or " I " (all must hold); alternatives joined by " LUB ".

struct TConditionTerm {
    QString Left;     // upper-cased, trimmed: a name or an amount expression
    QString Op;       // "=", "<>", ">", "<", ">=", "<="
    QStringList Values;
};

// Empty when the term is well formed, else its message.
QString ParseConditionTerm(const QString& ATerm, TConditionTerm& AResult);
// Empty when valid (an empty condition is valid), else the first term's message. An alternative
// without any term is reported like an empty term.
QString ValidateCondition(const QString& ACondition);
// An empty condition holds. Raises EKrError for a malformed term it reaches and for a fault of an expression.
bool ConditionHolds(const QString& ACondition, const TKrTextLookup& ATexts, const TKrValueLookup& AValues);
bool ConditionTermHolds(const TConditionTerm& ATerm, const TKrTextLookup& ATexts, const TKrValueLookup& AValues);
// The alternatives, each the list of its term texts; empty pieces are kept, so that an empty
// alternative or term reaches the check as an empty term.
QList<QStringList> SplitCondition(const QString& ACondition);
// The pieces between the occurrences of the separator (ASCII letters of any case), empty pieces included.
QStringList SplitByWord(const QString& AText, const QString& ASeparator);
bool IsConditionName(const QString& AText);
// Trimmed, "," read as ".", an amount with a decimal point and no grouping.
bool TryParseConditionNumber(const QString& AText, Currency& AValue);

// ---- Account patterns ----
// Variants separated by "|"; each an account number, a number with "-{MARKER}" of an analytic
// dictionary, or beginning with {KONTO_KATEGORII} or {KONTO_POZYCJI}.

QString NormalizeAccountPattern(const QString& APattern);
QStringList AccountPatternVariants(const QString& APattern);
bool PatternUsesLineAccount(const QString& APattern);
// True for "<base>-{<marker>}"; gives the base and the marker of the normalised pattern.
bool SplitDictionaryPattern(const QString& APattern, QString& ABase, QString& AMarker);
// Empty when valid, else the message; variants are allowed for a scheme position only.
QString ValidateAccountPattern(const QString& APattern, bool AAllowVariants);
QString AccountPatternHelp();

// ---- Fingerprint of a source document ----

struct TKrSourceHash {
    // 64 lower-case hexadecimal digits of SHA-256 over the UTF-8 canonical text.
    static QString Compute(const TKrSourceDocument& ASource);
    // The canonical text: numbers and dates in fixed formats, never through format settings;
    // ContractorName and Hash left out; nothing sorted.
    static QByteArray CanonicalText(const TKrSourceDocument& ASource);
};
