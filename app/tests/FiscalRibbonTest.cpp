// The fiscal module in the running program: "Start" → "Sprzedaż" → "Kasa fiskalna" opens the company's
// reports, receipts and registers as a tab that passes the frame's checks; a clerk who may only look gets
// the window without adding or deleting.

#include "AppTestSupport.h"
#include "fiscal/windows/uFiscalForm.h"

#include "ui/testing/uAppWindowParts.h"

#include <QPushButton>

namespace {

class FiscalRibbonTest : public AppTest {};

TEST_F(FiscalRibbonTest, TheFiscalWindowOpensFromTheRibbon)
{
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Sprzedaż")).contains(QStringLiteral("Kasa fiskalna")));
    ExpectTabFromRibbonPasses<TfrmFiscal>(QStringLiteral("FISCAL"), QStringLiteral("FISCAL"), [this](TfrmFiscal* AForm) {
        EXPECT_TRUE(AForm->CanEdit());
        EXPECT_EQ(AForm->TitleText(), QStringLiteral("Kasa fiskalna"));
        EXPECT_TRUE(AForm->SummaryText().startsWith(QString::fromUtf8("Kartoteka kas fiskalnych jest pusta")));
    });
}

TEST_F(FiscalRibbonTest, AViewerGetsTheWindowReadOnly)
{
    Session.User = Clerk({{QStringLiteral("FISCAL"), TUserPermissions{upView}}});
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmFiscal>(QStringLiteral("FISCAL"), QStringLiteral("FISCAL"), [](TfrmFiscal* AForm) {
        EXPECT_FALSE(AForm->CanEdit());
        EXPECT_FALSE(WindowPart<QPushButton>(AForm, "Dodaj raport")->isEnabled());
        EXPECT_FALSE(WindowPart<QPushButton>(AForm, "Wydanie (WZ)...")->isVisible());
    });
}

} // namespace
