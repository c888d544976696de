/*
 * Edits the list of database connections of one file: it is read into FItems, changed through the
 * grid and the editors, and written back by Save. FItems is the model, and the editors show the
 * single item at FSelectedIndex; StoreEditors copies editors to item, ShowSelectedConnection
 * copies item to editors. FUpdating and FListUpdating mark changes made by code, so that the
 * change handlers do not take them for the user's. Lists of servers and databases are fetched on a
 * worker thread and handed back to the main thread, where a shared token tells whether the window
 * still exists. Problems are reported on the status line rather than in message boxes.
 */
#include "db/windows/uDbConnectionForm.h"

#include "db/backup/uDbMaintenance.h"
#include "db/backup/uDbSuggestedConnection.h"
#include "db/setup/uSqlServerSetup.h"
#include "db/uAppDataDirectory.h"
#include "db/uDatabase.h"
#include "db/uProgramTitle.h"
#include "db/windows/uSqlServerSetupForm.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Compares names without regard to case, lowering both by the default locale, so "Łódź" and "ŁÓDŹ"
// count as the same connection name.
bool ConnSameText(const QString& A, const QString& B)
{
    const QLocale locale;
    return locale.toLower(A) == locale.toLower(B);
}

// Surrounding spaces and case are ignored because the provider name can come from a file as well
// as from the combo box.
bool ConnIsSqlServer(const QString& AProvider)
{
    return AProvider.trimmed().compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0;
}

bool ConnIsSqlite(const QString& AProvider)
{
    return AProvider.trimmed().compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0;
}

QString ConnCreateFileAdvice(const QString& AMessage)
{
    return AMessage + QStringLiteral(" Kliknij „Utwórz bazę”, aby założyć nową, pustą bazę danych w tym pliku.");
}

// Holds the wait cursor for the life of a block, so each early return restores it. Qt stacks
// override cursors, so every set must be matched by exactly one restore.
class ConnWaitCursor {
public:
    ConnWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ConnWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Grid column with the connection's number, which is its index in FItems plus one: number 3 is
// FItems[2]. Rows are looked up by this number because names may be empty or repeated while
// editing.
const int ConnColNr = 0;

} // namespace

// Returns a reference to one function shared by all windows, so a caller can assign a replacement
// for the installer window. While it is empty, InstallSqlServer opens the real one.
TfrmDbConnection::TInstallFunc& TfrmDbConnection::InstallHook()
{
    static TInstallFunc hook;
    return hook;
}

// Works like InstallHook, for the choice of a database file: the function receives the current
// text and returns the chosen path, or an empty string to change nothing.
TfrmDbConnection::TBrowseFunc& TfrmDbConnection::BrowseHook()
{
    static TBrowseFunc hook;
    return hook;
}

