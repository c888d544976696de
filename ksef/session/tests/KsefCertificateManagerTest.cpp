/*
 * Runs the certificate manager against a fake KSeF server and a test database, following a
 * certificate from request to sign-in. PrepareRequest builds a request or picks up a pending one,
 * Execute files it and stores it, and ApplyResult brings the stored row and the access data up to
 * date. The order matters, because the row written by Execute is what lets a later manager finish
 * the work. A second path skips enrolment: ImportPfx stores a certificate from a file and
 * UseForLogin makes it the sign-in method. The checks read the repository and the fake's request
 * log, not just returned values.
 */
#include "ksef/testing/KsefFakeTest.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uSessionUser.h"
#include "ksef/session/uKsefCertificateManager.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/testing/KsefRedirectTransport.h"
#include "ksef/testing/KsefTestCrypto.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const TKsefEnvironment kCertProd = TKsefEnvironment::keProduction;

class KsefCertificateManagerTest : public TKsefFakeTest {
protected:
    // A fixture member, so the signed-in user exists before SetUp runs and stays until the test
    // object is destroyed.
    TSignedInAdmin SignedIn;
    void SetUp() override
    {
        TKsefFakeTest::SetUp();
        // Comes after the base SetUp and gives the company token access. The tests rely on this
        // starting point: a change to certificate sign-in shows up as a move away from kamToken.
        TKsefFakeServer::SaveTokenSignIn(Repo, Company, kCertProd);
    }
    // Managers made here share the fixture's Service and so its repository. A second manager in a
    // test therefore knows a request just from what was stored, not from the first manager's
    // memory.
    std::unique_ptr<TKsefCertificateManager> NewManager()
    {
        auto manager = std::make_unique<TKsefCertificateManager>(&Service);
        // Waits that go through this hook return at once, so they cost no test time.
        manager->Sleep = [](int) {};
        return manager;
    }
    // Counts logged requests by method and path ending. For "DELETE /x/auth/sessions/current
    // HTTP/1.1" the split gives the path as item 1; value(1) yields empty bytes for a line without
    // a path. The blank added to the method stops a longer method name from matching, and a query
    // string after the path would prevent a match.
    int RequestsTo(const QByteArray& AMethod, const QByteArray& APath) const
    {
        int count = 0;
        for (const TLoopbackRequest& r : Fake.Requests())
            count += r.RequestLine.startsWith(AMethod + ' ') && r.RequestLine.split(' ').value(1).endsWith(APath) ? 1 : 0;
        return count;
    }
    IKsefSignerPtr Seal() const
    {
        return TKsefSelfSignedSigner::CreateSeal(TKsefFakeServer::ContextNip(), QStringLiteral("Firma Testowa"), TKsefKeyAlgorithm::kkaRsa);
    }
    // Reads the method back from the repository, so it shows what was saved. The check is EXPECT
    // and not ASSERT because ASSERT cannot be used in a function that returns a value.
    TKsefAuthMethod Method()
    {
        TKsefCredentials c;
        EXPECT_TRUE(Repo.FindCredentials(Company, kCertProd, c));
        return c.Method;
    }

    // Repo and Transport belong to the base class, so they are constructed before this member and
    // destroyed after it.
    TKsefService Service{&Repo, Transport};
};

} // namespace

TEST_F(KsefCertificateManagerTest, TokenCompanyWithoutSignatureIsRefusedBeforeAnyRequest)
{
    EXPECT_EQ(MessageOf([] { TKsefCertificateManager(nullptr); }), QStringLiteral("Certyfikaty KSeF wymagają usługi KSeF."));
    auto manager = NewManager();
    // A name of blanks counts as no name, so the request gets the default built from company,
    // program and purpose.
    const TKsefCertificateRequest request = manager->PrepareRequest(Company, TKsefCertificateType::kctAuthentication, QStringLiteral("  "));
    EXPECT_EQ(request.Name, QStringLiteral("Firma Testowa - Solvik - uwierzytelnianie"));
    EXPECT_FALSE(request.IsPending());
    // Token access gives nothing to sign an enrolment with and the signer is null, so Execute
    // stops here. The empty request log on the next line shows that the check comes before any
    // network traffic.
    EXPECT_THROW(manager->Execute(request, nullptr, QString()), EKsefEnrollmentNeedsSignature);
    EXPECT_TRUE(Fake.Requests().isEmpty());
    // Characters that do not fit a certificate name are cleaned out: the ampersand leaves one
    // blank between A and B, while the brackets, the dot and the outer blanks leave nothing
    // behind.
    EXPECT_EQ(TKsefCertificateManager::DefaultName(QStringLiteral(" A&B (sp.) "), TKsefCertificateType::kctOffline),
              QStringLiteral("A B sp - Solvik - offline"));
}

