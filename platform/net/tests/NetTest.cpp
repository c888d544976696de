/*
 * Exercises the network layer end to end: HTTP requests and sessions, loading of libcurl, building
 * of MIME messages, SMTP sending and refusal of untrusted certificates. The tests start a loopback
 * server in their own process, run one exchange against it, then compare what the caller got with
 * what the server recorded. Helpers at the top parse generated mail headers back into text and
 * keep proxy settings of the machine out of the HTTP tests. Those settings are process-wide state,
 * as are the error log hook and the current stop request, so tests that touch them restore them
 * before they end.
 */
#include "SelfSignedTlsServer.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/net/CurlSupport.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/net/MimeMessage.h"
#include "platform/net/Smtp.h"
#include "platform/testing/FakeSmtpServer.h"
#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/LoopbackKeepAliveServer.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "platform/rtl/WorkCancel.h"

#include <QBuffer>
#include <QDateTime>
#include <QRegularExpression>
#include <QTcpServer>
#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Unfolds the header section and decodes RFC 2047 "B" words, as a mail reader would.
QString NetTestDecodeHeader(const QByteArray& AValue)
{
    // White space between two adjacent encoded words is not part of the text, so the fold between
    // them is taken out first. The decoded bytes are then gathered in one array and read as UTF-8
    // only at the end, which keeps a character whole even if its bytes were divided between two
    // words.
    QByteArray value = AValue;
    value.replace("?=\r\n =?", "?==?");
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QByteArray out;
    // Latin-1 maps each byte to one character, so the positions the expression reports are also
    // byte positions and the text between encoded words returns to the same bytes.
    const QString text = QString::fromLatin1(value);
    qsizetype pos = 0;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(pos, m.capturedStart() - pos).toLatin1();
        out += QByteArray::fromBase64(m.captured(1).toLatin1());
        pos = m.capturedEnd();
    }
    out += text.mid(pos).toLatin1();
    return QString::fromUtf8(out);
}

// Keeps the line end of the last header, so every header line ends in CRLF and NetTestHeader can
// find the end of the last one too. The message must contain the blank line that closes the
// headers.
QByteArray NetTestHeaderSection(const QByteArray& AMessage)
{
    return AMessage.left(AMessage.indexOf("\r\n\r\n") + 2);
}

// The value of a header, folded lines included.
QByteArray NetTestHeader(const QByteArray& AMessage, const QByteArray& AName)
{
    // The CRLF put in front lets the first header be found by the same pattern as the others, and
    // the pattern then matches a name only at the start of a line.
    const QByteArray head = "\r\n" + NetTestHeaderSection(AMessage);
    const qsizetype start = head.indexOf("\r\n" + AName + ": ");
    if (start < 0)
        return {};
    qsizetype end = start + 2;
    // A line end followed by a space is a fold, so the search goes on to the next one. For
    // "\r\nTo: a,\r\n b\r\n" the line end at 8 is skipped because a space stands at 10, the one at
    // 12 ends the header, and the 6 characters from position 6 are returned with the fold still
    // inside.
    do {
        end = head.indexOf("\r\n", end + 1);
    } while (end >= 0 && end + 2 < head.size() && head.at(end + 2) == ' ');
    return head.mid(start + 4 + AName.size(), end - start - 4 - AName.size());
}

// Clears the proxy variables of the environment for one test and puts them back after it.
class TNetProxyEnvironment {
public:
    // Saves before clearing, and saves only variables that are set, so that one set to an empty
    // value is told apart from one that was absent.
    TNetProxyEnvironment()
    {
        for (const char* name : Names())
            if (qEnvironmentVariableIsSet(name))
                FSaved.append({name, qgetenv(name)});
        for (const char* name : Names())
            qunsetenv(name);
    }
    // Clears the whole list before restoring, because a test may have set a variable that was
    // absent at the start; without this it would leak into later tests.
    ~TNetProxyEnvironment()
    {
        for (const char* name : Names())
            qunsetenv(name);
        for (const auto& s : FSaved)
            qputenv(s.first.constData(), s.second);
    }

private:
    static QList<const char*> Names()
    {
        // libcurl reads the proxy for plain HTTP only from the lower-case http_proxy, which is why
        // that name has no upper-case partner here while the others do.
        return {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"};
    }
    QList<QPair<QByteArray, QByteArray>> FSaved;
};

// APath must begin with a slash, since it follows the port number directly.
QUrl NetTestUrl(quint16 APort, const QString& APath)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(APort).arg(APath));
}

// Port 0 makes the system choose a free port. Closing the listener at once leaves a number at
// which a connection is refused quickly instead of timing out.
quint16 NetTestClosedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

