/*
 * Shows the year-end currency valuation of a company for a chosen fiscal year, with a second tab
 * for the exchange differences that count for income tax. Choosing a year runs LoadData, which
 * takes the saved valuation or, when there is none and rates are available, a fresh preview.
 * FValuation and FSaved then feed the grid, the summary and the button states, so those are
 * refreshed whenever either field changes. Posting and reversing ask for confirmation, call the
 * repository and reload, so the window shows what was stored.
 */
#include "ledger/windows/uKrFxValuationForm.h"

#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

// The values are column positions, so their order must match the AddGridColumn calls in the
// constructor. For example kfcRate is 9 and the rate is the tenth column added to FView. A column
// inserted in one place only would shift the values after it under the wrong headings.
enum { kfcKey, kfcKind, kfcAccount, kfcAccountName, kfcDocument, kfcSide, kfcCurrency, kfcCurrencyAmount, kfcBookValue, kfcRate,
       kfcRateDate, kfcTable, kfcValued, kfcDifference };
// The same rule holds for the seven columns of FTaxView, where kxcGain is 5 and kxcLoss is 6.
enum { kxcKey, kxcKind, kxcPostingDate, kxcDocument, kxcDescription, kxcGain, kxcLoss };

// An empty QVariant gives a blank cell, which keeps "no amount" distinct from a real 0.00.
QVariant KrFxCell(Currency AValue, bool AShow) { return AShow ? QVariant::fromValue(AValue) : QVariant(); }

} // namespace

