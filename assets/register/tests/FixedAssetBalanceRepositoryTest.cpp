/*
 * Runs the balance-sheet depreciation repository against a test database, covering enabled ranges,
 * plans, impairment events, units, rights and the values reported for a period. Each test gets its
 * own fixture with a company, the card repository and the repository under test, and starts with
 * an administrator signed in. Cards are saved first, since plans, events and units belong to a
 * stored card, and what was written is then read back through the repository or counted directly
 * in the tables. Tests that need a particular row state change it with plain SQL, bypassing the
 * repository's rules. Refusals are checked by exact message, mostly together with proof that
 * nothing was stored.
 */
#include "assets/register/uFixedAssetBalanceRepository.h"

#include "assets/register/uFixedAssetRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/RightsProbe.h"
#include "db/testing/TestDatabase.h"
#include "db/uAppDateText.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>

namespace {

// Wraps the registration in a constructor, so that it can run as the first member of the fixture.
struct TBrSteps {
    TBrSteps() { RegisterFixedAssetMigrations(); }
};

Currency BrAmount(const char* AText)
{
    return Currency::FromString(QString::fromUtf8(AText));
}

class FixedAssetBalanceRepositoryTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared. The migrations have to be registered
    // before Db is constructed, the company needs Db, and the two repositories hold pointers to
    // the connection and to each other in turn, so this order must stay.
    TBrSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TFixedAssetRepository Assets{&Db.Connection()};
    TFixedAssetBalanceRepository Repo{&Assets};

    // An administrator is signed in, so the tests that are not about rights are not stopped by
    // them. The session user is shared by the whole process and has to be cleared in the
    // destructor, or it would leak into the next test.
    FixedAssetBalanceRepositoryTest() { TFixedSessionUser::Install(QStringLiteral("jan"), true); }
    ~FixedAssetBalanceRepositoryTest() override { SetSessionUser(nullptr); }

    // 12 000 zł at 20 %, entered 15.03.2025: 200,00 a month of tax from April.
    TFixedAsset Card(const char* ANumber = "ST/2025/001", TDateTime AEntry = EncodeDate(2025, 3, 15), const char* AValue = "12000")
    {
        TFixedAsset a = NewFixedAsset(Company, fakTangible, AEntry);
        a.InventoryNumber = QString::fromUtf8(ANumber);
        a.Name = QStringLiteral("Maszyna");
        a.KstSymbol = QStringLiteral("580");
        a.InitialValue = BrAmount(AValue);
        a.Rate = Currency::FromInt(20);
        // Save fills in the new id in the card it is given, and the tests use it to attach plans,
        // events and units.
        Assets.Save(a);
        return a;
    }

    // 120 months: 100,00 a month on 12 000 zł.
    TFixedAssetBalancePlan SavedPlan(const TFixedAsset& AAsset, int AMonths = 120)
    {
        TFixedAssetBalancePlan p = NewBalancePlan(AAsset.Id);
        p.Method = bmLinear;
        p.UsefulLifeMonths = AMonths;
        // SavePlan updates p with the stored id and version, so the returned plan can be changed
        // and saved again without looking stale.
        Repo.SavePlan(p, QStringLiteral("jan"));
        return p;
    }

    // Builds the event without storing it. AddEvent does that and writes the id, trimmed date and
    // author back into the object.
    TFixedAssetBalanceEvent Event(const TFixedAsset& AAsset, TDateTime ADate, TBalanceEventKind AKind, const char* AAmount)
    {
        TFixedAssetBalanceEvent e;
        e.AssetId = AAsset.Id;
        e.Date = ADate;
        e.Kind = AKind;
        e.Amount = BrAmount(AAmount);
        return e;
    }

    // Plain SQL skips the validation, the rights and the version check of the repositories. Tests
    // use it for states such as a deleted plan or a disposed card.
    void Exec(const QString& ASql)
    {
        Db.Connection().ExecSQL(ASql);
    }

