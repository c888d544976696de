/*
 * Drives TJpkVatService through sending stored JPK_VAT files and reading their status, against an
 * in-process gateway that records requests and unpacks what was uploaded. SetUp builds a database
 * with one company, and AddFile and Settle then put file rows into the state a case needs,
 * bypassing generation and the gateway. A case calls the service and compares three places: the
 * returned submission, the stored row and what the gateway received. Refusals are read as message
 * texts through MessageOf and are mostly paired with a check that no request went out. The gateway
 * has to exist before the service sends anything, and the log directory is a process-wide
 * environment variable, set and removed around each test.
 */
#include "vat/jpk/uJpkVatService.h"
#include "db/testing/LogText.h"
#include "db/uSessionUser.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uLogger.h"
#include "ksef/testing/KsefTestCrypto.h"
#include "ksef/uKsefWinCrypt.h"
#include "ksef/uKsefXades.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "vat/jpk/testing/JpkFakeGateway.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettings.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <optional>

namespace {

// The revenue of the tax return of 2024 only.
class TSendCompanyData : public TNoVatCompanyData {
public:
    // The amount is written for whatever year is asked; the return value alone says whether it
    // counts. For 2025 the caller gets false with 85000.50 in AAmount and has to ignore it.
    bool TaxReturnRevenue(qint32, qint32 AYear, Currency& AAmount) override
    {
        AAmount = Currency::FromString(QStringLiteral("85000.50"));
        return AYear == 2024;
    }
};

// Answers every exchange with one status and keeps the addresses asked.
class TStatusTransport : public IJpkTransport {
public:
    // Filled before the answer is given, so a test can check both how many requests went out and
    // where to.
    QStringList Urls;
    TJpkHttpResponse Execute(const TJpkHttpRequest& ARequest) override
    {
        Urls << ARequest.Url;
        // Code 200 with a UPO is the accepted state, so one refresh through this transport settles
        // a file.
        return {200, TJpkFakeGateway::StatusBody(200, QString(), QStringLiteral("<UPO/>"))};
    }
};

// Plain ASCII, so the trip from bytes to QString and back changes nothing and the uploaded bytes
// can be compared directly with this constant.
const QByteArray kJpkFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><JPK><Naglowek>marzec</Naglowek></JPK>";

// Holds one company and a working gateway for each test. googletest builds a new fixture object
// per test, so the file counter and the gateway's recorded requests start afresh.
class JpkVatSendTest : public TTestDatabaseTest {
protected:
    // A member initialiser, so the migrations are registered during construction, ahead of the
    // CreateSchema call in SetUp.
    bool FRegistered = RegisterVatRegisterMigrations();
    TSignedInAdmin Admin;
    TTempDir Temp;
    // Optional for two reasons: SetUp can create it after the log directory is set, and a test can
    // drop it early to get the real addresses back. Declared before Service, it is destroyed after
    // it.
    std::optional<TJpkFakeGateway> Fake;
    std::unique_ptr<TJpkVatService> Service;
    int Company = 0;
    int Files = 0;

    void SetUp() override
    {
        // Set first, so that whatever the gateway and the service log from here on lands in the
        // temporary directory.
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit());
        Fake.emplace();
        // The null second argument is the transport. Requests still reach the fake gateway while
        // it exists; the status test passes a transport of its own instead.
        Service = std::make_unique<TJpkVatService>(&Db.Connection(), nullptr, std::make_shared<TSendCompanyData>());
        Service->CreateSchema();
        TCompany c;
        InitCompany(c, TCompanyKind::ckBusiness);
        c.ShortName = QStringLiteral("Kowalski");
        c.Name = QStringLiteral("Jan Kowalski Usługi");
        c.Nip = QStringLiteral("5260250274");
        c.FirstName = QStringLiteral("Jan");
        c.LastName = QStringLiteral("Kowalski");
        c.BirthDate = EncodeDate(1980, 5, 17);
        {
            // The inner braces end this session right after Save, so the test body runs as the
            // signed-in administrator and not with system rights.
            TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
            Service->VatRegister().Companies().Save(c);
        }
        // Read after Save, because the new company has its identifier only once it is stored.
        Company = c.Id;
    }
    // The variable belongs to the whole process; left set, it would point later tests at a
    // directory that goes away with this fixture.
    void TearDown() override { qunsetenv("QEV_LOG_DIRECTORY"); }

