#pragma once
// The four built-in charts of accounts, the choice of the one that suits a year, their consistency
// check and the writing of a chart into a year without accounts.

#include "ledger/core/uKr.h"

#include <QList>
#include <QString>
#include <QStringList>

class TKrRepository;

enum class TKrChartTemplateKind { kctTradeServices, kctProduction, kctMicro, kctNonProfit };
using enum TKrChartTemplateKind;

QString KrChartTemplateKindCaption(TKrChartTemplateKind AKind);
QString KrChartTemplateKindDescription(TKrChartTemplateKind AKind);
QStringList KrChartTemplateKindCaptions();

struct TKrTemplateAccount {
    QString Number; // normalised; an analytic account is its parent's number, "-" and its segment
    QString Name;
    TKrAccountKind Kind = kakAsset;
    bool Settlement = false;
    TKrDictionaryKind Dictionary = kdkNone;
    TKrTaxCategory TaxCategory = ktcNone;
    TKrIncomeSource IncomeSource = kisNone;
    QString MarkerS12_1;
    QString MarkerS12_2;
    QString MarkerS12_3;
    QString Description;

    // A new account of the company's year with these fields; id, parent and version stay 0.
    TKrAccount ToAccount(qint32 ACompanyId, qint32 AYearId) const;
};
using TKrTemplateAccounts = QList<TKrTemplateAccount>;

struct TTemplateBuilder {
    TKrTemplateAccounts Accounts;

    int Count() const { return static_cast<int>(Accounts.size()); }
    void Add(const TKrTemplateAccount& AAccount) { Accounts.append(AAccount); }
    void AddBalance(const QString& ANumber, const QString& AName, TKrAccountKind AKind, const QString& AMarkerS12_1,
                    TKrDictionaryKind ADictionary, bool ASettlement, const QString& ADescription);
    void AddResult(const QString& ANumber, const QString& AName, TKrAccountKind AKind, const QString& AMarkerS12_1,
                   TKrTaxCategory ATaxCategory, TKrIncomeSource AIncomeSource, const QString& AMarkerS12_3,
                   const QString& ADescription);
    // -1 when the number, normalised, is absent.
    int IndexOf(const QString& ANumber) const;
    // Raises ERangeError for an index outside 0..Count-1.
    void Delete(int AIndex);
    // Absent numbers are skipped.
    void RemoveNumbers(const QStringList& ANumbers);
};

TKrChartTemplateKind KrChartTemplateForYear(const TKrYear& AYear);
// A warning for a year whose calculation P&L variant needs accounts the nature-only charts lack; else empty.
QString KrChartTemplateYearWarning(const TKrYear& AYear);
// The accounts of the template, sorted by number so that every parent precedes its analytics.
TKrTemplateAccounts KrChartTemplateAccounts(TKrChartTemplateKind AKind);
// The first inconsistency of the template, empty when there is none.
QString KrChartTemplateCheck(TKrChartTemplateKind AKind);

struct TKrChartTemplates {
    // Writes the template into a year without accounts in one transaction; returns the number of
    // accounts written. Markers the year's dictionary lacks are cleared.
    static int Apply(TKrRepository* ARepository, qint32 AYearId, TKrChartTemplateKind AKind, const QString& AUser);
};

// The kind the standard charts give an account number.
TKrAccountKind KrSuggestAccountKind(const QString& ANumber);
