/*
 * Exercises the year-closing repository against a real database, from its settings and step
 * confirmations to the closing documents, the close itself, the next year's opening balance and
 * the distribution of the result. The tests share the fixture's firm and its 2025 year, whose
 * books start with 1000.00 of income on 700 and 700.00 of cost on 401, so a gross result of 300.00
 * runs through most expected figures. The usual path is CloseMonths, ConfirmAll,
 * ExecuteResultTransfer, ExecuteIncomeTax, ExecuteTaxTransfer and CloseYear, and a test that
 * leaves out a step does so to provoke a refusal. Refusals are compared by their exact Polish
 * text, so rewording a message in the repository breaks tests here. Where a refusal must leave no
 * trace, row counts are taken before and after it.
 */
#include "KrClosingTestSupport.h"
#include "db/testing/RightsProbe.h"
#include "db/uDbParams.h"
#include "db/uLogger.h"
#include "ledger/core/uKrAccess.h"
#include "platform/rtl/Format.h"
#include "platform/testing/TempDir.h"

#include <QFile>
#include <latch>
#include <thread>

namespace {

// The name handed over as the acting user, independent of whoever is signed in to the session. It
// is repeated as plain text in the history query and in the expected log line of the closing test,
// so a change here has to be made there too.
const QString KrYcUser = QStringLiteral("anna");

// Counts finished steps through IsFinished, which also holds for a step that does not apply. That
// is why a year with every step done except the close gives 10 of 11 even though its cost
// settlement is not applicable.
int KrYcFinished(const TKrClosingStatus& AStatus)
{
    int n = 0;
    for (const TKrClosingStepState& s : AStatus.Steps)
        n += s.IsFinished() ? 1 : 0;
    return n;
}

} // namespace

class KrYearClosingRepositoryTest : public KrClosingTest {};

// Covers three things that live in the database rather than in one method: the version row of the
// schema, the check constraint on the history table and the refusal to delete a year the closing
// still refers to.
TEST_F(KrYearClosingRepositoryTest, SchemaOnceConstraintsAndTheYearUsageCheck)
{
    Closing.CreateSchema();
    // The first count pins the version and description of the row; the second, without those
    // conditions, shows that the module has no further version row beside it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilZamkniecie' AND wersja = 1 AND opis = "
                    "'Księgi rachunkowe: zamknięcie roku - ustawienia, kroki, dokumenty, historia'"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilZamkniecie'"), 1);
    EXPECT_TRUE(Closing.SchemaExists());

    QString engineText;
    try {
        // Written as raw SQL to go round the repository, so that only the table's own constraint
        // can refuse action 3. If the insert went through, engineText would stay empty and the
        // check below would fail.
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO kr_rok_historia (id_kr_rok, akcja, data) VALUES (%1, 3, '2025-12-31')").arg(Year.Id));
    } catch (const EDatabaseError& e) {
        engineText = e.EngineText();
    }
    EXPECT_TRUE(engineText.contains(QStringLiteral("ck_kr_rok_historia_akcja"))) << qPrintable(engineText);

    // A year without documents: only the closing's rows keep it.
    TKrYear spare;
    // The year 2027 does not overlap the fixture's 2025, and it gets no documents, so a document
    // can't be the reason why it refuses to be deleted.
    InitKrYear(spare, Firm, EncodeDate(2027, 1, 1), EncodeDate(2027, 12, 31));
    Repo.CreateYear(spare, QStringLiteral("test"));
    Closing.ConfirmStep(spare.Id, kcsInventory, QStringLiteral("spis 31.12"), KrYcUser);
    EXPECT_TRUE(MessageOf<EKrError>([&] { Repo.DeleteYear(spare.Id); }).contains(QStringLiteral("ma kroki zamknięcia roku albo historię zamknięć")));
    // Cancelling the confirmation has to remove the step's row altogether. A row left behind with
    // an empty confirmation would still block the deletion that follows.
    Closing.CancelConfirmation(spare.Id, kcsInventory);
    Repo.DeleteYear(spare.Id);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rok WHERE id = %1").arg(spare.Id)), 0);
}

// Follows one settings record through its versions: unsaved defaults, version 1, version 2, then
// three refused saves that must leave version 2 in place.
TEST_F(KrYearClosingRepositoryTest, SettingsAreNormalisedValidatedAndGuardedByTheirVersion)
{
    // With nothing stored yet, GetSettings returns defaults with Id 0 instead of failing.
    // SaveSettings later writes the new Id and Version back into the object it was given, which is
    // why s can be saved again without reloading.
    TKrClosingSettings s = Closing.GetSettings(Firm);
    EXPECT_EQ(s.Id, 0);
    EXPECT_EQ(s.ResultAccount, QStringLiteral("860"));
    // Spaces are dropped inside the number as well as around it, so " 24 9 " is stored as 249.
    s.DividendAccount = QStringLiteral(" 24 9 ");
    Closing.SaveSettings(s, KrYcUser);
    EXPECT_NE(s.Id, 0);
    EXPECT_EQ(s.Version, 1);
    EXPECT_EQ(Closing.GetSettings(Firm).DividendAccount, QStringLiteral("249"));

    // Taken at version 1, before the second save raises the stored version to 2. Saving it again
    // would overwrite the newer row, so it has to end in a conflict.
    const TKrClosingSettings stale = s;
    Closing.SaveSettings(s, KrYcUser);
    EXPECT_EQ(s.Version, 2);
    const QString conflict = QStringLiteral("Ustawienia zamknięcia roku zmienił w międzyczasie inny użytkownik. Odśwież dane.");
    TKrClosingSettings copy = stale;
    EXPECT_EQ(MessageOf<EKrConflictError>([&] { Closing.SaveSettings(copy, KrYcUser); }), conflict);
    // Fresh defaults carry Id 0, as if the firm had no settings yet. Since a row exists by now,
    // the save must report the same conflict and not insert a second row or replace the first.
    TKrClosingSettings defaults;
    InitKrClosingSettings(defaults, Firm);
    defaults.ResultAccount = QStringLiteral("861");
    EXPECT_EQ(MessageOf<EKrConflictError>([&] { Closing.SaveSettings(defaults, KrYcUser); }), conflict);

    // The result account is 860, so setting the retained result account to 860 makes the two
    // equal. Reading the settings back shows that the refused save changed neither the accounts
    // nor the version.
    TKrClosingSettings same = s;
    same.RetainedResultAccount = QStringLiteral("860");
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.SaveSettings(same, KrYcUser); }),
              QStringLiteral("Konto wyniku finansowego i konto wyniku w zatwierdzeniu muszą być różne."));
    const TKrClosingSettings stored = Closing.GetSettings(Firm);
    EXPECT_EQ(stored.Version, 2);
    EXPECT_EQ(stored.ResultAccount, QStringLiteral("860"));
    EXPECT_EQ(stored.RetainedResultAccount, QStringLiteral("820"));
}

