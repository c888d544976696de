/*
 * Tests the whole life of a VAT-UE information through the service: reading a month from the VAT
 * register, generating and storing the file, sending it, asking for its status, then correcting,
 * moving or importing. Requests go to a fake e-Deklaracje server, the clock is a variable of the
 * fixture and the schema validator can be replaced, so the results depend on neither the network
 * nor the date. The usual order is Prepare, Generate, one of the send calls and RefreshStatus. A
 * file filed in production turns the next request for its month into a correction, and many of the
 * checks rest on that.
 */
#include "vat/eu/uVatUeService.h"
#include "db/testing/LogText.h"
#include "db/uSessionUser.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uLogger.h"
#include "efiling/testing/EDeclarationFakeServer.h"
#include "ksef/testing/KsefTestCrypto.h"
#include "ksef/uKsefCertificate.h"
#include "platform/crypto/CertificateStore.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaValidator.h"
#include "platform/testing/XmllintCheck.h"
#include "vat/eu/uVatUeXml.h"
#include "users/uUsers.h"
#include "vat/jpk/uJpkVatRepository.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettings.h"

#include <QFile>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// VAT settings with a tax office in every month; the revenue of the 2023 return only.
class TVatUeCompanyData : public TNoVatCompanyData {
public:
    // Gives the same settings for whatever date is asked, so a test can use any month without
    // first storing VAT settings for it.
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) override
    {
        ASettings = TVatSettings();
        ASettings.CompanyId = ACompanyId;
        ASettings.ValidFrom = ADate;
        ASettings.TaxOfficeCode = QStringLiteral("1471");
        return true;
    }
    // The amount is filled in even when the answer is false; the result tells whether it counts.
    // For a signature made in April 2025 the 2023 figure is used, and it turns up in the sent
    // document as 76000.40.
    bool TaxReturnRevenue(qint32, qint32 AYear, Currency& AAmount) override
    {
        AAmount = Currency::FromString(QStringLiteral("76000.40"));
        return AYear == 2023;
    }
};

// Stands in for the schema check: it accepts any text and returns the schema code for the
// structure. Tests that use it can't tell whether the XML fits the schema; those that care call
// the real validator.
TXmlSchemaValidationResult AcceptingValidator(const QString&, const QString& AStructure, TDateTime)
{
    TXmlSchemaValidationResult r;
    r.Schema.Code = AStructure == QLatin1String("VAT-UE") ? QStringLiteral("VAT-UE (5)") : QStringLiteral("VATUEK (5)");
    r.Schema.Sha256 = QStringLiteral("c2NoZW1h");
    return r;
}

class VatUeServiceTest : public TTestDatabaseTest {
protected:
    // Both sets of migrations must be registered before SetUp creates the schema, because the
    // service reads the VAT register as well as its own tables.
    bool FRegistered = RegisterVatRegisterMigrations() && RegisterVatUeMigrations();
    TSignedInAdmin Admin;
    TTempDir Temp;
    std::optional<TEDeclarationFakeServer> Fake;
    std::unique_ptr<TVatUeService> Service;
    // The service's present moment, held still at noon on 10 April 2025. March 2025 is then not
    // yet past its deadline, so tests that don't change this see no warning about lateness.
    TDateTime Today = EncodeDateTime(2025, 4, 10, 12, 0, 0, 0);
    TCompany Company;
    int Numbers = 0;

    void SetUp() override
    {
        // Sends the log to the temporary folder before the fake server and the service are made,
        // so the log checks don't read entries of another run.
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit());
        Fake.emplace();
        // Taken for processing: a send answered 300 would already be a rejection.
        Fake->SetSendAnswer({301, QString(), QStringLiteral("REF-E-DEKL-0001"), QString()});
        Service = std::make_unique<TVatUeService>(&Db.Connection(), nullptr, std::make_shared<TVatUeCompanyData>());
        Service->CreateSchema();
        // The official VAT-UE(5) schemas are not at hand, so the store left their forms out; the forms are
        // known to the program, and these tests stand in for the schemas with their validator.
        FSavedForms = FormVersionRegister();
        // The form register is shared by the whole process. The VAT-UE forms are added to a copy,
        // and the saved original is put back in TearDown so that other tests don't see them.
        TXmlSchemaFiles forms = FSavedForms;
        for (const TXmlSchemaFile& f : BuiltInMainSchemaFiles())
            if (f.Structure.startsWith(QLatin1String("VAT-UE")))
                forms.push_back(f);
        SetFormVersionRegister(forms);
        // The lambda reads Today at the time of the call, so a test can change the date after the
        // service has been built.
        Service->Clock = [this] { return Today; };
        InitCompany(Company, TCompanyKind::ckBusiness);
        Company.ShortName = QStringLiteral("Kowalski");
        Company.Name = QStringLiteral("Jan Kowalski Usługi");
        Company.Nip = QStringLiteral("5260250274");
        Company.FirstName = QStringLiteral("Jan");
        Company.LastName = QStringLiteral("Kowalski");
        Company.BirthDate = EncodeDate(1980, 5, 17);
        {
            TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
            Service->Repository().Companies().Save(Company);
        }
    }
    // Undoes what SetUp changed outside the fixture: the form register and the environment
    // variable would otherwise outlive the test.
    void TearDown() override
    {
        SetFormVersionRegister(FSavedForms);
        qunsetenv("QEV_LOG_DIRECTORY");
    }
    TXmlSchemaFiles FSavedForms;

    // Saves a sale of goods to one German customer. The sales of a month share that customer and
    // so add up to a single supply item: 1000 and 250 in March give one item of 1250. Without a
    // number the entry takes the next from the counter, such as FV/1/2025. An invoice id matters
    // just for tests that link corrections to invoices.
    TVatRegisterEntry Sale(int AYear, int AMonth, const char* AAmount, const QString& ANumber = QString(), qint32 AInvoiceId = 0)
    {
        TVatRegisterEntry e;
        InitVatRegisterEntry(e, Company.Id, TVatRegisterKind::vrkSales, AYear, AMonth);
        e.InvoiceId = AInvoiceId;
        e.DocumentNumber = ANumber.isEmpty() ? QStringLiteral("FV/%1/%2").arg(++Numbers).arg(AYear) : ANumber;
        e.IssueDate = EncodeDate(AYear, AMonth, 5);
        e.CounterpartyCountry = QStringLiteral("DE");
        e.CounterpartyTaxId = QStringLiteral("DE123456789");
        e.CounterpartyName = QStringLiteral("Kunde GmbH");
        e.Amounts.SetValue(TJpkField::jf21, Currency::FromString(QString::fromLatin1(AAmount)));
        Service->VatRegister().Save(e);
        return e;
    }
    // The accepting validator stays set on the service afterwards. A test that wants the real
    // check must reset ValidateFunc itself.
    TVatUeFile GenerateFor(int AYear, int AMonth)
    {
        Service->ValidateFunc = AcceptingValidator;
        return Service->Generate(Service->Prepare(Company.Id, AYear, AMonth), QStringLiteral("ewa"));
    }
    TJpkAuthData Auth() { return Service->DefaultAuthData(Company.Id, EncodeDate(2025, 4, 20)); }
    int Files() { return Count(QStringLiteral("SELECT COUNT(*) FROM vat_ue_plik")); }
    int Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    QString Log()
    {
        return TestLogText();
    }
    // Compares the whole message, so a changed period or file name in the text counts as a
    // different issue.
    static bool HasIssue(const TVatUeIssues& AIssues, const QString& AText)
    {
        for (const TVatUeIssue& i : AIssues)
            if (i.Message == AText)
                return true;
        return false;
    }
};

} // namespace

