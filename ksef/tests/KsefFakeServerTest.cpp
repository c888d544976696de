/*
 * Drives the API client over loopback HTTP against a fake KSeF server and checks both ends: what
 * the client returns, and which requests, headers and bodies reached the server. Encrypted content
 * makes the full trip, since the fake decrypts it and hands back the plain bytes for comparison.
 * The setters of the fake change its state for the requests that follow, so their place in a test
 * matters, and so does reading the last request before the client sends another. One test also
 * uses plain sockets for failures below HTTP.
 */
#include "KsefApiTestSupport.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/uKsefApi.h"
#include "ksef/uKsefOfflineKey.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/testing/MessageOf.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <future>
#include <thread>
#include <gtest/gtest.h>

namespace {

class KsefFake : public KsefLoopbackTest {
protected:
    // Declared before Client because members are built in this order and Client takes its address
    // from the fake; at the end the order is reversed and the client goes first.
    TKsefFakeServer Fake;
    TKsefApiClient Client{Fake.BaseUrl()};
};

// A request line reads method, target, version. The target keeps its query string, and value(1)
// gives an empty array when the line has no second word, where an index would run out of range.
QByteArray PathOf(const TLoopbackRequest& ARequest) { return ARequest.RequestLine.split(' ').value(1); }

} // namespace

TEST_F(KsefFake, SignInWithKsefTokenThenRefreshAndRevoke)
{
    const TKsefPublicKeys keys = Client.GetPublicKeys();
    ASSERT_EQ(KsefPublicKeyCount(keys), 2);
    TKsefPublicKey tokenKey;
    ASSERT_TRUE(FindKsefPublicKey(keys, TKsefKeyUsage::kkuKsefTokenEncryption, EncodeDate(2026, 2, 1), tokenKey));
    EXPECT_EQ(tokenKey.Certificate, Fake.PublicKeyCertificate());

    const TKsefChallenge challenge = Client.Challenge();
    // The encrypted text is the token, a vertical bar and the challenge's time stamp in
    // milliseconds as decimal digits. The time stamp must come from this very challenge, not from
    // the local clock, since it ties the token to the sign-in.
    const QByteArray encrypted =
        KsefRsaOaepEncrypt(tokenKey.Certificate, (TKsefFakeServer::KsefToken() + QLatin1Char('|') + QString::number(challenge.TimestampMs)).toUtf8());
    const TKsefAuthInit init = Client.AuthenticateWithToken(challenge.Challenge, TKsefContextIdentifier::FromNip(QStringLiteral("PL526-587-76-35")),
                                                            encrypted, tokenKey.PublicKeyId);
    const TKsefAuthStatus status = Client.GetAuthStatus(init.ReferenceNumber, init.AuthenticationToken.Token());
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_EQ(status.AuthenticationMethod, QStringLiteral("Token"));
    // Three kinds of token take turns: the authentication token serves the status and the
    // redeeming, the refresh token yields a new access token, and the access token opens the other
    // calls.
    const TKsefTokens tokens = Client.RedeemTokens(init.AuthenticationToken.Token());
    EXPECT_FALSE(tokens.IsEmpty());
    EXPECT_GT(tokens.AccessToken.ValidUntil, 0);
    const TKsefTokenInfo refreshed = Client.RefreshAccessToken(tokens.RefreshToken.Token());
    EXPECT_FALSE(refreshed.IsEmpty());
    EXPECT_EQ(Client.GetContextLimits(refreshed.Token()).CollectiveIdMaxInvoices, 100);
    Client.RevokeCurrentSession(refreshed.Token());
    // Revoking ends the session the token belongs to, so the call that worked just above is now
    // refused with the same token.
    EXPECT_EQ(MessageOf([&] { Client.GetContextLimits(refreshed.Token()); }),
              QStringLiteral("Brak uwierzytelnienia w KSeF lub token dostępu wygasł: Brak uwierzytelnienia. (Nieprawidłowy lub wygasły token dostępu.)"));

    // A wrong token is refused with KSeF's own code.
    const TKsefChallenge second = Client.Challenge();
    try {
        Client.AuthenticateWithToken(second.Challenge, TKsefContextIdentifier::FromNip(TKsefFakeServer::ContextNip()),
                                     KsefRsaOaepEncrypt(tokenKey.Certificate, "wrong|1"), QString());
        FAIL();
    } catch (const EKsefError& e) {
        EXPECT_EQ(e.HttpStatus(), 400);
        EXPECT_EQ(e.Code(), 21301);
    }

    // Every request names the program; none of the sign-in requests before redeeming carries a bearer token.
    for (const TLoopbackRequest& r : Fake.Requests()) {
        EXPECT_EQ(r.Header("User-Agent"), QByteArray("QEV Software")) << r.RequestLine.toStdString();
        EXPECT_EQ(r.Header("Accept"), QByteArray("application/json"));
        const QByteArray path = PathOf(r);
        if (path.endsWith("/auth/challenge") || path.endsWith("/security/public-key-certificates") || path.endsWith("/auth/ksef-token")) {
            EXPECT_TRUE(r.Header("Authorization").isEmpty()) << path.toStdString();
            // An empty result from Header could also mean a header sent without a value, so the
            // raw lines are searched as well. They are put in lower case because header names
            // ignore case.
            EXPECT_FALSE(r.HeaderLines.join('\n').toLower().contains("authorization")) << path.toStdString();
        }
        if (path.endsWith("/auth/challenge")) {
            EXPECT_TRUE(r.Header("Content-Type").isEmpty());
        }
    }
}

