/*
 * Shows exchange rates for one year and, optionally, one currency, and lets a user with the right
 * to edit download, enter, change and delete them. Storage and rules belong to the service passed
 * to Initialize; the window turns fields into calls and results or exceptions into status text.
 * FRates mirrors the grid row for row, FEditId tells a new manual rate (0) from a changed one, and
 * FLoading keeps filter refills from triggering loads. After a change the currency list or the
 * grid is reloaded, and UpdateButtons brings the controls into line with the right, the service
 * and the focused row.
 */
#include "refdata/windows/uExchangeRatesForm.h"

#include "db/uAppDateText.h"
#include "db/windows/uDbFormWork.h"
#include "platform/net/NetError.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "refdata/windows/uWindowWork.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// This entry sits at position 0 of the currency list. SelectedCurrency recognises it by position,
// not by text, and reports it as an empty code, meaning no filter.
const QString AllCurrencies = QStringLiteral("Wszystkie waluty");

// A day of 0 stands for "no date" and becomes an invalid QDate, which leaves the field empty.
// RatesFormDay makes the opposite conversion.
QDate RatesFormDate(TDateTime ADay) { return ADay > 0 ? ToQDate(ADay) : QDate(); }

// The fields of a tab stay together at its top; the free height goes below them.
void FillRestOfTab(TLayoutGroup* ATab)
{
    // An empty widget that may grow, with a stretch of 1, takes up the spare height so the fields
    // above it keep theirs.
    auto* rest = new QWidget(ATab);
    rest->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    ATab->AddItem(rest, QString(), TLayoutAlign::Client);
    ATab->SetItemStretch(rest, 1);
}

TDateTime RatesFormDay(const TDateEdit* AEdit) { return AEdit->IsEmpty() ? 0 : DateTimeFromQDate(AEdit->Date()); }

} // namespace