    // Stores a file for March 2026 directly in the repository, without Generate and its checks, so
    // any XML can be used. Add fills in the id, which is why the local object can be returned as
    // the stored one. Names end in a running number (_1, _2), which lets the messages that quote a
    // file name tell two files of one month apart.
    TJpkVatSubmission AddFile(TJpkVatPurpose APurpose = TJpkVatPurpose::jpFiling, const QByteArray& AXml = kJpkFile)
    {
        TJpkVatSubmission s;
        s.CompanyId = Company;
        s.Year = 2026;
        s.Month = 3;
        s.Purpose = APurpose;
        s.FileName = QStringLiteral("JPK_V7M_2026-03_5260250274_%1.xml").arg(++Files);
        s.Xml = QString::fromUtf8(AXml);
        // The digest is taken from the bytes, while the row keeps text. The two agree as long as
        // AXml is valid UTF-8.
        s.Sha256 = QString::fromLatin1(KsefSha256(AXml).toBase64());
        s.SchemaCode = QStringLiteral("JPK_V7M (3)");
        s.SchemaSha256 = s.Sha256;
        Service->Submissions().Add(s);
        return s;
    }
    // Gives a file a gateway state without any exchange. MarkSent alone leaves it at 120, in
    // verification, so only other codes need UpdateStatus, and those get a UPO as well. The
    // reference is "R" and the file id, for example R4 for file 4, which the status test finds
    // again in the address.
    void Settle(const TJpkVatSubmission& AFile, TJpkEnvironment AEnvironment, int ACode)
    {
        Service->Submissions().MarkSent(AFile.Id, AEnvironment, TJpkVatAuthMethod::jamAuthData, QStringLiteral("R%1").arg(AFile.Id),
                                        QStringLiteral("jan"));
        if (ACode != 120)
            Service->Submissions().UpdateStatus(AFile.Id, TJpkStatus{ACode, {}, {}, QStringLiteral("<UPO/>"), {}});
    }
    // A filing date in 2026 asks for the revenue of 2024, the one year TSendCompanyData answers
    // for, so the amount is 85000.50.
    TJpkAuthData Auth() { return Service->DefaultAuthData(Company, EncodeDate(2026, 4, 20)); }
    QString Log()
    {
        return TestLogText();
    }
};

} // namespace

