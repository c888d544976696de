// The ledger's sending service of the session opens the send window the program registered.

#include "AppTestSupport.h"
#include "efiling/uKrLinkSubmissionForm.h"
#include "ledger/links/uKrLinkContext.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

namespace {

// Sends a request through the session's books while the program's links are registered, reads the
// modal window this opens, then checks that UnregisterLinks leaves no default send options
// function; registering again at the end puts that shared function back.
class KrSubmissionWiringTest : public AppTest {};

TEST_F(KrSubmissionWiringTest, TheBooksSendThroughTheRegisteredWindowUntilTheSessionCloses)
{
    ASSERT_TRUE(DefaultSendOptionsFunc());
    ASSERT_TRUE(Session.Books);
    TKrSubmissionRequest request;
    InitKrSubmissionRequest(request, Session.Company.Id, QStringLiteral("JPK_KR_PD"), QStringLiteral("JPK_KR_PD za 2025 r."),
                            QStringLiteral("JPK_KR_PD_2025.xml"), QStringLiteral("<JPK/>"), false);
    QString shown;
    // Queued before Send because Send returns only after the modal window has closed; the reject
    // ends it and gives the kssCancelled expected below.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmKrSubmissionSend*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        shown = form->SubtitleText() + u'|' + form->NipEdit()->text();
        form->reject();
    });
    EXPECT_EQ(Session.Books->Submission().Send(request).State, kssCancelled);
    EXPECT_EQ(shown, QStringLiteral("JPK_KR_PD - bramka JPK|5260250274"));

    VerbilModules().UnregisterLinks(Session);
    EXPECT_FALSE(DefaultSendOptionsFunc());
    VerbilModules().RegisterLinks(Session);
}

} // namespace
