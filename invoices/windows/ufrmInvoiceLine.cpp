/*
 * Edits one invoice line on a copy. Execute takes a window from the form pool or creates one,
 * loads the line, and gives it back to the caller once accepted. LoadLine fills the fields,
 * ReadLine collects them, and Save validates before closing. Changes to the fields refresh a
 * preview of net, VAT and gross, computed in integers. As a pooled window serves one line after
 * another, Reuse must reset whatever the previous use left.
 */
#include "invoices/windows/ufrmInvoiceLine.h"

#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFormPool.h"
#include "ui/uAppListFilters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace {

constexpr TRoundingMode KLineRounding = TRoundingMode::HalfAwayFromZero;
// One grosz in raw units: 10,000 / 100 = 100.
constexpr std::int64_t KLineGroszRaw = Currency::Scale / 100;

// Raw units of 1/10,000 from a count of grosze, refusing what the amount cannot hold.
Currency LineAmountFromGrosz(__int128 AGrosz)
{
    const __int128 raw = AGrosz * KLineGroszRaw;
    // The range is checked while the value still has 128 bits; after the cast an oversized amount
    // would look like an ordinary wrong one.
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
        throw EOverflow(QStringLiteral("Przekroczenie zakresu kwoty."));
    return Currency::FromRaw(static_cast<std::int64_t>(raw));
}

// AValue × ANumerator / ADenominator, rounded once to the grosz.
Currency LineShareToGrosz(Currency AValue, int ANumerator, int ADenominator)
{
    // For the 23% VAT contained in 100.00 gross: 1,000,000 × 23 / (123 × 100) = 1869.9, so 1870
    // grosze or 18.70.
    return LineAmountFromGrosz(RoundedDivide(static_cast<__int128>(AValue.Raw()) * ANumerator,
                                             static_cast<__int128>(ADenominator) * KLineGroszRaw, KLineRounding));
}

QString LineMoneyText(Currency AValue)
{
    return FormatCurr(QStringLiteral("#,##0.00"), AValue);
}

QStringList LineGtuItems()
{
    // The empty first entry stands for a line without a GTU code; LoadLine falls back to it.
    QStringList items{QString()};
    items << GtuCodes();
    return items;
}

} // namespace

TfrmInvoiceLine::TfrmInvoiceLine(QWidget* AOwner, TInvoiceCalculation ACalculation, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Pozycja faktury")), FCalculation(ACalculation), FCanEdit(ACanEdit)
{
    resize(560, 360);
    TLayoutGroup* goods = AddGroup(Body(), QStringLiteral("Towar lub usługa"));
    TLayoutGroup* nameRow = AddPanel(goods, TLayoutDirection::Horizontal);
    FName = AddText(nameRow, QStringLiteral("Nazwa"), 512);
    FProductButton = AddButton(nameRow, QStringLiteral("Z kartoteki..."), TAppIcon::aiProduct, [this] { LookupProduct(); });
    TLayoutGroup* codeRow = AddPanel(goods, TLayoutDirection::Horizontal);
    FPkwiu = AddText(codeRow, QStringLiteral("PKWiU"), 50, 140);
    FUnit = AddText(codeRow, QStringLiteral("Jednostka"), 20, 90);
    FGtu = AddCombo(codeRow, QStringLiteral("GTU"), LineGtuItems(), 110);

    TLayoutGroup* amounts = AddGroup(Body(), QStringLiteral("Ilość i cena"));
    TLayoutGroup* amountRow = AddPanel(amounts, TLayoutDirection::Horizontal);
    FQuantity = AddNumber(amountRow, QStringLiteral("Ilość"), 3, 110);
    FPrice = AddNumber(amountRow, ACalculation == TInvoiceCalculation::icGross ? QStringLiteral("Cena brutto") : QStringLiteral("Cena netto"),
                       2, 120);
    FDiscount = AddNumber(amountRow, QStringLiteral("Opust (kwota)"), 2, 110);
    FVatRate = AddCombo(amountRow, QStringLiteral("Stawka VAT"), VatRateCodes(), 90);
    FPreview = AddLabel(amounts, QString(), true);

    for (QLineEdit* edit : {FName, FPkwiu, FUnit})
        connect(edit, &QLineEdit::textChanged, this, [this] { FieldChanged(); });
    for (TNumberEdit* edit : {FQuantity, FPrice, FDiscount})
        connect(edit, &TNumberEdit::ValueChanged, this, [this] { FieldChanged(); });
    for (TFilterComboBox* combo : {FVatRate, FGtu})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { FieldChanged(); });

    FSaveButton = AddFooterButton(QStringLiteral("Zatwierdź"), TAppIcon::aiOk, [this] { Save(); });
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    ApplyMode();
    // The window starts with the catalogue button hidden; AcquireLine sets the real lookup later.
    // Both calls need the controls made above.
    SetProductLookup(nullptr);
}

