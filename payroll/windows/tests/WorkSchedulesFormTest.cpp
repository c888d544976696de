// The working-time window over a real payroll store: the persons with a contract, the rows of the period the
// contracts cover, filling from a pattern with the suggested first step, the checks with the parental
// protections, saving with and without a question, the night period, the record card with a day's actual
// time, the printouts handed on, and the whole road by keys.

#include "payroll/hr/tests/ParentalTestSupport.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/windows/uWorkSchedulesForm.h"

#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppMnemonics.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The window takes its clock as an argument. A fixed day keeps the first month shown, June 2025,
// and the range of the year list the same whenever the tests run.
const TDateTime WorkTimeToday = EncodeDate(2025, 6, 16);

// Just the employment rights vary between the tests. The payroll rights stay at view and print,
// which is why a viewer of the schedules can still print the card.
TPayrollAccess WorkTimeAccess(TUserPermissions AEmployment)
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("anna");
    a.Employment = AEmployment;
    a.Payrolls = {upView, upPrint};
    return a;
}

const TPayrollAccess FullAccess = WorkTimeAccess({upView, upAdd, upEdit, upDelete});

// The id comes from the caller, since the test database hands it out. The tax number is stored as
// plain digits and shown in the window's subtitle with dashes.
TCompany WorkTimeCompany(qint32 AId)
{
    TCompany c;
    c.Id = AId;
    c.ShortName = QStringLiteral("Firma testowa");
    c.Name = QStringLiteral("Firma Testowa sp. z o.o.");
    c.Nip = QStringLiteral("5260250274");
    return c;
}

// What the frame's checks open: an employee with a contract and a filled schedule.
struct TWorkTimeSampleStore {
    // The members are built in this order and destroyed in reverse. The migrations are registered
    // before the database exists, and the repository, which uses the database's connection, comes
    // after it and goes first. The flag is there to make the call run as the first initializer.
    bool Registered = RegisterPayrollTestMigrations();
    THrModuleScope Module;
    TSignedInAdmin Admin;
    TTestDatabase Db;
    TPayrollRepository Repo{&Db.Connection(), std::make_shared<TFixedPayrollRates>(), {}};
};

// Builds a store of its own, adds one person with an open contract from January, opens the window
// on June 2025 and fills the month with the weekly pattern. ATab then picks the page to show. The
// fill is not saved, so the sample shows a schedule with unsaved changes.
TAppWindowSample WorkTimeSample(int ATab)
{
    auto store = std::make_shared<TWorkTimeSampleStore>();
    store->Repo.CreateSchema();
    const TCompany company = WorkTimeCompany(store->Db.AddCompany());
    TDbQuery insert(store->Db.Connection(), QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) "
                                                          "VALUES (:firma, 'Anna', 'Nowak', '85031520000', 'PL', 1)"));
    insert.ParamByName(QStringLiteral("firma")).SetAsInteger(company.Id);
    insert.ExecSQL();
    // The highest id is that of the row just inserted, as the database belongs to this sample
    // alone.
    TDbQuery last(store->Db.Connection(), QStringLiteral("SELECT MAX(id) FROM umowa_wykonawca"));
    last.Open();
    const qint32 person = last.Fields(0).AsInteger();
    TEmploymentContract c = NewEmploymentContract(company.Id, person, EncodeDate(2025, 1, 1));
    c.Number = QStringLiteral("UP/1/2025");
    c.Kind = TEmploymentKind::ekIndefinite;
    c.Position = QStringLiteral("Pielęgniarka");
    c.MonthlySalary = Currency::FromInt(6000);
    store->Repo.SaveContract(c, QStringLiteral("anna"));
    auto form = std::make_unique<TfrmWorkSchedules>(nullptr, &store->Repo, company, FullAccess, WorkTimeToday);
    // Answers yes at once, so that no modal question can stop whoever opens the sample.
    form->Confirmation() = [](const QString&) { return true; };
    form->FillPattern(0, 0);
    form->Tabs()->setCurrentIndex(ATab);
    // The window holds a bare pointer to the repository, so the store is handed over with it and
    // does not end with this function.
    return AppWindowSample(std::move(form), store);
}

} // namespace

// Page 0 is the schedule, page 1 its checks and page 2 the record card.
ARDENO_APP_WINDOW(WorkSchedulesForm, [] { return WorkTimeSample(0); });
ARDENO_APP_WINDOW(WorkSchedulesFormCard, [] { return WorkTimeSample(2); });

namespace {

// Puts the window over the parental test store and replaces its dialogs with hooks. Questions
// collects the confirmation texts and Answer decides them, Documents collects the printouts, and
// EditedDay stands for what a user would change in the day dialog. A test usually adds a person,
// calls Employ, opens Form, selects a month, and then looks at both the window and the repository,
// since the window also holds days that are not saved yet.
class WorkSchedulesFormTest : public TParentalStoreTest {
protected:
    WorkSchedulesFormTest() : FCompany(WorkTimeCompany(Company)) {}

    // An end date of 0 means an open contract and makes it indefinite; another date makes it
    // fixed-term. AMonths is the length of the settlement period, so 3 puts February into January
    // to March. The counter gives the contracts of one test different numbers: UP/1/2025, then
    // UP/2/2025.
    qint32 Employ(qint32 APerson, TDateTime AStart, TDateTime AEnd = 0, int AMonths = 1,
                  TWorkTimeSystem ASystem = TWorkTimeSystem::wtsBasic)
    {
        TEmploymentContract c = NewEmploymentContract(Company, APerson, AStart);
        c.Number = QStringLiteral("UP/%1/2025").arg(++FContracts);
        c.Kind = AEnd == 0 ? TEmploymentKind::ekIndefinite : TEmploymentKind::ekFixedTerm;
        c.EndDate = AEnd;
        c.Position = QStringLiteral("Pielęgniarka");
        c.MonthlySalary = Currency::FromInt(6000);
        c.SettlementMonths = AMonths;
        c.WorkTimeSystem = ASystem;
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c.Id;
    }