// Builds the controls, then connects their signals, then shows the empty state. The connections
// themselves arrive later through LoadFromFile.
TfrmDbConnection::TfrmDbConnection(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Połączenia z bazą danych"))
{
    setWindowTitle(QStringLiteral("Połączenia z bazą danych"));
    // Shared with each background fetch, so the token outlives the window if a worker is still
    // running when it closes.
    FSearchToken = std::make_shared<TServerSearchToken>();
    if (auto* logo = findChild<QLabel*>(QStringLiteral("imgLogo"))) {
        logo->setFixedSize(48, 48);
        logo->setPixmap(AppIconPixmap(TAppIcon::aiDatabase, 48));
    }
    auto* headerRight = new QWidget(this);
    auto* headerRightLayout = new QVBoxLayout(headerRight);
    headerRightLayout->setContentsMargins(0, 0, 0, 0);
    lblFile = new QLabel(headerRight);
    lblDefault = new QLabel(headerRight);
    headerRightLayout->addWidget(lblFile, 0, Qt::AlignRight);
    headerRightLayout->addWidget(lblDefault, 0, Qt::AlignRight);
    Header()->AddItem(headerRight, QString(), TLayoutAlign::Right, Qt::AlignVCenter);

    TLayoutGroup* columns = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* list = AddGroup(columns, QStringLiteral("Połączenia"));
    list->setMinimumWidth(330);
    tvConnections = AddGrid(list, 260);
    SetupPlainListGrid(tvConnections);
    tvConnections->SetEmptyText(QStringLiteral("Brak połączeń - dodaj połączenie."));
    AddGridColumn(tvConnections, QStringLiteral("Nr"), TGridValueType::Integer, 30, true);
    AddGridColumn(tvConnections, QStringLiteral("Nazwa"), TGridValueType::String, 130);
    AddGridColumn(tvConnections, QStringLiteral("Typ bazy"), TGridValueType::String, 95);
    AddGridColumn(tvConnections, QStringLiteral("Domyślne"), TGridValueType::String, 60);
    // Follows the user's move in the grid. Focus changes caused by FillList or SelectConnection
    // are skipped, and so is a move to the connection already selected; otherwise selecting a row
    // would call back into itself.
    tvConnections->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (FUpdating || FListUpdating)
            return;
        const int nr = FocusedGridInt(tvConnections, ConnColNr);
        if (nr > 0 && nr != FSelectedIndex + 1)
            SelectConnection(nr - 1);
    };
    TLayoutGroup* listButtons = AddPanel(list, TLayoutDirection::Horizontal);
    listButtons->setMinimumHeight(34);
    btnAdd = AddButton(listButtons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddConnection(); });
    btnDelete = AddButton(listButtons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteConnection(); });
    btnSetDefault = AddButton(listButtons, QStringLiteral("Domyślne"), TAppIcon::aiDefault, [this] { SetDefaultConnection(); });

    TLayoutGroup* params = AddGroup(columns, QStringLiteral("Parametry połączenia"));
    FTabs = AddGroup(params, QString(), TLayoutDirection::Tabbed);
    TLayoutGroup* tabMain = AddGroup(FTabs, QStringLiteral("Połączenie"));
    edName = AddText(tabMain, QStringLiteral("Nazwa:"));
    QStringList providers;
    TdmDatabase::GetProgramProviderNames(providers);
    cbProvider = new QComboBox(this);
    cbProvider->setMaxVisibleItems(20);
    cbProvider->addItems(providers);
    AddItem(tabMain, cbProvider, QStringLiteral("Typ bazy:"));
    TLayoutGroup* serverRow = AddPanel(tabMain, TLayoutDirection::Horizontal);
    cbServer = new TConnectionComboBox(this);
    cbServer->setEditable(true);
    cbServer->setMaxVisibleItems(15);
    cbServer->setInsertPolicy(QComboBox::NoInsert);
    AddItem(serverRow, cbServer, QStringLiteral("Serwer:"));
    btnFindServers = AddButton(serverRow, QStringLiteral("Szukaj"), TAppIcon::aiSearch, [this] { FindServers(); });
    btnInstallServer = AddButton(serverRow, QStringLiteral("Zainstaluj..."), TAppIcon::aiServer, [this] { InstallSqlServer(); });
    btnInstallServer->setToolTip(QStringLiteral("Zainstaluj SQL Server 2022 Express na tym komputerze"));
    sePort = new QSpinBox(this);
    sePort->setRange(0, 65535);
    sePort->setFixedWidth(100);
    AddItem(tabMain, sePort, QStringLiteral("Port:"), TLayoutAlign::Left);
    TLayoutGroup* databaseRow = AddPanel(tabMain, TLayoutDirection::Horizontal);
    cbDatabase = new TConnectionComboBox(this);
    cbDatabase->setEditable(true);
    cbDatabase->setMaxVisibleItems(15);
    cbDatabase->setInsertPolicy(QComboBox::NoInsert);
    AddItem(databaseRow, cbDatabase, QStringLiteral("Baza danych:"));
    btnBrowseDatabase = AddButton(databaseRow, QString(), TAppIcon::aiFolder, [this] { BrowseDatabase(); }, 36);
    btnBrowseDatabase->setToolTip(QStringLiteral("Wybierz plik bazy danych"));
    btnCreateDatabase = AddButton(databaseRow, QStringLiteral("Utwórz bazę"), TAppIcon::aiDatabase, [this] { CreateDatabase(); });
    cbWindowsAuth = AddCheck(tabMain, QStringLiteral("Uwierzytelnianie Windows (konto zalogowanego użytkownika)"));
    edUser = AddText(tabMain, QStringLiteral("Użytkownik:"));
    edPassword = AddText(tabMain, QStringLiteral("Hasło:"));
    edPassword->setEchoMode(QLineEdit::Password);
    cbShowPassword = AddCheck(tabMain, QStringLiteral("Pokaż hasło"));
    TLayoutGroup* tabOptions = AddGroup(FTabs, QStringLiteral("Opcje zaawansowane"));
    AddLabel(tabOptions, QStringLiteral("Opcje specyficzne dla typu bazy - jedna w wierszu, w formacie Nazwa=Wartość, np. ClientLibrary=fbclient.dll"), true);
    mmOptions = AddMemo(tabOptions, QString(), 160);
    // The rows of the first tab keep their natural height; the free space goes below them.
    auto* filler = new QWidget(this);
    filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    AddItem(tabMain, filler, QString());
    tabMain->SetItemStretch(filler, 1);

    // In the parameters' group rather than the footer, so the status line keeps its width.
    btnTest = AddButton(params, QStringLiteral("Testuj połączenie"), TAppIcon::aiTestConnection, [this] { TestConnection(); });
    StatusLabel()->setWordWrap(true);
    cbScale = new QComboBox(this);
    cbScale->setToolTip(QStringLiteral("Wielkość okien programu: 100%, 125% lub 150% (zmiana działa od razu)"));
    Footer()->AddItem(cbScale, QStringLiteral("Wielkość okien:"), TLayoutAlign::Right, Qt::AlignVCenter);
    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        // The dialog closes only after a successful save. When Save fails it stays open, with the
        // reason on the status line and the edits intact.
        if (Save())
            accept();
    });
    btnSave->setDefault(true);
    btnCancel = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    // Every editor reports to EditorChange with itself as the sender, because a change of provider
    // or of the authentication mode needs more work than the rest.
    connect(edName, &QLineEdit::textChanged, this, [this] { EditorChange(edName); });
    connect(cbProvider, &QComboBox::currentIndexChanged, this, [this] { EditorChange(cbProvider); });
    connect(cbServer, &QComboBox::currentTextChanged, this, [this] { EditorChange(cbServer); });
    // The server is acted on when editing ends or an entry is picked, not on each keystroke,
    // because ServerValueChanged may start a query to that server.
    connect(cbServer->lineEdit(), &QLineEdit::editingFinished, this, [this] { ServerValueChanged(); });
    connect(cbServer, &QComboBox::activated, this, [this] { ServerValueChanged(); });
    cbDatabase->OnInitPopup = [this] { DatabaseInitPopup(); };
    connect(sePort, &QSpinBox::valueChanged, this, [this] { EditorChange(sePort); });
    connect(cbDatabase, &QComboBox::currentTextChanged, this, [this] { EditorChange(cbDatabase); });
    connect(cbWindowsAuth, &QCheckBox::toggled, this, [this] { EditorChange(cbWindowsAuth); });
    connect(edUser, &QLineEdit::textChanged, this, [this] { EditorChange(edUser); });
    connect(edPassword, &QLineEdit::textChanged, this, [this] { EditorChange(edPassword); });
    connect(mmOptions, &QPlainTextEdit::textChanged, this, [this] { EditorChange(mmOptions); });
    connect(cbShowPassword, &QCheckBox::toggled, this, [this](bool AShow) {
        edPassword->setEchoMode(AShow ? QLineEdit::Normal : QLineEdit::Password);
    });

    FillList();
    UpdateHeader();
    ShowSelectedConnection();
    SetStatus(QString(), false);
    InitAppScale();
    {
        FLoadingScale = true;
        QStringList scales;
        FillScaleList(scales);
        cbScale->addItems(scales);
        cbScale->setCurrentIndex(ScaleIndexOf(CurrentScale()));
        FLoadingScale = false;
    }
    // Connected after the list has been filled and the current scale selected, so opening the
    // window does not apply or save a scale.
    connect(cbScale, &QComboBox::currentIndexChanged, this, [this] { ScaleChanged(); });
    resize(900, 540);
    setMinimumSize(780, 480);
}

