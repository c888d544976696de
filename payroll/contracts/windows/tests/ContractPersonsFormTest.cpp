// The persons windows over a temporary database and the real repository: the list's search, counts and
// focus, the person card's typing, its pending statements, its close check and the tab of a faulty field.

#include "payroll/contracts/windows/uContractPersonsForm.h"
#include "ui/testing/uAppWindowParts.h"

#include "ContractWindowsTestSupport.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The first six digits of a PESEL are the birth date, here 44-05-14. With the month not shifted,
// the century is the 1900s, which gives the 14 May 1944 that the tests expect without typing it.
const QString Pesel1944 = QStringLiteral("44051401359");

// Without the right to edit, the view permission remains, so the windows still open and show their
// data but refuse changes.
TCivilContractAccess EditAccess(bool ACanEdit = true)
{
    TCivilContractAccess access;
    access.UserName = QStringLiteral("kadry");
    if (ACanEdit)
        access.Contracts = TUserPermissions{upView, upAdd, upEdit};
    else
        access.Contracts = TUserPermissions{upView};
    return access;
}

// Finds a button by its caption without the Alt mark and skips hidden ones, since a caption may
// exist and not be offered. The result is null when there is none, which the read-only test uses
// to prove that "Zapisz" is gone; a caller that clicks the result needs the button to be there.
QPushButton* FooterButton(QWidget* AForm, const QString& ACaption)
{
    for (QPushButton* button : AForm->findChildren<QPushButton*>())
        if (button->text().remove(u'&') == ACaption && !button->isHidden())
            return button;
    return nullptr;
}

class ContractPersonsFormTest : public CivilContractStoreTest {
protected:
    TCompany CompanyRow() { return Store.CompanyById(Company); }

    // The confirmation is answered with yes, so a deletion runs through without a dialog waiting
    // for a user. A test that cares about the question replaces the function afterwards.
    std::unique_ptr<TfrmContractPersons> Persons(bool ACanEdit = true)
    {
        auto form = std::make_unique<TfrmContractPersons>(nullptr, &Store, CompanyRow(), EditAccess(ACanEdit), QStringList{},
                                                          QStringLiteral("Osoby (pracownicy i wykonawcy)"));
        form->Confirmation() = [](const QString&) { return true; };
        return form;
    }

    // Makes the card directly, without the list. The single default office lets a test use a code
    // that the list does not contain.
    std::unique_ptr<TfrmContractPerson> Card(const TContractPerson& APerson, bool ACanEdit = true,
                                             const QStringList& AOffices = {QString::fromUtf8("1471 Warszawa-Mokotów")})
    {
        return std::make_unique<TfrmContractPerson>(nullptr, &Store, CompanyRow(), APerson, QStringLiteral("kadry"), ACanEdit, AOffices);
    }

    // Sends real key events instead of calling setText, so the editor reacts as it does to a user:
    // a line edit reports textEdited for keys but not for setText.
    static void Type(QWidget* AEditor, const QString& AText)
    {
        AEditor->setFocus();
        QTest::keyClicks(AEditor, AText);
    }

    // Enters just enough for a save to succeed, and tests spoil single fields from this state. The
    // birth date is left out, because the card takes it from the PESEL. The address fields are
    // reached directly, without bringing their tab to the front.
    void TypeValidPerson(TfrmContractPerson& ACard)
    {
        Type(WindowPart<QLineEdit>(&ACard, "Imię:"), QStringLiteral("Jan"));
        Type(WindowPart<QLineEdit>(&ACard, "Nazwisko:"), QStringLiteral("Nowak"));
        Type(WindowPart<QLineEdit>(&ACard, "PESEL:"), Pesel1944);
        Type(ACard.CityEdit(), QStringLiteral("Warszawa"));
        Type(ACard.HouseEdit(), QStringLiteral("5"));
        Type(WindowPart<QLineEdit>(&ACard, "edtPostalCode"), QStringLiteral("00-950"));
    }
};

} // namespace

