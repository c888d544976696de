/*
 * Converts purchase enums to stored codes and captions and back, and keeps a purchase's lines
 * consistent while they are edited. Invoice values act as defaults that a line overrides through
 * OwnSettlement or its own ProjectId, and the per-line getters resolve the two. Lines are either
 * generated from Amounts or stand on their own, and BuildLinesFromAmounts replaces them only while
 * all are generated. Lines refer to each other by Position, so insert, delete and split all end in
 * RenumberPurchaseLines, which rewrites those references.
 */
#include "purchases/model/uPurchaseInvoice.h"

#include "platform/rtl/Format.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

const QString PurchaseLineRangeMessage = QStringLiteral("Indeks %1 poza zakresem tablicy (0..%2).");

// Raises before Lines is indexed, because QList does not check an index in release builds.
void CheckPurchaseLineIndex(const TPurchaseInvoice& AInvoice, int AIndex)
{
    if (AIndex < 0 || AIndex >= AInvoice.Lines.size())
        throw EPurchaseError(PurchaseLineRangeMessage.arg(AIndex).arg(AInvoice.Lines.size() - 1));
}

TDateTime PurchaseWholeDay(TDateTime ADate) { return std::trunc(ADate); }

// Reverses the order + 1 storage: with ACount 7, code 1 gives ordinal 0 and code 7 ordinal 6,
// while 0 and 8 raise. ACount is passed by hand and has to grow with the enum.
template <typename T>
T PurchaseEnumFromCode(int ACode, int ACount, const char* AMessage)
{
    if (ACode < 1 || ACode > ACount)
        throw EPurchaseError(QString::fromUtf8(AMessage).arg(ACode));
    return static_cast<T>(ACode - 1);
}

template <std::size_t N>
QString PurchaseCaptionOf(int AIndex, const char* const (&ATexts)[N], const QString& AFallback = {})
{
    if (AIndex < 0 || AIndex >= static_cast<int>(N))
        return AFallback;
    return QString::fromUtf8(ATexts[AIndex]);
}

const char* const PurchaseStateTexts[] = {"do sprawdzenia", "zatwierdzona"};
// Indexed by the ordinal of TPurchaseCostKind, in parallel with the columns and texts below:
// pckIncidental has ordinal 2, is stored as 11 and belongs to column 13. The tables and the
// literal 6 in the functions that read them must change together.
const int PurchaseCostKindCodes[] = {0, 10, 11, 12, 13, 16};
const int PurchaseCostKindColumns[] = {0, 12, 13, 14, 15, 18};
const char* const PurchaseCostKindTexts[] = {
    "nie jest kosztem bieżącym (np. środek trwały, wydatek prywatny)", "12 - zakup towarów handlowych i materiałów",
    "13 - koszty uboczne zakupu", "14 - wynagrodzenia", "15 - pozostałe wydatki",
    "18 - koszty działalności badawczo-rozwojowej"};
const char* const PurchaseTransactionTexts[] = {
    "Krajowa", "WNT - nabycie towarów z UE", "Import usług spoza UE", "Import usług z UE (art. 28b)",
    "Dostawa - nabywca podatnikiem (art. 17 ust. 1 pkt 5)", "Import towarów - art. 33a", "Import towarów (IMP)"};
const char* const PurchaseLineUseTexts[] = {
    "towar handlowy / materiał", "środek trwały", "wartość niematerialna i prawna", "koszt przesyłki",
    "ubezpieczenie", "inny koszt", "nie jest kosztem (np. wydatek prywatny)"};
const char* const PurchaseLinePartKindTexts[] = {
    "rata - kapitał (spłata wartości)", "rata - odsetki", "opłata / eksploatacja", "ubezpieczenie OC",
    "ubezpieczenie AC", "ubezpieczenie GAP", "ubezpieczenie NNW", "assistance", "ubezpieczenie szyb",
    "inne ubezpieczenie", "zielona karta"};

