// The PPK cases and reminders of a company of 5,000 participants with four documents each (a passed
// resignation, a resume request to pass, a statement of accounts with its information delivered, 20,000 in
// all), a refund of each resignation still to pay and a change of the financial institution this month:
// ms of TransferStatuses and Notices beside the sqlite3 shell reading the same tables.
// Usage: bench_ppk_documents [participants=5000]

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "bench/BenchMedian.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "db/uDbParams.h"
#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/additions/uPpkDocumentRepository.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>
#include <cstdlib>

// Fills a temporary SQLite book with the same set of rows for each person, then reads it back
// through the repository and through the sqlite3 shell, and prints the median times. The work runs
// in a fixed order: migrations, schema, one transaction of inserts, commit, then three timed
// rounds. Each round leaves its counts in shared variables, so the checks after the loop judge the
// last round. The checks do not stop the run: the times are printed either way, and the exit code
// comes from BenchExitCode.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 here: no person is stored and the checks below expect 0 of
    // everything.
    const int participants = argc > 1 ? std::atoi(argv[1]) : 5000;
    // Declared before the connection, so it is destroyed after it, and the folder with the book is
    // removed only once the connection object is gone.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.db"));
    // The three registrations come before OpenBenchBook and CreateSchema, because a migration
    // registered later would be unknown to both while they run.
    RegisterCivilContractMigrations();
    RegisterPayrollMigrations();
    RegisterPayrollAdditionsMigrations();
    SignInBenchAdmin();
    TDbConnection c(QStringLiteral("SQLite"));
    const int company = OpenBenchBook(c, file);
    // Holds a pointer to the connection, so it must not outlive c; the order of declaration sees
    // to that.
    TPayrollRepository payroll(&c, {}, {});
    payroll.CreateSchema();

    // One transaction spans all the inserts. Outside one, SQLite commits each insert by itself,
    // and the default run stores 8 rows a person, 40,000 in all, besides the two settings.
    c.StartTransaction();
    c.ExecSQL(QStringLiteral("INSERT INTO ppk_ustawienia (id_firma, obowiazuje_od, instytucja, plik_format, pracodawca_dodatkowa, "
                             "przychod_pracodawcy, wersja) VALUES (%1, '2021-01-01 00:00:00.000', 'PFR TFI', 1, 0, 1, 0)")
                  .arg(company));
    // This row names another institution than the one above and takes effect 19 days before the
    // day the reminders are read for. The count of institution changes checked at the end rests on
    // that difference.
    c.ExecSQL(QStringLiteral("INSERT INTO ppk_ustawienia (id_firma, obowiazuje_od, instytucja, plik_format, pracodawca_dodatkowa, "
                             "przychod_pracodawcy, wersja) VALUES (%1, '2027-03-01 00:00:00.000', 'Nowa TFI', 1, 0, 1, 0)")
                  .arg(company));
    // The statements from here on are prepared once and run again for each person with new
    // parameters.
    TDbQuery person(c, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) "
                                      "VALUES (:f, 'Anna', :n, :p, 'PL', 1)"));
    // The single :d fills both the date of conclusion and the start date, so one bind per contract
    // sets the two columns.
    TDbQuery contract(c, QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, "
                                        "data_rozpoczecia, stanowisko, etat_licznik, etat_mianownik, sposob_wynagrodzenia, "
                                        "wynagrodzenie, stawka_godzinowa, koszty, wersja) VALUES (:f, :o, :n, 3, :d, :d, "
                                        "'Specjalista', 1, 1, 1, 5000, 0, 1, 0)"));
    TDbQuery member(c, QStringLiteral("INSERT INTO ppk_uczestnik (id_firma, id_umowa_wykonawca, data_od, wplata_podstawowa, "
                                      "wplata_dodatkowa, pracodawca_indywidualna, pracodawca_dodatkowa, wersja) "
                                      "VALUES (:f, :o, :d, 2, 0, 0, 0, 0)"));
    TDbQuery document(c, QStringLiteral("INSERT INTO ppk_dokument (id_firma, id_umowa_wykonawca, rodzaj, data, wplaty_od, "
                                        "instytucje, podstawa_transferu, id_powiazany, data_przekazania, wersja) VALUES (:f, "
                                        ":o, :r, :d, :od, :i, :pt, :pw, :dp, 0)"));
    // The source payout is of 10 February and the refund's own payout month is April 2027, later
    // than the March day used below, so it is still open then. The amounts 100 and 75 are 2% and
    // 1.5% of the contract's pay of 5000.
    TDbQuery refund(c, QStringLiteral("INSERT INTO ppk_zwrot (id_firma, id_umowa_wykonawca, id_ppk_dokument, "
                                      "id_lista_plac_pozycja, numer, data_wyplaty_zrodla, pracownik_podstawowa, "
                                      "pracodawca_podstawowa, rok_wyplaty, miesiac_wyplaty, bez_zwrotu, wersja) VALUES (:f, :o, "
                                      ":d, :p, 'LP/2/2027', '2027-02-10 00:00:00.000', 100, 75, 2027, 4, 0, 0)"));
    // Stores one document and returns its id, which the caller needs to tie a refund or a later
    // document to it. The four kinds share one prepared statement, so each call binds every
    // parameter; a skipped one could keep the value of the preceding document. Callers pass 0 for
    // a date or a related document that the kind does not have.
    const auto addDocument = [&](qint32 APerson, int AKind, TDateTime ADay, TDateTime AFrom, const QString& AInstitutions,
                                 int ASource, qint32 ARelated, TDateTime AReported) {
        SetParamInt(document, QStringLiteral("f"), company);
        SetParamInt(document, QStringLiteral("o"), APerson);
        SetParamInt(document, QStringLiteral("r"), AKind);
        SetParamDate(document, QStringLiteral("d"), ADay);
        SetParamDate(document, QStringLiteral("od"), AFrom);
        SetParamText(document, QStringLiteral("i"), AInstitutions);
        SetParamInt(document, QStringLiteral("pt"), ASource);
        SetParamIntOrNull(document, QStringLiteral("pw"), ARelated);
        SetParamDate(document, QStringLiteral("dp"), AReported);
        document.ExecSQL();
        // Read straight after the insert, because the next insert on this connection replaces the
        // value.
        return qint32(c.LastInsertId());
    };
    for (int i = 0; i < participants; ++i) {
        SetParamInt(person, QStringLiteral("f"), company);
        SetParamText(person, QStringLiteral("n"), QStringLiteral("Nazwisko%1").arg(i + 1));
        // Padded to 11 digits and different for each person: i = 0 gives 85031500000 and i = 12
        // gives 85031500012.
        SetParamText(person, QStringLiteral("p"), QStringLiteral("%1").arg(85031500000LL + i, 11, 10, QLatin1Char('0')));
        person.ExecSQL();
        // Kept in a variable, because the contract, the member, the documents and the refund below
        // all refer to this person, while each further insert moves LastInsertId on.
        const qint32 id = qint32(c.LastInsertId());
        SetParamInt(contract, QStringLiteral("f"), company);
        SetParamInt(contract, QStringLiteral("o"), id);
        SetParamText(contract, QStringLiteral("n"), QStringLiteral("UP/%1/2021").arg(i + 1));
        SetParamDate(contract, QStringLiteral("d"), EncodeDate(2021, 10, 1));
        contract.ExecSQL();
        SetParamInt(member, QStringLiteral("f"), company);
        SetParamInt(member, QStringLiteral("o"), id);
        SetParamDate(member, QStringLiteral("d"), EncodeDate(2022, 1, 1));
        member.ExecSQL();
        // Carries a date of passing, 15 February, so it must not appear among the reminders of
        // documents to pass. Its id goes into the refund.
        const qint32 resignation = addDocument(id, 1, EncodeDate(2027, 2, 12), 0, {}, 0, 0, EncodeDate(2027, 2, 15));
        // Has no date of passing, and its contributions start again on 1 April; this is the one
        // document a person that gives a reminder to pass.
        addDocument(id, 2, EncodeDate(2027, 3, 5), EncodeDate(2027, 4, 1), {}, 0, 0, 0);
        // Must be stored before the information on the next line, which points to it by id.
        const qint32 statement = addDocument(id, 5, EncodeDate(2027, 3, 2), 0, QStringLiteral("Inna TFI"), 0, 0, 0);
        addDocument(id, 8, EncodeDate(2027, 3, 10), 0, {}, 1, statement, 0);
        SetParamInt(refund, QStringLiteral("f"), company);
        SetParamInt(refund, QStringLiteral("o"), id);
        SetParamInt(refund, QStringLiteral("d"), resignation);
        SetParamInt(refund, QStringLiteral("p"), 1000000 + i); // an item the bench does not store
        refund.ExecSQL();
    }
    // Has to come before the rounds: the shell opens the file as a process of its own and sees
    // only committed rows.
    c.Commit();

    // 20 March: the informations wait for their requests, the change of 1 March for its informations, the
    // resume requests for the file of April, the refunds for April's list.
    const TDateTime today = EncodeDate(2027, 3, 20);
    TPpkDocumentRepository documents(&payroll);
    // The first line makes the shell read and format the rows without printing them. QString::arg
    // replaces each %1, so a single arg fills all five selects. The refunds are joined to the
    // payroll items with LEFT JOIN, since an inner join would drop every refund: their items are
    // not in the book.
    const QString read = QStringLiteral(
                             ".output /dev/null\n"
                             "SELECT d.*, w.nazwisko, w.imie FROM ppk_dokument d JOIN umowa_wykonawca w ON "
                             "w.id = d.id_umowa_wykonawca WHERE d.id_firma = %1;\n"
                             "SELECT z.*, w.nazwisko, w.imie, p.id, r.id FROM ppk_zwrot z JOIN umowa_wykonawca w ON "
                             "w.id = z.id_umowa_wykonawca LEFT JOIN lista_plac_pozycja p ON p.id = z.id_lista_plac_pozycja "
                             "LEFT JOIN umowa_rachunek r ON r.id = z.id_umowa_rachunek WHERE z.id_firma = %1;\n"
                             "SELECT u.*, w.nazwisko, w.imie FROM ppk_uczestnik u JOIN umowa_wykonawca w ON "
                             "w.id = u.id_umowa_wykonawca WHERE u.id_firma = %1;\n"
                             "SELECT * FROM umowa_wykonawca WHERE id_firma = %1;\n"
                             "SELECT * FROM umowa_o_prace WHERE id_firma = %1;\n")
                             .arg(company);
    std::vector<double> statusMs, noticeMs, shell;
    int statuses = 0, reports = 0, requests = 0, changes = 0, refunds = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        statuses = int(documents.TransferStatuses(company, today).size());
        statusMs.push_back(BenchMs(t));
        // Restarted so that the time of Notices does not include TransferStatuses.
        t.restart();
        const TPpkNotices n = documents.Notices(company, today);
        noticeMs.push_back(BenchMs(t));
        // Counts the reminders of one kind. It runs after the time of Notices was taken, so it
        // does not add to it.
        const auto count = [&](TPpkNoticeKind AKind) {
            return int(std::count_if(n.begin(), n.end(), [&](const TPpkNotice& N) { return N.Kind == AKind; }));
        };
        reports = count(TPpkNoticeKind::pnkReport);
        requests = count(TPpkNoticeKind::pnkTransferRequest);
        changes = count(TPpkNoticeKind::pnkInstitutionChange);
        refunds = count(TPpkNoticeKind::pnkRefund);
        // Seconds turned into milliseconds, the unit of the other two series.
        shell.push_back(ShellSeconds(file, read) * 1000);
    }
    // Two cases a person are expected, so 10,000 for the default 5,000 participants.
    CheckBenchReference(statuses == 2 * participants,
                        QStringLiteral("%1 transfer cases, not %2").arg(statuses).arg(2 * participants));
    // One reminder of each kind a person is expected, so a kind that is missing or doubled for
    // even one person fails the check.
    CheckBenchReference(reports == participants && requests == participants && changes == participants &&
                            refunds == participants,
                        QStringLiteral("reminders %1 to pass, %2 requests, %3 changes, %4 refunds; %5 of each expected")
                            .arg(reports)
                            .arg(requests)
                            .arg(changes)
                            .arg(refunds)
                            .arg(participants));

    std::printf("participants: %d, documents: %d, refunds: %d\n", participants, 4 * participants, participants);
    std::printf("Medians (our program, then the sqlite3 shell reading the same tables):\n");
    // Both lines are set against the same shell median, as the script covers the tables for the
    // two calls together.
    PrintShellLine("TransferStatuses", BenchMedian(statusMs), BenchMedian(shell));
    PrintShellLine("Notices", BenchMedian(noticeMs), BenchMedian(shell));
    return BenchExitCode();
}
