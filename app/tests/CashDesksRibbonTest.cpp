// The cash desks in the running program: "Finanse" → "Kasa gotówkowa" → "Dowody KP / KW", "Raporty kasowe" and
// "Kasy" open the company's cash documents, cash reports and desks as tabs that pass the frame's checks; a user
// without the rights of "Kasa gotówkowa" is offered none of them.

#include "AppTestSupport.h"
#include "db/uDbTransaction.h"
#include "finance/cash/uCashDeskRepository.h"
#include "vat/register/uVatRegisterRepository.h"
#include "finance/cash/uCashDeskDocumentsForm.h"
#include "finance/cash/uCashDeskReportsForm.h"
#include "finance/cash/uCashDesksForm.h"

namespace {

// Opens the cash windows from the ribbon with and without the rights to them, then checks how the
// cash store is tied to the VAT register. The store is taken from an open documents window and
// carries two callbacks: one judges a payment of a sale and returns a refusal, or an empty string
// when it may go ahead, and the other recalculates the register for an invoice and returns a
// message. The last test also hands the documents hub a session without a company.
class CashDesksRibbonTest : public AppTest {};

TEST_F(CashDesksRibbonTest, TheCashWindowsOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    EXPECT_EQ(ItemCaptions(QStringLiteral("Kasa gotówkowa")), (QStringList{QStringLiteral("Dowody KP / KW"), QStringLiteral("Raporty kasowe"), QStringLiteral("Kasy")}));
    ExpectTabFromRibbonPasses<TfrmCashDocuments>(QStringLiteral("CASH_DOCUMENTS"), QStringLiteral("CASH_DOCUMENTS"));
    ExpectTabFromRibbonPasses<TfrmCashDesks>(QStringLiteral("CASH_DESKS"), QStringLiteral("CASH_DESKS"));
    ExpectTabFromRibbonPasses<TfrmCashReports>(QStringLiteral("CASH_REPORTS"), QStringLiteral("CASH_REPORTS"));
}

TEST_F(CashDesksRibbonTest, AClerkWithoutTheCashRightsIsNotOfferedTheCashWindows)
{
    // The clerk has a right to something else, so the empty group below follows from the missing
    // cash rights and not from a user without any rights.
    Session.User = Clerk({{QStringLiteral("INVOICES"), TUserPermissions{upView}}});
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Kasa gotówkowa")).isEmpty());
}

TEST_F(CashDesksRibbonTest, TheCashStoreMeetsTheVatRegisterAndWithoutACompanyNothingOpens)
{
    OpenMain();
    Main->Documents()->ShowCashDocuments();
    auto* list = qobject_cast<TfrmCashDocuments*>(TAppMdi::FindWindow(QStringLiteral("CASH_DOCUMENTS")));
    ASSERT_TRUE(list);
    TCashDeskRepository* store = list->Repository();
    // Both callbacks are called further down, so the test stops here if either was not installed.
    ASSERT_TRUE(store->SalePaymentCheck());
    ASSERT_TRUE(store->OnSalePaymentsChanged());

    // A cash-method invoice in a month whose JPK was accepted: a cash payment of it is refused.
    TDbConnection& connection = Session.Database->UniConnection();
    // The invoice is marked for the cash method and dated 2 March 2026, the month the JPK row
    // below covers.
    TDbQuery invoice(connection, QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, "
                                                "data_sprzedazy, suma_brutto, metoda_kasowa) VALUES (:f, 'VAT', 2, 'FV/1/03/2026', "
                                                "'2026-03-02 00:00:00.000', '2026-03-02 00:00:00.000', 123, 1)"));
    invoice.ParamByName(QStringLiteral("f")).SetAsInteger(Session.Company.Id);
    invoice.ExecSQL();
    TInvoiceReceivedPayment payment;
    // Read before the JPK row is inserted on the same connection, since that insert would replace
    // the last id.
    payment.InvoiceId = static_cast<int>(connection.LastInsertId());
    payment.PaymentDate = EncodeDate(2026, 3, 3);
    TDbQuery jpk(connection, QStringLiteral("INSERT INTO rejestr_vat_jpk (id_firma, rok, miesiac, wariant, cel, srodowisko, nazwa_pliku, "
                                            "plik_xml, skrot_pliku, numer_referencyjny, kod_statusu, data_utworzenia, korekta_otwarta) "
                                            "VALUES (:f, 2026, 3, 1, 1, 'PROD', 'JPK.xml', '<JPK/>', 'skrot', 'R1', 200, "
                                            "'2026-04-10 10:00:00.000', 0)"));
    jpk.ParamByName(QStringLiteral("f")).SetAsInteger(Session.Company.Id);
    jpk.ExecSQL();
    // A payment of 3 March 2026 falls in the accepted month. The second half of the expected text
    // comes from the VAT register itself, so the test follows its wording for that lock, year and
    // month.
    EXPECT_EQ(store->SalePaymentCheck()(payment), QStringLiteral("Faktura z metodą kasową VAT - zapłaty z tego okresu nie można dodać ani usunąć. ")
                                                      + TVatRegisterRepository::LockedMessage(TVatPeriodLock::vplAccepted, 2026, 3));
    // The invoice is still the one from March; only the payment moves to 3 April, a month with no
    // JPK row. The payment's date therefore decides, not the invoice's.
    payment.PaymentDate = EncodeDate(2026, 4, 3);
    EXPECT_EQ(store->SalePaymentCheck()(payment), QString()) << "an open month";
    QString recalculated;
    // The recalculation runs inside a transaction, and its message is kept in a variable outside
    // the lambda so that it can be checked afterwards. Only the beginning is compared.
    RunInTransaction(connection, [&] { recalculated = store->OnSalePaymentsChanged()(payment.InvoiceId); });
    EXPECT_TRUE(recalculated.startsWith(QStringLiteral("Ewidencja VAT (metoda kasowa) przeliczona."))) << recalculated.toStdString();

    // The company is emptied in a copy, which reaches the hub through SetSession(); the fixture's
    // session stays as it was.
    TVerbilSession none = Session;
    none.Company = TCompany();
    Main->Documents()->SetSession(none);
    Dialogs.clear();
    Main->Documents()->ShowCashReports();
    EXPECT_FALSE(TAppMdi::FindWindow(QStringLiteral("CASH_REPORTS")));
    // Messages are picked by the title of the reports window, so others do not disturb the check,
    // while comparing whole lists still demands exactly one under that title.
    QStringList messages;
    for (const TAppDialogOptions& d : Dialogs)
        if (d.Title == QStringLiteral("Raporty kasowe"))
            messages << d.Message;
    EXPECT_EQ(messages, QStringList{QStringLiteral("Wybierz firmę - kasa gotówkowa dotyczy wybranej firmy.")});
}

} // namespace