// Builds the controls first, then connects them and fills them with starting values. No service is
// set yet, so the years and dates come from the computer's clock until Initialize replaces them.
// UpdateButtons stays last because it touches controls from both halves of the window.
TfrmExchangeRates::TfrmExchangeRates(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Kursy walut"))
{
    EnsureAppTheme();
    TLayoutGroup* columns = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* list = AddGroup(columns, QStringLiteral("Kursy walut"));
    TLayoutGroup* filter = AddPanel(list, TLayoutDirection::Horizontal);
    cbYear = AddCombo(filter, QStringLiteral("Rok"), {}, 80);
    cbCurrency = AddCombo(filter, QStringLiteral("Waluta"), {}, 140);
    cbCurrency->setMaxVisibleItems(20);
    btnDownload = AddButton(filter, QStringLiteral("Pobierz z NBP"), TAppIcon::aiDownload, [this] { DownloadRates(); });
    btnDelete = AddButton(filter, QStringLiteral("Usuń kurs"), TAppIcon::aiDelete, [this] { DeleteSelectedRate(); });
    tvRates = AddGrid(list, 360);
    FGridSearch = new TAppGridSearch(this, filter, {tvRates}, 160);
    tvRates->SetEmptyText(QStringLiteral("Brak kursów walut w wybranym okresie."));
    SetupFittedGrid(tvRates);
    AddGridDateColumn(tvRates, QStringLiteral("Dzień kursu"), 90);
    AddGridColumn(tvRates, QStringLiteral("Waluta"), TGridValueType::String, 60);
    TGridColumn* rate = AddGridColumn(tvRates, QStringLiteral("Kurs"), TGridValueType::Float, 100);
    // At least four and at most eight decimals: 3.99 is shown as 3.9900 with the local separator,
    // while a longer rate keeps its further digits.
    SetColumnDisplayFormat(rate, QStringLiteral("0.0000####"));
    rate->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddGridColumn(tvRates, QStringLiteral("Tabela NBP"), TGridValueType::String, 120);
    AddGridColumn(tvRates, QStringLiteral("Źródło"), TGridValueType::String, 70);
    AddGridColumn(tvRates, QStringLiteral("Wpisał"), TGridValueType::String, 100);
    tvRates->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    // Mouse events of a table view go to its viewport, so the filter for double-clicks has to be
    // installed there and not on the table.
    tvRates->Table()->viewport()->installEventFilter(this);

    TLayoutGroup* tabs = AddGroup(columns, QString(), TLayoutDirection::Tabbed);
    // Both tab captions stay whole at every scale: the tabs take the width they need.
    if (auto* tabWidget = qobject_cast<QTabWidget*>(tabs->Content()))
        tabWidget->setUsesScrollButtons(false);
    TLayoutGroup* manual = AddGroup(tabs, QStringLiteral("Kurs wpisany ręcznie"));
    edManualCurrency = AddText(manual, QStringLiteral("Waluta"), 3, 80);
    edManualDate = AddDate(manual, QStringLiteral("Dzień kursu"));
    edManualRate = AddText(manual, QStringLiteral("Kurs (PLN)"), 20, 140);
    edManualTable = AddText(manual, QStringLiteral("Numer tabeli"), 20, 160);
    TLayoutGroup* manualButtons = AddPanel(manual, TLayoutDirection::Horizontal);
    btnNewRate = AddButton(manualButtons, QStringLiteral("Nowy kurs"), TAppIcon::aiAdd, [this] {
        NewManualRate();
        SetStatus(QString(), false);
    });
    btnSaveRate = AddButton(manualButtons, QStringLiteral("Zapisz zmianę"), TAppIcon::aiSave, [this] { SaveManualRate(); });
    btnSaveRate->setText(QStringLiteral("Zapisz kurs"));
    FillRestOfTab(manual);
    TLayoutGroup* lookup = AddGroup(tabs, QStringLiteral("Kurs dnia poprzedniego"));
    edLookupCurrency = AddText(lookup, QStringLiteral("Waluta"), 3, 80);
    edLookupDate = AddDate(lookup, QStringLiteral("Dzień zdarzenia"));
    btnLookup = AddButton(lookup, QStringLiteral("Ustal kurs"), TAppIcon::aiSearch, [this] {
        LookupPreviousDayRate(edLookupCurrency->text(), RatesFormDay(edLookupDate));
    });
    lblLookupResult = AddLabel(lookup, QString());
    lblLookupResult->setWordWrap(true);
    lblLookupResult->setMinimumWidth(260);
    FillRestOfTab(lookup);
    for (QLineEdit* code : {edManualCurrency, edLookupCurrency}) {
        code->setToolTip(QStringLiteral("Kod waluty ISO 4217, np. EUR"));
        // textEdited is not emitted by setText, so the handler does not call itself. setText moves
        // the cursor to the end, so the position is put back; otherwise typing in the middle of a
        // code would continue at its end.
        connect(code, &QLineEdit::textEdited, code, [code](const QString& AText) {
            const int pos = code->cursorPosition();
            code->setText(AText.toUpper());
            code->setCursorPosition(pos);
        });
    }
    edManualDate->setToolTip(QStringLiteral("Dzień tabeli NBP, z której pochodzi kurs"));
    edManualRate->setToolTip(QStringLiteral("Kurs średni za 1 jednostkę waluty, np. 4,2512"));
    edLookupDate->setToolTip(QStringLiteral("Dzień zdarzenia (np. data wystawienia faktury lub poniesienia kosztu)"));
    StatusLabel()->setWordWrap(true);
    btnClose = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);

    // The default asks in a dialog. The function can be replaced from outside, so deleting can be
    // driven without a modal window.
    FConfirm = [](const QString& AText) { return ::Confirm(AText, QString(), false); };
    connect(cbYear, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            LoadRates(0);
    });
    connect(cbCurrency, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            LoadRates(0);
    });
    // Status colours are set on the label when the text is shown, so a theme change has to show
    // the same text again with its remembered error flag.
    AddThemeListener(this, [this] { SetStatus(StatusText(), FStatusIsError); });
    FillYears();
    edManualDate->SetDate(QDate::currentDate());
    edLookupDate->SetDate(QDate::currentDate());
    resize(1040, 620);
    setMinimumSize(900, 520);
    UpdateButtons();
}

// The listener captured this, so it must be gone before the window is, or a later theme change
// would call into a destroyed object.
TfrmExchangeRates::~TfrmExchangeRates() { RemoveThemeListener(this); }

// Runs the window modally and returns when it closes. The service is borrowed and has to live
// until then.
void TfrmExchangeRates::Execute(TExchangeRateService* AService, bool ACanEdit)
{
    TfrmExchangeRates form;
    form.Initialize(AService, ACanEdit);
    form.exec();
}

