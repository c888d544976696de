// The invoice window's lines: the grid, adding, editing and deleting lines with their numbering, the
// rules of corrections (a line "before" is never changed), the line window with its product lookup, and
// the VAT-exemption defaults of an exempt seller.

#include "invoices/windows/ufrmInvoice.h"

#include "invoices/model/uInvoiceTypes.h"
#include "invoices/windows/uInvoiceFormCommon.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFormPool.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// The values serve as column numbers of FLinesView, so a value put in the middle shifts those
// after it. ilcIndex holds the line's position in FInvoice.Lines, which is how a row finds its
// line again.
enum TInvoiceLineColumn { ilcIndex, ilcLineNo, ilcState, ilcName, ilcQuantity, ilcUnit, ilcPrice, ilcRate, ilcNet, ilcVat, ilcGross };

} // namespace

// Position in FInvoice.Lines of the focused row's line, or -1. The position comes from the row's
// ilcIndex cell, not from the record number, and is checked against the current list because lines
// may have been removed since the grid was filled.
int TfrmInvoice::SelectedLine() const
{
    const int record = FLinesView->FocusedRecordIndex();
    if (record < 0)
        return -1;
    const int index = GetGridValue(FLinesView, record, ilcIndex).toInt();
    return index >= 0 && index < FInvoice.Lines.size() ? index : -1;
}

void TfrmInvoice::ShowLines()
{
    // Read before the rows are rewritten. The selection is a position, not a line: with row 1 of
    // five deleted, focus lands on the line that moved into position 1. With the last one deleted,
    // SelectedLine already answers -1 and focus goes to row 0.
    const int selected = SelectedLine();
    const bool correction = IsCorrection();
    const bool margin = FInvoice.Margin != TMarginProcedure::mpNone;
    FLinesView->BeginUpdate();
    SetGridRowCount(FLinesView, static_cast<int>(FInvoice.Lines.size()));
    for (int i = 0; i < FInvoice.Lines.size(); ++i) {
        const TInvoiceLine& line = FInvoice.Lines[i];
        Currency net, vat, gross;
        line.ComputeAmounts(FInvoice.Calculation, margin, net, vat, gross);
        SetGridValue(FLinesView, i, ilcIndex, i);
        SetGridValue(FLinesView, i, ilcLineNo, line.LineNo);
        SetGridValue(FLinesView, i, ilcState, correction ? (line.Before ? QStringLiteral("przed") : QStringLiteral("po")) : QString());
        SetGridValue(FLinesView, i, ilcName, line.Name);
        SetGridValue(FLinesView, i, ilcQuantity, line.Quantity);
        SetGridValue(FLinesView, i, ilcUnit, line.UnitName);
        // The price shown is the one the calculation method starts from: gross for icGross,
        // otherwise net.
        SetGridValue(FLinesView, i, ilcPrice, FInvoice.Calculation == TInvoiceCalculation::icGross ? line.GrossPrice : line.NetPrice);
        SetGridValue(FLinesView, i, ilcRate, line.VatRate);
        SetGridValue(FLinesView, i, ilcNet, QVariant::fromValue(net));
        SetGridValue(FLinesView, i, ilcVat, QVariant::fromValue(vat));
        SetGridValue(FLinesView, i, ilcGross, QVariant::fromValue(gross));
    }
    FLinesView->EndUpdate();
    FLinesView->Column(ilcState)->SetVisible(correction);
    if (!FInvoice.Lines.isEmpty())
        LocateGridRow(FLinesView, selected >= 0 && selected < FInvoice.Lines.size() ? selected : 0, ilcIndex);
    UpdateLineButtons();
}

void TfrmInvoice::UpdateLineButtons()
{
    // Editing stays enabled on a read-only invoice and on a line "before", because
    // EditLineInWindow then opens the window without the right to change. Deleting has no such
    // view mode.
    const int selected = SelectedLine();
    FEditLineButton->setEnabled(selected >= 0);
    FDeleteLineButton->setEnabled(!FReadOnly && selected >= 0 && !FInvoice.Lines[selected].Before);
}

