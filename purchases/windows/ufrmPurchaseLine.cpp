/*
 * Edits one purchase invoice line in a dialog. The constructor builds the controls, fills them
 * from FLine, a private copy of the line, and then connects the handlers, which recompute
 * dependent amounts, hints and visibility; FLoading silences them while code writes to the
 * controls. EditedLine reads the controls back into a line, Save validates that line and puts it
 * in FLine, and Execute gives FLine to the caller once the dialog is accepted. The product link
 * and the parts have no input control, so they are changed in FLine directly and EditedLine starts
 * from a copy of it.
 */
#include "purchases/windows/ufrmPurchaseLine.h"

#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/model/uPurchaseCalculation.h"
#include "purchases/windows/ufrmPurchaseLineParts.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// These counts bound the casts between combo index and enum value, so both enums must run from 0
// without gaps and the counts must change together with them.
constexpr int LineUseCount = 7;
constexpr int LineCostKindCount = 6;
// Items of "Odliczenie VAT:".
enum TLineDeductionItem { ldi100, ldi50, ldi0, ldiProportion };

// Captions stand in enum order, so the combo index is the enum value; FillControls and SelectedUse
// depend on this when they cast between the two.
QStringList LineUseCaptions()
{
    QStringList items;
    for (int i = 0; i < LineUseCount; ++i)
        items << PurchaseLineUseText(static_cast<TPurchaseLineUse>(i));
    return items;
}

QStringList LineCostKindCaptions()
{
    QStringList items;
    for (int i = 0; i < LineCostKindCount; ++i)
        items << PurchaseCostKindText(static_cast<TPurchaseCostKind>(i));
    return items;
}

// An empty currency code counts as PLN. The code is trimmed and upper-cased first, so " pln " is
// domestic and "eur" is foreign.
bool IsForeignInvoice(const TPurchaseInvoice& AInvoice)
{
    const QString code = AInvoice.CurrencyCode.trimmed().toUpper();
    return !code.isEmpty() && code != u"PLN";
}

// Amounts are cut to two decimals on reading, so the zero tests and the exact comparison with the
// sum of parts in Save work on whole grosze.
Currency LineAmountOf(const TNumberEdit* AEdit)
{
    return AEdit->AsCurrency().Round(2);
}

} // namespace