// Accepts what a Polish user types: spaces and non-breaking spaces are dropped and a comma becomes
// a dot, so "1 234,50" gives 1234.5, while "1.234,50" ends up with two dots and is refused. AValue
// is 0 after a refusal. Only the form of the number is judged here, not its sign or size.
bool TfrmExchangeRates::TryParseRate(const QString& AText, double& AValue)
{
    QString s = AText.trimmed();
    s.remove(QChar(0x0020));
    s.remove(QChar(0x00A0));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    AValue = 0;
    if (s.isEmpty())
        return false;
    double value = 0;
    if (!TryStrToFloat(s, value, TFormatSettings::Invariant()))
        return false;
    AValue = value;
    return true;
}

// The service has its own clock, and it decides what today is for the whole window. The computer's
// date is the fallback while there is no service.
TDateTime TfrmExchangeRates::Today() const { return FService ? FService->Today() : Date(); }

void TfrmExchangeRates::Initialize(TExchangeRateService* AService, bool ACanEdit)
{
    // The service goes in first, since the years, the default dates and the lists below are
    // derived from it. Passing null is allowed and leaves an empty window with its editing and
    // lookup controls disabled.
    FService = AService;
    FCanEdit = ACanEdit;
    SetTitle(QStringLiteral("Kursy walut"),
             AService ? QStringLiteral("Kursy średnie z tabeli A NBP, pobierane z serwisu NBP, oraz kursy wpisane ręcznie.") : QString());
    FillYears();
    edLookupDate->SetDate(RatesFormDate(Today()));
    FillCurrencies();
    NewManualRate();
    LoadRates(0);
    if (AService && !ACanEdit)
        SetStatus(QStringLiteral("Brak uprawnień do zmian kursów walut - tylko podgląd."), false);
}

void TfrmExchangeRates::FillYears()
{
    int year = 0, month = 0, day = 0;
    DecodeDate(Today(), year, month, day);
    // Clearing and refilling the combo changes its current index, and without the flag each change
    // would start a load.
    FLoading = true;
    cbYear->clear();
    // Eleven years, newest first: 2025 down to 2015 when today is in 2025. SetFilter adds an older
    // year when one is needed.
    for (int y = year; y >= year - 10; --y)
        cbYear->addItem(QString::number(y));
    cbYear->setCurrentIndex(0);
    FLoading = false;
}

void TfrmExchangeRates::FillCurrencies()
{
    // The chosen code is read before the list is cleared and found again by text, because its
    // position can shift when a new currency appears.
    const QString previous = SelectedCurrency();
    FLoading = true;
    cbCurrency->clear();
    cbCurrency->addItem(AllCurrencies);
    if (FService) {
        try {
            cbCurrency->addItems(FService->Repository()->GetCurrencies(0, 0));
        } catch (const Exception& e) {
            SetStatus(QStringLiteral("Nie można wczytać kursów walut: ") + e.Message(), true);
        }
    }
    const int index = previous.isEmpty() ? 0 : cbCurrency->findText(previous);
    // findText gives -1 for a code that is no longer listed, and max turns that into position 0,
    // all currencies. After a failed read the list holds just that entry, so the filter falls back
    // the same way.
    cbCurrency->setCurrentIndex(std::max(0, index));
    FLoading = false;
}

// Takes the year from the combo's text and falls back to the current year when the combo has no
// usable number.
int TfrmExchangeRates::SelectedYear() const
{
    bool ok = false;
    const int year = cbYear->currentText().trimmed().toInt(&ok);
    if (ok)
        return year;
    int y = 0, m = 0, d = 0;
    DecodeDate(Today(), y, m, d);
    return y;
}

QString TfrmExchangeRates::SelectedCurrency() const
{
    return cbCurrency->currentIndex() <= 0 ? QString() : cbCurrency->currentText();
}

void TfrmExchangeRates::SetFilter(int AYear, const QString& ACurrency)
{
    // Both combos change under the flag, so the list is loaded once at the end and not once for
    // each filter.
    FLoading = true;
    int index = cbYear->findText(QString::number(AYear));
    if (index < 0) {
        // A year outside the offered range is appended, so a rate from long ago can still be
        // shown. It goes to the end of the list.
        cbYear->addItem(QString::number(AYear));
        index = cbYear->count() - 1;
    }
    cbYear->setCurrentIndex(index);
    const QString code = NormalizeCurrencyCode(ACurrency);
    cbCurrency->setCurrentIndex(std::max(0, code.isEmpty() ? 0 : cbCurrency->findText(code)));
    FLoading = false;
    LoadRates(0);
}

