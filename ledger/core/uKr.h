/*
 * Defines the plain value records that pass between the ledger and the modules feeding it. Modules
 * describe their business documents as TKrSourceDocument, with amounts, ids and texts held in
 * named bags, and the ledger's own bookings are TKrDocument with TKrEntry lines. Records hold
 * their lists by value and check themselves through Validate, which reports an error as text and
 * leaves raising to the caller. The Init functions reset a record completely, so they have to be
 * called before fields are set.
 */
#pragma once
// The ledger's shared vocabulary: enumerations with their stored codes and captions, rounding to the grosz,
// the value records with their validations, account-number rules, neutral source documents with their
// named bags, and the interfaces through which the ledger reaches the modules.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <memory>

// The conflict error derives from this one, so a handler for EKrError catches both; where
// conflicts need their own treatment, that handler has to come first.
ARDENO_DECLARE_EXCEPTION(EKrError, Exception);
ARDENO_DECLARE_EXCEPTION(EKrConflictError, EKrError);

// ---- Enumerations (stored as the ordinal, or as the ordinal + 1, fixed per enumeration) ----

enum class TKrLegalForm {
    // The position fixes both the stored code and the caption. Inserting or reordering enumerators
    // would change the meaning of codes already stored, so new ones belong at the end.
    klfNone, klfLimitedLiability, klfJointStock, klfSimpleJointStock, klfLimitedPartnership,
    klfLimitedJointStockPartnership, klfGeneralPartnership, klfProfessionalPartnership, klfCivilPartnership,
    klfFoundation, klfAssociation, klfSoleTrader, klfOther
};
using enum TKrLegalForm;
// Stored from 1, unlike the legal form: the president is 1 and the bookkeeper 4.
enum class TKrPersonRole { kprBoardPresident, kprBoardMember, kprProxy, kprBookkeeper };
using enum TKrPersonRole;
enum class TKrUnitType { kutMicro, kutSmall, kutOther, kutNonProfit };
using enum TKrUnitType;
enum class TKrIncomeVariant { kivComparative, kivCalculation };
using enum TKrIncomeVariant;
enum class TKrCostVariant { kcvNature, kcvFunction, kcvBoth };
using enum TKrCostVariant;
enum class TKrFxTaxMethod { kfmTax, kfmAccounting };
using enum TKrFxTaxMethod;
// Open is stored as 1 and closed as 2, so a cast of the enumerator is not the stored value; use
// the ToDb and FromDb functions.
enum class TKrYearState { kysOpen, kysClosed };
using enum TKrYearState;
// The first three are balance-sheet kinds and the next two result kinds; kakOffBalance is in
// neither group.
enum class TKrAccountKind { kakAsset, kakLiability, kakAssetLiability, kakCost, kakRevenue, kakOffBalance };
using enum TKrAccountKind;
enum class TKrDictionaryKind {
    // The order is also that of the text codes used to look a dictionary up, besides that of the
    // captions.
    kdkNone, kdkContractor, kdkEmployee, kdkBankAccount, kdkCash, kdkFixedAsset, kdkTaxOffice, kdkProject,
    kdkVehicle, kdkCurrency
};
using enum TKrDictionaryKind;
enum class TKrTaxCategory { ktcNone, ktcTaxableRevenue, ktcDeductibleCost, ktcNonDeductibleCost, ktcNonTaxableRevenue };
using enum TKrTaxCategory;
enum class TKrIncomeSource { kisNone, kisOperating, kisCapitalGains };
using enum TKrIncomeSource;
enum class TKrJournalKind {
    // A second table of short codes follows this order as well, and a new journal takes its
    // default code and name from there.
    kjkPurchase, kjkSales, kjkBank, kjkCash, kjkGeneral, kjkPayroll, kjkFixedAssets, kjkStock, kjkOpening, kjkClosing
};
using enum TKrJournalKind;
// Stored as 1 and 2. Entries keep the side apart from the amount, and the totals pick entries by
// it.
enum class TKrSide { ksDebit, ksCredit };
using enum TKrSide;
enum class TKrDocumentState { kdsBuffer, kdsApproved };
using enum TKrDocumentState;
enum class TKrSourceKind {
    // Stored from 0, so a manual entry is code 0 and kskBusinessTrip, the last, is 21.
    kskManual, kskSalesInvoice, kskPurchaseInvoice, kskBankStatement, kskCash, kskFiscalReport, kskDepreciation,
    kskPayroll, kskContractBill, kskZus, kskPit4, kskStock, kskAccrual, kskNote, kskOtherRevenue, kskFxDifference,
    kskOpeningBalance, kskClosing, kskImport, kskVat, kskSettlement, kskBusinessTrip
};
using enum TKrSourceKind;

