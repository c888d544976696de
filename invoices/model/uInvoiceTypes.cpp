/*
 * Turns the invoice enumerations into stored numbers, text codes, Polish names and e-invoice
 * element names, and some of them back, and works out VAT categories and offline sending
 * deadlines. Most of it rests on enumerator order: Ord gives the position, NameAt reads the text
 * at that position, and EnumFromDb reverses a stored number. An unknown input raises EInvoiceType,
 * returns false or takes a fallback, depending on the function. The code lists are built on first
 * use and then shared.
 */
#include "invoices/model/uInvoiceTypes.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "refdata/calendar/uTaxCalendar.h"

#include <QLocale>
#include <array>

namespace {

// The literals hold Polish letters as UTF-8, and a Latin-1 conversion would split each of those
// letters into two wrong characters.
QString TypeText(const char* AUtf8)
{
    return QString::fromUtf8(AUtf8);
}

[[noreturn]] void RaiseUnknownCode(const char* AEnumName, int ACode)
{
    throw EInvoiceType(TypeText("Nieznany kod (%1): %2.").arg(TypeText(AEnumName)).arg(ACode));
}

// Stored as ordinal + AFirst; raises for a code outside the enumeration.
template <typename T>
T EnumFromDb(int ACode, int ACount, int AFirst, const char* AEnumName)
{
    // With three values stored from 1, codes 1 to 3 pass and 2 becomes ordinal 1, while 0 and 4
    // raise. ACount must follow the enumeration: too small rejects valid codes, too large lets the
    // cast make a value with no enumerator.
    if (ACode < AFirst || ACode >= AFirst + ACount)
        RaiseUnknownCode(AEnumName, ACode);
    return static_cast<T>(ACode - AFirst);
}

template <typename T>
int Ord(T AValue)
{
    return static_cast<int>(AValue);
}

// An index outside the array gives an empty text, not an error, so an enumerator added without its
// entry shows up as a blank.
template <std::size_t N>
QString NameAt(const std::array<const char*, N>& ANames, int AIndex)
{
    return AIndex >= 0 && AIndex < static_cast<int>(N) ? TypeText(ANames[static_cast<std::size_t>(AIndex)]) : QString();
}

// Must stay in the order of TInvoiceKind, because NameAt reads it by ordinal and
// TryInvoiceKindFromCode casts the index back to the enumeration.
constexpr std::array<const char*, 7> KindCodes{"VAT", "KOR", "ZAL", "ROZ", "UPR", "KOR_ZAL", "KOR_ROZ"};
constexpr std::array<const char*, 7> KindNames{"Faktura", "Faktura korygująca", "Faktura zaliczkowa",
                                               "Faktura rozliczająca zaliczki", "Faktura uproszczona",
                                               "Korekta faktury zaliczkowej", "Korekta faktury rozliczającej zaliczki"};
// Same order as TVatSummaryCategory: "6_1" sits at index 5, the ordinal of vsc6_1.
constexpr std::array<const char*, 13> CategoryCodes{"1", "2", "3", "4", "5", "6_1", "6_2", "6_3", "7", "8", "9", "10", "11"};

} // namespace

QString InvoiceKindCode(TInvoiceKind AKind) { return NameAt(KindCodes, Ord(AKind)); }
QString InvoiceKindName(TInvoiceKind AKind) { return NameAt(KindNames, Ord(AKind)); }

bool IsCorrectionKind(TInvoiceKind AKind)
{
    return AKind == TInvoiceKind::ikCorrection || AKind == TInvoiceKind::ikAdvanceCorrection
        || AKind == TInvoiceKind::ikSettlementCorrection;
}

bool IsAdvanceKind(TInvoiceKind AKind)
{
    return AKind == TInvoiceKind::ikAdvance || AKind == TInvoiceKind::ikAdvanceCorrection;
}

// Keeps a correction in the family of the invoice it corrects. Correcting a correction gives the
// same kind again, and ikSimplified ends in ikCorrection just as ikVat does.
TInvoiceKind CorrectionKindFor(TInvoiceKind AKind)
{
    if (IsAdvanceKind(AKind))
        return TInvoiceKind::ikAdvanceCorrection;
    if (AKind == TInvoiceKind::ikSettlement || AKind == TInvoiceKind::ikSettlementCorrection)
        return TInvoiceKind::ikSettlementCorrection;
    return TInvoiceKind::ikCorrection;
}

