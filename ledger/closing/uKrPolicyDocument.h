#pragma once
// The printed accounting-policy documentation of a fiscal year: everything it needs gathered from the
// stores into one record, then laid out as a tabular print document (the directive with the table of
// contents, the six chapters, the seven annexes generated from the books, the history of versions).
// The layout reads nothing: the same record always gives the same document.

#include "db/uCompany.h"
#include "ledger/core/uKrPolicy.h"
#include "ledger/posting/uKrSchemes.h"
#include "ui/print/uPrintDocument.h"

#include <QList>
#include <QString>

class TKrJournalRepository;
class TKrPolicyRepository;
class TKrSchemeRepository;

struct TKrPolicyPrintData {
    TCompany Company;
    TKrCompanyData CompanyData;
    TKrYear Year;
    // The template of a year: Id 0, the year's company and id and its default options.
    TKrPolicyVersion Version;
    TKrPolicyTexts Texts;
    TKrPolicyHistoryItems History;
    TKrAccounts Accounts;
    bool JournalsAvailable = false;
    TKrJournals Journals;
    bool SchemesAvailable = false;
    TKrSchemes Schemes;
    TKrCategoryAccounts CategoryAccounts;
    TKrPolicyDataSets DataSets;
    TKrPolicySystemInfo System;
    QString Board;

    // The company's name trimmed, else its short name trimmed.
    QString UnitName() const;
    // "wzór - dokumentacja nieutworzona", "wersja 2 - projekt (wersja robocza)", "wersja 1 przyjęta 31.01.2025".
    QString VersionCaption() const;
};

// Raises EKrPolicyError when the year, its company or the version (also one of another year) is missing.
// Without a journal or scheme store the annexes they feed say they are unavailable.
TKrPolicyPrintData BuildPolicyPrintData(TKrPolicyRepository* APolicies, TKrJournalRepository* AJournals,
                                        TKrSchemeRepository* ASchemes, qint32 AYearId, qint32 AVersionId,
                                        const TKrPolicySystemInfo& ASystem);
TPrintDocument BuildPolicyDocument(const TKrPolicyPrintData& AData);
// The analytics of the account at AIndex: its dictionary, settlement flag, currency and the number of
// accounts of the chart under it, joined by ", "; empty when none applies.
QString AccountAnalyticsText(const TKrAccounts& AAccounts, int AIndex);
