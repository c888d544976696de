#pragma once
// The contract and bill windows' store: the fixture's company, a contractor with a statement, the statutory
// rates of 2025 and the store's clock in June 2025; the windows get the access they are given, the store
// checks the signed-in user.

#include "ContractWindowsTestSupport.h"

#include "payroll/contracts/windows/uCivilContractsForm.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "platform/testing/PrivateRegistry.h"

#include <QPushButton>
#include <memory>

inline TCivilContractAccess ContractWindowAccess(bool ACanEdit = true, bool ACanPrint = true)
{
    TCivilContractAccess access;
    access.UserName = QStringLiteral("kadry");
    access.Contracts = TUserPermissions{upView};
    if (ACanEdit)
        access.Contracts = access.Contracts | TUserPermissions{upAdd, upEdit};
    if (ACanPrint)
        access.Contracts.Include(upPrint);
    return access;
}

inline Currency Zl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// A shown footer or tool button by its caption; nullptr when there is none.
inline QPushButton* ShownButton(QWidget* AForm, const QString& ACaption)
{
    for (QPushButton* button : AForm->findChildren<QPushButton*>())
        if (button->text().remove(u'&') == ACaption && !button->isHidden())
            return button;
    return nullptr;
}

inline void UseContractRates(TCivilContractRepository& AStore)
{
    AStore.SetRates(std::make_shared<TFixedContractRates>(std::make_shared<TFixedPayrollRates>()));
    AStore.SetClock([] { return EncodeDateTime(2025, 6, 2, 12, 0, 0, 0); });
}

class CivilContractWindowsTest : public CivilContractStoreTest {
protected:
    CivilContractWindowsTest()
    {
        UseContractRates(Store);
        Exec(QStringLiteral("UPDATE umowa_wykonawca SET data_urodzenia = '1985-01-01 00:00:00.000', miejscowosc = 'Radom', "
                            "kod_pocztowy = '26-600', nr_domu = '5' WHERE id = %1")
                 .arg(Person));
        AddStatement(Person, Day(2024, 1, 1));
    }

    TCompany CompanyRow() { return Store.CompanyById(Company); }
    TPrivateRegistry Registry;
    TCivilContract StoredContract(int AId)
    {
        TCivilContract c;
        EXPECT_TRUE(Store.FindContract(AId, c));
        return c;
    }
    TContractBill StoredBill(int AId)
    {
        TContractBill b;
        EXPECT_TRUE(Store.FindBill(AId, b));
        return b;
    }
    // A draft of the contract paid on the day, stored by the store itself.
    TContractBill SavedBill(int AContract, TDateTime APaid, const char* AGross = "2500")
    {
        TContractBill b = NewContractBill(StoredContract(AContract), APaid);
        b.Number = Store.NextBillNumber(Company, 2025);
        b.Gross = Zl(AGross);
        Store.SaveBill(b, QStringLiteral("kadry"));
        return b;
    }
    int AddHourlyContract(const QString& ANumber, const char* ARate)
    {
        TCivilContract c = NewCivilContract(Company, Person, ckMandate, Day(2025, 3, 1));
        c.Number = ANumber;
        c.Subject = QStringLiteral("Sprzątanie biura");
        c.PayKind = cpkHourly;
        c.HourlyRate = Currency::FromString(QString::fromLatin1(ARate));
        Store.SaveContract(c, QStringLiteral("kadry"));
        return c.Id;
    }

    int Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("85010112345"));
    int Contract = AddContract(Person, QStringLiteral("UZ/1/2025"), Day(2025, 1, 2));
};
