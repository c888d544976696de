// The messages window over a temporary store: lists, read marks, filters, the page and its links, printing,
// downloads from the fake server, and the keyboard.
#include "server/windows/uAppHtmlView.h"
#include "server/windows/uAppMessagesForm.h"

#include "ServerWindowsTestSupport.h"
#include "db/testing/LogText.h"
#include "db/uAppDateText.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppDocumentView.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads the literal as UTF-8, which keeps the Polish letters whole; the source has to be saved in
// that encoding.
QString FormU(const char* AText)
{
    return QString::fromUtf8(AText);
}

// One important message and one with a date of its own, so that the sample window shows both kinds
// of row. The store is filled before the form is built, because the form reads it while opening.
struct TFormSampleContext {
    TSwStore Data;
    TFormSampleContext()
    {
        Data.Store.Apply({SwMessage(1, FormU("Nowe stawki ZUS"), FormU("Kadry"), true),
                          SwMessage(2, FormU("Zamknięcie roku krok po kroku"), FormU("Poradnik"), false, 46090.5)},
                         2);
    }
};

ARDENO_APP_WINDOW(AppMessagesForm, [] {
    // Returned with the form, whose settings point into this store; it must not go before the
    // window does.
    auto context = std::make_shared<TFormSampleContext>();
    // The last argument is the id of the message to open; 0 asks for none in particular, and the
    // form then picks the first in its list.
    auto form = std::make_unique<TfrmAppMessages>(nullptr, context->Data.Settings(), 0);
    return AppWindowSample(std::move(form), context);
});

class AppMessagesFormTest : public ::testing::Test {
protected:
    // The link opener and the printer are shared by the whole process, so a replacement left
    // behind would reach the next test. Restoring them here also covers a test that an ASSERT ends
    // early. The saved copies are still alive, since members are destroyed after this body.
    ~AppMessagesFormTest() override
    {
        SetAppDialogHandler(nullptr);
        TAppHtmlView::LinkOpener() = SavedOpener;
        TAppHtmlView::Printer() = SavedPrinter;
    }
    void AddTwo()
    {
        // Message 2 has the larger date value, so it is the newer one: it stands first in the list
        // and is opened when a form starts.
        Data.Store.Apply({SwMessage(1, FormU("Starsza"), FormU("Kadry"), true, 46083.4),
                          SwMessage(2, FormU("Nowsza"), FormU("Poradnik"), false, 46090.5)},
                         2);
    }
    static QString StanOf(TfrmAppMessages& AForm, qint32 AId)
    {
        // The grid is found by its "Stan" caption. Rows are searched by the id in column 0,
        // because their place depends on sorting and filters; column 5 holds the state text.
        TGridTableView* grid = WindowPart<TGridTableView>(&AForm, "Stan");
        for (int r = 0; r < GridRowCount(grid); ++r)
            if (GetGridValue(grid, r, 0).toInt() == AId) return GetGridValue(grid, r, 5).toString();
        // Differs from any real state, so a missing row shows as such in a failed comparison.
        return QStringLiteral("<none>");
    }
    TSwStore Data;
    // Taken while the fixture is built, before a test body can replace the hooks.
    TAppHtmlView::TPrinter SavedPrinter = TAppHtmlView::Printer();
    TAppHtmlView::TLinkOpener SavedOpener = TAppHtmlView::LinkOpener();
};

TEST_F(AppMessagesFormTest, AnEmptyStoreShowsTheHintAndThatNothingWasDownloadedYet)
{
    TfrmAppMessages form(nullptr, Data.Settings(), 0);
    EXPECT_EQ(form.TitleText(), FormU("Wiadomości"));
    EXPECT_EQ(form.Current().Id, 0);
    // An empty store leads the user to the download button; the request to choose from the list
    // belongs to a store that has messages, none of them open.
    EXPECT_TRUE(form.Html().contains(FormU("Pobierz teraz"))) << form.Html().toStdString();
    EXPECT_FALSE(form.Html().contains(FormU("Wybierz wiadomość z listy.")));
    EXPECT_EQ(form.StatusText(), FormU("Wiadomości: 0, nieprzeczytane: 0. Ostatnie pobieranie z serwera QEV: jeszcze nie pobierano."));
    // Both buttons act on the open message, and there is none.
    EXPECT_FALSE(WindowPart<QPushButton>(&form, "Oznacz jako nieprzeczytaną")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(&form, "Drukuj...")->isEnabled());
}

