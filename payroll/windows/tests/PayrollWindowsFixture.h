#pragma once
// The payroll list windows' tests: the payroll store with one company and one employee, Anna Nowak, whose
// PIT-2 lowers her tax, contracts and lists saved through the repository, the access of a chosen user, a
// confirmation that records its questions, and a ledger check that closes a month on approval.

#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "payroll/windows/uPayrollsForm.h"

#include "platform/rtl/DateTime.h"
#include "ui/uAppFieldValues.h"

#include <gtest/gtest.h>
#include <ostream>

// Lists of captions read in a failure message.
inline void PrintTo(const QStringList& AList, std::ostream* AOut) { *AOut << '[' << AList.join(QStringLiteral(" | ")).toStdString() << ']'; }

inline Currency Money(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The store of the frame's checks of one window.
struct TPayrollWindowsSampleStore {
    TPayrollWindowsSampleStore()
    {
        Company.Id = Db.AddCompany();
        Company.ShortName = QStringLiteral("Firma testowa");
        Company.Nip = QStringLiteral("5260250274");
    }
    bool Registered = RegisterPayrollTestMigrations();
    TSignedInAdmin Admin;
    TTestDatabase Db;
    TCompany Company;
    TPayrollRepository Repo{&Db.Connection(), std::make_shared<TFixedPayrollRates>(), {}};
};

// A ledger check reporting the month it is given as closed when a list of that month is approved.
class TPayrollLedgerLockScope {
public:
    TPayrollLedgerLockScope()
    {
        TPayrollRepository::RegisterPayrollLedgerLockCheck(Key, [this](TLedgerMonthLock& ALock, TDbConnection&, const TPayroll& APayroll,
                                                                       TPayrollLedgerAction AAction) {
            if (AAction == TPayrollLedgerAction::plaApprove && APayroll.Year == FYear && APayroll.Month == FMonth)
                ALock = TLedgerMonthLock::Make(FYear, FMonth, QStringLiteral("KH"));
        });
    }
    ~TPayrollLedgerLockScope() { TPayrollRepository::UnregisterPayrollLedgerLockCheck(Key); }
    TPayrollLedgerLockScope(const TPayrollLedgerLockScope&) = delete;
    TPayrollLedgerLockScope& operator=(const TPayrollLedgerLockScope&) = delete;

    // 0, 0: no month is closed.
    void CloseMonth(int AYear, int AMonth)
    {
        FYear = AYear;
        FMonth = AMonth;
    }

private:
    inline static const QString Key = QStringLiteral("test-ledger");
    int FYear = 0;
    int FMonth = 0;
};

class TPayrollWindowsTest : public TPayrollStoreTest {
public:
    static TPayrollAccess Access(TUserPermissions APayrolls)
    {
        TPayrollAccess a;
        a.UserName = QStringLiteral("anna");
        a.Employment = {upView, upAdd, upEdit, upDelete, upPrint};
        a.Payrolls = APayrolls;
        return a;
    }
    static TPayrollAccess Full() { return Access({upView, upAdd, upEdit, upDelete, upPrint}); }

protected:
    TPayrollWindowsTest()
    {
        FCompany.Id = Company;
        FCompany.ShortName = QStringLiteral("Firma testowa");
        FCompany.Nip = QStringLiteral("5260250274");
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        // PIT-2 for one twelfth of the reducing amount.
        Exec(QStringLiteral("UPDATE umowa_oswiadczenie SET pit2 = 1"));
    }

    TEmploymentContract Employ(const QString& ANumber, TDateTime AStart, const char* ASalary, qint32 APerson = 0,
                               TEmploymentPayKind APayKind = TEmploymentPayKind::epkMonthly)
    {
        TEmploymentContract c = NewEmploymentContract(Company, APerson ? APerson : Person, AStart);
        c.Number = ANumber;
        c.Kind = TEmploymentKind::ekIndefinite;
        c.Position = QStringLiteral("Księgowa");
        c.PayKind = APayKind;
        if (APayKind == TEmploymentPayKind::epkHourly) {
            c.MonthlySalary = Currency();
            c.HourlyRate = Money(ASalary);
        } else {
            c.MonthlySalary = Money(ASalary);
        }
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c;
    }

    qint32 SavedList(int AYear, int AMonth, TDateTime APaymentDate)
    {
        TPayroll p = Repo.NewPayroll(Company, AYear, AMonth);
        p.PaymentDate = APaymentDate;
        Repo.SavePayroll(p, QStringLiteral("anna"));
        return p.Id;
    }

    // A confirmation that records its question and gives Answer.
    TContractConfirmFunc RecordingConfirm()
    {
        return [this](const QString& AText) {
            Questions << AText;
            return Answer;
        };
    }

    TCompany FCompany;
    qint32 Person = 0;
    QStringList Questions;
    bool Answer = true;
};
