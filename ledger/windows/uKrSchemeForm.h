#pragma once
// The dialogs that edit a posting scheme's header and one of its lines. Both save the whole scheme with
// all its lines and hand the saved scheme back to the caller.

#include "ledger/posting/uKrSchemes.h"
#include "ui/uAppCodeForm.h"

#include <QList>

class TKrSchemeRepository;

// The status shown when the user may only look at a scheme.
QString KrSchemeReadOnlyText();

class TfrmKrScheme : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository.
    TfrmKrScheme(QWidget* AOwner, TKrSchemeRepository* ASchemes, const TKrScheme& AScheme, const QString& AUserName,
                 bool ACanEdit);
    ~TfrmKrScheme() override;

    // Modal; on OK AScheme receives the saved scheme.
    static bool Execute(TKrSchemeRepository* ASchemes, TKrScheme& AScheme, const QString& AUserName, bool ACanEdit);
    // Every source kind a scheme may post, in enumeration order.
    static QList<TKrSourceKind> SchemeSources();

    void SelectSource(TKrSourceKind AKind);
    bool Save();

    const TKrScheme& Scheme() const { return FScheme; }
    TFilterComboBox* SourceCombo() const { return FSource; }
    QLineEdit* NameEdit() const { return FName; }
    QLineEdit* ConditionEdit() const { return FCondition; }
    QLineEdit* JournalEdit() const { return FJournal; }
    TNumberEdit* OrderEdit() const { return FOrder; }
    QCheckBox* DefaultCheck() const { return FDefault; }
    QCheckBox* ActiveCheck() const { return FActive; }
    QLineEdit* DescriptionEdit() const { return FDescription; }

protected:
    QWidget* InitialFocus() override;

private:
    TKrSchemeRepository* FSchemes;
    TKrScheme FScheme;
    QString FUserName;
    bool FCanEdit;
    QList<TKrSourceKind> FSources;
    TLayoutGroup* FGroup = nullptr;
    TFilterComboBox* FSource = nullptr;
    QLineEdit* FName = nullptr;
    QLineEdit* FCondition = nullptr;
    QLineEdit* FJournal = nullptr;
    TNumberEdit* FOrder = nullptr;
    QCheckBox* FDefault = nullptr;
    QCheckBox* FActive = nullptr;
    QLineEdit* FDescription = nullptr;
};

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
