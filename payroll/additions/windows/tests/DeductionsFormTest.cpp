// The deductions window and the title dialog over a temporary payroll store: the summary summed by hand,
// the history by payment day, the persons offered and the scope proposed, the limit sentences, the rights
// and the repository's refusals, and a title added from the keyboard.

#include "payroll/additions/windows/uDeductionsForm.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "db/uCompanyRepository.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uModalSafetyNet.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Takes the amount with a decimal point, as in "650.5", whatever the language the windows show
// amounts in. The same notation goes into the SQL of the store helpers.
Currency Zl(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

const TUserPermissions DtAll{upView, upAdd, upEdit, upDelete};
// A fixed day handed to the window in place of the clock. Which titles are in force, the "this
// year" range and the first day of a new title all follow from it, so the expected texts stay true
// in any year.
const TDateTime DtToday = EncodeDate(2025, 3, 20);

// Anna works under an employment contract, Jan under one and a mandate, Ewa had only a mandate that was
// cancelled, Piotr has no contract at all.
struct TDeductionsStore : TPayrollRowsTest {
    TDeductionsStore()
    {
        // The windows take the whole company record, not its id, so it is read once here and
        // shared by every window and dialog of the test.
        Repo.Companies().FindById(Company, CompanyRecord);
        Anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        AnnaContract = AddContract(Anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-02")});
        Jan = AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"));
        AddContract(Jan, {QStringLiteral("UP/2/2024"), QStringLiteral("2024-01-02")});
        // The mandate's id is kept because DeductedOnBill needs a contract to hang its bills on.
        JanMandate = AddMandate(Jan, QStringLiteral("UZ/1/2025"), QStringLiteral("2025-01-02"), QStringLiteral("Szkolenia")).Id;
        Ewa = AddPerson(QStringLiteral("Lis"), QStringLiteral("Ewa"));
        AddMandate(Ewa, QStringLiteral("UZ/2/2025"), QStringLiteral("2025-01-02"), QStringLiteral("Tłumaczenia"));
        // Changes the state of every mandate Ewa has but leaves the rows in place. The person list
        // of the dialog depends on this: she must still be found through a contract that is no
        // longer running.
        Exec(QStringLiteral("UPDATE umowa SET stan = 3 WHERE id_umowa_wykonawca = %1").arg(Ewa));
        Piotr = AddPerson(QStringLiteral("Zięba"), QStringLiteral("Piotr"));
    }
    // googletest declares TestBody pure virtual. The empty body makes the store a concrete type,
    // so DtWindowSample can create one outside a running test.
    void TestBody() override {}

    // Saves a title that is valid for its kind and returns it with the id the repository gave it.
    // The defaults mean no debt (current benefits), in force from 1 January 2025 and no last day.
    // A test that needs a monthly amount or an earlier deducted sum builds its title by hand
    // instead.
    TDeductionTitle Title(qint32 APerson, TDeductionKind AKind, const char* ADebt = "0", TDateTime AFrom = EncodeDate(2025, 1, 1),
                          TDateTime ATo = 0)
    {
        TDeductionTitle t = NewDeductionTitle(Company, APerson, AFrom);
        t.Kind = AKind;
        t.DateTo = ATo;
        t.Debt = Zl(ADebt);
        // Creditor and reference are filled only for the kinds that use them, so an advance is
        // stored without either and its texts carry no case number.
        if (DeductionKindPaysCreditor(AKind))
            t.Creditor = QStringLiteral("Komornik Sądowy Jan Wiśniewski");
        // Counts enforcement titles only, not all titles. An alimony title saved first gets KM
        // 1/25 and an enforcement saved second gets KM 2/25; the status texts expected in the
        // tests rely on these numbers, so the order of Title calls matters.
        if (DeductionKindIsEnforcement(AKind))
            t.Reference = QStringLiteral("KM %1/25").arg(++FReferences);
        Repo.SaveDeduction(t, QStringLiteral("anna"));
        return t;
    }

    // Written straight into the store after the titles, so no recalculation takes them back.
    void DeductedOnList(qint32 ATitle, qint32 APayroll, const char* AAmount, qint32 AContract = 0)
    {
        // With no contract given the deduction goes to Anna's, whoever the title belongs to. For
        // another person's title pass that person's contract, as the deleting test does for Jan.
        const qint32 contract = AContract ? AContract : AnnaContract;
        // Looks for the contract's existing item on the payroll first, with COALESCE turning
        // "none" into 0. Two deductions from one payment then share an item: in the summary test
        // the 600 and the 1200 of January both hang on Anna's single item.
        qint32 item = Scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM lista_plac_pozycja WHERE id_lista_plac = %1 AND id_umowa_o_prace = %2")
                                 .arg(APayroll)
                                 .arg(contract))
                          .toInt();
        if (item == 0)
            item = ItemOn(APayroll, contract);
        // The amount is pasted unquoted as an SQL number, so it must use a decimal point and no
        // digit grouping.
        Exec(QStringLiteral("INSERT INTO lista_plac_potracenie (id_lista_plac_pozycja, id_potracenie, kwota) VALUES (%1, %2, %3)")
                 .arg(item)
                 .arg(ATitle)
                 .arg(QString::fromLatin1(AAmount)));
    }

    // Adds a bill to Jan's mandate with one deduction on it. The bill is Jan's whatever title is
    // passed, so the title should be his too. APaid is a bare ISO day; the time part is appended
    // here. AStatus 1 shows as a draft bill and 2 as an approved one.
    void DeductedOnBill(qint32 ATitle, const QString& ANumber, const QString& APaid, int AStatus, const char* AAmount)
    {
        Exec(QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, stan) VALUES "
                            "(%1, %2, %3, '%4', '%5 00:00:00.000', %6)")
                 .arg(Company)
                 .arg(JanMandate)
                 .arg(Jan)
                 .arg(ANumber, APaid)
                 .arg(AStatus));
        // MAX(id) finds the bill inserted just above. That holds because nothing else writes bills
        // between the two statements.
        Exec(QStringLiteral("INSERT INTO umowa_rachunek_potracenie (id_umowa_rachunek, id_potracenie, rodzaj, kwota) VALUES (%1, %2, 1, %3)")
                 .arg(Scalar(QStringLiteral("SELECT MAX(id) FROM umowa_rachunek")))
                 .arg(ATitle)
                 .arg(QString::fromLatin1(AAmount)));
    }

    // The window keeps a pointer to Repo, so it must be destroyed before the store. In the tests
    // the window is a local and the repository belongs to the fixture, which gives that order.
    // ARights are what the window believes; the repository checks the signed-in user by itself.
    std::unique_ptr<TfrmDeductions> Window(TUserPermissions ARights = DtAll, TDateTime AToday = DtToday)
    {
        return std::make_unique<TfrmDeductions>(nullptr, &Repo, CompanyRecord, TPayrollAccess{QStringLiteral("płace"), {}, ARights},
                                                AToday);
    }

    // Opens the dialog on the title as passed, without reading it again. ACanEdit false gives the
    // view-only form with disabled editors.
    std::unique_ptr<TfrmDeduction> Dialog(const TDeductionTitle& ATitle, bool ACanEdit = true)
    {
        return std::make_unique<TfrmDeduction>(nullptr, &Repo, CompanyRecord, ATitle, QStringLiteral("anna"), ACanEdit);
    }

    using TPayrollRowsTest::AddPayroll;
    using TPayrollRowsTest::Company;
    using TPayrollRowsTest::Repo;
    TCompany CompanyRecord;
    qint32 Anna = 0, AnnaContract = 0, Jan = 0, JanMandate = 0, Ewa = 0, Piotr = 0;

