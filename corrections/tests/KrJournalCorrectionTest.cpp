// The journal of the books on the corrections list over real books, purchases and the run.

#include "corrections/uCorrectionLinks.h"
#include "corrections/uCorrectionPurchases.h"
#include "corrections/uCorrectionRepository.h"
#include "corrections/uCorrectionRunner.h"
#include "corrections/uCorrectionsSetup.h"
#include "corrections/uKrCorrectionLedger.h"
#include "ledger/links/testing/KrBooksFlowSupport.h"
#include "ledger/posting/uKrPostingPlan.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "purchases/windows/uPurchaseApproval.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "users/uUserSchema.h"

namespace {

// Base classes are constructed in the order they are listed, so naming this one first in the
// fixture registers the user and correction migrations before the books fixture is built. Swapping
// the two bases would register them too late for anything that constructor sets up.
struct TKrJournalStepsFirst {
    TKrJournalStepsFirst()
    {
        RegisterUserMigrations();
        RegisterCorrectionMigrations();
    }
};

// A ledger that runs before the journal in a group and refuses its change.
class TKrRefusingCorrectionLedger : public ICorrectionLedger {
public:
    QString Key() override { return QStringLiteral("Odmowa"); }
    TCorrectionLedgerKind Kind() override { return TCorrectionLedgerKind::clkJpkVat; }
    bool IsDone(const TCorrectionTask&) override { return false; }
    TCorrectionTasks Detect(qint32) override { return {}; }
    QString Open(const TCorrectionTask&, const QString&, const QString&) override { return {}; }
    // Open above succeeds and this step throws, so a run fails after periods may have been
    // reopened but before the journal has changed anything.
    QString Apply(const TCorrectionTask&, const QString&, const QString&) override
    {
        throw ECorrectionError(QStringLiteral("Odmowa: rejestr zablokowany."));
    }
    QString Close(const TCorrectionTask&, const QString&, const QString&) override { return {}; }
};

// The definition the journal's windows give the draft framework.
class TKrJournalDraftDefinition : public TDocumentDefinition {
public:
    // The document type and table names tie an edit started through this definition to the
    // journal's own documents. The tests rely on the ledger noticing such an edit.
    TKrJournalDraftDefinition()
        : TDocumentDefinition(QStringLiteral("DOKUMENT_KSIEGOWY"), QStringLiteral("kr_dokument"), QStringLiteral("kr_dokument_rob"))
    {
        SetVersionField(QStringLiteral("wersja"));
        Header()->AddChild(QStringLiteral("kr_zapis"), QStringLiteral("id_kr_dokument"), QStringLiteral("kr_zapis_rob"));
    }
};

} // namespace

// Works on one purchase of March 2026 in real books. A test usually builds its state by approving
// the purchase, posting March, approving the document in the journal and closing periods, in that
// order. It then asks the ledger for tasks with PurchaseTasks and carries them out with Open,
// Apply and Close, directly or through the runner. The helpers read the books again on each call,
// so their results show the state after the last step.
class KrJournalCorrectionTest : private TKrJournalStepsFirst, public KrBooksFlowTest {
protected:
    void SetUp() override
    {
        // The variable belongs to the whole process, which is why TearDown removes it again.
        qputenv("QEV_LOG_DIRECTORY", Logs.Path().toUtf8());
        LinkJournalLedger(&Context);
        // Reopening a year writes its history.
        if (!Context.Closing().SchemaExists())
            Context.Closing().CreateSchema();
        Beta = SavedContractor(QStringLiteral("Beta"), QStringLiteral("1234563218"));
        // Net 400.50 and VAT 92.12 make 492.62, the debit and credit total expected of the posted
        // document. The first date, 5 March, comes back as its posting date.
        Purchase = PurchaseToCheck(EncodeDate(2026, 3, 5), EncodeDate(2026, 3, 6), Beta, QString::fromUtf8("Usługa serwisowa"), "400.50",
                                   "92.12");
    }
    void TearDown() override
    {
        // The registry is shared by the process, so keys a test added, such as "Odmowa", must go
        // too. Otherwise they would take part in the runs of later tests.
        for (const QString& key : TCorrectionLinks::RegisteredKeys())
            TCorrectionLinks::UnregisterLedger(key);
        UnlinkJournalLedger(nullptr);
        TCorrectionPurchases::Uninstall();
        qunsetenv("QEV_LOG_DIRECTORY");
    }

    void Approve()
    {
        const TPurchaseApprovalResult approved = TPurchaseApproval::Approve(Purchases.get(), {Purchase.Id}, {}, Admin.Login);
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // an unapproved purchase. Look at this message first when later checks fail as well.
        ASSERT_EQ(approved.Changed, 1) << approved.Errors.join(QLatin1Char('\n')).toStdString();
        // Loaded again because approval changed the stored invoice. The tasks and later saves have
        // to start from that state, not from the copy made in SetUp.
        Purchase = Purchases->Load(Purchase.Id);
    }

    TKrPeriod Period(int ANumber)
    {
        // A missing period records a failure and returns a default object, so the caller carries
        // on. The lookup is repeated on each call, which keeps Closed up to date after a reopening
        // or closing.
        TKrPeriod p;
        EXPECT_TRUE(Context.Books().FindPeriodByNumber(Year.Id, ANumber, p));
        return p;
    }

