// The parental rights window and its four record dialogs over a temporary payroll store: the state of
// the employees on a day, the rights, the dialogs' checks, the breastfeeding preview, the consent's note,
// saving, the keyboard road and the opening for one person.

#include "payroll/hr/tests/ParentalTestSupport.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/hr/windows/uParentalRecordForm.h"
#include "payroll/hr/windows/uParentalRightsForm.h"

#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uModalSafetyNet.h"
#include "ui/uAppFieldValues.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

using enum TParentalTab;

// The default rights of Window, so tests about rights are the ones that pass their own.
const TUserPermissions PrAll{upView, upAdd, upEdit, upDelete};

// Three employees on 10 June 2025: Anna under contract, pregnant and with a child of 5; Beata breastfeeding
// without a contract; Celina under contract with a child of 2 whose other parent uses the rights.
struct TParentalWindowStore : TParentalStoreTest {
    // Each record is saved first and its Id copied afterwards, since the Id is assigned by the
    // save. The tests use these Ids to find rows, so they need not know the order of the lists.
    TParentalWindowStore()
    {
        Anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        AddContract(Anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-01")});
        Beata = AddWoman(QStringLiteral("Kowalska"), QStringLiteral("Beata"));
        Celina = AddWoman(QStringLiteral("Wiśniewska"), QStringLiteral("Celina"));
        // The closing 1 and 2 make this a half-time contract, shown as 1/2 in the employees list.
        // Anna's contract leaves them out and shows 1/1.
        AddContract(Celina, {QStringLiteral("UP/2/2024"), QStringLiteral("2024-02-01"), {}, 1, QStringLiteral("5000"), 1, 2});
        Repo.Companies().FindById(Company, CompanyRecord);

        // The pregnancy starts on 1 May and the breastfeeding below on 1 March. A day in February
        // therefore finds neither, which the test of the day change uses.
        TPregnancyPeriod p = Pregnancy(Anna, Day(5, 1));
        p.ExpectedBirth = Day(11, 20);
        Store.SavePregnancy(p, QStringLiteral("kadry"));
        PregnancyId = p.Id;
        // Beata gets no contract on purpose. Her record alone must bring her into the employees
        // list, where she is shown as having no contract.
        TBreastfeedingPeriod b = Breastfeeding(Beata, Day(3, 1));
        Store.SaveBreastfeeding(b, QStringLiteral("kadry"));
        BreastfeedingId = b.Id;
        // Born on 1 February 2020, so 5 years old on 10 June 2025: past the limit of 4 years but
        // within the limit of 8.
        TEmployeeChild older = Child(Anna, QStringLiteral("Ola"), Day(2, 1, 2020));
        Store.SaveChild(older, QStringLiteral("kadry"));
        OlderChildId = older.Id;
        TEmployeeChild shared = Child(Celina, QStringLiteral("Kuba"), Day(4, 1, 2023));
        // At 2 years old the child would fall under the limit of 4, but with this flag it must be
        // left out of Celina's count and of the summary.
        shared.OtherParentUses = true;
        Store.SaveChild(shared, QStringLiteral("kadry"));
        SharedChildId = shared.Id;
        TParentalConsent c = Consent(Anna, TParentalConsentKind::cnkBusinessTrip, Day(1, 10));
        c.FiledOn = Day(1, 10);
        Store.SaveConsent(c, QStringLiteral("kadry"));
        ConsentId = c.Id;
    }
    // Lets the store be created on its own, without a test, as the window samples at the end of
    // the file do.
    void TestBody() override {}

    // The default day is fixed because the counts, the ages and the breaks depend on it. Passing 0
    // makes the window use the current date.
    std::unique_ptr<TfrmParentalRights> Window(TUserPermissions ARights = PrAll, TDateTime AToday = EncodeDate(2025, 6, 10))
    {
        return std::make_unique<TfrmParentalRights>(nullptr, &Repo, CompanyRecord, HrClerkAccess(ARights), AToday);
    }

    using TParentalStoreTest::AddMan;
    using TParentalStoreTest::AddWoman;
    using TParentalStoreTest::Company;
    using TParentalStoreTest::Day;
    using TParentalStoreTest::Repo;
    using TParentalStoreTest::Store;
    qint32 Anna = 0, Beata = 0, Celina = 0;
    qint32 PregnancyId = 0, BreastfeedingId = 0, OlderChildId = 0, SharedChildId = 0, ConsentId = 0;
    TCompany CompanyRecord;
};

class ParentalRightsFormTest : public TParentalWindowStore {};

// An empty cell comes back as an empty text, so where "no value" must be told from "empty text"
// the tests read the grid value itself.
QString Cell(TGridTableView* AView, int ARow, int AColumn)
{
    return GetGridValue(AView, ARow, AColumn).toString();
}

// Uses the value of the enum as the index of the page, so the order of TParentalTab and the order
// of the tabs have to stay the same.
void ShowTab(TfrmParentalRights& AWindow, TParentalTab ATab)
{
    WindowPart<TLayoutGroup>(&AWindow, "grpTabs")->findChild<QTabWidget*>()->setCurrentIndex(int(ATab));
}

// Finds a row by the Id in column 0, which keeps the tests independent of sorting. Returns -1 when
// the Id is not listed, so a caller that reads cells should check the row first.
int RowOf(TGridTableView* AView, qint32 AId)
{
    for (int i = 0; i < GridRowCount(AView); ++i)
        if (GetGridValue(AView, i, 0).toInt() == AId)
            return i;
    return -1;
}

} // namespace

