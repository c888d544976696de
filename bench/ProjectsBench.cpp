// The boards of a busy software house: 200 projects with 200 tasks each (40,000 tasks, every fifth a subtask),
// checklists and comments on the tasks and 10,000 billing lines. Times GetProjects with totals, GetTasks of the
// company with its counters and with a search, and MoveTask in a column of 500 tasks, beside the sqlite3 shell
// running the same statements on the same file; the goal is GetTasks within 5 times of the shell. A second
// company keeps the documents: GetCosts over 5,000 approved purchases with 20,000 project lines and 300 project
// assets, and SaveBilling of 500 finished tasks and 200 re-invoiced cost lines, beside the shell reading and
// writing the same rows.
// Usage: bench_projects [projects] [runs]

#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchScalar.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/ProjectBenchBook.h"
#include "bench/ProjectBenchShell.h"
#include "db/uSessionUser.h"
#include "assets/register/uFixedAssetRepository.h"
#include "db/uCompanyRepository.h"
#include "projects/uProjectProviders.h"
#include "projects/uProjectRepository.h"
#include "projects/uProjectSchema.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "users/uUserSchema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int BoardTasksPerProject = 200;
constexpr int BoardBillingLines = 10000;
constexpr int BoardColumnTasks = 500;
// Indexed by the task number modulo 8 and giving the column's kolejnosc, from 1 to 5. Remainders 2
// and 3 both give column 4, so of 200 tasks 25 + 25 = 50 land there; task 10 has 10 % 8 = 2 and
// goes to column 4.
constexpr int BoardColumnOf[8] = {1, 2, 4, 4, 3, 5, 2, 1};

