#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

#include "db/testing/FixedSessionUser.h"
#include "invoices/proforma/uProformaDraftDefinition.h"
#include "invoices/proforma/uProformaRepository.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "users/uUsers.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

class ProformaTest : public InvoiceStorageTest {
protected:
    TProformaRepository Proformas{&Repo};

    // A pro forma of ADate with the test's seller and buyer and one line.
    TInvoice NewProforma(TDateTime ADate)
    {
        TInvoice p = DraftInvoice(Company);
        p.IssueDate = ADate;
        p.SaleDate = ADate;
        return p;
    }
    int SavedProforma(TDateTime ADate, TDateTime ADue = 0, const QString& ANotes = {})
    {
        TInvoice p = NewProforma(ADate);
        if (ADue != 0)
            p.PaymentTerms.append(TInvoicePaymentTerm{ADue, 0, {}, {}});
        p.Notes = ANotes;
        Proformas.Save(p, QStringLiteral("jan"));
        return p.Id;
    }
    qint64 InvoiceCount() { return ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura")); }
};

} // namespace

TEST_F(ProformaTest, NumbersRunPerMonthAndSkipTakenNumbers)
{
    QStringList numbers;
    for (TDateTime day : {EncodeDate(2026, 1, 15), EncodeDate(2026, 1, 15), EncodeDate(2026, 2, 1)}) {
        TInvoice p = NewProforma(day);
        Proformas.Save(p, QStringLiteral("jan"));
        numbers << p.Number;
    }
    EXPECT_EQ(numbers, QStringList({"PF/1/01/2026", "PF/2/01/2026", "PF/1/02/2026"}));
    EXPECT_EQ(Proformas.PreviewNumber(EncodeDate(2026, 3, 3)), QStringLiteral("PF/1/03/2026"));

    // A number typed in by hand is skipped, and the counter ends at the number given.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_proforma SET numer = 'PF/3/01/2026' WHERE numer = 'PF/1/02/2026'"));
    TInvoice next = NewProforma(EncodeDate(2026, 1, 20));
    Proformas.Save(next, QStringLiteral("jan"));
    EXPECT_EQ(next.Number, QStringLiteral("PF/4/01/2026"));
    EXPECT_EQ(next.NumberInSeries, 4);
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT ostatni_numer FROM faktura_proforma_licznik WHERE rok = 2026 AND miesiac = 1")),
              4);
}

TEST_F(ProformaTest, NumberingSettingsAreValidatedAndStored)
{
    TProformaNumbering yearly{QStringLiteral("  PRO/{NR}/{RRRR} "), TNumberingPeriod::npYearly};
    Proformas.SaveNumbering(yearly);
    EXPECT_EQ(Proformas.Numbering().Pattern, QStringLiteral("PRO/{NR}/{RRRR}"));
    EXPECT_EQ(Proformas.PreviewNumber(EncodeDate(2026, 5, 5)), QStringLiteral("PRO/1/2026"));
    EXPECT_FALSE(MessageOf<EProformaError>([&] {
                     Proformas.SaveNumbering({QStringLiteral("PRO/{NR}/{RRRR}"), TNumberingPeriod::npMonthly});
                 }).isEmpty())
        << "a monthly period needs the month in the pattern";
    EXPECT_EQ(MessageOf<EProformaError>([&] { Proformas.SaveNumbering({QStringLiteral("  "), TNumberingPeriod::npMonthly}); }),
              QStringLiteral("Podaj wzorzec numeru pro formy, np. PF/{NR}/{MM}/{RRRR}."));
    EXPECT_EQ(MessageOf<EProformaError>([&] { Proformas.SaveNumbering({QString(101, u'N'), TNumberingPeriod::npMonthly}); }),
              Utf8("Wzorzec numeru pro formy może mieć najwyżej 100 znaków."));
}

