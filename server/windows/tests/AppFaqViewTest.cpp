/*
 * Tests the view of questions and answers over a temporary database. Entries go through the
 * repository's Apply into the tables, and the view reads them back with Load or Reload, so the
 * checks see storage, sorting, search and page text together. Typing into the search box starts a
 * timer, which is why several tests look at SearchPending before and after a step. The browser and
 * its file come after the view is shown and go with it. A sample window with two entries is
 * registered as well.
 */
#include "server/windows/uAppFaqView.h"

#include "db/testing/TestDatabase.h"
#include "platform/widgets/GridView.h"
#include "server/tests/ServerTestSupport.h"
#include "server/windows/uAppHtmlView.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppCodeForm.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Db is declared before Faq because Faq takes the address of its connection; in this order the
// connection also outlives the repository.
struct TFaqSampleContext {
    TTestDatabase Db;
    TAppFaqRepository Faq{&Db.Connection(), QStringLiteral("verbil")};
    TFaqSampleContext()
    {
        // The tables must exist before Apply writes to them.
        Faq.CreateSchema();
        Faq.Apply({SrvMessage(1, 1, QStringLiteral("Jak zamknąć rok obrotowy w księgach?"), QStringLiteral("Krok po kroku."),
                              QStringLiteral("Księgi")),
                   SrvMessage(2, 1, QStringLiteral("Jak wysłać plik JPK?"), QStringLiteral("Z deklaracji."), QStringLiteral("Deklaracje"))},
                  1);
    }
};

ARDENO_APP_WINDOW(AppFaqView, [] {
    // The view gets a bare pointer to the repository, so the context is shared and returned along
    // with the form: the database has to live as long as the window that reads it.
    auto context = std::make_shared<TFaqSampleContext>();
    auto form = std::make_unique<TAppCodeForm>(nullptr, QStringLiteral("Pytania i odpowiedzi"));
    auto* view = new TAppFaqView(form.get());
    form->AddItem(form->Body(), view, QString());
    view->Load(&context->Faq);
    return AppWindowSample(std::move(form), context);
});

// Each test starts with empty tables. Fill is a separate call so that the empty catalogue can be
// tested too.
class AppFaqViewTest : public TTestDatabaseTest {
protected:
    void SetUp() override { Faq.CreateSchema(); }
    void Fill()
    {
        // The texts are chosen for the searches: "zamkn" is in entry 1 and, in the answer alone,
        // in entry 3, while "jpk" is in entry 2 alone.
        Faq.Apply({SrvMessage(1, 1, QStringLiteral("Jak zamknąć rok?"), QStringLiteral("Zamknięcie **roku**."), QStringLiteral("Księgi")),
                   SrvMessage(2, 1, QStringLiteral("Czym jest JPK?"), QStringLiteral("Plik kontrolny."), QStringLiteral("Deklaracje")),
                   SrvMessage(3, 1, QStringLiteral("Bilans otwarcia"), QStringLiteral("Z zamknięcia."), QStringLiteral("Księgi"))},
                  1);
    }
    // Ids of the data rows in display order.
    static QList<qint32> Shown(const TAppFaqView& AView)
    {
        QList<qint32> ids;
        // Display rows include the category headings, which are skipped. The value is read through
        // d.Record, since a row's place on the screen is not its record number; column 0 holds the
        // id.
        for (int row = 0; row < AView.View()->DisplayRowCount(); ++row) {
            const TGridDisplayRow& d = AView.View()->DisplayRow(row);
            if (d.Kind == TGridRowKind::Data) ids << GetGridValue(AView.View(), d.Record, 0).toInt();
        }
        return ids;
    }
    TAppFaqRepository Faq{&Db.Connection(), QStringLiteral("verbil")};
};

