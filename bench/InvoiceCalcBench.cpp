// Calculation and validation of the largest invoice allowed (10,000 lines) with a mix of rates, so
// the grouping by category and percentage meets many groups; the reference is one pass that only adds
// the line values.
// Usage: bench_invoice_calc [lines] [repeats]

#include "invoices/model/uInvoiceCalculator.h"
#include "invoices/model/uInvoiceValidator.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 20;
    const QStringList rates{"23", "8", "5", "zw", "0 WDT", "np I"};
    TInvoice invoice = NewInvoice(1, TInvoiceKind::ikVat, EncodeDate(2026, 1, 5));
    invoice.CurrencyCode = QStringLiteral("EUR");
    invoice.ExchangeRate = 4.2913;
    invoice.Exemption = TExemptionBasis::ebAct;
    invoice.ExemptionText = QStringLiteral("art. 43");
    for (int i = 0; i < lines; ++i) {
        TInvoiceLine line;
        line.LineNo = i + 1;
        line.Name = QStringLiteral("Towar %1").arg(i);
        line.Quantity = 1 + i % 7;
        line.NetPrice = 0.37 * (i % 101) + 0.01;
        line.VatRate = rates[i % rates.size()];
        line.OssRate = i % 13 == 0 ? 19 + i % 5 : 0;   // a few foreign rates make further groups
        invoice.Lines << line;
    }

    QElapsedTimer timer;
    timer.start();
    double reference = 0;
    for (int r = 0; r < repeats; ++r)
        for (const TInvoiceLine& line : invoice.Lines)
            reference += line.Quantity * line.NetPrice;
    const double referenceMs = timer.nsecsElapsed() / 1e6 / repeats;

    timer.restart();
    for (int r = 0; r < repeats; ++r)
        CalculateInvoice(invoice, {});
    const double calcMs = timer.nsecsElapsed() / 1e6 / repeats;

    timer.restart();
    qsizetype issues = 0;
    for (int r = 0; r < repeats; ++r)
        issues += ValidateInvoice(invoice, false).size();
    const double validateMs = timer.nsecsElapsed() / 1e6 / repeats;

    std::printf("lines %d, summary items %lld, total gross %s\n", lines, static_cast<long long>(invoice.Summary.size()),
                qPrintable(invoice.TotalGross.ToPlainString()));
    std::printf("CalculateInvoice  %8.3f ms\n", calcMs);
    std::printf("ValidateInvoice   %8.3f ms (%lld issues)\n", validateMs, static_cast<long long>(issues / repeats));
    std::printf("reference sum     %8.3f ms (%.2f)\n", referenceMs, reference / repeats);
    return 0;
}
