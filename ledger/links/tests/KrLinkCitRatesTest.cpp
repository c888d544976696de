/*
 * Links the ledger modules into a session and reads the CIT standard rate at each stage: 19 before
 * linking, 19 while the session has no indicators, 23 once its service reads the saved value, and
 * 19 again after unlinking. The hooks and registrations are global and outlive a test, so the
 * fixture's destructor clears them even when an assertion ends the body early.
 */
#include "ledger/links/testing/KrLinkTestSupport.h"

#include "ledger/cit/uKrCitIndicatorRates.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "refdata/indicators/uIndicatorService.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilDocuments.h"
#include "shell/uVerbilMainForm.h"

namespace {

class KrLinkCitRatesTest : public KrLinkTest {
protected:
    ~KrLinkCitRatesTest() override
    {
        ClearCitRateSource();
        VerbilModules() = TVerbilModuleHooks();
        VerbilMainHooks() = TVerbilMainHooks();
        VerbilRibbonBuilders().clear();
        ClearDocumentRegistrations();
    }
};

} // namespace

TEST_F(KrLinkCitRatesTest, LinkingTheModulesReadsTheCitRatesFromTheSessionsIndicators)
{
    auto repository = std::make_shared<TIndicatorRepository>(&Db.Connection());
    repository->CreateSchema();
    TIndicatorValue standard;
    standard.Code = KrCitIndicatorStandard;
    standard.ValidFrom = EncodeDate(2025, 1, 1);
    standard.Value = Currency::FromInt(23);
    ASSERT_EQ(repository->SaveCatalogValues({standard}), 1);

    RegisterLedgerLinks();
    TVerbilSession session;
    const TDateTime day = EncodeDate(2025, 6, 1);
    EXPECT_EQ(KrCitRatesAt(day).Standard, 19);
    VerbilModules().RegisterLinks(session);
    // Linked before the session has its indicators: the defaults, then the indicator once it is there.
    EXPECT_EQ(KrCitRatesAt(day).Standard, 19);
    session.IndicatorRepository = repository;
    session.Indicators = std::make_shared<TIndicatorService>(repository.get());
    EXPECT_EQ(KrCitRatesAt(day).Standard, 23);
    // Only the standard rate has a saved value, so the reduced one still comes out as 9 although
    // the indicators are now read.
    EXPECT_EQ(KrCitRatesAt(day).Reduced, 9);
    VerbilModules().UnregisterLinks(session);
    EXPECT_EQ(KrCitRatesAt(day).Standard, 19);
    UnregisterLedgerLinks();
}
