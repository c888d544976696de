/*
 * Lets a user edit the CIT settings of one fiscal year, the company's losses of earlier years and
 * the year's provider switches, and preview a provider's adjustments. Choosing a year runs
 * LoadYear, which reads FSettings, fills the controls through ShowSettings and then checks the
 * previous year's revenue for the hints. Setting edits stay in the controls, with FModified set,
 * until Save reads, validates and stores them; losses and provider switches are written at once.
 * While FLoading is set, signals from the controls are not taken for edits. Turnover and rate
 * sources are made on first use unless others were set.
 */
#include "ledger/cit/uKrCitSettingsForm.h"

#include "ledger/cit/uKrCitAdjustmentForm.h"
#include "ledger/cit/uKrCitCalculator.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/posting/uKrClosingSettlements.h"
#include "platform/data/DbTypes.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "refdata/rates/uExchangeRateRepository.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The values are column indexes, so each enum must keep the order of the AddGridColumn calls in
// its Build...Tab method; a column added in one place alone shifts the values under the wrong
// headings.
enum TCitSettingsLossColumn { clcId, clcYear, clcSource, clcAmount, clcDeducted, clcRemaining, clcOneTime, clcDescription };
enum TCitSettingsProviderColumn { cpcNumber, cpcName, cpcOrigin, cpcState, cpcDescription };
enum TCitSettingsPreviewColumn { cvcNumber, cvcMonth, cvcKind, cvcSource, cvcAmount, cvcEffect, cvcDescription };

const QString CitSettingsTitle = QStringLiteral("Ustawienia CIT");

void CitSettingsLabelColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

// The day of a date-time, 0 staying 0.
TDateTime CitSettingsDay(TDateTime AValue) { return AValue == 0 ? 0 : DateOf(AValue); }

// The edit hands over a floating-point number; it becomes a Currency and is rounded as an amount
// here, so ReadSettings never passes raw fractions on to the store.
Currency CitSettingsEditAmount(const TNumberEdit* AEdit)
{
    return RoundAmount(Currency::FromDouble(AEdit->Value().toDouble()));
}

} // namespace

// Builds the tabs first, connects the change signals next, then picks the year and loads it. The
// order matters: the loading code writes to controls of all tabs, and the year combo is connected
// last so that the first load runs once, explicitly.
TfrmKrCitSettings::TfrmKrCitSettings(QWidget* AOwner, TKrRepository* ABooks, TKrCitRepository* ACit, const TCompany& ACompany,
                                     const TKrCitAccess& AAccess, qint32 AYearId)
    : TAppCodeForm(AOwner, CitSettingsTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FBooks(ABooks), FCit(ACit), FCompany(ACompany), FAccess(AAccess)
{
    // The initializers above only copy the pointers; the first use of the books repository comes
    // below, so a null one raises here before anything reads through it.
    if (!ABooks || !ACit)
        throw EArgumentNilException(QString::fromUtf8("Ustawienia CIT wymagają repozytoriów ksiąg i CIT."));
    // Add and edit both go through this callable. It gets CanEdit() at the time of the call, which
    // is how a user without the right can still open a loss just to look at it.
    FLossEditor = [this](TKrCitLoss& ALoss) {
        return TfrmKrCitLoss::Execute(FCit, ALoss, FAccess.UserName, CanEdit());
    };
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, CitSettingsTitle, false, QStringLiteral("Tak")); };
    // Today's date is taken through this callable both for the choice of the starting year and for
    // the preview context.
    FClock = [] { return Date(); };
    FYears = FBooks->GetYears(FCompany.Id);
    FRateCodes = {KrCitRateStandard, KrCitRateReduced};
    // Gives the controls settings to show when the company has no fiscal year and LoadYear is
    // therefore not run.
    InitKrCitSettings(FSettings, FCompany.Id, 0);

    resize(760, height());
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Horizontal);
    QStringList years;
    for (const TKrYear& y : FYears)
        years << y.DisplayName();
    FYearCombo = AddCombo(top, QStringLiteral("Rok obrotowy:"), years, 140);
    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    BuildSettingsTab(AddGroup(FTabs, QStringLiteral("Ustawienia roku")));
    BuildLossesTab(AddGroup(FTabs, QStringLiteral("Straty z lat ubiegłych")));
    BuildProvidersTab(AddGroup(FTabs, QStringLiteral("Korekty automatyczne")));
    BuildPreviewTab(AddGroup(FTabs, QStringLiteral("Podgląd korekt")));
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { Save(); });
    FSaveButton->setDefault(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // The window asks only before another year replaces unsaved settings, never on closing.
    SetAsksBeforeDiscard(false);

    // One handler serves each field that ReadSettings stores. The euro rate field is left out
    // because it is just an input of CalculateLimit: typing a rate changes no setting until the
    // limit is calculated from it.
    const auto changed = [this] { SettingChanged(); };
    connect(FRate, &QComboBox::currentIndexChanged, this, changed);
    connect(FSmall, &QCheckBox::toggled, this, changed);
    connect(FMode, &QComboBox::currentIndexChanged, this, changed);
    connect(FSimplified, &TNumberEdit::ValueChanged, this, changed);
    connect(FLimit, &TNumberEdit::ValueChanged, this, changed);
    connect(FDeductLosses, &QCheckBox::toggled, this, changed);
    connect(FEstonian, &TDateEdit::DateChanged, this, changed);
    connect(FPostAdvance, &QCheckBox::toggled, this, changed);
    connect(FTaxAccount, &QLineEdit::textChanged, this, changed);
    connect(FTaxLiabilityAccount, &QLineEdit::textChanged, this, changed);

    if (CanEdit() && FYears.isEmpty())
        SetStatus(QStringLiteral("Firma nie ma roku obrotowego - najpierw załóż rok w księgach."), true);
    else if (!CanEdit())
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa „Księgi rachunkowe - CIT (zaliczki, zeznanie)”."));

    // The last year of the list is the fallback. A given id wins over it; an id that is not found
    // leaves the last year selected. Without years the index is -1, and SelectedYear then returns
    // a year with Id 0.
    int index = FYears.size() - 1;
    bool given = false;
    for (int i = 0; i < FYears.size(); ++i)
        if (AYearId != 0 && FYears[i].Id == AYearId) {
            index = i;
            given = true;
        }
    // The year containing today is looked for only when the caller named no year, so opening the
    // window for a particular year does not end up on the current one.
    if (!given && AYearId == 0) {
        const TDateTime today = FClock();
        for (int i = 0; i < FYears.size(); ++i)
            if (FYears[i].Contains(today))
                index = i;
    }
    FLoading = true;
    FYearCombo->setCurrentIndex(index);
    FLoading = false;
    connect(FYearCombo, &QComboBox::currentIndexChanged, this, [this] { YearChanged(); });
    // The combo's signal was not connected when the index was set, so the first year has to be
    // loaded here by hand.
    if (SelectedYear().Id != 0)
        LoadYear(SelectedYear().Id);
    else
        ShowSettings();
    FillLosses();
    // LoadYear has filled the providers already when there is a year; this call serves the case
    // without one, where the list still shows with default switches.
    FillProviders();
    UpdateControls();
}

