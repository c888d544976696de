#include "vat/model/uVatRegister.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

#include <QRegularExpression>

namespace {

struct TVatFieldInfo {
    const char* Code;
    const char* Caption;
};

// In the order of TJpkField.
constexpr TVatFieldInfo kVatJpkFieldInfo[JpkFieldCount] = {
    {"K_10", "Dostawa zwolniona (netto)"},
    {"K_11", "Dostawa poza terytorium kraju (netto)"},
    {"K_12", "w tym usługi art. 100 ust. 1 pkt 4 (netto)"},
    {"K_13", "Dostawa krajowa 0% (netto)"},
    {"K_14", "Dostawa art. 129 (netto)"},
    {"K_15", "Stawka 5% - netto"},
    {"K_16", "Stawka 5% - VAT"},
    {"K_17", "Stawka 7/8% - netto"},
    {"K_18", "Stawka 7/8% - VAT"},
    {"K_19", "Stawka 22/23% - netto"},
    {"K_20", "Stawka 22/23% - VAT"},
    {"K_21", "WDT (netto)"},
    {"K_22", "Eksport (netto)"},
    {"K_23", "WNT - netto"},
    {"K_24", "WNT - VAT"},
    {"K_25", "Import art. 33a - netto"},
    {"K_26", "Import art. 33a - VAT"},
    {"K_27", "Import usług - netto"},
    {"K_28", "Import usług - VAT"},
    {"K_29", "Import usług art. 28b - netto"},
    {"K_30", "Import usług art. 28b - VAT"},
    {"K_31", "Nabywca podatnikiem - netto"},
    {"K_32", "Nabywca podatnikiem - VAT"},
    {"K_33", "Spis z natury (VAT)"},
    {"K_34", "Zwrot ulgi na kasy (VAT)"},
    {"K_35", "WNT środków transportu (VAT)"},
    {"K_36", "WNT paliw art. 103 ust. 5aa (VAT)"},
    {"K_360", "Kaucja - niezwrócone opakowania (VAT)"},
    {"SprzedazVAT_Marza", "Sprzedaż w procedurze marży (brutto)"},
    {"K_40", "Środki trwałe - netto"},
    {"K_41", "Środki trwałe - VAT"},
    {"K_42", "Pozostałe nabycia - netto"},
    {"K_43", "Pozostałe nabycia - VAT"},
    {"K_44", "Korekta VAT środków trwałych"},
    {"K_45", "Korekta VAT pozostałych nabyć"},
    {"K_46", "Korekta art. 89b ust. 1"},
    {"K_47", "Korekta art. 89b ust. 4"},
    {"ZakupVAT_Marza", "Zakup w procedurze marży"},
};

constexpr const char* kVatProcedureCodes[JpkProcedureCount] = {
    "WSTO_EE", "IED", "TP", "TT_WNT", "TT_D", "MR_T", "MR_UZ", "I_42", "I_63", "B_SPV", "B_SPV_DOSTAWA", "B_MPV_PROWIZJA"};

QString VatUtf8(const char* AText) { return QString::fromUtf8(AText); }

[[noreturn]] void VatRaiseUnknownCode(const char* AFormat, int ACode)
{
    throw EArgumentOutOfRange(Format(VatUtf8(AFormat), ACode));
}

// The pieces of a marks text: split at ",", ";" and blanks, empty pieces dropped.
QStringList VatMarkPieces(const QString& AText)
{
    static const QRegularExpression separators(QStringLiteral("[,; ]"));
    return AText.split(separators, Qt::SkipEmptyParts);
}

TDateTime VatWholeDay(TDateTime AValue) { return AValue == 0 ? 0 : DateOf(AValue); }

int VatYearOf(TDateTime AValue)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(AValue, y, m, d);
    return y;
}

} // namespace

// ---- amounts --------------------------------------------------------------------------------------------

const std::array<TJpkField, JpkFieldCount>& AllJpkFields()
{
    static const std::array<TJpkField, JpkFieldCount> all = [] {
        std::array<TJpkField, JpkFieldCount> a{};
        for (int i = 0; i < JpkFieldCount; ++i)
            a[static_cast<size_t>(i)] = static_cast<TJpkField>(i);
        return a;
    }();
    return all;
}

Currency TJpkAmounts::RoundCents(double AValue)
{
    return Currency::FromDouble(RoundTo(AValue, -2, TRoundingMode::HalfAwayFromZero));
}

