// Payroll and HR in the running program: the tab "Pelvan i płace" carries a button for every payroll
// window built (the hub's persons and employment contracts among them), a module's window gets its button there
// and follows the user's rights, "Wskaźniki" stays one item, the payroll tables come with the signed-in
// session, the payroll's transfers open by key as a tab that passes the window checks, and a trip module's
// session follows the main window's session changes and goes before the database is released. The persons
// open from their button as a tab that passes the window checks, the payer settings as a modal dialog.

#include "AppTestSupport.h"
#include "finance/transfers/uTransferService.h"
#include "finance/transfers/uTransfersForm.h"
#include "payroll/additions/windows/uBonusesForm.h"
#include "payroll/additions/windows/uDeductionsForm.h"
#include "payroll/additions/windows/uHolidayBenefitForm.h"
#include "payroll/additions/windows/uSocialFundForm.h"
#include "payroll/additions/windows/uJubileeForm.h"
#include "payroll/additions/windows/uPpkForm.h"
#include "payroll/contracts/windows/uCivilContractsForm.h"
#include "payroll/contracts/windows/uContractPayerSettingsForm.h"
#include "payroll/contracts/windows/uContractPersonsForm.h"
#include "payroll/contracts/windows/uPayerDeclarationsForm.h"
#include "payroll/hr/windows/uParentalRightsForm.h"
#include "payroll/hub/uVerbilPayroll.h"
#include "payroll/import/windows/uEzlaImportForm.h"
#include "payroll/import/windows/uPayrollImportForm.h"
#include "payroll/medical/windows/uMedicalDutyForm.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/teachers/windows/uTeachersForm.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uEmploymentContractsForm.h"
#include "payroll/windows/uPayrollsForm.h"
#include "payroll/windows/uWorkSchedulesForm.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "platform/data/DbQuery.h"
#include "refdata/windows/uIndicatorsForm.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppScale.h"

#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include "ui/testing/uAppWindowParts.h"

