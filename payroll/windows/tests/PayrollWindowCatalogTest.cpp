// The payroll window catalog over a fake hub and fake window modules: registration and its refusals, what a
// window needs before it opens, tabs opened once by key, modal windows by their result, the starter step's
// rule and log lines, and the rights the context answers.

#include "db/testing/LogText.h"
#include "db/testing/TestDatabase.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/windows/uPayrollWindowCatalog.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppMdi.h"

#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Two related classes and one unrelated, all empty, because the service lookup is tested by type
// alone: asking for TFakeTripsService has to find a TFakeTripsSubService object and pass over a
// TOtherService.
class TFakeTripsService : public TPayrollWindowService {};
class TFakeTripsSubService : public TFakeTripsService {};
class TOtherService : public TPayrollWindowService {};

// Each test gets its own main window, database and recording lists, but the catalog's hooks, the
// dialog handler and the MDI layer are global. SetUp points them at this fixture and TearDown has
// to detach them again, or a later test would call into a destroyed object.
class PayrollWindowCatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QEV_LOG_DIRECTORY", Logs.Path().toUtf8());
        // The main window takes ownership of the area, so it is not deleted here. The central area
        // and the status bar are in place before TAppMdi::Initialize receives the window.
        Main.setCentralWidget(new QMdiArea);
        Main.statusBar();
        Main.resize(900, 600);
        Main.show();
        TAppMdi::Initialize(&Main);
        // Answers every dialog at once with mrOk, so a refused opening doesn't wait for a user,
        // and keeps the options so a test can read the title and message.
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Dialogs.append(AOptions);
            return int(mrOk);
        });
        // The hub's rows as the tests need them: a company window and a register without a company.
        TPayrollWindowCatalog::BuiltInRows() = [this] {
            // The rows are built anew on each call, so a test that changes an entry it fetched
            // changes only its own copy. The creators capture this fixture.
            TPayrollWindowEntry persons = MakePayrollWindowEntry(QStringLiteral("PELVAN_OSOBY"), QStringLiteral("Osoby"), QString(),
                                                                 TAppIcon::aiContractor, prgStaff, {QStringLiteral("CIVIL_CONTRACTS")},
                                                                 Creator(QStringLiteral("PELVAN_OSOBY")));
            TPayrollWindowEntry lists = MakePayrollWindowEntry(QStringLiteral("PELVAN_LISTY_PLAC"), QStringLiteral("Listy płac"), QString(),
                                                               TAppIcon::aiBilling, prgPay, {QStringLiteral("PAYROLLS")},
                                                               Creator(QStringLiteral("PELVAN_LISTY_PLAC")));
            TPayrollWindowEntry indicators = MakePayrollWindowEntry(QStringLiteral("INDICATORS"), QStringLiteral("Wskaźniki"), QString(),
                                                                    TAppIcon::aiExchangeRate, prgRegisters, {QStringLiteral("INDICATORS")},
                                                                    Creator(QStringLiteral("INDICATORS")));
            indicators.RequiresCompany = false;
            // A shared row has its function registered under the second group given to
            // RegisterFunctions, here "Kartoteki", while the others go to the first.
            indicators.Shared = true;
            return TPayrollWindowEntries{persons, lists, indicators};
        };
    }
    void TearDown() override
    {
        // Open windows are freed while the MDI layer and the main window still exist; Main itself
        // is destroyed only after TearDown, with the fixture's members.
        TAppMdi::FreeAll();
        TAppMdi::Finalize();
        // Both names are dropped whichever test ran, so this is also called for modules that were
        // never registered.
        for (const QString& name : {QStringLiteral("Delegacje"), QStringLiteral("Inny")}) TPayrollWindowCatalog::UnregisterModule(name);
        // These functions hold references to the fixture, and the starter step also to locals of a
        // test body that has already returned, so neither may stay in place.
        TPayrollWindowCatalog::BuiltInRows() = nullptr;
        TPayrollWindowCatalog::StarterStep() = nullptr;
        SetAppDialogHandler(nullptr);
        qunsetenv("QEV_LOG_DIRECTORY");
    }

    // Returns a creator that notes AKey and the company it was called for, then hands a new
    // parentless dialog to the caller. AKey is whatever the test passes, so it may differ from the
    // entry's key: module windows here use "D" or "I".
    TPayrollWindowCreateFunc Creator(const QString& AKey)
    {
        return [this, AKey](const TPayrollWindowContext& AContext) -> QWidget* {
            Created.append(AKey);
            CreatedFor.append(AContext.Company.Id);
            auto* form = new QDialog;
            form->setWindowTitle(AKey);
            return form;
        };
    }
    // Builds a module's window function. Keys and creator are captured by value, because the
    // catalog calls the function long after the arguments are gone. Each key also serves as its
    // window's caption, and the order of the keys is kept.
    static TPayrollWindowEntriesFunc Windows(const QStringList& AKeys, TPayrollWindowCreateFunc ACreate)
    {
        return [AKeys, ACreate] {
            TPayrollWindowEntries entries;
            for (const QString& key : AKeys)
                entries.append(MakePayrollWindowEntry(key, key, QString(), TAppIcon::aiVehicle, prgBusinessTrips, {}, ACreate));
            return entries;
        };
    }
    static QStringList Keys(const TPayrollWindowEntries& AEntries)
    {
        QStringList keys;
        for (const TPayrollWindowEntry& entry : AEntries) keys.append(entry.Key);
        return keys;
    }
    // A context with a signed-in user and a connected payroll, with or without a company. Tests
    // take away one part at a time to see which refusal follows.
    TPayrollWindowContext Context(bool ACompany)
    {
        TPayrollWindowContext context;
        context.Data.Payroll = Payroll;
        if (ACompany) context.Company.Id = Company;
        context.User.Id = 5;
        context.User.Login = QStringLiteral("anna");
        return context;
    }
    // The key is looked up without regard to case. An unknown key gives index -1, for which
    // value() returns a default entry instead of failing, so a misspelled key shows up only in
    // later expectations.
    TPayrollWindowEntry Entry(const QString& AKey) const
    {
        const TPayrollWindowEntries entries = TPayrollWindowCatalog::Entries();
        return entries.value(TPayrollWindowCatalog::IndexOfKey(entries, AKey));
    }

    TTempDir Logs;
    QMainWindow Main;
    // The order of these members matters: Company and Payroll are initialized from Db, so Db must
    // be declared before them, and it then also outlives the repository that points to its
    // connection.
    TTestDatabase Db;
    int Company = Db.AddCompany();
    std::shared_ptr<TPayrollRepository> Payroll = std::make_shared<TPayrollRepository>(&Db.Connection(), nullptr, nullptr);
    QList<TAppDialogOptions> Dialogs;
    QStringList Created;
    // Grows in step with Created: one company id for each creator call.
    QList<int> CreatedFor;
};

} // namespace

