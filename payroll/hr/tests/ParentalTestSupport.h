#pragma once
// The parental rights tests' store: the payroll test store with the module's step run and its hooks
// registered for the one test.

#include "payroll/hr/uHrRecordModule.h"
#include "payroll/hr/uParentalRightsRepository.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "platform/rtl/DateTime.h"

// The hooks of one test; the step stays known to the migrator for the rest of the run.
struct THrModuleScope {
    THrModuleScope() { RegisterHrRecordModule(); }
    ~THrModuleScope() { UnregisterHrRecordModule(); }
    THrModuleScope(const THrModuleScope&) = delete;
    THrModuleScope& operator=(const THrModuleScope&) = delete;
};

// The HR clerk "kadry" with these rights on employment contracts.
inline TPayrollAccess HrClerkAccess(TUserPermissions ARights)
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("kadry");
    a.Employment = ARights;
    return a;
}

class TParentalStoreTest : public TPayrollRowsTest {
protected:
    TParentalStoreTest() { Repo.CreateSchema(); }

    static TDateTime Day(int AMonth, int ADay, int AYear = 2025) { return EncodeDate(AYear, AMonth, ADay); }

    // PESELs of 15 March 1985 whose tenth digit tells a woman (even) or a man (odd).
    qint32 AddWoman(const QString& ALastName, const QString& AFirstName, qint32 ACompany = 0)
    {
        return AddPerson(ALastName, AFirstName, ACompany, QStringLiteral("850315%1%2").arg(2000 + 2 * ++FPesels).arg(0));
    }
    qint32 AddMan(const QString& ALastName, const QString& AFirstName, qint32 ACompany = 0)
    {
        return AddPerson(ALastName, AFirstName, ACompany, QStringLiteral("850315%1%2").arg(3001 + 2 * ++FPesels).arg(0));
    }

    TEmployeeChild Child(qint32 APerson, const QString& AName, TDateTime ABirth)
    {
        TEmployeeChild c = NewEmployeeChild(Company, APerson);
        c.FirstName = AName;
        c.BirthDate = ABirth;
        return c;
    }
    TPregnancyPeriod Pregnancy(qint32 APerson, TDateTime AFrom, TDateTime ATo = 0)
    {
        TPregnancyPeriod p = NewPregnancyPeriod(Company, APerson);
        p.DateFrom = AFrom;
        p.DateTo = ATo;
        return p;
    }
    TBreastfeedingPeriod Breastfeeding(qint32 APerson, TDateTime AFrom, TDateTime ATo = 0, int AChildren = 1)
    {
        TBreastfeedingPeriod p = NewBreastfeedingPeriod(Company, APerson);
        p.DateFrom = AFrom;
        p.DateTo = ATo;
        p.ChildrenCount = AChildren;
        return p;
    }
    TParentalConsent Consent(qint32 APerson, TParentalConsentKind AKind, TDateTime AFrom)
    {
        TParentalConsent c = NewParentalConsent(Company, APerson, AKind);
        c.DateFrom = AFrom;
        return c;
    }

    THrModuleScope Module;
    TParentalRightsRepository Store{&Repo};

private:
    int FPesels = 0;
};
