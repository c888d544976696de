// The window "Faktury z KSeF" from its ribbon item: refused for a company without KSeF settings, opened as a tab
// once an environment is chosen.

#include "AppTestSupport.h"
#include "ksef/inbox/ufrmKsefInbox.h"
#include "ksef/uKsefSettingsRepository.h"

namespace {

class KsefInboxRibbonTest : public AppTest {};

TEST_F(KsefInboxRibbonTest, OpensOnceTheCompanyHasAKsefEnvironment)
{
    OpenMain();
    Click(QStringLiteral("KSEF_INBOX"));
    EXPECT_FALSE(TAppMdi::FindWindow(QStringLiteral("KSEF_INBOX")));
    ASSERT_FALSE(Dialogs.isEmpty());
    EXPECT_EQ(Dialogs.last().Message,
              QStringLiteral("KSeF nie jest skonfigurowany dla tej firmy - wybierz środowisko i dane dostępowe w oknie „Ustawienia KSeF” (Start → "
                             "KSeF)."));

    TKsefSettingsRepository settings(&Session.Database->UniConnection());
    settings.SetEnvironment(Session.Company.Id, TKsefEnvironment::keProduction, QStringLiteral("Admin"));
    ExpectTabFromRibbonPasses<TfrmKsefInbox>(QStringLiteral("KSEF_INBOX"), QStringLiteral("KSEF_INBOX"));
}

} // namespace
