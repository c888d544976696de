// The wage history windows over a temporary payroll store: the list's rows and summary, the month "Dodaj"
// proposes, the month dialog's editors and what it saves, its refusals, the view-only user, deleting, the
// RCA import of a KEDU file, the keyboard road through Execute and the frame's samples.

#include "payroll/hr/tests/ParentalTestSupport.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/hr/windows/uWageHistoryForm.h"

#include "db/uCompanyRepository.h"
#include "platform/testing/MessageOf.h"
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
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
namespace wage_form {

// Drives the wage history list and its month dialog against a real repository, then checks both
// what the windows show and what was stored. The steps a user would answer (editing a month,
// confirming, choosing a file, reading a message) are hooks on the list that tests replace with
// lambdas. The editing hook gets the month by reference: a lambda that saves builds the dialog
// itself, copies dialog.Month() back and returns true, and false counts as cancelled. Rights are
// checked in two places, by the access given to the window and by the repository for the signed-in
// user, and tests set them separately. One test uses no hooks and sends key presses through the
// modal windows.
const TUserPermissions WhAll{upView, upAdd, upEdit, upDelete};

// Positions of the list's grid columns, counted from 0 (colSource is 13), as GetGridValue and
// FocusedGridInt take them. The order must follow the grid: a column added in the middle shifts
// the meaning of the names after it.
enum { colId, colMonth, colFixed, colDeduction, colVariable, colRequired, colWorked, colJustified, colFull, colWorkTime, colLeave, colHours,
       colBonus, colSource, colNotes };

// Anna Nowak, an employee without contracts, and Jan Kowal beside her.
struct TWageStore : TParentalStoreTest {
    // Both people are added before any window is built, so their ids are ready for months, files
    // and windows alike.
    TWageStore()
    {
        Anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        Jan = AddMan(QStringLiteral("Kowal"), QStringLiteral("Jan"));
        // The list window takes the whole company record, while months are created from the
        // Company id alone.
        Repo.Companies().FindById(Company, CompanyRecord);
    }
    // Google Test leaves TestBody pure virtual. This empty body lets the window samples at the end
    // create the fixture as an ordinary object; TEST_F classes put their own body in its place.
    void TestBody() override {}

    // Saves one month and returns it with the Id that SaveMonth filled in, so a caller can pass it
    // straight to SelectMonth. An APerson of 0 stands for Anna.
    TWageHistoryMonth Stored(int AYear, int AMonth, double AFixed = 5000, qint32 APerson = 0)
    {
        TWageHistoryMonth m = NewWageHistoryMonth(Company, APerson ? APerson : Anna, AYear, AMonth);
        m.FixedAmount = Currency::FromDouble(AFixed);
        // The author here is "anna", while the dialogs are built with "kadry", so ModifiedBy tells
        // which of them wrote a month.
        History.SaveMonth(m, QStringLiteral("anna"));
        return m;
    }
    // AToday replaces the clock, so the month proposed for adding does not depend on the day the
    // tests run. ARights limits only what the window allows; the repository still asks the
    // signed-in user.
    std::unique_ptr<TfrmWageHistory> List(TDateTime AToday, TUserPermissions ARights = WhAll)
    {
        return std::make_unique<TfrmWageHistory>(nullptr, &Repo, CompanyRecord, Anna, QStringLiteral("Nowak Anna"), HrClerkAccess(ARights), AToday);
    }
    // Reads the number back from the store instead of repeating a literal, so the generated file
    // names exactly the person the fixture added.
    QString PeselOf(qint32 APerson)
    {
        TContractPerson p;
        Repo.Persons().FindPerson(APerson, p);
        return p.Pesel;
    }
    // A KEDU file with one RCA report of the month, one employee entry per person.
    QString KeduFile(const QString& APeriod, const QList<std::pair<qint32, QString>>& ABases)
    {
        QString insured;
        // %1 is the person's PESEL and %2 the base, written in three places. The names are the
        // fillers X and Y, so the import can find the person only by the number.
        for (const auto& [person, base] : ABases)
            insured += QStringLiteral("<III id_bloku=\"1\"><A><p1>X</p1><p2>Y</p2><p3>P</p3><p4>%1</p4></A><B><p1><p1>01</p1><p2>0</p2>"
                                      "<p3>0</p3></p1><p3><p1>1</p1><p2>1</p2></p3><p4>%2</p4><p5>%2</p5></B><C><p1>%2</p1></C></III>")
                           .arg(PeselOf(person), base);
        // Both values go in through one arg call, which replaces in a single pass, so text inside
        // the insured entries is not taken for a placeholder.
        return Write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><KEDU wersja_schematu=\"1\" "
                                    "xmlns=\"http://www.zus.pl/2024/KEDU_5_7\"><ZUSRCA><I><p1><p2>%1</p2></p1></I>%2</ZUSRCA></KEDU>")
                         .arg(APeriod, insured));
    }
    // Writes the text under a new name on each call (kedu1.xml, kedu2.xml), so a later file does
    // not replace an earlier one. The file is flushed and closed when f goes out of scope on
    // return.
    QString Write(const QString& AText)
    {
        const QString name = Folder.filePath(QStringLiteral("kedu%1.xml").arg(++FFiles));
        QFile f(name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns a QString.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText.toUtf8());
        return name;
    }

    using TParentalStoreTest::Company;
    using TParentalStoreTest::Db;
    using TParentalStoreTest::Repo;
    qint32 Anna = 0;
    qint32 Jan = 0;
    TCompany CompanyRecord;
    // Repo belongs to the base class, so it is constructed before this member and destroyed after
    // it; the pointer stays valid for the whole life of History.
    TWageHistoryRepository History{&Repo};
    // Deleted with its files when the fixture is destroyed, so names returned by Write are good
    // only within one test.
    QTemporaryDir Folder;

