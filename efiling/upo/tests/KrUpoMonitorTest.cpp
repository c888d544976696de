// The collector of official receipts: what it lists, what it asks, what it stores and logs, in the
// foreground and on its own thread.

#include "UpoTestSupport.h"
#include "platform/testing/TestEnvironment.h"
#include "efiling/upo/uKrLinkUpoMonitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

namespace {

// Each test fills the fixture's stores with sent documents, sets by reference what Submission
// answers, lets a monitor list or ask, and then reads what that left behind: the calls each store
// received, the company ids in the Refreshed lists and the log text. The tests on the contexts'
// own stores put a real store in place of a fake one first.
class KrUpoMonitorTest : public UpoTest {
protected:
    // Runs in the foreground unless told otherwise, so that Check has finished and its results can
    // be compared as soon as it returns. The monitor reaches Context through a callback holding
    // this fixture, so it must not outlive the test.
    std::unique_ptr<TKrUpoMonitor> Monitor(bool ABackground = false)
    {
        auto monitor = std::make_unique<TKrUpoMonitor>([this] { return &Context; });
        monitor->SetRunInBackground(ABackground);
        return monitor;
    }
    // Keeps the order of the items, so one comparison checks both which sends are there and how
    // they are sorted.
    static QStringList References(const std::vector<TKrUpoItem>& AItems)
    {
        QStringList refs;
        for (const TKrUpoItem& item : AItems) refs << item.Reference;
        return refs;
    }
    // Half an hour apart. Pending sorts by send time, so a document added with Morning is listed
    // and asked about before one added with Later.
    const TDateTime Morning = EncodeDateTime(2026, 3, 10, 9, 0, 0, 0);
    const TDateTime Later = EncodeDateTime(2026, 3, 10, 9, 30, 0, 0);
};

TEST_F(KrUpoMonitorTest, TheContextsOwnJpkStoreListsItsSentFileAndStoresTheReceipt)
{
    // From here the monitor and the test work on the same store: the monitor through the context,
    // the test through JpkStore(). The schema has to exist before the file can be saved.
    Context.SetJpk(Context.SharedJpkStore());
    TKrJpkRepository& store = Context.JpkStore();
    store.CreateSchema();
    TKrJpkFile file = TKrJpkFile::New(0, Year.Id, Year.DateFrom, Year.DateTo);
    file.Xml = QStringLiteral("<JPK/>");
    store.SaveFile(file, QStringLiteral("ewa"));
    // The file must be saved first, because its Id is the key here. The production gateway matters
    // too: a send to the test gateway would not be listed.
    store.SetFileSent(file.Id, QStringLiteral("REF-KR"), Morning, QStringLiteral("ewa"), kgwProduction, ksmAuthData);
    Submission->Answer(QStringLiteral("REF-KR"), KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("Przyjęto"), QStringLiteral("<UPO/>")));
    auto monitor = Monitor();
    EXPECT_EQ(References(monitor->Pending()), QStringList{QStringLiteral("REF-KR")});
    TKrUpoOutcome outcome;
    ASSERT_TRUE(monitor->Check([&](const TKrUpoOutcome& AOutcome) { outcome = AOutcome; }));
    ASSERT_EQ(outcome.Accepted.size(), 1u);
    EXPECT_EQ(outcome.Accepted[0].Title, QStringLiteral("JPK_KR_PD - złożenie - rok 2025"));
    TKrJpkFile stored;
    ASSERT_TRUE(store.FindFile(file.Id, stored));
    EXPECT_EQ(stored.State, kjsAccepted);
    EXPECT_EQ(stored.Upo, QStringLiteral("<UPO/>"));
    // The stored message joins code and description: 200 and "Przyjęto" become "200 - Przyjęto".
    EXPECT_EQ(stored.StatusMessage, QStringLiteral("200 - Przyjęto"));
    // The accepted state takes the file off the list, so a further check would not ask about it
    // again.
    EXPECT_TRUE(monitor->Pending().empty());
}

