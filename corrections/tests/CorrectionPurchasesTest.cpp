// Purchases approved, un-approved and changed in closed periods put their tasks on the list through the
// purchases module's own operations; the run's action of purchases reverts an approval.

#include "corrections/tests/CorrectionTestSupport.h"

#include "purchases/windows/uPurchaseApproval.h"

namespace {

// A revert ledger of the purchases module that blocks while told to and otherwise removes one entry.
struct TFakeRevertScript {
    // An empty text lets the un-approval go on; any other text blocks it and becomes the reason
    // shown to the user.
    QString Blocker;
    // When set, Remove throws it, which makes the un-approval fail after it has begun.
    QString RemoveError;
    // Counts completed removals only, so it also tells whether something happened before or after
    // the entries were removed.
    int Removed = 0;
};

// The module gets its ledger from a factory that makes a new object on each call. What a test sets
// and counts therefore lives in the shared script, not in the ledger.
class TFakeRevert : public IPurchaseRevertLedger {
public:
    explicit TFakeRevert(std::shared_ptr<TFakeRevertScript> AScript) : S(std::move(AScript)) {}
    QString Blocker(const TPurchaseInvoice&) override { return S->Blocker; }
    QStringList Remove(const TPurchaseInvoice& AInvoice, const QString&) override
    {
        // Throws before the counter moves, so a failed removal leaves Removed unchanged.
        if (!S->RemoveError.isEmpty())
            throw EPurchaseLinkError(S->RemoveError);
        ++S->Removed;
        // The returned texts name the removed entries; they reappear after "usunięto wpisy:" in
        // the message of the run.
        return {QStringLiteral("wpis VAT %1").arg(AInvoice.Number)};
    }

private:
    std::shared_ptr<TFakeRevertScript> S;
};

// Drives the purchases module's real approval and save operations with a scripted revert ledger on
// one side and a scripted correction ledger on the other. The members are initialised before the
// constructor's body, so the correction ledger is already registered when the hooks are installed.
class CorrectionPurchasesTest : public CorrectionTest {
protected:
    std::shared_ptr<TFakeRevertScript> Revert = std::make_shared<TFakeRevertScript>();
    std::shared_ptr<TFakeLedgerScript> Vat = AddLedger(QStringLiteral("EwidencjaVAT"));
    const QString Blocked = QStringLiteral("Okres VAT 03.2026 jest zamknięty.");

    CorrectionPurchasesTest()
    {
        TCorrectionPurchases::Install();
        // The factory captures this and reads Revert only when it is called, so the registration
        // must not outlive the fixture.
        RegisterPurchaseRevertLedger(QStringLiteral("EwidencjaVAT"), [this](TDbConnection*) { return std::make_shared<TFakeRevert>(Revert); });
        // One task per event in March, as a ledger of a closed month gives it.
        Vat->Purchase = [](const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent) {
            // Company, ledger key, source document and details are left empty on purpose: the
            // tests check that they are completed from the purchase and the ledger.
            TCorrectionTask t;
            t.Kind = TCorrectionLedgerKind::clkJpkVat;
            t.Year = 2026;
            t.Month = 3;
            t.Event = AEvent;
            // The description ends with a full stop, which has to disappear when several
            // descriptions are joined into one sentence.
            t.Description = QStringLiteral("Korekta JPK_VAT 03.2026 - %1 %2.").arg(CorrectionEventText(AEvent).toLower(), AInvoice.Number);
            t.Amount = AInvoice.TotalVat;
            return TCorrectionTasks{t};
        };
    }
    // Removes the factory that holds this before the members are destroyed; otherwise a later test
    // could call it on a dead fixture.
    ~CorrectionPurchasesTest() override { UnregisterPurchaseRevertLedger(QStringLiteral("EwidencjaVAT")); }

