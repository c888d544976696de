/*
 * Checks the path of an invoice through a working draft: begun new, as a copy, as a correction or
 * as an edit, then loaded, stored and committed to the repository. The definition supplies the
 * invoice-specific steps and TDocumentDrafts keeps the draft rows, both over one database
 * connection. A commit that fails must leave the draft row in place, so the user's work is not
 * lost. The clock is replaced, which makes the expected dates fixed.
 */
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "ui/drafts/uDocumentDrafts.h"

namespace {

class InvoiceDraftTest : public InvoiceStorageTest {
protected:
    // Definition and Owner must stay declared before Drafts, whose initializer uses both; members
    // are built in declaration order.
    TInvoiceDraftDefinition Definition{&Repo, QStringLiteral("FAKTURA_SPRZEDAZY")};
    TDocumentDraftOwner Owner{Company, 1, QStringLiteral("jan"), QStringLiteral("STANOWISKO-1"), false};
    TDocumentDrafts Drafts{&Db.Connection(), &Definition, Owner};

    void SetUp() override
    {
        // Issue and sale dates of new drafts come from this clock, so the tests do not depend on
        // the day they run.
        Definition.SetClock([] { return EncodeDateTime(2026, 3, 5, 9, 30, 0, 0); });
    }
    // Counts all draft rows whatever their owner, so a leftover of any kind shows up.
    qint64 DraftCount() { return ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM dokument_roboczy")); }
};

} // namespace

TEST_F(InvoiceDraftTest, NewDraftsStartFromTheKindTheDayAndTheDefaults)
{
    // A missing repository is refused in the constructor, before any draft can be begun.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TInvoiceDraftDefinition(nullptr, QStringLiteral("FAKTURA_SPRZEDAZY")); }),
              Utf8("Edycja faktur wymaga repozytorium faktur."));
    // Creates the series that FindDefaultSeries has to find below.
    Repo.EnsureDefaultSeries();
    const TDocumentDraftInfo vat = Definition.BeginNew(Drafts, TInvoiceKind::ikVat);
    EXPECT_EQ(vat.Caption, QStringLiteral("Faktura (nowa), pozycje: 0, brutto 0,00 PLN"));
    const TInvoice fresh = Definition.Load(Drafts, vat);
    EXPECT_EQ(fresh.IssueDate, EncodeDate(2026, 3, 5));
    EXPECT_EQ(fresh.SaleDate, EncodeDate(2026, 3, 5));
    TInvoiceSeries fv;
    ASSERT_TRUE(Repo.FindDefaultSeries(TInvoiceKind::ikVat, fv));
    EXPECT_EQ(fresh.SeriesId, fv.Id);

    TInvoice zal = Definition.Load(Drafts, Definition.BeginNew(Drafts, TInvoiceKind::ikAdvance));
    EXPECT_EQ(zal.Kind, TInvoiceKind::ikAdvance);
    TInvoiceSeries zalSeries;
    ASSERT_TRUE(Repo.FindDefaultSeries(TInvoiceKind::ikAdvance, zalSeries));
    EXPECT_EQ(zal.SeriesId, zalSeries.Id);

    // An external invoice gets series 0 although a default series exists for its kind.
    const TInvoice ext = Definition.Load(Drafts, Definition.BeginNewExternal(Drafts, TInvoiceKind::ikVat));
    EXPECT_TRUE(ext.External);
    EXPECT_EQ(ext.SeriesId, 0);
    // The same Definition object has just begun an external draft, so a flag left set would leak
    // into this one.
    EXPECT_FALSE(Definition.Load(Drafts, Definition.BeginNew(Drafts, TInvoiceKind::ikVat)).External) << "the start flags are reset";
}

TEST_F(InvoiceDraftTest, StoreCommitAndConflictKeepTheDraft)
{
    const TDocumentDraftInfo info = Definition.BeginNew(Drafts, TInvoiceKind::ikVat);
    // Net 100 + 200 + 300 = 600, and 23% tax gives the 738.00 gross expected below.
    TInvoice inv = DraftInvoice(Company, {"100.00", "200.00", "300.00"});
    Definition.Store(Drafts, info, inv);
    EXPECT_EQ(inv.TotalGross, Amount("738.00")) << "the store recalculates the caller's record";
    const TInvoice back = Definition.Load(Drafts, info);
    ASSERT_EQ(back.Lines.size(), 3);
    // Lines in a draft are not invoice rows yet, so they carry no id.
    EXPECT_EQ(back.Lines[2].Id, 0);
    EXPECT_EQ(Drafts.Get(info.Id).Caption, QStringLiteral("Faktura (nowa), Nabywca S.A., pozycje: 3, brutto 738,00 PLN"));

    // Commit returns the id of the saved invoice and removes the draft row. The saved invoice is
    // still in state isDraft: a working draft and an unissued invoice are different things.
    const int id = Drafts.Commit(info.Id);
    EXPECT_EQ(DraftCount(), 0);
    const TInvoice saved = Repo.Load(id);
    EXPECT_EQ(saved.State, TInvoiceState::isDraft);
    EXPECT_EQ(saved.Lines.size(), 3);
    EXPECT_EQ(saved.CreatedBy, QStringLiteral("jan"));

    // Edited in a draft while another window saves the invoice meanwhile.
    const TDocumentDraftInfo edit = Drafts.BeginEdit(id);
    EXPECT_EQ(Definition.Load(Drafts, edit).Id, id);
    // Saved past the open draft, so the draft is now based on an outdated invoice.
    TInvoice other = Repo.Load(id);
    other.Notes = QStringLiteral("z innego okna");
    Repo.Save(other, QStringLiteral("ewa"));
    // Only the start and the end of the message are compared, which leaves the text between them
    // free to change.
    const QString message = MessageOf<EDocumentDraftConflict>([&] { Drafts.Commit(edit.Id); });
    EXPECT_TRUE(message.endsWith(Utf8(" Wersja robocza została zachowana."))) << message.toStdString();
    EXPECT_TRUE(message.startsWith(Utf8("Faktura została zmieniona w międzyczasie"))) << message.toStdString();
    // The failed commit keeps the draft and does not overwrite the notes saved by the other user.
    EXPECT_EQ(DraftCount(), 1);
    EXPECT_EQ(Repo.Load(id).Notes, QStringLiteral("z innego okna"));
    EXPECT_EQ(Drafts.Get(edit.Id).Caption, QStringLiteral("Faktura (robocza), Nabywca S.A., pozycje: 3, brutto 738,00 PLN"));

    QString reason;
    EXPECT_TRUE(Definition.CanEdit(Db.Connection(), id, reason));
    // No invoice has this id, and the refusal puts its explanation in reason.
    EXPECT_FALSE(Definition.CanEdit(Db.Connection(), id + 50, reason));
    EXPECT_EQ(reason, Utf8("Faktura o identyfikatorze %1 nie istnieje w tej firmie.").arg(id + 50));
}