// Declares the three functions of one enumeration. The source file has a matching macro with the
// same list, and a new enumeration has to go into both.
#define ARDENO_KR_ENUM_FUNCTIONS(Type, Stem)  \
    int Kr##Stem##ToDb(Type AValue);          \
    Type Kr##Stem##FromDb(int ACode);         \
    QString Kr##Stem##Caption(Type AValue);

ARDENO_KR_ENUM_FUNCTIONS(TKrLegalForm, LegalForm)
ARDENO_KR_ENUM_FUNCTIONS(TKrPersonRole, PersonRole)
ARDENO_KR_ENUM_FUNCTIONS(TKrUnitType, UnitType)
ARDENO_KR_ENUM_FUNCTIONS(TKrIncomeVariant, IncomeVariant)
ARDENO_KR_ENUM_FUNCTIONS(TKrCostVariant, CostVariant)
ARDENO_KR_ENUM_FUNCTIONS(TKrFxTaxMethod, FxTaxMethod)
ARDENO_KR_ENUM_FUNCTIONS(TKrYearState, YearState)
ARDENO_KR_ENUM_FUNCTIONS(TKrAccountKind, AccountKind)
ARDENO_KR_ENUM_FUNCTIONS(TKrDictionaryKind, DictionaryKind)
ARDENO_KR_ENUM_FUNCTIONS(TKrTaxCategory, TaxCategory)
ARDENO_KR_ENUM_FUNCTIONS(TKrIncomeSource, IncomeSource)
ARDENO_KR_ENUM_FUNCTIONS(TKrJournalKind, JournalKind)
ARDENO_KR_ENUM_FUNCTIONS(TKrSide, Side)
ARDENO_KR_ENUM_FUNCTIONS(TKrDocumentState, DocumentState)
ARDENO_KR_ENUM_FUNCTIONS(TKrSourceKind, SourceKind)
#undef ARDENO_KR_ENUM_FUNCTIONS

bool KrLegalFormIsCitPayer(TKrLegalForm AForm);
bool KrPersonRoleIsBoard(TKrPersonRole ARole);
bool KrAccountKindIsBalance(TKrAccountKind AKind);
bool KrAccountKindIsResult(TKrAccountKind AKind);
// Gives the text code of a dictionary, the reverse of KrDictionaryKindFromCode.
QString KrDictionaryKindCode(TKrDictionaryKind AKind);
// Returns false for an empty or unknown text and sets AKind to kdkNone in that case.
bool KrDictionaryKindFromCode(const QString& AText, TKrDictionaryKind& AKind);
QString KrJournalKindCode(TKrJournalKind AKind);
TKrSide KrSideOpposite(TKrSide ASide);

// Rounds to the grosz, halves away from zero.
Currency RoundAmount(Currency AAmount);

// ---- Array helpers: Count, Add and a range-checked Delete for every ledger array ----

template <typename T>
struct TKrArrayHelper {
    // Narrowed to int so that counts and indexes have one type throughout the ledger.
    static int Count(const QList<T>& AArray) { return static_cast<int>(AArray.size()); }
    static void Add(QList<T>& AArray, const T& AItem) { AArray.append(AItem); }
    // Defined outside the struct because its body calls KrRaiseIndexError, which has to be
    // declared before the template that uses it.
    static void Delete(QList<T>& AArray, int AIndex);
};
// Raises ERangeError "Indeks %d poza zakresem tablicy (0..%d).".
void KrRaiseIndexError(int AIndex, int ACount);
template <typename T>
void TKrArrayHelper<T>::Delete(QList<T>& AArray, int AIndex)
{
    // The raise leaves the function by exception, so the removal below is reached just with an
    // index inside the list. The check runs in every build, whereas an index assertion in Qt may
    // be compiled out.
    if (AIndex < 0 || AIndex >= AArray.size())
        KrRaiseIndexError(AIndex, static_cast<int>(AArray.size()));
    AArray.removeAt(AIndex);
}

// ---- Account numbers ----