private:
    // Last number used in a file name; Write raises it before use.
    int FFiles = 0;
};

// Gives the tests their suite name and adds nothing, so the samples can use the same store without
// belonging to a suite.
class WageHistoryFormTest : public TWageStore {};

// Reads a grid value as text. The grid is found by its part name "Miesiąc", so renaming that part
// breaks every helper and test that looks it up.
QString Cell(const TfrmWageHistory& AList, int ARow, int AColumn)
{
    return GetGridValue(WindowPart<TGridTableView>(&AList, "Miesiąc"), ARow, AColumn).toString();
}

// Reads the value as Currency, not as displayed text, so comparisons do not depend on number
// formatting. A cell holding an unrelated type would come back as a default Currency, not as an
// error.
Currency Amount(const TfrmWageHistory& AList, int ARow, int AColumn)
{
    return GetGridValue(WindowPart<TGridTableView>(&AList, "Miesiąc"), ARow, AColumn).value<Currency>();
}

TEST_F(WageHistoryFormTest, TheSummaryNamesTheFirstAndLastMonthAndAddProposesTheMonthBefore)
{
    // With no history the proposal is counted from today: 20 July 2025 gives June 2025, compared
    // below as 2025 * 100 + 6 = 202506.
    auto empty = List(EncodeDate(2025, 7, 20));
    EXPECT_EQ(empty->SummaryLabel()->text(), QStringLiteral("Brak miesięcy w historii wynagrodzeń pracownika."));
    EXPECT_EQ(empty->TitleText() + u'|' + empty->SubtitleText(), QStringLiteral("Historia wynagrodzeń|Nowak Anna"));
    TWageHistoryMonth proposed;
    // Keeps a copy of the proposal and returns false, which the list must treat as a cancelled
    // dialog.
    empty->Editor() = [&](TWageHistoryMonth& AMonth) {
        proposed = AMonth;
        return false;
    };
    EXPECT_FALSE(empty->AddMonth());
    EXPECT_EQ(proposed.Year * 100 + proposed.Month, 202506) << "the month before the current one";
    EXPECT_EQ(proposed.PersonId, Anna);
    EXPECT_EQ(proposed.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_TRUE(proposed.FullMonth);
    EXPECT_EQ(WorkTimeText(proposed.WorkTimeNumerator, proposed.WorkTimeDenominator), QStringLiteral("1/1"));
    EXPECT_EQ(proposed.RequiredDays, 20) << "21 weekdays of June 2025 less Corpus Christi";
    EXPECT_EQ(proposed.WorkedDays, 20);
    EXPECT_EQ(empty->StatusText(), QString()) << "a cancelled month says nothing";

    // Saved from December down to January, so the first and last month in the summary cannot
    // simply follow the order of saving. The amounts run from 5001 for January to 5012 for
    // December.
    for (int month = 12; month >= 1; --month)
        Stored(2023, month, 5000 + month);
    auto list = List(EncodeDate(2025, 7, 20));
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Miesięcy w historii: 12 (od styczeń 2023 do grudzień 2023)."));
    list->Editor() = [&](TWageHistoryMonth& AMonth) {
        proposed = AMonth;
        // The last argument allows editing; with false the dialog opens read-only.
        TfrmWageHistoryMonth dialog(nullptr, &History, AMonth, QStringLiteral("kadry"), true);
        WindowPart<TNumberEdit>(&dialog, "Składniki stałe (wypłacone)")->SetValue(4800.5);
        if (!dialog.Save())
            return false;
        // Hands the saved month back with its new Id, which the list needs to focus the right row
        // after reading again.
        AMonth = dialog.Month();
        return true;
    };
    ASSERT_TRUE(list->AddMonth());
    // Once there is history, the proposal is the month before the earliest one: January 2023 gives
    // December 2022, although today is still July 2025.
    EXPECT_EQ(proposed.Year * 100 + proposed.Month, 202212);
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano grudzień 2022 w historii wynagrodzeń."));
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Miesięcy w historii: 13 (od grudzień 2022 do grudzień 2023)."));
    const TWageHistoryMonths stored = TWageHistoryRepository::Load(&Db.Connection(), Anna);
    ASSERT_EQ(stored.size(), 13);
    // The month saved last comes first, so Load returns months by date and not by the order they
    // were saved.
    EXPECT_EQ(stored[0].FixedAmount, Currency::FromString(QStringLiteral("4800.5")));
    EXPECT_EQ(stored[0].ModifiedBy, QStringLiteral("kadry"));
    EXPECT_EQ(FocusedGridInt(WindowPart<TGridTableView>(list, "Miesiąc"), colId), stored[0].Id) << "the saved month is focused";
    EXPECT_TRUE(WindowPart<QPushButton>(list, "Usuń")->isEnabled());
}

TEST_F(WageHistoryFormTest, RowsShowTheMonthsFieldsAsTheListSays)
{
    TWageHistoryMonth m = NewWageHistoryMonth(Company, Anna, 2024, 3);
    m.FullMonth = false;
    m.WorkTimeNumerator = 1;
    m.WorkTimeDenominator = 2;
    m.FixedAmount = Currency::FromInt(2500);
    m.FixedDeduction = Currency::FromString(QStringLiteral("120.40"));
    m.VariableAmount = Currency::FromInt(300);
    m.RequiredDays = 21;
    m.WorkedDays = 18;
    m.JustifiedDays = 3;
    m.LeaveVariable = Currency::FromInt(250);
    m.WorkHours = Currency::FromString(QStringLiteral("84.5"));
    m.BonusPeriod = TBonusPeriod::bnpQuarterly;
    m.BonusAmount = Currency::FromInt(900);
    m.BonusFrom = EncodeDate(2024, 1, 1);
    m.BonusTo = EncodeDate(2024, 3, 31);
    m.Source = TWageHistorySource::whsRca;
    // Holds both kinds of line break. The grid must show the notes on one line, with a single
    // space for "\r\n" as well as for "\n".
    m.Notes = QStringLiteral("pierwsza\r\ndruga\nTrzecia");
    History.SaveMonth(m, QStringLiteral("anna"));
    TWageHistoryMonth bare = NewWageHistoryMonth(Company, Anna, 2024, 2);
    // 0/0 means that no work time was given. The cell must stay empty instead of showing "0/0".
    bare.WorkTimeNumerator = 0;
    bare.WorkTimeDenominator = 0;
    bare.VariableAmount = Currency::FromInt(100);
    History.SaveMonth(bare, QStringLiteral("anna"));

    auto list = List(EncodeDate(2025, 7, 20));
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(list, "Miesiąc")), 2);
    // Finds the row by Id so the test does not rest on the list's sort order. 1 - row is then the
    // bare month, which holds because exactly two rows were asserted above.
    const int row = list->Items()[0].Id == m.Id ? 0 : 1;
    EXPECT_EQ(Amount(*list, row, colFixed), Currency::FromInt(2500));
    EXPECT_EQ(Amount(*list, row, colDeduction), Currency::FromString(QStringLiteral("120.40")));
    EXPECT_EQ(Amount(*list, row, colVariable), Currency::FromInt(300));
    EXPECT_EQ(Amount(*list, row, colLeave), Currency::FromInt(250));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(list, "Miesiąc"), row, colJustified).toInt(), 3);
    EXPECT_EQ(Cell(*list, row, colFull), QStringLiteral("nie"));
    EXPECT_EQ(Cell(*list, row, colWorkTime), QStringLiteral("1/2"));
    EXPECT_EQ(Amount(*list, row, colHours), Currency::FromString(QStringLiteral("84.5")));
    EXPECT_EQ(Amount(*list, row, colBonus), Currency::FromInt(900));
    EXPECT_EQ(Cell(*list, row, colSource), QStringLiteral("raport RCA"));
    EXPECT_EQ(Cell(*list, row, colNotes), QStringLiteral("pierwsza druga Trzecia"));
    EXPECT_EQ(Cell(*list, 1 - row, colFull), QStringLiteral("tak"));
    EXPECT_EQ(Cell(*list, 1 - row, colWorkTime), QString()) << "no work time given";
    EXPECT_EQ(Cell(*list, 1 - row, colSource), QStringLiteral("ręcznie"));
    // The focused month stays focused when the list is read again.
    ASSERT_TRUE(list->SelectMonth(bare.Id));
    // 0 is the Id of a month not yet saved, so it matches no row and the list has to fall back on
    // the month focused before.
    list->LoadMonths(0);
    EXPECT_EQ(FocusedGridInt(WindowPart<TGridTableView>(list, "Miesiąc"), colId), bare.Id);
    // An Id that is not in the list is answered with false.
    EXPECT_FALSE(list->SelectMonth(9999));
}

