#pragma once
// The journal of the books on the list of corrections: its ledger, the source that hands the posting
// planner one purchase only, and the store of what the run reopened for a task until its closing step.

#include "corrections/uCorrectionLinks.h"
#include "corrections/uCorrectionPurchases.h"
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

class TKrBooksContext;
struct TKrPlanItem;

// The journal of the books on the list of corrections: its tasks come from purchase events only, and the
// run reopens years and periods, reverses approved documents, posts or removes the purchase's documents
// and closes again what it reopened.
class TKrCorrectionLedger : public ICorrectionLedger, public ICorrectionPurchaseLedger {
public:
    using TOpened = TKrCorrectionOpened;

    // The context is not owned and outlives the ledger; none raises EArgumentNilException.
    explicit TKrCorrectionLedger(TKrBooksContext* AContext);

    QString Key() override;
    TCorrectionLedgerKind Kind() override;
    bool IsDone(const TCorrectionTask& ATask) override;
    TCorrectionTasks Detect(qint32 ACompanyId) override;
    QString Open(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason) override;
    QString Apply(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason) override;
    QString Close(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason) override;
    TCorrectionTasks PurchaseTasks(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent) override;

    // Storno documents and the documents they reverse left out; empty without the journal tables.
    TKrDocuments CurrentDocuments(qint32 ACompanyId, qint32 APurchaseId);
    // The current documents posted in the task's month.
    TKrDocuments TaskDocuments(const TCorrectionTask& ATask);
    bool LoadPurchase(qint32 ACompanyId, qint32 APurchaseId, TPurchaseInvoice& APurchase);
    // The day the books post the purchase on, by the company's source settings.
    TDateTime PurchasePostingDate(const TPurchaseInvoice& APurchase);
    bool ClosedAtDate(qint32 ACompanyId, TDateTime ADate, QString& AReason);
    bool ClosedForDocument(const TKrDocument& ADocument, QString& AReason);
    // The planner's item of the purchase in a plan of that one day.
    bool PurchasePlanItem(const TPurchaseInvoice& APurchase, TDateTime ADate, TKrPlanItem& AItem);

    static void CheckTask(const TCorrectionTask& ATask);
    static QString ManualHint(const TCorrectionTask& ATask);
    static QString LedgerMessage(const QStringList& ATexts);
    QString BufferNote(const TCorrectionTask& ATask);

private:
    TPurchaseInvoice RequirePurchase(const TCorrectionTask& ATask);
    TCorrectionTask NewTask(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent, TDateTime ADate, const QString& ADescription,
                            const QString& ADetails) const;
    TCorrectionTasks RevertBlockedTasks(const TPurchaseInvoice& AInvoice);
    TCorrectionTasks ApprovedTasks(const TPurchaseInvoice& AInvoice);
    TCorrectionTasks ChangedTasks(const TPurchaseInvoice& AInvoice);
    void RequireNotEdited(const TKrDocuments& ADocuments, const QString& AInvoiceCaption);
    QString OpenYear(const TCorrectionTask& ATask, const TKrYear& AYear, const QString& AUser, const QString& AReason);
    QString OpenPeriod(const TCorrectionTask& ATask, const TKrPeriod& APeriod, const QString& AUser, const QString& AReason);
    QStringList OpenYearAndPeriod(const TCorrectionTask& ATask, qint32 AYearId, qint32 APeriodId, const QString& AUser,
                                  const QString& AReason);
    QString ReverseApprovedDocument(const TCorrectionTask& ATask, const TKrDocument& ADocument, const QString& AUser,
                                    const QString& AReason);
    QString OpenDocuments(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason, bool ADeleting);
    void RequirePostingPeriod(const TPurchaseInvoice& APurchase, TDateTime ADate, TKrYear& AYear, TKrPeriod& APeriod);
    QString OpenForPosting(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason);
    QString OpenForChange(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason);
    QString PostPurchase(const TCorrectionTask& ATask, const QString& AUser, bool AReverseApproved);
    QString DeleteExcludedBuffer(const TCorrectionTask& ATask, const TPurchaseInvoice& APurchase, const QString& AUser);

    TKrBooksContext* FContext;
};

namespace TKrCorrectionJournal {
// A new ledger over the context at each call; the connection the registry passes is not used.
TCorrectionLedgerFactory Factory(TKrBooksContext* AContext);
}

// The books context's extension: the journal takes part in corrections exactly while a context is linked.
void LinkJournalLedger(TKrBooksContext* AContext);
// Another context than the linked one changes nothing; none unlinks whatever is linked.
void UnlinkJournalLedger(TKrBooksContext* AContext);
TKrBooksContext* LinkedBooksContext();
