#pragma once
// The JPK_V7M / JPK_V7K file of one month: the request (everything the file is made of), the declaration
// computed from the register in whole złoty, the request check, the XML writer of both schema versions,
// the XSD validation of a written file and the checks of a written file that the schema cannot express.

#include "db/uCompany.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "vat/model/uVatRegister.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class TXmlSchemaValidator;
struct TXmlSchemaValidationResult;

ARDENO_DECLARE_EXCEPTION(EJpkVatError, Exception);

enum class TJpkVatVariant : std::uint8_t { jvMonthly, jvQuarterly };
enum class TJpkVatPurpose : std::uint8_t { jpFiling, jpCorrection };
enum class TJpkVatRefundTerm : std::uint8_t {
    jrtNone,
    jrt15Days,
    jrt25DaysVatAccount,
    jrt25Days,
    jrt40Days,
    jrt180Days,
    jrt60Days
};
enum class TJpkVatDeclarationFlag : std::uint8_t { jdfArt119, jdfArt120, jdfArt122, jdfArt136, jdfArt109b, jdfArt108d };
constexpr int JpkVatDeclarationFlagCount = 6;

// Bit n for the flag of ordinal n.
class TJpkVatDeclarationFlags : public TJpkBitSet16 {
public:
    using TJpkBitSet16::TJpkBitSet16;
    constexpr bool Contains(TJpkVatDeclarationFlag AFlag) const noexcept { return ContainsBit(static_cast<int>(AFlag)); }
    constexpr void Include(TJpkVatDeclarationFlag AFlag) noexcept { IncludeBit(static_cast<int>(AFlag)); }
    constexpr void Exclude(TJpkVatDeclarationFlag AFlag) noexcept { ExcludeBit(static_cast<int>(AFlag)); }
};

// The declaration part in whole złoty.
struct TJpkVatDeclaration {
    // One position per register field, in the field order; the two margin fields stay 0.
    std::array<std::int64_t, JpkFieldCount> Fields{};
    std::int64_t P37 = 0;
    std::int64_t P38 = 0;
    std::int64_t P39 = 0;
    std::int64_t P48 = 0;
    std::int64_t P51 = 0;
    std::int64_t P53 = 0;
    std::int64_t P54 = 0;
    std::int64_t P62 = 0;
    std::int64_t P49 = 0;
    std::int64_t P52 = 0;
    std::int64_t P60 = 0;
    QString P61;
    std::int64_t P68 = 0;
    std::int64_t P69 = 0;
    TJpkVatRefundTerm RefundTerm = TJpkVatRefundTerm::jrtNone;
    TJpkVatDeclarationFlags Flags;
    QString CorrectionReason;

    std::int64_t Field(TJpkField AField) const { return Fields[static_cast<std::size_t>(AField)]; }

    // Cut to whole grosze toward zero, then whole złoty half away from zero (10.4999 gives 10, -0.50 gives -1).
    static std::int64_t RoundToZloty(Currency AValue);
    static TJpkVatDeclaration Calculate(const TVatRegisterEntries& AEntries, std::int64_t ACarryForward, std::int64_t ARefund,
                                        TJpkVatRefundTerm ARefundTerm, std::int64_t ACashRegisterRelief);
};

struct TJpkVatRequest {
    TJpkVatVariant Variant = TJpkVatVariant::jvMonthly;
    qint32 Year = 0;
    qint32 Month = 0;
    TJpkVatPurpose Purpose = TJpkVatPurpose::jpFiling;
    QString TaxOfficeCode;
    QString SystemName;
    TDateTime CreatedAt = 0; // local time
    TCompany Taxpayer;
    QString TaxpayerEmailSource;
    TVatRegisterEntries Entries;
    TVatRegisterEntries DeclarationEntries;
    std::int64_t CarryForward = 0;
    std::int64_t Refund = 0;
    TJpkVatRefundTerm RefundTerm = TJpkVatRefundTerm::jrtNone;
    std::int64_t RefundOffset = 0;
    QString RefundOffsetObligation;
    std::int64_t CashRegisterRelief = 0;
    TJpkVatDeclarationFlags Flags;
    QString CorrectionReason;

    static TJpkVatRequest Make(TJpkVatVariant AVariant, qint32 AYear, qint32 AMonth, const TCompany& ATaxpayer,
                               const QString& ATaxOfficeCode);
    bool HasDeclaration() const;
    bool IsNaturalPerson() const;
    int SchemaVersion() const;
    QString DeclarationSymbol() const;
    int DeclarationVariant(int AVersion) const;
    QString DeclarationSystemCode(int AVersion) const;
    TJpkVatDeclaration Declaration() const;
};

// 0 when no JPK_V7 file exists for the month, 2 for January 2022 to January 2026, 3 from February 2026.
int JpkVatSchemaVersionFor(int AYear, int AMonth);
QString RefundTermCaption(TJpkVatRefundTerm ATerm);
int JpkVatPurposeCode(TJpkVatPurpose APurpose);
// "JPK_V7M (3)"
QString JpkVatSystemCode(TJpkVatVariant AVariant, int AVersion);
// The form namespace (prefix tns) of the variant and version.
QString JpkVatNamespace(TJpkVatVariant AVariant, int AVersion);
// The type-definition namespace (prefix etd) of the version.
QString JpkVatTypesNamespace(int AVersion);
// Empty for jrtNone.
QString RefundTermElement(TJpkVatRefundTerm ATerm);
QString DeclarationFlagElement(TJpkVatDeclarationFlag AFlag);
// "2026-02-28" whatever the locale.
QString JpkDateText(TDateTime ADate);
// "1234.50", "-0.01": two decimals half away from zero, computed on the integer value.
QString JpkAmountText(Currency AAmount);
namespace JpkVat {

// Markup characters as entities; tab, line feed and carriage return as a blank; other controls dropped.
// (The KSeF unit has its own XmlEscape, which keeps line breaks; the program links both.)
QString XmlEscape(const QString& AText);

// The file's own line writer (the KSeF unit has another class of this name, hence the namespace).
class TXmlWriter {
public:
    TXmlWriter() = default;
    void Open(const QString& AName, const QString& AAttributes = QString());
    void Close(const QString& AName);
    void Element(const QString& AName, const QString& AValue, const QString& AAttributes = QString());
    const QString& Text() const { return FBuilder; }
    void Reserve(qsizetype ASize) { FBuilder.reserve(ASize); }

private:
    void Indent();
    QString FBuilder;
    int FIndent = 0;
};

} // namespace JpkVat

class TJpkVatBuilder {
public:
    // Empty when the request may be written, else the first reason that blocks it.
    static QString Check(const TJpkVatRequest& ARequest);
    // The whole file; EJpkVatError with the check's message.
    static QString Build(const TJpkVatRequest& ARequest);
    // EArgumentNilException without a validator; validation errors come back in the result.
    static TXmlSchemaValidationResult Validate(const QString& AXml, TJpkVatVariant AVariant, int AYear, int AMonth,
                                               const TXmlSchemaValidator* AValidator);
    // Reads the written file back and compares what the schema cannot: declaration positions with the
    // register, control blocks with the rows, KSeF markers and amount pairs of each row. One Polish
    // sentence per finding; empty when everything holds.
    static QStringList CheckConsistency(const TJpkVatRequest& ARequest, const QString& AXml);

    static QString FormCode(TJpkVatVariant AVariant);
    static TDateTime PeriodDate(int AYear, int AMonth);
    // Version 2 first.
    static QStringList SystemCodes(TJpkVatVariant AVariant);
};