TEST_F(WageHistoryFormTest, AnRcaMonthSavedInTheDialogBecomesManualAndKeepsItsPensionBase)
{
    TWageHistoryMonth rca = NewWageHistoryMonth(Company, Anna, 2024, 5);
    rca.VariableAmount = Currency::FromInt(4000);
    // The test sets no editor for this base, so it can reach the store again only if the dialog
    // starts from the month it was given and overwrites just the edited fields.
    rca.SocialBase = Currency::FromString(QStringLiteral("4321.09"));
    rca.Source = TWageHistorySource::whsRca;
    rca.PersonName = QStringLiteral("Nowak Anna");
    History.SaveMonth(rca, QStringLiteral("anna"));

    auto list = List(EncodeDate(2025, 7, 20));
    ASSERT_TRUE(list->SelectMonth(rca.Id));
    QString yearText, monthText;
    list->Editor() = [&](TWageHistoryMonth& AMonth) {
        TfrmWageHistoryMonth dialog(nullptr, &History, AMonth, QStringLiteral("kadry"), true);
        yearText = WindowPart<TNumberEdit>(&dialog, "Rok:")->text();
        monthText = WindowPart<TFilterComboBox>(&dialog, "Miesiąc:")->currentText();
        EXPECT_EQ(dialog.SubtitleText(), QStringLiteral("Nowak Anna"));
        EXPECT_EQ(dialog.InitialFocus(), WindowPart<TNumberEdit>(&dialog, "Składniki stałe (wypłacone)"));
        WindowPart<TNumberEdit>(&dialog, "edtVariable")->SetValue(4100);
        WindowPart<TNumberEdit>(&dialog, "Nieobecności usprawiedliwione")->SetValue(2);
        // Takes the two justified days off the worked ones so the counts still add up: 20 required
        // days would give 18 worked and 2 justified.
        WindowPart<TNumberEdit>(&dialog, "Przepracowane:")
            ->SetValue(WindowPart<TNumberEdit>(&dialog, "Dni pracy w miesiącu")->AsDouble() - 2);
        if (!dialog.Save())
            return false;
        AMonth = dialog.Month();
        return true;
    };
    EXPECT_TRUE(list->EditMonth());
    // Grouping digits would turn the year into something like "2 024".
    EXPECT_EQ(yearText, QStringLiteral("2024")) << "the year without grouping";
    EXPECT_EQ(monthText, QStringLiteral("maj"));
    TWageHistoryMonth stored;
    ASSERT_TRUE(History.FindMonth(rca.Id, stored));
    // Saving by hand changes the source even though the month came from a report and only a few
    // values were edited.
    EXPECT_EQ(stored.Source, TWageHistorySource::whsManual);
    EXPECT_EQ(stored.SocialBase, Currency::FromString(QStringLiteral("4321.09")));
    EXPECT_EQ(stored.VariableAmount, Currency::FromInt(4100));
    EXPECT_EQ(stored.JustifiedDays, 2);
    EXPECT_EQ(Cell(*list, 0, colSource), QStringLiteral("ręcznie"));
    EXPECT_EQ(FocusedGridInt(WindowPart<TGridTableView>(list, "Miesiąc"), colId), rca.Id);
}

