/*
 * Gives the invoice code one shared set of enumerations, with free functions that convert and
 * classify their values. The order of the enumerators is part of the contract, since stored
 * numbers and name lookups are derived from it. Values read back pass through the FromDb and Try
 * functions, while the VAT functions lead from a rate code to a summary category and on to its
 * element names.
 */
#pragma once
// Vocabulary of the sales-invoice model: enumerations, their stored codes, Polish names, FA(3) element
// names and the small rules hanging on them. No state.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <functional>

// Raised for an unknown stored number, invoice kind code or VAT rate code by the functions that
// have no other way to report failure.
ARDENO_DECLARE_EXCEPTION(EInvoiceType, Exception);

// The order matches the code and name arrays in the implementation, so a new kind needs an entry
// at the same position in both.
enum class TInvoiceKind { ikVat, ikCorrection, ikAdvance, ikSettlement, ikSimplified, ikAdvanceCorrection, ikSettlementCorrection };
enum class TInvoiceState { isDraft, isIssued, isCancelled };
enum class TInvoiceCalculation { icNet, icGross };
enum class TCorrectionType { ctNone, ctOriginalDate, ctCorrectionDate, ctOtherDate };
// The two Before kinds hold party data from before a correction; validation refuses them on other
// invoice kinds.
enum class TInvoicePartyKind { ipkSeller, ipkBuyer, ipkThirdParty, ipkAuthorized, ipkSellerBefore, ipkBuyerBefore };
// Everything up to and including vsc5 counts as taxed in VatCategoryHasTax, so position decides
// whether a VAT element exists.
enum class TVatSummaryCategory { vsc1, vsc2, vsc3, vsc4, vsc5, vsc6_1, vsc6_2, vsc6_3, vsc7, vsc8, vsc9, vsc10, vsc11 };
enum class TPaymentForm { pfNone, pfCash, pfCard, pfVoucher, pfCheque, pfCredit, pfTransfer, pfMobile };
enum class TPaymentStatus { psUnpaid, psPaid, psPartiallyPaid };
enum class TExemptionBasis { ebNone, ebAct, ebDirective, ebOther };
// A value other than mpNone makes validation skip the VAT rate check on the lines.
enum class TMarginProcedure { mpNone, mpTourism, mpUsedGoods, mpArt, mpAntiques };
enum class TInvoiceDocumentKind { idkDeliveryNote, idkContract, idkOrder, idkBatch };
enum class TSettlementEntryKind { sekCharge, sekDeduction };
enum class TKsefInvoiceState { kisPending, kisProcessing, kisAccepted, kisRejected };
// Stored as ordinal plus 1. The middle two reasons have an end date from which the sending
// deadline is counted.
enum class TKsefOfflineReason { korOffline24, korUnavailability, korFailure, korTotalFailure };

struct TInvoiceVatDefaults {
    bool SellerExempt = false;
    TExemptionBasis Exemption = TExemptionBasis::ebNone;
    QString ExemptionText;
};

// A suggested exchange rate for an invoice.
struct TInvoiceRate {
    double Rate = 0;
    TDateTime RateDate = 0;
    QString TableNo;
    QString Warning;
    // Builds the Polish hint shown with the rate; the table number and the warning appear only
    // when they are filled. ADay is the day the rate has to precede, not the day of the rate
    // itself.
    QString SuggestionText(const QString& ACurrencyCode, TDateTime ADay) const;
};
using TInvoiceRateLookup = std::function<TInvoiceRate(const QString& ACurrencyCode, TDateTime ADay)>;

QString InvoiceKindCode(TInvoiceKind AKind);
QString InvoiceKindName(TInvoiceKind AKind);
bool IsCorrectionKind(TInvoiceKind AKind);
bool IsAdvanceKind(TInvoiceKind AKind);
TInvoiceKind CorrectionKindFor(TInvoiceKind AKind);
// Sets AKind to ikVat when it returns false.
bool TryInvoiceKindFromCode(const QString& ACode, TInvoiceKind& AKind);
TInvoiceKind InvoiceKindFromCode(const QString& ACode);

int InvoiceStateToDb(TInvoiceState AValue);
TInvoiceState InvoiceStateFromDb(int ACode);
int CalculationToDb(TInvoiceCalculation AValue);
TInvoiceCalculation CalculationFromDb(int ACode);
int CorrectionTypeToDb(TCorrectionType AValue);
TCorrectionType CorrectionTypeFromDb(int ACode);
int PartyKindToDb(TInvoicePartyKind AValue);
TInvoicePartyKind PartyKindFromDb(int ACode);
int PaymentFormToDb(TPaymentForm AValue);
TPaymentForm PaymentFormFromDb(int ACode);
int KsefInvoiceStateToDb(TKsefInvoiceState AValue);
TKsefInvoiceState KsefInvoiceStateFromDb(int ACode);
int KsefOfflineReasonToDb(TKsefOfflineReason AValue);
TKsefOfflineReason KsefOfflineReasonFromDb(int ACode);   // never fails: unknown codes are offline24
int ExemptionToDb(TExemptionBasis AValue);
int MarginToDb(TMarginProcedure AValue);
int DocumentKindToDb(TInvoiceDocumentKind AValue);
int SettlementKindToDb(TSettlementEntryKind AValue);

QString InvoiceStateName(TInvoiceState AValue);
QString CorrectionTypeName(TCorrectionType AValue);
QString PaymentFormName(TPaymentForm AValue);
QString KsefInvoiceStateName(TKsefInvoiceState AValue);
QString KsefOfflineReasonName(TKsefOfflineReason AValue);

QString VatCategoryCode(TVatSummaryCategory ACategory);
QString VatCategoryNetElement(TVatSummaryCategory ACategory);
QString VatCategoryVatElement(TVatSummaryCategory ACategory);   // empty for categories without VAT
bool VatCategoryHasTax(TVatSummaryCategory ACategory);
bool TryVatSummaryCategory(const QString& ACode, TVatSummaryCategory& ACategory);
QString ExemptionElement(TExemptionBasis AValue);
QString MarginElement(TMarginProcedure AValue);

const QStringList& VatRateCodes();
bool IsVatRateCode(const QString& AText);
// False also for valid codes without a plain number, such as "zw"; APercent is then 0.
bool TryVatRatePercent(const QString& ACode, int& APercent);
// Raises EInvoiceType for an unknown rate code, unless AMargin or AHasOssRate has already decided
// the category.
TVatSummaryCategory VatSummaryCategoryOf(const QString& ARateCode, bool AHasOssRate, bool AMargin);

const QStringList& GtuCodes();
bool IsGtuCode(const QString& AText);
bool IsProcedureCode(const QString& AText);

bool KsefOfflineReasonHasEnd(TKsefOfflineReason AReason);
bool IsKsefTotalFailure(TKsefOfflineReason AReason);
// 0 when there is no deadline.
TDateTime KsefOfflineSendDeadline(TKsefOfflineReason AReason, TDateTime AIssueDate, TDateTime AEndDate);