TEST_F(VatUeServiceTest, AnEmptyMonthIsNotFiled)
{
    // Preparing an empty month is allowed and reports the reason as an issue; the refusal comes
    // when a file is to be generated from it.
    const TVatUeRequest r = Service->Prepare(Company.Id, 2025, 3);
    EXPECT_EQ(r.Kind(), TVatUeKind::vukInformation);
    EXPECT_TRUE(r.Items.empty());
    EXPECT_EQ(r.TaxOfficeCode, QStringLiteral("1471"));
    EXPECT_TRUE(HasIssue(r.Issues, QStringLiteral("Brak transakcji wewnątrzwspólnotowych w okresie - informacji VAT-UE się nie składa.")));
    // With the validator accepting everything, the refusal below must come from the check for
    // items and not from the schema.
    Service->ValidateFunc = AcceptingValidator;
    EXPECT_EQ(MessageOf([&] { Service->Generate(r, QString()); }),
              QStringLiteral("Informacja VAT-UE nie ma pozycji - za okres bez transakcji wewnątrzwspólnotowych jej się nie składa."));
    // December 2020 is the last month before the form took effect, so this tests the boundary
    // itself.
    EXPECT_EQ(MessageOf([&] { Service->Prepare(Company.Id, 2020, 12); }),
              QStringLiteral("Program tworzy informację VAT-UE(5) za okresy od stycznia 2021 r."));
    EXPECT_EQ(MessageOf([&] { Service->Prepare(Company.Id, 2025, 13); }), QStringLiteral("Miesiąc informacji VAT-UE musi być z zakresu 1-12."));
    EXPECT_EQ(MessageOf([&] { Service->Prepare(9999, 2025, 3); }), QStringLiteral("Firma o identyfikatorze 9999 nie istnieje."));
    EXPECT_EQ(Files(), 0);
}

TEST_F(VatUeServiceTest, AMonthWithASupplyIsWrittenValidatedAndStored)
{
    // The grosze are there to be rounded off: 1000.40 in the register must be written as 1000 in
    // the file.
    Sale(2025, 3, "1000.40");
    const TVatUeRequest r = Service->Prepare(Company.Id, 2025, 3);
    ASSERT_EQ(r.Items.size(), 1u);
    EXPECT_EQ(r.Items[0].Section, TVatUeSection::vusSupply);

    // The official KodyKrajowUE import is not in the program: the file is checked with its stand-in, and says so.
    const TXmlSchemaValidationResult checked =
        TXmlSchemaValidator::ValidateFile(TVatUeXml::Build(r.Document()), QStringLiteral("VAT-UE_5.xsd"), nullptr, QString(), false);
    EXPECT_TRUE(checked.IsValid()) << checked.Error.toStdString();
    EXPECT_EQ(checked.StandInNote(), QString::fromUtf8("sprawdzono ze schematem zastępczym KodyKrajowUE_v3-0E"));
    // Preparing a request and building its XML leave the database alone; a row appears with
    // Generate.
    EXPECT_EQ(Files(), 0);

    Service->ValidateFunc = AcceptingValidator;
    const TVatUeFile f = Service->Generate(r, QStringLiteral("ewa"));
    EXPECT_EQ(f.FileName, QStringLiteral("VAT-UE_2025-03_5260250274.xml"));
    EXPECT_EQ(f.SchemaCode, QStringLiteral("VAT-UE (5)"));
    EXPECT_EQ(f.ItemCount, 1);
    EXPECT_EQ(f.StateText(), QStringLiteral("Niewysłany"));
    // Reads the row directly rather than through the repository, so the columns are checked
    // independently of the code that maps them.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT plik_xml, skrot_pliku, stan_pozycji, srodowisko, utworzyl FROM vat_ue_plik WHERE id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(f.Id);
    q.Open();
    const QString xml = q.FieldByName(QStringLiteral("plik_xml")).AsString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<P_Dc>1000</P_Dc>"))) << xml.toStdString();
    EXPECT_EQ(q.FieldByName(QStringLiteral("stan_pozycji")).AsString(), TVatUeItemArrayHelper::ToText(r.Items));
    // A file not sent yet already has an environment in its row, and that is production.
    EXPECT_EQ(q.FieldByName(QStringLiteral("srodowisko")).AsString(), QStringLiteral("PROD"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("utworzyl")).AsString(), QStringLiteral("ewa"));
    const QString digest = q.FieldByName(QStringLiteral("skrot_pliku")).AsString();
    q.Close();
    // The digest is computed a second time by openssl, independently of the program: SHA-256 over
    // the UTF-8 bytes, in Base64. The text is written to disk as UTF-8 because a different
    // encoding would change the bytes; the step needs sh, openssl and base64 on the machine.
    const QString path = Temp.FilePath(QStringLiteral("plik.xml"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml.toUtf8());
    out.close();
    QProcess sh;
    sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("openssl dgst -sha256 -binary '%1' | base64").arg(path)});
    ASSERT_TRUE(sh.waitForFinished(30000));
    // The base64 command ends its output with a line break, which is trimmed before the
    // comparison.
    EXPECT_EQ(digest, QString::fromLatin1(sh.readAllStandardOutput().trimmed()));

    // A second information of an unfiled month bears the same name.
    EXPECT_EQ(Service->Generate(r, QString()).FileName, f.FileName);
}