// Runs each listed write with the closing's edit right missing and expects the permission message
// itself. Several of the calls would fail anyway, for example the opening balance without a next
// year or the undo of a step that has no document. Getting the permission text instead proves that
// the right is asked before any other check. A new write method of the repository belongs in this
// list.
TEST_F(KrYearClosingRepositoryTest, EveryWriteAsksTheEditRightOnTheClosingFirst)
{
    // Done before the session user is replaced, because the setup has to succeed and only the
    // listed writes are to be refused.
    CloseMonths(Year.Id);
    const QString refused = NoPermissionMessage(upEdit);
    TKrClosingSettings settings = Closing.GetSettings(Firm);
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"SaveSettings", [&] { Closing.SaveSettings(settings, KrYcUser); }},
        {"ConfirmStep", [&] { Closing.ConfirmStep(Year.Id, kcsDepreciation, {}, KrYcUser); }},
        {"CancelConfirmation", [&] { Closing.CancelConfirmation(Year.Id, kcsDepreciation); }},
        {"ExecuteCostSettlement", [&] { Closing.ExecuteCostSettlement(Year.Id, KrYcUser); }},
        {"ExecuteResultTransfer", [&] { Closing.ExecuteResultTransfer(Year.Id, KrYcUser); }},
        {"ExecuteIncomeTax", [&] { Closing.ExecuteIncomeTax(Year.Id, Currency(), KrYcUser); }},
        {"ExecuteTaxTransfer", [&] { Closing.ExecuteTaxTransfer(Year.Id, KrYcUser); }},
        {"UndoStep", [&] { Closing.UndoStep(Year.Id, kcsResultTransfer, KrYcUser); }},
        {"CloseYear", [&] { Closing.CloseYear(Year.Id, KrYcUser); }},
        {"ReopenYear", [&] { Closing.ReopenYear(Year.Id, QStringLiteral("korekta"), KrYcUser, true); }},
        {"OpenNextYear", [&] { Closing.OpenNextYear(Year.Id, KrYcUser, 12); }},
        {"GenerateOpeningBalance", [&] { Closing.GenerateOpeningBalance(Year.Id, KrYcUser); }},
        {"DistributeResult", [&] { Closing.DistributeResult(Year.Id, Year.DateTo, {{kdkDividend, QStringLiteral("249"), Currency::FromInt(1)}}, KrYcUser); }},
    };
    // One sum over the closing's tables, documents and years. It is compared once, after both
    // rounds, so a row added by any of the refused calls shows up as a difference.
    const auto rows = [&] {
        return Count("SELECT (SELECT COUNT(*) FROM kr_zamkniecie_ustawienia) + (SELECT COUNT(*) FROM kr_zamkniecie_krok) + "
                     "(SELECT COUNT(*) FROM kr_zamkniecie_dokument) + (SELECT COUNT(*) FROM kr_rok_historia) + (SELECT COUNT(*) FROM "
                     "kr_dokument) + (SELECT COUNT(*) FROM kr_rok)");
    };
    const qint64 before = rows();
    // Every other right of the ledger, so that only the closing's own check can refuse.
    SetSessionUser(TFixedSessionUser::EveryRightBut(QStringLiteral("ewa"), KrFunctionClosing));
    for (const auto& [name, write] : writes)
        EXPECT_EQ(MessageOf<EKrError>(write), refused) << name;
    // With no session user the answer must be the same refusal, not free access.
    SetSessionUser(nullptr);
    for (const auto& [name, write] : writes)
        EXPECT_EQ(MessageOf<EKrError>(write), refused) << name << " with nobody signed in";
    EXPECT_EQ(rows(), before);
}

// Reads the status twice, first from untouched books and then after the months are closed, two
// steps are confirmed and a next year exists.
TEST_F(KrYearClosingRepositoryTest, StatusOfTheYearFromItsBooks)
{
    TKrClosingStatus status = Closing.GetStatus(Year.Id);
    ASSERT_EQ(status.Steps.size(), 11);
    EXPECT_EQ(status.StepState(kcsMonths).Status, kssPending);
    EXPECT_EQ(status.StepState(kcsMonths).Info, QStringLiteral("Zamknięte miesiące: 0 z 12."));
    EXPECT_EQ(status.StepState(kcsBuffer).Info, QStringLiteral("Wszystkie dokumenty roku są zatwierdzone."));
    EXPECT_EQ(status.StepState(kcsCostSettlement).Status, kssNotApplicable);
    EXPECT_TRUE(status.StepState(kcsCostSettlement).Info.startsWith(QStringLiteral("Ewidencja kosztów: ")));
    // The balance is shown as debit minus credit: 700.00 on 401 less 1000.00 on 700 gives -300.00.
    // GrossResult has the opposite sign, so the same books give a profit of 300.
    EXPECT_EQ(status.StepState(kcsResultTransfer).Info,
              QStringLiteral("Saldo kont przychodów i kosztów do przeksięgowania na konto 860: -300,00."));
    EXPECT_EQ(status.StepState(kcsTaxTransfer).Status, kssPending) << "pending while the income tax has no row";
    EXPECT_EQ(status.GrossResult, KrClAmount("300"));
    EXPECT_EQ(status.NextYearId, 0);

    CloseMonths(Year.Id);
    Closing.ConfirmStep(Year.Id, kcsAccruals, QStringLiteral("  brak RMK  "), KrYcUser);
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.ConfirmStep(Year.Id, kcsIncomeTax, {}, KrYcUser); }),
              QStringLiteral("Krok „Podatek dochodowy” nie jest potwierdzany przez użytkownika."));
    // The limit of 500 applies to the trimmed note. 501 letters are refused, while 500 letters
    // followed by two spaces are accepted and stored as 500.
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.ConfirmStep(Year.Id, kcsFxValuation, QString(501, u'x'), KrYcUser); }),
              QStringLiteral("Adnotacja może mieć najwyżej 500 znaków."));
    Closing.ConfirmStep(Year.Id, kcsFxValuation, QString(500, u'x') + QStringLiteral("  "), KrYcUser);
    const TKrYear next = NextYear();
    status = Closing.GetStatus(Year.Id);
    EXPECT_EQ(status.StepState(kcsMonths).Status, kssDone);
    EXPECT_EQ(status.StepState(kcsAccruals).Note, QStringLiteral("brak RMK"));
    EXPECT_EQ(status.StepState(kcsAccruals).ConfirmedBy, KrYcUser);
    // The confirmation time is compared to the minute, so the test relies on the fixture's fixed
    // clock and not on the time of the run.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), status.StepState(kcsAccruals).ConfirmedAt), QStringLiteral("2026-02-10 09:30"));
    EXPECT_EQ(status.StepState(kcsFxValuation).Note.size(), 500);
    EXPECT_EQ(status.NextYearId, next.Id);
    EXPECT_EQ(status.OpeningBalanceCount, 0);
}

