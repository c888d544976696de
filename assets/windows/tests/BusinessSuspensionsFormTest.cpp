// The business suspensions window on a temporary database with the real period store.

#include "assets/windows/tests/AssetWindowsTestSupport.h"
#include "assets/windows/uBusinessSuspensionsForm.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/StoredCompany.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks the window that lists, adds, changes and deletes a company's periods of suspended
// business, and the text naming the months such a period leaves without write-offs. The tests put
// periods into the store, work the window through its methods, buttons or keys, and compare its
// grid and status line with what the store then holds. The migrations registered here must precede
// the test database, and the store's schema must exist before a period is saved or a window
// opened.
struct TSuspensionSteps {
    TSuspensionSteps() { RegisterBusinessSuspensionMigrations(); }
};

// Kept apart from the test fixture so that the window catalogue can build the same database and
// store outside a test. The order of the members matters: the user and the migrations come before
// Db, and Store after it, because it takes the address of Db's connection.
struct TSuspensionWindowBase {
    TSignedInAdmin SignedIn;
    TSuspensionSteps Steps;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    TBusinessSuspensionRepository Store{&Db.Connection()};

    TSuspensionWindowBase() { Store.CreateSchema(); }

    TCompany Company() { return StoredCompany(Db, CompanyId); }

    // An ATo of 0 makes a period that is still open. The save goes straight to the store, so a
    // window already on screen does not learn of it.
    TBusinessSuspension Stored(TDateTime AFrom, TDateTime ATo, const QString& ANotes = QString())
    {
        TBusinessSuspension p;
        p.CompanyId = CompanyId;
        p.SuspendedFrom = AFrom;
        p.ResumedOn = ATo;
        p.Notes = ANotes;
        Store.Save(p, QStringLiteral("jan"));
        return p;
    }

    std::unique_ptr<TfrmBusinessSuspensions> Window(bool ACanEdit = true)
    {
        auto w = std::make_unique<TfrmBusinessSuspensions>(nullptr, &Store, Company(), QStringLiteral("jan"), ACanEdit);
        // Questions are answered with yes from the start, so no dialog waits for a user; a test
        // that needs a no puts in its own function.
        w->ConfirmFunc() = [](const QString&) { return true; };
        return w;
    }
};

class BusinessSuspensionsFormTest : public ::testing::Test, protected TSuspensionWindowBase {};

QString GridText(TfrmBusinessSuspensions& AWindow, int ARow, int AColumn)
{
    return AWindow.View()->DisplayText(ARow, AWindow.View()->Column(AColumn));
}

} // namespace

// The sample shows one closed and one open period. The base is handed over together with the
// window, because the window was given a pointer to the base's store.
ARDENO_APP_WINDOW(BusinessSuspensionsForm, [] {
    auto base = std::make_shared<TSuspensionWindowBase>();
    base->Stored(EncodeDate(2024, 3, 15), EncodeDate(2024, 5, 10), QStringLiteral("wpis CEIDG z 15.03.2024"));
    base->Stored(EncodeDate(2025, 2, 1), 0);
    return AppWindowSample(std::unique_ptr<QWidget>(base->Window().release()), base);
});

TEST(BusinessSuspensionsTextTest, MonthsWithoutWriteOffs)
{
    // Write-offs stop with the month after the suspension and are still missing in the month of
    // resumption. From 10.11.2025 to 03.02.2026 that gives 12.2025 - 02.2026. From 15 to 20 March
    // the first such month would be April and the last March, so there is none. Even a suspension
    // on the 1st leaves its own month alone.
    struct TCase {
        TDateTime From, To;
        const char* Expected;
    } cases[] = {
        {EncodeDate(2025, 3, 15), EncodeDate(2025, 3, 20), "(żaden miesiąc)"},
        {EncodeDate(2025, 3, 1), EncodeDate(2025, 5, 31), "04.2025 - 05.2025"},
        {EncodeDate(2025, 3, 31), EncodeDate(2025, 4, 1), "04.2025"},
        {EncodeDate(2025, 11, 10), EncodeDate(2026, 2, 3), "12.2025 - 02.2026"},
        {EncodeDate(2025, 12, 15), 0, "od 01.2026 (trwa)"},
    };
    for (const TCase& c : cases) {
        TBusinessSuspension p;
        p.SuspendedFrom = c.From;
        p.ResumedOn = c.To;
        EXPECT_EQ(NoDepreciationMonthsText(p), QString::fromUtf8(c.Expected)) << c.Expected;
    }
}

TEST_F(BusinessSuspensionsFormTest, TheWindowNeedsItsStore)
{
    EXPECT_EQ(MessageOf([&] { TfrmBusinessSuspensions w(nullptr, nullptr, Company(), QStringLiteral("jan"), true); }),
              QString::fromUtf8("Okno okresów zawieszenia wymaga repozytorium okresów."));
}

