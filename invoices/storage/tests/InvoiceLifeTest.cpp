/*
 * Follows invoices through their life in the repository: saved as drafts, issued with a number,
 * corrected, cancelled or deleted, and registered when they come from outside the program. Issuing
 * takes a number from a counter row per series and period, and the tests check that a failure
 * gives it back and that parallel issuing never repeats one. Refusals are compared by their full
 * message, so a changed text breaks a test. Some rows are written with plain SQL to create
 * situations the repository reacts to. State changes are observed through a recording hook.
 */
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uProgramParameters.h"
#include "finance/transfers/uTransferRepository.h"
#include "platform/data/DbErrors.h"

#include <QSet>
#include <atomic>
#include <thread>

namespace {

// The number has 10 + 8 + 12 + 2 characters and three hyphens, 35 in all. Its letters are lower
// case on purpose, so the tests can see them stored in upper case.
const QString kKsefNumber = QStringLiteral("5260250274-20260305-0a1b2c3d4e5f-ab");

class TRecordingHook : public TInvoiceStateHook {
public:
    QStringList Calls;
    bool Throw = false;
    void InvoiceStateChanged(TInvoiceRepository&, const TInvoice& AInvoice, bool ARemoved, const QString& AUser) override
    {
        // Recorded before the throw, so a refused call still leaves its trace in Calls.
        Calls << QStringLiteral("%1|%2|%3").arg(AInvoice.Number, ARemoved ? QStringLiteral("usunieta") : QStringLiteral("jest"), AUser);
        if (Throw)
            throw EInvoiceError(QStringLiteral("hak odmawia"));
    }
};

class InvoiceLifeTest : public InvoiceStorageTest {
protected:
    // Takes the invoice by value: the id set by Save stays in the copy, and the caller's record
    // can be saved again as another new invoice.
    int SavedDraft(TInvoice AInvoice)
    {
        Repo.Save(AInvoice, QStringLiteral("jan"));
        return AInvoice.Id;
    }
    // Joins the counter rows into one text, series,year,month,day,last number, with semicolons
    // between rows. An empty text means no counter row exists at all, which is how the tests prove
    // that a number was given back.
    QString Counters() const
    {
        // The cast lets this const method reach the connection of the fixture's database.
        TDbQuery q(const_cast<TTestDatabase&>(Db).Connection(),
                   QStringLiteral("SELECT id_faktura_seria, rok, miesiac, dzien, ostatni_numer FROM faktura_seria_licznik ORDER BY 1, 2, 3"));
        QStringList r;
        for (q.Open(); !q.Eof(); q.Next())
            r << QStringLiteral("%1,%2,%3,%4,%5").arg(q.Fields(0).AsInteger()).arg(q.Fields(1).AsInteger()).arg(q.Fields(2).AsInteger())
                     .arg(q.Fields(3).AsInteger()).arg(q.Fields(4).AsInteger());
        return r.join(u';');
    }
    // Writes the row directly, so a test can put an invoice into a KSeF state without sending
    // anything.
    void AddKsefRecord(int AInvoiceId, int AState)
    {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, plik_xml, skrot_pliku) VALUES (%1, "
                                               "'TEST', %2, '<Faktura/>', 'skrot')")
                                    .arg(AInvoiceId)
                                    .arg(AState));
    }
};

} // namespace