namespace {

// Tests here run a whole main window: a case may change Session first, then calls OpenMain() and
// reaches the hub, the ribbon and the opened windows from there. Most follow one path: the window
// is opened from its ribbon item, the item is clicked again, and the window is found by its key
// and cast to its form class, so key, creator and class are checked together. The two derived
// fixtures add a fake module or fake trip slots in Wire() and take them back in TearDown(), since
// both sit in state shared beyond one test. Captions are compared as exact Polish text, so
// rewording one in the program means changing it here.
const QString PayrollTab = QStringLiteral("Pelvan i płace");

class PayrollTabTest : public AppTest {
protected:
    // The hub is found as a QObject descendant of the main window's MenuPermissions() and is
    // destroyed with that parent. A pointer from before Main.reset() must not be used again; call
    // Hub() anew after the next OpenMain().
    TVerbilPayroll* Hub() const { return Main->MenuPermissions()->findChild<TVerbilPayroll*>(); }
    // Asks SQLite's own schema table, so it works only on an SQLite database. COUNT(*) gives one
    // row even when nothing matches, which is why field 0 is read without testing for an empty
    // result. The name is compared case-sensitively.
    bool TableExists(const QString& ATable)
    {
        TDbQuery q(Session.Database->UniConnection(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = :n"));
        q.ParamByName(QStringLiteral("n")).SetAsString(ATable);
        q.Open();
        return q.Fields(0).AsInteger() > 0;
    }
};

// A module with one window in the group "Pelvan", shown by either of two functions.
class PayrollModuleTabTest : public PayrollTabTest {
protected:
    void Wire() override
    {
        // The real modules are wired here as well, because the test compares the fake window's
        // place with the hub's own rows.
        WireVerbilModules();
        // The catalog is given a function that builds the entries, not the entries themselves. The
        // name is also the handle for UnregisterModule(), so the text here and in TearDown() must
        // stay the same.
        TPayrollWindowCatalog::RegisterModule(QStringLiteral("Próba"), [] {
            return TPayrollWindowEntries{MakePayrollWindowEntry(
                QStringLiteral("PROBA_OSOBY"), QStringLiteral("Próba"), QStringLiteral("Okno próbne"), TAppIcon::aiUser, prgStaff,
                {QStringLiteral("CIVIL_CONTRACTS"), QStringLiteral("EMPLOYMENT_CONTRACTS")},
                [](const TPayrollWindowContext&) -> QWidget* { return new QWidget; })};
        });
    }
    void TearDown() override
    {
        // The catalog is reached through static functions and outlives the fixture. Left
        // registered, the fake window would turn up in later tests of the same process that walk
        // Entries().
        TPayrollWindowCatalog::UnregisterModule(QStringLiteral("Próba"));
        PayrollTabTest::TearDown();
    }
};

// Trip slots of a fake module: the sessions made are counted, and their end.
class TCountedTrips : public TPayrollTripSession {
public:
    // Both pointers are borrowed from the session and the counter is held by reference, so all
    // three must outlive this object.
    TCountedTrips(TDbConnection* AConnection, TPayrollRepository* APayroll, int& AAlive) : FConnection(AConnection), FPayroll(APayroll), FAlive(AAlive)
    {
        // Together with the destructor this keeps a balance, not a total: one session made and
        // released brings the counter back to 0.
        ++FAlive;
    }
    ~TCountedTrips() override { --FAlive; }
    TDbConnection* Connection() const override { return FConnection; }
    TPayrollRepository* Payroll() const override { return FPayroll; }

private:
    TDbConnection* FConnection;
    TPayrollRepository* FPayroll;
    // Refers to the fixture's Alive, which the destructor still writes to, so the last owner of a
    // trip session must let go of it before the fixture is destroyed.
    int& FAlive;
};

class PayrollTripsTabTest : public PayrollTabTest {
protected:
    void Wire() override
    {
        WireVerbilModules();
        // Answers yes for whatever connection is passed, so the test does not depend on what a
        // real trip module would accept.
        PayrollTripSlots().IsSupported = [](TDbConnection&) { return true; };
        // Captures the fixture to hand over its counter, while the connection and the payroll
        // store come from the session passed in. The function may therefore be called only while
        // this fixture lives.
        PayrollTripSlots().Create = [this](const TVerbilSession& ASession) {
            return std::make_shared<TCountedTrips>(&ASession.Database->UniConnection(), ASession.Payroll.get(), Alive);
        };
    }
    // The base cleans up first, with the slots still filled, and then they are replaced by empty
    // ones. Without that reset the stored Create would keep a pointer to a destroyed fixture and a
    // later main window could call it.
    void TearDown() override
    {
        PayrollTabTest::TearDown();
        PayrollTripSlots() = TPayrollTripSlots();
    }
    // A member of the derived fixture ends before the members of its bases, so no trip session may
    // be left to count down once TearDown() is over.
    int Alive = 0;
};

} // namespace

TEST_F(PayrollTabTest, TheTabShowsTheBuiltWindowsAndTheTransfersOpenByKey)
{
    OpenMain();
    TVerbilPayroll* hub = Hub();
    ASSERT_TRUE(hub);
    // The session's stores are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(Session.Payroll);
    ASSERT_TRUE(Session.PayerSends);
    EXPECT_TRUE(TableExists(QStringLiteral("umowa_wykonawca"))) << "the signed-in session with a company prepared the tables";
    EXPECT_TRUE(TableExists(QStringLiteral("lista_plac")));
    // The books were given the session's payroll stores.
    ASSERT_TRUE(Session.Books);
    // Addresses are compared: the books must work on the very store the session holds, not on a
    // second one made over the same database.
    EXPECT_EQ(Session.Books->Data().Payroll, Session.Payroll.get());
    EXPECT_EQ(Session.Books->Data().Contracts, &Session.Payroll->Persons());

    // A button for each window of the tab's groups that is built; the tab only when there is one.
    bool any = false;
    // Walks the catalog rather than a fixed list, so a window registered later is checked without
    // touching this test.
    for (const TPayrollWindowEntry& entry : TPayrollWindowCatalog::Entries()) {
        // Shared entries keep the item of their own module, and business trips stand in another
        // ribbon tab, so neither counts towards this tab.
        if (entry.Shared || entry.Group == prgBusinessTrips) continue;
        any = true;
        EXPECT_TRUE(Main->RibbonItem(entry.Key)) << entry.Key.toStdString();
    }
    // Works both ways: with at least one window of its own the tab has to show, and with none it
    // has to be absent.
    EXPECT_EQ(Main->VisibleTabs().contains(PayrollTab), any);
    // The shared transfers have no button here; "Wskaźniki" stays the one of the reference data.
    EXPECT_EQ(hub->ButtonOf(QStringLiteral("PELVAN_PRZELEWY")), nullptr);
    EXPECT_EQ(hub->ButtonOf(QStringLiteral("INDICATORS")), nullptr);
    // Exactly one: 0 would mean the reference data lost its item, 2 that the hub added its own
    // beside it.
    EXPECT_EQ(ItemCaptions(QStringLiteral("Kursy i wskaźniki")).count(QStringLiteral("Wskaźniki")), 1);

    // The same text is passed twice because a catalog key names both the ribbon item and the
    // window opened from it.
    ExpectTabFromRibbonPasses<TfrmEmploymentContracts>(QStringLiteral("PELVAN_UMOWY_O_PRACE"), QStringLiteral("PELVAN_UMOWY_O_PRACE"));
    // The transfers have no button in this tab, so the check is given a function that opens them
    // through the hub instead of a ribbon item.
    ExpectTabPasses<TfrmTransfers>(QStringLiteral("PELVAN_PRZELEWY"), [hub] { hub->ShowWindow(QStringLiteral("PELVAN_PRZELEWY")); },
                                   QStringLiteral("PELVAN_PRZELEWY"));
    // Shown again because the lines below need an open window, whatever the check before left
    // behind.
    ASSERT_TRUE(hub->ShowWindow(QStringLiteral("PELVAN_PRZELEWY")));
    // qobject_cast gives null both when no window has this key and when it is of another class, so
    // the one assertion below covers both.
    auto* transfers = qobject_cast<TfrmTransfers*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_PRZELEWY")));
    ASSERT_TRUE(transfers);
    EXPECT_TRUE(transfers->CanEdit());
    EXPECT_EQ(Session.Transfers->CurrentUser(), Session.User.Login);
}

TEST_F(PayrollTabTest, ThePayersZusAndPitOpenFromTheirButtonWithTransfersAndSends)
{
    OpenMain();
    const QString key = QStringLiteral("PELVAN_ZUS_PIT");
    ExpectTabFromRibbonPasses<TfrmPayerDeclarations>(key, key);
    // The click makes sure the window is open for the lookup by key; the other window tests repeat
    // this step for the same reason.
    Click(key);
    auto* window = qobject_cast<TfrmPayerDeclarations*>(TAppMdi::FindWindow(key));
    ASSERT_TRUE(window);
    // The window must use the session's own repository of sends, hence a comparison of pointers
    // and not of contents.
    EXPECT_EQ(window->SendRepository, Session.PayerSends.get());
    EXPECT_TRUE(window->SendDocument() && window->RequestUpo);
    EXPECT_TRUE(window->CreatePayment && window->PaymentKeys) << "the signed-in user adds transfers";
    EXPECT_EQ(Session.Transfers->CurrentUser(), Session.User.Login);
}

TEST_F(PayrollTabTest, ThePersonsOpenFromTheirButtonWithTheirTitle)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmContractPersons>(QStringLiteral("PELVAN_OSOBY"), QStringLiteral("PELVAN_OSOBY"));
    Click(QStringLiteral("PELVAN_OSOBY"));
    auto* persons = qobject_cast<TfrmContractPersons*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_OSOBY")));
    ASSERT_TRUE(persons);
    EXPECT_EQ(persons->TitleText(), QStringLiteral("Osoby (pracownicy i wykonawcy)"));
    EXPECT_TRUE(persons->CanEdit());
}

TEST_F(PayrollTabTest, TheCivilContractsAndTheirBillsOpenFromTheirButtons)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmCivilContracts>(QStringLiteral("PELVAN_UMOWY"), QStringLiteral("PELVAN_UMOWY"));
    ExpectTabFromRibbonPasses<TfrmContractBills>(QStringLiteral("PELVAN_RACHUNKI"), QStringLiteral("PELVAN_RACHUNKI"));
    Click(QStringLiteral("PELVAN_RACHUNKI"));
    auto* bills = qobject_cast<TfrmContractBills*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_RACHUNKI")));
    ASSERT_TRUE(bills);
    EXPECT_EQ(bills->TitleText(), QString::fromUtf8("Rachunki do umów"));
    // isHidden() tells whether the button itself was hidden. Unlike isVisible(), it does not turn
    // on whether the windows around it are shown at that moment.
    EXPECT_FALSE(WindowPart<QPushButton>(bills, "Drukuj rachunek")->isHidden()) << "the administrator prints bills";
}

