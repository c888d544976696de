/*
 * Runs each listed write of the ledger core three times against one SQLite test database: as a
 * user who may only view, with nobody signed in, and as a user granted viewing plus the one right
 * the write asks for. The first two attempts must raise the refusal text and leave the database
 * dump unchanged; the third must raise nothing and change the dump. The fixture builds two years,
 * a chart of accounts and the repositories, and the test adds documents, items and drafts for the
 * writes to act on. Cases share the database and keep their effects, so their order matters.
 */
#include "KrTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrFxValuationRepository.h"
#include "ledger/core/uKrPolicyRepository.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "platform/testing/MessageOf.h"
#include "ui/drafts/uDocumentDrafts.h"

#include <QStringList>
#include <functional>
#include <string>

namespace {

// Amounts are parsed from text, so they never pass through a binary floating-point value.
Currency KrRtAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The working copies of accounting documents, as the ledger windows define them for the draft framework.
class TKrRtDraftDefinition : public TDocumentDefinition {
public:
    TKrRtDraftDefinition()
        : TDocumentDefinition(QStringLiteral("DOKUMENT_KSIEGOWY"), QStringLiteral("kr_dokument"), QStringLiteral("kr_dokument_rob"))
    {
        SetVersionField(QStringLiteral("wersja"));
        // The entries hang under the header through id_kr_dokument, with their own table of
        // working rows beside the header's.
        Header()->AddChild(QStringLiteral("kr_zapis"), QStringLiteral("id_kr_dokument"), QStringLiteral("kr_zapis_rob"));
    }
};

class TKrRtRates : public IKrRateSource {
public:
    // Fills the outputs for whatever currency is asked, but reports success for EUR alone. The
    // rate differs on purpose from the 4.3 that Post writes: 1000 EUR booked at 4300 is worth 4350
    // at 4.35, which leaves a difference of 50 to value.
    bool AverageRate(const QString& ACurrency, TDateTime ADate, double& ARate, TDateTime& ARateDate, QString& ATable) override
    {
        ARate = 4.35;
        ARateDate = ADate;
        ATable = QStringLiteral("252/A/NBP/2025");
        return ACurrency == QStringLiteral("EUR");
    }
};

// Every right a user who may only look at the ledger holds.
QStringList KrRtViewOnly()
{
    QStringList r;
    // The loop runs over pointers so that the shared function names are not copied into the list.
    for (const QString* f : {&KrFunctionAccounts, &KrFunctionJournal, &KrFunctionApprove, &KrFunctionClosing, &KrFunctionSettlements})
        r << *f + QStringLiteral(":podglad");
    return r;
}

} // namespace