void TJpkAmounts::Clear() { FValues.fill(Currency()); }

bool TJpkAmounts::IsEmpty() const
{
    for (const Currency& v : FValues)
        if (!v.IsZero())
            return false;
    return true;
}

void TJpkAmounts::Add(const TJpkAmounts& AOther)
{
    for (size_t i = 0; i < FValues.size(); ++i)
        FValues[i] += AOther.FValues[i];
}

Currency TJpkAmounts::OutputTax() const
{
    using enum TJpkField;
    Currency r;
    for (TJpkField f : {jf16, jf18, jf20, jf24, jf26, jf28, jf30, jf32, jf33, jf34})
        r += GetValue(f);
    for (TJpkField f : {jf35, jf36, jf360})
        r -= GetValue(f);
    return r;
}

Currency TJpkAmounts::InputTax() const
{
    using enum TJpkField;
    Currency r;
    for (TJpkField f : {jf41, jf43, jf44, jf45, jf46, jf47})
        r += GetValue(f);
    return r;
}

// ---- entries --------------------------------------------------------------------------------------------

QString TVatRegisterEntry::PeriodText() const { return Format(QStringLiteral("%.2d.%d"), Month, Year); }

void InitVatRegisterEntry(TVatRegisterEntry& AEntry, qint32 ACompanyId, TVatRegisterKind AKind, qint32 AYear, qint32 AMonth)
{
    AEntry = TVatRegisterEntry();
    AEntry.CompanyId = ACompanyId;
    AEntry.Kind = AKind;
    AEntry.Year = AYear;
    AEntry.Month = AMonth;
    AEntry.Source = TVatRegisterSource::vrsManual;
    AEntry.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
}

void TVatRegisterEntryArrayHelper::Delete(TVatRegisterEntries& AEntries, int AIndex)
{
    const int last = Count(AEntries) - 1;
    if (AIndex < 0 || AIndex > last)
        throw ERangeError(Format(QStringLiteral("Indeks %d poza zakresem tablicy (0..%d)."), AIndex, last));
    AEntries.erase(AEntries.begin() + AIndex);
}

int TVatRegisterEntryArrayHelper::IndexOf(const TVatRegisterEntries& AEntries, qint32 AId)
{
    for (int i = 0; i < Count(AEntries); ++i)
        if (AEntries[static_cast<size_t>(i)].Id == AId)
            return i;
    return -1;
}

// ---- conversions ----------------------------------------------------------------------------------------

int VatRegisterKindToDb(TVatRegisterKind AKind) { return static_cast<int>(AKind) + 1; }

TVatRegisterKind VatRegisterKindFromDb(int ACode)
{
    if (ACode < 1 || ACode > 2)
        VatRaiseUnknownCode("Nieznany rodzaj ewidencji VAT: %d.", ACode);
    return static_cast<TVatRegisterKind>(ACode - 1);
}

QString VatRegisterKindCaption(TVatRegisterKind AKind)
{
    return AKind == TVatRegisterKind::vrkSales ? QStringLiteral("Sprzedaż") : QStringLiteral("Zakup");
}

int VatRegisterSourceToDb(TVatRegisterSource ASource) { return static_cast<int>(ASource) + 1; }

TVatRegisterSource VatRegisterSourceFromDb(int ACode)
{
    if (ACode < 1 || ACode > 4)
        VatRaiseUnknownCode("Nieznane źródło wpisu ewidencji VAT: %d.", ACode);
    return static_cast<TVatRegisterSource>(ACode - 1);
}

QString VatRegisterSourceCaption(TVatRegisterSource ASource)
{
    switch (ASource) {
    case TVatRegisterSource::vrsManual: return QStringLiteral("Wpis ręczny");
    case TVatRegisterSource::vrsSalesInvoice: return QStringLiteral("Faktura sprzedaży");
    case TVatRegisterSource::vrsPurchaseInvoice: return QStringLiteral("Faktura zakupu");
    case TVatRegisterSource::vrsFiscalReport: return QStringLiteral("Raporty dobowe z kasy");
    }
    return {};
}

int JpkKsefMarkerToDb(TJpkKsefMarker AMarker) { return static_cast<int>(AMarker) + 1; }

