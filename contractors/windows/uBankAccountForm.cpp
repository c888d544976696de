/*
 * Dialog for entering or changing one bank account of a contractor. LoadAccount keeps the account
 * in FAccount and fills the fields; GetAccount builds a normalized account from them on top of
 * FAccount, and validation, the white-list label and Save all work on that result. FUpdating
 * silences the field handlers while the form itself sets texts. FShowValidation holds back error
 * messages until a new entry has been touched or saved. FAccount changes only on loading and after
 * a successful save, so Execute hands back just what was accepted.
 */
#include "contractors/windows/uBankAccountForm.h"

#include "db/uAppDateText.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Builds the fields before connecting their signals, and loads the default account last, when the
// fields and handlers it relies on exist.
TfrmBankAccount::TfrmBankAccount(QWidget* AOwner) : TContractorCodeForm(AOwner, QStringLiteral("Nowy rachunek bankowy"))
{
    FAccount.Currency = QStringLiteral("PLN");
    resize(560, 420);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Rachunek"));
    edNumber = AddText(group, QStringLiteral("Numer rachunku:"), 50);
    edNumber->setToolTip(QStringLiteral("FA(3): Platnosc/RachunekBankowy/NrRB - NRB (26 cyfr) lub IBAN; spacje są usuwane."));
    QStringList currencies;
    FillCurrencyList(currencies);
    cbCurrency = AddCombo(group, QStringLiteral("Waluta:"), currencies, 100);
    cbCurrency->setMaxVisibleItems(15);
    cbCurrency->setToolTip(QStringLiteral("Waluta rachunku - na fakturę w tej walucie trafia rachunek domyślny waluty."));
    edSwift = AddText(group, QStringLiteral("SWIFT:"), 11, 140);
    edSwift->setToolTip(QStringLiteral("FA(3): RachunekBankowy/SWIFT - 8 lub 11 znaków, opcjonalny."));
    edBankName = AddText(group, QStringLiteral("Nazwa banku:"), 256);
    edBankName->setToolTip(QStringLiteral("FA(3): RachunekBankowy/NazwaBanku."));
    edDescription = AddText(group, QStringLiteral("Opis:"), 256);
    edDescription->setToolTip(QStringLiteral("FA(3): RachunekBankowy/OpisRachunku."));
    chkDefault = AddCheck(group, QStringLiteral("Rachunek domyślny w tej walucie"));
    chkDefault->setToolTip(QStringLiteral("Rachunek podstawiany na fakturach w swojej walucie."));
    lblWhiteList = new QLabel(this);
    AddItem(group, lblWhiteList, QStringLiteral("Biała lista:"));

    // Each keystroke refreshes the status; tidying the text waits until the field is left, so that
    // it does not disturb typing.
    for (QLineEdit* edit : {edNumber, edSwift, edBankName, edDescription}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { FieldChanged(); });
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { FieldExit(edit); });
    }
    connect(cbCurrency, &QComboBox::currentTextChanged, this, [this] { FieldChanged(); });
    connect(chkDefault, &QCheckBox::toggled, this, [this] { FieldChanged(); });

    FSaveButton = AddEntryFooter(true, [this] { return Save(); });
    LoadAccount(FAccount, QString());
}

// Shows the dialog modally. AAccount is overwritten only when the dialog is accepted; after a
// cancel it keeps its old content and the result is false.
bool TfrmBankAccount::Execute(TContractorBankAccount& AAccount, const QString& AContractorName, const TBankAccountSaveFunc& ASave)
{
    EnsureAppTheme();
    TfrmBankAccount form(QApplication::activeWindow());
    form.FSaveFunc = ASave;
    form.LoadAccount(AAccount, AContractorName);
    if (form.exec() != QDialog::Accepted)
        return false;
    AAccount = form.Account();
    return true;
}

// A code missing from the list is added as a new last row, so an account in an unusual currency
// keeps it instead of switching silently to another one.
void TfrmBankAccount::SelectCurrency(const QString& ACode)
{
    int row = cbCurrency->findText(ACode);
    if (row < 0) {
        cbCurrency->addItem(ACode);
        row = cbCurrency->count() - 1;
    }
    cbCurrency->setCurrentIndex(row);
}

void TfrmBankAccount::LoadAccount(const TContractorBankAccount& AAccount, const QString& AContractorName)
{
    FAccount = AAccount;
    // Without this flag the first setText would count as an edit and validate a half-filled form.
    FUpdating = true;
    edNumber->setText(AAccount.DisplayNumber());
    const QString currency = AAccount.Currency.trimmed().toUpper();
    // An empty currency becomes PLN, and " eur " would select EUR.
    SelectCurrency(currency.isEmpty() ? QStringLiteral("PLN") : currency);
    edSwift->setText(AAccount.Swift);
    edBankName->setText(AAccount.BankName);
    edDescription->setText(AAccount.Description);
    chkDefault->setChecked(AAccount.IsDefault);
    FUpdating = false;
    const QString title = AAccount.Id != 0 ? QStringLiteral("Rachunek bankowy") : QStringLiteral("Nowy rachunek bankowy");
    SetTitle(title, AContractorName.isEmpty() ? QString() : QStringLiteral("Kontrahent: ") + AContractorName);
    // A stored account, one with an Id, is validated at once; a new one first shows the hint.
    FShowValidation = AAccount.Id != 0;
    RefreshWhiteList();
    RefreshValidation();
}

