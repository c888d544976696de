// The status-bar panel of the receipts: its timer, its texts and the warnings it raises.

#include "UpoTestSupport.h"
#include "efiling/upo/uVerbilUpo.h"

#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace {

// Fields follow the argument order of FShowWarning, message before title.
struct TUpoShownWarning {
    QString Message;
    QString Title;
};

class VerbilUpoTest : public UpoTest {
protected:
    // Builds the panel with the test's clock and with warnings collected instead of shown. By
    // default the monitor asks in the foreground, so Check has its outcome before it returns; with
    // ABackground the outcome arrives through the event loop and the test must wait for it.
    std::unique_ptr<TVerbilUpo> Panel(QStatusBar* ABar, bool ABackground = false)
    {
        // The context is handed over by pointer, so a company or user set on it later is what the
        // panel sees at its next call.
        auto upo = std::make_unique<TVerbilUpo>(nullptr, ABar, [this] { return &Context; });
        upo->Monitor()->SetRunInBackground(ABackground);
        upo->SetClock([this] { return Now; });
        upo->FShowWarning = [this](const QString& AMessage, const QString& ATitle) { Warnings.push_back({AMessage, ATitle}); };
        return upo;
    }
    // Fires the timer's signal by name, since QTimer keeps it from being emitted from outside. The
    // direct connection runs the handler before Tick returns, with no wait for the 20 seconds or
    // the hour.
    static void Tick(TVerbilUpo& AUpo) { QMetaObject::invokeMethod(AUpo.Timer(), "timeout", Qt::DirectConnection); }

    // Dates count in days, so 1.0 / 24 is one hour. Morning lies about five hours before Now, well
    // short of the day after which a send is late.
    TDateTime Now = EncodeDateTime(2026, 3, 10, 14, 5, 0, 0);
    const TDateTime Morning = EncodeDateTime(2026, 3, 10, 9, 0, 0, 0);
    std::vector<TUpoShownWarning> Warnings;
};

TEST_F(VerbilUpoTest, TheTimerStartsAtTwentySecondsForACompanyAndUserThenRunsHourly)
{
    auto upo = Panel(nullptr);
    EXPECT_FALSE(upo->Timer()->isActive());
    EXPECT_EQ(upo->Timer()->interval(), 20000);

    upo->SessionChanged();
    EXPECT_TRUE(upo->Timer()->isActive());
    EXPECT_EQ(upo->Timer()->interval(), 20000);
    // Nothing is waiting in the stores, yet the first tick still moves the interval from 20
    // seconds to an hour.
    Tick(*upo);
    EXPECT_EQ(upo->Timer()->interval(), 3600000);

    // The same company and user leave the timer as it runs.
    upo->SessionChanged();
    EXPECT_TRUE(upo->Timer()->isActive());
    EXPECT_EQ(upo->Timer()->interval(), 3600000);

    upo->Stop();
    upo->SessionChanged();
    EXPECT_FALSE(upo->Timer()->isActive()) << "a stopped timer is not restarted for the same session";

    Context.SetCompany(OtherFirm);
    upo->SessionChanged();
    EXPECT_TRUE(upo->Timer()->isActive());
    EXPECT_EQ(upo->Timer()->interval(), 20000);

    Context.SetUser(UpoUser({upSend}, {upSend}, 8));
    // Brings the interval to an hour first. Without this tick it would still be 20000 from the
    // company change, and the check below could not tell a restart from no change.
    Tick(*upo);
    upo->SessionChanged();
    EXPECT_EQ(upo->Timer()->interval(), 20000) << "another user starts over";

    Context.SetUser(TUser());
    upo->SessionChanged();
    EXPECT_FALSE(upo->Timer()->isActive()) << "nobody signed in";
}

