// Payment reminder values: the stages typed by the user, the stage of a receivable on a day, the planner
// with the history, the templates and their fields, the texts of amounts, accounts and attachments.

#include "finance/settlements/uPaymentReminder.h"

#include <gtest/gtest.h>

namespace {

// The issue date is 14 days before the due date: one due on 2025-03-10 was issued on 2025-02-24,
// the date expected from the templates. The id matters to the planner, which uses it to match the
// history, so items in one list get different ones.
TPaymentReminderItem PrItem(const char* ANumber, TDateTime ADue, int AInvoiceId = 1)
{
    TPaymentReminderItem i;
    i.InvoiceId = AInvoiceId;
    i.Number = QString::fromUtf8(ANumber);
    i.Counterparty = QStringLiteral("Alfa sp. z o.o.");
    i.TaxId = QStringLiteral("5260250274");
    i.IssueDate = ADue - 14;
    i.DueDate = ADue;
    i.Gross = Currency::FromString(QStringLiteral("1234.5"));
    i.Outstanding = Currency::FromString(QStringLiteral("1000"));
    // Lower case and padded on purpose; texts and history entries must show it as PLN.
    i.CurrencyCode = QStringLiteral(" pln ");
    return i;
}

// The defaults have one stage 3 days before the due date and two after it, at 7 and 14 days, but
// are switched off.
TPaymentReminderSettings PrEnabled()
{
    TPaymentReminderSettings s = DefaultReminderSettings();
    s.Enabled = true;
    return s;
}

// The stage stays at 7 days after the due date whatever number is passed, even a negative one.
// That is enough for testing texts, but it is not what the planner would choose.
TPaymentReminder PrReminder(int ADaysOverdue = 9)
{
    TPaymentReminder r;
    r.Item = PrItem("FV 12/2025", EncodeDate(2025, 3, 10));
    r.Stage = {TPaymentReminderStageKind::rskAfterDue, 7};
    r.ReminderDate = r.Item.DueDate + ADaysOverdue;
    r.DaysOverdue = ADaysOverdue;
    return r;
}

} // namespace

TEST(PaymentReminderTest, StagesTypedByTheUser)
{
    struct Case {
        const char* Text;
        QList<int> Days;
        const char* Error;
    };
    // Eleven different numbers, all within range, so the limit on the number of stages is the one
    // rule they break.
    QStringList eleven;
    for (int i = 1; i <= 11; ++i)
        eleven << QString::number(i);
    // Semicolons, commas and spaces all separate, empty parts are skipped, and the result is
    // sorted, so "14; 7" gives 7 and 14. Text with no number in it is valid and means no stages.
    const QList<Case> cases{
        {"14; 7", {7, 14}, ""},
        {"7, 14", {7, 14}, ""},
        {"7 14", {7, 14}, ""},
        {"7;14;", {7, 14}, ""},
        {"", {}, ""},
        {";;", {}, ""},
        {"7,7", {}, "Etapy po terminie: 7 dni podano dwa razy."},
        {"0", {}, "Etapy po terminie: „0” nie jest liczbą dni od 1 do 365."},
        {"366", {}, "Etapy po terminie: „366” nie jest liczbą dni od 1 do 365."},
        {"7; abc", {}, "Etapy po terminie: „abc” nie jest liczbą dni od 1 do 365."},
        {"1.5", {}, "Etapy po terminie: „1.5” nie jest liczbą dni od 1 do 365."},
    };
    for (const Case& c : cases) {
        // Starts with a value no case expects, so that a result left untouched shows up: a failed
        // parse has to empty the list.
        TPaymentReminderDays days{99};
        QString error;
        const bool ok = TryParseStageDays(QString::fromUtf8(c.Text), days, error);
        EXPECT_EQ(ok, QString::fromUtf8(c.Error).isEmpty()) << c.Text;
        // As vectors: Qt compares two empty lists with a null pointer to memcmp.
        EXPECT_EQ(std::vector<int>(days.begin(), days.end()), std::vector<int>(c.Days.begin(), c.Days.end())) << c.Text;
        EXPECT_EQ(error, QString::fromUtf8(c.Error)) << c.Text;
    }
    TPaymentReminderDays days;
    QString error;
    EXPECT_FALSE(TryParseStageDays(eleven.join(QStringLiteral("; ")), days, error));
    EXPECT_EQ(error, QStringLiteral("Etapy po terminie: najwyżej 10 etapów."));
    EXPECT_TRUE(days.isEmpty());
    EXPECT_EQ(StageDaysText({7, 14}), QStringLiteral("7; 14"));
}

