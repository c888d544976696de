#pragma once
// What the payroll benches share: their book, the statutory values and the company's employees.

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "db/uDbParams.h"
#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uPayrollCalc.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "platform/rtl/DateTime.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

// A new SQLite book with one company (its id), with modules "Umowy" and "Place" (the storage's and the
// additions' steps) registered and an administrator signed in.
inline int OpenPayrollBenchBook(TDbConnection& AConnection, const QString& AFile)
{
    RegisterCivilContractMigrations();
    RegisterPayrollMigrations();
    RegisterPayrollAdditionsMigrations();
    SignInBenchAdmin();
    return OpenBenchBook(AConnection, AFile);
}

// The statutory values of 2025 that a month's pay reads, the same on every day.
class TBenchRates : public IPayrollRatesProvider {
public:
    TPayrollRates RatesOn(TDateTime ADate) override
    {
        static const QMap<QString, const char*> values{
            {QStringLiteral("ZUS_EMERYTALNA_PLATNIK"), "9.76"}, {QStringLiteral("ZUS_EMERYTALNA_UBEZPIECZONY"), "9.76"},
            {QStringLiteral("ZUS_RENTOWA_PLATNIK"), "6.5"},     {QStringLiteral("ZUS_RENTOWA_UBEZPIECZONY"), "1.5"},
            {QStringLiteral("ZUS_CHOROBOWA"), "2.45"},          {QStringLiteral("ZUS_FP_FS"), "2.45"},
            {QStringLiteral("ZUS_FGSP"), "0.1"},                {QStringLiteral("ZUS_ZDROWOTNA"), "9"},
            {QStringLiteral("MINIMALNE_WYNAGRODZENIE"), "4666"}, {QStringLiteral("ZUS_LIMIT_ROCZNY"), "260190"},
            {QStringLiteral("PIT_SKALA_STAWKA_1"), "12"},       {QStringLiteral("PIT_SKALA_STAWKA_2"), "32"},
            {QStringLiteral("PIT_SKALA_PROG"), "120000"},       {QStringLiteral("PIT_KWOTA_ZMNIEJSZAJACA"), "3600"},
            {QStringLiteral("KUP_PRACA"), "250"},               {QStringLiteral("KUP_PRACA_PODWYZSZONE"), "300"},
        };
        TPayrollRates r;
        r.Date = DateOf(ADate);
        for (const TPayrollRateIndicator& indicator : PayrollRateIndicators())
            r.*indicator.Field = Currency::FromString(QString::fromLatin1(values.value(QString::fromLatin1(indicator.Code), "0")));
        return r;
    }
};

// A bench's payroll store: a new book in its own temporary folder with its company, and the payroll
// repository over the bench's statutory values with its tables made.
struct TPayrollBenchStore {
    QTemporaryDir Dir;
    QString File = Dir.filePath(QStringLiteral("book.db"));
    TDbConnection Connection{QStringLiteral("SQLite")};
    int Company = OpenPayrollBenchBook(Connection, File);
    TPayrollRepository Payroll{&Connection, std::make_shared<TBenchRates>(), {}};
    TPayrollBenchStore() { Payroll.CreateSchema(); }
};

// AEmployees persons, each with one open-ended full-time monthly contract ("UP/n/<start year>") whose salary and
// start come from the person's index; in one transaction. The persons' ids, in order.
inline QList<qint32> AddBenchEmployees(TDbConnection& C, int ACompany, int AEmployees, const std::function<Currency(int)>& ASalary,
                                       const std::function<TDateTime(int)>& AStart)
{
    QList<qint32> persons;
    C.StartTransaction();
    TDbQuery person(C, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) VALUES (:f, 'Anna', :n, :p, 'PL', 1)"));
    TDbQuery contract(C, QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, "
                                        "stanowisko, etat_licznik, etat_mianownik, sposob_wynagrodzenia, wynagrodzenie, stawka_godzinowa, koszty, wersja) "
                                        "VALUES (:f, :o, :n, 3, :d, :d, 'Specjalista', 1, 1, 1, :w, 0, 1, 0)"));
    for (int i = 0; i < AEmployees; ++i) {
        SetParamInt(person, QStringLiteral("f"), ACompany);
        SetParamText(person, QStringLiteral("n"), QStringLiteral("Nazwisko%1").arg(i + 1));
        SetParamText(person, QStringLiteral("p"), QStringLiteral("%1").arg(85031500000LL + i, 11, 10, QLatin1Char('0')));
        person.ExecSQL();
        persons << qint32(C.LastInsertId());
        const TDateTime start = AStart(i);
        SetParamInt(contract, QStringLiteral("f"), ACompany);
        SetParamInt(contract, QStringLiteral("o"), persons.last());
        SetParamText(contract, QStringLiteral("n"), QStringLiteral("UP/%1/%2").arg(i + 1).arg(ToQDate(start).year()));
        SetParamDate(contract, QStringLiteral("d"), start);
        SetParamCurrency(contract, QStringLiteral("w"), ASalary(i));
        contract.ExecSQL();
    }
    C.Commit();
    return persons;
}

