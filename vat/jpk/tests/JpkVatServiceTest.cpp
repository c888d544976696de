/*
 * Tests how TJpkVatService turns a month of the VAT register into a stored JPK_VAT file.
 * PrepareRequest collects settings, entries, carry-forward and taxpayer data into a request, and
 * Generate checks that request, builds the XML and stores it with its digests. Which purpose is
 * allowed depends on whether the month already has a file accepted in production, so several cases
 * change the stored files between two calls. The company data are shared with the fixture, which
 * lets a test alter the settings under a living service. Importing documents into the register,
 * file names and the import summary text are tested at the end.
 */
#include "vat/jpk/uJpkVatService.h"

#include "JpkVatTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "vat/register/uVatFiscalReportSource.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettings.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>

#include <functional>

namespace {

// Company data with one settings version from 2026, an owner's e-mail and an opening carry-forward.
class TServiceCompanyData : public TNoVatCompanyData {
public:
    // The public fields are switches: the service holds the same object through a shared pointer,
    // so a change here takes effect at its next call.
    bool HasSettings = true;
    TVatPayerStatus Status = TVatPayerStatus::vpsActive;
    TVatPeriod Period = TVatPeriod::vpMonthly;
    bool HasOpening = false;
    bool CashMethod = false;
    Currency Opening;
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) override
    {
        // Dates before 2026 have no version. In that case ASettings is left as it was and only the
        // result tells the caller.
        if (!HasSettings || ADate < EncodeDate(2026, 1, 1))
            return false;
        // Starts from default settings, so nothing from the caller's earlier use of the variable
        // remains.
        ASettings = TVatSettings();
        ASettings.CompanyId = ACompanyId;
        ASettings.Status = Status;
        ASettings.Period = Period;
        ASettings.TaxOfficeCode = QStringLiteral("1471");
        ASettings.CashMethod = CashMethod;
        return true;
    }
    // Ignores the year and month and offers the same amount for each period. Leaving it out where
    // no declaration is due is therefore up to the service.
    bool CarryForwardFor(qint32, qint32, qint32, bool, Currency& AAmount) override
    {
        AAmount = Opening;
        return HasOpening;
    }
    QString OwnerEmail(qint32, qint32, qint32, QString& AOwnerName) override
    {
        AOwnerName = QStringLiteral("Jan Nowak");
        return QStringLiteral("jan.nowak@przyklad.pl");
    }
};

// Each test starts with one company and one March 2026 sale of 1000.00 net and 230.00 VAT; the
// expected amounts further down come from it.
class JpkVatServiceTest : public TTestDatabaseTest {
protected:
    bool FRegistered = RegisterVatRegisterMigrations();
    TSignedInAdmin Admin;
    TTempDir Temp;
    // Members are initialised in the order they are declared, after the base class, so the
    // database is ready for AddCompany here and the id is known before SetUp.
    int Company = Db.AddCompany();
    std::shared_ptr<TServiceCompanyData> Data = std::make_shared<TServiceCompanyData>();
    std::unique_ptr<TJpkVatService> Service;

    void SetUp() override
    {
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toLocal8Bit());
        Service = std::make_unique<TJpkVatService>(&Db.Connection(), nullptr, Data);
        Service->CreateSchema();
        // Keeps the schema cache inside the temporary directory, so a test neither uses nor
        // changes files cached outside it.
        Service->SetSchemaCacheDir(Temp.FilePath(QStringLiteral("cache")));
        TVatRegisterEntry sale = JpkTestSale(2026, 3, QStringLiteral("FV/1/03/2026"), 5);
        sale.CompanyId = Company;
        JpkTestSet(sale, TJpkField::jf19, "1000.00");
        JpkTestSet(sale, TJpkField::jf20, "230.00");
        Service->VatRegister().Save(sale);
    }
    void TearDown() override { qunsetenv("QEV_LOG_DIRECTORY"); }

    int StoredCount() { return Service->Submissions().GetSubmissions(Company, 0).size(); }

    // Puts a file into the one state that closes a month for filings: sent to production and
    // accepted with a UPO.
    void Accept(const TJpkVatSubmission& AFile)
    {
        Service->Submissions().MarkSent(AFile.Id, TJpkEnvironment::jgeProduction, TJpkVatAuthMethod::jamAuthData,
                                        QStringLiteral("REF%1").arg(AFile.Id), QStringLiteral("jan"));
        Service->Submissions().UpdateStatus(AFile.Id, TJpkStatus{200, QStringLiteral("OK"), {}, QStringLiteral("<UPO/>"), {}});
    }
};

} // namespace

