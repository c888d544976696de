/*
 * Lists one company's employment contracts in a grid and starts the work on them. LoadContracts is
 * the hub: it reads the contracts into FAll, narrows them to FVisible by the state combo and the
 * search text, fills the grid, puts the focus back and refreshes the summary and buttons. Commands
 * on a contract take the id of the focused row and look it up in FVisible, so the grid and that
 * list must always be filled together. The windows behind the commands are replaceable callbacks;
 * the constructor gives defaults to Confirm, Editor and ImportProc, and the others stay empty
 * until assigned.
 */
#include "payroll/windows/uEmploymentContractsForm.h"
#include "payroll/contracts/windows/uContractFormParts.h"

#include "payroll/windows/uEmploymentContractForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppTheme.h"
#include "ui/uAppWindowSettings.h"
#include "db/uLogger.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

// Grid column indexes, in the order of the AddGridColumn calls in the constructor. Those calls
// begin with eccNumber; no call there adds the eccId column, which holds the key that selection
// works with.
enum { eccId, eccNumber, eccPerson, eccKind, eccPosition, eccWorkTime, eccSalary, eccRate, eccFrom, eccTo, eccState };
// Indexes of the state combo, in the order of its captions. The chosen index is also saved as a
// window setting, so reordering these changes the meaning of a value already stored.
enum { esCurrentAndFuture, esCurrent, esEnded, esAll };

const QString ContractsTitle = QStringLiteral("Umowy o pracę");

// Hands the same button back, so the hint can be set inside the assignment that keeps the pointer.
QPushButton* WithHint(QPushButton* AButton, const QString& AHint)
{
    AButton->setToolTip(AHint);
    return AButton;
}

// A date of 0 stands for no date, as in a contract without an end, and gives an empty cell instead
// of the calendar's base day.
QVariant DateCell(TDateTime ADay) { return ADay == 0 ? QVariant() : QVariant(ToQDateTime(ADay)); }

} // namespace