TEST_F(ProformaTest, SaveReadsBackAndRefusesAStaleVersion)
{
    TInvoice p = NewProforma(EncodeDateTime(2026, 1, 15, 13, 45, 0, 0));
    p.CurrencyCode = QStringLiteral("eur");
    TInvoiceParty buyer = p.Party(TInvoicePartyKind::ipkBuyer);
    buyer.Contacts = {{"a@x.pl", ""}, {"", ""}, {"b@x.pl", ""}, {"", "123"}, {"c@x.pl", ""}};
    p.SetParty(TInvoicePartyKind::ipkBuyer, buyer);
    p.Lines[0].LineNo = 7;
    Proformas.Save(p, QStringLiteral(" jan "));

    const TInvoice back = Proformas.Load(p.Id);
    EXPECT_EQ(back.IssueDate, EncodeDate(2026, 1, 15));
    EXPECT_EQ(back.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(back.Lines[0].LineNo, 1);
    EXPECT_EQ(back.Party(TInvoicePartyKind::ipkBuyer).Contacts.size(), 3);
    EXPECT_EQ(back.CreatedBy, QStringLiteral("jan"));
    EXPECT_EQ(back.TotalGross, Amount("123.00"));

    TInvoice first = back, second = back;
    first.Notes = QStringLiteral("pierwsza");
    Proformas.Save(first, QStringLiteral("jan"));
    second.Notes = QStringLiteral("druga");
    EXPECT_EQ(MessageOf<EInvoiceConflict>([&] { Proformas.Save(second, QStringLiteral("ewa")); }),
              Utf8("Pro forma została zmieniona w międzyczasie (inne okno lub stanowisko) - zmian nie zapisano. Wczytaj ją ponownie."));
    EXPECT_EQ(Proformas.Load(p.Id).Notes, QStringLiteral("pierwsza"));
    EXPECT_EQ(Proformas.Load(p.Id).Number, QStringLiteral("PF/1/01/2026"));
}

TEST_F(ProformaTest, CancelRestoreAndDeleteFollowTheState)
{
    const int id = SavedProforma(EncodeDate(2026, 1, 15));
    EXPECT_EQ(MessageOf<EProformaError>([&] { Proformas.Restore(id, QStringLiteral("jan")); }),
              Utf8("Przywrócić można tylko anulowaną pro formę."));
    Proformas.Cancel(id, QStringLiteral("jan"));
    EXPECT_EQ(Proformas.EffectiveState(id), TProformaState::prsCancelled);
    Proformas.Delete(id);
    EXPECT_EQ(MessageOf<EProformaError>([&] { Proformas.Cancel(id, QStringLiteral("jan")); }),
              Utf8("Pro forma o identyfikatorze %1 nie istnieje w tej firmie.").arg(id));
}

TEST_F(ProformaTest, RealizeMakesADraftInvoiceDatedTodayAndReopensWhenItIsDeleted)
{
    const int id = SavedProforma(EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 24), QStringLiteral("Uwagi klienta"));
    ASSERT_EQ(Proformas.Load(id).Number, QStringLiteral("PF/1/03/2026"));

    const int invoiceId = Proformas.Realize(id, QStringLiteral("jan"), EncodeDateTime(2026, 4, 2, 10, 0, 0, 0));
    const TInvoice inv = Repo.Load(invoiceId);
    EXPECT_EQ(inv.State, TInvoiceState::isDraft);
    EXPECT_EQ(inv.IssueDate, EncodeDate(2026, 4, 2));
    EXPECT_EQ(inv.SaleDate, EncodeDate(2026, 4, 2));
    ASSERT_EQ(inv.PaymentTerms.size(), 1);
    EXPECT_EQ(inv.PaymentTerms[0].DueDate, EncodeDate(2026, 4, 16));
    EXPECT_FALSE(inv.HasParty(TInvoicePartyKind::ipkSeller));
    EXPECT_TRUE(inv.HasParty(TInvoicePartyKind::ipkBuyer));
    EXPECT_EQ(inv.Notes, QStringLiteral("Uwagi klienta\r\nFaktura na podstawie pro formy PF/1/03/2026."));
    EXPECT_EQ(inv.TotalGross, Amount("123.00"));

    TProformaListItem item;
    ASSERT_TRUE(Proformas.FindItem(id, item));
    EXPECT_EQ(item.EffectiveState(), TProformaState::prsRealized);
    EXPECT_EQ(item.InvoiceText(), QStringLiteral("(robocza)"));
    EXPECT_EQ(MessageOf<EProformaError>([&] { Proformas.Realize(id, QStringLiteral("jan"), EncodeDate(2026, 4, 3)); }),
              Utf8("Fakturę wystawia się tylko na podstawie otwartej pro formy."));
    EXPECT_EQ(MessageOf<EProformaError>([&] { Proformas.Delete(id); }),
              Utf8("Pro forma jest zrealizowana (wystawiono fakturę) - nie można jej usunąć."));

    Repo.Delete(invoiceId);
    EXPECT_EQ(Proformas.EffectiveState(id), TProformaState::prsOpen);
    const int again = Proformas.Realize(id, QStringLiteral("jan"), EncodeDate(2026, 4, 3));
    int found = 0;
    ASSERT_TRUE(Proformas.FindByInvoice(again, found));
    EXPECT_EQ(found, id);
}

