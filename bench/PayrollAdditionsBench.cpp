// What the payroll additions answer the payroll calculation and the jubilee and holiday-benefit windows:
// JubileeForecast of a company of 1,000 employees (seniority of contracts and earlier employment, the basis
// and the employer's cost of every award due), the bonus, award and standing components of 1,000 items of
// one list, the fund's and the holiday benefit's components of those items (each person with a grant, a
// previous-program entry and a holiday benefit), and the holiday-benefit Candidates of the 1,000 employees
// with a year of leave and schedules; each in ms per employee or item beside the sqlite3 shell running the
// same selects.
// Usage: bench_payroll_additions [employees=1000]

#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"

#include "payroll/additions/uHolidayBenefit.h"
#include "payroll/additions/uPayComponentCatalog.h"
#include "payroll/additions/uSocialFundPayroll.h"
#include "payroll/additions/uPayrollBonusRepository.h"

#include <QCoreApplication>

#include <cstdlib>

// Builds one book and takes four measurements on it in turn, adding the rows for each just before
// it. The order matters: the list needs the employees, the components need the list's items and
// the grants, and the fund, holiday and leave rows wait until the earlier figures are taken. Each
// phase times the repository once, checks the size of the result against the rows put in, and then
// has the shell read the same book.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? std::atoi(argv[1]) : 1000;
    // Owns the temporary folder, the book in it and the repository for the whole run. The shell
    // gets store.File and reads it as a separate process, so it sees committed rows only.
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    // Starts spread over thirty years, so that every threshold has someone reaching it soon.
    const QList<qint32> persons = AddBenchEmployees(
        c, store.Company, employees, [](int I) { return Currency::FromInt(5000 + I % 2000); },
        [](int I) { return EncodeDate(1996 + I % 30, I % 12 + 1, 1); });

    TPayrollBonusRepository bonus(&store.Payroll);
    // Pairs of years and percent: 20 years give 75 percent, 45 years 400. The first select of
    // forecastScript reads them back as lata and procent.
    bonus.SaveJubileeThresholds(store.Company,
                                {{20, Currency::FromInt(75)}, {25, Currency::FromInt(100)}, {30, Currency::FromInt(150)},
                                 {35, Currency::FromInt(200)}, {40, Currency::FromInt(300)}, {45, Currency::FromInt(400)}},
                                QStringLiteral("bench"));
    // One transaction for thousands of inserts: outside one, SQLite commits each statement by
    // itself, and preparing the book would take far longer than the measurements.
    c.StartTransaction();
    c.ExecSQL(QStringLiteral("INSERT INTO premia_rodzaj (id_firma, nazwa, okres, sposob, wartosc, wersja) VALUES (%1, 'Premia miesięczna', 1, 2, "
                             "10, 0)")
                  .arg(store.Company));
    // Read straight after its insert, because the next insert on this connection replaces the
    // value. The same holds for the allowance's id below.
    const qint64 type = c.LastInsertId();
    // The allowance carries 1 percent, a start at 5 years and a cap of 20 percent, so its amount
    // hangs on the person's years of service. That is why MonthComponents is given a seniority
    // callback further down.
    c.ExecSQL(QStringLiteral("INSERT INTO pelvan_skladnik (id_firma, nazwa, rodzaj, sposob, procent, staz_od_lat, procent_max, wersja) VALUES "
                             "(%1, 'Dodatek stażowy', 3, 3, 1, 5, 20, 0)")
                  .arg(store.Company));
    const qint64 allowance = c.LastInsertId();
    TDbQuery earlier(c, QStringLiteral("INSERT INTO staz_okres (id_firma, id_umowa_wykonawca, data_od, data_do) VALUES (:f, :o, :od, :do)"));
    // A bonus for December 2025 paid in January 2026. It names no payroll list, so what ties it to
    // the list made below is the payout year and month; change them and the item components lose
    // their bonuses.
    TDbQuery grant(c, QStringLiteral("INSERT INTO premia (id_firma, id_premia_rodzaj, id_umowa_wykonawca, za_okres_od, za_okres_do, rok_wyplaty, "
                                     "miesiac_wyplaty, wersja) VALUES (:f, :t, :o, '2025-12-01 00:00:00.000', '2025-12-31 00:00:00.000', 2026, 1, 0)"));
    TDbQuery award(c, QStringLiteral("INSERT INTO nagroda_jubileuszowa (id_firma, id_umowa_wykonawca, lata, data_nabycia, kwota, rok_wyplaty, "
                                     "miesiac_wyplaty, wersja) VALUES (:f, :o, 20, '2026-01-01 00:00:00.000', 5000, 2026, 1, 0)"));
    // AddBenchEmployees returns persons, not contracts, so the insert finds the contract by its
    // person. It adds one row per contract found, with a kwota of 0.
    TDbQuery component(c, QStringLiteral("INSERT INTO umowa_o_prace_skladnik (id_umowa_o_prace, id_pelvan_skladnik, kwota) SELECT id, :k, 0 FROM "
                                         "umowa_o_prace WHERE id_umowa_wykonawca = :o"));
    for (int i = 0; i < persons.size(); ++i) {
        // These three statements share the parameters :f and :o. The component insert has no :f
        // and is bound apart below.
        for (TDbQuery* q : {&earlier, &grant, &award}) {
            SetParamInt(*q, QStringLiteral("f"), store.Company);
            SetParamInt(*q, QStringLiteral("o"), persons[i]);
        }
        // Every third person has earlier employment from 1 January 1990 to the end of 1990 to
        // 1994: person 3 gets four years (1990 + 3 % 5 = 1993), person 6 two. All of it ends
        // before the first contract starts in 1996, so no day counts twice in the seniority.
        if (i % 3 == 0) {
            SetParamDate(earlier, QStringLiteral("od"), EncodeDate(1990, 1, 1));
            SetParamDate(earlier, QStringLiteral("do"), EncodeDate(1990 + i % 5, 12, 31));
            earlier.ExecSQL();
        }
        SetParamInt(grant, QStringLiteral("t"), qint32(type));
        grant.ExecSQL();
        // Every tenth person gets an award, 100 of 1,000, whatever their real years of service;
        // the rows are there to be found by the item components.
        if (i % 10 == 0)
            award.ExecSQL();
        SetParamInt(component, QStringLiteral("k"), qint32(allowance));
        SetParamInt(component, QStringLiteral("o"), persons[i]);
        component.ExecSQL();
    }
    c.Commit();

    // A fixed day keeps the forecast the same whenever the bench runs. Person 10, for example,
    // started on 1 November 2006 (1996 + 10, month 10 % 12 + 1) with no earlier employment, and so
    // completes 20 years in November 2026.
    const TDateTime today = EncodeDate(2026, 1, 15);
    TJubileeForecasts forecast;
    // The result goes to a variable outside the lambda, so it can be checked and counted after the
    // clock stops.
    const double forecastMs = PayrollBenchMs([&] { forecast = bonus.JubileeForecast(store.Company, today, 2); });
    CheckBenchReference(!forecast.isEmpty(), QStringLiteral("nothing forecast"));
    // The shell still fetches the rows but throws its output away, so the figure doesn't include
    // writing to a terminal. The other scripts start the same way.
    QString forecastScript = QStringLiteral(".output /dev/null\n");
    forecastScript += QStringLiteral("SELECT lata, procent FROM nagroda_jubileuszowa_prog WHERE id_firma = %1 ORDER BY lata;\n"
                                     "SELECT * FROM umowa_o_prace WHERE id_firma = %1 ORDER BY data_rozpoczecia DESC, id DESC;\n")
                          .arg(store.Company);
    // Five selects for each person after the two for the company, so 1,000 employees make 5,002
    // statements.
    for (const qint32 p : persons)
        forecastScript += QStringLiteral("SELECT * FROM umowa_wykonawca WHERE id = %1;\nSELECT * FROM umowa_o_prace WHERE id_umowa_wykonawca = %1 "
                                         "ORDER BY data_rozpoczecia DESC;\nSELECT staz_od FROM pracownik_staz WHERE id_umowa_wykonawca = %1;\n"
                                         "SELECT * FROM staz_okres WHERE id_umowa_wykonawca = %1 ORDER BY data_od, id;\n"
                                         "SELECT * FROM umowa_o_prace_zmiana z JOIN umowa_o_prace u ON u.id = z.id_umowa_o_prace WHERE "
                                         "u.id_umowa_wykonawca = %1;\n")
                              .arg(p);
    const double forecastShell = ShellSeconds(store.File, forecastScript) * 1000;

    // One list of January 2026 with every employee's item, computed with the components as the payroll does.
    TPayroll list = store.Payroll.NewPayroll(store.Company, 2026, 1);
    // The list has to be saved first: AddEmployees and GetItems find it by its Id.
    store.Payroll.SavePayroll(list, QStringLiteral("bench"));
    store.Payroll.AddEmployees(list.Id, QStringLiteral("bench"));
    const TPayrollItems items = store.Payroll.GetItems(list.Id);
    // Contracts by id, loaded before the clock starts so that reading them isn't part of the item
    // figures. The map must hold the contract of every item, because operator[] on a QHash adds a
    // default contract for an unknown id, and the holiday check below counts over this same map.
    QHash<qint32, TEmploymentContract> contracts;
    for (const TEmploymentContract& k : store.Payroll.GetContracts(store.Company, 0))
        contracts.insert(k.Id, k);
    int components = 0;
    const double itemsMs = PayrollBenchMs([&] {
        for (const TPayrollItem& item : items) {
            const TEmploymentContract& k = contracts[item.ContractId];
            components += int(PayrollItemBonusComponents(store.Payroll, item, k, true, {}).size());
            // The catalog gets the years of service through a function of the day, which asks the
            // payroll repository about this contract's person.
            components += int(TPayComponentCatalog::MonthComponents(c, k, 2026, 1, [&](TDateTime ADay) {
                                  return TPayComponentCatalog::SeniorityYears(store.Payroll, k.PersonId, ADay);
                              }).size());
        }
    });
    // The latest start is 1 December 2025 (person 59), so everyone is employed in January 2026 and
    // has an item. At one component per bonus, the bonuses alone would just equal the number of
    // employees; a larger count shows that awards or standing allowances were found too.
    CheckBenchReference(items.size() == employees && components > employees,
                        QStringLiteral("%1 items, %2 components").arg(items.size()).arg(components));
    QString itemScript = QStringLiteral(".output /dev/null\n");
    // A bonus or award belongs to the item if it names this list, or if it names none, or one that
    // no longer exists, and is due in January 2026. The rows inserted above qualify by the second
    // way.
    for (const TPayrollItem& item : items)
        itemScript += QStringLiteral("SELECT * FROM umowa_o_prace WHERE id_firma = %1 AND id_umowa_wykonawca = %2;\n"
                                     "SELECT g.* FROM premia g WHERE g.id_umowa_wykonawca = %2 AND ((g.id_lista_plac = %3 AND g.id_lista_plac <> 0) "
                                     "OR ((g.id_lista_plac = 0 OR NOT EXISTS (SELECT 1 FROM lista_plac l WHERE l.id = g.id_lista_plac)) AND "
                                     "g.rok_wyplaty = 2026 AND g.miesiac_wyplaty = 1)) ORDER BY g.id;\n"
                                     "SELECT * FROM premia_rodzaj r WHERE r.id_firma = %1;\n"
                                     "SELECT a.* FROM nagroda_jubileuszowa a WHERE a.id_umowa_wykonawca = %2 AND ((a.id_lista_plac = %3 AND "
                                     "a.id_lista_plac <> 0) OR ((a.id_lista_plac = 0 OR NOT EXISTS (SELECT 1 FROM lista_plac l WHERE "
                                     "l.id = a.id_lista_plac)) AND a.rok_wyplaty = 2026 AND a.miesiac_wyplaty = 1)) ORDER BY a.id;\n"
                                     "SELECT s.*, k.* FROM umowa_o_prace_skladnik s JOIN pelvan_skladnik k ON k.id = s.id_pelvan_skladnik WHERE "
                                     "s.id_umowa_o_prace = %4;\nSELECT * FROM staz_okres WHERE id_umowa_wykonawca = %2;\n")
                          .arg(store.Company)
                          .arg(item.PersonId)
                          .arg(list.Id)
                          .arg(item.ContractId);
    const double itemShell = ShellSeconds(store.File, itemScript) * 1000;

    // Each person's fund grant of January (half of them in kind), previous-program use and holiday benefit.
    c.StartTransaction();
    c.ExecSQL(QStringLiteral("INSERT INTO zfss_rodzaj (id_firma, nazwa) VALUES (%1, 'Paczki')").arg(store.Company));
    const qint64 fundType = c.LastInsertId();
    TDbQuery fundGrant(c, QStringLiteral("INSERT INTO zfss_swiadczenie (id_firma, id_zfss_rodzaj, id_umowa_wykonawca, forma, kwota, data_przyznania, "
                                         "rok_wyplaty, miesiac_wyplaty) VALUES (:f, :t, :o, :forma, 600, '2026-01-05 00:00:00.000', 2026, 1)"));
    // The 700 is chosen to split the 600 grant in two. With 1,000 or more used before, nothing
    // would be left exempt, and with 400 or less nothing would be taxed; either way the grant
    // would give one component and the count of three per employee would fail.
    TDbQuery previous(c, QStringLiteral("INSERT INTO zfss_poprzedni_program (id_firma, id_umowa_wykonawca, rok, kwota) VALUES (:f, :o, 2026, 700)"));
    TDbQuery holiday(c, QStringLiteral("INSERT INTO swiadczenie_urlopowe (id_firma, id_umowa_wykonawca, rok, urlop_od, kwota, rok_wyplaty, "
                                       "miesiac_wyplaty) VALUES (:f, :o, 2026, '2026-01-12 00:00:00.000', 900, 2026, 1)"));
    for (int i = 0; i < persons.size(); ++i) {
        for (TDbQuery* q : {&fundGrant, &previous, &holiday}) {
            SetParamInt(*q, QStringLiteral("f"), store.Company);
            SetParamInt(*q, QStringLiteral("o"), persons[i]);
        }
        SetParamInt(fundGrant, QStringLiteral("t"), qint32(fundType));
        // Even persons get forma 1 and odd ones 3. The check below expects three components from
        // each person, so both forms must split alike.
        SetParamInt(fundGrant, QStringLiteral("forma"), i % 2 == 0 ? 1 : 3);
        fundGrant.ExecSQL();
        previous.ExecSQL();
        holiday.ExecSQL();
    }
    c.Commit();
    int fundComponents = 0;
    const double fundMs = PayrollBenchMs([&] {
        for (const TPayrollItem& item : items) {
            const TEmploymentContract& k = contracts[item.ContractId];
            fundComponents += int(SocialBenefitPayComponents(store.Payroll, item, k, true).size());
            fundComponents += int(HolidayBenefitPayComponents(store.Payroll, item, k, true).size());
        }
    });
    // 600,00 over what 700,00 used before leaves: a 300,00 exempt and a 300,00 taxed part, and the holiday benefit.
    CheckBenchReference(fundComponents == 3 * employees, QStringLiteral("%1 fund and holiday components").arg(fundComponents));
    QString fundScript = QStringLiteral(".output /dev/null\n");
    for (const TPayrollItem& item : items)
        fundScript += QStringLiteral("SELECT * FROM umowa_o_prace WHERE id_firma = %1 AND id_umowa_wykonawca = %2;\n"
                                     "SELECT g.*, r.nazwa, w.nazwisko, w.imie FROM zfss_swiadczenie g JOIN zfss_rodzaj r ON r.id = g.id_zfss_rodzaj "
                                     "JOIN umowa_wykonawca w ON w.id = g.id_umowa_wykonawca WHERE g.id_umowa_wykonawca = %2 AND ((g.id_lista_plac <> 0 "
                                     "AND g.id_lista_plac = %3) OR ((g.id_lista_plac = 0 OR NOT EXISTS (SELECT 1 FROM lista_plac l WHERE "
                                     "l.id = g.id_lista_plac)) AND g.rok_wyplaty = 2026 AND g.miesiac_wyplaty = 1)) ORDER BY g.id;\n"
                                     "SELECT e.*, w.nazwisko FROM zfss_poprzedni_program e JOIN umowa_wykonawca w ON w.id = e.id_umowa_wykonawca WHERE "
                                     "e.id_umowa_wykonawca = %2 AND e.rok = 2026;\n"
                                     "SELECT p.*, l.numer, l.stan FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac WHERE "
                                     "p.id_umowa_wykonawca = %2;\n"
                                     "SELECT b.id, b.rok, b.kwota FROM swiadczenie_urlopowe b WHERE b.id_umowa_wykonawca = %2 AND ((b.id_lista_plac <> 0 "
                                     "AND b.id_lista_plac = %3) OR ((b.id_lista_plac = 0 OR NOT EXISTS (SELECT 1 FROM lista_plac l WHERE "
                                     "l.id = b.id_lista_plac)) AND b.rok_wyplaty = 2026 AND b.miesiac_wyplaty = 1)) ORDER BY b.id;\n")
                          .arg(store.Company)
                          .arg(item.PersonId)
                          .arg(list.Id);
    const double fundShell = ShellSeconds(store.File, fundScript) * 1000;

    // A year of schedules (weekends free) and two weeks of leave in July 2025 for everyone: all employed on the
    // leave's first day are entitled.
    c.StartTransaction();
    // n runs from 0 to 364, so the days go from 1 January to 31 December 2025, and 1,000 persons
    // get 365,000 rows. Saturdays ('6') and Sundays ('0') differ from working days in rodzaj
    // alone; their minutes are the same.
    c.ExecSQL(QStringLiteral("WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 364) "
                             "INSERT INTO harmonogram_dzien (id_firma, id_umowa_wykonawca, data, rodzaj, poczatek, minuty) "
                             "SELECT w.id_firma, w.id, strftime('%Y-%m-%d 00:00:00.000', '2025-01-01', '+' || n || ' days'), "
                             "CASE WHEN strftime('%w', '2025-01-01', '+' || n || ' days') IN ('0', '6') THEN 2 ELSE 1 END, 480, 480 "
                             "FROM umowa_wykonawca w, d WHERE w.id_firma = %1")
                  .arg(store.Company));
    // Monday 7 to Friday 18 July. With the free weekends before and after, that makes 16 days off
    // in a row, from 5 to 20 July.
    c.ExecSQL(QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, podstawa, urlop_rodzaj, inne_tytuly, "
                             "zasilek_inne_tytuly, wersja, poprzedni_program) SELECT id_firma, id, %2, '2025-07-07 00:00:00.000', "
                             "'2025-07-18 00:00:00.000', 0, 0, 0, 0, 0, 0 FROM umowa_wykonawca WHERE id_firma = %1")
                  .arg(store.Company)
                  .arg(AbsenceKindToDb(TAbsenceKind::akLeave)));
    c.Commit();
    THolidayBenefitRepository holidays(&store.Payroll);
    THolidayCandidates candidates;
    const double candidatesMs = PayrollBenchMs([&] { candidates = holidays.Candidates(store.Company, 2025); });
    // The leave was inserted for everyone, also for those hired later. Person 29 started on 1 June
    // 2025 and counts, person 59 started on 1 December 2025 and doesn't; of 1,000 employees 984
    // remain. Each person has one contract, so counting contracts counts persons.
    int employedOnLeave = 0;
    for (const TEmploymentContract& k : contracts)
        employedOnLeave += k.ActiveOn(EncodeDate(2025, 7, 7)) ? 1 : 0;
    CheckBenchReference(candidates.size() == employedOnLeave, QStringLiteral("%1 candidates of %2").arg(candidates.size()).arg(employedOnLeave));
    QString candidatesScript =
        QStringLiteral(".output /dev/null\nSELECT * FROM swiadczenie_urlopowe_ustawienia WHERE id_firma = %1 AND rok = 2025;\n"
                       "SELECT * FROM zfss_rok WHERE id_firma = %1 AND rok = 2025;\nSELECT * FROM swiadczenie_urlopowe WHERE id_firma = %1 AND rok = 2025;\n"
                       "SELECT * FROM umowa_o_prace WHERE id_firma = %1 ORDER BY data_rozpoczecia DESC, id DESC;\n")
            .arg(store.Company);
    // The absence window reaches 14 days before the year and 45 days after it, and the schedule
    // window a week further on both sides.
    for (const qint32 p : persons)
        candidatesScript += QStringLiteral("SELECT * FROM nieobecnosc WHERE id_umowa_wykonawca = %1 AND data_do >= '2024-12-18' AND data_od <= '2026-02-14';\n"
                                           "SELECT * FROM harmonogram_dzien WHERE id_umowa_wykonawca = %1 AND data >= '2024-12-11' AND data <= '2026-02-21' "
                                           "ORDER BY data;\nSELECT * FROM umowa_wykonawca WHERE id = %1;\n"
                                           "SELECT * FROM umowa_o_prace WHERE id_umowa_wykonawca = %1;\n"
                                           "SELECT z.* FROM umowa_o_prace_zmiana z JOIN umowa_o_prace u ON u.id = z.id_umowa_o_prace WHERE "
                                           "u.id_umowa_wykonawca = %1 ORDER BY z.obowiazuje_od, z.id;\n")
                                .arg(p);
    const double candidatesShell = ShellSeconds(store.File, candidatesScript) * 1000;

    // The sizes are cast because %d reads an int, and a variadic call doesn't convert a wider
    // type.
    std::printf("%d employees, %d forecast rows, %d items with %d bonus, award and standing components and %d fund and holiday components, "
                "%d holiday candidates\n",
                employees, int(forecast.size()), int(items.size()), components, fundComponents, int(candidates.size()));
    PrintPayrollBenchRow("JubileeForecast", forecastMs, forecastShell);
    // Both times are divided by the same number, so the ratio repeats that of the row above.
    PrintPayrollBenchRow("  per employee", forecastMs / employees, forecastShell / employees);
    PrintPayrollBenchRow("components of the items", itemsMs, itemShell);
    PrintPayrollBenchRow("  per item", itemsMs / items.size(), itemShell / items.size());
    PrintPayrollBenchRow("fund and holiday components", fundMs, fundShell);
    PrintPayrollBenchRow("  per item", fundMs / items.size(), fundShell / items.size());
    PrintPayrollBenchRow("holiday Candidates", candidatesMs, candidatesShell);
    PrintPayrollBenchRow("  per employee", candidatesMs / employees, candidatesShell / employees);
    return BenchExitCode();
}
