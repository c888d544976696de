#pragma once
// The KSeF outbox of one company as the invoice windows use it, in three phases: a plan prepared on the
// main thread (database work), executed on any thread (network work only, through a gateway), and its
// results applied on the main thread (database work). The storage phases are virtual: the outbox of the
// running program derives from this class; until it exists the base refuses them with a clear message.

#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

ARDENO_DECLARE_EXCEPTION(EKsefOutboxError, Exception);

// One invoice to send: its FA(3) file as prepared and stored, with the hash KSeF checks.
struct TKsefOutboxInvoice {
    int InvoiceId = 0;
    QString Number;
    QByteArray Xml;
    QString Hash;
};

// One invoice whose state or session UPO is still to be fetched.
struct TKsefRefreshItem {
    int InvoiceId = 0;
    QString Number;
    QString SessionReference;
    QString InvoiceReference;
};

struct TKsefOutboxPlan {
    QString EnvironmentCode;
    QList<TKsefOutboxInvoice> Invoices;
    QList<TKsefRefreshItem> Refresh;
    QStringList Skipped;

    bool IsEmpty() const { return Invoices.isEmpty() && Refresh.isEmpty(); }
};

enum class TKsefSendStatus : quint8 { kssNotSent, kssProcessing, kssAccepted, kssRejected };

// One result of a run; the windows only carry them from Execute to Apply.
struct TKsefSendResult {
    int InvoiceId = 0; // the key
    QString SessionReference;
    QString InvoiceReference;
    TKsefSendStatus Status = TKsefSendStatus::kssNotSent;
    QString KsefNumber;
    QString Upo;
    QString Error;
    QString SessionUpo;
};
using TKsefSendResults = QList<TKsefSendResult>;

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

// The send path of the outbox. Send and Refresh run on the worker thread; Finish on the main thread after
// a run closes (or keeps for reuse) what the gateway opened.
class IKsefInvoiceGateway {
public:
    virtual ~IKsefInvoiceGateway() = default;
    // One result per invoice of the plan.
    virtual TKsefSendResults Send(const TKsefOutboxPlan& APlan) = 0;
    virtual TKsefSendResult Refresh(const TKsefRefreshItem& AItem) = 0;
    virtual void Finish() = 0;
};
using TKsefGatewayFactory = std::function<std::shared_ptr<IKsefInvoiceGateway>()>;

class TInvoiceKsefOutbox {
public:
    virtual ~TInvoiceKsefOutbox() = default;

    virtual TKsefOutboxPlan PrepareSend(const QList<int>& AInvoiceIds, const QString& AEnvironmentCode, const QString& AUserName);
    virtual TKsefOutboxPlan PrepareRefresh(const QString& AEnvironmentCode);
    // Network only: raises nothing for a failure of sending or fetching, touches no database.
    virtual TKsefSendResults Execute(const TKsefOutboxPlan& APlan, IKsefInvoiceGateway& AGateway);
    virtual TKsefOutboxResult Apply(const TKsefOutboxPlan& APlan, const TKsefSendResults& AResults, const QString& AUserName);
    // The send deadline of the offline invoice; 0 while the end of the outage is not known.
    virtual TDateTime PrepareOffline(int AInvoiceId, const QString& AEnvironmentCode, const QString& AUserName,
                                     TKsefOfflineReason AReason, TDateTime AEndDate);
    virtual int SetOfflineEnd(const QString& AEnvironmentCode, TKsefOfflineReason AReason, TDateTime AEndDate,
                              const QString& AUserName);
    virtual void MarkOutsideKsef(int AInvoiceId, const QString& AUserName);
    virtual void UnmarkOutsideKsef(int AInvoiceId);
    virtual QString Upo(int AInvoiceId);
    virtual QStringList SessionUpo(int AInvoiceId);

    // The message of a phase this program cannot do yet.
    static QString UnavailableText();
};

// The offline dialogs. They choose nothing until the program has them.
bool KsefOfflineChooseIssue(const QString& AInvoiceNumber, TDateTime AIssueDate, TKsefOfflineReason& AReason, TDateTime& AEndDate);
bool KsefOfflineChooseEnd(TKsefOfflineReason& AReason, TDateTime& AEndDate);
