/*
 * Runs the steps that record dialogs share around a derived class's DoSave: the Save button calls
 * Save, which checks the edit right and turns a platform exception into status text.
 * FinishRecordDialog comes after the body is built, because it can only disable the editors it is
 * handed.
 */
#include "ui/uAppRecordDialog.h"

#include "platform/rtl/Exception.h"

#include <QPlainTextEdit>
#include <QWidget>

QString TAppRecordDialog::DefaultReadOnlyText()
{
    return QStringLiteral("Tylko podgląd.");
}

TAppRecordDialog::TAppRecordDialog(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle, const QString& AUserName,
                                   bool ACanEdit, const QString& AReadOnlyText)
    : TAppCodeForm(AOwner, ATitle, ASubtitle), FUserName(AUserName), FCanEdit(ACanEdit), FReadOnlyText(AReadOnlyText)
{
}

bool TAppRecordDialog::Save()
{
    if (!FCanEdit)
        return false;
    try {
        return DoSave();
    } catch (const Exception& E) {
        // A button's handler must not let it reach the event loop: the user reads it and the input stays.
        SetStatus(E.Message(), true);
        return false;
    }
}

QPushButton* TAppRecordDialog::FinishRecordDialog(std::initializer_list<QWidget*> AEditors)
{
    QPushButton* save = AddEntryFooter(FCanEdit, [this] { return Save(); });
    if (!FCanEdit) {
        for (QWidget* editor : AEditors)
            SetControlEnabled(editor, false);
        SetStatus(FReadOnlyText);
    }
    return save;
}

QPlainTextEdit* TAppRecordDialog::AddNotes(TLayoutGroup* AParent, const QString& ANotes, const QString& ACaption)
{
    // FNotes follows the latest call, so NotesText reads the memo that was added last.
    FNotes = AddMemo(AParent, ACaption, 30);
    FNotes->setObjectName(QStringLiteral("memNotes"));
    FNotes->setPlainText(ANotes);
    return FNotes;
}

QString TAppRecordDialog::NotesText() const
{
    // Without a call to AddNotes the pointer is still null and the text is empty.
    return FNotes ? FNotes->toPlainText().trimmed() : QString();
}