    // What "Zaksięguj okres" plans for March in an open period, executed or not.
    TKrPostingPlan MarchPlan(bool AExecute)
    {
        TKrSchemeEngine engine(&Context.Books(), &Context.Schemes(), Context.Dictionary(), Admin.Login);
        TKrPostingPlanner planner(&engine, Context.PostingStore());
        // The plan covers the whole month of the company and not just this purchase, so a caller
        // that wants its posting has to pick the item by source id.
        TKrPostingPlan plan = planner.BuildPlan(Firm.Id, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31), Context.DocumentSources());
        if (AExecute) {
            // Without this step the plan stays a calculation: the comparison test builds one and
            // later still finds a single document, the one posted by the run.
            const TKrPlanExecution done = planner.Execute(plan, TKrPlanOptions(), Admin.Login);
            EXPECT_EQ(done.Failed, 0) << done.Messages.join(QLatin1Char('\n')).toStdString();
        }
        return plan;
    }

    // Gives the whole posting history of the purchase, reversed documents and stornos included.
    // After a storno and a new posting it holds three documents, while the ledger's
    // CurrentDocuments holds one.
    TKrDocuments PurchaseDocuments() { return Context.Journals().FindDocumentsBySource(Firm.Id, kskPurchaseInvoice, Purchase.Id); }

    void ClosePeriods(int AFrom, int ATo)
    {
        // Goes upwards and includes both ends, so earlier months are closed before later ones.
        for (int n = AFrom; n <= ATo; ++n)
            Context.Journals().ClosePeriod(Period(n).Id, Admin.Login);
    }

    // The approved March document of the purchase.
    TKrDocument ApprovedMarchDocument()
    {
        Approve();
        MarchPlan(true);
        const TKrDocuments docs = PurchaseDocuments();
        EXPECT_EQ(docs.size(), 1);
        // value(0) yields a default document when the list is empty, so a failed posting shows up
        // as a failed check and not as an index out of range.
        Context.Journals().Approve(docs.value(0).Id, Admin.Login);
        // Read again so that the returned document carries its approved state and its position in
        // the journal, which the task texts quote.
        return Context.Journals().GetDocument(docs.value(0).Id);
    }

    // Saved with a higher net: the journal no longer agrees with it.
    void ChangePurchase()
    {
        // 500.00 and 115.00 give 615.00 against the 492.62 already posted. The old amounts are
        // cleared before Recalculate so that the totals follow the new line, and the reload lets
        // the next save start from the stored version.
        Purchase.Lines[0].Net = KrMoney("500.00");
        Purchase.Lines[0].Vat = KrMoney("115.00");
        Purchase.Amounts.clear();
        Purchase.Recalculate();
        Purchases->Save(Purchase, Admin.Login);
        Purchase = Purchases->Load(Purchase.Id);
    }

    // Closed behind the journal's back, as another workstation may do while a buffer document exists.
    void ForceClosed(int ANumber)
    {
        TDbQuery(Db.Connection(), QStringLiteral("UPDATE kr_okres SET zamkniety = 1 WHERE id = %1").arg(Period(ANumber).Id)).ExecSQL();
    }

    TCorrectionTask StoredTask(TCorrectionTask ATask)
    {
        Tasks.Add(ATask, Admin.Login);
        return ATask;
    }

    QStringList OpenStates()
    {
        QStringList r;
        for (const TCorrectionTask& t : Tasks.List(Firm.Id, false))
            r << t.Description + QStringLiteral(": ") + CorrectionTaskStateText(t);
        return r;
    }

    TTempDir Logs;
    // Both this repository and the ledger below keep pointers into the base fixture. That is sound
    // because base class members are constructed before these and destroyed after them.
    TCorrectionRepository Tasks{&Db.Connection()};
    TKrCorrectionLedger Ledger{&Context};
    int Beta = 0;
    TPurchaseInvoice Purchase;
    const QString Reason = QStringLiteral("korekta faktury po zamknięciu");
};

// The journal's key follows the books context that was linked last. RegisterCorrections adds the
// extension that does the linking whenever a context is created.
TEST_F(KrJournalCorrectionTest, JournalIsRegisteredExactlyWhileABooksContextIsLinked)
{
    EXPECT_TRUE(TCorrectionLinks::RegisteredKeys().contains(QStringLiteral("DziennikKsiag")));
    EXPECT_EQ(LinkedBooksContext(), &Context);
    RegisterCorrections();
    EXPECT_TRUE(TKrBooksContext::HasExtension(QStringLiteral("KorektyDziennikKsiag")));
    {
        // The second context takes the key over from the fixture's one. Unlinking the fixture's
        // context therefore has no effect, as it is no longer the linked one.
        TKrBooksContext second{TKrProgramData{&Db.Connection(), &Companies, QStringLiteral("Ardeno"), {}}};
        EXPECT_EQ(LinkedBooksContext(), &second) << "a new context re-registers the key for itself";
        UnlinkJournalLedger(&Context);
        EXPECT_TRUE(TCorrectionLinks::RegisteredKeys().contains(QStringLiteral("DziennikKsiag"))) << "another context changes nothing";
        const auto ledger = TCorrectionLinks::Ledger(&Db.Connection(), QStringLiteral("DziennikKsiag"));
        ASSERT_TRUE(ledger);
        EXPECT_EQ(ledger->Kind(), TCorrectionLedgerKind::clkJournal);
        EXPECT_TRUE(ledger->Detect(Firm.Id).isEmpty());
    }
    // Leaving the block destroyed the second context and removed the key with it. The first
    // context is not linked again by itself, so there is now no linked context at all.
    EXPECT_FALSE(TCorrectionLinks::RegisteredKeys().contains(QStringLiteral("DziennikKsiag")));
    EXPECT_EQ(LinkedBooksContext(), nullptr);
    UnregisterCorrections();
    EXPECT_FALSE(TKrBooksContext::HasExtension(QStringLiteral("KorektyDziennikKsiag")));

    // A name made of spaces counts as missing, so an extension cannot be registered under a key
    // that nobody could look up sensibly.
    EXPECT_EQ(MessageOf([] { TKrBooksContext::RegisterExtension(QStringLiteral("  "), {}, {}); }),
              QString::fromUtf8("Rozszerzenie kontekstu ksiąg wymaga nazwy."));
    EXPECT_EQ(MessageOf([] { TKrCorrectionLedger(nullptr); }), QString::fromUtf8("Dziennik ksiąg na liście korekt wymaga kontekstu ksiąg."));
    EXPECT_EQ(MessageOf([] { LinkJournalLedger(nullptr); }),
              QString::fromUtf8("Rejestracja dziennika ksiąg na liście korekt wymaga kontekstu ksiąg."));
}

