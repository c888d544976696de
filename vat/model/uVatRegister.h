#pragma once
// Value types of the VAT register: one entry with its amounts per JPK_V7 field, the enumerations that
// classify and mark an entry (with their database codes, JPK codes and captions), cash-method payments and
// the buyer's VAT status; then the pure operations on them: normalisation and validation of an entry, the
// buyer-status texts and the amount text of the VAT windows.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

// ---- enumerations ---------------------------------------------------------------------------------------

// Database code = ordinal + 1.
enum class TVatRegisterKind : std::uint8_t { vrkSales, vrkPurchase };

// Database code = ordinal + 1; the store keeps vrsFiscalReport as 1 with a flag column of its own.
enum class TVatRegisterSource : std::uint8_t { vrsManual, vrsSalesInvoice, vrsPurchaseInvoice, vrsFiscalReport };

// Database code = ordinal + 1.
enum class TJpkKsefMarker : std::uint8_t { jkmKsefNumber, jkmOffline, jkmOutsideKsef, jkmOtherDocument };

// Stored by its JPK code.
enum class TJpkSalesDocument : std::uint8_t { jsdNone, jsdCashReport, jsdInternal, jsdReceiptInvoice };

// Stored by its JPK code.
enum class TJpkPurchaseDocument : std::uint8_t { jpdNone, jpdCashMethod, jpdFlatRateFarmer, jpdInternal };

enum class TJpkProcedure : std::uint8_t {
    jprWstoEe,
    jprIed,
    jprTp,
    jprTtWnt,
    jprTtD,
    jprMrT,
    jprMrUz,
    jprI42,
    jprI63,
    jprBSpv,
    jprBSpvDostawa,
    jprBMpvProwizja
};
constexpr int JpkProcedureCount = 12;

// GTU_01 ... GTU_13.
using TJpkGtu = int;
constexpr TJpkGtu JpkGtuFirst = 1;
constexpr TJpkGtu JpkGtuLast = 13;

// A set held as a 16-bit mask: bit n for the member n.
class TJpkBitSet16 {
public:
    constexpr TJpkBitSet16() noexcept = default;
    static constexpr TJpkBitSet16 FromMask(std::uint16_t AMask) noexcept { TJpkBitSet16 s; s.FMask = AMask; return s; }
    constexpr std::uint16_t Mask() const noexcept { return FMask; }
    constexpr bool IsEmpty() const noexcept { return FMask == 0; }
    constexpr void Clear() noexcept { FMask = 0; }
    constexpr bool ContainsBit(int ABit) const noexcept { return ABit >= 0 && ABit < 16 && (FMask >> ABit) & 1u; }
    constexpr void IncludeBit(int ABit) noexcept { if (ABit >= 0 && ABit < 16) FMask = static_cast<std::uint16_t>(FMask | (1u << ABit)); }
    constexpr void ExcludeBit(int ABit) noexcept { if (ABit >= 0 && ABit < 16) FMask = static_cast<std::uint16_t>(FMask & ~(1u << ABit)); }
    friend constexpr bool operator==(TJpkBitSet16 A, TJpkBitSet16 B) noexcept = default;

private:
    std::uint16_t FMask = 0;
};

// Bits 1 to 13 for GTU 1 to 13.
class TJpkGtus : public TJpkBitSet16 {
public:
    using TJpkBitSet16::TJpkBitSet16;
    constexpr bool Contains(TJpkGtu AGtu) const noexcept { return AGtu >= JpkGtuFirst && AGtu <= JpkGtuLast && ContainsBit(AGtu); }
    constexpr void Include(TJpkGtu AGtu) noexcept { if (AGtu >= JpkGtuFirst && AGtu <= JpkGtuLast) IncludeBit(AGtu); }
    constexpr void Exclude(TJpkGtu AGtu) noexcept { ExcludeBit(AGtu); }
};

// Bit n for the procedure of ordinal n.
class TJpkProcedures : public TJpkBitSet16 {
public:
    using TJpkBitSet16::TJpkBitSet16;
    constexpr bool Contains(TJpkProcedure AValue) const noexcept { return ContainsBit(static_cast<int>(AValue)); }
    constexpr void Include(TJpkProcedure AValue) noexcept { IncludeBit(static_cast<int>(AValue)); }
    constexpr void Exclude(TJpkProcedure AValue) noexcept { ExcludeBit(static_cast<int>(AValue)); }
};

// The amount fields of the JPK_V7 register rows; ordinals 0 to 28 are sales fields, 29 to 37 purchase fields.
enum class TJpkField : std::uint8_t {
    jf10,
    jf11,
    jf12,
    jf13,
    jf14,
    jf15,
    jf16,
    jf17,
    jf18,
    jf19,
    jf20,
    jf21,
    jf22,
    jf23,
    jf24,
    jf25,
    jf26,
    jf27,
    jf28,
    jf29,
    jf30,
    jf31,
    jf32,
    jf33,
    jf34,
    jf35,
    jf36,
    jf360,
    jfSalesMargin,
    jf40,
    jf41,
    jf42,
    jf43,
    jf44,
    jf45,
    jf46,
    jf47,
    jfPurchaseMargin
};
constexpr int JpkFieldCount = 38;
constexpr int JpkFirstPurchaseField = 29;
// Every field in enumeration order.
const std::array<TJpkField, JpkFieldCount>& AllJpkFields();

