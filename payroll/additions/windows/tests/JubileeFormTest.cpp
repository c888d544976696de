// The jubilee awards window over a temporary payroll store: thresholds edited in memory and saved together,
// the forecast with its sums and pay months, the employees' next award, awards deleted and refused, the
// rights, and the seniority and award dialogs.

#include "payroll/additions/windows/uJubileeForm.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/additions/windows/tests/WindowGridCells.h"

#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "db/uAppDateText.h"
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
#include "users/uUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Expected sums are written as decimal text, so "4907.41" becomes exact money without passing
// through a double.
Currency Money(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

TDateTime Day(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

// Sets the user name and the payroll rights that the window will believe. The store checks the
// signed-in user instead, which SignInWith changes.
TPayrollAccess JbAccess(TUserPermissions ARights)
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("płace");
    a.Payrolls = ARights;
    return a;
}

const TUserPermissions JbAll{upView, upAdd, upEdit, upDelete};
// Viewing alone, for opening the window without the right to change anything.
const TUserPermissions JbView{upView};
// The window's day: Nowak reaches 20 years on 28 February, Lis's 30 years passed on 30 November.
const TDateTime JbToday = EncodeDate(2026, 1, 15);

struct TJubileeWindowStore : TPayrollStoreTest {
    // Prepares the people, contracts and rates in the constructor, because JbWindowSample creates
    // this store outside a test run, where SetUp would not be called.
    TJubileeWindowStore()
    {
        RegisterPayrollAdditions();
        Repo.Companies().FindById(Company, CompanyRecord);
        // The first element names std::pair, which fixes the type of the list; the others can then
        // be plain braces. Together the payer's rates make 20.48 %, so if they were charged on
        // Lis's award of 5000 the employer's cost would be 1024.00 and not the expected zero.
        for (const auto& [code, value] : {std::pair{"ZUS_EMERYTALNA_PLATNIK", "9.76"}, {"ZUS_RENTOWA_PLATNIK", "6.5"},
                                          {"ZUS_WYPADKOWA", "1.67"}, {"ZUS_FP_FS", "2.45"}, {"ZUS_FGSP", "0.1"}})
            Rates->Values[QString::fromLatin1(code)] = Money(value);
        Nowak = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        Lis = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
        // Twenty years counted from 1 March 2006 are complete on 28 February 2026, 44 days after
        // JbToday.
        NowakContract = Contract(Nowak, Day(2006, 3, 1), "6543.21");
        // Thirty years from 1 December 1995 were complete on 30 November 2025, so Lis's award is
        // already overdue on the window's day.
        LisContract = Contract(Lis, Day(1995, 12, 1), "3333.33");
    }
    // Takes back the registration made in the constructor, before the base class's store is
    // destroyed.
    ~TJubileeWindowStore() override { UnregisterPayrollAdditions(); }
    // Overrides GoogleTest's pure virtual method so that the store can be created without a test.
    void TestBody() override {}

    // Saves an employment contract through the repository and returns the id that saving puts into
    // the record. The start date matters most here, since seniority and the day of the right are
    // counted from it.
    qint32 Contract(qint32 APerson, TDateTime AStart, const char* ASalary)
    {
        TEmploymentContract c = NewEmploymentContract(Company, APerson, AStart);
        // The counter is raised before use, so the constructor's two contracts are UP/1 and UP/2
        // and each later one gets a new number.
        c.Number = QStringLiteral("UP/%1").arg(++FContracts);
        c.Position = QStringLiteral("Specjalista");
        c.MonthlySalary = Money(ASalary);
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c.Id;
    }

    // Writes to the store past the window. To be seen, it must come before Window() or be followed
    // by LoadAll.
    void Thresholds(const TJubileeThresholds& AThresholds) { Bonus.SaveJubileeThresholds(Company, AThresholds, QStringLiteral("anna")); }

    // Stores a finished award of 5000 without consulting the thresholds, so it can have years that
    // are not among them, such as 25. With APayroll left at 0 no particular list is named, only
    // the pay month.
    TJubileeAward Award(qint32 APerson, int AYears, int AYear, int AMonth, qint32 APayroll = 0)
    {
        TJubileeAward a;
        a.CompanyId = Company;
        a.PersonId = APerson;
        a.Years = AYears;
        a.RightDate = Day(AYear, AMonth, 1);
        a.Percent = Money("100");
        a.BaseSalary = Money("5000");
        a.Amount = Money("5000");
        a.PayYear = AYear;
        a.PayMonth = AMonth;
        a.PayrollId = APayroll;
        Bonus.SaveJubileeAward(a, QStringLiteral("anna"));
        // Saving fills in the id of this record, which the tests later use to find the award in
        // the grid.
        return a;
    }

    // Creates a draft list. The returned record holds the id, number and payment date that the
    // tests compare with the window's texts.
    TPayroll List(int AYear, int AMonth)
    {
        TPayroll p = Repo.NewPayroll(Company, AYear, AMonth);
        Repo.SavePayroll(p, QStringLiteral("anna"));
        return p;
    }

    // Opens the window without an explicit load, since its constructor already fills the lists.
    // Thresholds and awards must therefore be stored before this call. The callback captures this
    // store, so the window must not outlive it.
    std::unique_ptr<TfrmJubilee> Window(TUserPermissions ARights = JbAll, TDateTime AToday = JbToday)
    {
        auto w = std::make_unique<TfrmJubilee>(nullptr, &Repo, CompanyRecord, JbAccess(ARights), AToday);
        w->Confirm() = [this](const QString& AQuestion) {
            Questions << AQuestion;
            // Agree is read when the question is asked, so one window can be answered first with
            // no and then with yes.
            return Agree;
        };
        return w;
    }

    using TPayrollStoreTest::Company;
    using TPayrollStoreTest::Repo;
    // A repository of the tests' own, separate from the one the window creates over the same Repo.
    // Reading through it shows what was stored and not what the window remembers.
    TPayrollBonusRepository Bonus{&Repo};
    TCompany CompanyRecord;
    qint32 Nowak = 0, Lis = 0, NowakContract = 0, LisContract = 0;
    QStringList Questions;
    bool Agree = true;

private:
    // Its initial value is set before the constructor's body runs, which already calls Contract.
    int FContracts = 0;
};

class JubileeFormTest : public TJubileeWindowStore {};

// Turns the thresholds into one line, such as "20/75 25/120.5". The order is kept, so comparing
// the text checks the sorting along with the values; whole percents print without decimals.
QString ThresholdsText(const TJubileeThresholds& A)
{
    QStringList parts;
    for (const TJubileeThreshold& t : A)
        parts << QStringLiteral("%1/%2").arg(t.Years).arg(t.Percent.ToDouble());
    return parts.join(u' ');
}

} // namespace

