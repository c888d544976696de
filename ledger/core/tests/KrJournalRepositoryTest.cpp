/*
 * Runs the journal repository against a test database and checks what it stores, what it refuses
 * and what it sums. A test builds a document in memory with Doc or saves one with Saved, acts
 * through Journal, then reads back through the same repository or counts table rows directly.
 * Refusals are compared by their exact Polish text, which MessageOf takes from the thrown error. A
 * document moves from the buffer to approval and from there only to a reversal, while its period
 * may be closed and reopened. Handlers, checks, the session user and the log directory are
 * process-wide, so tests that set them undo it through scope guards.
 */
#include "db/testing/FixedSessionUser.h"
#include "KrTestSupport.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrJournalRepository.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"
#include "platform/testing/TempDir.h"
#include "ui/drafts/uDocumentDrafts.h"

#include <QFile>
#include <QScopeGuard>

namespace {

// One posting in the short form the initializer lists use. The amount is text, so a value such as
// 99.99 reaches Currency::FromString exactly as written and never passes through a floating-point
// number.
struct TKrLine {
    TKrSide Side;
    const char* Account;
    const char* Amount;
};

// The definition the ledger windows give the draft framework for accounting documents.
class TKrTestDocumentDefinition : public TDocumentDefinition {
public:
    // Pairs the stored tables with their working copies: kr_dokument with kr_dokument_rob, and the
    // postings kr_zapis with kr_zapis_rob, joined to their header by id_kr_dokument. Both levels
    // must be named, since the draft tests expect the postings to travel with the document.
    TKrTestDocumentDefinition()
        : TDocumentDefinition(QStringLiteral("DOKUMENT_KSIEGOWY"), QStringLiteral("kr_dokument"), QStringLiteral("kr_dokument_rob"))
    {
        SetVersionField(QStringLiteral("wersja"));
        Header()->AddChild(QStringLiteral("kr_zapis"), QStringLiteral("id_kr_dokument"), QStringLiteral("kr_zapis_rob"));
    }
};

} // namespace

