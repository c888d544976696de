#pragma once
// The accounting-policy documentation of a fiscal year: the fixed outline of six chapters and 25 sections,
// the version states, the options that fill the section templates with their codes and validation, the
// adoption data, the description of the program, the data sets of the books, and the text and formatting
// helpers shared by the templates, the repository and the printout.

#include "ledger/core/uKr.h"

#include <QList>
#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EKrPolicyError, EKrError);

// The chapters have no names of their own: only numbers 1..6.
enum class TKrPolicyChapter { kpcChapter1, kpcChapter2, kpcChapter3, kpcChapter4, kpcChapter5, kpcChapter6 };
using enum TKrPolicyChapter;

enum class TKrPolicySection {
    kpsBasis, kpsMateriality, kpsFiscalYear, kpsPeriods, kpsFixedAssets, kpsInvestments, kpsStock, kpsReceivables,
    kpsCurrency, kpsAccruals, kpsProvisions, kpsEquity, kpsStocktaking, kpsResult, kpsStatement, kpsChart,
    kpsClassification, kpsSubsidiary, kpsBookList, kpsDataSets, kpsSystem, kpsAlgorithms, kpsAccess, kpsProtection,
    kpsArchive
};
using enum TKrPolicySection;
constexpr int KrPolicySectionCount = 25;
using TKrPolicySections = QList<TKrPolicySection>;

enum class TKrPolicyState { kpvDraft, kpvAdopted };
using enum TKrPolicyState;
enum class TKrPolicyStockMethod { kpmExpensed, kpmFifo, kpmAverage, kpmSpecific };
using enum TKrPolicyStockMethod;
enum class TKrPolicyFxOutflow { kfoFifo, kfoAverage };
using enum TKrPolicyFxOutflow;
enum class TKrPolicyDepreciation { kpdTaxRates, kpdUsefulLife };
using enum TKrPolicyDepreciation;

// ---- Chapters and sections ----

int KrPolicyChapterNumber(TKrPolicyChapter AChapter);
QString KrPolicyChapterTitle(TKrPolicyChapter AChapter);
QString KrPolicyChapterBasis(TKrPolicyChapter AChapter);
// "3. Metody wyceny ... (art. 10 ust. 1 pkt 2)"; no brackets for a chapter without a basis.
QString KrPolicyChapterHeading(TKrPolicyChapter AChapter);
TKrPolicySections KrPolicyChapterSections(TKrPolicyChapter AChapter);

QString KrPolicySectionCode(TKrPolicySection ASection);
QString KrPolicySectionName(TKrPolicySection ASection);
// "%d.%d": the chapter number and the position within the chapter.
QString KrPolicySectionNumber(TKrPolicySection ASection);
// The number, a blank and the name.
QString KrPolicySectionTitle(TKrPolicySection ASection);
TKrPolicyChapter KrPolicySectionChapter(TKrPolicySection ASection);
// The code trimmed and compared without regard to case; an unknown code gives false and kpsBasis.
bool KrPolicySectionFromCode(const QString& ACode, TKrPolicySection& ASection);
TKrPolicySections KrPolicyAllSections();

struct TKrPolicySectionArrayHelper : TKrArrayHelper<TKrPolicySection> {
    static bool Contains(const TKrPolicySections& AArray, TKrPolicySection ASection) { return AArray.contains(ASection); }
    // The numbers in array order joined by ", ".
    static QString Numbers(const TKrPolicySections& AArray);
};

// ---- Stored codes (ordinal + 1) and captions ----

int KrPolicyStateToDb(TKrPolicyState AValue);
TKrPolicyState KrPolicyStateFromDb(int ACode);
QString KrPolicyStateCaption(TKrPolicyState AValue);
int KrPolicyStockMethodToDb(TKrPolicyStockMethod AValue);
TKrPolicyStockMethod KrPolicyStockMethodFromDb(int ACode);
QString KrPolicyStockMethodCaption(TKrPolicyStockMethod AValue);
QStringList KrPolicyStockMethodCaptions();
int KrPolicyFxOutflowToDb(TKrPolicyFxOutflow AValue);
TKrPolicyFxOutflow KrPolicyFxOutflowFromDb(int ACode);
QString KrPolicyFxOutflowCaption(TKrPolicyFxOutflow AValue);
QStringList KrPolicyFxOutflowCaptions();
int KrPolicyDepreciationToDb(TKrPolicyDepreciation AValue);
TKrPolicyDepreciation KrPolicyDepreciationFromDb(int ACode);
QString KrPolicyDepreciationCaption(TKrPolicyDepreciation AValue);
QStringList KrPolicyDepreciationCaptions();

// ---- Records ----