// Results still queued for the main thread test this token before they touch the window, so
// cancelling it here keeps them from using a destroyed form.
TfrmDbConnection::~TfrmDbConnection() { FSearchToken->Cancel(); }

// Runs the window modally and returns True only when the connections were saved. With an empty
// list a suggested connection is offered; it exists in memory alone until the user saves.
bool TfrmDbConnection::Execute(const QString& AFileName)
{
    EnsureAppTheme();
    TfrmDbConnection form;
    form.LoadFromFile(AFileName);
    if (form.ConnectionCount() == 0)
        form.AddSuggestedConnection();
    return form.exec() == QDialog::Accepted;
}

// The error flag is kept for two later uses: ApplyTheme repaints the text in the right colour, and
// ShowDatabaseFileState leaves an error already shown in place.
void TfrmDbConnection::SetStatus(const QString& AText, bool AIsError)
{
    FStatusIsError = AIsError;
    ShowFormStatus(this, AText, AIsError ? TFormStatusColour::Error : TFormStatusColour::Success);
}

void TfrmDbConnection::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // The status is set again to pick up the new theme's colour. A null btnCancel means the window
    // is still being built, and then there is nothing to repaint.
    if (btnCancel)
        SetStatus(StatusText(), FStatusIsError);
}

// Replaces the whole list with the content of a file and selects the default connection. A file
// that cannot be read does not stop the window: the error is shown and editing goes on.
void TfrmDbConnection::LoadFromFile(const QString& AFileName)
{
    FFileName = AFileName;
    FDefaultIndex = -1;
    // Must be cleared before SelectConnection runs below. Otherwise its StoreEditors would write
    // the editors' old values into a connection of the newly loaded list.
    FSelectedIndex = -1;
    FItems.clear();
    FFileUnreadable = false;
    SetStatus(QString(), false);
    TDbConnectionConfig config;
    try {
        config.LoadFromFile(AFileName);
    } catch (const Exception& e) {
        // Remembered until a save succeeds, so that Save first keeps a copy of the file it is
        // about to replace.
        FFileUnreadable = true;
        SetStatus(QStringLiteral("Nie można odczytać pliku połączeń: ") + e.Message(), true);
    }
    for (int i = 0; i < config.Count(); ++i)
        FItems.append(config.Items(i));
    // The file names its default connection, while the window works with an index; Save turns the
    // index back into a name.
    FDefaultIndex = config.DefaultName().isEmpty() ? -1 : config.IndexOf(config.DefaultName());
    FillList();
    UpdateHeader();
    // Falls back from the default to the first connection and then to none: three connections
    // without a default select index 0, an empty list gives -1.
    SelectConnection(FDefaultIndex >= 0 ? FDefaultIndex : (FItems.isEmpty() ? -1 : 0));
}

// Rebuilds the grid from FItems and puts the focus back on the selected connection. FListUpdating
// covers both steps, since changing the row count or the focus would otherwise look like a
// selection by the user.
void TfrmDbConnection::FillList()
{
    FListUpdating = true;
    SetGridRowCount(tvConnections, int(FItems.size()));
    for (int i = 0; i < int(FItems.size()); ++i) {
        const TDbConnectionParams& p = FItems.at(i);
        SetGridValue(tvConnections, i, 0, i + 1);
        SetGridValue(tvConnections, i, 1, p.Name.isEmpty() ? QStringLiteral("(bez nazwy)") : p.Name);
        SetGridValue(tvConnections, i, 2, p.Provider);
        SetGridValue(tvConnections, i, 3, i == FDefaultIndex ? QStringLiteral("tak") : QString());
    }
    if (FSelectedIndex >= 0)
        LocateGridRow(tvConnections, FSelectedIndex + 1, ConnColNr);
    FListUpdating = false;
}

void TfrmDbConnection::UpdateHeader()
{
    lblFile->setText(QStringLiteral("Plik: ") + (FFileName.isEmpty() ? QStringLiteral("(nie wskazano)") : QFileInfo(FFileName).fileName()));
    lblFile->setToolTip(FFileName);
    lblDefault->setText(QStringLiteral("Domyślne: ")
                        + (FDefaultIndex >= 0 && FDefaultIndex < FItems.size() ? FItems.at(FDefaultIndex).Name : QStringLiteral("(brak)")));
}

// Copies the editors into the selected item. Actions call it first, so that FItems is up to date
// before they read or reorder it. It does nothing while FUpdating is set, when the editors may be
// half filled.
void TfrmDbConnection::StoreEditors()
{
    if (FUpdating || FSelectedIndex < 0 || FSelectedIndex >= FItems.size())
        return;
    TDbConnectionParams& p = FItems[FSelectedIndex];
    p.Name = edName->text().trimmed();
    p.Provider = cbProvider->currentText();
    p.Server = cbServer->currentText().trimmed();
    p.Port = sePort->value();
    p.Database = cbDatabase->currentText().trimmed();
    p.UserName = edUser->text().trimmed();
    // Taken as typed, unlike the other texts, because spaces at the ends may belong to the
    // password.
    p.Password = edPassword->text();
    // The check box is hidden for providers without Windows authentication but keeps its tick, so
    // the provider is tested too. A tick left over from SQL Server is therefore not stored for
    // SQLite.
    p.WindowsAuthentication = TdmDatabase::SupportsWindowsAuthentication(p.Provider) && cbWindowsAuth->isChecked();
    p.SpecificOptions = mmOptions->toPlainText().trimmed();
}

// Copies the selected item into the editors, or blanks them when nothing is selected. FUpdating
// stays set throughout: without it the first setText would trigger StoreEditors, which would
// overwrite the item with the previous connection's remaining values.
void TfrmDbConnection::ShowSelectedConnection()
{
    FUpdating = true;
    const bool has = FSelectedIndex >= 0 && FSelectedIndex < FItems.size();
    const TDbConnectionParams p = has ? FItems.at(FSelectedIndex) : TDbConnectionParams();
    edName->setText(p.Name);
    int index = p.Provider.isEmpty() ? -1 : cbProvider->findText(p.Provider, Qt::MatchFixedString);
    // A provider from the file that is not in the program's list is added to the combo box. Left
    // unselected, it would read back as empty text and the next StoreEditors would erase it from
    // the connection.
    if (index < 0 && !p.Provider.isEmpty()) {
        cbProvider->addItem(p.Provider);
        index = cbProvider->count() - 1;
    }
    cbProvider->setCurrentIndex(index);
    cbServer->clear();
    cbServer->setEditText(p.Server);
    // Records the server shown, so that merely leaving the field does not count as a change and
    // start a query.
    FLastServer = p.Server;
    sePort->setValue(p.Port);
    // Drops the names fetched for the previous connection. An empty list is also what makes
    // DatabaseInitPopup fetch again.
    cbDatabase->clear();
    cbDatabase->setEditText(p.Database);
    edUser->setText(p.UserName);
    edPassword->setText(p.Password);
    cbWindowsAuth->setChecked(p.WindowsAuthentication);
    mmOptions->setPlainText(p.SpecificOptions);
    FUpdating = false;
    UpdateControls();
}

