#pragma once
// The ledger's annual JPK files as values: states and purposes with their stored codes, the subject and
// header data as key/value pairs, the findings of the checks, the parties of a file, the user's rights on
// the JPK function and the unit's exception. The record itself and its store interface live in the ledger
// core, where the collector of official receipts reads them.

#include "ledger/core/uKr.h"
#include "ledger/core/uKrJpkParties.h"
#include "ledger/core/uKrPendingSends.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EKrJpkError, EKrError);

using TKrJpkFiles = std::vector<TKrJpkFile>;
using TKrJpkParties = QList<TKrJpkParty>;

struct TKrJpkIssue {
    bool IsError = false;
    QString Text;
};
using TKrJpkIssues = QList<TKrJpkIssue>;

struct TKrJpkAccess {
    QString UserName;
    TUserPermissions Jpk;

    static TKrJpkAccess ForUser(const TUser& AUser);
    bool CanAdd() const { return Jpk.Contains(upAdd); }
    bool CanEdit() const { return Jpk.Contains(upEdit); }
    bool CanDelete() const { return Jpk.Contains(upDelete); }
    bool CanSend() const { return Jpk.Contains(upSend); }
};

// ---- States and purposes: code = ordinal + 1 ----
int KrJpkStateCode(TKrJpkState AState);
// Raises EKrJpkError outside 1..4.
TKrJpkState KrJpkStateFromCode(int ACode);
QString KrJpkStateText(TKrJpkState AState);
// Created or rejected: the file may still be changed, sent or deleted.
bool KrJpkStateEditable(TKrJpkState AState);
int KrJpkPurposeCode(TKrJpkPurpose APurpose);
// Raises EKrJpkError outside 1..2.
TKrJpkPurpose KrJpkPurposeFromCode(int ACode);
QString KrJpkPurposeText(TKrJpkPurpose APurpose);

// ---- Values; keys compare without the case of ASCII letters ----
int KrJpkValueCount(const TKrJpkValues& AValues);
int KrJpkValueIndex(const TKrJpkValues& AValues, const QString& AKey);
bool KrJpkHasValue(const TKrJpkValues& AValues, const QString& AKey);
QString KrJpkGetValue(const TKrJpkValues& AValues, const QString& AKey);
// The value as an amount with a point; absent or not a number gives 0.
Currency KrJpkGetAmount(const TKrJpkValues& AValues, const QString& AKey);
// An empty value removes the pair; a present key keeps its first spelling.
void KrJpkSetValue(TKrJpkValues& AValues, const QString& AKey, const QString& AValue);
// Rounded to the grosz half away from zero and written "0.00" with a point.
void KrJpkSetAmount(TKrJpkValues& AValues, const QString& AKey, Currency AAmount);
QString KrJpkAmountText(Currency AAmount);
// The "Podmiot." and "Naglowek." pairs in their order.
TKrJpkValues KrJpkSubjectValues(const TKrJpkValues& AValues);
void KrJpkAddValue(TKrJpkValues& AValues, const TKrJpkValue& AValue);
void KrJpkDeleteValue(TKrJpkValues& AValues, int AIndex);

// ---- Files, parties, issues ----
int KrJpkFileCount(const TKrJpkFiles& AFiles);
void KrJpkAddFile(TKrJpkFiles& AFiles, const TKrJpkFile& AFile);
int KrJpkFileIndex(const TKrJpkFiles& AFiles, qint32 AId);
int KrJpkPartyCount(const TKrJpkParties& AParties);
void KrJpkAddParty(TKrJpkParties& AParties, const TKrJpkParty& AParty);
int KrJpkPartyIndex(const TKrJpkParties& AParties, qint32 AContractorId);
int KrJpkIssueCount(const TKrJpkIssues& AIssues);
void KrJpkAddIssue(TKrJpkIssues& AIssues, const TKrJpkIssue& AIssue);
void KrJpkAddError(TKrJpkIssues& AIssues, const QString& AText);
void KrJpkAddWarning(TKrJpkIssues& AIssues, const QString& AText);
int KrJpkErrorCount(const TKrJpkIssues& AIssues);
bool KrJpkHasErrors(const TKrJpkIssues& AIssues);
// "Błąd" or "Uwaga" per issue, and the texts, for the two columns of the check results.
QStringList KrJpkIssueKinds(const TKrJpkIssues& AIssues);
QStringList KrJpkIssueTexts(const TKrJpkIssues& AIssues);
