// The maker's content in the running program, over the loopback fake of the maker's server: the messages
// counted on their button, the important one opened by itself only once no dialog is open, a question asked
// in "Pytania i odpowiedzi" by keys and its answer fetched with "Pobierz teraz", and the update facility
// (which no window calls) checking a signed release and a download by its size and SHA-256, whose installer
// is never started here.

#include "AppTestSupport.h"
#include "refdata/schemas/uLicenseSignature.h"
#include "server/testing/uMakerServerFake.h"
#include "server/uAppMessageServer.h"
#include "server/uAppUpdate.h"
#include "server/windows/uAppMessagesForm.h"
#include "server/windows/uAppQuestionAskForm.h"
#include "server/windows/uAppQuestionsForm.h"
#include "shell/uAppTaskbarBadge.h"
#include "shell/uVerbilApp.h"
#include "ui/testing/uAppWindowParts.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class TradingRoadMakerTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        TAppTaskbarBadge::Reset();
        TProgramParameters params(&Session.Database->UniConnection());
        params.SetString(QStringLiteral("schematy.serwer_adres"), Fake.BaseUrl());
        params.SetString(QStringLiteral("schematy.klucz_publiczny"), TLicenseSignature::Base64UrlEncode(TMakerServerFake::PublicKey()));
    }
    void TearDown() override
    {
        AppTest::TearDown();
        TAppTaskbarBadge::Reset();
    }

    QAction* HelpItem(const QString& ACaptionStart) const
    {
        for (int i = 0; i < Main->Ribbon()->count(); ++i)
            if (Main->Ribbon()->tabText(i) == QStringLiteral("Pomoc"))
                for (QToolBar* bar : TAppRibbonLayout::GroupBars(Main->Ribbon()->widget(i)))
                    for (QAction* a : TAppRibbonLayout::ItemsOf(bar))
                        if (a->text().startsWith(ACaptionStart)) return a;
        return nullptr;
    }
    QString HelpCaption(const QString& ACaptionStart) const
    {
        QAction* a = HelpItem(ACaptionStart);
        return a ? a->text() : QStringLiteral("(brak przycisku)");
    }

    TMakerServerFake Fake;
};

TEST_F(TradingRoadMakerTest, MessagesAreCountedAndTheImportantOneWaitsForTheOpenDialog)
{
    QJsonObject important = TMakerServerFake::Element(21, 1, QStringLiteral("Zmiana stawek VAT"), QStringLiteral("Od lutego nowe stawki."),
                                                      QStringLiteral("Podatki"), QStringLiteral("2027-01-02T09:00:00"));
    important.insert(QStringLiteral("important"), true);
    Fake.Put(QStringLiteral("messages"), important);
    Fake.Put(QStringLiteral("messages"), TMakerServerFake::Element(22, 2, QStringLiteral("JPK_MAG od stycznia")));
    Fake.Put(QStringLiteral("messages"), TMakerServerFake::Element(23, 3, QStringLiteral("Nowy poradnik")));

    // Whenever the messages window opens by itself it is noted and closed, so that a fault fails here
    // instead of waiting in a window nobody closes.
    QDialog dialog;
    bool openedOverTheDialog = false;
    qint32 shown = 0;
    bool read = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* window = qobject_cast<TfrmAppMessages*>(QApplication::activeModalWidget())) {
            watch.stop();
            openedOverTheDialog = dialog.isVisible();
            shown = window->Current().Id;
            read = window->Current().Read;
            window->reject();
        }
    });
    watch.start();
    OpenMain();

    // A dialog is open while the messages arrive: the important one waits for it.
    dialog.setParent(Main.get(), Qt::Dialog);
    bool counted = false;
    QTimer::singleShot(0, &dialog, [&] {
        counted = QTest::qWaitFor([&] { return HelpCaption(QStringLiteral("Wiadomości")) == QStringLiteral("Wiadomości (3)"); }, 10000);
        // Longer than the notifier's wait between two tries.
        QTest::qWait(3000);
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(counted) << HelpCaption(QStringLiteral("Wiadomości")).toStdString();
    EXPECT_EQ(TAppTaskbarBadge::TotalCount(), 3);

    // The dialog closed, the important message opens by itself, read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown != 0; }, 5000)) << "the important message did not open";
    EXPECT_FALSE(openedOverTheDialog);
    EXPECT_EQ(shown, 21);
    EXPECT_TRUE(read);
    EXPECT_TRUE(QTest::qWaitFor([&] { return HelpCaption(QStringLiteral("Wiadomości")) == QStringLiteral("Wiadomości (2)"); }, 3000))
        << HelpCaption(QStringLiteral("Wiadomości")).toStdString();
}

TEST_F(TradingRoadMakerTest, AQuestionIsAskedAndItsAnswerDownloaded)
{
    OpenMain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return HelpItem(QStringLiteral("Pytania i odpowiedzi")); }, 5000));
    bool asked = false;
    QString thread;
    QString answer;
    TAppQuestionStatus status = TAppQuestionStatus::aqsNew;
    const auto window = OnModal<TfrmAppQuestions>([&](TfrmAppQuestions* AForm) {
        const auto ask = OnModal<TfrmAppQuestionAsk>([](TfrmAppQuestionAsk* AAsk) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Inwentaryzacja magazynu"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Jak zaksiegowac niedobor?"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QPointer<TfrmAppQuestionAsk> open(AAsk);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 10000)) << (open ? open->StatusText().toStdString() : "");
        });
        QTest::keyClick(WindowPart<QPushButton>(AForm, QStringLiteral("Ask")), Qt::Key_Space);
        asked = *ask;
        if (!QTest::qWaitFor([&] { return AForm->Threads().size() == 1 && !AForm->Busy(); }, 10000)) return;
        thread = AForm->Threads()[0].Subject;

        // Support answers on the server; "Pobierz teraz" brings it in.
        Fake.Answer(AForm->Threads()[0].Id, QStringLiteral("Niedobór księguje się na konto 761."));
        QTest::keyClick(WindowPart<QPushButton>(AForm, QStringLiteral("Download")), Qt::Key_Space);
        const bool arrived = QTest::qWaitFor(
            [&] { return !AForm->Busy() && !AForm->Threads().empty() && AForm->Threads()[0].Status == TAppQuestionStatus::aqsAnswered; }, 10000);
        EXPECT_TRUE(arrived) << AForm->StatusText().toStdString() << " threads " << AForm->Threads().size() << " status "
                             << (AForm->Threads().empty() ? -1 : static_cast<int>(AForm->Threads()[0].Status)) << " current entries "
                             << AForm->Current().Entries.size() << " requests " << Fake.RequestCount();
        if (!arrived) return;
        status = AForm->Threads()[0].Status;
        if (!AForm->Current().Entries.empty()) answer = AForm->Current().Entries.back().Content;
    });
    HelpItem(QStringLiteral("Pytania i odpowiedzi"))->trigger();
    EXPECT_TRUE(*window);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Fake.QuestionCount(), 1);
    EXPECT_EQ(Fake.Question(1).value(QStringLiteral("subject")).toString(), QStringLiteral("Inwentaryzacja magazynu"));
    EXPECT_EQ(thread, QStringLiteral("Inwentaryzacja magazynu"));
    EXPECT_EQ(status, TAppQuestionStatus::aqsAnswered);
    EXPECT_EQ(answer, QStringLiteral("Niedobór księguje się na konto 761."));
}

