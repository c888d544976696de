/*
 * Edits one daily report of a cash register, with amounts split by VAT rate, and provides the
 * amount, rate and label helpers that the receipt window shares. ShowReport fills the fields from
 * FRecord; the change handlers keep the VAT, the suggested number and the registration number in
 * step and end in UpdateInfo, which validates what EditedReport reads back. Numbering checks query
 * the repository and are cached by NumberingText. SaveReport stores a draft or a final report
 * after ConfirmNumbering, and only then replaces FRecord. FLoading mutes the handlers while code
 * writes to the fields.
 */
#include "fiscal/windows/uFiscalReportForm.h"

#include "db/uAppDateText.h"
#include "fiscal/windows/uFiscalDeviceForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <cmath>

namespace {

QString ReportFormU(const char* AText)
{
    return QString::fromUtf8(AText);
}

const QString ReportCrLf = QStringLiteral("\r\n");

QSpinBox* ReportSpin(TAppCodeForm* AForm, TLayoutGroup* AParent, const QString& ACaption, int AMax)
{
    auto* spin = new QSpinBox(AParent);
    spin->setRange(0, AMax);
    spin->setAlignment(Qt::AlignRight);
    AForm->AddItem(AParent, spin, ACaption);
    return spin;
}

} // namespace

// Formats with two decimals, a comma and spaces between thousands. Raw counts ten-thousandths:
// 1234,565 is 12345650, plus 50 and divided by 100 gives 123457, shown as 1 234,57. The sign comes
// from the rounded value, so -0,004 prints as 0,00 without a minus.
QString FiscalAmountText(Currency AValue)
{
    // Half a grosz away from zero, as the register prints it.
    const std::int64_t raw = AValue.Raw();
    const std::int64_t cents = raw >= 0 ? (raw + 50) / 100 : -((-raw + 50) / 100);
    const std::int64_t whole = (cents < 0 ? -cents : cents) / 100;
    QString digits = QString::number(whole);
    // Works from the right, so the positions still to come are not shifted: 1234567 becomes 1234
    // 567, then 1 234 567.
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u' ');
    return QStringLiteral("%1%2,%3").arg(cents < 0 ? QStringLiteral("-") : QString(), digits)
        .arg(static_cast<int>((cents < 0 ? -cents : cents) % 100), 2, 10, QLatin1Char('0'));
}

// Reads an amount as people type it: spaces, hard spaces and zł are dropped, and a dot counts as a
// decimal comma, so 1 250.50 zł gives 1250.50. A dot is not a thousands separator: 1.250,00 ends
// up with two commas and fails. When the pattern rejects the text, AValue is left unchanged.
bool TryParseFiscalAmount(const QString& AText, Currency& AValue)
{
    QString s = AText;
    s.remove(u' ').remove(QChar(0x00A0)).remove(ReportFormU("zł"));
    s.replace(u'.', u',');
    s = s.trimmed();
    // An empty box means zero, not an error, so optional amounts can be left blank.
    if (s.isEmpty()) {
        AValue = Currency();
        return true;
    }
    static const QRegularExpression Amount(QStringLiteral("^-?\\d+(,\\d{1,4})?$"));
    if (!Amount.match(s).hasMatch())
        return false;
    s.replace(u',', u'.');
    return Currency::TryFromString(s, AValue);
}

// Turns a rate code into its label: 23 gives 23%, 0 KR gives 0%, and zw stays as it is.
QString FiscalRateCaption(const QString& ACode)
{
    if (ACode == QStringLiteral("0 KR"))
        return QStringLiteral("0%");
    if (!ACode.isEmpty() && ACode.at(0).isDigit())
        return ACode + u'%';
    return ACode;
}

// Codes of the five rate rows in screen order. The index ties a row to its letter in
// FiscalDefaultLetters, so both lists have to change together.
const QStringList& FiscalReportRates()
{
    static const QStringList Rates{QStringLiteral("23"), QStringLiteral("8"), QStringLiteral("0 KR"), QStringLiteral("5"),
                                   QStringLiteral("zw")};
    return Rates;
}

const QStringList& FiscalDefaultLetters()
{
    static const QStringList Letters{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                     QStringLiteral("E")};
    return Letters;
}

