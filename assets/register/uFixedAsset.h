/*
 * Declares the plain value types that the register passes around and the functions that work on
 * them. A card begins in NewFixedAsset, is filled in, and is brought to a consistent form by
 * Normalized, which returns a new card. Later changes of value or rate are separate records tied
 * to the card by AssetId, so InitialValue stays as entered and ValueChangesUpTo supplies the
 * difference. An unset date or document link is 0, and amounts and percentages are both held as
 * Currency.
 */
#pragma once
// The asset card of the fixed-asset register: its enumerations with stored codes and captions, value changes,
// the disposal summary, normalisation, the small computations and texts the register shares, and the card's
// validation against the income tax rules. Nothing here reads the database.

#include "assets/register/uKstCatalog.h"
#include "contractors/uContractorValidation.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EFixedAssetError, Exception);

// In the enumerations with stored codes the order fixes both the code and the caption index.
// Adding an enumerator in the middle would change the meaning of codes already stored, so new ones
// go at the end.
enum class TFixedAssetKind { fakTangible, fakIntangible };
using enum TFixedAssetKind;
// The kind decides the shortest write-off period, see IntangibleKindMinMonths.
enum class TIntangibleKind { ikSoftware, ikFilmLicense, ikDevelopment, ikOther };
using enum TIntangibleKind;
enum class TAssetSource { asPurchase, asProduction, asDonation, asContribution, asDisclosure, asOther };
using enum TAssetSource;
// The method decides which card fields survive Normalized and in which month depreciation starts.
enum class TDepreciationMethod {
    dmLinear, dmDegressive, dmIndividual, dmOneOffLowValue, dmOneOffDeMinimis, dmOneOffNew, dmNone
};
using enum TDepreciationMethod;
// ibNone has to stay first, since its stored code is 0.
enum class TIndividualBasis { ibNone, ibUsed, ibImproved, ibForeignInvestment };
using enum TIndividualBasis;
enum class TDepreciationFrequency { dfMonthly, dfQuarterly, dfYearly };
using enum TDepreciationFrequency;
// dkNone has to stay first, since its stored code is 0.
enum class TDisposalKind { dkNone, dkSale, dkLiquidation, dkShortage, dkDonation, dkWithdrawal, dkOther, dkReturn };
using enum TDisposalKind;
// The first two kinds change the depreciable value and use Amount; the last two carry a percentage
// in Rate.
enum class TFixedAssetChangeKind { fckImprovement, fckValueCorrection, fckRateChange, fckVatUseChange };
using enum TFixedAssetChangeKind;

// Stored codes; the from-code routines raise EArgumentOutOfRange with the caption's message.
int FixedAssetKindCode(TFixedAssetKind AValue);
QString FixedAssetKindName(TFixedAssetKind AValue);
// Throws for a code outside the range, so a bad stored value does not turn into an enumerator.
TFixedAssetKind FixedAssetKindFromCode(int ACode);
int IntangibleKindCode(TIntangibleKind AValue);
QString IntangibleKindName(TIntangibleKind AValue);
TIntangibleKind IntangibleKindFromCode(int ACode);
int IntangibleKindMinMonths(TIntangibleKind AValue);
int AssetSourceCode(TAssetSource AValue);
QString AssetSourceName(TAssetSource AValue);
TAssetSource AssetSourceFromCode(int ACode);
int DepreciationMethodCode(TDepreciationMethod AValue);
QString DepreciationMethodName(TDepreciationMethod AValue);
TDepreciationMethod DepreciationMethodFromCode(int ACode);
int IndividualBasisCode(TIndividualBasis AValue);
QString IndividualBasisName(TIndividualBasis AValue);
TIndividualBasis IndividualBasisFromCode(int ACode);
int DepreciationFrequencyCode(TDepreciationFrequency AValue);
QString DepreciationFrequencyName(TDepreciationFrequency AValue);
TDepreciationFrequency DepreciationFrequencyFromCode(int ACode);
int DisposalKindCode(TDisposalKind AValue);
QString DisposalKindName(TDisposalKind AValue);
TDisposalKind DisposalKindFromCode(int ACode);
int FixedAssetChangeKindCode(TFixedAssetChangeKind AValue);
QString FixedAssetChangeKindName(TFixedAssetChangeKind AValue);
TFixedAssetChangeKind FixedAssetChangeKindFromCode(int ACode);