// Stores the edits of the connection being left, then moves grid and editors to the new one. Code
// that removes items or changes one directly must not reach this with a stale FSelectedIndex,
// because StoreEditors would write old values over the item now at that index.
void TfrmDbConnection::SelectConnection(int AIndex)
{
    StoreEditors();
    // An index out of range means no selection, so callers may pass -1 for an empty list.
    if (AIndex < 0 || AIndex >= FItems.size())
        AIndex = -1;
    FSelectedIndex = AIndex;
    FListUpdating = true;
    if (AIndex < 0 || !LocateGridRow(tvConnections, AIndex + 1, ConnColNr))
        tvConnections->SetFocusedRow(-1);
    FListUpdating = false;
    ShowSelectedConnection();
    // The provider check comes first: if it reports an error, the file check below sees
    // FStatusIsError and does not replace that message.
    ShowProviderAvailability();
    ShowDatabaseFileState();
}

// Warns about a missing database file as soon as a connection is selected, but gives way to an
// error already on the status line.
void TfrmDbConnection::ShowDatabaseFileState()
{
    if (FSelectedIndex < 0 || FStatusIsError)
        return;
    const QString missing = TdmDatabase::MissingDatabaseFileMessage(FItems.at(FSelectedIndex));
    if (!missing.isEmpty())
        SetStatus(ConnCreateFileAdvice(missing), true);
}

void TfrmDbConnection::ShowProviderAvailability()
{
    if (FSelectedIndex < 0)
        return;
    const QString provider = cbProvider->currentText();
    if (!provider.isEmpty() && !TdmDatabase::IsProviderAvailable(provider))
        SetStatus(Format(QStringLiteral("Typ bazy \"%s\" nie jest dostępny w tym systemie - wybierz inny typ bazy."), provider), true);
}

// Runs on each edit: stores the editors, then refreshes just the affected grid cells and the
// header rather than the whole list, since the default's name may be the one being typed.
void TfrmDbConnection::EditorChange(QObject* ASender)
{
    if (FUpdating || FSelectedIndex < 0)
        return;
    StoreEditors();
    const TDbConnectionParams& p = FItems.at(FSelectedIndex);
    FListUpdating = true;
    SetGridValue(tvConnections, FSelectedIndex, 1, p.Name.isEmpty() ? QStringLiteral("(bez nazwy)") : p.Name);
    SetGridValue(tvConnections, FSelectedIndex, 2, p.Provider);
    FListUpdating = false;
    UpdateHeader();
    // Lists fetched earlier may not hold for another provider or login, so they are emptied while
    // the typed text stays. The server list depends on the provider alone and survives a change of
    // authentication.
    if (ASender == cbProvider || ASender == cbWindowsAuth) {
        // Clearing a combo box also clears its text and signals a change. Without the flag that
        // empty text would be stored as the connection's server or database.
        FUpdating = true;
        if (ASender == cbProvider) {
            const QString server = cbServer->currentText();
            cbServer->clear();
            cbServer->setEditText(server);
        }
        const QString database = cbDatabase->currentText();
        cbDatabase->clear();
        cbDatabase->setEditText(database);
        FUpdating = false;
        UpdateControls();
        if (ASender == cbProvider)
            ShowProviderAvailability();
    }
}

// Derives the state of the controls from the selection, the provider and the running search. It
// must be called after any of these change, as nothing here is updated on its own.
void TfrmDbConnection::UpdateControls()
{
    const bool has = FSelectedIndex >= 0;
    const QString provider = cbProvider->currentText();
    btnDelete->setEnabled(has);
    btnTest->setEnabled(has);
    btnSetDefault->setEnabled(has && FSelectedIndex != FDefaultIndex);
    for (QWidget* w : std::initializer_list<QWidget*>{edName, cbProvider, cbServer, sePort, cbDatabase, btnBrowseDatabase, cbWindowsAuth, edUser, edPassword, cbShowPassword, mmOptions})
        SetControlEnabled(w, has);
    btnFindServers->setEnabled(has && !FSearchingServers && TdmDatabase::SupportsServerList(provider));
    const bool sqlServer = ConnIsSqlServer(provider);
    btnInstallServer->setVisible(sqlServer);
    btnInstallServer->setEnabled(has);
    btnCreateDatabase->setVisible(sqlServer || ConnIsSqlite(provider));
    btnCreateDatabase->setEnabled(has);
    btnCreateDatabase->setToolTip(sqlServer ? Format(QStringLiteral("Utwórz bazę danych programu (%s) na serwerze SQL Server"), NewDatabaseName())
                                            : QStringLiteral("Utwórz nowy, pusty plik bazy danych programu w miejscu brakującego"));
    const bool windowsAuth = TdmDatabase::SupportsWindowsAuthentication(provider);
    SetControlVisible(cbWindowsAuth, windowsAuth);
    // User and password are locked only when Windows authentication is both supported and ticked.
    // For a provider without it the tick is ignored and the fields stay open.
    const bool credentials = has && !(windowsAuth && cbWindowsAuth->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{edUser, edPassword, cbShowPassword})
        SetControlEnabled(w, credentials);
}

// Prefers SQL Server when the program offers it, else the first provider in the list, else an
// empty name, which ValidateConnections later refuses.
QString TfrmDbConnection::NewConnectionProvider() const
{
    if (cbProvider->findText(QStringLiteral("SQL Server")) >= 0)
        return QStringLiteral("SQL Server");
    return cbProvider->count() > 0 ? cbProvider->itemText(0) : QString();
}

