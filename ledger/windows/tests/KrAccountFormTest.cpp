/*
 * Drives the account dialog through its widgets and checks what it shows, what it refuses and what
 * reaches the repository. The fixture supplies the repository, company, year and accounts such as
 * Bank and Clients. Most tests build the form directly and call Save without showing it; one goes
 * through the modal Execute. The expected captions are exact Polish texts, so rewording the dialog
 * means changing them here too.
 */
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrAccountForm.h"
#include "platform/widgets/FilterComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

class KrAccountFormTest : public KrWindowsFixture {
protected:
    // A blank account of the fixture's company and year, not yet stored.
    TKrAccount NewAccount()
    {
        TKrAccount a;
        InitKrAccount(a, CompanyId, Year.Id);
        return a;
    }
    // Types key by key, because Qt emits textEdited for user input but not for setText, so
    // handlers of either signal run as they would for a user.
    static void Type(QLineEdit* AEdit, const char* AText)
    {
        AEdit->clear();
        QTest::keyClicks(AEdit, AText);
    }
};

} // namespace

TEST_F(KrAccountFormTest, NewSyntheticAccountGetsAProposedKindUntilTheUserChoosesOne)
{
    const struct {
        const char* Number;
        const char* Kind;
    } cases[] = {{"701", "Wynikowe przychodowe"},
                 {"711", "Wynikowe kosztowe"},
                 {"071", "Bilansowe pasywne"},
                 {"202", "Bilansowe aktywno-pasywne"}};
    // Each case needs a fresh form, so that the kind proposed for one number cannot carry over to
    // the next.
    for (const auto& c : cases) {
        TfrmKrAccount form(nullptr, &Repo, Company, Year, NewAccount(), true, Access.UserName);
        EXPECT_EQ(form.TitleText(), QStringLiteral("Nowe konto"));
        // For "701" the proposal must be a revenue kind and for "711" a cost kind, although both
        // begin with 7, so the first digit alone does not decide.
        Type(form.NumberEdit(), c.Number);
        EXPECT_EQ(form.KindCombo()->currentText(), QString::fromUtf8(c.Kind)) << c.Number;
        EXPECT_EQ(form.ParentLabel()->text(), QStringLiteral("Konto syntetyczne (księga główna)"));
        // The proposal is not binding: a synthetic account's kind stays open to change.
        EXPECT_TRUE(form.KindCombo()->isEnabled());
    }

    // A kind picked by the user stays; an existing account never gets a proposal.
    TfrmKrAccount form(nullptr, &Repo, Company, Year, NewAccount(), true, Access.UserName);
    // Relies on the combo's rows following the order of the kind enumeration.
    form.KindCombo()->setCurrentIndex(static_cast<int>(kakOffBalance));
    // Typing 701 would propose a revenue kind, as the first case showed, so an unchanged
    // off-balance kind proves that the choice held.
    Type(form.NumberEdit(), "701");
    EXPECT_EQ(form.ReadAccount().Kind, kakOffBalance);
    TfrmKrAccount existing(nullptr, &Repo, Company, Year, Bank, true, Access.UserName);
    EXPECT_EQ(existing.TitleText(), QStringLiteral("Konto 130"));
    Type(existing.NumberEdit(), "701");
    // Bank keeps its asset kind even after its number is overtyped with 701.
    EXPECT_EQ(existing.ReadAccount().Kind, kakAsset);
}

TEST_F(KrAccountFormTest, SubAccountShowsItsParentAndTakesItsKind)
{
    TKrAccount costs = NewAccount();
    costs.Number = QStringLiteral("402");
    costs.Name = QStringLiteral("Usługi obce");
    costs.Kind = kakCost;
    // The parent has to be stored before the form is used, since the dialog shows its number and
    // name from the chart of accounts.
    Repo.SaveAccount(costs, QStringLiteral("test"));

    TfrmKrAccount form(nullptr, &Repo, Company, Year, NewAccount(), true, Access.UserName);
    Type(form.NumberEdit(), "402-01");
    EXPECT_EQ(form.ParentLabel()->text(), QStringLiteral("Konto nadrzędne: 402 Usługi obce"));
    EXPECT_EQ(form.ParentLabel()->toolTip(), form.ParentLabel()->text());
    EXPECT_EQ(form.KindCombo()->currentText(), QStringLiteral("Wynikowe kosztowe"));
    // The kind comes from the parent 402, so the user cannot set a different one.
    EXPECT_FALSE(form.KindCombo()->isEnabled());

    // There is no 403 in the chart, so the same form must unlock the kind again and name the
    // missing parent.
    Type(form.NumberEdit(), "403-01");
    EXPECT_EQ(form.ParentLabel()->text(), QStringLiteral("Brak konta nadrzędnego 403 w planie kont"));
    EXPECT_TRUE(form.KindCombo()->isEnabled());

    // An empty number: no label, and the save names the missing number.
    form.NumberEdit()->clear();
    EXPECT_EQ(form.ParentLabel()->text(), QString());
    form.NameEdit()->setText(QStringLiteral("Konto"));
    EXPECT_FALSE(form.Save());
    EXPECT_TRUE(form.StatusIsError());
    // Compares with the validator's own answer for an empty number, so this check does not depend
    // on the wording.
    EXPECT_EQ(form.StatusText(), ValidateAccountNumber(QString()));
}

