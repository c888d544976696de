/*
 * Runs the bonus and jubilee part of the payroll schema against a real store, sending raw SQL so
 * that the database itself has to answer rather than a repository. The fixture adds two helpers:
 * one stores a bonus type and hands back its id, the other turns an exception from a statement
 * into true or false. The tests build on these to check how migration steps are recorded, how
 * nested registrations are undone, how older bonus types are converted, and which duplicates and
 * months the tables refuse.
 */
#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/additions/uPayrollAdditionsSchema.h"
#include "payroll/storage/uPayrollAdditionsLink.h"
#include "payroll/additions/uPayrollBonusRepository.h"

#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

namespace bonustest {

class BonusSchemaTest : public TPayrollStoreTest {
protected:
    // The statement's constraint refusal, false when it was stored.
    bool Refused(const QString& ASql)
    {
        // Every Exception counts as a refusal, whatever raised it, so a misspelt statement would
        // read as refused too. That is why the cases below first run a statement of the same shape
        // that has to succeed.
        try {
            Exec(ASql);
        } catch (const Exception&) {
            return true;
        }
        return false;
    }
    // Fills just three columns and leaves the others to the table's defaults, which is what the
    // conversion test needs from an older row. AReduced is written as a plain number, 1 or 0.
    QString TypeRow(const char* AName, int AReduced)
    {
        Exec(QStringLiteral("INSERT INTO premia_rodzaj (id_firma, nazwa, zmniejszana) VALUES (%1, '%2', %3)")
                 .arg(Company)
                 .arg(QString::fromLatin1(AName))
                 .arg(AReduced));
        // The highest id is taken as the row just inserted, which holds as long as ids grow and
        // nothing else inserts in between.
        return Scalar(QStringLiteral("SELECT MAX(id) FROM premia_rodzaj"));
    }
};

TEST_F(BonusSchemaTest, StepsAreRecordedOnceWithTheirDescriptions)
{
    // A count of exactly 1 shows two things at once: the step has run, and it was not recorded a
    // second time.
    for (const int step : {13, 14, 19, 21})
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Place' AND wersja = %1").arg(step)),
                  QStringLiteral("1"))
            << step;
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'Place' AND wersja = 13")),
              QStringLiteral("Pelvan i płace: premie (rodzaje i przyznane, okres premii w składniku listy płac)"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'Place' AND wersja = 21")),
              QStringLiteral("Pelvan i płace: premie od sprzedaży (progi, rejestr sprzedaży) i nieobecności w premiach"));
    EXPECT_TRUE(RegisterPayrollAdditionsMigrations());
}

TEST_F(BonusSchemaTest, UnregisteringEmptiesTheSlotsButKeepsTheSteps)
{
    // Counted before the two registrations below, so an equal count at the end shows that they
    // added no step again.
    const int steps = TDbMigrator::Global().Count();
    RegisterPayrollAdditions();
    RegisterPayrollAdditions();
    // Puts a known handler in the slot, so the checks depend on when the slots are emptied and not
    // on what the registration filled in. Two registrations need two unregistrations: the first
    // must leave the handler, the second must remove it.
    TPayrollAdditionsLink::Global().DeleteContractRows = [](TDbConnection&, qint32) {};
    UnregisterPayrollAdditions();
    EXPECT_TRUE(TPayrollAdditionsLink::Global().DeleteContractRows) << "the outer registration still holds the slots";
    UnregisterPayrollAdditions();
    EXPECT_FALSE(TPayrollAdditionsLink::Global().DeleteContractRows);
    EXPECT_EQ(TDbMigrator::Global().Count(), steps) << "registered once, kept after the unregistration";
}

