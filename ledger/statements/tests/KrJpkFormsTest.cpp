/*
 * Drives the JPK_KR_PD, JPK_ST_KR and subject data windows against a test database, with the
 * gateway and the asset register replaced by fakes. TKrJpkFormsWorld builds the books, opens the
 * windows and hands them its repositories; the tests then act through the windows' methods or
 * through clicks and compare the status text, the stored records and the requests the gateway
 * kept. The same world backs the sample windows registered for the window catalog. Some hooks are
 * shared by the whole process (schema repositories, form checker, piece size, TMPDIR), so a test
 * that sets one puts it back.
 */
#include "KrJpkTestSupport.h"
#include "ledger/core/testing/KrBooksTestBase.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/StoredCompany.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "efiling/testing/OfficialSendClicks.h"
#include "efiling/uKrLinkSubmission.h"
#include "efiling/uOfficialSendPanel.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/statements/uKrJpkForm.h"
#include "ledger/statements/uKrJpkStForm.h"
#include "ledger/statements/uKrJpkStXml.h"
#include "ledger/statements/uKrJpkSubjectForm.h"
#include "ledger/statements/uKrJpkXml.h"
#include "platform/crypto/Crypto.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"
#include "vat/jpk/testing/JpkFakeGateway.h"
#include "vat/jpk/testing/CompanySeatTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

// Amounts are given as text so that expected values are exact decimals and not rounded doubles.
Currency FormAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Subject data complete enough for the world's books to pass RunChecks. It holds eight keys of the
// form section.field and no RPD amounts, so a window opened on it takes those from the books.
TKrJpkValues FormSubject()
{
    TKrJpkValues v;
    const std::pair<const char*, const char*> subject[] = {
        {"Naglowek.KodUrzedu", "1471"}, {"Podmiot.KodKraju", "PL"},   {"Podmiot.Wojewodztwo", "mazowieckie"},
        {"Podmiot.Powiat", "Warszawa"}, {"Podmiot.Gmina", "Warszawa"}, {"Podmiot.NrDomu", "12"},
        {"Podmiot.Miejscowosc", "Warszawa"}, {"Podmiot.KodPocztowy", "00-950"}};
    for (const auto& [key, value] : subject)
        KrJpkSetValue(v, QString::fromLatin1(key), QString::fromUtf8(value));
    return v;
}

// Fills in the JPK rights and the user name; the other members keep their defaults.
TKrJpkAccess FormAccess(TUserPermissions ARights)
{
    TKrJpkAccess a;
    a.UserName = QStringLiteral("anna");
    a.Jpk = ARights;
    return a;
}

const TUserPermissions FormAllRights{upView, upAdd, upEdit, upDelete, upPrint, upSend};

// The gateway as the windows see it: answers set by the test, requests kept.
class TFormFakeSubmission : public IKrSubmission {
public:
    // Both results are handed back unchanged on each call until the test sets another, so a test
    // prepares the answer before it presses the button.
    TKrSubmissionResult SendResult;
    TKrSubmissionResult StatusResult;
    QList<TKrSubmissionRequest> Sent;
    TKrSubmissionResult Send(const TKrSubmissionRequest& ARequest) override
    {
        // Kept before the answer is given, so a cancelled sending is counted too. An empty list
        // therefore proves that the window refused the file before it asked the gateway.
        Sent << ARequest;
        return SendResult;
    }
    TKrSubmissionResult CheckStatus(const QString&, const QString&, TKrGateway) override { return StatusResult; }
};

class TFormFakeAssets : public IKrJpkAssetSource {
public:
    // Looked at on each call. The asset window reads the register while it opens, so a test sets
    // this before it makes the window.
    bool Fails = false;
    // Ignores the company and the period and gives the same single asset. Its numbers fit
    // together: 12000.00 at 30 % is 3600.00 a year or 300.00 a month, and 3300.00 is eleven such
    // months. The year's and the accumulated amounts are equal, as the asset was acquired in that
    // year.
    TKrJpkStAssets Assets(qint32, TDateTime, TDateTime) override
    {
        if (Fails)
            throw Exception(QStringLiteral("tabela środków jest zablokowana"));
        TKrJpkStAsset a;
        a.AssetId = 1;
        a.InventoryNumber = QStringLiteral("ST/1");
        a.Name = QStringLiteral("Laptop");
        a.AcquisitionDate = EncodeDate(2025, 2, 10);
        a.UseDate = EncodeDate(2025, 2, 12);
        a.EntryDocument = QStringLiteral("OT ST/1");
        a.AcquisitionKind = QStringLiteral("F");
        a.KstSymbol = QStringLiteral("491");
        a.TaxMethods = {QStringLiteral("L")};
        a.TaxRateListed = FormAmount("30");
        a.TaxInitialValue = FormAmount("12000.00");
        a.Frequency = QStringLiteral("M");
        a.TaxYear = FormAmount("3300.00");
        a.TaxAccumulated = FormAmount("3300.00");
        a.BalanceInitialValue = FormAmount("12000.00");
        a.BalanceRate = FormAmount("30");
        a.BalanceYear = FormAmount("3300.00");
        a.BalanceAccumulated = FormAmount("3300.00");
        return {a};
    }
};

// A receipt with the element Potwierdzenie at its root and the given reference inside. Loading a
// receipt by hand succeeds when this reference is the one the file was sent under, so tests pass
// another one to have it refused.
QString FormUpo(const QString& AReference)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Potwierdzenie xmlns=\"http://upo.schematy.mf.gov.pl/KSeF/v2\">"
                          "<NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów</NazwaPodmiotuPrzyjmujacego>"
                          "<NumerReferencyjny>%1</NumerReferencyjny></Potwierdzenie>")
        .arg(AReference);
}

// Books with one approved year and the two JPK stores, kept for a test or a sample window.
struct TKrJpkFormsWorld {
    TSignedInAdmin SignedIn;
    // Written as a member initialiser so that the registrations run before Db, which is declared
    // below, is constructed. Members are initialised in the order of declaration, so moving this
    // line changes what is registered when the database opens.
    bool Registered = RegisterKrJournalMigrations() && RegisterKrJpkModule() && RegisterKrJpkStMigrations();
    TTestDatabase Db;
    // The repositories hold pointers to the connection and to one another, so each is declared
    // below the ones it uses; destruction then goes the other way round and no repository outlives
    // what it points to.
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrJournalRepository Journals{&Books};
    TKrJpkRepository Jpk{&Books};
    TKrJpkStRepository JpkSt{&Books};
    // Shared with the windows, so a test can change the answers or read the kept requests while a
    // window is open.
    std::shared_ptr<TFormFakeSubmission> Gateway = std::make_shared<TFormFakeSubmission>();
    std::shared_ptr<TFormFakeAssets> AssetSource = std::make_shared<TFormFakeAssets>();
    TCompany Firm;
    TKrYear Year;
    // Counts the posted documents across all journals and gives each its number.
    int Number = 0;

