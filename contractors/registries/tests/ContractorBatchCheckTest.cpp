/*
 * Checks many contractors at once against REGON, the VAT white list and VIES, from building the
 * work list to saving the results. BuildCheckItems copies the contractors, MarkFileChecks marks
 * those the local file already answers, RunRegistryBatch gathers the answers on a worker thread,
 * and ApplyRegistryBatch then writes them to the stored contractors. Marking must come before the
 * run, because it decides how many white-list queries are sent. Answers are applied after the
 * worker has been joined, so edits or deletions made in between are part of what is tested.
 */
#include "ContractorRegistryTestSupport.h"
#include "contractors/registries/uContractorBatchCheck.h"

#include <QSet>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// One call of the progress callback, kept in order of arrival so that tests can check both the
// sequence and the total.
struct TProgressStep {
    QString Text;
    int Done = 0;
    int Total = 0;
};

class ContractorBatchCheckTest : public TContractorRegistryTest {
protected:
    // The batch run on a worker thread of its own, as the callers do.
    TContractorRegistryBatch RunOnWorker(const TContractorCheckItems& AItems, bool AFetchRegon, bool AViesForNip,
                                         const QString& AStopAt = QString())
    {
        // Written by the worker and read here after join(), which orders the two accesses, so
        // neither variable needs a lock.
        TContractorRegistryBatch batch;
        std::exception_ptr failure;
        std::thread worker([&] {
            // An exception that leaves a std::thread function ends the process, so it is carried
            // over and rethrown on the test's thread, where EXPECT macros can see it.
            try {
                batch = RunRegistryBatch(AItems, *Service, QStringLiteral("5260250274"), AFetchRegon, AViesForNip,
                                         [&](const QString& AText, int ADone, int ATotal) {
                                             // Protects Steps should progress be reported from
                                             // several threads at once. Tests read Steps after the
                                             // join and take no lock.
                                             std::lock_guard<std::mutex> guard(FStepsLock);
                                             Steps.append({AText, ADone, ATotal});
                                             // Returning false asks the batch to stop. The step is
                                             // recorded first, so the one that caused the stop is
                                             // still in Steps.
                                             return AText != AStopAt;
                                         });
            } catch (...) {
                failure = std::current_exception();
            }
        });
        worker.join();
        if (failure)
            std::rethrow_exception(failure);
        return batch;
    }
    static QList<int> Sizes(const QList<QStringList>& AGroups)
    {
        QList<int> r;
        for (const QStringList& g : AGroups)
            r.append(static_cast<int>(g.size()));
        return r;
    }

    QList<TProgressStep> Steps;

private:
    std::mutex FStepsLock;
};

// VIES answers of the test's own, on any thread: a registry error for "bad" numbers, an unexpected failure for
// "boom", else valid; it remembers the threads it ran on.
class TThreadRecordingVies : public IViesClient {
public:
    TViesResult CheckVat(const QString& ACountry, const QString& ANumber, const QString&, const QString&) override
    {
        {
            // Each call waits until the workers asked for have all arrived, so that no worker can take a
            // second number before a slow-starting one takes its first (a loaded machine starts threads late).
            std::unique_lock<std::mutex> guard(Lock);
            // The set counts distinct threads, so a thread that comes back for a second number
            // does not raise the count.
            Threads.insert(std::this_thread::get_id());
            // Wakes all waiters, because the last arrival makes the condition true for each of
            // them.
            Arrived.notify_all();
            // The wait is bounded: if too few threads arrive, the call goes on after ten seconds
            // and the test fails on its thread count instead of hanging. The outcome is ignored
            // for that reason.
            static_cast<void>(Arrived.wait_for(guard, std::chrono::seconds(10),
                [this] { return Threads.size() >= WaitForThreads; }));
        }
        // The lock is already released here, so a failing call does not hold up the others.
        if (ANumber.startsWith(QLatin1String("999")))
            throw ERegistryServiceError(QStringLiteral("Usługa VIES państwa członkowskiego jest niedostępna."));
        if (ANumber.startsWith(QLatin1String("666")))
            throw std::runtime_error("nieoczekiwany błąd");
        TViesResult r;
        r.CountryCode = ACountry;
        r.VatNumber = ANumber;
        r.Valid = true;
        r.RequestIdentifier = QStringLiteral("WAPI1");
        return r;
    }
    std::mutex Lock;
    std::condition_variable Arrived;
    QSet<std::thread::id> Threads;
    // Distinct threads that must have arrived before a call may go on; 0 means no waiting. Set it
    // before the run starts, as the workers read it.
    qsizetype WaitForThreads = 0;
};

