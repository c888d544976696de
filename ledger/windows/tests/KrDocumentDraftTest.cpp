/*
 * Drives drafts of accounting documents through their whole life against a test database. A draft
 * is begun as new, as an edit or as a copy; the definition loads it into a TKrDocument and stores
 * it back, and a commit turns it into a document read again through the journal repository. The
 * tests share one fixture with a company, its year 2025 and two accounts, under a clock fixed at
 * 15.03.2025, from which the default dates and periods follow. Results are checked by exact Polish
 * messages, captions and row counts, so a reworded message or an extra row fails a test.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "ledger/windows/uKrDocumentDraft.h"
#include "platform/rtl/Format.h"
#include "platform/testing/FakeClock.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The station is the same for each owner, so owners built here differ only in company, user id and
// name.
TDocumentDraftOwner KrDraftOwner(qint32 ACompanyId, int AUserId, const QString& AName)
{
    TDocumentDraftOwner o;
    o.CompanyId = ACompanyId;
    o.UserId = AUserId;
    o.UserName = AName;
    o.Station = QStringLiteral("KSIEGOWOSC-1");
    return o;
}

// Member order matters: the initialisers of Year, Bank and Clients already call AddYear and
// AddAccount, which write through Repo, and Drafts takes the addresses of the connection and of
// Definition. Moving one of them above what it uses would reach an object not yet built.
// Googletest builds a new fixture for every test.
class KrDocumentDraftTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    // Today is 15.03.2025, inside the company's year 2025.
    TFakeClock Clock{QDateTime(QDate(2025, 3, 15), QTime(14, 30))};
    // The && runs the journal registration only after the first one returned true, and both run
    // before Db is constructed.
    bool FRegistered = RegisterKrMigrations() && RegisterKrJournalMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journal{&Repo};
    qint32 Company = Db.AddCompany(QStringLiteral("Alfa"));
    TKrYear Year = AddYear(Company, 2025);
    TKrAccount Bank = AddAccount(Year.Id, QStringLiteral("130"));
    TKrAccount Clients = AddAccount(Year.Id, QStringLiteral("201"));
    TKrDocumentDraftDefinition Definition{&Journal, Company};
    TDocumentDrafts Drafts{&Db.Connection(), &Definition, KrDraftOwner(Company, 7, QStringLiteral("Ewa"))};

    // Runs before the members are destroyed, so the database and the repositories still exist
    // while the module is unregistered.
    void TearDown() override { UnregisterKrJournalModule(); }

    // Makes a calendar year, so 2025 runs from 01.01.2025 to 31.12.2025. The struct is returned
    // after CreateYear because callers need its Id.
    TKrYear AddYear(qint32 ACompanyId, int AYear)
    {
        TKrYear y;
        InitKrYear(y, ACompanyId, EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
        Repo.CreateYear(y, QStringLiteral("test"));
        return y;
    }
    TKrAccount AddAccount(qint32 AYearId, const QString& ANumber)
    {
        TKrAccount a;
        InitKrAccount(a, 0, AYearId);
        a.Number = ANumber;
        a.Name = QStringLiteral("Konto ") + ANumber;
        // Only numbers starting with 2 become settlement accounts: 201 and 202 do, 130 does not.
        a.Settlement = ANumber.startsWith(QLatin1Char('2'));
        Repo.SaveAccount(a, QStringLiteral("test"));
        return a;
    }
    qint64 Count(const QString& ATable)
    {
        // A table name cannot be bound as a query parameter, so it is joined into the text; pass
        // plain table names only. COUNT(*) gives one row even for an empty table, so the field can
        // be read without checking for a row.
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + ATable);
        q.Open();
        return q.Fields(0).AsInt64();
    }
    // Number 3 is March, and 0 is the opening period that the messages call BO. The result of the
    // search is not checked, so ask only for periods of a year that was created.
    qint32 PeriodId(qint32 AYearId, int ANumber)
    {
        TKrPeriod p;
        Repo.FindPeriodByNumber(AYearId, ANumber, p);
        return p.Id;
    }
    // The amount is text with a decimal point, such as "1234.5", so it reaches Currency without
    // passing through a double.
    static TKrEntry Entry(TKrSide ASide, qint32 AAccountId, const char* AAmount)
    {
        TKrEntry e;
        e.Side = ASide;
        e.AccountId = AAccountId;
        e.Amount = Currency::FromString(QString::fromLatin1(AAmount));
        return e;
    }
    // A new draft of today holding the entries.
    TDocumentDraftInfo DraftWith(const TKrEntries& AEntries)
    {
        const TDocumentDraftInfo info = Definition.BeginNew(Drafts, 0, 0, 0, kskManual);
        TKrDocument d = Definition.Load(Drafts, info);
        d.Entries = AEntries;
        Definition.Store(Drafts, info, d);
        // This info was taken before the store, so its Changed flag and caption still describe the
        // empty draft. Read Drafts.Get(info.Id) for the current ones.
        return info;
    }
    // A buffer document of 100.00 saved by the journal.
    TKrDocument Saved(TKrSourceKind ASource = kskManual)
    {
        TKrDocument d;
        InitKrDocument(d, Company, Year.Id);
        d.PostingDate = EncodeDate(2025, 3, 3);
        d.JournalCode = QStringLiteral("PK");
        d.Description = QStringLiteral("Wpłata od odbiorcy");
        d.Source = ASource;
        // A manual document has source id 0; one from another source gets 5, so that it carries a
        // reference a copy has to drop.
        d.SourceId = ASource == kskManual ? 0 : 5;
        d.Entries = {Entry(ksDebit, Bank.Id, "100"), Entry(ksCredit, Clients.Id, "100")};
        Journal.Save(d, QStringLiteral("anna"));
        return d;
    }
    // Returns the validation lines, or an empty list when the commit went through and the draft is
    // used up. The message has to contain every line of the list. Other exceptions are not caught
    // and fail the test.
    QStringList CommitErrors(int ADraftId)
    {
        try {
            Drafts.Commit(ADraftId);
        } catch (const EDocumentDraftValidation& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Dokument zawiera błędy:"))) << qPrintable(e.Message());
            for (const QString& line : e.Errors)
                EXPECT_TRUE(e.Message().contains(line));
            return e.Errors;
        }
        return {};
    }
};

} // namespace

// Zero for the year, date and journal leaves the choice to the definition: today's year, today's
// date and journal PK, or BO with the first day of the year for an opening balance.
TEST_F(KrDocumentDraftTest, NewDraftTakesTheGeneralOrOpeningJournalTodayAndItsPeriod)
{
    EXPECT_EQ(Count(QStringLiteral("kr_dziennik")), 0);
    const TDocumentDraftInfo info = Definition.BeginNew(Drafts, 0, 0, 0, kskManual);
    // The first new draft also creates the company's ten journals. The count is taken again after
    // the second draft to show that they are not made twice.
    EXPECT_EQ(Count(QStringLiteral("kr_dziennik")), 10);
    EXPECT_EQ(info.DocumentType, QStringLiteral("DOKUMENT_KSIEGOWY"));
    EXPECT_FALSE(info.Changed);
    EXPECT_EQ(info.Caption, QStringLiteral("Dokument księgowy (nowy), zapisy: 0, Wn 0,00"));
    const TKrDocument d = Definition.Load(Drafts, info);
    EXPECT_EQ(d.Id, 0);
    EXPECT_EQ(d.CompanyId, Company);
    EXPECT_EQ(d.YearId, Year.Id);
    EXPECT_EQ(d.JournalCode, QStringLiteral("PK"));
    EXPECT_EQ(d.PostingDate, EncodeDate(2025, 3, 15));
    // Today is 15.03.2025, so the period is number 3 of the year.
    EXPECT_EQ(d.PeriodId, PeriodId(Year.Id, 3));
    EXPECT_EQ(d.State, kdsBuffer);
    EXPECT_EQ(d.Source, kskManual);
    EXPECT_TRUE(d.Entries.isEmpty());
    EXPECT_EQ(d.DocumentDate, 0);
    EXPECT_TRUE(d.Number.isEmpty());

    const TKrDocument opening = Definition.Load(Drafts, Definition.BeginNew(Drafts, 0, 0, 0, kskOpeningBalance));
    EXPECT_EQ(opening.JournalCode, QStringLiteral("BO"));
    EXPECT_EQ(opening.PostingDate, EncodeDate(2025, 1, 1));
    EXPECT_EQ(opening.Source, kskOpeningBalance);
    EXPECT_EQ(Count(QStringLiteral("kr_dziennik")), 10);
    // The arguments served that one draft only.
    EXPECT_EQ(Definition.Load(Drafts, Drafts.BeginNew()).JournalCode, QStringLiteral("PK"));

    // A year that is not there: no draft is left, and the next draft is built without the failed arguments.
    EXPECT_EQ(MessageOf([&] { Definition.BeginNew(Drafts, 999, EncodeDate(2024, 5, 5), 0, kskOpeningBalance); }),
              QStringLiteral("Nie znaleziono roku obrotowego (id 999)."));
    // Three drafts were begun successfully so far: the general one, the opening one and the one
    // without arguments. A fourth row would be a remnant of the refused call.
    EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), 3);
    EXPECT_EQ(Count(QStringLiteral("kr_dokument_rob")), 3);
    // Had the refused call left its arguments behind, this draft would take journal BO or the date
    // 05.05.2024.
    const TKrDocument plain = Definition.Load(Drafts, Drafts.BeginNew());
    EXPECT_EQ(plain.JournalCode, QStringLiteral("PK"));
    EXPECT_EQ(plain.PostingDate, EncodeDate(2025, 3, 15));

    // Another company's year is no year of these documents.
    const qint32 other = Db.AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    // The year id exists and covers today, so only the company it belongs to can be the ground for
    // refusing it.
    const TKrYear otherYear = AddYear(other, 2025);
    EXPECT_EQ(MessageOf([&] { Definition.BeginNew(Drafts, otherYear.Id, 0, 0, kskManual); }),
              Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), otherYear.Id));
}

TEST_F(KrDocumentDraftTest, NewDraftDatesAndPeriods)
{
    // With 2024 beside 2025 the company has two years, so the cases can tell the last year, the
    // year of the date and the year asked for apart.
    const TKrYear y2024 = AddYear(Company, 2024);
    // The journals would otherwise appear only with the first new draft, but the table below needs
    // the id of the closing journal before that.
    Journal.EnsureDefaultJournals(Company, QStringLiteral("test"));
    TKrJournal closing;
    ASSERT_TRUE(Journal.FindJournalByKind(Company, kjkClosing, closing));
    // Zero in YearId, Date or JournalId means not given, and an expected period of 0 means that
    // none was found. The first date carries 0.4 of a day, which is 09:36; the expected value
    // shows that the time is cut off.
    const struct {
        const char* Name;
        qint32 YearId;
        TDateTime Date;
        qint32 JournalId;
        qint32 ExpectedYear;
        TDateTime ExpectedDate;
        qint32 ExpectedPeriod;
    } cases[] = {
        {"a date outside every year: the last year, the date kept, no period", 0, EncodeDate(2030, 5, 5) + 0.4, 0, Year.Id,
         EncodeDate(2030, 5, 5), 0},
        {"today outside the year asked for: its first day", y2024.Id, 0, 0, y2024.Id, EncodeDate(2024, 1, 1), PeriodId(y2024.Id, 1)},
        {"the year of the date", 0, EncodeDate(2024, 7, 20), 0, y2024.Id, EncodeDate(2024, 7, 20), PeriodId(y2024.Id, 7)},
        {"the closing journal: the last day", 0, 0, closing.Id, Year.Id, EncodeDate(2025, 12, 31), PeriodId(Year.Id, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TKrDocument d = Definition.Load(Drafts, Definition.BeginNew(Drafts, c.YearId, c.Date, c.JournalId, kskManual));
        EXPECT_EQ(d.YearId, c.ExpectedYear);
        EXPECT_EQ(d.PostingDate, c.ExpectedDate);
        EXPECT_EQ(d.PeriodId, c.ExpectedPeriod);
    }

    // A company without any year: no year, no date, no period; the journals are still made.
    const qint32 bare = Db.AddCompany(QStringLiteral("Gamma"), QStringLiteral("7740001454"));
    // A definition is bound to one company, so the company without years needs its own definition
    // and its own drafts object.
    TKrDocumentDraftDefinition definition(&Journal, bare);
    TDocumentDrafts drafts(&Db.Connection(), &definition, KrDraftOwner(bare, 7, QStringLiteral("Ewa")));
    const TKrDocument d = definition.Load(drafts, definition.BeginNew(drafts, 0, 0, 0, kskManual));
    EXPECT_EQ(d.YearId, 0);
    EXPECT_EQ(d.PostingDate, 0);
    EXPECT_EQ(d.PeriodId, 0);
    EXPECT_EQ(d.JournalCode, QStringLiteral("PK"));
}

// One draft goes through three refused commits and then a successful one. A refused commit leaves
// the draft in place, which is why the same info can be loaded, stored and committed again.
TEST_F(KrDocumentDraftTest, CommitChecksTheDraftThenWritesOneBufferDocument)
{
    const TDocumentDraftInfo info = DraftWith({Entry(ksDebit, Bank.Id, "100"), Entry(ksCredit, Clients.Id, "50")});
    EXPECT_EQ(CommitErrors(info.Id),
              QStringList({QStringLiteral("Dokument nie bilansuje się: Wn 100,00, Ma 50,00, różnica Wn - Ma 50,00.")}));

    TKrDocument d = Definition.Load(Drafts, info);
    // Debit is 1000 and credit 1 + 2 = 3, so the difference is 997. Entries 1 and 3 both lack an
    // account, but the expected list names only the first of them.
    d.Entries = {Entry(ksDebit, 0, "1000"), Entry(ksCredit, Clients.Id, "1"), Entry(ksCredit, 0, "2")};
    Definition.Store(Drafts, info, d);
    EXPECT_EQ(CommitErrors(info.Id), QStringList({QStringLiteral("Dokument nie bilansuje się: Wn 1 000,00, Ma 3,00, różnica Wn - Ma 997,00."),
                                                  QStringLiteral("Zapis 1: nie wskazano konta.")}));
    d.Entries.clear();
    Definition.Store(Drafts, info, d);
    // Without entries both totals are zero and would balance, so the empty document has an error
    // line of its own, and it is the only one.
    EXPECT_EQ(CommitErrors(info.Id), QStringList({QStringLiteral("Dokument nie ma zapisów - dodaj zapisy Wn i Ma.")}));
    // None of the refused commits may have written a document.
    EXPECT_EQ(Count(QStringLiteral("kr_dokument")), 0);

    // Only the PLN totals are compared here.
    d.Entries = {Entry(ksDebit, Bank.Id, "100"), Entry(ksCredit, Clients.Id, "100")};
    d.Entries[0].CurrencyCode = QStringLiteral("EUR");
    d.Entries[0].CurrencyAmount = Currency::FromInt(23);
    Definition.Store(Drafts, info, d);
    {
        QStringList errors;
        // Validate is called directly on a context, so the check runs without committing and the
        // draft stays open for the steps below. The 23 EUR on one side raises no error because
        // both PLN totals are 100.
        TDocumentDraftContext context(Drafts, Drafts.Get(info.Id));
        Definition.Validate(context, errors);
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));
    }

    // The currency is taken off again, so the document that gets committed holds two plain PLN
    // entries.
    d.Entries[0].CurrencyCode.clear();
    d.Entries[0].CurrencyAmount = Currency();
    d.Description = QStringLiteral("Wpłata");
    Definition.Store(Drafts, info, d);
    const int id = Drafts.Commit(info.Id);
    const TKrDocument saved = Journal.GetDocument(id);
    EXPECT_EQ(saved.State, kdsBuffer);
    EXPECT_EQ(saved.JournalCode, QStringLiteral("PK"));
    // The creator is the name of the draft's owner, as given to KrDraftOwner.
    EXPECT_EQ(saved.CreatedBy, QStringLiteral("Ewa"));
    EXPECT_EQ(saved.DebitTotal(), Currency::FromInt(100));
    EXPECT_EQ(Count(QStringLiteral("kr_dokument")), 1);
    EXPECT_EQ(Count(QStringLiteral("kr_zapis")), 2);
    // A successful commit leaves nothing of the draft behind in any of these tables.
    for (const char* table : {"kr_dokument_rob", "kr_zapis_rob", "dokument_roboczy", "dokument_blokada"})
        EXPECT_EQ(Count(QString::fromLatin1(table)), 0) << table;
}

// A commit writes the document and removes the draft in one transaction, which needs both on the
// same connection. The refusal has to come before the first write, so the counts and the draft are
// checked after it.
TEST_F(KrDocumentDraftTest, DraftsOnAnotherConnectionAreRefusedBeforeAnythingIsWritten)
{
    const QString refused = QStringLiteral("Wersje robocze dokumentów księgowych i repozytorium dziennika muszą używać tego samego połączenia "
                                           "z bazą (jedna transakcja zapisu).");
    const TDocumentDraftInfo info = DraftWith({Entry(ksDebit, Bank.Id, "100"), Entry(ksCredit, Clients.Id, "100")});
    const std::unique_ptr<TDbConnection> second = Db.OpenConnection();
    // Definition and owner are the same as in Drafts; only the connection differs, so it alone can
    // cause the refusal.
    TDocumentDrafts elsewhere(second.get(), &Definition, KrDraftOwner(Company, 7, QStringLiteral("Ewa")));
    EXPECT_EQ(MessageOf([&] { elsewhere.Commit(info.Id); }), refused);
    EXPECT_EQ(Count(QStringLiteral("kr_dokument")), 0);
    // The refused commit has neither removed the draft nor changed its id.
    EXPECT_EQ(Drafts.Get(info.Id).Id, info.Id);
    EXPECT_EQ(MessageOf([&] { Definition.BeginNew(elsewhere, 0, 0, 0, kskManual); }), refused);
    EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), 1);

    // Drafts of another definition never reach this one's arguments.
    TKrDocumentDraftDefinition another(&Journal, Company);
    // Journal and company match, but Drafts was built with Definition and not with this object.
    // Only the presence of a message is required here, not its wording.
    EXPECT_FALSE(MessageOf([&] { another.BeginNew(Drafts, 0, 0, 0, kskManual); }).isEmpty());
    EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), 1);

    // The draft is whole: saved through its own connection.
    EXPECT_GT(Drafts.Commit(info.Id), 0);
}

// An edit draft remembers the version of the document it was begun from. When the stored version
// has moved on, the commit throws EDocumentDraftConflict, overwrites nothing and keeps the draft.
TEST_F(KrDocumentDraftTest, ChangedMeanwhileKeepsTheDraft)
{
    const TKrDocument d = Saved();
    const TDocumentDraftInfo info = Drafts.BeginEdit(d.Id);
    EXPECT_EQ(info.Caption, QStringLiteral("Dokument księgowy PK/1/2025, Wpłata od odbiorcy, zapisy: 2, Wn 100,00"));
    TKrDocument unnumbered = Definition.Load(Drafts, info);
    // A number of blanks counts as no number, so the caption falls back to "w buforze" and not to
    // "nowy", since the document exists already. The description is trimmed in the caption.
    unnumbered.Number = QStringLiteral("  ");
    unnumbered.Description = QStringLiteral("  Wpłata  ");
    Definition.Store(Drafts, info, unnumbered);
    EXPECT_EQ(Drafts.Get(info.Id).Caption, QStringLiteral("Dokument księgowy (w buforze), Wpłata, zapisy: 2, Wn 100,00"));
    // Raises the stored version by direct SQL, which is how a save by another user looks to the
    // draft.
    Db.Connection().ExecSQL(Format(QStringLiteral("UPDATE kr_dokument SET wersja = wersja + 1 WHERE id = %d"), d.Id));
    try {
        Drafts.Commit(info.Id);
        // Reached only if the commit did not throw; without it a missing conflict would pass
        // unnoticed.
        ADD_FAILURE() << "no conflict";
    } catch (const EDocumentDraftConflict& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Dokument "))) << qPrintable(e.Message());
        EXPECT_TRUE(e.Message().contains(QStringLiteral("zmienił w międzyczasie inny użytkownik")));
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(". Wersja robocza została zachowana."))) << qPrintable(e.Message());
    }
    EXPECT_EQ(Drafts.Get(info.Id).DocumentId, d.Id);
    EXPECT_EQ(Count(QStringLiteral("kr_zapis_rob")), 2);
    // Exactly one above the version first saved: the SQL update raised it and the refused commit
    // did not.
    EXPECT_EQ(Journal.GetDocument(d.Id).Version, d.Version + 1);
}

TEST_F(KrDocumentDraftTest, DocumentFromASourceCountsAsEditedOnlyWhenItsPostingsChange)
{
    // Runs one complete edit: begin, load, change, store, commit. It returns the document read
    // again from the journal, so the Edited flag checked later is the stored one. Committing an
    // edit has to give back the id of the same document.
    auto edit = [&](qint32 AId, const std::function<void(TKrDocument&)>& AChange) {
        const TDocumentDraftInfo info = Drafts.BeginEdit(AId);
        TKrDocument d = Definition.Load(Drafts, info);
        EXPECT_EQ(d.Id, AId);
        AChange(d);
        Definition.Store(Drafts, info, d);
        EXPECT_EQ(Drafts.Commit(info.Id), AId);
        return Journal.GetDocument(AId);
    };
    const TKrDocument invoice = Saved(kskSalesInvoice);
    TKrDocument after = edit(invoice.Id, [](TKrDocument& d) {
        d.Entries[0].Description = QStringLiteral("Inny opis");
        d.Description = QStringLiteral("Inny nagłówek");
        d.Entries[1].CurrencyCode = QString(); // as stored
    });
    EXPECT_FALSE(after.Edited);
    EXPECT_EQ(after.Entries.at(0).Description, QStringLiteral("Inny opis"));
    after = edit(invoice.Id, [](TKrDocument& d) {
        // Both sides change together; with only one at 120 the document would not balance and the
        // commit would be refused.
        d.Entries[0].Amount = Currency::FromInt(120);
        d.Entries[1].Amount = Currency::FromInt(120);
    });
    EXPECT_TRUE(after.Edited);
    EXPECT_EQ(after.Source, kskSalesInvoice);

    const TKrDocument manual = Saved();
    // The amounts change here too, but a manual document has no source to depart from, so it is
    // not marked as edited.
    after = edit(manual.Id, [](TKrDocument& d) {
        d.Entries[0].Amount = Currency::FromInt(7);
        d.Entries[1].Amount = Currency::FromInt(7);
    });
    EXPECT_FALSE(after.Edited);

    TKrEntries stored{Entry(ksDebit, 1, "10")};
    // Each row changes one entry and says whether that counts as a change of postings.
    // Description, Lp and rate date do not count, nor does the letter case of the currency. Rates
    // are compared with a tolerance of 5e-9: from 4.2 a step of 4e-9 is still equal, one of 6e-9
    // is not.
    const struct {
        const char* Name;
        std::function<void(TKrEntry&)> Change;
        bool Differs;
    } cases[] = {
        {"description", [](TKrEntry& e) { e.Description = QStringLiteral("x"); e.Lp = 9; e.RateDate = 45000; }, false},
        {"currency letter case", [](TKrEntry& e) { e.CurrencyCode = QStringLiteral("eur"); }, false},
        {"rate within 5e-9", [](TKrEntry& e) { e.Rate = 4.2 + 4e-9; }, false},
        {"rate", [](TKrEntry& e) { e.Rate = 4.2 + 6e-9; }, true},
        {"account", [](TKrEntry& e) { e.AccountId = 2; }, true},
        {"side", [](TKrEntry& e) { e.Side = ksCredit; }, true},
        {"currency", [](TKrEntry& e) { e.CurrencyCode = QStringLiteral("USD"); }, true},
        {"currency amount", [](TKrEntry& e) { e.CurrencyAmount = Currency::FromInt(1); }, true},
        {"settlement", [](TKrEntry& e) { e.SettlementId = 3; }, true},
        {"project", [](TKrEntry& e) { e.ProjectId = 3; }, true},
    };
    // Set before the loop runs the changes, so that "eur" is compared with EUR and the shifted
    // rates with 4.2.
    stored[0].CurrencyCode = QStringLiteral("EUR");
    stored[0].Rate = 4.2;
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the changes from adding up.
        TKrEntries draft = stored;
        c.Change(draft[0]);
        EXPECT_EQ(KrEntriesDiffer(stored, draft), c.Differs) << c.Name;
    }
    // A list that lost its entries differs as well.
    EXPECT_TRUE(KrEntriesDiffer(stored, TKrEntries()));
}

TEST_F(KrDocumentDraftTest, CopyOfAnApprovedDocumentIsANewBufferDocument)
{
    TKrDocument source = Saved(kskSalesInvoice);
    // There is no WHERE, so every entry gets settlement 41; the fresh database holds only this one
    // document. Without a value other than zero the copy's cleared settlement would prove nothing.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_zapis SET id_kr_rozrachunek = 41"));
    Journal.Approve(source.Id, QStringLiteral("szef"));
    // The SQL and the approval changed the stored rows and not this struct, so it is read again
    // before the comparisons.
    source = Journal.GetDocument(source.Id);
    ASSERT_TRUE(source.IsApproved());
    ASSERT_EQ(source.Entries.at(0).SettlementId, 41);

    const TDocumentDraftInfo info = Drafts.BeginCopy(source.Id);
    EXPECT_TRUE(info.IsNew());
    EXPECT_EQ(info.Caption, QStringLiteral("Dokument księgowy (nowy), Wpłata od odbiorcy, zapisy: 2, Wn 100,00"));
    // A copy starts as an unsaved manual document: id, numbers, approval, creator, source and
    // version are reset, while journal, posting date and description are kept.
    const TKrDocument copy = Definition.Load(Drafts, info);
    EXPECT_EQ(copy.Id, 0);
    EXPECT_EQ(copy.NumberInJournal, 0);
    EXPECT_TRUE(copy.Number.isEmpty());
    EXPECT_EQ(copy.JournalLp, 0);
    EXPECT_EQ(copy.State, kdsBuffer);
    EXPECT_TRUE(copy.ApprovedBy.isEmpty());
    EXPECT_EQ(copy.ApprovedAt, 0);
    EXPECT_TRUE(copy.CreatedBy.isEmpty());
    EXPECT_EQ(copy.Source, kskManual);
    EXPECT_EQ(copy.SourceId, 0);
    EXPECT_TRUE(copy.SourceHash.isEmpty());
    EXPECT_EQ(copy.Version, 0);
    EXPECT_EQ(copy.JournalId, source.JournalId);
    EXPECT_EQ(copy.PostingDate, source.PostingDate);
    EXPECT_EQ(copy.Description, source.Description);
    ASSERT_EQ(copy.Entries.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // The settlement belongs to the original entry and is dropped; account and amount are
        // carried over.
        EXPECT_EQ(copy.Entries.at(i).SettlementId, 0);
        EXPECT_EQ(copy.Entries.at(i).AccountId, source.Entries.at(i).AccountId);
        EXPECT_EQ(copy.Entries.at(i).Amount, source.Entries.at(i).Amount);
    }
    // The copy is committed under a new id and stays in the buffer, and the original stays
    // approved.
    const int id = Drafts.Commit(info.Id);
    EXPECT_NE(id, source.Id);
    EXPECT_FALSE(Journal.GetDocument(id).IsApproved());
    EXPECT_TRUE(Journal.GetDocument(source.Id).IsApproved());
}

// The steps build on each other: first the documents are checked in an open year, then the March
// period is closed, then period BO and at last the whole year. Moving a closing step up would
// change the reasons and warnings expected before it.
TEST_F(KrDocumentDraftTest, WhatStandsInTheWayOfEditingAndOfResuming)
{
    const TKrDocument buffer = Saved();
    TKrDocument approved = Saved();
    Journal.Approve(approved.Id, QStringLiteral("szef"));
    approved = Journal.GetDocument(approved.Id);
    // Preset to a text so the next check shows that CanEdit clears the reason when editing is
    // allowed.
    QString reason = QStringLiteral("x");
    EXPECT_TRUE(Definition.CanEdit(Db.Connection(), buffer.Id, reason));
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_FALSE(Definition.CanEdit(Db.Connection(), 999, reason));
    EXPECT_EQ(reason, QStringLiteral("Nie znaleziono dokumentu księgowego (id 999)."));
    const QString permanent = Format(
        QStringLiteral("Dokument %s jest zatwierdzony (pozycja dziennika %d) - zapis jest trwały, błąd poprawia się stornem."), approved.Number,
        approved.JournalLp);
    // What CanEdit reports as a reason reaches the caller of BeginEdit as an exception message.
    EXPECT_EQ(MessageOf([&] { Drafts.BeginEdit(approved.Id); }), permanent);

    // Resuming: the period closed, one account inactive, one of another year, one entry without account.
    const TKrYear y2024 = AddYear(Company, 2024);
    const TKrAccount old = AddAccount(y2024.Id, QStringLiteral("202"));
    // The draft is stored while period and accounts are still in order, and balances: 100 = 60 +
    // 40 + 0. Entry 3 uses an account of 2024 in a 2025 document. Entry 4 has no account and
    // brings no warning on resuming.
    const TDocumentDraftInfo info = DraftWith(
        {Entry(ksDebit, Bank.Id, "100"), Entry(ksCredit, Clients.Id, "60"), Entry(ksCredit, old.Id, "40"), Entry(ksCredit, 0, "0")});
    // Changed through a copy, so the fixture's own Clients still reads as active; only the stored
    // account is switched off.
    TKrAccount inactive = Clients;
    inactive.Active = false;
    Repo.SaveAccount(inactive, QStringLiteral("test"));
    Repo.SetPeriodClosed(PeriodId(Year.Id, 3), true, QStringLiteral("szef"));
    QStringList warnings;
    Drafts.RestoreWarnings(info.Id, warnings);
    EXPECT_EQ(warnings, QStringList({QStringLiteral("Okres 03/2025 jest zamknięty - zmień datę księgowania (15.03.2025) przed zapisem."),
                                     QStringLiteral("Zapis 2: konto 201 jest nieaktywne."),
                                     QStringLiteral("Zapis 3: konta nie ma już w planie kont roku 2025 - wskaż inne konto.")}));

    // A closed year refuses edits and warns before resuming; the opening journal looks at period BO.
    Repo.SetPeriodClosed(PeriodId(Year.Id, 0), true, QStringLiteral("szef"));
    // Begun after period BO was closed, which does not stop a new draft; the closed period shows
    // up only as a warning when the draft is resumed.
    const TDocumentDraftInfo opening = Definition.BeginNew(Drafts, 0, 0, 0, kskOpeningBalance);
    Repo.SetYearState(Year.Id, kysClosed, QStringLiteral("szef"));
    EXPECT_FALSE(Definition.CanEdit(Db.Connection(), buffer.Id, reason));
    EXPECT_EQ(reason, QStringLiteral("Rok obrotowy 2025 jest zamknięty - zmiany nie są możliwe."));
    // Emptied so that the comparison sees only the lines of the next call.
    warnings.clear();
    Drafts.RestoreWarnings(opening.Id, warnings);
    EXPECT_EQ(warnings, QStringList({QStringLiteral("Rok obrotowy 2025 jest zamknięty - dokumentu nie da się zapisać."),
                                     QStringLiteral("Okres BO jest zamknięty - zmień datę księgowania (01.01.2025) przed zapisem.")}));

    // A draft whose year is not there.
    const qint32 bare = Db.AddCompany(QStringLiteral("Gamma"), QStringLiteral("7740001454"));
    TKrDocumentDraftDefinition definition(&Journal, bare);
    TDocumentDrafts drafts(&Db.Connection(), &definition, KrDraftOwner(bare, 7, QStringLiteral("Ewa")));
    // The company has no year, so the draft is made with year 0 and resuming it can only ask for a
    // date in an existing year.
    const TDocumentDraftInfo yearless = definition.BeginNew(drafts, 0, 0, 0, kskManual);
    warnings.clear();
    drafts.RestoreWarnings(yearless.Id, warnings);
    EXPECT_EQ(warnings, QStringList({QStringLiteral("Rok obrotowy dokumentu nie istnieje - wskaż datę księgowania w istniejącym roku.")}));
}

TEST_F(KrDocumentDraftTest, OnlyTheOwnerStoresAndAStoreMarksTheDraftChanged)
{
    EXPECT_EQ(MessageOf([&] { TKrDocumentDraftDefinition(nullptr, Company); }),
              QStringLiteral("Edycja dokumentów księgowych wymaga repozytorium dziennika."));

    const TDocumentDraftInfo info = DraftWith({Entry(ksDebit, Bank.Id, "1234.5"), Entry(ksCredit, Clients.Id, "1234.5")});
    // Read again because the info from DraftWith predates its store and would still show an
    // unchanged, empty draft.
    const TDocumentDraftInfo stored = Drafts.Get(info.Id);
    EXPECT_TRUE(stored.Changed);
    EXPECT_EQ(stored.Caption, QStringLiteral("Dokument księgowy (nowy), zapisy: 2, Wn 1 234,50"));

    // Same connection, definition and company, but user 8 instead of 7, so the refusal rests on
    // the owner alone.
    TDocumentDrafts someoneElse(&Db.Connection(), &Definition, KrDraftOwner(Company, 8, QStringLiteral("Jan")));
    // Another user can load the draft; it is the store that is refused.
    TKrDocument d = Definition.Load(someoneElse, info);
    d.Entries.clear();
    EXPECT_EQ(MessageOf([&] { Definition.Store(someoneElse, info, d); }),
              QStringLiteral("Wersja robocza należy do użytkownika Ewa - zmienić ją może tylko on. Administrator może ją przejąć."));
    // Both entries are still stored, although the other user's copy was emptied before the
    // attempt.
    EXPECT_EQ(Definition.Load(Drafts, info).Entries.size(), 2);
}