TEST_F(ParentalRightsFormTest, TheEmployeesListShowsTheStateOnTheDay)
{
    auto w = Window();
    EXPECT_EQ(w->TitleText() + u'|' + w->SubtitleText(),
              QStringLiteral("Uprawnienia rodzicielskie|") + CompanyRecord.ShortName + QStringLiteral(" (NIP ") + CompanyRecord.NipText()
                  + QStringLiteral(") - ciąża, karmienie piersią, dzieci, zgody pracowników"));
    TGridTableView* v = w->View(ptEmployees);
    ASSERT_EQ(GridRowCount(v), 3);
    // The store's own answer for Beata on the same day. It is compared with the text expected in
    // the grid, so the window and the store must word it alike.
    const TBreastfeedingBreaks none = Store.BreaksFor(Beata, Day(6, 10), 1, false);
    // One row for each cell to check. Column 2 is the working time, 5 the breastfeeding breaks and
    // 7 the number of children that count. Anna's 5 is empty because she has no breastfeeding
    // period.
    struct {
        qint32 Person;
        int Column;
        QString Expected;
    } const cases[] = {
        {Beata, 2, QStringLiteral("bez umowy")},
        {Beata, 5, QStringLiteral("brak umowy o pracę w dniu")},
        {Beata, 6, QStringLiteral("0")},
        {Anna, 2, QStringLiteral("1/1")},
        {Anna, 5, QString()},
        {Anna, 7, QStringLiteral("1")},
        {Celina, 2, QStringLiteral("1/2")},
        {Celina, 7, QStringLiteral("0")},
    };
    EXPECT_EQ(none.Text(), QStringLiteral("brak umowy o pracę w dniu"));
    for (const auto& c : cases) {
        const int row = RowOf(v, c.Person);
        // Stops the test when a person is not listed, because the cell would otherwise be read
        // from row -1.
        ASSERT_GE(row, 0);
        EXPECT_EQ(Cell(v, row, c.Column), c.Expected) << "person " << c.Person << " column " << c.Column;
    }
    // Column 4 is tested for null and not by its text, so the check does not depend on how a date
    // is written.
    EXPECT_EQ(GetGridValue(v, RowOf(v, Anna), 4).isNull(), false) << "the expected birth of a pregnant employee";
    EXPECT_TRUE(GetGridValue(v, RowOf(v, Celina), 4).isNull());

    // The shared child is shown by its age, but counted nowhere.
    TGridTableView* children = w->View(ptChildren);
    EXPECT_EQ(Cell(children, RowOf(children, SharedChildId), 5), QStringLiteral("do 4 lat (art. 148 pkt 3, art. 178 § 2 KP)"));
    EXPECT_EQ(Cell(children, RowOf(children, SharedChildId), 6), QStringLiteral("tak"));
    EXPECT_EQ(Cell(children, RowOf(children, OlderChildId), 5), QStringLiteral("do 8 lat (art. 178 § 2 KP)"));
    // One child is counted, Ola, while Kuba is left out because the other parent uses the rights.
    // The total of 3 includes Beata, who has no contract.
    EXPECT_EQ(w->SummaryLabel()->text(), QStringLiteral("Stan na 10.06.2025: w ciąży 1, karmiące piersią 1, z dzieckiem do 8 lat 1 "
                                                        "(pracowników: 3)."));
    // The tooltip repeats the whole sentence, so it can still be read where the label is too
    // narrow for it.
    EXPECT_EQ(w->SummaryLabel()->toolTip(), w->SummaryLabel()->text());
    EXPECT_EQ(Cell(w->View(ptConsents), 0, 2), QStringLiteral("Delegowanie poza stałe miejsce pracy"));
}

TEST_F(ParentalRightsFormTest, ADayChangeReloadsAndKeepsEachListsFocusedRecord)
{
    auto w = Window();
    // Three lists get a focused record before the day changes, because a reload has to restore the
    // focus in each of them separately.
    ASSERT_TRUE(w->SelectPerson(Celina));
    ASSERT_TRUE(w->SelectRecord(ptChildren, SharedChildId));
    ASSERT_TRUE(w->SelectRecord(ptConsents, ConsentId));
    // Neither 0 nor an unknown Id may match a row. The failed calls must also leave the selection
    // alone: Celina is still the selected person after the reload.
    EXPECT_FALSE(w->SelectPerson(0));
    EXPECT_FALSE(w->SelectPerson(99999));

    // A day before the pregnancy and the breastfeeding.
    SetDateEditValue(WindowPart<TDateEdit>(w, "Stan na dzień:"), Day(2, 10));
    // On 10 February neither the pregnancy from 1 May nor the breastfeeding from 1 March has
    // begun, so both counts are 0. Ola is 5 on that day too, so the children stay at 1.
    EXPECT_EQ(w->SummaryLabel()->text(), QStringLiteral("Stan na 10.02.2025: w ciąży 0, karmiące piersią 0, z dzieckiem do 8 lat 1 "
                                                        "(pracowników: 3)."));
    EXPECT_EQ(w->SelectedPersonId(), Celina);
    EXPECT_EQ(FocusedGridInt(w->View(ptChildren), 0), SharedChildId);
    EXPECT_EQ(FocusedGridInt(w->View(ptConsents), 0), ConsentId);

    // An emptied day is the window's today.
    SetDateEditValue(WindowPart<TDateEdit>(w, "Stan na dzień:"), 0);
    EXPECT_EQ(w->StatusDate(), Day(6, 10));
    EXPECT_TRUE(w->SummaryLabel()->text().startsWith(QStringLiteral("Stan na 10.06.2025: w ciąży 1,")));
    // Setting the day from code must reload the lists and keep the focus just as a change in the
    // field does.
    w->SetStatusDate(Day(2, 10));
    EXPECT_TRUE(w->SummaryLabel()->text().startsWith(QStringLiteral("Stan na 10.02.2025:")));
    EXPECT_EQ(w->SelectedPersonId(), Celina);

    // Created with 0: the current date.
    auto now = Window(PrAll, 0);
    EXPECT_EQ(now->StatusDate(), Date());
}