// Returns True when the user accepted, and changes ALine in that case alone.
bool TfrmInvoiceLine::Execute(TInvoiceLine& ALine, TInvoiceCalculation ACalculation, bool ACanEdit,
                              const TInvoiceProductLookupFunc& AProductLookup, TAppFormPool* APool)
{
    TfrmInvoiceLine* form = AcquireLine(APool, ACalculation, ACanEdit, AProductLookup);
    bool accepted = false;
    try {
        form->LoadLine(ALine);
        accepted = form->exec() == QDialog::Accepted;
        // The line is copied out before ReleaseTo, which may delete the window.
        if (accepted)
            ALine = form->FLine;
    } catch (...) {
        // After an exception the window is not kept for another use, as its state is uncertain.
        form->ReleaseTo(APool, false);
        throw;
    }
    form->ReleaseTo(APool, true);
    return accepted;
}

// Gives a window ready for LoadLine: a pooled one passed through Reuse, or a new one, which the
// pool adopts if there is a pool. The caller must end the use with ReleaseTo. On an exception the
// window is released or deleted here, so nothing is left to the caller.
TfrmInvoiceLine* TfrmInvoiceLine::AcquireLine(TAppFormPool* APool, TInvoiceCalculation ACalculation, bool ACanEdit,
                                              const TInvoiceProductLookupFunc& AProductLookup)
{
    TfrmInvoiceLine* form = nullptr;
    // The filter picks windows of this class, since a pool can hold other forms too.
    if (APool)
        form = qobject_cast<TfrmInvoiceLine*>(APool->Acquire([](QWidget* AForm) { return qobject_cast<TfrmInvoiceLine*>(AForm) != nullptr; }));
    const bool pooled = form != nullptr;
    try {
        if (pooled) {
            form->Reuse(ACalculation, ACanEdit);
        } else {
            form = new TfrmInvoiceLine(nullptr, ACalculation, ACanEdit);
            if (APool)
                APool->Adopt(form);
        }
        form->SetProductLookup(AProductLookup);
    } catch (...) {
        if (form) {
            if (APool)
                APool->Release(form, false);
            else
                delete form;
        }
        throw;
    }
    return form;
}

// Brings a pooled window back to the state of a new one: mode, edit right, empty line and cleared
// dialog result. An open window is refused, because its fields belong to an edit still going on.
void TfrmInvoiceLine::Reuse(TInvoiceCalculation ACalculation, bool ACanEdit)
{
    if (isVisible())
        throw EInvalidOperation(QStringLiteral("Okna pozycji nie można użyć ponownie - okno jest otwarte."));
    FCalculation = ACalculation;
    FCanEdit = ACanEdit;
    FLine = TInvoiceLine();
    FLoading = false;
    setResult(0);
    ApplyMode();
}

bool TfrmInvoiceLine::CanReturnToPool() const
{
    return !isVisible();
}

// Ends one use of the window. Without a pool the object deletes itself, so callers must not touch
// it afterwards. It goes back for reuse when AKeep is set and the window is closed.
void TfrmInvoiceLine::ReleaseTo(TAppFormPool* APool, bool AKeep)
{
    if (!APool) {
        delete this;
        return;
    }
    const bool keep = AKeep && CanReturnToPool();
    // The lookup is dropped so that an idle window does not hold on to objects of a caller that
    // may be gone.
    if (keep)
        FProductLookup = nullptr;
    APool->Release(this, keep);
}

QString TfrmInvoiceLine::PriceCaption() const
{
    const TLayoutItem* item = TLayoutItem::Of(FPrice);
    // Without the accelerator mark the window adds when shown.
    return item && item->CaptionLabel() ? item->CaptionLabel()->text().remove(QLatin1Char('&')) : QString();
}

