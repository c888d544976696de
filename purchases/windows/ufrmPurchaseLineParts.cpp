/*
 * Edits a private copy of a line's components and accepts it when it is empty or adds up exactly
 * to the line's net amount. The buttons pass the editors' values to the public methods; those
 * change FParts, and Refresh then rebuilds the grid, both info texts and the enabled state from
 * that list. FLoading marks the stretches where code, not the user, moves the controls or the grid
 * focus. Execute runs the window modally and copies the list back to the caller on acceptance.
 */
#include "purchases/windows/ufrmPurchaseLineParts.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "vat/model/uVatRegister.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Column numbers for SetGridValue and the stretch column; they must follow the order in which the
// constructor adds the columns.
enum TPartColumn { ppcKind, ppcNet, ppcInsured };

// Holds while plpGreenCard is the last kind and the kinds run from 0 without gaps. A kind added
// after it would be missing from the combo, and SelectedKind would not return it.
constexpr int PurchasePartKindCount = static_cast<int>(TPurchaseLinePartKind::plpGreenCard) + 1;

// Captions come in enum order, so a combo index is also the numeric value of its kind.
// SelectedKind and ShowFocusedPart cast between the two; sorting the captions would attach the
// wrong kinds.
QStringList PartKindCaptions()
{
    QStringList captions;
    for (int i = 0; i < PurchasePartKindCount; ++i)
        captions << PurchaseLinePartKindText(static_cast<TPurchaseLinePartKind>(i));
    return captions;
}

} // namespace

QString PurchaseMoneyText(Currency AAmount)
{
    // The VAT register's amount text is the one of every purchase window as well.
    return FormatVatAmount(AAmount);
}

TfrmPurchaseLineParts::TfrmPurchaseLineParts(QWidget* AOwner, const QList<TPurchaseLinePart>& AParts, const QString& ALineName,
                                             Currency ALineNet, Currency ALineCost, const TPurchaseVehicleCostRule& ARule, bool AHasRule,
                                             bool ACanEdit, std::function<void()> AAttachmentsOpener, bool ABooks)
    : TAppCodeForm(AOwner, QStringLiteral("Składniki pozycji"),
                   ABooks ? QStringLiteral("Rata leasingu / polisa - koszty podatkowe samochodu")
                          : QStringLiteral("Rata leasingu / polisa - koszty KPiR samochodu")),
      FParts(AParts), FLineName(ALineName), FLineNet(ALineNet), FLineCost(ALineCost), FRule(ARule), FHasRule(AHasRule),
      FCanEdit(ACanEdit), FBooks(ABooks), FAttachmentsOpener(std::move(AAttachmentsOpener))
{
    // Holds back the kind combo's handler while the window is being built; the Refresh call at the
    // end makes the first full update.
    FLoading = true;
    TLayoutGroup* line = AddGroup(Body(), QStringLiteral("Pozycja"));
    AddLabel(line, Format(QStringLiteral("%s - netto %s"), FLineName, PurchaseMoneyText(FLineNet)));
    AddLabel(line,
             QStringLiteral("Kapitał raty (spłata wartości samochodu, opłata wstępna) - w limicie wartości samochodu; odsetki - w całości; "
                            "AC i GAP - w proporcji 150 000 zł do sumy ubezpieczenia z polisy i 75% przy użytku mieszanym; OC, NNW, "
                            "assistance i opłaty - 75% przy użytku mieszanym."),
             true);

    TLayoutGroup* parts = AddGroup(Body(), QStringLiteral("Składniki"));
    FView = AddGrid(parts, 160);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 260);
    AddGridAmountColumn(FView, QStringLiteral("Netto"), 110);
    AddGridAmountColumn(FView, QStringLiteral("Suma ubezpieczenia"), 140);
    SetGridStretchColumn(FView, ppcKind);

    TLayoutGroup* editors = AddPanel(parts, TLayoutDirection::Horizontal);
    FKind = AddCombo(editors, QStringLiteral("Rodzaj:"), PartKindCaptions(), 220);
    FAmount = AddNumber(editors, QStringLiteral("Netto:"), 2, 110);
    FInsured = AddNumber(editors, QStringLiteral("Suma ubezpieczenia:"), 2, 120);
    FInsured->setToolTip(QStringLiteral("AC / GAP: wartość pojazdu przyjęta w polisie (suma ubezpieczenia)"));

    TLayoutGroup* buttons = AddPanel(parts, TLayoutDirection::Horizontal);
    FAddButton = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd,
                           [this] { AddPart(SelectedKind(), FAmount->AsCurrency(), FInsured->AsCurrency()); });
    // With no row focused SelectedIndex gives -1, which ChangePart and DeletePart refuse, so the
    // lambdas need no check of their own.
    FChangeButton = AddButton(buttons, QStringLiteral("Zmień"), TAppIcon::aiEdit,
                              [this] { ChangePart(SelectedIndex(), SelectedKind(), FAmount->AsCurrency(), FInsured->AsCurrency()); });
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeletePart(SelectedIndex()); });
    FDetectButton = AddButton(buttons, QStringLiteral("Rozpoznaj z opisu"), TAppIcon::aiSearch, [this] { DetectFromName(); });
    FDetectButton->setToolTip(QStringLiteral("Składniki z nazwy pozycji (np. „Kapitał ... PLN, Odsetki ... PLN, Dodatki ... PLN”)"));
    FClearButton = AddButton(buttons, QStringLiteral("Wyczyść"), TAppIcon::aiNo, [this] { ClearParts(); });
    FAttachmentsButton = AddButton(buttons, QStringLiteral("Plik polisy..."), TAppIcon::aiFolder, [this] {
        if (FAttachmentsOpener)
            FAttachmentsOpener();
    });
    FAttachmentsButton->setToolTip(QStringLiteral("Załączniki faktury - np. plik polisy jako dowód podziału składki"));
    // An empty std::function converts to false and hides the button. The lambda tests it as well,
    // because calling an empty one throws std::bad_function_call.
    SetControlVisible(FAttachmentsButton, static_cast<bool>(FAttachmentsOpener));
    FSumInfo = AddLabel(parts, QString(), true);
    FCostInfo = AddLabel(parts, QString(), true);

    FSaveButton = AddEntryFooter(true, [this] { return Save(); });
    resize(860, 560);

    // A focus move raised while Refresh fills the grid also lands here: FLoading then stops
    // ShowFocusedPart from overwriting the editors, and UpdateControls merely reads the current
    // state.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        ShowFocusedPart();
        UpdateControls();
    };
    // The insured sum applies to some kinds and not to others, so a newly chosen kind has to
    // switch FInsured on or off.
    connect(FKind, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FLoading)
            UpdateControls();
    });

    FKind->setCurrentIndex(0);
    FLoading = false;
    Refresh();
    // Offers the whole net for an empty list, or the missing rest of a partly entered one, as the
    // next amount.
    PresetRemaining();
}

