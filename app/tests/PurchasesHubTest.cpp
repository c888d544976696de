// The purchase list through the documents hub: opened as a tab, a document opened with Enter, typed into by
// keyboard and saved, and the list reloaded on it.

#include "app/tests/AppTestSupport.h"

#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchaseForm.h"
#include "purchases/windows/uPurchasesForm.h"
#include "ui/testing/uModalSafetyNet.h"

#include <QLineEdit>

// Stores one purchase, opens the list as a tab and sends Enter to its table. That key opens a
// modal document window and doesn't return until it closes, so the typing is queued beforehand and
// runs inside the window's own event loop. The stored number, the selected row and the status text
// are checked afterwards.
TEST_F(AppTest, PurchasesOpenFromTheHubAndADocumentIsTypedThroughAndSaved)
{
    OpenMain();
    TPurchaseRepository repository(&Session.Database->UniConnection(), Session.Company.Id);
    repository.CreateSchema();
    TPurchaseInvoice p = NewPurchaseInvoice(Session.Company.Id, EncodeDate(2026, 3, 2));
    p.State = TPurchaseState::pstToCheck;
    p.Number = QStringLiteral("FV/1");
    p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
    p.SupplierCountry = QStringLiteral("PL");
    p.SupplierTaxId = QStringLiteral("7251801126");
    p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Currency::FromInt(100), Currency::FromInt(23), false)};
    repository.Save(p, QStringLiteral("Admin"));

    Main->Documents()->ShowPurchases();
    auto* list = qobject_cast<TfrmPurchases*>(TAppMdi::FindWindow(QStringLiteral("PURCHASES")));
    ASSERT_TRUE(list);
    EXPECT_TRUE(TAppMdi::IsTab(list));
    ASSERT_EQ(list->Items().size(), 1);

    bool typed = false;
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmPurchase*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        auto* window = qobject_cast<TfrmPurchase*>(QApplication::activeModalWidget());
        if (!window)
            return;
        window->NumberEdit()->setFocus();
        // Puts the cursor at the end with nothing selected, so the typed "/K" extends "FV/1" to
        // "FV/1/K" instead of replacing it.
        window->NumberEdit()->end(false);
        QTest::keyClicks(window->NumberEdit(), QStringLiteral("/K"));
        typed = true;
        QTest::keyClick(window->NumberEdit(), Qt::Key_Return);
    });
    // Set up before Enter is sent, so a window left open can't block the test forever.
    const auto net = CloseModalsAfter(8000);
    list->View()->Table()->setFocus();
    QTest::keyClick(list->View()->Table(), Qt::Key_Return);
    // Stays false when no document window appeared within 3 seconds.
    EXPECT_TRUE(typed);
    EXPECT_EQ(repository.Load(p.Id).Number, QStringLiteral("FV/1/K"));
    // Guards the index used on the next line.
    ASSERT_GE(list->SelectedIndex(), 0);
    EXPECT_EQ(list->Items()[list->SelectedIndex()].Id, p.Id);
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano fakturę zakupu FV/1/K."));
}
