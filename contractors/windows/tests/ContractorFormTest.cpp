/*
 * Drives the contractor card through its real widgets and checks three things after each step:
 * what the card shows, what record it holds and what reached the database. A test opens a card
 * over the fixture's repository, types or clicks, then reads the status line, Contractor() and SQL
 * counts. Questions to the user are answered from Answer and collected in Asked, so Answer has to
 * be set before the click that asks. Editors and registry look-ups are replaced by lambdas placed
 * in the card's hooks. The price-list provider, the preview opener and the invoice XML function
 * are reached without a card, so the tests that set them also clear them.
 */
#include "contractors/windows/tests/ContractorWindowsTestSupport.h"
#include "contractors/windows/uContractorForm.h"
#include "platform/rtl/Format.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

namespace {

// Adds three helpers to the window fixture: OpenCard builds and shows a card, FillNew types enough
// for a valid new contractor, and Handler makes a registry answer. Database access, Type, Leave,
// Stored, Asked and Answer come from the base class.
class ContractorFormTest : public ContractorWindowsTest {
protected:
    // A new card on the company register, shown as the user sees it.
    std::unique_ptr<TfrmContractor> OpenCard(const TContractor& AContractor = TContractor(), bool AWithRepository = true)
    {
        auto form = std::make_unique<TfrmContractor>();
        // Without a repository the card runs with no database; the tests of the stamped record and
        // of the refusing host depend on that.
        if (AWithRepository)
            form->SetRepository(Repo.get());
        TContractor c = AContractor;
        // Only a blank record, with no short name and no Id, gets the defaults of a new
        // contractor. A stored one is loaded exactly as passed, including fields the test changed
        // in memory after storing it.
        if (c.ShortName.isEmpty() && c.Id == 0)
            InitContractor(c);
        form->LoadContractor(c);
        // Needed by the visibility checks: a Qt child widget reports isVisible() only while its
        // window is shown too.
        form->show();
        return form;
    }
    // Fills both names, the number and the address through the edits, so the card's change
    // handling runs as it does for a user. The full name is built from the short one: "ABC" gives
    // "ABC sp. z o.o.". ANip may be deliberately wrong, as in the validation test.
    static void FillNew(TfrmContractor* AForm, const QString& AShortName, const QString& ANip)
    {
        Type(AForm->ShortNameEdit(), AShortName);
        Type(AForm->NameEdit(), AShortName + QStringLiteral(" sp. z o.o."));
        Type(AForm->TaxIdEdit(), ANip);
        Type(AForm->AddressLine1Edit(), QStringLiteral("ul. Polna 1"));
        Type(AForm->AddressLine2Edit(), QStringLiteral("00-001 Warszawa"));
    }
    // A registry handler that counts its calls and answers with AMessage.
    TContractorActionEvent Handler(int& ACalls, const QString& AName = QString(), const QString& AMessage = QStringLiteral("Pobrano."),
                                   TStatusKind AKind = TStatusKind::skSuccess)
    {
        // The counter is captured by reference and must outlive the card's use of the handler. The
        // texts are captured by value, since the default arguments are temporaries that are gone
        // once Handler returns.
        return [&ACalls, AName, AMessage, AKind](QObject*, TContractor& AContractor, QString& AText, TStatusKind& AResult) {
            ++ACalls;
            // An empty AName leaves the record's name alone, for tests that look only at the
            // message and its kind.
            if (!AName.isEmpty())
                AContractor.Name = AName;
            AText = AMessage;
            AResult = AKind;
        };
    }
};

TEST_F(ContractorFormTest, NumberWithAForeignEuPrefixTurnsANipCardIntoAnEuVatCard)
{
    auto form = OpenCard();
    Type(form->TaxIdEdit(), QStringLiteral("IE6388047V"));

    // The combo is compared by the enum's number, so its rows must stay in the order of
    // TTaxIdType.
    EXPECT_EQ(form->TaxIdTypeCombo()->currentIndex(), static_cast<int>(TTaxIdType::tiEuVat));
    EXPECT_EQ(form->TaxIdCountryCombo()->currentText(), QStringLiteral("IE - Irlandia"));
    // The prefix moves out of the number and into the country: "IE6388047V" becomes country IE and
    // number 6388047V.
    EXPECT_EQ(form->TaxIdEdit()->text(), QStringLiteral("6388047V"));
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Numer z prefiksem IE - identyfikator zmieniony na numer VAT UE (IE - Irlandia). Sprawdź go w VIES."));
    EXPECT_EQ(form->StatusKind(), TStatusKind::skInfo);
    EXPECT_EQ(form->CheckVatButton()->text(), QStringLiteral("Sprawdź w VIES"));
    EXPECT_EQ(form->VatGroupBox()->title(), QStringLiteral("Status VAT (VIES)"));
    EXPECT_FALSE(form->RegistryButton()->isEnabled());
    // The record holds the bare country code, not the combo's text "IE - Irlandia".
    const TContractor c = form->Contractor();
    EXPECT_EQ(c.TaxIdCountry, QStringLiteral("IE"));
    EXPECT_EQ(c.TaxId, QStringLiteral("6388047V"));
    KeepGrab(form.get(), QStringLiteral("ContractorFormEuVat"));

    // A prefixed number pasted into an EU number only moves the prefix, without a message.
    Type(form->TaxIdEdit(), QStringLiteral("DE123456789"));
    EXPECT_EQ(form->TaxIdCountryCombo()->currentText(), QStringLiteral("DE - Niemcy"));
    EXPECT_EQ(form->TaxIdEdit()->text(), QStringLiteral("123456789"));
    // Only the message of a changed kind is ruled out here, because the card was already an EU VAT
    // card before this number was typed.
    EXPECT_NE(form->StatusText(), QStringLiteral("Numer z prefiksem DE - identyfikator zmieniony na numer VAT UE (DE - Niemcy). Sprawdź go w VIES."));
}

TEST_F(ContractorFormTest, LeavingAFieldKeepsItsNormalisedText)
{
    auto form = OpenCard();
    // Each row is typed into its own field and then left; the text is compared only after the
    // leave. Separators and repeated spaces go, while the EORI number keeps its country prefix in
    // capitals: "pl 1234563218" becomes "PL1234563218".
    struct TCase {
        QLineEdit* Edit;
        QString Typed;
        QString Kept;
    } cases[] = {
        {form->TaxIdEdit(), QStringLiteral("PL 123-456-32-18"), QStringLiteral("1234563218")},
        {form->RegonEdit(), QStringLiteral("123-456 785"), QStringLiteral("123456785")},
        {form->EoriEdit(), QStringLiteral("pl 1234563218"), QStringLiteral("PL1234563218")},
        {form->NameEdit(), QStringLiteral("  ABC   Handel  "), QStringLiteral("ABC Handel")},
        {form->EmailEdit(), QStringLiteral(" biuro@abc.pl "), QStringLiteral("biuro@abc.pl")},
    };
    // The rows share one card, so the earlier values are still in place when a later field is
    // left.
    for (const TCase& c : cases) {
        Type(c.Edit, c.Typed);
        Leave(c.Edit);
        EXPECT_EQ(c.Edit->text(), c.Kept) << c.Typed.toStdString();
    }
    // Unlike a foreign prefix, PL is simply dropped from the number, and the card stays a NIP
    // card.
    EXPECT_EQ(form->TaxIdTypeCombo()->currentIndex(), static_cast<int>(TTaxIdType::tiNip));
}

TEST_F(ContractorFormTest, ANewCardInvitesUntilTheFirstChangeAndTheKindNoneHidesTheNumber)
{
    auto form = OpenCard();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Uzupełnij dane kontrahenta."));
    EXPECT_EQ(form->TitleText(), QStringLiteral("(nowy kontrahent)"));
    Type(form->NameEdit(), QStringLiteral("Jan Kowalski"));
    form->TaxIdTypeCombo()->setCurrentIndex(static_cast<int>(TTaxIdType::tiNone));
    EXPECT_FALSE(form->TaxIdEdit()->isVisible());
    EXPECT_FALSE(form->RegistryButton()->isVisible());
    EXPECT_FALSE(form->ViesButton()->isVisible());
    // With the kind set to none, the subtitle is the name alone, with no identifier after it.
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("Jan Kowalski"));
    form->TaxIdTypeCombo()->setCurrentIndex(static_cast<int>(TTaxIdType::tiNip));
    // The same edit is visible again on the same shown card, so it was the kind that hid it above.
    EXPECT_TRUE(form->TaxIdEdit()->isVisible());
}