TEST_F(WageHistoryFormTest, TheBonusListShowsOnlyQuarterlyAndAnnualAndEmptyEditorsReadAsZero)
{
    // Each case gives the stored period, the index the bonus list must show for it and the period
    // read back. Monthly has no entry of its own, so it shows index 0 and comes back as none.
    const struct {
        TBonusPeriod Stored;
        int Shown;
        TBonusPeriod Edited;
    } cases[] = {{TBonusPeriod::bnpNone, 0, TBonusPeriod::bnpNone},
                 {TBonusPeriod::bnpMonthly, 0, TBonusPeriod::bnpNone},
                 {TBonusPeriod::bnpQuarterly, 1, TBonusPeriod::bnpQuarterly},
                 {TBonusPeriod::bnpAnnual, 2, TBonusPeriod::bnpAnnual}};
    for (const auto& c : cases) {
        TWageHistoryMonth m = NewWageHistoryMonth(Company, Anna, 2024, 6);
        m.BonusPeriod = c.Stored;
        m.BonusAmount = Currency::FromInt(600);
        TfrmWageHistoryMonth dialog(nullptr, &History, m, QStringLiteral("kadry"), true);
        EXPECT_EQ(WindowPart<TFilterComboBox>(&dialog, "Premia:")->currentIndex(), c.Shown) << int(c.Stored);
        EXPECT_EQ(dialog.EditedMonth().BonusPeriod, c.Edited) << int(c.Stored);
    }
    const TfrmWageHistoryMonth fresh(nullptr, &History, NewWageHistoryMonth(Company, Anna, 2024, 6), QString(), true);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&fresh, "Premia:")->itemText(1), QStringLiteral("kwartalna"));

    // A monthly bonus in the dialog is stored without a period.
    TWageHistoryMonth monthly = NewWageHistoryMonth(Company, Anna, 2024, 6);
    monthly.FixedAmount = Currency::FromInt(5000);
    monthly.BonusPeriod = TBonusPeriod::bnpMonthly;
    monthly.BonusAmount = Currency::FromInt(600);
    TfrmWageHistoryMonth dialog(nullptr, &History, monthly, QStringLiteral("kadry"), true);
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    EXPECT_EQ(dialog.Month().BonusPeriod, TBonusPeriod::bnpNone);
    TWageHistoryMonth stored;
    ASSERT_TRUE(History.FindMonth(dialog.Month().Id, stored));
    EXPECT_EQ(stored.BonusPeriod, TBonusPeriod::bnpNone);

    // Emptied editors and no month chosen.
    TWageHistoryMonth odd = NewWageHistoryMonth(Company, Anna, 2024, 13);
    odd.BonusFrom = EncodeDate(2024, 1, 1);
    TfrmWageHistoryMonth empty(nullptr, &History, odd, QStringLiteral("kadry"), true);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&empty, "Miesiąc:")->currentIndex(), -1);
    // An empty QVariant clears the editor, which is not the same as entering 0; EditedMonth must
    // still give a plain zero.
    WindowPart<TNumberEdit>(&empty, "Składniki stałe (wypłacone)")->SetValue(QVariant());
    WindowPart<TNumberEdit>(&empty, "Dni pracy w miesiącu")->SetValue(QVariant());
    // A date value of 0 stands for no date and must come back as 0, although the month was opened
    // with 1 January 2024.
    SetDateEditValue(WindowPart<TDateEdit>(&empty, "Za okres od"), 0);
    // Spaces and line breaks around the note are trimmed, leaving "uwaga".
    WindowPart<QPlainTextEdit>(&empty, "Uwagi:")->setPlainText(QStringLiteral("  uwaga  \n"));
    const TWageHistoryMonth edited = empty.EditedMonth();
    EXPECT_EQ(edited.Month, 0);
    EXPECT_EQ(edited.FixedAmount, Currency());
    EXPECT_EQ(edited.RequiredDays, 0);
    EXPECT_EQ(edited.BonusFrom, 0);
    EXPECT_EQ(edited.Notes, QStringLiteral("uwaga"));
    // Month 0 is refused with a message, and the dialog keeps what was entered.
    EXPECT_FALSE(empty.Save());
    EXPECT_EQ(empty.StatusText(), QStringLiteral("Podaj miesiąc i rok (2000-2099)."));
}