TEST_F(PayrollTabTest, TheWorkingTimeOpensFromItsButtonForTheCompany)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmWorkSchedules>(QStringLiteral("PELVAN_CZAS_PRACY"), QStringLiteral("PELVAN_CZAS_PRACY"));
    Click(QStringLiteral("PELVAN_CZAS_PRACY"));
    auto* window = qobject_cast<TfrmWorkSchedules*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_CZAS_PRACY")));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->TitleText(), QStringLiteral("Czas pracy"));
    // The filter is looked up by its Polish text, so a changed wording breaks the lookup and not
    // only a caption check.
    EXPECT_TRUE(WindowPart<TFilterComboBox>(window, "Pora nocna (firma):")->isEnabled()) << "the administrator edits working time";
}

TEST_F(PayrollTabTest, TheParentalRightsOpenFromTheirButtonForTheCompany)
{
    OpenMain();
    const QString key = QStringLiteral("PELVAN_UPRAWNIENIA_RODZICIELSKIE");
    ExpectTabFromRibbonPasses<TfrmParentalRights>(key, key);
    Click(key);
    auto* window = qobject_cast<TfrmParentalRights*>(TAppMdi::FindWindow(key));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->TitleText(), QStringLiteral("Uprawnienia rodzicielskie"));
    // As a tab the company is the tab's own; the subtitle keeps what the window is about.
    EXPECT_TRUE(window->SubtitleText().endsWith(QStringLiteral("ciąża, karmienie piersią, dzieci, zgody pracowników"), Qt::CaseInsensitive))
        << window->SubtitleText().toStdString();
    EXPECT_TRUE(window->CanEdit()) << "the administrator edits the parental data";
    EXPECT_EQ(window->StatusDate(), Date());
}