    // The hooks capture the fixture, so the window must not outlive it; the tests keep it in a
    // local variable. RecordEditor is not replaced here, and a test that edits a record sets its
    // own.
    std::unique_ptr<TfrmWorkSchedules> Form(const TPayrollAccess& AAccess = FullAccess, TDateTime AToday = WorkTimeToday)
    {
        auto f = std::make_unique<TfrmWorkSchedules>(nullptr, &Repo, FCompany, AAccess, AToday);
        f->Confirmation() = [this](const QString& AText) {
            Questions << AText;
            // Answer is read when the question comes up, so a test can change it after the window
            // has been built.
            return Answer;
        };
        f->ShowDocument() = [this](const TPrintDocument& ADocument) { Documents << ADocument; };
        f->DayEditor() = [this](TScheduleDay& ADay) {
            // With no EditedDay set the editor returns false, like a dialog that was cancelled,
            // and the day stays as it was.
            if (!EditedDay)
                return false;
            EditedDay(ADay);
            return true;
        };
        return f;
    }

    // An employee with an open contract from January and the window on March filled from the weekly pattern.
    std::unique_ptr<TfrmWorkSchedules> MarchFilledWeekly(qint32& APerson)
    {
        // The id goes out through the parameter because the window is the return value. The window
        // comes back with the fill unsaved.
        APerson = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        Employ(APerson, EncodeDate(2025, 1, 1));
        auto f = Form();
        f->SelectMonth(2025, 3);
        // An EXPECT and not an ASSERT: the latter returns without a value, which does not compile
        // in a function that returns the window.
        EXPECT_TRUE(f->FillPattern(0, 0));
        return f;
    }

    // Rows and columns count from 0. In the schedule grid the columns are the day number, date,
    // weekday, kind, start, end, hours and night hours. The numeric ones are read straight from
    // GetGridValue, so that the tests do not depend on how a number is written as text.
    static QString Cell(TGridTableView* AView, int ARow, int AColumn) { return GetGridValue(AView, ARow, AColumn).toString(); }

    // Zero minutes stands for a free day, and the start is then ignored.
    static TScheduleDay Stored(qint32 APerson, TDateTime ADate, int AStart, int AMinutes)
    {
        return AMinutes == 0 ? NewFreeDay(APerson, ADate, TScheduleDayKind::sdkFree) : NewWorkDay(APerson, ADate, AStart, AMinutes);
    }

