/*
 * Turns a company's open correction tasks into calls on the ledgers, reporting the outcome in text
 * lines and counters. Run checks the request and hands over to a TCorrectionRun, whose Execute
 * passes document groups, then single period tasks, through ExecuteGroup. There the pending tasks
 * are folded into one unit per ledger and period, and the units go through Open, Apply and Close,
 * with the registered source action between Open and Apply for documents. A fresh IsDone check
 * then decides which tasks are closed in the repository. Source actions sit in a process-wide
 * table, so they must be registered before the run that needs them.
 */
#include "corrections/uCorrectionRunner.h"

#include "corrections/uCorrectionLinks.h"
#include "corrections/uCorrectionRepository.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "platform/rtl/Format.h"
#include "purchases/windows/uCaughtError.h"
#include "users/uUsers.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Indexed by the numeric value of TCorrectionSourceKind, so a kind used here must have the value 0
// or 1; operator[] does not check the range. Being a function-local static, the table exists at
// its first use, even when a registration runs during static initialisation.
std::array<TCorrectionSourceAction, 2>& CorrectionSourceActions()
{
    static std::array<TCorrectionSourceAction, 2> actions;
    return actions;
}

// Gives a sortable number in which a whole-year task (month 0) counts as month 13: March 2025 is
// 202503, the whole of 2025 is 202513 and January 2026 is 202601. The year therefore follows its
// own December and still precedes the next January.
int CorrectionPeriodOrder(const TCorrectionTask& T) { return T.Year * 100 + (T.Month == 0 ? 13 : T.Month); }

// Trims and ignores case just as SameCorrectionLedgerKey does; the two must agree, or keys treated
// as one ledger could be sorted as different ones.
int CompareCorrectionKeys(const TCorrectionTask& A, const TCorrectionTask& B)
{
    return A.LedgerKey.trimmed().compare(B.LedgerKey.trimmed(), Qt::CaseInsensitive);
}

// Keeps the periods of one ledger together and in time order. Event and id are not needed as
// tie-breakers, because the units sorted with it are already unique by ledger key and period.
bool CorrectionLedgerOrderLess(const TCorrectionTask& A, const TCorrectionTask& B)
{
    if (A.Kind != B.Kind)
        return A.Kind < B.Kind;
    if (const int c = CompareCorrectionKeys(A, B); c != 0)
        return c < 0;
    return CorrectionPeriodOrder(A) < CorrectionPeriodOrder(B);
}

// Kind is left out: the key alone identifies the ledger, and the unit takes its kind from the
// first task.
bool SameCorrectionLedgerAndPeriod(const TCorrectionTask& A, const TCorrectionTask& B)
{
    return SameCorrectionLedgerKey(A.LedgerKey, B.LedgerKey) && A.Year == B.Year && A.Month == B.Month;
}

QString CorrectionStepResult(const QString& AResult, const char* AEmpty)
{
    const QString r = AResult.trimmed();
    return r.isEmpty() ? QString::fromUtf8(AEmpty) : r;
}

// One ledger and period of a group: its first pending task stands for all of them.
struct TCorrectionUnit {
    // The first pending task that produced the unit; it is the one passed to Open, Apply and Close
    // on behalf of the others.
    TCorrectionTask Task;
    std::shared_ptr<ICorrectionLedger> Ledger;
    // What Apply returned, kept so that it can go into the closing note of each task of the unit.
    QString Note;
    // True between a successful Open and a successful Close; after an error it tells which periods
    // still have to be closed.
    bool Opened = false;
    int OpenOrder = 0;
};

} // namespace

void TCorrectionRunner::RegisterSourceAction(TCorrectionSourceKind AKind, TCorrectionSourceAction AAction)
{
    CorrectionSourceActions()[static_cast<size_t>(AKind)] = std::move(AAction);
}

void TCorrectionRunner::UnregisterSourceAction(TCorrectionSourceKind AKind)
{
    CorrectionSourceActions()[static_cast<size_t>(AKind)] = nullptr;
}

// Returns a copy, which is empty when nothing is registered for the kind, so the caller has to
// test it before calling.
TCorrectionSourceAction TCorrectionRunner::SourceAction(TCorrectionSourceKind AKind)
{
    return CorrectionSourceActions()[static_cast<size_t>(AKind)];
}

