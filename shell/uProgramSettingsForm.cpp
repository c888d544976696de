/*
 * Shows and saves the program parameters in one dialog with tabs: appearance, database backup,
 * mail account and pages supplied by modules. The constructor builds every control with defaults
 * and hides the tabs that depend on options; Initialize then stores the options, shows the tabs
 * they allow and loads the values. Save checks the input of the pages first and writes afterwards,
 * so rejected input stores nothing. Errors and results go to the status line through SetStatus. A
 * theme listener recolours the labels while the form lives.
 */
#include "shell/uProgramSettingsForm.h"

#include "ui/uAppDesktop.h"
#include "db/backup/uDbAutoBackup.h"
#include "db/backup/uDbFileBackup.h"
#include "db/uProgramParameters.h"
#include "db/uLogger.h"
#include "db/windows/uAppFolderPick.h"
#include "db/windows/uDbAutoBackupForm.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "shell/uVerbilSignIn.h"
#include "ui/uAppExitGuard.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "users/uMailSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include "platform/widgets/FilterComboBox.h"
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Save picks from this table by the row of cbScale, so row 1 means 125. The order has to match the
// rows made by FillScaleList.
const int ProgramSettingsScales[] = {100, 125, 150};
// Used for the tooltip text alone; the form does not pass this time to TAppExitGuard.
const int ProgramSettingsIdleWarningSeconds = 60;

bool ProgramSettingsIsSqlite(const TDbConnectionParams& AParams)
{
    return AParams.Provider.compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0;
}

// The range is set before any value because a spin box pulls values into its range, and Qt's
// default upper limit of 99 would cut a port such as 587.
QSpinBox* ProgramSettingsSpin(QWidget* AParent, int AMin, int AMax, int AWidth)
{
    auto* spin = new QSpinBox(AParent);
    spin->setRange(AMin, AMax);
    spin->setFixedWidth(AWidth);
    return spin;
}

} // namespace

// Needs both the parameter store, where the backup settings are kept, and a provider that backups
// support.
bool TProgramSettingsOptions::ShowsBackupPage() const
{
    return Parameters && IsBackupProvider(ConnectionParams.Provider);
}

bool TProgramSettingsOptions::ShowsMailPage() const
{
    return Parameters != nullptr;
}

bool TProgramSettingsOptions::ShowsModulePages() const
{
    return Parameters != nullptr;
}