// Separates the list on screen from the stored one: edits and the example change only the former
// until SaveThresholds succeeds.
TEST_F(JubileeFormTest, ThresholdsChangeOnScreenAndReachTheStoreOnlyWhenSaved)
{
    // A stored list that differs from the example, so that the refresh below has something
    // recognisable to bring back.
    Thresholds({{25, Money("100")}});
    auto w = Window();
    EXPECT_EQ(w->SubtitleText(), CompanyRecord.ShortName + QStringLiteral(" (NIP ") + CompanyRecord.NipText() + u')');
    EXPECT_EQ(WindowPart<TLayoutGroup>(w, "grpTabs")->findChild<QTabWidget*>()->tabText(0), QStringLiteral("Prognoza (2 miesiące)"));

    w->UseExample();
    EXPECT_EQ(ThresholdsText(w->Thresholds()), QStringLiteral("20/75 25/100 30/150 35/200 40/300 45/400"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Wpisano progi z przykładu samorządowego - sprawdź je z regulaminem i zapisz."));
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(w, "Lata stażu")), 6);
    // LoadAll drops the unsaved edits: the six thresholds of the example give way to the stored
    // 25/100.
    w->LoadAll();
    EXPECT_EQ(ThresholdsText(w->Thresholds()), QStringLiteral("25/100")) << "a refresh brings back the stored list";

    // Years already listed replace the percent; the list stays sorted; no years or no percent is refused.
    w->SetThreshold(20, Money("75"));
    // 25 is already listed, so its 100 % becomes 120.5 % and no second row appears. The new 20 is
    // placed before it.
    w->SetThreshold(25, Money("120.5"));
    EXPECT_EQ(ThresholdsText(w->Thresholds()), QStringLiteral("20/75 25/120.5"));
    // In each case just one of the two fields is zero or empty while the other is valid, so each
    // field is shown to be required by itself.
    const struct {
        const char* Years;
        const char* Percent;
    } refused[] = {{"0", "75"}, {"", "75"}, {"30", "0"}, {"30", ""}};
    for (const auto& c : refused) {
        // Cleared in each round, so that the message checked cannot be left over from the previous
        // case.
        w->SetStatus(QString());
        WindowPart<TNumberEdit>(w, "Lata stażu")->setText(QString::fromLatin1(c.Years));
        WindowPart<TNumberEdit>(w, "% wynagrodzenia:")->setText(QString::fromLatin1(c.Percent));
        w->AddOrChangeThreshold();
        EXPECT_EQ(w->StatusText(), QStringLiteral("Podaj lata stażu i procent wynagrodzenia progu.")) << c.Years << '/' << c.Percent;
        EXPECT_TRUE(w->StatusIsError());
    }
    // Removing years that are not listed has no effect; the next call removes the real 25 and
    // leaves 20/75.
    w->RemoveThreshold(99);
    w->RemoveThreshold(25);
    EXPECT_EQ(ThresholdsText(w->Thresholds()), QStringLiteral("20/75"));

    // The allowances setting has no save of its own: it is stored by the same SaveThresholds call.
    WindowPart<QCheckBox>(w, "chkWithAllowances")->setChecked(true);
    ASSERT_TRUE(w->SaveThresholds());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano progi nagród jubileuszowych: 1."));
    EXPECT_EQ(ThresholdsText(Bonus.GetJubileeThresholds(Company)), QStringLiteral("20/75"));
    EXPECT_TRUE(Bonus.GetJubileeWithAllowances(Company));
}

// The thresholds are stored first and the setting follows only if they were accepted, so a refusal
// must leave both as they were.
TEST_F(JubileeFormTest, ARefusedSaveKeepsTheListAndLeavesTheSettingAlone)
{
    auto w = Window();
    w->SetThreshold(20, Money("75"));
    // Entries like 20/75 are accepted in other tests, so it is the 80 years that the store turns
    // down here, and with it the whole list.
    w->SetThreshold(80, Money("100"));
    WindowPart<QCheckBox>(w, "chkWithAllowances")->setChecked(true);
    EXPECT_FALSE(w->SaveThresholds());
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_FALSE(w->StatusText().isEmpty());
    EXPECT_EQ(ThresholdsText(w->Thresholds()), QStringLiteral("20/75 80/100")) << "the unsaved list stays on screen";
    // Not even the acceptable 20/75 was stored: the list is saved as a whole or not at all.
    EXPECT_TRUE(Bonus.GetJubileeThresholds(Company).isEmpty());
    EXPECT_FALSE(Bonus.GetJubileeWithAllowances(Company)) << "the setting goes only with saved thresholds";

    // A user the store refuses, while the window was opened with the right: the refusal reaches the status line.
    SignInWith({QStringLiteral("PAYROLLS:podglad")});
    // With the 80 removed the list itself is acceptable, so this second refusal can only come from
    // the user's missing right.
    w->RemoveThreshold(80);
    EXPECT_FALSE(w->SaveThresholds());
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_TRUE(Bonus.GetJubileeThresholds(Company).isEmpty());
}

