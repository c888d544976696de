#pragma once
// The tax transfer that pays a CIT advance: a neutral request of the CIT side handed to a transfer target;
// the only target makes a draft tax transfer to the company's micro-account through the transfer service.

#include "finance/transfers/uTransfer.h"
#include "ledger/cit/uKrCit.h"

class TTransferService;

struct TKrCitTransferRequest {
    qint32 CompanyId = 0;
    QString Nip;
    Currency Amount;
    int PeriodYear = 0;
    int PeriodMonth = 0;
    bool Quarterly = false;
    TDateTime DueDate = 0;
    QString Description;

    // The first failing check's message, empty when the request can be paid.
    QString Validate() const;
};

TKrCitTransferRequest KrCitTransferRequestFor(const TKrCitAdvance& AAdvance, const QString& ANip);

class IKrCitTransferTarget {
public:
    virtual ~IKrCitTransferTarget() = default;
    // Every failure comes back in AInfo with False, never raised.
    virtual bool CreateTransfer(const TKrCitTransferRequest& ARequest, QString& AInfo) = 0;
};

class TKrCitTransferServiceTarget : public IKrCitTransferTarget {
public:
    explicit TKrCitTransferServiceTarget(TTransferService* AService);
    static TTransfer BuildTransfer(const TTransfer& ABase, const TKrCitTransferRequest& ARequest, TDateTime AToday);
    // Each call makes a new draft; without the edit right to KR_CIT none (besides the transfers' own rights).
    bool CreateTransfer(const TKrCitTransferRequest& ARequest, QString& AInfo) override;

private:
    TTransferService* FService;
};