// Takes the refusals one at a time, each with a single thing wrong, so a message shows which check
// stopped the request.
TEST_F(JpkVatServiceTest, PrepareRequestRefusesWhatCannotBeFiled)
{
    EXPECT_EQ(MessageOf<EJpkVatServiceError>([&] { Service->PrepareRequest(Company + 100, 2026, 3); }),
              QStringLiteral("Firma o identyfikatorze %1 nie istnieje.").arg(Company + 100));
    EXPECT_EQ(MessageOf<EJpkVatServiceError>([&] { Service->PrepareRequest(Company, 2026, 13); }), QStringLiteral("Miesiąc JPK_VAT musi być z zakresu 1-12."));
    Data->HasSettings = false;
    EXPECT_EQ(MessageOf<EJpkVatServiceError>([&] { Service->PrepareRequest(Company, 2026, 3); }),
              QStringLiteral("Brak ustawień VAT firmy na 03.2026 - uzupełnij je w oknie „Ustawienia podatkowe”."));
    // Settings are restored first; otherwise the missing settings would be reported again and the
    // taxpayer's status never reached.
    Data->HasSettings = true;
    Data->Status = TVatPayerStatus::vpsExemptSubjective;
    EXPECT_EQ(MessageOf<EJpkVatServiceError>([&] { Service->PrepareRequest(Company, 2026, 3); }),
              QStringLiteral("Firma nie jest czynnym podatnikiem VAT w 03.2026 - JPK_VAT nie jest składany."));
}

