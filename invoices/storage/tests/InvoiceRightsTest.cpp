// Every write of the invoice repository against the session user: refused for a user who may only view and
// for nobody signed in, leaving the database as it was; done for a user holding the write's right.

#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

#include "contractors/register/uContractorRepository.h"
#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "users/uUsers.h"

#include <functional>

namespace {

// Adds to the storage fixture what a working copy of an invoice needs: a definition over the
// fixture's repository, an owner and the drafts object joining them. StoredState turns the tables
// into text that can be compared before and after a refused write.
class InvoiceRightsTest : public InvoiceStorageTest {
protected:
    TInvoiceDraftDefinition Definition{&Repo, QStringLiteral("FAKTURA_SPRZEDAZY")};
    TDocumentDraftOwner Owner{Company, 1, QStringLiteral("jan"), QStringLiteral("STANOWISKO-1"), false};
    // Stays below Definition and Owner: members are built in declaration order, and this one is
    // constructed from both.
    TDocumentDrafts Drafts{&Db.Connection(), &Definition, Owner};

    // What the writes below may change, as one text.
    QString StoredState()
    {
        QStringList parts;
        // Every query has its own ORDER BY, so two readings of unchanged tables give equal text.
        // An invoice with no contractor shows as 0, which makes a link written by
        // LinkBuyersByTaxId visible as a changed row.
        for (const QString& sql : {QStringLiteral("SELECT id, stan, COALESCE(id_kontrahent, 0), uwagi FROM faktura ORDER BY id"),
                                   QStringLiteral("SELECT id, rodzaj_faktury, symbol, wzorzec, okres_numeracji, domyslna, aktywna "
                                                  "FROM faktura_seria ORDER BY id"),
                                   QStringLiteral("SELECT * FROM faktura_seria_licznik ORDER BY 1, 2, 3, 4, 5"),
                                   QStringLiteral("SELECT id_faktura_seria, id_towar FROM faktura_seria_towar ORDER BY 1, 2"),
                                   QStringLiteral("SELECT nazwa, wartosc FROM parametr_programu ORDER BY nazwa"),
                                   QStringLiteral("SELECT id, uwagi FROM faktura_rob ORDER BY id")}) {
            TDbQuery q(Db.Connection(), sql);
            for (q.Open(); !q.Eof(); q.Next()) {
                QStringList row;
                for (int i = 0; i < q.FieldCount(); ++i)
                    row << q.Fields(i).AsString();
                parts << row.join(u'|');
            }
            // Closes each query's section, even an empty one, so a row cannot seem to belong to
            // the next table.
            parts << QStringLiteral("--");
        }
        return parts.join(u'\n');
    }
};

// Runs one table of cases against a single database. Each write is first tried by the users who
// must be refused, with the stored state compared around the attempt, and then by a user with the
// needed right, whose result must be visible.
TEST_F(InvoiceRightsTest, EveryWriteAsksItsRightOfTheSessionUser)
{
    // Prepared by the fixture's administrator.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE firma SET adres_linia1 = 'ul. Polna 1', adres_linia2 = '00-950 Warszawa'"));
    Repo.EnsureDefaultSeries();
    TInvoiceSeries fv;
    // An assertion rather than an expectation, because the series id is used by the product and
    // numbering cases below.
    ASSERT_TRUE(Repo.FindDefaultSeries(TInvoiceKind::ikVat, fv));
    // Product 12 is assigned here so that UnassignProduct has something to remove; AssignProduct
    // works on product 11.
    Repo.AssignProduct(fv.Id, 12);
    // Two invoices are needed: the issued one is cancelled later, while the draft is first linked
    // to its buyer and then deleted.
    TInvoice issued = DraftInvoice(Company);
    Repo.Save(issued, QStringLiteral("jan"));
    Repo.Issue(issued.Id, QStringLiteral("jan"));
    TInvoice draft = DraftInvoice(Company);
    Repo.Save(draft, QStringLiteral("jan"));
    const TDocumentDraftInfo working = Definition.BeginNew(Drafts, TInvoiceKind::ikVat);
    // Saved after the draft invoice, which has to carry this contractor's id once
    // LinkBuyersByTaxId has run.
    const TContractor buyer = SavedBuyer(Db.Connection(), Company, QStringLiteral("jan"));

    const TDateTime march = EncodeDate(2026, 3, 5);
    const QStringList viewOnly = {QStringLiteral("INVOICES:podglad")};
    const QStringList editor = {QStringLiteral("INVOICES:podglad"), QStringLiteral("INVOICES:dodawanie"), QStringLiteral("INVOICES:edycja")};
    // Write runs once per refused user and once more for the allowed one: three times with one
    // entry in RefusedRights, four times for Cancel and Delete. Written is asked only after the
    // allowed run.
    struct TCase {
        const char* Name;
        TUserPermission Shown;                 // the right the refusal names
        QList<QStringList> RefusedRights;      // users who must be refused
        QStringList GateRights;                // a user who may
        std::function<void()> Write;
        std::function<bool()> Written;
    };
    // The order matters, since allowed writes stay in the database: LinkBuyersByTaxId loads the
    // draft that the last case deletes. The right shown in a refusal may differ from the one that
    // lets the user through: AssignProduct and Save name upEdit, yet are done for a user holding
    // only INVOICES:dodawanie. The lambdas capture the locals above by reference, so those must
    // outlive the loop.
    const TCase cases[] = {
        {"SaveFooterSettings", upEdit, {viewOnly}, {QStringLiteral("INVOICES:edycja")},
         [&] { Repo.SaveFooterSettings({QStringLiteral("Dziękujemy za zakupy."), QString()}); },
         [&] { return Repo.FooterSettings().Text1 == QStringLiteral("Dziękujemy za zakupy."); }},
        {"SaveSeries", upEdit, {viewOnly}, {QStringLiteral("INVOICES:edycja")},
         [&] {
             // Built anew on each run, so a refused attempt passes nothing on to the allowed one
             // through the object.
             TInvoiceSeries s = NewInvoiceSeries(Company, TInvoiceKind::ikVat, QStringLiteral("FR"), QStringLiteral("Roczna"),
                                                 QStringLiteral("FR/{NR}/{RRRR}"), TNumberingPeriod::npYearly);
             Repo.SaveSeries(s);
         },
         [&] {
             const TInvoiceSeriesList all = Repo.GetSeries(false);
             return std::any_of(all.begin(), all.end(), [](const TInvoiceSeries& S) { return S.Symbol == QStringLiteral("FR"); });
         }},
        {"AssignProduct", upEdit, {viewOnly}, {QStringLiteral("INVOICES:dodawanie")}, [&] { Repo.AssignProduct(fv.Id, 11); },
         [&] { return Repo.ProductSeries({11}, TInvoiceKind::ikVat).size() == 1; }},
        {"UnassignProduct", upEdit, {viewOnly}, {QStringLiteral("INVOICES:edycja")}, [&] { Repo.UnassignProduct(fv.Id, 12); },
         [&] { return Repo.ProductSeries({12}, TInvoiceKind::ikVat).isEmpty(); }},
        {"SetLastNumber", upEdit, {viewOnly}, {QStringLiteral("INVOICES:edycja")}, [&] { Repo.SetLastNumber(fv, march, 57); },
         [&] { return Repo.GetLastNumber(fv, march) == 57; }},
        {"StoreDraft", upEdit, {viewOnly}, {QStringLiteral("INVOICES:edycja")},
         [&] {
             TInvoice inv = DraftInvoice(Company);
             inv.Notes = QStringLiteral("w wersji roboczej");
             Repo.StoreDraft(working.Id, working.HeaderRowId, inv);
         },
         [&] { return Definition.Load(Drafts, working).Notes == QStringLiteral("w wersji roboczej"); }},
        {"LinkBuyersByTaxId", upEdit, {viewOnly}, {QStringLiteral("INVOICES:edycja")}, [&] { Repo.LinkBuyersByTaxId(); },
         [&] { return Repo.Load(draft.Id).ContractorId == buyer.Id; }},
        {"Save", upEdit, {viewOnly}, {QStringLiteral("INVOICES:dodawanie")},
         [&] {
             // This body runs three times, twice refused and once allowed, so the count of exactly
             // 1 below also shows that the refused runs added no invoice.
             TInvoice inv = DraftInvoice(Company);
             inv.Notes = QStringLiteral("nowa");
             Repo.Save(inv, QStringLiteral("ola"));
         },
         [&] { return ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura WHERE uwagi = 'nowa'")) == 1; }},
        {"Cancel", upDelete, {viewOnly, editor}, {QStringLiteral("INVOICES:kasowanie")}, [&] { Repo.Cancel(issued.Id, QStringLiteral("ola")); },
         [&] { return Repo.GetState(issued.Id) == TInvoiceState::isCancelled; }},
        {"Delete", upDelete, {viewOnly, editor}, {QStringLiteral("INVOICES:kasowanie")}, [&] { Repo.Delete(draft.Id); },
         [&] {
             TInvoice gone;
             return !Repo.FindById(draft.Id, gone);
         }},
    };
    for (const TCase& c : cases) {
        QList<std::shared_ptr<ISessionUser>> refused;
        for (const QStringList& rights : c.RefusedRights)
            refused << std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), rights);
        refused << nullptr; // nobody signed in
        for (const auto& user : refused) {
            const QString who = user ? QStringLiteral("refused user") : QStringLiteral("signed out");
            SetSessionUser(user);
            // Read again for each attempt, because the allowed writes of earlier cases have
            // already changed the tables.
            const QString before = StoredState();
            // Comparing the message as well as the exception type catches a refusal that names the
            // wrong right.
            EXPECT_EQ(MessageOf<ESessionRights>(c.Write), NoPermissionMessage(c.Shown)) << c.Name << ", " << who.toStdString();
            EXPECT_EQ(StoredState(), before) << c.Name << ", " << who.toStdString() << ": nothing written";
        }
        // GateRights holds a single right, without INVOICES:podglad, so the write has to pass on
        // that right alone. Written then reads under the same user.
        SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), c.GateRights));
        EXPECT_NO_THROW(c.Write()) << c.Name;
        EXPECT_TRUE(c.Written()) << c.Name;
    }
    // The last case's user would otherwise still be set when the test ends.
    SetSessionUser(nullptr);
}

} // namespace