TEST_F(KsefFake, OnlineSessionSendsAnInvoiceTheFakeDecrypts)
{
    const QString access = Fake.IssueAccessToken();
    // The client makes the AES key and hands over just its RSA-wrapped form; the fake can unwrap
    // it because the certificate is its own.
    TKsefEncryptionData data = KsefCreateEncryptionData(Fake.PublicKeyCertificate(), TKsefFakeServer::PublicKeyId());
    const TKsefOnlineSession session =
        Client.OpenOnlineSession(access, data.EncryptedSymmetricKey, data.InitializationVector, data.PublicKeyId);
    EXPECT_GT(session.ValidUntil, 0);
    const QByteArray xml = TKsefFakeServer::SampleInvoice();
    ASSERT_TRUE(xml.contains("FA (3)"));
    // Blanks around the reference must be trimmed, or the request would name a session that does
    // not exist. The fake finds the invoice under the clean reference below.
    const QString invoiceRef =
        Client.SendOnlineInvoice(access, QStringLiteral("  ") + session.ReferenceNumber + QStringLiteral(" "), xml, data.SymmetricKey,
                                 data.InitializationVector, false, QString());
    EXPECT_EQ(Fake.ReceivedInvoiceXml(session.ReferenceNumber, invoiceRef), xml);
    const QJsonObject sent = QJsonDocument::fromJson(Fake.Requests().last().Body).object();
    // The declared hash covers the plain XML and not the encrypted bytes that travel with it.
    EXPECT_EQ(KsefBase64Decode(sent.value(QStringLiteral("invoiceHash")).toString()), KsefSha256(xml));
    EXPECT_EQ(Client.GetSessionStatus(access, session.ReferenceNumber).Code, 100);
    // Closing is what moves the session on: its code is 100 before, and success, the invoice count
    // and the UPO page are read after.
    Client.CloseOnlineSession(access, session.ReferenceNumber);

    const TKsefSessionStatus status = Client.GetSessionStatus(access, session.ReferenceNumber);
    EXPECT_TRUE(status.IsSuccess());
    EXPECT_EQ(status.InvoiceCount, 1);
    ASSERT_EQ(KsefUpoPageCount(status.UpoPages), 1);
    const TKsefInvoiceStatus invoice = Client.GetSessionInvoiceStatus(access, session.ReferenceNumber, invoiceRef);
    EXPECT_TRUE(invoice.IsAccepted());
    EXPECT_EQ(invoice.InvoiceHash, KsefBase64Encode(KsefSha256(xml)));
    EXPECT_EQ(Client.DownloadInvoice(access, invoice.KsefNumber), xml);
    EXPECT_TRUE(Client.DownloadInvoiceUpo(access, session.ReferenceNumber, invoice.KsefNumber).contains("<Potwierdzenie"));
    const QByteArray upo = Client.DownloadSessionUpo(access, session.ReferenceNumber, status.UpoPages[0].ReferenceNumber);
    EXPECT_TRUE(upo.contains("NumerReferencyjnySesji"));
    EXPECT_EQ(Fake.Requests().last().Header("Accept"), QByteArray("application/xml"));

    Fake.SetEmptySessionUpo(true);
    // An empty document is turned into an error and not returned as empty bytes. The message
    // quotes the reference without the leading blank.
    EXPECT_EQ(MessageOf([&] { Client.DownloadSessionUpo(access, QStringLiteral(" ") + session.ReferenceNumber, status.UpoPages[0].ReferenceNumber); }),
              QStringLiteral("Nieprawidłowa odpowiedź serwera KSeF: puste UPO sesji %1.").arg(session.ReferenceNumber));

    // An invoice that does not match its declared hash is refused by the fake, as KSeF does.
    const TKsefOnlineSession other = Client.OpenOnlineSession(access, data.EncryptedSymmetricKey, data.InitializationVector, QString());
    const QByteArray wrongKey = KsefRandomBytes(32);
    try {
        // The session was opened with the key in data, so the fake decrypts with that one while
        // the client encrypts with wrongKey. The plain XML behind the hash cannot come out.
        Client.SendOnlineInvoice(access, other.ReferenceNumber, xml, wrongKey, data.InitializationVector, false, QString());
        FAIL();
    } catch (const EKsefError& e) {
        EXPECT_EQ(e.HttpStatus(), 400);
        EXPECT_EQ(e.Code(), 21405);
    }
    data.Clear();
}