class KrJournalRepositoryTest : public KrDatabaseTest {
protected:
    // The order matters: the year needs the company's id and the accounts need the year's id. The
    // journals are left out on purpose of nothing here; a first save finds none and adds the
    // default ones.
    void SetUp() override
    {
        Journal.CreateSchema();
        Company = AddBooksCompany();
        Year = AddYear(Company, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        // The dash makes 201-1 and 201-2 sub-accounts of 201, so 201 itself refuses postings while
        // it still collects their turnovers. 130, 202 and 700 have no sub-accounts and can be
        // posted to directly.
        for (const char* n : {"130", "201", "201-1", "201-2", "202", "700"})
            AddAccount(Year.Id, QString::fromLatin1(n));
    }
    // As at the program's shutdown: the usage checks leave the core's registries to the tests after this one.
    void TearDown() override { UnregisterKrJournalModule(); }

    // Builds a document in memory only. Accounts are given by number and left for Save to resolve,
    // so a number missing from the chart, such as 999, can be put in and is refused only on
    // saving. A date of 0 stands for no posting date.
    TKrDocument Doc(TDateTime ADate, std::initializer_list<TKrLine> ALines, const QString& AJournal = QStringLiteral("PK"))
    {
        TKrDocument d;
        InitKrDocument(d, Company, Year.Id);
        d.PostingDate = ADate;
        d.JournalCode = AJournal;
        for (const TKrLine& l : ALines) {
            TKrEntry e;
            e.Side = l.Side;
            e.AccountNumber = QString::fromLatin1(l.Account);
            e.Amount = Currency::FromString(QString::fromLatin1(l.Amount));
            d.Entries.append(e);
        }
        return d;
    }
    // A balanced document of 100.00 saved into the buffer.
    TKrDocument Saved(TDateTime ADate, const QString& AJournal = QStringLiteral("PK"))
    {
        // Save writes the id, number, period and version back into d, so the returned copy can be
        // passed straight to Approve, Delete or a second Save.
        TKrDocument d = Doc(ADate, {{ksDebit, "201-1", "100"}, {ksCredit, "130", "100"}}, AJournal);
        Journal.Save(d, QStringLiteral("anna"));
        return d;
    }
    // Reads the period from the database at each call, so a Closed flag taken from the result is
    // current. Number 0 is the opening balance, 1 to 12 are the months and 99 is the closing
    // period. The result of the search is not checked, so the number must exist in the year. A
    // year id of 0 means the fixture's own year.
    TKrPeriod Period(int ANumber, qint32 AYearId = 0)
    {
        TKrPeriod p;
        Repo.FindPeriodByNumber(AYearId ? AYearId : Year.Id, ANumber, p);
        return p;
    }
    // Starts from the session user's rights and replaces just the administrator flag and the
    // closing rights, so a test of period closing does not disturb what the user may do with
    // documents.
    TKrJournalAccess Rights(bool AAdmin, TUserPermissions AClosing)
    {
        TKrJournalAccess a = KrJournalAccessForSessionUser();
        a.IsAdmin = AAdmin;
        a.Closing = AClosing;
        return a;
    }

    // Repo comes from the base fixture, so it is already built when its address is taken here, and
    // it outlives this member.
    TKrJournalRepository Journal{&Repo};
    qint32 Company = 0;
    TKrYear Year;
};

// Follows one journal from creation to the point where its documents restrict what may still
// change. The code is unique within a company, not across companies.
TEST_F(KrJournalRepositoryTest, JournalsAreValidatedAndGuardedByTheirDocuments)
{
    TKrJournal j;
    InitKrJournal(j, Company, kjkGeneral);
    // The spaces and lower case are there to be normalized: "  pk " is stored as PK, and the
    // cleared pattern is replaced by the default one. Save writes both results back into j.
    j.Code = QStringLiteral("  pk ");
    j.NumberPattern.clear();
    Journal.SaveJournal(j, QStringLiteral("anna"));
    EXPECT_EQ(j.Code, QStringLiteral("PK"));
    EXPECT_EQ(j.NumberPattern, KrDefaultNumberPattern);
    EXPECT_EQ(j.Version, 1);

    TKrJournal same;
    InitKrJournal(same, Company, kjkBank);
    // Lower case again: the duplicate is found after normalization, so "pk" collides with the
    // stored PK even though the two texts differ.
    same.Code = QStringLiteral("pk");
    EXPECT_EQ(MessageOf([&] { Journal.SaveJournal(same, QStringLiteral("anna")); }), QString::fromUtf8("Dziennik o skrócie PK już jest w firmie."));
    same.Code = QString::fromUtf8("KAŚ");
    EXPECT_EQ(MessageOf([&] { Journal.SaveJournal(same, QStringLiteral("anna")); }),
              QString::fromUtf8("Skrót dziennika może zawierać tylko cyfry, litery bez polskich znaków, „-” i „_”."));
    same.Code = QStringLiteral("BANK-2_B");
    // A pattern without {NR} would give every document of the journal the same number in a year,
    // so it is refused. Adding {NR} and dropping the year is enough to pass.
    same.NumberPattern = QStringLiteral("{KOD}/{RRRR}");
    EXPECT_EQ(MessageOf([&] { Journal.SaveJournal(same, QStringLiteral("anna")); }), QString::fromUtf8("Wzór numeru musi zawierać kolejny numer {NR}."));
    same.NumberPattern = QStringLiteral("{KOD}/{NR}");
    Journal.SaveJournal(same, QStringLiteral("anna"));
    const qint32 other = AddBooksCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    TKrJournal elsewhere;
    InitKrJournal(elsewhere, other, kjkGeneral);
    Journal.SaveJournal(elsewhere, QStringLiteral("anna")); // PK again, in another company

    // The company already has a journal with the code PK, so the document lands in j and not in a
    // default journal. From here on j has a document, which is what the next refusals depend on.
    TKrDocument d = Saved(EncodeDate(2025, 3, 3));
    EXPECT_EQ(d.JournalId, j.Id);
    // The kind is fixed once a document exists, while the name and the active flag stay editable.
    // Kind is set back to general below, because the refused save leaves the changed value in j.
    j.Kind = kjkBank;
    EXPECT_EQ(MessageOf([&] { Journal.SaveJournal(j, QStringLiteral("anna")); }),
              QString::fromUtf8("Dziennik PK ma dokumenty - nie można zmienić jego rodzaju."));
    j.Kind = kjkGeneral;
    j.Name = QStringLiteral("Polecenia");
    j.Active = false;
    Journal.SaveJournal(j, QStringLiteral("anna"));
    EXPECT_EQ(MessageOf([&] { Journal.DeleteJournal(j.Id); }),
              QString::fromUtf8("Dziennik PK ma dokumenty - nie można go usunąć (można go oznaczyć jako nieaktywny)."));
    // The bank journal never received a document, so it can be deleted, unlike PK.
    Journal.DeleteJournal(same.Id);
    TKrJournal gone;
    EXPECT_FALSE(Journal.FindJournal(same.Id, gone));
    // The company has journals (one inactive), so no default ones are added.
    EXPECT_FALSE(Journal.EnsureDefaultJournals(Company, QStringLiteral("anna")));
    // PK is the company's only general journal left and it is inactive, so the search by kind
    // finds nothing. It still appears in the journal rows checked next, with its one document.
    EXPECT_FALSE(Journal.FindJournalByKind(Company, kjkGeneral, gone));
    EXPECT_EQ(Journal.GetJournalRows(Company).at(0).DocumentCount, 1);
    // Of two active journals of one kind the one whose code sorts first.
    for (const char* code : {"PK2", "PK1"}) {
        TKrJournal general;
        InitKrJournal(general, Company, kjkGeneral);
        general.Code = QString::fromLatin1(code);
        Journal.SaveJournal(general, QStringLiteral("anna"));
    }
    // PK2 was saved before PK1, so getting PK1 shows that the code decides and not the order of
    // adding. The inactive PK would sort before both and is passed over.
    ASSERT_TRUE(Journal.FindJournalByKind(Company, kjkGeneral, gone));
    EXPECT_EQ(gone.Code, QStringLiteral("PK1"));

    // j was stored twice, so its version has moved past 1. A copy that still claims version 1
    // stands for a window opened before the last save and must get a conflict instead of
    // overwriting it.
    TKrJournal stale = j;
    stale.Version = 1;
    EXPECT_THROW(Journal.SaveJournal(stale, QStringLiteral("anna")), EKrConflictError);
}

// Goes through the checks of Save one at a time. The direct row counts matter because a refusal
// must leave neither a header nor stray postings behind.
TEST_F(KrJournalRepositoryTest, SavingChecksEveryStepAndWritesNothingOnARefusal)
{
    // 100.00 against 99.99 is the smallest possible difference, 0.01, so no rounding tolerance is
    // allowed in the balance.
    TKrDocument unbalanced = Doc(EncodeDate(2025, 3, 3), {{ksDebit, "201-1", "100.00"}, {ksCredit, "130", "99.99"}});
    EXPECT_EQ(MessageOf([&] { Journal.Save(unbalanced, QStringLiteral("anna")); }),
              QString::fromUtf8("Dokument nie bilansuje się: Wn 100,00, Ma 99,99, różnica Wn - Ma 0,01."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_zapis")), 0);
    // The id stays 0 after a refusal, so the caller can correct the same object and save it again
    // as a new document.
    EXPECT_EQ(unbalanced.Id, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dziennik")), 10); // the default journals stay

    // A missing date is refused in an ordinary journal but not in BO or ZAM, where the period
    // follows from the journal. BO gives period 0 and the year's first day, 1 January 2025; ZAM
    // gives period 99 and the last day, 31 December 2025.
    TKrDocument noDate = Doc(0, {{ksDebit, "201-1", "1"}, {ksCredit, "130", "1"}});
    EXPECT_EQ(MessageOf([&] { Journal.Save(noDate, QStringLiteral("anna")); }), QString::fromUtf8("Podaj datę księgowania."));
    noDate.JournalCode = QStringLiteral("BO");
    noDate.Source = kskOpeningBalance;
    Journal.Save(noDate, QStringLiteral("anna"));
    EXPECT_EQ(noDate.PeriodId, Period(0).Id);
    EXPECT_EQ(noDate.PostingDate, EncodeDate(2025, 1, 1));
    TKrDocument closing = Doc(0, {{ksDebit, "201-1", "1"}, {ksCredit, "130", "1"}}, QStringLiteral("ZAM"));
    Journal.Save(closing, QStringLiteral("anna"));
    EXPECT_EQ(closing.PeriodId, Period(99).Id);
    EXPECT_EQ(closing.PostingDate, EncodeDate(2025, 12, 31));

    // Neither a year nor a journal is given. The date 15 April 2025 leads to the year 2025 and to
    // period 4, and the operation date is filled from the posting date.
    TKrDocument byDate = Doc(EncodeDate(2025, 4, 15), {{ksDebit, "201-1", "1"}, {ksCredit, "130", "1"}}, QString());
    byDate.YearId = 0;
    Journal.Save(byDate, QStringLiteral("anna"));
    EXPECT_EQ(byDate.YearId, Year.Id);
    EXPECT_EQ(byDate.PeriodId, Period(4).Id);
    EXPECT_EQ(byDate.JournalCode, QStringLiteral("PK")); // the general journal of a manual document
    EXPECT_EQ(byDate.OperationDate, EncodeDate(2025, 4, 15));
    EXPECT_EQ(byDate.State, kdsBuffer);

    // Each case pairs a document with the one text it must produce, and is otherwise correct, so
    // that the named rule is the one that stops it.
    const struct {
        TKrDocument Document;
        const char* Expected;
    } refusals[] = {
        {[&] {
             // Doc has no parameter for the source, so this case is built by a lambda called on
             // the spot. It is an opening balance placed in PK, a journal where that source is not
             // accepted.
             TKrDocument d = Doc(EncodeDate(2025, 3, 3), {{ksDebit, "201-1", "1"}, {ksCredit, "130", "1"}});
             d.Source = kskOpeningBalance;
             return d;
         }(),
         "Bilans otwarcia księguje się tylko w dzienniku bilansu otwarcia (okres BO)."},
        {Doc(EncodeDate(2025, 3, 3), {{ksDebit, "201", "1"}, {ksCredit, "130", "1"}}),
         "Zapis 1: konto 201 ma analitykę - księguje się tylko na kontach najniższego poziomu."},
        {Doc(EncodeDate(2025, 3, 3), {{ksDebit, "999", "1"}, {ksCredit, "130", "1"}}), "Zapis 1: brak konta 999 w planie kont roku 2025."},
        {Doc(EncodeDate(2026, 3, 3), {{ksDebit, "201-1", "1"}, {ksCredit, "130", "1"}}),
         "Data księgowania 03.03.2026 jest poza rokiem obrotowym 2025 (01.01.2025 - 31.12.2025)."},
        {Doc(EncodeDate(2025, 3, 3), {{ksDebit, "201-1", "1"}, {ksCredit, "130", "1"}}, QStringLiteral("XX")),
         "Brak dziennika częściowego o skrócie XX w firmie."},
        {Doc(EncodeDate(2025, 3, 3), {}), "Dokument nie ma zapisów - dodaj zapisy Wn i Ma."},
    };
    for (const auto& r : refusals) {
        // Save takes a document it can write to, and the table is const, so each case is saved
        // from a copy.
        TKrDocument d = r.Document;
        EXPECT_EQ(MessageOf([&] { Journal.Save(d, QStringLiteral("anna")); }), QString::fromUtf8(r.Expected));
    }

    // The balance in each currency, except for an opening balance.
    TKrDocument fx = Doc(EncodeDate(2025, 3, 3), {{ksDebit, "202", "100"}, {ksCredit, "130", "100"}});
    // Both lines are worth 100 in the base currency, so that balance holds and only the currency
    // one fails: the debit gets 25 - 0 = 25 EUR and the credit 25 - 1 = 24 EUR. The code "eur "
    // also has to come out as EUR in the message.
    for (int i = 0; i < 2; ++i) {
        fx.Entries[i].CurrencyCode = QStringLiteral("eur ");
        fx.Entries[i].Rate = 4;
        fx.Entries[i].CurrencyAmount = Currency::FromInt(25 - i);
    }
    EXPECT_EQ(MessageOf([&] { Journal.Save(fx, QStringLiteral("anna")); }), QString::fromUtf8("Dokument nie bilansuje się w walucie EUR: Wn 25,00, Ma 24,00."));
    // The same 25 against 24 is accepted as an opening balance, since a year may start with
    // currency amounts that do not match each other.
    fx.JournalCode = QStringLiteral("BO");
    fx.Source = kskOpeningBalance;
    fx.SourceHash = QStringLiteral("abc");
    Journal.Save(fx, QStringLiteral("anna"));
    // With the id cleared the copy counts as a new document, but it carries the same source hash
    // "abc", and that stops a second import. The message names BO/2/2025 because the document
    // without a date above already took BO/1/2025.
    TKrDocument again = fx;
    again.Id = 0;
    EXPECT_EQ(MessageOf([&] { Journal.Save(again, QStringLiteral("anna")); }),
              QString::fromUtf8("Ten bilans otwarcia został już wprowadzony (dokument BO/2/2025) - aby wprowadzić go ponownie, najpierw "
                                "usuń albo wystornuj poprzedni."));

    // A registered check stops the save with its text.
    TKrJournalRepository::RegisterDocumentCheck(QStringLiteral("Test"), [](TKrJournalRepository&, const TKrDocument& D) {
        // An empty string lets the document through, and other text becomes the refusal. The
        // description is entered as "  zły " and compared with "zły", so the check has to receive
        // the document after its texts have been trimmed.
        return D.Description == QStringLiteral("zły") ? QString::fromUtf8("Rozrachunek jest już rozliczony.") : QString();
    });
    // Checks are registered for the whole process and not for one repository. Without the guard
    // this one would stay active in the tests that run later.
    const auto unregister = qScopeGuard([] { TKrJournalRepository::UnregisterDocumentCheck(QStringLiteral("TEST")); });
    TKrDocument checked = Doc(EncodeDate(2025, 3, 3), {{ksDebit, "201-1", "1"}, {ksCredit, "130", "1"}});
    checked.Description = QString::fromUtf8("  zły ");
    EXPECT_EQ(MessageOf([&] { Journal.Save(checked, QStringLiteral("anna")); }), QString::fromUtf8("Rozrachunek jest już rozliczony."));
}

// Lines are written several to a statement: a document longer than one statement's share keeps every line,
// in order and with all its columns, when it is added and when it is saved again shorter.
TEST_F(KrJournalRepositoryTest, LongDocumentsKeepEveryLineInOrder)
{
    // Makes ADebitLines + 3 postings: the numbered debits, a debit and credit pair in EUR, and one
    // credit for the sum. For 84 debits the sum is 84 * 85 / 2 = 3570, for 39 it is 780.
    const auto build = [&](int ADebitLines) {
        TKrDocument d = Doc(EncodeDate(2025, 3, 3), {});
        Currency total;
        // Amount and description both carry the line's number and the account alternates, so a
        // lost, doubled or swapped line shows up in the comparison.
        for (int i = 1; i <= ADebitLines; ++i) {
            TKrEntry e;
            e.Side = ksDebit;
            e.AccountNumber = i % 2 ? QStringLiteral("201-1") : QStringLiteral("201-2");
            e.Amount = Currency::FromInt(i);
            e.Description = QStringLiteral("Pozycja %1").arg(i);
            d.Entries.append(e);
            total += e.Amount;
        }
        // The pair balances by itself, 100 against 100 and 25 EUR against 25 EUR at rate 4, so the
        // last credit needs only the sum of the numbered debits. It also puts currency columns
        // among lines that leave them empty.
        for (const TKrSide side : {ksDebit, ksCredit}) {
            TKrEntry fx;
            fx.Side = side;
            fx.AccountNumber = QStringLiteral("202");
            fx.Amount = Currency::FromInt(100);
            fx.CurrencyCode = QStringLiteral("EUR");
            fx.CurrencyAmount = Currency::FromInt(25);
            fx.Rate = 4;
            fx.RateDate = EncodeDate(2025, 3, 2);
            d.Entries.append(fx);
        }
        TKrEntry credit;
        credit.Side = ksCredit;
        credit.AccountNumber = QStringLiteral("130");
        credit.Amount = total;
        d.Entries.append(credit);
        return d;
    };
    // Compares the stored document with the lines as they were before saving. The line number is
    // expected to be the index plus one, and the settlement and project ids are expected to be 0,
    // as nothing set them.
    const auto expectLines = [&](const TKrDocument& AWritten, qint32 AId) {
        const TKrDocument read = Journal.GetDocument(AId);
        // A failed ASSERT leaves only this lambda and the test goes on. Here it keeps the loop
        // below from reading past the end of the shorter list.
        ASSERT_EQ(read.Entries.size(), AWritten.Entries.size());
        EXPECT_EQ(Count(Format(QStringLiteral("SELECT COUNT(*) FROM kr_zapis WHERE id_kr_dokument = %d"), AId)), read.Entries.size());
        for (int i = 0; i < read.Entries.size(); ++i) {
            const TKrEntry& w = AWritten.Entries.at(i);
            const TKrEntry& r = read.Entries.at(i);
            const auto written = std::tuple(i + 1, w.AccountNumber, w.Side, w.Amount, w.Description, w.CurrencyCode, w.CurrencyAmount,
                                            w.Rate, w.RateDate, 0, 0);
            const auto stored = std::tuple(r.Lp, r.AccountNumber, r.Side, r.Amount, r.Description, r.CurrencyCode, r.CurrencyAmount,
                                           r.Rate, r.RateDate, r.SettlementId, r.ProjectId);
            EXPECT_TRUE(written == stored) << "line " << i + 1;
        }
    };
    TKrDocument added = build(84); // 87 lines: two full statements and a part of one
    // Copied before saving, because Save writes into the document it is given and the comparison
    // needs the lines as they were built.
    const TKrDocument addedLines = added;
    Journal.Save(added, QStringLiteral("anna"));
    expectLines(addedLines, added.Id);

    // Taking over the id and version turns this save into a change of the existing document. The
    // count of 42 at the end shows that none of the 87 earlier postings were left behind.
    TKrDocument shorter = build(39); // 42 lines
    shorter.Id = added.Id;
    shorter.Version = added.Version;
    const TKrDocument shorterLines = shorter;
    Journal.Save(shorter, QStringLiteral("anna"));
    expectLines(shorterLines, added.Id);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_zapis")), 42);
}

// Covers how numbers are given and kept, how versions catch an old copy, and that an approved
// document can no longer be changed or deleted.
TEST_F(KrJournalRepositoryTest, NumbersVersionsAndPermanence)
{
    TKrDocument a = Saved(EncodeDate(2025, 3, 3));
    TKrDocument b = Saved(EncodeDate(2025, 3, 4));
    TKrDocument c = Saved(EncodeDate(2025, 3, 5));
    EXPECT_EQ(a.Number, QStringLiteral("PK/1/2025"));
    EXPECT_EQ(c.Number, QStringLiteral("PK/3/2025"));
    EXPECT_EQ(c.Entries.size(), 2);
    // Version 0 asks for no version check. Passing a real version, as done below for b, makes the
    // deletion fail when the document has changed since.
    Journal.Delete(c.Id, 0);
    EXPECT_EQ(Saved(EncodeDate(2025, 3, 9)).Number, QStringLiteral("PK/3/2025")); // the highest number is taken again

    // Working on a copy keeps b at its first version, which the conflict checks further down need.
    TKrDocument moved = b;
    moved.PostingDate = EncodeDate(2025, 5, 5);
    Journal.Save(moved, QStringLiteral("ewa"));
    EXPECT_EQ(moved.Number, QStringLiteral("PK/2/2025")); // a new date keeps the number
    EXPECT_EQ(moved.PeriodId, Period(5).Id);
    EXPECT_EQ(moved.Version, 2);
    // The id is cleared so that the code BANK chooses the journal. A change of journal gives a new
    // number from that journal's own sequence, BANK/1/2025, whereas the change of date kept
    // PK/2/2025.
    moved.JournalId = 0;
    moved.JournalCode = QStringLiteral("BANK");
    Journal.Save(moved, QStringLiteral("ewa"));
    EXPECT_EQ(moved.Number, QStringLiteral("BANK/1/2025"));

    // The document was saved twice through moved, so version 1 is out of date both for saving and
    // for deleting.
    TKrDocument stale = b;
    EXPECT_THROW(Journal.Save(stale, QStringLiteral("ewa")), EKrConflictError);
    EXPECT_THROW(Journal.Delete(b.Id, 1), EKrConflictError);

    Journal.Approve(a.Id, QStringLiteral("szef"));
    const QString permanence = QString::fromUtf8(
        "Dokument PK/1/2025 jest zatwierdzony (pozycja dziennika 1) - zapis w księgach jest trwały (art. 23 ustawy o rachunkowości). "
        "Błąd popraw dokumentem korygującym (storno).");
    // A fresh copy with the current version is used, so the refusal comes from the approval and
    // not from a version conflict. Deleting with version 0 does not get past it either.
    TKrDocument approved = Journal.GetDocument(a.Id);
    EXPECT_EQ(approved.ApprovedBy, QStringLiteral("szef"));
    EXPECT_EQ(MessageOf([&] { Journal.Save(approved, QStringLiteral("ewa")); }), permanence);
    EXPECT_EQ(MessageOf([&] { Journal.Delete(a.Id, 0); }), permanence);

    // Three documents remain, since c was deleted: PK/1 of 3 March, PK/3 of 9 March, and the moved
    // one of 5 May, which comes last with period 5.
    TKrDocumentFilter filter = InitKrDocumentFilter(Year.Id);
    TKrDocumentRows rows = Journal.GetDocuments(Company, filter);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).Number, QStringLiteral("PK/1/2025"));
    EXPECT_EQ(rows.at(0).TotalDebit, Currency::FromInt(100));
    EXPECT_EQ(rows.at(0).EntryCount, 2);
    EXPECT_EQ(rows.at(2).PeriodNumber, 5);
    // Each row says what its document says.
    for (const TKrDocumentRow& r : rows) {
        // The list and the single document are read in different ways, so they are compared field
        // by field. A column added to the row type needs adding to both tuples, in the same place.
        const TKrDocument d = Journal.GetDocument(r.Id);
        const auto shown = std::tuple(r.YearId, r.PeriodId, r.JournalId, r.JournalCode, r.NumberInJournal, r.Number, r.JournalLp,
                                      r.DocumentKind, r.DocumentNumber, r.OperationDate, r.DocumentDate, r.PostingDate,
                                      r.ContractorId, r.Description, r.CurrencyCode, r.Source, r.SourceId, r.State, r.CreatedBy,
                                      r.ApprovedBy, r.ApprovedAt, r.CorrectedDocumentId, r.Edited, r.Version);
        const auto stored = std::tuple(d.YearId, d.PeriodId, d.JournalId, d.JournalCode, d.NumberInJournal, d.Number, d.JournalLp,
                                       d.DocumentKind, d.DocumentNumber, d.OperationDate, d.DocumentDate, d.PostingDate,
                                       d.ContractorId, d.Description, d.CurrencyCode, d.Source, d.SourceId, d.State, d.CreatedBy,
                                       d.ApprovedBy, d.ApprovedAt, d.CorrectedDocumentId, d.Edited, d.Version);
        EXPECT_TRUE(shown == stored) << r.Number.toStdString();
        EXPECT_EQ(r.TotalDebit, KrEntriesSideTotal(d.Entries, ksDebit));
        EXPECT_EQ(r.TotalCredit, KrEntriesSideTotal(d.Entries, ksCredit));
        EXPECT_EQ(r.EntryCount, d.Entries.size());
    }
    // The comparison above would also hold if both sides had lost the approval time, so it is
    // checked here that there is one.
    EXPECT_NE(rows.at(0).ApprovedAt, 0);
    filter.State = ksfBuffer;
    // Both limits are the same day and the document of that day is found, so the range includes
    // its ends.
    filter.DateFrom = EncodeDate(2025, 3, 9);
    filter.DateTo = EncodeDate(2025, 3, 9);
    rows = Journal.GetDocuments(Company, filter);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).PostingDate, EncodeDate(2025, 3, 9));
    EXPECT_EQ(Journal.FindDocumentsBySource(Company, kskManual, 0).size(), 0);
}

