// The PPK window's full reload and the month's contribution files: offscreen, a company of 2,000 participants
// (3,000 entries, every other person with a later change of rates), a pay month of 2,000 items paid on two
// days under two institutions, and 2,000 participants' documents of which 300 statements open transfer-payment
// cases (beside those of the change of institution) and 500 resignations have a refund; ms of LoadAll and of SaveMonthFile to a temporary folder beside the
// sqlite3 shell reading the same rows.
// Usage: bench_ppk_window [participants=2000]

#include "bench/BenchMedian.h"
#include "bench/PayrollBenchBook.h"
#include "bench/BenchReference.h"
#include "bench/BenchShell.h"
#include "db/uCompanyRepository.h"
#include "db/uDbParams.h"
#include "payroll/additions/windows/uPpkForm.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Stream.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Fills a fresh payroll store with prepared statements in one transaction, then drives the PPK
// window without a screen for three rounds. Each round reloads the window, saves the month's files
// and runs the shell's script on the same database file. While filling, the code keeps the counts
// it expects, and after the rounds it holds the window's lists against them, so that a fast but
// incomplete load shows up. The filling must be committed before the rounds, because the shell
// reads the file as a separate process.
int main(int argc, char** argv)
{
    // The platform is chosen when QApplication is constructed, so the variable has to be set
    // before that; a value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // At least two participants, so that each of the two pay lists gets an item and both
    // institutions appear in the month. atoi gives 0 for text that is not a number, which also
    // becomes 2.
    const int participants = argc > 1 ? std::max(2, std::atoi(argv[1])) : 2000;
    TPayrollBenchStore store;
    QTemporaryDir& dir = store.Dir;
    const QString& file = store.File;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    TPayrollRepository& payroll = store.Payroll;

    // One transaction for the whole filling; otherwise SQLite would commit each of the thousands
    // of inserts on its own.
    c.StartTransaction();
    // The second settings row takes over on 15 March 2025, between the pay days of 10 and 20
    // March. That is what splits the month between two institutions, each with its own
    // plik_format.
    c.ExecSQL(QStringLiteral("INSERT INTO ppk_ustawienia (id_firma, obowiazuje_od, instytucja, plik_format, pracodawca_dodatkowa, "
                             "przychod_pracodawcy, wersja) VALUES (%1, '2021-01-01 00:00:00.000', 'PFR TFI', 1, 0, 1, 0), "
                             "(%1, '2025-03-15 00:00:00.000', 'Nowa TFI', 2, 0, 1, 0)")
                  .arg(company));
    TDbQuery person(c, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) VALUES (:f, 'Anna', :n, :p, 'PL', 1)"));
    // The parameter d is named twice, so one value gives both the date of signing and the start of
    // work.
    TDbQuery contract(c, QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
                                        "stanowisko, etat_licznik, etat_mianownik, sposob_wynagrodzenia, wynagrodzenie, stawka_godzinowa, koszty, wersja) "
                                        "VALUES (:f, :o, :n, 3, :d, :d, 'Specjalista', 1, 1, 1, 5000, 0, 1, 0)"));
    TDbQuery member(c, QStringLiteral("INSERT INTO ppk_uczestnik (id_firma, id_umowa_wykonawca, data_od, wplata_podstawowa, wplata_dodatkowa, "
                                      "pracodawca_indywidualna, pracodawca_dodatkowa, wersja) VALUES (:f, :o, :d, 2, :e, 0, 0, 0)"));
    TDbQuery list(c, QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stopa_wypadkowa, stan, wersja) "
                                    "VALUES (:f, :n, 2025, 3, :d, 1.67, 2, 0)"));
    TDbQuery item(c, QStringLiteral("INSERT INTO lista_plac_pozycja (id_lista_plac, id_umowa_o_prace, id_umowa_wykonawca, brutto, ppk_podstawa, "
                                    "ppk_pracownik, ppk_pracodawca, do_wyplaty, potracenia) VALUES (:l, :u, :o, 5000, 5000, 100, 75, 3638.19, 0)"));
    qint32 lists[2] = {};
    // List 0 is paid on 10 March, under the first institution, and list 1 on 20 March, under the
    // second. Their ids are kept for the items below.
    for (int l = 0; l < 2; ++l) {
        SetParamInt(list, QStringLiteral("f"), company);
        SetParamText(list, QStringLiteral("n"), QStringLiteral("LP/%1/03/2025").arg(l + 1));
        SetParamDate(list, QStringLiteral("d"), EncodeDate(2025, 3, l == 0 ? 10 : 20));
        list.ExecSQL();
        lists[l] = qint32(c.LastInsertId());
    }
    int entries = 0;
    QList<qint32> personIds;
    for (int i = 0; i < participants; ++i) {
        SetParamInt(person, QStringLiteral("f"), company);
        SetParamText(person, QStringLiteral("n"), QStringLiteral("Nazwisko%1").arg(i + 1));
        // Eleven digits that differ for each person: i = 7 gives 85031500007. The LL is needed
        // because the number does not fit in 32 bits.
        SetParamText(person, QStringLiteral("p"), QStringLiteral("%1").arg(85031500000LL + i, 11, 10, QLatin1Char('0')));
        person.ExecSQL();
        // Read straight after the insert: once the contract is inserted, LastInsertId gives the
        // contract's id instead.
        const qint32 personId = qint32(c.LastInsertId());
        // Kept in the order of i, because the documents below choose their person by index.
        personIds << personId;
        SetParamInt(contract, QStringLiteral("f"), company);
        SetParamInt(contract, QStringLiteral("o"), personId);
        SetParamText(contract, QStringLiteral("n"), QStringLiteral("UP/%1/2021").arg(i + 1));
        SetParamDate(contract, QStringLiteral("d"), EncodeDate(2021, 10, 1));
        contract.ExecSQL();
        const qint32 contractId = qint32(c.LastInsertId());
        // Even i get two entries, odd i one: 2,000 participants make 1,000 * 2 + 1,000 = 3,000.
        // The second entry starts on 1 July 2024 and differs in its additional contribution of 1.
        for (int e = 0; e < (i % 2 == 0 ? 2 : 1); ++e) {
            SetParamInt(member, QStringLiteral("f"), company);
            SetParamInt(member, QStringLiteral("o"), personId);
            SetParamDate(member, QStringLiteral("d"), e == 0 ? EncodeDate(2022, 1, 1) : EncodeDate(2024, 7, 1));
            SetParamCurrency(member, QStringLiteral("e"), e == 0 ? Currency() : Currency::FromInt(1));
            member.ExecSQL();
            // Counted as the rows are written, so the check after the rounds needs no formula of
            // its own.
            ++entries;
        }
        // The first half is paid on 10 March and the rest on 20 March; an odd count puts the extra
        // person on the second list, so 5 participants split into 2 and 3.
        SetParamInt(item, QStringLiteral("l"), lists[i < participants / 2 ? 0 : 1]);
        SetParamInt(item, QStringLiteral("u"), contractId);
        SetParamInt(item, QStringLiteral("o"), personId);
        item.ExecSQL();
    }
    // The documents: statements of the first 300 persons, then resignations; the first 500 of those with a refund.
    const int documents = 2000;
    // Never more statements than participants, so no person makes two of them and each can open a
    // case of its own.
    const int statements = std::min(300, participants);
    // At most 300 of the 2,000 documents are statements, which leaves at least 1,700 resignations,
    // so this comes to 500 for any number of participants.
    const int refunds = std::min(500, documents - statements);
    TDbQuery document(c, QStringLiteral("INSERT INTO ppk_dokument (id_firma, id_umowa_wykonawca, rodzaj, data, instytucje, wersja) "
                                        "VALUES (:f, :o, :k, :d, :i, 0)"));
    TDbQuery refund(c, QStringLiteral("INSERT INTO ppk_zwrot (id_firma, id_umowa_wykonawca, id_ppk_dokument, numer, data_wyplaty_zrodla, "
                                      "pracownik_podstawowa, pracownik_dodatkowa, pracodawca_podstawowa, pracodawca_dodatkowa, rok_wyplaty, "
                                      "miesiac_wyplaty, bez_zwrotu, wersja) VALUES (:f, :o, :d, 'LP/1/03/2025', '2025-03-10 00:00:00.000', "
                                      "100, 0, 75, 0, 2025, 4, 0, 0)"));
    for (int i = 0; i < documents; ++i) {
        const bool statement = i < statements;
        // The index wraps when there are fewer participants than documents: with 500 participants
        // document 700 belongs to person 200. With more than 2,000 participants the later ones
        // have no document.
        const qint32 personId = personIds[i % participants];
        SetParamInt(document, QStringLiteral("f"), company);
        SetParamInt(document, QStringLiteral("o"), personId);
        SetParamInt(document, QStringLiteral("k"), statement ? 5 : 1);
        // The remainder keeps the day between 1 and 28: i = 300 gives 300 % 28 = 20, so 21 March.
        // Statements all carry 3 March, before the change of institution.
        SetParamDate(document, QStringLiteral("d"), statement ? EncodeDate(2025, 3, 3) : EncodeDate(2025, 3, 1 + i % 28));
        SetParamText(document, QStringLiteral("i"), statement ? QStringLiteral("Inna TFI") : QString());
        document.ExecSQL();
        // Resignations are counted from zero by taking the statements off: with 300 statements,
        // documents 300 to 799 get a refund.
        if (!statement && i - statements < refunds) {
            SetParamInt(refund, QStringLiteral("f"), company);
            SetParamInt(refund, QStringLiteral("o"), personId);
            // The last insert at this point is the document, so this ties the refund to it; the id
            // has to be taken before the refund itself is inserted.
            SetParamInt(refund, QStringLiteral("d"), qint32(c.LastInsertId()));
            refund.ExecSQL();
        }
    }
    // Until this commit the shell's own connection would not see the rows.
    c.Commit();

    TCompany companyRecord;
    payroll.Companies().FindById(company, companyRecord);
    TPayrollAccess access;
    access.UserName = QStringLiteral("bench");
    access.Payrolls = {upView, upAdd, upEdit, upDelete};
    TfrmPpk form(nullptr, &payroll, companyRecord, access, EncodeDate(2025, 3, 20));
    form.SetMonth(2025, 3);
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    qint64 bytes = 0;
    // Takes the place of the window's saving step: each file goes to the temporary folder and its
    // size is added up. fmCreate lets a later round write over a file of the same name, and true
    // reports success to the caller.
    form.SaveFile() = [&](const QString& AName, const QByteArray& ABytes) {
        TFileStream stream(out + u'/' + AName, TFileStream::TMode::fmCreate);
        stream.WriteBuffer(ABytes.constData(), ABytes.size());
        bytes += ABytes.size();
        return true;
    };

    // The output goes to /dev/null so that the shell's time is not spent on a terminal. The one
    // arg() fills %1 in all five queries, and the year and month in the items query must stay the
    // same as those given to SetMonth.
    const QString rowsRead = QStringLiteral(
                                 ".output /dev/null\nSELECT u.*, w.nazwisko, w.imie FROM ppk_uczestnik u JOIN umowa_wykonawca w ON w.id = "
                                 "u.id_umowa_wykonawca WHERE u.id_firma = %1 ORDER BY u.data_od, u.id;\nSELECT * FROM ppk_ustawienia WHERE "
                                 "id_firma = %1;\nSELECT p.*, l.numer, l.data_wyplaty, l.stan, w.nazwisko, w.imie, w.pesel FROM lista_plac_pozycja p "
                                 "JOIN lista_plac l ON l.id = p.id_lista_plac JOIN umowa_wykonawca w ON w.id = p.id_umowa_wykonawca WHERE "
                                 "l.id_firma = %1 AND l.rok = 2025 AND l.miesiac = 3;\nSELECT d.*, w.nazwisko, w.imie FROM ppk_dokument d JOIN "
                                 "umowa_wykonawca w ON w.id = d.id_umowa_wykonawca WHERE d.id_firma = %1 ORDER BY d.data DESC, d.id DESC;\n"
                                 "SELECT z.*, w.nazwisko, w.imie FROM ppk_zwrot z JOIN umowa_wykonawca w ON w.id = z.id_umowa_wykonawca "
                                 "WHERE z.id_firma = %1;\n")
                                 .arg(company);
    std::vector<double> load, save, shell;
    bool saved = true;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        form.LoadAll();
        load.push_back(BenchMs(t));
        // Set to zero in each round, so the figure printed at the end is the size of one save, not
        // the sum of three.
        bytes = 0;
        t.restart();
        // SaveMonthFile stands on the left so that it runs in each round. With saved first, a
        // failure in one round would skip the later calls and their times would measure nothing.
        saved = form.SaveMonthFile() && saved;
        save.push_back(BenchMs(t));
        shell.push_back(ShellSeconds(file, rowsRead) * 1000);
    }
    CheckBenchReference(form.Members().size() == entries, QStringLiteral("%1 entries, not %2").arg(form.Members().size()).arg(entries));
    // Each participant has one item in March, on one of the two lists, so one month line is
    // expected for each.
    CheckBenchReference(form.MonthData().Lines.size() == participants,
                        QStringLiteral("%1 month lines, not %2").arg(form.MonthData().Lines.size()).arg(participants));
    CheckBenchReference(form.MonthData().Groups.size() == 2, QStringLiteral("%1 institutions, not 2").arg(form.MonthData().Groups.size()));
    CheckBenchReference(form.DocumentList().size() == documents,
                        QStringLiteral("%1 documents, not %2").arg(form.DocumentList().size()).arg(documents));
    // Each statement opens a case, and the change of institution of 15 March one more for every participant.
    CheckBenchReference(form.Transfers().size() == statements + participants,
                        QStringLiteral("%1 transfer cases, not %2").arg(form.Transfers().size()).arg(statements + participants));
    CheckBenchReference(form.Refunds().size() == refunds, QStringLiteral("%1 refunds, not %2").arg(form.Refunds().size()).arg(refunds));
    CheckBenchReference(saved, QStringLiteral("the month's files were not saved: ") + form.StatusText());

    std::printf("participants: %d, entries: %d, month items: %d, institutions: %d, file bytes: %lld\n", participants, entries,
                int(form.MonthData().Lines.size()), int(form.MonthData().Groups.size()), static_cast<long long>(bytes));
    std::printf("documents: %d, transfer cases: %d (%d statements, %d of the change of institution), refunds: %d\n",
                int(form.DocumentList().size()), int(form.Transfers().size()), statements, participants, int(form.Refunds().size()));
    std::printf("Medians (our program, then the sqlite3 shell reading the same rows):\n");
    // Both results are set beside the same shell median, so the saving is also measured against
    // the reading of the rows, not against a shell that writes files.
    PrintShellLine("TfrmPpk::LoadAll", BenchMedian(load), BenchMedian(shell));
    PrintShellLine("TfrmPpk::SaveMonthFile (two files)", BenchMedian(save), BenchMedian(shell));
    return BenchExitCode();
}
