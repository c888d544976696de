/*
 * Exercises the chart of accounts through the repository against a test database: saving,
 * renumbering, deleting, copying to another year, adding in batches and creating dictionary
 * analytics. Each test starts with one company and its year 2025, writes through Repo, then reads
 * back through Repo or plain SQL. Refusals are compared by their full message and usually followed
 * by a row count, so a check that comes too late and leaves rows behind fails as well. The usage
 * check, the clock and the session user are hooks that a test installs and has to take away again.
 */
#include "KrTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <QScopeGuard>

namespace {

// Members are initialised in the order they are declared, so FirmId has to stay above Year, which
// is created from it. GoogleTest builds a new fixture object for each test, so both are set up
// afresh every time.
class KrChartTest : public KrDatabaseTest {
protected:
    qint32 FirmId = AddBooksCompany();
    TKrYear Year = AddYear(FirmId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));

    // Reads the account back by number, so tests compare what was stored and not the struct they
    // passed in. A missing account fails the expectation without ending the test, and a default
    // TKrAccount is returned.
    TKrAccount Stored(const QString& ANumber)
    {
        TKrAccount a;
        EXPECT_TRUE(Repo.FindAccountByNumber(Year.Id, ANumber, a)) << ANumber.toStdString();
        return a;
    }
    // Counts the rows of all years and companies, not just those of Year, so a row written to the
    // wrong year is noticed too.
    qint64 AccountCount() { return Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto")); }
};

// Marks the named accounts as used, as the journal does for accounts with postings.
class KrUsedAccounts {
public:
    // The registered check captures this, so it may be registered no longer than the object lives;
    // the destructor takes it away. All instances share the key "test", and each test here holds
    // one at a time.
    explicit KrUsedAccounts(QList<qint32> AIds) : FIds(std::move(AIds))
    {
        TKrRepository::RegisterAccountUsageCheck(QStringLiteral("test"), [this](TDbConnection&, qint32 AId) {
            // An empty string means the account is free. Other text is the reason, and it turns up
            // inside the refusal: "Konto 240 " + reason + " - nie można...".
            return FIds.contains(AId) ? QStringLiteral("ma zapisy w dokumentach księgowych") : QString();
        });
    }
    ~KrUsedAccounts() { TKrRepository::UnregisterAccountUsageCheck(QStringLiteral("test")); }

private:
    QList<qint32> FIds;
};

} // namespace