bool TfrmPurchaseLineParts::Execute(QList<TPurchaseLinePart>& AParts, const QString& ALineName, Currency ALineNet, Currency ALineCost,
                                    const TPurchaseVehicleCostRule& ARule, bool AHasRule, bool ACanEdit,
                                    std::function<void()> AAttachmentsOpener, bool ABooks)
{
    TfrmPurchaseLineParts form(nullptr, AParts, ALineName, ALineNet, ALineCost, ARule, AHasRule, ACanEdit, std::move(AAttachmentsOpener),
                               ABooks);
    // Any result but Accepted leaves AParts as the caller passed it.
    if (form.exec() != QDialog::Accepted)
        return false;
    AParts = form.Parts();
    return true;
}

int TfrmPurchaseLineParts::SelectedIndex() const
{
    // Grid rows and FParts share their indexes. The range check matters between a change of FParts
    // and the resizing of the grid, when the focused row may lie past the end of a shortened list.
    const int row = FocusedGridRow(FView);
    return row >= 0 && row < FParts.size() ? row : -1;
}

// The result is signed: a net of 1 000,00 with components of 700,00 and 200,00 leaves 100,00,
// while components of 1 100,00 give -100,00.
Currency TfrmPurchaseLineParts::Remaining() const
{
    return FLineNet - PurchaseLinePartsNet(FParts);
}

TPurchaseLinePartKind TfrmPurchaseLineParts::SelectedKind() const
{
    const int index = FKind->currentIndex();
    // A combo without a selection reports -1, which falls back to the first kind instead of
    // becoming an invalid enum value.
    return static_cast<TPurchaseLinePartKind>(index >= 0 && index < PurchasePartKindCount ? index : 0);
}