TfrmKrCitSettings::~TfrmKrCitSettings()
{
    // The sources may use the journal repository and the rate store the window made: they go first.
    FTurnovers.reset();
    FEurRates.reset();
    FOwnJournal.reset();
    FOwnRateRepository.reset();
}

// Runs the window modally and returns when it closes. The theme is set up before the form is
// constructed, since the constructor already creates and colours the controls.
void TfrmKrCitSettings::Execute(TKrRepository* ABooks, TKrCitRepository* ACit, const TCompany& ACompany,
                                const TKrCitAccess& AAccess, qint32 AYearId)
{
    EnsureAppTheme();
    TfrmKrCitSettings form(nullptr, ABooks, ACit, ACompany, AAccess, AYearId);
    form.exec();
}

void TfrmKrCitSettings::BuildSettingsTab(TLayoutGroup* ATab)
{
    TLayoutGroup* rateRow = AddPanel(ATab, TLayoutDirection::Horizontal);
    // The list starts empty because the captions carry the percentages of the selected year;
    // ShowSettings fills it again for each year.
    FRate = AddCombo(rateRow, QStringLiteral("Stawka:"), {}, 130);
    FSmall = AddCheck(rateRow, QStringLiteral("Mały podatnik albo pierwszy rok działalności"));
    FRevenueWarning = AddLabel(ATab, QString(), true);
    TLayoutGroup* modeRow = AddPanel(ATab, TLayoutDirection::Horizontal);
    // The captions must stand in the order of the TKrCitAdvanceMode values: ShowSettings and
    // ReadSettings convert between the enum and the combo index by a plain cast.
    FMode = AddCombo(modeRow, QStringLiteral("Zaliczki:"), KrCitAdvanceModeCaptions(), 320);
    FSimplified = AddNumber(modeRow, QStringLiteral("Kwota uproszczona:"), 2, 120);
    FSimplifiedHint = AddLabel(ATab, QString(), true);
    TLayoutGroup* limitRow = AddPanel(ATab, TLayoutDirection::Horizontal);
    FLimit = AddNumber(limitRow, QStringLiteral("Limit przychodów (zł):"), 2, 130);
    FEurRate = AddNumber(limitRow, QStringLiteral("Kurs EUR:"), 4, 90);
    FCalculateButton = AddButton(limitRow, QStringLiteral("Przelicz"), TAppIcon::aiExchangeRate, [this] { CalculateLimit(); });
    TLayoutGroup* lossRow = AddPanel(ATab, TLayoutDirection::Horizontal);
    FDeductLosses = AddCheck(lossRow, QStringLiteral("Odliczaj straty z lat ubiegłych w zaliczkach"));
    FEstonian = AddDate(lossRow, QStringLiteral("Estoński CIT od:"));
    TLayoutGroup* postRow = AddPanel(ATab, TLayoutDirection::Horizontal);
    FPostAdvance = AddCheck(postRow, QStringLiteral("Dekret zaliczki do bufora (PK) przy zapisie zaliczki"));
    FTaxAccount = AddText(postRow, QStringLiteral("Wn:"), 50, 90);
    FTaxLiabilityAccount = AddText(postRow, QStringLiteral("Ma:"), 50, 90);
    FRateInfo = AddLabel(ATab, QString(), true);
}

void TfrmKrCitSettings::BuildLossesTab(TLayoutGroup* ATab)
{
    TLayoutGroup* tools = AddPanel(ATab, TLayoutDirection::Horizontal);
    FAddLossButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddLoss(); });
    FEditLossButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditLoss(); });
    FDeleteLossButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteLoss(); });
    FLossesView = AddGrid(ATab, 200);
    SetupReadOnlyGrid(FLossesView);
    // Carries the loss's database id, by which SelectedLoss and LocateGridRow find the record
    // again after the list has been reloaded.
    AddGridColumn(FLossesView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FLossesView, QStringLiteral("Rok straty"), TGridValueType::Integer, 70);
    AddGridColumn(FLossesView, QStringLiteral("Źródło przychodów"), TGridValueType::String, 180);
    AddGridAmountColumn(FLossesView, QStringLiteral("Kwota straty"), 110);
    AddGridAmountColumn(FLossesView, QStringLiteral("Odliczono"), 110);
    AddGridAmountColumn(FLossesView, QStringLiteral("Pozostało"), 110);
    AddGridColumn(FLossesView, QStringLiteral("Jednorazowo"), TGridValueType::String, 85);
    AddGridColumn(FLossesView, QStringLiteral("Opis"), TGridValueType::String, 200);
    SetGridStretchColumn(FLossesView, clcDescription);
    // The edit and delete buttons depend on the focused loss, so their state is worked out again
    // whenever the focus moves.
    FLossesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateControls(); };
    BindGridActions(FLossesView, {[this] { EditLoss(); }, nullptr, nullptr});
}

