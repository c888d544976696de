// The contractor card as the documents hub opens it from document windows, and the shortcuts that let
// document windows add or open contractors.

#include "AppTestSupport.h"
#include "contractors/register/uContractorRepository.h"
#include "contractors/windows/uContractorForm.h"
#include "contractors/windows/uContractorLinks.h"
#include "contractors/windows/ufrmContractors.h"

namespace {

// Checks the documents hub as the source of contractor cards for other windows.
// ContractorCreator() and ContractorPreviewOpener() return callables that are empty when the
// user's rights or the session do not allow them; SetSession() brings them up to date. The cards
// they open are modal, so a test queues a timer before the call to find the card and close it, or
// the call would not return. HubContractor() only fills a contractor in memory; it gets its id
// when the repository or a card saves it.
TContractor HubContractor(const QString& AShortName, const QString& ANip,
                          TContractorRelation ARelation = TContractorRelation::crNone)
{
    TContractor c;
    InitContractor(c);
    c.ShortName = AShortName;
    c.Name = AShortName + QStringLiteral(" sp. z o.o.");
    c.TaxId = ANip;
    c.Relation = ARelation;
    c.Address.CountryCode = QStringLiteral("PL");
    c.Address.Line1 = QStringLiteral("ul. Polna 1");
    c.Address.Line2 = QStringLiteral("00-001 Warszawa");
    return c;
}

} // namespace

TEST_F(AppTest, ShortcutsFollowTheUsersContractorRights)
{
    OpenMain();
    EXPECT_TRUE(ContractorCreator());
    EXPECT_TRUE(ContractorPreviewOpener());

    TVerbilSession session = Session;
    // With the right to view alone the creator goes and the preview stays: opening a card needs
    // less than adding a contractor.
    session.User = Clerk({{QStringLiteral("CONTRACTORS"), TUserPermissions{upView}}});
    Main->Documents()->SetSession(session);
    EXPECT_FALSE(ContractorCreator());
    EXPECT_TRUE(ContractorPreviewOpener());

    TVerbilSession empty;
    ClearSession(empty);
    Main->Documents()->SetSession(empty);
    EXPECT_FALSE(ContractorCreator());
    EXPECT_FALSE(ContractorPreviewOpener());
    Main.reset(); // the hub goes and takes its shortcuts with it
    EXPECT_FALSE(ContractorCreator());
}

TEST_F(AppTest, TheCardOffersOtherActiveContractorsAndParentsWithoutARelation)
{
    OpenMain();
    TVerbilDocuments& hub = *Main->Documents();
    TContractorRepository* repository = hub.ContractorRepository();
    TContractor alfa = HubContractor(QStringLiteral("Alfa"), QStringLiteral("1234563218"));
    TContractor recipient = HubContractor(QStringLiteral("Odbiorca"), QStringLiteral("5260250274"), TContractorRelation::crRecipient);
    TContractor edited = HubContractor(QStringLiteral("Gamma"), QStringLiteral("5261040828"));
    // Alfa is saved first, so the parent made from it on the next line refers to a stored
    // contractor.
    repository->Save(alfa, QString());
    recipient.Parent = ContractorToParent(alfa);
    // The loop goes over pointers so that Save works on the originals; edited.Id is needed below,
    // and a copy would leave it unset.
    for (TContractor* c : {&recipient, &edited}) repository->Save(*c, QString());

    TfrmContractor form;
    ConfigureContractorForm(hub, &form, edited.Id, false);
    // Of the three saved contractors only Alfa qualifies: "Odbiorca" has the recipient relation,
    // and "Gamma" is the contractor being edited, which cannot be its own parent.
    QStringList parents;
    for (const TContractorParent& p : form.ParentItems()) parents << p.ShortName;
    EXPECT_TRUE(parents.contains(QStringLiteral("Alfa")));
    EXPECT_FALSE(parents.contains(QStringLiteral("Odbiorca")));
    EXPECT_FALSE(parents.contains(QStringLiteral("Gamma")));
    // Without the right to edit the card refuses to save.
    QString message;
    // Starts as true, so the false expected below must have been written by the save handler.
    bool saved = true;
    form.OnSave()(nullptr, edited, message, saved);
    EXPECT_FALSE(saved);
    EXPECT_EQ(message, QStringLiteral("Tylko podgląd - brak uprawnień do zmian kontrahentów."));

    // Configuring the same form again with the right to edit replaces the handler that refused.
    ConfigureContractorForm(hub, &form, edited.Id, true);
    // Only the full name changes. The log line checked below uses the short name, so it still says
    // "Gamma".
    edited.Name = QStringLiteral("Gamma Nowa sp. z o.o.");
    form.OnSave()(nullptr, edited, message, saved);
    EXPECT_TRUE(saved) << message.toStdString();
    EXPECT_EQ(message, QStringLiteral("Zapisano kontrahenta w bazie danych."));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Użytkownik Admin zapisał kontrahenta Gamma.")));
}