TEST(HttpClientTest, GetAndPostReachTheServerAndReturnStatusHeadersAndBody)
{
    TNetProxyEnvironment noProxy;
    // The answer depends on the method alone, so the two unusual statuses, 201 and 202, also show
    // which request each response belongs to.
    TLoopbackHttpServer server([](const TLoopbackRequest& ARequest) -> QByteArray {
        if (ARequest.RequestLine.startsWith("POST"))
            return "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        return "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nX-Request-Id: abc\r\n"
               "Content-Length: 11\r\nConnection: close\r\n\r\n{\"ok\":true}";
    });
    const THttpResponse get = THttpClient::Get(NetTestUrl(server.Port(), QStringLiteral("/api/status?x=1")),
                                               {{"Accept", "application/json"}});
    EXPECT_EQ(get.Status, 201);
    EXPECT_EQ(get.Body, QByteArray("{\"ok\":true}"));
    // Header names are looked up without regard to case: the server wrote Content-Type and
    // X-Request-Id.
    EXPECT_EQ(get.Header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(get.Header("X-REQUEST-ID"), QByteArray("abc"));

    // The payload holds letters of more than one byte, so a body length counted in characters
    // would cut it short and the comparison with the recorded body would fail.
    const QByteArray payload = QStringLiteral("{\"nazwa\":\"Żółć\"}").toUtf8();
    const THttpResponse post = THttpClient::Post(NetTestUrl(server.Port(), QStringLiteral("/api/send")), payload,
                                                 "application/json; charset=utf-8");
    EXPECT_EQ(post.Status, 202);
    EXPECT_TRUE(post.Body.isEmpty());

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].RequestLine, QByteArray("GET /api/status?x=1 HTTP/1.1"));
    EXPECT_EQ(requests[0].Header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(requests[1].RequestLine, QByteArray("POST /api/send HTTP/1.1"));
    EXPECT_EQ(requests[1].Header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    EXPECT_EQ(requests[1].Body, payload);

    // A body sent without a type is not announced as a web form.
    THttpClient::Post(NetTestUrl(server.Port(), QStringLiteral("/api/close")), {}, {});
    // libcurl adds application/x-www-form-urlencoded to a POST on its own unless told otherwise,
    // so the header has to be absent and not just different.
    EXPECT_FALSE(server.Requests().last().HeaderLines.join('\n').toLower().contains("content-type"));
}

TEST(HttpClientTest, UsesTheProxyOfTheEnvironment)
{
    TNetProxyEnvironment clean;
    TLoopbackHttpServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.Port()).toLatin1());
    // Names under .invalid never resolve, so a 200 can only have come through the proxy. A proxy
    // is also sent the full address in the request line instead of the path alone, which the last
    // check confirms.
    const THttpResponse r = THttpClient::Get(QUrl(QStringLiteral("http://rejestr.invalid/szukaj?nip=123")));
    EXPECT_EQ(r.Status, 200);
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].RequestLine, QByteArray("GET http://rejestr.invalid/szukaj?nip=123 HTTP/1.1"));
}

TEST(HttpClientTest, RefusesBadRequestsAndReportsFailures)
{
    TNetProxyEnvironment noProxy;
    TLoopbackHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" + QByteArray(100, 'x'));

    // A line break in a header would let a value add headers of its own.
    EXPECT_THROW(THttpClient::Get(NetTestUrl(server.Port(), QStringLiteral("/")), {{"X-Test", "a\r\nInjected: 1"}}), ENetError);
    EXPECT_THROW(THttpClient::Get(QUrl(QStringLiteral("ftp://127.0.0.1/plik"))), ENetError);
    EXPECT_THROW(THttpClient::Get(QUrl(QStringLiteral("file:///etc/passwd"))), ENetError);
    // None of the three refused requests reached the server, so the checks are made before
    // anything is sent.
    EXPECT_TRUE(server.Requests().isEmpty());

    THttpRequest capped;
    capped.Url = NetTestUrl(server.Port(), QStringLiteral("/duzy"));
    // The server's body has 100 bytes, ten times the cap.
    capped.MaxReplySize = 10;
    try {
        THttpClient::Send(capped);
        FAIL() << "a reply over the cap must fail";
    } catch (const ENetTransportError&) {
        FAIL() << "the cap is not a transport failure";
    } catch (const ENetError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("10 bajtów"))) << e.Message().toStdString();
    }

    // The user reads Polish; libcurl's own text goes to the log.
    QStringList logged;
    // The hook holds a reference to a local list, so it must be taken off before the test returns.
    // That is why the closed port case below uses ADD_FAILURE, which carries on, and not FAIL,
    // which would return with the hook still set.
    SetNetErrorLogHook([&logged](const QString& AText) { logged << AText; });
    const quint16 closed = NetTestClosedPort();
    try {
        THttpClient::Get(NetTestUrl(closed, QStringLiteral("/")));
        ADD_FAILURE() << "a closed port must fail";
    } catch (const ENetTransportError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nie udało się połączyć z serwerem 127.0.0.1: serwer nie przyjął połączenia - sprawdź "
                                              "połączenie z internetem i adres serwera"));
    }
    SetNetErrorLogHook(nullptr);
    // One failed request writes one log entry.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("onnect"))) << logged[0].toStdString(); // "Failed to connect ..." / "Couldn't connect"
    EXPECT_EQ(NetCurlCodeText(CURLE_OPERATION_TIMEDOUT), QStringLiteral("serwer nie odpowiedział w wyznaczonym czasie"));
    // A code without a text of its own still yields a Polish sentence, with the number kept for
    // whoever has to look it up.
    EXPECT_EQ(NetCurlCodeText(static_cast<CURLcode>(9999)), QStringLiteral("błąd połączenia sieciowego (kod 9999)"));
}

// libcurl is opened by its soname with the first transfer; a library that cannot be opened, or is not
// libcurl, is refused with the loader's reason instead of a crash at the first call.
TEST(CurlLibraryTest, OpensTheProgramsLibraryAndRefusesAMissingOrForeignOne)
{
    QString reason;
    // A null result means failure, and the reason is then filled in. The cases below clear the
    // reason first so that a text left by an earlier call cannot satisfy them.
    const std::unique_ptr<const TCurlApi> curl = NetOpenCurlLibrary(NetCurlSoname, reason);
    ASSERT_TRUE(curl) << reason.toStdString();
    EXPECT_STREQ(curl->curl_easy_strerror(CURLE_OK), "No error");
    // NetCurl hands out the same table on each call, so the library is not opened again for every
    // transfer.
    EXPECT_EQ(&NetCurl(), &NetCurl());
    EXPECT_NE(NetCurl().curl_multi_poll, nullptr);

    reason.clear();
    EXPECT_FALSE(NetOpenCurlLibrary("libcurl-nie-ma-takiej.so.4", reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("libcurl-nie-ma-takiej.so.4"))) << reason.toStdString();

    // Any library already in the process that has none of libcurl's functions.
    reason.clear();
    // This library opens without trouble, so only the lookup of functions can refuse it, and the
    // reason names the missing one.
    EXPECT_FALSE(NetOpenCurlLibrary("libz.so.1", reason));
    EXPECT_EQ(reason, QStringLiteral("brak funkcji curl_global_init"));
}

