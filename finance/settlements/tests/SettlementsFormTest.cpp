/*
 * Exercises the settlements window and its static debtor and surplus lookups against a test
 * database with real repositories. A book fixture writes invoices, payments and letters; a form is
 * then initialized over it, and the tests act on rows by their index and check the status text,
 * the buttons and what was stored. The sources of books and surpluses are registered program-wide,
 * so they must be set before the form loads its report and are cleared when a fixture is
 * destroyed. Dialogs, printouts and transfers go through hooks on the form, which the tests fill
 * with recording lambdas. The end registers a sample of the window with a small book behind it.
 */
#include "finance/settlements/uSettlementsForm.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uAppDateText.h"
#include "finance/settlements/uDebtLetterRepository.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "contractors/register/uContractorRepository.h"
#include "contractors/whitelist/uWhiteListRepository.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "ksef/outbox/uKsefCollectiveId.h"
#include "platform/widgets/DateEdit.h"
#include "ui/uAppGridSearch.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Amounts are given as text with a dot, such as "15000.01", so they do not pass through a double
// literal. The characters are read as Latin-1, so keep them to plain digits, a dot and a leading
// minus.
Currency StAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// One company with sales invoices written as the invoice store keeps them, purchases through the purchase
// store and the register of letters.
struct TSettlementsBook {
    // The members depend on their order: the session user is set up first and removed last, then
    // come the database, the company row, and the repositories, whose initializers already use the
    // connection and CompanyId.
    TSignedInAdmin SignedIn;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    TInvoiceRepository Invoices{&Db.Connection(), CompanyId};
    TPurchaseRepository Purchases{&Db.Connection(), CompanyId};
    TDebtLetterRepository Letters{&Db.Connection(), CompanyId};
    TCompany Company;

    // The schemas are created here, before a test can call Invoice, Pay or Exec, which write to
    // the tables directly by SQL. The company fields show up in expectations: the short name and
    // NIP in the window's subtitle, the second address line as the place of a debt letter.
    TSettlementsBook()
    {
        Invoices.CreateSchema();
        Purchases.CreateSchema();
        Letters.CreateSchema();
        Company.Id = CompanyId;
        Company.ShortName = QStringLiteral("Firma");
        Company.Name = QStringLiteral("Firma Handlowa sp. z o.o.");
        Company.Nip = QStringLiteral("5260250274");
        Company.AddressLine1 = QStringLiteral("ul. Polna 1");
        Company.AddressLine2 = QStringLiteral("00-950 Warszawa");
    }

    // AState 1 draft, 2 issued, 3 cancelled; an empty ADue: no due date; AForm 0: no payment form.
    int Invoice(const QString& ANumber, const char* AGross, const char* AIssue, const char* ADue, const QString& ABuyer = QStringLiteral("Alfa sp. z o.o."),
                const QString& ATaxId = QStringLiteral("5265877635"), int AState = 2, int AForm = 0, const char* ACurrency = "PLN")
    {
        // One bound value fills several columns: the gross goes to the net, the gross and the
        // amount due with VAT 0, and the issue date is also the sale date. An AGross of "1230"
        // therefore gives net 1230, VAT 0, gross 1230 and 1230 to pay.
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, "
                                                   "waluta, suma_netto, suma_vat, suma_brutto, kwota_naleznosci, forma_platnosci) VALUES (:f, 'VAT', "
                                                   ":s, :n, :d, :d, :w, :g, 0, :g, :g, :fp)"));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(CompanyId);
        q.ParamByName(QStringLiteral("s")).SetAsInteger(AState);
        q.ParamByName(QStringLiteral("n")).SetAsString(ANumber);
        q.ParamByName(QStringLiteral("d")).SetAsString(QString::fromLatin1(AIssue));
        q.ParamByName(QStringLiteral("w")).SetAsString(QString::fromLatin1(ACurrency));
        q.ParamByName(QStringLiteral("g")).SetAsCurrency(StAmount(AGross));
        // A form of 0 is stored as null, not as the number 0. The quick payment test relies on the
        // difference: an invoice with no form is paid as a transfer, one with 2 keeps its own
        // form.
        if (AForm > 0)
            q.ParamByName(QStringLiteral("fp")).SetAsInteger(AForm);
        else
            q.ParamByName(QStringLiteral("fp")).Clear();
        q.ExecSQL();
        // The id must be read before the next insert on this connection, since the party row below
        // would otherwise replace it as the last inserted one.
        const int id = static_cast<int>(Db.Connection().LastInsertId());
        // The buyer is written as the party of kind 2. Its address is the same for each invoice,
        // and the test of letters expects these two lines as the debtor's address. An empty ATaxId
        // makes the buyer count as one without a tax id.
        TDbQuery party(Db.Connection(), QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa, kraj_identyfikatora, "
                                                       "identyfikator_podatkowy, adres_linia1, adres_linia2) VALUES (:i, 2, :n, 'PL', :t, "
                                                       "'ul. Długa 5', '31-001 Kraków')"));
        party.ParamByName(QStringLiteral("i")).SetAsInteger(id);
        party.ParamByName(QStringLiteral("n")).SetAsString(ABuyer);
        party.ParamByName(QStringLiteral("t")).SetAsString(ATaxId);
        party.ExecSQL();
        // Only the first character is looked at, so "" writes no due date row, while a null
        // pointer must not be passed. The single row written has the order number 1.
        if (*ADue)
            Exec(QStringLiteral("INSERT INTO faktura_termin_platnosci (id_faktura, kolejnosc, termin) VALUES (%1, 1, '%2')").arg(id).arg(QString::fromLatin1(ADue)));
        return id;
    }
    // Writes the payment straight into the table, past the window and its checks. The amount is
    // pasted into the SQL as a bare number, so it needs a dot and no spaces; the date is quoted
    // and may carry a time, such as "2025-02-10 12:00:00.000".
    void Pay(int AInvoice, const char* ADate, const char* AAmount)
    {
        Exec(QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (%1, '%2', %3)")
                 .arg(AInvoice)
                 .arg(QString::fromLatin1(ADate))
                 .arg(QString::fromLatin1(AAmount)));
    }
    // A purchase of AGross gross (all VAT-free), from the supplier of ATaxId.
    TPurchaseInvoice Purchase(const QString& ANumber, const char* AGross, TDateTime ADue = EncodeDate(2025, 3, 15),
                              const QString& ATaxId = QStringLiteral("7680002466"), const QString& ACurrency = QStringLiteral("PLN"),
                              const QString& ASupplier = QStringLiteral("Dostawca sp. z o.o."))
    {
        // The issue date is always 1 March 2025. The expected texts with 01.03.2025, for the
        // offset and for the payment at issue, come from here.
        TPurchaseInvoice p = NewPurchaseInvoice(CompanyId, EncodeDate(2025, 3, 1));
        p.Number = ANumber;
        p.SupplierName = ASupplier;
        p.SupplierTaxId = ATaxId;
        p.CurrencyCode = ACurrency;
        // A purchase in another currency gets a rate and the rate's day, the day before the issue
        // date. A PLN purchase keeps what the new invoice came with.
        if (ACurrency != QStringLiteral("PLN")) {
            p.ExchangeRate = 4.25;
            p.ExchangeRateDate = EncodeDate(2025, 2, 28);
        }
        // The sign of the text decides the kind: "-1230" becomes a correction that names FZ/1/2025
        // as the invoice corrected, "1230" stays an ordinary invoice. A test that wants the pair
        // to make sense should number the positive one FZ/1/2025.
        if (AGross[0] == '-') {
            p.Kind = TInvoiceKind::ikCorrection;
            p.CorrectedNumber = QStringLiteral("FZ/1/2025");
        }
        p.DueDate = ADue;
        // The amounts are replaced by a single one with zero VAT, so the gross equals AGross to
        // the grosz. The lines are cleared because the invoice is described by this amount alone.
        p.Amounts = {MakePurchaseAmount(QStringLiteral("zw"), StAmount(AGross), Currency(), false)};
        p.Lines.clear();
        Purchases.Save(p, QStringLiteral("jan"));
        // The invoice is read back, so the caller gets it as the store holds it, with the id that
        // Save put into p.
        return Purchases.Load(p.Id);
    }
    void Exec(const QString& ASql) { Db.Connection().ExecSQL(ASql); }
    // Counts the whole table with no filter by company, which is enough because the database
    // belongs to one test and holds one company. The table name is joined into the SQL and must be
    // a fixed name.
    int Rows(const QString& ATable)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + ATable);
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

// Items of the books for one company, as the ledger would give them; remembers how it was asked.
class TStBooksSource : public ISettlementSource {
public:
    // Open to change after registration: the tests keep the shared pointer, so they can fill the
    // list and read the log of calls from outside.
    QList<TSettlementSourceItem> Items;
    // Gets one entry for each GetItems call, so comparing it with a one-element list checks both
    // the argument and that the books were read just once.
    QList<bool> OpenOnlyAsked;
    // The window puts this text in brackets after "Dane z ksiąg rachunkowych" in its status.
    QString Caption() override { return QStringLiteral("konta 200 i 201"); }
    // Takes over for each real company whatever the date; an id of 0 or below is left to the
    // invoice stores.
    bool Handles(int ACompanyId, TDateTime) override { return ACompanyId > 0; }
    QList<TSettlementSourceItem> GetItems(int, TDateTime, bool AOpenOnly) override
    {
        OpenOnlyAsked.append(AOpenOnly);
        if (!AOpenOnly)
            return Items;
        // Settled items fall out, as an open-only question expects: 500 paid with 500 is dropped,
        // 500 paid with 100 stays. The test is "not zero", so an item with a negative balance
        // stays open too.
        QList<TSettlementSourceItem> open;
        for (const TSettlementSourceItem& item : Items)
            if (item.Outstanding() != Currency())
                open.append(item);
        return open;
    }
};