TEST_F(KrUpoMonitorTest, TheContextsOwnJpkStStoreListsTheCompanysSentFile)
{
    Context.SetJpkSt(Context.SharedJpkStStore());
    TKrJpkStRepository& store = Context.JpkStStore();
    store.CreateSchema();
    TKrJpkFile file = TKrJpkFile::New(0, Year.Id, Year.DateFrom, Year.DateTo);
    file.Xml = QStringLiteral("<JPK/>");
    store.SaveFile(file, QStringLiteral("ewa"));
    store.SetFileSent(file.Id, QStringLiteral("REF-ST"), Morning, QStringLiteral("ewa"), kgwProduction, ksmAuthData);
    // The fixture's other stores are empty in this test, so the one item can only come from the
    // context's JPK_ST store.
    const std::vector<TKrUpoItem> items = Monitor()->Pending();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Kind, kukJpkSt);
    EXPECT_EQ(items[0].Reference, QStringLiteral("REF-ST"));
    EXPECT_EQ(items[0].Title, QStringLiteral("JPK_ST_KR - złożenie - rok 2025"));
}

TEST_F(KrUpoMonitorTest, ARunStoresEveryAnswerThroughItsStoreLogsTheNewsAndRefreshesTheCompanysWindows)
{
    AddReturn(4, QStringLiteral("REF-CIT"), Morning);
    AddJpk(2, QStringLiteral("REF-JPK"), Later);
    // Only REF-CIT gets an answer here. The question about REF-JPK comes back as still in progress
    // with code 300, which is checked below.
    Submission->Answer(QStringLiteral("REF-CIT"), KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("Przyjęto"), QStringLiteral("<UPO/>")));
    auto monitor = Monitor();
    QStringList calls;
    monitor->SetOnDone([&](const TKrUpoOutcome&) { calls << QStringLiteral("OnDone"); });

    TKrUpoOutcome outcome;
    ASSERT_TRUE(monitor->Check([&](const TKrUpoOutcome& AOutcome) {
        outcome = AOutcome;
        calls << QStringLiteral("AOnDone");
    }));

    // The callback given to Check runs before the standing OnDone handler, and in the foreground
    // both have run by the time Check returns.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("AOnDone"), QStringLiteral("OnDone")}));
    // Each question is recorded as form, reference and gateway. The return sent at 9:00 is asked
    // about before the file sent at 9:30.
    EXPECT_EQ(Submission->Asked(), (QStringList{QStringLiteral("CIT-8|REF-CIT|PROD"), QStringLiteral("JPK_KR_PD|REF-JPK|PROD")}));
    EXPECT_EQ(outcome.CompanyId, Firm.Id);
    EXPECT_EQ(outcome.Checked, 2);
    ASSERT_EQ(outcome.Accepted.size(), 1u);
    EXPECT_EQ(outcome.Accepted[0].Title, QStringLiteral("Złożenie zeznania CIT-8 (33) - rok 2025"));
    EXPECT_EQ(outcome.Accepted[0].StatusMessage, QStringLiteral("200 - Przyjęto"));
    ASSERT_EQ(outcome.Pending.size(), 1u);
    EXPECT_EQ(outcome.Pending[0].Title, QStringLiteral("JPK_KR_PD - złożenie - rok 2025"));
    EXPECT_EQ(outcome.Pending[0].StatusCode, 300);
    // The file had no status before: its first answer is a change.
    EXPECT_EQ(outcome.Updated, 1);
    EXPECT_TRUE(outcome.Rejected.empty());
    EXPECT_TRUE(outcome.Errors.isEmpty());
    EXPECT_EQ(monitor->LastOutcome().Checked, 2);

    ASSERT_EQ(Cit->Calls.size(), 1u);
    EXPECT_EQ(Cit->Calls[0].Id, 4);
    EXPECT_EQ(Cit->Calls[0].Result.Upo, QStringLiteral("<UPO/>"));
    // The store is given the user's full name with the login in brackets, not the login alone.
    EXPECT_EQ(Cit->Calls[0].UserName, QStringLiteral("Ewa Nowak (ewa)"));
    ASSERT_EQ(Jpk->Calls.size(), 1u);
    EXPECT_EQ(Jpk->Calls[0].Id, 2);
    EXPECT_TRUE(JpkSt->Calls.empty());
    EXPECT_EQ(CitRefreshed, QList<qint32>{Firm.Id});
    EXPECT_EQ(JpkRefreshed, QList<qint32>{Firm.Id});
    // The JPK_ST windows are refreshed although no JPK_ST file was sent: once a run brings news,
    // the three kinds of window are refreshed for the company together.
    EXPECT_EQ(JpkStRefreshed, QList<qint32>{Firm.Id});

    // An accepted send gets a line of its own with title and reference; the one in progress shows
    // up only in the count. The lines are joined with CR LF, which the log entry below has to
    // write out.
    EXPECT_EQ(UpoOutcomeSummary(outcome),
              QStringLiteral("UPO ksiąg: sprawdzono 2, przyjęte 1, odrzucone 0, w toku 1\r\n"
                             "  przyjęte: Złożenie zeznania CIT-8 (33) - rok 2025 (REF-CIT)"));
    // The log keeps an entry on one line, its line breaks written out.
    EXPECT_TRUE(LogText().contains(QStringLiteral("[INFORMACJA] UPO ksiąg: sprawdzono 2, przyjęte 1, odrzucone 0, w toku 1\\r\\n"
                                                  "  przyjęte: Złożenie zeznania CIT-8 (33) - rok 2025 (REF-CIT)")))
        << LogText().toStdString();
}