// Runs before the options are known, so nothing here may depend on FOptions. Pages that need a
// database are built anyway and stay hidden until Initialize.
TfrmProgramSettings::TfrmProgramSettings(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Parametry programu"), AppTitle())
{
    setObjectName(QStringLiteral("frmProgramSettings"));
    setWindowTitle(QStringLiteral("Parametry programu"));
    EnsureAppTheme();
    AddThemeListener(this, [this] { ApplyThemeColours(); });
    InitAppScale();
    resize(560, 560);

    // Tabs appear in the order in which they are added: the three fixed pages here, the module
    // pages later in BuildModulePages.
    FPages = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    TLayoutGroup* look = FPages->AddGroup(QStringLiteral("Wygląd"), TLayoutDirection::Vertical);
    TLayoutGroup* backup = FPages->AddGroup(QStringLiteral("Kopie bazy danych"), TLayoutDirection::Vertical);
    TLayoutGroup* mail = FPages->AddGroup(QStringLiteral("Poczta e-mail"), TLayoutDirection::Vertical);
    FBackupPage = backup;
    FMailPage = mail;

    // Page "Wygląd".
    TLayoutGroup* lookRow = AddPanel(look, TLayoutDirection::Horizontal);
    QStringList scales;
    FillScaleList(scales);
    cbScale = AddCombo(lookRow, QStringLiteral("Wielkość okien:"), scales, 100);
    cbScale->setToolTip(QStringLiteral("Wielkość okien programu: 100%, 125% lub 150%"));
    cbScale->setCurrentIndex(ScaleIndexOf(CurrentScale()));
    QStringList themes;
    FillThemeModeList(themes);
    FThemeCombo = AddCombo(lookRow, QStringLiteral("Motyw:"), themes, 130);
    FThemeCombo->setToolTip(QStringLiteral("Wygląd programu: jak w Windows, jasny lub ciemny - zapamiętany na tym komputerze"));
    // The row number is used as the enum value here, in ApplyThemeColours and in Save, so the rows
    // have to follow the order of TAppThemeMode.
    FThemeCombo->setCurrentIndex(int(ThemeMode()));
    lblScaleHint = AddLabel(look, QStringLiteral("Wielkość okien jest zapamiętywana przy zalogowanym użytkowniku i działa "
                                                 "od razu po zapisie."), true);
    lblScaleHint->setWordWrap(true);
    // Minutes from 0 to 1440, which is a full day; 0 switches the closing off.
    FIdleSpin = ProgramSettingsSpin(this, 0, 1440, 80);
    AddItem(look, FIdleSpin, QStringLiteral("Zamykaj program po bezczynności (min, 0 - nie):"), TLayoutAlign::Left);
    FIdleSpin->setValue(TAppExitGuard::IdleMinutes());
    FIdleSpin->setToolTip(QStringLiteral("Bez klawiatury i myszy przez tyle minut program pokaże ostrzeżenie i zamknie się po ")
                          + QString::number(ProgramSettingsIdleWarningSeconds)
                          + QStringLiteral(" s („Nie zamykaj” przerywa). 0 - program nie zamyka się sam. ")
                          + QStringLiteral("Ustawienie na tym komputerze, dla wszystkich programów QEV."));
    setTabOrder(cbScale, FThemeCombo);
    setTabOrder(FThemeCombo, FIdleSpin);

    // FMailPage has to be set by now, since BuildMailControls adds its fields to that group.
    BuildMailControls();
    BuildModulePages();

    // Page "Kopie bazy danych".
    chkBackupEnabled = AddCheck(backup, QStringLiteral("Automatyczna kopia bazy danych przy zamykaniu programu"));
    QStringList frequencies;
    // The row number serves as the enum value when settings are loaded and read back, so this
    // order has to follow TDbBackupFrequency.
    for (TDbBackupFrequency f : {TDbBackupFrequency::bfEveryClose, TDbBackupFrequency::bfDaily, TDbBackupFrequency::bfWeekly})
        frequencies << BackupFrequencyText(f);
    cbBackupFrequency = AddCombo(backup, QStringLiteral("Częstotliwość:"), frequencies, 300);
    cbBackupFrequency->setToolTip(QStringLiteral("Jak często wykonywać kopię - zawsze przy zamykaniu programu"));
    edBackupDirectory = AddText(backup, QStringLiteral("Katalog kopii:"), 260, 300);
    edBackupDirectory->setToolTip(QStringLiteral("Katalog na komputerze z SQL Server, np. D:\\Kopie, albo dysk sieciowy "
                                                 "(np. Q:\\Kopie - kopia ZIP przez program); puste - katalog kopii serwera"));
    AddPickButton(TLayoutItem::Of(edBackupDirectory), edBackupDirectory, QStringLiteral("Katalog kopii bazy danych"), QString());
    chkBackupZip = AddCheck(backup, QStringLiteral("Kopia SQL Server w pliku ZIP (SQL Server na tym komputerze)"));
    chkBackupZip->setToolTip(QStringLiteral("Program pakuje kopię SQL Server do pliku ZIP (kilka razy mniejszy) - tylko gdy "
                                            "SQL Server działa na tym komputerze; puste pole katalogu - %ProgramData%\\QEV "
                                            "Software\\Kopie"));
    seBackupKeepCount = ProgramSettingsSpin(this, 0, 365, 80);
    AddItem(backup, seBackupKeepCount, QStringLiteral("Zachowaj kopii automatycznych:"), TLayoutAlign::Left);
    seBackupKeepCount->setToolTip(QStringLiteral("Ile najnowszych kopii automatycznych zachować; 0 - nie usuwać starych kopii"));
    seBackupReminderDays = ProgramSettingsSpin(this, 0, 365, 80);
    AddItem(backup, seBackupReminderDays, QStringLiteral("Przypomnij po dniach bez kopii:"), TLayoutAlign::Left);
    seBackupReminderDays->setToolTip(QStringLiteral("Przypomnienie po zalogowaniu, gdy ostatnia kopia jest starsza; 0 - bez przypomnienia"));
    lblBackupHint = AddLabel(backup, QString(), true);
    lblBackupHint->setWordWrap(true);
    TLayoutGroup* lastRow = AddPanel(backup, TLayoutDirection::Horizontal);
    lblBackupLast = AddLabel(lastRow, QString());
    lblBackupLast->setWordWrap(true);
    btnBackupNow = AddButton(lastRow, QStringLiteral("Wykonaj kopię teraz"), TAppIcon::aiDatabase, [this] { btnBackupNowClick(); }, 170);
    btnBackupNow->setFixedHeight(32);
    // These defaults stay in the fields when Initialize cannot read the stored settings.
    const TDbAutoBackupSettings defaults = DefaultAutoBackupSettings();
    chkBackupEnabled->setChecked(defaults.Enabled);
    cbBackupFrequency->setCurrentIndex(int(defaults.Frequency));
    edBackupDirectory->setText(defaults.Directory);
    chkBackupZip->setChecked(defaults.Zip);
    seBackupKeepCount->setValue(defaults.KeepCount);
    seBackupReminderDays->setValue(defaults.ReminderDays);
    // Connected after the defaults are set, so filling them in does not start the handler.
    connect(chkBackupEnabled, &QCheckBox::toggled, this, [this] { chkBackupEnabledPropertiesChange(); });

    // The dialog closes only after a successful Save; otherwise it stays open with the reason in
    // the status line.
    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save()) accept();
    });
    btnSave->setDefault(true);
    btnCancel = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, [this] { reject(); });

    // Initialize decides which of these tabs come back, once it has the options.
    if (auto* tabs = qobject_cast<QTabWidget*>(FPages->Content())) {
        tabs->setTabVisible(tabs->indexOf(FBackupPage), false);
        tabs->setTabVisible(tabs->indexOf(FMailPage), false);
        for (const TModulePage& page : FModulePages)
            tabs->setTabVisible(tabs->indexOf(page.Tab), false);
    }
    SetStatus(QString(), false);
    // Has to follow the building of all pages, because it also colours the hint labels that the
    // module pages return.
    ApplyThemeColours();
    FitToContent();
    ApplyAppScale(this);
    // Sized here, not placed: on showing it opens over the main window like every dialog.
    setAttribute(Qt::WA_Moved, false);
}