TEST_F(AppFaqViewTest, AnEmptyCatalogueCountsOnceAndSaysSo)
{
    TAppFaqView view;
    int changes = 0;
    view.OnCountChanged = [&](TAppFaqView* ASender) {
        EXPECT_EQ(ASender, &view);
        ++changes;
    };
    view.Load(&Faq);
    // Loading reports the count even when it is 0; a reload that finds the same count must not
    // report it again.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(view.Count(), 0);
    EXPECT_EQ(view.View()->EmptyText(), TAppFaqView::ListEmptyText);
    EXPECT_TRUE(view.Html().contains(QStringLiteral("Nie ma jeszcze pytań i odpowiedzi")));
    view.Reload();
    EXPECT_EQ(changes, 1);
}

TEST_F(AppFaqViewTest, CategoriesAndQuestionsAreSortedAndTheFirstIsShown)
{
    Fill();
    TAppFaqView view;
    view.Load(&Faq);
    EXPECT_EQ(view.Count(), 3);
    EXPECT_EQ(view.ShownCount(), 3);
    // Sorted by category, then by question: Deklaracje (2) comes before Księgi, where "Bilans" (3)
    // comes before "Jak" (1). The entry opened is the first in this order, not the one with the
    // lowest id.
    EXPECT_EQ(Shown(view), (QList<qint32>{2, 3, 1}));
    EXPECT_EQ(view.Current().Id, 2);
    EXPECT_TRUE(view.Html().contains(QStringLiteral("<h1>Czym jest JPK?</h1>")));
    EXPECT_TRUE(view.Html().contains(QStringLiteral("Deklaracje  ·  ")));
}

TEST_F(AppFaqViewTest, ASearchWithoutMatchNamesTheTrimmedWords)
{
    Fill();
    TAppFaqView view;
    view.Load(&Faq);
    // A direct call searches at once and leaves no timer running. Without a match there is no
    // current entry, which shows as Id 0.
    view.Search(QStringLiteral("  <b>brak  "));
    EXPECT_FALSE(view.SearchPending());
    EXPECT_EQ(view.ShownCount(), 0);
    EXPECT_EQ(view.Current().Id, 0);
    EXPECT_EQ(view.View()->EmptyText(), QStringLiteral("<Nie znaleziono pytań i odpowiedzi>"));
    // The typed words are shown as text, never as markup.
    EXPECT_TRUE(view.Html().contains(QStringLiteral("Nie znaleziono pytań i odpowiedzi dla „&lt;b&gt;brak”.")));
    // Entry 3 matches through its answer, "Z zamknięcia.", so the search reads more than the
    // question; the sort order stays.
    view.Search(QStringLiteral("zamkn"));
    EXPECT_EQ(Shown(view), (QList<qint32>{3, 1}));
}

TEST_F(AppFaqViewTest, FocusClearsAHidingSearchAndIgnoresAnUnknownId)
{
    Fill();
    TAppFaqView view;
    view.Load(&Faq);
    view.Search(QStringLiteral("jpk"));
    ASSERT_EQ(view.ShownCount(), 1);
    // An unknown id must change nothing: the search text and the shown entry stay as they were.
    EXPECT_FALSE(view.Focus(99));
    EXPECT_EQ(view.SearchEdit()->text(), QStringLiteral("jpk"));
    EXPECT_EQ(view.Current().Id, 2);
    // Entry 1 is hidden by "jpk", so Focus has to empty the box first. That change of text must
    // not leave a search pending, which could reload the list later.
    EXPECT_TRUE(view.Focus(1));
    EXPECT_TRUE(view.SearchEdit()->text().isEmpty());
    EXPECT_FALSE(view.SearchPending());
    EXPECT_EQ(view.ShownCount(), 3);
    EXPECT_EQ(FocusedGridInt(view.View(), 0), 1);
    // A reload keeps the shown entry.
    EXPECT_TRUE(view.Focus(3));
    EXPECT_EQ(FocusedGridInt(view.View(), 0), 3);
    // A reload keeps the shown entry; once it is withdrawn the first in display order is shown.
    view.Reload();
    EXPECT_EQ(view.Current().Id, 3);
    // With entry 3 withdrawn the order is 2, 1, so the view falls back to 2.
    Faq.Apply({SrvWithdrawn(3, 2)}, 2);
    view.Reload();
    EXPECT_EQ(view.Current().Id, 2);
    EXPECT_EQ(view.Count(), 2);
}

