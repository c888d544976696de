/*
 * Edits one component of a product set or an assembly recipe: which product it is and how much of
 * it goes into one unit of the parent. FChosen holds the selected product, with Id 0 meaning none,
 * and comes from the stored component or from Picker. A change of product or quantity passes
 * through UpdateInfo, which recalculates the preview text. DoSave builds a row from FRecord,
 * FChosen and the quantity, validates it and stores it, and Execute hands the result back to the
 * caller.
 */
#include "stock/windows/uProductComponentForm.h"

#include "stock/windows/uProductPickForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/NumberEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString ComponentReadOnlyText = QStringLiteral("Tylko podgląd - brak uprawnienia do zmian kartoteki.");
const QString ComponentPickText = QStringLiteral("Wybierz składnik z kartoteki.");

// Returns the parent unchanged so that the check can sit inside the base class initialiser. A null
// repository therefore throws before the dialog is built and before the constructor body uses
// FRepository.
TProduct RequireComponentRepository(TProductRepository* ARepository, const TProduct& AParent)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno składnika wymaga repozytorium kartoteki."));
    return AParent;
}

QString ComponentTitle(const TProductComponent& AComponent)
{
    return AComponent.Id != 0 ? QStringLiteral("Składnik ") + AComponent.Code : QStringLiteral("Nowy składnik");
}

// Captures its arguments by value, so the returned function can outlive this call. The repository
// is captured as a pointer and must live as long as the picker.
TProductPickFunc ComponentPicker(TProductRepository* ARepository, const TCompany& ACompany, int AParentId, bool AShowStock)
{
    return [=](const TProductFilter& AFilter, TProduct& AProduct) {
        return TfrmProductPick::Execute(ARepository, ACompany, AFilter, AProduct, AShowStock, {AParentId}, {},
                                        QStringLiteral("Wybór składnika"));
    };
}

} // namespace

TfrmProductComponent::TfrmProductComponent(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany,
                                           const TProduct& AParent, const TProductComponent& AComponent, bool ACanEdit, bool AShowStock)
    : TAppRecordDialogOf(AOwner, ComponentTitle(AComponent), RequireComponentRepository(ARepository, AParent).Caption(), AComponent,
                         QString(), ACanEdit, ComponentReadOnlyText),
      FRepository(ARepository), FCompany(ACompany), FParent(AParent), FShowStock(AShowStock)
{
    // Picks the texts for a set or for an assembly recipe; whatever isn't pkSet gets the recipe
    // wording.
    const bool set = FParent.Kind == TProductKind::pkSet;
    resize(640, height());
    TLayoutGroup* group = AddGroup(Body(), set ? QStringLiteral("Składnik zestawu") : QStringLiteral("Składnik receptury (kompletacja)"));
    TLayoutGroup* row1 = AddPanel(group, TLayoutDirection::Horizontal);
    FProductText = AddText(row1, QStringLiteral("Pozycja:"), 0, 380);
    FProductText->setReadOnly(true);
    FPickButton = AddButton(row1, QStringLiteral("Wybierz..."), TAppIcon::aiSearch, [this] { PickProduct(); });
    TLayoutGroup* row2 = AddPanel(group, TLayoutDirection::Horizontal);
    FQuantity = AddNumber(row2, Format(QStringLiteral("Ilość na 1 %s:"), FParent.UnitName), 4, 120);
    FQuantity->setObjectName(QStringLiteral("edtQuantity"));
    FUnit = AddLabel(row2, QString());
    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setObjectName(QStringLiteral("lblComponentInfo"));
    AddLabel(Body(),
             set ? QStringLiteral("Zestaw sprzedaje się jako całość (jedna pozycja faktury z ceną i stawką VAT zestawu); przy wydaniu ze "
                                  "sprzedaży ze stanu schodzą jego składniki towarowe.")
                 : QStringLiteral("Kompletacja zużywa składniki receptury (ilość × liczba kompletowanych sztuk) i przyjmuje towar po koszcie "
                                  "składników."),
             true);
    FSaveButton = FinishRecordDialog({FProductText, FPickButton, FQuantity});

    Picker = ComponentPicker(FRepository, FCompany, FParent.Id, true);
    // An unset ComponentId skips the lookup. If the product can't be found, FChosen is reset to an
    // empty one, so the Id 0 test used throughout means "nothing chosen" here too.
    if (FRecord.ComponentId == 0 || !FRepository->FindProduct(FRecord.ComponentId, FChosen))
        FChosen = TProduct();
    // A new component, or one whose stored quantity isn't positive, starts at 1. The value is set
    // before the signal is connected, and the UpdateInfo call below then fills the texts once.
    FQuantity->SetValue(stockdetail::IsPositive(FRecord.Quantity) ? FRecord.Quantity.ToDouble() : 1.0);
    connect(FQuantity, &TNumberEdit::ValueChanged, this, [this] { UpdateInfo(); });
    UpdateInfo();
    if (FParent.Kind == TProductKind::pkService)
        SetStatus(QStringLiteral("Usługa nie ma składników."), true);
}

