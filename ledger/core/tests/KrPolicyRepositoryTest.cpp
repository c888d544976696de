/*
 * Exercises the life of a year's accounting policy document against a real database. A draft is
 * filled from templates, its options and section texts are edited under version counters, adoption
 * freezes it, and the next draft starts from the adopted one, also across fiscal years. The
 * fixture gives each test one company, the year 2025, a fixed clock and the program data that the
 * templates print. Refusals are compared by their full message and often followed by a raw row
 * count, which shows that nothing was written. The last test works without the fixture, on a file
 * database that has no policy tables yet.
 */
#include "KrTestSupport.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "ledger/core/uKrPolicyRepository.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

namespace {

class KrPolicyRepositoryTest : public KrDatabaseTest {
protected:
    // Works through the fixture's Repo, so companies, years, persons and the clock set there are
    // the ones the policy code sees.
    TKrPolicyRepository Policies{&Repo};
    qint32 FirmId = 0;
    TKrYear Year;
    TKrPolicySystemInfo System;

    // The policy tables are created before the company and the year are added. TearDown takes the
    // module registration back, so it does not carry over into the next test.
    void SetUp() override
    {
        RegisterKrPolicyModule();
        Policies.CreateSchema();
        // A fixed day inside the fiscal year keeps the texts that depend on today repeatable; the
        // board test relies on 15.06.2025 as its reference day.
        Repo.SetClock([] { return EncodeDateTime(2025, 6, 15, 10, 30, 0, 0); });
        FirmId = AddBooksCompany();
        Year = AddYear(FirmId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        System = BuildKrPolicySystemInfo(QStringLiteral("Verbil"), Policies.DatabaseCaption());
        System.ProgramVersion = QStringLiteral("1.0.0.0");
    }
    void TearDown() override { UnregisterKrPolicyModule(); }

    // One date serves as both the adoption day and the valid-from day. The empty default note
    // suits a first version only, since a version with a predecessor is refused without one.
    TKrPolicyAdoption Adoption(TDateTime AValidFrom, const QString& ANote = {})
    {
        TKrPolicyAdoption a;
        a.AdoptedAt = AValidFrom;
        a.ValidFrom = AValidFrom;
        a.Basis = QStringLiteral("Zarządzenie nr 1/2025");
        a.AdoptedBy = QStringLiteral("Jan Nowak");
        a.ChangeNote = ANote;
        return a;
    }

    TKrPolicyVersion AdoptedDraft(qint32 AYearId, TDateTime AValidFrom, const QString& ANote = {})
    {
        TKrPolicyVersion v = Policies.CreateDraft(AYearId, System, QStringLiteral("anna"));
        Policies.Adopt(v, Adoption(AValidFrom, ANote), QStringLiteral("anna"));
        return v;
    }

    // Reads the row again instead of trusting the object a call has changed. A section without a
    // row comes back as a default text, so a test sees empty content instead of a crash.
    TKrPolicyText StoredText(qint32 AVersionId, TKrPolicySection ASection)
    {
        const TKrPolicyTexts texts = Policies.GetTexts(AVersionId);
        const int i = TKrPolicyTextArrayHelper::IndexOfSection(texts, ASection);
        return i < 0 ? TKrPolicyText() : texts.at(i);
    }

    // ATo of 0 means that the person still holds the role; another value is the last day on which
    // they count.
    TKrPerson AddPerson(const QString& ALast, TKrPersonRole ARole, TDateTime ATo = 0)
    {
        TKrPerson p;
        p.CompanyId = FirmId;
        p.FirstName = QStringLiteral("Anna");
        p.LastName = ALast;
        p.Role = ARole;
        p.DateTo = ATo;
        Repo.SavePerson(p, QStringLiteral("test"));
        return p;
    }
};

} // namespace

TEST_F(KrPolicyRepositoryTest, FirstDraftHasAllTemplateTextsAndOneDraftPerYear)
{
    const TKrPolicyVersion v = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    // Number counts the documents of the year, while Version is the change counter of this one
    // row, used to detect concurrent edits.
    EXPECT_EQ(v.Number, 1);
    EXPECT_EQ(v.Version, 1);
    EXPECT_TRUE(v.IsDraft());
    EXPECT_EQ(v.CreatedBy, QStringLiteral("anna"));
    // 25 rows marked as not custom and 25 rows in total together prove that no section starts as
    // the user's own text.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokumentacja_sekcja WHERE wlasny = 0")), 25);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokumentacja_sekcja")), 25);

    TKrPolicyVersion stored;
    ASSERT_TRUE(Policies.FindCurrent(Year.Id, stored));
    EXPECT_EQ(stored.Id, v.Id);
    EXPECT_EQ(stored.Options.StockMethod, kpmFifo);
    EXPECT_EQ(stored.Options.Materiality, Currency::FromInt(1000));
    EXPECT_EQ(stored.Options.SystemStartDate, Year.DateFrom);
    const TKrPolicyTexts texts = Policies.GetTexts(v.Id);
    ASSERT_EQ(texts.size(), 25);
    // Texts come in the order of the section enumeration, which is why other tests can use a
    // section's value as an index into a full list.
    EXPECT_EQ(texts.at(20).Section, kpsSystem);
    EXPECT_TRUE(texts.at(20).Text.contains(QStringLiteral("Verbil, wersja 1.0.0.0")));
    EXPECT_TRUE(texts.at(20).Text.contains(QStringLiteral("SQLite (baza lokalna)")));
    // The stored texts must equal a list put together now from the same options and program data.
    EXPECT_EQ(texts, Policies.FullTexts(v, System));

    EXPECT_EQ(MessageOf([&] { Policies.CreateDraft(Year.Id, System, QStringLiteral("piotr")); }),
              QString::fromUtf8("Rok obrotowy 2025 ma już wersję roboczą dokumentacji (wersja 1) - zmień ją albo usuń."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokumentacja")), 1);

    // A deleted draft gives its number to the next one.
    Policies.DeleteDraft(v.Id);
    // Deleting a draft removes its section rows too, so none are left behind without a document.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokumentacja_sekcja")), 0);
    EXPECT_EQ(Policies.CreateDraft(Year.Id, System, QStringLiteral("anna")).Number, 1);
}

TEST_F(KrPolicyRepositoryTest, AdoptionRefusesBlankSectionsAndWritesNothing)
{
    TKrPolicyVersion v = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    // Plain SQL is needed because SaveText refuses blank texts. It also leaves the version
    // counters alone, so v stays current and only the blank sections can stop the adoption.
    TDbQuery blank(Db.Connection(), QStringLiteral("UPDATE kr_dokumentacja_sekcja SET tresc = NULL WHERE sekcja IN ('ROK_OBROTOWY', 'ZAPASY')"));
    blank.ExecSQL();
    // The message names both blank sections with their numbers, so the user can fill them in one
    // go.
    EXPECT_EQ(MessageOf([&] { Policies.Adopt(v, Adoption(EncodeDate(2025, 1, 1)), QStringLiteral("anna")); }),
              QString::fromUtf8("Przed przyjęciem uzupełnij puste sekcje dokumentacji: 2.1 Rok obrotowy, 3.3 Zapasy."));
    // The row still has version 1 and nobody as its modifier, so the refused adoption changed
    // nothing.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokumentacja WHERE stan = 1 AND wersja = 1 AND zmienil IS NULL")), 1);

    // Restoring the templates fills them again; then the adoption goes through once.
    for (TKrPolicySection s : {kpsFiscalYear, kpsStock}) {
        TKrPolicyText t = StoredText(v.Id, s);
        Policies.RestoreTemplate(t, System, QStringLiteral("anna"));
        // Restoring updates the existing row, so its version goes from 1 to 2.
        EXPECT_EQ(t.Version, 2);
        EXPECT_FALSE(t.Text.isEmpty());
    }
    TKrPolicyAdoption a = Adoption(EncodeDate(2025, 1, 1));
    a.Basis = QStringLiteral("  Zarządzenie nr 1/2025  ");
    // Adopt updates v in place: the state, the trimmed basis, the modifier and the version, which
    // goes from 1 to 2. The caller can go on with the same object.
    Policies.Adopt(v, a, QStringLiteral("piotr"));
    EXPECT_TRUE(v.IsAdopted());
    EXPECT_EQ(v.Version, 2);
    EXPECT_EQ(v.Basis, QString::fromUtf8("Zarządzenie nr 1/2025"));
    EXPECT_EQ(v.ValidFrom, EncodeDate(2025, 1, 1));
    EXPECT_EQ(v.ModifiedBy, QStringLiteral("piotr"));

    // An adopted version never changes.
    const QString adopted = QString::fromUtf8("Wersja 1 dokumentacji została przyjęta i nie może być zmieniana - utwórz nową wersję.");
    // The text is read afresh and v is current, so the refusals below come from the adopted state
    // and not from a stale version.
    TKrPolicyText t = StoredText(v.Id, kpsBasis);
    t.Text = QStringLiteral("Nowa treść");
    EXPECT_EQ(MessageOf([&] { Policies.SaveText(t, System, QStringLiteral("anna")); }), adopted);
    EXPECT_EQ(MessageOf([&] { Policies.Adopt(v, a, QStringLiteral("anna")); }), adopted);
    EXPECT_EQ(MessageOf([&] { Policies.DeleteDraft(v.Id); }), adopted);
    EXPECT_EQ(MessageOf([&] { Policies.SaveOptions(v, System, QStringLiteral("anna")); }), adopted);
}

TEST_F(KrPolicyRepositoryTest, TextsAreCustomOnlyWhenTheyDifferFromTheTemplate)
{
    const TKrPolicyVersion v = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    TKrPolicyText t = StoredText(v.Id, kpsStock);
    const QString templ = t.Text;
    // Trailing blanks and bare line feeds are not a real difference: after normalising, the text
    // equals the template, so it is not marked custom. The save still counts as a change and lifts
    // the version to 2.
    t.Text = templ + QStringLiteral("   \n\n");
    t.Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Policies.SaveText(t, System, QStringLiteral("piotr"));
    EXPECT_FALSE(t.Custom);
    EXPECT_EQ(t.Text, templ);
    EXPECT_EQ(t.Version, 2);
    EXPECT_EQ(t.ModifiedBy, QStringLiteral("piotr"));

    // Keeps the row as it was at version 2, to play a second user who saves after the next change.
    TKrPolicyText late = t;
    t.Text = QStringLiteral("Zapasy wycenia się według cen zakupu.  \nDruga linia");
    Policies.SaveText(t, System, QStringLiteral("piotr"));
    EXPECT_TRUE(t.Custom);
    // The blanks at the line end are dropped and the line feed is stored as a CR LF pair.
    EXPECT_EQ(StoredText(v.Id, kpsStock).Text, QStringLiteral("Zapasy wycenia się według cen zakupu.\r\nDruga linia"));
    EXPECT_TRUE(StoredText(v.Id, kpsStock).Custom);

    late.Text = QStringLiteral("Spóźniona zmiana");
    // The late copy carries version 2 while the row is at 3, so it may not overwrite the newer
    // text.
    EXPECT_EQ(MessageOf([&] { Policies.SaveText(late, System, QStringLiteral("ewa")); }),
              QString::fromUtf8("Sekcję „3.3 Zapasy” zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."));
    // This copy is stale as well, but the blank text is reported first.
    late.Text = QStringLiteral(" \r\n \t ");
    EXPECT_EQ(MessageOf([&] { Policies.SaveText(late, System, QStringLiteral("ewa")); }),
              QString::fromUtf8("Sekcja „3.3 Zapasy” nie może być pusta - wpisz treść albo przywróć wzór."));
    // Without an Id the text counts as new. The section already has a row, so the save is refused
    // as one that another user made first.
    TKrPolicyText fresh;
    fresh.VersionId = v.Id;
    fresh.Section = kpsStock;
    fresh.Text = QStringLiteral("Inna treść");
    EXPECT_EQ(MessageOf([&] { Policies.SaveText(fresh, System, QStringLiteral("ewa")); }),
              QString::fromUtf8("Sekcję „3.3 Zapasy” zapisał w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."));
    TKrPolicyText foreign = t;
    foreign.VersionId = v.Id;
    foreign.Id = t.Id + 1000;
    EXPECT_EQ(MessageOf([&] { Policies.SaveText(foreign, System, QStringLiteral("ewa")); }),
              Format(QStringLiteral("Nie znaleziono sekcji dokumentacji (id %d)."), foreign.Id));
    // Version 1 came with the draft, 2 with the template save and 3 with the own text; the four
    // refused saves added nothing.
    EXPECT_EQ(StoredText(v.Id, kpsStock).Version, 3);

    // A section without a row gets the template back as a new row; a full text list never writes.
    TDbQuery drop(Db.Connection(), QStringLiteral("DELETE FROM kr_dokumentacja_sekcja WHERE sekcja = 'DOSTEP'"));
    drop.ExecSQL();
    const TKrPolicyTexts full = Policies.FullTexts(v, System);
    ASSERT_EQ(full.size(), 25);
    TKrPolicyText missing = full.at(static_cast<int>(kpsAccess));
    // The missing section is filled in from the template with Id 0, which marks it as not stored,
    // and the table keeps its 24 rows.
    EXPECT_EQ(missing.Id, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokumentacja_sekcja")), 24);
    // Here the restore has to insert instead of update, so the text receives an Id and starts at
    // version 1.
    Policies.RestoreTemplate(missing, System, QStringLiteral("ewa"));
    EXPECT_GT(missing.Id, 0);
    EXPECT_EQ(missing.Version, 1);
    EXPECT_EQ(StoredText(v.Id, kpsAccess).Text, full.at(static_cast<int>(kpsAccess)).Text);
}

TEST_F(KrPolicyRepositoryTest, SaveOptionsRefreshesOnlyTemplateTexts)
{
    TKrPolicyVersion v = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    TKrPolicyText own = StoredText(v.Id, kpsSubsidiary);
    own.Text = QStringLiteral("Własny opis ksiąg pomocniczych.");
    Policies.SaveText(own, System, QStringLiteral("anna"));
    TDbQuery drop(Db.Connection(), QStringLiteral("DELETE FROM kr_dokumentacja_sekcja WHERE sekcja = 'ARCHIWUM'"));
    drop.ExecSQL();

    // The same options: only the missing section is written, the version still moves on.
    EXPECT_EQ(Policies.SaveOptions(v, System, QStringLiteral("anna")), 1);
    EXPECT_EQ(v.Version, 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokumentacja_sekcja")), 25);

    const TKrPolicyTexts before = Policies.GetTexts(v.Id);
    // A copy at version 2, which the next save makes stale.
    TKrPolicyVersion late = v;
    v.Options.StockMethod = kpmExpensed;
    v.Options.Materiality = Currency::FromString(QStringLiteral("2500.00"));
    // Stock, materiality and accruals change; the subsidiary ledgers are the user's own text.
    EXPECT_EQ(Policies.SaveOptions(v, System, QStringLiteral("piotr")), 3);
    EXPECT_EQ(v.Options.StockMethod, kpmExpensed);
    EXPECT_EQ(v.Version, 3);
    const TKrPolicyTexts after = Policies.GetTexts(v.Id);
    TKrPolicySections changed;
    // Comparing by index works because both lists hold the same 25 sections in the same order.
    for (int i = 0; i < after.size(); ++i)
        if (after.at(i).Text != before.at(i).Text)
            changed.append(after.at(i).Section);
    EXPECT_EQ(changed, TKrPolicySections({kpsMateriality, kpsStock, kpsAccruals}));
    EXPECT_EQ(StoredText(v.Id, kpsSubsidiary).Text, QStringLiteral("Własny opis ksiąg pomocniczych."));

    // The row is at version 3 and this copy at 2, so neither saving the options nor adopting may
    // go through with it.
    late.Options.Depreciation = kpdUsefulLife;
    const QString conflict =
        QString::fromUtf8("Wersję dokumentacji zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");
    EXPECT_EQ(MessageOf([&] { Policies.SaveOptions(late, System, QStringLiteral("ewa")); }), conflict);
    EXPECT_EQ(MessageOf([&] { Policies.Adopt(late, Adoption(EncodeDate(2025, 1, 1)), QStringLiteral("ewa")); }), conflict);
    v.Options.SystemStartDate = EncodeDate(1999, 12, 31);
    EXPECT_EQ(MessageOf([&] { Policies.SaveOptions(v, System, QStringLiteral("ewa")); }),
              QString::fromUtf8("Data rozpoczęcia eksploatacji programu jest niepoprawna."));
    // Version 3 with the earlier depreciation setting shows that neither the late change nor the
    // wrong date reached the table.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_dokumentacja WHERE wersja = 3 AND stawki_amortyzacji = 1")), 1);
}

TEST_F(KrPolicyRepositoryTest, NewDraftsCarryTheAdoptedOptionsAndOwnTexts)
{
    TKrPolicyVersion first = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    first.Options.FxOutflow = kfoAverage;
    Policies.SaveOptions(first, System, QStringLiteral("anna"));
    TKrPolicyText own = StoredText(first.Id, kpsArchive);
    own.Text = QStringLiteral("Archiwum prowadzi biuro.");
    Policies.SaveText(own, System, QStringLiteral("anna"));
    // first was brought up to date by SaveOptions, and the section saved since then does not make
    // it stale, so it can be adopted without reading it again.
    Policies.Adopt(first, Adoption(EncodeDate(2025, 1, 1)), QStringLiteral("anna"));

    TKrPolicyVersion second = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    EXPECT_EQ(second.Number, 2);
    EXPECT_EQ(second.Options.FxOutflow, kfoAverage);
    EXPECT_EQ(StoredText(second.Id, kpsArchive).Text, QStringLiteral("Archiwum prowadzi biuro."));
    EXPECT_TRUE(StoredText(second.Id, kpsArchive).Custom);
    // A fresh draft repeats the adopted options and own texts, so nothing differs from its
    // predecessor. The first version has no predecessor and reports no changes either.
    EXPECT_TRUE(Policies.ChangedSections(second).isEmpty());
    EXPECT_TRUE(Policies.ChangedSections(first).isEmpty());

    TKrPolicyText changed = StoredText(second.Id, kpsChart);
    changed.Text += QStringLiteral(" Zmiana.");
    Policies.SaveText(changed, System, QStringLiteral("anna"));
    EXPECT_EQ(Policies.ChangedSections(second), TKrPolicySections({kpsChart}));

    // Against a previous version a change note is needed and the valid-from day may not go back.
    EXPECT_EQ(MessageOf([&] { Policies.Adopt(second, Adoption(EncodeDate(2025, 3, 1)), QStringLiteral("anna")); }),
              QString::fromUtf8("Podaj opis zmian względem poprzedniej wersji dokumentacji."));
    TKrPolicyVersion third = second;
    Policies.Adopt(second, Adoption(EncodeDate(2025, 3, 1), QStringLiteral("Plan kont")), QStringLiteral("anna"));
    third = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    EXPECT_EQ(third.Number, 3);
    // 28 February is one day before the valid-from day of version 2. The same day, 1 March, is
    // accepted right after, so the limit itself is allowed.
    EXPECT_EQ(MessageOf([&] { Policies.Adopt(third, Adoption(EncodeDate(2025, 2, 28), QStringLiteral("x")), QStringLiteral("anna")); }),
              QString::fromUtf8("Data „obowiązuje od” nie może być wcześniejsza niż w poprzedniej wersji dokumentacji (01.03.2025)."));
    Policies.Adopt(third, Adoption(EncodeDate(2025, 3, 1), QStringLiteral("x")), QStringLiteral("anna"));

    const TKrPolicyHistoryItems history = Policies.History(Year.Id);
    ASSERT_EQ(history.size(), 3);
    // The middle entry is version 2, whose only change was the chart of accounts. Version 3 was
    // adopted just as it was copied.
    EXPECT_EQ(history.at(1).Changed, TKrPolicySections({kpsChart}));
    EXPECT_TRUE(history.at(2).Changed.isEmpty());

    // The next year starts from the latest adopted version of this one, and its earlier valid-from is allowed.
    const TKrYear next = AddYear(FirmId, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    TKrPolicyVersion nextDraft = Policies.CreateDraft(next.Id, System, QStringLiteral("anna"));
    // Numbers start again at 1 in each year, although the content comes from version 3 of the year
    // before.
    EXPECT_EQ(nextDraft.Number, 1);
    EXPECT_EQ(nextDraft.Options.FxOutflow, kfoAverage);
    EXPECT_TRUE(StoredText(nextDraft.Id, kpsArchive).Custom);
    TKrPolicyVersion previous;
    ASSERT_TRUE(Policies.PreviousVersion(nextDraft, previous));
    EXPECT_EQ(previous.Id, third.Id);
    // The fiscal-year template names the new year; the own chart text came over unchanged.
    EXPECT_EQ(Policies.ChangedSections(nextDraft), TKrPolicySections({kpsFiscalYear}));
    Policies.Adopt(nextDraft, Adoption(EncodeDate(2026, 1, 1), QStringLiteral("Nowy rok")), QStringLiteral("anna"));
}

TEST_F(KrPolicyRepositoryTest, ContextNamesTheBoardAndTheBookkeeperOfTheReferenceDay)
{
    TKrCompanyData data = Repo.GetCompanyData(FirmId);
    data.LegalForm = klfGeneralPartnership;
    Repo.SaveCompanyData(data, QStringLiteral("anna"));
    // The president is added after an ordinary member but expected first, so the names follow the
    // role and not the order of entry.
    AddPerson(QStringLiteral("Zawada"), kprBoardMember);
    AddPerson(QStringLiteral("Adamska"), kprBoardPresident);
    // Her last day is 14.06.2025, one day before the fixed clock. She is missing on the 15th but
    // still listed when the board is asked for the 14th, so the end date itself counts.
    AddPerson(QStringLiteral("Dawna"), kprBoardMember, EncodeDate(2025, 6, 14));
    // Two bookkeepers are valid on the reference day, yet the context names just one. The proxy
    // added below must not show up on the board.
    AddPerson(QStringLiteral("Księgowa"), kprBookkeeper);
    AddPerson(QStringLiteral("Późniejsza"), kprBookkeeper);
    AddPerson(QStringLiteral("Prokurent"), kprProxy);

    // Today (15.06.2025) lies within the year.
    const TKrPolicyContext c = Policies.Context(Year.Id, KrPolicyDefaultOptions(Year), System);
    EXPECT_EQ(c.Board, QString::fromUtf8("Anna Adamska (prezes zarządu), Anna Zawada (członek zarządu)"));
    EXPECT_EQ(c.Bookkeeper, QString::fromUtf8("Anna Księgowa"));
    EXPECT_EQ(c.CompanyData.LegalForm, klfGeneralPartnership);
    EXPECT_EQ(c.Company.Name, QStringLiteral("Alfa sp. z o.o."));
    EXPECT_EQ(Policies.BoardNames(FirmId, EncodeDate(2025, 6, 14)),
              QString::fromUtf8("Anna Adamska (prezes zarządu), Anna Dawna (członek zarządu), Anna Zawada (członek zarządu)"));
    // Persons belong to their company: a second company without persons gives an empty text.
    EXPECT_EQ(Policies.BoardNames(AddBooksCompany(QStringLiteral("Beta"), QStringLiteral("7740001454")), EncodeDate(2025, 6, 14)),
              QString());

    // A past year is seen on its last day: the member who left in June 2025 is gone.
    const TKrYear past = AddYear(FirmId, EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31));
    // For the year 2024 the reference day is 31.12.2024, before the member left, so she is still
    // named. Seen from January 2026, the year 2025 is judged on 31.12.2025, after her last day.
    Repo.SetClock([] { return EncodeDate(2025, 1, 20); });
    EXPECT_TRUE(Policies.Context(past.Id, KrPolicyDefaultOptions(past), System).Board.contains(QStringLiteral("Dawna")));
    Repo.SetClock([] { return EncodeDate(2026, 1, 20); });
    EXPECT_FALSE(Policies.Context(Year.Id, KrPolicyDefaultOptions(Year), System).Board.contains(QStringLiteral("Dawna")));

    const TKrPolicyTexts templates = Policies.TemplateTexts(Year.Id, System);
    ASSERT_EQ(templates.size(), 25);
    EXPECT_TRUE(templates.first().Text.contains(QString::fromUtf8("Księgi rachunkowe prowadzi: Anna Księgowa.")));
    // An unknown year is refused with its id instead of giving templates with empty data.
    EXPECT_EQ(MessageOf([&] { Policies.TemplateTexts(Year.Id + 100, System); }),
              Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d)."), Year.Id + 100));
}

TEST_F(KrPolicyRepositoryTest, AYearWithDocumentationIsNotDeleted)
{
    const TKrPolicyVersion v = Policies.CreateDraft(Year.Id, System, QStringLiteral("anna"));
    // A mere draft is enough to block the deletion of the year; once the draft is gone, the same
    // call succeeds.
    EXPECT_EQ(MessageOf([&] { Repo.DeleteYear(Year.Id); }),
              QString::fromUtf8("Roku obrotowego 2025 nie można usunąć - ma dokumentację zasad (polityki) rachunkowości."));
    Policies.DeleteDraft(v.Id);
    Repo.DeleteYear(Year.Id);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_rok")), 0);
}

TEST(KrPolicySchema, FreshFileAndNoPolicyTableYet)
{
    // Declared before the connection, the directory is destroyed after it, so the database file is
    // no longer open when the directory goes.
    TTempDir dir;
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(dir.FilePath(QStringLiteral("ksiegi.db")));
    // The file does not exist yet, and this option lets Open create it.
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    TCompanyRepository companies(&c);
    TKrRepository books(&c, &companies);
    books.CreateSchema();
    // The books tables exist but the policy tables do not. The usage check must then report no use
    // instead of failing on a missing table.
    EXPECT_EQ(KrPolicyYearUsage(c, 1), QString());

    TKrPolicyRepository policies(&books);
    EXPECT_EQ(policies.DatabaseCaption(), QStringLiteral("SQLite (baza lokalna)"));
    policies.CreateSchema();
    // The second call shows that creating the schema again over existing tables does no harm.
    policies.CreateSchema();
    EXPECT_TRUE(TableExists(c, QStringLiteral("kr_dokumentacja_sekcja")));
    // Now the tables exist but are empty, so year 1 still counts as unused.
    EXPECT_EQ(KrPolicyYearUsage(c, 1), QString());
    // A missing books repository is refused in the constructor, before a first query could use the
    // null pointer.
    EXPECT_EQ(MessageOf([] { TKrPolicyRepository none(nullptr); }),
              QString::fromUtf8("Repozytorium dokumentacji zasad rachunkowości wymaga repozytorium ksiąg."));
}
