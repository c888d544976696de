#pragma once
// Pages a module adds to "Parametry programu". The module registers its page once, as windows register with
// the documents hub; the window makes the page anew at each opening, shows it beside the program-wide pages
// and has an administrator's changes checked and saved with the rest.

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QWidget;
class TAppCodeForm;
class TLayoutGroup;
class TProgramParameters;
struct TVerbilSession;

struct TProgramSettingsPageContext {
    TAppCodeForm* Form = nullptr;            // the window: its helpers build the page's controls
    TProgramParameters* Parameters = nullptr;
    TVerbilSession* Session = nullptr;       // nullptr when the window opens without a session
    // The window's status line (a Polish text, an error or not).
    std::function<void(const QString&, bool)> SetStatus;
};

class TProgramSettingsPage {
public:
    virtual ~TProgramSettingsPage() = default;
    // Builds the page's controls on APage with the window's helpers.
    virtual void Build(TLayoutGroup* APage) = 0;
    // Shows what is stored; a Polish message for what could not be read (empty when all was read).
    virtual QString Load() = 0;
    // False with a Polish message and the field to focus when a typed value cannot be saved.
    virtual bool Check(QString& AMessage, QWidget*& AField) = 0;
    // Saves the typed values (only an administrator's window saves); a failure raises.
    virtual void Save() = 0;
    // Hint labels that take the theme's colour of hints.
    virtual QList<QLabel*> Hints() const { return {}; }
};

using TProgramSettingsPageMaker = std::function<std::unique_ptr<TProgramSettingsPage>(const TProgramSettingsPageContext&)>;

struct TProgramSettingsPageEntry {
    QString Caption;
    TProgramSettingsPageMaker Make;
};

// The window keeps the context alive as long as the page and fills in its parameters and session when it is
// given them, after the page was built.
// A page of the caption given replaces one registered before under that caption.
void RegisterProgramSettingsPage(const QString& ACaption, TProgramSettingsPageMaker AMake);
void UnregisterProgramSettingsPage(const QString& ACaption);
const std::vector<TProgramSettingsPageEntry>& ProgramSettingsPages();