private:
    // Starts at 0 for each store, and googletest builds a new fixture for each test, so reference
    // numbers begin at KM 1/25 every time.
    int FReferences = 0;
};

// A separate fixture name over the store, which keeps TDeductionsStore itself usable for the
// window samples at the end.
class DeductionsFormTest : public TDeductionsStore {};

// An empty cell reads as an empty string, which the tests use to check that nothing is shown.
// Amounts are compared as Currency instead, so they do not depend on text formatting.
QString DtCell(TGridTableView* AView, int ARow, int AColumn) { return GetGridValue(AView, ARow, AColumn).toString(); }

// Finds a title's row by the id in column 0, or -1 when it is not shown. The row number is good
// only until the view is sorted, filtered or reloaded.
int DtRowOf(TGridTableView* AView, qint32 AId)
{
    for (int i = 0; i < GridRowCount(AView); ++i)
        if (GetGridValue(AView, i, 0).toInt() == AId)
            return i;
    return -1;
}

// Collects the buttons at every depth, hidden ones included. A list with just "Zamknij" therefore
// means that no save button was created at all, not merely that it is invisible.
QStringList DtButtons(const QWidget* AForm)
{
    QStringList captions;
    for (const QPushButton* b : AForm->findChildren<QPushButton*>())
        captions << b->text();
    return captions;
}

} // namespace

// Checks the totals against amounts added by hand, then moves the "in force today" count by a
// title that starts later and by one that lost its first day.
TEST_F(DeductionsFormTest, TheSummaryAddsWhatWasDeductedAndWhatRemainsOfEveryTitle)
{
    const TDeductionTitle alimony = Title(Anna, TDeductionKind::dkAlimony);
    // Built by hand because Title has no parameter for the sum deducted before the program was
    // used. The kind stays as NewDeductionTitle sets it, an enforcement of other debts.
    TDeductionTitle bailiff = NewDeductionTitle(Company, Anna, EncodeDate(2025, 1, 1));
    bailiff.Creditor = QStringLiteral("Komornik Sądowy Jan Wiśniewski");
    bailiff.Reference = QStringLiteral("KM 77/25");
    bailiff.Debt = Zl("10000");
    bailiff.PriorDeducted = Zl("1000");
    Repo.SaveDeduction(bailiff, QStringLiteral("anna"));
    const TDeductionTitle advance = Title(Anna, TDeductionKind::dkAdvance, "500", EncodeDate(2025, 1, 1), EncodeDate(2025, 2, 28));
    // The trailing 2 makes the January list approved, while February stays a draft. The summary
    // counts both: the 800 and the 500 on the draft are part of the expected 4 100,00.
    const qint32 january = AddPayroll(QStringLiteral("LP/1/2025"), 2025, 1, QStringLiteral("2025-01-31"), 2);
    const qint32 february = AddPayroll(QStringLiteral("LP/2/2025"), 2025, 2, QStringLiteral("2025-02-28"));
    DeductedOnList(alimony.Id, january, "600");
    DeductedOnList(bailiff.Id, january, "1200");
    DeductedOnList(bailiff.Id, february, "800");
    DeductedOnList(advance.Id, february, "500");

    auto w = Window();
    // By hand: deducted 600 + (1 000 + 2 000) + 500; remaining 0 + (10 000 - 3 000) + 0; the ended advance
    // is not in force on 20 March.
    EXPECT_EQ(w->SummaryText(),
              QStringLiteral("Tytułów: 3 (obowiązujących dziś: 2); potrącono razem 4 100,00 zł, pozostało do potrącenia 7 000,00 zł."));
    EXPECT_EQ(w->Summary()->text(), w->SummaryText());
    TGridTableView* v = WindowPart<TGridTableView>(w, "Zakres zajęcia");
    // Rows are looked up by id, so the checks below do not depend on the order in which the window
    // sorts titles.
    const int a = DtRowOf(v, alimony.Id), b = DtRowOf(v, bailiff.Id), c = DtRowOf(v, advance.Id);
    EXPECT_EQ(DtCell(v, a, 8) + u'|' + DtCell(v, a, 11), QStringLiteral("|")) << "no debt: no debt and nothing remaining shown";
    EXPECT_EQ(GetGridValue(v, a, 10).value<Currency>(), Zl("600"));
    EXPECT_EQ(GetGridValue(v, b, 8).value<Currency>(), Zl("10000"));
    EXPECT_EQ(GetGridValue(v, b, 10).value<Currency>(), Zl("3000"));
    EXPECT_EQ(GetGridValue(v, b, 11).value<Currency>(), Zl("7000"));
    EXPECT_EQ(GetGridValue(v, c, 11).value<Currency>(), Currency()) << "a debt fully deducted shows 0, not an empty cell";
    // Needed beside the comparison above: an empty QVariant also converts to a zero Currency, so
    // without this line a blank cell would pass as 0.
    EXPECT_FALSE(GetGridValue(v, c, 11).isNull());
    EXPECT_EQ(DtCell(v, a, 3), QStringLiteral("Wynagrodzenie za pracę"));
    EXPECT_TRUE(GetGridValue(v, a, 7).isNull()) << "an open-ended title has no last day";

    // A title that starts after today is listed but not in force yet.
    Title(Jan, TDeductionKind::dkPenalty, "100", EncodeDate(2025, 3, 21));
    w->LoadTitles(0);
    // Only the beginning is compared, because the new penalty of 100 also raises the remaining
    // amount at the end of the sentence.
    EXPECT_TRUE(w->SummaryText().startsWith(QStringLiteral("Tytułów: 4 (obowiązujących dziś: 2); potrącono razem 4 100,00 zł, ")))
        << w->SummaryText().toStdString();
    // A row without a first day (written outside the program) is never in force.
    Exec(QStringLiteral("UPDATE potracenie SET data_od = '' WHERE id = %1").arg(alimony.Id));
    // The alimony drops out of force although its row is still listed, so the count in force falls
    // from 2 to 1 with the enforcement left as the one in force.
    w->LoadTitles(0);
    EXPECT_TRUE(w->SummaryText().startsWith(QStringLiteral("Tytułów: 4 (obowiązujących dziś: 1); "))) << w->SummaryText().toStdString();
}

