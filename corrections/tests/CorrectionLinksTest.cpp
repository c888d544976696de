// The registry of correction ledgers and the refresh of the list through them.

#include "corrections/tests/CorrectionTestSupport.h"

namespace {

using CorrectionLinksTest = CorrectionTest;

// Keys are trimmed and compared without regard to case in every registry operation used here:
// registering, looking up and unregistering.
TEST_F(CorrectionLinksTest, KeysAreReplacedInPlaceIgnoringCaseAndBlanks)
{
    AddLedger(QStringLiteral("DziennikKsiag"));
    // This factory makes no ledger, so the look-up further down can only succeed through the
    // factory that replaces it.
    TCorrectionLinks::RegisterLedger(QStringLiteral("  EwidencjaVAT "), [](TDbConnection*) { return nullptr; });
    AddLedger(QStringLiteral("VAT-UE"));
    // Matches the second entry once blanks and case are ignored. The entry keeps its place, second
    // of three, but takes the new spelling of the key and the new factory.
    auto second = AddLedger(QStringLiteral("ewidencjavat"), TCorrectionLedgerKind::clkVatUe);
    EXPECT_EQ(TCorrectionLinks::RegisteredKeys(),
              (QStringList{QStringLiteral("DziennikKsiag"), QStringLiteral("ewidencjavat"), QStringLiteral("VAT-UE")}));
    const auto ledger = TCorrectionLinks::Ledger(&Db.Connection(), QStringLiteral(" EWIDENCJAVAT"));
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->Kind(), TCorrectionLedgerKind::clkVatUe) << "the second factory";
    // An unknown key gives an empty pointer, not an exception.
    EXPECT_FALSE(TCorrectionLinks::Ledger(&Db.Connection(), QStringLiteral("KPiR")));
    EXPECT_EQ(TCorrectionLinks::Ledgers(&Db.Connection()).size(), 3);

    TCorrectionLinks::UnregisterLedger(QStringLiteral("dziennikksiag"));
    // Removing a key that was never registered changes nothing and raises nothing.
    TCorrectionLinks::UnregisterLedger(QStringLiteral("nieznany"));
    EXPECT_EQ(TCorrectionLinks::RegisteredKeys(), (QStringList{QStringLiteral("ewidencjavat"), QStringLiteral("VAT-UE")}));

    EXPECT_EQ(MessageOf<ECorrectionError>([] { TCorrectionLinks::RegisterLedger(QStringLiteral("  "), [](TDbConnection*) { return nullptr; }); }),
              QStringLiteral("Ewidencja listy „Korekty do zrobienia” wymaga klucza."));
    // The missing factory is reported with the key as it was given, so the blanks around X stay in
    // the message.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TCorrectionLinks::RegisterLedger(QStringLiteral(" X "), nullptr); }),
              QStringLiteral("Ewidencja „ X ” listy „Korekty do zrobienia” wymaga fabryki."));
}