TEST_F(VatUeServiceTest, TheDeadlineWarningStartsAfterMidnightOfTheDeadlineDay)
{
    Sale(2025, 3, "500");
    const TDateTime deadline = VatUeDeadline(2025, 3);
    // The deadline is the 25th of the following month, so March 2025 gives 25 April 2025 with the
    // time at midnight.
    EXPECT_EQ(deadline, EncodeDate(2025, 4, 25));
    const QString warning = QStringLiteral("Termin złożenia informacji za 03.2025 minął 25.04.2025 - złóż ją jak najszybciej.");
    Today = deadline;
    EXPECT_FALSE(HasIssue(Service->Prepare(Company.Id, 2025, 3).Issues, warning));
    // TDateTime counts in days, so 1.0 / 86400 adds one second and takes the clock just past the
    // deadline value.
    Today = deadline + 1.0 / 86400;
    const TVatUeRequest late = Service->Prepare(Company.Id, 2025, 3);
    EXPECT_TRUE(HasIssue(late.Issues, warning)) << TVatUeIssueArrayHelper::Text(late.Issues).toStdString();
}

TEST_F(VatUeServiceTest, SendingWithAuthorisationDataAndTheReceipt)
{
    // Follows one file from generation through sending and acceptance to the correction of its
    // month. The steps build on each other: later checks need the production receipt stored by the
    // first status call.
    Sale(2025, 3, "1000");
    const TVatUeFile f = GenerateFor(2025, 3);
    const TVatUeFile sent = Service->SendWithAuthData(f.Id, TEDeclarationEnvironment::edeProduction, Auth(), QStringLiteral("ewa"));
    EXPECT_EQ(sent.ReferenceNumber, QStringLiteral("REF-E-DEKL-0001"));
    EXPECT_EQ(sent.SentBy, QStringLiteral("ewa"));
    EXPECT_TRUE(sent.IsInProgress());
    ASSERT_EQ(Fake->Calls().size(), 1);
    const QString document = QString::fromUtf8(Fake->Calls()[0].Document);
    // The revenue from the company data must reach the signed authorisation block with its grosze
    // intact, since it is part of what identifies the taxpayer.
    EXPECT_TRUE(document.contains(QStringLiteral("<podp:Kwota>76000.40</podp:Kwota>"))) << document.toStdString();
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("numer referencyjny REF-E-DEKL-0001")));
    // Authorisation data must not leak into the log. The revenue is searched for without its
    // decimals, so it would be found however the grosze were formatted.
    for (const char* secret : {"Kowalski", "1980-05-17", "76000"})
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret;

    EXPECT_EQ(MessageOf([&] { Service->SendWithAuthData(f.Id, TEDeclarationEnvironment::edeTest, Auth(), QString()); }),
              QStringLiteral("Plik VAT-UE_2025-03_5260250274.xml został już wysłany."));
    // The count is still one, so the repeated sending was stopped before it reached the gateway.
    EXPECT_EQ(Fake->Calls().size(), 1);

    // The fake answers with status 200 and a receipt made for the same reference number, so the
    // file becomes accepted and the receipt is stored with it.
    const TVatUeFile accepted = Service->RefreshStatus(f.Id);
    EXPECT_EQ(accepted.StateText(), QStringLiteral("Przyjęty (UPO)"));
    EXPECT_EQ(accepted.Upo, TEDeclarationFakeServer::Upo(QStringLiteral("REF-E-DEKL-0001")));
    EXPECT_EQ(Fake->Calls().last().RefId, QStringLiteral("REF-E-DEKL-0001"));
    // The accepted production file makes March a filed month. The register has not changed since,
    // so the request is a correction with nothing to correct and says so.
    const TVatUeRequest next = Service->Prepare(Company.Id, 2025, 3);
    EXPECT_EQ(next.Kind(), TVatUeKind::vukCorrection);
    EXPECT_TRUE(HasIssue(next.Issues, QStringLiteral("Pozycje nie różnią się od informacji wykazanej w urzędzie (VAT-UE_2025-03_5260250274.xml) - "
                                                     "korekta nie jest potrzebna.")));

    // A receipt of another document is not taken; the stored one stays.
    Fake->SetUpoAnswer({200, QString(), QString(), TEDeclarationFakeServer::Upo(QStringLiteral("INNY"))});
    EXPECT_EQ(MessageOf([&] { Service->RefreshStatus(f.Id); }),
              QStringLiteral("UPO z bramki e-Deklaracje nie dotyczy dokumentu REF-E-DEKL-0001 - sprawdź stan później."));
    // The file is read from the database because the refused answer must leave the stored receipt
    // as it was, not merely raise an error.
    TVatUeFile stored;
    ASSERT_TRUE(Service->Repository().FindFile(f.Id, stored));
    EXPECT_EQ(stored.Upo, accepted.Upo);

    // A second information for the filed month goes to the test gateway only; a correction needs new figures.
    Sale(2025, 3, "250");
    // The added sale makes the month 1000 + 250 = 1250 against the 1000 that was filed, so there
    // is a difference and a correction can be generated.
    const TVatUeFile second = GenerateFor(2025, 3);
    EXPECT_EQ(second.Kind, TVatUeKind::vukCorrection);
    EXPECT_EQ(second.FileName, QStringLiteral("VAT-UEK_2025-03_5260250274_2.xml"));
    EXPECT_EQ(MessageOf([&] { Service->RefreshStatus(second.Id); }), QStringLiteral("Plik nie został wysłany."));
}