void TfrmKrCitSettings::BuildProvidersTab(TLayoutGroup* ATab)
{
    TLayoutGroup* tools = AddPanel(ATab, TLayoutDirection::Horizontal);
    FToggleProviderButton = AddButton(tools, QStringLiteral("Włącz / wyłącz"), TAppIcon::aiOkAll, [this] { ToggleProvider(); });
    FPreviewButton = AddButton(tools, QStringLiteral("Podgląd"), TAppIcon::aiSearch, [this] { PreviewProvider(); });
    FProviderInfo = AddLabel(ATab, QString(), true);
    FProvidersView = AddGrid(ATab, 200);
    SetupReadOnlyGrid(FProvidersView);
    // Holds the provider's position counted from 1, not an id; SelectedProvider turns it back into
    // a list index.
    AddGridColumn(FProvidersView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(FProvidersView, QStringLiteral("Dostawca"), TGridValueType::String, 220);
    AddGridColumn(FProvidersView, QStringLiteral("Pochodzenie"), TGridValueType::String, 140);
    AddGridColumn(FProvidersView, QStringLiteral("W roku"), TGridValueType::String, 75);
    AddGridColumn(FProvidersView, QStringLiteral("Metoda korekty"), TGridValueType::String, 600);
    SetGridStretchColumn(FProvidersView, cpcDescription);
    FProvidersView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        const int index = SelectedProvider();
        const TKrCitAdjustmentProviders providers = Providers();
        // With no provider focused the former description stays in place; the text for an empty
        // provider list is set by FillProviders.
        if (index >= 0) {
            FProviderInfo->setText(providers[static_cast<size_t>(index)]->Description());
            FProviderInfo->setToolTip(FProviderInfo->text());
        }
        UpdateControls();
    };
    BindGridActions(FProvidersView, {[this] { PreviewProvider(); }, nullptr, nullptr});
}

