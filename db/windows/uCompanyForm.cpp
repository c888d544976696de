/*
 * Builds the company window in code and moves one company record between the caller, the fields
 * and the repository. ShowCompany writes a record into the fields and EditedCompany reads them
 * back over a copy of FCompany, so data without a field survives. FCompany changes only when a
 * record is loaded or successfully saved; a registry lookup fills just the fields. The kind chosen
 * in the combo box decides which fields are shown and which values are kept. Saving checks the
 * dates, validates the record, stores it if there is a repository, and only then lets the window
 * close.
 */
#include "db/windows/uCompanyForm.h"

#include "db/uCompanyRepository.h"
#include "db/windows/uDbFormWork.h"
#include "platform/widgets/DateEdit.h"
#include "ui/uAppDesktop.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// A date of 0 is turned into a null QDate, so that it appears as an empty field and not as the
// calendar day that 0 would convert to.
void SetCompanyDateField(TDateEdit* AEdit, TDateTime ADate)
{
    AEdit->SetDate(ADate == 0 ? QDate() : ToQDateTime(ADate).date());
}

// The reverse of SetCompanyDateField: whatever is not a valid date comes back as 0.
TDateTime CompanyDateFieldValue(const TDateEdit* AEdit)
{
    const QDate date = AEdit->Date();
    return date.isValid() ? DateTimeFromQDate(date) : 0;
}