TJpkKsefMarker JpkKsefMarkerFromDb(int ACode)
{
    if (ACode < 1 || ACode > 4)
        VatRaiseUnknownCode("Nieznane oznaczenie KSeF: %d.", ACode);
    return static_cast<TJpkKsefMarker>(ACode - 1);
}

QString JpkKsefMarkerCode(TJpkKsefMarker AMarker)
{
    switch (AMarker) {
    case TJpkKsefMarker::jkmKsefNumber: return QStringLiteral("NrKSeF");
    case TJpkKsefMarker::jkmOffline: return QStringLiteral("OFF");
    case TJpkKsefMarker::jkmOutsideKsef: return QStringLiteral("BFK");
    case TJpkKsefMarker::jkmOtherDocument: return QStringLiteral("DI");
    }
    return {};
}

QString JpkKsefMarkerCaption(TJpkKsefMarker AMarker)
{
    switch (AMarker) {
    case TJpkKsefMarker::jkmKsefNumber: return QStringLiteral("KSeF");
    case TJpkKsefMarker::jkmOffline: return QStringLiteral("KSeF, bez numeru");
    case TJpkKsefMarker::jkmOutsideKsef: return QStringLiteral("bez KSeF");
    case TJpkKsefMarker::jkmOtherDocument: return QStringLiteral("inny dokument");
    }
    return {};
}

QStringList KsefMarkerChoices()
{
    return {QStringLiteral("KSeF"), QStringLiteral("bez KSeF"), QStringLiteral("inny dokument")};
}

int KsefMarkerChoiceIndex(TJpkKsefMarker AMarker)
{
    switch (AMarker) {
    case TJpkKsefMarker::jkmOutsideKsef: return 1;
    case TJpkKsefMarker::jkmOtherDocument: return 2;
    default: return 0;
    }
}

TJpkKsefMarker KsefMarkerFromChoice(int AIndex, const QString& AKsefNumber)
{
    if (AIndex == 2)
        return TJpkKsefMarker::jkmOtherDocument;
    if (AIndex != 0)
        return TJpkKsefMarker::jkmOutsideKsef;
    return AKsefNumber.trimmed().isEmpty() ? TJpkKsefMarker::jkmOffline : TJpkKsefMarker::jkmKsefNumber;
}

QString JpkSalesDocumentCode(TJpkSalesDocument AValue)
{
    switch (AValue) {
    case TJpkSalesDocument::jsdNone: return {};
    case TJpkSalesDocument::jsdCashReport: return QStringLiteral("RO");
    case TJpkSalesDocument::jsdInternal: return QStringLiteral("WEW");
    case TJpkSalesDocument::jsdReceiptInvoice: return QStringLiteral("FP");
    }
    return {};
}

QString JpkSalesDocumentCaption(TJpkSalesDocument AValue)
{
    switch (AValue) {
    case TJpkSalesDocument::jsdNone: return QStringLiteral("Faktura");
    case TJpkSalesDocument::jsdCashReport: return QStringLiteral("RO - raport z kasy rejestrującej");
    case TJpkSalesDocument::jsdInternal: return QStringLiteral("WEW - dokument wewnętrzny");
    case TJpkSalesDocument::jsdReceiptInvoice: return QStringLiteral("FP - faktura do paragonu");
    }
    return {};
}

TJpkSalesDocument JpkSalesDocumentFromCode(const QString& ACode)
{
    const QString code = ACode.trimmed();
    for (auto v : {TJpkSalesDocument::jsdNone, TJpkSalesDocument::jsdCashReport, TJpkSalesDocument::jsdInternal,
                   TJpkSalesDocument::jsdReceiptInvoice})
        if (code.compare(JpkSalesDocumentCode(v), Qt::CaseInsensitive) == 0)
            return v;
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany typ dokumentu sprzedaży: %s."), ACode));
}

QString JpkPurchaseDocumentCode(TJpkPurchaseDocument AValue)
{
    switch (AValue) {
    case TJpkPurchaseDocument::jpdNone: return {};
    case TJpkPurchaseDocument::jpdCashMethod: return QStringLiteral("MK");
    case TJpkPurchaseDocument::jpdFlatRateFarmer: return QStringLiteral("VAT_RR");
    case TJpkPurchaseDocument::jpdInternal: return QStringLiteral("WEW");
    }
    return {};
}