// Builds an item the way a ledger might deliver it, with untidy values on purpose, so that the
// tests show the window's side putting them in order. AInvoiceId 0 means the books know no invoice
// of the program for it.
TSettlementSourceItem StBookItem(bool AReceivable, const QString& ANumber, const QString& ATaxId, const char* AGross, const char* APaid,
                                 TDateTime ADue, int AInvoiceId = 0)
{
    TSettlementSourceItem item;
    item.Receivable = AReceivable;
    item.InvoiceId = AInvoiceId;
    item.Number = ANumber;
    item.Counterparty = QStringLiteral("Alfa sp. z o.o.");
    item.TaxId = ATaxId;
    item.IssueDate = EncodeDate(2025, 1, 2);
    item.DueDate = ADue;
    item.Gross = StAmount(AGross);
    item.Paid = StAmount(APaid);
    // Lower case with spaces around it: the debtor test expects the currency to come out as "PLN".
    item.CurrencyCode = QStringLiteral(" pln ");
    // The whole paid amount becomes one payment at noon of 3 February. The half day is there so
    // that a test can see the time being cut off; an unpaid item gets no payment at all.
    if (item.Paid != Currency())
        item.Payments.append({EncodeDate(2025, 2, 3) + 0.5, item.Paid});
    return item;
}

// Stands for the row focused in the window. Just the two fields that identify a debtor are filled;
// the lookup goes by the tax id, and by the name when the tax id is empty.
TSettlementItem StFocused(const QString& ATaxId, const QString& AName)
{
    TSettlementItem item;
    item.TaxId = ATaxId;
    item.Counterparty = AName;
    return item;
}

// Keeps the order of the list, so a comparison of the numbers checks the sorting as well as the
// choice of invoices.
QStringList StNumbers(const QList<TDebtInvoice>& AInvoices)
{
    QStringList numbers;
    for (const TDebtInvoice& invoice : AInvoices)
        numbers << invoice.Number;
    return numbers;
}

class TStSurplusSource : public ISettlementSurplusSource {
public:
    // Switched on in the middle of a test, through the shared pointer, to make the next read
    // throw.
    bool Fail = false;
    TSettlementSurpluses GetSurpluses(int, TDateTime) override
    {
        if (Fail)
            throw Exception(QStringLiteral("brak połączenia z bankiem"));
        // Each row gets the same counterparty name, including the one with another tax id, so the
        // debtors can be told apart by the tax id alone.
        auto make = [](const char* ATaxId, const char* AAmount, TDateTime ADate) {
            TSettlementSurplus s;
            s.Receivable = true;
            s.TaxId = QString::fromLatin1(ATaxId);
            s.Counterparty = QStringLiteral("Alfa sp. z o.o.");
            s.Amount = StAmount(AAmount);
            s.Date = ADate;
            s.CurrencyCode = QStringLiteral("PLN");
            return s;
        };
        // For a report on 30 April 2025 two of the four rows count: 120, dated 16:48 of that very
        // day and with dashes in its tax id, and 50 of another debtor. The second row is worth 0
        // and the third, 80, is dated 2 May.
        return {make("526-587-76-35", "120", EncodeDate(2025, 4, 30) + 0.7), make("5265877635", "0", EncodeDate(2025, 4, 1)),
                make("5265877635", "80", EncodeDate(2025, 5, 2)), make("7680002466", "50", EncodeDate(2025, 4, 1))};
    }
};

// For the static lookups, which work on the repositories without a window being created.
class SettlementsDebtorTest : public ::testing::Test {
protected:
    TSettlementsBook Book;
    // The factory is shared by the whole program, so it is taken away here; otherwise the next
    // test would find this one's surpluses in its report.
    ~SettlementsDebtorTest() override { SetSurplusSourceFactoryForTests(nullptr); }
};

