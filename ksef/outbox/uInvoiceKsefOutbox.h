#pragma once
// The KSeF outbox of one company: which issued invoices may go to KSeF, their FA(3) files frozen with
// their hash, offline issue and the end of an outage, invoices marked outside KSeF, the plans a gateway
// runs, the results written back, and the reminders of what still waits. Three steps: a plan made on the
// main thread, run through a gateway on any thread without the database, results applied on the main
// thread.

#include "invoices/model/uInvoiceTypes.h"
#include "ksef/outbox/uKsefInvoiceSend.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

ARDENO_DECLARE_EXCEPTION(EInvoiceKsefError, Exception);

struct TKsefRefreshItem {
    int InvoiceId = 0;
    QString SessionReference;
    QString InvoiceReference;
    bool UpoOnly = false; // the invoice's state is final; only the session UPO is wanted
};

struct TKsefOutboxPlan {
    QString EnvironmentCode;
    TKsefOutgoingInvoices Invoices; // Key = invoice id
    QList<TKsefRefreshItem> Refresh;
    QStringList Skipped;

    bool IsEmpty() const { return Invoices.isEmpty() && Refresh.isEmpty(); }
};

struct TKsefUnfinishedSends {
    QString EnvironmentCode;
    int Pending = 0;
    int Processing = 0;
    QStringList PendingNumbers;
    QStringList ProcessingNumbers;
};

struct TKsefOutboxResult {
    int Accepted = 0;
    int Rejected = 0;
    int Pending = 0;
    int NotSent = 0;
    int NotSaved = 0;
    int SessionUpos = 0;
    QStringList Messages;

    QString Summary() const;
};

// The send path of the outbox. Send and Refresh may run on a worker thread; Finish runs once after a run on
// the thread that owns the connection state. Send reports every reference KSeF gives as it comes, so that
// the caller can keep it before the run ends.
class IKsefInvoiceGateway {
public:
    virtual ~IKsefInvoiceGateway() = default;
    virtual TKsefSendResults Send(const TKsefOutgoingInvoices& AInvoices, const TKsefReferenceSink& AOnReference) = 0;
    virtual TKsefSendResult Refresh(int AKey, const QString& ASessionReference, const QString& AInvoiceReference, bool AUpoOnly) = 0;
    virtual void Finish() = 0;
};
using IKsefInvoiceGatewayPtr = std::shared_ptr<IKsefInvoiceGateway>;
using TKsefGatewayFactory = std::function<IKsefInvoiceGatewayPtr()>;

class TInvoiceKsefOutbox;
struct TInvoice;

// A sink for a window's run: each reference is kept through the outbox on the main thread at once (queued
// from a worker thread), while AAlive answers True; a failure to keep it is only logged.
TKsefReferenceSink KsefMainThreadReferenceSink(TInvoiceKsefOutbox* AOutbox, const TKsefOutboxPlan& APlan, std::function<bool()> AAlive);

// ---- reminders ----------------------------------------------------------------------------------------------

enum class TKsefReminderKind {
    krOfflineOverdue,
    krOfflineToday,
    krOfflineRejected,
    krRejected,
    krOfflinePending,
    krNotSent,
    krNotPrepared,
    krProcessing
};
QString KsefReminderKindText(TKsefReminderKind AKind);
bool IsUrgentReminderKind(TKsefReminderKind AKind);

struct TKsefReminder {
    int InvoiceId = 0;
    QString Number;
    TDateTime IssueDate = 0;
    TDateTime Deadline = 0;
    TKsefOfflineReason Reason = TKsefOfflineReason::korOffline24;
    TKsefReminderKind Kind = TKsefReminderKind::krNotPrepared;
    QString Error;
};

struct TKsefReminders {
    QString EnvironmentCode;
    QList<TKsefReminder> Items;

    int Count(TKsefReminderKind AKind) const;
    int UrgentCount() const;
    bool IsEmpty() const { return Items.isEmpty(); }
    QString StatusText() const;
    QString Text() const;
};

// The first five entries joined with ", ", then " i %d innych" for the rest.
QString JoinFirstNumbers(const QStringList& AEntries);

// ---- the outbox -----------------------------------------------------------------------------------------------

