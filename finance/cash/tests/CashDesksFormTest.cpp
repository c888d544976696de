/*
 * Drives the list of cash desks and the desk editor without a person at the screen, over a real
 * repository on a test database. The list calls replaceable functions where it would open the
 * editor or ask a question, and the tests put their own in, so data runs from the list to an
 * editor, into the store and back to the list's texts. What a window permits comes from the access
 * object or flag given to it, and dates are fixed wherever the window takes a working day. At the
 * end both windows are registered in the catalog of window samples, together with a database of
 * their own.
 */
#include "finance/cash/tests/CashTestSupport.h"

#include "finance/cash/uCashDeskUi.h"
#include "finance/cash/uCashDesksForm.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Holds the five rights, so a refusal in a test using it has a cause other than the access.
TCashDeskAccess FullAccess()
{
    TCashDeskAccess a;
    a.UserName = QStringLiteral("Jan Kowalski (jan)");
    a.Permissions = {upView, upAdd, upEdit, upDelete, upPrint};
    return a;
}

// With the NIP, which the desks list shows beside the name.
TCompany DeskCompany(int AId)
{
    TCompany c = CashCompany(AId);
    c.Nip = QStringLiteral("5260250274");
    return c;
}

// A book of its own for the window checks of the catalog.
struct TCashWindowBook {
    // Members are built in the order written: Company is a row in Db, and Store needs both. They
    // are destroyed in reverse, so the repository goes before its database.
    TInvoiceTestSignIn SignIn;
    TCashSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TCashDeskRepository Store{&Db.Connection(), Company};
    TCashDeskAccess Access = FullAccess();
    // Saves one desk with the defaults of NewDesk. The sample of the editor takes the first desk
    // of the list and needs it to be there.
    TCashWindowBook()
    {
        Store.CreateSchema();
        TCashDesk d = TCashDesk::NewDesk(Company, EncodeDate(2025, 1, 1));
        Store.SaveDesk(d, QStringLiteral("jan"));
    }
};

class CashDesksFormTest : public CashBookTest {
protected:
    // Opens the list with 15 March 2025 as the working day, so that balances and the proposed
    // opening date don't depend on the day the tests run.
    std::unique_ptr<TfrmCashDesks> List(const TCashDeskAccess& AAccess = FullAccess())
    {
        auto form = std::make_unique<TfrmCashDesks>(nullptr, &Store, DeskCompany(Company), AAccess, Day(2025, 3, 15));
        form->show();
        return form;
    }
};

