/*
 * Lets an administrator edit the white-list folder, its automatic download and two registry
 * secrets, while other users see the page disabled. Build creates the controls and must run before
 * the other methods, which use them without a check. Load fills them from the stored parameters,
 * Check tests what was typed, and Save writes it and then loads again. The secrets are never put
 * back into their fields: the page keeps only whether each is stored, so an empty field means no
 * change and removal needs its own check box.
 */
#include "contractors/windows/uRegistriesSettingsPage.h"

#include "contractors/whitelist/uCeidgSettings.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "contractors/whitelist/uWhiteListSettings.h"
#include "db/windows/uAppFolderPick.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/LayoutGroup.h"
#include "shell/uVerbilApp.h"
#include "ui/uAppCodeForm.h"
#include "users/uAppUser.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The context is held by reference, so it must live as long as the page.
TRegistriesSettingsPage::TRegistriesSettingsPage(const TProgramSettingsPageContext& AContext) : FContext(AContext) {}

// Null when there is no session or the session has no white-list service; callers must test it.
TWhiteListService* TRegistriesSettingsPage::WhiteList() const
{
    return FContext.Session ? FContext.Session->WhiteList.get() : nullptr;
}

// Creates the controls in the order they appear. The values and the final enabled state come later
// from Load.
void TRegistriesSettingsPage::Build(TLayoutGroup* APage)
{
    TAppCodeForm* form = FContext.Form;
    edWhiteListDirectory = form->AddText(APage, QStringLiteral("Katalog danych białej listy:"), 0, 300);
    edWhiteListDirectory->setToolTip(QStringLiteral("Katalog plików wykazu białej listy, wspólny dla stanowisk (np. "
                                                    "/srv/qev/BialaLista); puste - katalog domyślny tego komputera"));
    AddPickButton(TLayoutItem::Of(edWhiteListDirectory), edWhiteListDirectory, QStringLiteral("Katalog danych białej listy"), QString());
    TLayoutGroup* autoRow = form->AddPanel(APage, TLayoutDirection::Horizontal);
    chkWhiteListAuto = form->AddCheck(autoRow, QStringLiteral("Pobieraj wykaz białej listy automatycznie"));
    btnWhiteListTest = form->AddButton(autoRow, QStringLiteral("Sprawdź katalog"), TAppIcon::aiVerify, [this] { TestWhiteListFolder(); }, 150);
    btnWhiteListTest->setFixedHeight(28);
    btnWhiteListTest->setToolTip(QStringLiteral("Sprawdza, czy ten komputer może zapisywać w katalogu danych białej listy"));
    TLayoutGroup* ceidgRow = form->AddPanel(APage, TLayoutDirection::Horizontal);
    edCeidgToken = form->AddText(ceidgRow, QStringLiteral("Token CEIDG:"), CeidgTokenMaxLength, 260);
    edCeidgToken->setEchoMode(QLineEdit::Password);
    edCeidgToken->setToolTip(QStringLiteral("Token hurtowni danych CEIDG (wydawany bezpłatnie na wniosek), zapisany zaszyfrowany"));
    chkCeidgTokenClear = form->AddCheck(ceidgRow, QStringLiteral("Usuń zapisany"));
    TLayoutGroup* gusRow = form->AddPanel(APage, TLayoutDirection::Horizontal);
    edGusUserKey = form->AddText(gusRow, QStringLiteral("Klucz REGON (GUS):"), GusUserKeyMaxLength, 260);
    edGusUserKey->setEchoMode(QLineEdit::Password);
    edGusUserKey->setToolTip(QStringLiteral("Klucz użytkownika usługi REGON (GUS BIR) wydany przez GUS, zapisany zaszyfrowany"));
    chkGusUserKeyClear = form->AddCheck(gusRow, QStringLiteral("Usuń zapisany"));
    lblRegistriesHint = form->AddLabel(APage, QString(), true);
    lblRegistriesHint->setWordWrap(true);
    lblRegistriesHint->setFixedWidth(500);
    lblRegistriesHint->setMinimumHeight(54);
    // Ticking removal locks the token field, since a new value and a removal exclude each other.
    // Unticking opens it again only for an administrator, so this handler can't undo the lock set
    // by Load. The handler uses the page through this, so the page must exist as long as the form
    // can send the signal.
    QObject::connect(chkCeidgTokenClear, &QCheckBox::toggled, form,
                     [this, form](bool AOn) { form->SetControlEnabled(edCeidgToken, !AOn && AppUserIsAdmin()); });
    QObject::connect(chkGusUserKeyClear, &QCheckBox::toggled, form,
                     [this, form](bool AOn) { form->SetControlEnabled(edGusUserKey, !AOn && AppUserIsAdmin()); });
}