TEST_F(VatUeServiceTest, SendingChecksTheMonthsOtherFilesAndTheTaxpayer)
{
    Sale(2025, 3, "1000");
    // Both files are generated while nothing has been filed, so both are informations and not
    // corrections. That lets the second one run into the rules that guard a month once the first
    // has been sent.
    const TVatUeFile first = GenerateFor(2025, 3);
    const TVatUeFile older = GenerateFor(2025, 3);
    Service->SendWithAuthData(first.Id, TEDeclarationEnvironment::edeProduction, Auth(), QString());
    // The first file stands at 301, neither accepted nor rejected, so it is not yet known whether
    // an information or a correction is needed. Sending another to production has to wait.
    EXPECT_EQ(MessageOf([&] { Service->SendWithAuthData(older.Id, TEDeclarationEnvironment::edeProduction, Auth(), QString()); }),
              QStringLiteral("Plik VAT-UE_2025-03_5260250274.xml za ten okres jest jeszcze weryfikowany - sprawdź jego stan przed wysłaniem "
                             "kolejnego."));
    // Acceptance of the first file changes the reason for the refusal: the month is now filed, and
    // an information can no longer be sent for it.
    Service->RefreshStatus(first.Id);
    EXPECT_EQ(MessageOf([&] { Service->SendWithAuthData(older.Id, TEDeclarationEnvironment::edeProduction, Auth(), QString()); }),
              QStringLiteral("Za ten okres wykazano już informację VAT-UE - utwórz korektę VAT-UEK."));
    // The rule of one information per month concerns production. The test gateway files nothing,
    // so the same file may go there.
    EXPECT_TRUE(Service->SendWithAuthData(older.Id, TEDeclarationEnvironment::edeTest, Auth(), QString()).IsSent());

    // A company without the owner's names files with a signature only, and nothing reaches the gateway.
    TCompany firm = Company;
    // The copy carries the id of the first company; zero makes the save add a new company instead
    // of overwriting it.
    firm.Id = 0;
    firm.Nip = QStringLiteral("7740001454");
    firm.ShortName = QStringLiteral("Spółka");
    firm.FirstName.clear();
    firm.LastName.clear();
    {
        TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
        Service->Repository().Companies().Save(firm);
    }
    TVatUeFile other;
    other.CompanyId = firm.Id;
    other.Year = 2025;
    other.Month = 3;
    other.FileName = QStringLiteral("VAT-UE_2025-03_7740001454.xml");
    // The text is borrowed from the first company. The refusals below come from the taxpayer and
    // the signing data, so the content plays no part in them.
    other.Xml = first.Xml;
    Service->Repository().AddFile(other);
    // Earlier steps have already called the gateway, so the check at the end compares with this
    // count and not with zero.
    const qsizetype calls = Fake->Calls().size();
    EXPECT_EQ(MessageOf([&] { Service->SendWithAuthData(other.Id, TEDeclarationEnvironment::edeTest, Auth(), QString()); }),
              QStringLiteral("Danymi autoryzującymi podpisuje dokument tylko podatnik będący osobą fizyczną."));
    // The company still lacks the owner's names, yet the message is about the birth date: the
    // authorisation data is checked before the taxpayer.
    TJpkAuthData bad = Auth();
    bad.BirthDate = 0;
    EXPECT_EQ(MessageOf([&] { Service->SendWithAuthData(other.Id, TEDeclarationEnvironment::edeTest, bad, QString()); }),
              QStringLiteral("Dane autoryzujące: podaj datę urodzenia."));
    EXPECT_EQ(MessageOf([&] { Service->SendWithSignature(other.Id, TEDeclarationEnvironment::edeTest, nullptr, QString()); }),
              QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego."));
    EXPECT_EQ(Fake->Calls().size(), calls);
}

TEST_F(VatUeServiceTest, ASignedFileMustStateWhatIsStored)
{
    // Points the certificate store at the temporary folder, so the import below doesn't add a
    // certificate to the store of the user running the tests. The folder and the password prompt
    // are process-wide and are reset at the end.
    TUserCertificateStore::SetFolder(Temp.FilePath(QStringLiteral("Certyfikaty")));
    // Answers the prompt for the key's password in place of a user; it must give the password
    // under which the certificate is imported below.
    KsefKeyPasswordPrompt = [](const TKsefCertificateInfo&, QString& APassword) {
        APassword = QStringLiteral("tajne");
        return true;
    };
    TKsefTestCertificateRequest request;
    request.Subject = QStringLiteral("CN=Jan Kowalski");
    request.Issuer = QStringLiteral("CN=Centrum Kwalifikowane");
    request.Qualified = true;
    const QString p12 = Temp.FilePath(QStringLiteral("jan.p12"));
    QFile out(p12);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(KsefTestPkcs12(KsefTestMakeCertificate(request), QStringLiteral("tajne")));
    out.close();
    // The certificate goes through the same route as a user's own: written as a PKCS#12 file,
    // imported into the store and then found there by its thumbprint.
    const IKsefSignerPtr signer = TKsefStoreSigner::Create(ImportStoreCertificate(p12, QStringLiteral("tajne")).Thumbprint);

    Sale(2025, 3, "1000");
    const TVatUeFile f = GenerateFor(2025, 3);
    const TDateTime when = EncodeDateTime(2025, 4, 10, 9, 0, 0, 0);
    // Returns the refusal text for one attempt. The attempts use the same stored file, which
    // therefore has to remain unsent after each refusal.
    const auto send = [&](const QString& AText) {
        return MessageOf([&] { Service->SendExternallySigned(f.Id, TEDeclarationEnvironment::edeTest, AText, QString()); });
    };
    EXPECT_EQ(send(f.Xml), QStringLiteral("Plik nie zawiera podpisu elektronicznego."));
    // The same month and NIP with other figures, or another tax office: another document.
    TVatUeDocument changed = Service->Prepare(Company.Id, 2025, 3).Document();
    // The stored file says 1000. Period, NIP and document kind still match, so comparing the
    // header alone would let this text through.
    changed.Items[0].Amount = Currency::FromString(QStringLiteral("9000"));
    TVatUeDocument office = Service->Prepare(Company.Id, 2025, 3).Document();
    office.TaxOfficeCode = QStringLiteral("1472");
    // Both texts carry a proper signature; what is wrong is that they state something other than
    // the stored file. The second differs in the tax office code alone.
    for (const TVatUeDocument& d : {changed, office})
        EXPECT_EQ(send(EDeclarationSignXades(TVatUeXml::Build(d), signer, when)),
                  QStringLiteral("Podpisany plik nie dotyczy dokumentu VAT-UE_2025-03_5260250274.xml (inny rodzaj, okres albo NIP)."));
    // The reader's own error is appended to the message, so the expected text is taken from the
    // reader and not repeated here.
    EXPECT_EQ(send(EDeclarationSignXades(QStringLiteral("<Inny/>"), signer, when)),
              QStringLiteral("Podpisany plik nie zawiera informacji VAT-UE: ") + MessageOf([] { TVatUeXml::ReadHeader(QStringLiteral("<Inny/>")); }));
    EXPECT_TRUE(Fake->Calls().isEmpty());

    // The refused attempts left the file unsent, so the right signature still goes through and is
    // the first call to reach the gateway.
    const TVatUeFile sent = Service->SendWithSignature(f.Id, TEDeclarationEnvironment::edeTest, signer, QStringLiteral("jan"));
    EXPECT_TRUE(sent.IsSent());
    EXPECT_EQ(sent.Environment, TEDeclarationEnvironment::edeTest);
    ASSERT_EQ(Fake->Calls().size(), 1);
    EXPECT_EQ(Fake->Calls()[0].Operation, QStringLiteral("sendDocument"));
    TVatUeFile stored;
    ASSERT_TRUE(Service->Repository().FindFile(f.Id, stored));
    EXPECT_EQ(stored.Xml, f.Xml); // the signed text is not kept
    TUserCertificateStore::SetFolder(QString());
    KsefKeyPasswordPrompt = nullptr;
}

TEST_F(VatUeServiceTest, AReferenceTheDatabaseCannotTakeIsLoggedAndNamed)
{
    // A document can reach the gateway while the database fails to record it. The reference number
    // is then the sole way to ask for its status, so it must appear both in the error and in the
    // log.
    Sale(2025, 3, "1000");
    const TVatUeFile f = GenerateFor(2025, 3);
    // In this mode SQLite still reads but refuses writes, so the file can be loaded and sent and
    // the failure comes when the sending is recorded.
    TDbQuery(Db.Connection(), QStringLiteral("PRAGMA query_only = ON")).ExecSQL();
    const QString message = MessageOf([&] { Service->SendWithAuthData(f.Id, TEDeclarationEnvironment::edeTest, Auth(), QString()); });
    TDbQuery(Db.Connection(), QStringLiteral("PRAGMA query_only = OFF")).ExecSQL();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Informację wysłano do e-Deklaracji (numer referencyjny REF-E-DEKL-0001), ale nie zapisano "
                                                  "tego w bazie: ")))
        << message.toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("numer referencyjny REF-E-DEKL-0001")));
    EXPECT_TRUE(Log().contains(message));
}

