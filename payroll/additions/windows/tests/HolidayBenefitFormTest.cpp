// The holiday benefit window over a temporary payroll store: the year's line and settings, the entitled
// with their amounts by work time, payouts on a chosen month's draft list with the late-payment warning,
// all-or-nothing payouts, deletions and the rights.

#include "payroll/additions/windows/uHolidayBenefitForm.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/additions/windows/tests/WindowGridCells.h"
#include "payroll/additions/windows/uAdditionsWindowLists.h"

#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/model/uPayrollAbsence.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Parses the literal as decimal text into Currency, so expected sums such as 1125 are compared as
// exact money and not through a binary fraction.
Currency HbMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Fills in just the user name and the payroll rights. These are the rights the window is told
// about; the user the store checks is set separately with SignInWith, so a test can make the two
// disagree.
TPayrollAccess HbAccess(TUserPermissions ARights)
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("płace");
    a.Payrolls = ARights;
    return a;
}

const TUserPermissions HbAll{upView, upAdd, upEdit, upDelete};
// The window takes both its starting year, 2025, and its proposed pay month, June, from this day.
// Moving it changes the expected status texts as well.
const TDateTime HbToday = EncodeDate(2025, 6, 10);

// Three employees on a full, a half and a three-quarter post, each with two weeks' leave from 7 July 2025.
struct THolidayWindowStore : TPayrollRowsTest {
    // Everything a window needs is built in the constructor, because HbWindowSample creates the
    // store directly, outside a test run, where GoogleTest would not call SetUp.
    THolidayWindowStore()
    {
        RegisterPayrollAdditions();
        Repo.Companies().FindById(Company, CompanyRecord);
        // The people are added as Nowak, Lis, Zając, while the window lists Lis first, so grid
        // rows must not be matched to creation order.
        Nowak = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        Lis = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
        Zajac = AddPerson(QStringLiteral("Zając"), QStringLiteral("Ewa"));
        NowakContract = AddContract(Nowak, {QStringLiteral("UP/1/2020"), QStringLiteral("2020-01-01")});
        // The last two arguments are the numerator and denominator of the post: 1, 2 appears in
        // the grid as "1/2", and 3, 4 in the next contract as "3/4". Nowak's contract leaves them
        // out and shows as "1/1".
        LisContract = AddContract(Lis, {QStringLiteral("UP/2/2020"), QStringLiteral("2020-01-01"), {}, 1, QStringLiteral("5000"), 1, 2});
        AddContract(Zajac, {QStringLiteral("UP/3/2020"), QStringLiteral("2020-01-01"), {}, 1, QStringLiteral("5000"), 3, 4});
    }
    // Undoes the registration made in the constructor. A derived destructor runs before the base
    // one, so this happens while the base class's store still exists.
    ~THolidayWindowStore() override { UnregisterPayrollAdditions(); }
    // GoogleTest declares TestBody as pure virtual. The empty override makes the struct concrete,
    // so it can be created on its own for the window sample.
    void TestBody() override {}

