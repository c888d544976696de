/*
 * Shows a company's trips in a filtered grid and starts the steps of their life from the selected
 * row. A filter change leads through LoadTrips to LoadRecords, which reads FItems from the
 * repository and fills the grid, after which the summary and the buttons are brought up to date.
 * An action copies the selected trip, asks or opens a dialog, lets the repository do the work, and
 * then reloads before it writes its status message. FLoadingList is shared by these paths and
 * keeps control signals raised by the form's own filling from starting another load.
 */
#include "trips/windows/uBusinessTripsForm.h"

#include "trips/windows/uBusinessTripPrints.h"
#include "trips/windows/uBusinessTripSettingsForm.h"
#include "trips/windows/uForeignDietRatesForm.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppProposedDay.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Grid column numbers, which must follow the order of the column calls in the constructor: tlcId
// is 0 and the first column added there is tlcNumber, 1. The six amounts from tlcTotal to
// tlcTaxCost must stay adjacent, because LoadRecords addresses them as tlcTotal + i.
enum TTripsColumn {
    tlcId, tlcNumber, tlcPerson, tlcKind, tlcPurpose, tlcDestination, tlcDeparture, tlcReturn, tlcTripKind, tlcState,
    tlcTotal, tlcAdvances, tlcBalance, tlcExempt, tlcExcess, tlcTaxCost, tlcPayout
};

QString TripsAmount(Currency AAmount)
{
    return TripAmountText(AAmount, QStringLiteral("PLN"));
}

// A trip paid with the payroll shows its payroll month right after the method. With another method
// the month appears only when there is a taxable excess, since that part still goes through the
// payroll.
QString PayoutText(const TBusinessTrip& ATrip)
{
    const QString month = TripMonthCaption(ATrip.PayrollYear, ATrip.PayrollMonth);
    QString text = TripPayoutMethodCaption(ATrip.PayoutMethod);
    if (ATrip.PayoutMethod == tpmPayroll)
        text += u' ' + month;
    else if (ATrip.HasTaxableExcess())
        text += QStringLiteral(", nadwyżka - lista płac ") + month;
    return text;
}

} // namespace

