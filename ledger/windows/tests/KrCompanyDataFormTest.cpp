/*
 * Tests the company data window, which keeps one record of register data and a list of persons
 * with their roles, and the dialog for a single person. The window validates and saves the record
 * itself, while persons are added and edited through a callback and deleted after a confirmation.
 * Its summary depends on the current date, which a test can replace. The person dialog works on
 * its own copy and writes only after its checks pass. The tests look at both the controls and the
 * stored rows, so that a refused action is shown to have changed nothing.
 */
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrCompanyDataForm.h"
#include "ledger/windows/uKrPersonForm.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Gives the user exactly the account permissions passed in, from which the window takes its rights
// to the company data and the persons.
TKrAccess KrCompanyAccess(TUserPermissions AAccounts)
{
    TKrAccess a;
    a.UserName = QStringLiteral("Ewa");
    a.Accounts = AAccounts;
    return a;
}

class KrCompanyDataFormTest : public KrWindowsFixture {
protected:
    TKrAccess Full = KrCompanyAccess({upView, upAdd, upEdit, upDelete});

    // Stores a person directly through the repository, bypassing the dialog. A date of 0 means no
    // limit on that side. The names are read as UTF-8 because some hold Polish letters.
    TKrPerson AddPerson(const char* AFirst, const char* ALast, TKrPersonRole ARole, TDateTime AFrom = 0, TDateTime ATo = 0)
    {
        TKrPerson p;
        p.CompanyId = CompanyId;
        p.FirstName = QString::fromUtf8(AFirst);
        p.LastName = QString::fromUtf8(ALast);
        p.Role = ARole;
        p.DateFrom = AFrom;
        p.DateTo = ATo;
        Repo.SavePerson(p, QStringLiteral("test"));
        return p;
    }
    // Finds a person's row by the Id in column 0, so the checks do not depend on the sort order.
    // Returns -1 when the person is not listed.
    static int RowOf(const TfrmKrCompanyData& AForm, qint32 AId)
    {
        for (int i = 0; i < GridRowCount(AForm.View()); ++i)
            if (GetGridValue(AForm.View(), i, 0).toInt() == AId)
                return i;
        return -1;
    }
    static void Focus(TfrmKrCompanyData& AForm, qint32 AId)
    {
        AForm.View()->FocusRecord(RowOf(AForm, AId));
    }
};

} // namespace

