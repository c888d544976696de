// The statement window's amounts of positions, extra parts and comparative figures.

#include "ledger/statements/uKrStatementForm.h"

#include "ledger/statements/uKrStatementXml.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/OutsideFile.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppBackgroundWork.h"

#include <QLabel>
#include <QPushButton>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace {

QString KrStPartsDate(TDateTime ADate)
{
    return DateToStr(ADate);
}

} // namespace

// Builds the same layout for each extra part: a row with the choice and the edit button, a label
// for the verdict and the grid of positions. The label starts empty and is filled by ShowExtras.
TLayoutGroup* TfrmKrStatement::AddExtraPartTab(TLayoutGroup* ATabs, const QString& ACaption, const QString& AChoiceCaption,
                                               const QStringList& AItems, TFilterComboBox*& ACombo, QPushButton*& AButton,
                                               QLabel*& ALabel, TGridTableView*& AView,
                                               const std::function<TKrStatementPart()>& APart)
{
    TLayoutGroup* tab = AddGroup(ATabs, ACaption);
    TLayoutGroup* row = AddPanel(tab, TLayoutDirection::Horizontal);
    ACombo = AddCombo(row, AChoiceCaption, AItems, 200);
    // APart is captured by copy, because the parameter is a reference that may be gone when the
    // button is clicked. Calling it inside the handler gives the part that applies at that moment.
    AButton = AddButton(row, QStringLiteral("Korekta / rok poprzedni..."), TAppIcon::aiEdit, [this, APart] { EditAmount(APart()); });
    ALabel = AddLabel(tab, QString(), true);
    AView = AddPositionGrid(tab);
    return tab;
}

// Edits the corrections and previous-year figure of the selected position. The editor opens even
// when the statement cannot be changed, then in read-only mode, so stored amounts can still be
// looked at.
bool TfrmKrStatement::EditAmount(TKrStatementPart APart)
{
    const int index = SelectedLine(APart);
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz pozycję sprawozdania na liście."), true);
        return false;
    }
    // Copied, not referenced: LinesOf returns a temporary list, and the line is still needed after
    // the save for the message and the selection.
    const TKrStatementLine line = LinesOf(APart).at(index);
    // A container only groups other positions and has no amount of its own, so there is nothing to
    // store for it.
    if (line.Position.Container) {
        SetStatus(Format(QStringLiteral("Pozycja %s grupuje pozycje bez własnej kwoty - zaznacz pozycję podrzędną."),
                         line.DisplayName()),
                  true);
        return false;
    }
    // Starts from the stored record when there is one, so values that the editor leaves alone are
    // kept. Otherwise the record is blank, and the identifying fields set below tie it to the
    // statement, part and element.
    TKrStatementAmount amount;
    if (FStatement.Id != 0) {
        const TKrStatementAmounts stored = FStatements->GetAmounts(FStatement.Id);
        const int at = TKrStatementAmountArrayHelper::IndexOf(stored, APart, line.Position.Element);
        if (at >= 0)
            amount = stored.at(at);
    }
    amount.StatementId = FStatement.Id;
    amount.Part = APart;
    amount.Element = line.Position.Element;
    // The second CanEditDraft test matters: an editor opened read-only may still return true, and
    // that must not lead to a save.
    if (!FAmountEditor || !FAmountEditor(line, amount, !CanEditDraft()) || !CanEditDraft())
        return false;
    const bool done = RunAction(
        [&] {
            FStatements->SaveAmount(FStatement.Id, amount, CurrentUser());
            // Runs only if the save did not raise, so a failed save keeps the XML that still
            // matches the stored data.
            FXml.clear();
        },
        Format(QStringLiteral("Zapisano kwoty pozycji %s."), line.DisplayName()));
    // Selects the position again by name, after a failed save too, so the user stays on the line
    // being worked on.
    SelectLine(APart, line.Position.Element);
    return done;
}

// Shows the options used in the calculation, not those last picked in the combos. FLoading is
// raised while the indexes change and then gets its former value back, so a call from within a
// larger load does not lower it early.
void TfrmKrStatement::ShowOptions()
{
    const bool was = FLoading;
    FLoading = true;
    const TKrStatementOptions& o = FCalculation.Options;
    FCashFlowCombo->setCurrentIndex(o.CashFlow == kcmIndirect ? 0 : o.CashFlow == kcmDirect ? 1 : 2);
    FEquityCombo->setCurrentIndex(o.EquityChanges ? 0 : 1);
    FTaxCombo->setCurrentIndex(o.TaxReconciliation ? 0 : 1);
    FLoading = was;
}