    // "yyyy-mm-dd..yyyy-mm-dd by" of the company's stored ranges.
    QStringList Ranges()
    {
        // Lines come in the order GetRanges returns them, and the tests compare them by position.
        QStringList r;
        for (const TFixedAssetBalanceRange& g : Repo.GetRanges(Company))
            r << ToQDate(g.DateFrom).toString(Qt::ISODate) + QStringLiteral("..") + ToQDate(g.DateTo).toString(Qt::ISODate) + u' '
                     + g.CreatedBy;
        return r;
    }

    // AFrom is placed in the statement as it is, so it must be a table name written in the test.
    // Counting the whole table also finds rows whose card no longer exists.
    qint64 Count(const QString& AFrom)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + AFrom);
        q.Open();
        return q.Fields(0).AsInt64();
    }

    // Returns a pointer into AList, or null when the card is absent. The pointer is valid while
    // that list lives unchanged, so it must be looked up again after the list is assigned anew,
    // and a temporary list must not be passed.
    const TFixedAssetPeriodValues* ValuesOf(const TFixedAssetPeriodValuesList& AList, qint32 AAssetId)
    {
        for (const TFixedAssetPeriodValues& v : AList)
            if (v.Asset.Id == AAssetId)
                return &v;
        return nullptr;
    }
};

TDateTime BrDate(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

} // namespace

TEST_F(FixedAssetBalanceRepositoryTest, RangesAreWrittenWithTheRegistersEditRightOrUnderTheWriteThatCausesThem)
{
    const QString refused = NoPermissionMessage(upEdit);
    Repo.Enable(Company, BrDate(2025, 1, 1), BrDate(2025, 12, 31), QStringLiteral("jan"));
    // The joined text of the ranges is the state that a refused write has to leave untouched.
    const auto ranges = [&] { return Ranges().join(u'|'); };
    ExpectRefusedWithNothingWritten(
        FixedAssetsFunctionCode, "Enable", [&] { Repo.Enable(Company, BrDate(2026, 1, 1), BrDate(2026, 12, 31), QStringLiteral("ola")); }, ranges,
        refused);
    ExpectRefusedWithNothingWritten(
        FixedAssetsFunctionCode, "Disable", [&] { Repo.Disable(Company, BrDate(2025, 1, 1), BrDate(2025, 12, 31)); }, ranges, refused);
    // This user may add cards but not edit them. Switching years on or off needs the edit right,
    // so adding alone is not enough.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("FIXED_ASSETS:dodawanie")}));
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.Disable(Company, BrDate(2025, 1, 1), BrDate(2025, 12, 31)); }), refused)
        << "adding cards is not changing the register's years";

    // The ledger's year write grants the register's edit right to what it causes, and only for its scope.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("KR_ACCOUNTS:dodawanie")}));
    {
        // The extra right lasts as long as this object. After the closing brace the same user is
        // refused again, which the last check of the test confirms.
        const TCausedWriteScope yearWrite({QStringLiteral("FIXED_ASSETS:edycja")});
        Repo.Enable(Company, BrDate(2026, 1, 1), BrDate(2026, 12, 31), QStringLiteral("ola"));
    }
    // 2026 follows 2025 without a gap, so the two years become one range, signed with the name of
    // the user whose call joined them.
    EXPECT_EQ(Ranges(), QStringList{"2025-01-01..2026-12-31 ola"});
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.Disable(Company, BrDate(2026, 1, 1), BrDate(2026, 12, 31)); }), refused);
}