// Nine invoices are written and two must remain for the debtor. FV/3 is a draft, FV/4 cancelled,
// FV/5 has no due date, FV/6 is for 0, FV/7 belongs to another tax id, and FV/8 and FV/9 have
// none.
TEST_F(SettlementsDebtorTest, DebtorInvoicesFromTheStoreKeepPaidOnesAndTheRegisterNotes)
{
    const int older = Book.Invoice(QStringLiteral("FV/1/2025"), "1000", "2025-01-02", "2025-01-31");
    // 400 and 600 settle the 1000 in full, but both came after the due date of 31 January. Such an
    // invoice must stay in the list, because interest for the delay can still be claimed on it.
    Book.Pay(older, "2025-02-10 12:00:00.000", "400");
    Book.Pay(older, "2025-02-20", "600");
    // The same tax id under another name, which must not keep the invoice out.
    const int newer = Book.Invoice(QStringLiteral("FV/2/2025"), "250", "2025-02-01", "2025-02-15", QStringLiteral("ALFA"), QStringLiteral("5265877635"));
    Book.Invoice(QStringLiteral("FV/3/2025"), "100", "2025-02-02", "2025-02-15", QStringLiteral("Alfa sp. z o.o."), QStringLiteral("5265877635"), 1);
    Book.Invoice(QStringLiteral("FV/4/2025"), "100", "2025-02-03", "2025-02-15", QStringLiteral("Alfa sp. z o.o."), QStringLiteral("5265877635"), 3);
    Book.Invoice(QStringLiteral("FV/5/2025"), "100", "2025-02-04", "");
    Book.Invoice(QStringLiteral("FV/6/2025"), "0", "2025-02-05", "2025-02-15");
    Book.Invoice(QStringLiteral("FV/7/2025"), "100", "2025-02-06", "2025-02-15", QStringLiteral("Beta"), QStringLiteral("7680002466"));
    Book.Invoice(QStringLiteral("FV/8/2025"), "70", "2025-02-07", "2025-02-20", QStringLiteral("Jan Kowalski"), QString());
    Book.Invoice(QStringLiteral("FV/9/2025"), "30", "2025-02-08", "2025-02-20", QStringLiteral("Anna Nowak"), QString());

    // An interest note issued up to 31.03 for the older invoice, with the compensation.
    TDebtLetter note;
    // The options start from the defaults for 1 April; the interest date is then set to 31 March,
    // the day expected back as NotedUntil.
    note.Options = DefaultDebtLetterOptions(TDebtLetterKind::dlkInterestNote, EncodeDate(2025, 4, 1));
    note.Options.Number = QStringLiteral("NO/1/2025");
    note.Options.InterestDate = EncodeDate(2025, 3, 31);
    note.Debtor.Name = QStringLiteral("Alfa sp. z o.o.");
    note.CurrencyCode = QStringLiteral("PLN");
    TDebtLetterItem item;
    // The item points at the stored invoice by its id. That is how the lookup can show that FV/1
    // already has a note, while FV/2 stays without one.
    item.DocumentId = older;
    item.Number = QStringLiteral("FV/1/2025");
    item.Outstanding = StAmount("1000");
    item.Interest.Interest = StAmount("5");
    item.Interest.Days = 10;
    // The period runs from 22 to 31 March with both ends counted, which gives the 10 days stated
    // here and in Days.
    item.Interest.Periods.append({StAmount("1000"), EncodeDate(2025, 3, 22), EncodeDate(2025, 3, 31), 10, StAmount("15.75"), StAmount("5")});
    // A compensation in the note must come back as CompensationCharged, so that it is not charged
    // for this invoice a second time. The 172.05 is the PLN value of 40 EUR, at a rate of about
    // 4.30.
    item.Compensation = StAmount("172.05");
    item.CompensationEur = 40;
    note.Items.append(item);
    Book.Letters.Save(note, QStringLiteral("jan"));

    // No books are given, so the invoice store is read. The debtor's name is deliberately one that
    // no invoice carries.
    const QList<TDebtInvoice> byTaxId = TfrmSettlements::DebtorInvoicesFor(&Book.Invoices, nullptr, Book.CompanyId, EncodeDate(2025, 3, 1),
                                                                            &Book.Letters, StFocused(QStringLiteral("5265877635"), QStringLiteral("Inna nazwa")));
    // Newest first; the names do not count beside a tax id; drafts, cancelled, without a due date or nothing due left out.
    ASSERT_EQ(StNumbers(byTaxId), QStringList({QStringLiteral("FV/2/2025"), QStringLiteral("FV/1/2025")}));
    EXPECT_EQ(byTaxId[0].DocumentId, newer);
    // Zero is the value for an invoice with no interest note in the register.
    EXPECT_EQ(byTaxId[0].NotedUntil, 0);
    const TDebtInvoice& paid = byTaxId[1];
    EXPECT_EQ(paid.Gross, StAmount("1000"));
    // Nothing is left to pay, 1000 less 400 and 600, and yet the invoice is listed with both
    // payments.
    EXPECT_EQ(paid.Outstanding, Currency());
    EXPECT_EQ(paid.DueDate, EncodeDate(2025, 1, 31));
    EXPECT_EQ(paid.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_TRUE(paid.HasPayments);
    ASSERT_EQ(paid.Payments.size(), 2);
    // The payment was stored with 12:00 and comes back as the bare date.
    EXPECT_EQ(paid.Payments[0].PaymentDate, EncodeDate(2025, 2, 10));
    EXPECT_EQ(paid.Payments[0].Amount, StAmount("400"));
    EXPECT_EQ(paid.NotedUntil, EncodeDate(2025, 3, 31));
    EXPECT_TRUE(paid.CompensationCharged);

    // Without a tax id: only invoices without one, by the name ignoring case; no register at hand is fine.
    EXPECT_EQ(StNumbers(TfrmSettlements::DebtorInvoicesFor(&Book.Invoices, nullptr, Book.CompanyId, 0, nullptr,
                                                           StFocused(QString(), QStringLiteral("JAN KOWALSKI")))),
              QStringList({QStringLiteral("FV/8/2025")}));
    // The invoices under this name all carry a tax id, so a debtor without one must not receive
    // them, even though the name matches.
    EXPECT_TRUE(TfrmSettlements::DebtorInvoicesFor(&Book.Invoices, nullptr, Book.CompanyId, 0, nullptr, StFocused(QString(), QStringLiteral("Alfa sp. z o.o.")))
                    .isEmpty());
}

// Of six items two remain. FV/1 is a settled receivable, PK/7 a partly paid one; FZ/1 is a
// payable, FV/2 has no due date, FV/3 is negative and FV/4 belongs to another tax id.
TEST_F(SettlementsDebtorTest, DebtorInvoicesOfTheBooksTakeSettledReceivablesOfTheDebtor)
{
    auto books = std::make_shared<TStBooksSource>();
    books->Items = {StBookItem(true, QStringLiteral("FV/1/2025"), QStringLiteral("5265877635"), "500", "500", EncodeDate(2025, 1, 31), 41),
                    StBookItem(false, QStringLiteral("FZ/1/2025"), QStringLiteral("5265877635"), "300", "0", EncodeDate(2025, 1, 31)),
                    StBookItem(true, QStringLiteral("FV/2/2025"), QStringLiteral("5265877635"), "300", "0", 0),
                    StBookItem(true, QStringLiteral("FV/3/2025"), QStringLiteral("5265877635"), "-50", "0", EncodeDate(2025, 1, 31)),
                    StBookItem(true, QStringLiteral("FV/4/2025"), QStringLiteral("7680002466"), "50", "0", EncodeDate(2025, 1, 31)),
                    StBookItem(true, QStringLiteral("PK/7"), QStringLiteral("5265877635"), "80", "20", EncodeDate(2025, 2, 28) + 0.25)};
    // With the books given, the invoice repository may be null: the items come from the source
    // alone.
    const QList<TDebtInvoice> list = TfrmSettlements::DebtorInvoicesFor(nullptr, books, Book.CompanyId, EncodeDate(2025, 3, 1), &Book.Letters,
                                                                        StFocused(QStringLiteral("5265877635"), QString()));
    // The source is asked once, and for settled items too. With an open-only question FV/1, paid
    // 500 of 500, would never arrive.
    EXPECT_EQ(books->OpenOnlyAsked, QList<bool>({false}));
    ASSERT_EQ(StNumbers(list), QStringList({QStringLiteral("FV/1/2025"), QStringLiteral("PK/7")}));
    EXPECT_EQ(list[0].DocumentId, 41);
    EXPECT_EQ(list[0].Outstanding, Currency());
    ASSERT_EQ(list[0].Payments.size(), 1);
    EXPECT_EQ(list[0].Payments[0].PaymentDate, EncodeDate(2025, 2, 3));
    // An item that has no invoice in the program keeps the document id 0, while FV/1 passes on its
    // invoice id 41.
    EXPECT_EQ(list[1].DocumentId, 0);
    // The item fell due at 06:00 by the source's value; the debtor's invoice keeps just the day.
    EXPECT_EQ(list[1].DueDate, EncodeDate(2025, 2, 28));
    // 80 gross less 20 paid.
    EXPECT_EQ(list[1].Outstanding, StAmount("60"));
    EXPECT_EQ(list[1].CurrencyCode, QStringLiteral("PLN"));
}

TEST_F(SettlementsDebtorTest, SurplusesOfTheDayAndOfOneDebtor)
{
    TDbConnection* connection = &Book.Db.Connection();
    // The report is made at 09:36, earlier than the 16:48 of the first surplus on the same day.
    // That surplus still has to be counted, which shows that dates are compared without the time.
    const TDateTime day = EncodeDate(2025, 4, 30) + 0.4;
    // No surplus source in the program: nothing, and no error.
    EXPECT_TRUE(TfrmSettlements::SurplusesFor(connection, nullptr, Book.CompanyId, day).isEmpty());

    auto source = std::make_shared<TStSurplusSource>();
    // The factory hands out the same object at each call, so setting Fail on it later affects the
    // lookups that follow.
    SetSurplusSourceFactoryForTests([source](TDbConnection*) { return source; });
    // Amounts of 0 and surpluses after the day are left out; the time of the day does not count.
    const TSettlementSurpluses all = TfrmSettlements::SurplusesFor(connection, nullptr, Book.CompanyId, day);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].Amount, StAmount("120"));
    EXPECT_EQ(all[1].TaxId, QStringLiteral("7680002466"));
    // The books carry their own surpluses.
    EXPECT_TRUE(TfrmSettlements::SurplusesFor(connection, std::make_shared<TStBooksSource>(), Book.CompanyId, day).isEmpty());

    const TSettlementSurpluses debtor =
        TfrmSettlements::DebtorSurplusesFor(connection, nullptr, Book.CompanyId, day, StFocused(QStringLiteral("5265877635"), QString()));
    // The debtor's tax id is given without dashes and the surplus has them, so the match must
    // ignore the separators. The 50 of the other tax id is left out.
    ASSERT_EQ(debtor.size(), 1);
    EXPECT_EQ(debtor[0].Amount, StAmount("120"));

    // The two lookups treat a failure differently: the one for the report lets the exception out
    // so that the window can show the reason, the one for a single debtor answers with an empty
    // list.
    source->Fail = true;
    EXPECT_EQ(MessageOf<Exception>([&] { TfrmSettlements::SurplusesFor(connection, nullptr, Book.CompanyId, day); }),
              QStringLiteral("brak połączenia z bankiem"));
    EXPECT_TRUE(TfrmSettlements::DebtorSurplusesFor(connection, nullptr, Book.CompanyId, day, StFocused(QStringLiteral("5265877635"), QString()))
                    .isEmpty());
}


// The window over the book, with the questions answered and recorded and the printouts kept.
class SettlementsFormTest : public ::testing::Test {
protected:
    // The windows keep pointers to the repositories in here. Each test holds its form in a local
    // variable, so the form is gone before this member is destroyed; keep it so in new tests.
    TSettlementsBook Book;
    // The texts of the confirmations in the order they were asked; the dialog itself is not opened
    // in windows made by Window.
    QStringList Questions;
    // Read when a question is asked, not when the window is made, so a test can decline first and
    // agree at the next click.
    bool Answer = true;
    QList<TPrintDocument> Printed;

    // Both registrations are shared by the program: the surplus factory and the books. Books left
    // behind would take over the report in later tests and block their payment actions.
    ~SettlementsFormTest() override
    {
        SetSurplusSourceFactoryForTests(nullptr);
        UnregisterSettlementSource();
    }

    // Makes a window with full payment rights for the user "jan". Invoices must be in the book and
    // sources registered before the call, since Initialize already loads the report; the default
    // day is 30 April 2025. Hooks for transfers, letters and interest are not set here, and a test
    // adds those it needs.
    std::unique_ptr<TfrmSettlements> Window(TDateTime AAsOf = EncodeDate(2025, 4, 30))
    {
        auto form = std::make_unique<TfrmSettlements>();
        // The lambdas hold the fixture by pointer, which is valid because the fixture outlives the
        // form.
        form->Confirm() = [this](const QString& AText, const QString&) {
            Questions << AText;
            return Answer;
        };
        form->Printer() = [this](const TPrintDocument& ADocument) { Printed << ADocument; };
        form->PaymentsCanEdit() = true;
        form->PurchasePaymentsCanEdit() = true;
        form->CurrentUser() = QStringLiteral("jan");
        form->Initialize(&Book.Invoices, &Book.Purchases, Book.Company, AAsOf);
        form->show();
        return form;
    }
    // Gives the index in the rows now shown, which is also the record number in the grid. Filters
    // and each reload change it, so look it up afresh before each action. The result -1 is used in
    // the tests to say that an invoice has left the list.
    static int Row(const TfrmSettlements& AForm, const QString& ANumber)
    {
        for (int i = 0; i < AForm.Shown().size(); ++i)
            if (AForm.Shown().at(i).Number == ANumber)
                return i;
        return -1;
    }
    // The assertion ends this helper and not the test that called it, so a missing row is reported
    // here and the test goes on with the old focus. The selection is cleared first, so that rows
    // chosen before do not take part.
    static void Focus(TfrmSettlements& AForm, const QString& ANumber)
    {
        AForm.View()->ClearSelection();
        ASSERT_TRUE(AForm.View()->FocusRecord(Row(AForm, ANumber))) << ANumber.toStdString();
    }
    // The grid ends up with just these rows selected. The events are processed so that anything
    // the window put off until then, such as the state of the buttons, is settled before the test
    // looks at it.
    static void Select(TfrmSettlements& AForm, const QStringList& ANumbers)
    {
        AForm.View()->ClearSelection();
        for (const QString& number : ANumbers)
            AForm.View()->SelectRecord(Row(AForm, number));
        QApplication::processEvents();
    }
};

