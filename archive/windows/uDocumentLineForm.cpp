/*
 * Lets the user edit one purchase line and recomputes its dependent amounts as values change.
 * FLine holds the last accepted line, while the editors hold the working state: ReadLine turns
 * them into a line, Recalculate adjusts it for the field that changed, and ShowLine writes it
 * back. FTyped limits this to editors the user has typed into, and FLoading stops the write-back
 * from starting another round. Confirm moves the editors' state into FLine, and Execute copies
 * that to the caller.
 */
#include "archive/windows/uDocumentLineForm.h"

#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"

#include <QLineEdit>

namespace {

// Captions follow the order of DocumentLineRateCodes. They are display texts, so ReadLine has to
// turn the chosen one back into a code with NormalizeVatRate.
QStringList DlRateCaptions()
{
    QStringList items;
    for (const QString& code : DocumentLineRateCodes())
        items << VatRateText(code);
    return items;
}

// Rounds to two decimals, so every amount ReadLine takes from an editor is in whole hundredths.
Currency DlAmountOf(const TNumberEdit* AEdit)
{
    return AEdit->AsCurrency().Round(2);
}

} // namespace

TfrmDocumentLine::TfrmDocumentLine(QWidget* AOwner, const TDocumentLineProposal& ALine, const QString& ASubtitle)
    : TAppCodeForm(AOwner, QStringLiteral("Pozycja dokumentu"), ASubtitle)
    , FLine(ALine)
{
    setObjectName(QStringLiteral("frmDocumentLine"));
    resize(600, 300);
    TLayoutGroup* item = AddGroup(Body(), QStringLiteral("Towar lub usługa"));
    FName = AddText(item, QStringLiteral("Nazwa:"), 256);
    TLayoutGroup* row = AddPanel(item, TLayoutDirection::Horizontal);
    FQuantity = AddNumber(row, QStringLiteral("Ilość:"), 3, 100);
    FUnit = AddText(row, QStringLiteral("J.m.:"), 20, 70);
    FUnitNet = AddNumber(row, QStringLiteral("Cena netto:"), 2, 110);

    TLayoutGroup* amounts = AddGroup(Body(), QStringLiteral("Kwoty"));
    row = AddPanel(amounts, TLayoutDirection::Horizontal);
    FNet = AddNumber(row, QStringLiteral("Netto:"), 2, 110);
    FRate = AddCombo(row, QStringLiteral("Stawka:"), DlRateCaptions(), 80);
    FVat = AddNumber(row, QStringLiteral("VAT:"), 2, 100);
    FGross = AddNumber(row, QStringLiteral("Brutto:"), 2, 110);
    AddLabel(amounts,
             QStringLiteral("Zmiana ilości, ceny, kwoty netto, stawki albo brutto przelicza pozostałe kwoty - każdą można potem "
                            "poprawić (np. VAT jak na dokumencie)."),
             true);

    // The window closes with mrOk after a successful Confirm; otherwise it stays open with the
    // error in the status.
    AddFooterButton(QStringLiteral("Zatwierdź"), TAppIcon::aiOk, [this] {
        if (Confirm())
            done(mrOk);
    });
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    WatchAmount(FQuantity, TDocumentLineField::dlfQuantity);
    WatchAmount(FUnitNet, TDocumentLineField::dlfUnitNet);
    WatchAmount(FNet, TDocumentLineField::dlfNet);
    WatchAmount(FVat, TDocumentLineField::dlfVat);
    WatchAmount(FGross, TDocumentLineField::dlfGross);
    // This signal also fires when code sets the index, as ShowLine does, which is why Changed
    // checks FLoading.
    connect(FRate, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Changed(TDocumentLineField::dlfRate); });
    // Text typed into an editable combo need not change its index, so typing is watched
    // separately, in the same way as in the amount editors.
    if (QLineEdit* typed = FRate->lineEdit()) {
        connect(typed, &QLineEdit::textEdited, this, [this, typed] { FTyped.insert(typed); });
        connect(typed, &QLineEdit::editingFinished, this, [this, typed] {
            if (FTyped.remove(typed))
                Changed(TDocumentLineField::dlfRate);
        });
    }

    // Runs after the signals are connected; FLoading keeps this first fill from recalculating and
    // overwriting an amount corrected earlier.
    ShowLine(FLine);
    SetStatus(QStringLiteral("Pozycja trafi do faktury zakupu tworzonej ze skanu („Utwórz zakup”) - zapis: „Zapisz” okna dokumentu."));
}

