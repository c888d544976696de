#pragma once
// The dialog that edits one category account: the ledger account that a category of the source
// documents' lines posts to through {KONTO_KATEGORII}.

#include "ledger/posting/uKrSchemes.h"
#include "ui/uAppCodeForm.h"

class TKrSchemeRepository;

// The status shown when the user may only look at category accounts.
QString KrCategoryReadOnlyText();

class TfrmKrCategoryAccount : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository.
    TfrmKrCategoryAccount(QWidget* AOwner, TKrSchemeRepository* ASchemes, const TKrCategoryAccount& AItem,
                          const QString& AUserName, bool ACanEdit);
    ~TfrmKrCategoryAccount() override;

    // Modal; on OK AItem receives the saved item.
    static bool Execute(TKrSchemeRepository* ASchemes, TKrCategoryAccount& AItem, const QString& AUserName, bool ACanEdit);

    bool Save();

    const TKrCategoryAccount& Item() const { return FItem; }
    TFilterComboBox* KindCombo() const { return FKind; }
    QLineEdit* CodeEdit() const { return FCode; }
    QLineEdit* AccountEdit() const { return FAccount; }
    QLineEdit* DescriptionEdit() const { return FDescription; }

protected:
    QWidget* InitialFocus() override;

private:
    TKrSchemeRepository* FSchemes;
    TKrCategoryAccount FItem;
    QString FUserName;
    bool FCanEdit;
    TFilterComboBox* FKind = nullptr;
    QLineEdit* FCode = nullptr;
    QLineEdit* FAccount = nullptr;
    QLineEdit* FDescription = nullptr;
};