    TKrJpkFormsWorld()
    {
        // The order matters from here on: tables first, then the company, its journals and its
        // year, since accounts and documents are stored with Year.Id and the documents name the
        // accounts.
        Journals.CreateSchema();
        Jpk.CreateSchema();
        JpkSt.CreateSchema();
        Firm = AddFirm(QStringLiteral("Alfa"), QStringLiteral("1234563218"));
        Journals.EnsureDefaultJournals(Firm.Id, QStringLiteral("test"));
        InitKrYear(Year, Firm.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Books.CreateYear(Year, QStringLiteral("test"));
        Account("100", kakAsset, "BAD");
        Account("200", kakAsset, "BABII1a_D12");
        Account("700", kakRevenue, "RPAI_RKAI_POZ");
        // Two approved documents: an opening balance of 500.00 and a cash sale of 1230.00. The
        // file tests count one document and two entries from these, because the opening balance is
        // not counted among the file's documents.
        Post("BO", EncodeDate(2025, 1, 1), "100", "200", "500.00");
        Post("KASA", EncodeDate(2025, 3, 1), "100", "700", "1230.00");
    }
    // The destructor's body runs before the members are destroyed, so the module is unregistered
    // while the database and the repositories still exist.
    ~TKrJpkFormsWorld() { UnregisterKrJournalModule(); }

    TCompany AddFirm(const QString& AName, const QString& ANip) { return StoredCompany(Db, Db.AddCompany(AName, ANip)); }
    // Stores an account of the world's year; the name follows the number, as in "Konto 100" for
    // 100.
    void Account(const char* ANumber, TKrAccountKind AKind, const char* AS12_1)
    {
        TKrAccount a;
        InitKrAccount(a, 0, Year.Id);
        a.Number = QString::fromLatin1(ANumber);
        a.Name = QStringLiteral("Konto ") + a.Number;
        a.Kind = AKind;
        a.MarkerS12_1 = QString::fromLatin1(AS12_1);
        Books.SaveAccount(a, QStringLiteral("test"));
    }
    // Saves and approves one balanced document of two entries, debit and credit of the same
    // amount. The journal code serves as the document kind as well. Save has to come before
    // Approve, which needs the stored document's id.
    void Post(const char* AJournal, TDateTime ADate, const char* ADebit, const char* ACredit, const char* AAmount)
    {
        TKrDocument d;
        InitKrDocument(d, Firm.Id, Year.Id);
        d.PostingDate = ADate;
        d.DocumentDate = ADate;
        d.JournalCode = QString::fromLatin1(AJournal);
        d.DocumentKind = QString::fromLatin1(AJournal);
        // The counter is raised here and read again for the description, so the constructor's
        // documents are BO/1 with "Dokument 1" and KASA/2 with "Dokument 2". The number does not
        // start again for another journal.
        d.DocumentNumber = QStringLiteral("%1/%2").arg(d.JournalCode).arg(++Number);
        d.Description = QStringLiteral("Dokument %1").arg(Number);
        // The journal code alone does not make an opening balance here; the source is set for it
        // as well.
        if (d.JournalCode == QStringLiteral("BO"))
            d.Source = kskOpeningBalance;
        KrAddEntryPair(d, QString::fromLatin1(ADebit), QString::fromLatin1(ACredit), FormAmount(AAmount));
        Journals.Save(d, QStringLiteral("test"));
        Journals.Approve(d.Id, QStringLiteral("test"));
    }
    // A stored JPK_KR_PD file with the subject data, as the store keeps it before sending.
    TKrJpkFile StoredFile()
    {
        TKrJpkFile f = TKrJpkFile::New(Firm.Id, Year.Id, Year.DateFrom, Year.DateTo);
        f.Data = FormSubject();
        f.FileName = QStringLiteral("JPK_KR_PD_1234563218_2025.xml");
        // Not a valid JPK file, on purpose: a window refuses to send it until CreateFile has
        // rebuilt the text. The record and its subject data are still good enough to open a window
        // on.
        f.Xml = QStringLiteral("<JPK/>");
        Jpk.SaveFile(f, QStringLiteral("anna"));
        return f;
    }
    // Opens the books' window for the world's company. Year id 0 leaves the choice of the year to
    // the window; tests that need the world's year pass Year.Id.
    std::unique_ptr<TfrmKrJpk> KrForm(TUserPermissions ARights = FormAllRights, qint32 AYearId = 0)
    {
        auto form = std::make_unique<TfrmKrJpk>(nullptr, &Books, &Jpk, &Journals, Firm, FormAccess(ARights), nullptr, Gateway, AYearId);
        // The clock is set after the constructor has run, so whatever the window takes from the
        // date while it opens follows the actual day. That is why the test of the starting year
        // reckons from QDate::currentDate().
        form->SetClock([] { return EncodeDateTime(2026, 3, 15, 10, 0, 0, 0); });
        // Answers yes to each question, so no message box stops the test; tests that care about
        // the wording set their own.
        form->SetConfirm([](const QString&) { return true; });
        return form;
    }
    // Opens the asset window on the world's year with full rights. It also gets the books' JPK
    // repository, from which the subject data can be taken over. The source may be null, which
    // stands for a program without an asset register.
    std::unique_ptr<TfrmKrJpkSt> StForm(std::shared_ptr<IKrJpkAssetSource> ASource)
    {
        auto form = std::make_unique<TfrmKrJpkSt>(nullptr, &Books, &JpkSt, &Jpk, Firm, FormAccess(FormAllRights), std::move(ASource),
                                                  Gateway, Year.Id);
        form->SetClock([] { return EncodeDateTime(2026, 3, 15, 10, 0, 0, 0); });
        return form;
    }
};

// Without a schema file in the program's store the file cannot be checked; with ABuiltIn the store holds the
// program's schemas, as the program's own store does.
class TFormEmptySchemas {
public:
    explicit TFormEmptySchemas(TTestDatabase& ADb, bool ABuiltIn = false) : FRepository(&ADb.Connection())
    {
        RegisterXmlSchemaMigrations();
        FRepository.CreateSchema();
        if (ABuiltIn)
            FRepository.AddMissingBuiltIn();
        // Both windows look up their schemas through process-wide pointers. They are pointed at a
        // repository in the test's own database, so the object has to be destroyed before that
        // database.
        SetKrJpkSchemaRepository(&FRepository);
        SetKrJpkStSchemaRepository(&FRepository);
    }
    // Runs before FRepository is destroyed, so the pointers do not dangle. With null set again the
    // check finds its schemas elsewhere: the creating test makes a valid file right after its
    // guard ends.
    ~TFormEmptySchemas()
    {
        SetKrJpkSchemaRepository(nullptr);
        SetKrJpkStSchemaRepository(nullptr);
    }

private:
    TXmlSchemaRepository FRepository;
};

// Kind 0 gives the subject dialog, 1 the books' window and any other number the asset window.
TAppWindowSample FormSample(int AKind)
{
    auto world = std::make_shared<TKrJpkFormsWorld>();
    std::unique_ptr<QWidget> window;
    if (AKind == 0)
        window = std::make_unique<TfrmKrJpkSubject>(nullptr, world->Firm, FormSubject(), TKrJpkRpd{}, true);
    else if (AKind == 1)
        window = world->KrForm();
    else
        window = world->StForm(world->AssetSource);
    // The world is handed over with the window, because the window keeps bare pointers to the
    // world's repositories and would be left with dangling ones if the world ended on return.
    return AppWindowSample(std::move(window), world);
}

} // namespace

ARDENO_APP_WINDOW(KrJpkSubjectForm, [] { return FormSample(0); });
ARDENO_APP_WINDOW(KrJpkForm, [] { return FormSample(1); });
ARDENO_APP_WINDOW(KrJpkStForm, [] { return FormSample(2); });