// Runs the window modally. AComponent is overwritten after a successful save and stays as it was
// when the user cancels.
bool TfrmProductComponent::Execute(TProductRepository* ARepository, const TCompany& ACompany, const TProduct& AParent,
                                   TProductComponent& AComponent, bool ACanEdit, bool AShowStock)
{
    TfrmProductComponent form(nullptr, ARepository, ACompany, AParent, AComponent, ACanEdit, AShowStock);
    // Replaces the picker from the constructor with one that takes the caller's AShowStock; this
    // has to happen before exec, while no pick can have started.
    form.Picker = ComponentPicker(ARepository, ACompany, AParent.Id, AShowStock);
    form.exec();
    if (!form.WasSaved())
        return false;
    AComponent = form.Component();
    return true;
}

// With a product already chosen the quantity is the next thing to enter, otherwise the product has
// to be picked first.
QWidget* TfrmProductComponent::InitialFocus()
{
    return FChosen.Id != 0 ? static_cast<QWidget*>(FQuantity) : static_cast<QWidget*>(FPickButton);
}

// Converts the editor's double to Currency with half-even rounding. UpdateInfo and DoSave both
// read the quantity here, so the preview is calculated from the same number that is stored.
Currency TfrmProductComponent::Quantity() const
{
    return Currency::FromDouble(FQuantity->AsDouble(), TRoundingMode::HalfEven);
}

bool TfrmProductComponent::PickProduct()
{
    if (!CanEdit() || !Picker)
        return false;
    // The choice goes into a local product first, so a cancelled pick leaves FChosen and the
    // preview untouched. The filter offers the kinds that the parent's kind allows.
    TProduct picked;
    if (!Picker(MakeProductFilter(AllowedComponentKinds(FParent.Kind), false), picked))
        return false;
    FChosen = picked;
    UpdateInfo();
    FocusControl(FQuantity);
    return true;
}

QString TfrmProductComponent::InfoText() const { return FInfo->text(); }

// Rebuilds the product name, unit and info line from FChosen and the current quantity. With no
// product chosen it clears the first two and shows the prompt to pick one.
void TfrmProductComponent::UpdateInfo()
{
    FProductText->setText(FChosen.Id != 0 ? FChosen.Caption() : QString());
    FUnit->setText(FChosen.Id != 0 ? FChosen.UnitName : QString());
    if (FChosen.Id == 0) {
        FInfo->setText(ComponentPickText);
        return;
    }
    const Currency q = Quantity();
    // The last two amounts are quantity times unit price, rounded to 2 decimals: 1.25 at a net
    // price of 9.99 is 12.4875 and shows as 12.49.
    QString text = Format(QStringLiteral("%s, VAT %s, cena netto %s, cena zakupu %s. W składzie: wartość sprzedaży %s, koszt %s."),
                          ProductKindName(FChosen.Kind), VatRateCaption(FChosen.VatRate), FormatPrice(FChosen.NetPrice),
                          FormatPrice(FChosen.PurchasePrice), FormatPrice(MultiplyRounded(q, FChosen.NetPrice, 2)),
                          FormatPrice(MultiplyRounded(q, FChosen.PurchasePrice, 2)));
    // Stock is added for goods alone, and when the caller asked for it through AShowStock.
    if (FChosen.Kind == TProductKind::pkGoods && FShowStock)
        text += Format(QStringLiteral(" Stan: %s %s."), FormatQuantity(FChosen.Stock), FChosen.UnitName);
    // A set is sold at its own VAT rate, so a component with another rate is pointed out. This
    // adds text to the preview and doesn't stop the save by itself.
    if (FParent.Kind == TProductKind::pkSet && FChosen.VatRate != FParent.VatRate)
        text += Format(QStringLiteral(" Uwaga: stawka VAT składnika (%s) jest inna niż zestawu (%s)."), VatRateCaption(FChosen.VatRate),
                       VatRateCaption(FParent.VatRate));
    FInfo->setText(text);
}

// Stops a read-only window with a message before the base class starts its own saving.
bool TfrmProductComponent::Save()
{
    if (!CanEdit()) {
        SetStatus(QStringLiteral("Tylko podgląd - zmiany składników są zablokowane."), true);
        return false;
    }
    return TAppRecordDialog::Save();
}

bool TfrmProductComponent::DoSave()
{
    // Works on a copy that keeps the other fields of FRecord, including its Id. FRecord changes
    // after the repository call succeeds, so a failed validation or save leaves it as it was.
    TProductComponent row = FRecord;
    row.ProductId = FParent.Id;
    row.ComponentId = FChosen.Id;
    row.Quantity = Quantity();
    // Validation needs a real product, so the missing choice is handled first. An empty message
    // means the row may be stored.
    const QString message = FChosen.Id == 0 ? ComponentPickText : ValidateComponent(FParent, FChosen, row.Quantity);
    if (!message.isEmpty()) {
        SetStatus(message, true);
        // Sends the user to the control to correct: the quantity when a product is chosen,
        // otherwise the pick button.
        FocusControl(FChosen.Id != 0 ? static_cast<QWidget*>(FQuantity) : static_cast<QWidget*>(FPickButton));
        return false;
    }
    if (!CatchStockErrors(*this, [&] { FRepository->SaveComponent(row); }))
        return false;
    // Execute reads these after the window closes: FWasSaved decides its result and the record
    // becomes the caller's component. Both are set after the row is stored.
    FRecord = row;
    FWasSaved = true;
    return true;
}