    TCompany FCompany;
    QStringList Questions;
    bool Answer = true;
    QList<TPrintDocument> Documents;
    std::function<void(TScheduleDay&)> EditedDay;

private:
    int FContracts = 0;
};

TEST_F(WorkSchedulesFormTest, WithoutEmployeesOnlyTheListsWorkAndTheRightsAndRepositoryAreSaid)
{
    AddPerson(QStringLiteral("Zleceniobiorca"), QStringLiteral("Jan")); // a person without an employment contract
    auto f = Form();
    EXPECT_EQ(f->TitleText(), QStringLiteral("Czas pracy"));
    EXPECT_EQ(f->SubtitleText(), QStringLiteral("Firma testowa (NIP 526-025-02-74)"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Pracownik:")->count(), 0);
    EXPECT_EQ(WindowPart<QLabel>(f, "lblSettings")->text(), QStringLiteral("Pracownik nie ma umowy o pracę w tym miesiącu."));
    EXPECT_EQ(f->SummaryLabel()->text(), QStringLiteral("Wybierz pracownika z umową o pracę i miesiąc."));
    EXPECT_EQ(WindowPart<QLabel>(f, "lblCardSummary")->text(), QString());
    // These controls work on a loaded schedule, and without a contract there is none. The lists
    // checked after them stay enabled, so that another month or person can be chosen.
    for (QWidget* w : std::initializer_list<QWidget*>{
             WindowPart<TFilterComboBox>(f, "Wzorzec"), WindowPart<TFilterComboBox>(f, "Pierwszy dzień okresu"),
             WindowPart<QPushButton>(f, "Wypełnij"), WindowPart<QPushButton>(f, "Zmień dzień..."),
             WindowPart<QPushButton>(f, "Zapisz harmonogram"), WindowPart<QPushButton>(f, "Drukuj harmonogram"),
             WindowPart<QPushButton>(f, "Czas rzeczywisty dnia..."), WindowPart<QPushButton>(f, "Drukuj kartę")})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className() << " " << w->property("text").toString().toStdString();
    for (QWidget* w :
         std::initializer_list<QWidget*>{WindowPart<TFilterComboBox>(f, "Pracownik:"), WindowPart<TFilterComboBox>(f, "Rok:"),
                                         WindowPart<TFilterComboBox>(f, "Miesiąc:"), WindowPart<TFilterComboBox>(f, "Pora nocna (firma):")})
        EXPECT_TRUE(w->isEnabled());
    // The calls are made directly, past the disabled buttons, so the methods themselves have to
    // refuse when there are no days.
    EXPECT_FALSE(f->FillPattern(1, 0));
    EXPECT_FALSE(f->SaveSchedule());
    f->PrintSchedule();
    EXPECT_TRUE(Documents.isEmpty());
    // The list runs from the year after the clock's down to 2020. For 2025 it starts at 2026; for
    // the clock of 2018 used below it would start at 2019, already under the last year, and so it
    // is empty.
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Rok:")->itemText(0), QStringLiteral("2026"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Rok:")->itemText(WindowPart<TFilterComboBox>(f, "Rok:")->count() - 1),
              QStringLiteral("2020"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Rok:")->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Miesiąc:")->currentText(), QStringLiteral("czerwiec"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Pora nocna (firma):")->currentText(), QStringLiteral("22:00-6:00"));
    // The twelve-hour rotation is preselected, not the weekly pattern at index 0. Tests that want
    // the weekly one have to choose it.
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Wzorzec")->currentText(), QStringLiteral("12 godz.: dzień, noc, 2 dni wolne (7:00-19:00, 19:00-7:00)"));

    // A user who may only view gets the reason in the status line as soon as the window opens.
    auto viewer = Form(WorkTimeAccess({upView}));
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian w kadrach (pracownicy i umowy o pracę)."));
    EXPECT_FALSE(WindowPart<TFilterComboBox>(viewer, "Pora nocna (firma):")->isEnabled());

    // A clock before the list's years leaves it empty and the window on the clock's year.
    auto early = Form(FullAccess, EncodeDate(2018, 5, 10));
    EXPECT_EQ(WindowPart<TFilterComboBox>(early, "Rok:")->count(), 0);
    EXPECT_EQ(early->Period().DateFrom, EncodeDate(2018, 5, 1));

    // The missing repository is refused in the constructor, before a window exists that could use
    // it.
    EXPECT_EQ(MessageOf<EArgumentNilException>([this] { TfrmWorkSchedules(nullptr, nullptr, FCompany, FullAccess, WorkTimeToday); }),
              QStringLiteral("Okno czasu pracy wymaga repozytorium kadr i płac."));
}

TEST_F(WorkSchedulesFormTest, AContractFromTheTenthStartsTheRowsThereWithTheNormOfThatSpan)
{
    const qint32 person = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    // Three settlement months and a start inside the period, so the period and the span of the
    // contract differ.
    Employ(person, EncodeDate(2025, 2, 10), 0, 3);
    auto f = Form();
    f->SelectMonth(2025, 2);
    // The period keeps its full length, I-III, while the rows cover just the part under the
    // contract: 10 to 28 February is 19 days and March 31, together 50.
    EXPECT_EQ(f->Period().Text(), QStringLiteral("I-III 2025"));
    EXPECT_EQ(f->DateFrom(), EncodeDate(2025, 2, 10));
    EXPECT_EQ(f->DateTo(), EncodeDate(2025, 3, 31));
    // 10-28 February: 15 working days; March: 21; 36 x 8 hours.
    ASSERT_EQ(GridRowCount(f->View()), 19 + 31);
    EXPECT_EQ(Cell(f->View(), 0, 0), QStringLiteral("1"));
    EXPECT_EQ(GetGridValue(f->View(), 0, 1).toDateTime().date(), QDate(2025, 2, 10));
    EXPECT_EQ(Cell(f->View(), 0, 2), QStringLiteral("poniedziałek"));
    // A day without a stored plan is shown as missing and not as free. The summary counts the two
    // apart: 0 free and 50 without a schedule.
    EXPECT_EQ(Cell(f->View(), 0, 3), QStringLiteral("(brak harmonogramu)"));
    // The dates are those of the whole period, but the norm is that of the contract's span, 36 x 8
    // = 288 hours.
    EXPECT_EQ(WindowPart<QLabel>(f, "lblSettings")->text(),
              QStringLiteral("Okres rozliczeniowy I-III 2025 (01.01.2025 - 31.03.2025); system: Podstawowy (8 godz. na dobę); etat 1/1; "
                             "wymiar okresu 288 godz.."));
    EXPECT_TRUE(f->SummaryLabel()->text().startsWith(QStringLiteral("Zaplanowano 0 godz. z 288 godz. wymiaru okresu; dni pracy 0, wolne 0, "
                                                                    "bez harmonogramu 50; ")))
        << f->SummaryLabel()->text().toStdString();

    // The weekly pattern plans exactly the norm and saves without a question.
    WindowPart<TFilterComboBox>(f, "Wzorzec")->setCurrentIndex(0);
    EXPECT_FALSE(WindowPart<TFilterComboBox>(f, "Pierwszy dzień okresu")->isEnabled()) << "a weekly pattern has no first step to choose";
    // The 50 rows become 36 work days and 14 free ones, and 36 x 8 hours meet the norm exactly.
    ASSERT_TRUE(f->FillPattern(0, 0));
    EXPECT_EQ(f->StatusText(), QStringLiteral("Harmonogram wypełniony wzorcem - sprawdź uwagi i zapisz."));
    EXPECT_EQ(f->SummaryLabel()->text(), QStringLiteral("Zaplanowano 288 godz. z 288 godz. wymiaru okresu; dni pracy 36, wolne 14; zgodny z "
                                                        "przepisami (kontrola programu). Zmiany niezapisane."));
    EXPECT_EQ(Cell(f->View(), 0, 3), QStringLiteral("P - Praca"));
    EXPECT_EQ(Cell(f->View(), 0, 4), QStringLiteral("7:00"));
    EXPECT_EQ(Cell(f->View(), 0, 5), QStringLiteral("15:00"));
    EXPECT_EQ(GetGridValue(f->View(), 0, 6).toDouble(), 8.0);
    EXPECT_EQ(GetGridValue(f->View(), 0, 7).toDouble(), 0.0);
    EXPECT_TRUE(WindowPart<QPushButton>(f, "Zapisz harmonogram")->isEnabled());
    // Warnings may be there; the test rules out errors, because those are what makes the save ask.
    for (const TScheduleProblem& p : f->Problems())
        EXPECT_NE(p.Severity, TScheduleProblemSeverity::spsError) << p.Text.toStdString();
    ASSERT_TRUE(f->SaveSchedule());
    EXPECT_TRUE(Questions.isEmpty()) << Questions.join(u'|').toStdString();
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zapisano harmonogram I-III 2025 - listy płac robocze przeliczone. Przekaż go pracownikowi co "
                                              "najmniej tydzień przed rozpoczęciem okresu (art. 129 § 3 KP)."));
    EXPECT_FALSE(f->Dirty());
    // The query starts on 1 January, yet 50 days come back: free days are stored like work days,
    // and nothing is stored before the contract.
    EXPECT_EQ(Repo.GetSchedule(person, EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31)).size(), 50);

