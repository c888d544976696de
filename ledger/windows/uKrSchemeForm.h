#pragma once
// The dialog that edits a posting scheme's header (its lines: uKrSchemeLineForm). Both dialogs save the
// whole scheme with all its lines and hand the saved scheme back to the caller.

#include "ledger/posting/uKrSchemes.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <functional>

class TKrSchemeRepository;

// The status shown when the user may only look at a scheme.
QString KrSchemeReadOnlyText();
// Shared by the scheme and line dialogs: "Zapisz" and "Anuluj" for an editable dialog, else "Zamknij" with
// every control of the group disabled.
void AddKrSchemeDialogFooter(TAppCodeForm* AForm, TLayoutGroup* AGroup, bool ACanEdit, const std::function<bool()>& ASave);
// Saves the scheme; a repository error goes to the form's status line and gives false.
bool SaveKrSchemeShowingError(TAppCodeForm* AForm, TKrSchemeRepository* ASchemes, TKrScheme& AScheme, const QString& AUser);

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
