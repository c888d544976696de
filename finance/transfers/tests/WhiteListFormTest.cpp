/*
 * Tests the white list window over the real service, with only the download itself replaced:
 * information about the stored file, checks of a contractor with their history, and starting,
 * refusing and cancelling downloads. The window holds a plain pointer to the book's service, so
 * Book has to outlive it. A test that needs a download still in progress sets Block first, and
 * then waits for the end while events are processed.
 */
#include "finance/transfers/tests/TransferWindowsSupport.h"

#include "finance/transfers/uWhiteListForm.h"
#include "platform/widgets/DateEdit.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class WhiteListFormTest : public ::testing::Test {
protected:
    TTransferWindowBook Book;
    std::unique_ptr<TfrmWhiteList> Window(bool ACanCheck = true)
    {
        auto form = std::make_unique<TfrmWhiteList>();
        form->Initialize(Book.WhiteList.get(), ACanCheck);
        form->show();
        return form;
    }
    // qWaitFor handles events while it polls, so the end of a download can reach the window. Ten
    // seconds is longer than the roughly five a blocked downloader can last; a timeout gives
    // false, which is why callers assert it.
    bool WaitForDownloadEnd() { return QTest::qWaitFor([&] { return !Book.WhiteList->Downloading(); }, 10000); }
};

TEST_F(WhiteListFormTest, WithoutAStoredFileTheInformationNamesTheDayAndTheFolder)
{
    auto form = Window();
    EXPECT_EQ(form->FileInfoText(), QStringLiteral("Brak wykazu z dnia 2026-03-05.\nKatalog danych: ") + Book.WhiteList->DataDir());
    EXPECT_EQ(form->RefreshTimer()->interval(), 15000);
    EXPECT_TRUE(form->RefreshTimer()->isActive());

    Book.WriteTodaysStore();
    // The day after the stored file: the text reports the missing day and names 5 March as the
    // latest one available.
    form->DateEdit()->SetDate(QDate(2026, 3, 6));
    // Called directly so the test need not wait for the 15-second timer.
    form->RefreshFileInfo();
    EXPECT_EQ(form->FileInfoText(),
              QStringLiteral("Brak wykazu z dnia 2026-03-06. Ostatni pobrany wykaz: 2026-03-05.\nKatalog danych: ") + Book.WhiteList->DataDir());
}

TEST_F(WhiteListFormTest, WithoutTheRightOnlyTheHistoryIsShown)
{
    auto form = Window(false);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak uprawnień do sprawdzania kontrahentów - tylko podgląd historii."));
    EXPECT_FALSE(form->StatusIsError());
    // The widgets are of different classes, so the list's element type has to be spelled out as
    // QWidget*.
    for (QWidget* w : std::initializer_list<QWidget*>{form->DownloadButton(), form->CancelDownloadButton(), form->NipEdit(), form->AccountEdit(),
                                                      form->DateEdit(), form->ReferenceEdit(), form->CheckButton()})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(form->ShowButton()->isEnabled());
    EXPECT_FALSE(form->CheckContractor());
    // With the right this call returns true, so the refusal does not rest on the disabled button
    // alone.
    EXPECT_FALSE(form->DownloadFile(true));
    EXPECT_FALSE(Book.WhiteList->Downloading());
}

