#pragma once
// A temporary database with the CIT store, the company "Alfa" and its fiscal years, for the CIT windows;
// a signed-in administrator, replaced by a test that checks what the store refuses to other users.

#include "CitTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/core/uKrAccess.h"
#include "platform/data/DbQuery.h"
#include "ui/uAppCodeForm.h"

#include <QPushButton>
#include <QStringList>

struct TCitWindowBase {
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrCitRepository Cit{&Books};
    qint32 Firm = 0;
    TCompany Company;

    TCitWindowBase()
    {
        Cit.CreateSchema();
        Books.SetClock([] { return EncodeDateTime(2026, 3, 10, 9, 0, 0, 0); });
        Firm = Db.AddCompany(QStringLiteral("Alfa"));
        Companies.FindById(Firm, Company);
    }

    TKrYear AddYear(TDateTime AFrom, TDateTime ATo)
    {
        TKrYear y;
        InitKrYear(y, Firm, AFrom, ATo);
        Books.CreateYear(y, QStringLiteral("test"));
        return y;
    }

    qint64 Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInt64();
    }

    // The rights of KR_CIT of TKrCitAccess: every right but those refused.
    static TKrCitAccess Access(TUserPermissions ARights = {upView, upAdd, upEdit, upDelete, upPrint, upSend})
    {
        TKrCitAccess a;
        a.UserName = QStringLiteral("ewa");
        a.Cit = ARights;
        return a;
    }
};

// The captions of the window's footer buttons, in their order.
inline QStringList FooterButtons(const TAppCodeForm& AForm)
{
    QStringList r;
    for (QPushButton* b : AForm.Footer()->findChildren<QPushButton*>())
        if (!b->isHidden())
            r << b->text().remove(QLatin1Char('&'));
    return r;
}

inline QPushButton* FooterButton(const TAppCodeForm& AForm, const QString& ACaption)
{
    for (QPushButton* b : AForm.Footer()->findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == ACaption)
            return b;
    return nullptr;
}