TEST_F(PayrollTabTest, TheMedicalDutiesOpenFromTheirButtonForTheCompany)
{
    OpenMain();
    const QString key = QStringLiteral("PELVAN_DYZURY_MEDYCZNE");
    ExpectTabFromRibbonPasses<TfrmMedicalDuties>(key, key);
    Click(key);
    auto* window = qobject_cast<TfrmMedicalDuties*>(TAppMdi::FindWindow(key));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->TitleText(), QStringLiteral("Dyżury medyczne"));
    EXPECT_TRUE(window->CanEdit()) << "the administrator edits the medical duties";
    EXPECT_EQ(window->Today(), Date());
    EXPECT_TRUE(WindowPart<QPushButton>(window, "btnSaveSettings")->isEnabled());
    // No settings stored yet: the statutory supplements.
    EXPECT_EQ(window->DayPercentEdit()->AsDouble(), 50);
}

TEST_F(PayrollTabTest, TheTeachersOpenFromTheirButtonForTheCompany)
{
    OpenMain();
    const QString key = QStringLiteral("PELVAN_NAUCZYCIELE");
    ExpectTabFromRibbonPasses<TfrmTeachers>(key, key);
    Click(key);
    auto* window = qobject_cast<TfrmTeachers*>(TAppMdi::FindWindow(key));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->TitleText(), QStringLiteral("Nauczyciele"));
    // Opening the window must not end in an error status; if it does, the status text is printed
    // with the failure.
    EXPECT_FALSE(window->StatusIsError()) << window->StatusText().toStdString();
    EXPECT_TRUE(window->AddButtons().first()->isEnabled()) << "the administrator edits the teachers' data";
}