TEST_F(AppMessagesFormTest, OpeningMarksReadAndMarkUnreadTurnsItBack)
{
    AddTwo();
    int changes = 0;
    TfrmAppMessages form(nullptr, Data.Settings(), 0);
    form.SetOnChanged([&] { ++changes; });
    // Opened on the newest: read before the callback was set, so the next one is counted.
    EXPECT_EQ(form.Current().Id, 2);
    EXPECT_EQ(StanOf(form, 2), FormU("Przeczytana"));
    EXPECT_EQ(StanOf(form, 1), FormU("Nowa"));

    TGridTableView* grid = WindowPart<TGridTableView>(&form, "Stan");
    // Record 1 is the second row, the older message with id 1. Moving to it is enough to mark it
    // read, which calls the callback once.
    grid->FocusRecord(1);
    EXPECT_EQ(form.Current().Id, 1);
    EXPECT_EQ(StanOf(form, 1), FormU("Przeczytana"));
    EXPECT_EQ(changes, 1);
    // Without a user number the settings stand for user 1, who has now opened both messages; user
    // 2 still has two unread.
    EXPECT_EQ(Data.Store.UnreadCount(1), 0);
    EXPECT_EQ(Data.Store.UnreadCount(2), 2) << "the marks are the user's own";
    EXPECT_TRUE(form.Html().contains(FormU("Starsza")));

    QPushButton* unread = WindowPart<QPushButton>(&form, "Oznacz jako nieprzeczytaną");
    ASSERT_TRUE(unread->isEnabled());
    // Takes the mark away without closing the message: the page stays, the count goes from 0 back
    // to 1, and the button turns itself off because the message is unread already.
    unread->click();
    EXPECT_EQ(StanOf(form, 1), FormU("Nowa"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Data.Store.UnreadCount(1), 1);
    EXPECT_FALSE(unread->isEnabled());
    EXPECT_TRUE(form.Html().contains(FormU("Starsza"))) << "the page stays";
    // The expected time is taken from the store, so the test does not depend on the clock. Apply
    // alone has set it, without a download.
    EXPECT_EQ(form.StatusText(), FormU("Wiadomości: 2, nieprzeczytane: 1. Ostatnie pobieranie z serwera QEV: %1.")
                                     .arg(DateTimeToText(Data.Store.LastCheck())));

    // A reload keeps the message shown; a focus id selects another.
    form.LoadList(0);
    EXPECT_EQ(form.Current().Id, 1);
    // Another user, with message 1 asked for by id: it opens in place of the newest, which is 2.
    TfrmAppMessages focused(nullptr, Data.Settings(3), 1);
    EXPECT_EQ(focused.Current().Id, 1);
}

TEST_F(AppMessagesFormTest, AFilterHidingEverythingAsksToChooseFromTheList)
{
    AddTwo();
    TfrmAppMessages form(nullptr, Data.Settings(), 0);
    QLineEdit* search = WindowPart<QLineEdit>(&form, "Szukaj");
    search->setText(QStringLiteral("nic takiego"));
    // Setting the text does not filter at once; Enter runs the search without waiting for the
    // pause.
    QTest::keyClick(search, Qt::Key_Return);
    TGridTableView* grid = WindowPart<TGridTableView>(&form, "Tytuł");
    EXPECT_EQ(GridRowCount(grid), 0);
    EXPECT_EQ(grid->EmptyText(), FormU("<Brak wiadomości>"));
    EXPECT_EQ(form.Current().Id, 0);
    // The store still has two messages, so the page asks for a choice and does not suggest a
    // download.
    EXPECT_TRUE(form.Html().contains(FormU("Wybierz wiadomość z listy.")));

    search->clear();
    // Key_Enter is the key on the numeric pad and Key_Return the main one; both have to start the
    // search.
    QTest::keyClick(search, Qt::Key_Enter);
    EXPECT_EQ(GridRowCount(grid), 2);
    // Only the unread one stays (the newest was read on opening), and it opens.
    WindowPart<QCheckBox>(&form, "Tylko nieprzeczytane")->setChecked(true);
    // Opening message 1 marks it read as well, yet its row stays in the filtered list; it must not
    // vanish while it is being read.
    EXPECT_EQ(GridRowCount(grid), 1);
    EXPECT_EQ(GetGridValue(grid, 0, 0).toInt(), 1);
    EXPECT_EQ(form.Current().Id, 1);
}

TEST_F(AppMessagesFormTest, AnUnreadableStoreEmptiesTheListAndSaysWhy)
{
    AddTwo();
    TfrmAppMessages form(nullptr, Data.Settings(), 0);
    // Takes the table away under an open form, so that the next load fails in the database.
    // LoadList has to turn that error into an empty list and an error status, not let it out.
    Data.Db.Connection().ExecSQL(QStringLiteral("DROP TABLE wiadomosc"));
    form.LoadList(0);
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(&form, "Tytuł")), 0);
    EXPECT_TRUE(form.StatusIsError());
    // The end of the text comes from the database, so just the start is compared.
    EXPECT_TRUE(form.StatusText().startsWith(FormU("Nie odczytano wiadomości: "))) << form.StatusText().toStdString();
    EXPECT_EQ(form.Current().Id, 0);
}