// A rate that does not parse as a percent and a rate of 0% both count as having no tax.
bool PurchaseRateHasPercent(const QString& ARate)
{
    int percent = 0;
    return TryVatRatePercent(ARate, percent) && percent > 0;
}

} // namespace

TPurchaseLinePart TPurchaseLinePart::Make(TPurchaseLinePartKind AKind, Currency ANet, Currency AInsuredValue)
{
    TPurchaseLinePart p;
    p.Kind = AKind;
    p.Net = ANet;
    p.InsuredValue = PartKindHasInsuredValue(AKind) ? AInsuredValue : Currency();
    return p;
}

bool TPurchaseAmount::HasTaxRate() const { return PurchaseRateHasPercent(Rate); }
bool TPurchaseLine::HasTaxRate() const { return PurchaseRateHasPercent(Rate); }
// Capitalize counts only on shipping and insurance lines, so a flag left set after the use changes
// has no effect here.
bool TPurchaseLine::IsCapitalizedIncidental() const { return IsCapitalizableLineUse(Use) && Capitalize; }

int PurchaseStateCode(TPurchaseState AValue) { return static_cast<int>(AValue) + 1; }
QString PurchaseStateText(TPurchaseState AValue) { return PurchaseCaptionOf(static_cast<int>(AValue), PurchaseStateTexts); }
TPurchaseState PurchaseStateFromCode(int ACode)
{
    return PurchaseEnumFromCode<TPurchaseState>(ACode, 2, "Nieznany stan faktury zakupu: %1.");
}

// An ordinal outside the table gives 0, the code of pckNotCost, so this direction does not raise.
int PurchaseCostKindCode(TPurchaseCostKind AValue)
{
    const int i = static_cast<int>(AValue);
    return i >= 0 && i < 6 ? PurchaseCostKindCodes[i] : 0;
}
int PurchaseCostKindColumn(TPurchaseCostKind AValue)
{
    const int i = static_cast<int>(AValue);
    return i >= 0 && i < 6 ? PurchaseCostKindColumns[i] : 0;
}
QString PurchaseCostKindText(TPurchaseCostKind AValue)
{
    return PurchaseCaptionOf(static_cast<int>(AValue), PurchaseCostKindTexts);
}
// Searches the table because the codes have gaps: 13 gives index 4, pckOther, while 1 or 14
// raises.
TPurchaseCostKind PurchaseCostKindFromCode(int ACode)
{
    for (int i = 0; i < 6; ++i)
        if (PurchaseCostKindCodes[i] == ACode)
            return static_cast<TPurchaseCostKind>(i);
    throw EPurchaseError(QString::fromUtf8("Nieznana kolumna kosztów KPiR: %1.").arg(ACode));
}

int PurchaseTransactionCode(TPurchaseTransaction AValue) { return static_cast<int>(AValue) + 1; }
QString PurchaseTransactionText(TPurchaseTransaction AValue)
{
    return PurchaseCaptionOf(static_cast<int>(AValue), PurchaseTransactionTexts);
}
TPurchaseTransaction PurchaseTransactionFromCode(int ACode)
{
    return PurchaseEnumFromCode<TPurchaseTransaction>(ACode, 7, "Nieznany rodzaj transakcji faktury zakupu: %1.");
}

int PurchaseLineUseCode(TPurchaseLineUse AValue) { return static_cast<int>(AValue) + 1; }
QString PurchaseLineUseText(TPurchaseLineUse AValue)
{
    return PurchaseCaptionOf(static_cast<int>(AValue), PurchaseLineUseTexts);
}
TPurchaseLineUse PurchaseLineUseFromCode(int ACode)
{
    return PurchaseEnumFromCode<TPurchaseLineUse>(ACode, 7, "Nieznane przeznaczenie pozycji faktury zakupu: %1.");
}

