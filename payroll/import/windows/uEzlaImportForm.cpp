/*
 * Turns e-ZLA sick-leave certificates into planned absence changes, lets the user tick them and
 * saves the ticked ones. They come from a file or from the ZUS report service; both ways end in
 * LoadDocuments, where TEzlaImport plans the rows. From then on FRows is the shared state: ticking
 * changes it, WriteRow copies it to the grid, UpdateControls derives the buttons and the summary
 * from it, and ApplySelected hands it over for saving. File reading and the network exchange run
 * under a progress window that can stop them, and an encrypted archive brings up the password
 * window and is tried again. The last function connects this window and the general payroll import
 * to the windows that open them.
 */
#include "payroll/import/windows/uEzlaImportForm.h"

#include "payroll/import/windows/uPayrollImportForm.h"
#include "payroll/windows/uEmploymentContractsForm.h"

#include "payroll/import/uEzlaFiles.h"
#include "payroll/import/uImportXml.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/windows/uAbsencesForm.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// The order has to match the order in which the constructor adds the grid columns. ecId has no
// such call there: it is the grid's own first column and holds the row's index in FRows plus one.
enum TEzlaColumn { ecId, ecSelected, ecPerson, ecPesel, ecNumber, ecFrom, ecTo, ecKind, ecAction, ecStatus, ecNotes, ecFile };

const QString kEzlaImportTitle = QStringLiteral("Import zwolnień e-ZLA z ZUS");

// Space without modifiers ticks the focused row; the grid never sees that key.
class TEzlaSpaceFilter : public QObject {
public:
    // The parent owns the filter, so whoever installs it need not delete it. The action may use
    // the parent, since the filter dies with it.
    TEzlaSpaceFilter(QObject* AParent, std::function<void()> AAction) : QObject(AParent), FAction(std::move(AAction)) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // Qt sends ShortcutOverride ahead of the key press to ask whether a widget wants the key.
        // Accepting it keeps Space from firing a shortcut; the action runs on KeyPress alone, or
        // one press would tick the row and untick it again.
        if (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            // Space with Ctrl, Shift or Alt is left to the grid.
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                if (AEvent->type() == QEvent::KeyPress)
                    FAction();
                AEvent->accept();
                return true;
            }
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<void()> FAction;
};

// A person without a PESEL is shown by the passport number.
QString EzlaCellPesel(const TEzlaDocument& ADocument) { return ADocument.Pesel.isEmpty() ? ADocument.Passport : ADocument.Pesel; }

// A result on a row that is not done is a failed save. With the result "X" and the message "Y" the
// cell reads "BŁĄD ZAPISU: X (Y)"; a saved or untried row shows the message alone.
QString EzlaCellNotes(const TEzlaImportRow& ARow)
{
    if (ARow.Done || ARow.Result.isEmpty())
        return ARow.Message;
    QString text = QStringLiteral("BŁĄD ZAPISU: ") + ARow.Result;
    if (!ARow.Message.isEmpty())
        text += QStringLiteral(" (") + ARow.Message + QStringLiteral(")");
    return text;
}

} // namespace

TfrmEzlaPassword::TfrmEzlaPassword(QWidget* AOwner, const QString& AFileName, const QString& AMessage)
    : TAppCodeForm(AOwner, QStringLiteral("Hasło do archiwum ZIP"), ImportShortName(AFileName))
{
    resize(520, height());
    QLabel* message = AddLabel(Body(), AMessage, true);
    message->setWordWrap(true);
    FPassword = AddText(Body(), QStringLiteral("Hasło:"), 100, 260);
    FPassword->setEchoMode(QLineEdit::Password);
    QLabel* info = AddLabel(Body(),
                            QStringLiteral("Raport e-ZLA dla płatnika: hasło szyfrowania pliku ZIP ustalone w eZUS przy konfiguracji raportu "
                                           "(nie hasło logowania do eZUS)."),
                            true);
    info->setWordWrap(true);
    // As the default button it takes Enter, so the password can be typed and confirmed without the
    // mouse.
    AddFooterButton(QStringLiteral("OK"), TAppIcon::aiOk, nullptr, mrOk)->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
}