TCorrectionRunReport TCorrectionRunner::Run(TCorrectionRepository* ARepository, TDbConnection* AConnection, qint32 ACompanyId,
                                            const QString& AUser, const QString& AReason)
{
    if (AReason.trimmed().isEmpty())
        throw ECorrectionError(QStringLiteral("Podaj powód wykonania korekt."));
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Automat „Wykonaj korekty” wymaga repozytorium listy."));
    // Both conditions are tested against the signed-in session, not against AUser, which is just
    // the name passed on to the ledgers, the actions and the repository.
    if (!SessionHasRight(QStringLiteral("CORRECTIONS"), TUserPermission::upEdit) || !SessionIsAdmin())
        throw ECorrectionError(QStringLiteral("Automat „Wykonaj korekty” jest dostępny tylko dla administratora z prawem zmian w firmie."));
    TCorrectionRun run(ARepository, AConnection, ACompanyId, AUser, AReason);
    run.Execute();
    return run.Report();
}

TCorrectionRun::TCorrectionRun(TCorrectionRepository* ARepository, TDbConnection* AConnection, qint32 ACompanyId, const QString& AUser,
                               const QString& AReason)
    : FRepository(ARepository), FConnection(AConnection), FCompanyId(ACompanyId), FUser(AUser), FReason(AReason.trimmed())
{
}

// The report keeps the leading spaces that indent lines under their group heading, while the log
// gets the trimmed text with the company id.
void TCorrectionRun::AddLine(const QString& ALine)
{
    FReport.Lines << ALine;
    LogInfoFmt(QStringLiteral("Wykonaj korekty (firma %d): %s"), FCompanyId, ALine.trimmed());
}

void TCorrectionRun::Execute()
{
    AddLine(Format(QStringLiteral("Wykonaj korekty - powód: %s (użytkownik %s)."), FReason, FUser));

    // The groups are built from one reading of the list, so tasks added while they are being
    // worked on wait for the later reading.
    const QList<TCorrectionTasks> groups = DocumentGroups(FRepository->List(FCompanyId, true));
    if (groups.isEmpty())
        AddLine(QStringLiteral("Dokumenty: brak wpisów do wykonania."));
    for (const TCorrectionTasks& group : groups)
        ExecuteGroup(group, true);

    // The refresh comes after the documents so that it compares the ledgers in their corrected
    // state. Its failure is reported and does not stop the period tasks. Tasks it closes count as
    // done in the totals.
    try {
        const TCorrectionRefreshResult r = TCorrectionLinks::Refresh(FRepository, FConnection, FCompanyId, FUser);
        FReport.Done += r.Closed;
        AddLine(Format(QStringLiteral("Odświeżenie listy: zamknięte wpisy zgodne z ewidencją: %d, nowe wpisy: %d."), r.Closed, r.Added));
        for (const QString& e : r.Errors)
            AddLine(Format(QStringLiteral("  błąd: %s"), e));
    } catch (...) {
        AddLine(Format(QStringLiteral("Odświeżenie listy - błąd: %s"), CaughtErrorText(std::current_exception())));
    }

    // The list is read again because the document groups and the refresh may have closed or added
    // tasks; a SourceId of 0 marks a task that belongs to a period rather than to a document.
    TCorrectionTasks periods;
    for (const TCorrectionTask& t : FRepository->List(FCompanyId, true))
        if (t.SourceId == 0)
            periods << t;
    std::stable_sort(periods.begin(), periods.end(), CorrectionRunOrderLess);
    if (periods.isEmpty())
        AddLine(QStringLiteral("Wpisy okresów: brak wpisów do wykonania."));
    // Each period task is a group of its own, so an error in one leaves the others to run.
    for (const TCorrectionTask& t : periods)
        ExecuteGroup({t}, false);

    AddLine(Format(QStringLiteral("Zakończono: wpisy zrobione: %d, grupy z błędem: %d, zostało do zrobienia: %d."), FReport.Done,
                   FReport.Failed, FRepository->OpenCount(FCompanyId)));
}