// Covers the two reasons for an empty forecast, which have different texts: no thresholds at all,
// and thresholds that nobody reaches in time.
TEST_F(JubileeFormTest, WithoutThresholdsNothingIsForecastAndNoNextAwardShown)
{
    auto w = Window();
    EXPECT_TRUE(w->Forecast().isEmpty());
    EXPECT_EQ(WindowPart<QLabel>(w, "lblForecastSummary")->text(),
              QStringLiteral("Brak progów nagród jubileuszowych - wpisz je w zakładce „Progi” (regulamin wynagradzania)."));
    // The employees are still listed without thresholds; only the column with the next award stays
    // empty.
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(w, "Staż u płatnika od (wpisany)")), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Staż u płatnika od (wpisany)"), i, 5), QString()) << i;

    // Lis, who has the longer service, reaches 40 years only in 2035, far beyond the forecast's
    // end on 15 March 2026, two months after JbToday.
    Thresholds({{40, Money("300")}});
    w->LoadAll();
    EXPECT_EQ(WindowPart<QLabel>(w, "lblForecastSummary")->text(), QStringLiteral("Brak nagród z prawem do 15.03.2026."));
}

// Follows one award through its whole path: calculated in the forecast, offered to the editor,
// saved by the dialog, and then gone from the forecast with the next threshold shown in its place.
TEST_F(JubileeFormTest, TheForecastSumsItsRowsAndProposesThePayMonth)
{
    // Given in falling order on purpose; the result must not depend on it. Lis also passed 20
    // years long ago, yet appears once, for 30 years.
    Thresholds({{30, Money("150")}, {20, Money("75")}});
    auto w = Window();
    ASSERT_EQ(w->Forecast().size(), 2);
    TGridTableView* v = WindowPart<TGridTableView>(w, "Lp.");
    // Lis: 3 333,33 x 150 % = 4 999,995, to 5 000,00; overdue. Nowak: 6 543,21 x 75 % = 4 907,4075, to 4 907,41.
    // A jubilee award bears no payer's contributions, FP or FGŚP: the employer's cost adds nothing.
    const struct {
        const char* Name;
        const char* Amount;
        const char* Cost;
        // These texts contain Polish letters that Latin-1 cannot hold, so they are UTF-16
        // literals, while the plain ASCII columns stay as char.
        const char16_t* State;
    } rows[] = {
        {"Lis Jan", "5000", "0", u"termin minął - do wypłaty"},
        {"Nowak Anna", "4907.41", "0", u"za 44 dni"},
    };
    // The 44 days are the 16 left in January after the 15th plus 28 in February.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i].Name);
        EXPECT_EQ(GridText(v, i, 1), QString::fromLatin1(rows[i].Name));
        EXPECT_EQ(GetGridValue(v, i, 7).value<Currency>(), Money(rows[i].Amount));
        EXPECT_EQ(GetGridValue(v, i, 8).value<Currency>(), Money(rows[i].Cost));
        EXPECT_EQ(GridText(v, i, 9), QString::fromUtf16(rows[i].State));
    }
    // 5000.00 + 4907.41 = 9907.41, and with a cost of zero the total is the same.
    EXPECT_EQ(WindowPart<QLabel>(w, "lblForecastSummary")->text(),
              QStringLiteral("Nagrody do wypłaty (do 15.03.2026 i zaległe): 2, kwota szacunkowa 9 907,41 zł, koszt pracodawcy (składki, FP, "
                             "FGŚP) 0,00 zł, razem 9 907,41 zł."));
    // The row is found by the person's id, so the check does not depend on how the employees are
    // sorted.
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Staż u płatnika od (wpisany)"),
                       GridRowOfId(WindowPart<TGridTableView>(w, "Staż u płatnika od (wpisany)"), Nowak), 5),
              QStringLiteral("za 20 lat - 28.02.2026"));

    // Each row proposes its month: the overdue one the window's, the future one that of its right day. The
    // search filters the grid; the hidden row number still finds the row.
    QList<TJubileeAward> offered;
    // Stands in for the award dialog: it keeps a copy of what the window proposes and returns
    // false, as if the user had cancelled.
    w->AwardEditor() = [&](TJubileeAward& A) {
        offered << A;
        return false;
    };
    // A marker text. If it is still there after the cancelled payouts, the window wrote nothing to
    // the status line.
    w->SetStatus(QStringLiteral("przed"));
    // Sorting and filtering make the displayed row 0 differ from the forecast's own order. An
    // award taken by the visible index would then belong to the wrong person.
    WindowPart<TGridTableView>(w, "Lp.")->Column(1)->SetSortOrder(TGridSortOrder::Descending);
    for (const char* name : {"Nowak", "Lis"}) {
        w->GridSearch()->SetSearchText(QString::fromLatin1(name));
        // Setting the text alone is not relied on: the filter is applied here at once, so the row
        // count on the next line is already the filtered one.
        w->GridSearch()->Apply();
        ASSERT_EQ(WindowPart<TGridTableView>(w, "Lp.")->DisplayRowCount(), 1) << name;
        WindowPart<TGridTableView>(w, "Lp.")->SetFocusedRow(0);
        EXPECT_FALSE(w->PayForecast());
    }
    ASSERT_EQ(offered.size(), 2);
    // Nowak's right falls on 28 February 2026, so February is proposed. Lis's month has passed, so
    // he gets January, the month of JbToday.
    EXPECT_EQ(QStringLiteral("%1 %2/%3").arg(offered[0].PersonName).arg(offered[0].PayYear).arg(offered[0].PayMonth), QStringLiteral("Nowak Anna 2026/2"));
    EXPECT_EQ(offered[0].Amount, Money("4907.41"));
    // A zero id marks a proposal that has not been stored yet.
    EXPECT_EQ(offered[0].Id, 0);
    EXPECT_EQ(QStringLiteral("%1 %2/%3").arg(offered[1].PersonName).arg(offered[1].PayYear).arg(offered[1].PayMonth), QStringLiteral("Lis Jan 2026/1"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("przed")) << "nothing saved, nothing said";

    // Saved through the real dialog: the row leaves the forecast, the employee's next award is the next threshold.
    w->GridSearch()->SetSearchText(QStringLiteral("Nowak"));
    w->GridSearch()->Apply();
    WindowPart<TGridTableView>(w, "Lp.")->SetFocusedRow(0);
    // Uses the real dialog's Save without showing it. The saved record is copied back into A, and
    // true tells the window that something was stored.
    w->AwardEditor() = [&](TJubileeAward& A) {
        TfrmJubileeAward dialog(nullptr, &w->Bonuses(), CompanyRecord, A, QStringLiteral("płace"), true);
        if (!dialog.Save())
            return false;
        A = dialog.Record();
        return true;
    };
    ASSERT_TRUE(w->PayForecast());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano nagrodę jubileuszową: Nowak Anna - 20 lat, lista płac za luty 2026."));
    EXPECT_EQ(w->Forecast().size(), 1);
    ASSERT_EQ(w->Awards().size(), 1);
    EXPECT_EQ(w->Awards().first().Amount, Money("4907.41"));
    // The 20-year award is now recorded, so the 30-year one is next. Its day is the last before 1
    // March 2036, and as 2036 is a leap year that is 29 February.
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Staż u płatnika od (wpisany)"),
                       GridRowOfId(WindowPart<TGridTableView>(w, "Staż u płatnika od (wpisany)"), Nowak), 5),
              QStringLiteral("za 30 lat - 29.02.2036"));
}

