/*
 * Exercises period posting end to end on a temporary database: a planner compares source invoices
 * with the ledger documents already made from them, gives each plan line an action, and Execute
 * carries the lines out through a journal-backed store. The tests share one rhythm: build a plan,
 * execute it, change or remove invoices in the in-memory source, then plan again, because a plan
 * does not follow later changes. Execute writes Done and ResultText back into the plan, so running
 * the same plan twice is meaningful. Later tests compare batch sizes and make a store fail in
 * mid-batch to see what is rolled back.
 */
#include "KrPostingTestSupport.h"
#include "ledger/posting/tests/KrFakeDocumentSource.h"
#include "ledger/posting/uKrPostingStoreJournal.h"
#include "ledger/posting/uKrSchemeTemplates.h"

#include "db/testing/FixedSessionUser.h"
#include "db/uSessionUser.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

// Takes the built-in sample invoice and overrides only id and number, so PlInvoice(2) is source 2
// with number FV/2/2025. The expected 1230 totals below come from that sample.
TKrSourceDocument PlInvoice(qint32 AId, TDateTime ADate = EncodeDate(2025, 3, 10))
{
    TKrSourceDocument d = TKrStandardSchemes::BuiltInSample(kskSalesInvoice, ADate);
    d.Id = AId;
    d.Number = QStringLiteral("FV/%1/2025").arg(AId);
    return d;
}

// Reduces a plan to its actions in line order, so one comparison checks both the number of lines
// and what each would do.
QList<TKrPlanAction> PlActions(const TKrPostingPlan& APlan)
{
    QList<TKrPlanAction> r;
    for (const TKrPlanItem& i : APlan.Items)
        r << i.Action;
    return r;
}

// Member order matters here: Engine takes pointers to the base fixture's Books and Schemes, and
// Planner takes Engine and Store, so both must be declared before it. Source and Store are shared
// pointers because the tests keep using them while the planner works with them.
class KrPostingPlanTest : public KrPostingDatabaseTest {
protected:
    KrPostingPlanTest()
    {
        // The three invoices take the default date of 10 March 2025, inside the month that Plan()
        // asks for.
        Source->Documents = {PlInvoice(1), PlInvoice(2), PlInvoice(3)};
    }
    // Reads Source afresh at each call. A test that edits Source->Documents has to call this again
    // before the planner can notice the change.
    TKrPostingPlan Plan() { return Planner.BuildPlan(Company, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), {Source}); }
    // The id of the current ledger document of a source document; 0 when there is none.
    qint32 CurrentId(qint32 ASourceId)
    {
        TKrPostedDocument p;
        return Store->FindBySource(Company, kskSalesInvoice, ASourceId, p) ? p.DocumentId : 0;
    }

    std::shared_ptr<TKrFakeDocumentSource> Source = std::make_shared<TKrFakeDocumentSource>();
    TKrSchemeEngine Engine{&Books, &Schemes, std::make_shared<TKrSampleDictionary>(), QString()};
    // With krkRed a reversal repeats the entries with negated amounts instead of swapping their
    // sides, hence the -1230 expected below.
    std::shared_ptr<TKrJournalPostingStore> Store = std::make_shared<TKrJournalPostingStore>(&Journal, krkRed);
    TKrPostingPlanner Planner{&Engine, Store};
};

} // namespace