// Covers four deductions paid in 2025 and one paid on the last day of 2024, from payrolls and from
// bills, to show that the payment day decides what the range takes in.
TEST_F(DeductionsFormTest, TheHistoryOpensOnTheCurrentYearAndFollowsOnlyTheRange)
{
    const TDeductionTitle alimony = Title(Anna, TDeductionKind::dkAlimony, "0", EncodeDate(2024, 1, 1));
    const TDeductionTitle bailiff = Title(Jan, TDeductionKind::dkEnforcement, "5000", EncodeDate(2024, 1, 1));
    // The February payroll is paid in March and the March one in April. April is after the
    // window's today but still inside the year, so the draft must appear too.
    const qint32 approved = AddPayroll(QStringLiteral("LP/2/2025"), 2025, 2, QStringLiteral("2025-03-10"), 2);
    const qint32 draft = AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-04-10"));
    // Paid on 31 December 2024, one day outside the opening range, and the sole row expected after
    // the switch to last year.
    const qint32 older = AddPayroll(QStringLiteral("LP/12/2024"), 2024, 12, QStringLiteral("2024-12-31"), 2);
    DeductedOnList(alimony.Id, approved, "600");
    DeductedOnList(alimony.Id, draft, "650.5");
    DeductedOnList(alimony.Id, older, "580");
    DeductedOnBill(bailiff.Id, QStringLiteral("R/1/2025"), QStringLiteral("2025-02-05"), 2, "300");
    DeductedOnBill(bailiff.Id, QStringLiteral("R/2/2025"), QStringLiteral("2025-03-05"), 1, "250");

    auto w = Window();
    EXPECT_EQ(w->DateFilter()->Preset(), drpThisYear);
    ASSERT_EQ(w->History().size(), 4);
    TGridTableView* h = w->HistoryView();
    QStringList rows;
    // Column 5 is the payroll or bill number and column 9 its state, so one string per row checks
    // the sorting, the source and the state together.
    for (int i = 0; i < GridRowCount(h); ++i)
        rows << DtCell(h, i, 5) + u':' + DtCell(h, i, 9);
    EXPECT_EQ(rows, (QStringList{"LP/3/2025:robocza", "LP/2/2025:zatwierdzona", "R/2/2025:rachunek roboczy", "R/1/2025:rachunek zatwierdzony"}))
        << "newest payment day first";
    // By hand: 600 + 650,50 + 300 + 250 = 1 800,50. Drafts count here just as approved documents
    // do.
    EXPECT_EQ(WindowPart<QLabel>(w, "lblHistorySummary")->text(), QStringLiteral("Potrąceń: 4, razem 1 800,50 zł (01.01.2025 - 31.12.2025)."));

    // A title added meanwhile stays out until the titles are reloaded: the range reloads the history only.
    Title(Piotr, TDeductionKind::dkAdvance, "200");
    // Taken after the extra title is saved but before the range changes. If the filter reloaded
    // the titles as well, the count compared at the end would be one higher.
    const qsizetype titles = w->Items().size();
    w->DateFilter()->SetPreset(drpLastYear);
    ASSERT_EQ(w->History().size(), 1);
    EXPECT_EQ(w->History().first().PayrollNumber, QStringLiteral("LP/12/2024"));
    EXPECT_EQ(WindowPart<QLabel>(w, "lblHistorySummary")->text(), QStringLiteral("Potrąceń: 1, razem 580,00 zł (01.01.2024 - 31.12.2024)."));
    EXPECT_EQ(w->Items().size(), titles);
}