TEST_F(BusinessSuspensionsFormTest, PeriodsAreListedWithTheirMonths)
{
    // The later period is stored first, so the rows below show that the list is ordered by the day
    // of suspension.
    Stored(EncodeDate(2025, 6, 2), 0, QStringLiteral("trwa"));
    Stored(EncodeDate(2024, 3, 15), EncodeDate(2024, 5, 10));
    auto w = Window();
    EXPECT_EQ(w->TitleText(), QString::fromUtf8("Zawieszenie działalności"));
    EXPECT_EQ(w->SubtitleText(), QStringLiteral("%1 (NIP %2)").arg(Company().ShortName, Company().NipText()));
    ASSERT_EQ(w->Items().size(), 2);
    EXPECT_EQ(GridText(*w, 0, 1), QStringLiteral("15.03.2024"));
    EXPECT_EQ(GridText(*w, 0, 3), QStringLiteral("04.2024 - 05.2024"));
    EXPECT_EQ(GridText(*w, 1, 1), QStringLiteral("02.06.2025"));
    EXPECT_EQ(GridText(*w, 1, 2), QString());
    EXPECT_EQ(GridText(*w, 1, 3), QStringLiteral("od 07.2025 (trwa)"));
    EXPECT_EQ(GridText(*w, 1, 4), QStringLiteral("trwa"));
    EXPECT_EQ(w->EditId(), 0);
    EXPECT_TRUE(w->FromEdit()->IsEmpty());

    // Editing fills the editors; a period that is not there is no edit.
    EXPECT_FALSE(w->EditPeriod(5));
    // Row 1 is the open period. The window remembers the id of the edited period, and an EditId of
    // 0 means that saving adds a new one.
    ASSERT_TRUE(w->EditPeriod(1));
    EXPECT_EQ(w->EditId(), w->Items()[1].Id);
    EXPECT_EQ(w->FromEdit()->Date(), QDate(2025, 6, 2));
    EXPECT_TRUE(w->ToEdit()->IsEmpty());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zmień dane okresu od 02.06.2025 (trwa) i zapisz."));

    // Closing it now reports no change.
    w->close();
    EXPECT_FALSE(w->PeriodsChanged());
}

TEST_F(BusinessSuspensionsFormTest, SavingChangingAndDeletingAPeriod)
{
    Stored(EncodeDate(2025, 6, 2), 0);
    auto w = Window();
    // The store's refusals reach the status line, the typed values stay.
    struct TCase {
        // The stored period is open from 2 June 2025, so it reaches over every later day: one
        // ending on 1 July 2025 and one starting in January 2026 both collide with it. Resuming on
        // the day of suspension is refused too, as the end must be later than the start.
        QDate From, To;
        const char* Message;
    } refused[] = {
        {QDate(), QDate(), "Podaj dzień zawieszenia działalności."},
        {QDate(2025, 3, 15), QDate(2025, 3, 15), "Dzień wznowienia musi być późniejszy niż dzień zawieszenia."},
        {QDate(2025, 5, 1), QDate(2025, 7, 1), "Okres nakłada się na zawieszenie od 02.06.2025 (trwa)."},
        {QDate(2026, 1, 1), QDate(), "Okres nakłada się na zawieszenie od 02.06.2025 (trwa)."},
    };
    for (const TCase& c : refused) {
        w->FromEdit()->SetDate(c.From);
        w->ToEdit()->SetDate(c.To);
        EXPECT_FALSE(w->SavePeriod()) << c.Message;
        EXPECT_EQ(w->StatusText(), QString::fromUtf8(c.Message));
        EXPECT_TRUE(w->StatusIsError());
        EXPECT_EQ(w->FromEdit()->Date(), c.From);
    }
    EXPECT_FALSE(w->PeriodsChanged());
    EXPECT_EQ(w->Items().size(), 1);

    // This one ends on 20 May, before the open period begins on 2 June, so nothing overlaps.
    w->FromEdit()->SetDate(QDate(2025, 3, 15));
    w->ToEdit()->SetDate(QDate(2025, 5, 20));
    w->NotesEdit()->setText(QStringLiteral("CEIDG"));
    ASSERT_TRUE(w->SavePeriod()) << w->StatusText().toStdString();
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zapisano zawieszenie od 15.03.2025 do 20.05.2025 - bez odpisów: 04.2025 - 05.2025."));
    EXPECT_TRUE(w->PeriodsChanged());
    ASSERT_EQ(w->Items().size(), 2);
    EXPECT_EQ(w->Items()[w->SelectedIndex()].Notes, QStringLiteral("CEIDG"));
    EXPECT_EQ(w->Items()[w->SelectedIndex()].CreatedBy, QStringLiteral("jan"));
    EXPECT_EQ(w->EditId(), 0);
    EXPECT_TRUE(w->NotesEdit()->text().isEmpty());

    // The open period is closed in May of the next year.
    ASSERT_TRUE(w->EditPeriod(1));
    // Sorted by start, the open period is now row 1, after the one from March. Its new range still
    // covers its own stored days, so the overlap check must not count the period against itself,
    // and the list stays at two.
    w->ToEdit()->SetDate(QDate(2026, 5, 4));
    ASSERT_TRUE(w->SavePeriod());
    EXPECT_EQ(w->Items().size(), 2);
    EXPECT_EQ(Store.GetSuspensions(CompanyId)[1].ResumedOn, EncodeDate(2026, 5, 4));
    EXPECT_EQ(GridText(*w, 1, 3), QStringLiteral("07.2025 - 05.2026"));

    // Deleting asks first; No keeps the period.
    QString question;
    w->ConfirmFunc() = [&](const QString& AQuestion) {
        question = AQuestion;
        return false;
    };
    // DeleteSelected works on the focused row, so the focus is set before the call.
    w->View()->FocusRecord(1);
    EXPECT_FALSE(w->DeleteSelected());
    EXPECT_EQ(question, QString::fromUtf8("Usunąć zawieszenie od 02.06.2025 do 04.05.2026? Odpisy „do zaksięgowania” zostaną przeliczone."));
    EXPECT_EQ(w->Items().size(), 2);
    w->ConfirmFunc() = [](const QString&) { return true; };
    EXPECT_TRUE(w->DeleteSelected());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Usunięto zawieszenie od 02.06.2025 do 04.05.2026."));
    EXPECT_EQ(Store.GetSuspensions(CompanyId).size(), 1);

    // A period deleted meanwhile by someone else: its update is refused.
    ASSERT_TRUE(w->EditPeriod(0));
    // Deleted through the store, behind the window's back: its list still holds the period and the
    // edit keeps the id. The save must then fail as an update and not quietly add the period
    // again.
    Store.Delete(CompanyId, w->Items()[0].Id);
    EXPECT_FALSE(w->SavePeriod());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Okres zawieszenia nie istnieje - mógł zostać usunięty."));
}

