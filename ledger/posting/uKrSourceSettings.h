#pragma once
// The per-company choices of how the other modules' documents become ledger source documents: the option
// records of the module sources with their defaults, their validation, and the repository that keeps
// them in kr_zrodlo_ustawienia and kr_zrodlo_kasa_fiskalna (migration module "VerbilPodpiecie").

#include "ledger/core/uKrRepository.h"
#include "ledger/posting/uKrSourceTools.h"

#include <QList>
#include <QString>
#include <QStringList>

// ---- Options of the module sources ----

enum class TKrSalesDateRule { ksdSaleDate, ksdIssueDate };
using enum TKrSalesDateRule;
enum class TKrPurchaseDateRule { kpdPurchaseDate, kpdIssueDate, kpdReceiptDate };
using enum TKrPurchaseDateRule;
enum class TKrDepreciationPlanKind { kdpBook, kdpTax };
using enum TKrDepreciationPlanKind;
enum class TKrPayrollPostingDate { kpdMonthEnd, kpdPaymentDate };
using enum TKrPayrollPostingDate;

struct TKrSalesSourceOptions {
    TKrSalesDateRule DateRule = ksdSaleDate;
    bool IncludeReceiptInvoices = false;
    bool IncludePreviousProgram = false;
    QString GoodsCategory;
    QString ServicesCategory;
    QString DefaultCategory;
    qint32 RetailContractorId = 0;
};

struct TKrPurchaseSourceOptions {
    TKrPurchaseDateRule DateRule = kpdPurchaseDate;
    QString GoodsCategory;
    QString DefaultCategory;
    QString FixedAssetCategory;
    QString IntangibleCategory;
    QString NotCostCategory;
};

struct TKrBankSourceOptions {
    QStringList OwnerNames; // the company's partners as bank statements name them
};

struct TKrFiscalCashDesk {
    QString DeviceNo; // empty: every device without an assignment of its own
    qint32 CashDeskId = 0;
};
using TKrFiscalCashDesks = QList<TKrFiscalCashDesk>;
using TKrFiscalCashDeskArrayHelper = TKrArrayHelper<TKrFiscalCashDesk>;
TKrFiscalCashDesk InitKrFiscalCashDesk(const QString& ADeviceNo, qint32 ACashDeskId);

TKrSalesSourceOptions DefaultKrSalesSourceOptions();
TKrPurchaseSourceOptions DefaultKrPurchaseSourceOptions();

// ---- Settings of a company ----

struct TKrSourceSettings {
    TKrSalesSourceOptions Sales;
    TKrPurchaseSourceOptions Purchases;
    QString FiscalCategory;
    TKrFiscalCashDesks FiscalDesks;
    TKrBankSourceOptions Bank;
    TKrDepreciationPlanKind DepreciationPlan = kdpBook;
    TKrRateLookup Rates; // never stored

    // The message of the first failing rule, or the empty text.
    QString Validate() const;
    // The partners joined with "; ".
    QString OwnerNamesText() const;
    // Pieces split at ";", CR and LF, trimmed, empty ones dropped.
    void SetOwnerNamesText(const QString& AText);
};
TKrSourceSettings DefaultKrSourceSettings();

struct TKrCompanySourceSettings {
    TKrSourceSettings Sources;
    TKrPayrollPostingDate PayrollPostingDate = kpdMonthEnd;
    bool Stored = false; // a row exists in the database
    qint32 Version = 0;
};
void InitKrCompanySourceSettings(TKrCompanySourceSettings& ASettings);

// The message for one category code (at most 30 letters A..Z, digits and "_", lower case accepted), or
// the empty text.
QString KrValidateSourceCategory(const QString& ACode, const QString& ALabel);

class TKrSourceSettingsRepository {
public:
    // Raises EArgumentNilException without the books repository (not owned); its connection is used.
    explicit TKrSourceSettingsRepository(TKrRepository* ABooks);

    // Trimmed, every space removed, ASCII upper-cased.
    static QString NormalizeDeviceNo(const QString& ADeviceNo);

    bool SchemaExists();
    // The ledger core tables first, then the pending steps of "VerbilPodpiecie".
    void CreateSchema();

    // The defaults when nothing is stored; device assignments are read either way.
    TKrCompanySourceSettings Load(qint32 ACompanyId);
    // Validates, checks the version and writes both tables in one transaction; on success ASettings is
    // stored with the new version, on failure it keeps its old Stored and Version.
    void Save(qint32 ACompanyId, TKrCompanySourceSettings& ASettings, const QString& AUser);

private:
    TKrFiscalCashDesks LoadFiscalDesks(qint32 ACompanyId);
    void SaveFiscalDesks(qint32 ACompanyId, const TKrFiscalCashDesks& ADesks, const QString& AUser, TDateTime ANow);

    TKrRepository* FBooks;
    TDbConnection* FConnection;
};

// Registers step 1 of "VerbilPodpiecie" with the global migrator (once), after the ledger core's steps.
bool RegisterKrSourceSettingsMigrations();
// Step 1 of "VerbilPodpiecie": kr_zrodlo_ustawienia and kr_zrodlo_kasa_fiskalna.
void CreateKrLinkTablesV1(TDbConnection& AConnection);
