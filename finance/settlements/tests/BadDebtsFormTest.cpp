/*
 * Drives the bad debts window against a test database and checks which invoices it proposes for a
 * VAT correction, what it writes to the VAT register and what it tells the user. One book object
 * owns the database, the invoice repository and the register; the fixture fills it with five
 * invoices and opens windows that point into it. A window reads its data when it is initialised,
 * so a change to the book shows only if it comes earlier or is followed by a reload. Confirmation
 * and printing go through callbacks the tests replace, while surplus look-ups go through global
 * registrations that the fixture undoes.
 */
#include "finance/settlements/uBadDebtsForm.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "finance/settlements/uSettlementSource.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppTheme.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sales invoices with a buyer, a due date and payments, in a database with the VAT register.
struct TBadDebtsBook {
    // Members are initialised in declaration order, so the register migrations are registered
    // before Db is constructed. The initialiser matters here, not the stored flag; keep this line
    // above Db.
    bool Registered = RegisterVatRegisterMigrations();
    TSignedInAdmin SignedIn;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    // Both repositories hold the address of the connection inside Db, so they must be declared
    // after it. A copied book would still point at the connection of the original, which is why
    // the book is passed by reference or shared pointer.
    TInvoiceRepository Invoices{&Db.Connection(), CompanyId};
    TVatRegisterRepository Register{&Db.Connection()};
    TCompany Company;

    TBadDebtsBook()
    {
        Register.CreateSchema();
        Company.Id = CompanyId;
        Company.ShortName = QStringLiteral("Firma");
        Company.Nip = QStringLiteral("5260250274");
    }

    // 23 % invoice of ANet net, AState 2 = issued; the due date as "YYYY-MM-DD".
    int Invoice(const char* ANumber, int ANet, const char* ADue, const char* ABuyerTaxId = "5265877635", int AState = 2, bool ACash = false)
    {
        // Integer arithmetic: 1000 net gives 1230 gross and 230 VAT. A net amount that is not a
        // multiple of 100 can lose its fraction, for instance 50 gives 61, so the tests stay with
        // round hundreds.
        const int gross = ANet * 123 / 100;
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, "
                                                   "waluta, suma_netto, suma_vat, suma_brutto, kwota_naleznosci, metoda_kasowa) VALUES (:f, 'VAT', "
                                                   ":s, :n, '2025-01-02', '2025-01-02', 'PLN', :net, :vat, :g, :g, :c)"));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(CompanyId);
        q.ParamByName(QStringLiteral("s")).SetAsInteger(AState);
        q.ParamByName(QStringLiteral("n")).SetAsString(QString::fromLatin1(ANumber));
        q.ParamByName(QStringLiteral("net")).SetAsInteger(ANet);
        q.ParamByName(QStringLiteral("vat")).SetAsInteger(gross - ANet);
        q.ParamByName(QStringLiteral("g")).SetAsInteger(gross);
        q.ParamByName(QStringLiteral("c")).SetAsInteger(ACash ? 1 : 0);
        q.ExecSQL();
        // The id has to be read before the next INSERT on this connection replaces it. The tax
        // summary, buyer and due date rows below all refer to it.
        const int id = static_cast<int>(Db.Connection().LastInsertId());
        Exec(QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto, podatek) VALUES (%1, '1', %2, %3)").arg(id).arg(ANet).arg(gross - ANet));
        Exec(QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa, kraj_identyfikatora, identyfikator_podatkowy) VALUES (%1, 2, "
                            "'Dłużnik sp. z o.o.', 'PL', '%2')")
                 .arg(id)
                 .arg(QString::fromLatin1(ABuyerTaxId)));
        Exec(QStringLiteral("INSERT INTO faktura_termin_platnosci (id_faktura, kolejnosc, termin) VALUES (%1, 1, '%2')").arg(id).arg(QString::fromLatin1(ADue)));
        return id;
    }
    void Pay(int AInvoice, const char* ADate, int AAmount)
    {
        // Adds a payment row and leaves the invoice row as it was inserted, with the full gross in
        // kwota_naleznosci.
        Exec(QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (%1, '%2', %3)").arg(AInvoice).arg(QString::fromLatin1(ADate)).arg(AAmount));
    }
    // A sent JPK_VAT file locks its month.
    void LockMonth(int AYear, int AMonth)
    {
        Exec(QStringLiteral("INSERT INTO rejestr_vat_jpk (id_firma, rok, miesiac, wariant, cel, srodowisko, nazwa_pliku, plik_xml, skrot_pliku, "
                            "numer_referencyjny, kod_statusu, data_utworzenia, korekta_otwarta) VALUES (%1, %2, %3, 1, 1, 'PROD', 'JPK.xml', "
                            "'<JPK/>', 'skrot', 'R1', 200, '2025-05-10 10:00:00.000', 0)")
                 .arg(CompanyId)
                 .arg(AYear)
                 .arg(AMonth));
    }
    void Exec(const QString& ASql) { Db.Connection().ExecSQL(ASql); }
    // Counts decreases and increases alike and does not filter by company, which is enough because
    // a book has a single company.
    int RegisterEntries()
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM rejestr_vat"));
        q.Open();
        return q.Fields(0).Value().toInt();
    }
};