    // Inserts the absence row with SQL, so no window or repository takes part. Both dates are days
    // of the leave, and the person's id goes into id_umowa_wykonawca despite that column's name.
    void Leave(qint32 APerson, const char* AFrom, const char* ATo)
    {
        Exec(QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, podstawa, urlop_rodzaj, "
                            "inne_tytuly, zasilek_inne_tytuly, wersja, poprzedni_program) VALUES (%1, %2, %3, '%4 00:00:00.000', "
                            "'%5 00:00:00.000', 0, 0, 0, 0, 0, 0)")
                 .arg(Company)
                 .arg(APerson)
                 .arg(AbsenceKindToDb(TAbsenceKind::akLeave))
                 .arg(QString::fromLatin1(AFrom), QString::fromLatin1(ATo)));
    }
    // The leave runs from Monday 7 to Friday 18 July, which is 12 days by itself. Only with the
    // weekends on both sides does it pass the required 14 days in a row.
    void JulyLeaves()
    {
        for (const qint32 p : {Nowak, Lis, Zajac})
            Leave(p, "2025-07-07", "2025-07-18");
    }

    // Saves the settings of one year through a repository of its own, not the window's. A window
    // already open shows the change only after LoadAll.
    void Settings(int AYear, bool APays, const char* AAmount)
    {
        THolidayBenefitRepository store(&Repo);
        // Saving compares the amount with the write-off, so the function is set before
        // SaveSettings. It reads WriteOff at the moment of the call, which lets a test change the
        // limit later.
        store.SetBasicWriteOffFunc([this](qint32, int) { return WriteOff; });
        // Starts from the record the store returns for the company and year and changes two of its
        // fields; the others go back as they were read.
        THolidayBenefitSettings s = store.GetSettings(Company, AYear);
        s.Pays = APays;
        s.FullTimeAmount = HbMoney(AAmount);
        store.SaveSettings(s, QStringLiteral("anna"));
    }

    // Builds the window in the order the tests rely on: rights and day first, then the write-off
    // function and the answer to questions, and the load last. Both callbacks capture this store,
    // so the window must not outlive it.
    std::unique_ptr<TfrmHolidayBenefits> Window(TUserPermissions ARights = HbAll)
    {
        auto w = std::make_unique<TfrmHolidayBenefits>(nullptr, &Repo, CompanyRecord, HbAccess(ARights), HbToday);
        w->Benefits().SetBasicWriteOffFunc([this](qint32, int) { return WriteOff; });
        // Replaces the confirmation dialog, which would otherwise wait for a person. Each question
        // is noted and answered with yes.
        w->Confirm() = [this](const QString& AQuestion) {
            Questions << AQuestion;
            return true;
        };
        // Loading comes after the write-off function is set, because the write-off label and the
        // limit it names come from that function.
        w->LoadAll();
        return w;
    }

    using TPayrollRowsTest::Company;
    using TPayrollRowsTest::Repo;
    TCompany CompanyRecord;
    qint32 Nowak = 0, Lis = 0, Zajac = 0, NowakContract = 0, LisContract = 0;
    // Kept above the 1500 that most tests save, so those settings pass the limit. The test of the
    // missing write-off sets it to zero before opening the window.
    Currency WriteOff = HbMoney("1700");
    // Collects the questions of all windows opened by one test, so an empty list proves that none
    // of them asked.
    QStringList Questions;
};

// Gives the tests their suite name while the store stays a separate type that the window sample
// can create.
class HolidayBenefitFormTest : public THolidayWindowStore {};

// Chooses the year by its text, as a user would, and the window reloads in response without a
// LoadAll. The year must be in the list: findText returns -1 for a missing one, which would clear
// the choice.
void SelectYear(TfrmHolidayBenefits& AWindow, int AYear)
{
    WindowPart<TFilterComboBox>(&AWindow, "Rok:")
        ->setCurrentIndex(WindowPart<TFilterComboBox>(&AWindow, "Rok:")->findText(QString::number(AYear)));
}

} // namespace

