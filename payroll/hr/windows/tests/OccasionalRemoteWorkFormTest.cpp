// The occasional remote work windows over a temporary payroll store: the list's summary of the current
// year, adding on a Saturday, the entry dialog's info line and its errors, the view-only user, deleting,
// the keyboard road and the opening as the contracts window does it.

#include "payroll/hr/tests/ParentalTestSupport.h"
#include "payroll/hr/windows/uOccasionalRemoteWorkForm.h"

#include "db/uCompanyRepository.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uModalSafetyNet.h"
#include "ui/uAppFieldValues.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include "ui/testing/uAppWindowParts.h"

namespace {

// The rights List falls back on, so a test spells out rights just where fewer of them are the
// point.
const TUserPermissions RwAll{upView, upAdd, upEdit, upDelete};

// A store with Anna Nowak under an open-ended contract from 2024.
struct TRemoteWorkStore : TParentalStoreTest {
    // The window takes the whole company record, not its number, so the record is read back once
    // here. The contract starts in 2024, which makes Anna employed on the 2025 dates used below.
    TRemoteWorkStore()
    {
        Anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        AddContract(Anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-01")});
        Repo.Companies().FindById(Company, CompanyRecord);
    }
    // An empty body makes the fixture a concrete class. The window samples at the end create it
    // with make_shared, outside a running test, while TEST_F overrides the body again for its own
    // classes.
    void TestBody() override {}

    // Saves past the windows, straight through the repository, as the user "anna". The entry is
    // returned after SaveEntry has given it its Id, so a caller can use the result to select the
    // row. ADays is taken as it stands and may be less than the length of the period.
    TRemoteWorkEntry Stored(TDateTime AFrom, TDateTime ATo, int ADays, const QString& ANotes = {})
    {
        TRemoteWorkEntry e = NewRemoteWorkEntry(Company, Anna, AFrom, ATo);
        e.Days = ADays;
        e.Notes = ANotes;
        Work.SaveEntry(e, QStringLiteral("anna"));
        return e;
    }
    // AToday fixes the day the window works on, which keeps the proposed dates and the year in the
    // summary stable. With 0 the window takes the current date.
    std::unique_ptr<TfrmOccasionalRemoteWork> List(TDateTime AToday, TUserPermissions ARights = RwAll)
    {
        return std::make_unique<TfrmOccasionalRemoteWork>(nullptr, &Repo, CompanyRecord, Anna, QStringLiteral("Nowak Anna"), HrClerkAccess(ARights),
                                                          AToday);
    }

    using TParentalStoreTest::Company;
    using TParentalStoreTest::Day;
    using TParentalStoreTest::Repo;
    qint32 Anna = 0;
    TCompany CompanyRecord;
    // A second repository over the same Repo that the list window gets, so entries written here
    // show up in the window, and entries saved by the window can be checked here. The entry dialog
    // takes this one directly. Repo belongs to the base class and therefore exists before this
    // member is built.
    TOccasionalRemoteWorkRepository Work{&Repo};
};

// Gives the tests a suite name of their own, while the samples at the end use the plain store.
class OccasionalRemoteWorkFormTest : public TRemoteWorkStore {};

// Finds the grid by its "Od" column. The entry dialog's date field is "Od:" with a colon, so the
// two lookups differ by that one character.
int Rows(const TfrmOccasionalRemoteWork& AForm) { return GridRowCount(WindowPart<TGridTableView>(&AForm, "Od")); }

} // namespace

TEST_F(OccasionalRemoteWorkFormTest, TheSummaryCountsTheCurrentYearOnlyAndNotesShowInOneLine)
{
    // The window is opened with 0 and follows the calendar, so the expected texts are built from
    // the current year as well, not from a fixed one.
    const int year = QDate::currentDate().year();
    auto empty = List(0);
    EXPECT_EQ(Rows(*empty), 0);
    EXPECT_EQ(empty->SummaryLabel()->text(),
              QStringLiteral("Wykorzystano 0 z 24 dni pracy zdalnej okazjonalnej w %1 r. (art. 67³³ § 1 KP).").arg(year));
    EXPECT_EQ(empty->TitleText() + u'|' + empty->SubtitleText(), QStringLiteral("Praca zdalna okazjonalna|Nowak Anna"));

    // Three days of last year, which must appear as a row but not in the sum. The line break in
    // the notes is there to be turned into one space in the grid.
    Stored(EncodeDate(year - 1, 12, 1), EncodeDate(year - 1, 12, 3), 3, QStringLiteral("pierwsza\r\ndruga"));
    // The period spans three calendar days but counts 2. The summary must therefore add up the
    // stored Days: 2, not 3 from the dates and not 5 with last year's entry.
    const qint32 current = Stored(EncodeDate(year, 1, 12), EncodeDate(year, 1, 14), 2).Id;
    auto list = List(0);
    EXPECT_EQ(Rows(*list), 2);
    EXPECT_EQ(list->SummaryLabel()->text(),
              QStringLiteral("Wykorzystano 2 z 24 dni pracy zdalnej okazjonalnej w %1 r. (art. 67³³ § 1 KP).").arg(year));
    // Last year's entry is in row 1, so the newer period is listed first. Column 5 holds the notes
    // and column 6 the user who saved the entry.
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(list, "Od"), 1, 5).toString(), QStringLiteral("pierwsza druga"));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(list, "Od"), 0, 6).toString(), QStringLiteral("anna"));
    // The focused entry stays focused when the list is read again.
    ASSERT_TRUE(list->SelectEntry(current));
    // The 0 names no entry to focus, so the list has to return to the one focused before the
    // reload. Column 0 of the grid holds the entry's Id.
    list->LoadEntries(0);
    EXPECT_EQ(FocusedGridInt(WindowPart<TGridTableView>(list, "Od"), 0), current);
}

