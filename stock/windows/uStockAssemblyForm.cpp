/*
 * Lets the user assemble an item from its recipe, or take it apart again, with a live preview of
 * the resulting stock lines. Choosing a product, changing the quantity or changing the warehouse
 * leads to Recalculate(), which rebuilds the lines, the shortages, the grid and the info text from
 * the current inputs. Save() checks the same inputs again and hands them to the repository, which
 * builds and stores the document; the preview lines are not passed on. The stored document and the
 * saved flag are then what Execute() reports to its caller.
 */
#include "stock/windows/uStockAssemblyForm.h"

#include "stock/uStockLineBuilders.h"
#include "stock/windows/uProductPickForm.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Column indexes of the grid. The order must match the order of the AddGridColumn calls in the
// constructor, because Recalculate() writes cells by these numbers.
enum { sacPosition, sacCode, sacName, sacRole, sacIncome, sacOutcome, sacUnit, sacStock, sacShortage, sacPrice, sacValue };

// Passes the company through unchanged. It exists to run the repository check while the base class
// arguments are evaluated, which is before the window is built and before FRepository is used.
const TCompany& AssemblyWindowCompany(const TProductRepository* ARepository, const TCompany& ACompany)
{
    RequireStockWindow(ARepository, QStringLiteral("Okno kompletacji wymaga repozytorium kartoteki."));
    return ACompany;
}

// An invalid QVariant leaves the cell empty, so a line shows a blank and not a zero in the column
// that does not apply to it.
QVariant AssemblyAmount(Currency AValue, bool AShown) { return AShown ? QVariant::fromValue(AValue) : QVariant(); }

} // namespace