TEST_F(KsefFake, SessionInvoicesPageWithContinuationTokens)
{
    const QString access = Fake.IssueAccessToken();
    // With 100 per page, 250 entries need three requests: 100, 100 and 50. The token issue and
    // this setup do not appear in the request list, which is why the count below is exactly three.
    const QString session = Fake.AddSessionStatuses(250);
    const TKsefInvoiceStatuses statuses = Client.GetSessionInvoices(access, session);
    ASSERT_EQ(KsefInvoiceStatusCount(statuses), 250);
    EXPECT_EQ(statuses[249].OrdinalNumber, 250);
    EXPECT_EQ(IndexOfKsefInvoiceHash(statuses, statuses[120].InvoiceHash), 120);
    const QList<TLoopbackRequest> requests = Fake.Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests[0].Header("x-continuation-token").isEmpty());
    EXPECT_FALSE(requests[1].Header("x-continuation-token").isEmpty());
    EXPECT_FALSE(requests[2].Header("x-continuation-token").isEmpty());
    EXPECT_NE(requests[1].Header("x-continuation-token"), requests[2].Header("x-continuation-token"));
    for (const TLoopbackRequest& r : requests)
        EXPECT_TRUE(PathOf(r).endsWith("/invoices?pageSize=100"));

    // A server that keeps giving the same token is read once more and then left.
    Fake.SetRepeatContinuationToken(true);
    const qsizetype before = Fake.Requests().size();
    // The first request brings 100 entries and a token, the second sends it and gets another 100
    // with the same token. The repeat ends the loop at 200 entries, where following it would go on
    // without end.
    EXPECT_EQ(Client.GetSessionInvoices(access, session).size(), 200);
    EXPECT_EQ(Fake.Requests().size() - before, 2);
}

