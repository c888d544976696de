/*
 * Drives the debt letter window and the register window through their public methods and widgets,
 * against a test database, and checks what is proposed, stored, printed and reported. A request
 * built by small helpers goes into Initialize; the form then proposes a number and builds the
 * letter, and Print writes it to the register before handing a document to the Printer callback.
 * Callbacks for printing, confirming and fetching are replaced by lambdas that count or record, so
 * a test can prove that a refused action stopped early. Session rights are global state, set by
 * the book and cleared when it ends. The last part registers both windows, filled with sample
 * data, in the window catalogue.
 */
#include "finance/settlements/uDebtLetterForm.h"
#include "finance/settlements/uDebtLetterRepository.h"
#include "finance/settlements/uDebtLettersForm.h"
#include "finance/settlements/uInterestRateRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Nothing has been paid on the invoice: outstanding equals gross. Due 2025-03-31 gives an issue
// date of 2025-03-17 and 1230 PLN open. The document id is the same for each call, so two of these
// invoices in one request would share it.
TDebtInvoice DfInvoice(const char* ANumber, TDateTime ADue)
{
    TDebtInvoice i;
    i.DocumentId = 5;
    i.Number = QString::fromLatin1(ANumber);
    i.IssueDate = ADue - 14;
    i.DueDate = ADue;
    i.Gross = Currency::FromInt(1230);
    i.Outstanding = i.Gross;
    i.CurrencyCode = QStringLiteral("PLN");
    return i;
}

// ARegister may be null, which gives a form that can print but has nowhere to save or take numbers
// from. Leaving out the tax id makes the form open with other interest and compensation defaults.
// With these dates the invoice is 30 days past due on the document date.
TDebtLetterRequest DfRequest(TDebtLetterRepository* ARegister, bool AWithTaxId = true)
{
    TDebtLetterRequest r;
    r.Creditor.Name = QStringLiteral("Beta SA");
    r.Debtor.Name = QStringLiteral("Alfa Sp. z o.o.");
    if (AWithTaxId)
        r.Debtor.TaxId = QStringLiteral("5260250274");
    r.Invoices = {DfInvoice("FV/1/2025", EncodeDate(2025, 3, 31))};
    r.DocumentDate = EncodeDate(2025, 4, 30);
    r.Register = ARegister;
    r.CurrentUser = QStringLiteral("jan");
    return r;
}

// A company with its register and a user who may write in the settlements.
struct TDebtWindowBook {
    // The body runs after the members are built, so the database and the company exist by the time
    // the schema is created. The edit right granted here is what lets the tests save and cancel.
    TDebtWindowBook()
    {
        TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {QStringLiteral("SETTLEMENTS:edycja")});
        Register.CreateSchema();
    }
    // The session user outlives the book unless it is reset, and some tests replace it with a user
    // of fewer rights; clearing it here keeps that from leaking into the next test.
    ~TDebtWindowBook() { SetSessionUser(nullptr); }
    // Counts straight from the table instead of asking the repository, so a wrong List could not
    // hide a missing or a doubled save.
    int Letters()
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM windykacja_dokument"));
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // Keep this order of members: the company is added through Db, and Register takes the address
    // of Db's connection together with the company id. Destruction runs backwards, so the register
    // goes before the database it points to.
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TDebtLetterRepository Register{&Db.Connection(), Company};
};

class DebtLetterFormTest : public ::testing::Test {
protected:
    TDebtWindowBook Book;
};

// Sends the key to whatever has the focus, as a keyboard would, and falls back to the active
// window when no widget has it. The assertion leaves only this helper, not the calling test, so
// the caller goes on after a failure.
void DfKey(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_TRUE(target);
    QTest::keyClick(target, static_cast<Qt::Key>(AKey), AModifiers);
}

} // namespace