QString JpkPurchaseDocumentCaption(TJpkPurchaseDocument AValue)
{
    switch (AValue) {
    case TJpkPurchaseDocument::jpdNone: return QStringLiteral("Faktura");
    case TJpkPurchaseDocument::jpdCashMethod: return QStringLiteral("MK - faktura od dostawcy stosującego metodę kasową");
    case TJpkPurchaseDocument::jpdFlatRateFarmer: return QStringLiteral("VAT_RR - faktura VAT RR (rolnik ryczałtowy)");
    case TJpkPurchaseDocument::jpdInternal: return QStringLiteral("WEW - dokument wewnętrzny");
    }
    return {};
}

TJpkPurchaseDocument JpkPurchaseDocumentFromCode(const QString& ACode)
{
    const QString code = ACode.trimmed();
    for (auto v : {TJpkPurchaseDocument::jpdNone, TJpkPurchaseDocument::jpdCashMethod, TJpkPurchaseDocument::jpdFlatRateFarmer,
                   TJpkPurchaseDocument::jpdInternal})
        if (code.compare(JpkPurchaseDocumentCode(v), Qt::CaseInsensitive) == 0)
            return v;
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznane oznaczenie dowodu zakupu: %s."), ACode));
}

QString JpkProcedureCode(TJpkProcedure AValue)
{
    const int i = static_cast<int>(AValue);
    return i >= 0 && i < JpkProcedureCount ? QString::fromLatin1(kVatProcedureCodes[i]) : QString();
}

bool TryJpkProcedureFromCode(const QString& ACode, TJpkProcedure& AValue)
{
    const QString code = ACode.trimmed();
    for (int i = 0; i < JpkProcedureCount; ++i)
        if (code.compare(QLatin1String(kVatProcedureCodes[i]), Qt::CaseInsensitive) == 0) {
            AValue = static_cast<TJpkProcedure>(i);
            return true;
        }
    AValue = TJpkProcedure::jprWstoEe;
    return false;
}

QString JpkProceduresText(const TVatRegisterEntry& AEntry)
{
    QStringList codes;
    for (int i = 0; i < JpkProcedureCount; ++i)
        if (AEntry.Procedures.Contains(static_cast<TJpkProcedure>(i)))
            codes << QString::fromLatin1(kVatProcedureCodes[i]);
    return codes.join(u',');
}

void ParseJpkProcedures(TVatRegisterEntry& AEntry, const QString& AText)
{
    AEntry.Procedures.Clear();
    for (const QString& piece : VatMarkPieces(AText)) {
        TJpkProcedure p{};
        if (TryJpkProcedureFromCode(piece, p))
            AEntry.Procedures.Include(p);
    }
}

QString JpkGtusText(const TVatRegisterEntry& AEntry)
{
    QStringList marks;
    for (TJpkGtu g = JpkGtuFirst; g <= JpkGtuLast; ++g)
        if (AEntry.Gtu.Contains(g))
            marks << Format(QStringLiteral("GTU_%.2d"), g);
    return marks.join(u',');
}

void ParseJpkGtus(TVatRegisterEntry& AEntry, const QString& AText)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    AEntry.Gtu.Clear();
    for (const QString& raw : VatMarkPieces(AText)) {
        const QString piece = raw.trimmed().toUpper();
        if (!piece.startsWith(QStringLiteral("GTU_")))
            continue;
        const QString number = piece.mid(4);
        if (!digits.match(number).hasMatch())
            continue;
        const int n = number.toInt();
        if (n >= JpkGtuFirst && n <= JpkGtuLast)
            AEntry.Gtu.Include(n);
    }
}

QString JpkFieldCode(TJpkField AField) { return QString::fromLatin1(kVatJpkFieldInfo[static_cast<int>(AField)].Code); }

QString JpkFieldCaption(TJpkField AField) { return VatUtf8(kVatJpkFieldInfo[static_cast<int>(AField)].Caption); }

bool JpkFieldIsSales(TJpkField AField) { return static_cast<int>(AField) < JpkFirstPurchaseField; }

bool TryJpkFieldFromCode(const QString& ACode, TJpkField& AField)
{
    const QString code = ACode.trimmed();
    for (int i = 0; i < JpkFieldCount; ++i)
        if (code.compare(QLatin1String(kVatJpkFieldInfo[i].Code), Qt::CaseInsensitive) == 0) {
            AField = static_cast<TJpkField>(i);
            return true;
        }
    AField = TJpkField::jf10;
    return false;
}