// Takes one window through three states: no write-off known, a write-off of 1700 that limits the
// amount, and a year that has no settings.
TEST_F(HolidayBenefitFormTest, TheYearLineAndTheSettingsOfAYear)
{
    // Has to be set before Window(), whose load reads it.
    WriteOff = Currency();
    auto w = Window();
    EXPECT_EQ(w->SubtitleText(), CompanyRecord.ShortName + QStringLiteral(" (NIP ") + CompanyRecord.NipText() + QStringLiteral(") - pracodawca bez ZFŚS"));
    EXPECT_EQ(w->Year(), 2025);
    EXPECT_EQ(WindowPart<QLabel>(w, "lblWriteOff")->text(), QStringLiteral("Brak odpisu podstawowego na ZFŚS za 2025 r. - uzupełnij go w oknie „Fundusz socjalny”."));
    EXPECT_FALSE(WindowPart<QCheckBox>(w, "Firma wypłaca świadczenie urlopowe (nie tworzy ZFŚS)")->isChecked());
    EXPECT_EQ(CurrencyEditValue(WindowPart<TNumberEdit>(w, "Kwota na pełny etat:")), Currency());

    // Without a write-off the settings still save.
    WindowPart<QCheckBox>(w, "Firma wypłaca świadczenie urlopowe (nie tworzy ZFŚS)")->setChecked(true);
    WindowPart<TNumberEdit>(w, "Kwota na pełny etat:")->setText(QStringLiteral("1 500,00"));
    ASSERT_TRUE(w->SaveSettings());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano ustawienia świadczenia urlopowego na 2025 r."));
    // Reads through a new repository, so the answer comes from the database and not from what the
    // window holds in memory.
    EXPECT_TRUE(THolidayBenefitRepository(&Repo).GetSettings(Company, 2025).Pays);

    WriteOff = HbMoney("1700");
    // The window is not told that WriteOff changed; the reload asks for it again. The same reload
    // shows that the tick and the 1500 were really stored.
    w->LoadAll();
    EXPECT_EQ(WindowPart<QLabel>(w, "lblWriteOff")->text(), QStringLiteral("Odpis podstawowy na ZFŚS w 2025 r.: 1 700,00 zł na pełny etat - górna granica świadczenia."));
    EXPECT_EQ(WindowPart<QLabel>(w, "lblWriteOff")->toolTip(), WindowPart<QLabel>(w, "lblWriteOff")->text());
    EXPECT_TRUE(WindowPart<QCheckBox>(w, "Firma wypłaca świadczenie urlopowe (nie tworzy ZFŚS)")->isChecked());
    EXPECT_EQ(CurrencyEditValue(WindowPart<TNumberEdit>(w, "Kwota na pełny etat:")), HbMoney("1500"));

    // Above the write-off: the store's refusal, the editors as typed.
    WindowPart<TNumberEdit>(w, "Kwota na pełny etat:")->setText(QStringLiteral("1 800,00"));
    // 1800 is more than the write-off of 1700, so the save returns false. The typed value is left
    // in the editor so that the user can correct it.
    EXPECT_FALSE(w->SaveSettings());
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Świadczenie urlopowe nie może przekroczyć odpisu podstawowego na ZFŚS (1 700,00 zł na pełny etat w 2025 "
                                              "r. - art. 3 ust. 4 ustawy o ZFŚS)."));
    EXPECT_EQ(CurrencyEditValue(WindowPart<TNumberEdit>(w, "Kwota na pełny etat:")), HbMoney("1800"));

    // A year without settings: cleared, and a payout is refused by the store.
    Leave(Nowak, "2024-07-08", "2024-07-19");
    // The leave was added after the window was opened, so the one candidate expected below also
    // proves that changing the year reads the store again.
    SelectYear(*w, 2024);
    EXPECT_FALSE(WindowPart<QCheckBox>(w, "Firma wypłaca świadczenie urlopowe (nie tworzy ZFŚS)")->isChecked());
    EXPECT_EQ(CurrencyEditValue(WindowPart<TNumberEdit>(w, "Kwota na pełny etat:")), Currency());
    // One person is entitled, so the zero from PayOutAll below must come from the year's missing
    // settings and not from an empty list.
    ASSERT_EQ(w->Candidates().size(), 1);
    EXPECT_EQ(w->PayOutAll(), 0);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Firma nie wypłaca świadczenia urlopowego w 2024 r. - zaznacz to w ustawieniach roku i podaj kwotę "
                                              "na pełny etat."));
    EXPECT_TRUE(w->Paid().isEmpty());
}