// Builds the controls first and loads data last, because LoadData writes to both grids, both
// summary labels and the three action buttons. ARates may be null, in which case the window still
// opens but only for viewing.
TfrmKrFxValuation::TfrmKrFxValuation(QWidget* AOwner, TKrFxValuationRepository* ARepository, const TCompany& ACompany,
                                     const TKrSettlementAccess& AAccess, std::shared_ptr<IKrRateSource> ARates, qint32 AYearId)
    : TAppCodeForm(AOwner, QStringLiteral("Wycena walut na dzień bilansowy"),
                   Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess), FRates(std::move(ARates)),
      FCanEdit(AAccess.CanPostDocuments())
{
    // Checked before the first use of the repository, which is the reading of the years just
    // below.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Wycena walut wymaga repozytorium wyceny."));
    FConfirm = [](const QString& AMessage) { return ::Confirm(AMessage, QStringLiteral("Wycena walut"), true); };

    resize(1180, 620);
    // The combo captions are made from this same list, so a combo index is also an index into
    // FYears. LoadData does not read the years again, so the list stays as it was when the window
    // opened.
    FYears = FRepository->Settlements().Journals().Core().GetYears(FCompany.Id);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Horizontal);
    FYearCombo = AddCombo(top, QStringLiteral("Rok:"), KrYearCaptions(FYears), 110);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Horizontal);
    FPreviewButton = AddButton(tools, QStringLiteral("Przelicz"), TAppIcon::aiExchangeRate, [this] { PreviewValuation(); });
    FExecuteButton = AddButton(tools, QStringLiteral("Zaksięguj wycenę"), TAppIcon::aiOk, [this] { ExecuteValuation(); });
    FReverseButton = AddButton(tools, QStringLiteral("Odwróć w następnym roku"), TAppIcon::aiNext, [this] { ReverseValuation(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(); });
    FSummary = AddSummaryLabel(Body());
    FSummary->setWordWrap(true);

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    FView = AddGrid(AddGroup(tabs, QStringLiteral("Wycena")), 300);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Klucz"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Konto"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Nazwa konta"), TGridValueType::String, 170);
    AddGridColumn(FView, QStringLiteral("Dokument"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Strona"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 55);
    // The rows may be in different currencies, so a column total would be meaningless: 100 EUR and
    // 100 USD do not add up to 200 of anything. The book value and the columns after it that hold
    // amounts can be totalled.
    ExcludeFromAutoSummary(AddGridAmountColumn(FView, QStringLiteral("Saldo w walucie"), 115));
    AddGridAmountColumn(FView, QStringLiteral("Wartość w księgach"), 125);
    TGridColumn* rate = AddGridColumn(FView, QStringLiteral("Kurs NBP"), TGridValueType::Float, 80);
    // At least four decimals and at most eight, so 4.3 is shown with four places and a longer rate
    // keeps its extra digits.
    rate->SetDisplayFormat(QStringLiteral(",0.0000####"));
    rate->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddGridDateColumn(FView, QStringLiteral("Data kursu"), 85);
    AddGridColumn(FView, QStringLiteral("Tabela"), TGridValueType::String, 90);
    AddGridAmountColumn(FView, QStringLiteral("Wartość z wyceny"), 120);
    AddGridAmountColumn(FView, QStringLiteral("Różnica"), 100);

    TLayoutGroup* taxTab = AddGroup(tabs, QStringLiteral("Różnice dla CIT"));
    FTaxSummary = AddSummaryLabel(taxTab);
    FTaxSummary->setWordWrap(true);
    FTaxView = AddGrid(taxTab, 300);
    SetupReadOnlyGrid(FTaxView);
    AddGridColumn(FTaxView, QStringLiteral("Klucz"), TGridValueType::Integer, 0, true);
    AddGridColumn(FTaxView, QStringLiteral("Rodzaj"), TGridValueType::String, 120);
    AddGridDateColumn(FTaxView, QStringLiteral("Data księgowania"), 115);
    AddGridColumn(FTaxView, QStringLiteral("Dokument"), TGridValueType::String, 120);
    AddGridColumn(FTaxView, QStringLiteral("Opis"), TGridValueType::String, 360);
    AddGridAmountColumn(FTaxView, QStringLiteral("Dodatnie"), 100);
    AddGridAmountColumn(FTaxView, QStringLiteral("Ujemne"), 100);
    // Created after both grids because it takes their pointers; one search box serves the two
    // tabs.
    FSearch = new TAppGridSearch(this, top, {FView, FTaxView}, 200);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The index is set before the signal is connected. In the other order a change of index would
    // already run LoadData, and the explicit call below would load the same year a second time.
    FYearCombo->setCurrentIndex(DefaultYearIndex(FYears, AYearId));
    connect(FYearCombo, &QComboBox::currentIndexChanged, this, [this] { LoadData(); });
    LoadData();
    // Lack of the right is reported ahead of lack of rates, so a user with neither sees only the
    // first message.
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - dokumenty wyceny wymagają prawa „Księgi rachunkowe - dokumenty księgowe”."));
    else if (!FRates)
        SetStatus(QStringLiteral("Brak kursów NBP w programie - wycenę można tylko przeglądać."));
}

// Runs the window modally on the stack: exec returns once it is closed and the form is then
// destroyed. The repository is borrowed and must stay valid throughout, while the rate source is
// shared and kept alive by the form.
void TfrmKrFxValuation::Execute(TKrFxValuationRepository* ARepository, const TCompany& ACompany,
                                const TKrSettlementAccess& AAccess, std::shared_ptr<IKrRateSource> ARates, qint32 AYearId)
{
    EnsureAppTheme();
    TfrmKrFxValuation form(nullptr, ARepository, ACompany, AAccess, std::move(ARates), AYearId);
    form.exec();
}

QWidget* TfrmKrFxValuation::InitialFocus() { return FView->Table(); }

TKrYear TfrmKrFxValuation::ChosenYear() const { return KrChosenYear(FYears, FYearCombo); }

// The balance day is the last day of the chosen year, so a year ending on 31 December 2024 gives
// that date in the program's short format. The summary and both confirmation questions use this
// text.
QString TfrmKrFxValuation::BalanceDayText() const
{
    return FormatDateTime(DefaultFormatSettings().ShortDateFormat, ChosenYear().DateTo);
}

// Changing the index fires the combo's signal, and that loads the year. An unknown id leaves the
// selection alone, and selecting the year already shown causes no reload.
void TfrmKrFxValuation::SelectYear(qint32 AYearId)
{
    for (int i = 0; i < FYears.size(); ++i)
        if (FYears[i].Id == AYearId)
            FYearCombo->setCurrentIndex(i);
}

// Both results are cleared first, so figures of the previously chosen year cannot remain when the
// new one has no valuation or no year is chosen at all.
void TfrmKrFxValuation::LoadData()
{
    FValuation = TKrFxValuation{};
    FTaxReport = TKrFxTaxReport{};
    FSaved = false;
    const TKrYear year = ChosenYear();
    if (year.Id != 0) {
        // A saved valuation takes precedence, and rates are consulted only when none is found.
        // Without a rate source an unsaved year simply shows an empty grid.
        FSaved = FRepository->Find(year.Id, FValuation);
        if (!FSaved && FRates) {
            try {
                FValuation = FRepository->Preview(year.Id, FRates.get());
            } catch (const std::exception& e) {
                // Errors that HandleKrError does not accept are rethrown unchanged. After an
                // accepted one the valuation is emptied and loading goes on, so the tax tab is
                // still filled.
                if (!HandleKrError(this, e))
                    throw;
                FValuation = TKrFxValuation{};
            }
        }
        FTaxReport = FRepository->GetTaxReport(year.Id);
    }
    FillValuation();
    FTaxView->BeginUpdate();
    SetGridRowCount(FTaxView, static_cast<int>(FTaxReport.Rows.size()));
    for (int i = 0; i < FTaxReport.Rows.size(); ++i) {
        const TKrFxTaxRow& r = FTaxReport.Rows[i];
        SetGridValue(FTaxView, i, kxcKey, i + 1);
        SetGridValue(FTaxView, i, kxcKind, KrFxTaxRowKindCaption(r.Kind));
        SetGridDate(FTaxView, i, kxcPostingDate, r.PostingDate);
        SetGridValue(FTaxView, i, kxcDocument, r.DocumentNumber);
        SetGridValue(FTaxView, i, kxcDescription, r.Description);
        // Zero amounts are left blank, so a row with a gain of 12.50 and no loss shows a figure in
        // the gain column only.
        SetGridValue(FTaxView, i, kxcGain, KrFxCell(r.Gain, r.Gain != Currency()));
        SetGridValue(FTaxView, i, kxcLoss, KrFxCell(r.Loss, r.Loss != Currency()));
    }
    FTaxView->EndUpdate();
    QString tax = Format(QStringLiteral("Metoda: %s. Przychód podatkowy: %s, koszt podatkowy: %s"),
                         KrFxTaxMethodCaption(FTaxReport.Method), FormatKrAmount(FTaxReport.TaxRevenue()),
                         FormatKrAmount(FTaxReport.TaxCost()));
    // The correction is mentioned only when it is not zero. The closing full stop is added
    // afterwards so that both forms of the sentence end the same way.
    if (FTaxReport.ResultCorrection() != Currency())
        tax += Format(QStringLiteral(", korekta wyniku (różnice z wyceny): %s"), FormatKrAmount(FTaxReport.ResultCorrection()));
    tax += QLatin1Char('.');
    FTaxSummary->setText(tax);
    FTaxSummary->setToolTip(tax);
    UpdateSummary();
    UpdateButtons();
}

// Redraws the whole valuation grid from FValuation. It is shared by LoadData and PreviewValuation,
// and leaves the summary and the buttons to the caller.
void TfrmKrFxValuation::FillValuation()
{
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FValuation.Lines.size()));
    for (int i = 0; i < FValuation.Lines.size(); ++i) {
        const TKrFxValuationLine& l = FValuation.Lines[i];
        // A line without a rate keeps its currency balance and book value, but the rate, the
        // valued amount and the difference stay blank, so that it does not look as if it had been
        // valued at zero.
        const bool rated = l.Rate > 0;
        SetGridValue(FView, i, kfcKey, i + 1);
        SetGridValue(FView, i, kfcKind, KrFxValuationKindCaption(l.Kind));
        SetGridValue(FView, i, kfcAccount, l.AccountNumber);
        SetGridValue(FView, i, kfcAccountName, l.AccountName);
        SetGridValue(FView, i, kfcDocument, l.DocumentNumber);
        SetGridValue(FView, i, kfcSide, KrSideCaption(l.Side));
        SetGridValue(FView, i, kfcCurrency, l.CurrencyCode);
        SetGridValue(FView, i, kfcCurrencyAmount, QVariant::fromValue(l.CurrencyAmount));
        SetGridValue(FView, i, kfcBookValue, QVariant::fromValue(l.BookValue));
        SetGridValue(FView, i, kfcRate, rated ? QVariant(l.Rate) : QVariant());
        SetGridDate(FView, i, kfcRateDate, l.RateDate);
        SetGridValue(FView, i, kfcTable, l.RateTable);
        SetGridValue(FView, i, kfcValued, KrFxCell(l.ValuedAmount, rated));
        SetGridValue(FView, i, kfcDifference, KrFxCell(l.Difference(), rated));
    }
    FView->EndUpdate();
}