TEST_F(OccasionalRemoteWorkFormTest, AddingOnASaturdayProposesNoDaysAndTheDialogKeepsItsError)
{
    // Monday to Friday, 3 to 7 February 2025. These five days are the "other entries" in the
    // dialog's info line and the starting point of the sums below.
    Stored(Day(2, 3), Day(2, 7), 5);
    auto list = List(Day(3, 8)); // a Saturday
    QString infoOnOpen, firstError, infoAfterDates;
    bool stayedOpen = false;
    TRemoteWorkEntry proposed;
    // The Editor hook stands in for the modal dialog. The list passes in the entry it proposes and
    // takes true as "saved". A real dialog is built inside but not shown, so its fields and Save
    // can be driven directly.
    list->Editor() = [&](TRemoteWorkEntry& AEntry) {
        // Copied before the dialog touches it, because the checks after AddEntry concern the
        // list's own proposal.
        proposed = AEntry;
        TfrmRemoteWorkEntry dialog(nullptr, &Work, AEntry, QStringLiteral("kadry"), true);
        infoOnOpen = WindowPart<QLabel>(&dialog, "lblInfo")->text();
        // The first Save must fail: Saturday proposes 0 working days, while a period of one day
        // accepts 1 to 1. The upper limit comes from the calendar days, otherwise a Saturday would
        // allow none.
        stayedOpen = !dialog.Save();
        firstError = dialog.StatusIsError() ? dialog.StatusText() : QString();
        // Between these two calls the period is out of order, 10 March to 8 March. The proposal
        // settles once the second date is in: 10 to 12 March 2025 is Monday to Wednesday, so 3
        // days.
        SetDateEditValue(WindowPart<TDateEdit>(&dialog, "Od:"), Day(3, 10));
        SetDateEditValue(WindowPart<TDateEdit>(&dialog, "Do:"), Day(3, 12));
        infoAfterDates = WindowPart<QLabel>(&dialog, "lblInfo")->text();
        // The days alone leave the info line as it was.
        WindowPart<TNumberEdit>(&dialog, "Dni pracy zdalnej:")->SetValue(2);
        EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblInfo")->text(), infoAfterDates);
        if (!dialog.Save())
            return false;
        // Hands the saved entry back to the list, which builds its status message from the dates
        // and the days: 10 to 12 March, 2 days.
        AEntry = dialog.Entry();
        return true;
    };
    ASSERT_TRUE(list->AddEntry());
    EXPECT_EQ(proposed.DateFrom, Day(3, 8));
    EXPECT_EQ(proposed.DateTo, Day(3, 8));
    EXPECT_EQ(proposed.RequestDate, Day(3, 8));
    EXPECT_EQ(proposed.Days, 0);
    // 5 days from February plus the 0 proposed for the Saturday. After the change of dates the
    // same line reads 5 + 3 = 8.
    EXPECT_EQ(infoOnOpen, QStringLiteral("W 2025 r. pozostałe wpisy: 5 dni, z tym wpisem: 5 z 24 dni (art. 67³³ § 1 KP)."));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(firstError, QStringLiteral("Dni pracy zdalnej w okresie: 1-1."));
    EXPECT_EQ(infoAfterDates, QStringLiteral("W 2025 r. pozostałe wpisy: 5 dni, z tym wpisem: 8 z 24 dni (art. 67³³ § 1 KP)."))
        << "three working days proposed";
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano pracę zdalną 10.03.2025 - 12.03.2025 (2 dni)."));
    EXPECT_EQ(Rows(*list), 2);
    // The sum follows the 2 days typed by hand, 5 + 2 = 7, and not the 3 that were proposed.
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Wykorzystano 7 z 24 dni pracy zdalnej okazjonalnej w 2025 r. (art. 67³³ § 1 KP)."));
}

