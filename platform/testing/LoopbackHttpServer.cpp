/*
 * Answers one request per connection on a thread the server object owns: the accept loop hands
 * over a socket, the request is read and recorded, and the handler's bytes are written back. The
 * constructor waits until that thread has reported its port, and the destructor raises the stop
 * flag and joins it. The handler runs on the server thread, while Requests copies the record under
 * a lock from the test's thread.
 */
#include "platform/testing/LoopbackHttpServer.h"
#include "platform/testing/LoopbackAcceptLoop.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

QByteArray TLoopbackRequest::Header(const QByteArray& AName) const
{
    for (const QByteArray& line : HeaderLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(AName, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

TLoopbackHttpServer::TLoopbackHttpServer(const QByteArray& AReply)
    : TLoopbackHttpServer(THandler([AReply](const TLoopbackRequest&) { return AReply; }))
{
}

TLoopbackHttpServer::TLoopbackHttpServer(THandler AHandler) : FHandler(std::move(AHandler))
{
    std::promise<quint16> port;
    auto ready = port.get_future();
    // The thread starts in the body, when the members declared after FThread already exist. It
    // uses the local promise by reference, so the constructor has to wait on the future before
    // returning.
    FThread = std::thread([this, &port] { Run(&port); });
    FPort = ready.get();
}

TLoopbackHttpServer::~TLoopbackHttpServer()
{
    FStop = true;
    FThread.join();
}

QList<TLoopbackRequest> TLoopbackHttpServer::Requests() const
{
    std::lock_guard lock(FLock);
    return FRequests;
}

void TLoopbackHttpServer::Run(std::promise<quint16>* APort)
{
    RunLoopbackAcceptLoop(*APort, FStop, [this](QTcpSocket& ASocket) {
        QByteArray received;
        qsizetype headEnd = -1;
        while (!FStop && headEnd < 0 && ASocket.state() == QAbstractSocket::ConnectedState) {
            ASocket.waitForReadyRead(50);
            received += ASocket.readAll();
            headEnd = received.indexOf("\r\n\r\n");
        }
        if (headEnd < 0)
            return;
        TLoopbackRequest request;
        const QList<QByteArray> lines = received.left(headEnd).split('\n');
        request.RequestLine = lines.value(0).trimmed();
        for (qsizetype i = 1; i < lines.size(); ++i)
            request.HeaderLines.append(lines[i].trimmed());
        const qsizetype length = request.Header("Content-Length").toLongLong();
        // The read that completed the head may also have brought body bytes. With headEnd at 40
        // the body starts at 44, after the four bytes of the blank line.
        QByteArray body = received.mid(headEnd + 4);
        while (!FStop && body.size() < length && ASocket.state() == QAbstractSocket::ConnectedState) {
            ASocket.waitForReadyRead(50);
            body += ASocket.readAll();
        }
        request.Body = body;
        {
            // Recorded before the reply is sent, so a client holding its reply finds its request
            // in Requests. The lock ends before the handler runs, since a handler calling Requests
            // would otherwise block on it.
            std::lock_guard lock(FLock);
            FRequests.append(request);
        }
        ASocket.write(FHandler(request));
        ASocket.waitForBytesWritten(2000);
        ASocket.disconnectFromHost();
        if (ASocket.state() != QAbstractSocket::UnconnectedState)
            ASocket.waitForDisconnected(1000);
    });
}