    TPurchaseInvoice ToCheck(const QString& ANumber)
    {
        TPurchaseInvoice p = Purchase(ANumber, QStringLiteral("7251801126"), EncodeDate(2026, 3, 2));
        // The purchase helper gives an approved document, which the un-approval tests use as it
        // is; here it is set back so that there is something to approve.
        p.State = TPurchaseState::pstToCheck;
        return Saved(p);
    }

    TPurchaseApprovalResult RevertIds(const QList<int>& AIds) { return TPurchaseApproval::Revert(&Repo, AIds, User); }
};

TEST_F(CorrectionPurchasesTest, AnApprovalAddsTheLedgersTasksCompletedFromThePurchase)
{
    const TPurchaseInvoice p = ToCheck(QStringLiteral("FV/1"));
    auto ue = AddLedger(QStringLiteral("VAT-UE"), TCorrectionLedgerKind::clkVatUe);
    // One ledger fails while the other delivers its task. The approval must still go through, with
    // the failure only as a warning.
    ue->Raise[QStringLiteral("PurchaseTasks")] = QStringLiteral("brak informacji VAT-UE.");

    const TPurchaseApprovalResult r = TPurchaseApproval::Approve(&Repo, {p.Id}, {}, User);
    EXPECT_EQ(r.Changed, 1);
    EXPECT_EQ(r.Warnings, (QStringList{QStringLiteral("FV/1: Dodano do listy »Korekty do zrobienia«: Korekta JPK_VAT 03.2026 - zatwierdzenie w "
                                                      "zamkniętym okresie FV/1."),
                                       QStringLiteral("FV/1: Lista »Korekty do zrobienia« - błąd: VAT-UE: brak informacji VAT-UE.")}));
    const TCorrectionTasks tasks = Tasks.List(Company, true);
    ASSERT_EQ(tasks.size(), 1);
    // From here on the checks cover what the fake ledger left out: the company, the key of the
    // ledger that gave the task, and the kind, id and number of the purchase.
    EXPECT_EQ(tasks[0].CompanyId, Company);
    EXPECT_EQ(tasks[0].LedgerKey, QStringLiteral("EwidencjaVAT"));
    EXPECT_EQ(tasks[0].SourceKind, TCorrectionSourceKind::cskPurchase);
    EXPECT_EQ(tasks[0].SourceId, p.Id);
    EXPECT_EQ(tasks[0].SourceLabel, QStringLiteral("FV/1"));
    EXPECT_EQ(tasks[0].Amount, Money("23.00"));
    EXPECT_EQ(TestLogLines(QStringLiteral("Korekty do zrobienia - dokument zakupu FV/1: VAT-UE: brak informacji VAT-UE.")).size(), 1);

    // A period no ledger finds closed: nothing added, nothing said.
    Vat->Purchase = nullptr;
    const TPurchaseInvoice q = ToCheck(QStringLiteral("FV/2"));
    // The ledger still raises its error when asked, which would put a warning on the second
    // approval, so it has to go first.
    TCorrectionLinks::UnregisterLedger(QStringLiteral("VAT-UE"));
    EXPECT_TRUE(TPurchaseApproval::Approve(&Repo, {q.Id}, {}, User).Warnings.isEmpty());
    EXPECT_EQ(Tasks.OpenCount(Company), 1);
}

TEST_F(CorrectionPurchasesTest, ABlockedUnApprovalSaysWhatWasAddedAndOnceListedSaysSo)
{
    const TPurchaseInvoice p = Saved(Purchase(QStringLiteral("FV/3"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2)));
    Revert->Blocker = Blocked;
    auto journal = AddLedger(QStringLiteral("DziennikKsiag"), TCorrectionLedgerKind::clkJournal);
    // Unlike the VAT ledger, this one fills in Details and gives a description without a final
    // full stop, so both variants meet in one message.
    journal->Purchase = [](const TPurchaseInvoice&, TCorrectionEvent AEvent) {
        TCorrectionTask t = NewCorrectionTask(0, QString(), TCorrectionLedgerKind::clkJournal, 2026, 3, AEvent, TCorrectionSourceKind::cskNone, 0,
                                              QString(), QStringLiteral("Dziennik ksiąg: storno dokumentu PK/1"), QStringLiteral("najpierw storno"),
                                              Currency());
        return TCorrectionTasks{t};
    };

    TPurchaseApprovalResult r = RevertIds({p.Id});
    // The blocking text comes first, then the descriptions joined by "; ". The first loses its own
    // full stop and a single one closes the sentence.
    ASSERT_EQ(r.Errors.size(), 1);
    EXPECT_EQ(r.Errors[0], QStringLiteral("FV/3: ") + Blocked
                               + QStringLiteral(" Dodano do listy »Korekty do zrobienia«: Korekta JPK_VAT 03.2026 - cofnięcie zatwierdzenia w "
                                                "zamkniętym okresie FV/3; Dziennik ksiąg: storno dokumentu PK/1."));
    const TCorrectionTasks tasks = Tasks.List(Company, true);
    // Both tasks are for March 2026, so the kind of ledger decides the order: JPK_VAT stands
    // before the journal.
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks[0].Details, Blocked) << "empty details take the blocking text";
    EXPECT_EQ(tasks[1].Details, QStringLiteral("najpierw storno")) << "given details stay";
    // A blocked attempt stores tasks but leaves the purchase itself approved.
    EXPECT_EQ(Repo.Load(p.Id).State, TPurchaseState::pstApproved);