TEST_F(WageHistoryFormTest, AMonthTheRepositoryRefusesKeepsTheDialogWithItsMessage)
{
    Stored(2024, 3);
    // A new month with Id 0 for a date already stored. It counts as a second entry, not as a
    // change to the first, so the save must fail.
    TWageHistoryMonth again = NewWageHistoryMonth(Company, Anna, 2024, 3);
    again.FixedAmount = Currency::FromInt(100);
    TfrmWageHistoryMonth dialog(nullptr, &History, again, QStringLiteral("kadry"), true);
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.StatusIsError());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("marzec 2024 jest już w historii wynagrodzeń pracownika - popraw ten wpis."));
    // The refused save leaves the Id at 0, so the dialog still holds an unsaved month.
    EXPECT_EQ(dialog.Month().Id, 0);

    // The signed-in user is asked again, whatever the window was told.
    SignInWith({});
    WindowPart<TFilterComboBox>(&dialog, "Miesiąc:")->setCurrentIndex(3);
    EXPECT_FALSE(dialog.Save());
    // The expected text comes from making the same save directly, so the test checks that the
    // dialog passes the repository's message on without repeating its wording. The check for an
    // empty text below keeps two empty strings from passing as a match.
    EXPECT_EQ(dialog.StatusText(), MessageOf<EPayrollError>([&] {
                  TWageHistoryMonth m = dialog.EditedMonth();
                  History.SaveMonth(m, QString());
              }));
    EXPECT_FALSE(dialog.StatusText().isEmpty());
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    // Only the month stored at the start is there: neither refused save left anything behind.
    EXPECT_EQ(TWageHistoryRepository::Load(&Db.Connection(), Anna).size(), 1);
}