TEST_F(ContractPersonsFormTest, KeyboardAddsThePersonWithAPendingStatement)
{
    auto list = Persons();
    TContractPerson seen;
    // Stands in for the modal card: the list hands over a new person, and this function drives a
    // real card and gives the saved person back. The statement dialog is nested in the same way
    // below, so no modal loop has to be steered.
    list->Editor() = [this, &seen](TContractPerson& APerson) -> bool {
        auto card = Card(APerson);
        EXPECT_EQ(card->TitleText(), QStringLiteral("Nowy wykonawca"));
        TypeValidPerson(*card);
        EXPECT_EQ(DateOf(DateEditValue(WindowPart<TDateEdit>(card, "Data urodzenia:"))), Day(1944, 5, 14))
            << "the PESEL fills the birth date";
        // The statements are on the fourth tab, and it has to be in front before its buttons are
        // used as a user would use them.
        card->Tabs()->setCurrentIndex(3);
        card->StatementEditor() = [this](TPersonStatement& AStatement) {
            TfrmPersonStatement dialog(nullptr, &Store, AStatement, QStringLiteral("Jan Nowak"), QStringLiteral("kadry"), true);
            EXPECT_EQ(dialog.TitleText(), QStringLiteral("Nowe oświadczenie wykonawcy"));
            WindowPart<TFilterComboBox>(&dialog, "PIT-2")->setFocus();
            // One step down from the initial choice selects the value that is stored as p2Twelfth
            // and checked at the end.
            QTest::keyClick(WindowPart<TFilterComboBox>(&dialog, "PIT-2"), Qt::Key_Down);
            FooterButton(&dialog, QStringLiteral("Zapisz"))->click();
            EXPECT_EQ(dialog.result(), mrOk);
            // The dialog works on its own copy, so its record must be copied back before the
            // dialog is destroyed. Returning true then tells the card to take it.
            AStatement = dialog.Record();
            return true;
        };
        card->show();
        FooterButton(card.get(), QStringLiteral("Dodaj"))->click();
        // Written out with ADD_FAILURE because ASSERT_EQ returns without a value, which does not
        // compile in a function returning bool. Stopping matters, since the next line reads the
        // first statement.
        if (card->Statements().size() != 1) {
            ADD_FAILURE() << "one pending statement";
            return false;
        }
        // The person has no id yet, so the statement cannot be stored. It waits in the card under
        // a negative id until the person is saved.
        EXPECT_EQ(card->Statements()[0].Id, -1);
        EXPECT_TRUE(card->StatusText().endsWith(QString::fromUtf8(" - zapisze się razem z wykonawcą.")));
        FooterButton(card.get(), QStringLiteral("Zapisz"))->click();
        EXPECT_EQ(card->result(), mrOk) << card->StatusText().toStdString();
        // The list learns from this object which person was saved. The copy in seen lets the test
        // look at the store after the card is gone.
        APerson = card->Person();
        seen = APerson;
        return true;
    };
    EXPECT_TRUE(list->AddPerson());
    // A non-zero id proves that the editor ran to its end. The checks below would otherwise look
    // for the statements of person 0.
    ASSERT_NE(seen.Id, 0);
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Zapisano wykonawcę Jan Nowak."));
    const TPersonStatements stored = Store.GetStatements(seen.Id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Pit2, p2Twelfth);
    EXPECT_EQ(stored[0].CreatedBy, QStringLiteral("kadry"));
    EXPECT_EQ(list->VisiblePersons().at(list->SelectedIndex()).Id, seen.Id) << "the new person is focused";
}

