// The wage history of months before the program: one line per table row, a stored month updated by the
// cells given and every other value kept.

#include "payroll/import/uPayrollImport.h"
#include "payroll/import/uPayrollImportCells.h"
#include "payroll/import/uPayrollImportValues.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uWageHistory.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

// Turns the rows of a wage table into month records and reports each handled row as a line: a new
// month, an updated one or an error text. One batch object supplies the persons, their stored
// months and the checks. The PESELs of the whole file are matched first, the months of those
// persons are read together, and then the lambda takes the rows one by one. A row passes the
// month, the duplicate test, the cell values and MonthError, in that order, before SaveMonth. A
// refused row does not stop those after it, and with ASave false the lines are built without
// saving.
TPayrollImportResult TPayrollImporter::RunWages(const TPayrollTableFile& ATable, const TPayrollImportMapping& AMapping,
                                                const TPayrollImportSettings& ASettings, const QString& AUser, bool ASave)
{
    RequireImportRight(ASave);
    const TRowValues values = TRowValues::Create(pikWages, ATable, AMapping);
    // The persons, their stored months and what the months are checked against, read once for the file.
    TWageHistoryMonthBatch batch(FPayroll, ASettings.CompanyId);
    const TContractPersons& persons = batch.Persons();
    const TPersonsByPesel byPesel(persons);
    {
        // A first pass over the PESEL column, because ReadMonths takes the persons of the file
        // together and must run before Months is asked below. Rows with an unknown PESEL add
        // nothing here, and a person with several rows is listed several times.
        QList<qint32> inFile;
        for (int r = 0; r < ATable.RowCount(); ++r)
            if (const int p = byPesel.IndexOf(DigitsOnly(values.Value(r, QStringLiteral("pesel")))); p >= 0)
                inFile << persons[p].Id;
        batch.ReadMonths(inFile);
    }
    QHash<int, QString> labels; // of year × 100 + month
    QSet<qint64> seen;
    TPayrollImportResult result;
    TImportCells::ForEachPersonRow(values, ATable.RowCount(), persons, byPesel, result.Lines, [&](TImportCells& cells, const TContractPerson& person) {

        // "okres" takes precedence, and "rok" and "miesiac" are then not looked at. The range test
        // belongs to the second way alone, as TryInteger accepts numbers that are no year or
        // month.
        int year = 0, month = 0;
        bool period = false;
        if (cells.Has("okres"))
            period = TPayrollImportValues::TryPeriod(cells.Text("okres"), year, month);
        else
            period = TPayrollImportValues::TryInteger(cells.Text("rok"), year) && TPayrollImportValues::TryInteger(cells.Text("miesiac"), month)
                     && year >= 2000 && year <= 2099 && month >= 1 && month <= 12;
        if (!period) {
            result.Lines << cells.Line(piaError, QStringLiteral("Podaj miesiąc (okres RRRR-MM albo rok i miesiąc)."));
            return;
        }
        // Keyed by 202403 for March 2024, so the month's text is built once however many persons
        // have a row for it.
        auto known = labels.constFind(year * 100 + month);
        if (known == labels.cend())
            known = labels.insert(year * 100 + month, MonthYearText(year, month));
        const QString label = *known;
        // Recorded before the row is checked, so a second row of the month is refused even after a failed first.
        const qint64 key = qint64(person.Id) * 1000000 + year * 100 + month;
        // For person 12 and March 2024 the key is 12202403. The id is widened before it is
        // multiplied, since an int would overflow from id 2148 on.
        if (seen.contains(key)) {
            result.Lines << cells.Line(piaError, QStringLiteral("%1 - drugi wiersz tego miesiąca w pliku.").arg(label));
            return;
        }
        seen.insert(key);

        const TWageHistoryMonths& months = batch.Months(person.Id);
        const int index = TWageHistoryMonthArrayHelper::IndexOfMonth(months, year, month);
        const bool update = index >= 0;
        // A working copy: a row refused further down leaves the batch's own month as it was.
        TWageHistoryMonth m = update ? months[index] : NewWageHistoryMonth(ASettings.CompanyId, person.Id, year, month);

        cells.Amount("stale", m.FixedAmount);
        cells.Amount("pomniejszenie", m.FixedDeduction);
        cells.Amount("zmienne", m.VariableAmount);
        cells.Amount("podstawa_emerytalna", m.SocialBase);
        cells.Integer("dni_pracy", m.RequiredDays);
        cells.Integer("przepracowane", m.WorkedDays);
        cells.Integer("usprawiedliwione", m.JustifiedDays);
        // With 22 required and 2 justified days, 20 are worked. Runs after the three day cells, so
        // a justified count kept from the stored month is used when the row gives none.
        if (cells.Has("dni_pracy") && !cells.Has("przepracowane"))
            m.WorkedDays = m.RequiredDays - m.JustifiedDays;
        if (cells.Has("pelny_miesiac") && !TPayrollImportValues::TryYesNo(cells.Text("pelny_miesiac"), m.FullMonth))
            cells.Errors << QStringLiteral("%1: „%2” - tak albo nie.").arg(cells.Caption("pelny_miesiac"), cells.Text("pelny_miesiac"));
        if (cells.Has("etat") && !TPayrollImportValues::TryWorkTime(cells.Text("etat"), m.WorkTimeNumerator, m.WorkTimeDenominator))
            cells.Errors << QStringLiteral("etat „%1” - podaj ułamek (np. 1/1, 3/4) albo 0,75.").arg(cells.Text("etat"));
        cells.Amount("zmienne_urlop", m.LeaveVariable);
        cells.Amount("godziny", m.WorkHours);
        // Read also when empty: an empty kind clears the stored one.
        if (!TPayrollImportValues::TryBonusPeriod(cells.Text("premia_rodzaj"), m.BonusPeriod))
            cells.Errors << QStringLiteral("%1: „%2” - kwartalna albo roczna.").arg(cells.Caption("premia_rodzaj"), cells.Text("premia_rodzaj"));
        cells.Amount("premia_kwota", m.BonusAmount);
        cells.Date("premia_od", m.BonusFrom);
        cells.Date("premia_do", m.BonusTo);
        // Tests the merged month, so an amount kept from the stored month needs a kind as well.
        if (m.BonusAmount > Currency() && m.BonusPeriod == TBonusPeriod::bnpNone)
            cells.Errors << QStringLiteral("Premia - podaj rodzaj (kwartalna albo roczna).");
        if (cells.Has("uwagi"))
            m.Notes = cells.Text("uwagi");
        else if (!update && !ASettings.SourceName.isEmpty())
            m.Notes = QStringLiteral("Z pliku ") + QFileInfo(ASettings.SourceName).fileName();
        // The month as a whole is checked once its cells have been read without error; otherwise
        // the message could concern a half-filled record.
        if (cells.Errors.isEmpty()) {
            const QString error = batch.MonthError(m);
            if (!error.isEmpty())
                cells.Errors << error;
        }
        if (!cells.Errors.isEmpty()) {
            result.Lines << cells.Line(piaError, label + QStringLiteral(": ") + cells.Errors.join(u' '));
            return;
        }
        if (ASave) {
            // A failed save becomes the error line of this row, and the success line below is not
            // reached.
            try {
                batch.SaveMonth(m, AUser);
            } catch (const EPayrollError& e) {
                result.Lines << cells.Line(piaError, label + QStringLiteral(": ") + e.Message());
                return;
            }
        }
        result.Lines << cells.Line(update ? piaUpdate : piaNew,
                                   QStringLiteral("%1: stałe %2, zmienne %3")
                                       .arg(label, ImportAmountText(m.FixedAmount), ImportAmountText(m.VariableAmount)));
    });
    return result;
}
