/*
 * Writes purchase invoices by plain SQL, without the purchase repository, so that large books fill
 * quickly. The caller describes an invoice in a TBenchPurchase and hands it to Add, which stores
 * the header and then its amount row. One TBenchPurchaseRows serves many invoices, because its two
 * statements are kept and only their parameters change. The tables must already exist, and the
 * transaction is the caller's.
 */
#pragma once
// Purchase invoices of the bench books: 500 zł net at 23% each, with its one amount row.

#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"

#include <QString>

struct TBenchPurchase {
    QString Number;
    TDateTime Day = 0;
    QString Supplier = QStringLiteral("Dostawca sp. z o.o.");
    QString Nip = QStringLiteral("5260250274");
    int State = 2; // approved
    bool Rejected = false;
};

class TBenchPurchaseRows {
public:
    explicit TBenchPurchaseRows(TDbConnection& C)
        : FConnection(C),
          FHeader(C, QStringLiteral("INSERT INTO faktura_zakupu (id_firma, stan, odrzucona, rodzaj_faktury, numer, dostawca_nazwa, dostawca_kraj, "
                                    "dostawca_nip, data_wystawienia, data_zakupu, data_wplywu, suma_netto, suma_vat, suma_brutto, suma_vat_pln, "
                                    "forma_platnosci, kolumna_kpir) VALUES (:f, :s, :o, 'VAT', :n, :d2, 'PL', :nip, :d, :d, :d, 500, 115, "
                                    "615, 115, 6, 13)")),
          FAmount(C, QStringLiteral("INSERT INTO faktura_zakupu_kwota (id_faktura_zakupu, kolejnosc, stawka, netto, vat, vat_pln) "
                                    "VALUES (:id, 1, '23', 500, 115, 115)"))
    {
    }

    // The stored invoice's id.
    int Add(int ACompany, const TBenchPurchase& APurchase)
    {
        FHeader.ParamByName(QStringLiteral("f")).SetAsInteger(ACompany);
        FHeader.ParamByName(QStringLiteral("s")).SetAsInteger(APurchase.State);
        FHeader.ParamByName(QStringLiteral("o")).SetAsInteger(APurchase.Rejected ? 1 : 0);
        FHeader.ParamByName(QStringLiteral("n")).SetAsString(APurchase.Number);
        FHeader.ParamByName(QStringLiteral("d2")).SetAsString(APurchase.Supplier);
        FHeader.ParamByName(QStringLiteral("nip")).SetAsString(APurchase.Nip);
        FHeader.ParamByName(QStringLiteral("d")).SetAsDateTime(APurchase.Day);
        FHeader.ExecSQL();
        // Read before the amount row is inserted, because that insert would replace the last id
        // with its own.
        const int id = static_cast<int>(FConnection.LastInsertId());
        FAmount.ParamByName(QStringLiteral("id")).SetAsInteger(id);
        FAmount.ExecSQL();
        return id;
    }

private:
    // Only a reference, so the connection must outlive this object.
    TDbConnection& FConnection;
    TDbQuery FHeader, FAmount;
};