TEST(PaymentReminderTest, SettingsAreCheckedInOrder)
{
    struct Case {
        const char* Name;
        std::function<void(TPaymentReminderSettings&)> Change;
        const char* Error;
    };
    // A value is checked only where it is used: 61 days pass when the reminder before the due date
    // is off, an empty body when there are no stages after it, and no stages at all when reminders
    // are off. Field names ignore case and outer spaces, while {} and braces around a line break
    // count as plain text.
    const QList<Case> cases{
        {"defaults", [](TPaymentReminderSettings&) {}, ""},
        {"61 days", [](TPaymentReminderSettings& s) { s.DaysBeforeDue = 61; }, "Przypomnienie przed terminem: od 0 do 60 dni przed terminem."},
        {"61 days unused", [](TPaymentReminderSettings& s) { s.DaysBeforeDue = 61; s.BeforeDue = false; }, ""},
        {"stage 0", [](TPaymentReminderSettings& s) { s.AfterDueDays = {0}; }, "Etapy po terminie: liczba dni od 1 do 365."},
        {"twice", [](TPaymentReminderSettings& s) { s.AfterDueDays = {7, 7}; }, "Etapy po terminie: 7 dni podano dwa razy."},
        {"nothing on", [](TPaymentReminderSettings& s) { s.BeforeDue = false; s.AfterDueDays = {}; },
         "Włącz przypomnienie przed terminem albo podaj etapy po terminie (np. 7; 14)."},
        {"nothing, off", [](TPaymentReminderSettings& s) { s.Enabled = false; s.BeforeDue = false; s.AfterDueDays = {}; }, ""},
        {"no subject", [](TPaymentReminderSettings& s) { s.SubjectBefore = QStringLiteral("  "); }, "Podaj temat wiadomości przed terminem."},
        {"long subject", [](TPaymentReminderSettings& s) { s.SubjectAfter = QString(301, QLatin1Char('x')); },
         "Temat wiadomości po terminie może mieć najwyżej 300 znaków."},
        {"no body", [](TPaymentReminderSettings& s) { s.BodyAfter.clear(); }, "Podaj treść wiadomości po terminie."},
        {"unknown field", [](TPaymentReminderSettings& s) { s.SubjectBefore = QStringLiteral("Faktura {foo}"); },
         "Nieznane pole {foo} w wiadomości przed terminem - pola do wstawienia są na liście „Pola”."},
        {"after pair unused", [](TPaymentReminderSettings& s) { s.AfterDueDays = {}; s.BodyAfter.clear(); }, ""},
        {"known spellings", [](TPaymentReminderSettings& s) { s.BodyBefore = QStringLiteral("{pozostalo} { Numer } {WALUTA} {} {a\nb}"); }, ""},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case, so that one change does not leak into the next.
        TPaymentReminderSettings s = PrEnabled();
        c.Change(s);
        EXPECT_EQ(SettingsError(s), QString::fromUtf8(c.Error)) << c.Name;
    }
}

