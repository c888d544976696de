#pragma once
// The card of one cash register: its unique number, registration number, place, working days and the last
// report entered before the program; the panel explains what the card means for the daily reports.

#include "db/uCompany.h"
#include "fiscal/uFiscalRepository.h"
#include "ui/uAppRecordDialog.h"

class QLabel;
class QLineEdit;
class QSpinBox;
class TDateEdit;

class TfrmFiscalDevice : public TAppRecordDialogOf<TfrmFiscalDevice, TFiscalDevice> {
    Q_OBJECT
public:
    TfrmFiscalDevice(QWidget* AOwner, TFiscalRepository* ARepository, const TFiscalDevice& ADevice, const TCompany& ACompany,
                     bool ACanEdit);

    TFiscalDevice EditedDevice() const;
    void UpdateInfo();
    bool SaveDevice();

    bool WasSaved() const { return FWasSaved; }
    QString InfoText() const;
    QWidget* InitialFocus() override;
    void ApplyTheme() override;

protected:
    bool DoSave() override { return SaveDevice(); }

private:
    void ShowDevice();

    TFiscalRepository* FRepository = nullptr;
    TCompany FCompany;
    bool FLoading = false;
    bool FWasSaved = false;
    QLineEdit* FNumber = nullptr;
    QLineEdit* FRegistration = nullptr;
    QLineEdit* FName = nullptr;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    QSpinBox* FLastBefore = nullptr;
    QLineEdit* FNotes = nullptr;
    QLabel* FInfo = nullptr;
};
