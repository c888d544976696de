#pragma once
// The dialog that edits one line of a posting scheme; it saves the whole scheme with all its lines and
// hands the saved scheme back to the caller.

#include "ledger/posting/uKrSchemes.h"
#include "ui/uAppCodeForm.h"

class TKrSchemeRepository;

class TfrmKrSchemeLine : public TAppCodeForm {
    Q_OBJECT
public:
    // ALineIndex below 0 or beyond the last line: a new line. Raises EArgumentNilException without a repository.
    TfrmKrSchemeLine(QWidget* AOwner, TKrSchemeRepository* ASchemes, const TKrScheme& AScheme, int ALineIndex,
                     const QString& AUserName, bool ACanEdit);
    ~TfrmKrSchemeLine() override;

    // Modal; on OK AScheme receives the whole saved scheme.
    static bool Execute(TKrSchemeRepository* ASchemes, TKrScheme& AScheme, int ALineIndex, const QString& AUserName,
                        bool ACanEdit);

    TKrSchemeLine CurrentLine() const;
    bool Save();

    const TKrScheme& Scheme() const { return FScheme; }
    int LineIndex() const { return FLineIndex; }
    TFilterComboBox* SideCombo() const { return FSide; }
    TFilterComboBox* RepeatCombo() const { return FRepeat; }
    QLineEdit* AccountEdit() const { return FAccount; }
    QLineEdit* AmountEdit() const { return FAmount; }
    QLineEdit* DescriptionEdit() const { return FDescription; }
    QLineEdit* ConditionEdit() const { return FCondition; }

protected:
    QWidget* InitialFocus() override;

private:
    bool IsExistingLine() const;

    TKrSchemeRepository* FSchemes;
    TKrScheme FScheme;
    int FLineIndex;
    QString FUserName;
    bool FCanEdit;
    TLayoutGroup* FGroup = nullptr;
    TFilterComboBox* FSide = nullptr;
    TFilterComboBox* FRepeat = nullptr;
    QLineEdit* FAccount = nullptr;
    QLineEdit* FAmount = nullptr;
    QLineEdit* FDescription = nullptr;
    QLineEdit* FCondition = nullptr;
};