TEST_F(KrPostingPlanTest, PostsNewDocumentsThenFindsThemUnchangedAndReplacesAnApprovedOneThatChanged)
{
    TKrPostingPlan plan = Plan();
    EXPECT_EQ(plan.Summary(), QStringLiteral("Dokumentów: 3 - nowe: 3, odświeżenie: 0, poprawione ręcznie: 0, zmienione po "
                                             "zatwierdzeniu: 0, usunięte: 0, błędy: 0, bez zmian: 0."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE numer LIKE '201-%'")), 0); // planning creates nothing
    // Empty options are enough for new documents. The two flags used further down widen the run:
    // the first admits lines edited by hand, the second admits replacing or reversing approved
    // documents.
    const TKrPlanExecution run = Planner.Execute(plan, {}, QStringLiteral("anna"));
    EXPECT_EQ(run.Summary(), QStringLiteral("Zaksięgowano: nowe 3, odświeżone 0, storno i nowy dekret 0, usunięte z bufora 0, storno 0."));
    // A posted document must carry a 64-character source hash. Later plans need something stored
    // with the document to tell a changed invoice from an unchanged one.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE stan = 1 AND LENGTH(skrot_zrodla) = 64 "
                                   "AND utworzyl = 'anna'")), 3);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE numer = '201-00001'")), 1);
    for (const TKrPlanItem& i : plan.Items)
        EXPECT_TRUE(i.Done && i.ResultText.startsWith(QStringLiteral("Utworzono dokument w buforze (id ")));
    // The same plan again carries out nothing.
    EXPECT_EQ(Planner.Execute(plan, {}, QStringLiteral("anna")).Total(), 0);

    plan = Plan();
    EXPECT_EQ(PlActions(plan), (QList<TKrPlanAction>{kpaNone, kpaNone, kpaNone}));

    // The id is read before the approval and kept, since CurrentId(2) answers another document
    // once the replacement has run.
    const qint32 approved = CurrentId(2);
    Journal.Approve(approved, QStringLiteral("anna"));
    // Changing the description alone is enough to make the posted document out of date. As it is
    // approved, the plan answers kpaReplace and not kpaRefresh.
    Source->Documents[1].Description = QStringLiteral("Sprzedaż po korekcie opisu");
    plan = Plan();
    EXPECT_EQ(PlActions(plan), (QList<TKrPlanAction>{kpaNone, kpaReplace, kpaNone}));
    // Without the option an approved document is left alone.
    EXPECT_EQ(Planner.Execute(plan, {}, QStringLiteral("anna")).Total(), 0);
    const TKrPlanExecution replaced = Planner.Execute(plan, {false, true}, QStringLiteral("anna"));
    EXPECT_EQ(replaced.Replaced, 1);
    const TKrDocuments all = Journal.FindDocumentsBySource(Company, kskSalesInvoice, 2);
    // Source 2 now has three ledger documents in this order: the approved original, its storno
    // pointing back to it, and the new buffer document. ASSERT stops the test here because the
    // at() calls below need all three.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(1).CorrectedDocumentId, approved);
    EXPECT_EQ(all.at(1).Entries.at(0).Amount, PtAmount("-1230")); // red storno
    EXPECT_EQ(all.at(2).State, kdsBuffer);
    // The original is cancelled by its storno and the storno itself does not count, so the new
    // buffer document is the current one and the next plan finds nothing to do.
    EXPECT_EQ(CurrentId(2), all.at(2).Id);
    EXPECT_EQ(plan.Items.at(1).ResultText,
              QStringLiteral("Storno (id %1) i nowy dekret w buforze (id %2).").arg(all.at(1).Id).arg(all.at(2).Id));
    EXPECT_EQ(PlActions(Plan()), (QList<TKrPlanAction>{kpaNone, kpaNone, kpaNone}));
}