// The listener captures this form, so it must be gone before the form is.
TfrmProgramSettings::~TfrmProgramSettings()
{
    RemoveThemeListener(this);
}

// Runs the dialog modally on a form that lives for this call. Initialize comes before exec, so the
// user sees loaded values from the start.
bool TfrmProgramSettings::Execute(const TProgramSettingsOptions& AOptions)
{
    EnsureAppTheme();
    TfrmProgramSettings form;
    form.Initialize(AOptions);
    return form.exec() == QDialog::Accepted;
}

bool TfrmProgramSettings::Execute()
{
    return Execute(TProgramSettingsOptions());
}

// A widget that is not one of the tabs has index -1, for which Qt reports an invisible tab, so the
// result is false.
bool TfrmProgramSettings::PageVisible(QWidget* APage) const
{
    auto* tabs = qobject_cast<QTabWidget*>(FPages->Content());
    return tabs && tabs->isTabVisible(tabs->indexOf(APage));
}

// Answers from the options and not from the tab, so loading and saving follow the same condition
// that Initialize uses to show the page.
bool TfrmProgramSettings::BackupPageShown() const
{
    return FOptions.ShowsBackupPage();
}

// Creates the fields empty; Initialize fills them and disables them for a user who is not an
// administrator.
void TfrmProgramSettings::BuildMailControls()
{
    TLayoutGroup* page = static_cast<TLayoutGroup*>(FMailPage);
    FMailHost = AddText(page, QStringLiteral("Serwer SMTP:"), 200, 260);
    TLayoutGroup* portRow = AddPanel(page, TLayoutDirection::Horizontal);
    // The range covers the usable TCP ports, so a port read from this field needs no check for 0.
    FMailPort = ProgramSettingsSpin(this, 1, 65535, 90);
    AddItem(portRow, FMailPort, QStringLiteral("Port:"), TLayoutAlign::Left);
    FMailSsl = AddCheck(portRow, QStringLiteral("Połączenie szyfrowane (SSL/TLS)"));
    FMailSsl->setFixedWidth(240);
    FMailUser = AddText(page, QStringLiteral("Użytkownik:"), 200, 260);
    FMailPassword = AddText(page, QStringLiteral("Hasło:"), 0, 260);
    FMailPassword->setEchoMode(QLineEdit::Password);
    FMailFrom = AddText(page, QStringLiteral("Adres nadawcy:"), 254, 260);
    FMailFromName = AddText(page, QStringLiteral("Nazwa nadawcy:"), 100, 260);
    FMailTestButton = AddButton(page, QStringLiteral("Wyślij test"), TAppIcon::aiMail, [this] { SendMailTest(); }, 120);
    FMailTestButton->setFixedHeight(28);
    FMailTestButton->setToolTip(QStringLiteral("Wiadomość testowa na adres nadawcy - sprawdzenie ustawień przed zapisem"));
    FMailHint = AddLabel(page, QString(), true);
    FMailHint->setWordWrap(true);
    FMailHint->setFixedWidth(500);
    FMailHint->setMinimumHeight(54);
}