    // A shift of 13 hours breaks the basic system: the save asks, and No keeps the working copy.
    EditedDay = [](TScheduleDay& ADay) {
        // 360 is 6:00 and 780 minutes are 13 hours, against the 8 hours a day of the basic system.
        ADay.Kind = TScheduleDayKind::sdkWork;
        ADay.StartMinute = 360;
        ADay.Minutes = 780;
    };
    // EditDay changes the working copy and checks it again at once, so the problems are known
    // before a save is tried.
    ASSERT_TRUE(f->EditDay(EncodeDate(2025, 2, 11)));
    EXPECT_TRUE(HasScheduleErrors(f->Problems()));
    EXPECT_TRUE(f->SummaryLabel()->text().contains(QStringLiteral("; naruszenia przepisów: ")));
    Answer = false;
    EXPECT_FALSE(f->SaveSchedule());
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Harmonogram narusza przepisy o czasie pracy (lista uwag pod harmonogramem). Zapisać mimo to?")});
    EXPECT_TRUE(f->Dirty());
    TScheduleDay stored;
    // Read from the repository, since the window already holds the 780 minutes. The 480 from the
    // first save shows that the refused one wrote nothing.
    ASSERT_TRUE(TScheduleDayArrayHelper::Find(Repo.GetSchedule(person, EncodeDate(2025, 2, 11), EncodeDate(2025, 2, 11)),
                                              EncodeDate(2025, 2, 11), stored));
    EXPECT_EQ(stored.Minutes, 480);
    EXPECT_TRUE(f->Tabs()->tabText(1).startsWith(QStringLiteral("Kontrola harmonogramu (")));
}

TEST_F(WorkSchedulesFormTest, TheSettingsComeFromTheLastContractDayOfTheMonth)
{
    const qint32 person = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    // On 31 March the contract is over, so the settings have to be taken from 5 March, its last
    // day. The equivalent system differs from the default of Employ, which makes the right
    // contract easy to recognise.
    Employ(person, EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 5), 1, TWorkTimeSystem::wtsEquivalent);
    auto f = Form();
    f->SelectMonth(2025, 3);
    EXPECT_EQ(f->Settings().System, TWorkTimeSystem::wtsEquivalent);
    EXPECT_EQ(f->DateFrom(), EncodeDate(2025, 3, 1));
    EXPECT_EQ(f->DateTo(), EncodeDate(2025, 3, 5));
    EXPECT_EQ(GridRowCount(f->View()), 5);
}

TEST_F(WorkSchedulesFormTest, TheFirstStepIsSuggestedFromTheStoredDaysBeforeThePeriod)
{
    const qint32 person = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    Employ(person, EncodeDate(2025, 1, 1), 0, 1, TWorkTimeSystem::wtsEquivalent);
    // The rotation day, night, free, free with its night on 31 March: three of the four days agree.
    const auto store = [&](int ADay30Minutes) {
        // With 720 minutes on the 30th, the night of the 31st fits step 2, the 30th step 1 and the
        // 29th step 4. The 28th should be free on step 3 but holds work, hence three of four.
        // After the night on step 2 comes step 3 on 1 April. With 0 minutes the 30th becomes free
        // and stops fitting, and no other starting step reaches three either.
        Repo.SaveSchedule(Company, person, EncodeDate(2025, 3, 28), EncodeDate(2025, 3, 31),
                          {Stored(person, EncodeDate(2025, 3, 28), 420, 720), Stored(person, EncodeDate(2025, 3, 29), 0, 0),
                           Stored(person, EncodeDate(2025, 3, 30), 420, ADay30Minutes), Stored(person, EncodeDate(2025, 3, 31), 1140, 720)},
                          QStringLiteral("anna"));
    };
    store(720);
    auto f = Form();
    f->SelectMonth(2025, 4);
    // The offset counts from 0 and the list from 1, so offset 2 is the entry that starts with 3.
    EXPECT_EQ(f->SuggestedOffset(1), 2);
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Pierwszy dzień okresu")->currentText(), QStringLiteral("3. wolne"));
    QStringList steps;
    for (int i = 0; i < WindowPart<TFilterComboBox>(f, "Pierwszy dzień okresu")->count(); ++i)
        steps << WindowPart<TFilterComboBox>(f, "Pierwszy dzień okresu")->itemText(i);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("1. 7:00-19:00"), QStringLiteral("2. 19:00-7:00"), QStringLiteral("3. wolne"),
                                  QStringLiteral("4. wolne")}));
    // The weekly pattern follows the weekdays, so the days before the period have nothing to say
    // about it.
    EXPECT_EQ(f->SuggestedOffset(0), 0) << "a weekly pattern gets no suggestion";
    EXPECT_TRUE(WindowPart<TFilterComboBox>(f, "Pierwszy dzień okresu")->isEnabled());

    store(0); // only two days agree now
    // The month is selected again so that the window sees the days just stored; the suggestion
    // comes from the repository.
    f->SelectMonth(2025, 4);
    EXPECT_EQ(f->SuggestedOffset(1), 0);
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Pierwszy dzień okresu")->currentText(), QStringLiteral("1. 7:00-19:00"));

    // Without stored days before the period there is nothing to follow.
    f->SelectMonth(2025, 1);
    // The contract starts on 1 January, so no earlier day is stored and the suggestion falls back
    // to the first step.
    EXPECT_EQ(f->SuggestedOffset(1), 0);
}

