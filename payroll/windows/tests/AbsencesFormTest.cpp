// The absence windows over a real payroll store: the preview's runs of days and its sentences, the list of
// the company's absences with their pay and commands, the leave cards and adjustments of a year, and the
// adjustment window.

#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/storage/uPayrollExtensions.h"
#include "payroll/windows/uAbsencesForm.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The windows of this executable keep their Alt letters apart on every page of their tabs.
const bool EveryPageChecked = CheckAcceleratorsOnEveryPage();

TDateTime AbsDate(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

// Amounts are given as decimal text, so values such as 37.5 or 12.5 reach Currency without passing
// through a binary fraction.
Currency AbsAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Builds one classified day by hand, so the static functions can be tested without a store. Base
// and its rule are the same on each day; runs therefore differ only in what a test sets. The rate
// follows the pay: 80 for sick pay and the ZUS benefit, 100 for paid leave, and the default for
// the other kinds of pay.
TAbsenceDay AbsenceDayOf(TDateTime ADate, TAbsenceKind AKind, TAbsencePay APay, const char* ADailyPay = "0", const char* AHours = "8")
{
    TAbsenceDay d;
    d.Date = ADate;
    d.AbsenceId = 1;
    d.Kind = AKind;
    d.Pay = APay;
    d.DailyPay = AbsAmount(ADailyPay);
    d.Hours = AbsAmount(AHours);
    if (APay == TAbsencePay::apEmployer || APay == TAbsencePay::apZus)
        d.Rate = Currency::FromInt(80);
    else if (APay == TAbsencePay::apPaidLeave)
        d.Rate = Currency::FromInt(100);
    d.Base = AbsAmount("6000");
    d.BaseRule = QStringLiteral("z 12 miesięcy");
    return d;
}

// Five sick days from Monday 3 March 2025: two of sick pay, three of the benefit.
TAbsenceDays FiveSickDays()
{
    TAbsenceDays days;
    for (int i = 0; i < 5; ++i) {
        TAbsenceDay d = AbsenceDayOf(AbsDate(2025, 3, 3) + i, TAbsenceKind::akSickness, i < 2 ? TAbsencePay::apEmployer : TAbsencePay::apZus, "160");
        // The two counters run apart: the sick pay days are numbered 1 and 2 and then stay 0,
        // while the benefit period counts all five days. The summary test reads them back as "dni
        // 1-2" and "do dnia 5".
        d.EmployerDay = i < 2 ? i + 1 : 0;
        d.BenefitDay = i + 1;
        days << d;
    }
    return days;
}

// Leave from Wednesday 5 March to Tuesday 11 March 2025 with the weekend free by the schedule.
TAbsenceDays LeaveAroundWeekend()
{
    TAbsenceDays days;
    // Both ends are included, so this gives seven days. The 8th and 9th carry no hours and no pay
    // but keep the paid leave kind, which is how a day free by the schedule is told from a worked
    // one.
    for (TDateTime d = AbsDate(2025, 3, 5); d <= AbsDate(2025, 3, 11); d += 1) {
        const bool weekend = d == AbsDate(2025, 3, 8) || d == AbsDate(2025, 3, 9);
        TAbsenceDay day = AbsenceDayOf(d, TAbsenceKind::akLeave, TAbsencePay::apPaidLeave, weekend ? "0" : "300", weekend ? "0" : "8");
        // The last day has another hourly rate with the same daily pay of 300. The segment test
        // uses it to show that a change of the hourly rate alone does not split a run of leave.
        day.HourRate = d == AbsDate(2025, 3, 11) ? AbsAmount("38") : AbsAmount("37.5");
        days << day;
    }
    return days;
}

// Checks where a new run begins. The five sick days break where the payer changes, after two days;
// the leave breaks on both sides of the free weekend, into 3, 2 and 2 days; and two days of the
// same sick pay break when the daily amount changes.
TEST(AbsenceStaticsTest, SegmentsJoinRunsPaidAlike)
{
    struct Case {
        const char* Name;
        TAbsenceDays Days;
        bool PayerPays;
        QList<int> Lengths;
    };
    // Both days are sick pay, so lowering the second from 160 to 150 leaves the daily amount as
    // the only reason for a split.
    TAbsenceDays twoRates = FiveSickDays().mid(0, 2);
    twoRates[1].DailyPay = AbsAmount("150");
    const Case cases[] = {
        {"sick pay then ZUS", FiveSickDays(), false, {2, 3}},
        {"leave around a free weekend", LeaveAroundWeekend(), false, {3, 2, 2}},
        {"employer days at two daily rates", twoRates, false, {1, 1}},
        {"nothing", {}, false, {}},
    };
    for (const Case& c : cases) {
        QList<int> lengths;
        for (const TAbsenceSegment& s : TfrmAbsence::Segments(c.Days, c.PayerPays))
            lengths << s.Days;
        EXPECT_EQ(lengths, c.Lengths) << c.Name;
    }

    // The ZUS run carries base, daily amount and amount only when the payer pays the benefits; the rate always.
    for (const bool payerPays : {false, true}) {
        const TAbsenceSegments s = TfrmAbsence::Segments(FiveSickDays(), payerPays);
        ASSERT_EQ(s.size(), 2);
        // Two days at 160 make 320. The ZUS run below has three days, so it makes 480 when the
        // payer pays and stays at zero otherwise.
        EXPECT_EQ(s[0].Amount, AbsAmount("320"));
        EXPECT_EQ(s[0].Base, AbsAmount("6000"));
        EXPECT_EQ(s[1].Rate, Currency::FromInt(80)) << payerPays;
        EXPECT_EQ(s[1].Base, payerPays ? AbsAmount("6000") : Currency()) << payerPays;
        EXPECT_EQ(s[1].DailyPay, payerPays ? AbsAmount("160") : Currency()) << payerPays;
        EXPECT_EQ(s[1].Amount, payerPays ? AbsAmount("480") : Currency()) << payerPays;
        // The first run takes 3 and 4 March, so the second starts on the 5th and ends on the 7th,
        // its last day included.
        EXPECT_EQ(s[1].DateFrom, AbsDate(2025, 3, 5));
        EXPECT_EQ(s[1].DateTo, AbsDate(2025, 3, 7));
    }

    const TAbsenceSegments leave = TfrmAbsence::Segments(LeaveAroundWeekend(), false);
    ASSERT_EQ(leave.size(), 3);
    EXPECT_TRUE(leave[1].DayOff);
    // The free days were built with a rate of 100, so the zero here comes from Segments, which
    // clears rate and amount for days off.
    EXPECT_EQ(leave[1].Rate, Currency());
    EXPECT_EQ(leave[1].Amount, Currency());
    // The daily pay of a leave run holds the hourly rate, 37.5, and not the 300 of the day; the
    // amount still adds up whole days, which gives 2 × 300 = 600 for the last run.
    EXPECT_EQ(leave[0].DailyPay, AbsAmount("37.5")) << "leave shows its hourly rate";
    EXPECT_EQ(leave[2].Amount, AbsAmount("600")) << "leave days at another hourly rate stay one run";
}

// Covers how days are counted and worded. Leave takes its workdays, 7 - 2 = 5, but falls back to
// the calendar length while no classified days exist yet. Sickness counts each calendar day.
TEST(AbsenceStaticsTest, DaysAndPayTextsCountWorkdaysOfLeaveOnly)
{
    TAbsence leave = NewAbsence(1, 1, TAbsenceKind::akLeave, AbsDate(2025, 3, 5), AbsDate(2025, 3, 11));
    TAbsence sick = NewAbsence(1, 1, TAbsenceKind::akSickness, AbsDate(2025, 3, 3), AbsDate(2025, 3, 7));
    TAbsence reversed = NewAbsence(1, 1, TAbsenceKind::akSickness, AbsDate(2025, 3, 7), AbsDate(2025, 3, 3));
    EXPECT_EQ(TfrmAbsence::DaysCount(leave, LeaveAroundWeekend()), 5);
    EXPECT_EQ(TfrmAbsence::DaysCount(leave, {}), 7) << "without days the calendar length";
    EXPECT_EQ(TfrmAbsence::DaysCount(sick, FiveSickDays()), 5);
    // From the 7th back to the 3rd a plain difference plus one would give -3; a reversed range
    // counts as 0 days.
    EXPECT_EQ(TfrmAbsence::DaysCount(reversed, {}), 0);

    // The days off are named in a part of their own and not added to the paid days, though their
    // pay kind is the same.
    EXPECT_EQ(TfrmAbsence::PayText(LeaveAroundWeekend()),
              AbsencePayText(TAbsencePay::apPaidLeave) + QStringLiteral(" 5 dni; dni wolne według rozkładu (bez urlopu) 2 dni"));
    EXPECT_EQ(TfrmAbsence::PayText(FiveSickDays()),
              AbsencePayText(TAbsencePay::apEmployer) + QStringLiteral(" 2 dni; ") + AbsencePayText(TAbsencePay::apZus) + QStringLiteral(" 3 dni"));
    // The same day without hours is judged by its kind alone: carer's leave is granted for
    // workdays and so has days off, unpaid leave runs through the calendar.
    TAbsenceDay carerOff = AbsenceDayOf(AbsDate(2025, 3, 8), TAbsenceKind::akCarerLeave, TAbsencePay::apNone, "0", "0");
    EXPECT_TRUE(TfrmAbsence::IsDayOff(carerOff));
    carerOff.Kind = TAbsenceKind::akUnpaidLeave;
    EXPECT_FALSE(TfrmAbsence::IsDayOff(carerOff)) << "unpaid leave has no days off";
}

TEST(AbsenceStaticsTest, SummarySentencesComeInTheirOrder)
{
    EXPECT_EQ(TfrmAbsence::SummaryText({}, false), QString());
    // The whole text is compared, so the order of sentences, the plural forms and the number
    // format are fixed as well. The figures come from FiveSickDays: 2 × 160 = 320,00 zł of sick
    // pay, then three days left to ZUS without an amount.
    EXPECT_EQ(TfrmAbsence::SummaryText(FiveSickDays(), false),
              QStringLiteral("Wynagrodzenie chorobowe: 2 dni, 320,00 zł; podstawa 6 000,00 zł - z 12 miesięcy. W 2025 r. to dni 1-2 wynagrodzenia "
                             "chorobowego (limit 33 dni, po roku ukończenia 50 lat - 14; z dniami u poprzednich pracodawców). Zasiłek wypłaca "
                             "ZUS: 3 dni - przekaż do ZUS zaświadczenie płatnika (Z-3) albo wniosek. Okres zasiłkowy (182 dni, w ciąży 270): do "
                             "dnia 5."));
    // With the payer paying the benefit, the same three days get their amount, 3 × 160 = 480,00
    // zł, and the sentence on the Z-3 gives way to the one on the payroll.
    EXPECT_TRUE(TfrmAbsence::SummaryText(FiveSickDays(), true)
                    .contains(QStringLiteral("Zasiłek wypłaca płatnik zasiłków (ponad 20 ubezpieczonych) na liście płac: 3 dni, 480,00 zł")));

    // One day of each remaining case. The days go in as waiting, exhausted, rehabilitation,
    // maternity and leave, yet the text starts with the benefit paid by ZUS: the sentences follow
    // their own fixed order and not the order of the days.
    TAbsenceDays mixed;
    mixed << AbsenceDayOf(AbsDate(2025, 4, 1), TAbsenceKind::akSickness, TAbsencePay::apWaiting)
          << AbsenceDayOf(AbsDate(2025, 4, 2), TAbsenceKind::akSickness, TAbsencePay::apExhausted)
          << AbsenceDayOf(AbsDate(2025, 4, 3), TAbsenceKind::akRehabilitation, TAbsencePay::apExhausted);
    TAbsenceDay maternity = AbsenceDayOf(AbsDate(2025, 4, 4), TAbsenceKind::akMaternity, TAbsencePay::apZus);
    // The request date and the other titles each add a sentence of their own. With ZUS paying, the
    // text sends the request there and states that no increase is counted here.
    maternity.CompensationRequest = AbsDate(2025, 4, 2);
    maternity.OtherTitles = TMaternityOtherTitles::motOtherPayer;
    mixed << maternity << AbsenceDayOf(AbsDate(2025, 4, 5), TAbsenceKind::akLeave, TAbsencePay::apPaidLeave, "0", "0");
    EXPECT_EQ(TfrmAbsence::SummaryText(mixed, false),
              QStringLiteral("Zasiłek wypłaca ZUS: 1 dzień - przekaż do ZUS zaświadczenie płatnika (Z-3) albo wniosek. Okres wyczekiwania (30 dni "
                             "ubezpieczenia chorobowego): 1 dzień bez wynagrodzenia chorobowego i zasiłku. Po okresie zasiłkowym: 1 dzień bez "
                             "zasiłku chorobowego (możliwe świadczenie rehabilitacyjne z ZUS). Świadczenie rehabilitacyjne przysługuje najwyżej 12 "
                             "miesięcy (art. 18 ust. 2 ustawy zasiłkowej): 1 dzień bez świadczenia. Wniosek o wyrównanie zasiłku za urlop "
                             "macierzyński do 100% (art. 31 ust. 4) z dnia 02.04.2025: zasiłek wypłaca ZUS - wniosek o wyrównanie składa się w "
                             "ZUS. Zasiłek także z innych tytułów - podwyższenie wypłaca inny płatnik albo ZUS (tu bez podwyższenia). Dni wolne "
                             "według rozkładu czasu pracy (1 dzień) nie są dniami urlopu - urlopu udziela się w dni pracy, w godzinach z rozkładu "
                             "(art. 154¹ KP)."));
}

// A year without employment gives one sentence and no figures. With a contract the sums are traced
// through the text: 208 + 12,5 + 0 = 220,5 hours to use, less 40 used leaves 180,5.
TEST(AbsenceStaticsTest, LeaveTextNamesTheYearWithoutAContract)
{
    TLeaveYear none;
    none.Year = 2024;
    EXPECT_EQ(TfrmAbsence::LeaveText(none), QStringLiteral("W 2024 r. pracownik nie ma umowy o pracę."));
    TLeaveYear l;
    l.Year = 2025;
    l.Employed = true;
    l.EntitlementHours = Currency::FromInt(208);
    l.CarryHours = AbsAmount("12.5");
    l.UsedHours = Currency::FromInt(40);
    l.Rule = QStringLiteral("26 dni");
    l.OnDemandDays = 1;
    const QString text = TfrmAbsence::LeaveText(l);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Urlop wypoczynkowy 2025: do wykorzystania 220,5 godz. (wymiar 208 - 26 dni; zaległy 12,5; korekty 0), "
                                               "wykorzystano z tą nieobecnością 40 godz., pozostało 180,5 godz. (")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("na żądanie 1 z 4 dni."))) << text.toStdString();
    // The part on child care, force majeure and carer's leave appears once one of them is used.
    // Two carer days are enough for it to name all three, the unused ones as 0; before that the
    // text ended with the leave on demand.
    l.CarerDays = 2;
    EXPECT_TRUE(TfrmAbsence::LeaveText(l).endsWith(
        QStringLiteral(" Opieka nad dzieckiem: 0 z 16 godz.; siła wyższa: 0 z 16 godz.; urlop opiekuńczy: 2 z 5 dni.")));
}


