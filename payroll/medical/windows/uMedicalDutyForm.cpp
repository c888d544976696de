/*
 * Builds the medical duty window and its three record dialogs. The window keeps a list of records
 * per tab, fills a grid from it and finds the focused record again by its Id; adding or editing
 * hands a copy of a record to a dialog, and after a save the list is read anew. The pay settings
 * are held in the window and price each duty as the schedule loads, so they have to be read before
 * the duties. Loading the schedule also runs the working time check, and its findings take
 * precedence over the "saved" messages about duties and consents. The dialogs start from the
 * record they were given, overwrite what their controls show and pass the result with its check to
 * the repository's save method.
 */
#include "payroll/medical/windows/uMedicalDutyForm.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/contracts/uContractPersonChoice.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppBodyTabs.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

namespace {

// Decodes the bytes as UTF-8, so the Polish letters come out right only while the literals are
// compiled as UTF-8.
QString MdwText(const char* AText)
{
    return QString::fromUtf8(AText);
}

const QString MdwTitle = QStringLiteral("Dyżury medyczne");

// The values are the grid's column numbers, so their order has to follow the AddGridColumn calls
// in BuildDutiesTab, with the Id added first by AddRecordGrid. A column put in on one side only
// shifts the later values under the wrong headings.
enum TDutyColumn { dcId, dcPerson, dcKind, dcDate, dcTime, dcHours, dcDay, dcNight, dcSunday, dcHoliday, dcAmount, dcPlace, dcNotes };
// Follows the columns of BuildEmployeesTab in the same way, again with the Id at 0.
enum TEmployeeColumn { ecId, ecPerson, ecContract, ecFrom, ecTo, ecNorm, ecNotes };
// Follows the columns of BuildOptOutsTab. ocTo is the end date as entered, ocEffectiveEnd the one
// the record works out.
enum TOptOutColumn { ocId, ocPerson, ocFrom, ocTo, ocSigned, ocRevoked, ocEffectiveEnd, ocStatus, ocNotes };

// Minutes as hours of the money type, to four decimals.
Currency MdwHours(qint64 AMinutes)
{
    // The raw value counts ten-thousandths, so minutes are multiplied by 10000 before the division
    // by 60: 455 minutes give 4550000 / 60 = 75833.33, rounded to 75833, which is 7.5833 hours.
    // Dividing first would lose the part of an hour.
    return Currency::FromRaw(static_cast<std::int64_t>(RoundedDivide(__int128(AMinutes) * 10000, 60, TRoundingMode::HalfAwayFromZero)));
}

// A field without a value counts as 0. The fields read this way show no decimals, so the rounding
// mainly keeps a double just below a whole number from being cut down to the next lower one.
int MdwWhole(const TNumberEdit* AEdit)
{
    return AEdit->Value().isNull() ? 0 : static_cast<int>(std::nearbyint(AEdit->AsDouble()));
}

Currency MdwMoney(const TNumberEdit* AEdit)
{
    return AEdit->AsCurrency();
}

// "37:55" as 2275; hours above 23 are the point of a weekly norm, so only the colon form is read.
int MdwWeeklyMinutes(const QString& AText)
{
    const QStringList parts = AText.trimmed().split(u':');
    // Exactly one colon is accepted: both "37" and "37:55:00" give -1, which ReadEmployee turns
    // into its message about the form.
    if (parts.size() != 2)
        return -1;
    // toInt clears the flag for an empty or non-numeric part, so ":30" is refused and not read as
    // half an hour.
    bool hoursOk = false, minutesOk = false;
    const int hours = parts[0].toInt(&hoursOk);
    const int minutes = parts[1].toInt(&minutesOk);
    if (!hoursOk || !minutesOk || hours < 0 || minutes < 0 || minutes > 59)
        return -1;
    return hours * 60 + minutes;
}

// The name is empty for a record made from nothing, and then the general caption is shown. A new
// duty started from a focused row already carries that person's name and shows it.
QString MdwSubtitle(const QString& APersonName, const char* AEmpty)
{
    return APersonName.isEmpty() ? MdwText(AEmpty) : APersonName;
}

} // namespace

// Lies outside the unnamed namespace, unlike the helpers above, so other units can use the same
// text. AddPersonCombo below passes it on as the function that names the items.
QString MedicalPersonItemText(const TContractPerson& APerson)
{
    return ContractPersonChoiceText(APerson);
}

// ---- the window --------------------------------------------------------------------------------------------

TfrmMedicalDuties::TfrmMedicalDuties(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                     const TPayrollAccess& AAccess, TDateTime AToday)
    : TPayrollEmploymentForm(AOwner, MdwTitle, ARepository, ACompany, AAccess, AToday, MdwText("Okno dyżurów medycznych wymaga repozytorium kadr i płac."))
{
    SetTitle(MdwTitle, Format(MdwText("%s (NIP %s) - grafik dyżurów, pracownicy medyczni, zgody opt-out, wynagrodzenie"), ACompany.ShortName,
                              ACompany.NipText()));
    resize(1100, 600);
    // Has to exist before LoadAll, which reads everything through it. The window owns it, and the
    // dialogs borrow the bare pointer while they run.
    FDuties = std::make_unique<TMedicalDutyRepository>(ARepository);

    // Adding and editing reach the dialogs only through these three members, so replacing one
    // changes what both actions open. An editor gets the record by reference and returns true when
    // it was stored; after adding, the Id must no longer be 0 either. The lambdas read the rights
    // and the user name when they run, not here.
    FDutyEditor = [this](TMedicalDuty& A) { return TfrmMedicalDuty::Execute(FDuties.get(), A, FAccess.UserName, FCanEdit); };
    FEmployeeEditor = [this](TMedicalEmployee& A) { return TfrmMedicalEmployee::Execute(FDuties.get(), A, FAccess.UserName, FCanEdit); };
    FOptOutEditor = [this](TMedicalOptOut& A) { return TfrmMedicalOptOut::Execute(FDuties.get(), A, FAccess.UserName, FCanEdit); };

    // ShowTab uses the value of TMedicalDutyTab as the page index, so the pages have to be built
    // in the order of that enum.
    FTabs = AddBodyTabs(this);
    BuildDutiesTab();
    BuildEmployeesTab();
    BuildOptOutsTab();
    BuildSettingsTab();
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Comes after all four pages are built, because the loaders and UpdateButtons touch controls
    // on each of them.
    LoadAll();
    // LoadAll may already have written the result of the check. The view-only notice replaces a
    // result without findings but never a list of violations, which matters more to the reader.
    if (!FCanView)
        SetStatus(MdwText("Brak prawa podglądu danych kadrowych."), true);
    else if (!FCanEdit && FViolations.isEmpty())
        SetStatus(MdwText("Tylko podgląd - zmiany wymagają prawa zmian danych kadrowych."));
}

