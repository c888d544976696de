/*
 * Runs assets under construction through a real test database: an investment is saved, outlays add
 * to its balance, and write-offs and transfers take from it. A transfer also creates a fixed asset
 * card through the register's own repository, so the tests check both sides and count table rows
 * after refusals. Model functions for texts and validation are checked first, without stored data.
 * The repositories fill the structs passed to them (Id, Version, number, company), and later steps
 * rely on those values. A session user must be installed before a write, because the rights are
 * checked against it.
 */
#include "assets/register/uFixedAssetConstruction.h"

#include "assets/register/uFixedAssetRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/RightsProbe.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>

namespace {

struct TBcSteps {
    // Registration has to happen before the test database is built, which is why this is a type
    // with a constructor: as the first member of the fixture it is initialised ahead of Db.
    TBcSteps() { RegisterFixedAssetMigrations(); }
};

Currency BcAmount(const char* AText)
{
    return Currency::FromString(QString::fromUtf8(AText));
}

TDateTime BcDate(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// Members are initialised in the order written: migrations, database, company, then the two
// repositories. Repo keeps a pointer to Assets and Assets one to the connection, so moving a
// declaration would hand out a pointer to something not yet built.
class FixedAssetConstructionTest : public ::testing::Test {
protected:
    TBcSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TFixedAssetRepository Assets{&Db.Connection()};
    TFixedAssetConstructionRepository Repo{&Assets};

    FixedAssetConstructionTest() { TFixedSessionUser::Install(QStringLiteral("jan"), true); }
    // The session user is global state; clearing it keeps one test's login from leaking into the
    // next.
    ~FixedAssetConstructionTest() override { SetSessionUser(nullptr); }

    // Stores an investment and returns it as the repository left it, with Id and Version set. The
    // start date carries 0.4 of a day on purpose, so that tests can see the time of day being
    // dropped.
    TFixedAssetConstruction Saved(const char* ANumber, const char* AName = "Hala magazynowa")
    {
        TFixedAssetConstruction c = NewConstruction(Company, BcDate(2025, 3, 1) + 0.4);
        c.Number = QString::fromUtf8(ANumber);
        c.Name = QString::fromUtf8(AName);
        Repo.SaveConstruction(c, QStringLiteral("jan"));
        return c;
    }

    // Builds a movement in memory only, for tests that expect AddItem to refuse it; Added does the
    // same and stores it.
    TFixedAssetConstructionItem Item(const TFixedAssetConstruction& AConstruction, TDateTime ADate, TConstructionItemKind AKind,
                                     const char* AAmount)
    {
        TFixedAssetConstructionItem i;
        i.ConstructionId = AConstruction.Id;
        i.Date = ADate;
        i.Kind = AKind;
        i.Amount = BcAmount(AAmount);
        return i;
    }

    TFixedAssetConstructionItem Added(const TFixedAssetConstruction& AConstruction, TDateTime ADate, TConstructionItemKind AKind,
                                      const char* AAmount)
    {
        TFixedAssetConstructionItem i = Item(AConstruction, ADate, AKind, AAmount);
        Repo.AddItem(i, QStringLiteral("jan"));
        return i;
    }

    // The card the finished investment becomes, taken into use on ADay.
    TFixedAsset NewCard(TDateTime ADay, const char* ANumber = "ST/2025/001")
    {
        // InitialValue stays zero because the transfer sets it from the amount moved. The blanks
        // around the name are there to show that the transfer's description is trimmed.
        TFixedAsset a = NewFixedAsset(Company, fakTangible, ADay);
        a.InventoryNumber = QString::fromUtf8(ANumber);
        a.Name = QStringLiteral(" Hala magazynowa A ");
        a.KstSymbol = QStringLiteral("580");
        a.Rate = Currency::FromInt(20);
        return a;
    }

    // AFrom is pasted after FROM as it stands, so it must be a table name or SQL written in the
    // test itself.
    qint64 Count(const QString& AFrom)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + AFrom);
        q.Open();
        return q.Fields(0).AsInt64();
    }
};

} // namespace

