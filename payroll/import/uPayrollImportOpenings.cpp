// The transition year's totals from the previous program: one row per employee, the opening of the
// transition day's year created or updated by the cells given.

#include "payroll/import/uPayrollImport.h"
#include "payroll/import/uPayrollImportCells.h"
#include "payroll/import/uPayrollImportValues.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "db/uDbTransaction.h"
#include "platform/rtl/ZlotyRounding.h"

#include <QSet>

// Each row passes through the same steps: refuse a repeat, load or create the opening, lay the
// cells over it, derive the tax base, validate, save. A failure at any of them ends that row with
// one error line and the next row goes on.
TPayrollImportResult TPayrollImporter::RunOpenings(const TPayrollTableFile& ATable, const TPayrollImportMapping& AMapping,
                                                   const TPayrollImportSettings& ASettings, const QString& AUser, bool ASave)
{
    RequireImportRight(ASave);
    const TRowValues values = TRowValues::Create(pikOpenings, ATable, AMapping);
    const TContractPersons persons = FPayroll->GetEmployees(ASettings.CompanyId, true);
    const TPersonsByPesel byPesel(persons);
    int year = 0, month = 0, day = 0;
    // Only the year is used further: together with the employee it selects the opening.
    DecodeDate(ASettings.Transition, year, month, day);
    QSet<qint32> met;
    TPayrollImportResult result;
    TImportCells::ForEachPersonRow(values, ATable.RowCount(), persons, byPesel, result.Lines, [&](TImportCells& cells, const TContractPerson& person) {
        if (met.contains(person.Id)) {
            result.Lines << cells.Line(piaError, QStringLiteral("Drugi wiersz pracownika w pliku."));
            return;
        }
        // Marked before the cells are read, so a second row is refused even when the first one
        // turns out to be wrong.
        met.insert(person.Id);

        TPayrollOpening o;
        // An existing opening is the starting point, so its stored values are there for the cells
        // to change. Its transition date still follows the current settings.
        const bool update = FPayroll->FindOpening(person.Id, year, o);
        if (update)
            o.TransitionDate = DateOf(ASettings.Transition);
        else
            o = TPayrollOpening::New(ASettings.CompanyId, person.Id, year, ASettings.Transition);

        // No check stands between the reads; the errors gathered in cells.Errors are looked at
        // once afterwards, so one line can name several bad cells.
        cells.Amount("przychod", o.Revenue);
        cells.Amount("koszty", o.Costs);
        cells.Amount("przychod_autorskie", o.CopyrightRevenue);
        cells.Amount("koszty_autorskie", o.CopyrightCosts);
        cells.Amount("podstawa_opodatkowania", o.TaxBase);
        cells.Amount("zaliczka", o.Advance);
        cells.Amount("skladki_odliczone", o.SocialDeducted);
        cells.Amount("zdrowotna", o.Health);
        cells.Amount("przychod_zwolniony", o.ExemptRevenue);
        cells.Amount("podstawa_emerytalna", o.PensionBase);
        cells.Amount("nadgodziny", o.OvertimeHours);
        cells.Integer("dni_chorobowego", o.SickPayDays);
        cells.Date("niezdolnosc_od", o.IncapacityFrom);
        cells.Integer("dni_zasilkowe", o.BenefitDays);
        cells.Amount("urlop_godziny", o.LeaveHours);
        cells.Integer("urlop_na_zadanie", o.OnDemandDays);
        cells.Amount("opieka_188", o.ChildCareHours);
        cells.Amount("sila_wyzsza", o.ForceMajeureHours);
        cells.Integer("urlop_opiekunczy", o.CarerDays);
        // Notes are replaced only when the row has them, which keeps the stored text otherwise.
        if (cells.Has("uwagi"))
            o.Notes = cells.Text("uwagi");
        // The tax base is rounded to whole złoty as the tax ordinance rounds: a half goes up.
        const Currency base = o.Revenue - o.Costs - o.SocialDeducted;
        // Derived only when the row gives no base, none is stored and the result is positive.
        // Revenue 60000.00 less costs 3000.00 and contributions 8226.50 leaves 48773.50, so the
        // base is 48774.
        if (!cells.Has("podstawa_opodatkowania") && o.TaxBase == Currency() && base > Currency())
            o.TaxBase = RoundToZloty(base);
        // The opening as a whole is validated only after every cell was read without error, so a
        // misread cell does not cause further messages.
        if (cells.Errors.isEmpty()) {
            const QString error = TPayrollOpening::Validate(o);
            if (!error.isEmpty())
                cells.Errors << error;
        }
        if (!cells.Errors.isEmpty()) {
            result.Lines << cells.Line(piaError, cells.Errors.join(u' '));
            return;
        }
        if (ASave) {
            try {
                // The savepoint limits a failed save to its own row. Only EPayrollError becomes an
                // error line; another exception ends the whole run.
                RunInSavepoint(FPayroll->Connection(), [&] { FPayroll->SaveOpening(o, AUser); });
            } catch (const EPayrollError& e) {
                result.Lines << cells.Line(piaError, e.Message());
                return;
            }
        }
        // Reached in a preview as well as after a successful save, so both report the same text.
        result.Lines << cells.Line(update ? piaUpdate : piaNew,
                                   QStringLiteral("%1 r. do %2: przychód %3, zaliczki %4")
                                       .arg(year)
                                       .arg(DateToText(o.LastPriorDay()), ImportAmountText(o.Revenue), ImportAmountText(o.Advance)));
    });
    return result;
}