// An empty password counts as giving up, just like Cancel. APassword is written only on success,
// so a caller's earlier value survives a false result.
bool TfrmEzlaPassword::Execute(const QString& AFileName, const QString& AMessage, QString& APassword)
{
    TfrmEzlaPassword form(nullptr, AFileName, AMessage);
    if (form.exec() != mrOk || form.FPassword->text().isEmpty())
        return false;
    APassword = form.FPassword->text();
    return true;
}

QWidget* TfrmEzlaPassword::InitialFocus() { return FPassword; }

// The repository is a plain pointer that the window does not own, so it has to live longer than
// the window.
TfrmEzlaImport::TfrmEzlaImport(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                               TDateTime AToday)
    : TAppCodeForm(AOwner, kEzlaImportTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess)
{
    // Checked before the import object below is given the pointer, so a missing repository fails
    // here and not later during a plan.
    if (!FRepository)
        throw EArgumentNilException(QStringLiteral("Import e-ZLA wymaga repozytorium kadr i płac."));
    resize(1200, 620);
    // The right is read once; every change of a tick, the download and the saving test this flag.
    FCanEdit = FAccess.CanEditEmployment();
    // Zero means the computer's current date, and a given moment loses its time of day, because
    // the day is compared with whole dates further on.
    FToday = AToday != 0 ? DateOf(AToday) : Date();
    FImport = std::make_unique<TEzlaImport>(FRepository, FCompany);
    // The file dialog and the password question are replaceable functions. Their defaults are set
    // here, so a caller can put others in their place once the window is built.
    OpenFileFunc = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Plik e-ZLA z eZUS"), QString(),
                                            QStringLiteral("Pliki e-ZLA z eZUS (*.zip *.xml *.csv);;Wszystkie pliki (*)"));
    };
    AskPassword = [](const QString& AFileName, const QString& AMessage, QString& APassword) {
        return TfrmEzlaPassword::Execute(AFileName, AMessage, APassword);
    };

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    FSourceTabs = qobject_cast<QTabWidget*>(tabs->Content());
    TLayoutGroup* file = AddGroup(tabs, QStringLiteral("Plik z eZUS"));
    TLayoutGroup* fileRow = AddPanel(file, TLayoutDirection::Horizontal);
    AddButton(fileRow, QStringLiteral("Wybierz plik..."), TAppIcon::aiFolder, [this] { OpenFile(); });
    FFileLabel = AddLabel(fileRow, QStringLiteral("Nie wybrano pliku."));
    FFileLabel->setObjectName(QStringLiteral("lblFile"));
    AddLabel(file,
             QStringLiteral("eZUS (PUE ZUS) - płatnik, e-ZLA: zaznacz zaświadczenia i pobierz XML (jedno albo ZIP) albo CSV; raport e-ZLA dla "
                            "płatnika - plik ZIP zaszyfrowany hasłem ustalonym w eZUS."),
             true)
        ->setWordWrap(true);

    TLayoutGroup* service = AddGroup(tabs, QStringLiteral("Pobierz z ZUS (raport e-ZLA)"));
    FServiceTab = service;
    TLayoutGroup* account = AddPanel(service, TLayoutDirection::Horizontal);
    FServiceLogin = AddText(account, QStringLiteral("Adres e-mail z harmonogramu raportu:"), 100, 220);
    FServicePassword = AddText(account, QStringLiteral("Hasło do usługi:"), 100, 140);
    FServicePassword->setEchoMode(QLineEdit::Password);
    FServiceZipPassword = AddText(account, QStringLiteral("Hasło szyfrowania ZIP (puste - jak do usługi):"), 100, 140);
    FServiceZipPassword->setEchoMode(QLineEdit::Password);
    TLayoutGroup* range = AddPanel(service, TLayoutDirection::Horizontal);
    FServiceFrom = AddDate(range, QStringLiteral("Raporty od dnia (najwyżej 30 dni wstecz):"));
    FRemember = AddCheck(range, QStringLiteral("Zapamiętaj na tym komputerze"));
    FDownloadButton = AddButton(range, QStringLiteral("Pobierz z ZUS"), TAppIcon::aiDownload, [this] { DownloadFromZus(); });
    // Enter on the focused button downloads, as a keyboard user expects.
    FDownloadButton->setAutoDefault(true);
    AddLabel(service,
             QStringLiteral("W eZUS: płatnik, e-ZLA, raporty - ustaw harmonogram raportu (adres e-mail, hasło do usługi i hasło szyfrowania "
                            "pliku ZIP). ZUS generuje raporty w nocy; program pobiera je bez logowania do eZUS. Hasła zapamiętane są tylko "
                            "na tym komputerze dla tego konta Windows (zaszyfrowane)."),
             true)
        ->setWordWrap(true);

    TEzlaServiceSettings stored;
    // The settings are kept per company, by its NIP. When none are found the fields stay empty and
    // the box stays unticked.
    if (LoadEzlaServiceSettings(FCompany.Nip, stored)) {
        FServiceLogin->setText(stored.Login);
        FServicePassword->setText(stored.Password);
        FServiceZipPassword->setText(stored.ZipPassword);
        FRemember->setChecked(true);
    }
    // Starts at the later of the earliest day the service allows and the last download. If the
    // earliest day is 18 February, a last download on 10 March gives 10 March, and one on 1
    // January gives 18 February. Starting on the day of the last download itself may fetch a
    // report twice, which is harmless as a certificate already read is not read again.
    FServiceFrom->SetDate(ToQDate(std::max(TEzlaService::EarliestFrom(FToday), stored.LastDownload)));

    AddLabel(Body(),
             QStringLiteral("Pracownik - po numerze PESEL. Zaświadczenie wczytane wcześniej nie wczytuje się drugi raz (seria i numer); ZLA/K "
                            "(kontrola ZUS) skraca zwolnienie; zaświadczenie anulowane - usunięcie do zaznaczenia."),
             true)
        ->setWordWrap(true);
    TLayoutGroup* ticks = AddPanel(Body(), TLayoutDirection::Horizontal);
    FToggleButton = AddButton(ticks, QStringLiteral("Zaznacz / odznacz"), TAppIcon::aiOk, [this] { ToggleFocused(); });
    FSelectAllButton = AddButton(ticks, QStringLiteral("Zaznacz wszystkie"), TAppIcon::aiOkAll, [this] { SelectAll(true); });
    FSelectNoneButton = AddButton(ticks, QStringLiteral("Odznacz wszystkie"), TAppIcon::aiNo, [this] { SelectAll(false); });

    FView = AddRecordListGrid(this, Body(), 320);
    AddGridColumn(FView, QStringLiteral("Wczytać"), TGridValueType::Boolean, 60)->SetEditorKind(TGridEditorKind::CheckBox);
    AddGridColumn(FView, QStringLiteral("Pracownik"), TGridValueType::String, 170);
    AddGridColumn(FView, QStringLiteral("PESEL"), TGridValueType::String, 95);
    AddGridColumn(FView, QStringLiteral("Zaświadczenie"), TGridValueType::String, 95);
    AddGridDateColumn(FView, QStringLiteral("Od"), 85);
    AddGridDateColumn(FView, QStringLiteral("Do"), 85);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 190);
    AddGridColumn(FView, QStringLiteral("Działanie"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Status w ZUS"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Uwagi i wynik"), TGridValueType::String, 360);
    AddGridColumn(FView, QStringLiteral("Plik"), TGridValueType::String, 140);
    // Whether the toggle button works depends on the focused row, so each move of the focus brings
    // the buttons up to date.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateControls(); };
    BindGridActions(FView, {[this] { ToggleFocused(); }, nullptr, nullptr});
    // Installed on the inner table, because that is the widget that receives the keys.
    FView->Table()->installEventFilter(new TEzlaSpaceFilter(this, [this] { ToggleFocused(); }));

    FSummary = AddSummaryLabel(Body());
    FApplyButton = AddFooterButton(QStringLiteral("Wczytaj zaznaczone"), TAppIcon::aiSave, [this] { ApplySelected(); });
    // The window closes with mrOk only if at least one absence was saved while it was open,
    // whatever is still ticked.
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { done(FSavedCount > 0 ? mrOk : mrCancel); });

    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zapis nieobecności wymaga prawa zmian w kadrach (pracownicy i umowy o pracę)."));
    // With no rows yet, this still sets the buttons and puts the hint into the summary.
    RefreshGrid();
}