// Follows the amounts from the calculated proposal to the recorded payout, then changes the yearly
// amount to show that the two are kept apart.
TEST_F(HolidayBenefitFormTest, AmountsFollowTheWorkTimeAndThePaidListSumsWhatWasRecorded)
{
    JulyLeaves();
    Settings(2025, true, "1500");
    auto w = Window();
    // The grid is found by the caption "Wypoczynek od". The pointer is used again after the
    // reloads, which refill the same view.
    TGridTableView* v = WindowPart<TGridTableView>(w, "Wypoczynek od");
    // 1 500,00 per full-time post: 1/1, 1/2 and 3/4 of it.
    const struct {
        qint32 Person;
        const char* WorkTime;
        const char* Amount;
    } rows[] = {{Lis, "1/2", "750"}, {Nowak, "1/1", "1500"}, {Zajac, "3/4", "1125"}};
    // An assertion and not an expectation, because the loop below reads three rows by index.
    ASSERT_EQ(GridRowCount(v), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].WorkTime);
        EXPECT_EQ(GetGridValue(v, i, 0).toInt(), rows[i].Person);
        EXPECT_EQ(GridText(v, i, 6), QString::fromLatin1(rows[i].WorkTime));
        EXPECT_EQ(GetGridValue(v, i, 7).value<Currency>(), HbMoney(rows[i].Amount));
        EXPECT_EQ(GridText(v, i, 8), QStringLiteral("do wypłaty"));
        // The 12 days from 7 to 18 July gain two days from each neighbouring weekend: 12 + 4 = 16.
        EXPECT_EQ(GetGridValue(v, i, 4).toInt(), 16) << "Saturday 5 to Sunday 20 July";
    }
    EXPECT_EQ(WindowPart<QLabel>(w, "lblCandidateSummary")->text(), QStringLiteral("Uprawnieni w 2025 r.: 3, bez wypłaconego świadczenia: 3."));

    // No row has been focused yet, so paying the selected person is refused with an error and
    // nothing is stored.
    EXPECT_EQ(w->PayOutSelected(), 0);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zaznacz pracownika na liście uprawnionych."));
    EXPECT_TRUE(w->StatusIsError());
    // No month was chosen, so all three benefits go to June 2025, the month of HbToday.
    ASSERT_EQ(w->PayOutAll(), 3);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano świadczenia urlopowe: 3 (lista płac za czerwiec 2025)."));
    EXPECT_FALSE(w->StatusIsError());
    // The sum of the recorded amounts: 750 + 1500 + 1125 = 3375.
    EXPECT_EQ(WindowPart<QLabel>(w, "lblPaidSummary")->text(), QStringLiteral("Świadczenia urlopowe za 2025 r.: 3, razem 3 375,00 zł."));
    // Paid people stay on the entitled list; only the count of those without a benefit drops to
    // zero.
    EXPECT_EQ(WindowPart<QLabel>(w, "lblCandidateSummary")->text(), QStringLiteral("Uprawnieni w 2025 r.: 3, bez wypłaconego świadczenia: 0."));

    // A new amount for the year: the paid keep what was recorded.
    Settings(2025, true, "1000");
    // The focus is placed before the reload, by the person's id in column 0, so that the check of
    // the selected index below has something to preserve.
    LocateGridRow(v, Zajac, 0);
    w->LoadAll();
    // The candidate carries the new calculation, 1000 x 3/4 = 750, while the grid shows the 1125
    // recorded at the payout. Code that needs the paid sum must not take it from the candidate.
    EXPECT_EQ(w->Candidates()[2].Amount, HbMoney("750"));
    EXPECT_EQ(GetGridValue(v, 2, 7).value<Currency>(), HbMoney("1125"));
    EXPECT_EQ(GridText(v, 2, 8), QStringLiteral("wypłacone - do wypłaty - lista za czerwiec 2025"));
    EXPECT_EQ(w->SelectedCandidateIndex(), 2) << "the focused person survives the reload";
    EXPECT_FALSE(WindowPart<QPushButton>(w, "Wypłać zaznaczonemu")->isEnabled());

    // Calls the method past its disabled button: the rule of one benefit a year is kept by the
    // action too, not just by the button.
    EXPECT_EQ(w->PayOutSelected(), 0);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Świadczenie urlopowe za ten rok jest już zapisane (raz w roku)."));
    // This button stays enabled while there are entitled people, even if all of them are paid; the
    // status line then explains why nothing was done.
    EXPECT_TRUE(WindowPart<QPushButton>(w, "Wypłać wszystkim bez świadczenia")->isEnabled());
    EXPECT_EQ(w->PayOutAll(), 0);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Brak uprawnionych pracowników bez świadczenia urlopowego w tym roku."));
}