// Position 0 marks a line not yet on the invoice and selects the title for a new one. A negative
// AProportion means that no ratio is set for the year.
TfrmPurchaseLine::TfrmPurchaseLine(QWidget* AOwner, const TPurchaseLine& ALine, const TPurchaseInvoice& AInvoice, bool ACanEdit,
                                   const QList<TVehicle>& AVehicles, int AProportion, std::function<void()> AAttachmentsOpener,
                                   std::shared_ptr<IPurchaseAccounts> AAccounts)
    : TAppCodeForm(AOwner,
                   ALine.Position == 0 ? QStringLiteral("Nowa pozycja faktury zakupu")
                                       : Format(QStringLiteral("Pozycja %d faktury zakupu"), ALine.Position),
                   QStringLiteral("Faktura zakupu")),
      FLine(ALine), FInvoice(AInvoice), FCanEdit(ACanEdit), FRates(VatRateCodes()), FVehicles(AVehicles), FDefaultProportion(AProportion),
      FAttachmentsOpener(std::move(AAttachmentsOpener)), FAccounts(std::move(AAccounts)), FCatalog(PurchaseProductCatalog())
{
    // The parts dialog is called through a replaceable function. The lambda reads FAccountVisible
    // when it runs, not here, so it may be assigned before that flag is set.
    PartsEditor = [this](QList<TPurchaseLinePart>& AParts, const QString& AName, Currency ANet, Currency ACost,
                         const TPurchaseVehicleCostRule& ARule, bool AHasRule) {
        return TfrmPurchaseLineParts::Execute(AParts, AName, ANet, ACost, ARule, AHasRule, FCanEdit, FAttachmentsOpener, FAccountVisible);
    };
    // Needs both an accounts provider and books kept by the company on the accounting day. Later
    // code uses FAccounts only behind this flag, so the flag also stands for the null check.
    FAccountVisible = FAccounts && FAccounts->HasBooks(FInvoice.CompanyId, AccountDay());
    if (FLine.ProductId != 0 && FCatalog) {
        TPurchaseCatalogItem item;
        // A linked product that the catalogue no longer finds keeps its id and is shown by number,
        // so opening the line does not break the link.
        FProductName = FCatalog->Find(FLine.ProductId, item) ? item.Caption()
                                                             : Format(QStringLiteral("pozycja nr %d (brak w kartotece)"), FLine.ProductId);
    }

    // Goods or service.
    TLayoutGroup* goods = AddGroup(Body(), QStringLiteral("Towar / usługa"));
    FName = AddText(goods, QStringLiteral("Nazwa:"), 512);
    TLayoutGroup* codes = AddPanel(goods, TLayoutDirection::Horizontal);
    FProductCode = AddText(codes, QStringLiteral("Indeks / GTIN:"), 50, 160);
    FUnitName = AddText(codes, QStringLiteral("J.m.:"), 20, 60);
    FCatalogRow = AddPanel(goods, TLayoutDirection::Horizontal);
    FPickProductButton = AddButton(FCatalogRow, QStringLiteral("Z kartoteki..."), TAppIcon::aiSearch, [this] { PickProduct(); });
    FAddProductButton = AddButton(FCatalogRow, QStringLiteral("Dodaj do kartoteki"), TAppIcon::aiProduct, [this] { AddToProducts(); });
    FUnlinkProductButton = AddButton(FCatalogRow, QStringLiteral("Odłącz"), TAppIcon::aiNo, [this] { UnlinkProduct(); });
    FUnlinkProductButton->setToolTip(QStringLiteral("Usuń powiązanie pozycji faktury z kartoteką towarów i usług"));
    FProductInfo = AddLabel(FCatalogRow, QString(), true);
    SetControlVisible(FCatalogRow, static_cast<bool>(FCatalog));
    TLayoutGroup* amounts = AddPanel(goods, TLayoutDirection::Horizontal);
    FQuantity = AddNumber(amounts, QStringLiteral("Ilość:"), 3, 100);
    FUnitPrice = AddNumber(amounts, QStringLiteral("Cena netto:"), 4, 120);
    FNet = AddNumber(amounts, QStringLiteral("Netto:"), 2, 120);
    FRate = AddCombo(amounts, QStringLiteral("Stawka VAT:"), FRates, 90);
    TLayoutGroup* vat = AddPanel(goods, TLayoutDirection::Horizontal);
    FVat = AddNumber(vat, QStringLiteral("VAT:"), 2, 120);
    FVatPln = AddNumber(vat, QStringLiteral("VAT w zł (0 - z kursu):"), 2, 120);
    FVatCheck = AddLabel(goods, QString());

    // Purpose.
    TLayoutGroup* purpose = AddGroup(Body(), QStringLiteral("Przeznaczenie"));
    TLayoutGroup* uses = AddPanel(purpose, TLayoutDirection::Horizontal);
    FUse = AddCombo(uses, QStringLiteral("Przeznaczenie:"), LineUseCaptions(), 280);
    FCostKind = AddCombo(uses, QStringLiteral("Kolumna KPiR:"), LineCostKindCaptions(), 320);
    FCapitalize = AddCheck(purpose, QStringLiteral("Dolicz do wartości początkowej środka trwałego / WNiP"));
    QStringList targets{QStringLiteral("proporcjonalnie do wszystkich ŚT / WNiP faktury")};
    // Runs parallel to the combo texts: entry 0 means a split over all asset lines, the rest hold
    // line positions. With asset lines at positions 2 and 5 the list is 0, 2, 5, so combo index 2
    // stands for position 5.
    FAssetPositions = {0};
    // The edited line is left out, since its cost cannot be added to its own initial value.
    for (const TPurchaseLine& l : FInvoice.Lines)
        if (IsAssetLineUse(l.Use) && l.Position != FLine.Position) {
            FAssetPositions << l.Position;
            targets << Format(QStringLiteral("pozycja %d: %s"), l.Position, l.Name);
        }
    FAssetTarget = AddCombo(purpose, QStringLiteral("Doliczyć do:"), targets, 320);
    FUseInfo = AddLabel(purpose, QString(), true);
    FAccountRow = AddPanel(purpose, TLayoutDirection::Horizontal);
    FAccountEdit = AddText(FAccountRow, QStringLiteral("Konto księgowe:"), 30, 130);
    FAccountButton = AddButton(FAccountRow, QStringLiteral("Wybierz..."), TAppIcon::aiSearch, [this] { PickAccount(); });
    FAccountButton->setToolTip(QStringLiteral("Konto z planu kont roku obrotowego faktury"));
    FAccountInfo = AddLabel(FAccountRow, QString(), true);
    SetControlVisible(FAccountRow, FAccountVisible);

    // Settlement of the line.
    TLayoutGroup* settlement = AddGroup(Body(), QStringLiteral("Rozliczenie pozycji"));
    FOwnSettlement = AddCheck(settlement, QStringLiteral("Własne odliczenie VAT i pojazd (faktura z pozycjami rozliczanymi różnie)"));
    TLayoutGroup* deduction = AddPanel(settlement, TLayoutDirection::Horizontal);
    FDeduction = AddCombo(deduction, QStringLiteral("Odliczenie VAT:"),
                          {QStringLiteral("100%"), QStringLiteral("50% (samochód osobowy - użytek mieszany)"), QStringLiteral("0% (bez odliczenia)"),
                           QStringLiteral("według proporcji (art. 90)")},
                          260);
    // The first entry means no vehicle, so a vehicle's index in FVehicles is the combo index minus
    // 1 wherever the choice is read.
    QStringList vehicles{QStringLiteral("bez pojazdu")};
    for (const TVehicle& v : FVehicles)
        vehicles << v.Caption();
    FVehicle = AddCombo(deduction, QStringLiteral("Pojazd:"), vehicles, 200);
    FProportion = AddNumber(deduction, QStringLiteral("Proporcja (%):"), 0, 60);
    FSettlementInfo = AddLabel(settlement, QString(), true);
    TLayoutGroup* parts = AddPanel(settlement, TLayoutDirection::Horizontal);
    FPartsButton = AddButton(parts, QStringLiteral("Składniki (rata / polisa)..."), TAppIcon::aiEdit, [this] { EditParts(); });
    FPartsButton->setToolTip(QStringLiteral("Podział pozycji na kapitał / odsetki raty leasingu albo składki polisy (OC, AC, GAP...) - koszt "
                                            "KPiR samochodu według składników"));
    FPartsInfo = AddLabel(parts, QString(), true);

    // Project.
    FProjectGroup = AddGroup(Body(), QStringLiteral("Projekt"));
    QStringList projects;
    if (HasProjectChoices()) {
        // Projects already used by the line and the invoice are passed to the lookup. Only
        // positive ids qualify, because 0 and -1 are markers: 0 follows the invoice and -1 means
        // no project.
        QList<int> keep;
        for (int id : {FLine.ProjectId, FInvoice.ProjectId})
            if (id > 0)
                keep << id;
        FProjects = ProjectChoices(FInvoice.CompanyId, keep);
        const int invoiceProject = IndexOfProjectChoice(FProjects, FInvoice.ProjectId);
        // Two fixed entries come before the projects, which shifts project indexes by 2 in
        // FillControls and EditedLine. The first one also shows which project the invoice itself
        // would give.
        projects << QStringLiteral("jak faktura")
                        + (FInvoice.ProjectId > 0 && invoiceProject >= 0 ? QStringLiteral(" (") + FProjects[invoiceProject].Caption() + u')'
                                                                         : QStringLiteral(" (bez projektu)"))
                 << QStringLiteral("bez projektu");
        for (const TProjectChoice& p : FProjects)
            projects << p.Caption();
    }
    FProject = AddCombo(FProjectGroup, QStringLiteral("Projekt pozycji:"), projects, 360);
    SetControlVisible(FProjectGroup, HasProjectChoices());

    FSaveButton = AddEntryFooter(true, [this] { return Save(); });
    resize(620, 700);

    // Filling comes before the connections, so opening a stored line does not recalculate its net
    // or VAT and the amounts from the invoice stay as they were.
    FillControls();

    connect(FQuantity, &TNumberEdit::ValueChanged, this, [this] { QuantityOrPriceChanged(); });
    connect(FUnitPrice, &TNumberEdit::ValueChanged, this, [this] { QuantityOrPriceChanged(); });
    // A new net changes the VAT and also the parts hint, because leasing parts are detected from
    // the name together with the net amount.
    connect(FNet, &TNumberEdit::ValueChanged, this, [this] {
        if (!FLoading) {
            RecalculateVat();
            UpdatePartsInfo();
        }
    });
    connect(FRate, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FLoading)
            RecalculateVat();
    });
    // VAT typed by hand is only checked against net and rate, not recalculated, so an invoice
    // whose VAT differs by rounding can be entered as printed. A later change of net or rate does
    // overwrite it.
    connect(FVat, &TNumberEdit::ValueChanged, this, [this] {
        if (!FLoading)
            UpdateVatCheck();
    });
    connect(FName, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            UpdatePartsInfo();
    });
    connect(FUse, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FLoading)
            PurposeChanged();
    });
    connect(FCapitalize, &QCheckBox::toggled, this, [this] {
        if (!FLoading)
            UpdatePurposeInfo();
    });
    connect(FOwnSettlement, &QCheckBox::toggled, this, [this] {
        if (!FLoading)
            UpdateSettlement();
    });
    connect(FDeduction, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FLoading)
            UpdateSettlement();
    });
    connect(FVehicle, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FLoading)
            VehicleChanged();
    });
    connect(FAccountEdit, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            UpdateAccountInfo();
    });

    // No handler ran during filling, so every dependent label and visibility state is brought up
    // to date once here.
    UpdateAccountInfo();
    UpdateVatCheck();
    SetControlVisible(FVatPln, IsForeignInvoice(FInvoice));
    UpdatePurposeInfo();
    UpdateSettlement();
    UpdateCatalog();
    UpdatePartsInfo();

    // The deduction, vehicle, ratio and catalogue controls are absent on purpose: UpdateSettlement
    // and UpdateCatalog combine FCanEdit with further conditions, and enabling them here would
    // undo that. The parts button is absent too, so parts can be viewed without edit rights; the
    // default parts dialog receives FCanEdit.
    for (QWidget* w : {static_cast<QWidget*>(FName), static_cast<QWidget*>(FProductCode), static_cast<QWidget*>(FUnitName),
                       static_cast<QWidget*>(FQuantity), static_cast<QWidget*>(FUnitPrice), static_cast<QWidget*>(FNet),
                       static_cast<QWidget*>(FRate), static_cast<QWidget*>(FVat), static_cast<QWidget*>(FVatPln), static_cast<QWidget*>(FUse),
                       static_cast<QWidget*>(FCostKind), static_cast<QWidget*>(FCapitalize), static_cast<QWidget*>(FAssetTarget),
                       static_cast<QWidget*>(FOwnSettlement), static_cast<QWidget*>(FProject), static_cast<QWidget*>(FAccountEdit),
                       static_cast<QWidget*>(FAccountButton), static_cast<QWidget*>(FSaveButton)})
        SetControlEnabled(w, FCanEdit);
}

