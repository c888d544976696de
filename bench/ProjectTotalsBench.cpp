// The project list with its totals of a busy software house: 300 projects with 60 tasks each (18,000 tasks)
// and a billing line for every third finished task. Times GetProjects, which fills every project's totals
// from three company-wide queries, beside the sqlite3 shell reading the same rows; the goal is within
// 10 times of the shell.
// Usage: bench_project_totals [projects] [runs]

#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/ProjectBenchBook.h"
#include "bench/ProjectBenchShell.h"
#include "db/uSessionUser.h"
#include "projects/uProjectRepository.h"
#include "projects/uProjectSchema.h"
#include "users/uUserSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Builds a book of projects, tasks and billing lines, then times the listing of projects against
// the shell's script on the same file. The filling works across projects: each execution of a
// statement adds one task number to all of them at once. The listing leaves finished projects out,
// so the expected counts are worked out from the rule that finishes every tenth project. Besides
// the counts, the run is held to a goal for its time.
void FillProjectTasks(TDbConnection& C, TProjectRepository& ARepo, int ACompanyId, int AProjects, int ATasks)
{
    // Projects come first because the task insert selects from them, and this call also writes the
    // billing with id 1 that the billing lines name.
    SaveBenchProjects(C, ARepo, ACompanyId, AProjects, true);
    C.StartTransaction();
    // One execution adds task :n to each project that has a column at position :k, so 60
    // executions fill 300 projects with 18,000 tasks.
    TDbQuery t(C, QStringLiteral("INSERT INTO zadanie (id_projekt, id_projekt_kolumna, numer, tytul, termin, godziny_planowane, "
                                 "godziny_rzeczywiste, stawka_wewnetrzna) SELECT p.id, k.id, :n, 'Zadanie', :d, :h, :a, :r "
                                 "FROM projekt p JOIN projekt_kolumna k ON k.id_projekt = p.id AND k.kolejnosc = :k"));
    // Bills task :n in each project where it stands in column 4, at 150 an hour on the hours
    // already stored with the task, so the task must be inserted before it.
    TDbQuery b(C, QStringLiteral("INSERT INTO projekt_rozliczenie_pozycja (id_rozliczenie, id_zadanie, kolejnosc, nazwa, godziny, "
                                 "stawka, netto, stawka_vat, godziny_planowane, godziny_rzeczywiste, stawka_wewnetrzna, "
                                 "koszt_planowany, koszt_rzeczywisty) SELECT 1, z.id, 1, 'Praca', z.godziny_rzeczywiste, 150, "
                                 "z.godziny_rzeczywiste * 150, '23', 0, 0, 0, 0, 0 FROM zadanie z WHERE z.numer = :n AND "
                                 "z.id_projekt_kolumna IN (SELECT id FROM projekt_kolumna WHERE kolejnosc = 4)"));
    for (int n = 1; n <= ATasks; ++n) {
        t.ParamByName(QStringLiteral("n")).SetAsInteger(n);
        // A deadline every third day: task 50 falls on 31 May and task 51 on 3 June, so the date
        // of 1 June given to GetProjects has deadlines on both sides.
        t.ParamByName(QStringLiteral("d")).SetAsDateTime(EncodeDate(2025, 1, 1) + n * 3);
        t.ParamByName(QStringLiteral("h")).SetAsFloat(0.25 * (n % 40));
        t.ParamByName(QStringLiteral("a")).SetAsFloat(0.1 * (n % 70));
        t.ParamByName(QStringLiteral("r")).SetAsInteger(n % 5 == 0 ? 120 : 0);
        // Tasks go round the five columns: n = 3 lands in column 4, n = 5 in column 1.
        t.ParamByName(QStringLiteral("k")).SetAsInteger(1 + n % 5);
        t.ExecSQL();
        // The first test picks the tasks of column 4 and the second every third of them: numbers
        // 3, 18, 33 and 48, so four billing lines in a project of 60 tasks.
        if (n % 5 == 3 && n % 3 == 0) {
            b.ParamByName(QStringLiteral("n")).SetAsInteger(n);
            b.ExecSQL();
        }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int projects = argc > 1 ? std::atoi(argv[1]) : 300;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const int tasksPerProject = 60;
    RegisterUserMigrations();
    RegisterProjectModule();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("projects.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);
    TSessionUserScope bench(SystemSessionUser());
    TProjectRepository repo(&c);
    repo.CreateSchema();
    QElapsedTimer fill;
    fill.start();
    FillProjectTasks(c, repo, companyId, projects, tasksPerProject);
    // Gathers the table statistics that SQLite's planner uses, after the rows are in, so that they
    // describe the full tables.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    std::printf("Book: %d projects, %d tasks (filled in %.1f s)\n", projects, projects * tasksPerProject,
                fill.nsecsElapsed() / 1e9);

    const QString script = ProjectTotalsShellScript(companyId);
    std::vector<double> ours, shell;
    TProjects listed;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(BenchTimedMs([&] { listed = repo.GetProjects(companyId, false, EncodeDate(2025, 6, 1)); }));
        shell.push_back(ShellSeconds(file, script) * 1000);
    }
    int tasks = 0;
    for (const TProject& p : listed)
        tasks += p.TaskCount;
    // Projects 0, 10, 20 and so on are finished, which is the count divided by ten and rounded up:
    // 300 projects have 30 finished and 270 open, with 16,200 tasks. The shell still reads the
    // tasks of all 300.
    const int open = projects - (projects + 9) / 10;
    CheckBenchReference(int(listed.size()) == open && tasks == open * tasksPerProject,
                        QStringLiteral("GetProjects gave %1 projects with %2 tasks").arg(listed.size()).arg(tasks));
    std::printf("Medians of %d runs (our program, then the sqlite3 shell on the same file):\n", runs);
    PrintShellLine(qPrintable(QStringLiteral("GetProjects with totals (%1 projects, %2 tasks)").arg(listed.size()).arg(tasks)),
                   BenchMedian(ours), BenchMedian(shell));
    // A shell median of zero gives nothing to compare with, and any time of ours would miss ten
    // times zero, so the goal is left out then.
    if (BenchMedian(shell) > 0)
        CheckBenchGoal(BenchMedian(ours) <= 10 * BenchMedian(shell), QStringLiteral("GetProjects within 10 times of the shell"));
    return BenchExitCode();
}
