/*
 * The records are tied together by names and not by pointers: positions, lines and amounts meet
 * through the element name, and texts through their key. A TKrStatement holds its structure,
 * income variant and unit of money, and derives its income part and schema from them on demand. A
 * TKrStatementLine wraps a position with its figures, while a TKrStatementAmount carries the
 * entered figures for one part and element. Options are rebuilt from the statement's texts. The
 * array helpers at the end are static functions over plain lists, mostly linear searches where the
 * first match counts.
 */
#pragma once
// The vocabulary of the annual financial statement: structures, parts, sides and states with their stored
// codes, the records the definitions, calculators, store, windows and e-statement writer pass around, the
// options that switch the extra parts on, the e-statement form names and the default general-information
// texts. Value types and pure functions only.

#include "ledger/core/uKr.h"
#include "ledger/core/uKrMarkers.h"

#include <QList>
#include <QString>
#include <QStringList>

// Raised for an unknown side letter, and named in the code tables of structures, parts and states
// together with their own messages.
ARDENO_DECLARE_EXCEPTION(EKrStatementError, EKrError);

// The order matters: captions and the schema rows are laid out by it. Add a new structure at the
// end and extend those tables with it.
enum class TKrStatementStructure { kssMicro, kssSmall, kssOther, kssNonProfit };
using enum TKrStatementStructure;
// The caption table follows this order. KrStatementPartIsIncome and KrStatementPartIsExtra name
// their parts one by one, so a new part belongs to neither group until it is added there.
enum class TKrStatementPart {
    kspBalance, kspIncomeComparative, kspIncomeCalculation, kspIncome, kspCashFlowIndirect, kspCashFlowDirect,
    kspEquity, kspIncomeTax
};
using enum TKrStatementPart;
enum class TKrStatementState { kstDraft, kstPrepared, kstApproved, kstFiled };
using enum TKrStatementState;
// Shares the "kss" prefix with TKrStatementStructure, and "using enum" brings both sets of names
// into one scope, so a name used in one of the two cannot be used in the other.
enum class TKrStatementSide { kssAssets, kssLiabilities, kssRevenue, kssCost, kssComputed };
using enum TKrStatementSide;
// Not in the order of the stored codes, which KrCashFlowMethodCode assigns by case.
enum class TKrCashFlowMethod { kcmNone, kcmIndirect, kcmDirect };
using enum TKrCashFlowMethod;

int KrStatementStructureCode(TKrStatementStructure AValue);
TKrStatementStructure KrStatementStructureFromCode(int ACode);
QString KrStatementStructureCaption(TKrStatementStructure AValue);
TKrStatementStructure KrStatementStructureOfUnit(TKrUnitType AUnitType);
TKrUnitType KrUnitTypeOfStructure(TKrStatementStructure AStructure);
int KrStatementPartCode(TKrStatementPart AValue);
TKrStatementPart KrStatementPartFromCode(int ACode);
QString KrStatementPartCaption(TKrStatementPart AValue);
bool KrStatementPartIsIncome(TKrStatementPart APart);
bool KrStatementPartIsExtra(TKrStatementPart APart);
// AVariant matters only for the small and other structures; the remaining two have one income
// part.
TKrStatementPart KrStatementIncomePart(TKrStatementStructure AStructure, TKrIncomeVariant AVariant);
QString KrStatementSideCode(TKrStatementSide ASide);
// Case matters: the stored code is exactly one upper-case letter.
TKrStatementSide KrStatementSideFromCode(const QString& ACode);
QString KrStatementSideCaption(TKrStatementSide ASide);
int KrStatementStateCode(TKrStatementState AValue);
TKrStatementState KrStatementStateFromCode(int ACode);
QString KrStatementStateCaption(TKrStatementState AValue);
QString KrCashFlowMethodCaption(TKrCashFlowMethod AMethod);
QString KrCashFlowMethodCode(TKrCashFlowMethod AMethod);
// A text other than "1", "2" or "3" (after trimming) sets kcmNone and gives false.
bool KrCashFlowMethodFromCode(const QString& ACode, TKrCashFlowMethod& AMethod);

// The marker look-ups by statement structure.
TKrMarkerDictionary MarkerDictionaryFor(TKrMarkerField AField, TKrStatementStructure AStructure);
// The structure is turned into its unit type first, so the rules are those of the unit type
// overload.
QString ValidateMarker(TKrMarkerField AField, TKrStatementStructure AStructure, const QString& ACode);
QList<TKrMarkerIssue> CheckAccountMarkers(const QList<TKrAccount>& AAccounts, TKrStatementStructure AStructure);

// Everything that names one official form, filled by KrStatementSchemaFor. A default-constructed
// record has empty names and is of no use for writing a file.
struct TKrStatementSchema {
    TKrStatementStructure Structure = kssMicro;
    bool InThousands = false;
    // Differs between the złoty form and the form in thousands, unlike StructNamespace, which is
    // the same for both forms of a structure.
    QString Namespace;
    QString SchemaFile;
    // Includes the number in brackets, as in "SFJINZ (2)"; FormSymbol gives the part before it.
    QString FormCode;
    QString SchemaVersion;
    QString ReportCode;
    QString StructNamespace;
    QString StructPrefix;
    QString RootElement;
    QString IntroElement;
    QString BalanceElement;
    QString IncomeElement;
    QString NotesElement;
    QString NoteItemElement;
    QString EquityElement;
    QString CashFlowElement;
    QString TaxNoteElement;