TEST_F(CorrectionLinksTest, RefreshClosesWhatIsDoneAddsWhatIsDetectedAndReportsEachFailure)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TCorrectionLinks::Refresh(nullptr, &Db.Connection(), Company, User); }),
              QStringLiteral("Odświeżenie listy „Korekty do zrobienia” wymaga repozytorium."));
    // These two tasks belong to one ledger although their keys differ in case and a leading blank.
    // The third task, for KPiR, has no ledger in the whole test and so stays open to the end.
    const TCorrectionTask done = Stored(Task(QStringLiteral("EwidencjaVAT"), 2025, 3, QStringLiteral("wysłać korektę")));
    const TCorrectionTask failing = Stored(Task(QStringLiteral(" ewidencjavat"), 2025, 4, QStringLiteral("sprawdzić kwiecień")));
    Stored(Task(QStringLiteral("KPiR"), 2025, 4, QStringLiteral("bez ewidencji"), TCorrectionEvent::ceApprovedInClosedPeriod, 0,
                TCorrectionLedgerKind::clkKpir));
    {
        const TCorrectionRefreshResult none = TCorrectionLinks::Refresh(&Tasks, &Db.Connection(), Company, User);
        EXPECT_EQ(none.Closed + none.Added, 0);
        EXPECT_TRUE(none.Errors.isEmpty());
        EXPECT_EQ(Tasks.OpenCount(Company), 3) << "no ledger: every task stays open";
    }

    // A factory that throws must cost only its own ledger: the error is collected under the key
    // and the ledgers after it are still asked.
    TCorrectionLinks::RegisterLedger(QStringLiteral("Zepsuta"), [](TDbConnection*) -> std::shared_ptr<ICorrectionLedger> {
        throw ECorrectionError(QStringLiteral("brak tabel"));
    });
    auto vat = AddLedger(QStringLiteral("EwidencjaVAT"));
    // The lambda captures the stored tasks by reference and recognises them by id: one is done,
    // one fails its check. A failed check leaves the task open.
    vat->Done = [&](const TCorrectionTask& T) {
        if (T.Id == failing.Id)
            throw ECorrectionError(QStringLiteral("brak pliku"));
        return T.Id == done.Id;
    };
    // A blank key and company 0 are completed by the refresh: the task is stored for the refreshed
    // company under the key of the ledger that detected it.
    TCorrectionTask detected = Task(QString(), 2025, 5, QStringLiteral("wykryta różnica maja"), TCorrectionEvent::ceIncomeChanged);
    detected.CompanyId = 0;
    // A task of another company is left out: it is neither counted in Added nor reported in
    // Errors.
    TCorrectionTask foreign = Task(QStringLiteral("EwidencjaVAT"), 2025, 6, QStringLiteral("innej firmy"), TCorrectionEvent::ceIncomeChanged);
    foreign.CompanyId = Company + 1;
    // The empty description is refused by the store's validation, which becomes one more line in
    // Errors and does not stop the refresh.
    TCorrectionTask bad = Task(QStringLiteral("EwidencjaVAT"), 2025, 7, QStringLiteral(""), TCorrectionEvent::ceIncomeChanged);
    vat->Detected = {detected, foreign, bad};
    auto ue = AddLedger(QStringLiteral("VAT-UE"), TCorrectionLedgerKind::clkVatUe);
    ue->Raise[QStringLiteral("Detect")] = QStringLiteral("brak informacji");

    // Three tasks are open before the call. One is closed and one is added, so three are open
    // afterwards: the failing one, the one for KPiR and the detected one for May.
    const TCorrectionRefreshResult r = TCorrectionLinks::Refresh(&Tasks, &Db.Connection(), Company, User);
    EXPECT_EQ(r.Closed, 1);
    EXPECT_EQ(r.Added, 1);
    EXPECT_EQ(r.Errors, (QStringList{QStringLiteral("Zepsuta: brak tabel"), QStringLiteral("JPK_VAT 04.2025 (sprawdzić kwiecień): brak pliku"),
                                     QStringLiteral("JPK_VAT 07.2025 (): Wpis listy „Korekty do zrobienia” wymaga opisu, co zrobić."),
                                     QStringLiteral("VAT-UE: brak informacji")}));
    const TCorrectionTask closed = Tasks.Load(done.Id);
    EXPECT_EQ(closed.State, TCorrectionState::cstDone);
    EXPECT_EQ(closed.CloseNote, QStringLiteral("zrobione - ewidencja zgodna"));
    const TCorrectionTasks added = Tasks.OpenForSource(Company, TCorrectionSourceKind::cskNone, 0);
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added.last().Description, QStringLiteral("wykryta różnica maja"));
    EXPECT_EQ(added.last().LedgerKey, QStringLiteral("EwidencjaVAT"));
    // Each failure is also logged once, with a prefix for the stage that failed: making the
    // ledger, detecting differences or checking a task. Only the last names the task's id.
    EXPECT_EQ(TestLogLines(QStringLiteral("Korekty do zrobienia - ewidencja Zepsuta: brak tabel")).size(), 1);
    EXPECT_EQ(TestLogLines(QStringLiteral("Korekty do zrobienia - wykrywanie różnic (VAT-UE): brak informacji")).size(), 1);
    EXPECT_EQ(TestLogLines(QStringLiteral("Korekty do zrobienia - sprawdzenie wpisu %1: JPK_VAT 04.2025").arg(failing.Id)).size(), 1);

    // Detected again while open: refreshed, not counted.
    const TCorrectionRefreshResult again = TCorrectionLinks::Refresh(&Tasks, &Db.Connection(), Company, User);
    EXPECT_EQ(again.Added, 0);
    EXPECT_EQ(Tasks.OpenCount(Company), 3);
}

TEST_F(CorrectionLinksTest, RefreshAndClosingNeedTheEditRightOnCorrections)
{
    const TCorrectionTask t = Stored(Task(QStringLiteral("EwidencjaVAT"), 2025, 3, QStringLiteral("korekta")));
    auto vat = AddLedger(QStringLiteral("EwidencjaVAT"));
    vat->Done = [](const TCorrectionTask&) { return true; };
    // Joins the tasks' texts and states with their total count, so a changed state as well as an
    // added row would show up as a difference.
    const auto state = [&] { return States().join(u'|') + QString::number(Tasks.List(Company, false).size()); };
    ExpectRefusedWithNothingWritten(QStringLiteral("CORRECTIONS"), "Refresh",
                                    [&] { TCorrectionLinks::Refresh(&Tasks, &Db.Connection(), Company, User); }, state,
                                    NoPermissionMessage(TUserPermission::upEdit));
    ExpectRefusedWithNothingWritten(QStringLiteral("CORRECTIONS"), "Close",
                                    [&] { Tasks.Close(t.Id, TCorrectionState::cstDismissed, User, QStringLiteral("ręcznie")); }, state,
                                    NoPermissionMessage(TUserPermission::upEdit));
    // A task is added under the authority of the write that causes it.
    SetSessionUser(nullptr);
    TCorrectionTask added = Task(QStringLiteral("EwidencjaVAT"), 2025, 4, QStringLiteral("z zatwierdzenia"));
    EXPECT_TRUE(Tasks.Add(added, User));

    // Both tasks are still open, because the refused calls wrote nothing. With Done answering true
    // for each, the first permitted refresh closes two.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("CORRECTIONS:edycja")});
    EXPECT_EQ(TCorrectionLinks::Refresh(&Tasks, &Db.Connection(), Company, User).Closed, 2);
}

} // namespace