// The whole road by keys alone, through the windows the list opens itself: the person's card, then its statement.
// Back on the card the keyboard is where it was when the statement was added, without the test activating it.
TEST_F(ContractPersonsFormTest, KeyboardAloneAddsAPersonWithAStatement)
{
    auto list = Persons();
    list->show();
    // The first step waits for the list to be the active window, so it is activated here. Later
    // windows have to become active by themselves, which is part of what is tested.
    QApplication::setActiveWindow(list.get());
    // Each step has a name, a condition to wait for and the keys to press once it holds. The name
    // of a step whose condition is not reached comes back from Run and appears in the failure
    // message.
    TKeyScript script;
    TfrmContractPerson* card = nullptr;
    script.Then("the persons list", [&] { return list->isActiveWindow(); }, [&] { AltFor(list.get(), QStringLiteral("Dodaj")); });
    // The condition also stores the card's address for the later steps. The list makes this card
    // itself, so the test has no other hold on it.
    script.Then("the person's card", [&] { return (card = Modal<TfrmContractPerson>()) != nullptr; }, [&] {
        for (const auto& [caption, text] : {std::pair{"Imię:", "Jan"}, {"Nazwisko:", "Nowak"}, {"PESEL:", "44051401359"}}) {
            AltFor(card, QString::fromUtf8(caption));
            TypeText(QString::fromUtf8(text));
        }
        // The address fields lie on another tab, so their Alt keys can be used after the tab
        // itself has been chosen.
        AltFor(card, QStringLiteral("Adres i urzędy"));
        for (const auto& [caption, text] : {std::pair{"Miejscowość:", "Warszawa"}, {"Nr domu:", "5"}, {"Kod pocztowy:", "00-950"}}) {
            AltFor(card, QString::fromUtf8(caption));
            TypeText(QString::fromUtf8(text));
        }
        AltFor(card, QString::fromUtf8("Oświadczenia (PIT-2, ZUS)"));
        AltFor(card, QStringLiteral("Dodaj"));
    });
    script.Then("the statement dialog", [] { return Modal<TfrmPersonStatement>() != nullptr; }, [] {
        TfrmPersonStatement* dialog = Modal<TfrmPersonStatement>();
        AltFor(dialog, QStringLiteral("Podatek i uwagi"));
        AltFor(dialog, QStringLiteral("PIT-2:"));
        PressKey(Qt::Key_Down);
        AltFor(dialog, QStringLiteral("Zapisz"));
    });
    script.Then(
        "the card with the keyboard again",
        [&] {
            // Being the modal window again is not enough: keys pressed before the card is active
            // and has the focus would be lost, so all three conditions must hold.
            return QApplication::activeModalWidget() == card && card->isActiveWindow() && card->isAncestorOf(QApplication::focusWidget());
        },
        [&] {
            EXPECT_EQ(QApplication::focusWidget(), WindowPart<QPushButton>(card, "Dodaj"))
                << "the focus is back where the dialog was opened";
            EXPECT_EQ(card->Statements().size(), 1);
            AltFor(card, QStringLiteral("Zapisz"));
        });
    // The card may already be destroyed here, so this step asks whether a modal window is left and
    // does not touch the pointer.
    script.Then("the list again", [&] { return !QApplication::activeModalWidget(); }, [] {});
    const QString stuck = script.Run(12000);
    EXPECT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString();
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Zapisano wykonawcę Jan Nowak."));
    const TContractPersons stored = Store.GetPersons(Company, true);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Pesel, Pesel1944);
    EXPECT_EQ(stored[0].BirthDate, Day(1944, 5, 14)) << "the PESEL filled the birth date";
    EXPECT_EQ(stored[0].City, QStringLiteral("Warszawa"));
    EXPECT_EQ(stored[0].HouseNumber, QStringLiteral("5"));
    EXPECT_EQ(stored[0].PostalCode, QStringLiteral("00-950"));
    const TPersonStatements statements = Store.GetStatements(stored[0].Id);
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(statements[0].Pit2, p2Twelfth);
}

TEST_F(ContractPersonsFormTest, SearchFindsByFragmentsAndInactiveOnesStillCount)
{
    const int nowak = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Jan"), Pesel1944);
    const int kowal = AddPerson(QStringLiteral("Kowalska"), QStringLiteral("Ewa"), QStringLiteral("02070803628"));
    // The last argument makes this person inactive: left out of the visible rows but counted in
    // the company total, hence 2 and 3 below.
    AddPerson(QStringLiteral("Stary"), QStringLiteral("Piotr"), QStringLiteral("90010112349"), 0, false);
    // The city is written directly to the database, so it must be set before the window loads its
    // rows.
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET miejscowosc = 'Kraków' WHERE id = %1").arg(kowal));
    // Gives the person a statement, so the deletion at the end removes somebody who has records of
    // his own.
    AddStatement(nowak, Day(2020, 1, 1), 1);
    auto list = Persons();
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Wykonawców: 2 (wszystkich w firmie: 3)."));
    // One case each for a part of the city, the PESEL, the surname and the first name. The first
    // also has its letters in the wrong case, "kraK" for Kraków.
    const struct {
        const char* Search;
        int Found;
    } cases[] = {{"kraK", kowal}, {"440514", nowak}, {"nowa", nowak}, {"ewa", kowal}};
    for (const auto& c : cases) {
        list->SetSearchText(QString::fromUtf8(c.Search));
        ASSERT_EQ(list->VisiblePersons().size(), 1) << c.Search;
        EXPECT_EQ(list->VisiblePersons()[0].Id, c.Found) << c.Search;
        EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Wykonawców: 1 (wszystkich w firmie: 3).")) << c.Search;
    }
    list->SetSearchText(QString());
    list->SetShowInactive(true);
    EXPECT_EQ(list->VisiblePersons().size(), 3);
    ASSERT_TRUE(list->SelectPerson(kowal));
    // An id of 0 asks for no particular person, so the reload must find the focused one again by
    // its id.
    list->LoadPersons(0);
    EXPECT_EQ(list->VisiblePersons().at(list->SelectedIndex()).Id, kowal) << "a reload keeps the focused person";
    ASSERT_TRUE(list->SelectPerson(nowak));
    EXPECT_TRUE(list->DeletePerson());
    // Inactive persons are shown by now, so both counts fall from 3 to 2 together.
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Wykonawców: 2 (wszystkich w firmie: 2)."));
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Usunięto wykonawcę Jan Nowak."));
}

