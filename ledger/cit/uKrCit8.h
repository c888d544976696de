#pragma once
// The annual CIT-8 return as a list of filled form positions: the record with its states and purposes,
// the templates of the official form versions (main form, CIT/M, CIT-8/O, CIT/BR, ORD-ZU), value keys and
// their canonical texts, the check of a typed value, the JSON in which the values are stored, and the
// findings of the return's checks. No database or window code here.

#include "ledger/cit/uKrCit.h"
#include "ledger/core/uKrSubmission.h"
#include "platform/rtl/VersionedPositions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EKrCit8Error, EKrCitError);

enum class TKrCit8PositionKind { c8kAmount, c8kWhole, c8kChoice, c8kNumber, c8kDate, c8kText };
using enum TKrCit8PositionKind;

// One constant row of a position table: the schema's element name, the kind letter
// (A amount, C whole złoty, W choice, N number, D date, T text) and the form's field description.
using TKrCit8PositionDef = TFormPositionDef;

struct TKrCit8Position {
    QString Name;
    TKrCit8PositionKind Kind = c8kText;
    QString Caption;
};
using TKrCit8Positions = QList<TKrCit8Position>;

struct TKrCit8Part {
    QString Code;
    QString Caption;
    QString ElementName;
    QString Prefix;
    QString Namespace;
    QString FormCode;
    QString SystemCode;
    QString SchemaVersion;
    qint32 Variant = 0;
    bool HasPeriod = false;
    QString Flag;
    TKrCit8Positions Positions;
};
using TKrCit8Parts = QList<TKrCit8Part>;

struct TKrCit8Form {
    QString Name;
    QString SchemaDir;
    QString MainSchema;
    QString EtdNamespace;
    TDateTime PeriodFrom = 0;
    TDateTime PeriodTo = 0;
    TKrCit8Parts Parts;

    bool HasParts() const { return !Parts.isEmpty(); }
    bool Covers(TDateTime ADate) const;
    QString PeriodCaption() const;
    const TKrCit8Part& MainPart() const;
    int IndexOfPart(const QString& ACode) const;
    const TKrCit8Part& Part(const QString& ACode) const;
    bool FindPosition(const QString& APartCode, const QString& AName, TKrCit8Position& APosition) const;
};
using TKrCit8Forms = QList<TKrCit8Form>;

struct TKrCit8Value {
    QString Key;
    QString Value;
};
using TKrCit8Values = QList<TKrCit8Value>;

enum class TKrCit8State { c8sDraft, c8sReady, c8sSent, c8sAccepted, c8sRejected };
using enum TKrCit8State;
enum class TKrCit8Purpose { c8pFiling, c8pCorrection };
using enum TKrCit8Purpose;

struct TKrCit8Return {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 YearId = 0;
    QString FormName;
    TKrCit8Purpose Purpose = c8pFiling;
    qint32 CorrectedId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    TKrCit8Values Values;
    QStringList Manual;
    QString Xml;
    TKrCit8State State = c8sDraft;
    QString Reference;
    TDateTime SentAt = 0;
    QString Upo;
    QString StatusMessage;
    TKrGateway Gateway = kgwProduction;
    TKrSignMethod SignMethod = TKrSignMethod::ksmNone;
    qint32 StatusCode = 0;
    TDateTime StatusAt = 0;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    qint32 Version = 0;

    bool IsManual(const QString& AKey) const;
    void SetManual(const QString& AKey, bool AMarked);
    // Sets the value and marks the key as typed by hand exactly when the text is not empty.
    void SetManualValue(const QString& AKey, const QString& AValue);
    Currency TaxDue() const;
    Currency TaxToPay() const;
    Currency Overpayment() const;
    // "Złożenie zeznania CIT-8 (34)", "Korekta zeznania …".
    QString Caption() const;
    bool IsSubmitted() const;
    // {"wartosci":{…},"reczne":[…]}, ASCII only, no spaces.
    QString ValuesJson() const;
    void LoadValuesJson(const QString& AText);
};
using TKrCit8Returns = QList<TKrCit8Return>;

struct TKrCit8Issue {
    bool IsError = false;
    QString Text;
};
using TKrCit8Issues = QList<TKrCit8Issue>;

// ---- Templates ----

