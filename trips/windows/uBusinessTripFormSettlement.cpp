// The settlement tab of the trip window: the repository's calculation of the trip as last loaded, settle
// and reopen, and the trip's exchange rates.
#include "trips/windows/uBusinessTripForm.h"

#include "trips/windows/uBusinessTripItemForms.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"

#include <QLabel>
#include <QPushButton>

namespace {

QString Pln(Currency AAmount)
{
    return TripAmountText(AAmount, QString());
}

} // namespace

// The settlement lines are keyed by row number, while the rates carry their record id in hidden
// column 0, which EditRate and DeleteSelectedRate read. ShowSettlement writes all cells by column
// number, so the order of the columns here is binding.
void TfrmBusinessTrip::BuildSettlementTab(TLayoutGroup* ATabs)
{
    TLayoutGroup* tab = AddGroup(ATabs, QStringLiteral("Rozliczenie"));
    TLayoutGroup* row = AddPanel(tab, TLayoutDirection::Flow);
    FSettlementDate = AddDate(row, QStringLiteral("Dzień rozliczenia:"));
    FSettleButton = AddButton(row, QStringLiteral("Rozlicz"), TAppIcon::aiOk, [this] { Settle(); });
    FReopenButton = AddButton(row, QStringLiteral("Cofnij rozliczenie"), TAppIcon::aiCancel, [this] { Reopen(); });
    // The currency is passed empty, which leaves the choice to EditRate: the focused rate first,
    // then the first currency without a rate.
    FRateButton = AddButton(row, QStringLiteral("Kurs waluty..."), TAppIcon::aiExchangeRate, [this] { EditRate(QString()); });
    FDeleteRateButton = AddButton(row, QString::fromUtf8("Usuń kurs"), TAppIcon::aiDelete, [this] { DeleteSelectedRate(); });
    FSummary = AddSummaryLabel(row);

    FLineView = AddKeyedListGrid(this, tab, 180, QStringLiteral("Klucz"));
    AddGridColumn(FLineView, QStringLiteral("Pozycja"), TGridValueType::String, 300);
    TGridColumn* quantity = AddGridColumn(FLineView, QString::fromUtf8("Ilość"), TGridValueType::Float, 60);
    // Shows up to two decimals and none for whole numbers: 2.5 keeps its fraction and 3 is shown
    // as 3.
    SetColumnDisplayFormat(quantity, QStringLiteral(",0.##"));
    ExcludeFromAutoSummary(quantity);
    // Line amounts are in the line's own currency and are not summed; the zloty columns that
    // follow can be.
    ExcludeFromAutoSummary(AddGridAmountColumn(FLineView, QStringLiteral("Kwota"), 95));
    AddGridColumn(FLineView, QStringLiteral("Waluta"), TGridValueType::String, 55);
    SetColumnDisplayFormat(AddGridColumn(FLineView, QStringLiteral("Kurs"), TGridValueType::Float, 80), QStringLiteral(",0.0000##"));
    AddGridAmountColumn(FLineView, QString::fromUtf8("Kwota zł"), 95);
    AddGridAmountColumn(FLineView, QStringLiteral("Bez PIT i ZUS (zł)"), 105);
    AddGridAmountColumn(FLineView, QString::fromUtf8("Nadwyżka (zł)"), 95);
    AddGridAmountColumn(FLineView, QStringLiteral("Koszt podatkowy (zł)"), 110);

    TLayoutGroup* grids = AddPanel(tab, TLayoutDirection::Horizontal);
    FRateView = AddGrid(grids, 120);
    SetupReadOnlyGrid(FRateView);
    FRateView->setToolTip(QString::fromUtf8("Kursy walut delegacji: zaliczka - średni kurs NBP z dnia wypłaty zaliczki (§ 20), bez zaliczki - kurs "
                                            "NBP według ustawień firmy, kurs ręczny zastępuje oba."));
    AddGridColumn(FRateView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FRateView, QStringLiteral("Waluta"), TGridValueType::String, 55);
    SetColumnDisplayFormat(AddGridColumn(FRateView, QStringLiteral("Kurs"), TGridValueType::Float, 85), QStringLiteral(",0.0000##"));
    AddGridDateColumn(FRateView, QStringLiteral("Dzień kursu"), 90);
    AddGridColumn(FRateView, QStringLiteral("Tabela"), TGridValueType::String, 110);
    AddGridColumn(FRateView, QString::fromUtf8("Źródło"), TGridValueType::String, 90);
    BindGridActions(FRateView, {[this] { GridDblClick(FRateView); }, {}, {}});
    FWarningView = AddGrid(grids, 120);
    SetupReadOnlyGrid(FWarningView);
    FWarningView->setToolTip(QStringLiteral("Uwagi wyliczenia (limity, kursy, termin rozliczenia)."));
    SetupNotesGrid(FWarningView, 80);
}