// Takes one purchase through its states and asks for the tasks of each event. The order matters:
// the same call gives a task or nothing depending on what has been posted, approved, changed and
// closed before it.
TEST_F(KrJournalCorrectionTest, TasksByEvent)
{
    EXPECT_TRUE(Ledger.PurchaseTasks(TPurchaseInvoice(), TCorrectionEvent::ceApprovedInClosedPeriod).isEmpty()) << "not saved";
    // Approval into a closed March.
    ClosePeriods(1, 3);
    Approve();
    const TCorrectionTasks approval = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceApprovedInClosedPeriod);
    ASSERT_EQ(approval.size(), 1);
    const QString caption = Purchase.Number.trimmed();
    EXPECT_EQ(approval[0].Description, QString::fromUtf8("Dziennik ksiąg 03.2026 - zaksięgować zakup %1 (okres zamknięty)").arg(caption));
    EXPECT_EQ(approval[0].Details,
              QString::fromUtf8("Data księgowania 2026-03-05 (ustawienia źródeł firmy) w zamkniętym okresie %1 - otwórz okres (okno „Okresy "
                                "ksiąg” - administrator), zaksięguj zakup (okno „Zaksięguj okres”) i zamknij okres.")
                  .arg(Period(3).Caption()));
    EXPECT_EQ(approval[0].LedgerKey, QStringLiteral("DziennikKsiag"));
    EXPECT_EQ(approval[0].Kind, TCorrectionLedgerKind::clkJournal);
    // Year and month in one number: 2026 * 100 + 3 = 202603. They come from the posting date, 5
    // March.
    EXPECT_EQ(approval[0].Year * 100 + approval[0].Month, 202603);
    EXPECT_EQ(approval[0].SourceId, Purchase.Id);
    EXPECT_TRUE(approval[0].Amount.IsZero());
    EXPECT_FALSE(Ledger.IsDone(approval[0]));
    // These two events ask nothing of the journal, even though the purchase is approved and its
    // month closed.
    for (TCorrectionEvent e : {TCorrectionEvent::ceReverted, TCorrectionEvent::ceIncomeChanged})
        EXPECT_TRUE(Ledger.PurchaseTasks(Purchase, e).isEmpty());

    // Posted and approved in March, then March closed again.
    Context.Journals().ReopenPeriod(Period(1).Id, Reason, Admin.Login);
    MarchPlan(true);
    // For an approval task a document in the buffer is enough. The posting is not approved in the
    // journal until a few lines later.
    EXPECT_TRUE(Ledger.IsDone(approval[0])) << "a current document exists";
    const TKrDocuments docs = PurchaseDocuments();
    ASSERT_EQ(docs.size(), 1);
    Context.Journals().Approve(docs[0].Id, Admin.Login);
    const TKrDocument approved = Context.Journals().GetDocument(docs[0].Id);
    ClosePeriods(1, 3);
    EXPECT_TRUE(Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceApprovedInClosedPeriod).isEmpty()) << "already posted";

    // An approved document cannot simply be deleted with the approval of the invoice, so the task
    // asks for a storno first. Its details quote the journal position the document got when it was
    // approved.
    const TCorrectionTasks blocked = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceRevertBlocked);
    ASSERT_EQ(blocked.size(), 1);
    EXPECT_EQ(blocked[0].Description, QString::fromUtf8("Dziennik ksiąg: storno dokumentu %1 (zatwierdzony)").arg(approved.Number.trimmed()));
    EXPECT_TRUE(blocked[0].Details.endsWith(QString::fromUtf8(
        " - najpierw storno w dzienniku (art. 23 ustawy o rachunkowości), potem cofnięcie zatwierdzenia faktury.")));
    EXPECT_TRUE(blocked[0].Details.contains(QStringLiteral("(poz. dziennika %1)").arg(approved.JournalLp)));

    // A closed month alone is no reason for a task: the saved purchase still matches its document.
    EXPECT_TRUE(Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceChangedInClosedPeriod).isEmpty())
        << "the planner finds nothing to do";
    ChangePurchase();
    const TCorrectionTasks changed = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceChangedInClosedPeriod);
    ASSERT_EQ(changed.size(), 1) << "the document and the posting date share March";
    EXPECT_EQ(changed[0].Description,
              QString::fromUtf8("Dziennik ksiąg 03.2026 - storno dokumentu %1 i nowy dekret zakupu %2 (dokument zmieniony po zamknięciu okresu)")
                  .arg(approved.Number.trimmed(), caption));
    EXPECT_TRUE(changed[0].Details.contains(QString::fromUtf8("(planer „Zaksięguj okres”: Zmieniony po zatwierdzeniu - storno i nowy dekret)")))
        << changed[0].Details.toStdString();
    // Here an existing document does not finish the task, unlike for an approval. The current one
    // still shows 492.62 while the purchase says 615.00.
    EXPECT_FALSE(Ledger.IsDone(changed[0]));
}