// The pair is 1230 and -1230, both issued on 1 March with different due dates; the third purchase
// of 50 is there to make a selection of three possible and must stay untouched.
TEST_F(SettlementsFormTest, TwoPurchasesThatCancelOutAreOffsetWithOneQuestion)
{
    Book.Purchase(QStringLiteral("FZ/1/2025"), "1230");
    TPurchaseInvoice advance = Book.Purchase(QStringLiteral("FZ/1K/2025"), "-1230", EncodeDate(2025, 3, 20));
    Book.Purchase(QStringLiteral("FZ/2/2025"), "50");
    auto form = Window();
    ASSERT_EQ(form->Shown().size(), 3) << form->StatusText().toStdString();

    // Exactly two selected rows enable the offset.
    Select(*form, {QStringLiteral("FZ/1/2025")});
    EXPECT_FALSE(form->OffsetButton()->isEnabled());
    Select(*form, {QStringLiteral("FZ/1/2025"), QStringLiteral("FZ/1K/2025"), QStringLiteral("FZ/2/2025")});
    EXPECT_FALSE(form->OffsetButton()->isEnabled());
    Select(*form, {QStringLiteral("FZ/1/2025"), QStringLiteral("FZ/1K/2025")});
    ASSERT_TRUE(form->OffsetButton()->isEnabled());

    // A declined question must leave the store as it was. The selection stays too, since the
    // second click below works without selecting again.
    Answer = false;
    form->OffsetButton()->click();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].contains(QStringLiteral("1 230,00 PLN")) && Questions[0].contains(QStringLiteral("-1 230,00 PLN"))
                && Questions[0].contains(QStringLiteral("z dniem 01.03.2025?")))
        << Questions[0].toStdString();
    EXPECT_EQ(Book.Rows(QStringLiteral("faktura_zakupu_zaplata")), 0);

    Answer = true;
    form->OffsetButton()->click();
    // One payment for each invoice, 1230 and -1230, so each of them comes to a balance of zero.
    EXPECT_EQ(Book.Rows(QStringLiteral("faktura_zakupu_zaplata")), 2);
    const QList<TPurchasePayment> stored = Book.Purchases.GetPayments(advance.Id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Amount, StAmount("-1230"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Rozliczono wzajemnie faktury zakupu FZ/1/2025 (1 230,00) i FZ/1K/2025 (-1 230,00) z dniem 01.03.2025."));
    EXPECT_FALSE(form->StatusIsError());
    // Both are settled, and the report reloads by itself, so neither is listed any more.
    EXPECT_EQ(Row(*form, QStringLiteral("FZ/1/2025")), -1);
    EXPECT_EQ(Row(*form, QStringLiteral("FZ/1K/2025")), -1);

    // Without the right nothing is written.
    form->PurchasePaymentsCanEdit() = false;
    // A list of one row is not a pair either, and still the status names the missing right.
    EXPECT_FALSE(form->OffsetPayables({0}));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak prawa zmian faktur zakupu - zapłat nie można rejestrować."));
}

// Four sales invoices: one without a payment form, one with form 2, one without a due date and one
// draft. A payment can be dated on the issue day or on the due day, and the second needs the
// invoice to have one.
TEST_F(SettlementsFormTest, QuickPaymentsOfSalesInvoicesTakeTheInvoicesFormAndDay)
{
    const int transfer = Book.Invoice(QStringLiteral("FV/1/2025"), "1230", "2025-01-02", "2025-01-31");
    const int cash = Book.Invoice(QStringLiteral("FV/2/2025"), "100", "2025-01-03", "2025-02-10", QStringLiteral("Alfa sp. z o.o."),
                                  QStringLiteral("5265877635"), 2, 2);
    Book.Invoice(QStringLiteral("FV/3/2025"), "200", "2025-01-04", "");
    Book.Invoice(QStringLiteral("FV/4/2025"), "300", "2025-01-05", "2025-01-31", QStringLiteral("Alfa sp. z o.o."), QStringLiteral("5265877635"), 1);
    auto form = Window();
    QStringList notices;
    // Called with the invoice's id after a payment is stored. The text it returns is added to the
    // end of the status, which is how the expected message gets its last sentence.
    form->OnPaymentsChanged() = [&notices](int AId) {
        notices << QString::number(AId);
        return QStringLiteral("Ewidencja VAT przeliczona.");
    };

    // A draft is not in the report; an invoice without a due date has no payment at due.
    EXPECT_EQ(Row(*form, QStringLiteral("FV/4/2025")), -1);
    Focus(*form, QStringLiteral("FV/3/2025"));
    EXPECT_TRUE(form->AtIssueButton()->isEnabled());
    EXPECT_FALSE(form->AtDueButton()->isEnabled());
    // The second argument chooses the day: true for the due date, false for the issue date. The
    // button is already disabled, and the method refuses by itself as well when called directly.
    EXPECT_FALSE(form->AddQuickPayment(Row(*form, QStringLiteral("FV/3/2025")), true));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Faktura FV/3/2025 nie ma terminu płatności - użyj „Zapłata”."));
    EXPECT_TRUE(form->StatusIsError());

    Focus(*form, QStringLiteral("FV/1/2025"));
    form->AtIssueButton()->click();
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], QStringLiteral("Zarejestrować zapłatę faktury FV/1/2025: 1 230,00 PLN z dniem wystawienia 02.01.2025?"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zarejestrowano zapłatę faktury FV/1/2025: 1 230,00 PLN z dnia 02.01.2025 (data wystawienia). "
                                                 "Ewidencja VAT przeliczona."));
    EXPECT_EQ(notices, QStringList({QString::number(transfer)}));
    // No form was stored for this invoice, so the payment is a transfer; the amount is the whole
    // 1230 still open.
    TInvoiceReceivedPayments paid = Book.Invoices.GetPayments(transfer);
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0].Form, TPaymentForm::pfTransfer);
    EXPECT_EQ(paid[0].Amount, StAmount("1230"));
    EXPECT_EQ(Row(*form, QStringLiteral("FV/1/2025")), -1);

    // At due, the invoice's own form.
    Focus(*form, QStringLiteral("FV/2/2025"));
    form->AtDueButton()->click();
    paid = Book.Invoices.GetPayments(cash);
    ASSERT_EQ(paid.size(), 1) << form->StatusText().toStdString();
    EXPECT_EQ(paid[0].Form, PaymentFormFromDb(2));
    EXPECT_EQ(paid[0].PaymentDate, EncodeDate(2025, 2, 10));
    EXPECT_TRUE(form->StatusText().contains(QStringLiteral("z dnia 10.02.2025 (termin płatności)."))) << form->StatusText().toStdString();

    // A refusal of the payment check is the error; nothing is written.
    form->PaymentCheck() = [](const TInvoiceReceivedPayment&) { return QStringLiteral("Okres VAT zamknięty."); };
    EXPECT_FALSE(form->AddQuickPayment(Row(*form, QStringLiteral("FV/3/2025")), false));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Okres VAT zamknięty."));
    // The check above would still refuse, so the message about the right shows that the right is
    // asked about before the check.
    form->PaymentsCanEdit() = false;
    EXPECT_FALSE(form->AddQuickPayment(Row(*form, QStringLiteral("FV/3/2025")), false));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak prawa zmian faktur sprzedaży - zapłat nie można rejestrować."));
    // Just the payments of FV/1 and FV/2 exist; the three refused attempts on FV/3 left nothing
    // behind.
    EXPECT_EQ(Book.Rows(QStringLiteral("faktura_wplata")), 2);
}

// The same quick payment for purchases, which have a right of their own. The first is due on 15
// March, the second gets 0 and so has no due date.
TEST_F(SettlementsFormTest, QuickPaymentsOfPurchases)
{
    const TPurchaseInvoice dated = Book.Purchase(QStringLiteral("FZ/1/2025"), "15000.01");
    Book.Purchase(QStringLiteral("FZ/2/2025"), "80", 0);
    auto form = Window();
    EXPECT_FALSE(form->AddQuickPayment(Row(*form, QStringLiteral("FZ/2/2025")), true));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Faktura zakupu FZ/2/2025 nie ma terminu płatności - użyj „Zapłata”."));
    ASSERT_TRUE(form->AddQuickPayment(Row(*form, QStringLiteral("FZ/1/2025")), true)) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zarejestrowano zapłatę faktury zakupu FZ/1/2025: 15 000,01 PLN z dnia 15.03.2025 (termin płatności)."));
    const QList<TPurchasePayment> paid = Book.Purchases.GetPayments(dated.Id);
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0].PaymentForm, TPaymentForm::pfTransfer);
    // The author of the payment is the window's current user, set in Window.
    EXPECT_EQ(paid[0].CreatedBy, QStringLiteral("jan"));
    form->PurchasePaymentsCanEdit() = false;
    EXPECT_FALSE(form->AddQuickPayment(Row(*form, QStringLiteral("FZ/2/2025")), false));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak prawa zmian faktur zakupu - zapłat nie można rejestrować."));
}