// Ignores case and outer spaces, so " kor_zal " matches index 5, ikAdvanceCorrection. AKind is
// written on failure too, as ikVat, so only the return value tells a real VAT code from an unknown
// one.
bool TryInvoiceKindFromCode(const QString& ACode, TInvoiceKind& AKind)
{
    const QString code = ACode.trimmed();
    for (std::size_t i = 0; i < KindCodes.size(); ++i)
        if (code.compare(QLatin1String(KindCodes[i]), Qt::CaseInsensitive) == 0) {
            AKind = static_cast<TInvoiceKind>(i);
            return true;
        }
    AKind = TInvoiceKind::ikVat;
    return false;
}

TInvoiceKind InvoiceKindFromCode(const QString& ACode)
{
    TInvoiceKind kind;
    if (!TryInvoiceKindFromCode(ACode, kind))
        throw EInvoiceType(TypeText("Nieznany rodzaj faktury: \"%1\".").arg(ACode));
    return kind;
}

// Two numbering schemes are stored. Enumerations whose first value means none (correction type,
// payment form, exemption, margin) keep the plain ordinal, so none is 0; the others here add 1. A
// FromDb function must start from the same number as its ToDb partner, and inserting an enumerator
// in the middle would change the meaning of numbers already stored.
int InvoiceStateToDb(TInvoiceState AValue) { return Ord(AValue) + 1; }
TInvoiceState InvoiceStateFromDb(int ACode) { return EnumFromDb<TInvoiceState>(ACode, 3, 1, "stan faktury"); }
int CalculationToDb(TInvoiceCalculation AValue) { return Ord(AValue) + 1; }
TInvoiceCalculation CalculationFromDb(int ACode)
{
    return EnumFromDb<TInvoiceCalculation>(ACode, 2, 1, "sposób liczenia faktury");
}
int CorrectionTypeToDb(TCorrectionType AValue) { return Ord(AValue); }
TCorrectionType CorrectionTypeFromDb(int ACode) { return EnumFromDb<TCorrectionType>(ACode, 4, 0, "typ korekty"); }
int PartyKindToDb(TInvoicePartyKind AValue) { return Ord(AValue) + 1; }
TInvoicePartyKind PartyKindFromDb(int ACode)
{
    return EnumFromDb<TInvoicePartyKind>(ACode, 6, 1, "rodzaj podmiotu faktury");
}
int PaymentFormToDb(TPaymentForm AValue) { return Ord(AValue); }
TPaymentForm PaymentFormFromDb(int ACode) { return EnumFromDb<TPaymentForm>(ACode, 8, 0, "forma płatności"); }
int KsefInvoiceStateToDb(TKsefInvoiceState AValue) { return Ord(AValue) + 1; }
TKsefInvoiceState KsefInvoiceStateFromDb(int ACode)
{
    return EnumFromDb<TKsefInvoiceState>(ACode, 4, 1, "stan faktury w KSeF");
}
int KsefOfflineReasonToDb(TKsefOfflineReason AValue) { return Ord(AValue) + 1; }
TKsefOfflineReason KsefOfflineReasonFromDb(int ACode)
{
    // Codes 2 to 4 map to ordinals 1 to 3, so 3 gives korFailure. Code 1 needs no case of its own,
    // since it stands for the fallback value.
    return ACode >= 2 && ACode <= 4 ? static_cast<TKsefOfflineReason>(ACode - 1) : TKsefOfflineReason::korOffline24;
}
int ExemptionToDb(TExemptionBasis AValue) { return Ord(AValue); }
int MarginToDb(TMarginProcedure AValue) { return Ord(AValue); }
int DocumentKindToDb(TInvoiceDocumentKind AValue) { return Ord(AValue) + 1; }
int SettlementKindToDb(TSettlementEntryKind AValue) { return Ord(AValue) + 1; }