bool TfrmDocumentLine::Execute(TDocumentLineProposal& ALine, const QString& ASubtitle)
{
    TfrmDocumentLine window(nullptr, ALine, ASubtitle);
    if (window.exec() != mrOk)
        return false;
    ALine = window.Line();
    return true;
}

QWidget* TfrmDocumentLine::InitialFocus() { return FName; }

void TfrmDocumentLine::WatchAmount(TNumberEdit* AEdit, TDocumentLineField AField)
{
    // Only a value the user typed moves the others; leaving an untouched editor keeps a corrected amount.
    connect(AEdit, &QLineEdit::textEdited, this, [this, AEdit] { FTyped.insert(AEdit); });
    // editingFinished can come twice, on Enter and again on leaving the editor. Removing the entry
    // from FTyped makes the second one do nothing.
    connect(AEdit, &QLineEdit::editingFinished, this, [this, AEdit, AField] {
        if (FTyped.remove(AEdit))
            Changed(AField);
    });
}

void TfrmDocumentLine::ShowLine(const TDocumentLineProposal& ALine)
{
    // The previous state is restored instead of plain false, so a call made while loading does not
    // end the outer loading early.
    const bool wasLoading = FLoading;
    FLoading = true;
    FName->setText(ALine.Name);
    FQuantity->SetValue(ALine.Quantity);
    FUnit->setText(ALine.UnitName);
    FUnitNet->SetValue(ALine.UnitNet.ToDouble());
    FNet->SetValue(ALine.Net.ToDouble());
    FVat->SetValue(ALine.Vat.ToDouble());
    FGross->SetValue(ALine.Gross.ToDouble());
    if (ALine.Rate.isEmpty())
        FRate->setCurrentIndex(-1);
    else {
        const QString caption = VatRateText(ALine.Rate);
        int index = FRate->findText(caption, Qt::MatchFixedString);
        // A rate outside the standard list is added as a new item, so showing a line does not lose
        // its rate.
        if (index < 0) {
            FRate->addItem(caption);
            index = FRate->count() - 1;
        }
        FRate->setCurrentIndex(index);
    }
    FLoading = wasLoading;
}

TDocumentLineProposal TfrmDocumentLine::ReadLine() const
{
    // Starts from FLine so that members without an editor here keep their values.
    TDocumentLineProposal line = FLine;
    line.Name = FName->text().trimmed();
    line.UnitName = FUnit->text().trimmed();
    line.Quantity = FQuantity->AsDouble();
    line.UnitNet = DlAmountOf(FUnitNet);
    line.Net = DlAmountOf(FNet);
    line.Vat = DlAmountOf(FVat);
    line.Gross = DlAmountOf(FGross);
    const QString text = FRate->currentText().trimmed();
    line.Rate = text.isEmpty() ? QString() : NormalizeVatRate(text);
    return line;
}

// One round of read, recalculate and show; AField tells Recalculate which value the user fixed.
void TfrmDocumentLine::Changed(TDocumentLineField AField)
{
    if (FLoading)
        return;
    TDocumentLineProposal line = ReadLine();
    TDocumentLineProposalHelper::Recalculate(line, AField);
    ShowLine(line);
}

// A name is the one thing required. On failure FLine stays untouched, so Line() still gives the
// last accepted line.
bool TfrmDocumentLine::Confirm()
{
    const TDocumentLineProposal line = ReadLine();
    if (line.Name.isEmpty()) {
        SetStatus(QStringLiteral("Podaj nazwę pozycji."), true);
        FocusControl(FName);
        return false;
    }
    FLine = line;
    return true;
}