TEST_F(FixedAssetConstructionTest, ModelTextsAndChecks)
{
    // Code 4 lies just past the last kind: 3 is the write-off, and an unknown code throws instead
    // of falling back to a default.
    EXPECT_EQ(MessageOf<EArgumentOutOfRange>([] { ConstructionItemKindFromCode(4); }), u"Nieznany rodzaj ruchu środka trwałego w budowie: 4.");
    EXPECT_EQ(ConstructionItemKindText(ConstructionItemKindFromCode(3)), u"Rozchód (zaniechanie, odpis)");
    EXPECT_EQ(ConstructionItemKindSign(cikTransfer), -1);
    // Kind is left at its default, which the expected text shows to be an outlay. The amount gains
    // a second decimal and grouped thousands, and the description loses its blanks.
    TFixedAssetConstructionItem i;
    i.Date = BcDate(2025, 3, 10);
    i.Amount = BcAmount("1234.5");
    i.Description = QStringLiteral(" cement ");
    EXPECT_EQ(ConstructionItemText(i), u"Nakład 10.03.2025: 1 234,50 zł - cement");

    TFixedAssetConstruction c = NewConstruction(1, BcDate(2025, 3, 1) + 0.7);
    EXPECT_EQ(c.StartDate, BcDate(2025, 3, 1));
    // The state follows from what is left of the outlays and where the rest went. 100 - 40 leaves
    // 60, so work goes on; 100 - 60 - 40 leaves nothing and part was transferred, so it counts as
    // transferred; 100 - 100 leaves nothing with no transfer at all, so it was abandoned.
    const struct {
        const char* Outlays;
        const char* Transferred;
        const char* WrittenOff;
        const char* State;
    } states[] = {{"0", "0", "0", "Bez nakładów"}, {"100", "40", "0", "W budowie"}, {"100", "60", "40", "Przeniesiona na środki trwałe"},
                  {"100", "0", "100", "Zaniechana"}};
    for (const auto& s : states) {
        c.Outlays = BcAmount(s.Outlays);
        c.Transferred = BcAmount(s.Transferred);
        c.WrittenOff = BcAmount(s.WrittenOff);
        EXPECT_EQ(ConstructionStateText(c), QString::fromUtf8(s.State)) << s.State;
    }

    // Each refused row breaks one rule and is otherwise valid, so the message can come from that
    // rule alone. A start of 0 stands for a date not given, 1 is simply a date that is present,
    // and the last row expects an empty message, which means valid.
    const struct {
        const char* Number;
        const char* Name;
        TDateTime Start;
        const char* Message;
    } cases[] = {
        {" ", "Hala", 1, "Podaj numer środka trwałego w budowie."},
        {"BUD/2025/0000000000000000000001", "Hala", 1, "Numer może mieć najwyżej 30 znaków."},
        {"BUD/1", "", 1, "Podaj nazwę inwestycji (środka trwałego w budowie)."},
        {"BUD/1", "Hala", 0, "Podaj datę rozpoczęcia inwestycji."},
        {"BUD/1", "Hala", 1, ""},
    };
    for (const auto& v : cases) {
        TFixedAssetConstruction x = NewConstruction(1, v.Start);
        x.Number = QString::fromUtf8(v.Number);
        x.Name = QString::fromUtf8(v.Name);
        EXPECT_EQ(ValidateConstruction(x), QString::fromUtf8(v.Message)) << v.Message;
    }
    // The date is checked before the amount: the default item lacks both, yet the date is
    // reported. Zero and 1 000 000 000 get the same message, so the accepted range has an upper
    // end too.
    TFixedAssetConstructionItem bad;
    EXPECT_EQ(ValidateConstructionItem(bad), u"Podaj datę ruchu.");
    bad.Date = 1;
    EXPECT_EQ(ValidateConstructionItem(bad), u"Podaj kwotę (większą od 0).");
    bad.Amount = BcAmount("1000000000");
    EXPECT_EQ(ValidateConstructionItem(bad), u"Podaj kwotę (większą od 0).");
}