// Each case opens a fresh dialog on the same start data, changes some fields and calls Apply. The
// parts after the table cover amounts that were already manual and a dialog opened for reading.
TEST(KrJpkSubjectFormTest, TheFieldsAreCheckedAndWrittenAsTheFileKeys)
{
    TCompany firm;
    firm.ShortName = QStringLiteral("Alfa");
    firm.Name = QStringLiteral("Alfa sp. z o.o.");
    firm.Nip = QStringLiteral("1234563218");
    TKrJpkValues start = FormSubject();
    // A key the dialog has no field for; it has to come through Apply untouched.
    KrJpkSetValue(start, QStringLiteral("Inne.Klucz"), QStringLiteral("zostaje"));
    // Two of the amounts are given and the rest stay zero, which is where the "0.00" expected for
    // K_8 comes from.
    const TKrJpkRpd books{FormAmount("5"), FormAmount("6")};
    const struct {
        // A case sets either Error or Expect. With a null Error the loop calls Expect without
        // testing it, and an empty std::function would throw there.
        const char* Case;
        std::function<void(TfrmKrJpkSubject&)> Change;
        const char* Error;
        std::function<void(const TKrJpkValues&)> Expect;
    } cases[] = {
        {"foreign country in lower case",
         [](TfrmKrJpkSubject& F) {
             // The code is written back in capitals. For a country other than PL the three Polish
             // regional keys are dropped, though the dialog was opened with them filled.
             F.CountryEdit()->setText(QStringLiteral("de"));
             F.CityEdit()->setText(QStringLiteral("Berlin"));
         },
         nullptr,
         [](const TKrJpkValues& V) {
             EXPECT_EQ(KrJpkGetValue(V, QStringLiteral("Podmiot.KodKraju")), QStringLiteral("DE"));
             for (const char* key : {"Podmiot.Wojewodztwo", "Podmiot.Powiat", "Podmiot.Gmina"})
                 EXPECT_FALSE(KrJpkHasValue(V, QString::fromLatin1(key))) << key;
             EXPECT_EQ(KrJpkGetValue(V, QStringLiteral("Inne.Klucz")), QStringLiteral("zostaje"));
         }},
        {"empty country is Polish",
         [](TfrmKrJpkSubject& F) { F.CountryEdit()->clear(); },
         nullptr,
         [](const TKrJpkValues& V) { EXPECT_EQ(KrJpkGetValue(V, QStringLiteral("Podmiot.KodKraju")), QStringLiteral("PL")); }},
        {"empty county",
         [](TfrmKrJpkSubject& F) {
             // Clearing the country shows that an empty one is held to the Polish rules too: the
             // county is still demanded. The two blanks show that the text is trimmed before it is
             // judged.
             F.CountryEdit()->clear();
             F.DistrictEdit()->setText(QStringLiteral("  "));
         },
         "Podaj powiat.", nullptr},
        {"bare tax office code", [](TfrmKrJpkSubject& F) { F.TaxOfficeCombo()->setEditText(QStringLiteral("1471")); }, nullptr,
         [](const TKrJpkValues& V) { EXPECT_EQ(KrJpkGetValue(V, QStringLiteral("Naglowek.KodUrzedu")), QStringLiteral("1471")); }},
        {"tax office without a code", [](TfrmKrJpkSubject& F) { F.TaxOfficeCombo()->setEditText(QStringLiteral("Urząd")); },
         "Wybierz urząd skarbowy z listy (kod - 4 cyfry).", nullptr},
        {"five digits", [](TfrmKrJpkSubject& F) { F.TaxOfficeCombo()->setEditText(QStringLiteral("14711")); },
         "Wybierz urząd skarbowy z listy (kod - 4 cyfry).", nullptr},
        {"country with a digit", [](TfrmKrJpkSubject& F) { F.CountryEdit()->setText(QStringLiteral("D1")); },
         "Kod kraju - dwie litery (np. PL, DE).", nullptr},
        {"postal code", [](TfrmKrJpkSubject& F) { F.PostCodeEdit()->setText(QStringLiteral("00950")); }, "Kod pocztowy w postaci 00-000.",
         nullptr},
        {"manual zero overrides the books",
         [](TfrmKrJpkSubject& F) {
             // Once ticked, the fields count and the books do not: a typed zero is written as 0.00
             // and does not fall back to the books' 5. RpdEdit counts from 0 and the keys from 1,
             // so RpdEdit(1) with 12.5 gives K_2 as 12.50.
             F.RpdManualCheck()->setChecked(true);
             F.RpdEdit(0)->SetValue(0.0);
             F.RpdEdit(1)->SetValue(12.5);
         },
         nullptr,
         [](const TKrJpkValues& V) {
             EXPECT_EQ(KrJpkGetValue(V, QStringLiteral("RPD.K_1")), QStringLiteral("0.00"));
             EXPECT_EQ(KrJpkGetValue(V, QStringLiteral("RPD.K_2")), QStringLiteral("12.50"));
             EXPECT_EQ(KrJpkGetValue(V, QStringLiteral("RPD.K_8")), QStringLiteral("0.00"));
         }},
    };
    for (const auto& c : cases) {
        TfrmKrJpkSubject form(nullptr, firm, start, books, true);
        c.Change(form);
        const bool saved = form.Apply();
        EXPECT_EQ(saved, c.Error == nullptr) << c.Case;
        if (c.Error) {
            EXPECT_EQ(form.StatusText(), QString::fromUtf8(c.Error)) << c.Case;
            // A refused Apply leaves the data at nine keys, the eight of FormSubject and the extra
            // one.
            EXPECT_EQ(form.Data().size(), start.size()) << c.Case;
        } else {
            c.Expect(form.Data());
        }
    }

    // Manual amounts start from the books and unticking removes all eight keys.
    TKrJpkValues manual = start;
    // With the eight keys present the dialog opens ticked and shows their 1, not the books' 5.
    for (int n = 1; n <= 8; ++n)
        KrJpkSetAmount(manual, QStringLiteral("RPD.K_%1").arg(n), FormAmount("1"));
    TfrmKrJpkSubject form(nullptr, firm, manual, books, true);
    EXPECT_TRUE(form.RpdManualCheck()->isChecked());
    EXPECT_EQ(form.RpdEdit(0)->AsCurrency(), FormAmount("1"));
    // Unticking brings the books' 5 back into the locked field at once; the keys themselves go
    // with Apply below.
    form.RpdManualCheck()->setChecked(false);
    EXPECT_EQ(form.RpdEdit(0)->AsCurrency(), FormAmount("5"));
    EXPECT_FALSE(form.RpdEdit(0)->isEnabled());
    ASSERT_TRUE(form.Apply());
    for (int n = 1; n <= 8; ++n)
        EXPECT_FALSE(KrJpkHasValue(form.Data(), QStringLiteral("RPD.K_%1").arg(n))) << n;

    // The last argument opens the dialog for reading.
    TfrmKrJpkSubject readOnly(nullptr, firm, start, books, false);
    QStringList footer;
    // Captions are compared without the ampersand that marks the shortcut letter. text() returns a
    // copy, so the buttons themselves are not changed. The save and cancel captions are searched
    // for as well, to show that they are absent.
    for (QPushButton* b : readOnly.findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Zamknij") || b->text().remove(QLatin1Char('&')) == QStringLiteral("Zapisz") ||
            b->text().remove(QLatin1Char('&')) == QStringLiteral("Anuluj"))
            footer << b->text().remove(QLatin1Char('&'));
    EXPECT_EQ(footer, QStringList{QStringLiteral("Zamknij")});
    EXPECT_FALSE(readOnly.TaxOfficeCombo()->isEnabled());
    EXPECT_FALSE(readOnly.EstonianCheck()->isEnabled());
    EXPECT_FALSE(readOnly.RpdManualCheck()->isEnabled());
    // Apply called directly is refused as well, so the read-only state does not rest on the
    // disabled fields alone.
    EXPECT_FALSE(readOnly.Apply());
}

// The test framework makes a new fixture for each test, so each starts from a world and a database
// of its own.
class KrJpkFormTest : public ::testing::Test {
protected:
    TKrJpkFormsWorld W;
    // The window of the world's year with the subject's data typed into its editor.
    std::unique_ptr<TfrmKrJpk> FormWithSubject()
    {
        // The editor is replaced by a function that fills in the data and answers true, as a user
        // pressing save would, so no dialog opens. EXPECT_TRUE is used because the ASSERT forms
        // can only leave a function returning void.
        auto form = W.KrForm(FormAllRights, W.Year.Id);
        form->SetSubjectEditor([](TKrJpkValues& AData, const TKrJpkRpd&) {
            AData = FormSubject();
            return true;
        });
        EXPECT_TRUE(form->EditSubject());
        return form;
    }
};

TEST_F(KrJpkFormTest, ACompanyWithoutYearsHasEveryButtonOff)
{
    // A second company without a year. The window is built by hand because KrForm works on the
    // world's own company.
    const TCompany empty = W.AddFirm(QStringLiteral("Beta"), QStringLiteral("5260250274"));
    TfrmKrJpk form(nullptr, &W.Books, &W.Jpk, &W.Journals, empty, FormAccess(FormAllRights), nullptr, W.Gateway, 0);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Firma nie ma roku obrotowego - najpierw załóż rok w księgach."));
    EXPECT_TRUE(form.StatusIsError());
    for (QPushButton* b : {form.CheckButton(), form.SubjectButton(), form.CreateButton(), form.SaveFileButton(), form.SendButton(),
                           form.StatusButton(), form.UpoButton(), form.UpoViewButton(), form.UpoSaveButton(), form.CorrectionButton(),
                           form.DeleteButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // Calling the check directly also gives false when there is no year to check.
    EXPECT_FALSE(form.RunChecks());
    // A missing repository is a mistake of the calling program, so the constructor throws instead
    // of showing a status text.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] {
                  TfrmKrJpk f(nullptr, &W.Books, &W.Jpk, nullptr, W.Firm, FormAccess(FormAllRights), nullptr, nullptr, 0);
              }),
              QStringLiteral("Okno JPK_KR_PD wymaga repozytoriów ksiąg, JPK i dziennika."));
}

TEST_F(KrJpkFormTest, YearZeroOpensOnTheYearOfTheDayAYearAgo)
{
    // Twelve months back from today; the window should open on the year that holds this day. On a
    // day in 2026 this falls in 2025, on a day in 2027 it falls in 2026.
    const QDate ago = QDate::currentDate().addMonths(-12);
    TKrYear earlier;
    InitKrYear(earlier, W.Firm.Id, EncodeDate(ago.year(), 1, 1), EncodeDate(ago.year(), 12, 31));
    // The world already has the year 2025, so it is not created a second time; in that case the
    // variable stays unsaved and the world's own year is the one found.
    if (ago.year() != 2025)
        W.Books.CreateYear(earlier, QStringLiteral("test"));
    TKrYear later;
    // A later year shows that the window does not simply take the newest one.
    InitKrYear(later, W.Firm.Id, EncodeDate(2030, 1, 1), EncodeDate(2030, 12, 31));
    W.Books.CreateYear(later, QStringLiteral("test"));
    const auto form = W.KrForm();
    EXPECT_EQ(form->Year().DateFrom, EncodeDate(ago.year(), 1, 1));
    // An explicit id wins over the choice by date.
    const auto chosen = W.KrForm(FormAllRights, later.Id);
    EXPECT_EQ(chosen->Year().Id, later.Id);
    EXPECT_EQ(chosen->SummaryLabel()->text(), QStringLiteral("Rok %1: brak pliku - „Sprawdź”, a potem „Utwórz plik”.").arg(later.DisplayName()));
}

