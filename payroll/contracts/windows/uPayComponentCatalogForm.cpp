/*
 * Provides three dialogs: the list of a company's pay components, the editor of one such entry,
 * and the editor of a component attached to an employment contract. The list and the contract
 * dialog both open the entry editor, and all three read and write through TPayComponentCatalog.
 * Both editors fill their controls from FRecord, read them back into a copy, validate that copy
 * and then save it. The calculation method decides which number editors are enabled and which
 * values are zeroed before saving. FLoading holds back change handlers while controls are being
 * filled.
 */
#include "payroll/contracts/windows/uPayComponentCatalogForm.h"

#include "payroll/additions/uPayComponentCatalog.h"
#include "payroll/contracts/windows/uContractFormParts.h"
#include "payroll/declarations/uPayStarter.h"
#include "payroll/storage/uPayrollRepository.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGrid.h"
#include "ui/uAppCatchToStatus.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDate>
#include <cmath>

namespace {

// The values after ptcId follow the order of the AddGridColumn calls in the constructor.
// LoadRecords addresses cells by them, so a column added or moved in one place must be changed in
// the other.
enum TTemplatesColumn { ptcId, ptcName, ptcKind, ptcAmount, ptcMethod, ptcFlags, ptcUsage, ptcActive, ptcNotes };

const QString TemplatesTitle = QString::fromUtf8("Składniki wynagrodzenia");

// Editors hold złoty and per cent; the records keep them to 1/10000, the nearest unit.
Currency TemplateEditorValue(const TNumberEdit* AEdit)
{
    // Rounding matters because a decimal such as 12.34 has no exact double: the product may fall
    // just below 123400, and plain truncation would then store 123399.
    return Currency::FromRaw(static_cast<std::int64_t>(std::llround(AEdit->AsDouble() * 10000.0)));
}

void ShowTemplateValue(TNumberEdit* AEdit, Currency AValue) { AEdit->SetValue(AValue.ToDouble()); }

} // namespace

// ---- dictionary ----