// Creates all controls and shows the empty record, so the window is usable even before Initialize.
// The footer buttons come last, and ApplyTheme relies on that.
TfrmCompany::TfrmCompany(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Nowa firma"), AppTitle())
{
    ShowProgramHeader(this);
    setWindowTitle(QStringLiteral("Firma"));
    TLayoutGroup* columns = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* left = AddGroup(columns, QStringLiteral("Firma"));
    cbKind = new QComboBox(this);
    // The order matters: index 0 is the business and index 1 the revenue records, and the rest of
    // the form tests the kind by these positions.
    cbKind->addItems({CompanyKindText(TCompanyKind::ckBusiness), CompanyKindText(TCompanyKind::ckRevenueRecords)});
    AddItem(left, cbKind, QStringLiteral("Rodzaj:"));
    edShortName = AddText(left, QStringLiteral("Nazwa skrócona:"), 100);
    edShortName->setToolTip(QStringLiteral("Nazwa pokazywana na liście firm i w pasku stanu"));
    edName = AddText(left, QStringLiteral("Pełna nazwa:"), 512);
    edNip = AddText(left, QStringLiteral("NIP:"), 20);
    // Digits; a country prefix, blanks and hyphens are cleaned off on saving.
    SetDigitsOnlyInput(edNip, QStringLiteral(" -"), 2);
    edRegon = AddText(left, QStringLiteral("REGON:"), 17);
    edRegon->setToolTip(QStringLiteral("REGON firmy - 9 lub 14 cyfr, opcjonalny (np. deklaracje ZUS)"));
    FZusShortName = AddText(left, QStringLiteral("Nazwa skrócona w ZUS:"), 31, 300);
    // Kept so that callers can reach the whole row with its caption, not just the field.
    FZusShortNameItem = TLayoutItem::Of(FZusShortName);
    FZusShortName->setToolTip(QStringLiteral("Nazwa skrócona płatnika tak jak w ZUS (PUE/eZUS - dane płatnika), do 31 znaków - trafia do plików KEDU (DRA, zgłoszenia); inna niż w ZUS - ePłatnik przy imporcie tworzy ZUS ZIPA. Puste - nazwa skrócona firmy."));
    edBdo = AddText(left, QStringLiteral("Numer BDO:"), 11);
    edBdo->setToolTip(QStringLiteral("Numer rejestrowy BDO - 9 cyfr, opcjonalny; firma wpisana do rejestru BDO podaje go na fakturach"));
    edEmail = AddText(left, QStringLiteral("E-mail:"), 255);
    deStartDate = AddDate(left, QStringLiteral("Rozpoczęcie działalności:"));
    deStartDate->setToolTip(QStringLiteral("Data rozpoczęcia działalności (CEIDG) - np. nowa działalność w rozliczeniach PIT"));
    btnFetchRegistry = AddButton(left, QStringLiteral("Pobierz z rejestrów"), TAppIcon::aiDownload, [this] { FetchFromRegistry(); });
    btnFetchRegistry->setToolTip(QStringLiteral("Nazwa, właściciel, adres, REGON i data rozpoczęcia działalności z CEIDG, REGON (GUS) i Wykazu podatników VAT - po NIP firmy"));
    // Rows keep their natural height; what is left (also by the rows hidden for the second kind) goes below.
    auto* filler = new QWidget(this);
    filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    AddItem(left, filler, QString());
    left->SetItemStretch(filler, 1);

    // The right column is a plain box of three groups, so each group keeps the height of its rows.
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto addRightGroup = [&](const QString& ACaption) {
        auto* group = new TLayoutGroup(right, ACaption, TLayoutDirection::Vertical);
        rightLayout->addWidget(group);
        return group;
    };
    TLayoutGroup* owner = addRightGroup(QStringLiteral("Właściciel"));
    edFirstName = AddText(owner, QStringLiteral("Imię:"), 100);
    edLastName = AddText(owner, QStringLiteral("Nazwisko:"), 100);
    deBirthDate = AddDate(owner, QStringLiteral("Data urodzenia:"));
    deBirthDate->setToolTip(QStringLiteral("Data urodzenia właściciela - dane autoryzujące przy wysyłce JPK"));
    edPhone = AddText(owner, QStringLiteral("Telefon:"));
    TLayoutGroup* address = addRightGroup(QStringLiteral("Adres"));
    edAddress1 = AddText(address, QStringLiteral("Adres:"), 512);
    edAddress1->setToolTip(QStringLiteral("Ulica i numer"));
    edAddress2 = AddText(address, QStringLiteral("Kod i miejscowość:"), 512);
    edAddress2->setToolTip(QStringLiteral("Kod pocztowy i miejscowość"));
    // The three administrative units share one row, so they sit in a horizontal panel inside the
    // address group.
    TLayoutGroup* units = AddPanel(address, TLayoutDirection::Horizontal);
    edVoivodeship = AddText(units, QStringLiteral("Województwo:"), 36);
    edVoivodeship->setToolTip(QStringLiteral("Województwo siedziby - adres podmiotu w plikach JPK_MAG i JPK_FA (pobierane z CEIDG / REGON)"));
    edCounty = AddText(units, QStringLiteral("Powiat:"), 36);
    edCounty->setToolTip(QStringLiteral("Powiat siedziby - adres podmiotu w plikach JPK_MAG i JPK_FA (pobierany z CEIDG / REGON)"));
    edCommune = AddText(units, QStringLiteral("Gmina:"), 36);
    edCommune->setToolTip(QStringLiteral("Gmina siedziby - adres podmiotu w plikach JPK_MAG i JPK_FA (pobierana z CEIDG / REGON)"));
    for (QLineEdit* e : {edVoivodeship, edCounty, edCommune})
        e->setMinimumWidth(60);
    TLayoutGroup* corr = addRightGroup(QStringLiteral("Adres do korespondencji (jeśli inny)"));
    edCorrAddress1 = AddText(corr, QStringLiteral("Adres:"), 512);
    edCorrAddress1->setToolTip(QStringLiteral("Adres do korespondencji, jeśli inny niż adres firmy - ulica i numer (FA(3): AdresKoresp)"));
    edCorrAddress2 = AddText(corr, QStringLiteral("Kod i miejscowość:"), 512);
    edCorrAddress2->setToolTip(QStringLiteral("Adres do korespondencji - kod pocztowy i miejscowość"));
    rightLayout->addStretch(1);
    AddItem(columns, right, QString());

    // The window closes only after a successful Save; otherwise it stays open with the message in
    // the status line and the typed data intact.
    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            accept();
    });
    // Makes Enter save the company.
    btnSave->setDefault(true);
    btnCancel = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    connect(cbKind, &QComboBox::currentIndexChanged, this, [this] { ApplyKindCaptions(); });
    SetCompanyDateField(deStartDate, 0);
    SetCompanyDateField(deBirthDate, 0);
    // Without a lookup function the button could do nothing, so it stays hidden until
    // SetRegistryLookup gets one.
    btnFetchRegistry->setVisible(false);
    SetStatus(QString(), false);
    resize(640, 600);
    setMinimumSize(560, 420);
    ShowCompany(FCompany);
    // Called explicitly because the combo box signals only a change of its index. If the record
    // has the kind at index 0, which is already selected, the connection above does not fire.
    ApplyKindCaptions();
}

TfrmCompany::~TfrmCompany() = default;

// Runs the window modally. ACompany is overwritten only when the user saved; on cancel it keeps
// its values and the result is false. With a null ARepository the record is only checked, and
// storing it is left to the caller.
bool TfrmCompany::Execute(TCompany& ACompany, TCompanyRepository* ARepository, TCompanyRegistryLookupFunc ARegistryLookup)
{
    EnsureAppTheme();
    TfrmCompany form;
    form.Initialize(ACompany, ARepository);
    form.SetRegistryLookup(std::move(ARegistryLookup));
    if (form.exec() != QDialog::Accepted)
        return false;
    ACompany = form.Company();
    return true;
}