TEST_F(FixedAssetBalanceRepositoryTest, RangesMergeSplitAndKeepTheirFirstAuthor)
{
    EXPECT_TRUE(Repo.SchemaExists());
    EXPECT_FALSE(Repo.HasBalance(Company));
    Repo.Enable(Company, BrDate(2026, 1, 1), BrDate(2026, 12, 31), QStringLiteral("anna"));
    // The half day is cut off, so the range ends on 31.12.2025 and touches the one starting on
    // 1.1.2026. The joined range takes the name of the later caller, jan, and not anna's.
    Repo.Enable(Company, BrDate(2025, 1, 1), BrDate(2025, 12, 31) + 0.5, QStringLiteral("jan"));
    EXPECT_EQ(Ranges(), QStringList{"2025-01-01..2026-12-31 jan"});
    const TDateTime written = Repo.GetRanges(Company).first().CreatedAt;
    EXPECT_GT(written, 0);

    // Disabling the middle splits the range in two. Both parts keep the author and the creation
    // time of the range they were cut from.
    Repo.Disable(Company, BrDate(2025, 4, 1), BrDate(2025, 6, 30));
    EXPECT_EQ(Ranges(), (QStringList{"2025-01-01..2025-03-31 jan", "2025-07-01..2026-12-31 jan"}));
    for (const TFixedAssetBalanceRange& r : Repo.GetRanges(Company))
        EXPECT_EQ(r.CreatedAt, written) << "a kept part keeps the time it was written";
    // The period reaches past the end of the stored range. Just the common part is removed, and
    // the missing 2027 is no error.
    Repo.Disable(Company, BrDate(2026, 1, 1), BrDate(2027, 12, 31));
    EXPECT_EQ(Ranges(), (QStringList{"2025-01-01..2025-03-31 jan", "2025-07-01..2025-12-31 jan"}));
    // The last day belongs to the range until midnight, so 0.9 of a day into 31.03 is still
    // enabled.
    EXPECT_TRUE(Repo.IsEnabledAt(Company, BrDate(2025, 3, 31) + 0.9));
    EXPECT_FALSE(Repo.IsEnabledAt(Company, BrDate(2025, 4, 1)));

    // A gap of a day keeps ranges apart; a range that bridges them joins all three.
    Repo.Enable(Company, BrDate(2024, 1, 1), BrDate(2024, 12, 30), QStringLiteral("ola"));
    EXPECT_EQ(Ranges().size(), 3);
    EXPECT_EQ(Ranges().first(), u"2024-01-01..2024-12-30 ola");
    // The new range touches the first one, ending on 30.12.2024, covers the first quarter of 2025
    // and touches the last one, starting on 1.7.2025. All three become one range under the new
    // author.
    Repo.Enable(Company, BrDate(2024, 12, 31), BrDate(2025, 6, 30), QStringLiteral("ewa"));
    EXPECT_EQ(Ranges(), (QStringList{"2024-01-01..2025-12-31 ewa"}));
    Repo.Enable(Company, BrDate(2027, 1, 1), BrDate(2027, 12, 31), QStringLiteral("ola"));
    EXPECT_EQ(Ranges(), (QStringList{"2024-01-01..2025-12-31 ewa", "2027-01-01..2027-12-31 ola"})) << "an untouched range keeps its author";

    // One pair is reversed and the other has no start date. Enabling and disabling check the
    // period in the same way and give the same message.
    for (const auto& [from, to] : {std::pair{BrDate(2025, 2, 1), BrDate(2025, 1, 31)}, std::pair{TDateTime(0), BrDate(2025, 1, 31)}}) {
        EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.Enable(Company, from, to, QStringLiteral("jan")); }),
                  u"Podaj okres planu bilansowego (data od nie późniejsza niż data do).");
        EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.Disable(Company, from, to); }),
                  u"Podaj okres planu bilansowego (data od nie późniejsza niż data do).");
    }
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.Enable(0, BrDate(2025, 1, 1), BrDate(2025, 1, 31), QStringLiteral("jan")); }),
              u"Firma o identyfikatorze 0 nie istnieje - wybierz firmę.");

    // Inside the ledger's transaction the write joins it and goes with its rollback.
    try {
        // Inside the transaction the deletion is visible at once. The exception then rolls
        // everything back, and the two ranges are there again; had Disable committed on its own,
        // they would be lost.
        RunInTransaction(Db.Connection(), [&] {
            Repo.Disable(Company, BrDate(2020, 1, 1), BrDate(2030, 12, 31));
            EXPECT_TRUE(Ranges().isEmpty());
            throw EFixedAssetError(QStringLiteral("rok nie zapisany"));
        });
    } catch (const EFixedAssetError&) {
    }
    EXPECT_EQ(Ranges().size(), 2);
}