// Built once on first use and handed out as copies.
TKrCit8Forms KrCit8Forms();
bool KrCit8FormForDate(TDateTime ADate, TKrCit8Form& AForm);
bool KrCit8FormByName(const QString& AName, TKrCit8Form& AForm);
QString KrCit8NoFormText(TDateTime ADate);
// The cell of the monthly advance table: month 1..23 or 24 (total), column 0..3.
QString KrCit8AdvanceKey(int AMonth, int AColumn);
TKrCit8PositionKind KrCit8PositionKindOf(char ALetter);
QString KrCit8PositionKindCaption(TKrCit8PositionKind AKind);
bool KrCit8IsAmountKind(TKrCit8PositionKind AKind);
int IndexOfKrCit8Position(const TKrCit8Positions& APositions, const QString& AName);
int IndexOfKrCit8Part(const TKrCit8Parts& AParts, const QString& ACode);

// ---- Values ----

int IndexOfKrCit8Value(const TKrCit8Values& AValues, const QString& AKey);
bool KrCit8HasValue(const TKrCit8Values& AValues, const QString& AKey);
QString KrCit8ValueOf(const TKrCit8Values& AValues, const QString& AKey);
Currency KrCit8AmountOf(const TKrCit8Values& AValues, const QString& AKey);
// An empty text removes the key; an existing key keeps its stored text.
void KrCit8SetValue(TKrCit8Values& AValues, const QString& AKey, const QString& AValue);
void KrCit8SetAmount(TKrCit8Values& AValues, const QString& AKey, Currency AAmount, bool AWhole);
void KrCit8SetInteger(TKrCit8Values& AValues, const QString& AKey, qint32 AValue);
void KrCit8ClearValue(TKrCit8Values& AValues, const QString& AKey);
// P_148 for the main form, "CIT-8/O.P_154" for a schedule.
QString KrCit8ValueKey(const QString& APartCode, const QString& AName);
bool KrCit8IsHeaderKey(const QString& AKey);
bool KrCit8SplitKey(const QString& AKey, QString& APartCode, QString& AName);
QString KrCit8FormatAmount(Currency AAmount, bool AWhole);
QString KrCit8DateText(TDateTime ADate);
// True when the typed text is acceptable; AValue is then its canonical text (empty for an empty text).
bool KrCit8ParseValue(TKrCit8PositionKind AKind, const QString& AText, QString& AValue, QString& AError);

// ---- Returns ----

TKrCit8Return InitKrCit8Return(qint32 ACompanyId, qint32 AYearId, const QString& AFormName, TDateTime AFirstDay,
                               TDateTime ALastDay);
int IndexOfKrCit8Return(const TKrCit8Returns& AReturns, qint32 AId);
int KrCit8StateToDb(TKrCit8State AValue);
TKrCit8State KrCit8StateFromDb(int ACode);
QString KrCit8StateCaption(TKrCit8State AValue);
bool KrCit8StateEditable(TKrCit8State AValue);
int KrCit8PurposeToDb(TKrCit8Purpose AValue);
TKrCit8Purpose KrCit8PurposeFromDb(int ACode);
QString KrCit8PurposeCaption(TKrCit8Purpose AValue);

// ---- Findings ----

void AddKrCit8Error(TKrCit8Issues& AIssues, const QString& AText);
void AddKrCit8Warning(TKrCit8Issues& AIssues, const QString& AText);
bool KrCit8HasErrors(const TKrCit8Issues& AIssues);
QStringList KrCit8IssueKinds(const TKrCit8Issues& AIssues);
QStringList KrCit8IssueTexts(const TKrCit8Issues& AIssues);

// ---- Store of returns (the CIT store implements it) ----

class IKrCitReturnStore {
public:
    virtual ~IKrCitReturnStore() = default;
    // Sent returns with a reference number, of the company (0: all), oldest send first.
    virtual std::vector<TKrCit8Return> GetPendingReturns(qint32 ACompanyId, bool AIncludeTestGateway) = 0;
    // Stores the gateway's answer; False (nothing stored) for a cancelled or failed answer.
    virtual bool ApplyReturnStatus(qint32 AReturnId, const TKrSubmissionResult& AResult, const QString& AUserName,
                                   TKrCit8State& AState, QString& AText) = 0;
};
