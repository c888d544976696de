/*
 * Runs the dialog in which one employment contract is typed, validated and stored, together with
 * its dated changes of terms and its fixed pay components; a second small dialog edits one such
 * change. FContract holds the contract as last loaded or stored: FillControls spreads it over the
 * tabs, ReadContract collects it back, and Save validates, writes and then replaces it. Both lists
 * hang on the contract's id, so adding a row saves the contract first. Each reload of a list ends
 * in UpdateControls, which sets the buttons by the focused row and the right to edit.
 */
#include "payroll/windows/uEmploymentContractForm.h"

#include "payroll/additions/uPayComponentCatalog.h"

#include "payroll/contracts/windows/uContractFormParts.h"
#include "payroll/model/uEmploymentTermination.h"
#include "payroll/model/uPayrollCalc.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppMnemonics.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cmath>

namespace {

// Builds a picker's items in the order given. The item's index is later used as the enum's number
// (FillControls casts the value to an index, ComboEnum casts it back), so callers must list the
// values in the enum's own order, from the one numbered 0 and without gaps.
template <class TEnum>
QStringList EnumItems(std::initializer_list<TEnum> AValues, QString (*AText)(TEnum))
{
    QStringList items;
    for (TEnum v : AValues)
        items << AText(v);
    return items;
}

// Turns the picked index straight into the enum value; it works only for pickers filled through
// EnumItems in enum order. With nothing picked (index -1) the caller's AFirst is returned instead
// of casting -1.
template <class TEnum>
TEnum ComboEnum(const TFilterComboBox* ACombo, TEnum AFirst)
{
    const int index = ACombo->currentIndex();
    return index < 0 ? AFirst : static_cast<TEnum>(index);
}

// Rounds to the nearest integer instead of cutting the fraction off: 7.6 gives 8 where a plain
// cast would give 7. Halves go away from zero.
int WholeNumber(const TNumberEdit* AEdit) { return static_cast<int>(std::lround(AEdit->Value().toDouble())); }
// The typed amount passes through a double on its way to Currency; both money fields of the
// contract and of a change are read through here, so they are converted alike.
Currency MoneyOf(const TNumberEdit* AEdit) { return Currency::FromDouble(AEdit->Value().toDouble()); }

// Puts a "no data" item in front, which moves every code's item down by one. CodeItemIndex adds
// that one and PickedCode treats item 0 as empty, so the three must change together.
QStringList WithNoData(const QStringList& AItems) { return QStringList{QStringLiteral("brak danych")} + AItems; }

// The item of a code in a picker headed by "brak danych": 0 when the code is
// none of the codes.
int CodeItemIndex(const QStringList& ACodes, const QString& ACode)
{
    // Spaces around the stored code and letter case do not matter: " 28r " finds "28R". A code at
    // position 2 of the list gives item 3, because item 0 is the "no data" heading.
    const QString code = ACode.trimmed();
    for (int i = 0; i < ACodes.size(); ++i)
        if (ACodes[i].compare(code, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// Both no selection (-1) and the "no data" heading (0) read as an empty code. For other items the
// code is taken from the item's text and not from its index, so the text must keep the form
// TerminationCodeFromItem understands.
QString PickedCode(const TFilterComboBox* ACombo)
{
    return ACombo->currentIndex() <= 0 ? QString() : TerminationCodeFromItem(ACombo->currentText());
}

// Column numbers of the changes grid. They follow the order in which BuildChangesTab adds the
// columns, with the record's id in column 0 ahead of them; inserting a column there means
// inserting its name here at the same place.
enum { chcId, chcFrom, chcPosition, chcWorkTime, chcSalary, chcRate, chcNotes };
// The same for the pay components grid and BuildPayComponentsTab: pccName is the first column
// added there and pccId stays at 0.
enum { pccId, pccName, pccKind, pccAmount, pccMethod, pccFrom, pccTo, pccFlags, pccNotes };

QString OneLine(const QString& AText) { return QString(AText).replace(QStringLiteral("\r\n"), QStringLiteral(" ")); }

// Finds the record behind the focused row by the id kept in the row's key column, not by the row's
// number, so the result does not depend on rows and list being in the same order. Gives -1 when no
// row has the focus; the callers test for a negative index.
int RecordIndexOfRow(const TGridTableView* AView, int AColumn, const std::function<int(qint32)>& AIndexOf)
{
    if (FocusedGridRow(AView) < 0)
        return -1;
    return AIndexOf(FocusedGridInt(AView, AColumn));
}


} // namespace

// The order of the steps matters: the editor slots are set, the controls are built and filled, and
// only then are the signals connected, so filling the fields does not set off the handlers. The
// lists are loaded last, because they need the grids and the buttons that UpdateControls switches.
// A missing repository is refused before any of this.
TfrmEmploymentContract::TfrmEmploymentContract(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                               const TEmploymentContract& AContract, const TPayrollAccess& AAccess)
    : TAppCodeForm(AOwner, QString()), FRepository(ARepository), FCompany(ACompany), FAccess(AAccess), FContract(AContract),
      FCanEdit(AAccess.CanEditEmployment())
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno umowy o pracę wymaga repozytorium kadr i płac."));
    SetTitles();
    // The default editor reads FContract when it is called, not now, so a contract that was new
    // when the window opened is passed on with the id it got in Save.
    ChangeEditor = [this](TEmploymentChange& AChange) {
        return TfrmEmploymentChange::Execute(FRepository, FContract, AChange, FAccess.UserName, FCanEdit);
    };
    Confirm = ContractConfirm(QStringLiteral("Umowa o pracę"), QStringLiteral("Usuń"));
    // The provider is looked up in the global link at each call, so one registered after this
    // window was opened is still found. Without a provider seniority counts as 0 years, which also
    // sets what a seniority component shows in the list.
    FCatalog.SeniorityYears = [](TPayrollRepository& ARepository, qint32 APersonId, TDateTime ADay) {
        const TSeniorityYears& years = TPayrollAdditionsLink::Global().SeniorityYears;
        return years ? years(ARepository, APersonId, ADay) : 0;
    };
    // The contract's fixed components and the company's dictionary, both through one catalog over this store.
    auto catalog = std::make_shared<TPayComponentCatalog>(ARepository);
    // The lambdas share ownership of the catalog, so it lives as long as one of these slots holds
    // it. Capturing it by reference would leave them with a dangling local once the constructor
    // returns.
    FCatalog.GetContractComponents = [catalog](qint32 AContractId) { return catalog->GetContractComponents(AContractId); };
    FCatalog.DeleteContractComponent = [catalog](qint32 AId) { catalog->DeleteContractComponent(AId); };
    // The editor gets a bare pointer, valid during the call because this lambda keeps its own
    // shared reference to the catalog.
    PayComponentEditor = [this, catalog](TContractPayComponent& AComponent) {
        return TfrmContractPayComponent::Execute(catalog.get(), FRepository, FContract, AComponent, FAccess.UserName, FCanEdit);
    };
    TemplatesProc = [this] { TfrmPayComponentTemplates::Execute(FRepository, FCompany, FAccess); };
    BuildLayout();
    FillControls();
    // Every input that follows the right to edit as a whole. A field added to BuildLayout must be
    // added here too, or it stays editable in the preview.
    QWidget* const fields[] = {FNumber,
                               FKind,
                               FOccupation,
                               FPerson,
                               FConclusion,
                               FStart,
                               FEnd,
                               FSettledFrom,
                               FPosition,
                               FWorkPlace,
                               FNumerator,
                               FDenominator,
                               FPayKind,
                               FSalary,
                               FRate,
                               FCosts,
                               FCopyright,
                               FNotes,
                               FPriorYears,
                               FPriorMonths,
                               FEducation,
                               FFirstJob,
                               FInsuredFrom,
                               FNoWaiting,
                               FPreviousSickDays,
                               FWorkSystem,
                               FSettlement,
                               FLimitedNight,
                               FTerminationMode,
                               FTerminationLegal,
                               FTerminationText,
                               FTerminationSide,
                               FExpiryButton,
                               FSpecialConditions,
                               FFundsExempt};
    // This enables salary and rate together, and the legal text whatever the code. The narrower
    // rules come from UpdateControls, which has to run after this loop and does so through
    // LoadChanges at the latest.
    for (QWidget* w : fields)
        SetControlEnabled(w, FCanEdit);
    // Runs after FillControls because the suggestion is worked out from the controls; before it
    // they would be empty and termination data already stored could be overwritten. A preview gets
    // no suggestion, so it shows the record as it is.
    if (FCanEdit)
        SuggestExpiry();

    // The pay kind decides which of the two amounts can be typed, and the warnings are worked out
    // from the typed contract, so both are brought up to date.
    connect(FPayKind, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        UpdateControls();
        RefreshWarnings();
    });
    // Choosing a kind that has an end date offers the usual expiry codes at once; SuggestExpiry
    // itself declines when termination data is already there.
    connect(FKind, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FLoading && FCanEdit)
            SuggestExpiry();
    });
    // The free legal text is open only for one code, so each new choice of the legal basis has to
    // re-evaluate the field.
    connect(FTerminationLegal, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { UpdateControls(); });
    // Shared by the fields that bear on the warnings. The guard keeps a half-built form from being
    // read; it is lifted once the setup below is done.
    const auto refresh = [this] {
        if (!FLoading)
            RefreshWarnings();
    };
    for (TNumberEdit* e : {FNumerator, FDenominator, FSalary})
        connect(e, &TNumberEdit::ValueChanged, this, refresh);
    connect(FStart, &QLineEdit::textChanged, this, refresh);
    for (TFilterComboBox* c : {FWorkSystem, FSettlement})
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, refresh);

    // From here on user input refreshes the warnings. The two loads fill the grids and set the
    // buttons, and the warnings are computed once for the finished form.
    FLoading = false;
    LoadChanges();
    LoadPayComponents();
    RefreshWarnings();
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd."));
}