// The company and the rights are copied, so the window goes on with what it was opened with. An
// AToday of 0 means the system date; otherwise its time of day is cut off, because FToday is
// compared with whole days.
TfrmEmploymentContracts::TfrmEmploymentContracts(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                                 const TPayrollAccess& AAccess, TDateTime AToday, const QStringList& ATaxOffices)
    : TAppCodeForm(AOwner, ContractsTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess), FCanEdit(AAccess.CanEditEmployment()),
      FToday(AToday == 0 ? Date() : DateOf(AToday)), FTaxOffices(ATaxOffices)
{
    // The initializers above only store the pointer, so this test still comes before its first
    // use.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno umów o pracę wymaga repozytorium kadr i płac."));
    // The :: is needed: inside the class, Confirm names the member being assigned here, which
    // hides the global function.
    Confirm = [](const QString& AMessage) { return ::Confirm(AMessage, ContractsTitle, false, QStringLiteral("Usuń")); };
    // This default and the next one capture the window, so a copy of them must not be called after
    // the window is gone.
    Editor = [this](TEmploymentContract& AContract) { return TfrmEmploymentContract::Execute(FRepository, FCompany, AContract, FAccess); };
    // The registered import window is looked up at each call, not now, so a module that registers
    // after this window was built is still found. With nothing registered the result is false,
    // which ShowImport treats like a cancelled import.
    ImportProc = [this] {
        const TEmploymentImportWindowFunc& import = DefaultImportProc();
        return import ? import(*FRepository, FCompany, FAccess) : false;
    };

    resize(1200, 600);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Nowa umowa"), TAppIcon::aiAdd, [this] { AddContract(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditContract(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteContract(); });
    FPersonsButton = AddButton(tools, QStringLiteral("Pracownicy..."), TAppIcon::aiUsers, [this] { ShowPersons(); });
    FOpeningButton = WithHint(AddButton(tools, QStringLiteral("Z poprzedniego programu..."), TAppIcon::aiFolder, [this] { EditOpening(); }),
                              QStringLiteral("Dane pracownika zaznaczonej umowy z dotychczasowego programu (przejście w trakcie roku): "
                                             "sumy podatku i składek, nadgodziny, dni chorobowego"));
    FHistoryButton = WithHint(AddButton(tools, QStringLiteral("Przebieg zatrudnienia..."), TAppIcon::aiCalendar, [this] { ShowHistory(); }),
                              QStringLiteral("Szybki wpis umów o pracę i zmian warunków pracownika sprzed przejścia z innego programu "
                                             "(świadectwo pracy, staż, urlop)"));
    FWageHistoryButton =
        WithHint(AddButton(tools, QStringLiteral("Historia wynagrodzeń..."), TAppIcon::aiBilling, [this] { ShowWageHistory(); }),
                 QStringLiteral("Wynagrodzenia pracownika zaznaczonej umowy z miesięcy sprzed programu (ręcznie albo z raportów RCA) - "
                                "podstawa chorobowego, Z-3, urlop i ekwiwalent"));
    FImportButton = WithHint(AddButton(tools, QStringLiteral("Import z innego programu..."), TAppIcon::aiDownload, [this] { ShowImport(); }),
                             QStringLiteral("Pracownicy i umowy, historia wynagrodzeń i dane roku przejścia z pliku CSV / Excel albo "
                                            "pliku KEDU z Płatnika (zgłoszenia ZUA / ZZA, raporty RCA)"));
    FDocumentsButton = AddButton(tools, QStringLiteral("Dokumenty kadrowe..."), TAppIcon::aiPrint, [this] { ShowDocuments(); });
    FParentalButton =
        WithHint(AddButton(tools, QStringLiteral("Uprawnienia rodzicielskie..."), TAppIcon::aiUser, [this] { ShowParentalRights(); }),
                 QStringLiteral("Ciąża, karmienie piersią (przerwy), dzieci i zgody pracownika zaznaczonej umowy (nadgodziny, praca w "
                                "nocy, delegowanie, ponad 8 godz.)"));
    FRemoteWorkButton =
        WithHint(AddButton(tools, QStringLiteral("Praca zdalna okazjonalna..."), TAppIcon::aiCalendar, [this] { ShowRemoteWork(); }),
                 QStringLiteral("Dni pracy zdalnej okazjonalnej pracownika zaznaczonej umowy (najwyżej 24 dni w roku, art. 67³³ § 1 KP)"));
    FRefreshButton = AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadContracts(0); });

    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Horizontal);
    FState = AddCombo(filters, QStringLiteral("Stan:"),
                      {QStringLiteral("Obowiązujące i przyszłe"), QStringLiteral("Obowiązujące"), QStringLiteral("Zakończone"),
                       QStringLiteral("Wszystkie")},
                      190);
    // The default index, and the restored one further down, are set before the change signal is
    // connected. Neither of them therefore saves the setting or loads the list.
    FState->setCurrentIndex(esCurrentAndFuture);
    FSearch = AddText(filters, QStringLiteral("Szukaj:"), 100, 200);
    FSearch->setToolTip(QStringLiteral("Fragment numeru, nazwiska pracownika albo stanowiska"));

    FView = AddKeyedListGrid(this, Body(), 360);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Pracownik"), TGridValueType::String, 180);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 150);
    AddGridColumn(FView, QStringLiteral("Stanowisko"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Etat"), TGridValueType::String, 50);
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Wynagrodzenie"), TGridValueType::Currency, 110), QStringLiteral(",0.00"));
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Stawka/godz."), TGridValueType::Currency, 90), QStringLiteral(",0.00"));
    AddGridColumn(FView, QStringLiteral("Od"), TGridValueType::DateTime, 90);
    AddGridColumn(FView, QStringLiteral("Do"), TGridValueType::DateTime, 90);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 110);
    // Filling the grid can move the focus while its rows are only partly written. FLoading mutes
    // those events, and LoadContracts calls UpdateButtons itself at its end.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FLoading)
            UpdateButtons();
    };
    // The grid calls the methods directly and not through the buttons, so the checks inside
    // DeleteContract have to hold whatever state its button is in.
    BindGridActions(FView, {[this] { EditContract(); }, [this] { DeleteContract(); }, nullptr});
    FSummary = AddLabel(Body(), QString(), true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The state the user chose last comes back at the next start.
    static const QString stateSetting = QStringLiteral("Stan");
    const int state = ReadWindowSetting(WindowSettingsKey(this), stateSetting, esCurrentAndFuture);
    // With four entries only 0 to 3 are accepted; any other stored number is ignored and the
    // default state stays.
    if (state >= 0 && state < FState->count())
        FState->setCurrentIndex(state);
    // stateSetting is a static local, so the lambda can use it without a capture after the
    // constructor has returned.
    connect(FState, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int AIndex) {
        try {
            WriteWindowSetting(WindowSettingsKey(this), stateSetting, AIndex);
        } catch (const Exception& e) {
            // The list works without it; the next start shows the default state.
            LogWarning(QStringLiteral("Umowy o pracę: nie zapisano wybranego stanu: ") + e.Message());
        }
        // Runs whether or not the setting could be saved, so the list always follows the combo.
        LoadContracts(0);
    });
    // Each change of the text reads the contracts again from the repository, so typing five
    // letters loads the list five times.
    connect(FSearch, &QLineEdit::textChanged, this, [this] { LoadContracts(0); });
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
    // Must come last: it reads the combo and the search box and writes to the grid, the summary
    // and the buttons, which all have to exist by now.
    LoadContracts(0);
}