    // The same attempt finds both tasks open. They are refreshed and not added, so the message
    // changes from "Dodano do listy" to "Już na liście" and the count stays at two.
    r = RevertIds({p.Id});
    EXPECT_EQ(r.Errors[0], QStringLiteral("FV/3: ") + Blocked
                               + QStringLiteral(" Już na liście »Korekty do zrobienia«: Korekta JPK_VAT 03.2026 - cofnięcie zatwierdzenia w "
                                                "zamkniętym okresie FV/3; Dziennik ksiąg: storno dokumentu PK/1."));
    EXPECT_EQ(Tasks.OpenCount(Company), 2);
}

TEST_F(CorrectionPurchasesTest, AnUnApprovalStoresItsTasksOnlyOnceItIsCommitted)
{
    const TPurchaseInvoice p = Saved(Purchase(QStringLiteral("FV/4"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2)));
    // The tasks are collected while the entries still exist.
    int removedWhenAsked = -1;
    // The earlier script is copied into the lambda because the assignment replaces it; calling
    // Vat->Purchase from inside would call the lambda itself without end.
    Vat->Purchase = [&, previous = Vat->Purchase](const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent) {
        // Notes how many entries were gone when the ledger was asked. The starting value of -1
        // would mean that it was never asked.
        removedWhenAsked = Revert->Removed;
        return previous(AInvoice, AEvent);
    };

    // The removal fails after the tasks were collected, so they must be dropped together with the
    // rolled-back un-approval.
    Revert->RemoveError = QStringLiteral("Nie usunięto wpisu VAT.");
    TPurchaseApprovalResult r = RevertIds({p.Id});
    EXPECT_EQ(r.Errors, QStringList{QStringLiteral("FV/4: Nie usunięto wpisu VAT.")});
    EXPECT_EQ(Tasks.OpenCount(Company), 0) << "a rolled-back un-approval stores nothing";

    Revert->RemoveError.clear();
    r = RevertIds({p.Id});
    EXPECT_EQ(r.Changed, 1);
    // By now one entry has been removed, but the ledger was asked while the counter was still 0.
    // It needs the entries to find out what has to be corrected.
    EXPECT_EQ(removedWhenAsked, 0);
    EXPECT_EQ(r.Warnings, QStringList{QStringLiteral("FV/4: Dodano do listy »Korekty do zrobienia«: Korekta JPK_VAT 03.2026 - cofnięte "
                                                     "zatwierdzenie - złożona informacja FV/4.")});
    // value(0) gives a default task for an empty list, so a missing task fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(Tasks.List(Company, true).value(0).Event, TCorrectionEvent::ceReverted);
}