TEST_F(FixedAssetBalanceRepositoryTest, PlansAreValidatedVersionedAndGuardedAgainstOtherWorkstations)
{
    const TFixedAsset card = Card();
    // A card without a stored plan gives an unsaved one with id 0 and the tax method, so callers
    // need no separate check for a missing row.
    EXPECT_EQ(Repo.GetPlan(card.Id).Id, 0);
    EXPECT_EQ(Repo.GetPlan(card.Id).Method, bmTax);

    TFixedAssetBalancePlan p = NewBalancePlan(card.Id);
    // The linear method needs either a useful life or a yearly rate, and the new plan has neither.
    p.Method = bmLinear;
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.SavePlan(p, QStringLiteral("jan")); }),
              u"Metoda liniowa - podaj okres ekonomicznej użyteczności (miesiące) albo stawkę roczną (od 0,01 do 100%).");
    TFixedAssetBalancePlan none = NewBalancePlan(0);
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.SavePlan(none, QStringLiteral("jan")); }), u"Najpierw zapisz kartę środka trwałego.");
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly_bilansowy")), 0);

    p.UsefulLifeMonths = 120;
    p.Notes = QStringLiteral("  wycena biegłego ");
    // Taken before the save, so this copy still has id 0. Saving it later is an attempt to add a
    // second plan for the card and is refused, instead of overwriting the first.
    TFixedAssetBalancePlan copy = p;
    Repo.SavePlan(p, QStringLiteral("jan"));
    EXPECT_GT(p.Id, 0);
    EXPECT_EQ(p.Version, 1);
    EXPECT_EQ(p.CreatedBy, u"jan");
    const TFixedAssetBalancePlan stored = Repo.GetPlan(card.Id);
    EXPECT_EQ(stored.Id, p.Id);
    EXPECT_EQ(stored.UsefulLifeMonths, 120);
    EXPECT_EQ(stored.Notes, u"wycena biegłego");
    EXPECT_EQ(stored.Version, 1);

    // Another workstation saved a plan for the card meanwhile: a copy read before it is refused.
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.SavePlan(copy, QStringLiteral("ola")); }),
              u"Kartę zmienił w międzyczasie inny użytkownik (plan bilansowy) - otwórz ją ponownie.");
    // This copy keeps version 1 while the save below raises the stored version to 2. Saving it
    // would undo ola's change, so the version difference is reported.
    TFixedAssetBalancePlan stale = p;
    p.UsefulLifeMonths = 60;
    Repo.SavePlan(p, QStringLiteral("ola"));
    EXPECT_EQ(p.Version, 2);
    EXPECT_EQ(p.ModifiedBy, u"ola");
    EXPECT_EQ(p.CreatedBy, u"jan");
    EXPECT_EQ(Repo.GetPlan(card.Id).ModifiedBy, u"ola");
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.SavePlan(stale, QStringLiteral("jan")); }),
              u"Plan bilansowy karty zmienił w międzyczasie inny użytkownik - otwórz kartę ponownie.");
    // With the row gone, the plan can be neither updated nor silently added again, and the message
    // differs from the one for a changed plan.
    Exec(QStringLiteral("DELETE FROM srodek_trwaly_bilansowy"));
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.SavePlan(p, QStringLiteral("jan")); }),
              u"Plan bilansowy karty został w międzyczasie usunięty - otwórz kartę ponownie.");

    // A stored method outside the enumeration is refused while reading.
    Repo.SavePlan(copy = NewBalancePlan(card.Id), QStringLiteral("jan"));
    // The table's CHECK constraint would reject the value 9, so SQLite is told to ignore such
    // constraints for this one update and to enforce them again afterwards.
    Exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    Exec(QStringLiteral("UPDATE srodek_trwaly_bilansowy SET metoda = 9"));
    Exec(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.GetPlan(card.Id); }), u"Nieznana metoda amortyzacji bilansowej: 9.");
}