// Needs at least one task, since the first supplies the heading and the source document. With
// ADocumentGroup false the source action step is skipped. Errors from ledgers and actions are
// caught here and turned into report lines, which lets Execute go on to the next group.
void TCorrectionRun::ExecuteGroup(const TCorrectionTasks& ATasks, bool ADocumentGroup)
{
    const TCorrectionTask& first = ATasks.first();
    if (ADocumentGroup)
        AddLine(Format(QStringLiteral("%s %s (wpisy: %d):"), CorrectionSourceKindText(first.SourceKind), CorrectionTaskSourceText(first),
                       int(ATasks.size())));
    else
        AddLine(Format(QStringLiteral("%s - %s:"), CorrectionTaskTitle(first), first.Description));

    // Every ledger first: a group with one ledger missing changes nothing.
    QList<std::shared_ptr<ICorrectionLedger>> ledgers;
    // Fills ledgers parallel to ATasks, so the same index serves both. An error or a missing
    // ledger ends the group before any period is opened and counts as one failure, however many
    // tasks it has.
    for (const TCorrectionTask& t : ATasks) {
        std::shared_ptr<ICorrectionLedger> ledger;
        try {
            ledger = TCorrectionLinks::Ledger(FConnection, t.LedgerKey);
        } catch (...) {
            AddLine(Format(QStringLiteral("  BŁĄD (ewidencja „%s”): %s - wpisy bez zmian, zostają do zrobienia."), t.LedgerKey,
                           CaughtErrorText(std::current_exception())));
            ++FReport.Failed;
            return;
        }
        if (!ledger) {
            AddLine(Format(QStringLiteral("  pominięto - ewidencji „%s” nie ma w programie; wpisy zostają do zrobienia."), t.LedgerKey));
            ++FReport.Failed;
            return;
        }
        ledgers << ledger;
    }

    // Holds indexes into ATasks, not tasks, so that the matching ledger can still be found. A
    // failed IsDone check leaves done false, and the task is treated as pending.
    QList<int> pending;
    for (int i = 0; i < ATasks.size(); ++i) {
        const TCorrectionTask& t = ATasks[i];
        bool done = false;
        try {
            done = ledgers[i]->IsDone(t);
        } catch (...) {
            AddLine(Format(QStringLiteral("  sprawdzenie %s: %s"), CorrectionTaskTitle(t), CaughtErrorText(std::current_exception())));
        }
        if (!done) {
            pending << i;
            continue;
        }
        // The ledger already agrees, so the task is closed without opening anything. If that
        // closing fails, the task stays out of pending and the group goes on without it.
        try {
            FRepository->Close(t.Id, TCorrectionState::cstDone, FUser, QStringLiteral("zrobione - ewidencja zgodna"));
            ++FReport.Done;
            AddLine(Format(QStringLiteral("  zrobione wcześniej: %s - %s"), CorrectionTaskTitle(t), t.Description));
        } catch (...) {
            AddLine(Format(QStringLiteral("  %s: %s"), CorrectionTaskTitle(t), CaughtErrorText(std::current_exception())));
        }
    }
    if (pending.isEmpty())
        return;

    // Folds tasks that share a ledger and period, so a period is opened, applied and closed once.
    // Two events for the same ledger in 03.2025 make one unit, and unitOfPending then holds 0, 0:
    // for each position in pending, the index of its unit.
    std::vector<TCorrectionUnit> units;
    std::vector<int> unitOfPending;
    for (int i : pending) {
        const auto found = std::find_if(units.begin(), units.end(),
                                        [&](const TCorrectionUnit& u) { return SameCorrectionLedgerAndPeriod(u.Task, ATasks[i]); });
        if (found != units.end()) {
            unitOfPending.push_back(static_cast<int>(found - units.begin()));
            continue;
        }
        unitOfPending.push_back(static_cast<int>(units.size()));
        units.push_back({ATasks[i], ledgers[i], QString(), false, 0});
    }
    // Indexes are sorted instead of the units themselves, because unitOfPending refers to
    // positions in units. Opening and closing go by period, applying goes by ledger. With ledger X
    // in January and February and Y in January, X sorting first, the opening order is X January, Y
    // January, X February, and the applying order X January, X February, Y January.
    std::vector<int> runOrder(units.size()), ledgerOrder(units.size());
    for (size_t i = 0; i < units.size(); ++i)
        runOrder[i] = ledgerOrder[i] = static_cast<int>(i);
    std::stable_sort(runOrder.begin(), runOrder.end(),
                     [&](int A, int B) { return CorrectionRunOrderLess(units[size_t(A)].Task, units[size_t(B)].Task); });
    std::stable_sort(ledgerOrder.begin(), ledgerOrder.end(),
                     [&](int A, int B) { return CorrectionLedgerOrderLess(units[size_t(A)].Task, units[size_t(B)].Task); });

    // Set before each call, so that the handler can name the step that raised.
    QString step;
    int opened = 0;
    try {
        for (int i : runOrder) {
            TCorrectionUnit& u = units[size_t(i)];
            const QString title = CorrectionTaskTitle(u.Task);
            step = QStringLiteral("otwarcie ") + title;
            const QString result = u.Ledger->Open(u.Task, FUser, FReason);
            // Set after Open returns: a period whose Open raised is not among those closed again
            // after an error.
            u.Opened = true;
            u.OpenOrder = opened++;
            AddLine(Format(QStringLiteral("  %s %s: %s"), QStringLiteral("otwarcie"), title, CorrectionStepResult(result, "otwarto")));
        }
        if (ADocumentGroup) {
            // The action runs once per distinct event, in the order of the enum values, however
            // many ledgers share the event: three pending tasks with two different events give two
            // calls. Events of tasks found done earlier are not passed on.
            QList<TCorrectionEvent> events;
            for (int i : pending)
                if (!events.contains(ATasks[i].Event))
                    events << ATasks[i].Event;
            std::sort(events.begin(), events.end());
            const TCorrectionSourceAction action = TCorrectionRunner::SourceAction(first.SourceKind);
            for (TCorrectionEvent event : events) {
                step = QStringLiteral("dokument ") + CorrectionTaskSourceText(first);
                if (action) {
                    const QString result = action(FConnection, first.CompanyId, first.SourceId, event, FUser, FReason).trimmed();
                    // An empty result means the module had nothing to report, so no line is
                    // written.
                    if (!result.isEmpty())
                        AddLine(Format(QStringLiteral("  dokument: %s"), result));
                } else if (event == TCorrectionEvent::ceRevertBlocked) {
                    throw ECorrectionError(Format(QStringLiteral("W programie nie ma obsługi dokumentu („%s”) - cofnij zatwierdzenie dokumentu ręcznie."),
                                                  CorrectionSourceKindText(first.SourceKind)));
                }
            }
        }
        // Runs while all units are open and after the document has been changed, so a ledger reads
        // the document's new state.
        for (int i : ledgerOrder) {
            TCorrectionUnit& u = units[size_t(i)];
            const QString title = CorrectionTaskTitle(u.Task);
            step = QStringLiteral("ujęcie ") + title;
            u.Note = u.Ledger->Apply(u.Task, FUser, FReason).trimmed();
            AddLine(Format(QStringLiteral("  %s %s: %s"), QStringLiteral("ujęcie"), title, CorrectionStepResult(u.Note, "ujęto zmiany")));
        }
        for (int i : runOrder) {
            TCorrectionUnit& u = units[size_t(i)];
            const QString title = CorrectionTaskTitle(u.Task);
            step = QStringLiteral("zamknięcie ") + title;
            const QString result = u.Ledger->Close(u.Task, FUser, FReason);
            // Cleared unit by unit, so an error in a later Close does not close this period twice.
            // A unit whose own Close raised keeps the flag and gets one more attempt in the
            // handler.
            u.Opened = false;
            AddLine(Format(QStringLiteral("  %s %s: %s"), QStringLiteral("zamknięcie"), title, CorrectionStepResult(result, "zamknięto")));
        }
    } catch (...) {
        const QString message = CaughtErrorText(std::current_exception());
        AddLine(Format(QStringLiteral("  BŁĄD (%s): %s"), step, message));
        LogErrorFmt(QStringLiteral("Wykonaj korekty (firma %d) - błąd grupy %s: %s"), FCompanyId, CorrectionTaskTitle(first), message);
        // Pointers into units stay valid because the vector no longer grows. Closing follows the
        // order of opening: if units 0, 1 and 2 were opened and 0 is already closed, 1 and 2
        // remain, in that order.
        std::vector<TCorrectionUnit*> stillOpen;
        for (TCorrectionUnit& u : units)
            if (u.Opened)
                stillOpen.push_back(&u);
        std::sort(stillOpen.begin(), stillOpen.end(), [](const TCorrectionUnit* A, const TCorrectionUnit* B) { return A->OpenOrder < B->OpenOrder; });
        for (TCorrectionUnit* u : stillOpen) {
            const QString title = CorrectionTaskTitle(u->Task);
            // Each unit has its own try, so a period that refuses to close does not keep the rest
            // open; the user is told to close it by hand.
            try {
                const QString result = u->Ledger->Close(u->Task, FUser, FReason);
                u->Opened = false;
                AddLine(Format(QStringLiteral("  %s %s: %s"), QStringLiteral("zamknięcie po błędzie"), title,
                               CorrectionStepResult(result, "zamknięto")));
            } catch (...) {
                AddLine(Format(QStringLiteral("  nie zamknięto %s: %s - zamknij okres ręcznie."), title,
                               CaughtErrorText(std::current_exception())));
            }
        }
        AddLine(QStringLiteral("  wpisy bez zmian - zostają do zrobienia."));
        ++FReport.Failed;
        return;
    }

    // Walks every pending task, not the units, because tasks sharing a unit can differ in outcome.
    // IsDone is asked again, as a successful Apply alone does not prove a task satisfied; one that
    // is not stays open with the ledger's note in the report and adds nothing to Failed.
    for (int p = 0; p < pending.size(); ++p) {
        const TCorrectionTask& t = ATasks[pending[p]];
        const QString& note = units[size_t(unitOfPending[size_t(p)])].Note;
        const QString title = CorrectionTaskTitle(t);
        try {
            if (ledgers[pending[p]]->IsDone(t)) {
                // For reason "R" and note "N" the stored text is "Wykonaj korekty: R - N"; without
                // a note it ends after the reason.
                QString closeNote = Format(QStringLiteral("Wykonaj korekty: %s"), FReason);
                if (!note.isEmpty())
                    closeNote += QStringLiteral(" - ") + note;
                FRepository->Close(t.Id, TCorrectionState::cstDone, FUser, closeNote);
                ++FReport.Done;
                AddLine(Format(QStringLiteral("  zrobione: %s - %s"), title, t.Description));
            } else {
                AddLine(Format(QStringLiteral("  do zrobienia: %s - %s"), title, t.Description)
                        + (note.isEmpty() ? QString() : QStringLiteral(" (") + note + u')'));
            }
        } catch (...) {
            AddLine(Format(QStringLiteral("  sprawdzenie %s: %s - wpis zostaje do zrobienia."), title, CaughtErrorText(std::current_exception())));
        }
    }
}

