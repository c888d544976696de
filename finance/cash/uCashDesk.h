#pragma once
// The vocabulary of the cash desks: desks with their numbering patterns, KP and KW documents with their
// categories and settled invoices, cash reports, the document filter and the user's rights in "CASH".
// No database here; the validations return the messages the store raises and the windows show.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>

ARDENO_DECLARE_EXCEPTION(ECashDeskError, Exception);
ARDENO_DECLARE_EXCEPTION(ECashDeskConflict, ECashDeskError);

enum class TCashDocumentKind { cdkReceipt, cdkPayment };
using enum TCashDocumentKind;
enum class TCashNumberingPeriod { cnpYear, cnpMonth };
using enum TCashNumberingPeriod;
enum class TCashReportPeriod { crpDay, crpWeek, crpMonth };
using enum TCashReportPeriod;
enum class TCashReportState { crsOpen, crsClosed };
using enum TCashReportState;
enum class TCashSettlementKind { cskSale, cskPurchase };
using enum TCashSettlementKind;
enum class TCashCategory {
    ccReceivable,
    ccPayable,
    ccOwnTransfer,
    ccEmployee,
    ccPartner,
    ccSalaries,
    ccContracts,
    ccOtherTaxes,
    ccOtherCosts,
    ccOtherRevenue
};
using enum TCashCategory;
inline constexpr int CashCategoryCount = 10;

// The function code of the cash module in the rights system.
inline constexpr const char* CashFunctionCode = "CASH";

int CashDocumentKindCode(TCashDocumentKind AKind);
TCashDocumentKind CashDocumentKindFromCode(int ACode);
QString CashDocumentKindSymbol(TCashDocumentKind AKind);
QString CashDocumentKindCaption(TCashDocumentKind AKind);
int CashNumberingPeriodCode(TCashNumberingPeriod APeriod);
TCashNumberingPeriod CashNumberingPeriodFromCode(int ACode);
QString CashNumberingPeriodCaption(TCashNumberingPeriod APeriod);
int CashReportPeriodCode(TCashReportPeriod APeriod);
TCashReportPeriod CashReportPeriodFromCode(int ACode);
QString CashReportPeriodCaption(TCashReportPeriod APeriod);
int CashReportStateCode(TCashReportState AState);
TCashReportState CashReportStateFromCode(int ACode);
QString CashReportStateCaption(TCashReportState AState);
int CashSettlementKindCode(TCashSettlementKind AKind);
TCashSettlementKind CashSettlementKindFromCode(int ACode);
QString CashSettlementKindCaption(TCashSettlementKind AKind);
QString CashCategoryCode(TCashCategory ACategory);
QString CashCategoryCaption(TCashCategory ACategory);
QString CashCategoryDescription(TCashCategory ACategory);
// The text trimmed and compared without regard to case; False and ccReceivable for an unknown code.
bool TryCashCategoryFromCode(const QString& ACode, TCashCategory& ACategory);

bool CashCategoryAllowed(TCashCategory ACategory, TCashDocumentKind AKind);
bool CashCategorySettles(TCashCategory ACategory, TCashSettlementKind& AKind);
bool CashCategoryNeedsParty(TCashCategory ACategory);
using TCashCategories = QList<TCashCategory>;
TCashCategories CashCategoriesFor(TCashDocumentKind AKind);

// year × 100, or year × 100 + month under monthly numbering.
int CashNumberingKey(TCashNumberingPeriod APeriod, TDateTime ADate);
TDateTime CashReportPeriodEnd(TCashReportPeriod APeriod, TDateTime ADate);
QString RenderCashNumber(const QString& APattern, const QString& ASymbol, TDateTime ADate, int ANumber);
// Empty when the pattern is good; messages start in lower case, callers put a prefix in front.
QString ValidateCashNumberPattern(const QString& APattern, TCashNumberingPeriod APeriod, const QString& ASymbol);

// To the grosz, half away from zero, decimal-exact.
Currency RoundAmount(double AValue);
// "1 234,50 PLN": two decimals, a space between thousands, the code after a space when given.
QString FormatCashAmount(Currency AAmount, const QString& ACurrencyCode);

