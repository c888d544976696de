// The hub's own rows: all of them in their order with the catalog seeing only those whose window is built,
// the reasons the transfers and the indicators give without their service, and the persons offered as
// transfer recipients.

#include "PayrollHubTestSupport.h"
#include "payroll/hub/uPayrollBuiltInWindows.h"
#include "payroll/hr/windows/uEmploymentHistoryForm.h"
#include "payroll/hr/windows/uEmploymentDocumentsForm.h"
#include "payroll/hr/windows/uOccasionalRemoteWorkForm.h"
#include "payroll/hr/uHrRecordModule.h"
#include "payroll/hr/windows/uParentalRightsForm.h"
#include "payroll/additions/windows/uHolidayBenefitForm.h"
#include "payroll/additions/windows/uBonusesForm.h"
#include "payroll/additions/windows/uSocialFundForm.h"
#include "payroll/additions/windows/uJubileeForm.h"
#include "payroll/hr/windows/uWageHistoryForm.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/additions/windows/uDeductionsForm.h"
#include "payroll/contracts/windows/uContractPayerSettingsForm.h"
#include "payroll/contracts/windows/uCivilContractsForm.h"
#include "payroll/contracts/windows/uContractPersonsForm.h"
#include "payroll/contracts/windows/uPayComponentCatalogForm.h"
#include "payroll/contracts/windows/uPayrollOpeningForm.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uPayrollsForm.h"
#include "ui/uAppListFilters.h"
#include "payroll/windows/uEmploymentContractsForm.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferRepository.h"
#include "finance/transfers/uTransferService.h"
#include "finance/transfers/uTaxMicroAccount.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include "ui/testing/uAppWindowParts.h"

// Compares whole key lists, so a missing, extra, repeated or moved row fails the test. A new
// built-in window has to be added to both lists here, and to the conditions in the loop if it is
// modal, shared or independent of a company.
TEST(PayrollBuiltInRowsTest, AllRowsInTheirOrderAndOnlyBuiltWindowsInTheCatalog)
{
    QStringList keys;
    for (const TPayrollWindowEntry& row : PayrollBuiltInRows()) keys.append(row.Key);
    EXPECT_EQ(keys, (QStringList{"PELVAN_OSOBY", "PELVAN_UMOWY_O_PRACE", "PELVAN_NIEOBECNOSCI", "PELVAN_CZAS_PRACY",
                                 "PELVAN_UPRAWNIENIA_RODZICIELSKIE", "PELVAN_DYZURY_MEDYCZNE", "PELVAN_NAUCZYCIELE", "PELVAN_LISTY_PLAC",
                                 "PELVAN_PPK", "PELVAN_POTRACENIA", "PELVAN_PREMIE", "PELVAN_NAGRODY_JUBILEUSZOWE", "PELVAN_ZFSS",
                                 "PELVAN_SWIADCZENIE_URLOPOWE", "PELVAN_SLOWNIK_SKLADNIKOW", "PELVAN_ZUS_PIT", "PELVAN_PRZELEWY",
                                 "PELVAN_USTAWIENIA_PLATNIKA", "PELVAN_UMOWY", "PELVAN_RACHUNKI", "INDICATORS"}));
    for (const TPayrollWindowEntry& row : PayrollBuiltInRows()) {
        // Puts the row's key into the failure message, which would otherwise not say which pass of
        // the loop failed.
        SCOPED_TRACE(row.Key.toStdString());
        EXPECT_FALSE(row.Caption.isEmpty());
        EXPECT_FALSE(row.Hint.isEmpty());
        EXPECT_FALSE(row.Functions.isEmpty());
        // Exactly these two rows must be modal; the equality below also fails when another row
        // becomes modal.
        const bool modal = row.Key == QStringLiteral("PELVAN_SLOWNIK_SKLADNIKOW") || row.Key == QStringLiteral("PELVAN_USTAWIENIA_PLATNIKA");
        EXPECT_EQ(row.Kind == pwkModal, modal);
        const bool shared = row.Key == QStringLiteral("PELVAN_PRZELEWY") || row.Key == QStringLiteral("INDICATORS");
        EXPECT_EQ(row.Shared, shared);
        // Ties two properties together: a row has its own availability check exactly when it is
        // shared, so changing one without the other fails.
        EXPECT_EQ(bool(row.Check), shared);
        EXPECT_EQ(row.RequiresCompany, row.Key != QStringLiteral("INDICATORS"));
    }
    // Built from the entries offered to the catalog, not from the rows above. Both lists currently
    // hold the same 21 keys, so this part fails if a row drops out because its window is not
    // built.
    QStringList built;
    for (const TPayrollWindowEntry& entry : PayrollBuiltInEntries()) built.append(entry.Key);
    EXPECT_EQ(built, (QStringList{"PELVAN_OSOBY", "PELVAN_UMOWY_O_PRACE", "PELVAN_NIEOBECNOSCI", "PELVAN_CZAS_PRACY",
                                  "PELVAN_UPRAWNIENIA_RODZICIELSKIE", "PELVAN_DYZURY_MEDYCZNE", "PELVAN_NAUCZYCIELE", "PELVAN_LISTY_PLAC",
                                  "PELVAN_PPK", "PELVAN_POTRACENIA", "PELVAN_PREMIE", "PELVAN_NAGRODY_JUBILEUSZOWE", "PELVAN_ZFSS",
                                  "PELVAN_SWIADCZENIE_URLOPOWE",
                                  "PELVAN_SLOWNIK_SKLADNIKOW", "PELVAN_ZUS_PIT", "PELVAN_PRZELEWY", "PELVAN_USTAWIENIA_PLATNIKA", "PELVAN_UMOWY",
                                  "PELVAN_RACHUNKI", "INDICATORS"}));
}

