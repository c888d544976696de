/*
 * Holds a purchase by value: the invoice owns its amounts and lines, and each line its parts, so
 * copying the invoice copies the whole tree. Payments are separate records linked by PurchaseId,
 * while the invoice carries just PaidAmount. NewPurchaseInvoice gives the starting values, Amounts
 * can then be turned into Lines, and the line methods keep numbering and references right during
 * edits. Enums have paired functions to and from stored codes, so reordering an enum changes the
 * meaning of stored data.
 */
#pragma once
// The purchase invoice as a value record: amounts per rate, lines, line parts, payments, their stored
// codes and captions, the defaults of a new purchase and the operations on the list of lines.

#include "contractors/uContractor.h"
#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "vat/model/uVatRegister.h"

#include <QList>
#include <QString>
#include <utility>

ARDENO_DECLARE_EXCEPTION(EPurchaseError, Exception);

struct TVehicle;

// Stored as order + 1, like the transactions, line uses and part kinds, so new values may only be
// added at the end, with the count in the FromCode function raised.
enum class TPurchaseState { pstToCheck, pstApproved };
// Code and KPiR column come from tables indexed by the order here, so a new value needs an entry
// at the same place in each.
enum class TPurchaseCostKind { pckNotCost, pckGoods, pckIncidental, pckSalaries, pckOther, pckResearch };
enum class TPurchaseTransaction {
    ptrDomestic,
    ptrIntraEuGoods,
    ptrServicesImport,
    ptrServicesImportEu,
    ptrBuyerLiable,
    ptrGoodsImport33a,
    ptrGoodsImport
};
enum class TPurchaseLineUse { pluGoods, pluFixedAsset, pluIntangible, pluShipping, pluInsurance, pluCost, pluNotCost };
// plpOc to plpGreenCard must stay one unbroken run of insurance kinds, because IsInsurancePart
// tests the range between them.
enum class TPurchaseLinePartKind {
    plpCapital,
    plpInterest,
    plpFee,
    plpOc,
    plpAc,
    plpGap,
    plpNnw,
    plpAssistance,
    plpGlass,
    plpOtherInsurance,
    plpGreenCard
};

struct TPurchaseLinePart {
    TPurchaseLinePartKind Kind = TPurchaseLinePartKind::plpCapital;
    Currency Net;
    // Make leaves it zero for kinds other than plpAc and plpGap; set directly, the field is not
    // checked.
    Currency InsuredValue;

    // The sum insured is kept only for the kinds that have one.
    static TPurchaseLinePart Make(TPurchaseLinePartKind AKind, Currency ANet, Currency AInsuredValue);
};

struct TPurchaseAmount {
    int Id = 0;
    QString Rate;
    Currency Net;
    Currency Vat;
    Currency VatPln;
    bool FixedAsset = false;

    bool HasTaxRate() const;
};

struct TPurchaseLine {
    int Id = 0;
    // Runs from 1 to n in list order after RenumberPurchaseLines; AssetPosition of other lines
    // refers to this number.
    int Position = 0;
    // Both halves of a split line keep the same value, so it need not be unique.
    int SourceLine = 0;
    QString Name;
    QString ProductCode;
    QString UnitName;
    double Quantity = 0;
    double UnitNetPrice = 0;
    Currency Net;
    QString Rate;
    Currency Vat;
    Currency VatPln;
    TPurchaseLineUse Use = TPurchaseLineUse::pluGoods;
    // The defaults of Use and CostKind do not follow from each other; MakePurchaseLine sets a
    // matching pair through DefaultCostKindForUse.
    TPurchaseCostKind CostKind = TPurchaseCostKind::pckNotCost;
    bool Capitalize = false;
    // Position, not index, of the asset line this one is capitalized into; 0 stands for all asset
    // lines. AssetTargets uses it only when IsCapitalizedIncidental is true.
    int AssetPosition = 0;
    int FixedAssetId = 0;
    // True while the line merely mirrors an amount and may be replaced by BuildLinesFromAmounts;
    // splitting or itemizing clears it.
    bool FromAmounts = false;
    // Switches on the three fields below; while false, the getters ignore them and give the
    // invoice's percent and vehicle, with no proportion.
    bool OwnSettlement = false;
    int VatDeductionPercent = 0;
    int VehicleId = 0;
    bool VatProportion = false;
    // 0 inherits the invoice's project, -1 means no project, a positive id is the line's own.
    int ProjectId = 0;
    int ProductId = 0;
    QList<TPurchaseLinePart> Parts;
    QString AccountNumber;