TEST_F(ContractorFormTest, EuCountryIsKeptWhenTheKindBecomesAnotherIdentifier)
{
    auto form = OpenCard();
    Type(form->TaxIdEdit(), QStringLiteral("IE6388047V"));
    form->TaxIdTypeCombo()->setCurrentIndex(static_cast<int>(TTaxIdType::tiOther));
    EXPECT_EQ(form->TaxIdCountryCombo()->currentText(), QStringLiteral("IE - Irlandia"));
    // For this kind the country list starts with an empty choice, and the country picked earlier
    // must stay selected instead of falling back to that row.
    EXPECT_EQ(form->TaxIdCountryCombo()->itemText(0), QStringLiteral("(nie podano)"));
    EXPECT_EQ(form->Contractor().TaxIdCountry, QStringLiteral("IE"));
}

TEST_F(ContractorFormTest, SecondContractorWithTheSameNipIsStoredOnlyWhenTheUserSaysSo)
{
    // Takes the NIP that the new card is about to use, which makes the save below a duplicate.
    Stored(QStringLiteral("ABC"));
    auto form = OpenCard();
    FillNew(form.get(), QStringLiteral("ABC Oddział"), QStringLiteral("1234563218"));

    // A refusal must leave one row in the table and the card open with its data, so the second
    // click can save without anything being typed again.
    Answer = mrNo;
    form->SaveButton()->click();
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked[0], QStringLiteral("W kartotece jest już kontrahent z identyfikatorem NIP 123-456-32-18: ABC. Zapisać kolejnego "
                                       "kontrahenta z tym samym identyfikatorem (np. oddział)?"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nie zapisano - kontrahent z identyfikatorem NIP 123-456-32-18 jest już w kartotece (ABC)."));
    EXPECT_EQ(form->StatusKind(), TStatusKind::skWarning);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent")), 1);
    EXPECT_TRUE(form->isVisible());

    Answer = mrYes;
    form->SaveButton()->click();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent")), 2);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(form->WasSaved());
    // The Id comes from the insert, and the saved record is what the second card is opened with.
    EXPECT_GT(form->SavedContractor().Id, 0);

    // A stored contractor is saved again without the question.
    Asked.clear();
    // Two rows now share this NIP, so the silence is not for lack of a duplicate: the question
    // belongs to a new contractor, not to one that already has an Id.
    auto again = OpenCard(form->SavedContractor());
    Type(again->PhoneEdit(), QStringLiteral("221234567"));
    again->SaveButton()->click();
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Text(Format(QStringLiteral("SELECT telefon FROM kontrahent WHERE id = %d"), form->SavedContractor().Id)), QStringLiteral("221234567"));
}