// Called again after each successful save, since a new contract then turns from "new" into one
// with a number, and the number of an existing one may have been edited.
void TfrmEmploymentContract::SetTitles()
{
    SetTitle(FContract.Id != 0 ? QStringLiteral("Umowa o pracę ") + FContract.Number : QStringLiteral("Nowa umowa o pracę"),
             Format(QStringLiteral("%s (NIP %s)"), FCompany.ShortName, FCompany.NipText()));
}

// Creates all controls; nothing is filled in here. The tabs are addressed elsewhere by the
// constants tabContract, tabPayComponents, tabSickness and tabTermination, so the order in which
// the groups are added to the tab control is part of the contract with Save and AddPayComponent.
void TfrmEmploymentContract::BuildLayout()
{
    resize(860, 640);
    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    FTabs = tabs->findChild<QTabWidget*>();

    TLayoutGroup* contract = AddGroup(tabs, QStringLiteral("Umowa"));
    TLayoutGroup* row = AddPanel(contract, TLayoutDirection::Horizontal);
    FNumber = AddText(row, QStringLiteral("Numer:"), 50, 140);
    FKind = AddCombo(
        row, QStringLiteral("Rodzaj:"),
        EnumItems({TEmploymentKind::ekProbation, TEmploymentKind::ekFixedTerm, TEmploymentKind::ekIndefinite}, &EmploymentKindText), 190);
    FOccupation = AddText(row, QStringLiteral("Kod zawodu (ZUS):"), 6, 80);
    FOccupation->setToolTip(QStringLiteral("Kod wykonywanego zawodu do zgłoszenia ZUS ZUA - 6 cyfr "
                                           "klasyfikacji zawodów i specjalności (np. 411003)"));

    // FPersons and the picker's texts are filled side by side, so a picker index is also an index
    // into FPersons. FillControls and ReadContract both depend on that; sorting or filtering one
    // list alone would assign the contract to another person.
    FPersons.clear();
    QStringList persons;
    // Inactive employees are left out, except the one this contract already belongs to. Without
    // the exception an old contract would open with nobody picked and ReadContract would return
    // person 0.
    for (const TContractPerson& p : FRepository->GetEmployees(FCompany.Id, true))
        if (p.Active || p.Id == FContract.PersonId) {
            FPersons.append(p);
            persons << p.LastFirstName() + QStringLiteral(" (PESEL ") + p.Pesel + QStringLiteral(")");
        }
    FPerson = AddSearchCombo(contract, QStringLiteral("Pracownik:"), persons);

    row = AddPanel(contract, TLayoutDirection::Horizontal);
    FConclusion = AddDate(row, QStringLiteral("Zawarta:"));
    FStart = AddDate(row, QStringLiteral("Rozpoczęcie pracy:"));
    FEnd = AddDate(row, QStringLiteral("Zakończenie:"));
    FSettledFrom = AddDate(row, QStringLiteral("W programie od:"));
    FSettledFrom->setToolTip(QStringLiteral("Przejście z innego programu: pierwszy dzień miesiąca, od którego umowa "
                                            "jest rozliczana w programie (wcześniejsze listy "
                                            "płac, zgłoszenia ZUS i PPK - w poprzednim programie); umowa zakończona "
                                            "przed przejściem - dzień po zakończeniu (tylko "
                                            "historia do świadectwa pracy). Puste - od rozpoczęcia pracy."));
    FPosition = AddText(contract, QStringLiteral("Stanowisko:"), 200);
    // The contract's kind and position keep their own letters, before the tabs take them.
    GiveLettersFirst(FKind);
    GiveLettersFirst(FPosition);
    FWorkPlace = AddText(contract, QStringLiteral("Miejsce wykonywania pracy:"), 200);
    FWorkPlace->setToolTip(QStringLiteral("Adres albo obszar (art. 29 § 1 pkt 2 KP) - do umowy o "
                                          "pracę i informacji o warunkach "
                                          "zatrudnienia; puste - siedziba pracodawcy"));
    TLayoutGroup* pay = AddGroup(contract, QStringLiteral("Etat i wynagrodzenie"), TLayoutDirection::Horizontal);
    FNumerator = AddNumber(pay, QStringLiteral("Etat:"), 0, 50);
    FDenominator = AddNumber(pay, QStringLiteral("/"), 0, 50);
    FPayKind = AddCombo(pay, QStringLiteral("Sposób:"),
                        EnumItems({TEmploymentPayKind::epkMonthly, TEmploymentPayKind::epkHourly}, &EmploymentPayKindText), 180);
    FSalary = AddNumber(pay, QStringLiteral("Miesięcznie:"), 2, 110);
    FRate = AddNumber(pay, QStringLiteral("Za godzinę:"), 2, 90);
    TLayoutGroup* tax = AddGroup(contract, QStringLiteral("Zaliczka na podatek"), TLayoutDirection::Horizontal);
    FCosts = AddCombo(tax, QStringLiteral("Koszty uzyskania przychodu:"),
                      EnumItems({TEmploymentCostsKind::eckStandard, TEmploymentCostsKind::eckIncreased}, &EmploymentCostsKindText), 330);
    FCopyright = AddNumber(tax, QStringLiteral("Prawa autorskie (koszty 50%) %:"), 0, 60);
    FNotes = AddMemo(contract, QStringLiteral("Uwagi:"), 40);
    FWarnings = AddLabel(contract, QString(), true);
    FWarnings->setObjectName(QStringLiteral("lblWarnings"));
    FWarnings->setWordWrap(true);

    // These two calls stand between the contract tab and the sickness tab on purpose of position:
    // they take the second and third place in the tab order.
    BuildChangesTab(tabs);
    BuildPayComponentsTab(tabs);

    TLayoutGroup* sickness = AddGroup(tabs, QStringLiteral("Choroba i urlop"));
    TLayoutGroup* leave = AddGroup(sickness, QStringLiteral("Urlop wypoczynkowy (20 dni, od 10 lat stażu - 26 dni)"));
    row = AddPanel(leave, TLayoutDirection::Horizontal);
    FPriorYears = AddNumber(row, QStringLiteral("Staż pracy przed umową - lata:"), 0, 60);
    FPriorMonths = AddNumber(row, QStringLiteral("miesiące:"), 0, 60);
    FEducation = AddCombo(leave,
                          QStringLiteral("Ukończona szkoła (wliczana do stażu, bez okresów pracy w "
                                         "czasie nauki):"),
                          EnumItems({TEducationLevel::elNone, TEducationLevel::elVocational, TEducationLevel::elSecondaryVocational,
                                     TEducationLevel::elSecondaryGeneral, TEducationLevel::elPostSecondary, TEducationLevel::elHigher},
                                    &EducationLevelText));
    FEducation->setObjectName(QStringLiteral("cmbEducation"));
    FFirstJob = AddCheck(leave,
                         QStringLiteral("Pierwsza praca w życiu (w roku rozpoczęcia urlop "
                                        "1/12 po każdym miesiącu pracy)"));
    FFirstJob->setObjectName(QStringLiteral("chkFirstJob"));
    TLayoutGroup* sick = AddGroup(sickness, QStringLiteral("Choroba"));
    FInsuredFrom = AddDate(sick,
                           QStringLiteral("Ubezpieczenie chorobowe bez przerwy od "
                                          "(puste - od rozpoczęcia pracy):"));
    FInsuredFrom->setObjectName(QStringLiteral("edtInsuredFrom"));
    FNoWaiting = AddCheck(sick,
                          QStringLiteral("Prawo do zasiłku bez okresu wyczekiwania (np. absolwent zatrudniony "
                                         "do 90 dni od "
                                         "ukończenia szkoły, co najmniej 10 lat ubezpieczenia chorobowego)"));
    FNoWaiting->setObjectName(QStringLiteral("chkNoWaiting"));
    FPreviousSickDays = AddNumber(sick,
                                  QStringLiteral("Dni wynagrodzenia chorobowego u poprzednich pracodawców "
                                                 "w roku rozpoczęcia pracy (świadectwo pracy):"),
                                  0, 60);
    FPreviousSickDays->setObjectName(QStringLiteral("edtPreviousSickDays"));
    AddLabel(sickness,
             QStringLiteral("Wynagrodzenie chorobowe przysługuje po 30 dniach "
                            "nieprzerwanego ubezpieczenia chorobowego, za łącznie 33 "
                            "dni w roku (po roku ukończenia 50 lat - 14 dni), "
                            "wliczając dni u poprzednich pracodawców; dalej zasiłek z "
                            "ZUS. Urlop: wymiar według stażu i etatu, w roku "
                            "niepełnego zatrudnienia proporcjonalnie. Nieobecności, "
                            "urlopy i korekty urlopu - w oknie „Nieobecności”."),
             true);

    TLayoutGroup* workTime = AddGroup(tabs, QStringLiteral("Czas pracy"));
    FWorkSystem = AddCombo(workTime, QStringLiteral("System czasu pracy:"),
                           EnumItems({TWorkTimeSystem::wtsBasic, TWorkTimeSystem::wtsEquivalent}, &WorkTimeSystemText), 260);
    // The items are whole months in sequence, so the stored number is the index plus one: "3
    // miesiące (kwartał)" is index 2 and is stored as 3. An item out of this sequence would break
    // both conversions.
    FSettlement = AddCombo(
        workTime, QStringLiteral("Okres rozliczeniowy (od stycznia):"),
        {QStringLiteral("1 miesiąc"), QStringLiteral("2 miesiące"), QStringLiteral("3 miesiące (kwartał)"), QStringLiteral("4 miesiące")},
        200);
    FLimitedNight = AddCheck(workTime,
                             QStringLiteral("Prace szczególnie niebezpieczne albo z dużym wysiłkiem fizycznym "
                                            "lub umysłowym "
                                            "- pracujący w nocy najwyżej 8 godz. na dobę (art. 151⁷ § 3 KP)"));
    FLimitedNight->setObjectName(QStringLiteral("chkLimitedNight"));
    AddLabel(workTime,
             QStringLiteral("System równoważny: do 12 godz. na dobę, okres "
                            "rozliczeniowy do 1 miesiąca, w szczególnie uzasadnionych "
                            "przypadkach do 3, przy pracach sezonowych do 4 (art. 135 "
                            "KP) - podstawa w regulaminie pracy albo "
                            "obwieszczeniu. Harmonogram (grafik) dzień po dniu, "
                            "kontrola przepisów i karta ewidencji - w oknie „Czas "
                            "pracy”. Bez harmonogramu - od poniedziałku do piątku po "
                            "8 godz. × etat."),
             true);

    TLayoutGroup* termination = AddGroup(tabs, QStringLiteral("Rozwiązanie"));
    TLayoutGroup* zwua = AddGroup(termination, QStringLiteral("Rozwiązanie umowy (ZUS ZWUA - wyrejestrowanie pracownika)"));
    FTerminationMode = AddSearchCombo(zwua, QStringLiteral("Tryb rozwiązania / wygaśnięcia:"), WithNoData(TerminationModeItems()));
    FTerminationLegal = AddSearchCombo(zwua, QStringLiteral("Podstawa prawna:"), WithNoData(TerminationLegalItems()));
    FTerminationText = AddText(zwua, QStringLiteral("Podstawa prawna (tylko przy kodzie 550 - inna):"), 72);
    // The index is the stored number itself: 0 no data, 1 employee, 2 employer. SetTermination and
    // ReadContract rely on it without a table.
    FTerminationSide = AddCombo(zwua, QStringLiteral("Strona inicjująca:"),
                                {QStringLiteral("brak danych"), QStringLiteral("1 - pracownik"), QStringLiteral("2 - pracodawca")}, 220);
    // Sets the same values as SuggestExpiry but without its conditions: pressing the button
    // replaces codes that were already picked and clears the free legal text. UpdateControls then
    // closes the text field, as 407 is not the code that opens it.
    FExpiryButton = AddButton(zwua, QStringLiteral("Upływ czasu umowy terminowej (28R, 407, pracodawca)"), TAppIcon::aiOk, [this] {
        SetTermination(QStringLiteral("28R"), QStringLiteral("407"), QString(), 2);
        UpdateControls();
    });
    AddLabel(termination,
             QStringLiteral("Data rozwiązania to data zakończenia umowy (zakładka "
                            "Umowa) - ostatni dzień zatrudnienia, jak w świadectwie "
                            "pracy. Przy rozwiązaniu przed terminem popraw datę "
                            "zakończenia. Dane trafiają do bloku V wyrejestrowania "
                            "ZWUA (plik KEDU w oknie „ZUS i PIT płatnika”) z "
                            "ostatniej umowy okresu zatrudnienia; umowa terminowa "
                            "nieprzedłużona - strona inicjująca: pracodawca."),
             true);

    TLayoutGroup* contributions = AddGroup(tabs, QStringLiteral("Składki"));
    FSpecialConditions = AddCheck(contributions,
                                  QStringLiteral("Praca w szczególnych warunkach lub o "
                                                 "szczególnym charakterze - składka na Fundusz "
                                                 "Emerytur Pomostowych 1,5% (pracownik urodzony "
                                                 "po 1948 r.; ustawa o emeryturach "
                                                 "pomostowych)"));
    FSpecialConditions->setObjectName(QStringLiteral("chkSpecialConditions"));
    FFundsExempt = AddDate(contributions,
                           QStringLiteral("Zwolnienie z Funduszu Pracy i FGŚP do dnia (np. skierowany "
                                          "bezrobotny 50+ - "
                                          "12 miesięcy, art. 104b ustawy o promocji zatrudnienia):"));
    FFundsExempt->setObjectName(QStringLiteral("edtFundsExempt"));
    AddLabel(contributions,
             QStringLiteral("Po powrocie z urlopu macierzyńskiego, rodzicielskiego "
                            "albo wychowawczego program sam stosuje zwolnienie z "
                            "FP i FGŚP przez 36 miesięcy od miesiąca następującego po "
                            "miesiącu powrotu (bez urlopu ojcowskiego). "
                            "Pracownicy od 55 lat (kobiety) i 60 lat (mężczyźni) - "
                            "bez FP i FGŚP."),
             true);

    AddEntryFooter(FCanEdit, [this] { return Save(); });
}