// ALine is written only after acceptance. A cancelled dialog therefore also drops product links
// and parts, even though those went into FLine at once.
bool TfrmPurchaseLine::Execute(TPurchaseLine& ALine, const TPurchaseInvoice& AInvoice, bool ACanEdit, const QList<TVehicle>& AVehicles,
                               int AProportion, std::function<void()> AAttachmentsOpener, std::shared_ptr<IPurchaseAccounts> AAccounts)
{
    TfrmPurchaseLine form(nullptr, ALine, AInvoice, ACanEdit, AVehicles, AProportion, std::move(AAttachmentsOpener), std::move(AAccounts));
    if (form.exec() != QDialog::Accepted)
        return false;
    ALine = form.Line();
    return true;
}

// A date-time keeps the time of day in its fraction, so rounding down leaves the plain day:
// 45000.75 becomes 45000.
TDateTime TfrmPurchaseLine::AccountDay() const
{
    return std::floor(PurchaseAccountDate(FInvoice));
}

void TfrmPurchaseLine::FillControls()
{
    FLoading = true;
    FName->setText(FLine.Name);
    FProductCode->setText(FLine.ProductCode);
    FUnitName->setText(FLine.UnitName);
    WriteAmounts(FLine);
    FUse->setCurrentIndex(static_cast<int>(FLine.Use));
    FCostKind->setCurrentIndex(static_cast<int>(FLine.CostKind));
    FCapitalize->setChecked(FLine.Capitalize);
    // The stored target may no longer be an asset line. indexOf then gives -1 and the choice falls
    // back to entry 0, the proportional split.
    const qsizetype target = FAssetPositions.indexOf(FLine.AssetPosition);
    FAssetTarget->setCurrentIndex(target > 0 ? static_cast<int>(target) : 0);
    FOwnSettlement->setChecked(FLine.OwnSettlement);
    // Without its own settlement the line shows the invoice's percent and vehicle in the disabled
    // controls. Ticking the box therefore starts from the invoice's values, not from the zeros
    // stored in the line.
    const int percent = FLine.OwnSettlement ? FLine.VatDeductionPercent : FInvoice.VatDeductionPercent;
    const int vehicleId = FLine.OwnSettlement ? FLine.VehicleId : FInvoice.VehicleId;
    const bool proportion = FLine.OwnSettlement && FLine.VatProportion;
    if (proportion)
        FDeduction->setCurrentIndex(ldiProportion);
    else
        SelectDeduction(percent);
    // The ratio field is filled even while hidden, so it has a sensible start value when the ratio
    // is chosen. A line using the ratio shows its own percent; otherwise the year's ratio is used,
    // for example 85, or 100 when none is set.
    FProportion->SetValue(proportion ? percent : FDefaultProportion < 0 ? 100 : FDefaultProportion);
    const int vehicle = IndexOfVehicle(FVehicles, vehicleId);
    FVehicle->setCurrentIndex(vehicleId != 0 && vehicle >= 0 ? vehicle + 1 : 0);
    // Maps the stored id to the combo: -1 gives index 1, and a project found at index 3 of
    // FProjects gives 5. An id of 0 or one not in the list gives 0, or no selection when the combo
    // is empty.
    if (FLine.ProjectId == -1)
        FProject->setCurrentIndex(1);
    else if (const int p = FLine.ProjectId > 0 ? IndexOfProjectChoice(FProjects, FLine.ProjectId) : -1; p >= 0)
        FProject->setCurrentIndex(p + 2);
    else
        FProject->setCurrentIndex(FProject->count() > 0 ? 0 : -1);
    FAccountEdit->setText(FLine.AccountNumber);
    FLoading = false;
}