TEST_F(WorkSchedulesFormTest, ParentalProtectionsLimitTheFillAndWarnOncePerConsent)
{
    const qint32 person = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    // The equivalent system is used with the twelve-hour rotation, so that the shorter days below
    // come from the protection and not from the pattern.
    Employ(person, EncodeDate(2025, 1, 1), 0, 1, TWorkTimeSystem::wtsEquivalent);
    // Pregnant from the 20th: the whole fill goes without nights and over 8 hours.
    TPregnancyPeriod pregnancy = Pregnancy(person, EncodeDate(2025, 4, 20));
    // Stored before the window is opened, as the limits are worked out from the parental data in
    // the repository.
    Store.SavePregnancy(pregnancy, QStringLiteral("anna"));
    auto f = Form();
    f->SelectMonth(2025, 4);
    const TScheduleLimits limits = f->ParentalLimits();
    // One protected part is enough for the whole month: the pregnancy starts on the 20th, yet the
    // limits hold for the fill from the 1st as well.
    EXPECT_TRUE(limits.NoNight);
    EXPECT_EQ(limits.MaxDayMinutes, 480);
    ASSERT_TRUE(f->FillPattern(1, 0));
    EXPECT_EQ(f->StatusText(), Format(QStringLiteral("Harmonogram wypełniony wzorcem z ochroną rodzicielską (%s; art. 148 i 178 KP) - sprawdź "
                                                     "uwagi i zapisz."),
                                      limits.Text()));
    // The untouched rotation would break both checks with 720 minutes from 7:00 and from 19:00.
    // Free days are passed over; 1320 is the night's start at 22:00.
    for (const TScheduleDay& d : f->Days())
        if (d.Kind == TScheduleDayKind::sdkWork) {
            EXPECT_LE(d.Minutes, 480) << PayrollDateText(d.Date).toStdString();
            EXPECT_EQ(NightMinutes(d.Date, d.StartMinute, d.Minutes, 1320), 0) << PayrollDateText(d.Date).toStdString();
        }
}

TEST_F(WorkSchedulesFormTest, AScheduleWithWarningsOnlySavesWithoutAQuestion)
{
    qint32 person = 0;
    auto f = MarchFilledWeekly(person);
    // A parent of a child under 8 who consented to night work: a night shift is allowed, with a warning.
    TEmployeeChild child = Child(person, QStringLiteral("Ola"), EncodeDate(2021, 5, 1));
    Store.SaveChild(child, QStringLiteral("anna"));
    TParentalConsent consent = Consent(person, TParentalConsentKind::cnkNightWork, EncodeDate(2025, 1, 1));
    Store.SaveConsent(consent, QStringLiteral("anna"));
    // Loading the month again brings in the child and the consent saved after the window was
    // opened. It also drops the first fill, which is why the pattern is applied once more.
    f->SelectMonth(2025, 3);
    EXPECT_TRUE(WindowPart<QLabel>(f, "lblSettings")->text().contains(QStringLiteral(" Ochrona rodzicielska: "))) << WindowPart<QLabel>(f, "lblSettings")->text().toStdString();
    ASSERT_TRUE(f->FillPattern(0, 0));
    EditedDay = [](TScheduleDay& ADay) { ADay.StartMinute = 1320; }; // Friday 7 March, 22:00 for 8 hours
    ASSERT_TRUE(f->EditDay(EncodeDate(2025, 3, 7)));
    // An ASSERT, because the first problem is read by index a few lines below.
    ASSERT_FALSE(f->Problems().isEmpty());
    EXPECT_FALSE(HasScheduleErrors(f->Problems()));
    EXPECT_EQ(f->Problems()[0].Severity, TScheduleProblemSeverity::spsWarning);
    EXPECT_EQ(Cell(f->ProblemView(), 0, 0), QStringLiteral("Uwaga"));
    EXPECT_TRUE(Cell(f->ProblemView(), 0, 1).startsWith(QStringLiteral("07.03.2025: "))) << Cell(f->ProblemView(), 0, 1).toStdString();
    // Row 6 is 7 March. The shift from 22:00 to 6:00 lies wholly within the night period, so its 8
    // hours all count.
    EXPECT_EQ(GetGridValue(f->View(), 6, 7).toDouble(), 8.0);
    ASSERT_TRUE(f->SaveSchedule());
    EXPECT_TRUE(Questions.isEmpty());
    TScheduleDay night;
    ASSERT_TRUE(TScheduleDayArrayHelper::Find(Repo.GetSchedule(person, EncodeDate(2025, 3, 7), EncodeDate(2025, 3, 7)),
                                              EncodeDate(2025, 3, 7), night));
    EXPECT_EQ(night.StartMinute, 1320);
}

TEST_F(WorkSchedulesFormTest, ChangingTheMonthAsksAboutUnsavedChangesAndTheNightPeriodKeepsThem)
{
    qint32 person = 0;
    auto f = MarchFilledWeekly(person);
    ASSERT_TRUE(f->Dirty());

    Answer = false;
    // Index 3 is April. Choosing from the list asks about unsaved changes; SelectMonth, used later
    // in this test, does not.
    WindowPart<TFilterComboBox>(f, "Miesiąc:")->setCurrentIndex(3);
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Harmonogram ma niezapisane zmiany - pominąć je?")});
    EXPECT_TRUE(f->Dirty()) << "the unsaved schedule stays";
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Miesiąc:")->currentText(), QStringLiteral("marzec"))
        << "the list goes back to the loaded month";

    // The night period is the company's: stored at once, the working copy survives and is checked again.
    WindowPart<TFilterComboBox>(f, "Pora nocna (firma):")->setCurrentIndex(2);
    // 1380 is 23:00. The night period goes to the store as soon as it is chosen, without the
    // schedule being saved.
    EXPECT_EQ(Repo.NightStartMinute(Company), 1380);
    EXPECT_TRUE(f->Dirty());
    EXPECT_EQ(f->Days().size(), 31);
    EXPECT_TRUE(f->SummaryLabel()->text().endsWith(QStringLiteral(" Zmiany niezapisane."))) << f->SummaryLabel()->text().toStdString();
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zapisano porę nocną firmy - listy płac robocze pracowników z harmonogramem przeliczone."));
    EXPECT_EQ(f->Settings().NightStartMinute, 1380);

    Questions.clear();
    // The answer would now allow dropping the changes, so it is the empty list of questions that
    // shows nothing was asked.
    Answer = true;
    f->SelectMonth(2025, 4);
    EXPECT_TRUE(Questions.isEmpty()) << "choosing the month by code drops the changes without a question";
    EXPECT_FALSE(f->Dirty());
    // The March fill was never saved, and changing the month did not save it on the way.
    EXPECT_TRUE(Repo.GetSchedule(person, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)).isEmpty());

    // Without the edit right the night period stays as stored.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    auto viewer = Form(WorkTimeAccess({upView}));
    // Qt changes the index of a disabled list when code asks for it, so the disabled control does
    // not hold the value back here. The window itself has to leave the store alone.
    WindowPart<TFilterComboBox>(viewer, "Pora nocna (firma):")->setCurrentIndex(0);
    EXPECT_EQ(Repo.NightStartMinute(Company), 1380);
}