QString NormalizeAccountNumber(const QString& ANumber);
// Returns the message to show the user, or an empty string when the number is valid.
QString ValidateAccountNumber(const QString& ANumber);
bool IsValidAccountNumber(const QString& ANumber);
// One more than the number of dashes, and 0 for an empty number.
int AccountLevel(const QString& ANumber);
QString ParentAccountNumber(const QString& ANumber);
QString SyntheticAccountNumber(const QString& ANumber);
// The first digit of the number, or -1 when there is none.
int AccountGroup(const QString& ANumber);
// "0 - Aktywa trwałe" … "9 - Konta pozabilansowe"; "?" outside 0-9.
QString KrAccountGroupCaption(int AGroup);
// True also for the account itself, and matches whole segments: "201-10" is not under "201-1".
bool AccountIsUnder(const QString& ANumber, const QString& AParent);

// ---- Records ----

struct TKrCompanyData {
    // Validate requires a positive company id and leaves the id of the record unchecked, so it can
    // run before the record has one.
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TKrLegalForm LegalForm = klfNone;
    // Optional; when filled it must be ten digits. Kept as text because leading zeros are part of
    // it.
    QString Krs;
    Currency ShareCapital;
    qint32 Version = 0;

    QString Validate() const;
};

struct TKrPerson {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString FirstName;
    QString LastName;
    TKrPersonRole Role = kprBoardPresident;
    // 0 means no limit on that side, here and in DateTo. Both days are included in the term.
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    qint32 Version = 0;

    QString FullName() const;
    QString Validate() const;
    bool IsActiveOn(TDateTime ADate) const;
};
using TKrPersons = QList<TKrPerson>;
using TKrPersonArrayHelper = TKrArrayHelper<TKrPerson>;

// A fiscal year of whole months, at most 23 of them, which need not match the calendar year.
struct TKrYear {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    // Optional, up to 20 characters. When blank, DisplayName falls back to a name built from the
    // dates.
    QString Name;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    // These defaults are what InitKrYear leaves in place, so a new year starts open, as a small
    // unit with the comparative variant.
    TKrYearState State = kysOpen;
    TKrUnitType UnitType = kutSmall;
    TKrIncomeVariant IncomeVariant = kivComparative;
    TKrCostVariant CostVariant = kcvNature;
    TKrFxTaxMethod FxTaxMethod = kfmTax;
    bool InThousands = false;
    qint32 PreviousYearId = 0;
    qint32 Version = 0;

    int MonthCount() const;
    // Looks at the dates alone; a closed year still contains its days.
    bool Contains(TDateTime ADate) const;
    QString CalendarName() const;
    QString DisplayName() const;
    QString Validate() const;
    bool IsClosed() const { return State == kysClosed; }
};
using TKrYears = QList<TKrYear>;
using TKrYearArrayHelper = TKrArrayHelper<TKrYear>;
void InitKrYear(TKrYear& AYear, qint32 ACompanyId, TDateTime AFrom, TDateTime ATo);

struct TKrPeriod {
    qint32 Id = 0;
    qint32 YearId = 0;
    int Number = 0; // 0 opening balance, 1..23 months, 99 year closing
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    bool Closed = false;
    QString ClosedBy;
    TDateTime ClosedAt = 0;

    // The three tests exclude one another, and a number from 24 to 98 satisfies none of them.
    bool IsOpening() const { return Number == 0; }
    bool IsClosing() const { return Number == 99; }
    bool IsMonth() const { return Number >= 1 && Number <= 23; }
    QString Caption() const;
};
using TKrPeriods = QList<TKrPeriod>;
// Inherits Count, Add and Delete and adds the look-ups; both return -1 when nothing matches.
struct TKrPeriodArrayHelper : TKrArrayHelper<TKrPeriod> {
    static int IndexOfNumber(const TKrPeriods& APeriods, int ANumber);
    static int IndexOfDate(const TKrPeriods& APeriods, TDateTime ADate);
};

