// The shell's windows in the frame's window checks (fit at every scale, focus chain).

#include "db/testing/TestDatabase.h"
#include "db/uProgramParameters.h"
#include "shell/uProgramSettingsForm.h"
#include "shell/uVerbilMainForm.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// Parameters works on the connection of Db, so Db must stay declared first.
struct TShellWindowsCatalogBase {
    TTestDatabase Db;
    TProgramParameters Parameters{&Db.Connection()};
};

} // namespace

// The options carry a bare pointer into base. The sample therefore takes base along with the form,
// which keeps the database and parameters alive while the window is being checked.
ARDENO_APP_WINDOW(ProgramSettingsForm, [] {
    auto base = std::make_shared<TShellWindowsCatalogBase>();
    TProgramSettingsOptions options;
    options.Parameters = &base->Parameters;
    options.ConnectionParams.Provider = QStringLiteral("SQLite");
    options.ConnectionParams.Database = base->Db.FileName();
    options.CanEditBackup = true;
    auto form = std::make_unique<TfrmProgramSettings>();
    form->Initialize(options);
    return AppWindowSample(std::move(form), base);
});
// Shown without Initialize, so the checks see the window with no session.
ARDENO_APP_WINDOW(MainForm, [] { return AppWindowSample(std::make_unique<TfrmVerbilMain>()); });
