#pragma once
// A small SMTP server on 127.0.0.1 for tests: it runs on its own thread, speaks EHLO, AUTH PLAIN/LOGIN,
// MAIL, RCPT, DATA, RSET, NOOP and QUIT, never offers STARTTLS, offers SMTPUTF8 only when told to, and
// keeps every message it accepted.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

struct TFakeSmtpMessage {
    QString MailFrom;      // the envelope sender, without angle brackets
    QStringList Recipients; // envelope receivers, in order
    QByteArray Data;        // the message as received, dot-stuffing undone, without the final "."
    QString AuthUser;       // who logged in ("" when nobody did)
    QString AuthPassword;
};

struct TFakeSmtpOptions {
    // When not empty, AUTH is offered and required before MAIL; only this user and password pass.
    QString UserName;
    QString Password;
    // Receivers the server answers with 550.
    QStringList RejectRecipients;
    // EHLO lists SMTPUTF8 (internationalised addresses, RFC 6531).
    bool OfferSmtpUtf8 = false;
};

class TFakeSmtpServer {
public:
    explicit TFakeSmtpServer(const TFakeSmtpOptions& AOptions = {});
    ~TFakeSmtpServer();
    TFakeSmtpServer(const TFakeSmtpServer&) = delete;
    TFakeSmtpServer& operator=(const TFakeSmtpServer&) = delete;

    quint16 Port() const { return FPort; }
    QList<TFakeSmtpMessage> Messages() const;
    // Every command line received, in order (AUTH data lines included as sent).
    QStringList Transcript() const;

private:
    void Run(std::promise<quint16>* APort);
    void Serve(class QTcpSocket& ASocket);

    TFakeSmtpOptions FOptions;
    quint16 FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    mutable std::mutex FLock;
    QList<TFakeSmtpMessage> FMessages;
    QStringList FTranscript;
};
