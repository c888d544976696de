/*
 * Writes contracts, changes of terms, mandates and payroll lists into the test store with plain
 * SQL, going past the repository's own checks. Each helper hands back what the next step needs:
 * the id of the new row, or the record read through the repository. The usual path is a contract,
 * then a list, then ItemOn, which reads the contract back and stores an item joining the two. The
 * helpers share the fixture's connection, repository and company.
 */
#pragma once
// Rows of contracts, changes of terms and payroll lists written straight into the test store, for the
// tests of what reads them before the writes of their own exist in a test.

#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "platform/data/DbQuery.h"

class TPayrollRowsTest : public TPayrollStoreTest {
protected:
    // The defaults give a full-time contract of 5 000 a month. Initialised as an aggregate, fields
    // are given in order up to the one that differs: {number, start, {}, 2, "30"} is an open-ended
    // contract at 30 an hour.
    struct TRow {
        QString Number;
        QString Start;         // "yyyy-mm-dd"
        QString End = {};      // empty: open-ended
        int PayKind = 1;
        QString Salary = QStringLiteral("5000");
        int Numerator = 1, Denominator = 1;
    };

    // ACompany 0 stands for the fixture's company. The person is not checked against the company
    // here, so a contract for someone of a second company must be given that company's id.
    qint32 AddContract(qint32 APerson, const TRow& ARow, qint32 ACompany = 0)
    {
        // The one value of :od serves as the date of conclusion, start, creation and last change.
        TDbQuery q(Db.Connection(),
                   QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, "
                                  "data_rozpoczecia, data_zakonczenia, stanowisko, etat_licznik, etat_mianownik, "
                                  "sposob_wynagrodzenia, wynagrodzenie, stawka_godzinowa, koszty, utworzyl, data_utworzenia, "
                                  "zmienil, data_modyfikacji, wersja) VALUES (:firma, :osoba, :numer, 3, :od, :od, :do, "
                                  "'Księgowa', :licznik, :mianownik, :sposob, :wyn, :stawka, 1, 'anna', :od, 'anna', :od, 0)"));
        q.ParamByName(QStringLiteral("firma")).SetAsInteger(ACompany ? ACompany : Company);
        q.ParamByName(QStringLiteral("osoba")).SetAsInteger(APerson);
        q.ParamByName(QStringLiteral("numer")).SetAsString(ARow.Number);
        q.ParamByName(QStringLiteral("od")).SetAsString(ARow.Start + QStringLiteral(" 00:00:00.000"));
        // An open end has to be NULL in the store, not an empty text.
        if (ARow.End.isEmpty())
            q.ParamByName(QStringLiteral("do")).Clear();
        else
            q.ParamByName(QStringLiteral("do")).SetAsString(ARow.End + QStringLiteral(" 00:00:00.000"));
        q.ParamByName(QStringLiteral("licznik")).SetAsInteger(ARow.Numerator);
        q.ParamByName(QStringLiteral("mianownik")).SetAsInteger(ARow.Denominator);
        q.ParamByName(QStringLiteral("sposob")).SetAsInteger(ARow.PayKind);
        // The amount goes to the column of its pay kind and the other gets 0: kind 2 with "30"
        // stores a monthly pay of 0 and an hourly rate of 30.
        q.ParamByName(QStringLiteral("wyn")).SetAsCurrency(ARow.PayKind == 1 ? Currency::FromString(ARow.Salary) : Currency());
        q.ParamByName(QStringLiteral("stawka")).SetAsCurrency(ARow.PayKind == 2 ? Currency::FromString(ARow.Salary) : Currency());
        q.ExecSQL();
        // The highest id is that of the row just inserted, provided ids grow and nothing else
        // writes to the table in between.
        return Scalar(QStringLiteral("SELECT MAX(id) FROM umowa_o_prace")).toInt();
    }

    qint32 AddChange(qint32 AContract, const QString& AFrom, const QString& ASalary, const QString& APosition = QStringLiteral("Główna księgowa"))
    {
        // The values are pasted into the SQL text, so an apostrophe in the position would break
        // the statement and the salary must be a bare number with a dot. The change is full time
        // with an hourly rate of 0 whatever the contract says; a test that wants other terms
        // updates the row afterwards.
        Exec(QStringLiteral("INSERT INTO umowa_o_prace_zmiana (id_umowa_o_prace, obowiazuje_od, stanowisko, etat_licznik, "
                            "etat_mianownik, wynagrodzenie, stawka_godzinowa, utworzyl, data_utworzenia) VALUES "
                            "(%1, '%2 00:00:00.000', '%3', 1, 1, %4, 0, 'anna', '%2 00:00:00.000')")
                 .arg(AContract)
                 .arg(AFrom, APosition, ASalary));
        return Scalar(QStringLiteral("SELECT MAX(id) FROM umowa_o_prace_zmiana")).toInt();
    }

    TEmploymentContract Contract(qint32 AId)
    {
        TEmploymentContract c;
        // EXPECT because ASSERT needs a function returning void: a missing contract fails the
        // test, yet the caller still goes on with c.
        EXPECT_TRUE(Repo.FindContract(AId, c)) << AId;
        return c;
    }

    // An item of the contract on the list as a new one is made, stored before any calculation.
    qint32 ItemOn(qint32 APayroll, qint32 AContract)
    {
        TPayroll list;
        list.Id = APayroll;
        list.CompanyId = Company;
        return Repo.InsertItem(NewPayrollItem(list, Contract(AContract)));
    }

    // A mandate of 1 000,00 a month of the person from AStart ("yyyy-mm-dd"), as the register reads it.
    TCivilContract AddMandate(qint32 APerson, const QString& ANumber, const QString& AStart, const QString& ASubject)
    {
        Exec(QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, "
                            "przedmiot, sposob_wynagrodzenia, kwota) VALUES (%1, %2, 1, '%3', '%4 00:00:00.000', "
                            "'%4 00:00:00.000', '%5', 1, 1000)")
                 .arg(Company)
                 .arg(APerson)
                 .arg(ANumber, AStart, ASubject));
        TCivilContract mandate;
        EXPECT_TRUE(Repo.Persons().FindContract(Scalar(QStringLiteral("SELECT MAX(id) FROM umowa")).toInt(), mandate));
        return mandate;
    }

    // A payroll list of the company; AStatus 1 draft, 2 approved.
    qint32 AddPayroll(const QString& ANumber, int AYear, int AMonth, const QString& APaid, int AStatus = 1, qint32 ACompany = 0)
    {
        // The accident rate of 1.67 is the same for every list made here, so expected figures can
        // be worked out by hand.
        Exec(QStringLiteral("INSERT INTO lista_plac (id_firma, numer, rok, miesiac, data_wyplaty, stopa_wypadkowa, stan, wersja) "
                            "VALUES (%1, '%2', %3, %4, '%5 00:00:00.000', 1.67, %6, 0)")
                 .arg(ACompany ? ACompany : Company)
                 .arg(ANumber)
                 .arg(AYear)
                 .arg(AMonth)
                 .arg(APaid)
                 .arg(AStatus));
        return Scalar(QStringLiteral("SELECT MAX(id) FROM lista_plac")).toInt();
    }
};