// FV/1 eligible (period 05.2025, half paid), FV/2 waiting, FV/3 cash method, FV/4 paid, FV/5 a draft.
void FillBadDebtsBook(TBadDebtsBook& ABook)
{
    // Due 31.01.2025, so the 90th day is 1.05.2025, the very day on which Window() opens by
    // default. 615 of 1230 is paid, which leaves half of the net and half of the VAT to correct.
    const int fv1 = ABook.Invoice("FV/1/2025", 1000, "2025-01-31");
    ABook.Pay(fv1, "2025-01-10", 615);
    ABook.Invoice("FV/2/2025", 100, "2025-03-15");
    // This invoice and the two below were due on 10.01.2025, 111 days before 1.05.2025. They are
    // past the 90 days, so what keeps them out of the report is the cash method, the full payment
    // of 123 and the draft state, not the date.
    ABook.Invoice("FV/3/2025", 100, "2025-01-10", "5265877635", 2, true);
    ABook.Pay(ABook.Invoice("FV/4/2025", 100, "2025-01-10"), "2025-01-20", 123);
    ABook.Invoice("FV/5/2025", 100, "2025-01-10", "5265877635", 1);
}

// Returns one surplus on the receivable side and one on the payable side, whatever company and day
// are asked for. Fail can be switched while a window is open, and the next reload then meets an
// exception.
class TFakeSurplusSource : public ISettlementSurplusSource {
public:
    bool Fail = false;
    TSettlementSurpluses GetSurpluses(int, TDateTime) override
    {
        if (Fail)
            throw Exception(QStringLiteral("brak połączenia"));
        TSettlementSurplus customer;
        customer.Receivable = true;
        // Written with hyphens on purpose: the invoices store 5265877635, so the window finds the
        // buyer only if it compares tax numbers without the separators.
        customer.TaxId = QStringLiteral("526-587-76-35");
        customer.Amount = Currency::FromInt(120);
        customer.CurrencyCode = QStringLiteral("PLN");
        TSettlementSurplus supplier = customer;
        supplier.Receivable = false;
        supplier.TaxId = QStringLiteral("9999999999");
        return {customer, supplier};
    }
};

// Claims every company and day but has no items, so registering it is enough to make the window
// treat the books as the active source.
class TBooksSource : public ISettlementSource {
public:
    QString Caption() override { return QStringLiteral("Księgi"); }
    bool Handles(int, TDateTime) override { return true; }
    QList<TSettlementSourceItem> GetItems(int, TDateTime, bool) override { return {}; }
};

// Each test gets a fresh book. Questions collects the confirmation texts in order, and Answer is
// the reply to the next one.
class BadDebtsFormTest : public ::testing::Test {
protected:
    TBadDebtsBook Book;
    QStringList Questions;
    bool Answer = true;

    BadDebtsFormTest() { FillBadDebtsBook(Book); }
    // Both registrations are global and would otherwise carry over into the next test, where a
    // leftover source changes the remarks and the surplus count.
    ~BadDebtsFormTest() override
    {
        SetSurplusSourceFactoryForTests(nullptr);
        UnregisterSettlementSource();
    }