void TfrmKrCitSettings::BuildPreviewTab(TLayoutGroup* ATab)
{
    FPreviewSummary = AddSummaryLabel(ATab);
    FPreviewSummary->setWordWrap(true);
    FPreviewView = AddGrid(ATab, 200);
    SetupReadOnlyGrid(FPreviewView);
    AddGridColumn(FPreviewView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridMonthColumn(FPreviewView, QStringLiteral("Miesiąc"), 80);
    AddGridColumn(FPreviewView, QStringLiteral("Rodzaj"), TGridValueType::String, 160);
    AddGridColumn(FPreviewView, QStringLiteral("Źródło przychodów"), TGridValueType::String, 150);
    // The amount alone does not tell how an adjustment acts on the income, so a total over
    // different kinds would mislead. The income effect column next to it is the one that is
    // summed.
    ExcludeFromAutoSummary(AddGridAmountColumn(FPreviewView, QStringLiteral("Kwota"), 105));
    AddGridAmountColumn(FPreviewView, QStringLiteral("Wpływ na dochód"), 115);
    AddGridColumn(FPreviewView, QStringLiteral("Opis"), TGridValueType::String, 420);
    SetGridStretchColumn(FPreviewView, cvcDescription);
}

QWidget* TfrmKrCitSettings::InitialFocus()
{
    return FYearCombo;
}

// Returns -1 when the group's content is not a tab widget.
int TfrmKrCitSettings::CurrentTab() const
{
    const auto* tabs = qobject_cast<const QTabWidget*>(FTabs->Content());
    return tabs ? tabs->currentIndex() : -1;
}

void TfrmKrCitSettings::ShowPreviewTab()
{
    // Index 3 is the place of the preview among the four groups the constructor adds to FTabs:
    // settings 0, losses 1, providers 2, preview 3. Adding or moving a tab there requires a change
    // here.
    if (auto* tabs = qobject_cast<QTabWidget*>(FTabs->Content()))
        tabs->setCurrentIndex(3);
}

// ---- Conditions ----

bool TfrmKrCitSettings::Editable() const
{
    return CanEdit() && SelectedYear().Id != 0;
}

// The combo items were added in the order of FYears, so the index serves both. With nothing
// selected the result is an empty year, and callers test its Id against 0 instead of handling an
// index.
TKrYear TfrmKrCitSettings::SelectedYear() const
{
    const int index = FYearCombo ? FYearCombo->currentIndex() : -1;
    return index >= 0 && index < FYears.size() ? FYears[index] : TKrYear{};
}

// FRateCodes runs parallel to the combo items, and ShowSettings rebuilds both together. The
// standard rate is returned when nothing is selected, as happens between clearing and refilling
// the combo.
qint32 TfrmKrCitSettings::SelectedRateCode() const
{
    const int index = FRate ? FRate->currentIndex() : -1;
    return index >= 0 && index < FRateCodes.size() ? FRateCodes[index] : KrCitRateStandard;
}

// Goes from the focused row to the loss by the id in the grid, not by the row number, so the
// answer does not rest on rows and FLosses being in the same order. Returns -1 without a focused
// row.
int TfrmKrCitSettings::SelectedLoss() const
{
    const int row = FocusedGridRow(FLossesView);
    if (row < 0)
        return -1;
    return IndexOfKrCitLoss(FLosses, FocusedGridInt(FLossesView, clcId));
}

int TfrmKrCitSettings::SelectedProvider() const
{
    if (FocusedGridRow(FProvidersView) < 0)
        return -1;
    // The number in the grid counts from 1: with three providers, 3 gives index 2, while 0 or 4
    // gives -1. The check against the current list matters because SetProviders can replace it
    // with a shorter one.
    const int number = FocusedGridInt(FProvidersView, cpcNumber);
    return number >= 1 && number <= static_cast<int>(Providers().size()) ? number - 1 : -1;
}

bool TfrmKrCitSettings::ProviderEnabled(const std::shared_ptr<IKrCitAdjustmentProvider>& AProvider) const
{
    // Reads the switches FillProviders loaded last, not the database, so a changed switch shows
    // here only after that method has run again.
    return CitProviderEnabled(FProviderSettings, AProvider->Code());
}

// ---- Sources ----

std::shared_ptr<IKrTurnoverSource> TfrmKrCitSettings::Turnovers()
{
    // Made on first use. The window creates a journal repository of its own only when no source
    // was set, and keeps it in FOwnJournal because the source may go on using it.
    if (!FTurnovers) {
        if (!FOwnJournal)
            FOwnJournal = std::make_unique<TKrJournalRepository>(FBooks);
        FTurnovers = FOwnJournal->TurnoverSource();
    }
    return FTurnovers;
}

void TfrmKrCitSettings::SetTurnovers(std::shared_ptr<IKrTurnoverSource> ATurnovers)
{
    // The threshold check depends on the revenue this source yields, so it is repeated and the
    // hints redrawn. Setting null makes the next Turnovers() call build the window's own source.
    FTurnovers = std::move(ATurnovers);
    CheckIncreasedRate();
    RefreshHints();
}

std::shared_ptr<IKrRateSource> TfrmKrCitSettings::EurRates()
{
    // Works like Turnovers: the rate repository stays in FOwnRateRepository, since the source is
    // built on a bare pointer to it.
    if (!FEurRates) {
        if (!FOwnRateRepository)
            FOwnRateRepository = std::make_unique<TExchangeRateRepository>(&FBooks->Connection());
        FEurRates = TKrNbpRateSource::CreateFromRepository(FOwnRateRepository.get());
    }
    return FEurRates;
}

void TfrmKrCitSettings::SetEurRates(std::shared_ptr<IKrRateSource> ARates)
{
    FEurRates = std::move(ARates);
    CheckIncreasedRate();
    RefreshHints();
}

TKrCitAdjustmentProviders TfrmKrCitSettings::Providers() const
{
    // The flag, not the list's emptiness, decides. A list assigned as empty therefore means no
    // providers and does not fall back to the program's registered ones.
    return FProvidersAssigned ? FProviders : CitAdjustmentProviders();
}

void TfrmKrCitSettings::SetProviders(TKrCitAdjustmentProviders AProviders)
{
    FProviders = std::move(AProviders);
    FProvidersAssigned = true;
    FillProviders();
}

// ---- The year's settings ----

void TfrmKrCitSettings::LoadYear(qint32 AYearId)
{
    FSettings = FCit->GetSettings(AYearId);
    // Cleared before ShowSettings, which refreshes the hints itself and would otherwise show the
    // former year's revenue warning for a moment.
    FIncreasedLimit = TKrCitIncreasedLimit{};
    ShowSettings();
    // Must follow ShowSettings, because the check uses FRates, which that method sets for the
    // selected year. The hints are then refreshed a second time with the result.
    CheckIncreasedRate();
    RefreshHints();
    FillProviders();
    FPreview.clear();
    FillPreview();
}

QString TfrmKrCitSettings::RateCaption(qint32 ACode) const
{
    if (ACode == KrCitRateReduced)
        return Format(QStringLiteral("obniżona %d%%"), FRates.Reduced);
    // A year without an increased rate can still have that code stored in its settings; the
    // caption then says there is none instead of showing a percentage. Codes other than reduced
    // and increased get the standard caption.
    if (ACode == KrCitRateIncreased)
        return FRates.HasIncreased() ? Format(QStringLiteral("podwyższona %d%%"), FRates.Increased)
                                     : QStringLiteral("podwyższona - brak");
    return Format(QStringLiteral("podstawowa %d%%"), FRates.Standard);
}

QString TfrmKrCitSettings::RateInfoText() const
{
    const QString capital =
        FRates.HasIncreased()
            ? Format(QStringLiteral("Zyski kapitałowe - stawka podstawowa (%d%%), przy stawce podwyższonej - podwyższona."),
                     FRates.Standard)
            : Format(QStringLiteral("Zyski kapitałowe - zawsze stawka podstawowa (%d%%)."), FRates.Standard);
    QString text = Format(QStringLiteral("Stawka obniżona (%d%%) dotyczy przychodów innych niż z zysków kapitałowych, gdy przychody "
                                         "roku nie przekroczą równowartości 2 000 000 euro (art. 19 ust. 1 pkt 2 ustawy o CIT). W "
                                         "zaliczkach stosuje ją tylko mały podatnik albo podatnik w pierwszym roku działalności - do "
                                         "okresu, w którym przychody od początku roku przekroczą limit (art. 25 ust. 1g). %s"),
                          FRates.Reduced, capital);
    if (FRates.HasIncreased())
        text += Format(QStringLiteral(" Stawka podwyższona (%d%%, art. 19 ust. 1 pkt 6 - lata podatkowe rozpoczęte po 31.12.2026) - "
                                      "cała podstawa, gdy przychody poprzedniego roku podatkowego przekroczyły 50 000 000 euro (ust. "
                                      "1g i 1h) albo podatnik był w nim w grupie objętej podatkiem wyrównawczym; podział, połączenie, "
                                      "PGK - ust. 1i-1k."),
                       FRates.Increased);
    return text + QStringLiteral(" Stawki roku - wskaźniki z pierwszego dnia roku podatkowego.");
}

void TfrmKrCitSettings::ShowSettings()
{
    // Filling the controls fires their change signals. Without the flag SettingChanged would set
    // FModified, and the next change of year would ask about edits nobody made.
    FLoading = true;
    const TKrYear year = SelectedYear();
    FRates = year.Id != 0 ? KrCitRatesForYear(year) : TKrCitRates::Default();
    FRateCodes = {KrCitRateStandard, KrCitRateReduced};
    // A stored increased rate stays on the list even if the year's rates have none. Otherwise it
    // would not be found below, the combo would show the standard rate, and the next save would
    // quietly store that.
    if (FRates.HasIncreased() || FSettings.Rate == KrCitRateIncreased)
        FRateCodes << KrCitRateIncreased;
    FRate->clear();
    for (qint32 code : FRateCodes)
        FRate->addItem(RateCaption(code));
    FRateInfo->setText(RateInfoText());
    // An unknown stored code gives -1 and falls back to the first item, the standard rate.
    const int rateIndex = static_cast<int>(FRateCodes.indexOf(FSettings.Rate));
    FRate->setCurrentIndex(rateIndex >= 0 ? rateIndex : 0);
    FSmall->setChecked(FSettings.SmallTaxpayer);
    FMode->setCurrentIndex(static_cast<int>(FSettings.AdvanceMode));
    FSimplified->SetValue(FSettings.SimplifiedAmount.ToDouble());
    FLimit->SetValue(FSettings.RevenueLimit.ToDouble());
    FDeductLosses->setChecked(FSettings.DeductLosses);
    // A stored 0 means no date and is shown as an empty field; ReadSettings turns the empty field
    // back into 0.
    FEstonian->SetDate(FSettings.EstonianFrom != 0 ? ToQDate(FSettings.EstonianFrom) : QDate());
    FPostAdvance->setChecked(FSettings.PostAdvance);
    FTaxAccount->setText(FSettings.TaxAccount);
    FTaxLiabilityAccount->setText(FSettings.TaxLiabilityAccount);
    FLoading = false;
    FModified = false;
    // SettingChanged returned early for each signal above, so the hints and the enabled states are
    // brought up to date once, here.
    RefreshHints();
    UpdateControls();
}

TKrCitSettings TfrmKrCitSettings::ReadSettings() const
{
    // Starts from the loaded record so that values without a control, such as the year id, are
    // carried into the save unchanged. The fields below then overwrite what the user can edit.
    TKrCitSettings s = FSettings;
    s.Rate = SelectedRateCode();
    s.SmallTaxpayer = FSmall->isChecked();
    s.AdvanceMode = FMode->currentIndex() >= 0 ? static_cast<TKrCitAdvanceMode>(FMode->currentIndex()) : kamMonthly;
    s.SimplifiedAmount = CitSettingsEditAmount(FSimplified);
    s.RevenueLimit = CitSettingsEditAmount(FLimit);
    s.DeductLosses = FDeductLosses->isChecked();
    const QDate estonian = FEstonian->Date();
    s.EstonianFrom = estonian.isValid() ? DateTimeFromQDate(estonian) : 0;
    s.PostAdvance = FPostAdvance->isChecked();
    s.TaxAccount = NormalizeAccountNumber(FTaxAccount->text());
    s.TaxLiabilityAccount = NormalizeAccountNumber(FTaxLiabilityAccount->text());
    return s;
}

// Finds out whether the previous year's revenue passed the threshold for the increased rate, and
// which rate that year had. The result feeds the hints and never changes a setting.
void TfrmKrCitSettings::CheckIncreasedRate()
{
    // All three results are reset first, so that each early return below leaves no warning and no
    // trace of the year selected before.
    FIncreasedLimit = TKrCitIncreasedLimit{};
    FPreviousYear = TKrYear{};
    FPreviousRateCode = KrCitRateStandard;
    const TKrYear year = SelectedYear();
    if (year.Id == 0 || !FRates.HasIncreased())
        return;
    TKrYear previous;
    // The previous year is the one that ends on the day before this year starts: 31.12.2026 plus
    // one day equals 01.01.2027. Times of day are dropped first, and a gap between the years means
    // no previous year.
    for (const TKrYear& y : FYears)
        if (y.Id != year.Id && y.DateTo != 0 && CitSettingsDay(y.DateTo) + 1 == CitSettingsDay(year.DateFrom))
            previous = y;
    if (previous.Id == 0)
        return;
    // Set before the revenue is calculated, because the hint on simplified advances needs the year
    // and its rate even when the revenue or the euro rate cannot be had.
    FPreviousYear = previous;
    FPreviousRateCode = FCit->GetSettings(previous.Id).Rate;
    Currency revenue;
    try {
        TKrCitCalculator calculator(FBooks, FCit, Turnovers());
        revenue = calculator.YearRevenue(previous.Id, false);
    } catch (const EKrError&) {
        return; // no revenue, no warning: the check only advises
    } catch (const EDatabaseError&) {
        return;
    }
    double rate = 0;
    TDateTime rateDate = 0;
    QString table;
    try {
        const std::shared_ptr<IKrRateSource> rates = EurRates();
        // The rate is asked for the previous year's last day. Without a source or a rate the value
        // is put back to 0, whatever the call may have left in it.
        if (!rates || !rates->AverageRate(QStringLiteral("EUR"), previous.DateTo, rate, rateDate, table))
            rate = 0;
    } catch (...) {
        rate = 0; // a rate source that fails gives no rate, and so no warning
    }
    // The year's dates go along because a year other than 12 months has a proportional threshold,
    // which the warning text mentions together with the number of months.
    FIncreasedLimit = TKrCitIncreasedLimit::Create(revenue, rate, rateDate, previous.DateFrom, previous.DateTo);
}

QString TfrmKrCitSettings::RevenueWarningText() const
{
    if (!FRates.HasIncreased() || !FIncreasedLimit.Known)
        return {};
    // A text results only when the revenue and the chosen rate disagree: threshold exceeded
    // without the increased rate, or the increased rate without exceeding it. When they agree the
    // text is empty and RefreshHints hides the label.
    const bool exceeded = FIncreasedLimit.Exceeded();
    const QString months = FIncreasedLimit.Months != 12
                               ? Format(QStringLiteral(" - rok %d mies., proporcjonalnie (art. 19 ust. 1h)"), FIncreasedLimit.Months)
                               : QString();
    const QString line = Format(QStringLiteral("Przychody roku %s (%s zł) %s 50 000 000 euro (%s zł, kurs EUR %s z %s%s)"),
                                FPreviousYear.DisplayName(), FormatAmount(FIncreasedLimit.Revenue),
                                exceeded ? QStringLiteral("przekroczyły równowartość") : QStringLiteral("nie przekroczyły równowartości"),
                                FormatCurr(QStringLiteral(",0"), FIncreasedLimit.Limit),
                                FormatFloat(QStringLiteral("0.0000"), FIncreasedLimit.EurRate), DateToStr(FIncreasedLimit.RateDate),
                                months);
    const qint32 code = SelectedRateCode();
    if (exceeded && code != KrCitRateIncreased)
        return Format(QStringLiteral("%s - stawka podwyższona %d%% (art. 19 ust. 1 pkt 6 lit. a). Sprawdź warunki i wybierz stawkę "
                                     "podwyższoną."),
                      line, FRates.Increased);
    if (!exceeded && code == KrCitRateIncreased)
        return Format(QStringLiteral("%s - stawka podwyższona %d%% tylko przy grupie objętej podatkiem wyrównawczym (lit. b) albo z "
                                     "ust. 1i-1k."),
                      line, FRates.Increased);
    return {};
}

Currency TfrmKrCitSettings::SimplifiedProposal() const
{
    // Reduces the typed number to four decimals and then to two, with halves away from zero:
    // 12.345 becomes 12.35, where half-even would give 12.34. SimplifiedHintText rounds the same
    // way, so both amounts in its sentence belong together.
    const Currency typed =
        Currency::FromDouble(FSimplified->Value().toDouble()).Round(4, TRoundingMode::HalfEven).Round(2, TRoundingMode::HalfAwayFromZero);
    return KrCitSimplifiedAmountForRate(typed, FPreviousRateCode, SelectedRateCode());
}

QString TfrmKrCitSettings::SimplifiedHintText() const
{
    if (!FRates.HasIncreased() || SelectedYear().Id == 0 || FMode->currentIndex() != static_cast<int>(kamSimplified))
        return {};
    // Negative means a move from the increased rate down, positive a move up to it, and 0 leaves
    // nothing to convert. Without a previous year FPreviousRateCode is the standard rate, so
    // choosing the increased one still gives a hint.
    const int shift = KrCitRateShift(FPreviousRateCode, SelectedRateCode());
    if (shift == 0)
        return {};
    const QString yearText =
        FPreviousYear.Id != 0 ? Format(QStringLiteral("rok %s"), FPreviousYear.DisplayName()) : QStringLiteral("poprzedni rok");
    const Currency typed =
        Currency::FromDouble(FSimplified->Value().toDouble()).Round(4, TRoundingMode::HalfEven).Round(2, TRoundingMode::HalfAwayFromZero);
    // The proposal is only shown, never written into the field: the user has to type the converted
    // amount, as this sentence tells them.
    const QString tail = QStringLiteral(" Kwota w polu się nie zmienia - wpisz ją, jeżeli dotyczy (część według art. 19 ust. 1 pkt 3 "
                                        "bez zmiany, ust. 6e).");
    if (shift < 0)
        return Format(QStringLiteral("Zaliczki uproszczone: stawka podwyższona (%s), w tym roku podstawowa %d%% - kwota z zeznania "
                                     "zmniejszona o 13,6%% (art. 25 ust. 6d): %s zł × 0,864 = %s zł."),
                      yearText, FRates.Standard, FormatAmount(typed), FormatAmount(SimplifiedProposal())) +
               tail;
    return Format(QStringLiteral("Zaliczki uproszczone: stawka podstawowa (%s), w tym roku podwyższona %d%% - kwota z zeznania "
                                 "zwiększona o 15,8%% (art. 25 ust. 6c): %s zł × 1,158 = %s zł."),
                  yearText, FRates.Increased, FormatAmount(typed), FormatAmount(SimplifiedProposal())) +
           tail;
}

void TfrmKrCitSettings::RefreshHints()
{
    if (!FRevenueWarning)
        return;
    const QString warning = RevenueWarningText();
    FRevenueWarning->setText(warning);
    // The warning colour is for an exceeded threshold. The opposite message, an increased rate
    // without exceeding, is advice and keeps the normal colour.
    CitSettingsLabelColour(FRevenueWarning, FIncreasedLimit.Exceeded() ? WarningTextColor() : NormalTextColor());
    SetControlVisible(FRevenueWarning, !warning.isEmpty());
    const QString hint = SimplifiedHintText();
    FSimplifiedHint->setText(hint);
    SetControlVisible(FSimplifiedHint, !hint.isEmpty());
}

void TfrmKrCitSettings::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // The label carries the colour in its own palette, so the warning colour has to be set again
    // when the theme changes.
    if (FRevenueWarning && FIncreasedLimit.Exceeded())
        CitSettingsLabelColour(FRevenueWarning, WarningTextColor());
}

