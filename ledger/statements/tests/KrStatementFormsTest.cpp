/*
 * Drives the statement dialogs without a database: each test builds a form from an in-memory
 * sample, sets its widgets from code or the keyboard, and reads back the status text, the widget
 * states and the edited record. The sample helpers are shared with the window catalog entries, so
 * a change to them affects both. The amount and note forms share one pattern: Accept or a file
 * load validates first, reports through the status line, and only then changes the record that
 * Amount() or Note() returns. The definitions form edits nothing and is checked against the same
 * position tables it displays.
 */
#include "ledger/statements/uKrStatementAmountForm.h"
#include "ledger/statements/uKrStatementDefinitions.h"
#include "ledger/statements/uKrStatementDefinitionsForm.h"
#include "ledger/statements/uKrStatementNoteForm.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The figures are chosen to tell the columns apart: 1000 from the books with an adjustment of -150
// gives the 850,00 that the form's label is expected to show, while 777.5 appears only as the
// previous year's amount.
TKrStatementLine StFLine(const char* AElement = "Aktywa_A_I")
{
    TKrStatementLine line;
    FindStatementPosition(kssSmall, kspBalance, QString::fromLatin1(AElement), line.Position);
    line.Computed = Currency::FromString(QStringLiteral("1000"));
    line.Adjustment = Currency::FromString(QStringLiteral("-150"));
    line.Previous = Currency::FromString(QStringLiteral("777.5"));
    return line;
}

TKrStatementAmount StFStored()
{
    // Only the two ids are set, with different values so a swap would show. Part and Element stay
    // unset on purpose of the checks: when they turn up in the accepted amount, they came from the
    // line and not from this record.
    TKrStatementAmount a;
    a.Id = 5;
    a.StatementId = 9;
    return a;
}

// Creates a file of exactly ASize bytes in the temporary directory. A size of 0 still creates the
// file, which the empty-attachment case depends on.
QString StFWriteFile(const QTemporaryDir& ADir, const QString& AName, qint64 ASize)
{
    const QString path = ADir.filePath(AName);
    QFile f(path);
    // The content is flushed when f goes out of scope, so callers can read the file as soon as the
    // function returns.
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(ASize, 'x'));
    return path;
}

} // namespace

ARDENO_APP_WINDOW(KrStatementAmount,
                  [] { return AppWindowSample(std::make_unique<TfrmKrStatementAmount>(nullptr, StFLine(), StFStored(), false)); });
// Id and Lp are filled in so the sample looks like a stored note. With Lp 2 the subtitle reads
// "Pozycja 2", as AcceptChecksTheNote shows, whereas a default note is titled "Nowa pozycja".
ARDENO_APP_WINDOW(KrStatementNote, [] {
    TKrStatementNote n;
    n.Id = 3;
    n.Lp = 2;
    n.Description = QStringLiteral("Zdarzenia po dniu bilansowym");
    return AppWindowSample(std::make_unique<TfrmKrStatementNote>(nullptr, n));
});
ARDENO_APP_WINDOW(KrStatementDefinitions,
                  [] { return AppWindowSample(std::make_unique<TfrmKrStatementDefinitions>(nullptr, kssSmall, kspBalance)); });

// ---- Amount ----

TEST(KrStatementAmountFormTest, OpensWithTheLinesAmounts)
{
    TfrmKrStatementAmount form(nullptr, StFLine(), StFStored(), false);
    EXPECT_EQ(form.TitleText(), QStringLiteral("Pozycja sprawozdania"));
    EXPECT_EQ(form.SubtitleText(), StFLine().DisplayName());
    // Without a typed previous amount the field shows the books' one, disabled.
    EXPECT_FALSE(form.HasPreviousCheck()->isChecked());
    EXPECT_EQ(form.PreviousEdit()->AsCurrency(), Currency::FromString(QStringLiteral("777.5")));
    EXPECT_FALSE(form.PreviousEdit()->isEnabled());
    form.HasPreviousCheck()->setChecked(true);
    EXPECT_TRUE(form.PreviousEdit()->isEnabled());
    // The label is looked up among all child labels by its exact text, so a change of wording,
    // spacing or number format fails here. Its second figure is 1000 + (-150) = 850.
    bool found = false;
    for (QLabel* l : form.findChildren<QLabel*>())
        found = found || l->text() == QStringLiteral("Z ksiąg: 1 000,00 zł; po korektach (także pozycji podrzędnych): 850,00 zł.");
    EXPECT_TRUE(found);
}