TEST_F(KsefFake, BatchSessionUploadsPartsTheFakePutsTogether)
{
    const QString access = Fake.IssueAccessToken();
    TKsefEncryptionData data = KsefCreateEncryptionData(Fake.PublicKeyCertificate(), TKsefFakeServer::PublicKeyId());
    const QByteArray zip = KsefRandomBytes(70000); // stands for the zipped package
    // The package is encrypted as a whole and cut afterwards, so the parts must be joined in order
    // before decryption. 70000 bytes fill 4375 blocks, and padding adds one more: 70016 bytes, cut
    // into 40000 and 30016.
    const QByteArray encrypted = KsefAesEncrypt(data.SymmetricKey, data.InitializationVector, zip);
    const QList<QByteArray> chunks{encrypted.left(40000), encrypted.mid(40000)};
    TKsefBatchParts parts;
    // Two kinds of hash are in play: a part is declared with the size and hash of its encrypted
    // bytes, the package with those of the plain zip. Ordinals start at 1, hence i + 1 here and -
    // 1 where the chunk is picked.
    for (int i = 0; i < chunks.size(); ++i)
        AddKsefBatchPart(parts, {i + 1, chunks[i].size(), KsefBase64Encode(KsefSha256(chunks[i]))});
    const TKsefBatchSession batch = Client.OpenBatchSession(access, data.EncryptedSymmetricKey, data.InitializationVector, data.PublicKeyId,
                                                            zip.size(), KsefBase64Encode(KsefSha256(zip)), parts, false);
    ASSERT_EQ(batch.Uploads.size(), 2);
    // The upload target is found by ordinal and not by position, so the order in which the server
    // lists the targets does not matter.
    for (const TKsefBatchPart& part : parts)
        Client.UploadBatchPart(batch.Uploads[IndexOfKsefPartUpload(batch.Uploads, part.OrdinalNumber)], chunks[part.OrdinalNumber - 1]);
    const TLoopbackRequest upload = Fake.Requests().last();
    EXPECT_TRUE(upload.RequestLine.startsWith("PUT /upload/"));
    EXPECT_EQ(upload.Header("x-ms-blob-type"), QByteArray("BlockBlob"));
    EXPECT_EQ(upload.Header("Content-Type"), QByteArray("application/octet-stream"));
    // The storage request goes out without the access token, unlike the calls to the API itself.
    EXPECT_TRUE(upload.Header("Authorization").isEmpty());
    Client.CloseBatchSession(access, batch.ReferenceNumber);
    EXPECT_EQ(Fake.ReceivedBatchPackage(batch.ReferenceNumber), zip);
    data.Clear();
}