TEST_F(BusinessSuspensionsFormTest, WithoutTheRightPeriodsAreOnlyShown)
{
    Stored(EncodeDate(2025, 3, 15), EncodeDate(2025, 5, 20));
    auto w = Window(false);
    for (QWidget* control : {static_cast<QWidget*>(w->FromEdit()), static_cast<QWidget*>(w->ToEdit()), static_cast<QWidget*>(w->NotesEdit()),
                             static_cast<QWidget*>(w->SaveButton()), static_cast<QWidget*>(w->DeleteButton()),
                             static_cast<QWidget*>(w->NewButton())})
        EXPECT_FALSE(control->isEnabled());
    // Editing stays open without the right because it only fills the editors, which are disabled.
    EXPECT_TRUE(w->EditButton()->isEnabled());
    w->View()->FocusRecord(0);
    w->EditButton()->click();
    EXPECT_EQ(w->FromEdit()->Date(), QDate(2025, 3, 15));
    // Called directly, past the disabled buttons, to show that the methods check the right
    // themselves.
    EXPECT_FALSE(w->SavePeriod());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Brak prawa zmian."));
    EXPECT_FALSE(w->DeletePeriod(0));
    EXPECT_EQ(Store.GetSuspensions(CompanyId).size(), 1);
    EXPECT_FALSE(w->PeriodsChanged());

    // With nothing focused the edit button says what to do.
    auto empty = Window(true);
    // The stored period is in this list as well; -1 only takes the focus off it.
    empty->View()->FocusRecord(-1);
    empty->EditButton()->click();
    EXPECT_EQ(empty->StatusText(), QString::fromUtf8("Zaznacz okres na liście."));
}

TEST_F(BusinessSuspensionsFormTest, APeriodIsTypedAndSavedByKeys)
{
    auto w = Window();
    // Key presses go to the widget with the focus, so the window has to be shown and active before
    // the first Tab.
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->FocusControl(w->View());
    TabTo(w->FromEdit());
    QTest::keyClicks(w->FromEdit(), "10.02.2025");
    TabTo(w->ToEdit());
    // Day and month are typed without leading zeros and come out as 03.04.2025 in the status.
    QTest::keyClicks(w->ToEdit(), "3.4.2025");
    TabTo(w->NotesEdit());
    QTest::keyClicks(w->NotesEdit(), "wniosek CEIDG");
    TabTo(w->SaveButton());
    QTest::keyClick(w->SaveButton(), Qt::Key_Space);
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zapisano zawieszenie od 10.02.2025 do 03.04.2025 - bez odpisów: 03.2025 - 04.2025."));
    ASSERT_EQ(Store.GetSuspensions(CompanyId).size(), 1);
    EXPECT_EQ(Store.GetSuspensions(CompanyId)[0].Notes, QStringLiteral("wniosek CEIDG"));
    EXPECT_TRUE(w->PeriodsChanged());
}