TEST_F(KrUpoMonitorTest, ARunWhoseQuestionsAllFailStoresNothingLogsAWarningAndRefreshesNothing)
{
    AddReturn(4, QStringLiteral("REF-CIT"), Morning);
    AddJpk(2, QStringLiteral("REF-JPK"), Later);
    // Two ways to fail: an answer that carries an error with code 0, and a question that fails
    // outright. Both must end as "title: message" in Errors.
    Submission->Answer(QStringLiteral("REF-CIT"), KrSubmissionError(QStringLiteral("Brak połączenia z bramką."), 0));
    Submission->Fail(QStringLiteral("REF-JPK"), QStringLiteral("Przekroczono czas oczekiwania na odpowiedź."));
    auto monitor = Monitor();

    ASSERT_TRUE(monitor->Check());
    const TKrUpoOutcome& outcome = monitor->LastOutcome();
    // A question without a usable answer does not count as checked, and its item stays pending so
    // that a later run can ask again.
    EXPECT_EQ(outcome.Checked, 0);
    EXPECT_EQ(References(outcome.Pending), (QStringList{QStringLiteral("REF-CIT"), QStringLiteral("REF-JPK")}));
    EXPECT_EQ(outcome.Errors, (QStringList{QStringLiteral("Złożenie zeznania CIT-8 (33) - rok 2025: Brak połączenia z bramką."),
                                           QStringLiteral("JPK_KR_PD - złożenie - rok 2025: Przekroczono czas oczekiwania na odpowiedź.")}));
    EXPECT_TRUE(Cit->Calls.empty());
    EXPECT_TRUE(Jpk->Calls.empty());
    EXPECT_TRUE(CitRefreshed.isEmpty() && JpkRefreshed.isEmpty() && JpkStRefreshed.isEmpty());
    // The errors make the entry a warning. The expected text stops in the middle of the last
    // message, since a matching beginning is enough here.
    EXPECT_TRUE(LogText().contains(QStringLiteral("[OSTRZEŻENIE] UPO ksiąg: sprawdzono 0, przyjęte 0, odrzucone 0, w toku 2\\r\\n"
                                                  "  błąd: Złożenie zeznania CIT-8 (33) - rok 2025: Brak połączenia z bramką.\\r\\n"
                                                  "  błąd: JPK_KR_PD - złożenie - rok 2025: Przekroczono")))
        << LogText().toStdString();
}