TEST_F(InvoiceLifeTest, IssueNumbersCompletesAndStoresInOneStep)
{
    Repo.EnsureDefaultSeries();
    // The footer parameter is stored per company, with the company id inside its key.
    TProgramParameters(&Db.Connection()).SetString(QStringLiteral("faktura.%1.stopka_1").arg(Company), QStringLiteral("Dziękujemy"));
    auto hook = std::make_shared<TRecordingHook>();
    // The hook fails on purpose; the issue must succeed all the same.
    hook->Throw = true;
    SetInvoiceStateHook(hook);
    TInvoice draft = DraftInvoice(Company);
    // An outdated footer in the draft, to be replaced at issue by the one from the parameters.
    draft.Footer = QStringLiteral("stara stopka");
    const int id = SavedDraft(draft);

    // The spaces around the user name must be gone both in IssuedBy and in what the hook receives.
    const TInvoice issued = Repo.Issue(id, QStringLiteral(" jan "));
    // The hook is not tied to Repo, so it has to be taken off or the second successful issue below
    // would reach it too.
    SetInvoiceStateHook(nullptr);
    EXPECT_EQ(issued.Number, QStringLiteral("FV/1/03/2026"));
    EXPECT_EQ(issued.NumberInSeries, 1);
    EXPECT_EQ(issued.State, TInvoiceState::isIssued);
    EXPECT_EQ(issued.IssuedBy, QStringLiteral("jan"));
    EXPECT_EQ(issued.Footer, Utf8("Dziękujemy"));
    EXPECT_TRUE(issued.Footer2.isEmpty());
    // A saved draft has version 0, and issuing raises it to 1.
    EXPECT_EQ(issued.Version, 1);
    TInvoiceSeries fv;
    ASSERT_TRUE(Repo.FindDefaultSeries(TInvoiceKind::ikVat, fv));
    // One row for March 2026 with last number 1. The day is 0 because this series counts by month.
    EXPECT_EQ(Counters(), QStringLiteral("%1,2026,3,0,1").arg(fv.Id));
    EXPECT_EQ(hook->Calls, QStringList{QStringLiteral("FV/1/03/2026|jest|jan")}) << "a failing hook does not undo the issue";

    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Issue(id, QStringLiteral("jan")); }),
              Utf8("Faktura FV/1/03/2026 jest już wystawiona albo anulowana."));
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Delete(id); }),
              Utf8("Usunąć można tylko fakturę roboczą - wystawioną można anulować albo skorygować."));

    TInvoice typed = DraftInvoice(Company);
    // A number already typed into the draft is kept instead of being built from the series
    // pattern.
    typed.Number = QStringLiteral("RĘCZNY/7");
    EXPECT_EQ(Repo.Issue(SavedDraft(typed), QStringLiteral("jan")).Number, Utf8("RĘCZNY/7"));
    EXPECT_EQ(Counters(), QStringLiteral("%1,2026,3,0,1").arg(fv.Id)) << "a typed number takes nothing from the counter";
}

TEST_F(InvoiceLifeTest, AFailedIssueGivesTheNumberBack)
{
    // A series for ordinary invoices only, so the advance invoice below finds none for its kind.
    SavedSeries(QStringLiteral("FV"), QStringLiteral("FV/{NR}/{MM}/{RRRR}"), TNumberingPeriod::npMonthly);
    TInvoice zal = DraftInvoice(Company, {});
    zal.Kind = TInvoiceKind::ikAdvance;
    zal.OrderLines.append(NetLine("1000.00", "23", 1));
    // The order is worth 1230.00 gross at 23%, and the advance asks for a tenth of it.
    zal.AmountDue = Amount("123.00");
    const int zalId = SavedDraft(zal);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Issue(zalId, QStringLiteral("jan")); }),
              Utf8("Brak serii numeracji dla rodzaju „Faktura zaliczkowa” - dodaj serię w ustawieniach faktur."));
    // The missing series stops the issue before any counter row is left behind.
    EXPECT_EQ(Counters(), QString());
    EXPECT_EQ(Repo.GetState(zalId), TInvoiceState::isDraft);

    const int id = SavedDraft(DraftInvoice(Company));
    // The trigger rejects just the update that sets state 2 (issued). Saving drafts still works,
    // and the failure comes inside the issue itself.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER odmowa BEFORE UPDATE ON faktura WHEN NEW.stan = 2 BEGIN "
                                           "SELECT RAISE(ABORT, 'odmowa wystawienia'); END"));
    EXPECT_THROW(Repo.Issue(id, QStringLiteral("jan")), Exception);
    EXPECT_EQ(Counters(), QString()) << "the counter row went back with the failed issue";
    const TInvoice after = Repo.Load(id);
    EXPECT_EQ(after.State, TInvoiceState::isDraft);
    EXPECT_TRUE(after.Number.isEmpty());
    // Number, state and version are all as before, so the draft can be issued again later.
    EXPECT_EQ(after.Version, 0);
}