// Posts the same purchase twice in effect: first as a plan in the open month, which is kept for
// comparison, then for real through the correction run after the month was closed. Accounts, sides
// and amounts must agree entry by entry.
TEST_F(KrJournalCorrectionTest, RunPostsAPurchaseApprovedIntoAClosedMonthAsAnOpenMonthWould)
{
    Approve();
    // The open month's posting, for comparison to the grosz; then the month as if never posted.
    const TKrPostingPlan open = MarchPlan(false);
    TKrDocument expected;
    // The plan may hold items without a source or of other documents, so both are checked before
    // the posting is copied.
    for (const TKrPlanItem& i : open.Items)
        if (i.HasSource && i.Source.Id == Purchase.Id)
            expected = i.Posting.Document;
    ASSERT_EQ(expected.Entries.size(), 3);
    ClosePeriods(1, 3);
    const TCorrectionTasks tasks = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceApprovedInClosedPeriod);
    ASSERT_EQ(tasks.size(), 1);
    // The runner works from the stored list, so a task that PurchaseTasks merely returned would
    // not be carried out.
    StoredTask(tasks[0]);

    const TCorrectionRunReport report = TCorrectionRunner::Run(&Tasks, &Db.Connection(), Firm.Id, Admin.Login, Reason);
    const QString text = report.Lines.join(QLatin1Char('\n'));
    const TKrDocuments docs = PurchaseDocuments();
    ASSERT_EQ(docs.size(), 1) << text.toStdString();
    const TKrDocument posted = Context.Journals().GetDocument(docs[0].Id);
    EXPECT_FALSE(posted.IsApproved());
    // Has to stop the test on a difference, because the loop below uses one index for both lists.
    ASSERT_EQ(posted.Entries.size(), expected.Entries.size());
    for (int i = 0; i < posted.Entries.size(); ++i) {
        EXPECT_EQ(posted.Entries[i].AccountNumber, expected.Entries[i].AccountNumber) << i;
        EXPECT_EQ(posted.Entries[i].Side, expected.Entries[i].Side);
        EXPECT_EQ(posted.Entries[i].Amount, expected.Entries[i].Amount);
    }
    EXPECT_EQ(posted.DebitTotal(), KrMoney("492.62"));
    EXPECT_EQ(posted.CreditTotal(), KrMoney("492.62"));
    EXPECT_EQ(posted.PostingDate, EncodeDate(2026, 3, 5));

    const QString caption = Purchase.Number.trimmed();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Dziennik ksiąg 03.2026: zaksięgowano zakup %1 - dokument %2 w buforze.")
                                  .arg(caption, posted.Number.trimmed())))
        << text.toStdString();
    // The new buffer document keeps March open until the user approves it.
    EXPECT_TRUE(text.contains(QString::fromUtf8("okres %1 zostaje otwarty (").arg(Period(3).Caption()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("dokumenty faktury %1 w buforze: %2 - zatwierdź je w dzienniku (okno „Dokumenty księgowe”)")
                                  .arg(caption, posted.Number.trimmed())));
    // March stays open for the document in the buffer, and February was never reopened: the run
    // opens the month it needs and no earlier one.
    EXPECT_FALSE(Period(3).Closed);
    EXPECT_TRUE(Period(2).Closed);
    EXPECT_TRUE(Tasks.List(Firm.Id, true).isEmpty()) << "done once a current document exists";

    // Posted meanwhile: nothing more to do.
    EXPECT_EQ(Ledger.Apply(tasks[0], Admin.Login, Reason), QString::fromUtf8("Dziennik ksiąg: zakup %1 już zaksięgowany - bez zmian.").arg(caption));
}

// Two ledgers share one group, and the other one refuses its change after the journal has reopened
// March. The run must then close March again, post nothing and keep both tasks for another
// attempt.
TEST_F(KrJournalCorrectionTest, RunThatFailsMidwayRecloseWhatItOpenedAndLeavesTheTaskOpen)
{
    Approve();
    ClosePeriods(1, 3);
    const TCorrectionTasks tasks = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceApprovedInClosedPeriod);
    ASSERT_EQ(tasks.size(), 1);
    StoredTask(tasks[0]);
    // A copy keeps company, month, event and source, which puts both tasks in the same group. They
    // differ in ledger key and kind alone.
    TCorrectionTask other = tasks[0];
    other.LedgerKey = QStringLiteral("Odmowa");
    other.Kind = TCorrectionLedgerKind::clkJpkVat;
    StoredTask(other);
    TCorrectionLinks::RegisterLedger(QStringLiteral("Odmowa"), [](TDbConnection*) { return std::make_shared<TKrRefusingCorrectionLedger>(); });

    const TCorrectionRunReport report = TCorrectionRunner::Run(&Tasks, &Db.Connection(), Firm.Id, Admin.Login, Reason);
    const QString text = report.Lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Odmowa: rejestr zablokowany."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("ponownie zamknięto okres %1").arg(Period(3).Caption()))) << text.toStdString();
    EXPECT_TRUE(Period(3).Closed);
    EXPECT_TRUE(PurchaseDocuments().isEmpty()) << "nothing posted";
    EXPECT_EQ(Tasks.List(Firm.Id, true).size(), 2);
    TKrCorrectionOpened left;
    // Close took the entry while closing March again. Had it stayed, a later Close of this task
    // would work from an outdated list of periods.
    EXPECT_FALSE(KrCorrectionOpened::TakeOpened(tasks[0], left)) << "the entry was taken by the closing";
}

