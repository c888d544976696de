/*
 * Edits one category account in a modal dialog. Execute builds the form around the caller's item,
 * the constructor copies that item into the controls, and Save reads them back into a separate
 * copy, validates it and hands it to the scheme repository. Once a save succeeds, FItem takes the
 * new values, and Execute returns them to the caller when the dialog is accepted. Without the edit
 * right the same form opens with its fields disabled.
 */
#include "ledger/windows/uKrCategoryAccountForm.h"

#include "ledger/windows/uKrJournalUi.h"

#include "ledger/posting/uKrSchemeRepository.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString KrCategoryReadOnlyText()
{
    return QStringLiteral("Tylko podgląd - zmiany kont kategorii wymagają prawa „Księgi rachunkowe - plan kont, lata "
                          "obrotowe, schematy, ustawienia”.");
}

TfrmKrCategoryAccount::TfrmKrCategoryAccount(QWidget* AOwner, TKrSchemeRepository* ASchemes, const TKrCategoryAccount& AItem,
                                             const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner, QString()), FSchemes(ASchemes), FItem(AItem), FUserName(AUserName), FCanEdit(ACanEdit)
{
    if (!ASchemes)
        throw EArgumentNilException(QStringLiteral("Okno konta kategorii wymaga repozytorium schematów."));
    SetTitle(AItem.Id != 0 ? QStringLiteral("Konto kategorii ") + AItem.Code : QStringLiteral("Nowe konto kategorii"),
             KrCategoryKindCaption(AItem.Kind));
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Konto kategorii"));
    FKind = AddCombo(group, QStringLiteral("Rodzaj:"), KrCategoryKindCaptions(), 260);
    FCode = AddText(group, QStringLiteral("Kod kategorii:"), 50, 220);
    FAccount = AddText(group, QStringLiteral("Konto:"), 50, 220);
    FDescription = AddText(group, QStringLiteral("Opis:"), 200);
    AddLabel(Body(),
             QStringLiteral("Kod kategorii taki jak w dokumentach źródłowych (np. kategoria kosztu zakupu USLUGI, rodzaj "
                            "przychodu TOWARY). Konto - numer z planu kont roku, także z analityką ze słownika, np. "
                            "234-{PRACOWNIK}. Schematy księgowań korzystają z niego we wzorze {KONTO_KATEGORII}."),
             true);
    StatusLabel()->setWordWrap(true);
    // The enum value doubles as the list index, so KrCategoryKindCaptions must keep the order of
    // TKrCategoryKind; Save casts the index back the same way.
    FKind->setCurrentIndex(static_cast<int>(AItem.Kind));
    FCode->setText(AItem.Code);
    FAccount->setText(AItem.AccountNumber);
    FDescription->setText(AItem.Description);
    AddEntryFooter(FCanEdit, [this] { return Save(); });
    if (!FCanEdit) {
        for (QWidget* w : {static_cast<QWidget*>(FKind), static_cast<QWidget*>(FCode), static_cast<QWidget*>(FAccount),
                           static_cast<QWidget*>(FDescription)})
            SetControlEnabled(w, false);
        SetStatus(KrCategoryReadOnlyText(), false);
    }
    resize(600, height());
}

TfrmKrCategoryAccount::~TfrmKrCategoryAccount() = default;

bool TfrmKrCategoryAccount::Execute(TKrSchemeRepository* ASchemes, TKrCategoryAccount& AItem, const QString& AUserName,
                                    bool ACanEdit)
{
    EnsureAppTheme();
    TfrmKrCategoryAccount form(nullptr, ASchemes, AItem, AUserName, ACanEdit);
    // A dialog closed in another way leaves the caller's AItem untouched.
    if (form.exec() != QDialog::Accepted)
        return false;
    AItem = form.Item();
    return true;
}

bool TfrmKrCategoryAccount::Save()
{
    // Save is public, so the right is tested here too and not just through the footer.
    if (!FCanEdit)
        return false;
    // The edits go into a copy: when validation or the repository refuses them, FItem still holds
    // the last good state.
    TKrCategoryAccount item = FItem;
    // With no choice in the list (index -1) the item keeps its earlier kind, as -1 is no valid
    // enum value.
    if (FKind->currentIndex() >= 0)
        item.Kind = static_cast<TKrCategoryKind>(FKind->currentIndex());
    // Codes are stored trimmed and in upper case, so " uslugi " becomes "USLUGI".
    item.Code = FCode->text().trimmed().toUpper();
    item.AccountNumber = NormalizeAccountPattern(FAccount->text());
    item.Description = FDescription->text().trimmed();
    const QString fault = item.Validate();
    if (!fault.isEmpty()) {
        SetStatus(fault, true);
        return false;
    }
    try {
        FSchemes->SaveCategoryAccount(item, FUserName);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FItem = item;
    return true;
}

// In the preview the fields are disabled, so no control is named for the focus.
QWidget* TfrmKrCategoryAccount::InitialFocus() { return FCanEdit ? static_cast<QWidget*>(FKind) : nullptr; }