    bool HasTaxRate() const;
    bool IsCapitalizedIncidental() const;
};

struct TPurchasePayment {
    int Id = 0;
    int PurchaseId = 0;
    TDateTime PaymentDate = 0;
    Currency Amount;
    TPaymentForm PaymentForm = TPaymentForm::pfTransfer;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
};

struct TPurchaseVatRules {
    bool Quarterly = false;
    bool CashMethod = false;
    TDateTime FirstPaymentDate = 0;
};

struct TPurchaseTotalsPln {
    Currency Net;
    Currency Vat;
    Currency Gross;
};

// A default constructed invoice has no dates, country or currency; NewPurchaseInvoice fills in the
// issue and receipt dates, PL and PLN.
struct TPurchaseInvoice {
    int Id = 0;
    int CompanyId = 0;
    TPurchaseState State = TPurchaseState::pstApproved;
    bool Rejected = false;
    QString RejectReason;
    bool PreviousProgram = false;
    TInvoiceKind Kind = TInvoiceKind::ikVat;
    QString Number;
    QString CorrectedNumber;
    int ContractorId = 0;
    QString SupplierName;
    QString SupplierCountry;
    QString SupplierTaxId;
    TDateTime IssueDate = 0;
    // 0 means not given; PurchaseOrIssueDate and TaxPointDate then fall back to IssueDate.
    TDateTime PurchaseDate = 0;
    TDateTime ReceiptDate = 0;
    TJpkKsefMarker KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    QString KsefNumber;
    TJpkPurchaseDocument Document = TJpkPurchaseDocument::jpdNone;
    bool Import = false;
    TPurchaseTransaction Transaction = TPurchaseTransaction::ptrDomestic;
    bool SplitPayment = false;
    QString CurrencyCode;
    double ExchangeRate = 0;
    TDateTime ExchangeRateDate = 0;
    Currency TotalNet;
    Currency TotalVat;
    Currency TotalGross;
    Currency TotalVatPln;
    TDateTime DueDate = 0;
    TPaymentForm PaymentForm = TPaymentForm::pfTransfer;
    // Applies to the lines without OwnSettlement, as does VehicleId.
    int VatDeductionPercent = 100;
    int VatYear = 0;
    int VatMonth = 0;
    TPurchaseCostKind CostKind = TPurchaseCostKind::pckOther;
    int VehicleId = 0;
    QString Description;
    QString Notes;
    int ProjectId = 0;
    // Tells a markup of zero from no markup, which ProjectKey writes as a dash.
    bool HasProjectMarkup = false;
    Currency ProjectMarkup;
    bool HasXml = false;
    Currency PaidAmount;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;
    QList<TPurchaseAmount> Amounts;
    // Add and remove through InsertLine, DeleteLine and SplitLine; changing the list directly
    // leaves Position and AssetPosition out of step.
    QList<TPurchaseLine> Lines;

    bool IsForeignCurrency() const;
    TDateTime PurchaseOrIssueDate() const;
    TDateTime TaxPointDate() const;
    Currency AmountDue() const;
    QString StatusText() const;
    bool IsOtherDocument() const;
    QString DocumentTypeText() const;
    bool HasOwnLines() const;
    bool HasLineSettlements() const;

    // This getter and the next three raise EPurchaseError for a bad index and give the value in
    // force, so ask them instead of reading the line's fields.
    int LineVatDeductionPercent(int AIndex) const;
    int LineVehicleId(int AIndex) const;
    bool LineVatProportion(int AIndex) const;
    int LineProjectId(int AIndex) const;
    // Gives indexes into Lines, not positions, so the result is outdated once a line is inserted
    // or deleted.
    QList<int> AssetTargets(int AIndex) const;
    bool LineCountsAsFixedAsset(int AIndex) const;
    QList<int> ProjectIds() const;
    QString ProjectKey() const;

    void InsertLine(int AIndex, const TPurchaseLine& ALine);
    void DeleteLine(int AIndex);
    void SplitLine(int AIndex, const TPurchaseLine& APart);
    void BuildLinesFromAmounts();
    void ItemizeAmounts();