TEST_F(KrChartTest, SaveAccountNormalisesAndLinksToItsParent)
{
    TKrAccount orphan;
    // Company id 0 is accepted and the account can still be saved in this year; a company id that
    // contradicts the year is refused at the end of this test.
    InitKrAccount(orphan, 0, Year.Id);
    orphan.Number = QStringLiteral("  201 - abc ");
    orphan.Name = QStringLiteral("Odbiorca");
    // The message names 201, so the parent's number is worked out from the cleaned-up number: "
    // 201 - abc " becomes 201-ABC, whose parent is 201.
    EXPECT_EQ(MessageOf([&] { Repo.SaveAccount(orphan, QStringLiteral("ewa")); }),
              QStringLiteral("Brak konta nadrzędnego 201 - najpierw dodaj je do planu kont."));
    EXPECT_EQ(AccountCount(), 0);

    const TKrAccount parent = AddAccount(Year.Id, QStringLiteral("201"), kakAssetLiability);
    EXPECT_EQ(parent.CompanyId, FirmId);
    EXPECT_EQ(parent.Level, 1);
    // Deliberately differs from the parent's kind. The stored analytic must come out as
    // kakAssetLiability, because the parent decides the kind.
    orphan.Kind = kakCost;
    orphan.CurrencyCode = QStringLiteral(" eur ");
    Repo.SaveAccount(orphan, QStringLiteral("ewa"));
    // Looked up in lower case while the stored number is 201-ABC, so the search has to normalise
    // its argument just as saving does.
    const TKrAccount sub = Stored(QStringLiteral("201-abc"));
    EXPECT_EQ(sub.Number, QStringLiteral("201-ABC"));
    EXPECT_EQ(sub.Level, 2);
    EXPECT_EQ(sub.ParentId, parent.Id);
    EXPECT_EQ(sub.Kind, kakAssetLiability);
    EXPECT_EQ(sub.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(sub.Version, 1);

    TKrAccount cash = AddAccount(Year.Id, QStringLiteral("100"));
    cash.CurrencyCode = QStringLiteral("pln");
    Repo.SaveAccount(cash, QStringLiteral("ewa"));
    // Checks the raw columns: the home currency is stored as NULL, so a row holding the text 'PLN'
    // would not be counted. The version is 2 because AddAccount inserted the row and the second
    // save updated it.
    EXPECT_EQ(Count(Format(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE id = %d AND waluta IS NULL AND wersja = 2"), cash.Id)), 1);

    // Bad input gets the first rule's message and writes nothing.
    struct Case {
        const char* Number;
        const char* Name;
        const char* Currency;
        const char* Message;
    };
    // Each row breaks one rule and is valid otherwise, so the message shows which check refused
    // it. The last row needs the account 100 saved above.
    const Case cases[] = {
        {"", "Konto", "", "Podaj numer konta."},
        {"1A0", "Konto", "", "Konto syntetyczne (pierwszy segment numeru) może zawierać tylko cyfry."},
        {"300", "  ", "", "Podaj nazwę konta."},
        {"300", "Konto", "EURO", "Kod waluty konta ma 3 wielkie litery (np. EUR)."},
        {"100", "Kasa", "", "Konto 100 jest już w planie kont roku 2025."},
    };
    const qint64 before = AccountCount();
    for (const Case& c : cases) {
        TKrAccount a;
        InitKrAccount(a, 0, Year.Id);
        a.Number = QString::fromLatin1(c.Number);
        a.Name = QString::fromUtf8(c.Name);
        a.CurrencyCode = QString::fromLatin1(c.Currency);
        EXPECT_EQ(MessageOf([&] { Repo.SaveAccount(a, QStringLiteral("ewa")); }), QString::fromUtf8(c.Message)) << c.Number;
    }
    // Number and name are valid and 300 is still free, which leaves the mismatch between the
    // account's company and the year's company as the reason for refusal.
    TKrAccount foreign;
    InitKrAccount(foreign, FirmId + 1, Year.Id);
    foreign.Number = QStringLiteral("300");
    foreign.Name = QStringLiteral("Rozliczenie zakupu");
    EXPECT_EQ(MessageOf([&] { Repo.SaveAccount(foreign, QStringLiteral("ewa")); }),
              QStringLiteral("Konto i rok obrotowy należą do różnych firm."));
    EXPECT_EQ(AccountCount(), before);
}

TEST_F(KrChartTest, KindChangeOfASyntheticAccountReachesItsAnalytics)
{
    TKrAccount parent = AddAccount(Year.Id, QStringLiteral("240"), kakAssetLiability);
    AddAccount(Year.Id, QStringLiteral("240-01"));
    AddAccount(Year.Id, QStringLiteral("240-01-7"));
    AddAccount(Year.Id, QStringLiteral("2400"), kakAsset); // another synthetic account with the same leading digits
    parent.Kind = kakLiability;
    Repo.SaveAccount(parent, QStringLiteral("ewa"));
    // SaveAccount writes the new version back into the caller's struct. That is why parent can be
    // saved again below without being taken for an outdated copy.
    EXPECT_EQ(parent.Version, 2);
    // The kind reaches the children and grandchildren, yet their versions stay at 1. A copy of an
    // analytic read before the parent's change therefore still carries a matching version.
    for (const char* n : {"240-01", "240-01-7"}) {
        const TKrAccount a = Stored(QString::fromLatin1(n));
        EXPECT_EQ(a.Kind, kakLiability) << n;
        EXPECT_EQ(a.Version, 1) << n;
    }
    EXPECT_EQ(Stored(QStringLiteral("2400")).Kind, kakAsset);

    // Registered only now, since the change to kakLiability above had to go through. From here to
    // the end of the test 240 counts as used, which blocks both a new kind and a new analytic.
    KrUsedAccounts used({parent.Id});
    parent.Kind = kakAsset;
    EXPECT_EQ(MessageOf([&] { Repo.SaveAccount(parent, QStringLiteral("ewa")); }),
              QStringLiteral("Konto 240 ma zapisy w dokumentach księgowych - nie można zmienić jego rodzaju."));
    TKrAccount sub;
    InitKrAccount(sub, 0, Year.Id);
    sub.Number = QStringLiteral("240-02");
    sub.Name = QStringLiteral("Nowa analityka");
    EXPECT_EQ(MessageOf([&] { Repo.SaveAccount(sub, QStringLiteral("ewa")); }),
              QStringLiteral("Konto 240 ma zapisy w dokumentach księgowych - nie można dodać do niego analityki."));
}

TEST_F(KrChartTest, RenumberingMovesAnAccountAndDeletionRespectsTheTree)
{
    AddAccount(Year.Id, QStringLiteral("201"), kakAssetLiability);
    AddAccount(Year.Id, QStringLiteral("202"), kakAssetLiability);
    const TKrAccount branch = AddAccount(Year.Id, QStringLiteral("201-01"));
    TKrAccount leaf = AddAccount(Year.Id, QStringLiteral("201-01-05"));

    // 201 has analytics whose numbers begin with its own, so renumbering it alone would leave
    // 201-01 without a matching parent.
    TKrAccount renamed = Stored(QStringLiteral("201"));
    renamed.Number = QStringLiteral("209");
    EXPECT_EQ(MessageOf([&] { Repo.SaveAccount(renamed, QStringLiteral("ewa")); }),
              QStringLiteral("Konto 201 ma analitykę - nie można zmienić jego numeru."));
    leaf.Number = QStringLiteral("203-05");
    EXPECT_EQ(MessageOf([&] { Repo.SaveAccount(leaf, QStringLiteral("ewa")); }),
              QStringLiteral("Brak konta nadrzędnego 203 - najpierw dodaj je do planu kont."));
    // The same struct is saved again after the refusal. Level and parent follow the new number:
    // 201-01-05 was at level 3 under 201-01, while 202-05 is at level 2 under 202.
    leaf.Number = QStringLiteral("202-05");
    Repo.SaveAccount(leaf, QStringLiteral("ewa"));
    const TKrAccount moved = Stored(QStringLiteral("202-05"));
    EXPECT_EQ(moved.Level, 2);
    EXPECT_EQ(moved.ParentId, Stored(QStringLiteral("202")).Id);

    // Moving the leaf away left 201-01 without analytics, so it gets a new one for the deletion
    // checks below.
    AddAccount(Year.Id, QStringLiteral("201-01-06"));
    {
        // The branch now has two obstacles, an analytic and postings. The analytic is reported
        // first; once 201-01-06 is deleted, the same call is refused because of the postings.
        KrUsedAccounts used({branch.Id});
        EXPECT_EQ(MessageOf([&] { Repo.DeleteAccount(branch.Id); }),
                  QStringLiteral("Konto 201-01 ma analitykę - najpierw usuń konta analityczne."));
        Repo.DeleteAccount(Stored(QStringLiteral("201-01-06")).Id);
        EXPECT_EQ(MessageOf([&] { Repo.DeleteAccount(branch.Id); }),
                  QStringLiteral("Konta 201-01 nie można usunąć - ma zapisy w dokumentach księgowych."));
    }
    // The usage check ended with the block above and the analytic is gone, so the same account can
    // now be deleted.
    Repo.DeleteAccount(branch.Id);
    EXPECT_FALSE(Repo.HasChildren(Stored(QStringLiteral("201")).Id));
    // The id comes from the copy kept in branch, so a second deletion reaches the not-found
    // message.
    EXPECT_EQ(MessageOf([&] { Repo.DeleteAccount(branch.Id); }), Format(QStringLiteral("Nie znaleziono konta (id %d)."), branch.Id));
}

TEST_F(KrChartTest, SaveAccountDetectsAConcurrentSave)
{
    TKrAccount a = AddAccount(Year.Id, QStringLiteral("131"));
    // Both copies carry version 1. Saving a raises the row to 2, so the save of stale, still
    // holding 1, must be refused.
    TKrAccount stale = a;
    a.Name = QStringLiteral("Rachunek VAT");
    Repo.SaveAccount(a, QStringLiteral("ewa"));
    const QString conflict =
        QStringLiteral("Konto 131 zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");
    EXPECT_EQ(MessageOf([&] { Repo.SaveAccount(stale, QStringLiteral("jan")); }), conflict);

    // Another workstation saves after this save read the row: the update changes nothing.
    Repo.SetClock([this] {
        // The clock serves as a hook that runs in the middle of SaveAccount. It raises wersja from
        // 2 to 3 after the save has compared versions, so the final update, which looks for
        // version 2, matches no row. There is no WHERE because 131 is the only account in this
        // chart.
        Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_konto SET nazwa = 'Inny', wersja = wersja + 1"));
        return EncodeDate(2025, 3, 1);
    });
    a.Name = QStringLiteral("Moja");
    // Caught by hand because the exception type matters here as well as the text: an exception not
    // derived from EKrConflictError escapes the handler and fails the test.
    try {
        Repo.SaveAccount(a, QStringLiteral("ewa"));
        ADD_FAILURE() << "no conflict";
    } catch (const EKrConflictError& e) {
        EXPECT_EQ(e.Message(), conflict);
    }
    // Takes the hook away. Left in place, it would rename the row again whenever the repository
    // asked for the time.
    Repo.SetClock({});
    // The stand-in for the other save ran inside this update's transaction and went back with it; what
    // matters is that "Moja" never overwrote a newer row.
    const TKrAccount stored = Stored(QStringLiteral("131"));
    EXPECT_EQ(stored.Name, QStringLiteral("Rachunek VAT"));
    EXPECT_EQ(stored.Version, 2);
    // A failed save must not advance the caller's version, or the copy would no longer match the
    // row it was read from.
    EXPECT_EQ(a.Version, 2);
}

TEST_F(KrChartTest, EnsureDictionaryAccountCreatesOnceUnderItsParent)
{
    const TKrAccount parent = AddAccount(Year.Id, QStringLiteral("201"), kakAssetLiability, kdkContractor);
    // parent is const and keeps its first version. Its Id and Name stay valid for the comparisons
    // below, as only the settlement flag and the marker change here.
    TKrAccount withMarker = parent;
    withMarker.Settlement = true;
    withMarker.MarkerS12_1 = QStringLiteral("BABII3a_D12");
    Repo.SaveAccount(withMarker, QStringLiteral("ewa"));

    // The item holds the dictionary kind, object id, code and name. Without a code the segment is
    // the id padded to five digits, 42 giving 00042, and without a name the parent's name is used.
    const TKrAccount a = Repo.EnsureDictionaryAccount(Year.Id, QStringLiteral(" 201 "), {kdkContractor, 42, QString(), QString()},
                                                      QStringLiteral("ewa"));
    EXPECT_EQ(a.Number, QStringLiteral("201-00042"));
    EXPECT_EQ(a.Level, 2);
    EXPECT_EQ(a.ParentId, parent.Id);
    EXPECT_EQ(a.Kind, kakAssetLiability);
    EXPECT_EQ(a.Name, parent.Name);
    EXPECT_TRUE(a.Settlement);
    EXPECT_EQ(a.MarkerS12_1, QStringLiteral("BABII3a_D12"));
    // The new account points at an object but has no dictionary of its own; the dictionary stays
    // with the parent 201.
    EXPECT_EQ(a.Dictionary, kdkNone);
    EXPECT_EQ(a.ObjectId, 42);
    EXPECT_EQ(a.Version, 1);

    // Asked again, even under another code, the same account comes back and nothing is written.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TEMP TRIGGER kr_no_write BEFORE INSERT ON kr_konto "
                                           "BEGIN SELECT RAISE(ABORT, 'zapis'); END"));
    // The match is made by object id 42, not by number: with code X a new account would have been
    // 201-X. The trigger turns any attempt to insert a row into an error.
    const TKrAccount again = Repo.EnsureDictionaryAccount(Year.Id, QStringLiteral("201"), {kdkContractor, 42, QStringLiteral("X"), QString()},
                                                          QStringLiteral("ewa"));
    EXPECT_EQ(again.Id, a.Id);
    EXPECT_EQ(again.Number, a.Number);
    // Has to go before the next calls, which do insert accounts.
    Db.Connection().ExecSQL(QStringLiteral("DROP TRIGGER kr_no_write"));

    // The code takes the place of the padded id and is normalised like a number typed by hand, "k
    // 12" becoming K12. The name is trimmed.
    const TKrAccount coded = Repo.EnsureDictionaryAccount(Year.Id, QStringLiteral("201"),
                                                          {kdkContractor, 7, QStringLiteral("k 12"), QStringLiteral(" Kowalski ")},
                                                          QStringLiteral("ewa"));
    EXPECT_EQ(coded.Number, QStringLiteral("201-K12"));
    EXPECT_EQ(coded.Name, QStringLiteral("Kowalski"));
    // Five digits is a minimum width, so a longer id such as 123456 is kept whole and not cut.
    EXPECT_EQ(Repo.EnsureDictionaryAccount(Year.Id, QStringLiteral("201"), {kdkContractor, 123456, QString(), QString()},
                                           QStringLiteral("ewa"))
                  .Number,
              QStringLiteral("201-123456"));

    // Parents for the refusals below: 100 has no dictionary, and 234 takes employees, not
    // contractors.
    AddAccount(Year.Id, QStringLiteral("100"), kakAsset);
    AddAccount(Year.Id, QStringLiteral("234"), kakAssetLiability, kdkEmployee);
    const qint64 before = AccountCount();
    struct Case {
        const char* Parent;
        TKrDictionaryItem Item;
        QString Message;
    };
    // The last row asks for object 9 under code k12, which already belongs to object 7. It must be
    // refused, since returning 201-K12 would post one contractor's entries to another's account.
    const Case cases[] = {
        {"999", {kdkContractor, 1, {}, {}}, QStringLiteral("Brak konta 999 w planie kont.")},
        {"100", {kdkContractor, 1, {}, {}}, QStringLiteral("Konto 100 nie ma analityki ze słownika.")},
        {"234", {kdkContractor, 1, {}, {}},
         Format(QStringLiteral("Konto 234 ma analitykę ze słownika „%s”, a nie „%s”."), KrDictionaryKindCaption(kdkEmployee),
                KrDictionaryKindCaption(kdkContractor))},
        {"201", {kdkContractor, 0, {}, {}}, QStringLiteral("Nie wskazano obiektu słownika.")},
        {"201", {kdkContractor, 8, QStringLiteral("Łódź"), {}},
         QStringLiteral("Analityka konta może zawierać tylko cyfry i litery bez polskich znaków.")},
        {"201", {kdkContractor, 9, QStringLiteral("k12"), {}}, QStringLiteral("Konto 201-K12 jest już w planie kont roku 2025.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf([&] { Repo.EnsureDictionaryAccount(Year.Id, QString::fromLatin1(c.Parent), c.Item, QStringLiteral("ewa")); }),
                  c.Message);
    {
        // Object 77 has no account yet, so the call would have to add an analytic to 201, and a
        // used account takes none.
        KrUsedAccounts used({parent.Id});
        EXPECT_EQ(MessageOf([&] {
                      Repo.EnsureDictionaryAccount(Year.Id, QStringLiteral("201"), {kdkContractor, 77, {}, {}}, QStringLiteral("ewa"));
                  }),
                  QStringLiteral("Konto 201 ma zapisy w dokumentach księgowych - nie można dodać do niego analityki."));
    }
    EXPECT_EQ(AccountCount(), before);

    // Posting creates dictionary accounts for users without the chart-of-accounts right: adding documents suffices.
    TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {QStringLiteral("KR_JOURNAL:podglad"), QStringLiteral("KR_JOURNAL:dodawanie")});
    // The session user outlives the test body, so the guard resets it on every way out, including
    // an early return or an exception. Otherwise later tests would run with the rights of jan.
    auto cleanup = qScopeGuard([] { SetSessionUser(nullptr); });
    EXPECT_EQ(Repo.EnsureDictionaryAccount(Year.Id, QStringLiteral("201"), {kdkContractor, 5, {}, {}}, QStringLiteral("jan")).Number,
              QStringLiteral("201-00005"));
    // The same user and the same rights, but an account entered by hand: this one needs the right
    // to add to the chart and is refused.
    TKrAccount manual;
    InitKrAccount(manual, 0, Year.Id);
    manual.Number = QStringLiteral("300");
    manual.Name = QStringLiteral("Rozliczenie zakupu");
    EXPECT_EQ(MessageOf([&] { Repo.SaveAccount(manual, QStringLiteral("jan")); }), NoPermissionMessage(upAdd));
}

TEST_F(KrChartTest, CopyAccountsRebuildsTheTreeInTheNextYear)
{
    // Six levels, with parents saved after some of their analytics' siblings so that ids and numbers differ in order.
    AddAccount(Year.Id, QStringLiteral("500"), kakCost);
    // number walks down the -1 branch: 500-9 and 500-1, then 500-1-9 and 500-1-1, down to level 6.
    // With 500 itself that makes 11 accounts.
    QString number = QStringLiteral("500");
    for (int level = 2; level <= 6; ++level) {
        // Saved before its -1 sibling, so the lower id belongs to the higher number. A copy that
        // confused id order with number order would show up.
        AddAccount(Year.Id, number + QStringLiteral("-9"));
        number += QStringLiteral("-1");
        AddAccount(Year.Id, number);
    }
    TKrAccount marked = AddAccount(Year.Id, QStringLiteral("201"), kakAssetLiability, kdkContractor);
    marked.MarkerS12_1 = QStringLiteral("BABII3a_D12");
    marked.MarkerS12_3 = QStringLiteral("PD4");
    marked.CurrencyCode = QStringLiteral("EUR");
    marked.Settlement = true;
    marked.Description = QStringLiteral("Opis");
    Repo.SaveAccount(marked, QStringLiteral("ewa"));
    // Must come before the year is closed, because a closed year takes no changes. It also gives
    // the copy an account with an ObjectId to carry over.
    Repo.EnsureDictionaryAccount(Year.Id, QStringLiteral("201"), {kdkContractor, 42, {}, {}}, QStringLiteral("ewa"));

    const TKrYear next = AddYear(FirmId, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    Repo.SetYearState(Year.Id, kysClosed, QStringLiteral("ewa")); // the source may be closed
    Repo.CopyAccounts(Year.Id, next.Id, QStringLiteral("jan"));

    const TKrAccounts source = Repo.GetAccounts(Year.Id);
    const TKrAccounts target = Repo.GetAccounts(next.Id);
    // An assertion and not an expectation, because the loop reads both lists by the same index and
    // would run past the end of a shorter target.
    ASSERT_EQ(target.size(), source.size());
    // 11 accounts in the 500 tree, plus 201 and 201-00042. The fixed number also keeps the
    // comparison from passing on two empty lists.
    ASSERT_EQ(source.size(), 13);
    for (int i = 0; i < source.size(); ++i) {
        const TKrAccount& s = source.at(i);
        const TKrAccount& t = target.at(i);
        EXPECT_EQ(t.Number, s.Number);
        EXPECT_EQ(t.YearId, next.Id);
        EXPECT_NE(t.Id, s.Id);
        EXPECT_EQ(t.Level, s.Level);
        EXPECT_EQ(t.Kind, s.Kind);
        EXPECT_EQ(t.Name, s.Name);
        EXPECT_EQ(t.Settlement, s.Settlement);
        EXPECT_EQ(t.CurrencyCode, s.CurrencyCode);
        EXPECT_EQ(t.Dictionary, s.Dictionary);
        EXPECT_EQ(t.ObjectId, s.ObjectId);
        EXPECT_EQ(t.MarkerS12_1, s.MarkerS12_1);
        EXPECT_EQ(t.MarkerS12_3, s.MarkerS12_3);
        EXPECT_EQ(t.Description, s.Description);
        // Versions start again in the new year: 201 was saved twice in the source, yet its copy
        // has version 1.
        EXPECT_EQ(t.Version, 1);
        if (s.ParentId == 0) {
            EXPECT_EQ(t.ParentId, 0);
        } else {
            // The parent is searched for among the target's accounts only. A ParentId copied
            // unchanged from the source year would not be found, and one linked to the wrong
            // account would fail the number check.
            const int parent = TKrAccountArrayHelper::IndexOfId(target, t.ParentId);
            ASSERT_GE(parent, 0) << t.Number.toStdString();
            EXPECT_EQ(target.at(parent).Number, ParentAccountNumber(t.Number));
        }
    }
    // The target now has accounts, so a second copy is refused as a whole and not merged into
    // them.
    EXPECT_EQ(MessageOf([&] { Repo.CopyAccounts(Year.Id, next.Id, QStringLiteral("jan")); }), QStringLiteral("Rok 2026 ma już plan kont."));
    EXPECT_EQ(MessageOf([&] { Repo.CopyAccounts(4242, next.Id, QStringLiteral("jan")); }),
              QStringLiteral("Nie znaleziono roku obrotowego (id 4242)."));
    // The other company's year has no accounts yet, so the refusal comes from the differing
    // companies and not from an existing chart.
    const qint32 other = AddBooksCompany(QStringLiteral("Beta"), QStringLiteral("1234563218"));
    const TKrYear otherYear = AddYear(other, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    EXPECT_EQ(MessageOf([&] { Repo.CopyAccounts(Year.Id, otherYear.Id, QStringLiteral("jan")); }),
              QStringLiteral("Plan kont można skopiować tylko między latami tej samej firmy."));
    // With the years swapped, 2025 is the target. It is closed and also has a chart already; the
    // closed year is what gets reported.
    EXPECT_EQ(MessageOf([&] { Repo.CopyAccounts(next.Id, Year.Id, QStringLiteral("jan")); }),
              QStringLiteral("Rok obrotowy 2025 jest zamknięty - zmiany nie są możliwe."));
}

TEST_F(KrChartTest, ABrokenSourceChartStopsTheCopyAndLeavesNothing)
{
    AddAccount(Year.Id, QStringLiteral("700"), kakRevenue);
    AddAccount(Year.Id, QStringLiteral("700-01"));
    AddAccount(Year.Id, QStringLiteral("700-01-1"));
    // A level-3 account whose parent was lost from the source year.
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA foreign_keys = OFF"));
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kr_konto SET id_kr_konto_nadrzedne = 999 WHERE numer = '700-01-1'"));
    // Enforcement is back on before the copy, so CopyAccounts runs under the usual constraints.
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA foreign_keys = ON"));
    const TKrYear next = AddYear(FirmId, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    EXPECT_EQ(MessageOf([&] { Repo.CopyAccounts(Year.Id, next.Id, QStringLiteral("jan")); }),
              QStringLiteral("Konto 700-01-1: jego konta nadrzędnego nie ma w kopiowanym planie kont."));
    // 700 and 700-01 are intact and could have been copied, but one broken link must leave the new
    // year completely empty.
    EXPECT_TRUE(Repo.GetAccounts(next.Id).isEmpty());
}

TEST_F(KrChartTest, AddAccountsChecksAgainstTheChartAndTheAccountsAddedBefore)
{
    const TKrAccount used = AddAccount(Year.Id, QStringLiteral("130"), kakAssetLiability);
    AddAccount(Year.Id, QStringLiteral("201"), kakAssetLiability);
    // Held until the end of the test, so 130 counts as used during the valid batch as well as the
    // refused ones.
    const KrUsedAccounts postings({used.Id});
    // The default kind differs from that of 201, so an analytic that kept its own kind instead of
    // the parent's would be noticed.
    const auto make = [&](const char* ANumber, TKrAccountKind AKind = kakCost) {
        TKrAccount a;
        InitKrAccount(a, 0, Year.Id);
        a.Number = QString::fromLatin1(ANumber);
        a.Name = QStringLiteral("Konto ") + a.Number;
        a.Kind = AKind;
        return a;
    };

    // A parent added earlier in the batch serves its analytics; they take the parent's kind.
    TKrAccounts batch{make("201-x"), make("201-x-1"), make("700", kakRevenue), make(" 700 - 2 ")};
    // Order matters: 201-x precedes 201-x-1, and 700 precedes 700-2. AddAccounts writes ids,
    // parents, kinds and clean numbers back into the batch, which the checks below rely on.
    Repo.AddAccounts(batch, QStringLiteral("ewa"));
    // The two accounts added at the start plus the four of the batch.
    EXPECT_EQ(AccountCount(), 6);
    EXPECT_EQ(batch[1].ParentId, batch[0].Id);
    EXPECT_EQ(batch[1].Kind, kakAssetLiability);
    EXPECT_EQ(batch[3].Number, QStringLiteral("700-2"));
    EXPECT_EQ(Stored(QStringLiteral("700-2")).ParentId, batch[2].Id);
    EXPECT_EQ(Stored(QStringLiteral("201-x-1")).Id, batch[1].Id);

    // Each refusal is SaveAccount's own and leaves the chart as it was, the accounts before it included.
    struct TCase {
        TKrAccounts Accounts;
        QString Error;
    };
    const TCase cases[] = {
        {{make("202"), make("203-1")}, QStringLiteral("Brak konta nadrzędnego 203 - najpierw dodaj je do planu kont.")},
        {{make("202"), make("201")}, QStringLiteral("Konto 201 jest już w planie kont roku 2025.")},
        {{make("202"), make("202")}, QStringLiteral("Konto 202 jest już w planie kont roku 2025.")},
        {{make("202"), make("130-1")}, QStringLiteral("Konto 130 ma zapisy w dokumentach księgowych - nie można dodać do niego analityki.")},
    };
    for (const TCase& c : cases) {
        // The cases are const while AddAccounts changes the accounts it is given, so each run
        // works on a copy.
        TKrAccounts accounts = c.Accounts;
        EXPECT_EQ(MessageOf([&] { Repo.AddAccounts(accounts, QStringLiteral("ewa")); }), c.Error);
        // 202 is valid in every case and comes first, so a count of 7 would mean it stayed behind
        // after the second account was refused. As it never stays, each case can use 202 again.
        EXPECT_EQ(AccountCount(), 6) << c.Error.toStdString();
    }

    TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {QStringLiteral("KR_JOURNAL:podglad"), QStringLiteral("KR_JOURNAL:dodawanie")});
    auto cleanup = qScopeGuard([] { SetSessionUser(nullptr); });
    TKrAccounts refused{make("202")};
    // Adding a batch needs the right to the chart itself; the journal rights that suffice for
    // EnsureDictionaryAccount are not enough here.
    EXPECT_EQ(MessageOf([&] { Repo.AddAccounts(refused, QStringLiteral("jan")); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(AccountCount(), 6);
}

TEST_F(KrChartTest, KeptReadsFollowTheRepositorysOwnWritesAndAreForgottenOnRequest)
{
    const TKrAccount parent = AddAccount(Year.Id, QStringLiteral("201"), kakAssetLiability, kdkContractor);
    const TKrAccount cash = AddAccount(Year.Id, QStringLiteral("100"));
    TDbConnection& c = Db.Connection();
    // Reads the first column of the first row straight from the connection, past the repository
    // and whatever it keeps.
    auto field = [&](const QString& ASql) {
        TDbQuery q(c, ASql);
        q.Open();
        return q.Fields(0).AsString();
    };
    c.StartTransaction();
    // Declared outside the block that holds the kept-reads scope, so the scope always ends before
    // the transaction is rolled back, even when an assertion leaves the test early.
    auto rollback = qScopeGuard([&] { c.Rollback(); });
    TKrAccount created;
    {
        TKrRepository::TKeptReadsScope kept(Repo);
        TKrAccount a;
        TKrPeriod march;
        // These first reads are what the scope keeps; the checks below depend on the account and
        // the period having been read here.
        ASSERT_TRUE(Repo.FindAccount(cash.Id, a));
        ASSERT_TRUE(Repo.FindPeriodForDate(Year.Id, EncodeDate(2025, 3, 10), march));
        EXPECT_FALSE(march.Closed);
        // A write past the repository is not seen: what was read is kept...
        c.ExecSQL(QStringLiteral("UPDATE kr_konto SET nazwa = 'Obok' WHERE numer = '100'"));
        ASSERT_TRUE(Repo.FindAccount(cash.Id, a));
        EXPECT_NE(a.Name, QStringLiteral("Obok"));
        // ...and the repository's own writes of the chart and the periods are.
        a.Name = QStringLiteral("Kasa główna");
        // The save passes the version check because the direct update changed nazwa but not
        // wersja. It also replaces 'Obok' in the table, which is checked after the scope ends.
        Repo.SaveAccount(a, QStringLiteral("ewa"));
        ASSERT_TRUE(Repo.FindAccount(cash.Id, a));
        EXPECT_EQ(a.Name, QStringLiteral("Kasa główna"));
        Repo.SetPeriodClosed(march.Id, true, QStringLiteral("ewa"));
        ASSERT_TRUE(Repo.FindPeriodForDate(Year.Id, EncodeDate(2025, 3, 10), march));
        EXPECT_TRUE(march.Closed);
        Repo.SetPeriodClosed(march.Id, false, QStringLiteral("ewa"));

        // An analytic account created here is found as stored, and its parent has one now.
        TKrAccount missing;
        // Both questions are asked before the account exists, so that "not found" and "no
        // analytics" are answers the scope could have kept. Creating the account has to replace
        // them.
        EXPECT_FALSE(Repo.FindAccountByNumber(Year.Id, QStringLiteral("201-00042"), missing));
        EXPECT_FALSE(Repo.HasChildren(parent.Id));
        created = Repo.EnsureDictionaryAccount(Year.Id, QStringLiteral("201"), {kdkContractor, 42, QString(), QString()},
                                               QStringLiteral("ewa"));
        EXPECT_TRUE(Repo.HasChildren(parent.Id));
        EXPECT_FALSE(Repo.HasChildren(created.Id));
        EXPECT_EQ(Repo.EnsureDictionaryAccount(Year.Id, QStringLiteral("201"), {kdkContractor, 42, QString(), QString()},
                                               QStringLiteral("ewa"))
                      .Id,
                  created.Id);
        TKrAccount byNumber;
        ASSERT_TRUE(Repo.FindAccountByNumber(Year.Id, QStringLiteral("201-00042"), byNumber));
        EXPECT_EQ(byNumber.Id, created.Id);

        // Rolled back past the repository, the account is gone once the kept reads are forgotten.
        c.ExecSQL(QStringLiteral("DELETE FROM kr_konto WHERE id = %1").arg(created.Id));
        // The row was deleted through the connection, which the repository can't notice. Without
        // this call it could go on answering from the reads it kept.
        Repo.ForgetKeptReads();
        EXPECT_FALSE(Repo.FindAccountByNumber(Year.Id, QStringLiteral("201-00042"), byNumber));
        EXPECT_FALSE(Repo.HasChildren(parent.Id));
        created = Repo.EnsureDictionaryAccount(Year.Id, QStringLiteral("201"), {kdkContractor, 42, QString(), QString()},
                                               QStringLiteral("ewa"));
        // Takes the account as the repository returns it inside the scope, to be compared after
        // the scope with what the database returns.
        ASSERT_TRUE(Repo.FindAccount(created.Id, byNumber));
        created = byNumber;
    }
    // The kept account is the stored one, field by field.
    TKrAccount stored;
    ASSERT_TRUE(Repo.FindAccount(created.Id, stored));
    EXPECT_EQ(stored.Number, created.Number);
    EXPECT_EQ(stored.Name, created.Name);
    EXPECT_EQ(stored.ParentId, created.ParentId);
    EXPECT_EQ(stored.Level, created.Level);
    EXPECT_EQ(stored.Kind, created.Kind);
    EXPECT_EQ(stored.Settlement, created.Settlement);
    EXPECT_EQ(stored.Dictionary, created.Dictionary);
    EXPECT_EQ(stored.ObjectId, created.ObjectId);
    EXPECT_EQ(stored.Active, created.Active);
    EXPECT_EQ(stored.CurrencyCode, created.CurrencyCode);
    EXPECT_EQ(stored.Version, created.Version);
    EXPECT_EQ(stored.YearId, created.YearId);
    // Out of the scope every read goes to the database again.
    EXPECT_EQ(field(QStringLiteral("SELECT nazwa FROM kr_konto WHERE numer = '100'")), QStringLiteral("Kasa główna"));
    // The same direct change as at the start of the scope. There FindAccount went on returning the
    // old name; here it must return the new one.
    c.ExecSQL(QStringLiteral("UPDATE kr_konto SET nazwa = 'Obok' WHERE numer = '100'"));
    TKrAccount again;
    ASSERT_TRUE(Repo.FindAccount(cash.Id, again));
    EXPECT_EQ(again.Name, QStringLiteral("Obok"));
}