TEST_F(KsefCertificateManagerTest, SignedRequestIsIssuedStoredAndBecomesTheSignInMethod)
{
    auto manager = NewManager();
    const TKsefCertificateRequest request = manager->PrepareRequest(Company, TKsefCertificateType::kctAuthentication, QString());
    const TKsefOfflineEnrollmentResult result = manager->Execute(request, Seal(), QString());
    ASSERT_TRUE(result.HasCertificate());
    EXPECT_EQ(RequestsTo("DELETE", "/auth/sessions/current"), 1) << "the one-time session is revoked";

    // The final true asks for the new certificate to become the sign-in method. That adds the
    // closing sentence to the text and turns the saved method from token to certificate.
    const TKsefCertificateOutcome outcome = manager->ApplyResult(request, result, QStringLiteral("jan"), true);
    EXPECT_EQ(outcome.Kind, TKsefCertificateOutcomeKind::kcokIssued);
    EXPECT_EQ(outcome.SerialNumber, result.SerialNumber);
    EXPECT_TRUE(outcome.Text.startsWith(QStringLiteral("Wydano certyfikat KSeF do uwierzytelniania ") + result.SerialNumber +
                                        QStringLiteral(", ważny do ")));
    EXPECT_TRUE(outcome.Text.endsWith(QStringLiteral(" Logowanie do KSeF: „Certyfikat KSeF zapisany w programie”."))) << outcome.Text.toStdString();
    EXPECT_EQ(Method(), TKsefAuthMethod::kamKsefCertificate);
    TKsefStoredOfflineCertificate active;
    ASSERT_TRUE(Repo.FindActiveCertificate(Company, kCertProd, TKsefCertificateType::kctAuthentication, active, true));
    // Execute has already stored a row for the request, so ApplyResult has to complete that row
    // and return its id. Inserting another would break the count below.
    EXPECT_EQ(active.Id, outcome.CertificateId);
    EXPECT_EQ(active.KeyBlob, result.KeyBlob);
    EXPECT_EQ(Repo.GetCertificates(Company, kCertProd, TKsefCertificateType::kctAuthentication).size(), 1) << "one row per request";
}

TEST_F(KsefCertificateManagerTest, IssuedOfflineCertificateNeverChangesTheSignInMethod)
{
    auto manager = NewManager();
    const TKsefCertificateRequest request = manager->PrepareRequest(Company, TKsefCertificateType::kctOffline, QStringLiteral("Mój QR"));
    EXPECT_EQ(request.Name, QStringLiteral("Mój QR"));
    // The switch to certificate sign-in is requested here too, with true, to show that it has no
    // effect for an offline certificate: the method stays kamToken and the text does not mention
    // signing in.
    const TKsefCertificateOutcome outcome =
        manager->ApplyResult(request, manager->Execute(request, Seal(), QString()), QStringLiteral("jan"), true);
    EXPECT_EQ(outcome.Kind, TKsefCertificateOutcomeKind::kcokIssued);
    EXPECT_FALSE(outcome.Text.contains(QStringLiteral("Logowanie")));
    EXPECT_EQ(Method(), TKsefAuthMethod::kamToken);
}