TEST_F(DebtLetterFormTest, PrintSavesOnceAndAChangeProposesTheNextNumber)
{
    TfrmDebtLetter form(nullptr);
    int printed = 0;
    // The number is read from the field at the moment of printing, so this also checks that title
    // and field agree on later prints, after the number has moved on.
    form.Printer() = [&](const TPrintDocument& ADocument) {
        ++printed;
        EXPECT_EQ(ADocument.Title, QStringLiteral("Wezwanie do zapłaty nr ") + form.NumberEdit()->text());
    };
    form.Initialize(DfRequest(&Book.Register));
    EXPECT_EQ(form.NumberEdit()->text(), QStringLiteral("WZ/1/2025"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Dłużnik: Alfa Sp. z o.o. (NIP 5260250274)"));
    ASSERT_TRUE(form.HasLetter()) << form.StatusText().toStdString();
    EXPECT_TRUE(form.Print());
    // A second print of an unchanged letter reaches the printer again but reuses the stored row:
    // two printouts, one letter.
    EXPECT_TRUE(form.Print());
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(Book.Letters(), 1);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wezwanie do zapłaty nr WZ/1/2025 zapisano w rejestrze wezwań i not."));
    EXPECT_FALSE(form.StatusIsError());

    // Changing the content cuts the tie to the saved row: SavedId falls back to 0 and a fresh
    // number is proposed, so the next print adds a second row instead of altering the issued
    // WZ/1/2025.
    form.InterestDateEdit()->SetDate(QDate(2025, 5, 15));
    EXPECT_EQ(form.NumberEdit()->text(), QStringLiteral("WZ/2/2025"));
    EXPECT_EQ(form.SavedId(), 0);
    EXPECT_TRUE(form.Print());
    EXPECT_EQ(Book.Letters(), 2);

    // A typed number stays; a taken one is refused and nothing is printed.
    form.NumberEdit()->setText(QStringLiteral("WZ/1/2025"));
    EXPECT_EQ(form.NumberEdit()->text(), QStringLiteral("WZ/1/2025"));
    EXPECT_FALSE(form.Print());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Numer WZ/1/2025 jest już w rejestrze - wybierz kolejny numer."));
    // Still the three prints from before (two of the first letter, one of the second): the save
    // comes first, and its refusal keeps the document from the printer.
    EXPECT_EQ(printed, 3);

    // A user who may only look: the save is refused and nothing prints.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("SETTLEMENTS:podglad")});
    // A free number is set first, so that the refusal can come only from the missing right and not
    // from the clash tested above.
    form.NumberEdit()->setText(QStringLiteral("WZ/7/2025"));
    EXPECT_FALSE(form.Print());
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Brak uprawnienia")));
    EXPECT_EQ(printed, 3);
    EXPECT_EQ(Book.Letters(), 2);
}

TEST_F(DebtLetterFormTest, OpensByTheDebtorAndTheRegister)
{
    TfrmDebtLetter form(nullptr);
    // No tax id on the debtor: the form picks the second interest kind and leaves compensation
    // off. The note below, for a debtor with a tax id, gets the first kind and compensation on.
    form.Initialize(DfRequest(nullptr, false));
    EXPECT_EQ(form.InterestKindCombo()->currentIndex(), 1);
    EXPECT_FALSE(form.CompensationCheck()->isChecked());
    EXPECT_TRUE(form.Letter().Title().startsWith(QStringLiteral("Wezwanie do zapłaty")));

    TDebtLetterRequest note = DfRequest(nullptr);
    note.Kind = TDebtLetterKind::dlkInterestNote;
    // The same form is initialized again, so defaults left by the first request must give way to
    // those of the new one.
    form.Initialize(note);
    EXPECT_EQ(form.InterestKindCombo()->currentIndex(), 0);
    EXPECT_TRUE(form.CompensationCheck()->isChecked());
    EXPECT_EQ(form.NumberEdit()->text(), QStringLiteral("NO/1/2025"));
    // The paid-from date belongs to interest notes: it opens at 1 January 2025 for a document
    // dated 2025-04-30, and the field is hidden once the kind becomes a demand.
    EXPECT_EQ(form.PaidFromEdit()->Date(), QDate(2025, 1, 1));
    EXPECT_TRUE(form.PaidFromEdit()->isVisibleTo(&form));
    // Without a euro rate the compensation is left out with a warning, in the error colour.
    EXPECT_TRUE(form.StatusIsError());
    // The date in the warning is the day after the due date of 2025-03-31.
    EXPECT_TRUE(form.StatusText().contains(QStringLiteral("rekompensata pominięta - brak kursu euro NBP sprzed 2025.04.01.")));
    // Switching to a demand without a register empties the number; printing saves nothing.
    form.KindCombo()->setCurrentIndex(0);
    EXPECT_EQ(form.NumberEdit()->text(), QString());
    EXPECT_EQ(form.TitleText(), QStringLiteral("Wezwanie do zapłaty"));
    EXPECT_FALSE(form.PaidFromEdit()->isVisibleTo(&form));
    int printed = 0;
    form.Printer() = [&](const TPrintDocument&) { ++printed; };
    form.CompensationCheck()->setChecked(false);
    EXPECT_TRUE(form.Print());
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(form.StatusText().contains(QStringLiteral("zapisano")));
    EXPECT_EQ(Book.Letters(), 0);

    // Without a rate repository in the request the update is refused with a message, yet the label
    // still shows a reference rate, so the form does not depend on a database for it.
    EXPECT_FALSE(form.UpdateRates());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Stopy NBP można pobrać tylko przy połączeniu z bazą danych."));
    EXPECT_TRUE(form.RatesLabel()->text().startsWith(QStringLiteral("Stopa referencyjna NBP: 3,75% od ")));
}

TEST_F(DebtLetterFormTest, RatesAreDownloadedOnAWorkerOverItsOwnConnection)
{
    TInterestRateRepository rates(&Book.Db.Connection());
    rates.CreateSchema();
    QStringList asked;
    // Stands in for the network and records each address asked for. The archive answers with an
    // empty table, so the one rate in the current table is the only possible source of the count
    // of 1 in the status.
    rates.Fetch() = [&](const QString& AUrl) {
        asked << AUrl;
        if (AUrl.endsWith(TInterestRateRepository::ArchivePath))
            return QStringLiteral("<stopy_procentowe_archiwum></stopy_procentowe_archiwum>");
        return QStringLiteral("<stopy_procentowe><tabela kod=\"ref\" id=\"stopy\"><pozycja id=\"ref\" nazwa=\"Stopa referencyjna\" "
                              "oprocentowanie=\"3,25\" obowiazuje_od=\"2026-06-04\" /></tabela></stopy_procentowe>");
    };
    rates.BaseUrl() = QStringLiteral("http://nbp.test");
    TfrmDebtLetter form(nullptr);
    TDebtLetterRequest r = DfRequest(nullptr);
    // Only the rate repository is set, with no letter register: downloading rates does not need
    // one.
    r.Rates = &rates;
    form.Initialize(r);
    ASSERT_TRUE(form.UpdateRates()) << form.StatusText().toStdString();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Pobrano stopy referencyjne z NBP - nowe lub zmienione: 1."));
    EXPECT_TRUE(form.RatesLabel()->text().startsWith(QStringLiteral("Stopa referencyjna NBP: 3,25% od ")));
    EXPECT_EQ(rates.GetRates().last().Rate, Currency::FromString(QStringLiteral("3.25")));

    // A user who may only look downloads nothing.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("SETTLEMENTS:podglad")});
    // Emptied so that a later entry could only come from the refused call; the list staying empty
    // shows that the right is checked before anything is fetched.
    asked.clear();
    EXPECT_FALSE(form.UpdateRates());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(DebtLetterFormTest, PlacesAndOverpaymentWarnings)
{
    struct Case {
        const char* Line;
        const char* Place;
    };
    // A leading postal code is cut only in the form of two digits, a dash and three digits, and
    // outer spaces go too. "00950 Warszawa" has no dash and stays whole, as does a line with no
    // code; an empty line gives an empty place.
    const Case cases[] = {{"00-950 Warszawa", "Warszawa"}, {"  00-950   Nowy Sącz  ", "Nowy Sącz"}, {" Warszawa ", "Warszawa"},
                          {"ul. Długa 1", "ul. Długa 1"}, {"00950 Warszawa", "00950 Warszawa"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(TfrmDebtLetter::PlaceFromAddress(QString::fromUtf8(c.Line)), QString::fromUtf8(c.Place)) << c.Line;

    // Lower-case currency and padded description are deliberate: the warning must show "PLN" and
    // "(KP/1)". The second surplus has no description and must appear without brackets.
    TSettlementSurplus one;
    one.Amount = Currency::FromInt(100);
    one.CurrencyCode = QStringLiteral("pln");
    one.Description = QStringLiteral(" KP/1 ");
    TSettlementSurplus two = one;
    two.Amount = Currency::FromInt(50);
    two.CurrencyCode = QStringLiteral("EUR");
    two.Description.clear();
    TSettlementSurplus none = one;
    none.Amount = Currency();
    // A surplus of zero is left out before the wording is chosen. Alone it gives no warning, and
    // beside a real one the sentence stays in the singular; the kind of letter decides the ending.
    EXPECT_EQ(TfrmDebtLetter::SurplusWarning({none}, TDebtLetterKind::dlkPaymentDemand), QString());
    EXPECT_EQ(TfrmDebtLetter::SurplusWarning({one, none}, TDebtLetterKind::dlkInterestNote),
              QStringLiteral("Kontrahent ma nierozliczoną nadpłatę 100,00 PLN (KP/1) - rozważ jej zaliczenie przed wysłaniem noty odsetkowej."));
    const QString both = QStringLiteral("Kontrahent ma nierozliczone nadpłaty: 100,00 PLN (KP/1), 50,00 EUR - rozważ ich zaliczenie przed wysłaniem wezwania.");
    EXPECT_EQ(TfrmDebtLetter::SurplusWarning({one, two}, TDebtLetterKind::dlkPaymentDemand), both);

    TfrmDebtLetter form(nullptr);
    TDebtLetterRequest r = DfRequest(nullptr);
    r.Surpluses = {one, two};
    form.Initialize(r);
    EXPECT_TRUE(form.SurplusLabel()->isVisibleTo(&form));
    // The surplus warning comes first in the status line, followed by a space and the rest of the
    // message.
    EXPECT_TRUE(form.StatusText().startsWith(both + QLatin1Char(' ')));
    EXPECT_TRUE(form.StatusIsError());
}

TEST_F(DebtLetterFormTest, TheRegisterWindowListsReprintsAndCancels)
{
    TfrmDebtLetters empty(nullptr);
    // A null register throws, and the same window can still be initialized properly afterwards.
    EXPECT_THROW(empty.Initialize(nullptr, QString()), EArgumentNilException);
    empty.Initialize(&Book.Register, QStringLiteral("jan"));
    EXPECT_EQ(empty.StatusText(), QStringLiteral("Rejestr jest pusty - dokument trafia do rejestru przy wydruku wezwania albo noty."));
    EXPECT_FALSE(empty.Reprint(0));
    EXPECT_EQ(empty.StatusText(), QStringLiteral("Wybierz dokument na liście."));

    TfrmDebtLetter letter(nullptr);
    // Printing is the way a document gets into the register here, so the note is printed with a
    // printer that does nothing.
    letter.Printer() = [](const TPrintDocument&) {};
    TDebtLetterRequest note = DfRequest(&Book.Register);
    note.Kind = TDebtLetterKind::dlkInterestNote;
    letter.Initialize(note);
    letter.CompensationCheck()->setChecked(false);
    ASSERT_TRUE(letter.Print()) << letter.StatusText().toStdString();

    TfrmDebtLetters list(nullptr);
    QStringList asked;
    // The lambda holds this by reference, so flipping it later changes the reply of the same
    // callback without setting Confirm again.
    bool answer = false;
    list.Confirm() = [&](const QString& AMessage) {
        asked << AMessage;
        return answer;
    };
    QList<QString> titles;
    list.Printer() = [&](const TPrintDocument& ADocument) { titles << ADocument.Title; };
    // The name passed in differs from the session user. The right to cancel still comes from the
    // session, where the book has granted it to "jan".
    list.Initialize(&Book.Register, QStringLiteral("ewa"));
    ASSERT_EQ(list.Records().size(), 1);
    ASSERT_EQ(list.FocusedIndex(), 0);
    EXPECT_EQ(GetGridValue(list.View(), 0, 5).toString(), QStringLiteral("5260250274"));
    // Answering no leaves the record as it was, though the question has been asked once.
    EXPECT_FALSE(list.CancelDocument(0));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QStringLiteral("Anulować Nota odsetkowa NO/1/2025 dla Alfa Sp. z o.o.? Dokument zostanie w rejestrze jako anulowany, "
                                            "a odsetki z noty będzie można naliczyć ponownie."));
    EXPECT_FALSE(list.Records().first().Cancelled);
    answer = true;
    EXPECT_TRUE(list.CancelDocument(0));
    EXPECT_EQ(list.StatusText(), QStringLiteral("Anulowano: Nota odsetkowa NO/1/2025."));
    EXPECT_EQ(GetGridValue(list.View(), 0, 10).toString(), QStringLiteral("anulowany"));
    EXPECT_FALSE(list.CancelDocument(0));
    // Two questions for three attempts: the already cancelled document is turned away before the
    // user is asked.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(list.StatusText(), QStringLiteral("Nota odsetkowa NO/1/2025 jest już anulowany."));
    // Cancelling does not block a reprint, and the title is that of the note as issued. The list
    // holds just this one title, so neither cancelling nor the refusals printed anything.
    EXPECT_TRUE(list.Reprint(0));
    EXPECT_EQ(titles, QList<QString>{QStringLiteral("Nota odsetkowa nr NO/1/2025")});
}

TEST_F(DebtLetterFormTest, ANewDayIsTypedAndPrintedByKeys)
{
    TfrmDebtLetter form(nullptr);
    int printed = 0;
    form.Printer() = [&](const TPrintDocument&) { ++printed; };
    form.Initialize(DfRequest(&Book.Register));
    form.show();
    QApplication::setActiveWindow(&form);
    // Key events go to the focus widget, which exists only while the window is active, so the test
    // must wait here before setting the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.InterestDateEdit()->setFocus();
    QApplication::processEvents();
    // Selects the date already in the field, so the typed text replaces it instead of being
    // inserted into it.
    DfKey(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20.05.2025"));
    int tabs = 0;
    // Walks the real tab order, so the test does not depend on how many fields lie between. The
    // limit of 40 ends the loop if the button cannot be reached, and the assertion below then
    // fails.
    while (QApplication::focusWidget() != form.PrintButton() && tabs < 40) {
        DfKey(Qt::Key_Tab);
        ++tabs;
    }
    ASSERT_EQ(QApplication::focusWidget(), form.PrintButton());
    DfKey(Qt::Key_Space);
    EXPECT_EQ(printed, 1);
    const QList<TDebtLetterRecord> stored = Book.Register.List();
    ASSERT_EQ(stored.size(), 1);
    // The typed day must have become the form's date by the time of the print, since the saved
    // record carries 20 May and not the date the form opened with.
    EXPECT_EQ(stored.first().InterestDate, EncodeDate(2025, 5, 20));
    EXPECT_EQ(stored.first().Number, QStringLiteral("WZ/1/2025"));
    form.close();
}

ARDENO_APP_WINDOW(DebtLetter, [] {
    // The form gets a raw pointer to the book's register, so the book is shared and handed over
    // with the form; as a plain local it would be gone when the lambda returns.
    auto book = std::make_shared<TDebtWindowBook>();
    auto form = std::make_unique<TfrmDebtLetter>(nullptr);
    TDebtLetterRequest r = DfRequest(&book->Register);
    TSettlementSurplus s;
    s.Amount = Currency::FromInt(120);
    s.CurrencyCode = QStringLiteral("PLN");
    s.Description = QStringLiteral("KP/KG/3/2025");
    r.Surpluses = {s};
    form->Initialize(r);
    return AppWindowSample(std::move(form), book);
});
ARDENO_APP_WINDOW(DebtLetters, [] {
    auto book = std::make_shared<TDebtWindowBook>();
    TDebtLetterOptions o = DefaultDebtLetterOptions(TDebtLetterKind::dlkPaymentDemand, EncodeDate(2025, 4, 30));
    o.Number = QStringLiteral("WZ/1/2025");
    TDebtLetterRequest r = DfRequest(nullptr);
    // Saves a letter built directly, without a letter window, so that the list opens with one row.
    // The number is set by hand above because the register refuses a document without one.
    book->Register.Save(BuildDebtLetter(o, r.Creditor, QString(), r.Debtor, r.Invoices, BuiltInReferenceRates(), {}), QStringLiteral("jan"));
    auto form = std::make_unique<TfrmDebtLetters>(nullptr);
    form->Initialize(&book->Register, QStringLiteral("jan"));
    return AppWindowSample(std::move(form), book);
});
