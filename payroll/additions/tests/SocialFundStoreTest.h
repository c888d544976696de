#pragma once
// The fund's store over the payroll test database, for the tests of its repository: a rates object that
// knows the fund's base wage of a year, and the fund's rows saved through the repository.

#include "payroll/additions/uSocialFundRepository.h"

#include "payroll/storage/tests/PayrollTestRows.h"

#include "platform/rtl/DateTime.h"

#include <QMap>

namespace socialfundtest {

using namespace Qt::StringLiterals;

inline Currency M(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// The payroll rates with the fund's base wage of each year, as the indicators would give it.
class TBaseWageRates : public TFixedPayrollRates, public ISocialFundBaseWageProvider {
public:
    QMap<int, Currency> Bases;
    Currency SocialFundBaseWage(int AYear) override { return Bases.value(AYear); }
};

class SocialFundRepositoryTest : public TPayrollRowsTest {
protected:
    SocialFundRepositoryTest()
    {
        Repo.SetRates(BaseRates);
        Repo.SetClock([this] { return Stamp; });
    }

    TSocialFundYear SavedYear(int AYear, const char* AEmployees = "0", bool ACreates = true)
    {
        TSocialFundYear f;
        Fund.FindYear(Company, AYear, f);
        if (f.BaseWage == Currency()) {
            f.BaseWage = M("6000");
            f.WriteOffPerEmployee = SocialFundWriteOffPerFte(f.BaseWage);
        }
        f.Employees = M(AEmployees);
        f.CreatesFund = ACreates;
        Fund.SaveYear(f, u"anna"_s);
        return f;
    }

    TSocialFundEntry SavedEntry(TSocialFundEntryKind AKind, TDateTime ADate, const char* AAmount, int AYear = 2026)
    {
        TSocialFundEntry e = NewSocialFundEntry(Company, AYear, AKind);
        e.EntryDate = ADate;
        e.Amount = M(AAmount);
        Fund.SaveEntry(e, u"anna"_s);
        return e;
    }

    TSocialBenefitType SavedType(const QString& AName, const TSocialBenefitThresholds& AThresholds = {})
    {
        TSocialBenefitType t = NewSocialBenefitType(Company);
        t.Name = AName;
        t.Thresholds = AThresholds;
        Fund.SaveBenefitType(t, u"anna"_s);
        return t;
    }

    // A grant in cash of the month's first day, settled in that month (or on APayroll), not yet saved.
    TSocialBenefitGrant Grant(qint32 APerson, qint32 AType, int AYear, int AMonth, const char* AAmount = "300", qint32 APayroll = 0)
    {
        TSocialBenefitGrant g = NewSocialBenefitGrant(Company, APerson);
        g.BenefitTypeId = AType;
        g.GrantDate = EncodeDate(AYear, AMonth, 1);
        g.PayYear = AYear;
        g.PayMonth = AMonth;
        g.PayrollId = APayroll;
        g.Amount = M(AAmount);
        return g;
    }

    // A benefit of the type paid on a list of AYear, written straight into its table.
    void AddGrant(qint32 AType, qint32 APerson, int AYear, const char* AAmount)
    {
        Exec(u"INSERT INTO zfss_swiadczenie (id_firma, id_zfss_rodzaj, id_umowa_wykonawca, forma, kwota, data_przyznania, rok_wyplaty, "
             "miesiac_wyplaty) VALUES (%1, %2, %3, 1, %4, '%5-03-01 00:00:00.000', %5, 3)"_s.arg(Company)
                 .arg(AType)
                 .arg(APerson)
                 .arg(QString::fromLatin1(AAmount))
                 .arg(AYear));
    }

    std::shared_ptr<TBaseWageRates> BaseRates = std::make_shared<TBaseWageRates>();
    TDateTime Stamp = EncodeDate(2026, 2, 3) + 0.5;
    TSocialFundRepository Fund{&Repo};
};

} // namespace socialfundtest