TEST_F(ContractPersonsFormTest, AnUnsavedNewCardAsksBeforeClosingOnlyWhenSomethingWasEntered)
{
    QStringList asked;
    // Records each question and refuses it. CanCloseWithoutSave is then false when the user was
    // asked, and true without an entry in the list when there was nothing to lose.
    auto closeAnswer = [&asked](const QString& AQuestion) {
        asked << AQuestion;
        return false;
    };
    {
        auto card = Card(NewContractPerson(Company));
        card->CloseConfirmation() = closeAnswer;
        EXPECT_TRUE(card->CanCloseWithoutSave());
        Type(WindowPart<QLineEdit>(card, "Imię:"), QStringLiteral("J"));
        EXPECT_FALSE(card->CanCloseWithoutSave());
    }
    {
        auto card = Card(NewContractPerson(Company));
        card->CloseConfirmation() = closeAnswer;
        // Accepts the new statement unchanged. The card counts it as something entered, although
        // no field of the person was touched.
        card->StatementEditor() = [](TPersonStatement&) { return true; };
        ASSERT_TRUE(card->AddStatement());
        EXPECT_FALSE(card->CanCloseWithoutSave());
    }
    // Two questions for three checks: the untouched card closed without asking. The second
    // question is longer because pending statements would be lost too.
    EXPECT_EQ(asked, (QStringList{QString::fromUtf8("Wykonawca nie jest zapisany. Zamknąć bez zapisu?"),
                                  QString::fromUtf8("Wykonawca nie jest zapisany. Zamknąć bez zapisu? Dodane oświadczenia też zostaną "
                                                    "odrzucone.")}));
}

TEST_F(ContractPersonsFormTest, APendingStatementTheStoreRefusesLeavesThePersonStored)
{
    // The callback throws while the statement is being saved, as when a payroll is already
    // approved. The person is not affected by it, so the save succeeds halfway.
    Store.SetStatementChanged([](qint32, TDateTime) { throw ECivilContractError(QStringLiteral("Lista płac jest zatwierdzona.")); });
    auto card = Card(NewContractPerson(Company));
    // Fixes the date a new statement gets, because the error message below quotes it as
    // 12.03.2025.
    card->Clock() = [] { return Day(2025, 3, 12); };
    card->StatementEditor() = [](TPersonStatement&) { return true; };
    TypeValidPerson(*card);
    ASSERT_TRUE(card->AddStatement());
    // Save reports failure although the person is stored. The person has to go first, since the
    // statement needs his id.
    EXPECT_FALSE(card->Save());
    // The card must keep the new id, so that a further save changes this person and does not add
    // him a second time.
    EXPECT_NE(card->Person().Id, 0);
    TContractPerson stored;
    EXPECT_TRUE(Store.FindPerson(card->Person().Id, stored));
    EXPECT_TRUE(card->StatusIsError());
    EXPECT_EQ(card->StatusText(), QString::fromUtf8("Wykonawca zapisany, ale oświadczenie od 12.03.2025 nie: Lista płac jest "
                                                    "zatwierdzona. Dodaj je ponownie."));
    EXPECT_TRUE(card->Statements().isEmpty()) << "the refused statement is gone from the list";
}