TEST_F(OccasionalRemoteWorkFormTest, TheDialogShowsTheLimitWithoutADateAndKeepsDaysForDatesOutOfOrder)
{
    // Both dates are 0, that is, empty. The info line then has no year to count in and shows the
    // general rule instead.
    TRemoteWorkEntry e = NewRemoteWorkEntry(Company, Anna, 0, 0);
    e.PersonName = QStringLiteral("Nowak Anna");
    TfrmRemoteWorkEntry dialog(nullptr, &Work, e, QStringLiteral("kadry"), true);
    EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblInfo")->text(),
              QStringLiteral("Praca zdalna okazjonalna - na wniosek pracownika, najwyżej 24 dni w roku kalendarzowym (art. 67³³ § 1 KP)."));
    SetDateEditValue(WindowPart<TDateEdit>(&dialog, "Od:"), Day(3, 10));
    SetDateEditValue(WindowPart<TDateEdit>(&dialog, "Do:"), Day(3, 11));
    EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "Dni pracy zdalnej:")->AsDouble(), 2);
    // The last day now precedes the first. The 2 days proposed for 10 and 11 March stay in the
    // field, and it is left to Save to refuse the period.
    SetDateEditValue(WindowPart<TDateEdit>(&dialog, "Do:"), Day(3, 7));
    EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "Dni pracy zdalnej:")->AsDouble(), 2) << "a last day before the first proposes nothing";
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Ostatni dzień pracy zdalnej jest wcześniejszy niż pierwszy."));
    EXPECT_TRUE(Work.GetEntries(Company, Anna).isEmpty());
}

TEST_F(OccasionalRemoteWorkFormTest, AViewOnlyUserOpensEntriesReadOnly)
{
    const qint32 id = Stored(Day(3, 10), Day(3, 10), 1).Id;
    auto list = List(Day(3, 12), TUserPermissions{upView});
    EXPECT_EQ(list->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
    EXPECT_FALSE(list->StatusIsError());
    ASSERT_TRUE(list->SelectEntry(id));
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Dodaj")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Usuń")->isEnabled());
    // Edit stays enabled without the right to change, because it is also the way to look at an
    // entry.
    EXPECT_TRUE(WindowPart<QPushButton>(list, "Edytuj")->isEnabled());
    EXPECT_FALSE(list->AddEntry());
    bool readOnly = false;
    QString saveRefusal;
    list->Editor() = [&](TRemoteWorkEntry& AEntry) {
        TfrmRemoteWorkEntry dialog(nullptr, &Work, AEntry, QStringLiteral("kadry"), false);
        // Checks each input and the save button, and that the dialog explains itself with the same
        // words as the list. The notes field is found by its type, the others by their captions.
        readOnly = !WindowPart<TDateEdit>(&dialog, "Od:")->isEnabled() && !WindowPart<TDateEdit>(&dialog, "Do:")->isEnabled() &&
                   !WindowPart<TNumberEdit>(&dialog, "Dni pracy zdalnej:")->isEnabled() &&
                   !WindowPart<TDateEdit>(&dialog, "Wniosek pracownika z dnia:")->isEnabled() &&
                   !dialog.findChild<QPlainTextEdit*>()->isEnabled() && !WindowPart<QPushButton>(&dialog, "btnSave")->isEnabled() &&
                   dialog.StatusText() == list->StatusText();
        // Called directly although the button is disabled, to show that Save itself refuses and
        // does not rely on the button's state.
        dialog.Save();
        saveRefusal = dialog.StatusText();
        return false;
    };
    EXPECT_FALSE(list->EditEntry());
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(saveRefusal, QStringLiteral("Brak prawa zmian - praca zdalna tylko do podglądu."));

    // A company missing from the register leaves the window read-only as well.
    TCompany gone = CompanyRecord;
    // A number that is not in the register. The rights passed below are full, so the missing
    // company alone must disable adding.
    gone.Id = 999;
    TfrmOccasionalRemoteWork other(nullptr, &Repo, gone, Anna, QStringLiteral("Nowak Anna"), HrClerkAccess(RwAll), Day(3, 12));
    EXPECT_FALSE(WindowPart<QPushButton>(&other, "Dodaj")->isEnabled());
}

