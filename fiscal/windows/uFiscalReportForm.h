#pragma once
// One daily report typed in from the register's printout: number, day, register, receipt counts and the
// sales of the five PTU rates; the panel checks the report, the register and the numbering while typing.
// Beside it the amount helpers every fiscal window shows and reads amounts with.

#include "db/uCompany.h"
#include "fiscal/uFiscalRepository.h"
#include "ui/uAppRecordDialog.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QSpinBox;
class TDateEdit;
class TFilterComboBox;

// Opens a register card; true when the user saved it, the stored card then written back.
using TFiscalDeviceEditorFunc = std::function<bool(TFiscalDevice&)>;

// "1 250,00": a plain space between thousands, a comma before the grosze.
QString FiscalAmountText(Currency AValue);
// Spaces, no-break spaces and "zł" dropped, dots read as commas; an empty text is 0.
bool TryParseFiscalAmount(const QString& AText, Currency& AValue);
QString FiscalRateCaption(const QString& ACode);
const QStringList& FiscalReportRates();
const QStringList& FiscalDefaultLetters();

struct TFiscalRateRow {
    QString VatRate;
    QLineEdit* Letter = nullptr;
    QLineEdit* Gross = nullptr;
    QLineEdit* Vat = nullptr;
};

class TfrmFiscalReport : public TAppRecordDialogOf<TfrmFiscalReport, TFiscalDailyReport> {
    Q_OBJECT
public:
    TfrmFiscalReport(QWidget* AOwner, TFiscalRepository* ARepository, const TFiscalDailyReport& AReport, const TCompany& ACompany,
                     const QString& AUser, bool ACanEdit);

    TFiscalRateRow RateRow(const QString& AVatRate) const;
    void LoadDevices(const QString& ASelectDeviceNo);
    void RefreshSuggestedNo();
    void UpdateInfo();
    TFiscalDailyReport EditedReport(bool ADraft) const;
    QString AmountErrors() const;
    bool AddDevice();
    bool SaveReport(bool ADraft);

    const TFiscalDailyReport& Report() const { return FRecord; }
    const TFiscalDevices& Devices() const { return FDevices; }
    TFiscalDevice SelectedDevice() const;
    int SuggestedNo() const { return FSuggestedNo; }
    bool WasSaved() const { return FWasSaved; }
    QString InfoText() const;
    // How often the numbering was asked of the repository.
    int NumberingQueries() const { return FNumberingQueries; }
    void SetDeviceEditor(TFiscalDeviceEditorFunc AValue) { FDeviceEditor = std::move(AValue); }
    QWidget* InitialFocus() override;
    void ApplyTheme() override;

protected:
    bool DoSave() override { return SaveReport(false); }

private:
    void ShowReport();
    void GrossChanged(int ARow);
    void DataChange();
    void SaleDateChanged();
    void DeviceChanged();
    QString NumberingText(const TFiscalDailyReport& AReport);
    bool ConfirmNumbering(const TFiscalDailyReport& AReport);

    TFiscalRepository* FRepository = nullptr;
    TCompany FCompany;
    bool FLoading = false;
    bool FWasSaved = false;
    std::vector<TFiscalRateRow> FRows;
    TFiscalDevices FDevices;
    TFiscalDeviceEditorFunc FDeviceEditor;
    int FSuggestedNo = 0;
    QString FNumberingKey, FNumberingText;
    int FNumberingQueries = 0;

    QSpinBox* FNumber = nullptr;
    TDateEdit* FDate = nullptr;
    TFilterComboBox* FDevice = nullptr;
    QPushButton* FAddDevice = nullptr;
    QLineEdit* FRegistration = nullptr;
    QSpinBox* FReceiptCount = nullptr;
    QSpinBox* FCancelledCount = nullptr;
    QLineEdit* FCancelledGross = nullptr;
    QLineEdit* FNotes = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FDraftButton = nullptr;
    QPushButton* FSaveButton = nullptr;
};

// Helpers of the three editors.
QString FiscalCompanySubtitle(const TCompany& ACompany, const char* AWhat);
void SetFiscalLabel(QLabel* ALabel, const QString& AText, bool AWarning);
