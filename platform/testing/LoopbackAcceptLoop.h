#pragma once
// The accept loop of the fake servers of tests: listens on 127.0.0.1 on a free port, reports the port
// through APort (0 when listening failed) and serves one connection at a time until AStop is set.

#include <QTcpSocket>
#include <atomic>
#include <functional>
#include <future>

void RunLoopbackAcceptLoop(std::promise<quint16>& APort, const std::atomic<bool>& AStop,
                           const std::function<void(QTcpSocket&)>& AServe);