// Restores the previous FLoading instead of clearing it, because FillControls and ApplyProduct
// call this in the middle of their own loading and still have controls to write.
void TfrmPurchaseLine::WriteAmounts(const TPurchaseLine& ALine)
{
    const bool loading = FLoading;
    FLoading = true;
    FQuantity->SetValue(ALine.Quantity);
    FUnitPrice->SetValue(ALine.UnitNetPrice);
    FNet->SetValue(ALine.Net.ToDouble());
    // A blank rate is shown as 23. A rate missing from the list gives -1 and leaves the combo
    // unselected; EditedLine then returns an empty rate, which Save refuses until one is picked.
    const qsizetype rate = FRates.indexOf(ALine.Rate.trimmed().isEmpty() ? QStringLiteral("23") : ALine.Rate);
    FRate->setCurrentIndex(static_cast<int>(rate));
    FVat->SetValue(ALine.Vat.ToDouble());
    FVatPln->SetValue(ALine.VatPln.ToDouble());
    FLoading = loading;
}

// Falls back to an ordinary cost when nothing is selected, so callers always get a valid enum
// value.
TPurchaseLineUse TfrmPurchaseLine::SelectedUse() const
{
    const int index = FUse->currentIndex();
    return index >= 0 && index < LineUseCount ? static_cast<TPurchaseLineUse>(index) : TPurchaseLineUse::pluCost;
}

// Tells whether the invoice has another line that incidental costs could be added to. A new line
// has position 0 and is not compared by position, so every asset line counts; an existing line
// skips itself.
bool TfrmPurchaseLine::OtherAssetLines() const
{
    for (const TPurchaseLine& l : FInvoice.Lines)
        if (IsAssetLineUse(l.Use) && (FLine.Position == 0 || l.Position != FLine.Position))
            return true;
    return false;
}

// Writing the VAT under FLoading keeps its handler quiet, so the check is called directly
// afterwards. The flag is cleared, not restored, so callers must end their own loading before
// calling this.
void TfrmPurchaseLine::RecalculateVat()
{
    FLoading = true;
    FVat->SetValue(VatOfNet(LineAmountOf(FNet), FRate->currentIndex() >= 0 ? FRates[FRate->currentIndex()] : QString()).ToDouble());
    FLoading = false;
    UpdateVatCheck();
}

// Builds a temporary line with just the three fields the comparison needs. The result is a warning
// on screen; Save does not test it, so a mismatch does not block saving.
void TfrmPurchaseLine::UpdateVatCheck()
{
    TPurchaseLine line;
    line.Net = LineAmountOf(FNet);
    line.Vat = LineAmountOf(FVat);
    line.Rate = FRate->currentIndex() >= 0 ? FRates[FRate->currentIndex()] : QString();
    const QString warning = PurchaseLineVatMismatch(line);
    FVatCheck->setText(warning);
    QPalette p = FVatCheck->palette();
    p.setColor(QPalette::WindowText, WarningTextColor());
    FVatCheck->setPalette(p);
    SetControlVisible(FVatCheck, !warning.isEmpty());
}

void TfrmPurchaseLine::QuantityOrPriceChanged()
{
    if (FLoading)
        return;
    const double quantity = FQuantity->AsDouble();
    const double price = FUnitPrice->AsDouble();
    // With a zero quantity or price the net is left alone, so an amount entered without a
    // breakdown is not wiped out.
    if (quantity == 0 || price == 0)
        return;
    FLoading = true;
    // Halves round away from zero: 0.5 x 0.25 = 0.125 becomes 0.13. The net's own handler is muted
    // here, which is why VAT and the parts hint are refreshed explicitly below.
    FNet->SetValue(RoundTo(quantity * price, -2, TRoundingMode::HalfAwayFromZero));
    FLoading = false;
    RecalculateVat();
    UpdatePartsInfo();
}

// A new purpose replaces the cost column, even one chosen by hand, with the default for that
// purpose. Adding to the initial value is ticked only for shipping, and only when another asset
// line exists to receive it.
void TfrmPurchaseLine::PurposeChanged()
{
    const TPurchaseLineUse use = SelectedUse();
    FLoading = true;
    FCostKind->setCurrentIndex(static_cast<int>(DefaultCostKindForUse(use, FInvoice.CostKind)));
    FCapitalize->setChecked(use == TPurchaseLineUse::pluShipping && OtherAssetLines());
    FLoading = false;
    UpdatePurposeInfo();
    UpdateCatalog();
}