TEST_F(FixedAssetConstructionTest, InvestmentsNumberedUniqueAndVersioned)
{
    EXPECT_TRUE(Repo.SchemaExists());
    EXPECT_EQ(Repo.NextNumber(Company, 2026), u"BUD/2026/001");
    // The next number is the highest numeric ending of that year plus one, with the prefix
    // compared regardless of case. For 2026 the endings are 1 and 7, x9 is no number, so 008
    // follows and the gap from 2 to 6 stays open; 2025 has its own sequence, 10 giving 011.
    for (const char* n : {"BUD/2026/001", "bud/2026/007", "BUD/2025/010", "BUD/2026/x9"})
        Saved(n);
    EXPECT_EQ(Repo.NextNumber(Company, 2026), u"BUD/2026/008");
    EXPECT_EQ(Repo.NextNumber(Company, 2025), u"BUD/2025/011");

    // The number is trimmed and then compared without regard to case, so this one meets
    // BUD/2026/001. The message quotes it as typed, minus the blanks.
    TFixedAssetConstruction twin = NewConstruction(Company, BcDate(2026, 1, 2));
    twin.Number = QStringLiteral(" Bud/2026/001 ");
    twin.Name = QStringLiteral("Wiata");
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.SaveConstruction(twin, QStringLiteral("jan")); }),
              u"Numer Bud/2026/001 ma już środek trwały w budowie Hala magazynowa.");
    twin.CompanyId = 0;
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.SaveConstruction(twin, QStringLiteral("jan")); }),
              u"Firma o identyfikatorze 0 nie istnieje - wybierz firmę.");

    TFixedAssetConstruction c = Saved("BUD/2026/010", "Linia produkcyjna");
    EXPECT_EQ(c.Version, 1);
    EXPECT_EQ(c.CreatedBy, u"jan");
    EXPECT_EQ(c.StartDate, BcDate(2025, 3, 1));
    // This copy keeps version 1 while saving c raises the stored row to 2. The later save of the
    // copy is refused by that difference, so it cannot overwrite the other user's change.
    TFixedAssetConstruction stale = c;
    c.Notes = QStringLiteral(" etap I ");
    // The author of the change comes from the name passed in, not from the session user, and the
    // struct is updated in place with the trimmed notes and the new version.
    Repo.SaveConstruction(c, QStringLiteral("ola"));
    EXPECT_EQ(c.Version, 2);
    EXPECT_EQ(c.Notes, u"etap I");
    EXPECT_EQ(c.ModifiedBy, u"ola");
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.SaveConstruction(stale, QStringLiteral("jan")); }),
              u"Środek trwały w budowie zmienił w międzyczasie inny użytkownik - otwórz go ponownie.");
    // Copied after the second save, so its version is current and the change of company is what
    // gets refused.
    TFixedAssetConstruction moved = c;
    moved.CompanyId = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.SaveConstruction(moved, QStringLiteral("jan")); }),
              u"Nie można przenieść środka trwałego w budowie do innej firmy.");
    TFixedAssetConstruction gone = c;
    gone.Id = 999;
    // Without a free number the save would meet the clash with c's own number, as Id 999 is a
    // different record; the new number lets it get as far as the absent row.
    gone.Number = QStringLiteral("BUD/2026/011");
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.SaveConstruction(gone, QStringLiteral("jan")); }),
              u"Środek trwały w budowie został w międzyczasie usunięty.");
    // Four from the loop and BUD/2026/010; the refused saves added no row.
    EXPECT_EQ(Repo.GetConstructions(Company).size(), 5);
}