TEST_F(ParentalRightsFormTest, TheRightsDecideWhatTheWindowShowsAndAllows)
{
    // Without the right to view, the window still opens but has to stay empty: no rows on any tab,
    // no summary, and the reason as an error in the status line.
    auto blind = Window(TUserPermissions{});
    EXPECT_EQ(blind->StatusText(),
              QStringLiteral("Brak prawa podglądu danych kadrowych (umowy o pracę) - dane uprawnień rodzicielskich są niedostępne."));
    EXPECT_TRUE(blind->StatusIsError());
    for (TParentalTab tab : {ptEmployees, ptPregnancy, ptBreastfeeding, ptChildren, ptConsents})
        EXPECT_EQ(GridRowCount(blind->View(tab)), 0) << int(tab);
    EXPECT_TRUE(blind->SummaryLabel()->text().isEmpty());
    EXPECT_FALSE(blind->AddButtonOf(ptChildren)->isEnabled());

    auto viewer = Window(TUserPermissions{upView});
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
    EXPECT_FALSE(viewer->StatusIsError());
    // A record has to be selected before the buttons are compared, otherwise a disabled button
    // could simply mean that there is nothing to act on.
    ASSERT_TRUE(viewer->SelectRecord(ptChildren, OlderChildId));
    EXPECT_FALSE(viewer->AddButtonOf(ptChildren)->isEnabled());
    EXPECT_TRUE(viewer->EditButtonOf(ptChildren)->isEnabled());
    // Called past the disabled button, to show that the method checks the right itself. The
    // refusal also turns the status from a notice into an error.
    EXPECT_FALSE(viewer->AddRecord(ptChildren));
    EXPECT_TRUE(viewer->StatusIsError());
    bool opened = false;
    // The hook shows that a viewer still gets the record's dialog. The last argument, false, makes
    // it read-only, and the flag gathers the checks because the dialog is gone once the hook
    // returns.
    viewer->ChildEditor() = [&](TEmployeeChild& AChild) {
        TfrmEmployeeChild dialog(nullptr, &viewer->Rights(), AChild, QStringLiteral("kadry"), false);
        opened = AChild.Id == OlderChildId && !WindowPart<QLineEdit>(&dialog, "Imię:")->isEnabled() && !WindowPart<TFilterComboBox>(&dialog, "cmbPerson")->isEnabled() &&
                 !WindowPart<QPlainTextEdit>(&dialog, "Uwagi:")->isEnabled() && dialog.StatusText() == QStringLiteral("Tylko podgląd.");
        QStringList buttons;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            buttons << b->text();
        // A read-only dialog has a single button, the one that closes it. There is no disabled
        // save button beside it.
        EXPECT_EQ(buttons, QStringList{QStringLiteral("Zamknij")});
        EXPECT_FALSE(dialog.Save());
        return false;
    };
    EXPECT_FALSE(viewer->EditRecord(ptChildren));
    EXPECT_TRUE(opened);

    // Adding and editing without deleting: the edit button must be enabled and the delete button
    // disabled for the same selected consent.
    auto editor = Window(TUserPermissions{upView, upAdd, upEdit});
    ASSERT_TRUE(editor->SelectRecord(ptConsents, ConsentId));
    EXPECT_TRUE(editor->EditButtonOf(ptConsents)->isEnabled());
    EXPECT_FALSE(editor->DeleteButtonOf(ptConsents)->isEnabled());
    EXPECT_FALSE(editor->DeleteRecord(ptConsents));
    EXPECT_EQ(editor->StatusText(), QStringLiteral("Usuwanie wymaga prawa usuwania umów o pracę."));
    EXPECT_TRUE(editor->StatusIsError());
}