TEST_F(CorrectionPurchasesTest, ASavedChangeOfAnApprovedPurchaseAddsItsTask)
{
    TPurchaseInvoice p = Saved(Purchase(QStringLiteral("FV/5"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2)));
    // The first save of an approved purchase is not a change of an approved one, so it adds no
    // task.
    EXPECT_EQ(Tasks.OpenCount(Company), 0);
    p.Amounts[0].Net = Money("200.00");
    p.Amounts[0].Vat = Money("46.00");
    Repo.Save(p, User);
    // Save hands back no list of warnings, so what it put on the list is read from the repository
    // afterwards.
    EXPECT_EQ(Repo.CorrectionNotes(), QStringList{QStringLiteral("Dodano do listy »Korekty do zrobienia«: Korekta JPK_VAT 03.2026 - zmiana "
                                                                 "zatwierdzonego dokumentu FV/5.")});
    // The task carries the VAT after the change, 46.00, not the amount approved before.
    EXPECT_EQ(Tasks.List(Company, true).value(0).Amount, Money("46.00"));
}

TEST_F(CorrectionPurchasesTest, TheRunRevertsABlockedApprovalWithoutAddingTasksOfItsOwn)
{
    const TPurchaseInvoice p = Saved(Purchase(QStringLiteral("FV/6"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2)));
    // Calls the action the run uses for a task of a purchase; the event of the task decides
    // whether there is anything to undo.
    const auto undo = [&](TCorrectionEvent AEvent) {
        return TCorrectionPurchases::UndoApproval(&Db.Connection(), Company, p.Id, AEvent, User, QStringLiteral("korekta"));
    };
    // Only a blocked un-approval asks for the approval to be reverted. For a late approval or a
    // late change the result is an empty text and the purchase stays approved.
    EXPECT_EQ(undo(TCorrectionEvent::ceApprovedInClosedPeriod), QString());
    EXPECT_EQ(undo(TCorrectionEvent::ceChangedInClosedPeriod), QString());
    EXPECT_EQ(Repo.Load(p.Id).State, TPurchaseState::pstApproved);

    // Still blocked: the error passes to the run and the hooks work again afterwards.
    Revert->Blocker = Blocked;
    // The text arrives as it is, without the document number that the purchases window's operation
    // puts in front.
    EXPECT_EQ(MessageOf<EPurchaseError>([&] { undo(TCorrectionEvent::ceRevertBlocked); }), Blocked);
    // The action raises the depth while it works so that the hooks add no tasks. It must be back
    // at 0 after an exception too, or later approvals by the user would add none either.
    EXPECT_EQ(TCorrectionPurchases::HookDepth(), 0);
    EXPECT_EQ(Tasks.OpenCount(Company), 0) << "the run's own attempt adds no task";

    // The run opened the month: the un-approval goes through and no ceReverted task is added.
    Revert->Blocker.clear();
    EXPECT_EQ(undo(TCorrectionEvent::ceRevertBlocked), QStringLiteral("cofnięto zatwierdzenie dokumentu zakupu FV/6 - usunięto wpisy: wpis VAT FV/6."));
    EXPECT_EQ(Repo.Load(p.Id).State, TPurchaseState::pstToCheck);
    EXPECT_EQ(Tasks.OpenCount(Company), 0);
    EXPECT_EQ(TestLogLines(QStringLiteral("Wykonaj korekty - cofnięto zatwierdzenie dokumentu zakupu FV/6 (id %1), użytkownik admin, powód: korekta")
                               .arg(p.Id))
                  .size(),
              1);
    // Repeating the action is harmless: a purchase already waiting to be checked is reported and
    // left unchanged.
    EXPECT_EQ(undo(TCorrectionEvent::ceRevertBlocked), QStringLiteral("dokument zakupu FV/6 jest już do sprawdzenia - bez zmian."));

    TPurchaseInvoice rejected = Purchase(QStringLiteral("FV/7"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 3));
    rejected.State = TPurchaseState::pstToCheck;
    // The state alone would give the "bez zmian" answer above. The different message shows that
    // the rejection is tested before the state.
    rejected.Rejected = true;
    rejected = Saved(rejected);
    EXPECT_EQ(TCorrectionPurchases::UndoApproval(&Db.Connection(), Company, rejected.Id, TCorrectionEvent::ceRevertBlocked, User, QStringLiteral("x")),
              QStringLiteral("dokument zakupu FV/7 jest odrzucony albo z poprzedniego programu - zatwierdzenia nie cofnięto."));
}