TEST_F(KsefCertificateManagerTest, AcceptedRequestIsKeptWithItsKeyAndCompletedLaterWithoutSecondFiling)
{
    Fake.SetEnrollmentPending(true);
    // Declared outside the block because the reference number and the key are compared after the
    // manager is gone.
    TKsefOfflineEnrollmentResult first;
    {
        // The manager goes before anyone applies the result: as after a crash while KSeF issues.
        auto manager = NewManager();
        // With no time to wait, Execute returns while the request is still being processed, which
        // is status 100 here, and does not throw.
        manager->Timeout = 0;
        first = manager->Execute(manager->PrepareRequest(Company, TKsefCertificateType::kctAuthentication, QString()), Seal(), QString());
        EXPECT_EQ(first.Status.Code, 100);
    }
    TKsefStoredOfflineCertificate stored;
    // ApplyResult has not been called yet, so the row found here was written by Execute itself,
    // with the reference number and the private key needed to finish later.
    ASSERT_TRUE(Repo.FindPendingCertificate(Company, kCertProd, TKsefCertificateType::kctAuthentication, stored));
    EXPECT_EQ(stored.ReferenceNumber, first.ReferenceNumber);
    EXPECT_EQ(stored.KeyBlob, first.KeyBlob);
    // Reads the column directly, since the repository hands the key back already decrypted.
    TDbQuery raw(Db.Connection(), QStringLiteral("SELECT klucz FROM ksef_certyfikat WHERE id = :id"));
    raw.ParamByName(QStringLiteral("id")).SetAsInteger(stored.Id);
    raw.Open();
    const QString sealed = raw.Fields(0).AsString();
    EXPECT_FALSE(sealed.isEmpty());
    // The first 40 Base64 characters stand for 30 bytes of the key, enough to recognise it. The
    // check for non-empty text above matters, because an empty column would pass this one.
    EXPECT_FALSE(sealed.contains(QString::fromLatin1(first.KeyBlob.toBase64().left(40)))) << "the key is stored encrypted";

    auto manager = NewManager();
    // Preparing again finds the stored request and returns that one, so the name passed here is
    // ignored.
    const TKsefCertificateRequest pending = manager->PrepareRequest(Company, TKsefCertificateType::kctAuthentication, QStringLiteral("inna"));
    ASSERT_TRUE(pending.IsPending());
    EXPECT_EQ(pending.PendingId, stored.Id);
    EXPECT_EQ(pending.Name, stored.Name) << "the stored request's name is kept";
    // Applying a result that is still at status 100 reports the wait and leaves the request open;
    // the steps below complete it under the same id.
    EXPECT_EQ(manager->ApplyResult(pending, first, QStringLiteral("jan"), false).Text,
              QStringLiteral("Wniosek o certyfikat KSeF do uwierzytelniania przyjęty - certyfikat nie jest jeszcze gotowy. Sprawdź wniosek za "
                             "kilka minut."));

    Fake.SetEnrollmentPending(false);
    // The request carries PendingId, so Execute asks about the filed request rather than filing
    // another. The count of enrolment posts stays at 1 over both runs.
    const TKsefOfflineEnrollmentResult issued = manager->Execute(pending, Seal(), QString());
    EXPECT_TRUE(issued.HasCertificate());
    EXPECT_EQ(RequestsTo("POST", "/certificates/enrollments"), 1) << "no second filing";
    const TKsefCertificateOutcome outcome = manager->ApplyResult(pending, issued, QStringLiteral("jan"), false);
    EXPECT_EQ(outcome.Kind, TKsefCertificateOutcomeKind::kcokIssued);
    EXPECT_EQ(outcome.CertificateId, stored.Id);
    EXPECT_EQ(Repo.GetCertificates(Company, kCertProd, TKsefCertificateType::kctAuthentication).size(), 1);
    // Execute ran twice, each time with a sign-in of its own, so two sessions had to be revoked.
    EXPECT_EQ(RequestsTo("DELETE", "/auth/sessions/current"), 2);
}

TEST_F(KsefCertificateManagerTest, RejectionsAndFailures)
{
    auto manager = NewManager();
    const TKsefCertificateRequest request = manager->PrepareRequest(Company, TKsefCertificateType::kctOffline, QString());

    // Rejected before KSeF gave a number: nothing is stored.
    TKsefOfflineEnrollmentResult refused;
    // Built by hand without a reference number, so ApplyResult has no filed request to record.
    // CertificateId therefore stays 0.
    refused.Status.Code = 400;
    refused.Status.Description = QStringLiteral("Odrzucono");
    refused.Status.Details = QStringLiteral("zły CSR");
    const TKsefCertificateOutcome none = manager->ApplyResult(request, refused, QStringLiteral("jan"), false);
    EXPECT_EQ(none.Kind, TKsefCertificateOutcomeKind::kcokRejected);
    EXPECT_EQ(none.CertificateId, 0);
    // Description and details are joined with a colon: "Odrzucono" and "zły CSR" give "Odrzucono:
    // zły CSR".
    EXPECT_EQ(none.Text, QStringLiteral("KSeF odrzucił wniosek o certyfikat KSeF trybu offline (kod QR II): Odrzucono: zły CSR"));
    EXPECT_TRUE(Repo.GetCertificates(Company, kCertProd, TKsefCertificateType::kctOffline).isEmpty());

    // Rejected after filing: the stored request turns inactive with KSeF's reason.
    Fake.RejectEnrollments(400, QStringLiteral("Wniosek odrzucony"));
    const TKsefOfflineEnrollmentResult rejected = manager->Execute(request, Seal(), QString());
    EXPECT_TRUE(rejected.Status.IsFailed());
    const TKsefCertificateOutcome outcome = manager->ApplyResult(request, rejected, QStringLiteral("jan"), false);
    EXPECT_EQ(outcome.Kind, TKsefCertificateOutcomeKind::kcokRejected);
    // Once filed, a refused request keeps its row, so the outcome has a real id here, unlike the
    // first case.
    const TKsefStoredOfflineCertificates rows = Repo.GetCertificates(Company, kCertProd, TKsefCertificateType::kctOffline);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Id, outcome.CertificateId);
    EXPECT_EQ(rows[0].State, TKsefOfflineCertificateState::kosInactive);
    EXPECT_EQ(rows[0].Message, QStringLiteral("Wniosek odrzucony"));

    // A request that fails still revokes its one-time session.
    Fake.RejectEnrollments(0);
    Fake.SetCertificateLimits(false, 0, 6, 0, 2);
    // The rejected run above has already revoked a session, so the test compares with this count
    // and not with zero.
    const int revokedBefore = RequestsTo("DELETE", "/auth/sessions/current");
    // This failure leaves Execute as an exception, not as a result with a failed status, so the
    // revocation must also happen on the throwing path.
    EXPECT_THROW(manager->Execute(request, Seal(), QString()), EKsefOfflineCertificate);
    EXPECT_EQ(RequestsTo("DELETE", "/auth/sessions/current"), revokedBefore + 1);
}

