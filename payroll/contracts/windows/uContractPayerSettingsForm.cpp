/*
 * Loads a company's payer settings into editors, offers suggestions for the blank ones and writes
 * the result back. The constructor fills the fields from the store, ApplyDefaults may then
 * complete them, and Save reads them through ReadSettings, validates and stores. FSettings holds
 * the last stored state and is the base of ReadSettings, so data without an editor survive a save.
 * The window stays open after a save, which is why Execute reports FSaved instead of the dialog's
 * result.
 */
#include "payroll/contracts/windows/uContractPayerSettingsForm.h"

#include "payroll/contracts/windows/uContractFormParts.h"
#include "payroll/model/uPayroll.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppTheme.h"
#include "ui/uAppCatchToStatus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Type 0 stands for "brak", so a number without a type does not count, nor does a type whose
// number normalizes to nothing.
bool PayerHasDocument(qint32 AType, const QString& ANumber)
{
    return (AType == 1 || AType == 2) && !NormalizeIdDocumentNumber(ANumber).isEmpty();
}

// Cuts a list item down to its code: "1471 Warszawa-Mokotów" gives "1471". A text without a blank
// comes back whole, so a bare typed code works too.
QString PayerCodeBeforeBlank(const QString& AText)
{
    const QString text = AText.trimmed();
    const int blank = text.indexOf(u' ');
    return blank < 0 ? text : text.left(blank);
}

} // namespace

bool TContractPayerDefaults::IsEmpty() const
{
    // Source is left out on purpose: a named source without data suggests nothing.
    return OwnerPesel.trimmed().isEmpty() && TaxOfficeCode.trimmed().isEmpty() && !PayerHasDocument(IdDocumentType, IdDocumentNumber);
}