TEST_F(KsefFake, TokensCertificatesMetadataAndCollectiveIds)
{
    const QString access = Fake.IssueAccessToken();
    QString reference;
    const TKsefSecret token = Client.GenerateKsefToken(access, {QStringLiteral("InvoiceRead")}, QStringLiteral("Biuro"), reference);
    EXPECT_FALSE(token.IsEmpty());
    EXPECT_EQ(Client.GetKsefTokenStatus(access, reference), QStringLiteral("Active"));
    Client.RevokeKsefToken(access, reference);
    EXPECT_EQ(Client.GetKsefTokenStatus(access, reference), QStringLiteral("Revoked"));

    const TKsefCertificateLimits limits = Client.GetCertificateLimits(access);
    EXPECT_TRUE(limits.CanRequest);
    EXPECT_EQ(limits.EnrollmentLimit, 6);
    const TKsefEnrollmentData subject = Client.GetEnrollmentData(access);
    EXPECT_EQ(subject.CountryName, QStringLiteral("PL"));
    // A request that is no PKCS#10 is refused.
    try {
        Client.EnrollCertificate(access, QStringLiteral("X"), TKsefCertificateType::kctOffline, "csr", 0);
        ADD_FAILURE();
    } catch (const EKsefError& e) {
        EXPECT_EQ(e.HttpStatus(), 400);
    }
    const std::unique_ptr<TKsefOfflineKey> key = TKsefOfflineKey::Generate();
    const QString enrollment =
        Client.EnrollCertificate(access, QStringLiteral("Biuro: Łódź"), TKsefCertificateType::kctOffline, key->BuildCsr(subject), 0);
    const QJsonObject enrollBody = QJsonDocument::fromJson(Fake.Requests().last().Body).object();
    // The colon is dropped from the name while the Polish letters stay, and the start date 0
    // leaves validFrom out of the body.
    EXPECT_EQ(enrollBody.value(QStringLiteral("certificateName")).toString(), QStringLiteral("Biuro Łódź"));
    EXPECT_FALSE(enrollBody.contains(QStringLiteral("validFrom")));
    const TKsefEnrollmentStatus enrolled = Client.GetEnrollmentStatus(access, enrollment);
    EXPECT_TRUE(enrolled.IsIssued());
    const TKsefIssuedCertificates issued = Client.RetrieveCertificates(access, {QStringLiteral(" ") + enrolled.CertificateSerialNumber});
    ASSERT_EQ(issued.size(), 1);
    EXPECT_EQ(IndexOfKsefIssuedCertificate(issued, enrolled.CertificateSerialNumber.toLower()), 0);
    EXPECT_EQ(issued[0].CertificateType, TKsefCertificateType::kctOffline);
    EXPECT_TRUE(key->PublicKeyMatches(issued[0].Der)); // issued for the request's key
    Client.RevokeCertificate(access, enrolled.CertificateSerialNumber, QString());
    EXPECT_EQ(Fake.Requests().last().Body, QByteArray("{}"));

    Fake.SetCertificateCount(120);
    EXPECT_EQ(KsefCertificateListCount(Client.QueryCertificates(access, TKsefCertificateType::kctAuthentication, QStringLiteral("Active"))), 120);
    Fake.SetRepeatCertificatePages(true);
    const qsizetype before = Fake.Requests().size();
    // The fake gives 50 per page. The first page is kept; the second request returns the same one,
    // adds nothing and ends the query, so two requests leave 50 certificates.
    EXPECT_EQ(Client.QueryCertificates(access, TKsefCertificateType::kctAuthentication, QString()).size(), 50);
    EXPECT_EQ(Fake.Requests().size() - before, 2) << "a repeated page ends the query";

    Fake.SetMetadataInvoiceCount(260);
    TKsefInvoiceQuery query = TKsefInvoiceQuery::Create(TKsefInvoiceSubject::kisSeller, TKsefInvoiceDateType::kidIssue, EncodeDate(2026, 2, 1), 0);
    TKsefInvoiceMetadataPage page = Client.QueryInvoiceMetadata(access, query);
    EXPECT_EQ(page.Invoices.size(), 250);
    EXPECT_TRUE(page.HasMore);
    EXPECT_EQ(page.Invoices[1].NetAmount, Currency::FromInt(101));
    EXPECT_EQ(TKsefApiClient::FormatDateTime(page.Invoices[0].InvoicingDate), QStringLiteral("2026-02-01T09:15:00.123Z"));
    // The offset counts pages and not invoices: offset 1 skips 250 and leaves 10 of the 260.
    // Counted in invoices it would skip a single one, and a full page would come back again.
    query.PageOffset = 1;
    page = Client.QueryInvoiceMetadata(access, query);
    EXPECT_EQ(page.Invoices.size(), 10);
    EXPECT_FALSE(page.HasMore);

    TKsefCollectiveIdInvoices invoices;
    AddKsefCollectiveIdInvoice(invoices, TKsefCollectiveIdInvoice::Create(QStringLiteral("k-1"), true, Currency::FromString(QStringLiteral("10.50")),
                                                                          QString(), QStringLiteral("Zapłata")));
    AddKsefCollectiveIdInvoice(invoices, TKsefCollectiveIdInvoice::Create(QStringLiteral("K-2"), false, {}, QString(), QString()));
    const QString id = Client.GenerateCollectiveId(access, invoices);
    // The same identifier is asked for twice, in lower case and with a leading blank. The answer
    // must hold its two invoices once, not four entries.
    const TKsefCollectiveIdInvoices listed = Client.GetCollectiveIdInvoices(access, {id.toLower(), QStringLiteral(" ") + id});
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].KsefNumber, QStringLiteral("K-1"));
    EXPECT_EQ(listed[0].Amount, Currency::FromString(QStringLiteral("10.5")));
    EXPECT_EQ(listed[0].CurrencyCode, QStringLiteral("PLN"));
    EXPECT_EQ(listed[0].CollectiveIdentifier, id);
    EXPECT_FALSE(listed[1].HasPayment);
    const TKsefCollectiveIdInfos ids = Client.GetInvoiceCollectiveIds(access, QStringLiteral("k-2"));
    ASSERT_EQ(KsefCollectiveIdInfoCount(ids), 1);
    EXPECT_EQ(ids[0].Identifier, id);
    EXPECT_EQ(MessageOf([&] { Client.DownloadInvoice(access, QStringLiteral("5265877635-20260201-FFFFFFFFFFFF-01")); }),
              QStringLiteral("Nie znaleziono zasobu w KSeF: Faktura o podanym identyfikatorze nie istnieje. (5265877635-20260201-FFFFFFFFFFFF-01)"));
}