TEST(PaymentReminderTest, StageOfAReceivableOnADay)
{
    TPaymentReminderSettings s = PrEnabled(); // 3 days before, 7 and 14 after
    const TDateTime due = EncodeDate(2025, 3, 10);
    struct Case {
        int Day; // of March
        bool Applies;
        TPaymentReminderStageKind Kind;
        int Days;
    };
    // The window before the due date runs from 3 days ahead to the due day itself. After that
    // there is a gap until day 7, and then the highest stage reached applies, so 23 March is still
    // at 7 days and 24 March at 14.
    const QList<Case> cases{
        {6, false, {}, 0},
        {7, true, TPaymentReminderStageKind::rskBeforeDue, 3},
        {10, true, TPaymentReminderStageKind::rskBeforeDue, 3},
        {11, false, {}, 0},
        {16, false, {}, 0},
        {17, true, TPaymentReminderStageKind::rskAfterDue, 7},
        {23, true, TPaymentReminderStageKind::rskAfterDue, 7},
        {24, true, TPaymentReminderStageKind::rskAfterDue, 14},
        {31, true, TPaymentReminderStageKind::rskAfterDue, 14},
    };
    for (const Case& c : cases) {
        TPaymentReminderStage stage;
        // The times of day differ so that only whole dates may count: for 17 March the raw
        // difference is 17.5 - 10.75 = 6.75, which would miss the 7-day stage.
        const bool applies = TryStageFor(s, due + 0.75, EncodeDate(2025, 3, c.Day) + 0.5, stage);
        EXPECT_EQ(applies, c.Applies) << c.Day;
        // When no stage applies, the contents of stage have no meaning and are not looked at.
        if (applies && c.Applies) {
            EXPECT_EQ(stage.Kind, c.Kind) << c.Day;
            EXPECT_EQ(stage.Days, c.Days) << c.Day;
        }
    }
    TPaymentReminderStage stage;
    // A due date of 0 means there is none, and then no stage applies.
    EXPECT_FALSE(TryStageFor(s, 0, due, stage));
    // With 0 days the window shrinks to the due day: the day before gives nothing.
    s.DaysBeforeDue = 0;
    EXPECT_FALSE(TryStageFor(s, due, due - 1, stage));
    ASSERT_TRUE(TryStageFor(s, due, due, stage));
    EXPECT_EQ(StageText(stage), QStringLiteral("w dniu terminu"));
    EXPECT_EQ(StageText({TPaymentReminderStageKind::rskBeforeDue, 3}), QStringLiteral("3 dni przed terminem"));
    EXPECT_EQ(StageText({TPaymentReminderStageKind::rskAfterDue, 1}), QStringLiteral("1 dzień po terminie"));
    EXPECT_EQ(StageKindFromCode(2), TPaymentReminderStageKind::rskAfterDue);
    // A code that is not known falls back to the kind before the due date instead of failing.
    EXPECT_EQ(StageKindFromCode(7), TPaymentReminderStageKind::rskBeforeDue);
    EXPECT_EQ(StageKindToCode(TPaymentReminderStageKind::rskAfterDue), 2);
}