// Builds the text from pieces that each end with a full stop and a space, so the next can be
// appended directly. A saved valuation with document 12, no reversal and three lines reads:
// balance day, "Wycena zapisana, dokument 12. ", then "Pozycji: 3" with the totals.
void TfrmKrFxValuation::UpdateSummary()
{
    QString summary;
    if (ChosenYear().Id == 0) {
        summary = QStringLiteral("Brak roku obrotowego.");
    } else {
        TKrJournalRepository& journals = FRepository->Settlements().Journals();
        summary = Format(QStringLiteral("Dzień bilansowy %s. "), BalanceDayText());
        if (FSaved) {
            summary += QStringLiteral("Wycena zapisana");
            // Document id 0 means the valuation was saved without a posting, so no number is
            // looked up.
            summary += FValuation.DocumentId != 0
                           ? QStringLiteral(", dokument ") + journals.DocumentNumber(FValuation.DocumentId)
                           : QStringLiteral(" bez dokumentu");
            if (FValuation.ReversalDocumentId != 0)
                summary += QStringLiteral(", odwrócenie ") +
                           journals.DocumentNumber(FValuation.ReversalDocumentId);
            summary += QStringLiteral(". ");
        } else if (!FValuation.Lines.isEmpty()) {
            // The preview note needs at least one line; for an empty unsaved valuation the text
            // goes from the balance day to any missing rates and the zero count.
            summary += QStringLiteral("Podgląd - wycena nie jest zaksięgowana. ");
        }
        if (!FValuation.MissingRates.isEmpty())
            summary += QStringLiteral("Brak kursu: ") + FValuation.MissingRates + QStringLiteral(". ");
        // The cast matters because %d expects an int, while the size of a Qt list can be a wider
        // type.
        summary += Format(QStringLiteral("Pozycji: %d, różnice dodatnie: %s, ujemne: %s."), static_cast<int>(FValuation.Lines.size()),
                          FormatKrAmount(FValuation.TotalGain()), FormatKrAmount(FValuation.TotalLoss()));
    }
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
}