TEST_F(AppTest, ADocumentsPartyBecomesAContractorWithTheAccountsTheRepositoryTakes)
{
    OpenMain();
    TContractor party = HubContractor(QStringLiteral("Delta"), QStringLiteral("1234563218"));
    TContractorBankAccount good;
    good.AccountNumber = QStringLiteral("61109010140000071219812874");
    good.Currency = QStringLiteral("PLN");
    // A copy of the good account that differs only in its number, so the number alone explains why
    // it is refused.
    TContractorBankAccount bad = good;
    bad.AccountNumber = QStringLiteral("12345");
    party.BankAccounts = {good, bad};
    // Queued before the creator is called: the timer fires inside the card's own event loop, waits
    // up to 3 seconds for the card, then saves and accepts it.
    QTimer::singleShot(0, [] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmContractor*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        if (auto* card = qobject_cast<TfrmContractor*>(QApplication::activeModalWidget())) {
            EXPECT_TRUE(card->Save());
            card->accept();
        }
    });
    ASSERT_TRUE(ContractorCreator());
    // The creator writes its result back into party: the new id, and the accounts that were really
    // stored, so one of the two is left.
    EXPECT_TRUE(ContractorCreator()(party));
    EXPECT_GT(party.Id, 0);
    ASSERT_EQ(party.BankAccounts.size(), 1);
    EXPECT_EQ(party.BankAccounts[0].AccountNumber, good.AccountNumber);
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Użytkownik Admin dodał 1 rachunków kontrahenta Delta (z faktury).")));
    // The refused account is only logged; the contractor and the good account stay saved.
    EXPECT_TRUE(log.contains(QStringLiteral("Rachunek kontrahenta Delta nie został dodany: ")));
    // Opened again through the other shortcut.
    QTimer::singleShot(0, [] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmContractor*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        if (auto* card = qobject_cast<TfrmContractor*>(QApplication::activeModalWidget())) card->reject();
    });
    EXPECT_TRUE(ContractorPreviewOpener()(party.Id));
    // No contractor has this id, so the opener returns false without showing a card, and no timer
    // is needed to close one.
    EXPECT_FALSE(ContractorPreviewOpener()(party.Id + 1000));
}

TEST_F(AppTest, ContractorsOpenFromTheRibbonOnceAndPassTheWindowChecks)
{
    OpenMain();
    EXPECT_EQ(ItemCaptions(QStringLiteral("Kontrahenci")), (QStringList{QStringLiteral("Kontrahenci"), QStringLiteral("Biała lista")}));
    ExpectTabFromRibbonPasses<TfrmContractors>(QStringLiteral("CONTRACTORS"), QStringLiteral("CONTRACTORS"));
    TVerbilSession none;
    ClearSession(none);
    // The ribbon is left out here: the hub is given a cleared session and asked directly, and it
    // answers with a message under the window's title.
    Main->Documents()->SetSession(none);
    Main->Documents()->ShowContractors();
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0].Message, QStringLiteral("Brak połączenia z bazą danych programu."));
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("Kontrahenci"));
}