// Asks each registered entry for a page and gives it a tab of its own. The context holds just the
// form and the status callback at this point; Parameters and Session follow in Initialize, so Make
// and Build cannot rely on them.
void TfrmProgramSettings::BuildModulePages()
{
    FPageContext.Form = this;
    FPageContext.SetStatus = [this](const QString& AText, bool AIsError) { SetStatus(AText, AIsError); };
    for (const TProgramSettingsPageEntry& entry : ProgramSettingsPages()) {
        // An entry without a factory, or one whose factory returns no page, leaves no empty tab
        // behind.
        if (!entry.Make)
            continue;
        std::unique_ptr<TProgramSettingsPage> page = entry.Make(FPageContext);
        if (!page)
            continue;
        TLayoutGroup* tab = FPages->AddGroup(entry.Caption, TLayoutDirection::Vertical);
        page->Build(tab);
        // From here the form owns the page; the tab and caption are kept beside it for lookups and
        // for showing the tab.
        FModulePages.push_back({entry.Caption, tab, std::move(page)});
    }
}

// Finds the first page with exactly this caption, or nullptr. The form keeps ownership, so the
// pointer must not be deleted or outlive the form.
TProgramSettingsPage* TfrmProgramSettings::ModulePage(const QString& ACaption) const
{
    for (const TModulePage& page : FModulePages)
        if (page.Caption == ACaption)
            return page.Page.get();
    return nullptr;
}

QWidget* TfrmProgramSettings::ModulePageTab(const QString& ACaption) const
{
    for (const TModulePage& page : FModulePages)
        if (page.Caption == ACaption)
            return page.Tab;
    return nullptr;
}

// Stops at the first page that refuses its input, so the user deals with one message at a time.
// Later pages are not asked until the next attempt.
bool TfrmProgramSettings::CheckModulePages()
{
    for (const TModulePage& page : FModulePages) {
        QString message;
        QWidget* field = nullptr;
        if (page.Page->Check(message, field))
            continue;
        // The tab is brought forward before the focus is set, as a field on a hidden tab cannot
        // show the focus.
        ShowPage(page.Tab);
        SetStatus(message, true);
        if (field)
            FocusControl(field);
        return false;
    }
    return true;
}

void TfrmProgramSettings::ShowPage(QWidget* APage)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(FPages->Content()))
        tabs->setCurrentWidget(APage);
}

// Runs once at the end of construction and again at each theme change. It sets colours explicitly
// because the labels carry their own palettes.
void TfrmProgramSettings::ApplyThemeColours()
{
    QList<QLabel*> hints{lblScaleHint, lblBackupHint, FMailHint};
    for (const TModulePage& page : FModulePages)
        hints += page.Page->Hints();
    for (QLabel* l : hints) {
        if (!l) continue;
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, NormalTextColor());
        l->setPalette(p);
    }
    // Setting the same text again picks the error or normal colour of the new theme;
    // FStatusIsError remembers which of the two applies.
    SetStatus(StatusText(), FStatusIsError);
    if (FThemeCombo) {
        // Keeps the combo from sending change signals while it is only following the theme.
        const QSignalBlocker block(FThemeCombo);
        FThemeCombo->setCurrentIndex(int(ThemeMode()));
    }
}

