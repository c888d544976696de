/*
 * Edits one company bank account in a dialog and stores it through the transfer repository.
 * Initialize keeps a copy of the account and fills the fields from it; GetAccount lays the fields
 * over that copy, so values without a field, such as the id, survive. Save validates the result,
 * stores it and only then makes it the form's account. Execute wraps this in a modal call and
 * changes the caller's account only when the dialog was accepted. Initialize has to come before
 * Save, which needs the repository.
 */
#include "db/accounts/uCompanyAccountForm.h"

#include "contractors/uWhiteList.h"
#include "db/windows/uDbFormWork.h"
#include "finance/transfers/uTransferRepository.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void ShowAccountStatus(TAppCodeForm* AForm, const QString& AText, bool AIsError)
{
    // Empty text wins over AIsError: clearing the status gives the normal colour even when the
    // flag is true.
    ShowFormStatus(AForm, AText,
                   AText.isEmpty() ? TFormStatusColour::Normal : (AIsError ? TFormStatusColour::Error : TFormStatusColour::Success));
}

TfrmCompanyAccount::TfrmCompanyAccount(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Rachunek firmy"), QStringLiteral("Nowy rachunek firmy"))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Rachunek"));
    edName = AddText(group, QStringLiteral("Opis rachunku:"), 100);
    edNumber = AddText(group, QStringLiteral("Numer rachunku:"), 40);
    edNumber->setToolTip(QStringLiteral("Numer rachunku NRB (26 cyfr) lub IBAN PL - spacje są pomijane"));
    edCurrency = AddText(group, QStringLiteral("Waluta:"), 3, 70);
    // textEdited reports typing but not setText, so the call inside cannot trigger this handler
    // again. setText moves the cursor to the end, hence the saved position: typing "e" before "UR"
    // gives "EUR" with the cursor still at 1, not 3.
    connect(edCurrency, &QLineEdit::textEdited, this, [this](const QString& AText) {
        const QString upper = AText.toUpper();
        if (upper != AText) {
            const int pos = edCurrency->cursorPosition();
            edCurrency->setText(upper);
            edCurrency->setCursorPosition(pos);
        }
    });
    chkDefault = AddCheck(group, QStringLiteral("Rachunek domyślny dla waluty"));
    chkActive = AddCheck(group, QStringLiteral("Rachunek aktywny (dostępny w nowych przelewach)"));
    StatusLabel()->setWordWrap(true);
    // The dialog closes only after a successful save; otherwise it stays open with the input and
    // the message.
    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            accept();
    });
    btnSave->setDefault(true);
    btnCancel = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    resize(520, 330);
}

TfrmCompanyAccount::~TfrmCompanyAccount() = default;

bool TfrmCompanyAccount::Execute(TTransferRepository* ARepository, TCompanyBankAccount& AAccount)
{
    EnsureAppTheme();
    TfrmCompanyAccount form;
    form.Initialize(ARepository, AAccount);
    if (form.exec() != QDialog::Accepted)
        return false;
    AAccount = form.Account();
    return true;
}

void TfrmCompanyAccount::Initialize(TTransferRepository* ARepository, const TCompanyBankAccount& AAccount)
{
    FRepository = ARepository;
    FAccount = AAccount;
    edName->setText(AAccount.Name);
    // Reduced to plain digits first, so the grouping comes out the same however the number was
    // written.
    edNumber->setText(FormatNrb(NormalizeWhiteListAccount(AAccount.AccountNumber)));
    edCurrency->setText(AAccount.CurrencyCode.isEmpty() ? QStringLiteral("PLN") : AAccount.CurrencyCode);
    chkDefault->setChecked(AAccount.IsDefault);
    // An account with Id 0 is not stored yet and starts as active whatever its own flag says.
    chkActive->setChecked(AAccount.Active || AAccount.Id == 0);
    SubtitleLabel()->setText(AAccount.Id == 0 ? QStringLiteral("Nowy rachunek firmy") : QStringLiteral("Zmiana rachunku firmy"));
}

TCompanyBankAccount TfrmCompanyAccount::GetAccount() const
{
    TCompanyBankAccount a = FAccount;
    a.Name = edName->text();
    // Taken as typed, spaces included; the number is brought to its stored form after this point.
    a.AccountNumber = edNumber->text();
    a.CurrencyCode = edCurrency->text();
    a.IsDefault = chkDefault->isChecked();
    a.Active = chkActive->isChecked();
    return a;
}

bool TfrmCompanyAccount::Save()
{
    TCompanyBankAccount account = GetAccount();
    const QString fault = account.Validate();
    if (!fault.isEmpty()) {
        SetStatus(fault, true);
        return false;
    }
    try {
        // Thrown inside the try to share the handler below with errors from SaveAccount.
        if (!FRepository)
            throw ETransferError(QStringLiteral("Brak repozytorium rachunków."));
        FRepository->SaveAccount(account);
    } catch (const Exception& e) {
        SetStatus(QStringLiteral("Nie zapisano rachunku: ") + e.Message(), true);
        return false;
    }
    // Takes over what SaveAccount filled in, such as the new id, so saving again changes the same
    // account. After a failure FAccount keeps its earlier state.
    FAccount = account;
    SetStatus(QStringLiteral("Zapisano rachunek: ") + account.DisplayText() + QLatin1Char('.'), false);
    return true;
}

void TfrmCompanyAccount::SetStatus(const QString& AText, bool AIsError)
{
    // Remembered so that ApplyTheme can show the same text again in the matching colour.
    FStatusIsError = AIsError;
    ShowAccountStatus(this, AText, AIsError);
}

void TfrmCompanyAccount::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // The constructor creates btnCancel last, so this skips the status until the widgets exist.
    if (btnCancel)
        SetStatus(StatusText(), FStatusIsError);
}