TEST_F(ContractPersonsFormTest, AFaultyFieldBringsItsTabToFront)
{
    auto card = Card(NewContractPerson(Company));
    TypeValidPerson(*card);
    // The digits without the hyphen are the one fault in an otherwise valid card, so it alone can
    // decide which tab comes to the front.
    WindowPart<QLineEdit>(card, "edtPostalCode")->setText(QStringLiteral("00950"));
    EXPECT_FALSE(card->Save());
    EXPECT_EQ(card->Tabs()->tabText(card->Tabs()->currentIndex()), QString::fromUtf8("Adres i urzędy"));
    // Restored first: otherwise the postal code would still be at fault and the registered address
    // might not be reached.
    WindowPart<QLineEdit>(card, "edtPostalCode")->setText(QStringLiteral("00-950"));
    // A registered address without its town. Street, house number and postal code are filled so
    // that the town is the first thing missing.
    WindowPart<QLineEdit>(card, "edtRegStreet")->setText(QString::fromUtf8("Długa"));
    WindowPart<QLineEdit>(card, "edtRegHouse")->setText(QStringLiteral("1"));
    WindowPart<QLineEdit>(card, "edtRegPostalCode")->setText(QStringLiteral("00-001"));
    EXPECT_FALSE(card->Save());
    EXPECT_EQ(card->Tabs()->tabText(card->Tabs()->currentIndex()), QStringLiteral("Adres zameldowania"));
    EXPECT_EQ(card->StatusText(), QString::fromUtf8("Podaj miejscowość adresu zameldowania."));
}

TEST_F(ContractPersonsFormTest, TaxOfficeIsStoredAsItsCodeAndAnEmptyCountryShowsPL)
{
    TContractPerson person = NewContractPerson(Company);
    person.CountryCode.clear();
    // This code is not in the card's list, which holds the office 1471 alone. It must survive
    // being shown and read back, or opening a card would lose it.
    person.TaxOfficeCode = QStringLiteral("2206");
    auto shown = Card(person);
    EXPECT_EQ(WindowPart<QLineEdit>(shown, "Kraj (kod):")->text(), QStringLiteral("PL"));
    EXPECT_EQ(WindowPart<QComboBox>(shown, "Urząd skarbowy (PIT-11):")->currentText(), QStringLiteral("2206"))
        << "a code missing from the list is shown as typed";
    EXPECT_EQ(shown->ReadPerson().TaxOfficeCode, QStringLiteral("2206"));

    // With no offices to choose from, the code can come from the typed text alone: "1471
    // Warszawa-Mokotów" has to be stored as 1471.
    auto card = Card(NewContractPerson(Company), true, {});
    TypeValidPerson(*card);
    WindowPart<QComboBox>(card, "Urząd skarbowy (PIT-11):")->setEditText(QString::fromUtf8("1471 Warszawa-Mokotów"));
    ASSERT_TRUE(card->Save()) << card->StatusText().toStdString();
    TContractPerson stored;
    ASSERT_TRUE(Store.FindPerson(card->Person().Id, stored));
    EXPECT_EQ(stored.TaxOfficeCode, QStringLiteral("1471"));
    EXPECT_EQ(stored.BirthDate, Day(1944, 5, 14));
}

TEST_F(ContractPersonsFormTest, ReadOnlyCardDisablesEditorsButShowsStatements)
{
    const int nowak = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Jan"), Pesel1944);
    AddStatement(nowak, Day(2024, 1, 1), 1);
    TContractPerson person;
    ASSERT_TRUE(Store.FindPerson(nowak, person));
    auto card = Card(person, false);
    card->show();
    // Goes through the card's own list of editors, so an editor added to that list later is
    // checked here too. The class name tells which one failed.
    for (QWidget* editor : card->Editors())
        EXPECT_FALSE(editor->isEnabled()) << editor->metaObject()->className();
    EXPECT_EQ(card->StatusText(), QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    EXPECT_NE(FooterButton(card.get(), QStringLiteral("Zamknij")), nullptr);
    EXPECT_EQ(FooterButton(card.get(), QStringLiteral("Zapisz")), nullptr);
    EXPECT_FALSE(WindowPart<QPushButton>(card, "Dodaj")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(card, "Usuń")->isEnabled());
    // Editing stays available in a read-only card, because it is the way to open a statement and
    // read it.
    EXPECT_TRUE(WindowPart<QPushButton>(card, "Edytuj")->isEnabled());
    bool opened = false;
    // Sees the stored statement and cancels. The flag is set when the editor was really called
    // with the right record, so the false from EditStatement is not mistaken for a refusal to
    // open.
    card->StatementEditor() = [&opened](TPersonStatement& AStatement) {
        opened = AStatement.Pit2 == p2Twelfth;
        return false;
    };
    EXPECT_FALSE(card->EditStatement());
    EXPECT_TRUE(opened);

    auto list = Persons(false);
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów."));
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Dodaj")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Usuń")->isEnabled());
    // No editor function was set here, so the refusal has to come before a card is opened.
    EXPECT_FALSE(list->AddPerson());
}