TEST_F(TradingRoadMakerTest, TheUpdateIsCheckedDownloadedByItsDigestAndNeverStarted)
{
    // An "installer" that would leave a mark if anything ran it.
    const QString mark = Temp.FilePath(QStringLiteral("uruchomiono"));
    const QByteArray installer = QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8().repeated(200);
    Fake.SetRelease(installer, QStringLiteral("2099.1"));
    Fake.SetChunkSize(1000);
    const TMakerServerSettings settings = MakerServerSettings(Session.Database->UniConnection());
    ASSERT_EQ(settings.BaseUrl, Fake.BaseUrl());
    TAppUpdateHttpServer server(settings.BaseUrl);

    // Signed with a key the program does not hold, the release data are refused.
    Fake.SetFault(TMakerFakeFault(EMakerFakeFault::OtherKey));
    QString refused;
    try {
        TAppUpdater::Check(&server, settings.PublicKey, settings.Product, TAppUpdater::Platform(), ProgramVersionText());
    } catch (const Exception& e) {
        refused = e.Message();
    }
    EXPECT_FALSE(refused.isEmpty());
    Fake.SetFault(TMakerFakeFault());

    const TAppRelease release = TAppUpdater::Check(&server, settings.PublicKey, settings.Product, TAppUpdater::Platform(), ProgramVersionText());
    EXPECT_EQ(release.Version, QStringLiteral("2099.1"));
    EXPECT_TRUE(release.IsNewerThan(ProgramVersionText()));
    EXPECT_EQ(release.Size, installer.size());
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toBase64());
    EXPECT_EQ(release.Sha256, digest);

    const QString file = Temp.FilePath(QFileInfo(TAppUpdater::InstallerFileName(release)).fileName());
    QList<qint64> progress;
    TAppUpdater::Download(server, release, file, TAppUpdater::NewCancel(), [&](qint64 AReceived, qint64) { progress << AReceived; });
    // One report per chunk of 1 000 bytes, the last one at the whole size.
    EXPECT_EQ(progress.size(), (installer.size() + 999) / 1000);
    EXPECT_EQ(progress.value(progress.size() - 1), installer.size());
    EXPECT_EQ(QFileInfo(file).size(), installer.size());
    EXPECT_EQ(TAppUpdater::FileSha256(file), digest);
    EXPECT_TRUE(TAppUpdater::IsInstallerValid(file, release));

    // Another digest in the release data: the same file is no valid installer.
    TAppRelease forged = release;
    forged.Sha256 = QString::fromLatin1(QCryptographicHash::hash("inny", QCryptographicHash::Sha256).toBase64());
    EXPECT_FALSE(TAppUpdater::IsInstallerValid(file, forged));

    QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
    EXPECT_FALSE(TAppUpdater::StartInstaller(file, release));
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(mark)) << "the installer ran";
    EXPECT_TRUE(LogText().contains(QStringLiteral("w systemie Linux program nie uruchamia instalatorów"))) << LogText().toStdString();
}

} // namespace