// A replacement is two writes, the storno and then the new document. If the second is refused, the
// first must go too, or the approved document would stay cancelled with nothing in its place.
TEST_F(KrPostingPlanTest, ARefusedNewDocumentTakesItsStornoBack)
{
    TKrPostingPlan plan = Plan();
    Planner.Execute(plan, {}, QStringLiteral("anna"));
    const qint32 approved = CurrentId(2);
    Journal.Approve(approved, QStringLiteral("anna"));
    Source->Documents[1].Description = QStringLiteral("Zmieniony");
    // The condition singles out the second write: Id 0 means not saved yet, CorrectedDocumentId 0
    // lets the storno through, and SourceId 2 spares the other invoices. The check is registered
    // on the class under a name, so it stays in force until it is unregistered by that name.
    TKrJournalRepository::RegisterDocumentCheck(QStringLiteral("Test"), [](TKrJournalRepository&, const TKrDocument& D) {
        return D.Id == 0 && D.CorrectedDocumentId == 0 && D.SourceId == 2 ? QStringLiteral("Odmowa testowa.") : QString();
    });
    plan = Plan();
    const TKrPlanExecution run = Planner.Execute(plan, {true, true}, QStringLiteral("anna"));
    EXPECT_EQ(run.Failed, 1);
    EXPECT_EQ(plan.Items.at(1).ResultText, QStringLiteral("Błąd: Odmowa testowa."));
    EXPECT_FALSE(plan.Items.at(1).Done);
    EXPECT_EQ(run.Summary(), QStringLiteral("Zaksięgowano: nowe 0, odświeżone 0, storno i nowy dekret 0, usunięte z bufora 0, storno 0; "
                                            "błędy: 1 (pierwszy - FV/2/2025: Odmowa testowa.)."));
    // No correcting document is left, which shows the storno was undone and not merely left out of
    // the counters.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE id_kr_dokument_korygowany IS NOT NULL")), 0);
    EXPECT_EQ(CurrentId(2), approved);

    // Once the check lets it through, the same plan carries out only the failed line.
    TKrJournalRepository::UnregisterDocumentCheck(QStringLiteral("Test"));
    // The failed line kept Done at false, so it is still eligible, while the other two lines are
    // kpaNone. Exactly one replacement follows without planning again.
    EXPECT_EQ(Planner.Execute(plan, {true, true}, QStringLiteral("anna")).Replaced, 1);
}

// Invoice 2 is approved and invoice 3 still in the buffer when both change. One run therefore
// holds a line the user may not carry out and one he may, and the refusal must not stop the other.
TEST_F(KrPostingPlanTest, StornoOfAnApprovedDocumentNeedsTheApprovalRight)
{
    TKrPostingPlan plan = Plan();
    Planner.Execute(plan, {}, QStringLiteral("anna"));
    const qint32 approved = CurrentId(2);
    Journal.Approve(approved, QStringLiteral("anna"));
    Source->Documents[1].Description = QStringLiteral("Zmieniony");
    Source->Documents[2].Description = QStringLiteral("Zmieniony w buforze");
    // A bookkeeper with every right to documents and none to approval and storno.
    struct TJournalOnly : ISessionUser {
        QString Login() override { return QStringLiteral("jan"); }
        qint32 UserId() override { return 2; }
        bool IsAdmin() override { return false; }
        // Ignores the second argument, so any operation on KR_JOURNAL is granted and any other
        // function is refused.
        bool HasPermission(const QString& AFunction, const QString&) override { return AFunction == QStringLiteral("KR_JOURNAL"); }
    };
    SetSessionUser(std::make_shared<TJournalOnly>());
    // The session user is set globally, so the guard clears it on every way out of the test;
    // otherwise the restricted user would remain for whatever runs next.
    auto cleanup = qScopeGuard([] { SetSessionUser(nullptr); });
    plan = Plan();
    EXPECT_EQ(PlActions(plan), (QList<TKrPlanAction>{kpaNone, kpaReplace, kpaRefresh}));
    const TKrPlanExecution run = Planner.Execute(plan, {true, true}, QStringLiteral("jan"));
    // Document 3 is refreshed even though the line before it failed, and the refused line leaves
    // the approved document current and without a storno.
    EXPECT_EQ(run.Refreshed, 1);
    EXPECT_EQ(run.Failed, 1);
    EXPECT_EQ(plan.Items.at(1).ResultText, QStringLiteral("Błąd: ") + NoPermissionMessage(upEdit));
    EXPECT_EQ(CurrentId(2), approved);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE id_kr_dokument_korygowany IS NOT NULL")), 0);
}