// With the whole year closed there is no open month for the storno. Open therefore reopens the
// year and its last month and books the storno there, while the approved March document stays in
// place.
TEST_F(KrJournalCorrectionTest, RevertBlockedInAClosedYearReversesIntoTheReopenedLastMonth)
{
    const TKrDocument approved = ApprovedMarchDocument();
    ClosePeriods(1, 12);
    TKrPeriod closing;
    // Period 99 is closed after the twelve months and before the year. It may be absent or closed
    // already, hence the two conditions.
    if (Context.Books().FindPeriodByNumber(Year.Id, 99, closing) && !closing.Closed)
        Context.Journals().ClosePeriod(closing.Id, Admin.Login);
    Context.Books().SetYearState(Year.Id, kysClosed, Admin.Login);
    TKrYear year;
    ASSERT_TRUE(Context.Books().FindYear(Year.Id, year));
    const TCorrectionTasks tasks = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceRevertBlocked);
    ASSERT_EQ(tasks.size(), 1);
    const TCorrectionTask task = tasks[0];

    // A reason of spaces counts as none, and the refusal comes before any change: after the
    // successful call below there are just two documents.
    EXPECT_EQ(MessageOf([&] { Ledger.Open(task, Admin.Login, QStringLiteral("   ")); }),
              QString::fromUtf8("Dziennik ksiąg: podaj powód wykonania korekt."));
    // For a blocked revert the storno is made here and not in Apply, because the approval of the
    // invoice can be withdrawn only once the journal no longer holds a current approved document.
    const QString opened = Ledger.Open(task, Admin.Login, Reason);
    const TKrDocuments docs = PurchaseDocuments();
    ASSERT_EQ(docs.size(), 2);
    // The storno is found by excluding the known id, so the test does not depend on the order of
    // the list.
    const TKrDocument storno = Context.Journals().GetDocument(docs[0].Id == approved.Id ? docs[1].Id : docs[0].Id);
    // The first day of the reopened month, not the March date of the reversed document, because
    // March stays closed.
    EXPECT_EQ(storno.PostingDate, EncodeDate(2026, 12, 1));
    // A red storno repeats the posting with negative amounts and leaves the sides as they are, so
    // the debit total is -492.62.
    EXPECT_EQ(storno.DebitTotal(), -KrMoney("492.62")) << "red storno";
    EXPECT_TRUE(opened.startsWith(QString::fromUtf8("Dziennik ksiąg: otwarto rok obrotowy %1; otwarto okres ").arg(year.DisplayName())))
        << opened.toStdString();
    EXPECT_TRUE(opened.endsWith(QString::fromUtf8("storno dokumentu %1 - dokument %2 w buforze z datą 2026-12-01.")
                                    .arg(approved.Number.trimmed(), storno.Number.trimmed())))
        << opened.toStdString();
    EXPECT_FALSE(Period(12).Closed);
    EXPECT_TRUE(Period(11).Closed);
    EXPECT_EQ(Ledger.Apply(task, Admin.Login, Reason),
              QString::fromUtf8("Dziennik ksiąg: bez dalszych zmian (dokument w buforze usuwa cofnięcie zatwierdzenia faktury)."));
    EXPECT_TRUE(Ledger.TaskDocuments(task).isEmpty()) << "the storno and the reversed document are no longer current";
    EXPECT_TRUE(Ledger.IsDone(task));

    // The storno still waits in the buffer, so December cannot be closed, and with an open month
    // the year stays open too. Close reports both instead of failing.
    const QString closed = Ledger.Close(task, Admin.Login, Reason);
    EXPECT_TRUE(closed.contains(QString::fromUtf8("okres %1").arg(Period(12).Caption()))) << closed.toStdString();
    EXPECT_TRUE(closed.contains(QString::fromUtf8(" zostaje otwarty (")));
    EXPECT_TRUE(closed.contains(QString::fromUtf8("- zatwierdź dokumenty w buforze i zamknij okres (okno „Okresy ksiąg”)")));
    EXPECT_TRUE(closed.contains(
        QString::fromUtf8("rok obrotowy %1 zostaje otwarty - zamknij okresy i rok (okno „Zamknięcie roku”)").arg(year.DisplayName())));
    const QString note = QString::fromUtf8("dokumenty faktury %1 w buforze: %2 - zatwierdź je w dzienniku (okno „Dokumenty księgowe”)")
                             .arg(task.SourceLabel, storno.Number.trimmed());
    EXPECT_TRUE(closed.endsWith(note + u'.')) << closed.toStdString();
    // The first Close took the record of what was reopened, so period and year are no longer
    // mentioned. The note on the buffer is worked out afresh from the documents and remains until
    // the storno is approved.
    EXPECT_EQ(Ledger.Close(task, Admin.Login, Reason), QStringLiteral("Dziennik ksiąg: ") + note + u'.') << "only the buffer note";
}

// Three tasks that Open must refuse, each with its own message: one without a purchase, one with
// an event that is not the journal's, and one whose purchase does not exist.
TEST_F(KrJournalCorrectionTest, TasksTheJournalCannotCarryOutAreRefused)
{
    Approve();
    TCorrectionTask period = NewCorrectionTask(Firm.Id, QStringLiteral("DziennikKsiag"), TCorrectionLedgerKind::clkJournal, 2026, 3,
                                               TCorrectionEvent::ceApprovedInClosedPeriod, TCorrectionSourceKind::cskNone, 0, {}, {}, {},
                                               Currency());
    // The cases are built from one another. This one gets a real purchase and a foreign event, the
    // next one a proper event and an id that does not exist, so a single thing is wrong in each.
    TCorrectionTask reverted = period;
    reverted.SourceKind = TCorrectionSourceKind::cskPurchase;
    reverted.SourceId = Purchase.Id;
    reverted.Event = TCorrectionEvent::ceReverted;
    TCorrectionTask missing = reverted;
    missing.Event = TCorrectionEvent::ceApprovedInClosedPeriod;
    missing.SourceId = Purchase.Id + 100;
    // With no invoice to read the number from, the message has to take it from the label stored in
    // the task.
    missing.SourceLabel = QStringLiteral("FZ/9");
    const struct {
        TCorrectionTask Task;
        QString Message;
    } cases[] = {
        {period, QString::fromUtf8("Dziennik ksiąg: wpis nie dotyczy dokumentu zakupu - automat nie ma możliwości go wykonać.")},
        {reverted, QString::fromUtf8("Dziennik ksiąg: zdarzenie „%1” nie dotyczy dziennika.").arg(CorrectionTaskEventText(reverted))},
        {missing, QString::fromUtf8("Dziennik ksiąg: nie ma faktury zakupu FZ/9 (id %1) - nic do zaksięgowania; oznacz wpis jako zrobiony.")
                      .arg(missing.SourceId)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { Ledger.Open(c.Task, Admin.Login, Reason); }), c.Message) << c.Message.toStdString();
    EXPECT_EQ(MessageOf([&] { Ledger.Apply(period, Admin.Login, Reason); }), cases[0].Message);
    // Close does not throw for the same task. It finds no record of a reopening and says so, which
    // lets a run call it after a refused Open.
    EXPECT_EQ(Ledger.Close(period, Admin.Login, Reason), QString::fromUtf8("Dziennik ksiąg: okresy nie były otwierane - nic do zamknięcia."));
    // A purchase that is gone can never be posted, so its task counts as done and does not stay on
    // the list for good.
    EXPECT_TRUE(Ledger.IsDone(missing)) << "a purchase that is gone";
}