TEST_F(ContractorFormTest, AValidationErrorStopsTheSaveAndFocusesTheField)
{
    auto form = OpenCard();
    // The last digit is wrong. The NIP weights 6, 5, 7, 2, 3, 4, 5, 6, 7 over 123456321 sum to
    // 118, and 118 mod 11 = 8, so 1234563218 is valid and 1234563219 is not.
    FillNew(form.get(), QStringLiteral("XYZ"), QStringLiteral("1234563219"));
    form->SaveButton()->click();
    EXPECT_EQ(form->StatusKind(), TStatusKind::skError);
    EXPECT_EQ(form->LastValidation().Field, TContractorField::cfTaxId);
    // focusWidget() of the form gives the child that last took the focus inside it, so the check
    // does not need the window to be active on the desktop.
    EXPECT_EQ(form->focusWidget(), form->TaxIdEdit());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent")), 0);
}

TEST_F(ContractorFormTest, AddingAnAccountToAnUnsavedContractorSavesItFirst)
{
    auto form = OpenCard();
    FillNew(form.get(), QStringLiteral("ABC"), QStringLiteral("1234563218"));
    QString dialogTitle;
    // Must be registered before the click: the account dialog is modal and has to be filled in and
    // closed while click() is still running. The title is copied out because it is compared after
    // the dialog has finished.
    OnNextModal<TfrmBankAccount>([&dialogTitle](TfrmBankAccount* ADialog) {
        dialogTitle = ADialog->TitleText();
        // The first account of a contractor is proposed as the default one.
        EXPECT_TRUE(ADialog->DefaultCheck()->isChecked());
        Type(ADialog->NumberEdit(), QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
        KeepGrab(ADialog, QStringLiteral("BankAccountForm"));
        ADialog->SaveButton()->click();
    });
    form->AddAccountButton()->click();

    ASSERT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked[0], QStringLiteral("Kontrahent nie jest jeszcze zapisany, a rachunki można dodać tylko do zapisanego kontrahenta. "
                                       "Zapisać kontrahenta teraz?"));
    EXPECT_EQ(dialogTitle, QStringLiteral("Nowy rachunek bankowy"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent")), 1);
    // The number is stored without the spaces typed, as 26 digits; the status line groups it
    // again.
    EXPECT_EQ(Text(QStringLiteral("SELECT numer_rachunku FROM kontrahent_rachunek")), QStringLiteral("61109010140000071219812874"));
    EXPECT_EQ(Text(QStringLiteral("SELECT waluta FROM kontrahent_rachunek")), QStringLiteral("PLN"));
    // This reads the value of the default flag from the single row; it does not count rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT domyslny FROM kontrahent_rachunek")), 1);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Dodano rachunek 61 1090 1014 0000 0712 1981 2874 (PLN)."));
    EXPECT_EQ(form->StatusKind(), TStatusKind::skSuccess);
    EXPECT_EQ(form->SelectedBankAccount(), 0);
    EXPECT_TRUE(form->EditAccountButton()->isEnabled());
    // The card itself is still open, yet it already counts as saved because the contractor was
    // written to make room for the account.
    EXPECT_TRUE(form->WasSaved());
    KeepGrab(form.get(), QStringLiteral("ContractorFormAccounts"));
}

TEST_F(ContractorFormTest, DecliningTheSaveAddsNoAccount)
{
    auto form = OpenCard();
    FillNew(form.get(), QStringLiteral("ABC"), QStringLiteral("1234563218"));
    int opened = 0;
    // Stands in for the account dialog and counts its calls; a zero afterwards proves that the
    // refusal came before any editor was opened.
    form->BankAccountEditor() = [&opened](TContractorBankAccount&, const QString&, const TBankAccountSaveFunc&) { return ++opened > 0; };
    Answer = mrNo;
    form->AddBankAccount();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Najpierw zapisz kontrahenta - rachunki można dodać tylko do zapisanego kontrahenta."));
    EXPECT_EQ(form->StatusKind(), TStatusKind::skInfo);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent")), 0);
}

TEST_F(ContractorFormTest, AccountCommandsOnAStoredContractor)
{
    TContractor c = Stored(QStringLiteral("ABC"));
    TContractorBankAccount a;
    a.AccountNumber = QStringLiteral("61109010140000071219812874");
    a.Currency = QStringLiteral("PLN");
    a.IsDefault = true;
    // Stored before the card is opened, so the card finds a default PLN account when it prepares
    // the next one.
    Repo->SaveBankAccount(c.Id, a, QString());
    auto form = OpenCard(c);

    // The new one is proposed as not default: there is a default PLN account already.
    TContractorBankAccount proposed;
    // The proposal is copied before the editor changes it, as the check is about what the card
    // offered. The editor then saves through ASave, as a dialog would, and passes its result on to
    // the card.
    form->BankAccountEditor() = [&proposed](TContractorBankAccount& AAccount, const QString&, const TBankAccountSaveFunc& ASave) {
        proposed = AAccount;
        AAccount.AccountNumber = QStringLiteral("DE89370400440532013000");
        AAccount.Currency = QStringLiteral("EUR");
        QString message;
        return ASave(AAccount, message);
    };
    form->AddBankAccount();
    EXPECT_FALSE(proposed.IsDefault);
    // Stops the test here when the grid is missing or has the wrong number of rows, since the
    // selections below rely on both accounts being listed.
    ASSERT_EQ(form->AccountsView() ? GridRowCount(form->AccountsView()) : 0, 2);
    // Rows count from 0, so the account just added, in the second row, is the selected one.
    EXPECT_EQ(form->SelectedBankAccount(), 1);

    Answer = mrYes;
    form->DeleteBankAccount();
    // An IBAN with a country code is shown in fours from the start, "DE89 3704 ...", while the
    // Polish number above has its two check digits first and then fours.
    EXPECT_EQ(Asked.last(), QStringLiteral("Usunąć rachunek DE89 3704 0044 0532 0130 00 (EUR)?"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_rachunek")), 1);
    EXPECT_EQ(form->SelectedBankAccount(), 0);
    // Deletes the remaining account without selecting it: after the first deletion the selection
    // moved to row 0. With no row left it becomes -1, and the commands that need a row are
    // disabled.
    form->DeleteBankAccount();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_rachunek")), 0);
    EXPECT_EQ(form->SelectedBankAccount(), -1);
    EXPECT_FALSE(form->EditAccountButton()->isEnabled());
    EXPECT_FALSE(form->DeleteAccountButton()->isEnabled());
    EXPECT_FALSE(form->DefaultAccountButton()->isEnabled());
    // Called directly, past the disabled button: with no row selected the command only sets a
    // message.
    form->EditBankAccount();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaznacz rachunek do edycji."));
}

TEST_F(ContractorFormTest, EnterOnTheAccountsGridEditsTheRowInsteadOfSavingTheCard)
{
    TContractor c = Stored(QStringLiteral("ABC"));
    TContractorBankAccount a;
    a.AccountNumber = QStringLiteral("61109010140000071219812874");
    a.Currency = QStringLiteral("PLN");
    Repo->SaveBankAccount(c.Id, a, QString());
    auto form = OpenCard(c);
    int edited = 0;
    // Returning false acts as a cancelled edit, so the key press changes nothing in the database
    // and the card must not count as saved.
    form->BankAccountEditor() = [&edited](TContractorBankAccount&, const QString&, const TBankAccountSaveFunc&) {
        ++edited;
        return false;
    };
    // The accounts page is brought to the front first, so that the grid can take the focus and the
    // key.
    form->Tabs()->setCurrentIndex(2);
    form->SelectBankAccount(0);
    form->AccountsView()->Table()->setFocus();
    QTest::keyClick(form->AccountsView()->Table(), Qt::Key_Return);
    EXPECT_EQ(edited, 1);
    // In a dialog, Return normally presses the default button, which would save and close the
    // card. The grid has to take the key for itself.
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->WasSaved());
}

TEST_F(ContractorFormTest, LinkIsAddedWithTheContractorItselfNeverOffered)
{
    // Has a NIP of its own, so the two stored contractors are not duplicates of each other.
    TContractor other = Stored(QStringLiteral("Płatnik"), QStringLiteral("5260250274"));
    TContractor c = Stored(QStringLiteral("ABC"));
    auto form = OpenCard(c);
    // The card's own contractor is put among the candidates on purpose. Two go in and only the
    // other one may reach the link editor.
    form->SetParentCandidates({ContractorToParent(other), ContractorToParent(c)});
    TContractorParents offered;
    TContractorLink proposed;
    form->LinkEditor() = [&](TContractorLink& ALink, const TContractorParents& ACandidates, const QString&, const TContractorLinkSaveFunc& ASave) {
        offered = ACandidates;
        proposed = ALink;
        // Only the related contractor is filled in; the role stays as proposed, which is the
        // payer.
        ALink.Related = ACandidates[0];
        QString message;
        return ASave(ALink, message);
    };
    form->AddLink();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].Id, other.Id);
    EXPECT_EQ(proposed.Role, TPartyRole::rlPayer);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_powiazanie")), 1);
    EXPECT_EQ(form->SelectedLink(), 0);
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Dodano powiązanie: Płatnik sp. z o.o. - ")));
}

TEST_F(ContractorFormTest, RegistryCommandsCheckTheKindAndTheNumberBeforeCallingTheHost)
{
    auto form = OpenCard();
    int regon = 0, all = 0, vat = 0, vies = 0;
    form->OnFetchRegistry() = Handler(regon);
    form->OnFetchAllRegistries() = Handler(all);
    form->OnCheckVat() = Handler(vat);
    form->OnCheckVies() = Handler(vies);
    // The foreign prefix makes this an EU VAT card, so both commands below must refuse because of
    // the kind, before the number is looked at.
    Type(form->TaxIdEdit(), QStringLiteral("IE6388047V"));

    EXPECT_FALSE(form->FetchRegistry());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Dane z rejestru GUS można pobrać tylko dla NIP."));
    EXPECT_EQ(form->StatusKind(), TStatusKind::skError);
    EXPECT_FALSE(form->FetchAllRegistries());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Dane z rejestrów REGON i Wykazu podatników VAT można pobrać tylko dla NIP."));
    EXPECT_EQ(regon + all, 0);

    // Only the number typed, as before a look-up that fills the names.
    form->TaxIdTypeCombo()->setCurrentIndex(static_cast<int>(TTaxIdType::tiNip));
    Type(form->TaxIdEdit(), QStringLiteral("1234563219"));
    // All four commands must stop at the wrong check digit. Both names are still empty, yet the
    // field reported is the number: a look-up does not demand what it is meant to fill in.
    for (auto command : {&TfrmContractor::FetchRegistry, &TfrmContractor::FetchAllRegistries, &TfrmContractor::CheckVat, &TfrmContractor::CheckVies}) {
        EXPECT_FALSE((form.get()->*command)());
        EXPECT_EQ(form->LastValidation().Field, TContractorField::cfTaxId);
    }
    // The counters span the whole test, so zero means that neither the wrong kind nor the wrong
    // number ever reached a handler.
    EXPECT_EQ(regon + all + vat + vies, 0);
}

TEST_F(ContractorFormTest, ALookUpShowsWhatTheRegistryGaveWithoutSavingIt)
{
    auto form = OpenCard();
    int calls = 0;
    form->OnFetchAllRegistries() = Handler(calls, QStringLiteral("ABC Handel S.A."), QStringLiteral("Dane pobrane z rejestru REGON."));
    Type(form->ShortNameEdit(), QStringLiteral("ABC"));
    Type(form->TaxIdEdit(), QStringLiteral("1234563218"));
    // The button uses the combined handler when there is one. The name it puts in the record must
    // then appear in the edit and the subtitle, while the table stays empty.
    form->RegistryButton()->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(form->NameEdit()->text(), QStringLiteral("ABC Handel S.A."));
    EXPECT_TRUE(form->SubtitleText().startsWith(QStringLiteral("ABC Handel S.A.")));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Dane pobrane z rejestru REGON."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent")), 0);
    // A null override cursor means that each wait cursor set during the look-up was also restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A handler that raises leaves the hour-glass off and the record as it was.
    form->OnFetchAllRegistries() = [](QObject*, TContractor&, QString&, TStatusKind&) { throw Exception(QStringLiteral("Usługa REGON nie odpowiada.")); };
    // The exception must not leave the command: its text becomes the status message, the result is
    // false and the name from the earlier look-up stays.
    EXPECT_FALSE(form->FetchAllRegistries());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usługa REGON nie odpowiada."));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form->NameEdit()->text(), QStringLiteral("ABC Handel S.A."));
}