TEST(HttpClientTest, StreamedGetWritesTheBodyAsItArrivesAndCanBeStopped)
{
    TNetProxyEnvironment noProxy;
    const QByteArray body(300000, 'a');
    // The path selects one of four bodies: an error page, one cut short, one without a length and
    // a complete one. The body is captured by reference and is declared before the server, so it
    // outlives it.
    TLoopbackHttpServer server([&body](const TLoopbackRequest& ARequest) -> QByteArray {
        if (ARequest.RequestLine.contains("/brak"))
            return "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\nConnection: close\r\n\r\nbrak!";
        // Announces 1000 bytes, sends 600 and closes, which is how a broken download looks to the
        // client.
        if (ARequest.RequestLine.contains("/uciety"))
            return "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + QByteArray(600, 'b');
        if (ARequest.RequestLine.contains("/bez-dlugosci"))
            return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
        return "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\nConnection: close\r\n\r\n" + body;
    });
    THttpRequest request;

    {
        request.Url = NetTestUrl(server.Port(), QStringLiteral("/plik"));
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        QList<QPair<qint64, qint64>> blocks;
        // The callback gets the bytes received so far and the expected total, and returns true to
        // go on.
        const THttpResponse r = THttpClient::GetToDevice(request, target, [&blocks](qint64 ADone, qint64 ATotal) {
            blocks.append({ADone, ATotal});
            return true;
        });
        EXPECT_EQ(r.Status, 200);
        EXPECT_EQ(r.ReasonPhrase, QByteArray("OK"));
        // The bytes went to the device, so Body stays empty and only BodySize tells how many there
        // were.
        EXPECT_TRUE(r.Body.isEmpty());
        EXPECT_EQ(r.BodySize, body.size());
        EXPECT_EQ(target.data(), body);
        ASSERT_FALSE(blocks.isEmpty());
        EXPECT_EQ(blocks.last(), (QPair<qint64, qint64>(300000, 300000)));
    }
    {
        request.Url = NetTestUrl(server.Port(), QStringLiteral("/bez-dlugosci"));
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        qint64 lastTotal = 0;
        THttpClient::GetToDevice(request, target, [&lastTotal](qint64, qint64 ATotal) {
            lastTotal = ATotal;
            return true;
        });
        EXPECT_EQ(target.data(), body);
        // Without Content-Length the end of the connection marks the end of the body, and the
        // total is reported as -1 to the callback.
        EXPECT_EQ(lastTotal, -1);
    }
    {
        request.Url = NetTestUrl(server.Port(), QStringLiteral("/brak"));
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        const THttpResponse r = THttpClient::GetToDevice(request, target);
        // An error status does not raise here either; a caller that wants a file has to look at
        // Status before using what the device received.
        EXPECT_EQ(r.Status, 404);
        EXPECT_EQ(r.ReasonPhrase, QByteArray("Not Found"));
    }
    {
        request.Url = NetTestUrl(server.Port(), QStringLiteral("/uciety"));
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        try {
            THttpClient::GetToDevice(request, target);
            FAIL() << "a body cut short must fail";
        } catch (const ENetIncompleteBody& e) {
            // Both counts travel with the exception, so a caller can tell how much of the body is
            // already in the device.
            EXPECT_EQ(e.Received(), 600);
            EXPECT_EQ(e.Expected(), 1000);
        }
    }
    {
        request.Url = NetTestUrl(server.Port(), QStringLiteral("/plik"));
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        int calls = 0;
        // The first call makes the counter 1, and 1 < 1 is false, so the transfer is stopped at
        // once. The counter staying at 1 shows that the callback is not called again after it has
        // refused.
        EXPECT_THROW(THttpClient::GetToDevice(request, target, [&calls](qint64, qint64) { return ++calls < 1; }), ENetCancelled);
        EXPECT_EQ(calls, 1);
        // An exception of the callback reaches the caller unchanged.
        EXPECT_THROW(THttpClient::GetToDevice(request, target, [](qint64, qint64) -> bool { throw ERangeError(QStringLiteral("x")); }),
                     ERangeError);
    }
}

TEST(MimeMessageTest, HeaderTextsAreEncodedAndFoldedSoTheyCannotAddHeaders)
{
    EXPECT_EQ(EncodeHeaderText(QStringLiteral("Faktura 1/2026")), QByteArray("Faktura 1/2026"));
    const QString polish = QStringLiteral("Zażółć gęślą jaźń - faktura nr 12/2026 za usługi księgowe w styczniu");
    const QByteArray encoded = EncodeHeaderText(polish);
    // Each folded line must be a complete encoded word, and RFC 2047 allows such a word 75
    // characters at most. Trimming removes the carriage return and the space that starts a
    // continuation line.
    for (const QByteArray& word : encoded.split('\n')) {
        const QByteArray w = word.trimmed();
        EXPECT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?=")) << w.constData();
        EXPECT_LE(w.size(), 75);
    }
    EXPECT_EQ(NetTestDecodeHeader(encoded), polish);

    // A line break in a subject is encoded, not refused: the reader gets the same text back, yet
    // no raw line break reaches the header section. Names and addresses are treated more strictly
    // and raise an error.
    const QString sneaky = QStringLiteral("Temat\r\nBcc: ofiara@example.com");
    const QByteArray encodedSneaky = EncodeHeaderText(sneaky);
    EXPECT_FALSE(encodedSneaky.contains("\r\nBcc"));
    EXPECT_EQ(NetTestDecodeHeader(encodedSneaky), sneaky);
}