    // The register and the confirmation callback are set before Initialize, which loads the
    // report. The window keeps pointers into Book, so it must not outlive the fixture.
    std::unique_ptr<TfrmBadDebts> Window(bool AWithRegister = true, TDateTime AAsOf = EncodeDate(2025, 5, 1))
    {
        auto form = std::make_unique<TfrmBadDebts>();
        form->SetVatRegister(AWithRegister ? &Book.Register : nullptr);
        // Answer is read through this when the question is asked, so a test can change the reply
        // after the window has been opened.
        form->FConfirm = [this](const QString& AQuestion) {
            Questions << AQuestion;
            return Answer;
        };
        form->Initialize(&Book.Invoices, Book.Company, AAsOf);
        form->show();
        return form;
    }
    // Searches the rows currently shown, so an index is valid only for the present filter and
    // load. Gives -1 when the invoice is filtered out or is no candidate.
    static int IndexOf(const TfrmBadDebts& AForm, const QString& ANumber)
    {
        for (int i = 0; i < AForm.Shown().size(); ++i)
            if (AForm.Shown()[i].Invoice.Number == ANumber)
                return i;
        return -1;
    }
    static QString Cell(const TGridTableView* AView, int ARow, int AColumn) { return GetGridValue(AView, ARow, AColumn).toString(); }
};

TEST_F(BadDebtsFormTest, TheReportTakesIssuedUnpaidInvoicesPastDueAndTheFilterOnlyRefilters)
{
    auto form = Window();
    ASSERT_EQ(form->Report().Candidates.size(), 2) << form->StatusText().toStdString();
    const int fv1 = IndexOf(*form, QStringLiteral("FV/1/2025"));
    ASSERT_GE(fv1, 0);
    EXPECT_GE(IndexOf(*form, QStringLiteral("FV/2/2025")), 0);
    const TBadDebtCandidate& c = form->Shown()[fv1];
    EXPECT_EQ(c.Status, TBadDebtStatus::bdsEligible);
    // The open share is 615 / 1230 = 0.5, so the correction is 0.5 × 1000 = 500 net and 0.5 × 230
    // = 115 VAT.
    EXPECT_EQ(c.NetCorrection, Currency::FromInt(500));
    EXPECT_EQ(c.VatCorrection, Currency::FromInt(115));
    EXPECT_EQ(Cell(form->View(), fv1, 2), QStringLiteral("5265877635"));
    EXPECT_EQ(form->StatusText(), form->Report().Summary());
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_TRUE(form->SummaryText().contains(QStringLiteral(" W okresie 05.2025: podstawa 500,00, VAT 115,00."))) << form->SummaryText().toStdString();

    // Data changed behind the window stay unseen until a reload: the filter does not read again.
    Book.Pay(Book.Invoice("FV/9/2025", 100, "2025-01-05"), "2025-01-06", 1);
    // Index 1 shows the eligible rows, 2 the waiting ones and 0 all of them. The count below is
    // still one because FV/9/2025, just added to the database, has not been read yet.
    form->FilterCombo()->setCurrentIndex(1);
    ASSERT_EQ(form->Shown().size(), 1);
    EXPECT_EQ(form->Shown()[0].Invoice.Number, QStringLiteral("FV/1/2025"));
    form->FilterCombo()->setCurrentIndex(2);
    ASSERT_EQ(form->Shown().size(), 1);
    EXPECT_EQ(form->Shown()[0].Status, TBadDebtStatus::bdsWaiting);
    // Changing the day reads the database again, and only now does FV/9/2025 join FV/1 and FV/2 as
    // the third candidate. Candidates is the unfiltered list, so its size does not depend on the
    // combo box.
    form->AsOfEdit()->SetDate(QDate(2025, 5, 2));
    form->FilterCombo()->setCurrentIndex(0);
    EXPECT_EQ(form->Report().Candidates.size(), 3) << "a new day reloads";
}