// Returns the base name if it is free, else the first free number from 2 up: with "Nowe
// połączenie" and "Nowe połączenie 2" taken, the result is "Nowe połączenie 3". The loop ends
// because the list of used names is finite.
QString TfrmDbConnection::UniqueConnectionName(const QString& ABase) const
{
    auto used = [this](const QString& AName) {
        for (const TDbConnectionParams& p : FItems)
            if (ConnSameText(p.Name, AName))
                return true;
        return false;
    };
    if (!used(ABase))
        return ABase;
    for (int n = 2;; ++n) {
        const QString name = Format(QStringLiteral("%s %d"), ABase, n);
        if (!used(name))
            return name;
    }
}

void TfrmDbConnection::AddConnection()
{
    StoreEditors();
    TDbConnectionParams p;
    p.Name = UniqueConnectionName(QStringLiteral("Nowe połączenie"));
    p.Provider = NewConnectionProvider();
    FItems.append(p);
    // The first connection added to a list without a default becomes the default.
    if (FDefaultIndex < 0)
        FDefaultIndex = int(FItems.size()) - 1;
    // The edits are already stored above. Clearing the selection keeps FillList from focusing the
    // old row and makes the StoreEditors inside SelectConnection do nothing.
    FSelectedIndex = -1;
    FillList();
    UpdateHeader();
    SelectConnection(int(FItems.size()) - 1);
    if (auto* tabs = FTabs->findChild<QTabWidget*>())
        tabs->setCurrentIndex(0);
    FocusControl(edName);
    edName->selectAll();
}

// Adds a blank connection, which AddConnection leaves selected, and then fills it with the
// program's suggested values.
void TfrmDbConnection::AddSuggestedConnection()
{
    AddConnection();
    // On this system the program's own database is a SQLite file: SQL Server Express cannot be installed here.
    const TDbConnectionParams suggested = ProgramSuggestedConnection();
    TDbConnectionParams& p = FItems[FSelectedIndex];
    // The placeholder name is cleared first, so that the new item does not count as a user of the
    // name being looked for and push it to a number without need.
    p.Name = QString();
    p.Name = UniqueConnectionName(suggested.Name);
    p.Provider = suggested.Provider;
    // A file provider takes the suggested file path; a server provider takes the program's default
    // database name, and the user still has to choose the server.
    p.Database = TdmDatabase::IsFileProvider(p.Provider) ? suggested.Database : TDbMaintenance::DefaultDatabaseName();
    p.SpecificOptions = suggested.SpecificOptions;
    FillList();
    UpdateHeader();
    // SelectConnection would be wrong here: it stores the editors first, and they still hold the
    // blank connection, so the values just set would be lost.
    ShowSelectedConnection();
    if (TdmDatabase::IsFileProvider(p.Provider))
        SetStatus(Format(QStringLiteral("Proponowane połączenie programu (%s) - wskaż plik bazy danych."), p.Provider), false);
    else
        SetStatus(Format(QStringLiteral("Proponowane połączenie z bazą programu %s - wybierz serwer (Szukaj lub Zainstaluj...), a gdy bazy jeszcze nie ma - Utwórz bazę."), p.Database), false);
}

void TfrmDbConnection::DeleteConnection()
{
    if (FSelectedIndex < 0)
        return;
    const int index = FSelectedIndex;
    FItems.removeAt(index);
    // Keeps the default on the same connection after the removal. With default 2, deleting item 0
    // gives default 1; deleting the default itself hands the role to the first item, or to none in
    // an empty list.
    if (index == FDefaultIndex)
        FDefaultIndex = FItems.isEmpty() ? -1 : 0;
    else if (index < FDefaultIndex)
        --FDefaultIndex;
    // The editors still show the deleted connection. Without this reset SelectConnection would
    // store them into the item that has moved up to its index.
    FSelectedIndex = -1;
    FillList();
    UpdateHeader();
    // Selects the item that took the deleted one's place, or the new last one: deleting index 2 of
    // three gives min(2, 1) = 1, and deleting the sole item gives -1.
    SelectConnection(std::min(index, int(FItems.size()) - 1));
}

void TfrmDbConnection::SetDefaultConnection()
{
    if (FSelectedIndex < 0)
        return;
    StoreEditors();
    FDefaultIndex = FSelectedIndex;
    FillList();
    UpdateHeader();
    UpdateControls();
}

// Starts one search at a time. ServersFound clears FSearchingServers, on failure as well as on
// success.
void TfrmDbConnection::FindServers()
{
    if (FSearchingServers)
        return;
    StoreEditors();
    const QString provider = cbProvider->currentText();
    if (FSelectedIndex < 0 || provider.isEmpty()) {
        SetStatus(QStringLiteral("Wybierz typ bazy danych, aby wyszukać serwery."), true);
        return;
    }
    if (!TdmDatabase::SupportsServerList(provider)) {
        SetStatus(Format(QStringLiteral("Typ bazy \"%s\" nie obsługuje wyszukiwania serwerów."), provider), true);
        return;
    }
    // Set before UpdateControls, which disables the search button while the flag is on.
    FSearchingServers = true;
    UpdateControls();
    SetStatus(Format(QStringLiteral("Wyszukiwanie serwerów (%s)..."), provider), false);
    StartBackgroundList(TBackgroundList::blServers, FItems.at(FSelectedIndex));
}

// Fetches the databases of the selected server in the background. A call during a running fetch is
// ignored; DatabasesListed clears the flag and allows the next one.
void TfrmDbConnection::LoadDatabases()
{
    if (FLoadingDatabases)
        return;
    StoreEditors();
    const QString provider = cbProvider->currentText();
    if (FSelectedIndex >= 0 && TdmDatabase::SupportsDatabaseList(provider)) {
        const TDbConnectionParams& p = FItems.at(FSelectedIndex);
        if (p.Server.isEmpty()) {
            SetStatus(QStringLiteral("Wybierz serwer, aby pobrać listę baz danych."), true);
            return;
        }
        FLoadingDatabases = true;
        SetStatus(Format(QStringLiteral("Pobieranie listy baz danych z serwera %s..."), p.Server), false);
        StartBackgroundList(TBackgroundList::blDatabases, p);
        return;
    }
    SetStatus(Format(QStringLiteral("Dla typu bazy \"%s\" nie można pobrać listy baz danych."), provider), true);
}