TEST_F(ParentalRightsFormTest, DeletingAConsentAsksTheLongerQuestionAndNoChangesNothing)
{
    auto w = Window();
    QStringList asked;
    bool answer = false;
    // Collects the questions and answers them from a captured variable, so the same hook serves
    // first the "no" and then the "yes".
    w->Confirm() = [&](const QString& AQuestion) {
        asked << AQuestion;
        return answer;
    };
    // With nothing selected no question may be asked. The comparison below expects exactly one
    // question, which comes from the second call.
    EXPECT_FALSE(w->DeleteRecord(ptConsents));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zaznacz wpis na liście."));
    ASSERT_TRUE(w->SelectRecord(ptConsents, ConsentId));
    // Clears the message of the failed call, so that the empty status after the "no" proves that a
    // declined deletion writes nothing.
    w->SetStatus(QString());
    EXPECT_FALSE(w->DeleteRecord(ptConsents));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Usunąć zgodę: delegowanie - Nowak Anna? Zgodę cofniętą przez pracownika zapisz raczej "
                                                "jako cofniętą („Cofnięta z dniem”).")});
    EXPECT_TRUE(w->StatusText().isEmpty());
    // A person Id of 0 asks for the records of the whole company.
    EXPECT_EQ(Store.GetConsents(Company, 0).size(), 1);

    ASSERT_TRUE(w->SelectRecord(ptPregnancy, PregnancyId));
    answer = true;
    EXPECT_TRUE(w->DeleteRecord(ptPregnancy));
    EXPECT_EQ(asked.last(), QStringLiteral("Usunąć okres ciąży: Nowak Anna od 01.05.2025?"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto wpis."));
    EXPECT_EQ(GridRowCount(w->View(ptPregnancy)), 0);
    EXPECT_TRUE(Store.GetPregnancies(Company, 0).isEmpty());
}

TEST_F(ParentalRightsFormTest, EnterOpensARecordOnTheRecordListsOnly)
{
    auto w = Window();
    int opened = 0;
    // Counts the call and returns false through the comma operator, so the window treats the
    // dialog as cancelled and nothing is saved.
    w->ChildEditor() = [&](TEmployeeChild&) { return ++opened, false; };
    w->show();
    ASSERT_TRUE(w->SelectRecord(ptChildren, OlderChildId));
    // The tab is brought to the front before the key goes to its table, as a user would have it.
    ShowTab(*w, ptChildren);
    QTest::keyClick(w->View(ptChildren)->Table(), Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(w->SelectPerson(Anna));
    ShowTab(*w, ptEmployees);
    QTest::keyClick(w->View(ptEmployees)->Table(), Qt::Key_Return);
    // The employees list has no records of its own to open, so both Enter and a direct call must
    // leave the counter at 1.
    EXPECT_FALSE(w->EditRecord(ptEmployees));
    EXPECT_EQ(opened, 1);
}

TEST_F(ParentalRightsFormTest, RecordsAddedAreSavedWithTheirStatusAndFocused)
{
    auto w = Window();
    // The person selected in the employees list becomes the person of a new record, which the copy
    // of the proposal confirms below.
    ASSERT_TRUE(w->SelectPerson(Anna));
    TEmployeeChild proposed;
    w->ChildEditor() = [&](TEmployeeChild& AChild) {
        proposed = AChild;
        TfrmEmployeeChild dialog(nullptr, &w->Rights(), AChild, QStringLiteral("kadry"), true);
        // The spaces around the name are there to be trimmed: the status message and the stored
        // child must both read "Jan".
        WindowPart<QLineEdit>(&dialog, "Imię:")->setText(QStringLiteral("  Jan "));
        SetDateEditValue(WindowPart<TDateEdit>(&dialog, "Data urodzenia:"), Day(1, 15, 2025));
        if (!dialog.Save())
            return false;
        // The saved record goes back with its Id. The window needs it to name the child in the
        // status line and to focus the new row.
        AChild = dialog.Record();
        return true;
    };
    ASSERT_TRUE(w->AddRecord(ptChildren)) << w->StatusText().toStdString();
    EXPECT_EQ(proposed.PersonId, Anna);
    EXPECT_EQ(proposed.CompanyId, Company);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano dziecko: Jan (Nowak Anna)."));
    const TEmployeeChildren children = Store.GetChildren(Company, Anna);
    ASSERT_EQ(children.size(), 2);
    // The order in which the store returns the two children is not assumed, so Jan is picked by
    // name.
    const qint32 jan = children[0].FirstName == QStringLiteral("Jan") ? children[0].Id : children[1].Id;
    EXPECT_EQ(FocusedGridInt(w->View(ptChildren), 0), jan);

    TParentalConsent proposedConsent;
    w->ConsentEditor() = [&](TParentalConsent& AConsent) {
        proposedConsent = AConsent;
        TfrmParentalConsent dialog(nullptr, &w->Rights(), AConsent, QStringLiteral("kadry"), true);
        // Index 1 switches the consent from the proposed overtime to night work. The status
        // message must follow the saved kind and not the proposed one.
        WindowPart<TFilterComboBox>(&dialog, "Rodzaj:")->setCurrentIndex(1);
        if (!dialog.Save())
            return false;
        AConsent = dialog.Record();
        return true;
    };
    ASSERT_TRUE(w->AddRecord(ptConsents)) << w->StatusText().toStdString();
    // Both the start and the filing day are proposed from the day the window shows, 10 June 2025,
    // and not from the current date.
    EXPECT_EQ(proposedConsent.DateFrom, Day(6, 10));
    EXPECT_EQ(proposedConsent.FiledOn, Day(6, 10));
    EXPECT_EQ(proposedConsent.Kind, TParentalConsentKind::cnkOvertime);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano zgodę: praca w nocy - Nowak Anna."));
    EXPECT_EQ(GridRowCount(w->View(ptConsents)), 2);

    // A cancelled dialog changes nothing.
    w->SetStatus(QString());
    // Returning false stands for a cancelled dialog. The status, cleared just before, must then
    // stay empty.
    w->PregnancyEditor() = [](TPregnancyPeriod&) { return false; };
    EXPECT_FALSE(w->AddRecord(ptPregnancy));
    EXPECT_TRUE(w->StatusText().isEmpty());
    EXPECT_FALSE(w->AddRecord(ptEmployees));
}

TEST_F(ParentalRightsFormTest, TheDialogsRefuseWhatTheRulesRefuse)
{
    // A pair on both sides of the limit for notes: 500 characters pass and 501 are refused.
    const QString notes501(501, u'x');
    const QString notes500(500, u'x');
    // The birth date is checked against the real current date, so the cases "today" and "tomorrow"
    // are worked out from it and not written as fixed days.
    const TDateTime today = Date();
    struct TChildCase {
        const char* Name;
        QString FirstName;
        TDateTime Birth;
        QString Notes;
        // An empty text means that the record is to be saved. One field thus decides the result of
        // Save, the status text and whether the record has an Id.
        QString Error;
    } const childCases[] = {
        {"spaces as a name", QStringLiteral("   "), Day(1, 1, 2020), {}, QStringLiteral("Podaj imię dziecka.")},
        {"born 31.12.1949", QStringLiteral("Adam"), EncodeDate(1949, 12, 31), {}, QStringLiteral("Data urodzenia dziecka jest za wczesna.")},
        {"born 1.01.1950", QStringLiteral("Bartek"), EncodeDate(1950, 1, 1), {}, {}},
        {"born today", QStringLiteral("Cezary"), today, {}, {}},
        {"born tomorrow", QStringLiteral("Daria"), today + 1, {}, QStringLiteral("Data urodzenia dziecka nie może być późniejsza niż dzisiaj.")},
        {"501 characters of notes", QStringLiteral("Ewa"), Day(1, 1, 2020), notes501, QStringLiteral("Uwagi mogą mieć najwyżej 500 znaków.")},
        {"500 characters of notes", QStringLiteral("Filip"), Day(1, 1, 2020), notes500, {}},
    };
    for (const TChildCase& c : childCases) {
        // A new dialog for each case, so that the status or the Id left by one case cannot affect
        // the next.
        TfrmEmployeeChild dialog(nullptr, &Store, NewEmployeeChild(Company, Anna), QStringLiteral("kadry"), true);
        WindowPart<QLineEdit>(&dialog, "Imię:")->setText(c.FirstName);
        SetDateEditValue(WindowPart<TDateEdit>(&dialog, "Data urodzenia:"), c.Birth);
        WindowPart<QPlainTextEdit>(&dialog, "Uwagi:")->setPlainText(c.Notes);
        EXPECT_EQ(dialog.Save(), c.Error.isEmpty()) << c.Name;
        EXPECT_EQ(dialog.StatusText(), c.Error) << c.Name;
        // The Id tells whether the record reached the store: it stays 0 after a refusal and is set
        // by a successful save.
        EXPECT_EQ(dialog.Record().Id != 0, c.Error.isEmpty()) << c.Name;
    }

    struct TCountCase {
        const char* Name;
        QVariant Count;
        bool Passes;
    } const countCases[] = {{"emptied", QVariant(), false}, {"eleven", 11, false}, {"ten", 10, true}};
    for (const TCountCase& c : countCases) {
        // Beata's stored period starts on the same day as the one being tried. It is deleted first
        // so that the number of children alone decides the result.
        Store.DeleteBreastfeeding(BreastfeedingId);
        TfrmBreastfeedingPeriod dialog(nullptr, &Store, Breastfeeding(Beata, Day(3, 1)), QStringLiteral("kadry"), true, Day(6, 10));
        // An empty QVariant clears the field, which is a different case from typing 0. It must be
        // refused like 11, the first number above the limit.
        WindowPart<TNumberEdit>(&dialog, "Liczba karmionych dzieci")->SetValue(c.Count);
        const bool saved = dialog.Save();
        EXPECT_EQ(saved, c.Passes) << c.Name;
        EXPECT_EQ(dialog.StatusText(), c.Passes ? QString() : QStringLiteral("Liczba karmionych dzieci: od 1 do 10.")) << c.Name;
        // Keeps the Id of the new period, so that the field again points to an existing record
        // after the one it held was deleted.
        if (saved)
            BreastfeedingId = dialog.Record().Id;
    }

    struct TConsentCase {
        const char* Name;
        TDateTime Revoked;
        QString Error;
    } const consentCases[] = {
        {"revoked the day before filing", Day(3, 9), QStringLiteral("Zgody nie można cofnąć przed dniem jej złożenia.")},
        {"revoked on the filing day", Day(3, 10), {}},
    };
    for (const TConsentCase& c : consentCases) {
        TParentalConsent consent = Consent(Celina, TParentalConsentKind::cnkNightWork, Day(3, 1));
        consent.FiledOn = Day(3, 10);
        TfrmParentalConsent dialog(nullptr, &Store, consent, QStringLiteral("kadry"), true);
        SetDateEditValue(WindowPart<TDateEdit>(&dialog, "Cofnięta z dniem:"), c.Revoked);
        EXPECT_EQ(dialog.Save(), c.Error.isEmpty()) << c.Name;
        EXPECT_EQ(dialog.StatusText(), c.Error) << c.Name;
    }

    // A man's pregnancy: the store's refusal in the status line, the dialog open.
    const qint32 adam = AddMan(QStringLiteral("Zieliński"), QStringLiteral("Adam"));
    AddContract(adam, {QStringLiteral("UP/3/2024"), QStringLiteral("2024-01-01")});
    TfrmPregnancyPeriod pregnancy(nullptr, &Store, Pregnancy(adam, Day(5, 1)), QStringLiteral("kadry"), true);
    EXPECT_FALSE(pregnancy.Save());
    EXPECT_TRUE(pregnancy.StatusIsError());
    // The refusal comes from the store, so just its mention of the PESEL is checked, not the whole
    // sentence.
    EXPECT_TRUE(pregnancy.StatusText().contains(QStringLiteral("PESEL"))) << pregnancy.StatusText().toStdString();
    EXPECT_EQ(pregnancy.Record().Id, 0);
    EXPECT_TRUE(Store.GetPregnancies(Company, adam).isEmpty());
}

TEST_F(ParentalRightsFormTest, ThePersonDropDownAppendsTheRecordsOwnPerson)
{
    // A card with neither contract nor records is not among the employees, yet its record shows it.
    const qint32 dorota = AddWoman(QStringLiteral("Adamska"), QStringLiteral("Dorota"));
    TfrmEmployeeChild known(nullptr, &Store, NewEmployeeChild(Company, dorota), QStringLiteral("kadry"), true);
    // Three employees of the store plus Dorota. She is added at the end, at index 3, although her
    // surname would come first in alphabetical order.
    ASSERT_EQ(known.Persons().size(), 4);
    EXPECT_EQ(known.Persons().last().Id, dorota);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&known, "cmbPerson")->currentIndex(), 3);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&known, "cmbPerson")->currentText(), QStringLiteral("Adamska Dorota (PESEL %1)").arg(known.Persons().last().Pesel));
    EXPECT_EQ(known.SelectedPersonId(), dorota);

    // There is no card with this Id, so nothing can be added to the list. It keeps its 3 people
    // and no item is chosen.
    TfrmEmployeeChild unknown(nullptr, &Store, NewEmployeeChild(Company, 99999), QStringLiteral("kadry"), true);
    EXPECT_EQ(unknown.Persons().size(), 3);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&unknown, "cmbPerson")->currentIndex(), -1);
    // The name and the birth date are filled in properly, which leaves the missing employee as the
    // one thing Save can object to.
    WindowPart<QLineEdit>(&unknown, "Imię:")->setText(QStringLiteral("Jan"));
    SetDateEditValue(WindowPart<TDateEdit>(&unknown, "Data urodzenia:"), Day(1, 1, 2020));
    EXPECT_FALSE(unknown.Save());
    EXPECT_EQ(unknown.StatusText(), QStringLiteral("Wybierz pracownika."));
    TfrmPregnancyPeriod nobody(nullptr, &Store, Pregnancy(0, Day(5, 1)), QStringLiteral("kadry"), true);
    EXPECT_FALSE(nobody.Save());
    // The pregnancy dialog asks for the employee in the feminine form, unlike the child's dialog
    // above.
    EXPECT_EQ(nobody.StatusText(), QStringLiteral("Wybierz pracownicę."));
    EXPECT_EQ(nobody.TitleText() + u'|' + nobody.SubtitleText(), QStringLiteral("Nowy okres ciąży|Uprawnienia rodzicielskie"));
}

