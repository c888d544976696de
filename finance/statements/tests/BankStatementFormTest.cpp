/*
 * Drives the bank statement window against real stores on a test database and checks both what the
 * window shows and what was saved. TBankFormContext builds the stores, the settlement engine and
 * the white-list checker for one company; the fixture opens the window on them. A test usually
 * puts operations into the store first, then opens the window, selects an operation and runs an
 * action, and reads the result back through the context. The window works on lists read at its
 * last reload, so several tests change the store behind its back. The clock is the context's
 * Today, which has to be set before whatever depends on it.
 */
#include "finance/statements/tests/BankStatementTestSupport.h"
#include "finance/statements/uBankStatementForm.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "contractors/whitelist/uWhiteListStore.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "purchases/model/tests/PurchaseBooksFake.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "db/testing/FixedSessionUser.h"
#include "db/uSessionUser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Import puts its operations on this account. An operation with the same number as its
// counterparty account is a transfer between own accounts, for which the window proposes an action
// of its own.
const QString kOwnAccount = QStringLiteral("61109010140000071219812874");

// Takes plain text with a decimal point, such as "20000.00", not the comma form the window
// displays.
Currency FormZl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// The work is all in the constructor, so that a member of this type can register the migrations at
// a chosen point of the context's construction.
struct TBankFormSteps {
    TBankFormSteps()
    {
        RegisterInvoiceMigrations();
        RegisterProjectRevenueMigrations();
        RegisterTransferMigrations();
        RegisterPurchaseMigrations();
        RegisterContractorMigrations();
        RegisterContractorCheckMigrations();
        RegisterWhiteListMigrations();
        RegisterBankStatementMigrations();
    }
};

// The stores of one company on one database, the engine and a checker without outside services.
struct TBankFormContext {
    // Members are built in the order written here, and that order matters: the migrations must be
    // registered before the database is made, the company needs the database, the stores need
    // both, and the engine and checker take the addresses of the stores.
    TInvoiceTestSignIn SignIn;
    TBankFormSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TBankStatementRepository Statements{&Db.Connection(), Company};
    TInvoiceRepository Invoices{&Db.Connection(), Company};
    TPurchaseRepository Purchases{&Db.Connection(), Company};
    TContractorRepository Contractors{&Db.Connection(), Company};
    TContractorCheckHistory History{&Db.Connection(), Company};
    TBankStatementSettlement Engine{&Statements, &Invoices, &Purchases, &Contractors};
    TBankWhiteListChecker Checker{&Statements, &Purchases, &Contractors};
    // The clocks read this field at every call, so assigning it moves the time for the engine, the
    // checker and the windows opened by the fixture. The default is two days after the payment of
    // 10 March that many tests use, inside the seven days for a ZAW-NR.
    TDateTime Today = EncodeDate(2026, 3, 12);

    // The clock functions capture this, so a context must stay at its address: it may not be
    // copied or moved once built.
    TBankFormContext()
    {
        Statements.CreateSchema();
        Invoices.EnsureDefaultSeries();
        Engine.SetClock([this] { return Today; });
        Checker.SetClock([this] { return Today; });
        Checker.SetHistory(&History);
    }

    // The key also goes into the title and the name, "Przelew a" and "Kontrahent a". Neither
    // mentions an invoice, so a test that wants a certain match has to set a title with the
    // invoice number itself.
    TBankOperation Op(const char* AKey, const char* AAmount, TDateTime ADay, const QString& ACounterpartyAccount = QString())
    {
        TBankOperation op;
        op.Key = QLatin1String(AKey);
        op.ValueDate = op.BookingDate = ADay;
        op.Amount = FormZl(AAmount);
        op.Title = QStringLiteral("Przelew ") + QLatin1String(AKey);
        op.CounterpartyName = QStringLiteral("Kontrahent ") + QLatin1String(AKey);
        op.CounterpartyAccount = ACounterpartyAccount;
        return op;
    }

    // Writes to the store directly and so goes round the window: no question about the account and
    // no white-list run. The statement carries no balances.
    void Import(const TBankOperations& AOperations)
    {
        TBankStatement s;
        s.Account = kOwnAccount;
        s.CurrencyCode = QStringLiteral("PLN");
        s.Operations = AOperations;
        Statements.Import({s}, QStringLiteral("wyciag.sta"), QStringLiteral("jan"));
    }

    // Passing false lists settled and skipped operations too, so an id can still be found after an
    // action. An unknown key marks the test as failed but lets it go on with id 0.
    qint32 IdOf(const char* AKey)
    {
        for (const TStoredBankOperation& s : Statements.Operations(false))
            if (s.Operation.Key == QLatin1String(AKey))
                return s.Id;
        ADD_FAILURE() << AKey;
        return 0;
    }

    // Reads the record anew from the store, so a check through it sees what was saved and not the
    // copy the window holds.
    TStoredBankOperation Stored(const char* AKey)
    {
        TStoredBankOperation s;
        EXPECT_TRUE(Statements.FindById(IdOf(AKey), s));
        return s;
    }

    // An expense the white list found paid to an account outside the list.
    void NotListed(const char* AKey)
    {
        // Saves a finished result without running the checker, which lets tests have a warning
        // without any white list at hand. CheckedAt is whatever Today holds at the moment of the
        // call.
        TBankWhiteListInfo info;
        info.Status = bwsNotListed;
        info.TaxId = QStringLiteral("1234563218");
        info.Value = FormZl("20000.00");
        info.Message = QStringLiteral("rachunku nie ma na wykazie z dnia 2026-03-10");
        info.CheckedAt = Today;
        info.CheckedBy = QStringLiteral("jan");
        Statements.SaveWhiteList(IdOf(AKey), info);
    }

    // Takes the net amount; the tests count on the gross one, so 100.00 is an invoice with 123.00
    // to pay. The draft has to be saved first, since Issue finds it by its id, and the returned
    // copy is the one with the number that titles refer to.
    TInvoice Issued(const char* ANet, TDateTime AIssue)
    {
        TInvoice inv = DraftInvoice(Company, {ANet});
        inv.IssueDate = inv.SaleDate = AIssue;
        Invoices.Save(inv, QStringLiteral("jan"));
        return Invoices.Issue(inv.Id, QStringLiteral("jan"));
    }
};

// Fills a window with one expense outside the white list and one receipt. The window gets plain
// pointers to the stores, so the context is shared and handed on with the form to keep them alive.
TAppWindowSample BankStatementSample()
{
    auto context = std::make_shared<TBankFormContext>();
    context->Import({context->Op("a", "-20000.00", EncodeDate(2026, 3, 10), QStringLiteral("27114020040000300201355387")),
                     context->Op("b", "150.00", EncodeDate(2026, 3, 11))});
    context->NotListed("a");
    auto form = std::make_unique<TfrmBankStatement>(nullptr);
    // Captures the shared pointer by value, so the clock holds the context as well.
    form->SetClock([context] { return context->Today; });
    form->Initialize(&context->Statements, &context->Engine, QStringLiteral("jan"), true, &context->Checker);
    return AppWindowSample(std::move(form), context);
}

