#pragma once
// A fake e-Deklaracje gateway on 127.0.0.1 for tests, written from the gateway's description: POST
// "/uslugi/dokumenty" with the three operations (sendUnsignDocument, sendDocument, requestUPO), their
// "Content-Type" and quoted "SOAPAction" checked (a wrong one is a SOAP fault), the Base64 document kept,
// scripted answers (status, statusOpis, refId, upo), a fault with HTTP 500 on demand and an HTML 404 page for
// any other address. A UPO it hands out carries the usual receipt fields and the reference asked about.
// While it lives, the gateway's address of both environments is the fake's.

#include "efiling/uEDeclarationGateway.h"
#include "platform/testing/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <mutex>
#include <optional>

struct TEDeclarationFakeAnswer {
    int Status = 300;
    QString Description;     // written as statusOpis when not empty
    QString ReferenceId;     // written as refId when not empty
    QString Upo;             // written as upo when not empty (escaped)
};

struct TEDeclarationFakeCall {
    QString Operation;   // "sendUnsignDocument", "sendDocument", "requestUPO"
    QByteArray SoapAction;
    QByteArray ContentType;
    QByteArray Document; // ns:document decoded
    QString Language;
    QString SignatureType;
    QString RefId;
};

class TEDeclarationFakeServer {
public:
    TEDeclarationFakeServer();
    ~TEDeclarationFakeServer();
    TEDeclarationFakeServer(const TEDeclarationFakeServer&) = delete;
    TEDeclarationFakeServer& operator=(const TEDeclarationFakeServer&) = delete;

    QString Url() const;
    QList<TEDeclarationFakeCall> Calls() const;
    QList<TLoopbackRequest> Requests() const { return FServer.Requests(); }

    // The answer of sends: status 300 with this reference by default ("REF-E-DEKL-0001").
    void SetSendAnswer(const TEDeclarationFakeAnswer& AAnswer);
    // The answer of requestUPO; an empty Upo with status 200 gets the fake's own receipt of the reference.
    void SetUpoAnswer(const TEDeclarationFakeAnswer& AAnswer);
    // The next call gets a SOAP fault with HTTP 500.
    void FailNext(const QString& AFaultString);
    // The next call gets this reply as it stands (status line, headers, body).
    void ReplyNext(const QByteArray& ARawReply);

    static QString Upo(const QString& AReference);

private:
    QByteArray Answer(const TLoopbackRequest& ARequest);

    TEDeclarationEndpoints FSaved;
    mutable std::mutex FLock;
    TEDeclarationFakeAnswer FSend;
    TEDeclarationFakeAnswer FUpo;
    QString FFault;
    QByteArray FRaw;
    QList<TEDeclarationFakeCall> FCalls;
    TLoopbackHttpServer FServer;
};
