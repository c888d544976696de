#pragma once
// Loopback fakes of the public registries, written from the services' public descriptions: GUS REGON BIR 1.1
// (SOAP 1.2 with the reply envelope inside MIME part headers and the data as escaped XML), the Ministry of
// Finance's VAT white-list search API, the VIES REST service and the CEIDG data warehouse API v3. Each serves
// connections on threads of its own and keeps them open, keeps every request, and lets a test answer any
// request itself through Override. Fill the data before the first request.

#include "platform/testing/LoopbackKeepAliveServer.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class TFakeRegistryServer {
public:
    // A reply of the test's own for a request, or nothing for the fake's answer. Called on server threads.
    using TOverride = std::function<std::optional<QByteArray>(const TLoopbackRequest& ARequest, int ANumber)>;

    virtual ~TFakeRegistryServer();
    QString Root() const; // "http://127.0.0.1:<port>/"
    quint16 Port() const { return FServer->Port(); }
    QList<TLoopbackRequest> Requests() const { return FServer->Requests(); }
    QList<int> RequestConnections() const { return FServer->RequestConnections(); }
    int ConnectionCount() const { return FServer->ConnectionCount(); }
    int MaxConcurrent() const { return FMaxConcurrent; } // most requests in progress at once
    void SetOverride(TOverride AOverride);
    void SetDelayMs(int ADelayMs) { FDelayMs = ADelayMs; } // before every answer

    static QByteArray JsonReply(int AStatus, const QByteArray& AReason, const QJsonObject& ABody);
    static QByteArray TextReply(int AStatus, const QByteArray& AReason, const QByteArray& AContentType, const QByteArray& ABody);
    // The request's path and query ("/api/x?y=1").
    static QString Target(const TLoopbackRequest& ARequest);

protected:
    TFakeRegistryServer();
    // Each fake's destructor stops serving first, so no request reaches a half-destroyed fake.
    void StopServing();
    virtual QByteArray Answer(const TLoopbackRequest& ARequest, int ANumber) = 0;

private:
    std::unique_ptr<TLoopbackKeepAliveServer> FServer;
    std::mutex FLock;
    TOverride FOverride;
    std::atomic<int> FNumber{0};
    std::atomic<int> FInProgress{0};
    std::atomic<int> FMaxConcurrent{0};
    std::atomic<int> FDelayMs{0};
};

// GUS REGON BIR 1.1 at "/wsBIR/UslugaBIRzewnPubl.svc".
class TFakeRegonServer : public TFakeRegistryServer {
public:
    inline static const QString Namespace = QStringLiteral("http://CIS/BIR/PUBL/2014/07");
    TFakeRegonServer();
    ~TFakeRegonServer() override;
    QString Url() const; // the service address

    QString UserKey = QStringLiteral("abcde12345abcde12345"); // the one key the fake accepts
    // Elements of a "dane" record ("Regon", "Nip", "Nazwa", "Typ", "SilosID", "Ulica", ...) under the NIP.
    void AddEntity(const QMap<QString, QString>& AFields);
    // The start date (text) in the full report of a REGON.
    void SetStartDate(const QString& ARegon, const QString& ADate);

    // Of each request: the operation named by its action, and the NIPs of each search in order.
    QStringList Operations() const;
    QList<QStringList> SearchedNips() const;
    QStringList ReportNames() const;

    // A reply envelope with one result element holding AResult escaped, inside MIME part headers.
    static QByteArray EnvelopeReply(const QString& AOperation, const QString& AResult);
    static QByteArray FaultReply(int AStatus, const QByteArray& AReason, const QString& AReasonText);

protected:
    QByteArray Answer(const TLoopbackRequest& ARequest, int ANumber) override;

private:
    mutable std::mutex FDataLock;
    QList<QMap<QString, QString>> FEntities;
    QMap<QString, QString> FStartDates;
    QStringList FSessions;
    QStringList FOperations;
    QList<QStringList> FSearches;
    QStringList FReports;
};

// VAT white list at "api/search/nip/<nip>?date=" and "api/search/nips/<nip,nip>?date=".
class TFakeWhiteListServer : public TFakeRegistryServer {
public:
    TFakeWhiteListServer();
    ~TFakeWhiteListServer() override;
    // A subject of the list; "nip", "name", "statusVat" ("Czynny", "Zwolniony"), "accountNumbers", ...
    void AddSubject(const QJsonObject& ASubject);
    static QJsonObject Subject(const QString& ANip, const QString& AName, const QString& AStatusVat,
                               const QStringList& AAccounts = {});
    QString LastRequestId() const;
    QList<QStringList> RequestedNips() const; // the NIPs of each request, in order
    QStringList RequestedDates() const;

protected:
    QByteArray Answer(const TLoopbackRequest& ARequest, int ANumber) override;

private:
    mutable std::mutex FDataLock;
    QMap<QString, QJsonObject> FSubjects;
    QString FLastRequestId;
    QList<QStringList> FRequestedNips;
    QStringList FRequestedDates;
};

// VIES REST at "check-vat-number" (POST of JSON).
class TFakeViesServer : public TFakeRegistryServer {
public:
    TFakeViesServer();
    ~TFakeViesServer() override;
    // A valid number ("DE" + "123456789") with its trader's name and address.
    void AddNumber(const QString& ACountry, const QString& ANumber, const QString& AName, const QString& AAddress);
    // The first ACount requests are answered 429 with a text body.
    void SetBusyReplies(int ACount) { FBusy = ACount; }

protected:
    QByteArray Answer(const TLoopbackRequest& ARequest, int ANumber) override;

private:
    mutable std::mutex FDataLock;
    QMap<QString, QPair<QString, QString>> FNumbers;
    std::atomic<int> FBusy{0};
};

// CEIDG data warehouse API v3 at "api/ceidg/v3/firma?nip=" and "api/ceidg/v3/firmy?nip_sc=&limit=".
class TFakeCeidgServer : public TFakeRegistryServer {
public:
    TFakeCeidgServer();
    ~TFakeCeidgServer() override;
    QString Token = QStringLiteral("token-ceidg-testowy");
    // A business entry ("wlasciciel"/"nip" is its NIP); APartnershipNip lists it among that partnership's partners.
    void AddEntry(const QJsonObject& AEntry, const QString& APartnershipNip = {});

protected:
    QByteArray Answer(const TLoopbackRequest& ARequest, int ANumber) override;

private:
    mutable std::mutex FDataLock;
    QList<QPair<QJsonObject, QString>> FEntries;
};
