// The run "Wykonaj korekty" over scripted ledgers and a recorded source action.

#include "corrections/tests/CorrectionTestSupport.h"

namespace {

// Runs TCorrectionRunner::Run over stored tasks and checks the order of ledger calls, the report
// lines and the tasks left open. A test registers scripted ledgers, stores tasks and then calls
// Run; the ledgers write to the shared Calls list and the source action writes to Actions. The two
// lists are separate, so the order between a ledger step and the source action shows only in the
// report lines. Ledgers and actions are registered through static calls, which is why the fixtures
// unregister them when a test ends. The last test needs no database and checks only how tasks are
// grouped and sorted.
class CorrectionRunnerTest : public CorrectionTest {
protected:
    QStringList Actions;

    // The registered lambda captures this and the registration is static, so it has to go before
    // the fixture does. This also runs after tests that registered no action.
    ~CorrectionRunnerTest() override { TCorrectionRunner::UnregisterSourceAction(TCorrectionSourceKind::cskPurchase); }

    // Registers an action for purchases that notes its arguments in Actions and returns AText,
    // which the runner prints on the report's "dokument:" line.
    void RecordActions(const QString& AText = QStringLiteral("cofnięto"), const QString& ARaise = QString())
    {
        TCorrectionRunner::RegisterSourceAction(
            TCorrectionSourceKind::cskPurchase,
            [this, AText, ARaise](TDbConnection*, qint32 ACompany, qint32 ASource, TCorrectionEvent AEvent, const QString& AUser, const QString& AReason) {
                // The two numbers fill %1 and %2 first; the three texts are then replaced in one
                // pass, so a percent sign inside a reason cannot be taken for a marker. The note
                // is made before the raise below, so a failing action still leaves a trace.
                Actions << QStringLiteral("%1/%2 %3 %4 %5").arg(ACompany).arg(ASource).arg(CorrectionEventText(AEvent), AUser, AReason);
                if (!ARaise.isEmpty())
                    throw ECorrectionError(ARaise);
                return AText;
            });
    }

    TCorrectionRunReport Run(const QString& AReason = QStringLiteral("korekta marca"))
    {
        // User is only the name handed over; the right to run is judged by the signed-in session
        // user, which the administrator test changes while this argument stays the same.
        return TCorrectionRunner::Run(&Tasks, &Db.Connection(), Company, User, AReason);
    }
};

TEST_F(CorrectionRunnerTest, ARunWithoutTasksReportsEachStage)
{
    // Both arguments are null here, so getting the message about the reason proves that it is
    // checked first. A reason made only of spaces counts as none.
    EXPECT_EQ(MessageOf<ECorrectionError>([&] { TCorrectionRunner::Run(nullptr, nullptr, Company, User, QStringLiteral("  ")); }),
              QStringLiteral("Podaj powód wykonania korekt.")) << "before the repository is looked at";
    // With a reason given, the same call gets as far as the check for the missing repository.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TCorrectionRunner::Run(nullptr, nullptr, Company, User, QStringLiteral("x")); }),
              QStringLiteral("Automat „Wykonaj korekty” wymaga repozytorium listy."));

    // The padding around the reason must not reach the heading of the report.
    const TCorrectionRunReport r = Run(QStringLiteral("  koniec roku "));
    // The lines fix the order of the stages: documents, refresh of the list, period tasks,
    // summary. A stage with nothing to do still reports itself.
    EXPECT_EQ(r.Lines, (QStringList{QStringLiteral("Wykonaj korekty - powód: koniec roku (użytkownik admin)."),
                                    QStringLiteral("Dokumenty: brak wpisów do wykonania."),
                                    QStringLiteral("Odświeżenie listy: zamknięte wpisy zgodne z ewidencją: 0, nowe wpisy: 0."),
                                    QStringLiteral("Wpisy okresów: brak wpisów do wykonania."),
                                    QStringLiteral("Zakończono: wpisy zrobione: 0, grupy z błędem: 0, zostało do zrobienia: 0.")}));
    // Report lines also go to the program log, prefixed with the company.
    EXPECT_EQ(TestLogLines(QStringLiteral("Wykonaj korekty (firma %1): Dokumenty: brak wpisów do wykonania.").arg(Company)).size(), 1);
}

