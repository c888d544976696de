// The payer's ZUS month of December for 1,000 employees (12,000 approved items of the year, 300 absences) and
// 500 contractors (6,000 approved bills), its KEDU file, and the PIT-11 list of the year; each in ms (median of
// the runs) beside the sqlite3 shell reading the same items and bills and beside xmllint --noout on the file.
// Usage: bench_payer_zus_month [runs=3]

#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/declarations/uPayerZusKedu.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Builds one company's payroll year and times three results from it: the ZUS month of December,
// the KEDU text made from that month, and the PIT-11 list. The employees must exist first, because
// the lists are made from their contracts and the absences point to their ids. Each run writes its
// KEDU text to disk before xmllint reads it. The sqlite3 shell is the reference for the two
// calculations that read the database, xmllint for the file. The numbers of reports and persons
// are checked after the runs, before the medians are printed.
void PrintRow(const char* AWhat, double AMs, const char* ARefName, double ARefMs)
{
    // A reference of zero or less, such as the -1 of a failed XmllintMs, prints the ratio 0.0
    // instead of dividing by it.
    std::printf("%-34s %9.2f ms   %-8s %8.2f ms   ratio %7.1fx\n", AWhat, AMs, ARefName, ARefMs, ARefMs > 0 ? AMs / ARefMs : 0.0);
}

// A valid PESEL of a person born 15 March 1985 with the serial number ANumber (0 to 9999).
QString BenchPesel(int ANumber)
{
    // The serial number is padded to four digits, so the loop below has exactly ten digits to
    // weigh. A number above 9999 would make the result too long.
    const QString digits = QStringLiteral("850315%1").arg(ANumber, 4, 10, QLatin1Char('0'));
    static const int weights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += digits[i].digitValue() * weights[i];
    // The check digit brings the weighted sum up to a multiple of ten. For 5000 the digits
    // 8503155000 give 101, so the digit is 9; for 2000 the sum is 80, and the outer remainder
    // turns 10 into 0.
    return digits + QString::number((10 - sum % 10) % 10);
}

// The twelve approved lists of 2025 with one item per employee, the calculated columns set by one statement
// per list as a calculation of a 6 000,00 salary would have stored them.
void AddYearOfItems(TDbConnection& C, TPayrollRepository& APayroll, int ACompany)
{
    // The contracts are read once and serve all twelve lists, so each list gets the same
    // employees.
    const TEmploymentContracts contracts = APayroll.GetContracts(ACompany, 0);
    C.StartTransaction();
    for (int month = 1; month <= 12; ++month) {
        TDbQuery list(C, QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stopa_wypadkowa, stan, wersja) "
                                        "VALUES (:f, :n, 2025, :m, :d, 1.67, 2, 0)"));
        SetParamInt(list, QStringLiteral("f"), ACompany);
        SetParamText(list, QStringLiteral("n"), QStringLiteral("LP/%1/2025").arg(month));
        SetParamInt(list, QStringLiteral("m"), month);
        SetParamDate(list, QStringLiteral("d"), EncodeDate(2025, month, 28));
        list.ExecSQL();
        TPayroll p;
        // The id must be read before the items go in, because their inserts would replace the last
        // inserted id.
        p.Id = qint32(C.LastInsertId());
        p.CompanyId = ACompany;
        // One item per contract: 1,000 contracts over twelve lists give the 12,000 items of the
        // year.
        for (const TEmploymentContract& k : contracts)
            APayroll.InsertItem(NewPayrollItem(p, k));
        // The amounts fit together and must be changed together: 585.60 + 90 + 147 = 822.60 of
        // contributions, 6000 - 822.60 = 5177.40 as the health base, and 5177.40 - 465.97 - 344 =
        // 4367.43 to pay out. The accident contribution of 100.20 is 1.67% of 6000, the rate
        // stored on the list.
        C.ExecSQL(QStringLiteral("UPDATE lista_plac_pozycja SET kod_tytulu = '011000', podstawa_emerytalna = 6000, podstawa_spoleczna = 6000, "
                                 "podstawa_zdrowotna = 5177.40, emerytalna_ubezpieczony = 585.60, emerytalna_platnik = 585.60, "
                                 "rentowa_ubezpieczony = 90, rentowa_platnik = 390, chorobowa = 147, wypadkowa = 100.20, fp = 147, "
                                 "fgsp = 6, zdrowotna = 465.97, przychod = 6000, koszty = 250, skladki_odliczone = 822.60, podatek = 344, "
                                 "do_wyplaty = 4367.43 WHERE id_lista_plac = %1")
                      .arg(p.Id));
    }
    C.Commit();
}