TEST_F(KrUpoMonitorTest, AStoreThatFailsLeavesItsItemPendingWhileTheOthersAreStored)
{
    AddJpk(2, QStringLiteral("REF-JPK"), Morning);
    AddJpkSt(3, QStringLiteral("REF-ST"), Later);
    Submission->Answer(QStringLiteral("REF-JPK"), KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("Przyjęto"), QStringLiteral("<UPO/>")));
    Submission->Answer(QStringLiteral("REF-ST"), KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("Przyjęto"), QStringLiteral("<UPO/>")));
    // The key is the document's Id. The failing file was sent first, so the JPK_ST file is stored
    // only if the run carries on after the failure.
    Jpk->ApplyFailures.insert(2, QStringLiteral("Plik przyjęty wymaga UPO."));
    auto monitor = Monitor();

    ASSERT_TRUE(monitor->Check());
    const TKrUpoOutcome& outcome = monitor->LastOutcome();
    // Checked counts answers received, whether or not they could be stored: 2 checked, of which 1
    // is accepted and 1 goes back to pending with the store's message in Errors.
    EXPECT_EQ(outcome.Checked, 2);
    EXPECT_EQ(References(outcome.Pending), QStringList{QStringLiteral("REF-JPK")});
    EXPECT_EQ(References(outcome.Accepted), QStringList{QStringLiteral("REF-ST")});
    EXPECT_EQ(outcome.Errors, QStringList{QStringLiteral("JPK_KR_PD - złożenie - rok 2025: Plik przyjęty wymaga UPO.")});
    EXPECT_EQ(JpkSt->Calls.size(), 1u);
    EXPECT_TRUE(LogText().contains(QStringLiteral("[OSTRZEŻENIE] UPO ksiąg: sprawdzono 2, przyjęte 1, odrzucone 0, w toku 1")));
}

