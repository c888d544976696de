/*
 * Edits how a company's JPK files are authenticated when sent, in a panel that can sit in a layout
 * group of its own dialog or of another window. Load takes the stored settings or the defaults and
 * fills the controls; UpdateFields then shows the row that suits the chosen method and rewrites
 * the explanation. Save has EditedSettings turn the controls into a settings object, stores it and
 * makes it the new FSettings. Combo positions stand for entries of FMethods, FEnvironments and
 * FCertificates, and FLoading keeps change signals quiet while the controls are filled from code.
 */
#include "vat/windows/uJpkSendSettingsForm.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/LayoutGroup.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Serves as a marker as well as a caption: EditedSettings compares the chosen item's text with it
// to recognise the stored certificate that is not in the list.
const QString MissingCertificateCaption = QStringLiteral("Zapisany certyfikat (niedostępny na tym komputerze)");

// Created on first use and empty until a runner is set, in which case RunJpkSendSettings opens the
// dialog itself.
TJpkSendSettingsRunner& SendSettingsRunner()
{
    static TJpkSendSettingsRunner runner;
    return runner;
}

// Replaces just the text colour in a copy of the palette; the theme listener calls this again
// because the label would otherwise keep the old colour.
void SetSendInfoColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

} // namespace

// Creates the controls inside AGroup, which becomes their Qt parent, while the panel object
// belongs to AOwner. The settings are defaults for company 0 until Load is called. The order of
// FMethods and FEnvironments is also the order of the combo items, so an index can be turned back
// into a value.
TJpkSendSettingsPanel::TJpkSendSettingsPanel(QObject* AOwner, TLayoutGroup* AGroup)
    : QObject(AOwner),
      FSettings(TJpkSendSettings::Defaults(0)),
      FMethods{TJpkVatAuthMethod::jamAuthData, TJpkVatAuthMethod::jamQualifiedSignature, TJpkVatAuthMethod::jamExternalSignature},
      FEnvironments{TJpkEnvironment::jgeProduction}
{
    // Null when the group is not inside a TAppCodeForm; the save button is then built by hand
    // further down.
    auto* form = qobject_cast<TAppCodeForm*>(AGroup->window());
    QStringList methods;
    for (TJpkVatAuthMethod m : FMethods)
        methods << JpkVatAuthMethodCaption(m);
    QStringList environments;
    for (TJpkEnvironment e : FEnvironments)
        environments << JpkEnvironmentCaption(e);

    FMethodCombo = new TFilterComboBox(AGroup);
    FMethodCombo->addItems(methods);
    FMethodCombo->setFixedWidth(340);
    AGroup->AddItem(FMethodCombo, QStringLiteral("Uwierzytelnienie:"), TLayoutAlign::Left);
    FCertificateCombo = new TFilterComboBox(AGroup);
    FCertificateCombo->setFixedWidth(560);
    FCertificateItem = AGroup->AddItem(FCertificateCombo, QStringLiteral("Certyfikat:"), TLayoutAlign::Left);
    FRevenueEdit = new QLineEdit(AGroup);
    FRevenueEdit->setMaxLength(20);
    FRevenueEdit->setFixedWidth(160);
    FRevenueEdit->setToolTip(QStringLiteral("Kwota przychodu wykazana w zeznaniu (PIT) za rok o dwa lata wcześniejszy niż rok wysyłki; "
                                            "puste pole - kwota z danych początkowych firmy; brak zeznania - 0"));
    FRevenueItem = AGroup->AddItem(FRevenueEdit, QStringLiteral("Przychód z zeznania:"), TLayoutAlign::Left);
    FEnvironmentCombo = new TFilterComboBox(AGroup);
    FEnvironmentCombo->addItems(environments);
    FEnvironmentCombo->setFixedWidth(340);
    FEnvironmentCombo->setCurrentIndex(0);
    FEnvironmentItem = AGroup->AddItem(FEnvironmentCombo, QStringLiteral("Bramka JPK:"), TLayoutAlign::Left);
    // A choice of one is no choice, so the row stays hidden while FEnvironments has a single
    // entry.
    FEnvironmentItem->SetVisible(FEnvironments.size() > 1);
    FInfoLabel = new QLabel(AGroup);
    FInfoLabel->setWordWrap(true);
    FInfoLabel->setMinimumHeight(64);
    FInfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AGroup->AddItem(FInfoLabel, QString(), TLayoutAlign::Client);
    if (form) {
        FSaveButton = form->AddButton(AGroup, QStringLiteral("Zapisz dane wysyłki"), TAppIcon::aiSave, [this] { Save(); }, 200);
    } else {
        // Outside a TAppCodeForm a plain button takes the place of the form's own, with the same
        // call to Save.
        FSaveButton = new QPushButton(QStringLiteral("Zapisz dane wysyłki"), AGroup);
        AGroup->AddItem(FSaveButton, QString(), TLayoutAlign::Left);
        connect(FSaveButton, &QPushButton::clicked, this, [this] { Save(); });
    }
    FSaveButton->setMinimumSize(200, 32);

    // Load sets the controls one after another; reacting to each would build the text from a
    // mixture of old and new values. Load calls UpdateFields itself at the end.
    connect(FMethodCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            UpdateFields();
    });
    // The explanation depends on whether this field is blank, so it is rewritten as the user
    // types.
    connect(FRevenueEdit, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            UpdateFields();
    });
    AddThemeListener(this, [this] { SetSendInfoColour(FInfoLabel, NormalTextColor()); });
}