// Opens an empty title and checks its defaults, who can be chosen, and how the choice of a person
// sets the scope.
TEST_F(DeductionsFormTest, ANewTitleOffersThePersonsWithContractsAndProposesTheirScope)
{
    auto d = Dialog(NewDeductionTitle(Company, 0, DtToday));
    EXPECT_EQ(d->TitleText() + u'|' + d->SubtitleText(), QStringLiteral("Nowy tytuł potrącenia|") + CompanyRecord.ShortName);
    EXPECT_EQ(WindowPart<TFilterComboBox>(d, "Rodzaj:")->currentText(), QStringLiteral("Egzekucja innych należności"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(d, "Zajęcie obejmuje:")->currentText(), QStringLiteral("Wynagrodzenie za pracę"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(d, "Pracownik / wykonawca:")->currentIndex(), -1);
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(d, "Od dnia wypłaty:")), DtToday);
    EXPECT_EQ(d->SummaryLabel()->text(), QStringLiteral("Potrącono: 0,00 zł (świadczenia bieżące - bez kwoty zadłużenia)."));
    EXPECT_EQ(GridRowCount(d->HistoryView()), 0);

    QStringList offered;
    for (const TContractPerson& p : d->Persons())
        offered << p.LastName;
    // Sorted here because this check is about who is offered, not about the order in the list.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"Kowal", "Lis", "Nowak"})) << "a cancelled mandate still counts, no contract does not";
    // A person's position in Persons() is also the index in the combo box, and the loop below
    // relies on the same match to choose people.
    const int ewa = int(std::find_if(d->Persons().begin(), d->Persons().end(), [&](const TContractPerson& p) { return p.Id == Ewa; }) -
                        d->Persons().begin());
    EXPECT_TRUE(WindowPart<TFilterComboBox>(d, "Pracownik / wykonawca:")->itemText(ewa).startsWith(QStringLiteral("Lis Ewa (PESEL ")))
        << WindowPart<TFilterComboBox>(d, "Pracownik / wykonawca:")->itemText(ewa).toStdString();

    // Anna comes last on purpose: her scope is the one the dialog opens with, so placed first she
    // would pass even if nothing were proposed. After Ewa the combo must really change back.
    const struct {
        qint32 Person;
        const char16_t* Scope;
    } cases[] = {
        {Jan, u"Wynagrodzenie i umowy zlecenia"},
        {Ewa, u"Umowy zlecenia i o dzieło"},
        {Anna, u"Wynagrodzenie za pracę"},
    };
    for (const auto& c : cases) {
        const int index = int(std::find_if(d->Persons().begin(), d->Persons().end(), [&](const TContractPerson& p) { return p.Id == c.Person; }) -
                              d->Persons().begin());
        WindowPart<TFilterComboBox>(d, "Pracownik / wykonawca:")->setCurrentIndex(index);
        EXPECT_EQ(WindowPart<TFilterComboBox>(d, "Zajęcie obejmuje:")->currentText(), QString::fromUtf16(c.Scope)) << c.Person;
        EXPECT_EQ(d->ReadTitle().PersonId, c.Person);
    }

    // An empty title names only the missing person.
    WindowPart<TFilterComboBox>(d, "Pracownik / wykonawca:")->setCurrentIndex(-1);
    // The first day is cleared as well and the creditor was never filled in, so several fields are
    // missing. The status must still hold the one sentence about the person.
    WindowPart<TDateEdit>(d, "Od dnia wypłaty:")->clear();
    EXPECT_FALSE(d->Save());
    EXPECT_EQ(d->StatusText(), QStringLiteral("Wybierz pracownika."));
    EXPECT_TRUE(d->StatusIsError());
}

// The counterpart of the new title: once stored, choosing another person must not overwrite the
// scope somebody decided on.
TEST_F(DeductionsFormTest, AnExistingTitleKeepsItsScopeAndItsPersonWithoutContract)
{
    const TDeductionTitle t = Title(Piotr, TDeductionKind::dkAdvance, "300");
    // Read back from the store so that the subtitle is compared with the person name the
    // repository supplies.
    TDeductionTitle stored;
    ASSERT_TRUE(Repo.FindDeduction(t.Id, stored));
    auto d = Dialog(stored);
    EXPECT_EQ(d->TitleText() + u'|' + d->SubtitleText(), QStringLiteral("Tytuł potrącenia|") + stored.PersonName);
    // Stops the test when no person is selected, since an index of -1 would read outside Persons()
    // on the next line.
    ASSERT_GE(WindowPart<TFilterComboBox>(d, "Pracownik / wykonawca:")->currentIndex(), 0);
    EXPECT_EQ(d->Persons()[WindowPart<TFilterComboBox>(d, "Pracownik / wykonawca:")->currentIndex()].Id, Piotr)
        << "the title's own person is offered without a contract";
    // The list includes Jan and Ewa, for whom a new title would propose other scopes. Here wages
    // must stay through every choice.
    for (int i = 0; i < d->Persons().size(); ++i) {
        WindowPart<TFilterComboBox>(d, "Pracownik / wykonawca:")->setCurrentIndex(i);
        EXPECT_EQ(WindowPart<TFilterComboBox>(d, "Zajęcie obejmuje:")->currentText(), QStringLiteral("Wynagrodzenie za pracę"))
            << d->Persons()[i].LastName.toStdString();
    }
}