TEST_F(ContractorBatchCheckTest, FortyFiveNipsAreAskedInSlicesAndLaterEditsAreKept)
{
    QStringList nips;
    // The loop ends on the number of distinct NIPs, not on i, so a repeated value from the
    // generator cannot leave the list short of 45.
    for (int i = 0; nips.size() < 45; ++i)
        if (!nips.contains(RegistryTestNip(i)))
            nips.append(RegistryTestNip(i));
    // The first ten NIPs go into the local file and the other 35 onto the fake white list, which
    // splits the work between the two sources.
    QList<QPair<QString, QString>> stored;
    for (int i = 0; i < 10; ++i)
        stored.append({nips[i], QString()});
    WriteStore(stored);
    for (int i = 10; i < 45; ++i)
        WhiteList.AddSubject(TFakeWhiteListServer::Subject(nips[i], QStringLiteral("Firma %1").arg(i), QStringLiteral("Czynny")));
    for (const QString& nip : nips)
        AddContractor(nip);
    TContractor inactive = AddContractor(QStringLiteral("1234563218"));
    inactive.IsActive = false;
    Contractors->Save(inactive, QString());

    TContractorCheckItems items = BuildCheckItems(Contractors->GetContractors(false));
    ASSERT_EQ(items.size(), 45) << "inactive contractors are not checked";
    MarkFileChecks(items, Registry.get());
    int known = 0;
    for (const TContractorCheckItem& item : items)
        known += item.FileStatusKnown ? 1 : 0;
    EXPECT_EQ(known, 10);

    const TContractorRegistryBatch batch = RunOnWorker(items, true, true);
    EXPECT_FALSE(batch.Cancelled);
    EXPECT_TRUE(batch.Error.isEmpty()) << batch.Error.toStdString();
    QList<int> regon;
    for (const QStringList& s : Regon.SearchedNips())
        regon.append(static_cast<int>(s.size()));
    // All 45 are asked in slices of 20, including the ten known from the file: the file has no
    // bearing on the REGON queries.
    EXPECT_EQ(regon, (QList<int>{20, 20, 5}));
    QList<int> vat;
    for (const QStringList& s : WhiteList.RequestedNips())
        vat.append(static_cast<int>(s.size()));
    // The ten NIPs answered by the file are skipped, which leaves 45 - 10 = 35, sent as 30 and 5.
    EXPECT_EQ(vat, (QList<int>{30, 5}));
    // Three REGON queries, two white-list queries and 45 VIES numbers make 3 + 2 + 45 = 50 steps.
    // The total is the same in each step, so a progress bar does not jump.
    ASSERT_EQ(Steps.size(), 50);
    for (const TProgressStep& s : Steps)
        EXPECT_EQ(s.Total, 5 + 45);
    EXPECT_EQ(Steps[0].Text, QStringLiteral("REGON (GUS) - zapytanie 1 z 3"));
    EXPECT_EQ(Steps[3].Text, QStringLiteral("Wykaz VAT - zapytanie 1 z 2"));
    EXPECT_EQ(batch.Vies.size(), 45);
    EXPECT_EQ(batch.Lookups.size(), 45);

    // Meanwhile another workstation writes notes into one of the contractors and a new account status.
    const int edited = 20;
    TContractor other;
    // The edit is saved after the answers came but before they are applied. The items still hold
    // the older copy, so writing that copy back would erase the note.
    ASSERT_TRUE(Contractors->FindById(items[edited].Contractor.Id, other));
    other.Notes = QStringLiteral("Zapisane w trakcie sprawdzania");
    Contractors->Save(other, QString());

    const TContractorCheckResult result = ApplyRegistryBatch(items, batch, *Contractors, Clock, History.get(), QStringLiteral("jan"));
    EXPECT_EQ(result.Checked, 45);
    // Ten active from the file plus 35 from the white list.
    EXPECT_EQ(result.Active, 45);
    EXPECT_EQ(result.NotActive, 0);
    EXPECT_EQ(result.Saved, 45);
    EXPECT_EQ(result.Failed, 0);
    EXPECT_EQ(result.Contractors.size(), 45);
    EXPECT_EQ(CheckResultSummary(result),
              QStringLiteral("Status VAT sprawdzony: 45 (czynni: 45, pozostali: 0), znalezieni w REGON: 0, zapisani: 45."));
    TContractor after;
    ASSERT_TRUE(Contractors->FindById(items[edited].Contractor.Id, after));
    EXPECT_EQ(after.Notes, QStringLiteral("Zapisane w trakcie sprawdzania")) << "the later edit is not lost";
    EXPECT_EQ(after.VatStatus, TVatStatus::vsActive);
    EXPECT_GT(after.VatStatusDate, 0);
    // This contractor was answered by the file, so its request id names the file and its date
    // instead of an API query.
    ASSERT_TRUE(Contractors->FindById(items[0].Contractor.Id, after));
    EXPECT_TRUE(after.VatRequestId.startsWith(QStringLiteral("Plik płaski 2026-12-17 nr "))) << after.VatRequestId.toStdString();
    EXPECT_GT(after.ViesDate, 0) << "VIES for NIPs applied";
    // Source 3 is left out because VIES checks are recorded under it; what remains is one VAT
    // status record per contractor.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE status_vat IS NOT NULL AND zrodlo <> 3")), 45);
}