void TfrmKrCitSettings::UpdateControls()
{
    // Grid focus events can arrive while the tabs are still being built. The save button is
    // created after all of them, so once it exists the controls used below exist too.
    if (!FSaveButton)
        return;
    const bool editable = Editable();
    for (QWidget* w : std::initializer_list<QWidget*>{FRate, FSmall, FMode, FLimit, FEurRate, FDeductLosses, FEstonian, FPostAdvance})
        SetControlEnabled(w, editable);
    // The amount is open just in the simplified mode, and the two accounts below just when posting
    // the advance is switched on; in other cases the values stay visible and are still saved.
    SetControlEnabled(FSimplified, editable && FMode->currentIndex() == static_cast<int>(kamSimplified));
    SetControlEnabled(FTaxAccount, editable && FPostAdvance->isChecked());
    SetControlEnabled(FTaxLiabilityAccount, editable && FPostAdvance->isChecked());
    FSaveButton->setEnabled(editable);
    const bool provider = SelectedProvider() >= 0;
    // Switching a provider needs an open year, whereas the preview stores nothing and so needs
    // neither the right to edit nor an open year.
    FToggleProviderButton->setEnabled(editable && provider && !SelectedYear().IsClosed());
    FPreviewButton->setEnabled(provider && SelectedYear().Id != 0);
    const bool loss = SelectedLoss() >= 0;
    // Losses belong to the company and not to the year, so these buttons depend on the rights and
    // the focused loss, not on the year. Editing needs no right here because the editor is told
    // whether changes are allowed.
    FAddLossButton->setEnabled(FAccess.CanAdd());
    FEditLossButton->setEnabled(loss);
    FDeleteLossButton->setEnabled(FAccess.CanDelete() && loss);
}

