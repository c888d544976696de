/*
 * Puts four queries into one script whose output is thrown away, so that the shell's time goes to
 * reading rather than printing.
 */
#pragma once
// The statements the project list with totals runs, as the sqlite3 shell's reference script for a company.

#include <QString>

inline QString ProjectTotalsShellScript(int ACompanyId)
{
    // The one arg() puts the company into each %1. Tasks are read row by row, without a sum, while
    // billing lines and costs are summed by project in SQL.
    return QStringLiteral(
               ".output /dev/null\n"
               "SELECT * FROM projekt WHERE id_firma = %1 AND stan IN (1, 2) ORDER BY kod;\n"
               "SELECT z.id_projekt, z.termin, k.rodzaj, z.godziny_planowane, z.godziny_rzeczywiste, z.stawka_wewnetrzna "
               "FROM zadanie z INNER JOIN projekt_kolumna k ON k.id = z.id_projekt_kolumna INNER JOIN projekt p ON "
               "p.id = z.id_projekt WHERE p.id_firma = %1;\n"
               "SELECT z.id_projekt, SUM(rp.netto) FROM projekt_rozliczenie_pozycja rp INNER JOIN zadanie z ON "
               "z.id = rp.id_zadanie INNER JOIN projekt p ON p.id = z.id_projekt WHERE p.id_firma = %1 GROUP BY "
               "z.id_projekt;\n"
               "SELECT rk.id_projekt, SUM(rk.netto) FROM projekt_rozliczenie_koszt rk INNER JOIN projekt p ON "
               "p.id = rk.id_projekt WHERE p.id_firma = %1 GROUP BY rk.id_projekt;\n")
        .arg(ACompanyId);
}
