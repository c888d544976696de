// The employment certificate register of a company with 10,000 employees and 20,000 certificates of 34
// positions each: NextNumber, SaveCertificate of a new certificate, GetCertificates of a person and
// FindCertificate, each beside the sqlite3 shell running the same selects (and for the save the same
// writes), with the ratios; medians of 5 runs.
// Usage: bench_employment_certificate

#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/hr/uEmploymentCertificateRepository.h"
#include "payroll/hr/uHrRecordModule.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

namespace {

// Fills a payroll database with certificates, then times four register operations beside the
// sqlite3 shell on the same file. One computed certificate supplies the positions that
// AddCertificates writes for every certified person. Each run times the repository calls first and
// the shell scripts after them, and the medians are compared at the end. The EcbRuns extra
// employees exist because every run saves a certificate for a person who has none yet.
constexpr int EcbPersons = 10000;
constexpr int EcbPerPerson = 2;
constexpr int EcbRuns = 5;

// Two certificates of every person, 2024 and 2025, each with the 34 positions of a computed certificate.
void AddCertificates(TDbConnection& C, int ACompany, const QList<qint32>& APersons, const TCertificateFields& AFields)
{
    // All headers and positions go into one transaction; a commit for each of the hundreds of
    // thousands of rows would take far longer than the measurements.
    C.StartTransaction();
    // One prepared statement serves all headers. The parameter :d fills both the issue and the
    // modification date, as :tresc below fills both the text and its computed value.
    TDbQuery header(C, QStringLiteral("INSERT INTO swiadectwo_pracy (id_firma, id_umowa_wykonawca, numer, data_wystawienia, okres_od, okres_do, "
                                      "okresy, wynagrodzenie, zmienil, data_modyfikacji, wersja) VALUES (:f, :o, :n, :d, :od, :do, :okresy, 0, "
                                      "'anna', :d, 0)"));
    TDbQuery field(C, QStringLiteral("INSERT INTO swiadectwo_pracy_pozycja (id_swiadectwo, kolejnosc, klucz, pkt, opis, tresc, wyliczona, czesc) "
                                     "VALUES (:s, :k, :klucz, :pkt, :opis, :tresc, :tresc, :czesc)"));
    // A separate counter for each year: the first person gets SP/1/2024 and SP/1/2025, the last
    // SP/10000/2024 and SP/10000/2025.
    int numbers[2] = {0, 0};
    for (const qint32 person : APersons)
        for (int c = 0; c < EcbPerPerson; ++c) {
            const int year = 2024 + c;
            // The two periods of a person follow each other without overlap: 2020-01-01 to
            // 2021-12-31, then 2022-01-01 to 2023-12-31.
            const TDateTime from = EncodeDate(2020 + 2 * c, 1, 1), to = EncodeDate(2021 + 2 * c, 12, 31);
            SetParamInt(header, QStringLiteral("f"), ACompany);
            SetParamInt(header, QStringLiteral("o"), person);
            SetParamText(header, QStringLiteral("n"), QStringLiteral("SP/%1/%2").arg(++numbers[c]).arg(year));
            SetParamDate(header, QStringLiteral("d"), EncodeDate(year, 1, 15));
            SetParamDate(header, QStringLiteral("od"), from);
            SetParamDate(header, QStringLiteral("do"), to);
            SetParamText(header, QStringLiteral("okresy"), TEmploymentCertificateRepository::PeriodsToText({TZ3Period{from, to, QStringLiteral("1/1")}}));
            header.ExecSQL();
            // Must be read before the positions are inserted, because their inserts change the
            // last id.
            const qint32 id = qint32(C.LastInsertId());
            for (int k = 0; k < AFields.size(); ++k) {
                const TCertificateField& f = AFields.at(k);
                SetParamInt(field, QStringLiteral("s"), id);
                SetParamInt(field, QStringLiteral("k"), k + 1);
                SetParamTextAsIs(field, QStringLiteral("klucz"), f.Key);
                SetParamTextAsIs(field, QStringLiteral("pkt"), f.Point);
                SetParamTextAsIs(field, QStringLiteral("opis"), f.Caption);
                SetParamMemoAsIs(field, QStringLiteral("tresc"), f.Value);
                SetParamInt(field, QStringLiteral("czesc"), f.Part ? 1 : 0);
                field.ExecSQL();
            }
        }
    C.Commit();
}

// Makes an SQL literal for the shell scripts, which have no parameters: quotes are doubled, so
// O'Neil becomes 'O''Neil'. The replacement works on a copy, since it changes the string in place.
QString SqlText(const QString& AText)
{
    return QLatin1Char('\'') + QString(AText).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Registered before the store is created, and unregistered only after the last repository
    // call.
    RegisterHrRecordModule();
    TPayrollBenchStore store;
    TDbConnection& c = store.Connection;
    const int company = store.Company;
    // The certified persons, and one more person for each save of a new certificate.
    const QList<qint32> persons = AddBenchEmployees(c, company, EcbPersons + EcbRuns, [](int) { return Currency::FromInt(6000); },
                                                    [](int) { return EncodeDate(2026, 1, 1); });
    // The first 10,000 get certificates here; the remaining five are left for the timed saves.
    const QList<qint32> certified = persons.mid(0, EcbPersons);
    TEmploymentCertificateRepository registry(&store.Payroll);
    // Only computed, not saved: its fields are the template for the stored certificates, and its
    // person still has none when the last run saves one.
    const TSavedCertificate sample = registry.NewCertificate(persons.last(), EncodeDate(2026, 3, 31), false);
    AddCertificates(c, company, certified, sample.Fields);

    const QString headers = QStringLiteral("SELECT s.*, w.nazwisko AS osoba_nazwisko, w.imie AS osoba_imie FROM swiadectwo_pracy s JOIN "
                                           "umowa_wykonawca w ON w.id = s.id_umowa_wykonawca WHERE ");
    // Taken from the middle of the list, so the searched rows are neither the first nor the last
    // in the table.
    const qint32 person = certified.at(EcbPersons / 2);
    const qint32 found = registry.GetCertificates(company, person).first().Id;
    const QString companyScript = headers + QStringLiteral("s.id_firma = %1;\n").arg(company);
    const QString personScript = headers + QStringLiteral("s.id_firma = %1 AND s.id_umowa_wykonawca = %2;\n").arg(company).arg(person);
    // Three selects: the certificate by id, all certificates of its person, and its positions in
    // order.
    const QString findScript = headers + QStringLiteral("s.id = %1;\n").arg(found) + personScript +
                               QStringLiteral("SELECT * FROM swiadectwo_pracy_pozycja WHERE id_swiadectwo = %1 ORDER BY kolejnosc, id;\n").arg(found);

    std::vector<double> next, save, list, find, shellNext, shellSave, shellList, shellFind;
    QString number;
    qsizetype listed = 0, fields = 0;
    for (int run = 0; run < EcbRuns; ++run) {
        next.push_back(BenchTimedMs([&] { number = registry.NextNumber(company, 2025); }));
        // Computing the certificate stays outside the timer, so only the saving is measured. The
        // saved ones remain, so each run finds one certificate more than the run before.
        TSavedCertificate s = registry.NewCertificate(persons.at(EcbPersons + run), EncodeDate(2026, 3, 31), false);
        save.push_back(BenchTimedMs([&] { registry.SaveCertificate(s, QStringLiteral("anna")); }));
        list.push_back(BenchTimedMs([&] { listed = registry.GetCertificates(company, person).size(); }));
        find.push_back(BenchTimedMs([&] {
            TSavedCertificate f;
            registry.FindCertificate(found, f);
            fields = f.Fields.size();
        }));

        // The save's reads (the company's certificates before and inside the transaction) and its writes.
        QString saveScript = companyScript + QStringLiteral("BEGIN IMMEDIATE;\n") + companyScript +
                             QStringLiteral("INSERT INTO swiadectwo_pracy (id_firma, id_umowa_wykonawca, numer, data_wystawienia, wersja) "
                                            "VALUES (%1, %2, 'SHELL/%3', '2026-03-31 00:00:00.000', 0);\n")
                                 .arg(company)
                                 .arg(persons.at(EcbPersons + run))
                                 .arg(run);
        // Key and value are filled in by one two-argument call, which replaces both in a single
        // pass; with separate calls a "%2" inside a key would be taken for a placeholder. MAX(id)
        // finds the header inserted just above in the same transaction.
        for (int k = 0; k < s.Fields.size(); ++k)
            saveScript += QStringLiteral("INSERT INTO swiadectwo_pracy_pozycja (id_swiadectwo, kolejnosc, klucz, tresc, wyliczona, czesc) VALUES "
                                         "((SELECT MAX(id) FROM swiadectwo_pracy), %1, %2, %3, %3, 0);\n")
                              .arg(k + 1)
                              .arg(SqlText(s.Fields.at(k).Key), SqlText(s.Fields.at(k).Value));
        // The shell's rows are taken back, so its part of a run does not enlarge the register for
        // the next one.
        saveScript += QStringLiteral("ROLLBACK;\n");
        shellNext.push_back(ShellSeconds(store.File, companyScript) * 1000.0);
        shellSave.push_back(ShellSeconds(store.File, saveScript) * 1000.0);
        shellList.push_back(ShellSeconds(store.File, personScript) * 1000.0);
        shellFind.push_back(ShellSeconds(store.File, findScript) * 1000.0);
    }
    UnregisterHrRecordModule();

    std::printf("Employment certificate register: %d persons, %d certificates of %lld positions, medians of %d runs\n", EcbPersons,
                EcbPersons * EcbPerPerson, static_cast<long long>(sample.Fields.size()), EcbRuns);
    std::printf("  NextNumber gives %s; GetCertificates of a person: %lld; FindCertificate: %lld positions\n", qPrintable(number),
                static_cast<long long>(listed), static_cast<long long>(fields));
    // A negative first time means the shell gave no measurement; -1 is then passed as the
    // reference for all four lines.
    const bool shell = shellNext.front() >= 0;
    const auto line = [shell](const char* AWhat, const std::vector<double>& AOurs, const std::vector<double>& AShell) {
        PrintShellLine(AWhat, BenchMedian(AOurs), shell ? BenchMedian(AShell) : -1);
    };
    line("NextNumber (the company's certificates)", next, shellNext);
    line("SaveCertificate of a new one (34 positions)", save, shellSave);
    line("GetCertificates of a person", list, shellList);
    line("FindCertificate", find, shellFind);
    return BenchExitCode();
}
