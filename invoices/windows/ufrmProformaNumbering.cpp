/*
 * Lets the user edit the number pattern and the period of pro formas and previews the next number
 * after each change. The constructor fills the controls from the repository, and from then on
 * Numbering() is the one place that reads them back, for the preview as well as for saving.
 * Without the right to edit, the same window opens with its fields disabled and Save() refuses.
 */
#include "invoices/windows/ufrmProformaNumbering.h"

#include "invoices/windows/uInvoiceFormFooter.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmProformaNumbering::TfrmProformaNumbering(QWidget* AOwner, TProformaRepository* AProformas, bool ACanEdit, TDateTime AToday)
    : TAppCodeForm(AOwner, QStringLiteral("Numeracja pro form"), QStringLiteral("Osobna numeracja - nie zużywa numerów faktur")),
      FProformas(AProformas), FCanEdit(ACanEdit), FToday(DateOf(AToday))
{
    if (!AProformas)
        throw EArgumentNilException(QStringLiteral("Numeracja pro form wymaga repozytorium pro form."));
    resize(560, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Numer pro formy"));
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FPattern = AddText(row, QStringLiteral("Wzorzec numeru"), 100, 220);
    FPattern->setToolTip(QStringLiteral("Pola: {NR} - numer w okresie, {NR:n} - numer dopełniony zerami do n cyfr, {DD} - dzień, "
                                        "{MM} - miesiąc, {RRRR} / {RR} - rok; np. PF/{NR}/{MM}/{RRRR}"));
    QStringList periods;
    // The combo index is cast straight to TNumberingPeriod and back, so this order must follow the
    // enum's values: a period added or moved in one place has to be moved in the other.
    for (TNumberingPeriod p : {TNumberingPeriod::npMonthly, TNumberingPeriod::npYearly, TNumberingPeriod::npContinuous,
                               TNumberingPeriod::npDaily})
        periods << NumberingPeriodName(p);
    FPeriod = AddCombo(row, QStringLiteral("Okres numeracji"), periods, 150);
    FPreview = AddLabel(group, QString(), true);
    FPreview->setWordWrap(true);

    const TEditFooterButtons footer = AddEditFooter(this, FCanEdit, [this] { return Save(); });
    FSaveButton = footer.Save;
    FCloseButton = footer.Close;
    SetControlEnabled(FPattern, FCanEdit);
    SetControlEnabled(FPeriod, FCanEdit);

    const TProformaNumbering stored = FProformas->Numbering();
    FPattern->setText(stored.Pattern);
    FPeriod->setCurrentIndex(static_cast<int>(stored.Period));
    RefreshPreview();
    // Connected only after both fields hold the stored values; earlier, filling the pattern would
    // run a preview with the period not yet set.
    connect(FPattern, &QLineEdit::textChanged, this, [this] { RefreshPreview(); });
    connect(FPeriod, &QComboBox::currentIndexChanged, this, [this] { RefreshPreview(); });
}

bool TfrmProformaNumbering::Execute(TProformaRepository* AProformas, bool ACanEdit, TDateTime AToday)
{
    EnsureAppTheme();
    TfrmProformaNumbering form(nullptr, AProformas, ACanEdit, AToday);
    return form.exec() == QDialog::Accepted;
}

TProformaNumbering TfrmProformaNumbering::Numbering() const
{
    TProformaNumbering n;
    n.Pattern = FPattern->text().trimmed();
    const int index = FPeriod->currentIndex();
    // A combo without a selection has index -1; n then keeps the default period of
    // TProformaNumbering instead of an invalid enum value.
    if (index >= 0 && index <= static_cast<int>(TNumberingPeriod::npDaily))
        n.Period = static_cast<TNumberingPeriod>(index);
    return n;
}

void TfrmProformaNumbering::RefreshPreview()
{
    const TProformaNumbering n = Numbering();
    // Validate is told whether the entry differs from the stored numbering. An empty result means
    // no objection, and only then is the repository asked for a number; otherwise the objection
    // itself becomes the preview text.
    QString text = n.Validate(!n.SameAs(FProformas->Numbering()));
    if (text.isEmpty()) {
        try {
            text = QStringLiteral("Następna pro forma: ") + FProformas->PreviewNumberFor(n, FToday);
        } catch (const EInvoiceError& e) {
            text = e.Message();
        }
    }
    FPreview->setText(text);
    FPreview->setToolTip(text);
}

bool TfrmProformaNumbering::Save()
{
    if (!FCanEdit)
        return false;
    // A refusal from the repository ends as an error in the status line and false, not as an
    // exception leaving the window.
    try {
        FProformas->SaveNumbering(Numbering());
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    return true;
}

QWidget* TfrmProformaNumbering::InitialFocus()
{
    return FCanEdit ? FPattern : nullptr;
}