int PurchaseLinePartKindCode(TPurchaseLinePartKind AValue) { return static_cast<int>(AValue) + 1; }
QString PurchaseLinePartKindText(TPurchaseLinePartKind AValue)
{
    return PurchaseCaptionOf(static_cast<int>(AValue), PurchaseLinePartKindTexts,
                             QStringLiteral("inne ubezpieczenie"));
}
TPurchaseLinePartKind PurchaseLinePartKindFromCode(int ACode)
{
    return PurchaseEnumFromCode<TPurchaseLinePartKind>(ACode, 11,
                                                       "Nieznany rodzaj składnika pozycji faktury zakupu: %1.");
}

// The range test stops an ordinal cast from a bad number from passing just because it differs from
// the two excluded values.
bool IsBuyerSettledVat(TPurchaseTransaction AValue)
{
    return AValue != TPurchaseTransaction::ptrDomestic && AValue != TPurchaseTransaction::ptrGoodsImport
        && static_cast<int>(AValue) >= 0 && static_cast<int>(AValue) < 7;
}

bool IsGoodsImport(TPurchaseTransaction AValue)
{
    return AValue == TPurchaseTransaction::ptrGoodsImport33a || AValue == TPurchaseTransaction::ptrGoodsImport;
}

// The cases are the same five for which IsBuyerSettledVat is true, so a new transaction has to be
// considered in both. On false the output arguments keep the caller's values; test the result
// before using them.
bool BuyerSettledJpkFields(TPurchaseTransaction AValue, TJpkField& ANetField, TJpkField& ATaxField)
{
    switch (AValue) {
    case TPurchaseTransaction::ptrIntraEuGoods: ANetField = TJpkField::jf23; ATaxField = TJpkField::jf24; return true;
    case TPurchaseTransaction::ptrServicesImport: ANetField = TJpkField::jf27; ATaxField = TJpkField::jf28; return true;
    case TPurchaseTransaction::ptrServicesImportEu: ANetField = TJpkField::jf29; ATaxField = TJpkField::jf30; return true;
    case TPurchaseTransaction::ptrBuyerLiable: ANetField = TJpkField::jf31; ATaxField = TJpkField::jf32; return true;
    case TPurchaseTransaction::ptrGoodsImport33a: ANetField = TJpkField::jf25; ATaxField = TJpkField::jf26; return true;
    default: return false;
    }
}

// Gives stored codes, hence i + 1; the present rule yields "2, 3, 4, 5, 6".
QString BuyerSettledTransactionCodes()
{
    QStringList codes;
    for (int i = 0; i < 7; ++i)
        if (IsBuyerSettledVat(static_cast<TPurchaseTransaction>(i)))
            codes << QString::number(i + 1);
    return codes.join(QStringLiteral(", "));
}

bool IsAssetLineUse(TPurchaseLineUse AValue)
{
    return AValue == TPurchaseLineUse::pluFixedAsset || AValue == TPurchaseLineUse::pluIntangible;
}
bool IsCapitalizableLineUse(TPurchaseLineUse AValue)
{
    return AValue == TPurchaseLineUse::pluShipping || AValue == TPurchaseLineUse::pluInsurance;
}
bool IsInsurancePart(TPurchaseLinePartKind AValue)
{
    const int i = static_cast<int>(AValue);
    return i >= static_cast<int>(TPurchaseLinePartKind::plpOc) && i <= static_cast<int>(TPurchaseLinePartKind::plpGreenCard);
}
bool PartKindHasInsuredValue(TPurchaseLinePartKind AValue)
{
    return AValue == TPurchaseLinePartKind::plpAc || AValue == TPurchaseLinePartKind::plpGap;
}

// Only pluCost looks at ACurrent: pckSalaries stays, while pckNotCost becomes pckOther, because a
// cost line needs a cost column. Assets and pluNotCost end as pckNotCost.
TPurchaseCostKind DefaultCostKindForUse(TPurchaseLineUse AUse, TPurchaseCostKind ACurrent)
{
    switch (AUse) {
    case TPurchaseLineUse::pluGoods: return TPurchaseCostKind::pckGoods;
    case TPurchaseLineUse::pluShipping: return TPurchaseCostKind::pckIncidental;
    case TPurchaseLineUse::pluInsurance: return TPurchaseCostKind::pckOther;
    case TPurchaseLineUse::pluCost:
        return ACurrent == TPurchaseCostKind::pckNotCost ? TPurchaseCostKind::pckOther : ACurrent;
    default: return TPurchaseCostKind::pckNotCost;
    }
}

