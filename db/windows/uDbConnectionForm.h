#pragma once
// The window that edits the connection file: the named database connections and the default one.
// Nothing reaches the file until "Zapisz". Server search and database listing run on worker threads.

#include "db/uDbConnectionConfig.h"
#include "db/windows/uDbFormWork.h"
#include "ui/uAppCodeForm.h"

#include <QComboBox>
#include <atomic>
#include <memory>

class QPlainTextEdit;
class QSpinBox;

class IServerSearchToken {
public:
    virtual ~IServerSearchToken() = default;
    virtual bool IsCancelled() const = 0;
    virtual void Cancel() = 0;
};

class TServerSearchToken : public IServerSearchToken {
public:
    bool IsCancelled() const override { return FCancelled; }
    void Cancel() override { FCancelled = true; }

private:
    std::atomic<bool> FCancelled{false};
};

enum class TBackgroundList { blServers, blDatabases };

// An editable list that says when its list is about to open.
class TConnectionComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnInitPopup;
    void showPopup() override
    {
        if (OnInitPopup)
            OnInitPopup();
        QComboBox::showPopup();
    }
};

class TfrmDbConnection : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmDbConnection(QWidget* AOwner = nullptr);
    ~TfrmDbConnection() override;

    // Loads the file, proposes a connection when it has none, shows the window; True after a save.
    static bool Execute(const QString& AFileName);

    void LoadFromFile(const QString& AFileName);
    void SelectConnection(int AIndex);
    void AddConnection();
    void AddSuggestedConnection();
    void DeleteConnection();
    void SetDefaultConnection();
    bool Save();
    bool TestConnection();
    void FindServers();
    void LoadDatabases();
    void InstallSqlServer();
    void ApplyInstalledServer(const TDbConnectionParams& AParams, const QString& AMessage);
    QString NewDatabaseName() const;
    bool CreateDatabase();
    QString NewConnectionProvider() const;
    QString UniqueConnectionName(const QString& ABase) const;
    bool ValidateConnections();

    const QList<TDbConnectionParams>& Connections() const { return FItems; }
    bool IsSearchingServers() const { return FSearchingServers; }
    bool IsLoadingDatabases() const { return FLoadingDatabases; }
    const QString& FileName() const { return FFileName; }
    int ConnectionCount() const { return int(FItems.size()); }
    int SelectedIndex() const { return FSelectedIndex; }
    int DefaultIndex() const { return FDefaultIndex; }
    void SetStatus(const QString& AText, bool AIsError);
    void ApplyTheme() override;

    // The setup window, replaceable by tests: True with the server's record and a message.
    using TInstallFunc = std::function<bool(TDbConnectionParams& AParams, QString& AMessage)>;
    static TInstallFunc& InstallHook();
    // The open dialog of the browse button, replaceable by tests.
    using TBrowseFunc = std::function<QString(const QString& ACurrent)>;
    static TBrowseFunc& BrowseHook();

    QLabel* lblFile = nullptr;
    QLabel* lblDefault = nullptr;
    TGridTableView* tvConnections = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnSetDefault = nullptr;
    TLayoutGroup* FTabs = nullptr;
    QLineEdit* edName = nullptr;
    QComboBox* cbProvider = nullptr;
    TConnectionComboBox* cbServer = nullptr;
    QPushButton* btnFindServers = nullptr;
    QPushButton* btnInstallServer = nullptr;
    QSpinBox* sePort = nullptr;
    TConnectionComboBox* cbDatabase = nullptr;
    QPushButton* btnBrowseDatabase = nullptr;
    QPushButton* btnCreateDatabase = nullptr;
    QCheckBox* cbWindowsAuth = nullptr;
    QLineEdit* edUser = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* cbShowPassword = nullptr;
    QPlainTextEdit* mmOptions = nullptr;
    QPushButton* btnTest = nullptr;
    QComboBox* cbScale = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void StoreEditors();
    void ShowSelectedConnection();
    void FillList();
    void UpdateHeader();
    void UpdateControls();
    void EditorChange(QObject* ASender);
    void ServerValueChanged();
    void DatabaseInitPopup();
    void ShowProviderAvailability();
    void ShowDatabaseFileState();
    bool KeepUnreadableFile(QString& ACopy);
    void StartBackgroundList(TBackgroundList AKind, const TDbConnectionParams& AParams);
    void ServersFound(const TDbConnectionParams& AParams, bool AOk, const QStringList& AList, const QString& AError);
    void DatabasesListed(const TDbConnectionParams& AParams, bool AOk, const QStringList& AList, const QString& AError);
    void FocusField(int AIndex, QWidget* AField, const QString& AMessage);
    void ScaleChanged();
    void BrowseDatabase();

    QString FFileName;
    QList<TDbConnectionParams> FItems;
    int FDefaultIndex = -1;
    int FSelectedIndex = -1;
    bool FUpdating = false;
    bool FListUpdating = false;
    bool FStatusIsError = false;
    std::shared_ptr<IServerSearchToken> FSearchToken;
    bool FSearchingServers = false;
    bool FLoadingDatabases = false;
    bool FLoadingScale = false;
    QString FLastServer;
    bool FFileUnreadable = false; // the file exists but could not be read: kept as a copy before it is replaced
};