TEST_F(PayrollTabTest, ThePpkOpensFromItsButtonForTheCompany)
{
    OpenMain();
    const QString key = QStringLiteral("PELVAN_PPK");
    ExpectTabFromRibbonPasses<TfrmPpk>(key, key);
    Click(key);
    auto* window = qobject_cast<TfrmPpk*>(TAppMdi::FindWindow(key));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->TitleText(), QStringLiteral("PPK - Pracownicze Plany Kapitałowe"));
    EXPECT_TRUE(window->CanEdit()) << "the administrator edits PPK";
    EXPECT_EQ(window->Today(), Date());
}

TEST_F(PayrollTabTest, ThePayrollListsOpenFromTheirButtonForTheCompany)
{
    OpenMain();
    const QString key = QStringLiteral("PELVAN_LISTY_PLAC");
    ExpectTabFromRibbonPasses<TfrmPayrolls>(key, key);
    Click(key);
    auto* window = qobject_cast<TfrmPayrolls*>(TAppMdi::FindWindow(key));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->TitleText(), QStringLiteral("Listy płac"));
    EXPECT_TRUE(WindowPart<QPushButton>(window, "Nowa lista")->isEnabled()) << "the administrator edits payroll lists";
    // Asks the date filter and not the window, so the day must have been handed on to the filter.
    EXPECT_EQ(window->DateFilter()->Today(), Date());
}

TEST_F(PayrollTabTest, TheDeductionsOpenFromTheirButtonForTheCompany)
{
    OpenMain();
    const QString key = QStringLiteral("PELVAN_POTRACENIA");
    ExpectTabFromRibbonPasses<TfrmDeductions>(key, key);
    Click(key);
    auto* window = qobject_cast<TfrmDeductions*>(TAppMdi::FindWindow(key));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->TitleText(), QStringLiteral("Potrącenia z wynagrodzenia"));
    EXPECT_TRUE(WindowPart<QPushButton>(window, "Dodaj")->isEnabled()) << "the administrator edits deductions";
    EXPECT_EQ(window->Today(), Date());
}

TEST_F(PayrollTabTest, TheBonusesOpenFromTheirButtonForTheCompany)
{
    OpenMain();
    const QString key = QStringLiteral("PELVAN_PREMIE");
    ExpectTabFromRibbonPasses<TfrmBonuses>(key, key);
    Click(key);
    auto* window = qobject_cast<TfrmBonuses*>(TAppMdi::FindWindow(key));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->TitleText(), QStringLiteral("Premie"));
    EXPECT_TRUE(window->CanEdit()) << "the administrator grants bonuses";
    EXPECT_EQ(window->Today(), Date());
}

TEST_F(PayrollTabTest, TheJubileeAwardsOpenFromTheirButtonForTheCompany)
{
    OpenMain();
    const QString key = QStringLiteral("PELVAN_NAGRODY_JUBILEUSZOWE");
    ExpectTabFromRibbonPasses<TfrmJubilee>(key, key);
    Click(key);
    auto* window = qobject_cast<TfrmJubilee*>(TAppMdi::FindWindow(key));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->TitleText(), QStringLiteral("Nagrody jubileuszowe"));
    EXPECT_TRUE(window->CanEdit()) << "the administrator edits the awards";
    EXPECT_EQ(window->Today(), Date());
}

TEST_F(PayrollTabTest, TheHolidayBenefitOpensFromItsButtonForTheCompany)
{
    OpenMain();
    const QString key = QStringLiteral("PELVAN_SWIADCZENIE_URLOPOWE");
    ExpectTabFromRibbonPasses<TfrmHolidayBenefits>(key, key);
    Click(key);
    auto* window = qobject_cast<TfrmHolidayBenefits*>(TAppMdi::FindWindow(key));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->TitleText(), QStringLiteral("Świadczenie urlopowe"));
    EXPECT_TRUE(window->CanEdit()) << "the administrator pays the benefit";
    EXPECT_EQ(window->Today(), Date());
}