// With a source of books registered, the report comes from the ledger and the actions that would
// write payments to the invoice stores are closed, both at the buttons and in the methods.
TEST_F(SettlementsFormTest, TheBooksTakeOverAndThePaymentActionsRefuse)
{
    auto books = std::make_shared<TStBooksSource>();
    books->Items = {StBookItem(true, QStringLiteral("FV/1/2025"), QStringLiteral("5265877635"), "500", "100", EncodeDate(2025, 1, 31), 0),
                    StBookItem(false, QStringLiteral("FZ/9/2025"), QStringLiteral("7680002466"), "300", "0", EncodeDate(2025, 5, 31))};
    // This has to come before Window, which chooses its source while it starts.
    RegisterSettlementSource([books](TDbConnection*) { return books; });
    // Stored as a purchase but absent from the books: the report must show two rows, not three.
    Book.Purchase(QStringLiteral("FZ/1/2025"), "1230");
    auto form = Window();
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Dane z ksiąg rachunkowych (konta 200 i 201). "))) << form->StatusText().toStdString();
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_TRUE(form->SummaryLabel()->text().startsWith(QStringLiteral("Z ksiąg rachunkowych: ")));
    ASSERT_EQ(form->Shown().size(), 2);
    Select(*form, {QStringLiteral("FV/1/2025"), QStringLiteral("FZ/9/2025")});
    Focus(*form, QStringLiteral("FZ/9/2025"));
    for (QPushButton* b : {form->PaymentButton(), form->AtIssueButton(), form->AtDueButton(), form->OffsetButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // Disabled buttons explain themselves: the reason is added after the usual tooltip.
    const QString books_hint = QStringLiteral(" (księgi rachunkowe: zapłaty z wyciągów i kasy, kompensata w rozrachunkach ksiąg)");
    EXPECT_TRUE(form->PaymentButton()->toolTip().endsWith(books_hint));
    EXPECT_TRUE(form->OffsetButton()->toolTip().endsWith(books_hint));
    const QString refusal = QStringLiteral("Firma prowadzi księgi rachunkowe - zapłaty rozliczają dokumenty księgowe (wyciąg bankowy, kasa), a "
                                           "rozliczenie wzajemne - kompensata w oknie rozrachunków ksiąg.");
    // Called directly, past the disabled buttons, the methods give the same refusal.
    EXPECT_FALSE(form->OffsetPayables({0, 1}));
    EXPECT_EQ(form->StatusText(), refusal);
    EXPECT_FALSE(form->OpenPayments(0));
    EXPECT_FALSE(form->AddQuickPayment(0, false));
    EXPECT_EQ(form->StatusText(), refusal);
    EXPECT_TRUE(form->StatusIsError());
    // A transfer for an item of the books without a purchase invoice.
    form->TransferProc() = [](TTransfer&) { return true; };
    EXPECT_FALSE(form->CreateTransfer(Row(*form, QStringLiteral("FZ/9/2025"))));
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Zobowiązanie FZ/9/2025 nie ma faktury zakupu w programie (pozycja z ksiąg) - przelew przygotuj w oknie „Przelewy”."));
}

// Filters act on the list of rows alone. The balances are counted before and after filtering to
// show that they still cover the whole report.
TEST_F(SettlementsFormTest, FiltersHideRowsButTheBalancesAndPrintoutKeepTheWholeReport)
{
    Book.Invoice(QStringLiteral("FV/1/2025"), "1000", "2025-01-02", "2025-01-31");
    Book.Invoice(QStringLiteral("FV/2/2025"), "400", "2025-04-20", "2025-05-20");
    Book.Purchase(QStringLiteral("FZ/1/2025"), "300");
    auto source = std::make_shared<TStSurplusSource>();
    SetSurplusSourceFactoryForTests([source](TDbConnection*) { return source; });
    auto form = Window();
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("Firma (NIP 526-025-02-74)"));
    // Two sales invoices, one purchase and the two surpluses that count on 30 April.
    EXPECT_EQ(form->Shown().size(), 5);
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral(" Nierozliczone nadpłaty kontrahentów: 2 (kwoty ujemne) - nadpłatę rozlicza się w oknie "
                                                           "wyciągów bankowych (zaliczenie na poczet faktury albo zwrot).")))
        << form->StatusText().toStdString();
    const int balances = GridRowCount(form->BalancesView());

    // Index 1 is the receivables side. The purchase goes and four rows stay, because surpluses are
    // receivable items too.
    form->SideCombo()->setCurrentIndex(1);
    for (const TSettlementItem& item : form->Shown())
        EXPECT_EQ(item.Side, TSettlementSide::ssReceivable) << item.Number.toStdString();
    EXPECT_EQ(form->Shown().size(), 4);
    // Of the four, FV/1 was due on 31 January. FV/2 is due on 20 May, after the report's day, and
    // the surpluses are not overdue.
    form->OnlyOverdueCheck()->setChecked(true);
    ASSERT_EQ(form->Shown().size(), 1);
    EXPECT_EQ(form->Shown()[0].Number, QStringLiteral("FV/1/2025"));
    EXPECT_EQ(GridRowCount(form->BalancesView()), balances);
    ASSERT_TRUE(form->Print());
    ASSERT_EQ(Printed.size(), 1);

    // A failed surplus read leaves the report standing with the reason.
    source->Fail = true;
    form->LoadReport();
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral(" Nie odczytano nadpłat kontrahentów: brak połączenia z bankiem")));
    EXPECT_TRUE(form->StatusIsError());
}

// A surplus shares the list with invoices but is not one, so actions that need an invoice must be
// closed for it, with the reason in their tooltips, and open again when the focus returns to an
// invoice.
TEST_F(SettlementsFormTest, ASurplusRowTurnsOffTheInvoiceActions)
{
    Book.Invoice(QStringLiteral("FV/1/2025"), "1000", "2025-01-02", "2025-01-31");
    auto source = std::make_shared<TStSurplusSource>();
    SetSurplusSourceFactoryForTests([source](TDbConnection*) { return source; });
    auto form = Window();
    // Surpluses are found by their flag, as their place in the list depends on sorting; with two
    // of them the last one is taken, and either would do.
    int surplus = -1;
    for (int i = 0; i < form->Shown().size(); ++i)
        if (form->Shown()[i].Surplus)
            surplus = i;
    ASSERT_GE(surplus, 0);
    form->View()->FocusRecord(surplus);
    const QString only = QStringLiteral(" - nieaktywne dla nadpłaty: nadpłatę rozlicza się w oknie wyciągów bankowych (zaliczenie na poczet faktury albo zwrot)");
    for (QPushButton* b : {form->PaymentButton(), form->AtIssueButton(), form->AtDueButton(), form->DemandButton(), form->InterestNoteButton(),
                           form->InterestButton(), form->WhiteListButton()}) {
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        EXPECT_TRUE(b->toolTip().endsWith(only)) << b->text().toStdString();
    }
    // The transfer is the exception and stays available on a surplus.
    EXPECT_TRUE(form->TransferButton()->isEnabled());
    // The method refuses by itself too, so the rule does not rest on the disabled button.
    EXPECT_FALSE(form->OpenPayments(surplus));
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral(": nadpłata kontrahenta, nie faktura - nadpłatę rozlicza się w oknie wyciągów bankowych "
                                                           "(zaliczenie na poczet faktury albo zwrot).")))
        << form->StatusText().toStdString();
    Focus(*form, QStringLiteral("FV/1/2025"));
    // Focusing an invoice must bring back the buttons and the plain tooltips.
    EXPECT_TRUE(form->DemandButton()->isEnabled());
    EXPECT_TRUE(form->InterestButton()->toolTip().startsWith(QStringLiteral("Kalkulator odsetek")));
}

// A white-list service over the register of the test database, with no day of the list downloaded.
struct TStWhiteList {
    // Declared first so that the migrations are registered before the repository is made and its
    // schema created. The value itself is not read. The folder and the repository must also stand
    // before the service, which takes both in its constructor.
    bool Registered = RegisterWhiteListMigrations();
    QTemporaryDir Folder;
    TWhiteListRepository Repository;
    TWhiteListService Service;
    explicit TStWhiteList(TDbConnection& AConnection) : Repository(&AConnection), Service(&Repository, nullptr, Folder.path())
    {
        Repository.CreateSchema();
        // The service's time is fixed at noon of the report's day, so the age of the stored checks
        // does not depend on when the tests are run.
        Service.SetClock([] { return EncodeDate(2025, 4, 30) + 0.5; });
    }
    // Stores the result of one check as if it had been made at AAt. The full time is kept beside
    // the day, so checks of one day have an order. AReference names the invoice the check was made
    // for, and an empty AAccount records a check of the taxpayer alone.
    void Stored(const char* ANip, const char* AAccount, TDateTime AAt, bool AListed, const QString& AReference)
    {
        TWhiteListCheck check;
        check.Nip = QString::fromLatin1(ANip);
        check.AccountNumber = QString::fromLatin1(AAccount);
        check.FileDate = DateOf(AAt);
        check.Outcome = AListed ? TWhiteListResult::wlrActive : TWhiteListResult::wlrNotFound;
        check.Hash = QString(128, u'a');
        check.CheckedAt = AAt;
        check.Reference = AReference;
        Repository.SaveCheck(check);
    }
};