// Covers both ways a reason reaches the user: as the text returned by a check, and as a dialog
// when the row is opened anyway.
TEST(PayrollBuiltInRowsTest, TransfersAndIndicatorsSayWhyTheyCannotOpen)
{
    TPayrollWindowContext context;
    // A company is set so that the missing transfer module is the one thing left to complain
    // about.
    context.Company.Id = 1;
    // The list is kept in a local variable because the two references below point into it.
    const TPayrollWindowEntries entries = PayrollBuiltInEntries();
    const TPayrollWindowEntry& transfers = entries[TPayrollWindowCatalog::IndexOfKey(entries, QStringLiteral("PELVAN_PRZELEWY"))];
    const TPayrollWindowEntry& indicators = entries[TPayrollWindowCatalog::IndexOfKey(entries, QStringLiteral("INDICATORS"))];
    EXPECT_EQ(transfers.Check(context), QStringLiteral("Przelewy są niedostępne - program nie ma modułu przelewów."));
    // An entirely empty context is enough here: this row does not require a company, so the reason
    // given is the missing database connection.
    EXPECT_EQ(TPayrollWindowCatalog::Unavailable(TPayrollWindowContext(), indicators),
              QStringLiteral("Wskaźniki nie są dostępne - brak połączenia z bazą danych."));
    QList<TAppDialogOptions> dialogs;
    // Replaces the application's message dialogs for the moment: each one is recorded and answered
    // with OK, so nothing waits for a user.
    SetAppDialogHandler([&dialogs](const TAppDialogOptions& AOptions) {
        dialogs.append(AOptions);
        return int(mrOk);
    });
    EXPECT_FALSE(TPayrollWindowCatalog::Open(TPayrollWindowContext(), indicators));
    // Removed before the ASSERT below, which can leave the test early; the handler refers to the
    // local list and must not remain installed after it is gone.
    SetAppDialogHandler(nullptr);
    // A refused opening must show one message, not none and not two; the size is also asserted
    // because the next line reads the first element.
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].Title, QStringLiteral("Wskaźniki"));
}

class PayrollStarterStepTest : public TPayrollStoreTest {};

// Runs the starter step twice on one company. The first run adds 13 components and 3 bonus types,
// and the second must find them and add nothing.
TEST_F(PayrollStarterStepTest, TheStepSeedsTheCompanyOnceAndPassesTheCounts)
{
    // Undone at the end of the test. The checks in between are EXPECTs, so a failed one does not
    // skip the unregistering.
    RegisterPayrollAdditions();
    // An ordinary user with just the rights to add and edit, so the step is shown to work without
    // an administrator.
    const TPayrollAccess access{QStringLiteral("kadrowa"), {}, {upAdd, upEdit}};
    const TPayrollStarterResult first = PayrollStarterStep(Repo, Company, access);
    EXPECT_EQ(first.ComponentsAdded, 13);
    EXPECT_EQ(first.BonusTypesAdded, 3);
    EXPECT_TRUE(first.Error.isEmpty()) << first.Error.toStdString();
    const TPayrollStarterResult second = PayrollStarterStep(Repo, Company, access);
    EXPECT_EQ(second.ComponentsAdded + second.BonusTypesAdded, 0);
    UnregisterPayrollAdditions();
}

namespace {

class PersonRecipientsTest : public TPayrollStoreTest {};

} // namespace

