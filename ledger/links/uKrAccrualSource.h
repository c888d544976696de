#pragma once
// The accruals as a ledger source: one document a month of the schedules' lines, the same the accruals
// window posts by "Zaksięguj miesiąc", so that a month booked from either place is not booked again.

#include "ledger/posting/uKrSources.h"

#include <memory>

class TDbConnection;
class TCompanyRepository;
class TKrRepository;
class TKrJournalRepository;
class TKrAccrualRepository;

class TKrAccrualSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a connection (not owned).
    explicit TKrAccrualSource(TDbConnection* AConnection);
    ~TKrAccrualSource() override;

    TKrSourceKind Kind() override { return kskAccrual; }
    QString Caption() override;
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

private:
    std::unique_ptr<TCompanyRepository> FCompanies;
    std::unique_ptr<TKrRepository> FBooks;
    std::unique_ptr<TKrJournalRepository> FJournals;
    std::unique_ptr<TKrAccrualRepository> FAccruals;
};