TEST_F(ContractorFormTest, WithoutACombinedHandlerBothRegistriesRunAndTheWorseKindWins)
{
    auto form = OpenCard();
    int regon = 0, vat = 0;
    // Only the two single handlers are set. The combined command then calls each once, joins their
    // messages with a space and reports the more serious kind: success and warning give warning.
    form->OnFetchRegistry() = Handler(regon, QString(), QStringLiteral("Pobrano dane z REGON."));
    form->OnCheckVat() = Handler(vat, QString(), QStringLiteral("Brak na białej liście."), TStatusKind::skWarning);
    Type(form->TaxIdEdit(), QStringLiteral("1234563218"));
    EXPECT_TRUE(form->FetchAllRegistries());
    EXPECT_EQ(regon, 1);
    EXPECT_EQ(vat, 1);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Pobrano dane z REGON. Brak na białej liście."));
    EXPECT_EQ(form->StatusKind(), TStatusKind::skWarning);
}

TEST_F(ContractorFormTest, RelationTextsFollowTheParent)
{
    TContractor gmina = Stored(QStringLiteral("Gmina"), QStringLiteral("5260250274"));
    auto form = OpenCard();
    form->SetParentCandidates({ContractorToParent(gmina)});
    Type(form->ShortNameEdit(), QStringLiteral("Szkoła"));
    Type(form->TaxIdEdit(), QStringLiteral("1234563218"));
    // A unit of local government with no parent chosen yet: the card warns that the relation would
    // not reach the invoice, and the buyer is still the school with its own NIP and JST=2.
    form->RelationCombo()->setCurrentIndex(static_cast<int>(TContractorRelation::crJstUnit));
    EXPECT_EQ(form->RelationNoteLabel()->text(), QStringLiteral("Wybierz kontrahenta nadrzędnego - bez niego relacja nie trafi na fakturę."));
    EXPECT_TRUE(form->BuyerLabel()->toolTip().startsWith(QStringLiteral("Podmiot2 (nabywca): JST=2 · GV=2 · NIP 123-456-32-18")));
    EXPECT_TRUE(form->ParentCombo()->isEnabled());
    // Row 1 is the only candidate. Choosing it makes Gmina the buyer and turns JST from 2 to 1,
    // while the school moves to the recipient with its own NIP.
    form->ParentCombo()->setCurrentIndex(1);
    EXPECT_TRUE(form->BuyerLabel()->toolTip().startsWith(QStringLiteral("Podmiot2 (nabywca): JST=1 · GV=2 · Gmina")));
    EXPECT_EQ(form->RecipientLabel()->toolTip(), QStringLiteral("Podmiot3 (rola 8): NIP 123-456-32-18, Szkoła"));
}

