/*
 * Prepares a company's business trips in a temporary database and fills them in bulk. Constructing
 * the book opens the file, makes the tables and leaves a repository bound to the open connection;
 * the fill then writes trips, costs and advances past that repository, with totals worked out
 * beforehand. The column list at the end serves statements run outside the repository, so that
 * they read the same columns.
 */
#pragma once
// A company's business trips for the benchmarks: the book, many trips with their costs and advances written
// straight into the tables, and the trip columns as the repository reads them.

#include "bench/BenchAdmin.h"
#include "bench/BenchBook.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "trips/uBusinessTripRepository.h"
#include "trips/uBusinessTripSchema.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A new book on a private file with the trips' tables made, the bench's administrator signed in.
struct TTripBenchBook {
    // The members below are already built when this body runs, so the file path and the connection
    // exist. The migrations are registered before the book is opened, and the tables are made
    // last, through the repository on the open connection.
    TTripBenchBook()
    {
        RegisterBusinessTripMigrations();
        SignInBenchAdmin();
        Company = OpenBenchBook(Connection, File);
        Repository = std::make_unique<TBusinessTripRepository>(&Connection);
        Repository->CreateSchema();
    }

    // The order of the members matters. File is computed from Dir, so Dir comes first; destruction
    // runs backwards, so the repository goes before the connection it points to, and the directory
    // is removed last.
    QTemporaryDir Dir;
    QString File = Dir.filePath(QStringLiteral("delegacje.db"));
    TDbConnection Connection{QStringLiteral("SQLite")};
    int Company = 0;
    std::unique_ptr<TBusinessTripRepository> Repository;
};