// Returns a reference to a single function object shared by all these windows, so a module
// registers its import window by assigning to the result. As a local static it is built at the
// first call, which makes registration work even during another unit's static initialization.
TEmploymentImportWindowFunc& TfrmEmploymentContracts::DefaultImportProc()
{
    static TEmploymentImportWindowFunc proc;
    return proc;
}

QWidget* TfrmEmploymentContracts::InitialFocus() { return FView->Table(); }

// Compares whole days, and the last day still counts as in force: on 10 June a contract ending on
// 10 June is "obowiązuje", one ending on 9 June has ended. A start in the future is tested first
// and so wins over any end date.
QString TfrmEmploymentContracts::StateText(const TEmploymentContract& AContract, TDateTime AToday)
{
    const TDateTime day = DateOf(AToday);
    if (DateOf(AContract.StartDate) > day)
        return QStringLiteral("od ") + PayrollDateText(AContract.StartDate);
    if (AContract.EndDate != 0 && DateOf(AContract.EndDate) < day)
        return AContract.EndedBeforeProgram() ? QStringLiteral("przed programem") : QStringLiteral("zakończona");
    return QStringLiteral("obowiązuje");
}

// Turns only EPayrollError into a text; other exceptions go on to the caller.
QString TfrmEmploymentContracts::RecalculateEmployees(TPayrollRepository& ARepository, qint32 ACompanyId)
{
    for (const TContractPerson& person : ARepository.GetEmployees(ACompanyId, true)) {
        try {
            // One person at a time, each whole or not at all.
            ARepository.RecalculatePerson(person.Id, 0, false);
        } catch (const EPayrollError& e) {
            // Persons handled before this one keep their new figures; those after it are not
            // touched.
            return e.Message();
        }
    }
    return {};
}

// Maps the employment right to the contracts right of the other access type, so a window for
// persons that expects that type follows the employment rights. The remaining fields keep their
// defaults.
TCivilContractAccess TfrmEmploymentContracts::ContractPersonsAccess(const TPayrollAccess& AAccess)
{
    TCivilContractAccess access;
    access.UserName = AAccess.UserName;
    access.Contracts = AAccess.Employment;
    return access;
}

// A contract has to pass both the state and the search. With FToday on 10 June, one starting on 1
// July is future: it passes esCurrentAndFuture and fails esCurrent and esEnded.
bool TfrmEmploymentContracts::MatchesFilter(const TEmploymentContract& AContract) const
{
    // The same boundary as in StateText, an end date of 0 meaning no end. The two must agree, or a
    // row would show a state that its filter excludes.
    const bool ended = AContract.EndDate != 0 && FToday > DateOf(AContract.EndDate);
    const bool future = DateOf(AContract.StartDate) > FToday;
    switch (FState->currentIndex()) {
    case esCurrentAndFuture:
        if (ended)
            return false;
        break;
    case esCurrent:
        if (ended || future)
            return false;
        break;
    case esEnded:
        if (!ended)
            return false;
        break;
    // Takes in esAll and also -1, the index of a combo with nothing chosen; neither limits the
    // list by state.
    default:
        break;
    }
    // Spaces around the text are dropped, so a search made only of spaces counts as no search.
    const QString search = FSearch->text().trimmed().toLower();
    if (search.isEmpty())
        return true;
    // The three fields are joined by spaces and searched as one lower-case text, so a phrase may
    // also run from the number into the name. The position is the contract's own field, while the
    // grid shows the one from the terms.
    const QString text = (AContract.Number + QLatin1Char(' ') + AContract.PersonName + QLatin1Char(' ') + AContract.Position).toLower();
    return text.contains(search);
}