// The sentence is put together from the kind's bound, then where the money goes, then a note on
// bills when the scope covers contracts. The person plays no part, so none is chosen.
TEST_F(DeductionsFormTest, TheLimitNamesTheKindsBoundTheTransferAndTheBills)
{
    auto d = Dialog(NewDeductionTitle(Company, 0, DtToday));
    const QString transfer = QStringLiteral(" Kwoty potrącone - przelew do wierzyciela.");
    const QString employer = QStringLiteral(" Kwota zostaje u pracodawcy (bez przelewu).");
    const QString bills = QStringLiteral(" Rachunki umów: przy umowie chronionej (art. 833 § 2¹ KPC - okno umowy) granice i kwota wolna jak z "
                                         "wynagrodzenia za pracę, bez ochrony - cała kwota do wypłaty.");
    // Wages end after the transfer or employer sentence, while contracts and both scopes add the
    // bills note. Enforcement appears with two scopes to show that either one brings the note in.
    const struct {
        TDeductionKind Kind;
        TDeductionScope Scope;
        QString Tail;
    } cases[] = {
        {TDeductionKind::dkAlimony, TDeductionScope::dsWages, transfer},
        {TDeductionKind::dkEnforcement, TDeductionScope::dsContracts, transfer + bills},
        {TDeductionKind::dkEnforcement, TDeductionScope::dsBoth, transfer + bills},
        {TDeductionKind::dkAdvance, TDeductionScope::dsWages, employer},
        {TDeductionKind::dkPenalty, TDeductionScope::dsWages, employer},
        {TDeductionKind::dkVoluntaryEmployer, TDeductionScope::dsWages, employer},
        {TDeductionKind::dkVoluntaryOther, TDeductionScope::dsBoth, transfer + bills},
    };
    for (const auto& c : cases) {
        // The combo boxes list kinds and scopes in the order of their enums, so the enum value
        // serves as the index. Reordering either side breaks this.
        WindowPart<TFilterComboBox>(d, "Rodzaj:")->setCurrentIndex(int(c.Kind));
        WindowPart<TFilterComboBox>(d, "Zajęcie obejmuje:")->setCurrentIndex(int(c.Scope));
        // The bound comes from DeductionKindLimitText itself, so this checks how the sentence is
        // assembled, not the wording of each limit.
        EXPECT_EQ(WindowPart<QLabel>(d, "lblLimit")->text(), QStringLiteral("Granica: ") + DeductionKindLimitText(c.Kind) + u'.' + c.Tail)
            << DeductionKindText(c.Kind).toStdString() << " / " << DeductionScopeText(c.Scope).toStdString();
    }
    // The last case left the bills note on the label. With the scope cleared and the kind changed,
    // the note has to disappear.
    WindowPart<TFilterComboBox>(d, "Zajęcie obejmuje:")->setCurrentIndex(-1);
    WindowPart<TFilterComboBox>(d, "Rodzaj:")->setCurrentIndex(int(TDeductionKind::dkAlimony));
    EXPECT_EQ(WindowPart<QLabel>(d, "lblLimit")->text(), QStringLiteral("Granica: ") + DeductionKindLimitText(TDeductionKind::dkAlimony) + u'.' + transfer)
        << "no scope reads as wages";
}

// Follows one title through opening, typing, reloading the history and saving, to separate what is
// read from the editors from what stays as opened.
TEST_F(DeductionsFormTest, TheDialogReadsItsEditorsAndItsHistoryKeepsTheOpenedAmounts)
{
    TDeductionTitle t = NewDeductionTitle(Company, Anna, EncodeDate(2025, 1, 1));
    t.Creditor = QStringLiteral("Komornik Sądowy Jan Wiśniewski");
    t.Reference = QStringLiteral("KM 12/25");
    t.Debt = Zl("10000");
    t.PriorDeducted = Zl("1000");
    t.Order = 2;
    Repo.SaveDeduction(t, QStringLiteral("anna"));
    const qint32 list = AddPayroll(QStringLiteral("LP/1/2025"), 2025, 1, QStringLiteral("2025-02-10"), 2);
    DeductedOnList(t.Id, list, "2000");
    // Read again after the payroll row is written, so the dialog starts from the title as the
    // store holds it.
    ASSERT_TRUE(Repo.FindDeduction(t.Id, t));

    auto d = Dialog(t);
    EXPECT_EQ(WindowPart<TNumberEdit>(d, "Kwota zadłużenia (0 - świadczenia bieżące)")->AsCurrency(), Zl("10000"));
    EXPECT_EQ(WindowPart<TNumberEdit>(d, "Kwota miesięczna (0 - ile się da)")->text(), QStringLiteral("0,00"));
    EXPECT_EQ(WindowPart<TNumberEdit>(d, "Kolejność:")->text(), QStringLiteral("2"));
    ASSERT_EQ(GridRowCount(d->HistoryView()), 1);
    // The dialog's history has its own column layout: the number is in column 1 and the state in
    // column 5, unlike the window's grid.
    EXPECT_EQ(DtCell(d->HistoryView(), 0, 1) + u'|' + DtCell(d->HistoryView(), 0, 5), QStringLiteral("LP/1/2025|zatwierdzona"));
    // By hand: 1 000 before the program plus 2 000 on the list gives 3 000, and 10 000 - 3 000
    // leaves 7 000.
    const QString summary =
        QStringLiteral("Potrącono: 3 000,00 zł (w tym przed przejściem do programu 1 000,00 zł); pozostało: 7 000,00 zł z 10 000,00 zł.");
    EXPECT_EQ(d->SummaryLabel()->text(), summary);

    // Amounts are kept to the grosz as typed, empty editors read 0, the order a whole number.
    WindowPart<TNumberEdit>(d, "Kwota zadłużenia (0 - świadczenia bieżące)")->setText(QStringLiteral("12 345,678"));
    WindowPart<TNumberEdit>(d, "Kwota miesięczna (0 - ile się da)")->clear();
    WindowPart<TNumberEdit>(d, "Potrącono przed przejściem do programu")->clear();
    WindowPart<TNumberEdit>(d, "Kolejność:")->setText(QStringLiteral("3,4"));
    const TDeductionTitle read = d->ReadTitle();
    EXPECT_EQ(read.Debt, Zl("12345.68"));
    EXPECT_EQ(read.MonthlyAmount, Currency());
    EXPECT_EQ(read.PriorDeducted, Currency());
    EXPECT_EQ(read.Order, 3);
    WindowPart<TNumberEdit>(d, "Kolejność:")->clear();
    EXPECT_EQ(d->ReadTitle().Order, 0);
    // The editors now hold a debt of 12 345,678 and no prior amount. A summary built from them
    // would show 2 000,00 deducted, so the unchanged text shows that the opened title is used.
    d->LoadHistory();
    EXPECT_EQ(d->SummaryLabel()->text(), summary) << "the debt and prior amount the dialog was opened with";

    ASSERT_TRUE(d->Save()) << d->StatusText().toStdString();
    TDeductionTitle stored;
    ASSERT_TRUE(Repo.FindDeduction(t.Id, stored));
    EXPECT_EQ(stored.Debt, Zl("12345.68"));
    EXPECT_EQ(stored.Order, 0);
    // After saving, the dialog's record carries the version now in the store, not the one it was
    // opened with.
    EXPECT_EQ(d->Record().Version, stored.Version);
}

