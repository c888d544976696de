#pragma once
// The stored proportion of each company and year, in table "vat_proporcja" (module "ProporcjaVAT"), with the
// turnover and the purchases of a year that the final proportion and its correction are worked out from.

#include "db/uCompanyRepository.h"
#include "platform/rtl/Exception.h"
#include "purchases/model/uPurchaseInvoice.h"
#include "vat/windows/uVatProportion.h"

#include <QList>
#include <memory>

class TDbConnection;

ARDENO_DECLARE_EXCEPTION(EVatProportionError, Exception);

inline const QString VatProportionModule = QStringLiteral("ProporcjaVAT");

// Registers step 1 of "ProporcjaVAT" once; true, so a fixture can call it in an initialiser.
bool RegisterVatProportionMigrations();

class TVatProportionRepository {
public:
    explicit TVatProportionRepository(TDbConnection* AConnection);
    ~TVatProportionRepository();
    TVatProportionRepository(const TVatProportionRepository&) = delete;
    TVatProportionRepository& operator=(const TVatProportionRepository&) = delete;

    bool SchemaExists();
    void CreateSchema();

    // Newest year first.
    QList<TVatProportionYear> GetYears(qint32 ACompanyId);
    // AItem is the Make record unless the year is stored.
    bool Find(qint32 ACompanyId, qint32 AYear, TVatProportionYear& AItem);
    // Needs the session user's edit right on JPK_VAT; AItem becomes the stored row.
    void Save(TVatProportionYear& AItem, const QString& AUser);
    void Delete(qint32 ACompanyId, qint32 AYear);

    // The stored preliminary percent, else the previous year's final one, else -1.
    int PreliminaryFor(qint32 ACompanyId, qint32 AYear);
    // -1 while not determined or not stored.
    int FinalFor(qint32 ACompanyId, qint32 AYear);

    // Sales of the year in the VAT register: with the right to deduct and exempt.
    void Turnover(qint32 ACompanyId, qint32 AYear, Currency& ATaxable, Currency& AExempt);
    // Purchases of the VAT periods of the year, month by month.
    QList<TPurchaseInvoice> PurchasesOfYear(qint32 ACompanyId, qint32 AYear);

private:
    TDbConnection* FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
};
