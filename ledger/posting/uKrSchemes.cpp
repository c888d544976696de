/*
 * Checks and evaluates the small languages kept in posting schemes (amount expressions, conditions
 * and account patterns) and computes the fingerprint of a source document. Validation and
 * evaluation of amounts share one recursive-descent parser, so both read a text by the same
 * grammar. A condition is split into alternatives and terms, parsed once into a per-thread table,
 * and each term then compares a text or an evaluated amount. Validators return a message, empty
 * when the text is correct, while evaluation raises EKrError. The fingerprint hashes one canonical
 * text, so the order and form of its fields are part of the result.
 */
#include "ledger/posting/uKrSchemes.h"

#include "ledger/core/uKrAccess.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// ---- Text helpers ----

// Comparison without regard to case by the user's locale (Unicode case folding).
bool SchSameTextLocale(const QString& A, const QString& B) { return QString::compare(A, B, Qt::CaseInsensitive) == 0; }

// ASCII digits alone: digits of other scripts would pass QChar::isDigit, but subtracting u'0' from
// them in SchParseInvariantAmount would give a wrong number.
bool SchIsDigit(QChar AChar) { return AChar >= u'0' && AChar <= u'9'; }
// Letters of any script may start a name. KrUpperAscii leaves letters outside a-z as they are, so
// names differing in the case of a Polish letter are two different names.
bool SchIsNameStart(QChar AChar) { return AChar == u'_' || AChar.isLetter(); }
bool SchIsNamePart(QChar AChar) { return SchIsNameStart(AChar) || SchIsDigit(AChar); }

// The character at APos as text, a surrogate pair kept whole.
QString SchCharAt(const QString& AText, qsizetype APos)
{
    // Positions count UTF-16 units, so a character outside the basic plane takes two of them;
    // cutting out one would put half a character into the error message.
    if (APos + 1 < AText.size() && AText.at(APos).isHighSurrogate() && AText.at(APos + 1).isLowSurrogate())
        return AText.mid(APos, 2);
    return AText.mid(APos, 1);
}

// An amount written with digits and at most one decimal point, an optional sign before it, no grouping.
// More than four decimals round half to even, as the expressions' own arithmetic does.
bool SchParseInvariantAmount(const QString& AText, Currency& AValue)
{
    // Collects the digits as one integer and counts those after the point, then scales the result
    // to the four decimals of a raw Currency. For 12.34567 the mantissa is 1234567 with five
    // decimals, the divisor is 10, and the raw value is 123457, which is 12.3457.
    qsizetype i = 0;
    bool negative = false;
    if (i < AText.size() && (AText.at(i) == u'-' || AText.at(i) == u'+')) {
        negative = AText.at(i) == u'-';
        ++i;
    }
    __int128 mantissa = 0;
    int decimals = 0;
    int significant = 0;
    bool digit = false;
    bool point = false;
    for (; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c == u'.') {
            if (point)
                return false;
            point = true;
        } else if (SchIsDigit(c)) {
            // Remembers that there was a digit at all: "-", "." and an empty text are refused
            // below, while "5." and ".5" pass.
            digit = true;
            // At most 36 significant digits keep the mantissa inside 128 bits; leading zeros are free.
            if ((mantissa != 0 || c != u'0') && ++significant > 36)
                return false;
            mantissa = mantissa * 10 + (c.unicode() - u'0');
            if (point)
                ++decimals;
        } else {
            return false;
        }
    }
    if (!digit)
        return false;
    __int128 raw = mantissa;
    if (decimals <= 4) {
        // For 12.5 the mantissa is 125 with one decimal, so three more tens give the raw value
        // 125000.
        for (int d = decimals; d < 4; ++d)
            raw *= 10;
    } else if (decimals - 4 > 37) {
        raw = 0; // less than half of 0.0001 whatever the digits
    } else {
        // Here decimals - 4 is at most 37, so the divisor stays within 128 bits. Ties go to the
        // even digit: 0.00005 is 5/10 and becomes 0, 0.00015 is 15/10 and becomes 2, that is
        // 0.0002.
        __int128 divisor = 1;
        for (int d = 4; d < decimals; ++d)
            divisor *= 10;
        raw = RoundedDivide(mantissa, divisor, TRoundingMode::HalfEven);
    }
    if (negative)
        raw = -raw;
    // Checked after the sign is applied, because the negative range reaches one unit further:
    // -922337203685477.5808 fits and the same amount without the minus does not.
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
        return false;
    // AValue is written at this point alone, so a caller that gets False still has its earlier
    // value.
    AValue = Currency::FromRaw(static_cast<std::int64_t>(raw));
    return true;
}

// ---- Enumerations ----

const std::array<const char*, 4> SchRepeatCaptions{"Raz na dokument", "Każda pozycja", "Każda stawka VAT",
                                                   "Każda kategoria"};
// Captions are picked by the ordinal of the enumeration, so their order must follow the
// declaration of TKrCategoryKind. The size of the array also sets the highest code
// KrCategoryKindFromDb accepts.
const std::array<const char*, 5> SchCategoryCaptions{"Kategoria kosztu zakupu", "Rodzaj przychodu", "Składnik płac",
                                                     "Rodzaj dokumentu magazynowego", "Operacja bankowa i kasowa"};
const std::array<const char*, 3> SchIssueCaptions{"Błąd", "Uwaga", "Informacja"};

// An ordinal outside the array gives an empty caption instead of reading past its end.
template <std::size_t N>
QString SchCaption(const std::array<const char*, N>& ACaptions, int AOrdinal)
{
    return AOrdinal >= 0 && AOrdinal < static_cast<int>(N) ? QString::fromUtf8(ACaptions[static_cast<std::size_t>(AOrdinal)])
                                                          : QString();
}

template <std::size_t N>
QStringList SchCaptions(const std::array<const char*, N>& ACaptions)
{
    QStringList r;
    for (const char* c : ACaptions)
        r << QString::fromUtf8(c);
    return r;
}

// Both tags are kept without braces and in upper case, because patterns are searched after
// NormalizeAccountPattern has upper-cased them.
const QString SchTagCategory = QStringLiteral("KONTO_KATEGORII");
const QString SchTagLineAccount = QStringLiteral("KONTO_POZYCJI");

} // namespace