// Open checks the rights of the signed-in user, not just the login it is given. A refusal must
// come before the storno, or the books would be left half corrected.
TEST_F(KrJournalCorrectionTest, ReopeningChecksTheSignedInUsersRights)
{
    const TKrDocument approved = ApprovedMarchDocument();
    ClosePeriods(1, 12);
    Context.Books().SetYearState(Year.Id, kysClosed, Admin.Login);
    const TCorrectionTasks tasks = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceRevertBlocked);
    ASSERT_EQ(tasks.size(), 1);
    // Ewa may view and add in the journal and edit approvals and periods. Reopening a closed year
    // takes an edit right beyond these, so the message ends with the hint on how to do the work by
    // hand.
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("KR_JOURNAL:podgląd"), QStringLiteral("KR_JOURNAL:dodawanie"),
                                                               QStringLiteral("KR_APPROVE:edycja"), QStringLiteral("KR_PERIODS:edycja")});
    EXPECT_EQ(MessageOf([&] { Ledger.Open(tasks[0], QStringLiteral("ewa"), Reason); }),
              QString::fromUtf8("Dziennik ksiąg: ") + NoPermissionMessage(upEdit) + u' ' + TKrCorrectionLedger::ManualHint(tasks[0]));
    // The administrator is put back before the remaining checks, so they and the tests that follow
    // do not run with Ewa's narrow rights.
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    EXPECT_EQ(PurchaseDocuments().size(), 1) << "no storno";
    EXPECT_EQ(Context.Journals().GetDocument(approved.Id).State, kdsApproved);
}

// Two rounds on one purchase. An approved document is reversed and posted anew, while a buffer
// document marked as edited by hand is left alone and the user is asked to decide.
TEST_F(KrJournalCorrectionTest, ChangedPurchaseIsReversedAndPostedAgainButAHandCorrectedBufferIsLeftToTheUser)
{
    const TKrDocument approved = ApprovedMarchDocument();
    ClosePeriods(1, 3);
    ChangePurchase();
    const TCorrectionTasks tasks = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceChangedInClosedPeriod);
    ASSERT_EQ(tasks.size(), 1);
    // For a changed purchase Open just reopens the month. The storno and the new posting follow in
    // Apply, unlike the blocked revert, where Open makes the storno.
    EXPECT_EQ(Ledger.Open(tasks[0], Admin.Login, Reason), QString::fromUtf8("Dziennik ksiąg: otwarto okres %1.").arg(Period(3).Caption()));
    EXPECT_TRUE(Period(2).Closed);
    const QString applied = Ledger.Apply(tasks[0], Admin.Login, Reason);
    EXPECT_TRUE(applied.startsWith(QString::fromUtf8("Dziennik ksiąg 03.2026: storno zatwierdzonego dekretu i nowy dekret zakupu ")))
        << applied.toStdString();
    // CurrentDocuments leaves out the reversed document and its storno, so one of the three
    // documents of this purchase remains.
    const TKrDocuments current = Ledger.CurrentDocuments(Firm.Id, Purchase.Id);
    ASSERT_EQ(current.size(), 1);
    const TKrDocument fresh = Context.Journals().GetDocument(current[0].Id);
    EXPECT_FALSE(fresh.IsApproved());
    EXPECT_EQ(fresh.DebitTotal(), KrMoney("615.00"));
    EXPECT_EQ(PurchaseDocuments().size(), 3) << "the approved one, its storno and the new one";
    EXPECT_TRUE(Ledger.IsDone(tasks[0]));
    EXPECT_TRUE(Ledger.Close(tasks[0], Admin.Login, Reason).contains(QString::fromUtf8("okres %1 zostaje otwarty (").arg(Period(3).Caption())));

    // The new buffer document corrected by hand, its month closed again, the purchase changed once more.
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE kr_dokument SET edytowany = 1 WHERE id = %1").arg(fresh.Id)).ExecSQL();
    ForceClosed(3);
    // The purchase now comes to 738.00 while its document still shows 615.00, so there is a
    // difference to correct once more.
    Purchase.Lines[0].Net = KrMoney("600.00");
    Purchase.Lines[0].Vat = KrMoney("138.00");
    Purchase.Amounts.clear();
    Purchase.Recalculate();
    Purchases->Save(Purchase, Admin.Login);
    Purchase = Purchases->Load(Purchase.Id);
    const TCorrectionTasks again = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceChangedInClosedPeriod);
    ASSERT_EQ(again.size(), 1);
    // The document is still in the buffer, so the task speaks of refreshing it and not of a
    // storno. The task is created although Apply will leave the decision to the user.
    EXPECT_TRUE(again[0].Description.contains(QString::fromUtf8("odświeżyć dekret %1").arg(fresh.Number.trimmed())));
    Ledger.Open(again[0], Admin.Login, Reason);
    EXPECT_EQ(MessageOf([&] { Ledger.Apply(again[0], Admin.Login, Reason); }),
              QString::fromUtf8("Dziennik ksiąg: zakup %1 wymaga decyzji (Zmieniony - dekret poprawiony ręcznie) - ").arg(Purchase.Number.trimmed())
                  + TKrCorrectionLedger::ManualHint(again[0]));
    EXPECT_EQ(Context.Journals().GetDocument(fresh.Id).DebitTotal(), KrMoney("615.00")) << "left as the user made it";
    // Takes the record of the reopening out of the shared store, so it does not linger after the
    // test.
    Ledger.Close(again[0], Admin.Login, Reason);
}