// 500 contractors with a mandate contract and one approved 3 000,00 bill a month each.
void AddContractors(TDbConnection& C, int ACompany)
{
    C.StartTransaction();
    // The three statements are prepared once and run again with new parameters for each person,
    // contract and bill.
    TDbQuery person(C, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) VALUES (:f, 'Jan', :n, :p, 'PL', 1)"));
    TDbQuery contract(C, QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, przedmiot, "
                                        "sposob_wynagrodzenia, kwota) VALUES (:f, :o, 1, :n, '2025-01-01 00:00:00.000', '2025-01-01 00:00:00.000', "
                                        "'Prace', 1, 3000)"));
    // The payout follows from the other columns: 3000 - 337.80 - 232.98 - 187 = 2242.22, where
    // 337.80 is 292.80 + 45.
    TDbQuery bill(C, QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, brutto, "
                                    "tytul_ubezpieczenia, kod_tytulu, podstawa_emerytalna, podstawa_spoleczna, podstawa_zdrowotna, "
                                    "emerytalna_ubezpieczony, emerytalna_platnik, rentowa_ubezpieczony, rentowa_platnik, wypadkowa, fp, fgsp, "
                                    "zdrowotna, koszty, skladki_odliczone, podatek, do_wyplaty, stan) VALUES (:f, :u, :o, :n, :d, 3000, 2, '041100', "
                                    "3000, 3000, 2588.70, 292.80, 292.80, 45, 195, 50.10, 73.50, 3, 232.98, 517.74, 337.80, 187, 2242.22, 2)"));
    for (int i = 0; i < 500; ++i) {
        SetParamInt(person, QStringLiteral("f"), ACompany);
        SetParamText(person, QStringLiteral("n"), QStringLiteral("Zleceniobiorca%1").arg(i + 1));
        // Serial numbers 5000 to 5499 stay clear of the employees' 2000 to 2999, so no number
        // occurs twice.
        SetParamText(person, QStringLiteral("p"), BenchPesel(5000 + i));
        person.ExecSQL();
        // Kept in a variable because the contract insert changes the last inserted id, while the
        // bills still need the person's.
        const qint64 personId = C.LastInsertId();
        SetParamInt(contract, QStringLiteral("f"), ACompany);
        SetParamInt(contract, QStringLiteral("o"), qint32(personId));
        SetParamText(contract, QStringLiteral("n"), QStringLiteral("UZ/%1/2025").arg(i + 1));
        contract.ExecSQL();
        const qint64 contractId = C.LastInsertId();
        for (int month = 1; month <= 12; ++month) {
            SetParamInt(bill, QStringLiteral("f"), ACompany);
            SetParamInt(bill, QStringLiteral("u"), qint32(contractId));
            SetParamInt(bill, QStringLiteral("o"), qint32(personId));
            SetParamText(bill, QStringLiteral("n"), QStringLiteral("R/%1/%2/2025").arg(i + 1).arg(month));
            SetParamDate(bill, QStringLiteral("d"), EncodeDate(2025, month, 25));
            bill.ExecSQL();
        }
    }
    C.Commit();
}

// 300 absences of the employees, two sick days each in the autumn.
void AddAbsences(TDbConnection& C, int ACompany, const QList<qint32>& AEmployees)
{
    C.StartTransaction();
    TDbQuery absence(C, QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, podstawa, urlop_rodzaj, "
                                       "inne_tytuly, zasilek_inne_tytuly, wersja, poprzedni_program) VALUES (:f, :o, :r, :od, :do, 0, 0, 0, 0, 0, 0)"));
    for (int i = 0; i < 300; ++i) {
        // The first days run from 1 October to 19 December and then start over, so the last
        // absence ends on 20 December. Those with i % 80 of 60 or more reach into December, which
        // makes 60 of the 300.
        const TDateTime day = EncodeDate(2025, 10, 1) + (i % 80);
        SetParamInt(absence, QStringLiteral("f"), ACompany);
        // Every third employee is taken, up to index 897, so the list must hold at least 898 ids.
        // No employee gets two absences.
        SetParamInt(absence, QStringLiteral("o"), AEmployees[i * 3]);
        SetParamInt(absence, QStringLiteral("r"), AbsenceKindToDb(TAbsenceKind::akSickness));
        SetParamDate(absence, QStringLiteral("od"), day);
        SetParamDate(absence, QStringLiteral("do"), day + 1);
        absence.ExecSQL();
    }
    C.Commit();
}