// The period posting asks only the right to add documents: refreshing and removing its own buffer documents
// is part of it, while a manual document keeps its edit and delete rights.
TEST_F(KrPostingPlanTest, AUserWhoMayOnlyAddDocumentsRefreshesAndRemovesThePostingsOwnLines)
{
    // Posted while the fixture's administrator is still signed in. The restricted user is
    // installed only after the starting documents, the manual one included, exist.
    TKrPostingPlan first = Plan();
    Planner.Execute(first, {}, QStringLiteral("anna"));
    TKrDocument manual;
    InitKrDocument(manual, Company, Year.Id);
    manual.PostingDate = EncodeDate(2025, 3, 5);
    manual.Entries = Journal.GetDocument(CurrentId(1)).Entries;
    // The entries were copied from a stored document. Clearing both ids makes them new entries of
    // the manual document instead of references to the rows of invoice 1.
    for (TKrEntry& e : manual.Entries)
        e.Id = e.DocumentId = 0;
    Journal.Save(manual, QStringLiteral("anna"));
    Source->Documents[0].Description = QStringLiteral("Zmieniony w buforze");
    // Drops invoice 3. Its ledger document is still in the buffer, so the plan removes it outright
    // and needs no storno.
    Source->Documents.removeLast();

    // Only viewing and adding are granted. The refresh and the removal below must succeed without
    // an edit or delete right.
    TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {QStringLiteral("KR_JOURNAL:podglad"), QStringLiteral("KR_JOURNAL:dodawanie")});
    TKrPostingPlan plan = Plan();
    EXPECT_EQ(PlActions(plan), (QList<TKrPlanAction>{kpaRefresh, kpaNone, kpaDelete}));
    const TKrPlanExecution run = Planner.Execute(plan, {}, QStringLiteral("jan"));
    EXPECT_EQ(run.Refreshed, 1);
    EXPECT_EQ(run.Deleted, 1);
    EXPECT_EQ(run.Failed, 0) << run.Messages.value(0).toStdString();
    EXPECT_EQ(CurrentId(3), 0);
    // The deleted document leaves no plan line behind, so two lines remain for the two invoices.
    EXPECT_EQ(PlActions(Plan()), (QList<TKrPlanAction>{kpaNone, kpaNone}));
    // The same store calls on the manual document ask for the ordinary rights and are refused. The
    // relief follows the document's origin, not the store used.
    EXPECT_EQ(MessageOf([&] { Store->DeleteBuffer(manual.Id, QStringLiteral("jan")); }), NoPermissionMessage(upDelete));
    EXPECT_EQ(MessageOf([&] { Store->SaveBuffer(manual, QStringLiteral("jan")); }), NoPermissionMessage(upEdit));
}

// Covers the three outcomes for a changed or missing source: a changed buffer document is
// refreshed, a missing approved one is reversed and a missing buffer one is deleted.
TEST_F(KrPostingPlanTest, VanishedSourcesRefreshesAndErrors)
{
    TKrPostingPlan plan = Plan();
    Planner.Execute(plan, {}, QStringLiteral("anna"));
    Journal.Approve(CurrentId(2), QStringLiteral("anna"));
    // Document 1 changes, 2 and 3 go away.
    Source->Documents[0].Values[0].Value = PtAmount("1001");
    // Document and line amounts are changed together. The total moves from 1230 to 1231, the
    // figure the plan line and the rebuilt ledger document must show.
    Source->Documents[0].Values[2].Value = PtAmount("1231");
    Source->Documents[0].Lines[0].Values[0].Value = PtAmount("601");
    Source->Documents[0].Lines[0].Values[2].Value = PtAmount("739");
    Source->Documents.removeLast();
    Source->Documents.removeLast();
    plan = Plan();
    EXPECT_EQ(PlActions(plan), (QList<TKrPlanAction>{kpaRefresh, kpaReverse, kpaDelete}));
    // The source no longer returns invoice 2, so the number and the amount of this line have to
    // come from the posted document.
    EXPECT_EQ(plan.Items.at(1).Number(), QStringLiteral("FV/2/2025"));
    EXPECT_EQ(plan.Items.at(1).Amount(), PtAmount("1230"));
    EXPECT_EQ(plan.Items.at(0).Amount(), PtAmount("1231"));
    // The second flag is needed for the reversal only; the refresh and the deletion would run
    // without it. Total is 1 refresh + 1 reversal + 1 deletion = 3.
    const TKrPlanExecution run = Planner.Execute(plan, {false, true}, QStringLiteral("anna"));
    EXPECT_EQ(run.Total(), 3);
    // A reversed document and a deleted one look the same from here: neither leaves a current
    // document for its source.
    EXPECT_EQ(CurrentId(2), 0);
    EXPECT_EQ(CurrentId(3), 0);
    EXPECT_EQ(Journal.GetDocument(CurrentId(1)).DebitTotal(), PtAmount("1231"));

    // A new document the scheme cannot build is an error line.
    Source->Documents = {PlInvoice(1), PlInvoice(5, EncodeDate(2025, 3, 12))};
    // Invoice 5 loses both its reference and its contractor id, so the account pattern
    // 201-{KONTRAHENT} has nothing to resolve. Invoice 1 was created afresh with 1230 against the
    // posted 1231, which is why it shows as a refresh.
    Source->Documents[1].Refs.clear();
    Source->Documents[1].ContractorId = 0;
    plan = Plan();
    EXPECT_EQ(PlActions(plan), (QList<TKrPlanAction>{kpaRefresh, kpaError}));
    EXPECT_EQ(plan.Items.at(1).Note, QStringLiteral("Dokument nie wskazuje obiektu słownika „Kontrahenci” (wzór konta 201-{KONTRAHENT})."));
}

