#pragma once
// Base of the windows that list one employee's records of one kind (occasional remote work, wage history):
// the employee and the edit right, the Dodaj/Edytuj/Usuń tools, the read-only list with the id in its hidden
// first column, the summary line and the edit and delete steps on the focused record.

#include "db/uCompany.h"
#include "payroll/contracts/windows/uContractFormParts.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppGridRecords.h"

#include <QList>

#include <functional>
#include <type_traits>

class TPayrollRepository;

// The status line of an HR window opened without the employment contracts' edit right.
inline QString EmploymentViewOnlyText()
{
    return QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę.");
}

class TEmployeeRecordsFormBase : public TAppCodeForm {
    Q_OBJECT
public:
    ~TEmployeeRecordsFormBase() override;

    QLabel* SummaryLabel() const { return FSummary; }

protected:
    // AToday 0: the system date. EArgumentNilException ANoRepository without the repository (not owned).
    // Adding, deleting and saving need the employment contracts' edit right.
    TEmployeeRecordsFormBase(QWidget* AOwner, const QString& ATitle, TPayrollRepository* ARepository, const QString& ANoRepository,
                             const TCompany& ACompany, qint32 APersonId, const QString& APersonName, const TPayrollAccess& AAccess,
                             TDateTime AToday);

    // The tools row with Dodaj, Edytuj and Usuń; a window adds its own buttons after them.
    TLayoutGroup* AddRecordTools(std::function<void()> AAdd, std::function<void()> AEdit, std::function<void()> ADelete);
    // The list with its hidden "Id" column; Enter edits. The window adds its columns after it.
    void AddRecordGrid(std::function<void()> AEdit);
    // The summary line, the explanation below it, "Zamknij" and the view-only status line.
    void AddRecordsFooter(const QString& AExplanation);
    virtual int SelectedIndex() const = 0;
    virtual void UpdateButtons();

    TPayrollRepository* FRepository;
    TCompany FCompany;
    qint32 FPersonId;
    QString FPersonName;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    TDateTime FToday;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
};

template <class TRecord>
class TEmployeeRecordsForm : public TEmployeeRecordsFormBase {
public:
    using TRecords = QList<TRecord>;
    // Edits the record in place; true when it was saved.
    using TEditorFunc = std::function<bool(TRecord&)>;
    // True for yes.
    using TConfirmFunc = std::function<bool(const QString&)>;

    const TRecords& Items() const { return FItems; }
    TEditorFunc& Editor() { return FEditor; }
    TConfirmFunc& Confirm() { return FConfirm; }

protected:
    TEmployeeRecordsForm(QWidget* AOwner, const QString& ATitle, TPayrollRepository* ARepository, const QString& ANoRepository,
                         const TCompany& ACompany, qint32 APersonId, const QString& APersonName, const TPayrollAccess& AAccess,
                         TDateTime AToday)
        : TEmployeeRecordsFormBase(AOwner, ATitle, ARepository, ANoRepository, ACompany, APersonId, APersonName, AAccess, AToday)
    {
        FConfirm = [ATitle](const QString& AQuestion) { return ::Confirm(AQuestion, ATitle, false, QStringLiteral("Usuń")); };
    }

    // Reads the records again; ASelectId 0 keeps the focused one.
    virtual void Reload(qint32 ASelectId) = 0;

    int SelectedIndex() const override { return RecordIndexOfId(FItems, FocusedGridInt(FView, 0)); }

    // AFill(row, record) writes every cell but the id; the record ASelectId (0: the one focused before) is focused.
    template <class TFill>
    void ShowRecords(qint32 ASelectId, TRecords ARecords, TFill AFill)
    {
        FItems = std::move(ARecords);
        FillGridRecords(FView, FItems, AFill);
        if (ASelectId != 0)
            LocateGridRow(FView, ASelectId, 0);
        UpdateButtons();
    }

    bool SelectRecord(qint32 AId)
    {
        const bool found = LocateGridRow(FView, AId, 0);
        UpdateButtons();
        return found;
    }

    // The list is read again after the editor, whether it saved or not.
    bool EditFocused(const QString& APickText)
    {
        return EditFocusedPayrollRow(*this, FItems, SelectedIndex(), APickText, FEditor, [this](int AId) { Reload(AId); });
    }

    // AQuestion(record) is asked, ADelete(record) deletes; a refusal of the store goes to the status line.
    // ADeletedText: the status after the delete, a text or a function of the deleted record.
    template <class TQuestion, class TDelete, class TDeletedText>
    bool DeleteFocused(TQuestion AQuestion, TDelete ADelete, const TDeletedText& ADeletedText)
    {
        const int index = SelectedIndex();
        if (!FCanEdit || index < 0)
            return false;
        const TRecord record = FItems[index];
        if (!ConfirmedPayrollWrite(*this, FConfirm, AQuestion(record), [&] { ADelete(record); }))
            return false;
        Reload(0);
        if constexpr (std::is_invocable_v<TDeletedText, const TRecord&>)
            SetStatus(ADeletedText(record));
        else
            SetStatus(ADeletedText);
        return true;
    }

    TRecords FItems;
    TEditorFunc FEditor;
    TConfirmFunc FConfirm;
};