TEST_F(AppMessagesFormTest, TheMetaLineJoinsDateCategoryAndImportance)
{
    // Tail is what follows the date. The category is joined even when empty: with no category and
    // an important message, the separator, an empty text, another separator and "Ważna" give two
    // separators in a row.
    struct {
        const char* Category;
        bool Important;
        const char* Tail;
    } cases[] = {
        {"", false, "  ·  "},
        {"", true, "  ·    ·  Ważna"},
        {"Kadry", false, "  ·  Kadry"},
        {"Kadry", true, "  ·  Kadry  ·  Ważna"},
    };
    for (const auto& c : cases) {
        const TAppMessage m = SwMessage(5, QStringLiteral("T"), FormU(c.Category), c.Important, 46083.4);
        // The expected date has no time of day, although the value carries a fraction. Category
        // and flag are printed on failure to tell the cases apart.
        EXPECT_EQ(TfrmAppMessages::MetaLine(m), DateToText(46083.4) + FormU(c.Tail)) << c.Category << c.Important;
    }
}

TEST_F(AppMessagesFormTest, ThePageLivesInAPrivateFileAndWebLinksLeaveTheProgram)
{
    AddTwo();
    QList<QUrl> opened;
    // Records the links in place of opening them, so that the test starts no other program.
    TAppHtmlView::LinkOpener() = [&](const QUrl& AUrl) { opened << AUrl; };
    int printed = 0;
    TAppHtmlView::Printer() = [&](QTextDocument*, QWidget*) { ++printed; };
    QString file;
    {
        TfrmAppMessages form(nullptr, Data.Settings(), 0);
        // Before the window is shown there is no page to print, so the click must end in a status
        // message and never reach the printer.
        WindowPart<QPushButton>(&form, "Drukuj...")->click();
        EXPECT_EQ(form.StatusText(), FormU("Wiadomość jeszcze się wczytuje - spróbuj za chwilę."));
        EXPECT_TRUE(form.StatusIsError());
        EXPECT_EQ(printed, 0);

        form.show();
        TAppHtmlView* view = form.View();
        // The view is expected straight after show, with no wait for the event loop.
        ASSERT_NE(view, nullptr);
        file = view->FileName();
        const QFileInfo info(file);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("QEV-wiadomosc-{"))) << file.toStdString();
        EXPECT_TRUE(info.fileName().endsWith(QStringLiteral("}.html")));
        // Checks the folder that holds the page: neither the group nor others may read or write
        // there.
        EXPECT_EQ(QFileInfo(info.path()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                  QFile::Permissions());
        QFile page(file);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QByteArray bytes = page.readAll();
        // These three bytes are the UTF-8 byte order mark, which tells a reader the encoding of
        // the Polish text.
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(QString::fromUtf8(bytes).contains(FormU("Nowsza")));

        const QUrl source = WindowPart<TAppDocumentBrowser>(view, "HtmlPage")->source();
        // Covers a scheme in capital letters and a mail link besides the plain web link; all three
        // have to go to the opener.
        for (const char* link : {"https://qev.example/porada", "HTTP://qev.example/", "mailto:pomoc@qev.example"})
            view->FollowLink(QUrl(QString::fromLatin1(link)));
        EXPECT_EQ(opened.size(), 3);
        // value(0) gives an empty URL if nothing was opened, so a failure shows as a difference
        // and not as a crash.
        EXPECT_EQ(opened.value(0), QUrl(QStringLiteral("https://qev.example/porada")));
        EXPECT_EQ(WindowPart<TAppDocumentBrowser>(view, "HtmlPage")->source(), source) << "the view stays on the message";

        // The same button prints now that the page is there.
        WindowPart<QPushButton>(&form, "Drukuj...")->click();
        EXPECT_EQ(printed, 1);
    }
    // The path was kept outside the block, so it can be checked after the window is gone. Both the
    // page and its folder must have been removed.
    EXPECT_FALSE(QFile::exists(file)) << "the page goes with the window";
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).path()));
}