TEST_F(KrUpoMonitorTest, AnItemStillInProgressCountsAsUpdatedOnlyWhenItsCodeOrTextChanged)
{
    // The first row expects 0, so the return made by AddReturn already carries code 300 and this
    // text. The last row comes back as kssSent instead of kssInProgress and must still be kept as
    // pending.
    struct Case {
        const char* Name;
        TKrSubmissionResult Answer;
        int Updated;
    } cases[] = {
        {"same code and text", KrSubmissionAnswer(kssInProgress, 300, QStringLiteral("Trwa weryfikacja")), 0},
        {"another code", KrSubmissionAnswer(kssInProgress, 302, QStringLiteral("Trwa weryfikacja")), 1},
        {"another text", KrSubmissionAnswer(kssSent, 300, QStringLiteral("Dokument w kolejce")), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one fixture. Without clearing, returns and refreshes of earlier cases
        // would add up and the sizes below would no longer be the 0 or 1 of this case.
        Cit->Returns.clear();
        CitRefreshed.clear();
        AddReturn(4, QStringLiteral("REF-CIT"), Morning);
        Submission->Answer(QStringLiteral("REF-CIT"), c.Answer);
        auto monitor = Monitor();
        ASSERT_TRUE(monitor->Check());
        EXPECT_EQ(monitor->LastOutcome().Checked, 1);
        EXPECT_EQ(monitor->LastOutcome().Pending.size(), 1u);
        EXPECT_EQ(monitor->LastOutcome().Updated, c.Updated);
        // Only a change is worth refreshing the windows for.
        EXPECT_EQ(CitRefreshed.size(), c.Updated);
    }
    // No accepted, rejected or failed item: nothing is logged.
    EXPECT_FALSE(LogText().contains(QStringLiteral("UPO ksiąg")));
}

TEST_F(KrUpoMonitorTest, PendingSendsComeOldestFirstAndAtEqualTimesCitThenJpkKrThenJpkStByAscendingId)
{
    // The previous afternoon, which must put ST-9 first despite its kind and its high Id. Of the
    // four sends at the same time, ST-1 comes last although its Id is the lowest, because kind is
    // compared before Id. KR-3 is added before KR-2, so plain insertion order would fail.
    const TDateTime earlier = EncodeDateTime(2026, 3, 9, 16, 0, 0, 0);
    AddJpkSt(1, QStringLiteral("ST-1"), Morning);
    AddJpk(3, QStringLiteral("KR-3"), Morning);
    AddJpk(2, QStringLiteral("KR-2"), Morning);
    AddReturn(5, QStringLiteral("CIT-5"), Morning);
    AddJpkSt(9, QStringLiteral("ST-9"), earlier);
    AddReturn(6, QStringLiteral("CIT-6"), Later);
    auto monitor = Monitor();
    EXPECT_EQ(References(monitor->Pending()),
              (QStringList{QStringLiteral("ST-9"), QStringLiteral("CIT-5"), QStringLiteral("KR-2"), QStringLiteral("KR-3"),
                           QStringLiteral("ST-1"), QStringLiteral("CIT-6")}));
}

TEST_F(KrUpoMonitorTest, OnlySendsTheUserMaySendAreListedAndNeverThoseOfTheTestGateway)
{
    AddReturn(5, QStringLiteral("CIT-5"), Morning);
    AddJpk(2, QStringLiteral("KR-2"), Morning);
    AddJpkSt(1, QStringLiteral("ST-1"), Morning);
    AddJpk(7, QStringLiteral("KR-TEST"), Later);
    // The file is changed to the test gateway after it was added. It is missing even in the first
    // case below, where the user has both send rights, so the gateway alone keeps it out.
    Jpk->Files.back().Gateway = kgwTest;

    // The send right decides by itself: upSend without upView is enough, and the other five rights
    // without it list nothing. The JPK right covers both JPK_KR_PD and JPK_ST_KR, while CIT-8 has
    // its own.
    struct Case {
        const char* Name;
        TUserPermissions Cit;
        TUserPermissions Jpk;
        QStringList Expected;
    } cases[] = {
        {"both sends", {upView, upSend}, {upView, upSend}, {QStringLiteral("CIT-5"), QStringLiteral("KR-2"), QStringLiteral("ST-1")}},
        {"no CIT send", {upView, upAdd, upEdit, upDelete, upPrint}, {upSend}, {QStringLiteral("KR-2"), QStringLiteral("ST-1")}},
        {"no JPK send", {upSend}, {upView, upAdd, upEdit, upDelete, upPrint}, {QStringLiteral("CIT-5")}},
        {"no rights", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Context.SetUser(UpoUser(c.Cit, c.Jpk));
        EXPECT_EQ(References(Monitor()->Pending()), c.Expected);
    }

    // Asking for the test gateway does not make it available.
    Context.SetUser(UpoUser({upSend}, {upSend}));
    // The user had to be set again above, because the last case left one without rights and Check
    // would then have found nothing to ask.
    auto monitor = Monitor();
    monitor->SetIncludeTestGateway(true);
    ASSERT_TRUE(monitor->Check());
    EXPECT_FALSE(Submission->Asked().join(u',').contains(QStringLiteral("KR-TEST")));
    // Looks at the flag the store was called with: the monitor drops the wish for test sends
    // before it reads the store, instead of filtering them out afterwards.
    EXPECT_FALSE(Jpk->AskedIncludeTest.contains(true));

    // A store its module has not registered lists nothing.
    Context.SetJpkSt(nullptr);
    // With two stores unset, the remaining one must still be listed; a null store is skipped and
    // does not end the listing.
    Context.SetCit(nullptr);
    EXPECT_EQ(References(Monitor()->Pending()), QStringList{QStringLiteral("KR-2")});
}

TEST_F(KrUpoMonitorTest, WithNothingPendingOrNoBooksACheckDoesNothingAtAll)
{
    auto monitor = Monitor();
    int done = 0;
    monitor->SetOnDone([&](const TKrUpoOutcome&) { ++done; });
    // False means that no run was started, so neither this callback nor OnDone may be called. Both
    // raise the same counter, which is compared with 0 at the end.
    EXPECT_FALSE(monitor->Check([&](const TKrUpoOutcome&) { ++done; }));

    // Sends of another company are not this company's.
    AddReturn(5, QStringLiteral("CIT-5"), Morning);
    // The return above belongs to Firm. With the context switched to another company it must be
    // neither listed nor asked about.
    Context.SetCompany(OtherFirm);
    EXPECT_FALSE(monitor->Check());

    // A null context stands for no open books. Both Pending and Check have to cope with it, since
    // the callback may return null at the time of the call.
    TKrUpoMonitor withoutBooks([] { return nullptr; });
    withoutBooks.SetRunInBackground(false);
    EXPECT_TRUE(withoutBooks.Pending().empty());
    EXPECT_FALSE(withoutBooks.Check());

    EXPECT_EQ(done, 0);
    EXPECT_TRUE(Submission->Asked().isEmpty());
    EXPECT_TRUE(CitRefreshed.isEmpty() && JpkRefreshed.isEmpty() && JpkStRefreshed.isEmpty());
    EXPECT_EQ(LogText(), QString());
}

TEST_F(KrUpoMonitorTest, AListThatCannotBeReadIsLoggedAndACheckDeliversItAsTheRunsOnlyError)
{
    AddReturn(5, QStringLiteral("CIT-5"), Morning);
    // Only the JPK store fails, yet the list comes back empty without the readable CIT-5: one
    // unreadable store gives up the whole listing rather than returning part of it.
    Jpk->ListFailure = QStringLiteral("Baza danych jest zajęta.");
    auto monitor = Monitor();
    EXPECT_TRUE(monitor->Pending().empty());
    EXPECT_TRUE(LogText().contains(QStringLiteral("[OSTRZEŻENIE] UPO ksiąg: nie odczytano przesyłek w toku: Baza danych jest zajęta.")));

    TKrUpoOutcome outcome;
    // Unlike an empty list, a list that could not be read makes Check return true and call back,
    // so the caller learns of the error. Nothing is asked, and CIT-5 is not counted as pending
    // either.
    ASSERT_TRUE(monitor->Check([&](const TKrUpoOutcome& AOutcome) { outcome = AOutcome; }));
    EXPECT_EQ(outcome.CompanyId, Firm.Id);
    EXPECT_EQ(outcome.Errors, QStringList{QStringLiteral("Nie odczytano przesyłek w toku: Baza danych jest zajęta.")});
    EXPECT_TRUE(Submission->Asked().isEmpty());
    EXPECT_TRUE(LogText().contains(QStringLiteral("UPO ksiąg: sprawdzono 0, przyjęte 0, odrzucone 0, w toku 0\\r\\n  błąd: Nie odczytano")));
}

TEST_F(KrUpoMonitorTest, TheReminderNamesEachSendWithItsTimeAndLateMeansMoreThanADay)
{
    TKrUpoItem sent;
    sent.Kind = kukJpkSt;
    sent.Id = 3;
    sent.Title = QStringLiteral("JPK_ST_KR - złożenie - rok 2025");
    sent.Reference = QStringLiteral("REF-ST");
    sent.SentAt = Morning;
    TKrUpoItem unknownTime = sent;
    unknownTime.Kind = kukCit8;
    unknownTime.Title = QStringLiteral("Korekta zeznania CIT-8 (33)");
    // Zero means that the send time is not known. The reminder then leaves out the bracket with
    // the time, and the item does not count as late however much time has passed.
    unknownTime.SentAt = 0;

    EXPECT_EQ(TKrUpoMonitor::ReminderText({}), QString());
    EXPECT_EQ(TKrUpoMonitor::ReminderText({sent, unknownTime}),
              QStringLiteral("Pobierz UPO: JPK_ST_KR - złożenie - rok 2025 (wysyłka 10.03.2026 09:00), Korekta zeznania CIT-8 (33)"));
    // The form is part of the key because Ids are numbered per store: these two items share Id 3
    // and the reference and differ only in their form.
    EXPECT_EQ(UpoItemKey(sent), QStringLiteral("JPK_ST_KR|3|REF-ST"));
    EXPECT_EQ(UpoItemKey(unknownTime), QStringLiteral("CIT-8|3|REF-ST"));

    // TDateTime counts in days, so 1.0 is one day and this minute is 1/1440 of it. Late starts
    // strictly after one day: at 9:00 the next day the send is not yet late, at 9:01 it is.
    const TDateTime minute = EncodeTime(0, 1, 0, 0);
    EXPECT_FALSE(UpoItemIsLate(sent, Morning + 1.0)) << "exactly one day";
    EXPECT_TRUE(UpoItemIsLate(sent, Morning + 1.0 + minute)) << "a day and a minute";
    EXPECT_FALSE(UpoItemIsLate(unknownTime, Morning + 30.0)) << "send time unknown";
}

TEST_F(KrUpoMonitorTest, TitlesNameCorrectionsAndTheYearOnlyWhenItIsKnown)
{
    AddReturn(5, QStringLiteral("CIT-5"), Morning, c8pCorrection);
    AddJpk(2, QStringLiteral("KR-2"), Later, kjpCorrection);
    // Without a year Id the title ends after "korekta"; the return above keeps its year and gets "
    // - rok 2025" appended.
    Jpk->Files.back().YearId = 0;
    const std::vector<TKrUpoItem> items = Monitor()->Pending();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Title, QStringLiteral("Korekta zeznania CIT-8 (33) - rok 2025"));
    EXPECT_EQ(items[1].Title, QStringLiteral("JPK_KR_PD - korekta"));
}

TEST_F(KrUpoMonitorTest, RefreshingTheOpenWindowsAddsUpTheSlotsAndLogsAFailure)
{
    // The result is the sum of what the three slots report for the company. The method is static,
    // so no monitor is needed.
    EXPECT_EQ(TKrUpoMonitor::RefreshOpenWindows(Firm.Id), 3);
    // When one slot throws, the exception is logged and the result is 0, not the sum of the slots
    // that worked. The caller sees no exception.
    KrJpkStRefreshOpenSlot() = [](qint32) -> int { throw EKrError(QStringLiteral("Okno jest zamykane.")); };
    EXPECT_EQ(TKrUpoMonitor::RefreshOpenWindows(Firm.Id), 0);
    EXPECT_TRUE(LogText().contains(QStringLiteral("[OSTRZEŻENIE] UPO ksiąg: nie odświeżono otwartych okien: Okno jest zamykane.")));
    KrCit8RefreshOpenSlot() = nullptr;
    KrJpkRefreshOpenSlot() = nullptr;
    KrJpkStRefreshOpenSlot() = nullptr;
    EXPECT_EQ(TKrUpoMonitor::RefreshOpenWindows(Firm.Id), 0);
}

TEST_F(KrUpoMonitorTest, ABackgroundRunAsksOnItsOwnThreadAndStoresOnTheMainThreadOnceReleased)
{
    AddReturn(4, QStringLiteral("REF-CIT"), Morning);
    Submission->Answer(QStringLiteral("REF-CIT"), KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("Przyjęto"), QStringLiteral("<UPO/>")));
    // Has to come before Check: it keeps the thread waiting inside its question, so the test can
    // look at a run that is under way.
    Submission->Hold();
    auto monitor = Monitor(true);
    int done = 0;
    monitor->SetOnDone([&](const TKrUpoOutcome&) { ++done; });

    // In the background true only says that the run was started; the outcome arrives later through
    // the callbacks.
    ASSERT_TRUE(monitor->Check());
    EXPECT_TRUE(monitor->Busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Submission->Asked().size() == 1; }, 5000));
    // A second run while the first is under way is refused and asks nothing.
    EXPECT_FALSE(monitor->Check());
    // Gives a second question, had one been started by mistake, time to show up before the count
    // is compared.
    QTest::qWait(20);
    EXPECT_EQ(Submission->Asked().size(), 1);
    EXPECT_TRUE(Cit->Calls.empty());

    Submission->Release();
    // The completion runs on the main thread, the one this test occupies, so the test has to wait
    // here before it reads any result.
    ASSERT_TRUE(WaitForRuns(monitor->Guard()));
    EXPECT_FALSE(monitor->Busy());
    EXPECT_EQ(done, 1);
    ASSERT_EQ(Cit->Calls.size(), 1u);
    // The thread only asks. Storing the answer is left to the main thread, and the two checks on
    // threads below and here keep that division in place.
    EXPECT_EQ(Cit->Calls[0].Thread, QCoreApplication::instance()->thread());
    ASSERT_EQ(Submission->Threads().size(), 1);
    EXPECT_NE(Submission->Threads()[0], QCoreApplication::instance()->thread());
    EXPECT_EQ(monitor->LastOutcome().Accepted.size(), 1u);
    EXPECT_EQ(CitRefreshed, QList<qint32>{Firm.Id});
}

