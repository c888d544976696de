#pragma once
// The company's approved purchase invoices as stock purchases, and the items chosen for their lines written
// back into the invoices. Every call opens its own purchase repository over the connection.

#include "stock/uStockPurchase.h"

#include "platform/data/DbConnection.h"

struct TPurchaseInvoice;

class TPurchaseStockSource : public IStockPurchaseSource, public IStockPurchaseLinks {
public:
    // EArgumentNilException without a connection. ALinking: the user may change purchase invoices, which
    // lets RememberProducts write.
    TPurchaseStockSource(TDbConnection* AConnection, int ACompanyId, bool ALinking);

    TStockPurchases GetPurchases(TDateTime AFrom, TDateTime ATo) override;
    void RememberProducts(const TStockPurchase& APurchase, const QString& AUser) override;

    // The goods lines of the invoice in złoty, without any database access.
    static TStockPurchase FromInvoice(const TPurchaseInvoice& AInvoice);

private:
    TDbConnection* FConnection = nullptr;
    int FCompanyId = 0;
    bool FLinking = false;
};