TEST_F(FixedAssetBalanceRepositoryTest, EventsCannotTakeTheNetValueBelowZeroNorLoseTheirReversal)
{
    const TFixedAsset card = Card();
    SavedPlan(card);
    // 100,00 a month from April: the net value of June 2025 is 11 700,00.
    TFixedAssetBalanceEvent tooBig = Event(card, BrDate(2025, 6, 15), bekImpairment, "11700.01");
    const QString message = MessageOf<EFixedAssetBalanceError>([&] { Repo.AddEvent(tooBig, QStringLiteral("jan")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Odpisy aktualizujące przekraczają wartość bilansową netto środka w"))) << message.toStdString();
    EXPECT_TRUE(message.contains(MonthYearToText(2025, 6))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("(brakuje 0,01 zł)."))) << message.toStdString();
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly_odpis_aktualizujacy")), 0);

    // Saving drops the time of day and the spaces around the description, and changes the passed
    // event accordingly.
    TFixedAssetBalanceEvent down = Event(card, BrDate(2025, 6, 15) + 0.4, bekImpairment, "3000");
    down.Description = QStringLiteral(" test utraty wartości ");
    Repo.AddEvent(down, QStringLiteral("jan"));
    EXPECT_GT(down.Id, 0);
    EXPECT_EQ(down.Date, BrDate(2025, 6, 15));
    EXPECT_EQ(down.Description, u"test utraty wartości");
    EXPECT_EQ(down.CreatedBy, u"jan");
    // The copy already has an id. Stored events are not edited, so passing one again is refused
    // rather than stored as a duplicate.
    TFixedAssetBalanceEvent again = down;
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.AddEvent(again, QStringLiteral("jan")); }),
              u"Zapisanego odpisu aktualizującego nie poprawia się - usuń go i dodaj ponownie.");
    // Reversals may not exceed the write-downs made up to that day, here 3000.
    TFixedAssetBalanceEvent tooMuchBack = Event(card, BrDate(2025, 9, 1), bekReversal, "3000.01");
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.AddEvent(tooMuchBack, QStringLiteral("jan")); }),
              u"Rozwiązanie odpisu (3 000,01 zł) przekracza odpisy aktualizujące do tego dnia (3 000,00 zł).");
    TFixedAssetBalanceEvent back = Event(card, BrDate(2025, 9, 1), bekReversal, "1000");
    Repo.AddEvent(back, QStringLiteral("jan"));
    ASSERT_EQ(Repo.GetEvents(card.Id).size(), 2);

    // A plan that the stored write-down would exceed is refused too.
    TFixedAssetBalancePlan oneOff = Repo.GetPlan(card.Id);
    oneOff.Method = bmOneOff;
    oneOff.UsefulLifeMonths = 0;
    EXPECT_TRUE(MessageOf<EFixedAssetBalanceError>([&] { Repo.SavePlan(oneOff, QStringLiteral("jan")); })
                    .startsWith(QStringLiteral("Odpisy aktualizujące przekraczają wartość bilansową netto środka w")));
    EXPECT_EQ(Repo.GetPlan(card.Id).Method, bmLinear);

    // Removing the write-down would leave a reversal of 1000 with nothing to reverse. The reversal
    // has to go first.
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.DeleteEvent(down.Id); }),
              u"Nie można usunąć odpisu aktualizującego - jest rozwiązany. Najpierw usuń rozwiązanie.");
    Repo.DeleteEvent(back.Id);
    Repo.DeleteEvent(down.Id);
    Repo.DeleteEvent(down.Id); // gone already: nothing happens
    EXPECT_TRUE(Repo.GetEvents(card.Id).isEmpty());
}