// Loads a record for editing and may be called again for another one. ARepository is only
// remembered, so it must live as long as the form can save.
void TfrmCompany::Initialize(const TCompany& ACompany, TCompanyRepository* ARepository)
{
    FCompany = ACompany;
    FRepository = ARepository;
    ShowCompany(ACompany);
    // The kind can be chosen for a new company only; once the record has an id it is fixed.
    cbKind->setEnabled(!ACompany.HasId());
    SetTitle(ACompany.HasId() ? QStringLiteral("Firma ") + ACompany.ShortName : QStringLiteral("Nowa firma"));
    setWindowTitle(QStringLiteral("Firma"));
    SetStatus(QString(), false);
    // Needed even after ShowCompany, which triggers the update only if the kind differs from the
    // one shown before.
    ApplyKindCaptions();
}

void TfrmCompany::SetRegistryLookup(TCompanyRegistryLookupFunc ALookup)
{
    // The function is moved in first, because the visibility on the next line is taken from the
    // stored one. Passing an empty function hides the button again.
    FRegistryLookup = std::move(ALookup);
    btnFetchRegistry->setVisible(bool(FRegistryLookup));
}

// Overwrites every field, including text typed but not saved. It leaves FCompany alone, so it can
// also show a lookup result that the user may still cancel.
void TfrmCompany::ShowCompany(const TCompany& ACompany)
{
    // Any kind other than the revenue records is shown as index 0, so the combo box is never left
    // without a selection.
    cbKind->setCurrentIndex(CompanyKindCode(ACompany.Kind) == CompanyKindCode(TCompanyKind::ckRevenueRecords) ? 1 : 0);
    edShortName->setText(ACompany.ShortName);
    edName->setText(ACompany.Name);
    edNip->setText(ACompany.NipText());
    edRegon->setText(ACompany.Regon);
    FZusShortName->setText(ACompany.ZusShortName);
    edBdo->setText(ACompany.Bdo);
    edEmail->setText(ACompany.Email);
    edFirstName->setText(ACompany.FirstName);
    edLastName->setText(ACompany.LastName);
    edPhone->setText(ACompany.Phone);
    edAddress1->setText(ACompany.AddressLine1);
    edAddress2->setText(ACompany.AddressLine2);
    edVoivodeship->setText(ACompany.Voivodeship);
    edCounty->setText(ACompany.County);
    edCommune->setText(ACompany.Commune);
    edCorrAddress1->setText(ACompany.CorrAddressLine1);
    edCorrAddress2->setText(ACompany.CorrAddressLine2);
    SetCompanyDateField(deBirthDate, ACompany.BirthDate);
    SetCompanyDateField(deStartDate, ACompany.StartDate);
}

// Adapts the form to the selected kind: the NIP becomes optional for revenue records, and two
// fields that do not apply to them are hidden. Their text is not cleared, so switching the kind
// there and back loses nothing.
void TfrmCompany::ApplyKindCaptions()
{
    const bool revenue = cbKind->currentIndex() == 1;
    if (TLayoutItem* nip = TLayoutItem::Of(edNip); nip && nip->CaptionLabel())
        nip->CaptionLabel()->setText(revenue ? QStringLiteral("NIP (opcjonalnie):") : QStringLiteral("NIP:"));
    SetControlVisible(edBdo, !revenue);
    SetControlVisible(FZusShortName, !revenue);
}

// Gives the record as it would be saved, without changing FCompany. The result is normalized, so
// its values can differ from the text in the fields.
TCompany TfrmCompany::EditedCompany() const
{
    // Starting from the loaded record keeps what has no field here, above all the id that tells a
    // changed company from a new one.
    TCompany c = FCompany;
    c.Kind = cbKind->currentIndex() == 1 ? TCompanyKind::ckRevenueRecords : TCompanyKind::ckBusiness;
    c.ShortName = edShortName->text();
    c.Name = edName->text();
    c.Nip = edNip->text();
    c.Regon = edRegon->text();
    c.Email = edEmail->text();
    c.FirstName = edFirstName->text();
    c.LastName = edLastName->text();
    c.Phone = edPhone->text();
    c.AddressLine1 = edAddress1->text();
    c.AddressLine2 = edAddress2->text();
    c.Voivodeship = edVoivodeship->text();
    c.County = edCounty->text();
    c.Commune = edCommune->text();
    c.CorrAddressLine1 = edCorrAddress1->text();
    c.CorrAddressLine2 = edCorrAddress2->text();
    // The BDO number and the ZUS name may still hold text in their hidden fields. For revenue
    // records they are emptied here, so that no value the user cannot see gets saved.
    c.Bdo = c.Kind == TCompanyKind::ckRevenueRecords ? QString() : edBdo->text();
    c.ZusShortName = c.Kind == TCompanyKind::ckRevenueRecords ? QString() : FZusShortName->text();
    c.BirthDate = CompanyDateFieldValue(deBirthDate);
    c.StartDate = CompanyDateFieldValue(deStartDate);
    return NormalizeCompany(c);
}