// Follows the carry-forward from the company data into the declaration, then shows how monthly and
// quarterly settings choose the entries.
TEST_F(JpkVatServiceTest, PrepareRequestGathersTheMonth)
{
    // The carry-forward in whole złoty as the tax law rounds: 50 grosze up, not to the even neighbour.
    TVatRegisterEntry more = JpkTestSale(2026, 3, QStringLiteral("FV/2/03/2026"), 6);
    more.CompanyId = Company;
    JpkTestSet(more, TJpkField::jf19, "4539.13");
    // Together with the fixture's 230.00 the output tax is 1274, the P38 expected in every row
    // below.
    JpkTestSet(more, TJpkField::jf20, "1044.00");
    Service->VatRegister().Save(more);
    Data->HasOpening = true;
    const struct {
        const char* Opening;
        std::int64_t P39, P51;
    } openings[] = {{"1234.49", 1234, 40}, {"1234.50", 1235, 39}, {"1234.51", 1235, 39}, {"1235.50", 1236, 38}, {"0.50", 1, 1273}};
    for (const auto& c : openings) {
        Data->Opening = JpkTestAmount(c.Opening);
        const TJpkVatRequest r = Service->PrepareRequest(Company, 2026, 3);
        EXPECT_EQ(r.CarryForward, c.P39) << c.Opening;
        const TJpkVatDeclaration d = r.Declaration();
        EXPECT_EQ(d.P39, c.P39) << c.Opening;
        EXPECT_EQ(d.P38, 1274) << c.Opening;
        EXPECT_EQ(d.P51, c.P51) << c.Opening;
    }
    // Back to the single sale of the fixture, so the entry counts below are 1.
    Service->VatRegister().Delete(more.Id);
    const TJpkVatRequest r = Service->PrepareRequest(Company, 2026, 3);
    EXPECT_EQ(r.Variant, TJpkVatVariant::jvMonthly);
    EXPECT_EQ(r.Purpose, TJpkVatPurpose::jpFiling);
    EXPECT_EQ(r.TaxOfficeCode, QStringLiteral("1471"));
    EXPECT_EQ(r.Entries.size(), 1);
    EXPECT_EQ(r.DeclarationEntries.size(), 1);
    EXPECT_EQ(r.Taxpayer.Email, QStringLiteral("jan.nowak@przyklad.pl"));
    EXPECT_EQ(r.TaxpayerEmailSource, QStringLiteral("właściciela Jan Nowak"));

    // The same company now settles by quarter: files are still monthly, but the declaration
    // belongs to the last month of the quarter.
    Data->Period = TVatPeriod::vpQuarterly;
    TVatRegisterEntry april = JpkTestSale(2026, 4, QStringLiteral("FV/1/04/2026"), 7);
    april.CompanyId = Company;
    JpkTestSet(april, TJpkField::jf19, "10.00");
    JpkTestSet(april, TJpkField::jf20, "2.30");
    Service->VatRegister().Save(april);
    const TJpkVatRequest may = Service->PrepareRequest(Company, 2026, 5);
    EXPECT_EQ(may.Variant, TJpkVatVariant::jvQuarterly);
    EXPECT_TRUE(may.DeclarationEntries.empty());
    // The company data still offer 0.50, which would round to 1. Zero shows that the service drops
    // the carry-forward in a month without a declaration.
    EXPECT_EQ(may.CarryForward, 0);
    // June closes the second quarter and takes in April's sale; March closes the first and takes
    // in its own. Each has one entry, and neither sees the other's.
    EXPECT_EQ(Service->PrepareRequest(Company, 2026, 6).DeclarationEntries.size(), 1);
    EXPECT_EQ(Service->PrepareRequest(Company, 2026, 3).DeclarationEntries.size(), 1);
}

// Checks the row that Generate leaves behind, above all that the digest belongs to the very text
// that was stored.
TEST_F(JpkVatServiceTest, GenerateStoresTheValidatedFileWithItsDigest)
{
    const TJpkVatRequest r = Service->PrepareRequest(Company, 2026, 3);
    const TJpkVatSubmission s = Service->Generate(r, QStringLiteral("jan"));
    EXPECT_EQ(s.FileName, QStringLiteral("JPK_V7M_2026-03_5260250274.xml"));
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT plik_xml, skrot_pliku, kod_schematu, utworzyl, kwota_do_zaplaty FROM rejestr_vat_jpk "
                                               "WHERE id = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(s.Id);
    q.Open();
    ASSERT_FALSE(q.Eof());
    // The digest is recomputed from the text read back, so a change made to the XML between
    // hashing and storing would show.
    const QByteArray stored = q.FieldByName(QStringLiteral("plik_xml")).AsString().toUtf8();
    EXPECT_EQ(q.FieldByName(QStringLiteral("skrot_pliku")).AsString(),
              QString::fromLatin1(QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toBase64()));
    // A second opinion from a separate tool, left out where openssl is not installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
        QProcess openssl;
        openssl.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("openssl dgst -sha256 -binary | base64")});
        openssl.write(stored);
        // Ends the input; without it openssl would go on waiting for data and never finish.
        openssl.closeWriteChannel();
        ASSERT_TRUE(openssl.waitForFinished());
        // base64 ends its output with a line break, which is trimmed before comparing.
        EXPECT_EQ(q.FieldByName(QStringLiteral("skrot_pliku")).AsString(), QString::fromLatin1(openssl.readAllStandardOutput()).trimmed());
    }
    EXPECT_EQ(q.FieldByName(QStringLiteral("kod_schematu")).AsString(), QStringLiteral("JPK_V7M (3)"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("utworzyl")).AsString(), QStringLiteral("jan"));
    // The amount to pay is the VAT of the one sale, 230.00, as no carry-forward is set here.
    EXPECT_EQ(q.FieldByName(QStringLiteral("kwota_do_zaplaty")).AsCurrency(), Currency::FromInt(230));
    EXPECT_FALSE(s.SchemaSha256.isEmpty());
}

