// The correction tasks in the running program: "Podatki" → "Korekty" → "Korekty do zrobienia" opens the
// company's list as a tab that passes the frame's checks; a viewer gets it read-only, and without a company
// the hub says why.

#include "AppTestSupport.h"
#include "corrections/windows/uCorrectionsForm.h"

#include "ui/testing/uAppWindowParts.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Opens the corrections list twice through the ribbon helper, first with the fixture's own user
// and then with a clerk, and compares what each may press. The rights come from the session, so a
// test changes the session before the main window is built. The refusal without a company is read
// from the dialogs the fixture collects, not from a window.
class CorrectionsRibbonTest : public AppTest {};

TEST_F(CorrectionsRibbonTest, TheListOpensFromTheRibbonForAnAdministrator)
{
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Korekty")).contains(QStringLiteral("Korekty do zrobienia")));
    ExpectTabFromRibbonPasses<TfrmCorrections>(QStringLiteral("CORRECTIONS"), QStringLiteral("CORRECTIONS"), [](TfrmCorrections* AForm) {
        EXPECT_TRUE(AForm->CanEdit());
        EXPECT_TRUE(WindowPart<QPushButton>(AForm, QStringLiteral("Wykonaj korekty..."))->isVisible());
        EXPECT_EQ(AForm->TitleText(), QStringLiteral("Korekty do zrobienia"));
        EXPECT_EQ(WindowPart<QLabel>(AForm, QStringLiteral("lblSummary"))->text(), QStringLiteral("Brak korekt do zrobienia."));
        EXPECT_TRUE(WindowPart<QPushButton>(AForm, QString::fromUtf8("Otwórz dokument"))->isVisible());
    });
}

TEST_F(CorrectionsRibbonTest, AViewerGetsTheListReadOnlyAndNoCompanyIsRefused)
{
    // Set before OpenMain, so that the window is built for the clerk. Only upView is granted,
    // which leaves CanEdit false and both action buttons hidden.
    Session.User = Clerk({{QStringLiteral("CORRECTIONS"), TUserPermissions{upView}}});
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmCorrections>(QStringLiteral("CORRECTIONS"), QStringLiteral("CORRECTIONS"), [](TfrmCorrections* AForm) {
        EXPECT_FALSE(AForm->CanEdit());
        EXPECT_EQ(AForm->StatusText(), QString::fromUtf8("Tylko podgląd - oznaczanie wpisów i automat korekt wymagają prawa zmian w firmie."));
        EXPECT_FALSE(WindowPart<QPushButton>(AForm, QString::fromUtf8("Oznacz jako zrobione..."))->isVisible());
        EXPECT_FALSE(WindowPart<QPushButton>(AForm, QString::fromUtf8("Wykonaj korekty..."))->isVisible());
    });

    // A copy loses its company while Session itself stays whole; the hub alone is told of the
    // change.
    TVerbilSession none = Session;
    none.Company = TCompany();
    Main->Documents()->SetSession(none);
    // Emptied so that the messages gathered below come from this Show alone.
    Dialogs.clear();
    Main->Documents()->Show(QStringLiteral("CORRECTIONS"));
    QStringList messages;
    for (const TAppDialogOptions& d : Dialogs)
        if (d.Title == QStringLiteral("Korekty do zrobienia"))
            messages << d.Message;
    EXPECT_EQ(messages, QStringList{QString::fromUtf8("Wybierz firmę - lista „Korekty do zrobienia” dotyczy wybranej firmy.")});
}

} // namespace