TEST_F(ParentalRightsFormTest, TheBreastfeedingPreviewFollowsThePersonCountAndCombinedOnly)
{
    // Opens with no person and a count of 0. The preview has to ask for a person first, and the
    // count is raised to 1, the lowest that can be saved.
    TBreastfeedingPeriod p = Breastfeeding(0, Day(3, 1), 0, 0);
    TfrmBreastfeedingPeriod dialog(nullptr, &Store, p, QStringLiteral("kadry"), true, Day(6, 10));
    EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "Liczba karmionych dzieci")->AsDouble(), 1) << "a count below 1 opens as 1";
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblPreview")->text(), QStringLiteral("Wybierz pracownicę - przerwy na karmienie zależą od jej czasu pracy."));
    int anna = -1;
    // The place in the drop-down is looked up by Id, since the order of the people is not part of
    // this test.
    for (int i = 0; i < dialog.Persons().size(); ++i)
        if (dialog.Persons()[i].Id == Anna)
            anna = i;
    WindowPart<TFilterComboBox>(&dialog, "cmbPerson")->setCurrentIndex(anna);
    // The expected breaks are taken from the store for the same day, count and choice, so the test
    // checks that the preview passes them on, not how long the breaks are.
    const QString one = Store.BreaksFor(Anna, Day(6, 10), 1, false).Text();
    ASSERT_FALSE(one.isEmpty());
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblPreview")->text(), QStringLiteral("Przerwy na karmienie w dniu 10.06.2025: ") + one);
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblPreview")->toolTip(), WindowPart<QLabel>(&dialog, "lblPreview")->text());
    // Two changes in a row. The preview must end up with both in it, matching the store's answer
    // for two children and combined breaks.
    WindowPart<TNumberEdit>(&dialog, "Liczba karmionych dzieci")->SetValue(2);
    WindowPart<QCheckBox>(&dialog, "Przerwy udzielane łącznie (na wniosek pracownicy)")->setChecked(true);
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblPreview")->text(),
              QStringLiteral("Przerwy na karmienie w dniu 10.06.2025: ") + Store.BreaksFor(Anna, Day(6, 10), 2, true).Text());
    const QString before = WindowPart<QLabel>(&dialog, "lblPreview")->text();
    // Moving the start to 2020 must change nothing, because the preview is tied to the day given
    // to the dialog, 10 June 2025.
    SetDateEditValue(WindowPart<TDateEdit>(&dialog, "Od:"), Day(1, 1, 2020));
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblPreview")->text(), before) << "the dates leave the preview";
    // With the count emptied there is nothing to work the breaks out from, so a dash takes their
    // place while the day stays.
    WindowPart<TNumberEdit>(&dialog, "Liczba karmionych dzieci")->SetValue(QVariant());
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblPreview")->text(), QStringLiteral("Przerwy na karmienie w dniu 10.06.2025: -"));
}