TEST_F(CorrectionRunnerTest, APurchaseInTwoLedgersIsOpenedAppliedAndClosedOncePerLedgerAndPeriod)
{
    // The journal is registered and stored first, yet the VAT ledger is expected first in each
    // step, so the order comes from the runner's sorting and not from insertion.
    auto journal = AddLedger(QStringLiteral("DziennikKsiag"), TCorrectionLedgerKind::clkJournal);
    auto vat = AddLedger(QStringLiteral("EwidencjaVAT"));
    // The journal gets no OpenText, so its line falls back to the plain "otwarto", while this text
    // replaces that default.
    vat->OpenText = QStringLiteral("otwarto okres 03.2025");
    // The spaces are deliberate: the expected report lines carry the text trimmed.
    vat->ApplyText = QStringLiteral(" utworzono korektę ");
    Stored(Task(QStringLiteral("DziennikKsiag"), 2025, 3, QStringLiteral("storno"), TCorrectionEvent::ceRevertBlocked, 7, TCorrectionLedgerKind::clkJournal));
    Stored(Task(QStringLiteral("EwidencjaVAT"), 2025, 3, QStringLiteral("usunąć zakup"), TCorrectionEvent::ceRevertBlocked, 7));
    Stored(Task(QStringLiteral("EwidencjaVAT"), 2025, 3, QStringLiteral("poprawić zakup"), TCorrectionEvent::ceChangedInClosedPeriod, 7));
    // The journal is done once its change is taken; the VAT tasks wait for the file's acceptance.
    journal->Done = [&](const TCorrectionTask&) { return Calls->contains(QStringLiteral("DziennikKsiag Apply 03.2025")); };
    // This text appears twice later: on the journal's "ujęcie" line and at the end of the closed
    // task's note.
    journal->ApplyText = QStringLiteral("zaksięgowano");
    // RecordActions returns one fixed text, but here the answer has to depend on the event, so the
    // test registers its own action.
    TCorrectionRunner::RegisterSourceAction(TCorrectionSourceKind::cskPurchase, [&](TDbConnection*, qint32, qint32 ASource, TCorrectionEvent AEvent,
                                                                                   const QString&, const QString&) {
        Actions << QStringLiteral("%1 %2").arg(ASource).arg(CorrectionEventText(AEvent));
        // An empty answer adds no "dokument:" line. Two events are handled for document 7, but the
        // report shows only the line for the blocked un-approval.
        return AEvent == TCorrectionEvent::ceRevertBlocked ? QStringLiteral(" cofnięto zatwierdzenie ") : QString();
    });

    const TCorrectionRunReport r = Run();
    // Three tasks give two calls per step, because the two VAT tasks share one ledger and period.
    // Every ledger is opened before any is applied, and every one is applied before any is closed;
    // closing follows the opening order, not its reverse.
    EXPECT_EQ(*Calls, (QStringList{QStringLiteral("EwidencjaVAT Open 03.2025"), QStringLiteral("DziennikKsiag Open 03.2025"),
                                   QStringLiteral("EwidencjaVAT Apply 03.2025"), QStringLiteral("DziennikKsiag Apply 03.2025"),
                                   QStringLiteral("EwidencjaVAT Close 03.2025"), QStringLiteral("DziennikKsiag Close 03.2025")}));
    // The action runs once per distinct event of the document, with the blocked un-approval ahead
    // of the change.
    EXPECT_EQ(Actions, (QStringList{QStringLiteral("7 Cofnięcie zatwierdzenia w zamkniętym okresie"),
                                    QStringLiteral("7 Zmiana zatwierdzonego dokumentu")}));
    // Skips the heading with the reason and takes the group's title, two openings, one document
    // line, two applications, two closings and the two VAT tasks still to do: 1 + 2 + 1 + 2 + 2 +
    // 2 = 10.
    const QStringList group = r.Lines.mid(1, 10);
    EXPECT_EQ(group, (QStringList{QStringLiteral("Dokument zakupu FV/7 (wpisy: 3):"),
                                  QStringLiteral("  otwarcie JPK_VAT 03.2025: otwarto okres 03.2025"),
                                  QStringLiteral("  otwarcie Dziennik ksiąg 03.2025: otwarto"),
                                  QStringLiteral("  dokument: cofnięto zatwierdzenie"),
                                  QStringLiteral("  ujęcie JPK_VAT 03.2025: utworzono korektę"),
                                  QStringLiteral("  ujęcie Dziennik ksiąg 03.2025: zaksięgowano"),
                                  QStringLiteral("  zamknięcie JPK_VAT 03.2025: zamknięto"),
                                  QStringLiteral("  zamknięcie Dziennik ksiąg 03.2025: zamknięto"),
                                  QStringLiteral("  do zrobienia: JPK_VAT 03.2025 - usunąć zakup (utworzono korektę)"),
                                  QStringLiteral("  do zrobienia: JPK_VAT 03.2025 - poprawić zakup (utworzono korektę)")}));
    EXPECT_TRUE(r.Lines.contains(QStringLiteral("  zrobione: Dziennik ksiąg 03.2025 - storno")));
    // Of three tasks only the journal's is done. The VAT script has no Done function, so its two
    // tasks stay open, and that is not counted as an error.
    EXPECT_EQ(r.Lines.last(), QStringLiteral("Zakończono: wpisy zrobione: 1, grupy z błędem: 0, zostało do zrobienia: 2."));
    // The list is read with closed tasks included, and the closed one comes last. Its note joins
    // the run's name, the reason and the ledger's apply text.
    const TCorrectionTask stored = Tasks.List(Company, false).last();
    EXPECT_EQ(stored.CloseNote, QStringLiteral("Wykonaj korekty: korekta marca - zaksięgowano"));
}