// The reverse of ShowOptions. An index other than 0 or 1, including -1 for no selection, gives
// kcmNone. For the other two parts only index 0 means yes.
TKrStatementOptions TfrmKrStatement::ChosenOptions() const
{
    TKrStatementOptions o;
    const int cash = FCashFlowCombo->currentIndex();
    o.CashFlow = cash == 0 ? kcmIndirect : cash == 1 ? kcmDirect : kcmNone;
    o.EquityChanges = FEquityCombo->currentIndex() == 0;
    o.TaxReconciliation = FTaxCombo->currentIndex() == 0;
    return o;
}

// Fills the three extra grids and words a verdict under each from the same calculation, so labels
// and lines cannot disagree. A part that is switched off or has no lines gets a sentence saying
// that it is not prepared.
void TfrmKrStatement::ShowExtras()
{
    ShowOptions();
    const TKrStatementResult c = FCalculation;
    FillLines(FCashFlowView, c.CashFlow);
    FillLines(FEquityView, c.Equity);
    FillLines(FTaxView, c.Tax);
    if (c.Options.CashFlow != kcmNone && !c.CashFlow.isEmpty()) {
        // The net cash flow (D) must equal the balance sheet change in cash (E). With D 1200.00
        // and E 1150.00 the label shows a difference of 50.00, and with equal amounts it says they
        // agree. The element names are lookup keys and must match those of the calculated lines.
        const Currency d = TKrStatementLineArrayHelper::ValueOf(c.CashFlow, QStringLiteral("D"));
        const Currency e = TKrStatementLineArrayHelper::ValueOf(c.CashFlow, QStringLiteral("E"));
        const QString verdict = d == e ? QStringLiteral("zgodne")
                                       : QStringLiteral("różnica ") + FormatAmount(d - e) + QStringLiteral(" (zakładka „Kontrole”)");
        FCashFlowLabel->setText(Format(QStringLiteral("%s: przepływy netto razem (D) %s, bilansowa zmiana stanu środków "
                                                      "pieniężnych (E) %s - %s."),
                                       KrCashFlowMethodCaption(c.Options.CashFlow), FormatAmount(d), FormatAmount(e), verdict));
    } else {
        FCashFlowLabel->setText(QStringLiteral("Jednostka nie sporządza rachunku przepływów pieniężnych (obowiązkowy w "
                                               "sprawozdaniu podlegającym badaniu - art. 45 ust. 3 ustawy o rachunkowości)."));
    }
    if (c.Options.EquityChanges && !c.Equity.isEmpty()) {
        // Closing equity in the statement of changes (II) is set against equity in the balance
        // sheet. The sign tells the direction: 500.00 against 520.00 shows a difference of -20.00.
        const Currency ii = TKrStatementLineArrayHelper::ValueOf(c.Equity, QStringLiteral("II"));
        const Currency a = TKrStatementLineArrayHelper::ValueOf(c.Balance, QStringLiteral("Pasywa_A"));
        const QString verdict = ii == a ? QStringLiteral("zgodne") : QStringLiteral("różnica ") + FormatAmount(ii - a);
        FEquityLabel->setText(Format(QStringLiteral("Kapitał (fundusz) własny na koniec okresu (II) %s, w bilansie (pasywa A) %s - %s."),
                                     FormatAmount(ii), FormatAmount(a), verdict));
    } else {
        FEquityLabel->setText(QStringLiteral("Jednostka nie sporządza zestawienia zmian w kapitale (funduszu) własnym."));
    }
    // The order of the tests matters: a part that is not prepared is reported first, and only then
    // does it count whether figures came from the tax module. Without them the label asks for
    // corrections to be typed, adding the module's explanation if it gave one.
    if (!c.Options.TaxReconciliation || c.Tax.isEmpty())
        FTaxLabel->setText(QStringLiteral("Jednostka nie sporządza rozliczenia podatku dochodowego (wypełniają podatnicy "
                                          "podatku dochodowego od osób prawnych)."));
    else if (c.HasTaxData)
        FTaxLabel->setText(QStringLiteral("Kwoty B-K z modułu CIT: ") + c.TaxData.Info
                           + QStringLiteral(" Zysk brutto (A) - z rachunku zysków i strat."));
    else
        FTaxLabel->setText(QStringLiteral("Brak kwot z modułu CIT")
                           + (c.TaxData.Info.isEmpty() ? QString() : QStringLiteral(" (") + c.TaxData.Info + u')')
                           + QStringLiteral(" - wpisz kwoty pozycji B-K korektą („Korekta / rok poprzedni...”)."));
}

