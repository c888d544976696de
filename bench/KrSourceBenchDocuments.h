/*
 * Two inline builders turn a company, a contractor and an index into a document held in memory, so
 * that a benchmark can fill a book with repeatable data. Neither touches a database: the caller
 * saves the result and, for a sale, issues it. Both take names from one shared table, whose three
 * entries match the fixed loop bound of 3. The index must not be negative, because it feeds the
 * day of the month through a remainder.
 */
#pragma once
// The source documents the ledger's source benchmarks store: an issued-to-be sales invoice and an approved
// purchase of March 2026, three lines each (a service, goods, fuel) at 23 %, the amounts varied by the index.

#include "db/uCompany.h"
#include "contractors/register/uContractorRepository.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <cstdint>

// The cast widens to 64 bits before the multiplication. Scale / 100 is the raw size of one grosz,
// so 10000 becomes 100.00.
inline Currency KrBenchMoney(int AGrosze) { return Currency::FromRaw(static_cast<std::int64_t>(AGrosze) * (Currency::Scale / 100)); }

inline const char* const KrBenchLineNames[] = {"Usługa doradztwa", "Papier biurowy", "Olej napędowy ON"};
inline const char* const KrBenchLineUnits[] = {"usł", "szt", "l"};

inline TInvoice KrBenchSaleInvoice(const TCompany& AFirm, const TContractor& ABuyer, int AIndex)
{
    // The remainder gives days 1 to 31, all valid in March; index 30 is 31 March and index 31
    // starts again at 1 March.
    const TDateTime day = EncodeDate(2026, 3, 1 + AIndex % 31);
    TInvoice inv = NewInvoice(AFirm.Id, TInvoiceKind::ikVat, day);
    inv.SaleDate = day;
    inv.ContractorId = ABuyer.Id;
    TInvoiceParty seller;
    seller.TaxId = AFirm.Nip;
    seller.TaxIdCountry = QStringLiteral("PL");
    seller.Name = AFirm.Name;
    seller.Address = {QStringLiteral("PL"), QStringLiteral("ul. Polna 1"), QStringLiteral("00-950 Warszawa"), QString()};
    inv.SetParty(TInvoicePartyKind::ipkSeller, seller);
    TInvoiceParty party = PartyFromContractor(ABuyer, TPartyRole::rlOther);
    party.ContractorId = ABuyer.Id;
    party.Address.CountryCode = QStringLiteral("PL");
    inv.SetParty(TInvoicePartyKind::ipkBuyer, party);
    for (int i = 0; i < 3; ++i) {
        TInvoiceLine line;
        line.LineNo = i + 1;
        line.Name = QString::fromUtf8(KrBenchLineNames[i]);
        line.UnitName = QString::fromUtf8(KrBenchLineUnits[i]);
        line.Quantity = 1;
        // Index 1 and the third line give 10000 + 37 + 2 = 10039 grosze, or 100.39. With a
        // quantity of 1 the unit price equals this value.
        line.NetValue = KrBenchMoney(10000 + 37 * (AIndex % 500) + i);
        line.NetPrice = line.NetValue.ToDouble();
        line.VatRate = QStringLiteral("23");
        inv.Lines.append(line);
    }
    return inv;
}

inline TPurchaseInvoice KrBenchPurchase(const TCompany& AFirm, const TContractor& ASupplier, int AIndex)
{
    const TDateTime day = EncodeDate(2026, 3, 1 + AIndex % 31);
    TPurchaseInvoice p = NewPurchaseInvoice(AFirm.Id, day);
    p.State = TPurchaseState::pstApproved;
    // Index + 1 keeps the numbers distinct within a run.
    p.Number = QStringLiteral("FZ/%1/2026").arg(AIndex + 1);
    p.ContractorId = ASupplier.Id;
    p.SupplierName = ASupplier.Name;
    p.SupplierCountry = QStringLiteral("PL");
    p.SupplierTaxId = ASupplier.TaxId;
    p.IssueDate = day;
    p.PurchaseDate = day;
    p.ReceiptDate = day;
    p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    for (int i = 0; i < 3; ++i) {
        const Currency net = KrBenchMoney(5000 + 41 * (AIndex % 300) + i);
        // VAT is rounded on the line: 50.41 net times 0.23 is 11.5943, stored as 11.59.
        TPurchaseLine line = MakePurchaseLine(QString::fromUtf8(KrBenchLineNames[i]), QStringLiteral("23"), net,
                                              Currency::Multiply(net, Currency::FromString(QStringLiteral("0.23")),
                                                                 TRoundingMode::HalfAwayFromZero)
                                                  .Round(2),
                                              TPurchaseLineUse::pluCost);
        line.CostKind = TPurchaseCostKind::pckOther;
        p.Lines.append(line);
    }
    // Amounts start empty, and Recalculate runs only once all three lines are in place.
    p.Amounts.clear();
    p.Recalculate();
    return p;
}

