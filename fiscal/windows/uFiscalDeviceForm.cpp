/*
 * Edits the card of one fiscal register in a record dialog. The constructor builds the boxes,
 * connects them and calls ShowDevice, which fills them from FRecord; from then on each change runs
 * UpdateInfo, which reads the boxes through EditedDevice and shows either the error or a summary.
 * SaveDevice sends the same edited copy to the repository and takes it over into FRecord after a
 * successful save. FLoading keeps UpdateInfo quiet while the boxes are being filled.
 */
#include "fiscal/windows/uFiscalDeviceForm.h"

#include "db/uAppDateText.h"
#include "fiscal/windows/uFiscalReportForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

QString DeviceFormU(const char* AText)
{
    return QString::fromUtf8(AText);
}

} // namespace

TfrmFiscalDevice::TfrmFiscalDevice(QWidget* AOwner, TFiscalRepository* ARepository, const TFiscalDevice& ADevice,
                                   const TCompany& ACompany, bool ACanEdit)
    : TAppRecordDialogOf(AOwner, QStringLiteral("Kasa fiskalna"), QString(), ADevice, QString(), ACanEdit,
                         DeviceFormU("Tylko podgląd - zmiany kartoteki kas są zablokowane.")),
      FRepository(ARepository),
      FCompany(ACompany)
{
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Kasa fiskalna"));
    resize(680, 460);
    setMinimumSize(580, 400);
    // A new card has no company yet and gets the one the dialog was opened for; a card that
    // already has one keeps it.
    if (FRecord.CompanyId == 0)
        FRecord.CompanyId = FCompany.Id;

    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Kasa"));
    FNumber = AddText(group, QStringLiteral("Nr unikatowy kasy (NUK):"), 0, 130);
    // Three letters shown in capitals, then eight digits.
    FNumber->setInputMask(QStringLiteral(">AAA99999999;_"));
    FNumber->setToolTip(DeviceFormU("Numer unikatowy kasy (NUK) z tabliczki kasy lub wydruku raportu: 3 litery i 8 cyfr, np. "
                                    "ABC12345678 - litery wpisują się jako wielkie"));
    FRegistration = AddText(group, QStringLiteral("Nr ewidencyjny (US):"), 30);
    FRegistration->setToolTip(DeviceFormU("Numer ewidencyjny kasy nadany przez urząd skarbowy (z naklejki na kasie)"));
    FName = AddText(group, QStringLiteral("Nazwa / miejsce:"), 100);
    FName->setToolTip(DeviceFormU("Nazwa lub miejsce pracy kasy, np. Sklep Poznań - kasa 1"));
    FFrom = AddDate(group, QStringLiteral("Aktywna od:"));
    FFrom->setToolTip(DeviceFormU("Dzień fiskalizacji - od tego dnia kasa może mieć raporty dobowe"));
    FTo = AddDate(group, QStringLiteral("Aktywna do:"));
    FTo->setToolTip(DeviceFormU("Ostatni dzień pracy kasy (wyrejestrowanie, sprzedaż kasy); puste - kasa nadal pracuje"));
    FLastBefore = new QSpinBox(group);
    // QSpinBox holds any value set to this range, and 0 stands for no earlier report.
    FLastBefore->setRange(0, 99999);
    FLastBefore->setAlignment(Qt::AlignRight);
    AddItem(group, FLastBefore, QStringLiteral("Ostatni raport przed programem:"));
    FLastBefore->setToolTip(DeviceFormU("Numer ostatniego raportu dobowego tej kasy zarejestrowanego poza programem (np. w poprzednim "
                                        "programie); 0 - brak. Od niego program podpowiada kolejny numer raportu i sprawdza ciągłość "
                                        "numeracji"));
    FNotes = AddText(group, QStringLiteral("Uwagi:"), 256);
    FInfo = AddLabel(Body(), QString());
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FInfo->setWordWrap(true);
    // The boxes are listed as they stand on screen. FiscalKeysTest steps back with Shift+Tab from
    // the notes to the last report's number, so a change of their order breaks it.
    FinishRecordDialog({FNumber, FRegistration, FName, FFrom, FTo, FLastBefore, FNotes});

    for (QLineEdit* box : {FNumber, FRegistration, FName, FNotes})
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (!FLoading)
                UpdateInfo();
        });
    for (TDateEdit* box : {FFrom, FTo})
        connect(box, &TDateEdit::DateChanged, this, [this] {
            if (!FLoading)
                UpdateInfo();
        });
    connect(FLastBefore, &QSpinBox::valueChanged, this, [this] {
        if (!FLoading)
            UpdateInfo();
    });
    // Comes last, as it needs all the boxes and the info label to exist.
    ShowDevice();
}

