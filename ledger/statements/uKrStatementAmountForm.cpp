/*
 * Shows the book amounts of one position and lets the user type a manual correction and a
 * previous-year amount. The constructor fills the fields from the record, Accept checks them and
 * writes them to FAmount, and Execute hands FAmount to the caller once the dialog closes with
 * mrOk. Read-only mode is kept twice: the fields are disabled and Accept refuses.
 */
#include "ledger/statements/uKrStatementAmountForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

TfrmKrStatementAmount::TfrmKrStatementAmount(QWidget* AOwner, const TKrStatementLine& ALine,
                                             const TKrStatementAmount& AAmount, bool AReadOnly)
    : TAppCodeForm(AOwner, QStringLiteral("Pozycja sprawozdania"), ALine.DisplayName()), FLine(ALine), FAmount(AAmount),
      FReadOnly(AReadOnly)
{
    resize(620, 330);
    TLayoutGroup* current = AddGroup(Body(), QStringLiteral("Rok bieżący"));
    AddLabel(current,
             Format(QStringLiteral("Z ksiąg: %s zł; po korektach (także pozycji podrzędnych): %s zł."),
                    FormatCurr(QStringLiteral(",0.00"), ALine.Computed), FormatCurr(QStringLiteral(",0.00"), ALine.Value())),
             true);
    TLayoutGroup* row = AddPanel(current, TLayoutDirection::Horizontal);
    FCorrection = AddNumber(row, QStringLiteral("Korekta ręczna:"), 2, 140);
    FNote = AddText(row, QStringLiteral("Opis korekty:"), 500);
    TLayoutGroup* previous = AddGroup(Body(), QStringLiteral("Rok poprzedni"));
    TLayoutGroup* prow = AddPanel(previous, TLayoutDirection::Horizontal);
    FHasPrevious = AddCheck(prow, QStringLiteral("Kwota wpisana (zamiast kwoty z ksiąg poprzedniego roku)"));
    FPrevious = AddNumber(prow, QStringLiteral("Rok poprzedni:"), 2, 140);

    FOk = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiOk, [this] {
        if (Accept())
            done(mrOk);
    });
    FOk->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    FCorrection->SetValue(FAmount.Correction.ToDouble());
    FNote->setText(FAmount.CorrectionNote);
    FHasPrevious->setChecked(FAmount.HasPrevious);
    // Without a typed amount the field starts from the previous year's book figure; Accept stores
    // it only when the box is ticked.
    FPrevious->SetValue((FAmount.HasPrevious ? FAmount.Previous : ALine.Previous).ToDouble());
    connect(FHasPrevious, &QCheckBox::toggled, this, [this] { UpdatePreviousEnabled(); });
    for (QWidget* w : std::initializer_list<QWidget*>{FCorrection, FNote, FHasPrevious, FOk})
        w->setEnabled(!FReadOnly);
    // The signal is connected after setChecked, so loading the box does not trigger it; the first
    // state of the amount field has to be set here.
    UpdatePreviousEnabled();
    if (FReadOnly)
        SetStatus(QStringLiteral("Tylko podgląd - sprawozdanie nie jest robocze albo brak prawa zmian."));
}

bool TfrmKrStatementAmount::Execute(const TKrStatementLine& ALine, TKrStatementAmount& AAmount, bool AReadOnly)
{
    EnsureAppTheme();
    TfrmKrStatementAmount form(nullptr, ALine, AAmount, AReadOnly);
    if (form.exec() != mrOk)
        return false;
    AAmount = form.FAmount;
    return true;
}

QWidget* TfrmKrStatementAmount::InitialFocus()
{
    return FReadOnly ? nullptr : FCorrection;
}

void TfrmKrStatementAmount::UpdatePreviousEnabled()
{
    FPrevious->setEnabled(FHasPrevious->isChecked() && !FReadOnly);
}

bool TfrmKrStatementAmount::Accept()
{
    if (FReadOnly)
        return false;
    // The rounded value is both tested and stored, so a correction that rounds to zero needs no
    // description.
    const Currency correction = FCorrection->AsCurrency().Round(4);
    const QString note = FNote->text().trimmed();
    if (!correction.IsZero() && note.isEmpty()) {
        SetStatus(QStringLiteral("Podaj opis korekty."), true);
        FocusControl(FNote);
        return false;
    }
    // FAmount stays untouched until the check above has passed. Part and element come from the
    // line, so a blank record also ends up tied to its position.
    FAmount.Part = FLine.Position.Part;
    FAmount.Element = FLine.Position.Element;
    FAmount.Correction = correction;
    FAmount.CorrectionNote = correction.IsZero() ? QString() : note;
    FAmount.HasPrevious = FHasPrevious->isChecked();
    // Unticking the box discards the number still shown in the field, which may be just the book
    // figure.
    FAmount.Previous = FAmount.HasPrevious ? FPrevious->AsCurrency().Round(4) : Currency();
    return true;
}