TEST_F(InvoiceLifeTest, TwoWorkstationsIssuingAtOnceUseEachNumberOnce)
{
    Repo.EnsureDefaultSeries();
    constexpr int perStation = 100;
    QList<int> ids;
    // One transaction around the 200 saves avoids a commit for each. It must be committed before
    // the threads start, as other connections do not see uncommitted rows.
    Db.Connection().StartTransaction();
    for (int i = 0; i < 2 * perStation; ++i)
        ids << SavedDraft(DraftInvoice(Company));
    Db.Connection().Commit();

    std::atomic<int> failures{0};
    const auto station = [&](int AFirst) {
        try {
            // Each thread opens its own connection and repository, as a separate workstation
            // would; sharing one would not test the locking between them.
            auto connection = Db.OpenConnection();
            TInvoiceRepository repo(connection.get(), Company);
            // The stations take alternate invoices: the first gets positions 0, 2 ... 198, the
            // second 1, 3 ... 199. They compete for the counter, never for the same invoice.
            for (int i = AFirst; i < ids.size(); i += 2)
                repo.Issue(ids[i], QStringLiteral("stanowisko"));
        } catch (...) {
            // An exception leaving a thread function would terminate the whole test program, so it
            // is counted here. The failed station stops, and its remaining invoices stay drafts.
            ++failures;
        }
    };
    std::thread a(station, 0), b(station, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura WHERE stan = 2")), 2 * perStation);
    // Together with the minimum of 1 and the maximum of 200, 200 distinct numbers prove that the
    // range has no gap and no repeat.
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(DISTINCT numer_w_serii) FROM faktura")), 2 * perStation);
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT MIN(numer_w_serii) FROM faktura")), 1);
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT MAX(numer_w_serii) FROM faktura")), 2 * perStation);
}

TEST_F(InvoiceLifeTest, CorrectionsCancellingAndKsefRecords)
{
    Repo.EnsureDefaultSeries();
    const TInvoice issued = Repo.Issue(SavedDraft(DraftInvoice(Company, {"10.00", "20.00", "30.00"})), QStringLiteral("jan"));

    // Only builds the correction in memory; its id stays 0 until it is saved.
    const TInvoice kor = Repo.NewCorrection(issued.Id);
    EXPECT_EQ(kor.Kind, TInvoiceKind::ikCorrection);
    EXPECT_EQ(kor.Id, 0);
    ASSERT_EQ(kor.Lines.size(), 6);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(kor.Lines[2 * i].Before);
        EXPECT_FALSE(kor.Lines[2 * i + 1].Before);
        EXPECT_EQ(kor.Lines[2 * i].LineNo, i + 1);
        EXPECT_EQ(kor.Lines[2 * i].CorrectedLineId, issued.Lines[i].Id);
        // The after line starts with the source values, so a correction nobody has edited changes
        // nothing.
        EXPECT_EQ(kor.Lines[2 * i + 1].NetValue, issued.Lines[i].NetValue);
    }
    ASSERT_EQ(kor.Corrected.size(), 1);
    EXPECT_EQ(kor.Corrected[0].Number, QStringLiteral("FV/1/03/2026"));
    EXPECT_EQ(kor.Parties.size(), 2);
    EXPECT_EQ(kor.IssuePlace, QString()) << "neither an earlier place nor a city in the company's address";

    // The second correction starts from the first issued one.
    TInvoice first = kor;
    first.CorrectionReason = QStringLiteral("Rabat");
    // Position 1 is the after line of the first source line, lowered from 10.00 to 5.00.
    first.Lines[1].NetValue = Amount("5.00");
    first.IssueDate = EncodeDate(2026, 3, 10);
    const int firstId = SavedDraft(first);
    Repo.Issue(firstId, QStringLiteral("jan"));
    const TInvoice second = Repo.NewCorrection(issued.Id);
    ASSERT_EQ(second.Lines.size(), 6);
    // The before line shows 5.00, the value after the first correction, not the original 10.00.
    EXPECT_EQ(second.Lines[0].NetValue, Amount("5.00"));
    // The values come from the first correction, but the reference still points to the original
    // invoice.
    EXPECT_EQ(second.Corrected[0].InvoiceId, issued.Id);

    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.NewCorrection(SavedDraft(DraftInvoice(Company))); }),
              Utf8("Korygować można tylko wystawioną fakturę."));

    // With this record present the invoice can no longer be cancelled, only corrected.
    AddKsefRecord(issued.Id, 4);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Cancel(issued.Id, QStringLiteral("jan")); }),
              Utf8("Faktura została przesłana do KSeF - nie można jej anulować, wystaw fakturę korygującą."));
    auto hook = std::make_shared<TRecordingHook>();
    SetInvoiceStateHook(hook);
    // The correction has no KSeF record of its own, so cancelling it is allowed.
    Repo.Cancel(firstId, QStringLiteral("ewa"));
    SetInvoiceStateHook(nullptr);
    EXPECT_EQ(Repo.GetState(firstId), TInvoiceState::isCancelled);
    // The hook is told the invoice is removed although its row remains, with state isCancelled.
    EXPECT_EQ(hook->Calls, QStringList{QStringLiteral("KOR/1/03/2026|usunieta|ewa")});
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Cancel(firstId, QStringLiteral("ewa")); }),
              Utf8("Anulować można tylko wystawioną fakturę (roboczą - usunąć)."));

    const int draftId = SavedDraft(DraftInvoice(Company));
    Repo.Delete(draftId);
    // Deleting, unlike cancelling, removes the row, so even asking for the state fails.
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.GetState(draftId); }),
              Utf8("Faktura o identyfikatorze %1 nie istnieje w tej firmie.").arg(draftId));
}