// PurchaseDate stays 0, so the date methods use IssueDate. The invoice starts approved; a caller
// that wants it checked first has to set pstToCheck.
TPurchaseInvoice NewPurchaseInvoice(int ACompanyId, TDateTime ADay)
{
    TPurchaseInvoice p;
    p.CompanyId = ACompanyId;
    p.State = TPurchaseState::pstApproved;
    p.Kind = TInvoiceKind::ikVat;
    p.SupplierCountry = QStringLiteral("PL");
    p.IssueDate = PurchaseWholeDay(ADay);
    p.ReceiptDate = p.IssueDate;
    p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    p.CurrencyCode = QStringLiteral("PLN");
    p.PaymentForm = TPaymentForm::pfTransfer;
    p.VatDeductionPercent = 100;
    p.CostKind = TPurchaseCostKind::pckOther;
    return p;
}

TPurchaseAmount MakePurchaseAmount(const QString& ARate, Currency ANet, Currency AVat, bool AFixedAsset)
{
    TPurchaseAmount a;
    a.Rate = ARate;
    a.Net = ANet;
    a.Vat = AVat;
    a.FixedAsset = AFixedAsset;
    return a;
}

TPurchaseLine MakePurchaseLine(const QString& AName, const QString& ARate, Currency ANet, Currency AVat,
                               TPurchaseLineUse AUse)
{
    TPurchaseLine l;
    l.Name = AName;
    l.Rate = ARate;
    l.Net = ANet;
    l.Vat = AVat;
    l.Use = AUse;
    l.CostKind = DefaultCostKindForUse(AUse, TPurchaseCostKind::pckOther);
    return l;
}

bool TPurchaseInvoice::IsForeignCurrency() const
{
    const QString code = CurrencyCode.trimmed();
    return !code.isEmpty() && code.compare(QStringLiteral("PLN"), Qt::CaseInsensitive) != 0;
}

TDateTime TPurchaseInvoice::PurchaseOrIssueDate() const
{
    return PurchaseWholeDay(PurchaseDate != 0 ? PurchaseDate : IssueDate);
}

// Only services imports and ptrBuyerLiable follow a given purchase date. With a purchase on the
// 30th and an invoice on the 2nd of the next month, ptrServicesImport gives the 30th and
// ptrIntraEuGoods the 2nd.
TDateTime TPurchaseInvoice::TaxPointDate() const
{
    const bool byPurchaseDate = Transaction == TPurchaseTransaction::ptrServicesImport
        || Transaction == TPurchaseTransaction::ptrServicesImportEu || Transaction == TPurchaseTransaction::ptrBuyerLiable;
    return PurchaseWholeDay(PurchaseDate != 0 && byPurchaseDate ? PurchaseDate : IssueDate);
}

Currency TPurchaseInvoice::AmountDue() const { return TotalGross - PaidAmount; }

// The flags outrank the state, so a rejected invoice reads as rejected even when State is
// pstApproved.
QString TPurchaseInvoice::StatusText() const
{
    if (Rejected)
        return QStringLiteral("odrzucona");
    if (PreviousProgram)
        return QStringLiteral("z poprzedniego programu");
    return PurchaseStateText(State);
}

// Recognised by a combination of fields; goods imports with the same marker are left out and keep
// the name of their invoice kind.
bool TPurchaseInvoice::IsOtherDocument() const
{
    return Kind == TInvoiceKind::ikVat && Document == TJpkPurchaseDocument::jpdNone
        && KsefMarker == TJpkKsefMarker::jkmOtherDocument && !IsGoodsImport(Transaction);
}