// One account of one fiscal year: the year id is part of the record, so the same number in another
// year is a separate account.
struct TKrAccount {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 YearId = 0;
    // Look-ups by number compare this text exactly with a normalised number, so it has to be kept
    // normalised.
    QString Number;
    QString Name;
    qint32 ParentId = 0;
    // A stored value, as is ParentId; neither follows a change of Number by itself, while Group,
    // ParentNumber and IsSynthetic are worked out from Number at each call.
    int Level = 0;
    TKrAccountKind Kind = kakAsset;
    bool Settlement = false;
    // Empty means the home currency, and so does PLN; Validate wants three capital letters when it
    // is filled.
    QString CurrencyCode;
    TKrDictionaryKind Dictionary = kdkNone;
    qint32 ObjectId = 0;
    // The three markers may each have up to 40 characters and are handed down to analytic
    // accounts.
    QString MarkerS12_1;
    QString MarkerS12_2;
    QString MarkerS12_3;
    TKrTaxCategory TaxCategory = ktcNone;
    TKrIncomeSource IncomeSource = kisNone;
    bool Active = true;
    QString Description;
    qint32 Version = 0;

    int Group() const { return AccountGroup(Number); }
    QString ParentNumber() const { return ParentAccountNumber(Number); }
    // True for a number without a dash. An empty number has level 0 and is not synthetic.
    bool IsSynthetic() const { return AccountLevel(Number) == 1; }
    bool IsCurrency() const;
    QString DisplayName() const;
    QString Validate() const;
};
using TKrAccounts = QList<TKrAccount>;
struct TKrAccountArrayHelper : TKrArrayHelper<TKrAccount> {
    // The asked number may be in any typed form; it is normalised before the search.
    static int IndexOfNumber(const TKrAccounts& AAccounts, const QString& ANumber);
    static int IndexOfId(const TKrAccounts& AAccounts, qint32 AId);
};
void InitKrAccount(TKrAccount& AAccount, qint32 ACompanyId, qint32 AYearId);
// A new analytic account under AParent, in its company and year, numbered "<parent>-<segment>", with the
// parent's kind, settlement flag, currency, markers, tax category and income source.
void InitKrAnalyticAccount(TKrAccount& AAccount, const TKrAccount& AParent, const QString& ASegment);

struct TKrJournal {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Code;
    QString Name;
    TKrJournalKind Kind = kjkGeneral;
    // Holds placeholders in braces, such as {NR}, and is not checked by Validate.
    QString NumberPattern;
    bool Active = true;
    qint32 Version = 0;

    QString Validate() const;
};
using TKrJournals = QList<TKrJournal>;
using TKrJournalArrayHelper = TKrArrayHelper<TKrJournal>;
void InitKrJournal(TKrJournal& AJournal, qint32 ACompanyId, TKrJournalKind AKind);

// One line of a booking, on one side of one account. The other side is in further entries of the
// same document, not in this record.
struct TKrEntry {
    qint32 Id = 0;
    qint32 DocumentId = 0;
    int Lp = 0;
    qint32 AccountId = 0;
    QString AccountNumber;
    TKrSide Side = ksDebit;
    // In the home currency. CurrencyAmount holds the same line in the currency of CurrencyCode and
    // is counted separately when the document is checked for balance.
    Currency Amount;
    QString CurrencyCode;
    Currency CurrencyAmount;
    double Rate = 0;
    TDateTime RateDate = 0;
    QString Description;
    qint32 SettlementId = 0;
    qint32 ProjectId = 0;

    bool IsCurrency() const;
};
using TKrEntries = QList<TKrEntry>;
using TKrEntryArrayHelper = TKrArrayHelper<TKrEntry>;
Currency KrEntriesSideTotal(const TKrEntries& AEntries, TKrSide ASide);
// Adds CurrencyAmount, not Amount, for the entries in the given currency.
Currency KrEntriesCurrencySideTotal(const TKrEntries& AEntries, TKrSide ASide, const QString& ACurrency);

// Owns its entries by value, so a copy of the document can be changed without touching the entries
// of the original.
struct TKrDocument {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 YearId = 0;
    qint32 PeriodId = 0;
    qint32 JournalId = 0;
    QString JournalCode;
    int NumberInJournal = 0;
    QString Number;
    int JournalLp = 0;
    QString DocumentKind;
    QString DocumentNumber;
    TDateTime OperationDate = 0;
    TDateTime DocumentDate = 0;
    TDateTime PostingDate = 0;
    TDateTime DueDate = 0;
    qint32 ContractorId = 0;
    QString Description;
    QString CurrencyCode;
    double Rate = 0;
    TKrSourceKind Source = kskManual;
    qint32 SourceId = 0;
    QString SourceHash;
    TKrDocumentState State = kdsBuffer;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ApprovedBy;
    TDateTime ApprovedAt = 0;
    qint32 CorrectedDocumentId = 0;
    bool Edited = false;
    qint32 Version = 0;
    TKrEntries Entries;