TEST_F(KrJpkFormTest, AViewerChecksButCannotCreate)
{
    // With the right to view alone the check is offered but the creating is not, and the status
    // says why without counting as an error.
    const auto form = W.KrForm(TUserPermissions{upView}, W.Year.Id);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Tylko podgląd - plik wymaga prawa „Księgi rachunkowe - JPK_KR_PD i JPK_ST_KR”."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_TRUE(form->CheckButton()->isEnabled());
    EXPECT_FALSE(form->CreateButton()->isEnabled());
    // No subject data have been entered, so the check is expected to report errors; they are read
    // from the status line and the first tab.
    form->RunChecks();
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Błędy kontroli: "))) << form->StatusText().toStdString();
    EXPECT_EQ(form->Tabs()->currentIndex(), 0);
    // Called past the disabled button: the method tests the right itself, and nothing reaches the
    // store.
    EXPECT_FALSE(form->CreateFile());
    EXPECT_TRUE(W.Jpk.GetFiles(W.Year.Id).empty());
}

TEST_F(KrJpkFormTest, CreatingStoresAValidFileAndRebuildsItBeforeSending)
{
    const auto form = FormWithSubject();
    ASSERT_TRUE(form->RunChecks()) << form->StatusText().toStdString();
    {
        // An empty schema store for the length of this block. The checks passed a moment ago, so
        // the single error that appears is the missing schema, and no record may be left behind by
        // the failed attempt.
        TFormEmptySchemas noSchemas(W.Db);
        EXPECT_FALSE(form->CreateFile());
        EXPECT_EQ(form->StatusText(), QStringLiteral("Nie utworzono pliku - błędy kontroli: 1."));
        EXPECT_EQ(KrJpkTextsOf(form->Issues(), true).size(), 1);
        EXPECT_TRUE(KrJpkTextsOf(form->Issues(), true).value(0).startsWith(QStringLiteral("Brak schematu XSD")));
        EXPECT_TRUE(W.Jpk.GetFiles(W.Year.Id).empty());
    }
    ASSERT_TRUE(form->CreateFile()) << form->StatusText().toStdString();
    // One document with two entries: the sale of 1230.00.
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Utworzono plik JPK_KR_PD. Dokumenty: 1, zapisy: 2")))
        << form->StatusText().toStdString();
    const qint32 id = form->Current().Id;
    // The check returns an empty text for a valid file and otherwise the error.
    EXPECT_EQ(CheckKrJpkXml(form->Current().Xml), QString());
    // Creating again rebuilds the unsent file in place: still one record, under the same id.
    ASSERT_TRUE(form->CreateFile());
    EXPECT_EQ(W.Jpk.GetFiles(W.Year.Id).size(), 1u);
    EXPECT_EQ(form->Current().Id, id);
    EXPECT_TRUE(form->SendButton()->isEnabled());
    EXPECT_GT(GridRowCount(form->XmlView()), 10);
}

// A year whose file is longer than a record carries: written to a temporary file, checked and streamed into the
// store; the record comes without its text, the file tab shows its start, and saving and sending read it whole.
TEST_F(KrJpkFormTest, ALongFileIsStreamedIntoTheStoreAndShownFromItsStart)
{
    // One transaction around the 2100 postings, so that each of them does not commit by itself.
    W.Db.Connection().StartTransaction();
    // i % 28 gives 0 to 27, so the days run from 1 to 28 and then start over, each a valid date in
    // April.
    for (int i = 0; i < 2100; ++i)
        W.Post("KASA", EncodeDate(2025, 4, 1 + i % 28), "100", "700", "12.34");
    W.Db.Connection().Commit();
    const auto form = FormWithSubject();
    ASSERT_TRUE(form->RunChecks()) << form->StatusText().toStdString();
    ASSERT_TRUE(form->CreateFile()) << form->StatusText().toStdString();
    // A copy, as Current() changes when the file is made again further down.
    const TKrJpkFile made = form->Current();
    // The 2100 postings and the world's own sale make 2101 documents; with two entries each that
    // is 4202.
    EXPECT_EQ(made.DocumentCount, 2101);
    EXPECT_EQ(made.EntryCount, 4202);
    EXPECT_TRUE(made.Xml.isEmpty()) << "a long text stays in the store";
    EXPECT_GT(made.XmlLength, KrJpkInlineXmlLength);

    const QString text = W.Jpk.FileXml(made);
    // XmlLength counts UTF-8 bytes and not characters, so the text is converted before it is
    // measured.
    EXPECT_EQ(text.toUtf8().size(), made.XmlLength);
    EXPECT_EQ(CheckKrJpkXml(text), QString());
    // The digest is worked out here from the stored text, independently of the window. The record
    // keeps it in Base64 over the UTF-8 bytes, although the file was hashed while it was streamed
    // and never held whole.
    TSha256 hash;
    const QByteArray bytes = text.toUtf8();
    hash.Update(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    unsigned char digest[TSha256::DigestSize];
    hash.Final(digest);
    EXPECT_EQ(made.Sha256, QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), TSha256::DigestSize).toBase64()));

    // The file tab holds a page of lines and a note, and reads on a page at a time to the file's end.
    const QStringList all = KrJpkXmlLines(text);
    // The last grid row is the note, so the number of file lines shown is one less than the rows.
    // Row first - 1 is then the last line of the page and row first is the note.
    const int first = GridRowCount(form->XmlView()) - 1;
    ASSERT_GT(first, 100);
    ASSERT_LT(first, all.size());
    EXPECT_EQ(GetGridValue(form->XmlView(), 0, 1).toString(), all.at(0));
    EXPECT_EQ(GetGridValue(form->XmlView(), first - 1, 1).toString(), all.at(first - 1));
    EXPECT_TRUE(GetGridValue(form->XmlView(), first, 1).toString().startsWith(QStringLiteral("… dalsze wiersze pliku"))) << "a note, not a line";
    // Scrolled to the end by the user, the tab reads the next page.
    form->Tabs()->setCurrentIndex(1);
    // The table has to be shown and laid out before its scroll bar gets a range; without this the
    // maximum would be 0 and there would be nothing to scroll.
    form->show();
    QApplication::processEvents();
    QScrollBar* bar = form->XmlView()->Table()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Moving the bar loads the next page during the call, so the rows are counted straight away
    // without waiting for events.
    bar->setValue(bar->maximum());
    const int second = GridRowCount(form->XmlView()) - 1;
    EXPECT_GT(second, first);
    // The row that held the note now holds the file line with the same index.
    EXPECT_EQ(GetGridValue(form->XmlView(), first, 1).toString(), all.at(first));
    // Two pages are in the grid already, the opening one and the scrolled one. The loop reads on
    // until there is nothing left, and must find at least one more page.
    int pages = 2;
    while (form->ShowMoreXmlLines())
        ++pages;
    EXPECT_GT(pages, 2);
    // At the end the note is gone: the rows are exactly the lines of the file.
    ASSERT_EQ(GridRowCount(form->XmlView()), all.size());
    // Looks at both sides of the first page's edge and at the last line, where a lost or doubled
    // line would show.
    for (const int i : {first - 1, first, first + 1, static_cast<int>(all.size()) - 1})
        EXPECT_EQ(GetGridValue(form->XmlView(), i, 1).toString(), all.at(i)) << i;
    // Column 0 holds the line number counted from 1, so the last row shows the number of lines.
    EXPECT_EQ(GetGridValue(form->XmlView(), static_cast<int>(all.size()) - 1, 0).toInt(), all.size());
    EXPECT_TRUE(form->SendButton()->isEnabled());

    // "Zapisz plik..." writes the stored bytes out.
    const TTempDir folder;
    const QString typedPath = folder.FilePath(QStringLiteral("rok.xml"));
    // Queued before the click, because the click does not return while the modal file dialog is
    // open. The timer fires inside the dialog's own event loop, waits up to three seconds for it
    // to appear, then picks the path and accepts.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->selectFile(typedPath);
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    ASSERT_TRUE(form->SaveFileButton()->isEnabled());
    QTest::mouseClick(form->SaveFileButton(), Qt::LeftButton);
    QFile saved(typedPath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << form->StatusText().toStdString();
    // Compared inside EXPECT_TRUE so that a difference does not print the whole file into the test
    // output.
    EXPECT_TRUE(saved.readAll() == bytes);

    // The cancelled answer leaves the file unsent, so it can be made again below, while the fake
    // has still kept the request with its text.
    W.Gateway->SendResult = KrSubmissionCancelled();
    EXPECT_FALSE(form->Send());
    ASSERT_EQ(W.Gateway->Sent.size(), 1);
    EXPECT_TRUE(W.Gateway->Sent[0].Xml == text) << "the whole stored file goes out";

    // A file made again over it replaces the stored text whole.
    ASSERT_TRUE(form->CreateFile()) << form->StatusText().toStdString();
    EXPECT_EQ(form->Current().Id, made.Id);
    // The same length as before shows that the new text took the old one's place and was not added
    // to it.
    EXPECT_EQ(W.Jpk.FileXml(form->Current()).toUtf8().size(), made.XmlLength);
}