// Adds the colour and the tooltip to the base version. The qualified call is needed, since without
// it the method would call itself.
void TfrmProgramSettings::SetStatus(const QString& AText, bool AIsError)
{
    FStatusIsError = AIsError;
    TAppCodeForm::SetStatus(AText, AIsError);
    StatusLabel()->setToolTip(AText);
    QPalette p = StatusLabel()->palette();
    p.setColor(QPalette::WindowText, AIsError ? ErrorTextColor() : NormalTextColor());
    StatusLabel()->setPalette(p);
}

// Called once by Execute, between construction and exec. The options are stored first, because the
// helpers used below read FOptions.
void TfrmProgramSettings::Initialize(const TProgramSettingsOptions& AOptions)
{
    FOptions = AOptions;
    auto* tabs = qobject_cast<QTabWidget*>(FPages->Content());
    const bool backupShown = FOptions.ShowsBackupPage();
    const bool sqlite = ProgramSettingsIsSqlite(FOptions.ConnectionParams);
    tabs->setTabVisible(tabs->indexOf(FBackupPage), backupShown);
    tabs->setTabVisible(tabs->indexOf(FMailPage), FOptions.ShowsMailPage());
    // The context has to be complete before the loop, as Load is the first call in which pages can
    // use the parameters and the session.
    FPageContext.Parameters = FOptions.Parameters;
    FPageContext.Session = FOptions.Session;
    QStringList pageErrors;
    for (const TModulePage& page : FModulePages) {
        tabs->setTabVisible(tabs->indexOf(page.Tab), FOptions.ShowsModulePages());
        if (!FOptions.ShowsModulePages())
            continue;
        // A page that fails to load does not stop the others; the messages are gathered and shown
        // as one text, since the status line holds one.
        if (const QString error = page.Page->Load(); !error.isEmpty())
            pageErrors << error;
    }
    if (!pageErrors.isEmpty())
        SetStatus(pageErrors.join(QLatin1Char(' ')), true);
    // The ZIP choice concerns SQL Server backups, so it is hidden for SQLite; BackupFields also
    // reads it as off there.
    SetControlVisible(chkBackupZip, backupShown && !sqlite);

    if (FOptions.ShowsMailPage()) {
        TMailSettings mail;
        QString error;
        TMailSettingsStore::Load(FOptions.Parameters, 0, mail, error);
        if (!error.isEmpty())
            SetStatus(error, true);
        // The stored password is kept aside and the field stays empty. An empty field later means
        // that the password is unchanged, which MailFields relies on.
        FMailStoredPassword = mail.Password;
        FMailHost->setText(mail.Host);
        // A port below 1, such as 0, is shown as 465, while 587 stays 587. Without this the spin
        // box would turn 0 into its lower limit, 1.
        FMailPort->setValue(mail.Port < 1 ? 465 : mail.Port);
        FMailSsl->setChecked(mail.UseSsl);
        FMailUser->setText(mail.UserName);
        FMailPassword->clear();
        FMailFrom->setText(mail.FromAddress);
        // The program title is a proposal for an empty sender name; saving the form then stores
        // it.
        FMailFromName->setText(mail.FromName.isEmpty() ? AppTitle() : mail.FromName);
        // Others see the account but cannot edit it. SendMailTest and Save repeat the test for
        // administrator rights, so they do not depend on the disabled fields.
        const bool admin = AppUserIsAdmin();
        for (QWidget* w : std::initializer_list<QWidget*>{FMailHost, FMailPort, FMailSsl, FMailUser, FMailPassword, FMailFrom,
                                                          FMailFromName, FMailTestButton})
            SetControlEnabled(w, admin);
        QString hint = QStringLiteral("Z tego konta program wysyła kody „Nie pamiętam hasła” z okna logowania (na adres "
                                      "e-mail użytkownika). Bez konta - poczta firmy zapisana przez administratora. Pusty "
                                      "serwer - konto wyłączone.");
        if (!FMailStoredPassword.isEmpty())
            hint += QStringLiteral(" Hasło zapisane - wpisz je tylko, gdy chcesz je zmienić.");
        if (!admin)
            hint += QStringLiteral(" Konto zmienia administrator programu.");
        FMailHint->setText(hint);
    }
    // The visible tabs and the mail hint have changed since construction, so the size is worked
    // out again.
    FitToContent();

    if (backupShown) {
        // A read error is shown in the status line and leaves the constructor's defaults in the
        // fields; the hints and the last backup date are still filled in below.
        try {
            const TDbAutoBackupSettings s = LoadAutoBackupSettings(*FOptions.Parameters);
            chkBackupEnabled->setChecked(s.Enabled);
            cbBackupFrequency->setCurrentIndex(int(s.Frequency));
            edBackupDirectory->setText(s.Directory);
            chkBackupZip->setChecked(s.Zip);
            seBackupKeepCount->setValue(s.KeepCount);
            seBackupReminderDays->setValue(s.ReminderDays);
        } catch (const std::exception& e) {
            SetStatus(QStringLiteral("Nie można odczytać ustawień kopii bazy danych: ") + QString::fromUtf8(e.what()), true);
        }
        QString folder;
        // An empty directory field means a different place for each provider, so the hint names
        // the one that applies to this connection.
        if (sqlite)
            folder = QStringLiteral("Katalog kopii jest na tym komputerze (puste pole - %1).")
                         .arg(TDbFileBackup::DefaultSqliteBackupDirectory(FOptions.ConnectionParams.Database));
        else
            folder = QStringLiteral("Katalog kopii jest na komputerze z SQL Server (puste pole - katalog kopii serwera, a z "
                                    "kopią w pliku ZIP - ")
                     + TDbFileBackup::BackupRootFolder()
                     + QStringLiteral("); dysk sieciowy tego komputera (np. Q:) - kopia ZIP zapisywana przez program.");
        QString hint = QStringLiteral("Kopia wykonuje się przy zamykaniu programu. ") + folder
                       + QStringLiteral(" Usuwane są tylko najstarsze kopie automatyczne.");
        if (!FOptions.CanEditBackup)
            hint += QStringLiteral(" Ustawienia kopii zmienia administrator programu.");
        lblBackupHint->setText(hint);
        // Called directly because setChecked sends toggled only when the state changes: if the
        // stored value equals the default, the handler does not run.
        UpdateBackupStates();
        RefreshLastBackup();
    }
}