// The day the leave itself starts decides the year, not the free weekend before it. The same leave
// is therefore looked for in 2025, 2022 and 2023, and only the last finds it.
TEST_F(HolidayBenefitFormTest, OnlyALeaveStartingInTheYearEntitles)
{
    // Two weeks from Monday 2 January 2023: the rest begins on Saturday 31 December 2022.
    Leave(Nowak, "2023-01-02", "2023-01-13");
    auto w = Window();
    EXPECT_EQ(WindowPart<QLabel>(w, "lblCandidateSummary")->text(),
              QStringLiteral("Brak pracowników z urlopem wypoczynkowym co najmniej 14 kolejnych dni kalendarzowych w 2025 r."));
    EXPECT_FALSE(WindowPart<QPushButton>(w, "Wypłać wszystkim bez świadczenia")->isEnabled());
    // The rest touches 2022 by one day, 31 December, and that is not enough to entitle anyone in
    // that year.
    SelectYear(*w, 2022);
    EXPECT_TRUE(w->Candidates().isEmpty());
    EXPECT_EQ(WindowPart<QLabel>(w, "lblCandidateSummary")->text(),
              QStringLiteral("Brak pracowników z urlopem wypoczynkowym co najmniej 14 kolejnych dni kalendarzowych w 2022 r."));
    SelectYear(*w, 2023);
    ASSERT_EQ(w->Candidates().size(), 1);
    // Column 2 holds the first day of the rest and column 5 the first day of the leave. Here they
    // fall in different years, which shows that the two are separate values.
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(w, "Wypoczynek od"), 0, 2).toDate(), QDate(2022, 12, 31));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(w, "Wypoczynek od"), 0, 5).toDate(), QDate(2023, 1, 2));
}