TEST_F(VatUeServiceTest, MovedCorrectionsCountInTheMonthOfTheTransaction)
{
    // February holds a supply of 3000; May holds a correction of -500, an ordinary sale of 800 and
    // a purchase. The correction belongs to the February transaction, and moving it must change
    // both months.
    Sale(2025, 2, "3000", QStringLiteral("FV/7/2025"));
    const TVatRegisterEntry correction = Sale(2025, 5, "-500", QStringLiteral("KOR/1/2025"));
    Sale(2025, 5, "800");
    // The entry is built by a lambda called on the spot, so it can be const and still include the
    // id set by Save.
    const TVatRegisterEntry purchase = [&] {
        TVatRegisterEntry e;
        InitVatRegisterEntry(e, Company.Id, TVatRegisterKind::vrkPurchase, 2025, 5);
        e.DocumentNumber = QStringLiteral("Z/1");
        e.IssueDate = EncodeDate(2025, 5, 2);
        e.CounterpartyTaxId = QStringLiteral("7740001454");
        e.CounterpartyName = QStringLiteral("Dostawca S.A.");
        e.Amounts.SetValue(TJpkField::jf42, Currency::FromInt(100));
        Service->VatRegister().Save(e);
        return e;
    }();

    const TVatUeCorrectionCandidates before = Service->CorrectionCandidates(Company.Id, 2025, 5);
    ASSERT_EQ(before.size(), 1u); // the negative one; the ordinary sale and the purchase are not listed
    EXPECT_EQ(before[0].Entry.Id, correction.Id);
    EXPECT_EQ(before[0].AmountText(), QStringLiteral("C: -500,00 zł"));
    EXPECT_EQ(before[0].StateText(), QStringLiteral("w informacji za okres ujęcia"));
    // These entries have no invoice id, so there is no corrected invoice to take a month from and
    // the user has to choose one.
    EXPECT_FALSE(before[0].HasSuggestion);

    // Three refusals that store nothing: a target equal to the entry's own month, an entry without
    // amounts for VAT-UE, and an entry that does not exist. The move further down still succeeds.
    EXPECT_EQ(MessageOf([&] { Service->MoveCorrection(Company.Id, correction.Id, 2025, 5, QString()); }),
              QStringLiteral("Korektę przenosi się do wcześniejszego okresu - okresu pierwotnej transakcji."));
    EXPECT_EQ(MessageOf([&] { Service->MoveCorrection(Company.Id, purchase.Id, 2025, 2, QString()); }),
              QStringLiteral("Dokument Z/1 nie zawiera kwot wykazywanych w informacji VAT-UE."));
    EXPECT_EQ(MessageOf([&] { Service->MoveCorrection(Company.Id, 99999, 2025, 2, QString()); }),
              QStringLiteral("Wpis ewidencji VAT o identyfikatorze 99999 nie istnieje."));
    const TVatUeMove move = Service->MoveCorrection(Company.Id, correction.Id, 2025, 2, QStringLiteral("ewa"));
    EXPECT_GT(move.Id, 0);
    // January would be a valid target, but the correction already counts in February. A second
    // move would count it twice, so the first must be undone before.
    EXPECT_EQ(MessageOf([&] { Service->MoveCorrection(Company.Id, correction.Id, 2025, 1, QString()); }),
              QStringLiteral("Dokument KOR/1/2025 przeniesiono już do informacji za 02.2025."));

    // The correction is added to the month it was moved to: 3000 - 500 = 2500, merged into the one
    // item of the same customer.
    const TVatUeRequest february = Service->Prepare(Company.Id, 2025, 2);
    EXPECT_EQ(february.MovedIn, 1);
    ASSERT_EQ(february.Items.size(), 1u);
    EXPECT_EQ(february.Items[0].Amount, Currency::FromString(QStringLiteral("2500")));
    // May keeps its sale of 800 in full. Without the move it would show 800 - 500 = 300.
    const TVatUeRequest may = Service->Prepare(Company.Id, 2025, 5);
    EXPECT_EQ(may.MovedOut, 1);
    ASSERT_EQ(may.Items.size(), 1u);
    EXPECT_EQ(may.Items[0].Amount, Currency::FromString(QStringLiteral("800")));
    const TVatUeCorrectionCandidates after = Service->CorrectionCandidates(Company.Id, 2025, 5);
    // A moved correction stays on the list of its own month with a changed state, so the user can
    // find it and undo the move.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].StateText(), QStringLiteral("przeniesiona do informacji za 02.2025"));

    // The month's accepted JPK_V7 file is compared with the moved correction counted in.
    TJpkVatSubmission jpk;
    jpk.CompanyId = Company.Id;
    jpk.Year = 2025;
    jpk.Month = 2;
    jpk.FileName = QStringLiteral("JPK_V7M_2025-02_5260250274_1.xml");
    // The file states 3100.00 in K_21, while February with the moved correction comes to 2500. The
    // figures are made to differ, since the issue under test reports a difference.
    jpk.Xml = QStringLiteral("<JPK><Ewidencja><SprzedazWiersz><K_21>3100.00</K_21></SprzedazWiersz></Ewidencja></JPK>");
    jpk.Sha256 = QStringLiteral("x");
    jpk.SchemaCode = QStringLiteral("JPK_V7M (2)");
    Service->JpkFiles().Add(jpk);
    // The comparison uses an accepted file, so the JPK file has to be sent to production and
    // answered with status 200 and a receipt.
    Service->JpkFiles().MarkSent(jpk.Id, TJpkEnvironment::jgeProduction, TJpkVatAuthMethod::jamAuthData, QStringLiteral("R1"), QString());
    Service->JpkFiles().UpdateStatus(jpk.Id, TJpkStatus{200, {}, {}, QStringLiteral("<UPO/>"), {}});
    const QString compared = TVatUeIssueArrayHelper::Text(Service->Prepare(Company.Id, 2025, 2).Issues);
    EXPECT_TRUE(compared.contains(QStringLiteral("przyjętym pliku JPK_VAT JPK_V7M_2025-02_5260250274_1.xml po przeniesieniu korekt")))
        << compared.toStdString();

    // A moved entry that left the register is named in the target month and passed over in its own.
    Service->VatRegister().Delete(correction.Id);
    const TVatUeRequest orphan = Service->Prepare(Company.Id, 2025, 2);
    // The missing entry adds nothing to the month and is not counted as moved in, but the issue
    // keeps the leftover move visible.
    EXPECT_EQ(orphan.MovedIn, 0);
    EXPECT_TRUE(HasIssue(orphan.Issues, QStringLiteral("Przeniesiona korekta KOR/1/2025 (ewidencja VAT 05.2025) nie istnieje - cofnij przeniesienie.")));
    EXPECT_EQ(Service->Prepare(Company.Id, 2025, 5).MovedOut, 0);

    // The move can be undone although its entry is gone, and undoing it again passes without an
    // error.
    Service->UndoMove(Company.Id, correction.Id);
    Service->UndoMove(Company.Id, correction.Id);
    EXPECT_FALSE(HasIssue(Service->Prepare(Company.Id, 2025, 2).Issues,
                          QStringLiteral("Przeniesiona korekta KOR/1/2025 (ewidencja VAT 05.2025) nie istnieje - cofnij przeniesienie.")));
}