// Hiding a control does not clear it. EditedLine ignores the column of asset and non-cost lines
// and the tick on purposes that cannot be capitalised, while a capitalised line keeps its hidden
// column.
void TfrmPurchaseLine::UpdatePurposeInfo()
{
    const TPurchaseLineUse use = SelectedUse();
    const bool incidental = IsCapitalizableLineUse(use);
    SetControlVisible(FCapitalize, incidental);
    SetControlVisible(FAssetTarget, incidental && FCapitalize->isChecked());
    SetControlVisible(FCostKind, !IsAssetLineUse(use) && use != TPurchaseLineUse::pluNotCost && !(incidental && FCapitalize->isChecked()));
    // A company keeping books of account has no KPiR: its texts speak of the accounts and of the CIT act.
    const bool books = FAccountVisible;
    if (IsAssetLineUse(use))
        FUseInfo->setText(QStringLiteral("Z pozycji tworzy się kartę ")
                          + (use == TPurchaseLineUse::pluFixedAsset ? QStringLiteral("środka trwałego") : QStringLiteral("wartości niematerialnej i prawnej"))
                          + QStringLiteral(" (zatwierdzona i zapisana faktura - przycisk na liście pozycji). ")
                          + (books ? QStringLiteral("Koszt przez odpisy amortyzacyjne, nie w dacie zakupu.")
                                   : QStringLiteral("Poza kosztami KPiR - koszt przez amortyzację.")));
    else if (incidental)
        FUseInfo->setText(QStringLiteral("Koszty nabycia poniesione do dnia przekazania środka trwałego do używania (transport, ubezpieczenie w "
                                         "drodze) zwiększają jego wartość początkową (")
                          + (books ? QStringLiteral("art. 16g ust. 3 ustawy o CIT") : QStringLiteral("art. 22g ust. 3 ustawy o PIT"))
                          + QStringLiteral("). Ubezpieczenie na okres używania (np. roczna polisa) - koszt bieżący")
                          + (books ? QStringLiteral(" na koncie kosztów.") : QStringLiteral(" w KPiR.")));
    else if (use == TPurchaseLineUse::pluNotCost)
        FUseInfo->setText(books ? QStringLiteral("Wydatek nie jest kosztem uzyskania przychodu - koszt niestanowiący kosztu podatkowego (NKUP).")
                                : QStringLiteral("Wydatek nie jest kosztem uzyskania przychodu - poza KPiR."));
    else
        FUseInfo->setText(books ? QStringLiteral("Koszt na koncie księgowym pozycji.") : QStringLiteral("Koszt w KPiR w wybranej kolumnie."));
}

// Any percent other than 50 and 0 selects 100%. A ratio such as 85 would thus appear as full
// deduction, so FillControls selects the ratio entry itself for a line that uses one.
void TfrmPurchaseLine::SelectDeduction(int APercent)
{
    FDeduction->setCurrentIndex(APercent == 50 ? ldi50 : APercent == 0 ? ldi0 : ldi100);
}

// Deduction and vehicle can be edited only with the line's own settlement, and the ratio field
// appears only when the ratio is also selected. The ratio is tested before plain own settlement
// because it is the narrower case and needs its own text.
void TfrmPurchaseLine::UpdateSettlement()
{
    const bool own = FOwnSettlement->isChecked();
    SetControlEnabled(FDeduction, FCanEdit && own);
    SetControlEnabled(FVehicle, FCanEdit && own);
    const bool proportion = own && FDeduction->currentIndex() == ldiProportion;
    SetControlVisible(FProportion, proportion);
    SetControlEnabled(FProportion, proportion && FCanEdit);
    QString text = Format(QStringLiteral("Jak faktura: odliczenie VAT %d%%%s."), FInvoice.VatDeductionPercent,
                          FInvoice.VehicleId != 0 ? QStringLiteral(", pojazd z nagłówka faktury") : QString());
    if (proportion)
        text = QStringLiteral("Zakup związany ze sprzedażą opodatkowaną i zwolnioną - odliczenie według proporcji wstępnej roku (art. 90 ust. 2-8)")
               + (FDefaultProportion >= 0 ? Format(QStringLiteral(", w tym roku %d%%"), FDefaultProportion)
                                          : QStringLiteral(", ustaw ją w oknie „Proporcja VAT”"))
               + QStringLiteral("; korekta po zakończeniu roku (art. 91 ust. 1).");
    else if (own)
        text = QStringLiteral("Pozycja rozliczana inaczej niż faktura (np. paliwo do samochodu 50% obok artykułów spożywczych): JPK i ")
               + (FAccountVisible ? QStringLiteral("księgi") : QStringLiteral("KPiR")) + QStringLiteral(" liczone osobno dla tej pozycji.");
    const int vehicle = FVehicle->currentIndex() - 1;
    // The vehicle sentence is appended for the line's own vehicle only; an invoice vehicle is
    // already mentioned in the header text. Both limits are taken for the purchase day, since they
    // depend on the date.
    if (own && vehicle >= 0 && vehicle < FVehicles.size()) {
        const TVehicle& v = FVehicles[vehicle];
        const TDateTime day = FInvoice.PurchaseOrIssueDate();
        text += u'\n'
                + Format(FAccountVisible ? QStringLiteral("Pojazd %s: odliczenie VAT %s; koszty podatkowe %d%% (art. 16 ust. 1 pkt 51 ustawy o CIT).")
                                         : QStringLiteral("Pojazd %s: odliczenie VAT %s; koszty KPiR %d%% (art. 23 ust. 1 pkt 46a)."),
                         v.Caption(), VehicleVatDeductionText(v, day), VehicleTaxLimits(v, day).UsageCostPercent);
    }
    FSettlementInfo->setText(text);
}