// Goes through the three ways a deletion can fail - no row, the answer no, and an approved list -
// and the one in which it succeeds.
TEST_F(JubileeFormTest, AwardsAreDeletedAfterTheQuestionAndStayOnApprovedLists)
{
    Thresholds({{20, Money("75")}});
    const TPayroll june = List(2025, 6);
    // The order matters: Lis is put on the June list, the award joins it while it is a draft, and
    // the approval comes last and locks it.
    Repo.AddItem(june.Id, LisContract, QStringLiteral("anna"));
    const TJubileeAward approved = Award(Lis, 25, 2025, 6);
    Repo.ApprovePayroll(june.Id, QStringLiteral("anna"));
    const TJubileeAward open = Award(Nowak, 25, 2026, 3);
    auto w = Window();
    ASSERT_EQ(w->Awards().size(), 2);

    EXPECT_FALSE(w->DeleteAward()) << "no row focused";
    LocateGridRow(WindowPart<TGridTableView>(w, "Kwota"), open.Id, 0);
    Agree = false;
    EXPECT_FALSE(w->DeleteAward());
    // A single question in the list also proves that the earlier call without a focused row did
    // not ask.
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Usunąć nagrodę jubileuszową: Nowak Anna - 25 lat?")});
    Agree = true;
    ASSERT_TRUE(w->DeleteAward());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto nagrodę jubileuszową."));
    ASSERT_EQ(w->Awards().size(), 1);

    LocateGridRow(WindowPart<TGridTableView>(w, "Kwota"), approved.Id, 0);
    // After the deletion only the approved award is left, so it is in row 0. It was saved without
    // a list id, yet it shows June's list, where Lis has his item.
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Kwota"), 0, 8), QStringLiteral("na liście %1 (zatwierdzona)").arg(june.Number));
    // Agree is true at this point, so the refusal comes from the store and not from the answer.
    EXPECT_FALSE(w->DeleteAward());
    EXPECT_EQ(w->StatusText(),
              QStringLiteral("Nagroda jubileuszowa jest na zatwierdzonej liście płac %1 - najpierw cofnij zatwierdzenie listy.").arg(june.Number));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(Bonus.GetJubileeAwards(Company, 0).size(), 1);
}

// Checks that missing rights stop each action itself and not merely its button, while an award can
// still be opened for reading.
TEST_F(JubileeFormTest, WithoutTheRightNothingChangesAndAwardsOpenReadOnly)
{
    Thresholds({{20, Money("75")}, {30, Money("150")}});
    // Stored before SignInWith, because afterwards the store would refuse the write.
    const TJubileeAward stored = Award(Nowak, 25, 2026, 3);
    SignInWith({QStringLiteral("PAYROLLS:podglad")});
    auto w = Window(JbView);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    EXPECT_FALSE(w->StatusIsError());
    WindowPart<TGridTableView>(w, "Lp.")->SetFocusedRow(0);
    EXPECT_FALSE(WindowPart<QPushButton>(w, "Wypłać na liście płac...")->isEnabled());
    WindowPart<TGridTableView>(w, "Lp.")->Table()->setFocus();
    // Enter in the grid reaches the payout without passing through the disabled button, so the
    // action has to refuse by itself.
    QTest::keyClick(WindowPart<TGridTableView>(w, "Lp.")->Table(), Qt::Key_Return);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zaznacz nagrodę w prognozie."));
    EXPECT_TRUE(w->StatusIsError());

    LocateGridRow(WindowPart<TGridTableView>(w, "Kwota"), stored.Id, 0);
    // Editing stays available without the right because it opens the award for reading; deleting
    // does not.
    EXPECT_TRUE(WindowPart<QPushButton>(w, "Edytuj")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(w, "btnDeleteAward")->isEnabled());
    EXPECT_FALSE(w->DeleteAward());
    EXPECT_TRUE(Questions.isEmpty());

    // The default editor opens the award read-only: only "Zamknij", every control disabled.
    QStringList footer;
    // Starts as true so that the check fails if the dialog never opens and the value is never
    // read.
    bool anyEnabled = true;
    // Queued before EditAward, which blocks in the dialog's own event loop. The timer fires inside
    // that loop, waits up to three seconds for the dialog, reads it and closes it.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        auto* d = qobject_cast<TfrmJubileeAward*>(QApplication::activeModalWidget());
        if (!d)
            return;
        footer = WindowButtonTexts(d);
        anyEnabled = WindowPart<TFilterComboBox>(d, "Próg stażu")->isEnabled() ||
                     WindowPart<TNumberEdit>(d, "Kwota nagrody:")->isEnabled() || WindowPart<TFilterComboBox>(d, "Lista:")->isEnabled() ||
                     WindowPart<QPlainTextEdit>(d, "Uwagi:")->isEnabled();
        // Ends the dialog, and with it the EditAward call that is waiting below.
        d->reject();
    });
    // Closes leftover dialogs after eight seconds, so a step that goes wrong cannot leave the test
    // hanging. The result is held in a variable until the test ends.
    const auto net = CloseModalsAfter(8000);
    EXPECT_FALSE(w->EditAward());
    EXPECT_EQ(footer, QStringList{QStringLiteral("Zamknij")});
    EXPECT_FALSE(anyEnabled);

    // On screen the thresholds still change; saving does nothing.
    EXPECT_FALSE(WindowPart<TNumberEdit>(w, "Lata stażu")->isEnabled());
    // Filling in the example touches only the list in memory and needs no right; saving does, so
    // the store keeps its two thresholds.
    w->UseExample();
    EXPECT_EQ(w->Thresholds().size(), 6);
    EXPECT_FALSE(w->SaveThresholds());
    EXPECT_EQ(Bonus.GetJubileeThresholds(Company).size(), 2);
}