void TfrmDbConnection::ServerValueChanged()
{
    if (FUpdating || FSelectedIndex < 0)
        return;
    const QString server = cbServer->currentText().trimmed();
    // Editing ends both on Enter and on leaving the field, so an unchanged server is filtered out
    // here to avoid a second query for the same name.
    if (server == FLastServer)
        return;
    FLastServer = server;
    // The listed databases belong to the previous server and are dropped, while the typed name
    // stays. The flag keeps the moment of empty text from being stored.
    FUpdating = true;
    const QString database = cbDatabase->currentText();
    cbDatabase->clear();
    cbDatabase->setEditText(database);
    FUpdating = false;
    if (!server.isEmpty() && TdmDatabase::SupportsDatabaseList(cbProvider->currentText()))
        LoadDatabases();
}

// Fetches the list when the user opens it and it is still empty, so reopening a filled list costs
// no query. Without a server it stays silent, where LoadDatabases would report an error.
void TfrmDbConnection::DatabaseInitPopup()
{
    if (cbDatabase->count() == 0 && !FLoadingDatabases && !cbServer->currentText().trimmed().isEmpty()
        && TdmDatabase::SupportsDatabaseList(cbProvider->currentText()))
        LoadDatabases();
}

// Runs either query on a worker thread and passes the outcome to ServersFound or DatabasesListed.
// The parameters are copied, so edits made meanwhile do not reach the worker and the answer can be
// matched against what was asked.
void TfrmDbConnection::StartBackgroundList(TBackgroundList AKind, const TDbConnectionParams& AParams)
{
    const std::shared_ptr<IServerSearchToken> token = FSearchToken;
    StartWindowWorker([this, token, AKind, AParams] {
        QStringList list;
        QString error;
        bool ok = false;
        // An exception becomes an ordinary failed result. The completion then still runs and
        // clears the busy flag; otherwise the search could not be started again.
        try {
            ok = AKind == TBackgroundList::blServers ? TdmDatabase::GetServerList(AParams.Provider, list, error)
                                                      : TdmDatabase::GetDatabaseList(AParams, list, error);
        } catch (const Exception& e) {
            ok = false;
            error = e.Message();
        }
        // Widgets may be touched on the main thread alone, so the result is queued there with
        // copies of all it needs.
        QueueToMainThread([this, token, AKind, AParams, ok, list, error] {
            // Must stay the first step: once the token is cancelled the form may be gone, and the
            // calls below would use a dangling pointer.
            if (token->IsCancelled())
                return;
            if (AKind == TBackgroundList::blServers)
                ServersFound(AParams, ok, list, error);
            else
                DatabasesListed(AParams, ok, list, error);
        });
    });
}

// Completes FindServers on the main thread. The typed server is kept while the list behind it is
// replaced.
void TfrmDbConnection::ServersFound(const TDbConnectionParams& AParams, bool AOk, const QStringList& AList, const QString& AError)
{
    // Cleared before UpdateControls and before every return, so the search button comes back
    // whatever the outcome.
    FSearchingServers = false;
    UpdateControls();
    if (!AOk) {
        SetStatus(AError, true);
        return;
    }
    // The user may have switched the provider during the search; servers of the old type must not
    // land in the list of the new one.
    if (cbProvider->currentText().compare(AParams.Provider, Qt::CaseInsensitive) != 0) {
        SetStatus(Format(QStringLiteral("Wyszukiwanie serwerów (%s) zakończone, ale wybrano inny typ bazy."), AParams.Provider), false);
        return;
    }
    FUpdating = true;
    const QString server = cbServer->currentText();
    cbServer->clear();
    cbServer->addItems(AList);
    cbServer->setEditText(server);
    FUpdating = false;
    if (AList.isEmpty()) {
        SetStatus(Format(QStringLiteral("Nie znaleziono serwerów (%s) w sieci."), AParams.Provider), true);
        return;
    }
    SetStatus(Format(QStringLiteral("Znalezione serwery (%s): %d - wybierz z listy pola Serwer."), AParams.Provider, int(AList.size())), false);
    if (isVisible())
        cbServer->showPopup();
}

void TfrmDbConnection::DatabasesListed(const TDbConnectionParams& AParams, bool AOk, const QStringList& AList, const QString& AError)
{
    FLoadingDatabases = false;
    if (!AOk) {
        SetStatus(AError, true);
        return;
    }
    // The answer is used only if the provider and server it was asked for are still in the
    // editors. Names from one server would mislead under another.
    if (cbProvider->currentText().compare(AParams.Provider, Qt::CaseInsensitive) != 0
        || cbServer->currentText().trimmed().compare(AParams.Server, Qt::CaseInsensitive) != 0)
        return;
    FUpdating = true;
    const QString database = cbDatabase->currentText();
    cbDatabase->clear();
    cbDatabase->addItems(AList);
    cbDatabase->setEditText(database);
    FUpdating = false;
    if (AList.isEmpty()) {
        SetStatus(Format(QStringLiteral("Na serwerze %s nie ma baz danych dostępnych dla użytkownika."), AParams.Server), true);
        return;
    }
    SetStatus(Format(QStringLiteral("Bazy danych na serwerze %s: %d - wybierz z listy pola Baza danych."), AParams.Server, int(AList.size())), false);
    // The list opens by itself unless the user has the server list open at that moment, which it
    // would otherwise interrupt.
    if (isVisible() && !cbServer->view()->isVisible())
        cbDatabase->showPopup();
}

void TfrmDbConnection::InstallSqlServer()
{
    StoreEditors();
    if (FSelectedIndex < 0 || !ConnIsSqlServer(cbProvider->currentText())) {
        SetStatus(QStringLiteral("Wybierz połączenie z typem bazy SQL Server, aby zainstalować serwer."), true);
        return;
    }
    TDbConnectionParams params;
    QString message;
    const bool ok = InstallHook() ? InstallHook()(params, message) : TfrmSqlServerSetup::Execute(params, message);
    // Success fills the connection. A failure with no message leaves the status line as it was.
    if (ok)
        ApplyInstalledServer(params, message);
    else if (!message.isEmpty())
        SetStatus(message, true);
}