TEST_F(WhiteListFormTest, AnInvalidNipIsShownInBothLabelsAndAValidCheckHeadsTheHistory)
{
    Book.WriteTodaysStore();
    auto form = Window();
    form->SetCheckData(QStringLiteral("123"), QString(), 0, QString());
    EXPECT_FALSE(form->CheckContractor());
    EXPECT_FALSE(form->CheckResultText().isEmpty());
    // The last character is dropped because the status line may go on differently after the same
    // message.
    EXPECT_TRUE(form->StatusText().startsWith(form->CheckResultText().chopped(1))) << form->StatusText().toStdString();
    EXPECT_EQ(LabelColour(form->CheckResultLabel()), ErrorTextColor());
    EXPECT_TRUE(form->StatusIsError());
    // Rejected input leaves no entry in the history.
    EXPECT_TRUE(form->Checks().isEmpty());

    // Prefix, dashes and account spacing are ignored: "PL 526-104-08-28" matches the stored
    // 5261040828. Date 0 stands for Clock's day, the only day with a file here.
    form->SetCheckData(QStringLiteral("PL 526-104-08-28"), FormatNrb(kWindowListedNrb), 0, QStringLiteral("FV/1"));
    EXPECT_TRUE(form->CheckContractor()) << form->StatusText().toStdString();
    EXPECT_EQ(form->CheckResultKind(), 1);
    EXPECT_EQ(LabelColour(form->CheckResultLabel()), SuccessTextColor());
    ASSERT_EQ(form->Checks().size(), 1);
    EXPECT_EQ(form->Checks()[0].Reference, QStringLiteral("FV/1"));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Zapisano wynik sprawdzenia ("))) << form->StatusText().toStdString();

    // The NIP is valid but 4 March has no file, so the check fails with kind 2, where the
    // successful one gave 1. The file information follows the date set here.
    form->SetCheckData(kWindowListedNip, QString(), EncodeDate(2026, 3, 4), QString());
    EXPECT_FALSE(form->CheckContractor()) << "no file of that day";
    EXPECT_EQ(form->CheckResultKind(), 2);
    EXPECT_TRUE(form->FileInfoText().startsWith(QStringLiteral("Brak wykazu z dnia 2026-03-04.")));
}

TEST_F(WhiteListFormTest, ADownloadReportsItsOutcomeAndClosingTheWindowStopsIt)
{
    auto form = Window();
    EXPECT_TRUE(form->DownloadButton()->isEnabled());
    // True means only that the download has started; its outcome, a failure here, reaches the
    // status line later.
    EXPECT_TRUE(form->DownloadFile(true));
    ASSERT_TRUE(WaitForDownloadEnd());
    EXPECT_TRUE(form->DownloadButton()->isEnabled());
    EXPECT_FALSE(form->StatusText().isEmpty());
    EXPECT_TRUE(form->StatusIsError()) << "the day is not published";
    EXPECT_EQ(form->ProgressBar()->value(), 0);
    // The waiting variant ends with the same outcome and nothing left running.
    form->SetStatus(QString(), false);
    // Here the result is the outcome itself, so an unpublished day gives false.
    EXPECT_FALSE(form->DownloadFile(false));
    EXPECT_FALSE(Book.WhiteList->Downloading());
    EXPECT_TRUE(form->StatusIsError());

    // A download still running when the window closes is cancelled; its completion finds no window.
    Book.Downloader->Block = true;
    // A second window on the same service, there to show that the end of a download started by the
    // first one does not overwrite its status.
    auto other = Window();
    other->SetStatus(QStringLiteral("Bez zmian"), false);
    EXPECT_TRUE(form->DownloadFile(true));
    EXPECT_TRUE(Book.WhiteList->Downloading());
    EXPECT_FALSE(form->CheckButton()->isEnabled());
    EXPECT_TRUE(form->CancelDownloadButton()->isEnabled());
    form->close();
    // Destroyed while the download may still be running, so its completion has to cope with a
    // window that no longer exists.
    form.reset();
    ASSERT_TRUE(WaitForDownloadEnd());
    // Shows that closing stopped the download and that it did not simply run out of rounds.
    EXPECT_TRUE(Book.Downloader->SawCancel);
    EXPECT_EQ(other->StatusText(), QStringLiteral("Bez zmian"));
}

TEST_F(WhiteListFormTest, ADayDownloadedElsewhereIsStartedOnlyAfterConfirmation)
{
    // Plays another workstation: a separate service with its own station and user, sharing the
    // repository and data folder through which the window's service learns of its download.
    auto other = std::make_unique<TWhiteListService>(&Book.WhiteListRepository, Book.Downloader, Book.WhiteList->DataDir());
    other->SetClock([this] { return Book.Clock; });
    other->SetStation(QStringLiteral("ksiegowa2"));
    other->SetCurrentUser(QStringLiteral("ewa"));
    Book.Downloader->Block = true;
    other->StartDownload(DateOf(Book.Clock), {}, {}, false);
    ASSERT_TRUE(other->Downloading());

    auto form = Window();
    QStringList questions;
    form->FConfirm = [&](const QString& AQuestion) {
        questions << AQuestion;
        return false;
    };
    // Declining is not an error: nothing starts on this station, and the file information still
    // mentions the download in progress.
    EXPECT_FALSE(form->DownloadFile(true));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Wykaz z dnia 2026-03-05 pobiera już "))) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].endsWith(QStringLiteral("\n\nCzy rozpocząć kolejne pobieranie na tym stanowisku?")));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Nie rozpoczęto pobierania - wykaz pobiera "))) << form->StatusText().toStdString();
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_FALSE(Book.WhiteList->Downloading());
    EXPECT_TRUE(form->FileInfoText().contains(QStringLiteral("\nPobieranie w toku: ")));
    other->CancelDownload();
    // Waits before the local service is destroyed; the limit also covers a downloader that goes
    // through all its 500 rounds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !other->Downloading(); }, 10000));
}

} // namespace

// No list file is written, so the sample shows the window for a day without one. The book travels
// with the window because the window uses its service.
ARDENO_APP_WINDOW(WhiteList, [] {
    auto book = std::make_shared<TTransferWindowBook>();
    auto form = std::make_unique<TfrmWhiteList>();
    form->Initialize(book->WhiteList.get(), true);
    return AppWindowSample(std::move(form), book);
});