TEST_F(CorrectionRunnerTest, AFailureMidwayClosesWhatWasOpenedAndLeavesTheTasksOpen)
{
    AddLedger(QStringLiteral("DziennikKsiag"), TCorrectionLedgerKind::clkJournal);
    auto vat = AddLedger(QStringLiteral("EwidencjaVAT"));
    // VAT is applied before the journal, so this raise stops the group while both periods are open
    // and the journal has not been applied.
    vat->Raise[QStringLiteral("Apply")] = QStringLiteral("plik JPK_VAT czeka na UPO");
    RecordActions();
    Stored(Task(QStringLiteral("EwidencjaVAT"), 2025, 3, QStringLiteral("vat"), TCorrectionEvent::ceRevertBlocked, 7));
    Stored(Task(QStringLiteral("DziennikKsiag"), 2025, 3, QStringLiteral("dziennik"), TCorrectionEvent::ceRevertBlocked, 7,
                TCorrectionLedgerKind::clkJournal));

    const TCorrectionRunReport r = Run();
    // There is no "DziennikKsiag Apply", but both ledgers are closed, because both had been
    // opened. The failing Apply is listed too, since the fake records a step before raising.
    EXPECT_EQ(*Calls, (QStringList{QStringLiteral("EwidencjaVAT Open 03.2025"), QStringLiteral("DziennikKsiag Open 03.2025"),
                                   QStringLiteral("EwidencjaVAT Apply 03.2025"), QStringLiteral("EwidencjaVAT Close 03.2025"),
                                   QStringLiteral("DziennikKsiag Close 03.2025")}));
    // Index 5 is the first line after the heading, the group title, two openings and the document
    // line.
    EXPECT_EQ(r.Lines.mid(5, 4), (QStringList{QStringLiteral("  BŁĄD (ujęcie JPK_VAT 03.2025): plik JPK_VAT czeka na UPO"),
                                             QStringLiteral("  zamknięcie po błędzie JPK_VAT 03.2025: zamknięto"),
                                             QStringLiteral("  zamknięcie po błędzie Dziennik ksiąg 03.2025: zamknięto"),
                                             QStringLiteral("  wpisy bez zmian - zostają do zrobienia.")}));
    // Failed counts groups, not tasks: one failed group leaves two tasks open.
    EXPECT_EQ(r.Failed, 1);
    EXPECT_EQ(Tasks.OpenCount(Company), 2);
    EXPECT_EQ(TestLogLines(QStringLiteral("Wykonaj korekty (firma %1) - błąd grupy JPK_VAT 03.2025: plik JPK_VAT czeka na UPO").arg(Company)).size(), 1);

    // A close that fails too is reported for the user to close by hand.
    *Calls = {};
    // The Apply message set earlier is still in the script, so the second run fails at the same
    // place and then meets this one while closing. The journal must still be closed after the VAT
    // close has raised.
    vat->Raise[QStringLiteral("Close")] = QStringLiteral("okres zablokowany");
    const TCorrectionRunReport again = Run();
    EXPECT_TRUE(again.Lines.contains(QStringLiteral("  nie zamknięto JPK_VAT 03.2025: okres zablokowany - zamknij okres ręcznie.")));
    EXPECT_TRUE(again.Lines.contains(QStringLiteral("  zamknięcie po błędzie Dziennik ksiąg 03.2025: zamknięto")));
}