TEST_F(BonusSchemaTest, OldTypesReducedForSicknessGetTheDefaultAbsenceKinds)
{
    // Three older rows: flag 1 with no absence kinds, flag 0, and flag 1 whose kinds are already
    // set by the UPDATE. The conversion may change the first alone; overwriting the third would
    // lose a user's choice.
    const QString reduced = TypeRow("A", 1), kept = TypeRow("B", 0), masked = TypeRow("C", 1);
    Exec(QStringLiteral("UPDATE premia_rodzaj SET nieobecnosci = 512, nieobecnosci_sposob = 2 WHERE id = ") + masked);
    ConvertBonusSicknessFlags(Db.Connection());
    // Joins the columns into one text with slashes, so that one query serves the three rows and
    // section() picks the fields each check is about.
    const auto row = [&](const QString& AId) {
        return Scalar(QStringLiteral("SELECT nieobecnosci || '/' || nieobecnosci_sposob || '/' || prog_wartosc || '/' || "
                                     "utrata_od_dni || '/' || limit_kwoty FROM premia_rodzaj WHERE id = ") + AId);
    };
    EXPECT_EQ(row(reduced).section(QLatin1Char('/'), 0, 3), QStringLiteral("65663/1/1/1"));
    EXPECT_EQ(row(kept).section(QLatin1Char('/'), 0, 1), QStringLiteral("0/1"));
    EXPECT_EQ(row(masked).section(QLatin1Char('/'), 0, 1), QStringLiteral("512/2"));
}

TEST_F(BonusSchemaTest, TheDatabaseRefusesDuplicatesAndBadMonths)
{
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const QString type = TypeRow("A", 1);
    // Each arg() fills the lowest placeholder left, so the company and the person go in here and
    // %3 stays open for the pay month of each case.
    const QString award = QStringLiteral("INSERT INTO nagroda_jubileuszowa (id_firma, id_umowa_wykonawca, lata, data_nabycia, "
                                         "rok_wyplaty, miesiac_wyplaty) VALUES (%1, %2, 20, '2025-03-01 00:00:00.000', 2025, %3)")
                              .arg(Company)
                              .arg(person);
    const QString step = QStringLiteral("INSERT INTO premia_rodzaj_prog (id_premia_rodzaj, od_kwoty, wartosc) VALUES (%1, 1000, %2)");
    const QString start = QStringLiteral("INSERT INTO pracownik_staz (id_firma, id_umowa_wykonawca) VALUES (%1, %2)").arg(Company).arg(person);
    const QString setting = QStringLiteral("INSERT INTO nagroda_jubileuszowa_ustawienia (id_firma) VALUES (%1)").arg(Company);
    const QString grant = QStringLiteral("INSERT INTO premia (id_firma, id_premia_rodzaj, id_umowa_wykonawca, za_okres_od, za_okres_do, "
                                         "rok_wyplaty, miesiac_wyplaty) VALUES (%1, %2, %3, '2025-01-01 00:00:00.000', "
                                         "'2025-01-31 00:00:00.000', 2025, %4)")
                              .arg(Company)
                              .arg(type)
                              .arg(person);
    // In the first case the two awards differ in month alone, 1 and 2, so the refusal must come
    // from the repeated 20 years. The last case swaps 20 for 25 and 30 years, so that neither row
    // collides with the award already stored and month 13 is left as the reason.
    const struct {
        const char* Name;
        QString First, Second;
    } cases[] = {
        {"second award for the same years", award.arg(1), award.arg(2)},
        {"second threshold of one amount", step.arg(type).arg(1), step.arg(type).arg(2)},
        {"second seniority start", start, start},
        {"second jubilee setting", setting, setting},
        {"bonus paid in month 13", grant.arg(12), grant.arg(13)},
        {"award paid in month 13", award.arg(1).replace(QStringLiteral("20,"), QStringLiteral("25,")),
         award.arg(13).replace(QStringLiteral("20,"), QStringLiteral("30,"))},
    };
    // The cases share one database and their rows stay, so a new case must not reuse the key of an
    // earlier one unless it means to be refused.
    for (const auto& c : cases) {
        EXPECT_FALSE(Refused(c.First)) << c.Name;
        EXPECT_TRUE(Refused(c.Second)) << c.Name;
    }
}

} // namespace bonustest