// Call after every change of FParts. It leaves the amount editors alone, so a caller that wants
// the next amount suggested calls PresetRemaining afterwards.
void TfrmPurchaseLineParts::Refresh()
{
    FLoading = true;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FParts.size()));
    for (int i = 0; i < FParts.size(); ++i) {
        const TPurchaseLinePart& p = FParts[i];
        SetGridValue(FView, i, ppcKind, PurchaseLinePartKindText(p.Kind));
        SetGridValue(FView, i, ppcNet, QVariant::fromValue(p.Net));
        // An empty cell, not a zero, stands for a kind without an insured sum and for a sum that
        // was not given.
        const bool insured = PartKindHasInsuredValue(p.Kind) && p.InsuredValue > Currency();
        SetGridValue(FView, i, ppcInsured, insured ? QVariant::fromValue(p.InsuredValue) : QVariant());
    }
    FView->EndUpdate();
    FLoading = false;

    const Currency sum = PurchaseLinePartsNet(FParts);
    const Currency remaining = Remaining();
    if (FParts.isEmpty()) {
        QString text = FBooks ? QStringLiteral("Bez składników - pozycja w kosztach podatkowych jak wydatek na samochód (przy użytku "
                                               "mieszanym 75%).")
                              : QStringLiteral("Bez składników - pozycja w KPiR jak wydatek na samochód (przy użytku mieszanym 75%).");
        // Detection serves just the hint here; FParts stays empty until the user runs
        // DetectFromName.
        if (!DetectLeasingParts(FLineName, FLineNet).isEmpty())
            text += QStringLiteral(" Opis pozycji zawiera podział - przy księgowaniu zostanie rozpoznany („Rozpoznaj z opisu” pokaże go tutaj).");
        FSumInfo->setText(text);
    } else if (!remaining.IsZero()) {
        FSumInfo->setText(Format(QStringLiteral("Suma składników %s, netto pozycji %s - brakuje %s."), PurchaseMoneyText(sum),
                                 PurchaseMoneyText(FLineNet), PurchaseMoneyText(remaining)));
    } else {
        FSumInfo->setText(Format(QStringLiteral("Suma składników %s = netto pozycji."), PurchaseMoneyText(sum)));
    }

    // The split is computed when there is a vehicle rule and a complete, non-empty list. An
    // unfinished list would give a misleading preview, so it shows the rule's percentages instead.
    if (!FHasRule) {
        FCostInfo->setText(FBooks ? QStringLiteral("Pozycja bez pojazdu - składniki nie zmieniają kosztu podatkowego.")
                                  : QStringLiteral("Pozycja bez pojazdu - składniki nie zmieniają kosztu KPiR."));
    } else if (FParts.isEmpty() || !remaining.IsZero()) {
        // CapitalShare is a fraction and PitPercent is already a percentage: a share of 0.5 is
        // written as 50, and the 0.## pattern drops needless zeros. The doubled %% prints one
        // percent sign.
        FCostInfo->setText(Format(QStringLiteral("Pojazd %s: kapitał w kosztach %s%%, wydatki na używanie %d%%."), FRule.VehicleName,
                                  FormatFloat(QStringLiteral("0.##"), FRule.CapitalShare * 100.0), FRule.PitPercent));
    } else {
        // The components add up to the net, but the amount being split is FLineCost, which also
        // includes the VAT not deducted.
        const TVehicleCostSplit split = SplitVehicleLineCost(FParts, FLineCost, FRule);
        QString text = Format(FBooks ? QStringLiteral("Podgląd kosztów podatkowych: w kosztach %s z %s (netto + VAT nieodliczony).")
                                     : QStringLiteral("Podgląd KPiR: w kosztach %s z %s (netto + VAT nieodliczony)."),
                              PurchaseMoneyText(split.InCosts),
                              PurchaseMoneyText(FLineCost));
        const QString note = VehicleCostSplitText(FRule, split);
        if (!note.isEmpty())
            text += QLatin1Char(' ') + note;
        FCostInfo->setText(text);
    }
    UpdateControls();
}

// Editing rights come first for each control. Changing and deleting also need a focused component,
// and the insured sum needs a kind that has one.
void TfrmPurchaseLineParts::UpdateControls()
{
    for (QWidget* w : {static_cast<QWidget*>(FKind), static_cast<QWidget*>(FAmount), static_cast<QWidget*>(FAddButton),
                       static_cast<QWidget*>(FDetectButton), static_cast<QWidget*>(FClearButton), static_cast<QWidget*>(FSaveButton)})
        SetControlEnabled(w, FCanEdit);
    SetControlEnabled(FInsured, FCanEdit && PartKindHasInsuredValue(SelectedKind()));
    const bool focused = SelectedIndex() >= 0;
    SetControlEnabled(FChangeButton, FCanEdit && focused);
    SetControlEnabled(FDeleteButton, FCanEdit && focused);
}

void TfrmPurchaseLineParts::ShowFocusedPart()
{
    const int index = SelectedIndex();
    // Without a focused component the editors keep what was typed, so a new component can still be
    // added from them.
    if (FLoading || index < 0)
        return;
    const TPurchaseLinePart& p = FParts[index];
    // Setting the combo fires its change signal. The flag mutes that handler, and the grid's focus
    // handler calls UpdateControls itself once the editors are filled.
    FLoading = true;
    FKind->setCurrentIndex(static_cast<int>(p.Kind));
    FAmount->SetValue(p.Net.ToDouble());
    FInsured->SetValue(p.InsuredValue.ToDouble());
    FLoading = false;
}