TEST_F(KrPostingPlanTest, StoreChoosesTheCurrentDocumentAndKeepsBufferRules)
{
    // Document 6 reverses 5, which rules out both: 5 as reversed and 6 as a reversal. Only 7 is
    // left, and without it there is no current document.
    TKrDocument approved, reversal, newer;
    approved.Id = 5;
    approved.State = kdsApproved;
    reversal.Id = 6;
    reversal.CorrectedDocumentId = 5;
    newer.Id = 7;
    TKrDocument current;
    EXPECT_TRUE(TKrJournalPostingStore::CurrentOf({approved, reversal, newer}, current));
    EXPECT_EQ(current.Id, 7);
    EXPECT_FALSE(TKrJournalPostingStore::CurrentOf({approved, reversal}, current));
    // A failed search must also reset the output, which still held document 7 from the call
    // before.
    EXPECT_EQ(current.Id, 0);

    TKrPostingPlan plan = Plan();
    Planner.Execute(plan, {}, QStringLiteral("anna"));
    const qint32 first = CurrentId(1);
    const TKrDocument stored = Journal.GetDocument(first);
    // The journal code differing only in case and blanks keeps the stored journal.
    TKrDocument rebuilt = Engine.BuildAuto(Company, PlInvoice(1), false).Document;
    // Giving the rebuilt document the stored id makes SaveBuffer treat it as a new version of that
    // document; with id 0 it would be a new one.
    rebuilt.Id = first;
    rebuilt.JournalCode = QStringLiteral(" spr ");
    EXPECT_EQ(Store->SaveBuffer(rebuilt, QStringLiteral("anna")), first);
    EXPECT_EQ(Journal.GetDocument(first).JournalId, stored.JournalId);

    // Moved into the next fiscal year: the old buffer document goes, a new one comes.
    AddYear(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    // The cache is cleared so that the next build sees the fiscal year just added to the books.
    Engine.ClearCache();
    rebuilt = Engine.BuildAuto(Company, PlInvoice(1, EncodeDate(2026, 1, 5)), true).Document;
    rebuilt.Id = first;
    const qint32 moved = Store->SaveBuffer(rebuilt, QStringLiteral("anna"));
    // A move to another year cannot keep the id: the document is written anew and the old one
    // removed, so callers must go on with the id that SaveBuffer returns.
    EXPECT_NE(moved, first);
    TKrDocument gone;
    EXPECT_FALSE(Journal.FindDocument(first, gone));

    Journal.Approve(moved, QStringLiteral("anna"));
    rebuilt.Id = moved;
    // Approval closes the document to saving, even for the administrator signed in here. The
    // message names the ledger number, not the id.
    EXPECT_EQ(MessageOf([&] { Store->SaveBuffer(rebuilt, QStringLiteral("anna")); }),
              QStringLiteral("Dokument %1 jest zatwierdzony - zmiana tylko stornem.").arg(Journal.GetDocument(moved).Number));

    // Only current documents made from sources are posted ones: no hand-made document, no reversal.
    TKrDocument manual = Journal.GetDocument(CurrentId(2));
    // Turns a copy of a posted document into a hand-made one: no id, so it is saved as new, and no
    // source, so GetPosted has to pass it over.
    manual.Id = 0;
    manual.Source = kskManual;
    manual.SourceId = 0;
    manual.JournalId = 0;
    Journal.Save(manual, QStringLiteral("anna"));
    const qint32 reversal2 = Store->Reverse(moved, EncodeDate(2026, 1, 20), QStringLiteral("anna"));
    EXPECT_EQ(Journal.GetDocument(reversal2).PostingDate, EncodeDate(2026, 1, 20));
    QList<qint32> posted;
    for (const TKrPostedDocument& p : Store->GetPosted(Company, EncodeDate(2025, 1, 1), EncodeDate(2026, 12, 31)))
        posted << p.SourceId;
    // The range spans both years, so source 1 is not missing because of its date but because its
    // moved document was just reversed. The manual document is absent as well.
    EXPECT_EQ(posted, (QList<qint32>{2, 3}));
}

TEST(KrPostingPlanRecords, ExecutionSummaryAndOptions)
{
    TKrPlanExecution e;
    e.Created = 2;
    // Two failures with two messages, yet the summary quotes only the first. Total stays 2 because
    // it counts the created documents and not the failed ones.
    e.Failed = 2;
    e.Messages = {QStringLiteral("FV/1: pierwszy"), QStringLiteral("FV/2: drugi")};
    EXPECT_EQ(e.Summary(), QStringLiteral("Zaksięgowano: nowe 2, odświeżone 0, storno i nowy dekret 0, usunięte z bufora 0, storno 0; "
                                          "błędy: 2 (pierwszy - FV/1: pierwszy)."));
    EXPECT_EQ(e.Total(), 2);
    // Expected answers under three option sets: none, the first flag alone, the second alone. New,
    // refresh and delete run in all three, a hand-edited refresh needs the first flag, replace and
    // reverse need the second, and none and error run in no case.
    const struct {
        TKrPlanAction Action;
        bool Plain, Edited, Reverse;
    } cases[] = {{kpaNone, false, false, false},   {kpaNew, true, true, true},        {kpaRefresh, true, true, true},
                 {kpaRefreshEdited, false, true, false}, {kpaReplace, false, false, true}, {kpaDelete, true, true, true},
                 {kpaReverse, false, false, true}, {kpaError, false, false, false}};
    for (const auto& c : cases) {
        TKrPlanItem i;
        i.Action = c.Action;
        EXPECT_EQ(i.ShouldExecute({}), c.Plain) << KrPlanActionCaption(c.Action).toStdString();
        EXPECT_EQ(i.ShouldExecute({true, false}), c.Edited) << KrPlanActionCaption(c.Action).toStdString();
        EXPECT_EQ(i.ShouldExecute({false, true}), c.Reverse) << KrPlanActionCaption(c.Action).toStdString();
        // Done overrides every option. This is what makes a second Execute of the same plan
        // harmless.
        i.Done = true;
        EXPECT_FALSE(i.ShouldExecute({true, true}));
    }
    // A value outside the enumeration falls back to the caption of an unchanged line.
    EXPECT_EQ(KrPlanActionCaption(static_cast<TKrPlanAction>(42)), QStringLiteral("Bez zmian"));
}

namespace {

// Debit and credit turnovers of every account of a company, "201-00001 Wn 1230.00" each.
QStringList PlTurnovers(TDbConnection& AConnection, qint32 ACompanyId)
{
    // The side is printed as the number stored in strona, so a line reads "201-00007 1 1230". The
    // fixed ordering lets the lists of two companies be compared element by element.
    TDbQuery q(AConnection, QStringLiteral("SELECT k.numer, z.strona, SUM(z.kwota) FROM kr_zapis z JOIN kr_dokument d ON d.id = "
                                           "z.id_kr_dokument JOIN kr_konto k ON k.id = z.id_kr_konto WHERE d.id_firma = :firma "
                                           "GROUP BY k.numer, z.strona ORDER BY k.numer, z.strona"));
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(ACompanyId);
    QStringList r;
    for (q.Open(); !q.Eof(); q.Next())
        r << QStringLiteral("%1 %2 %3").arg(q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString());
    return r;
}

// Pairs each source id with the number its ledger document received. Equal lists for two companies
// mean the documents were numbered in the same order.
QStringList PlDocumentNumbers(TDbConnection& AConnection, qint32 ACompanyId)
{
    TDbQuery q(AConnection, QStringLiteral("SELECT id_zrodla, numer FROM kr_dokument WHERE id_firma = :firma ORDER BY id_zrodla"));
    q.ParamByName(QStringLiteral("firma")).SetAsInteger(ACompanyId);
    QStringList r;
    for (q.Open(); !q.Eof(); q.Next())
        r << q.Fields(0).AsString() + u' ' + q.Fields(1).AsString();
    return r;
}

// The journal store, failing one source document after its ledger document was written.
class TPlFailingStore : public TKrJournalPostingStore {
public:
    TPlFailingStore(TKrJournalRepository* AJournals, qint32 AFailingSourceId)
        : TKrJournalPostingStore(AJournals, krkRed), FFailingSourceId(AFailingSourceId)
    {
    }
    qint32 SaveBuffer(const TKrDocument& ADocument, const QString& AUser) override
    {
        // The base class writes first and the exception comes after, so there is a document, its
        // entries and perhaps a new account for the planner to roll back. Throwing before the
        // write would prove nothing about that.
        const qint32 id = TKrJournalPostingStore::SaveBuffer(ADocument, AUser);
        if (ADocument.SourceId == FFailingSourceId)
            throw EKrError(QStringLiteral("awaria zapisu"));
        return id;
    }

private:
    qint32 FFailingSourceId;
};

TKrSourceDocuments PlInvoicesOfOwnContractors(int ACount)
{
    TKrSourceDocuments r;
    for (int i = 1; i <= ACount; ++i) {
        // The day is 1 + i % 28, so it stays between 1 and 28 March for any count: i = 1 gives 2
        // March, i = 28 gives 1 March.
        TKrSourceDocument d = PlInvoice(i, EncodeDate(2025, 3, 1 + i % 28));
        d.ContractorId = i;
        // The contractor is held twice, as ContractorId and as the KONTRAHENT reference, and both
        // must name the same one. Contractor 7 then gets the account 201-00007.
        TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("KONTRAHENT"), i);
        r.append(d);
    }
    return r;
}

} // namespace

