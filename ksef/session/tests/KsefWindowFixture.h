#pragma once
// A company of the KSeF fake with its settings and a KSeF service talking to the fake, for the tests of
// the KSeF windows (offscreen); the registry, the data-protection key and the log live in the test's folder.

#include "ksef/testing/KsefFakeTest.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uSessionUser.h"
#include "ksef/session/uKsefService.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/testing/KsefRedirectTransport.h"
#include "ksef/uKsefXades.h"
#include "platform/crypto/DataProtection.h"
#include "platform/registry/UserRegistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <memory>

class KsefWindowFixture : public TKsefFakeTest {
protected:
    void SetUp() override
    {
        TKsefFakeTest::SetUp();
        Service = std::make_unique<TKsefService>(&Repo, Transport);
        Service->SetSessionStore(std::make_unique<TKsefSessionStore>(QString::fromLatin1(KsefSessionRegistryKey)));
    }
    void TearDown() override
    {
        Service.reset();
        TKsefFakeTest::TearDown();
    }
    void SaveCredentials(TKsefAuthMethod AMethod, TKsefEnvironment AEnvironment = TKsefEnvironment::keProduction)
    {
        TKsefCredentials c;
        c.CompanyId = Company;
        c.Environment = AEnvironment;
        c.Method = AMethod;
        if (AMethod == TKsefAuthMethod::kamToken)
            c.SetTokenText(TKsefFakeServer::KsefToken());
        Repo.SaveCredentials(c, QStringLiteral("jan"));
    }
    int RequestsTo(const QByteArray& AMethod, const QByteArray& APathPart) const
    {
        int count = 0;
        for (const TLoopbackRequest& r : Fake.Requests())
            count += r.RequestLine.startsWith(AMethod + ' ') && r.RequestLine.split(' ').value(1).contains(APathPart) ? 1 : 0;
        return count;
    }
    // The unsigned document of a file signed by a self-made seal of the NIP, written beside it.
    QString SignFile(const QString& AUnsignedFile, const QString& ANip = TKsefFakeServer::ContextNip())
    {
        QFile in(AUnsignedFile);
        if (!in.open(QIODevice::ReadOnly))
            return QString();
        const QString text = QString::fromUtf8(in.readAll());
        const QString challenge = QRegularExpression(QStringLiteral("<Challenge>([^<]+)</Challenge>")).match(text).captured(1);
        const QString signedXml =
            SignedAuthTokenRequest(challenge, TKsefContextIdentifier::FromNip(ANip), TKsefSubjectIdentifierType::ksiCertificateSubject,
                                   TKsefSelfSignedSigner::CreateSeal(ANip, QStringLiteral("Firma Testowa"), TKsefKeyAlgorithm::kkaRsa),
                                   KsefUtcNow());
        const QString name = AUnsignedFile + QStringLiteral(".podpisany.xml");
        QFile out(name);
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        out.write(signedXml.toUtf8());
        return name;
    }
    QString WriteFile(const QString& AName, const QByteArray& AData)
    {
        const QString name = Temp.FilePath(AName);
        QFile out(name);
        if (out.open(QIODevice::WriteOnly))
            out.write(AData);
        return name;
    }
    // Runs the event loop until the condition holds (at most 30 s).
    static bool WaitFor(const std::function<bool()>& ACondition)
    {
        QDeadlineTimer deadline(30000);
        while (!ACondition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return ACondition();
    }

    std::unique_ptr<TKsefService> Service;
};
