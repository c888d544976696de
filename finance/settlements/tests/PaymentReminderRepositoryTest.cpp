// The reminder store: its migration step, the one settings row of a company, the history with its limits
// and dates, and the writes refused to users without the settlements' edit right.

#include "PaymentReminderBook.h"

#include "db/testing/RightsProbe.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Combines a reminder store with the book whose connection it uses. Book has to be declared before
// Store, because Store takes the connection and the company id from it.
class PaymentReminderRepositoryTest : public ::testing::Test {
protected:
    TReminderBook Book;
    TPaymentReminderRepository Store{&Book.Db.Connection(), Book.CompanyId};

    // Creates the tables for every test, while the book's user with the edit right is signed in.
    void SetUp() override { Store.CreateSchema(); }

    // A complete entry with values that the store has to tidy up: both dates carry a time of day
    // and the amount has a third decimal place. Invoice 7 is not created in the book, so the
    // history must accept an id with no invoice behind it.
    TPaymentReminderSent Entry(TDateTime ASentAt, bool ASuccess = true)
    {
        TPaymentReminderSent e;
        e.InvoiceId = 7;
        e.Number = QStringLiteral("FV/7/2025");
        e.DueDate = EncodeDate(2025, 3, 10) + 0.4;
        e.ReminderDate = EncodeDate(2025, 3, 17) + 0.6;
        e.Outstanding = Currency::FromString(QStringLiteral("10.005"));
        e.CurrencyCode = QStringLiteral("PLN");
        e.Stage = {TPaymentReminderStageKind::rskAfterDue, 7};
        e.SentAt = ASentAt;
        e.Address = QStringLiteral("a@x.pl");
        e.Subject = QStringLiteral("Temat");
        e.Body = QStringLiteral("Treść\r\nwiadomości");
        e.Success = ASuccess;
        e.UserName = QStringLiteral("jan");
        return e;
    }
    // Gives one line per row as "id|enabled|stages after|subject before|user". NULL is written out
    // as a word to tell it from an empty text, and a surplus row would show up as a second line.
    QString SettingsRow()
    {
        TDbQuery q(Book.Db.Connection(), QStringLiteral("SELECT id, wlaczone, COALESCE(etapy_po, 'NULL'), COALESCE(temat_przed, 'NULL'), "
                                                        "uzytkownik FROM windykacja_przypomnienie_ustawienie"));
        QStringList rows;
        for (q.Open(); !q.Eof(); q.Next())
            rows << q.Fields(0).AsString() + u'|' + q.Fields(1).AsString() + u'|' + q.Fields(2).AsString() + u'|' + q.Fields(3).AsString() + u'|'
                        + q.Fields(4).AsString();
        return rows.join(u'\n');
    }
};

} // namespace

TEST_F(PaymentReminderRepositoryTest, StepThreeOfTheDebtCollectionModule)
{
    // The second run after SetUp(). The list below must still hold three steps, with none recorded
    // twice.
    Store.CreateSchema();
    TDbQuery q(Book.Db.Connection(), QStringLiteral("SELECT wersja, opis FROM wersja_bazy WHERE modul = 'Windykacja' ORDER BY wersja"));
    QStringList steps;
    for (q.Open(); !q.Eof(); q.Next())
        steps << q.Fields(0).AsString() + u' ' + q.Fields(1).AsString();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("1 Rejestr wezwań do zapłaty i not odsetkowych"),
                                  QStringLiteral("2 Rejestr wezwań i not: dłużnik z kartoteki kontrahentów"),
                                  QStringLiteral("3 Przypomnienia e-mail o terminie płatności: ustawienia firmy i historia wysyłek")}));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TPaymentReminderRepository(nullptr, 1); }),
              QStringLiteral("Przypomnienia o płatnościach wymagają połączenia z bazą danych."));
    // Company 0 means that none is chosen, and the constructor refuses it before any query could
    // run without a company.
    EXPECT_EQ(MessageOf<EPaymentReminderError>([this] { TPaymentReminderRepository(&Book.Db.Connection(), 0); }),
              QStringLiteral("Wybierz firmę - przypomnienia o płatnościach dotyczą wybranej firmy."));
    // One stage of a receivable is either before or after its due date.
    Book.Exec(QStringLiteral("INSERT INTO windykacja_przypomnienie (id_firma, numer_dokumentu, termin, etap_rodzaj, etap_dni, na_dzien, data) "
                             "VALUES (%1, 'X', '2025-01-01', 1, 0, '2025-01-01', '2025-01-01')").arg(Book.CompanyId));
    // This statement differs from the accepted one in the stage kind alone, 3 instead of 1, so it
    // is the table itself that refuses the value.
    EXPECT_THROW(Book.Exec(QStringLiteral("INSERT INTO windykacja_przypomnienie (id_firma, numer_dokumentu, termin, etap_rodzaj, etap_dni, "
                                          "na_dzien, data) VALUES (%1, 'X', '2025-01-01', 3, 0, '2025-01-01', '2025-01-01')")
                               .arg(Book.CompanyId)),
                 Exception);
}

