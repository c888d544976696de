#pragma once
// Carries a registry check's newer results (VAT status, VIES activity, REGON, white-list status of accounts)
// to the same contractor, found by tax identifier, in the other companies of the database.

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/uContractor.h"

#include <QString>
#include <QStringList>

class TContractorRepository;

struct TContractorShareResult {
    int Updated = 0;       // contractors updated in other companies
    int Companies = 0;     // other companies with at least one contractor updated
    int SourceUpdated = 0; // contractors updated in the source company (only when included)
    QStringList Messages;  // one per contractor that could not be updated, and history errors
};

// Each contractor is updated in one transaction with its check records; a failure is reported in
// Messages and the others go on.
TContractorShareResult ShareResults(TContractorRepository& ASource, const TContractorList& AContractors, TDateTime ACheckedAt,
                                    const QString& AUser, bool AIncludeSource);
// ATarget takes only what ASource knows later, or what ATarget does not know; true when it changed.
bool MergeRegistryData(TContractor& ATarget, const TContractor& ASource);
QString ShareResultSummary(const TContractorShareResult& AResult);
QString AccountMatchKey(const QString& AAccountNumber);
void AddCheckHistory(TContractorCheckHistory* AHistory, const TContractorChecks& AChecks, QStringList& AMessages);