// Each write of the ledger core refuses a user who may only view and a caller with nobody signed in, and
// writes for a user who holds only its gate.
class KrWriteRightsTest : public KrDatabaseTest {
protected:
    // The order counts. The settlement and policy tables are created before anything is saved,
    // parent accounts come before their sub-accounts, and the chart is complete before
    // CopyAccounts takes it over into the next year.
    void SetUp() override
    {
        RegisterKrSettlementModule();
        RegisterKrPolicyModule();
        Settlements.CreateSchema();
        Policies.CreateSchema();
        Company = AddBooksCompany();
        Year = AddYear(Company, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        Journal.EnsureDefaultJournals(Company, QStringLiteral("admin"));
        for (const char* n : {"130", "700", "750", "751"})
            AddAccount(Year.Id, QString::fromLatin1(n));
        for (const char* n : {"750-02", "751-02"})
            Account(n, false);
        // The settlement flag on 201 makes postings there open items that can be paired. Account
        // 131 carries EUR instead, for the valuation cases.
        Account("201", true);
        Account("131", false, "EUR");
        AddAccount(Year.Id, QStringLiteral("202"), kakAssetLiability, kdkContractor);
        Next = AddYear(Company, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
        Repo.CopyAccounts(Year.Id, Next.Id, QStringLiteral("admin"));
        System = BuildKrPolicySystemInfo(QStringLiteral("Verbil"), Policies.DatabaseCaption());
    }
    void TearDown() override
    {
        // The modules are registered through free functions, not on the fixture, so they are taken
        // off here to keep them from reaching the next test.
        UnregisterKrPolicyModule();
        UnregisterKrSettlementModule();
        UnregisterKrJournalModule();
    }

    // Sets the settlement flag and the currency, which AddAccount has no parameters for; the
    // account kind stays as InitKrAccount leaves it.
    TKrAccount Account(const char* ANumber, bool ASettlement, const char* ACurrency = "")
    {
        TKrAccount a;
        InitKrAccount(a, 0, Year.Id);
        a.Number = QString::fromLatin1(ANumber);
        a.Name = QStringLiteral("Konto ") + a.Number;
        a.Settlement = ASettlement;
        a.CurrencyCode = QString::fromLatin1(ACurrency);
        Repo.SaveAccount(a, QStringLiteral("admin"));
        return a;
    }
    // Saved and approved by the administrator; the item its first posting opened.
    TKrSettlement Post(TDateTime ADate, TKrSide ASide, const char* AAccount, const char* AAmount, const char* ANumber,
                       const char* ACurrencyAmount = nullptr)
    {
        TKrDocument d;
        InitKrDocument(d, Company, Year.Id);
        d.PostingDate = ADate;
        d.JournalCode = QStringLiteral("PK");
        d.DocumentNumber = QString::fromLatin1(ANumber);
        // The requested side goes first and its opposite on 700 second, for the same amount, so
        // the document balances. The lookup through Entries.at(0) below depends on this order.
        for (const TKrSide side : {ASide, KrSideOpposite(ASide)}) {
            TKrEntry e;
            e.Side = side;
            e.AccountNumber = QString::fromLatin1(side == ASide ? AAccount : "700");
            e.Amount = KrRtAmount(AAmount);
            // Both entries get the currency part at a fixed rate of 4.3, so the caller has to pass
            // matching amounts, such as 4300 with 1000.
            if (ACurrencyAmount) {
                e.CurrencyCode = QStringLiteral("EUR");
                e.CurrencyAmount = KrRtAmount(ACurrencyAmount);
                e.Rate = 4.3;
            }
            d.Entries.append(e);
        }
        Journal.Save(d, QStringLiteral("admin"));
        Journal.Approve(d.Id, QStringLiteral("admin"));
        TKrSettlement s;
        Settlements.FindByEntry(Journal.GetDocument(d.Id).Entries.at(0).Id, s);
        return s;
    }
    // Needs a draft to exist for the year. With no sections, value(0) gives a default-constructed
    // text rather than failing.
    TKrPolicyText FirstText(qint32 AYearId)
    {
        TKrPolicyVersion v;
        Policies.FindDraft(AYearId, v);
        return Policies.GetTexts(v.Id).value(0);
    }
    // Every row of every table, so that a refused write can be shown to have changed nothing.
    QString Snapshot()
    {
        // SQLite's own tables are left out, so their bookkeeping does not count as a write.
        QStringList tables;
        TDbQuery t(Db.Connection(),
                   QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        for (t.Open(); !t.Eof(); t.Next())
            tables << t.Fields(0).AsString();
        QStringList rows;
        for (const QString& table : tables) {
            TDbQuery q(Db.Connection(), QStringLiteral("SELECT * FROM ") + table);
            for (q.Open(); !q.Eof(); q.Next()) {
                // The table name leads the row, so equal rows of two tables stay distinct.
                QStringList values{table};
                for (int i = 0; i < q.FieldCount(); ++i)
                    values << q.Fields(i).AsString();
                rows << values.join(u'|');
            }
        }
        // The SELECT has no ORDER BY, so sorting keeps two dumps of the same data equal.
        rows.sort();
        return rows.join(u'\n');
    }

    // Each repository takes a pointer to one built earlier, and members are built in declaration
    // order, so these four must stay in this sequence.
    TKrJournalRepository Journal{&Repo};
    TKrSettlementRepository Settlements{&Journal};
    TKrPolicyRepository Policies{&Repo};
    TKrFxValuationRepository Valuations{&Settlements};
    TKrPolicySystemInfo System;
    qint32 Company = 0;
    TKrYear Year;
    TKrYear Next;
};

TEST_F(KrWriteRightsTest, EveryWriteAsksItsGateOfTheSignedInUser)
{
    // Beta never gets default journals in the set-up, which leaves EnsureDefaultJournals something
    // to write; the main company already has them.
    const qint32 beta = AddBooksCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    TKrPerson person;
    person.CompanyId = Company;
    person.FirstName = QStringLiteral("Jan");
    person.LastName = QStringLiteral("Nowak");
    person.Role = kprBookkeeper;
    // A saved copy gives DeletePerson an id to remove, while person itself stays unsaved for the
    // SavePerson case.
    TKrPerson stored = person;
    Repo.SavePerson(stored, QStringLiteral("admin"));
    const TKrSettlement receivable = Post(EncodeDate(2025, 2, 3), ksDebit, "201", "1000", "FV/1");
    const TKrSettlement payable = Post(EncodeDate(2025, 2, 4), ksCredit, "201", "600", "FZ/1");
    Settlements.Pair(receivable.Id, payable.Id, KrRtAmount("100"), EncodeDate(2025, 2, 5), QStringLiteral("admin"));
    const qint32 pairing = Settlements.GetClearings(payable.Id).at(0).Id;
    Post(EncodeDate(2025, 3, 3), ksDebit, "131", "4300", "WB/1", "1000");
    // Only the next year gets a draft here. The current year stays without one so that the
    // CreateDraft case can add it.
    Policies.CreateDraft(Next.Id, System, QStringLiteral("admin"));
    TKrRtDraftDefinition definition;
    TDocumentDraftOwner owner;
    owner.CompanyId = Company;
    owner.UserId = 1;
    owner.UserName = QStringLiteral("admin");
    TDocumentDrafts drafts(&Db.Connection(), &definition, owner);
    const TDocumentDraftInfo draft = drafts.BeginNew();
    TKrRtRates rates;

    // Function is a reference, so it must be bound to an object that outlives the table, as the
    // KrFunction constants do. An omitted Prepare is an empty function and is skipped.
    struct TKrRtCase {
        const char* Write;
        const QString& Function;
        TUserPermission Right;
        std::function<void()> Act;
        std::function<void()> Prepare = nullptr; // run by the administrator before the three attempts
    };
    // Later cases build on earlier ones: DeleteDraft removes the draft CreateDraft made, Adopt
    // uses up the draft that SaveText, RestoreTemplate and SaveOptions edit, Reverse needs the
    // valuation from Execute, and SetYearState closes the next year last.
    const TKrRtCase cases[] = {
        {"SaveCompanyData", KrFunctionAccounts, upEdit,
         [&] {
             TKrCompanyData d = Repo.GetCompanyData(Company);
             d.Krs = QStringLiteral("0000123456");
             Repo.SaveCompanyData(d, QStringLiteral("ola"));
         }},
        {"SavePerson", KrFunctionAccounts, upAdd,
         [&] {
             // Works on a copy, because Act runs three times and each run must start from an
             // unsaved person.
             TKrPerson p = person;
             Repo.SavePerson(p, QStringLiteral("ola"));
         }},
        {"DeletePerson", KrFunctionAccounts, upDelete, [&] { Repo.DeletePerson(stored.Id); }},
        {"SetPeriodClosed", KrFunctionClosing, upEdit,
         [&] {
             TKrPeriod p;
             Repo.FindPeriodByNumber(Year.Id, 11, p);
             Repo.SetPeriodClosed(p.Id, true, QStringLiteral("ola"));
         }},
        {"EnsureDictionaryAccount", KrFunctionJournal, upAdd,
         [&] {
             Repo.EnsureDictionaryAccount(Year.Id, QStringLiteral("202"), {kdkContractor, 5, QString(), QStringLiteral("Kontrahent")},
                                          QStringLiteral("ola"));
         }},
        {"EnsureDefaultJournals", KrFunctionJournal, upAdd, [&] { Journal.EnsureDefaultJournals(beta, QStringLiteral("ola")); }},
        {"StoreDraft", KrFunctionJournal, upEdit,
         [&] {
             TKrDocument d;
             InitKrDocument(d, Company, Year.Id);
             d.PostingDate = EncodeDate(2025, 3, 3);
             d.Description = QStringLiteral("Roboczy");
             Journal.StoreDraft(draft.Id, draft.HeaderRowId, d);
         }},
        {"SaveSettings", KrFunctionAccounts, upEdit,
         [&] {
             // The settings go back as they were read, so the save itself has to change a row for
             // the last check to pass.
             TKrSettlementSettings s = Settlements.GetSettings(Company);
             Settlements.SaveSettings(s, QStringLiteral("ola"));
         }},
        {"SetDueDate", KrFunctionSettlements, upEdit,
         [&] {
             // Read anew on each attempt so that the version passed is the current one.
             const TKrSettlement s = Settlements.GetSettlement(receivable.Id);
             Settlements.SetDueDate(s.Id, EncodeDate(2025, 4, 30), QString(), s.Version, QStringLiteral("ola"));
         }},
        {"Pair", KrFunctionSettlements, upEdit,
         [&] { Settlements.Pair(receivable.Id, payable.Id, KrRtAmount("50"), EncodeDate(2025, 2, 6), QStringLiteral("ola")); }},
        {"DeletePair", KrFunctionSettlements, upEdit, [&] { Settlements.DeletePair(pairing, QStringLiteral("ola")); }},
        {"CreateDraft", KrFunctionAccounts, upAdd, [&] { Policies.CreateDraft(Year.Id, System, QStringLiteral("ola")); }},
        {"SaveText", KrFunctionAccounts, upEdit,
         [&] {
             TKrPolicyText t = FirstText(Next.Id);
             t.Text = QStringLiteral("Tekst własny sekcji.");
             Policies.SaveText(t, System, QStringLiteral("ola"));
         }},
        {"RestoreTemplate", KrFunctionAccounts, upEdit,
         [&] {
             TKrPolicyText t = FirstText(Next.Id);
             Policies.RestoreTemplate(t, System, QStringLiteral("ola"));
         }},
        {"SaveOptions", KrFunctionAccounts, upEdit,
         [&] {
             TKrPolicyVersion v;
             Policies.FindDraft(Next.Id, v);
             Policies.SaveOptions(v, System, QStringLiteral("ola"));
         }},
        {"Adopt", KrFunctionAccounts, upEdit,
         [&] {
             TKrPolicyVersion v;
             Policies.FindDraft(Next.Id, v);
             TKrPolicyAdoption a;
             a.AdoptedAt = a.ValidFrom = EncodeDate(2026, 1, 1);
             a.Basis = QStringLiteral("Zarządzenie nr 1/2026");
             a.AdoptedBy = QStringLiteral("Jan Nowak");
             a.ChangeNote = QStringLiteral("Pierwsza wersja.");
             Policies.Adopt(v, a, QStringLiteral("ola"));
         }},
        {"DeleteDraft", KrFunctionAccounts, upDelete,
         [&] {
             TKrPolicyVersion v;
             Policies.FindDraft(Year.Id, v);
             Policies.DeleteDraft(v.Id);
         }},
        {"TKrFxValuationRepository::Execute", KrFunctionJournal, upAdd,
         [&] { Valuations.Execute(Year.Id, &rates, QStringLiteral("ola")); }},
        {"TKrFxValuationRepository::Reverse", KrFunctionJournal, upAdd, [&] { Valuations.Reverse(Year.Id, QStringLiteral("ola")); },
         [&] {
             // A failed ASSERT inside a lambda leaves only the lambda, so the test would still go
             // on to the three attempts.
             TKrFxValuation v;
             ASSERT_TRUE(Valuations.Find(Year.Id, v));
             Journal.Approve(v.DocumentId, QStringLiteral("admin"));
         }},
        {"SetYearState", KrFunctionClosing, upEdit, [&] { Repo.SetYearState(Next.Id, kysClosed, QStringLiteral("ola")); }},
    };

    for (const TKrRtCase& c : cases) {
        SCOPED_TRACE(c.Write);
        // The previous case ended with the limited user installed, so the administrator must
        // return before Prepare and the reference dump.
        TFixedSessionUser::Install(QStringLiteral("admin"), true);
        if (c.Prepare)
            c.Prepare();
        // Taken after Prepare, so that its changes are not counted as the write's.
        const QString before = Snapshot();
        TFixedSessionUser::InstallGranted(QStringLiteral("ola"), KrRtViewOnly());
        const std::string refused = NoPermissionMessage(c.Right).toStdString();
        EXPECT_EQ(MessageOf(c.Act).toStdString(), refused) << "view only";
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole database dumps.
        EXPECT_TRUE(Snapshot() == before) << "view only: written";
        SetSessionUser(nullptr);
        EXPECT_EQ(MessageOf(c.Act).toStdString(), refused) << "signed out";
        EXPECT_TRUE(Snapshot() == before) << "signed out: written";
        // Grants viewing and the single right, both on the case's own function, so a write that
        // asked for another function or right would be refused here.
        TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {c.Function + QStringLiteral(":podglad"), c.Function + u':' + PermissionCode(c.Right)});
        EXPECT_EQ(MessageOf(c.Act).toStdString(), std::string()) << "with the gate";
        // Also guards the refusals above: an action that never writes would pass their unchanged
        // checks without proving anything.
        EXPECT_FALSE(Snapshot() == before) << "with the gate: nothing written";
    }
}
