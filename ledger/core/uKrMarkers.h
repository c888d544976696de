#pragma once
// Account markers S_12_1, S_12_2 and S_12_3: the three official code lists and the choice of the list
// that applies to a field of an account.

#include "ledger/core/uKr.h"

#include <QSet>
#include <QString>
#include <QStringList>

enum class TKrMarkerField { kmfS12_1, kmfS12_2, kmfS12_3 };
using enum TKrMarkerField;
// Units keeping the micro, small and other statements; non-profit organisations; income tax.
enum class TKrMarkerDictionary { kmdOther, kmdNonProfit, kmdIncomeTax };
using enum TKrMarkerDictionary;

// The income-tax list for S_12_3; for the other fields the non-profit list of a non-profit unit, else
// the list of other units.
TKrMarkerDictionary MarkerDictionaryFor(TKrMarkerField AField, TKrUnitType AUnitType);
QString MarkerDictionaryCaption(TKrMarkerDictionary ADictionary);
// Whether the code, trimmed and compared without regard to the case of ASCII letters, is on the list.
bool MarkerExists(TKrMarkerDictionary ADictionary, const QString& ACode);
// The codes of the list in their official order.
QStringList MarkerDictionaryCodes(TKrMarkerDictionary ADictionary);

// One row of a constant dictionary table.
struct TKrMarkerData {
    const char* Code;
    const char* Path;
};

// One marker of a list: its code and its statement position path, levels separated by "|".
struct TKrMarker {
    TKrMarkerDictionary Dictionary = kmdOther;
    QString Code;
    QString Path;

    // The path split at every "|", each part trimmed, empty parts kept.
    QStringList PathParts() const;
    // The last part of the path.
    QString Caption() const;
    // The path without its group levels, joined with " / ".
    QString PathText() const;
};
TKrMarker MakeKrMarker(TKrMarkerDictionary ADictionary, const TKrMarkerData& AData);

// The group a marker's path begins with: the statement groups, or the income-tax item or off-balance record.
enum class TKrMarkerGroup { kmgAssets, kmgLiabilities, kmgResult, kmgOther, kmgTaxItem, kmgOffBalance };
using enum TKrMarkerGroup;
TKrMarkerGroup MarkerGroup(const TKrMarker& AMarker);

struct TKrMarkerArrayHelper {
    static void Add(QList<TKrMarker>& AArray, const TKrMarker& AMarker) { AArray.append(AMarker); }
    // The first marker whose code equals the trimmed code ignoring case, or -1.
    static int IndexOfCode(const QList<TKrMarker>& AArray, const QString& ACode);
};

// One finding of the marker check of a chart; a warning when not IsError.
struct TKrMarkerIssue {
    int AccountId = 0;
    QString AccountNumber;
    QString AccountName;
    TKrMarkerField Field = kmfS12_1;
    QString Text;
    bool IsError = false;
};

QString MarkerFieldName(TKrMarkerField AField);
QString MarkerFieldCaption(TKrMarkerField AField);
// The section of the JPK_KR_PD file that holds the list's positions; empty for the income-tax list.
QString MarkerDictionaryCode(TKrMarkerDictionary ADictionary);
// The list's markers in their official order; the list is built once and kept for the run.
QList<TKrMarker> MarkerDictionary(TKrMarkerDictionary ADictionary);
bool FindMarker(TKrMarkerDictionary ADictionary, const QString& ACode, TKrMarker& AMarker);
// The code as the list writes it, else the trimmed code.
QString NormalizeMarkerCode(TKrMarkerDictionary ADictionary, const QString& ACode);
// Empty for an empty code, the marker's caption for a code of the list, else "(spoza słownika)".
QString MarkerDisplayText(TKrMarkerDictionary ADictionary, const QString& ACode);
// The account kind the marker's group implies; false for the income-tax list and markers outside a group.
bool MarkerAccountKind(const TKrMarker& AMarker, TKrAccountKind& AKind);
QString AccountMarker(TKrMarkerField AField, const TKrAccount& AAccount);
// Empty for an empty code or a code of the field's list, else the reason the code is refused.
QString ValidateMarker(TKrMarkerField AField, TKrUnitType AUnitType, const QString& ACode);
// A balance marker on a result account or a result marker on a balance account; empty otherwise.
QString CheckMarkerAgainstAccountKind(TKrAccountKind AKind, TKrMarkerDictionary ADictionary, const QString& ACode);
// The parent numbers of all accounts: an account whose number is not among them has no sub-accounts.
QSet<QString> ParentAccountNumbers(const QList<TKrAccount>& AAccounts);
// Accounts without sub-accounts in the list and without S_12_1, in list order.
QList<TKrAccount> LeafAccountsWithoutMarker(const QList<TKrAccount>& AAccounts);
TKrMarkerIssue MakeMarkerIssue(const TKrAccount& AAccount, TKrMarkerField AField, const QString& AText, bool AIsError);
QList<TKrMarkerIssue> CheckAccountMarkers(const QList<TKrAccount>& AAccounts, TKrUnitType AUnitType);

struct TKrMarkerIssueArrayHelper {
    const QList<TKrMarkerIssue>& Issues;
    int Count() const { return static_cast<int>(Issues.size()); }
    static void Add(QList<TKrMarkerIssue>& AIssues, const TKrMarkerIssue& AIssue) { AIssues.append(AIssue); }
    int ErrorCount() const;
    // The texts of the account's issues joined with "; ".
    QString TextsOf(const QString& ANumber) const;
};