TEST_F(ProformaTest, NotesWithoutTextGiveTheSentenceAlone)
{
    const TInvoice p = Proformas.Load(SavedProforma(EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 5)));
    const TInvoice inv = Proformas.ToInvoice(p, EncodeDate(2026, 4, 2));
    EXPECT_EQ(inv.Notes, QStringLiteral("Faktura na podstawie pro formy PF/1/03/2026."));
    EXPECT_EQ(inv.PaymentTerms[0].DueDate, EncodeDate(2026, 4, 2)) << "a due date before the issue date gives today";
}

TEST_F(ProformaTest, TwoConnectionsRealisingAtOnceMakeOneInvoice)
{
    const int id = SavedProforma(EncodeDate(2026, 3, 10));
    std::atomic<int> made{0}, refused{0};
    const auto realize = [&] {
        auto connection = Db.OpenConnection();
        TInvoiceRepository invoices(connection.get(), Company);
        TProformaRepository proformas(&invoices);
        try {
            proformas.Realize(id, QStringLiteral("jan"), EncodeDate(2026, 4, 2));
            ++made;
        } catch (const EInvoiceError&) {
            ++refused;
        }
    };
    std::thread a(realize), b(realize);
    a.join();
    b.join();
    EXPECT_EQ(made.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(InvoiceCount(), 1);
}

TEST_F(ProformaTest, TheVersionLoadedGuardsTheFinalUpdate)
{
    const int id = SavedProforma(EncodeDate(2026, 3, 10));
    // Another workstation raises the version between the load and the update of the realisation.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER t_bump AFTER INSERT ON faktura BEGIN "
                                           "UPDATE faktura_proforma SET wersja = wersja + 1; END"));
    EXPECT_EQ(MessageOf<EInvoiceConflict>([&] { Proformas.Realize(id, QStringLiteral("jan"), EncodeDate(2026, 4, 2)); }),
              Utf8("Pro forma została zmieniona w międzyczasie (inne okno lub stanowisko) - zmian nie zapisano. Wczytaj ją ponownie."));
    EXPECT_EQ(InvoiceCount(), 0) << "the new invoice is rolled back";
    EXPECT_EQ(Proformas.EffectiveState(id), TProformaState::prsOpen);
}

namespace {

class ProformaDraftTest : public ProformaTest {
protected:
    TProformaDraftDefinition Definition{&Proformas};
    TDocumentDraftOwner Owner{Company, 1, QStringLiteral("jan"), QStringLiteral("STANOWISKO-1"), false};
    TDocumentDrafts Drafts{&Db.Connection(), &Definition, Owner};

    void SetUp() override
    {
        Definition.SetClock([] { return EncodeDateTime(2026, 5, 20, 9, 30, 0, 0); });
    }
};

} // namespace

TEST_F(ProformaDraftTest, EditingARealizedProformaIsRefusedAndACopyIsDatedToday)
{
    const int id = SavedProforma(EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 24));
    Proformas.Realize(id, QStringLiteral("jan"), EncodeDate(2026, 4, 2));
    EXPECT_EQ(MessageOf<EDocumentDraftError>([&] { Definition.BeginEditProforma(Drafts, id); }),
              Utf8("Pro forma jest zrealizowana albo anulowana - zmienić można tylko otwartą pro formę (skopiuj ją)."));

    const TDocumentDraftInfo copy = Definition.BeginCopyProforma(Drafts, id);
    const TInvoice draft = Definition.Load(Drafts, copy);
    EXPECT_EQ(draft.Id, 0);
    EXPECT_EQ(draft.IssueDate, EncodeDate(2026, 5, 20));
    ASSERT_EQ(draft.PaymentTerms.size(), 1);
    EXPECT_EQ(draft.PaymentTerms[0].DueDate, EncodeDate(2026, 6, 3));
    EXPECT_EQ(MessageOf<EDocumentDraftError>([&] { Drafts.BeginCopy(id); }),
              Utf8("Kopię pro formy tworzy się na liście pro form („Kopiuj”)."));
}