TEST_F(CorrectionRunnerTest, GroupsThatCannotStartChangeNothing)
{
    // Only this ledger is registered for the first run; the KPiR key below has none behind it.
    auto vat = AddLedger(QStringLiteral("EwidencjaVAT"));
    // A group with one ledger missing is skipped whole.
    Stored(Task(QStringLiteral("EwidencjaVAT"), 2025, 1, QStringLiteral("vat"), TCorrectionEvent::ceRevertBlocked, 5));
    Stored(Task(QStringLiteral("KPiR"), 2025, 1, QStringLiteral("kpir"), TCorrectionEvent::ceRevertBlocked, 5, TCorrectionLedgerKind::clkKpir));
    // A blocked un-approval without the purchases' action fails after opening, and is closed again.
    Stored(Task(QStringLiteral("EwidencjaVAT"), 2025, 2, QStringLiteral("bez akcji"), TCorrectionEvent::ceRevertBlocked, 6));
    // Another event needs no action.
    Stored(Task(QStringLiteral("EwidencjaVAT"), 2025, 2, QStringLiteral("zmiana"), TCorrectionEvent::ceChangedInClosedPeriod, 8));
    // Satisfied already: closed without any call.
    const TCorrectionTask earlier = Stored(Task(QStringLiteral("EwidencjaVAT"), 2025, 4, QStringLiteral("już wysłano"),
                                                TCorrectionEvent::ceApprovedInClosedPeriod, 9));
    // Matching by Id limits this to the April task; the other VAT tasks are reported as not done
    // and go through the normal steps.
    vat->Done = [&](const TCorrectionTask& T) { return T.Id == earlier.Id; };

    const TCorrectionRunReport r = Run();
    // Thirteen lines cover documents 5, 6 and 8 and the title of document 9, whose single result
    // line is checked next at index 14.
    EXPECT_EQ(r.Lines.mid(1, 13),
              (QStringList{QStringLiteral("Dokument zakupu FV/5 (wpisy: 2):"),
                           QStringLiteral("  pominięto - ewidencji „KPiR” nie ma w programie; wpisy zostają do zrobienia."),
                           QStringLiteral("Dokument zakupu FV/6 (wpisy: 1):"), QStringLiteral("  otwarcie JPK_VAT 02.2025: otwarto"),
                           QStringLiteral("  BŁĄD (dokument FV/6): W programie nie ma obsługi dokumentu („Dokument zakupu”) - cofnij zatwierdzenie "
                                          "dokumentu ręcznie."),
                           QStringLiteral("  zamknięcie po błędzie JPK_VAT 02.2025: zamknięto"),
                           QStringLiteral("  wpisy bez zmian - zostają do zrobienia."), QStringLiteral("Dokument zakupu FV/8 (wpisy: 1):"),
                           QStringLiteral("  otwarcie JPK_VAT 02.2025: otwarto"), QStringLiteral("  ujęcie JPK_VAT 02.2025: ujęto zmiany"),
                           QStringLiteral("  zamknięcie JPK_VAT 02.2025: zamknięto"), QStringLiteral("  do zrobienia: JPK_VAT 02.2025 - zmiana"),
                           QStringLiteral("Dokument zakupu FV/9 (wpisy: 1):")}));
    EXPECT_EQ(r.Lines.at(14), QStringLiteral("  zrobione wcześniej: JPK_VAT 04.2025 - już wysłano"));
    // The two are document 5, skipped for its missing ledger, and document 6, stopped for lack of
    // an action. Document 8 stays open without counting as a failure.
    EXPECT_EQ(r.Failed, 2);
    EXPECT_EQ(r.Done, 1);
    // Document 5 does have a working VAT ledger, but it must not be opened when another ledger of
    // the same group is missing.
    EXPECT_FALSE(Calls->contains(QStringLiteral("EwidencjaVAT Open 01.2025")));
    EXPECT_FALSE(Calls->contains(QStringLiteral("EwidencjaVAT Open 04.2025")));

    // A ledger whose factory raises fails its group before anything happens.
    TCorrectionLinks::RegisterLedger(QStringLiteral("KPiR"), [](TDbConnection*) -> std::shared_ptr<ICorrectionLedger> {
        throw ECorrectionError(QStringLiteral("brak księgi"));
    });
    // Document 5 is still open from the first run, so its KPiR task now reaches the factory. Here
    // the key is known but the ledger cannot be created, which is reported as an error and not as
    // a skip.
    EXPECT_TRUE(Run().Lines.contains(QStringLiteral("  BŁĄD (ewidencja „KPiR”): brak księgi - wpisy bez zmian, zostają do zrobienia.")));
}