// The store's company's AEmployees employees, started day by day from 1 January 2015, the first of them the
// one the bench gives a history; its person and its contract.
struct TBenchHistoryEmployee {
    qint32 Person = 0;
    qint32 Contract = 0;
};
inline TBenchHistoryEmployee AddBenchHistoryEmployees(TPayrollBenchStore& AStore, int AEmployees)
{
    TBenchHistoryEmployee e;
    e.Person = AddBenchEmployees(AStore.Connection, AStore.Company, AEmployees, [](int) { return Currency::FromInt(6000); },
                                 [](int i) { return EncodeDate(2015, 1, 1) + (i % 3000); })
                   .first();
    e.Contract = AStore.Payroll.GetContracts(AStore.Company, e.Person).first().Id;
    return e;
}

// ACount absences of the person from Monday 5 January 2015 on, one every AStepDays: two-day sickness and
// one-day unpaid leave in turn; in one transaction.
inline void AddBenchAbsences(TDbConnection& C, int ACompany, qint32 APerson, int ACount, double AStepDays)
{
    C.StartTransaction();
    TDbQuery absence(C, QStringLiteral("INSERT INTO nieobecnosc (id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, podstawa, urlop_rodzaj, "
                                       "inne_tytuly, zasilek_inne_tytuly, wersja, poprzedni_program) VALUES (:f, :o, :r, :od, :do, 0, 0, 0, 0, 0, 0)"));
    const TDateTime firstMonday = EncodeDate(2015, 1, 5);
    for (int i = 0; i < ACount; ++i) {
        const bool sick = i % 2 == 0;
        const TDateTime day = DateOf(firstMonday + AStepDays * i);
        SetParamInt(absence, QStringLiteral("f"), ACompany);
        SetParamInt(absence, QStringLiteral("o"), APerson);
        SetParamInt(absence, QStringLiteral("r"), AbsenceKindToDb(sick ? TAbsenceKind::akSickness : TAbsenceKind::akUnpaidLeave));
        SetParamDate(absence, QStringLiteral("od"), day);
        SetParamDate(absence, QStringLiteral("do"), day + (sick ? 1 : 0));
        absence.ExecSQL();
    }
    C.Commit();
}

// AMonths approved lists from January of AFirstYear on, each with one item of the contract: the basic salary of
// 6 000 and an overtime supplement of 300 growing by one a month; in one transaction. The items' ids, in order.
inline QList<qint32> AddBenchApprovedMonths(TPayrollRepository& APayroll, TDbConnection& C, int ACompany, qint32 AContract, int AMonths,
                                            int AFirstYear = 2015)
{
    TEmploymentContract k;
    APayroll.FindContract(AContract, k);
    QList<qint32> items;
    C.StartTransaction();
    for (int m = 0; m < AMonths; ++m) {
        const int year = AFirstYear + m / 12, month = m % 12 + 1;
        TDbQuery list(C, QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stopa_wypadkowa, stan, wersja) "
                                        "VALUES (:f, :n, :r, :m, :d, 1.67, 2, 0)"));
        SetParamInt(list, QStringLiteral("f"), ACompany);
        SetParamText(list, QStringLiteral("n"), QStringLiteral("LP/%1/%2").arg(month).arg(year));
        SetParamInt(list, QStringLiteral("r"), year);
        SetParamInt(list, QStringLiteral("m"), month);
        SetParamDate(list, QStringLiteral("d"), EncodeDate(year, month, 28));
        list.ExecSQL();
        TPayroll p;
        p.Id = qint32(C.LastInsertId());
        p.CompanyId = ACompany;
        p.Year = year;
        p.Month = month;
        TPayrollItem item = NewPayrollItem(p, k);
        item.WorkHours = Currency::FromInt(160);
        item.Components.first().Amount = Currency::FromInt(6000);
        item.Components << NewPayComponent(TPayComponentKind::pckOvertime, Currency::FromInt(300 + m));
        items << APayroll.InsertItem(item);
    }
    C.Commit();
    return items;
}

// The wall time of AWork in ms.
template <typename F>
double PayrollBenchMs(F AWork)
{
    QElapsedTimer t;
    t.start();
    AWork();
    return double(t.nsecsElapsed()) / 1e6;
}

// One figure beside the sqlite3 shell's and their ratio.
inline void PrintPayrollBenchRow(const char* AWhat, double AMs, double AShellMs)
{
    std::printf("%-36s %9.2f ms   sqlite3 %8.2f ms   ratio %7.1fx\n", AWhat, AMs, AShellMs, AShellMs > 0 ? AMs / AShellMs : 0.0);
}