QString TPurchaseInvoice::DocumentTypeText() const
{
    if (IsOtherDocument())
        return QStringLiteral("Inny dokument");
    switch (Document) {
    case TJpkPurchaseDocument::jpdCashMethod: return InvoiceKindName(Kind) + QStringLiteral(" (MK)");
    case TJpkPurchaseDocument::jpdFlatRateFarmer: return QStringLiteral("Faktura VAT RR");
    case TJpkPurchaseDocument::jpdInternal: return QString::fromUtf8("Dokument wewnętrzny (WEW)");
    default: return InvoiceKindName(Kind);
    }
}

bool TPurchaseInvoice::HasOwnLines() const
{
    for (const auto& l : Lines)
        if (!l.FromAmounts)
            return true;
    return false;
}

// OwnSettlement alone does not count, a value has to differ. With 50 on the invoice, a line with
// its own 50, the same vehicle and no proportion gives false; with 100 it gives true.
bool TPurchaseInvoice::HasLineSettlements() const
{
    for (const auto& l : Lines)
        if (!l.FromAmounts && l.OwnSettlement
            && (l.VatDeductionPercent != VatDeductionPercent || l.VehicleId != VehicleId || l.VatProportion))
            return true;
    return false;
}

int TPurchaseInvoice::LineVatDeductionPercent(int AIndex) const
{
    CheckPurchaseLineIndex(*this, AIndex);
    return Lines[AIndex].OwnSettlement ? Lines[AIndex].VatDeductionPercent : VatDeductionPercent;
}

int TPurchaseInvoice::LineVehicleId(int AIndex) const
{
    CheckPurchaseLineIndex(*this, AIndex);
    return Lines[AIndex].OwnSettlement ? Lines[AIndex].VehicleId : VehicleId;
}

bool TPurchaseInvoice::LineVatProportion(int AIndex) const
{
    CheckPurchaseLineIndex(*this, AIndex);
    return Lines[AIndex].OwnSettlement && Lines[AIndex].VatProportion;
}

// With project 4 on the invoice, a line with -1 gives 0, a line with 0 gives 4 and a line with 9
// gives 9.
int TPurchaseInvoice::LineProjectId(int AIndex) const
{
    CheckPurchaseLineIndex(*this, AIndex);
    const int own = Lines[AIndex].ProjectId;
    if (own == -1)
        return 0;
    return own > 0 ? own : ProjectId;
}

// Finds the asset lines that a capitalized shipping or insurance line belongs to. A named target
// that is no longer an asset gives an empty list, as does a bad index, where the other per-line
// methods raise.
QList<int> TPurchaseInvoice::AssetTargets(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Lines.size() || !Lines[AIndex].IsCapitalizedIncidental())
        return {};
    const int position = Lines[AIndex].AssetPosition;
    if (position == 0)
        return AssetLineIndexes(Lines);
    const int target = IndexOfLinePosition(Lines, position);
    if (target >= 0 && IsAssetLineUse(Lines[target].Use))
        return {target};
    return {};
}

bool TPurchaseInvoice::LineCountsAsFixedAsset(int AIndex) const
{
    CheckPurchaseLineIndex(*this, AIndex);
    if (Lines[AIndex].Use == TPurchaseLineUse::pluFixedAsset)
        return true;
    const QList<int> targets = AssetTargets(AIndex);
    if (targets.isEmpty())
        return false;
    // One intangible among the targets is enough for false: with AssetPosition 0 and both a fixed
    // asset and an intangible on the invoice, a shipping line does not count as a fixed asset.
    for (int t : targets)
        if (Lines[t].Use != TPurchaseLineUse::pluFixedAsset)
            return false;
    return true;
}

QList<int> TPurchaseInvoice::ProjectIds() const
{
    QList<int> ids;
    if (ProjectId > 0)
        ids << ProjectId;
    for (const auto& l : Lines)
        if (l.ProjectId > 0 && !ids.contains(l.ProjectId))
            ids << l.ProjectId;
    return ids;
}