// Covers the limit of 15 000 PLN from both sides: 15000 needs no check and 15000.01 does. The same
// 15000.01 in EUR and a sales invoice of 20000 stay blank.
TEST_F(SettlementsFormTest, TheWhiteListColumnAndChecks)
{
    TStWhiteList list(Book.Db.Connection());
    Book.Purchase(QStringLiteral("FZ/1/2025"), "15000");
    Book.Purchase(QStringLiteral("FZ/2/2025"), "15000.01");
    Book.Purchase(QStringLiteral("FZ/3/2025"), "15000.01", EncodeDate(2025, 3, 15), QStringLiteral("7680002466"), QStringLiteral("EUR"));
    Book.Purchase(QStringLiteral("FZ/4/2025"), "900", EncodeDate(2025, 3, 15), QStringLiteral("5260250274"));
    Book.Purchase(QStringLiteral("FZ/5/2025"), "900", EncodeDate(2025, 3, 15), QStringLiteral("5260250274"));
    Book.Purchase(QStringLiteral("FZ/6/2025"), "20000", EncodeDate(2025, 3, 15), QStringLiteral("DE123456789"), QStringLiteral("PLN"),
                  QStringLiteral("Lieferant GmbH"));
    Book.Invoice(QStringLiteral("FV/1/2025"), "20000", "2025-01-02", "2025-01-31");
    const TDateTime day = EncodeDate(2025, 4, 10);
    const QString ref4 = QStringLiteral("Faktura zakupu FZ/4/2025");
    // The checks of FZ/4 in short: the one of 2 April gives way to the later day. On 10 April the
    // first account was checked twice and found, the second once and not found, so the text says 1
    // of 2 accounts, not 2 of 3 checks.
    list.Stored("5260250274", "61109010140000071219812874", EncodeDate(2025, 4, 2) + 0.3, false, ref4);
    list.Stored("5260250274", "61109010140000071219812874", day + 0.3, true, ref4);
    list.Stored("5260250274", "27114020040000300201355387", day + 0.4, false, ref4);
    list.Stored("5260250274", "61109010140000071219812874", day + 0.5, true, ref4);
    // No account in the check, and the taxpayer was found, which gives the text about a listed
    // taxpayer without an account.
    list.Stored("5260250274", "", day + 0.2, true, QStringLiteral("Faktura zakupu FZ/5/2025"));
    // Too old, and made for another invoice of the supplier.
    list.Stored("5260250274", "61109010140000071219812874", EncodeDate(2023, 1, 2), true, QStringLiteral("Faktura zakupu FZ/6/2025"));
    // Made by hand and not by Window, because the service has to be in place before Initialize
    // fills the white-list column. The form comes after the list in this function, so it is
    // destroyed first.
    auto form = std::make_unique<TfrmSettlements>();
    form->WhiteList() = &list.Service;
    form->Initialize(&Book.Invoices, &Book.Purchases, Book.Company, EncodeDate(2025, 4, 30));
    const QString dayText = DateToText(day);
    const struct {
        const char* Number;
        QString Text;
    } cases[] = {{"FZ/1/2025", QString()},
                 {"FZ/2/2025", QStringLiteral("powyżej 15 000 zł - sprawdź")},
                 {"FZ/3/2025", QString()},
                 {"FZ/4/2025", dayText + QStringLiteral(": na wykazie 1 z 2 rachunków")},
                 {"FZ/5/2025", dayText + QStringLiteral(": podatnik na wykazie, brak rachunku")},
                 {"FZ/6/2025", QStringLiteral("powyżej 15 000 zł - sprawdź")},
                 {"FV/1/2025", QString()}};
    for (const auto& c : cases) {
        const int row = Row(*form, QString::fromLatin1(c.Number));
        ASSERT_GE(row, 0) << c.Number;
        EXPECT_EQ(form->WhiteListText(form->Shown()[row]), c.Text) << c.Number;
        // Column 12 of the grid is the white list; it must show the same text that the method
        // gives.
        EXPECT_EQ(GetGridValue(form->View(), row, 12).toString(), c.Text) << c.Number;
    }

    // Foreign supplier, and no list of the day: the run stops at the first check it cannot make.
    form->SupplierAccountsLookup() = [](int) { return QStringList({QStringLiteral("61109010140000071219812874")}); };
    EXPECT_FALSE(form->CheckWhiteList(Row(*form, QStringLiteral("FZ/6/2025"))));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Dostawca faktury FZ/6/2025 nie ma polskiego NIP-u - biała lista go nie obejmuje."));
    EXPECT_FALSE(form->CheckWhiteList(Row(*form, QStringLiteral("FV/1/2025"))));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybierz zobowiązanie (fakturę zakupu) na liście."));
    // Remembered so that the failed run can be shown to have stored no check at all.
    const int checksBefore = list.Repository.CheckCount();
    form->CheckWhiteListAll();
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(list.Repository.CheckCount(), checksBefore);
    // Only the small and foreign-currency payables shown: nothing to check.
    form->GridSearch()->SetSearchText(QStringLiteral("FZ/1/"));
    // The search leaves FZ/1 alone in the list, and its 15000 is not above the limit. The run
    // looks at the rows shown, so it has nothing to do, and that is not an error.
    form->GridSearch()->Apply();
    EXPECT_EQ(form->CheckWhiteListAll(), 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak zobowiązań w PLN powyżej 15 000 zł na liście."));
    EXPECT_FALSE(form->StatusIsError());
    form->WhiteList() = nullptr;
    EXPECT_EQ(form->CheckWhiteListAll(), 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Biała lista jest niedostępna w tym oknie."));
}

// Both actions hand a request to a viewer. The tests keep the requests in lists and open no
// further window, then check what was collected from the invoice, the company and the payments.
TEST_F(SettlementsFormTest, LettersAndInterestForTheFocusedRow)
{
    const int first = Book.Invoice(QStringLiteral("FV/1/2025"), "1000", "2025-01-02", "2025-01-31");
    // 500 of the 1000 remains open, so the invoice is overdue on 30 April but partly paid.
    Book.Pay(first, "2025-02-10", "400");
    Book.Pay(first, "2025-02-20", "100");
    // A buyer without a tax id is treated as a person, which decides the kind of interest below.
    Book.Invoice(QStringLiteral("FV/2/2025"), "300", "2025-02-02", "2025-02-28", QStringLiteral("Jan Kowalski"), QString());
    const TPurchaseInvoice purchase = Book.Purchase(QStringLiteral("FZ/1/2025"), "800");
    TPurchasePayment zero{0, purchase.Id, EncodeDate(2025, 3, 20), Currency(), TPaymentForm::pfTransfer, {}, {}, 0};
    TPurchasePayment part{0, purchase.Id, EncodeDate(2025, 3, 25), StAmount("300"), TPaymentForm::pfTransfer, {}, {}, 0};
    Book.Purchases.AddPayment(part, QStringLiteral("jan"));
    try {
        Book.Purchases.AddPayment(zero, QStringLiteral("jan"));
    } catch (const Exception&) {
        // The store may refuse a payment of nothing; the interest must pass it over either way.
    }
    auto form = Window();
    QList<TDebtLetterRequest> letters;
    form->DebtLetterViewer() = [&letters](const TDebtLetterRequest& ARequest) { letters << ARequest; };
    form->DebtLetters() = &Book.Letters;
    // The account depends on the currency: one for PLN, an empty text for others.
    form->CreditorAccount() = [](const QString& ACurrency) { return ACurrency == QStringLiteral("PLN") ? QStringLiteral("PL61109010140000071219812874") : QString(); };
    QList<TArrearsInterestRequest> interest;
    form->InterestViewer() = [&interest](const TArrearsInterestRequest& ARequest) { interest << ARequest; };

    EXPECT_FALSE(form->OpenDebtLetter(Row(*form, QStringLiteral("FZ/1/2025")), TDebtLetterKind::dlkPaymentDemand));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wezwanie i nota dotyczą należności - wybierz fakturę sprzedaży."));
    EXPECT_FALSE(form->OpenDebtLetter(-1, TDebtLetterKind::dlkPaymentDemand));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybierz należność na liście."));
    ASSERT_TRUE(form->OpenDebtLetter(Row(*form, QStringLiteral("FV/1/2025")), TDebtLetterKind::dlkInterestNote)) << form->StatusText().toStdString();
    ASSERT_EQ(letters.size(), 1);
    const TDebtLetterRequest& letter = letters[0];
    EXPECT_EQ(letter.Kind, TDebtLetterKind::dlkInterestNote);
    EXPECT_EQ(letter.Creditor.Name, QStringLiteral("Firma Handlowa sp. z o.o."));
    // The place is worked out from the company's second address line by the same function the
    // letter window offers.
    EXPECT_EQ(letter.Place, TfrmDebtLetter::PlaceFromAddress(QStringLiteral("00-950 Warszawa")));
    EXPECT_EQ(letter.CreditorAccount, QStringLiteral("PL61109010140000071219812874"));
    EXPECT_EQ(letter.Debtor.AddressLine1, QStringLiteral("ul. Długa 5"));
    EXPECT_EQ(letter.Debtor.AddressLine2, QStringLiteral("31-001 Kraków"));
    ASSERT_EQ(StNumbers(letter.Invoices), QStringList({QStringLiteral("FV/1/2025")}));
    // Payments travel with the invoice, since interest has to be counted separately for the time
    // before and after each of them.
    EXPECT_EQ(letter.Invoices[0].Payments.size(), 2);
    EXPECT_EQ(letter.Register, &Book.Letters);
    EXPECT_EQ(letter.DocumentDate, EncodeDate(2025, 4, 30));
    EXPECT_EQ(letter.CurrentUser, QStringLiteral("jan"));

    // A business: commercial interest on the invoice's amount with its two payments.
    const TArrearsInterestRequest receivable = form->InterestRequest(Row(*form, QStringLiteral("FV/1/2025")));
    EXPECT_EQ(receivable.Kind, TArrearsInterestKind::aikCommercial);
    EXPECT_EQ(receivable.Title, QStringLiteral("Należność - faktura FV/1/2025, Alfa sp. z o.o."));
    ASSERT_EQ(receivable.Debts.size(), 1);
    EXPECT_EQ(receivable.Debts[0].Description, QStringLiteral("Faktura FV/1/2025"));
    // The debt is the full 1000 and not the 500 still open; the two dated payments reduce it in
    // the course of the calculation.
    EXPECT_EQ(receivable.Debts[0].Amount, StAmount("1000"));
    EXPECT_EQ(receivable.Debts[0].Payments.size(), 2);
    // A person: statutory interest.
    EXPECT_EQ(form->InterestRequest(Row(*form, QStringLiteral("FV/2/2025"))).Kind, TArrearsInterestKind::aikStatutory);
    // A payable: its gross with the positive purchase payments only.
    const TArrearsInterestRequest payable = form->InterestRequest(Row(*form, QStringLiteral("FZ/1/2025")));
    EXPECT_EQ(payable.Title, QStringLiteral("Zobowiązanie - faktura FZ/1/2025, Dostawca sp. z o.o."));
    ASSERT_EQ(payable.Debts.size(), 1);
    EXPECT_EQ(payable.Debts[0].Amount, StAmount("800"));
    ASSERT_EQ(payable.Debts[0].Payments.size(), 1);
    EXPECT_EQ(payable.Debts[0].Payments[0].Amount, StAmount("300"));
    ASSERT_TRUE(form->OpenInterest(Row(*form, QStringLiteral("FZ/1/2025"))));
    EXPECT_EQ(interest.size(), 1);
    // With no viewer of its own the window falls back on the program-wide one, so both must be
    // empty to get the refusal. The shared one is put back at the end for the tests that follow.
    form->InterestViewer() = nullptr;
    const TArrearsInterestViewer previous = ArrearsInterestViewer();
    ArrearsInterestViewer() = nullptr;
    EXPECT_FALSE(form->OpenInterest(Row(*form, QStringLiteral("FZ/1/2025"))));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Kalkulator odsetek jest niedostępny w tym programie."));
    ArrearsInterestViewer() = previous;
}

// Alfa has one invoice and the 120 surplus, whose tax id is its own. The 50 belongs to a tax id
// with no invoice here, so Beta gets no surplus and its status leaves that part out.
TEST_F(SettlementsFormTest, BalanceConfirmationCountsInvoicesAndSurpluses)
{
    Book.Invoice(QStringLiteral("FV/1/2025"), "1000", "2025-01-02", "2025-01-31");
    Book.Invoice(QStringLiteral("FV/2/2025"), "500", "2025-01-02", "2025-01-31", QStringLiteral("Beta"), QStringLiteral("9512345678"));
    auto source = std::make_shared<TStSurplusSource>();
    SetSurplusSourceFactoryForTests([source](TDbConnection*) { return source; });
    auto form = Window();
    ASSERT_TRUE(form->PrintBalanceConfirmation(Row(*form, QStringLiteral("FV/1/2025"))));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Potwierdzenie salda: Alfa sp. z o.o. - faktury 1, nadpłaty 1."));
    EXPECT_EQ(Printed.size(), 1);
    // Beta has its invoice only.
    ASSERT_TRUE(form->PrintBalanceConfirmation(Row(*form, QStringLiteral("FV/2/2025"))));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Potwierdzenie salda: Beta - faktury 1."));
    EXPECT_FALSE(form->PrintBalanceConfirmation(-1));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybierz fakturę kontrahenta na liście."));
}

// A provider that answers with one identifier and remembers what the window said meanwhile.
class TStCollectiveIds : public IKsefCollectiveIdProvider {
public:
    // Runs inside Generate, the one moment at which the window's message about the work in
    // progress can be seen.
    std::function<void()> OnGenerate;
    int Calls = 0;
    QString Generate(const TKsefCollectiveInvoices&) override
    {
        ++Calls;
        if (OnGenerate)
            OnGenerate();
        // The identifier ends with a checksum counted from its body, so it stays consistent if the
        // body is changed. The test builds the expected text the same way.
        const QString body = QStringLiteral("5261040828-IZ202601-0000000000AB");
        return body + u'-' + CollectiveIdChecksum(body);
    }
    QStringList InvoicesOf(const QString&) override { return {}; }
};

// Goes from a missing hook through a saved and a cancelled transfer to a collective one for two
// invoices of a supplier.
TEST_F(SettlementsFormTest, TransfersForOneAndForSeveralPurchases)
{
    TPurchaseInvoice first = Book.Purchase(QStringLiteral("FZ/1/2025"), "1230");
    Book.Purchase(QStringLiteral("FZ/2/2025"), "100");
    Book.Invoice(QStringLiteral("FV/1/2025"), "1000", "2025-01-02", "2025-01-31");
    auto form = Window();
    EXPECT_FALSE(form->CreateTransfer(Row(*form, QStringLiteral("FZ/1/2025"))));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przelewy wymagają prawa dodawania przelewów - przelewu nie można przygotować."));

    QList<TTransfer> offered;
    bool save = true;
    // Plays the transfer window: it keeps what was offered, gives it an id as if saved, and
    // answers with the value save has at that moment.
    form->TransferProc() = [&](TTransfer& ATransfer) {
        offered << ATransfer;
        ATransfer.Id = 7;
        return save;
    };
    // An empty list of accounts still lets the transfer be made; the status then asks for the
    // account to be filled in.
    form->SupplierAccountsLookup() = [](int) { return QStringList(); };
    ASSERT_TRUE(form->CreateTransfer(Row(*form, QStringLiteral("FZ/1/2025")))) << form->StatusText().toStdString();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].Amount, StAmount("1230"));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Przelew ")));
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral(" - eksport do pliku banku w oknie „Przelewy”. Uzupełnij rachunek odbiorcy - brak "
                                                           "rachunku dostawcy w pliku KSeF i w kartotece.")))
        << form->StatusText().toStdString();
    save = false;
    EXPECT_FALSE(form->CreateTransfer(Row(*form, QStringLiteral("FZ/1/2025"))));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie utworzono przelewu."));
    // Giving up a transfer is the user's choice, so the message is not marked as an error.
    EXPECT_FALSE(form->StatusIsError());

    // Several rows: a receivable among them is refused; two purchases of one supplier make one transfer.
    EXPECT_FALSE(form->CreateCollectiveTransfer({Row(*form, QStringLiteral("FZ/1/2025")), Row(*form, QStringLiteral("FV/1/2025"))}));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Faktura FV/1/2025 (Alfa sp. z o.o.) jest należnością - przelew za kilka faktur obejmuje tylko "
                                                 "zobowiązania (faktury zakupu) jednego dostawcy."));
    save = true;
    offered.clear();
    Select(*form, {QStringLiteral("FZ/1/2025"), QStringLiteral("FZ/2/2025")});
    // The same button serves one row and several: two selected purchases give one transfer with
    // two documents, not two transfers.
    form->TransferButton()->click();
    ASSERT_EQ(offered.size(), 1) << form->StatusText().toStdString();
    EXPECT_EQ(offered[0].Documents.size(), 2u);
    EXPECT_TRUE(form->StatusText().contains(QStringLiteral(" za faktury: 2 ("))) << form->StatusText().toStdString();
    (void)first;
}