// Tests the calculation inside the dialog and its order of priority: a typed amount replaces the
// calculated one until the base, the percent or the threshold changes.
TEST_F(JubileeFormTest, TheAwardDialogComputesTheAmountToTheGrosz)
{
    Thresholds({{20, Money("75")}, {30, Money("150")}});
    // A new award with a person but no years, which is why no threshold is selected at first.
    TJubileeAward a;
    a.CompanyId = Company;
    a.PersonId = Nowak;
    a.PersonName = QStringLiteral("Nowak Anna");
    TfrmJubileeAward d(nullptr, &Bonus, CompanyRecord, a, QStringLiteral("płace"), true);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Próg stażu")->currentIndex(), -1);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Próg stażu")->itemText(1), QStringLiteral("30 lat (150%)"));
    // Base times percent over 100, to the grosz, halves away from zero.
    const struct {
        const char* Base;
        const char* Percent;
        const char* Amount;
    } cases[] = {
        {"6543.21", "75", "4907.41"},
        {"3333.33", "150", "5000"},
        {"1000.01", "50", "500.01"},
        {"1000.03", "50", "500.02"},
    };
    // 1000.01 x 50 % is 500.005 and must give 500.01; rounding halves to the even digit would give
    // 500.00. 3333.33 x 150 % is 4999.995 and carries over to 5000.00.
    for (const auto& c : cases) {
        WindowPart<TNumberEdit>(&d, "Wynagrodzenie miesięczne:")->SetValue(Money(c.Base).ToDouble());
        WindowPart<TNumberEdit>(&d, "% wynagrodzenia:")->SetValue(Money(c.Percent).ToDouble());
        EXPECT_EQ(d.ReadAward().Amount, Money(c.Amount)) << c.Base << " x " << c.Percent;
    }

    // A typed amount stays until the percent or the base changes.
    WindowPart<TNumberEdit>(&d, "Kwota nagrody:")->setText(QStringLiteral("4 000,00"));
    EXPECT_EQ(d.ReadAward().Amount, Money("4000"));
    // The base is still 1000.03 from the last case, so 100 % of it replaces the typed 4000 with
    // 1000.03.
    WindowPart<TNumberEdit>(&d, "% wynagrodzenia:")->SetValue(100.0);
    EXPECT_EQ(d.ReadAward().Amount, Money("1000.03"));

    // A threshold refills the right day, the percent, the base and the amount.
    WindowPart<TFilterComboBox>(&d, "Próg stażu")->setCurrentIndex(0);
    // The day and the base now come from Nowak's contract: the start in March 2006 gives 28
    // February 2026, and the salary of 6543.21 replaces the base typed earlier.
    const TJubileeAward read = d.ReadAward();
    EXPECT_EQ(read.Years, 20);
    EXPECT_EQ(read.RightDate, Day(2026, 2, 28));
    EXPECT_EQ(read.Percent, Money("75"));
    EXPECT_EQ(read.BaseSalary, Money("6543.21"));
    EXPECT_EQ(read.Amount, Money("4907.41"));
}

// An employee without a contract offers neither a day nor a salary to refill from. Choosing a
// threshold must then clear the day but not wipe out the base.
TEST_F(JubileeFormTest, WithoutARightDayTheBaseStaysAndTheAmountFollowsThePercent)
{
    Thresholds({{20, Money("75")}});
    TJubileeAward a;
    a.CompanyId = Company;
    a.PersonId = AddPerson(QStringLiteral("Bez"), QStringLiteral("Umowy"));
    a.Years = 25; // no longer among the thresholds
    // The award starts with a day of its own, so the empty day expected below shows that it was
    // cleared and not merely missing from the start.
    a.RightDate = Day(2025, 5, 1);
    a.BaseSalary = Money("4000");
    a.Percent = Money("100");
    a.Amount = Money("4000");
    TfrmJubileeAward d(nullptr, &Bonus, CompanyRecord, a, QStringLiteral("płace"), true);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Próg stażu")->currentIndex(), -1);
    EXPECT_EQ(d.ReadAward().Years, 25) << "an award whose years left the thresholds keeps them";
    // The percent falls from 100 to 75 while the base stays at 4000, so the amount becomes 3000.
    WindowPart<TFilterComboBox>(&d, "Próg stażu")->setCurrentIndex(0);
    const TJubileeAward read = d.ReadAward();
    EXPECT_EQ(read.RightDate, TDateTime(0));
    EXPECT_EQ(read.BaseSalary, Money("4000"));
    EXPECT_EQ(read.Amount, Money("3000"));
}