// Five persons are stored and two must come back. The other three each fail one condition: a blank
// account, the inactive flag, or belonging to another company.
TEST_F(PersonRecipientsTest, ActivePersonsWithAnAccountBecomeRecipientsCutToTheirFields)
{
    // The full name is the two-letter first name, a space and these 88 letters, 91 characters in
    // all, which is well over the 70 allowed.
    const QString longName(88, QLatin1Char('a'));
    const qint32 nowak = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Jan"));
    const qint32 noAccount = AddPerson(QStringLiteral("Kowal"), QStringLiteral("Ewa"));
    const qint32 longOne = AddPerson(longName, QStringLiteral("Al"));
    const qint32 inactive = AddPerson(QStringLiteral("Stary"), QStringLiteral("Piotr"));
    const qint32 otherCompany = AddPerson(QStringLiteral("Obcy"), QStringLiteral("Adam"), Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454")));
    // The inactive person and the one from the other company get the same account and address as
    // the expected ones, so only the flag and the company can keep them out. The street starts
    // with a space on purpose: the expected address line has none.
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET rachunek = '61109010140000071219812874', ulica = ' Długa', nr_domu = '5', "
                        "nr_lokalu = '3', kod_pocztowy = '00-950', miejscowosc = 'Warszawa' WHERE id IN (%1, %2, %3, %4)")
             .arg(nowak)
             .arg(longOne)
             .arg(inactive)
             .arg(otherCompany));
    // Two spaces instead of an empty text, so an account made of blanks has to count as none.
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET rachunek = '  ' WHERE id = %1").arg(noAccount));
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET aktywny = 0 WHERE id = %1").arg(inactive));
    // Has to follow the shared update, which would overwrite this street. Its 40 letters with the
    // house number exceed the 35 characters of an address line.
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET ulica = '%1' WHERE id = %2").arg(QString(40, QLatin1Char('u'))).arg(longOne));

    // PersonRecipients returns a function that supplies the list; the second pair of parentheses
    // calls it.
    const TTransferRecipients recipients = PersonRecipients(&Repo.Persons(), Company)();
    ASSERT_EQ(recipients.size(), 2u);
    std::vector<TTransferRecipient> byName(recipients.begin(), recipients.end());
    // Looks the person up by name, because the order of the recipients is not part of what is
    // tested.
    const auto jan = std::find_if(byName.begin(), byName.end(), [](const TTransferRecipient& r) { return r.Name == QStringLiteral("Jan Nowak"); });
    ASSERT_NE(jan, byName.end());
    EXPECT_EQ(jan->Address1, QStringLiteral("Długa 5")) << "the flat number is not used";
    EXPECT_EQ(jan->Address2, QStringLiteral("00-950 Warszawa"));
    EXPECT_EQ(jan->AccountNumber, QStringLiteral("61109010140000071219812874"));
    // Persons are not contractors, so the contractor id stays 0 and the tax number empty.
    EXPECT_EQ(jan->ContractorId, 0);
    EXPECT_TRUE(jan->Nip.isEmpty());
    const auto cut = std::find_if(byName.begin(), byName.end(), [](const TTransferRecipient& r) { return r.Name.startsWith(QStringLiteral("Al ")); });
    ASSERT_NE(cut, byName.end());
    EXPECT_EQ(cut->Name.size(), 70) << "a 91-character name is cut to 70";
    EXPECT_EQ(cut->Address1.size(), 35);
    // Without a persons repository the function can still be called and gives an empty list.
    EXPECT_TRUE(PersonRecipients(nullptr, Company)().empty());
}

namespace {

class PayerSettingsCreatorTest : public TPayrollStoreTest {};

// Shared helpers for opening windows as an administrator over the test store. The payer
// declarations fixture further down builds on this class, so a change here reaches its tests as
// well.
class EmploymentContractsCreatorTest : public TPayrollStoreTest {
protected:
    // What the modal window opened by AOpen was, closed unseen.
    template <class TForm>
    QString ModalTitle(const std::function<void()>& AOpen)
    {
        // Stays empty when no window opens or when it is not a TForm, so the caller's comparison
        // fails instead of the test hanging on an open dialog.
        QString title;
        // Queued before AOpen is called, because AOpen does not return while its modal window is
        // open; the timer fires inside that window's event loop.
        QTimer::singleShot(0, [&title] {
            // Waits up to three seconds for the window. The result is dropped, since after a
            // timeout both casts below get a null pointer and yield null.
            static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
            if (auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget())) {
                title = form->TitleText() + QStringLiteral(" / ") + form->SubtitleText();
                form->reject();
            } else if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                // A modal dialog of another type is closed too; otherwise AOpen would never
                // return.
                other->reject();
            }
        });
        AOpen();
        return title;
    }
    // The store's company for a signed-in administrator.
    TPayrollWindowContext AdminContext()
    {
        TPayrollWindowContext context;
        // The repository belongs to the fixture, so the shared pointer gets a deleter that does
        // nothing. The default one would delete a member object.
        context.Data.Payroll = std::shared_ptr<TPayrollRepository>(&Repo, [](TPayrollRepository*) {});
        context.Company = Repo.Persons().CompanyById(Company);
        context.User.Id = 1;
        context.User.IsAdmin = true;
        return context;
    }
    // The creator returns a bare pointer, and the caller's unique pointer becomes its owner, so
    // the window is destroyed at the end of the test.
    std::unique_ptr<QWidget> CreateContractsAsAdmin() { return std::unique_ptr<QWidget>(CreateEmploymentContracts(AdminContext())); }
    // The window the catalog's row of AKey creates; none when the row has no creator.
    std::unique_ptr<QWidget> OpenRowAsAdmin(const QString& AKey)
    {
        for (const TPayrollWindowEntry& entry : PayrollBuiltInEntries())
            if (entry.Key == AKey && entry.CreateForm) return std::unique_ptr<QWidget>(entry.CreateForm(AdminContext()));
        // A null result makes the caller's cast null and its ASSERT fail, which reports a missing
        // row or one without a creator.
        return nullptr;
    }
};

} // namespace