class BankStatementFormTest : public ::testing::Test {
protected:
    TBankFormContext C;
    std::unique_ptr<TfrmBankStatement> Form;

    // The window points into C, so it is destroyed first. The order of the two members would do
    // the same, and the reset states it openly.
    ~BankStatementFormTest() override { Form.reset(); }

    // Each call replaces the former window, so a reference from an earlier call must not be used
    // afterwards. Questions are answered with yes. Without a checker an import is not followed by
    // a white-list run.
    TfrmBankStatement& Open(bool ACanEdit = true, TBankWhiteListChecker* AChecker = nullptr)
    {
        Form = std::make_unique<TfrmBankStatement>(nullptr);
        Form->SetClock([this] { return C.Today; });
        Form->SetConfirm([](const QString&, const QString&, bool) { return true; });
        Form->Initialize(&C.Statements, &C.Engine, QStringLiteral("jan"), ACanEdit, AChecker);
        return *Form;
    }

    // The text as the grid displays it. The tests read column 7 for the proposal, 8 for the state,
    // 10 for the matched document, 12 for the white list and 13 for the surplus left; moving
    // columns in the window means changing these numbers.
    QString Cell(int ARow, int AColumn) const { return Form->View()->DisplayText(ARow, Form->View()->Column(AColumn)); }
    // Gives -1 when the operation is not listed. The same index fits Matches() and Advice(), which
    // run parallel to Operations(). It holds only until the next reload.
    int RowOf(qint32 AId) const { return IndexOfStoredOperation(Form->Operations(), AId); }
};