TfrmBusinessTrips::TfrmBusinessTrips(QWidget* AOwner, TBusinessTripRepository* ARepository, const TCompany& ACompany, const TUser& AUser)
    : TAppRecordListForm(AOwner, QStringLiteral("Delegacje"), TripCompanyCaption(ACompany)), FRepository(ARepository), FCompany(ACompany),
      FUser(AUser)
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno delegacji wymaga repozytorium delegacji."));
    // The rights are worked out once, for this company, and are not read again while the window
    // lives.
    FAccess = TBusinessTripAccess::ForUser(FUser, FCompany.Id);
    // The dialogs and questions are held in replaceable functions, so the actions below depend on
    // their answers and not on the windows. TripEditor takes a const trip: what the editor changes
    // does not come back through the argument, so callers must reload.
    TripEditor = [this](const TBusinessTrip& ATrip) { return TfrmBusinessTrip::Execute(FRepository, FCompany, FUser, ATrip); };
    PayoutEditor = [this](const TBusinessTrip& ATrip, TTripPayoutMode AMode) { return TfrmTripPayout::Execute(FRepository, FUser, ATrip, AMode); };
    Confirm = [this](const QString& AMessage) { return ::Confirm(AMessage, TitleText(), false); };
    ForeignRatesProc = [this] { TfrmForeignDietRates::Execute(FRepository, FUser); };
    SettingsProc = [this] { TfrmBusinessTripSettings::Execute(FRepository, FCompany, FUser); };
    // The repository's clock is fetched at each call, so the form and the repository agree on the
    // current day even if that clock is replaced later.
    Clock() = [this] { return FRepository->Clock()(); };
    resize(1200, 600);

    // Held until the controls are built. Setting up the filters may signal a change, and a load at
    // that point would use a grid and combo that do not exist yet; UpdateActions also returns
    // early on this flag, as it touches buttons created one after another.
    FLoadingList = true;
    TLayoutGroup* tools = Tools();
    FAddButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddTrip(tpkEmployee); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditSelected(); });
    FDeleteButton = AddButton(tools, QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelected(); });
    FApproveButton = AddButton(tools, QString::fromUtf8("Zatwierdź"), TAppIcon::aiOk, [this] { ApproveSelected(); });
    FUnapproveButton = AddButton(tools, QStringLiteral("Cofnij zatwierdzenie"), TAppIcon::aiCancel, [this] { UnapproveSelected(); });
    FPayoutButton = AddButton(tools, QString::fromUtf8("Sposób wypłaty..."), TAppIcon::aiBilling, [this] { PayoutSelected(tpoPlan); });
    FPayButton = AddButton(tools, QString::fromUtf8("Wypłać..."), TAppIcon::aiOkAll, [this] { PayoutSelected(tpoPay); });
    FUnpayButton = AddButton(tools, QString::fromUtf8("Cofnij wypłatę"), TAppIcon::aiCancel, [this] { UnpaySelected(); });
    FPrintOrderButton = AddButton(tools, QStringLiteral("Drukuj polecenie"), TAppIcon::aiPrint, [this] { PrintOrderSelected(); });
    FPrintSettlementButton = AddButton(tools, QStringLiteral("Drukuj rozliczenie"), TAppIcon::aiPrint, [this] { PrintSettlementSelected(); });
    FForeignRatesButton = AddButton(tools, QStringLiteral("Diety zagraniczne..."), TAppIcon::aiExchangeRate, [this] { ForeignRatesProc(); });
    // Settings may affect what the list shows, so it is read again after the dialog whatever the
    // user did there.
    FSettingsButton = AddButton(tools, QStringLiteral("Ustawienia..."), TAppIcon::aiSettings, [this] {
        SettingsProc();
        LoadTrips(0);
    });
    SetControlVisible(FForeignRatesButton, FAccess.CanView);
    SetControlVisible(FSettingsButton, FAccess.CanView);
    AddButton(tools, QString::fromUtf8("Odśwież"), TAppIcon::aiRefresh, [this] { Refresh(); });

    AddDateFilter(QStringLiteral("Wyjazd:"), QString());
    // The day is set before the preset, because "this year" is reckoned from it.
    DateFilter()->SetToday(Today());
    DateFilter()->SetPreset(drpThisYear);
    FPerson = AddSearchCombo(Filters(), QStringLiteral("Osoba:"), QStringList(), 200);
    QStringList states;
    // The captions must stand in the numeric order of TTripState, starting from zero, because
    // Filter() casts the index of a checked box straight back to a state.
    for (TTripState s : {tsOrder, tsSettled, tsApproved, tsPaid})
        states << TripStateCaption(s);
    FStates = new TAppCheckFilter(this, Filters(), QStringLiteral("Stan:"), states, 200);
    FStates->SetAll(true);

    // Low enough that the list under its rows of buttons and above its summary fits a 1366 x 768 screen at 125 %.
    TGridTableView* view = AddListGrid(280);
    AddGridColumn(view, QStringLiteral("Numer"), TGridValueType::String, 90);
    AddGridColumn(view, QStringLiteral("Osoba"), TGridValueType::String, 160);
    AddGridColumn(view, QStringLiteral("Rodzaj osoby"), TGridValueType::String, 120);
    AddGridColumn(view, QStringLiteral("Cel"), TGridValueType::String, 180);
    AddGridColumn(view, QString::fromUtf8("Miejscowość"), TGridValueType::String, 130);
    AddGridDateTimeColumn(view, QStringLiteral("Wyjazd"), 120);
    AddGridDateTimeColumn(view, QString::fromUtf8("Powrót"), 120);
    AddGridColumn(view, QString::fromUtf8("Podróż"), TGridValueType::String, 85);
    AddGridColumn(view, QStringLiteral("Stan"), TGridValueType::String, 110);
    for (const char* caption : {"Razem (zł)", "Zaliczki (zł)", "Do wypłaty (zł)", "Bez PIT i ZUS (zł)", "Nadwyżka (zł)", "Koszt podatkowy (zł)"})
        AddGridAmountColumn(view, QString::fromUtf8(caption), 100);
    AddGridColumn(view, QString::fromUtf8("Sposób wypłaty"), TGridValueType::String, 150);
    AddListSummary();
    // A focused id of 0 means there is no trip under the focus; the action then does nothing,
    // whereas the edit button would reach the status message in EditSelected.
    FinishList(tlcPurpose, [this] {
        if (FocusedGridInt(View(), tlcId) != 0)
            EditSelected();
    });
    FLoadingList = false;

    connect(FPerson, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { FiltersChanged(); });
    FStates->OnChange = [this] { FiltersChanged(); };
    // Persons are loaded before trips, because Filter() translates the combo position through
    // FPersons.
    LoadPersons();
    // Without the view right both loads give empty lists, so the status line explains the empty
    // grid.
    if (!FAccess.CanView)
        SetStatus(QString::fromUtf8("Brak prawa „Delegacje - podróże służbowe” (podgląd) w tej firmie - lista jest pusta."));
    LoadTrips(0);
}