// Takes over the server and login of a finished installation. The name and database of the
// connection are kept, which is why the editors are stored first.
void TfrmDbConnection::ApplyInstalledServer(const TDbConnectionParams& AParams, const QString& AMessage)
{
    if (FSelectedIndex < 0)
        return;
    StoreEditors();
    TDbConnectionParams& p = FItems[FSelectedIndex];
    p.Provider = AParams.Provider;
    p.Server = AParams.Server;
    p.Port = AParams.Port;
    p.UserName = AParams.UserName;
    p.Password = AParams.Password;
    // The connection is to use the user name and password just received, so Windows authentication
    // is switched off.
    p.WindowsAuthentication = false;
    p.SpecificOptions = SqlServerConnectionOptions(p.SpecificOptions);
    // The item was changed directly, so it is shown without SelectConnection, whose StoreEditors
    // would put the old server back.
    ShowSelectedConnection();
    FillList();
    UpdateHeader();
    SetStatus(AMessage, false);
}

// The one source of the name for both the button's tooltip and CreateDatabase, so the tooltip
// names the database that will be created.
QString TfrmDbConnection::NewDatabaseName() const { return TDbMaintenance::DefaultDatabaseName(QString()); }

// Brings the user to the field at fault. The first tab is raised because the main fields are on
// it, and the message comes last because SelectConnection may write a status of its own.
void TfrmDbConnection::FocusField(int AIndex, QWidget* AField, const QString& AMessage)
{
    SelectConnection(AIndex);
    if (auto* tabs = FTabs->findChild<QTabWidget*>())
        tabs->setCurrentIndex(0);
    FocusControl(AField);
    SetStatus(AMessage, true);
}

// Creates the file named in the connection for SQLite, or the program's database on the chosen
// server for SQL Server. In the second case the name comes from NewDatabaseName and replaces
// whatever the database field held.
bool TfrmDbConnection::CreateDatabase()
{
    StoreEditors();
    if (FSelectedIndex >= 0 && ConnIsSqlite(cbProvider->currentText())) {
        const QString file = FItems.at(FSelectedIndex).Database;
        QString error;
        if (file.isEmpty()) {
            FocusField(FSelectedIndex, cbDatabase, QStringLiteral("Podaj plik bazy danych SQLite."));
            return false;
        }
        ConnWaitCursor wait;
        if (!TdmDatabase::CreateSQLiteDatabase(file, error)) {
            SetStatus(error, true);
            return false;
        }
        SetStatus(Format(QStringLiteral("Utworzono plik bazy danych %s. Tabele program utworzy przy pierwszym połączeniu."), file), false);
        return true;
    }
    if (FSelectedIndex < 0 || !ConnIsSqlServer(cbProvider->currentText())) {
        SetStatus(QStringLiteral("Wybierz połączenie z typem bazy SQL Server, aby utworzyć bazę danych."), true);
        return false;
    }
    // A copy, because StoreEditors below changes the item while the status messages still need the
    // server.
    const TDbConnectionParams params = FItems.at(FSelectedIndex);
    if (params.Server.isEmpty()) {
        SetStatus(QStringLiteral("Podaj serwer, na którym ma powstać baza danych."), true);
        return false;
    }
    const QString name = NewDatabaseName();
    QString error;
    if (!TDbMaintenance::ValidateDatabaseName(name, error)) {
        FocusField(FSelectedIndex, cbDatabase, error);
        return false;
    }
    SetStatus(Format(QStringLiteral("Tworzenie bazy %s na serwerze %s..."), name, params.Server), false);
    ConnWaitCursor wait;
    bool exists = false;
    // Relies on the order of evaluation: a failed check stops here with its error, an existing
    // database skips creation, and only a confirmed absence leads to CreateDatabase.
    if (!TDbMaintenance::DatabaseExists(params, name, exists, error) || (!exists && !TDbMaintenance::CreateDatabase(params, name, error))) {
        SetStatus(error, true);
        return false;
    }
    FUpdating = true;
    cbDatabase->clear();
    cbDatabase->setEditText(name);
    FUpdating = false;
    // Has to follow the reset of FUpdating, since StoreEditors does nothing while the flag is set
    // and the new name would not reach the connection.
    StoreEditors();
    if (exists)
        SetStatus(Format(QStringLiteral("Baza %s już istnieje na serwerze %s - wybrano ją w połączeniu."), name, params.Server), false);
    else
        SetStatus(Format(QStringLiteral("Utworzono bazę %s (sortowanie %s). Tabele program utworzy przy pierwszym połączeniu."), name, QStringLiteral("Polish_CI_AS")), false);
    return true;
}

// Tries the connection with the current edits, saved or not. On failure it looks for a cause the
// user can act on, a missing database or file, before falling back to the raw error.
bool TfrmDbConnection::TestConnection()
{
    StoreEditors();
    if (FSelectedIndex < 0) {
        SetStatus(QStringLiteral("Wybierz połączenie do sprawdzenia."), true);
        return false;
    }
    const TDbConnectionParams params = FItems.at(FSelectedIndex);
    if (params.Provider.isEmpty()) {
        FocusField(FSelectedIndex, cbProvider, QStringLiteral("Wybierz typ bazy danych."));
        return false;
    }
    SetStatus(QStringLiteral("Łączenie..."), false);
    ConnWaitCursor wait;
    QString lastError;
    bool connected;
    {
        // The module lives in its own block, so it is gone before the checks below open
        // connections of their own. The error text is read before Disconnect, which might change
        // it.
        TdmDatabase module;
        connected = module.Connect(params);
        lastError = module.LastError();
        module.Disconnect();
    }
    if (connected) {
        SetStatus(Format(QStringLiteral("Połączenie \"%s\" działa poprawnie."), params.Name), false);
        return true;
    }
    if (ConnIsSqlServer(params.Provider) && !params.Server.isEmpty() && !params.Database.isEmpty()) {
        bool exists = true;
        QString error;
        // A database is reported missing only when the server answered the check. If the check
        // itself fails, the original connection error is shown instead.
        if (TDbMaintenance::DatabaseExists(params, params.Database, exists, error) && !exists) {
            SetStatus(Format(QStringLiteral("Baza %s nie istnieje na serwerze %s - kliknij „Utwórz bazę”, aby ją założyć."), params.Database, params.Server), true);
            return false;
        }
    }
    const QString missing = TdmDatabase::MissingDatabaseFileMessage(params);
    if (!missing.isEmpty()) {
        SetStatus(ConnCreateFileAdvice(missing), true);
        return false;
    }
    SetStatus(QStringLiteral("Nie udało się połączyć: ") + lastError, true);
    return false;
}