// Walks one window through the letter, edit, search and add actions, with hooks in place of the
// dialogs. The steps build on each other's focus, so their order matters.
TEST_F(DeductionsFormTest, TheActionsNeedTheirRowAndTheLetterOnlyASeizure)
{
    const TDeductionTitle alimony = Title(Anna, TDeductionKind::dkAlimony);
    const TDeductionTitle advance = Title(Anna, TDeductionKind::dkAdvance, "400");
    const TDeductionTitle penalty = Title(Jan, TDeductionKind::dkPenalty, "100");
    // Built by hand because Title does not set a monthly amount.
    TDeductionTitle voluntary = NewDeductionTitle(Company, Jan, EncodeDate(2025, 1, 1));
    voluntary.Kind = TDeductionKind::dkVoluntaryEmployer;
    voluntary.MonthlyAmount = Zl("50");
    Repo.SaveDeduction(voluntary, QStringLiteral("anna"));

    auto w = Window();
    // Answers no without showing a question, so no modal box can stop the test.
    w->Confirm() = [](const QString&) { return false; };
    QList<qint32> letters;
    w->Letter() = [&](const TDeductionTitle& A) { letters << A.Id; };
    for (const qint32 id : {advance.Id, penalty.Id, voluntary.Id}) {
        ASSERT_TRUE(w->SelectTitle(id));
        EXPECT_FALSE(WindowPart<QPushButton>(w, "Pismo do komornika")->isEnabled()) << id;
        // Called directly although the button is disabled, to show that the method refuses by
        // itself and says why.
        EXPECT_FALSE(w->OpenLetter());
        EXPECT_EQ(w->StatusText(), QStringLiteral("Zaznacz tytuł egzekucji (alimenty albo inne należności) - pisma do komornika dotyczą zajęć."));
        EXPECT_TRUE(w->StatusIsError());
    }
    ASSERT_TRUE(w->SelectTitle(alimony.Id));
    EXPECT_TRUE(WindowPart<QPushButton>(w, "Pismo do komornika")->isEnabled());
    EXPECT_TRUE(w->OpenLetter());
    // One entry in the list also proves that the three refused calls above never reached the hook.
    EXPECT_EQ(letters, QList<qint32>{alimony.Id});
    w->Letter() = nullptr;
    EXPECT_FALSE(w->OpenLetter()) << "no letter dialog: nothing opens";

    // A reload keeps the focused title by its id, also when a title now sorts before it.
    Title(AddPerson(QStringLiteral("Adamska"), QStringLiteral("Ewa")), TDeductionKind::dkAdvance, "100");
    w->LoadTitles(0);
    ASSERT_EQ(w->Items().size(), 5);
    EXPECT_EQ(w->Items()[w->SelectedIndex()].Id, alimony.Id);

    // Edited in the editor and stored: the window reloads and keeps the title focused.
    w->Editor() = [this](TDeductionTitle& A) {
        A.Creditor = QStringLiteral("Komornik Sądowy Ewa Mazur");
        Repo.SaveDeduction(A, QStringLiteral("anna"));
        return true;
    };
    ASSERT_TRUE(w->EditTitle());
    EXPECT_EQ(w->Items()[w->SelectedIndex()].Id, alimony.Id);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano tytuł potrącenia: Nowak Anna - Egzekucja świadczeń alimentacyjnych - Komornik Sądowy "
                                              "Ewa Mazur (KM 1/25)."))
        << w->StatusText().toStdString();
    EXPECT_FALSE(w->StatusIsError());

    // Searched for nobody: no row is focused.
    w->GridSearch()->SetSearchText(QStringLiteral("nikt taki"));
    w->GridSearch()->Apply();
    ASSERT_EQ(w->SelectedIndex(), -1);
    // Brings the buttons in line with the empty focus before their state is checked.
    w->UpdateButtons();
    EXPECT_FALSE(WindowPart<QPushButton>(w, "Edytuj")->isEnabled());
    EXPECT_FALSE(w->EditTitle());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zaznacz tytuł potrącenia na liście."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_FALSE(WindowPart<QPushButton>(w, "Usuń")->isEnabled());
    EXPECT_FALSE(w->DeleteTitle());
    // The search must be cleared before adding, otherwise the filter would hide the new title and
    // it could not be focused.
    w->GridSearch()->SetSearchText(QString());
    w->GridSearch()->Apply();

    // A new title comes to the editor as the window's day offers it, and lands focused.
    TDeductionTitle offered;
    w->Editor() = [&](TDeductionTitle& A) {
        // Copied before the hook changes anything, so the checks below see exactly what the window
        // offered.
        offered = A;
        A.PersonId = Jan;
        A.Reference = QStringLiteral("KM 99/25");
        A.Creditor = QStringLiteral("Komornik Sądowy Jan Wiśniewski");
        Repo.SaveDeduction(A, QStringLiteral("anna"));
        return true;
    };
    ASSERT_TRUE(w->AddTitle());
    EXPECT_EQ(offered.Kind, TDeductionKind::dkEnforcement);
    EXPECT_EQ(offered.Scope, TDeductionScope::dsWages);
    EXPECT_EQ(offered.DateFrom, DtToday);
    EXPECT_EQ(offered.PersonId, 0);
    ASSERT_GE(w->SelectedIndex(), 0);
    EXPECT_EQ(w->Items()[w->SelectedIndex()].Reference, QStringLiteral("KM 99/25"));
}