// Must run after FValuation or FSaved changes. In an open year with rates, edit rights and only a
// preview, posting is enabled and reversing is not, because FSaved is false. Reversing does not
// depend on the rate source, since Reverse is not given one.
void TfrmKrFxValuation::UpdateButtons()
{
    const TKrYear year = ChosenYear();
    FPreviewButton->setEnabled(year.Id != 0 && FRates);
    FExecuteButton->setEnabled(year.Id != 0 && !year.IsClosed() && FCanEdit && FRates && FValuation.ReversalDocumentId == 0);
    FReverseButton->setEnabled(FCanEdit && FSaved && FValuation.DocumentId != 0 && FValuation.ReversalDocumentId == 0);
}

// Recalculates on demand even when a saved valuation is on screen. The tax tab is not touched, and
// LoadData brings the saved valuation back.
bool TfrmKrFxValuation::PreviewValuation()
{
    const TKrYear year = ChosenYear();
    if (year.Id == 0 || !FRates)
        return false;
    try {
        FValuation = FRepository->Preview(year.Id, FRates.get());
    } catch (const std::exception& e) {
        // If Preview throws, the assignment has not happened, so the earlier valuation, its FSaved
        // flag and the grid stay consistent with each other.
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    // What is on screen is now a calculation, not the stored valuation, so the summary calls it a
    // preview and reversing is switched off.
    FSaved = false;
    FillValuation();
    UpdateSummary();
    UpdateButtons();
    if (!FValuation.MissingRates.isEmpty())
        SetStatus(QStringLiteral("Brak kursu NBP dla walut: ") + FValuation.MissingRates + QLatin1Char('.'), true);
    else
        SetStatus(QStringLiteral("Przeliczono wycenę według kursów NBP z dnia bilansowego."));
    return true;
}

// Returns true only after the repository has finished and the window has reloaded. A missing
// right, year or rate source, a refusal, or an error accepted by HandleKrError gives false.
bool TfrmKrFxValuation::ExecuteValuation()
{
    const TKrYear year = ChosenYear();
    if (!FCanEdit || year.Id == 0 || !FRates)
        return false;
    if (!FConfirm(Format(QStringLiteral("Zaksięgować wycenę walut na dzień %s? Różnice kursowe trafią do dokumentu PK w buforze "
                                        "(poprzedni dokument wyceny w buforze zostanie zastąpiony)."),
                         BalanceDayText())))
        return false;
    try {
        FValuation = FRepository->Execute(year.Id, FRates.get(), FAccess.UserName);
        FSaved = true;
    } catch (const std::exception& e) {
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    // Reads the stored valuation back and also refreshes the tax tab, which the result of Execute
    // alone would not do. The status below therefore uses the reloaded FValuation, and comes last
    // so that it describes the finished state.
    LoadData();
    if (FValuation.DocumentId != 0)
        SetStatus(Format(QStringLiteral("Zaksięgowano wycenę - dokument %s w buforze; sprawdź i zatwierdź."),
                         FRepository->Settlements().Journals().DocumentNumber(FValuation.DocumentId)));
    else
        SetStatus(QStringLiteral("Zapisano wycenę - bez różnic kursowych."));
    return true;
}

// Follows the same steps as ExecuteValuation but needs no rates, because it undoes amounts already
// posted.
bool TfrmKrFxValuation::ReverseValuation()
{
    const TKrYear year = ChosenYear();
    if (!FCanEdit || year.Id == 0)
        return false;
    if (!FConfirm(Format(QStringLiteral("Odwrócić wycenę z dnia %s dokumentem w pierwszym dniu następnego roku?"), BalanceDayText())))
        return false;
    // Kept in a local variable because LoadData replaces FValuation, and the status message still
    // needs the number of the new document.
    TKrDocument reversal;
    try {
        reversal = FRepository->Reverse(year.Id, FAccess.UserName);
    } catch (const std::exception& e) {
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    LoadData();
    SetStatus(Format(QStringLiteral("Utworzono dokument odwrócenia wyceny %s w buforze (rok następny) - sprawdź i zatwierdź."),
                     reversal.Number));
    return true;
}