TEST_F(VatUeServiceTest, CorrectionInvoicesSuggestTheMonthOfTheCorrectedInvoice)
{
    // Invoices stand here only as ids: their rows are not needed for the register and the correction links.
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // FV/40 is entered in the February register, while the link row below gives its issue date as
    // 15 January. The two months differ so that the test shows which one is suggested.
    Sale(2025, 2, "1000", QStringLiteral("FV/40"), 40);
    Sale(2025, 5, "1000", QStringLiteral("FV/41"), 41);
    const TVatRegisterEntry earlier = Sale(2025, 5, "200", QStringLiteral("KOR/50"), 50);
    const TVatRegisterEntry sameMonth = Sale(2025, 5, "300", QStringLiteral("KOR/60"), 60);
    // KOR/50 corrects invoice 40 from an earlier register month, and KOR/60 corrects invoice 41
    // from May itself.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_korygowana (id_faktura, kolejnosc, id_faktura_korygowana, numer, data_wystawienia) "
                                           "VALUES (50, 1, 40, 'FV/40', '2025-01-15 00:00:00.000'), (60, 1, 41, 'FV/41', '2025-05-02 00:00:00.000')"));
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA foreign_keys = ON"));

    const TVatUeCorrectionCandidates list = Service->CorrectionCandidates(Company.Id, 2025, 5);
    ASSERT_EQ(list.size(), 2u); // FV/41 is an ordinary sale
    EXPECT_EQ(list[0].Entry.Id, earlier.Id);
    // Both corrections are positive, so they are listed because of their links to corrected
    // invoices and not because of the sign of the amount.
    EXPECT_TRUE(list[0].CorrectionInvoice);
    EXPECT_TRUE(list[0].HasSuggestion);
    EXPECT_EQ(list[0].SuggestedYear, 2025);
    EXPECT_EQ(list[0].SuggestedMonth, 2); // the register's month, not the issue date's
    EXPECT_EQ(list[0].AmountText(), QStringLiteral("C: 200,00 zł"));
    EXPECT_EQ(list[1].Entry.Id, sameMonth.Id);
    // The corrected invoice was registered in the same month. The month is filled in, but there is
    // nowhere to move the correction, so nothing is suggested.
    EXPECT_FALSE(list[1].HasSuggestion);
    EXPECT_EQ(list[1].SuggestedMonth, 5);
}