// Reads the rates of the chosen year, both end days included, and rebuilds the grid from them. A
// row number must stay a valid index into FRates, since SelectedRate depends on it. ASelectId of 0
// asks for no particular row.
void TfrmExchangeRates::LoadRates(int ASelectId)
{
    FRates.clear();
    if (FService) {
        const int year = SelectedYear();
        try {
            FRates = FService->Repository()->GetRates(SelectedCurrency(), EncodeDate(year, 1, 1), EncodeDate(year, 12, 31));
        } catch (const Exception& e) {
            // A failed read leaves an empty grid with an error in the status line, never rows from
            // the previous filter.
            FRates.clear();
            SetStatus(QStringLiteral("Nie można wczytać kursów walut: ") + e.Message(), true);
        }
    }
    tvRates->BeginUpdate();
    SetGridRowCount(tvRates, int(FRates.size()));
    for (int r = 0; r < int(FRates.size()); ++r) {
        const TExchangeRate& rate = FRates[size_t(r)];
        SetGridDate(tvRates, r, 0, rate.RateDate);
        SetGridValue(tvRates, r, 1, rate.CurrencyCode);
        SetGridValue(tvRates, r, 2, rate.Rate);
        SetGridValue(tvRates, r, 3, rate.TableNo);
        SetGridValue(tvRates, r, 4, ExchangeRateSourceText(rate.Source));
        SetGridValue(tvRates, r, 5, rate.EnteredBy);
    }
    tvRates->EndUpdate();
    if (ASelectId != 0)
        SelectRate(ASelectId);
    // Called even when no row was asked for, because the reload may have changed which rate is
    // focused, or left none.
    UpdateButtons();
}

// Returns false and leaves the focus alone when the rate is not among the loaded ones, for example
// because the filter hides it.
bool TfrmExchangeRates::SelectRate(int AId)
{
    for (int r = 0; r < int(FRates.size()); ++r)
        if (FRates[size_t(r)].Id == AId) {
            tvRates->FocusRecord(r);
            UpdateButtons();
            return true;
        }
    return false;
}

bool TfrmExchangeRates::SelectedRate(TExchangeRate& ARate) const
{
    const int index = FocusedRecordIndex(tvRates);
    // No focused row gives a negative index, and the upper bound covers a focus beyond the loaded
    // rates. In both cases the caller gets a blank rate and false.
    if (index < 0 || index >= int(FRates.size())) {
        ARate = TExchangeRate();
        return false;
    }
    ARate = FRates[size_t(index)];
    return true;
}

int TfrmExchangeRates::SelectedRateId() const
{
    TExchangeRate rate;
    return SelectedRate(rate) ? rate.Id : 0;
}

void TfrmExchangeRates::UpdateButtons()
{
    TExchangeRate rate;
    const bool focusedManual = SelectedRate(rate) && rate.Source == TExchangeRateSource::ersManual;
    // Changes need both a service and the right to edit. Deleting also needs a focused manual
    // rate, and downloading a service that can reach its source; looking up needs the service
    // alone.
    const bool editing = FService && FCanEdit;
    btnDownload->setEnabled(editing && FService->CanDownload());
    btnDelete->setEnabled(editing && focusedManual);
    // The element type is spelled out because the list mixes several widget classes, from which
    // the compiler could not deduce a common pointer type.
    for (QWidget* w : std::initializer_list<QWidget*>{edManualCurrency, edManualDate, edManualRate, edManualTable, btnNewRate, btnSaveRate})
        w->setEnabled(editing);
    btnLookup->setEnabled(FService != nullptr);
    btnSaveRate->setText(FEditId != 0 ? QStringLiteral("Zapisz zmianę") : QStringLiteral("Zapisz kurs"));
}

void TfrmExchangeRates::NewManualRate()
{
    // With 0 here the next save creates a rate. Any edit in progress is dropped without saving.
    FEditId = 0;
    edManualCurrency->clear();
    edManualRate->clear();
    edManualTable->clear();
    // The function returns a publication day before its argument, so adding one lets today count:
    // on Tuesday 10 June 2025 it gives that same day, and on Saturday 7 June it gives Friday 6
    // June.
    edManualDate->SetDate(RatesFormDate(PreviousNbpPublicationDay(Today() + 1)));
    UpdateButtons();
}

// Fills the fields but does not touch FEditId, so whether the next save creates or changes a rate
// is up to the caller.
void TfrmExchangeRates::SetManualRate(const QString& ACurrency, TDateTime ADay, const QString& ARateText, const QString& ATableNo)
{
    edManualCurrency->setText(ACurrency);
    edManualDate->SetDate(RatesFormDate(DateOf(ADay)));
    edManualRate->setText(ARateText);
    edManualTable->setText(ATableNo);
}