// Builds the list of later changes of terms. The buttons are kept in members because
// UpdateControls enables them by the focused row.
void TfrmEmploymentContract::BuildChangesTab(TLayoutGroup* ATabs)
{
    TLayoutGroup* tab = AddGroup(ATabs, QStringLiteral("Zmiany warunków"));
    TLayoutGroup* tools = AddPanel(tab, TLayoutDirection::Flow);
    FAddChangeButton = AddButton(tools, QStringLiteral("Dodaj zmianę"), TAppIcon::aiAdd, [this] { AddChange(); });
    FEditChangeButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditChange(); });
    FEditChangeButton->setObjectName(QStringLiteral("btnEditChange"));
    FDeleteChangeButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteChange(); });
    FDeleteChangeButton->setObjectName(QStringLiteral("btnDeleteChange"));
    FChangeView = AddKeyedListGrid(this, tab, 220);
    AddGridDateColumn(FChangeView, QStringLiteral("Od"), 90);
    AddGridColumn(FChangeView, QStringLiteral("Stanowisko"), TGridValueType::String, 180);
    AddGridColumn(FChangeView, QStringLiteral("Etat"), TGridValueType::String, 60);
    AddGridAmountColumn(FChangeView, QStringLiteral("Wynagrodzenie"), 110);
    AddGridAmountColumn(FChangeView, QStringLiteral("Stawka/godz."), 90);
    AddGridColumn(FChangeView, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    // Moving to another row, or to none, has to re-evaluate the edit and delete buttons.
    FChangeView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateControls(); };
    BindGridActions(FChangeView, {[this] { EditChange(); }, nullptr, nullptr});
    AddLabel(tab,
             QStringLiteral("Warunki od dnia rozpoczęcia pracy zmienia się na zakładce Umowa, a późniejsze - zmianą od "
                            "dnia (aneks). Listy płac robocze są przeliczane po każdej zmianie."),
             true);
}