// The frequency and the number of copies kept matter to automatic backups, so they also follow the
// check box. The directory and ZIP choice stay editable without it, because the button for a
// backup now uses them too.
void TfrmProgramSettings::UpdateBackupStates()
{
    const bool edit = FOptions.CanEditBackup;
    for (QWidget* w : std::initializer_list<QWidget*>{chkBackupEnabled, edBackupDirectory, chkBackupZip, seBackupReminderDays})
        SetControlEnabled(w, edit);
    SetControlEnabled(cbBackupFrequency, edit && chkBackupEnabled->isChecked());
    SetControlEnabled(seBackupKeepCount, edit && chkBackupEnabled->isChecked());
    SetControlVisible(btnBackupNow, edit);
}

void TfrmProgramSettings::chkBackupEnabledPropertiesChange()
{
    UpdateBackupStates();
}

// Looks in the directory as typed, saved or not, so after a manual backup the label refers to the
// place that backup used.
void TfrmProgramSettings::RefreshLastBackup()
{
    if (!BackupPageShown())
        return;
    TDateTime last = 0;
    QString error;
    if (LastBackupTime(FOptions.ConnectionParams, edBackupDirectory->text().trimmed(), last, error))
        lblBackupLast->setText(LastBackupText(last, Now()));
    else
        lblBackupLast->setText(QStringLiteral("Nie można odczytać daty ostatniej kopii: ") + error);
}

