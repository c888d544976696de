#pragma once
// Sales invoices assigned to a project outside its billings, as a revenue provider supplies them.
#include "projects/uProject.h"

#include <memory>

struct TProjectRevenue {
    int InvoiceId = 0;
    int ProjectId = 0;
    TDate Date = 0;
    QString DocumentNo;
    QString Counterparty;
    QString Description;
    Currency Amount;

    // The document number, then " - " and the counterparty when there is one.
    QString Caption() const;
};
using TProjectRevenues = std::vector<TProjectRevenue>;

class IProjectRevenues {
public:
    virtual ~IProjectRevenues() = default;
    virtual TProjectRevenues GetRevenues(int ACompanyId, int AProjectId) = 0;
};

int RevenueCount(const TProjectRevenues& ARevenues);