TEST_F(FixedAssetBalanceRepositoryTest, UnitsOfAMonthAreReplacedAndZeroRemovesThem)
{
    const TFixedAsset card = Card();
    Repo.SetUnits(card.Id, 2025, 4, BrAmount("120.5"));
    Repo.SetUnits(card.Id, 2025, 5, Currency::FromInt(80));
    // The second value for April replaces the first and is not added to it: the result is 100, not
    // 220.5.
    Repo.SetUnits(card.Id, 2025, 4, Currency::FromInt(100));
    TFixedAssetUnitsList units = Repo.GetUnits(card.Id);
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(UnitsOfMonth(units, 2025, 4), Currency::FromInt(100));
    // Zero deletes the month's row instead of storing a zero, so May is the one row left.
    Repo.SetUnits(card.Id, 2025, 4, Currency());
    units = Repo.GetUnits(card.Id);
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units.first().Month, 5);

    // The cases lie just outside the accepted values: months 0 and 13, and the years 1949 and
    // 2100. Even −0.0001 is negative; rounding to two decimals before the check would let it
    // through as zero.
    const struct {
        int Year, Month;
        const char* Units;
        const char* Message;
    } refused[] = {
        {2025, 13, "1", "Podaj poprawny miesiąc jednostek."},
        {2025, 0, "1", "Podaj poprawny miesiąc jednostek."},
        {1949, 12, "1", "Podaj poprawny miesiąc jednostek."},
        {2100, 1, "1", "Podaj poprawny miesiąc jednostek."},
        {2025, 6, "-0.0001", "Liczba jednostek nie może być ujemna."},
    };
    for (const auto& c : refused)
        EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.SetUnits(card.Id, c.Year, c.Month, BrAmount(c.Units)); }),
                  QString::fromUtf8(c.Message))
            << c.Year << "-" << c.Month;
    // No card has this id, so the units would belong to nothing.
    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.SetUnits(card.Id + 100, 2025, 1, Currency::FromInt(1)); }),
              u"Najpierw zapisz kartę środka trwałego.");
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly_bilans_jednostki")), 1);

    // Deleting the card takes its plan, events and units with it.
    SavedPlan(card);
    TFixedAssetBalanceEvent e = Event(card, BrDate(2025, 6, 1), bekImpairment, "10");
    Repo.AddEvent(e, QStringLiteral("jan"));
    // The three tables are counted without a filter, so a row left behind by the deleted card
    // would be found.
    Assets.Delete(card.Id);
    for (const char* t : {"srodek_trwaly_bilansowy", "srodek_trwaly_odpis_aktualizujacy", "srodek_trwaly_bilans_jednostki"})
        EXPECT_EQ(Count(QString::fromLatin1(t)), 0) << t;
}

TEST_F(FixedAssetBalanceRepositoryTest, CardWritesNeedTheRightsOfFixedAssets)
{
    // The card, plan and event are created while the administrator is signed in, as the refused
    // writes below need something to act on.
    const TFixedAsset card = Card();
    const TFixedAssetBalancePlan plan = SavedPlan(card);
    TFixedAssetBalanceEvent stored = Event(card, BrDate(2025, 6, 1), bekImpairment, "10");
    Repo.AddEvent(stored, QStringLiteral("jan"));
    // Puts together the version, useful life and numbers of events and units, "1/120/1/0" before
    // the writes. Each write in the table would change at least one of the four.
    auto state = [&] {
        const TFixedAssetBalancePlan p = Repo.GetPlan(card.Id);
        return QStringLiteral("%1/%2/%3/%4").arg(p.Version).arg(p.UsefulLifeMonths).arg(Repo.GetEvents(card.Id).size()).arg(Repo.GetUnits(card.Id).size());
    };
    // Plans and units need the edit right, while adding and deleting an event need their own. The
    // inputs are otherwise acceptable, so a refusal comes from the rights alone.
    const struct {
        const char* Case;
        TUserPermission Right;
        std::function<void()> Write;
    } writes[] = {
        {"plan", upEdit, [&] { TFixedAssetBalancePlan p = plan; p.UsefulLifeMonths = 60; Repo.SavePlan(p, QStringLiteral("x")); }},
        {"event", upAdd, [&] { TFixedAssetBalanceEvent e = Event(card, BrDate(2025, 7, 1), bekImpairment, "5"); Repo.AddEvent(e, QStringLiteral("x")); }},
        {"delete event", upDelete, [&] { Repo.DeleteEvent(stored.Id); }},
        {"units", upEdit, [&] { Repo.SetUnits(card.Id, 2025, 1, Currency::FromInt(5)); }},
    };
    for (const auto& w : writes)
        ExpectRefusedWithNothingWritten(QStringLiteral("FIXED_ASSETS"), w.Case, w.Write, state, NoPermissionMessage(w.Right));
}

