#pragma once
// A loopback stand-in for the ZUS e-ZLA report service (operation PobierzRaporty, SOAP 1.1), written from
// its public description: it checks the method, path, headers and the Basic channel credential (a wrong one
// gets 401), records what each request asked for and answers as the test scripted it. While it lives the
// program's service address is its own.

#include "payroll/import/uEzlaService.h"
#include "platform/testing/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>

struct TEzlaFakeReport {
    QByteArray Archive;
    QString GeneratedOn; // sent as it stands in dataWygenerowania
};

struct TEzlaFakeRequest {
    QByteArray Body;
    QByteArray ContentType;
    QByteArray SoapAction;
    QByteArray UserAgent;
    QString DataOd;
    QString Login;
    QString Haslo;
    QString Nip;
};

// The remembered service settings of a test go to a private registry file and key file of AFolder; a second
// user of the same computer is another key file (UseKeyOf). Restores the defaults when it ends.
class TEzlaSettingsSandbox {
public:
    explicit TEzlaSettingsSandbox(const QString& AFolder);
    ~TEzlaSettingsSandbox();
    TEzlaSettingsSandbox(const TEzlaSettingsSandbox&) = delete;
    TEzlaSettingsSandbox& operator=(const TEzlaSettingsSandbox&) = delete;
    void UseKeyOf(const QString& AUser) const;

private:
    QString FFolder;
};

class TEzlaFakeServer {
public:
    TEzlaFakeServer();
    ~TEzlaFakeServer();
    TEzlaFakeServer(const TEzlaFakeServer&) = delete;
    TEzlaFakeServer& operator=(const TEzlaFakeServer&) = delete;

    QString Url() const;
    quint16 Port() const;
    // The answer to the next requests: a result with kod, opis and the reports (Base64 in lines of 76).
    void SetResult(const QString& AKod, const QString& AOpis, const QList<TEzlaFakeReport>& AReports = {});
    // HTTP 500 with a SOAP fault.
    void SetFault(const QString& AFaultString);
    // Any status and body, as they stand.
    void SetRawReply(int AStatus, const QByteArray& ABody);
    QList<TEzlaFakeRequest> Requests() const;

    static QByteArray HttpReply(int AStatus, const QByteArray& ABody);
    static QByteArray ResultEnvelope(const QString& AKod, const QString& AOpis, const QList<TEzlaFakeReport>& AReports);

private:
    QByteArray Answer(const TLoopbackRequest& ARequest);

    mutable std::mutex FLock;
    int FStatus = 200;
    QByteArray FBody;
    QList<TEzlaFakeRequest> FRequests;
    TEzlaServiceEndpoint FSaved;
    std::unique_ptr<TLoopbackHttpServer> FServer; // last: its thread reads the script above
};