// The check of a long file reads its tail while the whole file is already being stored: a file refused at its
// last document leaves the stored file as it was, no transaction open and no temporary file, and the window makes
// the file once the document is mended. The schemas come from the database's store, read before the check's
// thread starts (the connection is the window's alone).
TEST_F(KrJpkFormTest, ALongFileRefusedAtItsEndLeavesTheStoredFileAsItWas)
{
    // The schemas lie in the same database as the books, so the check depends on the window's
    // connection for them.
    const TFormEmptySchemas storedSchemas(W.Db, true);
    // Checked as pieces at once, as a long year is.
    SetKrJpkMinPieceDocuments(100);
    // The setting belongs to the process. The guard puts 0 back even when an ASSERT leaves the
    // test early.
    const auto wholeAgain = qScopeGuard([] { SetKrJpkMinPieceDocuments(0); });
    // Confirms that 2100 documents are cut into pieces under this setting; otherwise the test
    // would pass without going through the check in pieces.
    ASSERT_GT(KrJpkPieceDocuments(2100), 0);
    TDbConnection& db = W.Db.Connection();
    db.StartTransaction();
    for (int i = 0; i < 2100; ++i)
        W.Post("KASA", EncodeDate(2025, 4, 1 + i % 28), "100", "700", "12.34");
    db.Commit();
    const auto form = FormWithSubject();
    ASSERT_TRUE(form->CreateFile()) << form->StatusText().toStdString();
    const TKrJpkFile before = form->Current();
    // The bytes of the good file, compared with the store after the refused attempt.
    const QByteArray stored = W.Jpk.FileXml(before).toUtf8();
    ASSERT_GT(before.XmlLength, KrJpkInlineXmlLength);

    // Gives the first column of the first row as text, so it serves for counts and for the joined
    // list of chunks alike.
    const auto count = [&](const QString& ASql) {
        TDbQuery q(db, ASql);
        q.Open();
        return q.Fields(0).AsString();
    };
    // Stored in chunks as it was written.
    const QString chunksOf = QStringLiteral("SELECT GROUP_CONCAT(id || ':' || LENGTH(tresc)) FROM kr_jpk_plik_czesc WHERE id_kr_jpk = %1");
    // A list of chunk ids with their lengths, such as "1:500,2:80". Chunks added, dropped or
    // changed in length by the refused attempt would alter it.
    const QString chunksBefore = count(chunksOf.arg(before.Id));
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM kr_jpk_plik_czesc")).toInt(), 2);
    // The last document of the journal without anyone who made or approved it: its D_9 is empty.
    const auto setPeople = [&](const char* AName) {
        // Writes both names straight into the newest document, which is the last one the file
        // reads. Both places marked %1 are filled by the single arg call.
        db.ExecSQL(QStringLiteral("UPDATE kr_dokument SET utworzyl = '%1', zatwierdzil = '%1' WHERE id = (SELECT MAX(id) FROM kr_dokument)")
                       .arg(QString::fromLatin1(AName)));
    };
    setPeople("");
    const TTempDir temp;
    // Temporary files go to a folder of the test's own while the file is made, so that any left
    // behind can be listed. qgetenv gives a null array for an unset variable and an empty one for
    // a variable set to nothing, and the isNull test below keeps the two apart.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.Path().toLocal8Bit());
    // The result is held back until TMPDIR has been restored, so that a failed expectation cannot
    // leave the changed variable to later tests.
    const bool made = form->CreateFile();
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemp);
    EXPECT_FALSE(made);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie utworzono pliku - błędy kontroli: 1.")) << form->StatusText().toStdString();
    // The true argument asks for the texts of the errors. There has to be one, naming the element
    // that the unnamed document leaves empty.
    const QStringList errors = KrJpkTextsOf(form->Issues(), true);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("D_9"))) << errors[0].toStdString();
    // The storing had begun when the check failed, so its transaction has to be rolled back and
    // closed; an open one would swallow the window's next changes.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_TRUE(QDir(temp.Path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the temporary file is removed";
    // One record and one text: the refused attempt added neither.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kr_jpk")), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kr_jpk_plik")), QStringLiteral("1"));
    EXPECT_EQ(count(chunksOf.arg(before.Id)), chunksBefore) << "the refused file's chunks are rolled back";
    TKrJpkFile kept;
    ASSERT_TRUE(W.Jpk.FindFile(before.Id, kept));
    // The version is unchanged too, so the record was not written even with the same content.
    EXPECT_EQ(kept.Version, before.Version);
    EXPECT_EQ(kept.Sha256, before.Sha256);
    EXPECT_TRUE(W.Jpk.FileXml(kept).toUtf8() == stored);

    // With a name put in, the same window makes the file without being reopened. The id stays and
    // the digest changes, because the name is part of the file.
    setPeople("jan");
    ASSERT_TRUE(form->CreateFile()) << form->StatusText().toStdString();
    EXPECT_EQ(form->Current().Id, before.Id);
    EXPECT_NE(form->Current().Sha256, before.Sha256);
    const QString mended = W.Jpk.FileXml(form->Current());
    EXPECT_EQ(CheckKrJpkXml(mended), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kr_jpk_plik")), QStringLiteral("1"));
    // The refused file had the same lines: its error names the line of the last D_9 in the whole file.
    const qsizetype lastD9 = mended.lastIndexOf(QStringLiteral("<D_9>"));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("(wiersz %1)").arg(QStringView(mended).left(lastD9).count(u'\n') + 1)))
        << errors[0].toStdString();
}

// Another workstation changes amounts of a document while the file is being made, after its turnovers were
// read and before its journal is: the change waits for the file and lands after it, so the file's turnovers
// and journal agree (they differed by the change when the journal was read in a transaction of its own).
TEST_F(KrJpkFormTest, AChangeCommittedDuringTheFileLandsAfterItAndNeverHalfInside)
{
    const auto form = FormWithSubject();
    // Adds up all values of one element in the file. The name goes into both the opening and the
    // closing tag, so S_8 does not match an element whose name merely begins with it.
    const auto sums = [](const QString& AXml, const QString& AElement) {
        Currency total;
        const QRegularExpression re(QStringLiteral("<%1>([-0-9.]+)</%1>").arg(AElement));
        for (auto it = re.globalMatch(AXml); it.hasNext();)
            total += FormAmount(it.next().captured(1).toLatin1().constData());
        return total;
    };
    std::future<void> other;
    // The window asks its clock while it makes the file, and the test uses that moment to let the
    // other workstation in. The future is empty on the first call alone, so the change starts once
    // and further calls just give the time.
    form->SetClock([&] {
        if (!other.valid()) {
            other = std::async(std::launch::async, [&] {
                // A connection of its own, opened in the other thread, as another workstation
                // would have; on the window's connection the update would be part of the window's
                // transaction.
                const auto c = W.Db.OpenConnection();
                // Raises the debit and the credit entry of the sale alike, from 1230.00 to
                // 1330.00, so the document stays balanced and either amount can be recognised in
                // the file.
                c->ExecSQL(QStringLiteral("UPDATE kr_zapis SET kwota = kwota + 100 WHERE id_kr_dokument = (SELECT MAX(id) FROM kr_dokument)"));
            });
            // Time enough for a change that is not held back to land.
            other.wait_for(std::chrono::milliseconds(300));
        }
        return EncodeDateTime(2026, 3, 15, 10, 0, 0, 0);
    });
    ASSERT_TRUE(form->CreateFile()) << form->StatusText().toStdString();
    // Shows that the clock was asked and the change was started; without it the sums below would
    // prove nothing.
    ASSERT_TRUE(other.valid());
    // Waits for the other thread to finish and passes on what it threw, such as a refusal by a
    // locked database.
    ASSERT_NO_THROW(other.get());
    const QString first = W.Jpk.FileXml(form->Current());
    // Turnovers and journal both hold the old amount. With the change half inside, one of them
    // would show 1330.00.
    EXPECT_EQ(sums(first, QStringLiteral("C_4")), FormAmount("1230.00"));
    EXPECT_EQ(sums(first, QStringLiteral("S_8")), FormAmount("1230.00"));

    // The old clock starts a new change whenever the future is empty, so it is replaced before the
    // file is made again.
    other = std::future<void>();
    form->SetClock([] { return EncodeDateTime(2026, 3, 15, 10, 0, 0, 0); });
    ASSERT_TRUE(form->CreateFile()) << form->StatusText().toStdString();
    const QString second = W.Jpk.FileXml(form->Current());
    // The change was delayed and not lost: the second file has 1330.00 in both places.
    EXPECT_EQ(sums(second, QStringLiteral("C_4")), FormAmount("1330.00"));
    EXPECT_EQ(sums(second, QStringLiteral("S_8")), FormAmount("1330.00"));
}