// Checks the order of the steps first, then the posting. Income and costs reach 860 as two
// separate entries, a credit of 1000.00 and a debit of 700.00, and are not netted to 300.00.
TEST_F(KrYearClosingRepositoryTest, ResultTransferWaitsForEarlierStepsAndPostsBothSidesOnTheResult)
{
    CloseMonths(Year.Id);
    // Only the months are closed here, so depreciation is the first step still open. The message
    // names that step and puts its Info text in brackets, full stop included, which explains the
    // odd punctuation at the end.
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.ExecuteResultTransfer(Year.Id, KrYcUser); }),
              QStringLiteral("Najpierw wykonaj krok „Amortyzacja za cały rok” (Dokumenty amortyzacji w roku: 0 (okresów: 0).)."));
    ConfirmAll(Year.Id);
    const TKrDocument d = Closing.ExecuteResultTransfer(Year.Id, KrYcUser);
    EXPECT_EQ(d.DocumentNumber, QStringLiteral("ZAMKNIĘCIE 2025"));
    EXPECT_EQ(d.DocumentKind, QStringLiteral("PK"));
    EXPECT_TRUE(d.IsApproved());
    // The document sits in period 99, apart from the twelve months. That is how it can be posted
    // although CloseMonths has already closed them.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument d JOIN kr_okres o ON o.id = d.id_kr_okres WHERE d.id = %1 AND "
                                   "d.zrodlo = 17 AND d.stan = 2 AND o.numer = 99").arg(d.Id)),
              1);
    EXPECT_EQ(EntriesOn(d, QStringLiteral("860")), QStringList({"D 700.00", "C 1000.00"}));
    EXPECT_EQ(EntriesOn(d, QStringLiteral("700")), QStringList({"D 1000.00"}));
    EXPECT_EQ(EntriesOn(d, QStringLiteral("401")), QStringList({"C 700.00"}));

    const TKrClosingStatus status = Closing.GetStatus(Year.Id);
    EXPECT_EQ(status.StepState(kcsResultTransfer).Status, kssDone);
    EXPECT_EQ(status.StepState(kcsResultTransfer).DocumentCount, 1);
    EXPECT_EQ(status.StepState(kcsResultTransfer).DocumentNumbers, d.Number);
    // Still 300 although 700 and 401 are now cleared, so the gross result must not be read simply
    // from what is left on the result accounts.
    EXPECT_EQ(status.GrossResult, KrClAmount("300"));
    // This year does not keep its costs in both groups, so the settlement is refused for its cost
    // variant before balances matter.
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.ExecuteCostSettlement(Year.Id, KrYcUser); }),
              QStringLiteral("Rozliczenie kosztów dotyczy ewidencji kosztów w zespołach 4 i 5."));
}

// Two threads start the same transfer together. One has to post the document; the other has to see
// the balances already cleared and refuse, with no second document and no second link row.
TEST_F(KrYearClosingRepositoryTest, TwoWorkstationsRunningTheTransferAtOncePostOneDocument)
{
    CloseMonths(Year.Id);
    ConfirmAll(Year.Id);
    std::latch start(2);
    QString outcome[2];
    const auto run = [&](int AIndex) {
        // Each thread builds its own connection and its own chain of repositories, as two
        // workstations would. Sharing the fixture's connection would not put two database sessions
        // against each other.
        auto connection = Db.OpenConnection();
        TCompanyRepository companies(connection.get());
        TKrRepository core(connection.get(), &companies);
        TKrJournalRepository journals(&core);
        TKrYearClosingRepository closing(&journals);
        // Both threads wait here until the other has finished its setup, so that the transfers
        // start as close together as possible.
        start.arrive_and_wait();
        try {
            outcome[AIndex] = closing.ExecuteResultTransfer(Year.Id, KrYcUser).Number;
        } catch (const Exception& e) {
            outcome[AIndex] = QStringLiteral("! ") + e.Message();
        }
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    const int failed = (outcome[0].startsWith(u'!') ? 1 : 0) + (outcome[1].startsWith(u'!') ? 1 : 0);
    EXPECT_EQ(failed, 1) << qPrintable(outcome[0]) << " / " << qPrintable(outcome[1]);
    const QString refusal = outcome[0].startsWith(u'!') ? outcome[0] : outcome[1];
    // The loser must fail with the message about missing balances. A lock or constraint error from
    // the database would also leave one document, but would mean that the second transfer worked
    // on outdated balances.
    EXPECT_EQ(refusal, QStringLiteral("! Konta przychodów i kosztów nie mają sald - nie ma czego przeksięgować."));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument WHERE zrodlo = 17"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_zamkniecie_dokument"), 1);
}

// Undoes the closing from its last step backwards. A step can be undone only when the later one
// that rests on it is gone, and an income tax of zero counts as such a step even though it has no
// document.
TEST_F(KrYearClosingRepositoryTest, IncomeTaxTransferAndUndoFromTheLastStepBack)
{
    RunSteps("57.00");
    TKrClosingStatus status = Closing.GetStatus(Year.Id);
    EXPECT_EQ(status.GrossResult, KrClAmount("300"));
    EXPECT_EQ(status.IncomeTax, KrClAmount("57"));
    EXPECT_EQ(status.NetResult(), KrClAmount("243"));
    // Ten of the eleven steps are finished; the close of the year is the one left.
    EXPECT_EQ(KrYcFinished(status), 10);
    EXPECT_EQ(status.StepState(kcsIncomeTax).Amount, KrClAmount("57"));

    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.UndoStep(Year.Id, kcsResultTransfer, KrYcUser); }),
              QStringLiteral("Najpierw cofnij krok „Podatek dochodowy”."));
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.UndoStep(Year.Id, kcsIncomeTax, KrYcUser); }),
              QStringLiteral("Najpierw cofnij krok „Przeksięgowanie podatku na wynik finansowy”."));
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.UndoStep(Year.Id, kcsCloseYear, KrYcUser); }),
              QStringLiteral("Krok „Zamknięcie roku” nie tworzy dokumentów."));
    const qint32 transfer = Closing.GetStatus(Year.Id).StepState(kcsTaxTransfer).DocumentCount;
    EXPECT_EQ(transfer, 1);
    // UndoStep returns the number of documents it reversed. The later undo of a zero tax therefore
    // returns 0 and yet succeeds.
    EXPECT_EQ(Closing.UndoStep(Year.Id, kcsTaxTransfer, KrYcUser), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument WHERE zrodlo = 17 AND stan = 2 AND id_kr_dokument_korygowany IS NOT NULL"), 1);
    // Undoing posts a reversing document and keeps the original. The four are the result transfer,
    // the income tax, the tax transfer and its reversal. The step itself no longer counts either
    // of the last two and is pending again.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument WHERE zrodlo = 17 AND stan = 2"), 4);
    status = Closing.GetStatus(Year.Id);
    EXPECT_EQ(status.StepState(kcsTaxTransfer).Status, kssPending);
    EXPECT_EQ(status.StepState(kcsTaxTransfer).DocumentCount, 0);
    EXPECT_EQ(status.IncomeTax, KrClAmount("57"));

    EXPECT_EQ(Closing.UndoStep(Year.Id, kcsIncomeTax, KrYcUser), 1);
    // -0.005 rounds to -0.01 and is refused as negative. The next line shows that the refusal came
    // before the step's row was written.
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.ExecuteIncomeTax(Year.Id, KrClAmount("-0.005"), KrYcUser); }),
              QStringLiteral("Podatek dochodowy nie może być ujemny (strata - podatek 0,00)."));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_zamkniecie_krok WHERE krok = 9"), 0);
    // -0.004 rounds to nothing: no document, but the row that makes the step (and the empty transfer) done.
    EXPECT_EQ(Closing.ExecuteIncomeTax(Year.Id, KrClAmount("-0.004"), KrYcUser).Id, 0);
    status = Closing.GetStatus(Year.Id);
    EXPECT_EQ(status.StepState(kcsIncomeTax).Status, kssDone);
    EXPECT_EQ(status.StepState(kcsTaxTransfer).Status, kssDone);
    // The zero tax has no document, but its row alone still blocks the undo of the result
    // transfer.
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.UndoStep(Year.Id, kcsResultTransfer, KrYcUser); }),
              QStringLiteral("Najpierw cofnij krok „Podatek dochodowy”."));
    // Nothing is reversed, hence 0, but the row of the step is removed. That is why the same call
    // is refused right after it.
    EXPECT_EQ(Closing.UndoStep(Year.Id, kcsIncomeTax, KrYcUser), 0);
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.UndoStep(Year.Id, kcsIncomeTax, KrYcUser); }),
              QStringLiteral("Krok „Podatek dochodowy” nie ma dokumentów do cofnięcia."));
}