// A storno made while somebody has the document open would leave that person working on an
// outdated copy. Open therefore looks for edits first and names the user.
TEST_F(KrJournalCorrectionTest, DocumentUnderEditRefusesTheOpeningBeforeAnyStorno)
{
    const TKrDocument approved = ApprovedMarchDocument();
    ClosePeriods(1, 12);
    const TCorrectionTasks tasks = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceRevertBlocked);
    ASSERT_EQ(tasks.size(), 1);
    TKrJournalDraftDefinition definition;
    TDocumentDraftOwner owner;
    owner.CompanyId = Firm.Id;
    // The draft belongs to another user and workstation than the one running the corrections.
    owner.UserId = 7;
    owner.UserName = QStringLiteral("Ewa");
    owner.Station = QStringLiteral("KSIEGOWOSC-2");
    TDocumentDrafts drafts(&Db.Connection(), &definition, owner);
    drafts.BeginEdit(approved.Id);
    EXPECT_EQ(MessageOf([&] { Ledger.Open(tasks[0], Admin.Login, Reason); }),
              QString::fromUtf8("Dziennik ksiąg: dokument %1 faktury %2 jest edytowany przez Ewa - zapisz albo odrzuć edycję w oknie dokumentu i "
                                "wykonaj korekty ponownie.")
                  .arg(approved.Number.trimmed(), Purchase.Number.trimmed()));
    EXPECT_EQ(PurchaseDocuments().size(), 1) << "no storno";
    // December is still closed, so the refusal comes before the reopening as well as before the
    // storno.
    EXPECT_TRUE(Period(12).Closed);
}

// A purchase taken out of the records still has a document in the buffer of a closed month. Open
// reopens the month and announces the removal, Apply deletes the document, and Close can then
// close the month completely.
TEST_F(KrJournalCorrectionTest, ExcludedPurchaseLosesItsBufferDocumentOfAClosedMonth)
{
    Approve();
    MarchPlan(true);
    const TKrDocuments posted = PurchaseDocuments();
    ASSERT_EQ(posted.size(), 1);
    ClosePeriods(1, 2);
    // March is closed by SQL because it still holds a buffer document. The two months before it
    // are closed the normal way.
    ForceClosed(3);
    Purchases->SetPreviousProgram(Purchase.Id, true, Admin.Login);
    Purchase = Purchases->Load(Purchase.Id);
    // The exclusion leaves the approval as it was, so the task below comes from the exclusion and
    // not from a withdrawn approval.
    ASSERT_EQ(Purchase.State, TPurchaseState::pstApproved);
    const TCorrectionTasks tasks = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceChangedInClosedPeriod);
    ASSERT_EQ(tasks.size(), 1);
    const QString doc = posted[0].Number.trimmed(), caption = Purchase.Number.trimmed();
    EXPECT_EQ(tasks[0].Description,
              QString::fromUtf8("Dziennik ksiąg 03.2026 - usunąć dekret %1 zakupu %2 z bufora (dokument zmieniony po zamknięciu okresu)").arg(doc, caption));
    EXPECT_EQ(Ledger.Open(tasks[0], Admin.Login, Reason),
              QString::fromUtf8("Dziennik ksiąg: otwarto okres %1 - dokument %2 zostanie usunięty z bufora.").arg(Period(3).Caption(), doc));
    EXPECT_EQ(Ledger.Apply(tasks[0], Admin.Login, Reason),
              QString::fromUtf8("Dziennik ksiąg 03.2026: usunięto z bufora dokument %1 faktury %2 wyłączonej z ewidencji.").arg(doc, caption));
    EXPECT_TRUE(PurchaseDocuments().isEmpty());
    EXPECT_TRUE(Ledger.IsDone(tasks[0]));
    // The deleted document was the one thing left in March's buffer, so the month closes again,
    // where the other scenarios have to leave it open.
    EXPECT_EQ(Ledger.Close(tasks[0], Admin.Login, Reason), QString::fromUtf8("Dziennik ksiąg: ponownie zamknięto okres %1.").arg(Period(3).Caption()));
    EXPECT_TRUE(Period(3).Closed);
    EXPECT_EQ(Ledger.Close(tasks[0], Admin.Login, Reason), QString::fromUtf8("Dziennik ksiąg: okresy nie były otwierane - nic do zamknięcia."));
}