    // Summed anew from the entries at each call, so it cannot lag behind a changed entry; keep the
    // result when it is needed repeatedly.
    Currency DebitTotal() const { return KrEntriesSideTotal(Entries, ksDebit); }
    Currency CreditTotal() const { return KrEntriesSideTotal(Entries, ksCredit); }
    // Positive when debits exceed credits. Zero is not enough for IsBalanced, which also compares
    // each foreign currency.
    Currency Difference() const { return DebitTotal() - CreditTotal(); }
    bool IsBalanced() const;
    bool IsApproved() const { return State == kdsApproved; }
    // Returns the index of the new entry, through which the caller can fill its account number or
    // currency.
    int AddEntry(TKrSide ASide, qint32 AAccountId, Currency AAmount, const QString& ADescription);
};
using TKrDocuments = QList<TKrDocument>;
using TKrDocumentArrayHelper = TKrArrayHelper<TKrDocument>;
void InitKrDocument(TKrDocument& ADocument, qint32 ACompanyId, qint32 AYearId);

// One row of turnovers for an account. The markers and tax fields are copies held beside the
// amounts, so a row can be used without its account.
struct TKrTurnover {
    qint32 AccountId = 0;
    QString AccountNumber;
    QString AccountName;
    TKrAccountKind Kind = kakAsset;
    int Level = 0;
    Currency OpeningDebit;
    Currency OpeningCredit;
    Currency PeriodDebit;
    Currency PeriodCredit;
    Currency CumulativeDebit;
    Currency CumulativeCredit;
    QString MarkerS12_1;
    QString MarkerS12_2;
    QString MarkerS12_3;
    TKrTaxCategory TaxCategory = ktcNone;
    TKrIncomeSource IncomeSource = kisNone;

    // Debit minus credit, so a credit balance is negative. The period columns are left out of the
    // sum: opening 100 debit with cumulative 50 debit and 30 credit gives 120, whatever
    // PeriodDebit holds.
    Currency Balance() const { return OpeningDebit + CumulativeDebit - OpeningCredit - CumulativeCredit; }
    Currency DebitBalance() const;
    Currency CreditBalance() const;
};
using TKrTurnovers = QList<TKrTurnover>;
using TKrTurnoverArrayHelper = TKrArrayHelper<TKrTurnover>;

// ---- Source documents and named bags ----
// Names set through the setters are stored trimmed and upper-cased; look-ups trim the asked name and
// compare without regard to the case of ASCII letters.

struct TKrNamedValue {
    // Public and unchecked: a name written here directly is kept as it is, without the trimming
    // and upper-casing done by the setter.
    QString Name;
    Currency Value;
};
struct TKrNamedId {
    QString Name;
    qint32 Id = 0;
};
struct TKrNamedText {
    QString Name;
    QString Text;
};
using TKrNamedValues = QList<TKrNamedValue>;
using TKrNamedIds = QList<TKrNamedId>;
using TKrNamedTexts = QList<TKrNamedText>;

struct TKrNamedValueArrayHelper {
    // Appends without looking for the name, so it can create duplicates, of which the look-ups see
    // the first. Use SetValue to keep names unique.
    static void Add(TKrNamedValues& AArray, const TKrNamedValue& AItem) { AArray.append(AItem); }
    static int IndexOf(const TKrNamedValues& AArray, const QString& AName);
    static Currency ValueOf(const TKrNamedValues& AArray, const QString& AName);
    // Tells a stored zero from a missing name, which ValueOf cannot do.
    static bool Has(const TKrNamedValues& AArray, const QString& AName) { return IndexOf(AArray, AName) >= 0; }
    static void SetValue(TKrNamedValues& AArray, const QString& AName, Currency AValue);
};
struct TKrNamedIdArrayHelper {
    static void Add(TKrNamedIds& AArray, const TKrNamedId& AItem) { AArray.append(AItem); }
    // Takes an index, not a name. Pass it the result of IndexOf just after checking it, because -1
    // raises a range error.
    static void Delete(TKrNamedIds& AArray, int AIndex) { TKrArrayHelper<TKrNamedId>::Delete(AArray, AIndex); }
    static int IndexOf(const TKrNamedIds& AArray, const QString& AName);
    static qint32 IdOf(const TKrNamedIds& AArray, const QString& AName);
    static void SetId(TKrNamedIds& AArray, const QString& AName, qint32 AId);
};
struct TKrNamedTextArrayHelper {
    static void Add(TKrNamedTexts& AArray, const TKrNamedText& AItem) { AArray.append(AItem); }
    static void Delete(TKrNamedTexts& AArray, int AIndex) { TKrArrayHelper<TKrNamedText>::Delete(AArray, AIndex); }
    static int IndexOf(const TKrNamedTexts& AArray, const QString& AName);
    // Returns an empty string for a missing name.
    static QString TextOf(const TKrNamedTexts& AArray, const QString& AName);
    static void SetText(TKrNamedTexts& AArray, const QString& AName, const QString& AText);
};

