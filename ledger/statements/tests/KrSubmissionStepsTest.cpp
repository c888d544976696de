#include "ledger/statements/uKrSubmissionSteps.h"

#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "ui/testing/uAppPrzerwijPresser.h"

#include <QMainWindow>
#include <gtest/gtest.h>

namespace {

// A gateway that uploads (one quick exchange) and then waits for the upload's confirmation on a server
// that never answers; "Przerwij" ends the wait. Whether the upload had gone through decides the answer.
class TWaitingGateway : public IKrSubmission {
public:
    TWaitingGateway(quint16 AQuick, quint16 ASilent, bool AUploadFirst) : FQuick(AQuick), FSilent(ASilent), FUploadFirst(AUploadFirst) {}
    TKrSubmissionResult Send(const TKrSubmissionRequest&) override
    {
        if (FUploadFirst)
            THttpClient::Get(QUrl(QStringLiteral("http://127.0.0.1:%1/upload").arg(FQuick)));
        TKrSubmissionResult r;
        try {
            THttpRequest wait;
            wait.Url = QUrl(QStringLiteral("http://127.0.0.1:%1/confirm").arg(FSilent));
            wait.ResponseTimeoutMs = 60000;
            THttpClient::Send(wait);
        } catch (const ENetCancelled&) {
            if (!FUploadFirst) {
                r.State = kssError;
                return r;
            }
        }
        r.State = kssSent;
        r.Reference = QStringLiteral("REF-1");
        return r;
    }
    TKrSubmissionResult CheckStatus(const QString&, const QString&, TKrGateway) override { return {}; }

private:
    quint16 FQuick, FSilent;
    bool FUploadFirst;
};

} // namespace

// "Przerwij" pressed while the gateway confirms: a document it has already taken stays sent with its
// reference (or the store would never learn of it); one it has not taken is reported as cancelled.
TEST(KrSubmissionStepsTest, ACancelAfterTheGatewayTookTheDocumentKeepsItSent)
{
    QMainWindow main;
    main.show();
    struct TCase {
        bool UploadFirst;
        TKrSubmissionState State;
        QString Reference;
    };
    for (const TCase& c : {TCase{true, kssSent, QStringLiteral("REF-1")}, TCase{false, kssCancelled, QString()}}) {
        SCOPED_TRACE(c.UploadFirst);
        TLoopbackHttpServer quick(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
        TLoopbackTrickleServer silent(1, 60000);
        TWaitingGateway gateway(quick.Port(), silent.Port(), c.UploadFirst);
        TAppPrzerwijPresser presser(500);
        const TKrSubmissionResult r = KrSendUnderWait(gateway, TKrSubmissionRequest{}, QStringLiteral("JPK_KR_PD"),
                                                      QStringLiteral("Wysyłanie pliku..."), QStringLiteral("Bramka"));
        ASSERT_TRUE(presser.Pressed()) << "no progress window";
        EXPECT_EQ(r.State, c.State);
        EXPECT_EQ(r.Reference, c.Reference);
    }
}