// One amount per JPK field (four decimals). All zero means no amount.
class TJpkAmounts {
public:
    Currency GetValue(TJpkField AField) const { return FValues[static_cast<size_t>(AField)]; }
    void SetValue(TJpkField AField, Currency AValue) { FValues[static_cast<size_t>(AField)] = AValue; }
    // Half a grosz away from zero, decimal-exact (1.005 gives 1.01).
    static Currency RoundCents(double AValue);
    void Clear();
    bool IsEmpty() const;
    void Add(const TJpkAmounts& AOther);
    // VAT due: K_16 + K_18 + K_20 + K_24 + K_26 + K_28 + K_30 + K_32 + K_33 + K_34 - K_35 - K_36 - K_360.
    Currency OutputTax() const;
    // VAT deductible: K_41 + K_43 + K_44 + K_45 + K_46 + K_47.
    Currency InputTax() const;
    friend bool operator==(const TJpkAmounts& A, const TJpkAmounts& B) = default;

private:
    std::array<Currency, JpkFieldCount> FValues{};
};

// ---- register entry -------------------------------------------------------------------------------------

struct TVatRegisterEntry {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    TVatRegisterKind Kind = TVatRegisterKind::vrkSales;
    qint32 Year = 0;
    qint32 Month = 0;
    TVatRegisterSource Source = TVatRegisterSource::vrsManual;
    qint32 InvoiceId = 0;
    qint32 PurchaseInvoiceId = 0;
    QString DocumentNumber;
    TDateTime IssueDate = 0;
    TDateTime DeliveryDate = 0;
    TDateTime ReceiptDate = 0;
    QString CounterpartyCountry;
    QString CounterpartyTaxId;
    QString CounterpartyName;
    TJpkKsefMarker KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    QString KsefNumber;
    TJpkSalesDocument SalesDocument = TJpkSalesDocument::jsdNone;
    TJpkPurchaseDocument PurchaseDocument = TJpkPurchaseDocument::jpdNone;
    bool Import = false;
    TJpkGtus Gtu;
    TJpkProcedures Procedures;
    bool Correction89a = false;
    TDateTime Correction89aDueDate = 0;
    TDateTime Correction89aPaymentDate = 0;
    TJpkAmounts Amounts;
    QString Notes;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;

    // "03.2026"
    QString PeriodText() const;
};

using TVatRegisterEntries = std::vector<TVatRegisterEntry>;

void InitVatRegisterEntry(TVatRegisterEntry& AEntry, qint32 ACompanyId, TVatRegisterKind AKind, qint32 AYear, qint32 AMonth);

struct TVatRegisterEntryArrayHelper {
    static int Count(const TVatRegisterEntries& AEntries) { return static_cast<int>(AEntries.size()); }
    static void Add(TVatRegisterEntries& AEntries, const TVatRegisterEntry& AEntry) { AEntries.push_back(AEntry); }
    // Raises ERangeError before touching the array when the index is outside it.
    static void Delete(TVatRegisterEntries& AEntries, int AIndex);
    static int IndexOf(const TVatRegisterEntries& AEntries, qint32 AId);
};

// ---- cash-method payments and the buyer's VAT status ----------------------------------------------------

enum class TVatPaymentSource : std::uint8_t { vpsInvoice, vpsRegister };

struct TVatInvoicePayment {
    qint32 Id = 0;
    qint32 InvoiceId = 0;
    TDateTime PaymentDate = 0;
    Currency Amount;
    TVatPaymentSource Source = TVatPaymentSource::vpsInvoice;
    QString Notes;
    QString CreatedBy;
};

// Stored as the ordinal itself (0 to 5).
enum class TVatBuyerStatus : std::uint8_t { vbsUnknown, vbsActive, vbsExempt, vbsNotRegistered, vbsNoTaxId, vbsForeign };

enum class TVatBuyerStatusSource : std::uint8_t { vbssWhiteList, vbssManual };

struct TVatBuyerStatusCheck {
    qint32 InvoiceId = 0;
    QString Nip;
    TVatBuyerStatus Status = TVatBuyerStatus::vbsUnknown;
    TDateTime AsOfDate = 0;
    TVatBuyerStatusSource Source = TVatBuyerStatusSource::vbssWhiteList;
    QString RequestId;
    TDateTime CheckedAt = 0;
    QString CheckedBy;
    QString Reason;

    bool IsKnown() const { return Status != TVatBuyerStatus::vbsUnknown; }
    // The one-line text of the cash-method windows.
    QString Text() const;
};

// ---- conversions ----------------------------------------------------------------------------------------
// A conversion from an unknown code raises EArgumentOutOfRange naming the code.

