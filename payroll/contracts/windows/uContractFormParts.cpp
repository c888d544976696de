#include "payroll/contracts/windows/uContractFormParts.h"

#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"

#include <QPushButton>

void AddContractEntryFooter(TAppCodeForm* AForm, bool ACanEdit, std::function<bool()> ASave)
{
    if (!ACanEdit) {
        AForm->AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(true);
        return;
    }
    QPushButton* save = AForm->AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [AForm, ASave] {
        if (ASave())
            AForm->accept();
    });
    save->setDefault(true);
    AForm->AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
}

TContractConfirmFunc ContractConfirm(const QString& ATitle, const QString& AButton)
{
    return [ATitle, AButton](const QString& AQuestion) { return Confirm(AQuestion, ATitle, false, AButton); };
}

QString ContractStoreError(const std::function<void()>& AWrite)
{
    try {
        AWrite();
    } catch (const ECivilContractError& e) {
        return e.Message();
    } catch (const ECompanyError& e) {
        return e.Message();
    }
    return {};
}

bool ContractStoreWrite(TAppCodeForm* AForm, const std::function<void()>& AWrite)
{
    const QString error = ContractStoreError(AWrite);
    if (error.isEmpty())
        return true;
    AForm->SetStatus(error, true);
    return false;
}