TfrmPayComponentTemplates::TfrmPayComponentTemplates(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                                     const TPayrollAccess& AAccess)
    : TContractListForm(AOwner, TemplatesTitle, ACompany, AAccess.CanEditPayrolls()), FRepository(ARepository), FAccess(AAccess)
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno słownika składników wymaga repozytorium kadr i płac."));
    // The catalog has to exist before the first LoadTemplates at the end of the constructor, which
    // reads through it.
    FCatalog = std::make_unique<TPayComponentCatalog>(ARepository);
    resize(1000, 520);
    FAddButton = AddButton(Tools(), QString::fromUtf8("Nowy składnik"), TAppIcon::aiAdd, [this] { AddTemplate(); });
    FEditButton = AddButton(Tools(), QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditTemplate(); });
    FDeleteButton = AddButton(Tools(), QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteTemplate(); });
    FStarterButton = AddButton(Tools(), QString::fromUtf8("Dodaj składniki startowe"), TAppIcon::aiAdd, [this] { AddStarterTemplates(); });
    // This button is not kept in a member: UpdateActions never changes it, so refreshing works
    // without edit rights too.
    AddButton(Tools(), QString::fromUtf8("Odśwież"), TAppIcon::aiRefresh, [this] { LoadTemplates(0); });

    TGridTableView* view = AddListGrid(320);
    AddGridColumn(view, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddGridColumn(view, QStringLiteral("Rodzaj"), TGridValueType::String, 110);
    // Suggested amounts belong to unrelated entries, so a sum of this column would mean nothing.
    ExcludeFromAutoSummary(AddGridAmountColumn(view, QStringLiteral("Kwota podpowiadana"), 120));
    AddGridColumn(view, QString::fromUtf8("Sposób"), TGridValueType::String, 190);
    AddGridColumn(view, QStringLiteral("Cechy"), TGridValueType::String, 170);
    AddGridColumn(view, QString::fromUtf8("W umowach"), TGridValueType::Integer, 80);
    AddGridColumn(view, QString::fromUtf8("Używany"), TGridValueType::String, 70);
    AddGridColumn(view, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    Body()->SetItemStretch(view, 1);
    AddListSummary();
    AddLabel(Body(),
             QString::fromUtf8("Składniki słownika wybiera się na pozycji listy płac („Dodaj składnik” - „Ze słownika”) i w umowie o pracę "
                               "(zakładka „Składniki stałe” - składnik należny co miesiąc z umowy, np. dodatek funkcyjny lub stażowy)."),
             true);
    FinishList(ptcName, [this] { EditTemplate(); }, [this] { DeleteTemplate(); });

    // FCanEdit is passed on, so a user without edit rights can still open an entry, but only to
    // view it.
    FEditor = [this](TPayComponentTemplate& ATemplate) {
        return TfrmPayComponentTemplate::Execute(FCatalog.get(), ATemplate, FAccess.UserName, FCanEdit);
    };
    FConfirm = ContractConfirm(TemplatesTitle, QString::fromUtf8("Usuń"));
    if (!FCanEdit)
        SetStatus(QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    // The first load comes last, once the catalog, the columns and the editor callback are in
    // place.
    LoadTemplates(0);
}

// Defined here, where TPayComponentCatalog is a complete type, because the unique_ptr in FCatalog
// needs that to delete it.
TfrmPayComponentTemplates::~TfrmPayComponentTemplates() = default;

// Runs the dialog modally; the form lives on the stack, so it and its catalog are gone when this
// returns. The repository stays the caller's and must outlive the call.
void TfrmPayComponentTemplates::Execute(TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess)
{
    TfrmPayComponentTemplates form(nullptr, ARepository, ACompany, AAccess);
    form.exec();
}

// FItems is replaced before FillRows runs, because the callback takes grid row n from
// FItems.at(n). The integer argument is not used.
void TfrmPayComponentTemplates::LoadRecords(int)
{
    FItems = FCatalog->GetTemplates(FCompany.Id, false);
    FillRows([this](int ARow) {
        const TPayComponentTemplate& t = FItems.at(ARow);
        TGridTableView* view = View();
        SetGridValue(view, ARow, ptcName, t.Name);
        SetGridValue(view, ARow, ptcKind, PayComponentKindText(t.Kind));
        // Zero means that no amount is suggested, so the cell is left blank instead of showing 0.
        SetGridValue(view, ARow, ptcAmount, t.Amount.IsZero() ? QVariant() : QVariant(t.Amount.ToDouble()));
        SetGridValue(view, ARow, ptcMethod, t.Method == TPayComponentMethod::pcmAmount ? QStringLiteral("kwota") : t.MethodDetails());
        SetGridValue(view, ARow, ptcFlags, t.FlagsText());
        SetGridValue(view, ARow, ptcUsage, t.UsageCount);
        SetGridValue(view, ARow, ptcActive, t.Active ? QStringLiteral("tak") : QStringLiteral("nie"));
        QString notes = t.Notes;
        // Line breaks become spaces so that a note fits on one grid line. This works on a local
        // copy, so the stored note keeps its breaks.
        notes.replace(u'\r', u' ').replace(u'\n', u' ');
        SetGridValue(view, ARow, ptcNotes, notes);
    });
}

// Both counts come from FItems, so they describe the last load rather than the current state of
// the database.
QString TfrmPayComponentTemplates::SummaryText() const
{
    const int active = int(std::count_if(FItems.cbegin(), FItems.cend(), [](const TPayComponentTemplate& T) { return T.Active; }));
    return Format(QString::fromUtf8("Składników w słowniku: %d (używanych: %d)."), int(FItems.size()), active);
}

void TfrmPayComponentTemplates::UpdateActions()
{
    // Until the toolbar has been built there is nothing to enable, so the call is ignored.
    if (!FAddButton)
        return;
    const bool chosen = ValidIndex(SelectedIndex());
    FAddButton->setEnabled(FCanEdit);
    FStarterButton->setEnabled(FCanEdit);
    // Editing needs only a selected row, not the edit right, because the editor also serves as a
    // viewer. Deleting needs both.
    FEditButton->setEnabled(chosen);
    FDeleteButton->setEnabled(FCanEdit && chosen);
}

// Passes AddThroughEditor two callbacks: one makes the starting record, an allowance for the
// current company, and the other words the message for the saved entry.
bool TfrmPayComponentTemplates::AddTemplate()
{
    return AddThroughEditor([this] { return NewPayComponentTemplate(FCompany.Id, TPayComponentKind::pckAllowance); },
                            [](const TPayComponentTemplate& T) { return Format(QString::fromUtf8("Zapisano składnik „%s”."), T.Name); });
}

bool TfrmPayComponentTemplates::EditTemplate()
{
    return EditFocused(QString::fromUtf8("Zaznacz składnik na liście."));
}

// The three callbacks are the question, the deletion by Id and the success message, each receiving
// the chosen entry.
bool TfrmPayComponentTemplates::DeleteTemplate()
{
    return ConfirmedWrite<EPayrollError>(
        [](const TPayComponentTemplate& T) { return Format(QString::fromUtf8("Usunąć składnik „%s” ze słownika?"), T.Name); },
        [this](const TPayComponentTemplate& T) { FCatalog->DeleteTemplate(T.Id); },
        [](const TPayComponentTemplate& T) { return Format(QString::fromUtf8("Usunięto składnik „%s”."), T.Name); });
}

// Returns the number of entries added, 0 when none were missing, and -1 when the user may not edit
// or the catalog refused. A caller must therefore tell 0 from -1.
int TfrmPayComponentTemplates::AddStarterTemplates()
{
    if (!FCanEdit)
        return -1;
    int added = 0;
    try {
        added = SeedStarterTemplates(FCatalog.get(), FCompany.Id, FAccess.UserName);
    } catch (const EPayrollError& E) {
        // Those added before the refusal stay and are shown.
        LoadTemplates(0);
        Failed(E);
        return -1;
    }
    LoadTemplates(0);
    SetStatus(added == 0 ? QString::fromUtf8("Wszystkie składniki startowe są już w słowniku.")
                         : Format(QString::fromUtf8("Dodano składniki startowe: %d. Cechy i uwagi można zmienić (Edytuj)."), added));
    return added;
}

// ---- one template ----

TfrmPayComponentTemplate::TfrmPayComponentTemplate(QWidget* AOwner, TPayComponentCatalog* ACatalog, const TPayComponentTemplate& ATemplate,
                                                   const QString& AUserName, bool ACanEdit)
    : TAppRecordDialogOf(AOwner,
                         ATemplate.Id != 0 ? QString::fromUtf8("Składnik wynagrodzenia") : QString::fromUtf8("Nowy składnik wynagrodzenia"),
                         ATemplate.Name.isEmpty() ? QString::fromUtf8("Słownik składników wynagrodzenia firmy") : ATemplate.Name, ATemplate,
                         AUserName, ACanEdit, QString::fromUtf8("Tylko podgląd.")),
      FCatalog(ACatalog)
{
    if (!ACatalog)
        throw EArgumentNilException(QString::fromUtf8("Okno składnika wymaga słownika składników wynagrodzenia."));
    resize(760, height());
    TLayoutGroup* main = AddGroup(Body(), QString::fromUtf8("Składnik"));
    FNameEdit = AddText(main, QStringLiteral("Nazwa:"), 100);
    TLayoutGroup* row = AddPanel(main, TLayoutDirection::Horizontal);
    // The combo lists the kinds in the order of TemplateComponentKinds. KindIndex and ReadTemplate
    // translate through that same list, so index and kind stay matched.
    QStringList kinds;
    for (const TPayComponentKind k : TemplateComponentKinds())
        kinds << PayComponentKindText(k);
    FKind = AddCombo(row, QStringLiteral("Rodzaj:"), kinds, 170);
    // Methods are listed up to pcmSeniority, and the combo index is used directly as the enum
    // value when loading and reading. The items must therefore keep the enum's order without gaps.
    FMethod = AddCombo(row, QString::fromUtf8("Sposób:"),
                       ContractEnumItems(PayComponentMethodText, TPayComponentMethod::pcmSeniority), 230);
    FMethod->setToolTip(QString::fromUtf8(
        "Kwota wpisywana w umowie; % wynagrodzenia zasadniczego - % w umowie, kwota co miesiąc z wynagrodzenia z umowy i aneksów; % za lata "
        "stażu - zasada firmy dla wszystkich umów, staż jak do nagród jubileuszowych, wyższy % od miesiąca po miesiącu, w którym przybył rok "
        "stażu"));
    row = AddPanel(main, TLayoutDirection::Horizontal);
    FAmount = AddNumber(row, QString::fromUtf8("Kwota podpowiadana:"), 2, 100);
    FAmount->setToolTip(QString::fromUtf8("Kwota wpisywana w nowym składniku listy płac i umowy o pracę (0 - bez podpowiedzi)"));
    FPercent = AddNumber(row, QStringLiteral("Procent (%):"), 2, 65);
    FPercent->setToolTip(QString::fromUtf8("% wynagrodzenia zasadniczego podpowiadany w umowie albo % za każdy rok stażu"));
    FSeniorityFrom = AddNumber(row, QString::fromUtf8("Od lat stażu:"), 0, 50);
    FSeniorityFrom->setToolTip(QString::fromUtf8("Staż (pełne lata), od którego przysługuje % za lata stażu (0 - od pierwszego roku)"));
    FPercentMax = AddNumber(row, QString::fromUtf8("Najwyżej (%):"), 2, 65);
    FPercentMax->setToolTip(QString::fromUtf8("Najwyższy % za lata stażu (0 - bez ograniczenia)"));

    TLayoutGroup* flags = AddGroup(Body(), QStringLiteral("Cechy"));
    FFixed = AddCheck(flags, QString::fromUtf8("Składnik stały (należny za miesiąc, nie zależy od wyników)"));
    FZus = AddCheck(flags, QString::fromUtf8("Oskładkowany - podstawa składek ZUS"));
    FPit = AddCheck(flags, QString::fromUtf8("Opodatkowany - przychód w PIT"));
    FSickness = AddCheck(flags, QString::fromUtf8("Wliczany do podstawy wymiaru wynagrodzenia chorobowego i zasiłków"));
    FActive = AddCheck(Body(), QString::fromUtf8("Używany (nieużywany - bez wyboru w nowych składnikach list płac i umów)"));
    FNotes = AddMemo(Body(), QStringLiteral("Uwagi:"), 40);
    AddLabel(
        Body(),
        QString::fromUtf8("Zmiana nazwy, rodzaju, cech albo zasady % za lata stażu zmienia składniki stałe umów na listach płac roboczych; "
                          "listy zatwierdzone zostają bez zmian."),
        true);

    FNameEdit->setText(FRecord.Name);
    const int kind = KindIndex(FRecord.Kind);
    // A kind that the list does not offer has index -1; the combo then shows the allowance kind
    // instead of no selection.
    FKind->setCurrentIndex(kind >= 0 ? kind : KindIndex(TPayComponentKind::pckAllowance));
    FMethod->setCurrentIndex(int(FRecord.Method));
    ShowTemplateValue(FAmount, FRecord.Amount);
    ShowTemplateValue(FPercent, FRecord.Percent);
    FSeniorityFrom->SetValue(FRecord.SeniorityFrom);
    ShowTemplateValue(FPercentMax, FRecord.PercentMax);
    FFixed->setChecked(FRecord.Fixed);
    FZus->setChecked(FRecord.Zus);
    FPit->setChecked(FRecord.Pit);
    FSickness->setChecked(FRecord.SicknessBase);
    FActive->setChecked(FRecord.Active);
    FNotes->setPlainText(FRecord.Notes);
    // The amount, percent and seniority editors are not in this list because their state also
    // depends on the method; UpdateMethodControls sets them below.
    for (QWidget* w : std::initializer_list<QWidget*>{FNameEdit, FKind, FFixed, FZus, FPit, FSickness, FActive, FNotes})
        SetControlEnabled(w, CanEdit());
    // One contract using the entry is enough to lock the method. Contract components hold an
    // amount or a percentage according to it, so a change would leave their values without
    // meaning.
    SetControlEnabled(FMethod, CanEdit() && FRecord.UsageCount == 0);
    if (FRecord.UsageCount > 0)
        FMethod->setToolTip(QString::fromUtf8("Składnik jest w umowach o pracę - sposobu nie ma możliwości zmiany"));
    UpdateMethodControls();
    // Connected only after the controls are filled. Otherwise, showing a stored kind could run
    // ApplyKindDefaults and replace the record's own flags with the defaults.
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { ApplyKindDefaults(); });
    connect(FMethod, &QComboBox::currentIndexChanged, this, [this] { UpdateMethodControls(); });
    FLoading = false;
    FinishRecordDialog();
}

int TfrmPayComponentTemplate::KindIndex(TPayComponentKind AKind) { return int(TemplateComponentKinds().indexOf(AKind)); }

QWidget* TfrmPayComponentTemplate::InitialFocus() { return FNameEdit; }

// With nothing selected the index is -1, which is no valid method, so the plain amount is assumed.
TPayComponentMethod TfrmPayComponentTemplate::SelectedMethod() const
{
    const int i = FMethod->currentIndex();
    return i < 0 ? TPayComponentMethod::pcmAmount : static_cast<TPayComponentMethod>(i);
}

// A fixed amount opens only the amount editor, a percentage of basic pay only the percent, and
// seniority the percent, the starting year and the ceiling. Disabled editors keep their text;
// ReadTemplate discards it.
void TfrmPayComponentTemplate::UpdateMethodControls()
{
    const TPayComponentMethod method = SelectedMethod();
    SetControlEnabled(FAmount, CanEdit() && method == TPayComponentMethod::pcmAmount);
    SetControlEnabled(FPercent, CanEdit() && PayComponentMethodIsPercent(method));
    SetControlEnabled(FSeniorityFrom, CanEdit() && method == TPayComponentMethod::pcmSeniority);
    SetControlEnabled(FPercentMax, CanEdit() && method == TPayComponentMethod::pcmSeniority);
}

// Choosing another kind resets all four flags to that kind's defaults, including those the user
// has ticked by hand. The component created here serves only as the source of the flags, so its
// amount is zero.
void TfrmPayComponentTemplate::ApplyKindDefaults()
{
    const int i = FKind->currentIndex();
    if (FLoading || i < 0 || i >= TemplateComponentKinds().size())
        return;
    const TPayComponent defaults = NewPayComponent(TemplateComponentKinds().at(i), Currency());
    FFixed->setChecked(defaults.Fixed);
    FZus->setChecked(defaults.Zus);
    FPit->setChecked(defaults.Pit);
    FSickness->setChecked(defaults.SicknessBase);
}

TPayComponentTemplate TfrmPayComponentTemplate::ReadTemplate() const
{
    // Starting from FRecord keeps the values that have no control here, such as the Id, which
    // marks the entry as existing.
    TPayComponentTemplate t = FRecord;
    t.Name = FNameEdit->text().trimmed();
    const int kind = FKind->currentIndex();
    const QList<TPayComponentKind> kinds = TemplateComponentKinds();
    t.Kind = kind >= 0 && kind < kinds.size() ? kinds.at(kind) : TPayComponentKind::pckAllowance;
    t.Method = SelectedMethod();
    t.Amount = TemplateEditorValue(FAmount);
    t.Percent = TemplateEditorValue(FPercent);
    t.PercentMax = TemplateEditorValue(FPercentMax);
    t.SeniorityFrom = int(std::lround(FSeniorityFrom->AsDouble()));
    // Values that the method does not use are cleared, even if typed earlier. If the user enters
    // 500 and then switches to a percentage of 10, the record gets amount 0 and percent 10.
    if (PayComponentMethodIsPercent(t.Method))
        t.Amount = Currency();
    else
        t.Percent = Currency();
    // The starting year and the ceiling apply only to seniority, so another method must not carry
    // them along.
    if (t.Method != TPayComponentMethod::pcmSeniority) {
        t.SeniorityFrom = 0;
        t.PercentMax = Currency();
    }
    t.Fixed = FFixed->isChecked();
    t.Zus = FZus->isChecked();
    t.Pit = FPit->isChecked();
    t.SicknessBase = FSickness->isChecked();
    t.Active = FActive->isChecked();
    t.Notes = FNotes->toPlainText().trimmed();
    return t;
}

bool TfrmPayComponentTemplate::DoSave()
{
    if (!CanEdit())
        return false;
    // The edits are collected in a copy, so reading the controls leaves FRecord as it was.
    const TPayComponentTemplate t = ReadTemplate();
    return StoreValidated<EPayrollError>(*this, t, FRecord, ValidatePayComponentTemplate(t),
                                         [this](TPayComponentTemplate& ATemplate) { FCatalog->SaveTemplate(ATemplate, UserName()); });
}

// ---- one component of a contract ----

TfrmContractPayComponent::TfrmContractPayComponent(QWidget* AOwner, TPayComponentCatalog* ACatalog, TPayrollRepository* APayroll,
                                                   const TEmploymentContract& AContract, const TContractPayComponent& AComponent,
                                                   const QString& AUserName, bool ACanEdit, TPayComponentClockFunc AClock)
    : TAppRecordDialogOf(AOwner, AComponent.Id != 0 ? QString::fromUtf8("Składnik stały umowy") : QString::fromUtf8("Nowy składnik stały umowy"),
                         AContract.DisplayText(), AComponent, AUserName, ACanEdit),
      FCatalog(ACatalog), FPayroll(APayroll), FContract(AContract),
      FClock(AClock ? std::move(AClock) : TPayComponentClockFunc([] { return Now(); }))
{
    if (!ACatalog)
        throw EArgumentNilException(QString::fromUtf8("Okno składnika umowy wymaga słownika składników wynagrodzenia."));
    resize(620, height());
    // Opens the same entry editor as the dictionary window, with this dialog's user and edit
    // right.
    FTemplateEditor = [this](TPayComponentTemplate& ATemplate) {
        return TfrmPayComponentTemplate::Execute(FCatalog, ATemplate, UserName(), CanEdit());
    };
    TLayoutGroup* group = AddGroup(Body(), QString::fromUtf8("Składnik stały umowy"));
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FTemplate = AddCombo(row, QString::fromUtf8("Składnik ze słownika:"), {}, 340);
    FNewTemplateButton = AddButton(row, QString::fromUtf8("Nowy w słowniku..."), TAppIcon::aiAdd, [this] { AddTemplate(); });
    row = AddPanel(group, TLayoutDirection::Horizontal);
    FAmount = AddNumber(row, QString::fromUtf8("Kwota za pełny miesiąc:"), 2, 120);
    FPercent = AddNumber(row, QString::fromUtf8("% wynagrodzenia zasadniczego:"), 2, 70);
    FPercent->setToolTip(QString::fromUtf8("Składnik „% wynagrodzenia zasadniczego”: kwota co miesiąc z wynagrodzenia z umowy i aneksów"));
    row = AddPanel(group, TLayoutDirection::Horizontal);
    FValidFrom = AddDate(row, QString::fromUtf8("Obowiązuje od:"));
    FValidFrom->setToolTip(QString::fromUtf8("Puste - od rozpoczęcia pracy z umowy"));
    FValidTo = AddDate(row, QStringLiteral("do:"));
    FValidTo->setToolTip(QString::fromUtf8("Puste - do końca umowy"));
    FNotes = AddMemo(group, QStringLiteral("Uwagi:"), 40);
    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    // FAmount and FPercent are left out because their state depends on the method of the chosen
    // entry; UpdateValueEditors sets it below.
    FinishRecordDialog({FTemplate, FNewTemplateButton, FValidFrom, FValidTo, FNotes});

    LoadTemplateList(FRecord.TemplateId);
    ShowTemplateValue(FAmount, FRecord.Amount);
    ShowTemplateValue(FPercent, FRecord.Percent);
    SetDateEditValue(FValidFrom, FRecord.ValidFrom);
    SetDateEditValue(FValidTo, FRecord.ValidTo);
    FNotes->setPlainText(FRecord.Notes);
    // Connected after the stored values are shown, so opening a component does not fill a zero
    // amount with the dictionary's suggestion.
    connect(FTemplate, &QComboBox::currentIndexChanged, this, [this] { TemplateChanged(); });
    FLoading = false;
    // The change handler has not run during loading, so the editors and the description are
    // brought up to date here.
    UpdateValueEditors();
    UpdateInfo();
    if (CanEdit() && FTemplates.isEmpty())
        SetStatus(QString::fromUtf8("Słownik składników firmy jest pusty - dodaj składnik przyciskiem „Nowy w słowniku...”."));
}

QWidget* TfrmContractPayComponent::InitialFocus() { return FTemplate; }

// Refilling a combo box moves its current index, which would run TemplateChanged on a half-built
// list, so FLoading is raised meanwhile. The earlier value is restored rather than set to false,
// because the constructor calls this while still loading. An Id that is not in the list leaves
// nothing selected.
void TfrmContractPayComponent::LoadTemplateList(int ASelectId)
{
    const bool loading = FLoading;
    FLoading = true;
    FTemplates = ActiveTemplates(FCatalog->GetTemplates(FContract.CompanyId, false), ASelectId);
    FTemplate->clear();
    for (const TPayComponentTemplate& t : FTemplates)
        FTemplate->addItem(t.Caption());
    FTemplate->setCurrentIndex(TPayComponentTemplateArrayHelper::IndexOf(FTemplates, ASelectId));
    FLoading = loading;
}

// Combo index and FTemplates index are the same. With no selection the output is reset to an empty
// entry, so the caller does not go on with old data.
bool TfrmContractPayComponent::SelectedTemplate(TPayComponentTemplate& ATemplate) const
{
    const int i = FTemplate->currentIndex();
    if (i < 0 || i >= FTemplates.size()) {
        ATemplate = TPayComponentTemplate();
        return false;
    }
    ATemplate = FTemplates.at(i);
    return true;
}

// An Id that is not listed returns false and leaves the selection alone. After loading, a changed
// selection runs TemplateChanged through the signal.
bool TfrmContractPayComponent::SelectTemplate(int AId)
{
    const int i = TPayComponentTemplateArrayHelper::IndexOf(FTemplates, AId);
    if (i >= 0)
        FTemplate->setCurrentIndex(i);
    return i >= 0;
}

// Without a selection the component counts as a plain amount. For a seniority entry both editors
// are disabled, because the percentage comes from the dictionary.
void TfrmContractPayComponent::UpdateValueEditors()
{
    TPayComponentTemplate t;
    const TPayComponentMethod method = SelectedTemplate(t) ? t.Method : TPayComponentMethod::pcmAmount;
    SetControlEnabled(FAmount, CanEdit() && method == TPayComponentMethod::pcmAmount);
    SetControlEnabled(FPercent, CanEdit() && method == TPayComponentMethod::pcmBasicPercent);
}

void TfrmContractPayComponent::TemplateChanged()
{
    if (FLoading)
        return;
    TPayComponentTemplate t;
    // If the editor is at 0 and the entry suggests 300, it becomes 300. Moving on to an entry that
    // suggests 500 then leaves 300, because a filled-in suggestion cannot be told from a typed
    // value.
    if (SelectedTemplate(t)) {
        // What the user typed stays; only an empty editor takes the dictionary's suggestion.
        if (t.Method == TPayComponentMethod::pcmAmount && t.Amount > Currency() && TemplateEditorValue(FAmount).IsZero())
            ShowTemplateValue(FAmount, t.Amount);
        if (t.Method == TPayComponentMethod::pcmBasicPercent && t.Percent > Currency() && TemplateEditorValue(FPercent).IsZero())
            ShowTemplateValue(FPercent, t.Percent);
    }
    UpdateValueEditors();
    UpdateInfo();
}

// Describes the chosen entry: its flags, then a note that depends on the method. The note begins
// with its own space, so for a plain amount it can stay empty without leaving a gap.
void TfrmContractPayComponent::UpdateInfo()
{
    TPayComponentTemplate t;
    if (!SelectedTemplate(t)) {
        FInfo->setText(QString::fromUtf8("Wybierz składnik ze słownika składników wynagrodzenia firmy."));
        return;
    }
    QString note;
    if (t.Method == TPayComponentMethod::pcmBasicPercent) {
        note = QString::fromUtf8(" Kwota: % wynagrodzenia zasadniczego z umowy i aneksów w miesiącu listy płac.");
    } else if (t.Method == TPayComponentMethod::pcmSeniority) {
        // The day comes from FClock, which falls back to the current time when the caller passes
        // no clock.
        const QDate today = ToQDate(FClock());
        // Seniority is taken on the first day of the current month. Without a payroll repository
        // it is shown as 0 years.
        const int years =
            FPayroll ? TPayComponentCatalog::SeniorityYears(*FPayroll, FContract.PersonId, FirstOfMonth(today.year(), today.month())) : 0;
        // The doubled percent sign prints as one. The "0.##" pattern drops trailing zeros, so 5.50
        // appears as 5.5.
        note = Format(QString::fromUtf8(" Kwota: %s wynagrodzenia zasadniczego (słownik); staż pracownika w 1. dniu bieżącego miesiąca: %d - %s%%."),
                      t.MethodDetails(), years, FormatFloat(QStringLiteral("0.##"), t.SeniorityPercentFor(years).ToDouble()));
    }
    FInfo->setText(Format(QString::fromUtf8(
                              "Cechy: %s.%s Składnik trafia na każdą listę płac umowy za miesiąc jako „z umowy”: kwota jak wynagrodzenie "
                              "miesięczne - za część miesiąca proporcjonalnie do godzin, pomniejszona za nieobecności (choroba - 1/30 za dzień "
                              "tylko w składniku wliczanym do podstawy chorobowego). Na pozycji listy płac jest możliwość odznaczenia „Kwota "
                              "z umowy” i wpisania innej kwoty."),
                          t.FlagsText(), note));
}

bool TfrmContractPayComponent::AddTemplate()
{
    if (!CanEdit())
        return false;
    TPayComponentTemplate t = NewPayComponentTemplate(FContract.CompanyId, TPayComponentKind::pckAllowance);
    // An Id of 0 means that the entry was not stored, so there is nothing to select.
    if (!FTemplateEditor || !FTemplateEditor(t) || t.Id == 0)
        return false;
    LoadTemplateList(t.Id);
    // LoadTemplateList mutes the change handler, so it is called directly here to take over the
    // new entry's suggestion and update the description.
    TemplateChanged();
    SetStatus(Format(QString::fromUtf8("Dodano składnik „%s” do słownika."), t.Name));
    return true;
}

TContractPayComponent TfrmContractPayComponent::ReadComponent() const
{
    TContractPayComponent c = FRecord;
    c.ContractId = FContract.Id;
    TPayComponentTemplate t;
    // The entry is assigned before the amounts are read, because the tests below go by the method
    // of the component. TemplateId 0 marks that nothing was chosen and leaves that case to the
    // validation.
    if (SelectedTemplate(t))
        c.AssignTemplate(t);
    else
        c.TemplateId = 0;
    c.Amount = TemplateEditorValue(FAmount);
    c.Percent = TemplateEditorValue(FPercent);
    // A plain amount keeps only Amount and a percentage of basic pay only Percent. A seniority
    // component ends with both at zero, since its rate is the dictionary's.
    if (PayComponentMethodIsPercent(c.Method))
        c.Amount = Currency();
    if (c.Method != TPayComponentMethod::pcmBasicPercent)
        c.Percent = Currency();
    // Either date may be empty: the component then runs from the start of work or to the end of
    // the contract.
    c.ValidFrom = DateEditValue(FValidFrom);
    c.ValidTo = DateEditValue(FValidTo);
    c.Notes = FNotes->toPlainText().trimmed();
    return c;
}

bool TfrmContractPayComponent::DoSave()
{
    TContractPayComponent c = ReadComponent();
    if (!ValidToStatus(*this, ValidateContractPayComponent(c, FContract)))
        return false;
    FCatalog->SaveContractComponent(c, UserName());
    // FRecord is replaced only after the save has returned, so an exception from the catalog
    // leaves it with its former values.
    FRecord = c;
    return true;
}
