#pragma once
// A temporary book for the policy documentation: the company "Alfa" kept in books with its fiscal year
// 2025, the policy, journal and scheme stores, a program description with a version, and readers of the
// printed document's sections and pairs.

#include "ledger/core/testing/KrBooksTestBase.h"
#include "ledger/closing/uKrPolicyDocument.h"
#include "ledger/core/uKrPolicyRepository.h"
#include "ledger/posting/uKrSchemeRepository.h"

#include <QString>
#include <QStringList>

class KrPolicyTest : public KrBooksTestBase {
protected:
    KrPolicyTest() : KrBooksTestBase(RegisterKrPolicyModule()) {}

    TKrPolicyRepository Policies{&Repo};
    TKrSchemeRepository Schemes{&Repo};
    TKrYear Year;
    TKrPolicySystemInfo System;

    void SetUp() override
    {
        Policies.CreateSchema();
        Journals.CreateSchema();
        Schemes.CreateSchema();
        AddFirm();
        InitKrYear(Year, Firm, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Repo.CreateYear(Year, QStringLiteral("test"));
        System = BuildKrPolicySystemInfo(QStringLiteral("Verbil"), Policies.DatabaseCaption());
        System.ProgramVersion = QStringLiteral("1.0.0.0");
    }
    void TearDown() override
    {
        UnregisterKrPolicyModule();
        UnregisterKrJournalModule();
    }

    TKrPolicyAdoption Adoption(TDateTime AValidFrom, const QString& AAdoptedBy = QStringLiteral("Jan Nowak"))
    {
        TKrPolicyAdoption a;
        a.AdoptedAt = AValidFrom;
        a.ValidFrom = AValidFrom;
        a.Basis = QStringLiteral("Zarządzenie nr 1/2025");
        a.AdoptedBy = AAdoptedBy;
        a.ChangeNote = QStringLiteral("Zmiana sekcji 1.1.");
        return a;
    }
    TKrPolicyVersion Adopted(TDateTime AValidFrom, const QString& AAdoptedBy = QStringLiteral("Jan Nowak"))
    {
        TKrPolicyVersion v = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
        Policies.Adopt(v, Adoption(AValidFrom, AAdoptedBy), QStringLiteral("anna"));
        return v;
    }
    TKrPerson AddPerson(const QString& ALast, TKrPersonRole ARole, TDateTime AFrom = 0, TDateTime ATo = 0)
    {
        TKrPerson p;
        p.CompanyId = Firm;
        p.FirstName = QStringLiteral("Anna");
        p.LastName = ALast;
        p.Role = ARole;
        p.DateFrom = AFrom;
        p.DateTo = ATo;
        Repo.SavePerson(p, QStringLiteral("test"));
        return p;
    }
};

// The section whose title begins with the text; an empty section when there is none.
inline TPrintSection KrPolicySectionOf(const TPrintDocument& ADocument, const QString& ATitleStart)
{
    for (const TPrintSection& s : ADocument.Sections)
        if (s.Title.startsWith(ATitleStart))
            return s;
    return {};
}
// The value of the first pair with the caption; "<none>" when there is no such pair.
inline QString KrPolicyPairOf(const TPrintSection& ASection, const QString& ACaption)
{
    for (const TPrintPair& p : ASection.Pairs)
        if (p.Caption == ACaption)
            return p.Value;
    return QStringLiteral("<none>");
}
// The row whose first cell is the text; an empty row when there is none.
inline TPrintRow KrPolicyRowOf(const TPrintSection& ASection, const QString& AFirstCell)
{
    for (const TPrintRow& r : ASection.Rows)
        if (!r.Cells.isEmpty() && r.Cells.first() == AFirstCell)
            return r;
    return {};
}
