// The reminder settings dialog offscreen: the stages checked before saving, the PDF option without a PDF
// writer, the field inserted into the body of the active tab, the default texts back.

#include "PaymentReminderBook.h"

#include "finance/settlements/uPaymentReminderSettingsForm.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class PaymentReminderSettingsFormTest : public ::testing::Test {
protected:
    TReminderBook Book;
    // Keeps a pointer to the connection inside Book, which therefore has to be declared before it
    // and outlive it.
    TPaymentReminderRepository Store{&Book.Db.Connection(), Book.CompanyId};
};

} // namespace

TEST_F(PaymentReminderSettingsFormTest, RepeatedStagesKeepTheDialogOpen)
{
    TfrmPaymentReminderSettings form;
    // The last argument says whether the program can write invoice PDFs. Nothing is saved yet, so
    // the fields show the defaults.
    form.Initialize(&Store, QStringLiteral("jan"), true);
    EXPECT_EQ(form.AfterDueEdit()->text(), QStringLiteral("7; 14"));
    EXPECT_TRUE(form.AttachPdfCheck()->isEnabled());
    form.EnabledCheck()->setChecked(true);
    form.AfterDueEdit()->setText(QStringLiteral("7; 7"));
    form.SaveButton()->click();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Etapy po terminie: 7 dni podano dwa razy."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The stages are checked before anything is written: a refused save leaves the repository as
    // it was.
    EXPECT_FALSE(Store.HasSettings());

    form.BeforeDueCheck()->setChecked(false);
    EXPECT_FALSE(form.DaysBeforeEdit()->isEnabled());
    // A comma separates stages as well as the semicolon the field itself shows.
    form.AfterDueEdit()->setText(QStringLiteral("14, 30"));
    // The blank lines and spaces at the end are cut off on saving.
    form.BodyAfterMemo()->setPlainText(QStringLiteral("Zapłać {numer}\n\n  "));
    form.AttachPdfCheck()->setChecked(true);
    // The same dialog saves after the correction; the earlier error does not stick.
    form.SaveButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted) << form.StatusText().toStdString();
    const TPaymentReminderSettings saved = Store.LoadSettings();
    EXPECT_TRUE(saved.Enabled);
    EXPECT_FALSE(saved.BeforeDue);
    EXPECT_EQ(saved.AfterDueDays, (TPaymentReminderDays{14, 30}));
    EXPECT_EQ(saved.BodyAfter, QStringLiteral("Zapłać {numer}"));
    EXPECT_TRUE(saved.AttachInvoicePdf);
}

TEST_F(PaymentReminderSettingsFormTest, WithoutAPdfWriterThePdfOptionIsOff)
{
    TPaymentReminderSettings s = DefaultReminderSettings();
    s.AttachInvoicePdf = true;
    Store.CreateSchema();
    Store.SaveSettings(s, QStringLiteral("jan"));
    TfrmPaymentReminderSettings form;
    // The stored option is on, but without a writer the box shows it off, and saving then stores
    // what the box shows.
    form.Initialize(&Store, QStringLiteral("jan"), false);
    EXPECT_FALSE(form.AttachPdfCheck()->isChecked());
    EXPECT_FALSE(form.AttachPdfCheck()->isEnabled());
    EXPECT_EQ(form.StatusText(), QStringLiteral("PDF faktury w załączniku - niedostępny w tym programie (brak wydruku faktur)."));
    EXPECT_FALSE(form.StatusIsError());
    ASSERT_TRUE(form.Save());
    EXPECT_FALSE(Store.LoadSettings().AttachInvoicePdf);
    // A missing repository is refused at once by an exception, not by a message in the dialog.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { form.Initialize(nullptr, QString(), false); }),
              QStringLiteral("Ustawienia przypomnień wymagają repozytorium."));
}

TEST_F(PaymentReminderSettingsFormTest, InsertFieldGoesIntoTheBodyOfTheActiveTab)
{
    TfrmPaymentReminderSettings form;
    form.Initialize(&Store, QStringLiteral("jan"), true);
    // The window has to be shown for the focus set below to take effect.
    form.show();
    form.BodyAfterMemo()->setPlainText(QStringLiteral("Faktura  zaległa"));
    QTextCursor c = form.BodyAfterMemo()->textCursor();
    // Position 8 lies between the two spaces, after the seven letters of "Faktura" and one space,
    // so the inserted field ends up with a space on each side.
    c.setPosition(8);
    form.BodyAfterMemo()->setTextCursor(c);
    form.Tabs()->setCurrentIndex(1);
    // The focus is put on the subject on purpose: the field must still go into the body, and the
    // subject stays at its default.
    form.SubjectAfterEdit()->setFocus();
    form.FieldsView()->FocusRecord(0);
    form.InsertFieldButton()->click();
    EXPECT_EQ(form.BodyAfterMemo()->toPlainText(), QStringLiteral("Faktura {numer} zaległa"));
    EXPECT_EQ(form.SubjectAfterEdit()->text(), DefaultReminderSubject(TPaymentReminderStageKind::rskAfterDue));
    // The eleven fields have the indexes 0 to 10, so 11 is the first one out of range.
    EXPECT_FALSE(form.InsertField(11));
    form.RestoreDefaultTexts();
    // The default text has CR LF line breaks while the editor returns plain line feeds, so they
    // are made equal before comparing.
    EXPECT_EQ(form.BodyAfterMemo()->toPlainText(), DefaultReminderBody(TPaymentReminderStageKind::rskAfterDue).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Przywrócono domyślne tematy i treści - zapisz, aby je zachować."));
    form.close();
}

ARDENO_APP_WINDOW(PaymentReminderSettings, [] {
    auto book = std::make_shared<TReminderBook>();
    auto store = std::make_shared<TPaymentReminderRepository>(&book->Db.Connection(), book->CompanyId);
    auto form = std::make_unique<TfrmPaymentReminderSettings>();
    form->Initialize(store.get(), QStringLiteral("jan"), false);
    // The form uses the store, and the store uses the connection in the book, so both travel with
    // the sample. A pair destroys its second member first, which lets the store go before the
    // book.
    auto context = std::make_shared<std::pair<std::shared_ptr<TReminderBook>, std::shared_ptr<TPaymentReminderRepository>>>(book, store);
    return AppWindowSample(std::move(form), context);
});
