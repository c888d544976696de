/*
 * Supplies the starting data of the payroll tests: registered schema steps, fixed rates, the
 * signed-in user and persons with a statement. The contract rates are derived from the payroll
 * rates, so a value a test changes there reaches both. Persons go in by plain SQL rather than
 * through the repository under test, and small helpers run a statement or read a single value
 * back.
 */
#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/storage/uPayrollSchema.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"

// Returns a value so that a field initialiser can call it: the fixture declares that field ahead
// of its database, and so the steps are registered before the database is built.
bool RegisterPayrollTestMigrations()
{
    RegisterCivilContractMigrations();
    RegisterPayrollMigrations();
    RegisterPayrollAdditionsMigrations();
    return true;
}

TFixedPayrollRates::TFixedPayrollRates()
{
    const struct {
        const char* Code;
        const char* Value;
    } values2025[] = {
        {"ZUS_EMERYTALNA_PLATNIK", "9.76"}, {"ZUS_EMERYTALNA_UBEZPIECZONY", "9.76"}, {"ZUS_RENTOWA_PLATNIK", "6.5"},
        {"ZUS_RENTOWA_UBEZPIECZONY", "1.5"}, {"ZUS_CHOROBOWA", "2.45"}, {"ZUS_WYPADKOWA", "1.67"}, {"ZUS_FP_FS", "2.45"},
        {"ZUS_FGSP", "0.1"}, {"ZUS_ZDROWOTNA", "9"}, {"MINIMALNE_WYNAGRODZENIE", "4666"}, {"MINIMALNA_STAWKA_GODZINOWA", "30.50"},
        {"ZUS_LIMIT_ROCZNY", "260190"}, {"PIT_SKALA_STAWKA_1", "12"}, {"PIT_SKALA_STAWKA_2", "32"}, {"PIT_SKALA_PROG", "120000"},
        {"PIT_KWOTA_ZMNIEJSZAJACA", "3600"}, {"KUP_PRACA", "250"}, {"KUP_PRACA_PODWYZSZONE", "300"}, {"KUP_PRAWA_AUTORSKIE", "50"},
        {"KUP_PRAWA_AUTORSKIE_LIMIT", "120000"}, {"PIT_ULGI_LIMIT", "85528"}, {"ZASILEK_KWOTA_WOLNA_ALIMENTY", "500"},
        {"ZASILEK_KWOTA_WOLNA_EGZEKUCJA", "1000"}, {"ZUS_FEP", "1.5"}, {"KUP_PRACA_ROCZNY_MAKS", "4500"},
        {"KUP_PRACA_PODWYZSZONE_ROCZNY_MAKS", "5400"}, {"ZUS_ZDROWOTNA_PODSTAWA_WYCHOWAWCZY", "620"},
    };
    for (const auto& v : values2025)
        Values.insert(QString::fromLatin1(v.Code), Currency::FromString(QString::fromLatin1(v.Value)));
}

// Walks the indicator table and writes through its member pointers, so a code missing from Values
// leaves its field at zero. Only the day counts, as the time is cut off first.
TPayrollRates TFixedPayrollRates::RatesOn(TDateTime ADate)
{
    TPayrollRates r;
    r.Date = DateOf(ADate);
    for (const TPayrollRateIndicator& indicator : PayrollRateIndicators()) {
        const QString code = QString::fromLatin1(indicator.Code);
        r.*indicator.Field = Values.value(code);
        const auto dated = FDated.constFind(code);
        if (dated == FDated.cend())
            continue;
        // The map is sorted by day, so the last value not later than the date wins. With values
        // from 1 March and 1 July, 1 May gets the March one and 1 February keeps the undated one.
        for (auto it = dated->cbegin(); it != dated->cend() && it.key() <= r.Date; ++it)
            r.*indicator.Field = it.value();
    }
    return r;
}

TContractRates TFixedContractRates::RatesOn(TDateTime ADay)
{
    TContractRates r;
    // Assigns just the base part that both rate types share; the cost percentage belongs to the
    // contracts and is set separately.
    static_cast<TPayoutRates&>(r) = FPayroll->RatesOn(ADay);
    r.StandardCostPercent = Currency::FromInt(20);
    return r;
}

TPayrollStoreTest::TPayrollStoreTest() = default;

void TPayrollStoreTest::SignInWith(const QStringList& AGranted)
{
    // Ends the former user's scope before the next one begins.
    FUser.reset();
    FUser.emplace(std::make_shared<TFixedSessionUser>(QStringLiteral("kadrowa"), AGranted));
}

namespace {

// Born 15 March 1985, the serial part counting up, with its check digit.
QString SeriesPesel(int ANumber)
{
    // Four digits hold as long as ANumber stays within 0 to 8999; one more would lengthen the
    // number.
    const QString digits = QStringLiteral("850315%1").arg(1000 + ANumber, 4, 10, QLatin1Char('0'));
    static const int weights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += digits[i].digitValue() * weights[i];
    // For ANumber 1 the weighted sum is 76, so the digit is 10 − 6 = 4. The outer remainder turns
    // a 10 into 0 when the sum ends in 0.
    return digits + QString::number((10 - sum % 10) % 10);
}

} // namespace

qint32 AddPayrollTestPerson(TDbConnection& AConnection, qint32 ACompany, const QString& ALastName, const QString& AFirstName,
                           const QString& APesel)
{
    TDbQuery person(AConnection, QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) "
                                                "VALUES (:firma, :imie, :nazwisko, :pesel, 'PL', 1)"));
    SetParamText(person, QStringLiteral("pesel"), APesel.isEmpty() ? SeriesPesel(1) : APesel);
    SetParamInt(person, QStringLiteral("firma"), ACompany);
    SetParamText(person, QStringLiteral("imie"), AFirstName);
    SetParamText(person, QStringLiteral("nazwisko"), ALastName);
    person.ExecSQL();
    // The largest id is the new one as long as ids grow and nobody else inserts in between.
    TDbQuery last(AConnection, QStringLiteral("SELECT MAX(id) FROM umowa_wykonawca"));
    last.Open();
    const qint32 id = last.Fields(0).AsInteger();
    TDbQuery statement(AConnection, QStringLiteral("INSERT INTO umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od) VALUES (:osoba, :od)"));
    SetParamInt(statement, QStringLiteral("osoba"), id);
    SetParamDate(statement, QStringLiteral("od"), EncodeDate(2025, 1, 1));
    statement.ExecSQL();
    return id;
}

qint32 TPayrollStoreTest::AddPerson(const QString& ALastName, const QString& AFirstName, qint32 ACompany, const QString& APesel)
{
    // The counter moves only when no PESEL is given. The series number is chosen here, since the
    // called function would give each such person the first one.
    return AddPayrollTestPerson(Db.Connection(), ACompany ? ACompany : Company, ALastName, AFirstName,
                                APesel.isEmpty() ? SeriesPesel(++FPersons) : APesel);
}

QString TPayrollStoreTest::Scalar(const QString& ASql)
{
    TDbQuery q(Db.Connection(), ASql);
    q.Open();
    // No row gives a null string, so a caller comparing with text sees a mismatch rather than an
    // error.
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

void TPayrollStoreTest::Exec(const QString& ASql)
{
    Db.Connection().ExecSQL(ASql);
}