// The amount passed to ExecuteIncomeTax is the tax for the whole year, not an addition to what is
// booked. With 1500.00 already on 870 and a tax of 1200.00, only the difference of 300.00 is
// posted, with the sides swapped: debit 220, credit 870.
TEST_F(KrYearClosingRepositoryTest, IncomeTaxBelowTheBookedTaxPostsItsCorrection)
{
    Post(Year.Id, EncodeDate(2025, 3, 31), QStringLiteral("870"), QStringLiteral("220"), "1500.00");
    CloseMonths(Year.Id);
    ConfirmAll(Year.Id);
    Closing.ExecuteResultTransfer(Year.Id, KrYcUser);
    EXPECT_EQ(Closing.GetStatus(Year.Id).IncomeTax, KrClAmount("1500"));
    const TKrDocument d = Closing.ExecuteIncomeTax(Year.Id, KrClAmount("1200.00"), KrYcUser);
    EXPECT_EQ(d.Description, QStringLiteral("Podatek dochodowy za rok 2025: 1 200,00 (zaksięgowano wcześniej 1 500,00)"));
    EXPECT_EQ(EntriesOn(d, QStringLiteral("220")), QStringList({"D 300.00"}));
    EXPECT_EQ(EntriesOn(d, QStringLiteral("870")), QStringList({"C 300.00"}));
    for (const TKrEntry& e : d.Entries)
        EXPECT_EQ(e.Description, QStringLiteral("Korekta podatku dochodowego"));
    const TKrClosingStatus status = Closing.GetStatus(Year.Id);
    EXPECT_EQ(status.IncomeTax, KrClAmount("1200"));
    EXPECT_EQ(status.StepState(kcsIncomeTax).Amount, KrClAmount("1200"));
    // The transfer takes the 1 200.00 left on 870 to the result.
    const TKrDocument transfer = Closing.ExecuteTaxTransfer(Year.Id, KrYcUser);
    EXPECT_EQ(EntriesOn(transfer, QStringLiteral("860")), QStringList({"D 1200.00"}));
    // The tax does not touch the gross result, which stays at 300 even with a tax of 1200 and so a
    // net loss.
    EXPECT_EQ(Closing.GetStatus(Year.Id).GrossResult, KrClAmount("300"));
}

// Takes a year through close, reopen and close again, checking on the way what a closed year
// refuses, who may reopen it and what the history and the log keep.
TEST_F(KrYearClosingRepositoryTest, ClosingAndReopeningTheYear)
{
    TTempDir logs;
    // Set before anything is closed, so that the line written by CloseYear lands in the temporary
    // folder. LogFilePath has to be called while the variable is still set, which is why it is
    // cleared only after the file has been read.
    qputenv("QEV_LOG_DIRECTORY", logs.Path().toUtf8());
    CloseMonths(Year.Id);
    ConfirmAll(Year.Id);
    Closing.ExecuteResultTransfer(Year.Id, KrYcUser);
    Closing.ExecuteIncomeTax(Year.Id, KrClAmount("57.00"), KrYcUser);
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.CloseYear(Year.Id, KrYcUser); }),
              QStringLiteral("Nie można zamknąć roku 2025 - krok „Przeksięgowanie podatku na wynik finansowy” nie jest wykonany "
                             "(Saldo konta 870 do przeksięgowania na konto 860: 57,00.)."));
    Closing.ExecuteTaxTransfer(Year.Id, KrYcUser);
    // CloseYear returns the opening balance it has refreshed in the next year. There is no next
    // year here, so the returned document has Id 0; that is no failure.
    EXPECT_EQ(Closing.CloseYear(Year.Id, KrYcUser).Id, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_rok_historia WHERE akcja = 1 AND powod IS NULL AND uzytkownik = 'anna'"), 1);
    QFile log(LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    qunsetenv("QEV_LOG_DIRECTORY");
    // The logged net result is the gross 300.00 less the tax of 57.00.
    EXPECT_TRUE(text.contains(Format(QStringLiteral("Księgi rachunkowe: zamknięto rok obrotowy 2025 (firma id %d), wynik netto 243,00, anna."), Firm)))
        << qPrintable(text);
    EXPECT_TRUE(Closing.GetStatus(Year.Id).StepState(kcsCloseYear).IsFinished());
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.CloseYear(Year.Id, KrYcUser); }), QStringLiteral("Rok obrotowy 2025 jest już zamknięty."));
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.ConfirmStep(Year.Id, kcsInventory, {}, KrYcUser); }),
              QStringLiteral("Rok obrotowy 2025 jest zamknięty."));
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.UndoStep(Year.Id, kcsTaxTransfer, KrYcUser); }),
              QStringLiteral("Rok obrotowy 2025 jest zamknięty - najpierw go otwórz."));

    // A closing user who is no administrator, whatever the caller says.
    TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("KR_CLOSING:edycja")});
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.ReopenYear(Year.Id, QStringLiteral("korekta"), KrYcUser, true); }),
              QStringLiteral("Zamknięty rok obrotowy może otworzyć tylko administrator."));
    // Now the session belongs to an administrator but the caller passes false. Together with the
    // case above this shows that both the session and the argument have to agree before a year is
    // reopened.
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.ReopenYear(Year.Id, QStringLiteral("korekta"), KrYcUser, false); }),
              QStringLiteral("Zamknięty rok obrotowy może otworzyć tylko administrator."));
    // Blank and overlong reasons are tried as an administrator, since otherwise the refusal for
    // the missing role would come first and hide these checks.
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.ReopenYear(Year.Id, QStringLiteral("   "), KrYcUser, true); }),
              QStringLiteral("Podaj powód otwarcia roku obrotowego."));
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.ReopenYear(Year.Id, QString(501, u'p'), KrYcUser, true); }),
              QStringLiteral("Powód może mieć najwyżej 500 znaków."));
    Closing.ReopenYear(Year.Id, QStringLiteral(" korekta faktury "), KrYcUser, true);
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.ReopenYear(Year.Id, QStringLiteral("x"), KrYcUser, true); }),
              QStringLiteral("Rok obrotowy 2025 jest otwarty."));
    // The year closes again at once, because reopening leaves the closing documents and the
    // finished steps in place.
    Closing.CloseYear(Year.Id, KrYcUser);
    const TKrYearHistories history = Closing.GetHistory(Year.Id);
    // The history comes oldest first, and a second close adds a row instead of changing the first.
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(history.at(0).Action, kyaClose);
    EXPECT_EQ(history.at(1).Action, kyaReopen);
    EXPECT_EQ(history.at(1).Reason, QStringLiteral("korekta faktury"));
    EXPECT_EQ(history.at(2).Action, kyaClose);
}

