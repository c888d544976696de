/*
 * Fulfils the port promise before the first wait, so a caller blocked on its future is released on
 * success and on failure. Connections are then served on the calling thread itself.
 */
#include "platform/testing/LoopbackAcceptLoop.h"

#include <QHostAddress>
#include <QTcpServer>
#include <memory>

void RunLoopbackAcceptLoop(std::promise<quint16>& APort, const std::atomic<bool>& AStop,
                           const std::function<void(QTcpSocket&)>& AServe)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        APort.set_value(0);
        return;
    }
    APort.set_value(server.serverPort());
    while (!AStop) {
        // The 50 ms limit lets AStop be noticed while no client connects.
        if (!server.waitForNewConnection(50))
            continue;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        if (socket)
            AServe(*socket);
    }
}