TEST_F(KrJpkFormTest, TheSubjectDataOpenFilledFromTheCompanyCardAndPassTheChecks)
{
    // The seat and the tax office are saved before the window opens, because the window fills its
    // subject data while opening.
    SaveTestCompanySeat(W.Companies, W.Firm);
    SaveTestVatTaxOffice(W.Db.Connection(), W.Firm.Id, EncodeDate(2025, 1, 1), QStringLiteral("1471"));

    const auto form = W.KrForm(FormAllRights, W.Year.Id);
    // The dialog is built directly on the window's data, to see what the user would find in it
    // without opening it modally.
    TfrmKrJpkSubject dialog(nullptr, W.Firm, form->Subject(), TKrJpkRpd{}, true);
    EXPECT_TRUE(dialog.TaxOfficeCombo()->currentText().startsWith(QStringLiteral("1471 - "))) << dialog.TaxOfficeCombo()->currentText().toStdString();
    EXPECT_EQ(TestSeatMismatches(dialog), QStringList());
    EXPECT_TRUE(dialog.ProvinceEdit()->isEnabled()) << "the data stay editable";
    // No editor was set and nothing was typed, so the data from the company card alone have to be
    // enough for the checks and the file.
    ASSERT_TRUE(form->RunChecks()) << form->StatusText().toStdString();
    ASSERT_TRUE(form->CreateFile()) << form->StatusText().toStdString();
    // The commune of the saved seat has reached the file itself.
    EXPECT_TRUE(form->Current().Xml.contains(QStringLiteral("<etd:Gmina>Ursus</etd:Gmina>")));

    // A company without VAT settings still gets its seat; the office is left to choose.
    const TCompany beta = W.AddFirm(QStringLiteral("Beta"), QStringLiteral("5260250274"));
    TKrYear year;
    InitKrYear(year, beta.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    W.Books.CreateYear(year, QStringLiteral("test"));
    TCompany card = beta;
    SaveTestCompanySeat(W.Companies, card);
    // Built by hand, since KrForm always opens the world's own company.
    TfrmKrJpk other(nullptr, &W.Books, &W.Jpk, &W.Journals, card, FormAccess(FormAllRights), nullptr, W.Gateway, year.Id);
    EXPECT_EQ(KrJpkGetValue(other.Subject(), QStringLiteral("Podmiot.Miejscowosc")), QStringLiteral("Warszawa"));
    // Left empty and not filled with some default office: the seat does not tell which office it
    // is.
    EXPECT_TRUE(KrJpkGetValue(other.Subject(), QStringLiteral("Naglowek.KodUrzedu")).isEmpty());
}

// "Zapisz plik..." writes the file where the user chose and the status line names the place.
TEST_F(KrJpkFormTest, SavingTheFileNamesThePathItWasSavedTo)
{
    const auto form = FormWithSubject();
    ASSERT_TRUE(form->CreateFile()) << form->StatusText().toStdString();
    const TTempDir folder;
    // Typed without an extension; the window adds .xml, and the status has to name the path with
    // it.
    const QString typedPath = folder.FilePath(QStringLiteral("jpk_kr_2026"));
    QString proposed;
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Read before selectFile puts the test's own path in its place.
        proposed = dialog->selectedFiles().value(0);
        dialog->selectFile(typedPath);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, reached through the public one
    });
    QTest::mouseClick(form->SaveFileButton(), Qt::LeftButton);
    EXPECT_TRUE(proposed.endsWith(form->Current().FileName)) << proposed.toStdString();
    const QString saved = typedPath + QStringLiteral(".xml");
    EXPECT_TRUE(QFile::exists(saved));
    // The path is shown with the separators of the platform, so the expected text is converted the
    // same way.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano plik %1: %2.").arg(form->Current().FileName, QDir::toNativeSeparators(saved)));
}

TEST_F(KrJpkFormTest, SendingAndReceiptsOfAStoredFile)
{
    // The stored record has the text "<JPK/>", which no schema accepts.
    const TKrJpkFile stored = W.StoredFile();
    const auto form = W.KrForm(FormAllRights, W.Year.Id);
    ASSERT_EQ(form->Current().Id, stored.Id);
    W.Gateway->SendResult = KrSubmissionCancelled();
    // The stored text is no valid file: the window refuses to send it before asking the gateway.
    EXPECT_FALSE(form->Send());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Nie wysłano - plik niezgodny ze schematem XSD"))) << form->StatusText().toStdString();
    EXPECT_TRUE(W.Gateway->Sent.isEmpty());

    // Rebuilding replaces the invalid text under the same id, and the sending then gets as far as
    // the gateway.
    ASSERT_TRUE(form->CreateFile()) << form->StatusText().toStdString();
    ASSERT_EQ(form->Current().Id, stored.Id);
    // A cancelled sending is not an error: the status says so in plain words and the stored file
    // stays in the created state.
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Anulowano wysyłkę pliku."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(W.Jpk.GetFiles(W.Year.Id).at(0).State, kjsCreated);
    // One request in all, so the refused attempt before it did not reach the gateway.
    ASSERT_EQ(W.Gateway->Sent.size(), 1);
    EXPECT_EQ(W.Gateway->Sent[0].Structure, QStringLiteral("JPK_KR_PD"));
    EXPECT_EQ(W.Gateway->Sent[0].Title, QStringLiteral("JPK_KR_PD - złożenie - rok %1").arg(W.Year.DisplayName()));

    W.Gateway->SendResult = TKrSubmissionResult();
    W.Gateway->SendResult.State = kssSent;
    // Blanks around the reference are trimmed before it is stored, so that it can be compared with
    // the one in a receipt.
    W.Gateway->SendResult.Reference = QStringLiteral(" ref-1 ");
    W.Gateway->SendResult.Method = ksmAuthData;
    ASSERT_TRUE(form->Send());
    EXPECT_EQ(form->Current().Reference, QStringLiteral("ref-1"));
    EXPECT_EQ(form->Current().State, kjsSent);
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral("numer referencyjny ref-1. Sprawdź stan, aby pobrać UPO.")));
    EXPECT_FALSE(form->CreateButton()->isEnabled());
    // The method refuses a sent file by itself, apart from the disabled button.
    EXPECT_FALSE(form->CreateFile());
    EXPECT_TRUE(form->UpoButton()->isEnabled());

    // Texts that must not count as the receipt of ref-1. The first is a proper receipt for another
    // file; the other two contain the right words, but not as an element of the document, so a
    // plain text search would take them.
    const struct {
        const char* Case;
        QString Text;
    } refused[] = {{"another file's receipt", FormUpo(QStringLiteral("ref-2"))},
                   {"a text with the word only", QStringLiteral("Potwierdzenie NumerReferencyjny ref-1")},
                   {"an element in a comment", QStringLiteral("<a><!-- <Potwierdzenie><NumerReferencyjny>ref-1</NumerReferencyjny></Potwierdzenie> --></a>")}};
    for (const auto& c : refused) {
        // The loader stands in for the file dialog. It refers to the loop's own case and is
        // replaced or no longer called once that case is over.
        form->SetUpoLoader([&] { return c.Text; });
        EXPECT_FALSE(form->LoadUpo()) << c.Case;
        EXPECT_EQ(form->StatusText(), QStringLiteral("Plik nie jest Urzędowym Poświadczeniem Odbioru (brak elementu Potwierdzenie).")) << c.Case;
        // Read from the store and not from the window: a refused receipt must leave the file sent.
        EXPECT_EQ(W.Jpk.GetFiles(W.Year.Id).at(0).State, kjsSent) << c.Case;
    }
    form->SetUpoLoader([] { return FormUpo(QStringLiteral("ref-1")); });
    ASSERT_TRUE(form->LoadUpo());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano UPO - plik przyjęty."));
    EXPECT_EQ(form->Current().State, kjsAccepted);
    EXPECT_TRUE(form->UpoViewButton()->isEnabled());
    EXPECT_TRUE(form->CorrectionButton()->isEnabled());
    QString viewed;
    // Takes the place of the viewer window and keeps the title it was given.
    form->SetUpoViewer([&](const QString& ATitle, const QString&) { viewed = ATitle; });
    EXPECT_TRUE(form->ViewUpo());
    EXPECT_EQ(viewed, QStringLiteral("UPO - JPK_KR_PD - złożenie - rok %1").arg(W.Year.DisplayName()));

    // A correction of the accepted file, and no second one while it is unsent.
    ASSERT_TRUE(form->CreateCorrection()) << form->StatusText().toStdString();
    // The correction is a new file that refers to the accepted one by id, and the window moves on
    // to it.
    EXPECT_EQ(form->Current().Purpose, kjpCorrection);
    EXPECT_EQ(form->Current().CorrectedId, stored.Id);
    // The accepted file is chosen again, so the refusal comes from the unsent correction in the
    // year and not from the state of the chosen file.
    ASSERT_TRUE(form->SelectFile(stored.Id));
    EXPECT_FALSE(form->CreateCorrection());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Rok ma plik przed wysyłką - wyślij go albo usuń przed nową korektą."));
}

