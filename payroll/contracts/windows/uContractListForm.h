#pragma once
// Base of the contract side's record lists (contracts, persons, bills, pay component templates): the company,
// its subtitle, the edit right, the shown records with their editor and the delete question, the summary line, and the
// add, edit and delete steps on the focused record.

#include "db/uCompany.h"
#include "payroll/contracts/windows/uContractFormParts.h"
#include "payroll/model/uCivilContract.h"
#include "platform/rtl/Format.h"
#include "ui/drafts/uAppRecordListForm.h"

#include <QLabel>
#include <QList>

#include <functional>

template <class TRecord>
class TContractListForm : public TAppRecordListForm {
public:
    using TRecords = QList<TRecord>;
    // Edits the record in place; True when it was stored.
    using TEditorFunc = std::function<bool(TRecord&)>;

    const TRecords& Items() const { return FItems; }
    bool CanEdit() const { return FCanEdit; }
    TEditorFunc& Editor() { return FEditor; }
    TContractConfirmFunc& Confirmation() { return FConfirm; }
    // The line under the list.
    virtual QString SummaryText() const = 0;

protected:
    TContractListForm(QWidget* AOwner, const QString& ATitle, const TCompany& ACompany, bool ACanEdit)
        : TAppRecordListForm(AOwner, ATitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
          FCompany(ACompany), FCanEdit(ACanEdit)
    {
    }

    int RecordCount() const override { return static_cast<int>(FItems.size()); }
    int RecordId(int AIndex) const override { return FItems.at(AIndex).Id; }

    // ASelectId 0: the record focused now.
    void LoadList(int ASelectId)
    {
        Reload(ASelectId);
        SummaryLabel()->setText(SummaryText());
    }

    // False when the record is not listed.
    bool SelectRecord(int AId)
    {
        const bool found = LocateGridRow(View(), AId, 0);
        UpdateActions();
        return found;
    }

    // ANew() makes the record, ASavedText(record) is the status after it was stored. A record stored during a
    // cancelled dialog is focused as well.
    template <class TNew, class TSavedText>
    bool AddThroughEditor(TNew ANew, TSavedText ASavedText)
    {
        if (!FCanEdit)
            return false;
        TRecord record = ANew();
        const bool saved = FEditor && FEditor(record) && record.Id != 0;
        LoadList(record.Id);
        if (saved)
            SetStatus(ASavedText(record));
        return saved;
    }

    // The list is read again after the editor, whether it stored or not; AEdited gets the record as edited.
    bool EditFocused(const QString& APickText, TRecord* AEdited = nullptr)
    {
        const int index = SelectedIndex();
        TEditorFunc editor = FEditor;
        if (AEdited)
            editor = [this, AEdited](TRecord& ARecord) {
                const bool saved = FEditor && FEditor(ARecord);
                *AEdited = ARecord;
                return saved;
            };
        return EditFocusedPayrollRow(*this, FItems, ValidIndex(index) ? index : -1, APickText, editor,
                                     [this](int AId) { LoadList(AId); });
    }

    // A change of the focused record under the edit right (a delete, an undone approval): AQuestion(record) is
    // asked, AWrite(record) writes, a TError of the store goes to the status line; then the list is read again
    // and ADoneText(record) is the status.
    template <class TError, class TQuestion, class TWrite, class TDoneText>
    bool ConfirmedWrite(TQuestion AQuestion, TWrite AWrite, TDoneText ADoneText)
    {
        const int index = SelectedIndex();
        if (!FCanEdit || !ValidIndex(index))
            return false;
        const TRecord record = FItems.at(index);
        if (!FConfirm || !FConfirm(AQuestion(record)))
            return false;
        try {
            AWrite(record);
        } catch (const TError& e) {
            return Failed(e);
        }
        LoadList(0);
        SetStatus(ADoneText(record));
        return true;
    }

    TCompany FCompany;
    bool FCanEdit;
    TRecords FItems;
    TEditorFunc FEditor;
    TContractConfirmFunc FConfirm;
};