// Builds the list of fixed components in the same pattern as the changes tab, with one more button
// for the company's dictionary, which does not depend on a selected row.
void TfrmEmploymentContract::BuildPayComponentsTab(TLayoutGroup* ATabs)
{
    TLayoutGroup* tab = AddGroup(ATabs, QStringLiteral("Składniki stałe"));
    TLayoutGroup* tools = AddPanel(tab, TLayoutDirection::Flow);
    FAddPayComponentButton = AddButton(tools, QStringLiteral("Dodaj składnik"), TAppIcon::aiAdd, [this] { AddPayComponent(); });
    FEditPayComponentButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditPayComponent(); });
    FEditPayComponentButton->setObjectName(QStringLiteral("btnEditPayComponent"));
    FDeletePayComponentButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeletePayComponent(); });
    FDeletePayComponentButton->setObjectName(QStringLiteral("btnDeletePayComponent"));
    FTemplatesButton = AddButton(tools, QStringLiteral("Słownik składników..."), TAppIcon::aiSettings, [this] { ShowTemplates(); });
    FPayComponentView = AddKeyedListGrid(this, tab, 220);
    AddGridColumn(FPayComponentView, QStringLiteral("Nazwa"), TGridValueType::String, 180);
    AddGridColumn(FPayComponentView, QStringLiteral("Rodzaj"), TGridValueType::String, 100);
    AddGridAmountColumn(FPayComponentView, QStringLiteral("Kwota"), 100);
    AddGridColumn(FPayComponentView, QStringLiteral("Wysokość"), TGridValueType::String, 190);
    AddGridDateColumn(FPayComponentView, QStringLiteral("Od"), 90);
    AddGridDateColumn(FPayComponentView, QStringLiteral("Do"), 90);
    AddGridColumn(FPayComponentView, QStringLiteral("Cechy"), TGridValueType::String, 150);
    AddGridColumn(FPayComponentView, QStringLiteral("Uwagi"), TGridValueType::String, 160);
    FPayComponentView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateControls(); };
    BindGridActions(FPayComponentView, {[this] { EditPayComponent(); }, nullptr, nullptr});
    AddLabel(tab,
             QStringLiteral("Składniki stałe (np. dodatek funkcyjny, stażowy - kwota, % wynagrodzenia zasadniczego "
                            "albo % za lata stażu według słownika) trafiają na każdą listę płac umowy za miesiąc "
                            "jako składniki „z umowy”: za część miesiąca proporcjonalnie, pomniejszone za "
                            "nieobecności jak wynagrodzenie zasadnicze. Na pozycji listy płac jest możliwość "
                            "odznaczenia „Kwota z umowy” i wpisania innej kwoty (także 0 - składnik pominięty w "
                            "miesiącu). Listy zatwierdzone zostają bez zmian."),
             true);
}

