/*
 * Holds a sales invoice in memory as plain copyable records: TInvoice carries the header fields
 * and owns the lists of lines, parties, references, payments and settlement items. Lines and
 * amounts are filled in first, then CalculateInvoice derives the line values, Summary and totals,
 * so those results go stale as soon as an input changes. Lines marked Before hold the state ahead
 * of a correction and sit in the same list as the current ones. TInvoiceSeries separately
 * describes how numbers are patterned and when their counting period changes.
 */
#pragma once
// Value records of a sales invoice, shaped after the FA(3) e-invoice, and small helpers on them.

#include "invoices/model/uInvoiceParty.h"
#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/Currency.h"

#include <QList>

ARDENO_DECLARE_EXCEPTION(EInvoiceError, Exception);
ARDENO_DECLARE_EXCEPTION(EInvoiceConflict, EInvoiceError);

// One row of Lines or OrderLines. The calculation mode picks one side: icGross works from
// GrossPrice into GrossValue, any other mode from NetPrice into NetValue. The opposite value field
// is left as it was, so take a full net, VAT and gross set from ComputeAmounts.
struct TInvoiceLine {
    int Id = 0;
    int LineNo = 0;
    // True for the state before a correction, false for the current state. A correction is summed
    // as current less before: 100.00 net before and 80.00 after give -20.00.
    bool Before = false;
    int CorrectedLineId = 0;
    QString UuId;
    TDateTime SaleDate = 0;
    QString Name;
    QString Index;
    QString Gtin, Pkwiu, Cn, Pkob;
    QString UnitName;
    double Quantity = 0;
    double NetPrice = 0;
    double GrossPrice = 0;
    // Taken off the whole line, not off each unit: 3 pieces at 10.00 with a discount of 5 come to
    // 25.00.
    double Discount = 0;   // an amount, not a percentage
    Currency NetValue;
    Currency GrossValue;
    // Affects ComputeAmounts only. BuildVatSummary works from the line values, so an amount typed
    // here changes neither Summary nor the invoice totals.
    Currency VatAmount;    // typed on the line; 0 = computed
    QString VatRate;
    // Any non-zero value takes precedence over VatRate, and unlike VatRate it can yield a fraction
    // of a percent.
    double OssRate = 0;
    bool Annex15 = false;
    Currency ExciseAmount;
    QString Gtu;
    QString ProcedureCode;
    double ExchangeRate = 0;
    int ProductId = 0;

    TVatSummaryCategory SummaryCategory(bool AMargin) const;
    // Calculation (uInvoiceCalculator).
    bool TryRatePercent(double& APercent) const;
    void ComputeValue(TInvoiceCalculation ACalculation);
    void ComputeAmounts(TInvoiceCalculation ACalculation, bool AMargin, Currency& ANet, Currency& AVat,
                        Currency& AGross) const;
};
using TInvoiceLines = QList<TInvoiceLine>;

// Amounts of one VAT category. They are differences on corrections and settlement invoices, so
// negative values are normal there.
struct TInvoiceSummaryItem {
    TVatSummaryCategory Category = TVatSummaryCategory::vsc1;
    Currency Net;
    Currency Vat;
    // Stays zero unless a positive exchange rate is passed to the calculation, so zero does not
    // mean that Vat is zero too.
    Currency VatPln;
};
using TInvoiceSummary = QList<TInvoiceSummaryItem>;

struct TInvoicePartyEntry {
    TInvoicePartyKind Kind = TInvoicePartyKind::ipkBuyer;
    TInvoiceParty Party;
    QString TaxpayerPrefix;
    int TaxpayerStatus = 0;
    int AuthorizedRole = 0;
};
using TInvoicePartyEntries = QList<TInvoicePartyEntry>;

struct TInvoiceCorrectedRef {
    int InvoiceId = 0;
    QString Number;
    TDateTime IssueDate = 0;
    QString KsefNumber;
};

struct TInvoiceAdvanceRef {
    int InvoiceId = 0;
    QString Number;
    QString KsefNumber;
};