// Rebuilds the list from the repository and selects ASelectId, or with 0 the contract that had the
// focus before.
void TfrmEmploymentContracts::LoadContracts(int ASelectId)
{
    // Has to be read before the rows are rewritten below, which would lose the focused id.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, eccId);
    // The unfiltered list is kept as well, because SummaryText counts over the whole company.
    FAll = FRepository->GetContracts(FCompany.Id, 0);
    FVisible.clear();
    for (const TEmploymentContract& c : FAll)
        if (MatchesFilter(c))
            FVisible.append(c);
    FLoading = true;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FVisible.size()));
    for (int i = 0; i < FVisible.size(); ++i) {
        const TEmploymentContract& c = FVisible[i];
        // Picks the day whose terms the row shows: the last day of an ended contract, the first
        // day of a future one, otherwise today. With today 10 June, a contract that ended on 31
        // March shows its position and pay of 31 March.
        TDateTime reference = FToday;
        if (c.EndDate != 0 && DateOf(c.EndDate) < FToday)
            reference = DateOf(c.EndDate);
        else if (DateOf(c.StartDate) > FToday)
            reference = DateOf(c.StartDate);
        const TEmploymentTerms terms = FRepository->TermsOn(c, reference);
        SetGridValue(FView, i, eccId, c.Id);
        SetGridValue(FView, i, eccNumber, c.Number);
        SetGridValue(FView, i, eccPerson, c.PersonName);
        SetGridValue(FView, i, eccKind, EmploymentKindText(c.Kind));
        SetGridValue(FView, i, eccPosition, terms.Position);
        SetGridValue(FView, i, eccWorkTime, terms.WorkTimeText());
        // Only one of the two pay columns is filled; the other gets an empty value, so that it
        // does not read as a pay of zero.
        const bool hourly = c.PayKind == TEmploymentPayKind::epkHourly;
        SetGridValue(FView, i, eccSalary, hourly ? QVariant() : QVariant::fromValue(terms.MonthlySalary));
        SetGridValue(FView, i, eccRate, hourly ? QVariant::fromValue(terms.HourlyRate) : QVariant());
        SetGridValue(FView, i, eccFrom, DateCell(c.StartDate));
        SetGridValue(FView, i, eccTo, DateCell(c.EndDate));
        SetGridValue(FView, i, eccState, StateText(c, FToday));
    }
    FView->EndUpdate();
    FLoading = false;
    // False when the wanted contract was deleted or no longer passes the filter. Only then, and
    // only during a search, does the first row take the focus.
    const bool kept = ASelectId != 0 && LocateGridRow(FView, ASelectId, eccId);
    // A search shows what it found: its first row becomes current, so "Edytuj" acts on it at once.
    if (!kept && !FSearch->text().trimmed().isEmpty() && !FVisible.isEmpty())
        LocateGridRow(FView, FVisible.first().Id, eccId);
    FSummary->setText(SummaryText());
    UpdateButtons();
}

// Setting a Qt combo to the index it already has sends no signal, so that case loads the list
// directly. Otherwise the change handler does the loading and also saves the state for the next
// start.
void TfrmEmploymentContracts::SetFilter(int AStateIndex)
{
    if (FState->currentIndex() == AStateIndex)
        LoadContracts(0);
    else
        FState->setCurrentIndex(AStateIndex);
}

// As with the state, an unchanged text sends no textChanged, so the reload is called here; a new
// text triggers it through the signal.
void TfrmEmploymentContracts::SetSearchText(const QString& AText)
{
    if (FSearch->text() == AText)
        LoadContracts(0);
    else
        FSearch->setText(AText);
}