TEST_F(OccasionalRemoteWorkFormTest, DeletingAsksAndNoKeepsTheEntry)
{
    const qint32 id = Stored(Day(3, 10), Day(3, 11), 2).Id;
    auto list = List(Day(3, 12));
    QStringList asked;
    bool answer = false;
    // Replaces the question box. The answer is captured by reference, so the test turns "no" into
    // "yes" later without setting the hook again.
    list->Confirm() = [&](const QString& AQuestion) {
        asked << AQuestion;
        return answer;
    };
    // Without a selection the refusal comes before the question. The check of the asked questions
    // below would otherwise find two of them.
    EXPECT_FALSE(list->DeleteEntry()) << "nothing selected yet";
    ASSERT_TRUE(list->SelectEntry(id));
    EXPECT_FALSE(list->DeleteEntry());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Usunąć pracę zdalną 10.03.2025 - 11.03.2025?")});
    EXPECT_EQ(Work.GetEntries(Company, Anna).size(), 1);
    answer = true;
    EXPECT_TRUE(list->DeleteEntry());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Usunięto wpis pracy zdalnej."));
    EXPECT_EQ(Rows(*list), 0);
    EXPECT_TRUE(Work.GetEntries(Company, Anna).isEmpty());
    // With its one row deleted the list has no selection left, so editing is refused with an
    // error.
    EXPECT_FALSE(list->EditEntry());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zaznacz wpis na liście."));
    EXPECT_TRUE(list->StatusIsError());
}

TEST_F(OccasionalRemoteWorkFormTest, AnEntryTypedWithTheKeyboardIsSavedWithEnter)
{
    auto list = List(Day(3, 10));
    list->show();
    QApplication::setActiveWindow(list.get());
    QTest::qWait(20);
    bool typed = false;
    // Queued before the dialog opens, because the key press that opens it returns only after the
    // dialog has closed. The steps run inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmRemoteWorkEntry*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        auto* dialog = qobject_cast<TfrmRemoteWorkEntry*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QTest::qWait(20);
        QWidget* from = QApplication::focusWidget();
        // If the focus is elsewhere, the typing would go to the wrong field. Rejecting the dialog
        // ends the modal loop, and the checks below report the failure.
        if (from != WindowPart<TDateEdit>(dialog, "Od:")) {
            dialog->reject();
            return;
        }
        // Selects the existing date so that the typed text replaces it. Tab then moves on, and
        // reaching the days field proves the order Od, Do, days.
        QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(from, QStringLiteral("11.03.2025"));
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* to = QApplication::focusWidget();
        QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(to, QStringLiteral("14.03.2025"));
        QTest::keyClick(to, Qt::Key_Tab);
        QWidget* days = QApplication::focusWidget();
        typed = days == WindowPart<TNumberEdit>(dialog, "Dni pracy zdalnej:");
        QTest::keyClick(days, Qt::Key_A, Qt::ControlModifier);
        // 11 to 14 March 2025 is Tuesday to Friday, four working days. Typing 3 shows that the
        // user's number wins over the proposal.
        QTest::keyClicks(days, QStringLiteral("3"));
        QTest::keyClick(days, Qt::Key_Return);
        // The dialog is still open if Enter did not save. It is closed here so that the test fails
        // on its checks and does not hang.
        if (QApplication::activeModalWidget() == dialog)
            dialog->reject();
    });
    // A last resort for a dialog left open. Its 8 seconds are longer than the 3 seconds the timer
    // above may wait for the dialog.
    const auto net = CloseModalsAfter(8000);
    QTest::keyClick(WindowPart<QPushButton>(list, "Dodaj"), Qt::Key_Space);
    EXPECT_TRUE(typed);
    const TRemoteWorkEntries stored = Work.GetEntries(Company, Anna);
    ASSERT_EQ(stored.size(), 1) << list->StatusText().toStdString();
    EXPECT_EQ(stored[0].DateFrom, Day(3, 11));
    EXPECT_EQ(stored[0].DateTo, Day(3, 14));
    EXPECT_EQ(stored[0].Days, 3);
    EXPECT_EQ(stored[0].RequestDate, Day(3, 10));
    EXPECT_EQ(stored[0].CreatedBy, QStringLiteral("kadry"));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano pracę zdalną 11.03.2025 - 14.03.2025 (3 dni)."));
    EXPECT_EQ(FocusedGridInt(WindowPart<TGridTableView>(list, "Od"), 0), stored[0].Id);
}