TEST(PaymentReminderTest, PlannerSkipsWhatWasSentAndSortsTheMostOverdueFirst)
{
    const TDateTime due = EncodeDate(2025, 3, 10);
    const TPaymentReminderSettings s = PrEnabled();
    TPaymentReminderItem a = PrItem("FV/1", due);
    // An entry closes a stage for one receivable with one due date. The variants below change a
    // single value of it at a time to show that each counts.
    TPaymentReminderSent sent7;
    sent7.InvoiceId = a.InvoiceId;
    sent7.DueDate = due;
    sent7.Stage = {TPaymentReminderStageKind::rskAfterDue, 7};
    sent7.Success = true;
    // These days still belong to the 7-day stage, which has been sent. The next reminder may come
    // only at 14.
    for (int day = 8; day <= 13; ++day)
        EXPECT_TRUE(TPaymentReminderPlanner::Build({a}, s, due + day, {sent7}).isEmpty()) << day;
    const TPaymentReminders at14 = TPaymentReminderPlanner::Build({a}, s, due + 14, {sent7});
    ASSERT_EQ(at14.size(), 1);
    EXPECT_EQ(at14.first().Stage.Days, 14);

    TPaymentReminderSent failed = sent7;
    failed.Success = false;
    EXPECT_EQ(TPaymentReminderPlanner::Build({a}, s, due + 8, {failed}).size(), 1) << "a failed attempt does not count";
    TPaymentReminderSent moved = sent7;
    // The history belongs to the due date it was sent for, so an entry for another date does not
    // close the stage.
    moved.DueDate = due - 1;
    EXPECT_EQ(TPaymentReminderPlanner::Build({a}, s, due + 8, {moved}).size(), 1) << "a changed due date reminds again";

    TPaymentReminderSettings off = s;
    off.Enabled = false;
    EXPECT_TRUE(TPaymentReminderPlanner::Build({a}, off, due + 8, {}).isEmpty());

    // Nothing outstanding here and no due date in the next item: both have to be left out of the
    // plan.
    TPaymentReminderItem paid = PrItem("FV/2", due, 2);
    paid.Outstanding = Currency();
    TPaymentReminderItem noDue = PrItem("FV/3", 0, 3);
    TPaymentReminderItem b = PrItem("fv/4", due - 5, 4);
    b.Counterparty = QStringLiteral("beta");
    TPaymentReminderItem c = PrItem("FV/5", due - 5, 5);
    c.Counterparty = QStringLiteral("Beta");
    TPaymentReminderItem d = PrItem("FV/6", due - 5, 6);
    d.Counterparty = QStringLiteral("ALFA");
    // The day carries a fraction that must be dropped. The first item is then 9 days overdue and
    // the three others 14. Passing FV/5 ahead of fv/4 shows that the order is sorted, not taken
    // from the input.
    const TPaymentReminders list = TPaymentReminderPlanner::Build({a, paid, noDue, c, b, d}, s, due + 0.9 + 9, {});
    QStringList order;
    for (const TPaymentReminder& r : list)
        order << r.Item.Number;
    // Sorted by days overdue, then counterparty, then number, both texts without regard to case.
    // ALFA comes before beta, and since beta and Beta are equal, fv/4 precedes FV/5.
    EXPECT_EQ(order, (QStringList{"FV/6", "fv/4", "FV/5", "FV/1"}));
    EXPECT_EQ(list.first().DaysOverdue, 14);
    EXPECT_EQ(list.first().ReminderDate, due + 9);

    // Without ids the number and the tax id tell the receivable.
    TPaymentReminderItem plain = PrItem("KS/1", due, 0);
    TPaymentReminderSent e;
    e.DueDate = due;
    // The number is compared trimmed and without regard to case.
    e.Number = QStringLiteral(" ks/1 ");
    e.TaxId = QStringLiteral("5260250274");
    EXPECT_TRUE(SentMatchesItem(e, plain));
    // Once the receivable has a settlement id, the number and tax id no longer suffice: the entry
    // has to carry the same id.
    plain.SettlementId = 8;
    EXPECT_FALSE(SentMatchesItem(e, plain));
    e.SettlementId = 8;
    EXPECT_TRUE(SentMatchesItem(e, plain));
}