    QString Caption() const;
    QString FormSymbol() const;
};

// The public schema host under which the official forms are published.
inline constexpr const char* KrStatementSchemaHost = "http://crd.gov.pl";
TKrStatementSchema KrStatementSchemaFor(TKrStatementStructure AStructure, bool AInThousands);

// The three settings from Structure to InThousands are the statement's own copy of the year's,
// taken by NewKrStatement. The part and the schema are worked out from them at each call, so they
// cannot drift apart from these fields.
struct TKrStatement {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 YearId = 0;
    TKrStatementStructure Structure = kssMicro;
    TKrIncomeVariant IncomeVariant = kivComparative;
    bool InThousands = false;
    TKrStatementState State = kstDraft;
    // This date and the two after it are 0 in a new statement; NewKrStatement sets none of them.
    TDateTime PreparedAt = 0;
    TDateTime ApprovedAt = 0;
    TDateTime FiledAt = 0;
    QString Xml;
    QString XmlHash;
    QString Notes;
    qint32 Version = 0;

    TKrStatementPart IncomePart() const { return KrStatementIncomePart(Structure, IncomeVariant); }
    // Builds a whole record of strings at each call, so keep the result in a variable when several
    // names are needed.
    TKrStatementSchema Schema() const { return KrStatementSchemaFor(Structure, InThousands); }
    bool IsDraft() const { return State == kstDraft; }
};
TKrStatement NewKrStatement(const TKrYear& AYear);

// One row of a statement's layout, without figures. Element is its key in the look-ups, and
// KrStatementDisplayCode can derive the printed symbol from it.
struct TKrStatementPosition {
    TKrStatementStructure Structure = kssMicro;
    TKrStatementPart Part = kspBalance;
    // Compared with case in the IndexOf helpers. Renaming an element cuts it off from amounts
    // stored under the old name, and changes the printed symbol where Code is empty.
    QString Element;
    QString Parent;
    qint32 Level = 0;
    QString Name;
    TKrStatementSide Side = kssComputed;
    bool Leaf = false;
    bool Required = false;
    QString Formula;
    bool Container = false;
    QString Code;
};
using TKrStatementPositions = QList<TKrStatementPosition>;

// The printed symbol: Code, "-" for none, else derived from the element ('Aktywa_A_II_1_A' is 'A.II.1.a').
QString KrStatementDisplayCode(const TKrStatementPosition& APosition);

// A position with its figures for this year and the one before.
struct TKrStatementLine {
    TKrStatementPosition Position;
    Currency Computed;
    Currency Correction;
    QString CorrectionNote;
    Currency Adjustment;
    Currency Previous;
    bool PreviousManual = false;

    QString DisplayCode() const { return KrStatementDisplayCode(Position); }
    QString DisplayName() const;
    // The sum of Computed and Adjustment; Correction is not added by this method. With Computed
    // 500 and Adjustment -20 the value is 480.
    Currency Value() const { return Computed + Adjustment; }
};
using TKrStatementLines = QList<TKrStatementLine>;

struct TKrStatementAmount {
    qint32 Id = 0;
    qint32 StatementId = 0;
    TKrStatementPart Part = kspBalance;
    QString Element;
    Currency Correction;
    QString CorrectionNote;
    Currency Previous;
    // Keeps a previous amount of 0 that was given apart from none given; IsEmpty relies on this
    // flag and not on the amount.
    bool HasPrevious = false;

    bool IsEmpty() const;
};
using TKrStatementAmounts = QList<TKrStatementAmount>;

// One answer or text of the general information. SetText writes new keys in upper case, and
// look-ups ignore case.
struct TKrStatementText {
    QString Key;
    QString Text;
};
using TKrStatementTexts = QList<TKrStatementText>;

struct TKrStatementNote {
    qint32 Id = 0;
    qint32 StatementId = 0;
    qint32 Lp = 0;
    QString Description;
    QString FileName;
    // The attached file as Base64 text, kept whole.
    QString Content;

    // Both are needed: a name without contents, or contents without a name, does not count as an
    // attached file.
    bool HasFile() const { return !FileName.isEmpty() && !Content.isEmpty(); }
    QString Validate() const;
};
using TKrStatementNotes = QList<TKrStatementNote>;
// The name without folders ("\" or "/"), in the letters, digits and "_ . -" the e-statement accepts, 5..55 long.
QString KrStatementNoteFileName(const QString& AFileName);

// An error when IsError is set, otherwise a warning. AccountNumber may stay empty, as AddIssue
// leaves it by default.
struct TKrStatementIssue {
    bool IsError = false;
    QString Text;
    QString AccountNumber;

    QString KindText() const;
};
using TKrStatementIssues = QList<TKrStatementIssue>;

