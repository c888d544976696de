// The status-bar reminder of offline invoices past their KSeF send deadline, over the outbox of a test book.

#include "ksef/inbox/uKsefReminderPanel.h"
#include "ksef/outbox/tests/KsefOutboxTestSupport.h"
#include "platform/rtl/Format.h"

#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class KsefReminderPanelTest : public KsefOutboxFixture {
protected:
    const TDateTime Today = EncodeDate(2026, 4, 10);
    QStatusBar Bar;
    int Opened = 0;
    std::unique_ptr<TKsefReminderPanel> Make()
    {
        return std::make_unique<TKsefReminderPanel>(
            nullptr, &Bar, [this] { return Outbox.Reminders(QStringLiteral("TEST"), Today, 0); }, [this] { ++Opened; });
    }
    void Offline(int AId, TDateTime ADeadline)
    {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, plik_xml, skrot_pliku, tryb_offline, "
                                               "termin_wysylki, przyczyna_offline) VALUES (%1, 'TEST', 1, '<F/>', 'h', 1, '%2', 1)")
                                    .arg(AId)
                                    .arg(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), ADeadline)));
    }
};

} // namespace

TEST_F(KsefReminderPanelTest, ShownOnlyWhileAnOfflineInvoiceIsPastItsDeadlineAndOpensTheList)
{
    // Waiting invoices that are not overdue (one due today, one never sent) leave the panel hidden.
    Offline(IssuedInvoice(EncodeDate(2026, 4, 9)), Today);
    IssuedInvoice(EncodeDate(2026, 4, 8));
    auto panel = Make();
    panel->Refresh();
    ASSERT_NE(panel->Panel(), nullptr);
    EXPECT_FALSE(panel->Panel()->isVisibleTo(&Bar));
    EXPECT_TRUE(panel->Panel()->text().isEmpty());
    EXPECT_TRUE(panel->Timer()->isActive());

    // One past its deadline: the reminder's line, the invoice named in the hint, a click opens the list.
    const int late = IssuedInvoice(EncodeDate(2026, 3, 30));
    Offline(late, EncodeDate(2026, 4, 6));
    panel->Refresh();
    EXPECT_TRUE(panel->Panel()->isVisibleTo(&Bar));
    EXPECT_EQ(panel->Panel()->text(), QStringLiteral("KSeF: 1 po terminie, 1 do wysłania dziś"));
    const QString number = Invoices.Load(late).Number;
    EXPECT_TRUE(panel->Panel()->toolTip().contains(Format(QStringLiteral("offline - termin wysyłki minął: 1 - %s (termin 06.04.2026)"), number)))
        << panel->Panel()->toolTip().toStdString();
    panel->Panel()->click();
    EXPECT_EQ(Opened, 1);

    // Sent at last: the next reading hides the panel again.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_ksef SET stan = 3, numer_ksef = 'K-1' WHERE id_faktura = %1").arg(late));
    panel->Refresh();
    EXPECT_FALSE(panel->Panel()->isVisibleTo(&Bar));
}

TEST_F(KsefReminderPanelTest, AFailedReadingHidesThePanel)
{
    const int late = IssuedInvoice(EncodeDate(2026, 3, 30));
    Offline(late, EncodeDate(2026, 4, 6));
    bool fail = false;
    TKsefReminderPanel panel(nullptr, &Bar,
                             [&]() -> TKsefReminders {
                                 if (fail)
                                     throw Exception(QStringLiteral("baza niedostępna"));
                                 return Outbox.Reminders(QStringLiteral("TEST"), Today, 0);
                             },
                             nullptr);
    panel.Refresh();
    EXPECT_TRUE(panel.Panel()->isVisibleTo(&Bar));
    fail = true;
    panel.Refresh();
    EXPECT_FALSE(panel.Panel()->isVisibleTo(&Bar));
}