TEST_F(InvoiceDraftTest, DraftsAndRepositoryMustShareTheConnection)
{
    // The draft is begun by a definition over the other connection, then committed by ours.
    auto other = Db.OpenConnection();
    TInvoiceRepository otherRepo(other.get(), Company);
    TInvoiceDraftDefinition otherDefinition(&otherRepo, QStringLiteral("FAKTURA_SPRZEDAZY"));
    TDocumentDrafts begun(other.get(), &otherDefinition, Owner);
    const TDocumentDraftInfo info = otherDefinition.BeginNew(begun, TInvoiceKind::ikVat);
    // Drafts over the other connection are paired with our Definition, whose repository uses the
    // main one. Saving the invoice and removing the draft could not then share a transaction.
    TDocumentDrafts elsewhere(other.get(), &Definition, Owner);
    EXPECT_EQ(MessageOf<EDocumentDraftError>([&] { elsewhere.Commit(info.Id); }),
              Utf8("Wersje robocze faktur i repozytorium faktur muszą używać tego samego połączenia z bazą (jedna transakcja zapisu)."));
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura")), 0);
    // Read over the main connection, the row begun on the other one is still there.
    EXPECT_EQ(DraftCount(), 1);
}

TEST_F(InvoiceDraftTest, CopiesCorrectionsAndRestoreWarnings)
{
    Repo.EnsureDefaultSeries();
    TInvoice paid = DraftInvoice(Company, {"10.00", "20.00"});
    // Status, date and payment belong to this one invoice; the copy below must start without them.
    paid.PaymentStatus = TPaymentStatus::psPaid;
    paid.PaymentDate = EncodeDate(2026, 3, 5);
    paid.Payments.append({Amount("5.00"), EncodeDate(2026, 3, 5), TPaymentForm::pfCash, QString()});
    paid.IssuePlace = QStringLiteral("Kraków");
    Repo.Save(paid, QStringLiteral("jan"));
    const TInvoice issued = Repo.Issue(paid.Id, QStringLiteral("jan"));

    // Four days later, so a copied issue date (5 March) can be told from a fresh one (9 March).
    Definition.SetClock([] { return EncodeDateTime(2026, 3, 9, 8, 0, 0, 0); });
    const TInvoice copy = Definition.Load(Drafts, Drafts.BeginCopy(issued.Id));
    EXPECT_EQ(copy.State, TInvoiceState::isDraft);
    EXPECT_TRUE(copy.Number.isEmpty());
    EXPECT_EQ(copy.IssueDate, EncodeDate(2026, 3, 9));
    EXPECT_EQ(copy.PaymentStatus, TPaymentStatus::psUnpaid);
    EXPECT_TRUE(copy.Payments.isEmpty());
    EXPECT_EQ(copy.Lines.size(), 2);

    const TDocumentDraftInfo kor = Definition.BeginCorrection(Drafts, issued.Id);
    const TInvoice correction = Definition.Load(Drafts, kor);
    EXPECT_EQ(correction.Kind, TInvoiceKind::ikCorrection);
    // Two source lines give four: a before and an after line for each.
    EXPECT_EQ(correction.Lines.size(), 4);
    EXPECT_EQ(correction.IssuePlace, Utf8("Kraków"));

    // Restored on a later day: the issue date and the currency are worth a look.
    TInvoice euro = Definition.Load(Drafts, kor);
    euro.CurrencyCode = QStringLiteral("EUR");
    euro.IssueDate = EncodeDate(2026, 3, 9);
    Definition.Store(Drafts, kor, euro);
    // The draft keeps 9 March while the clock moves on to the 10th, which triggers the date
    // warning.
    Definition.SetClock([] { return EncodeDateTime(2026, 3, 10, 8, 0, 0, 0); });
    QStringList warnings;
    Drafts.RestoreWarnings(kor.Id, warnings);
    // The date warning comes before the currency one. The dash stands where the rate date would
    // be, as only the currency code was set.
    EXPECT_EQ(warnings, (QStringList{Utf8("Data wystawienia 09.03.2026 jest inna niż dzisiejsza (10.03.2026) - sprawdź daty faktury."),
                                     Utf8("Faktura w walucie EUR - sprawdź kurs (z dnia -).")}));
    // An issued invoice is refused when the edit begins, not at commit.
    EXPECT_EQ(MessageOf<EDocumentDraftError>([&] { Drafts.BeginEdit(issued.Id); }),
              Utf8("Faktura jest wystawiona albo anulowana - zmiany wprowadza się fakturą korygującą."));
}