TEST(MimeMessageTest, LongSubjectsAreFoldedAt78Characters)
{
    // Each piece carries the length reached so far as its number (0, then 25, then 51), so the
    // text does not repeat itself and a part lost or doubled at a fold shows in the comparison.
    QString words;
    while (words.size() < 300)
        words += QStringLiteral("Faktura VAT nr %1/12/2026 ").arg(words.size());
    const struct {
        const char* Name;
        QString Subject;
    } cases[] = {
        {"ASCII words", words.left(300)},
        {"Polish words", QString(words).replace(QLatin1Char('a'), QChar(0x0105)).left(300)},
        {"one ASCII word", QString(300, QLatin1Char('x'))},
        {"short", QStringLiteral("Faktura 1/2026")},
    };
    for (const auto& c : cases) {
        TMailContent mail;
        mail.From = {QStringLiteral("Biuro"), QStringLiteral("biuro@firma.pl")};
        mail.To = {{QString(), QStringLiteral("jan@firma.pl")}};
        mail.Subject = c.Subject;
        mail.TextBody = QStringLiteral("Treść");
        const QByteArray message = BuildMimeMessage(mail);
        // The limit of 78 leaves out the CRLF. Trimming also takes off the space that opens a
        // continuation line, so one is added back for it: 77 characters after that space are still
        // allowed.
        for (const QByteArray& line : NetTestHeaderSection(message).split('\n'))
            EXPECT_LE(line.trimmed().size() + (line.startsWith(' ') ? 1 : 0), 78) << c.Name << ": " << line.constData();
        const QByteArray subject = NetTestHeader(message, "Subject");
        EXPECT_FALSE(subject.isEmpty()) << c.Name;
        // Decoding has already joined the encoded words, so the line ends that remain are folds in
        // plain text. Removing just the CRLF leaves the space that belongs to the subject. The
        // word of 300 letters has no space to fold at and still has to come back whole.
        EXPECT_EQ(NetTestDecodeHeader(subject).remove(QStringLiteral("\r\n")), c.Subject) << c.Name;
    }
}

TEST(MimeMessageTest, AddressesAndNamesWithControlCharactersAreRefused)
{
    EXPECT_EQ(FormatMailAddress({QStringLiteral("Jan Kowalski"), QStringLiteral(" jan@firma.pl ")}), QByteArray("Jan Kowalski <jan@firma.pl>"));
    EXPECT_EQ(FormatMailAddress({QString(), QStringLiteral("jan@firma.pl")}), QByteArray("jan@firma.pl"));
    // A comma separates addresses in a header, so a name with one must be quoted, and the quotes
    // inside it get a backslash.
    EXPECT_EQ(FormatMailAddress({QStringLiteral("Kowalski, Jan \"JK\""), QStringLiteral("jan@firma.pl")}),
              QByteArray("\"Kowalski, Jan \\\"JK\\\"\" <jan@firma.pl>"));
    EXPECT_EQ(MailAddressForEnvelope(QStringLiteral("biuro@żółw.pl")), QByteArray("biuro@xn--w-uga1v8h.pl"));

    // The rows carry their defect either in the name or in the address. A tab or a lone line feed
    // in a name is enough for refusal, as is an address with an angle bracket, without an @ or
    // with nothing after it.
    const QList<TMailAddress> refused = {
        {QStringLiteral("Jan\r\nBcc: x@y.pl"), QStringLiteral("jan@firma.pl")},
        {QStringLiteral("Jan\nKowalski"), QStringLiteral("jan@firma.pl")},
        {QStringLiteral("Jan\tKowalski"), QStringLiteral("jan@firma.pl")},
        {QStringLiteral("Jan"), QStringLiteral("jan@firma.pl\r\nRCPT TO:<x@y.pl>")},
        {QStringLiteral("Jan"), QStringLiteral("jan@firma.pl>\x01")},
        {QStringLiteral("Jan"), QStringLiteral("jan>@firma.pl")},
        {QStringLiteral("Jan"), QStringLiteral("firma.pl")},
        {QStringLiteral("Jan"), QStringLiteral("jan@")},
    };
    for (const TMailAddress& a : refused)
        EXPECT_THROW(FormatMailAddress(a), ENetError) << a.Name.toStdString() << " / " << a.Address.toStdString();

    TMailContent mail;
    // The same refusal has to hold when the name arrives through a whole message and not through
    // FormatMailAddress directly.
    mail.From = {QStringLiteral("Biuro\r\nX-Spam: 1"), QStringLiteral("biuro@firma.pl")};
    mail.To = {{QString(), QStringLiteral("klient@example.com")}};
    EXPECT_THROW(BuildMimeMessage(mail), ENetError);
}

TEST(MimeMessageTest, MessageCarriesUtf8BodyAndAttachments)
{
    TMailContent mail;
    mail.From = {QStringLiteral("Biuro Rachunkowe „Łoś”"), QStringLiteral("biuro@firma.pl")};
    mail.To = {{QStringLiteral("Klient"), QStringLiteral("klient@example.com")}, {QString(), QStringLiteral("drugi@example.com")}};
    mail.Cc = {{QString(), QStringLiteral("kopia@example.com")}};
    mail.Subject = QStringLiteral("Faktura nr 7/2026 – należność");
    // The text has bare line feeds and a line with a single dot, which in SMTP would mark the end
    // of the message. The decoded body must come back with CRLF line ends and with that line
    // intact.
    mail.TextBody = QStringLiteral("Dzień dobry,\nw załączeniu faktura.\n.\nPozdrawiamy");
    mail.Attachments = {{QStringLiteral("Faktura 7 ąę.pdf"), "application/pdf", QByteArray("%PDF-1.4 zawartość")}};
    // A fixed moment in UTC makes the Date header predictable on any machine and in any time zone.
    mail.Date = QDateTime(QDate(2026, 2, 3), QTime(10, 20, 30), Qt::UTC);
    const QByteArray m = BuildMimeMessage(mail);

    EXPECT_EQ(NetTestHeader(m, "Date"), QByteArray("Tue, 3 Feb 2026 10:20:30 +0000"));
    EXPECT_EQ(NetTestDecodeHeader(NetTestHeader(m, "Subject")), mail.Subject);
    EXPECT_EQ(NetTestDecodeHeader(NetTestHeader(m, "From")), QStringLiteral("Biuro Rachunkowe „Łoś” <biuro@firma.pl>"));
    EXPECT_EQ(NetTestHeader(m, "To"), QByteArray("Klient <klient@example.com>,\r\n drugi@example.com"));
    EXPECT_EQ(NetTestHeader(m, "Cc"), QByteArray("kopia@example.com"));
    EXPECT_TRUE(NetTestHeader(m, "Message-ID").endsWith("@firma.pl>"));
    EXPECT_TRUE(NetTestHeader(m, "Content-Type").startsWith("multipart/mixed; boundary="));
    // The file name goes out percent-encoded from its UTF-8 bytes: ą becomes %C4%85 and ę becomes
    // %C4%99.
    EXPECT_TRUE(m.contains("filename*=UTF-8''Faktura%207%20%C4%85%C4%99.pdf"));
    EXPECT_TRUE(m.contains(QByteArray("%PDF-1.4 zawartość").toBase64()));
    // Every header line is ASCII.
    for (char c : NetTestHeaderSection(m))
        EXPECT_TRUE(static_cast<unsigned char>(c) < 128);
    // The first match is the text part, as it precedes the attachment, and 37 is the length of the
    // searched text, so bodyStart is the first base64 character. Two hyphens cannot occur in
    // standard base64, so the next line starting with them is the boundary.
    const qsizetype bodyStart = m.indexOf("Content-Transfer-Encoding: base64\r\n\r\n") + 37;
    const QByteArray bodyB64 = m.mid(bodyStart, m.indexOf("\r\n--", bodyStart) - bodyStart);
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(bodyB64)), QStringLiteral("Dzień dobry,\r\nw załączeniu faktura.\r\n.\r\nPozdrawiamy"));
}