TEST_F(CorrectionPurchasesTest, ABlockedUnApprovalIsCarriedOutByTheRun)
{
    const TPurchaseInvoice p = Saved(Purchase(QStringLiteral("FV/8"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2)));
    Revert->Blocker = Blocked;
    // The user's own attempt is blocked, and that is what puts the task on the list for the run.
    RevertIds({p.Id});
    ASSERT_EQ(Tasks.OpenCount(Company), 1);
    // Opening the month lifts the block; the ledger is done once the purchase is no longer approved.
    Vat->OnOpen = [&] { Revert->Blocker.clear(); };
    // Reads the purchase from the database, so the task can only be closed when the un-approval
    // was really stored.
    Vat->Done = [&](const TCorrectionTask&) { return Repo.Load(p.Id).State == TPurchaseState::pstToCheck; };

    // The steps depend on each other: opening the month clears the block, the un-approval then
    // succeeds, and only after that does the ledger answer that the task is done.
    const TCorrectionRunReport r = TCorrectionRunner::Run(&Tasks, &Db.Connection(), Company, User, QStringLiteral("korekta marca"));
    EXPECT_TRUE(r.Lines.contains(QStringLiteral("  dokument: cofnięto zatwierdzenie dokumentu zakupu FV/8 - usunięto wpisy: wpis VAT FV/8.")));
    EXPECT_TRUE(r.Lines.contains(QStringLiteral("  zrobione: JPK_VAT 03.2026 - Korekta JPK_VAT 03.2026 - cofnięcie zatwierdzenia w zamkniętym okresie FV/8.")));
    EXPECT_EQ(Repo.Load(p.Id).State, TPurchaseState::pstToCheck);
    EXPECT_EQ(Tasks.OpenCount(Company), 0) << "the run's own un-approval added no task";
}

TEST(CorrectionPurchaseTextsTest, TextsAreJoinedIntoOneSentenceList)
{
    // Stops and blanks at the end of each text are stripped repeatedly, so "  drugi . . " becomes
    // "drugi". The blank third text is dropped, and one full stop is put at the end.
    EXPECT_EQ(TCorrectionPurchases::JoinTexts({QStringLiteral("pierwszy."), QStringLiteral("  drugi . . "), QStringLiteral(" ")}),
              QStringLiteral("pierwszy; drugi."));
    // When nothing is left after stripping, the result is empty and not a lone full stop.
    EXPECT_EQ(TCorrectionPurchases::JoinTexts({QStringLiteral(" "), QStringLiteral("..")}), QString());
    TCorrectionTask t;
    t.Kind = TCorrectionLedgerKind::clkVatUe;
    t.Year = 2026;
    t.Month = 2;
    EXPECT_EQ(TCorrectionPurchases::TaskCaption(t), QStringLiteral("VAT-UE 02.2026"));
    TPurchaseInvoice p;
    p.Id = 12;
    p.Number = QStringLiteral("  ");
    // A number of blanks only counts as missing, and the id takes its place.
    EXPECT_EQ(TCorrectionPurchases::DocumentCaption(p), QStringLiteral("id 12"));
}

} // namespace