// The pickers of the three fields offer every marker of their dictionary with its position's caption.
TEST_F(KrAccountFormTest, MarkerPickersShowEveryMarkersCaption)
{
    TfrmKrAccount form(nullptr, &Repo, Company, Year, Bank, true, Access.UserName);
    for (TKrMarkerField field : {kmfS12_1, kmfS12_2, kmfS12_3}) {
        const QList<TKrMarker> markers = MarkerDictionary(MarkerDictionaryFor(field, Year.UnitType));
        TFilterComboBox* combo = form.MarkerCombo(field);
        // One row more than the dictionary, for the "(brak)" entry at row 0; marker i therefore
        // sits at row i + 1. The assertion stops the test before a wrong count makes the rows
        // below misleading.
        ASSERT_EQ(combo->count(), markers.size() + 1) << MarkerFieldName(field).toStdString();
        for (int i = 0; i < markers.size(); ++i) {
            const QString text = combo->itemText(i + 1);
            const QString code = markers.at(i).Code;
            EXPECT_TRUE(text.startsWith(code + QStringLiteral(" - "))) << text.toStdString();
            EXPECT_TRUE(text.endsWith(markers.at(i).Caption())) << text.toStdString();
            // The 3 is the length of " - " and the further 1 demands a caption of at least two
            // characters: for the seven-character code BAAI1_W the text must be longer than 11.
            // This matters because endsWith is also true for an empty caption.
            EXPECT_GT(text.size(), code.size() + 3 + 1) << text.toStdString();
        }
    }
    EXPECT_EQ(form.MarkerCombo(kmfS12_1)->itemText(1),
              QString::fromUtf8("BAAI1_W - Wartości niematerialne i prawne / Koszty zakończonych prac rozwojowych"));
}

TEST_F(KrAccountFormTest, StoredMarkerOutsideTheListStaysVisibleAndBlocksTheSave)
{
    Bank.MarkerS12_1 = QStringLiteral("XYZ");
    // The repository accepts the unknown marker, which lets the test start from a stored account
    // that the dialog itself would refuse to save.
    Repo.SaveAccount(Bank, QStringLiteral("test"));
    TfrmKrAccount form(nullptr, &Repo, Company, Year, Bank, true, Access.UserName);
    TFilterComboBox* s121 = form.MarkerCombo(kmfS12_1);
    EXPECT_EQ(s121->itemText(0), QStringLiteral("(brak)"));
    EXPECT_EQ(s121->currentText(), QStringLiteral("XYZ - (spoza słownika)"));
    // The unknown code is appended after the dictionary's entries, so their row numbers do not
    // shift.
    EXPECT_EQ(s121->currentIndex(), s121->count() - 1);
    EXPECT_EQ(form.MarkerOf(kmfS12_1), QStringLiteral("XYZ"));
    EXPECT_EQ(form.MarkerLabel()->text(),
              QStringLiteral("S_12_1: kodu XYZ nie ma w słowniku „Jednostki pozostałe (mikro, małe, inne)”."));
    // Nothing was edited, yet the save fails: the stored marker is checked again even when the
    // user has not touched it.
    EXPECT_FALSE(form.Save());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Znacznika S_12_1 „XYZ” nie ma w słowniku „Jednostki pozostałe (mikro, "
                                                "małe, inne)” (schemat JPK_KR_PD)."));

    // A result marker on a balance account is only a warning: the account saves.
    ASSERT_TRUE(form.SelectMarker(kmfS12_1, QStringLiteral(" rpk_rkn ")));
    EXPECT_EQ(form.MarkerOf(kmfS12_1), QStringLiteral("RPK_RKN"));
    EXPECT_TRUE(form.MarkerLabel()->text().endsWith(
        QStringLiteral(" Uwaga: Konto bilansowe ma znacznik rachunku zysków i strat RPK_RKN.")))
        << form.MarkerLabel()->text().toStdString();
    // A code outside the list cannot be selected, and the refusal must leave the form fit for the
    // save that follows.
    EXPECT_FALSE(form.SelectMarker(kmfS12_2, QStringLiteral("XYZ")));
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    TKrAccount stored;
    ASSERT_TRUE(Repo.FindAccount(Bank.Id, stored));
    EXPECT_EQ(stored.MarkerS12_1, QStringLiteral("RPK_RKN"));
    // The form's record must carry the stored version after a save, or the next save from the same
    // dialog would look like a conflict.
    EXPECT_EQ(form.Account().Version, stored.Version);
}