// The bags here belong to the line alone; a look-up in them does not go on to the bags of the
// document.
struct TKrSourceLine {
    QString Category;
    QString VatRate;
    QString Description;
    qint32 ProjectId = 0;
    QString AccountNumber;
    TKrNamedValues Values;
    TKrNamedIds Refs;
    TKrNamedTexts Attributes;
};
using TKrSourceLines = QList<TKrSourceLine>;
using TKrSourceLineArrayHelper = TKrArrayHelper<TKrSourceLine>;

// A neutral description that carries no debit or credit sides; these exist in TKrEntry alone.
struct TKrSourceDocument {
    TKrSourceKind Kind = kskManual;
    qint32 Id = 0;
    QString Hash;
    QString DocumentKind;
    QString Number;
    TDateTime IssueDate = 0;
    TDateTime OperationDate = 0;
    TDateTime PostingDate = 0;
    qint32 ContractorId = 0;
    QString ContractorName;
    QString CurrencyCode;
    double Rate = 0;
    QString Description;
    TKrNamedValues Values;
    TKrNamedIds Refs;
    TKrNamedTexts Attributes;
    TKrSourceLines Lines;
};
using TKrSourceDocuments = QList<TKrSourceDocument>;
using TKrSourceDocumentArrayHelper = TKrArrayHelper<TKrSourceDocument>;

// An object that can become an analytic account. Code may be empty, in which case the account
// number is built from the id.
struct TKrDictionaryItem {
    TKrDictionaryKind Kind = kdkNone;
    qint32 Id = 0;
    QString Code;
    QString Name;
};
using TKrDictionaryItems = QList<TKrDictionaryItem>;
// The number of the item's analytic account under AParent: the item's code, else its id in five digits.
QString KrDictionaryAccountNumber(const TKrAccount& AParent, const TKrDictionaryItem& AItem);
using TKrDictionaryItemArrayHelper = TKrArrayHelper<TKrDictionaryItem>;

// A module's documents for the ledger: every document has Kind() as its kind, a positive id unique within
// the kind and its hash filled.
class IKrDocumentSource {
public:
    // Virtual so that an implementation can be destroyed through a pointer to the interface; the
    // other interfaces below do the same.
    virtual ~IKrDocumentSource() = default;
    virtual TKrSourceKind Kind() = 0;
    virtual QString Caption() = 0;
    virtual TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) = 0;
};

// Items of the analytic dictionaries that become sub-accounts.
class IKrDictionary {
public:
    virtual ~IKrDictionary() = default;
    // The item comes back through AItem and the result says whether it was found, so AItem should
    // be read just after true.
    virtual bool Find(qint32 ACompanyId, TKrDictionaryKind AKind, qint32 AObjectId, TKrDictionaryItem& AItem) = 0;
    virtual TKrDictionaryItems GetItems(qint32 ACompanyId, TKrDictionaryKind AKind) = 0;
};

// Turnovers of a fiscal year's accounts for the periods numbered APeriodFrom..APeriodTo.
class IKrTurnoverSource {
public:
    virtual ~IKrTurnoverSource() = default;
    // The range uses the numbering of TKrPeriod, in which 0 is the opening balance and 99 the
    // closing, so 1 to 3 asks for the first three months of the fiscal year, not of the calendar.
    virtual TKrTurnovers GetTurnovers(qint32 ACompanyId, qint32 AYearId, int APeriodFrom, int APeriodTo,
                                      bool AApprovedOnly) = 0;
};
