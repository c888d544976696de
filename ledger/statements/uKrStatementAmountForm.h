#pragma once
// The dialog of one statement position: the manual correction of the current year with its description
// and the previous-year amount typed instead of the previous year's books. It edits a copy of the stored
// amount record; the statement window stores what comes back.

#include "ledger/statements/uKrStatement.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TNumberEdit;

class TfrmKrStatementAmount : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrStatementAmount(QWidget* AOwner, const TKrStatementLine& ALine, const TKrStatementAmount& AAmount,
                          bool AReadOnly);
    // True after "Zapisz", with the edited values in AAmount; False leaves it as it was.
    static bool Execute(const TKrStatementLine& ALine, TKrStatementAmount& AAmount, bool AReadOnly);
    bool Accept();

    const TKrStatementAmount& Amount() const { return FAmount; }
    TNumberEdit* CorrectionEdit() const { return FCorrection; }
    QLineEdit* NoteEdit() const { return FNote; }
    QCheckBox* HasPreviousCheck() const { return FHasPrevious; }
    TNumberEdit* PreviousEdit() const { return FPrevious; }
    QPushButton* OkButton() const { return FOk; }

protected:
    QWidget* InitialFocus() override;

private:
    void UpdatePreviousEnabled();

    TKrStatementLine FLine;
    TKrStatementAmount FAmount;
    bool FReadOnly;
    TNumberEdit* FCorrection = nullptr;
    QLineEdit* FNote = nullptr;
    QCheckBox* FHasPrevious = nullptr;
    TNumberEdit* FPrevious = nullptr;
    QPushButton* FOk = nullptr;
};
