/*
 * Declares the trip window together with the functions it calls to ask questions and edit items.
 * The public methods are the actions behind the buttons, so code can run them without clicking,
 * and the accessors expose the grids, buttons and labels for checking the result. Behind them
 * stands one shared state: the loaded trip, its settlement, the list of persons and the reason for
 * being read-only. Loading or saving refreshes that state as a whole, so no control has to be kept
 * in step by hand.
 */
#pragma once
// One business trip: the header kept in the controls until "Zapisz", the items stored at once through
// their dialogs with the whole trip reloaded and recalculated after each, and the settlement preview of
// the trip as last loaded. The window computes nothing: what it shows is the repository's calculation.

#include "trips/uBusinessTripRepository.h"
#include "trips/uBusinessTripUi.h"

#include "ui/uAppCodeForm.h"
#include "users/uUsers.h"

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TDateEdit;
class TFilterComboBox;
class TGridTableView;

using TTripConfirmFunc = std::function<bool(const QString& AMessage)>;
using TTripStageEditorFunc = std::function<bool(const TBusinessTrip& ATrip, TTripStage& AStage)>;
using TTripCostEditorFunc = std::function<bool(const TBusinessTrip& ATrip, TTripCost& ACost)>;
using TTripAdvanceEditorFunc = std::function<bool(const TBusinessTrip& ATrip, TTripAdvance& AAdvance)>;
using TTripRateEditorFunc = std::function<bool(TTripCurrencyRate& ARate)>;
using TTripMealsEditorFunc = std::function<bool(const TBusinessTrip& ATrip, const TTripDay& ADay, const TTripDays& ADays)>;

// The constructor leaves the window filled and ready, so no separate call to load is needed before
// exec().
class TfrmBusinessTrip : public TAppCodeForm {
    Q_OBJECT
public:
    // EArgumentNilException without a repository; a trip with an id above 0 is read again from the database.
    TfrmBusinessTrip(QWidget* AOwner, TBusinessTripRepository* ARepository, const TCompany& ACompany, const TUser& AUser,
                     const TBusinessTrip& ATrip);
    // Modal; True when anything was stored while the window was open.
    // Own Execute: a trip window with its stages, costs and advances stored as they change, no one record to hand back.
    static bool Execute(TBusinessTripRepository* ARepository, const TCompany& ACompany, const TUser& AUser, const TBusinessTrip& ATrip);

    // Replaces the record and refills all header controls, so call ReadTrip first if the typed
    // text matters.
    void LoadTrip(qint32 AId);
    // The trip as it would be saved now, header from the controls and the rest from the last load.
    // It checks nothing and stores nothing.
    TBusinessTrip ReadTrip() const;
    // False when the trip is read-only or the repository refuses it; the status line then says
    // why.
    bool Save();
    // Looks in the list of the kind now selected, so set the kind first.
    bool SelectPerson(qint32 AId, const QString& AName);

    bool AddStage();
    bool EditSelectedStage();
    bool DeleteSelectedStage();
    bool EditMeals(int ADayIndex);
    bool AddCost(TTripCostKind AKind);
    bool EditSelectedCost(bool ATransport);
    bool DeleteSelectedCost(bool ATransport);
    bool AddAdvance();
    bool EditSelectedAdvance();
    bool DeleteSelectedAdvance();

    bool Settle();
    bool Reopen();
    bool EditRate(const QString& ACurrency);
    bool DeleteSelectedRate();

    // Both prints answer False, without a message, for an unsaved trip or a user without the print
    // right.
    bool PrintOrder();
    bool PrintSettlement();

    // The grid's row action: the view itself or one of its children.
    void GridDblClick(QObject* ASender);

    // A reference to the window's own record, which the next load or save overwrites; take a copy
    // to compare before and after.
    const TBusinessTrip& Trip() const { return FTrip; }
    const TTripSettlement& Settlement() const { return FSettlement; }
    bool CanEdit() const { return FCanEdit; }
    // Empty when the trip can be edited.
    const QString& ReadOnlyReason() const { return FReadOnlyReason; }
    bool WasChanged() const { return FChanged; }
    QTabWidget* Tabs() const { return FTabs; }
    TDateEdit* ForeignEndEdit() const { return FForeignEnd; }
    TDateEdit* SettlementDateEdit() const { return FSettlementDate; }
    TGridTableView* StageView() const { return FStageView; }
    TGridTableView* DayView() const { return FDayView; }
    TGridTableView* TransportView() const { return FTransportView; }
    TGridTableView* OtherView() const { return FOtherView; }
    TGridTableView* AdvanceView() const { return FAdvanceView; }
    TGridTableView* LineView() const { return FLineView; }
    TGridTableView* RateView() const { return FRateView; }
    TGridTableView* WarningView() const { return FWarningView; }
    QPushButton* AddStageButton() const { return FAddStageButton; }
    QPushButton* MealsButton() const { return FMealsButton; }
    QPushButton* AddAdvanceButton() const { return FAddAdvanceButton; }
    const std::vector<QPushButton*>& TransportButtons() const { return FTransportButtons; }
    const std::vector<QPushButton*>& OtherButtons() const { return FOtherButtons; }
    QPushButton* SettleButton() const { return FSettleButton; }
    QPushButton* ReopenButton() const { return FReopenButton; }
    QPushButton* RateButton() const { return FRateButton; }
    QLabel* SummaryLabel() const { return FSummary; }
    QLabel* AdvanceSummaryLabel() const { return FAdvanceSummary; }