TEST_F(AppMessagesFormTest, WithoutADatabaseExecuteShowsWhyAndReturnsFalse)
{
    QString shown, title;
    // Answers the message box at once with 0; a real one would wait for a user and hold up the
    // test.
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        shown = AOptions.Message;
        title = AOptions.Title;
        return 0;
    });
    TAppMessageSettings settings = Data.Settings();
    // The other settings stay valid, so the missing connection is the one reason to refuse.
    settings.Connection = nullptr;
    const QString text = FormU("Wiadomości wymagają połączenia z bazą danych programu (SQL Server albo SQLite).");
    EXPECT_FALSE(TfrmAppMessages::Execute(settings, 0, nullptr));
    EXPECT_EQ(shown, text);
    EXPECT_EQ(title, FormU("Wiadomości"));
    // The log line carries the same text as the dialog, after a prefix of its own.
    EXPECT_FALSE(TestLogLines(FormU("Nie otwarto wiadomości: ") + text).isEmpty());
}

class AppMessagesDownloadTest : public AppMessagesFormTest {
protected:
    // Belongs to the fixture, so it outlives the forms in the tests, whose settings point to it.
    TMakerServerFake Fake;
};

TEST_F(AppMessagesDownloadTest, DownloadNowReportsWhatChangedAndThenNothingNew)
{
    Fake.Put(QStringLiteral("messages"), TMakerServerFake::Element(7, 3, FormU("Pierwsza")));
    Fake.Put(QStringLiteral("messages"), SwImportant(TMakerServerFake::Element(8, 4, FormU("Druga"))));
    int changes = 0;
    TfrmAppMessages form(nullptr, Data.Settings(1, &Fake), 0);
    form.SetOnChanged([&] { ++changes; });
    QPushButton* download = WindowPart<QPushButton>(&form, "Pobierz teraz");
    download->click();
    // Checked before the event loop runs again: the click has started the download, and the
    // buttons must already have changed over so that a second one cannot be started.
    EXPECT_FALSE(download->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(&form, "Przerwij")->isEnabled());
    EXPECT_EQ(form.StatusText(), FormU("Pobieranie wiadomości z serwera QEV..."));
    ASSERT_TRUE(SrvWaitFor([&] { return !form.Downloading(); }));
    EXPECT_EQ(form.StatusText(), FormU("Pobrano wiadomości: nowe 2, zmienione 0, wycofane 0."));
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(&form, "Tytuł")), 2);
    // A lower bound, because storing the messages and opening the first of them can both report a
    // change.
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(download->isEnabled());

    // The server's content is the same as before, so the second run must find nothing to add,
    // change or withdraw.
    download->click();
    ASSERT_TRUE(SrvWaitFor([&] { return !form.Downloading(); }));
    EXPECT_EQ(form.StatusText(), FormU("Nie ma nowych wiadomości."));
}

TEST_F(AppMessagesDownloadTest, AFailedDownloadIsShownAndLoggedAndTheListStays)
{
    // Stored beforehand, so that the test can tell whether a failed download leaves the old list
    // alone.
    Data.Store.Apply({SwMessage(1, FormU("Zapisana"))}, 1);
    Fake.SetFault(TMakerFakeFault(EMakerFakeFault::OtherKey));
    TfrmAppMessages form(nullptr, Data.Settings(1, &Fake), 0);
    form.StartDownload();
    ASSERT_TRUE(SrvWaitFor([&] { return !form.Downloading(); }));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.StatusText().startsWith(FormU("Nie pobrano wiadomości: "))) << form.StatusText().toStdString();
    // Cuts the prefix off to get the bare error, then looks for it in the log: the window and the
    // log must give the same reason.
    const QString error = form.StatusText().mid(FormU("Nie pobrano wiadomości: ").size());
    EXPECT_FALSE(TestLogLines(FormU("Wiadomości z serwera QEV: ") + error).isEmpty());
    EXPECT_EQ(Data.Store.Count(), 1);
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(&form, "Tytuł")), 1);
}