// For an advance invoice or its correction, a non-empty list of these replaces AmountDue with the
// sum of Amount.
struct TInvoiceAdvancePayment {
    TDateTime PaymentDate = 0;
    Currency Amount;
    double ExchangeRate = 0;
};

struct TInvoiceDocumentRef {
    TInvoiceDocumentKind Kind = TInvoiceDocumentKind::idkDeliveryNote;
    QString Number;
    TDateTime DocumentDate = 0;
};

struct TInvoiceDescription {
    int LineNo = 0;
    QString Key;
    QString Value;
};

// Kind supplies the sign: charges are added to the amount due and deductions subtracted, so a
// deduction of 20.00 is entered as 20.00, not as -20.00.
struct TInvoiceSettlementItem {
    TSettlementEntryKind Kind = TSettlementEntryKind::sekCharge;
    Currency Amount;
    QString Reason;
};
using TInvoiceSettlementItems = QList<TInvoiceSettlementItem>;

struct TInvoicePaymentTerm {
    TDateTime DueDate = 0;
    int Quantity = 0;
    QString UnitName;
    QString StartEvent;
};

struct TInvoicePayment {
    Currency Amount;
    TDateTime PaymentDate = 0;
    TPaymentForm Form = TPaymentForm::pfNone;
    QString OtherDescription;
};

struct TInvoiceBankAccount {
    bool Factor = false;
    QString Number;
    QString Swift;
    int OwnBankType = 0;
    QString BankName;
    QString Description;
};
using TInvoiceBankAccounts = QList<TInvoiceBankAccount>;

struct TInvoiceNewVehicle {
    int LineNo = 0;
    TDateTime ApprovalDate = 0;
    int Kind = 1;   // 2 a vessel, 3 an aircraft, anything else a land vehicle
    QString MileageOrHours;
    QString Make, Model, Color, RegistrationNo, ProductionYear;
    QString Vin, BodyNo, ChassisNo, FrameNo, VehicleType, HullNo, SerialNo;
};

// Unlike TInvoicePayment it is not a part of TInvoice; InvoiceId ties it to the invoice.
struct TInvoiceReceivedPayment {
    int Id = 0;
    int InvoiceId = 0;
    TDateTime PaymentDate = 0;
    Currency Amount;   // negative for a refund
    TPaymentForm Form = TPaymentForm::pfNone;
    QString Description;
    double ExchangeRate = 0;
    bool AtIssue = false;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
};
using TInvoiceReceivedPayments = QList<TInvoiceReceivedPayment>;

// A default record already reads kisPending and korOffline24 while Exists is false, so look at
// Exists before giving the other fields a meaning.
struct TInvoiceKsefInfo {
    bool Exists = false;
    QString EnvironmentCode;
    TKsefInvoiceState State = TKsefInvoiceState::kisPending;
    QString KsefNumber;
    TDateTime AcceptedAt = 0;
    QString FileHash;
    bool Offline = false;
    QString OfflineQrUrl;
    TDateTime SendDeadline = 0;
    TKsefOfflineReason OfflineReason = TKsefOfflineReason::korOffline24;
    TDateTime OfflineEndDate = 0;
    bool OutsideKsef = false;

    bool IsOfflinePending() const;
};