TfrmContractPayerSettings::TfrmContractPayerSettings(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany,
                                                     const TCivilContractAccess& AAccess, const QStringList& ATaxOffices)
    : TAppCodeForm(AOwner, QString::fromUtf8("Ustawienia płatnika"), ACompany.ShortName), FRepository(ARepository), FCompany(ACompany),
      FUserName(AAccess.UserName), FCanEdit(AAccess.CanPrepareDeclarations() || AAccess.CanEditContracts())
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno ustawień płatnika wymaga repozytorium umów."));
    // Set before the example line is first built; a caller can replace it through Clock().
    FClock = [] { return Now(); };
    FSettings = FRepository->GetPayerSettings(FCompany.Id);
    resize(720, height());

    TLayoutGroup* payer = AddGroup(Body(), QString::fromUtf8("Płatnik (dane firmy)"));
    const QString regon = FCompany.Regon.trimmed().isEmpty() ? QStringLiteral("brak") : FCompany.Regon;
    QString owner;
    if (FCompany.FirstName.trimmed().isEmpty() && FCompany.LastName.trimmed().isEmpty())
        owner = QString::fromUtf8("Płatnik inny niż osoba fizyczna (nazwa firmy w dokumentach)");
    else
        owner = Format(QString::fromUtf8("Właściciel: %s %s, data urodzenia %s"), FCompany.FirstName, FCompany.LastName,
                       FCompany.BirthDate == 0 ? QStringLiteral("brak") : PayrollDateText(FCompany.BirthDate));
    AddLabel(payer, Format(QStringLiteral("%s, NIP %s, REGON %s"), FCompany.Name, FCompany.NipText(), regon) + QStringLiteral("\r\n") + owner,
             true);
    FPesel = AddText(payer, QString::fromUtf8("PESEL właściciela (płatnik - osoba fizyczna):"), 11, 140);
    TLayoutGroup* document = AddPanel(payer, TLayoutDirection::Horizontal);
    // The item's index is stored as the document type, so the order of these three items must stay
    // as it is.
    FIdDocumentType = AddCombo(document, QString::fromUtf8("Dokument tożsamości właściciela:"),
                               {QStringLiteral("brak"), QStringLiteral("dowód osobisty"), QStringLiteral("paszport lub inny dokument")}, 200);
    FIdDocumentNumber = AddText(document, QStringLiteral("Seria i numer:"), 20, 120);
    FIdDocumentNumber->setToolTip(QString::fromUtf8(
        "Seria i numer dokumentu jak w zgłoszeniu płatnika w ZUS (bez spacji i kresek; dowód osobisty - 3 litery i 6 cyfr). Plik KEDU "
        "bez dokumentu - ePłatnik przy imporcie tworzy ZUS ZIPA."));
    FTaxOffice = AddCombo(payer, QString::fromUtf8("Urząd skarbowy płatnika (PIT-4R, PIT-8AR):"), ATaxOffices);
    // Editable, so that a code not on the list can be shown and typed. NoInsert keeps typed texts
    // out of the list, and index -1 leaves the field without a preselected office.
    FTaxOffice->setEditable(true);
    FTaxOffice->setInsertPolicy(QComboBox::NoInsert);
    FTaxOffice->setCurrentIndex(-1);
    FZusAccount = AddText(payer, QString::fromUtf8("Numer rachunku składkowego ZUS (NRS - przelew składek):"), 34, 280);

    TLayoutGroup* pay = AddGroup(Body(), QString::fromUtf8("Termin wypłaty wynagrodzeń (nowe listy płac)"));
    TLayoutGroup* payRow = AddPanel(pay, TLayoutDirection::Horizontal);
    // The last day of the month takes index 0, so day n sits at index n and the index serves as
    // PayDay without conversion.
    QStringList days{QString::fromUtf8("ostatni dzień miesiąca")};
    for (int day = 1; day <= 31; ++day)
        days << QString::number(day);
    FPayDay = AddCombo(payRow, QString::fromUtf8("Dzień wypłaty:"), days, 180);
    FNextMonth = AddCheck(payRow, QString::fromUtf8("W następnym miesiącu (najpóźniej 10. dnia)"));
    FNextMonth->setToolTip(QString::fromUtf8("Wypłata wynagrodzenia najpóźniej 10. dnia następnego miesiąca - Kodeks pracy, art. 85 § 2"));
    FExample = AddLabel(pay, QString(), true);
    FExample->setObjectName(QStringLiteral("lblExample"));

    TLayoutGroup* benefits = AddGroup(Body(), QString::fromUtf8("Zasiłki chorobowe, opiekuńcze i z ubezpieczenia wypadkowego"));
    // The index is cast to TBenefitsPayer and back, so the items have to follow the order of that
    // enumeration.
    FBenefits = AddCombo(benefits, QString::fromUtf8("Wypłaca:"),
                         {QString::fromUtf8("automatycznie - płatnik przy ponad 20 ubezpieczonych na 30 listopada poprzedniego roku"),
                          QString::fromUtf8("płatnik (firma)"), QStringLiteral("ZUS")});
    AddLabel(benefits,
             QString::fromUtf8("Płatnik zgłaszający do ubezpieczenia chorobowego ponad 20 ubezpieczonych (stan na 30 listopada "
                               "poprzedniego roku) sam wypłaca zasiłki na liście płac i potrąca je w DRA (art. 61 ustawy zasiłkowej); "
                               "pozostałym zasiłki wypłaca ZUS (zaświadczenie Z-3)."),
             true);
    AddLabel(Body(), QString::fromUtf8("Dane płatnika (nazwa, NIP, REGON, imię i nazwisko, data urodzenia) zmienia się w danych firmy."),
             true);
    // Settings, not a record: "Zapisz" stores them and says so, and the window stays until "Zamknij".
    if (FCanEdit)
        AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { Save(); })->setDefault(true);
    // Without the edit right there is no save button, and this one becomes the default.
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(!FCanEdit);

    FPesel->setText(FSettings.OwnerPesel);
    // A stored type outside 0 to 2 is shown as "brak", and the next save then writes 0.
    FIdDocumentType->setCurrentIndex(FSettings.OwnerIdDocumentType >= 0 && FSettings.OwnerIdDocumentType <= 2 ? FSettings.OwnerIdDocumentType
                                                                                                            : 0);
    FIdDocumentNumber->setText(FSettings.OwnerIdDocumentNumber);
    FZusAccount->setText(FSettings.ZusAccount);
    SelectTaxOffice(FSettings.TaxOfficeCode);
    // A stored day outside 1 to 31 falls back to index 0, the last day of the month.
    FPayDay->setCurrentIndex(FSettings.PayDay >= 1 && FSettings.PayDay <= 31 ? FSettings.PayDay : 0);
    FNextMonth->setChecked(FSettings.PayNextMonth);
    FBenefits->setCurrentIndex(static_cast<int>(FSettings.BenefitsPayer));
    // Connected after the fields are filled, so the example is not rebuilt from half-loaded
    // settings; the call below builds it once.
    connect(FPayDay, &QComboBox::currentIndexChanged, this, [this] { UpdateExample(); });
    connect(FNextMonth, &QCheckBox::toggled, this, [this] { UpdateExample(); });
    UpdateExample();
    for (QWidget* editor : std::initializer_list<QWidget*>{FPesel, FIdDocumentType, FIdDocumentNumber, FTaxOffice, FZusAccount, FPayDay,
                                                           FNextMonth, FBenefits})
        editor->setEnabled(FCanEdit);
    if (!FCanEdit)
        SetStatus(QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów albo deklaracji płatnika."));
}

bool TfrmContractPayerSettings::Execute(TCivilContractRepository* ARepository, const TCompany& ACompany, const TCivilContractAccess& AAccess,
                                        const QStringList& ATaxOffices, const TContractPayerDefaults& ADefaults)
{
    EnsureAppTheme();
    TfrmContractPayerSettings form(nullptr, ARepository, ACompany, AAccess, ATaxOffices);
    // Has to follow the constructor, which puts the stored values into the fields; what is still
    // blank then may be suggested.
    form.ApplyDefaults(ADefaults);
    form.exec();
    // Closing ends with mrCancel even after a successful save, so the flag tells the caller what
    // happened.
    return form.FSaved;
}