// Checks what the choice of a list contains, how it follows the pay month, and that an incomplete
// award is not saved.
TEST_F(JubileeFormTest, OnlyDraftListsOfTheMonthAreOffered)
{
    const TPayroll feb = List(2026, 2);
    // A second list in the same month, approved below, so that February holds one list to offer
    // and one to leave out.
    const TPayroll febApproved = List(2026, 2);
    Repo.AddItem(febApproved.Id, NowakContract, QStringLiteral("anna"));
    Repo.ApprovePayroll(febApproved.Id, QStringLiteral("anna"));
    const TPayroll mar = List(2026, 3);
    TJubileeAward a;
    a.CompanyId = Company;
    a.PersonId = Nowak;
    a.PayYear = 2026;
    a.PayMonth = 2;
    // The award already names the February draft, and the dialog must select it when it opens.
    a.PayrollId = feb.Id;
    TfrmJubileeAward d(nullptr, &Bonus, CompanyRecord, a, QStringLiteral("płace"), true);
    QStringList items;
    for (int i = 0; i < WindowPart<TFilterComboBox>(&d, "Lista:")->count(); ++i)
        items << WindowPart<TFilterComboBox>(&d, "Lista:")->itemText(i);
    // Entry 0 leaves the choice of the list to the store; the month's drafts follow it. The
    // approved February list is missing.
    EXPECT_EQ(items, (QStringList{QStringLiteral("pierwsza lista płac za miesiąc z pracownikiem"),
                                  QStringLiteral("%1 (wypłata %2)").arg(feb.Number, DateToText(feb.PaymentDate))}));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Lista:")->currentIndex(), 1);
    EXPECT_EQ(d.ReadAward().PayrollId, feb.Id);
    // The months are indexed from zero, so 2 is March, and the lists are read again for that
    // month.
    WindowPart<TFilterComboBox>(&d, "cmbPayMonth")->setCurrentIndex(2);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Lista:")->count(), 2);
    // Only the beginning of the text is compared, because the payment date follows the number.
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Lista:")->itemText(1).left(mar.Number.size()), mar.Number);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Lista:")->currentIndex(), 0) << "the stored list belongs to another month";
    // Zero stands for no particular list, as it does in an award saved without one.
    EXPECT_EQ(d.ReadAward().PayrollId, 0);

    // Validation and the store's refusals stay in the dialog.
    EXPECT_FALSE(d.Save());
    // The award has no years, so the save stops at the dialog's own check and explains it in the
    // status line.
    EXPECT_EQ(d.StatusText(), QStringLiteral("Podaj próg nagrody (lata stażu)."));
    EXPECT_TRUE(d.StatusIsError());
}

// The dialog has two kinds of data: periods of earlier work, added and deleted in the store at
// once, and the start day, which waits for Save.
TEST_F(JubileeFormTest, TheSeniorityDialogWritesPeriodsAtOnceAndTheStartOnSave)
{
    // With more than 22 years of service at the end, Nowak has already passed the 20-year
    // threshold, so only the 40-year one is left to appear in the summary.
    Thresholds({{20, Money("75")}, {40, Money("300")}});
    TfrmSeniority d(nullptr, &Bonus, Company, Nowak, QStringLiteral("Nowak Anna"), QStringLiteral("płace"), true, true, JbToday);
    EXPECT_EQ(d.SubtitleText(), QStringLiteral("Nowak Anna"));
    // Fills the three editors and adds the period, with the status cleared first so that each
    // message belongs to its own attempt.
    const auto add = [&](TDateTime AFrom, TDateTime ATo, const QString& AEmployer) {
        d.SetStatus(QString());
        SetDateEditValue(WindowPart<TDateEdit>(&d, "Od:"), AFrom);
        SetDateEditValue(WindowPart<TDateEdit>(&d, "Do:"), ATo);
        WindowPart<QLineEdit>(&d, "Pracodawca:")->setText(AEmployer);
        return d.AddPeriod();
    };
    // A zero date is an empty editor. The cases are a missing end, a missing start, and an end one
    // day before the start.
    const struct {
        TDateTime From, To;
        const char16_t* Message;
    } refused[] = {
        {Day(2000, 1, 1), 0, u"Podaj pierwszy i ostatni dzień wcześniejszego zatrudnienia."},
        {0, Day(2000, 1, 1), u"Podaj pierwszy i ostatni dzień wcześniejszego zatrudnienia."},
        {Day(2000, 1, 2), Day(2000, 1, 1), u"Koniec okresu zatrudnienia jest wcześniejszy niż początek."},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(add(c.From, c.To, QStringLiteral("Huta")));
        EXPECT_EQ(d.StatusText(), QString::fromUtf16(c.Message));
        EXPECT_EQ(WindowPart<QLineEdit>(&d, "Pracodawca:")->text(), QStringLiteral("Huta")) << "the editors keep what was typed";
    }
    // Read from the store: none of the refused attempts left a period behind.
    EXPECT_TRUE(Bonus.GetSeniorityPeriods(Company, Nowak).isEmpty());

    // A one-day period; two overlapping ones listed each with its own length, the overlap counted once.
    ASSERT_TRUE(add(Day(1990, 5, 5), Day(1990, 5, 5), QStringLiteral("Poczta")));
    EXPECT_EQ(d.StatusText(), QStringLiteral("Dodano okres zatrudnienia."));
    // The employer is emptied only after a successful addition, ready for the next period.
    EXPECT_EQ(WindowPart<QLineEdit>(&d, "Pracodawca:")->text(), QString());
    ASSERT_TRUE(add(Day(2000, 1, 1), Day(2001, 12, 31), QStringLiteral("Huta")));
    // The year 2001 belongs to both this period and the one before. Each shows its full two years
    // in the grid, but together they add three years to the total, not four.
    ASSERT_TRUE(add(Day(2001, 1, 1), Day(2002, 12, 31), QStringLiteral("Kopalnia")));
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(&d, "Od")), 3);
    // The first and the last day both count, so a period that starts and ends on the same day is
    // one day long.
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(&d, "Od"), 0, 4), QStringLiteral("0 lat 0 mies. 1 dzień"));
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(&d, "Od"), 1, 4), QStringLiteral("2 lata 0 mies. 0 dni"));
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(&d, "Od"), 2, 4), QStringLiteral("2 lata 0 mies. 0 dni"));
    // 1 day + 3 years (2000-2002) + 19 years 10 months 15 days from March 2006.
    EXPECT_EQ(d.SummaryLabel()->text(),
              QStringLiteral("Staż na dziś: 22 lata 10 mies. 16 dni. Kolejne nagrody: za 40 lat - %1. Okresy nakładające się liczone raz; dni "
                             "ponad 30 - miesiąc, miesiące ponad 12 - rok.")
                  .arg(DateToText(Bonus.JubileeRightDate(Nowak, 40, JbToday))));

    d.SetStatus(QString());
    // Without a focused row the deletion stops silently, and the cleared status stays empty.
    EXPECT_FALSE(d.DeletePeriod()) << "no row focused";
    EXPECT_EQ(d.StatusText(), QString());
    // Row 0 is the one-day period, the earliest by date. It is gone from the store right after
    // DeletePeriod, before Save is called.
    WindowPart<TGridTableView>(&d, "Od")->SetFocusedRow(0);
    ASSERT_TRUE(d.DeletePeriod());
    EXPECT_EQ(d.StatusText(), QStringLiteral("Usunięto okres zatrudnienia."));
    EXPECT_EQ(Bonus.GetSeniorityPeriods(Company, Nowak).size(), 2);

    // The start day only on "Zapisz".
    SetDateEditValue(WindowPart<TDateEdit>(&d, "Staż u tego płatnika od (puste - z umów o pracę w programie):"), Day(2005, 3, 1));
    // The editor already shows the new day, but the store still returns zero, meaning that no
    // start day is stored.
    EXPECT_EQ(Bonus.GetSeniorityStart(Nowak), TDateTime(0));
    ASSERT_TRUE(d.Save());
    EXPECT_EQ(Bonus.GetSeniorityStart(Nowak), Day(2005, 3, 1));
}