bool TfrmExchangeRates::EditSelectedRate()
{
    TExchangeRate rate;
    if (!FCanEdit || !FService || !SelectedRate(rate))
        return false;
    if (rate.Source != TExchangeRateSource::ersManual) {
        if (rate.IsComplete())
            SetStatus(QStringLiteral("Kursu pobranego z NBP nie można zmieniać."), true);
        return false;
    }
    // From here on a save replaces this rate. The id has to be set before UpdateButtons, which
    // picks the caption of the save button from it.
    FEditId = rate.Id;
    SetManualRate(rate.CurrencyCode, rate.RateDate, FormatFloat(QStringLiteral("0.0000####"), rate.Rate), rate.TableNo);
    UpdateButtons();
    SetStatus(Format(QStringLiteral("Zmiana kursu %s z dnia %s."), rate.CurrencyCode, DateToText(rate.RateDate)), false);
    return true;
}

// Saves the manual fields as a new rate or over the one being edited. A refusal leaves the fields
// and FEditId as they are, so the user can correct the entry and try again.
bool TfrmExchangeRates::SaveManualRate()
{
    if (!FService || !FCanEdit)
        return false;
    TExchangeRate rate;
    rate.Id = FEditId;
    rate.CurrencyCode = edManualCurrency->text();
    rate.RateDate = RatesFormDay(edManualDate);
    rate.TableNo = edManualTable->text();
    rate.Source = TExchangeRateSource::ersManual;
    if (!TryParseRate(edManualRate->text(), rate.Rate)) {
        SetStatus(QStringLiteral("Podaj kurs waluty jako liczbę, np. 4,2512."), true);
        return false;
    }
    try {
        // Rules such as the day having to be a publication day are enforced by the service, which
        // reports a refusal as EExchangeRateError. The id in rate is used afterwards to focus the
        // saved row.
        FService->SaveManualRate(rate);
    } catch (const EExchangeRateError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FillCurrencies();
    int year = 0, month = 0, day = 0;
    DecodeDate(rate.RateDate, year, month, day);
    // A rate from another year would not appear in the list, so the year filter follows it. The
    // currency filter is kept: if it shows a different currency, the saved rate stays hidden and
    // no row is focused.
    if (year != SelectedYear())
        SetFilter(year, SelectedCurrency());
    LoadRates(rate.Id);
    // Comes after the reload and leaves edit mode, so pressing save again cannot change the rate
    // just stored.
    NewManualRate();
    SetStatus(QStringLiteral("Zapisano kurs: ") + rate.DisplayText() + QLatin1Char('.'), false);
    return true;
}

bool TfrmExchangeRates::DeleteSelectedRate()
{
    TExchangeRate rate;
    // The same conditions disable the button, but the method can also be called directly.
    if (!FService || !FCanEdit || !SelectedRate(rate))
        return false;
    if (rate.Source != TExchangeRateSource::ersManual) {
        SetStatus(QStringLiteral("Kursu pobranego z NBP nie można usunąć."), true);
        return false;
    }
    // A missing confirmation function counts as a "no", so nothing is deleted without an answer.
    if (!FConfirm || !FConfirm(Format(QStringLiteral("Usunąć kurs %s?"), rate.DisplayText())))
        return false;
    try {
        FService->DeleteManualRate(rate.Id);
    } catch (const EExchangeRateError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // If the deleted rate was open in the fields, edit mode has to end, or the next save would
    // refer to an id that is gone. An edit of another rate is left alone.
    if (FEditId == rate.Id)
        NewManualRate();
    LoadRates(0);
    SetStatus(QStringLiteral("Usunięto kurs: ") + rate.DisplayText() + QLatin1Char('.'), false);
    return true;
}

// Wraps a fetch so that it runs behind a progress window. The step text is copied because the
// runner outlives this call; AFetch is held by reference, which relies on Run returning only after
// the work has ended.
TNbpFetchRunner TfrmExchangeRates::BackgroundFetch(const QString& AStep) const
{
    // Only the download leaves the window's thread; the rates are saved here afterwards.
    return [AStep](const std::function<void()>& AFetch) {
        TAppBackgroundWork::Run(QStringLiteral("Kursy walut NBP"), [&AFetch](const TAppWorkProgress&) { AFetch(); }, AStep,
                                QStringLiteral("Pobieranie tabel A z serwisu NBP"), true);
    };
}

// Uses two paths. The current year is synchronised, which skips days already asked for and reports
// failure in its result; any other year is fetched whole and reports failure by exception. The
// lists are reloaded only after success.
bool TfrmExchangeRates::DownloadRates()
{
    if (!FService || !FCanEdit || !FService->CanDownload())
        return false;
    const int year = SelectedYear();
    int currentYear = 0, month = 0, day = 0;
    DecodeDate(Today(), currentYear, month, day);
    const TNbpFetchRunner runner =
        BackgroundFetch(Format(QStringLiteral("Pobieranie kursów walut NBP z roku %d - „Przerwij” kończy pobieranie bez zapisu."), year));
    if (year == currentYear) {
        const TExchangeRateSyncResult result = FService->SyncCurrentYear(runner);
        if (!result.Succeeded()) {
            SetStatus(result.Text(), true);
            return false;
        }
        SetStatus(result.Text(), false);
    } else {
        try {
            const int saved = FService->DownloadRates(EncodeDate(year, 1, 1), EncodeDate(year, 12, 31), runner);
            SetStatus(Format(QStringLiteral("Kursy walut NBP z roku %d: zapisano kursów %d."), year, saved), false);
        } catch (const EExchangeRateError& e) {
            SetStatus(e.Message(), true);
            // Stopping the download arrives as its own exception type, so it gets a separate
            // message. The window reports it as an error and returns false, like a failed
            // download.
            return false;
        } catch (const ENetCancelled&) {
            SetStatus(TExchangeRateService::DownloadCancelledMessage(), true);
            return false;
        }
    }
    FillCurrencies();
    LoadRates(0);
    return true;
}

bool TfrmExchangeRates::LookupPreviousDayRate(const QString& ACurrency, TDateTime AEventDay)
{
    // The old answer goes first, so it cannot be taken for the answer to the new question while a
    // fetch runs or after it fails.
    SetLookupResult(QString(), false);
    if (!FService)
        return false;
    TExchangeRate rate;
    QString error;
    const TNbpFetchRunner runner = BackgroundFetch(
        Format(QStringLiteral("Pobieranie kursu %s sprzed %s z tabel NBP."), ACurrency.trimmed().toUpper(), DateToText(DateOf(AEventDay))));
    // The runner is handed over for the case that the rate has to be fetched. The reason for a
    // failure is shown both under the lookup fields and in the status line.
    if (!FService->TryGetPreviousDayRate(ACurrency, AEventDay, rate, error, runner)) {
        SetLookupResult(error, true);
        SetStatus(error, true);
        return false;
    }
    SetLookupResult(Format(QStringLiteral("Kurs dnia poprzedniego dla %s: %s"), DateToText(DateOf(AEventDay)), rate.DisplayText()), false);
    SetStatus(QString(), false);
    // A rate with an id is a stored one and may have been saved by this very lookup, so the lists
    // are refreshed. The focused row is remembered before the reload and looked up again by id.
    if (rate.Id != 0) {
        const int keep = SelectedRateId();
        FillCurrencies();
        LoadRates(keep);
    }
    return true;
}

QString TfrmExchangeRates::LookupResultText() const { return lblLookupResult->text(); }

void TfrmExchangeRates::SetLookupResult(const QString& AText, bool AIsError)
{
    // The flag is kept so that ApplyTheme can colour the same text again with the new theme's
    // colours.
    FLookupIsError = AIsError;
    lblLookupResult->setText(AText);
    QPalette palette = lblLookupResult->palette();
    palette.setColor(QPalette::WindowText, AIsError ? ErrorTextColor() : NormalTextColor());
    lblLookupResult->setPalette(palette);
}

void TfrmExchangeRates::SetStatus(const QString& AText, bool AIsError)
{
    FStatusIsError = AIsError;
    ShowRefDataStatus(this, AText, AIsError);
}

void TfrmExchangeRates::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // The close button is created after the result label, so once it is set both labels can be
    // used. Before that, a theme change has nothing to colour here.
    if (btnClose) {
        SetStatus(StatusText(), FStatusIsError);
        SetLookupResult(lblLookupResult->text(), FLookupIsError);
    }
}

bool TfrmExchangeRates::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A double-click on the grid opens the focused rate for editing. The event is consumed even
    // when editing is refused; other events go on to the base class.
    if (AWatched == tvRates->Table()->viewport() && AEvent->type() == QEvent::MouseButtonDblClick) {
        EditSelectedRate();
        return true;
    }
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}