// The full path of a blocked revert: the attempt fails but leaves tasks behind, and the run then
// makes the storno and withdraws the approval itself.
TEST_F(KrJournalCorrectionTest, BlockedRevertOfAnApprovedDocumentIsCarriedOutByTheRun)
{
    const TKrDocument approved = ApprovedMarchDocument();
    ClosePeriods(1, 12);
    // Connects purchase approval with the corrections list. Without it the refused revert would
    // store no tasks and the run would have nothing to do.
    TCorrectionPurchases::Install();
    // The attempt works on a copy, so the fixture's purchase keeps its approved state when the
    // revert is refused.
    TPurchaseInvoice p = Purchase;
    p.State = TPurchaseState::pstToCheck;
    // The revert must fail with a message, yet the tasks read below have to survive that failure.
    // They may not be rolled back with it.
    EXPECT_FALSE(MessageOf([&] { TPurchaseApproval::RevertApproval(Purchases.get(), p, Admin.Login); }).isEmpty());
    QStringList open;
    for (const TCorrectionTask& t : Tasks.List(Firm.Id, true))
        open << t.Description;
    EXPECT_TRUE(open.contains(QString::fromUtf8("Dziennik ksiąg: storno dokumentu %1 (zatwierdzony)").arg(approved.Number.trimmed())))
        << open.join(QLatin1Char('\n')).toStdString();

    const TCorrectionRunReport report = TCorrectionRunner::Run(&Tasks, &Db.Connection(), Firm.Id, Admin.Login, Reason);
    const QString text = report.Lines.join(QLatin1Char('\n'));
    // The run goes further than the journal: once the storno exists it withdraws the approval of
    // the invoice, which was refused before.
    EXPECT_EQ(Purchases->Load(Purchase.Id).State, TPurchaseState::pstToCheck) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("z datą 2026-12-01"))) << text.toStdString();
    EXPECT_TRUE(Ledger.CurrentDocuments(Firm.Id, Purchase.Id).isEmpty());
    EXPECT_EQ(PurchaseDocuments().size(), 2) << "the approved document and its storno in the buffer";
    EXPECT_FALSE(Period(12).Closed) << "the storno waits for approval there";
    EXPECT_TRUE(Period(11).Closed);
    EXPECT_TRUE(Tasks.List(Firm.Id, true).isEmpty()) << text.toStdString();
}

// A document in the buffer does not block a revert, because withdrawing the approval deletes it.
// Two cases still need the user: somebody is editing that document, or the year is closed.
TEST_F(KrJournalCorrectionTest, BufferDocumentGivesARevertTaskOnlyWhileUnderEditAndAClosedYearNamesItself)
{
    Approve();
    MarchPlan(true);
    const TKrDocuments posted = PurchaseDocuments();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceRevertBlocked).isEmpty()) << "open period, nobody edits it";
    TKrJournalDraftDefinition definition;
    TDocumentDraftOwner owner;
    owner.CompanyId = Firm.Id;
    // UserName is left empty here, so the task text shows a dash in its place, followed by the
    // dash of the sentence itself.
    owner.UserId = 7;
    TDocumentDrafts drafts(&Db.Connection(), &definition, owner);
    const TDocumentDraftInfo draft = drafts.BeginEdit(posted[0].Id);
    const TCorrectionTasks edited = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceRevertBlocked);
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0].Description, QString::fromUtf8("Dziennik ksiąg 03.2026: dokument %1 jest edytowany przez - - zapisz albo odrzuć edycję")
                                         .arg(posted[0].Number.trimmed()));

    // The purchase without its document, the year closed: the approval task names the year.
    drafts.Discard(draft.Id);
    // The version read with the document goes along with its id, so the deletion refers to the
    // state that was listed.
    Context.Journals().Delete(posted[0].Id, posted[0].Version);
    // The months stay open and just the year is closed. The task must still arise and name the
    // year, so checking the period alone would not be enough.
    Context.Books().SetYearState(Year.Id, kysClosed, Admin.Login);
    TKrYear year;
    ASSERT_TRUE(Context.Books().FindYear(Year.Id, year));
    const TCorrectionTasks approval = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceApprovedInClosedPeriod);
    ASSERT_EQ(approval.size(), 1);
    EXPECT_EQ(approval[0].Description, QString::fromUtf8("Dziennik ksiąg 03.2026 - zaksięgować zakup %1 (rok obrotowy %2 zamknięty)")
                                           .arg(Purchase.Number.trimmed(), year.DisplayName()));
}

// Covers what Open leaves for Close: the record must survive a second Open that reopens nothing,
// and Close must not touch a period the user has closed in the meantime.
TEST_F(KrJournalCorrectionTest, ReopenedPeriodStaysRecordedUntilTheTasksClosingAndOneClosedByTheUserIsSkipped)
{
    Approve();
    ClosePeriods(1, 3);
    const TCorrectionTasks tasks = Ledger.PurchaseTasks(Purchase, TCorrectionEvent::ceApprovedInClosedPeriod);
    ASSERT_EQ(tasks.size(), 1);
    const QString march = Period(3).Caption();
    EXPECT_EQ(Ledger.Open(tasks[0], Admin.Login, Reason), QString::fromUtf8("Dziennik ksiąg: otwarto okres %1.").arg(march));
    // A later run whose first attempt failed after the reopening: nothing to reopen, the closing still knows it.
    EXPECT_EQ(Ledger.Open(tasks[0], Admin.Login, Reason), QString::fromUtf8("Dziennik ksiąg: okres %1 otwarty - bez zmian.").arg(march));
    // March is closed although the latest Open changed nothing, so that call neither emptied nor
    // replaced the record of the first one.
    EXPECT_EQ(Ledger.Close(tasks[0], Admin.Login, Reason), QString::fromUtf8("Dziennik ksiąg: ponownie zamknięto okres %1.").arg(march));
    EXPECT_TRUE(Period(3).Closed);

    Ledger.Open(tasks[0], Admin.Login, Reason);
    Context.Journals().ClosePeriod(Period(3).Id, Admin.Login);
    // The record named March, but the user had already closed it. Close skips it and answers as if
    // nothing had been reopened, instead of closing it twice.
    EXPECT_EQ(Ledger.Close(tasks[0], Admin.Login, Reason), QString::fromUtf8("Dziennik ksiąg: okresy nie były otwierane - nic do zamknięcia."));
}