TEST_F(ContractorBatchCheckTest, StopAtTheSecondWhiteListQueryKeepsWhatCame)
{
    for (int i = 0; i < 35; ++i) {
        AddContractor(RegistryTestNip(100 + i));
        WhiteList.AddSubject(TFakeWhiteListServer::Subject(RegistryTestNip(100 + i), QStringLiteral("F"), QStringLiteral("Czynny")));
    }
    const TContractorCheckItems items = BuildCheckItems(Contractors->GetContractors(true));
    // 35 NIPs need two white-list queries, 30 and 5. The step is announced before its query is
    // sent, so stopping there leaves the second one unsent.
    const TContractorRegistryBatch batch = RunOnWorker(items, true, true, QStringLiteral("Wykaz VAT - zapytanie 2 z 2"));
    EXPECT_TRUE(batch.Cancelled);
    // VIES comes after the white list, so a stop during the white list means no number is asked
    // there.
    EXPECT_TRUE(batch.Vies.isEmpty());
    EXPECT_TRUE(Vies.Requests().isEmpty());
    // REGON had finished for all 35, so each has a lookup, even the five whose VAT part was never
    // asked.
    EXPECT_EQ(batch.Lookups.size(), 35);
    int vatAnswered = 0;
    for (const TNipLookup& l : batch.Lookups) {
        EXPECT_TRUE(l.RegonChecked);
        vatAnswered += l.VatChecked ? 1 : 0;
    }
    EXPECT_EQ(vatAnswered, 30);
    const TContractorCheckResult result = ApplyRegistryBatch(items, batch, *Contractors, Clock, History.get(), QStringLiteral("jan"));
    ASSERT_FALSE(result.Messages.isEmpty());
    EXPECT_TRUE(result.Messages[0].startsWith(QStringLiteral("Sprawdzanie przerwane")));
    // Only contractors with a VAT answer count as checked, although the other five have REGON
    // data.
    EXPECT_EQ(result.Checked, 30);
}

TEST_F(ContractorBatchCheckTest, ViesWorkersErrorsAndUnexpectedFailures)
{
    auto vies = std::make_shared<TThreadRecordingVies>();
    // Three numbers and three expected threads: each call waits for the others, so no worker can
    // take two numbers.
    vies->WaitForThreads = 3;
    // No REGON or white-list client is passed, so this path may use VIES alone.
    TOnlineRegistryService service(nullptr, nullptr, vies, Credentials);
    TContractorCheckItems items;
    for (const QString& number : {QStringLiteral("123456789"), QStringLiteral("999000001"), QStringLiteral("999000002")}) {
        TContractorCheckItem item;
        InitContractor(item.Contractor);
        item.Contractor.IsActive = true;
        item.Contractor.ShortName = QStringLiteral("GmbH ") + number;
        item.Contractor.TaxIdType = TTaxIdType::tiEuVat;
        item.Contractor.TaxIdCountry = QStringLiteral("DE");
        item.Contractor.TaxId = number;
        items.append(item);
    }
    TViesRun run;
    run.Items = items;
    // With false, Polish NIPs would be left out; these EU VAT numbers are still selected.
    run.Indexes = ViesCheckIndexes(items, false);
    run.Service = &service;
    run.Run(ViesThreadCount);
    EXPECT_EQ(run.ThreadsUsed(), 3);
    EXPECT_EQ(vies->Threads.size(), 3);
    const TContractorViesChecks checks = run.Checks();
    ASSERT_EQ(checks.size(), 3);
    // Results keep the positions of the items whichever thread finishes first: 0 is the valid
    // number, 1 and 2 are the refused ones.
    EXPECT_TRUE(checks[0].Error.isEmpty());
    EXPECT_FALSE(checks[1].Error.isEmpty());

    TContractorRegistryBatch batch;
    batch.Vies = checks;
    QStringList messages;
    for (int i = 0; i < items.size(); ++i) {
        TContractor c = items[i].Contractor;
        ApplyBatchItem(c, batch, i, false, false, Clock, messages);
        // A failed VIES call leaves the status at "not checked" and does not turn it into a
        // negative answer.
        EXPECT_EQ(c.VatStatus, i == 0 ? TVatStatus::vsActive : TVatStatus::vsNotChecked);
    }
    // Items 1 and 2 fail with the same text, which is reported once, so an outage does not fill
    // the list with repeats.
    EXPECT_EQ(messages, QStringList{QStringLiteral("VIES: Usługa VIES państwa członkowskiego jest niedostępna.")}) << "once";

    TViesRun single;
    single.Items = items.mid(0, 1);
    single.Indexes = {0};
    single.Service = &service;
    // Both must be reset: with an emptied set and the old count of 3, the single thread would wait
    // out the full ten seconds.
    vies->Threads.clear();
    vies->WaitForThreads = 0;
    single.Run(4);
    EXPECT_EQ(single.ThreadsUsed(), 1);
    EXPECT_TRUE(vies->Threads.contains(std::this_thread::get_id())) << "one number runs on the calling thread";

    // This number raises a plain runtime_error. Registry errors are stored per number, but an
    // unexpected failure must leave the batch as an exception.
    items[1].Contractor.TaxId = QStringLiteral("666000001");
    EXPECT_THROW(RunRegistryBatch(items, service, QString(), false, false), std::runtime_error);
}

