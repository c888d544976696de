#pragma once
// Finds SQL Server instances on the local network and on this computer through the SQL Server
// Browser service: one UDP request to port 1434, then the replies collected for a fixed time.

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(ESqlServerBrowser, Exception);

inline constexpr quint16 SqlServerBrowserPort = 1434;

// Appends the server names found ("MACHINE" or "MACHINE\INSTANCE"), sorted, without duplicates
// regardless of case. Raises ESqlServerBrowser when the request cannot be sent.
void DiscoverSqlServers(QStringList& AList, int ATimeoutMs);
// The same with the IPv4 addresses asked and the port given (the program asks 255.255.255.255
// and 127.0.0.1 on port 1434; tests ask a fake browser on loopback).
void DiscoverSqlServersAt(QStringList& AList, int ATimeoutMs, const QStringList& ATargets, quint16 APort);

// Adds the server names of one reply datagram to AList; True when it added at least one.
// A malformed datagram adds nothing.
bool ParseBrowserReply(const QByteArray& AData, QStringList& AList);