TEST_F(PayrollTabTest, TheSocialFundOpensFromItsButtonForTheCompany)
{
    OpenMain();
    const QString key = QStringLiteral("PELVAN_ZFSS");
    ExpectTabFromRibbonPasses<TfrmSocialFund>(key, key);
    Click(key);
    auto* window = qobject_cast<TfrmSocialFund*>(TAppMdi::FindWindow(key));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->TitleText(), QStringLiteral("Fundusz socjalny"));
    EXPECT_TRUE(window->CanEdit()) << "the administrator keeps the fund";
    // Viewing the statements is asked separately from editing: being able to edit the fund does
    // not by itself show that they may be seen.
    EXPECT_TRUE(window->CanViewStatements());
    EXPECT_EQ(window->Today(), Date());
}

TEST_F(PayrollTabTest, TheAbsencesOpenFromTheirButtonForTheCompany)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmAbsences>(QStringLiteral("PELVAN_NIEOBECNOSCI"), QStringLiteral("PELVAN_NIEOBECNOSCI"));
    Click(QStringLiteral("PELVAN_NIEOBECNOSCI"));
    auto* window = qobject_cast<TfrmAbsences*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_NIEOBECNOSCI")));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->TitleText(), QStringLiteral("Nieobecności"));
    EXPECT_TRUE(WindowPart<QPushButton>(window, "Dodaj")->isEnabled()) << "the administrator edits absences";
}

TEST_F(PayrollTabTest, TheAbsencesOpenTheEzlaImportForTheCompany)
{
    OpenMain();
    Click(QStringLiteral("PELVAN_NIEOBECNOSCI"));
    auto* window = qobject_cast<TfrmAbsences*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_NIEOBECNOSCI")));
    ASSERT_TRUE(window);
    ASSERT_TRUE(WindowPart<QPushButton>(window, "Import e-ZLA z ZUS...")->isEnabled());
    // Filled while the dialog is open and compared after it has closed. If the step never runs it
    // stays empty and the last check fails too.
    QString title;
    TKeyScript script;
    // The step waits until the import is the modal dialog, then reads its title and rejects it.
    // The rejection is needed: click() on the button returns only once the dialog has closed.
    script.Then(QStringLiteral("the e-ZLA import"), [] { return Modal<TfrmEzlaImport>() != nullptr; }, [&title] {
        TfrmEzlaImport* import = Modal<TfrmEzlaImport>();
        title = import->TitleText();
        import->reject();
    });
    // The click is queued, not made directly, since it would block in the dialog's own event loop
    // before the script could start. With the window as context the timer is dropped if the window
    // goes first.
    QTimer::singleShot(0, window, [window] { WindowPart<QPushButton>(window, "Import e-ZLA z ZUS...")->click(); });
    EXPECT_EQ(script.Run(8000), QString());
    EXPECT_EQ(title, QStringLiteral("Import zwolnień e-ZLA z ZUS"));
}

TEST_F(PayrollTabTest, TheContractsOpenTheImportFromAnotherProgram)
{
    OpenMain();
    Click(QStringLiteral("PELVAN_UMOWY_O_PRACE"));
    auto* window = qobject_cast<TfrmEmploymentContracts*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_UMOWY_O_PRACE")));
    ASSERT_TRUE(window);
    ASSERT_TRUE(WindowPart<QPushButton>(window, "Import z innego programu...")->isEnabled());
    QString title;
    // Starts as false, so a dialog that never opened cannot pass for one that allows the import.
    bool canImport = false;
    TKeyScript script;
    script.Then(QStringLiteral("the import from another program"), [] { return Modal<TfrmPayrollImport>() != nullptr; }, [&] {
        TfrmPayrollImport* import = Modal<TfrmPayrollImport>();
        title = import->TitleText();
        // An empty status is taken as the sign that nothing stands in the way of the import. It is
        // read before reject(), while the form is still in use.
        canImport = import->StatusText().isEmpty();
        import->reject();
    });
    QTimer::singleShot(0, window, [window] { WindowPart<QPushButton>(window, "Import z innego programu...")->click(); });
    EXPECT_EQ(script.Run(8000), QString());
    EXPECT_EQ(title, QStringLiteral("Import z innego programu"));
    EXPECT_TRUE(canImport) << "the administrator imports";
}

