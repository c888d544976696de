// The main window's status bar tells of the ledger's sends still waiting for their official receipt.

#include "AppTestSupport.h"
#include "efiling/upo/uVerbilUpo.h"
#include "ledger/links/uKrLinkContext.h"

#include <QLabel>
#include <QStatusBar>

namespace {

// Feeds the status bar's panel from a store held in memory, so a test decides which sends are
// pending. The fixture and Session.Books share one store, which lets a test change Files while the
// main window is open. The panel is then read through its object name, both with a pending send
// and without one.
class TUpoWiringJpkStore : public IKrJpkFileStore {
public:
    std::vector<TKrJpkFile> Files;
    std::vector<TKrJpkFile> GetPendingFiles(qint32 ACompanyId, bool) override
    {
        std::vector<TKrJpkFile> result;
        // Only the asked company's files are returned, which is why the test gives its file the
        // session company's Id; with another Id the panel would have nothing to show.
        for (const TKrJpkFile& f : Files)
            if (f.CompanyId == ACompanyId) result.push_back(f);
        return result;
    }
    bool ApplyFileStatus(qint32, const TKrSubmissionResult&, const QString&, TKrJpkState&, QString&) override { return false; }
};

class UpoPanelWiringTest : public AppTest {
protected:
    QLabel* UpoPanel() const { return Main->statusBar()->findChild<QLabel*>(QStringLiteral("UpoPanel")); }
    std::shared_ptr<TUpoWiringJpkStore> Store = std::make_shared<TUpoWiringJpkStore>();
};

TEST_F(UpoPanelWiringTest, ThePanelRemindsOfAPendingSendAndHidesWithoutOne)
{
    ASSERT_TRUE(Session.Books);
    TKrJpkFile file;
    file.Id = 1;
    file.CompanyId = Session.Company.Id;
    file.Structure = QStringLiteral("JPK_KR_PD");
    file.Reference = QStringLiteral("REF-1");
    file.SentAt = EncodeDateTime(2026, 3, 10, 9, 0, 0, 0);
    Store->Files.push_back(file);
    // The store is linked before OpenMain because the panel is expected to be visible as soon as
    // the window is open.
    Session.Books->SetJpk(Store);

    OpenMain();
    QLabel* panel = UpoPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->text().startsWith(QStringLiteral("Pobierz UPO: JPK_KR_PD - złożenie (wysyłka "))) << panel->text().toStdString();
    EXPECT_FALSE(panel->geometry().intersects(Main->StatusPanelLabels().value(0)->geometry()));

    // The send got its receipt elsewhere: the next session change finds nothing waiting.
    Store->Files.clear();
    // Emptying Files does not itself touch the panel; this call makes the window look at the store
    // again.
    Main->UpdateUserInfo();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(UpoPanelWiringTest, WithoutPendingSendsThePanelStaysHidden)
{
    OpenMain();
    QLabel* panel = UpoPanel();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    // The text must be empty too, so that no stale reminder sits behind the hidden panel.
    EXPECT_TRUE(panel->text().isEmpty());
}

} // namespace