TEST(BankStatementFormText, OperationCounts)
{
    // Polish has three forms: one for 1, one for numbers ending in 2 to 4, and one for the rest.
    // The teens go with the rest whatever their last digit, hence 22 and 104 against 12 and 112.
    const std::pair<int, const char*> cases[] = {{1, "1 operacja"},   {3, "3 operacje"},  {22, "22 operacje"}, {104, "104 operacje"},
                                                 {0, "0 operacji"},   {5, "5 operacji"},  {12, "12 operacji"}, {112, "112 operacji"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(TfrmBankStatement::OperationCountText(count), QString::fromUtf8(text)) << count;
}

// The window's tip offers the KPiR cost only to a company without books of account.
TEST_F(BankStatementFormTest, TheTipOffersTheKpirCostOnlyWithoutBooks)
{
    EXPECT_TRUE(Open().InfoLabel()->toolTip().contains(QStringLiteral("(np. nowa faktura zakupu, koszt w KPiR, zapłata ZUS)")));
    // The factory is a global setting. The tip is copied out and the factory cleared before any
    // check, so that later tests start without books.
    SetPurchaseAccountsFactory([](TDbConnection*) { return std::make_shared<TPurchaseBooksFake>(); });
    const QString books = Open().InfoLabel()->toolTip();
    ClearPurchaseAccountsFactory();
    EXPECT_TRUE(books.contains(QStringLiteral("(np. nowa faktura zakupu, zapłata ZUS)"))) << books.toStdString();
    EXPECT_FALSE(books.contains(QStringLiteral("KPiR"))) << books.toStdString();
}

TEST_F(BankStatementFormTest, AStatementFileIsImportedOnceAndSummed)
{
    TfrmBankStatement& form = Open();
    EXPECT_EQ(form.SummaryLabel()->text(),
              QStringLiteral("Do rozliczenia: 0 (wpływy 0,00, wydatki 0,00), dopasowania pewne: 0, w programie: 0, spoza programu: 0."));
    // With nothing listed there is nothing to select, settle or print, so only loading stays
    // possible.
    for (QWidget* w : std::initializer_list<QWidget*>{form.StrongButton(), form.ProposedButton(), form.WhiteListButton(), form.SettleButton(),
                                                      form.SkipButton(), form.UndoButton(), form.RunButton(), form.ZawNrButton(),
                                                      form.ZawNrPrintButton()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(form.LoadButton()->isEnabled());

    ASSERT_TRUE(form.ImportFile(StatementSamplePath("mt940.sta")));
    // The sample holds three receipts that add up to 0,03, so each later figure for expenses stays
    // at zero.
    EXPECT_EQ(form.StatusText(), QStringLiteral("MT940: Wczytano operacji: 3 (wyciągów: 1)."));
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_EQ(form.SummaryLabel()->text(),
              QStringLiteral("Do rozliczenia: 3 (wpływy 0,03, wydatki 0,00), dopasowania pewne: 0, w programie: 0, spoza programu: 3."));
    EXPECT_EQ(GridRowCount(form.View()), 3);
    // Loading a file again counts as success even though it adds nothing: all three operations are
    // already known and are skipped.
    EXPECT_TRUE(form.ImportFile(StatementSamplePath("mt940.sta")));
    EXPECT_EQ(form.StatusText(), QStringLiteral("MT940: Brak nowych operacji, pominięto wczytane wcześniej: 3."));
    EXPECT_FALSE(form.ImportFile(StatementSamplePath("brak.sta")));
    EXPECT_TRUE(form.StatusIsError());

    // With a checker the white-list run follows the import.
    TBankFormContext other;
    // This window gets a context of its own, because the operations of the sample are already
    // stored in C and would be skipped there.
    TfrmBankStatement checked(nullptr);
    checked.SetConfirm([](const QString&, const QString&, bool) { return true; });
    checked.Initialize(&other.Statements, &other.Engine, QStringLiteral("jan"), true, &other.Checker);
    EXPECT_TRUE(checked.WhiteListButton()->isEnabled());
    // The operations are tiny receipts, so the run has nothing above 15 000 zł to look up. It must
    // still say so in the status.
    ASSERT_TRUE(checked.ImportFile(StatementSamplePath("mt940.sta")));
    EXPECT_EQ(checked.StatusText(),
              QStringLiteral("MT940: Wczytano operacji: 3 (wyciągów: 1). Biała lista: brak wydatków powyżej 15 000 zł do sprawdzenia."));
}

// The sample is a statement of PL29 1140 1081 0000 2670 0200 1002: imported at once when that account is
// among the company's, otherwise only when the user says so to a question naming it (No by default).
TEST_F(BankStatementFormTest, AStatementOfAnAccountNotTheCompanysIsImportedOnlyWhenConfirmed)
{
    // Imported serves twice: as the number of operations expected in the store and, when above
    // zero, as the expected result of ImportFile. Answer counts only in the rows where the
    // question is asked.
    const struct {
        const char* Name;
        const char* CompanyAccount; // empty: none
        bool Answer;
        bool Asked;
        size_t Imported;
    } cases[] = {
        {"the company's account", "29114010810000267002001002", false, false, 3},
        {"another account, refused", "61109010140000071219812874", false, true, 0},
        {"no accounts, confirmed", "", true, true, 3},
    };
    for (const auto& c : cases) {
        // A new database for each case; with a shared one the third case would find operations or
        // accounts left by the earlier ones.
        TBankFormContext context;
        if (*c.CompanyAccount) {
            TCompanyBankAccount a;
            a.CompanyId = context.Company;
            a.Name = QStringLiteral("Rachunek główny");
            a.AccountNumber = QString::fromLatin1(c.CompanyAccount);
            a.CurrencyCode = QStringLiteral("PLN");
            a.Active = a.IsDefault = true;
            context.Invoices.Transfers().SaveAccount(a);
        }
        TfrmBankStatement form(nullptr);
        QStringList questions;
        // Starts as true so that the false expected below can come only from the window's own
        // call.
        bool defaultYes = true;
        form.SetConfirm([&](const QString& AQuestion, const QString&, bool ADefaultYes) {
            questions << AQuestion;
            defaultYes = ADefaultYes;
            return c.Answer;
        });
        form.Initialize(&context.Statements, &context.Engine, QStringLiteral("jan"), true, nullptr);
        EXPECT_EQ(form.ImportFile(StatementSamplePath("mt940.sta")), c.Imported > 0) << c.Name;
        EXPECT_EQ(context.Statements.Operations(false).size(), c.Imported) << c.Name;
        // For the company's own account the silence itself is the result, and the checks on the
        // wording do not apply.
        if (!c.Asked) {
            EXPECT_TRUE(questions.isEmpty()) << c.Name;
            continue;
        }
        ASSERT_EQ(questions.size(), 1) << c.Name;
        EXPECT_EQ(questions[0], QStringLiteral("Wyciąg jest dla rachunku 29 1140 1081 0000 2670 0200 1002, którego nie ma wśród rachunków firmy "
                                               "(„Rachunki firmy”). Wczytać go mimo to?"))
            << c.Name;
        EXPECT_FALSE(defaultYes) << c.Name;
        if (!c.Answer) {
            EXPECT_EQ(form.StatusText(), QStringLiteral("Nie wczytano wyciągu - rachunek spoza rachunków firmy. Dodaj go w „Rachunki firmy” "
                                                        "albo wczytaj wyciąg właściwego rachunku."))
                << c.Name;
        }
    }
}

TEST_F(BankStatementFormTest, AnImportedExpenseOutsideTheWhiteListIsShownAsAnError)
{
    // The recipient's account belongs to a registered contractor; the flat file of the day lists him without it.
    const QString nip = QStringLiteral("1234563218"), account = QStringLiteral("27114020040000300201355387");
    // The statement below names no tax id. The saved contractor with this bank account is what
    // leads from the account number to the tax id looked up in the list.
    TContractor c;
    c.ShortName = c.Name = QStringLiteral("Dostawca sp. z o.o.");
    c.TaxId = nip;
    c.TaxIdCountry = c.Address.CountryCode = QStringLiteral("PL");
    c.Address.Line1 = QStringLiteral("ul. Prosta 1, 00-001 Warszawa");
    C.Contractors.Save(c, QStringLiteral("test"));
    TContractorBankAccount a;
    a.AccountNumber = account;
    a.Currency = QStringLiteral("PLN");
    C.Contractors.SaveBankAccount(c.Id, a, QStringLiteral("test"));
    // Declared before the service, whose data folder lies inside it; the folder does not exist yet
    // and is made further down.
    TTempDir temp;
    TWhiteListRepository store(&C.Db.Connection());
    TWhiteListService whiteList(&store, nullptr, temp.FilePath(QStringLiteral("BialaLista/")));
    const TDateTime day = EncodeDate(2026, 3, 10);
    TWhiteListStoreBuilder b;
    // The day and the number 3 must be the same here and in the hash below, or the entry would not
    // belong to this list.
    b.SetHeader(day, 3);
    // The account passed is empty, so the list holds the tax id alone. The contractor is therefore
    // known to the list while his account is not, and that is the case reported as outside the
    // list.
    b.AddHash(TWhiteListSection::wssActive, WhiteListHash(day, nip, QString(), 3));
    QDir().mkpath(whiteList.DataDir());
    // The service itself supplies the file name for the day, so it will look for the list of 10
    // March in exactly this place.
    b.SaveToFile(whiteList.StoreFileName(day));
    C.Checker.SetWhiteList(&whiteList);

    const QString file = temp.FilePath(QStringLiteral("wyciag.sta"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The operation's day is the day of the list. The amount of 20000,00 lies above the 15 000
    // limit, and the balances agree: 30000,00 less 20000,00 leaves 10000,00.
    f.write(":20:ST260310/1\r\n:25:PL61109010140000071219812874\r\n:28C:1/1\r\n:60F:C260309PLN30000,00\r\n"
            ":61:2603100310DN20000,00NTRFNONREF//B1\r\n:86:020~00PRZELEW~20FV 12/2026~38PL27114020040000300201355387"
            "~32DOSTAWCA SP. Z O.O.\r\n:62F:C260310PLN10000,00\r\n-\r\n");
    // Closing writes out what is still buffered; without it the window might read an incomplete
    // file.
    f.close();
    TfrmBankStatement& form = Open(true, &C.Checker);
    ASSERT_TRUE(form.ImportFile(file));
    EXPECT_EQ(form.StatusText(), QStringLiteral("MT940: Wczytano operacji: 1 (wyciągów: 1). Biała lista - wydatki powyżej 15 000 zł: "
                                                "na wykazie 0, SPOZA WYKAZU 1 (złóż ZAW-NR w 7 dni od przelewu)."));
    // The import itself succeeded, yet the status is marked as an error because an expense was
    // found outside the list.
    EXPECT_TRUE(form.StatusIsError());
    ASSERT_EQ(GridRowCount(form.View()), 1);
    // The deadline is the payment's day plus seven: 10 March gives 17 March. Today is 12 March, so
    // the text names a day still to come.
    EXPECT_EQ(Cell(0, 12), QStringLiteral("SPOZA WYKAZU - ZAW-NR do 17.03.2026"));
    EXPECT_TRUE(form.SummaryLabel()->text().endsWith(QStringLiteral(" Ostrzeżenia białej listy: 1.")));
}

TEST_F(BankStatementFormTest, WithoutTheEditRightTheWindowOnlyShows)
{
    // Has to go through the store, because a window without the edit right refuses to import.
    C.Import({C.Op("a", "-20000.00", EncodeDate(2026, 3, 10), QStringLiteral("27114020040000300201355387"))});
    C.NotListed("a");
    TfrmBankStatement& form = Open(false, &C.Checker);
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_FALSE(form.StatusText().isEmpty());
    EXPECT_FALSE(form.ImportFile(StatementSamplePath("mt940.sta")));
    // Still the one operation imported above, so the refused file left nothing behind.
    EXPECT_EQ(C.Statements.Operations(false).size(), 1u);
    ASSERT_TRUE(form.SelectOperation(C.IdOf("a")));
    EXPECT_FALSE(form.LoadButton()->isEnabled());
    EXPECT_FALSE(form.SkipButton()->isEnabled());
    EXPECT_FALSE(form.ZawNrButton()->isEnabled());
    // Printing changes no data and so stays available, while the button that records the filing is
    // disabled.
    EXPECT_TRUE(form.ZawNrPrintButton()->isEnabled());
    // Calls the actions directly, past their disabled buttons: the right has to be checked inside
    // them too.
    EXPECT_FALSE(form.SkipSelected());
    EXPECT_FALSE(form.MarkZawNr(EncodeDate(2026, 3, 11)));
    EXPECT_EQ(C.Stored("a").State, bosOpen);
    TPrintDocument doc;
    ASSERT_TRUE(form.ZawNrDocument(doc));
    EXPECT_EQ(doc.Title, QStringLiteral("Zawiadomienie ZAW-NR - dane do złożenia"));
    EXPECT_TRUE(doc.Text().contains(QStringLiteral("Urząd skarbowy: właściwy dla składającego (płacącego)")));

    // The store refuses a write of a user without the right even when the window is told otherwise.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("gosc"), false));
    // Opening a second window destroys the first, so form may not be used from here on.
    TfrmBankStatement& editing = Open(true);
    ASSERT_TRUE(editing.SelectOperation(C.IdOf("a")));
    EXPECT_FALSE(editing.SkipSelected());
    // The window believes it may edit, so the refusal comes from the store. It has to arrive as an
    // error status, with the operation left as it was.
    EXPECT_TRUE(editing.StatusIsError());
    EXPECT_EQ(C.Stored("a").State, bosOpen);
    // The signed-in user is global too; the original one is put back for the tests that follow.
    SetSessionUser(C.SignIn.User);
}

// The white-list hint and the ZAW-NR printout cite the act of the books the company keeps on the payment's day.
TEST_F(BankStatementFormTest, TheWhiteListTextsCiteTheActOfTheBooksOfThePaymentDay)
{
    C.Import({C.Op("a", "-20000.00", EncodeDate(2026, 3, 10), QStringLiteral("27114020040000300201355387"))});
    C.NotListed("a");
    // Kept in a shared pointer, with the factory returning the same object, so the test can read
    // afterwards which day the window asked about.
    auto books = std::make_shared<TPurchaseBooksFake>();
    SetPurchaseAccountsFactory([books](TDbConnection*) { return books; });
    TfrmBankStatement& form = Open(true, &C.Checker);
    ASSERT_TRUE(form.SelectOperation(C.IdOf("a")));
    const QString hint = form.WhiteListLabel()->text();
    TPrintDocument doc;
    // The result is kept in a variable and asserted only after the factory is cleared. A failing
    // assertion leaves the test at once and would otherwise leave the fake books in place for
    // other tests.
    const bool printed = form.ZawNrDocument(doc);
    const TDateTime asked = books->Asked;
    ClearPurchaseAccountsFactory();
    EXPECT_TRUE(hint.contains(QStringLiteral("art. 15d ust. 1 pkt 2 ustawy o CIT"))) << hint.toStdString();
    EXPECT_FALSE(hint.contains(QStringLiteral("PIT"))) << hint.toStdString();
    ASSERT_TRUE(printed);
    EXPECT_TRUE(doc.Text().contains(QStringLiteral("art. 15d ust. 4 ustawy o CIT")));
    // The day asked about is that of the payment, 10 March, and not Today, 12 March.
    EXPECT_EQ(asked, EncodeDate(2026, 3, 10));

    // With the factory cleared the company has no books of account, and the same operation now
    // gets the PIT article instead of the CIT one.
    TfrmBankStatement& kpir = Open(true, &C.Checker);
    ASSERT_TRUE(kpir.SelectOperation(C.IdOf("a")));
    EXPECT_TRUE(kpir.WhiteListLabel()->text().contains(QStringLiteral("art. 22p ustawy o PIT"))) << kpir.WhiteListLabel()->text().toStdString();
}

TEST_F(BankStatementFormTest, TheZawNrFilingDayIsCheckedAndRecorded)
{
    C.Import({C.Op("a", "-20000.00", EncodeDate(2026, 3, 10), QStringLiteral("27114020040000300201355387"))});
    C.NotListed("a");
    // Set before the window opens, so the first text shown already treats the deadline of 17 March
    // as past.
    C.Today = EncodeDate(2026, 3, 20);
    TfrmBankStatement& form = Open(true, &C.Checker);
    const qint32 id = C.IdOf("a");
    ASSERT_TRUE(form.SelectOperation(id));
    EXPECT_EQ(Cell(RowOf(id), 12), QStringLiteral("SPOZA WYKAZU - termin ZAW-NR minął 17.03.2026"));
    EXPECT_TRUE(form.ZawNrDateEdit()->isEnabled());

    // The filing day may run from the operation's day to today, here 10 to 20 March. The two cases
    // lie one day outside either end.
    const struct {
        TDateTime Day;
        const char* Message;
    } refused[] = {{EncodeDate(2026, 3, 21), "Dzień złożenia ZAW-NR nie może być w przyszłości."},
                   {EncodeDate(2026, 3, 9), "ZAW-NR składa się po przelewie - dzień złożenia przed dniem operacji."}};
    for (const auto& r : refused) {
        EXPECT_FALSE(form.MarkZawNr(r.Day));
        EXPECT_EQ(form.StatusText(), QString::fromUtf8(r.Message));
        EXPECT_TRUE(form.StatusIsError());
    }
    // Both sources of a day are empty now, the edit field and the argument, where 0 stands for no
    // day.
    form.ZawNrDateEdit()->clear();
    EXPECT_FALSE(form.MarkZawNr(0));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj dzień złożenia ZAW-NR."));

    // 17 March is the last day in time, so it is saved without a warning although today is already
    // the 20th: what counts is the day of filing, not the day it is recorded.
    ASSERT_TRUE(form.MarkZawNr(EncodeDate(2026, 3, 17)));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano złożenie ZAW-NR 17.03.2026."));
    EXPECT_FALSE(form.StatusIsError());
    // The one button serves both ways: once a filing is recorded it offers to take it back, and
    // the date is locked until then.
    EXPECT_EQ(form.ZawNrButton()->text(), QStringLiteral("Cofnij ZAW-NR"));
    EXPECT_FALSE(form.ZawNrDateEdit()->isEnabled());
    EXPECT_TRUE(form.UndoZawNr());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Cofnięto oznaczenie złożenia ZAW-NR."));
    // Zero in the store means that no filing is recorded.
    EXPECT_EQ(C.Stored("a").WhiteList.ZawNrDate, 0.0);
    // One day late. The filing is saved and the call succeeds, but the status is marked as an
    // error because of the warning in it.
    ASSERT_TRUE(form.MarkZawNr(EncodeDate(2026, 3, 18)));
    EXPECT_EQ(form.StatusText(),
              QStringLiteral("Zapisano złożenie ZAW-NR 18.03.2026. Po terminie (17.03.2026) - zawiadomienie nie usuwa sankcji."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(C.Stored("a").WhiteList.ZawNrBy, QStringLiteral("jan"));
}

TEST_F(BankStatementFormTest, OpenOperationsOfferTheirDocumentsAndActions)
{
    // Permission in the engine is only half of it: the purchase action also needs an editor in the
    // window, which is missing at first.
    C.Engine.SetCanAddPurchase(true);
    TBankOperation reversal = C.Op("storno", "-80.00", EncodeDate(2026, 3, 9));
    reversal.Reversal = true;
    C.Import({reversal, C.Op("cost", "-123.00", EncodeDate(2026, 3, 10)), C.Op("own1", "-500.00", EncodeDate(2026, 3, 10), kOwnAccount),
              C.Op("own2", "-600.00", EncodeDate(2026, 3, 10), kOwnAccount), C.Op("own3", "-700.00", EncodeDate(2026, 3, 10), kOwnAccount)});
    TfrmBankStatement& form = Open();

    ASSERT_TRUE(form.SelectOperation(C.IdOf("storno")));
    EXPECT_EQ(Cell(RowOf(C.IdOf("storno")), 8), QStringLiteral("storno"));
    // A reversal must not be offered any document to settle, though it has an amount like any
    // other operation.
    EXPECT_TRUE(form.Candidates().empty());

    // Without a purchase editor no new purchase is offered; a cancelled editor leaves the operation open.
    ASSERT_TRUE(form.SelectOperation(C.IdOf("cost")));
    EXPECT_EQ(std::count(form.Actions().begin(), form.Actions().end(), bakAddPurchase), 0);
    int edited = 0;
    // Returns false as an editor closed without saving does, and counts its calls so that the test
    // knows it was really opened.
    form.SetPurchaseEditor([&](TPurchaseInvoice&) {
        ++edited;
        return false;
    });
    // Selecting again makes the window work out the actions anew; the list from the earlier
    // selection was made without an editor.
    ASSERT_TRUE(form.SelectOperation(C.IdOf("cost")));
    const auto at = std::find(form.Actions().begin(), form.Actions().end(), bakAddPurchase);
    ASSERT_NE(at, form.Actions().end());
    // The argument is a position in Actions(), which is also the order of the entries in the combo
    // box.
    EXPECT_FALSE(form.RunSelected(static_cast<int>(at - form.Actions().begin())));
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nie zapisano faktury - operacja nadal do rozliczenia."));
    // Giving up is not a failure: the call returns false, but the status is not an error and no
    // payment is reported as changed.
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_EQ(C.Stored("cost").State, bosOpen);
    EXPECT_FALSE(form.PaymentsChanged());
    // With no entry chosen in the combo box and -1 as the argument, nothing tells which action to
    // run.
    form.ActionCombo()->setCurrentIndex(-1);
    EXPECT_FALSE(form.RunSelected(-1));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wybierz czynność dla operacji."));

    // Three own transfers proposed; another workstation skipped one meanwhile.
    EXPECT_EQ(form.ProposedCount(), 3);
    // The window is not reloaded after this, so its list still shows own2 as open and it will try
    // all three.
    C.Statements.MarkSkipped(C.IdOf("own2"), QStringLiteral("anna"), QString());
    // One refused operation must not stop the run: the other two are done, and the third is named
    // in the status with the reason.
    EXPECT_EQ(form.RunProposed(), 2);
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Wykonano czynności: 2. ")
                                             + OperationText(C.Stored("own2").Operation) + QStringLiteral(": Operacja jest już ")))
        << form.StatusText().toStdString();
    EXPECT_FALSE(form.StatusIsError());
    // Handling a transfer between own accounts means skipping it, so these end as skipped and not
    // as settled.
    EXPECT_EQ(C.Stored("own1").State, bosSkipped);
    EXPECT_EQ(C.Stored("own3").State, bosSkipped);

    // A skipped operation is undone without a question and the button's own skip says so.
    form.OnlyOpenCheck()->setChecked(false);
    // Skipped operations are listed only with the open-only filter off, and selecting one fails
    // while it is not listed.
    ASSERT_TRUE(form.SelectOperation(C.IdOf("own1")));
    EXPECT_TRUE(form.UndoSelected());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Operacja do rozliczenia."));
    EXPECT_TRUE(form.SkipSelected());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Operację pominięto (bez faktury)."));
}

TEST_F(BankStatementFormTest, ACollectiveSettlementLeavesASurplusToHandle)
{
    const TInvoice invoice = C.Issued("650.41", EncodeDate(2026, 3, 1)); // 800,00 due
    C.Import({C.Op("in", "1000.00", EncodeDate(2026, 3, 10))});
    const TBankDocuments documents = C.Engine.Documents();
    // Built by hand, so the test does not depend on the matcher finding the collective payment.
    // The indexes point into documents, so this very list has to be passed on to SettleCollective.
    TBankMatch match;
    match.Level = bmlStrong;
    match.CollectiveId = QStringLiteral("5265877635-IZ202509-0123456789AB-E4");
    match.DocumentIndexes = {IndexOfBankDocument(documents, bdkSale, invoice.Id)};
    match.DocumentIndex = match.DocumentIndexes.front();
    // 1000,00 received against 800,00 due leaves a surplus of 200,00 that nothing has settled yet.
    C.Engine.SettleCollective(C.Stored("in"), documents, match, QStringLiteral("jan"));

    TfrmBankStatement& form = Open();
    const qint32 id = C.IdOf("in");
    ASSERT_TRUE(form.SelectOperation(id));
    EXPECT_EQ(Cell(RowOf(id), 8), QStringLiteral("rozliczona – nadwyżka"));
    EXPECT_EQ(Cell(RowOf(id), 13), QStringLiteral("200,00"));
    // For a settled operation with a surplus the combo box holds the surplus actions, and the
    // ordinary list of actions is empty.
    ASSERT_FALSE(form.SurplusActions().empty());
    EXPECT_TRUE(form.Actions().empty());
    // Were the refund missing, this would be one past the last entry; itemText gives an empty text
    // there and the next check fails without a crash.
    const int refund = static_cast<int>(std::find(form.SurplusActions().begin(), form.SurplusActions().end(), bsaRefund) -
                                        form.SurplusActions().begin());
    EXPECT_TRUE(form.ActionCombo()->itemText(refund).startsWith(QStringLiteral("Zwrot do kontrahenta")));
    EXPECT_TRUE(form.SurplusNoteEdit()->isVisibleTo(&form));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nierozliczone nadwyżki: 1 operacja, 200,00 PLN."));

    // The note is taken from the field when the action runs and is cleared afterwards, so it
    // cannot slip into the next operation.
    form.SurplusNoteEdit()->setText(QStringLiteral("zwrot przelewem"));
    ASSERT_TRUE(form.RunSelected(refund));
    EXPECT_TRUE(form.SurplusNoteEdit()->text().isEmpty());
    EXPECT_EQ(C.Stored("in").UnsettledSurplus(), Currency());
    EXPECT_EQ(RowOf(id), -1) << "a surplus settled in full leaves the operations to settle";
    form.OnlyOpenCheck()->setChecked(false);
    ASSERT_TRUE(form.SelectOperation(id));
    EXPECT_EQ(Cell(RowOf(id), 8), QStringLiteral("rozliczona"));
    // With the surplus gone, undoing is the only surplus action left, and it takes no note.
    EXPECT_EQ(form.SurplusActions(), std::vector<TBankSurplusAction>{bsaUndo});
    EXPECT_FALSE(form.SurplusNoteEdit()->isVisibleTo(&form));

    // Takes back the whole operation, not just the refund: the invoice loses its payment and the
    // operation is open again.
    ASSERT_TRUE(form.UndoSelected());
    // The expected text has 54 characters. Cutting at 56 therefore lets nothing extra pass, and
    // the status has to be exactly this text.
    EXPECT_EQ(form.StatusText().left(56), QStringLiteral("Usunięto zapłaty faktur (1) - operacja do rozliczenia."));
    EXPECT_TRUE(form.PaymentsChanged());
    EXPECT_EQ(C.Stored("in").State, bosOpen);
    EXPECT_TRUE(C.Invoices.GetPayments(invoice.Id).isEmpty());
}

TEST_F(BankStatementFormTest, InvoicesAreSettledOneByOneOrAllCertainAtOnce)
{
    const TInvoice first = C.Issued("100.00", EncodeDate(2026, 3, 1));  // 123,00 due
    const TInvoice second = C.Issued("200.00", EncodeDate(2026, 3, 2)); // 246,00 due
    // The number in the title together with the right amount makes the match certain. The other
    // operation fits its invoice by amount alone and is not counted as certain.
    TBankOperation sure = C.Op("sure", "123.00", EncodeDate(2026, 3, 10));
    sure.Title = QStringLiteral("Zapłata ") + first.Number;
    C.Import({sure, C.Op("chosen", "246.00", EncodeDate(2026, 3, 10))});
    TfrmBankStatement& form = Open();
    EXPECT_EQ(form.StrongCount(), 1);
    EXPECT_TRUE(form.StrongButton()->isEnabled());

    ASSERT_TRUE(form.SelectOperation(C.IdOf("chosen")));
    // Candidates() holds indexes into Documents(), and a negative one stands for no document, so
    // it must be ruled out before it is used as an index.
    const auto at = std::find_if(form.Candidates().begin(), form.Candidates().end(), [&](int d) {
        return d >= 0 && form.Documents()[static_cast<size_t>(d)].Id == second.Id;
    });
    ASSERT_NE(at, form.Candidates().end());
    // The argument is the position among the candidates, not the index of the document.
    ASSERT_TRUE(form.SettleSelected(static_cast<int>(at - form.Candidates().begin())));
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Rozliczono: "))) << form.StatusText().toStdString();
    EXPECT_TRUE(form.PaymentsChanged());
    EXPECT_EQ(C.Invoices.GetPayments(second.Id).size(), 1);
    EXPECT_EQ(RowOf(C.IdOf("chosen")), -1) << "a settled operation leaves the operations to settle";

    // Needs no selection: it settles the operations whose match is certain and returns how many it
    // did.
    EXPECT_EQ(form.SettleStrong(), 1);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Rozliczono operacji: 1."));
    EXPECT_EQ(C.Invoices.GetPayments(first.Id).size(), 1);

    form.OnlyOpenCheck()->setChecked(false);
    // The settled operation is listed again only because the open-only filter was switched off
    // above.
    ASSERT_TRUE(form.SelectOperation(C.IdOf("chosen")));
    EXPECT_TRUE(form.UndoButton()->isEnabled());
    // Only the payment made from this operation goes; the one registered for the first invoice
    // plays no part.
    ASSERT_TRUE(form.UndoSelected());
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Usunięto zapłatę - operacja do rozliczenia."))) << form.StatusText().toStdString();
    EXPECT_TRUE(C.Invoices.GetPayments(second.Id).isEmpty());
    EXPECT_EQ(C.Stored("chosen").State, bosOpen);
    // An argument of -1 means the entry chosen in the combo box, so this clears the choice as well
    // to leave none.
    form.CandidateCombo()->setCurrentIndex(-1);
    EXPECT_FALSE(form.SettleSelected(-1));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wybierz fakturę dla operacji."));
    EXPECT_TRUE(form.StatusIsError());
}

// Two operations of one invoice's amount and a third of another's: each row names the document of its own
// match, and an operation with no document names none.
TEST_F(BankStatementFormTest, EachRowNamesTheDocumentItMatches)
{
    const TInvoice first = C.Issued("100.00", EncodeDate(2026, 3, 1));  // 123,00 due
    const TInvoice second = C.Issued("200.00", EncodeDate(2026, 3, 2)); // 246,00 due
    C.Import({C.Op("a", "123.00", EncodeDate(2026, 3, 10)), C.Op("b", "123.00", EncodeDate(2026, 3, 11)),
              C.Op("c", "246.00", EncodeDate(2026, 3, 12)), C.Op("none", "-7.77", EncodeDate(2026, 3, 9))});
    TfrmBankStatement& form = Open();

    // Pairs the id of the matched document with the text in the grid, so that both are read from
    // the same row. Without a document the id is 0.
    const auto document = [&](const char* AKey) {
        const int row = RowOf(C.IdOf(AKey));
        const TBankMatch& m = form.Matches()[static_cast<size_t>(row)];
        return std::make_pair(m.DocumentIndex < 0 ? 0 : form.Documents()[static_cast<size_t>(m.DocumentIndex)].Id, Cell(row, 10));
    };
    // Operations a and b both point to the first invoice: a proposal does not take the invoice
    // away from another operation of the same amount.
    for (const auto& [key, invoice] : {std::pair{"a", &first}, std::pair{"b", &first}, std::pair{"c", &second}}) {
        const auto [id, text] = document(key);
        EXPECT_EQ(id, invoice->Id) << key;
        EXPECT_TRUE(text.contains(invoice->Number)) << key << ": " << text.toStdString();
    }
    // The equal texts for a and b and the different one for c would expose a document text carried
    // over from a neighbouring row.
    EXPECT_EQ(document("a").second, document("b").second);
    EXPECT_NE(document("a").second, document("c").second);
    EXPECT_EQ(document("none"), std::make_pair(0, QString()));
}

TEST_F(BankStatementFormTest, TheDocumentListIsWholeOnceTheUserReachesIt)
{
    const TInvoice paid = C.Issued("100.00", EncodeDate(2026, 3, 1));
    const TInvoice other = C.Issued("200.00", EncodeDate(2026, 3, 2));
    const TInvoice third = C.Issued("300.00", EncodeDate(2026, 3, 3));
    TBankOperation op = C.Op("in", "123.00", EncodeDate(2026, 3, 10));
    op.Title = QStringLiteral("Zapłata ") + paid.Number;
    C.Import({op});
    TfrmBankStatement& form = Open();
    TFilterComboBox* combo = form.CandidateCombo();
    const int id = C.IdOf("in");
    // Two steps: an entry of the combo box gives a candidate, and the candidate is an index into
    // the documents.
    const auto documentAt = [&](int AEntry) { return form.Documents()[static_cast<size_t>(form.Candidates()[static_cast<size_t>(AEntry)])]; };

    // One way for the user to get to the combo box. Send delivers the event to the widget itself,
    // so no shown window is needed.
    struct TReach {
        const char* Name;
        std::function<void()> Send;
    };
    const std::vector<TReach> reaches = {
        {"focus", [&] { QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason); QApplication::sendEvent(combo, &e); }},
        {"click", [&] { QTest::mousePress(combo, Qt::LeftButton); QTest::mouseRelease(combo, Qt::LeftButton); combo->hidePopup(); }},
        {"wheel", [&] {
             // The -120 is one notch of the wheel downwards.
             QWheelEvent e(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
             QApplication::sendEvent(combo, &e);
         }},
        {"key", [&] { QTest::keyClick(combo, Qt::Key_Down); }},
    };
    // Selecting the operation again at the start of each round brings the list back to a single
    // entry, so every way is tried on an unfilled list.
    for (const TReach& r : reaches) {
        SCOPED_TRACE(r.Name);
        ASSERT_TRUE(form.SelectOperation(id));
        // All three candidates are known at once, but the combo box holds only the first until it
        // is reached. That entry is enough to show the proposal and to settle it.
        ASSERT_EQ(form.Candidates().size(), 3u);
        EXPECT_EQ(documentAt(0).Id, paid.Id) << "the matched invoice comes first";
        ASSERT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->currentIndex(), 0);
        // The spaces round the number keep a shorter number from being found inside a longer one.
        EXPECT_TRUE(combo->currentText().contains(u' ' + paid.Number + u' ')) << combo->currentText().toStdString();
        EXPECT_TRUE(form.SettleButton()->isEnabled());
        r.Send();
        ASSERT_EQ(combo->count(), 3);
        for (int e = 0; e < 3; ++e)
            EXPECT_TRUE(combo->itemText(e).contains(u' ' + documentAt(e).Number + u' ')) << combo->itemText(e).toStdString();
    }

    // The key that filled the list also stepped to the next invoice, and that is the one settled.
    ASSERT_EQ(combo->currentIndex(), 1);
    // Which of the two other invoices comes second is left open, so the test takes whichever is
    // there and only makes sure it is not the matched one.
    const int chosen = documentAt(1).Id;
    ASSERT_TRUE(chosen == other.Id || chosen == third.Id);
    // With -1 the entry chosen in the combo box is settled, here the second, and not the matched
    // invoice in the first place.
    ASSERT_TRUE(form.SettleSelected(-1));
    EXPECT_EQ(C.Invoices.GetPayments(chosen).size(), 1);
    EXPECT_TRUE(C.Invoices.GetPayments(paid.Id).isEmpty());
}

TEST_F(BankStatementFormTest, TheFiltersChooseWhatIsListed)
{
    // Two expenses exceed 15 000 and have not been checked, large and done. The latter is skipped
    // below, which separates the filter by state from the filter by warning.
    C.Import({C.Op("large", "-20000.00", EncodeDate(2026, 3, 10), QStringLiteral("27114020040000300201355387")),
              C.Op("own", "-500.00", EncodeDate(2026, 3, 10), kOwnAccount), C.Op("plain", "-40.00", EncodeDate(2026, 3, 10)),
              C.Op("done", "-16000.00", EncodeDate(2026, 3, 11))});
    C.Statements.MarkSkipped(C.IdOf("done"), QStringLiteral("jan"), QString());
    TfrmBankStatement& form = Open();
    EXPECT_EQ(form.Operations().size(), 3u);
    // Counts only large. The skipped expense of 16 000 is missing from this number, though the
    // warnings filter below does find it.
    EXPECT_TRUE(form.SummaryLabel()->text().endsWith(QStringLiteral(" Ostrzeżenia białej listy: 1.")));

    form.WarningsOnlyCheck()->setChecked(true);
    // This filter ignores the state of an operation, so the two other boxes have no effect and are
    // disabled.
    EXPECT_FALSE(form.OnlyOpenCheck()->isEnabled());
    EXPECT_FALSE(form.OutsideOnlyCheck()->isEnabled());
    // The keys are sorted before the comparison because the order of the rows is not what is
    // tested here.
    QStringList keys;
    for (const TStoredBankOperation& s : form.Operations())
        keys << s.Operation.Key;
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("done"), QStringLiteral("large")})) << "every state that needs attention";

    form.WarningsOnlyCheck()->setChecked(false);
    form.OutsideOnlyCheck()->setChecked(true);
    EXPECT_FALSE(form.OnlyOpenCheck()->isEnabled());
    // Outside the program means open operations only, which is why the open-only box is disabled
    // here as well.
    for (size_t i = 0; i < form.Operations().size(); ++i) {
        EXPECT_EQ(form.Operations()[i].State, bosOpen);
        EXPECT_TRUE(form.Advice()[i].OutsideProgram());
    }
    EXPECT_EQ(form.Operations().size(), form.Matches().size());
    EXPECT_EQ(IndexOfStoredOperation(form.Operations(), C.IdOf("done")), -1);
}

// Each reload reads the documents, the operations and the records already in the program afresh: what
// another workstation or the window itself changed in between shows at the next one.
TEST_F(BankStatementFormTest, EveryReloadProposesFromTheStoresAsTheyAreNow)
{
    // The first invoice is named by two operations of its full amount, and the second is paid in
    // two equal halves of 246,00.
    const TInvoice paidElsewhere = C.Issued("100.00", EncodeDate(2026, 3, 1)); // 123,00 due
    const TInvoice halves = C.Issued("400.00", EncodeDate(2026, 3, 2));        // 492,00 due
    TBankOperation skipped = C.Op("skipped", "123.00", EncodeDate(2026, 3, 9));
    skipped.Title = QStringLiteral("Zapłata ") + paidElsewhere.Number;
    TBankOperation later = C.Op("later", "123.00", EncodeDate(2026, 3, 10));
    later.Title = skipped.Title;
    TBankOperation half1 = C.Op("half1", "246.00", EncodeDate(2026, 3, 10));
    half1.Title = QStringLiteral("Zapłata ") + halves.Number;
    TBankOperation half2 = C.Op("half2", "246.00", EncodeDate(2026, 3, 11));
    half2.Title = half1.Title;
    C.Import({skipped, later, half1, half2});
    TfrmBankStatement& form = Open();
    // These lambdas look the row up at every call, because a reload can move or remove it. They
    // may be called only for an operation that is listed, and they return copies that survive the
    // next reload.
    const auto match = [&](const char* AKey) { return form.Matches()[static_cast<size_t>(RowOf(C.IdOf(AKey)))]; };
    const auto advice = [&](const char* AKey) { return form.Advice()[static_cast<size_t>(RowOf(C.IdOf(AKey)))]; };
    const auto documentOf = [&](const TBankMatch& AMatch) {
        return AMatch.DocumentIndex < 0 ? 0 : form.Documents()[static_cast<size_t>(AMatch.DocumentIndex)].Id;
    };
    ASSERT_EQ(form.Operations().size(), 4u);
    EXPECT_EQ(match("later").Level, bmlStrong);
    EXPECT_EQ(documentOf(match("later")), paidElsewhere.Id);
    EXPECT_EQ(form.StrongCount(), 2) << "one of the two operations naming the first invoice, and one half of the second";

    // Another workstation skips one operation and records the other's payment in the invoice window.
    C.Statements.MarkSkipped(C.IdOf("skipped"), QStringLiteral("anna"), QString());
    // Goes to the store without the window's knowledge. Nothing in the window changes until the
    // filter box below makes it reload.
    TInvoiceReceivedPayment payment;
    payment.InvoiceId = paidElsewhere.Id;
    payment.PaymentDate = EncodeDate(2026, 3, 10);
    payment.Amount = FormZl("123.00");
    payment.Form = TPaymentForm::pfTransfer;
    C.Invoices.RegisterPayment(payment, QStringLiteral("anna"));
    form.OnlyOpenCheck()->setChecked(false);
    EXPECT_EQ(form.Operations()[static_cast<size_t>(RowOf(C.IdOf("skipped")))].State, bosSkipped);
    EXPECT_EQ(match("skipped").Level, bmlNone);
    EXPECT_TRUE(Cell(RowOf(C.IdOf("skipped")), 7).isEmpty()) << "a skipped operation proposes nothing";
    EXPECT_EQ(IndexOfBankDocument(form.Documents(), bdkSale, paidElsewhere.Id), -1) << "the invoice paid elsewhere is no longer open";
    // The invoice is paid and gone from the open documents, so later has nothing to settle. It is
    // matched instead with the payment already recorded, the very one registered above.
    EXPECT_EQ(match("later").Level, bmlNone);
    ASSERT_TRUE(advice("later").InProgram());
    EXPECT_EQ(form.AdviceContext().Known[static_cast<size_t>(advice("later").KnownIndex)].PaymentId, payment.Id);
    EXPECT_TRUE(Cell(RowOf(C.IdOf("later")), 7).startsWith(QStringLiteral("W programie: Zapłata faktury sprzedaży ") + paidElsewhere.Number));

    // The first half settled from the window: the reload after it proposes the rest of the invoice for the
    // second half, and not the first half's payment as a record to link it to.
    form.OnlyOpenCheck()->setChecked(true);
    // Which half gets the certain match is not fixed, so the names are assigned from the result
    // and the rest of the test follows them.
    const bool firstStrong = match("half1").Level == bmlStrong;
    const char* settledHalf = firstStrong ? "half1" : "half2";
    const char* otherHalf = firstStrong ? "half2" : "half1";
    EXPECT_EQ(match(otherHalf).Level, bmlMedium) << "the other half pays less than was left of the invoice";
    // Settling 246,00 of 492,00 leaves 246,00, exactly the amount of the other half. That turns
    // its match from medium into strong.
    EXPECT_EQ(form.SettleStrong(), 1);
    ASSERT_EQ(C.Stored(settledHalf).State, bosSettled);
    ASSERT_EQ(C.Invoices.GetPayments(halves.Id).size(), 1);
    EXPECT_EQ(RowOf(C.IdOf(settledHalf)), -1);
    EXPECT_EQ(match(otherHalf).Level, bmlStrong);
    EXPECT_EQ(documentOf(match(otherHalf)), halves.Id);
    EXPECT_EQ(form.Documents()[static_cast<size_t>(match(otherHalf).DocumentIndex)].Outstanding, FormZl("246.00"));
    // The payment just made belongs to the settled half and must not be offered to the other one
    // as already recorded.
    EXPECT_FALSE(advice(otherHalf).InProgram());
    EXPECT_EQ(advice(otherHalf).Proposed(), bakSettleInvoice);
    // Works on the lists of the reload that followed the first run, with no new window and no
    // selection.
    EXPECT_EQ(form.SettleStrong(), 1);
    EXPECT_EQ(C.Invoices.GetPayments(halves.Id).size(), 2);
    EXPECT_TRUE(form.Operations().size() == 1u && RowOf(C.IdOf("later")) == 0) << "only the operation linked to nothing yet is left";
}

TEST_F(BankStatementFormTest, TheZawNrFilingIsTypedAndSavedByKeys)
{
    C.Import({C.Op("a", "-20000.00", EncodeDate(2026, 3, 10), QStringLiteral("27114020040000300201355387"))});
    C.NotListed("a");
    C.Today = EncodeDate(2026, 3, 20);
    TfrmBankStatement& form = Open(true, &C.Checker);
    // Keyboard focus exists only in an active window, so the form must really be shown and
    // activated before keys are sent.
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTableView* table = form.View()->Table();
    table->setFocus();
    // Goes to the first row, the only one here, so that the filing fields belong to a selected
    // operation.
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(form.SelectedIndex(), 0);
    // Walks the tab order as a user would. The limit of 30 steps makes a field that cannot be
    // reached fail the next check instead of looping for ever.
    for (int i = 0; i < 30 && QApplication::focusWidget() != form.ZawNrDateEdit(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.ZawNrDateEdit());
    // Selects the old content so that the typed day replaces it.
    QTest::keyClick(form.ZawNrDateEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.ZawNrDateEdit(), "16.03.2026");
    // Leaving the field must lead straight to the button, without losing the typed day or the
    // selected row.
    QTest::keyClick(form.ZawNrDateEdit(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.ZawNrButton());
    ASSERT_EQ(form.SelectedIndex(), 0);
    ASSERT_TRUE(form.ZawNrButton()->isEnabled());
    QTest::keyClick(form.ZawNrButton(), Qt::Key_Space);
    EXPECT_EQ(form.ZawNrDateEdit()->text(), QStringLiteral("16.03.2026"));
    // The day typed is inside the deadline, so the status has no warning although today is the
    // 20th.
    EXPECT_EQ(C.Stored("a").WhiteList.ZawNrDate, EncodeDate(2026, 3, 16));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano złożenie ZAW-NR 16.03.2026."));
}

TEST(BankStatementFormBinding, AWindowWithoutItsStoresIsRefused)
{
    TfrmBankStatement form(nullptr);
    // Both stores are missing here, and the window refuses with a message of its own instead of
    // failing later on a null pointer.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { form.Initialize(nullptr, nullptr, QString(), true, nullptr); }),
              QStringLiteral("Okno wyciągu wymaga repozytorium wyciągów i rozliczania."));
    form.WarningsOnlyCheck()->setChecked(true); // not bound: nothing reloads
    EXPECT_TRUE(form.Operations().empty());
}

} // namespace

// The lambda builds a new context and window at each call, so samples never share a database.
ARDENO_APP_WINDOW(BankStatementForm, [] { return BankStatementSample(); });