TEST_F(FixedAssetConstructionTest, TransfersAndWriteOffsStayWithinTheOutlays)
{
    TFixedAssetConstruction c = Saved("BUD/2025/001");
    // A zero amount asks for the whole balance of the day. With no outlays that balance is zero,
    // so there is nothing to turn into a card.
    TFixedAsset early = NewCard(BcDate(2025, 3, 5));
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.TransferToAsset(c.Id, BcDate(2025, 3, 5), Currency(), early, QStringLiteral("jan")); }),
              u"Brak nakładów do przeniesienia na dzień przeniesienia.");

    const TFixedAssetConstructionItem outlay = Added(c, BcDate(2025, 3, 10) + 0.6, cikOutlay, "1000");
    EXPECT_EQ(outlay.Date, BcDate(2025, 3, 10));
    EXPECT_EQ(outlay.ConstructionNumber, u"BUD/2025/001");
    EXPECT_EQ(outlay.CompanyId, Company);
    // The balance is checked by date, not in total: 1 000 is booked for 10 March, but on 9 March
    // there is still 0, so a write-off of 1 lacks 1,00.
    TFixedAssetConstructionItem tooMuch = Item(c, BcDate(2025, 3, 9), cikWriteOff, "1");
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.AddItem(tooMuch, QStringLiteral("jan")); }),
              u"Przeniesienie i rozchód przekraczają nakłady na dzień 09.03.2025 (brakuje 1,00 zł).");
    Added(c, BcDate(2025, 3, 20), cikWriteOff, "300");
    // Movements count from their own date on: 1 000 on 15 March, then 1 000 - 300 = 700 once the
    // write-off of 20 March is in.
    EXPECT_EQ(Repo.BalanceAt(c.Id, BcDate(2025, 3, 15)), Currency::FromInt(1000));
    EXPECT_EQ(Repo.BalanceAt(c.Id, BcDate(2025, 3, 31)), Currency::FromInt(700));

    // AddItem refuses this kind even though 700 is available, since a transfer stored this way
    // would have no card behind it.
    TFixedAssetConstructionItem transfer = Item(c, BcDate(2025, 3, 31), cikTransfer, "700");
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.AddItem(transfer, QStringLiteral("jan")); }),
              u"Przeniesienie na środek trwały - utwórz kartę środka trwałego (przenieś).");
    // The Id is already set, and AddItem only inserts. A correction means deleting the movement
    // and adding it again, which runs the balance check anew.
    TFixedAssetConstructionItem stored = outlay;
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.AddItem(stored, QStringLiteral("jan")); }),
              u"Zapisanego ruchu nie poprawia się - usuń go i dodaj ponownie.");

    TFixedAsset card = NewCard(BcDate(2025, 3, 31));
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.TransferToAsset(c.Id, BcDate(2025, 3, 31), Currency::FromInt(800), card, QStringLiteral("jan")); }),
              u"Przeniesienie i rozchód przekraczają nakłady na dzień 31.03.2025 (brakuje 100,00 zł).");
    TFixedAsset foreign = card;
    foreign.CompanyId = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.TransferToAsset(c.Id, BcDate(2025, 3, 31), Currency(), foreign, QStringLiteral("jan")); }),
              u"Karta środka trwałego musi należeć do firmy inwestycji.");
    // Neither the excessive amount nor the card of another company left a card row behind.
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly")), 0);

    // Currency() takes the full 700 left. The caller's card comes back completed: its initial
    // value is that amount, and its document is the investment's number, which ties the card to
    // its origin.
    const TFixedAssetConstructionItem moved = Repo.TransferToAsset(c.Id, BcDate(2025, 3, 31) + 0.5, Currency(), card, QStringLiteral("jan"));
    EXPECT_GT(card.Id, 0);
    EXPECT_EQ(card.InitialValue, Currency::FromInt(700));
    EXPECT_EQ(card.Source, asProduction);
    EXPECT_EQ(card.Document, u"BUD/2025/001");
    EXPECT_EQ(moved.AssetId, card.Id);
    EXPECT_EQ(moved.Amount, Currency::FromInt(700));
    EXPECT_EQ(moved.Description, u"Hala magazynowa A");
    EXPECT_EQ(moved.AssetNumber, u"ST/2025/001");
    // The card now has an Id, and a transfer accepts only one that has not been stored.
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.TransferToAsset(c.Id, BcDate(2025, 3, 31), Currency(), card, QStringLiteral("jan")); }),
              u"Przeniesienie tworzy nową kartę środka trwałego.");

    TFixedAssetConstruction read;
    ASSERT_TRUE(Repo.FindConstruction(c.Id, read));
    EXPECT_EQ(read.Outlays, Currency::FromInt(1000));
    EXPECT_EQ(read.Transferred, Currency::FromInt(700));
    EXPECT_EQ(read.WrittenOff, Currency::FromInt(300));
    EXPECT_EQ(ConstructionStateText(read), u"Przeniesiona na środki trwałe");

    // The end day of a period is included.
    const TFixedAssetConstructionItems march = Repo.Movements(Company, BcDate(2025, 3, 1), BcDate(2025, 3, 31));
    ASSERT_EQ(march.size(), 3);
    EXPECT_EQ(march.last().Kind, cikTransfer);
    EXPECT_EQ(march.last().AssetNumber, u"ST/2025/001");
    // The outlay of the 10th and the transfer of the 31st fall just outside, which leaves the
    // write-off of the 20th.
    EXPECT_EQ(Repo.Movements(Company, BcDate(2025, 3, 11), BcDate(2025, 3, 30)).size(), 1);

    // Deleting an outlay checks the later days again and names the first that falls short: on 20
    // March the write-off of 300 would have 0 to draw on.
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.DeleteItem(outlay.Id); }),
              u"Przeniesienie i rozchód przekraczają nakłady na dzień 20.03.2025 (brakuje 300,00 zł).");
    EXPECT_EQ(MessageOf<EFixedAssetError>([&] { Repo.DeleteConstruction(c.Id); }),
              u"Nie można usunąć BUD/2025/001 Hala magazynowa - część nakładów przeniesiono na środki trwałe. Najpierw usuń przeniesienie.");

    // Posted write-offs of the card stop the deletion of its transfer; once unposted, the card goes with it.
    Assets.GenerateDepreciation(Company, 2025, 4);
    Assets.MarkPosted(Company, 2025, 4, QStringLiteral("jan"));
    EXPECT_TRUE(MessageOf<EFixedAssetError>([&] { Repo.DeleteItem(moved.Id); }).startsWith(QStringLiteral("Nie można usunąć karty")));
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly")), 1);
    // Puts the rows back to pending directly in the table, skipping the administrator and reason
    // that UnmarkPosted asks for, as only the result matters here.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE amortyzacja_odpis SET stan = 1"));
    Repo.DeleteItem(moved.Id);
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly")), 0);
    // The outlay and the write-off stay; with the transfer gone, the investment can be deleted,
    // and its movements go with it.
    EXPECT_EQ(Repo.GetItems(c.Id).size(), 2);

    Repo.DeleteConstruction(c.Id);
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly_budowa")), 0);
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly_budowa_pozycja")), 0);
    Repo.DeleteConstruction(c.Id); // gone: nothing happens
}

