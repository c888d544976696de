#pragma once
// The KSeF side of the invoice window tests: a gateway that accepts every invoice it is given and an outbox
// that keeps what the window asked of it.

#include "InvoiceWindowsFixture.h"
#include "ksef/outbox/uInvoiceKsefOutbox.h"
#include "ksef/outbox/uKsefInvoiceSend.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/WorkCancel.h"

#include <QDateTime>
#include <QSemaphore>
#include <atomic>

// Send can be held until the test releases it.
class TInvoiceFakeGateway : public IKsefInvoiceGateway {
public:
    bool Hold = false;
    bool HoldAsTheNetwork = false;
    std::atomic<qint64> StoppedAt{0};
    QSemaphore Release;
    std::atomic<int> Finished{0};
    TKsefSendResults Send(const TKsefOutgoingInvoices& AInvoices, const TKsefReferenceSink&) override
    {
        if (Hold)
            Release.acquire();
        if (HoldAsTheNetwork) {
            // As an exchange with a silent server: only the work's stop request ends it.
            WorkSleep(60000);
            StoppedAt = QDateTime::currentMSecsSinceEpoch();
            throw Exception(QStringLiteral("Przerwano."));
        }
        TKsefSendResults r;
        for (const TKsefOutgoingInvoice& inv : AInvoices) {
            TKsefSendResult one;
            one.Key = inv.Key;
            one.Status.Code = 200;
            r << one;
        }
        return r;
    }
    TKsefSendResult Refresh(int AKey, const QString&, const QString&, bool) override
    {
        TKsefSendResult r;
        r.Key = AKey;
        return r;
    }
    void Finish() override { ++Finished; }
};

// The storage phases of the outbox as a list of what the window asked.
class TInvoiceFakeOutbox : public TInvoiceKsefOutbox {
public:
    explicit TInvoiceFakeOutbox(TInvoiceWindowsBase& ABase) : TInvoiceKsefOutbox(&ABase.Db.Connection(), ABase.CompanyId) {}
    std::atomic<int> Applied{0};
    QList<int> Prepared;
    QString UpoXml;
    QStringList SessionUpos;
    TKsefOutboxPlan PrepareSend(const QList<int>& AIds, const QString& AEnvironment, const QString&) override
    {
        Prepared = AIds;
        TKsefOutboxPlan plan;
        plan.EnvironmentCode = AEnvironment;
        plan.Skipped = Skipped;
        if (Skipped.isEmpty())
            for (int id : AIds)
            plan.Invoices << TKsefOutgoingInvoice{id, {}, false, {}};
        return plan;
    }
    TKsefOutboxResult Apply(const TKsefOutboxPlan&, const TKsefSendResults& AResults, const QString&) override
    {
        ++Applied;
        TKsefOutboxResult r;
        for (const TKsefSendResult& one : AResults)
            r.Accepted += SendResultAccepted(one) ? 1 : 0;
        return r;
    }
    QStringList Skipped;
    TDateTime Deadline = 0;
    QList<int> MarkedOutside;
    TKsefOutboxPlan PrepareRefresh(const QString&) override { return {}; }
    TDateTime PrepareOffline(int, const QString&, const QString&, TKsefOfflineReason, TDateTime) override { return Deadline; }
    void MarkOutsideKsef(int AId, const QString&) override { MarkedOutside << AId; }
    QString Upo(int) override { return UpoXml; }
    QStringList SessionUpo(int) override { return SessionUpos; }
};