// Defined here and not in the header because the unique_ptr in FImport needs the full TEzlaImport
// type to delete it.
TfrmEzlaImport::~TfrmEzlaImport() = default;

// The answer comes from the number of saved rows and not from the code exec returns, so it holds
// however the window was closed.
bool TfrmEzlaImport::Execute(TPayrollRepository& ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess)
{
    TfrmEzlaImport form(nullptr, &ARepository, ACompany, AAccess);
    form.exec();
    return form.SavedCount() > 0;
}

// An empty name means the dialog was cancelled; the loaded rows and the status line then stay as
// they are.
bool TfrmEzlaImport::OpenFile()
{
    const QString name = OpenFileFunc ? OpenFileFunc() : QString();
    return !name.isEmpty() && LoadFile(name);
}

// First tries without a password. A password error asks the user and goes round the loop again,
// other e-ZLA errors end it, and only a complete read leaves it. True means the file was read; a
// plan that fails afterwards is reported in the status line.
bool TfrmEzlaImport::LoadFile(const QString& AFileName)
{
    QString password;
    TEzlaDocuments documents;
    for (;;) {
        try {
            // Read on a worker with "Przerwij": an archive of a few hundred bytes may unpack to megabytes.
            bool cancelled = false;
            const TEzlaReadFileFunc read = ReadFileFunc ? ReadFileFunc : TEzlaReadFileFunc(&ReadEzlaFile);
            // The task fills documents and cancelled by reference, and both are used right after
            // this call, so Run has to come back only when the task is finished.
            TAppBackgroundWork::Run(
                kEzlaImportTitle,
                [&](const TAppWorkProgress&) {
                    documents = read(AFileName, password);
                    // Asked on the worker at the end of the read. A reader that stops early just
                    // returns, and without this flag its partial list would pass for the whole
                    // file.
                    cancelled = WorkCancelRequested();
                },
                Format(QStringLiteral("Wczytywanie pliku %s..."), ImportShortName(AFileName)), QString(), true);
            if (cancelled) {
                SetStatus(Format(QStringLiteral("Przerwano wczytywanie pliku %s."), ImportShortName(AFileName)), true);
                return false;
            }
            break;
        } catch (const EEzlaPasswordError& e) {
            QString typed;
            // Each password error asks again, showing that error's text, until the archive opens
            // or the user gives up.
            if (!AskPassword || !AskPassword(AFileName, e.Message(), typed)) {
                SetStatus(QStringLiteral("Nie wczytano pliku - archiwum jest zaszyfrowane, nie podano hasła."), true);
                return false;
            }
            password = typed;
        } catch (const EEzlaError& e) {
            SetStatus(e.Message(), true);
            return false;
        }
    }
    // Reached only after a full read, so a stopped or failed one keeps the earlier file name and
    // rows.
    FFileName = AFileName;
    LoadDocuments(documents, ImportShortName(AFileName));
    return true;
}