TEST_F(ParentalRightsFormTest, ThroughExecuteThePreviewShowsTheCurrentDateAndAReadOnlyDialogChangesNothing)
{
    TBreastfeedingPeriod p;
    ASSERT_TRUE(Store.FindBreastfeeding(BreastfeedingId, p));
    // A copy taken before the dialog opens. Execute receives the period itself, so the comparison
    // at the end shows whether it was altered.
    const TBreastfeedingPeriod before = p;
    QString preview, status;
    // Execute blocks until the dialog closes. The timer runs inside that loop, copies the texts
    // and then clicks the closing button to let Execute return.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        if (auto* d = qobject_cast<TfrmBreastfeedingPeriod*>(QApplication::activeModalWidget())) {
            preview = WindowPart<QLabel>(d, "lblPreview")->text();
            status = d->StatusText();
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Zamknij"))
                    b->click();
        }
    });
    const auto net = CloseModalsAfter(8000);
    EXPECT_FALSE(TfrmBreastfeedingPeriod::Execute(&Store, p, QStringLiteral("kadry"), false));
    // Execute is given no day, so the current date must appear. The beginning alone is compared,
    // as the breaks that follow depend on the person.
    EXPECT_TRUE(preview.startsWith(QStringLiteral("Przerwy na karmienie w dniu ") + DateToText(Date()) + QStringLiteral(": ")))
        << preview.toStdString();
    EXPECT_EQ(status, QStringLiteral("Tylko podgląd."));
    EXPECT_EQ(p.ChildrenCount, before.ChildrenCount);
    EXPECT_EQ(p.ModifiedAt, before.ModifiedAt);
    EXPECT_EQ(p.Id, before.Id);
}