// A late payout is saved all the same. The test checks that the warning joins the success message
// and that the status is still marked as an error.
TEST_F(HolidayBenefitFormTest, APayoutOnAListPaidAfterTheLeaveStartsWarnsInTheErrorColour)
{
    JulyLeaves();
    Settings(2025, true, "1500");
    // The list is paid on 10 July, three days after the leave starts on the 7th, and this is what
    // triggers the warning.
    const qint32 july = AddPayroll(QStringLiteral("LP/7/2025"), 2025, 7, QStringLiteral("2025-07-10"));
    ItemOn(july, NowakContract);
    // The last argument, 2, is the approved state, the same value that the deletion test writes to
    // stan. Such a list must not appear among the choices.
    AddPayroll(QStringLiteral("LP/7a/2025"), 2025, 7, QStringLiteral("2025-07-03"), 2);
    auto w = Window();
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "Lista:")->count(), 1) << "June has no list";
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "Lista:")->itemText(0), QStringLiteral("pierwsza lista miesiąca"));
    // The months are indexed from zero, so 6 is July. Changing the month refills the list choice
    // beside it.
    WindowPart<TFilterComboBox>(w, "cmbPayMonth")->setCurrentIndex(6);
    ASSERT_EQ(WindowPart<TFilterComboBox>(w, "Lista:")->count(), 2) << "the approved list is not offered";
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "Lista:")->itemText(1),
              QStringLiteral("LP/7/2025 - wypłata %1").arg(DateToText(EncodeDate(2025, 7, 10))));
    WindowPart<TFilterComboBox>(w, "Lista:")->setCurrentIndex(1);
    EXPECT_EQ(w->SelectedPayrollId(), july);

    LocateGridRow(WindowPart<TGridTableView>(w, "Wypoczynek od"), Nowak, 0);
    // The payout returns 1 although StatusIsError is true below, so the returned count, not the
    // status colour, tells whether anything was saved.
    ASSERT_EQ(w->PayOutSelected(), 1);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano świadczenia urlopowe: 1 (lista płac za lipiec 2025). Uwaga: 1 z dniem wypłaty listy po "
                                              "rozpoczęciu urlopu - świadczenie wypłaca się najpóźniej w ostatnim dniu przed urlopem (art. 3 ust. 5a)."));
    EXPECT_TRUE(w->StatusIsError());
    ASSERT_EQ(w->Paid().size(), 1);
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Lista płac za"), 0, 5),
              QStringLiteral("na liście LP/7/2025 (robocza); wypłata %1 - po rozpoczęciu urlopu %2 (art. 3 ust. 5a)")
                  .arg(DateToText(EncodeDate(2025, 7, 10)), DateToText(EncodeDate(2025, 7, 7))));
    // After the payout the list choice falls back to the first entry while the month stays on
    // July, so a second payout would need its list chosen again.
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "Lista:")->currentIndex(), 0) << "a reload offers the month's first list again";
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "cmbPayMonth")->currentIndex(), 6);
}

// Nowak and Zając could be paid by themselves, so a result of zero shows that the payout is kept
// or dropped as a whole.
TEST_F(HolidayBenefitFormTest, OneRefusedBenefitSavesNoneOfThePayout)
{
    JulyLeaves();
    Settings(2025, true, "1500");
    // Lis is on June's approved list: the month's list for him cannot take the benefit.
    ItemOn(AddPayroll(QStringLiteral("LP/6/2025"), 2025, 6, QStringLiteral("2025-06-30"), 2), LisContract);
    auto w = Window();
    // Clears the status, so the text found after the payout must have been written by that payout.
    w->SetStatus(QString());
    EXPECT_EQ(w->PayOutAll(), 0);
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_FALSE(w->StatusText().isEmpty());
    EXPECT_FALSE(w->StatusText().startsWith(QStringLiteral("Zapisano"))) << w->StatusText().toStdString();
    // Counts the rows in the table itself, so a partly stored payout would be seen even if the
    // window did not show it.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM swiadczenie_urlopowe")), QStringLiteral("0"));
    EXPECT_TRUE(w->Paid().isEmpty());
}

// Deletes a benefit from a draft list, then approves the list and tries to delete another one from
// it.
TEST_F(HolidayBenefitFormTest, DeletingAsksAndApprovedListsKeepTheirBenefits)
{
    JulyLeaves();
    Settings(2025, true, "1500");
    // Paid on 4 July, before the leave starts on the 7th, so this payout brings no warning.
    const qint32 july = AddPayroll(QStringLiteral("LP/7/2025"), 2025, 7, QStringLiteral("2025-07-04"));
    ItemOn(july, NowakContract);
    auto w = Window();
    WindowPart<TFilterComboBox>(w, "cmbPayMonth")->setCurrentIndex(6);
    ASSERT_EQ(w->PayOutAll(), 3);
    EXPECT_FALSE(w->StatusIsError()) << "paid before the leave";
    EXPECT_FALSE(WindowPart<QPushButton>(w, "Usuń")->isEnabled()) << "no row focused";

    // The benefit's own id is needed to find its row, because column 0 of the paid grid holds that
    // id and not the person's.
    const int lis = HolidayBenefitIndexOfPerson(w->Paid(), Lis);
    LocateGridRow(WindowPart<TGridTableView>(w, "Lista płac za"), w->Paid()[lis].Id, 0);
    ASSERT_TRUE(WindowPart<QPushButton>(w, "Usuń")->isEnabled());
    ASSERT_TRUE(w->DeleteBenefit());
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Usunąć świadczenie urlopowe: Lis Jan za 2025 r.?")});
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto świadczenie urlopowe."));
    EXPECT_EQ(w->Paid().size(), 2);

    // Approves the list directly in the database, without reloading the window. The window still
    // holds the rows it read from a draft list, so the refusal must rest on the stored state.
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = %1").arg(july));
    // Looked up again because the deletion made the paid list shorter, and earlier positions may
    // no longer fit.
    const qint32 nowak = w->Paid()[HolidayBenefitIndexOfPerson(w->Paid(), Nowak)].Id;
    LocateGridRow(WindowPart<TGridTableView>(w, "Lista płac za"), nowak, 0);
    EXPECT_FALSE(w->DeleteBenefit());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Świadczenie urlopowe jest na zatwierdzonej liście płac LP/7/2025 - najpierw cofnij zatwierdzenie listy."));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(w->Paid().size(), 2);
}