void TfrmBusinessTrips::FiltersChanged()
{
    if (!FLoadingList)
        LoadTrips(0);
}

void TfrmBusinessTrips::DatesChanged()
{
    FiltersChanged();
}

// Rebuilds the person filter without starting a load. Position 0 is the entry for everyone, so
// FPersons[i] stands at position i + 1. The old position is kept while it is in range: with four
// persons position 4 stays, while position 5 falls back to 0. The method ends with FLoadingList
// false, so a caller that needs the flag must set it afterwards.
void TfrmBusinessTrips::LoadPersons()
{
    FPersons = FAccess.CanView ? FRepository->TripPersons(FCompany.Id) : TTripPersonOptions();
    const int previous = FPerson->currentIndex();
    FLoadingList = true;
    QStringList items{QStringLiteral("(wszystkie osoby)")};
    for (const TTripPersonOption& p : FPersons)
        items << p.Name + QStringLiteral(" - ") + TripPersonKindCaption(p.Kind).toLower();
    FPerson->clear();
    FPerson->addItems(items);
    FPerson->setCurrentIndex(previous >= 1 && previous <= static_cast<int>(FPersons.size()) ? previous : 0);
    FLoadingList = false;
}

TTripFilter TfrmBusinessTrips::Filter() const
{
    TTripFilter f = TTripFilter::All(FCompany.Id);
    const TAppDateRange range = DateFilter()->Range();
    f.DateFrom = range.DateFrom;
    f.DateTo = range.DateTo;
    const int person = FPerson->currentIndex();
    // The combo position is one ahead of the index in FPersons; position 3 reads FPersons[2].
    // Position 0, or -1 for no choice, leaves the filter open to everyone.
    if (person >= 1 && person - 1 < static_cast<int>(FPersons.size())) {
        const TTripPersonOption& p = FPersons[person - 1];
        f.HasPerson = true;
        f.PersonKind = p.Kind;
        f.PersonId = p.Id;
        f.PersonName = p.Name;
    }
    // With all boxes checked the states stay as All() set them. With none checked an empty set is
    // not handed on as if it were a choice: the company id becomes -1, which is meant to match no
    // company and so give an empty list.
    if (!FStates->AllChecked()) {
        for (int i = 0; i < FStates->Count(); ++i)
            if (FStates->Checked(i))
                f.States.Include(static_cast<TTripState>(i));
        if (f.States.IsEmpty())
            f.CompanyId = -1;
    }
    return f;
}

// Reloads the grid through the base class, which calls back into LoadRecords, and then recomputes
// what depends on the rows. The flag covers the reload because focus moves while rows are
// replaced; UpdateActions then runs once, when the flag is down and the selection has settled.
void TfrmBusinessTrips::LoadTrips(qint32 ASelectId)
{
    FLoadingList = true;
    Reload(ASelectId);
    FLoadingList = false;
    Currency total;
    Currency balance;
    // The sums cover the filtered rows, not the whole company. Balances are added with their sign,
    // so 300 to pay out and -100 to be returned show as 200.
    for (const TBusinessTrip& t : FItems) {
        total += t.Totals.TotalPln;
        balance += t.Totals.BalancePln;
    }
    const QString text = Format(QStringLiteral("Delegacje: %d, należność %s, do wypłaty / zwrotu %s"), static_cast<int>(FItems.size()), TripsAmount(total),
                                TripsAmount(balance));
    SetPlainLabelText(SummaryLabel(), text);
    SummaryLabel()->setToolTip(text);
    UpdateActions();
}

void TfrmBusinessTrips::LoadRecords(int)
{
    FItems.clear();
    if (FAccess.CanView) {
        // Payroll payments are synchronised before the list is read, so that a trip settled
        // through a payroll already appears in its new state.
        FRepository->SyncPayrollPaid(FCompany.Id);
        FItems = FRepository->List(Filter());
    }
    // The id column is not written here; the base class gets ids from RecordId. Row numbers index
    // FItems directly, so FItems must be complete before the rows are filled.
    FillRows([this](int ARow) {
        const TBusinessTrip& t = FItems[ARow];
        TGridTableView* view = View();
        SetGridValue(view, ARow, tlcNumber, t.Number);
        SetGridValue(view, ARow, tlcPerson, t.PersonName);
        SetGridValue(view, ARow, tlcKind, TripPersonKindCaption(t.PersonKind));
        SetGridValue(view, ARow, tlcPurpose, t.Purpose);
        SetGridValue(view, ARow, tlcDestination, t.Destination);
        SetGridDate(view, ARow, tlcDeparture, t.DepartureAt);
        SetGridDate(view, ARow, tlcReturn, t.ReturnAt);
        SetGridValue(view, ARow, tlcTripKind, t.KindText());
        // Incomplete totals are marked beside the state as lacking an exchange rate, since the
        // amounts in the same row are then not final.
        SetGridValue(view, ARow, tlcState, TripStateCaption(t.State) + (t.Totals.Complete ? QString() : QStringLiteral(" (brak kursu)")));
        // The array order must match the enum from tlcTotal on: i = 2 puts BalancePln in column
        // 12, which is tlcBalance.
        const Currency amounts[] = {t.Totals.TotalPln, t.Totals.AdvancesPln, t.Totals.BalancePln,
                                    t.Totals.ExemptPln, t.Totals.ExcessPln, t.Totals.TaxCostPln};
        for (int i = 0; i < 6; ++i)
            SetGridValue(view, ARow, tlcTotal + i, QVariant::fromValue(amounts[i]));
        SetGridValue(view, ARow, tlcPayout, PayoutText(t));
    });
}