class TInvoiceKsefOutbox {
public:
    TInvoiceKsefOutbox(TDbConnection* AConnection, int ACompanyId);
    virtual ~TInvoiceKsefOutbox() = default;
    TInvoiceKsefOutbox(const TInvoiceKsefOutbox&) = delete;
    TInvoiceKsefOutbox& operator=(const TInvoiceKsefOutbox&) = delete;

    int CompanyId() const { return FCompanyId; }
    TDbConnection& Connection() const { return *FConnection; }
    // Where the FA(3) schema is cached for the check of a new file; empty: the user's cache.
    QString SchemaCacheDir;

    // The writers below (and Apply, StoreReference) require the session user's right to send on "INVOICES".
    virtual TKsefOutboxPlan PrepareSend(const QList<int>& AInvoiceIds, const QString& AEnvironmentCode, const QString& AUser);
    // The send deadline; 0 while the end of the outage is not known.
    virtual TDateTime PrepareOffline(int AInvoiceId, const QString& AEnvironmentCode, const QString& AUser, TKsefOfflineReason AReason,
                                     TDateTime AEndDate);
    bool IsOutsideKsef(int AInvoiceId);
    virtual void MarkOutsideKsef(int AInvoiceId, const QString& AUser);
    virtual void UnmarkOutsideKsef(int AInvoiceId);
    QList<int> AutoSendCandidates(const QString& AEnvironmentCode, TDateTime AFrom, int AMax);
    int OfflineWithoutEnd(const QString& AEnvironmentCode, TKsefOfflineReason AReason);
    virtual int SetOfflineEnd(const QString& AEnvironmentCode, TKsefOfflineReason AReason, TDateTime AEndDate, const QString& AUser);
    virtual TKsefOutboxPlan PrepareRefresh(const QString& AEnvironmentCode);

    // Network only: nothing is written; a gateway's failure becomes the results' error.
    static TKsefSendResults Execute(const TKsefOutboxPlan& APlan, IKsefInvoiceGateway& AGateway,
                                    const TKsefReferenceSink& AOnReference = {});
    virtual TKsefOutboxResult Apply(const TKsefOutboxPlan& APlan, const TKsefSendResults& AResults, const QString& AUser);
    // Keeps a reference KSeF gave during a run at once, for a row still pending with the plan's file:
    // the session's alone, or the invoice's with it (then the row is processing). False when nothing matched.
    virtual bool StoreReference(const TKsefOutboxPlan& APlan, const TKsefSentReference& AReference);

    virtual QStringList SessionUpo(int AInvoiceId);
    virtual QString Upo(int AInvoiceId);
    QString SentXml(int AInvoiceId);
    // The FA(3) file of an issued invoice to keep: the one frozen for KSeF when there is one (its hash is
    // in the printed codes), else a new one; raises EInvoiceKsefError when a new one fails the schema.
    QString FileOf(const TInvoice& AInvoice);
    TKsefUnfinishedSends Unfinished(const QString& AEnvironmentCode);
    TKsefReminders Reminders(const QString& AEnvironmentCode, TDateTime AToday, TDateTime ANotPreparedFrom);

    // The text of the system that made the file, as it goes into FA(3).
    static QString SystemInfo();

private:
    struct TKsefOutboxRow {
        bool Exists = false;
        QString EnvironmentCode;
        int State = 0;
        QString Xml;
        QString KsefNumber;
        QString FileHash;
        bool Offline = false;
        QString OfflineQrUrl;
        TDateTime SendDeadline = 0;
        QString CorrectedHash;
        TKsefOfflineReason OfflineReason = TKsefOfflineReason::korOffline24;
        TDateTime OfflineEndDate = 0;
    };

    TKsefOutboxRow ReadRow(int AInvoiceId);
    // A new FA(3) file of the invoice; empty with the first schema error in AError when KSeF would refuse it.
    QString NewFile(const TInvoice& AInvoice, QString& AError) const;
    // The result's class code (1..4); AAccepted tells an acceptance.
    int ApplyResult(const TKsefSendResult& AResult, const QString& ANumber, TKsefOutboxResult& ACounts, QStringList& AMessages);
    bool StoreSessionUpo(const QString& AEnvironmentCode, const QString& ASessionReference, const QStringList& APages);
    bool FindInvoiceNumber(int AInvoiceId, QString& ANumber);

    TDbConnection* FConnection;
    int FCompanyId;
};
