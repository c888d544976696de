/*
 * Turns final daily reports of fiscal registers into ledger source documents. GetDocuments reads
 * the reports of the period, finds a cash desk for each register in the FDesks list and passes
 * both to FromReport, which builds the document without touching the database. SetDesks has to
 * come before GetDocuments, since with an empty FDesks no report finds a desk. Such a report still
 * becomes a document, with a hint in its attributes if the company has cash desks at all.
 */
#include "ledger/links/uKrFiscalSource.h"

#include "db/uDbMigrations.h"
#include "finance/cash/uCashDeskRepository.h"
#include "fiscal/uFiscalRepository.h"
#include "ledger/posting/uKrSourceTools.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <memory>

qint32 CashDeskForDevice(const TKrFiscalCashDesks& ADesks, const QString& ADeviceNo)
{
    // Both sides go through the same normalisation before they are compared. A blank number skips
    // this pass, otherwise it would match an entry that has no number of its own.
    const QString key = TKrSourceSettingsRepository::NormalizeDeviceNo(ADeviceNo);
    if (!key.isEmpty())
        for (const TKrFiscalCashDesk& desk : ADesks)
            if (desk.CashDeskId > 0 && TKrSourceSettingsRepository::NormalizeDeviceNo(desk.DeviceNo) == key)
                return desk.CashDeskId;
    // An own entry without a desk does not end the search but falls through to here, where the
    // first entry with a blank number decides.
    for (const TKrFiscalCashDesk& desk : ADesks)
        if (TKrSourceSettingsRepository::NormalizeDeviceNo(desk.DeviceNo).isEmpty())
            return desk.CashDeskId;
    return 0;
}

TKrFiscalReportSource::TKrFiscalReportSource(TDbConnection* AConnection, const QString& ACategory) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QString::fromUtf8("Źródło raportów z kas fiskalnych wymaga połączenia z bazą danych."));
    FCategory = ACategory.trimmed().toUpper();
    if (FCategory.isEmpty())
        FCategory = QStringLiteral("TOWARY");
}

QString TKrFiscalReportSource::MissingDeskHint(const QString& ADeviceNo)
{
    return Format(QString::fromUtf8("kasa fiskalna %s nie ma przypisanej kasy gotówkowej - przypisz kasę w ustawieniach źródła "
                                    "„Raporty dobowe z kas fiskalnych” (utarg na analitykę kasy jak w dowodach KP / KW)."),
                  ADeviceNo.trimmed());
}

bool TKrFiscalReportSource::HasCashDesks(qint32 ACompanyId)
{
    // The table is checked first, so a database without the cash module answers false instead of
    // failing in the repository.
    if (!TableExists(*FConnection, QStringLiteral("kasa")))
        return false;
    std::unique_ptr<TCashDeskRepository> cash = TCashDeskRepository::CreateReadOnly(FConnection, ACompanyId);
    return !cash->GetDesks(false).isEmpty();
}

TKrSourceDocuments TKrFiscalReportSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    if (!TableExists(*FConnection, QStringLiteral("raport_dobowy")))
        return result;
    TFiscalRepository fiscal(FConnection, ACompanyId);
    const TFiscalDailyReports reports = fiscal.GetReports(DateOf(ADateFrom), DateOf(ADateTo));
    // Asked once for the whole run, and not at all when the period has no reports. Without cash
    // desks there is nothing to assign, so no hint is given.
    const bool hasDesks = !reports.isEmpty() && HasCashDesks(ACompanyId);
    for (const TFiscalDailyReport& report : reports) {
        // Drafts are left out, and the sale date is checked against the range as the caller gave
        // it.
        if (report.Draft || !TKrSourceTools::DateInRange(report.SaleDate, ADateFrom, ADateTo))
            continue;
        const qint32 desk = CashDeskForDevice(FDesks, report.DeviceNo);
        const QString hint = hasDesks && desk == 0 ? MissingDeskHint(report.DeviceNo) : QString();
        result.append(FromReport(report, FCategory, desk, hint));
    }
    return result;
}

TKrSourceDocument TKrFiscalReportSource::FromReport(const TFiscalDailyReport& AReport, const QString& ACategory, qint32 ACashDeskId,
                                                    const QString& AHint)
{
    TKrSourceDocument d;
    d.Kind = kskFiscalReport;
    d.Id = AReport.Id;
    d.DocumentKind = QStringLiteral("RF");
    d.Number = Format(QStringLiteral("RF/%d/%s"), AReport.ReportNo, AReport.DeviceNo);
    d.IssueDate = d.OperationDate = d.PostingDate = DateOf(AReport.SaleDate);
    d.Description = Format(QStringLiteral("Raport dobowy nr %d kasy %s"), AReport.ReportNo, AReport.DeviceNo);
    TKrNamedTextArrayHelper::SetText(d.Attributes, QStringLiteral("KASA_FISKALNA"), AReport.DeviceNo);
    // A document carries either the desk reference or the hint, not both.
    if (ACashDeskId >= 1)
        TKrNamedIdArrayHelper::SetId(d.Refs, QStringLiteral("KASA"), ACashDeskId);
    else if (!AHint.trimmed().isEmpty())
        TKrNamedTextArrayHelper::SetText(d.Attributes, QStringLiteral("WSKAZOWKA_KASA"), AHint.trimmed());
    for (const TFiscalRateTotal& rate : AReport.Rates) {
        // A rate is dropped only when gross and VAT are both zero.
        if (rate.Gross == Currency() && rate.Vat == Currency())
            continue;
        TKrSourceLine line = TKrSourceTools::NewLine(ACategory, Format(QString::fromUtf8("Sprzedaż w stawce %s"), rate.VatRate));
        line.VatRate = rate.VatRate;
        TKrNamedValueArrayHelper::SetValue(line.Values, QStringLiteral("NETTO"), rate.Net());
        TKrNamedValueArrayHelper::SetValue(line.Values, QStringLiteral("VAT"), rate.Vat);
        TKrNamedValueArrayHelper::SetValue(line.Values, QStringLiteral("BRUTTO"), rate.Gross);
        TKrSourceLineArrayHelper::Add(d.Lines, line);
    }
    // The totals come from the report's own methods, not from adding up the lines above.
    TKrNamedValueArrayHelper::SetValue(d.Values, QStringLiteral("NETTO"), AReport.NetTotal());
    TKrNamedValueArrayHelper::SetValue(d.Values, QStringLiteral("VAT"), AReport.VatTotal());
    TKrNamedValueArrayHelper::SetValue(d.Values, QStringLiteral("BRUTTO"), AReport.GrossTotal());
    // Has to stay last, so that the hash is taken from the finished document.
    TKrSourceTools::UpdateHash(d);
    return d;
}