TEST_F(CorrectionRunnerTest, PeriodTasksFollowTheRefreshInPeriodOrderWithTheWholeYearAfterDecember)
{
    auto vat = AddLedger(QStringLiteral("EwidencjaVAT"));
    auto journal = AddLedger(QStringLiteral("DziennikKsiag"), TCorrectionLedgerKind::clkJournal);
    // Month 0 stands for the whole year; it shows as "2024" where a month shows as "12.2024". It
    // is stored ahead of December to prove that sorting moves it behind.
    Stored(Task(QStringLiteral("DziennikKsiag"), 2024, 0, QStringLiteral("zamknąć rok"), TCorrectionEvent::ceIncomeChanged, 0,
                TCorrectionLedgerKind::clkJournal));
    Stored(Task(QStringLiteral("EwidencjaVAT"), 2024, 12, QStringLiteral("grudzień"), TCorrectionEvent::ceIncomeChanged));
    Stored(Task(QStringLiteral("EwidencjaVAT"), 2025, 1, QStringLiteral("styczeń"), TCorrectionEvent::ceIncomeChanged));
    // The refresh finds January done and detects one more period.
    vat->Done = [&](const TCorrectionTask& T) { return T.Month == 1; };
    // The detected task carries no ledger key, yet the calls below run on DziennikKsiag, so the
    // refresh ties a task to the ledger that detected it.
    journal->Detected = {Task(QString(), 2023, 6, QStringLiteral("wykryto czerwiec"), TCorrectionEvent::ceIncomeChanged, 0,
                              TCorrectionLedgerKind::clkJournal)};
    // Only December reaches this, because January is closed by the refresh before any period is
    // opened.
    vat->Raise[QStringLiteral("Open")] = QStringLiteral("okres zajęty");
    RecordActions();

    const TCorrectionRunReport r = Run();
    // June 2023 was detected during this very run and is still carried out, first as the oldest.
    // December has an Open but no Close, since an opening that raised leaves nothing to close, and
    // its failure does not stop the whole-year group after it.
    EXPECT_EQ(*Calls, (QStringList{QStringLiteral("DziennikKsiag Open 06.2023"), QStringLiteral("DziennikKsiag Apply 06.2023"),
                                   QStringLiteral("DziennikKsiag Close 06.2023"), QStringLiteral("EwidencjaVAT Open 12.2024"),
                                   QStringLiteral("DziennikKsiag Open 2024"), QStringLiteral("DziennikKsiag Apply 2024"),
                                   QStringLiteral("DziennikKsiag Close 2024")}));
    EXPECT_TRUE(Actions.isEmpty()) << "period groups call no source action";
    EXPECT_TRUE(r.Lines.contains(QStringLiteral("Odświeżenie listy: zamknięte wpisy zgodne z ewidencją: 1, nowe wpisy: 1.")));
    // The journal tasks were applied but have no Done function, so the one counted is January,
    // closed by the refresh.
    EXPECT_EQ(r.Done, 1) << "what the refresh closed counts";
    EXPECT_TRUE(r.Lines.contains(QStringLiteral("Dziennik ksiąg 2024 - zamknąć rok:")));
    EXPECT_TRUE(r.Lines.contains(QStringLiteral("  BŁĄD (otwarcie JPK_VAT 12.2024): okres zajęty")));
}