// Checks both barriers: a window opened with view rights turns its actions off, and the store
// refuses the signed-in user even when the window was given full rights.
TEST_F(HolidayBenefitFormTest, WithoutTheRightOnlyTheChoicesAndSearchesWork)
{
    JulyLeaves();
    Settings(2025, true, "1500");
    {
        // The three benefits are paid while the store still accepts changes, so there are rows to
        // try to delete later. The inner block closes this window before the user changes.
        auto admin = Window();
        admin->PayOutAll();
    }
    SignInWith({QStringLiteral("PAYROLLS:podglad")});
    auto w = Window({upView});
    EXPECT_EQ(w->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    EXPECT_FALSE(w->StatusIsError());
    // A row is focused so that the disabled "Usuń" below can only be due to the missing right.
    LocateGridRow(WindowPart<TGridTableView>(w, "Lista płac za"), w->Paid().first().Id, 0);
    for (QWidget* off : std::initializer_list<QWidget*>{
             WindowPart<QCheckBox>(w, "Firma wypłaca świadczenie urlopowe (nie tworzy ZFŚS)"),
             WindowPart<TNumberEdit>(w, "Kwota na pełny etat:"), WindowPart<QPushButton>(w, "Zapisz ustawienia"),
             WindowPart<QPushButton>(w, "Wypłać zaznaczonemu"), WindowPart<QPushButton>(w, "Wypłać wszystkim bez świadczenia"),
             WindowPart<QPushButton>(w, "Usuń")})
        EXPECT_FALSE(off->isEnabled()) << off->metaObject()->className();
    for (QWidget* on : std::initializer_list<QWidget*>{WindowPart<TFilterComboBox>(w, "Rok:"),
                                                       WindowPart<TFilterComboBox>(w, "Lista płac za:"), WindowPart<TFilterComboBox>(w, "cmbPayMonth"),
                                                       WindowPart<TFilterComboBox>(w, "Lista:"), WindowPart<QPushButton>(w, "Odśwież")})
        EXPECT_TRUE(on->isEnabled()) << on->metaObject()->className();
    // The methods are called directly, past their disabled buttons. Each must refuse by itself,
    // and the delete must do so before it asks anything.
    EXPECT_FALSE(w->SaveSettings());
    EXPECT_EQ(w->PayOutAll(), 0);
    EXPECT_FALSE(w->DeleteBenefit());
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(w->Paid().size(), 3);

    // Opened with the right while the store refuses the user: the refusal reaches the status line.
    auto refused = Window();
    // The focus has to be set, since without a row the deletion would stop earlier and the store's
    // refusal would not be reached.
    LocateGridRow(WindowPart<TGridTableView>(refused, "Lista płac za"), refused->Paid().first().Id, 0);
    EXPECT_FALSE(refused->DeleteBenefit());
    EXPECT_TRUE(refused->StatusIsError());
    EXPECT_EQ(refused->Paid().size(), 3);
}

// Repeats the settings and the payout by keyboard alone. No settings are stored beforehand; the
// keystrokes provide the tick and the 1500.
TEST_F(HolidayBenefitFormTest, TheYearIsSetAndEveryoneEntitledPaidFromTheKeyboard)
{
    JulyLeaves();
    auto w = Window();
    w->show();
    QApplication::setActiveWindow(w.get());
    // Keyboard focus belongs to the active window, so the checks of focusWidget mean nothing until
    // the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto* tabs = WindowPart<TLayoutGroup>(w, "grpTabs")->findChild<QTabWidget*>();
    // The settings are on the tab with index 2. A control on a hidden tab cannot take the focus,
    // so the tab is opened first, and tab 0 likewise before the payout.
    tabs->setCurrentIndex(2);
    WindowPart<QCheckBox>(w, "Firma wypłaca świadczenie urlopowe (nie tworzy ZFŚS)")->setFocus();
    QTest::keyClick(WindowPart<QCheckBox>(w, "Firma wypłaca świadczenie urlopowe (nie tworzy ZFŚS)"), Qt::Key_Space);
    QTest::keyClick(WindowPart<QCheckBox>(w, "Firma wypłaca świadczenie urlopowe (nie tworzy ZFŚS)"), Qt::Key_Tab);
    // Fixes the Tab order: from the tick to the amount, and after the next Tab to the save button.
    ASSERT_EQ(QApplication::focusWidget(), WindowPart<TNumberEdit>(w, "Kwota na pełny etat:"));
    // The field is emptied first so that the typed digits are not joined to a value already there.
    WindowPart<TNumberEdit>(w, "Kwota na pełny etat:")->clear();
    QTest::keyClicks(WindowPart<TNumberEdit>(w, "Kwota na pełny etat:"), QStringLiteral("1500"));
    QTest::keyClick(WindowPart<TNumberEdit>(w, "Kwota na pełny etat:"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), WindowPart<QPushButton>(w, "Zapisz ustawienia"));
    QTest::keyClick(WindowPart<QPushButton>(w, "Zapisz ustawienia"), Qt::Key_Space);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano ustawienia świadczenia urlopowego na 2025 r."));

    tabs->setCurrentIndex(0);
    WindowPart<QPushButton>(w, "Wypłać wszystkim bez świadczenia")->setFocus();
    QTest::keyClick(WindowPart<QPushButton>(w, "Wypłać wszystkim bez świadczenia"), Qt::Key_Space);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano świadczenia urlopowe: 3 (lista płac za czerwiec 2025)."));
    EXPECT_EQ(WindowPart<QLabel>(w, "lblPaidSummary")->text(), QStringLiteral("Świadczenia urlopowe za 2025 r.: 3, razem 3 375,00 zł."));
}

// Needs no fixture, because the constructor throws on the null repository, its second argument,
// before any data is read.
TEST(HolidayBenefitFormArguments, AMissingStoreIsRefused)
{
    EXPECT_THROW(TfrmHolidayBenefits(nullptr, nullptr, TCompany(), TPayrollAccess()), EArgumentNilException);
}

namespace {

// The window's callbacks point into the store, so the shared context is handed over together with
// the window and keeps the store alive for it.
TAppWindowSample HbWindowSample()
{
    auto context = std::make_shared<THolidayWindowStore>();
    context->JulyLeaves();
    context->Settings(2025, true, "1500");
    std::unique_ptr<QWidget> w = context->Window();
    return AppWindowSample(std::move(w), context);
}

} // namespace

// The macro is given the function, not a finished window; each call builds a store and a window of
// its own.
ARDENO_APP_WINDOW(HolidayBenefitsForm, HbWindowSample);