void TfrmContractPayerSettings::SelectTaxOffice(const QString& ACode)
{
    const int index = ComboIndexOfCode(FTaxOffice, ACode);
    // A code missing from the list stays as typed text, so a later save does not lose it.
    if (index >= 0)
        FTaxOffice->setCurrentIndex(index);
    else
        FTaxOffice->setEditText(ACode);
}

QString TfrmContractPayerSettings::SelectedTaxOfficeCode() const
{
    return PayerCodeBeforeBlank(FTaxOffice->currentText());
}

TContractPayerSettings TfrmContractPayerSettings::ReadSettings() const
{
    // Starts from the stored record and overwrites what has an editor. Nothing is validated here,
    // because the example line also reads half-entered fields.
    TContractPayerSettings s = FSettings;
    s.TaxOfficeCode = SelectedTaxOfficeCode();
    s.OwnerPesel = FPesel->text().trimmed();
    // A combo without a choice has index -1, which becomes 0, the "brak" item.
    s.OwnerIdDocumentType = qMax(0, FIdDocumentType->currentIndex());
    s.OwnerIdDocumentNumber = NormalizeIdDocumentNumber(FIdDocumentNumber->text());
    // An account pasted in groups is joined: "12 3456" becomes "123456".
    s.ZusAccount = FZusAccount->text().trimmed().remove(u' ');
    s.PayDay = qMax(0, FPayDay->currentIndex());
    s.PayNextMonth = FNextMonth->isChecked();
    s.BenefitsPayer = FBenefits->currentIndex() >= 0 ? static_cast<TBenefitsPayer>(FBenefits->currentIndex()) : bpAuto;
    return s;
}

QString TfrmContractPayerSettings::ExampleText() const
{
    // Reads the fields and not FSettings, so the line follows choices that are not saved yet.
    const TContractPayerSettings s = ReadSettings();
    const QDate today = ToQDate(FClock ? FClock() : Now());
    return Format(QString::fromUtf8("Termin: %s. Lista płac za %s - wypłata %s."), s.PayDayText(), MonthYearText(today.year(), today.month()),
                  PayrollDateText(s.PayDateFor(today.year(), today.month())));
}

void TfrmContractPayerSettings::UpdateExample()
{
    FExample->setText(ExampleText());
}

void TfrmContractPayerSettings::ApplyDefaults(const TContractPayerDefaults& ADefaults)
{
    // Suggestions change nothing in the store until Save, and a read-only window gets none, since
    // its user could not save them.
    if (!FCanEdit || ADefaults.IsEmpty())
        return;
    QStringList filled;
    if (FPesel->text().trimmed().isEmpty() && !ADefaults.OwnerPesel.isEmpty()) {
        FPesel->setText(ADefaults.OwnerPesel);
        filled << QStringLiteral("PESEL");
    }
    if (SelectedTaxOfficeCode().isEmpty() && !ADefaults.TaxOfficeCode.isEmpty()) {
        SelectTaxOffice(ADefaults.TaxOfficeCode);
        filled << QString::fromUtf8("urząd skarbowy");
    }
    // Type and number are suggested as a pair and just when both are still blank; otherwise a
    // number typed by the user could end up beside a suggested type. Index below 1 covers "brak"
    // as well as no choice.
    if (FIdDocumentType->currentIndex() < 1 && FIdDocumentNumber->text().trimmed().isEmpty() &&
        PayerHasDocument(ADefaults.IdDocumentType, ADefaults.IdDocumentNumber)) {
        FIdDocumentType->setCurrentIndex(ADefaults.IdDocumentType);
        FIdDocumentNumber->setText(NormalizeIdDocumentNumber(ADefaults.IdDocumentNumber));
        filled << QString::fromUtf8("dokument tożsamości");
    }
    // Names the filled fields, for example "PESEL, urząd skarbowy", so the user knows what to
    // check before saving.
    if (!filled.isEmpty())
        SetStatus(Format(QString::fromUtf8("Podpowiedź z danych %s: %s - sprawdź i zapisz."), ADefaults.Source, filled.join(QStringLiteral(", "))));
}

bool TfrmContractPayerSettings::Save()
{
    if (!FCanEdit)
        return false;
    TContractPayerSettings settings = ReadSettings();
    if (!ValidToStatus(*this, ValidateContractPayerSettings(settings)))
        return false;
    // A refusal by the store leaves FSettings and FSaved untouched and the entered values in the
    // fields, so the user can correct them and try again.
    if (!ContractStoreWrite(this, [&] { FRepository->SavePayerSettings(settings, FUserName); }))
        return false;
    FSettings = settings;
    FSaved = true;
    SetStatus(QString::fromUtf8("Zapisano ustawienia płatnika."));
    return true;
}