// Returns the collected errors joined with spaces, or an empty text when all was read. A failure
// in one part doesn't stop the others: if the white-list settings can't be read, both secrets are
// still looked up and the controls still get their state.
QString TRegistriesSettingsPage::Load()
{
    TAppCodeForm* form = FContext.Form;
    QStringList errors;
    try {
        const TWhiteListSettings settings = LoadWhiteListSettings(FContext.Parameters);
        // Kept so that Save can tell whether the folder really changed.
        FStoredWhiteListDirectory = settings.DataDirectory;
        edWhiteListDirectory->setText(settings.DataDirectory);
        chkWhiteListAuto->setChecked(settings.AutoDownload);
    } catch (const std::exception& e) {
        errors << QStringLiteral("Nie można odczytać ustawień białej listy: ") + QString::fromUtf8(e.what());
    }
    // An unreadable secret counts as not stored: the window says why and asks for it again.
    QString error;
    // Only the fact that a token exists is kept; its value is dropped at once.
    FCeidgTokenStored = !LoadCeidgToken(FContext.Parameters, error).isEmpty();
    if (!error.isEmpty())
        errors << error;
    FGusUserKeyStored = !LoadGusUserKey(FContext.Parameters, error).isEmpty();
    if (!error.isEmpty())
        errors << error;
    // Clearing also removes what was typed before a save, so a second save doesn't write the same
    // secret again. The placeholder alone shows that a value is stored.
    edCeidgToken->clear();
    edGusUserKey->clear();
    edCeidgToken->setPlaceholderText(FCeidgTokenStored ? QStringLiteral("zapisany - wpisz, aby zmienić") : QString());
    edGusUserKey->setPlaceholderText(FGusUserKeyStored ? QStringLiteral("zapisany - wpisz, aby zmienić") : QString());
    // Unticking may fire the toggled handlers, so it is done before the enabled states are set
    // below.
    chkCeidgTokenClear->setChecked(false);
    chkGusUserKeyClear->setChecked(false);
    const bool admin = AppUserIsAdmin();
    for (QWidget* w : std::initializer_list<QWidget*>{edWhiteListDirectory, chkWhiteListAuto, edCeidgToken, edGusUserKey})
        form->SetControlEnabled(w, admin);
    // Removal is offered only when there is something to remove.
    form->SetControlEnabled(chkCeidgTokenClear, admin && FCeidgTokenStored);
    form->SetControlEnabled(chkGusUserKeyClear, admin && FGusUserKeyStored);
    QString hint = QStringLiteral("Klucz REGON i token CEIDG są zapisywane zaszyfrowane kluczem instalacji; pole puste - "
                                  "zapisana wartość zostaje. Zmienne środowiskowe QEV_GUS_USER_KEY i QEV_CEIDG_TOKEN, gdy "
                                  "są ustawione, mają pierwszeństwo.");
    if (!admin)
        hint += QStringLiteral(" Ustawienia rejestrów zmienia administrator programu.");
    lblRegistriesHint->setText(hint);
    return errors.join(QLatin1Char(' '));
}