bool JpkFieldsForRateCode(const QString& ACode, TJpkField& ANetField, TJpkField& ATaxField, TJpkField& ASecondNetField,
                          bool& AHasTax)
{
    using enum TJpkField;
    struct TRateFields {
        const char* Code;
        TJpkField Net, SecondNet, Tax;
        bool HasTax;
    };
    static constexpr TRateFields table[] = {
        {"1", jf19, jf19, jf20, true},  {"2", jf17, jf17, jf18, true},  {"3", jf15, jf15, jf16, true},
        {"6_1", jf13, jf13, jf10, false}, {"6_2", jf21, jf21, jf10, false}, {"6_3", jf22, jf22, jf10, false},
        {"7", jf10, jf10, jf10, false},   {"8", jf11, jf11, jf10, false},   {"9", jf11, jf12, jf10, false},
    };
    const QString code = ACode.trimmed();
    for (const TRateFields& r : table)
        if (code == QLatin1String(r.Code)) {
            ANetField = r.Net;
            ASecondNetField = r.SecondNet;
            ATaxField = r.Tax;
            AHasTax = r.HasTax;
            return true;
        }
    ANetField = ATaxField = ASecondNetField = jf10;
    AHasTax = false;
    return false;
}

int VatBuyerStatusToDb(TVatBuyerStatus AStatus) { return static_cast<int>(AStatus); }

TVatBuyerStatus VatBuyerStatusFromDb(int ACode)
{
    if (ACode < 0 || ACode > 5)
        VatRaiseUnknownCode("Nieznany status VAT nabywcy: %d.", ACode);
    return static_cast<TVatBuyerStatus>(ACode);
}

// ---- normalisation and validation -----------------------------------------------------------------------

TVatRegisterEntry NormalizeVatRegisterEntry(const TVatRegisterEntry& AEntry)
{
    static const QRegularExpression polishTaxId(QStringLiteral("^(PL)?[\\d-]+$"));
    TVatRegisterEntry e = AEntry;
    e.DocumentNumber = e.DocumentNumber.trimmed();
    e.IssueDate = VatWholeDay(e.IssueDate);
    e.DeliveryDate = VatWholeDay(e.DeliveryDate);
    e.ReceiptDate = VatWholeDay(e.ReceiptDate);

    e.CounterpartyCountry = e.CounterpartyCountry.trimmed().toUpper();
    if (e.CounterpartyCountry == QLatin1String("GR"))
        e.CounterpartyCountry = QStringLiteral("EL");

    e.CounterpartyTaxId = e.CounterpartyTaxId.trimmed().remove(u' ');
    const bool domestic = e.CounterpartyCountry.isEmpty() || e.CounterpartyCountry == QLatin1String("PL");
    if (domestic && polishTaxId.match(e.CounterpartyTaxId).hasMatch())
        e.CounterpartyTaxId = e.CounterpartyTaxId.remove(u'-').remove(QStringLiteral("PL"));
    if (e.CounterpartyTaxId.isEmpty())
        e.CounterpartyTaxId = QStringLiteral("brak");

    e.CounterpartyName = e.CounterpartyName.trimmed();
    e.Notes = e.Notes.trimmed();
    e.KsefNumber = e.KsefMarker == TJpkKsefMarker::jkmKsefNumber ? e.KsefNumber.trimmed().toUpper() : QString();

    e.Correction89aDueDate = VatWholeDay(e.Correction89aDueDate);
    e.Correction89aPaymentDate = VatWholeDay(e.Correction89aPaymentDate);
    if (!e.Correction89a)
        e.Correction89aDueDate = e.Correction89aPaymentDate = 0;

    const bool sales = e.Kind == TVatRegisterKind::vrkSales;
    for (TJpkField f : AllJpkFields())
        if (JpkFieldIsSales(f) != sales)
            e.Amounts.SetValue(f, Currency());

    if (sales) {
        e.PurchaseDocument = TJpkPurchaseDocument::jpdNone;
        e.Import = false;
        e.ReceiptDate = 0;
    } else {
        e.SalesDocument = TJpkSalesDocument::jsdNone;
        e.Gtu.Clear();
        e.Procedures.Clear();
        e.Correction89a = false;
        e.Correction89aDueDate = e.Correction89aPaymentDate = 0;
        e.DeliveryDate = 0;
    }
    return e;
}