TEST(SmtpTest, MessageArrivesWithEnvelopeAndLogin)
{
    // The non-ASCII password and the @ in the user name show that both survive the encoding of the
    // login.
    TFakeSmtpOptions options;
    options.UserName = QStringLiteral("biuro@firma.pl");
    options.Password = QStringLiteral("tajne hasło");
    TFakeSmtpServer server(options);

    TSmtpServer account;
    account.Host = QStringLiteral("127.0.0.1");
    account.Port = server.Port();
    // A login without encryption is accepted here only because the host is a loopback address; for
    // other hosts SmtpSend refuses it.
    account.Security = TSmtpSecurity::None;
    account.UserName = options.UserName;
    account.Password = options.Password;
    // SMTP doubles a dot at the start of a line on the wire and the receiver removes the extra
    // one, so the second line checks that the data arrives as it was given.
    const QByteArray message = "Subject: Test\r\n\r\nLinia\r\n.kropka na poczatku\r\n";
    SmtpSend(account, QStringLiteral("biuro@firma.pl"), {QStringLiteral("a@example.com"), QStringLiteral("ukryta@example.com")}, message);

    const auto messages = server.Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].MailFrom, QStringLiteral("biuro@firma.pl"));
    // The second receiver appears in no header of the message, as with Bcc, and must still be in
    // the envelope.
    EXPECT_EQ(messages[0].Recipients, QStringList({QStringLiteral("a@example.com"), QStringLiteral("ukryta@example.com")}));
    EXPECT_EQ(messages[0].AuthUser, options.UserName);
    EXPECT_EQ(messages[0].AuthPassword, options.Password);
    EXPECT_EQ(messages[0].Data, message);

    account.Password = QStringLiteral("złe");
    EXPECT_THROW(SmtpSend(account, QStringLiteral("biuro@firma.pl"), {QStringLiteral("a@example.com")}, message), ENetTransportError);
    // The count is still that of the first, successful exchange: a failed login delivers nothing.
    EXPECT_EQ(server.Messages().size(), 1);
}

TEST(SmtpTest, EncryptionAskedForIsNeverSkipped)
{
    TFakeSmtpOptions options;
    options.UserName = QStringLiteral("biuro@firma.pl");
    options.Password = QStringLiteral("sekret");
    TFakeSmtpServer server(options);
    TSmtpServer account;
    account.Host = QStringLiteral("127.0.0.1");
    account.Port = server.Port();
    account.UserName = options.UserName;
    account.Password = options.Password;
    // Well under the defaults of 30 and 300 s, so a handshake that gets no usable answer ends
    // soon.
    account.ConnectTimeoutSeconds = 5;
    account.TimeoutSeconds = 10;

    // The server offers no STARTTLS: the exchange stops before any login or message.
    account.Security = TSmtpSecurity::StartTls;
    EXPECT_THROW(SmtpSend(account, QStringLiteral("biuro@firma.pl"), {QStringLiteral("a@example.com")}, "Subject: x\r\n\r\ny\r\n"),
                 ENetTransportError);
    // A TLS handshake against a plain server fails too.
    account.Security = TSmtpSecurity::Implicit;
    EXPECT_THROW(SmtpSend(account, QStringLiteral("biuro@firma.pl"), {QStringLiteral("a@example.com")}, "Subject: x\r\n\r\ny\r\n"),
                 ENetTransportError);
    EXPECT_TRUE(server.Messages().isEmpty());
    // The password could have gone out in plain text to this loopback host with security None, so
    // the absence of AUTH is due to the encryption asked for and not to the kind of host.
    for (const QString& line : server.Transcript()) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("AUTH"), Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_FALSE(line.startsWith(QStringLiteral("MAIL"), Qt::CaseInsensitive)) << line.toStdString();
    }
}

TEST(SmtpTest, APasswordIsNeverSentWithoutTls)
{
    TSmtpServer account;
    account.Security = TSmtpSecurity::None;
    account.UserName = QStringLiteral("biuro@firma.pl");
    account.Password = QStringLiteral("sekret");
    // Refused before any connection is made.
    for (const char* host : {"smtp.example.com", "127.0.0.1.example.com", "10.0.0.1"}) {
        account.Host = QString::fromLatin1(host);
        try {
            SmtpSend(account, QStringLiteral("biuro@firma.pl"), {QStringLiteral("a@example.com")}, "Subject: x\r\n\r\ny\r\n");
            ADD_FAILURE() << host;
        } catch (const ENetTransportError&) {
            ADD_FAILURE() << "tried to connect to " << host;
        } catch (const ENetError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Hasło poczty nie zostanie wysłane bez szyfrowania"))) << e.Message().toStdString();
        }
    }
}