TEST_F(WorkSchedulesFormTest, ARefusedWriteLandsInTheStatusLineAsAnError)
{
    qint32 person = 0;
    auto f = MarchFilledWeekly(person);
    // The window believes in the right, the store asks the signed-in user and refuses.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    // The window was built with full access and lets the save through; the refusal comes from the
    // repository. It has to end as an error text and leave the working copy dirty, so that the
    // user's work is not lost.
    EXPECT_FALSE(f->SaveSchedule());
    EXPECT_TRUE(f->StatusIsError());
    EXPECT_FALSE(f->StatusText().isEmpty());
    EXPECT_TRUE(f->Dirty());
    EXPECT_TRUE(Repo.GetSchedule(person, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)).isEmpty());
}

TEST_F(WorkSchedulesFormTest, TheCardCountsTheMonthAndADaysActualTimeIsStoredAtOnce)
{
    qint32 person = 0;
    auto f = MarchFilledWeekly(person);
    // The saved plan leaves the window clean, so the later check that a record day does not make
    // it dirty has a meaning.
    ASSERT_TRUE(f->SaveSchedule());
    // March 2025: 21 working days of 8 hours, no holiday.
    EXPECT_EQ(f->Card().Days.size(), 31);
    // 21 x 8 = 168 hours. With no records stored, a day counts as worked as planned, and the three
    // totals agree.
    EXPECT_EQ(f->Card().NormMinutes, 168 * 60);
    EXPECT_EQ(f->Card().ScheduledMinutes, 168 * 60);
    EXPECT_EQ(f->Card().WorkedMinutes, 168 * 60);
    EXPECT_EQ(f->Card().WorkDays, 21);
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(f, "Harmonogram")), 31);
    // The card has a grid of its own. Row 2 is 3 March, and column 3 holds the planned time as
    // text.
    EXPECT_EQ(Cell(WindowPart<TGridTableView>(f, "Harmonogram"), 2, 3), QStringLiteral("7:00-15:00 (8 godz.)"));

    // Keeps what the window handed to the editor, so the test can check whether a record was
    // already stored and which plan went with it.
    struct TCall {
        bool HasRecord;
        QString Scheduled;
    };
    QList<TCall> calls;
    // The editor below captures these by reference, so changing them between the calls decides
    // what the next edit returns.
    int start = 420, minutes = 600;
    bool back = false;
    // Takes the place of the record dialog. Returning true accepts the edit, and ADelete tells the
    // window to remove the stored record instead of saving the changed one.
    f->RecordEditor() = [&](TWorkRecordDay& ARecord, const TScheduleDay& AScheduled, bool AHasRecord, bool& ADelete) {
        calls << TCall{AHasRecord, AScheduled.Text()};
        ARecord.StartMinute = start;
        ARecord.Minutes = minutes;
        ADelete = back;
        return true;
    };
    // 3 March, 7:00 for 10 hours: two hours over the day's 8, on a working day at 50 %.
    ASSERT_TRUE(f->EditRecord(EncodeDate(2025, 3, 3)));
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zapisano czas pracy dnia - karta ewidencji i lista płac robocza przeliczone."));
    EXPECT_FALSE(f->Dirty()) << "a record day never makes the schedule dirty";
    EXPECT_EQ(calls.size(), 1);
    EXPECT_FALSE(calls[0].HasRecord);
    EXPECT_EQ(calls[0].Scheduled, QStringLiteral("7:00-15:00 (8 godz.)"));
    // The day counts 10 hours instead of 8, so 168 becomes 170. The two hours over are the 120
    // minutes of overtime, and work ending at 17:00 touches no night time.
    EXPECT_EQ(f->Card().WorkedMinutes, 170 * 60);
    EXPECT_EQ(f->Card().Overtime50Minutes, 120);
    EXPECT_EQ(f->Card().Overtime100Minutes, 0);
    EXPECT_EQ(f->Card().NightMinutes, 0);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Harmonogram"), 2, 5).toDouble(), 10.0);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Harmonogram"), 2, 8).toDouble(), 2.0);
    EXPECT_TRUE(WindowPart<QLabel>(f, "lblCardSummary")->text().startsWith(QStringLiteral("marzec 2025: wymiar 168 godz., przepracowano 170 godz. (w nocy 0 godz., "
                                                                        "w niedziele i święta 0 godz.), nadgodziny 50%: 2 godz., 100%: 0 godz.")))
        << WindowPart<QLabel>(f, "lblCardSummary")->text().toStdString();
    // The record is in the repository right after the edit, with no separate save.
    EXPECT_EQ(Repo.GetWorkRecords(person, EncodeDate(2025, 3, 3), EncodeDate(2025, 3, 3)).size(), 1);

    // 4 March from 14:00 for 10 hours: 22:00 to midnight is night time.
    start = 840;
    ASSERT_TRUE(f->EditRecord(EncodeDate(2025, 3, 4)));
    // 14:00 plus 10 hours is midnight, so the night part runs from 22:00 for 120 minutes.
    EXPECT_EQ(f->Card().NightMinutes, 120);
    // Two hours over on each of the two days make 240. Just the sum is checked, so the test leaves
    // open how the second day splits between the two rates.
    EXPECT_EQ(f->Card().Overtime50Minutes + f->Card().Overtime100Minutes, 240);
    EXPECT_EQ(f->Card().WorkedMinutes, 172 * 60);

    // Back to the schedule: the stored record goes and the day follows the plan again.
    back = true;
    ASSERT_TRUE(f->EditRecord(EncodeDate(2025, 3, 3)));
    // The editor is told about the record stored by the first edit; that call had still reported
    // none.
    EXPECT_TRUE(calls.last().HasRecord);
    EXPECT_TRUE(Repo.GetWorkRecords(person, EncodeDate(2025, 3, 3), EncodeDate(2025, 3, 3)).isEmpty());
    // From 172 hours the two extra ones of 3 March go away. The record of 4 March stays and keeps
    // its own two.
    EXPECT_EQ(f->Card().WorkedMinutes, 170 * 60);
    EXPECT_FALSE(f->EditRecord(EncodeDate(2025, 4, 1))) << "a day outside the card";

    f->PrintSchedule();
    f->PrintCard();
    // The count is an ASSERT because both documents are read by index below.
    ASSERT_EQ(Documents.size(), 2);
    EXPECT_EQ(Documents[0].Title, QStringLiteral("Harmonogram czasu pracy"));
    EXPECT_EQ(Documents[0].Sections[0].Rows.size(), 31);
    EXPECT_EQ(Documents[1].Title, QStringLiteral("Karta ewidencji czasu pracy"));
    EXPECT_EQ(Documents[1].Subtitle, QStringLiteral("Nowak Anna - marzec 2025"));

    auto viewer = Form(WorkTimeAccess({upView}));
    viewer->SelectMonth(2025, 3);
    // The viewer lacks the edit right, so the call is refused even without the button, while
    // printing needs no more than the payroll rights WorkTimeAccess gives.
    EXPECT_FALSE(viewer->EditRecord(EncodeDate(2025, 3, 5)));
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "Czas rzeczywisty dnia...")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(viewer, "Drukuj kartę")->isEnabled());
}