// Lengths are compared with QString::size. The text limit also serves the notes and event
// descriptions of the balance plan, and the document limit the event document numbers.
inline constexpr int FixedAssetMaxInventoryNumberLength = 30;
inline constexpr int FixedAssetMaxNameLength = 200;
inline constexpr int FixedAssetMaxDocumentLength = 100;
inline constexpr int FixedAssetMaxTextLength = 500;
// 999 999 999,99
inline constexpr Currency FixedAssetMaxAmount = Currency::FromRaw(9999999999900);

// One asset card. Currency fields start at zero, which for BusinessUsePercent and Coefficient is
// read as not given and becomes 100 and 1 in Normalized.
struct TFixedAsset {
    // With 0 CalculateBalancePlan takes all the changes and events it is given as belonging to
    // this card; otherwise it filters them by this id.
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TFixedAssetKind Kind = fakTangible;
    QString InventoryNumber;
    QString Name;
    QString KstSymbol;
    // Normalized leaves it set on a tangible card, so test Kind before using it.
    TIntangibleKind IntangibleKind = ikSoftware;
    TDateTime AcquisitionDate = 0;
    // Starts the low-value one-off write-off and, unless its plan names a start month, the
    // balance-sheet depreciation.
    TDateTime UseDate = 0;
    // Starts tax depreciation for the methods other than the low-value one-off.
    TDateTime EntryDate = 0;
    QString Document;
    TAssetSource Source = asPurchase;
    qint32 PurchaseInvoiceId = 0;
    // The value before later improvements and corrections, and before the business use percentage.
    Currency InitialValue;
    Currency BusinessUsePercent;
    TDepreciationMethod Method = dmLinear;
    // In percent: 20 means 20%, not 0,2.
    Currency Rate;
    // Multiplies Rate for the linear and degressive methods; Normalized sets it to 1 for the
    // others.
    Currency Coefficient;
    // Kept just for dmIndividual, together with the basis below.
    qint32 IndividualMonths = 0;
    TIndividualBasis IndividualBasis = ibNone;
    bool ShortBuilding = false;
    qint32 YearsUsedBefore = 0;
    TDepreciationFrequency Frequency = dfMonthly;
    // The part written off at once. Zero or more than the base means the whole base; read it
    // through OneOffValue.
    Currency OneOffAmount;
    qint32 VehicleId = 0;
    Currency CostLimit;
    Currency OpeningAccumulated;
    Currency OpeningYearDepreciation;
    // A non-zero date is the one sign of disposal; without it Normalized clears the kind and the
    // reason.
    TDateTime DisposalDate = 0;
    TDisposalKind DisposalKind = dkNone;
    QString DisposalReason;
    // Follows from the rate "zw" when a rate is given; it can also stand alone on a sale without a
    // rate.
    bool DisposalVatExempt = false;
    // The net price for a sale, the market value for a donation or withdrawal.
    Currency DisposalValue;
    // One of DisposalVatRates, or empty when no rate was chosen.
    QString DisposalVatRate;
    // Derived from the value and the rate in Normalized; a value set by hand does not last.
    Currency DisposalVat;
    qint32 DisposalInvoiceId = 0;
    qint32 DisposalVatEntryId = 0;
    // Bit 0 is January and bit 11 December; 0 means the whole year. May to September is 16 + 32 +
    // 64 + 128 + 256 = 496.
    qint32 SeasonMonths = 0;
    Currency InputVat;
    Currency VatDeductionPercent;
    bool VatProportion = false;
    qint32 ProjectId = 0;
    QString Notes;
    qint32 Version = 0;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;

    TFixedAsset Normalized() const;
    QString Caption() const;
    bool IsDisposed() const { return DisposalDate != 0; }
    bool IsDisposedAt(TDateTime ADate) const;
    // Starts from InitialValue alone; value changes have to be added separately.
    Currency DepreciationBase() const;
    Currency OneOffValue() const;
    TDateTime FirstDepreciationMonth() const;
    QString MethodText() const;
    bool IsSeasonal() const;
    bool IsSeasonMonth(int AMonth) const;
    int SeasonMonthCount() const;
    QString SeasonText() const;
    bool HasInputVat() const;
    bool DisposalHasVat() const;
    QString DisposalPriceText() const;
    QString InternalVatDocumentNumber() const;
};
using TFixedAssets = QList<TFixedAsset>;