bool TfrmInvoice::EditLineInWindow(TInvoiceLine& ALine, TInvoiceCalculation ACalculation)
{
    // The buyer's own lookup takes the place of the general one, but is not asked for at all when
    // there is no general lookup.
    TInvoiceProductLookupFunc lookup = InvoiceProductLookup();
    if (lookup && InvoiceBuyerProductLookup())
        lookup = InvoiceBuyerProductLookup()(FInvoice.ContractorId);
    // Created when the first line is opened and kept for the next ones.
    if (!FLinePool)
        FLinePool = new TAppFormPool(nullptr, 1);
    return TfrmInvoiceLine::Execute(ALine, ACalculation, !FReadOnly && !ALine.Before, lookup, FLinePool);
}

bool TfrmInvoice::AddLine()
{
    if (FReadOnly)
        return false;
    ApplyControls();
    TInvoiceLine line;
    // Lines "before" do not count: with "before" 1, 2, 3 and "after" 1, 2 the new line gets 3.
    // Gaps are not filled, so "after" 1 and 3 give 4.
    int highest = 0;
    for (const TInvoiceLine& l : FInvoice.Lines)
        if (!l.Before)
            highest = std::max(highest, l.LineNo);
    line.LineNo = highest + 1;
    line.UnitName = QStringLiteral("szt.");
    line.Quantity = 1;
    line.VatRate = VatDefaults().SellerExempt ? QStringLiteral("zw") : QStringLiteral("23");
    // The line joins the invoice after the editor accepts it, so a cancelled window leaves the
    // list as it was.
    if (!FLineEditor || !FLineEditor(line, FInvoice.Calculation))
        return false;
    FInvoice.Lines.append(line);
    // Has to follow the append, since it looks for an exempt line in FInvoice.Lines, and precede
    // StoreDraft, so that the basis it selects is already in the form.
    ApplyExemptionDefault();
    if (!StoreDraft())
        return false;
    LocateGridRow(FLinesView, static_cast<int>(FInvoice.Lines.size()) - 1, ilcIndex);
    ApplyProductSeries();
    return true;
}

bool TfrmInvoice::EditLine(int AIndex)
{
    if (AIndex < 0 || AIndex >= FInvoice.Lines.size() || !FLineEditor)
        return false;
    // The editor works on a copy, so cancelling does not touch the invoice.
    TInvoiceLine line = FInvoice.Lines[AIndex];
    // The editor is called before FReadOnly is tested, so a read-only invoice can still show its
    // line. Testing FReadOnly first would stop the window from opening; here its result is simply
    // dropped.
    if (!FLineEditor(line, FInvoice.Calculation) || FReadOnly)
        return false;
    // Checked after the editor for the same reason: a line "before" may be viewed, but nothing
    // from the editor is written back.
    if (FInvoice.Lines[AIndex].Before) {
        SetStatus(QStringLiteral("Pozycji „przed korektą” nie zmienia się - popraw pozycję „po”."), true);
        return false;
    }
    ApplyControls();
    FInvoice.Lines[AIndex] = line;
    ApplyExemptionDefault();
    if (!StoreDraft())
        return false;
    ApplyProductSeries();
    return true;
}

bool TfrmInvoice::DeleteLine(int AIndex)
{
    if (FReadOnly || AIndex < 0 || AIndex >= FInvoice.Lines.size())
        return false;
    if (FInvoice.Lines[AIndex].Before) {
        SetStatus(QStringLiteral("Pozycji „przed korektą” nie usuwa się."), true);
        return false;
    }
    ApplyControls();
    ::DeleteLine(FInvoice.Lines, AIndex);
    // An ordinary invoice is numbered 1..n again: deleting 2 of 1, 2, 3 leaves 1, 2. A correction
    // keeps its numbers, here 1, 3, and the next added line gets 4.
    if (!IsCorrection())
        for (int i = 0; i < FInvoice.Lines.size(); ++i)
            FInvoice.Lines[i].LineNo = i + 1;
    if (!StoreDraft())
        return false;
    ApplyProductSeries();
    return true;
}