TEST_F(KrCompanyDataFormTest, KrsIsCheckedAndTheFirstSaveInsertsTheNextUpdates)
{
    TfrmKrCompanyData form(nullptr, &Repo, Company, Full);
    EXPECT_EQ(form.TitleText(), QStringLiteral("Dane spółki"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Alfa (NIP 526-025-02-74)"));
    EXPECT_EQ(form.LegalFormCombo()->count(), 13);
    EXPECT_EQ(form.LegalFormCombo()->currentText(), QStringLiteral("Nie podano"));
    EXPECT_TRUE(form.KrsEdit()->text().isEmpty());
    EXPECT_EQ(form.CapitalEdit()->AsCurrency(), Currency());
    // Id 0 shows that the company has no stored record yet, so the first successful save has to
    // insert one.
    EXPECT_EQ(form.Data().Id, 0);

    // The first number is too short. The second has the full ten characters but ends in letters,
    // so it passes the length check and fails on its content.
    const struct {
        const char* Krs;
        const char* Error;
    } refused[] = {{"12345", "Numer KRS ma 10 cyfr."}, {"12345678AB", "Numer KRS może zawierać tylko cyfry."}};
    for (const auto& c : refused) {
        form.KrsEdit()->setText(QString::fromLatin1(c.Krs));
        EXPECT_FALSE(form.SaveData());
        EXPECT_TRUE(form.StatusIsError());
        EXPECT_EQ(form.StatusText(), QString::fromUtf8(c.Error));
    }
    // The KRS is cleared along with setting the negative capital, so the capital is the only thing
    // left to refuse.
    form.CapitalEdit()->SetValue(-1);
    form.KrsEdit()->clear();
    EXPECT_FALSE(form.SaveData());
    EXPECT_EQ(form.StatusText(), QString::fromUtf8("Kapitał zakładowy nie może być ujemny."));
    // None of the three refused saves may have left a row behind.
    EXPECT_EQ(Count(QStringLiteral("kr_firma")), 0);

    // The combo follows the order of the enum, so the enum value is used as the index.
    form.LegalFormCombo()->setCurrentIndex(static_cast<int>(klfLimitedLiability));
    form.KrsEdit()->setText(QStringLiteral("0000123456"));
    form.CapitalEdit()->SetValue(5000.5);
    ASSERT_TRUE(form.SaveData()) << form.StatusText().toStdString();
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano dane spółki."));
    EXPECT_EQ(Count(QStringLiteral("kr_firma")), 1);
    // The id is kept to prove that the next save updates this same row: the count must stay 1 and
    // the id must not change.
    const qint32 id = form.Data().Id;
    EXPECT_GT(id, 0);
    EXPECT_EQ(form.Data().Krs, QStringLiteral("0000123456"));

    form.KrsEdit()->clear(); // an empty KRS: a unit outside the register
    form.CapitalEdit()->SetValue(8000);
    ASSERT_TRUE(form.SaveData()) << form.StatusText().toStdString();
    EXPECT_EQ(Count(QStringLiteral("kr_firma")), 1);
    EXPECT_EQ(form.Data().Id, id);

    // A second window reads the record back from the database, so these checks do not rely on what
    // the first window still holds.
    TfrmKrCompanyData again(nullptr, &Repo, Company, Full);
    EXPECT_EQ(again.LegalFormCombo()->currentText(), QString::fromUtf8("Spółka z ograniczoną odpowiedzialnością"));
    EXPECT_TRUE(again.KrsEdit()->text().isEmpty());
    EXPECT_EQ(again.CapitalEdit()->AsCurrency(), Money("8000"));
    EXPECT_EQ(again.Data().Id, id);
}

TEST_F(KrCompanyDataFormTest, PersonsActiveTodayMakeTheSummary)
{
    // Four persons are set up so that each is treated differently: a president without dates, a
    // member with a start date only, a bookkeeper whose term has ended, and a proxy.
    const TKrPerson president = AddPerson("Jan", "Kowalski", kprBoardPresident);
    AddPerson("Anna", "Nowak", kprBoardMember, EncodeDate(2024, 1, 1));
    const TKrPerson past = AddPerson("Piotr", "Zieliński", kprBookkeeper, EncodeDate(2023, 1, 1), EncodeDate(2025, 3, 14));
    AddPerson("Maria", "Wiśniewska", kprProxy);

    TfrmKrCompanyData form(nullptr, &Repo, Company, Full);
    ASSERT_EQ(form.Persons().size(), 4);
    EXPECT_EQ(form.Persons().first().Id, president.Id); // the president first
    // The president and the member make 2. The proxy does not count as a board member, and the
    // bookkeeper's term ended on 14 March 2025, before today.
    EXPECT_EQ(form.SummaryLabel()->text(), QString::fromUtf8("Członków zarządu: 2, osoba prowadząca księgi: brak."));
    EXPECT_EQ(form.SummaryLabel()->toolTip(), form.SummaryLabel()->text());
    const int pastRow = RowOf(form, past.Id);
    EXPECT_EQ(GetGridValue(form.View(), pastRow, 1).toString(), QString::fromUtf8("Piotr Zieliński"));
    EXPECT_EQ(GetGridValue(form.View(), pastRow, 2).toString(), QStringLiteral("Osoba prowadząca księgi"));
    EXPECT_EQ(GetGridValue(form.View(), pastRow, 5).toString(), QStringLiteral("nie"));
    EXPECT_EQ(GetGridValue(form.View(), RowOf(form, president.Id), 5).toString(), QStringLiteral("tak"));
    // The president was stored without dates, so the cell is null and does not show a date made
    // from the value 0.
    EXPECT_TRUE(GetGridValue(form.View(), RowOf(form, president.Id), 3).isNull());

    // On the last day of his function the bookkeeper still counts.
    form.SetToday([] { return EncodeDateTime(2025, 3, 14, 18, 0, 0, 0); });
    // The summary and the activity column are worked out on loading, so replacing the clock needs
    // a reload to show.
    form.LoadData(0);
    EXPECT_EQ(form.SummaryLabel()->text(), QString::fromUtf8("Członków zarządu: 2, osoba prowadząca księgi: jest."));
    EXPECT_EQ(GetGridValue(form.View(), RowOf(form, past.Id), 5).toString(), QStringLiteral("tak"));
}

TEST_F(KrCompanyDataFormTest, AddEditAndDeleteGoThroughTheEditorAndTheQuestion)
{
    TfrmKrCompanyData form(nullptr, &Repo, Company, Full);
    TKrPerson offered;
    bool accept = false;
    int edits = 0;
    // Copies the person the window offers, counts the call, and cancels until accept is set. When
    // accepting it saves the person itself, and the window then reloads its list.
    form.SetPersonEditor([&](TKrPerson& APerson) {
        ++edits;
        offered = APerson;
        if (!accept)
            return false;
        APerson.FirstName = QStringLiteral("Jan");
        APerson.LastName = QStringLiteral("Kowalski");
        Repo.SavePerson(APerson, QStringLiteral("Ewa"));
        return true;
    });
    QStringList questions;
    bool yes = false;
    form.SetConfirm([&](const QString& AText) {
        questions << AText;
        return yes;
    });

    EXPECT_FALSE(form.EditButton()->isEnabled());
    // With an empty list there is no selection, so the window answers with a hint and the editor
    // is not called.
    EXPECT_FALSE(form.EditPerson());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zaznacz osobę na liście."));

    EXPECT_FALSE(form.AddPerson()); // cancelled
    // A new person is proposed as a board member of this company, with Id 0 because nothing has
    // been stored.
    EXPECT_EQ(offered.Role, kprBoardMember);
    EXPECT_EQ(offered.CompanyId, CompanyId);
    EXPECT_EQ(offered.Id, 0);
    EXPECT_TRUE(form.Persons().isEmpty());

    accept = true;
    ASSERT_TRUE(form.AddPerson());
    ASSERT_EQ(form.Persons().size(), 1);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano osobę Jan Kowalski."));
    // The person just saved is selected after the reload, which also enables the edit and delete
    // buttons.
    EXPECT_EQ(form.SelectedPerson(), 0);
    EXPECT_TRUE(form.EditButton()->isEnabled());
    EXPECT_TRUE(form.DeleteButton()->isEnabled());

    // Enter in the list edits once and never reaches a default button.
    edits = 0;
    QTest::keyClick(form.View()->Table(), Qt::Key_Return);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(offered.Id, form.Persons().first().Id);

    EXPECT_FALSE(form.DeletePerson()); // answered no
    // The question names the person and the role, so the user can see which entry would go.
    EXPECT_EQ(questions, QStringList{QString::fromUtf8("Usunąć osobę Jan Kowalski (Członek zarządu)?")});
    EXPECT_EQ(Repo.GetPersons(CompanyId).size(), 1);
    yes = true;
    ASSERT_TRUE(form.DeletePerson());
    EXPECT_TRUE(form.Persons().isEmpty());
    EXPECT_TRUE(Repo.GetPersons(CompanyId).isEmpty());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Usunięto osobę Jan Kowalski."));
    // The list is empty again, so the button must not stay enabled from the earlier selection.
    EXPECT_FALSE(form.DeleteButton()->isEnabled());
}

TEST_F(KrCompanyDataFormTest, WithoutTheRightsTheWindowOnlyShows)
{
    AddPerson("Jan", "Kowalski", kprBoardPresident);
    TfrmKrCompanyData form(nullptr, &Repo, Company, KrCompanyAccess({upView}));
    int edits = 0;
    // The comma expression counts the call and returns false. The confirmation says yes, so a
    // deletion that got as far as the question would go through.
    form.SetPersonEditor([&](TKrPerson&) { return ++edits, false; });
    form.SetConfirm([](const QString&) { return true; });
    EXPECT_FALSE(form.LegalFormCombo()->isEnabled());
    EXPECT_FALSE(form.KrsEdit()->isEnabled());
    EXPECT_FALSE(form.CapitalEdit()->isEnabled());
    EXPECT_FALSE(form.SaveButton()->isEnabled());
    EXPECT_FALSE(form.AddPersonButton()->isEnabled());
    // The reason for the missing right is shown as plain information, as the user has done nothing
    // wrong yet.
    EXPECT_EQ(form.StatusText(), KrCompanyAccess({upView}).AccountsDeniedText(upEdit));
    EXPECT_FALSE(form.StatusIsError());

    // Setting the text from code works on a disabled field too. SaveData must therefore check the
    // right itself and not rely on the disabled controls.
    form.KrsEdit()->setText(QStringLiteral("0000123456"));
    EXPECT_FALSE(form.SaveData());
    EXPECT_FALSE(form.AddPerson());
    // Selecting a person rules out a refusal for lack of a selection, so the deletion below is
    // stopped by the rights.
    Focus(form, form.Persons().first().Id);
    EXPECT_TRUE(form.EditButton()->isEnabled()); // to look at the person
    EXPECT_FALSE(form.DeleteButton()->isEnabled());
    EXPECT_FALSE(form.DeletePerson());
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(Count(QStringLiteral("kr_firma")), 0);
    EXPECT_EQ(Repo.GetPersons(CompanyId).size(), 1);
    // The repository is required: a null pointer is rejected in the constructor and not at first
    // use.
    EXPECT_THROW(TfrmKrCompanyData(nullptr, nullptr, Company, Full), EArgumentNilException);
}

TEST_F(KrCompanyDataFormTest, PersonDialogValidatesBeforeWriting)
{
    // The caller prepares the new person, including company and role, and the dialog shows these
    // values as its starting point.
    TKrPerson fresh;
    fresh.CompanyId = CompanyId;
    fresh.Role = kprBoardMember;
    TfrmKrPerson dialog(nullptr, &Repo, Company, fresh, true, QStringLiteral("Ewa"));
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Nowa osoba"));
    EXPECT_EQ(dialog.SubtitleText(), QStringLiteral("Alfa (NIP 526-025-02-74)"));
    EXPECT_EQ(dialog.RoleCombo()->currentText(), QStringLiteral("Członek zarządu"));
    EXPECT_EQ(dialog.RoleCombo()->count(), 4);

    // Both names are empty here, and the message asks for the first name.
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), QString::fromUtf8("Podaj imię."));
    // The spaces typed around the name are removed on saving, as the comparison with "Anna" below
    // shows.
    QTest::keyClicks(dialog.FirstNameEdit(), " Anna ");
    QTest::keyClicks(dialog.LastNameEdit(), "Nowak");
    dialog.RoleCombo()->setCurrentIndex(static_cast<int>(kprBookkeeper));
    // The term would begin on 1 February and end on 31 January, one day earlier, so the order of
    // the dates is refused.
    dialog.DateFromEdit()->setText(QStringLiteral("01.02.2025"));
    dialog.DateToEdit()->setText(QStringLiteral("31.01.2025"));
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.StatusIsError());
    EXPECT_EQ(dialog.StatusText(), QString::fromUtf8("Data końcowa pełnienia funkcji jest wcześniejsza niż początkowa."));
    dialog.DateToEdit()->setText(QStringLiteral("31.13.2025")); // mistyped: not taken for "no limit"
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.StatusIsError());
    EXPECT_TRUE(Repo.GetPersons(CompanyId).isEmpty());

    // An emptied end date is valid, unlike a mistyped one, and is stored as 0, meaning an open
    // term.
    dialog.DateToEdit()->clear();
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    // Person returns the saved state with the new Id, so the caller does not have to read it
    // again.
    const TKrPerson saved = dialog.Person();
    EXPECT_GT(saved.Id, 0);
    EXPECT_EQ(saved.FirstName, QStringLiteral("Anna"));
    EXPECT_EQ(saved.Role, kprBookkeeper);
    EXPECT_EQ(saved.DateFrom, EncodeDate(2025, 2, 1));
    EXPECT_EQ(saved.DateTo, 0);
    ASSERT_EQ(Repo.GetPersons(CompanyId).size(), 1);

    // Passing false opens the stored person for viewing: the name becomes the title and the fields
    // are filled but disabled.
    TfrmKrPerson view(nullptr, &Repo, Company, saved, false, QStringLiteral("Ewa"));
    EXPECT_EQ(view.TitleText(), QStringLiteral("Anna Nowak"));
    EXPECT_EQ(view.DateFromEdit()->Date(), QDate(2025, 2, 1));
    // Either an empty text or an invalid date counts as no end date, so the check does not depend
    // on what the date field displays when it is empty.
    EXPECT_TRUE(view.DateToEdit()->text().trimmed().isEmpty() || !view.DateToEdit()->Date().isValid());
    // The list type is spelled out because the widgets have different classes, from which no
    // common element type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{view.FirstNameEdit(), view.LastNameEdit(), view.RoleCombo(),
                                                      view.DateFromEdit(), view.DateToEdit()})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(view.StatusText().isEmpty());
    EXPECT_FALSE(view.StatusIsError());
    // The fields are valid, so this refusal comes from the view mode alone.
    EXPECT_FALSE(view.Save());
    EXPECT_THROW(TfrmKrPerson(nullptr, nullptr, Company, saved, true, QString()), EArgumentNilException);
}