// Checks the dates, the cost variant and the copied chart of a newly opened year, and that a
// second call returns the existing year.
TEST_F(KrYearClosingRepositoryTest, OpeningTheNextYear)
{
    // A second firm is needed because the year after 2024 would overlap the fixture's own 2025
    // year if it belonged to the same firm.
    TCompany beta;
    InitCompany(beta, TCompanyKind::ckBusiness);
    beta.ShortName = QStringLiteral("Beta");
    beta.Name = QStringLiteral("Beta sp. z o.o.");
    beta.Nip = QStringLiteral("7740001454");
    Companies.Save(beta);
    TKrYear y2024;
    InitKrYear(y2024, beta.Id, EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31));
    y2024.CostVariant = kcvBoth;
    Repo.CreateYear(y2024, QStringLiteral("test"));
    AddAccount(y2024.Id, QStringLiteral("130"), kakAsset);

    // Fifteen months from 1 January 2025 cover all of 2025 and three months more, so the year ends
    // on 31 March 2026 and its name spans both calendar years.
    const TKrYear next = Closing.OpenNextYear(y2024.Id, KrYcUser, 15);
    EXPECT_EQ(next.DateFrom, EncodeDate(2025, 1, 1));
    EXPECT_EQ(next.DateTo, EncodeDate(2026, 3, 31));
    EXPECT_EQ(next.PreviousYearId, y2024.Id);
    EXPECT_EQ(next.CostVariant, kcvBoth);
    EXPECT_EQ(next.DisplayName(), QStringLiteral("2025/2026"));
    EXPECT_EQ(Repo.GetAccounts(next.Id).size(), 1);
    // Found again, chart unchanged.
    EXPECT_EQ(Closing.OpenNextYear(y2024.Id, KrYcUser, 24).Id, next.Id);
    EXPECT_EQ(Repo.GetAccounts(next.Id).size(), 1);

    for (const int months : {0, 24})
        EXPECT_EQ(MessageOf<EKrError>([&] { Closing.OpenNextYear(Year.Id, KrYcUser, months); }),
                  QStringLiteral("Rok obrotowy może mieć od 1 do 23 miesięcy."));
    const TKrYear y2026 = Closing.OpenNextYear(Year.Id, KrYcUser, 12);
    EXPECT_EQ(y2026.DateTo, EncodeDate(2026, 12, 31));
    EXPECT_EQ(Repo.GetAccounts(y2026.Id).size(), Repo.GetAccounts(Year.Id).size());
}

// Follows the opening balance through its whole life: refused while something is missing, created
// as an unapproved document, corrected after approval, rewritten while the correction is
// unapproved, and finally not needed at all.
TEST_F(KrYearClosingRepositoryTest, OpeningBalanceCarriesBalancesItemsAndTheResult)
{
    AddAccount(Year.Id, QStringLiteral("240"), kakAssetLiability);
    // These postings bring 130 to 5000.00, since the fixture's books already leave 300.00 on it.
    // 201 gets 2000.00 less 300.00, and 240 gets 3300.00. Together that is 10000.00, the profit
    // that must appear on 820.
    Post(Year.Id, EncodeDate(2025, 2, 1), QStringLiteral("130"), QStringLiteral("700"), "4700.00");
    Post(Year.Id, EncodeDate(2025, 2, 2), QStringLiteral("201"), QStringLiteral("700"), "2000.00");
    Post(Year.Id, EncodeDate(2025, 2, 3), QStringLiteral("700"), QStringLiteral("201"), "300.00");
    Post(Year.Id, EncodeDate(2025, 2, 4), QStringLiteral("240"), QStringLiteral("700"), "3300.00");
    const qint32 receivables = Repo.GetAccounts(Year.Id).at(TKrAccountArrayHelper::IndexOfNumber(Repo.GetAccounts(Year.Id), "201")).Id;
    // Stands in for the settlements. The three items net to 1700.00 on the debit side, the same as
    // the balance of 201. It answers only for that account at the last day of the year, so a query
    // with another date would lose the items and fail the test.
    Closing.SetOpenItems([receivables](qint32 AAccountId, TDateTime ADate) {
        TKrOpenItems items;
        if (AAccountId == receivables && ADate == EncodeDate(2025, 12, 31)) {
            items.append({501, AAccountId, ksDebit, KrClAmount("1200"), {}, {}, QStringLiteral("FV/1/2025")});
            items.append({502, AAccountId, ksDebit, KrClAmount("800"), {}, {}, QStringLiteral("FV/2/2025")});
            items.append({503, AAccountId, ksCredit, KrClAmount("300"), {}, {}, QStringLiteral("KP/7/2025")});
        }
        return items;
    });
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.GenerateOpeningBalance(Year.Id, KrYcUser); }),
              QStringLiteral("Brak roku obrotowego po roku 2025 - najpierw otwórz rok następny."));
    const TKrYear next = NextYear();
    // The next year exists now, so the check for uncleared result accounts is reached. 401 still
    // holds 700.00; opening without the transfer would drop that amount.
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.GenerateOpeningBalance(Year.Id, KrYcUser); }),
              QStringLiteral("Konto wynikowe 401 ma saldo 700,00 - najpierw przeksięguj przychody, koszty i podatek na wynik finansowy "
                             "(kroki zamknięcia roku 2025)."));
    CloseMonths(Year.Id);
    ConfirmAll(Year.Id);
    Closing.ExecuteResultTransfer(Year.Id, KrYcUser);

    const TKrDocument d = Closing.GenerateOpeningBalance(Year.Id, KrYcUser);
    EXPECT_FALSE(d.IsApproved());
    EXPECT_EQ(d.YearId, next.Id);
    EXPECT_EQ(d.DocumentKind, QStringLiteral("BO"));
    EXPECT_EQ(d.DocumentNumber, QStringLiteral("BO 2026"));
    EXPECT_EQ(d.PostingDate, EncodeDate(2026, 1, 1));
    EXPECT_EQ(d.Description, QStringLiteral("Bilans otwarcia z zamknięcia roku 2025"));
    EXPECT_EQ(EntriesOn(d, QStringLiteral("130")), QStringList({"D 5000.00"}));
    // An account with open items opens with one entry per item, on the item's own side, so that
    // each can still be settled in the new year. The item's number becomes the description and its
    // id the SettlementId.
    EXPECT_EQ(EntriesOn(d, QStringLiteral("201")), QStringList({"D 1200.00", "D 800.00", "C 300.00"}));
    EXPECT_EQ(EntriesOn(d, QStringLiteral("240")), QStringList({"D 3300.00"}));
    // The result leaves 860 and opens on 820, the retained result account of the default settings,
    // so 860 must have no entry.
    EXPECT_EQ(EntriesOn(d, QStringLiteral("820")), QStringList({"C 10000.00"}));
    EXPECT_TRUE(EntriesOn(d, QStringLiteral("860")).isEmpty());
    QStringList described;
    for (const TKrEntry& e : d.Entries)
        described << e.AccountNumber + u' ' + e.Description + u' ' + QString::number(e.SettlementId);
    EXPECT_EQ(described, QStringList({"130 Konto 130 0", "201 FV/1/2025 501", "201 FV/2/2025 502", "201 KP/7/2025 503", "240 Konto 240 0",
                                      "820 Wynik finansowy roku 2025 0"}));
    EXPECT_EQ(Closing.GetStatus(Year.Id).OpeningBalanceCount, 1);

    // Approved, then a change in the old year: only the differences, in a document of their own.
    Journals.Approve(d.Id, KrYcUser);
    const TKrPeriods periods = Repo.GetPeriods(Year.Id);
    // CloseMonths closed December, so period 12 has to be open again before a posting dated 15
    // December 2025 can be made.
    Journals.ReopenPeriod(periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, 12)).Id, QStringLiteral("korekta"), KrYcUser);
    Post(Year.Id, EncodeDate(2025, 12, 15), QStringLiteral("130"), QStringLiteral("240"), "100.00");
    // The first opening is approved and can't be rewritten, so a new document carries only the
    // change: 130 rises by 100.00 and 240 falls by 100.00. 201, 820 and the settlement items do
    // not appear again.
    const TKrDocument correction = Closing.GenerateOpeningBalance(Year.Id, KrYcUser);
    EXPECT_NE(correction.Id, d.Id);
    EXPECT_EQ(correction.Description, QStringLiteral("Aktualizacja bilansu otwarcia po zmianach w roku 2025"));
    ASSERT_EQ(correction.Entries.size(), 2);
    EXPECT_EQ(correction.Entries.at(0).Description, QStringLiteral("Zmiana salda 130"));
    EXPECT_EQ(correction.Entries.at(1).Description, QStringLiteral("Zmiana salda 240"));
    EXPECT_EQ(EntriesOn(correction, QStringLiteral("130")), QStringList({"D 100.00"}));
    EXPECT_EQ(EntriesOn(correction, QStringLiteral("240")), QStringList({"C 100.00"}));
    EXPECT_EQ(correction.Entries.at(0).SettlementId, 0);

    // Again with nothing changed: the correction is rewritten, not doubled.
    const TKrDocument again = Closing.GenerateOpeningBalance(Year.Id, KrYcUser);
    EXPECT_EQ(again.Id, correction.Id);
    EXPECT_EQ(again.Number, correction.Number);
    Journals.Approve(again.Id, KrYcUser);
    // With the correction approved, the approved openings match the old year. There is no
    // difference left to post, and the returned document has Id 0.
    EXPECT_EQ(Closing.GenerateOpeningBalance(Year.Id, KrYcUser).Id, 0);
}