TEST_F(AppFaqViewTest, TypingWaitsForTheTimerAndEnterSearchesAtOnce)
{
    Fill();
    TAppFaqView view;
    view.Load(&Faq);
    view.show();
    QTest::keyClicks(view.SearchEdit(), QStringLiteral("jpk"));
    EXPECT_TRUE(view.SearchPending());
    // The text is in the box, but the list still shows all three until the search runs.
    EXPECT_EQ(view.ShownCount(), 3);
    QTest::keyClick(view.SearchEdit(), Qt::Key_Return);
    EXPECT_FALSE(view.SearchPending());
    EXPECT_EQ(view.ShownCount(), 1);
    QTest::keyClicks(view.SearchEdit(), QStringLiteral("x"));
    // Asserted because the wait below would otherwise succeed at once and say nothing about the
    // timer. The box now holds "jpkx", which matches no entry.
    ASSERT_TRUE(view.SearchPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.SearchPending(); }, 2000));
    EXPECT_EQ(view.ShownCount(), 0);
}

TEST_F(AppFaqViewTest, DownArrowRunsAPendingSearchAndMovesToTheList)
{
    Fill();
    TAppCodeForm form(nullptr, QStringLiteral("Pytania"));
    auto* view = new TAppFaqView(&form);
    form.AddItem(form.Body(), view, QString());
    view->Load(&Faq);
    form.show();
    // A focus widget exists only in an active window, and the last check asks for it.
    QApplication::setActiveWindow(&form);
    view->SearchEdit()->setFocus();
    // Typed without the Polish letter, it still finds the two entries of Księgi, so the search
    // folds accents and covers the category.
    QTest::keyClicks(view->SearchEdit(), QStringLiteral("ksiegi"));
    QTest::keyClick(view->SearchEdit(), Qt::Key_Down);
    EXPECT_FALSE(view->SearchPending());
    EXPECT_EQ(view->ShownCount(), 2);
    // The grid may give the focus to a child widget, so either one counts.
    EXPECT_TRUE(view->View()->isAncestorOf(QApplication::focusWidget()) || view->View()->hasFocus());
}

TEST_F(AppFaqViewTest, TheBrowserComesAfterShowingWithAFileOfItsOwn)
{
    Fill();
    auto first = std::make_unique<TAppFaqView>();
    auto second = std::make_unique<TAppFaqView>();
    first->Load(&Faq);
    second->Load(&Faq);
    EXPECT_EQ(first->Browser(), nullptr);
    first->show();
    second->show();
    // The browser is made in a later turn of the event loop, which the wait lets run. Asserted,
    // since the next lines use both pointers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->Browser() && second->Browser(); }, 2000));
    const QString a = first->Browser()->FileName();
    const QString b = second->Browser()->FileName();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(TAppFaqView::FilePrefix));
    ASSERT_TRUE(QFile::exists(a));
    QFile page(a);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(QStringLiteral("Czym jest JPK?")));
    // Two views must not share a file: deleting the first view takes its own page away and leaves
    // the other's in place.
    first.reset();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
    second.reset();
    EXPECT_FALSE(QFile::exists(b));
}

TEST_F(AppFaqViewTest, AViewHiddenBeforeItsTurnMakesNoBrowser)
{
    TAppFaqView view;
    view.show();
    view.hide();
    // Gives the event loop time to reach the delayed creation; without this wait the pointer would
    // be null in any case.
    QTest::qWait(20);
    EXPECT_EQ(view.Browser(), nullptr);
}

} // namespace
