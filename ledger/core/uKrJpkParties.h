#pragma once
// The contractors of a company as the ledger's JPK files name them; the books supply the look-up.

#include <QString>

struct TKrJpkParty {
    qint32 ContractorId = 0;
    QString Code;
    QString CountryCode; // two letters of the tax id's country
    QString TaxId;
    QString Name;
};

class IKrJpkParties {
public:
    virtual ~IKrJpkParties() = default;
    // False with an empty party when the contractor is not known.
    virtual bool Find(qint32 ACompanyId, qint32 AContractorId, TKrJpkParty& AParty) = 0;
};