// Collects the fields as they stand, without saving. Save, CheckBackupFields and the manual backup
// all take their settings from here, so they see the same values.
TDbAutoBackupSettings TfrmProgramSettings::BackupFields() const
{
    TDbAutoBackupSettings s;
    s.Enabled = chkBackupEnabled->isChecked();
    // With no row selected the index is -1, which becomes 0, the first frequency.
    s.Frequency = TDbBackupFrequency(qMax(0, cbBackupFrequency->currentIndex()));
    s.Directory = edBackupDirectory->text().trimmed();
    s.Zip = chkBackupZip->isChecked() && !ProgramSettingsIsSqlite(FOptions.ConnectionParams);
    s.KeepCount = seBackupKeepCount->value();
    s.ReminderDays = seBackupReminderDays->value();
    return s;
}

// Shows the validation message and moves the focus to the field it concerns.
bool TfrmProgramSettings::CheckBackupFields()
{
    QString error;
    if (BackupFields().Validate(error))
        return true;
    SetStatus(error, true);
    // The field is recognised by the first word of the message, so rewording the messages of
    // Validate also changes where the focus goes. Any other text leads to the reminder field.
    if (error.startsWith(QStringLiteral("Katalog")))
        FocusControl(edBackupDirectory);
    else if (error.startsWith(QStringLiteral("Liczba")))
        FocusControl(seBackupKeepCount);
    else
        FocusControl(seBackupReminderDays);
    return false;
}

// CheckBackupFields stands last in the condition because it writes to the status line, which
// should happen only when a backup may run at all.
void TfrmProgramSettings::btnBackupNowClick()
{
    if (!BackupPageShown() || !FOptions.CanEditBackup || !CheckBackupFields())
        return;
    // The backup uses the values on the form, so a new directory can be tried before it is saved.
    const TDbAutoBackupResult result = TfrmDbAutoBackup::Execute(FOptions.ConnectionParams, BackupFields());
    SetStatus(result.Message, !result.Success);
    RefreshLastBackup();
}

// Builds the account from the form for both the test message and Save. Text fields are trimmed,
// but the password is taken exactly as typed, since spaces may belong to it.
TMailSettings TfrmProgramSettings::MailFields() const
{
    TMailSettings m;
    m.Host = FMailHost->text().trimmed();
    m.Port = FMailPort->value();
    m.UseSsl = FMailSsl->isChecked();
    m.UserName = FMailUser->text().trimmed();
    // An empty field gives the stored password, a filled one replaces it. To the validation both
    // look the same.
    m.Password = FMailPassword->text().isEmpty() ? FMailStoredPassword : FMailPassword->text();
    m.FromAddress = FMailFrom->text().trimmed();
    m.FromName = FMailFromName->text().trimmed();
    m.CopyToSelf = false;
    m.SavedByAdmin = AppUserIsAdmin();
    return m;
}