QString FiscalCompanySubtitle(const TCompany& ACompany, const char* AWhat)
{
    return Format(QStringLiteral("%s (NIP %s) - %s"), ACompany.ShortName, ACompany.NipText(), ReportFormU(AWhat));
}

// The colour is written into the label's own palette and stays until the next call, which is why
// ApplyTheme runs UpdateInfo again.
void SetFiscalLabel(QLabel* ALabel, const QString& AText, bool AWarning)
{
    ALabel->setText(AText);
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AWarning ? WarningTextColor() : NormalTextColor());
    ALabel->setPalette(p);
}

TfrmFiscalReport::TfrmFiscalReport(QWidget* AOwner, TFiscalRepository* ARepository, const TFiscalDailyReport& AReport,
                                   const TCompany& ACompany, const QString& AUser, bool ACanEdit)
    : TAppRecordDialogOf(AOwner, QStringLiteral("Raport dobowy"), QString(), AReport, AUser, ACanEdit,
                         ReportFormU("Tylko podgląd - zmiany raportów dobowych są zablokowane.")),
      FRepository(ARepository),
      FCompany(ACompany)
{
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Raport dobowy"));
    resize(1000, 640);
    setMinimumSize(800, 520);
    if (FRecord.CompanyId == 0)
        FRecord.CompanyId = FCompany.Id;

    TLayoutGroup* columns = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* left = AddGroup(columns, QStringLiteral("Raport"));
    FNumber = ReportSpin(this, left, ReportFormU("Nr raportu dobowego:"), 99999);
    FNumber->setToolTip(ReportFormU("Kolejny numer raportu dobowego z wydruku (liczba, np. 15)"));
    FDate = AddDate(left, ReportFormU("Data sprzedaży:"));
    FDate->setToolTip(ReportFormU("Data sprzedaży z raportu - lista kas pokazuje kasy aktywne w tym dniu"));
    TLayoutGroup* devicePanel = AddPanel(left, TLayoutDirection::Horizontal);
    FDevice = AddCombo(devicePanel, QStringLiteral("Kasa fiskalna:"), {}, 220);
    FDevice->setToolTip(ReportFormU("Kasa fiskalna z kartoteki kas - tylko kasy aktywne w dniu sprzedaży"));
    FAddDevice = AddButton(devicePanel, ReportFormU("Dodaj kasę..."), TAppIcon::aiAdd, [this] { AddDevice(); });
    FAddDevice->setToolTip(ReportFormU("Dodaj kasę do kartoteki kas fiskalnych - po zapisie zostanie wybrana w raporcie"));
    FRegistration = AddText(left, QStringLiteral("Nr ewidencyjny kasy:"), 30);
    FRegistration->setReadOnly(true);
    FRegistration->setToolTip(ReportFormU("Numer ewidencyjny kasy z kartoteki kas fiskalnych"));
    FReceiptCount = ReportSpin(this, left, ReportFormU("Liczba paragonów:"), 999999);
    FCancelledCount = ReportSpin(this, left, QStringLiteral("Paragony anulowane:"), 999999);
    FCancelledGross = AddText(left, ReportFormU("Wartość anulowanych:"), 0, 120);
    FCancelledGross->setAlignment(Qt::AlignRight);
    FNotes = AddText(left, QStringLiteral("Uwagi:"), 256);

    TLayoutGroup* right = AddGroup(columns, QStringLiteral("Sprzedaż według stawek PTU (z raportu)"));
    for (int i = 0; i < FiscalReportRates().size(); ++i) {
        TFiscalRateRow row;
        row.VatRate = FiscalReportRates().at(i);
        TLayoutGroup* line = AddPanel(right, TLayoutDirection::Horizontal);
        row.Letter = AddText(line, Format(QStringLiteral("Stawka %s - litera PTU:"), FiscalRateCaption(row.VatRate)), 1, 40);
        row.Letter->setObjectName(QStringLiteral("edLetter%1").arg(i));
        row.Letter->setToolTip(QStringLiteral("Litera stawki PTU w kasie (z wydruku raportu)"));
        row.Letter->setInputMask(QStringLiteral(">A;_"));
        row.Gross = AddText(line, QStringLiteral("brutto:"), 0, 120);
        row.Gross->setObjectName(QStringLiteral("edGross%1").arg(i));
        row.Gross->setAlignment(Qt::AlignRight);
        row.Gross->setToolTip(QStringLiteral("Sprzedaż brutto w stawce z raportu dobowego"));
        row.Vat = AddText(line, QStringLiteral("podatek:"), 0, 110);
        row.Vat->setObjectName(QStringLiteral("edVat%1").arg(i));
        row.Vat->setAlignment(Qt::AlignRight);
        row.Vat->setToolTip(QStringLiteral("Podatek w stawce z raportu dobowego (wyliczany z brutto)"));
        connect(row.Letter, &QLineEdit::textChanged, this, [this] { DataChange(); });
        // The handler keeps the index rather than a reference to the row, since FRows is still
        // growing and its elements may move.
        connect(row.Gross, &QLineEdit::textChanged, this, [this, i] { GrossChanged(i); });
        connect(row.Vat, &QLineEdit::textChanged, this, [this] { DataChange(); });
        FRows.push_back(row);
    }

    TLayoutGroup* control = AddGroup(Body(), QStringLiteral("Podsumowanie i kontrola"));
    FInfo = AddLabel(control, QString());
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FInfo->setWordWrap(true);
    Body()->SetItemStretch(control, 1);

    // The window closes only if the draft was stored; after a refusal it stays open with the
    // reason in the status.
    FDraftButton = AddFooterButton(QStringLiteral("Zapisz roboczy"), TAppIcon::aiFolder, [this] {
        if (SaveReport(true))
            accept();
    });
    FDraftButton->setToolTip(ReportFormU("Zapisz raport do dokończenia - bez ewidencji VAT i KPiR, uproszczona kontrola (numer, data, kasa)"));
    FSaveButton = FinishRecordDialog({FNumber, FDate, FDevice, FReceiptCount, FCancelledCount, FCancelledGross, FNotes});
    // The rate boxes are not in the list given to FinishRecordDialog, so they are made read-only
    // here.
    if (!CanEdit()) {
        for (const TFiscalRateRow& row : FRows)
            for (QLineEdit* box : {row.Letter, row.Gross, row.Vat})
                box->setReadOnly(true);
    }

    for (QSpinBox* spin : {FNumber, FReceiptCount, FCancelledCount})
        connect(spin, &QSpinBox::valueChanged, this, [this] { DataChange(); });
    for (QLineEdit* box : {FCancelledGross, FNotes})
        connect(box, &QLineEdit::textChanged, this, [this] { DataChange(); });
    connect(FDate, &TDateEdit::DateChanged, this, [this] { SaleDateChanged(); });
    connect(FDevice, &QComboBox::currentIndexChanged, this, [this] { DeviceChanged(); });

    // The default card opens over the same repository; a host may replace it.
    FDeviceEditor = [this](TFiscalDevice& ADevice) { return TfrmFiscalDevice::Execute(FRepository, ADevice, FCompany, CanEdit()); };
    ShowReport();
    // The number depends on the device, which ShowReport has just selected. FSuggestedNo is
    // remembered even when the record came with its own number, so RefreshSuggestedNo can tell a
    // suggestion from another value.
    if (FRecord.Id == 0 && FRepository) {
        FSuggestedNo = FRepository->NextReportNo(SelectedDevice().DeviceNo);
        if (FNumber->value() == 0) {
            FLoading = true;
            FNumber->setValue(FSuggestedNo);
            FLoading = false;
            UpdateInfo();
        }
    }
}