// Common end of both sources. The plan goes into a local list first, so if planning fails the
// previous rows and the grid remain and only the status line changes.
void TfrmEzlaImport::LoadDocuments(const TEzlaDocuments& ADocuments, const QString& ASource)
{
    TEzlaImportRows rows;
    try {
        rows = FImport->Plan(ADocuments);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return;
    }
    FRows = rows;
    // The plan may arrive with rows ticked already. A user who can only look gets them unticked,
    // so the summary does not count rows as chosen for saving.
    if (!FCanEdit)
        for (TEzlaImportRow& row : FRows)
            row.Selected = false;
    FFileLabel->setText(ASource);
    RefreshGrid();
    SetStatus(FRows.isEmpty() ? Format(QStringLiteral("Brak zaświadczeń e-ZLA (%s)."), ASource) : SummaryText());
}

// Only the login is trimmed, since a space can be part of a password. The last download day is not
// read here; DownloadFromZus sets it after a success.
TEzlaServiceSettings TfrmEzlaImport::ServiceSettings() const
{
    TEzlaServiceSettings s;
    s.Login = FServiceLogin->text().trimmed();
    s.Password = FServicePassword->text();
    s.ZipPassword = FServiceZipPassword->text();
    return s;
}

// Checks the start day, fetches the reports, unpacks them, updates the remembered settings and
// then plans the rows like a file. A failure in any step before the settings leaves both the
// stored settings and the current rows untouched.
bool TfrmEzlaImport::DownloadFromZus()
{
    if (!FCanEdit)
        return false;
    TEzlaServiceSettings settings = ServiceSettings();
    // An empty date becomes 0, which is earlier than any permitted day, so the check below refuses
    // it without a separate test.
    const TDateTime from = FServiceFrom->IsEmpty() ? 0 : DateTimeFromQDate(FServiceFrom->Date());
    const TDateTime earliest = TEzlaService::EarliestFrom(FToday);
    if (from < earliest) {
        SetStatus(Format(QStringLiteral("Raporty od dnia - najwyżej %d dni wstecz (od %s)."), EzlaServiceDaysBack, DateToStr(earliest)), true);
        return false;
    }
    TEzlaServiceResult result;
    {
        // The inner block ends the network scope before the password question or the plan begins.
        const TEzlaService service(ServiceTransport);
        // The exchange runs on a worker with "Przerwij"; reading, planning and saving stay here.
        TAppNetworkScope network(QStringLiteral("Raporty e-ZLA z ZUS"), QStringLiteral("Pobieranie raportów e-ZLA z ZUS..."), FCompany.ShortName);
        try {
            result = service.Download(settings, FCompany.Nip, from);
        } catch (const ENetCancelled&) {
            SetStatus(QStringLiteral("Przerwano pobieranie raportów e-ZLA."), true);
            return false;
        } catch (const EEzlaError& e) {
            // A stop by the user can also surface as an ordinary e-ZLA error. The scope knows
            // whether it was cancelled, so the user reads about the stop and not about a failure.
            SetStatus(network.Cancelled() ? QStringLiteral("Przerwano pobieranie raportów e-ZLA.") : e.Message(), true);
            return false;
        }
    }
    // Here the exchange itself worked, but the service answered with a code other than success,
    // which is turned into a message.
    if (!result.IsSuccess()) {
        SetStatus(TEzlaService::CodeMessage(result), true);
        return false;
    }
    QString zipPassword = settings.EffectiveZipPassword();
    TEzlaDocuments documents;
    // Only the unpacking is repeated for a new password. The downloaded result stays in memory, so
    // ZUS is not asked again.
    for (;;) {
        try {
            documents = TEzlaService::Documents(result, zipPassword);
            break;
        } catch (const EEzlaPasswordError& e) {
            QString typed;
            if (!AskPassword || !AskPassword(QStringLiteral("raport e-ZLA.zip"), e.Message(), typed)) {
                SetStatus(QStringLiteral("Nie odczytano raportów e-ZLA - nie podano hasła szyfrowania pliku ZIP z eZUS."), true);
                return false;
            }
            // The typed password also goes into the settings, so that the one that opened the
            // archive is the one remembered.
            settings.ZipPassword = typed;
            zipPassword = typed;
        } catch (const EEzlaError& e) {
            SetStatus(e.Message(), true);
            return false;
        }
    }
    // The field stays empty when the archive password equals the service password, because empty
    // already means "the same". With the service password "A", typing "A" leaves it empty and
    // typing "B" shows "B". The settings then take the field's value, so the same form is stored.
    FServiceZipPassword->setText(settings.ZipPassword != settings.Password ? settings.ZipPassword : QString());
    settings.ZipPassword = FServiceZipPassword->text();
    // The next window for this company will offer this day as its start, if the settings are
    // saved.
    settings.LastDownload = FToday;
    QString notRemembered;
    try {
        // An unticked box also removes what an earlier download had stored.
        if (FRemember->isChecked())
            SaveEzlaServiceSettings(FCompany.Nip, settings);
        else
            ClearEzlaServiceSettings(FCompany.Nip);
    } catch (const Exception& e) {
        // The download goes on; the failure stays in the status line below.
        notRemembered = QStringLiteral("Nie zapamiętano ustawień usługi ZUS: ") + e.Message();
        SetStatus(notRemembered, true);
    }
    // The number in the source text counts reports, not certificates; one report can hold several
    // certificates or none.
    LoadDocuments(documents, Format(QStringLiteral("Raporty e-ZLA z ZUS od %s: %d"), DateToStr(from), result.Reports.size()));
    // Replaces the general message about missing certificates: no report at all points to the
    // schedule in eZUS, not to an empty report.
    if (result.Reports.isEmpty())
        SetStatus(Format(QStringLiteral("Brak raportów e-ZLA wygenerowanych od %s - ZUS tworzy raporty w nocy według harmonogramu w eZUS."),
                         DateToStr(from)));
    // LoadDocuments has written its own status in the meantime, so the failure to remember the
    // settings is shown again as the last word.
    if (!notRemembered.isEmpty())
        SetStatus(notRemembered, true);
    return true;
}

