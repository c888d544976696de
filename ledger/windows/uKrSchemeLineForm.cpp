/*
 * Edits one line of a posting scheme on the form's own copy of the whole scheme. The constructor
 * loads the line, or defaults for a new one, into the controls; CurrentLine reads them back, and
 * Save validates that line, puts it into a second copy and stores the whole scheme. Only a
 * successful save replaces FScheme, which Execute then hands to the caller. FLineIndex decides
 * throughout whether the line is added or replaced.
 */
#include "ledger/windows/uKrSchemeLineForm.h"

#include "ledger/posting/uKrSchemeRepository.h"
#include "ledger/windows/uKrSchemeForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>

TfrmKrSchemeLine::TfrmKrSchemeLine(QWidget* AOwner, TKrSchemeRepository* ASchemes, const TKrScheme& AScheme,
                                   int ALineIndex, const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner, QString()), FSchemes(ASchemes), FScheme(AScheme), FLineIndex(ALineIndex),
      FUserName(AUserName), FCanEdit(ACanEdit)
{
    // Checked before any control is built, as Save later passes the repository on without a check.
    if (!ASchemes)
        throw EArgumentNilException(QStringLiteral("Okno pozycji schematu wymaga repozytorium schematów."));
    SetTitle(ALineIndex < 0 ? QStringLiteral("Nowa pozycja schematu") : Format(QStringLiteral("Pozycja %d schematu"), ALineIndex + 1),
             AScheme.Caption());
    FGroup = AddGroup(Body(), QStringLiteral("Pozycja"));
    TLayoutGroup* row = AddPanel(FGroup, TLayoutDirection::Horizontal);
    FSide = AddCombo(row, QStringLiteral("Strona:"), {QStringLiteral("Wn"), QStringLiteral("Ma")}, 80);
    FRepeat = AddCombo(row, QStringLiteral("Powtarzanie:"), KrSchemeRepeatCaptions(), 180);
    FAccount = AddText(FGroup, QStringLiteral("Wzór konta:"), 100);
    AddLabel(FGroup, AccountPatternHelp(), true);
    FAmount = AddText(FGroup, QStringLiteral("Kwota:"), 200);
    AddLabel(FGroup,
             QStringLiteral("Kwota: nazwy kwot dokumentu albo pozycji (np. NETTO, VAT, BRUTTO, VAT_NIEODLICZONY, WPLYW, "
                            "WYDATEK), liczby, działania + − * / i nawiasy, np. NETTO + VAT_NIEODLICZONY. Brak kwoty = 0, "
                            "zapis z kwotą 0 jest pomijany."),
             true);
    FDescription = AddText(FGroup, QStringLiteral("Opis zapisu:"), 200);
    FCondition = AddText(FGroup, QStringLiteral("Warunek:"), 200);
    AddLabel(FGroup,
             QStringLiteral("Opis: znaczniki {NUMER}, {OPIS}, {KONTRAHENT}, {KATEGORIA}, {STAWKA}, {POZYCJA}; pusty - opis "
                            "dokumentu. Warunek: np. KATEGORIA=USLUGI,TOWARY; RODZAJ=KOR; NETTO>0 (warunki łączone „;”, "
                            "alternatywa „LUB”)."),
             true);
    StatusLabel()->setWordWrap(true);

    TKrSchemeLine line;
    // The first line of an empty scheme starts as debit, each later new one as credit.
    if (IsExistingLine())
        line = AScheme.Lines.at(ALineIndex);
    else
        InitKrSchemeLine(line, AScheme.Lines.isEmpty() ? ksDebit : ksCredit);
    FSide->setCurrentIndex(line.Side == ksCredit ? 1 : 0);
    // The combo position is the enumeration value itself, so KrSchemeRepeatCaptions must keep the
    // enumeration order; CurrentLine casts it back.
    FRepeat->setCurrentIndex(static_cast<int>(line.RepeatMode));
    FAccount->setText(line.AccountPattern);
    FAmount->setText(line.AmountExpression);
    FDescription->setText(line.Description);
    FCondition->setText(line.Condition);

    // Added once the group holds all its controls, since the read-only footer disables them.
    AddKrSchemeDialogFooter(this, FGroup, FCanEdit, [this] { return Save(); });
    resize(720, height());
}

TfrmKrSchemeLine::~TfrmKrSchemeLine() = default;

bool TfrmKrSchemeLine::Execute(TKrSchemeRepository* ASchemes, TKrScheme& AScheme, int ALineIndex,
                               const QString& AUserName, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmKrSchemeLine form(nullptr, ASchemes, AScheme, ALineIndex, AUserName, ACanEdit);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Reached only on OK; after a cancel the caller's scheme stays as it was.
    AScheme = form.Scheme();
    return true;
}

bool TfrmKrSchemeLine::IsExistingLine() const { return FLineIndex >= 0 && FLineIndex < FScheme.Lines.size(); }

TKrSchemeLine TfrmKrSchemeLine::CurrentLine() const
{
    TKrSchemeLine line;
    // Starting from the stored line keeps what the dialog has no control for, such as Order. A new
    // line in a scheme of three gets Order 4.
    if (IsExistingLine())
        line = FScheme.Lines.at(FLineIndex);
    else
        line.Order = static_cast<int>(FScheme.Lines.size()) + 1;
    line.Side = FSide->currentIndex() == 1 ? ksCredit : ksDebit;
    const int repeat = FRepeat->currentIndex();
    // With nothing chosen the combo gives -1, which is no enumeration value, so the document mode
    // stands in.
    line.RepeatMode = repeat < 0 ? ksrDocument : static_cast<TKrSchemeRepeat>(repeat);
    line.AccountPattern = NormalizeAccountPattern(FAccount->text());
    line.AmountExpression = FAmount->text().trimmed();
    line.Description = FDescription->text().trimmed();
    line.Condition = FCondition->text().trimmed();
    return line;
}

bool TfrmKrSchemeLine::Save()
{
    if (!FCanEdit)
        return false;
    TKrSchemeLine line = CurrentLine();
    const QString fault = line.Validate();
    if (!fault.isEmpty()) {
        SetStatus(fault, true);
        return false;
    }
    // The change goes into a copy, so a failed save leaves FScheme and FLineIndex as they were and
    // the user can try again.
    TKrScheme s = FScheme;
    const bool isNew = !IsExistingLine();
    if (isNew) {
        // The old lines are renumbered first, then the new one takes count + 1 and goes last.
        TKrSchemeLineArrayHelper::Renumber(s.Lines);
        line.Order = static_cast<int>(s.Lines.size()) + 1;
        s.Lines << line;
    } else {
        s.Lines[FLineIndex] = line;
    }
    if (!SaveKrSchemeShowingError(this, FSchemes, s, FUserName))
        return false;
    // Takes s as the save left it, including anything written into it through the reference.
    FScheme = s;
    // A new line is the last one from now on, so a second save replaces it instead of adding it again.
    if (isNew)
        FLineIndex = static_cast<int>(FScheme.Lines.size()) - 1;
    return true;
}

// A read-only dialog names no control, as those of the group are disabled.
QWidget* TfrmKrSchemeLine::InitialFocus() { return FCanEdit ? static_cast<QWidget*>(FSide) : nullptr; }