TEST_F(WageHistoryFormTest, AViewOnlyUserOpensMonthsReadOnly)
{
    const qint32 id = Stored(2024, 3).Id;
    auto list = List(EncodeDate(2025, 7, 20), TUserPermissions{upView});
    EXPECT_EQ(list->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
    EXPECT_FALSE(list->StatusIsError());
    ASSERT_TRUE(list->SelectMonth(id));
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Dodaj")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Usuń")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Wczytaj z RCA...")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(list, "Edytuj")->isEnabled());
    bool asked = false;
    // The assignment both records the call and returns true, so a hook reached by mistake would
    // let the action go on and also fail the check on asked.
    list->FileFunc() = [&](QString&) { return asked = true; };
    list->Confirm() = [&](const QString&) { return asked = true; };
    EXPECT_FALSE(list->AddMonth());
    EXPECT_FALSE(list->ImportRca());
    EXPECT_FALSE(list->DeleteMonth());
    EXPECT_FALSE(asked);

    bool readOnly = false;
    QString refusal;
    // Editing stays open to a view-only user as a way to look at the month, so the hook builds the
    // dialog with editing switched off.
    list->Editor() = [&](TWageHistoryMonth& AMonth) {
        TfrmWageHistoryMonth dialog(nullptr, &History, AMonth, QStringLiteral("kadry"), false);
        int enabled = 0;
        // Counts the enabled ones among the editors and the save button; a read-only dialog must
        // give 0. A new editor has to be added here by hand to be covered.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 WindowPart<TNumberEdit>(&dialog, "Rok:"), WindowPart<TFilterComboBox>(&dialog, "Miesiąc:"),
                 WindowPart<QCheckBox>(&dialog, "Pełny miesiąc zatrudnienia"), WindowPart<TNumberEdit>(&dialog, "Etat:"),
                 WindowPart<TNumberEdit>(&dialog, "/"), WindowPart<TNumberEdit>(&dialog, "Składniki stałe (wypłacone)"),
                 WindowPart<TNumberEdit>(&dialog, "Pomniejszenie za nieobecności"), WindowPart<TNumberEdit>(&dialog, "edtVariable"),
                 WindowPart<TNumberEdit>(&dialog, "Dni pracy w miesiącu"), WindowPart<TNumberEdit>(&dialog, "Przepracowane:"),
                 WindowPart<TNumberEdit>(&dialog, "Nieobecności usprawiedliwione"), WindowPart<TNumberEdit>(&dialog, "edtLeaveVariable"),
                 WindowPart<TNumberEdit>(&dialog, "Godziny przepracowane:"), WindowPart<TFilterComboBox>(&dialog, "Premia:"),
                 WindowPart<TNumberEdit>(&dialog, "Kwota"), WindowPart<TDateEdit>(&dialog, "Za okres od"),
                 WindowPart<TDateEdit>(&dialog, "do"), WindowPart<QPlainTextEdit>(&dialog, "Uwagi:"), WindowPart<QPushButton>(&dialog, "btnSave")})
            enabled += w->isEnabled() ? 1 : 0;
        readOnly = enabled == 0 && dialog.StatusText() == list->StatusText() && !dialog.StatusIsError();
        // Calls Save directly, past the disabled button, to show that the method itself refuses
        // and does not rely on the button.
        dialog.Save();
        refusal = dialog.StatusText();
        return false;
    };
    EXPECT_FALSE(list->EditMonth());
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(refusal, QStringLiteral("Brak prawa zmian - historia wynagrodzeń tylko do podglądu."));
}

TEST_F(WageHistoryFormTest, DeletingAsksWithTheMonthAndNoKeepsIt)
{
    const qint32 id = Stored(2024, 3).Id;
    auto list = List(EncodeDate(2025, 7, 20));
    QStringList asked;
    bool answer = false;
    list->Confirm() = [&](const QString& AQuestion) {
        asked << AQuestion;
        return answer;
    };
    // Opening the list focuses no month, even when it holds just one, so deleting stops before the
    // question is asked.
    EXPECT_FALSE(list->DeleteMonth()) << "nothing focused yet";
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_TRUE(list->SelectMonth(id));
    EXPECT_FALSE(list->DeleteMonth());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Usunąć marzec 2024 z historii wynagrodzeń?")});
    EXPECT_EQ(list->Items().size(), 1);

    answer = true;
    // The answer is now yes and the window still has full rights, so only the repository's check
    // of the signed-in user can stop the deletion.
    SignInWith({});
    EXPECT_FALSE(list->DeleteMonth()) << "the signed-in user may not delete";
    EXPECT_TRUE(list->StatusIsError());
    // This repeats the delete to obtain the message. It runs while the user still has no rights,
    // so the month survives it too.
    EXPECT_EQ(list->StatusText(), MessageOf<EPayrollError>([&] { History.DeleteMonth(id); }));
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    EXPECT_EQ(TWageHistoryRepository::Load(&Db.Connection(), Anna).size(), 1);

    // The right to edit employment contracts is enough for the repository to delete a month; no
    // separate delete right is signed in.
    SignInWith({EmploymentContractsFunction + QStringLiteral(":") + PermissionCode(TUserPermission::upEdit)});
    EXPECT_TRUE(list->DeleteMonth());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Usunięto miesiąc z historii wynagrodzeń."));
    EXPECT_TRUE(list->Items().isEmpty());
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Brak miesięcy w historii wynagrodzeń pracownika."));
    // No editor hook is set in this test. With nothing focused, EditMonth must report the missing
    // selection before it would open any dialog.
    EXPECT_FALSE(list->EditMonth());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zaznacz miesiąc na liście."));
    EXPECT_TRUE(list->StatusIsError());
}

