/*
 * Builds what tests of the books' links start from: a scheduled prepaid cost, a user with chosen
 * rights, a saved company with a context over it, and accounting years. The fixture saves the
 * company before giving it to the context, and AddYear creates years for that same company.
 */
#include "ledger/links/testing/KrLinkTestSupport.h"

#include "ledger/core/uKrAccess.h"

TKrAccrual KrLinkPrepaidCost(qint32 ACompanyId, const QString& AName, const char* ACounter, int AAmount, TDateTime AFrom, TDateTime ATo)
{
    TKrAccrual a;
    InitKrAccrual(a, ACompanyId, kmkPrepaidCost);
    a.Name = AName;
    a.AccrualAccount = QStringLiteral("640");
    a.CounterAccount = QString::fromLatin1(ACounter);
    a.Amount = Currency::FromInt(AAmount);
    a.DateFrom = AFrom;
    a.DateTo = ATo;
    // Comes last because the schedule follows from the amount and dates set above: 1200 from
    // January to December gives monthly lines of 100.
    a.GenerateSchedule();
    return a;
}

TUser KrLinkUser(TUserPermissions AAccounts)
{
    RegisterKrFunctions(QString::fromUtf8("Księgi rachunkowe"));
    TUser u;
    u.Id = 7;
    u.Login = QStringLiteral("ewa");
    u.FullName = QStringLiteral("Ewa Nowak");
    SetFunctionPermissions(u.Permissions, KrFunctionAccounts, AAccounts);
    return u;
}

KrLinkTest::KrLinkTest()
{
    InitCompany(Firm, TCompanyKind::ckBusiness);
    Firm.ShortName = QStringLiteral("Alfa");
    Firm.Name = QStringLiteral("Alfa sp. z o.o.");
    Firm.Nip = QStringLiteral("5260250274");
    Companies.Save(Firm);
    Context.SetCompany(Firm);
    Context.SetUser(KrLinkUser({upView, upAdd, upEdit, upDelete}));
}

qint64 KrLinkCount(TDbConnection& AConnection, const QString& ASql)
{
    TDbQuery q(AConnection, ASql);
    q.Open();
    return q.Fields(0).AsInt64();
}

qint64 KrLinkTest::Count(const QString& ASql) { return KrLinkCount(Db.Connection(), ASql); }

TKrYear KrLinkTest::AddYear(TDateTime AFrom, TDateTime ATo)
{
    TKrYear y;
    InitKrYear(y, Firm.Id, AFrom, ATo);
    Context.Books().CreateYear(y, QStringLiteral("test"));
    return y;
}