struct TKrPolicyOptions {
    TDateTime SystemStartDate = 0;
    Currency Materiality;
    Currency LowValueLimit;
    TKrPolicyStockMethod StockMethod = kpmFifo;
    TKrPolicyFxOutflow FxOutflow = kfoFifo;
    TKrPolicyDepreciation Depreciation = kpdTaxRates;

    // The first failing rule's message, empty when valid.
    QString Validate() const;
};
TKrPolicyOptions KrPolicyDefaultOptions(const TKrYear& AYear);

struct TKrPolicySystemInfo {
    QString ProgramName;
    QString ProgramVersion;
    QString Producer;
    QString Database;
    QString Modules;

    // The program name, then ", wersja " and the version when there is one.
    QString ProgramText() const;
};
// The program name given (may be empty) and the database description; the version and the description
// come from the running application (its version as four numbers, its display name).
TKrPolicySystemInfo BuildKrPolicySystemInfo(const QString& AProgramName, const QString& ADatabase);

struct TKrPolicyVersion {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 YearId = 0;
    int Number = 0;
    TKrPolicyState State = kpvDraft;
    TDateTime AdoptedAt = 0;
    TDateTime ValidFrom = 0;
    QString Basis;
    QString AdoptedBy;
    QString ChangeNote;
    TKrPolicyOptions Options;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    qint32 Version = 0;

    bool IsDraft() const { return State == kpvDraft; }
    bool IsAdopted() const { return State == kpvAdopted; }
    // "Wersja 2 - przyjęta"
    QString Caption() const;
};
using TKrPolicyVersions = QList<TKrPolicyVersion>;
struct TKrPolicyVersionArrayHelper : TKrArrayHelper<TKrPolicyVersion> {
    // Each index is -1 when there is none.
    static int IndexOfId(const TKrPolicyVersions& AArray, qint32 AId);
    static int IndexOfDraft(const TKrPolicyVersions& AArray);
    // The adopted version with the highest number (the first of equal numbers).
    static int IndexOfLatestAdopted(const TKrPolicyVersions& AArray);
};

struct TKrPolicyText {
    qint32 Id = 0; // 0 for a template text that is not stored
    qint32 VersionId = 0;
    TKrPolicySection Section = kpsBasis;
    QString Text;
    bool Custom = false;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    qint32 Version = 0;

    bool operator==(const TKrPolicyText&) const = default;
};
using TKrPolicyTexts = QList<TKrPolicyText>;
struct TKrPolicyTextArrayHelper : TKrArrayHelper<TKrPolicyText> {
    static int IndexOfSection(const TKrPolicyTexts& AArray, TKrPolicySection ASection);
    // Empty for a section without an entry.
    static QString TextOf(const TKrPolicyTexts& AArray, TKrPolicySection ASection);
    static void SortBySection(TKrPolicyTexts& AArray);
};

struct TKrPolicyAdoption {
    TDateTime AdoptedAt = 0;
    TDateTime ValidFrom = 0;
    QString Basis;
    QString AdoptedBy;
    QString ChangeNote;

    QString Validate(const TKrYear& AYear, bool ARequireChangeNote) const;
};
TKrPolicyAdoption KrPolicyDefaultAdoption(const TKrYear& AYear, int ANumber, const QString& ABoard,
                                          const TKrPolicySections& AChanged, TDateTime AToday);

struct TKrPolicyHistoryItem {
    TKrPolicyVersion Version;
    TKrPolicySections Changed;
};
using TKrPolicyHistoryItems = QList<TKrPolicyHistoryItem>;
using TKrPolicyHistoryItemArrayHelper = TKrArrayHelper<TKrPolicyHistoryItem>;

struct TKrPolicyDataSet {
    QString Table;
    QString Module;
    QString Description;
    QString Relations;
    bool Exists = false; // set by the caller after looking the table up
};
using TKrPolicyDataSets = QList<TKrPolicyDataSet>;
using TKrPolicyDataSetArrayHelper = TKrArrayHelper<TKrPolicyDataSet>;
// The 45 data sets of the books, none marked as existing.
TKrPolicyDataSets KrPolicyDataSets();

// ---- Texts and formatting ----

// Line ends to CR LF, no trailing blanks on any line, the whole text trimmed.
QString KrPolicyNormalizeText(const QString& AText);
bool KrPolicyTextsEqual(const QString& A, const QString& B);
// The trimmed non-empty lines of the normalised text.
QStringList KrPolicyTextLines(const QString& AText);
// "31 grudnia 2025 r."; empty for a date not above 0.
QString KrPolicyDateText(TDateTime ADate);
// "10 000 zł", "1 234,50 zł" whatever the user's settings.
QString KrPolicyAmountText(Currency AAmount);
