// Transfers and the white list in the running program: "Finanse" → "Bank" → "Przelewy" and "Kartoteki" →
// "Kontrahenci" → "Biała lista" open their windows as tabs over the session's services and pass the frame's
// checks; the rights of the user decide what the windows let change.

#include "AppTestSupport.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "finance/transfers/uTransferService.h"
#include "finance/transfers/uTransfersForm.h"
#include "finance/transfers/uWhiteListForm.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Shows the transfers and white-list windows in the real main window, first for the default
// session user and then for one who may only view. Both tests show a window by its key, fetch it
// with TAppMdi::FindWindow and read its state. The rights come from Session.User, so the
// restricted user is put in place before OpenMain.
class TransfersRibbonTest : public AppTest {};

TEST_F(TransfersRibbonTest, TransfersAndTheWhiteListOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    ASSERT_TRUE(Session.Transfers);
    ASSERT_TRUE(Session.WhiteList);
    ExpectTabFromRibbonPasses<TfrmTransfers>(QStringLiteral("TRANSFERS"), QStringLiteral("TRANSFERS"));
    ExpectTabFromRibbonPasses<TfrmWhiteList>(QStringLiteral("WHITE_LIST"), QStringLiteral("WHITE_LIST"));

    Main->Documents()->Show(QStringLiteral("TRANSFERS"));
    // The cast gives null both when no such window is open and when the key opened another type,
    // so the assertion covers both before the pointer is used.
    auto* transfers = qobject_cast<TfrmTransfers*>(TAppMdi::FindWindow(QStringLiteral("TRANSFERS")));
    ASSERT_TRUE(transfers);
    EXPECT_TRUE(transfers->CanEdit());
    EXPECT_FALSE(transfers->Formats().empty()) << "the built-in formats are offered";
    EXPECT_EQ(Session.Transfers->CurrentUser(), Session.User.Login);
    Main->Documents()->Show(QStringLiteral("WHITE_LIST"));
    auto* whiteList = qobject_cast<TfrmWhiteList*>(TAppMdi::FindWindow(QStringLiteral("WHITE_LIST")));
    ASSERT_TRUE(whiteList);
    EXPECT_TRUE(whiteList->NipEdit()->isEnabled());
    EXPECT_EQ(Session.WhiteList->CurrentUser(), Session.User.Login);
}

TEST_F(TransfersRibbonTest, AViewerSeesTransfersAndChecksButChangesNothing)
{
    // Each key holds upView alone: the windows must still open, and only their editing controls
    // may differ from the first test.
    Session.User = Clerk({{QStringLiteral("TRANSFERS"), TUserPermissions{upView}}, {QStringLiteral("WHITE_LIST"), TUserPermissions{upView}}});
    OpenMain();
    Main->Documents()->Show(QStringLiteral("TRANSFERS"));
    auto* transfers = qobject_cast<TfrmTransfers*>(TAppMdi::FindWindow(QStringLiteral("TRANSFERS")));
    ASSERT_TRUE(transfers);
    EXPECT_FALSE(transfers->CanEdit());
    EXPECT_FALSE(transfers->NewButton()->isEnabled());
    Main->Documents()->Show(QStringLiteral("WHITE_LIST"));
    auto* whiteList = qobject_cast<TfrmWhiteList*>(TAppMdi::FindWindow(QStringLiteral("WHITE_LIST")));
    ASSERT_TRUE(whiteList);
    // Checking a contractor takes more than the view right; the status text tells the user that
    // only the history remains.
    EXPECT_FALSE(whiteList->CheckButton()->isEnabled());
    EXPECT_EQ(whiteList->StatusText(), QStringLiteral("Brak uprawnień do sprawdzania kontrahentów - tylko podgląd historii."));
}

} // namespace