// Fills the board company. The task insert is an INSERT ... SELECT over projekt, so one execution
// adds the same task number to each project, and 200 executions make 40,000 rows. The rows are
// built on one another: projects first, then tasks, then checklists, events and billing lines
// selected from the tasks.
void FillBoards(TDbConnection& C, TProjectRepository& ARepo, int ACompanyId, int AProjects)
{
    // The ids are fixed because the task rows below name them directly: 71 + n % 2 gives 71 for
    // even numbers and 72 for odd ones.
    C.ExecSQL(QStringLiteral("INSERT INTO uzytkownik (id, login, imie_nazwisko, skrot_hasla) VALUES (71, 'jan', 'Jan Kos', "
                             "'x'), (72, 'ewa', 'Ewa Nowak', 'x')"));
    // The projects must be stored before the inserts below, which join projekt and
    // projekt_kolumna: with no projects they would add no rows and raise no error.
    SaveBenchProjects(C, ARepo, ACompanyId, AProjects, false);
    // One transaction spans all the inserts. Without it SQLite would commit after each statement
    // and filling would take far longer.
    C.StartTransaction();
    // Top-level tasks first, then every fifth number as a subtask of the number before it.
    TDbQuery t(C, QStringLiteral("INSERT INTO zadanie (id_projekt, id_projekt_kolumna, numer, kolejnosc, tytul, opis, termin, "
                                 "id_uzytkownik_wykonawca, godziny_planowane, godziny_rzeczywiste, do_rozliczenia, "
                                 "id_zadanie_nadrzedne) SELECT p.id, k.id, :n, :n, :tytul, 'Opis zadania', :d, :u, :h, :a, 1, "
                                 "(SELECT z.id FROM zadanie z WHERE z.id_projekt = p.id AND z.numer = :parent) "
                                 "FROM projekt p JOIN projekt_kolumna k ON k.id_projekt = p.id AND k.kolejnosc = :k"));
    // The numbers must rise: a subtask looks up its parent by number in the same project, so the
    // parent has to come from an earlier execution.
    for (int n = 1; n <= BoardTasksPerProject; ++n) {
        t.ParamByName(QStringLiteral("n")).SetAsInteger(n);
        // Only 97 and 194 are multiples of 97 up to 200, so each project gets two titles for the
        // search to find. The search check in main counts on that.
        t.ParamByName(QStringLiteral("tytul")).SetAsString(n % 97 == 0 ? QStringLiteral("Żółw na stronie %1").arg(n)
                                                                        : QStringLiteral("Zadanie %1").arg(n));
        // The due dates are spread a day apart, from 2 January 2025 for task 1 to 20 July 2025 for
        // task 200.
        t.ParamByName(QStringLiteral("d")).SetAsDateTime(EncodeDate(2025, 1, 1) + n);
        t.ParamByName(QStringLiteral("u")).SetAsInteger(71 + n % 2);
        // Quarter hours are exact in binary floating point. Planned hours run from 0 to 9.75 and
        // actual ones from 0 to 7.25; task 40 gets 0 planned and 0.25 * 10 = 2.5 actual.
        t.ParamByName(QStringLiteral("h")).SetAsFloat(0.25 * (n % 40));
        t.ParamByName(QStringLiteral("a")).SetAsFloat(0.25 * (n % 30));
        // Task 5 becomes a subtask of task 4. For the others the parent number is 0, which no task
        // has, so the subquery gives NULL and the task stays at the top level. A parent's number
        // is never a multiple of 5, so subtasks do not nest.
        t.ParamByName(QStringLiteral("parent")).SetAsInteger(n % 5 == 0 ? n - 1 : 0);
        t.ParamByName(QStringLiteral("k")).SetAsInteger(BoardColumnOf[n % 8]); // a quarter of them done
        t.ExecSQL();
    }
    // These rows are selected from the tasks stored so far. The tasks of the moving column come
    // later and therefore have no checklist, events or billing line.
    C.ExecSQL(QStringLiteral("INSERT INTO zadanie_punkt (id_zadanie, kolejnosc, tresc, wykonany) SELECT id, 1, 'Punkt', "
                             "id % 2 FROM zadanie WHERE id % 2 = 0"));
    // Multiples of 4 are also even, so a second item is only added where a first one exists: task
    // id 6 has one item, task id 8 has two.
    C.ExecSQL(QStringLiteral("INSERT INTO zadanie_punkt (id_zadanie, kolejnosc, tresc, wykonany) SELECT id, 2, 'Drugi', 0 "
                             "FROM zadanie WHERE id % 4 = 0"));
    C.ExecSQL(QStringLiteral("INSERT INTO zadanie_zdarzenie (id_zadanie, uzytkownik, czas, rodzaj, tresc) SELECT id, 'jan', "
                             "'2025-02-01 10:00:00.000', 1, 'Komentarz' FROM zadanie WHERE id % 3 = 0"));
    // Each task also gets an event of kind 2. The shell's comment counter filters on rodzaj = 1,
    // so these are rows that have to be read past and not counted.
    C.ExecSQL(QStringLiteral("INSERT INTO zadanie_zdarzenie (id_zadanie, uzytkownik, czas, rodzaj, tresc) SELECT id, 'jan', "
                             "'2025-01-01 10:00:00.000', 2, 'w kolumnie' FROM zadanie"));
    // The lines all belong to billing 1 and come from tasks in columns of kind 3. ORDER BY with
    // LIMIT makes the choice repeatable, and a smaller book simply gives fewer lines. At 150 an
    // hour, 2.5 hours give 375 net.
    C.ExecSQL(QStringLiteral("INSERT INTO projekt_rozliczenie_pozycja (id_rozliczenie, id_zadanie, kolejnosc, nazwa, godziny, "
                             "stawka, netto, stawka_vat, godziny_planowane, godziny_rzeczywiste, stawka_wewnetrzna, "
                             "koszt_planowany, koszt_rzeczywisty) SELECT 1, z.id, 1, 'Praca', z.godziny_rzeczywiste, 150, "
                             "z.godziny_rzeczywiste * 150, '23', 0, 0, 0, 0, 0 FROM zadanie z JOIN projekt_kolumna k ON "
                             "k.id = z.id_projekt_kolumna WHERE k.rodzaj = 3 ORDER BY z.id LIMIT %1")
                  .arg(BoardBillingLines));
    // The moving column: 500 tasks of the first project in its "W toku".
    TDbQuery m(C, QStringLiteral("INSERT INTO zadanie (id_projekt, id_projekt_kolumna, numer, kolejnosc, tytul) SELECT p.id, "
                                 "k.id, :n, :n, 'W kolumnie' FROM projekt p JOIN projekt_kolumna k ON k.id_projekt = p.id "
                                 "AND k.kolejnosc = 2 WHERE p.kod = 'P0001'"));
    // The numbering goes on after the board tasks, from 201 to 700, so that number and position
    // stay unique within the first project.
    for (int n = 1; n <= BoardColumnTasks; ++n) {
        m.ParamByName(QStringLiteral("n")).SetAsInteger(BoardTasksPerProject + n);
        m.ExecSQL();
    }
    // The inserts above chose the task numbers themselves, so the counter is moved past the
    // highest one: 200 + 500 + 1 = 701. The smaller projects get the same value, which only leaves
    // a gap in their numbering.
    C.ExecSQL(QStringLiteral("UPDATE projekt SET nastepny_numer_zadania = %1").arg(BoardTasksPerProject + BoardColumnTasks + 1));
    // The sqlite3 shell opens the file as a separate process and sees committed rows only.
    C.Commit();
}