struct TInvoice {
    int Id = 0;
    int CompanyId = 0;
    TInvoiceKind Kind = TInvoiceKind::ikVat;
    TInvoiceState State = TInvoiceState::isDraft;
    int SeriesId = 0;
    QString Number;
    int NumberInSeries = 0;
    int ContractorId = 0;
    TDateTime IssueDate = 0;
    QString IssuePlace;
    TDateTime SaleDate = 0;
    TDateTime PeriodFrom = 0, PeriodTo = 0;
    QString CurrencyCode;
    // Read by the calculation only when IsForeignCurrency holds; at 0 the VAT in PLN stays zero.
    double ExchangeRate = 0;
    TDateTime ExchangeRateDate = 0;
    QString ExchangeTableNo;
    TInvoiceCalculation Calculation = TInvoiceCalculation::icNet;
    Currency TotalNet, TotalVat, TotalGross, TotalVatPln;
    // An input on advance invoices, where it is the amount spread over the order. For other kinds
    // CalculateInvoice overwrites it with TotalGross.
    Currency AmountDue;
    bool CashMethod = false;
    bool SelfBilling = false;
    bool ReverseCharge = false;
    bool SplitPayment = false;
    TExemptionBasis Exemption = TExemptionBasis::ebNone;
    QString ExemptionText;
    bool NewVehiclesFlag = false;
    bool Art42Section5 = false;
    bool TriangularProcedure = false;
    TMarginProcedure Margin = TMarginProcedure::mpNone;
    QString CorrectionReason;
    TCorrectionType CorrectionType = TCorrectionType::ctNone;
    QString CorrectionPeriod;
    QString CorrectedNumber;
    // For an advance correction, the earlier amount: it is spread over the order like AmountDue
    // and subtracted from that result.
    Currency AmountBeforeCorrection;
    double RateBeforeCorrection = 0;
    Currency OrderValue;
    bool ReceiptInvoice = false;
    bool RelatedParties = false;
    bool ExciseRefund = false;
    QString DeliveryTerms;
    double ContractRate = 0;
    QString ContractCurrency;
    bool Intermediary = false;
    TPaymentStatus PaymentStatus = TPaymentStatus::psUnpaid;
    TDateTime PaymentDate = 0;
    TPaymentForm PaymentForm = TPaymentForm::pfNone;
    QString OtherPaymentDescription;
    QString DiscountTerms, DiscountAmount;
    QString PaymentLink;
    QString Ipksef;
    // At most one is non-zero after CalculateInvoice, and both are zero without settlement items.
    // An amount due of 100.00 with a charge of 10.00 and a deduction of 150.00 gives -40.00,
    // stored as ToPay 0 and ToSettle 40.00.
    Currency ToPay, ToSettle;
    QString Footer;
    QString Footer2;
    QString RegistryFullName, Krs, Regon, Bdo;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    QString IssuedBy;
    TDateTime IssuedAt = 0;
    int Version = 0;
    bool External = false;
    QString ExternalKsefNumber;
    bool ExternalFromKsef = false;
    TInvoiceLines Lines;
    TInvoiceLines OrderLines;
    TInvoiceSummary Summary;
    TInvoicePartyEntries Parties;
    QList<TInvoiceCorrectedRef> Corrected;
    QList<TInvoiceAdvanceRef> Advances;
    QList<TInvoiceAdvancePayment> AdvancePayments;
    QList<TInvoiceDocumentRef> Documents;
    QList<TInvoiceDescription> Descriptions;
    TInvoiceSettlementItems Settlements;
    QList<TInvoicePaymentTerm> PaymentTerms;
    QList<TInvoicePayment> Payments;
    TInvoiceBankAccounts BankAccounts;
    QList<TInvoiceNewVehicle> NewVehicles;
    TInvoiceKsefInfo Ksef;

    bool IsForeignCurrency() const;
    TDateTime TaxPointDate() const;
    bool HasParty(TInvoicePartyKind AKind) const;
    // Hands out a copy, so a changed party has to be put back with SetParty.
    TInvoiceParty Party(TInvoicePartyKind AKind) const;
    void SetParty(TInvoicePartyKind AKind, const TInvoiceParty& AParty);
    TInvoiceParties GetParties() const;
    QString EffectiveKsefNumber() const;
};

TInvoice NewInvoice(int ACompanyId, TInvoiceKind AKind, TDateTime AIssueDate);
bool IsKsefNumberFormat(const QString& AText);
// Selects by the Before flag and returns copies; compute the line values first, because later
// changes to the originals do not show in the result.
TInvoiceLines FilterLines(const TInvoiceLines& ALines, bool ABefore);

TInvoicePartyEntry MakePartyEntry(TInvoicePartyKind AKind, const TInvoiceParty& AParty);
int PartyEntryIndex(const TInvoicePartyEntries& AEntries, TInvoicePartyKind AKind);
TInvoicePartyEntries PartyEntriesOfKind(const TInvoicePartyEntries& AEntries, TInvoicePartyKind AKind);