// AToday of 0 means the current date, and AProductId of 0 opens the window with no item chosen.
// Without the right to add stock documents the window still shows the preview, but its inputs are
// disabled.
TfrmStockAssembly::TfrmStockAssembly(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess,
                                     bool ADisassembly, TDateTime AToday, int AProductId)
    : TAppCodeForm(AOwner, ADisassembly ? QStringLiteral("Dekompletacja") : QStringLiteral("Kompletacja"),
                   StockCompanySubtitle(AssemblyWindowCompany(ARepository, ACompany))),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess), FDisassembly(ADisassembly), FCanEdit(AAccess.CanAddStock())
{
    resize(900, 560);
    TLayoutGroup* group = AddGroup(Body(), FDisassembly ? QStringLiteral("Towar rozkładany na składniki") : QStringLiteral("Towar kompletowany"));
    TLayoutGroup* row1 = AddPanel(group, TLayoutDirection::Horizontal);
    FProductText = AddText(row1, QStringLiteral("Towar:"), 0, 420);
    FProductText->setReadOnly(true);
    FPickButton = AddButton(row1, QStringLiteral("Wybierz..."), TAppIcon::aiSearch, [this] { PickProduct(); });
    TLayoutGroup* row2 = AddPanel(group, TLayoutDirection::Horizontal);
    FQuantity = AddNumber(row2, QStringLiteral("Ilość:"), 4, 120);
    // Starting from 1 gives a filled preview as soon as an item with a recipe is chosen.
    FQuantity->SetValue(1);
    FDate = AddDate(row2, QStringLiteral("Data:"));
    FDate->SetDate(ToQDate(AToday == 0 ? Date() : DateOf(AToday)));
    FDescription = AddText(row2, QStringLiteral("Opis:"), 500);
    // The main warehouse comes first and is the default. The combo captions are made from this
    // list in the same order, so a combo index is also an index into FWarehouseChoices.
    FWarehouseChoices = {MainWarehouse(FCompany.Id)};
    FWarehouseChoices += FRepository->GetWarehouses(FCompany.Id, false);
    QStringList captions;
    for (const TWarehouse& w : FWarehouseChoices)
        captions << w.Caption();
    FWarehouse = AddCombo(group, QStringLiteral("Magazyn:"), captions, 300);
    FWarehouse->setCurrentIndex(0);
    // With the main warehouse alone there is nothing to choose; the hidden combo still supplies
    // its index 0.
    SetControlVisible(FWarehouse, FWarehouseChoices.size() > 1);

    FView = AddGrid(Body(), 220);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdAssembly"));
    AddGridColumn(FView, QStringLiteral("Lp."), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Kod"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Rola"), TGridValueType::String, 80);
    SetColumnDisplayFormat(AddGridAmountColumn(FView, QStringLiteral("Przychód"), 80), QStringLiteral(",0.####"));
    SetColumnDisplayFormat(AddGridAmountColumn(FView, QStringLiteral("Rozchód"), 80), QStringLiteral(",0.####"));
    AddGridColumn(FView, QStringLiteral("J.m."), TGridValueType::String, 50);
    SetColumnDisplayFormat(AddGridAmountColumn(FView, QStringLiteral("Stan"), 80), QStringLiteral(",0.####"));
    SetColumnDisplayFormat(AddGridAmountColumn(FView, QStringLiteral("Brak"), 80), QStringLiteral(",0.####"));
    SetColumnDisplayFormat(AddGridAmountColumn(FView, QStringLiteral("Cena"), 90), QStringLiteral(",0.00##"));
    AddGridAmountColumn(FView, QStringLiteral("Wartość"), 90);
    SetGridStretchColumn(FView, sacName);
    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setWordWrap(true);
    QLabel* explanation = AddLabel(
        Body(),
        FDisassembly ? QStringLiteral("Dekompletacja zdejmuje towar ze stanu i przyjmuje jego składniki (np. rozpakowanie zestawu, zwrot do części) po "
                                      "koszcie towaru z partii, rozdzielonym według wartości składników.")
                     : QStringLiteral("Kompletacja zużywa składniki z receptury towaru i przyjmuje towar po koszcie składników (cena zakupu do wyceny "
                                      "stanu). Recepturę ustala się w kartotece - zakładka „Receptura” towaru."),
        true);
    explanation->setWordWrap(true);
    // The window closes only after a successful save; on a refusal it stays open with the message
    // and the entered values.
    FSaveButton = AddFooterButton(FDisassembly ? QStringLiteral("Dekompletuj") : QStringLiteral("Kompletuj"), TAppIcon::aiAssembly, [this] {
        if (Save())
            accept();
    });
    FSaveButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    // The cancel button is left out of the list, so a view-only window can still be closed with
    // it.
    for (QWidget* w : std::initializer_list<QWidget*>{FPickButton, FQuantity, FDate, FDescription, FWarehouse, FSaveButton})
        SetControlEnabled(w, FCanEdit);

    // The predicate narrows the default picker to items that can be assembled. A replaced Picker
    // does not have to do this, as SetProduct() checks the item again.
    Picker = [this](const TProductFilter& AFilter, TProduct& AProduct) {
        return TfrmProductPick::Execute(FRepository, FCompany, AFilter, AProduct, true, {},
                                        [](const TProduct& AItem) { return AItem.CanAssemble(); }, QStringLiteral("Wybór towaru z recepturą"));
    };
    // Connected only now, when the grid and the info label exist: Recalculate() uses both, and the
    // initial values set above would otherwise have triggered it too early.
    connect(FQuantity, &TNumberEdit::ValueChanged, this, [this] { Recalculate(); });
    connect(FWarehouse, &QComboBox::currentIndexChanged, this, [this] { Recalculate(); });
    if (AProductId != 0)
        SetProduct(AProductId);
    else
        Recalculate();
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - brak uprawnienia do dokumentów magazynowych."));
}

// The result depends on WasSaved() and not on how the dialog was closed. ADocument is blank unless
// a document was stored.
bool TfrmStockAssembly::Execute(TProductRepository* ARepository, const TCompany& ACompany, const TProductAccess& AAccess, bool ADisassembly,
                                TDateTime AToday, TStockDocument& ADocument, int AProductId)
{
    ADocument = TStockDocument();
    TfrmStockAssembly form(nullptr, ARepository, ACompany, AAccess, ADisassembly, AToday, AProductId);
    form.exec();
    if (!form.WasSaved())
        return false;
    ADocument = form.Document();
    return true;
}

