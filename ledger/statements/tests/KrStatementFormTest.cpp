/*
 * Exercises the financial-statement window against a test database, through its methods and in
 * places through real mouse and keyboard events, and compares what it shows with what the store
 * holds. Each test builds a context with schemas, a company and, unless told otherwise, a year of
 * 2025. Most windows come from the context's Open, which fixes the day and puts stubs in place of
 * the dialogs; a test swaps a stub when its arguments or answer matter. The windows keep a pointer
 * to the context's statement store, so the context has to outlive them. Before a statement can be
 * prepared it needs unit data and a note, which Complete supplies; from there it is approved and
 * filed, or reopened as a draft.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "ledger/core/testing/KrBooksTestBase.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/statements/uKrStatementAmountForm.h"
#include "ledger/statements/uKrStatementForm.h"
#include "ledger/statements/uKrStatementXml.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppPrzerwijPresser.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Gives the user "anna" just the statement rights passed in and leaves the rest of TKrAccess at
// its defaults. An empty set lets a test see the refusal, {upView} the preview that stores
// nothing.
TKrAccess StWAccess(TUserPermissions AStatements)
{
    TKrAccess a;
    a.UserName = QStringLiteral("anna");
    a.Statements = AStatements;
    return a;
}

// The full set is the default of Open. With it, opening the window already stores a draft for the
// year.
const TUserPermissions StWAll{upView, upAdd, upEdit, upDelete, upPrint};

// A company with books of 2025 (a small unit) and the store of its statements.
struct TKrStatementWindowContext {
    TSignedInAdmin SignedIn;
    // A member initialiser rather than a line in the constructor, so the module is registered
    // before the database below is built. The destructor takes the registration back.
    bool Registered = RegisterKrStatementModule();
    // The order of the members from here on matters: they are built top to bottom and each
    // repository receives the address of one above it. Statements even calls
    // Journals.TurnoverSource() while being built, so it must stay below Journals.
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journals{&Repo};
    // The turnover source comes from the journals, which is how documents posted by PostCash reach
    // the amounts of the statement.
    TKrStatementRepository Statements{&Repo, Journals.TurnoverSource()};
    TCompany Company;
    TKrYear Year;

    // AWithYear = false leaves the company without a year, either to test that state or to let the
    // test create a year with settings that have no parameter here, such as amounts in thousands.
    // A null AYearName keeps the name given by InitKrYear.
    TKrStatementWindowContext(bool AWithYear = true, const char* AYearName = nullptr, TKrUnitType AUnit = kutSmall)
    {
        Journals.CreateSchema();
        Statements.CreateSchema();
        InitCompany(Company, TCompanyKind::ckBusiness);
        Company.ShortName = QStringLiteral("Alfa");
        Company.Name = QStringLiteral("Alfa sp. z o.o.");
        Company.Nip = QStringLiteral("5260250274");
        // The seat of the unit is expected to be split out of these two lines: street "Polna",
        // house number "7", postal code "00-950" and town "Warszawa". Changing them breaks the
        // unit data tests.
        Company.AddressLine1 = QStringLiteral("ul. Polna 7");
        Company.AddressLine2 = QStringLiteral("00-950 Warszawa");
        // Saved before anything else, because the company data and the year below are tied to
        // Company.Id.
        Companies.Save(Company);
        TKrCompanyData data = Repo.GetCompanyData(Company.Id);
        // Set explicitly, so the record belongs to this company whatever the read returns when
        // nothing has been saved for it yet.
        data.CompanyId = Company.Id;
        // With this legal form the unit data are later expected to show FORMA_PRAWNA as 17.
        data.LegalForm = klfLimitedLiability;
        Repo.SaveCompanyData(data, QStringLiteral("test"));
        if (AWithYear) {
            InitKrYear(Year, Company.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
            Year.UnitType = AUnit;
            // Changes the name and nothing else: a year called "2024/2025" still runs from January
            // to December 2025.
            if (AYearName)
                Year.Name = QString::fromUtf8(AYearName);
            Repo.CreateYear(Year, QStringLiteral("test"));
        }
    }
    // The body runs before the members are destroyed, so both modules are unregistered while the
    // database and repositories still exist, the statement module ahead of the journal module.
    ~TKrStatementWindowContext()
    {
        UnregisterKrStatementModule();
        UnregisterKrJournalModule();
    }
    // The window's constructor loads the statement at once, before the stubs below can be set.
    // That is why the calculation is repeated at the end, when a year exists.
    std::unique_ptr<TfrmKrStatement> Open(TUserPermissions ARights = StWAll)
    {
        auto form = std::make_unique<TfrmKrStatement>(nullptr, &Statements, Company, StWAccess(ARights), 0);
        // A day after the end of 2025, so the window proposes this very day for preparing the
        // statement. Tests of the dates count on 2026-03-15.
        form->Today() = [] { return EncodeDate(2026, 3, 15); };
        // Agrees to each question, so a confirmation cannot stop a test in a modal box.
        form->Confirm() = [](const QString&) { return true; };
        form->PrintProc() = [](const TPrintDocument&) {};
        // A test that reads or writes a file sets its own function. The first argument is true for
        // saving and false for opening, the last is the proposed file name.
        form->FileFunc() = [](bool, const QString&, const QString&, const QString&) { return QString(); };
        // Again with the test's day, which proposes the dates.
        if (!form->Years().isEmpty())
            form->Recalculate();
        return form;
    }
    // Cash (100), share capital (801) and sales (700), with the journals to post to them.
    void AddCashAccounts()
    {
        // PostCash names its journals by code, "BO" or "KASA", so they have to be there before the
        // first document is posted.
        Journals.EnsureDefaultJournals(Company.Id, QStringLiteral("test"));
        // The second text is the marker that ties an account to a position of the statement. With
        // these markers the balance of 100 shows up in Aktywa_B_III_A_1 and that of 801 in
        // Pasywa_A_I, as the test of the opening balance checks.
        const std::pair<const char*, const char*> accounts[] = {{"100", "BABIII1c1_SPKR"}, {"801", "BPAI"}, {"700", "RPAI_RKAI_POZ"}};
        for (const auto& [number, marker] : accounts) {
            TKrAccount a;
            // Accounts belong to a year, so this helper needs a context that was built with one.
            InitKrAccount(a, 0, Year.Id);
            a.Number = QString::fromLatin1(number);
            a.Name = QStringLiteral("Konto ") + a.Number;
            // The kind follows from the number: 700 is revenue, 801 a liability, and whatever is
            // left becomes an asset. A further account of another kind needs its own case here.
            a.Kind = a.Number == u"700" ? kakRevenue : a.Number == u"801" ? kakLiability : kakAsset;
            a.MarkerS12_1 = QString::fromLatin1(marker);
            Repo.SaveAccount(a, QStringLiteral("test"));
        }
    }
    // An approved document of the journal: cash debited, ACredit credited; "BO" is the opening balance.
    void PostCash(const char* AJournal, TDateTime ADate, const char* ACredit, const char* AAmount)
    {
        TKrDocument d;
        InitKrDocument(d, Company.Id, Year.Id);
        d.PostingDate = ADate;
        d.DocumentDate = ADate;
        d.JournalCode = QString::fromLatin1(AJournal);
        d.DocumentKind = d.JournalCode;
        // A document of the "BO" journal also gets the opening-balance source; for other journals
        // the source set by InitKrDocument stays.
        if (d.JournalCode == u"BO")
            d.Source = kskOpeningBalance;
        // One amount goes to both sides, so the document balances by itself. PostCash("KASA",
        // date, "700", "1230.00") debits 100 and credits 700 with 1230.00 each.
        KrAddEntryPair(d, QStringLiteral("100"), QString::fromLatin1(ACredit), Currency::FromString(QString::fromLatin1(AAmount)));
        // Save comes first because Approve finds the document by d.Id.
        Journals.Save(d, QStringLiteral("test"));
        Journals.Approve(d.Id, QStringLiteral("test"));
    }
    // The unit data the e-statement needs and one note, through the window.
    void Complete(TfrmKrStatement& AForm)
    {
        // PKD is filled for any kind of unit, although its field is hidden for a small one. The
        // same helper can therefore serve the small, other and non-profit statements.
        const std::pair<const char*, const char*> values[] = {
            {"WOJEWODZTWO", "mazowieckie"}, {"POWIAT", "Warszawa"}, {"GMINA", "Warszawa"}, {"NR_DOMU", "7"},
            {"MIEJSCOWOSC", "Warszawa"}, {"KOD_POCZTOWY", "00-950"}, {"PKD", "6210A"}};
        for (const auto& [key, text] : values)
            AForm.TextEdit(QString::fromLatin1(key))->setText(QString::fromUtf8(text));
        // A failed ASSERT leaves Complete but not the test that called it. The failure is recorded
        // and the test runs on, so later failures there may follow from this one.
        ASSERT_TRUE(AForm.SaveTexts()) << AForm.StatusText().toStdString();
        // The stub stays in the window after Complete returns. A test that adds a second note has
        // to set an editor of its own, or it gets this description again.
        AForm.NoteEditor() = [](TKrStatementNote& ANote) {
            ANote.Description = QStringLiteral("Brak zdarzeń po dniu bilansowym.");
            return true;
        };
        ASSERT_TRUE(AForm.AddNote()) << AForm.StatusText().toStdString();
    }
};

// The index found in the calculated lines is used as the row of the grid too, so the tests rely on
// both having the same order. Callers check that it is not negative before using it.
int StWRowOf(const TKrStatementLines& ALines, const QString& AElement)
{
    return TKrStatementLineArrayHelper::IndexOf(ALines, AElement);
}

// Aims at the centre of the cell in column 1. The event goes to the viewport because that is where
// an item view receives the mouse; sent to the table itself it would not reach the cell.
void StWDoubleClick(TGridTableView* AView, int ARow)
{
    QTableView* table = AView->Table();
    AView->SetFocusedRow(ARow);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(ARow, 1)).center());
}

} // namespace

// Puts a sample of the window into the catalogue. The context is shared and handed over together
// with the window, because the window holds a bare pointer to ctx->Statements. Built without Open,
// it has neither the fixed day nor the stubs.
ARDENO_APP_WINDOW(KrStatement, [] {
    auto ctx = std::make_shared<TKrStatementWindowContext>();
    return AppWindowSample(std::make_unique<TfrmKrStatement>(nullptr, &ctx->Statements, ctx->Company, StWAccess(StWAll), 0), ctx);
});

// Four contexts in turn: no year, no rights, viewing only, and full rights. Each shows what merely
// opening the window loads, stores and enables.
TEST(KrStatementFormTest, LoadingAndRights)
{
    {
        TKrStatementWindowContext ctx(false);
        auto form = ctx.Open();
        EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Firma nie ma lat obrotowych - dodaj rok obrotowy w księgach rachunkowych."));
        EXPECT_EQ(GridRowCount(form->BalanceView()), 0);
        // Without a year there is nothing to act on, so these buttons must be off. The caption is
        // printed on failure, since the loop alone would not tell which button it was.
        for (QPushButton* b : {form->CreateXmlButton(), form->PrepareButton(), form->ApproveButton(), form->FiledButton(),
                               form->ReopenButton(), form->SaveXmlButton(), form->ImportButton(), form->SaveDataButton(),
                               form->AddNoteButton(), form->BalanceEditButton()})
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    }
    {
        TKrStatementWindowContext ctx;
        // A statement is stored beforehand, so the empty grid below comes from the missing rights
        // and not from a missing statement.
        ctx.Statements.Ensure(ctx.Year.Id, QStringLiteral("anna"));
        auto form = std::make_unique<TfrmKrStatement>(nullptr, &ctx.Statements, ctx.Company, StWAccess({}), 0);
        EXPECT_EQ(GridRowCount(form->BalanceView()), 0);
        EXPECT_EQ(form->StatusText(),
                  QStringLiteral("Brak uprawnień do sprawozdań finansowych (funkcja „Księgi rachunkowe - sprawozdania finansowe”)."));
        EXPECT_TRUE(form->StatusIsError());
    }
    {
        TKrStatementWindowContext ctx;
        // Constructed directly instead of through Open, so the checks cover what the constructor
        // does by itself.
        auto form = std::make_unique<TfrmKrStatement>(nullptr, &ctx.Statements, ctx.Company, StWAccess({upView}), 0);
        TKrStatement stored;
        EXPECT_FALSE(ctx.Statements.FindForYear(ctx.Year.Id, stored)) << "a view-only user stores nothing";
        // Id 0 marks a statement that has not been stored. The grid and the unit data are filled
        // all the same, from a calculation made for the preview.
        EXPECT_EQ(form->Statement().Id, 0);
        EXPECT_GT(GridRowCount(form->BalanceView()), 0);
        EXPECT_EQ(form->TextEdit(QStringLiteral("MIEJSCOWOSC"))->text(), QStringLiteral("Warszawa"));
        EXPECT_FALSE(form->StatusIsError());
        EXPECT_FALSE(form->StatusText().isEmpty());
        EXPECT_FALSE(form->StatusText().contains(QLatin1Char('\n')));
        EXPECT_FALSE(form->CreateXmlButton()->isEnabled());
        EXPECT_EQ(form->StateLabel()->text(), QStringLiteral("Sprawozdanie nie zostało jeszcze utworzone (podgląd wyliczenia)."));
    }
    {
        // A user who may change creates the draft; the checks tab counts warnings too, the summary errors only.
        TKrStatementWindowContext ctx;
        auto form = ctx.Open();
        // The counterpart of the view-only case: here opening the window has stored the draft,
        // which therefore has an Id.
        EXPECT_NE(form->Statement().Id, 0);
        const TKrStatementIssues& issues = form->Calculation().Issues;
        const int tab = form->Tabs()->indexOf(form->IssuesTab());
        EXPECT_EQ(form->Tabs()->tabText(tab), QStringLiteral("Kontrole (%1)").arg(issues.size()));
        EXPECT_TRUE(form->SummaryLabel()->text().endsWith(
            QStringLiteral("błędów kontroli: %1.").arg(TKrStatementIssueArrayHelper::ErrorCount(issues))));
        EXPECT_EQ(form->Tabs()->tabText(1), QStringLiteral("RZiS (porównawczy)"));
    }
}

TEST(KrStatementFormTest, PositionGridsAndAmounts)
{
    TKrStatementWindowContext ctx;
    auto form = ctx.Open();
    // Item 0 of the combo selects the indirect method. The assertion after it stops the test if
    // the choice was not taken, because the search for position "A" needs the cash-flow lines of
    // that method.
    form->CashFlowCombo()->setCurrentIndex(0);
    ASSERT_EQ(form->Calculation().Options.CashFlow, kcmIndirect) << form->StatusText().toStdString();
    // A copy, so the row and its name stay those of this calculation even if the window calculates
    // again.
    const TKrStatementLines cash = form->Calculation().CashFlow;
    const int group = StWRowOf(cash, QStringLiteral("A"));
    ASSERT_GE(group, 0);
    ASSERT_TRUE(cash[group].Position.Container);
    // A grouping row shows no amounts of its own and opens nothing.
    for (int column : {3, 5, 6})
        EXPECT_FALSE(GetGridValue(form->CashFlowView(), group, column).isValid()) << column;
    bool opened = false;
    // Records that the window asked for the editor. The flag has to stay false after the
    // double-click, which shows that the grouping row was turned down before any dialog.
    form->AmountEditor() = [&](const TKrStatementLine&, TKrStatementAmount&, bool) { return opened = true; };
    StWDoubleClick(form->CashFlowView(), group);
    EXPECT_FALSE(opened);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Pozycja %1 grupuje pozycje bez własnej kwoty - zaznacz pozycję podrzędną.")
                                      .arg(cash[group].DisplayName()));
    EXPECT_TRUE(form->StatusIsError());
    // Without a focused row.
    form->BalanceView()->SetFocusedRow(-1);
    EXPECT_FALSE(form->EditAmount(kspBalance));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaznacz pozycję sprawozdania na liście."));

    // A correction stored through the amount editor; the line stays focused after the recalculation.
    const int row = StWRowOf(form->Calculation().Balance, QStringLiteral("Aktywa_A_I"));
    ASSERT_GE(row, 0);
    form->BalanceView()->SetFocusedRow(row);
    // Plays the user: a correction of -150 with its note, and 40 as the amount of the previous
    // year, with HasPrevious set along with it. AReadOnly must be false, as the statement is a
    // draft and the user may edit.
    form->AmountEditor() = [](const TKrStatementLine&, TKrStatementAmount& AAmount, bool AReadOnly) {
        EXPECT_FALSE(AReadOnly);
        AAmount.Correction = Currency::FromString(QStringLiteral("-150"));
        AAmount.CorrectionNote = QStringLiteral("odpis");
        AAmount.HasPrevious = true;
        AAmount.Previous = Currency::FromString(QStringLiteral("40"));
        return true;
    };
    ASSERT_TRUE(form->EditAmount(kspBalance)) << form->StatusText().toStdString();
    // Read after EditAmount returned, so the line comes from the calculation made once the amounts
    // were stored. The row still fits because a correction does not change the order of the
    // positions.
    const TKrStatementLine line = form->Calculation().Balance[row];
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano kwoty pozycji %1.").arg(line.DisplayName()));
    EXPECT_EQ(line.Correction, Currency::FromString(QStringLiteral("-150")));
    EXPECT_EQ(line.Previous, Currency::FromString(QStringLiteral("40")));
    EXPECT_EQ(form->SelectedLine(kspBalance), row);
    form->Recalculate();
    EXPECT_EQ(form->SelectedLine(kspBalance), row);
    // The store's refusal comes back in the error colour.
    form->AmountEditor() = [](const TKrStatementLine&, TKrStatementAmount& AAmount, bool) {
        // A correction of 5 with no description. The rule is that a correction needs a note, so
        // the store refuses it and EditAmount returns false even though the editor was accepted.
        AAmount.Correction = Currency::FromString(QStringLiteral("5"));
        AAmount.CorrectionNote.clear();
        return true;
    };
    EXPECT_FALSE(form->EditAmount(kspBalance));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Podaj opis korekty pozycji sprawozdania."));
    EXPECT_TRUE(form->StatusIsError());
}

TEST(KrStatementFormTest, UnitDataAndNotes)
{
    TKrStatementWindowContext ctx;
    auto form = ctx.Open();
    TKrStatementTexts texts;
    // These texts go straight to the store, past the window's own controls, so that odd values
    // reach the combos: "1 " with a trailing space and "x", which is no item. Both combos must end
    // up on item 0.
    TKrStatementTextArrayHelper::SetText(texts, QStringLiteral("BADANIE"), QStringLiteral("1 "));
    TKrStatementTextArrayHelper::SetText(texts, QStringLiteral("KONTYNUACJA"), QStringLiteral("x"));
    ctx.Statements.SaveTexts(form->Statement().Id, texts, QStringLiteral("anna"));
    form->Recalculate();
    EXPECT_EQ(form->ChoiceCombo(QStringLiteral("BADANIE"))->currentIndex(), 0);
    EXPECT_EQ(form->ChoiceCombo(QStringLiteral("KONTYNUACJA"))->currentIndex(), 0) << "the default item";
    // isHidden() is asked instead of isVisible() because the window itself is never shown here, so
    // isVisible() would be false for each field whatever its structure.
    EXPECT_TRUE(form->TextEdit(QStringLiteral("PKD"))->isHidden());
    EXPECT_FALSE(form->MemoEdit(QStringLiteral("UPROSZCZENIA"))->isHidden());

    // The year becomes an other unit: "Ustawienia z roku" turns the statement and its fields.
    TKrYear year = ctx.Repo.GetYears(ctx.Company.Id).first();
    year.UnitType = kutOther;
    // Changes the year in the books. The open statement takes over the new unit type through
    // RefreshSettings, after which the fields of a small unit give way to those of an other unit.
    ctx.Repo.SaveYear(year, QStringLiteral("test"));
    ASSERT_TRUE(form->RefreshSettings()) << form->StatusText().toStdString();
    EXPECT_EQ(form->Statement().Structure, kssOther);
    EXPECT_FALSE(form->TextEdit(QStringLiteral("PKD"))->isHidden());
    EXPECT_FALSE(form->ChoiceCombo(QStringLiteral("DANE_LACZNE"))->isHidden());
    EXPECT_TRUE(form->MemoEdit(QStringLiteral("UPROSZCZENIA"))->isHidden());

    ctx.Complete(*form);
    // A note with a file. Its content is kept as Base64 text, and "QUJD" decodes to the three
    // bytes "ABC" that the saved file is compared with.
    form->NoteEditor() = [](TKrStatementNote& ANote) {
        ANote.Description = QStringLiteral("Druga");
        ANote.FileName = QStringLiteral("druga.pdf");
        ANote.Content = QStringLiteral("QUJD");
        return true;
    };
    ASSERT_TRUE(form->AddNote());
    ASSERT_EQ(form->Notes().size(), 2);
    // Numbering runs on from the note added by Complete, and the new note is the selected one, so
    // SaveNoteFile and DeleteNote below act on number 2.
    EXPECT_EQ(form->Notes()[form->SelectedNote()].Lp, 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zalacznik.pdf"));
    form->FileFunc() = [&](bool ASave, const QString&, const QString&, const QString& AName) {
        EXPECT_TRUE(ASave);
        EXPECT_EQ(AName, QStringLiteral("druga.pdf"));
        return path;
    };
    ASSERT_TRUE(form->SaveNoteFile());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("ABC"));
    // The mask leaves the read bits of the group and of others; an empty result means that neither
    // may read the saved attachment.
    EXPECT_EQ(saved.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    QString asked;
    // Keeps the question that was asked, so the test can check that it names the note about to be
    // deleted, number 2.
    form->Confirm() = [&](const QString& AText) {
        asked = AText;
        return true;
    };
    ASSERT_TRUE(form->DeleteNote());
    EXPECT_EQ(asked, QStringLiteral("Usunąć pozycję 2 informacji dodatkowej?"));
    EXPECT_EQ(form->Notes().size(), 1);
}

TEST(KrStatementFormTest, AttachmentThatIsNotBase64IsNotWritten)
{
    TKrStatementWindowContext ctx;
    auto form = ctx.Open();
    TKrStatementNote note;
    note.StatementId = form->Statement().Id;
    note.Description = QStringLiteral("Zły załącznik");
    note.FileName = QStringLiteral("zly.pdf");
    // The dollar sign is not in the Base64 alphabet. The note is saved through the store, which
    // takes the text as it is, so the fault comes to light when the file is to be written.
    note.Content = QStringLiteral("ab$c");
    ctx.Statements.SaveNote(note, QStringLiteral("anna"));
    form->Recalculate();
    // SaveNoteFile works on the selected note, so the one with the bad content has to be focused
    // first.
    LocateGridRow(form->NotesView(), note.Id, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zly.pdf"));
    form->FileFunc() = [&](bool, const QString&, const QString&, const QString&) { return path; };
    EXPECT_FALSE(form->SaveNoteFile());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Załącznik w bazie nie jest poprawnym tekstem Base64 - nie zapisano pliku."));
    // The content must be decoded before the target is opened; otherwise the refusal would leave
    // an empty file behind.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(KrStatementFormTest, ComparativesFromAFile)
{
    TKrStatementWindowContext ctx;
    auto form = ctx.Open();
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("zly.xml"));
    {
        // The inner block closes the file, so its bytes are on disk before the window reads it.
        // The other files are written the same way.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes FF and FE cannot occur in UTF-8, so the file must be refused as text before it
        // is looked at as XML.
        f.write("<a>\xff\xfe</a>");
    }
    const QString good = dir.filePath(QStringLiteral("dobry.xml"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three amounts for a small unit: Aktywa and Aktywa_A have a counterpart in the balance
        // sheet, Aktywa_Z has none. That gives the "2 positions, without counterpart: 1" of the
        // message checked below.
        f.write("<Dokument><JednostkaMala><Naglowek><OkresDo>2024-12-31</OkresDo></Naglowek><BilansJednostkaMala>"
                "<Aktywa><KwotaA>100</KwotaA><Aktywa_A><KwotaA>60</KwotaA></Aktywa_A><Aktywa_Z><KwotaA>1</KwotaA></Aktywa_Z>"
                "</Aktywa></BilansJednostkaMala></JednostkaMala></Dokument>");
    }
    const QString big = dir.filePath(QStringLiteral("duzy.xml"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the length to one byte over the limit without writing any content. As the file is
        // no XML either, the expected message also shows that the size is checked first.
        ASSERT_TRUE(f.resize(TfrmKrStatement::MaxImportBytes + 1));
    }
    QString chosen = big;
    // Captures chosen by reference, so the test picks the next file by assigning the variable.
    form->FileFunc() = [&](bool, const QString&, const QString&, const QString&) { return chosen; };
    EXPECT_FALSE(form->ImportComparative());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Plik jest za duży - e-Sprawozdanie może mieć najwyżej 64 MB."));
    chosen = bad;
    form->FileFunc() = [&](bool ASave, const QString&, const QString&, const QString&) {
        EXPECT_FALSE(ASave);
        return chosen;
    };
    EXPECT_FALSE(form->ImportComparative());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Plik nie jest tekstem UTF-8: "))) << form->StatusText().toStdString();
    chosen = good;
    ASSERT_TRUE(form->ImportComparative()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Dane porównawcze: przeniesiono kwoty 2 pozycji, bez odpowiednika: 1 (Aktywa_Z)."));
    EXPECT_EQ(TKrStatementLineArrayHelper::PreviousOf(form->Calculation().Balance, QStringLiteral("Aktywa_A")),
              Currency::FromString(QStringLiteral("60")));
    // Clearing takes back the imported 60, so the position returns to a zero amount for the
    // previous year.
    ASSERT_TRUE(form->ClearPrevious());
    EXPECT_EQ(TKrStatementLineArrayHelper::PreviousOf(form->Calculation().Balance, QStringLiteral("Aktywa_A")), Currency());
}

TEST(KrStatementFormTest, ALargeComparativesFileShowsProgressAndStopsOnPrzerwij)
{
    TKrStatementWindowContext ctx;
    auto form = ctx.Open();
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("dobry.xml"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Imported first, to give Aktywa_A a stored 60. The big file carries 999 for the same
        // position, so a partly applied import would show.
        f.write("<Dokument><JednostkaMala><BilansJednostkaMala><Aktywa><KwotaA>100</KwotaA><Aktywa_A><KwotaA>60</KwotaA></Aktywa_A>"
                "</Aktywa></BilansJednostkaMala></JednostkaMala></Dokument>");
    }
    // Nearly the largest file taken: other amounts first, then detail positions in their hundreds of thousands.
    const QString big = dir.filePath(QStringLiteral("duzy.xml"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The differing 999 stands at the very start, so it is among the first things read and
        // would be the first to slip through if amounts were stored while reading.
        f.write("<Dokument><JednostkaMala><BilansJednostkaMala><Aktywa><KwotaA>100</KwotaA><Aktywa_A><KwotaA>999</KwotaA></Aktywa_A>");
        // Many small nodes: the most reading per byte.
        QByteArray block = "<PozycjaUszczegolawiajaca_1><NazwaPozycji>Pozycja</NazwaPozycji><KwotaA>1.00</KwotaA>";
        // Grows the block to about 1 MiB with elements of four bytes, which makes roughly 262,000
        // nodes in each block.
        while (block.size() < 1024 * 1024)
            block += "<a/>";
        block += "</PozycjaUszczegolawiajaca_1>\n";
        // Writes whole blocks while the next one still fits under the limit less 1024 bytes. That
        // reserve holds the closing tags, so the file stays within the permitted size and is
        // really read instead of being refused.
        while (f.size() + block.size() < TfrmKrStatement::MaxImportBytes - 1024)
            f.write(block);
        f.write("</Aktywa></BilansJednostkaMala></JednostkaMala></Dokument>");
    }
    QString chosen = good;
    form->FileFunc() = [&](bool, const QString&, const QString&, const QString&) { return chosen; };
    ASSERT_TRUE(form->ImportComparative()) << form->StatusText().toStdString();
    const Currency before = TKrStatementLineArrayHelper::PreviousOf(form->Calculation().Balance, QStringLiteral("Aktywa_A"));
    // Without this the last comparison would prove little: had the first import stored nothing,
    // "unchanged" would merely mean zero.
    ASSERT_EQ(before, Currency::FromInt(60));

    chosen = big;
    // Has to exist before the import starts, because ImportComparative does not return until the
    // reading ends or is interrupted; the press must come from inside that call.
    TAppPrzerwijPresser presser(0);
    EXPECT_FALSE(form->ImportComparative());
    // A false result alone could also mean a failed import. The press, and the status checked
    // below, show that it was interrupted.
    ASSERT_TRUE(presser.Pressed()) << "no Przerwij";
    EXPECT_TRUE(presser.ThreadWentOn()) << presser.TicksBeforePress() << " ticks";
    EXPECT_TRUE(presser.StepAtPress().startsWith(QStringLiteral("Odczyt pliku duzy.xml: "))) << presser.StepAtPress().toStdString();
    EXPECT_TRUE(presser.StepAtPress().endsWith(u'%')) << presser.StepAtPress().toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przerwano import danych porównawczych - nic nie zmieniono."));
    EXPECT_FALSE(form->StatusIsError());
    // Calculates from the store again, so the comparison covers the stored amounts and not just
    // what the window still held.
    form->Recalculate();
    EXPECT_EQ(TKrStatementLineArrayHelper::PreviousOf(form->Calculation().Balance, QStringLiteral("Aktywa_A")), before);
}

// Takes one statement through its whole life: refused with errors, working XML, prepared,
// approved, filed. Each state depends on the one before it, so the steps cannot be reordered.
TEST(KrStatementFormTest, XmlAndStates)
{
    TKrStatementWindowContext ctx;
    auto form = ctx.Open();
    // The year ended before today: today is proposed.
    EXPECT_EQ(form->PreparedEdit()->Date(), QDate(2026, 3, 15));
    // No note yet: the checks have an error, nothing is built.
    const int errors = TKrStatementIssueArrayHelper::ErrorCount(form->Calculation().Issues);
    // The refusal below is meaningful just when there is an error to refuse for; the missing note
    // provides it.
    ASSERT_GE(errors, 1);
    EXPECT_FALSE(form->Prepare());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Sprawozdanie ma błędy kontroli (%1) - zakładka „Kontrole”.").arg(errors));
    EXPECT_TRUE(form->Xml().isEmpty());

    ctx.Complete(*form);
    ASSERT_EQ(TKrStatementIssueArrayHelper::ErrorCount(form->Calculation().Issues), 0)
        << TKrStatementIssueArrayHelper::Texts(form->Calculation().Issues).join(QLatin1Char('\n')).toStdString();
    // Building the XML does not need the statement to be prepared. From a draft it comes out as a
    // working file, which the label says.
    ASSERT_TRUE(form->CreateXml()) << form->StatusText().toStdString();
    EXPECT_TRUE(form->SaveXmlButton()->isEnabled());
    EXPECT_TRUE(form->XmlLabel()->text().startsWith(QStringLiteral("Plik XML (roboczy): ")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("e.xml"));
    form->FileFunc() = [&](bool, const QString&, const QString&, const QString& AName) {
        // The proposed name is made of the company's NIP and the name of the year.
        EXPECT_EQ(AName, QStringLiteral("Sprawozdanie_finansowe_5260250274_2025.xml"));
        return path;
    };
    ASSERT_TRUE(form->SaveXml());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // A byte-order mark would come before the declaration, so the file must start with it at the
    // first byte. The next check compares the whole content with the XML held by the window.
    EXPECT_TRUE(bytes.startsWith("<?xml")) << "no byte-order mark";
    EXPECT_EQ(QString::fromUtf8(bytes), form->Xml());
    EXPECT_EQ(saved.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup),
              QFileDevice::Permissions());

    ASSERT_TRUE(form->Prepare()) << form->StatusText().toStdString();
    EXPECT_EQ(form->Statement().State, kstPrepared);
    // Preparing the statement also proposes a day for its approval, again the test's today. From
    // this state the unit data can no longer be saved, while reopening is possible.
    EXPECT_EQ(form->ApprovedEdit()->Date(), QDate(2026, 3, 15));
    EXPECT_TRUE(form->ApproveButton()->isEnabled());
    EXPECT_TRUE(form->ReopenButton()->isEnabled());
    EXPECT_FALSE(form->SaveDataButton()->isEnabled());
    // One day before the preparation date of 15 March, which must be refused. The later 1 April
    // then passes.
    form->ApprovedEdit()->SetDate(QDate(2026, 3, 14));
    EXPECT_FALSE(form->Approve());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Data zatwierdzenia nie może być wcześniejsza niż data sporządzenia."));
    form->ApprovedEdit()->SetDate(QDate(2026, 4, 1));
    ASSERT_TRUE(form->Approve()) << form->StatusText().toStdString();
    EXPECT_EQ(form->Statement().State, kstApproved);
    EXPECT_FALSE(form->ReopenButton()->isEnabled());
    // Called directly as well as checked through the button, so the method itself must refuse to
    // reopen an approved statement.
    EXPECT_FALSE(form->Reopen());
    EXPECT_TRUE(form->FiledButton()->isEnabled());
    // The text typed here becomes the notes of the statement when it is marked as filed.
    form->FilingNotesEdit()->setText(QStringLiteral("złożono w eKRS"));
    ASSERT_TRUE(form->MarkFiled()) << form->StatusText().toStdString();
    EXPECT_EQ(form->Statement().State, kstFiled);
    EXPECT_EQ(form->Statement().Notes, QStringLiteral("złożono w eKRS"));
    EXPECT_FALSE(form->Xml().isEmpty()) << "the stored XML";
    EXPECT_TRUE(form->StateLabel()->text().contains(QStringLiteral("Skrót SHA-256 pliku: ")));
}

TEST(KrStatementFormTest, AReopenedStatementIsADraftAgain)
{
    TKrStatementWindowContext ctx;
    auto form = ctx.Open();
    ctx.Complete(*form);
    ASSERT_TRUE(form->Prepare()) << form->StatusText().toStdString();
    // Reopening undoes what Prepare did: the state goes back to draft, the XML is dropped and the
    // preparation time returns to 0.
    ASSERT_TRUE(form->Reopen()) << form->StatusText().toStdString();
    EXPECT_EQ(form->Statement().State, kstDraft);
    EXPECT_TRUE(form->Xml().isEmpty());
    EXPECT_EQ(form->Statement().PreparedAt, 0);
}

// The non-profit statement in złoty has its official schema built in (SFJOPZ (2)): its XML is checked and kept.
TEST(KrStatementFormTest, ANonProfitStatementInZlotyIsCheckedAgainstItsSchema)
{
    // The unit type of the year decides which statement is built; the null name keeps the default
    // one.
    TKrStatementWindowContext ctx(true, nullptr, kutNonProfit);
    auto form = ctx.Open();
    ctx.Complete(*form);
    ASSERT_TRUE(form->CreateXml()) << form->StatusText().toStdString();
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_FALSE(form->Xml().isEmpty());
    // This namespace shows that the XML follows the non-profit form and not that of the default
    // small unit.
    EXPECT_TRUE(form->Xml().contains(QStringLiteral("http://crd.gov.pl/wzor/2025/08/12/13822/")));
    ASSERT_TRUE(form->Prepare()) << form->StatusText().toStdString();
    EXPECT_NE(form->Statement().State, kstDraft);
}

TEST(KrStatementFormTest, TheXmlErrorIsShownInTheErrorColour)
{
    // The non-profit statement in thousands, whose schema (SFJOPT (2)) the program lacks.
    TKrStatementWindowContext refused(false);
    // The year is made by hand because the context's constructor has no parameter for amounts in
    // thousands. It is kept in refused.Year like any other, in a context that was built without
    // one.
    InitKrYear(refused.Year, refused.Company.Id, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    refused.Year.UnitType = kutNonProfit;
    refused.Year.InThousands = true;
    refused.Repo.CreateYear(refused.Year, QStringLiteral("test"));
    auto form = refused.Open();
    refused.Complete(*form);
    EXPECT_FALSE(form->CreateXml());
    EXPECT_EQ(form->XmlLabel()->palette().color(QPalette::WindowText), ErrorTextColor());
    // A second context with a valid statement as the contrast. Without it, a label that is
    // permanently in the error colour would pass the check above.
    TKrStatementWindowContext valid;
    auto good = valid.Open();
    valid.Complete(*good);
    ASSERT_TRUE(good->CreateXml()) << good->StatusText().toStdString();
    EXPECT_EQ(good->XmlLabel()->palette().color(QPalette::WindowText), NormalTextColor());
}

TEST(KrStatementFormTest, DatesAndFileNameOfAYearAcrossTwoCalendarYears)
{
    TKrStatementWindowContext ctx(true, "2024/2025");
    auto form = ctx.Open();
    // The slash of "2024/2025" cannot stand in a file name and becomes a hyphen.
    EXPECT_EQ(form->XmlFileName(), QStringLiteral("Sprawozdanie_finansowe_5260250274_2024-2025.xml"));
    // A stored NIP carries into the name only what a file name may hold: no folders.
    ctx.Company.Nip = QStringLiteral("../52 60/250*274");
    // The changed NIP is not saved; the window receives the company as an argument. Of "../52
    // 60/250*274" just the digits remain, so the name equals the one above.
    auto other = ctx.Open();
    EXPECT_EQ(other->XmlFileName(), QStringLiteral("Sprawozdanie_finansowe_5260250274_2024-2025.xml"));
    // Now the day lies inside the year, which ends on 2025-12-31, so the proposed date is the
    // following day, 2026-01-01, instead of today.
    form->Today() = [] { return EncodeDate(2025, 6, 1); };
    form->Recalculate();
    EXPECT_EQ(form->PreparedEdit()->Date(), QDate(2026, 1, 1)) << "the day after a year not yet ended";
}

// Down and Enter in the balance sheet open the amount window; what is typed there is stored by Enter.
TEST(KrStatementFormTest, KeyboardCorrectionOfAPosition)
{
    TKrStatementWindowContext ctx;
    auto form = ctx.Open();
    // Opens the real modal window for the amounts, so the keystrokes go through its own fields and
    // its own handling of Enter.
    form->AmountEditor() = [](const TKrStatementLine& ALine, TKrStatementAmount& AAmount, bool AReadOnly) {
        return TfrmKrStatementAmount::Execute(ALine, AAmount, AReadOnly);
    };
    form->show();
    QApplication::setActiveWindow(form.get());
    // Key handling and focus depend on an active window, so the test waits for it before it sends
    // anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTableView* table = form->BalanceView()->Table();
    table->setFocus();
    // A known start: from row 0 one press of Down must lead to row 1.
    form->BalanceView()->SetFocusedRow(0);
    QTest::keyClick(table, Qt::Key_Down);
    const int row = form->SelectedLine(kspBalance);
    ASSERT_EQ(row, 1);
    bool typed = false;
    // Queued before Enter is sent, because that key press does not return until the modal window
    // closes. The timer fires in the event loop of the dialog and types there.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmKrStatementAmount*>(QApplication::activeModalWidget());
        // Leaving early keeps typed false, so the assertion after the key press reports that no
        // amount window was opened.
        if (!dialog)
            return;
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        // Selects the amount already in the field, so the typed one replaces it instead of being
        // added to it. The decimal comma of "12,5" must be read as 12.5.
        QTest::keyClick(dialog->CorrectionEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->CorrectionEdit(), QStringLiteral("12,5"));
        QTest::keyClick(dialog->CorrectionEdit(), Qt::Key_Tab);
        QTest::keyClicks(dialog->NoteEdit(), QStringLiteral("korekta"));
        QTest::keyClick(dialog->NoteEdit(), Qt::Key_Return);
        typed = true;
    });
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_TRUE(typed);
    EXPECT_TRUE(form->isVisible()) << "Enter in the grid pressed no button of the window";
    const TKrStatementLine line = form->Calculation().Balance[row];
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano kwoty pozycji %1.").arg(line.DisplayName()));
    EXPECT_EQ(line.Correction, Currency::FromString(QStringLiteral("12.5")));
    EXPECT_EQ(line.CorrectionNote, QStringLiteral("korekta"));
}

TEST(KrStatementFormTest, TheUnitDataOpenFilledFromTheCompanyCard)
{
    TKrStatementWindowContext ctx;
    // Completes the card before any window is opened. The rest of the seat comes from the address
    // lines saved by the context.
    ctx.Company.Voivodeship = QStringLiteral("mazowieckie");
    ctx.Company.County = QStringLiteral("Warszawa");
    ctx.Company.Commune = QStringLiteral("Ursus");
    ctx.Companies.Save(ctx.Company);
    // The names under which missing data of the seat and the legal form are reported. Other gaps
    // may well be reported too and are left out of this test.
    const QStringList seatMissing{QStringLiteral("województwo siedziby"), QStringLiteral("powiat siedziby"),
                                  QStringLiteral("gmina siedziby"), QStringLiteral("numer domu siedziby"),
                                  QStringLiteral("miejscowość siedziby"), QStringLiteral("kod pocztowy siedziby"),
                                  QStringLiteral("forma prawna (dane spółki)")};
    // Asks the input of the e-statement, not the fields of the window, what is missing, and keeps
    // the entries from the list above.
    const auto seatFaults = [&](const TKrStatement& AStatement) {
        QStringList faults;
        for (const QString& m : TKrStatementXml::MissingData(TKrStatementXml::LoadInput(ctx.Statements, AStatement, 0)))
            if (seatMissing.contains(m))
                faults << m;
        return faults;
    };
    const std::pair<const char*, const char*> seat[] = {
        {"WOJEWODZTWO", "mazowieckie"}, {"POWIAT", "Warszawa"}, {"GMINA", "Ursus"}, {"ULICA", "Polna"},
        {"NR_DOMU", "7"},              {"KOD_POCZTOWY", "00-950"}, {"MIEJSCOWOSC", "Warszawa"}, {"FORMA_PRAWNA", "17"}};

    // A new statement takes the whole seat; one stored before the card had it shows the card's where empty.
    for (const bool storedEmpty : {false, true}) {
        SCOPED_TRACE(storedEmpty ? "stored with an empty seat" : "new statement");
        // The first round has stored a draft with its texts. Removing the rows of the seat turns
        // it into a statement stored without one, which the second round opens.
        if (storedEmpty)
            ctx.Db.Connection().ExecSQL(QStringLiteral("DELETE FROM kr_sprawozdanie_tekst WHERE klucz IN ('WOJEWODZTWO', 'POWIAT', 'GMINA', "
                                                       "'ULICA', 'NR_DOMU', 'KOD_POCZTOWY', 'MIEJSCOWOSC', 'FORMA_PRAWNA')"));
        auto form = ctx.Open();
        ASSERT_NE(form->Statement().Id, 0);
        for (const auto& [key, text] : seat)
            EXPECT_EQ(form->TextEdit(QString::fromLatin1(key))->text(), QString::fromUtf8(text)) << key;
        // Filling the fields on the screen is not enough: with the rows deleted, the data for the
        // XML must come out complete as well.
        EXPECT_EQ(seatFaults(form->Statement()), QStringList());
    }

    // The unit data stay editable: a typed commune is kept over the card's.
    auto form = ctx.Open();
    form->TextEdit(QStringLiteral("GMINA"))->setText(QStringLiteral("Włochy"));
    ASSERT_TRUE(form->SaveTexts()) << form->StatusText().toStdString();
    EXPECT_EQ(TKrStatementTextArrayHelper::TextOf(ctx.Statements.GetTexts(form->Statement().Id), QStringLiteral("GMINA")),
              QStringLiteral("Włochy"));
    // A new window reads the stored commune, although the card still says "Ursus".
    EXPECT_EQ(ctx.Open()->TextEdit(QStringLiteral("GMINA"))->text(), QStringLiteral("Włochy"));
}

// The company's first year in the program: the balance sheet's comparative column is the opening balance (the
// closing balance of the year before), which balances; the income statement's stays 0.
TEST(KrStatementFormTest, TheFirstYearsComparativesComeFromTheOpeningBalance)
{
    TKrStatementWindowContext ctx;
    ctx.AddCashAccounts();
    // Debits cash and credits share capital with 50000.00 as the opening balance. The sale of
    // 1230.00 in March then brings cash to 51230.00, while the comparative column has to stay at
    // 50000.00.
    ctx.PostCash("BO", EncodeDate(2025, 1, 1), "801", "50000.00");
    ctx.PostCash("KASA", EncodeDate(2025, 3, 1), "700", "1230.00");

    auto form = ctx.Open();
    // A reference into the window's calculation, fit for use here because nothing recalculates the
    // window until the end of the test.
    const TKrStatementResult& r = form->Calculation();
    EXPECT_TRUE(r.HasPrevious);
    EXPECT_EQ(r.PreviousSource, QStringLiteral("Kwoty roku poprzedniego w bilansie z bilansu otwarcia (pierwszy rok w programie); w rachunku "
                                               "zysków i strat - kwoty 0 albo import e-Sprawozdania poprzedniego roku."));
    EXPECT_EQ(form->PreviousLabel()->text(), r.PreviousSource);
    const Currency opening = Currency::FromString(QStringLiteral("50000.00"));
    // Both sides reach 51230.00: the assets through cash, the liabilities through 50000.00 of
    // capital, which itself does not change, and 1230.00 from the sale. The previous amount is
    // 50000.00 in each row.
    const struct {
        const char* Element;
        Currency Current;
        Currency Previous;
    } cases[] = {{"Aktywa_B_III_A_1", Currency::FromString(QStringLiteral("51230.00")), opening},
                 {"Aktywa", Currency::FromString(QStringLiteral("51230.00")), opening},
                 {"Pasywa_A_I", opening, opening},
                 {"Pasywa", Currency::FromString(QStringLiteral("51230.00")), opening}};
    for (const auto& c : cases) {
        const int row = StWRowOf(r.Balance, QString::fromLatin1(c.Element));
        ASSERT_GE(row, 0) << c.Element;
        EXPECT_EQ(r.Balance[row].Value(), c.Current) << c.Element;
        EXPECT_EQ(r.Balance[row].Previous, c.Previous) << c.Element;
        // Column 6 of the grid holds the previous year's amount, so the value is checked as
        // displayed and not just as calculated.
        EXPECT_EQ(GetGridValue(form->BalanceView(), row, 6).value<Currency>(), c.Previous) << c.Element << " as shown";
    }
    for (const TKrStatementLine& l : r.Income)
        EXPECT_TRUE(l.Previous.IsZero()) << l.Position.Element.toStdString();
    EXPECT_EQ(TKrStatementIssueArrayHelper::Texts(r.Issues).filter(QStringLiteral("roku poprzedniego się nie bilansuje")), QStringList());
}

// Back in the statement after other windows posted a document and completed the company card, it shows both;
// unit data typed and not saved meanwhile stay as typed.
TEST(KrStatementFormTest, TheStatementIsReadAgainWhenTheUserComesBackToIt)
{
    TKrStatementWindowContext ctx;
    ctx.AddCashAccounts();
    ctx.PostCash("KASA", EncodeDate(2025, 3, 1), "700", "1000.00");
    auto form = ctx.Open();
    // Reads the calculation anew at each call, so the same lambda serves before and after the
    // refresh.
    const auto assets = [&] { return TKrStatementLineArrayHelper::ValueOf(form->Calculation().Balance, QStringLiteral("Aktywa")); };
    ASSERT_EQ(assets(), Currency::FromInt(1000));
    ASSERT_TRUE(form->TextEdit(QStringLiteral("GMINA"))->text().isEmpty());
    // Typed without SaveTexts, so the value exists in the field and nowhere else. A refresh that
    // simply refilled the fields would lose it.
    form->TextEdit(QStringLiteral("PKD"))->setText(QStringLiteral("6920Z"));
    // Stands in for another window of the program. The statement must really lose activation, or
    // coming back to it would not be noticed.
    QWidget other;
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    // Adds to the 1000.00 already posted, so after the return the assets must read 1234.56.
    ctx.PostCash("KASA", EncodeDate(2025, 4, 1), "700", "234.56");
    ctx.Company.Voivodeship = QStringLiteral("mazowieckie");
    ctx.Company.County = QStringLiteral("Warszawa");
    ctx.Company.Commune = QStringLiteral("Ursus");
    ctx.Companies.Save(ctx.Company);
    // Lets pending events run for a moment, so that a refresh started too early would have its
    // chance to show before the check.
    QTest::qWait(20);
    EXPECT_EQ(assets(), Currency::FromInt(1000)) << "read again only when the user comes back";

    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The refresh need not be finished when the window becomes active, so the new total is awaited
    // for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return assets() == Currency::FromString(QStringLiteral("1234.56")); }, 2000)) << assets().ToPlainString().toStdString();
    EXPECT_EQ(form->TextEdit(QStringLiteral("GMINA"))->text(), QStringLiteral("Ursus"));
    EXPECT_EQ(form->TextEdit(QStringLiteral("POWIAT"))->text(), QStringLiteral("Warszawa"));
    EXPECT_EQ(form->TextEdit(QStringLiteral("PKD"))->text(), QStringLiteral("6920Z")) << "typed, not saved";
    form->close();
}