TEST_F(FixedAssetConstructionTest, ACardTheRegisterRefusesLeavesNoTransfer)
{
    TFixedAssetConstruction c = Saved("BUD/2025/001");
    Added(c, BcDate(2025, 3, 10), cikOutlay, "1000");
    TFixedAsset card = NewCard(BcDate(2025, 3, 31));
    // A card without an inventory number is refused by the register, so the transfer fails at the
    // card and not at the balance, which would allow it.
    card.InventoryNumber.clear();
    const QString message = MessageOf<EFixedAssetError>([&] { Repo.TransferToAsset(c.Id, BcDate(2025, 3, 31), Currency(), card, QStringLiteral("jan")); });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(card.Id, 0);
    EXPECT_TRUE(card.InitialValue.IsZero()) << "the caller's card is left as it was";
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly")), 0);
    // Just the outlay from the start of the test.
    EXPECT_EQ(Repo.GetItems(c.Id).size(), 1);

    // A movement insert that fails after the card was saved takes the card back with it.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER bc_no_transfer BEFORE INSERT ON srodek_trwaly_budowa_pozycja "
                                           "WHEN NEW.rodzaj = 2 BEGIN SELECT RAISE(ABORT, 'no transfer'); END"));
    TFixedAsset second = NewCard(BcDate(2025, 3, 31));
    EXPECT_THROW(Repo.TransferToAsset(c.Id, BcDate(2025, 3, 31), Currency(), second, QStringLiteral("jan")), Exception);
    // The Id must be taken back along with the row; otherwise a retry with this card would be
    // refused as already stored.
    EXPECT_EQ(second.Id, 0);
    EXPECT_EQ(Count(QStringLiteral("srodek_trwaly")), 0);
}

TEST_F(FixedAssetConstructionTest, WritesNeedTheRightsOfFixedAssets)
{
    TFixedAssetConstruction c = Saved("BUD/2025/001");
    const TFixedAssetConstructionItem outlay = Added(c, BcDate(2025, 3, 10), cikOutlay, "1000");
    // A fingerprint of what the writes could touch: investments, version, movements, cards. The
    // version is needed because an edit changes none of the counts.
    auto state = [&] {
        TFixedAssetConstruction r;
        Repo.FindConstruction(c.Id, r);
        return QStringLiteral("%1/%2/%3/%4").arg(Count(QStringLiteral("srodek_trwaly_budowa"))).arg(r.Version).arg(Repo.GetItems(c.Id).size()).arg(Count(QStringLiteral("srodek_trwaly")));
    };
    // Each write would be valid for a user with the right, so a refusal can only come from the
    // right paired with it. A transfer needs the right to add, the same as a new movement.
    const struct {
        const char* Case;
        TUserPermission Right;
        std::function<void()> Write;
    } writes[] = {
        {"new", upAdd, [&] { TFixedAssetConstruction n = NewConstruction(Company, BcDate(2025, 1, 1)); n.Number = QStringLiteral("X"); n.Name = QStringLiteral("X"); Repo.SaveConstruction(n, QStringLiteral("x")); }},
        {"edit", upEdit, [&] { TFixedAssetConstruction e = c; Repo.SaveConstruction(e, QStringLiteral("x")); }},
        {"delete", upDelete, [&] { Repo.DeleteConstruction(c.Id); }},
        {"item", upAdd, [&] { TFixedAssetConstructionItem i = Item(c, BcDate(2025, 3, 11), cikOutlay, "5"); Repo.AddItem(i, QStringLiteral("x")); }},
        {"delete item", upDelete, [&] { Repo.DeleteItem(outlay.Id); }},
        {"transfer", upAdd, [&] { TFixedAsset a = NewCard(BcDate(2025, 3, 31)); Repo.TransferToAsset(c.Id, BcDate(2025, 3, 31), Currency(), a, QStringLiteral("x")); }},
    };
    for (const auto& w : writes)
        ExpectRefusedWithNothingWritten(QStringLiteral("FIXED_ASSETS"), w.Case, w.Write, state, NoPermissionMessage(w.Right));
}