// Opens the window twice with the same suggestion in the context and changes nothing but the
// user's rights, so the difference in the PESEL field comes from the rights alone.
TEST_F(PayerSettingsCreatorTest, TheProgramsSuggestionsFillTheWindowOnlyForAnEditor)
{
    TPayrollWindowContext context;
    context.Data.Payroll = std::shared_ptr<TPayrollRepository>(&Repo, [](TPayrollRepository*) {});
    context.Company = Repo.Persons().CompanyById(Company);
    // Supplied by the program and not stored in the payer's settings, which is why the status line
    // calls it a hint to be checked and saved.
    context.Data.PayerDefaults.OwnerPesel = QStringLiteral("44051401359");
    context.Data.PayerDefaults.Source = QStringLiteral("właściciela");
    context.User.Id = 1;
    context.User.IsAdmin = true;
    std::unique_ptr<QWidget> widget(CreatePayerSettings(context));
    auto* form = qobject_cast<TfrmContractPayerSettings*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->CanEdit());
    EXPECT_EQ(WindowPart<QLineEdit>(form, "PESEL właściciela (płatnik - osoba fizyczna):")->text(), QStringLiteral("44051401359"));
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Podpowiedź z danych właściciela: PESEL - sprawdź i zapisz."));

    context.User.IsAdmin = false;
    // Dropping the administrator flag leaves the listed permissions in force, so they are cleared
    // as well.
    context.User.Permissions.clear();
    // The new window is created first and the old one destroyed afterwards, which leaves the
    // earlier form pointer invalid until the cast below renews it.
    widget.reset(CreatePayerSettings(context));
    form = qobject_cast<TfrmContractPayerSettings*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->CanEdit());
    EXPECT_TRUE(WindowPart<QLineEdit>(form, "PESEL właściciela (płatnik - osoba fizyczna):")->text().isEmpty())
        << "a view-only user gets no suggestion";
}

TEST_F(EmploymentContractsCreatorTest, ThePersonsAndThePreviousProgramsDataOpenFromTheContracts)
{
    const std::unique_ptr<QWidget> widget = CreateContractsAsAdmin();
    auto* form = qobject_cast<TfrmEmploymentContracts*>(widget.get());
    ASSERT_TRUE(form);
    // The functions the creator attaches are asserted before use, because an empty one cannot be
    // called.
    ASSERT_TRUE(form->PersonsProc);
    ASSERT_TRUE(form->OpeningEditor);
    // Compares only the start of the text, since the subtitle after the slash is not fixed by this
    // test.
    EXPECT_TRUE(ModalTitle<TfrmContractPersons>([form] { form->PersonsProc(); })
                    .startsWith(QStringLiteral("Osoby (pracownicy i wykonawcy) / ")));

    // The contract is not stored: the person's id and name are all this opening needs.
    TEmploymentContract contract;
    contract.PersonId = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    contract.PersonName = QStringLiteral("Anna Nowak");
    // Starts as true, so the false expected below has to come from the editor itself.
    bool saved = true;
    EXPECT_EQ(ModalTitle<TfrmPayrollOpening>([&] { saved = form->OpeningEditor(contract); }),
              QStringLiteral("Dane z poprzedniego programu / Anna Nowak"));
    EXPECT_FALSE(saved) << "closed without saving";
}

// The subtitle must be the name carried by the contract passed in, which shows that the window
// received this contract's person.
TEST_F(EmploymentContractsCreatorTest, TheRemoteWorkOfTheContractsPersonOpensFromTheContracts)
{
    const std::unique_ptr<QWidget> widget = CreateContractsAsAdmin();
    auto* form = qobject_cast<TfrmEmploymentContracts*>(widget.get());
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->RemoteWorkProc);
    TEmploymentContract contract;
    contract.PersonId = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    contract.PersonName = QStringLiteral("Anna Nowak");
    EXPECT_EQ(ModalTitle<TfrmOccasionalRemoteWork>([&] { form->RemoteWorkProc(contract); }),
              QStringLiteral("Praca zdalna okazjonalna / Anna Nowak"));
}

TEST_F(EmploymentContractsCreatorTest, TheDocumentsOfTheContractOpenFromTheContracts)
{
    const std::unique_ptr<QWidget> widget = CreateContractsAsAdmin();
    auto* form = qobject_cast<TfrmEmploymentContracts*>(widget.get());
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->DocumentsProc);
    TEmploymentContract contract;
    // The number is set here, unlike in the tests around it, because the documents window puts it
    // before the person's name in its subtitle.
    contract.Number = QStringLiteral("UP/1/2025");
    contract.PersonId = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    contract.PersonName = QStringLiteral("Anna Nowak");
    EXPECT_EQ(ModalTitle<TfrmEmploymentDocuments>([&] { form->DocumentsProc(contract); }),
              QStringLiteral("Dokumenty kadrowe / UP/1/2025 - Anna Nowak"));
}

TEST_F(EmploymentContractsCreatorTest, TheEmploymentHistoryOfThePersonOpensFromTheContracts)
{
    const std::unique_ptr<QWidget> widget = CreateContractsAsAdmin();
    auto* form = qobject_cast<TfrmEmploymentContracts*>(widget.get());
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->HistoryProc);
    // This function takes the person's id instead of a whole contract, and answers whether
    // something was saved.
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    bool saved = true;
    EXPECT_TRUE(ModalTitle<TfrmEmploymentHistory>([&] { saved = form->HistoryProc(person); })
                    .startsWith(QStringLiteral("Przebieg zatrudnienia / ")));
    EXPECT_FALSE(saved) << "closed without saving";
}