// Checks the purpose rule from both sides: no correction before an accepted file, no second filing
// after one.
TEST_F(JpkVatServiceTest, FilingsAndCorrectionsFollowTheAcceptedFile)
{
    const TJpkVatRequest filing = Service->PrepareRequest(Company, 2026, 3);
    TJpkVatRequest early = filing;
    early.Purpose = TJpkVatPurpose::jpCorrection;
    EXPECT_EQ(MessageOf<EJpkVatServiceError>([&] { Service->Generate(early, QString()); }),
              QStringLiteral("Za 03.2026 nie ma przyjętego pliku JPK_VAT - złóż plik (cel 1), nie korektę."));
    // Two filings for one month may exist side by side as long as neither has been accepted.
    const TJpkVatSubmission first = Service->Generate(filing, QString());
    const TJpkVatSubmission second = Service->Generate(filing, QString());
    // An accepted test-environment file does not count.
    Service->Submissions().MarkSent(first.Id, TJpkEnvironment::jgeTest, TJpkVatAuthMethod::jamAuthData, QStringLiteral("T1"), QString());
    Service->Submissions().UpdateStatus(first.Id, TJpkStatus{200, {}, {}, QStringLiteral("<UPO/>"), {}});
    EXPECT_EQ(Service->PrepareRequest(Company, 2026, 3).Purpose, TJpkVatPurpose::jpFiling);
    Accept(second);

    // This request was prepared before the acceptance. It is refused now, so Generate looks at the
    // stored files again and does not rely on what PrepareRequest found.
    EXPECT_EQ(MessageOf<EJpkVatServiceError>([&] { Service->Generate(filing, QString()); }),
              QStringLiteral("JPK_VAT za 03.2026 został już przyjęty (UPO) - złóż korektę."));
    // A newly prepared request becomes a correction by itself; only the reason is left to fill in.
    TJpkVatRequest correction = Service->PrepareRequest(Company, 2026, 3);
    EXPECT_EQ(correction.Purpose, TJpkVatPurpose::jpCorrection);
    correction.CorrectionReason = QStringLiteral("Pominięta faktura");
    const TJpkVatSubmission k = Service->Generate(correction, QString());
    // The number 3 follows the two filings stored before it. The correction refused at the start
    // of the test used up no number.
    EXPECT_TRUE(k.FileName.endsWith(QStringLiteral("_KOR_3.xml"))) << k.FileName.toStdString();
    EXPECT_EQ(k.Purpose, TJpkVatPurpose::jpCorrection);
}

// Breaks a good request at two different stages and checks that no row remains after either.
TEST_F(JpkVatServiceTest, ARefusedStepStoresNothing)
{
    const TJpkVatRequest good = Service->PrepareRequest(Company, 2026, 3);
    struct TCase {
        const char* Name;
        std::function<void(TJpkVatRequest&)> Change;
        std::function<bool(const QString&)> Expect;
    };
    // The first case compares with what the builder itself says about the same bad request, so its
    // wording is not repeated here. The second has an address of 262 characters, 250 letters and
    // 12 for the domain part, and expects the message to name the Email element.
    const QList<TCase> cases = {
        {"builder's check", [](TJpkVatRequest& R) { R.TaxOfficeCode = QStringLiteral("147"); },
         [&](const QString& M) { TJpkVatRequest bad = good; bad.TaxOfficeCode = QStringLiteral("147"); return M == TJpkVatBuilder::Check(bad); }},
        {"schema", [](TJpkVatRequest& R) { R.Taxpayer.Email = QString(250, u'a') + QStringLiteral("@przyklad.pl"); },
         [](const QString& M) { return M.contains(QStringLiteral("Email")); }},
    };
    for (const auto& c : cases) {
        // Each case starts from its own copy, so one change cannot hide the next.
        TJpkVatRequest r = good;
        c.Change(r);
        const QString message = MessageOf<EJpkVatServiceError>([&] { Service->Generate(r, QString()); });
        EXPECT_TRUE(c.Expect(message)) << c.Name << ": " << message.toStdString();
        EXPECT_EQ(StoredCount(), 0) << c.Name;
    }
}