// A draft opened by another user blocks saving, deleting, approving and reversing the document,
// but must not block the save made from that draft itself.
TEST_F(KrJournalRepositoryTest, EditLockOfAnotherUsersDraft)
{
    TKrDocument d = Saved(EncodeDate(2025, 3, 3));
    TKrDocument toReverse = Saved(EncodeDate(2025, 3, 4));
    // Approved before the draft is opened, because the lock would refuse the approval, and a
    // document still in the buffer could not be reversed anyway.
    Journal.Approve(toReverse.Id, QStringLiteral("szef"));

    // Handed to TDocumentDrafts by address, so it is declared before drafts and destroyed after
    // it.
    TKrTestDocumentDefinition definition;
    TDocumentDraftOwner owner;
    owner.CompanyId = Company;
    owner.UserId = 7;
    owner.UserName = QStringLiteral("Ewa");
    owner.Station = QStringLiteral("KSIEGOWOSC-2");
    TDocumentDrafts drafts(&Db.Connection(), &definition, owner);
    const TDocumentDraftInfo info = drafts.BeginEdit(d.Id);
    drafts.BeginEdit(toReverse.Id);

    QString user;
    EXPECT_TRUE(Journal.IsEdited(d.Id, user));
    EXPECT_EQ(user, QStringLiteral("Ewa"));
    EXPECT_EQ(Journal.EditedDocumentIds(Company).size(), 2);
    EXPECT_TRUE(Journal.EditedDocumentIds(Company + 1).isEmpty());

    // Only the beginning of the message is compared. What follows "zmiana " is left out of the
    // expected text.
    const QString locked = QString::fromUtf8("Dokument PK/1/2025 jest edytowany przez Ewa (stanowisko KSIEGOWOSC-2, zmiana ");
    TKrDocument copy = d;
    EXPECT_TRUE(MessageOf([&] { Journal.Save(copy, QStringLiteral("anna")); }).startsWith(locked));
    EXPECT_TRUE(MessageOf([&] { Journal.Delete(d.Id, 0); }).startsWith(locked));
    EXPECT_TRUE(MessageOf([&] { Journal.Approve(d.Id, QStringLiteral("anna")); }).startsWith(locked));
    EXPECT_TRUE(MessageOf([&] { Journal.Storno(toReverse.Id, krkRed, QStringLiteral("anna"), 0); })
                    .startsWith(QString::fromUtf8("Dokument PK/2/2025 jest edytowany przez Ewa")));
    // Approving a whole period passes over locked documents and returns their ids instead of
    // failing. toReverse is locked as well, but it is already approved and so is not a candidate;
    // only d is reported.
    QList<qint32> skipped;
    EXPECT_EQ(Journal.ApprovePeriod(Period(3).Id, QStringLiteral("anna"), skipped), 0);
    EXPECT_EQ(skipped, QList<qint32>({d.Id}));

    // The draft holds the document as stored; its own lock does not stop its save.
    TKrDocument edited = Journal.LoadDraft(info.Id, info.HeaderRowId);
    EXPECT_EQ(edited.Id, 0);
    EXPECT_EQ(edited.JournalCode, QStringLiteral("PK"));
    ASSERT_EQ(edited.Entries.size(), 2);
    EXPECT_EQ(edited.Entries.at(0).Id, 0);
    EXPECT_EQ(edited.Entries.at(0).AccountNumber, QStringLiteral("201-1"));
    // The loaded draft has id 0, for the header and the postings alike. Without the stored id the
    // save would be treated as that of a new document.
    edited.Id = d.Id;
    edited.Description = QStringLiteral("Poprawiony");
    Journal.SaveFromDraft(edited, QStringLiteral("Ewa"), info.Id);
    EXPECT_EQ(Journal.GetDocument(d.Id).Description, QStringLiteral("Poprawiony"));
    // The draft's id tells the repository which lock belongs to the caller, so saving from a draft
    // without one is refused outright.
    EXPECT_EQ(MessageOf([&] { Journal.SaveFromDraft(edited, QStringLiteral("Ewa"), 0); }),
              QString::fromUtf8("Podaj wersję roboczą zapisywanego dokumentu."));
}