// Callers count on amounts of one category being merged into one item, which lets
// SummaryDifference subtract by adding negated amounts.
void AddToVatSummary(TInvoiceSummary& ASummary, TVatSummaryCategory ACategory, Currency ANet, Currency AVat,
                     Currency AVatPln);
void SortSummary(TInvoiceSummary& ASummary);
Currency SummaryNet(const TInvoiceSummary& ASummary);
Currency SummaryVat(const TInvoiceSummary& ASummary);
Currency SummaryVatPln(const TInvoiceSummary& ASummary);

Currency ReceivedPaymentsTotal(const TInvoiceReceivedPayments& APayments);
Currency SettlementTotal(const TInvoiceSettlementItems& AItems, TSettlementEntryKind AKind);
int SellerBankAccountIndex(const TInvoiceBankAccounts& AAccounts);
bool HasSellerBankAccount(const TInvoiceBankAccounts& AAccounts);

// Array helpers: the arrays are QLists (count, append); deleting outside the array raises ERangeError.
void DeleteLine(TInvoiceLines& ALines, int AIndex);
void DeletePartyEntry(TInvoicePartyEntries& AEntries, int AIndex);

// ---- numbering series -------------------------------------------------------------------------------

// Stored as ordinal + 1 in okres_numeracji.
enum class TNumberingPeriod { npMonthly, npYearly, npContinuous, npDaily };

struct TInvoiceSeries {
    int Id = 0;
    int CompanyId = 0;
    TInvoiceKind Kind = TInvoiceKind::ikVat;
    QString Symbol;
    QString Name;
    QString Pattern;
    TNumberingPeriod Period = TNumberingPeriod::npMonthly;
    bool IsDefault = false;
    bool Active = true;

    // The counter key of the period holding ADate; 0 for the parts the period does not have.
    void PeriodKey(TDateTime ADate, int& AYear, int& AMonth, int& ADay) const;
    // [AFrom, ATo) of the period holding ADate, without time; False (and 0, 0) for a continuous series.
    bool PeriodRange(TDateTime ADate, TDateTime& AFrom, TDateTime& ATo) const;
    QString PeriodText(TDateTime ADate) const;
    // A VAT series also numbers settlement and simplified invoices, a correction series the corrections
    // of advance and settlement invoices.
    bool ServesKind(TInvoiceKind AKind) const;
    QString DisplayText() const;
};
using TInvoiceSeriesList = QList<TInvoiceSeries>;

struct TInvoiceSeriesProduct {
    int SeriesId = 0;
    int ProductId = 0;
    QString Code;
    QString Name;
};
using TInvoiceSeriesProducts = QList<TInvoiceSeriesProduct>;

TInvoiceSeries NewInvoiceSeries(int ACompanyId, TInvoiceKind AKind, const QString& ASymbol, const QString& AName,
                                const QString& APattern, TNumberingPeriod APeriod);
// Stored codes follow the order of the enum, npMonthly 1 to npDaily 4, so inserting or reordering
// values would change the meaning of stored series.
int NumberingPeriodToDb(TNumberingPeriod APeriod);
TNumberingPeriod NumberingPeriodFromDb(int ACode);   // EInvoiceError outside 1..4
QString NumberingPeriodName(TNumberingPeriod APeriod);

// The number made from a pattern such as "FV/{NR:4}/{MM}/{RRRR}" (fields {NR}, {NR:n}, {DD}, {MM},
// {RRRR}, {RR}, in any case); EInvoiceError for a pattern that is not valid.
QString FormatInvoiceNumber(const QString& APattern, int ANumber, TDateTime ADate);
bool ValidateNumberPattern(const QString& APattern, QString& AError);
// Also: the pattern tells apart the numbers of different periods (month and year for a monthly series...).
bool ValidatePatternForPeriod(const QString& APattern, TNumberingPeriod APeriod, QString& AError);