// ATrips trips spread evenly over AYears years from AFirstYear on, each with a ticket, a lodging bill and a lump
// sum, and a PLN advance.
inline void FillTripBook(TDbConnection& C, int ACompanyId, int ATrips, int AFirstYear = 2023, int AYears = 4)
{
    // One transaction for the whole fill; a commit for each row would make large books very slow.
    C.StartTransaction();
    // This insert hands back the new id, which the costs and the advance need. The other two pass
    // false and are run with ExecSQL.
    TDbQuery trip(C, DbInsertSql(C, QStringLiteral("podroz_sluzbowa"),
                                 DbColumnList(QStringLiteral("id_firma, numer, rok, numer_w_roku, rodzaj_osoby, id_osoby, osoba, cel, miejsce, "
                                                             "wyjazd, powrot, razem, saldo, utworzyl, data_utworzenia")),
                                 true));
    TDbQuery cost(C, DbInsertSql(C, QStringLiteral("podroz_koszt"),
                                 DbColumnList(QStringLiteral("id_podroz_sluzbowa, rodzaj, opis, waluta, kwota, ilosc, kolejnosc")), false));
    TDbQuery advance(C, DbInsertSql(C, QStringLiteral("podroz_zaliczka"),
                                    DbColumnList(QStringLiteral("id_podroz_sluzbowa, data, kwota, waluta, forma, kurs")), false));
    // Rounded up, so that the year never passes the last one: 10 trips over 4 years give 3, 3, 3
    // and 1. With no trips it is 0, but then the loop that divides by it does not run.
    const int perYear = (ATrips + AYears - 1) / AYears;
    for (int i = 0; i < ATrips; ++i) {
        const int year = AFirstYear + i / perYear;
        const int number = i % perYear + 1;
        // The day offset stays within 0 to 359, so the departure never leaves its year. Number 1
        // leaves on 8 January at 06:00, as 0.25 is a quarter of a day.
        const TDateTime departure = EncodeDate(year, 1, 1) + (number * 7 % 360) + 0.25;
        SetParamInt(trip, QStringLiteral("id_firma"), ACompanyId);
        SetParamText(trip, QStringLiteral("numer"), QStringLiteral("DS/%1/%2").arg(number).arg(year));
        SetParamInt(trip, QStringLiteral("rok"), year);
        SetParamInt(trip, QStringLiteral("numer_w_roku"), number);
        SetParamInt(trip, QStringLiteral("rodzaj_osoby"), 1);
        // The trips go round 300 people, and the id and the name use the same formula so that they
        // agree.
        SetParamInt(trip, QStringLiteral("id_osoby"), 1 + i % 300);
        SetParamText(trip, QStringLiteral("osoba"), QStringLiteral("Pracownik %1").arg(1 + i % 300));
        SetParamText(trip, QStringLiteral("cel"), QStringLiteral("Spotkanie z klientem"));
        SetParamText(trip, QStringLiteral("miejsce"), QStringLiteral("Kraków"));
        SetParamDateTime(trip, QStringLiteral("wyjazd"), departure);
        // A day and a half later: away at 06:00, back at 18:00 the next day.
        SetParamDateTime(trip, QStringLiteral("powrot"), departure + 1.5);
        // The totals are constants because nothing settles these trips. They have to follow the
        // amounts below: 120 + 320 + 72 = 512, and less the advance of 300 that leaves 212.
        SetParamCurrency(trip, QStringLiteral("razem"), Currency::FromInt(512));
        SetParamCurrency(trip, QStringLiteral("saldo"), Currency::FromInt(212));
        SetParamText(trip, QStringLiteral("utworzyl"), QStringLiteral("bench"));
        SetParamDateTime(trip, QStringLiteral("data_utworzenia"), departure - 3);
        // Runs the insert and returns the trip's id, which must be known before its costs and
        // advance are written.
        const qint32 id = DbExecInsertReturningId(trip);
        const struct {
            int Kind;
            const char* Text;
            int Amount;
        } costs[] = {{1, "Bilet PKP", 120}, {3, "Hotel", 320}, {7, "Parking", 72}};
        for (int k = 0; k < 3; ++k) {
            SetParamInt(cost, QStringLiteral("id_podroz_sluzbowa"), id);
            SetParamInt(cost, QStringLiteral("rodzaj"), costs[k].Kind);
            SetParamText(cost, QStringLiteral("opis"), QString::fromUtf8(costs[k].Text));
            SetParamText(cost, QStringLiteral("waluta"), QStringLiteral("PLN"));
            SetParamCurrency(cost, QStringLiteral("kwota"), Currency::FromInt(costs[k].Amount));
            // Only the lodging bill, at index 1, carries a quantity.
            SetParamCurrency(cost, QStringLiteral("ilosc"), Currency::FromInt(k == 1 ? 1 : 0));
            SetParamInt(cost, QStringLiteral("kolejnosc"), k + 1);
            cost.ExecSQL();
        }
        SetParamInt(advance, QStringLiteral("id_podroz_sluzbowa"), id);
        // DateOf drops the time of day, so the advance is dated two whole days before the
        // departure: 6 January for a trip of 8 January.
        SetParamDateTime(advance, QStringLiteral("data"), DateOf(departure) - 2);
        SetParamCurrency(advance, QStringLiteral("kwota"), Currency::FromInt(300));
        SetParamText(advance, QStringLiteral("waluta"), QStringLiteral("PLN"));
        SetParamInt(advance, QStringLiteral("forma"), 1);
        SetParamFloat(advance, QStringLiteral("kurs"), 1);
        advance.ExecSQL();
    }
    C.Commit();
}

// Put into SQL text through QString::arg, so it must stay free of percent signs. A column added to
// what the repository reads belongs here too, or the shell would read less than the repository
// does.
inline const char* const TripColumnsSql =
    "id, id_firma, numer, rok, numer_w_roku, rodzaj_osoby, id_osoby, osoba, stanowisko, cel, miejsce, miejsce_rozpoczecia, "
    "srodek_transportu, opis_transportu, data_polecenia, polecajacy, wyjazd, powrot, granica_powrot, ryczalt_dojazdy, zagraniczna, stan, "
    "data_rozliczenia, data_zatwierdzenia, zatwierdzil, sposob_wyplaty, wyplata_rok, wyplata_miesiac, data_wyplaty, dokument_wyplaty, "
    "id_dokument_wyplaty, dieta, noclegi, przejazdy, dojazdy, inne, razem, zaliczki, saldo, zwolnione, nadwyzka, koszt_podatkowy, "
    "rozliczenie_pelne, uwagi, rachunek, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja";