TEST_F(PayrollWindowCatalogTest, ModulesAddTheirWindowsAfterTheBuiltInOnesAndReplaceThemselves)
{
    // The built-in rows come first, then the modules in the order they were registered, each with
    // its windows in the order it lists them.
    TPayrollWindowCatalog::RegisterModule(QStringLiteral("Delegacje"), Windows({"DELEGACJE", "DELEGACJE_DIETY"}, Creator("D")));
    TPayrollWindowCatalog::RegisterModule(QStringLiteral("Inny"), Windows({"INNE"}, Creator("I")));
    EXPECT_EQ(Keys(TPayrollWindowCatalog::Entries()),
              (QStringList{"PELVAN_OSOBY", "PELVAN_LISTY_PLAC", "INDICATORS", "DELEGACJE", "DELEGACJE_DIETY", "INNE"}));
    // The same name in other letters replaces the first in its place; its own old keys are free again.
    TPayrollWindowCatalog::RegisterModule(QStringLiteral("DELEGACJE"), Windows({"DELEGACJE_DIETY", "DELEGACJE"}, Creator("D")));
    EXPECT_EQ(Keys(TPayrollWindowCatalog::Entries()),
              (QStringList{"PELVAN_OSOBY", "PELVAN_LISTY_PLAC", "INDICATORS", "DELEGACJE_DIETY", "DELEGACJE", "INNE"}));
    // Three built-in windows and two of the first module take indexes 0 to 4, so INNE is at 5,
    // found here in lower case.
    EXPECT_EQ(TPayrollWindowCatalog::IndexOfKey(TPayrollWindowCatalog::Entries(), QStringLiteral("inne")), 5);
    EXPECT_EQ(TPayrollWindowCatalog::IndexOfKey(TPayrollWindowCatalog::Entries(), QStringLiteral("BRAK")), -1);
}