TEST_F(WageHistoryFormTest, TheRcaImportTakesOnlyTheWindowsPersonAndAlwaysReports)
{
    auto list = List(EncodeDate(2025, 7, 20));
    QString chosen;
    bool choose = false;
    QStringList shown;
    // Fills in the file name and returns whether a file was chosen. Both values are captured by
    // reference, so the steps below change the answer without setting the hook again.
    list->FileFunc() = [&](QString& AFileName) {
        AFileName = chosen;
        return choose;
    };
    list->MessageProc() = [&](const QString& AText) { shown << AText; };

    EXPECT_FALSE(list->ImportRca()) << "the choice cancelled";
    EXPECT_EQ(list->StatusText(), QString());
    EXPECT_TRUE(shown.isEmpty());

    choose = true;
    // The file names both people, but the window was opened for Anna, so one month is added and
    // Jan's entry is not even counted as skipped.
    chosen = KeduFile(QStringLiteral("2024-03"), {{Anna, QStringLiteral("5100.00")}, {Jan, QStringLiteral("3000.00")}});
    // ImportRca returns true only when at least one month was added.
    EXPECT_TRUE(list->ImportRca());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Raporty RCA: dodano miesięcy 1, pominięto 0."));
    ASSERT_EQ(shown.size(), 1);
    // Only the first line is compared, as the report may go on after it.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Dodano miesięcy: 1, pominięto: 0.\r\n"))) << shown[0].toStdString();
    ASSERT_EQ(list->Items().size(), 1);
    EXPECT_EQ(list->Items()[0].Year * 100 + list->Items()[0].Month, 202403);
    EXPECT_EQ(Cell(*list, 0, colSource), QStringLiteral("raport RCA"));
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Miesięcy w historii: 1 (od marzec 2024 do marzec 2024)."));
    EXPECT_TRUE(TWageHistoryRepository::Load(&Db.Connection(), Jan).isEmpty()) << "another person of the file is left alone";

    shown.clear();
    // The same file again: the month is already stored, so it is skipped and the result is false,
    // but the report still appears with the reason.
    EXPECT_FALSE(list->ImportRca()) << "nothing added the second time";
    EXPECT_EQ(list->StatusText(), QStringLiteral("Raporty RCA: dodano miesięcy 0, pominięto 1."));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("Dodano miesięcy: 0, pominięto: 1.\r\nNowak Anna, marzec 2024 - miesiąc jest już w historii wynagrodzeń."));

    shown.clear();
    // Both elements are left unclosed, so reading fails. The error goes to the status line, no
    // report is shown and the month imported earlier stays.
    chosen = Write(QStringLiteral("<KEDU><ZUSRCA>"));
    EXPECT_FALSE(list->ImportRca());
    EXPECT_TRUE(list->StatusIsError());
    // Only the beginning is compared, because the rest is the detail of the reading error.
    EXPECT_TRUE(list->StatusText().startsWith(QFileInfo(chosen).fileName() + QStringLiteral(" nie jest poprawnym plikiem XML: "))) << list->StatusText().toStdString();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(list->Items().size(), 1);
}

// A plain TEST, since the constructors must throw on the missing repository before they need a
// store or a person.
TEST(WageHistoryFormArguments, AMissingRepositoryIsRefused)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmWageHistory(nullptr, nullptr, TCompany(), 1, QString(), TPayrollAccess()); }),
              QStringLiteral("Okno historii wynagrodzeń wymaga repozytorium kadr i płac."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmWageHistoryMonth(nullptr, nullptr, TWageHistoryMonth(), QString(), true); }),
              QStringLiteral("Okno historii wynagrodzeń wymaga repozytorium historii wynagrodzeń."));
}

