// Payment reminders in the running program: "Finanse" → "Rozrachunki" → "Przypomnienia o płatnościach" opens
// the company's reminders as a tab that passes the frame's checks, with the hub's collaborators; a user who
// may only view the settlements cannot change the settings; the start-up check counts what is due.

#include "app/tests/AppTestSupport.h"
#include "app/uVerbilDocumentWiring.h"
#include "finance/settlements/uPaymentRemindersForm.h"
#include "platform/data/DbQuery.h"

#include <QPushButton>

namespace {

// Drives the payment reminders through the program's main window, against one overdue invoice put
// straight into the database. The first test opens the tab as the administrator and checks the
// row, the callbacks handed to the window and the settings button. The second does so as a clerk
// with view rights, then runs the reminder check and reads the question it asks. Both insert the
// invoice before opening the main window, and the second also replaces the session's user before
// that.
class PaymentRemindersWiringTest : public AppTest {
protected:
    TDbConnection& Connection() { return Session.Database->UniConnection(); }
    // Reminders on and one issued invoice ten days overdue, to an address.
    void OverdueInvoice()
    {
        TPaymentReminderRepository store(&Connection(), Session.Company.Id);
        store.CreateSchema();
        TPaymentReminderSettings s = DefaultReminderSettings();
        s.Enabled = true;
        store.SaveSettings(s, QStringLiteral("Admin"));
        // Dates are counted from today, so the invoice is ten days overdue on whatever day the
        // test runs: on 30 June it is issued on 10 June and due on 20 June.
        const QString issue = FormatDateTime(QStringLiteral("yyyy-mm-dd"), Date() - 20);
        const QString due = FormatDateTime(QStringLiteral("yyyy-mm-dd"), Date() - 10);
        Connection().ExecSQL(QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, waluta, "
                                            "suma_netto, suma_vat, suma_brutto, kwota_naleznosci) VALUES (%1, 'VAT', 2, 'FV/1', '%2', '%2', 'PLN', "
                                            "100, 0, 100, 100)")
                                 .arg(Session.Company.Id)
                                 .arg(issue));
        // The id has to be taken before the next insert replaces it. The party and the payment
        // term hang on the invoice's id, the e-mail address on the party's.
        const qint64 id = Connection().LastInsertId();
        Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa) VALUES (%1, 2, 'Dłużnik')").arg(id));
        const qint64 party = Connection().LastInsertId();
        Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_podmiot_kontakt (id_faktura_podmiot, kolejnosc, email) VALUES (%1, 1, 'd@x.pl')").arg(party));
        Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_termin_platnosci (id_faktura, kolejnosc, termin) VALUES (%1, 1, '%2')").arg(id).arg(due));
    }
    TfrmPaymentReminders* Open()
    {
        Main->Documents()->Show(QStringLiteral("PAYMENT_REMINDERS"));
        // The cast gives null when no window has this key or it is of another class, so callers
        // assert the result before using it.
        return qobject_cast<TfrmPaymentReminders*>(TAppMdi::FindWindow(QStringLiteral("PAYMENT_REMINDERS")));
    }
};

} // namespace

TEST_F(PaymentRemindersWiringTest, TheRibbonOpensTheRemindersWithTheHubsCollaborators)
{
    OverdueInvoice();
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Rozrachunki")).contains(QStringLiteral("Przypomnienia o płatnościach")));
    ExpectTabFromRibbonPasses<TfrmPaymentReminders>(QStringLiteral("PAYMENT_REMINDERS"), QStringLiteral("PAYMENT_REMINDERS"));

    TfrmPaymentReminders* form = Open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->RowCount(), 1);
    EXPECT_EQ(form->RowReminder(0).Email, QStringLiteral("d@x.pl"));
    // The callbacks are tested for being set, without being called; the creditor account alone is
    // also called, with PLN.
    EXPECT_TRUE(form->PdfWriter());
    EXPECT_TRUE(form->CreditorAccount());
    EXPECT_EQ(form->CreditorAccount()(QStringLiteral("PLN")), QString()) << "no company account yet";
    EXPECT_TRUE(form->MailSettingsEditor());
    // Visibility is asked relative to the form, so the button passes unless it or a parent inside
    // the form was hidden.
    EXPECT_TRUE(form->MailButton()->isVisibleTo(form));
    EXPECT_TRUE(form->InterestRates());
    EXPECT_TRUE(form->DebtLetters());
    EXPECT_TRUE(form->EurRate());
    EXPECT_EQ(form->CurrentUser(), QStringLiteral("Admin"));
    EXPECT_TRUE(form->SettingsButton()->isEnabled());
    form->close();
}

TEST_F(PaymentRemindersWiringTest, AViewerCannotChangeTheSettingsAndTheStartUpCheckCounts)
{
    OverdueInvoice();
    Session.User = Clerk({{QStringLiteral("SETTLEMENTS"), TUserPermissions{upView}}, {QStringLiteral("INVOICES"), TUserPermissions{upView}}});
    OpenMain();
    TfrmPaymentReminders* form = Open();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->SettingsCanEdit());
    EXPECT_FALSE(form->SettingsButton()->isEnabled());
    form->close();

    ASSERT_TRUE(DocumentWiringSlots().PendingPaymentReminders);
    // Drops the dialogs recorded so far, so the question found below comes from this check.
    Dialogs.clear();
    Main->Documents()->CheckReminders();
    QStringList asked;
    for (const TAppDialogOptions& d : Dialogs)
        asked << d.Message;
    // The list is searched for the whole message, not a part of it, so the count must be exactly
    // 1, the single invoice inserted above. On failure the messages that were shown are printed.
    EXPECT_TRUE(asked.contains(QStringLiteral("Przypomnienia o płatnościach do wysłania: 1. Otworzyć listę?"))) << asked.join(u'\n').toStdString();
}