// A draft may hold a document that could not be saved yet. The balance is asked for only when the
// draft becomes a document.
TEST_F(KrJournalRepositoryTest, DraftsHoldAnyDocumentUntilItIsSaved)
{
    TKrTestDocumentDefinition definition;
    TDocumentDraftOwner owner;
    owner.CompanyId = Company;
    owner.UserId = 7;
    owner.UserName = QStringLiteral("Ewa");
    TDocumentDrafts drafts(&Db.Connection(), &definition, owner);
    const TDocumentDraftInfo info = drafts.BeginNew();

    EXPECT_EQ(MessageOf([&] { Journal.LoadDraft(0, info.HeaderRowId); }), QString::fromUtf8("Podaj wersję roboczą dokumentu księgowego."));
    // The debits are 3 + 1 = 4 and the credit is 2, so the document is out of balance by 2, the
    // difference that SaveFromDraft reports further down.
    TKrDocument d = Doc(EncodeDate(2025, 3, 3), {{ksDebit, "201-1", "3"}, {ksDebit, "201-2", "1"}, {ksCredit, "130", "2"}});
    // The window keeps the chosen accounts by id: the working postings have no account-number column.
    for (TKrEntry& e : d.Entries) {
        // Only the id is left in each posting. LoadDraft has to find the number again from it,
        // which the check for account 130 below confirms.
        TKrAccount a;
        Repo.FindAccountByNumber(Year.Id, e.AccountNumber, a);
        e.AccountId = a.Id;
        e.AccountNumber.clear();
    }
    Journal.StoreDraft(info.Id, info.HeaderRowId, d); // unbalanced, and that is allowed here
    // The draft is kept entirely in the working tables: no document exists yet, while the three
    // postings there are numbered up to 3.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT MAX(lp) FROM kr_zapis_rob")), 3);
    EXPECT_EQ(MessageOf([&] { Journal.StoreDraft(info.Id + 1, info.HeaderRowId, d); }),
              Format(QString::fromUtf8("Wersja robocza dokumentu księgowego %d nie istnieje."), info.Id + 1));

    TKrDocument loaded = Journal.LoadDraft(info.Id, info.HeaderRowId);
    ASSERT_EQ(loaded.Entries.size(), 3);
    EXPECT_EQ(loaded.Entries.at(2).Amount, Currency::FromInt(2));
    EXPECT_EQ(loaded.Entries.at(2).AccountNumber, QStringLiteral("130"));
    EXPECT_EQ(loaded.PostingDate, EncodeDate(2025, 3, 3));
    EXPECT_EQ(MessageOf([&] { Journal.SaveFromDraft(loaded, QStringLiteral("Ewa"), info.Id); }),
              QString::fromUtf8("Dokument nie bilansuje się: Wn 4,00, Ma 2,00, różnica Wn - Ma 2,00."));
    // Raising the credit from 2 to 4 balances the document, and the same loaded object can be
    // saved after the refusal. The save gives it the id used in the last check.
    loaded.Entries[2].Amount = Currency::FromInt(4);
    Journal.SaveFromDraft(loaded, QStringLiteral("Ewa"), info.Id);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_zapis")), 3);
    // A plain read after the draft work reads the document tables again.
    EXPECT_EQ(Journal.GetDocument(loaded.Id).Number, QStringLiteral("PK/1/2025"));
}