QWidget* TfrmFiscalReport::InitialFocus() { return FNumber; }

void TfrmFiscalReport::ApplyTheme()
{
    TAppRecordDialog::ApplyTheme();
    if (FInfo)
        UpdateInfo();
}

// Copies FRecord into the fields at opening and after each save. The date goes in before
// LoadDevices, which reads the day from it.
void TfrmFiscalReport::ShowReport()
{
    FLoading = true;
    SetTitle(FRecord.Id != 0 ? Format(QStringLiteral("Raport dobowy nr %d%s"), FRecord.ReportNo,
                                      FRecord.Draft ? QStringLiteral(" (roboczy)") : QString())
                             : QStringLiteral("Nowy raport dobowy"),
             FiscalCompanySubtitle(FCompany, "sprzedaż z kasy rejestrującej"));
    FNumber->setValue(FRecord.ReportNo);
    SetDateEditValue(FDate, FRecord.SaleDate);
    LoadDevices(FRecord.DeviceNo);
    // LoadDevices has just filled this from the device card; the number stored in the report
    // serves when the card gives none.
    if (FRegistration->text().trimmed().isEmpty())
        FRegistration->setText(FRecord.DeviceRegistrationNo);
    FReceiptCount->setValue(FRecord.ReceiptCount);
    FCancelledCount->setValue(FRecord.CancelledCount);
    FCancelledGross->setText(FRecord.CancelledGross == Currency() ? QString() : FiscalAmountText(FRecord.CancelledGross));
    FNotes->setText(FRecord.Notes);
    for (size_t i = 0; i < FRows.size(); ++i) {
        const TFiscalRateRow& row = FRows[i];
        // Rows are matched to the stored lines by rate code, not by position. A rate without a
        // stored line gets its default letter and empty amounts.
        const int at = IndexOfFiscalRate(FRecord.Rates, row.VatRate);
        if (at >= 0) {
            const TFiscalRateTotal& line = FRecord.Rates.at(at);
            row.Letter->setText(line.PtuLetter.isEmpty() ? FiscalDefaultLetters().at(static_cast<int>(i)) : line.PtuLetter);
            row.Gross->setText(FiscalAmountText(line.Gross));
            row.Vat->setText(FiscalAmountText(line.Vat));
        } else {
            row.Letter->setText(FiscalDefaultLetters().at(static_cast<int>(i)));
            row.Gross->clear();
            row.Vat->clear();
        }
    }
    FLoading = false;
    FDraftButton->setEnabled(CanEdit());
    if (FSaveButton)
        FSaveButton->setEnabled(CanEdit());
    FAddDevice->setEnabled(CanEdit() && FRepository);
    UpdateInfo();
}