int VatRegisterKindToDb(TVatRegisterKind AKind);
TVatRegisterKind VatRegisterKindFromDb(int ACode);
QString VatRegisterKindCaption(TVatRegisterKind AKind);

int VatRegisterSourceToDb(TVatRegisterSource ASource);
TVatRegisterSource VatRegisterSourceFromDb(int ACode);
QString VatRegisterSourceCaption(TVatRegisterSource ASource);

int JpkKsefMarkerToDb(TJpkKsefMarker AMarker);
TJpkKsefMarker JpkKsefMarkerFromDb(int ACode);
QString JpkKsefMarkerCode(TJpkKsefMarker AMarker);
QString JpkKsefMarkerCaption(TJpkKsefMarker AMarker);
// "KSeF", "bez KSeF", "inny dokument": the first stands for a KSeF invoice with or without its number.
QStringList KsefMarkerChoices();
int KsefMarkerChoiceIndex(TJpkKsefMarker AMarker);
TJpkKsefMarker KsefMarkerFromChoice(int AIndex, const QString& AKsefNumber);

QString JpkSalesDocumentCode(TJpkSalesDocument AValue);
QString JpkSalesDocumentCaption(TJpkSalesDocument AValue);
TJpkSalesDocument JpkSalesDocumentFromCode(const QString& ACode);

QString JpkPurchaseDocumentCode(TJpkPurchaseDocument AValue);
QString JpkPurchaseDocumentCaption(TJpkPurchaseDocument AValue);
TJpkPurchaseDocument JpkPurchaseDocumentFromCode(const QString& ACode);

QString JpkProcedureCode(TJpkProcedure AValue);
// False (and the first procedure) when the text is no procedure code.
bool TryJpkProcedureFromCode(const QString& ACode, TJpkProcedure& AValue);
QString JpkProceduresText(const TVatRegisterEntry& AEntry);
void ParseJpkProcedures(TVatRegisterEntry& AEntry, const QString& AText);

// "GTU_01,GTU_05,GTU_13"
QString JpkGtusText(const TVatRegisterEntry& AEntry);
// Pieces split at ",", ";" and blanks; anything that is not GTU_1 ... GTU_13 is ignored.
void ParseJpkGtus(TVatRegisterEntry& AEntry, const QString& AText);

QString JpkFieldCode(TJpkField AField);
QString JpkFieldCaption(TJpkField AField);
bool JpkFieldIsSales(TJpkField AField);
// False (and the first field) when the text is no element name.
bool TryJpkFieldFromCode(const QString& ACode, TJpkField& AField);
// Where the amounts of a VAT rate category ("1", "6_2", "9" ...) go; false when the category has no
// automatic place in the register.
bool JpkFieldsForRateCode(const QString& ACode, TJpkField& ANetField, TJpkField& ATaxField, TJpkField& ASecondNetField,
                          bool& AHasTax);

int VatBuyerStatusToDb(TVatBuyerStatus AStatus);
TVatBuyerStatus VatBuyerStatusFromDb(int ACode);

// ---- validation -----------------------------------------------------------------------------------------

enum class TVatRegisterField : std::uint8_t {
    vrfNone,
    vrfPeriod,
    vrfDocumentNumber,
    vrfIssueDate,
    vrfDeliveryDate,
    vrfReceiptDate,
    vrfCounterpartyCountry,
    vrfCounterpartyTaxId,
    vrfCounterpartyName,
    vrfKsef,
    vrfDocumentType,
    vrfCorrection,
    vrfAmounts
};

struct TVatRegisterValidationResult {
    TVatRegisterField Field = TVatRegisterField::vrfNone;
    QString Message;

    static TVatRegisterValidationResult Create(TVatRegisterField AField, const QString& AMessage) { return {AField, AMessage}; }
    bool HasError() const { return !Message.isEmpty(); }
};

constexpr int VatRegisterMaxDocumentNumber = 256;
constexpr int VatRegisterMaxTaxId = 50;
constexpr int VatRegisterMaxName = 512;

TVatRegisterEntry NormalizeVatRegisterEntry(const TVatRegisterEntry& AEntry);
// The first rule the normalised entry breaks; vrfNone and an empty message when it breaks none.
TVatRegisterValidationResult ValidateVatRegisterEntry(const TVatRegisterEntry& AEntry);
// NIP-RRRRMMDD-XXXXXXXXXXXX-XX in capitals.
bool IsKsefNumber(const QString& AText);

QString VatBuyerStatusCaption(TVatBuyerStatus AStatus);
// The status that needs no white-list check.
TVatBuyerStatus VatBuyerStatusPreset(const QString& ACountryCode, const QString& ATaxNumber);
bool VatBuyerStatusIsActive(TVatBuyerStatus AStatus);

// "1 234,50" whatever the locale.
QString FormatVatAmount(Currency AAmount);
// Blanks and no-break spaces ignored, "," or "." as the separator, at most two decimals; an empty text is 0.
// The parsed value stays in AAmount whenever the text is a number, even when it is refused.
bool TryParseVatAmount(const QString& AText, Currency& AAmount, bool ANotNegative);