QString InvoiceStateName(TInvoiceState AValue)
{
    return NameAt(std::array<const char*, 3>{"Robocza", "Wystawiona", "Anulowana"}, Ord(AValue));
}
// The blank first entry belongs to ctNone and keeps the later names at their ordinals.
QString CorrectionTypeName(TCorrectionType AValue)
{
    return NameAt(std::array<const char*, 4>{"", "W dacie ujęcia faktury pierwotnej",
                                             "W dacie wystawienia faktury korygującej", "W innej dacie"},
                  Ord(AValue));
}
QString PaymentFormName(TPaymentForm AValue)
{
    return NameAt(std::array<const char*, 8>{"", "Gotówka", "Karta", "Bon", "Czek", "Kredyt", "Przelew",
                                             "Płatność mobilna"},
                  Ord(AValue));
}
QString KsefInvoiceStateName(TKsefInvoiceState AValue)
{
    return NameAt(std::array<const char*, 4>{"Oczekuje na wysyłkę", "Przetwarzana w KSeF", "Przyjęta w KSeF",
                                             "Odrzucona przez KSeF"},
                  Ord(AValue));
}
QString KsefOfflineReasonName(TKsefOfflineReason AValue)
{
    return NameAt(std::array<const char*, 4>{"offline24", "niedostępność KSeF", "awaria KSeF",
                                             "awaria całkowita KSeF"},
                  Ord(AValue));
}

QString VatCategoryCode(TVatSummaryCategory ACategory) { return NameAt(CategoryCodes, Ord(ACategory)); }
QString VatCategoryNetElement(TVatSummaryCategory ACategory) { return QStringLiteral("P_13_") + VatCategoryCode(ACategory); }
// A range test on order: vsc1 to vsc5 have ordinals 0 to 4 and carry VAT, vsc6_1 at 5 and those
// after it do not. A new taxed category must therefore stand before vsc5 in the enumeration.
bool VatCategoryHasTax(TVatSummaryCategory ACategory) { return Ord(ACategory) <= Ord(TVatSummaryCategory::vsc5); }
QString VatCategoryVatElement(TVatSummaryCategory ACategory)
{
    return VatCategoryHasTax(ACategory) ? QStringLiteral("P_14_") + VatCategoryCode(ACategory) : QString();
}

// ACategory keeps its earlier value when the code is unknown.
bool TryVatSummaryCategory(const QString& ACode, TVatSummaryCategory& ACategory)
{
    const QString code = ACode.trimmed();
    for (std::size_t i = 0; i < CategoryCodes.size(); ++i)
        if (code == QLatin1String(CategoryCodes[i])) {
            ACategory = static_cast<TVatSummaryCategory>(i);
            return true;
        }
    return false;
}

QString ExemptionElement(TExemptionBasis AValue)
{
    return NameAt(std::array<const char*, 4>{"", "P_19A", "P_19B", "P_19C"}, Ord(AValue));
}
QString MarginElement(TMarginProcedure AValue)
{
    return NameAt(std::array<const char*, 5>{"", "P_PMarzy_2", "P_PMarzy_3_1", "P_PMarzy_3_2", "P_PMarzy_3_3"},
                  Ord(AValue));
}

const QStringList& VatRateCodes()
{
    static const QStringList codes{"23", "22", "8", "7", "5", "4", "3", "0 KR", "0 WDT", "0 EX", "zw", "oo", "np I", "np II"};
    return codes;
}

bool IsVatRateCode(const QString& AText)
{
    return VatRateCodes().contains(AText, Qt::CaseSensitive);
}

// False means either an unlisted code or a listed one that is not a plain number: "8" gives true
// and 8, "0 WDT" gives false and 0. The list is tested first so that a number such as "19" is not
// taken for a rate.
bool TryVatRatePercent(const QString& ACode, int& APercent)
{
    APercent = 0;
    if (!IsVatRateCode(ACode))
        return false;
    bool ok = false;
    const int value = ACode.toInt(&ok);
    if (ok)
        APercent = value;
    return ok;
}

