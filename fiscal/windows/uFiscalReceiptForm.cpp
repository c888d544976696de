/*
 * Edits one cash-register receipt and shows, as the user types, what is wrong with it and how it
 * relates to a daily report. The constructor builds the fields and ShowReceipt fills them from
 * FRecord; later changes are read back through EditedReceipt, which UpdateInfo validates for the
 * info label. A new sale date also reloads the devices and the daily reports. FLoading silences
 * the change handlers while code fills the fields. SaveReceipt passes the edited copy to the
 * repository and replaces FRecord only after that succeeds.
 */
#include "fiscal/windows/uFiscalReceiptForm.h"

#include "fiscal/windows/uFiscalDeviceForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString ReceiptFormU(const char* AText)
{
    return QString::fromUtf8(AText);
}

const QString ReceiptAmountError = QString::fromUtf8("Kwota jest niepoprawna - wpisz liczbę, np. 49,99.");

} // namespace

TfrmFiscalReceipt::TfrmFiscalReceipt(QWidget* AOwner, TFiscalRepository* ARepository, const TFiscalReceipt& AReceipt,
                                     const TCompany& ACompany, const QString& AUser, bool ACanEdit)
    : TAppRecordDialogOf(AOwner, QStringLiteral("Paragon"), QString(), AReceipt, AUser, ACanEdit,
                         ReceiptFormU("Tylko podgląd - zmiany paragonów są zablokowane.")),
      FRepository(ARepository),
      FCompany(ACompany)
{
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Paragon"));
    resize(720, 550);
    setMinimumSize(600, 480);
    if (FRecord.CompanyId == 0)
        FRecord.CompanyId = FCompany.Id;

    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Paragon"));
    FNumber = AddText(group, QStringLiteral("Numer paragonu:"), 30);
    FNumber->setToolTip(QStringLiteral("Numer paragonu z wydruku"));
    FDate = AddDate(group, ReceiptFormU("Data sprzedaży:"));
    TLayoutGroup* devicePanel = AddPanel(group, TLayoutDirection::Horizontal);
    FDevice = AddCombo(devicePanel, QStringLiteral("Kasa fiskalna:"), {}, 220);
    FDevice->setToolTip(ReceiptFormU("Kasa fiskalna z kartoteki kas (opcjonalnie) - tylko kasy aktywne w dniu paragonu"));
    FAddDevice = AddButton(devicePanel, ReceiptFormU("Dodaj kasę..."), TAppIcon::aiAdd, [this] { AddDevice(); });
    FAddDevice->setToolTip(ReceiptFormU("Dodaj kasę do kartoteki kas fiskalnych - po zapisie zostanie wybrana na paragonie"));
    FGross = AddText(group, ReceiptFormU("Kwota brutto (zł):"), 0, 120);
    FGross->setAlignment(Qt::AlignRight);
    FGross->setToolTip(QStringLiteral("Kwota do zapłaty z paragonu (brutto)"));
    FNip = AddText(group, QStringLiteral("NIP nabywcy:"), 13, 130);
    FNip->setToolTip(QStringLiteral("NIP nabywcy wydrukowany na paragonie (opcjonalnie)"));
    FReport = AddCombo(group, QStringLiteral("Raport dobowy:"), {}, 400);
    FReport->setToolTip(ReceiptFormU("Raport dobowy z dnia paragonu, w którym paragon jest ujęty"));
    FNotes = AddText(group, QStringLiteral("Uwagi:"), 1000);
    TLayoutGroup* control = AddGroup(Body(), QStringLiteral("Kontrola"));
    FInfo = AddLabel(control, QString());
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FInfo->setWordWrap(true);
    Body()->SetItemStretch(control, 1);
    FSaveButton = FinishRecordDialog({FNumber, FDate, FDevice, FGross, FNip, FReport, FNotes});

    // Filling the fields in code also fires their signals; FLoading keeps UpdateInfo from judging
    // a half-filled form.
    const auto change = [this] {
        if (!FLoading)
            UpdateInfo();
    };
    for (QLineEdit* box : {FNumber, FGross, FNip, FNotes})
        connect(box, &QLineEdit::textChanged, this, change);
    for (TFilterComboBox* box : {FDevice, FReport})
        connect(box, &QComboBox::currentIndexChanged, this, change);
    connect(FDate, &TDateEdit::DateChanged, this, [this] { SaleDateChanged(); });
    FDeviceEditor = [this](TFiscalDevice& ADevice) { return TfrmFiscalDevice::Execute(FRepository, ADevice, FCompany, CanEdit()); };
    ShowReceipt();
}

QWidget* TfrmFiscalReceipt::InitialFocus() { return FNumber; }