TEST_F(KrAccountFormTest, SaveUpperCasesTheCurrencyAndKeepsTheDialogOpenOnAConflict)
{
    TfrmKrAccount form(nullptr, &Repo, Company, Year, NewAccount(), true, Access.UserName);
    Type(form.NumberEdit(), "131");
    form.NameEdit()->setText(QStringLiteral("  Rachunek walutowy  "));
    // Typed in lower case on purpose; the saved record must hold "EUR".
    QTest::keyClicks(form.CurrencyEdit(), "eur");
    ASSERT_TRUE(form.SelectMarker(kmfS12_1, QStringLiteral("BABIII1c1_SPKR")));
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    // A positive id shows that the form took over the key the new record got when it was stored.
    EXPECT_GT(form.Account().Id, 0);
    EXPECT_EQ(form.Account().CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(form.Account().Name, QStringLiteral("Rachunek walutowy"));

    // Another user changes the account meanwhile: the message shows and the input stays.
    TfrmKrAccount edit(nullptr, &Repo, Company, Year, form.Account(), true, Access.UserName);
    // The copy is taken from the same state that the second form was opened with. Saving it first
    // leaves that form with an outdated record, so its own save must be refused.
    TKrAccount other = form.Account();
    other.Name = QStringLiteral("Zmienione gdzie indziej");
    Repo.SaveAccount(other, QStringLiteral("anna"));
    edit.NameEdit()->setText(QStringLiteral("Moja zmiana"));
    EXPECT_FALSE(edit.Save());
    EXPECT_TRUE(edit.StatusIsError());
    EXPECT_FALSE(edit.StatusText().isEmpty());
    // The user's text must survive the refusal, not be replaced by the name the other user stored.
    EXPECT_EQ(edit.NameEdit()->text(), QStringLiteral("Moja zmiana"));

    // Cancel after a failed save leaves the caller's record as it was.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TfrmKrAccount*>(QApplication::activeModalWidget())) {
            d->NameEdit()->clear();
            d->Save();
            d->reject();
        }
    });
    // A separate copy is passed, so that Clients stays as the reference to compare with.
    TKrAccount callers = Clients;
    EXPECT_FALSE(TfrmKrAccount::Execute(&Repo, Company, Year, callers, true, Access.UserName));
    EXPECT_EQ(callers.Name, Clients.Name);
    EXPECT_EQ(callers.Version, Clients.Version);
}

TEST_F(KrAccountFormTest, ClosedYearOrNoRightGivesAReadOnlyDialog)
{
    // The year is still open here, so the read-only state comes from the missing right alone.
    TfrmKrAccount denied(nullptr, &Repo, Company, Year, Bank, false, Access.UserName);
    EXPECT_FALSE(denied.CanEdit());
    EXPECT_TRUE(denied.StatusText().startsWith(QStringLiteral("Tylko podgląd")));
    EXPECT_FALSE(denied.StatusIsError());

    Repo.SetYearState(Year.Id, kysClosed, QStringLiteral("test"));
    // Reloads the fixture's record, since the state was changed in the database and the form is
    // given this copy.
    ASSERT_TRUE(Repo.FindYear(Year.Id, Year));
    TfrmKrAccount form(nullptr, &Repo, Company, Year, Bank, true, Access.UserName);
    EXPECT_FALSE(form.CanEdit());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Rok obrotowy jest zamknięty - konto tylko do podglądu."));
    // The widgets are cast to their common base because an initializer list needs a single element
    // type.
    for (QWidget* w : {static_cast<QWidget*>(form.NumberEdit()), static_cast<QWidget*>(form.KindCombo()),
                       static_cast<QWidget*>(form.ActiveCheck()), static_cast<QWidget*>(form.MarkerCombo(kmfS12_3)),
                       static_cast<QWidget*>(form.IncomeSourceCombo())})
        EXPECT_FALSE(w->isEnabled());
    // Disabling a widget stops only user input, and setText still works, so this proves that Save
    // itself refuses in a closed year.
    form.NameEdit()->setText(QStringLiteral("Zmiana"));
    EXPECT_FALSE(form.Save());
}