// The rights to employment and to payrolls are set apart, because the Z-3 certificate needs the
// right to print payrolls while changing absences needs the employment one. By default payrolls
// may be viewed and printed.
TPayrollAccess AbsenceAccess(TUserPermissions AEmployment, TUserPermissions APayrolls = {upView, upPrint})
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("anna");
    a.Employment = AEmployment;
    a.Payrolls = APayrolls;
    return a;
}

TPayrollAccess FullAbsenceAccess() { return AbsenceAccess({upView, upAdd, upEdit, upDelete}); }

// The order of the members is part of the setup: the migrations are registered before the database
// is created, and Repo comes last because it takes the database's connection. Destruction runs the
// other way, so the repository goes before the connection it uses.
struct TAbsencesSampleStore {
    bool Registered = RegisterPayrollTestMigrations();
    TSignedInAdmin Admin;
    TTestDatabase Db;
    TCompany Company;
    TPayrollRepository Repo{&Db.Connection(), std::make_shared<TFixedPayrollRates>(), {}};
};

template <class TForm, class TMake>
TAppWindowSample AbsencesWindowSample(TMake AMake)
{
    // The window receives a plain pointer to the repository inside this store, so the store is
    // shared and handed over along with the window instead of ending with this function.
    auto store = std::make_shared<TAbsencesSampleStore>();
    store->Company.Id = store->Db.AddCompany();
    store->Company.ShortName = QStringLiteral("Firma testowa");
    store->Company.Nip = QStringLiteral("5260250274");
    return AppWindowSample(AMake(*store), store);
}

