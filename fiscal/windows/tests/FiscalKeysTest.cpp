// The fiscal window by keys alone: a register card added, a daily report typed with the tax proposed from the
// gross, a receipt of that report, then both deleted through their questions.
#include "fiscal/windows/uFiscalDeviceForm.h"
#include "fiscal/windows/uFiscalForm.h"
#include "fiscal/windows/uFiscalReceiptForm.h"
#include "fiscal/windows/uFiscalReportForm.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/uAppDialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Decodes UTF-8 bytes, so captions with Polish letters match those on the window; the plain ASCII
// captions use QStringLiteral instead.
QString FkU(const char* AText)
{
    return QString::fromUtf8(AText);
}

TEST(FiscalKeysTest, ACardAReportAndAReceiptAreTypedAndDeletedByKeysOnly)
{
    TTestDatabase db;
    const int companyId = db.AddCompany();
    TCompany company;
    TCompanyRepository(&db.Connection()).FindById(companyId, company);
    TSessionUserScope admin{std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true)};
    TFiscalRepository repo(&db.Connection(), companyId);
    repo.CreateSchema();

    TfrmFiscal form;
    // Set before Initialize so that dates the window derives from today do not depend on the day
    // the test is run.
    form.SetToday(EncodeDate(2025, 3, 20));
    form.Initialize(&repo, company, QStringLiteral("ewa"), true);
    form.show();
    // Checked together with a list count after each save or deletion: the count shows that the
    // record is in or out, and this shows that the dialog has given the keys back to the list.
    const auto listActive = [&form] { return WindowHasKeys(&form); };
    TKeyScript script;
    // Then only queues a name, a condition and an action; nothing is typed until Run below. A step
    // may open a modal dialog, and the step after it waits for that dialog and works inside it.
    script.Then("the list", listActive, [&] {
        AltFor(&form, QStringLiteral("Kasy fiskalne"));
        AltFor(&form, FkU("Dodaj kasę"));
    });
    // The keys go straight to the number box, which the card names as its initial focus. The
    // letters are typed small on purpose: the check at the end expects them stored as capitals.
    script.Then("the card", [] { return Modal<TfrmFiscalDevice>() != nullptr; }, [] {
        TypeText(QStringLiteral("abc12345678"));
        // The box before the notes.
        AltFor(Modal<TfrmFiscalDevice>(), QStringLiteral("Uwagi:"));
        PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        // Selects the 0 already in the box, so that 10 replaces it instead of being typed beside
        // it.
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(QStringLiteral("10"));
        PressKey(Qt::Key_Return);
    });
    script.Then("the card saved", [&] { return listActive() && form.Devices().size() == 1; }, [&] {
        AltFor(&form, QStringLiteral("Raporty dobowe"));
        AltFor(&form, QStringLiteral("Dodaj raport"));
    });
    script.Then("the report", [] { return Modal<TfrmFiscalReport>() != nullptr; }, [] {
        TfrmFiscalReport* report = Modal<TfrmFiscalReport>();
        // The card says that report 10 was the last one before the program, so the first one here
        // is proposed as 10 + 1 = 11.
        EXPECT_EQ(report->SuggestedNo(), 11);
        // Tab leaves the letter's box for the next one, which takes the gross. 123 at 23% holds
        // exactly 23 of tax, so no rounding is involved.
        AltFor(report, QStringLiteral("Stawka 23% - litera PTU:"));
        PressKey(Qt::Key_Tab);
        TypeText(QStringLiteral("123"));
        PressKey(Qt::Key_Return);
    });
    script.Then("the report saved", [&] { return listActive() && form.Reports().size() == 1; }, [&] {
        AltFor(&form, QStringLiteral("Paragony"));
        AltFor(&form, QStringLiteral("Dodaj paragon"));
    });
    script.Then("the receipt", [] { return Modal<TfrmFiscalReceipt>() != nullptr; }, [] {
        TfrmFiscalReceipt* receipt = Modal<TfrmFiscalReceipt>();
        TypeText(QStringLiteral("P/1"));
        AltFor(receipt, FkU("Kwota brutto (zł):"));
        TypeText(QStringLiteral("12,30"));
        AltFor(receipt, QStringLiteral("Raport dobowy:"));
        PressKey(Qt::Key_Down);
        AltFor(receipt, QStringLiteral("Zapisz"));
    });
    script.Then("the receipt saved", [&] { return listActive() && form.Receipts().size() == 1; }, [&] {
        // Proves that one press of Down in the report box picked the only report there is.
        EXPECT_EQ(form.Receipts().at(0).ReportId, form.Reports().at(0).Id);
        AltFor(&form, FkU("Usuń"));
    });
    script.Then("the receipt's question", [] { return Modal<TfrmAppDialog>() != nullptr; },
                [] { AltFor(Modal<TfrmAppDialog>(), FkU("Usuń")); });
    script.Then("the receipt deleted", [&] { return listActive() && form.Receipts().isEmpty(); }, [&] {
        AltFor(&form, QStringLiteral("Raporty dobowe"));
        AltFor(&form, FkU("Usuń"));
    });
    script.Then("the report's question", [] { return Modal<TfrmAppDialog>() != nullptr; },
                [] { AltFor(Modal<TfrmAppDialog>(), FkU("Usuń")); });
    script.Then("the report deleted", [&] { return listActive() && form.Reports().isEmpty(); }, [] {});
    // An empty result means that the script went through to its last step.
    EXPECT_EQ(script.Run(8000), QString());

    // Read from the repository and not from the form, to check what was really stored.
    const TFiscalDevices devices = repo.GetDevices();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices.at(0).DeviceNo, QStringLiteral("ABC12345678"));
    EXPECT_EQ(devices.at(0).LastReportBefore, 10);
    EXPECT_TRUE(repo.GetReportList(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)).isEmpty());
    EXPECT_EQ(form.StatusText(), FkU("Usunięto raport dobowy nr 11 (paragony zostały, bez raportu)."));
}

} // namespace
