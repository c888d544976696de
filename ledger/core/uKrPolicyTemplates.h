#pragma once
// The proposed texts of the 25 sections of the accounting-policy documentation: paragraphs chosen by the
// company, its ledger settings, the fiscal year and the policy options, with the context's values put in.
// The same context always gives the same texts, which is how a stored text is told from the template.

#include "db/uCompany.h"
#include "ledger/core/uKrPolicy.h"

#include <QString>

struct TKrPolicyContext {
    TCompany Company;
    TKrCompanyData CompanyData;
    TKrYear Year;
    TKrPolicyOptions Options;
    TKrPolicySystemInfo System;
    QString Bookkeeper; // full name, or empty
    QString Board;      // "%s (%s)" items joined by ", ", or empty
};

// The paragraphs of the section joined by CR LF, with no line break after the last one.
QString KrPolicyTemplateText(TKrPolicySection ASection, const TKrPolicyContext& AContext);
// All 25 sections in order, as texts that are not stored (ids and versions 0, not custom).
TKrPolicyTexts KrPolicyTemplateTexts(const TKrPolicyContext& AContext);

// The company's name, else its short name, trimmed.
QString KrPolicyUnitName(const TKrPolicyContext& AContext);
// Partnerships and sole traders pass their income tax to the partners or the owner.
bool KrPolicyIsIncomeTaxPayer(const TKrPolicyContext& AContext);
bool KrPolicyIsNonProfit(const TKrPolicyContext& AContext);
bool KrPolicyIsKrsRegistered(const TKrPolicyContext& AContext);
// The annex of the accounting act that gives the statement layout of the unit type.
int KrPolicyStatementAnnex(TKrUnitType AUnitType);
// True when the program description has a version that the stored text does not name.
bool KrPolicySystemTextOutdated(const QString& AText, const TKrPolicySystemInfo& ASystem);
