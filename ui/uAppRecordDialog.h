#pragma once
// The base of a dialog that edits one record: title and subtitle, the user's name that the store writes
// into the record's audit columns, the edit flag with the read-only notice in the status line, "Save" that
// runs the dialog's own check and write and keeps a failure in the status line with the window open, and
// one Execute for every dialog that hands the edited record back only when the user saved it.
//
// A dialog derives from TAppRecordDialogOf<itself, its record>, fills Body() in its constructor, ends it
// with FinishRecordDialog(its editors) and implements DoSave.

#include "ui/uAppCodeForm.h"

#include <initializer_list>
#include <QString>
#include <type_traits>
#include <utility>

class QPlainTextEdit;

class TAppRecordDialog : public TAppCodeForm {
    Q_OBJECT
public:
    // The notice of a dialog opened without the right to change its record.
    static QString DefaultReadOnlyText();

    TAppRecordDialog(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle, const QString& AUserName, bool ACanEdit,
                     const QString& AReadOnlyText = DefaultReadOnlyText());

    const QString& UserName() const { return FUserName; }
    bool CanEdit() const { return FCanEdit; }
    QString ReadOnlyText() const { return FReadOnlyText; }
    // False without the right to edit; otherwise DoSave, whose refusal (or a program error it raises) stays in
    // the status line, the dialog open with what the user typed.
    bool Save();

protected:
    // Checks what the user typed, writes it and keeps the stored record; false, with the reason in the
    // status line, when it did not.
    virtual bool DoSave() = 0;
    // After the body: the footer ("Zapisz" and "Anuluj", or only "Zamknij" without the right to edit), the
    // editors disabled and the read-only notice when the record may not be changed. Answers "Zapisz".
    QPushButton* FinishRecordDialog(std::initializer_list<QWidget*> AEditors = {});
    // AMessage, the check's refusal, in the status line; otherwise ASave of AStore writes ARecord under the
    // user's name and the stored version lands in AField.
    template <typename TStore, typename T>
    bool StoreRecord(T& AField, T ARecord, const QString& AMessage, TStore* AStore, void (TStore::*ASave)(T&, const QString&))
    {
        if (!AMessage.isEmpty()) {
            SetStatus(AMessage, true);
            return false;
        }
        (AStore->*ASave)(ARecord, FUserName);
        AField = ARecord;
        return true;
    }
    // The record's notes memo (object name "memNotes") and its trimmed text.
    QPlainTextEdit* AddNotes(TLayoutGroup* AParent, const QString& ANotes, const QString& ACaption = QStringLiteral("Uwagi:"));
    QString NotesText() const;

    QPlainTextEdit* FNotes = nullptr;

private:
    QString FUserName;
    bool FCanEdit;
    QString FReadOnlyText;
};

// TBase: TAppRecordDialog, or a module's base of several dialogs derived from it.
template <typename TDialog, typename TRecord, typename TBase = TAppRecordDialog>
class TAppRecordDialogOf : public TBase {
public:
    using TRecordType = TRecord;

    TAppRecordDialogOf(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle, const TRecord& ARecord, const QString& AUserName,
                       bool ACanEdit, const QString& AReadOnlyText = TAppRecordDialog::DefaultReadOnlyText())
        : TBase(AOwner, ATitle, ASubtitle, AUserName, ACanEdit, AReadOnlyText), FRecord(ARecord)
    {
    }
    // Over a module's base: the record, then that base's own arguments.
    template <typename... TBaseArgs>
    TAppRecordDialogOf(std::in_place_t, const TRecord& ARecord, TBaseArgs&&... AArgs)
        : TBase(std::forward<TBaseArgs>(AArgs)...), FRecord(ARecord)
    {
    }

    // The record as stored by the last successful save (as given until then).
    const TRecord& Record() const { return FRecord; }

    // Shows the dialog made of AArgs (the constructor's arguments after the owner) and, when the user saved,
    // writes the stored record back into the one argument that is a TRecord to change.
    template <typename... TArgs>
    static bool Execute(TArgs&&... AArgs)
    {
        static_assert((0 + ... + int(std::is_same_v<TArgs, TRecord&>)) == 1, "Execute takes exactly one record to hand back");
        TDialog dialog(nullptr, AArgs...);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        (HandBack<TArgs>(AArgs, dialog.Record()), ...);
        return true;
    }

protected:
    TRecord FRecord;

private:
    template <typename TArg, typename TValue>
    static void HandBack(TValue& AArg, const TRecord& ARecord)
    {
        if constexpr (std::is_same_v<TArg, TRecord&>)
            AArg = ARecord;
    }
};