// Only displays what FSettlement and FTrip already hold and calculates nothing, so it has to run
// after the trip has been loaded.
void TfrmBusinessTrip::ShowSettlement()
{
    const TTripSettlementLines& lines = FSettlement.Lines;
    FLineView->BeginUpdate();
    SetGridRowCount(FLineView, static_cast<int>(lines.size()));
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const TTripSettlementLine& l = lines[i];
        SetGridValue(FLineView, i, 0, i + 1);
        SetGridValue(FLineView, i, 1, l.Description);
        SetGridValue(FLineView, i, 2, l.Quantity.ToDouble());
        SetGridValue(FLineView, i, 3, QVariant::fromValue(l.Amount));
        SetGridValue(FLineView, i, 4, l.Currency);
        // HasRate decides and not the value of the rate, so a line without a rate shows an empty
        // cell and no misleading number.
        SetGridValue(FLineView, i, 5, l.HasRate ? QVariant(l.Rate) : QVariant());
        SetGridValue(FLineView, i, 6, QVariant::fromValue(l.AmountPln));
        SetGridValue(FLineView, i, 7, QVariant::fromValue(l.ExemptPln));
        SetGridValue(FLineView, i, 8, QVariant::fromValue(l.ExcessPln));
        SetGridValue(FLineView, i, 9, QVariant::fromValue(l.TaxCostPln));
    }
    FLineView->EndUpdate();

    FRateView->BeginUpdate();
    SetGridRowCount(FRateView, static_cast<int>(FTrip.Rates.size()));
    for (int i = 0; i < static_cast<int>(FTrip.Rates.size()); ++i) {
        const TTripCurrencyRate& r = FTrip.Rates[i];
        SetGridValue(FRateView, i, 0, r.Id);
        SetGridValue(FRateView, i, 1, r.Currency);
        SetGridValue(FRateView, i, 2, r.Rate);
        SetGridDate(FRateView, i, 3, r.RateDate);
        SetGridValue(FRateView, i, 4, r.Table);
        SetGridValue(FRateView, i, 5, TripRateSourceCaption(r.Source));
    }
    FRateView->EndUpdate();

    // The notes grid takes a kind for each note, so this list is built to the same length as the
    // warnings.
    QStringList kinds;
    for (int i = 0; i < FSettlement.Warnings.size(); ++i)
        kinds << QStringLiteral("Uwaga");
    FillNotesGrid(FWarningView, kinds, FSettlement.Warnings);

    const TTripTotals& t = FSettlement.Totals;
    // The summary grows by parts: the balance for everybody, then the tax cost for an owner or
    // cooperating person or the exempt amount for others, then the payroll month and the missing
    // rates when they apply.
    QString text = Format(QString::fromUtf8("Należność %s, zaliczki %s - %s"), Pln(t.TotalPln), Pln(t.AdvancesPln), FSettlement.BalanceText());
    text += IsOwnerOrCooperating(FTrip.PersonKind) ? Format(QStringLiteral("; koszt podatkowy %s"), Pln(t.TaxCostPln))
                                                   : Format(QStringLiteral("; bez PIT i ZUS %s"), Pln(t.ExemptPln));
    if (FTrip.UsesPayroll() && !FTrip.PayrollPeriodText().isEmpty())
        text += QString::fromUtf8(" (lista płac ") + FTrip.PayrollPeriodText() + u')';
    // Incomplete totals are marked with the currencies that have no rate, so that the sums before
    // them are not read as final.
    if (!t.Complete)
        text += QStringLiteral(" (brak kursu: ") + FSettlement.MissingRates.join(QStringLiteral(", ")) + u')';
    SetPlainLabelText(FSummary, text);
    FSummary->setToolTip(text);
}