struct TCashDesk {
    int Id = 0;
    int CompanyId = 0;
    QString Name;
    QString Symbol;
    QString CurrencyCode;
    QString ReceiptPattern;
    QString PaymentPattern;
    QString ReportPattern;
    TCashNumberingPeriod NumberingPeriod = cnpYear;
    TCashReportPeriod ReportPeriod = crpMonth;
    TDateTime OpeningDate = 0;
    Currency OpeningBalance;
    bool Active = true;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;

    static TCashDesk NewDesk(int ACompanyId, TDateTime AToday);
    QString NormalizedCurrency() const;
    bool IsForeignCurrency() const;
    QString DisplayText() const;
    QString PatternFor(TCashDocumentKind AKind) const;
    QString Validate() const;
};
using TCashDesks = QList<TCashDesk>;

struct TCashSettlement {
    int Id = 0;
    int DocumentId = 0;
    TCashSettlementKind Kind = cskSale;
    int InvoiceId = 0;
    QString InvoiceNumber;
    Currency Amount;
    int PaymentId = 0;
};
using TCashSettlements = QList<TCashSettlement>;

struct TCashDocument {
    int Id = 0;
    int CompanyId = 0;
    int DeskId = 0;
    TCashDocumentKind Kind = cdkReceipt;
    QString Number;
    int SequenceNo = 0;
    int NumberingKey = 0;
    TDateTime Date = 0;
    int ContractorId = 0;
    QString ContractorName;
    int EmployeeId = 0;
    Currency Amount;
    QString CurrencyCode;
    double ExchangeRate = 0;
    TDateTime RateDate = 0;
    QString RateTable;
    TCashCategory Category = ccReceivable;
    QString Title;
    QString Notes;
    TCashSettlements Settlements;
    QString DeskSymbol;
    QString DeskName;
    bool Closed = false;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;

    static TCashDocument NewDocument(const TCashDesk& ADesk, TCashDocumentKind AKind, TDateTime ADate);
    Currency SignedAmount() const;
    QString NormalizedCurrency() const;
    Currency AmountPln() const;
    QString Caption() const;
    QString Validate(const TCashDesk& ADesk) const;
};
using TCashDocuments = QList<TCashDocument>;

struct TCashDocumentFilter {
    int DeskId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    QList<TCashDocumentKind> Kinds; // empty or both: every kind

    static TCashDocumentFilter Create(int ADeskId, TDateTime ADateFrom, TDateTime ADateTo);
};

struct TCashReport {
    int Id = 0;
    int CompanyId = 0;
    int DeskId = 0;
    QString Number;
    int SequenceNo = 0;
    int NumberingKey = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    Currency OpeningBalance;
    Currency Receipts;
    Currency Payments;
    Currency ClosingBalance;
    int ReceiptCount = 0;
    int PaymentCount = 0;
    TCashReportState State = crsOpen;
    QString ClosedBy;
    TDateTime ClosedAt = 0;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;

    bool IsClosed() const { return State == crsClosed; }
};
using TCashReports = QList<TCashReport>;

struct TCashDeskAccess {
    QString UserName;
    TUserPermissions Permissions;
    bool IsAdmin = false;

    static TCashDeskAccess FromUser(const TUser& AUser);
    bool CanAdd() const { return Permissions.Contains(upAdd); }
    bool CanEdit() const { return Permissions.Contains(upEdit); }
    bool CanDelete() const { return Permissions.Contains(upDelete); }
    bool CanPrint() const { return Permissions.Contains(upPrint); }
    // Reopening and deleting cash reports.
    bool CanReopen() const { return IsAdmin || Permissions.Contains(upDelete); }
};

// Array helpers: -1 when absent.
int IndexOfCashDesk(const TCashDesks& ADesks, int AId);
int IndexOfCashDocument(const TCashDocuments& ADocuments, int AId);
int IndexOfCashReport(const TCashReports& AReports, int AId);
int IndexOfCashCategory(const TCashCategories& ACategories, TCashCategory ACategory);
int IndexOfCashSettlement(const TCashSettlements& ASettlements, TCashSettlementKind AKind, int AInvoiceId);
// Raises ERangeError for an index outside the array.
void DeleteCashSettlement(TCashSettlements& ASettlements, int AIndex);
Currency CashSettlementsTotal(const TCashSettlements& ASettlements);
QString CashSettlementsInvoiceNumbers(const TCashSettlements& ASettlements);

// Registers "CASH" under AGroup unless it is registered already.
void RegisterCashFunction(const QString& AGroup);
