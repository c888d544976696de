/*
 * Holds SMTP dialogues for tests on a thread of its own: the constructor starts the thread and
 * waits for the port, the accept loop passes connections to Serve, and Serve answers line by line
 * until the peer quits or leaves or the server stops. The message and login being gathered are
 * locals of Serve; a message joins the shared list only once its data is complete. FLock guards
 * that list and the transcript, which the test copies from its own thread. The atomic stop flag is
 * looked at between short waits, which lets the destructor join.
 */
#include "platform/testing/FakeSmtpServer.h"
#include "platform/testing/LoopbackAcceptLoop.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <future>

namespace {

// Reads one CRLF-terminated line; false when the peer left or the server stops.
bool FakeSmtpReadLine(QTcpSocket& ASocket, const std::atomic<bool>& AStop, QByteArray& ALine)
{
    while (!AStop) {
        // Looked at before the connection state, so lines that arrived before the peer hung up are
        // still delivered.
        if (ASocket.canReadLine()) {
            ALine = ASocket.readLine();
            if (ALine.endsWith("\r\n"))
                ALine.chop(2);
            else if (ALine.endsWith('\n'))
                ALine.chop(1);
            return true;
        }
        if (ASocket.state() != QAbstractSocket::ConnectedState)
            return false;
        // A short wait, so that a stop is noticed soon even when the peer stays silent.
        ASocket.waitForReadyRead(50);
    }
    return false;
}

// Waits up to two seconds for the reply to go out before the server turns to the next line.
void FakeSmtpWrite(QTcpSocket& ASocket, const QByteArray& AText)
{
    ASocket.write(AText);
    ASocket.waitForBytesWritten(2000);
}

// "FROM:<x> SIZE=10" gives x, and "<>" gives an empty path. Without a pair of brackets the whole
// argument comes back, trimmed.
QByteArray FakeSmtpPathOf(const QByteArray& AArgument)
{
    const qsizetype open = AArgument.indexOf('<');
    const qsizetype close = AArgument.indexOf('>', open + 1);
    if (open < 0 || close < 0)
        return AArgument.trimmed();
    return AArgument.mid(open + 1, close - open - 1);
}

} // namespace

TFakeSmtpServer::TFakeSmtpServer(const TFakeSmtpOptions& AOptions) : FOptions(AOptions)
{
    // The promise is a local, so the thread may use the pointer only until the port has been
    // handed over.
    std::promise<quint16> port;
    auto ready = port.get_future();
    // Started in the body because FLock and both lists are declared after FThread and must exist
    // before Serve touches them.
    FThread = std::thread([this, &port] { Run(&port); });
    FPort = ready.get();
}

TFakeSmtpServer::~TFakeSmtpServer()
{
    // The flag must be set before the join, or the join would wait for a loop with no reason to
    // end. The members the thread uses die only after it.
    FStop = true;
    if (FThread.joinable())
        FThread.join();
}

QList<TFakeSmtpMessage> TFakeSmtpServer::Messages() const
{
    std::lock_guard lock(FLock);
    return FMessages;
}

QStringList TFakeSmtpServer::Transcript() const
{
    std::lock_guard lock(FLock);
    return FTranscript;
}

void TFakeSmtpServer::Run(std::promise<quint16>* APort)
{
    RunLoopbackAcceptLoop(*APort, FStop, [this](QTcpSocket& ASocket) { Serve(ASocket); });
}