TEST_F(EmploymentContractsCreatorTest, TheWageHistoryOfTheContractsPersonOpensFromTheContracts)
{
    const std::unique_ptr<QWidget> widget = CreateContractsAsAdmin();
    auto* form = qobject_cast<TfrmEmploymentContracts*>(widget.get());
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->WageHistoryProc);
    TEmploymentContract contract;
    contract.PersonId = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    contract.PersonName = QStringLiteral("Anna Nowak");
    // The exact comparison covers the title and the subtitle at once, so a window opened for a
    // different person would fail here.
    EXPECT_EQ(ModalTitle<TfrmWageHistory>([&] { form->WageHistoryProc(contract); }), QStringLiteral("Historia wynagrodzeń / Anna Nowak"));
}

// Checks two things in one opening: that the window focuses the contract's person although another
// one is listed, and that a child added there belongs to that person without the editor setting
// it.
TEST_F(EmploymentContractsCreatorTest, TheParentalRightsOpenFocusedOnTheContractsPersonAndAddForThem)
{
    const std::unique_ptr<QWidget> widget = CreateContractsAsAdmin();
    auto* form = qobject_cast<TfrmEmploymentContracts*>(widget.get());
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->ParentalProc);
    // Stored immediately before the contract's person, because the loop below finds this one as
    // the id just below; another person added in between would break that.
    AddPerson(QStringLiteral("Adamska"), QStringLiteral("Ewa"));
    TEmploymentContract contract;
    contract.PersonId = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    contract.PersonName = QStringLiteral("Anna Nowak");
    // Both have a record, so both are listed; the window must pick the contract's person.
    RegisterHrRecordModule();
    // A shared pointer made with a deleter runs it even when it holds null. It therefore serves as
    // a guard that unregisters the module at the end of the test, including when an ASSERT leaves
    // early.
    const std::shared_ptr<void> unregister(nullptr, [](void*) { UnregisterHrRecordModule(); });
    // Follows the registration, so that the schema is created with the record module already
    // known.
    Repo.CreateSchema();
    TParentalRightsRepository store(&Repo);
    for (const qint32 person : {contract.PersonId - 1, contract.PersonId}) {
        TParentalConsent consent = NewParentalConsent(Company, person, TParentalConsentKind::cnkOvertime);
        consent.DateFrom = EncodeDate(2025, 1, 1);
        store.SaveConsent(consent, QStringLiteral("kadry"));
    }
    // Both start at values that fail the checks, so a window that never opened, or was of another
    // type, is noticed after ParentalProc returns.
    qint32 focused = 0;
    bool added = false;
    // Written out instead of using ModalTitle, because the window has to be worked with before it
    // is closed. The captured locals are still alive, since the timer fires while ParentalProc is
    // running.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        auto* parental = qobject_cast<TfrmParentalRights*>(QApplication::activeModalWidget());
        if (!parental) {
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
            return;
        }
        // Read before the child is added, so that it shows the focus the window opened with.
        focused = parental->SelectedPersonId();
        // Replaces the child dialog, which would otherwise open a second modal window. An editor
        // must answer true only for a stored record, so this one saves the child itself.
        parental->ChildEditor() = [parental](TEmployeeChild& AChild) {
            AChild.FirstName = QStringLiteral("Jan");
            AChild.BirthDate = EncodeDate(2022, 5, 1);
            parental->Rights().SaveChild(AChild, QStringLiteral("kadry"));
            return true;
        };
        added = parental->AddRecord(TParentalTab::ptChildren);
        // Ends the modal loop and lets ParentalProc return; without it the test would wait there.
        parental->reject();
    });
    form->ParentalProc(contract);
    EXPECT_EQ(focused, contract.PersonId);
    EXPECT_TRUE(added);
    const TEmployeeChildren children = store.GetChildren(Company, 0);
    ASSERT_EQ(children.size(), 1);
    // The editor filled in just a name and a birth date, so this id can only come from the record
    // the window prepared.
    EXPECT_EQ(children[0].PersonId, contract.PersonId);
}

// Goes through the catalog row and not through the creator, so the link between the key and this
// window is tested too.
TEST_F(EmploymentContractsCreatorTest, TheDictionaryRowOpensThePayComponentTemplatesOverTheStore)
{
    const std::unique_ptr<QWidget> widget = OpenRowAsAdmin(QStringLiteral("PELVAN_SLOWNIK_SKLADNIKOW"));
    auto* form = qobject_cast<TfrmPayComponentTemplates*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->CanEdit());
    EXPECT_EQ(form->TitleText(), QString::fromUtf8("Składniki wynagrodzenia"));
}

