#pragma once
// The evidence of a company's checks of contractors in the public VAT registers (table
// kontrahent_sprawdzenie, migration module "SprawdzeniaVat"): VAT status, VIES answers and the
// white-list status of bank accounts, each optionally tied to the document that caused it.

#include "contractors/uContractor.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <memory>
#include <functional>

ARDENO_DECLARE_EXCEPTION(EContractorCheckHistoryError, Exception);

class TDbQuery;

enum class TContractorCheckSource { ccsVatApi, ccsWhiteListFile, ccsVies };
int CheckSourceToDb(TContractorCheckSource AValue);
TContractorCheckSource CheckSourceFromDb(int ACode); // never fails: unknown codes read as ccsVatApi
QString CheckSourceName(TContractorCheckSource AValue);

struct TContractorCheck {
    int Id = 0;
    int ContractorId = 0;
    QString TaxIdCountry;
    QString TaxId;
    QString Name;
    TDateTime CheckedAt = 0;
    TContractorCheckSource Source = TContractorCheckSource::ccsVatApi;
    QString Account;
    TVatStatus VatStatus = TVatStatus::vsNotChecked;
    TWhiteListStatus AccountStatus = TWhiteListStatus::wlNotChecked;
    QString RequestId;
    QString User;
    QString DocumentKind;
    int DocumentId = 0;
    QString Document;

    bool HasAccount() const { return !Account.isEmpty(); }
    QString StatusText() const;
};

using TContractorChecks = QList<TContractorCheck>;
// A document's gross amount in PLN from its currency, date and gross amount.
using TPlnAmountFunc = std::function<Currency(const QString& ACurrency, TDateTime ADate, Currency AGross)>;

TContractorChecks ChecksForDocument(const TContractorChecks& AChecks, const QString& AKind, int AId);
TContractorCheckSource CheckSourceOf(const TContractor& AContractor, const QString& ARequestId);

class TContractorCheckHistory {
public:
    TContractorCheckHistory(TDbConnection* AConnection, int ACompanyId);

    void CreateSchema();
    void Add(const TContractorChecks& AChecks);
    TContractorChecks ForTaxId(const QString& ATaxId, const QString& ATaxIdCountry);
    TContractorChecks ForContractor(int AContractorId, const QString& ATaxId, const QString& ATaxIdCountry);
    TContractorChecks ForDocuments(const QString& AKind);

    // Overwrites names, numbers and accounts of the company's records made before ALimit; rows changed.
    static int AnonymizeBefore(TDbConnection& AConnection, int ACompanyId, TDateTime ALimit, const QString& AText);
    static TContractorChecks FromContractor(const TContractor& ABefore, const TContractor& AAfter, const QString& AUser,
                                            TDateTime ACheckedAt, const QString& ADocumentKind, int ADocumentId,
                                            const QString& ADocument);
    // AGrossPln: the gross amount converted at the NBP rate, negative when no rate was found.
    static QString DocumentSummary(const TContractorChecks& AChecks, Currency AGross, const QString& ACurrency,
                                   bool& AWarning, Currency AGrossPln);

private:
    TContractorChecks Read(class TDbQuery& AQuery);

    TDbConnection* FConnection;
    int FCompanyId;
    std::shared_ptr<TDbQuery> FInsert; // prepared once: a batch adds rows for hundreds of contractors
};

bool RegisterContractorCheckMigrations();