TEST(SmtpTest, RefusedReceiverAndUnsafeEnvelopeFail)
{
    TFakeSmtpOptions options;
    // No user name is set in this test, so the exchange skips the login and gets as far as RCPT
    // TO, where the server refuses.
    options.RejectRecipients = {QStringLiteral("nieznany@example.com")};
    TFakeSmtpServer server(options);
    TSmtpServer account;
    account.Host = QStringLiteral("127.0.0.1");
    account.Port = server.Port();
    account.Security = TSmtpSecurity::None;
    try {
        SmtpSend(account, QStringLiteral("biuro@firma.pl"), {QStringLiteral("nieznany@example.com")}, "Subject: x\r\n\r\ny\r\n");
        FAIL() << "a refused receiver must fail";
    } catch (const ENetTransportError& e) {
        // The server's reply code must reach the caller, since it tells why the receiver was
        // refused.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("550"))) << e.Message().toStdString();
    }
    // The three calls spoil the sender, the receiver and the host in turn. A line break or a
    // closing bracket would end the address early and turn the rest into SMTP text, and a slash
    // would turn part of the host into a path.
    EXPECT_THROW(SmtpSend(account, QStringLiteral("biuro@firma.pl\r\nRCPT TO:<x@y.pl>"), {QStringLiteral("a@example.com")}, "x"), ENetError);
    EXPECT_THROW(SmtpSend(account, QStringLiteral("biuro@firma.pl"), {QStringLiteral("a@example.com>")}, "x"), ENetError);
    account.Host = QStringLiteral("127.0.0.1/../x");
    EXPECT_THROW(SmtpSend(account, QStringLiteral("biuro@firma.pl"), {QStringLiteral("a@example.com")}, "x"), ENetError);
    EXPECT_TRUE(server.Messages().isEmpty());
}

TEST(SmtpTest, NonAsciiLocalPartsGoOnlyWithSmtpUtf8AndDomainsAsPunycode)
{
    TMailContent mail;
    mail.From = {QStringLiteral("Biuro"), QStringLiteral("biuro@firma.pl")};
    mail.To = {{QString(), QStringLiteral("józef.żółć@example.com")}};
    mail.Subject = QStringLiteral("Przypomnienie");
    mail.TextBody = QStringLiteral("Treść");
    const QByteArray message = BuildMimeMessage(mail);
    // The header carries the address in UTF-8, as SMTPUTF8 allows.
    EXPECT_TRUE(message.contains("To: " + QStringLiteral("józef.żółć@example.com").toUtf8() + "\r\n"));

    // Returns the first MAIL command the server received, or an empty string if the exchange ended
    // before one. Each exchange gets a server of its own, so the transcript holds no line from an
    // earlier case.
    const auto mailLine = [](const TFakeSmtpServer& AServer) {
        for (const QString& line : AServer.Transcript())
            if (line.startsWith(QStringLiteral("MAIL"), Qt::CaseInsensitive))
                return line;
        return QString();
    };
    const auto accountOf = [](const TFakeSmtpServer& AServer) {
        TSmtpServer account;
        account.Host = QStringLiteral("127.0.0.1");
        account.Port = AServer.Port();
        account.Security = TSmtpSecurity::None;
        return account;
    };

    TFakeSmtpOptions utf8;
    utf8.OfferSmtpUtf8 = true;
    struct TCase {
        QString From;
        QString To;
    };
    // One case needs SMTPUTF8 for the receiver and the other for the sender, since either alone
    // must bring the extension into use.
    for (const TCase& c : {TCase{QStringLiteral("biuro@firma.pl"), QStringLiteral("józef.żółć@example.com")},
                           TCase{QStringLiteral("księgowość@firma.pl"), QStringLiteral("a@example.com")}}) {
        TFakeSmtpServer offering(utf8);
        SmtpSend(accountOf(offering), c.From, {c.To}, message);
        const auto messages = offering.Messages();
        ASSERT_EQ(messages.size(), 1) << c.To.toStdString();
        EXPECT_EQ(messages[0].MailFrom, c.From);
        EXPECT_EQ(messages[0].Recipients, QStringList{c.To});
        EXPECT_EQ(messages[0].Data, message);
        // The whole line is compared, so SMTPUTF8 must be the only parameter after the address.
        EXPECT_EQ(mailLine(offering), QStringLiteral("MAIL FROM:<%1> SMTPUTF8").arg(c.From));

        // Without SMTPUTF8 nothing is sent, not even MAIL FROM, and the message names the address.
        TFakeSmtpServer plain;
        try {
            // The receiver in front has a plain ASCII address and could be served, but the message
            // is refused as a whole and not sent to some of its receivers.
            SmtpSend(accountOf(plain), c.From, {QStringLiteral("b@example.com"), c.To}, message);
            ADD_FAILURE() << "sent to a server without SMTPUTF8: " << c.To.toStdString();
        } catch (const ENetTransportError& e) {
            ADD_FAILURE() << e.Message().toStdString();
        } catch (const ENetError& e) {
            // In the first case the sender is ASCII, so the receiver is the address to name; in
            // the second it is the other way round.
            const QString named = c.From.startsWith(QStringLiteral("biuro")) ? c.To : c.From;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("„%1”").arg(named))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("SMTPUTF8"))) << e.Message().toStdString();
        }
        EXPECT_TRUE(plain.Messages().isEmpty());
        EXPECT_TRUE(mailLine(plain).isEmpty()) << mailLine(plain).toStdString();
    }

    // A domain outside ASCII needs no SMTPUTF8: it goes as punycode, in the envelope and in the header.
    mail.To = {{QString(), QStringLiteral("jan@żółć.pl")}};
    const QByteArray idnMessage = BuildMimeMessage(mail);
    EXPECT_TRUE(idnMessage.contains("To: jan@xn--kda4b0koi.pl\r\n"));
    TFakeSmtpServer plain;
    SmtpSend(accountOf(plain), QStringLiteral("biuro@firma.pl"), {QStringLiteral("jan@żółć.pl")}, idnMessage);
    ASSERT_EQ(plain.Messages().size(), 1);
    EXPECT_EQ(plain.Messages()[0].Recipients, QStringList{QStringLiteral("jan@xn--kda4b0koi.pl")});
    // The parameter is absent, because after conversion every address in the envelope is ASCII.
    EXPECT_EQ(mailLine(plain), QStringLiteral("MAIL FROM:<biuro@firma.pl>"));
}

