/*
 * Drives the window that sends a payer's declaration, and the functions behind it, against a fake
 * gateway. A request with the person's XML goes into the form, its panel prepares the chosen way
 * of signing, and a successful send leaves a history row with the gateway's reference. A later
 * refresh uses that row to ask for the receipt and stores it once it matches both the reference
 * and the payer. The tests compare what the gateway received, what the history holds and what the
 * log says, because a failure between these steps must not lose a reference or record a foreign
 * receipt.
 */
#include "efiling/uPelvanEDeclarations.h"

#include "db/testing/LogText.h"
#include "db/testing/RightsProbe.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "db/uLogger.h"
#include "efiling/testing/EDeclarationFakeServer.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"
#include "users/uUsers.h"
#include "vat/jpk/testing/JpkFakeGateway.h"
#include "platform/testing/MessageOf.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The placeholder takes the person's PESEL. Two documents that differ just in this number are what
// the signed-file test uses to tell the right person's file from someone else's.
const QString kPit11 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Deklaracja xmlns=\"http://crd.gov.pl/wzor/2024/11/04/13533/\">\n"
                                      "  <Naglowek><Rok>2025</Rok></Naglowek>\n  <Podatnik><PESEL>%1</PESEL></Podatnik>\n</Deklaracja>\n");

// The first name holds two given names with blanks around them, so the test of the sent document
// can show that one name without blanks goes out. The birth date matters as well: authorisation
// data without it are refused.
TCompany PayerCompany()
{
    TCompany c;
    InitCompany(c, TCompanyKind::ckBusiness);
    c.ShortName = QStringLiteral("Kowalski");
    c.Name = QStringLiteral("Jan Kowalski Usługi");
    c.Nip = QStringLiteral("5260250274");
    c.FirstName = QStringLiteral(" Jan Maria ");
    c.LastName = QStringLiteral("Kowalski");
    c.BirthDate = EncodeDate(1980, 5, 17);
    return c;
}

// No schema code is set here, so the one found later in the history row was determined while
// sending.
TPelvanSendRequest Pit11Request(int ACompany, const QString& APesel = QStringLiteral("80051712345"))
{
    TPelvanSendRequest r;
    r.CompanyId = ACompany;
    r.Document = QStringLiteral("PIT-11");
    r.Year = 2025;
    r.PersonId = 3;
    r.PersonName = QStringLiteral("Anna Nowak");
    r.Xml = kPit11.arg(APesel);
    return r;
}

// The order of members matters: the database comes before the repository that points to its
// connection, and the migrations are registered before the constructor creates the schema. The
// company is saved there too, before a request reads its Id.
struct TPelvanContext {
    TSignedInAdmin SignedIn;
    TTestDatabase Db;
    bool Registered = RegisterPayerSendMigrations();
    TPayerSendRepository Sends{&Db.Connection()};
    TCompany Company = PayerCompany();
    TPelvanContext()
    {
        Sends.CreateSchema();
        TCompanyRepository(&Db.Connection()).Save(Company);
    }
};

// The form receives a raw pointer to the repository inside the context. Handing the shared context
// over together with the form keeps the database alive as long as the sample needs it.
TAppWindowSample PelvanWindowSample()
{
    auto context = std::make_shared<TPelvanContext>();
    auto form = std::make_unique<TfrmPelvanEDeclarationSend>(nullptr, &context->Sends, context->Company, Pit11Request(context->Company.Id),
                                                             QStringLiteral("jan"), true);
    return AppWindowSample(std::move(form), context);
}