TEST_F(InvoiceLifeTest, CityFromAddress)
{
    // The city is found after a postal code or before it with a comma, in either address line. A
    // code with no city gives an empty text even when the other line has a street, and repeated
    // spaces shrink to one.
    const struct {
        const char* Line1;
        const char* Line2;
        const char* City;
    } cases[] = {
        {"ul. Polna 1", "00-950 Warszawa", "Warszawa"},
        {"Kędzierzyn-Koźle, 47-200", "", "Kędzierzyn-Koźle"},
        {"ul. Lipowa 3", "90-001", ""},
        {"05-092  Łomianki   Dolne", "", "Łomianki Dolne"},
        {"62-030 Luboń", "ul. Leśna 4", "Luboń"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TInvoiceRepository::CityFromAddress(Utf8(c.Line1), Utf8(c.Line2)), Utf8(c.City)) << c.Line1;
}

TEST_F(InvoiceLifeTest, ExternalAndKsefRegistrations)
{
    TInvoice fromKsef = DraftInvoice(Company);
    fromKsef.Number = QStringLiteral("ZEW/5/2026");
    const TInvoice stored = Repo.RegisterFromKsef(fromKsef, kKsefNumber, QStringLiteral("jan"));
    // Stored in upper case, so repeating the registration below with the lower-case number is
    // still recognised as a duplicate.
    EXPECT_EQ(stored.ExternalKsefNumber, kKsefNumber.toUpper());
    EXPECT_TRUE(stored.External);
    EXPECT_TRUE(stored.ExternalFromKsef);
    EXPECT_EQ(stored.State, TInvoiceState::isIssued);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.RegisterFromKsef(fromKsef, kKsefNumber, QStringLiteral("jan")); }),
              Utf8("Faktura o numerze KSeF %1 jest już w programie.").arg(kKsefNumber.toUpper()));
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Cancel(stored.Id, QStringLiteral("jan")); }),
              Utf8("Faktury spoza programu nie anuluje się w programie - błędną rejestrację usuń."));

    TInvoice ext = DraftInvoice(Company);
    ext.External = true;
    ext.Number = QStringLiteral("ZEW/5/2026");
    // Drops the seller, which registration is expected to fill in from the company.
    ext.Parties.removeFirst();
    // The number is taken by the invoice registered from KSeF, and an external draft is refused
    // already on saving.
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Save(ext, QStringLiteral("jan")); }),
              Utf8("Faktura o numerze ZEW/5/2026 jest już w programie."));
    ext.Number = QStringLiteral("ZEW/6/2026");
    // One character short of 35. Saving accepts it, because the format is checked at registration.
    ext.ExternalKsefNumber = kKsefNumber.left(34);
    const int extId = SavedDraft(ext);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Issue(extId, QStringLiteral("jan")); }),
              Utf8("Faktura spoza programu nie jest wystawiana - zarejestruj ją z numerem nadanym w dotychczasowym programie."));
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.RegisterExternal(extId, QStringLiteral("jan")); }),
              Utf8("Numer KSeF „%1” ma niepoprawny zapis (NIP-RRRRMMDD-12 znaków-2 znaki, 35 znaków) - zostaw pole puste dla faktury "
                   "spoza KSeF.")
                  .arg(kKsefNumber.left(34).toUpper()));
    // Loaded again because SavedDraft worked on a copy: ext itself still has no id, and saving it
    // would add another invoice.
    TInvoice fix = Repo.Load(extId);
    fix.ExternalKsefNumber.clear();
    Repo.Save(fix, QStringLiteral("jan"));
    const TInvoice registered = Repo.RegisterExternal(extId, QStringLiteral("jan"));
    EXPECT_EQ(registered.State, TInvoiceState::isIssued);
    EXPECT_EQ(registered.Parties[0].Kind, TInvoicePartyKind::ipkSeller) << "the seller comes from the company";
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.RegisterExternal(extId, QStringLiteral("jan")); }),
              Utf8("Faktura ZEW/6/2026 jest już zarejestrowana."));

    // A correction referring to the registration keeps it from being deleted.
    TInvoice kor = Repo.NewCorrection(extId);
    // The correction is just a saved draft, and that is enough to block the deletion.
    SavedDraft(kor);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Delete(extId); }),
              Utf8("Nie można usunąć faktury spoza programu, do której odwołują się inne dane (korekty, rozliczenie zaliczki, zapłaty, "
                   "ewidencja VAT)."));

    // The mark turns the KSeF registration into an archive invoice and clears ExternalFromKsef.
    // That is what allows SaveArchived to replace it below.
    Repo.SetSettledByPreviousProgram(stored.Id, true, QStringLiteral("jan"));
    TInvoice archived = Repo.Load(stored.Id);
    EXPECT_FALSE(archived.ExternalFromKsef);
    archived.Notes = QStringLiteral("z archiwum");
    Repo.SaveArchived(archived, QStringLiteral("jan"));
    EXPECT_EQ(archived.Id, stored.Id) << "an archive invoice is replaced in place";
    EXPECT_EQ(archived.Notes, QStringLiteral("z archiwum"));
}

