#pragma once
// Building a plain-text e-mail (UTF-8, optional attachments) as RFC 5322/MIME bytes. Header texts that are
// not plain ASCII are written as RFC 2047 encoded words; names and addresses holding line breaks or other
// control characters are refused, so no text can add headers of its own.

#include "platform/net/NetError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct TMailAddress {
    QString Name;    // display name, may be empty
    QString Address; // local@domain
};

struct TMailAttachment {
    QString FileName; // the name shown to the receiver (without folders)
    QByteArray ContentType = "application/octet-stream";
    QByteArray Data;
};

struct TMailContent {
    TMailAddress From;
    QList<TMailAddress> To;
    QList<TMailAddress> Cc; // Bcc receivers go only to the envelope (SmtpSend)
    QString Subject;
    QString TextBody;
    QList<TMailAttachment> Attachments;
    QDateTime Date; // invalid: now
};

// Raises ENetError naming the field for a name or address with a control character, an address without
// "@" or with characters that would break the header.
QByteArray BuildMimeMessage(const TMailContent& AMail);

// Header lines are folded at 78 characters (RFC 5322's advice; its hard limit is 998 bytes).
inline constexpr int MimeHeaderLineLimit = 78;
// The text of a header whose line already holds AUsed characters ("Subject: " is 9): printable ASCII as it
// is, folded before spaces; else (or when a word would not fit a line) RFC 2047 "B" encoded words (UTF-8)
// of at most 75 characters joined by CRLF SP. No line of the result passes MimeHeaderLineLimit.
QByteArray EncodeHeaderText(const QString& AText, int AUsed = 0);
// "Name" <address> / address, with the name encoded or quoted as needed.
QByteArray FormatMailAddress(const TMailAddress& AAddress);
// The address as it goes to the server: trimmed, domain in ASCII (IDNA); raises ENetError when unsafe.
QByteArray MailAddressForEnvelope(const QString& AAddress);
// True when the text holds a character below 32 or 127 (DEL), line breaks included.
bool HasControlCharacters(const QString& AText);
