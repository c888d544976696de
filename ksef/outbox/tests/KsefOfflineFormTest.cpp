// The offline-mode dialog offscreen: what each reason enables and says, its checks, the out values of its
// class operations, and the keyboard path to its confirming button.

#include "db/uAppDateText.h"
#include "ksef/outbox/uKsefOfflineForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

ARDENO_APP_WINDOW(KsefOfflineIssueForm, [] {
    auto form = std::make_unique<TfrmKsefOffline>(nullptr, false);
    form->Initialize(QStringLiteral("FV/1/04/2026"), Date());
    return AppWindowSample(std::move(form));
});
ARDENO_APP_WINDOW(KsefOfflineEndForm, [] { return AppWindowSample(std::make_unique<TfrmKsefOffline>(nullptr, true)); });

namespace {

void TypeDate(TDateEdit* AEdit, TDateTime ADay)
{
    AEdit->setFocus();
    AEdit->selectAll();
    QTest::keyClicks(AEdit, FormatDateTime(QStringLiteral("dd.mm.yyyy"), ADay));
}

} // namespace

TEST(KsefOfflineForm, EachReasonSetsEditorButtonAndDeadline)
{
    const TDateTime today = Date();
    const TDateTime issued = today - 2;
    TfrmKsefOffline form(nullptr, false);
    form.Initialize(QStringLiteral("FV/7/2026"), issued);
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Faktura FV/7/2026"));
    EXPECT_EQ(form.SelectedReason(), TKsefOfflineReason::korOffline24);
    EXPECT_FALSE(form.EndDateEdit()->isEnabled());
    EXPECT_EQ(form.DeadlineLabel()->text(),
              Format(QStringLiteral("Termin wysyłki do KSeF: %s."), DateToText(KsefOfflineSendDeadline(TKsefOfflineReason::korOffline24, issued, 0))));

    ASSERT_TRUE(form.SelectReason(TKsefOfflineReason::korFailure));
    EXPECT_TRUE(form.EndDateEdit()->isEnabled());
    EXPECT_EQ(form.DeadlineLabel()->text(), QStringLiteral("Termin wysyłki - po ogłoszeniu zakończenia (7 dni roboczych po nim)."));
    TypeDate(form.EndDateEdit(), today - 1);
    EXPECT_EQ(form.SelectedEndDate(), today - 1);
    EXPECT_EQ(form.DeadlineLabel()->text(),
              Format(QStringLiteral("Termin wysyłki do KSeF: %s."),
                     DateToText(KsefOfflineSendDeadline(TKsefOfflineReason::korFailure, issued, today - 1))));
    QString message;
    EXPECT_TRUE(form.Validate(message));

    // A date typed, then offline24 chosen: no end goes out.
    ASSERT_TRUE(form.SelectReason(TKsefOfflineReason::korOffline24));
    EXPECT_EQ(form.SelectedEndDate(), 0);

    ASSERT_TRUE(form.SelectReason(TKsefOfflineReason::korTotalFailure));
    EXPECT_FALSE(form.EndDateEdit()->isEnabled());
    EXPECT_EQ(form.OkButton()->text().remove(u'&'), QStringLiteral("Wystaw poza KSeF"));
    EXPECT_EQ(form.SelectedEndDate(), 0);
    EXPECT_TRUE(form.DeadlineLabel()->text().startsWith(QStringLiteral("Faktura poza KSeF: wydruk bez kodów QR")));

    // An end dialog offers only the outages that end.
    TfrmKsefOffline end(nullptr, true);
    EXPECT_FALSE(end.SelectReason(TKsefOfflineReason::korOffline24));
    EXPECT_EQ(end.SelectedEndDate(), today) << "confirming at once records today";
    EXPECT_EQ(end.OkButton()->text().remove(u'&'), QStringLiteral("Zapisz koniec"));
}