TEST_F(KrPostingPlanTest, PostingInBatchesWritesWhatPostingOneByOneWrites)
{
    // A second company in the same books posts the same month one document a commit.
    const qint32 beta = AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    AddYear(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), beta);

    Source->Documents = PlInvoicesOfOwnContractors(7);
    // Planned for beta from the same source as the batched run, so any difference in the results
    // can only come from the company or the batch size.
    TKrPostingPlan oneByOne = Planner.BuildPlan(beta, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), {Source});
    TKrPlanOptions single;
    single.BatchSize = 1;
    EXPECT_EQ(Planner.Execute(oneByOne, single, QStringLiteral("anna")).Created, 7);
    TKrPostingPlan batched = Plan();
    TKrPlanOptions batches;
    batches.BatchSize = 3; // batches of 3, 3 and 1
    const TKrPlanExecution run = Planner.Execute(batched, batches, QStringLiteral("anna"));
    EXPECT_EQ(run.Created, 7);
    EXPECT_EQ(run.Failed, 0);

    const QStringList turnovers = PlTurnovers(Db.Connection(), Company);
    // Each contractor's own sub-account of 201, the VAT and the two revenue accounts of the sample invoice.
    EXPECT_EQ(turnovers.size(), 7 + 3) << turnovers.join(u';').toStdString();
    // Accounts are sorted by number, so the seven contractor accounts come first and index 6 is
    // contractor 7.
    EXPECT_EQ(turnovers.value(6), QStringLiteral("201-00007 1 1230"));
    EXPECT_EQ(turnovers, PlTurnovers(Db.Connection(), beta));
    EXPECT_EQ(PlDocumentNumbers(Db.Connection(), Company), PlDocumentNumbers(Db.Connection(), beta));
    // The last batch holds one document, fewer than the batch size, and must still be committed.
    EXPECT_FALSE(Db.Connection().InTransaction());
}

