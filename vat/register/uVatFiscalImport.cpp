// The month's retail sales from the daily fiscal reports: one "RO" sales entry per month.

#include "db/uAppDateText.h"
#include "db/uDbMigrations.h"
#include "platform/rtl/Format.h"
#include "vat/register/uVatFiscalReportSource.h"
#include "vat/register/uVatRegisterRepository.h"

namespace {

// A long list of registers is cut at this many characters.
constexpr int FiscalNotesMax = 512;

} // namespace

// Sums the month's reports afresh on every run and then adds, updates or removes the one entry, so
// a repeated import does not count sales twice. The result reports the change together with
// skipped reports and warnings.
TVatRegisterImportResult TVatRegisterRepository::ImportFiscalReports(qint32 ACompanyId, qint32 AYear, qint32 AMonth)
{
    TVatRegisterImportResult result;
    RequireOpenPeriod(ACompanyId, AYear, AMonth);
    const TVatFiscalReportSource source = VatFiscalReportSource();
    // Without a report source or its table the result is empty and an entry imported earlier stays
    // untouched.
    if (!source || !TableExists(*FConnection, QStringLiteral("raport_dobowy")))
        return result;
    const TDateTime first = EncodeDate(AYear, AMonth, 1);
    // The day before the first of the next month, which gives the right month length in leap years
    // too; December 2024 yields 1 January 2025 less one day.
    const TDateTime last = (AMonth == 12 ? EncodeDate(AYear + 1, 1, 1) : EncodeDate(AYear, AMonth + 1, 1)) - 1;
    const TVatFiscalReports reports = source(*FConnection, ACompanyId, first, last);

    TVatRegisterEntry entry;
    InitVatRegisterEntry(entry, ACompanyId, TVatRegisterKind::vrkSales, AYear, AMonth);
    entry.Source = TVatRegisterSource::vrsFiscalReport;
    entry.DocumentNumber = Format(QStringLiteral("RO/%.2d/%d"), AMonth, AYear);
    entry.CounterpartyName = QStringLiteral("Sprzedaż detaliczna");
    entry.KsefMarker = TJpkKsefMarker::jkmOtherDocument;
    entry.SalesDocument = TJpkSalesDocument::jsdCashReport;
    QStringList registers;
    int taken = 0;
    TDateTime earliest = 0;

    for (const TVatFiscalReport& report : reports) {
        const QString label = Format(QStringLiteral("Raport dobowy nr %d z %s (kasa %s)"), report.ReportNo, DateToText(report.SaleDate),
                                     report.DeviceNo);
        // Each report is summed on its own and joins the entry only when all its rows are usable,
        // so a refused category leaves no partial amounts behind.
        TJpkAmounts amounts;
        bool usable = true;
        for (const TInvoiceSummaryItem& row : report.VatSummary) {
            const QString category = VatCategoryCode(row.Category);
            TJpkField net{}, tax{}, secondNet{};
            bool hasTax = false;
            // A category without JPK fields rejects the whole report, and the message names the
            // report so that it can be entered by hand.
            if (!JpkFieldsForRateCode(category, net, tax, secondNet, hasTax)) {
                result.Skipped << Format(QStringLiteral("%s - kategoria %s (P_13_%s) wymaga ręcznego ujęcia w ewidencji"), label, category,
                                         category);
                usable = false;
                break;
            }
            amounts.SetValue(net, amounts.GetValue(net) + row.Net);
            // A secondNet equal to net means there is no second field; without this test the net
            // would be added twice.
            if (secondNet != net)
                amounts.SetValue(secondNet, amounts.GetValue(secondNet) + row.Net);
            if (hasTax)
                amounts.SetValue(tax, amounts.GetValue(tax) + row.Vat);
        }
        if (!usable)
            continue;
        entry.Amounts.Add(amounts);
        ++taken;
        const TDateTime day = DateOf(report.SaleDate);
        if (earliest == 0 || day < earliest)
            earliest = day;
        // The issue date moves up to the latest report taken, while earliest serves only the
        // notes.
        if (day > entry.IssueDate)
            entry.IssueDate = day;
        // A register that sent several reports is named once in the notes.
        if (!registers.contains(report.DeviceNo, Qt::CaseInsensitive))
            registers << report.DeviceNo;
    }

    // A manual entry of the same kind may cover the same sales. It only causes a warning, and the
    // import goes on.
    for (const TVatRegisterEntry& e : GetEntries(ACompanyId, AYear, AMonth, AMonth))
        if (e.Kind == TVatRegisterKind::vrkSales && e.Source == TVatRegisterSource::vrsManual
            && e.SalesDocument == TJpkSalesDocument::jsdCashReport)
            result.Warnings << Format(QStringLiteral("W okresie jest też ręczny wpis RO %s - sprawdź, czy nie dubluje sprzedaży z raportów "
                                                     "dobowych kasy (wpis %s z raportów)."),
                                      e.DocumentNumber, entry.DocumentNumber);

    TVatRegisterEntry existing;
    const bool found = FindFiscalReportEntry(ACompanyId, AYear, AMonth, existing);
    if (taken > 0 && !entry.Amounts.IsEmpty()) {
        entry.Notes = Format(QStringLiteral("Raporty dobowe z kasy: %d (sprzedaż %s - %s); kasy: %s"), taken,
                             FormatDateTime(QStringLiteral("yyyy-mm-dd"), earliest), FormatDateTime(QStringLiteral("yyyy-mm-dd"), entry.IssueDate),
                             registers.join(QStringLiteral(", ")))
                          .left(FiscalNotesMax);
        // Taking over the Id makes Save replace the existing entry instead of adding a second one.
        if (found)
            entry.Id = existing.Id;
        // A refusal by the register is reported as skipped, and the return keeps it out of the
        // counters. Exceptions of other types reach the caller.
        try {
            Save(entry);
        } catch (const EVatRegisterError& e) {
            result.Skipped << entry.DocumentNumber + QStringLiteral(" - ") + e.Message();
            return result;
        }
        if (found)
            ++result.Updated;
        else
            ++result.Added;
    } else if (found) {
        // Reached when no report was usable or the sums are empty; the earlier entry would
        // otherwise keep sales that the reports no longer support.
        Delete(existing.Id);
        ++result.Removed;
    }
    return result;
}