// Choosing a vehicle also selects its VAT deduction for the purchase date, replacing an earlier
// choice including the ratio. Choosing no vehicle leaves the deduction as it is. The combo is
// changed under FLoading so that UpdateSettlement runs once.
void TfrmPurchaseLine::VehicleChanged()
{
    const int vehicle = FVehicle->currentIndex() - 1;
    if (vehicle >= 0 && vehicle < FVehicles.size()) {
        FLoading = true;
        SelectDeduction(VehicleVatDeductionPercent(FVehicles[vehicle], FInvoice.PurchaseOrIssueDate()));
        FLoading = false;
    }
    UpdateSettlement();
}

// Adding is offered only for an unlinked line, but unlinking stays possible whatever the purpose.
// A link on an asset line is kept in FLine until saving, so switching the purpose back brings it
// into view again.
void TfrmPurchaseLine::UpdateCatalog()
{
    if (!FCatalog)
        return;
    const TPurchaseLineUse use = SelectedUse();
    const bool kinds = !ProductKindsForLineUse(use).empty();
    SetControlEnabled(FPickProductButton, kinds && FCanEdit);
    SetControlEnabled(FAddProductButton, kinds && FCanEdit && FCatalog->CanAdd() && FLine.ProductId == 0);
    SetControlEnabled(FUnlinkProductButton, FCanEdit && FLine.ProductId != 0);
    if (IsAssetLineUse(use))
        FProductInfo->setText(QStringLiteral("Środek trwały / WNiP - poza kartoteką towarów i usług."));
    else if (FLine.ProductId != 0)
        FProductInfo->setText(QStringLiteral("Kartoteka: ") + FProductName);
    else
        FProductInfo->setText(QStringLiteral("Pozycja spoza kartoteki."));
}

// The link goes straight into FLine because no control holds it; EditedLine picks it up from
// there.
void TfrmPurchaseLine::LinkProduct(const TPurchaseCatalogItem& AProduct)
{
    FLine.ProductId = AProduct.Id;
    FProductName = AProduct.Caption();
    UpdateCatalog();
}

bool TfrmPurchaseLine::PickProduct()
{
    const TPurchaseCatalogKinds kinds = ProductKindsForLineUse(SelectedUse());
    if (!FCatalog || kinds.empty() || !FCanEdit)
        return false;
    TPurchaseCatalogItem item;
    // Both a cancelled choice and an item without an id count as no choice, and the line stays
    // unchanged.
    if (!FCatalog->Pick(kinds, item) || item.Id == 0)
        return false;
    ApplyProduct(item);
    SetStatus(FLine.SourceLine != 0 ? Format(QStringLiteral("Powiązano z kartoteką: %s (dane pozycji z pliku faktury bez zmian)."), item.Caption())
                                    : Format(QStringLiteral("Pozycja z kartoteki: %s."), item.Caption()));
    return true;
}

void TfrmPurchaseLine::ApplyProduct(const TPurchaseCatalogItem& AProduct)
{
    // Starts from what is now in the controls, not from FLine, so typed but unsaved values are not
    // lost when a product is applied.
    TPurchaseLine line = EditedLine();
    ApplyProductToPurchaseLine(AProduct, FInvoice, line);
    // The handlers stay muted while the fields are written, so the amounts prepared for the
    // product are not recalculated from quantity, price or rate halfway through. The checks that
    // depend on them run afterwards.
    FLoading = true;
    FName->setText(line.Name);
    FProductCode->setText(line.ProductCode);
    FUnitName->setText(line.UnitName);
    WriteAmounts(line);
    FLoading = false;
    UpdateVatCheck();
    LinkProduct(AProduct);
    UpdatePartsInfo();
}

bool TfrmPurchaseLine::AddToProducts()
{
    const TPurchaseLineUse use = SelectedUse();
    if (!FCatalog || !FCanEdit || !FCatalog->CanAdd() || IsAssetLineUse(use))
        return false;
    const TPurchaseLine line = EditedLine();
    if (line.Name.isEmpty()) {
        SetStatus(QStringLiteral("Podaj nazwę towaru lub usługi - trafi do kartoteki."), true);
        return false;
    }
    // Existing products are searched before a new one is offered, so a product already in the
    // catalogue is linked instead of being entered twice. This counts as success.
    const QList<TPurchaseCatalogItem> products = FCatalog->Products();
    const int found = FindProductForPurchaseLine(line, products, {});
    if (found >= 0) {
        LinkProduct(products[found]);
        SetStatus(Format(QStringLiteral("Pozycja jest już w kartotece: %s - powiązano."), products[found].Caption()));
        return true;
    }
    // Only the goods purpose creates goods; any other purpose that gets this far creates a
    // service.
    const TPurchaseCatalogKind kind = use == TPurchaseLineUse::pluGoods ? TPurchaseCatalogKind::pkGoods : TPurchaseCatalogKind::pkService;
    TPurchaseCatalogItem item = ProductFromPurchaseLine(line, FInvoice, FCatalog->CompanyId(), kind, products, FCatalog->NextCode(kind));
    // The editor works on the prepared item in place. An id still 0 afterwards means there is no
    // stored product to link to.
    if (!FCatalog->Edit(item) || item.Id == 0)
        return false;
    LinkProduct(item);
    SetStatus(Format(QStringLiteral("Dodano do kartoteki: %s."), item.Caption()));
    return true;
}

bool TfrmPurchaseLine::UnlinkProduct()
{
    if (!FCanEdit || FLine.ProductId == 0)
        return false;
    // Linking a default item resets the id and refreshes the buttons in one step, which relies on
    // such an item having id 0. The name is cleared separately, since the caption of an empty item
    // need not be empty.
    LinkProduct(TPurchaseCatalogItem());
    FProductName.clear();
    SetStatus(QStringLiteral("Pozycja odłączona od kartoteki."));
    return true;
}