TEST_F(AppMessagesDownloadTest, ADownloadBrokenOffOrOutlivingTheWindowAppliesNothing)
{
    Fake.Put(QStringLiteral("messages"), TMakerServerFake::Element(7, 3, FormU("Pierwsza")));
    // Long enough for breaking off and closing the window to happen while the reply is still on
    // its way.
    Fake.SetReplyDelayMs(800);
    int shown = 0;
    // Counts the message boxes; the value after the comma, 0, is the answer to each.
    SetAppDialogHandler([&](const TAppDialogOptions&) { return ++shown, 0; });
    {
        TfrmAppMessages form(nullptr, Data.Settings(1, &Fake), 0);
        form.StartDownload();
        // Breaking off takes effect at once, without waiting for the server: the next line sees
        // the download ended.
        WindowPart<QPushButton>(&form, "Przerwij")->click();
        EXPECT_FALSE(form.Downloading());
        EXPECT_EQ(form.StatusText(), FormU("Przerwano pobieranie wiadomości."));
        EXPECT_TRUE(WindowPart<QPushButton>(&form, "Pobierz teraz")->isEnabled());
        // Longer than the delay of 800 ms, so a late reply to the broken-off request would have
        // come by now. The status must not change because of it.
        QTest::qWait(1200);
        EXPECT_EQ(form.StatusText(), FormU("Przerwano pobieranie wiadomości."));
        // The block ends right after this, so the form is destroyed with a request under way.
        form.StartDownload();
    }
    // Again longer than the delay: a reply arriving now must neither touch the destroyed form nor
    // write to the store.
    QTest::qWait(1500);
    EXPECT_EQ(Data.Store.Count(), 0);
    // A broken-off download does not count as a check either, so the time stays at its starting
    // value.
    EXPECT_EQ(Data.Store.LastCheck(), 0.0);
    EXPECT_EQ(shown, 0);
}

TEST_F(AppMessagesFormTest, SearchListAndReadMarksByKeysOnly)
{
    AddTwo();
    // Older than the other two, so it comes last, and its title has no "sz", so the first search
    // leaves it out.
    Data.Store.Apply({SwMessage(3, FormU("Urlop wypoczynkowy"), FormU("Kadry"), false, 46080.5)}, 3);
    TfrmAppMessages form(nullptr, Data.Settings(), 0);
    form.show();
    QApplication::setActiveWindow(&form);
    // Keys go to the focus widget, which exists only in an active window, so the rest of the test
    // depends on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(QApplication::focusWidget(), WindowPart<QLineEdit>(&form, "Szukaj"));
    TypeText(FormU("sz"));
    PressKey(Qt::Key_Return);
    TGridTableView* grid = WindowPart<TGridTableView>(&form, "Tytuł");
    ASSERT_EQ(GridRowCount(grid), 2) << "Starsza and Nowsza";
    EXPECT_TRUE(form.isVisible()) << "Enter does not close the window";
    // Tabs until the focus is in the grid, without fixing how many controls lie between. The limit
    // of 20 turns an unreachable grid into a failed check and not an endless loop.
    for (int i = 0; i < 20 && !grid->isAncestorOf(QApplication::focusWidget()); ++i)
        PressKey(Qt::Key_Tab);
    ASSERT_TRUE(grid->isAncestorOf(QApplication::focusWidget()));
    // Moves from the newest message, 2, to message 1. The form may follow the focus with a delay,
    // hence the wait.
    PressKey(Qt::Key_Down);
    EXPECT_TRUE(SrvWaitFor([&] { return form.Current().Id == 1; }, 2000));
    EXPECT_EQ(StanOf(form, 1), FormU("Przeczytana"));
    QPushButton* unread = WindowPart<QPushButton>(&form, "Oznacz jako nieprzeczytaną");
    for (int i = 0; i < 20 && QApplication::focusWidget() != unread; ++i)
        PressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), unread);
    // Space presses the focused button, so the mark is taken away without the mouse.
    PressKey(Qt::Key_Space);
    EXPECT_EQ(StanOf(form, 1), FormU("Nowa"));

    // Typing alone reloads after the pause.
    QTest::keyClick(WindowPart<QLineEdit>(&form, "Szukaj"), Qt::Key_A, Qt::ControlModifier);
    WindowPart<QLineEdit>(&form, "Szukaj")->setFocus();
    // The old text "sz" has just been selected, so the new word replaces it.
    TypeText(FormU("urlop"));
    // Still the two rows of the old search, since the pause after the last key has not passed;
    // then "urlop" leaves one.
    EXPECT_EQ(GridRowCount(grid), 2);
    EXPECT_TRUE(SrvWaitFor([&] { return GridRowCount(grid) == 1; }, 2000));
    // Escape closes the window, where Enter in the search box left it open.
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