TEST_F(KsefCertificateManagerTest, ImportedContainerIsCheckedStoredAndUsedForSignIn)
{
    TKsefTestCertificateRequest ksef;
    // The NIP follows "VATPL-" in organizationIdentifier. ImportPfx compares it with the company's
    // NIP, here 5265877635.
    ksef.Subject = QStringLiteral("CN=Firma Testowa uwierzytelnianie,organizationIdentifier=VATPL-5265877635");
    ksef.Issuer = QStringLiteral("CN=CCK KSeF");
    ksef.KeyUsage = QStringLiteral("digitalSignature");
    ksef.Ec = true;
    // Differs from the first request in its subject alone, so the refusal below can come from
    // nothing but the other NIP.
    TKsefTestCertificateRequest other = ksef;
    other.Subject = QStringLiteral("CN=Inna Firma,organizationIdentifier=VATPL-1234567890");
    QTemporaryDir folder;
    // Makes a new certificate, writes it as a password-protected PKCS#12 file and returns the
    // path. The QFile closes when the lambda ends, so the content is on disk before ImportPfx
    // opens it.
    const auto write = [&](const QString& AName, const TKsefTestCertificateRequest& ARequest) {
        QFile f(folder.filePath(AName));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(KsefTestPkcs12(KsefTestMakeCertificate(ARequest), QStringLiteral("tajne")));
        return f.fileName();
    };
    auto manager = NewManager();
    EXPECT_EQ(MessageOf([&] { manager->ImportPfx(Company, kCertProd, write(QStringLiteral("inna.pfx"), other), QStringLiteral("tajne"),
                                                    QStringLiteral("jan")); }),
              QStringLiteral("Certyfikat wydano dla NIP 1234567890, a firma ma NIP 5265877635 - wczytaj certyfikat tej firmy."));
    EXPECT_TRUE(Repo.GetCertificates(Company, kCertProd, TKsefCertificateType::kctAuthentication).isEmpty());
    // The certificate itself is good, so what is refused here is the unknown company id.
    EXPECT_EQ(MessageOf([&] { manager->ImportPfx(999, kCertProd, write(QStringLiteral("a.pfx"), ksef), QStringLiteral("tajne"),
                                                    QStringLiteral("jan")); }),
              QStringLiteral("Firma o identyfikatorze 999 nie istnieje - wybierz firmę."));

    const TKsefImportedCertificate imported =
        manager->ImportPfx(Company, kCertProd, write(QStringLiteral("firma.pfx"), ksef), QStringLiteral("tajne"), QStringLiteral("jan"));
    // The caller does not pass a purpose; the import works it out from the certificate, which
    // allows digitalSignature.
    EXPECT_EQ(imported.Purpose, TKsefCertificateType::kctAuthentication);
    TKsefStoredOfflineCertificate active;
    ASSERT_TRUE(Repo.FindActiveCertificate(Company, kCertProd, TKsefCertificateType::kctAuthentication, active, true));
    EXPECT_EQ(active.CertificateDer, imported.Certificate.Der);

    // Without access data in the environment, new ones are made with the stored certificate.
    Repo.DeleteCredentials(Company, kCertProd);
    // The access data were deleted just before, so UseForLogin has to create a record, with the
    // certificate subject as subject type, and not merely change the method of an old one.
    manager->UseForLogin(Company, kCertProd, QStringLiteral("jan"));
    TKsefCredentials c;
    ASSERT_TRUE(Repo.FindCredentials(Company, kCertProd, c));
    EXPECT_EQ(c.Method, TKsefAuthMethod::kamKsefCertificate);
    EXPECT_EQ(c.SubjectType, TKsefSubjectIdentifierType::ksiCertificateSubject);
    EXPECT_EQ(c.KsefCertificate.CertificateDer, imported.Certificate.Der);
}