QWidget* TfrmStockAssembly::InitialFocus()
{
    return FProduct.Id != 0 ? static_cast<QWidget*>(FQuantity) : static_cast<QWidget*>(FPickButton);
}

QString TfrmStockAssembly::InfoText() const { return FInfo->text(); }

// The combo reports -1 when nothing is selected; that or an index past the list gives 0.
int TfrmStockAssembly::SelectedWarehouseId() const
{
    const int index = FWarehouse->currentIndex();
    return index >= 0 && index < FWarehouseChoices.size() ? FWarehouseChoices[index].Id : 0;
}

// An unknown id leaves the previous item in place. A found item without a usable recipe does
// replace it, so that the info text can explain the problem, but the result is False.
bool TfrmStockAssembly::SetProduct(int AProductId)
{
    TProduct found;
    if (!FRepository->FindProduct(AProductId, found)) {
        SetStatus(QStringLiteral("Nie znaleziono towaru w kartotece."), true);
        return false;
    }
    FProduct = found;
    Recalculate();
    return FProduct.CanAssemble();
}

bool TfrmStockAssembly::PickProduct()
{
    if (!FCanEdit || !Picker)
        return false;
    TProduct picked;
    // Only the id of the picked item is used; SetProduct() reads the product again from the
    // repository.
    if (!Picker(MakeProductFilter({TProductKind::pkGoods}, false), picked))
        return false;
    return SetProduct(picked.Id);
}

// An empty text means the assembly may be saved. Recalculate() and Save() share this check, so the
// explanation on screen and the refusal agree.
QString TfrmStockAssembly::CheckText() const
{
    return FProduct.Id != 0 ? ValidateAssembly(FProduct, FQuantity->AsCurrency()) : QStringLiteral("Wybierz towar z recepturą.");
}