// Copies FContract into the controls and is the mirror of ReadContract: a field added to one needs
// its counterpart in the other, or opening and saving a contract would lose or reset it. It needs
// the pickers already filled, since it selects items by index.
void TfrmEmploymentContract::FillControls()
{
    const TEmploymentContract& c = FContract;
    FNumber->setText(c.Number);
    FOccupation->setText(c.OccupationCode);
    SetTermination(c.TerminationModeCode, c.TerminationLegalCode, c.TerminationLegalText, c.TerminationInitiatedBy);
    FKind->setCurrentIndex(static_cast<int>(c.Kind));
    FPayKind->setCurrentIndex(static_cast<int>(c.PayKind));
    FCosts->setCurrentIndex(static_cast<int>(c.CostsKind));
    FEducation->setCurrentIndex(static_cast<int>(c.Education));
    FWorkSystem->setCurrentIndex(static_cast<int>(c.WorkTimeSystem));
    // Stays -1 when the contract's person is not in the list, as for a new contract without a
    // person; the picker then shows nobody instead of the first employee.
    int person = -1;
    for (int i = 0; i < FPersons.size(); ++i)
        if (FPersons[i].Id == c.PersonId)
            person = i;
    FPerson->setCurrentIndex(person);
    SetDateEditValue(FConclusion, c.ConclusionDate);
    SetDateEditValue(FStart, c.StartDate);
    SetDateEditValue(FEnd, c.EndDate);
    SetDateEditValue(FSettledFrom, c.SettledFrom);
    SetDateEditValue(FInsuredFrom, c.SicknessInsuredFrom);
    SetDateEditValue(FFundsExempt, c.FundsExemptTo);
    FPosition->setText(c.Position);
    FWorkPlace->setText(c.WorkPlace);
    FNotes->setPlainText(c.Notes);
    FNumerator->SetValue(c.WorkTimeNumerator);
    FDenominator->SetValue(c.WorkTimeDenominator);
    FSalary->SetValue(c.MonthlySalary.ToDouble());
    FRate->SetValue(c.HourlyRate.ToDouble());
    FCopyright->SetValue(c.CopyrightPercent);
    FPreviousSickDays->SetValue(c.PreviousSickDays);
    // Prior experience is stored in months and shown as two numbers: 125 months appear as 10 years
    // and 5 months, and ReadContract puts them together again as 10 * 12 + 5.
    FPriorYears->SetValue(c.PriorExperienceMonths / 12);
    FPriorMonths->SetValue(c.PriorExperienceMonths % 12);
    // Stored months 1 to 4 become items 0 to 3. Any other number falls back to item 0, so the
    // contract is shown, and on saving read back, with a period of one month.
    FSettlement->setCurrentIndex(c.SettlementMonths >= 1 && c.SettlementMonths <= 4 ? c.SettlementMonths - 1 : 0);
    FNoWaiting->setChecked(c.NoWaitingPeriod);
    FFirstJob->setChecked(c.FirstJob);
    FLimitedNight->setChecked(c.LimitedNightWork);
    FSpecialConditions->setChecked(c.SpecialConditions);
}

QWidget* TfrmEmploymentContract::InitialFocus() { return FCanEdit ? static_cast<QWidget*>(FNumber) : nullptr; }

// Sets the four termination fields as one unit. An unknown code selects the "no data" item and a
// side outside 0 to 2 becomes 0, so the pickers cannot be left on a wrong index.
void TfrmEmploymentContract::SetTermination(const QString& AModeCode, const QString& ALegalCode, const QString& ALegalText, int ASide)
{
    FTerminationMode->setCurrentIndex(CodeItemIndex(TerminationModeCodes(), AModeCode));
    FTerminationLegal->setCurrentIndex(CodeItemIndex(TerminationLegalCodes(), ALegalCode));
    FTerminationText->setText(ALegalText);
    FTerminationSide->setCurrentIndex(ASide >= 0 && ASide <= 2 ? ASide : 0);
}

// Fills in expiry of the term (28R, 407, side 2 for the employer) when the picked kind has an end
// date and no termination data is present yet. The second condition protects what was stored or
// typed. The result tells whether the fields were set.
bool TfrmEmploymentContract::SuggestExpiry()
{
    // Reads the controls and not FContract, so a kind picked a moment ago counts even though it
    // has not been saved.
    const TEmploymentContract c = ReadContract();
    if (!EmploymentKindHasEndDate(c.Kind) || c.HasTermination())
        return false;
    SetTermination(QStringLiteral("28R"), QStringLiteral("407"), QString(), 2);
    UpdateControls();
    return true;
}

// The one place that decides what can be used at the moment. It touches the grids, the buttons and
// the pay fields, so it may run only after BuildLayout has created them all.
void TfrmEmploymentContract::UpdateControls()
{
    const bool hourly = FPayKind->currentIndex() == static_cast<int>(TEmploymentPayKind::epkHourly);
    // Salary and hourly rate exclude each other. Disabling a field does not empty it: ReadContract
    // still reads both amounts.
    SetControlEnabled(FSalary, FCanEdit && !hourly);
    SetControlEnabled(FRate, FCanEdit && hourly);
    // The free text belongs to code 550 ("other basis") alone; for each other choice the field is
    // closed.
    SetControlEnabled(FTerminationText, FCanEdit && TerminationCodeFromItem(FTerminationLegal->currentText()) == QStringLiteral("550"));
    const bool change = SelectedChangeIndex() >= 0;
    const bool component = SelectedPayComponentIndex() >= 0;
    FAddChangeButton->setEnabled(FCanEdit);
    // Editing needs only a selected row and not the right to edit: in a preview the default editor
    // opens with FCanEdit false, so the details can still be looked at. Adding and deleting do
    // require the right.
    FEditChangeButton->setEnabled(change);
    FDeleteChangeButton->setEnabled(FCanEdit && change);
    FAddPayComponentButton->setEnabled(FCanEdit);
    FEditPayComponentButton->setEnabled(component);
    FDeletePayComponentButton->setEnabled(FCanEdit && component);
    FTemplatesButton->setEnabled(true);
}

// Judges the contract as it stands in the controls, before any saving, and joins the separate
// warnings into one line of text.
QString TfrmEmploymentContract::WarningsText() const { return FRepository->ContractWarnings(ReadContract(), 0).join(u' '); }

void TfrmEmploymentContract::RefreshWarnings() { FWarnings->setText(WarningsText()); }