class PelvanEDeclarationsTest : public ::testing::Test {
protected:
    // Sends the log to this test's own folder, so Log() can be searched for what must and must not
    // be written. TearDown() removes the variable, as the folder belongs to this fixture and means
    // nothing to later tests.
    void SetUp() override { qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit()); }
    void TearDown() override { qunsetenv("QEV_LOG_DIRECTORY"); }
    TTempDir Temp;
    TPelvanContext C;
    TEDeclarationFakeServer Fake;
    std::unique_ptr<TfrmPelvanEDeclarationSend> Open(const TPelvanSendRequest& ARequest, bool ACanSend = true)
    {
        auto form = std::make_unique<TfrmPelvanEDeclarationSend>(nullptr, &C.Sends, C.Company, ARequest, QStringLiteral("jan"), ACanSend);
        // Replaces the confirmation dialog, which would otherwise wait for a user. It agrees and
        // keeps the question, so a test can check both that it was asked and how it was worded.
        // The lambda holds the fixture, so the form must not outlive it.
        form->ConfirmFunc = [this](const QString& AQuestion) {
            Questions << AQuestion;
            return true;
        };
        return form;
    }
    QString Log()
    {
        return TestLogText();
    }
    QStringList Questions;
};

} // namespace

ARDENO_APP_WINDOW(PelvanEDeclarationSend, [] { return PelvanWindowSample(); });