TEST_F(PayrollTabTest, ThePayerSettingsOpenFromTheirButtonAsAModalDialog)
{
    OpenMain();
    // The checks are passed in as a function because the form is there to be inspected only while
    // its modal loop runs.
    ExpectModalFromRibbonPasses<TfrmContractPayerSettings>(QStringLiteral("PELVAN_USTAWIENIA_PLATNIKA"), [](TfrmContractPayerSettings* AForm) {
        EXPECT_TRUE(AForm->CanEdit()) << "the administrator edits the payer settings";
        EXPECT_EQ(AForm->TitleText(), QString::fromUtf8("Ustawienia płatnika"));
    });
}

TEST_F(PayrollTabTest, WithoutACompanyThePayrollWindowsSayWhy)
{
    // The company is cleared before OpenMain(), so the main window starts without one instead of
    // losing it later.
    Session.Company = TCompany();
    OpenMain();
    EXPECT_FALSE(Hub()->ShowWindow(QStringLiteral("PELVAN_PRZELEWY")));
    // Guards the calls of last() below, which need a list that is not empty.
    ASSERT_FALSE(Dialogs.isEmpty());
    EXPECT_EQ(Dialogs.last().Message, QStringLiteral("Wybierz firmę - osoby, umowy, listy płac i rachunki dotyczą wybranej firmy."));
    // The message is shared by the payroll windows; the title is what tells the user which window
    // was refused.
    EXPECT_EQ(Dialogs.last().Title, QStringLiteral("Przelewy"));
    // The refusal comes before any window is made, so no empty tab stays behind.
    EXPECT_EQ(TAppMdi::WindowCount(), 0);
}

TEST_F(PayrollModuleTabTest, AWindowOfTheTabGetsItsButtonWhichFollowsTheRights)
{
    OpenMain();
    EXPECT_TRUE(Main->VisibleTabs().contains(PayrollTab));
    // List equality covers order and number too: a group that moved, vanished or was added fails
    // here.
    EXPECT_EQ(GroupCaptions(PayrollTab),
              (QStringList{"Pelvan", QString::fromUtf8("Płace"), QStringLiteral("Umowy cywilnoprawne"), QString::fromUtf8("Płatnik")}));
    EXPECT_EQ(ItemCaptions(QStringLiteral("Pelvan")),
              (QStringList{"Osoby", "Umowy o pracę", "Nieobecności", "Czas pracy", "Uprawnienia rodzicielskie", "Dyżury medyczne", "Nauczyciele",
                           "Próba"}))
        << "the hub's rows first";
    Click(QStringLiteral("PROBA_OSOBY"));
    EXPECT_TRUE(TAppMdi::FindWindow(QStringLiteral("PROBA_OSOBY")));
    // The window is destroyed before the user changes, so the next one builds its ribbon from the
    // new rights and nothing of the administrator's is carried over.
    Main.reset();

    Session.User = Clerk({{QStringLiteral("INVOICES"), TUserPermissions{upView}}});
    OpenMain();
    EXPECT_FALSE(Main->VisibleTabs().contains(PayrollTab)) << "no payroll right, no payroll tab";
    Main.reset();

    // Only the second of the two functions named by the fake entry is granted; CIVIL_CONTRACTS
    // stays missing, and the tab must still appear.
    Session.User = Clerk({{QStringLiteral("EMPLOYMENT_CONTRACTS"), TUserPermissions{upView}}});
    OpenMain();
    EXPECT_TRUE(Main->VisibleTabs().contains(PayrollTab)) << "one of the two functions suffices";
}

TEST_F(PayrollTabTest, TheHubsIndicatorsAreTheTabOfTheReferenceDataItem)
{
    OpenMain();
    // Opened through the hub first and by the ribbon item afterwards, so the two ways in are
    // compared on one window.
    ASSERT_TRUE(Hub()->ShowWindow(QStringLiteral("INDICATORS")));
    QWidget* opened = TAppMdi::FindWindow(QStringLiteral("INDICATORS"));
    auto* form = qobject_cast<TfrmIndicators*>(opened);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->CanEdit());
    Click(QStringLiteral("INDICATORS"));
    // The same pointer shows that the click went to the existing window; the count below rules out
    // a second one beside it.
    EXPECT_EQ(TAppMdi::FindWindow(QStringLiteral("INDICATORS")), opened) << "one tab, whichever opens it";
    EXPECT_EQ(TAppMdi::WindowCount(), 1);
}

