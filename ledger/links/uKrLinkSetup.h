#pragma once
// The books of account of a company in one step: the fiscal year with its periods, the chart of accounts
// from a standard template, the balance plan of fixed assets, the standard posting schemes with their
// category accounts and the default settings of the source documents. Steps already done are skipped,
// so running it again completes what is missing.

#include "ledger/core/uKrChartTemplates.h"
#include "ledger/links/uKrLinkContext.h"

#include <QStringList>

struct TKrBooksSetupOptions {
    qint32 CompanyId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    QString YearName; // empty: the year is shown by its calendar years
    TKrUnitType UnitType = kutSmall;
    TKrIncomeVariant IncomeVariant = kivComparative;
    TKrCostVariant CostVariant = kcvNature;
    TKrFxTaxMethod FxTaxMethod = kfmTax;
    bool InThousands = false;
    TKrChartTemplateKind ChartTemplate = kctTradeServices;
    bool InstallSchemes = true;
    bool SaveSourceSettings = true;

    // A new open year of the company over the two days with these settings.
    TKrYear ToYear() const;
};

struct TKrBooksSetupResult {
    TKrYear Year;
    bool YearCreated = false;
    int Accounts = 0;
    int Schemes = 0;
    int CategoryAccounts = 0;
    bool BalancePlanEnabled = false;
    bool SettingsSaved = false;
    QStringList Messages; // one line per step done, in the order of the steps
};

struct TKrBooksSetup {
    // Twelve whole months from the first day of the month of ADate (0: today) with the settings of a new year.
    static TKrBooksSetupOptions DefaultOptions(qint32 ACompanyId, TDateTime ADate);
    // The first reason the options cannot be executed; empty when they can.
    static QString Validate(TKrBooksContext* AContext, const TKrBooksSetupOptions& AOptions);
    // Refuses a context user without the right to edit the chart of accounts and invalid options before
    // anything is written (EKrError); then runs every step in one transaction. AUser is written as the author.
    static TKrBooksSetupResult Execute(TKrBooksContext* AContext, const TKrBooksSetupOptions& AOptions,
                                       const QString& AUser);
};