// Two obstacles are checked in turn: the user's answer, then the repository, which keeps a title
// with deductions on an approved payroll.
TEST_F(DeductionsFormTest, DeletingAskAndTheRepositorysRefusalStaysInTheStatusLine)
{
    const TDeductionTitle draftOnly = Title(Anna, TDeductionKind::dkAlimony);
    const TDeductionTitle used = Title(Jan, TDeductionKind::dkEnforcement, "900");
    const qint32 approved = AddPayroll(QStringLiteral("LP/2/2025"), 2025, 2, QStringLiteral("2025-03-10"), 2);
    // The fixture keeps just Anna's contract id. Without this lookup Jan's deduction would be
    // booked on her contract.
    const qint32 janContract = Scalar(QStringLiteral("SELECT id FROM umowa_o_prace WHERE id_umowa_wykonawca = %1").arg(Jan)).toInt();
    DeductedOnList(used.Id, approved, "300", janContract);

    auto w = Window();
    QString question;
    bool answer = false;
    // Both variables are captured by reference, so setting answer to true later changes the reply
    // without a new hook.
    w->Confirm() = [&](const QString& A) {
        question = A;
        return answer;
    };
    ASSERT_TRUE(w->SelectTitle(used.Id));
    EXPECT_FALSE(w->DeleteTitle());
    EXPECT_EQ(question, QStringLiteral("Usunąć tytuł potrącenia: Kowal Jan - Egzekucja innych należności - Komornik Sądowy Jan Wiśniewski (KM 2/25)?"));
    answer = true;
    // Confirmed this time, yet still false: the repository's refusal becomes the status text, and
    // the lists and the focus stay as they were.
    EXPECT_FALSE(w->DeleteTitle());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Z tytułu „Egzekucja innych należności - Komornik Sądowy Jan Wiśniewski (KM 2/25)” potrącono "
                                              "300,00 zł na zatwierdzonych listach płac lub rachunkach - zamiast usuwać wpisz dzień „do”."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(w->Items().size(), 2);
    EXPECT_EQ(w->History().size(), 1);
    EXPECT_EQ(w->Items()[w->SelectedIndex()].Id, used.Id);

    // No payroll or bill row refers to this title, so the same confirmed call goes through.
    ASSERT_TRUE(w->SelectTitle(draftOnly.Id));
    ASSERT_TRUE(w->DeleteTitle());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto tytuł potrącenia."));
    EXPECT_EQ(w->Items().size(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM potracenie")), QStringLiteral("1"));
}

// Checks the rights given to the window and the dialog, then signs in a user with fewer rights
// than those two were told about.
TEST_F(DeductionsFormTest, TheRightsDecideTheButtonsAndTheRepositoryHasTheLastWord)
{
    const TDeductionTitle t = Title(Anna, TDeductionKind::dkAlimony);

    auto viewer = Window({upView});
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    EXPECT_FALSE(viewer->StatusIsError());
    ASSERT_TRUE(viewer->SelectTitle(t.Id));
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "Dodaj")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "Usuń")->isEnabled());
    // Edit stays available to a viewer because it is also the way to open a title for reading.
    EXPECT_TRUE(WindowPart<QPushButton>(viewer, "Edytuj")->isEnabled());
    EXPECT_FALSE(viewer->AddTitle());
    bool opened = false;
    // The hook returns true as if it had saved. EditTitle must still return false, since without
    // the edit right the window does not count the answer as a change.
    viewer->Editor() = [&](TDeductionTitle&) { return opened = true; };
    EXPECT_FALSE(viewer->EditTitle()) << "a read-only dialog saves nothing, the window does not reload";
    EXPECT_TRUE(opened);

    auto editor = Window({upView, upAdd, upEdit});
    ASSERT_TRUE(editor->SelectTitle(t.Id));
    EXPECT_TRUE(WindowPart<QPushButton>(editor, "Dodaj")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(editor, "Usuń")->isEnabled()) << "deleting needs its own right";

    auto readOnly = Dialog(t, false);
    EXPECT_EQ(readOnly->StatusText(), QStringLiteral("Tylko podgląd."));
    EXPECT_FALSE(readOnly->StatusIsError());
    EXPECT_EQ(DtButtons(readOnly.get()), QStringList{QStringLiteral("Zamknij")});
    // The explicit element type lets combo boxes, date, text and number editors share one list as
    // plain widgets.
    for (QWidget* control : std::initializer_list<QWidget*>{
             WindowPart<TFilterComboBox>(readOnly, "Pracownik / wykonawca:"), WindowPart<TFilterComboBox>(readOnly, "Rodzaj:"),
             WindowPart<TFilterComboBox>(readOnly, "Zajęcie obejmuje:"), WindowPart<TDateEdit>(readOnly, "Zajęcie doręczono"),
             WindowPart<QLineEdit>(readOnly, "Wierzyciel albo komornik"), WindowPart<QLineEdit>(readOnly, "Sygnatura:"),
             WindowPart<QLineEdit>(readOnly, "Rachunek:"), WindowPart<TNumberEdit>(readOnly, "Kwota zadłużenia (0 - świadczenia bieżące)"),
             WindowPart<TNumberEdit>(readOnly, "Kwota miesięczna (0 - ile się da)"),
             WindowPart<TNumberEdit>(readOnly, "Potrącono przed przejściem do programu"),
             WindowPart<TDateEdit>(readOnly, "Od dnia wypłaty:"), WindowPart<TDateEdit>(readOnly, "Do dnia wypłaty:"),
             WindowPart<TNumberEdit>(readOnly, "Kolejność:")})
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    EXPECT_FALSE(readOnly->Save());

    // The window and the dialog believe in the right, the signed-in user lacks it: nothing is stored.
    SignInWith({QStringLiteral("PAYROLLS:podglad")});
    auto w = Window();
    w->Confirm() = [](const QString&) { return true; };
    ASSERT_TRUE(w->SelectTitle(t.Id));
    EXPECT_FALSE(w->DeleteTitle());
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_FALSE(w->StatusText().isEmpty());
    auto d = Dialog(t);
    WindowPart<QLineEdit>(d, "Wierzyciel albo komornik")->setText(QStringLiteral("Komornik Sądowy Ewa Mazur"));
    EXPECT_FALSE(d->Save());
    EXPECT_TRUE(d->StatusIsError());
    EXPECT_FALSE(d->StatusText().isEmpty());
    TDeductionTitle stored;
    ASSERT_TRUE(Repo.FindDeduction(t.Id, stored));
    EXPECT_EQ(stored.Creditor, t.Creditor);
    // An unchanged version shows that the refused calls did not write the row at all, not even
    // with the same values.
    EXPECT_EQ(stored.Version, t.Version);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM potracenie")), QStringLiteral("1"));
}