TEST(KsefOfflineForm, ChecksRefuseWithTheirMessages)
{
    const TDateTime today = Date();
    struct Case {
        const char* Name;
        bool EndMode;
        TKsefOfflineReason Reason;
        TDateTime End; // -1: cleared
        QString Message;
    };
    const Case cases[] = {
        {"unavailability without end", false, TKsefOfflineReason::korUnavailability, -1, QString()},
        {"end tomorrow", false, TKsefOfflineReason::korUnavailability, today + 1,
         QStringLiteral("Dzień zakończenia nie może być w przyszłości - wpisz go po ogłoszeniu przez MF.")},
        {"ended before the issue", false, TKsefOfflineReason::korFailure, today - 5,
         Format(QStringLiteral("Faktura wystawiona %s - po zakończeniu awaria KSeF. Wybierz offline24."), DateToText(today - 2))},
        {"end mode without day", true, TKsefOfflineReason::korFailure, -1, QStringLiteral("Podaj dzień zakończenia niedostępności / awarii KSeF.")},
    };
    for (const Case& c : cases) {
        TfrmKsefOffline form(nullptr, c.EndMode);
        if (!c.EndMode)
            form.Initialize(QStringLiteral("FV/1"), today - 2);
        form.SelectReason(c.Reason);
        if (c.End < 0)
            form.EndDateEdit()->SetDate(QDate());
        else
            form.EndDateEdit()->SetDate(ToQDate(c.End));
        QString message;
        EXPECT_EQ(form.Validate(message), c.Message.isEmpty()) << c.Name;
        EXPECT_EQ(message, c.Message) << c.Name;
    }
    // The confirming button keeps the window open and says why.
    TfrmKsefOffline form(nullptr, true);
    form.EndDateEdit()->SetDate(QDate());
    form.OkButton()->click();
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj dzień zakończenia niedostępności / awarii KSeF."));
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST(KsefOfflineForm, ClassOperationsAnswerByKeyboardAndCancel)
{
    const TDateTime today = Date();
    // Cancelled: the out values are filled all the same.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TfrmKsefOffline*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->SelectReason(TKsefOfflineReason::korUnavailability);
        form->EndDateEdit()->SetDate(ToQDate(Date() - 1));
        form->reject();
    });
    TKsefOfflineReason reason = TKsefOfflineReason::korOffline24;
    TDateTime end = -7;
    EXPECT_FALSE(TfrmKsefOffline::ChooseIssue(QStringLiteral("FV/2"), today - 2, reason, end));
    EXPECT_EQ(reason, TKsefOfflineReason::korUnavailability);
    EXPECT_EQ(end, today - 1);

    // Typed through: reason list, date editor, Enter.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TfrmKsefOffline*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        QApplication::setActiveWindow(form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        form->ReasonCombo()->setFocus();
        QTest::keyClick(form->ReasonCombo(), Qt::Key_Down);
        QTest::keyClick(form->ReasonCombo(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == form->EndDateEdit() || form->EndDateEdit()->isAncestorOf(focused))
            << (focused ? focused->metaObject()->className() : "none");
        if (focused) {
            form->EndDateEdit()->selectAll();
            QTest::keyClicks(focused, FormatDateTime(QStringLiteral("dd.mm.yyyy"), Date()));
            QTest::keyClick(focused, Qt::Key_Return);
        }
        if (QApplication::activeModalWidget() == form)
            form->reject(); // Enter did not confirm: the test fails below
    });
    EXPECT_TRUE(TfrmKsefOffline::ChooseIssue(QStringLiteral("FV/3"), today, reason, end));
    EXPECT_EQ(reason, TKsefOfflineReason::korFailure);
    EXPECT_EQ(end, today);

    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TfrmKsefOffline*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->OkButton()->click();
    });
    EXPECT_TRUE(TfrmKsefOffline::ChooseEnd(reason, end));
    EXPECT_EQ(reason, TKsefOfflineReason::korUnavailability);
    EXPECT_EQ(end, today);
}
