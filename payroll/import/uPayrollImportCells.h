#pragma once
// The cell readers of the table runs: an empty cell leaves the target as it is, a cell that does not parse
// adds its message to the row's errors.

#include "payroll/import/uPayrollImport.h"
#include "payroll/import/uPayrollImportValues.h"

#include <QString>
#include <QStringList>

struct TImportCells {
    TImportCells(const TRowValues& AValues, int ARow) : Values(AValues), Row(ARow) {}

    QString Text(const char* AKey) const { return Values.Value(Row, QString::fromLatin1(AKey)); }
    bool Has(const char* AKey) const { return !Text(AKey).isEmpty(); }
    QString Caption(const char* AKey) const { return Values.Caption(QString::fromLatin1(AKey)); }

    void Amount(const char* AKey, Currency& ATarget) { Parse<Currency>(AKey, ATarget, &TPayrollImportValues::TryAmount, "kwotą"); }
    template <class TInt>
    void Integer(const char* AKey, TInt& ATarget)
    {
        Parse<int>(AKey, ATarget, &TPayrollImportValues::TryInteger, "liczbą");
    }
    void Date(const char* AKey, TDateTime& ATarget) { Parse<TDateTime>(AKey, ATarget, &TPayrollImportValues::TryDate, "datą"); }

    // The stored person of the row's PESEL among APersons into Found, with the row's PESEL and the name its lines
    // carry; false, with the row's error line added to ALines, when there is none.
    bool FindPerson(const TContractPersons& APersons, const TPersonsByPesel& AByPesel, TPayrollImportLines& ALines)
    {
        Pesel = DigitsOnly(Text("pesel"));
        Name = (Text("nazwisko") + u' ' + Text("imie")).trimmed();
        const int p = AByPesel.IndexOf(Pesel);
        if (p < 0) {
            ALines << Line(piaError, Pesel.isEmpty() ? QStringLiteral("Brak PESEL-u.")
                                                     : QStringLiteral("Brak pracownika z tym PESEL-em w kartotece (najpierw import pracowników)."));
            return false;
        }
        Name = APersons[p].LastFirstName();
        Found = &APersons[p];
        return true;
    }
    // A line of the row, with its number in the file, name and PESEL.
    TPayrollImportLine Line(TPayrollImportAction AAction, const QString& AText) const
    {
        return MakeImportLine(Values.FileRow(Row), Name, Pesel, AAction, AText);
    }

    const TRowValues& Values;
    int Row;
    QStringList Errors;
    const TContractPerson* Found = nullptr;
    QString Pesel;
    QString Name;

    // ARow(cells, person) for each row of the table whose PESEL finds a stored person among APersons; a row
    // that finds none gets its error line in ALines.
    template <class F>
    static void ForEachPersonRow(const TRowValues& AValues, int ARowCount, const TContractPersons& APersons,
                                 const TPersonsByPesel& AByPesel, TPayrollImportLines& ALines, F ARow)
    {
        for (int r = 0; r < ARowCount; ++r) {
            TImportCells cells(AValues, r);
            if (cells.FindPerson(APersons, AByPesel, ALines))
                ARow(cells, *cells.Found);
        }
    }

private:
    template <class TValue, class TTarget>
    void Parse(const char* AKey, TTarget& ATarget, bool (*ATry)(const QString&, TValue&), const char* AWhat)
    {
        const QString t = Text(AKey);
        TValue v{};
        if (t.isEmpty())
            return;
        if (ATry(t, v))
            ATarget = v;
        else
            Errors << QStringLiteral("%1: „%2” nie jest %3.").arg(Caption(AKey), t, QString::fromUtf8(AWhat));
    }
};
