#pragma once
// The KSeF inbox of the fake's company on a migrated database, signed in by KSeF token against the loopback
// fake, with FA(3) files made from the official example: purchases the company bought (seller 9999999999)
// and sales it issued.

#include "ksef/inbox/uKsefInboxRepository.h"
#include "ksef/inbox/uKsefInboxSource.h"
#include "ksef/outbox/tests/KsefOutboxTestSupport.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/testing/KsefRedirectTransport.h"
#include "ksef/uKsefWinCrypt.h"

#include "platform/crypto/DataProtection.h"
#include "platform/registry/UserRegistry.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QDateTime>

struct TKsefInboxTestSteps {
    TKsefInboxTestSteps()
    {
        RegisterKsefInboxMigrations();
        RegisterPurchaseMigrations();
    }
};

// A KSeF number of the seller's NIP and the day, with a serial in the random part and its check.
inline QString InboxKsefNumber(const QString& ASellerNip, const QDate& ADay, int ASerial)
{
    const QString body = ASellerNip + u'-' + ADay.toString(QStringLiteral("yyyyMMdd")) + u'-'
                         + QStringLiteral("%1").arg(ASerial, 12, 16, QLatin1Char('0')).toUpper();
    return body + u'-' + KsefChecksum(body);
}

class KsefInboxFixture : public KsefOutboxFixture {
protected:
    static constexpr const char* kSupplierNip = "9999999999";

    void SetUp() override
    {
        KsefOutboxFixture::SetUp();
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            qunsetenv(name);
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        SetUserDataKeyFilePath(Temp.FilePath(QStringLiteral("klucz/OchronaDanych.key")));
        TKsefFakeServer::SaveTokenSignIn(Settings, Company);
        Service = std::make_unique<TKsefService>(&Settings, Transport);
        Service->SetSessionStore(std::make_unique<TKsefSessionStore>(QString::fromLatin1(KsefSessionRegistryKey)));
        Service->Sleep = [](int) {};
        Inbox.CreateSchema();
        KsefFetchSleep() = [this](int ASeconds) { Waits << ASeconds; };
    }
    void TearDown() override
    {
        KsefFetchSleep() = [](int) {};
        Service.reset();
        TUserRegistry::SetFilePath(QString());
        SetUserDataKeyFilePath(QString());
        KsefOutboxFixture::TearDown();
    }

    // The official example as the company's purchase (or, with ASale, as its own sale) numbered ANumber.
    static QByteArray InvoiceFile(const QString& ANumber, bool ASale = false)
    {
        QString xml = QString::fromUtf8(TKsefFakeServer::SampleInvoice());
        xml.replace(QStringLiteral("<NIP>1111111111</NIP>"), QStringLiteral("<NIP>5265877635</NIP>"));
        if (ASale)
            xml.replace(QStringLiteral("<NIP>9999999999</NIP>"), QStringLiteral("<NIP>5265877635</NIP>"));
        xml.replace(QStringLiteral("<P_2>FV2026/02/150</P_2>"), QStringLiteral("<P_2>") + ANumber + QStringLiteral("</P_2>"));
        return xml.toUtf8();
    }
    // The same invoice in the FA(2) namespace, which the reader refuses.
    static QByteArray Fa2File(const QString& ANumber)
    {
        QByteArray xml = InvoiceFile(ANumber);
        xml.replace("http://crd.gov.pl/wzor/2025/06/25/13775/", "http://crd.gov.pl/wzor/2023/06/29/12648/");
        return xml;
    }
    // An invoice the fake lists, stored permanently at AStored (UTC) and issued that day.
    TKsefFakeListedInvoice Listed(int ASerial, const QString& ANumber, const QByteArray& AXml, const QDateTime& AStored, bool ASale = false)
    {
        TKsefFakeListedInvoice l;
        l.SellerNip = ASale ? TKsefFakeServer::ContextNip() : QString::fromLatin1(kSupplierNip);
        l.BuyerNip = TKsefFakeServer::ContextNip();
        l.KsefNumber = InboxKsefNumber(l.SellerNip, AStored.date(), ASerial);
        l.InvoiceNumber = ANumber;
        l.IssueDate = AStored.date().toString(Qt::ISODate);
        l.InvoicingDate = AStored.toString(Qt::ISODateWithMs);
        l.PermanentStorageDate = AStored.toString(Qt::ISODateWithMs);
        l.Xml = AXml;
        return l;
    }
    static QDateTime DaysAgo(int ADays) { return QDateTime::currentDateTimeUtc().addDays(-ADays); }
    static TDateTime UtcDaysAgo(int ADays)
    {
        const QDateTime u = DaysAgo(ADays);
        return EncodeDateTime(u.date().year(), u.date().month(), u.date().day(), u.time().hour(), u.time().minute(), u.time().second(), 0);
    }

    // One synchronisation as the inbox window runs it, through the service's source.
    TKsefSyncResult Sync(TDateTime ADefaultFrom, int AMaxDownloads = 60, TKsefSyncFetch* AFetch = nullptr)
    {
        const TKsefSyncPlan plan = Inbox.PlanSync(QStringLiteral("PROD"), ADefaultFrom, AMaxDownloads);
        TKsefServiceInvoiceSource source(Service.get(), Company);
        const TKsefSyncFetch fetch = TKsefInboxRepository::Fetch(plan, source, {});
        source.Finish();
        if (AFetch)
            *AFetch = fetch;
        return Inbox.ApplySync(plan, fetch, QStringLiteral("jan"));
    }
    QString Scalar(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? QStringLiteral("<brak>") : q.Fields(0).IsNull() ? QStringLiteral("<NULL>") : q.Fields(0).AsString();
    }
    // Files the fake was asked for.
    int Downloads() const
    {
        int n = 0;
        for (const TLoopbackRequest& r : Fake.Requests())
            n += r.RequestLine.contains("/invoices/ksef/") ? 1 : 0;
        return n;
    }
    int Count(const QString& ATableAndWhere) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + ATableAndWhere).toInt(); }

    TKsefInboxTestSteps InboxSteps;
    TKsefFakeServer Fake;
    IKsefTransportPtr Transport = std::make_shared<TKsefRedirectTransport>(Fake.BaseUrl());
    TKsefSettingsRepository Settings{&Db.Connection()};
    std::unique_ptr<TKsefService> Service;
    TKsefInboxRepository Inbox{&Db.Connection(), Company};
    TPurchaseRepository Purchases{&Db.Connection(), Company};
    QList<int> Waits;
};