// The three windows below are registered as samples for the catalogue. The date is fixed at 16
// June 2025, so the list shows the same year and dates whenever the program runs.
ARDENO_APP_WINDOW(AbsencesForm, [] {
    return AbsencesWindowSample<TfrmAbsences>([](TAbsencesSampleStore& S) {
        return std::make_unique<TfrmAbsences>(nullptr, &S.Repo, S.Company, FullAbsenceAccess(), AbsDate(2025, 6, 16));
    });
});
ARDENO_APP_WINDOW(AbsenceForm, [] {
    return AbsencesWindowSample<TfrmAbsence>([](TAbsencesSampleStore& S) {
        // Person id 0 means no employee is chosen, which is how the list opens the window for a
        // new absence.
        const TAbsence a = NewAbsence(S.Company.Id, 0, TAbsenceKind::akSickness, AbsDate(2025, 6, 16), AbsDate(2025, 6, 16));
        return std::make_unique<TfrmAbsence>(nullptr, &S.Repo, S.Company, a, FullAbsenceAccess());
    });
});
ARDENO_APP_WINDOW(LeaveAdjustmentForm, [] {
    return AbsencesWindowSample<TfrmLeaveAdjustment>([](TAbsencesSampleStore& S) {
        TLeaveAdjustment a;
        return std::make_unique<TfrmLeaveAdjustment>(nullptr, &S.Repo, S.Company, a, QStringLiteral("anna"));
    });
});

// A payroll store with one employee, Anna Nowak, employed for an indefinite time since 1 January
// 2024. Tests add absences through the repository, then open the list with List or the single
// absence with Card; questions and printed documents are caught in the fields below instead of
// opening windows.
class AbsencesFormTest : public TPayrollStoreTest {
protected:
    AbsencesFormTest()
    {
        FCompany.Id = Company;
        FCompany.ShortName = QStringLiteral("Firma testowa");
        FCompany.Nip = QStringLiteral("5260250274");
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        ContractFor(Person, QStringLiteral("UP/1/2024"), AbsDate(2024, 1, 1));
    }

    // The kind follows from the end date: 0 makes a contract for an indefinite time, a date makes
    // a fixed-term one. The record is returned after saving, so a caller can use its id, for
    // example to delete it.
    TEmploymentContract ContractFor(qint32 APerson, const QString& ANumber, TDateTime AStart, TDateTime AEnd = 0)
    {
        TEmploymentContract c = NewEmploymentContract(Company, APerson, AStart);
        c.Number = ANumber;
        c.Kind = AEnd == 0 ? TEmploymentKind::ekIndefinite : TEmploymentKind::ekFixedTerm;
        c.EndDate = AEnd;
        c.Position = QStringLiteral("Księgowa");
        c.MonthlySalary = Currency::FromInt(6000);
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c;
    }

    qint32 AddPersonWithContract(const QString& ALast, const QString& AFirst)
    {
        const qint32 p = AddPerson(ALast, AFirst);
        // The person's id goes into the number, so each added contract has a number of its own.
        ContractFor(p, QStringLiteral("UP/%1/2024").arg(p), AbsDate(2024, 1, 1));
        return p;
    }

    // Without APerson the absence belongs to the fixture's employee. The returned copy carries the
    // id given on saving, which tests compare with the rows of the list.
    TAbsence SavedAbsence(TAbsenceKind AKind, TDateTime AFrom, TDateTime ATo, qint32 APerson = 0)
    {
        TAbsence a = NewAbsence(Company, APerson ? APerson : Person, AKind, AFrom, ATo);
        Repo.SaveAbsence(a, QStringLiteral("anna"));
        return a;
    }

    void SetBenefitsPayer(TBenefitsPayer APayer)
    {
        // The stored settings are read first and changed in one field, so switching the payer
        // keeps the other settings of the company.
        TContractPayerSettings s = Repo.Persons().GetPayerSettings(Company);
        s.CompanyId = Company;
        s.BenefitsPayer = APayer;
        Repo.Persons().SavePayerSettings(s, QStringLiteral("anna"));
    }

    // Opens the list with its outward calls replaced. The question handler reads Answer when it is
    // asked and not when the list is built, so a test can change the answer between two commands
    // on the same list. Both handlers point to the fixture, so the list must not outlive it.
    std::unique_ptr<TfrmAbsences> List(const TPayrollAccess& AAccess = FullAbsenceAccess(), TDateTime AToday = AbsDate(2025, 6, 16))
    {
        auto f = std::make_unique<TfrmAbsences>(nullptr, &Repo, FCompany, AAccess, AToday);
        f->Confirm = [this](const QString& AText) {
            Questions << AText;
            return Answer;
        };
        f->ShowDocument = [this](const TPrintDocument&) { ++Documents; };
        return f;
    }

    std::unique_ptr<TfrmAbsence> Card(const TAbsence& AAbsence, const TPayrollAccess& AAccess = FullAbsenceAccess())
    {
        return std::make_unique<TfrmAbsence>(nullptr, &Repo, FCompany, AAbsence, AAccess);
    }

    // Goes through five buttons in a fixed order and returns the captions of the enabled ones, so
    // an expected list has to follow that order too.
    static QStringList EnabledButtons(TfrmAbsences& AForm)
    {
        QStringList r;
        for (QPushButton* b :
             {WindowPart<QPushButton>(&AForm, "Dodaj"), WindowPart<QPushButton>(&AForm, "Edytuj"), WindowPart<QPushButton>(&AForm, "Usuń"),
              WindowPart<QPushButton>(&AForm, "Import e-ZLA z ZUS..."), WindowPart<QPushButton>(&AForm, "Zaświadczenie Z-3...")})
            if (b->isEnabled())
                r << b->text();
        return r;
    }

    TCompany FCompany;
    // The employee the constructor creates; SavedAbsence uses it when no other person is given.
    qint32 Person = 0;
    // The texts of the questions asked, in order; a test reads them to check the wording and that
    // a question was asked at all.
    QStringList Questions;
    // What the replaced question returns; true means the command goes on.
    bool Answer = true;
    // How many documents were shown; the content of the document is not kept.
    int Documents = 0;
};