// The listener captures this and must not outlive the panel.
TJpkSendSettingsPanel::~TJpkSendSettingsPanel() { RemoveThemeListener(this); }

// Passes the message to the owner's OnStatus; with no handler set it is dropped.
void TJpkSendSettingsPanel::Report(const QString& AText, bool AIsError) const
{
    if (OnStatus)
        OnStatus(AText, AIsError);
}

// Shows the settings of one company and can be called again for another. FSettings is set first
// because the certificate list, the revenue and the environment are filled from it. Without a
// repository the defaults are shown, and Save will refuse.
void TJpkSendSettingsPanel::Load(TJpkSendSettingsRepository* ARepository, const TCompany& ACompany, const TUser& AUser, bool ACanEdit)
{
    FRepository = ARepository;
    FCompany = ACompany;
    FUser = AUser;
    FCanEdit = ACanEdit;
    FSettings = TJpkSendSettings::Defaults(ACompany.Id);
    if (FRepository)
        FSettings = FRepository->Get(ACompany.Id);

    FLoading = true;
    // A stored method that the combo does not offer, such as jamNone, leaves the index at 0, which
    // is jamAuthData.
    int method = 0;
    for (std::size_t i = 0; i < FMethods.size(); ++i)
        if (FMethods[i] == FSettings.AuthMethod)
            method = static_cast<int>(i);
    FMethodCombo->setCurrentIndex(method);
    FillCertificates();
    // An amount that HasRevenueFor does not accept for the current revenue year is not shown. The
    // field is then blank, and a blank field is saved as no amount.
    FRevenueEdit->setText(FSettings.HasRevenueFor(CurrentRevenueYear()) ? TJpkSendSettings::FormatAmount(FSettings.Revenue) : QString());
    FEnvironmentCombo->setCurrentIndex(0);
    for (std::size_t i = 0; i < FEnvironments.size(); ++i)
        if (FEnvironments[i] == FSettings.Environment)
            FEnvironmentCombo->setCurrentIndex(static_cast<int>(i));
    FLoading = false;

    // Without the edit right the values can be read but not changed; Save tests the same flag
    // again.
    for (QWidget* w : std::initializer_list<QWidget*>{FMethodCombo, FCertificateCombo, FRevenueEdit, FEnvironmentCombo, FSaveButton})
        w->setEnabled(FCanEdit);
    UpdateFields();
}

// Supplies the certificates from outside and marks them as loaded, so that the Windows store is
// not read. The combo is not refilled here, so call it before Load.
void TJpkSendSettingsPanel::SetCertificates(const TKsefCertificateInfos& ACertificates)
{
    FCertificates = ACertificates;
    FCertificatesLoaded = true;
}