constexpr int DocPurchases = 5000;
constexpr int DocLinesPerPurchase = 4;
constexpr int DocAssets = 300;
constexpr int DocBilledTasks = 500;
constexpr int DocBilledCosts = 200;

// Turns whole grosze into Currency by integer arithmetic, so no floating point rounding enters:
// 10037 becomes 100.37. It relies on Currency::Scale being a multiple of 100.
Currency DocGrosze(qint64 AGrosze) { return Currency::FromRaw(AGrosze * (Currency::Scale / 100)); }

// The documents' company: one project with a client, its purchases and assets and its finished tasks.
int FillDocuments(TDbConnection& C, TProjectRepository& ARepo, int& AProjectId)
{
    // Saves the company first, because the project, purchases and assets all carry its Id. The
    // project comes next, since its Id goes into the documents and tasks. The project's Id is
    // handed back through AProjectId and the company's as the result.
    TCompanyRepository companies(&C);
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.ShortName = QStringLiteral("Dokumenty");
    company.Name = company.ShortName;
    company.Nip = QStringLiteral("7740001454");
    companies.Save(company);
    TProject p;
    p.CompanyId = company.Id;
    p.Code = QStringLiteral("WWW");
    p.Name = QStringLiteral("Sklep internetowy");
    p.ClientName = QStringLiteral("Klient SA");
    // The rates 150 and 80 and the markup of 10 are repeated as literals in the shell's billing
    // script in main, where 160 is 2 planned hours at 80 and 1.1 is the markup. Change them
    // together.
    p.ClientRate = Currency::FromInt(150);
    p.InternalRate = Currency::FromInt(80);
    p.CostMarkup = Currency::FromInt(10);
    ARepo.SaveProject(p, QStringLiteral("bench"));
    AProjectId = p.Id;

    TPurchaseRepository purchases(&C, company.Id);
    C.StartTransaction();
    for (int i = 0; i < DocPurchases; ++i) {
        // Months run from 1 to 12 and days from 1 to 28, so each pair is a valid date, February
        // included. Index 13 gives 14 February 2025.
        const TDateTime day = EncodeDate(2025, 1 + i % 12, 1 + i % 28);
        TPurchaseInvoice inv = NewPurchaseInvoice(company.Id, day);
        // The shell's cost query takes documents with stan = 2 only, so the purchases have to be
        // stored as approved.
        inv.State = TPurchaseState::pstApproved;
        inv.Number = QStringLiteral("FZ/%1/2025").arg(i + 1);
        inv.SupplierName = QStringLiteral("Dostawca %1").arg(i % 50);
        inv.SupplierCountry = QStringLiteral("PL");
        inv.SupplierTaxId = QStringLiteral("5260250274");
        inv.IssueDate = inv.PurchaseDate = inv.ReceiptDate = day;
        inv.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        // The project is set on the document and not on its lines. The check after the runs still
        // expects all four lines of each document among the costs.
        inv.ProjectId = AProjectId;
        for (int l = 0; l < DocLinesPerPurchase; ++l) {
            // The net amounts differ between documents and between lines: from 100.00 for the
            // first line of document 0 to 10000 + 37 * 399 + 3 = 24766 grosze, 247.66, for the
            // last line of document 399. After 400 documents they repeat.
            const Currency net = DocGrosze(10000 + 37 * (i % 400) + l);
            // The tax is rounded to whole grosze line by line: 100.37 * 0.23 = 23.0851 is stored
            // as 23.09.
            TPurchaseLine line = MakePurchaseLine(QStringLiteral("Usługa %1").arg(l + 1), QStringLiteral("23"), net,
                                                  Currency::Multiply(net, Currency::FromString(QStringLiteral("0.23")),
                                                                     TRoundingMode::HalfAwayFromZero)
                                                      .Round(2),
                                                  TPurchaseLineUse::pluCost);
            line.CostKind = TPurchaseCostKind::pckOther;
            inv.Lines.append(line);
        }
        inv.Amounts.clear();
        // Called after the last line is appended, so that it works on all four of them.
        inv.Recalculate();
        purchases.Save(inv, QStringLiteral("bench"));
    }
    TFixedAssetRepository assets(&C);
    for (int i = 0; i < DocAssets; ++i) {
        // The acquisition dates fall on the 10th of each month of 2024, all before the clock that
        // main sets to the end of 2025. Each asset therefore has time to yield at least the one
        // cost that the check expects.
        TFixedAsset a = NewFixedAsset(company.Id, fakTangible, EncodeDate(2024, 1 + i % 12, 10));
        a.InventoryNumber = QStringLiteral("ST/%1").arg(i + 1);
        a.Name = QStringLiteral("Serwer %1").arg(i + 1);
        a.KstSymbol = QStringLiteral("487");
        a.InitialValue = Currency::FromInt(6000 + i);
        a.Rate = Currency::FromInt(20);
        a.ProjectId = AProjectId;
        assets.Save(a);
    }
    // The tasks go to the column with kolejnosc 4. If the project had no such column the SELECT
    // would be empty and nothing would be inserted; the count of billed tasks in main would show
    // it.
    TDbQuery t(C, QStringLiteral("INSERT INTO zadanie (id_projekt, id_projekt_kolumna, numer, kolejnosc, tytul, "
                                 "godziny_planowane, godziny_rzeczywiste, do_rozliczenia) SELECT p.id, k.id, :n, :n, "
                                 "'Praca', 2, :a, 1 FROM projekt p JOIN projekt_kolumna k ON k.id_projekt = p.id AND "
                                 "k.kolejnosc = 4 WHERE p.id = :p"));
    for (int n = 1; n <= DocBilledTasks; ++n) {
        t.ParamByName(QStringLiteral("n")).SetAsInteger(n);
        // Actual hours run from 0 to about 2.9. Every thirtieth task has 0 hours and still counts
        // among the 500 that the billing must hold.
        t.ParamByName(QStringLiteral("a")).SetAsFloat(0.1 * (n % 30));
        t.ParamByName(QStringLiteral("p")).SetAsInteger(AProjectId);
        t.ExecSQL();
    }
    C.Commit();
    return company.Id;
}

} // namespace