void TfrmKrCitSettings::SettingChanged()
{
    if (FLoading)
        return;
    FModified = true;
    RefreshHints();
    UpdateControls();
}

// Moves the combo without running YearChanged, which returns at once while FLoading is set.
void TfrmKrCitSettings::SelectYearIndex(int AIndex)
{
    FLoading = true;
    FYearCombo->setCurrentIndex(AIndex);
    FLoading = false;
}

void TfrmKrCitSettings::YearChanged()
{
    if (FLoading)
        return;
    const TKrYear year = SelectedYear();
    // FSettings.YearId is the year now shown in the controls; selecting it again must not reload
    // it and lose the edits.
    if (year.Id == 0 || year.Id == FSettings.YearId)
        return;
    if (FModified && !FConfirm(QStringLiteral("Ustawienia CIT roku nie zostały zapisane. Porzucić zmiany?"))) {
        // On refusal the combo already shows the new year while the controls still hold the old
        // one. It is put back to the year of FSettings; otherwise Save would work with a selection
        // that does not match the settings.
        for (int i = 0; i < FYears.size(); ++i)
            if (FYears[i].Id == FSettings.YearId)
                SelectYearIndex(i);
        return;
    }
    LoadYear(year.Id);
    SetStatus(QString());
}

bool TfrmKrCitSettings::CalculateLimit()
{
    if (!CanEdit())
        return false;
    const double rate = FEurRate->Value().toDouble();
    // Written as a negation so that a value that is not a number is turned away as well as zero
    // and negative rates.
    if (!(rate > 0)) {
        SetStatus(QStringLiteral("Podaj średni kurs euro NBP z pierwszego dnia roboczego roku podatkowego."), true);
        return false;
    }
    // As the message below states, 2 000 000 euro is multiplied by the rate and rounded to 1000
    // zł: 4.2567 gives 8 513 400 and then 8 513 000. The result goes into the field and is stored
    // only by Save.
    const Currency limit = KrCitSmallTaxpayerLimit(rate);
    FLimit->SetValue(limit.ToDouble());
    FModified = true;
    SetStatus(Format(QStringLiteral("Limit przychodów: 2 000 000 euro × %s = %s zł (w zaokrągleniu do 1000 zł)."),
                     FormatFloat(QStringLiteral("0.0000"), rate), FormatCurr(QStringLiteral(",0"), limit)));
    return true;
}