// The notice is an addition to a question or message, so neither a missing provider nor one that
// throws EPayrollError may stop the command: both give an empty text. A text that does arrive
// loses its outer spaces.
TEST_F(AbsencesFormTest, ANoticeProviderIsTrimmedAndItsFailureGivesNoText)
{
    TAbsence a;
    a.Id = 7;
    const struct {
        const char* Name;
        TAbsenceNoticeFunc Provider;
        QString Text;
    } cases[] = {
        {"empty slot", nullptr, {}},
        {"trimmed", [](TPayrollRepository&, const TAbsence&) { return QStringLiteral("  z delegacji  "); }, QStringLiteral("z delegacji")},
        {"failing", [](TPayrollRepository&, const TAbsence&) -> QString { throw EPayrollError(QStringLiteral("awaria")); }, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmAbsence::AbsenceNoticeText(c.Provider, Repo, a), c.Text) << c.Name;
}

// Drives one window through kinds and choices and checks which fields open. The fields depend on
// one another in steps: the kind opens the maternity choices, the kind of leave opens the request
// date, and the choice of titles opens the amount.
TEST_F(AbsencesFormTest, TheAbsenceWindowPreviewsAndEnablesFieldsByKind)
{
    // Without an employee no days can be worked out, so the grid is empty and the label asks for
    // the missing choice instead of showing an error.
    auto f = Card(NewAbsence(Company, 0, TAbsenceKind::akSickness, AbsDate(2025, 6, 16), AbsDate(2025, 6, 16)));
    EXPECT_EQ(f->TitleText(), QStringLiteral("Nowa nieobecność"));
    EXPECT_EQ(WindowPart<TGridTableView>(f, "Lp.")->RecordCount(), 0);
    EXPECT_EQ(f->SummaryLabel()->text(), QStringLiteral("Wybierz pracownika i dni nieobecności - wyliczenie pojawi się tutaj."));
    EXPECT_TRUE(WindowPart<TDateEdit>(f, "Pobyt w szpitalu od")->isEnabled());
    EXPECT_FALSE(WindowPart<TFilterComboBox>(f, "Urlop z zasiłkiem macierzyńskim (stawka zasiłku)")->isEnabled());

    // The enum value serves as the item's index, so this list and the two maternity lists below
    // must keep their items in the order of their enums.
    WindowPart<TFilterComboBox>(f, "Rodzaj:")->setCurrentIndex(static_cast<int>(TAbsenceKind::akMaternity));
    EXPECT_TRUE(WindowPart<TFilterComboBox>(f, "Urlop z zasiłkiem macierzyńskim (stawka zasiłku)")->isEnabled());
    EXPECT_TRUE(WindowPart<TFilterComboBox>(f, "Zasiłek macierzyński z kilku tytułów")->isEnabled());
    EXPECT_FALSE(WindowPart<TDateEdit>(f, "Wniosek o wyrównanie do 100% z dnia")->isEnabled());
    EXPECT_FALSE(WindowPart<TDateEdit>(f, "Pobyt w szpitalu od")->isEnabled());
    WindowPart<TFilterComboBox>(f, "Urlop z zasiłkiem macierzyńskim (stawka zasiłku)")->setCurrentIndex(static_cast<int>(TMaternityLeave::mlMaternityAll));
    EXPECT_TRUE(WindowPart<TDateEdit>(f, "Wniosek o wyrównanie do 100% z dnia")->isEnabled());
    // The amount from other titles is needed when this payer combines them, so the field opens
    // with this choice.
    WindowPart<TFilterComboBox>(f, "Zasiłek macierzyński z kilku tytułów")->setCurrentIndex(static_cast<int>(TMaternityOtherTitles::motThisPayer));
    EXPECT_TRUE(WindowPart<TNumberEdit>(f, "Zasiłek z innych tytułów po zaliczce (miesięcznie)")->isEnabled());
    // Paternity leave closes all three dependent fields at once, including the amount, although
    // the choice that opened it was made just before.
    WindowPart<TFilterComboBox>(f, "Urlop z zasiłkiem macierzyńskim (stawka zasiłku)")->setCurrentIndex(static_cast<int>(TMaternityLeave::mlPaternity));
    EXPECT_FALSE(WindowPart<TFilterComboBox>(f, "Zasiłek macierzyński z kilku tytułów")->isEnabled());
    EXPECT_FALSE(WindowPart<TNumberEdit>(f, "Zasiłek z innych tytułów po zaliczce (miesięcznie)")->isEnabled());
    EXPECT_FALSE(WindowPart<TDateEdit>(f, "Wniosek o wyrównanie do 100% z dnia")->isEnabled());
}

// Compares the grid and the summary with the static functions tested above, for both payers of the
// benefit, then saves. The loop saves no absence, so the second pass and the save below start from
// the same empty history.
TEST_F(AbsencesFormTest, SickDaysArePricedOnScreenAndSaved)
{
    for (const bool payerPays : {false, true}) {
        SetBenefitsPayer(payerPays ? bpPayer : bpZus);
        TAbsence a = NewAbsence(Company, Person, TAbsenceKind::akSickness, AbsDate(2025, 3, 3), AbsDate(2025, 3, 7));
        auto f = Card(a);
        ASSERT_EQ(f->Days().size(), 5) << f->StatusText().toStdString();
        ASSERT_EQ(WindowPart<TGridTableView>(f, "Lp.")->RecordCount(), f->PreviewSegments().size());
        for (int i = 0; i < f->PreviewSegments().size(); ++i) {
            const TAbsenceSegment& s = f->PreviewSegments()[i];
            // The rule for the cell in column 6: sick pay always fills it, the benefit does so
            // only when the payer pays it. Rows paid by ZUS must stay null and not show a zero.
            const bool byPayer = s.Pay == TAbsencePay::apEmployer || (s.Pay == TAbsencePay::apZus && payerPays);
            EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Lp."), i, 6).isNull(), !byPayer) << payerPays << " row " << i;
            EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Lp."), i, 4).toString(), AbsencePayText(s.Pay));
        }
        EXPECT_EQ(f->SummaryLabel()->text(), TfrmAbsence::SummaryText(f->Days(), payerPays));
    }
    TAbsence a = NewAbsence(Company, Person, TAbsenceKind::akSickness, AbsDate(2025, 3, 3), AbsDate(2025, 3, 7));
    auto f = Card(a);
    ASSERT_TRUE(f->Save()) << f->StatusText().toStdString();
    EXPECT_NE(f->Absence().Id, 0);
    // The zeros leave the dates open, so the count covers each stored absence of the person and
    // shows that the save made exactly one.
    EXPECT_EQ(Repo.GetAbsences(Company, Person, 0, 0).size(), 1);

    // Two refusals with different causes: no employee chosen, where the window reports an error,
    // and no right to change, where the fields are closed from the start and the status explains
    // why.
    auto none = Card(NewAbsence(Company, 0, TAbsenceKind::akSickness, AbsDate(2025, 3, 3), AbsDate(2025, 3, 7)));
    EXPECT_FALSE(none->Save());
    EXPECT_TRUE(none->StatusIsError());
    auto view = Card(a, AbsenceAccess({upView}));
    EXPECT_FALSE(view->Save());
    EXPECT_FALSE(WindowPart<TFilterComboBox>(view, "Pracownik:")->isEnabled());
    EXPECT_EQ(view->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian w kadrach (pracownicy i umowy o pracę)."));
}

// The same week as LeaveAroundWeekend, but classified by the store from the contract's schedule.
// It shows that the real days split in the same way, 3, 2 and 2, and that the free weekend has its
// own text with rate and amount left null.
TEST_F(AbsencesFormTest, LeaveAroundAWeekendShowsTheDaysOffApartInThePreview)
{
    auto f = Card(NewAbsence(Company, Person, TAbsenceKind::akLeave, AbsDate(2025, 3, 5), AbsDate(2025, 3, 11)));
    ASSERT_EQ(WindowPart<TGridTableView>(f, "Lp.")->RecordCount(), 3) << f->StatusText().toStdString();
    const struct {
        int Row, Days;
        QString Pay;
        bool Amounts;
    } rows[] = {
        {0, 3, AbsencePayText(TAbsencePay::apPaidLeave), true},
        {1, 2, QStringLiteral("dzień wolny według rozkładu - nie jest dniem urlopu"), false},
        {2, 2, AbsencePayText(TAbsencePay::apPaidLeave), true},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Lp."), r.Row, 3).toInt(), r.Days) << r.Row;
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Lp."), r.Row, 4).toString(), r.Pay) << r.Row;
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Lp."), r.Row, 5).isNull(), !r.Amounts) << r.Row << ": the rate";
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(f, "Lp."), r.Row, 8).isNull(), !r.Amounts) << r.Row << ": the amount";
    }
    // The window counts five days of leave though the grid shows seven, since the two free days do
    // not use up any leave.
    EXPECT_EQ(TfrmAbsence::DaysCount(f->ReadAbsence(), f->Days()), 5);
    EXPECT_TRUE(f->SummaryLabel()->text().contains(QStringLiteral("Dni wolne według rozkładu czasu pracy (2 dni) nie są dniami urlopu")))
        << f->SummaryLabel()->text().toStdString();
}