TEST_F(KrUpoMonitorTest, AMonitorDestroyedWhileItsThreadWaitsStoresNothingAndCallsNobody)
{
    AddReturn(4, QStringLiteral("REF-CIT"), Morning);
    Submission->Answer(QStringLiteral("REF-CIT"), KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("Przyjęto"), QStringLiteral("<UPO/>")));
    Submission->Hold();
    auto monitor = Monitor(true);
    int done = 0;
    monitor->SetOnDone([&](const TKrUpoOutcome&) { ++done; });
    ASSERT_TRUE(monitor->Check([&](const TKrUpoOutcome&) { ++done; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Submission->Asked().size() == 1; }, 5000));
    // Must be taken while the monitor still exists. It is a weak pointer so that the test does not
    // keep the guard alive itself; its expiry then shows that the thread and its completion have
    // finished.
    const std::weak_ptr<TKrUpoGuard> guard = monitor->Guard();

    // The question is released only in the next statement, so the destructor must return without
    // waiting for the answer. If it waited, the test would hang here.
    EXPECT_NO_THROW(monitor.reset());
    Submission->Release();
    // Once the thread and its completion are done with it, nobody holds the guard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.expired(); }, 5000));
    // The answer did arrive, but after the monitor was gone. It has to be dropped: no callback, no
    // store call, no refresh and no log entry.
    EXPECT_EQ(Submission->Answered(), 1);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(Cit->Calls.empty());
    EXPECT_TRUE(CitRefreshed.isEmpty());
    EXPECT_EQ(LogText(), QString());
}