TEST(KrStatementAmountFormTest, AcceptTakesTheEdits)
{
    // Each row holds the values typed into the form and the record expected after Accept. The rows
    // cover a correction without a note, a note that needs trimming, a note without a correction
    // and a typed previous amount.
    struct TCase {
        const char* Correction;
        const char* Note;
        bool HasPrevious;
        const char* Previous;
        // False only for the row with -150 and an empty note: a non-zero correction has to be
        // explained.
        bool Accepted;
        // May differ from the typed note: surrounding spaces are cut, and with a correction of 0
        // the note "bez korekty" is dropped altogether.
        const char* SavedNote;
        const char* SavedPrevious;
    } cases[] = {
        {"-150", "", false, "0", false, "", "0"},
        {"-150", "  błąd wyceny ", false, "0", true, "błąd wyceny", "0"},
        {"0", "bez korekty", false, "0", true, "", "0"},
        {"0", "", true, "321.45", true, "", "321.45"},
    };
    for (const TCase& c : cases) {
        // The stored record starts with a previous amount of 99. Rows that leave the box unticked
        // expect 0 afterwards, which proves that Accept clears the old amount and does not just
        // skip the field.
        TKrStatementAmount stored = StFStored();
        stored.HasPrevious = true;
        stored.Previous = Currency::FromString(QStringLiteral("99"));
        TfrmKrStatementAmount form(nullptr, StFLine(), stored, false);
        form.CorrectionEdit()->SetValue(QString::fromLatin1(c.Correction).toDouble());
        form.NoteEdit()->setText(QString::fromUtf8(c.Note));
        form.HasPreviousCheck()->setChecked(c.HasPrevious);
        form.PreviousEdit()->SetValue(QString::fromLatin1(c.Previous).toDouble());
        SCOPED_TRACE(c.Note);
        // An unexpected result ends the whole test, because the checks below are meaningful only
        // for the outcome the row predicts.
        ASSERT_EQ(form.Accept(), c.Accepted);
        if (!c.Accepted) {
            EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj opis korekty."));
            EXPECT_TRUE(form.StatusIsError());
            continue;
        }
        const TKrStatementAmount& a = form.Amount();
        // The ids must survive from the stored record, while Part and Element, which that record
        // lacks, must be copied from the line being edited.
        EXPECT_EQ(a.Id, 5);
        EXPECT_EQ(a.StatementId, 9);
        EXPECT_EQ(a.Part, kspBalance);
        EXPECT_EQ(a.Element, QStringLiteral("Aktywa_A_I"));
        EXPECT_EQ(a.Correction, Currency::FromString(QString::fromLatin1(c.Correction)));
        EXPECT_EQ(a.CorrectionNote, QString::fromUtf8(c.SavedNote));
        EXPECT_EQ(a.HasPrevious, c.HasPrevious);
        EXPECT_EQ(a.Previous, Currency::FromString(QString::fromLatin1(c.SavedPrevious)));
    }
}

TEST(KrStatementAmountFormTest, ReadOnlySavesNothing)
{
    TfrmKrStatementAmount form(nullptr, StFLine(), StFStored(), true);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Tylko podgląd - sprawozdanie nie jest robocze albo brak prawa zmian."));
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_FALSE(form.OkButton()->isEnabled());
    EXPECT_FALSE(form.CorrectionEdit()->isEnabled());
    EXPECT_FALSE(form.HasPreviousCheck()->isEnabled());
    // setChecked works from code even on a disabled box, so this reaches the toggle handling a
    // user could not trigger. The previous amount must stay locked all the same.
    form.HasPreviousCheck()->setChecked(true);
    EXPECT_FALSE(form.PreviousEdit()->isEnabled());
    EXPECT_FALSE(form.Accept());
    // The sample record has no Element and a successful Accept fills it in, so an empty value
    // shows that the refusal came before anything was copied.
    EXPECT_EQ(form.Amount().Element, QString());
}

TEST(KrStatementAmountFormTest, TypedCorrectionIsSavedByEnter)
{
    TfrmKrStatementAmount form(nullptr, StFLine(), StFStored(), false);
    form.show();
    QApplication::setActiveWindow(&form);
    // Focus is tracked only in an active window. Without this wait focusWidget() could be null,
    // and the key events below would have no reliable target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(QApplication::focusWidget(), form.CorrectionEdit());
    // Ctrl+A selects the current content so that the typed text replaces it instead of being added
    // to it. The decimal separator typed next is a comma, and the saved value is expected to be
    // -150.5.
    QTest::keyClick(form.CorrectionEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.CorrectionEdit(), QStringLiteral("-150,5"));
    // Leaving the field with Tab moves on to the note, so the test covers the tab order as well as
    // the typed number being taken over.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.NoteEdit());
    QTest::keyClicks(form.NoteEdit(), QStringLiteral("odpis aktualizujacy"));
    // Return in the note field has to close the dialog as OK, with no click on the button.
    QTest::keyClick(form.NoteEdit(), Qt::Key_Return);
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(form.Amount().Correction, Currency::FromString(QStringLiteral("-150.5"))) << form.CorrectionEdit()->text().toStdString();
    EXPECT_EQ(form.Amount().CorrectionNote, QStringLiteral("odpis aktualizujacy"));
}

