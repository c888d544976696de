#pragma once
// Project costs as the cost documents of other modules supply them, and the mark-up rules of re-invoicing.
#include "invoices/storage/uProjectCostLinks.h"
#include "projects/uProject.h"

#include <memory>

int CostSourceCode(TProjectCostSource ASource);
TProjectCostSource CostSourceFromCode(int ACode);
QString CostSourceCaption(TProjectCostSource ASource);

struct TProjectCost {
    TProjectCostSource Source = TProjectCostSource::pcsPurchase;
    int SourceId = 0;
    int LineNo = 0;
    int ProjectId = 0;
    TDate Date = 0;
    QString DocumentNo;
    QString Counterparty;
    QString Description;
    Currency Amount;
    QString VatRate;
    bool HasMarkup = false; // the document line carries its own mark-up
    Currency MarkupPercent;
    int BillingId = 0;
    QString BillingNumber;
};
using TProjectCosts = std::vector<TProjectCost>;

// A provider of the costs of a company assigned to a project (to any project for project id 0).
class IProjectCosts {
public:
    virtual ~IProjectCosts() = default;
    virtual TProjectCosts GetCosts(int ACompanyId, int AProjectId) = 0;
};

// Half away from zero to the grosz: the one rounding of the projects' amounts.
Currency RoundToCents(Currency AAmount);

QString CostCaption(const TProjectCost& ACost);
bool CostIsBilled(const TProjectCost& ACost);
int CostCount(const TProjectCosts& ACosts);
void AddCost(TProjectCosts& ACosts, const TProjectCost& ACost);
int IndexOfCost(const TProjectCosts& ACosts, TProjectCostSource ASource, int ASourceId, int ALineNo);
Currency CostMarkupPercent(const TProjectCost& ACost, const TProject& AProject);
// AAmount * (100 + AMarkup) / 100 to four places, then to the grosz.
Currency MarkedUpAmount(Currency AAmount, Currency AMarkup);
QString CheckMarkupPercent(Currency AMarkup);
QString CostBillingBlocker(const TProjectCost& ACost);
