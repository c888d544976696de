// The month's reconciliation with KSeF as the program gives it to the JPK_V7 window.

#include "AppTestSupport.h"
#include "app/uKsefReconciliationHooks.h"
#include "ksef/inbox/ufrmKsefReconciliation.h"

namespace {

class KsefReconciliationWiringTest : public AppTest {};

TEST_F(KsefReconciliationWiringTest, JpkWindowGetsTheCheckAndTheWindow)
{
    // A company without KSeF settings: one warning about the downloads, no error, on the session's database.
    const TJpkKsefCheck check = CheckMonthWithKsef(Session.Database->UniConnection(), Session.Company.Id, 2026, 3, false);
    EXPECT_FALSE(check.HasErrors);
    EXPECT_EQ(check.Summary, QStringLiteral("Uzgodnienie z KSeF za 03.2026: błędy 0, ostrzeżenia 1, informacje 0."));

    // The window opens modally over the same database and closes with its button.
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmKsefReconciliation*>(QApplication::activeModalWidget());
        ASSERT_TRUE(form);
        shown = form->TitleText() + u'|' + form->StatusText();
        form->reject();
    });
    TfrmKsefReconciliation::Execute(&Session.Database->UniConnection(), Session.Company, 2026, 3, false);
    EXPECT_EQ(shown, QStringLiteral("Uzgodnienie z KSeF - 03.2026|Uzgodnienie z KSeF za 03.2026: błędy 0, ostrzeżenia 1, informacje 0."));
}

} // namespace