TEST_F(ContractorBatchCheckTest, SelectionGroupsAndAContractorDeletedDuringTheRun)
{
    const QString bad = QStringLiteral("1234563219");
    QStringList nips;
    for (int i = 0; i < 25; ++i)
        nips.append(RegistryTestNip(200 + i));
    QStringList input = nips;
    // The bad NIP differs from a valid one in its check digit alone: the sum for 123456321 is 118,
    // which leaves 8 modulo 11, not 9.
    input.insert(3, bad);
    input.append(QStringLiteral("PL ") + nips[0]); // the same NIP again
    const QList<QStringList> groups = SplitNipBatches(input, 20);
    // The 27 inputs hold 25 distinct valid NIPs, one bad one and one repeat. The limit of 20
    // counts valid NIPs, so the first group has 20 + 1 and the second 5; the repeat is dropped
    // despite its prefix.
    EXPECT_EQ(Sizes(groups), (QList<int>{21, 5}));
    EXPECT_EQ(groups[0].last(), bad);
    // An empty entry is dropped, but a bad NIP still gets a group of its own when there is no
    // valid one to join.
    EXPECT_EQ(SplitNipBatches({bad, QString()}, 20), QList<QStringList>{QStringList{bad}});
    EXPECT_EQ(WhiteListBatchCount(0), 0);
    EXPECT_EQ(WhiteListBatchCount(31), 2);

    TContractor due = AddContractor(nips[0]);
    EXPECT_TRUE(IsRegistryCheckDue(due, Clock, 30));
    // Dates count in days, so exactly 30 days old is still fresh and 31 is due. A contractor
    // without a date, as above, is due as well.
    due.VatStatusDate = Clock - 30;
    EXPECT_FALSE(IsRegistryCheckDue(due, Clock, 30));
    due.VatStatusDate = Clock - 31;
    EXPECT_TRUE(IsRegistryCheckDue(due, Clock, 30));
    TContractor internal = due;
    internal.TaxIdType = TTaxIdType::tiInternal;
    EXPECT_FALSE(IsRegistryCheckable(internal));

    WhiteList.AddSubject(TFakeWhiteListServer::Subject(nips[0], QStringLiteral("F"), QStringLiteral("Zwolniony")));
    const TContractorCheckItems items = BuildCheckItems({due});
    const TContractorRegistryBatch batch = RunOnWorker(items, false, false);
    // Deleted after the query and before the results are applied, so there is an answer but no row
    // to save it to. It counts as not active because it is exempt, and as failed, not saved.
    Contractors->Delete(due.Id, QString());
    const TContractorCheckResult result = ApplyRegistryBatch(items, batch, *Contractors, Clock, History.get(), QStringLiteral("jan"));
    EXPECT_EQ(result.Failed, 1);
    EXPECT_EQ(result.NotActive, 1);
    EXPECT_EQ(result.Saved, 0);
    EXPECT_TRUE(CheckResultSummary(result).endsWith(QStringLiteral(", błędy zapisu: 1.")));
}

} // namespace