bool TfrmKrStatement::SaveOptions()
{
    if (!CanEditDraft())
        return false;
    // Read once, before the action runs, so the saved texts and the success message describe the
    // same choice.
    const TKrStatementOptions o = ChosenOptions();
    const TKrStatementTexts texts = o.ToTexts();
    return RunAction(
        [&] {
            FStatements->SaveTexts(FStatement.Id, texts, CurrentUser());
            FXml.clear();
        },
        QStringLiteral("Zapisano części dodatkowe sprawozdania: rachunek przepływów - ")
            + KrCashFlowMethodCaption(o.CashFlow).toLower() + QStringLiteral(", zestawienie zmian w kapitale - ")
            + (o.EquityChanges ? QStringLiteral("tak") : QStringLiteral("nie"))
            + QStringLiteral(", rozliczenie podatku dochodowego - ")
            + (o.TaxReconciliation ? QStringLiteral("tak") : QStringLiteral("nie")) + u'.');
}

// Passes the loaded statement itself to the store, unlike the neighbouring actions, which pass its
// Id.
bool TfrmKrStatement::RefreshSettings()
{
    if (!CanEditDraft())
        return false;
    return RunAction(
        [&] {
            FStatements->RefreshSettings(FStatement, CurrentUser());
            FXml.clear();
        },
        QStringLiteral("Ustawienia sprawozdania wzięte z roku obrotowego."));
}

// Changes nothing in the statement, so it needs no draft, only the callback. The definitions open
// at the statement's structure and its income part.
bool TfrmKrStatement::ShowDefinitions()
{
    if (!FDefinitionsProc)
        return false;
    FDefinitionsProc(FStatement.Structure, FStatement.IncomePart());
    return true;
}