QWidget* TfrmFiscalDevice::InitialFocus() { return FNumber; }

// UpdateInfo writes the label anew under the changed theme. The label is tested first because a
// theme can be applied before the constructor has made it.
void TfrmFiscalDevice::ApplyTheme()
{
    TAppRecordDialog::ApplyTheme();
    if (FInfo)
        UpdateInfo();
}

void TfrmFiscalDevice::ShowDevice()
{
    // Each box set below sends its change signal. Without the flag UpdateInfo would run on a mix
    // of old and new values; it runs once at the end instead.
    FLoading = true;
    SetTitle(FRecord.Id != 0 ? QStringLiteral("Kasa ") + FRecord.DeviceNo : QStringLiteral("Nowa kasa fiskalna"),
             FiscalCompanySubtitle(FCompany, "kartoteka kas fiskalnych"));
    FNumber->setText(FRecord.DeviceNo);
    FRegistration->setText(FRecord.RegistrationNo);
    FName->setText(FRecord.Name);
    SetDateEditValue(FFrom, FRecord.ActiveFrom);
    SetDateEditValue(FTo, FRecord.ActiveTo);
    FLastBefore->setValue(FRecord.LastReportBefore);
    FNotes->setText(FRecord.Notes);
    FLoading = false;
    UpdateInfo();
}

TFiscalDevice TfrmFiscalDevice::EditedDevice() const
{
    // Starts from a copy of the record, so the Id, the company and whatever else has no box here
    // survive the edit.
    TFiscalDevice d = FRecord;
    // QLineEdit leaves the blanks of the mask out of its text, so a half-typed number comes out
    // short, and it is for FiscalDeviceError to judge it.
    d.DeviceNo = FNumber->text().trimmed().toUpper();
    d.RegistrationNo = FRegistration->text().trimmed();
    d.Name = FName->text().trimmed();
    d.ActiveFrom = DateEditValue(FFrom);
    d.ActiveTo = DateEditValue(FTo);
    d.LastReportBefore = FLastBefore->value();
    d.Notes = FNotes->text().trimmed();
    return d;
}

QString TfrmFiscalDevice::InfoText() const { return FInfo->text(); }

void TfrmFiscalDevice::UpdateInfo()
{
    const TFiscalDevice d = EditedDevice();
    const QString error = FiscalDeviceError(d);
    const QString base = DeviceFormU("Raport dobowy można przypisać tylko do kasy aktywnej w dniu sprzedaży.");
    // An error takes the place of the summary, as sentences built from wrong dates or numbers
    // would mislead; the general rule stays below it.
    if (!error.isEmpty()) {
        SetFiscalLabel(FInfo, error + QStringLiteral("\r\n") + base, true);
        return;
    }
    QString text = base;
    // The period is put in front of the general rule, and a card without a closing day is shown as
    // still working.
    if (d.ActiveFrom != 0)
        text = Format(QStringLiteral("Kasa pracuje od %s%s. "), DateToText(d.ActiveFrom),
                      d.ActiveTo != 0 ? QStringLiteral(" do ") + DateToText(d.ActiveTo) : QStringLiteral(" (nadal)")) +
               text;
    // With 10 as the last earlier report the text names 11 as the first number in the program;
    // with 0 the sentence is left out.
    if (d.LastReportBefore > 0)
        text += Format(DeviceFormU(" Numeracja raportów dobowych w programie - od nr %d (ostatni raport przed programem: nr %d)."),
                       d.LastReportBefore + 1, d.LastReportBefore);
    SetFiscalLabel(FInfo, text, false);
}

// Returns true only when the card was stored. A refusal leaves FRecord and the boxes as they were,
// so the user can correct the entry and save again.
bool TfrmFiscalDevice::SaveDevice()
{
    if (!CanEdit()) {
        SetStatus(DeviceFormU("Tylko podgląd - zmiany kartoteki kas są zablokowane."), true);
        return false;
    }
    TFiscalDevice d = EditedDevice();
    // Kept from before the save, because a new card has 0 here and may come back with its Id; the
    // status text tells adding from saving by it.
    const int id = d.Id;
    try {
        FRepository->SaveDevice(d);
    } catch (const EFiscalError& E) {
        // Only the fiscal rules' own errors become a status text; any other exception passes on to
        // the caller.
        SetStatus(E.Message(), true);
        return false;
    }
    // Taken over before ShowDevice, which fills the boxes and picks the title from FRecord; a new
    // card thus changes from the title for a new register to its number.
    FRecord = d;
    FWasSaved = true;
    ShowDevice();
    SetStatus(Format(id != 0 ? DeviceFormU("Zapisano kasę %s.") : DeviceFormU("Dodano kasę %s."), d.DeviceNo));
    MarkSaved();
    return true;
}