TEST_F(ContractorFormTest, ACardWithoutADatabaseStampsTheRecordAndKeepsAccountsClosed)
{
    auto form = OpenCard(TContractor(), false);
    FillNew(form.get(), QStringLiteral("ABC"), QStringLiteral("1234563218"));
    EXPECT_FALSE(form->AddAccountButton()->isEnabled());
    EXPECT_FALSE(form->AddLinkButton()->isEnabled());
    EXPECT_FALSE(form->HistoryButton()->isEnabled());
    EXPECT_TRUE(form->AccountsInfoLabel()->text().startsWith(QStringLiteral("Rachunki i powiązania wymagają połączenia z bazą danych. ")));
    // With no repository the save still accepts the card. It only stamps the creation and change
    // times in the record, for the caller to keep.
    form->SaveButton()->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_GT(form->Contractor().CreatedAt, 0);
    EXPECT_GT(form->Contractor().ModifiedAt, 0);
    EXPECT_NE(form->CreatedLabel()->text(), QStringLiteral("(nowy)"));
}

TEST_F(ContractorFormTest, ViewOnlyHostRefusesTheSave)
{
    auto form = OpenCard(TContractor(), false);
    // The host's handler decides the outcome: with ASaved false the card stays open, shows
    // AMessage as an error and does not count as saved.
    form->OnSave() = [](QObject*, TContractor&, QString& AMessage, bool& ASaved) {
        AMessage = QStringLiteral("Tylko podgląd - brak uprawnień do zmian kontrahentów.");
        ASaved = false;
    };
    FillNew(form.get(), QStringLiteral("ABC"), QStringLiteral("1234563218"));
    form->SaveButton()->click();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Tylko podgląd - brak uprawnień do zmian kontrahentów."));
    EXPECT_EQ(form->StatusKind(), TStatusKind::skError);
    EXPECT_FALSE(form->WasSaved());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ContractorFormTest, ChangingTheNipClearsTheViesStateButChangingTheNameDoesNot)
{
    TContractor c = Stored(QStringLiteral("ABC"));
    // Set only in memory after the contractor was stored. OpenCard loads this record as it is, so
    // the card starts with a confirmed VIES state; any non-zero date would do, since a cleared one
    // is 0.
    c.ViesActive = true;
    c.ViesDate = 46000;
    auto form = OpenCard(c);
    Type(form->NameEdit(), QStringLiteral("ABC Nowa"));
    EXPECT_TRUE(form->Contractor().ViesActive);
    // The VIES answer belongs to the number it was asked for, so another NIP voids both the flag
    // and the date. The name is not part of that question.
    Type(form->TaxIdEdit(), QStringLiteral("5260250274"));
    EXPECT_FALSE(form->Contractor().ViesActive);
    EXPECT_EQ(form->Contractor().ViesDate, 0);
}