// The context goes along with the form, since it owns the store the window points to.
ARDENO_APP_WINDOW(ContractPersonsForm, [] {
    auto context = std::make_shared<TContractWindowContext>();
    auto form = std::make_unique<TfrmContractPersons>(nullptr, &context->Store, context->Store.CompanyById(context->Company),
                                                      EditAccess(), QStringList{}, QString());
    return AppWindowSample(std::move(form), context);
});
// A new person's card with the right to edit, so the sample shows its fields enabled. The context
// must again outlive the form.
ARDENO_APP_WINDOW(ContractPersonForm, [] {
    auto context = std::make_shared<TContractWindowContext>();
    auto form = std::make_unique<TfrmContractPerson>(nullptr, &context->Store, context->Store.CompanyById(context->Company),
                                                     NewContractPerson(context->Company), QStringLiteral("kadry"), true,
                                                     QStringList{QString::fromUtf8("1471 Warszawa-Mokotów")});
    return AppWindowSample(std::move(form), context);
});
// The statement is empty and belongs to no person. The name in the dialog comes from the text
// passed in, not from the store.
ARDENO_APP_WINDOW(PersonStatementForm, [] {
    auto context = std::make_shared<TContractWindowContext>();
    auto form = std::make_unique<TfrmPersonStatement>(nullptr, &context->Store, TPersonStatement(), QStringLiteral("Jan Nowak"),
                                                      QStringLiteral("kadry"), true);
    return AppWindowSample(std::move(form), context);
});

// A person under a contract of employment is "pracownik" on his card, in his statements and in the list's
// question and status; a contractor stays "wykonawca".
TEST_F(ContractPersonsFormTest, AnEmployeeIsCalledPracownik)
{
    const int employee = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Jan"), Pesel1944);
    const int contractor = AddPerson(QStringLiteral("Kowalska"), QStringLiteral("Ewa"), QStringLiteral("02070803628"));
    // The store asks this function whether a person is an employee. It goes by the id alone, so
    // the two persons need no employment contracts in the database.
    Store.SetPersonEmployee([employee](qint32 APersonId) { return APersonId == employee; });
    // One row per kind of person, holding the four texts in which the word changes. The two
    // question and status pairs also differ in the name, which shows whose record was deleted.
    const struct {
        int Id;
        const char* Subtitle;
        const char* Statement;
        const char* Question;
        const char* Status;
    } cases[] = {
        {employee, "Pracownik - ", "Oświadczenie pracownika", "Usunąć pracownika Jan Nowak (z oświadczeniami)?", "Usunięto pracownika Jan Nowak."},
        {contractor, "Wykonawca umów zlecenia i o dzieło - ", "Oświadczenie wykonawcy", "Usunąć wykonawcę Ewa Kowalska (z oświadczeniami)?",
         "Usunięto wykonawcę Ewa Kowalska."},
    };
    for (const auto& c : cases) {
        // Adds the person's id to a failure message, as both cases run through the same checks.
        SCOPED_TRACE(c.Id);
        TContractPerson person;
        ASSERT_TRUE(Store.FindPerson(c.Id, person));
        auto card = Card(person);
        EXPECT_EQ(card->SubtitleText(), QString::fromUtf8(c.Subtitle) + CompanyRow().ShortName);
        TPersonStatement statement;
        // An id other than 0 makes it an existing statement, so the title says whose it is and
        // does not begin with "Nowe". It is not in the store, and the window is opened read-only.
        statement.Id = 1;
        statement.PersonId = c.Id;
        TfrmPersonStatement dialog(nullptr, &Store, statement, QStringLiteral("osoba"), QStringLiteral("kadry"), false);
        EXPECT_EQ(dialog.TitleText(), QString::fromUtf8(c.Statement));
        // A new list for each case, so it loads the persons left after the previous deletion.
        auto list = Persons();
        QString asked;
        // Replaces the automatic yes of Persons to capture the wording of the question, and still
        // answers yes so that the deletion and its status follow.
        list->Confirmation() = [&asked](const QString& AText) {
            asked = AText;
            return true;
        };
        ASSERT_TRUE(list->SelectPerson(c.Id));
        // Deleting comes last, because the card and the statement above need the person in the
        // store. The other case uses a different person and is not affected.
        EXPECT_TRUE(list->DeletePerson());
        EXPECT_EQ(asked, QString::fromUtf8(c.Question));
        EXPECT_EQ(list->StatusText(), QString::fromUtf8(c.Status));
    }
}