TFiscalRateRow TfrmFiscalReport::RateRow(const QString& AVatRate) const
{
    for (const TFiscalRateRow& row : FRows)
        if (row.VatRate == AVatRate)
            return row;
    return {};
}

// Refills the devices for the day in FDate. Unlike the receipt window there is no row for none, so
// combo rows and FDevices share their indexes, and -1 means nothing chosen.
void TfrmFiscalReport::LoadDevices(const QString& ASelectDeviceNo)
{
    const TFiscalDevices all = FRepository ? FRepository->GetDevices() : TFiscalDevices();
    const TDateTime day = DateEditValue(FDate);
    const TFiscalDeviceChoice choice =
        FiscalDeviceChoiceOn(all, day, ASelectDeviceNo, ReportFormU(" (nieaktywna w dniu sprzedaży)"));
    FDevices = choice.Devices;
    const QStringList& texts = choice.Texts;
    const QString& wanted = choice.WantedNo;
    const bool was = FLoading;
    FLoading = true;
    FDevice->clear();
    FDevice->addItems(texts);
    int chosen = wanted.isEmpty() ? -1 : IndexOfFiscalDeviceNo(FDevices, wanted);
    // A lone device is picked by itself, but only when none was asked for; a requested one that is
    // not found is not swapped for another.
    if (chosen < 0 && wanted.isEmpty() && FDevices.size() == 1)
        chosen = 0;
    FDevice->setCurrentIndex(chosen);
    FRegistration->setText(SelectedDevice().RegistrationNo);
    FLoading = was;
}

TFiscalDevice TfrmFiscalReport::SelectedDevice() const
{
    const int i = FDevice->currentIndex();
    return i >= 0 && i < FDevices.size() ? FDevices.at(i) : TFiscalDevice();
}

