#pragma once
// The periods in which the company suspended its business: listed with the months they take out of every
// depreciation plan, added, changed and deleted through the period store. The caller regenerates the
// pending write-offs once when the window reports a change.

#include "assets/register/uBusinessSuspensionRepository.h"
#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLineEdit;
class QPushButton;
class TDateEdit;

using TSuspensionConfirmFunc = std::function<bool(const QString& AQuestion)>;

// The months without write-offs of a period: from the month after the suspension to the month of resumption.
QString NoDepreciationMonthsText(const TBusinessSuspension& APeriod);

class TfrmBusinessSuspensions : public TAppCodeForm {
    Q_OBJECT
public:
    // ARepository is not owned; none raises EArgumentNilException.
    TfrmBusinessSuspensions(QWidget* AOwner, TBusinessSuspensionRepository* ARepository, const TCompany& ACompany,
                            const QString& ALogin, bool ACanEdit);
    // Shows the window modally; true when a period was saved or deleted.
    static bool Execute(TBusinessSuspensionRepository* ARepository, const TCompany& ACompany, const QString& ALogin,
                        bool ACanEdit);

    void LoadItems(int ASelectId);
    int SelectedIndex() const;
    void NewPeriod();
    bool EditPeriod(int AIndex);
    bool SavePeriod();
    bool DeletePeriod(int AIndex);
    // "Usuń zaznaczony": asks first.
    bool DeleteSelected();

    const TBusinessSuspensions& Items() const { return FItems; }
    bool PeriodsChanged() const { return FChanged; }
    int EditId() const { return FEditId; }
    TGridTableView* View() const { return FView; }
    TDateEdit* FromEdit() const { return FFrom; }
    TDateEdit* ToEdit() const { return FTo; }
    QLineEdit* NotesEdit() const { return FNotes; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* NewButton() const { return FNewButton; }
    QPushButton* EditButton() const { return FEditButton; }
    TSuspensionConfirmFunc& ConfirmFunc() { return FConfirm; }

private:
    TBusinessSuspensionRepository* FRepository;
    TCompany FCompany;
    QString FLogin;
    bool FCanEdit;
    TBusinessSuspensions FItems;
    int FEditId = 0;
    bool FChanged = false;
    bool FLoading = false;
    TGridTableView* FView = nullptr;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    QLineEdit* FNotes = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FNewButton = nullptr;
    QPushButton* FEditButton = nullptr;
    TSuspensionConfirmFunc FConfirm;
};