TEST_F(FixedAssetBalanceRepositoryTest, PeriodValuesTakeTheBalanceAmountsOnlyInEnabledMonths)
{
    const TFixedAsset own = Card("ST/2025/001");
    // The card with its own plan takes 200 a month for tax and 100 for the balance sheet, which
    // keeps the two apart in the sums below. The others cover a card without a plan and cards
    // disposed of or entered around the period.
    SavedPlan(own);
    const TFixedAsset taxOnly = Card("ST/2025/002");
    TFixedAsset disposed = Card("ST/2025/003");
    Exec(QStringLiteral("UPDATE srodek_trwaly SET data_zbycia = '2025-06-20 00:00:00.000', sposob_zbycia = 2 WHERE id = %1").arg(disposed.Id));
    // Disposed of on the last day before the year that is asked about, so it must not appear
    // there.
    const TFixedAsset gone = Card("ST/2024/001", BrDate(2024, 1, 10));
    Exec(QStringLiteral("UPDATE srodek_trwaly SET data_zbycia = '2024-12-31 00:00:00.000', sposob_zbycia = 2 WHERE id = %1").arg(gone.Id));
    const TFixedAsset later = Card("ST/2026/001", BrDate(2026, 1, 5));
    // An improvement of 1 200,00 in August: from September the tax base is 13 200,00 (220,00 a month).
    TFixedAssetChange improvement;
    improvement.AssetId = taxOnly.Id;
    improvement.Date = BrDate(2025, 8, 10);
    improvement.Kind = fckImprovement;
    improvement.Amount = Currency::FromInt(1200);
    Assets.SaveChange(improvement);

    EXPECT_EQ(MessageOf<EFixedAssetBalanceError>([&] { Repo.PeriodValues(Company, BrDate(2025, 2, 1), BrDate(2025, 1, 31)); }),
              u"Podaj okres (data od nie późniejsza niż data do).");

    // Without ranges the books take the tax amounts.
    TFixedAssetPeriodValuesList year = Repo.PeriodValues(Company, BrDate(2025, 1, 1), BrDate(2025, 12, 31));
    ASSERT_EQ(year.size(), 3) << "disposed before the period and entered after it are absent";
    EXPECT_EQ(ValuesOf(year, gone.Id), nullptr);
    EXPECT_EQ(ValuesOf(year, later.Id), nullptr);
    const TFixedAssetPeriodValues* v = ValuesOf(year, own.Id);
    ASSERT_NE(v, nullptr);
    // Months counts the calendar months of the period, not those with a write-off, which are nine
    // here. BalanceMonths counts the months in enabled ranges.
    EXPECT_EQ(v->Months, 12);
    EXPECT_EQ(v->BalanceMonths, 0);
    EXPECT_EQ(v->TaxAmount, Currency::FromInt(1800));
    EXPECT_EQ(v->BalanceAmount, Currency::FromInt(900));
    EXPECT_EQ(v->BookAmount, v->TaxAmount);
    EXPECT_EQ(v->BalancePlan.UsefulLifeMonths, 120);
    EXPECT_EQ(v->BalanceNetValue, Currency::FromInt(11100));
    EXPECT_EQ(v->TaxAccumulated, Currency::FromInt(1800));
    const TFixedAssetPeriodValues* t = ValuesOf(year, taxOnly.Id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->BalancePlan.Id, 0);
    EXPECT_EQ(t->TaxValueChange, Currency::FromInt(1200));
    EXPECT_EQ(t->TaxBase, Currency::FromInt(13200));
    // April to August give 5 × 200 = 1000, and September to December 4 × 220 = 880, because the
    // August improvement works from the next month.
    EXPECT_EQ(t->TaxAmount, Currency::FromInt(1000 + 880));
    EXPECT_EQ(t->BalanceAmount, t->TaxAmount) << "the tax method follows the tax plan";
    const TFixedAssetPeriodValues* d = ValuesOf(year, disposed.Id);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Disposed);
    // April, May and June are charged, including the month of disposal, so 600 is taken off.
    // Without a plan of its own, the balance value is the same.
    EXPECT_EQ(d->TaxNetAtDisposal, Currency::FromInt(12000 - 600));
    EXPECT_EQ(d->BalanceNetAtDisposal, Currency::FromInt(12000 - 600));
    EXPECT_FALSE(v->Disposed);

    // Enabled from July: the last six months take the balance amounts.
    Repo.Enable(Company, BrDate(2025, 7, 15), BrDate(2026, 12, 31), QStringLiteral("jan"));
    year = Repo.PeriodValues(Company, BrDate(2025, 1, 1), BrDate(2025, 12, 31));
    // The list was assigned anew, so the earlier pointer can no longer be used.
    v = ValuesOf(year, own.Id);
    EXPECT_EQ(v->BalanceMonths, 6);
    // April to June at the tax amount and July to December at the balance amount give 600 + 600 =
    // 1200. The difference from tax is −600.
    EXPECT_EQ(v->BookAmount, Currency::FromInt(3 * 200 + 6 * 100));
    EXPECT_EQ(v->BookTaxDifference, Currency::FromInt(6 * (100 - 200)));
    EXPECT_EQ(v->BookNonDeductible, Currency());

    // Both ends fall on 30 September, the second one late in the day. The time is dropped, so the
    // period is valid, and the full month's write-off is reported for that single day.
    const TFixedAssetPeriodValuesList month = Repo.PeriodValues(Company, BrDate(2025, 9, 30), BrDate(2025, 9, 1) + 29.9);
    ASSERT_EQ(month.size(), 2) << "the card disposed in June is gone in September";
    EXPECT_EQ(ValuesOf(month, own.Id)->Months, 1);
    EXPECT_EQ(ValuesOf(month, own.Id)->BookAmount, Currency::FromInt(100));
    EXPECT_EQ(ValuesOf(month, taxOnly.Id)->BookAmount, Currency::FromInt(220));
    EXPECT_EQ(ValuesOf(month, taxOnly.Id)->TaxValueChange, Currency()) << "the change lies in August";
}