// Fills the combo from the list, reading the store at most once, on the first call without a
// supplied list. Items stand in the same order as FCertificates, so their indexes agree.
void TJpkSendSettingsPanel::FillCertificates()
{
    if (!FCertificatesLoaded) {
        // Set before the attempt, so a failed read is not repeated on later calls.
        FCertificatesLoaded = true;
        try {
            FCertificates = ListSigningCertificates(false);
        } catch (const std::exception&) {
            // An unreadable store leaves the list empty: the method can still be saved without a certificate.
            FCertificates.clear();
        }
    }
    // Load calls this with the flag already set, Save with it clear. Restoring the earlier value
    // keeps the suppression in Load going after this method returns.
    const bool loading = FLoading;
    FLoading = true;
    FCertificateCombo->clear();
    FMissingThumbprint.clear();
    for (const TKsefCertificateInfo& c : FCertificates)
        FCertificateCombo->addItem(KsefCertificateCaption(c));
    if (!FSettings.CertificateThumbprint.isEmpty()) {
        const int i = IndexOfKsefCertificate(FCertificates, FSettings.CertificateThumbprint);
        if (i >= 0) {
            FCertificateCombo->setCurrentIndex(i);
        } else {
            // The stored certificate is absent here, so an extra last item stands for it and its
            // thumbprint is kept aside. With two certificates listed it gets index 2, just past
            // the end of FCertificates, which is how EditedSettings tells it from a real one.
            // Without it, saving another field would lose the stored choice.
            FCertificateCombo->addItem(MissingCertificateCaption);
            FCertificateCombo->setCurrentIndex(FCertificateCombo->count() - 1);
            FMissingThumbprint = FSettings.CertificateThumbprint;
        }
    } else {
        FCertificateCombo->setCurrentIndex(LastCertificateIndex(FCertificates, -1));
    }
    FLoading = loading;
}

// Turns the combo position into a method; with nothing selected the answer is jamAuthData.
TJpkVatAuthMethod TJpkSendSettingsPanel::SelectedAuthMethod() const
{
    const int i = FMethodCombo->currentIndex();
    return i >= 0 && i < static_cast<int>(FMethods.size()) ? FMethods[static_cast<std::size_t>(i)] : TJpkVatAuthMethod::jamAuthData;
}