TFixedAsset NewFixedAsset(qint32 ACompanyId, TFixedAssetKind AKind, TDateTime ADate);

// A dated change to a card. Which of Amount and Rate counts depends on Kind.
struct TFixedAssetChange {
    qint32 Id = 0;
    qint32 AssetId = 0;
    // The day of the change itself; calculations go by EffectiveMonth, which can be a month later.
    TDateTime Date = 0;
    TFixedAssetChangeKind Kind = fckImprovement;
    Currency Amount;
    Currency Rate;
    QString Description;
    QString Document;
    TDateTime CreatedAt = 0;

    TDateTime EffectiveMonth() const;
    QString Text() const;
};
using TFixedAssetChanges = QList<TFixedAssetChange>;

struct TFixedAssetDisposal {
    qint32 AssetId = 0;
    QString InventoryNumber;
    QString Name;
    TDateTime Date = 0;
    TDisposalKind Kind = dkNone;
    QString Reason;
    Currency NetValue;
    Currency DeductibleNetValue;
    Currency ReturnedCosts;
    Currency Value;
    QString VatRate;
    Currency Vat;
    qint32 InvoiceId = 0;
    qint32 VatEntryId = 0;
};
using TFixedAssetDisposals = QList<TFixedAssetDisposal>;

// Bits of the months from the first to the last, wrapping after December; 0 outside 1..12.
qint32 SeasonMask(int AFirstMonth, int ALastMonth);
bool IsOneOffMethod(TDepreciationMethod AMethod);
bool MethodUsesRate(TDepreciationMethod AMethod);
bool DisposalHasValue(TDisposalKind AKind);
bool IsGratuitousDisposal(TDisposalKind AKind);
QStringList DisposalVatRates();
bool IsDisposalVatRate(const QString& ARate);
// "0 KR" shows as 0%; the OCR line records keep a VatRateText of their own.
QString DisposalVatRateText(const QString& ARate);
// Half away from zero to the grosz; 0 for a rate that is not a whole number ("zw", "0 KR").
Currency VatAmount(Currency AAmount, const QString& ARate);
// "20 000,00 zł"
QString MoneyText(Currency AAmount);
// "20%", "2,5%"
QString PercentText(Currency AAmount);
// Keeps the order of the incoming list.
TFixedAssetChanges ChangesOfAsset(const TFixedAssetChanges& AChanges, qint32 AAssetId);
Currency ValueChangesUpTo(const TFixedAssetChanges& AChanges, TDateTime ADate);
// The first day of the month of ADate.
TDateTime FixedAssetMonthStart(TDateTime ADate);

// Names the card field that a validation message is about; fafNone means no particular one.
enum class TFixedAssetField {
    fafNone, fafInventoryNumber, fafName, fafKst, fafIntangibleKind, fafAcquisitionDate, fafUseDate, fafEntryDate,
    fafDocument, fafValue, fafBusinessUse, fafMethod, fafRate, fafCoefficient, fafIndividual, fafOneOffAmount,
    fafVehicle, fafOpening, fafDisposal, fafNotes, fafSeason, fafVat
};
using enum TFixedAssetField;

// Starts out as a success with no field and no message.
struct TFixedAssetValidationResult {
    TStatusKind Kind = TStatusKind::skSuccess;
    TFixedAssetField Field = fafNone;
    QString Message;

    // False for a warning as well, so a caller that wants to show warnings has to look at Kind.
    bool IsError() const { return Kind == TStatusKind::skError; }
};

// The first error, else the first warning, else a summary; ACatalog may be null (the rate-list tests are skipped).
TFixedAssetValidationResult ValidateFixedAsset(const TFixedAsset& AAsset, const TKstCatalog* ACatalog,
                                               Currency AValueChangesBeforeTransition);
// The first error message, or the empty text.
QString ValidateFixedAssetChange(const TFixedAssetChange& AChange, const TFixedAsset& AAsset);