// Starts from FAccount so that values without a field, such as the Id, are carried over.
TContractorBankAccount TfrmBankAccount::GetAccount() const
{
    TContractorBankAccount a = FAccount;
    a.AccountNumber = edNumber->text();
    a.Currency = cbCurrency->currentText();
    a.Swift = edSwift->text();
    a.BankName = edBankName->text();
    a.Description = edDescription->text();
    a.IsDefault = chkDefault->isChecked();
    a = NormalizeBankAccount(a);
    // A changed number was never checked: the earlier white-list answer belongs to the old one.
    if (a.AccountNumber != NormalizeBankAccount(FAccount).AccountNumber) {
        a.WhiteListStatus = a.IsDomestic() ? TWhiteListStatus::wlNotChecked : TWhiteListStatus::wlNotApplicable;
        a.WhiteListDate = 0;
        a.WhiteListRequestId.clear();
    }
    return a;
}

void TfrmBankAccount::RefreshWhiteList()
{
    const TContractorBankAccount a = GetAccount();
    QString text = WhiteListStatusName(a.WhiteListStatus);
    // Zero stands for no check, and then no date is added.
    if (a.WhiteListDate > 0)
        text += QStringLiteral(" (") + DateToText(a.WhiteListDate) + QStringLiteral(")");
    lblWhiteList->setText(text);
    QColor colour = NormalTextColor();
    if (a.WhiteListStatus == TWhiteListStatus::wlListed)
        colour = SuccessTextColor();
    else if (a.WhiteListStatus == TWhiteListStatus::wlNotListed)
        colour = ErrorTextColor();
    SetLabelColour(lblWhiteList, colour);
}

void TfrmBankAccount::RefreshValidation()
{
    if (!FShowValidation) {
        ShowStatus(QStringLiteral("Wpisz numer rachunku i wybierz walutę."), TStatusKind::skInfo);
        return;
    }
    const TValidationResult r = ValidateBankAccount(GetAccount(), {});
    ShowStatus(r.Message, r.Kind);
}

// Any edit by the user ends the hint stage. The label is refreshed as well, since a new number can
// change the white-list status.
void TfrmBankAccount::FieldChanged()
{
    if (FUpdating)
        return;
    FShowValidation = true;
    RefreshWhiteList();
    RefreshValidation();
}

void TfrmBankAccount::FieldExit(QLineEdit* AEdit)
{
    if (FUpdating)
        return;
    QString text = AEdit->text();
    if (AEdit == edNumber) {
        // A temporary account is used only for its number formatting, so the field shows the same
        // grouping as after loading.
        TContractorBankAccount a;
        a.AccountNumber = text;
        text = a.DisplayNumber();
    } else if (AEdit == edSwift) {
        text = RemoveWhitespace(text).toUpper();
    } else {
        text = CollapseWhitespace(text);
    }
    // Unchanged text is not set again, which leaves the cursor and the undo history alone.
    if (text == AEdit->text())
        return;
    // Handlers stay silent here: the status was already worked out from normalized values, so this
    // change of look needs no new validation.
    FUpdating = true;
    AEdit->setText(text);
    FUpdating = false;
}

// Validates, lets SaveEntry show the outcome and run the save function, and takes over the account
// only on success. Messages are switched on first, so that a later refresh does not bring back the
// hint.
bool TfrmBankAccount::Save()
{
    FShowValidation = true;
    // Works on a local copy: a refused or failed save leaves FAccount, and with it the comparison
    // for the white-list answer, as it was.
    TContractorBankAccount account = GetAccount();
    const TValidationResult r = ValidateBankAccount(account, {});
    // Stays null when the result names none of these fields, so there is no particular field to
    // point to.
    QWidget* field = nullptr;
    switch (r.Field) {
    case TContractorField::cfAccountNumber: field = edNumber; break;
    case TContractorField::cfAccountCurrency: field = cbCurrency; break;
    case TContractorField::cfAccountSwift: field = edSwift; break;
    case TContractorField::cfAccountBankName: field = edBankName; break;
    case TContractorField::cfAccountDescription: field = edDescription; break;
    default: break;
    }
    // Left empty when the caller gave no save function; the dialog is then accepted after
    // validation alone.
    std::function<bool(QString&)> save;
    // The function gets the local account by reference, so what it writes there, such as a new Id,
    // reaches FAccount below and then the caller of Execute.
    if (FSaveFunc)
        save = [this, &account](QString& AMessage) { return FSaveFunc(account, AMessage); };
    if (!SaveEntry(r, field, save, QStringLiteral("Nie udało się zapisać rachunku."), QStringLiteral("Zapisano rachunek.")))
        return false;
    FAccount = account;
    return true;
}