TEST_F(WageHistoryFormTest, ExecuteTakesAMonthTypedAndSavedWithEnter)
{
    // Names the stage not yet reached and is cleared only once Tab lands in the right field, so a
    // failure tells where the keyboard road stopped.
    QString failed = QStringLiteral("no list");
    // Set up before Execute because Execute blocks until the list closes. The timer then fires
    // inside the modal event loop, where the list can be found as the active modal window.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmWageHistory*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        auto* list = qobject_cast<TfrmWageHistory*>(QApplication::activeModalWidget());
        if (!list)
            return;
        failed = QStringLiteral("no month dialog");
        // The same again one level down: the key press on "Dodaj" does not return while the month
        // dialog is open, so the steps for that dialog must be queued first.
        QTimer::singleShot(0, [&] {
            static_cast<void>(
                QTest::qWaitFor([] { return qobject_cast<TfrmWageHistoryMonth*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
            auto* dialog = qobject_cast<TfrmWageHistoryMonth*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Lets pending events run so the dialog can place its initial focus before it is
            // checked.
            QTest::qWait(20);
            QWidget* fixed = QApplication::focusWidget();
            if (fixed != WindowPart<TNumberEdit>(dialog, "Składniki stałe (wypłacone)")) {
                failed = QStringLiteral("focus not in the fixed components");
                dialog->reject();
                return;
            }
            // Ctrl+A selects the old value, so the typed digits replace it instead of joining it.
            QTest::keyClick(fixed, Qt::Key_A, Qt::ControlModifier);
            // Typed with a decimal comma, as a Polish user would; it must be stored as 4250.75.
            QTest::keyClicks(fixed, QStringLiteral("4250,75"));
            QTest::keyClick(fixed, Qt::Key_Tab);
            QWidget* deduction = QApplication::focusWidget();
            if (deduction != WindowPart<TNumberEdit>(dialog, "Pomniejszenie za nieobecności"))
                failed = QStringLiteral("Tab does not reach the reduction");
            else
                failed.clear();
            QTest::keyClick(deduction, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(deduction, QStringLiteral("150"));
            // Enter in a field must save and close the dialog. If the dialog is still open, its
            // status text is kept for the failure message and it is rejected, as otherwise Execute
            // would never return.
            QTest::keyClick(deduction, Qt::Key_Return);
            if (QApplication::activeModalWidget() == dialog) {
                failed = QStringLiteral("Enter left the dialog open: ") + dialog->StatusText();
                dialog->reject();
            }
        });
        QTest::keyClick(WindowPart<QPushButton>(list, "Dodaj"), Qt::Key_Space);
        // Closes the list once the month dialog is gone, which lets Execute below return.
        if (QApplication::activeModalWidget() == list)
            list->reject();
    });
    // Kept in a variable so it lasts past Execute and can close windows the steps above left open,
    // instead of letting the run hang.
    const auto net = CloseModalsAfter(8000, 2);
    TfrmWageHistory::Execute(&Repo, CompanyRecord, Anna, QStringLiteral("Nowak Anna"), HrClerkAccess(WhAll));
    EXPECT_EQ(failed, QString());
    const TWageHistoryMonths stored = TWageHistoryRepository::Load(&Db.Connection(), Anna);
    ASSERT_EQ(stored.size(), 1);
    // Execute takes no date, so the expected month is counted from the real clock. addMonths
    // shortens the day where needed, so 31 March still gives February.
    const QDate before = QDate::currentDate().addMonths(-1);
    EXPECT_EQ(stored[0].Year * 100 + stored[0].Month, before.year() * 100 + before.month());
    EXPECT_EQ(stored[0].FixedAmount, Currency::FromString(QStringLiteral("4250.75")));
    EXPECT_EQ(stored[0].FixedDeduction, Currency::FromInt(150));
    EXPECT_EQ(stored[0].Source, TWageHistorySource::whsManual);
    EXPECT_EQ(stored[0].ModifiedBy, QStringLiteral("kadry"));
}

} // namespace wage_form
} // namespace

// Registers the list with three months of 2024, with fixed amounts of 5100, 5200 and 5300. The
// store is passed along with the window, which holds only pointers into it and must not outlive
// it.
ARDENO_APP_WINDOW(WageHistoryForm, [] {
    auto context = std::make_shared<wage_form::TWageStore>();
    for (int month = 1; month <= 3; ++month)
        context->Stored(2024, month, 5000 + 100 * month);
    auto form = std::make_unique<TfrmWageHistory>(nullptr, &context->Repo, context->CompanyRecord, context->Anna, QStringLiteral("Nowak Anna"),
                                                  HrClerkAccess(wage_form::WhAll), EncodeDate(2025, 7, 20));
    return AppWindowSample(std::move(form), context);
});

// Registers the month dialog on a month already saved, so it opens as a change to an existing
// entry. The context travels with the window because the dialog points at its History.
ARDENO_APP_WINDOW(WageHistoryMonthForm, [] {
    auto context = std::make_shared<wage_form::TWageStore>();
    TWageHistoryMonth m = context->Stored(2024, 3);
    // NewWageHistoryMonth is given only the person's id, so the name the dialog shows as its
    // subtitle is set here.
    m.PersonName = QStringLiteral("Nowak Anna");
    auto form = std::make_unique<TfrmWageHistoryMonth>(nullptr, &context->History, m, QStringLiteral("kadry"), true);
    return AppWindowSample(std::move(form), context);
});