// The first number follows the filter, the other two do not: with 12 contracts, 3 of them shown
// and 9 in force, it reads 3, 12 and 9.
QString TfrmEmploymentContracts::SummaryText() const
{
    int inForce = 0;
    for (const TEmploymentContract& c : FAll)
        inForce += c.ActiveOn(FToday) ? 1 : 0;
    return Format(QStringLiteral("Umów: %d (wszystkich w firmie: %d, obowiązujących dziś: %d)."), static_cast<int>(FVisible.size()),
                  static_cast<int>(FAll.size()), inForce);
}

// Finds the list index by the contract's id and not by the row number, so callers do not depend on
// the grid's row order. The result is -1 without a focused contract or when its id is not in
// FVisible; check it before indexing.
int TfrmEmploymentContracts::SelectedIndex() const
{
    const int id = FocusedGridInt(FView, eccId);
    if (id == 0)
        return -1;
    for (int i = 0; i < FVisible.size(); ++i)
        if (FVisible[i].Id == id)
            return i;
    return -1;
}

// Reaches only contracts that pass the current filter, because others have no row. The buttons are
// refreshed in either case.
bool TfrmEmploymentContracts::SelectContract(int AId)
{
    const bool found = LocateGridRow(FView, AId, eccId);
    UpdateButtons();
    return found;
}

// Derives the button states from the rights and the selection. Editing needs only a selection, and
// the default Editor receives FAccess along with the contract. The history button needs no
// selection, since ShowHistory can start without a person.
void TfrmEmploymentContracts::UpdateButtons()
{
    const bool selected = SelectedIndex() != -1;
    FAddButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(selected);
    FDeleteButton->setEnabled(FCanEdit && FAccess.CanDeleteEmployment() && selected);
    FOpeningButton->setEnabled(selected);
    FDocumentsButton->setEnabled(selected && FAccess.CanViewEmployment());
    for (QPushButton* b : {FParentalButton, FRemoteWorkButton, FWageHistoryButton})
        b->setEnabled(selected && FAccess.CanViewEmployment());
    FHistoryButton->setEnabled(FCanEdit);
    FImportButton->setEnabled(FCanEdit);
    FPersonsButton->setEnabled(true);
    FRefreshButton->setEnabled(true);
}

bool TfrmEmploymentContracts::AddContract()
{
    if (!FCanEdit)
        return false;
    TEmploymentContract c = NewEmploymentContract(FCompany.Id, 0, FToday);
    int year = 0, month = 0, day = 0;
    DecodeDate(FToday, year, month, day);
    // The proposed number belongs to the year of FToday; it is set before the editor opens, so the
    // user sees it there.
    c.Number = FRepository->NextContractNumber(FCompany.Id, year);
    // The editor changes c in place. It counts as saved only if the editor returns true and c has
    // an id; an empty Editor gives false without a call.
    const bool saved = Editor && Editor(c) && c.Id != 0;
    // The list is reloaded after a cancel too; the 0 then keeps the row that was selected before.
    LoadContracts(saved ? c.Id : 0);
    if (!saved)
        return false;
    SetStatus(QStringLiteral("Zapisano umowę o pracę ") + c.Number + QStringLiteral("."));
    return true;
}

// Passes on the index even when it is -1, together with the message that asks for a selection. The
// reload callback gets an id, so the edited contract can take the focus again.
bool TfrmEmploymentContracts::EditContract()
{
    return EditFocusedPayrollRow(*this, FVisible, SelectedIndex(), QStringLiteral("Zaznacz umowę na liście."), Editor,
                                 [this](int AId) { LoadContracts(AId); });
}

bool TfrmEmploymentContracts::DeleteContract()
{
    const int index = SelectedIndex();
    if (!FCanEdit || !FAccess.CanDeleteEmployment() || index < 0)
        return false;
    // A copy and not a reference: the reload callback rebuilds FVisible, which would leave a
    // reference into it dangling.
    const TEmploymentContract c = FVisible[index];
    return ConfirmedPayrollWrite(*this, Confirm, Format(QStringLiteral("Usunąć umowę o pracę %s (%s)?"), c.Number, c.PersonName),
                                 [&] { FRepository->DeleteContract(c.Id); }, [this] { LoadContracts(0); },
                                 QStringLiteral("Usunięto umowę o pracę ") + c.Number + QStringLiteral("."));
}