// Imports one document of each kind and looks into the register from within the fiscal step, which
// is how the order of the three steps becomes visible.
TEST_F(JpkVatServiceTest, ImportDocumentsRunsSalesFiscalReportsAndPurchasesInThatOrder)
{
    EXPECT_THROW(TJpkVatService::ImportDocuments(nullptr, Data, Company, 2026, 3), EArgumentNilException);
    // An issued sales invoice, one daily report and an unpaid purchase of March.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, "
                                           "waluta, suma_brutto) VALUES (%1, 'VAT', 2, 'FV/2/03/2026', '2026-03-09', '2026-03-09', 'PLN', 123)")
                                .arg(Company));
    const int invoice = static_cast<int>(Db.Connection().LastInsertId());
    // The summary adds up to the invoice's gross amount: 100 net and 23 tax make 123.
    Db.Connection().ExecSQL(
        QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto, podatek) VALUES (%1, '1', 100, 23)").arg(invoice));
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa, kraj_identyfikatora, "
                                           "identyfikator_podatkowy) VALUES (%1, 2, 'Nabywca', 'PL', '5265877635')")
                                .arg(invoice));
    // Holds no report data; the report of this test comes from the source function set below.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE raport_dobowy (id INTEGER PRIMARY KEY)"));
    // Counts register rows by their origin: the column of the source document is filled only for
    // entries of that kind.
    auto entriesFrom = [this](const char* AWhere) {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM rejestr_vat WHERE ") + QLatin1String(AWhere));
        q.Open();
        return q.Fields(0).AsInteger();
    };
    // Starts at -1, so a source that was never called cannot be taken for one that saw no rows.
    std::pair<int, int> seenByFiscal{-1, -1};
    // The source is global and its function refers to local variables of this test. The destructor
    // clears it even if the test leaves early, and because sourceScope is declared after those
    // variables, it runs before they are gone.
    struct TSourceScope {
        ~TSourceScope() { ClearVatFiscalReportSource(); }
    } sourceScope;
    SetVatFiscalReportSource([&](TDbConnection&, qint32, TDateTime, TDateTime) {
        // Counted at the moment the import asks for fiscal reports: rows already there come from
        // steps that ran earlier.
        seenByFiscal = {entriesFrom("id_faktura IS NOT NULL"), entriesFrom("id_faktura_zakupu IS NOT NULL")};
        TVatFiscalReport r;
        r.ReportNo = 1;
        r.SaleDate = EncodeDate(2026, 3, 2);
        r.DeviceNo = QStringLiteral("ABC1");
        AddToVatSummary(r.VatSummary, TVatSummaryCategory::vsc1, Currency::FromInt(100), Currency::FromInt(23), Currency::FromInt(23));
        return TVatFiscalReports{r};
    });
    TPurchaseRepository purchases(&Db.Connection(), Company);
    // The purchase tables have to exist before the invoice is saved.
    purchases.CreateSchema();
    TPurchaseInvoice p = NewPurchaseInvoice(Company, EncodeDate(2026, 3, 4));
    p.State = TPurchaseState::pstApproved;
    p.Number = QStringLiteral("Z/1");
    p.SupplierName = QStringLiteral("Dostawca");
    p.SupplierCountry = QStringLiteral("PL");
    p.SupplierTaxId = QStringLiteral("5265877635");
    p.IssueDate = p.PurchaseDate = p.ReceiptDate = EncodeDate(2026, 3, 4);
    p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    // 46 is 23% of 200. No payment is recorded, which is what makes the cash method matter below.
    p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Currency::FromInt(200), Currency::FromInt(46), false)};
    p.Lines.clear();
    purchases.Save(p, QStringLiteral("admin"));

    // With the buyer's cash method in the settings the unpaid purchase gives nothing yet.
    Data->CashMethod = true;
    TVatDocumentsImport i = TJpkVatService::ImportDocuments(&Service->VatRegister(), Data, Company, 2026, 3);
    EXPECT_EQ(seenByFiscal, std::make_pair(1, 0)) << "the sales import before the fiscal one, the purchases after it";
    EXPECT_EQ(i.Sales.Added, 1);
    EXPECT_EQ(i.FiscalReports.Added, 1);
    EXPECT_EQ(i.Purchases.Added, 0);
    // Without company data the purchase is deducted in full.
    i = TJpkVatService::ImportDocuments(&Service->VatRegister(), nullptr, Company, 2026, 3);
    EXPECT_EQ(i.Sales.Updated, 1);
    EXPECT_EQ(i.FiscalReports.Updated, 1);
    EXPECT_EQ(i.Purchases.Added, 1);
    EXPECT_EQ(entriesFrom("id_faktura_zakupu IS NOT NULL"), 1);
}