TEST_F(PayrollTripsTabTest, TheMainWindowKeepsTheTripsInStepAndReleasesThemWithTheDatabase)
{
    OpenMain();
    TVerbilPayroll* hub = Hub();
    ASSERT_TRUE(hub->Trips()) << "made for the signed-in session";
    EXPECT_EQ(hub->Trips()->Payroll(), Session.Payroll.get());
    EXPECT_EQ(Alive, 1);
    // Nothing in the session has changed at this point, so the refresh must leave one living trip
    // session.
    Main->UpdateUserInfo();
    EXPECT_EQ(Alive, 1) << "kept while it matches the session";
    Main.reset();
    EXPECT_EQ(Alive, 0) << "released with the main window";

    OpenMain();
    // The earlier hub went with the first main window, so the old pointer must be replaced before
    // use.
    hub = Hub();
    ASSERT_TRUE(hub->Trips());
    // Here the main window stays open, unlike in the first half, so the hub can still be asked
    // afterwards and must answer that it holds no trips.
    ASSERT_TRUE(Main->ReleaseDatabase());
    EXPECT_FALSE(hub->Trips());
    EXPECT_EQ(Alive, 0) << "released before the database is";
}


// On a 1366 px screen, and on a 1920 px one at 125 %, the wide "Pelvan" group gives way and the groups after
// it show their items' captions where the ribbon has room (they showed only icons beside an empty half).
TEST_F(PayrollTabTest, TheTabShowsCaptionsWhereTheRibbonHasRoom)
{
    OpenMain();
    struct TCase {
        QSize Screen;
        int Scale;
    };
    // The second case is the larger screen but not by as much as it looks: 1920 px at 125 % leaves
    // the room of 1920 / 1.25 = 1536 px at 100 %.
    for (const TCase& c : {TCase{QSize(1366, 768), 100}, TCase{QSize(1920, 1080), 125}}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 at %3 %").arg(c.Screen.width()).arg(c.Screen.height()).arg(c.Scale).toStdString());
        SetScreenSize(c.Screen);
        SetAppScale(c.Scale, false);
        QWidget* tab = nullptr;
        // The tab is found by its text, since its index depends on which tabs stand before it.
        for (int i = 0; i < Main->Ribbon()->count(); ++i)
            if (Main->Ribbon()->tabText(i) == PayrollTab) {
                Main->Ribbon()->setCurrentIndex(i);
                tab = Main->Ribbon()->widget(i);
            }
        ASSERT_TRUE(tab);
        // Lets the event loop run so that the layout for the new size and scale is done before
        // anything is measured.
        QTest::qWait(50);
        int right = 0;
        for (QToolBar* bar : TAppRibbonLayout::GroupBars(tab)) {
            if (!bar->isVisible()) continue;
            // Turns the bar's right edge into the tab's coordinates and keeps the furthest one: a
            // bar starting at 900 and 200 wide gives 1100. It stands before the caption filter
            // below so that each visible group counts.
            right = std::max(right, bar->mapTo(tab, QPoint(bar->width(), 0)).x());
            // Captions are required only of the two groups named here; the others may shrink to
            // icons.
            if (bar->windowTitle() != QStringLiteral("Umowy cywilnoprawne") && bar->windowTitle() != QString::fromUtf8("Płatnik")) continue;
            for (QAction* a : TAppRibbonLayout::ItemsOf(bar)) {
                // Actions without a button and hidden ones are passed over, as they take no room
                // and show no caption.
                if (QToolButton* button = TAppRibbonLayout::ButtonOf(bar, a); button && a->isVisible()) {
                    EXPECT_NE(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << a->text().toStdString();
                }
            }
        }
        EXPECT_LE(right, tab->width()) << "every group inside the ribbon";
    }
    // The scale belongs to the whole application, not to this main window, so it is put back to
    // 100 for the tests that follow.
    SetAppScale(100, false);
}