// After a change of device or day, fetches the next number from the repository, but only for a new
// report. With 15 suggested, switching to a device whose next number is 3 shows 3, while a typed
// 20 stays.
void TfrmFiscalReport::RefreshSuggestedNo()
{
    if (FRecord.Id != 0 || !FRepository)
        return;
    if (FNumber->value() != 0 && FNumber->value() != FSuggestedNo)
        return;
    FSuggestedNo = FRepository->NextReportNo(SelectedDevice().DeviceNo);
    if (FNumber->value() != FSuggestedNo) {
        const bool was = FLoading;
        FLoading = true;
        FNumber->setValue(FSuggestedNo);
        FLoading = was;
    }
}

void TfrmFiscalReport::DataChange()
{
    if (!FLoading)
        UpdateInfo();
}

// The device stays selected if the list for the new day still holds it. The reload can change the
// selection without DeviceChanged running, so the suggested number is refreshed here.
void TfrmFiscalReport::SaleDateChanged()
{
    if (FLoading)
        return;
    LoadDevices(SelectedDevice().DeviceNo);
    RefreshSuggestedNo();
    UpdateInfo();
}

void TfrmFiscalReport::DeviceChanged()
{
    if (FLoading)
        return;
    FRegistration->setText(SelectedDevice().RegistrationNo);
    RefreshSuggestedNo();
    UpdateInfo();
}

// Recomputes the VAT of the row whenever its gross changes, over a VAT typed earlier. An emptied
// gross parses as zero and clears the VAT; one that does not parse leaves the VAT as it is.
void TfrmFiscalReport::GrossChanged(int ARow)
{
    if (FLoading)
        return;
    const TFiscalRateRow& row = FRows[static_cast<size_t>(ARow)];
    Currency gross;
    if (TryParseFiscalAmount(row.Gross->text(), gross)) {
        FLoading = true;
        row.Vat->setText(gross == Currency() ? QString()
                                             : FiscalAmountText(MakeFiscalRateTotal(row.VatRate, gross, Currency()).ExpectedVat()));
        FLoading = false;
    }
    UpdateInfo();
}

// Starts from a copy of FRecord, so the Id and the company carry over. Amounts that do not parse
// count as zero here, so SaveReport has to consult AmountErrors first.
TFiscalDailyReport TfrmFiscalReport::EditedReport(bool ADraft) const
{
    TFiscalDailyReport r = FRecord;
    r.Draft = ADraft;
    r.ReportNo = FNumber->value();
    r.SaleDate = DateEditValue(FDate);
    r.DeviceNo = SelectedDevice().DeviceNo;
    r.DeviceRegistrationNo = FRegistration->text().trimmed();
    r.ReceiptCount = FReceiptCount->value();
    r.CancelledCount = FCancelledCount->value();
    Currency cancelled;
    r.CancelledGross = TryParseFiscalAmount(FCancelledGross->text(), cancelled) ? cancelled : Currency();
    r.Notes = FNotes->text().trimmed();
    r.Rates.clear();
    for (const TFiscalRateRow& row : FRows) {
        Currency gross, vat;
        if (!TryParseFiscalAmount(row.Gross->text(), gross))
            gross = Currency();
        if (!TryParseFiscalAmount(row.Vat->text(), vat))
            vat = Currency();
        // A row with both amounts zero makes no line, so a letter alone is not stored; a VAT
        // without a gross still is.
        if (gross != Currency() || vat != Currency())
            r.Rates << MakeFiscalRateTotal(row.VatRate, gross, vat, row.Letter->text().trimmed().toUpper());
    }
    // A stored line of a rate this window has no row for is kept as it was, after the five rows.
    for (const TFiscalRateTotal& line : FRecord.Rates)
        if (!FiscalReportRates().contains(line.VatRate))
            r.Rates << line;
    return r;
}

// Names the boxes whose text is no amount, joined by commas; empty when all of them parse. A rate
// is named once, whether its gross, its VAT or both are wrong.
QString TfrmFiscalReport::AmountErrors() const
{
    QStringList names;
    Currency dummy;
    if (!TryParseFiscalAmount(FCancelledGross->text(), dummy))
        names << ReportFormU("wartość anulowanych");
    for (const TFiscalRateRow& row : FRows)
        if (!TryParseFiscalAmount(row.Gross->text(), dummy) || !TryParseFiscalAmount(row.Vat->text(), dummy))
            names << QStringLiteral("stawka ") + FiscalRateCaption(row.VatRate);
    return names.join(QStringLiteral(", "));
}