// Destroying the monitor asks its thread to stop: a question waiting on the network ends within a second,
// unanswered, and nothing is stored.
TEST_F(KrUpoMonitorTest, AMonitorDestroyedStopsTheQuestionItsThreadWaitsOn)
{
    AddReturn(4, QStringLiteral("REF-CIT"), Morning);
    Submission->Answer(QStringLiteral("REF-CIT"), KrSubmissionAnswer(kssAccepted, 200, QStringLiteral("Przyjęto"), QStringLiteral("<UPO/>")));
    // With true the held question gives way to a stop request. After the plain Hold() of the
    // previous test it was still answered; here it is counted as stopped and not as answered.
    Submission->Hold(true);
    auto monitor = Monitor(true);
    int done = 0;
    ASSERT_TRUE(monitor->Check([&](const TKrUpoOutcome&) { ++done; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Submission->Asked().size() == 1; }, 5000));
    const std::weak_ptr<TKrUpoGuard> guard = monitor->Guard();

    QElapsedTimer clock;
    // Started before the monitor is destroyed, so the measured time covers the destructor as well
    // as the end of the thread. The 5 seconds below are only the limit of the wait, not the time
    // allowed for stopping.
    clock.start();
    monitor.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.expired(); }, 5000));
    EXPECT_TRUE(EndedByTheStopRequest(0, clock.elapsed()));
    EXPECT_EQ(Submission->Stopped(), 1);
    EXPECT_EQ(Submission->Answered(), 0);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(Cit->Calls.empty());
    EXPECT_TRUE(CitRefreshed.isEmpty());
    Submission->Release();
}

} // namespace

TEST_F(KrUpoMonitorTest, TheBooksContextsOwnCitStoreListsTheCompanysSentReturn)
{
    Context.CreateSchema();
    // The fixture's fake store out, the context's own back in (a pointer that owns nothing).
    Context.SetCit(std::shared_ptr<IKrCitReturnStore>(std::shared_ptr<void>(), &Context.CitStore()));
    TKrCit8Return r = InitKrCit8Return(Firm.Id, Year.Id, QStringLiteral("CIT-8 (34)"), Year.DateFrom, Year.DateTo);
    Context.CitStore().SaveReturn(r, QStringLiteral("ania"));
    Context.CitStore().SetReturnSent(r.Id, QStringLiteral("CIT-REF"), Morning, QStringLiteral("ania"), kgwProduction, ksmAuthData);
    // The fake JPK stores are emptied so that the single item below can only come from the
    // context's own CIT store.
    Jpk->Files.clear();
    JpkSt->Files.clear();
    const std::vector<TKrUpoItem> pending = Monitor()->Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].Kind, kukCit8);
    EXPECT_EQ(pending[0].Reference, QStringLiteral("CIT-REF"));
    EXPECT_EQ(pending[0].CompanyId, Firm.Id);
}