TEST_F(VatUeServiceTest, RemindersSkipFiledAndVerifiedMonths)
{
    // Seen from March 2026, a window of 12 months reaches from March 2025 to February 2026. The
    // sales lie just outside it, inside it and in the current month.
    Today = EncodeDateTime(2026, 3, 10, 8, 0, 0, 0);
    Sale(2025, 2, "100");  // before the window
    Sale(2025, 4, "100");  // its production file is being verified
    Sale(2025, 6, "100");  // its only file was rejected
    Sale(2025, 7, "100");  // no file at all
    Sale(2026, 2, "100");  // last month: due, not yet overdue
    Sale(2026, 3, "100");  // the current month is never reminded of
    const TVatUeFile verifying = GenerateFor(2025, 4);
    Service->SendWithAuthData(verifying.Id, TEDeclarationEnvironment::edeProduction, Auth(), QString());
    const TVatUeFile rejected = GenerateFor(2025, 6);
    // The second file gets its own reference number, so the two sent files are not mixed up when
    // the status is asked for.
    Fake->SetSendAnswer({301, QString(), QStringLiteral("REF-6"), QString()});
    Service->SendWithAuthData(rejected.Id, TEDeclarationEnvironment::edeProduction, Auth(), QString());
    // A rejected file does not count as filed, so June must come back among the reminders, while
    // April with its file still in verification must not.
    Fake->SetUpoAnswer({415, QStringLiteral("zły podpis"), QString(), QString()});
    EXPECT_TRUE(Service->RefreshStatus(rejected.Id).IsRejected());

    const TVatUeReminders reminders = Service->Reminders(Company.Id, 12);
    ASSERT_EQ(reminders.size(), 3u) << TVatUeReminderArrayHelper::Text(reminders).toStdString();
    EXPECT_EQ(reminders[0].Month, 6);
    EXPECT_EQ(reminders[1].Month, 7);
    // July's deadline passed on 25 August 2025. The one for February is 25 March 2026, still ahead
    // of the clock's 10 March, so that month is due but not overdue.
    EXPECT_TRUE(reminders[1].Overdue);
    EXPECT_EQ(reminders[2].Year, 2026);
    EXPECT_EQ(reminders[2].Month, 2);
    EXPECT_FALSE(reminders[2].Overdue);
    EXPECT_EQ(reminders[2].Positions, 1);
    EXPECT_EQ(reminders[2].Text(), QStringLiteral("02.2026 (termin 25.03.2026)"));
    // A window of zero months covers nothing, although overdue months exist.
    EXPECT_TRUE(Service->Reminders(Company.Id, 0).empty());
}

TEST_F(VatUeServiceTest, AnInformationFiledElsewhereIsRecordedOnce)
{
    Service->ValidateFunc = AcceptingValidator;
    Sale(2025, 3, "1000");
    // One valid text serves the whole test; the refused variants are made from it by changing a
    // single thing, so each is refused for the reason it names.
    const QString xml = TVatUeXml::Build(Service->Prepare(Company.Id, 2025, 3).Document());
    QFile k(QStringLiteral(":/vateu/VAT-UEK_korekta.xml"));
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    const QString correction = QString::fromUtf8(k.readAll());
    QString otherNip = xml;
    otherNip.replace(QStringLiteral("5260250274"), QStringLiteral("7740001454"));
    QString december2020 = xml;
    december2020.replace(QStringLiteral("<Rok>2025</Rok>"), QStringLiteral("<Rok>2020</Rok>"));
    struct TCase {
        const char* Name;
        std::function<void()> Import;
        QString Message;
    };
    const QList<TCase> refused = {
        {"a correction", [&] { Service->ImportExternal(Company.Id, correction, QString(), QString()); },
         QStringLiteral("Wczytuje się informację VAT-UE (nie korektę VAT-UEK) złożoną poza programem.")},
        {"another NIP", [&] { Service->ImportExternal(Company.Id, otherNip, QString(), QString()); },
         QStringLiteral("Plik dotyczy NIP 7740001454, a firma ma NIP 5260250274.")},
        {"12.2020", [&] { Service->ImportExternal(Company.Id, december2020, QString(), QString()); },
         QStringLiteral("Plik nie zawiera poprawnego okresu informacji.")},
        {"21 MB", [&] { Service->ImportExternalFile(Company.Id, QByteArray(21 * 1024 * 1024, ' ') + xml.toUtf8(), QString(), QString()); },
         QStringLiteral("Plik jest większy niż 20 MB - to nie jest informacja VAT-UE.")},
        {"not UTF-8", [&] { Service->ImportExternalFile(Company.Id, xml.toUtf8() + "\xff\xfe", QString(), QString()); },
         QStringLiteral("Plik nie jest zapisany w kodowaniu UTF-8 - to nie jest informacja VAT-UE.")},
        {"no company", [&] { Service->ImportExternal(9999, xml, QString(), QString()); }, QStringLiteral("Firma o identyfikatorze 9999 nie istnieje.")},
    };
    for (const TCase& c : refused)
        EXPECT_EQ(MessageOf(c.Import), c.Message) << c.Name;
    Service->ValidateFunc = nullptr;
    EXPECT_EQ(TXmlSchemaValidator::ValidateFile(xml, QStringLiteral("VAT-UE_5.xsd"), nullptr, QString(), false).StandIns,
              QStringList{QStringLiteral("KodyKrajowUE_v3-0E")});
    // None of the refused imports may leave a row behind.
    EXPECT_EQ(Files(), 0);
    Service->ValidateFunc = AcceptingValidator;

    const TVatUeFile imported = Service->ImportExternalFile(Company.Id, xml.toUtf8(), QStringLiteral("/home/ewa/pliki/złożona.xml"), QStringLiteral("ewa"));
    // The folders are cut from the path, so the database holds the bare file name and nothing
    // about the user's disk.
    EXPECT_EQ(imported.FileName, QStringLiteral("złożona.xml"));
    EXPECT_TRUE(imported.External);
    EXPECT_EQ(imported.StateText(), QStringLiteral("Złożony poza programem"));
    EXPECT_EQ(imported.ItemCount, 1);
    // The month already has a reported information, so a second import is refused and the message
    // names the one on record.
    EXPECT_EQ(MessageOf([&] { Service->ImportExternal(Company.Id, xml, QString(), QString()); }),
              QStringLiteral("Za 03.2025 jest już informacja wykazana w urzędzie (złożona.xml)."));
    EXPECT_EQ(Files(), 1);
    EXPECT_EQ(MessageOf([&] { Service->SendWithAuthData(imported.Id, TEDeclarationEnvironment::edeTest, Auth(), QString()); }),
              QStringLiteral("Plik złożony poza programem nie jest wysyłany."));
    // The month now counts as filed: a request prepared before the import is stale.
    EXPECT_EQ(Service->Prepare(Company.Id, 2025, 3).Kind(), TVatUeKind::vukCorrection);
    Service->Repository().DeleteFile(imported.Id);
    // With the external file deleted the month is unfiled again, and this request is for an
    // information. The import on the next line files the month behind its back.
    const TVatUeRequest fresh = Service->Prepare(Company.Id, 2025, 3);
    Service->ImportExternal(Company.Id, xml, QString(), QString());
    // Generate checks the month's state again instead of relying on the request. Otherwise an
    // information would be stored for a month that now needs a correction.
    EXPECT_EQ(MessageOf([&] { Service->Generate(fresh, QString()); }),
              QStringLiteral("Stan informacji za okres zmienił się - przelicz dane ponownie."));
    // This import was given no name, so the file gets the one the program would have used for that
    // period and NIP.
    EXPECT_EQ(Service->Repository().GetFiles(Company.Id, 2025, 3).front().FileName, QStringLiteral("VAT-UE_2025-03_5260250274.xml"));
}