// ---- Note ----

TEST(KrStatementNoteFormTest, AttachmentsWithinTheLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The sizes sit on the edges of the rule: MaxFileBytes is accepted, one byte more is refused,
    // and so is 0. The last row covers the file name, where spaces become underscores and "ąę"
    // becomes "ae", both in the record and in the status text.
    struct TCase {
        const char* Name;
        qint64 Size;
        const char* Status;
        const char* FileName; // nullptr: refused
    } cases[] = {
        {"limit.pdf", TfrmKrStatementNote::MaxFileBytes, "Wybrano plik limit.pdf.", "limit.pdf"},
        {"over.pdf", TfrmKrStatementNote::MaxFileBytes + 1, "Plik jest większy niż 5 MB.", nullptr},
        {"empty.pdf", 0, "Plik jest pusty.", nullptr},
        {"Informacja dodatkowa ąę.pdf", 10, "Wybrano plik Informacja_dodatkowa_ae.pdf.", "Informacja_dodatkowa_ae.pdf"},
    };
    for (const TCase& c : cases) {
        TKrStatementNote note;
        note.Description = QStringLiteral("Opis");
        TfrmKrStatementNote form(nullptr, note);
        const QString path = StFWriteFile(dir, QString::fromUtf8(c.Name), c.Size);
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(form.LoadFile(path), c.FileName != nullptr);
        EXPECT_EQ(form.StatusText(), QString::fromUtf8(c.Status));
        EXPECT_EQ(form.StatusIsError(), c.FileName == nullptr);
        // A refused file leaves the note without an attachment, so the name stays empty and there
        // is nothing for the remove button to act on.
        EXPECT_EQ(form.Note().FileName, c.FileName ? QString::fromUtf8(c.FileName) : QString());
        EXPECT_EQ(form.RemoveButton()->isEnabled(), c.FileName != nullptr);
        if (c.FileName) {
            // Content holds the file as Base64 text, which is longer than the file itself, so it
            // is decoded before its size is compared.
            EXPECT_EQ(QByteArray::fromBase64(form.Note().Content.toLatin1()).size(), c.Size);
        }
    }
    TfrmKrStatementNote form(nullptr, TKrStatementNote());
    // A path that does not exist gets its own message with the full path in it, distinct from the
    // one for an empty file.
    EXPECT_FALSE(form.LoadFile(dir.filePath(QStringLiteral("brak.pdf"))));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nie znaleziono pliku ") + dir.filePath(QStringLiteral("brak.pdf")) + u'.');
}

TEST(KrStatementNoteFormTest, FileLineChoiceAndRemoval)
{
    QTemporaryDir dir;
    TfrmKrStatementNote form(nullptr, TKrStatementNote());
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Nowa pozycja"));
    EXPECT_EQ(form.FileLabel()->text(), QStringLiteral("Bez pliku."));
    const QString path = StFWriteFile(dir, QStringLiteral("dane.pdf"), 3000);
    // OpenFileFunc takes the place of the file dialog, so ChooseFile runs without user input. The
    // lambda holds path by reference, which is fine because path outlives its use here.
    form.OpenFileFunc = [&] { return path; };
    EXPECT_TRUE(form.ChooseFile());
    // The size is counted in units of 1024 bytes: 3000 / 1024 = 2.93, shown as 2,9. Dividing by
    // 1000 would give 3,0.
    EXPECT_EQ(form.FileLabel()->text(), QStringLiteral("Plik: dane.pdf (2,9 kB)"));
    EXPECT_EQ(form.FileLabel()->toolTip(), form.FileLabel()->text());
    // A cancelled dialog keeps the attachment and says nothing new.
    form.SetStatus(QString());
    form.OpenFileFunc = [] { return QString(); };
    EXPECT_FALSE(form.ChooseFile());
    EXPECT_EQ(form.Note().FileName, QStringLiteral("dane.pdf"));
    EXPECT_EQ(form.StatusText(), QString());
    // Removal must clear the content too, not just the label, or the old attachment would still be
    // saved with the note.
    form.RemoveFile();
    EXPECT_EQ(form.FileLabel()->text(), QStringLiteral("Bez pliku."));
    EXPECT_TRUE(form.Note().Content.isEmpty());
    EXPECT_FALSE(form.RemoveButton()->isEnabled());
}