QString TPurchaseInvoice::ProjectKey() const
{
    // Trailing zeros go, so 12.5000 becomes 12.5 and 5.0000 becomes 5. The pattern does not
    // require a decimal point, so it relies on the text having its decimals.
    QString key = QStringLiteral("%1;%2").arg(ProjectId).arg(
        HasProjectMarkup ? ProjectMarkup.ToPlainString(4).remove(QRegularExpression(QStringLiteral("\\.?0+$")))
                         : QStringLiteral("-"));
    for (const auto& l : Lines)
        if (l.ProjectId != 0)
            key += QStringLiteral(";%1=%2").arg(l.Position).arg(l.ProjectId);
    return key;
}

void RenumberPurchaseLines(QList<TPurchaseLine>& ALines, const QList<int>& AOldPositions)
{
    for (auto& l : ALines)
        if (l.AssetPosition != 0) {
            // Inserting at index 1 of three lines gives old positions 1, -1, 2, 3, so a reference
            // to 3 is found at index 3 and becomes 4. A target that is gone becomes 0, which
            // AssetTargets reads as all asset lines.
            const int index = AOldPositions.indexOf(l.AssetPosition);
            l.AssetPosition = index >= 0 ? index + 1 : 0;
        }
    for (int i = 0; i < ALines.size(); ++i)
        ALines[i].Position = i + 1;
}

void TPurchaseInvoice::InsertLine(int AIndex, const TPurchaseLine& ALine)
{
    if (AIndex < 0 || AIndex > Lines.size())
        throw EPurchaseError(QStringLiteral("Indeks %1 poza zakresem pozycji (0..%2).").arg(AIndex).arg(Lines.size()));
    QList<int> old;
    for (const auto& l : Lines)
        old << l.Position;
    // Keeps the list aligned with Lines without matching a real position. The AssetPosition of
    // ALine is mapped too, so it has to be given in the numbering before the insert.
    old.insert(AIndex, -1);
    Lines.insert(AIndex, ALine);
    RenumberPurchaseLines(Lines, old);
}

void TPurchaseInvoice::DeleteLine(int AIndex)
{
    CheckPurchaseLineIndex(*this, AIndex);
    QList<int> old;
    for (const auto& l : Lines)
        old << l.Position;
    old.removeAt(AIndex);
    Lines.removeAt(AIndex);
    RenumberPurchaseLines(Lines, old);
}

// Moves part of a line into a new line right after it and keeps the sums: 100 net and 23 VAT with
// a part of 30 and 6.90 leave 70 and 16.10. The checks come before the first change, so a raise
// leaves the invoice as it was.
void TPurchaseInvoice::SplitLine(int AIndex, const TPurchaseLine& APart)
{
    CheckPurchaseLineIndex(*this, AIndex);
    const TPurchaseLine& line = Lines[AIndex];
    // Negative lines can be split too: -30 may leave -100, but 30 may not. A line with zero net
    // cannot be split, since no absolute value is below 0.
    const bool sameSign = (APart.Net > Currency()) == (line.Net > Currency());
    if (APart.Net.IsZero() || APart.Net.Abs() >= line.Net.Abs() || !sameSign)
        throw EPurchaseError(QString::fromUtf8("Wydzielana część pozycji %1 musi mieć netto mniejsze od netto pozycji (%2) "
                                               "i tego samego znaku.")
                                 .arg(line.Position)
                                 .arg(FormatAmount(line.Net)));
    TPurchaseLine added = APart;
    added.Id = 0;
    added.Rate = line.Rate;
    added.SourceLine = line.SourceLine;
    added.FixedAssetId = 0;
    added.FromAmounts = false;
    added.Parts.clear();
    if (added.Name.trimmed().isEmpty())
        added.Name = line.Name;

    TPurchaseLine& split = Lines[AIndex];
    split.Net -= APart.Net;
    split.Vat -= APart.Vat;
    if (!split.VatPln.IsZero())
        split.VatPln -= APart.VatPln;
    // The quantity shrinks only when something positive is left: 5 less 2 gives 3, but with 1 on
    // both sides the line keeps 1.
    if (split.Quantity > 0 && APart.Quantity > 0 && split.Quantity > APart.Quantity)
        split.Quantity -= APart.Quantity;
    // The parts described the undivided line, so neither half keeps them. Clearing FromAmounts
    // stops BuildLinesFromAmounts from replacing the split lines.
    split.Parts.clear();
    split.FromAmounts = false;
    // Comes last because inserting can move the elements of Lines and invalidate the references
    // line and split.
    InsertLine(AIndex + 1, added);
}

