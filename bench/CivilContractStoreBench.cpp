// The civil-contract store on a large company: GetPersons of 10,000 persons with the Polish sort, and
// GetBills of a year of 60,000 bills of which 6,000 carry deduction lines, each beside the sqlite3 shell
// running the same SELECT (for the lines one SELECT of every line of those bills).
// Usage: bench_civil_contract_store [persons=10000] [bills=60000]

#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "db/uDbParams.h"
#include "payroll/contracts/uCivilContractRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The fill picks from these arrays with the literal sizes 24 and 10, so adding or removing a name
// means changing those numbers as well. Letters such as Ł, Ś and Ż give the Polish sort something
// to order.
const char* BenchLastNames[] = {"Nowak", "Kowalski", "Wiśniewski", "Wójcik", "Kowalczyk", "Kamiński", "Lewandowski", "Zieliński",
                                "Szymański", "Woźniak", "Dąbrowski", "Kozłowski", "Jankowski", "Mazur", "Kwiatkowski", "Krawczyk",
                                "Łoś", "Lis", "Żak", "Ćwik", "Śliwa", "Bąk", "Olszewski", "Piotrowski"};
const char* BenchFirstNames[] = {"Anna", "Jan", "Łucja", "Piotr", "Ewa", "Zofia", "Marek", "Ścibor", "Agnieszka", "Tomasz"};

