// Parental rights over a company of 2,000 employees, 600 of them with records: the item warnings of 2,000
// items (500 with overtime) with and without the module's provider, the breastfeeding provider for 300
// work-time cards, and the window's Employees + GetData; each beside the sqlite3 shell running the same
// selects, with the ratios.
// Usage: bench_parental_rights

#include "bench/BenchMedian.h"
#include "bench/BenchShell.h"
#include "bench/PayrollBenchBook.h"
#include "payroll/hr/uHrRecordModule.h"
#include "payroll/hr/uParentalRightsRepository.h"
#include "payroll/storage/uPayrollRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// These sizes depend on each other. The cards use every second person with records, so PrbCards
// may be at most half of PrbWithRecords. Overtime falls on every fourth item, so PrbItems must be
// at least four times PrbWithOvertime to reach that number.
constexpr int PrbEmployees = 2000;
constexpr int PrbWithRecords = 600;
constexpr int PrbCards = 300;
constexpr int PrbItems = 2000;
constexpr int PrbWithOvertime = 500;

double PrbMs(const QElapsedTimer& ATimer)
{
    return double(ATimer.nsecsElapsed()) / 1e6;
}

// Of the first 600 persons: a child each; the even ones a breastfeeding period with five recorded days of
// breaks in March, the odd ones a pregnancy; every third a consent.
void AddRecords(TDbConnection& C, int ACompany, const QList<qint32>& APersons)
{
    // A single transaction spares a commit per row. It writes 600 children, 300 breastfeeding
    // periods, 300 pregnancies, 200 consents and 1,500 days.
    C.StartTransaction();
    TDbQuery child(C, QStringLiteral("INSERT INTO pracownik_dziecko (id_firma, id_umowa_wykonawca, imie, data_urodzenia) VALUES (:f, :o, 'Ola', :d)"));
    TDbQuery feeding(C, QStringLiteral("INSERT INTO pracownik_karmienie (id_firma, id_umowa_wykonawca, data_od, liczba_dzieci) VALUES (:f, :o, :d, 1)"));
    TDbQuery pregnancy(C, QStringLiteral("INSERT INTO pracownik_ciaza (id_firma, id_umowa_wykonawca, data_od) VALUES (:f, :o, :d)"));
    TDbQuery consent(C, QStringLiteral("INSERT INTO pracownik_zgoda (id_firma, id_umowa_wykonawca, rodzaj, data_od) VALUES (:f, :o, 1, :d)"));
    TDbQuery day(C, QStringLiteral("INSERT INTO ewidencja_dzien (id_firma, id_umowa_wykonawca, data, poczatek, minuty, przerwy_karmienie) "
                                   "VALUES (:f, :o, :d, 480, 480, 60)"));
    for (int i = 0; i < PrbWithRecords; ++i) {
        // Company and person are bound on all five statements, including those that will not run
        // for this person. After that only the date changes, and the day statement runs five times
        // on the same two values.
        for (TDbQuery* q : {&child, &feeding, &pregnancy, &consent, &day}) {
            SetParamInt(*q, QStringLiteral("f"), ACompany);
            SetParamInt(*q, QStringLiteral("o"), APersons[i]);
        }
        // The birth months go round the year: i = 0 gives January 2022, i = 11 December and i = 12
        // January again.
        SetParamDate(child, QStringLiteral("d"), EncodeDate(2022, 1 + i % 12, 1));
        child.ExecSQL();
        if (i % 2 == 0) {
            SetParamDate(feeding, QStringLiteral("d"), EncodeDate(2025, 1, 1));
            feeding.ExecSQL();
            // 3 to 7 March 2025 is a Monday to Friday, and lies inside the month that the cards
            // and the items use.
            for (int d = 3; d <= 7; ++d) {
                SetParamDate(day, QStringLiteral("d"), EncodeDate(2025, 3, d));
                day.ExecSQL();
            }
        } else {
            SetParamDate(pregnancy, QStringLiteral("d"), EncodeDate(2025, 2, 1));
            pregnancy.ExecSQL();
        }
        if (i % 3 == 0) {
            SetParamDate(consent, QStringLiteral("d"), EncodeDate(2025, 1, 1));
            consent.ExecSQL();
        }
    }
    C.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.db"));
    TDbConnection c(QStringLiteral("SQLite"));
    // The module starts out registered; the measuring loop below takes it out and puts it back in
    // each run.
    RegisterHrRecordModule();
    const int company = OpenPayrollBenchBook(c, file);
    // The repository gets the address of the connection, which is declared earlier and so outlives
    // it.
    TPayrollRepository payroll(&c, std::make_shared<TBenchRates>(), {});
    payroll.CreateSchema();
    // Every employee gets the same pay and the same start date, so the records added next are what
    // sets them apart.
    const QList<qint32> persons =
        AddBenchEmployees(c, company, PrbEmployees, [](int) { return Currency::FromInt(6000); }, [](int) { return EncodeDate(2024, 1, 1); });
    AddRecords(c, company, persons);

    // The items exist only in memory and carry just the fields set below; nothing is written to
    // the payroll tables.
    std::vector<TPayrollItem> items;
    {
        TDbQuery q(c, QStringLiteral("SELECT id, id_umowa_wykonawca FROM umowa_o_prace WHERE id_firma = :f ORDER BY id"));
        SetParamInt(q, QStringLiteral("f"), company);
        // One item per contract in the order of id, up to PrbItems. The position of an item
        // decides whether it gets overtime, so the ordering keeps the runs alike.
        for (q.Open(); !q.Eof() && int(items.size()) < PrbItems; q.Next()) {
            TPayrollItem item;
            item.ContractId = q.Fields(0).AsInteger();
            item.PersonId = q.Fields(1).AsInteger();
            item.CompanyId = company;
            item.Year = 2025;
            item.Month = 3;
            // Overtime on every fourth item, so that a quarter of the pregnant ones get the warning.
            if (items.size() % 4 == 1 && int(items.size()) / 4 < PrbWithOvertime)
                item.Overtime50 = Currency::FromInt(4);
            // Until this call the size is the index of the current item. Overtime thus lands on 1,
            // 5, 9 and so on to 1997, and 1997 / 4 = 499 is still below 500, which makes exactly
            // 500 items.
            items.push_back(item);
        }
    }

    TParentalRightsRepository store(&payroll);
    std::vector<double> without, with, cards, lists, shellItems, shellCards, shellLists;
    qsizetype warnings = 0, parental = 0, employees = 0, records = 0, days = 0;
    QString cardScript, listScript, itemScript;
    for (int i = 0; i < PrbCards; ++i) {
        // AddRecords gave breastfeeding periods to the even positions only, hence 2 * i. The last
        // card takes position 598, still among the 600 persons with records.
        const QString id = QString::number(persons[2 * i]);
        cardScript += QStringLiteral("SELECT * FROM umowa_wykonawca WHERE id = %1;\n").arg(id);
        for (const char* table : {"pracownik_dziecko", "pracownik_ciaza", "pracownik_karmienie", "pracownik_zgoda"})
            cardScript += QStringLiteral("SELECT t.*, w.nazwisko, w.imie FROM %1 t JOIN umowa_wykonawca w ON w.id = t.id_umowa_wykonawca "
                                         "WHERE t.id_firma = %2 AND t.id_umowa_wykonawca = %3;\n")
                              .arg(QLatin1String(table))
                              .arg(company)
                              .arg(id);
        // The upper bound carries a time because the dates are compared as text: a value with a
        // time on 31 March would sort after the plain '2025-03-31' and be missed.
        cardScript += QStringLiteral("SELECT data, przerwy_karmienie FROM ewidencja_dzien WHERE id_umowa_wykonawca = %1 AND data >= "
                                     "'2025-03-01' AND data <= '2025-03-31 23:59' AND przerwy_karmienie > 0;\n")
                          .arg(id);
    }
    // The selects of this script are limited to the company and not to a person, to match the
    // Employees and GetData calls timed below.
    listScript = QStringLiteral("SELECT id_umowa_wykonawca FROM umowa_o_prace WHERE id_firma = %1;\n").arg(company);
    for (const char* table : {"pracownik_dziecko", "pracownik_ciaza", "pracownik_karmienie", "pracownik_zgoda"})
        listScript += QStringLiteral("SELECT t.*, w.nazwisko, w.imie FROM %1 t JOIN umowa_wykonawca w ON w.id = t.id_umowa_wykonawca "
                                     "WHERE t.id_firma = %2;\n")
                          .arg(QLatin1String(table))
                          .arg(company);
    listScript += QStringLiteral("SELECT * FROM umowa_wykonawca WHERE id_firma = %1;\n").arg(company);
    // What the provider adds to an item with overtime: the person and its four tables.
    for (const TPayrollItem& item : items)
        if (item.Overtime50 > Currency()) {
            // Items without overtime add nothing to the script, so it holds five selects for each
            // of the 500 others.
            itemScript += QStringLiteral("SELECT * FROM umowa_wykonawca WHERE id = %1;\n").arg(item.PersonId);
            for (const char* table : {"pracownik_dziecko", "pracownik_ciaza", "pracownik_karmienie", "pracownik_zgoda"})
                itemScript += QStringLiteral("SELECT t.* FROM %1 t JOIN umowa_wykonawca w ON w.id = t.id_umowa_wykonawca WHERE "
                                             "t.id_firma = %2 AND t.id_umowa_wykonawca = %3;\n")
                                  .arg(QLatin1String(table))
                                  .arg(company)
                                  .arg(item.PersonId);
        }

    // Every run measures all the cases one after another, so a passing slowdown of the machine
    // touches one sample of each and not all samples of one.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        // Taking the module out happens before the clock starts, and putting it back happens
        // between the two measurements, so neither time includes it.
        UnregisterHrRecordModule();
        t.start();
        // The counters restart in each run; otherwise the printed numbers would be three times too
        // high.
        warnings = 0;
        for (const TPayrollItem& item : items)
            warnings += payroll.ItemWarnings(item).size();
        without.push_back(PrbMs(t));
        RegisterHrRecordModule();
        t.restart();
        parental = 0;
        for (const TPayrollItem& item : items)
            parental += payroll.ItemWarnings(item).size();
        with.push_back(PrbMs(t));

        t.restart();
        days = 0;
        for (int i = 0; i < PrbCards; ++i) {
            // One provider is built per card for the whole month and then asked for 31 days, and
            // both parts are timed. The cards cover 300 persons with five recorded days each, so
            // the book holds 1,500 days with breaks.
            const TBreastfeedingDayFunc f = ParentalBreastfeedingProvider(payroll, persons[2 * i], EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31));
            for (int d = 1; d <= 31; ++d)
                days += f(EncodeDate(2025, 3, d)).RecordedMinutes > 0 ? 1 : 0;
        }
        cards.push_back(PrbMs(t));

        t.restart();
        employees = store.Employees(company).size();
        // The 0 stands where a person would be given; the script beside it reads the tables of the
        // whole company.
        const TParentalData data = store.GetData(company, 0);
        lists.push_back(PrbMs(t));
        // Counted after the clock was read. AddRecords wrote 600 + 300 + 300 + 200 = 1,400 such
        // records.
        records = data.Children.size() + data.Pregnancies.size() + data.Breastfeedings.size() + data.Consents.size();

        // A negative result stays negative after the scaling to milliseconds, which the check for
        // a missing shell further down relies on.
        shellItems.push_back(ShellSeconds(file, itemScript) * 1000.0);
        shellCards.push_back(ShellSeconds(file, cardScript) * 1000.0);
        shellLists.push_back(ShellSeconds(file, listScript) * 1000.0);
    }
    UnregisterHrRecordModule();

    // The median of three drops one unusually slow or fast run, which a mean would carry into the
    // result.
    const double w0 = BenchMedian(without), w1 = BenchMedian(with), cd = BenchMedian(cards), ls = BenchMedian(lists);
    std::printf("Parental rights, %d employees (%d with records), medians of 3 runs\n", PrbEmployees, PrbWithRecords);
    std::printf("  ItemWarnings of %d items (%d with overtime), without the provider: %9.1f ms (%lld warnings)\n", PrbItems, PrbWithOvertime, w0,
                static_cast<long long>(warnings));
    // The provider's own cost is the difference of the two medians: 120 ms with it and 100 ms
    // without make 20 ms. Noise could turn a small difference negative, so it is held at 0.
    std::printf("  ItemWarnings with the provider:                                  %9.1f ms (%lld warnings; the provider %.1f ms)\n", w1,
                static_cast<long long>(parental), std::max(0.0, w1 - w0));
    std::printf("  breastfeeding provider for %d cards (31 days each):              %9.1f ms (%lld days with breaks)\n", PrbCards, cd,
                static_cast<long long>(days));
    std::printf("  Employees + GetData:                                             %9.1f ms (%lld employees, %lld records)\n", ls,
                static_cast<long long>(employees), static_cast<long long>(records));
    // The first run decides for all three. Our own figures are already printed by now, so only the
    // comparison is left out.
    if (shellItems.front() < 0 || shellCards.front() < 0 || shellLists.front() < 0) {
        std::printf("sqlite3 shell not found: no reference\n");
        return BenchExitCode();
    }
    const double si = BenchMedian(shellItems), sc = BenchMedian(shellCards), sl = BenchMedian(shellLists);
    // A shell time of 0 gives the ratio 0 instead of a division by zero.
    const auto ratio = [](double A, double B) { return B > 0 ? A / B : 0.0; };
    std::printf("sqlite3 shell, the same selects: provider's items %.1f ms, cards %.1f ms, lists %.1f ms\n", si, sc, sl);
    // Our time is on top here, so a ratio of 3.0 means that we took three times as long as the
    // shell.
    std::printf("ratios: provider in ItemWarnings / shell %.1f, cards / shell %.1f, Employees + GetData / shell %.1f\n",
                ratio(std::max(0.0, w1 - w0), si), ratio(cd, sc), ratio(ls, sl));
    return BenchExitCode();
}