TfrmMedicalDuties::~TfrmMedicalDuties() = default;

// Makes the three record buttons of a tab and keeps them under the tab's number, where
// UpdateButtons and the ...ButtonOf methods look them up. The panel is returned so that the caller
// can add its own buttons and the search field beside them.
TLayoutGroup* TfrmMedicalDuties::AddRecordButtons(TLayoutGroup* APage, TMedicalDutyTab ATab, std::function<void()> AAdd,
                                                  std::function<void()> AEdit, std::function<void()> ADelete)
{
    TLayoutGroup* tools = AddPanel(APage, TLayoutDirection::Flow);
    const int tab = int(ATab);
    // Mind the names: FEditButtons holds the "Dodaj" button, which needs the right to edit, while
    // the "Edytuj" button is in FOpenButtons.
    FEditButtons[tab] = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, std::move(AAdd));
    FOpenButtons[tab] = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, std::move(AEdit));
    FDeleteButtons[tab] = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, std::move(ADelete));
    return tools;
}

// Sets up what the three record grids share. The Id column is added here, before the caller's own,
// which is why dcId, ecId and ocId are all 0 and the Selected...Index methods can find the record.
TGridTableView* TfrmMedicalDuties::AddRecordGrid(TLayoutGroup* APage, const QString& AHint, std::function<void()> AEdit)
{
    TGridTableView* view = AddGrid(APage, 250);
    APage->SetItemStretch(view, 1);
    SetupReadOnlyGrid(view);
    if (!AHint.isEmpty())
        view->setToolTip(AHint);
    AddGridColumn(view, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    // UpdateButtons goes through the buttons of every list tab and the settings controls, so a
    // grid must get no rows before all the pages are built.
    view->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(view, {std::move(AEdit), {}, {}});
    return view;
}

void TfrmMedicalDuties::BuildDutiesTab()
{
    TLayoutGroup* page = AddGroup(FTabs, MdwText("Grafik dyżurów"));
    TLayoutGroup* filter = TAppDateRangeFilter::AddPanel(page);
    FDates = new TAppDateRangeFilter(this, filter, MdwText("Dzień dyżuru:"), drpThisMonth, {}, FToday);
    // Set once the filter is made; the first load comes from LoadAll, when the grid and the
    // summary label exist. From then on a new range reloads only the schedule and its check.
    FDates->OnChange = [this] { LoadDuties(); };
    TLayoutGroup* tools = AddRecordButtons(
        page, TMedicalDutyTab::mdtDuties, [this] { AddDuty(); }, [this] { EditDuty(); }, [this] { DeleteDuty(); });
    // Reads all four tabs again, not just this one. The settings fields are filled from the stored
    // values too, so changes typed there and not yet saved are replaced.
    AddButton(tools, MdwText("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    FDutyView = AddRecordGrid(page, QString(), [this] { EditDuty(); });
    FDutySearch = new TAppGridSearch(this, tools, {FDutyView}, 200);
    AddGridColumn(FDutyView, MdwText("Pracownik"), TGridValueType::String, 180);
    AddGridColumn(FDutyView, MdwText("Rodzaj"), TGridValueType::String, 110);
    AddGridDateColumn(FDutyView, MdwText("Dzień"), 90);
    AddGridColumn(FDutyView, MdwText("Godziny"), TGridValueType::String, 130);
    AddGridAmountColumn(FDutyView, MdwText("Czas (godz.)"), 80);
    AddGridAmountColumn(FDutyView, MdwText("Dzień powszedni"), 80);
    AddGridAmountColumn(FDutyView, MdwText("Noc"), 80);
    AddGridAmountColumn(FDutyView, MdwText("Niedziela"), 80);
    AddGridAmountColumn(FDutyView, MdwText("Święto"), 80);
    AddGridAmountColumn(FDutyView, MdwText("Kwota"), 100);
    AddGridColumn(FDutyView, MdwText("Miejsce"), TGridValueType::String, 140);
    AddGridColumn(FDutyView, MdwText("Uwagi"), TGridValueType::String, 180);
    // Wrapped: with the pay settings the line is longer than a small screen is wide.
    FDutySummary = AddLabel(page, QString(), true);
}

void TfrmMedicalDuties::BuildEmployeesTab()
{
    TLayoutGroup* page = AddGroup(FTabs, MdwText("Pracownicy medyczni"));
    TLayoutGroup* tools = AddRecordButtons(
        page, TMedicalDutyTab::mdtEmployees, [this] { AddEmployee(); }, [this] { EditEmployee(); }, [this] { DeleteEmployee(); });
    FEmployeeView = AddRecordGrid(
        page,
        MdwText("Norma czasu pracy pracownika podmiotu leczniczego: 7 godz. 35 min na dobę i przeciętnie 37 godz. 55 min tygodniowo w "
                "okresie rozliczeniowym do 3 miesięcy (art. 93 ust. 1 i 4 ustawy o działalności leczniczej); pracownicy techniczni, obsługi "
                "i gospodarczy - 8 godz. (ust. 2). Dzień urlopu - 7 godz. 35 min (art. 154² § 4 KP)."),
        [this] { EditEmployee(); });
    new TAppGridSearch(this, tools, {FEmployeeView}, 200);
    AddGridColumn(FEmployeeView, MdwText("Pracownik"), TGridValueType::String, 200);
    AddGridColumn(FEmployeeView, MdwText("Umowa o pracę"), TGridValueType::String, 120);
    AddGridDateColumn(FEmployeeView, MdwText("Od"), 90);
    AddGridDateColumn(FEmployeeView, MdwText("Do"), 90);
    AddGridColumn(FEmployeeView, MdwText("Norma"), TGridValueType::String, 280);
    AddGridColumn(FEmployeeView, MdwText("Uwagi"), TGridValueType::String, 200);
}

void TfrmMedicalDuties::BuildOptOutsTab()
{
    TLayoutGroup* page = AddGroup(FTabs, MdwText("Zgody opt-out"));
    TLayoutGroup* tools = AddRecordButtons(
        page, TMedicalDutyTab::mdtOptOuts, [this] { AddOptOut(); }, [this] { EditOptOut(); }, [this] { DeleteOptOut(); });
    FOptOutView = AddRecordGrid(page,
                                MdwText("Praca przeciętnie ponad 48 godzin tygodniowo tylko po zgodzie pracownika na piśmie; zgodę można "
                                        "cofnąć na piśmie z miesięcznym wyprzedzeniem; brak zgody nie może powodować gorszego traktowania "
                                        "(art. 96 ustawy o działalności leczniczej)."),
                                [this] { EditOptOut(); });
    new TAppGridSearch(this, tools, {FOptOutView}, 200);
    AddGridColumn(FOptOutView, MdwText("Pracownik"), TGridValueType::String, 200);
    AddGridDateColumn(FOptOutView, MdwText("Od"), 90);
    AddGridDateColumn(FOptOutView, MdwText("Do"), 90);
    AddGridDateColumn(FOptOutView, MdwText("Podpisana"), 90);
    AddGridDateColumn(FOptOutView, MdwText("Cofnięta"), 90);
    AddGridDateColumn(FOptOutView, MdwText("Obowiązuje do"), 100);
    AddGridColumn(FOptOutView, MdwText("Stan"), TGridValueType::String, 260);
    AddGridColumn(FOptOutView, MdwText("Uwagi"), TGridValueType::String, 160);
}

void TfrmMedicalDuties::BuildSettingsTab()
{
    TLayoutGroup* page = AddGroup(FTabs, MdwText("Ustawienia wynagrodzenia"));
    // LoadSettings and SaveSettings rely on this order: index 0 is the supplement, index 1 the
    // hourly rate.
    FMethod = AddCombo(page, MdwText("Wynagrodzenie za dyżur:"),
                       {MedicalPayMethodText(TMedicalDutyPayMethod::mdmSupplement), MedicalPayMethodText(TMedicalDutyPayMethod::mdmRate)},
                       420);
    // Makes one numeric field of the rows below. Percentages and hours have no decimals and get
    // the plain "0" format; the rates keep two decimals and the field's own format.
    const auto number = [this](TLayoutGroup* ARow, const char* ACaption, int ADecimals, int AWidth) {
        TNumberEdit* edit = AddNumber(ARow, MdwText(ACaption), ADecimals, AWidth);
        if (ADecimals == 0)
            edit->SetDisplayFormat(QStringLiteral("0"));
        return edit;
    };
    TLayoutGroup* percents = AddPanel(page, TLayoutDirection::Horizontal);
    FDayPercent = number(percents, "Dodatek % - dzień powszedni:", 0, 80);
    FHigherPercent = number(percents, "noc, niedziela, święto:", 0, 80);
    TLayoutGroup* rates = AddPanel(page, TLayoutDirection::Horizontal);
    FDayRate = number(rates, "Stawka za godzinę - dzień powszedni:", 2, 100);
    FHigherRate = number(rates, "noc, niedziela, święto:", 2, 100);
    TLayoutGroup* standby = AddPanel(page, TLayoutDirection::Horizontal);
    FStandbyPercent = number(standby, "Gotowość - % stawki godzinowej:", 0, 80);
    FStandbyRate = number(standby, "albo stawka za godzinę (0 - procent):", 2, 100);
    TLayoutGroup* day = AddPanel(page, TLayoutDirection::Horizontal);
    FHolidayStart = AddText(day, MdwText("Doba niedzieli i święta od:"), 5, 60);
    // Entered in whole hours but kept in minutes: LoadSettings divides by 60 and SaveSettings
    // multiplies back.
    FOptOutLimit = number(day, "Limit przy opt-out (godz. tygodniowo, 0 - bez):", 0, 70);
    // Only a label, as the night hours belong to the company's HR settings and can't be changed
    // here; LoadSettings writes the text.
    FNightLabel = AddSummaryLabel(day);
    FNightLabel->setObjectName(QStringLiteral("lblNight"));
    TLayoutGroup* save = AddPanel(page, TLayoutDirection::Flow);
    FSaveSettingsButton = AddButton(save, MdwText("Zapisz ustawienia"), TAppIcon::aiSave, [this] { SaveSettings(); });
    FSaveSettingsButton->setObjectName(QStringLiteral("btnSaveSettings"));
    AddLabel(page,
             MdwText("Dyżur medyczny wlicza się do czasu pracy; wynagrodzenie jak za pracę w godzinach nadliczbowych - wynagrodzenie "
                     "normalne i dodatek 50% (dzień powszedni) albo 100% (noc, niedziela, święto) (art. 95 ust. 3 i 5 ustawy o działalności "
                     "leczniczej, art. 151¹ § 1-3 KP), godziny w porze nocnej - także dodatek za pracę w nocy (art. 151⁸ KP); regulamin może "
                     "przewidywać więcej. Gotowość do udzielania świadczeń poza zakładem nie jest czasem pracy - 50% stawki godzinowej "
                     "wynagrodzenia zasadniczego (art. 98; wezwanie - wpis dyżuru)."),
             true);
}

// Returns the button from FEditButtons, where AddRecordButtons puts "Dodaj". The settings tab has
// no record buttons, so it gets a null pointer before its number is used as an index; callers have
// to expect that.
QPushButton* TfrmMedicalDuties::AddButtonOf(TMedicalDutyTab ATab) const
{
    return ATab == TMedicalDutyTab::mdtSettings ? nullptr : FEditButtons[int(ATab)];
}

// The "Edytuj" button is in FOpenButtons, not in FEditButtons.
QPushButton* TfrmMedicalDuties::EditButtonOf(TMedicalDutyTab ATab) const
{
    return ATab == TMedicalDutyTab::mdtSettings ? nullptr : FOpenButtons[int(ATab)];
}

QPushButton* TfrmMedicalDuties::DeleteButtonOf(TMedicalDutyTab ATab) const
{
    return ATab == TMedicalDutyTab::mdtSettings ? nullptr : FDeleteButtons[int(ATab)];
}

void TfrmMedicalDuties::ShowTab(TMedicalDutyTab ATab)
{
    // The tab widget is looked up among the children of FTabs, and without one the call does
    // nothing.
    if (auto* tabs = FTabs->findChild<QTabWidget*>())
        tabs->setCurrentIndex(int(ATab));
}

int TfrmMedicalDuties::SelectedDutyIndex() const
{
    // Goes through the Id and not the row number, so the result doesn't depend on the order in
    // which the grid shows its rows. The callers take a negative index as nothing selected.
    return RecordIndexOfId(FDutyItems, FocusedGridInt(FDutyView, dcId));
}

int TfrmMedicalDuties::SelectedEmployeeIndex() const
{
    return RecordIndexOfId(FEmployeeItems, FocusedGridInt(FEmployeeView, ecId));
}

int TfrmMedicalDuties::SelectedOptOutIndex() const
{
    return RecordIndexOfId(FOptOutItems, FocusedGridInt(FOptOutView, ocId));
}

void TfrmMedicalDuties::LoadAll()
{
    // The schedule prices its entries with the settings just read.
    LoadSettings();
    LoadDuties();
    LoadEmployees();
    LoadOptOuts();
    UpdateButtons();
}

void TfrmMedicalDuties::LoadSettings()
{
    FSettings = FDuties->GetSettings(FCompany.Id);
    // Any method other than the rate is shown as the supplement, in the order of the items made in
    // BuildSettingsTab.
    FMethod->setCurrentIndex(FSettings.Method == TMedicalDutyPayMethod::mdmRate ? 1 : 0);
    FDayPercent->SetValue(FSettings.DayPercent);
    FHigherPercent->SetValue(FSettings.HigherPercent);
    FDayRate->SetValue(FSettings.DayRate.ToDouble());
    FHigherRate->SetValue(FSettings.HigherRate.ToDouble());
    FHolidayStart->setText(MedicalClockText(FSettings.HolidayStart));
    // A whole-number division: 4680 minutes show as 78. Minutes beyond a full hour would be
    // dropped here and lost at the next save.
    FOptOutLimit->SetValue(FSettings.OptOutWeeklyMinutes / 60);
    FStandbyPercent->SetValue(FSettings.StandbyPercent);
    FStandbyRate->SetValue(FSettings.StandbyRate.ToDouble());
    const QString night = Format(MdwText("Pora nocna %s - z ustawień kadr firmy (harmonogramy)."), FSettings.NightText());
    FNightLabel->setText(night);
    FNightLabel->setToolTip(night);
}

// Fills the grid and adds up the summary in one pass, then checks the same range. It needs
// FSettings to be current, and since it may write to the status line, a caller's own message has
// to come after it.
void TfrmMedicalDuties::LoadDuties()
{
    const TAppDateRange range = FDates->Range();
    // Without the right to view, the repository isn't asked at all; the empty list clears the grid
    // and brings the summary down to zero entries.
    FDutyItems = FCanView ? FDuties->GetDuties(FCompany.Id, range.DateFrom, range.DateTo, 0) : TMedicalDuties();
    TMedicalDutyHours hours;
    qint64 standby = 0;
    Currency total;
    FillGridRecords(FDutyView, FDutyItems, [&](int ARow, const TMedicalDuty& d) {
        // Hours and amount are worked out at each load from the settings now in force, so changed
        // rates show on duties entered earlier as well. That is why SaveSettings loads the
        // schedule again.
        const TMedicalDutyPay pay = FDuties->DutyPay(d, FSettings);
        // The totals use the same result as the row, so the summary agrees with the grid. Standby
        // minutes are summed apart from the duty hours, because standby isn't working time.
        hours.Add(pay.Hours);
        standby += pay.StandbyMinutes;
        total += pay.Total();
        SetGridValue(FDutyView, ARow, dcPerson, d.PersonName);
        SetGridValue(FDutyView, ARow, dcKind, MedicalDutyKindText(d.Kind));
        SetGridDate(FDutyView, ARow, dcDate, d.Date);
        SetGridValue(FDutyView, ARow, dcTime, d.TimeText());
        SetGridValue(FDutyView, ARow, dcHours, QVariant::fromValue(MdwHours(d.Minutes())));
        SetGridValue(FDutyView, ARow, dcDay, QVariant::fromValue(MdwHours(pay.Hours.DayMinutes)));
        SetGridValue(FDutyView, ARow, dcNight, QVariant::fromValue(MdwHours(pay.Hours.NightMinutes)));
        SetGridValue(FDutyView, ARow, dcSunday, QVariant::fromValue(MdwHours(pay.Hours.SundayMinutes)));
        SetGridValue(FDutyView, ARow, dcHoliday, QVariant::fromValue(MdwHours(pay.Hours.HolidayMinutes)));
        SetGridValue(FDutyView, ARow, dcAmount, QVariant::fromValue(pay.Total()));
        SetGridValue(FDutyView, ARow, dcPlace, d.Place);
        SetGridValue(FDutyView, ARow, dcNotes, d.Notes);
    });
    const QString summary = Format(MdwText("Wpisy: %d; dyżury %s, gotowość %s; wynagrodzenie %s (%s)."), static_cast<int>(FDutyItems.size()),
                                   hours.Text(), MedicalMinutesText(static_cast<int>(standby)), FormatZloty(total), FSettings.PayText());
    FDutySummary->setText(summary);
    FDutySummary->setToolTip(summary);

    // A date of 0 is an open bound.
    const bool bounded = range.DateFrom != 0 && range.DateTo != 0;
    // Emptied even when no check follows; otherwise findings of an earlier range would keep
    // SetSavedStatus silent.
    FViolations.clear();
    if (FCanView && bounded)
        FViolations = FDuties->Check(FCompany.Id, range.DateFrom, range.DateTo, 0);
    // Findings come first and are shown as an error. With none, the status says whether the range
    // was checked, and for an empty schedule or a missing right to view it stays as it was.
    if (!FViolations.isEmpty())
        SetStatus(Format(MdwText("Kontrola dyżurów (%d): %s"), static_cast<int>(FViolations.size()), MedicalViolationsText(FViolations)), true);
    else if (FCanView && !FDutyItems.isEmpty())
        // An open bound gives no period to check, so the line says how to get one instead of reporting none.
        SetStatus(bounded ? MdwText("Kontrola dyżurów w okresie: bez uwag (48 godz., odpoczynek po dyżurze, 24 godz., ochrona rodzicielska).")
                          : MdwText("Kontrola dyżurów - wybierz okres od - do, aby sprawdzić limity czasu pracy."));
}

void TfrmMedicalDuties::LoadEmployees()
{
    // Reads norm periods without a date range, so the filter of the schedule has no effect on this
    // list.
    FEmployeeItems = FCanView ? FDuties->GetMedicalEmployees(FCompany.Id, 0) : TMedicalEmployees();
    FillGridRecords(FEmployeeView, FEmployeeItems, [&](int ARow, const TMedicalEmployee& e) {
        SetGridValue(FEmployeeView, ARow, ecPerson, e.PersonName);
        SetGridValue(FEmployeeView, ARow, ecContract, e.ContractNumber);
        SetGridDate(FEmployeeView, ARow, ecFrom, e.DateFrom);
        SetGridDate(FEmployeeView, ARow, ecTo, e.DateTo);
        SetGridValue(FEmployeeView, ARow, ecNorm, e.NormText());
        SetGridValue(FEmployeeView, ARow, ecNotes, e.Notes);
    });
}

void TfrmMedicalDuties::LoadOptOuts()
{
    FOptOutItems = FCanView ? FDuties->GetOptOuts(FCompany.Id, 0) : TMedicalOptOuts();
    FillGridRecords(FOptOutView, FOptOutItems, [&](int ARow, const TMedicalOptOut& c) {
        SetGridValue(FOptOutView, ARow, ocPerson, c.PersonName);
        SetGridDate(FOptOutView, ARow, ocFrom, c.DateFrom);
        SetGridDate(FOptOutView, ARow, ocTo, c.DateTo);
        SetGridDate(FOptOutView, ARow, ocSigned, c.SignedOn);
        SetGridDate(FOptOutView, ARow, ocRevoked, c.RevokedOn);
        // Derived by the record and shown beside the entered end and the withdrawal date, since a
        // withdrawn consent still runs for its notice period.
        SetGridDate(FOptOutView, ARow, ocEffectiveEnd, c.EffectiveEnd());
        // The state is given as of the window's today, not the system clock, so it agrees with the
        // dates offered for new records.
        SetGridValue(FOptOutView, ARow, ocStatus, c.StatusText(FToday));
        SetGridValue(FOptOutView, ARow, ocNotes, c.Notes);
    });
}

// Depends on the rights alone, not on the focused row; the delete methods themselves return when
// nothing is selected. The "Edytuj" buttons in FOpenButtons are left out on purpose of the rule
// below: a user without the right to edit may still open a record, and the dialog is told so
// through FCanEdit.
void TfrmMedicalDuties::UpdateButtons()
{
    for (int tab = 0; tab < MedicalListTabCount; ++tab) {
        FEditButtons[tab]->setEnabled(FCanEdit);
        FDeleteButtons[tab]->setEnabled(FCanDelete);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{FMethod, FDayPercent, FHigherPercent, FDayRate, FHigherRate, FStandbyPercent,
                                                      FStandbyRate, FHolidayStart, FOptOutLimit, FSaveSettingsButton})
        SetControlEnabled(w, FCanEdit);
}

bool TfrmMedicalDuties::ConfirmAction(const QString& AQuestion)
{
    // With no confirmation handler set the answer is no, so nothing is deleted without a question
    // having been asked.
    return FConfirm && FConfirm(AQuestion);
}

bool TfrmMedicalDuties::RunAction(const std::function<void()>& AAction)
{
    // Payroll and company errors end up in the status line and give false. The callers then return
    // before reloading, so the list and the error text stay in view.
    return CatchToStatus<EPayrollError, ECompanyError>(*this, AAction);
}

// Has to be called after LoadDuties, which refreshes FViolations and writes them to the status
// line. When there are any, the message is dropped so that it doesn't cover them.
void TfrmMedicalDuties::SetSavedStatus(const QString& AText)
{
    if (FViolations.isEmpty())
        SetStatus(AText);
}

bool TfrmMedicalDuties::AddDuty()
{
    if (!FCanEdit)
        return false;
    TMedicalDuty d = TMedicalDuty::New(FCompany.Id, 0);
    d.Date = FToday;
    // A new duty takes over the person, hours, place and kind of the focused one, which suits
    // entering a series. The day stays today and the notes stay empty.
    if (const int i = SelectedDutyIndex(); i >= 0) {
        // A reference into FDutyItems, valid only until LoadDuties replaces the list; the values
        // are copied out before the dialog opens.
        const TMedicalDuty& focused = FDutyItems[i];
        d.PersonId = focused.PersonId;
        d.PersonName = focused.PersonName;
        d.StartMinute = focused.StartMinute;
        d.EndMinute = focused.EndMinute;
        d.Place = focused.Place;
        d.Kind = focused.Kind;
    }
    // An Id still at 0 means that nothing was stored, whatever the editor returned.
    if (!FDutyEditor(d) || d.Id == 0)
        return false;
    // The reload comes before the row is located, as the new Id isn't in the grid until then. The
    // list still follows the date filter, so a duty saved for a day outside the range doesn't
    // appear in it.
    LoadDuties();
    LocateGridRow(FDutyView, d.Id, dcId);
    UpdateButtons();
    SetSavedStatus(Format(MdwText("Zapisano dyżur: %s %s %s."), d.PersonName, DateToText(d.Date), d.TimeText()));
    return true;
}

bool TfrmMedicalDuties::EditDuty()
{
    const int i = SelectedDutyIndex();
    if (i < 0) {
        SetStatus(MdwText("Zaznacz dyżur na liście."), true);
        return false;
    }
    // The dialog works on a copy, so a cancelled edit leaves the loaded list as it was.
    TMedicalDuty d = FDutyItems[i];
    // The right is tested after the dialog and not before: a user who may only view gets to see
    // the record, but no reload and no "saved" message follow.
    if (!FDutyEditor(d) || !FCanEdit)
        return false;
    LoadDuties();
    SetSavedStatus(MdwText("Zapisano dyżur."));
    return true;
}

bool TfrmMedicalDuties::DeleteDuty()
{
    const int i = SelectedDutyIndex();
    // Tested here as well as on the button, because the method can be called without it. A missing
    // selection ends quietly, unlike in EditDuty, which asks for one.
    if (!FCanDelete || i < 0)
        return false;
    const TMedicalDuty d = FDutyItems[i];
    if (!ConfirmAction(Format(MdwText("Usunąć dyżur: %s %s %s?"), d.PersonName, DateToText(d.Date), d.TimeText())))
        return false;
    if (!RunAction([&] { FDuties->DeleteDuty(d.Id); }))
        return false;
    LoadDuties();
    SetSavedStatus(MdwText("Usunięto dyżur."));
    return true;
}

bool TfrmMedicalDuties::AddEmployee()
{
    if (!FCanEdit)
        return false;
    TMedicalEmployee e = TMedicalEmployee::New(FCompany.Id, 0, 0);
    const QDate today = ToQDate(FToday);
    // A new norm period starts on the first day of the current month: with 15 March as today it is
    // offered from 1 March.
    e.DateFrom = EncodeDate(today.year(), today.month(), 1);
    if (!FEmployeeEditor(e) || e.Id == 0)
        return false;
    LoadEmployees();
    LocateGridRow(FEmployeeView, e.Id, ecId);
    UpdateButtons();
    // The schedule isn't loaded here, so no check has just run and the message goes straight to
    // the status line.
    SetStatus(Format(MdwText("Zapisano normę pracownika medycznego: %s."), e.PersonName));
    return true;
}

bool TfrmMedicalDuties::EditEmployee()
{
    const int i = SelectedEmployeeIndex();
    if (i < 0) {
        SetStatus(MdwText("Zaznacz pracownika medycznego na liście."), true);
        return false;
    }
    TMedicalEmployee e = FEmployeeItems[i];
    if (!FEmployeeEditor(e) || !FCanEdit)
        return false;
    LoadEmployees();
    SetStatus(MdwText("Zapisano normę pracownika medycznego."));
    return true;
}

bool TfrmMedicalDuties::DeleteEmployee()
{
    const int i = SelectedEmployeeIndex();
    if (!FCanDelete || i < 0)
        return false;
    const TMedicalEmployee e = FEmployeeItems[i];
    if (!ConfirmAction(Format(MdwText("Usunąć normę pracownika medycznego: %s od %s?"), e.PersonName, DateToText(e.DateFrom))))
        return false;
    if (!RunAction([&] { FDuties->DeleteMedicalEmployee(e.Id); }))
        return false;
    LoadEmployees();
    SetStatus(MdwText("Usunięto normę pracownika medycznego."));
    return true;
}

bool TfrmMedicalDuties::AddOptOut()
{
    if (!FCanEdit)
        return false;
    TMedicalOptOut c = TMedicalOptOut::New(FCompany.Id, 0);
    // Both the start and the signature are offered as today; the user can change either in the
    // dialog.
    c.DateFrom = FToday;
    c.SignedOn = FToday;
    if (!FOptOutEditor(c) || c.Id == 0)
        return false;
    LoadOptOuts();
    LocateGridRow(FOptOutView, c.Id, ocId);
    // The check of the schedule depends on the consents.
    LoadDuties();
    UpdateButtons();
    SetSavedStatus(Format(MdwText("Zapisano zgodę opt-out: %s."), c.PersonName));
    return true;
}

bool TfrmMedicalDuties::EditOptOut()
{
    const int i = SelectedOptOutIndex();
    if (i < 0) {
        SetStatus(MdwText("Zaznacz zgodę na liście."), true);
        return false;
    }
    TMedicalOptOut c = FOptOutItems[i];
    if (!FOptOutEditor(c) || !FCanEdit)
        return false;
    // Changed dates of a consent can alter the result of the check, so the schedule is loaded too,
    // and only then is the message set.
    LoadOptOuts();
    LoadDuties();
    SetSavedStatus(MdwText("Zapisano zgodę opt-out."));
    return true;
}

bool TfrmMedicalDuties::DeleteOptOut()
{
    const int i = SelectedOptOutIndex();
    if (!FCanDelete || i < 0)
        return false;
    const TMedicalOptOut c = FOptOutItems[i];
    if (!ConfirmAction(Format(MdwText("Usunąć zgodę opt-out: %s od %s?"), c.PersonName, DateToText(c.DateFrom))))
        return false;
    if (!RunAction([&] { FDuties->DeleteOptOut(c.Id); }))
        return false;
    LoadOptOuts();
    LoadDuties();
    SetSavedStatus(MdwText("Usunięto zgodę opt-out."));
    return true;
}

bool TfrmMedicalDuties::SaveSettings()
{
    if (!FCanEdit)
        return false;
    // Starts from the loaded settings, so that values without a field on this tab, such as the
    // night hours, are kept.
    TMedicalDutySettings s = FSettings;
    s.Method = FMethod->currentIndex() == 1 ? TMedicalDutyPayMethod::mdmRate : TMedicalDutyPayMethod::mdmSupplement;
    s.DayPercent = MdwWhole(FDayPercent);
    s.HigherPercent = MdwWhole(FHigherPercent);
    s.StandbyPercent = MdwWhole(FStandbyPercent);
    s.DayRate = MdwMoney(FDayRate);
    s.HigherRate = MdwMoney(FHigherRate);
    s.StandbyRate = MdwMoney(FStandbyRate);
    s.HolidayStart = ParseMedicalClock(FHolidayStart->text(), false);
    // 78 hours become 4680 minutes; 0 stays 0, which the caption gives as no limit.
    s.OptOutWeeklyMinutes = MdwWhole(FOptOutLimit) * 60;
    // After an error the method ends before LoadSettings, so what the user typed stays in the
    // fields to be corrected.
    if (!RunAction([&] { FDuties->SaveSettings(s, FAccess.UserName); }))
        return false;
    // Reads back what was stored and then prices the schedule with it. In the reverse order the
    // amounts would still come from the old settings.
    LoadSettings();
    LoadDuties();
    SetStatus(MdwText("Zapisano ustawienia wynagrodzenia za dyżury: ") + FSettings.PayText() + u'.');
    return true;
}

// ---- the dialogs' base -------------------------------------------------------------------------------------

TMedicalRecordForm::TMedicalRecordForm(QWidget* AOwner, TMedicalDutyRepository* ADuties, const QString& ATitle, const QString& ASubtitle,
                                       const QString& AUserName, bool ACanEdit)
    : TPersonRecordDialog(AOwner, ATitle, ASubtitle, AUserName, ACanEdit), FDuties(ADuties)
{
    // The base constructor runs before the bodies of the three dialogs, which use the repository
    // at once to fill the person list, so a null pointer is stopped here.
    if (!ADuties)
        throw EArgumentNilException(MdwText("Okno wymaga repozytorium dyżurów medycznych."));
    resize(720, height());
}

void TMedicalRecordForm::AddPersonCombo(TLayoutGroup* AGroup, qint32 ACompanyId, qint32 APersonId)
{
    // The class name is needed: this method hides the base one of the same name, and the longer
    // argument list wouldn't be found without it.
    TPersonRecordDialog::AddPersonCombo(AGroup, MdwText("Pracownik:"), FDuties->Employees(ACompanyId), FDuties->Payroll()->Persons(), APersonId,
                                        MedicalPersonItemText);
}

// ---- the duty ----------------------------------------------------------------------------------------------

TfrmMedicalDuty::TfrmMedicalDuty(QWidget* AOwner, TMedicalDutyRepository* ADuties, const TMedicalDuty& ADuty, const QString& AUserName,
                                 bool ACanEdit)
    : TAppRecordDialogOf(std::in_place, ADuty, AOwner, ADuties, MdwText(ADuty.Id == 0 ? "Nowy dyżur medyczny" : "Dyżur medyczny"),
                         MdwSubtitle(ADuty.PersonName, "Grafik dyżurów"), AUserName, ACanEdit)
{
    TLayoutGroup* group = AddGroup(Body(), MdwText("Dyżur"));
    AddPersonCombo(group, FRecord.CompanyId, FRecord.PersonId);
    // Index 0 is a duty and index 1 standby; the line that sets the index below and ReadDuty both
    // count on it.
    FKind = AddCombo(group, MdwText("Rodzaj:"),
                     {MedicalDutyKindText(TMedicalDutyKind::mdkDuty) + MdwText(" (czas pracy, art. 95)"),
                      MedicalDutyKindText(TMedicalDutyKind::mdkStandby) + MdwText(" poza zakładem (art. 98)")},
                     360);
    FKind->setObjectName(QStringLiteral("cmbKind"));
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FDate = AddDate(row, MdwText("Dzień rozpoczęcia:"));
    FDate->setObjectName(QStringLiteral("edtDate"));
    FStart = AddText(row, MdwText("od godz.:"), 5, 60);
    FStart->setObjectName(QStringLiteral("edtStart"));
    FEnd = AddText(row, MdwText("do godz.:"), 5, 60);
    FEnd->setObjectName(QStringLiteral("edtEnd"));
    FPlace = AddText(group, MdwText("Miejsce (oddział):"), 200);
    FPlace->setObjectName(QStringLiteral("edtPlace"));
    AddNotes(group, FRecord.Notes);
    FInfo = AddLabel(group, QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));

    // The fields are filled before the signals are connected, so the half-filled form doesn't
    // recalculate the text with each value. One call of UpdateInfo at the end does it.
    SetDateEditValue(FDate, FRecord.Date);
    FStart->setText(MedicalClockText(FRecord.StartMinute));
    FEnd->setText(MedicalClockText(FRecord.EndMinute));
    FPlace->setText(FRecord.Place);
    FKind->setCurrentIndex(FRecord.Kind == TMedicalDutyKind::mdkStandby ? 1 : 0);
    FinishRecordDialog({FPerson, FKind, FDate, FStart, FEnd, FPlace, FNotes});

    connect(FStart, &QLineEdit::textChanged, this, [this] { UpdateInfo(); });
    connect(FEnd, &QLineEdit::textChanged, this, [this] { UpdateInfo(); });
    connect(FDate, &TDateEdit::DateChanged, this, [this] { UpdateInfo(); });
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { UpdateInfo(); });
    UpdateInfo();
}

TMedicalDuty TfrmMedicalDuty::ReadDuty(QString& AError) const
{
    // Starting from FRecord keeps the Id and the company, which have no control in the dialog. A
    // record comes back even when the hours can't be read, so callers have to look at AError
    // before using it.
    TMedicalDuty d = FRecord;
    d.PersonId = SelectedPersonId();
    d.Kind = FKind->currentIndex() == 1 ? TMedicalDutyKind::mdkStandby : TMedicalDutyKind::mdkDuty;
    d.Date = DateEditValue(FDate);
    d.StartMinute = ParseMedicalClock(FStart->text(), false);
    // The second argument admits 24:00, which makes sense as an end but not as a start. A negative
    // result marks text that can't be read.
    d.EndMinute = ParseMedicalClock(FEnd->text(), true);
    // 24:00 as the end is midnight of the next day.
    if (d.EndMinute == 1440)
        d.EndMinute = 0;
    d.Place = FPlace->text().trimmed();
    d.Notes = NotesText();
    // Set on both paths, so an error left in the caller's string from an earlier call is cleared.
    AError = d.StartMinute < 0 || d.EndMinute < 0 ? MdwText("Podaj godziny dyżuru w postaci GG:MM (np. 15:35 i 08:00).") : QString();
    return d;
}

// Runs at each change of the hours, day or kind and reads the form as DoSave does, so the text
// describes what would be saved. The settings are read anew each time, as the dialog keeps none of
// its own.
void TfrmMedicalDuty::UpdateInfo()
{
    QString error;
    const TMedicalDuty d = ReadDuty(error);
    QString text;
    // Without readable hours and a day the label explains the rule instead: an end not later than
    // the start falls on the next day. So 15:35-08:00, or 935 to 480, lasts 1440 - 935 + 480 = 985
    // minutes, that is 16 hours 25 minutes, and equal times make a full 24 hours.
    if (!error.isEmpty() || d.Date == 0)
        text = MdwText("Koniec nie późniejszy niż początek - dyżur kończy się następnego dnia (np. 15:35-08:00); równe godziny - 24 godz.");
    else if (d.IsDuty())
        text = Format(MdwText("Dyżur %s: %s."), d.TimeText(), ClassifyMedicalDuty(d, FDuties->GetSettings(d.CompanyId)).Text());
    else
        text = Format(MdwText("Gotowość %s: %s - poza czasem pracy; wezwanie do podmiotu leczniczego wpisz jako dyżur (art. 98 ust. 4)."),
                      d.TimeText(), MedicalMinutesText(d.Minutes()));
    FInfo->setText(text);
}

bool TfrmMedicalDuty::DoSave()
{
    QString error;
    const TMedicalDuty d = ReadDuty(error);
    // The parse error goes into the check along with the record, so unreadable hours are handled
    // in the same place as the record's own rules.
    return StoreRecord(FRecord, d, CheckOf(d, error), FDuties, &TMedicalDutyRepository::SaveDuty);
}

// ---- the norm period ---------------------------------------------------------------------------------------

TfrmMedicalEmployee::TfrmMedicalEmployee(QWidget* AOwner, TMedicalDutyRepository* ADuties, const TMedicalEmployee& AEmployee,
                                         const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(std::in_place, AEmployee, AOwner, ADuties,
                         MdwText(AEmployee.Id == 0 ? "Nowy pracownik medyczny" : "Pracownik medyczny"),
                         MdwSubtitle(AEmployee.PersonName, "Norma 7 godz. 35 min"), AUserName, ACanEdit)
{
    TLayoutGroup* group = AddGroup(Body(), MdwText("Norma czasu pracy (art. 93 ust. 1 ustawy o działalności leczniczej)"));
    AddPersonCombo(group, FRecord.CompanyId, FRecord.PersonId);
    FContract = AddCombo(group, MdwText("Umowa o pracę:"), {}, 360);
    FContract->setObjectName(QStringLiteral("cmbContract"));
    TLayoutGroup* period = AddPanel(group, TLayoutDirection::Horizontal);
    FFrom = AddDate(period, MdwText("Od:"));
    FTo = AddDate(period, MdwText("do (puste - bez terminu):"));
    FTo->setObjectName(QStringLiteral("edtTo"));
    TLayoutGroup* norms = AddPanel(group, TLayoutDirection::Horizontal);
    FDaily = AddText(norms, MdwText("Norma dobowa (GG:MM):"), 5, 60);
    FWeekly = AddText(norms, MdwText("tygodniowa (GG:MM):"), 5, 60);
    AddNotes(group, FRecord.Notes);
    AddLabel(group,
             MdwText("Pracownicy podmiotu leczniczego: 7 godz. 35 min na dobę i przeciętnie 37 godz. 55 min tygodniowo; pracownicy "
                     "techniczni, obsługi i gospodarczy - 8 godz. na dobę i 40 godz. tygodniowo (art. 93 ust. 2); okres rozliczeniowy do 3 "
                     "miesięcy."),
             true);

    // Needs the person list filled above, because it loads the contracts of the person selected
    // there.
    LoadContracts();
    SetDateEditValue(FFrom, FRecord.DateFrom);
    SetDateEditValue(FTo, FRecord.DateTo);
    FDaily->setText(MedicalClockText(FRecord.DailyMinutes));
    FWeekly->setText(MedicalClockText(FRecord.WeeklyMinutes));
    FinishRecordDialog({FPerson, FContract, FFrom, FTo, FDaily, FWeekly, FNotes});
    // Connected only now, so that filling the form doesn't load the contracts a second time.
    // Afterwards each change of person brings that person's contracts.
    connect(FPerson, &QComboBox::currentIndexChanged, this, [this] { LoadContracts(); });
}

// Keeps the combo and FContracts in step: item i stands for FContracts[i], and ReadEmployee turns
// the index back into a contract. Both are therefore cleared together, and with no person selected
// both stay empty.
void TfrmMedicalEmployee::LoadContracts()
{
    FContract->clear();
    FContracts.clear();
    const qint32 person = SelectedPersonId();
    if (person != 0)
        FContracts = FDuties->Payroll()->GetContracts(FRecord.CompanyId, person);
    int selected = -1;
    for (int i = 0; i < FContracts.size(); ++i) {
        const TEmploymentContract& c = FContracts[i];
        FContract->addItem(Format(MdwText("%s od %s%s"), c.Number, DateToText(c.StartDate),
                                  c.EndDate != 0 ? MdwText(" do ") + DateToText(c.EndDate) : QString()));
        // The record's own contract wins. If the record has one and it isn't in the list, for
        // example after another person was picked, nothing is selected and the user has to choose.
        // For a new period, of two contracts with the same start the one with the higher Id is
        // taken.
        if (c.Id == FRecord.ContractId)
            selected = i;
        // A new period takes the person's last contract: the latest start (the payroll lists it first).
        else if (FRecord.ContractId == 0 && (selected < 0 || c.StartDate > FContracts[selected].StartDate ||
                                             (c.StartDate == FContracts[selected].StartDate && c.Id > FContracts[selected].Id)))
            selected = i;
    }
    // Set even when it is -1: Qt selects the first item by itself when one is added to an empty
    // combo, so without this line a contract nobody chose would be stored.
    FContract->setCurrentIndex(selected);
}

TMedicalEmployee TfrmMedicalEmployee::ReadEmployee(QString& AError) const
{
    TMedicalEmployee e = FRecord;
    e.PersonId = SelectedPersonId();
    const int contract = FContract->currentIndex();
    // No selection gives index -1 and so a contract Id of 0.
    e.ContractId = contract >= 0 && contract < FContracts.size() ? FContracts[contract].Id : 0;
    e.DateFrom = DateEditValue(FFrom);
    e.DateTo = DateEditValue(FTo);
    // The daily norm is below 24 hours and reads like a time of day, 07:35 as 455. The weekly one
    // goes beyond 23 hours and needs its own parser.
    e.DailyMinutes = ParseMedicalClock(FDaily->text(), false);
    e.WeeklyMinutes = MdwWeeklyMinutes(FWeekly->text());
    e.Notes = NotesText();
    AError = e.DailyMinutes < 0 || e.WeeklyMinutes < 0 ? MdwText("Podaj normę w postaci GG:MM (np. 07:35 i 37:55).") : QString();
    return e;
}

bool TfrmMedicalEmployee::DoSave()
{
    QString error;
    const TMedicalEmployee e = ReadEmployee(error);
    return StoreRecord(FRecord, e, CheckOf(e, error), FDuties, &TMedicalDutyRepository::SaveMedicalEmployee);
}

// ---- the consent -------------------------------------------------------------------------------------------

TfrmMedicalOptOut::TfrmMedicalOptOut(QWidget* AOwner, TMedicalDutyRepository* ADuties, const TMedicalOptOut& AOptOut,
                                     const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(std::in_place, AOptOut, AOwner, ADuties, MdwText(AOptOut.Id == 0 ? "Nowa zgoda opt-out" : "Zgoda opt-out"),
                         MdwSubtitle(AOptOut.PersonName, "Praca ponad 48 godz. tygodniowo"), AUserName, ACanEdit)
{
    TLayoutGroup* group = AddGroup(Body(), MdwText("Zgoda na pracę przeciętnie ponad 48 godz. tygodniowo (art. 96)"));
    AddPersonCombo(group, FRecord.CompanyId, FRecord.PersonId);
    TLayoutGroup* period = AddPanel(group, TLayoutDirection::Horizontal);
    FFrom = AddDate(period, MdwText("Obowiązuje od:"));
    FTo = AddDate(period, MdwText("do (puste - bez terminu):"));
    FTo->setObjectName(QStringLiteral("edtTo"));
    TLayoutGroup* signature = AddPanel(group, TLayoutDirection::Horizontal);
    FSignedOn = AddDate(signature, MdwText("Podpisana dnia:"));
    // The day on which the withdrawal was handed in, not the day the consent ends; the end in
    // force is worked out from it.
    FRevokedOn = AddDate(signature, MdwText("Cofnięcie złożone dnia:"));
    FRevokedOn->setObjectName(QStringLiteral("edtRevokedOn"));
    AddNotes(group, FRecord.Notes);
    AddLabel(group,
             MdwText("Zgoda na piśmie; pracownik może ją cofnąć na piśmie z miesięcznym wyprzedzeniem (art. 96 ust. 6) - zgoda obowiązuje do "
                     "dnia przed upływem miesiąca od złożenia cofnięcia."),
             true);

    SetDateEditValue(FFrom, FRecord.DateFrom);
    SetDateEditValue(FTo, FRecord.DateTo);
    SetDateEditValue(FSignedOn, FRecord.SignedOn);
    SetDateEditValue(FRevokedOn, FRecord.RevokedOn);
    FinishRecordDialog({FPerson, FFrom, FTo, FSignedOn, FRevokedOn, FNotes});
}

// Has no error argument, unlike the other two read methods: the dates come from date fields and no
// typed time has to be parsed.
TMedicalOptOut TfrmMedicalOptOut::ReadOptOut() const
{
    TMedicalOptOut c = FRecord;
    c.PersonId = SelectedPersonId();
    c.DateFrom = DateEditValue(FFrom);
    c.DateTo = DateEditValue(FTo);
    c.SignedOn = DateEditValue(FSignedOn);
    c.RevokedOn = DateEditValue(FRevokedOn);
    c.Notes = NotesText();
    return c;
}

bool TfrmMedicalOptOut::DoSave()
{
    const TMedicalOptOut c = ReadOptOut();
    // With no parse error to add, the record's own validation is the whole check.
    return StoreRecord(FRecord, c, c.Validate(), FDuties, &TMedicalDutyRepository::SaveOptOut);
}