TEST_F(ProformaDraftTest, CommittingWorkingCopiesSavesNumberedProformas)
{
    const TDocumentDraftInfo info = Definition.BeginNewProforma(Drafts);
    TInvoice p = Definition.Load(Drafts, info);
    TInvoice filled = DraftInvoice(Company);
    p.Parties = filled.Parties;
    p.Lines = filled.Lines;
    Definition.Store(Drafts, info, p);
    EXPECT_EQ(Drafts.Get(info.Id).Caption, QStringLiteral("Faktura pro forma (nowa), Nabywca S.A., pozycje: 1, brutto 123,00 PLN"));
    const int id = Drafts.Commit(info.Id);
    const TInvoice stored = Proformas.Load(id);
    EXPECT_EQ(stored.Number, QStringLiteral("PF/1/05/2026"));
    EXPECT_EQ(stored.CreatedBy, QStringLiteral("jan"));

    // Editing binds the working copy to the pro forma and locks it.
    const TDocumentDraftInfo edit = Definition.BeginEditProforma(Drafts, id);
    EXPECT_EQ(Drafts.Get(edit.Id).DocumentId, id);
    EXPECT_THROW(Definition.BeginEditProforma(Drafts, id), EDocumentDraftLocked);
    TInvoice changed = Definition.Load(Drafts, edit);
    changed.Notes = QStringLiteral("zmiana");
    Definition.Store(Drafts, edit, changed);
    EXPECT_EQ(Drafts.Commit(edit.Id), id);
    EXPECT_EQ(Proformas.Load(id).Notes, QStringLiteral("zmiana"));
    EXPECT_EQ(Proformas.Load(id).Number, QStringLiteral("PF/1/05/2026"));
}

TEST_F(ProformaTest, EveryWriteRefusesAViewerAndNobodySignedIn)
{
    const int id = SavedProforma(EncodeDate(2026, 3, 10));
    const auto stored = [&] {
        const TProformaNumbering n = Proformas.Numbering();
        return QStringLiteral("%1|%2|%3|%4")
            .arg(n.Pattern)
            .arg(NumberingPeriodToDb(n.Period))
            .arg(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura_proforma")))
            .arg(ValueOf(Db.Connection(), QStringLiteral("SELECT stan FROM faktura_proforma WHERE id = %1").arg(id)));
    };
    struct TCase {
        const char* Name;
        std::function<void()> Write;
    };
    const TCase cases[] = {
        {"SaveNumbering", [&] { Proformas.SaveNumbering({QStringLiteral("PRO/{NR}/{RRRR}"), TNumberingPeriod::npYearly}); }},
        {"Save", [&] {
             TInvoice p = NewProforma(EncodeDate(2026, 3, 11));
             Proformas.Save(p, QStringLiteral("ola"));
         }},
        {"Cancel", [&] { Proformas.Cancel(id, QStringLiteral("ola")); }},
        {"Delete", [&] { Proformas.Delete(id); }},
        {"Realize", [&] { Proformas.Realize(id, QStringLiteral("ola"), EncodeDate(2026, 4, 2)); }},
    };
    for (const TCase& c : cases)
        for (const std::shared_ptr<ISessionUser>& user :
             {std::shared_ptr<ISessionUser>(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("INVOICES:podglad")})),
              std::shared_ptr<ISessionUser>()}) {
            SetSessionUser(user);
            const QString before = stored();
            EXPECT_EQ(MessageOf<ESessionRights>(c.Write), NoPermissionMessage(upEdit)) << c.Name << (user ? ", viewer" : ", signed out");
            EXPECT_EQ(stored(), before) << c.Name << ": nothing written";
        }

    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("INVOICES:edycja")}));
    cases[0].Write();
    EXPECT_EQ(Proformas.Numbering().Pattern, QStringLiteral("PRO/{NR}/{RRRR}")) << "the settings right writes";
    SetSessionUser(nullptr);
}

TEST_F(ProformaTest, WritesNeedTheRightToAddOrEditInvoices)
{
    const int id = SavedProforma(EncodeDate(2026, 3, 10));
    TFixedSessionUser::Install(QStringLiteral("ola"), false);
    struct TSignOut {
        ~TSignOut() { SetSessionUser(nullptr); }
    } signOut;
    TInvoice p = NewProforma(EncodeDate(2026, 3, 11));
    EXPECT_THROW(Proformas.Save(p, QStringLiteral("ola")), ESessionRights);
    EXPECT_THROW(Proformas.Cancel(id, QStringLiteral("ola")), ESessionRights);
    EXPECT_THROW(Proformas.Delete(id), ESessionRights);
    EXPECT_THROW(Proformas.Realize(id, QStringLiteral("ola"), EncodeDate(2026, 4, 2)), ESessionRights);
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura_proforma")), 1);
    EXPECT_EQ(InvoiceCount(), 0);
}