// Follows one file from sending to acceptance: the returned object, the stored row, the unpacked
// upload, the log, and then the status that brings the UPO and locks the month.
TEST_F(JpkVatSendTest, AuthorisationDataSendTheFileAndTheStatusBringsItsUpo)
{
    const TJpkVatSubmission file = AddFile();
    const TJpkVatSubmission sent = Service->SendWithAuthData(file.Id, TJpkEnvironment::jgeProduction, Auth(), QStringLiteral("ewa"));
    EXPECT_EQ(sent.StatusCode, 120);
    EXPECT_EQ(sent.AuthMethod, TJpkVatAuthMethod::jamAuthData);
    EXPECT_EQ(sent.ReferenceNumber, QStringLiteral("REF0123456789ABCDEF"));
    EXPECT_EQ(sent.SentBy, QStringLiteral("ewa"));
    // Read with plain SQL, so the check covers what was really written and not just the object the
    // service returned. The authorisation method is kept as a number, 1 for authorisation data.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT kod_statusu, sposob_uwierzytelnienia, numer_referencyjny FROM rejestr_vat_jpk WHERE id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(file.Id);
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("kod_statusu")).AsInteger(), 120);
    EXPECT_EQ(q.FieldByName(QStringLiteral("sposob_uwierzytelnienia")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("numer_referencyjny")).AsString(), QStringLiteral("REF0123456789ABCDEF"));
    q.Close();

    const TJpkFakeUpload upload = Fake->Upload();
    // An empty Error means the gateway could unpack the upload; without this check a difference in
    // Xml below would be hard to explain.
    EXPECT_EQ(upload.Error, QString());
    EXPECT_EQ(upload.Xml, kJpkFile);
    EXPECT_TRUE(upload.AuthDataXml.contains(QStringLiteral("<podp:NIP>5260250274</podp:NIP>"))) << upload.AuthDataXml.toStdString();
    // The amount has come the whole way from TSendCompanyData through DefaultAuthData into the
    // authorisation XML, with its two decimals and a point.
    EXPECT_TRUE(upload.AuthDataXml.contains(QStringLiteral("<podp:Kwota>85000.50</podp:Kwota>")));
    EXPECT_TRUE(Log().contains(QStringLiteral("numer referencyjny REF0123456789ABCDEF")));

    // Replaces the gateway's status answers, so the next refresh moves the file from 120 to 200.
    Fake->SetStatusSequence({{200, TJpkFakeGateway::StatusBody(200, QString(), QStringLiteral("<UPO/>"))}});
    const TJpkVatSubmission accepted = Service->RefreshStatus(file.Id);
    EXPECT_EQ(accepted.StateText(), QStringLiteral("Przyjęty (UPO)"));
    EXPECT_EQ(accepted.Upo, QStringLiteral("<UPO/>"));
    // Acceptance reaches beyond the file: the VAT register of March 2026 now reports the period as
    // accepted.
    EXPECT_EQ(Service->VatRegister().PeriodLock(Company, 2026, 3), TVatPeriodLock::vplAccepted);

    // The count is taken before the refused calls, as earlier requests are already recorded. An
    // unchanged count shows that the refusal came before any exchange.
    const qsizetype requests = Fake->Requests().size();
    // The file went to production and this try names the test environment. It is refused all the
    // same: a sent file is not sent again anywhere.
    EXPECT_EQ(MessageOf([&] { Service->SendWithAuthData(file.Id, TJpkEnvironment::jgeTest, Auth(), QString()); }),
              QStringLiteral("Plik %1 został już wysłany.").arg(file.FileName));
    EXPECT_EQ(Fake->Requests().size(), requests);
    // The new file exists but was never sent, whereas 9999 is no file at all; the two get
    // different messages.
    EXPECT_EQ(MessageOf([&] { Service->RefreshStatus(AddFile().Id); }), QStringLiteral("Plik nie został wysłany."));
    EXPECT_EQ(MessageOf([&] { Service->RefreshStatus(9999); }), QStringLiteral("Plik JPK_VAT o identyfikatorze 9999 nie istnieje."));
}