// Can be repeated after Amounts change: while every line is generated, all are discarded, edits
// included, and built anew.
void TPurchaseInvoice::BuildLinesFromAmounts()
{
    if (HasOwnLines())
        return;
    QList<TPurchaseLine> lines;
    for (int i = 0; i < Amounts.size(); ++i) {
        const TPurchaseAmount& a = Amounts[i];
        TPurchaseLineUse use = TPurchaseLineUse::pluCost;
        if (a.FixedAsset)
            use = TPurchaseLineUse::pluFixedAsset;
        else if (CostKind == TPurchaseCostKind::pckGoods)
            use = TPurchaseLineUse::pluGoods;
        else if (CostKind == TPurchaseCostKind::pckNotCost)
            use = TPurchaseLineUse::pluNotCost;
        // The description names the line only when there is a single amount; with several, each
        // line is told apart by its rate.
        const QString description = Description.trimmed();
        const QString name = Amounts.size() == 1 && !description.isEmpty()
            ? description.left(512)
            : QStringLiteral("Zakup w stawce %1").arg(a.Rate);
        TPurchaseLine l = MakePurchaseLine(name, a.Rate, a.Net, a.Vat, use);
        // Replaces the pckOther that MakePurchaseLine assumed, so pckSalaries or pckResearch on
        // the invoice reaches the cost line.
        l.CostKind = DefaultCostKindForUse(use, CostKind);
        l.Position = i + 1;
        l.VatPln = a.VatPln;
        l.FromAmounts = true;
        lines << l;
    }
    Lines = lines;
}

// Cuts the lines loose from Amounts: later changes there no longer reach them, because
// BuildLinesFromAmounts now returns at once.
void TPurchaseInvoice::ItemizeAmounts()
{
    BuildLinesFromAmounts();
    for (auto& l : Lines)
        l.FromAmounts = false;
}

// Uses the largest position and not the count, so gaps cause no duplicate: 1 and 4 give 5, an
// empty list gives 1.
int NextLinePosition(const QList<TPurchaseLine>& ALines)
{
    int largest = 0;
    for (const auto& l : ALines)
        largest = std::max(largest, l.Position);
    return largest + 1;
}

int IndexOfLinePosition(const QList<TPurchaseLine>& ALines, int APosition)
{
    for (int i = 0; i < ALines.size(); ++i)
        if (ALines[i].Position == APosition)
            return i;
    return -1;
}

QList<int> AssetLineIndexes(const QList<TPurchaseLine>& ALines)
{
    QList<int> result;
    for (int i = 0; i < ALines.size(); ++i)
        if (IsAssetLineUse(ALines[i].Use))
            result << i;
    return result;
}

int IndexOfPurchaseInvoice(const QList<TPurchaseInvoice>& AInvoices, int AId)
{
    for (int i = 0; i < AInvoices.size(); ++i)
        if (AInvoices[i].Id == AId)
            return i;
    return -1;
}

Currency PurchaseLinePartsNet(const QList<TPurchaseLinePart>& AParts)
{
    Currency sum;
    for (const auto& p : AParts)
        sum += p.Net;
    return sum;
}

// Adds the amounts with their signs and without currency conversion; no payments give zero.
Currency PurchasePaymentsTotal(const QList<TPurchasePayment>& APayments)
{
    Currency sum;
    for (const auto& p : APayments)
        sum += p.Amount;
    return sum;
}
