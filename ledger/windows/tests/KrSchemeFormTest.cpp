/*
 * Tests the two dialogs that edit a posting scheme, one for its header and one for a single line,
 * and offers both to the window catalogue. Text is typed into the fields, Save is called directly,
 * and the outcome is compared with what the repository reads back. The line dialog also saves the
 * scheme as a whole; Scheme() then returns the saved state, and the next dialog has to start from
 * it. A refused Save returns false and leaves its reason in the status line.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "ledger/windows/uKrSchemeForm.h"
#include "ledger/windows/uKrSchemeLineForm.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "platform/testing/QtPrinters.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Types the text key by key; Polish letters go as text events, which keyClicks cannot send.
void TypeInto(QWidget* AWidget, const QString& AText)
{
    // Sends one event per QChar with an unknown key, so the widget takes the character from the
    // event's text. Each Polish letter is a single QChar and arrives whole. The text is added to
    // what the field already holds.
    for (QChar c : AText)
        QTest::sendKeyEvent(QTest::Click, AWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A database with the books and the scheme tables and one company.
struct TKrSchemeFormBase {
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    // Initialised before Db, because members are built in the order of declaration; the migrations
    // are thus registered by the time the database is created.
    bool FRegistered = RegisterKrJournalMigrations() && RegisterKrSchemeMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrSchemeRepository Schemes{&Books};
    // Holds the company's id, not a TCompany; the constructor fills it once the database is there.
    qint32 Company = 0;
    TKrSchemeFormBase()
    {
        Schemes.CreateSchema();
        Company = Db.AddCompany(QStringLiteral("Alfa"));
    }
    // Builds a scheme in memory without saving it. The first line is a debit of 201-{KONTRAHENT}
    // for BRUTTO and each later one a credit of 700 for NETTO, so ALines = 2 gives one of each and
    // 0 gives a header without lines.
    TKrScheme SalesScheme(const QString& AName, int ALines)
    {
        TKrScheme s;
        InitKrScheme(s, Company, kskSalesInvoice);
        s.Name = AName;
        for (int i = 0; i < ALines; ++i) {
            TKrSchemeLine l;
            InitKrSchemeLine(l, i == 0 ? ksDebit : ksCredit);
            l.AccountPattern = i == 0 ? QStringLiteral("201-{KONTRAHENT}") : QStringLiteral("700");
            l.AmountExpression = i == 0 ? QStringLiteral("BRUTTO") : QStringLiteral("NETTO");
            s.Lines << l;
        }
        return s;
    }
};

class KrSchemeFormTest : public ::testing::Test, protected TKrSchemeFormBase {
protected:
    void TearDown() override { UnregisterKrJournalModule(); }
    // Looks a button up by its visible caption, ignoring the & that marks the shortcut key:
    // "&Zapisz" matches "Zapisz". text() returns a copy, so the button keeps its caption. A null
    // result means there is no such button, which the read-only test relies on.
    QPushButton* FooterButton(QWidget* AForm, const QString& ACaption)
    {
        for (QPushButton* b : AForm->findChildren<QPushButton*>())
            if (b->text().remove(u'&') == ACaption)
                return b;
        return nullptr;
    }
};

} // namespace

TEST_F(KrSchemeFormTest, OffersEighteenSourcesAndStoresTheHeaderNormalised)
{
    const QList<TKrSourceKind> sources = TfrmKrScheme::SchemeSources();
    ASSERT_EQ(sources.size(), 18);
    EXPECT_EQ(KrSourceKindCaption(sources.first()), QStringLiteral("Faktura sprzedaży"));
    EXPECT_EQ(KrSourceKindCaption(sources.last()), QStringLiteral("Delegacja"));
    // These four kinds exist in the enumeration but must not be offered as a source of a scheme.
    for (TKrSourceKind k : {kskManual, kskOpeningBalance, kskClosing, kskImport})
        EXPECT_FALSE(sources.contains(k));

    // The name is left empty, so the stored name comes only from the typed text.
    TKrScheme blank = SalesScheme(QString(), 2);
    TfrmKrScheme form(nullptr, &Schemes, blank, QStringLiteral("anna"), true);
    EXPECT_EQ(form.TitleText(), QStringLiteral("Nowy schemat księgowania"));
    EXPECT_EQ(form.SourceCombo()->count(), 18);
    EXPECT_EQ(form.SourceCombo()->currentText(), QStringLiteral("Faktura sprzedaży"));
    // The spaces around the texts and the small letters of the journal code are deliberate: Save
    // has to trim all three fields and turn " spr " into SPR.
    TypeInto(form.NameEdit(), QStringLiteral("  Sprzedaż krajowa "));
    TypeInto(form.JournalEdit(), QStringLiteral(" spr "));
    TypeInto(form.ConditionEdit(), QStringLiteral(" KRAJ=PL "));

    // One above the highest allowed value. The field itself takes 10000, so it is Save that has to
    // refuse it; the name is already filled in and cannot be the cause.
    form.OrderEdit()->SetValue(10000);
    EXPECT_FALSE(form.Save());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Kolejność schematu musi być liczbą od 0 do 9999."));
    EXPECT_TRUE(Schemes.GetSchemes(Company).isEmpty());

    form.OrderEdit()->SetValue(20);
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    const TKrSchemes stored = Schemes.GetSchemes(Company);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).Name, QStringLiteral("Sprzedaż krajowa"));
    EXPECT_EQ(stored.at(0).JournalCode, QStringLiteral("SPR"));
    EXPECT_EQ(stored.at(0).Condition, QStringLiteral("KRAJ=PL"));
    EXPECT_EQ(stored.at(0).Order, 20);
    EXPECT_EQ(stored.at(0).Lines.size(), 2);
    // Saving also updates the dialog's own scheme, which now carries the stored id and the first
    // version number.
    EXPECT_EQ(form.Scheme().Id, stored.at(0).Id);
    EXPECT_EQ(form.Scheme().Version, 1);

    // A second scheme of the same name and source is refused by the repository, in the status line.
    TfrmKrScheme twin(nullptr, &Schemes, SalesScheme(QStringLiteral("Sprzedaż krajowa"), 2), QStringLiteral("anna"), true);
    EXPECT_FALSE(twin.Save());
    EXPECT_EQ(twin.StatusText(), QStringLiteral("Schemat „Sprzedaż krajowa” dla źródła „Faktura sprzedaży” już jest."));
}

TEST_F(KrSchemeFormTest, ExcludedSourceNoRepositoryAndReadOnlyDialogsWriteNothing)
{
    // The scheme has a name and a line, so the source is the only thing that can stop the save. As
    // kskManual is not offered, the combo box has nothing to select and stays at -1.
    TKrScheme manual = SalesScheme(QStringLiteral("Ręczny"), 1);
    manual.Source = kskManual;
    TfrmKrScheme form(nullptr, &Schemes, manual, QStringLiteral("anna"), true);
    EXPECT_EQ(form.SourceCombo()->currentIndex(), -1);
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wybierz źródło dokumentów."));

    // A try block and not EXPECT_THROW, because the text of the exception is checked too.
    try {
        TfrmKrScheme none(nullptr, nullptr, manual, QStringLiteral("anna"), true);
        FAIL();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Okno schematu wymaga repozytorium schematów."));
    }
    try {
        TfrmKrSchemeLine none(nullptr, nullptr, manual, -1, QStringLiteral("anna"), true);
        FAIL();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Okno pozycji schematu wymaga repozytorium schematów."));
    }

    // The last argument, false, opens both dialogs for viewing only.
    TfrmKrScheme view(nullptr, &Schemes, SalesScheme(QStringLiteral("Podgląd"), 2), QStringLiteral("anna"), false);
    TfrmKrSchemeLine lineView(nullptr, &Schemes, SalesScheme(QStringLiteral("Podgląd"), 2), 0, QStringLiteral("anna"), false);
    // Both pointers are cast to the common base because a braced list in a range loop needs a
    // single element type.
    for (TAppCodeForm* f : {static_cast<TAppCodeForm*>(&view), static_cast<TAppCodeForm*>(&lineView)}) {
        EXPECT_EQ(f->StatusText(), KrSchemeReadOnlyText());
        EXPECT_FALSE(f->StatusIsError());
        EXPECT_NE(FooterButton(f, QStringLiteral("Zamknij")), nullptr);
        EXPECT_EQ(FooterButton(f, QStringLiteral("Zapisz")), nullptr);
    }
    EXPECT_FALSE(view.NameEdit()->isEnabled());
    EXPECT_FALSE(lineView.AccountEdit()->isEnabled());
    // Save is called although there is no button for it: the method has to refuse on its own. The
    // empty list below also covers the failed save at the start of the test.
    EXPECT_FALSE(view.Save());
    EXPECT_FALSE(lineView.Save());
    EXPECT_TRUE(Schemes.GetSchemes(Company).isEmpty());
}

TEST_F(KrSchemeFormTest, LineDialogNormalisesThePatternAndChecksTheRepeatMode)
{
    // A header without lines that is not stored yet. The first line dialog therefore has to store
    // the scheme together with its line.
    TKrScheme s = SalesScheme(QStringLiteral("Sprzedaż"), 0);
    {
        // Index -1 asks for a new line. After the save LineIndex() gives the line's real position,
        // here 0.
        TfrmKrSchemeLine first(nullptr, &Schemes, s, -1, QStringLiteral("anna"), true);
        EXPECT_EQ(first.TitleText(), QStringLiteral("Nowa pozycja schematu"));
        EXPECT_EQ(first.SubtitleText(), QStringLiteral("Faktura sprzedaży - Sprzedaż"));
        EXPECT_EQ(first.SideCombo()->currentText(), QStringLiteral("Wn"));
        EXPECT_EQ(first.RepeatCombo()->currentText(), QStringLiteral("Raz na dokument"));
        TypeInto(first.AccountEdit(), QStringLiteral(" 201 - {kontrahent} "));
        TypeInto(first.AmountEdit(), QStringLiteral(" brutto "));
        TypeInto(first.DescriptionEdit(), QStringLiteral(" Faktura {NUMER} "));
        ASSERT_TRUE(first.Save()) << first.StatusText().toStdString();
        // The dialog's result replaces the local scheme; without this the second dialog would
        // start again from the scheme with no lines.
        s = first.Scheme();
        EXPECT_EQ(first.LineIndex(), 0);
    }
    ASSERT_EQ(s.Lines.size(), 1);
    // The account pattern loses its inner spaces too and gets its placeholder in capitals, so "
    // 201 - {kontrahent} " becomes 201-{KONTRAHENT}. The amount expression is only trimmed and
    // keeps its small letters.
    EXPECT_EQ(s.Lines.at(0).AccountPattern, QStringLiteral("201-{KONTRAHENT}"));
    EXPECT_EQ(s.Lines.at(0).AmountExpression, QStringLiteral("brutto"));
    EXPECT_EQ(s.Lines.at(0).Description, QStringLiteral("Faktura {NUMER}"));

    TfrmKrSchemeLine second(nullptr, &Schemes, s, -1, QStringLiteral("anna"), true);
    // The new line is offered on the credit side now that the scheme has its debit line; in the
    // empty scheme above it was debit.
    EXPECT_EQ(second.SideCombo()->currentText(), QStringLiteral("Ma"));
    TypeInto(second.AccountEdit(), QStringLiteral("{konto_kategorii}"));
    TypeInto(second.AmountEdit(), QStringLiteral("NETTO"));
    // The repeat mode is still once per document, where there is no single category to take the
    // account from.
    EXPECT_FALSE(second.Save());
    EXPECT_TRUE(second.StatusIsError());
    EXPECT_EQ(second.StatusText(), QStringLiteral("Wzór {KONTO_KATEGORII} albo {KONTO_POZYCJI} wymaga powtarzania dla "
                                                  "każdej pozycji albo każdej kategorii."));
    EXPECT_EQ(Schemes.GetSchemes(Company).at(0).Lines.size(), 1);
    // The caption is checked right after the index, so a changed order of the list shows up here
    // and not as a wrong mode in the database.
    second.RepeatCombo()->setCurrentIndex(3);
    EXPECT_EQ(second.RepeatCombo()->currentText(), QStringLiteral("Każda kategoria"));
    ASSERT_TRUE(second.Save()) << second.StatusText().toStdString();
    EXPECT_EQ(second.LineIndex(), 1);
    const TKrScheme stored = Schemes.GetSchemes(Company).at(0);
    ASSERT_EQ(stored.Lines.size(), 2);
    EXPECT_EQ(stored.Lines.at(1).AccountPattern, QStringLiteral("{KONTO_KATEGORII}"));
    EXPECT_EQ(stored.Lines.at(1).RepeatMode, ksrCategory);
    EXPECT_EQ(stored.Lines.at(1).Side, ksCredit);

    // Saving the same new line twice replaces it rather than adding it again.
    ASSERT_TRUE(second.Save());
    // The first save moved LineIndex() from -1 to 1, so the second one writes to that line.
    EXPECT_EQ(Schemes.GetSchemes(Company).at(0).Lines.size(), 2);

    // Placeholder variants: at the start of a later variant it is accepted, after a number it is refused.
    TfrmKrSchemeLine edit(nullptr, &Schemes, second.Scheme(), 1, QStringLiteral("anna"), true);
    // The title counts from one, the index from zero.
    EXPECT_EQ(edit.TitleText(), QStringLiteral("Pozycja 2 schematu"));
    edit.RepeatCombo()->setCurrentIndex(1);
    // setText replaces the whole pattern, where TypeInto would add to it. The bar separates the
    // variants, so the placeholder opens the second one.
    edit.AccountEdit()->setText(QStringLiteral("402|{KONTO_POZYCJI}"));
    ASSERT_TRUE(edit.Save()) << edit.StatusText().toStdString();
    // Without the bar this is a single variant, and the placeholder stands after 402 instead of at
    // its start.
    edit.AccountEdit()->setText(QStringLiteral("402{KONTO_POZYCJI}"));
    EXPECT_FALSE(edit.Save());
    EXPECT_EQ(edit.StatusText(), QStringLiteral("Znacznik {KONTO_POZYCJI} musi być na początku wariantu wzoru konta."));
    // The refused pattern has not replaced the one saved before it.
    EXPECT_EQ(Schemes.GetSchemes(Company).at(0).Lines.at(1).AccountPattern, QStringLiteral("402|{KONTO_POZYCJI}"));
}

TEST_F(KrSchemeFormTest, NewLineRenumbersLinesWithGaps)
{
    TKrScheme s = SalesScheme(QStringLiteral("Sprzedaż"), 2);
    s.Lines[0].Order = 5;
    s.Lines[1].Order = 9;
    // Index 7 lies beyond the two lines, and the dialog treats it as a new line. Its order is the
    // number of lines plus one, so 3, and not 10, which would follow the highest order in use.
    TfrmKrSchemeLine form(nullptr, &Schemes, s, 7, QStringLiteral("anna"), true);
    EXPECT_EQ(form.CurrentLine().Order, 3);
    TypeInto(form.AccountEdit(), QStringLiteral("221"));
    TypeInto(form.AmountEdit(), QStringLiteral("VAT"));
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    QList<int> orders;
    const TKrSchemes stored = Schemes.GetSchemes(Company); // kept: the loop reads into it
    for (const TKrSchemeLine& l : stored.at(0).Lines)
        orders << l.Order;
    // Saving turns the orders 5, 9 and 3 into 1, 2, 3 by position in the list, so the new line
    // stays last although its number was the lowest. The extra parentheses keep the macro from
    // splitting the braces at their commas.
    EXPECT_EQ(orders, (QList<int>{1, 2, 3}));
    EXPECT_EQ(form.Scheme().Lines.at(2).AccountPattern, QStringLiteral("221"));
}

// The scheme is not stored; the dialog is shown as for a new scheme, with the name and source
// already set.
ARDENO_APP_WINDOW(KrSchemeForm, [] {
    auto base = std::make_shared<TKrSchemeFormBase>();
    auto form = std::make_unique<TfrmKrScheme>(nullptr, &base->Schemes, base->SalesScheme(QStringLiteral("Sprzedaż"), 2),
                                               QStringLiteral("anna"), true);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrSchemeLineForm, [] {
    auto base = std::make_shared<TKrSchemeFormBase>();
    // Index 0 opens the existing debit line, so the account and amount fields are filled when the
    // window is checked.
    auto form = std::make_unique<TfrmKrSchemeLine>(nullptr, &base->Schemes, base->SalesScheme(QStringLiteral("Sprzedaż"), 2),
                                                   0, QStringLiteral("anna"), true);
    return AppWindowSample(std::move(form), base);
});