// Returns the first finding among numbering error, warning and gaps, or nothing while the number,
// device or day is lacking. The answer is kept with its key, because UpdateInfo runs on each edit
// and the checks go to the repository.
QString TfrmFiscalReport::NumberingText(const TFiscalDailyReport& AReport)
{
    if (!FRepository || AReport.ReportNo < 1 || AReport.DeviceNo.trimmed().isEmpty() || AReport.SaleDate == 0)
        return QString();
    // The floor drops any time of day, so 45000.75 and 45000 share one key.
    const QString key = Format(QStringLiteral("%d|%s|%d|%d"), AReport.Id, AReport.DeviceNo, AReport.ReportNo,
                               static_cast<int>(std::floor(AReport.SaleDate)));
    if (key != FNumberingKey) {
        ++FNumberingQueries;
        QString text = FRepository->NumberingError(AReport);
        if (text.isEmpty())
            text = FRepository->NumberingWarning(AReport);
        if (text.isEmpty())
            text = FiscalDeviceGapsMessage(FRepository->SequenceGaps(AReport), AReport.DeviceNo);
        FNumberingText = text;
        FNumberingKey = key;
    }
    return FNumberingText;
}

// Rebuilds the info label: the device check first, then amount or validation problems, then
// numbering, then the totals. With no problems the totals are followed by the note on the tax
// records.
void TfrmFiscalReport::UpdateInfo()
{
    // Checked as a final report even when the record is a draft, so the user sees what is left to
    // fill in.
    const TFiscalDailyReport r = EditedReport(false);
    QString totals = Format(ReportFormU("Sprzedaż brutto %s zł, podatek %s zł, netto %s zł."), FiscalAmountText(r.GrossTotal()),
                            FiscalAmountText(r.VatTotal()), FiscalAmountText(r.NetTotal()));
    const QString amountErrors = AmountErrors();
    // A bad amount reads as zero in r, so validation is put off until the amounts parse.
    QString problems = !amountErrors.isEmpty() ? QStringLiteral("Niepoprawne kwoty: ") + amountErrors + u'.'
                                               : InvoiceIssuesText(ValidateFiscalReport(r), false).trimmed();
    QString deviceCheck;
    const TDateTime day = DateEditValue(FDate);
    // An entry with Id 0 is not a stored device and does not count as active.
    bool anyActive = false;
    for (const TFiscalDevice& d : FDevices)
        anyActive = anyActive || (d.Id != 0 && d.IsActiveOn(day));
    if (day != 0 && !anyActive)
        deviceCheck = Format(ReportFormU("Brak kasy aktywnej w dniu %s - dodaj kasę przyciskiem „Dodaj kasę…”."), DateToText(day));
    else if (!r.DeviceNo.isEmpty() && (SelectedDevice().Id == 0 || !SelectedDevice().IsActiveOn(r.SaleDate)))
        deviceCheck = Format(ReportFormU("Kasa %s nie jest aktywna w dniu sprzedaży - wybierz inną kasę albo popraw jej daty w "
                                         "kartotece kas."),
                             r.DeviceNo);
    if (!deviceCheck.isEmpty())
        problems = problems.isEmpty() ? deviceCheck : deviceCheck + ReportCrLf + problems;
    const QString numbering = NumberingText(r);
    if (!numbering.isEmpty())
        problems = problems.isEmpty() ? numbering : problems + ReportCrLf + numbering;
    // FRecord tells how the report was last stored; r was built as final, so its own flag would
    // not show a draft.
    if (FRecord.Draft)
        totals += ReportFormU(" Raport roboczy - nie trafia do ewidencji VAT i KPiR, dopóki nie zostanie zapisany (Zapisz).");
    if (!problems.isEmpty())
        SetFiscalLabel(FInfo, problems + ReportCrLf + totals, true);
    else
        SetFiscalLabel(FInfo, totals + ReportFormU(" Raport jest podstawą ujęcia sprzedaży z kasy w ewidencji VAT (dokument RO) i KPiR."),
                       false);
}