void TfrmStockAssembly::Recalculate()
{
    FProductText->setText(FProduct.Id != 0 ? FProduct.Caption() : QString());
    const Currency quantity = FQuantity->AsCurrency();
    const QString message = CheckText();
    const int warehouse = SelectedWarehouseId();
    // Cleared before the test below, so an item without a recipe or a quantity of zero or less
    // leaves an empty grid and not the lines of the previous input.
    FLines.clear();
    FShortages.clear();
    if (FProduct.Id != 0 && FProduct.CanAssemble() && quantity > Currency()) {
        FLines = AssemblyLines(FProduct, quantity, FDisassembly);
        // The warehouse has to be on the lines before the shortages are sought, since the stock
        // lookup is asked per item and warehouse.
        for (TStockLine& l : FLines)
            l.WarehouseId = warehouse;
        FShortages = FindStockShortages(
            FLines, [this](int AProductId, int AWarehouseId) { return FRepository->StockOf(AProductId, 0, AWarehouseId); }, {});
    }
    FView->BeginUpdate();
    SetGridRowCount(FView, FLines.size());
    for (int i = 0; i < FLines.size(); ++i) {
        const TStockLine& l = FLines[i];
        const Currency stock = FRepository->StockOf(l.ProductId, 0, warehouse);
        // Quantities are signed: negative lines take goods out. With 3 in stock and a line of -5
        // the balance is -2, so the shortage is -3 + 5 = 2. With 5 in stock the balance is 0 and
        // nothing is missing. Income lines have no shortage.
        const Currency shortage = l.Quantity < Currency() && stock + l.Quantity < Currency() ? -stock - l.Quantity : Currency();
        SetGridValue(FView, i, sacPosition, l.Position);
        SetGridValue(FView, i, sacCode, l.Code);
        SetGridValue(FView, i, sacName, l.Name);
        SetGridValue(FView, i, sacRole, l.Role == TStockLineRole::slrComponent ? QStringLiteral("składnik") : QStringLiteral("towar"));
        // The sign of the line decides which of the two quantity columns is filled; the other
        // stays blank.
        SetGridValue(FView, i, sacIncome, AssemblyAmount(l.IncomeQuantity(), l.Quantity > Currency()));
        SetGridValue(FView, i, sacOutcome, AssemblyAmount(l.OutcomeQuantity(), l.Quantity < Currency()));
        SetGridValue(FView, i, sacUnit, l.UnitName);
        SetGridValue(FView, i, sacStock, QVariant::fromValue(stock));
        SetGridValue(FView, i, sacShortage, AssemblyAmount(shortage, !shortage.IsZero()));
        SetGridValue(FView, i, sacPrice, QVariant::fromValue(l.Price));
        SetGridValue(FView, i, sacValue, QVariant::fromValue(l.Value()));
    }
    FView->EndUpdate();

    QString info;
    // An item that cannot be assembled shows the reason from CheckText(). A bad quantity on a
    // proper item takes the last branch instead, where the document value comes from an empty list
    // of lines; its message appears when the user tries to save.
    if (FProduct.Id != 0 && !FProduct.CanAssemble()) {
        info = message;
    } else if (FProduct.Id == 0) {
        info = QStringLiteral("Wybierz towar z recepturą (składnikami) i podaj ilość.");
    } else {
        info = Format(QStringLiteral("Koszt 1 %s: %s, wartość dokumentu: %s."), FProduct.UnitName, FormatPrice(FProduct.RecipeCost()),
                      FormatPrice(StockLinesIncomeValue(FLines)));
        // Taking apart is limited by the stock of the item itself, assembling by the stock of its
        // components, so each direction shows its own figure.
        if (FDisassembly)
            info += Format(QStringLiteral(" Stan towaru: %s %s."), FormatQuantity(FRepository->StockOf(FProduct.Id, 0, warehouse)), FProduct.UnitName);
        else
            info += Format(QStringLiteral(" Składników na stanie wystarczy na %s %s."), FormatQuantity(AvailableSets(FProduct.Components)),
                           FProduct.UnitName);
        // Shortages are information here: Save() does not look at FShortages, and a refusal would
        // come from the repository.
        if (!FShortages.isEmpty())
            info += QStringLiteral(" Brakuje: ") + ShortagesText(FShortages) + QStringLiteral(".");
    }
    FInfo->setText(info);
}

// Returns False with a status message and leaves the window open when the rights, the inputs or
// the repository stand in the way.
bool TfrmStockAssembly::Save()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Tylko podgląd - zapis dokumentów magazynowych jest zablokowany."), true);
        return false;
    }
    const QString message = CheckText();
    if (!message.isEmpty()) {
        SetStatus(message, true);
        // Focus goes to the control that can cure the message: the quantity when an item is
        // chosen, the pick button when none is.
        FocusControl(FProduct.Id != 0 ? static_cast<QWidget*>(FQuantity) : static_cast<QWidget*>(FPickButton));
        return false;
    }
    // An empty or invalid date is not refused; the document gets the current date.
    const TDateTime date = FDate->IsEmpty() || !FDate->IsValid() ? Date() : DateTimeFromQDate(FDate->Date());
    TStockDocument document;
    try {
        document = FRepository->SaveAssembly(FCompany.Id, FProduct.Id, FQuantity->AsCurrency(), date, FDescription->text(), FDisassembly,
                                             FAccess.UserName, SelectedWarehouseId());
    } catch (const EProductError& e) {
        SetStatus(e.Message(), true);
        // The preview is rebuilt after a stock refusal because it reads the stock again, which may
        // have changed since the lines were last shown.
        Recalculate();
        return false;
    } catch (const ECompanyError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Reached only when the repository did not throw, so the saved flag is set together with the
    // document it vouches for.
    FDocument = document;
    FWasSaved = true;
    return true;
}
