/*
 * Picks a gateway's address and caption from its environment and turns a gateway request into one
 * exchange over the HTTP client. Execute in the header calls Exchange, which sets the stop token,
 * sends what PlatformRequest built and hands back whatever status came. Only a transport error is
 * reworded, with ConnectionMessage; other exceptions pass through unchanged. The transport holds
 * no state beyond its name and limits.
 */
#include "platform/net/GatewayTransport.h"

#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include <QUrl>

QString GatewayEnvironmentCode(bool AProduction) { return AProduction ? QStringLiteral("PROD") : QStringLiteral("TEST"); }

QString GatewayEnvironmentCaption(bool AProduction, const TGatewayEndpoints& AEndpoints)
{
    return AProduction ? QStringLiteral("Produkcyjne (%1)").arg(AEndpoints.ProductionHost)
                       : QStringLiteral("Testowe (%1)").arg(AEndpoints.TestHost);
}

QString GatewayEnvironmentUrl(bool AProduction, const TGatewayEndpoints& AEndpoints)
{
    // The override is a complete address: neither the scheme nor Path is added to it, and it
    // serves both environments.
    if (!AEndpoints.UrlOverride.isEmpty())
        return AEndpoints.UrlOverride;
    return QStringLiteral("https://") + (AProduction ? AEndpoints.ProductionHost : AEndpoints.TestHost) + AEndpoints.Path;
}

bool GatewayEnvironmentIsProduction(const QString& ACode, const QString& AGatewayName, bool AEmptyIsTest)
{
    if (ACode.compare(QStringLiteral("PROD"), Qt::CaseInsensitive) == 0)
        return true;
    if ((AEmptyIsTest && ACode.isEmpty()) || ACode.compare(QStringLiteral("TEST"), Qt::CaseInsensitive) == 0)
        return false;
    // An unknown code is refused rather than mapped to an environment, so a damaged setting cannot
    // choose where a document goes.
    throw EArgumentOutOfRange(QStringLiteral("Nieznane środowisko bramki %1: %2.").arg(AGatewayName, ACode));
}

bool IsGatewayLoopbackHost(const QString& AHost)
{
    // Anchored at both ends, so a name such as 127.0.0.1.example.com does not pass.
    static const QRegularExpression v4(QStringLiteral("^127\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}$"));
    return AHost == QStringLiteral("::1") || AHost.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || v4.match(AHost).hasMatch();
}

THttpRequest TGatewayTransport::PlatformRequest(const TGatewayRequest& ARequest) const
{
    THttpRequest r;
    r.Method = ARequest.Method;
    r.Url = QUrl(ARequest.Url);
    r.Headers = ARequest.Headers;
    // The HTTP client sends any body that is not empty, whatever the method, so a GET's body has
    // to be dropped here.
    if (ARequest.Method.compare("GET", Qt::CaseInsensitive) != 0)
        r.Body = ARequest.Body;
    r.ConnectTimeoutMs = FLimits.ConnectTimeoutMs;
    r.ResponseTimeoutMs = FLimits.ResponseTimeoutMs;
    r.MaxReplySize = FLimits.MaxReplyBytes;
    // A slow upload may take the whole response time-out; no shorter default deadline cuts it.
    r.DeadlineMs = FLimits.ConnectTimeoutMs + FLimits.ResponseTimeoutMs;
    return r;
}

QString TGatewayTransport::ConnectionMessage(const QString& AReason) const
{
    // A reason that ends its own sentence ("... spróbuj ponownie później.") gets no second full stop.
    return JoinSentences(QStringLiteral("Brak połączenia z ") + FGatewayName + QStringLiteral(": ") + AReason,
                         QStringLiteral("Sprawdź połączenie z internetem; przy błędzie bezpiecznego połączenia (TLS) - "
                                        "ustawienia programu antywirusowego lub zapory."));
}

TGatewayReply TGatewayTransport::Exchange(const TGatewayRequest& ARequest) const
{
    // Must be a named local: the token has to stay current until Send returns, as the network
    // layer asks the thread for it, not the request.
    const TGatewayCancelScope scope(ARequest.Cancel);
    THttpResponse answer = THttpClient::Send(PlatformRequest(ARequest));
    return {answer.Status, std::move(answer.Body)};
}