bool IsKsefNumber(const QString& AText)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{10}-\\d{8}-[0-9A-F]{12}-[0-9A-F]{2}$"));
    return pattern.match(AText).hasMatch();
}

TVatRegisterValidationResult ValidateVatRegisterEntry(const TVatRegisterEntry& AEntry)
{
    using R = TVatRegisterValidationResult;
    using enum TVatRegisterField;
    static const QRegularExpression countryCode(QStringLiteral("^[A-Z]{2}$"));
    const TVatRegisterEntry e = NormalizeVatRegisterEntry(AEntry);
    const bool sales = e.Kind == TVatRegisterKind::vrkSales;

    if (e.Year < 2020 || (e.Year == 2020 && e.Month < 10) || e.Year > 2100 || e.Month < 1 || e.Month > 12)
        return R::Create(vrfPeriod, QStringLiteral("Okres ewidencji: miesiąc od października 2020 r. (JPK_V7; pliki JPK program "
                                                   "tworzy od stycznia 2022 r.)."));
    if (e.DocumentNumber.isEmpty())
        return R::Create(vrfDocumentNumber, QStringLiteral("Podaj numer dokumentu."));
    if (e.DocumentNumber.length() > VatRegisterMaxDocumentNumber)
        return R::Create(vrfDocumentNumber,
                         Format(QStringLiteral("Numer dokumentu może mieć najwyżej %d znaków."), VatRegisterMaxDocumentNumber));
    if (e.IssueDate == 0)
        return R::Create(vrfIssueDate, sales ? QStringLiteral("Podaj datę wystawienia.")
                                             : QStringLiteral("Podaj datę zakupu (wystawienia dokumentu)."));
    if (sales && e.DeliveryDate != 0 && VatYearOf(e.DeliveryDate) < 2006)
        return R::Create(vrfDeliveryDate, QStringLiteral("Data sprzedaży jest niepoprawna."));
    if (!sales && e.ReceiptDate != 0 && e.ReceiptDate < e.IssueDate)
        return R::Create(vrfReceiptDate, QStringLiteral("Data wpływu nie może być wcześniejsza niż data zakupu."));
    if (!e.CounterpartyCountry.isEmpty() && !countryCode.match(e.CounterpartyCountry).hasMatch())
        return R::Create(vrfCounterpartyCountry, QStringLiteral("Kod kraju kontrahenta to dwie litery, np. DE."));
    if (e.CounterpartyTaxId.length() > VatRegisterMaxTaxId)
        return R::Create(vrfCounterpartyTaxId, QStringLiteral("Numer identyfikacji podatkowej jest za długi."));
    if (e.CounterpartyName.isEmpty())
        return R::Create(vrfCounterpartyName, QStringLiteral("Podaj nazwę kontrahenta."));
    if (e.CounterpartyName.length() > VatRegisterMaxName)
        return R::Create(vrfCounterpartyName,
                         Format(QStringLiteral("Nazwa kontrahenta może mieć najwyżej %d znaków."), VatRegisterMaxName));
    if (e.KsefMarker == TJpkKsefMarker::jkmKsefNumber && !IsKsefNumber(e.KsefNumber))
        return R::Create(vrfKsef, QStringLiteral("Numer KSeF ma postać NIP-RRRRMMDD-XXXXXXXXXXXX-XX, np. "
                                                 "5265877635-20260215-0100A0B1C2D3-4E."));
    if (sales
        && (e.SalesDocument == TJpkSalesDocument::jsdCashReport || e.SalesDocument == TJpkSalesDocument::jsdInternal)
        && e.KsefMarker != TJpkKsefMarker::jkmOtherDocument)
        return R::Create(vrfKsef, QStringLiteral("Raport z kasy (RO) i dokument wewnętrzny (WEW) to „inny dokument” (nie "
                                                 "faktura) - wybierz go w polu KSeF."));
    if (!sales && e.PurchaseDocument == TJpkPurchaseDocument::jpdInternal && e.KsefMarker != TJpkKsefMarker::jkmOtherDocument)
        return R::Create(vrfKsef, QStringLiteral("Dokument wewnętrzny (WEW) to „inny dokument” (nie faktura) - wybierz go w "
                                                 "polu KSeF."));
    if (e.Correction89a && e.Correction89aDueDate == 0 && e.Correction89aPaymentDate == 0)
        return R::Create(vrfCorrection,
                         QStringLiteral("Korekta art. 89a: podaj termin płatności (ust. 1) albo datę zapłaty (ust. 4)."));
    if (e.Correction89a && e.Correction89aDueDate != 0 && e.Correction89aPaymentDate != 0)
        return R::Create(vrfCorrection, QStringLiteral("Korekta art. 89a: podaj termin płatności albo datę zapłaty - nie oba."));
    if (e.Amounts.IsEmpty() && !e.Correction89a)
        return R::Create(vrfAmounts, QStringLiteral("Wpis ewidencji nie ma żadnej kwoty."));
    return {};
}