TEST_F(EmploymentContractsCreatorTest, TheCivilContractRowsOpenTheContractsAndTheBillsWithTheirPrintout)
{
    const std::unique_ptr<QWidget> contractsWidget = OpenRowAsAdmin(QStringLiteral("PELVAN_UMOWY"));
    auto* contracts = qobject_cast<TfrmCivilContracts*>(contractsWidget.get());
    ASSERT_TRUE(contracts);
    EXPECT_EQ(contracts->TitleText(), QString::fromUtf8("Umowy zlecenia i o dzieło"));
    EXPECT_TRUE(WindowPart<QPushButton>(contracts, "Nowe zlecenie")->isEnabled()) << "the administrator edits contracts";
    EXPECT_TRUE(contracts->PrintProc()) << "bills print from the contracts";
    // The first pair of parentheses fetches the function and the second calls it. The persons
    // window opens here under the contractors' title, not the one seen from the employment
    // contracts.
    EXPECT_TRUE(ModalTitle<TfrmContractPersons>([contracts] { contracts->PersonsProc()(); }).startsWith(QString::fromUtf8("Wykonawcy umów / ")));

    const std::unique_ptr<QWidget> billsWidget = OpenRowAsAdmin(QStringLiteral("PELVAN_RACHUNKI"));
    auto* bills = qobject_cast<TfrmContractBills*>(billsWidget.get());
    ASSERT_TRUE(bills);
    EXPECT_EQ(bills->TitleText(), QString::fromUtf8("Rachunki do umów"));
    EXPECT_TRUE(bills->PrintProc());
    // isHidden tells whether the button was hidden explicitly. isVisible would be false in any
    // case, because the window itself is not shown in this test.
    EXPECT_FALSE(WindowPart<QPushButton>(bills, "Drukuj rachunek")->isHidden());
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    // The item index equals the month number, so March is item 3 and January is not the first
    // item. The wage history dialog differs: there January is item 0.
    EXPECT_EQ(WindowPart<TFilterComboBox>(bills, "Miesiąc:")->currentIndex(), month) << "this month's bills";
}

// Besides the title, checks that the creator passed on the current date, on which the window's day
// depends, and the administrator's right to edit.
TEST_F(EmploymentContractsCreatorTest, TheDeductionsRowOpensTheCompanysTitlesForToday)
{
    const std::unique_ptr<QWidget> widget = OpenRowAsAdmin(QStringLiteral("PELVAN_POTRACENIA"));
    auto* form = qobject_cast<TfrmDeductions*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->CanEdit());
    EXPECT_EQ(form->Today(), Date());
    EXPECT_EQ(form->TitleText(), QString::fromUtf8("Potrącenia z wynagrodzenia"));
}

TEST_F(EmploymentContractsCreatorTest, TheBonusesRowOpensTheCompanysBonusesForToday)
{
    const std::unique_ptr<QWidget> widget = OpenRowAsAdmin(QStringLiteral("PELVAN_PREMIE"));
    auto* form = qobject_cast<TfrmBonuses*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->CanEdit());
    EXPECT_EQ(form->Today(), Date());
    // The title identifies the window for the user; its type was already settled by the cast
    // above.
    EXPECT_EQ(form->TitleText(), QString::fromUtf8("Premie"));
}

TEST_F(EmploymentContractsCreatorTest, TheJubileeRowOpensTheCompanysAwardsForToday)
{
    const std::unique_ptr<QWidget> widget = OpenRowAsAdmin(QStringLiteral("PELVAN_NAGRODY_JUBILEUSZOWE"));
    // A row linked to a different window gives null here, and the ASSERT ends the test before the
    // form is used.
    auto* form = qobject_cast<TfrmJubilee*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->CanEdit());
    EXPECT_EQ(form->Today(), Date());
    EXPECT_EQ(form->TitleText(), QString::fromUtf8("Nagrody jubileuszowe"));
}

TEST_F(EmploymentContractsCreatorTest, TheHolidayBenefitRowOpensTheCompanysYearOfToday)
{
    const std::unique_ptr<QWidget> widget = OpenRowAsAdmin(QStringLiteral("PELVAN_SWIADCZENIE_URLOPOWE"));
    auto* form = qobject_cast<TfrmHolidayBenefits*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->CanEdit());
    // Date() has no time part, so the window must have been given a plain day for the two to be
    // equal.
    EXPECT_EQ(form->Today(), Date());
    EXPECT_EQ(form->TitleText(), QString::fromUtf8("Świadczenie urlopowe"));
}

TEST_F(EmploymentContractsCreatorTest, TheSocialFundRowOpensTheCompanysFundOfToday)
{
    const std::unique_ptr<QWidget> widget = OpenRowAsAdmin(QStringLiteral("PELVAN_ZFSS"));
    auto* form = qobject_cast<TfrmSocialFund*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->CanEdit());
    // The statements have a right of their own beside the one to edit, and an administrator must
    // hold both.
    EXPECT_TRUE(form->CanViewStatements());
    EXPECT_EQ(form->Today(), Date());
    EXPECT_EQ(form->TitleText(), QString::fromUtf8("Fundusz socjalny"));
}

// Opens both dialogs through the functions attached to the absences window and closes them
// unsaved, then tries an import for which nothing is registered.
TEST_F(EmploymentContractsCreatorTest, TheAbsenceAndAdjustmentWindowsOpenFromTheAbsences)
{
    const std::unique_ptr<QWidget> widget(CreateAbsences(AdminContext()));
    auto* form = qobject_cast<TfrmAbsences*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Dodaj")->isEnabled());
    // A new one-day absence, with the same first and last day and person id 0; the dialog must
    // announce it as new.
    TAbsence absence = NewAbsence(Company, 0, TAbsenceKind::akSickness, EncodeDate(2025, 6, 16), EncodeDate(2025, 6, 16));
    bool saved = true;
    EXPECT_TRUE(ModalTitle<TfrmAbsence>([&] { saved = form->Editor(absence); }).startsWith(QStringLiteral("Nowa nieobecność / ")));
    EXPECT_FALSE(saved);
    TLeaveAdjustment adjustment;
    EXPECT_TRUE(ModalTitle<TfrmLeaveAdjustment>([&] { saved = form->AdjustmentEditor(adjustment); }).startsWith(QStringLiteral("Korekta urlopu / ")));
    EXPECT_FALSE(saved);
    // With no importer registered the call must simply answer false.
    EXPECT_FALSE(form->ImportEzla()) << "no e-ZLA import registered";
}