TEST(KrStatementNoteFormTest, AcceptChecksTheNote)
{
    TKrStatementNote stored;
    stored.Id = 4;
    stored.Lp = 2;
    TfrmKrStatementNote form(nullptr, stored);
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Pozycja 2"));
    // Spaces alone count as no description, so the text is trimmed before the check.
    form.DescriptionMemo()->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(form.Accept());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj opis pozycji informacji dodatkowej."));
    // One character over the limit of 3500. The same form is used for the valid text afterwards,
    // so a refusal must leave it usable.
    form.DescriptionMemo()->setPlainText(QString(3501, u'a'));
    EXPECT_FALSE(form.Accept());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Opis pozycji informacji dodatkowej może mieć najwyżej 3500 znaków."));
    form.DescriptionMemo()->setPlainText(QStringLiteral("  Wynik finansowy  "));
    EXPECT_TRUE(form.Accept());
    EXPECT_EQ(form.Note().Description, QStringLiteral("Wynik finansowy"));
    EXPECT_EQ(form.Note().Id, 4);
}

// ---- Definitions ----

TEST(KrStatementDefinitionsFormTest, StructuresPartsAndPositions)
{
    TfrmKrStatementDefinitions form(nullptr, kssSmall, kspIncomeComparative);
    EXPECT_EQ(form.StructureCombo()->currentText(), QStringLiteral("Jednostka mała (załącznik nr 5)"));
    EXPECT_EQ(form.PartCombo()->currentText(), QStringLiteral("Rachunek zysków i strat (wariant porównawczy)"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Definicje poprawne (odwołania, wzory, brak cykli)."));
    EXPECT_FALSE(form.StatusIsError());
    // The micro unit has no comparative variant: the first part is taken.
    form.StructureCombo()->setCurrentIndex(static_cast<int>(kssMicro));
    EXPECT_EQ(form.Structure(), kssMicro);
    EXPECT_EQ(form.Part(), kspBalance);
    EXPECT_EQ(form.PartCombo()->currentText(), QStringLiteral("Bilans"));
    // An extra part is kept across structures.
    form.PartCombo()->setCurrentIndex(static_cast<int>(StatementParts(kssMicro).indexOf(kspEquity)));
    form.StructureCombo()->setCurrentIndex(static_cast<int>(kssOther));
    EXPECT_EQ(form.Part(), kspEquity);
    EXPECT_EQ(form.Positions().size(), StatementPositions(kssOther, kspEquity).size());
    EXPECT_EQ(GridRowCount(form.View()), form.Positions().size());

    form.SetStructure(kssSmall, kspBalance);
    int level2 = -1;
    // Finds the first position at level 2, whose name the grid must show indented by six spaces.
    // Grid rows and Positions() share the same index, which the checks below rely on.
    for (int i = 0; i < form.Positions().size() && level2 < 0; ++i)
        if (form.Positions()[i].Level == 2)
            level2 = i;
    ASSERT_GE(level2, 0);
    EXPECT_EQ(GetGridValue(form.View(), level2, 2).toString(), QStringLiteral("      ") + form.Positions()[level2].Name);
    EXPECT_EQ(GetGridValue(form.View(), 0, 7).toString(), QStringLiteral("tak")); // Aktywa are required
    EXPECT_EQ(GetGridValue(form.View(), 0, 5).toString(), KrStatementSideCaption(kssAssets));

    // The quick search finds a position by a piece of its formula.
    const int at = TKrStatementPositionArrayHelper::IndexOf(form.Positions(), QStringLiteral("Aktywa_A_I"));
    ASSERT_GE(at, 0);
    const QString formula = form.Positions()[at].Formula;
    // An empty search piece is contained in any text, so the search check would prove nothing with
    // it.
    ASSERT_FALSE(formula.isEmpty());
    // The expected rows are worked out by the same rule the search is held to: a match in the
    // formula, name or element, ignoring case. Several rows may match, and they must come back in
    // ascending order.
    std::vector<int> expected;
    for (int i = 0; i < form.Positions().size(); ++i)
        if (form.Positions()[i].Formula.contains(formula, Qt::CaseInsensitive)
            || form.Positions()[i].Name.contains(formula, Qt::CaseInsensitive)
            || form.Positions()[i].Element.contains(formula, Qt::CaseInsensitive))
            expected.push_back(i);
    form.Search()->SetSearchText(formula);
    EXPECT_EQ(form.View()->FilteredRecords(), expected);
}