TEST_F(KrJpkFormTest, ATestGatewayFileIsDeletedInEveryState)
{
    // Each round stores a new file and deletes it at the end, so the next one starts with a year
    // without files.
    for (const TKrJpkState state : {kjsSent, kjsAccepted, kjsRejected}) {
        const TKrJpkFile stored = W.StoredFile();
        // Marked as sent through the test gateway, with a reference made from the id, such as t-1
        // for id 1.
        W.Jpk.SetFileSent(stored.Id, QStringLiteral("t-%1").arg(stored.Id), EncodeDate(2026, 3, 1), QStringLiteral("anna"), kgwTest, ksmAuthData);
        // A file just sent needs no answer. The other two states get one, and a receipt goes with
        // the accepted state alone.
        if (state != kjsSent)
            W.Jpk.SetFileStatus(stored.Id, state, QStringLiteral("odpowiedź"), state == kjsAccepted ? FormUpo(QStringLiteral("x")) : QString(),
                                QStringLiteral("anna"), 200);
        const auto form = W.KrForm(FormAllRights, W.Year.Id);
        ASSERT_EQ(form->Current().Id, stored.Id);
        EXPECT_TRUE(form->DeleteButton()->isEnabled()) << KrJpkStateText(state).toStdString();
        // Even an accepted file gets no correction here and can be created anew, because a test
        // sending did not reach the ministry.
        EXPECT_FALSE(form->CorrectionButton()->isEnabled());
        EXPECT_TRUE(form->CreateButton()->isEnabled());
        if (state == kjsAccepted) {
            EXPECT_FALSE(form->CreateCorrection());
            EXPECT_EQ(form->StatusText(),
                      QStringLiteral("Plik wysłano na bramkę testową - nie trafił do MF; usuń go i wyślij plik na bramkę produkcyjną."));
        }
        // The question is kept so that its wording can be checked: it has to name the state and
        // the test gateway before the user agrees.
        QString asked;
        form->SetConfirm([&](const QString& AText) {
            asked = AText;
            return true;
        });
        ASSERT_TRUE(form->DeleteFile());
        EXPECT_EQ(asked, QStringLiteral("Usunąć JPK_KR_PD - złożenie (stan: %1, bramka testowa)?").arg(KrJpkStateText(state)));
        EXPECT_TRUE(W.Jpk.GetFiles(W.Year.Id).empty());
    }
}

TEST_F(KrJpkFormTest, TheStatusCheckStoresTheGatewaysAnswerAndOpenWindowsAreRefreshed)
{
    const TKrJpkFile stored = W.StoredFile();
    // Sent through the production gateway, and before the window opens, so the window starts with
    // the status button on.
    W.Jpk.SetFileSent(stored.Id, QStringLiteral("ref-9"), EncodeDate(2026, 3, 1), QStringLiteral("anna"), kgwProduction, ksmAuthData);
    const auto form = W.KrForm(FormAllRights, W.Year.Id);
    EXPECT_TRUE(form->StatusButton()->isEnabled());
    W.Gateway->StatusResult.State = kssRejected;
    W.Gateway->StatusResult.Code = 409;
    W.Gateway->StatusResult.Message = QStringLiteral("Błąd weryfikacji");
    // True means that an answer came and was stored, even though the answer is a rejection; the
    // rejection itself shows as the error status.
    ASSERT_TRUE(form->CheckStatus());
    EXPECT_EQ(form->Current().State, kjsRejected);
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Plik odrzucony: 409"))) << form->StatusText().toStdString();

    // Another workstation's answer shows after a refresh through the receipts monitor's slot.
    const TKrJpkFile second = W.StoredFile();
    // The result is the number of windows refreshed. The slot and the static method are both
    // tried; the second is asked for a company id that no open window has and so refreshes none.
    EXPECT_EQ(KrRefreshOpen(KrJpkRefreshOpenSlot(), W.Firm.Id), 1);
    EXPECT_EQ(TfrmKrJpk::RefreshOpen(W.Firm.Id + 1000), 0);
    EXPECT_EQ(form->Files().size(), 2u);
    // The new file appears in the list, but the user's chosen file stays chosen.
    EXPECT_EQ(form->Current().Id, stored.Id);
    (void)second;
}

TEST_F(KrJpkFormTest, TheAssetFileIsRebuiltInPlaceAndStartsWithTheBooksSubject)
{
    // A file in the books' JPK store. The asset window has no file of its own yet and takes the
    // subject data from this one, which is how it knows the office 1471.
    W.StoredFile();
    const auto form = W.StForm(W.AssetSource);
    EXPECT_EQ(KrJpkGetValue(form->Subject(), QStringLiteral("Naglowek.KodUrzedu")), QStringLiteral("1471"));
    EXPECT_EQ(GridRowCount(form->AssetsView()), 1);
    EXPECT_EQ(form->Tabs()->tabText(0), QStringLiteral("Ewidencja"));
    ASSERT_TRUE(form->CreateFile()) << form->StatusText().toStdString();
    // The amounts are the fake asset's 3300.00 for tax and for the balance sheet, shown with a
    // blank between the thousands and a decimal comma.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Utworzono plik JPK_ST_KR. Środki: 1, odpisy podatkowe roku: 3 300,00 zł, rachunkowe: 3 300,00 zł; "
                                                 "plik zgodny ze schematem XSD."));
    const qint32 id = form->Current().Id;
    // As with the books' file, making it again keeps the one record and its id.
    ASSERT_TRUE(form->CreateFile());
    EXPECT_EQ(W.JpkSt.GetFiles(W.Year.Id).size(), 1u);
    EXPECT_EQ(form->Current().Id, id);
    EXPECT_EQ(form->Current().Structure, QStringLiteral("JPK_ST_KR"));
    EXPECT_EQ(KrJpkStateText(form->Current().State), KrJpkStateText(kjsCreated));
    EXPECT_EQ(KrRefreshOpen(KrJpkStRefreshOpenSlot(), W.Firm.Id), 1);
}

TEST_F(KrJpkFormTest, TheAssetWindowReportsAMissingOrFailingRegister)
{
    // A null source counts as an empty register and not as a failure: refreshing succeeds with 0
    // assets.
    const auto none = W.StForm(nullptr);
    ASSERT_TRUE(none->RefreshAssets());
    EXPECT_EQ(none->StatusText(), QStringLiteral("Środki trwałe i WNiP w ewidencji roku: 0."));
    none->SetSubjectEditor([](TKrJpkValues& AData) {
        AData = FormSubject();
        // RPD amounts belong to the books' file. The editor slips one in to show that the asset
        // window drops it from its own data.
        KrJpkSetValue(AData, QStringLiteral("RPD.K_1"), QStringLiteral("1.00"));
        return true;
    });
    ASSERT_TRUE(none->EditSubject());
    EXPECT_FALSE(KrJpkHasValue(none->Subject(), QStringLiteral("RPD.K_1")));
    EXPECT_FALSE(none->RunChecks());
    EXPECT_FALSE(KrJpkTextsOf(none->Issues(), true).isEmpty());

    // Set before the window is made, as the register is read during opening.
    W.AssetSource->Fails = true;
    const auto failing = W.StForm(W.AssetSource);
    // The message of the exception is shown behind a fixed opening text; the exception does not
    // leave the constructor.
    EXPECT_EQ(failing->StatusText(), QStringLiteral("Ewidencja środków trwałych: tabela środków jest zablokowana"));
    EXPECT_TRUE(failing->StatusIsError());
    // A register that could not be read must not pass for an empty one, so no file is made or
    // stored.
    EXPECT_FALSE(failing->CreateFile());
    EXPECT_TRUE(W.JpkSt.GetFiles(W.Year.Id).empty());
}

