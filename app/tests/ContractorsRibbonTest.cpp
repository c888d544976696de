// The contractor register in the running program: the list from the ribbon, its cards and the card reached
// from other windows saved through the hub, and the checks at document save installed by the hub.

#include "AppTestSupport.h"
#include "contractors/documents/uContractorDocumentHooks.h"
#include "contractors/windows/uContractorForm.h"
#include "contractors/windows/ufrmContractors.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// A contractor the card accepts.
TContractor AppContractor(const QString& AShortName, const QString& AStreet)
{
    TContractor c;
    InitContractor(c);
    c.ShortName = AShortName;
    c.Name = AShortName + QStringLiteral(" sp. z o.o.");
    c.TaxId = QStringLiteral("7251801126");
    c.Address.Line1 = AStreet;
    c.Address.Line2 = QStringLiteral("90-001 Łódź");
    return c;
}

// Runs AAction on the contractor card the next call opens modally, then closes the card.
void OnNextCard(std::function<void(TfrmContractor*)> AAction)
{
    QTimer::singleShot(0, [AAction] {
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        if (auto* card = qobject_cast<TfrmContractor*>(QApplication::activeModalWidget())) {
            AAction(card);
            card->reject();
        }
    });
}

} // namespace

TEST_F(AppTest, ContractorsOpenOnceFromTheirItemOnTheRegistersTabAndPassTheWindowChecks)
{
    OpenMain();
    EXPECT_TRUE(GroupCaptions(QStringLiteral("Kartoteki")).contains(QStringLiteral("Kontrahenci")));
    EXPECT_EQ(ItemCaptions(QStringLiteral("Kontrahenci")).count(QStringLiteral("Kontrahenci")), 1);
    ExpectTabFromRibbonPasses<TfrmContractors>(QStringLiteral("CONTRACTORS"), QStringLiteral("CONTRACTORS"));

    Click(QStringLiteral("CONTRACTORS"));
    auto* list = qobject_cast<TfrmContractors*>(TAppMdi::FindWindow(QStringLiteral("CONTRACTORS")));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->AddContractorButton()->isEnabled());
    // The registry check needs the session's registry service and the edit right.
    EXPECT_EQ(list->CheckButton()->isVisible(), Main->Session().OnlineRegistry != nullptr);
    Click(QStringLiteral("CONTRACTORS"));
    EXPECT_EQ(TAppMdi::Keys().count(QStringLiteral("CONTRACTORS")), 1);
}

TEST_F(AppTest, CardOpenedElsewhereReloadsTheOpenListAndTheChecksGoWithTheMainWindow)
{
    TContractorRepository repository(&Session.Database->UniConnection(), Session.Company.Id);
    TContractor c = AppContractor(QStringLiteral("Beta"), QStringLiteral("ul. Długa 5"));
    repository.Save(c, QString());
    OpenMain();
    EXPECT_TRUE(TContractorDocumentHooks::Installed());
    EXPECT_TRUE(InvoiceIssueHook());
    EXPECT_TRUE(PurchaseSavedHook());

    Click(QStringLiteral("CONTRACTORS"));
    auto* list = qobject_cast<TfrmContractors*>(TAppMdi::FindWindow(QStringLiteral("CONTRACTORS")));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Contractors().size(), 1);
    // The card reached from another window saves through the hub; the open list shows the change.
    OnNextCard([](TfrmContractor* ACard) {
        ACard->NameEdit()->setText(QStringLiteral("Beta spółka z o.o."));
        ACard->SaveButton()->click();
    });
    ASSERT_TRUE(OpenContractorPreview(c.Id));
    EXPECT_EQ(list->SelectedContractor().Name, QStringLiteral("Beta spółka z o.o."));

    // The list's own card: saved through the hub too, logged with the login.
    OnNextCard([](TfrmContractor* ACard) {
        ACard->NameEdit()->setText(QStringLiteral("Beta S.A."));
        ACard->SaveButton()->click();
    });
    list->EditButton()->click();
    EXPECT_EQ(list->SelectedContractor().Name, QStringLiteral("Beta S.A."));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Użytkownik Admin zapisał kontrahenta Beta.")));

    Main.reset();
    EXPECT_FALSE(TContractorDocumentHooks::Installed());
    EXPECT_FALSE(InvoiceIssueHook());
    EXPECT_FALSE(PurchaseSavedHook());
}