// Replaces one unit by one unit, so the length stays the same and a position found in the result
// is valid in the original text; SplitByWord depends on that. A full Unicode conversion could
// lengthen the text, as "ß" becomes "SS".
QString KrUpperAscii(const QString& AText)
{
    QString r = AText;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

// Upper-casing keeps the length, so texts of different sizes are told apart without making the two
// copies.
bool KrSameAsciiText(const QString& A, const QString& B) { return A.size() == B.size() && KrUpperAscii(A) == KrUpperAscii(B); }

// The stored code is the ordinal plus one, so the first value is 1. Reordering the enumeration or
// inserting a value in the middle would change the meaning of codes already stored.
int KrSchemeRepeatToDb(TKrSchemeRepeat AValue) { return static_cast<int>(AValue) + 1; }

TKrSchemeRepeat KrSchemeRepeatFromDb(int ACode)
{
    // Codes 1 to 4 are accepted; 0 or 5 raises an error instead of being cast to a value the
    // enumeration does not have.
    if (ACode < 1 || ACode > static_cast<int>(SchRepeatCaptions.size()))
        throw EKrError(Format(QStringLiteral("Nieznany kod powtarzania pozycji schematu: %d."), ACode));
    return static_cast<TKrSchemeRepeat>(ACode - 1);
}

QString KrSchemeRepeatCaption(TKrSchemeRepeat AValue) { return SchCaption(SchRepeatCaptions, static_cast<int>(AValue)); }
QStringList KrSchemeRepeatCaptions() { return SchCaptions(SchRepeatCaptions); }

int KrCategoryKindToDb(TKrCategoryKind AValue) { return static_cast<int>(AValue) + 1; }

TKrCategoryKind KrCategoryKindFromDb(int ACode)
{
    // The same rule as for repeat modes, with codes 1 to 5, one for each category caption.
    if (ACode < 1 || ACode > static_cast<int>(SchCategoryCaptions.size()))
        throw EKrError(Format(QStringLiteral("Nieznany kod rodzaju kategorii: %d."), ACode));
    return static_cast<TKrCategoryKind>(ACode - 1);
}

QString KrCategoryKindCaption(TKrCategoryKind AValue) { return SchCaption(SchCategoryCaptions, static_cast<int>(AValue)); }
QStringList KrCategoryKindCaptions() { return SchCaptions(SchCategoryCaptions); }
QString KrIssueKindCaption(TKrIssueKind AValue) { return SchCaption(SchIssueCaptions, static_cast<int>(AValue)); }

TKrCategoryKind KrCategoryKindOfSource(TKrSourceKind AKind)
{
    switch (AKind) {
    case kskSalesInvoice:
    case kskFiscalReport:
    case kskNote:
    case kskOtherRevenue:
        return kckRevenue;
    case kskBankStatement:
    case kskCash:
        return kckBankOperation;
    case kskPayroll:
    case kskContractBill:
    case kskZus:
    case kskPit4:
        return kckPayroll;
    case kskStock:
        return kckStock;
    // Each kind not listed above falls back to purchase costs, a newly added one included, so a
    // kind with categories of its own needs a case here.
    default:
        return kckPurchaseCost;
    }
}

// ---- Records ----

void InitKrSchemeLine(TKrSchemeLine& ALine, TKrSide ASide)
{
    // Assigning a fresh record first clears whatever the caller's variable held from an earlier
    // use.
    ALine = TKrSchemeLine();
    ALine.Side = ASide;
    ALine.RepeatMode = ksrDocument;
}

// Returns the message of the first rule that fails, or an empty text. Lengths are measured on
// trimmed texts, so surrounding spaces do not count against the limits.
QString TKrSchemeLine::Validate() const
{
    const QString patternError = ValidateAccountPattern(AccountPattern, true);
    if (!patternError.isEmpty())
        return patternError;
    if (AccountPattern.trimmed().size() > 100)
        return QStringLiteral("Wzór konta może mieć najwyżej 100 znaków.");
    // Both tags stand for the account of a document line or of its category. A posting line made
    // once per document or per VAT rate has no single such line to take the account from.
    if (PatternUsesLineAccount(AccountPattern) && (RepeatMode == ksrDocument || RepeatMode == ksrVatRate))
        return QStringLiteral("Wzór {KONTO_KATEGORII} albo {KONTO_POZYCJI} wymaga powtarzania dla każdej pozycji "
                              "albo każdej kategorii.");
    const QString expressionError = ValidateAmountExpression(AmountExpression);
    if (!expressionError.isEmpty())
        return expressionError;
    if (AmountExpression.trimmed().size() > 200)
        return QStringLiteral("Wyrażenie kwoty może mieć najwyżej 200 znaków.");
    if (Description.trimmed().size() > 200)
        return QStringLiteral("Opis pozycji może mieć najwyżej 200 znaków.");
    if (Condition.trimmed().size() > 200)
        return QStringLiteral("Warunek pozycji może mieć najwyżej 200 znaków.");
    return ValidateCondition(Condition);
}

void TKrSchemeLineArrayHelper::SortByOrder(TKrSchemeLines& ALines)
{
    // The sort is stable, so lines with equal Order keep their present sequence.
    std::stable_sort(ALines.begin(), ALines.end(),
                     [](const TKrSchemeLine& A, const TKrSchemeLine& B) { return A.Order < B.Order; });
}

int TKrSchemeLineArrayHelper::Renumber(TKrSchemeLines& ALines)
{
    // Numbers the lines by their present place in the list and ignores the old Order values, so a
    // list that should follow them has to go through SortByOrder first.
    for (int i = 0; i < ALines.size(); ++i)
        ALines[i].Order = i + 1;
    return static_cast<int>(ALines.size());
}

void InitKrScheme(TKrScheme& AScheme, qint32 ACompanyId, TKrSourceKind AKind)
{
    AScheme = TKrScheme();
    AScheme.CompanyId = ACompanyId;
    AScheme.Source = AKind;
    AScheme.Active = true;
    // In OfSource a new scheme therefore comes after schemes with Order 0 to 9, until the value is
    // changed.
    AScheme.Order = 10;
}

QString TKrScheme::Caption() const { return KrSourceKindCaption(Source) + QStringLiteral(" - ") + Name.trimmed(); }

QString TKrScheme::Validate() const
{
    const QString name = Name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Podaj nazwę schematu.");
    if (name.size() > 100)
        return QStringLiteral("Nazwa schematu może mieć najwyżej 100 znaków.");
    if (Source == kskManual || Source == kskOpeningBalance || Source == kskClosing || Source == kskImport)
        return Format(QStringLiteral("Dla źródła „%s” nie ma dekretacji według schematu."), KrSourceKindCaption(Source));
    if (Condition.trimmed().size() > 500)
        return QStringLiteral("Warunek schematu może mieć najwyżej 500 znaków.");
    const QString conditionError = ValidateCondition(Condition);
    if (!conditionError.isEmpty())
        return QStringLiteral("Warunek schematu: ") + conditionError;
    if (JournalCode.trimmed().size() > 10)
        return QStringLiteral("Skrót dziennika może mieć najwyżej 10 znaków.");
    if (Description.trimmed().size() > 500)
        return QStringLiteral("Opis schematu może mieć najwyżej 500 znaków.");
    if (Order < 0 || Order > 9999)
        return QStringLiteral("Kolejność schematu musi być liczbą od 0 do 9999.");
    // The number in the message is the place in the list counted from 1, not the line's Order. A
    // scheme without any lines passes.
    for (int i = 0; i < Lines.size(); ++i) {
        const QString lineError = Lines.at(i).Validate();
        if (!lineError.isEmpty())
            return Format(QStringLiteral("Pozycja %d: %s"), i + 1, lineError);
    }
    return {};
}

int TKrSchemeArrayHelper::IndexOfId(const TKrSchemes& ASchemes, qint32 AId)
{
    for (int i = 0; i < ASchemes.size(); ++i)
        if (ASchemes.at(i).Id == AId)
            return i;
    return -1;
}

TKrSchemes TKrSchemeArrayHelper::OfSource(const TKrSchemes& ASchemes, TKrSourceKind AKind, bool AActiveOnly)
{
    TKrSchemes r;
    for (const TKrScheme& s : ASchemes)
        if (s.Source == AKind && (s.Active || !AActiveOnly))
            r.append(s);
    // Equal Order is settled by the lower Id, and schemes equal in both keep their sequence in the
    // list, so the result does not vary between calls.
    std::stable_sort(r.begin(), r.end(), [](const TKrScheme& A, const TKrScheme& B) {
        return A.Order != B.Order ? A.Order < B.Order : A.Id < B.Id;
    });
    return r;
}

void InitKrCategoryAccount(TKrCategoryAccount& AAccount, qint32 ACompanyId, TKrCategoryKind AKind)
{
    AAccount = TKrCategoryAccount();
    AAccount.CompanyId = ACompanyId;
    AAccount.Kind = AKind;
}

QString TKrCategoryAccount::Validate() const
{
    if (CompanyId <= 0)
        return QStringLiteral("Nie wskazano firmy.");
    const QString code = Code.trimmed();
    if (code.isEmpty())
        return QStringLiteral("Podaj kod kategorii.");
    if (code.size() > 50)
        return QStringLiteral("Kod kategorii może mieć najwyżej 50 znaków.");
    if (AccountNumber.trimmed().isEmpty())
        return QStringLiteral("Podaj numer konta kategorii.");
    // With variants disallowed the line tags are refused too, since a category account containing
    // {KONTO_KATEGORII} would refer back to itself. A dictionary marker is still accepted, as in
    // 201-{KONTRAHENT}.
    const QString patternError = ValidateAccountPattern(AccountNumber, false);
    if (!patternError.isEmpty())
        return patternError;
    if (AccountNumber.trimmed().size() > 50)
        return QStringLiteral("Numer konta może mieć najwyżej 50 znaków.");
    if (Description.trimmed().size() > 200)
        return QStringLiteral("Opis kategorii może mieć najwyżej 200 znaków.");
    return {};
}

int TKrCategoryAccountArrayHelper::IndexOfId(const TKrCategoryAccounts& AAccounts, qint32 AId)
{
    for (int i = 0; i < AAccounts.size(); ++i)
        if (AAccounts.at(i).Id == AId)
            return i;
    return -1;
}

// Codes are compared trimmed and by Unicode case folding, so "usługi" finds "USŁUGI", which
// KrSameAsciiText would treat as different. The first match in the list wins.
int TKrCategoryAccountArrayHelper::Find(const TKrCategoryAccounts& AAccounts, TKrCategoryKind AKind, const QString& ACode)
{
    const QString code = ACode.trimmed();
    for (int i = 0; i < AAccounts.size(); ++i)
        if (AAccounts.at(i).Kind == AKind && SchSameTextLocale(AAccounts.at(i).Code.trimmed(), code))
            return i;
    return -1;
}

void TKrPostingIssueArrayHelper::AddIssue(TKrPostingIssues& AIssues, TKrIssueKind AKind, const QString& AText,
                                          int ASchemeLine)
{
    // The same text for the same kind and scheme line is kept once, so a fault met again on each
    // repetition of a scheme line does not flood the list.
    for (const TKrPostingIssue& i : AIssues)
        if (i.Kind == AKind && i.SchemeLine == ASchemeLine && i.Text == AText)
            return;
    AIssues.append(TKrPostingIssue{AKind, AText, ASchemeLine});
}

int TKrPostingIssueArrayHelper::CountOf(const TKrPostingIssues& AIssues, TKrIssueKind AKind)
{
    return static_cast<int>(std::count_if(AIssues.begin(), AIssues.end(),
                                          [AKind](const TKrPostingIssue& I) { return I.Kind == AKind; }));
}

QString TKrPostingIssueArrayHelper::FirstError(const TKrPostingIssues& AIssues)
{
    for (const TKrPostingIssue& i : AIssues)
        if (i.Kind == kikError)
            return i.Text;
    return {};
}

// Gives one caption per issue in the list's order, as Texts does, so the two results can be
// matched by index.
QStringList TKrPostingIssueArrayHelper::KindCaptions(const TKrPostingIssues& AIssues)
{
    QStringList r;
    for (const TKrPostingIssue& i : AIssues)
        r << KrIssueKindCaption(i.Kind);
    return r;
}

QStringList TKrPostingIssueArrayHelper::Texts(const TKrPostingIssues& AIssues)
{
    QStringList r;
    // A line number below 1 ties the issue to no particular scheme line, so its text goes out
    // without the prefix.
    for (const TKrPostingIssue& i : AIssues)
        r << (i.SchemeLine >= 1 ? Format(QStringLiteral("Pozycja schematu %d: %s"), i.SchemeLine, i.Text) : i.Text);
    return r;
}

TKrSchemeAccess KrSchemeAccessForUser(const TUser& AUser)
{
    TKrSchemeAccess access;
    access.UserName = AUser.DisplayName();
    access.Accounts = AUser.PermissionsFor(KrFunctionAccounts);
    access.Journal = AUser.PermissionsFor(KrFunctionJournal);
    return access;
}

// ---- Amount expressions ----

QString NormalizeMinusSigns(const QString& AText)
{
    // The minus sign U+2212 and the en dash U+2013, common in text pasted from documents, both
    // become the ASCII hyphen, the one minus the parser knows.
    QString r = AText;
    for (QChar& c : r)
        if (c == QChar(0x2212) || c == QChar(0x2013))
            c = u'-';
    return r;
}

// Keeps its own normalised copy of the text, so an error message shows a hyphen where a dash was
// typed. Without AEvaluate a zero divisor is let through.
TExpressionParser::TExpressionParser(const QString& AText, TKrValueLookup ALookup, bool AEvaluate)
    : FText(NormalizeMinusSigns(AText)), FLookup(std::move(ALookup)), FEvaluate(AEvaluate)
{
}

// Raises on each call, which is why Run and Factor may end with it and return no value.
void TExpressionParser::Fail(const QString& AMessage) const
{
    throw EKrError(Format(QStringLiteral("%s (wyrażenie „%s”)."), AMessage, FText.trimmed()));
}

void TExpressionParser::SkipWhite()
{
    while (!AtEnd() && FText.at(FPos).isSpace())
        ++FPos;
}

// Evaluates by descent: Expression adds Terms, Term multiplies Factors, and a Factor is a number,
// a name, a signed factor or a bracketed Expression. With NETTO at 100, "NETTO*0,23+1" gives 23
// from the first Term and 24 in all. The state is reset first, so the parser can be run again.
Currency TExpressionParser::Run()
{
    FPos = 0;
    FDepth = 0;
    FNames.clear();
    if (FText.trimmed().isEmpty())
        Fail(QStringLiteral("Podaj wyrażenie kwoty"));
    try {
        const Currency value = Expression();
        SkipWhite();
        // Expression stops at the first character it cannot use. Without this check "2 3" or "2)"
        // would quietly count as 2.
        if (!AtEnd())
            Fail(Format(QStringLiteral("Nieoczekiwany znak „%s”"), SchCharAt(FText, FPos)));
        return value;
    } catch (const EOverflow&) {
        // An amount beyond the range of the program is a fault of the expression, reported like the others.
        Fail(QStringLiteral("Przekroczenie zakresu kwoty"));
    }
}

Currency TExpressionParser::Expression()
{
    // Works from left to right, so 10-4-3 goes 10, 6, 3. A character other than plus or minus is
    // left unread for the caller: the closing bracket for Factor, the rest for the final check in
    // Run.
    Currency value = Term();
    for (;;) {
        SkipWhite();
        if (AtEnd())
            return value;
        const QChar c = FText.at(FPos);
        if (c == u'+') {
            ++FPos;
            value += Term();
        } else if (c == u'-') {
            ++FPos;
            value -= Term();
        } else {
            return value;
        }
    }
}

Currency TExpressionParser::Term()
{
    // Each multiplication and division is rounded to four decimals at once, so the order of
    // operations shows in the result: 10/3*3 gives 3.3333 and then 9.9999, while 10*3/3 gives 10.
    Currency value = Factor();
    for (;;) {
        SkipWhite();
        if (AtEnd())
            return value;
        const QChar c = FText.at(FPos);
        if (c == u'*') {
            ++FPos;
            value = Currency::Multiply(value, Factor(), TRoundingMode::HalfEven);
        } else if (c == u'/') {
            ++FPos;
            // The divisor is a single Factor, which keeps division working from left to right:
            // 8/4/2 is 2/2, so 1.
            const Currency divisor = Factor();
            if (divisor.IsZero()) {
                if (FEvaluate)
                    Fail(QStringLiteral("Dzielenie przez zero"));
                value = Currency(); // names are 0 while validating: NETTO/VAT must pass
            } else {
                value = Currency::Divide(value, divisor, TRoundingMode::HalfEven);
            }
        } else {
            return value;
        }
    }
}

Currency TExpressionParser::Factor()
{
    // A sign is part of the factor, so "2*-3" is valid and gives -6.
    SkipWhite();
    if (AtEnd())
        Fail(QStringLiteral("Niepełne wyrażenie"));
    // Nesting is bounded so that a malicious text stored as a scheme cannot exhaust the stack.
    struct TDepthGuard {
        // Counts the calls of Factor that are still open, and the destructor lowers the count on
        // an exception as well. A long flat sum stays at depth 1; brackets and repeated signs
        // raise it.
        int& Depth;
        explicit TDepthGuard(int& ADepth) : Depth(ADepth) { ++Depth; }
        ~TDepthGuard() { --Depth; }
    } guard(FDepth);
    // Each bracket or sign costs one level and the number inside it another: 199 brackets around a
    // number pass, 200 do not.
    if (FDepth > 200)
        Fail(QStringLiteral("Za dużo zagnieżdżonych nawiasów i znaków"));
    const QChar c = FText.at(FPos);
    if (c == u'-') {
        ++FPos;
        return -Factor();
    }
    if (c == u'+') {
        ++FPos;
        return Factor();
    }
    if (c == u'(') {
        ++FPos;
        const Currency value = Expression();
        SkipWhite();
        if (AtEnd() || FText.at(FPos) != u')')
            Fail(QStringLiteral("Brak nawiasu zamykającego"));
        ++FPos;
        return value;
    }
    if (SchIsDigit(c))
        return Number();
    if (SchIsNameStart(c))
        return Name();
    Fail(Format(QStringLiteral("Nieoczekiwany znak „%s”"), SchCharAt(FText, FPos)));
}

Currency TExpressionParser::Number()
{
    const qsizetype start = FPos;
    // Takes digits, points and commas in one run, so a malformed number such as 1.2.3 is reported
    // whole. The comma counts as a decimal point: 1,5 is 1.5, while 1,234.50 ends up with two
    // points and is refused.
    while (!AtEnd() && (SchIsDigit(FText.at(FPos)) || FText.at(FPos) == u'.' || FText.at(FPos) == u','))
        ++FPos;
    QString text = FText.mid(start, FPos - start);
    text.replace(u',', u'.');
    Currency value;
    if (!SchParseInvariantAmount(text, value))
        Fail(Format(QStringLiteral("Niepoprawna liczba „%s”"), text));
    return value;
}

Currency TExpressionParser::Name()
{
    const qsizetype start = FPos;
    while (!AtEnd() && SchIsNamePart(FText.at(FPos)))
        ++FPos;
    // The lookup receives the name in ASCII upper case, so "netto" and "NETTO" ask for the same
    // value. FNames keeps each name once, in order of first use.
    const QString name = KrUpperAscii(FText.mid(start, FPos - start));
    if (!FNames.contains(name))
        FNames.append(name);
    // Without a lookup a name is worth 0, which is how validation runs an expression without a
    // document.
    return FLookup ? FLookup(name) : Currency();
}

// Runs the whole parser with no lookup, so it checks the form of the text and not its names: a
// name that no document supplies passes here. A constant too large for an amount is reported,
// since Run turns the overflow into EKrError.
QString ValidateAmountExpression(const QString& AText)
{
    try {
        TExpressionParser(AText, {}, false).Run();
        return {};
    } catch (const EKrError& e) {
        return e.Message();
    }
}

// Raises EKrError for a malformed text, a division by zero or an amount out of range.
Currency EvaluateAmountExpression(const QString& AText, const TKrValueLookup& ALookup)
{
    return TExpressionParser(AText, ALookup, true).Run();
}

// ---- Conditions ----

QStringList SplitByWord(const QString& AText, const QString& ASeparator)
{
    QStringList pieces;
    const qsizetype n = ASeparator.size();
    // An empty separator would be found again at the same place each time, and the loop below
    // would not end.
    if (n == 0)
        return {AText};
    // The search runs on an upper-case copy and the pieces are cut from the original, so "lub" and
    // "LUB" both separate while the values keep their letters as typed.
    const QString upper = KrUpperAscii(AText);
    const QString separator = KrUpperAscii(ASeparator);
    qsizetype start = 0;
    for (qsizetype at = upper.indexOf(separator, 0, Qt::CaseSensitive); at >= 0;
         at = upper.indexOf(separator, start, Qt::CaseSensitive)) {
        pieces << AText.mid(start, at - start);
        start = at + n;
    }
    pieces << AText.mid(start);
    return pieces;
}

QList<QStringList> SplitCondition(const QString& ACondition)
{
    QList<QStringList> alternatives;
    for (const QString& alternative : SplitByWord(ACondition, QStringLiteral(" LUB "))) {
        QStringList terms;
        for (const QString& piece : alternative.split(u';', Qt::KeepEmptyParts))
            terms << SplitByWord(piece, QStringLiteral(" I "));
        alternatives << terms;
    }
    return alternatives;
}

bool IsConditionName(const QString& AText)
{
    // Tells a plain name, which may stand for a text, from an amount expression: NETTO is a name,
    // NETTO-VAT and 2A are not.
    if (AText.isEmpty() || !SchIsNameStart(AText.at(0)))
        return false;
    return std::all_of(AText.begin(), AText.end(), SchIsNamePart);
}

bool TryParseConditionNumber(const QString& AText, Currency& AValue)
{
    // Accepts the decimal comma as well as the point. An empty text is no number, a fact
    // ConditionTermHolds uses to recognise a comparison with nothing.
    QString text = AText.trimmed();
    text.replace(u',', u'.');
    return SchParseInvariantAmount(text, AValue);
}

// Splits a term at its operator and returns an error message, or an empty text when it parsed.
// "vat >= 0,5" gives Left VAT, Op >= and the single value 0,5. After an error AResult may be
// partly filled, so it should not be used.
QString ParseConditionTerm(const QString& ATerm, TConditionTerm& AResult)
{
    AResult = TConditionTerm();
    const QString term = NormalizeMinusSigns(ATerm).trimmed();
    if (term.isEmpty())
        return QStringLiteral("Pusty warunek (dwa separatory obok siebie albo separator na końcu).");
    static const std::array<const char*, 4> twoCharOps{"<>", "!=", ">=", "<="};
    qsizetype at = -1;
    QString op;
    // The leftmost operator splits the term and later ones belong to the value, so OPIS=a>b
    // compares OPIS with the text "a>b". Two-character operators are tried first at each position;
    // otherwise >= would be read as > followed by a value starting with =.
    for (qsizetype i = 0; i < term.size() && at < 0; ++i) {
        for (const char* o : twoCharOps)
            if (term.mid(i, 2) == QLatin1String(o)) {
                at = i;
                op = QLatin1String(o);
                break;
            }
        if (at < 0 && (term.at(i) == u'=' || term.at(i) == u'>' || term.at(i) == u'<')) {
            at = i;
            op = term.at(i);
        }
    }
    if (at < 0)
        return Format(QStringLiteral("Warunek „%s” nie ma operatora porównania (=, <>, >, <, >=, <=)."), term);
    const QString right = term.mid(at + op.size()).trimmed();
    AResult.Left = KrUpperAscii(term.left(at).trimmed());
    // Both spellings of "not equal" become <>, so the evaluating code has one form to test for.
    AResult.Op = op == QLatin1String("!=") ? QStringLiteral("<>") : op;
    if (AResult.Left.isEmpty())
        return Format(QStringLiteral("Warunek „%s” nie ma nazwy przed operatorem."), term);
    const QString leftError = ValidateAmountExpression(AResult.Left);
    if (!leftError.isEmpty())
        return Format(QStringLiteral("Warunek „%s”: %s"), term, leftError);
    if (AResult.Op == QLatin1String("=") || AResult.Op == QLatin1String("<>")) {
        // After = and <> the comma separates alternatives: VAT=23,8 means 23 or 8, not 23.8, so a
        // decimal value there needs a point. An empty right side gives one empty value, which
        // matches an empty text.
        for (const QString& v : right.split(u',', Qt::KeepEmptyParts))
            AResult.Values << v.trimmed();
        return {};
    }
    Currency number;
    // Ordered comparisons take exactly one number, and here the comma is a decimal one: NETTO>1,5
    // compares with 1.5.
    if (!TryParseConditionNumber(right, number))
        return Format(QStringLiteral("Warunek „%s”: po operatorze %s podaj liczbę."), term, AResult.Op);
    AResult.Values << right;
    return {};
}

namespace {

bool SchCompareOrdered(const QString& AOp, Currency ALeft, Currency ARight)
{
    if (AOp == QLatin1String(">"))
        return ALeft > ARight;
    if (AOp == QLatin1String("<"))
        return ALeft < ARight;
    if (AOp == QLatin1String(">="))
        return ALeft >= ARight;
    if (AOp == QLatin1String("<="))
        return ALeft <= ARight;
    // An operator that is none of the four, equality included, does not hold.
    return false;
}

bool SchIsEqualityOp(const QString& AOp) { return AOp == QLatin1String("=") || AOp == QLatin1String("<>"); }

bool SchTextTermHolds(const TConditionTerm& ATerm, const QString& AText)
{
    if (SchIsEqualityOp(ATerm.Op)) {
        // The operator applies to the whole list: = holds when some value matches, <> when none
        // does. RODZAJ<>A,B is therefore false for both A and B.
        const bool matches = std::any_of(ATerm.Values.begin(), ATerm.Values.end(),
                                         [&](const QString& V) { return SchSameTextLocale(V, AText); });
        return ATerm.Op == QLatin1String("=") ? matches : !matches;
    }
    // A text can be ordered when it reads as a number: with KOD>5 the text "12" holds and "abc"
    // does not. A text that is no number gives False rather than an error.
    Currency left, right;
    if (ATerm.Values.size() != 1 || !TryParseConditionNumber(AText, left) ||
        !TryParseConditionNumber(ATerm.Values.first(), right))
        return false;
    return SchCompareOrdered(ATerm.Op, left, right);
}

} // namespace

bool ConditionTermHolds(const TConditionTerm& ATerm, const TKrTextLookup& ATexts, const TKrValueLookup& AValues)
{
    const bool isName = IsConditionName(ATerm.Left);
    QString text;
    // A name the text lookup knows is compared as text even if an amount of the same name exists,
    // so "23.00" does not equal "23" here.
    if (isName && ATexts && ATexts(ATerm.Left, text))
        return SchTextTermHolds(ATerm, text.trimmed());
    Currency number;
    // A name unknown as a text but compared with something that is no number cannot mean an
    // amount, so it counts as an empty text. For a missing RODZAJ, "RODZAJ=FV" is false, while
    // "RODZAJ<>FV" and "RODZAJ=" are true.
    if (isName && SchIsEqualityOp(ATerm.Op) &&
        std::any_of(ATerm.Values.begin(), ATerm.Values.end(),
                    [&](const QString& V) { return !TryParseConditionNumber(V, number); }))
        return SchTextTermHolds(ATerm, QString());
    // What remains is compared as an amount, so NETTO=100 and NETTO=100.00 mean the same. A fault
    // in the evaluation, such as a division by zero, raises EKrError instead of making the term
    // false.
    const Currency x = EvaluateAmountExpression(ATerm.Left, AValues);
    if (SchIsEqualityOp(ATerm.Op)) {
        const bool matches = std::any_of(ATerm.Values.begin(), ATerm.Values.end(), [&](const QString& V) {
            Currency v;
            return TryParseConditionNumber(V, v) && v == x;
        });
        return ATerm.Op == QLatin1String("=") ? matches : !matches;
    }
    Currency value;
    if (ATerm.Values.size() != 1 || !TryParseConditionNumber(ATerm.Values.first(), value))
        return false;
    return SchCompareOrdered(ATerm.Op, x, value);
}

// Parses each term with ParseConditionTerm, as ConditionHolds does, and returns the first error.
// An empty condition is valid, in line with ConditionHolds, where it holds for any document.
QString ValidateCondition(const QString& ACondition)
{
    if (ACondition.trimmed().isEmpty())
        return {};
    // Empty pieces are kept by the split, so an alternative without any term ("A=1 LUB ") reaches the
    // check as an empty term instead of passing as an alternative that always holds.
    for (const QStringList& alternative : SplitCondition(ACondition))
        for (const QString& termText : alternative) {
            TConditionTerm term;
            const QString error = ParseConditionTerm(termText, term);
            if (!error.isEmpty())
                return error;
        }
    return {};
}

namespace {

// A condition's terms as parsed, each with its parse error (empty when it parsed), per alternative.
struct TSchParsedTerm {
    TConditionTerm Term;
    QString Error;
};
using TSchParsedCondition = QList<QList<TSchParsedTerm>>;

// The same few conditions are asked for every document of a posting run: each text is parsed once per thread.
const TSchParsedCondition& SchParsedCondition(const QString& ACondition)
{
    // One table per thread needs no locking. The key is the exact text, so conditions differing by
    // a space are parsed separately.
    static thread_local QHash<QString, TSchParsedCondition> parsed;
    auto it = parsed.constFind(ACondition);
    if (it != parsed.constEnd())
        return *it;
    // Bounds the memory used: at 1024 conditions the whole table is dropped and filled again as
    // texts are asked for.
    if (parsed.size() >= 1024)
        parsed.clear();
    TSchParsedCondition condition;
    for (const QStringList& alternative : SplitCondition(ACondition)) {
        QList<TSchParsedTerm> terms;
        for (const QString& termText : alternative) {
            TSchParsedTerm t;
            // The error is stored with the term rather than raised, so a faulty condition is also
            // parsed once and ConditionHolds decides whether the term matters.
            t.Error = ParseConditionTerm(termText, t.Term);
            terms << t;
        }
        condition << terms;
    }
    // The reference points into the table and may become invalid with the next insertion or
    // clearing, so a caller must not keep it across another condition.
    return *parsed.insert(ACondition, condition);
}

} // namespace

bool ConditionHolds(const QString& ACondition, const TKrTextLookup& ATexts, const TKrValueLookup& AValues)
{
    if (ACondition.trimmed().isEmpty())
        return true;
    // A copy: the lookups may ask for other conditions, which can change the table of parsed ones.
    const TSchParsedCondition condition = SchParsedCondition(ACondition);
    // Alternatives are tried in order, and the first whose terms all hold ends the search. A term
    // that fails ends its alternative, so later lookups are not asked.
    for (const QList<TSchParsedTerm>& alternative : condition) {
        bool all = true;
        for (const TSchParsedTerm& parsed : alternative) {
            // A faulty term raises when evaluation reaches it: in "A=1 LUB B" the missing operator
            // after B goes unnoticed as long as A is 1. ValidateCondition checks the terms
            // regardless of values.
            if (!parsed.Error.isEmpty())
                throw EKrError(parsed.Error);
            const TConditionTerm& term = parsed.Term;
            if (!ConditionTermHolds(term, ATexts, AValues)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

// ---- Account patterns ----

QString NormalizeAccountPattern(const QString& APattern)
{
    // Spaces inside the pattern are dropped too, so "201 - {kontrahent}" and "201-{KONTRAHENT}"
    // are the same pattern.
    QString r;
    r.reserve(APattern.size());
    for (QChar c : APattern.trimmed())
        if (c != u' ')
            r.append(c);
    return KrUpperAscii(r);
}

QStringList AccountPatternVariants(const QString& APattern)
{
    // Variants keep their written order, which is their order of preference. Empty ones are kept,
    // so an empty pattern gives one empty variant and not an empty list.
    return NormalizeAccountPattern(APattern).split(u'|', Qt::KeepEmptyParts);
}

bool PatternUsesLineAccount(const QString& APattern)
{
    // One variant with a line tag is enough: {KONTO_POZYCJI}|402 counts as using the line's
    // account.
    const QString n = NormalizeAccountPattern(APattern);
    return n.contains(u'{' + SchTagCategory + u'}') || n.contains(u'{' + SchTagLineAccount + u'}');
}

// Splits an account number from the dictionary marker at its end: 201-{KONTRAHENT} gives the base
// 201 and the marker KONTRAHENT. On False both results are empty, so nothing from an earlier call
// stays in them.
bool SplitDictionaryPattern(const QString& APattern, QString& ABase, QString& AMarker)
{
    ABase.clear();
    AMarker.clear();
    const QString t = NormalizeAccountPattern(APattern);
    const qsizetype k = t.lastIndexOf(u'{');
    // The brace must have a hyphen just before it and at least one character before that, so
    // {KONTRAHENT}, -{KONTRAHENT} and 201{KONTRAHENT} are refused.
    if (k < 2 || !t.endsWith(u'}') || t.at(k - 1) != u'-')
        return false;
    ABase = t.left(k - 1);
    AMarker = t.mid(k + 1, t.size() - k - 2);
    return true;
}

QString AccountPatternHelp()
{
    QStringList markers;
    // Lists the markers by walking the enumeration, so a dictionary kind declared outside the
    // range from kdkContractor to kdkCurrency would not appear in the help.
    for (int k = static_cast<int>(kdkContractor); k <= static_cast<int>(kdkCurrency); ++k)
        markers << u'{' + KrDictionaryKindCode(static_cast<TKrDictionaryKind>(k)) + u'}';
    return QStringLiteral("Wzór konta: numer (np. 402), numer z analityką ze słownika (np. 201-{KONTRAHENT}; znaczniki: ") +
           markers.join(QStringLiteral(", ")) +
           QStringLiteral("), {KONTO_KATEGORII} - konto kategorii pozycji, {KONTO_POZYCJI} - konto wskazane w pozycji "
                          "dokumentu; warianty rozdzielone „|” - pierwszy, który da się ustalić.");
}

// Checks each variant by itself and returns the first error. A leading line tag is replaced by a
// digit, then the variant is checked either as a base with a dictionary marker or as a plain
// account number.
QString ValidateAccountPattern(const QString& APattern, bool AAllowVariants)
{
    const QString pattern = NormalizeAccountPattern(APattern);
    if (pattern.isEmpty())
        return QStringLiteral("Podaj wzór konta.");
    const QStringList variants = pattern.split(u'|', Qt::KeepEmptyParts);
    if (!AAllowVariants && variants.size() > 1)
        return QStringLiteral("Numer konta kategorii nie może mieć wariantów „|”.");
    for (const QString& variant : variants) {
        if (variant.isEmpty())
            return QStringLiteral("Pusty wariant we wzorze konta (dwa znaki „|” obok siebie albo „|” na końcu).");
        QString v = variant;
        for (const QString& placeholder : {SchTagCategory, SchTagLineAccount}) {
            const QString tag = u'{' + placeholder + u'}';
            const qsizetype at = v.indexOf(tag);
            if (at < 0)
                continue;
            if (!AAllowVariants)
                return Format(QStringLiteral("Numer konta kategorii nie może zawierać znacznika {%s}."), placeholder);
            if (at != 0)
                return Format(QStringLiteral("Znacznik {%s} musi być na początku wariantu wzoru konta."), placeholder);
            // The account behind the tag is not known until a document is posted, so a one-digit
            // number takes its place and the rest goes through the ordinary checks:
            // {KONTO_KATEGORII}-{KONTRAHENT} is checked as 9-{KONTRAHENT}.
            v.replace(0, tag.size(), QStringLiteral("9"));
        }
        QString base, marker;
        if (SplitDictionaryPattern(v, base, marker)) {
            TKrDictionaryKind kind;
            if (!KrDictionaryKindFromCode(marker, kind))
                return Format(QStringLiteral("Nieznany znacznik {%s} we wzorze konta. %s"), marker, AccountPatternHelp());
            const QString baseError = ValidateAccountNumber(base);
            if (!baseError.isEmpty())
                return Format(QStringLiteral("Wzór konta „%s”: %s"), variant, baseError);
            // The dictionary item adds one more level below the base, so the base itself may reach
            // level 5 at most.
            if (AccountLevel(base) >= 6)
                return Format(QStringLiteral("Wzór konta „%s” ma za dużo poziomów analityki."), variant);
            continue;
        }
        // A brace left at this point belongs to no recognised form, for example a marker without a
        // base account or without its closing brace.
        if (v.contains(u'{') || v.contains(u'}'))
            return Format(QStringLiteral("Niepoprawny znacznik we wzorze konta „%s”. %s"), variant, AccountPatternHelp());
        const QString numberError = ValidateAccountNumber(v);
        if (!numberError.isEmpty())
            return Format(QStringLiteral("Wzór konta „%s”: %s"), variant, numberError);
    }
    return {};
}

// ---- Fingerprint ----

namespace {

// The canonical text is built in a std::string, cheaper to grow than a QByteArray; a plan fingerprints
// every document of a period.
using TSchText = std::string;

// UTF-8 of UTF-16 text without a byte-order mark; a lone surrogate becomes U+FFFD. Written straight into
// room made for the worst case (three bytes per UTF-16 unit).
void SchAppendUtf8(TSchText& AOut, const QString& AText, bool AAsciiUpper = false)
{
    const QChar* p = AText.constData();
    const qsizetype n = AText.size();
    const std::size_t start = AOut.size();
    // Three bytes per unit also cover a surrogate pair, which needs four bytes for its two units,
    // so the writing below needs no bounds checks.
    AOut.resize(start + 3 * static_cast<std::size_t>(n));
    char* q = AOut.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i].unicode();
        if (c < 0x80) {
            if (AAsciiUpper && c >= u'a' && c <= u'z')
                c -= 32;
            *q++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1].isLowSurrogate()) {
            // Joins the two halves into one code point: D83D and DE00 give 10000 + F400 + 200,
            // that is 1F600 in hexadecimal. The extra step of i skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1].unicode() - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            *q++ = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *q++ = static_cast<char>(0xE0 | (c >> 12));
            *q++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            *q++ = static_cast<char>(0xF0 | (c >> 18));
            *q++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *q++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *q++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    // Cuts the text back to the bytes written; without it the unused room would enter the hash as
    // zero bytes.
    AOut.resize(static_cast<std::size_t>(q - AOut.data()));
}

void SchAppendInt(TSchText& AOut, std::int64_t AValue)
{
    // A 64-bit number takes at most 20 characters with its sign, so the buffer is large enough.
    // The conversion does not depend on the locale.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, AValue);
    AOut.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// Eight digits yyyymmdd of the day; a zero date is an empty field.
void SchAppendDate(TSchText& AOut, TDateTime AValue)
{
    if (AValue == 0)
        return;
    int y, m, d;
    // The time of day is dropped, so it has no influence on the fingerprint.
    DecodeDate(DateOf(AValue), y, m, d);
    char buf[16];
    const int n = std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    AOut.append(buf, static_cast<std::size_t>(n));
}

// The shortest decimal form with up to four decimals: 100, 100.5, -12.34, 0.0001, 0.
void SchAppendAmount(TSchText& AOut, Currency AValue)
{
    const std::int64_t raw = AValue.Raw();
    // Negating in unsigned arithmetic also gives the right magnitude for the lowest 64-bit value,
    // where -raw would overflow.
    const std::uint64_t magnitude = raw < 0 ? 0ULL - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    if (raw < 0)
        AOut.push_back('-');
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude / Currency::Scale);
    AOut.append(buf, static_cast<std::size_t>(r.ptr - buf));
    std::uint64_t fraction = magnitude % Currency::Scale;
    if (fraction == 0)
        return;
    int digits = 4;
    // Strips trailing zeros: for -12.34 the fraction 3400 becomes 34 with two digits. The loop
    // ends because a zero fraction has already returned above.
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    char frac[4];
    // Filled from the last digit backwards, so zeros after the point are kept: 0.05 has the
    // fraction 500, reduced to 5 with two digits, and is written as "05".
    for (int i = digits - 1; i >= 0; --i) {
        frac[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    AOut.push_back('.');
    AOut.append(frac, static_cast<std::size_t>(digits));
}

// General format with up to 15 significant digits and a decimal point, as the rate has always been written.
void SchAppendRate(TSchText& AOut, double AValue)
{
    if (AValue == 1) {
        AOut.push_back('1'); // the rate of every document in złoty
        return;
    }
    // Fixed settings keep the user's decimal separator out of the text; otherwise the same
    // document would hash differently on another workstation.
    static const TFormatSettings invariant = TFormatSettings::Invariant();
    SchAppendUtf8(AOut, FloatToStrF(AValue, TFloatFormat::ffGeneral, 15, 0, invariant));
}

void SchAppendValue(TSchText& AOut, const char* APrefix, const TKrNamedValue& AValue)
{
    AOut.append(APrefix);
    // The name is written in upper case, so a change in the case of its ASCII letters leaves the
    // fingerprint as it was.
    SchAppendUtf8(AOut, AValue.Name, true);
    AOut.push_back('=');
    SchAppendAmount(AOut, AValue.Value);
}

void SchAppendRef(TSchText& AOut, const char* APrefix, const TKrNamedId& ARef)
{
    AOut.append(APrefix);
    SchAppendUtf8(AOut, ARef.Name, true);
    AOut.push_back('=');
    SchAppendInt(AOut, ARef.Id);
}

void SchAppendAttribute(TSchText& AOut, const char* APrefix, const TKrNamedText& AText)
{
    AOut.append(APrefix);
    SchAppendUtf8(AOut, AText.Name, true);
    AOut.push_back('=');
    // Unlike the name, the attribute's text keeps its case, so changing "fv" to "FV" changes the
    // fingerprint.
    SchAppendUtf8(AOut, AText.Text);
}

} // namespace

// Writes a header row of eleven fields, then a row for each value, reference, attribute and line.
// Every byte goes into the hash, so a change to the order, a separator or a number format gives
// new fingerprints for unchanged documents, and earlier ones no longer match.
QByteArray TKrSourceHash::CanonicalText(const TKrSourceDocument& ASource)
{
    TSchText out;
    // The estimate saves repeated growing and has no effect on the result.
    out.reserve(256 + 160 * static_cast<std::size_t>(ASource.Lines.size()));
    SchAppendInt(out, KrSourceKindToDb(ASource.Kind));
    out.push_back('|');
    SchAppendInt(out, ASource.Id);
    out.push_back('|');
    SchAppendUtf8(out, ASource.DocumentKind);
    out.push_back('|');
    SchAppendUtf8(out, ASource.Number);
    out.push_back('|');
    SchAppendDate(out, ASource.IssueDate);
    // The separator is written even after an empty date, so the fields that follow keep their
    // places.
    out.push_back('|');
    SchAppendDate(out, ASource.OperationDate);
    out.push_back('|');
    SchAppendDate(out, ASource.PostingDate);
    out.push_back('|');
    SchAppendInt(out, ASource.ContractorId);
    out.push_back('|');
    SchAppendUtf8(out, ASource.CurrencyCode);
    out.push_back('|');
    SchAppendRate(out, ASource.Rate);
    out.push_back('|');
    SchAppendUtf8(out, ASource.Description);
    out.append("\r\n");
    // Entries go out in list order without sorting, so the same values in another order give
    // another fingerprint.
    for (const TKrNamedValue& v : ASource.Values) {
        SchAppendValue(out, "V:", v);
        out.append("\r\n");
    }
    for (const TKrNamedId& r : ASource.Refs) {
        SchAppendRef(out, "R:", r);
        out.append("\r\n");
    }
    for (const TKrNamedText& a : ASource.Attributes) {
        SchAppendAttribute(out, "A:", a);
        out.append("\r\n");
    }
    for (const TKrSourceLine& line : ASource.Lines) {
        out.append("L:");
        SchAppendUtf8(out, line.Category);
        out.push_back('|');
        SchAppendUtf8(out, line.VatRate);
        out.push_back('|');
        SchAppendUtf8(out, line.Description);
        out.push_back('|');
        SchAppendInt(out, line.ProjectId);
        out.push_back('|');
        SchAppendUtf8(out, line.AccountNumber);
        // A line's values, references and attributes continue its own row. A line may read
        // L:USLUGI|23|Opis|0||NETTO=100, where the empty field is the missing account number.
        for (const TKrNamedValue& v : line.Values)
            SchAppendValue(out, "|", v);
        for (const TKrNamedId& r : line.Refs)
            SchAppendRef(out, "|R:", r);
        for (const TKrNamedText& a : line.Attributes)
            SchAppendAttribute(out, "|A:", a);
        out.append("\r\n");
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

// The result is the SHA-256 of the canonical text in hexadecimal, 64 characters whatever the size
// of the document.
QString TKrSourceHash::Compute(const TKrSourceDocument& ASource) { return BytesToHex(Sha256(CanonicalText(ASource))); }