TEST(TlsVerificationTest, UntrustedCertificatesAreRefusedBeforeAnythingIsSent)
{
    TNetProxyEnvironment noProxy;
    TSelfSignedTlsServer server;

    TSmtpServer account;
    account.Host = QStringLiteral("127.0.0.1");
    account.Port = server.Port();
    // With Implicit the handshake is the first thing on the connection, so the certificate is
    // judged before any SMTP command or login.
    account.Security = TSmtpSecurity::Implicit;
    account.UserName = QStringLiteral("biuro@firma.pl");
    account.Password = QStringLiteral("sekret");
    account.ConnectTimeoutSeconds = 5;
    account.TimeoutSeconds = 10;
    try {
        SmtpSend(account, QStringLiteral("biuro@firma.pl"), {QStringLiteral("a@example.com")}, "Subject: x\r\n\r\ny\r\n");
        FAIL() << "a self-signed certificate must be refused";
    } catch (const ENetTransportError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("certyfikat serwera nie został uznany za zaufany"))) << e.Message().toStdString();
    }
    try {
        THttpClient::Get(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(server.Port())));
        FAIL() << "a self-signed certificate must be refused";
    } catch (const ENetTlsError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("certyfikat serwera nie został uznany za zaufany"))) << e.Message().toStdString();
    }
    // One connection from the mail client and one from the HTTP client. Both did reach the server,
    // so the zero handshakes below come from the refused certificate and not from a failed
    // connection.
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_EQ(server.Handshakes(), 0) << "the clients broke off the handshake at the certificate";
}

TEST(HttpSessionTest, KeepsItsConnectionForTheNextRequestAndSendsTheUserAgent)
{
    TNetProxyEnvironment noProxy;
    TLoopbackKeepAliveServer server([](const TLoopbackRequest&, int) {
        return TLoopbackKeepAliveServer::Reply(200, "OK", "text/plain", "ok");
    });
    THttpRequest request;
    request.Url = NetTestUrl(server.Port(), QStringLiteral("/a"));
    request.UserAgent = "QEV Software";
    {
        // The block ends the session before the one-shot requests start, so they cannot borrow its
        // connection.
        THttpSession session;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(session.Send(request).Body, QByteArray("ok"));
    }
    EXPECT_EQ(server.ConnectionCount(), 1) << "one kept connection serves all three requests";
    THttpClient::Send(request);
    THttpClient::Send(request);
    // The session used one connection and the two one-shot requests one each: 1 + 2 = 3.
    EXPECT_EQ(server.ConnectionCount(), 3) << "a one-shot client closes its connection";
    for (const TLoopbackRequest& r : server.Requests())
        EXPECT_EQ(r.Header("User-Agent"), QByteArray("QEV Software"));
}

TEST(HttpSessionTest, ReasonPhraseComesFromTheStatusLineOrTheStandardTable)
{
    TNetProxyEnvironment noProxy;
    // The first answer has a reason of its own with two trailing spaces, which must be trimmed.
    // The second has none, so the standard phrase for 429 is filled in.
    TLoopbackKeepAliveServer server([](const TLoopbackRequest& ARequest, int) -> QByteArray {
        if (ARequest.RequestLine.contains("/own"))
            return "HTTP/1.1 503 Przerwa techniczna  \r\nContent-Length: 0\r\n\r\n";
        return "HTTP/1.1 429\r\nContent-Length: 0\r\n\r\n";
    });
    THttpSession session;
    THttpRequest request;
    request.Url = NetTestUrl(server.Port(), QStringLiteral("/own"));
    const THttpResponse own = session.Send(request);
    EXPECT_EQ(own.Status, 503);
    EXPECT_EQ(own.ReasonPhrase, QByteArray("Przerwa techniczna"));
    request.Url = NetTestUrl(server.Port(), QStringLiteral("/none"));
    const THttpResponse none = session.Send(request);
    EXPECT_EQ(none.Status, 429);
    EXPECT_EQ(none.ReasonPhrase, QByteArray("Too Many Requests"));
}

TEST(HttpSessionTest, ResponseTimeOutLimitsSilenceNotTheWholeTransfer)
{
    TNetProxyEnvironment noProxy;
    THttpRequest request;
    // Far above the length of either exchange, so that only the response time-out of 1 s can end
    // one of them.
    request.DeadlineMs = 20000;
    request.ConnectTimeoutMs = 2000;
    request.ResponseTimeoutMs = 1000;
    {
        // 2.4 s in all, never silent for a second.
        TLoopbackTrickleServer trickle(6, 400);
        request.Url = NetTestUrl(trickle.Port(), QStringLiteral("/"));
        EXPECT_EQ(THttpClient::Send(request).Body, QByteArray("[     "));
    }
    {
        // The gap of 2.5 s is longer than the permitted silence of 1 s, although the total time is
        // about the same as in the case above.
        TLoopbackTrickleServer silent(1, 2500);
        request.Url = NetTestUrl(silent.Port(), QStringLiteral("/"));
        EXPECT_THROW(THttpClient::Send(request), ENetTransportError);
    }
}