// Makes the regeneration fail at the point where it saves the document, when other changes in the
// next year may already have been made, and checks that all of them are taken back. The same call
// must then succeed once the obstacle is gone.
TEST_F(KrYearClosingRepositoryTest, AFailedRegenerationLeavesTheNextYearAsItWas)
{
    CloseMonths(Year.Id);
    ConfirmAll(Year.Id);
    Closing.ExecuteResultTransfer(Year.Id, KrYcUser);
    const TKrYear next = NextYear();
    const TKrDocument first = Closing.GenerateOpeningBalance(Year.Id, KrYcUser);
    // A stray buffer document of the same origin, and an account the next year lacks, with a balance.
    TKrDocument stray = first;
    // Clearing the ids, the version and the number makes Save store the copy as a new document;
    // with them it would be an update of the first one.
    stray.Id = 0;
    stray.Version = 0;
    stray.Number.clear();
    for (TKrEntry& e : stray.Entries)
        e.Id = 0;
    Journals.Save(stray, KrYcUser);
    const TKrAccount added = AddAccount(Year.Id, QStringLiteral("131"), kakAsset);
    const TKrPeriods periods = Repo.GetPeriods(Year.Id);
    Journals.ReopenPeriod(periods.at(TKrPeriodArrayHelper::IndexOfNumber(periods, 12)).Id, QStringLiteral("korekta"), KrYcUser);
    // Gives 131 a balance, so the regeneration has to add the missing account to the next year
    // before it can post on it. That added account is what the rollback is tested on.
    Post(Year.Id, EncodeDate(2025, 12, 15), QStringLiteral("131"), QStringLiteral("130"), "50.00");
    const auto nextState = [&] {
        // Packs three counts into one number: accounts by 1000, documents by 10, entries of the
        // first opening by 1. Two documents and two entries add 22 to the thousands, so a lost
        // stray document would show as 10 less.
        return Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE id_kr_rok = %1").arg(next.Id)) * 1000
               + Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE id_kr_rok = %1").arg(next.Id)) * 10
               + Count(QStringLiteral("SELECT COUNT(*) FROM kr_zapis z JOIN kr_dokument d ON d.id = z.id_kr_dokument WHERE d.id = %1").arg(first.Id));
    };
    const qint64 before = nextState();

    // The check is registered for the whole process, not for this repository object. It must be
    // removed before the second attempt, or that one and later tests would be refused too. An
    // empty string means no objection.
    TKrJournalRepository::RegisterDocumentCheck(QStringLiteral("TestRefusesOpening"), [](TKrJournalRepository&, const TKrDocument& D) {
        return D.Source == kskOpeningBalance ? QStringLiteral("Bilans otwarcia odrzucony.") : QString();
    });
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.GenerateOpeningBalance(Year.Id, KrYcUser); }), QStringLiteral("Bilans otwarcia odrzucony."));
    TKrJournalRepository::UnregisterDocumentCheck(QStringLiteral("TestRefusesOpening"));
    EXPECT_EQ(nextState(), before);
    TKrAccount missing;
    EXPECT_FALSE(Repo.FindAccountByNumber(next.Id, added.Number, missing));

    const TKrDocument regenerated = Closing.GenerateOpeningBalance(Year.Id, KrYcUser);
    EXPECT_EQ(regenerated.Id, first.Id);
    EXPECT_EQ(regenerated.Number, first.Number);
    EXPECT_EQ(EntriesOn(regenerated, QStringLiteral("131")), QStringList({"D 50.00"}));
    // The stray unapproved opening is removed by the successful run, so one document remains, with
    // the id and number of the first.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE id_kr_rok = %1").arg(next.Id)), 1);
    EXPECT_TRUE(Repo.FindAccountByNumber(next.Id, added.Number, missing));
}