TEST_F(InvoiceLifeTest, BuyersAreLinkedToTheRegisterByTaxId)
{
    const TContractor k = SavedBuyer(Db.Connection(), Company);

    const int first = SavedDraft(DraftInvoice(Company));
    const int second = SavedDraft(DraftInvoice(Company));
    TInvoice none = DraftInvoice(Company);
    // The buyer is the party at position 1. Without a tax id type there is nothing to match, so
    // this invoice stays unlinked.
    none.Parties[1].Party.TaxIdType = TTaxIdType::tiNone;
    const int withoutTaxId = SavedDraft(none);

    // The result is the number of invoices linked: two of the three saved.
    EXPECT_EQ(Repo.LinkBuyersByTaxId(), 2);
    EXPECT_EQ(Repo.Load(first).ContractorId, k.Id);
    // The link is written both on the invoice and on its buyer party.
    EXPECT_EQ(Repo.Load(second).Parties[1].Party.ContractorId, k.Id);
    EXPECT_EQ(Repo.Load(withoutTaxId).ContractorId, 0);
    EXPECT_EQ(Repo.LinkBuyersByTaxId(), 0) << "linked invoices are not counted again";

    // A KSeF invoice is linked before it is stored.
    TInvoice fromKsef = DraftInvoice(Company);
    fromKsef.Number = QStringLiteral("K/1");
    EXPECT_EQ(Repo.RegisterFromKsef(fromKsef, kKsefNumber, QStringLiteral("jan")).ContractorId, k.Id);
}