// Fills both companies in one database file, then measures in two loops: boards first, documents
// second. The results of the last run are kept and compared with the expected counts before the
// medians are printed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int projects = argc > 1 ? std::atoi(argv[1]) : 200;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    RegisterUserMigrations();
    RegisterProjectModule();
    // Declared before the connection, so C++ destroys the connection first and the directory with
    // the database is removed after it. The book must be a real file because the shell opens it by
    // path.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("boards.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    const int companyId = OpenBenchBook(c, file);
    // In place before the first repository save and held until main ends.
    TSessionUserScope bench(SystemSessionUser());
    TProjectRepository repo(&c);
    repo.CreateSchema();
    // A short-lived repository that only creates the purchase tables. They live in the shared
    // file, so FillDocuments can use them through its own repository for the second company.
    TPurchaseRepository(&c, companyId).CreateSchema();
    RegisterFixedAssetMigrations();
    TFixedAssetRepository(&c).CreateSchema();
    QElapsedTimer fill;
    fill.start();
    FillBoards(c, repo, companyId, projects);
    int docProject = 0;
    const int docCompany = FillDocuments(c, repo, docProject);
    // Run after the filling, because the statistics describe the rows present at that moment.
    // SQLite stores them in the file, so the query planner of the shell has them as well.
    c.ExecSQL(QStringLiteral("ANALYZE"));
    // Counts the board company only, as GetTasks is asked for that company: 200 * 200 + 500 =
    // 40,500 by default. The 500 tasks of the documents' company stay out.
    const int allTasks = BenchScalar(c, QStringLiteral("SELECT COUNT(*) FROM zadanie z JOIN projekt p ON p.id = z.id_projekt "
                                                       "WHERE p.id_firma = %1").arg(companyId));
    std::printf("Book: %d projects, %d tasks, %d billing lines (filled in %.1f s)\n", projects, allTasks,
                BenchScalar(c, QStringLiteral("SELECT COUNT(*) FROM projekt_rozliczenie_pozycja")),
                fill.nsecsElapsed() / 1e9);

    const QString company = QString::number(companyId);
    const QString totalsScript = ProjectTotalsShellScript(companyId);
    // One query reads the tasks with their joined names, and three grouped ones give the counters:
    // subtasks by column kind, checklist items with those done, and comments. Sending the output
    // to /dev/null keeps the terminal out of the time. A single arg call replaces each %1.
    const QString tasksScript = QStringLiteral(
        ".output /dev/null\n"
        "SELECT z.*, p.id_firma, p.kod, p.nazwa, k.nazwa, k.rodzaj, u.login, u.imie_nazwisko, n.numer, n.tytul, r.id, r.rok, "
        "r.numer_kolejny FROM zadanie z INNER JOIN projekt p ON p.id = z.id_projekt INNER JOIN projekt_kolumna k ON "
        "k.id = z.id_projekt_kolumna LEFT JOIN uzytkownik u ON u.id = z.id_uzytkownik_wykonawca LEFT JOIN zadanie n ON "
        "n.id = z.id_zadanie_nadrzedne LEFT JOIN projekt_rozliczenie_pozycja rp ON rp.id_zadanie = z.id LEFT JOIN "
        "projekt_rozliczenie r ON r.id = rp.id_rozliczenie WHERE p.id_firma = %1 AND p.stan IN (1, 2) "
        "ORDER BY p.kod, k.kolejnosc, z.kolejnosc, z.numer;\n"
        "SELECT z.id_zadanie_nadrzedne, k.rodzaj, COUNT(*) FROM zadanie z INNER JOIN projekt_kolumna k ON "
        "k.id = z.id_projekt_kolumna INNER JOIN projekt p ON p.id = z.id_projekt WHERE p.id_firma = %1 AND "
        "z.id_zadanie_nadrzedne IS NOT NULL GROUP BY z.id_zadanie_nadrzedne, k.rodzaj;\n"
        "SELECT zp.id_zadanie, COUNT(*), SUM(zp.wykonany) FROM zadanie_punkt zp INNER JOIN zadanie z ON z.id = zp.id_zadanie "
        "INNER JOIN projekt p ON p.id = z.id_projekt WHERE p.id_firma = %1 GROUP BY zp.id_zadanie;\n"
        "SELECT zz.id_zadanie, COUNT(*) FROM zadanie_zdarzenie zz INNER JOIN zadanie z ON z.id = zz.id_zadanie INNER JOIN "
        "projekt p ON p.id = z.id_projekt WHERE p.id_firma = %1 AND zz.rodzaj = 1 GROUP BY zz.id_zadanie;\n")
                                         .arg(company);
    // The title is part of the condition because numbered board tasks also lie in column 2 of each
    // project. The result is the first of the tasks added for the move.
    const int movedId = BenchScalar(c, QStringLiteral("SELECT MIN(z.id) FROM zadanie z JOIN projekt_kolumna k ON k.id = "
                                                      "z.id_projekt_kolumna WHERE k.kolejnosc = 2 AND z.tytul = 'W kolumnie'"));
    const int columnId = BenchScalar(c, QStringLiteral("SELECT id_projekt_kolumna FROM zadanie WHERE id = %1").arg(movedId));
    const int beforeId = BenchScalar(c, QStringLiteral("SELECT MAX(id) FROM zadanie WHERE id_projekt_kolumna = %1").arg(columnId));
    // ROW_NUMBER closes the gaps in the positions: 1, 6, 9 become 1, 2, 3. ROLLBACK leaves the
    // file as it was, so the shell's run does not change the column that the next MoveTask works
    // on.
    const QString moveScript = QStringLiteral(
        "BEGIN;\n"
        "SELECT id FROM zadanie WHERE id_projekt_kolumna = %1 ORDER BY kolejnosc, numer;\n"
        "UPDATE zadanie SET zmienil = 'bench', wersja = wersja + 1 WHERE id = %2;\n"
        "WITH o AS (SELECT id, ROW_NUMBER() OVER (ORDER BY kolejnosc, numer) AS r FROM zadanie WHERE id_projekt_kolumna = %1) "
        "UPDATE zadanie SET kolejnosc = o.r FROM o WHERE o.id = zadanie.id;\n"
        "ROLLBACK;\n")
                                        .arg(columnId)
                                        .arg(movedId);

    TTaskFilter all;
    all.CompanyId = companyId;
    // The expected count includes the subtasks, so they must be listed too.
    all.IncludeSubtasks = true;
    TTaskFilter search = all;
    // Written in lower case without Polish marks, while the stored titles begin with "Żółw"; a hit
    // therefore needs both differences to be ignored.
    search.Search = QStringLiteral("zolw");
    std::vector<double> totalsOurs, totalsShell, tasksOurs, searchOurs, tasksShell, moveOurs, moveShell;
    TProjects listed;
    TTasks tasks, found;
    // Our call and the shell take turns within each run, so a slow spell of the machine falls on
    // both and not on one side only.
    for (int i = 0; i < runs; ++i) {
        // The date is fixed, so the totals do not depend on the day the bench is run.
        totalsOurs.push_back(BenchTimedMs([&] { listed = repo.GetProjects(companyId, false, EncodeDate(2025, 6, 1)); }));
        // ShellSeconds gives seconds; times 1000 they match the milliseconds of BenchTimedMs.
        totalsShell.push_back(ShellSeconds(file, totalsScript) * 1000);
        tasksOurs.push_back(BenchTimedMs([&] { tasks = repo.GetTasks(all); }));
        searchOurs.push_back(BenchTimedMs([&] { found = repo.GetTasks(search); }));
        tasksShell.push_back(ShellSeconds(file, tasksScript) * 1000);
        // Alternately to the top and to the end of the 500 tasks of its column.
        moveOurs.push_back(BenchTimedMs(
            [&] { repo.MoveTask(movedId, columnId, i % 2 == 0 ? beforeId : 0, -1, QStringLiteral("bench")); }));
        moveShell.push_back(ShellSeconds(file, moveScript) * 1000);
    }
    // The documents' costs and a billing of them.
    auto full = ProjectRepositoryWithProviders(c);
    // Pins today to the end of the year the purchases are dated in. The asset costs come by month,
    // so with the real date their number would depend on when the bench runs.
    full->SetClock([] { return EncodeDate(2025, 12, 31); });
    const QString docs = QString::number(docCompany);
    // Reads the documents tied to a project by header or by line, then the company's purchase
    // lines, assets, asset changes and the costs already billed. EXISTS lists a document once even
    // when several of its lines name a project, where a join would repeat it.
    const QString costsScript = QStringLiteral(
        ".output /dev/null\n"
        "SELECT f.* FROM faktura_zakupu f WHERE f.id_firma = %1 AND f.stan = 2 AND f.odrzucona = 0 AND (f.id_projekt > 0 OR "
        "EXISTS (SELECT 1 FROM faktura_zakupu_pozycja p WHERE p.id_faktura_zakupu = f.id AND p.id_projekt > 0)) "
        "ORDER BY f.data_wystawienia, f.id;\n"
        "SELECT p.* FROM faktura_zakupu_pozycja p JOIN faktura_zakupu f ON f.id = p.id_faktura_zakupu WHERE f.id_firma = %1 "
        "ORDER BY p.id_faktura_zakupu, p.kolejnosc;\n"
        "SELECT * FROM srodek_trwaly WHERE id_firma = %1;\n"
        "SELECT z.* FROM srodek_trwaly_zmiana z JOIN srodek_trwaly s ON s.id = z.id_srodek_trwaly WHERE s.id_firma = %1;\n"
        "SELECT rk.zrodlo, rk.id_zrodla, rk.pozycja_zrodla, r.id, r.rok, r.numer_kolejny FROM projekt_rozliczenie_koszt rk "
        "INNER JOIN projekt_rozliczenie r ON r.id = rk.id_rozliczenie WHERE r.id_firma = %1;\n")
                                    .arg(docs);
    // The shell reads the company's costs as the save does, then writes the billing's rows and rolls back.
    const QString billScript = costsScript + QStringLiteral(
            "BEGIN;\n"
            "SELECT * FROM zadanie WHERE id_projekt = %1;\n"
            "INSERT INTO projekt_rozliczenie (id_firma, rok, numer_kolejny, data, klient_nazwa, podstawa) VALUES (%2, 2099, 1, "
            "'2025-12-31 00:00:00.000', 'Klient SA', 2);\n"
            "INSERT INTO projekt_rozliczenie_pozycja (id_rozliczenie, id_zadanie, kolejnosc, nazwa, godziny, stawka, netto, "
            "stawka_vat, godziny_planowane, godziny_rzeczywiste, stawka_wewnetrzna, koszt_planowany, koszt_rzeczywisty) "
            "SELECT last_insert_rowid(), id, numer, tytul, 1, 150, 150, '23', 2, 1, 80, 160, 80 FROM zadanie WHERE "
            "id_projekt = %1 AND id NOT IN (SELECT id_zadanie FROM projekt_rozliczenie_pozycja);\n"
            "INSERT INTO projekt_rozliczenie_koszt (id_rozliczenie, id_projekt, kolejnosc, zrodlo, id_zrodla, pozycja_zrodla, "
            "nazwa, koszt, narzut, netto, stawka_vat) SELECT (SELECT MAX(id) FROM projekt_rozliczenie), %1, p.kolejnosc, 1, "
            "p.id_faktura_zakupu, p.kolejnosc + 100, p.nazwa, p.netto, 10, p.netto * 1.1, '23' FROM faktura_zakupu_pozycja p "
            "LIMIT %3;\n"
            "ROLLBACK;\n")
                                                        .arg(docProject)
                                                        .arg(docCompany)
                                                        .arg(DocBilledCosts);
    std::vector<double> costsOurs, costsShell, billOurs, billShell;
    TProjectCosts costs;
    TProjectBilling billing;
    for (int i = 0; i < runs; ++i) {
        // From the second run on, the billing of the run before is still stored here; it is
        // deleted only afterwards.
        costsOurs.push_back(BenchTimedMs([&] { costs = full->GetCosts(docCompany, 0); }));
        costsShell.push_back(ShellSeconds(file, costsScript) * 1000);
        // A non-zero Id means the previous run stored a billing. Deleting it frees its tasks for
        // GetUnbilledTasks, and the fresh object makes the next save a new billing. Without the
        // reset the lines would pile up to 1,000. None of this is timed.
        if (billing.Id != 0) {
            full->DeleteBilling(billing.Id);
            billing = TProjectBilling();
        }
        billing.CompanyId = docCompany;
        billing.Date = EncodeDate(2025, 12, 31);
        billing.Basis = TBillingBasis::bbActual;
        for (const TTask& t : full->GetUnbilledTasks(docCompany, docProject)) {
            // Only the task's Id is filled in here; the other fields keep their defaults when the
            // line goes to SaveBilling.
            TProjectBillingLine l;
            l.TaskId = t.Id;
            billing.Lines.push_back(l);
        }
        for (const TProjectCost& cost : costs) {
            // Tested before adding, so the billing takes exactly the first 200 costs in the order
            // GetCosts gave them.
            if (int(billing.Costs.size()) == DocBilledCosts)
                break;
            TProjectBillingCost item;
            // Source, SourceId and LineNo together point to one cost, as zrodlo, id_zrodla and
            // pozycja_zrodla do in the stored billing.
            item.Source = cost.Source;
            item.SourceId = cost.SourceId;
            item.LineNo = cost.LineNo;
            item.DocumentNo = cost.DocumentNo;
            billing.Costs.push_back(item);
        }
        billOurs.push_back(BenchTimedMs([&] { full->SaveBilling(billing, QStringLiteral("bench")); }));
        billShell.push_back(ShellSeconds(file, billScript) * 1000);
    }
    // At least 5,000 * 4 + 300 = 20,300. It is a lower bound because an asset can give a cost for
    // each of several months.
    CheckBenchReference(int(costs.size()) >= DocPurchases * DocLinesPerPurchase + DocAssets,
                        QStringLiteral("GetCosts gave %1 costs").arg(costs.size()));
    CheckBenchReference(int(billing.Lines.size()) == DocBilledTasks && int(billing.Costs.size()) == DocBilledCosts,
                        QStringLiteral("the billing holds %1 tasks and %2 costs").arg(billing.Lines.size()).arg(billing.Costs.size()));

    // The number of tasks alone would be right even with empty counters, so the checklist counts
    // are added up to show that they were filled.
    int counted = 0;
    for (const TTask& t : tasks)
        counted += t.ChecklistCount;
    CheckBenchReference(int(tasks.size()) == allTasks && counted > 0,
                        QStringLiteral("GetTasks gave %1 of %2 tasks").arg(tasks.size()).arg(allTasks));
    // Integer division: 200 / 97 = 2 titles per project, so 400 hits for 200 projects.
    CheckBenchReference(int(found.size()) == projects * (BoardTasksPerProject / 97),
                        QStringLiteral("the search found %1 tasks").arg(found.size()));
    std::printf("Medians of %d runs (our program, then the sqlite3 shell on the same file):\n", runs);
    PrintShellLine(qPrintable(QStringLiteral("GetProjects with totals (%1 projects)").arg(listed.size())),
                   BenchMedian(totalsOurs), BenchMedian(totalsShell));
    PrintShellLine(qPrintable(QStringLiteral("GetTasks of the company with counters (%1 tasks)").arg(tasks.size())),
                   BenchMedian(tasksOurs), BenchMedian(tasksShell));
    // The search has no shell script of its own and is set beside the shell's time for the full
    // list.
    PrintShellLine(qPrintable(QStringLiteral("GetTasks with the search \"zolw\" (%1 found)").arg(found.size())),
                   BenchMedian(searchOurs), BenchMedian(tasksShell));
    PrintShellLine(qPrintable(QStringLiteral("MoveTask in a column of %1 tasks").arg(BoardColumnTasks)),
                   BenchMedian(moveOurs), BenchMedian(moveShell));
    PrintShellLine(qPrintable(QStringLiteral("GetCosts (%1 purchase lines and asset months)").arg(costs.size())),
                   BenchMedian(costsOurs), BenchMedian(costsShell));
    PrintShellLine(qPrintable(QStringLiteral("SaveBilling of %1 tasks and %2 costs").arg(DocBilledTasks).arg(DocBilledCosts)),
                   BenchMedian(billOurs), BenchMedian(billShell));
    // A shell median of 0 gives nothing to compare with, so the goal is then not judged. With 100
    // ms for the shell, GetTasks may take up to 500 ms.
    if (BenchMedian(tasksShell) > 0)
        CheckBenchGoal(BenchMedian(tasksOurs) <= 5 * BenchMedian(tasksShell),
                       QStringLiteral("GetTasks within 5 times of the shell"));
    return BenchExitCode();
}