// Distributes a profit of 100000.00 standing on 820 in the year after the one that earned it. The
// refused inputs come first, and the count after them shows that none left a document.
TEST_F(KrYearClosingRepositoryTest, ResultDistributionOfTheNextYear)
{
    const TKrYear next = NextYear();
    Post(next.Id, EncodeDate(2026, 1, 1), QStringLiteral("130"), QStringLiteral("820"), "100000.00");
    EXPECT_EQ(Closing.AvailableResult(next.Id), KrClAmount("100000"));
    const TDateTime day = EncodeDate(2026, 6, 30);
    const auto lines = [](const char* AReserve, const char* ADividend) {
        return TKrDistributionLines{{kdkReserveCapital, QStringLiteral("802"), KrClAmount(AReserve)},
                                    {kdkDividend, QStringLiteral(" 249 "), KrClAmount(ADividend)}};
    };
    // 8000.00 and 92000.01 exceed the available 100000.00 by 0.01, while 92000.00 further down
    // uses it up exactly and is accepted.
    EXPECT_TRUE(MessageOf<EKrError>([&] { Closing.DistributeResult(next.Id, day, lines("8000.00", "92000.01"), KrYcUser); })
                    .startsWith(QStringLiteral("Kwota podziału zysku (")));
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.DistributeResult(next.Id, day, lines("0", "0"), KrYcUser); }),
              QStringLiteral("Podaj kwoty podziału wyniku."));
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.DistributeResult(next.Id, day, lines("5", "-1"), KrYcUser); }),
              QStringLiteral("Dywidendy: kwota nie może być ujemna."));
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.DistributeResult(next.Id, EncodeDate(2025, 12, 31), lines("1", "1"), KrYcUser); }),
              QStringLiteral("Data dokumentu musi należeć do roku obrotowego 2026."));
    EXPECT_EQ(MessageOf<EKrError>([&] {
                  // 820 holds a profit, so a loss coverage is refused whatever its amount.
                  Closing.DistributeResult(next.Id, day, {{kdkLossCoverage, QStringLiteral("802"), KrClAmount("10")}}, KrYcUser);
              }),
              QStringLiteral("Na koncie 820 nie ma straty do pokrycia."));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument WHERE zrodlo = 17"), 0);

    const TKrDocument d = Closing.DistributeResult(next.Id, day, lines("8000.00", "92000.00"), KrYcUser);
    EXPECT_FALSE(d.IsApproved());
    EXPECT_EQ(d.DocumentNumber, QStringLiteral("PODZIAŁ WYNIKU 2025"));
    EXPECT_EQ(d.Description, QStringLiteral("Podział wyniku finansowego za rok 2025 (uchwała zatwierdzająca sprawozdanie finansowe)"));
    EXPECT_EQ(d.JournalCode, QStringLiteral("PK"));
    QStringList entries;
    for (const TKrEntry& e : d.Entries)
        entries << (e.Side == ksDebit ? QStringLiteral("D ") : QStringLiteral("C ")) + e.AccountNumber + u' ' + e.Amount.ToPlainString(2) + u' '
                       + e.Description;
    // Each line of the distribution gives its own pair of entries, a debit on 820 and a credit on
    // the target account, both described by the kind of line.
    EXPECT_EQ(entries, QStringList({"D 820 8000.00 Kapitał zapasowy", "C 802 8000.00 Kapitał zapasowy", "D 820 92000.00 Dywidendy",
                                    "C 249 92000.00 Dywidendy"}));
    // Only approved documents count: the buffer distribution leaves the profit available.
    EXPECT_EQ(Closing.AvailableResult(next.Id), KrClAmount("100000"));
}

// In this cost variant the costs of group 4 are first settled through 490, and the result transfer
// refuses to run until that is done.
TEST_F(KrYearClosingRepositoryTest, CostSettlementOfAYearKeepingCostsInGroupsFourAndFive)
{
    Year.CostVariant = kcvBoth;
    Repo.SaveYear(Year, QStringLiteral("test"));
    AddAccount(Year.Id, QStringLiteral("402"), kakCost);
    // A credit on a cost account, so the group has balances on both sides: 700.00 debit on 401 and
    // 100.00 credit on 402. The net 600.00 goes to 490.
    Post(Year.Id, EncodeDate(2025, 4, 1), QStringLiteral("130"), QStringLiteral("402"), "100.00");
    CloseMonths(Year.Id);
    ConfirmAll(Year.Id);
    EXPECT_EQ(Closing.GetStatus(Year.Id).StepState(kcsCostSettlement).Info,
              QStringLiteral("Saldo kont zespołu 4 do rozliczenia na konto 490: 600,00."));
    EXPECT_TRUE(MessageOf<EKrError>([&] { Closing.ExecuteResultTransfer(Year.Id, KrYcUser); })
                    .startsWith(QStringLiteral("Najpierw wykonaj krok „Rozliczenie kosztów (zespoły 4 i 5)”")));
    const TKrDocument d = Closing.ExecuteCostSettlement(Year.Id, KrYcUser);
    EXPECT_EQ(d.Description, QStringLiteral("Rozliczenie kosztów rodzajowych (zespół 4) - konto 490"));
    EXPECT_EQ(EntriesOn(d, QStringLiteral("401")), QStringList({"C 700.00"}));
    // An account with a credit balance is cleared by a debit. Each account is brought to zero on
    // its own side, and 490 takes only the net.
    EXPECT_EQ(EntriesOn(d, QStringLiteral("402")), QStringList({"D 100.00"}));
    EXPECT_EQ(EntriesOn(d, QStringLiteral("490")), QStringList({"D 600.00"}));
    EXPECT_EQ(Closing.GetStatus(Year.Id).StepState(kcsCostSettlement).Status, kssDone);
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.ExecuteCostSettlement(Year.Id, KrYcUser); }),
              QStringLiteral("Konta zespołu 4 nie mają sald - nie ma czego rozliczać."));
    const TKrDocument transfer = Closing.ExecuteResultTransfer(Year.Id, KrYcUser);
    // The costs enter the result as the 600.00 left on 490. If 401 and 402 were counted as well,
    // the debit would be too high.
    EXPECT_EQ(EntriesOn(transfer, QStringLiteral("860")), QStringList({"D 600.00", "C 1000.00"}));
}