TEST_F(InvoiceLifeTest, IssueCompletesTheBankAccountAndThePlaceComesFromTheNewestInvoice)
{
    Repo.EnsureDefaultSeries();
    TTransferRepository transfers(&Db.Connection());
    TCompanyBankAccount account;
    NewCompanyAccount(account, Company);
    account.AccountNumber = QStringLiteral("61109010140000071219812874");
    account.CurrencyCode = QStringLiteral("PLN");
    transfers.SaveAccount(account);

    TInvoice transfer = DraftInvoice(Company);
    transfer.PaymentForm = TPaymentForm::pfTransfer;
    TInvoiceBankAccount factor;
    // A factor's account does not count as the company's own, so issuing still adds that one and
    // puts it first.
    factor.Factor = true;
    factor.Number = QStringLiteral("10105000997603123456789123");
    transfer.BankAccounts.append(factor);
    // The spaces show that the place is trimmed before it is offered for the next invoice.
    transfer.IssuePlace = Utf8(" Łódź ");
    const TInvoice issued = Repo.Issue(SavedDraft(transfer), QStringLiteral("jan"));
    ASSERT_EQ(issued.BankAccounts.size(), 2);
    EXPECT_FALSE(issued.BankAccounts[0].Factor);
    EXPECT_EQ(issued.BankAccounts[0].Number, QStringLiteral("61109010140000071219812874"));
    EXPECT_EQ(issued.Bdo, QString()) << "the test company has no BDO number";

    EXPECT_EQ(Repo.DefaultIssuePlace(), Utf8("Łódź"));
    TInvoice selfBilled = DraftInvoice(Company);
    // This invoice is saved later than the one from Łódź, so its place would win if self-billed
    // invoices counted.
    selfBilled.SelfBilling = true;
    selfBilled.IssuePlace = QStringLiteral("Gdynia");
    SavedDraft(selfBilled);
    EXPECT_EQ(Repo.DefaultIssuePlace(), Utf8("Łódź")) << "a self-billed invoice does not count";
}

TEST_F(InvoiceLifeTest, ArchiveMarksAndKsefInvoicesAreGuarded)
{
    TInvoice fromKsef = DraftInvoice(Company);
    fromKsef.Number = QStringLiteral("K/9");
    const TInvoice ksef = Repo.RegisterFromKsef(fromKsef, kKsefNumber, QStringLiteral("jan"));
    // A copy is passed, so ksef keeps the values compared further down.
    TInvoice replace = ksef;
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.SaveArchived(replace, QStringLiteral("jan")); }),
              Utf8("Faktura K/9 nie pochodzi z archiwum poprzedniego programu - nie można jej zastąpić."));

    // The test creates this table itself; one row pointing at the invoice is enough to make the
    // mark fail.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE rejestr_vat (id INTEGER PRIMARY KEY, id_faktura INTEGER)"));
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO rejestr_vat (id_faktura) VALUES (%1)").arg(ksef.Id));
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.SetSettledByPreviousProgram(ksef.Id, true, QStringLiteral("jan")); }),
              Utf8("Faktura K/9 jest ujęta w ewidencji VAT albo KPiR programu - nie można jej oznaczyć jako rozliczonej w poprzednim "
                   "programie."));
    // Taking the mark off is allowed even with the VAT row present. The invoice was not marked, so
    // it stays a KSeF one, yet its version still rises.
    Repo.SetSettledByPreviousProgram(ksef.Id, false, QStringLiteral("jan"));
    const TInvoice after = Repo.Load(ksef.Id);
    EXPECT_TRUE(after.ExternalFromKsef);
    EXPECT_EQ(after.Version, ksef.Version + 1) << "the mark changes the version";

    TInvoice archive = DraftInvoice(Company);
    // A number made of spaces counts as missing.
    archive.Number = QStringLiteral("  ");
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.SaveArchived(archive, QStringLiteral("jan")); }),
              Utf8("Faktura z poprzedniego programu nie ma numeru."));
    archive.Number = QStringLiteral("ARCH/1");
    archive.IssuedBy = QStringLiteral("dawny");
    Repo.SaveArchived(archive, QStringLiteral("jan"));
    // The earlier issuer is kept and not replaced by the user who does the import.
    EXPECT_EQ(archive.IssuedBy, QStringLiteral("dawny"));
    EXPECT_TRUE(archive.External);
    EXPECT_FALSE(archive.ExternalFromKsef);
    EXPECT_EQ(archive.State, TInvoiceState::isIssued);
    EXPECT_EQ(archive.ContractorId, 0) << "no contractor with the buyer's NIP";
}