TEST_F(CashDesksFormTest, TheFirstDeskIsProposedAndItsExampleFollowsThePatterns)
{
    auto list = List();
    EXPECT_EQ(list->SubtitleText(), QStringLiteral("Firma testowa (NIP 526-025-02-74)"));
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Kas: 0, aktywnych: 0."));
    TCashDesk proposed;
    // Stands in for the dialog. The desk goes in as the list proposes it and must come back as
    // saved; the result tells the list whether anything was saved.
    list->Editor = [&](TCashDesk& ADesk) {
        proposed = ADesk;
        TfrmCashDesk editor(nullptr, &Store, DeskCompany(Company), ADesk, QStringLiteral("jan"), true);
        // The example uses the current year, not the working day of the list, so the expected text
        // has to be worked out at run time.
        const QString year = QString::number(ToQDate(Date()).year());
        EXPECT_EQ(editor.ExampleLabel()->text(),
                  QStringLiteral("Przykład: KP/KG/1/%1, KW/KG/1/%1, raport RK/KG/1/%1.").arg(year));
        // The example follows the typing at once and shows the symbol in upper case, before
        // anything is saved.
        editor.SymbolEdit()->setText(QStringLiteral("kg2"));
        EXPECT_EQ(editor.ExampleLabel()->text(), QStringLiteral("Przykład: KP/KG2/1/%1, KW/KG2/1/%1, raport RK/KG2/1/%1.").arg(year));
        editor.CurrencyCombo()->setCurrentText(QStringLiteral("eur"));
        editor.OpeningBalanceEdit()->SetValue(250.5);
        EXPECT_TRUE(editor.Save());
        // Hands the saved desk back to the list, whose status line then names KG2 and EUR.
        ADesk = editor.Desk();
        return true;
    };
    EXPECT_TRUE(list->AddDesk());
    EXPECT_EQ(proposed.Name, QStringLiteral("Kasa główna"));
    EXPECT_EQ(proposed.Symbol, QStringLiteral("KG"));
    EXPECT_EQ(proposed.OpeningDate, Day(2025, 3, 15));
    const TCashDesk stored = Store.GetDesks(false).first();
    EXPECT_EQ(stored.Symbol, QStringLiteral("KG2"));
    EXPECT_EQ(stored.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(stored.OpeningBalance, Zl("250.50"));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano kasę KG2 - Kasa główna (EUR)."));
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Kas: 1, aktywnych: 1."));

    // The second desk must get a name and symbol of its own.
    list->Editor = [&](TCashDesk& ADesk) {
        proposed = ADesk;
        TfrmCashDesk editor(nullptr, &Store, DeskCompany(Company), ADesk, QStringLiteral("jan"), true);
        EXPECT_EQ(editor.TitleText(), QStringLiteral("Nowa kasa"));
        // While the input is invalid, the label shows the first thing to correct instead of an
        // example; Save refuses with the same text.
        EXPECT_EQ(editor.ExampleLabel()->text(), QStringLiteral("Podaj nazwę kasy."));
        EXPECT_FALSE(editor.Save());
        EXPECT_EQ(editor.StatusText(), QStringLiteral("Podaj nazwę kasy."));
        EXPECT_TRUE(editor.StatusIsError());
        return false;
    };
    EXPECT_FALSE(list->AddDesk());
    // Kasa główna and KG are proposed for the first desk alone. After that both stay empty, so the
    // user has to choose.
    EXPECT_EQ(proposed.Name, QString());
    EXPECT_EQ(proposed.Symbol, QString());
}

TEST_F(CashDesksFormTest, TheListShowsBalancesAndLocksWhatTheDeskHas)
{
    TCashDesk desk = SavedDesk(Day(2025, 3, 1), "100");
    Saved(desk, cdkReceipt, Day(2025, 3, 10), "20");
    Saved(desk, cdkReceipt, Day(2025, 3, 20), "5"); // after the working day
    // Opens after the working day, so the list can't work out a balance for 15 March and shows the
    // opening 7 instead.
    TCashDesk later = SavedDesk(Day(2025, 4, 1), "7", crpMonth, QStringLiteral("KX"));
    later.Active = false;
    Store.SaveDesk(later, QStringLiteral("jan"));
    // Any report locks the opening day and balance, while the documents lock the currency; this
    // desk has both.
    const TCashReport report = Store.NewReport(desk.Id, Day(2025, 3, 10), QStringLiteral("jan"));
    Store.CloseReport(report.Id, QStringLiteral("jan"));

    auto list = List();
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Kas: 2, aktywnych: 1."));
    ASSERT_EQ(GridRowCount(list->View()), 2);
    // 100 + 20 = 120: the receipt of 20 March lies after the working day and is left out.
    EXPECT_EQ(GetGridValue(list->View(), 0, 6).value<Currency>(), Zl("120"));
    EXPECT_EQ(GetGridValue(list->View(), 1, 6).value<Currency>(), Zl("7")) << "opening after the working day";
    EXPECT_EQ(GetGridValue(list->View(), 1, 8).toString(), QStringLiteral("nie"));

    TfrmCashDesk editor(nullptr, &Store, DeskCompany(Company), Store.LoadDesk(desk.Id), QStringLiteral("jan"), true);
    EXPECT_EQ(editor.TitleText(), QStringLiteral("Kasa KG - Kasa główna"));
    EXPECT_FALSE(editor.CurrencyCombo()->isEnabled());
    EXPECT_FALSE(editor.OpeningDateEdit()->isEnabled());
    EXPECT_FALSE(editor.OpeningBalanceEdit()->isEnabled());
    EXPECT_TRUE(editor.NameEdit()->isEnabled());
    EXPECT_EQ(editor.StatusText(), QStringLiteral("Kasa ma raporty kasowe - dnia rozpoczęcia i stanu początkowego nie można już zmienić."));
    // This desk has no documents, so its currency can still be changed, even though it is
    // inactive.
    TfrmCashDesk empty(nullptr, &Store, DeskCompany(Company), Store.LoadDesk(later.Id), QStringLiteral("jan"), true);
    EXPECT_TRUE(empty.CurrencyCombo()->isEnabled());

    // Deleting a desk with documents keeps it and shows why.
    list->Confirm = [](const QString& AQuestion) {
        EXPECT_EQ(AQuestion, QStringLiteral("Usunąć kasę KG - Kasa główna?"));
        return true;
    };
    ASSERT_TRUE(LocateGridRow(list->View(), desk.Id, 0));
    EXPECT_FALSE(list->DeleteDesk());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Kasa KG - Kasa główna ma dowody albo raporty kasowe - nie można jej usunąć; oznacz ją jako nieaktywną."));
    EXPECT_TRUE(list->StatusIsError());
    // Replaced before the next deletion, because the check above expects the name of the first
    // desk and would fail for KX.
    list->Confirm = [](const QString&) { return true; };
    ASSERT_TRUE(LocateGridRow(list->View(), later.Id, 0));
    EXPECT_TRUE(list->DeleteDesk());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Usunięto kasę KX - Kasa główna."));
    EXPECT_EQ(list->Desks().size(), 1);
}

// The session user stays as the fixture set it, so the refusals here come from the access object
// and the editor's flag, not from the repository.
TEST_F(CashDesksFormTest, AViewerSeesTheDesksOnly)
{
    TCashDesk desk = SavedDesk();
    TCashDeskAccess viewer;
    viewer.UserName = QStringLiteral("ola");
    viewer.Permissions = {upView, upPrint};
    auto list = List(viewer);
    EXPECT_EQ(list->StatusText(), QStringLiteral("Tylko podgląd - zmiany kas wymagają prawa „Kasa gotówkowa”."));
    EXPECT_FALSE(list->AddDeskButton()->isEnabled());
    ASSERT_TRUE(LocateGridRow(list->View(), desk.Id, 0));
    EXPECT_FALSE(list->DeleteButton()->isEnabled());
    // Stays enabled for a viewer, since it is also the way to open a desk and look at it.
    EXPECT_TRUE(list->EditDeskButton()->isEnabled());
    // Called directly, past the disabled button: the method has to check the right itself.
    EXPECT_FALSE(list->AddDesk());

    TfrmCashDesk editor(nullptr, &Store, DeskCompany(Company), desk, viewer.UserName, false);
    EXPECT_FALSE(editor.NameEdit()->isEnabled());
    EXPECT_FALSE(editor.Save());
    QStringList footer;
    // Button texts carry an ampersand for the keyboard shortcut, which is removed before
    // comparing. A read-only editor offers Zamknij and has no Zapisz.
    for (QPushButton* b : editor.findChildren<QPushButton*>())
        footer << b->text().remove(u'&');
    EXPECT_TRUE(footer.contains(QStringLiteral("Zamknij")));
    EXPECT_FALSE(footer.contains(QStringLiteral("Zapisz")));
}

TEST_F(CashDesksFormTest, TheSharedHelpers)
{
    TCashDesk a = TCashDesk::NewDesk(Company, Day(2025, 1, 1));
    // A copy, so the name stays the same and the items differ by symbol, currency and state. PLN
    // isn't shown, another currency is.
    TCashDesk b = a;
    b.Symbol = QStringLiteral("KE");
    b.CurrencyCode = QStringLiteral("EUR");
    b.Active = false;
    // The flag puts an item for all desks in front, which shifts the desks by one: the desk at
    // index 0 becomes item 1.
    EXPECT_EQ(CashDeskListItems({a, b}, true),
              (QStringList{QStringLiteral("Wszystkie kasy"), QStringLiteral("KG - Kasa główna"), QStringLiteral("KE - Kasa główna (EUR) - nieaktywna")}));
    EXPECT_EQ(CashCategoryTexts({ccOwnTransfer, ccOtherCosts}), (QStringList{QStringLiteral("Bank lub inna kasa"), QStringLiteral("Wydatek bez faktury")}));
    // The code is trimmed and put in upper case, and an empty one counts as PLN.
    EXPECT_EQ(CashAmountText(Zl("1234.5"), QStringLiteral(" eur ")), QStringLiteral("1 234,50 EUR"));
    EXPECT_EQ(CashAmountText(Zl("1"), QString()), QStringLiteral("1,00 PLN"));
    TCompany noNip;
    noNip.ShortName = QStringLiteral("Firma");
    EXPECT_EQ(CompanyCaption(noNip), QStringLiteral("Firma"));
    // True means that the error belongs to the cash desk and has been dealt with, a conflict
    // included. Other errors give false and are left to the caller.
    EXPECT_TRUE(HandleCashError(nullptr, ECashDeskConflict(QStringLiteral("x"))));
    EXPECT_FALSE(HandleCashError(nullptr, EConvertError(QStringLiteral("x"))));
    TDateEdit edit;
    // The time of 10:00 is dropped, so the value read back equals the plain day.
    SetDateEditValue(&edit, EncodeDateTime(2025, 3, 5, 10, 0, 0, 0));
    EXPECT_EQ(DateEditValue(&edit), Day(2025, 3, 5));
    // Zero stands for no date and must come back as zero.
    SetDateEditValue(&edit, 0);
    EXPECT_EQ(DateEditValue(&edit), 0);
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmCashDesks(nullptr, nullptr, TCompany(), FullAccess()); }),
              QStringLiteral("Lista kas wymaga repozytorium kasy gotówkowej."));
}

} // namespace

// The window keeps a plain pointer to the store inside the book. Passing the book along with the
// window keeps the database alive after this function returns.
ARDENO_APP_WINDOW(CashDesks, [] {
    auto book = std::make_shared<TCashWindowBook>();
    return AppWindowSample(std::make_unique<TfrmCashDesks>(nullptr, &book->Store, DeskCompany(book->Company), book->Access, EncodeDate(2025, 3, 15)),
                           book);
});
ARDENO_APP_WINDOW(CashDesk, [] {
    auto book = std::make_shared<TCashWindowBook>();
    const TCashDesk desk = book->Store.GetDesks(false).first();
    return AppWindowSample(std::make_unique<TfrmCashDesk>(nullptr, &book->Store, DeskCompany(book->Company), desk, QStringLiteral("jan"), true), book);
});