TEST_F(WorkSchedulesFormTest, ARotationShowsItsNightHoursInTheGrid)
{
    const qint32 person = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    Employ(person, EncodeDate(2025, 1, 1), 0, 1, TWorkTimeSystem::wtsEquivalent);
    auto f = Form();
    f->SelectMonth(2025, 4);
    ASSERT_TRUE(f->FillPattern(1, 1)); // 1 April on the night step
    TScheduleDay first;
    // Find returns whether the date is there and copies the day out. The working copy is searched,
    // as this fill is not saved.
    ASSERT_TRUE(TScheduleDayArrayHelper::Find(f->Days(), EncodeDate(2025, 4, 1), first));
    ASSERT_EQ(first.Kind, TScheduleDayKind::sdkWork);
    EXPECT_EQ(Cell(f->View(), 0, 4), QStringLiteral("19:00"));
    EXPECT_EQ(Cell(f->View(), 0, 5), QStringLiteral("7:00")) << "the end on the next day's clock";
    // 19:00-7:00 against 22:00-6:00: eight hours.
    EXPECT_EQ(GetGridValue(f->View(), 0, 7).toDouble(), 8.0);
    EXPECT_EQ(GetGridValue(f->View(), 0, 6).toDouble(), 12.0);
}

TEST_F(WorkSchedulesFormTest, ByKeysAloneTheEmployeeIsChosenFilledADayChangedAndTheScheduleSaved)
{
    // She has no contract, so the person list must end up with one entry and not two.
    AddWoman(QStringLiteral("Adamska"), QStringLiteral("Ewa"));
    const qint32 person = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    Employ(person, EncodeDate(2025, 1, 1));
    // Built without Form, because the real day dialog has to open here and Form would replace it.
    // The clock of 10 March opens the window on March without a call to SelectMonth.
    auto f = std::make_unique<TfrmWorkSchedules>(nullptr, &Repo, FCompany, FullAccess, EncodeDate(2025, 3, 10));
    f->Confirmation() = [this](const QString& AText) {
        Questions << AText;
        return true;
    };
    f->show();
    f->activateWindow();
    // Keys and focus need an active window, so the test stops here if the platform does not
    // activate it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    // Presses Alt with the control's own mnemonic: a button has it in its text, another control in
    // the label of its layout item. The key goes to the modal window if there is one, then to the
    // focused widget, and to the form as the last resort.
    const auto alt = [&](QWidget* AControl) {
        const QString caption = qobject_cast<QPushButton*>(AControl) ? qobject_cast<QPushButton*>(AControl)->text()
                                                                      : TLayoutItem::Of(AControl)->CaptionLabel()->text();
        const char16_t letter = MnemonicLetter(caption).toLower().unicode();
        // The key is counted from Key_A, so a letter outside a to z would give a wrong key. The
        // ASSERT leaves just this lambda, not the test.
        ASSERT_TRUE(letter >= u'a' && letter <= u'z') << caption.toStdString();
        QWidget* target = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::focusWidget();
        QTest::keyClick(target ? target : f.get(), static_cast<Qt::Key>(Qt::Key_A + (letter - u'a')), Qt::AltModifier);
    };

    // The person list offers only the employee with a contract.
    alt(WindowPart<TFilterComboBox>(f, "Pracownik:"));
    ASSERT_EQ(QApplication::focusWidget(), WindowPart<TFilterComboBox>(f, "Pracownik:"));
    ASSERT_EQ(WindowPart<TFilterComboBox>(f, "Pracownik:")->count(), 1);
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Pracownik:")->currentText(), QStringLiteral("Nowak Anna"));
    alt(WindowPart<TFilterComboBox>(f, "Wzorzec"));
    // Home moves from the preselected rotation to the weekly pattern at index 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Wzorzec")->currentIndex(), 0);
    alt(WindowPart<QPushButton>(f, "Wypełnij"));
    // A button's letter clicks it a moment later, as its press is shown first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f->Dirty(); }, 2000));
    EXPECT_EQ(f->StatusText(), QStringLiteral("Harmonogram wypełniony wzorcem - sprawdź uwagi i zapisz."));

    // Saturday 1 March becomes a work day from 7:00 for 8 hours in the day dialog.
    f->View()->setFocus();
    // Ctrl+Home goes to the first row, and the day button acts on the focused row.
    QTest::keyClick(f->View()->Table(), Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(FocusedGridInt(f->View(), 0), 1);
    bool typed = false;
    // The modal dialog runs its own event loop, so the test cannot type into it in sequence. The
    // timer keeps firing inside that loop and does the typing from there.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TfrmScheduleDay*>(QApplication::activeModalWidget());
        // Keys go in once the dialog has put the focus on its first field.
        if (!dialog || typed || !QApplication::focusWidget() || !dialog->isAncestorOf(QApplication::focusWidget()))
            return;
        // Stopped before the keys go in, so that another tick cannot start a second round of
        // typing.
        poll.stop();
        QWidget* kind = QApplication::focusWidget();
        EXPECT_TRUE(kind == WindowPart<TFilterComboBox>(dialog, "Rodzaj dnia:") ||
                    WindowPart<TFilterComboBox>(dialog, "Rodzaj dnia:")->isAncestorOf(kind))
            << "the dialog opens on the kind";
        QTest::keyClick(kind, Qt::Key_Home); // P - Praca
        // Tab leads from the kind to the start and then to the length. A line edit reached by Tab
        // has its text selected, so what is typed replaces it.
        QTest::keyClick(kind, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7:00"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8"));
        // Set before Return, as that key closes the dialog and the wait below looks at this flag
        // together with the missing modal window.
        typed = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // A dialog still open has refused the input. Its status text goes into the failure, and
        // rejecting it ends the modal loop, which would otherwise keep the test waiting.
        if (dialog->isVisible()) {
            ADD_FAILURE() << dialog->StatusText().toStdString();
            dialog->reject();
        }
    });
    poll.start();
    alt(WindowPart<QPushButton>(f, "Zmień dzień..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return typed && !QApplication::activeModalWidget(); }, 3000));
    TScheduleDay changed;
    ASSERT_TRUE(TScheduleDayArrayHelper::Find(f->Days(), EncodeDate(2025, 3, 1), changed));
    EXPECT_EQ(changed.Kind, TScheduleDayKind::sdkWork);
    EXPECT_EQ(changed.StartMinute, 420);
    EXPECT_EQ(changed.Minutes, 480);
    EXPECT_EQ(Cell(f->View(), 0, 3), QStringLiteral("P - Praca"));

    // 22 days of 8 hours against the norm of 168: the check finds the excess, the save asks and stores.
    f->activateWindow();
    // The window has to be active again after the dialog, or the next Alt key would not reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    alt(WindowPart<QPushButton>(f, "Zapisz harmonogram"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f->Dirty(); }, 2000));
    // 22 x 8 = 176 hours are 8 over the norm. The number of questions is tied to the errors found:
    // one question for the whole save, or none if there are only warnings.
    EXPECT_EQ(Questions.size(), HasScheduleErrors(f->Problems()) ? 1 : 0);
    EXPECT_FALSE(f->Dirty());
    EXPECT_TRUE(f->StatusText().startsWith(QStringLiteral("Zapisano harmonogram III 2025"))) << f->StatusText().toStdString();
    const TScheduleDays stored = Repo.GetSchedule(person, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31));
    EXPECT_EQ(stored.size(), 31);
    // The 21 weekdays of the pattern and the added Saturday make 22 x 480 = 10560 minutes, and the
    // free days add nothing.
    EXPECT_EQ(TScheduleDayArrayHelper::WorkMinutes(stored), 22 * 480);
}