// The range is tested before the row is read. Callers pass the grid id minus one, so an id of 0
// becomes -1 and is refused.
bool TfrmEzlaImport::CanTick(int AIndex) const
{
    return FCanEdit && AIndex >= 0 && AIndex < FRows.size() && FRows[AIndex].CanApply();
}

// The row, its grid line and the buttons change together, so the save button follows the first and
// the last tick.
void TfrmEzlaImport::SetSelected(int AIndex, bool ASelected)
{
    if (!CanTick(AIndex))
        return;
    FRows[AIndex].Selected = ASelected;
    WriteRow(AIndex);
    UpdateControls();
}

// Returns false when nothing could be changed: no focused row, no right to edit, or a row that
// cannot be applied.
bool TfrmEzlaImport::ToggleFocused()
{
    const int id = FocusedGridInt(FView, ecId);
    if (!CanTick(id - 1))
        return false;
    SetSelected(id - 1, !FRows[id - 1].Selected);
    return true;
}

void TfrmEzlaImport::SelectAll(bool ASelected)
{
    if (!FCanEdit)
        return;
    // All rows are written inside one grid update, and the buttons are worked out once at the end
    // instead of once per row as in SetSelected.
    FView->BeginUpdate();
    for (int i = 0; i < FRows.size(); ++i)
        if (CanTick(i)) {
            FRows[i].Selected = ASelected;
            WriteRow(i);
        }
    FView->EndUpdate();
    UpdateControls();
}