// The trim removes the trailing space left when the period text is empty, as it is for a year
// below 1.
QString CorrectionTaskTitle(const TCorrectionTask& ATask)
{
    return (CorrectionTaskKindText(ATask) + u' ' + CorrectionTaskPeriodText(ATask)).trimmed();
}

QString CorrectionTaskSourceText(const TCorrectionTask& ATask)
{
    const QString label = ATask.SourceLabel.trimmed();
    return label.isEmpty() ? Format(QStringLiteral("id %d"), ATask.SourceId) : label;
}

// The final comparison by id gives tasks that are otherwise equal a fixed order. Comparing keys
// after kind keeps the order independent of letter case and outer spaces.
bool CorrectionRunOrderLess(const TCorrectionTask& A, const TCorrectionTask& B)
{
    if (CorrectionPeriodOrder(A) != CorrectionPeriodOrder(B))
        return CorrectionPeriodOrder(A) < CorrectionPeriodOrder(B);
    if (A.Kind != B.Kind)
        return A.Kind < B.Kind;
    if (const int c = CompareCorrectionKeys(A, B); c != 0)
        return c < 0;
    if (A.Event != B.Event)
        return A.Event < B.Event;
    return A.Id < B.Id;
}

QList<TCorrectionTasks> DocumentGroups(const TCorrectionTasks& ATasks)
{
    QList<TCorrectionTasks> groups;
    for (const TCorrectionTask& t : ATasks) {
        if (t.SourceId == 0)
            continue;
        // Kind and id are compared together, since an id identifies a document just within its
        // kind. A group is created with its first task, so first() always has an element.
        auto g = std::find_if(groups.begin(), groups.end(), [&](const TCorrectionTasks& G) {
            return G.first().SourceKind == t.SourceKind && G.first().SourceId == t.SourceId;
        });
        if (g == groups.end())
            groups << TCorrectionTasks{t};
        else
            *g << t;
    }
    // Must precede the sorting of the groups, which looks at first() alone: a group with 04.2025
    // and 02.2025 has to be placed by 202502.
    for (TCorrectionTasks& g : groups)
        std::stable_sort(g.begin(), g.end(), CorrectionRunOrderLess);
    std::stable_sort(groups.begin(), groups.end(), [](const TCorrectionTasks& A, const TCorrectionTasks& B) {
        const TCorrectionTask& a = A.first();
        const TCorrectionTask& b = B.first();
        if (CorrectionPeriodOrder(a) != CorrectionPeriodOrder(b))
            return CorrectionPeriodOrder(a) < CorrectionPeriodOrder(b);
        if (a.SourceKind != b.SourceKind)
            return a.SourceKind < b.SourceKind;
        return a.SourceId < b.SourceId;
    });
    return groups;
}