// Sends a message from the account on the form to its own sender address, without saving anything.
// Returns true only when Send finished without an exception; missing parameters or a user who is
// not an administrator end it without a message.
bool TfrmProgramSettings::SendMailTest()
{
    if (!FOptions.Parameters || !AppUserIsAdmin())
        return false;
    const TMailSettings mail = MailFields();
    const QString invalid = mail.ValidationError();
    if (!invalid.isEmpty()) {
        SetStatus(invalid, true);
        return false;
    }
    const QString title = AppTitle();
    TMailMessage message;
    message.ToAddress = mail.FromAddress;
    message.Subject = QStringLiteral("Test poczty - ") + title;
    message.Body = QStringLiteral("Wiadomość testowa z programu ") + title
                   + QStringLiteral(" - ustawienia konta e-mail programu (kody resetu hasła) działają.\r\n\r\nSerwer: ")
                   + mail.Host + QStringLiteral(", port ") + QString::number(mail.Port)
                   + (mail.UseSsl ? QStringLiteral(", połączenie szyfrowane.") : QStringLiteral(", bez szyfrowania."));
    // Override cursors are stacked by Qt, so each way out from here has to restore exactly once.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    bool sent = false;
    try {
        NewMailSender()->Send(mail, message);
        SetStatus(QStringLiteral("Wysłano wiadomość testową na adres %1 - sprawdź skrzynkę.").arg(mail.FromAddress), false);
        // The log entry names the server and port; the password is not part of it.
        LogInfoFmt(QStringLiteral("Konto e-mail programu: wysłano wiadomość testową (%s:%d)."), {mail.Host, mail.Port});
        sent = true;
    } catch (const EMailError& e) {
        // A mail error is an expected result of a test: it is shown and logged, and the code goes
        // on to the common restore below.
        SetStatus(e.Message(), true);
        LogWarningFmt(QStringLiteral("Konto e-mail programu: test nieudany - %s"), {e.Message()});
    } catch (...) {
        // Any other exception goes on to the caller, past the restore after the block, so the
        // cursor is put back here first.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return sent;
}

// Works in two stages: every check that can refuse the input comes before the first write. Each
// part is saved only if its page applies and the user may change it; size, theme and idle time are
// saved for everyone.
bool TfrmProgramSettings::Save()
{
    if (cbScale->currentIndex() < 0) {
        SetStatus(QStringLiteral("Wybierz wielkość okien."), true);
        FocusControl(cbScale);
        return false;
    }
    const bool saveBackup = BackupPageShown() && FOptions.CanEditBackup;
    if (saveBackup && !CheckBackupFields())
        return false;
    const bool saveMail = FOptions.Parameters && AppUserIsAdmin();
    const bool saveModulePages = FOptions.ShowsModulePages() && AppUserIsAdmin();
    if (saveModulePages && !CheckModulePages())
        return false;
    // Read once, so the account that is validated is the same one that is stored below.
    const TMailSettings mail = saveMail ? MailFields() : TMailSettings();
    // An empty server means the account is switched off, so the other fields are not checked, but
    // the account is still saved in that state.
    if (saveMail && !mail.Host.isEmpty()) {
        const QString invalid = mail.ValidationError();
        if (!invalid.isEmpty()) {
            SetStatus(invalid, true);
            // The field is chosen by words in the message, and the order counts: a text with both
            // "hasło" and "port" leads to the password. A text that matches none leads to the
            // server.
            if (invalid.contains(QStringLiteral("hasło"), Qt::CaseInsensitive))
                FocusControl(FMailPassword);
            else if (invalid.contains(QStringLiteral("nadawcy"), Qt::CaseInsensitive))
                FocusControl(FMailFrom);
            else if (invalid.contains(QStringLiteral("port"), Qt::CaseInsensitive))
                FocusControl(FMailPort);
            else
                FocusControl(FMailHost);
            return false;
        }
    }
    // The steps run one after another, and an exception skips those that remain. The dialog then
    // stays open with the error text.
    try {
        if (saveBackup)
            SaveAutoBackupSettings(*FOptions.Parameters, BackupFields());
        if (saveMail) {
            TMailSettingsStore::Save(FOptions.Parameters, 0, mail);
            // The saved password becomes the stored one before the field is emptied, so another
            // MailFields call gives the same password.
            FMailStoredPassword = mail.Password;
            FMailPassword->clear();
        }
        if (saveModulePages)
            for (const TModulePage& page : FModulePages)
                page.Page->Save();
        // The bounds keep the index inside the table: with three sizes the highest is 2, which
        // gives 150.
        const int index = qBound(0, cbScale->currentIndex(), int(std::size(ProgramSettingsScales)) - 1);
        SetAppScale(ProgramSettingsScales[index], true);
        const auto theme = TAppThemeMode(qMax(0, FThemeCombo->currentIndex()));
        // Theme and idle time are written only when they differ from those in force, unlike the
        // size, which is set at each save.
        if (theme != ThemeMode())
            SetThemeMode(theme, true);
        if (FIdleSpin->value() != TAppExitGuard::IdleMinutes())
            TAppExitGuard::SetIdleMinutes(FIdleSpin->value());
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie udało się zapisać parametrów: ") + QString::fromUtf8(e.what()), true);
        return false;
    }
    // The message is built from values read back after the writes, so it reports what is in force
    // and not what was picked. An idle time below 1 is worded as closing by the user alone.
    const int idle = TAppExitGuard::IdleMinutes();
    SetStatus(QStringLiteral("Zapisano. Wielkość okien: %1, motyw: %2, zamykanie programu: %3.")
                  .arg(ScaleCaption(CurrentScale()), ThemeModeCaption(ThemeMode()),
                       idle < 1 ? QStringLiteral("tylko przez użytkownika")
                                : QStringLiteral("po %1 min bezczynności").arg(idle)),
              false);
    return true;
}