// Hands out a copy and overwrites ATrip even when nothing is selected, in which case it is a
// default trip. The copy matters to the actions: they still read its id and number after LoadTrips
// has replaced FItems.
bool TfrmBusinessTrips::SelectedTrip(TBusinessTrip& ATrip) const
{
    const int index = SelectedIndex();
    ATrip = index >= 0 ? FItems[index] : TBusinessTrip();
    return index >= 0;
}

// Moves the focus with the focus handling muted, then updates the buttons once. It searches only
// the loaded rows, so a trip hidden by the filter gives false.
bool TfrmBusinessTrips::SelectTrip(qint32 AId)
{
    FLoadingList = true;
    const bool found = LocateGridRow(View(), AId, tlcId);
    FLoadingList = false;
    UpdateActions();
    return found;
}

void TfrmBusinessTrips::UpdateActions()
{
    // The second test covers calls that arrive before the first button exists.
    if (FLoadingList || !FAddButton)
        return;
    TBusinessTrip t;
    // With no selection t is a default trip whose state means nothing, so each condition on it
    // also requires sel.
    const bool sel = SelectedTrip(t);
    const TTripState s = t.State;
    FAddButton->setEnabled(FAccess.CanAdd);
    FEditButton->setEnabled(sel);
    FDeleteButton->setEnabled(sel && FAccess.CanDelete && t.CanEdit());
    FApproveButton->setEnabled(sel && FAccess.CanApprove && s == tsSettled);
    FUnapproveButton->setEnabled(sel && FAccess.CanApprove && s == tsApproved);
    // Who may change the payout method depends on the state. Before approval the edit right is
    // enough; for an approved trip the approve right is needed, so a user with only the edit right
    // loses this button once the trip is approved. A paid trip allows no change.
    FPayoutButton->setEnabled(sel && s != tsPaid && (s == tsApproved ? FAccess.CanApprove : FAccess.CanEdit));
    FPayButton->setEnabled(sel && FAccess.CanApprove && s == tsApproved);
    FUnpayButton->setEnabled(sel && FAccess.CanApprove && s == tsPaid);
    FPrintOrderButton->setEnabled(sel && FAccess.CanPrint);
    FPrintSettlementButton->setEnabled(sel && FAccess.CanPrint);
}

bool TfrmBusinessTrips::Guarded(const std::function<void()>& AWork)
{
    return TripGuarded(this, AWork);
}

bool TfrmBusinessTrips::AddTrip(TTripPersonKind AKind)
{
    if (!FAccess.CanAdd) {
        SetStatus(QString::fromUtf8("Brak prawa „Delegacje - podróże służbowe” (dodawanie)."), true);
        return false;
    }
    // A trip added to last year's list is dated in that year.
    TBusinessTrip trip = TBusinessTrip::New(FCompany.Id, AKind, ProposedDayIn(DateFilter()->Range(), Today()));
    // The new trip starts with the company's usual payout method. An owner or cooperating person
    // is not paid through the payroll here, so that method is replaced by a transfer before the
    // editor opens.
    trip.PayoutMethod = FRepository->Settings(FCompany.Id).PayoutMethod;
    if (IsOwnerOrCooperating(AKind) && trip.PayoutMethod == tpmPayroll)
        trip.PayoutMethod = tpmTransfer;
    if (!TripEditor(trip))
        return false;
    // The person filter is refreshed first, as the list is then read through it. The new trip's id
    // is not known here, because TripEditor cannot return it, so no row is asked for.
    LoadPersons();
    LoadTrips(0);
    return true;
}