void TfrmInvoiceLine::ApplyMode()
{
    const QString caption = FCalculation == TInvoiceCalculation::icGross ? QStringLiteral("Cena brutto") : QStringLiteral("Cena netto");
    // The caption is set when it really differs; rewriting the same text would remove the
    // accelerator mark.
    if (const TLayoutItem* item = TLayoutItem::Of(FPrice); item && item->CaptionLabel() && PriceCaption() != caption)
        item->CaptionLabel()->setText(caption);
    for (QWidget* w : std::initializer_list<QWidget*>{FName, FPkwiu, FUnit, FQuantity, FPrice, FDiscount, FVatRate, FGtu, FSaveButton})
        SetControlEnabled(w, FCanEdit);
    SetStatus(FCanEdit ? QString() : QStringLiteral("Podgląd - pozycji nie można zmieniać."), false);
}

// An empty function hides the catalogue button. The enabled state follows FCanEdit, so AcquireLine
// calls this after Reuse has set the new right.
void TfrmInvoiceLine::SetProductLookup(const TInvoiceProductLookupFunc& AValue)
{
    FProductLookup = AValue;
    const bool given = static_cast<bool>(AValue);
    SetControlVisible(FProductButton, given);
    FProductButton->setEnabled(given && FCanEdit);
}

QWidget* TfrmInvoiceLine::InitialFocus()
{
    return FName;
}

void TfrmInvoiceLine::LoadLine(const TInvoiceLine& ALine)
{
    FLine = ALine;
    // Filling the fields fires their change signals; the flag keeps FieldChanged from computing a
    // preview of a half-loaded line.
    FLoading = true;
    try {
        // An empty name marks a new line, which gets the unit szt. and quantity 1. An existing
        // line keeps its empty unit or zero quantity, so opening it does not alter it.
        const bool isNew = ALine.Name.isEmpty();
        FName->setText(ALine.Name);
        FPkwiu->setText(ALine.Pkwiu);
        FUnit->setText(!ALine.UnitName.isEmpty() ? ALine.UnitName : isNew ? QStringLiteral("szt.") : QString());
        FQuantity->SetValue(ALine.Quantity == 0 && isNew ? 1.0 : ALine.Quantity);
        FPrice->SetValue(FCalculation == TInvoiceCalculation::icGross ? ALine.GrossPrice : ALine.NetPrice);
        FDiscount->SetValue(ALine.Discount);
        // An empty rate is offered as 23. A code missing from the list gives -1 and leaves the
        // combo without a selection.
        FVatRate->setCurrentIndex(FVatRate->findText(ALine.VatRate.isEmpty() ? QStringLiteral("23") : ALine.VatRate, Qt::MatchExactly));
        FGtu->setCurrentIndex(std::max(0, FGtu->findText(ALine.Gtu, Qt::MatchExactly)));
    } catch (...) {
        FLoading = false;
        throw;
    }
    FLoading = false;
    // Called here because the signals were ignored during loading.
    ShowPreview();
}

// Starts from FLine, so values without a field here, such as Index, survive the edit. The price
// goes to the gross or the net field by the calculation; the other price stays as loaded.
TInvoiceLine TfrmInvoiceLine::ReadLine() const
{
    TInvoiceLine r = FLine;
    r.Name = FName->text().trimmed();
    r.Pkwiu = FPkwiu->text().trimmed();
    r.UnitName = FUnit->text().trimmed();
    r.Quantity = FQuantity->AsDouble();
    (FCalculation == TInvoiceCalculation::icGross ? r.GrossPrice : r.NetPrice) = FPrice->AsDouble();
    r.Discount = FDiscount->AsDouble();
    r.VatRate = FVatRate->currentText();
    r.Gtu = FGtu->currentText();
    return r;
}

bool TfrmInvoiceLine::Validate(QString& AError) const
{
    const TInvoiceLine line = ReadLine();
    // The first failing check sets the message. A negative quantity is accepted as the way to
    // reduce a value, while a negative price or discount is not.
    AError.clear();
    if (line.Name.isEmpty())
        AError = QStringLiteral("Podaj nazwę towaru lub usługi.");
    else if (line.Quantity == 0)
        AError = QStringLiteral("Podaj ilość różną od zera.");
    else if (FPrice->AsDouble() < 0)
        AError = QStringLiteral("Cena nie może być ujemna (zmniejszenie wartości - ujemna ilość albo opust).");
    else if (line.Discount < 0)
        AError = QStringLiteral("Opust nie może być ujemny.");
    else if (!IsVatRateCode(line.VatRate))
        AError = QStringLiteral("Wybierz stawkę VAT.");
    return AError.isEmpty();
}

