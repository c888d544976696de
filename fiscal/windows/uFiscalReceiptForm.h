/*
 * Declares the dialog that edits one receipt, with read access to its state for a host. The host
 * constructs it with a record; saving runs through DoSave into SaveReceipt, after which Receipt
 * returns the saved record and WasSaved is true.
 */
#pragma once
// One receipt from its printout: number, day, optionally the register, the amount, the buyer's NIP and the
// daily report that holds it; the panel shows its checks and what it means for the tax.

#include "fiscal/windows/uFiscalReportForm.h"

class TfrmFiscalReceipt : public TAppRecordDialogOf<TfrmFiscalReceipt, TFiscalReceipt> {
    Q_OBJECT
public:
    TfrmFiscalReceipt(QWidget* AOwner, TFiscalRepository* ARepository, const TFiscalReceipt& AReceipt, const TCompany& ACompany,
                      const QString& AUser, bool ACanEdit);

    void LoadDevices(const QString& ASelectDeviceNo);
    TFiscalReceipt EditedReceipt() const;
    void UpdateInfo();
    bool AddDevice();
    bool SaveReceipt();

    const TFiscalReceipt& Receipt() const { return FRecord; }
    const TFiscalDailyReports& Reports() const { return FReports; }
    const TFiscalDevices& Devices() const { return FDevices; }
    TFiscalDevice SelectedDevice() const;
    bool WasSaved() const { return FWasSaved; }
    QString InfoText() const;
    void SetDeviceEditor(TFiscalDeviceEditorFunc AValue) { FDeviceEditor = std::move(AValue); }
    QWidget* InitialFocus() override;
    void ApplyTheme() override;

protected:
    bool DoSave() override { return SaveReceipt(); }

private:
    void ShowReceipt();
    void LoadReports(int AReportId);
    void SaleDateChanged();

    // Not owned, so it has to outlive the window.
    TFiscalRepository* FRepository = nullptr;
    TCompany FCompany;
    // On while code fills the fields, so that change signals are ignored.
    bool FLoading = false;
    bool FWasSaved = false;
    // FReports and FDevices match their combo rows from row 1 on; row 0 means none.
    TFiscalDailyReports FReports;
    TFiscalDevices FDevices;
    TFiscalDeviceEditorFunc FDeviceEditor;

    QLineEdit* FNumber = nullptr;
    TDateEdit* FDate = nullptr;
    TFilterComboBox* FDevice = nullptr;
    QPushButton* FAddDevice = nullptr;
    QLineEdit* FGross = nullptr;
    QLineEdit* FNip = nullptr;
    TFilterComboBox* FReport = nullptr;
    QLineEdit* FNotes = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FSaveButton = nullptr;
};