void TfrmFiscalReceipt::ApplyTheme()
{
    TAppRecordDialog::ApplyTheme();
    if (FInfo)
        UpdateInfo();
}

// Puts FRecord into the fields, at opening and again after a save. The date has to go in before
// LoadDevices and LoadReports, since both read the day from FDate.
void TfrmFiscalReceipt::ShowReceipt()
{
    FLoading = true;
    SetTitle(FRecord.Id != 0 ? QStringLiteral("Paragon ") + FRecord.ReceiptNo : QStringLiteral("Nowy paragon"),
             FiscalCompanySubtitle(FCompany, "sprzedaż z kasy rejestrującej"));
    FNumber->setText(FRecord.ReceiptNo);
    SetDateEditValue(FDate, FRecord.SaleDate);
    LoadDevices(FRecord.DeviceNo);
    // A zero amount is shown as an empty box, and an empty box parses back to zero, so the round
    // trip keeps the value.
    FGross->setText(FRecord.Gross == Currency() ? QString() : FiscalAmountText(FRecord.Gross));
    FNip->setText(FRecord.BuyerNip);
    FNotes->setText(FRecord.Notes);
    LoadReports(FRecord.ReportId);
    FLoading = false;
    if (FSaveButton)
        FSaveButton->setEnabled(CanEdit());
    FAddDevice->setEnabled(CanEdit() && FRepository);
    UpdateInfo();
}

// Refills the device list for the day in FDate and selects the number that FiscalDeviceChoiceOn
// settles on for ASelectDeviceNo; if that is empty, the row for no device is selected.
void TfrmFiscalReceipt::LoadDevices(const QString& ASelectDeviceNo)
{
    const TFiscalDevices all = FRepository ? FRepository->GetDevices() : TFiscalDevices();
    const TDateTime day = DateEditValue(FDate);
    const TFiscalDeviceChoice choice =
        FiscalDeviceChoiceOn(all, day, ASelectDeviceNo, ReceiptFormU(" (nieaktywna w dniu paragonu)"));
    FDevices = choice.Devices;
    const QStringList texts = QStringList{QStringLiteral("(bez kasy)")} + choice.Texts;
    const QString& wanted = choice.WantedNo;
    // The earlier value is put back rather than false, because ShowReceipt calls this while it is
    // still loading.
    const bool was = FLoading;
    FLoading = true;
    FDevice->clear();
    FDevice->addItems(texts);
    // Row 0 is the entry for no device, so the device at index 2 of FDevices sits in row 3;
    // SelectedDevice takes the 1 off again.
    FDevice->setCurrentIndex(wanted.isEmpty() ? 0 : IndexOfFiscalDeviceNo(FDevices, wanted) + 1);
    FLoading = was;
}

// Offers just the daily reports of the receipt's day. If AReportId is 0 or not among them, the
// entry for no report stays selected.
void TfrmFiscalReceipt::LoadReports(int AReportId)
{
    const TDateTime day = DateEditValue(FDate);
    FReports = day != 0 && FRepository ? FRepository->GetReportList(day, day) : TFiscalDailyReports();
    QStringList texts{QStringLiteral("(bez raportu)")};
    int chosen = 0;
    for (int i = 0; i < FReports.size(); ++i) {
        const TFiscalDailyReport& r = FReports.at(i);
        texts << Format(ReceiptFormU("Raport nr %d, kasa %s, brutto %s zł%s"), r.ReportNo, r.DeviceNo, FiscalAmountText(r.GrossTotal()),
                        r.Draft ? QStringLiteral(" (roboczy)") : QString());
        if (AReportId != 0 && r.Id == AReportId)
            chosen = i + 1;
    }
    const bool was = FLoading;
    FLoading = true;
    FReport->clear();
    FReport->addItems(texts);
    FReport->setCurrentIndex(chosen);
    FLoading = was;
}

TFiscalDevice TfrmFiscalReceipt::SelectedDevice() const
{
    const int i = FDevice->currentIndex() - 1;
    return i >= 0 && i < FDevices.size() ? FDevices.at(i) : TFiscalDevice();
}

// Builds the receipt on top of a copy of FRecord, so what has no field here, such as Id, CompanyId
// and InvoiceId, survives. An amount that does not parse becomes zero, so a caller that cares
// about it has to test the text itself.
TFiscalReceipt TfrmFiscalReceipt::EditedReceipt() const
{
    TFiscalReceipt r = FRecord;
    r.ReceiptNo = FNumber->text().trimmed();
    r.SaleDate = DateEditValue(FDate);
    r.DeviceNo = SelectedDevice().DeviceNo;
    Currency gross;
    r.Gross = TryParseFiscalAmount(FGross->text(), gross) ? gross : Currency();
    // Hyphens and spaces go, so 123-456-78-90 is kept as 1234567890.
    r.BuyerNip = FNip->text().trimmed().remove(u'-').remove(u' ');
    const int report = FReport->currentIndex() - 1;
    r.ReportId = report >= 0 && report < FReports.size() ? FReports.at(report).Id : 0;
    r.Notes = FNotes->text().trimmed();
    return r;
}