// APersons persons (a contract for every second one; a fresh book numbers every table from 1) and ABills bills of 2025 spread over the contracts,
// one in ten of them with two deduction lines.
void FillContractBook(TDbConnection& C, int ACompanyId, int APersons, int ABills)
{
    // Persons, contracts and bills go in three passes, in that order, because contracts and bills
    // name their parents by computed ids rather than by ids read back.
    C.StartTransaction();
    TDbQuery person(C, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny, miejscowosc) "
                                      "VALUES (:f, :i, :n, :p, 'PL', 1, 'Kraków')"));
    for (int i = 0; i < APersons; ++i) {
        SetParamInt(person, QStringLiteral("f"), ACompanyId);
        SetParamText(person, QStringLiteral("i"), QString::fromUtf8(BenchFirstNames[(i / 7) % 10]));
        // 7 and 24 share no factor, so 24 persons in a row get 24 different surnames, not in
        // alphabetical order. Every third gets a numbered suffix: i = 3 takes index 21 and becomes
        // Bąk-3, i = 4 takes index 4 and stays Kowalczyk.
        SetParamText(person, QStringLiteral("n"),
                     QString::fromUtf8(BenchLastNames[(i * 7) % 24]) + (i % 3 ? QString() : QStringLiteral("-") + QString::number(i % 97)));
        // A running 11-digit number, different for every person: i = 5 gives 80000000005. The LL
        // suffix keeps the sum in 64 bits, as it is beyond the range of a 32-bit int.
        SetParamText(person, QStringLiteral("p"), QStringLiteral("%1").arg(80000000000LL + i, 11, 10, QLatin1Char('0')));
        person.ExecSQL();
    }
    // At least one contract, or i % contracts in the bill loop would divide by zero.
    const int contracts = std::max(1, APersons / 2);
    TDbQuery contract(C, QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, "
                                        "przedmiot, sposob_wynagrodzenia, kwota) VALUES (:f, :o, 1, :n, :d, :d, 'Usługi', 1, 2500)"));
    for (int i = 0; i < contracts; ++i) {
        SetParamInt(contract, QStringLiteral("f"), ACompanyId);
        // Contract i belongs to person 2 * i + 1: the first to person 1, the one with i = 4999 to
        // person 9999. The bill loop repeats the formula, and the two must stay equal for a bill
        // to name its contract's own person.
        SetParamInt(contract, QStringLiteral("o"), 2 * i + 1);
        SetParamText(contract, QStringLiteral("n"), QStringLiteral("UZ/%1/2025").arg(i + 1));
        SetParamDate(contract, QStringLiteral("d"), EncodeDate(2025, 1, 2));
        contract.ExecSQL();
    }
    TDbQuery bill(C, QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wystawienia, "
                                    "data_wyplaty, brutto, podatek, do_wyplaty, potracenia, stan) "
                                    "VALUES (:f, :u, :o, :n, :d, :d, 2500, 213, 1805.83, :p, 2)"));
    TDbQuery line(C, QStringLiteral("INSERT INTO umowa_rachunek_potracenie (id_umowa_rachunek, id_potracenie, rodzaj, kwota, opis) "
                                    "VALUES (:b, :t, 1, :a, 'Komornik sądowy przy Sądzie Rejonowym')"));
    for (int i = 0; i < ABills; ++i) {
        // Bills go round the contracts: with 5000 of them, i = 5000 is back at the first, and
        // 60000 bills make 12 for each.
        const int c = i % contracts;
        const bool withLines = i % 10 == 0;
        SetParamInt(bill, QStringLiteral("f"), ACompanyId);
        SetParamInt(bill, QStringLiteral("u"), c + 1);
        SetParamInt(bill, QStringLiteral("o"), 2 * c + 1);
        SetParamText(bill, QStringLiteral("n"), QStringLiteral("R/%1/2025").arg(i + 1));
        // The offset stays below 364 for any ABills, so the dates run from 1 January to 30
        // December at the latest and every bill falls in 2025, as the check in main expects. The
        // LL suffix makes the product 64-bit.
        SetParamDate(bill, QStringLiteral("d"), EncodeDate(2025, 1, 1) + (i * 364LL) / ABills);
        // 300 is the sum of the two lines of 150 added below. It must be nonzero for exactly the
        // bills with lines, since the shell's query finds them by potracenia <> 0.
        SetParamCurrency(bill, QStringLiteral("p"), withLines ? Currency::FromInt(300) : Currency());
        bill.ExecSQL();
        if (!withLines)
            continue;
        for (int k = 0; k < 2; ++k) {
            SetParamInt(line, QStringLiteral("b"), i + 1); // a fresh book: ids from 1
            SetParamInt(line, QStringLiteral("t"), k + 1);
            SetParamCurrency(line, QStringLiteral("a"), Currency::FromInt(150));
            line.ExecSQL();
        }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int persons = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int bills = argc > 2 ? std::atoi(argv[2]) : 60000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("umowy.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    RegisterCivilContractMigrations();
    const int companyId = OpenBenchBook(c, file);
    TCivilContractRepository store(&c);
    store.CreateSchema();

    QElapsedTimer fill;
    fill.start();
    FillContractBook(c, companyId, persons, bills);
    c.ExecSQL(QStringLiteral("ANALYZE"));
    // (bills + 9) / 10 rounds up, because the very first bill already has lines: 61 bills give 7,
    // at i = 0, 10 and so on to 60.
    std::printf("Book: %d persons, %d contracts, %d bills of 2025 (%d with two deduction lines), filled in %.1f s\n", persons,
                std::max(1, persons / 2), bills, (bills + 9) / 10, fill.nsecsElapsed() / 1e9);

    // Every person was filled with aktywny = 1, so this filter drops nobody and the shell reads
    // all of them.
    const QString personSql = QStringLiteral(
        ".output /dev/null\nSELECT id, id_firma, imie, drugie_imie, nazwisko, pesel, nip, data_urodzenia, kod_kraju, wojewodztwo, "
        "powiat, gmina, ulica, nr_domu, nr_lokalu, miejscowosc, kod_pocztowy, poczta, kod_urzedu, oddzial_nfz, rachunek, email, "
        "telefon, uwagi, aktywny, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja, nazwisko_rodowe, obywatelstwo, "
        "zameldowanie_kod_pocztowy, zameldowanie_miejscowosc, zameldowanie_gmina, zameldowanie_ulica, zameldowanie_nr_domu, "
        "zameldowanie_nr_lokalu FROM umowa_wykonawca WHERE id_firma = %1 AND aktywny = 1 ORDER BY nazwisko, imie, id;\n")
                                  .arg(companyId);
    std::vector<double> ours, shell;
    qsizetype listed = 0;
    QString first;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        const TContractPersons list = store.GetPersons(companyId, false);
        ours.push_back(BenchMs(t));
        listed = list.size();
        first = list.isEmpty() ? QString() : list.first().LastFirstName();
        shell.push_back(ShellSeconds(file, personSql) * 1000);
    }
    // Taken now because both vectors are cleared and reused for the bills.
    const double personsOurs = BenchMedian(ours), personsShell = BenchMedian(shell);

    // The first SELECT has no date condition: the book holds only bills of 2025, so it returns the
    // rows GetBills is asked for. The second reads the lines of all those bills at once instead of
    // one query per bill.
    const QString billSql = QStringLiteral(
        ".output /dev/null\nSELECT r.id, r.id_firma, r.id_umowa, r.id_umowa_wykonawca, r.numer, r.data_wystawienia, r.data_wyplaty, "
        "r.okres_od, r.okres_do, r.godziny, r.brutto, r.tytul_ubezpieczenia, r.kod_tytulu, r.podstawa_emerytalna, "
        "r.podstawa_spoleczna, r.podstawa_zdrowotna, r.emerytalna_ubezpieczony, r.emerytalna_platnik, r.rentowa_ubezpieczony, "
        "r.rentowa_platnik, r.chorobowa, r.wypadkowa, r.fp, r.fgsp, r.zdrowotna, r.opodatkowanie, r.przychod_zwolniony, r.ulga, "
        "r.skladki_odliczone, r.koszty, r.koszty_autorskie, r.podstawa_podatku, r.pit2, r.podatek, r.do_wyplaty, r.ppk_podstawa, "
        "r.ppk_uczestnik, r.ppk_uczestnik_dodatkowa, r.ppk_podmiot, r.ppk_podmiot_dodatkowa, r.ppk_przychod, r.potracenia, r.stan, "
        "r.uwagi, r.utworzyl, r.data_utworzenia, r.zmienil, r.data_modyfikacji, r.wersja, u.numer AS numer_umowy, "
        "u.rodzaj AS rodzaj_umowy, w.nazwisko, w.imie FROM umowa_rachunek r JOIN umowa u ON u.id = r.id_umowa "
        "JOIN umowa_wykonawca w ON w.id = r.id_umowa_wykonawca WHERE r.id_firma = %1 ORDER BY r.data_wyplaty DESC, r.id DESC;\n"
        "SELECT id_umowa_rachunek, id_potracenie, rodzaj, kwota, opis FROM umowa_rachunek_potracenie WHERE id_umowa_rachunek IN "
        "(SELECT id FROM umowa_rachunek WHERE id_firma = %1 AND potracenia <> 0) ORDER BY id;\n")
                                .arg(companyId);
    ours.clear();
    shell.clear();
    qsizetype read = 0, lines = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        // Month 0 stands for the whole year here: the final check wants all bills back, not those
        // of one month.
        const TContractBills year = store.GetBills(companyId, TContractBillFilter::ForMonth(2025, 0));
        ours.push_back(BenchMs(t));
        read = year.size();
        // Reset each round, so the total is that of one read and not of five.
        lines = 0;
        for (const TContractBill& b : year)
            lines += b.Deductions.size();
        shell.push_back(ShellSeconds(file, billSql) * 1000);
    }

    std::printf("Medians of five (our program, then the sqlite3 shell on the same file):\n");
    PrintShellLine(qPrintable(QStringLiteral("GetPersons, %1 sorted (first %2)").arg(listed).arg(first)), personsOurs, personsShell);
    PrintShellLine(qPrintable(QStringLiteral("GetBills of 2025, %1 bills, %2 lines").arg(read).arg(lines)), BenchMedian(ours), BenchMedian(shell));
    // Compares the last round's counts with the fill: 60000 bills need 2 * 6000 = 12000 lines. Too
    // few or too many rows pass 1 to BenchExitCode instead of 0.
    const bool complete = listed == persons && read == bills && lines == 2 * ((bills + 9) / 10);
    if (!complete)
        std::printf("  NOT every row read\n");
    return BenchExitCode(complete ? 0 : 1);
}
