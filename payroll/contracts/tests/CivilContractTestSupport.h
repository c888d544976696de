/*
 * Gives GoogleTest a fixture that is built anew for each test, so rows put in by one test do not
 * reach the next. Its members are built in the order they are declared: the administrator and the
 * migration steps come before the database, the company is a row in it, and the store works on the
 * same connection as the helpers. The ids pass from helper to helper: AddPerson gives the one
 * AddStatement and AddContract need, AddContract the one for AddBill, and AddBill the one for
 * AddDeduction.
 */
#pragma once
// The civil-contract tests' store: a temporary database with module "Umowy", one company, an administrator
// signed in, and rows put in with plain SQL so that the readers are tested against what is stored, not
// against the writers.

#include "payroll/contracts/uCivilContractRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

inline TDateTime Day(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// The registration sits in a constructor so that it can take its place among the fixture's
// members: Steps stands above Db and so runs before the database is built.
struct TCivilContractSteps {
    TCivilContractSteps() { RegisterCivilContractMigrations(); }
};

class CivilContractStoreTest : public ::testing::Test {
protected:
    TSignedInAdmin Admin;
    TCivilContractSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TCivilContractRepository Store{&Db.Connection()};

    void Exec(const QString& ASql) { Db.Connection().ExecSQL(ASql); }
    // The largest id is that of the row just inserted as long as ids grow and nothing else inserts
    // in between, so call it right after the INSERT.
    int LastId(const char* ATable)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT MAX(id) FROM ") + QString::fromLatin1(ATable));
        q.Open();
        return q.Fields(0).AsInteger();
    }
    int AddPerson(const QString& ALastName, const QString& AFirstName, const QString& APesel, int ACompany = 0, bool AActive = true)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju, aktywny) "
                                                   "VALUES (:f, :i, :n, :p, 'PL', :a)"));
        // A default argument cannot name a non-static member, so 0 stands for the fixture's
        // Company.
        SetParamInt(q, QStringLiteral("f"), ACompany ? ACompany : Company);
        SetParamText(q, QStringLiteral("i"), AFirstName);
        SetParamText(q, QStringLiteral("n"), ALastName);
        SetParamText(q, QStringLiteral("p"), APesel);
        SetParamInt(q, QStringLiteral("a"), AActive ? 1 : 0);
        q.ExecSQL();
        return LastId("umowa_wykonawca");
    }
    int AddStatement(int APerson, TDateTime AFrom, int APit2 = 0)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO umowa_oswiadczenie (id_umowa_wykonawca, obowiazuje_od, pit2) "
                                                   "VALUES (:o, :od, :pit2)"));
        SetParamInt(q, QStringLiteral("o"), APerson);
        SetParamDate(q, QStringLiteral("od"), AFrom);
        SetParamInt(q, QStringLiteral("pit2"), APit2);
        q.ExecSQL();
        return LastId("umowa_oswiadczenie");
    }
    int AddContract(int APerson, const QString& ANumber, TDateTime AConcluded, int ACompany = 0)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, "
                                                   "data_rozpoczecia, przedmiot, sposob_wynagrodzenia, kwota) "
                                                   "VALUES (:f, :o, 1, :n, :d, :d, 'Prace porządkowe', 1, 2500)"));
        SetParamInt(q, QStringLiteral("f"), ACompany ? ACompany : Company);
        SetParamInt(q, QStringLiteral("o"), APerson);
        SetParamText(q, QStringLiteral("n"), ANumber);
        // One value fills both :d places: the contract starts on the day it is concluded.
        SetParamDate(q, QStringLiteral("d"), AConcluded);
        q.ExecSQL();
        return LastId("umowa");
    }
    // Gross and net are fixed and no contribution column is filled, so a non-zero contribution
    // read later shows that the store has recalculated the bill. ADeductions becomes part of the
    // SQL text and has to be a number with a decimal point.
    int AddBill(int AContract, int APerson, const QString& ANumber, TDateTime APaid, const QString& ADeductions = QStringLiteral("0"))
    {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, "
                                                   "data_wyplaty, brutto, do_wyplaty, potracenia) "
                                                   "VALUES (:f, :u, :o, :n, :d, 2500, 1805.83, ")
                                        + ADeductions + u')');
        SetParamInt(q, QStringLiteral("f"), Company);
        SetParamInt(q, QStringLiteral("u"), AContract);
        SetParamInt(q, QStringLiteral("o"), APerson);
        SetParamText(q, QStringLiteral("n"), ANumber);
        SetParamDate(q, QStringLiteral("d"), APaid);
        q.ExecSQL();
        return LastId("umowa_rachunek");
    }
    // Adds the line alone; the bill's own total stays what AddBill was given in ADeductions, so a
    // test that needs both to agree passes the sum there.
    void AddDeduction(int ABill, int ATitle, const QString& AAmount, const QString& AText)
    {
        Exec(QStringLiteral("INSERT INTO umowa_rachunek_potracenie (id_umowa_rachunek, id_potracenie, rodzaj, kwota, opis) "
                            "VALUES (%1, %2, 1, %3, '%4')")
                 .arg(ABill)
                 .arg(ATitle)
                 .arg(AAmount, AText));
    }
};