TEST_F(BadDebtsFormTest, NoDayMeansTodayAndNoCandidatesSaySo)
{
    // A second book without invoices, since the one in the fixture is already filled. It is
    // declared before the form so that it is destroyed after it.
    TBadDebtsBook empty;
    TfrmBadDebts form;
    // A day of 0 stands for today, both in the date field and in the report.
    form.Initialize(&empty.Invoices, empty.Company, 0);
    EXPECT_EQ(form.AsOfEdit()->Date(), QDate::currentDate());
    EXPECT_EQ(form.Report().AsOf, Date());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Brak niezapłaconych faktur sprzedaży z VAT po terminie płatności."));
    EXPECT_THROW(form.Initialize(nullptr, empty.Company, 0), EArgumentNilException);
}

TEST_F(BadDebtsFormTest, WithoutARegisterEveryRecordButtonRefuses)
{
    auto form = Window(false);
    const int fv1 = IndexOf(*form, QStringLiteral("FV/1/2025"));
    EXPECT_FALSE(form->RecordCorrection(fv1));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Ewidencja VAT jest niedostępna w tym oknie."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->RecordAllCorrections(), 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Ewidencja VAT jest niedostępna w tym oknie."));
    // The missing register is reported before the row is looked at: there is nothing to increase
    // here, yet the message is not the one about choosing an invoice.
    EXPECT_FALSE(form->RecordIncrease(0));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Ewidencja VAT jest niedostępna w tym oknie."));
    // The refusal comes before the confirmation, so the user is not asked about something that
    // cannot be saved.
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(Cell(form->View(), fv1, 11), QString());
}

TEST_F(BadDebtsFormTest, RecordingOneCandidateAsksAndMarksTheRegisterColumn)
{
    auto form = Window();
    const int fv1 = IndexOf(*form, QStringLiteral("FV/1/2025"));
    const int fv2 = IndexOf(*form, QStringLiteral("FV/2/2025"));
    // An index of -1, as when no row is selected, is turned down without a question; the count of
    // one after the next call confirms it.
    EXPECT_FALSE(form->RecordCorrection(-1));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybierz fakturę na liście."));

    // FV/2/2025 was due on 15.03.2025, only 47 days before 1.05.2025. The window asks first, and
    // the refusal comes once the user has agreed.
    EXPECT_FALSE(form->RecordCorrection(fv2));
    EXPECT_EQ(Questions.size(), 1) << "asked first";
    EXPECT_EQ(form->StatusText(), QStringLiteral("FV/2/2025: przed upływem 90 dni - korekty nie można jeszcze / już ująć."));
    EXPECT_TRUE(form->StatusIsError());

    Answer = false;
    // The reload replaces the error left by FV/2/2025 with the normal status, so the comparison
    // below shows that a declined question leaves the text alone.
    form->LoadReport();
    const QString before = form->StatusText();
    EXPECT_FALSE(form->RecordCorrection(fv1));
    EXPECT_EQ(Book.RegisterEntries(), 0);
    EXPECT_EQ(form->StatusText(), before);
    EXPECT_TRUE(Questions.last().startsWith(QStringLiteral("Zapisać w ewidencji VAT za 05.2025 korektę faktury FV/1/2025 (podstawa -500,00, VAT -115,00)? "
                                                           "Potwierdź warunki art. 89a ust. 2:")))
        << Questions.last().toStdString();

    Answer = true;
    EXPECT_TRUE(form->RecordCorrection(fv1)) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano korektę art. 89a faktury FV/1/2025 w ewidencji VAT za 05.2025."));
    EXPECT_EQ(Cell(form->View(), fv1, 11), QStringLiteral("zapisana (05.2025)"));
    EXPECT_EQ(Book.RegisterEntries(), 1);
    // The same index still works because the recorded invoice stays in the list at its place.
    EXPECT_FALSE(form->RecordCorrection(fv1)) << "the register refuses a second decrease";
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("FV/1/2025: "))) << form->StatusText().toStdString();
    EXPECT_EQ(Book.RegisterEntries(), 1);
}