TEST_F(PayrollWindowCatalogTest, AModuleThatBreaksTheRulesIsRefusedAndNothingChanges)
{
    // One valid module is registered first, so that the cases have a module key to collide with
    // and the list to preserve is more than the built-in rows.
    TPayrollWindowCatalog::RegisterModule(QStringLiteral("Delegacje"), Windows({"DELEGACJE"}, Creator("D")));
    const QStringList before = Keys(TPayrollWindowCatalog::Entries());
    TPayrollWindowEntriesFunc noCreator = [] {
        return TPayrollWindowEntries{MakePayrollWindowEntry("BEZ", "Bez", QString(), TAppIcon::aiAdd, prgStaff, {}, nullptr)};
    };
    // The expected messages quote the key as the refused module wrote it. For INNE and Inne in one
    // module it is the second, Inne, that is reported.
    const struct {
        const char* Case;
        QString Name;
        TPayrollWindowEntriesFunc Entries;
        QString Message;
    } cases[] = {
        {"a built-in key in other letters", "Inny", Windows({"PELVAN_osoby"}, Creator("I")),
         "Klucz okna PELVAN_osoby modułu Inny jest już zajęty w katalogu okien kadr i płac."},
        {"another module's key", "Inny", Windows({"delegacje"}, Creator("I")),
         "Klucz okna delegacje modułu Inny jest już zajęty w katalogu okien kadr i płac."},
        {"a key twice in one module", "Inny", Windows({"INNE", "Inne"}, Creator("I")),
         "Klucz okna Inne modułu Inny jest już zajęty w katalogu okien kadr i płac."},
        {"a blank key", "Inny", Windows({"   "}, Creator("I")), "Okno modułu Inny bez klucza."},
        {"no creator", "Inny", noCreator, "Okno BEZ modułu Inny bez tworzenia okna."},
        {"no name", "  ", Windows({"INNE"}, Creator("I")), "Moduł okien kadr i płac wymaga nazwy."},
        {"no windows", "Inny", nullptr, "Moduł okien kadr i płac Inny nie podał okien."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageOf<EArgumentException>([&] { TPayrollWindowCatalog::RegisterModule(c.Name, c.Entries); }), c.Message) << c.Case;
        // Checked after every case, since all share one catalog. For the module with INNE and Inne
        // it also proves that the acceptable first key was not kept when the second was refused.
        EXPECT_EQ(Keys(TPayrollWindowCatalog::Entries()), before) << c.Case;
    }
}

TEST_F(PayrollWindowCatalogTest, AWindowOpensOnlyWithWhatItNeedsAndSaysWhyNot)
{
    TPayrollWindowContext noCompany = Context(false);
    EXPECT_FALSE(TPayrollWindowCatalog::Open(noCompany, Entry(QStringLiteral("PELVAN_OSOBY"))));
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0].Message, QStringLiteral("Wybierz firmę - osoby, umowy, listy płac i rachunki dotyczą wybranej firmy."));
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("Osoby"));
    // The refusal comes before the creator is called, so no window is made and thrown away.
    EXPECT_TRUE(Created.isEmpty());
    // A register needs no company.
    EXPECT_TRUE(TPayrollWindowCatalog::Open(noCompany, Entry(QStringLiteral("INDICATORS"))));
    EXPECT_EQ(Created, QStringList{"INDICATORS"});

    TPayrollWindowContext unlinked = Context(true);
    // The company stays chosen and only the repository is missing, so the answer has to be about
    // the connection. The general text is used until the context brings its own in NoPayrollText.
    unlinked.Data.Payroll.reset();
    EXPECT_EQ(TPayrollWindowCatalog::Unavailable(unlinked, Entry(QStringLiteral("PELVAN_OSOBY"))),
              QStringLiteral("Brak połączenia z bazą danych kadr i płac."));
    unlinked.Data.NoPayrollText = QStringLiteral("Pelvan i płace są niedostępne - brak połączenia z bazą danych programu.");
    EXPECT_EQ(TPayrollWindowCatalog::Unavailable(unlinked, Entry(QStringLiteral("PELVAN_OSOBY"))), unlinked.Data.NoPayrollText);

    // The entry's own check comes after the company's.
    TPayrollWindowEntry checked = Entry(QStringLiteral("PELVAN_OSOBY"));
    // A check returns an empty string when the window may open, otherwise the reason to show. The
    // context built here has no transfers, so this one refuses.
    checked.Check = [](const TPayrollWindowContext& AContext) {
        return AContext.Data.Transfers ? QString() : QStringLiteral("Przelewy są niedostępne - program nie ma modułu przelewów.");
    };
    EXPECT_EQ(TPayrollWindowCatalog::Unavailable(noCompany, checked),
              QStringLiteral("Wybierz firmę - osoby, umowy, listy płac i rachunki dotyczą wybranej firmy."));
    EXPECT_EQ(TPayrollWindowCatalog::Unavailable(Context(true), checked),
              QStringLiteral("Przelewy są niedostępne - program nie ma modułu przelewów."));
}