// ---- buyer status ---------------------------------------------------------------------------------------

QString VatBuyerStatusCaption(TVatBuyerStatus AStatus)
{
    switch (AStatus) {
    case TVatBuyerStatus::vbsActive: return QStringLiteral("czynny podatnik VAT");
    case TVatBuyerStatus::vbsExempt: return QStringLiteral("podatnik VAT zwolniony");
    case TVatBuyerStatus::vbsNotRegistered: return QStringLiteral("niezarejestrowany jako podatnik VAT");
    case TVatBuyerStatus::vbsNoTaxId: return QStringLiteral("nabywca bez NIP-u");
    case TVatBuyerStatus::vbsForeign: return QStringLiteral("nabywca zagraniczny");
    case TVatBuyerStatus::vbsUnknown: break;
    }
    return QStringLiteral("status nieustalony");
}

TVatBuyerStatus VatBuyerStatusPreset(const QString& ACountryCode, const QString& ATaxNumber)
{
    const QString nip = ATaxNumber.trimmed();
    if (nip.isEmpty() || nip.compare(QLatin1String("brak"), Qt::CaseInsensitive) == 0)
        return TVatBuyerStatus::vbsNoTaxId;
    const QString country = ACountryCode.trimmed().toUpper();
    if (country.isEmpty() || country == QLatin1String("PL"))
        return TVatBuyerStatus::vbsUnknown;
    return TVatBuyerStatus::vbsForeign;
}

bool VatBuyerStatusIsActive(TVatBuyerStatus AStatus) { return AStatus == TVatBuyerStatus::vbsActive; }

QString TVatBuyerStatusCheck::Text() const
{
    if (!IsKnown())
        return QStringLiteral("Status VAT nabywcy nieustalony - VAT od niezapłaconej części najpóźniej 180. dnia od dostawy.");
    QString text = VatBuyerStatusCaption(Status);
    if (AsOfDate != 0)
        text += QStringLiteral(" na ") + DateToText(AsOfDate);
    if (Status == TVatBuyerStatus::vbsNoTaxId || Status == TVatBuyerStatus::vbsForeign)
        return text.left(1).toUpper() + text.mid(1) + u'.';
    if (Source == TVatBuyerStatusSource::vbssManual)
        text += Format(QStringLiteral(" (potwierdził %s %s: %s)"), CheckedBy, DateToText(CheckedAt), Reason);
    else
        text += Format(QStringLiteral(" (Wykaz podatników VAT, sprawdzono %s, id zapytania %s)"), DateTimeToText(CheckedAt),
                       RequestId);
    return QStringLiteral("Status: ") + text + u'.';
}

// ---- amount text ----------------------------------------------------------------------------------------

QString FormatVatAmount(Currency AAmount)
{
    TFormatSettings s = TFormatSettings::Polish();
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u' ';
    return FormatCurr(QStringLiteral("#,##0.00"), AAmount, s);
}

bool TryParseVatAmount(const QString& AText, Currency& AAmount, bool ANotNegative)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    QString text = AText;
    text.remove(u' ').remove(QChar(0x00A0)).replace(u',', u'.');
    if (text.isEmpty()) {
        AAmount = Currency();
        return true;
    }
    if (!number.match(text).hasMatch())
        return false;
    Currency value;
    if (!Currency::TryFromString(text, value))
        return false;
    AAmount = value;
    if (ANotNegative && value < Currency())
        return false;
    // Significant decimals beyond the grosz, counted on the text: the amount itself keeps only four.
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0) {
        QString decimals = text.mid(dot + 1);
        while (decimals.endsWith(u'0'))
            decimals.chop(1);
        if (decimals.length() > 2)
            return false;
    }
    return true;
}