TEST_F(EmploymentContractsCreatorTest, ThePayrollListsOpenForTodayWithTheListAndTheDictionaryWindows)
{
    TPayrollWindowContext context;
    context.Data.Payroll = std::shared_ptr<TPayrollRepository>(&Repo, [](TPayrollRepository*) {});
    context.Company = Repo.Persons().CompanyById(Company);
    context.User.Id = 1;
    context.User.IsAdmin = true;
    // The row is copied out of the list, so it stays usable whatever happens to the list after the
    // loop.
    TPayrollWindowEntry row;
    for (const TPayrollWindowEntry& entry : PayrollBuiltInEntries())
        if (entry.Key == QStringLiteral("PELVAN_LISTY_PLAC")) row = entry;
    // A default row has no creator, so this also fails when the key was not found.
    ASSERT_TRUE(row.CreateForm);
    const std::unique_ptr<QWidget> widget(row.CreateForm(context));
    auto* form = qobject_cast<TfrmPayrolls*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->TitleText(), QStringLiteral("Listy płac"));
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Nowa lista")->isEnabled()) << "the administrator edits payroll lists";
    // The date filter must start from the current day, since the periods it offers are reckoned
    // from its today.
    EXPECT_EQ(form->DateFilter()->Today(), Date());
    EXPECT_TRUE(static_cast<bool>(form->PrintProc()));
    EXPECT_TRUE(static_cast<bool>(form->PayslipProc()));
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Drukuj listę")->isHidden()) << "the administrator prints";
    // Opening the new list blocks until it is closed, so it runs inside ModalTitle, which closes
    // it without saving.
    EXPECT_TRUE(ModalTitle<TfrmPayroll>([form] { form->AddPayroll(0, 0); }).startsWith(QStringLiteral("Nowa lista płac / ")));
    EXPECT_TRUE(ModalTitle<TfrmPayComponentTemplates>([form] { form->ShowTemplates(); })
                    .startsWith(QStringLiteral("Składniki wynagrodzenia / ")));
}

namespace {

// The payer's ZUS and PIT window over a store with transfers (one default account of the company) and the
// send history.
class PayerDeclarationsCreatorTest : public EmploymentContractsCreatorTest {
protected:
    PayerDeclarationsCreatorTest()
    {
        // The transfer migrations must be registered before Migrate runs, and Migrate must finish
        // before an account can be saved.
        RegisterTransferMigrations();
        QString error;
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(TDbMigrator::Global().Migrate(Db.Connection(), error)) << error.toStdString();
        TCompanyBankAccount account;
        NewCompanyAccount(account, Company);
        account.AccountNumber = QStringLiteral("61109010140000071219812874");
        // Nothing in the payments names an account to pay from, so the company is given a default
        // one.
        account.IsDefault = true;
        TransferRepo.SaveAccount(account);
        // Fixes the service's present moment, so the rule for execution dates can be tested with
        // one due day after it and one before it.
        Transfers->SetClock([] { return EncodeDateTime(2025, 4, 10, 9, 0, 0, 0); });
        Sends->CreateSchema();
    }

    // The administrator's context with everything a payment needs: the transfer service, the send
    // history, a login and a company that may be edited. Tests switch single parts off from here.
    TPayrollWindowContext Context()
    {
        TPayrollWindowContext context = AdminContext();
        context.Data.Transfers = Transfers;
        context.Data.PayerSends = Sends;
        context.User.Login = QStringLiteral("kadry");
        context.CanEditCompany = true;
        return context;
    }

    // Fills in both an ordinary account and the tax data whatever the kind, so the tests can show
    // which of the two a stored transfer really used.
    static TPayerPayment Payment(TPayerPaymentKind AKind, const char* AKey, TDateTime ADue)
    {
        TPayerPayment p;
        p.Kind = AKind;
        p.Key = QString::fromLatin1(AKey);
        p.RecipientName = QStringLiteral("Odbiorca");
        p.RecipientAddress1 = QString::fromUtf8("Długa 7");
        p.RecipientAddress2 = QStringLiteral("00-950 Warszawa");
        p.Account = QStringLiteral("10105000997603123456789123");
        p.Amount = Currency::FromString(QStringLiteral("426"));
        p.Title = QStringLiteral("Płatność");
        p.DueDate = ADue;
        p.TaxNip = QStringLiteral("5260250274");
        p.TaxPeriod = QStringLiteral("25M03");
        p.TaxForm = QStringLiteral("PIT-4R");
        return p;
    }

    // Finds a transfer by its notes, where the payment's key is stored. A missing one is recorded
    // as a failure and an empty transfer returned, because a function with a result cannot use
    // ASSERT.
    TTransfer Stored(const QString& AKey)
    {
        TTransferFilter filter;
        filter.CompanyId = Company;
        for (const TTransfer& t : TransferRepo.GetTransfers(filter))
            if (t.Notes == AKey)
                return t;
        ADD_FAILURE() << "no transfer " << AKey.toStdString();
        return {};
    }