void TfrmPurchaseLine::UpdateAccountInfo()
{
    if (!FAccountVisible)
        return;
    const QString number = FAccountEdit->text().trimmed();
    QString text;
    // An empty number is valid and means the account of the cost category. For a filled one
    // CheckAccount returns an empty message on success, and the account's name is shown instead.
    if (number.isEmpty()) {
        text = QStringLiteral("Puste - konto kategorii kosztu ze schematu księgowania.");
    } else {
        TPurchaseAccount account;
        const QString message = FAccounts->CheckAccount(FInvoice.CompanyId, AccountDay(), number, account);
        text = message.isEmpty() ? account.Name : message;
    }
    FAccountInfo->setText(text);
    FAccountInfo->setToolTip(text);
}

bool TfrmPurchaseLine::PickAccount()
{
    if (!FCanEdit || !FAccountVisible)
        return false;
    TPurchaseAccount account;
    // The current number goes in with the account, and the chosen one comes back in the same
    // variable.
    account.Number = FAccountEdit->text().trimmed();
    if (!FAccounts->PickAccount(FInvoice.CompanyId, AccountDay(), account))
        return false;
    FAccountEdit->setText(account.Number);
    // Picking the same number again does not change the text and so sends no signal; the direct
    // call refreshes the description in that case too.
    UpdateAccountInfo();
    SetStatus(QStringLiteral("Konto pozycji: ") + (account.Number + QLatin1Char(' ') + account.Name).trimmed() + QLatin1Char('.'));
    return true;
}

TPurchaseLine TfrmPurchaseLine::EditedLine() const
{
    // Copying FLine keeps what has no control here, such as the position, product link, parts and
    // source line. Building the line from the controls alone would lose them.
    TPurchaseLine l = FLine;
    l.Name = FName->text().trimmed();
    l.ProductCode = FProductCode->text().trimmed();
    l.UnitName = FUnitName->text().trimmed();
    l.Quantity = FQuantity->AsDouble();
    l.UnitNetPrice = FUnitPrice->AsDouble();
    l.Net = LineAmountOf(FNet);
    l.Vat = LineAmountOf(FVat);
    l.Rate = FRate->currentIndex() >= 0 ? FRates[FRate->currentIndex()] : QString();
    // The PLN VAT field is hidden on a domestic invoice, so its content is ignored and zero is
    // stored.
    l.VatPln = IsForeignInvoice(FInvoice) ? LineAmountOf(FVatPln) : Currency();
    l.Use = SelectedUse();
    const int column = FCostKind->currentIndex();
    // Asset and non-cost lines are stored as non-cost whatever the hidden column shows. An invalid
    // column index becomes the "other" kind.
    l.CostKind = IsAssetLineUse(l.Use) || l.Use == TPurchaseLineUse::pluNotCost ? TPurchaseCostKind::pckNotCost
                 : column >= 0 && column < LineCostKindCount                    ? static_cast<TPurchaseCostKind>(column)
                                                                                : TPurchaseCostKind::pckOther;
    l.Capitalize = IsCapitalizableLineUse(l.Use) && FCapitalize->isChecked();
    const int target = FAssetTarget->currentIndex();
    // Position 0 serves both for the proportional split and for a line that is not capitalised, so
    // readers must look at Capitalize first.
    l.AssetPosition = l.Capitalize && target >= 0 && target < FAssetPositions.size() ? FAssetPositions[target] : 0;
    l.FromAmounts = false;
    l.OwnSettlement = FOwnSettlement->isChecked();
    if (l.OwnSettlement) {
        const int item = FDeduction->currentIndex() < 0 ? ldi100 : FDeduction->currentIndex();
        l.VatProportion = item == ldiProportion;
        // With VatProportion set, the percent field carries the ratio itself, rounded and held
        // within 0 to 100: 130 is stored as 100. Otherwise it is one of 100, 50 and 0.
        l.VatDeductionPercent = l.VatProportion ? std::clamp(static_cast<int>(std::lround(FProportion->AsDouble())), 0, 100)
                                : item == ldi50 ? 50
                                : item == ldi0  ? 0
                                                : 100;
        const int vehicle = FVehicle->currentIndex() - 1;
        l.VehicleId = vehicle >= 0 && vehicle < FVehicles.size() ? FVehicles[vehicle].Id : 0;
    } else {
        // These zeros mean that the invoice's settlement applies, not that nothing is deducted.
        // Check OwnSettlement before using the percent, as PreviewCost does.
        l.VatProportion = false;
        l.VatDeductionPercent = 0;
        l.VehicleId = 0;
    }
    // An asset line carries no catalogue link; this is where a link made under another purpose is
    // dropped from the result.
    if (IsAssetLineUse(l.Use))
        l.ProductId = 0;
    // Without project choices the stored project is kept instead of being reset by an empty combo.
    // Otherwise index 1 gives -1, index 5 gives the project at FProjects index 3, and index 0
    // gives 0.
    if (HasProjectChoices()) {
        const int p = FProject->currentIndex();
        l.ProjectId = p == 1 ? -1 : p >= 2 && p - 2 < FProjects.size() ? FProjects[p - 2].Id : 0;
    }
    // When the account field is hidden, the number already stored in the line is preserved.
    if (FAccountVisible)
        l.AccountNumber = FAccountEdit->text().trimmed();
    return l;
}

