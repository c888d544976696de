/*
 * Replaces the application dialog with a handler that records the options it gets and answers
 * dbNo, then checks that AskRestoreDraft built the expected question and returned that answer
 * unchanged.
 */
#include "ui/drafts/uDraftRestoreDialog.h"

#include "platform/rtl/DateTime.h"
#include "ui/uAppDialogs.h"

#include <gtest/gtest.h>

TEST(DraftRestoreDialog, NamesTheDocumentTheTimeAndTheStationAndPassesTheAnswerOn)
{
    TAppDialogOptions shown;
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        shown = AOptions;
        return ButtonModalResult(TAppDialogButton::dbNo);
    });
    TDocumentDraftInfo info;
    // Appears in the message as 05.03.2026 14:07, day first and without the seconds.
    info.Modified = EncodeDateTime(2026, 3, 5, 14, 7, 0, 0);
    info.Station = QStringLiteral("BIURO-2");
    const int answer = AskRestoreDraft(QStringLiteral("Faktura"), info);
    // The handler captures the local variable shown by reference, so it has to be removed before
    // this test returns.
    SetAppDialogHandler(nullptr);

    EXPECT_EQ(answer, ButtonModalResult(TAppDialogButton::dbNo));
    EXPECT_TRUE(shown.Message.startsWith(QStringLiteral("Faktura ma niezakończoną edycję z 05.03.2026 14:07")))
        << shown.Message.toStdString();
    EXPECT_TRUE(shown.Message.endsWith(QStringLiteral("(stanowisko BIURO-2). Przywrócić wprowadzone wtedy zmiany?")));
    EXPECT_EQ(shown.EffectiveTitle(), QStringLiteral("Niezakończona edycja"));
    EXPECT_EQ(shown.EffectiveDefaultButton(), TAppDialogButton::dbYes);
    EXPECT_EQ(shown.EffectiveCaption(TAppDialogButton::dbYes), QStringLiteral("Przywróć zmiany"));
    EXPECT_EQ(shown.EffectiveCaption(TAppDialogButton::dbNo), QStringLiteral("Zacznij od nowa"));
    EXPECT_EQ(shown.EffectiveButtons().size(), 3u);
}