// Positions in the journal are given at approval, in order of posting date within one call, and a
// failure on one document takes back the whole call.
TEST_F(KrJournalRepositoryTest, ApprovalOrdersPositionsAndIsAllOrNothing)
{
    // Approved alone first, so it holds position 1. Positions are not given out anew: the document
    // of 5 January, approved later, gets position 2 although its date is earlier.
    const TKrDocument first = Saved(EncodeDate(2025, 1, 20));
    Journal.Approve(first.Id, QStringLiteral("szef"));
    const TKrDocument march = Saved(EncodeDate(2025, 3, 10));
    const TKrDocument january = Saved(EncodeDate(2025, 1, 5));
    const TKrDocument february = Saved(EncodeDate(2025, 2, 7));
    // Deliberately not in date order. The approval has to sort them as 5 January, 7 February, 10
    // March, giving positions 2, 3 and 4.
    const QList<qint32> ids{march.Id, january.Id, february.Id};

    QStringList seen;
    TKrJournalRepository::RegisterApproveHandler(QStringLiteral("Test"), [&](TKrJournalRepository& R, const TKrDocument& D, const QString&) {
        seen << D.Number;
        TKrDocument self;
        R.FindDocument(D.Id, self); // the handler sees its own approval inside the transaction
        EXPECT_TRUE(self.IsApproved());
        // March comes last by date, so the other two are already approved inside the transaction
        // when this is thrown. All three must then be back in the buffer, which the count of stan
        // = 1 shows.
        if (D.Id == march.Id)
            throw EKrError(QStringLiteral("Rozrachunki: błąd"));
    });
    // The handler holds references to seen and march, so it must be gone before they are. The
    // guard is declared after both and therefore runs before they are destroyed.
    const auto unregister = qScopeGuard([] { TKrJournalRepository::UnregisterApproveHandler(QStringLiteral("Test")); });
    EXPECT_EQ(MessageOf([&] { Journal.ApproveDocuments(ids, QStringLiteral("szef")); }), QStringLiteral("Rozrachunki: błąd"));
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE stan = 1")), 3);

    // Removes the handler registered as "Test", so names are matched without regard to case.
    // Otherwise the approval on the next line would fail again. The guard later repeats the
    // removal, so removing an absent name must be harmless.
    TKrJournalRepository::UnregisterApproveHandler(QStringLiteral("TEST"));
    EXPECT_EQ(Journal.ApproveDocuments(ids, QStringLiteral("szef")), 3);
    EXPECT_EQ(Journal.GetDocument(january.Id).JournalLp, 2);
    EXPECT_EQ(Journal.GetDocument(february.Id).JournalLp, 3);
    EXPECT_EQ(Journal.GetDocument(march.Id).JournalLp, 4);
    EXPECT_EQ(MessageOf([&] { Journal.Approve(march.Id, QStringLiteral("szef")); }),
              QString::fromUtf8("Dokument PK/2/2025 jest już zatwierdzony (pozycja dziennika 4)."));
    EXPECT_EQ(Journal.ApproveDocuments({}, QStringLiteral("szef")), 0);

    // One document of a closed period stops all.
    const TKrDocument april = Saved(EncodeDate(2025, 4, 1));
    TKrDocument may = Saved(EncodeDate(2025, 5, 1));
    // Set directly through Repo, because ClosePeriod would refuse May while earlier months are
    // open and while May has a document in the buffer.
    Repo.SetPeriodClosed(may.PeriodId, true, QStringLiteral("szef"));
    EXPECT_EQ(MessageOf([&] { Journal.ApproveDocuments({april.Id, may.Id}, QStringLiteral("szef")); }),
              QString::fromUtf8("Okres 05/2025 dokumentu PK/6/2025 jest zamknięty."));
    // April comes before May and its own period is open, yet it stays in the buffer together with
    // May.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE stan = 1")), 2);

    // The posting checks run again at approval, and name the document.
    TKrAccount account;
    Repo.FindAccountByNumber(Year.Id, QStringLiteral("201-1"), account);
    // The account was active when the document was saved and is switched off only now, so the
    // refusal can come only from a check made at approval.
    account.Active = false;
    Repo.SaveAccount(account, QStringLiteral("szef"));
    EXPECT_EQ(MessageOf([&] { Journal.Approve(april.Id, QStringLiteral("szef")); }),
              QString::fromUtf8("Dokument PK/5/2025: Zapis 1: konto 201-1 jest nieaktywne."));
}

// A red reversal keeps the sides and negates the amounts; a black one swaps the sides and keeps
// the amounts positive. A document may have one reversal of either kind.
TEST_F(KrJournalRepositoryTest, StornoRedBlackOnceAndIntoTheNextOpenMonth)
{
    TKrDocument red = Saved(EncodeDate(2025, 1, 10));
    TKrDocument black = Saved(EncodeDate(2025, 1, 11));
    EXPECT_EQ(MessageOf([&] { Journal.Storno(red.Id, krkRed, QStringLiteral("szef"), 0); }),
              QString::fromUtf8("Dokument PK/1/2025 jest w buforze - popraw go albo usuń; storno dotyczy dokumentów zatwierdzonych."));
    Journal.ApproveDocuments({red.Id, black.Id}, QStringLiteral("szef"));
    // With January closed, a reversal cannot go into the month of the document it reverses, so the
    // date has to be found elsewhere.
    Journal.ClosePeriod(Period(1).Id, QStringLiteral("szef"));

    // A date of 0 asks the repository to choose. The first open month after January is February,
    // so the reversal is posted on 1 February 2025.
    const TKrDocument r = Journal.Storno(red.Id, krkRed, QStringLiteral("szef"), 0);
    EXPECT_EQ(r.PostingDate, EncodeDate(2025, 2, 1));
    EXPECT_EQ(r.PeriodId, Period(2).Id);
    EXPECT_EQ(r.CorrectedDocumentId, red.Id);
    EXPECT_EQ(r.Description, QStringLiteral("Storno czerwone dokumentu PK/1/2025 (poz. dziennika 1)"));
    ASSERT_EQ(r.Entries.size(), 2);
    EXPECT_EQ(r.Entries.at(0).Side, ksDebit);
    EXPECT_EQ(r.Entries.at(0).Amount, Currency::FromInt(-100));
    EXPECT_EQ(r.Entries.at(1).Side, ksCredit);
    EXPECT_EQ(r.Entries.at(1).Amount, Currency::FromInt(-100));
    EXPECT_EQ(r.State, kdsBuffer);
    // Refused although the kind differs and the first reversal is still in the buffer.
    EXPECT_EQ(MessageOf([&] { Journal.Storno(red.Id, krkBlack, QStringLiteral("szef"), 0); }),
              QString::fromUtf8("Dokument PK/1/2025 ma już storno (dokument PK/3/2025)."));

    // The given date is used as it stands, even though February, an earlier open month, would have
    // been chosen without one.
    const TKrDocument b = Journal.Storno(black.Id, krkBlack, QStringLiteral("szef"), EncodeDate(2025, 3, 15));
    EXPECT_EQ(b.Entries.at(0).Side, ksCredit);
    EXPECT_EQ(b.Entries.at(0).AccountNumber, QStringLiteral("201-1"));
    EXPECT_EQ(b.Entries.at(0).Amount, Currency::FromInt(100));
    EXPECT_EQ(b.Entries.at(1).Side, ksDebit);
    EXPECT_EQ(b.PostingDate, EncodeDate(2025, 3, 15));

    // With every later month closed there is no date to propose.
    Journal.Delete(r.Id, 0);
    // Both reversals have to go: as buffer documents they would stop February and March from being
    // closed, and red would be refused for already having a reversal.
    Journal.Delete(b.Id, 0);
    for (int m = 2; m <= 12; ++m)
        Journal.ClosePeriod(Period(m).Id, QStringLiteral("szef"));
    EXPECT_EQ(MessageOf([&] { Journal.Storno(red.Id, krkRed, QStringLiteral("szef"), 0); }),
              QString::fromUtf8("Okres 01/2025 dokumentu i późniejsze miesiące są zamknięte - otwórz okres, aby zaksięgować storno."));
}

// Months are closed one after another and only once their buffer is empty. The opening balance
// period stands outside that order.
TEST_F(KrJournalRepositoryTest, ClosingGoesInOrderAndNeedsItsRight)
{
    EXPECT_EQ(MessageOf([&] { Journal.ClosePeriod(Period(2).Id, QStringLiteral("szef")); }), QStringLiteral("Najpierw zamknij okres 01/2025."));
    // The closing period waits for the months as well, and the message names the first one still
    // open.
    EXPECT_EQ(MessageOf([&] { Journal.ClosePeriod(Period(99).Id, QStringLiteral("szef")); }), QStringLiteral("Najpierw zamknij okres 01/2025."));
    Saved(EncodeDate(2025, 1, 3));
    Saved(EncodeDate(2025, 1, 4));
    EXPECT_EQ(MessageOf([&] { Journal.ClosePeriod(Period(1).Id, QStringLiteral("szef")); }),
              QString::fromUtf8("Okres 01/2025 ma dokumenty w buforze (2) - zatwierdź je albo usuń przed zamknięciem."));
    Journal.ClosePeriod(Period(0).Id, QStringLiteral("szef")); // the opening balance needs no month closed

    // Viewing alone is not enough to close. February could not be closed now anyway, as January is
    // open, so the permission text also shows that rights are checked before the order.
    Journal.SetAccessFunction([&] { return Rights(false, {upView}); });
    EXPECT_EQ(MessageOf([&] { Journal.ClosePeriod(Period(2).Id, QStringLiteral("ola")); }), NoPermissionMessage(upEdit));
    // Without a function the repository goes back to its usual source of rights.
    Journal.SetAccessFunction(nullptr);

    const TKrPeriodInfos infos = Journal.GetPeriodInfos(Year.Id);
    // Fourteen periods: the opening balance, twelve months and the closing period. In a full year
    // the index therefore equals the period number up to 12.
    ASSERT_EQ(infos.size(), 14);
    EXPECT_EQ(infos.at(1).DocumentCount, 2);
    EXPECT_EQ(infos.at(1).BufferCount, 2);
    EXPECT_EQ(infos.at(2).DocumentCount, 0);
    EXPECT_TRUE(infos.at(0).Period.Closed);
    // Only the closing of period 0 succeeded, so the refused attempts left no trace in the
    // history.
    EXPECT_EQ(Journal.GetPeriodHistory(Year.Id).size(), 1);
}