// Works in stages: choose the file, read it on a worker, ask for consent, then write. Nothing
// reaches the store before the consent, so leaving at an earlier stage needs no undoing.
bool TfrmKrStatement::ImportComparative()
{
    if (!CanEditDraft() || !FFileFunc)
        return false;
    const QString path = FFileFunc(false, QStringLiteral("e-Sprawozdanie finansowe poprzedniego roku"),
                                   QStringLiteral("e-Sprawozdanie (*.xml)|*.xml|Wszystkie pliki (*.*)|*.*"), QString());
    if (path.isEmpty())
        return false;
    // The file is read on a worker, node after node, so neither the window nor the memory holds it whole.
    std::unique_ptr<TOutsideFileStream> file;
    try {
        file = std::make_unique<TOutsideFileStream>(path, MaxImportBytes);
    } catch (const EOutsideFileError& e) {
        // Only the size has a message of its own; a missing or special file says what the reader found.
        SetStatus(QFileInfo(path).size() > MaxImportBytes
                      ? QStringLiteral("Plik jest za duży - e-Sprawozdanie może mieć najwyżej 64 MB.")
                      : e.Message(),
                  true);
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    TKrStatementImport import;
    // Tells a cancelled read from a failed one: both arrive below as an exception, and only this
    // flag separates them.
    bool stopped = false;
    try {
        // The work captures local variables by reference and import is used right after the call,
        // so this relies on Run returning only when the work has ended.
        TAppBackgroundWork::Run(
            QStringLiteral("Dane porównawcze"),
            [&](const TAppWorkProgress& AProgress) {
                // At least 1, so that the percentage below never divides by zero for an empty
                // file.
                const qint64 size = std::max<qint64>(file->Size(), 1);
                qint64 done = 0;
                int shown = -1;
                import = TKrStatementXml::Read([&](char* ABuffer, qint64 ASize) -> qint64 {
                    // Tested before each block is read. The exception is the way out of the
                    // parser, which knows nothing about cancelling.
                    if (WorkCancelRequested()) {
                        stopped = true;
                        throw EKrStatementError(QStringLiteral("Przerwano."));
                    }
                    const qint64 n = file->Read(ABuffer, ASize);
                    // A negative count does not reduce the progress, but it is still returned
                    // unchanged, so the parser sees the result of the read.
                    done += std::max<qint64>(n, 0);
                    // For example 250,000 of 1,000,000 bytes gives 25. The cap keeps the figure at
                    // 100 if more bytes arrive than the size measured at the start.
                    const int percent = static_cast<int>(std::min<qint64>(100, done * 100 / size));
                    // Reports only when the whole percentage changes, not for each block. Starting
                    // from -1 lets 0% be reported too.
                    if (percent != shown) {
                        shown = percent;
                        AProgress(Format(QStringLiteral("Odczyt pliku %s: %d%%"), name, percent));
                    }
                    return n;
                });
            },
            Format(QStringLiteral("Odczyt pliku %s: %d%%"), name, 0), QStringLiteral("e-Sprawozdanie finansowe poprzedniego roku"), true);
    } catch (const Exception& e) {
        // A cancelled read is shown as ordinary information and a failed one as an error, hence
        // the negated flag.
        SetStatus(stopped ? QStringLiteral("Przerwano import danych porównawczych - nic nie zmieniono.") : e.Message(), !stopped);
        return false;
    }
    QString note;
    const TKrYear year = ChosenYear();
    // The file should end on the day before the year starts: a year from 1 January expects a file
    // up to 31 December. A mismatch only adds a note to the question and the final status. The
    // test is skipped when either date is unknown.
    if (year.Id != 0 && import.PeriodTo != 0 && import.PeriodTo != year.DateFrom - 1)
        note = Format(QStringLiteral(" Uwaga: plik dotyczy okresu do %s, a rok obrotowy zaczyna się %s."),
                      KrStPartsDate(import.PeriodTo), KrStPartsDate(year.DateFrom));
    if (!FConfirm
        || !FConfirm(Format(QStringLiteral("Przenieść kwoty roku bieżącego z pliku (%s, pozycji: %d) jako kwoty roku "
                                           "poprzedniego sprawozdania? Dotychczasowe kwoty roku poprzedniego zostaną zastąpione.%s"),
                            KrStatementStructureCaption(import.Structure), static_cast<int>(import.Items.size()), note)))
        return false;
    TKrStatementComparativeReport report;
    // The report is filled inside the action and read only if the action succeeded. The success
    // text is empty because the status is put together from the report below.
    if (!RunAction(
            [&] {
                report = TKrStatementXml::ApplyComparative(*FStatements, FStatement, import, CurrentUser());
                FXml.clear();
            },
            QString()))
        return false;
    QString status = Format(QStringLiteral("Dane porównawcze: przeniesiono kwoty %d pozycji"), report.Imported);
    // With 40 positions carried over and two without a counterpart, the status gives 40, then 2
    // with both names in brackets.
    if (!report.Unmatched.isEmpty())
        status += Format(QStringLiteral(", bez odpowiednika: %d (%s)"), static_cast<int>(report.Unmatched.size()),
                         report.Unmatched.join(QStringLiteral(", ")));
    status += u'.';
    for (const QString& w : report.Warnings)
        status += u' ' + w;
    // The note begins with its own space, so it can follow the warnings directly, and adds nothing
    // when it is empty.
    status += note;
    SetStatus(status);
    return true;
}

// Removes typed and imported previous-year figures alike, which is why it asks first. Without a
// confirmation function it does nothing.
bool TfrmKrStatement::ClearPrevious()
{
    if (!CanEditDraft())
        return false;
    if (!FConfirm || !FConfirm(QStringLiteral("Usunąć kwoty roku poprzedniego wpisane albo zaimportowane (zostaną kwoty z "
                                              "ksiąg poprzedniego roku albo 0)?")))
        return false;
    return RunAction(
        [&] {
            FStatements->ClearPreviousAmounts(FStatement.Id, CurrentUser());
            FXml.clear();
        },
        QStringLiteral("Usunięto kwoty roku poprzedniego wpisane albo zaimportowane."));
}