// Apply works on FRows itself and leaves its outcome in each row, which is why the grid is
// refreshed afterwards on both paths.
int TfrmEzlaImport::ApplySelected()
{
    if (!FCanEdit)
        return 0;
    int saved = 0;
    try {
        saved = FImport->Apply(FRows, FAccess.UserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        // An exception can come after some rows were already marked, so the grid is redrawn to
        // show their present state.
        RefreshGrid();
        return 0;
    }
    // Adds up over several saves in one window, since this total decides the answer given to the
    // caller on closing.
    FSavedCount += saved;
    RefreshGrid();
    int failed = 0;
    // A failure is a row that is ticked, not done and has a result. Rows left unticked may carry
    // an old result and are not counted.
    for (const TEzlaImportRow& row : FRows)
        if (row.Selected && !row.Done && !row.Result.isEmpty())
            ++failed;
    if (failed == 0)
        SetStatus(Format(QStringLiteral("Zapisano: %d. Listy płac robocze pracowników przeliczone."), saved));
    else
        SetStatus(Format(QStringLiteral("Zapisano: %d; błędy zapisu: %d - opis w kolumnie „Uwagi i wynik”."), saved, failed), true);
    return saved;
}

QString TfrmEzlaImport::SummaryText() const
{
    // Indexed by the numeric value of the action. The six counters are printed in enum order, so a
    // new action needs a longer array and its own place in the text.
    int actions[6] = {};
    int ticked = 0;
    int done = 0;
    for (const TEzlaImportRow& row : FRows) {
        ++actions[static_cast<int>(row.Action)];
        // A tick alone is not enough: a row that can no longer be applied keeps its Selected flag
        // but is not waiting to be saved.
        if (row.Selected && row.CanApply())
            ++ticked;
        if (row.Done)
            ++done;
    }
    return Format(QStringLiteral("Zaświadczenia: %d - do dodania %d, z przerwaniem urlopu %d, do zmiany %d, do usunięcia %d, pominięte %d, do "
                                 "wpisania ręcznie %d; zaznaczone do zapisu: %d; zapisane: %d."),
                  FRows.size(), actions[0], actions[1], actions[2], actions[3], actions[4], actions[5], ticked, done);
}

void TfrmEzlaImport::WriteRow(int AIndex)
{
    const TEzlaImportRow& row = FRows[AIndex];
    const TEzlaDocument& d = row.Document;
    SetGridValue(FView, AIndex, ecId, AIndex + 1);
    // A row that cannot be applied gets an empty value instead of false, so it does not look like
    // one the user could tick.
    SetGridValue(FView, AIndex, ecSelected, row.CanApply() ? QVariant(row.Selected) : QVariant());
    SetGridValue(FView, AIndex, ecPerson, row.PersonName);
    SetGridValue(FView, AIndex, ecPesel, EzlaCellPesel(d));
    SetGridValue(FView, AIndex, ecNumber, d.DisplayNumber() + (d.IsEnd ? QStringLiteral(" (ZLA/K)") : QString()));
    SetGridDate(FView, AIndex, ecFrom, row.DateFrom);
    SetGridDate(FView, AIndex, ecTo, row.DateTo);
    // A row in error has no absence kind worth showing, so the cell is left empty.
    SetGridValue(FView, AIndex, ecKind, row.Action == eaError ? QString() : AbsenceKindText(row.Kind));
    // Once saved, a row shows the outcome in place of the plan, and a deletion is worded apart
    // from the other actions.
    SetGridValue(FView, AIndex, ecAction,
                 row.Done ? (row.Action == eaDelete ? QStringLiteral("Usunięto") : QStringLiteral("Zapisano")) : EzlaImportActionText(row.Action));
    // The status text from the document itself is preferred; the program's own wording is used
    // only when there is none.
    SetGridValue(FView, AIndex, ecStatus, d.StatusText.isEmpty() ? EzlaStatusText(d.Status) : d.StatusText);
    SetGridValue(FView, AIndex, ecNotes, EzlaCellNotes(row));
    SetGridValue(FView, AIndex, ecFile, d.Source);
}

// The focused row is remembered by its id before the rows are rewritten and found again
// afterwards. After a new load that id means the same position in the list, not the same
// certificate.
void TfrmEzlaImport::RefreshGrid()
{
    const int focused = FocusedGridInt(FView, ecId);
    FView->BeginUpdate();
    SetGridRowCount(FView, FRows.size());
    for (int i = 0; i < FRows.size(); ++i)
        WriteRow(i);
    FView->EndUpdate();
    if (focused > 0)
        LocateGridRow(FView, focused, ecId);
    UpdateControls();
}

// Works everything out afresh from FRows, so it can be called after any change and in any order.
// Saving needs a ticked row that can be applied, while the two buttons for all rows need only one
// that can be.
void TfrmEzlaImport::UpdateControls()
{
    bool anyApplicable = false;
    bool anyTicked = false;
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows[i].CanApply()) {
            anyApplicable = true;
            anyTicked = anyTicked || FRows[i].Selected;
        }
    FToggleButton->setEnabled(CanTick(FocusedGridInt(FView, ecId) - 1));
    FSelectAllButton->setEnabled(FCanEdit && anyApplicable);
    FSelectNoneButton->setEnabled(FCanEdit && anyApplicable);
    FApplyButton->setEnabled(FCanEdit && anyTicked);
    FDownloadButton->setEnabled(FCanEdit);
    FSummary->setText(FRows.isEmpty() ? QStringLiteral("Wybierz plik pobrany z eZUS - zaświadczenia pojawią się tutaj przed zapisem.") : SummaryText());
}

// The hooks are static members set through references, so one call serves every window opened
// later, and a repeated call just sets the same functions again. The absences window and the
// contracts window thus reach the imports without naming their classes.
void RegisterPayrollImportWindows()
{
    TfrmAbsences::DefaultEzlaImporter() = [](TPayrollRepository& ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess) {
        return TfrmEzlaImport::Execute(ARepository, ACompany, AAccess);
    };
    TfrmEmploymentContracts::DefaultImportProc() = [](TPayrollRepository& ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess) {
        return TfrmPayrollImport::Execute(ARepository, ACompany, AAccess);
    };
}