void TfrmInvoice::DeleteClicked()
{
    const int index = SelectedLine();
    if (index < 0)
        return;
    // The question is asked here and not in DeleteLine, which deletes without asking. False makes
    // "no" the default answer.
    if (Confirm(Format(QStringLiteral("Usunąć pozycję %s?"), FInvoice.Lines[index].Name), QStringLiteral("Pozycje faktury"), false,
                QStringLiteral("Usuń")))
        DeleteLine(index);
}

// ---- VAT-exemption defaults -----------------------------------------------------------------------------

TInvoiceVatDefaults TfrmInvoice::VatDefaults() const
{
    const TInvoiceVatDefaultsLookupFunc lookup = InvoiceVatDefaultsLookup();
    if (!lookup)
        return {};
    // The defaults depend on a day: the one in the issue date field, or if that is empty (below 1)
    // the invoice's stored issue date, or else today.
    TDateTime day = InvoiceFormDateOf(FIssueDate);
    if (day < 1)
        day = FInvoice.IssueDate != 0 ? DateOf(FInvoice.IssueDate) : Date();
    try {
        return lookup(day);
    } catch (const std::exception&) {
        return {}; // defaults are a help only: without them the user chooses himself
    }
}

void TfrmInvoice::ApplyExemptionDefault()
{
    // Index 1 and above is a basis already chosen, which is never overwritten.
    if (FReadOnly || FExemption->currentIndex() >= 1)
        return;
    bool exempt = false;
    // Lines "before" do not count: an exemption that was corrected away must not bring the basis
    // back.
    for (const TInvoiceLine& line : FInvoice.Lines)
        exempt = exempt || (!line.Before && line.VatRate == QLatin1String("zw"));
    if (!exempt)
        return;
    const TInvoiceVatDefaults defaults = VatDefaults();
    if (defaults.Exemption == TExemptionBasis::ebNone)
        return;
    // FLoading marks the changes below as made by code, not by the user.
    FLoading = true;
    // The database value is used directly as the index, so the order of the drop-down's items must
    // match ExemptionToDb.
    FExemption->setCurrentIndex(ExemptionToDb(defaults.Exemption));
    if (FExemptionText->text().trimmed().isEmpty())
        FExemptionText->setText(defaults.ExemptionText);
    FLoading = false;
}

// Lists the distinct positive rates of the lines, without those "before"; rates that are not
// numeric, such as "zw", and 0 are skipped. Lines with 23, 8 and 23 give "23%, 8%". Empty means
// there is nothing to warn about.
QString TfrmInvoice::ExemptSellerWarning() const
{
    QStringList rates;
    for (const TInvoiceLine& line : FInvoice.Lines) {
        int percent = 0;
        if (line.Before || !TryVatRatePercent(line.VatRate, percent) || percent <= 0)
            continue;
        const QString text = line.VatRate + u'%';
        bool seen = false;
        for (const QString& r : rates)
            seen = seen || r.compare(text, Qt::CaseInsensitive) == 0;
        if (!seen)
            rates << text;
    }
    // The rates are tested first, so the defaults are not looked up when no line carries tax.
    if (rates.isEmpty() || !VatDefaults().SellerExempt)
        return {};
    return Format(QStringLiteral("Firma jest zwolniona z VAT (art. 113), a pozycje faktury mają stawkę %s. Podatek wykazany na fakturze trzeba "
                                 "wpłacić do urzędu skarbowego (art. 108 ust. 1) - przy sprzedaży zwolnionej wybierz stawkę „zw”."),
                  rates.join(QStringLiteral(", ")));
}
