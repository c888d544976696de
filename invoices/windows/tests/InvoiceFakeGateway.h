#pragma once
// A KSeF gateway for the invoice window tests that accepts every invoice it is given.

#include "ksef/outbox/uInvoiceKsefOutbox.h"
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