// Sends a complete JPK_V7M document in place of the short constant, to show that encryption and
// packing return a real file byte for byte.
TEST_F(JpkVatSendTest, AJpkV7mFileGoesWholeUnderTheCertificateBesideTheProgram)
{
    QFile golden(QStringLiteral(":/testdata/JPK_V7M_2026-03.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray xml = golden.readAll();
    // Guards the comparison below: an empty or wrong resource could also come back unchanged and
    // prove nothing.
    ASSERT_TRUE(xml.contains("JPK_V7M"));
    const TJpkVatSubmission file = AddFile(TJpkVatPurpose::jpFiling, xml);
    EXPECT_TRUE(Service->SendWithAuthData(file.Id, TJpkEnvironment::jgeTest, Auth(), QStringLiteral("ewa")).IsSent());
    // The fake holds the private key of the certificate in "Certyfikaty": it unwrapped the key and got the file back.
    const TJpkFakeUpload upload = Fake->Upload();
    EXPECT_EQ(upload.Error, QString());
    // The unwrapped symmetric key has 32 bytes, that is 256 bits.
    EXPECT_EQ(upload.Key.size(), 32);
    EXPECT_EQ(upload.Xml, xml);
}

TEST_F(JpkVatSendTest, AnExpiredCertificateIsRefusedWithItsDateAndNothingGoes)
{
    TKsefTestCertificateRequest old;
    old.Subject = QStringLiteral("CN=Ministerstwo Finansow JPK (stary)");
    // Offsets in seconds from now: valid from 800 days ago until 30 days ago, so the certificate
    // has expired whenever the test runs.
    old.ValidFromSeconds = -3600L * 24 * 800;
    old.ValidToSeconds = -3600L * 24 * 30;
    // Replaces the certificate for the test environment in the folder the service reads. Truncate
    // makes sure no bytes of a longer old certificate stay behind the new one.
    QFile f(QDir(Fake->CertificateFolder()).filePath(QStringLiteral("JPK_TEST.cer")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(KsefTestMakeCertificate(old).CertificateDer);
    // Closing flushes the certificate to disk; the service reads the file by its path during the
    // send.
    f.close();
    const TJpkVatSubmission file = AddFile();
    // The end of validity is computed in UTC and shown as a local date, since the message gives
    // the user's local day.
    const QString date = QDateTime::currentDateTimeUtc().addDays(-30).toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(MessageOf([&] { Service->SendWithAuthData(file.Id, TJpkEnvironment::jgeTest, Auth(), QString()); }),
              QStringLiteral("Certyfikat klucza publicznego MF wygasł %1. Umieść aktualny certyfikat Ministerstwa Finansów (JPK_PROD.cer, "
                             "JPK_TEST.cer) w folderze \"Certyfikaty\" obok programu.")
                  .arg(date));
    EXPECT_TRUE(Fake->Requests().isEmpty());
    // The row is read again from the database: a refused send must leave the file unsent there
    // too, so that it can go once the certificate is replaced.
    TJpkVatSubmission stored;
    ASSERT_TRUE(Service->Submissions().FindById(file.Id, stored));
    EXPECT_FALSE(stored.IsSent());
}

// Walks one month through the order rules for production: a file in verification holds back the
// next, an accepted filing allows only corrections, and a correction older than an accepted one is
// out of date. Each step builds on the states left by the one before, so the order of the blocks
// matters.
TEST_F(JpkVatSendTest, ProductionFilesOfAMonthKeepTheirOrderAndTestFilesPassAside)
{
    const TJpkVatSubmission first = AddFile();
    const TJpkVatSubmission second = AddFile();
    Settle(first, TJpkEnvironment::jgeProduction, 120);
    // A test file in verification blocks nothing; a production one blocks the month's other production files.
    const TJpkVatSubmission inTest = AddFile();
    Settle(inTest, TJpkEnvironment::jgeTest, 120);
    EXPECT_EQ(MessageOf([&] { Service->SendWithAuthData(second.Id, TJpkEnvironment::jgeProduction, Auth(), QString()); }),
              QStringLiteral("Plik %1 za ten okres jest jeszcze weryfikowany przez MF - sprawdź jego stan przed wysłaniem kolejnego.")
                  .arg(first.FileName));
    // The same second file is now refused for another reason: its month is no longer waiting but
    // already has an accepted filing.
    Service->Submissions().UpdateStatus(first.Id, TJpkStatus{200, {}, {}, QStringLiteral("<UPO/>"), {}});

    EXPECT_EQ(MessageOf([&] { Service->SendWithAuthData(second.Id, TJpkEnvironment::jgeProduction, Auth(), QString()); }),
              QStringLiteral("Za ten okres przyjęto już plik JPK_VAT - wygeneruj korektę."));
    EXPECT_TRUE(Fake->Requests().isEmpty());
    // The file refused twice for production goes to the test environment, because the production
    // history does not bind test sends.
    EXPECT_EQ(Service->SendWithAuthData(second.Id, TJpkEnvironment::jgeTest, Auth(), QString()).Environment, TJpkEnvironment::jgeTest);
    EXPECT_EQ(Fake->Upload().Error, QString());

    const TJpkVatSubmission older = AddFile(TJpkVatPurpose::jpCorrection);
    const TJpkVatSubmission newer = AddFile(TJpkVatPurpose::jpCorrection);
    // Accepts the correction that was added later, which makes the one added before it outdated. A
    // correction added after it, latest below, may go.
    Settle(newer, TJpkEnvironment::jgeProduction, 200);
    EXPECT_EQ(MessageOf([&] { Service->SendWithAuthData(older.Id, TJpkEnvironment::jgeProduction, Auth(), QString()); }),
              QStringLiteral("Plik jest starszy niż przyjęta już korekta - wygeneruj plik ponownie."));
    const TJpkVatSubmission latest = AddFile(TJpkVatPurpose::jpCorrection);
    EXPECT_TRUE(Service->SendWithAuthData(latest.Id, TJpkEnvironment::jgeProduction, Auth(), QString()).IsSent());

    // Incomplete authorisation data stop before any package is built.
    const TJpkVatSubmission other = AddFile(TJpkVatPurpose::jpCorrection);
    // Taken from complete data with one field emptied, so the message can only concern the birth
    // date; 0 is the empty date.
    TJpkAuthData bad = Auth();
    bad.BirthDate = 0;
    // Two sends have already succeeded here, so the check compares counts and does not expect an
    // empty list.
    const qsizetype requests = Fake->Requests().size();
    EXPECT_EQ(MessageOf([&] { Service->SendWithAuthData(other.Id, TJpkEnvironment::jgeTest, bad, QString()); }),
              QStringLiteral("Dane autoryzujące: podaj datę urodzenia."));
    EXPECT_EQ(Fake->Requests().size(), requests);
}

// Signs with a certificate from the program's side and lets the gateway examine the signature.
TEST_F(JpkVatSendTest, QualifiedSignatureIsCheckedByTheGateway)
{
    // The file 9999 does not exist either, yet the message is about the certificate: the missing
    // certificate is noticed before the file is looked up.
    EXPECT_EQ(MessageOf([&] { Service->SendWithSignature(9999, TJpkEnvironment::jgeTest, nullptr, QString()); }),
              QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego."));
    const TJpkVatSubmission file = AddFile();
    const TJpkVatSubmission sent =
        Service->SendWithSignature(file.Id, TJpkEnvironment::jgeTest, TJpkTestSigner::Create(true), QStringLiteral("ewa"));
    EXPECT_EQ(sent.AuthMethod, TJpkVatAuthMethod::jamQualifiedSignature);
    const TJpkFakeUpload upload = Fake->Upload();
    EXPECT_EQ(upload.Error, QString());
    // Three separate findings: a signature is present, its digest fits the signed content, and the
    // signature itself verifies. A failure therefore shows which step went wrong.
    EXPECT_TRUE(upload.Signed);
    EXPECT_TRUE(upload.DigestMatches);
    EXPECT_TRUE(upload.SignatureVerifies) << upload.SignatureError.toStdString();
    // A signature takes the place of authorisation data; a send carries one or the other.
    EXPECT_TRUE(upload.AuthDataXml.isEmpty());
}

// Covers signing outside the program, which takes two calls: PrepareExternalSignature hands out
// the metadata and keeps the preparation in memory, and SendExternallySigned has to bring back
// that same text with a signature added. The key is not stored, so the second call depends on the
// first within one session.
TEST_F(JpkVatSendTest, OutsideSignatureBelongsToItsPreparation)
{
    const TJpkVatSubmission file = AddFile();
    const auto send = [&](const QString& AText) {
        return MessageOf([&] { Service->SendExternallySigned(file.Id, TJpkEnvironment::jgeTest, AText, QStringLiteral("ewa")); });
    };
    // An empty Signature element in the XML signature namespace is enough for the steps tested
    // here.
    const QString signature = QStringLiteral("<ds:Signature xmlns:ds=\"") + QLatin1String(XadesDsNamespace) + QStringLiteral("\"/>");
    EXPECT_EQ(send(signature),
              QStringLiteral("Najpierw przygotuj metadane do podpisu - klucz szyfrujący nie jest zapisywany, więc podpisany plik musi "
                             "pochodzić z tej samej sesji programu."));
    const QString firstText = Service->PrepareExternalSignature(file.Id, TJpkEnvironment::jgeTest);
    // Preparing again replaces the earlier preparation of the same file, so from here on only
    // secondText can be sent.
    const QString secondText = Service->PrepareExternalSignature(file.Id, TJpkEnvironment::jgeTest);
    const auto signedText = [&](const QString& AText) {
        QString t = AText;
        // Inserts the signature just before the closing tag and leaves the rest of the text as it
        // was, so the service can recognise its own metadata.
        return t.replace(QStringLiteral("</InitUpload>"), signature + QStringLiteral("</InitUpload>"));
    };
    EXPECT_EQ(send(signedText(firstText)), QStringLiteral("Podpisany plik metadanych nie dotyczy przygotowanej wysyłki."));
    EXPECT_EQ(send(secondText), QStringLiteral("Plik metadanych nie zawiera podpisu."));
    // Neither refused text used up the preparation, so the user can still come back with the right
    // file.
    EXPECT_TRUE(Service->HasPendingSignature(file.Id));
    EXPECT_TRUE(Fake->Requests().isEmpty());

    const TJpkVatSubmission sent = Service->SendExternallySigned(file.Id, TJpkEnvironment::jgeTest, signedText(secondText), QString());
    EXPECT_EQ(sent.AuthMethod, TJpkVatAuthMethod::jamExternalSignature);
    EXPECT_FALSE(Service->HasPendingSignature(file.Id));
    // The signed text is passed on byte for byte. Writing the XML anew could change the signed
    // content and break a real signature.
    EXPECT_EQ(Fake->InitUploadBody(), signedText(secondText).toUtf8());
    EXPECT_EQ(Fake->Upload().Error, QString());
    EXPECT_EQ(Fake->Upload().Xml, kJpkFile);

    // A failed upload leaves the file unsent and the preparation gone.
    const TJpkVatSubmission next = AddFile();
    const QString text = signedText(Service->PrepareExternalSignature(next.Id, TJpkEnvironment::jgeTest));
    // The HTTP status is 400 while the body carries code 403; the message below quotes the code
    // from the body, together with the operation's name.
    Fake->FailNext(QStringLiteral("InitUploadSigned"), {400, TJpkFakeGateway::ErrorBody(QStringLiteral("zły podpis"), 403, QString(), {})});
    EXPECT_EQ(MessageOf([&] { Service->SendExternallySigned(next.Id, TJpkEnvironment::jgeTest, text, QString()); }),
              QStringLiteral("Bramka JPK odrzuciła żądanie (InitUploadSigned): zły podpis (kod 403)"));
    EXPECT_FALSE(Service->HasPendingSignature(next.Id));
    TJpkVatSubmission stored;
    ASSERT_TRUE(Service->Submissions().FindById(next.Id, stored));
    EXPECT_FALSE(stored.IsSent());
}

// Tries each operation that reaches the gateway as a user who may view and edit but not send.
TEST_F(JpkVatSendTest, EveryGatewayOperationNeedsTheSendRight)
{
    // Both files are made while the administrator is still signed in, so the calls below test the
    // send right and not the setup.
    const TJpkVatSubmission file = AddFile();
    const TJpkVatSubmission sent = AddFile();
    Settle(sent, TJpkEnvironment::jgeTest, 120);
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("JPK_VAT:podglad"), QStringLiteral("JPK_VAT:edycja")});
    const QString refusal = NoPermissionMessage(TUserPermission::upSend);
    const auto signer = TJpkTestSigner::Create(false);
    // Several calls are wrong in other ways too: the third has neither a certificate nor an
    // existing file, and the fifth has no preparation. They still give the permission message, so
    // the right is checked before the arguments.
    const QList<std::function<void()>> calls = {
        [&] { Service->SendWithAuthData(file.Id, TJpkEnvironment::jgeTest, Auth(), QString()); },
        [&] { Service->SendWithSignature(file.Id, TJpkEnvironment::jgeTest, signer, QString()); },
        [&] { Service->SendWithSignature(9999, TJpkEnvironment::jgeTest, nullptr, QString()); },
        [&] { Service->PrepareExternalSignature(file.Id, TJpkEnvironment::jgeTest); },
        [&] { Service->SendExternallySigned(file.Id, TJpkEnvironment::jgeTest, QStringLiteral("<x/>"), QString()); },
        [&] { Service->RefreshStatus(sent.Id); },
    };
    // The index is printed on failure, since the messages alone would not tell which call
    // differed.
    for (int i = 0; i < calls.size(); ++i)
        EXPECT_EQ(MessageOf(calls[i]), refusal) << i;
    EXPECT_TRUE(Fake->Requests().isEmpty());
    // The certificate must not be used for a refused send, not even before the first request.
    EXPECT_EQ(signer->Signatures(), 0);
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("JPK_VAT:wysylanie")});
    EXPECT_TRUE(Service->SendWithAuthData(file.Id, TJpkEnvironment::jgeTest, Auth(), QString()).IsSent());
}

// Covers the awkward moment after the gateway has taken the file but the database cannot record
// it. The reference must then reach the user and the log, since the row will not hold it.
TEST_F(JpkVatSendTest, AReferenceTheDatabaseCannotTakeIsLoggedAndNamed)
{
    const TJpkVatSubmission file = AddFile();
    // In SQLite this makes writes on the connection fail while reads still work. The service can
    // therefore load the file and send it, and fails only when it stores the result.
    TDbQuery(Db.Connection(), QStringLiteral("PRAGMA query_only = ON")).ExecSQL();
    const QString message = MessageOf([&] { Service->SendWithAuthData(file.Id, TJpkEnvironment::jgeTest, Auth(), QString()); });
    // Switched back before the checks, so that later work on this connection can write again.
    TDbQuery(Db.Connection(), QStringLiteral("PRAGMA query_only = OFF")).ExecSQL();
    // Only the start is compared, because the end of the message is the database's own error text.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Plik wysłano do Ministerstwa Finansów (numer referencyjny REF0123456789ABCDEF), ale nie "
                                                  "zapisano tego w bazie: ")))
        << message.toStdString();
    // The closing request was made, so the failure came after the whole upload and not in the
    // middle of it.
    EXPECT_FALSE(Fake->FinishUploadBody().isEmpty());
    const QString log = Log();
    // Two things are logged: the send with its environment and reference, and then the full
    // message shown to the user.
    EXPECT_TRUE(log.contains(QStringLiteral("wysłano do MF (TEST), numer referencyjny REF0123456789ABCDEF"))) << log.toStdString();
    EXPECT_TRUE(log.contains(message));
    TJpkVatSubmission stored;
    ASSERT_TRUE(Service->Submissions().FindById(file.Id, stored));
    EXPECT_FALSE(stored.IsSent());
}

