#pragma once
// The payroll tests' store: a temporary SQLite database with modules "Umowy" and "Place" (the storage's and
// the additions' steps), one company, persons with their statements, the statutory rates of 2025 and a
// session user with chosen rights.
//
//   class MyPayrollTest : public TPayrollStoreTest {};
//   TEST_F(MyPayrollTest, Saves) { const qint32 person = AddPerson(u"Nowak"_s, u"Anna"_s); ... }

#include "payroll/storage/uPayrollRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "platform/rtl/DateTime.h"
#include "db/testing/TestDatabase.h"
#include "db/uSessionUser.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// Registers "Umowy", the storage's and the additions' steps (each once per process).
bool RegisterPayrollTestMigrations();

// The statutory values by their indicator codes (PayrollRateIndicators), those of 2025 unless a test
// changes them; every day gets the same values, except a value a test sets from a day on (ValueFrom).
class TFixedPayrollRates : public IPayrollRatesProvider {
public:
    TFixedPayrollRates();
    QMap<QString, Currency> Values;
    void ValueFrom(const QString& ACode, TDateTime AFrom, Currency AValue) { FDated[ACode].insert(DateOf(AFrom), AValue); }
    TPayrollRates RatesOn(TDateTime ADate) override;

private:
    QMap<QString, QMap<TDateTime, Currency>> FDated;
};

// The bills' rates: the payroll's statutory values of the day and 20 % costs.
class TFixedContractRates : public IContractRatesProvider {
public:
    explicit TFixedContractRates(std::shared_ptr<TFixedPayrollRates> APayroll) : FPayroll(std::move(APayroll)) {}
    TContractRates RatesOn(TDateTime ADay) override;

private:
    std::shared_ptr<TFixedPayrollRates> FPayroll;
};

// A person of the company with one statement valid from 1 January 2025; without a PESEL the first of the
// series AddPerson counts through.
qint32 AddPayrollTestPerson(TDbConnection& AConnection, qint32 ACompany, const QString& ALastName, const QString& AFirstName,
                           const QString& APesel = {});

class TPayrollStoreTest : public ::testing::Test {
protected:
    TPayrollStoreTest();

    // An administrator is signed in; a test signs in someone with exactly these rights ("FUNCTION:right").
    void SignInWith(const QStringList& AGranted);

    // A person of the company (or of ACompany) with one statement valid from 1 January 2025; without a PESEL
    // the next valid one of a series.
    qint32 AddPerson(const QString& ALastName, const QString& AFirstName, qint32 ACompany = 0, const QString& APesel = {});
    QString Scalar(const QString& ASql);
    void Exec(const QString& ASql);

    bool Registered = RegisterPayrollTestMigrations();
    TSignedInAdmin Admin;
    TTestDatabase Db;
    qint32 Company = Db.AddCompany();
    std::shared_ptr<TFixedPayrollRates> Rates = std::make_shared<TFixedPayrollRates>();
    TPayrollRepository Repo{&Db.Connection(), Rates, {}};

private:
    std::optional<TSessionUserScope> FUser;
    int FPersons = 0;
};
