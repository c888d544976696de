// Assets under construction in the running program: "Kartoteki" → "Majątek" → "Środki trwałe w budowie" opens
// the chosen company's investments as a tab that passes the frame's checks.

#include "AppTestSupport.h"
#include "assets/windows/uFixedAssetConstructionsForm.h"

#include <QPushButton>

namespace {

class FixedAssetConstructionsRibbonTest : public AppTest {};

TEST_F(FixedAssetConstructionsRibbonTest, TheInvestmentsOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QString::fromUtf8("Majątek")).contains(QString::fromUtf8("Środki trwałe w budowie")));
    ExpectTabFromRibbonPasses<TfrmFixedAssetConstructions>(QStringLiteral("FIXED_ASSET_CONSTRUCTIONS"),
                                                           QStringLiteral("FIXED_ASSET_CONSTRUCTIONS"));

    // The administrator changes the company's investments.
    Main->Documents()->Show(QStringLiteral("FIXED_ASSET_CONSTRUCTIONS"));
    auto* form = qobject_cast<TfrmFixedAssetConstructions*>(TAppMdi::FindWindow(QStringLiteral("FIXED_ASSET_CONSTRUCTIONS")));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->TitleText(), QString::fromUtf8("Środki trwałe w budowie"));
    EXPECT_EQ(form->Constructions().size(), 0);
    EXPECT_TRUE(form->SaveButton()->isEnabled());
}

} // namespace