// Unlike in the main window, the two period buttons stay enabled here, so their actions must do
// nothing when the dialog is read-only.
TEST_F(JubileeFormTest, AReadOnlySeniorityDialogOnlyCloses)
{
    TSeniorityPeriod p;
    p.CompanyId = Company;
    p.PersonId = Nowak;
    p.DateFrom = Day(2000, 1, 1);
    p.DateTo = Day(2000, 12, 31);
    // One stored period gives the delete button something to remove; a count that stays at 1 rules
    // out both the addition and the deletion.
    Bonus.SaveSeniorityPeriod(p, QStringLiteral("anna"));
    TfrmSeniority d(nullptr, &Bonus, Company, Nowak, QStringLiteral("Nowak Anna"), QStringLiteral("płace"), false, false, JbToday);
    QStringList footer = WindowButtonTexts(&d);
    // WindowButtonTexts returns the period buttons as well, so they are taken out before the
    // footer is compared.
    footer.removeAll(QStringLiteral("Dodaj okres"));
    footer.removeAll(QStringLiteral("Usuń okres"));
    EXPECT_EQ(footer, QStringList{QStringLiteral("Zamknij")});
    EXPECT_EQ(d.StatusText(), QStringLiteral("Tylko podgląd."));
    EXPECT_FALSE(WindowPart<TDateEdit>(&d, "Staż u tego płatnika od (puste - z umów o pracę w programie):")->isEnabled());
    EXPECT_FALSE(WindowPart<TDateEdit>(&d, "Od:")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(&d, "Dodaj okres")->isEnabled());
    // The editors are disabled for the user but can still be filled from code. With two valid
    // dates the addition can only be stopped by the read-only state.
    SetDateEditValue(WindowPart<TDateEdit>(&d, "Od:"), Day(2001, 1, 1));
    SetDateEditValue(WindowPart<TDateEdit>(&d, "Do:"), Day(2001, 2, 1));
    WindowPart<QPushButton>(&d, "Dodaj okres")->click();
    WindowPart<TGridTableView>(&d, "Od")->SetFocusedRow(0);
    WindowPart<QPushButton>(&d, "Usuń okres")->click();
    EXPECT_EQ(Bonus.GetSeniorityPeriods(Company, Nowak).size(), 1);
    EXPECT_FALSE(d.Save());
    // Reading still works: the length of service is calculated and shown without the right to
    // change it.
    EXPECT_TRUE(d.SummaryLabel()->text().startsWith(QStringLiteral("Staż na dziś: ")));
}