// Reopening a month also opens the later months and the closing period, since none of them could
// have been closed with it open. It needs an administrator and a reason.
TEST_F(KrJournalRepositoryTest, ReopeningCascadesLogsOneLineAndIsForAdministrators)
{
    // The log goes to a temporary directory so that its lines can be counted. The guard is
    // declared after the directory, so the variable is cleared before the directory disappears.
    TTempDir logs;
    qputenv("QEV_LOG_DIRECTORY", logs.Path().toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv("QEV_LOG_DIRECTORY"); });
    // A half year, so the cascade ends at month 6 and then at 99. It belongs to a second company
    // because the fixture's company already has its own 2025 year.
    TKrYear half;
    InitKrYear(half, AddBooksCompany(QStringLiteral("Beta"), QStringLiteral("7740001454")), EncodeDate(2025, 1, 1),
               EncodeDate(2025, 6, 30));
    Repo.CreateYear(half, QStringLiteral("test"));
    for (int n : {1, 2, 3, 4, 5, 6, 99})
        Journal.ClosePeriod(Period(n, half.Id).Id, QStringLiteral("szef"));
    EXPECT_EQ(MessageOf([&] { Journal.ClosePeriod(Period(6, half.Id).Id, QStringLiteral("szef")); }),
              QString::fromUtf8("Okres 06/2025 jest już zamknięty."));

    // These rights are enough to close a period but not to reopen one.
    Journal.SetAccessFunction([&] { return Rights(false, {upView, upEdit}); });
    EXPECT_EQ(MessageOf([&] { Journal.ReopenPeriod(Period(3, half.Id).Id, QStringLiteral("korekta"), QStringLiteral("ola")); }),
              QString::fromUtf8("Otwarcie okresu wymaga uprawnień administratora."));
    EXPECT_TRUE(Period(3, half.Id).Closed);
    Journal.SetAccessFunction([&] { return Rights(true, {upView, upEdit}); });
    EXPECT_EQ(MessageOf([&] { Journal.ReopenPeriod(Period(3, half.Id).Id, QStringLiteral("   "), QStringLiteral("admin")); }),
              QString::fromUtf8("Podaj powód otwarcia okresu."));
    // One character above the limit. The text is refused and not cut, and exactly 500 characters
    // are accepted below.
    EXPECT_EQ(MessageOf([&] { Journal.ReopenPeriod(Period(3, half.Id).Id, QString(501, u'x'), QStringLiteral("admin")); }),
              QString::fromUtf8("Powód może mieć najwyżej 500 znaków."));
    // Reopening the closing period opens only that period; a reason of 500 characters is kept whole.
    Journal.ReopenPeriod(Period(99, half.Id).Id, QString(500, u'x'), QStringLiteral("admin"));
    EXPECT_TRUE(Period(6, half.Id).Closed);
    EXPECT_EQ(Journal.GetPeriodHistory(half.Id).at(0).Reason.size(), 500);
    // Closed again so that the cascade below has the closing period to open.
    Journal.ClosePeriod(Period(99, half.Id).Id, QStringLiteral("szef"));

    // The line break in the reason is intended: the history keeps it as it is, while the log must
    // write it as \n to stay on one line.
    Journal.ReopenPeriod(Period(3, half.Id).Id, QStringLiteral("korekta faktury\nod dostawcy"), QStringLiteral("admin"));
    for (int n : {1, 2})
        EXPECT_TRUE(Period(n, half.Id).Closed) << n;
    for (int n : {3, 4, 5, 6, 99})
        EXPECT_FALSE(Period(n, half.Id).Closed) << n;
    const TKrPeriodHistories history = Journal.GetPeriodHistory(half.Id);
    // Eight closings, seven in the loop and one repeated for period 99, plus six openings: one for
    // 99 alone and five for 3, 4, 5, 6 and 99. The history has one row for each period, unlike the
    // log, which has one line for each call.
    ASSERT_EQ(history.size(), 14);
    EXPECT_EQ(history.at(0).Action, kpaReopen); // newest first
    EXPECT_EQ(history.at(0).Reason, QStringLiteral("korekta faktury\nod dostawcy"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_okres_historia WHERE akcja = 2")), 6);

    QFile log(LogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList warnings;
    for (const QString& l : lines)
        if (l.contains(QString::fromUtf8("[OSTRZEŻENIE]")))
            warnings << l;
    // One warning for each reopening call, so the second one is the cascade from March and lists
    // all five periods.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings.at(1).contains(QString::fromUtf8(
        "Księgi rachunkowe: otwarto okres 03/2025, 04/2025, 05/2025, 06/2025, Zamknięcie roku roku 2025")));
    EXPECT_TRUE(warnings.at(1).contains(QString::fromUtf8("powód: korekta faktury\\nod dostawcy")));
    EXPECT_EQ(lines.size(), 10); // eight closes and two reopenings, one line each

    // March is open and January is closed, so either request would otherwise be possible. The
    // closed year is what stops both.
    Repo.SetYearState(half.Id, kysClosed, QStringLiteral("admin"));
    EXPECT_EQ(MessageOf([&] { Journal.ClosePeriod(Period(3, half.Id).Id, QStringLiteral("szef")); }),
              QString::fromUtf8("Rok obrotowy 2025 jest zamknięty."));
    EXPECT_EQ(MessageOf([&] { Journal.ReopenPeriod(Period(1, half.Id).Id, QStringLiteral("x"), QStringLiteral("admin")); }),
              QString::fromUtf8("Rok obrotowy 2025 jest zamknięty - najpierw otwórz rok."));
}