// The contract starts in 2026 and the leave lies in 2025. The days are still classified, so the
// preview does not fail; the summary ends with the sentence on the missing contract in place of a
// leave balance.
TEST_F(AbsencesFormTest, LeaveInAYearWithoutAContractSaysSo)
{
    const qint32 late = AddPerson(QStringLiteral("Późna"), QStringLiteral("Ewa"));
    ContractFor(late, QStringLiteral("UP/1/2026"), AbsDate(2026, 1, 1));
    auto f = Card(NewAbsence(Company, late, TAbsenceKind::akLeave, AbsDate(2025, 3, 5), AbsDate(2025, 3, 11)));
    ASSERT_FALSE(f->Days().isEmpty()) << f->StatusText().toStdString();
    EXPECT_TRUE(f->SummaryLabel()->text().endsWith(QStringLiteral("W 2025 r. pracownik nie ma umowy o pracę.")))
        << f->SummaryLabel()->text().toStdString();
}


// An empty list with two sets of rights. The summary is the same for both, with zeros written out.
// Editing, deleting and the Z-3 stay disabled even with full rights, as there is no absence to act
// on.
TEST_F(AbsencesFormTest, AnEmptyRangeSumsNothingAndEnablesByTheRights)
{
    const struct {
        const char* Name;
        TPayrollAccess Access;
        QStringList Enabled;
        QString Status;
    } cases[] = {
        {"edit right", FullAbsenceAccess(), {"Dodaj", "Import e-ZLA z ZUS..."}, {}},
        {"view only", AbsenceAccess({upView}), {}, QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian w kadrach (pracownicy i umowy o pracę).")},
    };
    for (const auto& c : cases) {
        auto f = List(c.Access);
        EXPECT_EQ(f->View()->RecordCount(), 0) << c.Name;
        EXPECT_EQ(f->SummaryText(), QStringLiteral("Nieobecności: 0; wynagrodzenie chorobowe: 0 dni (0,00 zł); zasiłki (ZUS): 0 dni. Wynagrodzenie "
                                                   "chorobowe i pomniejszenie wynagrodzenia - na listach płac roboczych po zapisie."))
            << c.Name;
        EXPECT_EQ(EnabledButtons(*f), c.Enabled) << c.Name;
        EXPECT_EQ(f->StatusText(), c.Status) << c.Name;
        // One counter serves both replaced commands. The editor reports a cancel and the importer
        // a success, and each adds one when opened: with the right the total is 2, without it 0.
        // The methods are called directly, so they must check the right themselves and not rely on
        // disabled buttons.
        int opened = 0;
        f->Editor = [&opened](TAbsence&) { return ++opened, false; };
        f->EzlaImporter = [&opened] { return ++opened, true; };
        f->AddAbsence();
        f->ImportEzla();
        EXPECT_EQ(opened, c.Enabled.isEmpty() ? 0 : 2) << c.Name << ": the change commands do nothing without the right";
    }
}

// Four absences saved out of order. The list goes by the starting date from the latest, and of the
// two that start on 5 May Kowalski's stands before Nowak's although it was saved later.
TEST_F(AbsencesFormTest, TheListIsLatestFirstWithEachRowsOwnDays)
{
    const TAbsence first = SavedAbsence(TAbsenceKind::akUnpaidLeave, AbsDate(2025, 5, 5), AbsDate(2025, 5, 6));
    const TAbsence sameDay = SavedAbsence(TAbsenceKind::akUnexcused, AbsDate(2025, 5, 5), AbsDate(2025, 5, 5),
                                          AddPersonWithContract(QStringLiteral("Kowalski"), QStringLiteral("Jan")));
    const TAbsence sick = SavedAbsence(TAbsenceKind::akSickness, AbsDate(2025, 3, 3), AbsDate(2025, 3, 7));
    const TAbsence leave = SavedAbsence(TAbsenceKind::akLeave, AbsDate(2025, 4, 2), AbsDate(2025, 4, 8));
    auto f = List();
    QList<qint32> ids;
    for (const TAbsence& a : f->Items())
        ids << a.Id;
    EXPECT_EQ(ids, (QList<qint32>{sameDay.Id, first.Id, leave.Id, sick.Id}));
    // Each row counts only its own days although the person's days were read once for all of them.
    EXPECT_EQ(GetGridValue(f->View(), 1, 5).toInt(), 2);
    // The leave runs from Wednesday 2 April to Tuesday 8 April 2025, seven calendar days with one
    // weekend, so five are counted and the other two appear in the pay text.
    EXPECT_EQ(GetGridValue(f->View(), 2, 5).toInt(), 5) << "leave counts its workdays";
    EXPECT_TRUE(GetGridValue(f->View(), 2, 7).toString().endsWith(QStringLiteral("dni wolne według rozkładu (bez urlopu) 2 dni")));
    EXPECT_EQ(GetGridValue(f->View(), 3, 5).toInt(), 5);
    EXPECT_TRUE(GetGridValue(f->View(), 2, 8).isNull()) << "leave has no sick pay";
    EXPECT_TRUE(f->SummaryText().startsWith(QStringLiteral("Nieobecności: 4; ")));
}

// The day pipeline reports every run through the leave-pay extension point, with the person it ran for.
class TDayPipelineRuns {
public:
    // Keeps the handler installed so far and puts a recording one in its place. The recorder still
    // calls the old handler, so leave pay is worked out as usual and only the person's id is
    // noted. The new handler holds this object's address, which is why the destructor has to put
    // the old one back.
    TDayPipelineRuns() : FSaved(TPayrollExtensions::Global().LeavePay)
    {
        TPayrollExtensions::Global().LeavePay = [this](TPayrollRepository& ARepository, qint32 APersonId, TAbsenceDays& ADays) {
            Persons << APersonId;
            if (FSaved)
                FSaved(ARepository, APersonId, ADays);
        };
    }
    ~TDayPipelineRuns() { TPayrollExtensions::Global().LeavePay = FSaved; }
    QList<qint32> Persons;

private:
    TPayrollLeavePayProc FSaved;
};

// Classifying days is the costly step, so the test counts its runs. The list reads the days of one
// person once, however many absences that person has, and the leave cards of the same year reuse
// them.
TEST_F(AbsencesFormTest, DaysAreClassifiedOncePerPersonForTheListAndTheCards)
{
    const qint32 other = AddPersonWithContract(QStringLiteral("Kowalski"), QStringLiteral("Jan"));
    SavedAbsence(TAbsenceKind::akLeave, AbsDate(2025, 4, 2), AbsDate(2025, 4, 8));
    SavedAbsence(TAbsenceKind::akUnpaidLeave, AbsDate(2025, 5, 5), AbsDate(2025, 5, 6));
    SavedAbsence(TAbsenceKind::akSickness, AbsDate(2025, 3, 3), AbsDate(2025, 3, 7), other);
    auto f = List();
    ASSERT_EQ(f->Items().size(), 3);
    ASSERT_EQ(f->Cards().size(), 2);

    // Created after the list is open, so the loading done by its constructor is not counted, just
    // the one reload that follows.
    TDayPipelineRuns runs;
    f->LoadAbsences(0);
    // The people come in the order of the list: Nowak's absence of May is the latest, her April
    // leave needs no second run, and Kowalski's sickness of March comes last.
    EXPECT_EQ(runs.Persons, (QList<qint32>{Person, other})) << "two absences of one person, one run; the cards take the same days";
    for (const TLeaveCard& card : f->Cards()) {
        // The reused days must give the same balance as a fresh reading by the repository;
        // otherwise sharing them would change the cards.
        const TLeaveYear stored = Repo.LeaveYear(card.Person.Id, 2025);
        EXPECT_EQ(card.Leave.UsedHours, stored.UsedHours) << card.Person.LastFirstName().toStdString();
        EXPECT_EQ(card.Leave.EntitlementHours, stored.EntitlementHours) << card.Person.LastFirstName().toStdString();
    }
    // The cards go by name, so Kowalski comes first and Nowak is at index 1. Her leave has five
    // workdays of 8 hours, which makes 40.
    EXPECT_EQ(f->Cards()[1].Person.Id, Person);
    EXPECT_EQ(f->Cards()[1].Leave.UsedHours, Currency::FromInt(40)) << "the week of leave counts its five workdays";

    // Cleared so that the next check sees just the runs caused by the change of year.
    runs.Persons.clear();
    f->SetLeaveYear(2024);
    EXPECT_EQ(runs.Persons, (QList<qint32>{other, Person})) << "another year reads each card's days afresh, in the cards' order";
}

// A saved absence has to be visible in the list. One that lies wholly outside the chosen dates
// makes the list switch to all dates; one from 30 December 2024 to 3 January 2025 still touches
// 2025, so the dates stay as they were.
TEST_F(AbsencesFormTest, AddingSwitchesToAllDatesOnlyForAnAbsenceWhollyOutside)
{
    const struct {
        const char* Name;
        TDateTime From, To;
        bool All;
    } cases[] = {
        {"wholly before", AbsDate(2024, 11, 4), AbsDate(2024, 11, 5), true},
        {"ends inside", AbsDate(2024, 12, 30), AbsDate(2025, 1, 3), false},
    };
    for (const auto& c : cases) {
        auto f = List();
        // Takes the place of the absence window and keeps its contract: it fills the record,
        // stores it and returns true. It sets the person's name as well, since the status text is
        // built from the record it returns.
        f->Editor = [&](TAbsence& AAbsence) {
            AAbsence.PersonId = Person;
            AAbsence.Kind = TAbsenceKind::akUnpaidLeave;
            AAbsence.DateFrom = c.From;
            AAbsence.DateTo = c.To;
            Repo.SaveAbsence(AAbsence, QStringLiteral("anna"));
            AAbsence.PersonName = QStringLiteral("Nowak Anna");
            return true;
        };
        ASSERT_TRUE(f->AddAbsence()) << c.Name;
        EXPECT_EQ(f->DateFilter()->Preset() == drpAll, c.All) << c.Name;
        ASSERT_GE(f->SelectedIndex(), 0) << c.Name;
        EXPECT_EQ(f->StatusText(), Format(QStringLiteral("Zapisano nieobecność: Nowak Anna, %s - %s. Listy płac robocze przeliczone."),
                                          PayrollDateText(c.From), PayrollDateText(c.To)))
            << c.Name;
        // Both cases use the same store, so the absence is removed before the next one starts from
        // an empty list.
        Repo.DeleteAbsence(f->Items()[f->SelectedIndex()].Id, QStringLiteral("anna"));
    }

    auto f = List();
    f->Editor = [](TAbsence&) { return false; };
    EXPECT_FALSE(f->AddAbsence());
    EXPECT_EQ(f->StatusText(), QString()) << "a cancel sets no status";
}

// The whole road by keys alone, through the windows the list opens itself: a sickness absence typed and
// previewed in the absence window, then a leave adjustment of the year before.
TEST_F(AbsencesFormTest, KeyboardAloneAddsASicknessAndALeaveAdjustment)
{
    auto list = std::make_unique<TfrmAbsences>(nullptr, &Repo, FCompany, FullAbsenceAccess(), AbsDate(2025, 6, 16));
    // The list must be the active window before the script starts: its first step waits for that,
    // and the keys go to the focused field.
    list->show();
    QApplication::setActiveWindow(list.get());
    TKeyScript script;
    TfrmAbsence* card = nullptr;
    TfrmLeaveAdjustment* adjustment = nullptr;
    int previewRows = 0;
    QString preview, absenceStatus;
    // Moves to a field by the Alt letter of its caption and types, so the test also fails when a
    // caption has lost its letter or its field.
    const auto typeInto = [](QWidget* AWindow, const QString& ACaption, const QString& AText) {
        AltFor(AWindow, ACaption);
        TypeText(AText);
    };
    // Each step has a name, a condition to wait for and an action. The conditions are needed
    // because the windows open while the script is running, and a key pressed too early would go
    // to the window underneath.
    script.Then("the absences list", [&] { return list->isActiveWindow(); }, [&] { AltFor(list.get(), QStringLiteral("Dodaj")); });
    script.Then("the absence window", [&] { return (card = Modal<TfrmAbsence>()) != nullptr; }, [&] {
        typeInto(card, QStringLiteral("Pracownik:"), QStringLiteral("Nowak"));
        PressKey(Qt::Key_Tab);
        AltFor(card, QStringLiteral("Rodzaj:"));
        // End and then Home walk the list of kinds to its last item and back to its first, which
        // is sickness, as the stored record confirms below.
        PressKey(Qt::Key_End);
        PressKey(Qt::Key_Home);
        typeInto(card, QStringLiteral("Od:"), QStringLiteral("03.03.2025"));
        typeInto(card, QStringLiteral("Do:"), QStringLiteral("07.03.2025"));
        // Moving on from the date field completes the typed date, so the preview is read after the
        // window has taken both dates.
        AltFor(card, QString::fromUtf8("Zaświadczenie (seria i numer):"));
        // The preview is copied out before the save, because saving closes the window and its
        // parts can no longer be asked afterwards.
        previewRows = WindowPart<TGridTableView>(card, "Lp.")->RecordCount();
        preview = card->SummaryLabel()->text();
        AltFor(card, QStringLiteral("Zapisz"));
    });
    script.Then("the list after the absence", [&] { return !QApplication::activeModalWidget() && list->isActiveWindow(); }, [&] {
        // Kept now, because the adjustment saved later puts its own text in the same status line.
        absenceStatus = list->StatusText();
        AltFor(list.get(), QStringLiteral("Korekty urlopu"));
        AltFor(list.get(), QStringLiteral("Korekta urlopu..."));
    });
    script.Then("the adjustment window", [&] { return (adjustment = Modal<TfrmLeaveAdjustment>()) != nullptr; }, [&] {
        typeInto(adjustment, QStringLiteral("Pracownik:"), QStringLiteral("Nowak"));
        PressKey(Qt::Key_Tab);
        AltFor(adjustment, QStringLiteral("Rok:"));
        // The years run from the newest, so one step down from 2025 chooses 2024.
        PressKey(Qt::Key_Down);
        typeInto(adjustment, QStringLiteral("Godziny (ujemne - zmniejszenie; dzień pełnego etatu - 8 godz.):"), QStringLiteral("-16"));
        typeInto(adjustment, QStringLiteral("Opis:"), QString::fromUtf8("Urlop wykorzystany u poprzedniego pracodawcy"));
        AltFor(adjustment, QStringLiteral("Zapisz"));
    });
    script.Then("the list again", [&] { return !QApplication::activeModalWidget(); }, [] {});
    // Run returns the name of the step it could not finish, or an empty text when it got through.
    // The assert stops the test here, as the checks below make no sense after a script that broke
    // off halfway.
    const QString stuck = script.Run(15000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ": " << list->StatusText().toStdString();

    // Five sick days of a person employed since 2024 are all sick pay: one run, priced before the save.
    EXPECT_EQ(previewRows, 1);
    EXPECT_TRUE(preview.startsWith(QStringLiteral("Wynagrodzenie chorobowe: 5 dni, "))) << preview.toStdString();
    const TAbsences stored = Repo.GetAbsences(Company, Person, 0, 0);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Kind, TAbsenceKind::akSickness);
    EXPECT_EQ(stored[0].DateFrom, AbsDate(2025, 3, 3));
    EXPECT_EQ(stored[0].DateTo, AbsDate(2025, 3, 7));
    EXPECT_EQ(list->Items().value(list->SelectedIndex()).Id, stored[0].Id) << "the new absence is focused";
    EXPECT_EQ(absenceStatus, QStringLiteral("Zapisano nieobecność: Nowak Anna, 03.03.2025 - 07.03.2025. Listy płac robocze przeliczone."));

    const TLeaveAdjustments adjustments = Repo.GetLeaveAdjustments(Company, 0, 0);
    ASSERT_EQ(adjustments.size(), 1);
    EXPECT_EQ(adjustments[0].PersonId, Person);
    EXPECT_EQ(adjustments[0].Year, 2024) << "one step down the year list";
    EXPECT_EQ(adjustments[0].Hours, Currency::FromInt(-16));
    EXPECT_EQ(adjustments[0].Description, QString::fromUtf8("Urlop wykorzystany u poprzedniego pracodawcy"));
    // The list follows the adjustment to its year; had it stayed on 2025, the new record would not
    // be among those shown.
    EXPECT_EQ(WindowPart<TFilterComboBox>(list, "Rok:")->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano korektę urlopu: Nowak Anna, 2024 r., -16 godz."));
}

// Two ways for a deletion not to happen: the user says no, or the store refuses. In both the
// absence is still stored afterwards.
TEST_F(AbsencesFormTest, DeleteAsksWithTheNoticeAndRefusalsLandInTheStatus)
{
    const TAbsence a = SavedAbsence(TAbsenceKind::akUnpaidLeave, AbsDate(2025, 5, 5), AbsDate(2025, 5, 6));
    // The provider is a static slot shared by the windows, so it is emptied again right after the
    // one question that needs it.
    TfrmAbsence::SavedAbsenceNotice() = [](TPayrollRepository&, const TAbsence&) { return QStringLiteral("Zaliczka z delegacji."); };
    auto f = List();
    ASSERT_TRUE(f->SelectAbsence(a.Id));
    Answer = false;
    EXPECT_FALSE(f->DeleteAbsence());
    TfrmAbsence::SavedAbsenceNotice() = nullptr;
    ASSERT_EQ(Questions.size(), 1);
    // The notice follows the question after a blank line, so the user reads both before deciding.
    EXPECT_EQ(Questions[0], QStringLiteral("Usunąć nieobecność: Nowak Anna, ") + AbsenceKindText(TAbsenceKind::akUnpaidLeave) +
                                QStringLiteral(", 05.05.2025 - 06.05.2025?\r\n\r\nZaliczka z delegacji."));
    EXPECT_EQ(Repo.GetAbsences(Company, 0, 0, 0).size(), 1);

    Answer = true;
    // The list was opened with full rights and still believes it has them, so this refusal can
    // come only from the store, which looks at the signed-in user. It has to end up in the status
    // and not escape as an exception.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    EXPECT_FALSE(f->DeleteAbsence());
    EXPECT_TRUE(f->StatusIsError()) << "the store refuses the signed-in user";
    EXPECT_EQ(Repo.GetAbsences(Company, 0, 0, 0).size(), 1);
}

// The sickness lasts 26 days in February and 28 in March, 54 together, which is past the 33 days
// of sick pay, so a benefit is due. Who pays it decides whether a certificate is printed or the
// reason for not printing one is shown.
TEST_F(AbsencesFormTest, TheZ3IsExplainedWhenThePayerPaysAndShownWhenZusDoes)
{
    const TAbsence a = SavedAbsence(TAbsenceKind::akSickness, AbsDate(2025, 2, 3), AbsDate(2025, 3, 28));
    SetBenefitsPayer(bpPayer);
    auto f = List();
    ASSERT_TRUE(f->SelectAbsence(a.Id));
    EXPECT_FALSE(f->PrintZ3());
    EXPECT_EQ(f->StatusText(), Repo.BenefitsPayer(Company, 2025).Text() +
                                   QStringLiteral(" Zasiłek jest na liście płac - zaświadczenia Z-3 nie składa się."));
    EXPECT_EQ(Documents, 0);

    // The payer changes while the same list stays open, and the next command already follows it,
    // so the setting is read when the certificate is asked for and not when the list is opened.
    SetBenefitsPayer(bpZus);
    ASSERT_TRUE(f->PrintZ3()) << f->StatusText().toStdString();
    EXPECT_EQ(Documents, 1);
    EXPECT_TRUE(f->StatusText().startsWith(QStringLiteral("Zaświadczenie Z-3: Nowak Anna, "))) << f->StatusText().toStdString();

    // Full work on absences but no right to print payrolls. The button is closed, and calling the
    // command directly still refuses and says which right is missing.
    auto noPrint = List(AbsenceAccess({upView, upAdd, upEdit}, {upView}));
    ASSERT_TRUE(noPrint->SelectAbsence(a.Id));
    EXPECT_FALSE(WindowPart<QPushButton>(noPrint, "Zaświadczenie Z-3...")->isEnabled());
    EXPECT_FALSE(noPrint->PrintZ3());
    EXPECT_EQ(noPrint->StatusText(), QStringLiteral("Zaświadczenie Z-3 zawiera wynagrodzenia z list płac - wymaga prawa wydruku list płac."));
}

// A half-timer's leave in days of 8 hours with the hours beside: 20 days × 1/2 = 10 days, 80 hours.
TEST_F(AbsencesFormTest, APartTimersLeaveIsStatedInDaysOfEightHours)
{
    const qint32 half = AddPerson(QStringLiteral("Zielna"), QStringLiteral("Ewa"));
    TEmploymentContract c = NewEmploymentContract(Company, half, AbsDate(2024, 1, 1));
    c.Number = QStringLiteral("UP/2/2024");
    c.Position = QStringLiteral("Księgowa");
    c.MonthlySalary = Currency::FromInt(3000);
    // Half of full time: the entitlement of 20 days becomes 10.
    c.WorkTimeNumerator = 1;
    c.WorkTimeDenominator = 2;
    Repo.SaveContract(c, QStringLiteral("anna"));
    auto f = List();
    int row = -1;
    // The cards hold the fixture's employee too, so the row is looked up by person; it is the same
    // index as the grid row read below.
    for (int i = 0; i < f->Cards().size(); ++i)
        if (f->Cards()[i].Person.Id == half)
            row = i;
    ASSERT_GE(row, 0);
    // Finds a cell by the caption of its column, so the test survives a change in the column
    // order. A caption that is not found is reported with ADD_FAILURE, as an ASSERT cannot be used
    // in a lambda that returns a value; the zero returned then keeps the test running.
    const auto cell = [&](const char16_t* ACaption) {
        for (int col = 0; col < WindowPart<TGridTableView>(f, "Wymiar (dni)")->ColumnCount(); ++col)
            if (WindowPart<TGridTableView>(f, "Wymiar (dni)")->Column(col)->Caption() == QString::fromUtf16(ACaption))
                return GetGridValue(WindowPart<TGridTableView>(f, "Wymiar (dni)"), row, col).value<Currency>();
        ADD_FAILURE() << QString::fromUtf16(ACaption).toStdString();
        return Currency();
    };
    // 80 hours at 8 hours a day make 10 days, although the half-timer's own working day is
    // shorter. With no leave taken, the same 10 days remain.
    EXPECT_EQ(cell(u"W roku (godz.)"), Currency::FromInt(80));
    EXPECT_EQ(cell(u"W roku (dni)"), Currency::FromInt(10));
    EXPECT_EQ(cell(u"Pozostało (dni)"), Currency::FromInt(10));
}

// The choice of year decides which people get a card. The contract that ran to 30 June 2024 gives
// one in 2024 and none in 2025; saving an adjustment for another year then moves the choice to
// that year.
TEST_F(AbsencesFormTest, LeaveCardsFollowTheContractsOfTheYearAndAdjustmentsSwitchIt)
{
    const qint32 gone = AddPerson(QStringLiteral("Dawny"), QStringLiteral("Adam"));
    ContractFor(gone, QStringLiteral("UP/1/2023"), AbsDate(2023, 1, 1), AbsDate(2024, 6, 30));
    auto f = List();
    QStringList years;
    for (int i = 0; i < WindowPart<TFilterComboBox>(f, "Rok:")->count(); ++i)
        years << WindowPart<TFilterComboBox>(f, "Rok:")->itemText(i);
    // With today in 2025 the list offers the next year, the current one and the five before it,
    // newest first, and starts on the current one.
    EXPECT_EQ(years, (QStringList{"2026", "2025", "2024", "2023", "2022", "2021", "2020"}));
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Rok:")->currentText(), QStringLiteral("2025"));
    ASSERT_EQ(f->Cards().size(), 1) << "the contract that ended in 2024 gives no card in 2025";
    EXPECT_EQ(f->Cards()[0].Person.Id, Person);
    f->SetLeaveYear(2024);
    EXPECT_EQ(f->Cards().size(), 2);
    f->SetLeaveYear(2025);

    // The record arrives with the year chosen on the page, 2025. The editor stores it under 2024
    // on purpose, so the checks below can tell whether the page follows the stored year or keeps
    // its own.
    f->AdjustmentEditor = [this](TLeaveAdjustment& AAdjustment) {
        EXPECT_EQ(AAdjustment.Year, 2025);
        AAdjustment.PersonId = Person;
        AAdjustment.Year = 2024;
        AAdjustment.Hours = Currency::FromInt(-16);
        AAdjustment.Description = QStringLiteral("Urlop u poprzedniego pracodawcy");
        Repo.AddLeaveAdjustment(AAdjustment, QStringLiteral("anna"));
        return true;
    };
    ASSERT_TRUE(f->AddAdjustment());
    EXPECT_EQ(WindowPart<TFilterComboBox>(f, "Rok:")->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zapisano korektę urlopu: Nowak Anna, 2024 r., -16 godz."));
    EXPECT_EQ(WindowPart<QLabel>(f, "lblAdjustment")->text(), QStringLiteral("Korekty urlopu za 2024 r. (rok - zakładka „Urlopy”): 1."));
    ASSERT_EQ(f->Adjustments().size(), 1);

    // Column 0 holds the record's id. Deleting needs a focused adjustment, so the row is found
    // first and the button is checked before the command runs.
    LocateGridRow(WindowPart<TGridTableView>(f, "Pracownik (korekta)"), f->Adjustments()[0].Id, 0);
    EXPECT_TRUE(WindowPart<QPushButton>(f, "Usuń korektę")->isEnabled());
    ASSERT_TRUE(f->DeleteAdjustment());
    EXPECT_EQ(Questions.value(0), QStringLiteral("Usunąć korektę urlopu: Nowak Anna, -16 godz. (Urlop u poprzedniego pracodawcy)?"));
    EXPECT_EQ(f->StatusText(), QStringLiteral("Usunięto korektę urlopu."));
    EXPECT_TRUE(f->Adjustments().isEmpty());
}

// Keeps one window open through two refusals and a save. A refusal leaves the window usable and
// stores nothing, so correcting the field and saving again is enough.
TEST_F(AbsencesFormTest, TheAdjustmentWindowStoresAReductionAndKeepsRefusalsOnScreen)
{
    const qint32 dropped = AddPerson(QStringLiteral("Usunięty"), QStringLiteral("Piotr"));
    const TEmploymentContract c = ContractFor(dropped, QStringLiteral("UP/2/2024"), AbsDate(2024, 2, 1));
    // The person stays in the store and loses just the contract, which is what takes the name out
    // of the choice.
    Repo.DeleteContract(c.Id);
    TLeaveAdjustment start;
    start.PersonId = Person;
    start.Year = 2025;
    TfrmLeaveAdjustment f(nullptr, &Repo, FCompany, start, QStringLiteral("anna"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&f, "Pracownik:")->count(), 1) << "a person whose contracts were deleted is not offered";
    EXPECT_EQ(WindowPart<TFilterComboBox>(&f, "Pracownik:")->currentIndex(), 0);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&f, "Rok:")->currentText(), QStringLiteral("2025"));

    // An adjustment of zero hours would change no balance, so it is refused even with a proper
    // description.
    WindowPart<TNumberEdit>(&f, "Godziny (ujemne - zmniejszenie; dzień pełnego etatu - 8 godz.):")->SetValue(0.0);
    WindowPart<QLineEdit>(&f, "Opis:")->setText(QStringLiteral("Korekta"));
    EXPECT_FALSE(f.Save());
    EXPECT_TRUE(f.StatusIsError());
    EXPECT_FALSE(f.StatusText().isEmpty());
    EXPECT_TRUE(Repo.GetLeaveAdjustments(Company, 0, 0).isEmpty());

    // The hours are valid from here on, so the next refusal can be due only to the description.
    WindowPart<TNumberEdit>(&f, "Godziny (ujemne - zmniejszenie; dzień pełnego etatu - 8 godz.):")->SetValue(-16.0);
    WindowPart<QLineEdit>(&f, "Opis:")->setText(QStringLiteral("  "));
    EXPECT_FALSE(f.Save()) << "a description of spaces is refused";
    WindowPart<QLineEdit>(&f, "Opis:")->setText(QStringLiteral(" Urlop u poprzedniego pracodawcy "));
    ASSERT_TRUE(f.Save()) << f.StatusText().toStdString();
    const TLeaveAdjustments stored = Repo.GetLeaveAdjustments(Company, 0, 0);
    ASSERT_EQ(stored.size(), 1);
    // The negative sign is kept as typed: -16 takes two full-time days off the leave. The
    // description is stored without its outer spaces, and the window's own record has the id of
    // the stored one.
    EXPECT_EQ(stored[0].Hours, Currency::FromInt(-16));
    EXPECT_EQ(stored[0].Description, QStringLiteral("Urlop u poprzedniego pracodawcy"));
    EXPECT_EQ(f.Record().Id, stored[0].Id);
}

} // namespace