// Settles for the day in the date field, with its time cut off. It catches the error itself
// because, unlike the deletions, a refused attempt also reloads the trip before the message is
// shown.
bool TfrmBusinessTrip::Settle()
{
    if (!ItemsAvailable())
        return false;
    const TDateTime day = DateOf(ReadEditDate(FSettlementDate));
    // Set before the attempt, so the trip counts as changed whether the call returns or throws.
    FChanged = true;
    try {
        FRepository->Settle(FTrip.Id, day, FUser);
    } catch (const EBusinessTripError& e) {
        // The text is kept in a local and set after LoadTrip, so that it is the last status
        // written. Exceptions of other types are not caught here.
        const QString message = e.Message();
        FChanged = true;
        LoadTrip(FTrip.Id);
        SetStatus(message, true);
        return false;
    }
    SetStatus(QString());
    LoadTrip(FTrip.Id);
    // The number and balance are read after the reload, so the message describes the settled trip
    // and not the state before it.
    SetStatus(Format(QStringLiteral("Rozliczono delegację %s: %s."), FTrip.NumberText(), FSettlement.BalanceText()));
    return true;
}

// Does nothing unless the trip is in the settled state, so a trip in another state never reaches
// the repository.
bool TfrmBusinessTrip::Reopen()
{
    if (!FCanEdit || FTrip.State != tsSettled)
        return false;
    if (!Guarded([&] { FRepository->Reopen(FTrip.Id, FUser); }))
        return false;
    ItemChanged(Format(QString::fromUtf8("Cofnięto rozliczenie delegacji %s."), FTrip.NumberText()));
    return true;
}

// Picks what to edit in a fixed order: the rate of a named currency, then the focused rate, then a
// new rate for the first currency that lacks one. If none applies, the dialog opens with the
// currency empty.
bool TfrmBusinessTrip::EditRate(const QString& ACurrency)
{
    if (!ItemsAvailable())
        return false;
    TTripCurrencyRate rate;
    rate.TripId = FTrip.Id;
    int index = -1;
    if (!ACurrency.trimmed().isEmpty())
        index = TTripCurrencyRateArrayHelper::IndexOfCurrency(FTrip.Rates, ACurrency.trimmed());
    else if (const int id = FocusedGridInt(FRateView, 0); id != 0)
        index = TTripCurrencyRateArrayHelper::IndexOfId(FTrip.Rates, id);
    // An existing rate is copied whole, including its id. Called with EUR while EUR has no rate,
    // the method keeps the new record and only fills in the currency.
    if (index >= 0)
        rate = FTrip.Rates[index];
    else if (!ACurrency.isEmpty())
        rate.Currency = ACurrency;
    else if (!FSettlement.MissingRates.isEmpty())
        rate.Currency = FSettlement.MissingRates.first();
    // A rate without a day takes the day from the settlement date field; an existing day is left
    // alone.
    if (rate.RateDate == 0)
        rate.RateDate = DateOf(ReadEditDate(FSettlementDate));
    if (!RateEditor(rate))
        return false;
    ItemChanged(Format(QStringLiteral("Zapisano kurs %s."), rate.Currency));
    return true;
}

bool TfrmBusinessTrip::DeleteSelectedRate()
{
    if (!FCanEdit)
        return false;
    const qint32 id = FocusedGridInt(FRateView, 0);
    // Id 0 stands for no focused row and skips the search, so the range check below covers both no
    // row and an unknown id.
    const int index = id == 0 ? -1 : TTripCurrencyRateArrayHelper::IndexOfId(FTrip.Rates, id);
    if (index < 0)
        return false;
    const TTripCurrencyRate rate = FTrip.Rates[index];
    if (!Confirm(Format(QString::fromUtf8("Usunąć kurs %s? Przy rozliczeniu program pobierze go ponownie (zaliczka / NBP)."), rate.Currency)))
        return false;
    if (!Guarded([&] { FRepository->DeleteRate(rate.Id, FUser); }))
        return false;
    ItemChanged(Format(QString::fromUtf8("Usunięto kurs %s."), rate.Currency));
    return true;
}