TEST_F(PaymentReminderRepositoryTest, OneSettingsRowPerCompany)
{
    EXPECT_FALSE(Store.HasSettings());
    // Loading without a stored row gives the defaults, with sending switched off, so a company has
    // to turn reminders on itself.
    const TPaymentReminderSettings defaults = Store.LoadSettings();
    EXPECT_EQ(defaults.Enabled, false);
    EXPECT_EQ(defaults.AfterDueDays, (TPaymentReminderDays{7, 14}));
    EXPECT_EQ(defaults.BodyAfter, DefaultReminderBody(TPaymentReminderStageKind::rskAfterDue));

    TPaymentReminderSettings s = DefaultReminderSettings();
    s.Enabled = true;
    // Zero days is a real setting and must come back as 0, not be taken for a missing value.
    s.DaysBeforeDue = 0;
    s.AfterDueDays = {5, 30};
    // The subject is stored without its outer spaces, while the body keeps its closing line break.
    s.SubjectAfter = QStringLiteral("  Zaległość {numer}  ");
    s.BodyAfter = QStringLiteral("Treść\r\n");
    s.AttachInvoicePdf = true;
    Store.SaveSettings(s, QStringLiteral("jan"));
    // Kept for its id, which shows later whether the second save updated this row or added
    // another.
    const QString first = SettingsRow();
    TPaymentReminderSettings back = Store.LoadSettings();
    EXPECT_TRUE(back.Enabled);
    EXPECT_EQ(back.DaysBeforeDue, 0);
    EXPECT_EQ(back.AfterDueDays, (TPaymentReminderDays{5, 30}));
    EXPECT_EQ(back.SubjectAfter, QStringLiteral("Zaległość {numer}"));
    EXPECT_EQ(back.BodyAfter, QStringLiteral("Treść\r\n"));
    EXPECT_TRUE(back.AttachInvoicePdf);

    // No stages and a switched-off reminder before the due date without a subject: NULL, read as none and the default.
    s.AfterDueDays = {};
    s.BeforeDue = false;
    // A subject of spaces is empty once trimmed and is stored as NULL. This is accepted here
    // because the reminder it belongs to is switched off.
    s.SubjectBefore = QStringLiteral(" ");
    s.Enabled = false;
    Store.SaveSettings(s, QStringLiteral("ewa"));
    const QString second = SettingsRow();
    EXPECT_EQ(first.section(u'|', 0, 0), second.section(u'|', 0, 0)) << "the second save updates the one row";
    // The part after the id reads: disabled, no stages, no subject, saved by ewa.
    EXPECT_EQ(second.section(u'|', 1), QStringLiteral("0|NULL|NULL|ewa"));
    back = Store.LoadSettings();
    // An empty list was stored on purpose and stays empty; it must not turn into the default 7 and
    // 14.
    EXPECT_TRUE(back.AfterDueDays.isEmpty());
    EXPECT_EQ(back.SubjectBefore, DefaultReminderSubject(TPaymentReminderStageKind::rskBeforeDue));

    // A stored text that no longer parses keeps the default stages.
    Book.Exec(QStringLiteral("UPDATE windykacja_przypomnienie_ustawienie SET etapy_po = '7; x'"));
    // One bad part discards the whole text: the valid 7 in '7; x' is not used alone. Unlike NULL,
    // which means no stages, unreadable text falls back to 7 and 14.
    EXPECT_EQ(Store.LoadSettings().AfterDueDays, (TPaymentReminderDays{7, 14}));

    // Bad settings are refused as they are and leave the row as it was.
    const QString before = SettingsRow();
    // The rest of s was accepted by the save before, so the repeated day is the only reason for
    // the refusal.
    s.AfterDueDays = {7, 7};
    EXPECT_EQ(MessageOf<EPaymentReminderError>([&] { Store.SaveSettings(s, QStringLiteral("jan")); }),
              QStringLiteral("Etapy po terminie: 7 dni podano dwa razy."));
    EXPECT_EQ(SettingsRow(), before);

    // Another company has its own row.
    TPaymentReminderRepository other(&Book.Db.Connection(), Book.Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126")));
    // The other company shares the tables but sees none of the settings saved for the first one.
    EXPECT_FALSE(other.HasSettings());
    EXPECT_FALSE(other.LoadSettings().Enabled);
}

TEST_F(PaymentReminderRepositoryTest, HistoryKeepsEveryAttemptWithinItsDays)
{
    // The four times lie on both sides of the limits of March: the last minute before, the first
    // moment, the last minute, and the first moment after.
    Store.AddSent(Entry(EncodeDateTime(2025, 2, 28, 23, 59, 0, 0)));
    Store.AddSent(Entry(EncodeDateTime(2025, 3, 1, 0, 0, 0, 0), false));
    Store.AddSent(Entry(EncodeDateTime(2025, 3, 31, 23, 59, 0, 0)));
    Store.AddSent(Entry(EncodeDateTime(2025, 4, 1, 0, 0, 0, 0)));
    TPaymentReminderSent blank = Entry(EncodeDateTime(2025, 3, 15, 12, 0, 0, 0));
    // Invoice id 0, a number of spaces and an empty subject all mean that nothing is known, and
    // each has to be stored in its own way.
    blank.InvoiceId = 0;
    blank.Number = QStringLiteral("  ");
    blank.Subject.clear();
    Store.AddSent(blank);
    TPaymentReminderRepository other(&Book.Db.Connection(), Book.Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126")));
    // Falls inside March but belongs to another company, so it must not appear in the lists below.
    other.AddSent(Entry(EncodeDateTime(2025, 3, 20, 0, 0, 0, 0)));

    // The limits are whole days. The times of day, 16:48 on the first and 04:48 on the last, are
    // ignored, or the entries at 00:00 on the 1st and 23:59 on the 31st would be lost.
    const TPaymentReminderHistory march = Store.History(EncodeDate(2025, 3, 1) + 0.7, EncodeDate(2025, 3, 31) + 0.2);
    QStringList seen;
    for (const TPaymentReminderSent& e : march)
        seen << FormatDateTime(QStringLiteral("dd hh:nn"), e.SentAt) + u' ' + e.Number + u' ' + e.ResultLabel();
    // Newest first, with the failed attempt included and marked as an error.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("31 23:59 FV/7/2025 wysłano"), QStringLiteral("15 12:00 (bez numeru) wysłano"),
                                 QStringLiteral("01 00:00 FV/7/2025 błąd")}));
    // A limit of 0 leaves that side open. Both open give the five entries of this company, without
    // the sixth one of the other.
    EXPECT_EQ(Store.History(0, 0).size(), 5);
    EXPECT_EQ(Store.History(EncodeDate(2025, 4, 1), 0).size(), 1);
    // The closing day counts to its end, so the entry at 23:59 on 28 February is found.
    EXPECT_EQ(Store.History(0, EncodeDate(2025, 2, 28)).size(), 1);

    const TPaymentReminderSent& last = march.first();
    // Both dates come back without the time of day that Entry() gave them.
    EXPECT_EQ(last.DueDate, EncodeDate(2025, 3, 10));
    EXPECT_EQ(last.ReminderDate, EncodeDate(2025, 3, 17));
    EXPECT_EQ(last.Outstanding, Currency::FromString(QStringLiteral("10.01"))) << "rounded to grosze";
    EXPECT_EQ(last.Stage.Kind, TPaymentReminderStageKind::rskAfterDue);
    EXPECT_EQ(last.Stage.Days, 7);
    EXPECT_EQ(last.Body, QStringLiteral("Treść\r\nwiadomości"));
    // Finds the entry with the blanks as it lies in the table: the number became a fixed text,
    // while the missing ids and the subject became NULL rather than 0 or an empty text.
    EXPECT_EQ(Book.Count(QStringLiteral("SELECT COUNT(*) FROM windykacja_przypomnienie WHERE numer_dokumentu = '(bez numeru)' AND id_faktura "
                                        "IS NULL AND id_kr_rozrachunek IS NULL AND id_kontrahent IS NULL AND temat IS NULL")),
              1);

    // The failed attempt is left out, so four of the five remain. The bodies are not filled in
    // here; a caller that needs the text has to use History().
    const TPaymentReminderHistory sent = Store.SentHistory();
    EXPECT_EQ(sent.size(), 4);
    for (const TPaymentReminderSent& e : sent) {
        EXPECT_TRUE(e.Success);
        EXPECT_TRUE(e.Body.isEmpty());
    }
}

TEST_F(PaymentReminderRepositoryTest, WritesNeedTheSettlementsEditRight)
{
    const QString refusal = NoPermissionMessage(upEdit);
    // A picture of both tables, the settings row and the number of history rows, taken through
    // plain SQL so that reading it needs no right in the settlements.
    const auto rows = [this] {
        return SettingsRow() + u'#'
               + QString::number(Book.Count(QStringLiteral("SELECT COUNT(*) FROM windykacja_przypomnienie")));
    };
    // Valid settings, so a refusal can come from the missing right and not from the check of the
    // values.
    TPaymentReminderSettings s = DefaultReminderSettings();
    s.Enabled = true;
    ExpectRefusedWithNothingWritten(QStringLiteral("SETTLEMENTS"), "SaveSettings", [&] { Store.SaveSettings(s, QStringLiteral("x")); }, rows,
                                    refusal);
    // The history needs the same right as the settings, so whoever sends reminders must be allowed
    // to edit the settlements or the attempt cannot be recorded.
    ExpectRefusedWithNothingWritten(QStringLiteral("SETTLEMENTS"), "AddSent", [&] { Store.AddSent(Entry(Now())); }, rows, refusal);
}