TEST_F(PelvanEDeclarationsTest, PanelOffersProductionAndPreparesEachWay)
{
    auto form = Open(Pit11Request(C.Company.Id), false);
    TEDeclarationSendControls* panel = form->SendControls();
    EXPECT_EQ(panel->Environments(), QList<TEDeclarationEnvironment>{TEDeclarationEnvironment::edeProduction});
    EXPECT_EQ(panel->EnvironmentCombo()->count(), 1);
    EXPECT_EQ(panel->Environment(), TEDeclarationEnvironment::edeProduction);
    // With nothing selected in the list the panel still answers with production, the one
    // environment it offers, rather than with a value taken from a missing entry.
    panel->EnvironmentCombo()->setCurrentIndex(-1);
    EXPECT_EQ(panel->Environment(), TEDeclarationEnvironment::edeProduction);
    EXPECT_FALSE(panel->AuthAmountEdit()->isHidden());
    EXPECT_TRUE(panel->CertificateCombo()->isHidden());
    EXPECT_FALSE(form->SendButton()->isEnabled());
    EXPECT_EQ(form->StatusText(), NoPermissionMessage(TUserPermission::upSend));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Brak uprawnienia „Wysyłka” do tej funkcji - "))) << form->StatusText().toStdString();

    IKsefSignerPtr signer;
    QString signedXml, how, error;
    // The disabled button is not the sole guard: Prepare() checks the right itself and gives the
    // same reason, so another caller cannot get past it.
    EXPECT_FALSE(panel->Prepare(signer, signedXml, how, error));
    EXPECT_EQ(error, NoPermissionMessage(TUserPermission::upSend));

    panel->SetCanSend(true);
    // The amount is shown grouped and with two decimals: 12345.6 becomes 12 345,60. The document
    // sent to the gateway uses a different format, a dot and no grouping.
    panel->SetAuthAmount(Currency::FromString(QStringLiteral("12345.6")));
    ASSERT_TRUE(panel->Prepare(signer, signedXml, how, error));
    EXPECT_EQ(how, QStringLiteral("z danymi autoryzującymi (przychód 12 345,60 zł)"));

    // Set in code: the controls change, no hint; chosen in the list: the hint.
    form->SetStatus(QString());
    panel->SetMethod(TEDeclarationSendMethod::esmSignedFile);
    EXPECT_TRUE(panel->AuthAmountEdit()->isHidden());
    EXPECT_EQ(form->StatusText(), QString());
    panel->MethodCombo()->setCurrentIndex(0);
    EXPECT_EQ(form->StatusText(), TEDeclarationSendControls::MethodHint(TEDeclarationSendMethod::esmAuthData));

    panel->SetMethod(TEDeclarationSendMethod::esmSignedFile);
    int asked = 0;
    // The file picker is a replaceable function, which lets the test answer for the user. The
    // counter shows that Prepare() opens it once, and that choosing the method alone does not.
    EDeclarationOpenFileFunc() = [&](QWidget*, const QString& ATitle, const QString& AFilter) {
        ++asked;
        EXPECT_EQ(ATitle, QStringLiteral("PIT-11 za 2025 r. - Anna Nowak podpisany poza programem (podpis kwalifikowany, XAdES)"));
        EXPECT_EQ(AFilter, QStringLiteral("Dokument podpisany (*.xml)"));
        return QString();
    };
    EXPECT_FALSE(panel->Prepare(signer, signedXml, how, error));
    // An empty error together with false means that the user gave up. A caller can therefore stay
    // silent here and show a message for real failures.
    EXPECT_EQ(error, QString()); // cancelled
    const QString big = Temp.FilePath(QStringLiteral("big.xml"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit, with no XML inside. The message about size shows that the length is
    // checked before the content is looked at.
    f.resize(EDeclarationMaxSignedFileBytes + 1);
    f.close();
    EDeclarationOpenFileFunc() = [&](QWidget*, const QString&, const QString&) { return big; };
    EXPECT_FALSE(panel->Prepare(signer, signedXml, how, error));
    EXPECT_EQ(error, QStringLiteral("Plik podpisany jest większy niż 20 MB - to nie jest podpisana deklaracja."));
    // A device that never ends and a FIFO that never opens are refused at once.
    const QString fifo = Temp.FilePath(QStringLiteral("kolejka.xml"));
    // The FIFO has no writer, so an ordinary blocking open for reading would hang the test instead
    // of failing it. A size limit would not help either, as neither a FIFO nor a device reports
    // the length of what can be read from it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& notAFile : {QStringLiteral("/dev/zero"), fifo}) {
        EDeclarationOpenFileFunc() = [&](QWidget*, const QString&, const QString&) { return notAFile; };
        EXPECT_FALSE(panel->Prepare(signer, signedXml, how, error));
        EXPECT_EQ(error, QStringLiteral("Nie można odczytać pliku %1: to nie jest zwykły plik").arg(notAFile));
    }
    // The lambdas above refer to local variables of this test. Putting the normal dialog back
    // keeps later tests from calling into variables that no longer exist.
    EDeclarationOpenFileFunc() = [](QWidget* AOwner, const QString& ATitle, const QString& AFilter) {
        return QFileDialog::getOpenFileName(AOwner, ATitle, QString(), AFilter);
    };
    EXPECT_EQ(asked, 1);

    const auto testSigner = TJpkTestSigner::Create(false);
    // Takes the place of the certificate choice. Prepare() must hand out this same signer object
    // and name its certificate in the description of the method.
    panel->SignerFunc = [&] { return IKsefSignerPtr(testSigner); };
    panel->SetMethod(TEDeclarationSendMethod::esmSignature);
    ASSERT_TRUE(panel->Prepare(signer, signedXml, how, error)) << error.toStdString();
    EXPECT_EQ(signer, testSigner);
    EXPECT_EQ(how, QStringLiteral("z podpisem kwalifikowanym (") + testSigner->Certificate().DisplayName + u')');
}

TEST_F(PelvanEDeclarationsTest, AuthorisationDataOfTheCompanyGoWithTheFirstNameOnly)
{
    auto form = Open(Pit11Request(C.Company.Id));
    EXPECT_TRUE(form->SendButton()->isEnabled());
    EXPECT_TRUE(form->AuthDataLabel()->text().startsWith(QStringLiteral("Dane autoryzujące płatnika (dane firmy): NIP 526-025-02-74, Jan Kowalski, "
                                                                         "data urodzenia ")))
        << form->AuthDataLabel()->text().toStdString();
    form->SendControls()->SetAuthAmount(Currency::FromString(QStringLiteral("50000")));
    // A key press reaches the default button only in an active window, so the form is shown,
    // activated and waited for before the key is sent.
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->SendControls()->MethodCombo()->setFocus();
    // The focus is in the list, so this also proves that the list does not swallow Return. One
    // recorded question means that the key started a single send.
    QTest::keyClick(form->SendControls()->MethodCombo(), Qt::Key_Return); // the default button
    ASSERT_EQ(Questions.size(), 1) << form->StatusText().toStdString();
    EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Wysłać PIT-11 za 2025 r. - Anna Nowak przez e-Deklaracje (Produkcyjne (")));
    EXPECT_EQ(form->result(), mrOk);
    ASSERT_EQ(Fake.Calls().size(), 1);
    const QString sent = QString::fromUtf8(Fake.Calls()[0].Document);
    EXPECT_TRUE(sent.contains(QStringLiteral("<podp:ImiePierwsze>Jan</podp:ImiePierwsze>"))) << sent.toStdString();
    // The panel was given 50000 and the document carries 50000.00, the form with a dot and two
    // decimals.
    EXPECT_TRUE(sent.contains(QStringLiteral("<podp:Kwota>50000.00</podp:Kwota>")));

    const TPayerSends rows = C.Sends.GetSends(C.Company.Id, 2025);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].ReferenceId, QStringLiteral("REF-E-DEKL-0001"));
    // The request names just the document; the schema code comes from the program's own form for
    // it.
    EXPECT_EQ(rows[0].SchemaCode, QStringLiteral("PIT-11 (29)"));
    EXPECT_EQ(rows[0].Environment, QStringLiteral("PROD"));
    EXPECT_EQ(rows[0].PersonId, 3);
    EXPECT_EQ(rows[0].SentBy, QStringLiteral("jan"));
    // The form keeps the stored record with its database id, so the caller can find the row again
    // after the window has closed.
    EXPECT_EQ(form->Sent().Id, rows[0].Id);
    EXPECT_FALSE(Log().contains(QStringLiteral("Kowalski"))); // authorisation data never reach the log
    EXPECT_TRUE(Log().contains(QStringLiteral("numer referencyjny REF-E-DEKL-0001")));
}

TEST_F(PelvanEDeclarationsTest, WithoutAFormOrWithSomeoneElsesFileNothingIsSent)
{
    TPelvanSendRequest unknown = Pit11Request(C.Company.Id);
    unknown.Document = QStringLiteral("PIT-99");
    auto blocked = Open(unknown);
    EXPECT_FALSE(blocked->SendButton()->isEnabled());
    // A document without a known form is stopped when the window opens, before a method is chosen
    // or a file is asked for.
    EXPECT_EQ(blocked->StatusText(), QStringLiteral("Wysyłka wstrzymana. Program nie ma wzoru dokumentu PIT-99."));

    const auto signer = TJpkTestSigner::Create(true);
    const TDateTime when = EncodeDateTime(2026, 2, 10, 9, 0, 0, 0);
    // A properly signed PIT-11 with a different PESEL. The document type and the signature fit, so
    // the refusal below rests on comparing the content with the request.
    const QString someoneElse = EDeclarationSignXades(kPit11.arg(QStringLiteral("99010112345")), signer, when);
    auto form = Open(Pit11Request(C.Company.Id));
    form->SendControls()->SetMethod(TEDeclarationSendMethod::esmSignedFile);
    // Supplies the text of the signed file directly, which skips the file picker and the reading
    // from disk.
    form->SendControls()->SignedFileFunc = [&] { return someoneElse; };
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybrany plik podpisany nie zawiera dokumentu PIT-11."));
    EXPECT_TRUE(Fake.Calls().isEmpty());

    // The person's own file, re-indented by the signing tool, goes.
    QString own = EDeclarationSignXades(kPit11.arg(QStringLiteral("80051712345")), signer, when);
    form->SendControls()->SignedFileFunc = [&] { return own; };
    EXPECT_TRUE(form->Send()) << form->StatusText().toStdString();
    ASSERT_EQ(Fake.Calls().size(), 1);
    EXPECT_EQ(Fake.Calls()[0].Operation, QStringLiteral("sendDocument"));
    // The bytes must go out exactly as signed. Writing the XML anew, even with equal meaning,
    // could invalidate the signature.
    EXPECT_EQ(Fake.Calls()[0].Document, own.toUtf8());
}

TEST_F(PelvanEDeclarationsTest, SendingAndStatusRefusalsAndTheLostReference)
{
    TPayerSend sent;
    const TPelvanSendRequest request = Pit11Request(C.Company.Id);
    const TJpkAuthData auth = CompanyAuthData(C.Company, Currency());
    // Returns the text of the EPayerSendError, or an empty string when the send succeeds; a
    // comparison with QString() below therefore means success. The record sent is filled on the
    // way and is what the refreshes start from. No signer and no signed file are passed, so only
    // authorisation data can succeed.
    const auto send = [&](TEDeclarationSendMethod AMethod, const TJpkAuthData& AAuth, const TPelvanSendRequest& ARequest) {
        return MessageOf<EPayerSendError>([&] {
            SendPayerDeclaration(sent, &C.Sends, ARequest, TEDeclarationEnvironment::edeTest, AMethod, AAuth, nullptr, QString(),
                                 QStringLiteral("jan"), nullptr);
        });
    };
    TJpkAuthData noBirth = auth;
    // Zero counts as a missing date. The rest of the data is complete, so the message can name
    // this one field.
    noBirth.BirthDate = 0;
    EXPECT_EQ(send(TEDeclarationSendMethod::esmAuthData, noBirth, request),
              QStringLiteral("Dane autoryzujące: podaj datę urodzenia. Dane autoryzujące - imię, nazwisko i data urodzenia właściciela w danych "
                             "firmy (tylko płatnik będący osobą fizyczną)."));
    EXPECT_EQ(send(TEDeclarationSendMethod::esmSignature, auth, request), QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego."));
    TPelvanSendRequest empty = request;
    // Blanks count as no document, so a plain test for an empty string would not be enough.
    empty.Xml = QStringLiteral("  ");
    EXPECT_EQ(send(TEDeclarationSendMethod::esmAuthData, auth, empty), QStringLiteral("Brak dokumentu do wysłania."));
    Fake.SetSendAnswer({411, QString(), QString(), QString()});
    EXPECT_EQ(send(TEDeclarationSendMethod::esmAuthData, auth, request),
              QStringLiteral("Bramka e-Deklaracje nie przyjęła dokumentu: W systemie jest już złożony dokument z takim identyfikatorem podatkowym "
                             "(kod 411) - PIT-11 już złożono, wyślij korektę"));
    // Neither the local refusals nor the gateway's code 411 left a row: the history holds
    // documents that received a reference. Year 0 looks through all years.
    EXPECT_TRUE(C.Sends.GetSends(C.Company.Id, 0).isEmpty());

    Fake.SetSendAnswer({301, QString(), QStringLiteral("REF-LOST"), QString()});
    // Makes SQLite refuse writes while reads still work. The gateway accepts the document and then
    // the history row cannot be stored, the one case where a sent declaration could go unnoticed.
    // The message and the log must both carry the reference, because no row does. The setting is
    // taken back before the first check, so a failure cannot leave the database read-only.
    TDbQuery(C.Db.Connection(), QStringLiteral("PRAGMA query_only = ON")).ExecSQL();
    const QString lost = send(TEDeclarationSendMethod::esmAuthData, auth, request);
    TDbQuery(C.Db.Connection(), QStringLiteral("PRAGMA query_only = OFF")).ExecSQL();
    EXPECT_TRUE(lost.startsWith(QStringLiteral("Dokument wysłano do e-Deklaracji (numer referencyjny REF-LOST), ale nie zapisano tego w historii "
                                               "wysyłek: ")))
        << lost.toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("numer referencyjny REF-LOST")));

    Fake.SetSendAnswer({301, QString(), QStringLiteral("REF-OK"), QString()});
    ASSERT_EQ(send(TEDeclarationSendMethod::esmAuthData, auth, request), QString());
    // The gateway reports success, but the receipt names another reference. The refresh must throw
    // and leave the stored row at 301 without a receipt, so that the state can be asked for again
    // later.
    Fake.SetUpoAnswer({200, QString(), QString(), TEDeclarationFakeServer::Upo(QStringLiteral("INNY"))});
    TPayerSend refreshed;
    try {
        RefreshPayerSendStatus(refreshed, &C.Sends, sent, nullptr);
        ADD_FAILURE();
    } catch (const EPayerSendError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("UPO z bramki e-Deklaracje nie dotyczy dokumentu REF-OK - sprawdź stan później."));
    }
    TPayerSend stored;
    ASSERT_TRUE(C.Sends.FindSend(sent.Id, stored));
    EXPECT_EQ(stored.Status, 301);
    EXPECT_TRUE(stored.Upo.isEmpty());
    // A receipt of this reference for another taxpayer is no proof of this payer's declaration.
    QString otherPayer = TEDeclarationFakeServer::Upo(QStringLiteral("REF-OK"));
    // The reference is right this time and just the taxpayer number differs, so nothing but the
    // comparison with the payer's own NIP can refuse this receipt.
    otherPayer.replace(QStringLiteral("</NumerReferencyjny>"), QStringLiteral("</NumerReferencyjny><NIP1>1234563218</NIP1>"));
    Fake.SetUpoAnswer({200, QString(), QString(), otherPayer});
    try {
        RefreshPayerSendStatus(refreshed, &C.Sends, sent, nullptr);
        ADD_FAILURE();
    } catch (const EPayerSendError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("UPO dokumentu REF-OK z bramki e-Deklaracje dotyczy podatnika o NIP 1234563218, a dokument "
                                              "złożono za NIP 5260250274 - UPO nie zapisano."));
    }
    ASSERT_TRUE(C.Sends.FindSend(sent.Id, stored));
    EXPECT_TRUE(stored.Upo.isEmpty());
    // With an empty receipt in the answer the fake supplies the proper one for the reference it is
    // asked about, so this refresh is the one that succeeds.
    Fake.SetUpoAnswer({200, QString(), QString(), QString()});
    RefreshPayerSendStatus(refreshed, &C.Sends, sent, nullptr);
    EXPECT_EQ(refreshed.StateText(), QStringLiteral("przyjęty (UPO) - bramka testowa"));
    EXPECT_EQ(refreshed.Upo, TEDeclarationFakeServer::Upo(QStringLiteral("REF-OK")));
    EXPECT_THROW(RefreshPayerSendStatus(refreshed, nullptr, sent, nullptr), EArgumentNilException);
}

TEST_F(PelvanEDeclarationsTest, WithoutTheSendRightTheGatewayHearsNothing)
{
    const TPelvanSendRequest request = Pit11Request(C.Company.Id);
    // Joins the number of rows and the number of gateway calls, 0/0 at the start. Watching the
    // rows alone would miss a declaration that was sent but not recorded.
    const auto state = [this] {
        TDbQuery q(C.Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM platnik_wysylka"));
        q.Open();
        return q.Fields(0).AsString() + u'/' + QString::number(Fake.Calls().size());
    };
    const auto send = [&] {
        TPayerSend sent;
        // The same arguments succeed in the previous test for a user with the right, so the
        // refusal here can come from nothing but the missing right.
        SendPayerDeclaration(sent, &C.Sends, request, TEDeclarationEnvironment::edeTest, TEDeclarationSendMethod::esmAuthData,
                             CompanyAuthData(C.Company, Currency()), nullptr, QString(), QStringLiteral("jan"), nullptr);
    };
    ExpectRefusedWithNothingWritten(PayerDeclarationsFunction, "SendPayerDeclaration", send, state, NoPermissionMessage(TUserPermission::upSend));
}