// Collects the controls into a record. It starts from a copy of FContract, so the id and whatever
// has no field in this window survive the round trip, and ends in normalisation, so all callers
// (Save, the warnings, SuggestExpiry) see the same cleaned form.
TEmploymentContract TfrmEmploymentContract::ReadContract() const
{
    TEmploymentContract c = FContract;
    c.CompanyId = FCompany.Id;
    c.Number = FNumber->text();
    // Not read through ComboEnum like the pickers below, because with nothing picked the fallback
    // is the indefinite contract, which is the last item of the list and not the first.
    c.Kind = FKind->currentIndex() < 0 ? TEmploymentKind::ekIndefinite : static_cast<TEmploymentKind>(FKind->currentIndex());
    c.PayKind = ComboEnum(FPayKind, TEmploymentPayKind::epkMonthly);
    c.CostsKind = ComboEnum(FCosts, TEmploymentCostsKind::eckStandard);
    c.Education = ComboEnum(FEducation, TEducationLevel::elNone);
    c.WorkTimeSystem = ComboEnum(FWorkSystem, TWorkTimeSystem::wtsBasic);
    // The index is checked against FPersons before use. With nobody picked the id becomes 0 and
    // the name empty, so the person copied from FContract does not linger in the record.
    const int person = FPerson->currentIndex();
    const bool hasPerson = person >= 0 && person < FPersons.size();
    c.PersonId = hasPerson ? FPersons[person].Id : 0;
    c.PersonName = hasPerson ? FPersons[person].LastFirstName() : QString();
    c.ConclusionDate = DateEditValue(FConclusion);
    c.StartDate = DateEditValue(FStart);
    c.EndDate = DateEditValue(FEnd);
    c.SettledFrom = DateEditValue(FSettledFrom);
    c.SicknessInsuredFrom = DateEditValue(FInsuredFrom);
    c.FundsExemptTo = DateEditValue(FFundsExempt);
    c.Position = FPosition->text();
    c.WorkPlace = FWorkPlace->text();
    c.Notes = FNotes->toPlainText();
    c.OccupationCode = FOccupation->text();
    c.WorkTimeNumerator = WholeNumber(FNumerator);
    c.WorkTimeDenominator = WholeNumber(FDenominator);
    c.CopyrightPercent = WholeNumber(FCopyright);
    c.PreviousSickDays = WholeNumber(FPreviousSickDays);
    c.MonthlySalary = MoneyOf(FSalary);
    c.HourlyRate = MoneyOf(FRate);
    // The months field may hold more than 11: 0 years and 14 months are stored as 14 and come back
    // as 1 year and 2 months the next time the window is filled.
    c.PriorExperienceMonths = WholeNumber(FPriorYears) * 12 + WholeNumber(FPriorMonths);
    c.SettlementMonths = FSettlement->currentIndex() < 0 ? 1 : FSettlement->currentIndex() + 1;
    c.NoWaitingPeriod = FNoWaiting->isChecked();
    c.FirstJob = FFirstJob->isChecked();
    c.LimitedNightWork = FLimitedNight->isChecked();
    c.SpecialConditions = FSpecialConditions->isChecked();
    c.TerminationModeCode = PickedCode(FTerminationMode);
    c.TerminationLegalCode = PickedCode(FTerminationLegal);
    c.TerminationLegalText = FTerminationText->text();
    const int side = FTerminationSide->currentIndex();
    // No selection (-1) and the "no data" item both become 0; only 1 and 2 name a side.
    c.TerminationInitiatedBy = side == 1 || side == 2 ? side : 0;
    return NormalizeEmploymentContract(c);
}