TEST_F(KrPostingPlanTest, AFailedDocumentOfABatchLeavesNothingOfItselfAndTheOthersArePosted)
{
    Source->Documents = PlInvoicesOfOwnContractors(5);
    // A planner of its own carries the failing store; the fixture's Planner keeps the ordinary one
    // and serves the final check.
    TKrPostingPlanner planner(&Engine, std::make_shared<TPlFailingStore>(&Journal, 2));
    TKrPostingPlan plan = planner.BuildPlan(Company, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), {Source});
    TKrPlanOptions options;
    options.BatchSize = 3; // the failure in the middle of the first batch
    const TKrPlanExecution run = planner.Execute(plan, options, QStringLiteral("anna"));
    // Invoices 1 and 3 survive from the first batch, 4 and 5 make up the second.
    EXPECT_EQ(run.Created, 4);
    EXPECT_EQ(run.Failed, 1);
    EXPECT_EQ(run.Messages, QStringList{QStringLiteral("FV/2/2025: awaria zapisu")});
    for (const TKrPlanItem& i : plan.Items) {
        EXPECT_EQ(i.Done, i.Source.Id != 2) << i.Source.Id;
        if (i.Source.Id == 2) {
            EXPECT_EQ(i.ResultText, QStringLiteral("Błąd: awaria zapisu"));
        }
    }
    // Its document, its entries and the contractor's account made for it are gone; the batch's others stand.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument")), 4);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE id_zrodla = 2")), 0);
    // Looks for entries whose document is gone, which the document counts above would not reveal.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_zapis z LEFT JOIN kr_dokument d ON d.id = z.id_kr_dokument WHERE d.id IS NULL")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE numer = '201-00002'")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE numer IN ('201-00001', '201-00003', '201-00004', '201-00005')")), 4);
    EXPECT_FALSE(Db.Connection().InTransaction());
    // Posted again, the failed document alone is new.
    EXPECT_EQ(PlActions(Plan()), (QList<TKrPlanAction>{kpaNone, kpaNew, kpaNone, kpaNone, kpaNone}));
}