TEST_F(KsefFake, ErrorBodiesRateLimitsAndFailuresBelowHttp)
{
    const QString access = Fake.IssueAccessToken();
    Fake.SetRateLimitNext(30);
    try {
        Client.GetContextLimits(access);
        FAIL();
    } catch (const EKsefRateLimit& e) {
        EXPECT_EQ(e.RetryAfter(), 30);
        EXPECT_EQ(e.Message(), QStringLiteral("Przekroczono limit zapytań do KSeF - spróbuj ponownie za 30 s. Too Many Requests "
                                              "(Przekroczono limit 20 żądań na minutę. Spróbuj ponownie po 30 sekundach.)"));
    }
    // This switches the error bodies to another shape and stays on for the calls below. The text
    // changes with it: Too Many Requests no longer stands before the details.
    Fake.SetProblemDetails(true);
    Fake.SetRateLimitNext(5);
    EXPECT_EQ(MessageOf([&] { Client.GetContextLimits(access); }),
              QStringLiteral("Przekroczono limit zapytań do KSeF - spróbuj ponownie za 5 s. Przekroczono limit 20 żądań na minutę. "
                             "Spróbuj ponownie po 5 sekundach."));
    try {
        Client.GetSessionStatus(access, QStringLiteral("nie-ma"));
        FAIL();
    } catch (const EKsefError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("KSeF odrzucił żądanie: Brak sesji o wskazanym numerze referencyjnym. (nie-ma)"));
        EXPECT_EQ(e.Code(), 21173);
    }

    // TLS spoken to a server that answers in plain HTTP: the secure channel fails.
    std::promise<quint16> plainPort;
    // The server is created inside this thread because Qt sockets must be used in the thread they
    // belong to. The port travels back through the promise, which is set after listen, so the
    // client cannot connect too early.
    std::thread plain([&plainPort] {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        plainPort.set_value(server.serverPort());
        // The time limits keep the join below from waiting without end if the client does not
        // connect.
        if (!server.waitForNewConnection(10000))
            return;
        QTcpSocket* socket = server.nextPendingConnection();
        socket->waitForReadyRead(5000);
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->waitForBytesWritten(2000);
        socket->disconnectFromHost();
    });
    TKsefApiClient tls(QStringLiteral("https://127.0.0.1:%1/v2").arg(plainPort.get_future().get()));
    try {
        tls.Challenge();
        FAIL();
    } catch (const EKsefConnectionError& e) {
        // No HTTP answer was read over the secure channel, so the status is 0, although the bytes
        // the server sent contain a 400.
        EXPECT_EQ(e.HttpStatus(), 0);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Połączenie szyfrowane zostało odrzucone"))) << e.Message().toStdString();
    }
    plain.join();
    // Nothing listens: a connection error without the sentence about encryption.
    quint16 closedPort = 0;
    {
        // The system picks a free port and the probe is destroyed with the block, which leaves a
        // port number where nothing listens.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    TKsefApiClient closed(QStringLiteral("http://127.0.0.1:%1/v2").arg(closedPort));
    try {
        closed.Challenge();
        FAIL();
    } catch (const EKsefConnectionError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nie można połączyć się z Krajowym Systemem e-Faktur (KSeF). Sprawdź połączenie "
                                                          "z internetem. Szczegóły: ")))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("szyfrowane")));
    }
}