// Default-constructed, it has no extra part switched on; Defaults and FromTexts give the values
// suited to a company.
struct TKrStatementOptions {
    TKrCashFlowMethod CashFlow = kcmNone;
    bool EquityChanges = false;
    bool TaxReconciliation = false;

    static TKrStatementOptions Defaults(TKrStatementStructure AStructure, TKrLegalForm ALegalForm, bool AAudited);
    static TKrStatementOptions FromTexts(const TKrStatementTexts& ATexts, TKrStatementStructure AStructure,
                                         TKrLegalForm ALegalForm);
    TKrStatementTexts ToTexts() const;
    TKrStatementPart CashFlowPart() const;
    bool Includes(TKrStatementPart APart) const;
    QList<TKrStatementPart> ExtraParts() const;
};
bool KrLegalFormNeedsTaxReconciliation(TKrLegalForm ALegalForm);

// The figures behind the tax part. TaxBase is a stored value of its own: ComputedBase does not
// write it, so the two can differ.
struct TKrStatementTaxData {
    Currency GrossResult;
    Currency ExemptRevenue;
    Currency NonTaxableRevenue;
    Currency TaxableRevenuePrior;
    Currency NonDeductibleCosts;
    Currency NonDeductibleCurrent;
    Currency DeductiblePrior;
    Currency Losses;
    Currency OtherChanges;
    Currency TaxBase;
    Currency Tax;
    QString Info;

    // Letters "A" to "K" in field order; another letter reads 0 and writes nothing.
    Currency ValueOf(const QString& ALetter) const;
    void SetValue(const QString& ALetter, Currency AValue);
    Currency ComputedBase() const;
};
QStringList KrStatementTaxLetters();

// Implemented by the corporate income tax module and handed to the statement store.
class IKrStatementTaxSource {
public:
    virtual ~IKrStatementTaxSource() = default;
    virtual bool GetTaxData(qint32 ACompanyId, qint32 AYearId, TKrStatementTaxData& AData) = 0;
};

QString KrLegalFormStatementCode(TKrLegalForm ALegalForm);
// Only declared here, since the function below takes it by reference; a caller that creates a seat
// needs the full type.
struct TCompanySeat;
// A new statement's texts: the seat and the legal form of the company, and the usual answers and policies.
TKrStatementTexts KrStatementDefaultTexts(const TCompanySeat& ASeat, TKrStatementStructure AStructure, TKrLegalForm ALegalForm);

// ---- Array helpers ----

struct TKrStatementPositionArrayHelper {
    static int Count(const TKrStatementPositions& A) { return static_cast<int>(A.size()); }
    static void Add(TKrStatementPositions& A, const TKrStatementPosition& AItem) { A.append(AItem); }
    static int IndexOf(const TKrStatementPositions& A, const QString& AElement);
};
// ValueOf and PreviousOf give 0 for an element that is not in the list, so they can be added up
// without a check for each one.
struct TKrStatementLineArrayHelper {
    static int Count(const TKrStatementLines& A) { return static_cast<int>(A.size()); }
    static void Add(TKrStatementLines& A, const TKrStatementLine& AItem) { A.append(AItem); }
    static int IndexOf(const TKrStatementLines& A, const QString& AElement);
    static Currency ValueOf(const TKrStatementLines& A, const QString& AElement);
    static Currency PreviousOf(const TKrStatementLines& A, const QString& AElement);
};
// The search needs the part as well as the element, unlike those for positions and lines.
struct TKrStatementAmountArrayHelper {
    static int Count(const TKrStatementAmounts& A) { return static_cast<int>(A.size()); }
    static void Add(TKrStatementAmounts& A, const TKrStatementAmount& AItem) { A.append(AItem); }
    static int IndexOf(const TKrStatementAmounts& A, TKrStatementPart APart, const QString& AElement);
};
struct TKrStatementTextArrayHelper {
    // Appends without looking for the key. A second entry with the same key would stay hidden, as
    // TextOf stops at the first, so use SetText to change a text.
    static void Add(TKrStatementTexts& A, const TKrStatementText& AItem) { A.append(AItem); }
    static QString TextOf(const TKrStatementTexts& A, const QString& AKey);
    static void SetText(TKrStatementTexts& A, const QString& AKey, const QString& AText);
};
struct TKrStatementNoteArrayHelper {
    static int Count(const TKrStatementNotes& A) { return static_cast<int>(A.size()); }
    static void Add(TKrStatementNotes& A, const TKrStatementNote& AItem) { A.append(AItem); }
    static int IndexOf(const TKrStatementNotes& A, qint32 AId);
};
struct TKrStatementIssueArrayHelper {
    static int Count(const TKrStatementIssues& A) { return static_cast<int>(A.size()); }
    static void Add(TKrStatementIssues& A, const TKrStatementIssue& AItem) { A.append(AItem); }
    static void AddIssue(TKrStatementIssues& A, bool AIsError, const QString& AText, const QString& AAccountNumber = {});
    static int ErrorCount(const TKrStatementIssues& A);
    static QStringList KindTexts(const TKrStatementIssues& A);
    static QStringList Texts(const TKrStatementIssues& A);
};
