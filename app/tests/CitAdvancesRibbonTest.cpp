// The CIT advances on the "Podatki" tab, opened from the ribbon over the company's books.

#include "AppTestSupport.h"
#include "ledger/cit/uKrCitAdvancesForm.h"
#include "ledger/links/uKrLinkSetup.h"

TEST_F(AppTest, CitAdvancesOpenFromTheTaxesRibbonAndPassTheWindowChecks)
{
    SetUpBooksOfThisYear();
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("CIT")).contains(QStringLiteral("Zaliczki CIT")));
    ExpectTabFromRibbonPasses<TfrmKrCitAdvances>(QStringLiteral("KR_CIT_ADVANCES"), QStringLiteral("KR_CIT_ADVANCES"));

    // The books' year of today with its twelve months, the journal for the postings.
    Click(QStringLiteral("KR_CIT_ADVANCES"));
    auto* form = qobject_cast<TfrmKrCitAdvances*>(TAppMdi::FindWindow(QStringLiteral("KR_CIT_ADVANCES")));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->Year().Contains(Date()));
    EXPECT_EQ(form->Advances().size(), 12);
    EXPECT_TRUE(form->Posting());
    EXPECT_FALSE(form->StatusIsError()) << form->StatusText().toStdString();
    form->close();
    EXPECT_TRUE(Dialogs.isEmpty());
}