// The quarterly variant gives V7K in the name. The number passed in appears only for a correction;
// a filing ignores it.
TEST_F(JpkVatServiceTest, FileNamesOfFilingsAndCorrections)
{
    TJpkVatRequest r = TJpkVatRequest::Make(TJpkVatVariant::jvQuarterly, 2026, 6, JpkTestCompany(), QStringLiteral("1471"));
    EXPECT_EQ(TJpkVatService::FileNameFor(r, 3), QStringLiteral("JPK_V7K_2026-06_5260250274.xml"));
    r.Purpose = TJpkVatPurpose::jpCorrection;
    EXPECT_EQ(TJpkVatService::FileNameFor(r, 3), QStringLiteral("JPK_V7K_2026-06_5260250274_KOR_3.xml"));
    EXPECT_TRUE(TJpkVatService::FormCheck(TJpkVatVariant::jvMonthly, 2026, 3).CanGenerate());
}

// Needs no database, as the text is made from the counts and messages alone.
TEST(JpkVatImportTextTest, FiscalReportsOnlyWhenTheyTellSomethingAndNoPurchaseWarnings)
{
    TVatDocumentsImport i;
    i.Sales.Added = 2;
    i.Sales.Skipped = {QStringLiteral("FV/9 bez NIP")};
    i.Sales.Warnings = {QStringLiteral("Uwaga A.")};
    i.Purchases.Updated = 1;
    i.Purchases.Warnings = {QStringLiteral("Uwaga B.")};
    // A skipped document gets a full stop after it, while a warning is used as written since it
    // brings its own.
    const QString sales = ImportResultSummary(i.Sales) + QStringLiteral(" FV/9 bez NIP. Uwaga A.");
    // Nothing happened with fiscal reports, so their part is missing altogether. The purchase
    // warning is left out although the purchase part itself is shown.
    EXPECT_EQ(VatDocumentsImportText(i), QStringLiteral("Sprzedaż: ") + sales + QStringLiteral(" Zakupy: ") + ImportResultSummary(i.Purchases));
    // One warning is enough to bring the fiscal part in, even with all counts at zero; it stands
    // between sales and purchases, in the order of the import.
    i.FiscalReports.Warnings = {QStringLiteral("Uwaga C.")};
    EXPECT_EQ(VatDocumentsImportText(i), QStringLiteral("Sprzedaż: ") + sales + QStringLiteral(" Raporty z kasy (RO): ")
                                             + ImportResultSummary(i.FiscalReports) + QStringLiteral(" Uwaga C. Zakupy: ")
                                             + ImportResultSummary(i.Purchases));
}