    // Must be declared before the service below, which is given its address; members are created
    // in this order and destroyed in reverse.
    TTransferRepository TransferRepo{&Db.Connection()};
    std::shared_ptr<TTransferService> Transfers = std::make_shared<TTransferService>(&TransferRepo, nullptr);
    std::shared_ptr<TPayerSendRepository> Sends = std::make_shared<TPayerSendRepository>(&Db.Connection());
};

} // namespace

// Follows the data from the context into the window, makes one tax and one salary payment and
// reads them back as transfers. It then reopens the window without the right to edit the company
// and without the user's rights.
TEST_F(PayerDeclarationsCreatorTest, TheRowOpensTheWindowWithTheProgramsDataTransfersAndSends)
{
    TPayrollWindowContext context = Context();
    context.Data.KeduVersion = QStringLiteral("5.7.2");
    context.Data.ProgramDraInfo = QString::fromUtf8("DRA składa program księgowy.");
    std::unique_ptr<QWidget> widget;
    for (const TPayrollWindowEntry& entry : PayrollBuiltInEntries())
        if (entry.Key == QStringLiteral("PELVAN_ZUS_PIT"))
            widget.reset(entry.CreateForm(context));
    auto* form = qobject_cast<TfrmPayerDeclarations*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->KeduProgram.Version, QStringLiteral("5.7.2"));
    EXPECT_EQ(form->KeduProgram.Producer, QStringLiteral("QEV Software"));
    EXPECT_EQ(form->ProgramDraInfo(), QString::fromUtf8("DRA składa program księgowy."));
    // Compares pointers: the window must use the very repository from the context, not a second
    // one of its own.
    EXPECT_EQ(form->SendRepository, Sends.get());
    EXPECT_TRUE(form->SendDocument() && form->RequestUpo);
    ASSERT_TRUE(form->CreatePayment && form->PaymentKeys);
    // The signed-in user's login must have reached the transfer service by the time the window is
    // created.
    EXPECT_EQ(Transfers->CurrentUser(), QStringLiteral("kadry"));

    form->CreatePayment(Payment(ppkPit4R, "Pelvan/PIT-4R/2025-03", EncodeDate(2025, 4, 22)));
    // This payment carries a due day before the fixed present day, while the tax payment above is
    // due twelve days after it.
    form->CreatePayment(Payment(ppkSalary, "Pelvan/R/1", EncodeDate(2025, 3, 31)));
    const TTransfer tax = Stored(QStringLiteral("Pelvan/PIT-4R/2025-03"));
    EXPECT_EQ(tax.Kind, TTransferKind::tkTax);
    // The account is derived from the tax number and replaces the ordinary account that the
    // payment also carried.
    EXPECT_EQ(tax.RecipientAccount, TaxMicroAccount(QStringLiteral("5260250274")));
    EXPECT_EQ(tax.TaxIdentifierType, QStringLiteral("N"));
    EXPECT_EQ(tax.TaxIdentifier, QStringLiteral("5260250274"));
    EXPECT_EQ(tax.TaxPeriod, QStringLiteral("25M03"));
    EXPECT_EQ(tax.TaxForm, QStringLiteral("PIT-4R"));
    EXPECT_EQ(tax.ExecutionDate, EncodeDate(2025, 4, 22)) << "the due day after today";
    const TTransfer pay = Stored(QStringLiteral("Pelvan/R/1"));
    EXPECT_EQ(pay.Kind, TTransferKind::tkStandard);
    // The standard transfer keeps the payment's own account, although the tax fields were filled
    // in too.
    EXPECT_EQ(pay.RecipientAccount, QStringLiteral("10105000997603123456789123"));
    EXPECT_EQ(pay.RecipientAddress2, QStringLiteral("00-950 Warszawa"));
    EXPECT_EQ(pay.ExecutionDate, EncodeDate(2025, 4, 10)) << "a passed due day: today";
    // Sorted before the comparison, because the order in which the keys come back is not part of
    // the test.
    QStringList keys = form->PaymentKeys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"Pelvan/PIT-4R/2025-03", "Pelvan/R/1"}));
    // Cancelling must take the key off the list of payments already made, while the tax payment
    // keeps its own.
    Transfers->Cancel(pay.Id);
    EXPECT_EQ(form->PaymentKeys(), QStringList{QStringLiteral("Pelvan/PIT-4R/2025-03")}) << "a cancelled transfer may be made again";

    // Changes nothing but the company's edit flag, with the user still an administrator, so the
    // missing payment function can only come from the flag.
    context.CanEditCompany = false;
    widget.reset(CreatePayerDeclarations(context));
    form = qobject_cast<TfrmPayerDeclarations*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->CreatePayment) << "no transfers in a company that may not be edited";
    // Restored so that the next window differs from the first in the user's rights alone.
    context.CanEditCompany = true;

    context.User.IsAdmin = false;
    context.User.Permissions.clear();
    widget.reset(CreatePayerDeclarations(context));
    form = qobject_cast<TfrmPayerDeclarations*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->CreatePayment) << "no transfers without their right";
    EXPECT_TRUE(form->SendDocument()) << "the send dialog itself holds the right";
    // The send function stays attached for a user without rights, but the button that leads to it
    // is disabled.
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Wyślij PIT-11...")->isEnabled());
}