// Tests the folder as typed, before any save. On failure the reason goes to the status and the
// focus to the field; an empty field is reported as this computer's default folder.
bool TRegistriesSettingsPage::TestWhiteListFolder()
{
    TAppCodeForm* form = FContext.Form;
    QString message;
    const QString folder = edWhiteListDirectory->text().trimmed();
    if (!TestWhiteListDirectory(folder, message)) {
        FContext.SetStatus(message, true);
        form->FocusControl(edWhiteListDirectory);
        return false;
    }
    FContext.SetStatus(folder.isEmpty() ? QStringLiteral("Katalog danych białej listy: katalog domyślny tego komputera.")
                                       : QStringLiteral("Katalog danych białej listy %1 jest dostępny do zapisu.").arg(folder),
                       false);
    return true;
}

// Stops at the first error, so AMessage and AField belong to the same problem. AField also carries
// the result: null means that the page may be saved, so each new check must set it on failure.
bool TRegistriesSettingsPage::Check(QString& AMessage, QWidget*& AField)
{
    TWhiteListSettings settings;
    settings.DataDirectory = edWhiteListDirectory->text().trimmed();
    settings.AutoDownload = chkWhiteListAuto->isChecked();
    AField = nullptr;
    if (!ValidateWhiteListSettings(settings, AMessage)) {
        AField = edWhiteListDirectory;
    } else if (edCeidgToken->text().trimmed().size() > CeidgTokenMaxLength) {
        AMessage = Format(QStringLiteral("Token CEIDG może mieć najwyżej %d znaków."), CeidgTokenMaxLength);
        AField = edCeidgToken;
    } else if (edGusUserKey->text().trimmed().size() > GusUserKeyMaxLength) {
        AMessage = Format(QStringLiteral("Klucz użytkownika REGON może mieć najwyżej %d znaków."), GusUserKeyMaxLength);
        AField = edGusUserKey;
    }
    return AField == nullptr;
}

// Writes the settings first, then the secrets, and only then tells the running service, so an
// exception from a write leaves the service on its old folder.
void TRegistriesSettingsPage::Save()
{
    TWhiteListSettings settings;
    settings.DataDirectory = edWhiteListDirectory->text().trimmed();
    settings.AutoDownload = chkWhiteListAuto->isChecked();
    SaveWhiteListSettings(FContext.Parameters, settings);
    // Removal wins over typed text. With the box clear and the field blank or only spaces, neither
    // branch runs and the stored token stays.
    if (chkCeidgTokenClear->isChecked())
        SaveCeidgToken(FContext.Parameters, QString());
    else if (!edCeidgToken->text().trimmed().isEmpty())
        SaveCeidgToken(FContext.Parameters, edCeidgToken->text());
    if (chkGusUserKeyClear->isChecked())
        SaveGusUserKey(FContext.Parameters, QString());
    else if (!edGusUserKey->text().trimmed().isEmpty())
        SaveGusUserKey(FContext.Parameters, edGusUserKey->text());
    // The service is moved only when the folder differs from the last one loaded or saved, so
    // changing just a secret doesn't touch it.
    if (TWhiteListService* service = WhiteList(); service && settings.DataDirectory != FStoredWhiteListDirectory)
        service->SetDataDir(settings.DataDirectory);
    // Set before Load, so the new folder is remembered even if reading the settings back fails.
    FStoredWhiteListDirectory = settings.DataDirectory;
    // Reading back empties the secret fields and refreshes the placeholders and removal boxes to
    // match what is now stored.
    if (const QString errors = Load(); !errors.isEmpty())
        FContext.SetStatus(errors, true);
}

QList<QLabel*> TRegistriesSettingsPage::Hints() const
{
    return {lblRegistriesHint};
}

void RegisterRegistriesSettingsPage()
{
    // The factory makes a new page for each context it is given, so no state passes from one to
    // the next.
    RegisterProgramSettingsPage(RegistriesSettingsCaption, [](const TProgramSettingsPageContext& AContext) {
        return std::make_unique<TRegistriesSettingsPage>(AContext);
    });
}