// Fits the visible rows and the explanation to the current choice. Hiding a row does not clear it:
// EditedSettings reads the certificate and the revenue whichever method is chosen.
void TJpkSendSettingsPanel::UpdateFields()
{
    const TJpkVatAuthMethod method = SelectedAuthMethod();
    const qint32 year = CurrentRevenueYear();
    FCertificateItem->SetVisible(method == TJpkVatAuthMethod::jamQualifiedSignature);
    FRevenueItem->SetVisible(method == TJpkVatAuthMethod::jamAuthData);
    if (FRevenueItem->CaptionLabel())
        FRevenueItem->CaptionLabel()->setText(Format(QStringLiteral("Przychód z zeznania za %d r.:"), {year}));

    QString text = QStringLiteral("Dane dla przycisku „Wyślij” na liście plików JPK_VAT (Ewidencja VAT i JPK_VAT, zakładka „Pliki JPK_VAT”). ");
    switch (method) {
    case TJpkVatAuthMethod::jamAuthData:
        text += QStringLiteral("Dane autoryzujące: NIP, imię, nazwisko i data urodzenia z danych firmy oraz kwota przychodu ") +
                Format(QStringLiteral("z zeznania za %d r."), {year});
        if (!FRevenueEdit->text().trimmed().isEmpty()) {
            text += QLatin1Char('.');
        } else {
            // The stored amount is removed from a copy so that RevenueFor cannot answer with it.
            // The user thus sees the amount that would apply with the field left blank, and
            // FSettings itself stays unchanged.
            TJpkSendSettings copy = FSettings;
            copy.RevenueYear = 0;
            copy.Revenue = Currency();
            Currency amount;
            QString source;
            if (FRepository && FRepository->RevenueFor(copy, year, amount, source))
                text += Format(QStringLiteral(" - pole puste: kwota z danych początkowych firmy (%s zł)."), {TJpkSendSettings::FormatAmount(amount)});
            else
                text += QStringLiteral(" - pole puste i brak kwoty w danych początkowych firmy: 0 zł.");
        }
        break;
    case TJpkVatAuthMethod::jamQualifiedSignature:
        text += QStringLiteral("Podpis kwalifikowany certyfikatem z magazynu Windows tego komputera (karta albo token ") +
                QStringLiteral("podłączony przy wysyłce); bez wybranego certyfikatu - ostatnio użyty.");
        break;
    case TJpkVatAuthMethod::jamExternalSignature:
        text += QStringLiteral("Podpis poza programem: „Wyślij” zapisze metadane do podpisu, podpiszesz je poza programem "
                               "(np. Profilem Zaufanym na portalu rządowym), a potem wskażesz podpisany plik bez zamykania okna JPK_VAT.");
        break;
    // SelectedAuthMethod cannot return this value, because it is not among FMethods.
    case TJpkVatAuthMethod::jamNone: break;
    }
    // Refers to the settings as last loaded or saved, not to edits in progress. The user's name is
    // added in brackets when it is known.
    if (FSettings.Stored)
        text += Format(QStringLiteral(" Zapisano %s%s."),
                       {DateTimeToText(FSettings.ModifiedAt),
                        FSettings.ModifiedBy.isEmpty() ? QString() : QStringLiteral(" (") + FSettings.ModifiedBy + QLatin1Char(')')});
    else
        text += QStringLiteral(" Dane wysyłki nie są jeszcze zapisane - „Wyślij” użyje danych autoryzujących.");
    FInfoLabel->setText(text);
    SetSendInfoColour(FInfoLabel, NormalTextColor());
}

// Collects the controls into ASettings without storing anything. It starts from FSettings, so
// values that have no control here are carried over. On a bad amount it returns false with AError
// set and leaves ASettings untouched.
bool TJpkSendSettingsPanel::EditedSettings(TJpkSendSettings& ASettings, QString& AError) const
{
    TJpkSendSettings s = FSettings;
    s.CompanyId = FCompany.Id;
    s.AuthMethod = SelectedAuthMethod();
    const int c = FCertificateCombo->currentIndex();
    // An index inside FCertificates gives that certificate's thumbprint. The extra item past the
    // end gives back the thumbprint kept by FillCertificates, and no selection clears the value.
    if (c >= 0 && c < static_cast<int>(FCertificates.size()))
        s.CertificateThumbprint = FCertificates[c].Thumbprint;
    else if (c >= 0 && !FMissingThumbprint.isEmpty() && FCertificateCombo->itemText(c) == MissingCertificateCaption)
        s.CertificateThumbprint = FMissingThumbprint;
    else
        s.CertificateThumbprint.clear();
    const QString revenue = FRevenueEdit->text().trimmed();
    // Blank means no amount of its own, stored as year 0; a typed 0 is an amount and is stored
    // with its year.
    if (revenue.isEmpty()) {
        s.RevenueYear = 0;
        s.Revenue = Currency();
    } else {
        Currency amount;
        if (!TJpkSendSettings::TryParseAmount(revenue, amount)) {
            AError = QStringLiteral("Podaj kwotę przychodu z zeznania (liczba nieujemna) albo zostaw pole puste.");
            return false;
        }
        // The amount is tied to the year it was entered for, so that Load can tell whether it
        // still applies.
        s.RevenueYear = CurrentRevenueYear();
        s.Revenue = amount;
    }
    const int e = FEnvironmentCombo->currentIndex();
    s.Environment = e >= 0 && e < static_cast<int>(FEnvironments.size()) ? FEnvironments[static_cast<std::size_t>(e)]
                                                                          : TJpkEnvironment::jgeProduction;
    ASettings = s;
    return true;
}

