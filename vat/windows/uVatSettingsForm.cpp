/*
 * Shows a company's dated versions of VAT settings in a list dialog and edits one version at a
 * time in a second dialog. The list reads the versions from the repository, hands a copy of the
 * chosen or prefilled one to the Editor callback, and reloads after it returns. The version dialog
 * rebuilds a record from its controls on each change and validates it for display, while the
 * repository decides at save whether it is accepted. Both dialogs work from the same user, edit
 * right and context, and a reason typed by an administrator becomes the unlock that accompanies a
 * save or a deletion.
 */
#include "vat/windows/uVatSettingsForm.h"

#include "db/uAppDateText.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"
#include "vat/jpk/uJpkSendSettings.h"
#include "vat/register/uTaxOffices.h"
#include "vat/windows/uJpkSendSettingsForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Indexes of the list's grid columns. They must follow the order of the column calls in the list
// constructor, because LoadData fills cells by these numbers and SelectedRow reads the key from
// vscId.
enum TVatSettingsColumn { vscId, vscValidFrom, vscStatus, vscPeriod, vscCash, vscOffice, vscRegistration, vscUnlock };

// A NIP of blanks only counts as missing, and the subtitle is then just the short name without
// empty brackets.
QString VatSettingsSubtitle(const TCompany& ACompany)
{
    QString s = ACompany.ShortName;
    if (!ACompany.Nip.trimmed().isEmpty())
        s += QStringLiteral(" (NIP ") + ACompany.NipText() + QLatin1Char(')');
    return s;
}

// A date of zero or below means "not set" and is shown as an invalid QDate. ReadDate maps an
// invalid date back to 0, so an empty field survives loading and saving unchanged.
QDate ShownDate(TDateTime ADate) { return ADate > 0 ? ToQDate(ADate) : QDate(); }
TDateTime ReadDate(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

// Any day gives the first of its month: 17 May 2024 becomes 1 May 2024. Versions are proposed from
// such dates because they start on the first day of a month.
TDateTime MonthFirst(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return EncodeDate(y, m, 1);
}

// December needs its own branch, as month 13 does not exist: 1 December 2024 gives 1 January 2025,
// while 1 May 2024 gives 1 June 2024.
TDateTime NextMonthFirst(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return m == 12 ? EncodeDate(y + 1, 1, 1) : EncodeDate(y, m + 1, 1);
}

// Starts from the label's own palette and replaces only the text role, so its other colours stay
// as they were.
void SetCheckColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

const QString ReadOnlyNotice = QStringLiteral("Tylko podgląd - zmiany ustawień VAT wymagają prawa zmiany ustawień podatkowych.");

} // namespace

// ---- list