TEST_F(VerbilUpoTest, ThePanelShowsTheSendsStillWaitingAndTheReceiptsFetchedWithOrWithoutAStatusBar)
{
    for (bool withBar : {true, false}) {
        SCOPED_TRACE(withBar ? "with a status bar" : "without a status bar");
        // Both rounds share one fixture, so the second must start with empty stores and set its
        // answers again: the first round ends with REF-ST accepted.
        Cit->Returns.clear();
        Jpk->Files.clear();
        JpkSt->Files.clear();
        Context.SetCompany(Firm);
        AddReturn(4, QStringLiteral("REF-CIT"), Morning);
        AddJpk(2, QStringLiteral("REF-JPK"), Morning);
        AddJpkSt(3, QStringLiteral("REF-ST"), Morning);
        Submission->Answer(QStringLiteral("REF-CIT"), KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("Przyjęto"), QStringLiteral("<UPO/>")));
        Submission->Answer(QStringLiteral("REF-JPK"), KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("Przyjęto"), QStringLiteral("<UPO/>")));
        Submission->Answer(QStringLiteral("REF-ST"), KrSubmissionAnswer(kssInProgress, 300, QStringLiteral("Trwa weryfikacja")));
        // Declared before the panel object, so the bar is destroyed after it.
        QStatusBar bar;
        auto upo = Panel(withBar ? &bar : nullptr);
        EXPECT_EQ(upo->Panel() != nullptr, withBar);
        const QString waitingSt = QStringLiteral("JPK_ST_KR - złożenie - rok 2025 (wysyłka 10.03.2026 09:00)");

        upo->SessionChanged();
        // All three were sent at the same moment, so the order comes from the kind: CIT-8, then
        // JPK_KR_PD, then JPK_ST_KR.
        EXPECT_EQ(upo->StatusText(), QStringLiteral("Pobierz UPO: Złożenie zeznania CIT-8 (33) - rok 2025 (wysyłka 10.03.2026 09:00), "
                                                    "JPK_KR_PD - złożenie - rok 2025 (wysyłka 10.03.2026 09:00), ")
                                         + waitingSt);
        if (withBar) {
            EXPECT_FALSE(upo->Panel()->isHidden());
            EXPECT_EQ(upo->Panel()->text(), upo->StatusText());
        }

        // Two sends are accepted and leave their stores, while REF-ST stays in progress. The text
        // therefore holds both the waiting part and the note.
        ASSERT_TRUE(upo->Check());
        const QString fetched = QStringLiteral("UPO pobrane 14:05: Złożenie zeznania CIT-8 (33) - rok 2025, JPK_KR_PD - złożenie - rok 2025");
        EXPECT_EQ(upo->StatusText(), QStringLiteral("Pobierz UPO: ") + waitingSt + QStringLiteral(" - ") + fetched);

        // A run without receipts keeps the note; the last receipt leaves the note alone on the panel.
        ASSERT_TRUE(upo->Check());
        EXPECT_TRUE(upo->StatusText().endsWith(fetched));
        // Moves the clock from 14:05 to 15:05, so the new note can be told from the old one by its
        // time.
        Now += 1.0 / 24;
        Submission->Answer(QStringLiteral("REF-ST"), KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("Przyjęto"), QStringLiteral("<UPO/>")));
        ASSERT_TRUE(upo->Check());
        // The note is replaced, not extended: the two documents fetched at 14:05 are no longer
        // named.
        EXPECT_EQ(upo->StatusText(), QStringLiteral("UPO pobrane 15:05: JPK_ST_KR - złożenie - rok 2025"));
        if (withBar) {
            EXPECT_FALSE(upo->Panel()->isHidden());
        }

        // Another company: nothing waits there and the note belonged to the other one.
        Context.SetCompany(OtherFirm);
        upo->SessionChanged();
        EXPECT_EQ(upo->StatusText(), QString());
        if (withBar) {
            EXPECT_TRUE(upo->Panel()->isHidden());
        }
        // Neither a fetched receipt nor a wait of a few hours is a reason for a warning.
        EXPECT_TRUE(Warnings.empty());
        // Takes back the added hour, as Now is shared by both rounds and the second expects 14:05
        // again.
        Now -= 1.0 / 24;
    }
}

// Follows a rejection to its three traces: the warning, the log line written from the run's
// summary, and the file's removal from the waiting list.
TEST_F(VerbilUpoTest, ARejectedFileRaisesOneWarningNamingTheCompanyAndTheGatewaysReason)
{
    AddJpk(2, QStringLiteral("REF-JPK"), Morning);
    Submission->Answer(QStringLiteral("REF-JPK"), KrSubmissionAnswer(kssRejected, 401, QStringLiteral("Błąd weryfikacji semantycznej dokumentu")));
    auto upo = Panel(nullptr);
    upo->SessionChanged();
    ASSERT_TRUE(upo->Check());

    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0].Title, QStringLiteral("UPO ksiąg rachunkowych"));
    EXPECT_EQ(Warnings[0].Message, QStringLiteral("Bramka Ministerstwa Finansów odrzuciła dokumenty firmy Alfa:\r\n\r\n"
                                                  "JPK_KR_PD - złożenie - rok 2025: 401 - Błąd weryfikacji semantycznej dokumentu\r\n\r\n"
                                                  "Popraw dokument i wyślij go ponownie w jego oknie (Zeznanie CIT-8, JPK_KR_PD albo JPK_ST_KR)."));
    EXPECT_TRUE(LogText().contains(
        QStringLiteral("  odrzucone: JPK_KR_PD - złożenie - rok 2025 (REF-JPK) - 401 - Błąd weryfikacji semantycznej dokumentu")));
    // The store dropped the rejected file and no receipt was fetched, so there is neither a
    // reminder nor a note.
    EXPECT_EQ(upo->StatusText(), QString());
}

