#pragma once
// The dialog of one item of the additional information: its description and an optional attached file
// (at most 5 MB) that travels inside the e-statement as Base64 text. It edits a copy of the note.

#include "ledger/statements/uKrStatement.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The chosen file name; empty when the user cancelled.
using TKrStatementOpenFileFunc = std::function<QString()>;

class TfrmKrStatementNote : public TAppCodeForm {
    Q_OBJECT
public:
    static constexpr qint64 MaxFileBytes = qint64(5) * 1024 * 1024;

    TfrmKrStatementNote(QWidget* AOwner, const TKrStatementNote& ANote);
    static bool Execute(TKrStatementNote& ANote);

    bool LoadFile(const QString& AFileName);
    bool ChooseFile();
    void RemoveFile();
    bool Accept();

    const TKrStatementNote& Note() const { return FNote; }
    QPlainTextEdit* DescriptionMemo() const { return FDescription; }
    QLabel* FileLabel() const { return FFileLabel; }
    QPushButton* RemoveButton() const { return FRemove; }
    TKrStatementOpenFileFunc OpenFileFunc;

protected:
    QWidget* InitialFocus() override;

private:
    void RefreshFile();

    TKrStatementNote FNote;
    QPlainTextEdit* FDescription = nullptr;
    QLabel* FFileLabel = nullptr;
    QPushButton* FRemove = nullptr;
};