TEST_F(PayrollWindowCatalogTest, ATabOpensOnceUnderItsKeyWithTheContextOfTheMoment)
{
    TPayrollWindowContext context = Context(true);
    ASSERT_TRUE(TPayrollWindowCatalog::Open(context, Entry(QStringLiteral("PELVAN_LISTY_PLAC"))));
    QWidget* first = TAppMdi::FindWindow(QStringLiteral("PELVAN_LISTY_PLAC"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(TAppMdi::IsTab(first));
    // Entry finds the same catalog row despite the lower case, so Open gets the key as registered
    // and meets the tab that is already there.
    ASSERT_TRUE(TPayrollWindowCatalog::Open(context, Entry(QStringLiteral("pelvan_listy_plac"))));
    EXPECT_EQ(Created, QStringList{"PELVAN_LISTY_PLAC"}) << "the open tab is brought forward, not made again";
    EXPECT_EQ(TAppMdi::FindWindow(QStringLiteral("PELVAN_LISTY_PLAC")), first);
    EXPECT_EQ(CreatedFor, QList<int>{Company});
}

TEST_F(PayrollWindowCatalogTest, AModalWindowAnswersItsResult)
{
    TPayrollWindowEntry settings = Entry(QStringLiteral("PELVAN_OSOBY"));
    settings.Kind = pwkModal;
    for (const bool accept : {false, true}) {
        // Queued before Open because a modal opening doesn't return until the dialog closes. The
        // timer fires inside the dialog's own event loop, where the dialog is the active modal
        // widget, and ends it with the result wanted in this round.
        QTimer::singleShot(0, [accept] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) accept ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(TPayrollWindowCatalog::Open(Context(true), settings), accept);
    }
    EXPECT_EQ(Created.size(), 2) << "each opening makes the dialog anew";
    // A modal window is never counted among the MDI windows, even after being accepted.
    EXPECT_EQ(TAppMdi::WindowCount(), 0);
}

TEST_F(PayrollWindowCatalogTest, TheStarterStepRunsForItsWindowsWithACompanyAndIsOnlyLogged)
{
    QList<std::pair<qint32, QString>> calls;
    // The step reports the components added, the bonus kinds added and an error text. The lambda
    // returns this variable by reference capture, so changing it below changes the next answer.
    TPayrollStarterResult answer{3, 2, QString()};
    TPayrollWindowCatalog::StarterStep() = [&](TPayrollRepository& APayroll, qint32 ACompanyId, const TPayrollAccess& AAccess) {
        EXPECT_EQ(&APayroll, Payroll.get());
        calls.append({ACompanyId, AAccess.UserName});
        return answer;
    };
    TPayrollWindowCatalog::EnsureStarters(Context(true), Entry(QStringLiteral("PELVAN_OSOBY")));
    TPayrollWindowCatalog::EnsureStarters(Context(false), Entry(QStringLiteral("PELVAN_LISTY_PLAC")));
    EXPECT_TRUE(calls.isEmpty()) << "not for persons, not without a company";
    // Opening the payroll lists seeds first.
    ASSERT_TRUE(TPayrollWindowCatalog::Open(Context(true), Entry(QStringLiteral("PELVAN_LISTY_PLAC"))));
    // Open has run the step by itself, exactly once. The assertion stops the test here if it has
    // not, as the next line reads the first call.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].first, Company);
    EXPECT_EQ(TestLogLines(QStringLiteral("Pelvan i płace: dodano składniki startowe (3) i rodzaje premii startowe (2) firmy %1.").arg(Company))
                  .size(),
              1);
    answer = {0, 0, QString()};
    TPayrollWindowCatalog::EnsureStarters(Context(true), Entry(QStringLiteral("PELVAN_LISTY_PLAC")));
    // The one line found is still that of the first seeding, which added 3 and 2; the answer of 0
    // and 0 adds no second.
    EXPECT_EQ(TestLogLines(QStringLiteral("Pelvan i płace: dodano")).size(), 1) << "nothing added, nothing logged";
    answer = {0, 0, QStringLiteral("Brak uprawnień.")};
    TPayrollWindowCatalog::EnsureStarters(Context(true), Entry(QStringLiteral("PELVAN_LISTY_PLAC")));
    EXPECT_EQ(TestLogLines(QStringLiteral("Pelvan i płace: nie dodano składników i rodzajów premii startowych firmy %1 - Brak uprawnień.")
                               .arg(Company))
                  .size(),
              1);
    // Without a connected payroll nothing is seeded.
    TPayrollWindowContext unlinked = Context(true);
    unlinked.Data.Payroll.reset();
    TPayrollWindowCatalog::EnsureStarters(unlinked, Entry(QStringLiteral("PELVAN_LISTY_PLAC")));
    // The three calls are the opening, the run that added nothing and the refused run. The context
    // without a repository never reached the step.
    EXPECT_EQ(calls.size(), 3);
}

TEST_F(PayrollWindowCatalogTest, TheContextAnswersRightsAndServices)
{
    TPayrollWindowContext context = Context(true);
    context.User.Permissions = {{QStringLiteral("CIVIL_CONTRACTS"), TUserPermissions{upView}},
                                {QStringLiteral("EMPLOYMENT_CONTRACTS"), TUserPermissions{upEdit}},
                                {QStringLiteral("PAYROLLS"), TUserPermissions{upPrint}},
                                {QStringLiteral("TRANSFERS"), TUserPermissions{upAdd}}};
    // One function with the right is enough: the first listed has only upEdit, the second has
    // upView. An empty list, below, therefore grants nothing.
    EXPECT_TRUE(context.HasAnyRight({"EMPLOYMENT_CONTRACTS", "CIVIL_CONTRACTS"}, upView));
    EXPECT_FALSE(context.HasAnyRight({"INVOICES", "PAYROLLS"}, upDelete));
    EXPECT_FALSE(context.HasAnyRight({}, upView));
    // The access is the union of the rights to both kinds of contract: upView from civil ones and
    // upEdit from employment ones. The payer's access adds upPrint from PAYROLLS; upAdd from
    // TRANSFERS enters neither.
    EXPECT_EQ(context.PersonAccess().Contracts, (TUserPermissions{upView, upEdit}));
    EXPECT_EQ(context.PayerAccess().Contracts, (TUserPermissions{upView, upEdit, upPrint}));
    EXPECT_FALSE(context.CanTransfers()) << "the company may not be edited";
    // The user's right to TRANSFERS was there all along; the transfers open up only once the
    // company may be edited too.
    context.CanEditCompany = true;
    EXPECT_TRUE(context.CanTransfers());
    EXPECT_FALSE(context.CanEditIndicators());
    // The permissions stay filled in, so it is the zero id alone that takes the rights away. The
    // connection and the persons' storage don't depend on the user and still answer.
    context.User.Id = 0;
    EXPECT_FALSE(context.HasRight(QStringLiteral("CIVIL_CONTRACTS"), upView)) << "nobody signed in holds no right";
    EXPECT_TRUE(context.IsConnected());
    EXPECT_EQ(context.Persons(), &Payroll->Persons());

    EXPECT_EQ(context.Service<TFakeTripsService>(), nullptr);
    auto other = std::make_shared<TOtherService>();
    auto trips = std::make_shared<TFakeTripsSubService>();
    // The unrelated service is put first, so the lookup has to go past an object of the wrong
    // type.
    context.Data.Services = {other, trips};
    EXPECT_EQ(context.Service<TFakeTripsService>(), trips.get()) << "found by a class it derives from";
    EXPECT_EQ(context.Service<TOtherService>(), other.get());
}

TEST_F(PayrollWindowCatalogTest, TheFunctionsAreRegisteredOnceAndTheModulesAddTheirs)
{
    QStringList groups;
    TPayrollWindowCatalog::RegisterModule(QStringLiteral("Delegacje"), Windows({"DELEGACJE"}, Creator("D")),
                                          [&groups](const QString& AGroup) { groups.append(AGroup); });
    TPayrollWindowCatalog::RegisterFunctions(QStringLiteral("Pelvan i płace"), QStringLiteral("Kartoteki"));
    // A second registration doesn't move functions already known: the groups checked below are
    // still those of the first call. The modules' callbacks, however, run on each call with its
    // first group name, which is why both names end up in groups.
    TPayrollWindowCatalog::RegisterFunctions(QStringLiteral("Inna"), QStringLiteral("Inne"));
    for (const char* code : {"CIVIL_CONTRACTS", "CIVIL_CONTRACT_DECLARATIONS", "EMPLOYMENT_CONTRACTS", "PAYROLLS"}) {
        TAppFunction function;
        ASSERT_TRUE(FindAppFunction(QLatin1String(code), function)) << code;
        EXPECT_EQ(function.Group, QStringLiteral("Pelvan i płace")) << code;
    }
    TAppFunction indicators;
    ASSERT_TRUE(FindAppFunction(QStringLiteral("INDICATORS"), indicators));
    EXPECT_EQ(indicators.Group, QStringLiteral("Kartoteki"));
    EXPECT_EQ(indicators.Caption, QStringLiteral("Wskaźniki"));
    EXPECT_EQ(groups, (QStringList{"Pelvan i płace", "Inna"}));
}
