#pragma once
// Carries prepared FA(3) invoices to KSeF and brings back their status, KSeF number, UPO and the session's
// collective UPO: an interactive session one invoice per request, or from the batch threshold on a batch
// session of one zipped, encrypted package in parts. Every KSeF failure becomes a per-invoice result.
// Knows nothing of the database.

#include "ksef/uKsefApi.h"
#include "ksef/uKsefAuth.h"
#include "ksef/uKsefWinCrypt.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct TKsefOutgoingInvoice {
    int Key = 0;
    QByteArray Xml;
    bool Offline = false;
    QString HashOfCorrectedInvoice; // not empty: a technical correction
};
using TKsefOutgoingInvoices = QList<TKsefOutgoingInvoice>;

struct TKsefSendResult {
    int Key = 0;
    QString SessionReference;
    QString InvoiceReference;
    TKsefInvoiceStatus Status;
    QString Upo;
    QString Error;
    QStringList SessionUpo;
};
using TKsefSendResults = QList<TKsefSendResult>;

// A reference KSeF gave during a run: the session's when it opened (no invoice reference yet), then the
// invoice's when KSeF took its file.
struct TKsefSentReference {
    int Key = 0;
    QString SessionReference;
    QString InvoiceReference;
};
using TKsefReferenceSink = std::function<void(const TKsefSentReference&)>;

bool SendResultAccepted(const TKsefSendResult& AResult);
bool SendResultPending(const TKsefSendResult& AResult);
QString SendResultKsefNumber(const TKsefSendResult& AResult);
QString SendResultErrorText(const TKsefSendResult& AResult);

struct TKsefUpoCheck {
    // A KSeF UPO whose session reference is the session's and one of whose documents carries the KSeF number
    // and the file's hash.
    bool Matches = false;
    // Why such a receipt is still no proof, naming what it found: a document of a seller other than the
    // company (ASellerNip), or an XAdES signature whose digest or value does not hold against the certificate
    // it carries. Empty when it is proof.
    QString Refusal;
};
TKsefUpoCheck KsefCheckInvoiceUpo(const QByteArray& AUpo, const QString& ASessionReference, const QString& AKsefNumber, const QString& AHash,
                                  const QString& ASellerNip);
// Whether a downloaded UPO is the proof of that invoice in that session: it matches and nothing refuses it.
bool KsefUpoConfirmsInvoice(const QByteArray& AUpo, const QString& ASessionReference, const QString& AKsefNumber, const QString& AHash,
                            const QString& ASellerNip);
// Whether a page of a session's collective UPO is a KSeF UPO of that session that nothing refuses.
bool KsefUpoNamesSession(const QByteArray& AUpo, const QString& ASessionReference, const QString& ASellerNip);

class TKsefInvoiceSender {
public:
    using TAccessToken = std::function<QString()>;
    using TSleep = std::function<void(int)>;

    TKsefInvoiceSender(TKsefAuthenticator* AAuthenticator, TAccessToken AAccessToken);

    TSleep Sleep;
    int PollTimeout = 60000;
    int SessionUpoTimeout = 30000;
    int BatchTimeout = 300000;
    int BatchThreshold = 20;
    int PartSize = 104857600;
    // The company's NIP: receipts naming another seller are refused.
    QString SellerNip;
    // Told of each reference as KSeF gives it, on the sending thread.
    TKsefReferenceSink OnReference;

    TKsefSendResults Send(const TKsefOutgoingInvoices& AInvoices);
    TKsefSendResults SendInteractive(const TKsefOutgoingInvoices& AInvoices);
    TKsefSendResults SendBatch(const TKsefOutgoingInvoices& AInvoices, bool AOffline);
    TKsefSendResult Refresh(int AKey, const QString& ASessionReference, const QString& AInvoiceReference, bool AUpoOnly);
    QStringList SessionUpo(const QString& ASessionReference, int ATimeout);

    // The zip package of a batch: one deflated entry "%d.xml" per invoice from 1, built in memory.
    static QByteArray BatchPackage(const TKsefOutgoingInvoices& AInvoices);
    static QString HashOf(const QByteArray& AData);

private:
    void Wait(int AMilliseconds);
    void Report(int AKey, const QString& ASessionReference, const QString& AInvoiceReference) const;
    static int NextPause(int APause) { return std::min(APause * 2, 5000); }
    void FetchInvoiceUpo(TKsefSendResult& AResult, const QString& AHash);
    void RunGroup(const TKsefOutgoingInvoices& AInvoices, const QList<int>& AIndexes, int AMode, TKsefSendResults& AResults);
    TKsefEncryptionData OpenEncryption();
    TKsefApiClient& Api() const { return FAuthenticator->Api(); }

    TKsefAuthenticator* FAuthenticator;
    TAccessToken FAccessToken;
};