TEST_F(FixedAssetBalanceRepositoryTest, TemporaryDifferenceOfACarAboveItsCostLimit)
{
    // 200 000,00 at 20 % × 1,2: 4 000,00 a month from December 2022, so 100 000,00 net at the end of 2024.
    TFixedAsset car = NewFixedAsset(Company, fakTangible, BrDate(2022, 11, 15));
    car.InventoryNumber = QStringLiteral("ST/2022/001");
    car.Name = QStringLiteral("Samochód osobowy");
    car.KstSymbol = QStringLiteral("741");
    car.InitialValue = Currency::FromInt(200000);
    car.Rate = Currency::FromInt(20);
    car.Coefficient = BrAmount("1.2");
    Assets.Save(car);
    // The limit is written straight to the card's row, and the calculation below picks it up from
    // there. Of the value, 50000 / 200000 = 25 % lies above it.
    Exec(QStringLiteral("UPDATE srodek_trwaly SET limit_wartosci = 150000 WHERE id = %1").arg(car.Id));
    TFixedAssetBalancePlan p = NewBalancePlan(car.Id);
    p.Method = bmLinear;
    p.UsefulLifeMonths = 80; // 2 500,00 a month
    Repo.SavePlan(p, QStringLiteral("jan"));

    const TFixedAssetTemporaryDifferences diffs = Repo.TemporaryDifferences(Company, BrDate(2024, 12, 31));
    ASSERT_EQ(diffs.size(), 1);
    const TFixedAssetTemporaryDifference& d = diffs.first();
    EXPECT_EQ(d.InventoryNumber, u"ST/2022/001");
    // December 2022 to December 2024 are 25 months of 4000, which leaves 100000. A quarter of
    // that, 25000, will never be deductible.
    EXPECT_EQ(d.TaxNetValue, Currency::FromInt(100000));
    EXPECT_EQ(d.TaxNonDeductibleNet, Currency::FromInt(25000));
    EXPECT_EQ(d.BalanceNetValue, Currency::FromInt(200000 - 25 * 2500));
    // The balance net value of 137500 is compared with the tax value that can still be deducted,
    // 100000 − 25000 = 75000. The difference is 62500; leaving out the car limit would give 37500.
    EXPECT_EQ(d.Difference, Currency::FromInt(137500 - 75000));
    EXPECT_TRUE(Repo.TemporaryDifferences(Company, BrDate(2022, 11, 14)).isEmpty()) << "not yet entered";
}