TVatSummaryCategory VatSummaryCategoryOf(const QString& ARateCode, bool AHasOssRate, bool AMargin)
{
    using C = TVatSummaryCategory;
    // Margin wins over OSS, and both win over the rate code, which is then not examined at all.
    if (AMargin)
        return C::vsc11;
    if (AHasOssRate)
        return C::vsc5;
    // Has to cover each entry of VatRateCodes; a code added only there would pass IsVatRateCode
    // and still raise here.
    static const std::array<std::pair<const char*, C>, 14> map{{
        {"23", C::vsc1}, {"22", C::vsc1}, {"8", C::vsc2}, {"7", C::vsc2}, {"5", C::vsc3}, {"4", C::vsc4},
        {"3", C::vsc4}, {"0 KR", C::vsc6_1}, {"0 WDT", C::vsc6_2}, {"0 EX", C::vsc6_3}, {"zw", C::vsc7},
        {"np I", C::vsc8}, {"np II", C::vsc9}, {"oo", C::vsc10}}};
    for (const auto& [code, category] : map)
        if (ARateCode == QLatin1String(code))
            return category;
    throw EInvoiceType(TypeText("Nieznana stawka VAT: \"%1\".").arg(ARateCode));
}

const QStringList& GtuCodes()
{
    static const QStringList codes = [] {
        QStringList list;
        for (int i = 1; i <= 13; ++i)
            list << QStringLiteral("GTU_%1").arg(i, 2, 10, QLatin1Char('0'));
        return list;
    }();
    return codes;
}

bool IsGtuCode(const QString& AText)
{
    return GtuCodes().contains(AText, Qt::CaseSensitive);
}

bool IsProcedureCode(const QString& AText)
{
    static const QStringList codes{"WSTO_EE", "IED", "TT_D", "I_42", "I_63", "B_SPV", "B_SPV_DOSTAWA", "B_MPV_PROWIZJA"};
    return codes.contains(AText, Qt::CaseSensitive);
}

bool KsefOfflineReasonHasEnd(TKsefOfflineReason AReason)
{
    return AReason == TKsefOfflineReason::korUnavailability || AReason == TKsefOfflineReason::korFailure;
}

bool IsKsefTotalFailure(TKsefOfflineReason AReason)
{
    return AReason == TKsefOfflineReason::korTotalFailure;
}

TDateTime KsefOfflineSendDeadline(TKsefOfflineReason AReason, TDateTime AIssueDate, TDateTime AEndDate)
{
    switch (AReason) {
    case TKsefOfflineReason::korOffline24:
        // Counted from the issue day, without its time of day; AEndDate plays no part for this
        // reason.
        return NextBusinessDay(DateOf(AIssueDate) + 1);
    case TKsefOfflineReason::korUnavailability:
        // While the end is unknown (AEndDate 0) there is no deadline, so it has to be computed
        // again once the end date is set.
        return AEndDate > 0 ? NextBusinessDay(DateOf(AEndDate) + 1) : 0;
    case TKsefOfflineReason::korFailure: {
        if (AEndDate <= 0)
            return 0;
        // The seventh business day after the end day; the end day itself does not count.
        TDateTime day = DateOf(AEndDate);
        // The count grows only on business days, so the loop always stops on one. With free
        // weekends and no holidays, an end on Friday counts Monday as 1, the next Friday as 5 and
        // the Tuesday after it as 7.
        for (int count = 0; count < 7;) {
            day += 1;
            if (IsBusinessDay(day))
                ++count;
        }
        return day;
    }
    case TKsefOfflineReason::korTotalFailure:
        break;
    }
    return 0;
}

QString TInvoiceRate::SuggestionText(const QString& ACurrencyCode, TDateTime ADay) const
{
    // Gives a fixed four decimals with a dot, which is then swapped for the Polish comma: 4.25
    // reads 4,2500.
    QString rate = QString::number(Rate, 'f', 4);
    rate.replace(QLatin1Char('.'), QLatin1Char(','));
    const QString table = TableNo.isEmpty() ? QString() : TypeText(" (tabela %1)").arg(TableNo);
    // All five texts go into one arg call, so a percent sign inside an inserted text is not taken
    // for a placeholder.
    QString text = TypeText("Kurs %1: %2 - średni kurs NBP z %3%4, ostatni przed dniem %5; można go zmienić.")
                       .arg(ACurrencyCode.toUpper(), rate, DateToText(RateDate), table, DateToText(ADay));
    if (!Warning.isEmpty())
        text += QLatin1Char(' ') + Warning;
    return text;
}