TEST(PaymentReminderTest, TemplatesFillTheirFields)
{
    TPaymentReminder r = PrReminder();
    r.BankAccount = FormatBankAccount(QStringLiteral("pl 61-1090-1014-0000-0712-1981-2874"));
    const QString firm = QStringLiteral("Beta SA");
    struct Case {
        const char* Template;
        const char* Filled;
    };
    // Days to the due date stop at 0 when it has passed, hence 9/0. An unknown or unclosed field
    // stays as typed, and of doubled braces only the inner pair is replaced.
    const QList<Case> cases{
        {"{numer}|{data}|{kwota}|{pozostało}|{waluta}|{termin}", "FV 12/2025|2025.02.24|1 234,50|1 000,00|PLN|2025.03.10"},
        {"{pozostalo} { Numer } {WALUTA}", "1 000,00 FV 12/2025 PLN"},
        {"{dni_po_terminie}/{dni_do_terminu} {kontrahent} {firma}", "9/0 Alfa sp. z o.o. Beta SA"},
        {"{rachunek}", "PL61 1090 1014 0000 0712 1981 2874"},
        {"{foo} {numer", "{foo} {numer"},
        {"{{numer}}", "{FV 12/2025}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillTemplate(QString::fromUtf8(c.Template), r, firm, false), QString::fromUtf8(c.Filled)) << c.Template;
    TPaymentReminder noDue = r;
    noDue.Item.DueDate = 0;
    // The last argument decides what happens to a line whose field is empty: with false the line
    // stays with its label, with true, as in the next check, it is dropped. Line breaks of any
    // kind come out as CR LF.
    EXPECT_EQ(FillTemplate(QStringLiteral("a\r\ntermin: {termin}\rb"), noDue, firm, false), QStringLiteral("a\r\ntermin: \r\nb"));
    EXPECT_EQ(FillTemplate(QStringLiteral("a\r\ntermin: {termin}\nb"), noDue, firm, true), QStringLiteral("a\r\nb"));
    // An unknown name is returned as typed, so the space in "bar " stays; braces around a line
    // break are no field.
    EXPECT_EQ(UnknownTemplateFields(QStringLiteral("{foo} { Numer } {x\ny} {bar }")), (QStringList{"foo", "bar "}));

    // Without an account the body loses its account line; the subject keeps what stands before the field.
    TPaymentReminderSettings s = PrEnabled();
    s.AttachInvoicePdf = true;
    // The template has a line break of its own and ends with a field that will be empty. The
    // subject must come out on one line without a trailing space.
    s.SubjectAfter = QStringLiteral("Zaległość {numer}\r\nkonto {rachunek}");
    r.BankAccount.clear();
    ApplyTemplates(r, s, firm);
    EXPECT_EQ(r.Subject, QStringLiteral("Zaległość FV 12/2025 konto"));
    EXPECT_FALSE(r.Body.contains(QStringLiteral("Numer rachunku")));
    // The amount is followed directly by the blank line, so the account line went together with
    // its line break.
    EXPECT_TRUE(r.Body.contains(QStringLiteral("upłynął 2025.03.10 (dni po terminie: 9).\r\nDo zapłaty pozostało: 1 000,00 PLN.\r\n\r\nJeżeli")));
    EXPECT_TRUE(r.Body.endsWith(QStringLiteral("Pozdrawiamy\r\nBeta SA")));
    EXPECT_TRUE(r.AttachInvoicePdf);

    // A line break inside a value (a number from KSeF) leaves the subject on one line.
    for (const char* number : {"FV\n12", "FV\r12", "FV\r\n12"}) {
        TPaymentReminder k = PrReminder();
        k.Item.Number = QString::fromLatin1(number);
        // Without an invoice id there is nothing to print, so the flag stays off although the
        // settings ask for a PDF.
        k.Item.InvoiceId = 0;
        ApplyTemplates(k, s, firm);
        EXPECT_EQ(k.Subject, QStringLiteral("Zaległość FV 12 konto")) << number;
        EXPECT_FALSE(k.AttachInvoicePdf) << "no invoice, no PDF";
    }
}

TEST(PaymentReminderTest, TextsOfAmountsAccountsAttachmentsAndStates)
{
    EXPECT_EQ(ReminderAmountText(Currency::FromString(QStringLiteral("1234.5"))), QStringLiteral("1 234,50"));
    EXPECT_EQ(ReminderAmountText(Currency()), QStringLiteral("0,00"));
    // Rounded to two decimals, with a space between thousands and a comma before the decimals.
    EXPECT_EQ(ReminderAmountText(Currency::FromString(QStringLiteral("1234567.891"))), QStringLiteral("1 234 567,89"));
    EXPECT_EQ(ReminderDateText(EncodeDate(2025, 3, 31)), QStringLiteral("2025.03.31"));
    EXPECT_EQ(ReminderDateText(0), QString());
    // Exactly 26 digits, with or without PL, are grouped as two and then fours. The third account
    // has 25 and the fourth another country's prefix, so both are merely trimmed.
    const QList<std::pair<const char*, const char*>> accounts{
        {"pl 61-1090-1014-0000-0712-1981-2874", "PL61 1090 1014 0000 0712 1981 2874"},
        {"61109010140000071219812874", "61 1090 1014 0000 0712 1981 2874"},
        {" 6110901014000007121981287 ", "6110901014000007121981287"},
        {" DE89 3704 0044 0532 0130 00 ", "DE89 3704 0044 0532 0130 00"},
    };
    for (const auto& [typed, shown] : accounts)
        EXPECT_EQ(FormatBankAccount(QString::fromLatin1(typed)), QString::fromLatin1(shown)) << typed;

    TPaymentReminder r = PrReminder();
    EXPECT_EQ(r.AttachmentName(), QStringLiteral("Faktura_FV-12-2025.pdf"));
    r.Item.Number = QStringLiteral("FV/ś.1\\a");
    // The slash, the dot and the backslash turn into hyphens and the Polish letter into an
    // underscore, so the name holds nothing a file system could read as a path.
    EXPECT_EQ(r.AttachmentName(), QStringLiteral("Faktura_FV-_-1-a.pdf"));
    r.Item.Number = QStringLiteral("  ");
    // A blank number would leave a name without meaning, so the invoice id stands in, here the 1
    // from PrItem.
    EXPECT_EQ(r.AttachmentName(), QStringLiteral("Faktura_1.pdf"));

    // The fields are filled one after another to show which text wins: the result before the
    // problem, the problem before the warning, and the default text when there is none of them.
    TPaymentReminder fresh;
    EXPECT_EQ(fresh.StatusText(), QStringLiteral("do wysłania"));
    fresh.Warning = QStringLiteral("W");
    EXPECT_EQ(fresh.StatusText(), QStringLiteral("W"));
    fresh.Problem = QStringLiteral("P");
    EXPECT_EQ(fresh.StatusText(), QStringLiteral("P"));
    EXPECT_FALSE(fresh.CanSend());
    fresh.ResultText = QStringLiteral("R");
    EXPECT_EQ(fresh.StatusText(), QStringLiteral("R"));
    // The first reminder has no address either and still counts: a Problem keeps a reminder out,
    // not an empty Email. Whoever prepares reminders has to set it.
    EXPECT_EQ(PendingReminderCount({PrReminder(), fresh}), 1);
    // A field added to or taken from this list also moves the first invalid index that the
    // settings dialog is tested with.
    EXPECT_EQ(PaymentReminderFields().size(), 11);
    EXPECT_EQ(PaymentReminderDaysText(0), QStringLiteral("0 dni"));

    // Minus three days overdue means three days before the due date; DaysToDue and DaysAfterDue
    // split that sign into two numbers that do not go below 0.
    TPaymentReminder p = PrReminder(-3);
    p.Email = QStringLiteral("a@x.pl");
    p.Subject = QStringLiteral("Temat");
    p.Body = QStringLiteral("Treść");
    p.AttachInvoicePdf = true;
    p.Warning = QStringLiteral("nadpłata");
    // The attachment and warning lines appear because both are set here; a blank line separates
    // this head from the body.
    EXPECT_EQ(p.PreviewText(), QStringLiteral("Do: a@x.pl\r\nTemat: Temat\r\nZałącznik: Faktura_FV-12-2025.pdf\r\nUwaga: nadpłata\r\n\r\nTreść"));
    EXPECT_EQ(p.DaysToDue(), 3);
    EXPECT_EQ(p.DaysAfterDue(), 0);
    const TPaymentReminderSent e = SentEntryFor(p, EncodeDate(2025, 3, 7) + 0.5, QStringLiteral("jan"));
    EXPECT_EQ(e.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_EQ(e.Address, QStringLiteral("a@x.pl"));
    // A whole day, although noon was passed in.
    EXPECT_EQ(e.ReminderDate, EncodeDate(2025, 3, 7));
    // An entry is a failure until its sender says otherwise, so a forgotten or broken attempt
    // cannot close a stage.
    EXPECT_FALSE(e.Success);
    EXPECT_EQ(e.ResultLabel(), QStringLiteral("błąd"));
}