// Checks how opening, period and cumulative amounts are split and that a sub-account's postings
// also reach its parent account.
TEST_F(KrJournalRepositoryTest, TurnoversRollUpIntoTheAncestors)
{
    TKrDocument opening = Doc(0, {{ksDebit, "130", "50"}, {ksCredit, "700", "50"}}, QStringLiteral("BO"));
    opening.Source = kskOpeningBalance;
    Journal.Save(opening, QStringLiteral("anna"));
    Journal.Approve(opening.Id, QStringLiteral("szef"));
    const TKrDocument march = Doc(EncodeDate(2025, 3, 5), {{ksDebit, "201-1", "100"}, {ksCredit, "130", "100"}});
    TKrDocument saved = march;
    Journal.Save(saved, QStringLiteral("anna"));
    Journal.Approve(saved.Id, QStringLiteral("szef"));
    // Left unapproved on purpose: 7 on 201-2 and 202 is counted or left out depending on the last
    // argument of GetTurnovers.
    TKrDocument buffer = Doc(EncodeDate(2025, 3, 6), {{ksDebit, "201-2", "7"}, {ksCredit, "202", "7"}});
    Journal.Save(buffer, QStringLiteral("anna"));

    // Returns an empty row when the account is not in the list. A comparison with zero therefore
    // does not prove that the account was listed; an empty account number shows that it was not.
    const auto find = [](const TKrTurnovers& AList, const char* ANumber) {
        for (const TKrTurnover& t : AList)
            if (t.AccountNumber == QLatin1String(ANumber))
                return t;
        return TKrTurnover();
    };
    TKrTurnovers t = Journal.GetTurnovers(Company, Year.Id, 3, 3, true);
    for (const char* n : {"201-1", "201"}) {
        EXPECT_EQ(find(t, n).PeriodDebit, Currency::FromInt(100)) << n;
        EXPECT_EQ(find(t, n).CumulativeDebit, Currency::FromInt(100)) << n;
        EXPECT_EQ(find(t, n).OpeningDebit, Currency()) << n;
    }
    EXPECT_EQ(find(t, "130").OpeningDebit, Currency::FromInt(50));
    EXPECT_EQ(find(t, "130").PeriodCredit, Currency::FromInt(100));
    // The opening debit of 50 less the March credit of 100 gives -50.
    EXPECT_EQ(find(t, "130").Balance(), Currency::FromInt(-50));
    EXPECT_TRUE(find(t, "202").AccountNumber.isEmpty()); // only a buffer posting, left out
    // April has no postings, so the period column is empty while the cumulative one still carries
    // March's 100.
    t = Journal.GetTurnovers(Company, Year.Id, 4, 4, true);
    EXPECT_EQ(find(t, "201").PeriodDebit, Currency());
    EXPECT_EQ(find(t, "201").CumulativeDebit, Currency::FromInt(100));
    // With the buffer included, 201 collects 100 from 201-1 and 7 from 201-2. The range starts at
    // period 0, yet the 50 on account 130 stays an opening amount.
    t = Journal.GetTurnovers(Company, Year.Id, 0, 12, false);
    EXPECT_EQ(find(t, "201").PeriodDebit, Currency::FromInt(107));
    EXPECT_EQ(find(t, "130").PeriodDebit, Currency()); // the opening balance is never a period turnover
    // The range ends before March, so the cumulative amount of 201 is empty: it runs up to the end
    // of the range and not to the end of the year.
    t = Journal.GetTurnovers(Company, Year.Id, 1, 2, false);
    EXPECT_EQ(find(t, "130").OpeningDebit, Currency::FromInt(50));
    EXPECT_EQ(find(t, "201").CumulativeDebit, Currency());

    const qint32 other = AddBooksCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    EXPECT_EQ(MessageOf([&] { Journal.GetTurnovers(other, Year.Id, 1, 12, false); }), QString::fromUtf8("Rok obrotowy należy do innej firmy."));
    EXPECT_EQ(Journal.TurnoverSource()->GetTurnovers(Company, Year.Id, 3, 3, true).size(), 4); // 130, 201, 201-1, 700

    QStringList sheet;
    // Down to level 2 the sheet lists 201-1 and 201-2 in place of their parent 201, and accounts
    // without sub-accounts stand for themselves. 201-2 and 202 appear because the buffer is
    // counted.
    for (const TKrTurnover& row : Journal.GetTurnoverSheet(Year.Id, 1, 12, 2, false, true))
        sheet << row.AccountNumber;
    EXPECT_EQ(sheet, QStringList({QStringLiteral("130"), QStringLiteral("201-1"), QStringLiteral("201-2"), QStringLiteral("202"),
                                  QStringLiteral("700")}));
    sheet.clear();
    // The general ledger goes the other way: top-level accounts only, with the sub-accounts
    // gathered under 201. 202 is absent because its only posting is in the buffer.
    for (const TKrTurnover& row : Journal.GetGeneralLedger(Year.Id, 1, 12, true))
        sheet << row.AccountNumber;
    EXPECT_EQ(sheet, QStringList({QStringLiteral("130"), QStringLiteral("201"), QStringLiteral("700")}));
    EXPECT_EQ(Journal.MaxAccountLevel(Year.Id), 2);
    const TKrYear empty = AddYear(Company, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    EXPECT_TRUE(Journal.GetGeneralLedger(empty.Id, 1, 12, false).isEmpty());
    EXPECT_EQ(Journal.MaxAccountLevel(empty.Id), 0);
}

// The year-end sums may be kept for closed months, so after each change they are compared with the
// same sums calculated afresh.
TEST_F(KrJournalRepositoryTest, YearEndTurnoversKeepClosedMonthsOnlyWhileTheyCannotHaveChanged)
{
    // Turns the rows into text with two decimals, so that lists can be compared whole and a
    // failure shows the differing account with its amounts.
    const auto sheet = [](const TKrTurnovers& AList) {
        QStringList r;
        for (const TKrTurnover& t : AList)
            r << QStringLiteral("%1 %2/%3 %4/%5 %6/%7")
                     .arg(t.AccountNumber, t.OpeningDebit.ToPlainString(2), t.OpeningCredit.ToPlainString(2), t.PeriodDebit.ToPlainString(2),
                          t.PeriodCredit.ToPlainString(2), t.CumulativeDebit.ToPlainString(2), t.CumulativeCredit.ToPlainString(2));
        return r;
    };
    // Saves and approves in one step, as the compared sheets are meant for approved postings. A
    // closing source goes with the ZAM journal, the others with PK.
    const auto post = [&](TDateTime ADate, const char* AAmount, TKrSourceKind ASource = kskManual) {
        TKrDocument d = Doc(ADate, {{ksDebit, "201-1", AAmount}, {ksCredit, "700", AAmount}},
                            ASource == kskClosing ? QStringLiteral("ZAM") : QStringLiteral("PK"));
        d.Source = ASource;
        Journal.Save(d, QStringLiteral("anna"));
        Journal.Approve(d.Id, QStringLiteral("szef"));
        return d.Id;
    };
    // Another workstation writes through its own repository: the kept sums must notice its changes too.
    TKrJournalRepository other{&Repo};
    // Asks both repositories each time. That also lets each of them keep sums from this moment,
    // which the next change then has to make invalid.
    const auto same = [&](const char* AWhen) {
        const TKrTurnovers full = Journal.GetTurnoverSheet(Year.Id, 1, 99, 0, true, false);
        EXPECT_FALSE(full.isEmpty()) << AWhen;
        EXPECT_EQ(sheet(Journal.GetYearEndTurnovers(Year.Id)), sheet(full)) << AWhen;
        EXPECT_EQ(sheet(other.GetYearEndTurnovers(Year.Id)), sheet(full)) << AWhen;
    };
    TKrDocument opening = Doc(0, {{ksDebit, "130", "50"}, {ksCredit, "202", "50"}}, QStringLiteral("BO"));
    opening.Source = kskOpeningBalance;
    Journal.Save(opening, QStringLiteral("anna"));
    Journal.Approve(opening.Id, QStringLiteral("szef"));
    post(EncodeDate(2025, 1, 10), "100");
    post(EncodeDate(2025, 2, 10), "20.05");
    same("nothing closed");
    for (int m = 1; m <= 12; ++m)
        Journal.ClosePeriod(Period(m).Id, QStringLiteral("szef"));
    same("every month closed");
    // Goes into period 99, which the loop above left open. The debit of 201-1 is now 100 + 20.05 +
    // 3.10 = 123.15, so open periods must still be added to the kept months.
    post(EncodeDate(2025, 12, 31), "3.10", kskClosing); // into the closing period, still open
    same("a closing document");
    // Reopened, changed and closed again under the same fixed clock: the history tells it apart.
    Journal.ReopenPeriod(Period(2).Id, QStringLiteral("korekta"), QStringLiteral("admin"));
    // The later months were opened along with February, so closing has to start from month 2
    // again. The other repository does it, and Journal learns of it only through the database.
    post(EncodeDate(2025, 2, 11), "7.00");
    for (int m = 2; m <= 12; ++m)
        other.ClosePeriod(Period(m).Id, QStringLiteral("szef"));
    same("February reopened and closed again by another workstation");
    // A writer going round the closed period's rule still changes the version of what it rewrites.
    const QString january = QStringLiteral("(SELECT id FROM kr_dokument WHERE id_kr_okres = %1)").arg(Period(1).Id);
    // Both postings of January's document grow by 1, so it still balances at 101. The debit of
    // 201-1 becomes 101 + 27.05 + 3.10 = 131.15.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_zapis SET kwota = kwota + 1 WHERE id_kr_dokument IN ") + january);
    // The amounts are changed without any entry in the period history, so the document's version
    // is the sign by which the kept sums can be recognized as out of date.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_dokument SET wersja = wersja + 1 WHERE id IN ") + january);
    same("January's entries rewritten behind the repository's back");
}

// Checks the amounts carried from before the range, the running totals and the order of the
// documents, both for the whole report and when it is read a document at a time.
TEST_F(KrJournalRepositoryTest, JournalPrintoutCarriesAndRunsItsTotals)
{
    TKrDocument opening = Doc(0, {{ksDebit, "130", "50"}, {ksCredit, "700", "50"}}, QStringLiteral("BO"));
    opening.Source = kskOpeningBalance;
    Journal.Save(opening, QStringLiteral("anna"));
    TKrDocument buffer = Doc(EncodeDate(2025, 1, 2), {{ksDebit, "201-2", "7"}, {ksCredit, "202", "7"}});
    Journal.Save(buffer, QStringLiteral("anna"));
    TKrDocument three = Doc(EncodeDate(2025, 3, 5), {{ksDebit, "201-1", "60"}, {ksDebit, "201-2", "40"}, {ksCredit, "130", "100"}});
    Journal.Save(three, QStringLiteral("anna"));
    TKrDocument bank = Doc(EncodeDate(2025, 2, 5), {{ksDebit, "130", "20"}, {ksCredit, "700", "20"}}, QStringLiteral("BANK"));
    Journal.Save(bank, QStringLiteral("anna"));
    // The opening balance gets position 1, the bank document of 5 February position 2 and the one
    // of 5 March position 3, whatever the order in the list.
    Journal.ApproveDocuments({opening.Id, three.Id, bank.Id}, QStringLiteral("szef"));

    // Months 1 to 12 with the buffer, in all journals. The opening balance lies before the range,
    // so its 50 is carried in and not listed. The lines are 2 for the bank, 3 for March and 2 for
    // the buffer.
    TKrJournalReport r = Journal.GetJournalReport(Year.Id, 1, 12, false, 0);
    EXPECT_EQ(r.CarriedDebit, Currency::FromInt(50));
    EXPECT_EQ(r.CarriedCredit, Currency::FromInt(50));
    EXPECT_EQ(r.DocumentCount, 3);
    ASSERT_EQ(r.Lines.size(), 7);
    EXPECT_EQ(r.Lines.at(0).Number, bank.Number); // approved in position order, the buffer last
    EXPECT_EQ(r.Lines.at(6).Number, buffer.Number);
    EXPECT_EQ(r.Lines.at(6).JournalLp, 0);
    // These are the three lines of the March document. Each one shows the totals after the whole
    // document, 50 + 20 + 100 = 170, and not a sum growing from line to line.
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(r.Lines.at(i).DocumentTotal, Currency::FromInt(100)) << i;
        EXPECT_EQ(r.Lines.at(i).CumulativeDebit, Currency::FromInt(170)) << i;
        EXPECT_EQ(r.Lines.at(i).CumulativeCredit, Currency::FromInt(170)) << i;
    }
    EXPECT_EQ(r.Lines.last().CumulativeDebit, r.EndDebit());
    // The 170 after March plus 7 from the buffer.
    EXPECT_EQ(r.EndDebit(), Currency::FromInt(177));

    // Read a document at a time: whole documents with their totals set, the same lines, the same totals.
    QList<qint32> documents;
    TKrJournalLines streamed;
    const TKrJournalReport totals = Journal.ReadJournalReport(
        Year.Id, 1, 12, false, 0, [&](const TKrJournalReport& ASoFar, const TKrJournalLines& ALines) {
            ASSERT_FALSE(ALines.isEmpty());
            for (const TKrJournalLine& l : ALines)
                EXPECT_EQ(l.DocumentId, ALines.first().DocumentId);
            // The running report already counts the document being delivered, while the list here
            // gets it only at the end of the call, hence the added one. The same holds for the
            // total debit checked below.
            EXPECT_EQ(ASoFar.DocumentCount, documents.size() + 1);
            EXPECT_EQ(ASoFar.CarriedDebit, Currency::FromInt(50));
            EXPECT_EQ(ALines.last().CumulativeDebit, ASoFar.CarriedDebit + ASoFar.TotalDebit);
            documents << ALines.first().DocumentId;
            streamed << ALines;
        });
    // The lines go only to the callback. The returned report holds the totals, so a long journal
    // need not be kept in memory.
    EXPECT_TRUE(totals.Lines.isEmpty());
    EXPECT_EQ(documents, (QList<qint32>{bank.Id, three.Id, buffer.Id}));
    EXPECT_EQ(totals.DocumentCount, r.DocumentCount);
    EXPECT_EQ(totals.EndDebit(), r.EndDebit());
    EXPECT_EQ(totals.EndCredit(), r.EndCredit());
    ASSERT_EQ(streamed.size(), r.Lines.size());
    for (qsizetype i = 0; i < streamed.size(); ++i) {
        const TKrJournalLine& a = streamed.at(i);
        const TKrJournalLine& b = r.Lines.at(i);
        EXPECT_TRUE(a.DocumentId == b.DocumentId && a.EntryLp == b.EntryLp && a.AccountNumber == b.AccountNumber
                    && a.Amount == b.Amount && a.DocumentTotal == b.DocumentTotal && a.CumulativeDebit == b.CumulativeDebit
                    && a.CumulativeCredit == b.CumulativeCredit && a.PostingDate == b.PostingDate && a.Number == b.Number)
            << i;
    }

    // Starting at period 0 there is nothing earlier to carry. The seven lines are now 2 for the
    // opening balance, 2 for the bank and 3 for March.
    r = Journal.GetJournalReport(Year.Id, 0, 12, true, 0);
    EXPECT_EQ(r.CarriedDebit, Currency());
    EXPECT_EQ(r.Lines.size(), 7); // the opening balance as lines, no buffer
    EXPECT_EQ(r.Lines.at(0).PeriodNumber, 0);
    // From March on the bank journal has no documents, so there are no lines. Its February 20 is
    // carried, without the 50 of the opening balance, which sits in another journal.
    r = Journal.GetJournalReport(Year.Id, 3, 12, true, bank.JournalId);
    EXPECT_EQ(r.CarriedDebit, Currency::FromInt(20)); // only that journal's earlier postings
    EXPECT_TRUE(r.Lines.isEmpty());
}