TEST_F(ContractorFormTest, CancelAfterASaveMadeForAnAccountReturnsTheSavedRecord)
{
    TContractor c;
    InitContractor(c);
    bool result = false;
    // Queued before Execute, which blocks until the card closes; the lambda runs inside the card's
    // own event loop and finds it as the active modal window.
    QTimer::singleShot(0, [this] {
        auto* form = qobject_cast<TfrmContractor*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        FillNew(form, QStringLiteral("ABC"), QStringLiteral("1234563218"));
        // The account is cancelled, but by then the contractor has been saved to make the account
        // possible.
        form->BankAccountEditor() = [](TContractorBankAccount&, const QString&, const TBankAccountSaveFunc&) { return false; };
        form->AddBankAccount();
        form->reject();
    });
    result = TfrmContractor::Execute(c, [this](TfrmContractor* AForm) { AForm->SetRepository(Repo.get()); });
    // True although the card was rejected: the contractor is already in the database, so the
    // caller must get the record with its new Id, or it would go on treating it as new.
    EXPECT_TRUE(result);
    EXPECT_GT(c.Id, 0);
    EXPECT_EQ(c.ShortName, QStringLiteral("ABC"));
}

TEST_F(ContractorFormTest, PriceListIsStoredOnlyWhenTheCardIsSaved)
{
    // A price-list source with two lists, 7 "Hurt" and 9 "Detal", where every contractor has list
    // 7. Assign only records the pair, so the test can see when and with what it was called.
    struct TPriceLists : IContractorPriceLists {
        QList<std::pair<int, int>> Assigned;
        void Choices(int, QList<int>& AIds, QStringList& ANames) override
        {
            AIds = {7, 9};
            ANames = {QStringLiteral("Hurt"), QStringLiteral("Detal")};
        }
        int PriceListOf(int) override { return 7; }
        bool CanEdit() override { return true; }
        void Assign(int AContractorId, int APriceListId) override { Assigned.append({AContractorId, APriceListId}); }
    };
    auto lists = std::make_shared<TPriceLists>();
    // Set before the card is opened, because the card takes its list of choices from the provider.
    // It is cleared straight afterwards, so a failed assertion cannot leave it to the next test.
    ContractorPriceListProvider() = lists;
    TContractor c = Stored(QStringLiteral("ABC"));
    auto form = OpenCard(c);
    ContractorPriceListProvider().reset();
    ASSERT_NE(form->PriceListCombo(), nullptr);
    EXPECT_EQ(form->PriceListCombo()->currentText(), QStringLiteral("Hurt"));
    // "Hurt" is row 1 and "Detal" row 2, as row 0 is not one of the two lists; row 2 therefore
    // means list 9.
    form->PriceListCombo()->setCurrentIndex(2);
    EXPECT_TRUE(lists->Assigned.isEmpty());
    // The save needs the provider again to pass the choice on. The test keeps its own pointer, so
    // the recorded calls can still be read after the second reset.
    ContractorPriceListProvider() = lists;
    form->SaveButton()->click();
    ContractorPriceListProvider().reset();
    ASSERT_EQ(lists->Assigned.size(), 1);
    EXPECT_EQ(lists->Assigned[0], std::make_pair(c.Id, 9));
}