// The recalculation and the reload run even when no PersonsProc is assigned. The reload comes
// after the recalculation, and a failure is reported last, once the list is up to date.
void TfrmEmploymentContracts::ShowPersons()
{
    if (PersonsProc)
        PersonsProc();
    // The persons' changes reach the draft lists only for a user who may edit them.
    const QString failure = FAccess.Payrolls.Contains(upEdit) ? RecalculateEmployees(*FRepository, FCompany.Id) : QString();
    LoadContracts(0);
    if (!failure.isEmpty())
        SetStatus(QStringLiteral("Nie przeliczono list płac: ") + failure, true);
}

bool TfrmEmploymentContracts::SelectedForEmployee(TEmploymentContract& AContract)
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz umowę pracownika na liście."), true);
        return false;
    }
    // The caller gets its own copy, which stays valid when a later reload replaces FVisible.
    AContract = FVisible[index];
    return true;
}

bool TfrmEmploymentContracts::EditOpening()
{
    TEmploymentContract c;
    if (!SelectedForEmployee(c))
        return false;
    // A missing callback and a cancelled editor end alike, with false and no status text.
    if (!OpeningEditor || !OpeningEditor(c))
        return false;
    SetStatus(Format(QStringLiteral("Zapisano dane z poprzedniego programu: %s."), c.PersonName));
    return true;
}

bool TfrmEmploymentContracts::ShowHistory()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Przebieg zatrudnienia wymaga prawa zmian umów o pracę."), true);
        return false;
    }
    const int index = SelectedIndex();
    // The selection is optional here: the window gets person 0 when there is none, and the index
    // is used only when it is not negative.
    if (!HistoryProc || !HistoryProc(index < 0 ? 0 : FVisible[index].PersonId))
        return false;
    LoadContracts(0);
    SetStatus(QStringLiteral("Zapisano przebieg zatrudnienia."));
    return true;
}

// The four commands on the selected employee that only need the view right and call their window.
bool TfrmEmploymentContracts::RunOnSelectedEmployee(const QString& ADenied, const std::function<void(const TEmploymentContract&)>& AProc)
{
    TEmploymentContract c;
    if (!SelectedForEmployee(c))
        return false;
    // The selection was tested first, so without a selected row the user is asked to choose one,
    // even when the view right is missing too.
    if (!FAccess.CanViewEmployment()) {
        SetStatus(ADenied, true);
        return false;
    }
    // An empty callback is skipped and the command still returns true. The list is not reloaded
    // afterwards.
    if (AProc)
        AProc(c);
    return true;
}

bool TfrmEmploymentContracts::ShowWageHistory()
{
    return RunOnSelectedEmployee(QStringLiteral("Historia wynagrodzeń wymaga prawa podglądu umów o pracę."), WageHistoryProc);
}

bool TfrmEmploymentContracts::ShowDocuments()
{
    // The documents window opens the certificate register, an HR record: only its previews need the print right.
    return RunOnSelectedEmployee(QStringLiteral("Dokumenty kadrowe wymagają prawa podglądu umów o pracę."), DocumentsProc);
}

bool TfrmEmploymentContracts::ShowParentalRights()
{
    return RunOnSelectedEmployee(QStringLiteral("Uprawnienia rodzicielskie wymagają prawa podglądu umów o pracę."), ParentalProc);
}

bool TfrmEmploymentContracts::ShowRemoteWork()
{
    return RunOnSelectedEmployee(QStringLiteral("Praca zdalna okazjonalna wymaga prawa podglądu umów o pracę."), RemoteWorkProc);
}

bool TfrmEmploymentContracts::ShowImport()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Import wymaga prawa zmian umów o pracę."), true);
        return false;
    }
    // False covers a cancelled import as well as an import window that was never registered; the
    // list then stays as it is.
    if (!ImportProc || !ImportProc())
        return false;
    // An import names no single contract, so the 0 keeps the focus where it was.
    LoadContracts(0);
    return true;
}