TEST_F(ParentalRightsFormTest, ChangingTheConsentKindReplacesTheNoteAtOnce)
{
    TParentalConsent c;
    ASSERT_TRUE(Store.FindConsent(ConsentId, c));
    TfrmParentalConsent dialog(nullptr, &Store, c, QStringLiteral("kadry"), true);
    EXPECT_EQ(dialog.TitleText() + u'|' + dialog.SubtitleText(), QStringLiteral("Zgoda pracownika|Nowak Anna"));
    // The note is the hint of the kind followed by this fixed sentence, so a change of kind must
    // replace the first part and keep the second.
    const QString tail = QStringLiteral(" Zgodę można cofnąć - wpisz dzień cofnięcia.");
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblInfo")->text(), ParentalConsentKindHint(TParentalConsentKind::cnkBusinessTrip) + tail);
    // The drop-down lists the kinds in the order of the enum, so the value of a kind is also its
    // index.
    WindowPart<TFilterComboBox>(&dialog, "Rodzaj:")->setCurrentIndex(int(TParentalConsentKind::cnkOver8Hours));
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblInfo")->text(), ParentalConsentKindHint(TParentalConsentKind::cnkOver8Hours) + tail);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&dialog, "Rodzaj:")->count(), 6);
    // Reads the record from the fields without saving, which shows that the chosen kind would be
    // stored and is not just displayed.
    EXPECT_EQ(dialog.ReadConsent().Kind, TParentalConsentKind::cnkOver8Hours);
}