QString TfrmFiscalReport::InfoText() const { return FInfo->text(); }

// Asks about gaps in the numbering before a save. True means go on, not that the numbering is in
// order: a report that still has validation errors also gets true, without the question.
bool TfrmFiscalReport::ConfirmNumbering(const TFiscalDailyReport& AReport)
{
    if (!FRepository || InvoiceHasErrors(ValidateFiscalReport(AReport)))
        return true;
    // A final report on an unknown device, or on one not active that day, skips the question; a
    // draft is asked about gaps regardless.
    if (!AReport.Draft) {
        const TFiscalDevice device = SelectedDevice();
        if (device.Id == 0 || !device.IsActiveOn(AReport.SaleDate))
            return true;
    }
    // The question is put only when the number raises no error and KeepsNumber is false. The gaps
    // are queried directly, since NumberingText returns an error or a warning in their place.
    if (FRepository->NumberingError(AReport).isEmpty() && !FRepository->KeepsNumber(AReport, false)) {
        const QString message = FiscalDeviceGapsMessage(FRepository->SequenceGaps(AReport), AReport.DeviceNo);
        if (!message.isEmpty() && !Confirm(message + ReportFormU(" Zapisać mimo to?"), QStringLiteral("Raport dobowy"), true)) {
            SetStatus(message + ReportFormU(" Raport nie został zapisany - uzupełnij brakujące raporty albo popraw numer."), true);
            return false;
        }
    }
    return true;
}

// Stores the fields as a draft or as a final report. Returns true only once the repository has
// taken it; on false the typed values stay in place.
bool TfrmFiscalReport::SaveReport(bool ADraft)
{
    if (!CanEdit()) {
        SetStatus(ReportFormU("Tylko podgląd - zmiany raportów dobowych są zablokowane."), true);
        return false;
    }
    const QString amountErrors = AmountErrors();
    if (!amountErrors.isEmpty()) {
        SetStatus(QStringLiteral("Niepoprawne kwoty: ") + amountErrors + QStringLiteral(" - wpisz liczby, np. 1 250,00."), true);
        return false;
    }
    TFiscalDailyReport report = EditedReport(ADraft);
    const bool isNew = report.Id == 0;
    // ConfirmNumbering sits inside the try because it queries the repository as well.
    try {
        if (!ConfirmNumbering(report))
            return false;
        FRepository->SaveReport(report, UserName());
    } catch (const EFiscalValidation& E) {
        SetStatus(InvoiceIssuesText(E.Issues(), true).trimmed().replace(ReportCrLf, QStringLiteral(" ")), true);
        return false;
    } catch (const EFiscalError& E) {
        SetStatus(E.Message(), true);
        return false;
    }
    FRecord = report;
    FWasSaved = true;
    ShowReport();
    SetStatus(Format(isNew ? QStringLiteral("Dodano%s raport dobowy nr %d.") : QStringLiteral("Zapisano%s raport dobowy nr %d."),
                     report.Draft ? QStringLiteral(" roboczy") : QString(), report.ReportNo));
    MarkSaved();
    return true;
}

bool TfrmFiscalReport::AddDevice()
{
    if (!CanEdit() || !FRepository || !FDeviceEditor)
        return false;
    TFiscalDevice card;
    card.CompanyId = FCompany.Id;
    const TDateTime day = DateEditValue(FDate);
    card.ActiveFrom = day != 0 ? day : Date();
    if (!FDeviceEditor(card))
        return false;
    // The reload is done with FLoading on, so DeviceChanged does not run and the number and the
    // label are refreshed explicitly below.
    LoadDevices(card.DeviceNo);
    RefreshSuggestedNo();
    // The start date can be changed in the card: with a sale on 10 May and a device active from 12
    // May, the new device does not fit the report, hence the warning.
    if (card.IsActiveOn(DateEditValue(FDate)))
        SetStatus(Format(ReportFormU("Dodano kasę %s i wybrano ją w raporcie."), card.DeviceNo));
    else
        SetStatus(Format(ReportFormU("Dodano kasę %s, ale nie jest aktywna w dniu sprzedaży raportu."), card.DeviceNo), true);
    UpdateInfo();
    return true;
}