// A purchase typed without its e-invoice, of a supplier whose card holds the address and two accounts, the
// second of them the default one: "Przelew" pays to the card's default account at the card's address,
// for one invoice and for two.
TEST_F(SettlementsFormTest, TransfersForATypedPurchaseTakeTheSuppliersCard)
{
    // Uses the same connection and company as the book, so the window can find this card through
    // the purchases.
    TContractorRepository contractors(&Book.Db.Connection(), Book.CompanyId);
    contractors.CreateSchema();
    TContractor card;
    InitContractor(card);
    card.Name = QStringLiteral("Dostawca sp. z o.o.");
    card.ShortName = card.Name;
    card.TaxId = QStringLiteral("7680002466");
    card.Address.Line1 = QStringLiteral("ul. Kwiatowa 12");
    card.Address.Line2 = QStringLiteral("60-001 Poznań");
    contractors.Save(card, QStringLiteral("test"));
    for (const char* number : {"61 1090 1014 0000 0712 1981 2874", "36 1090 1014 0000 0712 1981 5555"}) {
        TContractorBankAccount account;
        account.AccountNumber = QString::fromLatin1(number);
        account.Currency = QStringLiteral("PLN");
        contractors.SaveBankAccount(card.Id, account, QStringLiteral("test"));
        // The second character picks the account that starts with 36. It is the later of the two,
        // so taking simply the first account of the card would fail the test.
        if (number[1] == '6')
            contractors.SetDefaultBankAccount(account.Id, QStringLiteral("test"));
    }
    for (const char* number : {"FZ/1/2026", "FZ/2/2026"}) {
        TPurchaseInvoice p = Book.Purchase(QString::fromLatin1(number), "12300");
        // Purchase saves without a contractor, so the invoice is linked to the card and saved once
        // more.
        p.ContractorId = card.Id;
        Book.Purchases.Save(p, QStringLiteral("jan"));
    }

    // No lookup of accounts is set here; the account has to come from the supplier's card.
    auto form = Window();
    QList<TTransfer> offered;
    form->TransferProc() = [&offered](TTransfer& ATransfer) {
        offered << ATransfer;
        ATransfer.Id = 7;
        return true;
    };
    // One transfer for the focused row, then one for both selected rows. The loop below holds the
    // two to the same account, address and NIP.
    Focus(*form, QStringLiteral("FZ/1/2026"));
    form->TransferButton()->click();
    Select(*form, {QStringLiteral("FZ/1/2026"), QStringLiteral("FZ/2/2026")});
    form->TransferButton()->click();
    ASSERT_EQ(offered.size(), 2) << form->StatusText().toStdString();
    EXPECT_EQ(offered[1].Documents.size(), 2u);
    for (const TTransfer& transfer : offered) {
        // The card was given the number with spaces; the transfer carries the digits alone.
        EXPECT_EQ(transfer.RecipientAccount, QStringLiteral("36109010140000071219815555"));
        EXPECT_EQ(transfer.RecipientAddress1, QStringLiteral("ul. Kwiatowa 12"));
        EXPECT_EQ(transfer.RecipientAddress2, QStringLiteral("60-001 Poznań"));
        EXPECT_EQ(transfer.RecipientNip, QStringLiteral("7680002466"));
    }
    EXPECT_FALSE(form->StatusText().contains(QStringLiteral("Uzupełnij rachunek"))) << form->StatusText().toStdString();
    EXPECT_FALSE(form->StatusIsError());
}

