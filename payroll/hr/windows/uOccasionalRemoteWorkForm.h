#pragma once
// One employee's occasional remote work: the list of entries with the use of the yearly limit, and the
// dialog in which one entry is typed and saved.

#include "payroll/hr/uOccasionalRemoteWork.h"
#include "payroll/hr/windows/uEmployeeRecordsForm.h"
#include "ui/uAppFormWidgets.h"

#include <memory>

class TfrmOccasionalRemoteWork : public TEmployeeRecordsForm<TRemoteWorkEntry> {
    Q_OBJECT
public:
    // AToday 0: the system date. Raises EArgumentNilException without the repository (not owned).
    TfrmOccasionalRemoteWork(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId,
                             const QString& APersonName, const TPayrollAccess& AAccess, TDateTime AToday = 0);
    ~TfrmOccasionalRemoteWork() override;
    static void Execute(TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId, const QString& APersonName,
                        const TPayrollAccess& AAccess);

    // ASelectId 0 keeps the focused entry.
    void LoadEntries(qint32 ASelectId);
    bool SelectEntry(qint32 AId) { return SelectRecord(AId); }
    bool AddEntry();
    bool EditEntry();
    bool DeleteEntry();

private:
    void Reload(qint32 ASelectId) override { LoadEntries(ASelectId); }

    std::unique_ptr<TOccasionalRemoteWorkRepository> FWork;
};

class TfrmRemoteWorkEntry : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the register (not owned).
    TfrmRemoteWorkEntry(QWidget* AOwner, TOccasionalRemoteWorkRepository* AWork, const TRemoteWorkEntry& AEntry, const QString& AUserName,
                        bool ACanEdit);
    // True when the user saved; AEntry then holds the saved entry.
    // Own Execute: keeps "Zapisz" without the right and refuses with its own message, unlike the shared record dialog.
    static bool Execute(TOccasionalRemoteWorkRepository* AWork, TRemoteWorkEntry& AEntry, const QString& AUserName, bool ACanEdit);

    TRemoteWorkEntry EditedEntry() const;
    bool Save();

    const TRemoteWorkEntry& Entry() const { return FEntry; }

protected:
    QWidget* InitialFocus() override;

private:
    void DateChanged();
    void ShowInfo();

    TOccasionalRemoteWorkRepository* FWork;
    TRemoteWorkEntry FEntry;
    QString FUserName;
    bool FCanEdit;
    bool FLoading = false;
    TDateEdit* FDateFrom = nullptr;
    TDateEdit* FDateTo = nullptr;
    TNumberEdit* FDays = nullptr;
    TDateEdit* FRequestDate = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FSaveButton = nullptr;
};
