// The cash-register obligation in the running program: "Start" → "Sprzedaż" → "Obowiązek kasy" opens the
// company's obligation as a tab that passes the frame's checks, and a company past 80 % of its limit is
// reminded of it after sign-in.

#include "AppTestSupport.h"
#include "app/uVerbilDocumentWiring.h"
#include "db/uAppDateText.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "fiscal/windows/uFiscalObligationForm.h"
#include "platform/data/DbQuery.h"

namespace {

// Puts invoices straight into the session's database and then checks what the running program
// makes of them, either in the obligation window or in the dialogs collected in Dialogs. A sale
// has to be stored before OpenMain when the message after sign-in should count it. Dialogs keeps
// growing during a test, so the tests clear it before the step whose messages they check.
class FiscalObligationRibbonTest : public AppTest {
protected:
    // An issued invoice of today to a private person, for the net given.
    int AddPrivateSale(const QString& ANumber, const QString& ANet, TDateTime AIssued = 0)
    {
        // No buyer is written. The last test's expected text shows such an invoice read as "osoba
        // prywatna", and forma_platnosci 1 as "gotówka / inna forma".
        TDbConnection& c = Session.Database->UniConnection();
        TDbQuery q(c, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, forma_platnosci, "
                                     "stan_zaplaty) VALUES (:f, 'VAT', 2, :n, :d, 1, 1)"));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(Session.Company.Id);
        q.ParamByName(QStringLiteral("n")).SetAsString(ANumber);
        // An AIssued of 0, the default, stands for today.
        q.ParamByName(QStringLiteral("d")).SetAsDateTime(AIssued == 0 ? Date() : AIssued);
        q.ExecSQL();
        // ANet is pasted into the SQL as it stands, so it must be a plain number such as 17000.
        // MAX(id) finds the invoice just inserted only while no other row gets a higher id in
        // between.
        TDbQuery total(c, QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto) "
                                         "SELECT MAX(id), '1', ") + ANet + QStringLiteral(" FROM faktura"));
        total.ExecSQL();
        TDbQuery last(c, QStringLiteral("SELECT MAX(id) FROM faktura"));
        last.Open();
        return last.Fields(0).AsInteger();
    }

    // Picks by title, so dialogs on other matters do not disturb the count.
    QStringList FiscalMessages() const
    {
        QStringList found;
        for (const TAppDialogOptions& d : Dialogs)
            if (d.Title == QStringLiteral("Obowiązek kasy rejestrującej"))
                found << d.Message;
        return found;
    }
};

TEST_F(FiscalObligationRibbonTest, TheObligationOpensFromTheRibbonAndPassesTheWindowChecks)
{
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Sprzedaż")).contains(QStringLiteral("Obowiązek kasy")));
    ExpectTabFromRibbonPasses<TfrmFiscalObligation>(QStringLiteral("FISCAL_OBLIGATION"), QStringLiteral("FISCAL_OBLIGATION"),
                                                    [](TfrmFiscalObligation* AForm) {
                                                        EXPECT_TRUE(AForm->CanEdit());
                                                        // No sale has been added here, so the company is
                                                        // still exempt.
                                                        EXPECT_EQ(AForm->Summary().State, TFiscalObligationState::fosExempt);
                                                    });
}

TEST_F(FiscalObligationRibbonTest, ACompanyPastEightyPercentIsRemindedAfterSignIn)
{
    // 17 000 gives the 85% expected below, which means a limit of 20 000 for this company.
    AddPrivateSale(QStringLiteral("FV/1/KASA"), QStringLiteral("17000"));
    Dialogs.clear();
    OpenMain();
    // Reads Dialogs afresh on each call, so it serves the wait below and again after the list is
    // cleared for the clerk.
    const auto reminders = [this] {
        QList<TAppDialogOptions> found;
        for (const TAppDialogOptions& d : Dialogs)
            if (d.Title == QStringLiteral("Obowiązek kasy rejestrującej"))
                found << d;
        return found;
    };
    // The reminder may come after OpenMain has returned, hence the wait. The assertion also keeps
    // first() off an empty list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reminders().isEmpty(); }, 5000));
    const TAppDialogOptions reminder = reminders().first();
    EXPECT_TRUE(reminder.Message.contains(QStringLiteral("wykorzystano 85% limitu"))) << reminder.Message.toStdString();
    EXPECT_TRUE(reminder.Message.endsWith(QStringLiteral("Szczegóły: okno „Obowiązek kasy”.")));

    // A clerk without the fiscal view right is not told.
    Main.reset();
    Session.User = Clerk({{QStringLiteral("INVOICES"), TUserPermissions{upView}}});
    Dialogs.clear();
    OpenMain();
    // An absent message cannot be waited for, so the event loop runs for half a second before the
    // check.
    QTest::qWait(500);
    EXPECT_TRUE(reminders().isEmpty());
}

TEST_F(FiscalObligationRibbonTest, AnIssuedCashInvoiceAfterTheObligationDayIsWarnedOf)
{
    int year = 0, month = 0, day = 0;
    // Counting from last year puts 1 September in the past on whatever day the test runs.
    DecodeDate(Date(), year, month, day);
    // 25 000 zł to private persons on 10 June of last year: the register is due from 1 September of that year.
    AddPrivateSale(QStringLiteral("FV/1/ZESZLY"), QStringLiteral("25000"), EncodeDate(year - 1, 6, 10));
    OpenMain();
    const int cash = AddPrivateSale(QStringLiteral("FV/2/KASA"), QStringLiteral("100"));
    TInvoiceRepository invoices(&Session.Database->UniConnection(), Session.Company.Id);
    // A start-up reminder bears the same title and would be counted with the warning.
    Dialogs.clear();
    CheckIssuedInvoiceFiscal(&invoices, cash, QStringLiteral("FV/2/KASA"));
    ASSERT_EQ(FiscalMessages().size(), 1);
    EXPECT_TRUE(FiscalMessages().first().startsWith(
        QStringLiteral("Faktura FV/2/KASA z %1 (100,00 zł; nabywca: osoba prywatna; zapłata: gotówka / inna forma) - sprzedaż trzeba "
                       "zaewidencjonować na kasie rejestrującej, obowiązek od 01.09.%2")
            .arg(DateToText(Date()))
            .arg(year - 1)))
        << FiscalMessages().first().toStdString();
}

} // namespace