// An account kept in euro must carry its currency amount and rate into the new year beside the
// amount in złoty, here 1000.00 at 4.3, which makes 4300.00.
TEST_F(KrYearClosingRepositoryTest, AForeignCurrencyAccountOpensWithItsCurrencyAmountAndRate)
{
    const TKrAccount euro = AddAccount(Year.Id, QStringLiteral("131"), kakAsset, false, QStringLiteral("EUR"));
    TKrDocument d;
    InitKrDocument(d, Firm, Year.Id);
    d.PostingDate = EncodeDate(2025, 5, 5);
    d.JournalCode = QStringLiteral("PK");
    const int i = d.AddEntry(ksDebit, euro.Id, KrClAmount("4300.00"), QStringLiteral("Wpłata EUR"));
    d.Entries[i].CurrencyCode = QStringLiteral("EUR");
    d.Entries[i].CurrencyAmount = KrClAmount("1000.00");
    d.Entries[i].Rate = 4.3;
    // The other side is a second euro account of the opposite kind, so the opening is checked for
    // a debit and a credit balance, and the document balances without touching income or costs.
    const TKrAccount loan = AddAccount(Year.Id, QStringLiteral("241"), kakLiability, false, QStringLiteral("EUR"));
    const int j = d.AddEntry(ksCredit, loan.Id, KrClAmount("4300.00"), QStringLiteral("Pożyczka EUR"));
    d.Entries[j].CurrencyCode = QStringLiteral("EUR");
    d.Entries[j].CurrencyAmount = KrClAmount("1000.00");
    d.Entries[j].Rate = 4.3;
    Journals.Save(d, QStringLiteral("test"));
    Journals.Approve(d.Id, QStringLiteral("test"));
    CloseMonths(Year.Id);
    ConfirmAll(Year.Id);
    Closing.ExecuteResultTransfer(Year.Id, KrYcUser);
    NextYear();
    const TKrDocument opening = Closing.GenerateOpeningBalance(Year.Id, KrYcUser);
    const auto it = std::find_if(opening.Entries.cbegin(), opening.Entries.cend(), [](const TKrEntry& E) { return E.AccountNumber == "131"; });
    // Asserted and not merely expected, because the lines below dereference the iterator.
    ASSERT_NE(it, opening.Entries.cend());
    EXPECT_EQ(it->Side, ksDebit);
    EXPECT_EQ(it->Amount, KrClAmount("4300"));
    EXPECT_EQ(it->CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(it->CurrencyAmount, KrClAmount("1000"));
    EXPECT_DOUBLE_EQ(it->Rate, 4.3);
    EXPECT_EQ(EntriesOn(opening, QStringLiteral("131")).size(), 1);
    EXPECT_EQ(EntriesOn(opening, QStringLiteral("241")), QStringList({"C 4300.00"}));
}

// Shows both edges of the closing's right: without it the listed writes are refused, and with it
// alone the whole closing works, including steps that post, approve and copy the chart. The same
// clerk must still be refused in the journal itself.
TEST_F(KrYearClosingRepositoryTest, AClosingClerkDoesTheWholeClosingWithTheClosingsRightsAlone)
{
    // Also counts accounts and closed periods, which the sum in the earlier rights test leaves
    // out, because opening a year copies a chart and a refusal must not leave part of it behind.
    const auto rows = [&] {
        return QString::number(Count("SELECT (SELECT COUNT(*) FROM kr_zamkniecie_krok) + (SELECT COUNT(*) FROM kr_zamkniecie_dokument) + "
                                     "(SELECT COUNT(*) FROM kr_rok_historia) + (SELECT COUNT(*) FROM kr_dokument) + (SELECT COUNT(*) FROM "
                                     "kr_rok) + (SELECT COUNT(*) FROM kr_konto) + (SELECT COUNT(*) FROM kr_okres WHERE zamkniety = 1)"));
    };
    const QString refused = NoPermissionMessage(upEdit);
    for (const auto& [name, write] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"ConfirmStep", [&] { Closing.ConfirmStep(Year.Id, kcsDepreciation, {}, KrYcUser); }},
             {"ExecuteResultTransfer", [&] { Closing.ExecuteResultTransfer(Year.Id, KrYcUser); }},
             {"CloseYear", [&] { Closing.CloseYear(Year.Id, KrYcUser); }},
             {"OpenNextYear", [&] { Closing.OpenNextYear(Year.Id, KrYcUser, 12); }},
             {"GenerateOpeningBalance", [&] { Closing.GenerateOpeningBalance(Year.Id, KrYcUser); }},
             {"DistributeResult", [&] { Closing.DistributeResult(Year.Id, Year.DateTo, {{kdkDividend, QStringLiteral("249"), KrClAmount("1")}}, KrYcUser); }},
         })
        ExpectRefusedWithNothingWritten(KrFunctionClosing, name, write, rows, refused);

    // The clerk holds the closing's rights and nothing of the journal, the approval or the chart.
    const auto clerk = std::make_shared<TFixedSessionUser>(QStringLiteral("ewa"), QStringList{QStringLiteral("KR_CLOSING:podglad"), QStringLiteral("KR_CLOSING:edycja")});
    SetSessionUser(clerk);
    CloseMonths(Year.Id);
    ConfirmAll(Year.Id);
    Closing.ExecuteResultTransfer(Year.Id, KrYcUser);
    Closing.ExecuteIncomeTax(Year.Id, KrClAmount("57.00"), KrYcUser);
    Closing.ExecuteTaxTransfer(Year.Id, KrYcUser);
    EXPECT_EQ(Closing.UndoStep(Year.Id, kcsTaxTransfer, KrYcUser), 1) << "the storno, approved at once";
    Closing.ExecuteTaxTransfer(Year.Id, KrYcUser);
    EXPECT_EQ(KrYcFinished(Closing.GetStatus(Year.Id)), 10);

    const TKrYear next = Closing.OpenNextYear(Year.Id, KrYcUser, 12);
    EXPECT_FALSE(Repo.GetAccounts(next.Id).isEmpty());
    const TKrDocument opening = Closing.GenerateOpeningBalance(Year.Id, KrYcUser);
    ASSERT_GT(opening.Id, 0);
    // The net result: 300.00 gross less 57.00 tax. It is also the amount that the distribution at
    // the end divides.
    EXPECT_EQ(EntriesOn(opening, QStringLiteral("820")), QStringList({"C 243.00"}));

    // A regeneration refused at the close takes the close back: never a closed year beside a stale opening.
    const QString before = rows();
    // Refuses only opening balances, so the close gets as far as refreshing the next year and
    // fails there. The message has to name both the year left open and the reason given by this
    // check.
    TKrJournalRepository::RegisterDocumentCheck(QStringLiteral("TestRefusesOpening"), [](TKrJournalRepository&, const TKrDocument& D) {
        return D.Source == kskOpeningBalance ? QStringLiteral("Bilans otwarcia odrzucony.") : QString();
    });
    EXPECT_EQ(MessageOf<EKrError>([&] { Closing.CloseYear(Year.Id, KrYcUser); }),
              QStringLiteral("Nie zamknięto roku obrotowego 2025 - nie można zaktualizować bilansu otwarcia roku następnego: Bilans otwarcia "
                             "odrzucony."));
    TKrJournalRepository::UnregisterDocumentCheck(QStringLiteral("TestRefusesOpening"));
    EXPECT_FALSE(Closing.GetStatus(Year.Id).Year.IsClosed());
    EXPECT_EQ(rows(), before);

    // The close rewrites the buffer opening balance under the closing's right.
    const TKrDocument closed = Closing.CloseYear(Year.Id, KrYcUser);
    // The opening is still unapproved, so the close rewrites it in place and keeps its id.
    // Contrast the closing test above, where no next year exists and the returned Id is 0.
    EXPECT_EQ(closed.Id, opening.Id);
    EXPECT_TRUE(Closing.GetStatus(Year.Id).Year.IsClosed());

    // The journal's approver approves the opening balance; the clerk books the distribution.
    TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {QStringLiteral("KR_APPROVE:edycja")});
    // The clerk lacks the right to approve, and only approved documents count towards the
    // available result. Without this step there would be nothing on 820 to distribute.
    Journals.Approve(opening.Id, KrYcUser);
    SetSessionUser(clerk);
    // 43.00 and 200.00 add up to exactly the 243.00 opened on 820.
    const TKrDocument d = Closing.DistributeResult(
        next.Id, EncodeDate(2026, 6, 30), {{kdkReserveCapital, QStringLiteral("802"), KrClAmount("43")}, {kdkDividend, QStringLiteral("249"), KrClAmount("200")}},
        KrYcUser);
    EXPECT_GT(d.Id, 0);
    EXPECT_EQ(EntriesOn(d, QStringLiteral("249")), QStringList({"C 200.00"}));

    // Outside the closing the clerk still writes nothing of the journal.
    EXPECT_EQ(MessageOf<EKrError>([&] { Journals.Delete(d.Id, 0); }), NoPermissionMessage(upDelete));
}