// Looks the company up by its NIP and shows the result in the fields; nothing is stored until
// Save. Returns false when there is no lookup function, no NIP or no success, each time with the
// status line set.
bool TfrmCompany::FetchFromRegistry()
{
    if (!FRegistryLookup) {
        SetStatus(QStringLiteral("Pobieranie danych z rejestrów nie jest dostępne w tym programie."), true);
        return false;
    }
    // The lookup gets the current input, not the loaded record, so a NIP typed a moment ago is
    // used and fields the lookup leaves alone keep their text.
    TCompany company = EditedCompany();
    if (company.Nip.isEmpty()) {
        SetStatus(QStringLiteral("Wpisz NIP firmy - dane z rejestrów są pobierane po NIP."), true);
        FocusControl(edNip);
        return false;
    }
    // Override cursors are stacked by Qt, so each one set must be restored exactly once. The
    // lookup blocks the window while this one is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString message;
    bool ok;
    try {
        ok = FRegistryLookup(company, message);
    } catch (const Exception& e) {
        ok = false;
        message = e.Message();
    }
    QApplication::restoreOverrideCursor();
    // After a failure the fields stay as typed, even if the lookup had already changed part of its
    // copy.
    if (ok)
        ShowCompany(company);
    SetStatus(message, !ok);
    return ok;
}

// Finds the control that belongs to a validation error, so that Save can put the focus on it. A
// new TCompanyField value needs its case here, or its error is shown without a field to go to.
QWidget* TfrmCompany::FieldControl(TCompanyField AField) const
{
    switch (AField) {
    case TCompanyField::cpfKind: return cbKind;
    case TCompanyField::cpfShortName: return edShortName;
    case TCompanyField::cpfName: return edName;
    case TCompanyField::cpfNip: return edNip;
    case TCompanyField::cpfEmail: return edEmail;
    case TCompanyField::cpfFirstName: return edFirstName;
    case TCompanyField::cpfLastName: return edLastName;
    case TCompanyField::cpfBirthDate: return deBirthDate;
    case TCompanyField::cpfPhone: return edPhone;
    case TCompanyField::cpfAddressLine1: return edAddress1;
    case TCompanyField::cpfAddressLine2: return edAddress2;
    case TCompanyField::cpfRegon: return edRegon;
    case TCompanyField::cpfStartDate: return deStartDate;
    case TCompanyField::cpfBdo: return edBdo;
    case TCompanyField::cpfCorrAddressLine1: return edCorrAddress1;
    case TCompanyField::cpfCorrAddressLine2: return edCorrAddress2;
    case TCompanyField::cpfVoivodeship: return edVoivodeship;
    case TCompanyField::cpfCounty: return edCounty;
    case TCompanyField::cpfCommune: return edCommune;
    case TCompanyField::cpfZusShortName: return FZusShortName;
    // An error that concerns no single field gives a null pointer.
    case TCompanyField::cpfNone: break;
    }
    return nullptr;
}

// Returns true only when the record is valid and, with a repository, stored. Each failure before
// that leaves FCompany unchanged.
bool TfrmCompany::Save()
{
    // Comes first because an invalid date is read as 0, the same as an empty field; once the
    // record is built the two can no longer be told apart.
    if (!CheckDateFields())
        return false;
    TCompany company = EditedCompany();
    const TCompanyValidationResult check = ValidateCompany(company);
    if (check.HasError()) {
        SetStatus(check.Message, true);
        // The message alone does not show where the error is, so the focus moves to the field
        // concerned.
        FocusControl(FieldControl(check.Field));
        return false;
    }
    if (FRepository) {
        try {
            FRepository->Save(company);
        } catch (const ECompanyError& e) {
            // An error of the repository is shown in the window, which stays open for a
            // correction. Only ECompanyError is handled this way; other exceptions pass on to the
            // caller.
            SetStatus(e.Message(), true);
            return false;
        }
        // Taken over only after the repository has accepted the record, so Company() never returns
        // data whose saving failed.
        FCompany = company;
        SetStatus(QStringLiteral("Zapisano firmę."), false);
        return true;
    }
    // Without a repository the checked record is just kept for the caller, and no message claims
    // that it was saved.
    FCompany = company;
    return true;
}

void TfrmCompany::SetStatus(const QString& AText, bool AIsError)
{
    ShowFormStatus(this, AText, AIsError ? TFormStatusColour::Error : TFormStatusColour::Normal);
}

void TfrmCompany::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // The status colour depends on the theme, so the same text is shown again. The cancel button
    // is the last control the constructor creates; while it is null the form is not finished and
    // there is nothing to recolour.
    if (btnCancel)
        SetStatus(StatusText(), StatusIsError());
}