    // Calculation (uPurchaseCalculation).
    void Recalculate();
    Currency LineNetPln(int AIndex) const;
    TPurchaseTotalsPln TotalsPln() const;
    QList<Currency> NonDeductibleVatByLine() const;
    Currency NonDeductibleVat() const;
    Currency AssetInitialValue(int AIndex) const;
    QList<Currency> LineCostValues(bool ADeductsVat) const;
    TJpkAmounts JpkInputAmounts() const;
    TJpkAmounts JpkOutputAmounts() const;
    // Year and month.
    std::pair<int, int> DefaultVatPeriod() const;
    std::pair<int, int> VatPeriod() const;
    TDateTime OutputTaxDate() const;
    std::pair<int, int> OutputTaxPeriod() const;
    bool IsCashMethodDeduction(bool ACompanyCashMethod) const;
    // First days of the first and the last month.
    std::pair<TDateTime, TDateTime> DeductionWindow(const TPurchaseVatRules& ARules) const;
    QString VatPeriodText(const TPurchaseVatRules& ARules) const;

    // Vehicle rules (uPurchaseVehicleRules).
    // The vehicle's deduction percent at the purchase or issue date.
    int VehicleDeductionPercent(const TVehicle& AVehicle) const;
    // A deduction other than 0 follows the vehicle; true when the vehicle or the percent changed.
    bool AssignVehicle(const TVehicle& AVehicle);

    // Supplier rules (uPurchaseValidation).
    TPurchaseTransaction SuggestedTransaction() const;
    QString ForeignSupplierHint() const;
    // The supplier as a new contractor of the register.
    TContractor SupplierContractor() const;
};

TPurchaseInvoice NewPurchaseInvoice(int ACompanyId, TDateTime ADay);
TPurchaseAmount MakePurchaseAmount(const QString& ARate, Currency ANet, Currency AVat, bool AFixedAsset);
TPurchaseLine MakePurchaseLine(const QString& AName, const QString& ARate, Currency ANet, Currency AVat,
                               TPurchaseLineUse AUse);

int PurchaseStateCode(TPurchaseState AValue);
QString PurchaseStateText(TPurchaseState AValue);
TPurchaseState PurchaseStateFromCode(int ACode);
int PurchaseCostKindCode(TPurchaseCostKind AValue);
int PurchaseCostKindColumn(TPurchaseCostKind AValue);
QString PurchaseCostKindText(TPurchaseCostKind AValue);
TPurchaseCostKind PurchaseCostKindFromCode(int ACode);
int PurchaseTransactionCode(TPurchaseTransaction AValue);
QString PurchaseTransactionText(TPurchaseTransaction AValue);
TPurchaseTransaction PurchaseTransactionFromCode(int ACode);
int PurchaseLineUseCode(TPurchaseLineUse AValue);
QString PurchaseLineUseText(TPurchaseLineUse AValue);
TPurchaseLineUse PurchaseLineUseFromCode(int ACode);
int PurchaseLinePartKindCode(TPurchaseLinePartKind AValue);
QString PurchaseLinePartKindText(TPurchaseLinePartKind AValue);
TPurchaseLinePartKind PurchaseLinePartKindFromCode(int ACode);

bool IsBuyerSettledVat(TPurchaseTransaction AValue);
// True for both goods imports, though only ptrGoodsImport33a also counts as buyer settled.
bool IsGoodsImport(TPurchaseTransaction AValue);
// False and no fields for the transactions without output fields.
bool BuyerSettledJpkFields(TPurchaseTransaction AValue, TJpkField& ANetField, TJpkField& ATaxField);
QString BuyerSettledTransactionCodes();
bool IsAssetLineUse(TPurchaseLineUse AValue);
bool IsCapitalizableLineUse(TPurchaseLineUse AValue);
bool IsInsurancePart(TPurchaseLinePartKind AValue);
bool PartKindHasInsuredValue(TPurchaseLinePartKind AValue);
TPurchaseCostKind DefaultCostKindForUse(TPurchaseLineUse AUse, TPurchaseCostKind ACurrent);

int NextLinePosition(const QList<TPurchaseLine>& ALines);
int IndexOfLinePosition(const QList<TPurchaseLine>& ALines, int APosition);
QList<int> AssetLineIndexes(const QList<TPurchaseLine>& ALines);
// Keeps references between lines on the lines they point at after AOldPositions (old position per new
// index, -1 for an inserted line) and numbers the lines 1 to n.
void RenumberPurchaseLines(QList<TPurchaseLine>& ALines, const QList<int>& AOldPositions);
// Gives -1 when none; invoices without an id share 0, so searching for 0 finds the first of them.
int IndexOfPurchaseInvoice(const QList<TPurchaseInvoice>& AInvoices, int AId);
Currency PurchaseLinePartsNet(const QList<TPurchaseLinePart>& AParts);
Currency PurchasePaymentsTotal(const QList<TPurchasePayment>& APayments);
