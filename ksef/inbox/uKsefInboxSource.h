#pragma once
// The company's KSeF connection, as the session service keeps it, bound to the outbox's gateway and the
// inbox's source for one run each. An adapter keeps its own copy of the tokens, renews them before every
// KSeF request on the thread of the run, and hands them back to the service in Finish (main thread).

#include "ksef/inbox/uKsefInvoiceDownloader.h"
#include "ksef/inbox/uKsefInvoiceSource.h"
#include "ksef/outbox/uInvoiceKsefOutbox.h"
#include "ksef/outbox/uKsefInvoiceSend.h"
#include "ksef/session/uKsefService.h"

#include <memory>

class TKsefServiceInvoiceGateway : public IKsefInvoiceGateway {
public:
    TKsefServiceInvoiceGateway(TKsefService* AService, int ACompanyId);
    ~TKsefServiceInvoiceGateway() override;

    TKsefSendResults Send(const TKsefOutgoingInvoices& AInvoices, const TKsefReferenceSink& AOnReference) override;
    TKsefSendResult Refresh(int AKey, const QString& ASessionReference, const QString& AInvoiceReference, bool AUpoOnly) override;
    void Finish() override;

    TKsefInvoiceSender& Sender() const { return *FSender; }
    const TKsefTokens& Tokens() const { return FTokens; }

private:
    QString AccessToken();

    TKsefService* FService;
    TKsefConnectionInfo FInfo;
    TKsefTokens FTokens;
    std::unique_ptr<TKsefInvoiceSender> FSender;
};

class TKsefServiceInvoiceSource : public IKsefInvoiceSource, public IKsefInvoiceSourceLogin {
public:
    TKsefServiceInvoiceSource(TKsefService* AService, int ACompanyId);
    ~TKsefServiceInvoiceSource() override;

    QString LoginStep() override;
    void Login() override;
    TKsefInvoiceMetadataList Query(TKsefInvoiceSubject ASubject, TDateTime AFrom, TDateTime& AHwm) override;
    QByteArray Download(const TKsefInvoiceMetadata& AMetadata) override;
    void Finish() override;

    TKsefInvoiceDownloader& Downloader() const { return *FDownloader; }
    const TKsefConnectionInfo& Info() const { return FInfo; }

private:
    QString AccessToken();

    TKsefService* FService;
    TKsefConnectionInfo FInfo;
    TKsefTokens FTokens;
    std::unique_ptr<TKsefInvoiceDownloader> FDownloader;
};
