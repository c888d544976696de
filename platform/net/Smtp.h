#pragma once
// Sending one prepared message over SMTP through libcurl. TLS certificates and host names are always
// verified; with StartTls the server must offer STARTTLS (the exchange stops otherwise, before any login),
// with Implicit the connection is TLS from the start (SMTPS, usually port 465).

#include "platform/net/NetError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class TSmtpSecurity { None, StartTls, Implicit };

struct TSmtpServer {
    QString Host;
    int Port = 25;
    TSmtpSecurity Security = TSmtpSecurity::StartTls;
    QString UserName; // empty: no authentication
    QString Password; // never logged nor put into messages
    int ConnectTimeoutSeconds = 30;
    int TimeoutSeconds = 300;
};

// Sends AMessage (a complete RFC 5322 message with CRLF line ends) from AMailFrom to every address of
// ARecipients (envelope only: Bcc receivers are listed here and not in the message).
// Raises ENetError for addresses or a host that cannot be used safely, ENetTransportError when the
// server refused or could not be reached; the server's reply is part of the message.
// A domain outside ASCII goes in its IDNA form; a local part outside ASCII goes only with SMTPUTF8 and only
// to a server whose EHLO offered it - otherwise ENetError naming the address, before MAIL FROM.
void SmtpSend(const TSmtpServer& AServer, const QString& AMailFrom, const QStringList& ARecipients,
              const QByteArray& AMessage);