    // The constructor sets these six to the real dialogs, so a replacement has to be assigned
    // after construction. The editors take their record by reference, which lets them hand the
    // edited values back.
    TTripConfirmFunc Confirm;
    TTripStageEditorFunc StageEditor;
    TTripCostEditorFunc CostEditor;
    TTripAdvanceEditorFunc AdvanceEditor;
    TTripRateEditorFunc RateEditor;
    TTripMealsEditorFunc MealsEditor;

private:
    void BuildTripTab(TLayoutGroup* ATabs);
    void BuildStagesTab(TLayoutGroup* ATabs);
    void BuildCostsTab(TLayoutGroup* ATabs, bool ATransport);
    void BuildAdvancesTab(TLayoutGroup* ATabs);
    void BuildSettlementTab(TLayoutGroup* ATabs);

    // Refills everything from FTrip; reading from the database is left to LoadTrip.
    void ShowTrip();
    void FillPersons();
    void KindChanged();
    void PersonChanged();
    void ShowTripInfo();
    // Has to run after any change to the trip, its state or the list of persons, because it
    // derives both FCanEdit and FReadOnlyReason.
    void UpdateControls();
    void ShowStages();
    void ShowDays();
    void ShowCosts(bool ATransport);
    void ShowAdvances();
    void ShowSettlement();
    void ItemChanged(const QString& AMessage);
    // AWork's module error goes to the status line in the error colour and answers False.
    bool Guarded(const std::function<void()>& AWork);
    // Stricter than FCanEdit: the trip must also have been saved.
    bool ItemsAvailable() const;
    TTripPersonKind SelectedKind() const;
    TDateTime Today() const;
    // One flag picks the grid for both cost tabs: True for transport, False for the other costs.
    TGridTableView* CostView(bool ATransport) const { return ATransport ? FTransportView : FOtherView; }
    std::vector<QPushButton*> ItemButtons() const;

    // Not owned: the caller keeps the repository alive for as long as the window exists.
    TBusinessTripRepository* FRepository;
    TCompany FCompany;
    TUser FUser;
    TBusinessTripAccess FAccess;
    // The trip as last loaded or saved, not as typed. PersonId is the exception: choosing a kind
    // or a person writes it here at once, because ReadTrip falls back on it.
    TBusinessTrip FTrip;
    // Recalculated by each ShowTrip, so it matches FTrip as it was then shown.
    TTripSettlement FSettlement;
    // Runs parallel to the rows of FPerson: row 2 of the combo is element 2 here. Refill both
    // together, as FillPersons does.
    TTripPersonOptions FPersons;
    // True while ShowTrip fills the controls; the handlers of both person combos return at once
    // then.
    bool FLoading = false;
    // Goes to True with the first stored change and is not reset, since it answers for the whole
    // time the window was open.
    bool FChanged = false;
    // Stays False until the first UpdateControls, so nothing counts as editable before the rights
    // are checked.
    bool FCanEdit = false;
    QString FReadOnlyReason;

    // The control pointers are null until the constructor has built the tabs and the footer; the
    // methods use them without testing.
    QTabWidget* FTabs = nullptr;
    TFilterComboBox* FKind = nullptr;
    TFilterComboBox* FPerson = nullptr;
    // Read-only for an employee, whose name comes from the list.
    QLineEdit* FPersonName = nullptr;
    QLineEdit* FPosition = nullptr;
    QLineEdit* FPurpose = nullptr;
    QLineEdit* FDestination = nullptr;
    QLineEdit* FStartPlace = nullptr;
    TFilterComboBox* FTransport = nullptr;
    QLineEdit* FTransportNotes = nullptr;
    TDateEdit* FOrderDate = nullptr;
    QLineEdit* FOrderedBy = nullptr;
    TDateEdit* FDeparture = nullptr;
    TDateEdit* FReturn = nullptr;
    QCheckBox* FLocalLump = nullptr;
    QLineEdit* FNotes = nullptr;
    // The trip's own account for the transfer; left empty, the one on the person's file is used.
    QLineEdit* FBankAccount = nullptr;
    QLabel* FConsent = nullptr;
    QLabel* FTripInfo = nullptr;
    // Its value is saved just for a trip with stages; without them ReadTrip stores 0.
    TDateEdit* FForeignEnd = nullptr;
    TGridTableView* FStageView = nullptr;
    TGridTableView* FDayView = nullptr;
    QPushButton* FAddStageButton = nullptr;
    QPushButton* FEditStageButton = nullptr;
    QPushButton* FDeleteStageButton = nullptr;
    QPushButton* FMealsButton = nullptr;
    TGridTableView* FTransportView = nullptr;
    TGridTableView* FOtherView = nullptr;
    // The add buttons of a cost tab are kept as a list, and ItemButtons joins both lists to the
    // single buttons.
    std::vector<QPushButton*> FTransportButtons;
    std::vector<QPushButton*> FOtherButtons;
    QPushButton* FEditTransportButton = nullptr;
    QPushButton* FDeleteTransportButton = nullptr;
    QPushButton* FEditOtherButton = nullptr;
    QPushButton* FDeleteOtherButton = nullptr;
    TGridTableView* FAdvanceView = nullptr;
    QPushButton* FAddAdvanceButton = nullptr;
    QPushButton* FEditAdvanceButton = nullptr;
    QPushButton* FDeleteAdvanceButton = nullptr;
    QLabel* FAdvanceSummary = nullptr;
    TDateEdit* FSettlementDate = nullptr;
    QPushButton* FSettleButton = nullptr;
    // Enabled for a settled trip that may still be edited.
    QPushButton* FReopenButton = nullptr;
    QPushButton* FRateButton = nullptr;
    QPushButton* FDeleteRateButton = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FLineView = nullptr;
    TGridTableView* FRateView = nullptr;
    TGridTableView* FWarningView = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FPrintOrderButton = nullptr;
    QPushButton* FPrintSettlementButton = nullptr;
};