bool TfrmKrCitSettings::Save()
{
    if (!CanEdit() || SelectedYear().Id == 0)
        return false;
    // A mistyped Estonian date would otherwise be stored as none.
    if (!CheckDateFields())
        return false;
    // Works on a copy. If validation or the store refuses it, FSettings, the controls and
    // FModified stay as they were, and the user can correct the input and try again.
    TKrCitSettings s = ReadSettings();
    // Validated against the rates of the selected year, which ShowSettings put in FRates.
    const QString error = s.Validate(FRates);
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    try {
        FCit->SaveSettings(s, FAccess.UserName);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // The stored copy becomes the loaded one, and showing it puts the rounded amounts and
    // normalized account numbers into the fields and clears FModified.
    FSettings = s;
    ShowSettings();
    MarkSaved();
    SetStatus(Format(QStringLiteral("Zapisano ustawienia CIT roku %s."), FYearCombo->currentText()));
    return true;
}

// ---- Losses ----

void TfrmKrCitSettings::FillLosses()
{
    FLosses = FCit->GetLosses(FCompany.Id);
    FLossesView->BeginUpdate();
    SetGridRowCount(FLossesView, static_cast<int>(FLosses.size()));
    for (int i = 0; i < FLosses.size(); ++i) {
        const TKrCitLoss& l = FLosses[i];
        SetGridValue(FLossesView, i, clcId, l.Id);
        SetGridValue(FLossesView, i, clcYear, l.LossYear);
        SetGridValue(FLossesView, i, clcSource, KrIncomeSourceCaption(l.IncomeSource));
        SetGridValue(FLossesView, i, clcAmount, QVariant::fromValue(l.Amount));
        SetGridValue(FLossesView, i, clcDeducted, QVariant::fromValue(l.Deducted));
        const Currency remaining = l.Amount - l.Deducted;
        // Never shown below zero: a loss of 1000 with 1200 deducted leaves 0, which also keeps the
        // column's total from being lowered by such a row.
        SetGridValue(FLossesView, i, clcRemaining, QVariant::fromValue(remaining > Currency() ? remaining : Currency()));
        SetGridValue(FLossesView, i, clcOneTime, l.OneTimeUsed ? QStringLiteral("tak") : QString());
        SetGridValue(FLossesView, i, clcDescription, l.Description);
    }
    FLossesView->EndUpdate();
    UpdateAutoSummary(FLossesView);
}

bool TfrmKrCitSettings::AddLoss()
{
    if (!FAccess.CanAdd())
        return false;
    TKrCitLoss loss;
    InitKrCitLoss(loss, FCompany.Id);
    const TKrYear year = SelectedYear();
    int y = 0, m = 0, d = 0;
    if (year.Id != 0 && year.DateFrom != 0)
        DecodeDate(year.DateFrom, y, m, d);
    // Proposes the calendar year before the one in which the selected fiscal year starts: a year
    // from 01.07.2026 gives 2025. Without a fiscal year it is 0 and the user has to enter it.
    loss.LossYear = year.Id != 0 ? y - 1 : 0;
    // An accepted dialog is not enough; the record must also have got an id, since that id is used
    // to find the new row.
    const bool saved = FLossEditor(loss) && loss.Id != 0;
    // The list is read again even after a cancelled dialog, so it shows the losses as they are
    // stored now.
    FillLosses();
    if (saved) {
        LocateGridRow(FLossesView, loss.Id, clcId);
        SetStatus(Format(QStringLiteral("Zapisano stratę za rok %d."), loss.LossYear));
    }
    UpdateControls();
    return saved;
}

bool TfrmKrCitSettings::EditLoss()
{
    const int index = SelectedLoss();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz stratę na liście."), true);
        return false;
    }
    // The editor works on a copy, so a cancelled edit leaves FLosses untouched. There is no check
    // of rights here, because the default editor receives CanEdit() itself.
    TKrCitLoss loss = FLosses[index];
    const bool result = FLossEditor(loss);
    FillLosses();
    // Reloading rebuilds the rows, so the focus is brought back by id.
    LocateGridRow(FLossesView, loss.Id, clcId);
    UpdateControls();
    return result;
}