TEST(HttpSessionTest, DeadlineAndLowSpeedLimitEndATrickleWithAPolishMessage)
{
    TNetProxyEnvironment noProxy;
    struct TCase {
        const char* Name;
        int GapMs;
        int DeadlineMs;
        int MinBytesPerSecond;
        const char* Expected;
    };
    // Each server would take 40 s to send its body.
    const TCase cases[] = {
        {"steady bytes past the deadline", 100, 1500, 1, "nie przesłał odpowiedzi w wyznaczonym czasie (2 s)"},
        {"two bytes a second under the low-speed limit", 500, 30000, 64, "przesyła dane zbyt wolno (mniej niż 64 B/s przez 1 s)"},
        {"silence", 40000, 30000, 1, "nie przesłał danych przez 1 s"},
    };
    for (const TCase& c : cases) {
        // The number of pieces follows from the gap: 400 for 100 ms, 80 for 500 ms and 1 for 40000
        // ms.
        TLoopbackTrickleServer server(40000 / c.GapMs, c.GapMs);
        THttpRequest request;
        request.Url = NetTestUrl(server.Port(), QStringLiteral("/"));
        request.ConnectTimeoutMs = 2000;
        request.ResponseTimeoutMs = 1000;
        request.DeadlineMs = c.DeadlineMs;
        request.MinBytesPerSecond = c.MinBytesPerSecond;
        // Stays empty if the request succeeds, and both checks below then fail, so no separate
        // failure is needed for that case.
        QString message;
        try {
            THttpClient::Send(request);
        } catch (const ENetTimeout& e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.Expected))) << c.Name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1"))) << c.Name;
    }
}

TEST(HttpSessionTest, RequestDeadlineIsNeverUnlimited)
{
    THttpRequest request;
    // Zero does not mean unlimited; the deadline falls back to 120 s. From here each step sets a
    // field that outranks the ones before: the sum of the connect and response time-outs (10000 +
    // 30000), then TimeoutSeconds, then DeadlineMs.
    request.TimeoutSeconds = 0;
    EXPECT_EQ(request.EffectiveDeadlineMs(), 120000);
    request.ConnectTimeoutMs = 10000;
    request.ResponseTimeoutMs = 30000;
    EXPECT_EQ(request.EffectiveDeadlineMs(), 40000);
    request.TimeoutSeconds = 5;
    EXPECT_EQ(request.EffectiveDeadlineMs(), 5000);
    request.DeadlineMs = 700;
    EXPECT_EQ(request.EffectiveDeadlineMs(), 700);
}

TEST(HttpSessionTest, WorkAskedToStopEndsAWaitingRequest)
{
    TNetProxyEnvironment noProxy;
    TLoopbackTrickleServer silent(1, 60000);
    THttpRequest request;
    request.Url = NetTestUrl(silent.Port(), QStringLiteral("/"));
    request.ResponseTimeoutMs = 60000;
    TWorkCancelToken token;
    std::atomic<qint64> cancelledAt{0};
    // The token is captured by value, and cancelling the copy still stops the request, so copies
    // share one state. The time is stored before Cancel, so it is already set when the waiting
    // request ends.
    std::thread stopper([token, &cancelledAt] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancelledAt = QDateTime::currentMSecsSinceEpoch();
        token.Cancel();
    });
    {
        // Makes the token the current one for this thread; Send takes no token here and finds it
        // this way.
        TWorkCancelScope scope(token);
        EXPECT_THROW(THttpClient::Send(request), ENetCancelled);
        // The server is silent for a minute: the request ends by the stop request.
        EXPECT_TRUE(EndedByTheStopRequest(cancelledAt.load(), QDateTime::currentMSecsSinceEpoch()));
        EXPECT_TRUE(WorkCancelRequested());
        // Asked to stop already: the next request ends before it reaches the server.
        const int served = silent.Requests();
        // The token stays cancelled, so work that has been stopped cannot begin another exchange
        // by accident.
        EXPECT_THROW(THttpClient::Send(request), ENetCancelled);
        EXPECT_EQ(silent.Requests(), served);
    }
    // Destroying a thread that is still joinable would end the process, and the thread writes to
    // cancelledAt, so it has to finish before both go out of scope.
    stopper.join();
    EXPECT_FALSE(WorkCancelRequested()); // the scope ended with the work
}

// A runner takes the exchange to another thread, whose stop request it then obeys; a body streamed to a
// device stays on the caller's thread.
TEST(HttpSessionTest, ARunnerPerformsTheExchangeOnItsThreadUnderItsStopRequest)
{
    TNetProxyEnvironment noProxy;
    TLoopbackHttpServer server(QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    std::thread::id performedOn;
    int runs = 0;
    TWorkCancelToken token;
    {
        // The runner gets the exchange as a function and must have carried it out by the time it
        // returns, because the caller then reads the response.
        THttpRunnerScope runner([&](const std::function<void()>& APerform) {
            ++runs;
            std::thread worker([&] {
                performedOn = std::this_thread::get_id();
                // The scope is opened inside the worker because the current token belongs to a
                // thread; one opened by the caller would not be seen here.
                TWorkCancelScope scope(token);
                APerform();
            });
            // Waiting here also makes it correct to read performedOn afterwards without a lock.
            worker.join();
        });
        EXPECT_EQ(THttpClient::Get(NetTestUrl(server.Port(), QStringLiteral("/a"))).Body, QByteArray("ok"));
        EXPECT_EQ(runs, 1);
        EXPECT_NE(performedOn, std::this_thread::get_id());

        QBuffer target;
        target.open(QIODevice::WriteOnly);
        THttpRequest streamed;
        streamed.Url = NetTestUrl(server.Port(), QStringLiteral("/b"));
        THttpClient::GetToDevice(streamed, target);
        EXPECT_EQ(runs, 1) << "a streamed body is not taken to the runner";

        token.Cancel();
        // An exception that left the worker's function would end the process. ENetCancelled
        // arriving here shows that it is carried from the worker back to the calling thread.
        EXPECT_THROW(THttpClient::Get(NetTestUrl(server.Port(), QStringLiteral("/c"))), ENetCancelled);
        EXPECT_FALSE(WorkCancelRequested()) << "the request was the runner's thread's";
    }
    EXPECT_EQ(THttpClient::Get(NetTestUrl(server.Port(), QStringLiteral("/d"))).Body, QByteArray("ok"));
    // The runner was used for /a and /c. The request for /d ran directly, and so was not touched
    // by the token that is still cancelled.
    EXPECT_EQ(runs, 2) << "no runner once its scope ended";
}