// Validates, writes, and only then takes the new record over as FContract. When validation or the
// repository refuses, FContract keeps its earlier content, the typed data stays in the controls
// and false is returned, which also stops AddChange and AddPayComponent.
bool TfrmEmploymentContract::Save()
{
    if (!FCanEdit)
        return false;
    TEmploymentContract c = ReadContract();
    const TPayrollValidationResult check = ValidateEmploymentContract(c);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        // Opens the tab that holds the rejected field, so the message is seen next to its cause. A
        // field that is validated but sits on another tab needs its own case here; the rest lead
        // to the contract tab.
        switch (check.Field) {
        case TPayrollField::pfSicknessInsuredFrom:
        case TPayrollField::pfPreviousSickDays:
        case TPayrollField::pfPriorExperience:
            FTabs->setCurrentIndex(tabSickness);
            break;
        case TPayrollField::pfTermination:
            FTabs->setCurrentIndex(tabTermination);
            break;
        default:
            FTabs->setCurrentIndex(tabContract);
            break;
        }
        return false;
    }
    // The payroll and company errors become a status message and the window stays open for
    // correction. Other exceptions are not caught here and pass on to the caller.
    try {
        FRepository->SaveContract(c, FAccess.UserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const ECompanyError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Must come before the calls below: the title, both lists and their amounts are read from
    // FContract, and for a new contract they need the id it has just received.
    FContract = c;
    SetTitles();
    MarkSaved();
    // A new pay kind moves the amounts to the other column and a new salary alters percentage
    // components, so both lists are rebuilt after each save.
    LoadChanges();
    LoadPayComponents();
    return true;
}

// Reads the changes from the repository and refills the grid; a contract not yet stored (id 0) has
// none and no query is made. FChanges is replaced as a whole, so indexes taken before the call are
// no longer valid.
void TfrmEmploymentContract::LoadChanges()
{
    FChanges = FContract.Id != 0 ? FRepository->GetChanges(FContract.Id) : TEmploymentChanges();
    // Taken from the stored contract and not from the picker, so the columns do not switch while
    // the pay kind is only being tried out.
    const bool hourly = FContract.PayKind == TEmploymentPayKind::epkHourly;
    FChangeView->BeginUpdate();
    SetGridRowCount(FChangeView, static_cast<int>(FChanges.size()));
    for (int i = 0; i < FChanges.size(); ++i) {
        const TEmploymentChange& c = FChanges[i];
        SetGridValue(FChangeView, i, chcId, c.Id);
        SetGridDate(FChangeView, i, chcFrom, c.ValidFrom);
        SetGridValue(FChangeView, i, chcPosition, c.Position);
        SetGridValue(FChangeView, i, chcWorkTime, WorkTimeText(c.WorkTimeNumerator, c.WorkTimeDenominator));
        // An empty value leaves the cell blank: an hourly contract shows no salary, a monthly one
        // no rate, instead of a misleading zero.
        SetGridValue(FChangeView, i, chcSalary, hourly ? QVariant() : QVariant::fromValue(c.MonthlySalary));
        SetGridValue(FChangeView, i, chcRate, hourly ? QVariant::fromValue(c.HourlyRate) : QVariant());
        SetGridValue(FChangeView, i, chcNotes, OneLine(c.Notes));
    }
    FChangeView->EndUpdate();
    UpdateControls();
}

int TfrmEmploymentContract::SelectedChangeIndex() const
{
    return RecordIndexOfRow(FChangeView, chcId, [this](qint32 AId) { return TEmploymentChangeArrayHelper::IndexOf(FChanges, AId); });
}

// Adds a change that starts from the terms in force on the proposed day, so the user alters only
// what differs.
bool TfrmEmploymentContract::AddChange()
{
    // The contract is saved first, because the change refers to its id and is compared with its
    // stored terms. If saving fails nothing is opened, and the reason is already in the status
    // line.
    if (!FCanEdit || !Save())
        return false;
    const TDateTime today = Date();
    // The terms of the first day belong to the contract itself, so a change has to come later. A
    // contract that started last month gets today; one that starts today gets tomorrow; one that
    // starts on the 10th while today is the 5th gets the 11th.
    const TDateTime day = DateOf(FContract.StartDate) >= today ? DateOf(FContract.StartDate) + 1 : today;
    TEmploymentChange change = NewEmploymentChange(FContract, FRepository->TermsOn(FContract, day), day);
    // Saved means that the editor agreed and also wrote an id back into the record. A replacement
    // editor must do both, or the new row is neither located nor reported.
    const bool saved = ChangeEditor && ChangeEditor(change) && change.Id != 0;
    LoadChanges();
    if (saved) {
        // The row is looked up by id after the reload, as the list was refilled and the change may
        // stand at any place in it.
        LocateGridRow(FChangeView, change.Id, chcId);
        SetStatus(QStringLiteral("Zapisano zmianę warunków od ") + PayrollDateText(change.ValidFrom) + u'.');
    }
    return saved;
}

bool TfrmEmploymentContract::EditChange()
{
    // A preview may come here too, since the default editor receives FCanEdit itself. The index
    // may be -1, for which the message is passed along. The last argument reloads the list and
    // returns the focus to the edited record by its id.
    return EditFocusedPayrollRow(*this, FChanges, SelectedChangeIndex(), QStringLiteral("Zaznacz zmianę na liście."), ChangeEditor,
                                 [this](int AId) {
                                     LoadChanges();
                                     LocateGridRow(FChangeView, AId, chcId);
                                 });
}

// Deletes the focused change after a confirmation; the right to edit is tested here as well, so
// the method holds the rule even when it is not called from the button.
bool TfrmEmploymentContract::DeleteChange()
{
    const int index = SelectedChangeIndex();
    if (!FCanEdit || index < 0)
        return false;
    // A copy, not a reference into FChanges, so the question and the write refer to the same
    // record whatever happens to the list meanwhile.
    const TEmploymentChange change = FChanges[index];
    // The deletion runs inside the helper, behind the question. On false the method leaves without
    // reloading and the list stays as shown.
    if (!ConfirmedPayrollWrite(*this, Confirm, Format(QStringLiteral("Usunąć zmianę warunków od %s?"), PayrollDateText(change.ValidFrom)),
                               [&] { FRepository->DeleteChange(change.Id); }))
        return false;
    LoadChanges();
    return true;
}

// Reads the components and shows each with the amount it gives on one chosen day. Percentages
// depend on the salary and the years of service, which are fetched at most once per load in the
// usual case and only if a component needs them.
void TfrmEmploymentContract::LoadPayComponents()
{
    FPayComponents.clear();
    if (FContract.Id != 0 && FCatalog.GetContractComponents)
        FPayComponents = FCatalog.GetContractComponents(FContract.Id);
    // The day is today, moved into the contract's period. For a contract that ended on 31 March,
    // seen on 10 May, it is 31 March; for one that starts on 1 June it is 1 June. The start is
    // tested last, so it wins if the two dates conflict. An end date of 0 means no end.
    TDateTime day = Date();
    if (FContract.EndDate != 0 && DateOf(FContract.EndDate) < day)
        day = DateOf(FContract.EndDate);
    if (FContract.StartDate != 0 && DateOf(FContract.StartDate) > day)
        day = DateOf(FContract.StartDate);
    Currency basic;
    // -1 marks salary and seniority as not fetched yet; 0 would not do, because it is a proper
    // number of years.
    int years = -1;
    FPayComponentView->BeginUpdate();
    SetGridRowCount(FPayComponentView, static_cast<int>(FPayComponents.size()));
    for (int i = 0; i < FPayComponents.size(); ++i) {
        const TContractPayComponent& c = FPayComponents[i];
        const bool percent = PayComponentMethodIsPercent(c.Method);
        if (percent && years < 0) {
            // The salary of the day, with the changes of terms applied: after a raise from 5000 to
            // 6000 a component of 10% shows 600 and not 500. An hourly contract has no monthly
            // salary, so its base stays zero.
            const TEmploymentTerms terms = EmploymentTermsOn(FRepository->GetChanges(FContract.Id), FContract, day);
            basic = FContract.PayKind == TEmploymentPayKind::epkHourly ? Currency() : terms.MonthlySalary;
            const QDate d = ToQDateTime(day).date();
            // Seniority is asked for as of the first day of the month: for 17 May the provider
            // gets 1 May, so a year completed within the month does not count until the next one.
            years = FCatalog.SeniorityYears ? FCatalog.SeniorityYears(*FRepository, FContract.PersonId, EncodeDate(d.year(), d.month(), 1)) : 0;
        }
        // With fixed amounts only, years is still -1 here; the calculation gets 0 instead of a
        // negative number.
        const int knownYears = std::max(years, 0);
        const Currency amount = c.AmountFor(basic, knownYears);
        QString method = c.MethodText();
        // A seniority component changes with time, so the text adds the present state: 9 years at
        // 7% append "(teraz 7%, lata stażu: 9)".
        if (c.Method == TPayComponentMethod::pcmSeniority)
            method = Format(QStringLiteral("%s (teraz %s%%, lata stażu: %d)"), method,
                            FormatFloat(QStringLiteral("0.##"), c.PercentFor(knownYears).ToDouble()), knownYears);
        // A throwaway component, made only to reuse FlagsText. NewPayComponent sets it up by kind,
        // so each flag is then overwritten with the component's own setting; a new flag must be
        // copied here as well, or the column would show the value set up for the kind.
        TPayComponent flags = NewPayComponent(c.Kind, Currency());
        flags.Fixed = c.Fixed;
        flags.Zus = c.Zus;
        flags.Pit = c.Pit;
        flags.SicknessBase = c.SicknessBase;
        flags.Auto = false;
        SetGridValue(FPayComponentView, i, pccId, c.Id);
        SetGridValue(FPayComponentView, i, pccName, c.Name);
        SetGridValue(FPayComponentView, i, pccKind, PayComponentKindText(c.Kind));
        // A percentage that comes to zero, as on an hourly contract, is left blank because it only
        // means there was nothing to calculate from. A fixed amount of zero is shown as it is.
        SetGridValue(FPayComponentView, i, pccAmount, percent && amount == Currency() ? QVariant() : QVariant::fromValue(amount));
        SetGridValue(FPayComponentView, i, pccMethod, method);
        SetGridDate(FPayComponentView, i, pccFrom, c.ValidFrom);
        SetGridDate(FPayComponentView, i, pccTo, c.ValidTo);
        SetGridValue(FPayComponentView, i, pccFlags, flags.FlagsText());
        SetGridValue(FPayComponentView, i, pccNotes, OneLine(c.Notes));
    }
    FPayComponentView->EndUpdate();
    UpdateControls();
}

int TfrmEmploymentContract::SelectedPayComponentIndex() const
{
    return RecordIndexOfRow(FPayComponentView, pccId,
                            [this](qint32 AId) { return TContractPayComponentArrayHelper::IndexOf(FPayComponents, AId); });
}

// Adds a component to the stored contract: saves the contract, opens the editor and reloads the
// list even when the editor was cancelled.
bool TfrmEmploymentContract::AddPayComponent()
{
    if (!FCanEdit || !Save())
        return false;
    // Placed after Save, which on a validation error switches to the tab of the wrong field; only
    // a successful save leads on to the components.
    FTabs->setCurrentIndex(tabPayComponents);
    TContractPayComponent component;
    // Read after Save, when a new contract has its id; taken earlier it would be 0 and the
    // component would belong to no contract.
    component.ContractId = FContract.Id;
    const bool saved = PayComponentEditor && PayComponentEditor(component) && component.Id != 0;
    LoadPayComponents();
    if (saved) {
        LocateGridRow(FPayComponentView, component.Id, pccId);
        // LoadPayComponents set the buttons before the new row got the focus, so they are set
        // again for the row that is selected now.
        UpdateControls();
        SetStatus(Format(QStringLiteral("Zapisano składnik „%s” - listy płac robocze przeliczone."), component.Name));
    }
    return saved;
}

bool TfrmEmploymentContract::EditPayComponent()
{
    // Works like EditChange, with the components' list and editor; after the reload the row is
    // found by id and the buttons are set for it.
    return EditFocusedPayrollRow(*this, FPayComponents, SelectedPayComponentIndex(), QStringLiteral("Zaznacz składnik na liście."),
                                 PayComponentEditor, [this](int AId) {
                                     LoadPayComponents();
                                     LocateGridRow(FPayComponentView, AId, pccId);
                                     UpdateControls();
                                 });
}

bool TfrmEmploymentContract::DeletePayComponent()
{
    const int index = SelectedPayComponentIndex();
    if (!FCanEdit || index < 0)
        return false;
    const TContractPayComponent component = FPayComponents[index];
    // Unlike DeleteChange, the reload and the closing message are handed to the helper together
    // with the write, so its result can be returned directly.
    return ConfirmedPayrollWrite(
        *this, Confirm, Format(QStringLiteral("Usunąć składnik „%s” (%s) z umowy?"), component.Name, component.PeriodText()),
        [&] {
            if (FCatalog.DeleteContractComponent)
                FCatalog.DeleteContractComponent(component.Id);
        },
        [this] { LoadPayComponents(); }, Format(QStringLiteral("Usunięto składnik „%s” - listy płac robocze przeliczone."), component.Name));
}

void TfrmEmploymentContract::ShowTemplates()
{
    // The slot may be empty, and the list is reloaded either way: components priced by the
    // dictionary can show other percentages and amounts after it was edited.
    if (TemplatesProc)
        TemplatesProc();
    LoadPayComponents();
}

// Shows the window modally and hands the result back through AContract; the return value tells
// whether the window was accepted.
bool TfrmEmploymentContract::Execute(TPayrollRepository* ARepository, const TCompany& ACompany, TEmploymentContract& AContract,
                                     const TPayrollAccess& AAccess)
{
    TfrmEmploymentContract form(nullptr, ARepository, ACompany, AContract, AAccess);
    const bool ok = form.exec() == QDialog::Accepted;
    // Adding a change or a component saves the contract, so a new one may be in the database
    // although the window was then cancelled. Its id no longer equals the caller's 0, and the
    // record is handed over so the caller does not store the contract a second time.
    if (ok || form.Contract().Id != AContract.Id)
        AContract = form.Contract();
    return ok;
}

// Edits one change of a contract. The pay kind cannot be altered by a change, so the contract
// decides which of the two amounts is shown; the other field still exists and carries its value
// through. The base class holds the record, the user name and the right to edit.
TfrmEmploymentChange::TfrmEmploymentChange(QWidget* AOwner, TPayrollRepository* ARepository, const TEmploymentContract& AContract,
                                           const TEmploymentChange& AChange, const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(AOwner, AChange.Id != 0 ? QStringLiteral("Zmiana warunków") : QStringLiteral("Nowa zmiana warunków"),
                         AContract.DisplayText(), AChange, AUserName, ACanEdit),
      FRepository(ARepository), FContract(AContract)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno zmiany warunków wymaga repozytorium kadr i płac."));
    resize(560, 420);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Zmiana (aneks)"));
    FValidFrom = AddDate(group, QStringLiteral("Obowiązuje od:"));
    FPosition = AddText(group, QStringLiteral("Stanowisko:"), 200);
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FNumerator = AddNumber(row, QStringLiteral("Etat:"), 0, 50);
    FDenominator = AddNumber(row, QStringLiteral("/"), 0, 50);
    FSalary = AddNumber(group, QStringLiteral("Wynagrodzenie miesięczne:"), 2, 120);
    FRate = AddNumber(group, QStringLiteral("Stawka za godzinę:"), 2, 100);
    FNotes = AddMemo(group, QStringLiteral("Uwagi:"), 50);
    AddLabel(Body(),
             QStringLiteral("Od dnia zmiany listy płac liczą wynagrodzenie według "
                            "nowych warunków (miesiąc zmiany - proporcjonalnie do "
                            "godzin pracy przed i po zmianie)."),
             true);
    // Called once all inputs exist, as it is given their list; a field added above belongs in it
    // too.
    FinishRecordDialog({FValidFrom, FPosition, FNumerator, FDenominator, FSalary, FRate, FNotes});

    const bool hourly = FContract.PayKind == TEmploymentPayKind::epkHourly;
    // Exactly one of the two amounts is visible: the salary for a monthly contract, the rate for
    // an hourly one.
    SetControlVisible(FSalary, !hourly);
    SetControlVisible(FRate, hourly);
    SetDateEditValue(FValidFrom, FRecord.ValidFrom);
    FPosition->setText(FRecord.Position);
    FNumerator->SetValue(FRecord.WorkTimeNumerator);
    FDenominator->SetValue(FRecord.WorkTimeDenominator);
    FSalary->SetValue(FRecord.MonthlySalary.ToDouble());
    FRate->SetValue(FRecord.HourlyRate.ToDouble());
    FNotes->setPlainText(FRecord.Notes);
}

QWidget* TfrmEmploymentChange::InitialFocus() { return CanEdit() ? static_cast<QWidget*>(FValidFrom) : nullptr; }

// Starts from FRecord, so the id of an edited change is kept and the repository is given the same
// record. The contract's id is set from FContract, whatever the record held. The hidden amount is
// read as well and returns as it was loaded.
TEmploymentChange TfrmEmploymentChange::ReadChange() const
{
    TEmploymentChange c = FRecord;
    c.ContractId = FContract.Id;
    c.ValidFrom = DateEditValue(FValidFrom);
    c.Position = FPosition->text().trimmed();
    c.Notes = FNotes->toPlainText().trimmed();
    c.WorkTimeNumerator = WholeNumber(FNumerator);
    c.WorkTimeDenominator = WholeNumber(FDenominator);
    c.MonthlySalary = MoneyOf(FSalary);
    c.HourlyRate = MoneyOf(FRate);
    return c;
}

// Validates against the contract, then writes. If SaveChange throws, the method is left before
// FRecord is replaced or the form marked as saved, so the typed data can be saved again.
bool TfrmEmploymentChange::DoSave()
{
    TEmploymentChange c = ReadChange();
    const TPayrollValidationResult check = ValidateEmploymentChange(c, FContract);
    if (!check.Valid) {
        SetStatus(check.Message, true);
        return false;
    }
    FRepository->SaveChange(c, UserName());
    // Takes over the record after the write, so that it carries the id set on saving; AddChange in
    // the contract window recognises a stored change by that id.
    FRecord = c;
    MarkSaved();
    return true;
}