TEST_F(VerbilUpoTest, ASendWaitingMoreThanADayIsReportedOnceEvenAfterACompanyChangeAndBack)
{
    // At the first check this send is 2.0 days old and late, while the return below is 0.5 days
    // old and is not.
    AddJpkSt(3, QStringLiteral("REF-ST"), Now - 2.0);
    AddReturn(4, QStringLiteral("REF-CIT"), Now - 0.5);
    auto upo = Panel(nullptr);
    upo->SessionChanged();
    ASSERT_TRUE(upo->Check());

    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0].Title, QStringLiteral("UPO ksiąg rachunkowych"));
    EXPECT_EQ(Warnings[0].Message,
              QStringLiteral("Bramka Ministerstwa Finansów od ponad doby nie wydała UPO:\r\n\r\n"
                             "JPK_ST_KR - złożenie - rok 2025 (wysyłka 08.03.2026 14:05), numer referencyjny REF-ST\r\n\r\n"
                             "Program nadal sprawdza co godzinę. Jeśli stan się nie zmienia, sprawdź numer referencyjny w Krajowej "
                             "Informacji Skarbowej."));

    // Two more checks follow, one an hour later and one after switching company and back. REF-ST
    // is still late at both, so a second warning would mean that the panel had forgotten it.
    Now += 1.0 / 24;
    ASSERT_TRUE(upo->Check());
    Context.SetCompany(OtherFirm);
    upo->SessionChanged();
    Context.SetCompany(Firm);
    upo->SessionChanged();
    ASSERT_TRUE(upo->Check());
    EXPECT_EQ(Warnings.size(), 1u);

    // The CIT-8 return becomes late in its turn and is reported alone.
    Now += 0.6;
    ASSERT_TRUE(upo->Check());
    ASSERT_EQ(Warnings.size(), 2u);
    // Matching on into the closing paragraph shows that the return is the last document listed;
    // the next check rules out REF-ST before it.
    EXPECT_TRUE(Warnings[1].Message.contains(QStringLiteral("Złożenie zeznania CIT-8 (33) - rok 2025 (wysyłka 10.03.2026 02:05), numer "
                                                            "referencyjny REF-CIT\r\n\r\nProgram")));
    EXPECT_FALSE(Warnings[1].Message.contains(QStringLiteral("REF-ST")));
}

TEST_F(VerbilUpoTest, AnOutcomeArrivingAfterTheCompanyWasChangedShowsNothing)
{
    // Rejected and three days old, so it would raise a warning if its company were still the
    // current one.
    AddJpk(2, QStringLiteral("REF-JPK"), Now - 3.0);
    Submission->Answer(QStringLiteral("REF-JPK"), KrSubmissionAnswer(kssRejected, 401, QStringLiteral("Dokument odrzucony")));
    Submission->Hold();
    QStatusBar bar;
    auto upo = Panel(&bar, true);
    upo->SessionChanged();
    ASSERT_TRUE(upo->Check());
    // The company may change only once the question is under way. Otherwise the test could pass
    // without an outcome arriving late.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Submission->Asked().size() == 1; }, 5000));

    Context.SetCompany(OtherFirm);
    upo->SessionChanged();
    // Released after the panel has taken up the other company, so the outcome still names the
    // first one.
    Submission->Release();
    ASSERT_TRUE(WaitForRuns(upo->Monitor()->Guard()));

    // The monitor stored the answer; the panel of the other company says nothing about it.
    EXPECT_EQ(Jpk->Calls.size(), 1u);
    EXPECT_TRUE(Warnings.empty());
    EXPECT_EQ(upo->StatusText(), QString());
    EXPECT_TRUE(upo->Panel()->isHidden());
}

TEST_F(VerbilUpoTest, AFailingCheckIsLoggedAndTheTimerGoesOn)
{
    AddReturn(4, QStringLiteral("REF-CIT"), Morning);
    auto upo = Panel(nullptr);
    // The exception leaves the monitor's Finish and, in a foreground run, reaches the panel's
    // Check, which has to log it, return false and keep the timer running.
    upo->Monitor()->SetOnDone([](const TKrUpoOutcome&) { throw EKrError(QStringLiteral("Okno zostało zamknięte.")); });
    upo->SessionChanged();
    EXPECT_FALSE(upo->Check());
    EXPECT_TRUE(upo->Timer()->isActive());
    EXPECT_TRUE(LogText().contains(QStringLiteral("[OSTRZEŻENIE] UPO ksiąg: Okno zostało zamknięte.")));
}

} // namespace