TEST_F(KrPostingPlanTest, AfterAFailedDocumentTheBatchReadsTheBooksAgain)
{
    // The third invoice is of the second one's contractor: the account made for the failed second one is
    // rolled back with it, so the third makes it again, and the journal's numbers leave no gap.
    Source->Documents = PlInvoicesOfOwnContractors(4);
    Source->Documents[2].ContractorId = 2;
    TKrNamedIdArrayHelper::SetId(Source->Documents[2].Refs, QStringLiteral("KONTRAHENT"), 2);
    TKrPostingPlanner planner(&Engine, std::make_shared<TPlFailingStore>(&Journal, 2));
    TKrPostingPlan plan = planner.BuildPlan(Company, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31), {Source});
    TKrPlanOptions options;
    // Larger than the four invoices, so all share one batch and the third is posted right after
    // the rollback of the second. Had the batch kept what it read earlier, the third would use an
    // account that no longer exists.
    options.BatchSize = 10;
    const TKrPlanExecution run = planner.Execute(plan, options, QStringLiteral("anna"));
    EXPECT_EQ(run.Created, 3);
    EXPECT_EQ(run.Failed, 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE numer = '201-00002'")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_zapis z JOIN kr_konto k ON k.id = z.id_kr_konto WHERE k.numer = '201-00002'")),
              1);
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT numer_w_dzienniku FROM kr_dokument ORDER BY numer_w_dzienniku"));
    QList<int> numbers;
    for (q.Open(); !q.Eof(); q.Next())
        numbers << q.Fields(0).AsInteger();
    // Invoices 1, 3 and 4 take numbers 1, 2 and 3; the number used by the failed document is given
    // out again.
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3}));
    EXPECT_FALSE(Db.Connection().InTransaction());
}
