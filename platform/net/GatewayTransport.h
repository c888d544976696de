#pragma once
// The exchanges of the program with the official gateways (JPK, e-Deklaracje): the choice between the
// production and the test environment, the gateway's addresses kept for the whole program, and one transport
// over the HTTP client with the gateway's time-outs, reply cap and stop token, whose failures to reach the
// gateway read alike for every gateway. Replaces the copies each gateway client held of all three.
//   TGatewayTransport transport(QStringLiteral("bramką JPK Ministerstwa Finansów"), {30000, 300000, 16 << 20});
//   TGatewayRequest r;  r.Method = "POST";  r.Url = base + "/FinishUpload";  r.Body = json;
//   const TGatewayReply answer = transport.Execute<EJpkConnectionError>(r);

#include "platform/net/HttpClient.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/WorkCancel.h"

#include <QByteArray>
#include <QString>
#include <mutex>
#include <optional>
#include <utility>

// "PROD" or "TEST".
QString GatewayEnvironmentCode(bool AProduction);
// Where a gateway lives: the hosts of both environments from the Ministry's documentation and the path of
// its service; UrlOverride, when set, is the address of both (a fake gateway of the tests, loopback only).
struct TGatewayEndpoints {
    QString ProductionHost;
    QString TestHost;
    QString Path;
    QString UrlOverride;
};
// "Produkcyjne (host)" or "Testowe (host)".
QString GatewayEnvironmentCaption(bool AProduction, const TGatewayEndpoints& AEndpoints);
// The address of an environment: UrlOverride when set, else "https://" + its host + Path.
QString GatewayEnvironmentUrl(bool AProduction, const TGatewayEndpoints& AEndpoints);
// True for "PROD", false for "TEST" (any letter case) and, when AEmptyIsTest, for an empty code; anything else
// raises EArgumentOutOfRange "Nieznane środowisko bramki <AGatewayName>: <code>.".
bool GatewayEnvironmentIsProduction(const QString& ACode, const QString& AGatewayName, bool AEmptyIsTest);
// 127.x.x.x, ::1 or localhost: where plain http is allowed (a fake gateway of the tests).
bool IsGatewayLoopbackHost(const QString& AHost);

// A gateway's addresses for the whole program; tests point them at a fake. Read and written under a lock, as
// sends run on worker threads.
template <class T>
class TGatewaySetting {
public:
    explicit TGatewaySetting(T AValue) : FValue(std::move(AValue)) {}
    T Get() const
    {
        std::lock_guard lock(FLock);
        return FValue;
    }
    void Set(const T& AValue)
    {
        std::lock_guard lock(FLock);
        FValue = AValue;
    }

private:
    mutable std::mutex FLock;
    T FValue;
};

// The token a caller handed over is the thread's current one while this lives; with none, the thread's own
// token (if any) stays. Used around every gateway exchange, so a token reaches the network layer whatever the
// transport in between.
class TGatewayCancelScope {
public:
    explicit TGatewayCancelScope(const std::optional<TWorkCancelToken>& AToken)
    {
        if (AToken)
            FScope.emplace(*AToken);
    }

private:
    std::optional<TWorkCancelScope> FScope;
};

struct TGatewayLimits {
    int ConnectTimeoutMs = 30000;
    // Silence of the gateway for this long ends the exchange; the whole exchange lasts at most the connection
    // plus this time-out.
    int ResponseTimeoutMs = 120000;
    qint64 MaxReplyBytes = 32 * 1024 * 1024;
};

struct TGatewayRequest {
    QByteArray Method = "GET";
    QString Url;
    THttpHeaders Headers;
    QByteArray Body; // sent for every method but GET
    // Stops the exchange within a second when cancelled (ENetCancelled); without one, the token of the work
    // running on this thread, if any.
    std::optional<TWorkCancelToken> Cancel;
};

struct TGatewayReply {
    int Status = 0;
    QByteArray Body;
};

class TGatewayTransport {
public:
    // AGatewayName completes "Brak połączenia z ...", e.g. "bramką JPK Ministerstwa Finansów".
    TGatewayTransport(QString AGatewayName, TGatewayLimits ALimits) : FGatewayName(std::move(AGatewayName)), FLimits(ALimits) {}

    const TGatewayLimits& Limits() const { return FLimits; }
    // The platform request of one exchange, with the limits above.
    THttpRequest PlatformRequest(const TGatewayRequest& ARequest) const;
    // One exchange; whatever status came is returned. When no answer came, raises EConnectionError with
    // ConnectionMessage; a stopped exchange raises ENetCancelled, a request that cannot be sent ENetError.
    template <class EConnectionError>
    TGatewayReply Execute(const TGatewayRequest& ARequest) const
    {
        try {
            return Exchange(ARequest);
        } catch (const ENetTransportError& e) {
            throw EConnectionError(ConnectionMessage(e.Message()));
        }
    }
    // "Brak połączenia z <gateway>: <reason>. Sprawdź połączenie z internetem; …"
    QString ConnectionMessage(const QString& AReason) const;

private:
    TGatewayReply Exchange(const TGatewayRequest& ARequest) const;

    QString FGatewayName;
    TGatewayLimits FLimits;
};
