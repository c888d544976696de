/*
 * Runs the window of one trip: builds its tabs, fills them from the record, reads the header back
 * and saves it. Data goes round in a loop: LoadTrip reads the record, ShowTrip fills the controls
 * and calculates the settlement, ReadTrip turns the controls into a record, and Save stores it and
 * reloads through ItemChanged. UpdateControls closes each round by deciding from rights and state
 * what may be touched. FLoading keeps the combo handlers quiet while the controls are filled by
 * code.
 */
#include "trips/windows/uBusinessTripForm.h"

#include "trips/uBusinessTripHooks.h"
#include "trips/windows/uBusinessTripItemForms.h"
#include "trips/windows/uBusinessTripPrints.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"
#include "ui/uAppMnemonics.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

TfrmBusinessTrip::TfrmBusinessTrip(QWidget* AOwner, TBusinessTripRepository* ARepository, const TCompany& ACompany, const TUser& AUser,
                                   const TBusinessTrip& ATrip)
    : TAppCodeForm(AOwner, QStringLiteral("Delegacja"), TripCompanyCaption(ACompany)), FRepository(ARepository), FCompany(ACompany),
      FUser(AUser), FTrip(ATrip)
{
    // Checked before anything uses the pointer; the initialisers above merely store it.
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno delegacji wymaga repozytorium delegacji."));
    // Rights are worked out once, for this company, and kept for the window's life. A change of
    // rights shows after the window is opened again.
    FAccess = TBusinessTripAccess::ForUser(FUser, FCompany.Id);

    // The leading :: reaches the global function, since the member of the same name would hide it.
    // TitleText() is read when the question is asked, so the box carries the title of that moment.
    Confirm = [this](const QString& AMessage) { return ::Confirm(AMessage, TitleText(), false, QString::fromUtf8("Usuń")); };
    // The editors are function members and not direct calls, so a caller can put another function
    // in place of a dialog once the window is built.
    StageEditor = [this](const TBusinessTrip& ATrip, TTripStage& AStage) { return TfrmTripStage::Execute(FRepository, FUser, ATrip, AStage); };
    CostEditor = [this](const TBusinessTrip& ATrip, TTripCost& ACost) { return TfrmTripCost::Execute(FRepository, FUser, ATrip, ACost); };
    AdvanceEditor = [this](const TBusinessTrip& ATrip, TTripAdvance& AAdvance) {
        return TfrmTripAdvance::Execute(FRepository, FUser, ATrip, AAdvance);
    };
    RateEditor = [this](TTripCurrencyRate& ARate) { return TfrmTripRate::Execute(FRepository, FUser, ARate); };
    MealsEditor = [this](const TBusinessTrip& ATrip, const TTripDay& ADay, const TTripDays& ADays) {
        return TfrmTripMeals::Execute(FRepository, FUser, ATrip.Id, ADay, ADays);
    };

    resize(1040, 640);
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    FTabs = tabs->findChild<QTabWidget*>();
    // Every tab has to exist before the first ShowTrip, which writes to controls outside the first
    // tab too, such as FForeignEnd and FSettlementDate.
    BuildTripTab(tabs);
    BuildStagesTab(tabs);
    BuildCostsTab(tabs, true);
    BuildCostsTab(tabs, false);
    BuildAdvancesTab(tabs);
    BuildSettlementTab(tabs);
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { Save(); });
    FSaveButton->setDefault(true);
    FPrintOrderButton = AddFooterButton(QStringLiteral("Drukuj polecenie"), TAppIcon::aiPrint, [this] { PrintOrder(); });
    FPrintSettlementButton = AddFooterButton(QStringLiteral("Drukuj rozliczenie"), TAppIcon::aiPrint, [this] { PrintSettlement(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // The window has more captions than letters: the tabs, the fields a trip is told by and the settling keep theirs.
    for (QWidget* control : std::initializer_list<QWidget*>{FTabs, FKind, FPosition, FOrderDate, FSettleButton})
        GiveLettersFirst(control);
    // Connected once the controls are built, so filling the combos during the build starts no
    // handler.
    connect(FKind, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { KindChanged(); });
    connect(FPerson, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { PersonChanged(); });

    // A new trip has no stored row, so the record passed in is shown as it is, with whatever the
    // caller has prefilled. With an id of 1 or more the passed copy serves just for its id.
    if (ATrip.Id < 1)
        ShowTrip();
    else
        LoadTrip(ATrip.Id);
}

bool TfrmBusinessTrip::Execute(TBusinessTripRepository* ARepository, const TCompany& ACompany, const TUser& AUser, const TBusinessTrip& ATrip)
{
    EnsureAppTheme();
    TfrmBusinessTrip form(nullptr, ARepository, ACompany, AUser, ATrip);
    // The dialog's own result is ignored: closing with "Zamknij" gives mrCancel even after
    // something was stored, so WasChanged tells the caller whether to refresh.
    form.exec();
    return form.WasChanged();
}

void TfrmBusinessTrip::BuildTripTab(TLayoutGroup* ATabs)
{
    TLayoutGroup* tab = AddGroup(ATabs, QString::fromUtf8("Podróż"));
    TLayoutGroup* person = AddGroup(tab, QStringLiteral("Osoba delegowana"));
    TLayoutGroup* row = AddPanel(person, TLayoutDirection::Horizontal);
    // The combo's index is cast straight to TTripPersonKind, so the items must keep the order of
    // the enum. The transport combo below depends on TTripTransport in the same way.
    FKind = AddCombo(row, QStringLiteral("Rodzaj osoby:"), TripPersonKindItems(), 230);
    // Starts empty; FillPersons loads it for the chosen kind.
    FPerson = AddSearchCombo(row, QStringLiteral("Z listy:"), QStringList(), 260);
    row = AddPanel(person, TLayoutDirection::Horizontal);
    FPersonName = AddText(row, QStringLiteral("Imię i nazwisko:"), 200);
    FPosition = AddText(row, QStringLiteral("Stanowisko:"), 100, 220);
    FBankAccount = AddText(row, QStringLiteral("Rachunek do przelewu:"), 40, 250);
    FBankAccount->setToolTip(QStringLiteral("Rachunek osoby do przelewu wypłaty - gdy nie ma go w kartotece osoby (puste - rachunek z kartoteki)."));
    FConsent = AddLabel(person, QString(), true);
    FConsent->setObjectName(QStringLiteral("lblConsent"));

    TLayoutGroup* trip = AddGroup(tab, QString::fromUtf8("Podróż"));
    FPurpose = AddText(trip, QStringLiteral("Cel podróży:"), 500);
    row = AddPanel(trip, TLayoutDirection::Horizontal);
    FDestination = AddText(row, QStringLiteral("Miejscowość docelowa (trasa):"), 200);
    FStartPlace = AddText(row, QStringLiteral("Rozpoczęcie i zakończenie:"), 100, 200);
    row = AddPanel(trip, TLayoutDirection::Horizontal);
    FDeparture = AddDateTimeEdit(this, row, QStringLiteral("Wyjazd:"));
    FReturn = AddDateTimeEdit(this, row, QStringLiteral("Powrót:"));
    FLocalLump = AddCheck(row, QStringLiteral("Ryczałt na dojazdy komunikacją miejscową (20% diety)"));
    row = AddPanel(trip, TLayoutDirection::Horizontal);
    FTransport = AddCombo(row, QStringLiteral("Środek transportu:"), TripTransportItems(), 280);
    FTransportNotes = AddText(row, QStringLiteral("Opis (klasa, pojazd):"), 100);
    row = AddPanel(trip, TLayoutDirection::Horizontal);
    FOrderDate = AddDate(row, QStringLiteral("Data polecenia:"));
    FOrderedBy = AddText(row, QStringLiteral("Polecający wyjazd:"), 100);
    FNotes = AddText(trip, QStringLiteral("Uwagi:"), 500);
    FTripInfo = AddLabel(trip, QString(), true);
    FTripInfo->setObjectName(QStringLiteral("lblTripInfo"));
}

// Works in a fixed order: controls first, then the calculation, then the grids and labels, and the
// rights last. It overwrites the header controls with FTrip, so text not yet taken into FTrip is
// replaced.
void TfrmBusinessTrip::ShowTrip()
{
    {
        FLoading = true;
        // The destructor clears the flag at the end of the block, also when filling a control
        // throws. A flag left set would make KindChanged and PersonChanged ignore the user from
        // then on.
        struct TReset {
            bool& Flag;
            ~TReset() { Flag = false; }
        } reset{FLoading};
        // The kind comes first because FillPersons and SelectPerson read it from the combo and not
        // from FTrip.
        FKind->setCurrentIndex(static_cast<int>(FTrip.PersonKind));
        FillPersons();
        // Someone missing from the list leaves the combo without a selection, yet the name below
        // is still shown from the record.
        if (!SelectPerson(FTrip.PersonId, FTrip.PersonName))
            FPerson->setCurrentIndex(-1);
        FPersonName->setText(FTrip.PersonName);
        FPosition->setText(FTrip.PersonPosition);
        FPurpose->setText(FTrip.Purpose);
        FDestination->setText(FTrip.Destination);
        FStartPlace->setText(FTrip.StartPlace);
        FTransport->setCurrentIndex(static_cast<int>(FTrip.Transport));
        FTransportNotes->setText(FTrip.TransportNotes);
        SetEditDate(FOrderDate, FTrip.OrderDate);
        FOrderedBy->setText(FTrip.OrderedBy);
        SetEditDate(FDeparture, FTrip.DepartureAt);
        SetEditDate(FReturn, FTrip.ReturnAt);
        SetEditDate(FForeignEnd, FTrip.ForeignEndAt);
        FLocalLump->setChecked(FTrip.LocalLumpSum);
        FNotes->setText(FTrip.Notes);
        FBankAccount->setText(FTrip.BankAccount);
        // A trip without a settlement date is offered today's date; a stored one is kept.
        SetEditDate(FSettlementDate, FTrip.SettlementDate > 0 ? FTrip.SettlementDate : Today());
    }
    // Calculated from FTrip and not from the controls, and done before the grids and the summary
    // are shown.
    FSettlement = FRepository->Calculate(FTrip);
    SetPlainLabelText(FConsent, TripConsentWarning(FTrip));
    ShowTripInfo();
    ShowStages();
    ShowDays();
    ShowCosts(true);
    ShowCosts(false);
    ShowAdvances();
    ShowSettlement();
    const QString title = FTrip.Id == 0 ? QStringLiteral("Nowa delegacja")
                                        : QStringLiteral("Delegacja ") + FTrip.NumberText() + QStringLiteral(" - ") +
                                              TripStateCaption(FTrip.State).toLower();
    QString subtitle = TripCompanyCaption(FCompany);
    if (!FTrip.PersonName.isEmpty())
        subtitle += QStringLiteral(" - ") + FTrip.PersonName;
    SetTitle(title, subtitle);
    // Comes last because it needs the trip and the list of persons. FillPersons above used
    // FCanEdit from the previous round, which is false on the first showing, and this call sets
    // the person combo right.
    UpdateControls();
}

void TfrmBusinessTrip::LoadTrip(qint32 AId)
{
    FTrip = FRepository->Get(AId);
    ShowTrip();
}

// An index outside the enum becomes 0, the first kind: with nothing selected, -1 gives 0. The
// upper bound relies on tpkOther being the last value.
TTripPersonKind TfrmBusinessTrip::SelectedKind() const
{
    const int index = FKind->currentIndex();
    return static_cast<TTripPersonKind>(index >= 0 && index <= static_cast<int>(tpkOther) ? index : 0);
}

// Uses the repository's clock, not the system's, so both agree on the day. A clock at 20 March
// 2025, 10:00 gives 20 March 2025.
TDateTime TfrmBusinessTrip::Today() const
{
    return DateOf(FRepository->Clock()());
}

// Reloads the persons for the kind in the combo and leaves nobody selected, so the caller has to
// select one afterwards if it knows whom.
void TfrmBusinessTrip::FillPersons()
{
    const TTripPersonKind kind = SelectedKind();
    FPersons = TripPersonOptions(FCompany.Id, kind);
    // When the list knows no owner, the company's own first and last name supply one, with id 0.
    // One of the two is enough: an empty first name and "Nowak" join to " Nowak", and the outer
    // trim leaves "Nowak".
    if (kind == tpkOwner && FPersons.empty() && !(FCompany.FirstName.trimmed().isEmpty() && FCompany.LastName.trimmed().isEmpty()))
        FPersons.push_back(TTripPersonOption::Make(
            tpkOwner, 0, (FCompany.FirstName.trimmed() + u' ' + FCompany.LastName.trimmed()).trimmed(), QString::fromUtf8("Właściciel")));
    QStringList items;
    // One item for each entry of FPersons, in the same order, because PersonChanged, ReadTrip and
    // ShowTripInfo use the combo's index to look into that vector.
    for (const TTripPersonOption& p : FPersons)
        items << (p.Info.isEmpty() ? p.Name : p.Name + QStringLiteral(" - ") + p.Info);
    // KindChanged calls this with FLoading off, so without the blocker the index changes made by
    // clearing and refilling would run PersonChanged and could put a person nobody picked into the
    // trip.
    const QSignalBlocker block(FPerson);
    FPerson->clear();
    FPerson->addItems(items);
    FPerson->setCurrentIndex(-1);
    FPerson->setEnabled(FCanEdit && !FPersons.empty());
    // An employee is picked from the list, so the name cannot be typed; for the other kinds it
    // can.
    FPersonName->setReadOnly(kind == tpkEmployee);
}

// Returns False and leaves the selection alone when the person is not in the list. On success
// outside loading, the index change runs PersonChanged, which copies the name and the position
// into the fields.
bool TfrmBusinessTrip::SelectPerson(qint32 AId, const QString& AName)
{
    const int index = TTripPersonOptionArrayHelper::IndexOfPerson(FPersons, SelectedKind(), AId, AName);
    if (index < 0)
        return false;
    FPerson->setCurrentIndex(index);
    return true;
}

void TfrmBusinessTrip::KindChanged()
{
    if (FLoading)
        return;
    FillPersons();
    FPersonName->clear();
    FPosition->clear();
    // ReadTrip keeps FTrip.PersonId for an employee without a selection, so the id of the person
    // chosen under the former kind would otherwise be saved with the new one.
    FTrip.PersonId = 0;
    UpdateControls();
    ShowTripInfo();
}

void TfrmBusinessTrip::PersonChanged()
{
    const int index = FPerson->currentIndex();
    // A negative index means the selection was cleared, and there is nobody to copy.
    if (FLoading || index < 0 || index >= static_cast<int>(FPersons.size()))
        return;
    const TTripPersonOption& p = FPersons[index];
    FTrip.PersonId = p.Id;
    FPersonName->setText(p.Name);
    // An option without a position leaves the field as it is, so a position typed by hand
    // survives.
    if (!p.Position.isEmpty())
        FPosition->setText(p.Position);
    // The warning is worked out from the controls, because FTrip does not yet hold the new name.
    // It therefore has to follow the setText calls above.
    SetPlainLabelText(FConsent, TripConsentWarning(ReadTrip()));
    ShowTripInfo();
}

void TfrmBusinessTrip::ShowTripInfo()
{
    // Before the combo has a selection, the record's kind decides which of the two notes is shown.
    const TTripPersonKind kind = FKind->currentIndex() >= 0 ? SelectedKind() : FTrip.PersonKind;
    QString text = IsOwnerOrCooperating(kind)
                       ? QString::fromUtf8("Właściciel i osoba współpracująca: diety i noclegi są kosztem tylko za podróż poza miejscowość "
                                           "siedziby firmy i stałego miejsca prowadzenia działalności, do wysokości należności pracownika "
                                           "(art. 23 ust. 1 pkt 52 ustawy o PIT); kilometrówka nie jest kosztem - samochód prywatny rozlicza "
                                           "się fakturami.")
                       : QString::fromUtf8("Podróż do miejscowości pobytu stałego lub czasowego osoby delegowanej nie uprawnia do diety (§ 7 "
                                           "ust. 3 pkt 1 rozporządzenia) - sprawdź przed rozliczeniem.");
    const int index = FPerson->currentIndex();
    // The account on the person's file is mentioned when there is one. The ending depends on the
    // trip's own account field: empty means the transfer goes to the file's account, filled means
    // the typed one wins.
    if (index >= 0 && index < static_cast<int>(FPersons.size()) && !FPersons[index].BankAccount.isEmpty())
        text += QStringLiteral(" Rachunek z kartoteki osoby: ") + FPersons[index].BankAccount +
                (FBankAccount->text().trimmed().isEmpty() ? QStringLiteral(" - przelew na ten rachunek.")
                                                          : QString::fromUtf8(" - przelew na rachunek wpisany w delegacji."));
    SetPlainLabelText(FTripInfo, text);
}

// Items are stored under the trip's id, so a trip not yet saved cannot have them even when its
// header may be edited. FCanEdit must be up to date, which is why UpdateControls sets it before
// asking here.
bool TfrmBusinessTrip::ItemsAvailable() const
{
    return FCanEdit && FTrip.Id >= 1;
}

// Gathers the buttons that share one rule for being enabled. A new item button belongs here, or
// UpdateControls will leave it alone. Settling and reopening are handled separately there.
std::vector<QPushButton*> TfrmBusinessTrip::ItemButtons() const
{
    std::vector<QPushButton*> buttons{FAddStageButton,     FEditStageButton,      FDeleteStageButton,  FMealsButton,       FEditTransportButton,
                                      FDeleteTransportButton, FEditOtherButton,   FDeleteOtherButton,  FAddAdvanceButton,  FEditAdvanceButton,
                                      FDeleteAdvanceButton, FRateButton,          FDeleteRateButton};
    buttons.insert(buttons.end(), FTransportButtons.begin(), FTransportButtons.end());
    buttons.insert(buttons.end(), FOtherButtons.begin(), FOtherButtons.end());
    return buttons;
}

void TfrmBusinessTrip::UpdateControls()
{
    const QString right = QString::fromUtf8("Brak prawa „Delegacje - podróże służbowe” ");
    // The first reason that applies wins, in the order view right, trip state, right to add, right
    // to edit. A trip closed to changes thus reports its state even to a user who also lacks the
    // right to edit.
    if (!FAccess.CanView)
        FReadOnlyReason = right + QStringLiteral("(podgląd) w tej firmie - lista jest pusta.");
    else if (!FTrip.CanEdit())
        FReadOnlyReason = Format(QString::fromUtf8("Delegacja jest %s - zmiany po cofnięciu zatwierdzenia (lista delegacji)."),
                                 TripStateCaption(FTrip.State).toLower());
    else if (FTrip.Id == 0 && !FAccess.CanAdd)
        FReadOnlyReason = right + QStringLiteral("(dodawanie) - tylko podgląd.");
    else if (FTrip.Id != 0 && !FAccess.CanEdit)
        FReadOnlyReason = right + QStringLiteral("(edycja) - tylko podgląd.");
    else
        FReadOnlyReason.clear();
    // The reason and the flag are one decision: no reason means the trip may be edited.
    FCanEdit = FReadOnlyReason.isEmpty();
    const bool items = ItemsAvailable();
    for (QWidget* control : std::initializer_list<QWidget*>{FKind, FPersonName, FPosition, FPurpose, FDestination, FStartPlace, FTransport,
                                                            FTransportNotes, FOrderDate, FOrderedBy, FDeparture, FReturn, FLocalLump, FNotes,
                                                            FForeignEnd, FBankAccount})
        control->setEnabled(FCanEdit);
    // Narrows what the loop has just set: the kind of person can be chosen until the first save
    // and is fixed afterwards. FPerson is not in the loop because it also needs a list with
    // someone in it.
    FKind->setEnabled(FCanEdit && FTrip.Id == 0);
    FPerson->setEnabled(FCanEdit && !FPersons.empty());
    FSaveButton->setEnabled(FCanEdit);
    const QString hint = FTrip.Id >= 1 ? FReadOnlyReason : QString::fromUtf8("Najpierw zapisz delegację - pozycje zapisują się od razu w bazie.");
    for (QPushButton* button : ItemButtons()) {
        button->setEnabled(items);
        button->setToolTip(items ? QString() : hint);
    }
    FSettleButton->setEnabled(items);
    FSettlementDate->setEnabled(items);
    // Needs both an editable trip and the settled state, so it stays off for a trip that has not
    // been settled.
    FReopenButton->setEnabled(items && FTrip.State == tsSettled);
    // Depends on a stored trip and the print right but not on FCanEdit, so a trip closed to
    // changes can still be printed.
    const bool print = FTrip.Id >= 1 && FAccess.CanPrint;
    FPrintOrderButton->setEnabled(print);
    FPrintSettlementButton->setEnabled(print);
    // An error on the status line stays; any other text gives way to the reason.
    if (!FReadOnlyReason.isEmpty() && !StatusIsError())
        SetStatus(FReadOnlyReason);
}

TBusinessTrip TfrmBusinessTrip::ReadTrip() const
{
    // Starting from a copy keeps what has no control here, such as the id and the state. FTrip
    // itself is not changed.
    TBusinessTrip t = FTrip;
    t.CompanyId = FCompany.Id;
    t.PersonKind = SelectedKind();
    const int person = FPerson->currentIndex();
    // A selection gives its id. Without one, an employee keeps the id already in FTrip, so
    // PersonId 12 stays 12 even when that person has left the list, while another kind gets 0,
    // since a typed name has no entry behind it.
    if (person >= 0 && person < static_cast<int>(FPersons.size()))
        t.PersonId = FPersons[person].Id;
    else if (t.PersonKind != tpkEmployee)
        t.PersonId = 0;
    t.PersonName = FPersonName->text();
    t.PersonPosition = FPosition->text();
    t.Purpose = FPurpose->text();
    t.Destination = FDestination->text();
    t.StartPlace = FStartPlace->text();
    t.TransportNotes = FTransportNotes->text();
    t.OrderedBy = FOrderedBy->text();
    t.Notes = FNotes->text();
    t.BankAccount = FBankAccount->text();
    const int transport = FTransport->currentIndex();
    // The same guard as in SelectedKind: an index of -1 or past ttOther falls back to 0.
    t.Transport = static_cast<TTripTransport>(transport >= 0 && transport <= static_cast<int>(ttOther) ? transport : 0);
    // The order is a matter of the day, so the time is cut off; departure and return keep theirs.
    t.OrderDate = DateOf(ReadEditDate(FOrderDate));
    t.DepartureAt = ReadEditDate(FDeparture);
    t.ReturnAt = ReadEditDate(FReturn);
    // The end of the foreign part counts when the loaded trip has stages; otherwise 0 is stored
    // whatever the control shows.
    t.ForeignEndAt = FTrip.HasStages() ? ReadEditDate(FForeignEnd) : 0;
    t.LocalLumpSum = FLocalLump->isChecked();
    return t;
}

bool TfrmBusinessTrip::Guarded(const std::function<void()>& AWork)
{
    return TripGuarded(this, AWork);
}

bool TfrmBusinessTrip::Save()
{
    // Checked here as well as on the button, because Save is public and can be called without it.
    if (!FCanEdit) {
        SetStatus(FReadOnlyReason, true);
        return false;
    }
    TBusinessTrip trip = ReadTrip();
    // Read before the save, which gives a new trip its id; afterwards both cases would look alike.
    const bool isNew = trip.Id < 1;
    // The work is done on a local copy, so after a failure FTrip and the typed text stay as they
    // were and the user can correct and try again.
    if (!Guarded([&] { FRepository->Save(trip, FUser); }))
        return false;
    FTrip = trip;
    ItemChanged(Format(isNew ? QStringLiteral("Zapisano delegację %s - dodaj etapy, koszty i zaliczki.") : QStringLiteral("Zapisano delegację %s."),
                       FTrip.NumberText()));
    return true;
}

// Common ending for a successful change. FChanged is set before the reload, so the change is still
// reported if reading fails. The old status is cleared first, because UpdateControls will not
// write over an error, and the message is set last, because the reload may put the read-only
// reason there.
void TfrmBusinessTrip::ItemChanged(const QString& AMessage)
{
    FChanged = true;
    SetStatus(QString());
    LoadTrip(FTrip.Id);
    SetStatus(AMessage);
}

bool TfrmBusinessTrip::PrintOrder()
{
    if (FTrip.Id < 1 || !FAccess.CanPrint)
        return false;
    // Just the id is passed, so the print is made from the stored trip and not from text waiting
    // in the controls. PrintSettlement works the same way.
    PrintTravelOrder(*FRepository, FTrip.Id);
    return true;
}

bool TfrmBusinessTrip::PrintSettlement()
{
    if (FTrip.Id < 1 || !FAccess.CanPrint)
        return false;
    PrintTripSettlement(*FRepository, FTrip.Id);
    return true;
}

void TfrmBusinessTrip::GridDblClick(QObject* ASender)
{
    TGridTableView* view = nullptr;
    // Climbs from the sender through its parents until one of these grids is met, since the click
    // may come from a child widget. The settlement lines and the warnings are not in the list, so
    // a double click there does nothing.
    for (TGridTableView* v : {FStageView, FDayView, FTransportView, FOtherView, FAdvanceView, FRateView})
        for (QObject* o = ASender; o && !view; o = o->parent())
            if (o == v)
                view = v;
    if (!view)
        return;
    const int key = FocusedGridInt(view, 0);
    // Column 0 holds the row's key, and 0 means there is no row to act on.
    if (key == 0)
        return;
    if (view == FStageView)
        EditSelectedStage();
    else if (view == FDayView)
        EditMeals(key - 1);
    else if (view == FTransportView)
        EditSelectedCost(true);
    else if (view == FOtherView)
        EditSelectedCost(false);
    else if (view == FAdvanceView)
        EditSelectedAdvance();
    else
        EditRate(QString());
}
