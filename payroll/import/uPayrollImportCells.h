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

    void Amount(const char* AKey, Currency& ATarget)
    {
        const QString t = Text(AKey);
        Currency v;
        if (t.isEmpty())
            return;
        if (TPayrollImportValues::TryAmount(t, v))
            ATarget = v;
        else
            Errors << QStringLiteral("%1: „%2” nie jest kwotą.").arg(Caption(AKey), t);
    }
    template <class TInt>
    void Integer(const char* AKey, TInt& ATarget)
    {
        const QString t = Text(AKey);
        int v = 0;
        if (t.isEmpty())
            return;
        if (TPayrollImportValues::TryInteger(t, v))
            ATarget = v;
        else
            Errors << QStringLiteral("%1: „%2” nie jest liczbą.").arg(Caption(AKey), t);
    }
    void Date(const char* AKey, TDateTime& ATarget)
    {
        const QString t = Text(AKey);
        TDateTime v = 0;
        if (t.isEmpty())
            return;
        if (TPayrollImportValues::TryDate(t, v))
            ATarget = v;
        else
            Errors << QStringLiteral("%1: „%2” nie jest datą.").arg(Caption(AKey), t);
    }

    // The stored person of the row's PESEL among APersons, with the row's PESEL and the name its lines carry;
    // nullptr, with the row's error line added to ALines, when there is none.
    const TContractPerson* Person(const TContractPersons& APersons, const TPersonsByPesel& AByPesel, QString& APesel, QString& AName,
                                  TPayrollImportLines& ALines) const
    {
        APesel = TPayrollImportValues::OnlyDigits(Text("pesel"));
        AName = (Text("nazwisko") + u' ' + Text("imie")).trimmed();
        const int p = AByPesel.IndexOf(APesel);
        if (p < 0) {
            ALines << MakeImportLine(Values.FileRow(Row), AName, APesel, piaError,
                                     APesel.isEmpty() ? QStringLiteral("Brak PESEL-u.")
                                                      : QStringLiteral("Brak pracownika z tym PESEL-em w kartotece (najpierw import pracowników)."));
            return nullptr;
        }
        AName = APersons[p].LastFirstName();
        return &APersons[p];
    }

    const TRowValues& Values;
    int Row;
    QStringList Errors;
};