// Serves one connection. Returning from the middle of a step ends the dialogue and drops the
// message in progress.
void TFakeSmtpServer::Serve(QTcpSocket& ASocket)
{
    // With no user name set, AUTH is not offered and MAIL needs no login; a client that sends
    // PLAIN or LOGIN all the same gets 535.
    const bool needAuth = !FOptions.UserName.isEmpty();
    // current is renewed by MAIL, RSET and each stored message, while the login lasts for the
    // connection, so a second message carries it too.
    TFakeSmtpMessage current;
    QString authUser;
    QString authPassword;
    FakeSmtpWrite(ASocket, "220 fake.smtp.test ESMTP ready\r\n");
    QByteArray line;
    while (FakeSmtpReadLine(ASocket, FStop, line)) {
        {
            // The lock is held just for the append, not while waiting on the socket. Lines of a
            // message body are read further down and stay out of the transcript.
            std::lock_guard lock(FLock);
            FTranscript.append(QString::fromUtf8(line));
        }
        // "mail FROM:<x>" gives MAIL and "FROM:<x>". A line without a space, such as NOOP, is all
        // verb.
        const QByteArray verb = line.left(line.indexOf(' ') < 0 ? line.size() : line.indexOf(' ')).toUpper();
        const QByteArray argument = line.mid(verb.size()).trimmed();
        if (verb == "EHLO") {
            // "250-" tells the client that more lines follow and "250 " ends the reply, so
            // optional lines must go before the last one.
            QByteArray reply = "250-fake.smtp.test\r\n";
            if (needAuth)
                reply += "250-AUTH PLAIN LOGIN\r\n";
            if (FOptions.OfferSmtpUtf8)
                reply += "250-SMTPUTF8\r\n";
            reply += "250 8BITMIME\r\n";
            FakeSmtpWrite(ASocket, reply);
        } else if (verb == "HELO") {
            FakeSmtpWrite(ASocket, "250 fake.smtp.test\r\n");
        } else if (verb == "AUTH") {
            const QList<QByteArray> parts = argument.split(' ');
            const QByteArray mechanism = parts.value(0).toUpper();
            QByteArray user, password;
            if (mechanism == "PLAIN") {
                // The response may come on the AUTH line itself; otherwise an empty 334 asks for
                // it.
                QByteArray response = parts.value(1);
                if (response.isEmpty()) {
                    FakeSmtpWrite(ASocket, "334 \r\n");
                    if (!FakeSmtpReadLine(ASocket, FStop, response))
                        return;
                }
                // The decoded text is identity, NUL, user, NUL, password, so fields 1 and 2 count.
                // value() gives an empty array for a missing field, which ends in 535 and not in a
                // crash.
                const QList<QByteArray> fields = QByteArray::fromBase64(response).split('\0');
                user = fields.value(1);
                password = fields.value(2);
            } else if (mechanism == "LOGIN") {
                // The user name may come with the command or after a prompt; the password has its
                // own prompt in both cases.
                QByteArray u = parts.value(1);
                if (u.isEmpty()) {
                    FakeSmtpWrite(ASocket, "334 VXNlcm5hbWU6\r\n");
                    if (!FakeSmtpReadLine(ASocket, FStop, u))
                        return;
                }
                FakeSmtpWrite(ASocket, "334 UGFzc3dvcmQ6\r\n");
                QByteArray p;
                if (!FakeSmtpReadLine(ASocket, FStop, p))
                    return;
                user = QByteArray::fromBase64(u);
                password = QByteArray::fromBase64(p);
            } else {
                FakeSmtpWrite(ASocket, "504 5.5.4 Unrecognized authentication type\r\n");
                continue;
            }
            if (needAuth && QString::fromUtf8(user) == FOptions.UserName && QString::fromUtf8(password) == FOptions.Password) {
                authUser = QString::fromUtf8(user);
                authPassword = QString::fromUtf8(password);
                FakeSmtpWrite(ASocket, "235 2.7.0 Authentication successful\r\n");
            } else {
                FakeSmtpWrite(ASocket, "535 5.7.8 Authentication credentials invalid\r\n");
            }
        } else if (verb == "MAIL") {
            // authUser doubles as the mark of a login: a login succeeds only with the set user
            // name, which is not empty here.
            if (needAuth && authUser.isEmpty()) {
                FakeSmtpWrite(ASocket, "530 5.7.0 Authentication required\r\n");
                continue;
            }
            // A new MAIL drops the sender and receivers gathered so far, even without RSET.
            current = TFakeSmtpMessage();
            current.MailFrom = QString::fromUtf8(FakeSmtpPathOf(argument));
            FakeSmtpWrite(ASocket, "250 2.1.0 Ok\r\n");
        } else if (verb == "RCPT") {
            const QString to = QString::fromUtf8(FakeSmtpPathOf(argument));
            // A refused receiver is left out and the dialogue goes on, so the message can still be
            // accepted for the others. Case does not matter.
            if (FOptions.RejectRecipients.contains(to, Qt::CaseInsensitive)) {
                FakeSmtpWrite(ASocket, "550 5.1.1 Mailbox unavailable\r\n");
                continue;
            }
            current.Recipients.append(to);
            FakeSmtpWrite(ASocket, "250 2.1.5 Ok\r\n");
        } else if (verb == "DATA") {
            // Reached when no receiver was named, when all were refused, or when DATA is sent
            // again after a stored message.
            if (current.Recipients.isEmpty()) {
                FakeSmtpWrite(ASocket, "554 5.5.1 No valid recipients\r\n");
                continue;
            }
            FakeSmtpWrite(ASocket, "354 End data with <CR><LF>.<CR><LF>\r\n");
            QByteArray data;
            QByteArray dataLine;
            bool complete = false;
            while (FakeSmtpReadLine(ASocket, FStop, dataLine)) {
                // Tested before the leading dot is removed: a lone "." ends the data, while a text
                // line of one dot arrives as ".." and is kept as ".".
                if (dataLine == ".") {
                    complete = true;
                    break;
                }
                if (dataLine.startsWith('.'))
                    dataLine.remove(0, 1);
                data.append(dataLine).append("\r\n");
            }
            // The peer left or the server is stopping, so the half message is dropped without a
            // reply.
            if (!complete)
                return;
            // Stored before the 250 goes out, so a client that has seen the reply finds its
            // message in Messages().
            current.Data = data;
            current.AuthUser = authUser;
            current.AuthPassword = authPassword;
            {
                std::lock_guard lock(FLock);
                FMessages.append(current);
            }
            current = TFakeSmtpMessage();
            FakeSmtpWrite(ASocket, "250 2.0.0 Ok: queued\r\n");
        } else if (verb == "RSET") {
            current = TFakeSmtpMessage();
            FakeSmtpWrite(ASocket, "250 2.0.0 Ok\r\n");
        } else if (verb == "NOOP") {
            FakeSmtpWrite(ASocket, "250 2.0.0 Ok\r\n");
        } else if (verb == "QUIT") {
            FakeSmtpWrite(ASocket, "221 2.0.0 Bye\r\n");
            ASocket.disconnectFromHost();
            // The disconnect may already be complete, and then there is nothing to wait for.
            if (ASocket.state() != QAbstractSocket::UnconnectedState)
                ASocket.waitForDisconnected(1000);
            return;
        } else {
            FakeSmtpWrite(ASocket, "502 5.5.2 Command not recognized\r\n");
        }
    }
}
