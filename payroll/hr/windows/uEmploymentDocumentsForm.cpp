/*
 * Shows a dialog that turns the choices made for one employment contract into a document request
 * and hands the built document to a replaceable display callback. The constructor fills the combos
 * from the contract and its stored changes. After that, ReadRequest is the single place where the
 * controls become a request, and UpdateControls, Preview and ShowCertificates all work from it.
 * Combo positions double as enum values and as indexes into FChanges, so the lists must keep their
 * order. Access rights are applied twice: when buttons are enabled and again inside the actions,
 * which are public.
 */
#include "payroll/hr/windows/uEmploymentDocumentsForm.h"

#include "payroll/hr/windows/uEmploymentCertificateForm.h"
#include "payroll/model/uPayroll.h"
#include "payroll/storage/uPayrollRepository.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>

namespace {

const QString EdfNoPrint = QStringLiteral("Wydruk dokumentów kadrowych wymaga prawa wydruku w kadrach i płacach.");

int EdfYear(TDateTime ADay) { return ToQDate(ADay).year(); }

} // namespace

TfrmEmploymentDocuments::TfrmEmploymentDocuments(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                                 const TEmploymentContract& AContract, const TPayrollAccess& AAccess, TDateTime AToday)
    : TAppCodeForm(AOwner, QString(), QString()), FRepository(ARepository)
{
    // Checked before anything else in the body, because GetChanges is called on the pointer
    // further down.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno dokumentów kadrowych wymaga repozytorium kadr i płac."));
    SetTitle(QStringLiteral("Dokumenty kadrowe"), Format(QStringLiteral("%s - %s"), AContract.Number, AContract.PersonName));
    FCompany = ACompany;
    FContract = AContract;
    FAccess = AAccess;
    // Default display, which a caller can swap through ShowDocument(). Preview calls it without
    // testing for an empty function, so a replacement has to be callable.
    FShowDocument = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    // Runs later, from ShowCertificates, so it reads the window's own copies of company, contract
    // and access rather than the constructor's arguments.
    FCertificatesProc = [this] {
        TfrmEmploymentCertificates::Execute(FRepository, FCompany, FContract.PersonId, FContract.PersonName, FAccess);
    };
    resize(640, 380);
    const TDateTime today = AToday != 0 ? DateOf(AToday) : DateOf(Now());
    FChanges = ARepository->GetChanges(AContract.Id);

    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Dokument"));
    QStringList kinds;
    // Kinds are added in enum order from 0, so the combo index equals the enum value; ReadRequest
    // and SelectKind cast between the two without a lookup. The loop ends at edkCertificate, so a
    // kind placed after it would not be offered.
    for (int i = 0; i <= static_cast<int>(TEmploymentDocumentKind::edkCertificate); ++i)
        kinds << EmploymentDocumentKindText(static_cast<TEmploymentDocumentKind>(i));
    FKind = AddCombo(group, QStringLiteral("Rodzaj dokumentu:"), kinds, 420);
    FDate = AddDate(group, QStringLiteral("Data wystawienia:"));
    const int firstYear = EdfYear(AContract.StartDate);
    // The years run from the contract's start to its end or to today, whichever is earlier. With
    // today in 2025, a contract from 2019 to 2022 offers 2022 down to 2019, and an open one from
    // 2023 offers 2025 down to 2023. A contract that starts only in 2026 would give an end before
    // its start, so the next check raises the last year to 2026 and one entry remains.
    int lastYear = AContract.EndDate != 0 && EdfYear(AContract.EndDate) < EdfYear(today) ? EdfYear(AContract.EndDate) : EdfYear(today);
    if (lastYear < firstYear)
        lastYear = firstYear;
    QStringList years;
    for (int y = lastYear; y >= firstYear; --y)
        years << QString::number(y);
    FYear = AddCombo(group, QStringLiteral("Rok (karta urlopowa):"), years, 100);
    QStringList changes;
    // One entry for each element of FChanges in the same order, since ReadRequest uses the combo
    // index to find the change's id.
    for (const TEmploymentChange& c : FChanges)
        changes << Format(QStringLiteral("od %s - %s, %s"), PayrollDateText(c.ValidFrom), c.Position,
                          WorkTimeText(c.WorkTimeNumerator, c.WorkTimeDenominator));
    FChange = AddCombo(group, QStringLiteral("Zmiana warunków (aneks):"), changes, 420);
    FIncludePay = AddCheck(group, QStringLiteral("Świadectwo pracy: wysokość i składniki wynagrodzenia (na żądanie pracownika)"));
    FInfo = AddLabel(group, QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));

    FCertificatesButton = AddFooterButton(QStringLiteral("Świadectwa pracy..."), TAppIcon::aiRecordCard, [this] { ShowCertificates(); });
    FCertificatesButton->setToolTip(
        QStringLiteral("Rejestr świadectw pracownika: zapis z poprawioną treścią, numer, dzień wystawienia i doręczenia, sprostowanie"));
    FPreviewButton = AddFooterButton(QStringLiteral("Podgląd wydruku"), TAppIcon::aiPrint, [this] { Preview(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // Defaults go in before the signal is connected, so UpdateControls runs once, by the explicit
    // call, when the values are complete. The newest year comes first in its list, while the
    // change combo starts on its last entry.
    FKind->setCurrentIndex(0);
    SetDateEditValue(FDate, today);
    FYear->setCurrentIndex(years.isEmpty() ? -1 : 0);
    FChange->setCurrentIndex(FChanges.isEmpty() ? -1 : int(FChanges.size()) - 1);
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    UpdateControls();
    if (!FAccess.CanPrint())
        SetStatus(EdfNoPrint, true);
}

void TfrmEmploymentDocuments::Execute(TPayrollRepository* ARepository, const TCompany& ACompany, const TEmploymentContract& AContract,
                                      const TPayrollAccess& AAccess)
{
    EnsureAppTheme();
    TfrmEmploymentDocuments form(nullptr, ARepository, ACompany, AContract, AAccess);
    form.exec();
}

// Copies all the options whatever the kind is; a disabled control still contributes its value.
// Without a selected kind the request falls back to edkContract, an unreadable year becomes the
// current one, and a missing change becomes id 0.
TEmploymentDocumentRequest TfrmEmploymentDocuments::ReadRequest() const
{
    const int index = FKind->currentIndex();
    const auto kind = index < 0 ? TEmploymentDocumentKind::edkContract : static_cast<TEmploymentDocumentKind>(index);
    TEmploymentDocumentRequest r = MakeEmploymentDocumentRequest(kind, FContract.Id, DateEditValue(FDate));
    bool ok = false;
    const int year = FYear->currentText().toInt(&ok);
    r.Year = ok ? year : QDate::currentDate().year();
    const int change = FChange->currentIndex();
    r.ChangeId = change >= 0 && change < FChanges.size() ? FChanges.at(change).Id : 0;
    r.IncludePay = FIncludePay->isChecked();
    return r;
}

// Setting an index that is already current emits no signal, so UpdateControls is called here as
// well. A second run does no harm, as it only derives state from the controls.
void TfrmEmploymentDocuments::SelectKind(TEmploymentDocumentKind AKind)
{
    FKind->setCurrentIndex(static_cast<int>(AKind));
    UpdateControls();
}

// Derives the enabled state and the hint from the selected kind and the access rights, and changes
// no entered value. The change combo also needs at least one stored change, and the certificates
// button needs both the certificate kind and the right to view employment.
void TfrmEmploymentDocuments::UpdateControls()
{
    const TEmploymentDocumentKind kind = ReadRequest().Kind;
    const bool certificate = kind == TEmploymentDocumentKind::edkCertificate;
    SetControlEnabled(FYear, EmploymentDocumentNeedsYear(kind));
    SetControlEnabled(FChange, EmploymentDocumentNeedsChange(kind) && !FChanges.isEmpty());
    SetControlEnabled(FIncludePay, certificate);
    SetControlEnabled(FDate, kind != TEmploymentDocumentKind::edkLeaveCard);
    SetControlEnabled(FPreviewButton, FAccess.CanPrint());
    SetControlEnabled(FCertificatesButton, certificate && FAccess.CanViewEmployment());
    QString info;
    switch (kind) {
    case TEmploymentDocumentKind::edkConditions:
        info = QStringLiteral("Informację przekazuje się w ciągu 7 dni od dopuszczenia do pracy (pkt 2 - 30 dni).");
        break;
    case TEmploymentDocumentKind::edkChange:
        info = FChanges.isEmpty()
                   ? QStringLiteral("Umowa nie ma zmian warunków - dodaj zmianę w oknie umowy (zakładka „Zmiany warunków”).")
                   : QStringLiteral("Porozumienie zmieniające z warunkami przed zmianą i od dnia zmiany.");
        break;
    case TEmploymentDocumentKind::edkTermination:
        info = QStringLiteral("Dokument według trybu rozwiązania wpisanego w umowie (zakładka „Rozwiązanie”): porozumienie stron, "
                              "wypowiedzenie (okres wypowiedzenia od daty doręczenia), rozwiązanie bez wypowiedzenia.");
        break;
    case TEmploymentDocumentKind::edkCertificate:
        info = QStringLiteral("Świadectwo pracy według wzoru z rozporządzenia (Dz.U. 2024 poz. 1016). „Podgląd wydruku” - projekt z danych "
                              "programu (pola, których program nie zna - strona „Do uzupełnienia”); „Świadectwa pracy...” - zapis z "
                              "poprawioną treścią, numerem i dniem wystawienia, sprostowanie.");
        break;
    default: break;
    }
    FInfo->setText(info);
}

// Returns true only after the document was built and passed to the display callback. The print
// right is tested again because the method can be called without the button.
bool TfrmEmploymentDocuments::Preview()
{
    if (!FAccess.CanPrint()) {
        SetStatus(EdfNoPrint, true);
        return false;
    }
    TEmploymentDocumentRequest r = ReadRequest();
    // An emptied date field reads as 0 and is replaced by the system date.
    if (r.Date == 0)
        r.Date = DateOf(Now());
    TPrintDocument document;
    // Only the building is guarded: an EPayrollError becomes a status message and the window stays
    // usable. Other exceptions, and those raised by the display callback, pass on to the caller.
    try {
        document = BuildEmploymentDocument(FRepository, r);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FShowDocument(document);
    SetStatus(Format(QStringLiteral("Przygotowano: %s."), EmploymentDocumentKindText(r.Kind)));
    return true;
}

// Repeats the conditions that enable the button. True means the request was allowed, even if the
// callback is empty and nothing opened.
bool TfrmEmploymentDocuments::ShowCertificates()
{
    if (ReadRequest().Kind != TEmploymentDocumentKind::edkCertificate || !FAccess.CanViewEmployment())
        return false;
    if (FCertificatesProc)
        FCertificatesProc();
    return true;
}