TEST_F(KrJpkFormTest, AnOutdatedFormIsStoredButNotSent)
{
    // The checker is shared by the whole process and here reports a newer form for anything it is
    // asked about.
    SetKrFormChecker([](const QString&, const QString&, const QString&, TDateTime, TDateTime) {
        TKrFormCheck c;
        c.State = kfsNewer;
        c.Text = QStringLiteral("obowiązuje nowszy wzór");
        return c;
    });
    const auto form = W.StForm(W.AssetSource);
    form->SetSubjectEditor([](TKrJpkValues& AData) {
        AData = FormSubject();
        return true;
    });
    form->EditSubject();
    // The result is kept so that the checker can be removed before the ASSERT, which may leave the
    // test at once.
    const bool created = form->CreateFile();
    SetKrFormChecker(nullptr);
    ASSERT_TRUE(created);
    EXPECT_EQ(W.JpkSt.GetFiles(W.Year.Id).size(), 1u);
    // The file is stored and valid, yet the status counts as an error, because an outdated form
    // stands in the way of sending it.
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Utworzono plik JPK_ST_KR. Plik zgodny ze schematem XSD, ale wzór jest nieaktualny - obowiązuje nowszy wzór"));
    SetKrFormChecker([](const QString&, const QString&, const QString&, TDateTime, TDateTime) {
        TKrFormCheck c;
        c.State = kfsNewer;
        c.Text = QStringLiteral("obowiązuje nowszy wzór");
        return c;
    });
    // Opening and creating happened before this checker was set, so the window has to ask again
    // for the send button to follow it.
    form->RefreshData();
    EXPECT_FALSE(form->SendButton()->isEnabled());
    // Send called directly asks the checker too and gives its text as the reason; the empty list
    // at the end shows that the gateway was not reached.
    EXPECT_FALSE(form->Send());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie wysłano - obowiązuje nowszy wzór"));
    SetKrFormChecker(nullptr);
    EXPECT_TRUE(W.Gateway->Sent.isEmpty());
}

// Types into the fields as a user would, so that focus, key handling and the save button are tried
// as well as the setters used in the other subject test.
TEST(KrJpkSubjectFormTest, TheKeyboardFillsTheSubjectAndSavesWithEnter)
{
    TCompany firm;
    firm.ShortName = QStringLiteral("Alfa");
    firm.Name = QStringLiteral("Alfa sp. z o.o.");
    firm.Nip = QStringLiteral("1234563218");
    // Starts without subject data, so the values found at the end were typed or filled in by the
    // dialog. The books give 7 for the first amount.
    TfrmKrJpkSubject form(nullptr, firm, TKrJpkValues(), TKrJpkRpd{FormAmount("7")}, true);
    form.show();
    // The focus calls below need a window that is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const auto type = [&](QWidget* AField, const QString& AText) {
        AField->setFocus();
        // Some fields are made of several widgets and pass the focus to an inner editor. The keys
        // go to that editor, or to whichever widget has the focus when the field names none.
        QTest::keyClicks(AField->focusProxy() ? AField->focusProxy() : QApplication::focusWidget(), AText);
    };
    type(form.TaxOfficeCombo(), QStringLiteral("1471"));
    type(form.ProvinceEdit(), QStringLiteral("mazowieckie"));
    type(form.DistrictEdit(), QStringLiteral("Warszawa"));
    type(form.CommuneEdit(), QStringLiteral("Warszawa"));
    type(form.HouseEdit(), QStringLiteral("12"));
    type(form.CityEdit(), QStringLiteral("Warszawa"));
    type(form.PostCodeEdit(), QStringLiteral("00-950"));
    // The check box for manual amounts is on the second tab and cannot take the focus while that
    // tab is hidden.
    form.Tabs()->setCurrentIndex(1);
    form.RpdManualCheck()->setFocus();
    QTest::keyClick(form.RpdManualCheck(), Qt::Key_Space);
    EXPECT_TRUE(form.RpdManualCheck()->isChecked());
    EXPECT_TRUE(form.RpdEdit(0)->isEnabled());
    QPushButton* save = nullptr;
    // Found by its caption, without the mark of the shortcut letter, since the dialog is not asked
    // for the button directly.
    for (QPushButton* b : form.findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Zapisz"))
            save = b;
    ASSERT_TRUE(save);
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Return);
    // mrOk shows that Enter saved and closed the dialog; otherwise the status text tells which
    // field was refused.
    EXPECT_EQ(form.result(), mrOk) << form.StatusText().toStdString();
    EXPECT_EQ(KrJpkGetValue(form.Data(), QStringLiteral("Naglowek.KodUrzedu")), QStringLiteral("1471"));
    EXPECT_EQ(KrJpkGetValue(form.Data(), QStringLiteral("Podmiot.KodPocztowy")), QStringLiteral("00-950"));
    // The country was not typed, so PL comes from the dialog. The amount below was not typed
    // either: ticking the box kept the books' 7 and made it a manual 7.00.
    EXPECT_EQ(KrJpkGetValue(form.Data(), QStringLiteral("Podmiot.KodKraju")), QStringLiteral("PL"));
    EXPECT_EQ(KrJpkGetValue(form.Data(), QStringLiteral("RPD.K_1")), QStringLiteral("7.00"));
}

// Through the program's own sending service against the fake JPK gateway: the send panel uploads the file
// signed, asks the status until the receipt of this upload comes, then shows and saves it.
TEST_F(KrJpkFormTest, ThePanelSendsAsksAndReadsTheReceiptThroughTheJpkGateway)
{
    TJpkFakeGateway fake;
    auto submission = std::make_shared<TKrGatewaySubmission>(&W.Companies);
    // Stands in for the question about how to sign: a qualified signature made by the test signer.
    // Returning true lets the sending go on.
    submission->SetOptionsFunc([](TKrGatewaySubmission&, const TKrSubmissionRequest&, TKrSendOptions& AOptions) {
        AOptions.Method = ksmQualified;
        AOptions.Signer = TJpkTestSigner::Create(true);
        return true;
    });
    // Gives the window its subject data, so CreateFile passes without an editor; the invalid text
    // is replaced there.
    W.StoredFile();
    const auto form = W.KrForm(FormAllRights, W.Year.Id);
    // Replaces the world's simple fake, so this window sends through the program's own service.
    form->SetSubmission(submission);
    EXPECT_EQ(form->SendPanel().Submission(), submission);
    // The window and its panel share one button, so a click on the window's button runs the
    // panel's code.
    EXPECT_EQ(form->SendPanel().SendButton(), form->SendButton());
    ASSERT_TRUE(form->CreateFile()) << form->StatusText().toStdString();
    // Kept before the sending, to compare it with what the gateway received.
    const QString xml = form->Current().Xml;

    QTest::mouseClick(form->SendButton(), Qt::LeftButton);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wysłano plik (bramka produkcyjna, %1) - numer referencyjny REF0123456789ABCDEF. "
                                                 "Sprawdź stan, aby pobrać UPO.")
                                      .arg(KrSignMethodCaption(ksmQualified)));
    // What the fake gateway unpacked is the file byte for byte, so signing and packing did not
    // alter it.
    EXPECT_EQ(fake.Upload().Xml, xml.toUtf8());
    EXPECT_EQ(form->Current().State, kjsSent);
    ASSERT_TRUE(form->StatusButton()->isEnabled());

    // The code shown to the user is the 120 from the body and not the 200 beside it. An unfinished
    // answer leaves the file sent, so the state can be asked again.
    fake.SetStatusSequence({{200, TJpkFakeGateway::StatusBody(120, QStringLiteral("Trwa weryfikacja"))}});
    QTest::mouseClick(form->StatusButton(), Qt::LeftButton);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Plik w trakcie przetwarzania: 120 - Trwa weryfikacja. Sprawdź stan później."));
    EXPECT_EQ(form->Current().State, kjsSent);

    // The receipt carries the reference under which this upload was taken, and the final code now
    // comes with it.
    fake.SetStatusSequence({{200, TJpkFakeGateway::StatusBody(200, QStringLiteral("Przetwarzanie zakończone"),
                                                              FormUpo(QStringLiteral("REF0123456789ABCDEF")))}});
    QTest::mouseClick(form->StatusButton(), Qt::LeftButton);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Plik przyjęty - zapisano UPO (Podgląd UPO - wydruk, Zapisz UPO... - plik)."));
    EXPECT_EQ(W.Jpk.GetFiles(W.Year.Id).at(0).State, kjsAccepted);
    EXPECT_TRUE(form->Current().Upo.contains(QStringLiteral("REF0123456789ABCDEF")));

    // Clicks the view and the save button of the receipt and gathers what each produced; both have
    // to deliver the stored text unchanged, under a name made from the file's own.
    const TOfficialUpoClicks clicks = ClickUpoViewAndSave(*form);
    EXPECT_EQ(clicks.Viewed, form->Current().Upo);
    EXPECT_EQ(clicks.SavedText, form->Current().Upo);
    EXPECT_EQ(clicks.SavedName, QStringLiteral("UPO_") + form->Current().FileName);
}