bool TfrmBusinessTrips::EditSelected()
{
    TBusinessTrip trip;
    if (!SelectedTrip(trip)) {
        SetStatus(QString::fromUtf8("Zaznacz delegację na liście."), true);
        return false;
    }
    // The editor may save under the same id, so the id in this copy still finds the row after the
    // reload.
    if (!TripEditor(trip))
        return false;
    LoadPersons();
    LoadTrips(trip.Id);
    return true;
}

bool TfrmBusinessTrips::DeleteSelected()
{
    TBusinessTrip trip;
    // The order of the tests matters: the question is built from the selected trip and must not be
    // asked without one. The same pattern serves approval and withdrawal of a payout.
    if (!SelectedTrip(trip) ||
        !Confirm(Format(QString::fromUtf8("Usunąć delegację %s razem z etapami, kosztami i zaliczkami?"), trip.Caption())))
        return false;
    // A refused deletion leaves the list as it is, and the reason written by Guarded stays in the
    // status line because nothing overwrites it.
    if (!Guarded([&] { FRepository->Delete(trip.Id, FUser); }))
        return false;
    LoadPersons();
    LoadTrips(0);
    SetStatus(Format(QString::fromUtf8("Usunięto delegację %s."), trip.NumberText()));
    return true;
}

bool TfrmBusinessTrips::ApproveSelected()
{
    TBusinessTrip trip;
    if (!SelectedTrip(trip) ||
        !Confirm(Format(QString::fromUtf8("Zatwierdzić delegację %s (%s)? Zatwierdzonej nie można zmieniać."), trip.Caption(),
                        TripsAmount(trip.Totals.TotalPln))))
        return false;
    // The amount in the question comes from the loaded row, while the repository receives just the
    // id and the user.
    if (!Guarded([&] { FRepository->Approve(trip.Id, FUser); }))
        return false;
    LoadTrips(trip.Id);
    SetStatus(Format(QStringLiteral("Zatwierdzono delegację %s."), trip.NumberText()));
    return true;
}

bool TfrmBusinessTrips::UnapproveSelected()
{
    TBusinessTrip trip;
    // Withdrawing an approval asks no question, unlike approving, and goes straight to the
    // repository.
    if (!SelectedTrip(trip) || !Guarded([&] { FRepository->Unapprove(trip.Id, FUser); }))
        return false;
    LoadTrips(trip.Id);
    SetStatus(Format(QString::fromUtf8("Cofnięto zatwierdzenie delegacji %s."), trip.NumberText()));
    return true;
}

bool TfrmBusinessTrips::PayoutSelected(TTripPayoutMode AMode)
{
    TBusinessTrip trip;
    // Nothing is written from here: a true answer from PayoutEditor counts as the work done. AMode
    // is passed on to it and afterwards picks the message, planned or paid.
    if (!SelectedTrip(trip) || !PayoutEditor(trip, AMode))
        return false;
    LoadTrips(trip.Id);
    SetStatus(Format(AMode == tpoPlan ? QString::fromUtf8("Zapisano sposób wypłaty delegacji %s.") : QString::fromUtf8("Wypłacono delegację %s."),
                     trip.NumberText()));
    return true;
}

bool TfrmBusinessTrips::UnpaySelected()
{
    TBusinessTrip trip;
    if (!SelectedTrip(trip) ||
        !Confirm(Format(QString::fromUtf8("Cofnąć wypłatę delegacji %s? Dokument kasy / przelew trzeba usunąć osobno."), trip.Caption())))
        return false;
    // This takes back the paid mark on the trip; the cash document or transfer is left for the
    // user to remove, as the question says.
    if (!Guarded([&] { FRepository->UnmarkPaid(trip.Id, FUser); }))
        return false;
    LoadTrips(trip.Id);
    SetStatus(Format(QString::fromUtf8("Cofnięto wypłatę delegacji %s."), trip.NumberText()));
    return true;
}

bool TfrmBusinessTrips::PrintOrderSelected()
{
    TBusinessTrip trip;
    // The right is tested here too, so a call that does not come from the button is also refused,
    // without a message.
    if (!FAccess.CanPrint || !SelectedTrip(trip))
        return false;
    PrintTravelOrder(*FRepository, trip.Id);
    return true;
}

bool TfrmBusinessTrips::PrintSettlementSelected()
{
    TBusinessTrip trip;
    if (!FAccess.CanPrint || !SelectedTrip(trip))
        return false;
    PrintTripSettlement(*FRepository, trip.Id);
    return true;
}

void TfrmBusinessTrips::Refresh()
{
    LoadPersons();
    LoadTrips(0);
    SetStatus(Format(QString::fromUtf8("Odświeżono listę delegacji: %d."), static_cast<int>(FItems.size())));
}