// Checks that a refresh uses the environment stored with the file, as RefreshStatus takes only the
// id.
TEST_F(JpkVatSendTest, StatusAsksTheEnvironmentTheFileWentTo)
{
    const TJpkVatSubmission file = AddFile();
    Settle(file, TJpkEnvironment::jgeTest, 120);
    Fake.reset(); // the real addresses again, answered by the transport
    const auto transport = std::make_shared<TStatusTransport>();
    // A second service on the same database, because the transport is given in the constructor. It
    // finds the file that the fixture's service marked as sent.
    TJpkVatService service(&Db.Connection(), transport, std::make_shared<TSendCompanyData>());
    EXPECT_TRUE(service.RefreshStatus(file.Id).IsAccepted());
    // Stops the test here if no request was made, as reading the first element of an empty list
    // would fail.
    ASSERT_EQ(transport->Urls.size(), 1);
    EXPECT_EQ(transport->Urls[0], QStringLiteral("https://test-e-dokumenty.mf.gov.pl/api/Storage/Status/R%1").arg(file.Id));
}

// Shows where the authorisation data come from: the company's record, the tax return, or an amount
// kept in the send settings.
TEST_F(JpkVatSendTest, AuthorisationDataDefaults)
{
    // The revenue asked for is that of two years before the filing: 2026 gives 2024. An empty date
    // counts as today.
    EXPECT_EQ(TJpkVatService::AuthRevenueYear(EncodeDate(2026, 3, 15)), 2024);
    EXPECT_EQ(TJpkVatService::AuthRevenueYear(0), QDate::currentDate().year() - 2);
    const TJpkAuthData d = Service->DefaultAuthData(Company, EncodeDate(2026, 3, 15));
    EXPECT_EQ(d.Nip, QStringLiteral("5260250274"));
    EXPECT_EQ(d.FirstName, QStringLiteral("Jan"));
    EXPECT_EQ(d.LastName, QStringLiteral("Kowalski"));
    EXPECT_EQ(d.BirthDate, EncodeDate(1980, 5, 17));
    EXPECT_EQ(d.Amount, Currency::FromString(QStringLiteral("85000.50")));
    // A company that does not exist gives empty data, not an error.
    EXPECT_EQ(Service->DefaultAuthData(Company + 100, 0).Nip, QString());

    TJpkSendSettings settings = TJpkSendSettings::Defaults(Company);
    settings.RevenueYear = 2024;
    settings.Revenue = Currency::FromString(QStringLiteral("91000"));
    // The filing in 2026 needs the revenue of 2024. The settings hold 91000 for that year, and it
    // goes before the 85000.50 of the tax return.
    EXPECT_EQ(Service->AuthDataFor(Company, settings, EncodeDate(2026, 6, 1)).Amount, settings.Revenue);
    // A filing in 2027 needs 2025. The settings are for 2024 and the tax return has no answer for
    // 2025, so the amount is zero and not a figure from the wrong year.
    EXPECT_EQ(Service->AuthDataFor(Company, settings, EncodeDate(2027, 6, 1)).Amount, Currency());
}
