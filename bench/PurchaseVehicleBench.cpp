// Vehicle rules over a year of purchases and over the text of a large received invoice: the vehicle
// proposal from a 2,000-line invoice XML against a fleet of 200 vehicles, and the vehicle check of
// 50,000 purchases for the list window. The reference for the proposal is a plain search of every
// registration number in the upper-cased text.
// Usage: bench_purchase_vehicle [xml lines] [vehicles] [purchases]

#include "purchases/model/uPurchaseVehicleRules.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

// Builds the fleet, one large invoice and its XML, and times the hint text, the proposal and the
// plain search in that order, since the last two read the text made by the first. The purchase
// check then runs over its own list. Results are only printed; the exit code is 0 whatever they
// are.
int main(int argc, char** argv)
{
    const int xmlLines = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int vehicleCount = argc > 2 ? std::atoi(argv[2]) : 200;
    const int purchaseCount = argc > 3 ? std::atoi(argv[3]) : 50000;

    QList<TVehicle> vehicles;
    for (int i = 0; i < vehicleCount; ++i) {
        TVehicle v;
        v.Id = i + 1;
        // Numbers run from WX1000A upwards, one per vehicle, so each is distinct and has the same
        // shape.
        v.RegistrationNumber = QStringLiteral("WX%1A").arg(1000 + i);
        v.Make = QStringLiteral("Skoda");
        v.ContractNumber = QStringLiteral("UL/%1/2024").arg(500 + i);
        v.Vin = QStringLiteral("WVWZZZ1JZXW%1").arg(100000 + i);
        v.Use = i % 3 == 0 ? TVehicleUse::vuBusinessOnly : TVehicleUse::vuMixed;
        v.Vat26Date = EncodeDate(2024, 1, 5);
        v.UsedFrom = EncodeDate(2024, 1, 1);
        vehicles << v;
    }

    // The invoice and the XML get the same lines. Their names hold card numbers and amounts but no
    // registration number, so the scan meets many digits that belong to no vehicle.
    TPurchaseInvoice invoice = NewPurchaseInvoice(1, EncodeDate(2026, 3, 10));
    QString xml = QStringLiteral("<Faktura><Fa>");
    for (int i = 0; i < xmlLines; ++i) {
        invoice.InsertLine(i, MakePurchaseLine(QStringLiteral("Paliwo ON karta %1").arg(i), QStringLiteral("23"),
                                               Currency::FromInt(100), Currency::FromInt(23), TPurchaseLineUse::pluCost));
        xml += QStringLiteral("<FaWiersz><NrWierszaFa>%1</NrWierszaFa><P_7>Paliwo ON karta %1, 51234,56 zł</P_7>"
                              "<P_8B>40.5</P_8B><P_11>100.00</P_11></FaWiersz>")
                   .arg(i);
    }
    // The one mention of a vehicle, placed after all the lines so that a scan from the front
    // passes the whole text first. For 200 vehicles it reads WX 1100 A, with spaces, while the
    // fleet holds WX1100A under Id 101.
    xml += QStringLiteral("<P_7>Pojazd WX %1 A</P_7></Fa></Faktura>").arg(1000 + vehicleCount / 2);

    QElapsedTimer timer;
    timer.start();
    const QString text = PurchaseHintText(invoice, xml);
    const double textMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    const TPurchaseVehicleHint hint = PurchaseVehicleHint(invoice, text, vehicles, {});
    const double hintMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    // Upper-casing is inside the measured time. The loop then searches the text once per vehicle,
    // so its cost grows with text length times fleet size, and plainHits counts vehicles found,
    // not occurrences.
    const QString upper = text.toUpper();
    int plainHits = 0;
    for (const TVehicle& v : vehicles)
        plainHits += upper.contains(v.RegistrationNumber) ? 1 : 0;
    const double referenceMs = timer.nsecsElapsed() / 1e6;

    QList<TPurchaseInvoice> purchases;
    for (int i = 0; i < purchaseCount; ++i) {
        TPurchaseInvoice p = NewPurchaseInvoice(1, EncodeDate(2026, 1, 1) + i % 365);
        // The header and the line mostly name different vehicles: with 200 of them, i = 5 gives
        // vehicle 6 on the header and 36 on the line. Deductions of 100 and 50 alternate, and
        // every fifth line has OwnSettlement set, so the check meets varied combinations.
        p.VehicleId = 1 + i % vehicleCount;
        p.VatDeductionPercent = i % 2 == 0 ? 100 : 50;
        TPurchaseLine l = MakePurchaseLine(QStringLiteral("Serwis"), QStringLiteral("23"), Currency::FromInt(100),
                                           Currency::FromInt(23), TPurchaseLineUse::pluCost);
        l.OwnSettlement = i % 5 == 0;
        l.VehicleId = 1 + (i * 7) % vehicleCount;
        l.VatDeductionPercent = 100;
        p.InsertLine(0, l);
        purchases << p;
    }
    // Restarted only after the list is built, so creating the purchases is not counted.
    timer.restart();
    const QList<int> issues = PurchasesWithVehicleIssues(purchases, vehicles);
    const double issuesMs = timer.nsecsElapsed() / 1e6;

    std::printf("hint text of %d lines: %lld characters\n", xmlLines, static_cast<long long>(text.size()));
    std::printf("PurchaseHintText            %8.3f ms\n", textMs);
    std::printf("PurchaseVehicleHint         %8.3f ms (vehicle %d, %s)\n", hintMs, hint.VehicleId, qPrintable(hint.Reason));
    std::printf("reference plain search      %8.3f ms (%d hits)\n", referenceMs, plainHits);
    std::printf("PurchasesWithVehicleIssues  %8.3f ms (%d purchases, %lld with issues)\n", issuesMs, purchaseCount,
                static_cast<long long>(issues.size()));
    return 0;
}