void TfrmPurchaseLineParts::PresetRemaining()
{
    FAmount->SetValue(Remaining().ToDouble());
}

// Refuses a zero amount but does not require the sum to fit the line's net; components may be
// entered one by one and Save checks the total.
bool TfrmPurchaseLineParts::AddPart(TPurchaseLinePartKind AKind, Currency AAmount, Currency AInsuredValue)
{
    if (!FCanEdit)
        return false;
    if (AAmount.IsZero()) {
        SetStatus(QStringLiteral("Podaj kwotę netto składnika."), true);
        return false;
    }
    // An insured sum left in the editor from another kind is dropped here, so it cannot be stored
    // with a kind that does not use it.
    FParts << TPurchaseLinePart::Make(AKind, AAmount, PartKindHasInsuredValue(AKind) ? AInsuredValue : Currency());
    Refresh();
    PresetRemaining();
    SetStatus(Format(QStringLiteral("Dodano składnik: %s %s."), PurchaseLinePartKindText(AKind), PurchaseMoneyText(AAmount)));
    return true;
}

// Replaces the component in place, so its row stays the same. Unlike AddPart it does not preset
// the remaining amount, and the editors keep the values just applied.
bool TfrmPurchaseLineParts::ChangePart(int AIndex, TPurchaseLinePartKind AKind, Currency AAmount, Currency AInsuredValue)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= FParts.size())
        return false;
    if (AAmount.IsZero()) {
        SetStatus(QStringLiteral("Podaj kwotę netto składnika."), true);
        return false;
    }
    FParts[AIndex] = TPurchaseLinePart::Make(AKind, AAmount, PartKindHasInsuredValue(AKind) ? AInsuredValue : Currency());
    Refresh();
    SetStatus(Format(QStringLiteral("Zmieniono składnik: %s %s."), PurchaseLinePartKindText(AKind), PurchaseMoneyText(AAmount)));
    return true;
}

bool TfrmPurchaseLineParts::DeletePart(int AIndex)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= FParts.size())
        return false;
    FParts.removeAt(AIndex);
    Refresh();
    // The deleted amount returns to the remainder, ready to be entered again under another kind.
    PresetRemaining();
    SetStatus(QStringLiteral("Usunięto składnik."));
    return true;
}

bool TfrmPurchaseLineParts::DetectFromName()
{
    if (!FCanEdit)
        return false;
    const QList<TPurchaseLinePart> found = DetectLeasingParts(FLineName, FLineNet);
    if (found.isEmpty()) {
        SetStatus(QStringLiteral("Opis pozycji nie zawiera podziału raty (np. „Kapitał ... PLN, Odsetki ... PLN”) - wpisz składniki ręcznie."),
                  true);
        return false;
    }
    // Recognised components replace the whole list instead of joining it, so running the detection
    // twice does not double them. When nothing is recognised, the earlier list is kept.
    FParts = found;
    Refresh();
    PresetRemaining();
    SetStatus(QStringLiteral("Składniki z opisu pozycji: ") + LinePartsText(found) + QLatin1Char('.'));
    return true;
}

void TfrmPurchaseLineParts::ClearParts()
{
    if (!FCanEdit)
        return;
    FParts.clear();
    Refresh();
    // With no components left the remainder is the full net of the line.
    FAmount->SetValue(FLineNet.ToDouble());
    SetStatus(QStringLiteral("Usunięto wszystkie składniki."));
}

bool TfrmPurchaseLineParts::Save()
{
    // A read-only window cannot be accepted this way; it returns false, so Execute does not hand
    // back a list.
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian - składniki tylko do podglądu."), true);
        return false;
    }
    const Currency remaining = Remaining();
    // An empty list is valid and means a line without a split. Otherwise the sum must match with
    // no tolerance: a difference of 0,01 in either direction keeps the window open.
    if (FParts.isEmpty() || remaining.IsZero())
        return true;
    SetStatus(Format(QStringLiteral("Suma składników (%s) musi być równa netto pozycji (%s) - brakuje %s."),
                     PurchaseMoneyText(PurchaseLinePartsNet(FParts)), PurchaseMoneyText(FLineNet), PurchaseMoneyText(remaining)),
              true);
    return false;
}

QWidget* TfrmPurchaseLineParts::InitialFocus()
{
    // Without editing rights the kind combo is disabled and could not take the focus, so the grid
    // gets it.
    return FCanEdit ? static_cast<QWidget*>(FKind) : static_cast<QWidget*>(FView);
}