TEST_F(BadDebtsFormTest, RecordingAllSkipsRecordedOnesAndListsFailures)
{
    Book.Invoice("FV/6/2025", 200, "2025-02-05"); // 90th day 06.05.2025, period 05.2025
    Book.Invoice("FV/7/2025", 300, "2025-01-10"); // period 04.2025, locked
    Book.LockMonth(2025, 4);
    auto form = Window(true, EncodeDate(2025, 5, 15));
    // With FV/1/2025 recorded first, the bulk run has two invoices left, FV/6/2025 and FV/7/2025.
    // FV/2/2025 is still waiting on 15.05.2025 and is not counted in the question.
    ASSERT_TRUE(form->RecordCorrection(IndexOf(*form, QStringLiteral("FV/1/2025")))) << form->StatusText().toStdString();
    // Only FV/6/2025 is saved. The locked April stops FV/7/2025 without stopping the run, and the
    // failure is listed in the status, which makes it an error even though one correction went
    // through.
    EXPECT_EQ(form->RecordAllCorrections(), 1);
    EXPECT_TRUE(Questions.last().startsWith(QStringLiteral("Zapisać w ewidencji VAT korekty 2 faktur (każda w okresie swojego 90. dnia)?")))
        << Questions.last().toStdString();
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Zapisano korekty: 1. Niezapisane: FV/7/2025: "))) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(Cell(form->View(), IndexOf(*form, QStringLiteral("FV/6/2025")), 11), QStringLiteral("zapisana (05.2025)"));
    EXPECT_EQ(Book.RegisterEntries(), 2);

    // FV/7/2025 is still unrecorded, so there is something to ask about; a refusal has to return 0
    // and leave the two entries as they are.
    Answer = false;
    EXPECT_EQ(form->RecordAllCorrections(), 0);
    EXPECT_EQ(Book.RegisterEntries(), 2);
}