// The checks run in order and the first failure sets an error status and returns false. FLine is
// replaced only after all of them pass, so a refused save leaves it as it was.
bool TfrmPurchaseLine::Save()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian - pozycja tylko do podglądu."), true);
        return false;
    }
    TPurchaseLine l = EditedLine();
    const auto fail = [this](const QString& AMessage) {
        SetStatus(AMessage, true);
        return false;
    };
    if (l.Name.isEmpty())
        return fail(QStringLiteral("Podaj nazwę towaru lub usługi."));
    if (l.Rate.isEmpty())
        return fail(QStringLiteral("Wybierz stawkę VAT."));
    if (!l.HasTaxRate() && !l.Vat.IsZero())
        return fail(Format(QStringLiteral("W stawce %s nie ma podatku VAT - wpisz 0."), l.Rate));
    // Refused only when both amounts are zero, so a line with VAT and no net is accepted.
    if (l.Net.IsZero() && l.Vat.IsZero())
        return fail(QStringLiteral("Podaj kwotę netto."));
    if (l.Capitalize && !OtherAssetLines())
        return fail(QStringLiteral("Na fakturze nie ma pozycji środka trwałego ani WNiP - najpierw oznacz pozycję ŚT / WNiP albo odznacz "
                                   "doliczanie."));
    // The parts do not follow later changes of the net. Parts of 800.00 and 150.00 on a net of
    // 1000.00 add up to 950.00, so the user must correct them before saving.
    if (!l.Parts.isEmpty() && PurchaseLinePartsNet(l.Parts) != l.Net)
        return fail(Format(QStringLiteral("Suma składników (%s) różni się od netto pozycji (%s) - popraw składniki (rata / polisa)."),
                           PurchaseMoneyText(PurchaseLinePartsNet(l.Parts)), PurchaseMoneyText(l.Net)));
    if (FAccountVisible && !l.AccountNumber.isEmpty()) {
        TPurchaseAccount account;
        const QString message = FAccounts->CheckAccount(FInvoice.CompanyId, AccountDay(), l.AccountNumber, account);
        if (!message.isEmpty())
            return fail(QStringLiteral("Konto księgowe: ") + message);
        // The number returned by the check replaces the typed one, so the line stores the form
        // used in the chart of accounts.
        if (!account.Number.isEmpty())
            l.AccountNumber = account.Number;
    }
    FLine = l;
    return true;
}

// Finds the vehicle from the current controls, not from the saved line. With own settlement the
// line's choice wins even when it is "no vehicle", so the invoice's vehicle is then not used and
// the result is false.
bool TfrmPurchaseLine::LineVehicle(TVehicle& AVehicle) const
{
    int id = FInvoice.VehicleId;
    if (FOwnSettlement->isChecked()) {
        const int vehicle = FVehicle->currentIndex() - 1;
        id = vehicle >= 0 && vehicle < FVehicles.size() ? FVehicles[vehicle].Id : 0;
    }
    const int index = id != 0 ? IndexOfVehicle(FVehicles, id) : -1;
    if (index < 0)
        return false;
    AVehicle = FVehicles[index];
    return true;
}

// Cost in PLN is net plus the VAT that cannot be deducted: net 1000.00, VAT 230.00 and 50% deduct
// 115.00 and leave 1115.00. A domestic invoice, or a foreign one without a positive rate, is
// counted at rate 1.
Currency TfrmPurchaseLine::PreviewCost(const TPurchaseLine& ALine) const
{
    const double rate = IsForeignInvoice(FInvoice) && FInvoice.ExchangeRate > 0 ? FInvoice.ExchangeRate : 1.0;
    const auto toPln = [rate](Currency AAmount) {
        return rate == 1.0 ? AAmount : Currency::FromDouble(RoundTo(AAmount.ToDouble() * rate, -2, TRoundingMode::HalfEven));
    };
    const Currency net = toPln(ALine.Net);
    // A VAT amount given in PLN takes precedence over conversion; zero means that it is converted
    // at the invoice rate.
    const Currency vat = ALine.VatPln.IsZero() ? toPln(ALine.Vat) : ALine.VatPln;
    const int percent = ALine.OwnSettlement ? ALine.VatDeductionPercent : FInvoice.VatDeductionPercent;
    // The deductible part is rounded before it is subtracted, halves to the even digit: 50% of
    // 0.25 is 0.125, which gives 0.12 deducted and 0.13 left in the cost.
    return net + vat - Currency::MulDiv(vat, percent, 100, TRoundingMode::HalfEven).Round(2, TRoundingMode::HalfEven);
}

// The editor gets the values now on screen and its own copy of the parts, so cancelling it changes
// nothing. Without a vehicle the neutral rule is passed, along with a flag saying that none was
// found.
bool TfrmPurchaseLine::EditParts()
{
    const TPurchaseLine line = EditedLine();
    TVehicle vehicle;
    const bool found = LineVehicle(vehicle);
    const TPurchaseVehicleCostRule rule = found ? TPurchaseVehicleCostRule::FromVehicle(vehicle, FInvoice.IssueDate)
                                                : TPurchaseVehicleCostRule::Neutral();
    QList<TPurchaseLinePart> parts = line.Parts;
    if (!PartsEditor || !PartsEditor(parts, line.Name, line.Net, PreviewCost(line), rule, found))
        return false;
    SetParts(parts);
    SetStatus(parts.isEmpty() ? QStringLiteral("Pozycja bez składników.") : QStringLiteral("Składniki: ") + LinePartsText(parts) + u'.');
    return true;
}

void TfrmPurchaseLine::SetParts(const QList<TPurchaseLinePart>& AParts)
{
    FLine.Parts = AParts;
    UpdatePartsInfo();
}

// Parts stored in the line take precedence. Otherwise those recognised in the name are shown,
// marked as coming from the description; they are a hint only and are not put into FLine.
void TfrmPurchaseLine::UpdatePartsInfo()
{
    if (!FLine.Parts.isEmpty()) {
        FPartsInfo->setText(LinePartsText(FLine.Parts));
        return;
    }
    const QList<TPurchaseLinePart> found = DetectLeasingParts(FName->text().trimmed(), LineAmountOf(FNet));
    FPartsInfo->setText(found.isEmpty() ? QStringLiteral("bez składników") : QStringLiteral("z opisu: ") + LinePartsText(found));
}

// A line without a name starts at the name; one that already has it, such as a line being
// reopened, starts at the purpose.
QWidget* TfrmPurchaseLine::InitialFocus()
{
    return FLine.Name.trimmed().isEmpty() ? static_cast<QWidget*>(FName) : static_cast<QWidget*>(FUse);
}
