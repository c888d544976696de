// Alt letters in the running program: the buttons, fields and tabs of the windows a user works in by keyboard
// answer to Alt, each with a letter of its own, in the tab and undocked alike.

#include "AppTestSupport.h"
#include "assets/windows/uVehicleMileageForm.h"
#include "finance/cash/uCashDeskDocumentsForm.h"
#include "finance/settlements/uSettlementsForm.h"
#include "ui/testing/uAppWindowChecks.h"

namespace {

// Clicks a ribbon item, takes the window it opened and runs the same two checks on it twice, first
// as a tab and then undocked, before closing it. The test passes three windows through that one
// helper in turn, over a single main window and session from the fixture.
class AltLettersTest : public AppTest {
protected:
    // AKey serves both as the ribbon item's key and as the key the tab is found under, so it suits
    // only windows where the two are equal.
    template <class TForm>
    void ExpectLetters(const QString& AKey, const QStringList& AWanted)
    {
        SCOPED_TRACE(AKey.toStdString());
        Click(AKey);
        auto* form = qobject_cast<TForm*>(TAppMdi::FindWindow(AKey));
        // Also fails when the window found is of another class than TForm. It ends only this
        // helper, so the test still goes on to the next window.
        ASSERT_TRUE(form);
        QTest::qWait(20);
        EXPECT_EQ(CaptionsWithoutLetter(form, AWanted), QStringList()) << "in the tab";
        EXPECT_EQ(AcceleratorFaults(form), QStringList()) << "in the tab";
        ASSERT_TRUE(TAppMdi::Undock(form));
        QTest::qWait(20);
        EXPECT_EQ(CaptionsWithoutLetter(form, AWanted), QStringList()) << "undocked";
        EXPECT_EQ(AcceleratorFaults(form), QStringList()) << "undocked";
        form->close();
        // Events run while this waits, up to two seconds, for the key to be free again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !TAppMdi::FindWindow(AKey); }, 2000));
    }
};

TEST_F(AltLettersTest, TheWindowsOfTheDaysWorkGiveEveryButtonALetter)
{
    // Must come first, since Click reads the ribbon through Main, which is null until then.
    OpenMain();
    ExpectLetters<TfrmCashDocuments>(QStringLiteral("CASH_DOCUMENTS"),
                                     {QStringLiteral("Dodaj KP"), QStringLiteral("Dodaj KW"), QStringLiteral("Edytuj"), QStringLiteral("Usuń"),
                                      QStringLiteral("Drukuj"), QStringLiteral("Raporty kasowe"), QStringLiteral("Kasy")});
    ExpectLetters<TfrmSettlements>(QStringLiteral("DOCUMENT_SETTLEMENTS"),
                                   {QStringLiteral("Drukuj"), QStringLiteral("Zapłata"), QStringLiteral("Odsetki"), QStringLiteral("Przelew"),
                                    QStringLiteral("Nota odsetkowa"), QStringLiteral("Wezwanie do zapłaty"), QStringLiteral("Rozlicz wzajemnie")});
    ExpectLetters<TfrmVehicleMileage>(QStringLiteral("VEHICLE_MILEAGE"),
                                      {QStringLiteral("Drukuj"), QStringLiteral("Dodaj wpis"), QStringLiteral("Zmień"), QStringLiteral("Usuń"),
                                       QStringLiteral("Wpisy wykorzystania"), QStringLiteral("Stany licznika")});
}

} // namespace