// Tests the check by itself, without a window or a store. A consent turns a night shift into a
// warning given once, while a pregnancy makes every such shift an error.
TEST(ParentalDayCheckTest, AConsentWarningComesOncePerCheckAndABlockEveryDay)
{
    TParentalData parent;
    TEmployeeChild child = NewEmployeeChild(1, 5);
    // The child is three years old on the days checked, so the parent's consent to night work
    // matters.
    child.BirthDate = EncodeDate(2021, 5, 1);
    parent.Children << child;
    TParentalConsent consent = NewParentalConsent(1, 5, TParentalConsentKind::cnkNightWork);
    consent.DateFrom = EncodeDate(2025, 1, 1);
    parent.Consents << consent;
    TScheduleSettings settings = DefaultScheduleSettings();
    // Three separate shifts from 22:00 for 8 hours, for the same person 5 as the child and the
    // consent.
    const QList<TScheduleDay> nights = {NewWorkDay(5, EncodeDate(2025, 3, 3), 1320, 480), NewWorkDay(5, EncodeDate(2025, 3, 5), 1320, 480),
                                        NewWorkDay(5, EncodeDate(2025, 3, 7), 1320, 480)};
    const auto count = [&](const TParentalData& AData, TScheduleProblemSeverity ASeverity) {
        // The check remembers that it has warned, so one instance has to go through all the days.
        // A new one is made for each count, and the warning comes again.
        const TScheduleDayCheck check = ParentalDayCheck(AData, settings);
        int n = 0;
        for (const TScheduleDay& d : nights)
            for (const TScheduleProblem& p : check(d)) {
                // The problem has to carry the date of the day passed in, since that date is how
                // the user finds the shift.
                EXPECT_EQ(p.Date, d.Date);
                n += p.Severity == ASeverity ? 1 : 0;
            }
        return n;
    };
    EXPECT_EQ(count(parent, TScheduleProblemSeverity::spsWarning), 1);
    EXPECT_EQ(count(parent, TScheduleProblemSeverity::spsError), 0);
    EXPECT_EQ(count(parent, TScheduleProblemSeverity::spsWarning), 1) << "each check starts afresh";

    TParentalData pregnant;
    TPregnancyPeriod p = NewPregnancyPeriod(1, 5);
    p.DateFrom = EncodeDate(2025, 2, 1);
    pregnant.Pregnancies << p;
    // The pregnancy starts in February and has no end set, so it covers the three nights. Errors
    // are not reduced to one: 3 shifts give 3.
    EXPECT_EQ(count(pregnant, TScheduleProblemSeverity::spsError), 3);
}

} // namespace