// Drives the real modal dialog with key presses, from the add button to the stored title, without
// any of the window's hooks.
TEST_F(DeductionsFormTest, ATitleIsAddedFromTheKeyboard)
{
    auto w = Window();
    w->show();
    // Focus and key events need a window that is really on screen, so nothing is typed before it
    // is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QString dialogTitle, status;
    // Queued before the button is pressed, because the key click that opens the modal dialog does
    // not return until the dialog closes. The steps run inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        auto* d = qobject_cast<TfrmDeduction*>(QApplication::activeModalWidget());
        // With no dialog the title stays empty, and the check after the key press reports it.
        if (!d)
            return;
        dialogTitle = d->TitleText();
        auto* tabs = qobject_cast<QTabWidget*>(WindowPart<TLayoutGroup>(d, "grpTabs")->Content());
        const auto type = [](QWidget* AEditor, const QString& AText) {
            AEditor->setFocus();
            QTest::keyClicks(AEditor, AText);
        };
        type(WindowPart<TFilterComboBox>(d, "Pracownik / wykonawca:"), QStringLiteral("Nowak"));
        // Return accepts the person found by the typed surname.
        QTest::keyClick(WindowPart<TFilterComboBox>(d, "Pracownik / wykonawca:"), Qt::Key_Return);
        WindowPart<TFilterComboBox>(d, "Rodzaj:")->setFocus();
        // The dialog opens on enforcement of other debts; one step up selects alimony, the kind
        // expected in the stored title.
        QTest::keyClick(WindowPart<TFilterComboBox>(d, "Rodzaj:"), Qt::Key_Up);
        // The editor already shows an amount, so it is emptied first to keep the typed digits from
        // joining it.
        WindowPart<TNumberEdit>(d, "Kwota zadłużenia (0 - świadczenia bieżące)")->clear();
        type(WindowPart<TNumberEdit>(d, "Kwota zadłużenia (0 - świadczenia bieżące)"), QStringLiteral("4500"));
        // Ctrl+Tab pressed inside an editor must reach the tab control and turn to the second
        // page.
        QTest::keyClick(WindowPart<TNumberEdit>(d, "Kwota zadłużenia (0 - świadczenia bieżące)"), Qt::Key_Tab, Qt::ControlModifier);
        // Typing into a page that is not shown would prove nothing. Leaving here keeps the dialog
        // open until the safety net closes it, and the missing title then fails the test.
        if (tabs->currentIndex() != 1)
            return;
        type(WindowPart<QLineEdit>(d, "Wierzyciel albo komornik"), QStringLiteral("Komornik Sadowy Jan Kos"));
        type(WindowPart<QLineEdit>(d, "Sygnatura:"), QStringLiteral("KMP 5/25"));
        QTest::keyClick(WindowPart<QLineEdit>(d, "Sygnatura:"), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        WindowPart<TDateEdit>(d, "Od dnia wypłaty:")->clear();
        type(WindowPart<TDateEdit>(d, "Od dnia wypłaty:"), QStringLiteral("01.04.2025"));
        QTest::keyClick(WindowPart<TDateEdit>(d, "Od dnia wypłaty:"), Qt::Key_Return);
        // Still visible after Return means the save was refused. The reason is kept for the check
        // below and the dialog is closed, so the test fails with a message instead of waiting.
        if (d->isVisible()) {
            status = d->StatusText();
            d->reject();
        }
    });
    // Closes any dialog left open after 8 seconds, longer than the 3 seconds allowed for the
    // dialog to appear. The object must live until the key press below returns.
    const auto net = CloseModalsAfter(8000);
    w->FocusControl(WindowPart<QPushButton>(w, "Dodaj"));
    QTest::keyClick(WindowPart<QPushButton>(w, "Dodaj"), Qt::Key_Space);
    EXPECT_EQ(dialogTitle, QStringLiteral("Nowy tytuł potrącenia"));
    // Empty when the dialog closed by itself; otherwise the failure prints the sentence that
    // blocked the save.
    EXPECT_EQ(status, QString());
    ASSERT_EQ(w->Items().size(), 1);
    const TDeductionTitle t = w->Items().first();
    EXPECT_EQ(t.PersonId, Anna);
    EXPECT_EQ(t.Kind, TDeductionKind::dkAlimony);
    EXPECT_EQ(t.Debt, Zl("4500"));
    EXPECT_EQ(t.Creditor, QStringLiteral("Komornik Sadowy Jan Kos"));
    EXPECT_EQ(t.Reference, QStringLiteral("KMP 5/25"));
    EXPECT_EQ(t.DateFrom, EncodeDate(2025, 4, 1));
    EXPECT_EQ(w->SelectedIndex(), 0);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano tytuł potrącenia: Nowak Anna - Egzekucja świadczeń alimentacyjnych - Komornik Sadowy "
                                              "Jan Kos (KMP 5/25)."));
}

// Uses plain TEST, since no store is wanted: both constructors must throw on a null repository
// before any window exists.
TEST(DeductionsFormArguments, AMissingStoreIsRefused)
{
    EXPECT_THROW(TfrmDeductions(nullptr, nullptr, TCompany(), TPayrollAccess()), EArgumentNilException);
    EXPECT_THROW(TfrmDeduction(nullptr, nullptr, TCompany(), TDeductionTitle(), QString(), true), EArgumentNilException);
}

namespace {

// Builds a filled window for the catalog: 0 gives the list of titles, any other value the dialog.
// As a template argument the choice leaves a function without parameters, which is the form passed
// to the macros below.
template <int AKind>
TAppWindowSample DtWindowSample()
{
    // Shared ownership, because the widget points into this store's repository and outlives this
    // function. The sample carries both, which keeps the store alive with its window.
    auto context = std::make_shared<TDeductionsStore>();
    const TDeductionTitle t = context->Title(context->Jan, TDeductionKind::dkEnforcement, "5000");
    std::unique_ptr<QWidget> w;
    if (AKind == 0)
        w = context->Window();
    else
        w = context->Dialog(t);
    return AppWindowSample(std::move(w), context);
}

} // namespace

// Registers the list under its own name, with one title of 5 000 for Jan already in it; the next
// line does the same for the dialog opened on that title.
ARDENO_APP_WINDOW(DeductionsForm, (DtWindowSample<0>));
ARDENO_APP_WINDOW(DeductionForm, (DtWindowSample<1>));
