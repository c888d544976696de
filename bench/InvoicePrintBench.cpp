// Prints a 500-line invoice to PDF (the invoice printout with its bands, both tables and a QR code) and,
// beside it, the same rows as a plain table of TPrintReport: pages, milliseconds and bytes of each.
// Usage: bench_invoice_print [lines]

#include "invoices/model/uInvoiceCalculator.h"
#include "invoices/windows/uInvoicePrintReport.h"
#include "ui/print/uPrintReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Builds one issued invoice in memory and renders its lines twice, as the full printout and as a
// bare table, so that the cost of the printout's layout can be read from the difference.
// TInvoicePrintBuilder turns the invoice into print data for both. Each report is then prepared
// and exported, in that order, with the timer restarted between the two. The PDFs go to a
// temporary directory that is deleted at the end.
TInvoice BenchInvoice(int ALines)
{
    TInvoice inv = NewInvoice(1, TInvoiceKind::ikVat, EncodeDate(2026, 3, 5));
    inv.Number = QStringLiteral("FV/500/03/2026");
    inv.SaleDate = inv.IssueDate;
    inv.State = TInvoiceState::isIssued;
    TInvoiceParty seller;
    seller.Name = QStringLiteral("Firma Przykładowa sp. z o.o.");
    seller.TaxId = QStringLiteral("5260250274");
    seller.Address = {QStringLiteral("PL"), QStringLiteral("ul. Polna 1"), QStringLiteral("00-950 Warszawa"), QString()};
    inv.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkSeller, seller));
    // Copied from the seller, so both share one address; only name and tax id are replaced.
    TInvoiceParty buyer = seller;
    buyer.Name = QStringLiteral("Nabywca S.A.");
    buyer.TaxId = QStringLiteral("7251801126");
    inv.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkBuyer, buyer));
    const QStringList rates = {QStringLiteral("23"), QStringLiteral("8"), QStringLiteral("5"), QStringLiteral("zw")};
    for (int i = 0; i < ALines; ++i) {
        TInvoiceLine l;
        l.LineNo = i + 1;
        l.Name = QStringLiteral("Towar numer %1 - opis pozycji z kodem katalogowym KAT-%2").arg(i + 1).arg(10000 + i);
        l.UnitName = QStringLiteral("szt.");
        l.Quantity = 1 + i % 7;
        l.NetPrice = 12.5 + i % 50;
        l.NetValue = Currency::FromDouble(l.Quantity * l.NetPrice);
        l.VatRate = rates.at(i % rates.size());
        inv.Lines.append(l);
    }
    // Runs once all lines are in, since the totals depend on them.
    CalculateInvoice(inv, {});
    // The KSeF state of an accepted invoice is written straight into the fields, after the
    // calculation; no service is contacted.
    inv.Ksef.Exists = true;
    inv.Ksef.EnvironmentCode = QStringLiteral("PROD");
    inv.Ksef.State = TKsefInvoiceState::kisAccepted;
    inv.Ksef.KsefNumber = QStringLiteral("5260250274-20260305-0A1B2C3D4E-F1");
    inv.Ksef.FileHash = QStringLiteral("zE8sH1aYb7Bq2k9v+X/3mQ0pLrT5uWc6dNfJgA4hKiI=");
    return inv;
}

double Ms(const QElapsedTimer& ATimer)
{
    return static_cast<double>(ATimer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is built, because the platform plugin is chosen there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number gives 0, that is, an invoice with no lines.
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    QTemporaryDir dir;
    const TInvoice inv = BenchInvoice(lines);

    QElapsedTimer t;
    t.start();
    TInvoicePrintReport report;
    // Building the print data counts towards this prepare time; for the plain table it is done
    // before the timer restarts.
    report.Prepare(TInvoicePrintBuilder::Build(inv));
    const double prepare = Ms(t);
    t.restart();
    const QString invoicePdf = dir.filePath(QStringLiteral("invoice.pdf"));
    report.ExportToPdf(invoicePdf);
    const double exportMs = Ms(t);
    std::printf("invoice printout, %d lines: pages %d, prepare %.0f ms, PDF %.0f ms, %lld bytes\n", lines, report.PageCount(), prepare,
                exportMs, static_cast<long long>(QFileInfo(invoicePdf).size()));

    // The same rows as a plain table.
    const TInvoicePrintData data = TInvoicePrintBuilder::Build(inv);
    TPrintDocument doc = TPrintDocument::Make(data.Title + QLatin1Char(' ') + data.Number, QString(), false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Pozycje"));
    // The cells passed to AddRow follow the order of these seven columns, so a change here needs
    // the same change there.
    s.AddColumn(QStringLiteral("Lp."), 5, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Nazwa towaru lub usługi"), 42, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Ilość"), 9, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("J.m."), 7, TPrintAlign::paCenter);
    s.AddColumn(data.PriceCaption, 12, TPrintAlign::paRight);
    s.AddColumn(data.ValueCaption, 13, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Stawka VAT"), 9, TPrintAlign::paCenter);
    for (const TInvoicePrintLine& l : data.Lines)
        s.AddRow({l.No, l.Name, l.Quantity, l.UnitName, l.Price, l.Value, l.Rate});
    AddPrintSection(doc, s);
    t.restart();
    TPrintReport table;
    table.Prepare(doc);
    const double tablePrepare = Ms(t);
    t.restart();
    const QString tablePdf = dir.filePath(QStringLiteral("table.pdf"));
    table.ExportToPdf(tablePdf);
    std::printf("plain table, same rows:      pages %d, prepare %.0f ms, PDF %.0f ms, %lld bytes\n", table.PageCount(), tablePrepare,
                Ms(t), static_cast<long long>(QFileInfo(tablePdf).size()));
    return 0;
}