// Stops at the first problem and selects the connection concerned, so the user fixes one at a
// time. An empty list passes and can be saved.
bool TfrmDbConnection::ValidateConnections()
{
    StoreEditors();
    for (int i = 0; i < FItems.size(); ++i) {
        const TDbConnectionParams& p = FItems.at(i);
        if (p.Name.isEmpty()) {
            FocusField(i, edName, Format(QStringLiteral("Połączenie nr %d: podaj nazwę."), i + 1));
            return false;
        }
        if (p.Name.contains(QLatin1Char('[')) || p.Name.contains(QLatin1Char(']'))) {
            FocusField(i, edName, Format(QStringLiteral("Nazwa \"%s\" nie może zawierać znaków [ ]."), p.Name));
            return false;
        }
        // Each name is compared with the earlier ones only, so the later of two equal names is the
        // one to correct: if items 1 and 3 match, item 3 gets the focus.
        for (int j = 0; j < i; ++j)
            if (ConnSameText(FItems.at(j).Name, p.Name)) {
                FocusField(i, edName, Format(QStringLiteral("Nazwa \"%s\" jest użyta więcej niż raz."), p.Name));
                return false;
            }
        if (p.Provider.isEmpty()) {
            FocusField(i, cbProvider, Format(QStringLiteral("Połączenie \"%s\": wybierz typ bazy danych."), p.Name));
            return false;
        }
    }
    return true;
}

// Validates, keeps a copy of an unreadable file, then writes. The order matters: nothing on disk
// changes until the list is valid and the old content has been kept.
bool TfrmDbConnection::Save()
{
    if (FFileName.isEmpty()) {
        SetStatus(QStringLiteral("Nie wskazano pliku połączeń."), true);
        return false;
    }
    if (!ValidateConnections())
        return false;
    QString kept;
    if (FFileUnreadable && !KeepUnreadableFile(kept))
        return false;
    try {
        TDbConnectionConfig config;
        for (const TDbConnectionParams& p : FItems)
            config.AddOrUpdate(p);
        // Stored by name, which ValidateConnections has just made sure is filled in and unique; an
        // empty string stands for no default.
        config.SetDefaultName(FDefaultIndex >= 0 && FDefaultIndex < FItems.size() ? FItems.at(FDefaultIndex).Name : QString());
        config.SaveToFile(FFileName);
    } catch (const Exception& e) {
        SetStatus(QStringLiteral("Nie można zapisać pliku połączeń: ") + e.Message(), true);
        return false;
    }
    // Cleared only after the write succeeded. The file is now one this window wrote, so later
    // saves make no further copy.
    FFileUnreadable = false;
    QString status = Format(QStringLiteral("Zapisano połączenia: %d."), int(FItems.size()));
    if (!kept.isEmpty())
        status += Format(QStringLiteral(" Poprzedni plik, którego nie można było odczytać, zachowano jako „%s”."), kept);
    SetStatus(status, false);
    return true;
}

// A file this window could not read (another installation key, damage) may still be wanted: a copy beside it
// is kept before the new list replaces it.
bool TfrmDbConnection::KeepUnreadableFile(QString& ACopy)
{
    ACopy.clear();
    // With no file there is nothing to lose: Save may go on, and the empty ACopy leaves the extra
    // sentence out of its status.
    if (!QFileInfo(FFileName).isFile())
        return true;
    const QString base = FFileName + QStringLiteral(".nieczytelny-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A name already in use gets a number: base, then base-2, up to base-99. This covers several
    // copies made within the same second.
    for (int n = 1; n < 100; ++n) {
        const QString name = n == 1 ? base : Format(QStringLiteral("%s-%d"), base, n);
        if (QFileInfo::exists(name))
            continue;
        if (CopyFilePrivateNoOverwrite(FFileName, name)) {
            ACopy = name;
            return true;
        }
        // Tells the two kinds of failure apart. If the name exists now, something else took it
        // after the check and the next number is tried; if not, the copy itself failed and another
        // name would not help.
        if (!QFileInfo::exists(name))
            break;
    }
    SetStatus(Format(QStringLiteral("Nie można zachować kopii pliku połączeń \"%s\", którego nie można odczytać - plik nie został zastąpiony."), FFileName), true);
    return false;
}

// Applies the chosen window size at once, without waiting for Save.
void TfrmDbConnection::ScaleChanged()
{
    if (FLoadingScale || cbScale->currentIndex() < 0)
        return;
    // Matched to the combo box by position, so index 1 means 125. The entries from FillScaleList
    // must keep this order, and an index past the table is ignored below.
    static const int percents[] = {100, 125, 150};
    const int index = cbScale->currentIndex();
    if (index >= 3)
        return;
    try {
        SetAppScale(percents[index], true);
        // Names the scale now in effect rather than the entry picked.
        SetStatus(Format(QStringLiteral("Wielkość okien: %s."), ScaleCaption(CurrentScale())), false);
    } catch (const Exception& e) {
        SetStatus(QStringLiteral("Nie udało się zapisać wielkości okien: ") + e.Message(), true);
    }
}

// Lets the user pick a database file, starting from the path already in the field.
void TfrmDbConnection::BrowseDatabase()
{
    const QString current = cbDatabase->currentText();
    QString chosen;
    if (BrowseHook())
        chosen = BrowseHook()(current);
    else
        chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Wybierz plik bazy danych"), current,
                                              QStringLiteral("Pliki baz danych (*.sdf *.db *.db3 *.sqlite *.fdb *.gdb *.ib *.mdb *.accdb *.dbf);;Wszystkie pliki (*)"),
                                              nullptr, QFileDialog::DontConfirmOverwrite);
    // An empty result means the choice was cancelled and leaves the field alone. FUpdating is not
    // set here, so the new text passes through EditorChange and is stored in the connection.
    if (!chosen.isEmpty())
        cbDatabase->setEditText(chosen);
}