TEST_F(BadDebtsFormTest, AnIncreaseAfterALatePaymentIsRecordedOnce)
{
    // The fixture does not keep the ids of its invoices, so the id is looked up by number.
    int fv1 = 0;
    for (const TInvoiceListItem& row : Book.Invoices.List(TInvoiceListFilter()))
        if (row.Number == QStringLiteral("FV/1/2025"))
            fv1 = row.Id;
    // Records the decrease for 05.2025 directly, without the window. The last argument is the
    // unpaid share: 0.5 gives 500 net and 115 VAT, the amounts the increase has to bring back.
    const TVatRegisterEntry decrease = Book.Register.AddBadDebtCorrection(Book.CompanyId, fv1, 2025, 5, EncodeDate(2025, 1, 31), 0.5);
    // Pays the other half, so 615 + 615 = 1230 settles the invoice. The payment date puts the
    // increase in 06.2025.
    Book.Pay(fv1, "2025-06-10", 615);
    auto form = Window(true, EncodeDate(2025, 6, 30));
    ASSERT_EQ(form->Recoveries().size(), 1) << form->StatusText().toStdString();
    EXPECT_EQ(Cell(form->RecoveryView(), 0, 8), QStringLiteral("do zapisu"));
    EXPECT_FALSE(form->RecordIncrease(1));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybierz fakturę na liście „Zapłacone po korekcie”."));
    EXPECT_TRUE(form->RecordIncrease(0)) << form->StatusText().toStdString();
    EXPECT_EQ(Questions.last(), QStringLiteral("Zapisać w ewidencji VAT za 06.2025 zwiększenie po zapłacie faktury FV/1/2025 (podstawa +500,00, VAT +115,00, "
                                               "art. 89a ust. 4)?"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano zwiększenie faktury FV/1/2025 w ewidencji VAT za 06.2025."));
    // A recorded increase stays in the list and is only marked, so the second attempt below
    // reaches the same row and is refused with its own message.
    ASSERT_EQ(form->Recoveries().size(), 1);
    EXPECT_TRUE(form->Recoveries()[0].Recorded);
    EXPECT_EQ(Cell(form->RecoveryView(), 0, 8), QStringLiteral("zapisane"));
    EXPECT_FALSE(form->RecordIncrease(0));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zwiększenie faktury FV/1/2025 za 06.2025 jest już w ewidencji VAT."));
    EXPECT_EQ(Book.RegisterEntries(), 2);
    EXPECT_NE(decrease.Id, 0);
}

TEST_F(BadDebtsFormTest, ACustomerSurplusIsNotedCountedOnceAndWarnedOf)
{
    // The factory hands out this same object each time, so the test keeps control of Fail after
    // the window has been created.
    auto source = std::make_shared<TFakeSurplusSource>();
    SetSurplusSourceFactoryForTests([source](TDbConnection*) { return source; });
    auto form = Window();
    const int fv1 = IndexOf(*form, QStringLiteral("FV/1/2025"));
    EXPECT_EQ(Cell(form->View(), fv1, 12), QStringLiteral("nadpłata nabywcy 120,00 PLN - rozlicz przed korektą"));
    EXPECT_EQ(form->BuyersWithSurplus(), 1) << "two candidates of one buyer";
    EXPECT_TRUE(form->SummaryText().endsWith(QStringLiteral(" Nabywcy z nierozliczoną nadpłatą: 1 (kolumna „Uwagi”)."))) << form->SummaryText().toStdString();
    // Only the text of the question matters here; declining keeps the register empty. The surplus
    // warning comes first, then a blank line and the usual question.
    Answer = false;
    form->RecordCorrection(fv1);
    EXPECT_TRUE(Questions.last().startsWith(QStringLiteral("Uwaga: nabywca ma nierozliczoną nadpłatę 120,00 PLN - ulga dotyczy tylko kwoty")));
    EXPECT_TRUE(Questions.last().contains(QStringLiteral("(okno wyciągów bankowych).\n\nZapisać w ewidencji VAT za 05.2025")));

    source->Fail = true;
    form->LoadReport();
    EXPECT_EQ(form->BuyersWithSurplus(), 0);
    EXPECT_EQ(Cell(form->View(), fv1, 12), QString());
    EXPECT_FALSE(form->StatusIsError()) << "the failed look-up is only logged";
    EXPECT_EQ(form->Report().Candidates.size(), 2);

    // The source works again, so the empty remark below can come only from the registered books
    // and not from a failed look-up.
    source->Fail = false;
    RegisterSettlementSource([](TDbConnection*) { return std::make_shared<TBooksSource>(); });
    form->LoadReport();
    EXPECT_EQ(form->BuyersWithSurplus(), 0) << "with the books active no surplus is read";
    EXPECT_EQ(Cell(form->View(), fv1, 12), QString());
}

TEST_F(BadDebtsFormTest, AnEligibleCandidateIsRecordedByKeys)
{
    auto form = Window();
    // Focus and key handling depend on an active window, so the test waits for activation before
    // it sends keys.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const int fv1 = IndexOf(*form, QStringLiteral("FV/1/2025"));
    QTableView* table = form->View()->Table();
    table->setFocus();
    // Ctrl+Home gives a known starting row; from there fv1 presses of Down lead to the row with
    // that index.
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < fv1; ++i)
        QTest::keyClick(table, Qt::Key_Down);
    ASSERT_EQ(form->FocusedIndex(), fv1);
    // The chosen row must survive the move of focus from the table to the button, because the
    // button acts on it. Answer is still true, so the question is accepted.
    form->RecordButton()->setFocus();
    QTest::keyClick(form->RecordButton(), Qt::Key_Space);
    EXPECT_EQ(Book.RegisterEntries(), 1) << form->StatusText().toStdString();
}

TEST_F(BadDebtsFormTest, PrintingHandsTheListToThePrinter)
{
    auto form = Window();
    QString printed;
    form->FPrinter = [&](const TPrintDocument& ADocument) { printed = ADocument.Title; };
    EXPECT_TRUE(form->Print());
    EXPECT_FALSE(printed.isEmpty());
    // An exception from the printer must not leave Print(): it becomes a false result and an error
    // status with the same text.
    form->FPrinter = [](const TPrintDocument&) { throw Exception(QStringLiteral("drukarka niedostępna")); };
    EXPECT_FALSE(form->Print());
    EXPECT_EQ(form->StatusText(), QStringLiteral("drukarka niedostępna"));
    EXPECT_TRUE(form->StatusIsError());
}

ARDENO_APP_WINDOW(BadDebts, [] {
    // The form receives addresses inside the book, so the book is shared and handed over together
    // with the form. A local book would be gone once this lambda returns.
    auto book = std::make_shared<TBadDebtsBook>();
    FillBadDebtsBook(*book);
    auto form = std::make_unique<TfrmBadDebts>();
    form->SetVatRegister(&book->Register);
    form->Initialize(&book->Invoices, book->Company, EncodeDate(2025, 5, 1));
    return AppWindowSample(std::move(form), book);
});

} // namespace