TEST_F(OccasionalRemoteWorkFormTest, ExecuteOpensTheListOfTheContractsPerson)
{
    Stored(Day(3, 10), Day(3, 10), 1);
    const TEmploymentContracts contracts = Repo.GetContracts(Company, Anna);
    ASSERT_EQ(contracts.size(), 1);
    QString seen;
    // Execute blocks until the window closes, so the window is read from a timer and then
    // rejected. If it does not open, the text stays empty and the final comparison fails.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        if (auto* list = qobject_cast<TfrmOccasionalRemoteWork*>(QApplication::activeModalWidget())) {
            seen = list->TitleText() + u'|' + list->SubtitleText() + u'|' + QString::number(list->Items().size());
            list->reject();
        }
    });
    const auto net = CloseModalsAfter(8000);
    TfrmOccasionalRemoteWork::Execute(&Repo, CompanyRecord, contracts[0].PersonId, contracts[0].PersonName, HrClerkAccess(RwAll));
    EXPECT_EQ(seen, QStringLiteral("Praca zdalna okazjonalna|") + contracts[0].PersonName + QStringLiteral("|1"));
}

TEST(OccasionalRemoteWorkFormArguments, AMissingRepositoryIsRefused)
{
    EXPECT_THROW(TfrmOccasionalRemoteWork(nullptr, nullptr, TCompany(), 1, QString(), TPayrollAccess()), EArgumentNilException);
    EXPECT_THROW(TfrmRemoteWorkEntry(nullptr, nullptr, TRemoteWorkEntry(), QString(), true), EArgumentNilException);
}

// The form keeps pointers into the store, so the store travels with it in the sample as a shared
// pointer and must live as long as the form does.
ARDENO_APP_WINDOW(OccasionalRemoteWorkForm, [] {
    auto context = std::make_shared<TRemoteWorkStore>();
    context->Stored(context->Day(3, 10), context->Day(3, 11), 2, QStringLiteral("na wniosek z 7 marca"));
    auto form = std::make_unique<TfrmOccasionalRemoteWork>(nullptr, &context->Repo, context->CompanyRecord, context->Anna,
                                                           QStringLiteral("Nowak Anna"), HrClerkAccess(RwAll), context->Day(3, 12));
    return AppWindowSample(std::move(form), context);
});

ARDENO_APP_WINDOW(RemoteWorkEntryForm, [] {
    auto context = std::make_shared<TRemoteWorkStore>();
    // The entry returned by Stored already has its Id, so the dialog opens on a saved entry and
    // not on a new one.
    const TRemoteWorkEntry e = context->Stored(context->Day(3, 10), context->Day(3, 11), 2);
    auto form = std::make_unique<TfrmRemoteWorkEntry>(nullptr, &context->Work, e, QStringLiteral("kadry"), true);
    return AppWindowSample(std::move(form), context);
});