// Two invoices with KSeF numbers paid together need a collective identifier, which is fetched
// before the transfer is offered.
TEST_F(SettlementsFormTest, TwoKsefPurchasesAskForTheCollectiveIdentifierFirst)
{
    auto ksef = [&](const char* ANumber, const char* AKsef) {
        TPurchaseInvoice p = NewPurchaseInvoice(Book.CompanyId, EncodeDate(2025, 3, 1));
        p.Number = QString::fromLatin1(ANumber);
        p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
        p.SupplierTaxId = QStringLiteral("5261040828");
        p.DueDate = EncodeDate(2025, 3, 15);
        p.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
        p.KsefNumber = QString::fromLatin1(AKsef);
        p.Amounts = {MakePurchaseAmount(QStringLiteral("zw"), StAmount("100"), Currency(), false)};
        p.Lines.clear();
        Book.Purchases.Save(p, QStringLiteral("jan"));
    };
    ksef("FZ/1/2025", "5261040828-20260110-00000000000A-AB");
    ksef("FZ/2/2025", "5261040828-20260110-00000000000B-AB");
    // The same supplier but no KSeF number, so the pair with it is still one transfer and has a
    // single KSeF invoice.
    Book.Purchase(QStringLiteral("FZ/3/2025"), "50", EncodeDate(2025, 3, 15), QStringLiteral("5261040828"));
    auto form = Window();
    auto ids = std::make_shared<TStCollectiveIds>();
    QString statusMeanwhile;
    ids->OnGenerate = [&] { statusMeanwhile = form->StatusText(); };
    form->CollectiveIdProvider() = ids;
    form->SupplierAccountsLookup() = [](int) { return QStringList({QStringLiteral("61109010140000071219812874")}); };
    // The transfer is given up after the identifier was already made. The status must therefore
    // say that it was not used and will serve the next transfer for the same invoices and amounts.
    form->TransferProc() = [](TTransfer&) { return false; };
    EXPECT_FALSE(form->CreateCollectiveTransfer({Row(*form, QStringLiteral("FZ/1/2025")), Row(*form, QStringLiteral("FZ/2/2025"))}));
    ASSERT_EQ(ids->Calls, 1) << form->StatusText().toStdString();
    EXPECT_EQ(statusMeanwhile, QStringLiteral("Tworzenie identyfikatora zbiorczego KSeF dla faktur z KSeF: 2..."));
    const QString body = QStringLiteral("5261040828-IZ202601-0000000000AB");
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie utworzono przelewu. Identyfikator zbiorczy KSeF ") + body + u'-' + CollectiveIdChecksum(body)
                                      + QStringLiteral(" nie został użyty - program użyje go ponownie przy kolejnym przelewie za te same faktury i kwoty."));
    // One KSeF invoice beside another: no identifier is asked for.
    ids->Calls = 0;
    EXPECT_FALSE(form->CreateCollectiveTransfer({Row(*form, QStringLiteral("FZ/1/2025")), Row(*form, QStringLiteral("FZ/3/2025"))}));
    EXPECT_EQ(ids->Calls, 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie utworzono przelewu."));
}

// Walks the path of a user without a mouse: the first row, Tab to the button, Space, Enter. The
// form is made without a Confirm hook, so the window's real question opens.
TEST_F(SettlementsFormTest, APayableIsPaidAtIssueByKeysOnly)
{
    const TPurchaseInvoice purchase = Book.Purchase(QStringLiteral("FZ/1/2025"), "1230");
    auto form = std::make_unique<TfrmSettlements>();
    form->PurchasePaymentsCanEdit() = true;
    form->CurrentUser() = QStringLiteral("jan");
    form->Initialize(&Book.Invoices, &Book.Purchases, Book.Company, EncodeDate(2025, 4, 30));
    form->show();
    QApplication::setActiveWindow(form.get());
    // Key events depend on the focus, and the focus widget is known only once the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->View()->Table()->setFocus();
    QTest::keyClick(form->View()->Table(), Qt::Key_Home);
    ASSERT_EQ(form->FocusedIndex(), 0);
    // Tab through the window to the button and press it; the question is answered with Enter (Yes is the default).
    for (int i = 0; i < 60 && QApplication::focusWidget() != form->AtIssueButton(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->AtIssueButton());
    QString question;
    // The question opens modally: it is answered once it is up; a guard closes it should the key miss.
    std::function<void(int)> answer = [&question, &answer](int ALeft) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (ALeft > 0)
                QTimer::singleShot(20, [&answer, ALeft] { answer(ALeft - 1); });
            return;
        }
        QPointer<QDialog> guard(dialog);
        // Closes a dialog that is still open after 5 seconds, so the test cannot hang. The guarded
        // pointer turns null once the dialog is destroyed, and the late timer then does nothing.
        QTimer::singleShot(5000, [guard] {
            if (guard)
                guard->reject();
        });
        QApplication::setActiveWindow(dialog);
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(dialog);
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Zarejestrować")))
                question = label->text();
        // Enter goes to the widget in focus, or to the dialog itself if none has it.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : static_cast<QWidget*>(dialog), Qt::Key_Return);
    };
    // Must be scheduled before Space is pressed: the key press does not return while the modal
    // question is open, and this timer fires in the dialog's own event loop.
    QTimer::singleShot(0, [&answer] { answer(100); });
    QTest::keyClick(form->AtIssueButton(), Qt::Key_Space);
    // The amount is shown on one line: its spaces do not break.
    const QString nb(QChar(0x00A0));
    // The dialog has no-break spaces within the amount and before the currency, while the Confirm
    // hook in the other tests receives plain ones.
    EXPECT_EQ(question, QStringLiteral("Zarejestrować zapłatę faktury FZ/1/2025: 1") + nb + QStringLiteral("230,00") + nb
                            + QStringLiteral("PLN z dniem wystawienia 01.03.2025?"));
    const QList<TPurchasePayment> paid = Book.Purchases.GetPayments(purchase.Id);
    ASSERT_EQ(paid.size(), 1) << form->StatusText().toStdString();
    EXPECT_EQ(paid[0].PaymentDate, EncodeDate(2025, 3, 1));
    EXPECT_EQ(paid[0].Amount, StAmount("1230"));
}

// Initialize must refuse a missing repository with a clear message, and a window that was never
// initialized must survive loading and filtering with an empty list.
TEST_F(SettlementsFormTest, WithoutStoresTheWindowCannotStart)
{
    TfrmSettlements form;
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { form.Initialize(&Book.Invoices, nullptr, Book.Company, 0); }),
              QStringLiteral("Należności i zobowiązania wymagają repozytoriów faktur."));
    // Before Initialize the controls do nothing.
    form.LoadReport();
    // Changing the combo starts the filter handler, which has no repositories to work with at this
    // point.
    form.SideCombo()->setCurrentIndex(2);
    EXPECT_TRUE(form.Shown().isEmpty());
    EXPECT_EQ(form.TitleText(), QStringLiteral("Należności i zobowiązania"));
}

} // namespace

// The sample returns the book together with the form, since the form points at the repositories
// inside it and the book would otherwise end with this lambda. The two rows show one receivable
// overdue on 30 April and one payable just above 15 000 PLN.
ARDENO_APP_WINDOW(Settlements, [] {
    auto book = std::make_shared<TSettlementsBook>();
    book->Invoice(QStringLiteral("FV/1/2025"), "1000", "2025-01-02", "2025-01-31");
    book->Purchase(QStringLiteral("FZ/1/2025"), "15000.01");
    auto form = std::make_unique<TfrmSettlements>();
    form->PaymentsCanEdit() = true;
    form->PurchasePaymentsCanEdit() = true;
    form->Initialize(&book->Invoices, &book->Purchases, book->Company, EncodeDate(2025, 4, 30));
    return AppWindowSample(std::move(form), book);
});