TEST_F(ParentalRightsFormTest, AChildTypedWithTheKeyboardIsSavedWithEnterAndFocused)
{
    auto w = Window();
    w->show();
    QApplication::setActiveWindow(w.get());
    ShowTab(*w, ptChildren);
    QTest::qWait(20);
    QString person, name;
    // Set up before the key press below, which returns only once the dialog has closed. The typing
    // therefore runs inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmEmployeeChild*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        auto* dialog = qobject_cast<TfrmEmployeeChild*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QTest::qWait(20);
        QWidget* combo = QApplication::focusWidget();
        // Two letters are enough to filter the list down to Wiśniewska, and Tab accepts the match
        // and moves on to the name.
        QTest::keyClicks(combo, QStringLiteral("Wi"));
        QTest::keyClick(combo, Qt::Key_Tab);
        person = WindowPart<TFilterComboBox>(dialog, "cmbPerson")->currentText();
        QWidget* first = QApplication::focusWidget();
        // If the person field did not pass the focus on to the name, the typing stops here and the
        // dialog is closed, so the test fails on its checks.
        if (first != WindowPart<QLineEdit>(dialog, "Imię:")) {
            dialog->reject();
            return;
        }
        QTest::keyClicks(first, QStringLiteral("Zosia"));
        QTest::keyClick(first, Qt::Key_Tab);
        QWidget* birth = QApplication::focusWidget();
        QTest::keyClick(birth, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(birth, QStringLiteral("12.03.2024"));
        // Read before Enter, while the dialog and its fields still exist.
        name = WindowPart<QLineEdit>(dialog, "Imię:")->text();
        // Enter is pressed inside the date field, without leaving it first. The stored date below
        // proves that the typed text was taken over before the save.
        QTest::keyClick(birth, Qt::Key_Return);
        if (QApplication::activeModalWidget() == dialog)
            dialog->reject();
    });
    const auto net = CloseModalsAfter(8000);
    QTest::keyClick(w->AddButtonOf(ptChildren), Qt::Key_Space);
    EXPECT_TRUE(person.startsWith(QStringLiteral("Wiśniewska Celina"))) << person.toStdString();
    EXPECT_EQ(name, QStringLiteral("Zosia"));
    // Starts with an Id of 0, which remains if no child of that name was stored, and the check
    // after the loop then stops the test.
    TEmployeeChild stored;
    for (const TEmployeeChild& c : Store.GetChildren(Company, Celina))
        if (c.FirstName == QStringLiteral("Zosia"))
            stored = c;
    ASSERT_NE(stored.Id, 0) << w->StatusText().toStdString();
    EXPECT_EQ(stored.BirthDate, Day(3, 12, 2024));
    EXPECT_EQ(stored.CreatedBy, QStringLiteral("kadry"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano dziecko: Zosia (Wiśniewska Celina)."));
    EXPECT_EQ(FocusedGridInt(w->View(ptChildren), 0), stored.Id);
}

TEST(ParentalRightsFormArguments, AMissingStoreIsRefused)
{
    // The first null is the parent, which may be missing, as in the other tests here. The refusal
    // concerns the second, the store.
    EXPECT_THROW(TfrmParentalRights(nullptr, nullptr, TCompany(), TPayrollAccess()), EArgumentNilException);
    EXPECT_THROW(TfrmEmployeeChild(nullptr, nullptr, TEmployeeChild(), QString(), true), EArgumentNilException);
}

namespace {

// Builds one window for the catalogue. For a record tab it prepares a new record and, with
// AStored, replaces it with the one saved by the fixture, so the same dialog is shown both empty
// and filled in.
std::unique_ptr<QWidget> PrSample(const std::shared_ptr<TParentalWindowStore>& AContext, TParentalTab ATab, bool AStored)
{
    TParentalRightsRepository* store = &AContext->Store;
    const QString user = QStringLiteral("kadry");
    const qint32 company = AContext->Company;
    switch (ATab) {
    case ptPregnancy: {
        TPregnancyPeriod p = NewPregnancyPeriod(company, AContext->Anna);
        if (AStored)
            store->FindPregnancy(AContext->PregnancyId, p);
        return std::make_unique<TfrmPregnancyPeriod>(nullptr, store, p, user, true);
    }
    case ptBreastfeeding: {
        TBreastfeedingPeriod p = NewBreastfeedingPeriod(company, AContext->Beata);
        if (AStored)
            store->FindBreastfeeding(AContext->BreastfeedingId, p);
        // The day is fixed, as in the tests, so the preview of the breaks does not change from one
        // day to the next.
        return std::make_unique<TfrmBreastfeedingPeriod>(nullptr, store, p, user, true, AContext->Day(6, 10));
    }
    case ptChildren: {
        TEmployeeChild c = NewEmployeeChild(company, AContext->Anna);
        if (AStored)
            store->FindChild(AContext->OlderChildId, c);
        return std::make_unique<TfrmEmployeeChild>(nullptr, store, c, user, true);
    }
    case ptConsents: {
        TParentalConsent c = NewParentalConsent(company, AContext->Anna, TParentalConsentKind::cnkOvertime);
        if (AStored)
            store->FindConsent(AContext->ConsentId, c);
        return std::make_unique<TfrmParentalConsent>(nullptr, store, c, user, true);
    }
    // This tab has no record dialog, so it leaves the switch and gets the main window. AStored has
    // no effect here.
    case ptEmployees:
        break;
    }
    return AContext->Window();
}

template <TParentalTab ATab, bool AStored>
TAppWindowSample PrWindowSample()
{
    // A fresh store for each sample, handed over together with the window, because the window
    // keeps pointers into it.
    auto context = std::make_shared<TParentalWindowStore>();
    return AppWindowSample(PrSample(context, ATab, AStored), context);
}

} // namespace

// The extra parentheses keep the comma between the template arguments from being read by the macro
// as the start of another argument.
ARDENO_APP_WINDOW(ParentalRightsForm, (PrWindowSample<ptEmployees, false>));
ARDENO_APP_WINDOW(NewEmployeeChildForm, (PrWindowSample<ptChildren, false>));
ARDENO_APP_WINDOW(EmployeeChildForm, (PrWindowSample<ptChildren, true>));
ARDENO_APP_WINDOW(NewPregnancyPeriodForm, (PrWindowSample<ptPregnancy, false>));
ARDENO_APP_WINDOW(PregnancyPeriodForm, (PrWindowSample<ptPregnancy, true>));
ARDENO_APP_WINDOW(NewBreastfeedingPeriodForm, (PrWindowSample<ptBreastfeeding, false>));
ARDENO_APP_WINDOW(BreastfeedingPeriodForm, (PrWindowSample<ptBreastfeeding, true>));
ARDENO_APP_WINDOW(NewParentalConsentForm, (PrWindowSample<ptConsents, false>));
ARDENO_APP_WINDOW(ParentalConsentForm, (PrWindowSample<ptConsents, true>));