TEST_F(VatUeServiceTest, ChangesNeedTheEditRightAndSendsTheSendRight)
{
    // The entry, the file and the request are made while the administrator is still signed in,
    // since the user installed below could not create them.
    Sale(2025, 3, "1000");
    const TVatUeFile f = GenerateFor(2025, 3);
    const TVatUeRequest r = Service->Prepare(Company.Id, 2025, 3);
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("JPK_VAT:podglad")});
    const QString noEdit = NoPermissionMessage(TUserPermission::upEdit);
    EXPECT_EQ(MessageOf([&] { Service->Generate(r, QString()); }), noEdit);
    // The item comes from the register. Without an id the save would insert it as a manual item,
    // which the count of rows below rules out.
    TVatUeItem item = r.Items[0];
    item.Id = 0;
    EXPECT_EQ(MessageOf([&] { Service->Repository().SaveManualItem(Company.Id, 2025, 3, item, QString()); }), noEdit);
    EXPECT_EQ(MessageOf([&] { Service->ImportExternal(Company.Id, f.Xml, QString(), QString()); }), noEdit);
    EXPECT_EQ(Files(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM vat_ue_pozycja")), 0);

    // The right to edit is added and the right to send is still missing, so the two are shown to
    // be separate.
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("JPK_VAT:podglad"), QStringLiteral("JPK_VAT:edycja")});
    const QString noSend = NoPermissionMessage(TUserPermission::upSend);
    // A null signer and an unsigned text have refusals of their own. Getting the message about the
    // right instead shows that the right is checked first; asking for the status needs it as well.
    const QList<std::function<void()>> sends = {
        [&] { Service->SendWithAuthData(f.Id, TEDeclarationEnvironment::edeTest, Auth(), QString()); },
        [&] { Service->SendWithSignature(f.Id, TEDeclarationEnvironment::edeTest, nullptr, QString()); },
        [&] { Service->SendExternallySigned(f.Id, TEDeclarationEnvironment::edeTest, f.Xml, QString()); },
        [&] { Service->RefreshStatus(f.Id); },
    };
    for (int i = 0; i < sends.size(); ++i)
        EXPECT_EQ(MessageOf(sends[i]), noSend) << i;
    // Counts raw requests, so not even the status query got as far as the gateway.
    EXPECT_TRUE(Fake->Requests().isEmpty());
}

// A month of intra-EU supplies and services is written, checked through the stand-in of KodyKrajowUE and stored;
// the same file passes xmllint with the stand-ins' catalog, and the log names the stand-in.
TEST_F(VatUeServiceTest, SuppliesAndServicesValidateThroughTheStandInCatalog)
{
    Sale(2025, 5, "2500");
    TVatRegisterEntry service;
    InitVatRegisterEntry(service, Company.Id, TVatRegisterKind::vrkSales, 2025, 5);
    service.DocumentNumber = QStringLiteral("FV/U/1/2025");
    service.IssueDate = EncodeDate(2025, 5, 20);
    service.CounterpartyCountry = QStringLiteral("FR");
    service.CounterpartyTaxId = QStringLiteral("FR12345678901");
    service.CounterpartyName = QStringLiteral("Conseil SARL");
    // jf11 and jf12 carry the same 1200, yet the request below has two items in all: the supply to
    // DE and one service to FR. The service must not be counted twice.
    service.Amounts.SetValue(TJpkField::jf11, Currency::FromInt(1200));
    service.Amounts.SetValue(TJpkField::jf12, Currency::FromInt(1200));
    Service->VatRegister().Save(service);

    const TVatUeRequest r = Service->Prepare(Company.Id, 2025, 5);
    ASSERT_EQ(r.Items.size(), 2u);
    // Without a replacement function Generate runs the program's own schema check, unlike the
    // tests that use the accepting validator.
    Service->ValidateFunc = nullptr;
    const TVatUeFile f = Service->Generate(r, QStringLiteral("ewa"));
    EXPECT_EQ(f.SchemaCode, QStringLiteral("VAT-UE (5)"));
    EXPECT_EQ(f.SchemaNote, QString::fromUtf8("sprawdzono ze schematem zastępczym KodyKrajowUE_v3-0E"));
    EXPECT_EQ(Files(), 1);
    // Supplies and services go to separate parts of the form: the German customer must appear in a
    // P_Da element and the French one in P_Ua.
    EXPECT_TRUE(f.Xml.contains(QStringLiteral("<P_Da>DE</P_Da>"))) << f.Xml.toStdString();
    EXPECT_TRUE(f.Xml.contains(QStringLiteral("<P_Ua>FR</P_Ua>"))) << f.Xml.toStdString();
    EXPECT_TRUE(Log().contains(QString::fromUtf8("sprawdzono ze schematem zastępczym KodyKrajowUE_v3-0E"))) << Log().toStdString();

    const QString path = Temp.FilePath(QStringLiteral("vat-ue.xml"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(f.Xml.toUtf8());
    out.close();
    EXPECT_EQ(XmllintSchemaErrors(path, QStringLiteral("vat-ue/Schemat_VAT-UE(5)_v2-0E.xsd"), QStringLiteral("standins/catalog.xml")), QString());
}