TEST_F(CorrectionRunnerTest, OnlyAnAdministratorWithTheEditRightRunsIt)
{
    auto vat = AddLedger(QStringLiteral("EwidencjaVAT"));
    // Any run that is let through would close the task at once, so a task still open after the
    // refusals shows that they came before any work.
    vat->Done = [](const TCorrectionTask&) { return true; };
    Stored(Task(QStringLiteral("EwidencjaVAT"), 2025, 3, QStringLiteral("korekta"), TCorrectionEvent::ceRevertBlocked, 7));
    const QString refusal = QStringLiteral("Automat „Wykonaj korekty” jest dostępny tylko dla administratora z prawem zmian w firmie.");
    const auto state = [&] { return States().join(u'|'); };
    ExpectRefusedWithNothingWritten(QStringLiteral("CORRECTIONS"), "Run", [&] { Run(); }, state, refusal);
    // The edit right alone is not enough, nor is an administrator refused the right.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("CORRECTIONS:edycja"), QStringLiteral("CORRECTIONS:podglad")});
    EXPECT_EQ(MessageOf<ECorrectionError>([&] { Run(); }), refusal);
    // The administrator flag does not make up for the missing edit right; both are needed, and the
    // refusal reads the same whichever is absent.
    auto admin = TFixedSessionUser::EveryRightExcept(QStringLiteral("szef"), {QStringLiteral("CORRECTIONS:edycja")});
    admin->SetAdmin(true);
    SetSessionUser(admin);
    EXPECT_EQ(MessageOf<ECorrectionError>([&] { Run(); }), refusal);
    EXPECT_EQ(Tasks.OpenCount(Company), 1);

    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true));
    // The same stored task that survived the three refusals is now closed.
    EXPECT_EQ(Run().Done, 1);
}

TEST(CorrectionGroupsTest, DocumentGroupsAreFormedAndOrdered)
{
    // Builds a task without storing it, so the Id is set by hand. A source of 0 makes a period
    // task with no document.
    const auto task = [](int AId, int ASource, int AYear, int AMonth, TCorrectionLedgerKind AKind, TCorrectionEvent AEvent) {
        TCorrectionTask t = NewCorrectionTask(1, QStringLiteral("k"), AKind, AYear, AMonth, AEvent,
                                              ASource ? TCorrectionSourceKind::cskPurchase : TCorrectionSourceKind::cskNone, ASource,
                                              QString(), QStringLiteral("t%1").arg(AId), QString(), Currency());
        t.Id = AId;
        return t;
    };
    using K = TCorrectionLedgerKind;
    using E = TCorrectionEvent;
    // Task 3 has no source and is left out. Document 4 comes before 9. Within document 4, VAT goes
    // before the journal and the blocked un-approval before the change, giving 6,5,2; within
    // document 9, December goes before the whole year, giving 4,1.
    const QList<TCorrectionTasks> groups = DocumentGroups({task(1, 9, 2025, 0, K::clkJpkVat, E::ceReverted),
                                                           task(2, 4, 2025, 5, K::clkJournal, E::ceReverted),
                                                           task(3, 0, 2020, 1, K::clkJpkVat, E::ceReverted),
                                                           task(4, 9, 2025, 12, K::clkJpkVat, E::ceReverted),
                                                           task(5, 4, 2025, 5, K::clkJpkVat, E::ceChangedInClosedPeriod),
                                                           task(6, 4, 2025, 5, K::clkJpkVat, E::ceRevertBlocked)});
    QStringList ids;
    for (const TCorrectionTasks& g : groups) {
        QStringList ts;
        for (const TCorrectionTask& t : g)
            ts << QString::number(t.Id);
        ids << ts.join(u',');
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("6,5,2"), QStringLiteral("4,1")}));
    // This task has no document number, so the text falls back to the id.
    EXPECT_EQ(CorrectionTaskSourceText(task(7, 12, 2025, 1, K::clkJpkVat, E::ceReverted)), QStringLiteral("id 12"));
}

} // namespace