QString TfrmFiscalReceipt::InfoText() const { return FInfo->text(); }

// Recomputes the label from the fields without changing FRecord. Problems come first and give the
// label the warning colour; the notes on a simplified invoice, a linked invoice or a lacking
// report do not do so by themselves.
void TfrmFiscalReceipt::UpdateInfo()
{
    const TFiscalReceipt r = EditedReceipt();
    Currency dummy;
    // With a bad amount the validator would see zero and judge the wrong number, so the amount
    // error replaces its findings.
    const QString problems = TryParseFiscalAmount(FGross->text(), dummy) ? InvoiceIssuesText(ValidateFiscalReceipt(r), false).trimmed()
                                                                         : ReceiptAmountError;
    QStringList notes;
    if (r.IsSimplifiedInvoice())
        notes << ReceiptFormU("Paragon z NIP nabywcy do 450 zł - faktura uproszczona (do 31.12.2026).");
    if (r.InvoiceId != 0)
        notes << ReceiptFormU("Paragon jest powiązany z fakturą do paragonu (FP) - sprzedaż wykazuje raport dobowy, nie faktura.");
    if (r.ReportId == 0)
        notes << ReceiptFormU("Paragon nie jest przypisany do raportu dobowego - wybierz raport, gdy zostanie zarejestrowany.");
    const QString noteText = notes.join(QStringLiteral("\r\n"));
    if (!problems.isEmpty())
        SetFiscalLabel(FInfo, noteText.isEmpty() ? problems : problems + QStringLiteral("\r\n") + noteText, true);
    else
        SetFiscalLabel(FInfo, noteText, false);
}

void TfrmFiscalReceipt::SaleDateChanged()
{
    if (FLoading)
        return;
    // Taken before the lists are rebuilt, since it reads the chosen report and device through
    // them. The device is looked up again for the new day; a report missing from the new day's
    // list falls back to no report.
    const TFiscalReceipt r = EditedReceipt();
    LoadReports(r.ReportId);
    LoadDevices(r.DeviceNo);
    UpdateInfo();
}

bool TfrmFiscalReceipt::SaveReceipt()
{
    if (!CanEdit()) {
        SetStatus(ReceiptFormU("Tylko podgląd - zmiany paragonów są zablokowane."), true);
        return false;
    }
    Currency dummy;
    // EditedReceipt would turn this text into zero, so a bad amount has to stop the save here.
    if (!TryParseFiscalAmount(FGross->text(), dummy)) {
        SetStatus(ReceiptAmountError, true);
        return false;
    }
    TFiscalReceipt receipt = EditedReceipt();
    const bool isNew = receipt.Id == 0;
    try {
        FRepository->SaveReceipt(receipt, UserName());
    } catch (const EFiscalValidation& E) {
        SetStatus(InvoiceIssuesText(E.Issues(), true).trimmed().replace(QStringLiteral("\r\n"), QStringLiteral(" ")), true);
        return false;
    } catch (const EFiscalError& E) {
        SetStatus(E.Message(), true);
        return false;
    }
    FRecord = receipt;
    FWasSaved = true;
    ShowReceipt();
    SetStatus(Format(isNew ? QStringLiteral("Dodano paragon %s.") : QStringLiteral("Zapisano paragon %s."), receipt.ReceiptNo));
    MarkSaved();
    return true;
}

// Lets the user add a device card and selects it on the receipt. Returns false when editing is
// blocked, there is no repository or editor, or the card was not confirmed.
bool TfrmFiscalReceipt::AddDevice()
{
    if (!CanEdit() || !FRepository || !FDeviceEditor)
        return false;
    TFiscalDevice card;
    card.CompanyId = FCompany.Id;
    const TDateTime day = DateEditValue(FDate);
    // The card starts on the day of the receipt, or today without one, because the device list is
    // filtered by that day.
    card.ActiveFrom = day != 0 ? day : Date();
    if (!FDeviceEditor(card))
        return false;
    // The list is refilled with FLoading on, so the change of device triggers no UpdateInfo; it is
    // called below instead.
    LoadDevices(card.DeviceNo);
    SetStatus(Format(ReceiptFormU("Dodano kasę %s i wybrano ją na paragonie."), card.DeviceNo));
    UpdateInfo();
    return true;
}