// Checks the right to edit, then the values, then stores them. FSettings changes after the
// repository has accepted the new ones, so a failure leaves the panel's state and the typed values
// as they were. Exceptions other than EJpkSendSettingsError pass to the caller.
bool TJpkSendSettingsPanel::Save()
{
    if (!FCanEdit || !FRepository) {
        Report(QStringLiteral("Danych wysyłki nie można zmienić bez prawa zmiany ustawień podatkowych."), true);
        return false;
    }
    TJpkSendSettings s;
    QString error;
    if (!EditedSettings(s, error)) {
        Report(error, true);
        // The revenue row is hidden for the other methods, and a hidden field cannot usefully take
        // the focus.
        if (FRevenueEdit->isVisible() && FRevenueEdit->isEnabled())
            FRevenueEdit->setFocus();
        return false;
    }
    try {
        FRepository->Save(s, FUser.Login);
    } catch (const EJpkSendSettingsError& e) {
        Report(e.Message(), true);
        return false;
    }
    FSettings = s;
    // Needs the new FSettings: if a listed certificate has replaced the missing one, the extra
    // item and its kept thumbprint disappear here.
    FillCertificates();
    UpdateFields();
    Report(QStringLiteral("Zapisano dane wysyłki JPK_VAT: ") + JpkVatAuthMethodCaption(s.AuthMethod) + QLatin1Char('.'), false);
    return true;
}

// Wraps the panel in a dialog of its own and loads it straight away. A null repository is refused
// with an exception before the controls are built. OnStatus is connected so that the panel's
// messages appear in the form's status line.
TfrmJpkSendSettings::TfrmJpkSendSettings(QWidget* AOwner, TJpkSendSettingsRepository* ARepository, const TCompany& ACompany,
                                         const TUser& AUser, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Wysyłka JPK"))
{
    if (!ARepository)
        throw EArgumentException(QStringLiteral("Dane wysyłki JPK_VAT wymagają repozytorium."));
    EnsureAppTheme();
    QString subtitle = ACompany.ShortName;
    if (!ACompany.Nip.trimmed().isEmpty())
        subtitle += QStringLiteral(" (NIP ") + ACompany.NipText() + QLatin1Char(')');
    SetTitle(QStringLiteral("Wysyłka JPK"), subtitle);
    setWindowTitle(QStringLiteral("Wysyłka JPK"));
    resize(900, 330);
    TLayoutGroup* group = AddGroup(Body(), QString());
    FPanel = new TJpkSendSettingsPanel(this, group);
    FPanel->OnStatus = [this](const QString& AText, bool AIsError) { SetStatus(AText, AIsError); };
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, 2);
    FPanel->Load(ARepository, ACompany, AUser, ACanEdit);
    if (!ACanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiana danych wysyłki wymaga prawa zmiany ustawień podatkowych."), false);
    else
        SetStatus(QString());
}

TfrmJpkSendSettings::~TfrmJpkSendSettings() = default;

// In read-only mode the combo is disabled, so null is returned instead of a control that cannot
// take the focus.
QWidget* TfrmJpkSendSettings::InitialFocus() { return FPanel->MethodCombo()->isEnabled() ? FPanel->MethodCombo() : nullptr; }

// Blocks until the dialog is closed; the repository is borrowed for that time.
void TfrmJpkSendSettings::Execute(TJpkSendSettingsRepository* ARepository, const TCompany& ACompany, const TUser& AUser, bool ACanEdit)
{
    TfrmJpkSendSettings form(nullptr, ARepository, ACompany, AUser, ACanEdit);
    form.exec();
}

void SetJpkSendSettingsRunner(TJpkSendSettingsRunner ARunner) { SendSettingsRunner() = std::move(ARunner); }

// A runner that has been set answers in place of the dialog and gets the same arguments.
void RunJpkSendSettings(TJpkSendSettingsRepository* ARepository, const TCompany& ACompany, const TUser& AUser, bool ACanEdit)
{
    if (SendSettingsRunner())
        SendSettingsRunner()(ARepository, ACompany, AUser, ACanEdit);
    else
        TfrmJpkSendSettings::Execute(ARepository, ACompany, AUser, ACanEdit);
}