// The card of a parent account gathers the postings of accounts at any depth below it, but not of
// accounts whose number merely begins with the same digits.
TEST_F(KrJournalRepositoryTest, AccountCardCoversTheSubAccounts)
{
    const TKrYear next = AddYear(Company, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    // 2010 is the trap: it begins with 201 but has no dash after it, so it is an account of its
    // own. 201-1-3 lies two levels below 201.
    for (const char* n : {"130", "201", "201-1", "201-1-3", "2010"})
        AddAccount(next.Id, QString::fromLatin1(n));
    const auto post = [&](TDateTime ADate, const char* AAccount, const char* AAmount, const QString& AJournal = QStringLiteral("PK")) {
        TKrDocument d = Doc(ADate, {{ksDebit, AAccount, AAmount}, {ksCredit, "130", AAmount}}, AJournal);
        // Doc fills in the fixture's 2025 year, so the year has to be replaced before saving, or
        // the dates of 2026 would be refused.
        d.YearId = next.Id;
        if (AJournal == QStringLiteral("BO"))
            d.Source = kskOpeningBalance;
        Journal.Save(d, QStringLiteral("anna"));
        Journal.Approve(d.Id, QStringLiteral("szef"));
    };
    post(0, "201-1-3", "5", QStringLiteral("BO"));
    post(EncodeDate(2026, 2, 1), "201-1-3", "10");
    post(EncodeDate(2026, 4, 2), "2010", "99");
    post(EncodeDate(2026, 4, 3), "201-1-3", "30");

    TKrAccount synthetic, sub;
    Repo.FindAccountByNumber(next.Id, QStringLiteral("201"), synthetic);
    Repo.FindAccountByNumber(next.Id, QStringLiteral("201-1-3"), sub);
    // Months 4 to 6 of account 201: 5 from the opening balance, 10 from February as earlier
    // turnover, and one line of 30 in April. The balance is 5 + 10 + 30 = 45; the 99 on account
    // 2010 must not enter it.
    TKrLedger card = Journal.GetLedger(synthetic.Id, 4, 6, true);
    EXPECT_EQ(card.OpeningDebit, Currency::FromInt(5));
    EXPECT_EQ(card.PriorDebit, Currency::FromInt(10));
    ASSERT_EQ(card.Lines.size(), 1);
    EXPECT_EQ(card.Lines.at(0).AccountNumber, QStringLiteral("201-1-3"));
    EXPECT_EQ(card.Lines.at(0).Balance, Currency::FromInt(45));
    EXPECT_EQ(card.ClosingBalance(), Currency::FromInt(45));
    // No postings from July on, so the card ends with the balance it began with.
    card = Journal.GetLedger(sub.Id, 7, 12, false);
    EXPECT_TRUE(card.Lines.isEmpty());
    EXPECT_EQ(card.ClosingBalance(), card.OpeningBalance());
    EXPECT_EQ(MessageOf([&] { Journal.GetLedger(999999, 1, 12, false); }), QString::fromUtf8("Nie znaleziono konta (id 999999)."));
}

// Repo knows nothing of documents by itself here; the journal module's usage checks supply the
// reasons for which it refuses to delete an account or a year.
TEST_F(KrJournalRepositoryTest, UsageChecksGuardAccountsAndYears)
{
    TKrDocument d = Saved(EncodeDate(2025, 3, 3));
    TKrAccount account;
    Repo.FindAccountByNumber(Year.Id, QStringLiteral("201-1"), account);
    EXPECT_EQ(MessageOf([&] { Repo.DeleteAccount(account.Id); }),
              QString::fromUtf8("Konta 201-1 nie można usunąć - ma zapisy w dokumentach księgowych."));
    EXPECT_EQ(MessageOf([&] { Repo.DeleteYear(Year.Id); }),
              QString::fromUtf8("Roku obrotowego 2025 nie można usunąć - ma dokumenty księgowe."));
    Journal.Delete(d.Id, d.Version);
    // The document is gone by now, so the row this closing leaves in the period history is the
    // only thing left to hold the year.
    Journal.ClosePeriod(Period(0).Id, QStringLiteral("szef"));
    EXPECT_EQ(MessageOf([&] { Repo.DeleteYear(Year.Id); }),
              QString::fromUtf8("Roku obrotowego 2025 nie można usunąć - ma historię zamknięć i otwarć okresów."));
}

// Uses a signed-in user instead of an access function and changes the user's rights while the same
// repository stays in use.
TEST_F(KrJournalRepositoryTest, RightsOfTheSignedInUserAreReadAtEachCall)
{
    RegisterKrFunctions(QString::fromUtf8("Księgi rachunkowe"));
    const QStringList viewer{QStringLiteral("KR_JOURNAL:podglad"), QStringLiteral("KR_CLOSING:podglad")};
    // The test keeps its own share of the user, so the rights can be changed after the user has
    // been handed to the session.
    const auto user = std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), viewer, 9);
    SetSessionUser(user);
    // The session user is global, so it is removed even when the test ends early.
    const auto signOut = qScopeGuard([] { SetSessionUser(nullptr); });

    TKrDocument d = Doc(EncodeDate(2025, 1, 3), {{ksDebit, "201-1", "1"}, {ksCredit, "130", "1"}});
    EXPECT_EQ(MessageOf([&] { Journal.Save(d, QStringLiteral("ola")); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(MessageOf([&] { Journal.ClosePeriod(Period(1).Id, QStringLiteral("ola")); }), NoPermissionMessage(upEdit));
    EXPECT_FALSE(Period(1).Closed);
    // Neither the repository nor the session user is replaced, so the next call succeeds only if
    // the rights are read again at that moment.
    user->SetGranted(viewer + QStringList{QStringLiteral("KR_CLOSING:edycja")});
    Journal.ClosePeriod(Period(1).Id, QStringLiteral("ola"));
    EXPECT_TRUE(Period(1).Closed);
    EXPECT_EQ(MessageOf([&] { Journal.ReopenPeriod(Period(1).Id, QStringLiteral("korekta"), QStringLiteral("ola")); }),
              QString::fromUtf8("Otwarcie okresu wymaga uprawnień administratora."));
    // Only the one successful closing is recorded. The refused closing and the refused reopening
    // add nothing.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_okres_historia")), 1);
}
