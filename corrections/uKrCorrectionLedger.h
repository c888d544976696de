#pragma once
// The journal of the books on the list of corrections: the source that hands the posting planner one
// purchase only, and the store of what the run reopened for a task until its closing step.

#include "corrections/uCorrectionTask.h"
#include "ledger/core/uKr.h"

#include <QList>
#include <memory>

// Passes on, of the wrapped source's documents in the range, only the one document asked about.
class TKrSingleDocumentSource : public IKrDocumentSource {
public:
    TKrSingleDocumentSource(std::shared_ptr<IKrDocumentSource> ASource, qint32 ADocumentId);
    TKrSourceKind Kind() override;
    QString Caption() override;
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

private:
    std::shared_ptr<IKrDocumentSource> FSource;
    qint32 FDocumentId = 0;
};

// Years and periods a task's opening step reopened, in the order reopened.
struct TKrCorrectionOpened {
    QList<qint32> YearIds;
    QList<qint32> PeriodIds;
};

// Program-wide and shared by every journal ledger: an entry lives from the opening step that reopened
// something until the closing step of a task with the same key, also across runs.
namespace KrCorrectionOpened {
// Company, year, month, event, source kind and source id; the ledger key is left out.
QString OpenedKey(const TCorrectionTask& ATask);
// A year id of 0 adds no year.
void RememberOpened(const TCorrectionTask& ATask, qint32 AYearId, const QList<qint32>& APeriodIds);
// The entry is removed as it is taken; false with empty lists when the task has none.
bool TakeOpened(const TCorrectionTask& ATask, TKrCorrectionOpened& AEntry);
}