bool TfrmInvoiceLine::Save()
{
    if (!FCanEdit)
        return false;
    QString error;
    if (!Validate(error)) {
        SetStatus(error, true);
        return false;
    }
    // FLine changes after validation has passed; Execute then reads it once done has ended exec.
    FLine = ReadLine();
    done(QDialog::Accepted);
    return true;
}

bool TfrmInvoiceLine::LookupProduct()
{
    if (!FCanEdit || !FProductLookup)
        return false;
    // The lookup works on a copy of what is typed now, so a cancelled choice leaves the window as
    // it was.
    TInvoiceLine line = ReadLine();
    // A local copy keeps the function alive during the call, even if FProductLookup is replaced
    // meanwhile.
    const TInvoiceProductLookupFunc lookup = FProductLookup;
    if (!lookup(line, FCalculation))
        return false;
    LoadLine(line);
    SetStatus(Format(QStringLiteral("Pozycja z kartoteki: %s %s."), line.Index, line.Name));
    FocusControl(FQuantity);
    return true;
}

void TfrmInvoiceLine::FieldChanged()
{
    if (FLoading)
        return;
    ShowPreview();
    // An error message goes at the first edit after it; other messages, such as the one from
    // LookupProduct, stay.
    if (StatusIsError())
        SetStatus(QString());
}

// Computes the three amounts of a line and returns whether its rate has a percentage. An amount
// out of range raises EOverflow, which ShowPreview catches.
bool TfrmInvoiceLine::PreviewValues(const TInvoiceLine& ALine, TInvoiceCalculation ACalculation, Currency& ANet, Currency& AVat,
                                    Currency& AGross)
{
    ANet = AVat = AGross = Currency();
    int percent = 0;
    const bool numeric = TryVatRatePercent(ALine.VatRate, percent);
    // Quantity × price less the discount, exact in 128 bits and rounded once to the grosz, as the invoice
    // calculator values a line; binary floating point would preview 0.5 × 2.01 as 1,00.
    const Currency quantity = Currency::FromDouble(ALine.Quantity);
    const Currency price = Currency::FromDouble(ACalculation == TInvoiceCalculation::icGross ? ALine.GrossPrice : ALine.NetPrice);
    const Currency discount = Currency::FromDouble(ALine.Discount);
    // The discount is multiplied by Scale to match the unit of quantity × price. For 0.5 × 2.01:
    // 5,000 × 20,100 = 100,500,000, divided by 1,000,000 gives 100.5, rounded to 101 grosze or
    // 1.01.
    const __int128 value = static_cast<__int128>(quantity.Raw()) * price.Raw() - static_cast<__int128>(discount.Raw()) * Currency::Scale;
    const Currency amount = LineAmountFromGrosz(RoundedDivide(value, static_cast<__int128>(Currency::Scale) * KLineGroszRaw, KLineRounding));
    if (ACalculation == TInvoiceCalculation::icGross) {
        AGross = amount;
        // VAT is taken out of the gross and net is the remainder, so the parts add up: 100.00 at
        // 23% gives 18.70 and 81.30.
        AVat = LineShareToGrosz(AGross, percent, percent + 100);
        ANet = AGross - AVat;
    } else {
        ANet = amount;
        // From net the VAT is added on top: 81.30 at 23% is 18.699, rounded to 18.70, and gross
        // comes to 100.00.
        AVat = LineShareToGrosz(ANet, percent, 100);
        AGross = ANet + AVat;
    }
    return numeric;
}

void TfrmInvoiceLine::ShowPreview()
{
    Currency net, vat, gross;
    try {
        PreviewValues(ReadLine(), FCalculation, net, vat, gross);
    } catch (const EOverflow&) {
        // An amount beyond the program's range is refused when the invoice is stored; the preview stays empty.
        FPreview->clear();
        return;
    }
    FPreview->setText(Format(QStringLiteral("Wartość netto: %s   VAT: %s   brutto: %s"), LineMoneyText(net), LineMoneyText(vat),
                             LineMoneyText(gross)));
}