bool TfrmKrCitSettings::DeleteLoss()
{
    const int index = SelectedLoss();
    if (!FAccess.CanDelete() || index < 0)
        return false;
    // A copy, because FillLosses replaces FLosses while the last message still needs the year of
    // the deleted loss.
    const TKrCitLoss loss = FLosses[index];
    if (!FConfirm(Format(QStringLiteral("Usunąć stratę za rok %d (%s)?"), loss.LossYear, KrIncomeSourceCaption(loss.IncomeSource))))
        return false;
    try {
        FCit->DeleteLoss(loss.Id);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FillLosses();
    UpdateControls();
    SetStatus(Format(QStringLiteral("Usunięto stratę za rok %d."), loss.LossYear));
    return true;
}

// ---- Providers ----

void TfrmKrCitSettings::FillProviders()
{
    if (!FProvidersView)
        return;
    const TKrYear year = SelectedYear();
    // Loaded before the rows are written, since ProviderEnabled reads these settings for the state
    // column.
    FProviderSettings = year.Id != 0 ? FCit->GetProviderSettings(year.Id) : TKrCitProviderSettings{};
    // Remembered before the rows are rebuilt. Numbers start at 1, so 0 can stand for no focused
    // row.
    const int focused = FocusedGridRow(FProvidersView) >= 0 ? FocusedGridInt(FProvidersView, cpcNumber) : 0;
    const TKrCitAdjustmentProviders providers = Providers();
    FProvidersView->BeginUpdate();
    SetGridRowCount(FProvidersView, static_cast<int>(providers.size()));
    for (size_t i = 0; i < providers.size(); ++i) {
        const auto& p = providers[i];
        const int row = static_cast<int>(i);
        SetGridValue(FProvidersView, row, cpcNumber, row + 1);
        SetGridValue(FProvidersView, row, cpcName, p->Name());
        SetGridValue(FProvidersView, row, cpcOrigin, KrCitAdjustmentOriginCaption(p->Origin()));
        SetGridValue(FProvidersView, row, cpcState, ProviderEnabled(p) ? QStringLiteral("włączona") : QStringLiteral("wyłączona"));
        SetGridValue(FProvidersView, row, cpcDescription, p->Description());
    }
    FProvidersView->EndUpdate();
    if (focused > 0)
        LocateGridRow(FProvidersView, focused, cpcNumber);
    if (providers.empty()) {
        FProviderInfo->setText(QStringLiteral("Program nie ma dostawców korekt automatycznych - korekty wpisuje się ręcznie w oknie "
                                              "zaliczek CIT."));
        FProviderInfo->setToolTip(QString());
    }
    UpdateControls();
}

bool TfrmKrCitSettings::ToggleProvider()
{
    const int index = SelectedProvider();
    const TKrYear year = SelectedYear();
    if (!CanEdit() || index < 0 || year.Id == 0)
        return false;
    const auto provider = Providers()[static_cast<size_t>(index)];
    // The new state is the opposite of the one loaded last. FillProviders then reads the switches
    // again, so the grid shows what was stored.
    const bool enable = !ProviderEnabled(provider);
    try {
        FCit->SetProviderEnabled(year.Id, provider->Code(), enable, FAccess.UserName);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FillProviders();
    SetStatus(Format(QStringLiteral("Korekty „%s” w roku %s: %s."), provider->Name(), year.DisplayName(),
                     enable ? QStringLiteral("włączone") : QStringLiteral("wyłączone")));
    return true;
}

bool TfrmKrCitSettings::PreviewProvider()
{
    const int index = SelectedProvider();
    const TKrYear year = SelectedYear();
    if (index < 0 || year.Id == 0) {
        SetStatus(QStringLiteral("Zaznacz dostawcę korekt na liście."), true);
        return false;
    }
    const auto provider = Providers()[static_cast<size_t>(index)];
    // Covers the whole year, with all its months, so the preview is cumulative up to the context's
    // end date, which the summary names.
    const TKrCitProviderContext context = TKrCitProviderContext::Create(year, year.MonthCount(), false, FClock());
    try {
        // Asks the provider directly and saves nothing. A provider switched off for the year can
        // be previewed too; the summary then says that it is off.
        FPreview = TKrCitCalculator::ProviderAdjustments(provider, context);
    } catch (const EKrError& e) {
        FPreview.clear();
        FillPreview();
        SetStatus(e.Message(), true);
        return false;
    }
    FillPreview();
    const QString summary = Format(QStringLiteral("%s - rok %s narastająco do %s: %d korekt, wpływ na dochód %s zł%s."), provider->Name(),
                                   year.DisplayName(), DateToStr(context.DateTo), static_cast<int>(FPreview.size()),
                                   FormatAmount(KrCitAdjustmentsIncomeEffect(FPreview)),
                                   ProviderEnabled(provider) ? QString() : QStringLiteral(" (dostawca wyłączony w roku)"));
    FPreviewSummary->setText(summary);
    FPreviewSummary->setToolTip(summary);
    ShowPreviewTab();
    SetStatus(QString());
    return true;
}

void TfrmKrCitSettings::FillPreview()
{
    if (!FPreviewView)
        return;
    const TKrYear year = SelectedYear();
    int y = 0, m = 0, d = 0;
    if (year.DateFrom != 0)
        DecodeDate(year.DateFrom, y, m, d);
    FPreviewView->BeginUpdate();
    SetGridRowCount(FPreviewView, static_cast<int>(FPreview.size()));
    for (int i = 0; i < FPreview.size(); ++i) {
        const TKrCitAdjustment& a = FPreview[i];
        SetGridValue(FPreviewView, i, cvcNumber, i + 1);
        // Counts months from zero across years and takes the year and month back by division. For
        // a year from July 2025, period 8 gives 2025 * 12 + 7 - 1 + 8 - 1 = 24313, that is year
        // 2026, remainder 1, so February 2026.
        const int month = y * 12 + m - 1 + a.PeriodNumber - 1;
        // Without a start date there is no calendar month to work out, and the cell is left alone.
        if (y != 0)
            SetGridMonth(FPreviewView, i, cvcMonth, month / 12, month % 12 + 1);
        SetGridValue(FPreviewView, i, cvcKind, KrCitAdjustmentKindCaption(a.Kind));
        SetGridValue(FPreviewView, i, cvcSource, KrIncomeSourceCaption(a.IncomeSource));
        SetGridValue(FPreviewView, i, cvcAmount, QVariant::fromValue(a.Amount));
        SetGridValue(FPreviewView, i, cvcEffect, QVariant::fromValue(a.IncomeEffect()));
        SetGridValue(FPreviewView, i, cvcDescription, a.Description);
    }
    FPreviewView->EndUpdate();
    UpdateAutoSummary(FPreviewView);
}