// Gives the milliseconds xmllint needs to parse the file, process start included, or -1 when it
// could not run or failed.
double XmllintMs(const QString& AFile)
{
    QProcess p;
    bool ok = false;
    // The wait for the end belongs inside the timed lambda; start alone returns before the work is
    // done.
    const double ms = BenchTimedMs([&] {
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), AFile});
        ok = BenchProcessFinished(p, QStringLiteral("xmllint"));
    });
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least one run is made, even for 0 or for text that is not a number, so the medians have a
    // value to work on.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    TPayrollBenchStore store;
    const QString& file = store.File;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    TPayrollRepository& payroll = store.Payroll;

    // The dates begin on 1 January 2020 and move on by a day per employee; the last is 26
    // September 2022, so all lie before the year measured.
    const QList<qint32> employees = AddBenchEmployees(c, company, 1000, [](int) { return Currency::FromInt(6000); },
                                                      [](int i) { return EncodeDate(2020, 1, 1) + i; });
    // The file refuses invalid PESEL numbers: the employees get valid ones.
    c.StartTransaction();
    TDbQuery pesel(c, QStringLiteral("UPDATE umowa_wykonawca SET pesel = :p WHERE id = :id"));
    for (int i = 0; i < employees.size(); ++i) {
        SetParamText(pesel, QStringLiteral("p"), BenchPesel(2000 + i));
        SetParamInt(pesel, QStringLiteral("id"), employees[i]);
        pesel.ExecSQL();
    }
    c.Commit();
    AddYearOfItems(c, payroll, company);
    AddContractors(c, company);
    AddAbsences(c, company, employees);

    // Reads the items with their lists, the components, the bills and the persons of the company.
    // The one arg call fills every %1. The absences are not part of this reference.
    const QString readScript = QStringLiteral(
        "SELECT p.*, l.numer, l.rok, l.miesiac, l.data_wyplaty, l.stan FROM lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac "
        "WHERE l.id_firma = %1 AND l.rok = 2025;\n"
        "SELECT s.* FROM lista_plac_skladnik s JOIN lista_plac_pozycja p ON p.id = s.id_lista_plac_pozycja JOIN lista_plac l ON l.id = p.id_lista_plac "
        "WHERE l.id_firma = %1 AND l.rok = 2025;\n"
        "SELECT r.*, u.rodzaj FROM umowa_rachunek r JOIN umowa u ON u.id = r.id_umowa WHERE r.id_firma = %1;\n"
        "SELECT * FROM umowa_wykonawca WHERE id_firma = %1;\n")
                                   .arg(company);
    TCompany firm;
    firm.Nip = QStringLiteral("5260250274");
    firm.ShortName = QStringLiteral("Bench");
    const TPayerKeduPayer payer = KeduPayerFromCompany(firm, QString(), 0, QString());
    const QString kedu = store.Dir.filePath(QStringLiteral("KEDU_DRA_2025-12.xml"));

    std::vector<double> monthMs, keduMs, pit11Ms, shellMs, lintMs;
    TPayerZusMonth month;
    int pit11 = 0;
    for (int run = 0; run < runs; ++run) {
        // The month stays in a variable outside the lambda because the KEDU step of the same run
        // and the checks after the loop use it.
        monthMs.push_back(BenchTimedMs([&] { month = TPayerDeclarations::ZusMonth(payroll, company, 2025, 12); }));
        QString text;
        keduMs.push_back(BenchTimedMs([&] {
            // The rate 1.67 is the one stored on the twelve lists, and the accident amounts of the
            // items and bills were worked out with it.
            text = ZusMonthKedu(payer, month, {}, Currency::FromString(QStringLiteral("1.67")), EncodeDate(2026, 1, 10),
                                {QStringLiteral("QEV Software"), QStringLiteral("Pelvan i Płace"), QStringLiteral("1.0")});
        }));
        QFile out(kedu);
        // Encoding and writing the text are outside the timed part. The write is tried just when
        // the file could be opened.
        CheckBenchReference(out.open(QIODevice::WriteOnly) && out.write(text.toUtf8()) > 0, QStringLiteral("the KEDU file was not written"));
        // Closing flushes the text to disk; xmllint, a separate process, could otherwise find a
        // cut-off file.
        out.close();
        pit11Ms.push_back(BenchTimedMs([&] { pit11 = int(TPayerDeclarations::Pit11List(payroll, company, 2025).size()); }));
        // ShellSeconds counts in seconds, the other columns in milliseconds.
        shellMs.push_back(ShellSeconds(file, readScript) * 1000);
        lintMs.push_back(XmllintMs(kedu));
    }
    // 1,000 employees and 500 contractors make one report each. Another number means that the rows
    // above or the calculation changed, and the times can't be compared with earlier ones.
    CheckBenchReference(month.Reports.size() == 1500, QStringLiteral("December gives %1 reports, not 1500").arg(month.Reports.size()));
    CheckBenchReference(pit11 == 1500, QStringLiteral("the PIT-11 list has %1 persons, not 1500").arg(pit11));

    std::printf("employees: 1000 (12000 approved items, 300 absences), contractors: 500 (6000 bills), runs: %d (medians)\n", runs);
    const double shell = BenchMedian(shellMs);
    // The same sqlite3 median stands beside both ZusMonth and Pit11List, as one script reads the
    // rows for both.
    PrintRow("ZusMonth of December", BenchMedian(monthMs), "sqlite3", shell);
    PrintRow("ZusMonthKedu of its reports", BenchMedian(keduMs), "xmllint", BenchMedian(lintMs));
    PrintRow("Pit11List of the year", BenchMedian(pit11Ms), "sqlite3", shell);
    std::printf("reports: %d, RSA lines: %d, DRA total ZUS: %s\n", int(month.Reports.size()), int(month.Rsa.size()),
                qPrintable(month.Totals.ZusTotal().ToPlainString(2)));
    return BenchExitCode();
}