TEST_F(ContractorFormTest, ShortcutsAndColumnHintsFollowThePreviewOpener)
{
    TGridTableView view;
    AddGridColumn(&view, QStringLiteral("Nabywca"), TGridValueType::String, 100);
    AddGridColumn(&view, QStringLiteral("Kwota"), TGridValueType::String, 100);
    EXPECT_FALSE(OpenContractorPreview(5));
    // The view has columns 0 and 1 only. Index 7 must be passed over, and without an opener column
    // 0 gets no hint.
    SetContractorColumnHints(&view, {0, 7});
    EXPECT_TRUE(ColumnByCreationOrder(&view, 0)->HeaderHint().isEmpty());

    int opened = 0;
    ContractorPreviewOpener() = [&opened](int AId) { opened = AId; return true; };
    // This opener returns true for every Id, so false shows that Id 0 is refused before the opener
    // is called.
    EXPECT_FALSE(OpenContractorPreview(0));
    EXPECT_TRUE(OpenContractorPreview(5));
    EXPECT_EQ(opened, 5);
    SetContractorColumnHints(&view, {0, 7});
    EXPECT_EQ(ColumnByCreationOrder(&view, 0)->HeaderHint(), QStringLiteral("Dwuklik - dane kontrahenta z kartoteki (bez prawa zmian - podgląd)"));
    EXPECT_FALSE(ColumnByCreationOrder(&view, 0)->HeaderIcon().isNull());
    EXPECT_TRUE(ColumnByCreationOrder(&view, 1)->HeaderHint().isEmpty());

    ClearContractorShortcuts();
    EXPECT_FALSE(OpenContractorPreview(5));
    // Setting the hints again without an opener also takes away the icon that column 0 received
    // earlier.
    SetContractorColumnHints(&view, {0});
    EXPECT_TRUE(ColumnByCreationOrder(&view, 0)->HeaderIcon().isNull());
}

TEST_F(ContractorFormTest, PreviewShowsWhatTheInvoiceModuleWrites)
{
    auto form = OpenCard();
    EXPECT_TRUE(form->PreviewMemo()->toPlainText().isEmpty());
    // Set before typing, since the change of the short name refreshes the preview. It is cleared
    // before the check, which reads text already in the memo.
    ContractorInvoicePartiesXml() = [](const TContractor& AContractor) { return QStringLiteral("<Podmiot2>") + AContractor.ShortName + QStringLiteral("</Podmiot2>"); };
    Type(form->ShortNameEdit(), QStringLiteral("ABC"));
    ContractorInvoicePartiesXml() = nullptr;
    EXPECT_EQ(form->PreviewMemo()->toPlainText(), QStringLiteral("<Podmiot2>ABC</Podmiot2>"));
}

} // namespace