TfrmVatSettingsList::TfrmVatSettingsList(QWidget* AOwner, TVatSettingsRepository* ARepository, const TCompany& ACompany,
                                         const TUser& AUser, bool ACanEdit, const TVatSettingsContext& AContext)
    : TAppCodeForm(AOwner, QStringLiteral("Ustawienia VAT"))
{
    // Refused before anything is built, because the constructor ends with LoadData, which reads
    // through the repository.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Lista ustawień VAT wymaga repozytorium ustawień VAT."));
    FRepository = ARepository;
    FCompany = ACompany;
    FUser = AUser;
    FCanEdit = ACanEdit;
    FContext = AContext;
    EnsureAppTheme();
    SetTitle(QStringLiteral("Ustawienia VAT"), VatSettingsSubtitle(ACompany));
    setWindowTitle(QStringLiteral("Ustawienia VAT"));
    resize(980, 460);

    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(top, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddVersion(); });
    FEditButton = AddButton(top, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditVersion(); });
    FDeleteButton = AddButton(top, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteVersion(); });
    // Passing 0 asks LoadData to keep the version that is selected now.
    AddButton(top, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    FSendSettingsButton = AddButton(top, QStringLiteral("Wysyłka JPK..."), TAppIcon::aiServer, [this] { OpenSendSettings(); });
    FView = AddGrid(Body(), 240);
    Body()->SetItemStretch(FView, 1);
    FSearch = new TAppGridSearch(this, top, {FView}, 160);
    FSummary = AddSummaryLabel(top);

    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FView, QStringLiteral("Obowiązuje od"), 100);
    AddGridColumn(FView, QStringLiteral("Status podatnika"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Rozliczenie (JPK_V7)"), TGridValueType::String, 150);
    AddGridColumn(FView, QStringLiteral("Metoda kasowa"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Urząd skarbowy"), TGridValueType::String, 260);
    AddGridDateColumn(FView, QStringLiteral("Rejestracja VAT"), 100);
    AddGridColumn(FView, QStringLiteral("Odblokowanie po terminie"), TGridValueType::String, 200);
    SetGridStretchColumn(FView, vscOffice);

    FUnlockReason = AddText(Body(), QStringLiteral("Powód odblokowania (usunięcie wersji z okresu rozliczonego - administrator):"), 500);
    // Shown only to an administrator who may edit. UnlockFor ignores the text for other users, so
    // the field would have no effect for them.
    SetControlVisible(FUnlockReason, FCanEdit && FUser.IsAdmin);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    TAppGridActions actions;
    actions.Edit = [this] { EditVersion(); };
    actions.Delete = [this] { DeleteVersion(); };
    BindGridActions(FView, actions);
    // Edit and Delete depend on the focused row, so their state is recomputed whenever the focus
    // moves.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };

    // Editor and Confirm are replaceable callbacks, and these are their defaults. Editor must
    // return true only after a save and leave the saved values in its argument, since the callers
    // build their status text from it.
    Editor = [this](TVatSettings& ASettings) {
        return TfrmVatSettingsVersion::Execute(FRepository, FCompany, ASettings, FUser, FCanEdit, FContext);
    };
    // The leading :: is needed: inside the class the plain name means the member being assigned
    // here, not the dialog function.
    Confirm = [](const QString& AMessage) { return ::Confirm(AMessage, QStringLiteral("Ustawienia VAT"), false, QStringLiteral("Usuń")); };

    SetStatus(FCanEdit ? QString() : ReadOnlyNotice, false);
    // Runs last because it fills the grid, the summary label and the button states, which must all
    // exist by then.
    LoadData(0);
}

TfrmVatSettingsList::~TfrmVatSettingsList() = default;

void TfrmVatSettingsList::Execute(TVatSettingsRepository* ARepository, const TCompany& ACompany, const TUser& AUser, bool ACanEdit,
                                  const TVatSettingsContext& AContext)
{
    TfrmVatSettingsList form(nullptr, ARepository, ACompany, AUser, ACanEdit, AContext);
    form.exec();
}

// Builds a one-line summary for the label above the list. Period form and cash method are added
// only for an active taxpayer, so an exempt version shows its status and, if set, the office code.
QString TfrmVatSettingsList::VersionText(const TVatSettings& ASettings)
{
    QString s = VatPayerStatusCaption(ASettings.Status);
    if (ASettings.IsActiveTaxpayer()) {
        s += QStringLiteral(", ") + VatPeriodJpkForm(ASettings.Period);
        if (ASettings.CashMethod)
            s += QStringLiteral(", metoda kasowa");
    }
    if (!ASettings.TaxOfficeCode.isEmpty())
        s += QStringLiteral(", US ") + ASettings.TaxOfficeCode;
    return s;
}

// Reloads the versions and puts the focus back on one of them. A nonzero ASelectId names that
// version; 0 means the one selected now. Its id has to be read before FVersions is replaced, since
// the row index refers to the old contents.
void TfrmVatSettingsList::LoadData(qint32 ASelectId)
{
    qint32 id = ASelectId;
    if (id == 0) {
        const int row = SelectedRow();
        id = row >= 0 ? FVersions[static_cast<std::size_t>(row)].Id : 0;
    }
    FVersions = FRepository->GetVatSettings(FCompany.Id);
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FVersions.size()));
    for (int i = 0; i < static_cast<int>(FVersions.size()); ++i) {
        const TVatSettings& v = FVersions[static_cast<std::size_t>(i)];
        SetGridValue(FView, i, vscId, v.Id);
        SetGridDate(FView, i, vscValidFrom, v.ValidFrom);
        SetGridValue(FView, i, vscStatus, VatPayerStatusCaption(v.Status));
        SetGridValue(FView, i, vscPeriod,
                     v.IsActiveTaxpayer() ? VatPeriodCaption(v.Period) + QStringLiteral(" (") + VatPeriodJpkForm(v.Period) + QLatin1Char(')')
                                          : QStringLiteral("bez JPK_V7"));
        SetGridValue(FView, i, vscCash, v.CashMethod ? QStringLiteral("tak") : QStringLiteral("nie"));
        SetGridValue(FView, i, vscOffice, v.TaxOfficeCode.isEmpty() ? QString() : TaxOfficeDisplayName(v.TaxOfficeCode));
        SetGridDate(FView, i, vscRegistration, v.VatRegistrationDate);
        SetGridValue(FView, i, vscUnlock, v.UnlockedBy.isEmpty() ? QString() : v.UnlockedBy + QStringLiteral(": ") + v.UnlockReason);
    }
    FView->EndUpdate();
    // The row is found by id and not by its former position, because an added or deleted version
    // may have shifted the rows.
    if (id != 0)
        LocateGridRow(FView, id, vscId);

    QString summary;
    // Gives the index of the version in force today, negative when there is none. The empty list
    // is tested first below, so a negative index is left to mean that versions exist but none
    // applies yet.
    const int today = TVatSettingsArrayHelper::IndexAt(FVersions, DateOf(FContext.Today));
    if (FVersions.empty())
        summary = QStringLiteral("Brak ustawień VAT - dodaj wersję (JPK_V7 wymaga statusu podatnika, okresu i urzędu).");
    else if (today < 0)
        summary = QStringLiteral("Brak wersji obowiązującej dziś - pierwsza wersja zaczyna się później.");
    else
        summary = QStringLiteral("Obowiązują od ") + DateToText(FVersions[static_cast<std::size_t>(today)].ValidFrom) + QStringLiteral(": ") +
                  VersionText(FVersions[static_cast<std::size_t>(today)]) + QLatin1Char('.');
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    UpdateButtons();
}

// Returns an index into FVersions, or -1 without a focused row. It goes through the id in the
// focused row, so the result does not depend on the grid showing rows in the same order as
// FVersions.
int TfrmVatSettingsList::SelectedRow() const
{
    if (FocusedGridRow(FView) < 0)
        return -1;
    return TVatSettingsArrayHelper::IndexOf(FVersions, FocusedGridInt(FView, vscId));
}

// Edit stays enabled without the edit right, because the version dialog then opens as a read-only
// view. Add and Delete need the right.
void TfrmVatSettingsList::UpdateButtons()
{
    const bool focused = SelectedRow() >= 0;
    FAddButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(focused);
    FDeleteButton->setEnabled(FCanEdit && focused);
}

// Everyone but an administrator with a non-blank reason gets a default unlock. Spaces alone do not
// count as a reason.
TVatSettingsUnlock TfrmVatSettingsList::UnlockFor() const
{
    if (FUser.IsAdmin && !FUnlockReason->text().trimmed().isEmpty())
        return TVatSettingsUnlock::Create(FUnlockReason->text());
    return TVatSettingsUnlock();
}

// Proposes a new version that continues the last one, then lets Editor complete it. Returns true
// only if it was saved.
bool TfrmVatSettingsList::AddVersion()
{
    if (!FCanEdit)
        return false;
    TVatSettings v;
    TVatSettings::Init(v, FCompany.Id, MonthFirst(DateOf(FContext.Today)));
    // The last element is taken as the newest version. Its notice date is not copied, since that
    // date belongs to the change made in one version.
    if (!FVersions.empty()) {
        const TVatSettings& last = FVersions.back();
        v.Status = last.Status;
        v.Period = last.Period;
        v.CashMethod = last.CashMethod;
        v.VatRegistrationDate = last.VatRegistrationDate;
        v.TaxOfficeCode = last.TaxOfficeCode;
        // Keeps the proposed start later than the last version. With today 17 May 2024 the
        // proposal is 1 May; if the last version also starts on 1 May, it moves to 1 June, but if
        // that one starts on 1 January, 1 May stands.
        if (last.ValidFrom >= v.ValidFrom)
            v.ValidFrom = NextMonthFirst(last.ValidFrom);
    }
    // A nonzero Id is required as well as a true result. After a cancel the Id passed to LoadData
    // is still that of an unsaved record, so the earlier selection is kept.
    const bool saved = Editor && Editor(v) && v.Id != 0;
    LoadData(v.Id);
    if (saved)
        SetStatus(QStringLiteral("Zapisano ustawienia VAT od ") + DateToText(v.ValidFrom) + QLatin1Char('.'));
    return saved;
}

bool TfrmVatSettingsList::EditVersion()
{
    const int row = SelectedRow();
    if (row < 0) {
        SetStatus(QStringLiteral("Zaznacz wersję ustawień na liście."), true);
        return false;
    }
    // Must be a copy: LoadData replaces FVersions, and the id and start date are still used around
    // and after that call.
    TVatSettings v = FVersions[static_cast<std::size_t>(row)];
    const bool saved = Editor && Editor(v);
    // Reloads after a cancel too, so the list shows what the repository holds now.
    LoadData(v.Id);
    if (saved)
        SetStatus(QStringLiteral("Zapisano ustawienia VAT od ") + DateToText(v.ValidFrom) + QLatin1Char('.'));
    return saved;
}

// Deletes the selected version after confirmation. An unset Confirm counts as a refusal, so
// nothing is deleted without an answer.
bool TfrmVatSettingsList::DeleteVersion()
{
    const int row = SelectedRow();
    if (!FCanEdit || row < 0)
        return false;
    const TVatSettings v = FVersions[static_cast<std::size_t>(row)];
    if (!Confirm || !Confirm(QStringLiteral("Usunąć ustawienia VAT od %1?").arg(DateToText(v.ValidFrom))))
        return false;
    try {
        FRepository->DeleteVat(v.Id, FContext, UnlockFor());
    } catch (const EVatSettingsLocked& e) {
        // A locked period is handled apart from other errors, because an administrator can still
        // proceed by typing a reason and deleting again. The list and the typed reason are left as
        // they are for that second attempt.
        SetStatus(FUser.IsAdmin ? e.Message() + QStringLiteral(" Wpisz powód odblokowania i usuń ponownie.") : e.Message(), true);
        return false;
    } catch (const EVatSettingsError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Cleared only after success, so that a reason given for one deletion is not reused for the
    // next.
    FUnlockReason->clear();
    LoadData(0);
    SetStatus(QStringLiteral("Usunięto ustawienia VAT od ") + DateToText(v.ValidFrom) + QLatin1Char('.'));
    return true;
}

// Opens the JPK sending data on the same database connection as the VAT settings. The repository
// is a local object, so the window must be finished with it when the call returns. The schema is
// created first, so that the window has its tables.
void TfrmVatSettingsList::OpenSendSettings()
{
    try {
        TJpkSendSettingsRepository repository(&FRepository->Connection());
        repository.CreateSchema();
        RunJpkSendSettings(&repository, FCompany, FUser, FCanEdit);
    } catch (const EJpkSendSettingsError& e) {
        SetStatus(QStringLiteral("Dane wysyłki JPK: ") + e.Message(), true);
    }
}

// ---- one version

TfrmVatSettingsVersion::TfrmVatSettingsVersion(QWidget* AOwner, TVatSettingsRepository* ARepository, const TCompany& ACompany,
                                               const TVatSettings& ASettings, const TUser& AUser, bool ACanEdit,
                                               const TVatSettingsContext& AContext)
    : TAppCodeForm(AOwner, QStringLiteral("Nowe ustawienia VAT"))
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno ustawień VAT wymaga repozytorium ustawień VAT."));
    FRepository = ARepository;
    FCompany = ACompany;
    FUser = AUser;
    FCanEdit = ACanEdit;
    FContext = AContext;
    FSettings = ASettings;
    // History and stored record are read once, when the dialog opens, and CheckFields compares the
    // edits with them from then on.
    FHistory = FRepository->GetVatSettings(ACompany.Id);
    // For a new version, or one no longer found, FStored stays a default record, which tells the
    // validation that there is nothing stored to compare with.
    if (ASettings.Id != 0 && !FRepository->FindVatById(ASettings.Id, FStored))
        FStored = TVatSettings();
    EnsureAppTheme();
    const QString title = ASettings.Id != 0 ? QStringLiteral("Ustawienia VAT od ") + DateToText(ASettings.ValidFrom)
                                            : QStringLiteral("Nowe ustawienia VAT");
    SetTitle(title, VatSettingsSubtitle(ACompany));
    setWindowTitle(title);
    resize(640, height());
    // While this is set FieldsChanged does nothing, so half-filled controls are not validated. The
    // explicit call at the end of the constructor then does the work once.
    FLoading = true;

    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Wersja ustawień"));
    TLayoutGroup* row1 = AddPanel(group, TLayoutDirection::Horizontal);
    FValidFrom = AddDate(row1, QStringLiteral("Obowiązuje od (1. dzień miesiąca):"));
    QStringList statuses;
    // The order matters: EditedSettings casts the combo index straight to the enum, so each entry
    // must sit at its enumerator's value. The same holds for the periods below.
    for (TVatPayerStatus s : {TVatPayerStatus::vpsActive, TVatPayerStatus::vpsExemptSubjective, TVatPayerStatus::vpsExemptObjective})
        statuses << VatPayerStatusCaption(s);
    FStatus = AddCombo(row1, QStringLiteral("Status podatnika:"), statuses, 240);
    TLayoutGroup* row2 = AddPanel(group, TLayoutDirection::Horizontal);
    QStringList periods;
    for (TVatPeriod p : {TVatPeriod::vpMonthly, TVatPeriod::vpQuarterly})
        periods << VatPeriodCaption(p) + QStringLiteral(" (") + VatPeriodJpkForm(p) + QLatin1Char(')');
    FPeriod = AddCombo(row2, QStringLiteral("Okres rozliczeniowy:"), periods, 220);
    FRegistrationDate = AddDate(row2, QStringLiteral("Rejestracja jako czynny podatnik VAT:"));
    TLayoutGroup* row3 = AddPanel(group, TLayoutDirection::Horizontal);
    FCashMethod = AddCheck(row3, QStringLiteral("Metoda kasowa (art. 21 - mały podatnik, rozliczenie kwartalne)"));
    FNoticeDate = AddDate(row3, QStringLiteral("Zawiadomienie urzędu (VAT-R):"));
    FNoticeDate->setToolTip(QStringLiteral("Data zawiadomienia urzędu skarbowego (VAT-R aktualizacyjny) o zmianie w tej wersji: wybór lub "
                                           "rezygnacja z metody kasowej, wybór rozliczenia kwartalnego, powrót do rozliczenia miesięcznego"));
    QStringList offices;
    FillTaxOfficeItems(offices);
    FOffice = AddSearchCombo(group, QStringLiteral("Urząd skarbowy (KodUrzedu w JPK_V7):"), offices);
    // Lets the user type an office as well as pick one. For that reason the text is read on
    // saving, not the index.
    FOffice->setEditable(true);
    FCheck = AddLabel(Body(), QString(), true);
    FCheck->setWordWrap(true);
    FUnlockReason = AddText(Body(), QStringLiteral("Powód odblokowania (zmiana po terminie - administrator):"), 500);
    SetControlVisible(FUnlockReason, FCanEdit && FUser.IsAdmin);

    if (FCanEdit) {
        FSaveButton = AddEntryFooter(true, [this] { return Save(); });
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }

    FValidFrom->SetDate(ShownDate(ASettings.ValidFrom));
    FStatus->setCurrentIndex(static_cast<int>(ASettings.Status));
    FPeriod->setCurrentIndex(static_cast<int>(ASettings.Period));
    FCashMethod->setChecked(ASettings.CashMethod);
    FNoticeDate->SetDate(ShownDate(ASettings.CashMethodNoticeDate));
    FRegistrationDate->SetDate(ShownDate(ASettings.VatRegistrationDate));
    // The index is cleared before the text is set, because changing the index of an editable combo
    // box rewrites its text.
    FOffice->setCurrentIndex(-1);
    FOffice->setEditText(ASettings.TaxOfficeCode.isEmpty() ? QString() : TaxOfficeDisplayName(ASettings.TaxOfficeCode));
    for (QWidget* w : std::initializer_list<QWidget*>{FValidFrom, FStatus, FPeriod, FCashMethod, FNoticeDate, FRegistrationDate, FOffice})
        w->setEnabled(FCanEdit);

    connect(FValidFrom, &TDateEdit::DateChanged, this, [this] { FieldsChanged(); });
    connect(FNoticeDate, &TDateEdit::DateChanged, this, [this] { FieldsChanged(); });
    connect(FRegistrationDate, &TDateEdit::DateChanged, this, [this] { FieldsChanged(); });
    connect(FStatus, &QComboBox::currentIndexChanged, this, [this] { FieldsChanged(); });
    connect(FPeriod, &QComboBox::currentIndexChanged, this, [this] { FieldsChanged(); });
    connect(FCashMethod, &QCheckBox::toggled, this, [this] { FieldsChanged(); });
    connect(FOffice, &QComboBox::editTextChanged, this, [this] { FieldsChanged(); });
    // The check label's colours are taken from the theme when it is painted by CheckFields, so a
    // theme change has to run the check again.
    AddThemeListener(this, [this] { CheckFields(); });
    SetStatus(FCanEdit ? QString() : ReadOnlyNotice, false);
    FLoading = false;
    FieldsChanged();
}

// The theme listener captures this dialog and must not outlive it.
TfrmVatSettingsVersion::~TfrmVatSettingsVersion() { RemoveThemeListener(this); }

QWidget* TfrmVatSettingsVersion::InitialFocus() { return FValidFrom; }

// ASettings changes only when the dialog is accepted. The values come from FSettings, which Save
// updates after a successful store.
bool TfrmVatSettingsVersion::Execute(TVatSettingsRepository* ARepository, const TCompany& ACompany, TVatSettings& ASettings,
                                     const TUser& AUser, bool ACanEdit, const TVatSettingsContext& AContext)
{
    TfrmVatSettingsVersion form(nullptr, ARepository, ACompany, ASettings, AUser, ACanEdit, AContext);
    if (form.exec() != QDialog::Accepted)
        return false;
    ASettings = form.Settings();
    return true;
}

// Period, cash method and notice date apply to an active taxpayer only. Index 0 is the active
// status, and -1, with nothing chosen, is treated the same way. Disabled controls keep their
// values, and EditedSettings still reads them.
void TfrmVatSettingsVersion::FieldsChanged()
{
    if (FLoading)
        return;
    const bool active = FStatus->currentIndex() <= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{FPeriod, FCashMethod, FNoticeDate})
        w->setEnabled(FCanEdit && active);
    CheckFields();
}