// Starts without thresholds and goes from typing them to a stored award by keyboard alone, so it
// also fixes the Tab order and what Enter does.
TEST_F(JubileeFormTest, ThresholdsAreTypedAndAnAwardPaidFromTheKeyboard)
{
    auto w = Window();
    w->show();
    QApplication::setActiveWindow(w.get());
    // The focus checks below need the active window, since keyboard focus belongs to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // The thresholds are on the tab with index 3, which must be visible before its fields can take
    // the focus.
    WindowPart<TLayoutGroup>(w, "grpTabs")->findChild<QTabWidget*>()->setCurrentIndex(3);
    // An ASSERT inside this lambda leaves only the lambda, not the test, so a failed step still
    // shows up in the comparison of the thresholds after the two calls.
    const auto typeThreshold = [&](const char* AYears, const char* APercent) {
        WindowPart<TNumberEdit>(w, "Lata stażu")->setFocus();
        WindowPart<TNumberEdit>(w, "Lata stażu")->clear();
        QTest::keyClicks(WindowPart<TNumberEdit>(w, "Lata stażu"), QString::fromLatin1(AYears));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), WindowPart<TNumberEdit>(w, "% wynagrodzenia:"));
        // Emptied before typing, so that the second threshold is not appended to digits left by
        // the first.
        WindowPart<TNumberEdit>(w, "% wynagrodzenia:")->clear();
        QTest::keyClicks(WindowPart<TNumberEdit>(w, "% wynagrodzenia:"), QString::fromLatin1(APercent));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), WindowPart<QPushButton>(w, "Dodaj / zmień"));
        QTest::keyClick(WindowPart<QPushButton>(w, "Dodaj / zmień"), Qt::Key_Space);
    };
    typeThreshold("20", "75");
    typeThreshold("30", "150");
    EXPECT_EQ(ThresholdsText(w->Thresholds()), QStringLiteral("20/75 30/150"));
    WindowPart<QPushButton>(w, "Zapisz progi")->setFocus();
    QTest::keyClick(WindowPart<QPushButton>(w, "Zapisz progi"), Qt::Key_Space);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano progi nagród jubileuszowych: 2."));
    EXPECT_EQ(ThresholdsText(Bonus.GetJubileeThresholds(Company)), QStringLiteral("20/75 30/150"));
    // No LoadAll was called: saving the thresholds refreshes the forecast by itself, and both
    // employees now appear in it.
    ASSERT_EQ(w->Forecast().size(), 2);

    // The forecast's first row, Enter in the grid, Enter in the dialog.
    WindowPart<TLayoutGroup>(w, "grpTabs")->findChild<QTabWidget*>()->setCurrentIndex(0);
    WindowPart<TGridTableView>(w, "Lp.")->SetFocusedRow(0);
    WindowPart<TGridTableView>(w, "Lp.")->Table()->setFocus();
    QString dialogTitle, status;
    // Prepared before Enter is pressed, because that key opens a modal dialog and does not return
    // until it is closed. The queued code runs inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        auto* d = qobject_cast<TfrmJubileeAward*>(QApplication::activeModalWidget());
        if (!d)
            return;
        dialogTitle = d->TitleText();
        WindowPart<TNumberEdit>(d, "Kwota nagrody:")->setFocus();
        QTest::keyClick(WindowPart<TNumberEdit>(d, "Kwota nagrody:"), Qt::Key_Return);
        // Still visible means that Enter did not save. The reason is then kept for the check below
        // and the dialog is closed so that the test can go on.
        if (d->isVisible()) {
            status = d->StatusText();
            d->reject();
        }
    });
    const auto net = CloseModalsAfter(8000);
    // Returns only when the dialog is closed, so the checks below see the result of the code
    // queued above.
    QTest::keyClick(WindowPart<TGridTableView>(w, "Lp.")->Table(), Qt::Key_Return);
    EXPECT_EQ(dialogTitle, QStringLiteral("Nagroda jubileuszowa"));
    // An empty text means that the dialog closed at Enter, while the title checked before it
    // proves that the queued code really ran.
    EXPECT_EQ(status, QString());
    ASSERT_EQ(w->Awards().size(), 1);
    EXPECT_EQ(w->Awards().first().PersonName, QStringLiteral("Lis Jan"));
    EXPECT_EQ(w->Awards().first().Amount, Money("5000"));
    // Lis's right fell in November 2025, so his award goes to January 2026, the month of the
    // window's day.
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano nagrodę jubileuszową: Lis Jan - 30 lat, lista płac za styczeń 2026."));
}

// All three windows need a repository and throw from the constructor when it is null, so none of
// them opens half built. No fixture is needed for that.
TEST(JubileeFormArguments, AMissingStoreIsRefused)
{
    EXPECT_THROW(TfrmJubilee(nullptr, nullptr, TCompany(), TPayrollAccess()), EArgumentNilException);
    EXPECT_THROW(TfrmSeniority(nullptr, nullptr, 1, 1, QString(), QString(), true, true), EArgumentNilException);
    EXPECT_THROW(TfrmJubileeAward(nullptr, nullptr, TCompany(), TJubileeAward(), QString(), true), EArgumentNilException);
}

namespace {

// The kind is a template argument, so that each window has its own function without parameters to
// give to the macro: 0 is the main window, 1 the seniority dialog, and any other value the award
// dialog.
template <int AKind>
TAppWindowSample JbWindowSample()
{
    // Shared with the returned sample, because the windows keep pointers to this store's
    // repositories and company data.
    auto context = std::make_shared<TJubileeWindowStore>();
    context->Thresholds({{20, Money("75")}, {30, Money("150")}});
    // An award for 25 years, which the thresholds do not list; it serves as a row in the main
    // window and as the record of the award dialog.
    const TJubileeAward a = context->Award(context->Nowak, 25, 2026, 3);
    std::unique_ptr<QWidget> w;
    if (AKind == 0)
        w = context->Window();
    else if (AKind == 1)
        w = std::make_unique<TfrmSeniority>(nullptr, &context->Bonus, context->Company, context->Nowak, QStringLiteral("Nowak Anna"),
                                            QStringLiteral("anna"), true, true, JbToday);
    else
        w = std::make_unique<TfrmJubileeAward>(nullptr, &context->Bonus, context->CompanyRecord, a, QStringLiteral("anna"), true);
    // The store goes along with the window, so that it lasts as long as the sample needs it.
    return AppWindowSample(std::move(w), context);
}

} // namespace

// Each of the three samples builds its own store, so a change made in one window does not reach
// the others.
ARDENO_APP_WINDOW(JubileeForm, (JbWindowSample<0>));
ARDENO_APP_WINDOW(SeniorityForm, (JbWindowSample<1>));
ARDENO_APP_WINDOW(JubileeAwardForm, (JbWindowSample<2>));