// Starts from FSettings, so the id and whatever has no control here are carried over. A combo
// without a selection leaves the previous status or period in place instead of casting -1 to the
// enum.
TVatSettings TfrmVatSettingsVersion::EditedSettings() const
{
    TVatSettings s = FSettings;
    s.ValidFrom = ReadDate(FValidFrom);
    if (FStatus->currentIndex() >= 0)
        s.Status = static_cast<TVatPayerStatus>(FStatus->currentIndex());
    if (FPeriod->currentIndex() >= 0)
        s.Period = static_cast<TVatPeriod>(FPeriod->currentIndex());
    s.CashMethod = FCashMethod->isChecked();
    s.CashMethodNoticeDate = ReadDate(FNoticeDate);
    s.VatRegistrationDate = ReadDate(FRegistrationDate);
    s.TaxOfficeCode = TaxOfficeCodeFromText(FOffice->currentText());
    return s;
}

// Validates the current input and shows the message in the colour of its kind. It only informs:
// Save does not consult it and relies on the repository's own errors.
TVatValidationResult TfrmVatSettingsVersion::CheckFields()
{
    const TVatValidationResult r = ValidateVatSettings(EditedSettings(), FStored, FHistory, FContext);
    FCheck->setText(r.Message);
    switch (r.Kind) {
    case TStatusKind::skSuccess: SetCheckColour(FCheck, SuccessTextColor()); break;
    case TStatusKind::skWarning: SetCheckColour(FCheck, WarningTextColor()); break;
    case TStatusKind::skError: SetCheckColour(FCheck, ErrorTextColor()); break;
    default: SetCheckColour(FCheck, NormalTextColor()); break;
    }
    return r;
}

// Stores the edited version and returns false, with the reason in the status line, when it is
// refused. The edit right is tested here again, because the method can be called without the
// button.
bool TfrmVatSettingsVersion::Save()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Tylko podgląd - brak prawa zmian ustawień VAT."), true);
        return false;
    }
    TVatSettings v = EditedSettings();
    TVatSettingsUnlock unlock;
    if (FUser.IsAdmin && !FUnlockReason->text().trimmed().isEmpty())
        unlock = TVatSettingsUnlock::Create(FUnlockReason->text());
    try {
        FRepository->SaveVat(v, FContext, unlock);
    } catch (const EVatSettingsLocked& e) {
        SetStatus(FUser.IsAdmin ? e.Message() + QStringLiteral(" Wpisz powód odblokowania i zapisz ponownie.") : e.Message(), true);
        // The reason field is hidden from users who cannot unlock, so the focus moves there only
        // when it is visible.
        if (FUnlockReason->isVisible())
            FocusControl(FUnlockReason);
        return false;
    } catch (const EVatSettingsError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Reached only after SaveVat has returned without an error, so a refused attempt leaves
    // FSettings as it was. Execute hands this record to the caller.
    FSettings = v;
    return true;
}
