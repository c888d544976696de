/*
 * Drives four archive windows (line, folder, templates, document) in process and checks what they
 * display, what they return and what reaches the archive service and its database. Most tests
 * build a window directly, with a null parent, and call its methods or send key events. Tests of
 * the static Execute block in a modal loop, so their clicks have to be queued beforehand through
 * OnNextModal. Questions, folder and file pickers, the line editor and cost creation are replaced
 * by callbacks set on the window, which record what was asked and give a scripted answer. Fixture
 * helpers store documents and templates first, and windows receive a freshly read record. The
 * closing part registers a sample of each window, filled with its own small archive where the
 * window needs a service.
 */
#include "archive/windows/uDocumentFolderForm.h"
#include "archive/windows/uDocumentForm.h"
#include "archive/windows/uDocumentLineForm.h"
#include "archive/windows/uDocumentTemplatesForm.h"

#include "ArchiveTestSupport.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"
#include "users/uUsers.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Types into an amount editor as a user does and leaves it with Enter.
void TypeAmount(QLineEdit* AEdit, const QString& AText)
{
    // Selecting the old text first makes the first typed character replace it; otherwise the new
    // digits would be inserted into the amount already displayed.
    AEdit->selectAll();
    QTest::keyClicks(AEdit, AText);
    // Return ends the edit, and the amounts that depend on this one are checked only after it.
    // Setting the text from code would skip the key events a real user causes.
    QTest::keyClick(AEdit, Qt::Key_Return);
}

// Compares amounts as two-decimal text, so a result such as 100/3 is checked as "33,33". The
// pattern uses a dot, while the result carries the decimal comma expected by the tests. The
// const_cast is there to call AsCurrency through a const pointer.
QString Shown(const TNumberEdit* AEdit) { return FormatCurr(QStringLiteral("0.00"), const_cast<TNumberEdit*>(AEdit)->AsCurrency()); }

// Runs AWork on the modal window that Execute opens next.
void OnNextModal(std::function<void(QWidget*)> AWork)
{
    // A zero timer fires once an event loop runs, here the nested loop of the modal window. Call
    // this before Execute: afterwards Execute would already be blocking. AWork is copied into the
    // timer's lambda, but whatever AWork itself captures by reference must live until Execute
    // returns. With no modal window active, the work is skipped.
    QTimer::singleShot(0, [AWork] {
        QWidget* w = QApplication::activeModalWidget();
        if (w)
            AWork(w);
    });
}

// Matches the caption without its mnemonic marker, so "&Anuluj" is found as "Anuluj".
QPushButton* ButtonOf(QWidget* AWindow, const QString& ACaption)
{
    // text() returns a copy, so removing the ampersand leaves the button itself unchanged.
    for (QPushButton* b : AWindow->findChildren<QPushButton*>())
        if (b->text().remove(u'&') == ACaption)
            return b;
    // Null means that no button has this exact caption. Callers click the result directly, so they
    // must pass the full caption in the window's language.
    return nullptr;
}

// Builds a line with no amounts set; tests that need net, VAT, gross or unit price assign them
// afterwards. ARate is the stored code, such as "23" or "zw", and not the label "23%" that the
// window displays.
TDocumentLineProposal LineOf(const QString& AName, double AQuantity, const QString& ARate)
{
    TDocumentLineProposal l;
    l.Name = AName;
    l.Quantity = AQuantity;
    l.UnitName = QStringLiteral("szt");
    l.Rate = ARate;
    return l;
}

} // namespace

// --- the line window ---------------------------------------------------------------------------------------

TEST(DocumentLineFormTest, TypedAmountsMoveOnlyWhatDependsOnThem)
{
    {
        // Gross 123.00 at 23% gives net 123 / 1.23 = 100.00 and VAT 23.00. The unit price is then
        // 100 / 3 = 33.33 for the quantity of 3.
        TfrmDocumentLine w(nullptr, LineOf(QStringLiteral("Papier"), 3, QStringLiteral("23")), QStringLiteral("pozycja 1"));
        EXPECT_EQ(w.RateCombo()->currentText(), QStringLiteral("23%"));
        TypeAmount(w.GrossEdit(), QStringLiteral("123,00"));
        EXPECT_EQ(Shown(w.NetEdit()), QStringLiteral("100,00"));
        EXPECT_EQ(Shown(w.VatEdit()), QStringLiteral("23,00"));
        EXPECT_EQ(Shown(w.UnitNetEdit()), QStringLiteral("33,33"));
        // A VAT corrected as printed stays when the user only walks through the other editors.
        TypeAmount(w.VatEdit(), QStringLiteral("23,01"));
        // A typed VAT changes the gross and leaves the net alone: 100.00 + 23.01 = 123.01.
        EXPECT_EQ(Shown(w.GrossEdit()), QStringLiteral("123,01"));
        // Enter in an editor whose text was not changed must not recalculate. Working back from
        // gross 123.01 would give net 100.01 and VAT 23.00, losing the cent entered by hand.
        QTest::keyClick(w.GrossEdit(), Qt::Key_Return);
        EXPECT_EQ(Shown(w.VatEdit()), QStringLiteral("23,01"));
        ASSERT_TRUE(w.Confirm());
        // The combo displays "23%", but the confirmed line carries the bare code.
        EXPECT_EQ(w.Line().Rate, QStringLiteral("23"));
        EXPECT_EQ(w.Line().Net, Currency::FromInt(100));
    }
    {
        // The code "zw" adds no VAT, so the gross equals the net. With quantity 0 there is nothing
        // to divide the net by, and the unit price stays at zero.
        TfrmDocumentLine w(nullptr, LineOf(QStringLiteral("Usługa medyczna"), 0, QStringLiteral("zw")), QString());
        TypeAmount(w.NetEdit(), QStringLiteral("100"));
        EXPECT_EQ(Shown(w.VatEdit()), QStringLiteral("0,00"));
        EXPECT_EQ(Shown(w.GrossEdit()), QStringLiteral("100,00"));
        EXPECT_EQ(Shown(w.UnitNetEdit()), QStringLiteral("0,00")); // no quantity, no unit price
    }
    {
        // A line without a rate selects nothing in the combo, so its VAT cannot be computed from
        // the net. The VAT it came with is kept and added: 50.00 + 7.77 = 57.77.
        TDocumentLineProposal l = LineOf(QStringLiteral("Bilet"), 0, QString());
        l.Vat = Currency::FromString(QStringLiteral("7.77"));
        TfrmDocumentLine w(nullptr, l, QString());
        EXPECT_EQ(w.RateCombo()->currentIndex(), -1);
        TypeAmount(w.NetEdit(), QStringLiteral("50"));
        EXPECT_EQ(Shown(w.VatEdit()), QStringLiteral("7,77"));
        EXPECT_EQ(Shown(w.GrossEdit()), QStringLiteral("57,77"));
    }
    {
        // Unit price times quantity would be 12 * 0 = 0 here and would wipe out the known net of
        // 99.00. A zero quantity therefore stops that calculation.
        TDocumentLineProposal l = LineOf(QStringLiteral("Towar"), 0, QStringLiteral("23"));
        l.UnitNet = Currency::FromInt(10);
        l.Net = Currency::FromInt(99);
        TfrmDocumentLine w(nullptr, l, QString());
        TypeAmount(w.UnitNetEdit(), QStringLiteral("12"));
        EXPECT_EQ(Shown(w.NetEdit()), QStringLiteral("99,00")); // quantity 0 leaves the net alone
    }
}

// Covers a rate code that the standard list lacks and a name made of blanks.
TEST(DocumentLineFormTest, RateOutsideTheListAndBlankName)
{
    TfrmDocumentLine w(nullptr, LineOf(QStringLiteral("   "), 1, QStringLiteral("7")), QStringLiteral("nowa pozycja 1"));
    // The unknown code "7" gets an extra combo entry, labelled in the same way as the others.
    // Without it the rate read from a document could not be displayed, or would be lost on
    // confirming.
    EXPECT_EQ(w.RateCombo()->count(), DocumentLineRateCodes().size() + 1);
    EXPECT_EQ(w.RateCombo()->currentText(), QStringLiteral("7%"));
    EXPECT_EQ(w.SubtitleText(), QStringLiteral("nowa pozycja 1"));
    // Blanks count as no name. The refusal leaves an error in the status line, and the window can
    // be corrected and confirmed again, as the lines below do.
    EXPECT_FALSE(w.Confirm());
    EXPECT_EQ(w.StatusText(), QStringLiteral("Podaj nazwę pozycji."));
    EXPECT_TRUE(w.StatusIsError());
    // A refused Confirm leaves the line as it was given: the three blanks are still there, not a
    // trimmed empty string.
    EXPECT_EQ(w.Line().Name, QStringLiteral("   "));
    w.NameEdit()->setText(QStringLiteral("  Zszywki "));
    ASSERT_TRUE(w.Confirm());
    // Outer blanks are cut off on a successful Confirm, and the rate outside the list survives the
    // round trip.
    EXPECT_EQ(w.Line().Name, QStringLiteral("Zszywki"));
    EXPECT_EQ(w.Line().Rate, QStringLiteral("7"));
}

// Execute edits the caller's line by reference, so its contract is that a cancelled window leaves
// that line untouched.
TEST(DocumentLineFormTest, ExecuteCopiesBackOnlyOnConfirm)
{
    TDocumentLineProposal line = LineOf(QStringLiteral("Papier"), 1, QStringLiteral("8"));
    // Queued before Execute, since Execute does not return until the window closes. The cast
    // relies on the active modal window being the one Execute opened.
    OnNextModal([](QWidget* w) {
        static_cast<TfrmDocumentLine*>(w)->NameEdit()->setText(QStringLiteral("Tusz"));
        ButtonOf(w, QStringLiteral("Anuluj"))->click();
    });
    EXPECT_FALSE(TfrmDocumentLine::Execute(line, QString()));
    // The name had been changed in the editor before the cancel, so an edit written straight to
    // the caller's line would show up here.
    EXPECT_EQ(line.Name, QStringLiteral("Papier"));
    OnNextModal([](QWidget* w) {
        static_cast<TfrmDocumentLine*>(w)->NameEdit()->setText(QStringLiteral("Tusz"));
        ButtonOf(w, QStringLiteral("Zatwierdź"))->click();
    });
    EXPECT_TRUE(TfrmDocumentLine::Execute(line, QString()));
    EXPECT_EQ(line.Name, QStringLiteral("Tusz"));
    // A field that was not edited comes back unchanged with the confirmed one.
    EXPECT_EQ(line.Rate, QStringLiteral("8"));
}

// --- the folder window -------------------------------------------------------------------------------------

TEST_F(ArchiveServiceTest, FolderWindowWithoutAnyFolder)
{
    // A service of its own with an empty folder path, to reach the text for a folder that is not
    // set. It shares the fixture's repository, hence the count of 0 documents even with a second
    // company added.
    TDocumentService service(&Repo, QString());
    const int other = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    TfrmDocumentFolder w(nullptr, &service);
    EXPECT_TRUE(w.FolderEdit()->text().isEmpty());
    EXPECT_EQ(w.InfoLabel()->text(), QStringLiteral("Bieżący folder: nieustawiony (domyślny, obok bazy danych). Dokumentów w archiwum: 0."));
    EXPECT_TRUE(w.MoveCheck()->isChecked());
    (void)other;

    // The picker has to start from what the user has typed, even though that path was never saved.
    w.FolderEdit()->setText(QStringLiteral("/wpisany"));
    QString asked;
    w.SetFolderPicker([&asked](const QString& AInitial) {
        asked = AInitial;
        // An empty result stands for a cancelled picker: PickFolder returns false and the typed
        // path stays.
        return QString();
    });
    EXPECT_FALSE(w.PickFolder());
    EXPECT_EQ(asked, QStringLiteral("/wpisany"));
    EXPECT_EQ(w.FolderEdit()->text(), QStringLiteral("/wpisany"));
    w.SetFolderPicker([](const QString&) { return QStringLiteral("/inny"); });
    // A chosen path goes into the editor; nothing is saved until Save is called.
    EXPECT_TRUE(w.PickFolder());
    EXPECT_EQ(w.FolderEdit()->text(), QStringLiteral("/inny"));
}

TEST_F(ArchiveServiceTest, FolderWindowCountsEveryCompanyAndRefusesAFolderMissingFiles)
{
    // The folder is shared by the companies of the archive, so documents of both must be counted:
    // one each, 2 in total.
    const int other = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    const qint32 first = AddOne(Company, NewFile(QStringLiteral("a.pdf"), "%PDF-1.4 a"));
    ASSERT_GT(AddOne(other, NewFile(QStringLiteral("b.pdf"), "%PDF-1.4 b")), 0);
    TfrmDocumentFolder w(nullptr, &Service);
    EXPECT_EQ(w.FolderEdit()->text(), Service.Folder());
    EXPECT_EQ(w.InfoLabel()->text(),
              QStringLiteral("Bieżący folder: %1 (domyślny, obok bazy danych). Dokumentów w archiwum: 2.").arg(Service.Folder()));

    // The target holds a copy of the first document's file at the same relative path, but not the
    // second one's. That makes exactly 1 of 2 files missing.
    TTempDir target;
    const TArchiveDocument a = Stored(first);
    WriteArchiveTestFile(target.FilePath(a.RelativePath), "%PDF-1.4 a");
    w.FolderEdit()->setText(target.Path());
    // Without moving, Save may only switch to a folder that already has the files. Otherwise the
    // records would point at files that are not there.
    w.MoveCheck()->setChecked(false);
    const QString before = Service.Folder();
    EXPECT_FALSE(w.Save());
    EXPECT_TRUE(w.StatusIsError());
    EXPECT_TRUE(w.StatusText().contains(QStringLiteral("brakuje 1 z 2 plików dokumentów"))) << w.StatusText().toStdString();
    // A refused Save must leave the service on its old folder and the window not accepted; 1 is
    // the value of QDialog::Accepted.
    EXPECT_EQ(Service.Folder(), before);
    EXPECT_FALSE(w.result() == 1);

    // A relative name is refused before any file is considered, because its meaning would depend
    // on the current directory of each program.
    w.FolderEdit()->setText(QStringLiteral("Dokumenty"));
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(w.StatusText(), QStringLiteral("Folder dokumentów Dokumenty musi być pełną ścieżką (dysk albo udział sieciowy)."));
    // The same folder as in the first attempt is accepted once moving is switched on, since the
    // missing file can then be brought over.
    w.FolderEdit()->setText(target.Path());
    w.MoveCheck()->setChecked(true);
    ASSERT_TRUE(w.Save()) << w.StatusText().toStdString();
    // Both files count as moved, although a copy of the first already lay in the target. The path
    // is read from the service after the save, so the message must name the folder now in force.
    EXPECT_EQ(w.StatusText(), QStringLiteral("Folder dokumentów: %1 (przeniesiono plików: 2).").arg(Service.Folder())) << w.StatusText().toStdString();
    EXPECT_FALSE(w.StatusIsError());
}

// --- the templates window ----------------------------------------------------------------------------------

class DocumentTemplatesFormTest : public ArchiveServiceTest {
protected:
    // Stores a template for the fixture's company. Hits are twice the uses, which keeps the two
    // totals in the summary distinct: uses of 3, 1 and 2 give 6, with 12 hits.
    qint32 AddTemplate(const QString& ANip, const QString& AName, int AUses)
    {
        TDocumentTemplate t;
        t.CompanyId = Company;
        t.Nip = ANip;
        t.Name = AName;
        t.UseCount = AUses;
        t.HitCount = AUses * 2;
        t.ModifiedBy = QStringLiteral("jan");
        Service.Templates().SaveTemplate(t);
        return t.Id;
    }
    // Messages in the order they were asked; an empty list proves that no question was put.
    QStringList Asked;
    bool Answer = true;
    // Stands in for the question box. The callback holds this and reads Answer when it is called,
    // so a test can change the answer after installing it. It also checks that the default button
    // is No, as befits a deletion.
    TDocumentConfirmFunc Fake()
    {
        return [this](const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYes) {
            Asked << AMessage;
            EXPECT_EQ(ATitle, QStringLiteral("Wzorce dostawców"));
            EXPECT_FALSE(ADefaultYes);
            EXPECT_EQ(AYes, QStringLiteral("Usuń"));
            return Answer;
        };
    }
    // The window needs the company's Id to list its templates and its short name for the subtitle;
    // the rest stays at its defaults.
    TCompany Firm() const
    {
        TCompany c;
        c.Id = Company;
        c.ShortName = QStringLiteral("Firma testowa");
        return c;
    }
};

// Goes through one deletion from the key press to the status line, then through a declined one.
TEST_F(DocumentTemplatesFormTest, DeletingTemplates)
{
    AddTemplate(QStringLiteral("7740001454"), QStringLiteral("Orlen"), 3);
    AddTemplate(QStringLiteral("5252344078"), QString(), 1);
    AddTemplate(QStringLiteral("1132853869"), QStringLiteral("Papiernik"), 2);
    TfrmDocumentTemplates w(nullptr, &Service, Firm(), true);
    w.SetConfirm(Fake());
    ASSERT_EQ(w.Templates().size(), 3);
    EXPECT_EQ(w.SubtitleText(), QStringLiteral("Firma testowa"));
    EXPECT_EQ(w.SummaryLabel()->text(), QStringLiteral("Wzorców dostawców: 3, użycia: 6, trafienia pól: 12."));
    EXPECT_TRUE(w.DeleteButton()->isEnabled());

    // Shift, Ctrl or Alt with Delete deletes nothing and asks nothing.
    for (const Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        QTest::keyClick(w.View()->Table(), Qt::Key_Delete, m);
    // Checked on both sides: no question was recorded and the service still has its three
    // templates. The count alone would not reveal a question answered with No.
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Service.GetTemplates(Company).size(), 3);

    // The template without a name, focused, deleted with a plain Delete.
    TDocumentTemplate unnamed;
    // Found by its empty name instead of by position, so the test does not depend on the order of
    // the grid.
    for (const TDocumentTemplate& t : w.Templates())
        if (t.Name.isEmpty())
            unnamed = t;
    // The row must be current before the key is sent, because Delete acts on the selected
    // template.
    ASSERT_TRUE(LocateGridRow(w.View(), unnamed.Id, 0));
    QTest::keyClick(w.View()->Table(), Qt::Key_Delete);
    ASSERT_EQ(Asked.size(), 1);
    // With no name to quote, the tax number identifies the supplier, both in the question and in
    // the status afterwards.
    EXPECT_EQ(Asked[0], QStringLiteral("Usunąć wzorzec dostawcy bez nazwy (NIP 5252344078)? Kolejny opisany dokument tego dostawcy "
                                       "zapisze wzorzec od nowa."));
    EXPECT_EQ(w.StatusText(), QStringLiteral("Usunięto wzorzec dostawcy bez nazwy (NIP 5252344078)."));
    EXPECT_FALSE(w.StatusIsError());
    EXPECT_EQ(w.DeletedCount(), 1);
    ASSERT_EQ(w.Templates().size(), 2);
    // After a deletion the selection moves to the first remaining template, so the next action has
    // a definite target.
    TDocumentTemplate selected;
    ASSERT_TRUE(w.SelectedTemplate(selected));
    EXPECT_EQ(selected.Id, w.Templates().first().Id);

    // A later No keeps the template; Execute's answer rests on the count.
    Answer = false;
    // A declined deletion returns false and leaves the count at 1. The count covers the life of
    // the window and is not reset by a No.
    EXPECT_FALSE(w.DeleteAction());
    EXPECT_EQ(w.Templates().size(), 2);
    EXPECT_EQ(w.DeletedCount(), 1);
}

// The result of Execute tells the caller whether anything was deleted, not how the last question
// ended.
TEST_F(DocumentTemplatesFormTest, ExecuteIsTrueAfterOneDeletionWhateverFollows)
{
    AddTemplate(QStringLiteral("7740001454"), QStringLiteral("Orlen"), 3);
    AddTemplate(QStringLiteral("1132853869"), QStringLiteral("Papiernik"), 2);
    OnNextModal([this](QWidget* AWindow) {
        auto* w = static_cast<TfrmDocumentTemplates*>(AWindow);
        int answers = 0;
        // Yes to the first question and No to the second. The counter is a local captured by
        // reference, which works because both clicks run inside this callback.
        w->SetConfirm([&answers](const QString&, const QString&, bool, const QString&) { return answers++ == 0; });
        w->DeleteButton()->click();
        w->DeleteButton()->click();
        EXPECT_EQ(w->DeletedCount(), 1);
        // Closing the window is what lets the blocked Execute return.
        ButtonOf(w, QStringLiteral("Zamknij"))->click();
    });
    EXPECT_TRUE(TfrmDocumentTemplates::Execute(&Service, Firm(), true));
    EXPECT_EQ(Service.GetTemplates(Company).size(), 1);
    // A new window starts counting from zero, so closing it at once gives false although a
    // template was deleted earlier.
    OnNextModal([](QWidget* AWindow) { ButtonOf(AWindow, QStringLiteral("Zamknij"))->click(); });
    EXPECT_FALSE(TfrmDocumentTemplates::Execute(&Service, Firm(), true));
}

// The missing right is passed in as the last constructor argument. Templates can still be viewed.
TEST_F(DocumentTemplatesFormTest, ReadOnlyWithoutTheEditRight)
{
    AddTemplate(QStringLiteral("7740001454"), QStringLiteral("Orlen"), 3);
    TfrmDocumentTemplates w(nullptr, &Service, Firm(), false);
    w.SetConfirm(Fake());
    EXPECT_EQ(w.Templates().size(), 1);
    EXPECT_FALSE(w.DeleteButton()->isEnabled());
    EXPECT_EQ(w.StatusText(), QStringLiteral("Tylko podgląd - brak prawa zmian dokumentów."));
    // The key and the direct call go round the disabled button, so DeleteSelected has to refuse by
    // itself, before asking anything.
    QTest::keyClick(w.View()->Table(), Qt::Key_Delete);
    EXPECT_FALSE(w.DeleteSelected());
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Service.GetTemplates(Company).size(), 1);
}

// Each of these windows refuses a null service while it is being built, with a message naming the
// window, so no half-usable window is left.
TEST_F(DocumentTemplatesFormTest, RefusesANullService)
{
    EXPECT_EQ(MessageOf([&] { TfrmDocumentTemplates w(nullptr, nullptr, Firm(), true); }),
              QStringLiteral("Okno wzorców dostawców wymaga archiwum dokumentów."));
    EXPECT_EQ(MessageOf([&] { TfrmDocumentFolder w(nullptr, nullptr); }), QStringLiteral("Okno folderu wymaga archiwum dokumentów."));
    EXPECT_EQ(MessageOf([&] { TfrmDocument w(nullptr, nullptr, TArchiveDocument(), true); }),
              QStringLiteral("Okno dokumentu wymaga archiwum dokumentów."));
}

// --- the document window -----------------------------------------------------------------------------------

class DocumentFormTest : public ArchiveServiceTest {
protected:
    void SetUp() override
    {
        ArchiveServiceTest::SetUp();
        // QR codes are left out of recognition here, so the results do not depend on reading
        // images. It comes after the base SetUp, which prepares the fixture.
        Service.SetReadQrCodes(false);
    }
    // Draws each string on its own line of a single page, 20 units apart: y is 140, 160, 180 for
    // three lines. The file is always called faktura.pdf, a name that several expected texts
    // repeat. The record is read back after adding, so it carries what the archive stored.
    TArchiveDocument AddPdf(const QStringList& ALines)
    {
        const QString path = Source.FilePath(QStringLiteral("faktura.pdf"));
        WriteArchiveTestPdf(path, 1, [&ALines](QPainter& APainter, int) {
            for (int i = 0; i < ALines.size(); ++i)
                APainter.drawText(QPointF(72, 140 + 20 * i), ALines[i]);
        });
        return Stored(AddOne(Company, path));
    }
    // Unlike the templates' version it checks nothing itself but records the title, the default
    // and the button caption in one string, such as "Usunięcie pozycji|N|Usuń". The answer is
    // again read at the time of the question.
    TDocumentConfirmFunc Fake()
    {
        return [this](const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYes) {
            Asked << AMessage;
            Titles << ATitle + u'|' + (ADefaultYes ? u'Y' : u'N') + u'|' + AYes;
            return Answer;
        };
    }
    // Reads the column directly instead of going through the service, to tell an empty column from
    // a stored empty set of lines. A NULL also comes back as an empty string.
    QString Lines(qint32 AId) { return Scalar(QStringLiteral("SELECT pozycje FROM dokument WHERE id = %1").arg(AId)).toString(); }

    QStringList Asked;
    QStringList Titles;
    bool Answer = true;
};

// A linked document is locked for editing whatever the user's rights; those decide only whether
// the link can be removed.
TEST_F(DocumentFormTest, ALinkedDocumentIsOnlyShown)
{
    const TArchiveDocument d0 = AddPdf({QStringLiteral("Faktura VAT nr FV/12/2024")});
    Service.Link(d0.Id, QStringLiteral("faktura_zakupu"), 5);
    // Read again, because d0 was taken before the link and still describes an unlinked document.
    const TArchiveDocument d = Stored(d0.Id);
    const auto creator = [](const TArchiveDocument&, QString&) { return true; };
    for (const bool canEdit : {true, false}) {
        TfrmDocument w(nullptr, &Service, d, canEdit);
        // A creator is installed, so the cost button is hidden here because of the link and not
        // for lack of a creator.
        w.SetCostCreator(creator);
        EXPECT_EQ(w.StatusText(), QStringLiteral("Dokument jest w programie - tylko podgląd."));
        EXPECT_EQ(w.CloseButton()->text().remove(u'&'), QStringLiteral("Zamknij"));
        EXPECT_TRUE(w.CostButton()->isHidden());
        EXPECT_EQ(w.UnlinkButton()->isHidden(), !canEdit);
        EXPECT_FALSE(w.SaveButton()->isEnabled());
        EXPECT_FALSE(w.RecognizeButton()->isEnabled());
        EXPECT_FALSE(w.NumberEdit()->isEnabled());
        EXPECT_FALSE(w.AddLineButton()->isEnabled());
        EXPECT_EQ(w.RecognitionInfo()->text(), QStringLiteral("Dokument nie był jeszcze rozpoznany - przycisk „Rozpoznaj”."));
        EXPECT_EQ(w.LinesInfo()->text(), QStringLiteral("Dokument nie był jeszcze rozpoznany - przycisk „Rozpoznaj”."));
        // The methods refuse as well, so a caller that bypasses the disabled buttons changes
        // nothing either.
        EXPECT_FALSE(w.Save());
        EXPECT_FALSE(w.Recognize());
    }
    // A new window on the same linked record; Answer is true by default, so the question is
    // accepted.
    TfrmDocument w(nullptr, &Service, d, true);
    w.SetConfirm(Fake());
    ASSERT_TRUE(w.Unlink());
    // The state is read after unlinking, so the message must give the state the document has
    // fallen back to.
    EXPECT_EQ(w.StatusText(), QStringLiteral("Dokument faktura.pdf odłączony od dokumentu programu (stan: %1).")
                                  .arg(DocumentStateText(Stored(d.Id).State)));
    // The open window follows the change at once: with no link left, there is nothing more to
    // unlink.
    EXPECT_TRUE(w.UnlinkButton()->isHidden());
    EXPECT_FALSE(w.CanUnlink());
    EXPECT_FALSE(Stored(d.Id).IsLinked());
}

TEST_F(DocumentFormTest, ANewDocumentForAnEditor)
{
    const TArchiveDocument d = AddPdf({QStringLiteral("Faktura VAT nr FV/12/2024")});
    TfrmDocument w(nullptr, &Service, d, true);
    EXPECT_TRUE(w.StatusText().isEmpty());
    EXPECT_EQ(w.CloseButton()->text().remove(u'&'), QStringLiteral("Anuluj"));
    // Without a creator there is nothing to call, so the button stays hidden. Installing one
    // further down reveals it without reopening the window.
    EXPECT_TRUE(w.CostButton()->isHidden());
    EXPECT_TRUE(w.UnlinkButton()->isHidden());
    // An editable document also offers adding lines by hand; the linked one above mentions
    // recognition alone.
    EXPECT_EQ(w.LinesInfo()->text(), QStringLiteral("Dokument nie był jeszcze rozpoznany - przycisk „Rozpoznaj” albo „Dodaj” (pozycje wpisane ręcznie)."));
    EXPECT_TRUE(w.FileInfo()->text().startsWith(QStringLiteral("Plik: faktura.pdf (")));
    EXPECT_TRUE(w.FileInfo()->text().contains(QStringLiteral("\nDodano: ")));
    EXPECT_TRUE(w.AmountEdit()->text().isEmpty());
    // An empty amount box means an unknown amount, which is kept apart from an amount of zero.
    EXPECT_FALSE(w.DescribedDocument().HasAmount);
    w.SetCostCreator([](const TArchiveDocument&, QString&) { return true; });
    EXPECT_FALSE(w.CostButton()->isHidden());
    EXPECT_TRUE(w.CostButton()->isEnabled());

    QString opened;
    // Records the path instead of starting an external viewer.
    w.SetFileOpener([&opened](const QString& APath) { opened = APath; });
    EXPECT_TRUE(w.OpenFile());
    EXPECT_EQ(opened, Service.FilePath(d));
    // Write permission comes first, because Windows refuses to delete a read-only file.
    QFile::setPermissions(opened, QFile::WriteOwner | QFile::ReadOwner);
    QFile::remove(opened);
    // Cleared so that a second call of the opener would be noticed: a missing file has to be
    // detected before it.
    opened.clear();
    EXPECT_FALSE(w.OpenFile());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(w.StatusText(), QStringLiteral("Brak pliku w folderze dokumentów: %1").arg(Service.FilePath(d)));

    // Recognition of a missing file fails and gives the cursor back.
    EXPECT_FALSE(w.Recognize());
    EXPECT_TRUE(w.StatusIsError());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Recognition fills empty fields by itself but must ask before replacing values the user has
// typed.
TEST_F(DocumentFormTest, RecognitionAsksOnceAboutDifferingValues)
{
    const TArchiveDocument d = AddPdf({QStringLiteral("Faktura VAT nr FV/12/2024"), QStringLiteral("Data wystawienia: 15.03.2024"),
                                       QStringLiteral("Do zapłaty: 1 230,00 zł")});
    TfrmDocument w(nullptr, &Service, d, true);
    w.SetConfirm(Fake());
    // The first round declines the replacement; the second, further down, accepts it on the same
    // window.
    Answer = false;
    // The description is filled in beforehand, so no empty box remains for recognition to fill.
    // Number and date differ from the recognised ones, while the amount 1230.00 matches the PDF.
    w.KindCombo()->setCurrentIndex(DocumentKindCode(TDocumentKind::dkPurchaseInvoice));
    w.NumberEdit()->setText(QStringLiteral("FV/99/2024"));
    w.DateEdit()->SetDate(QDate(2024, 3, 1));
    w.NipEdit()->setText(QStringLiteral("7740001454"));
    w.ContractorEdit()->setText(QStringLiteral("Dostawca sp. z o.o."));
    w.AmountEdit()->SetValue(1230.0);
    // Recognition itself succeeds even when the user declines the new values.
    ASSERT_TRUE(w.Recognize()) << w.StatusText().toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The differences are gathered into a single question, one per line, instead of one question
    // for each field.
    ASSERT_EQ(Asked.size(), 1) << w.StatusText().toStdString();
    // The default here is Yes, unlike in the deletions, as nothing is stored before Save.
    EXPECT_EQ(Titles[0], QStringLiteral("Rozpoznanie dokumentu|Y|Zastąp"));
    const QStringList lines = Asked[0].split(u'\n');
    EXPECT_EQ(lines.first(), QStringLiteral("Rozpoznany tekst podaje inne dane niż opis:"));
    EXPECT_TRUE(lines.contains(QStringLiteral("numer: FV/1/2026 (w opisie: FV/99/2024)"))) << Asked[0].toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("data: 15.03.2024 (w opisie: 01.03.2024)"))) << Asked[0].toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Zastąpić je? Zmiany zapisuje „Zapisz”."));
    // Declined, so the typed number and date stay.
    EXPECT_EQ(w.NumberEdit()->text(), QStringLiteral("FV/99/2024"));
    EXPECT_EQ(w.DateEdit()->Date(), QDate(2024, 3, 1));
    EXPECT_TRUE(w.StatusText().endsWith(QStringLiteral(" Bez nowych danych do pustych pól opisu."))) << w.StatusText().toStdString();
    EXPECT_TRUE(w.RecognitionInfo()->text().startsWith(QStringLiteral("Rozpoznano: "))) << w.RecognitionInfo()->text().toStdString();
    // The recognised text is displayed even though its values were not taken over.
    EXPECT_TRUE(w.TextMemo()->toPlainText().contains(QStringLiteral("FV/12/2024")));
    EXPECT_EQ(Stored(d.Id).Number, QString()); // recognition saves no description

    // Yes replaces them, and the status names what was replaced.
    Answer = true;
    // The number and date still differ after the No, so the same question arises again.
    ASSERT_TRUE(w.Recognize());
    EXPECT_EQ(w.NumberEdit()->text(), QStringLiteral("FV/1/2026"));
    EXPECT_EQ(w.DateEdit()->Date(), QDate(2024, 3, 15));
    EXPECT_TRUE(w.StatusText().contains(QStringLiteral(" Zastąpiono: "))) << w.StatusText().toStdString();
}

// A proposal helps with a document nobody has described yet. After a save, the user's own entries
// count, including boxes left empty on purpose.
TEST_F(DocumentFormTest, OpeningARecognisedDocumentProposesOnlyWhileItIsUndescribed)
{
    const TArchiveDocument d = AddPdf({QStringLiteral("Data wystawienia: 15.03.2024")});
    // Recognised through the service before any window exists, so the window finds the result
    // already stored when it opens.
    Service.Recognize(d.Id, nullptr);
    const TArchiveDocument recognised = Stored(d.Id);
    {
        TfrmDocument w(nullptr, &Service, recognised, true);
        EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("Propozycja z rozpoznanego tekstu: "))) << w.StatusText().toStdString();
        EXPECT_TRUE(w.StatusText().endsWith(QStringLiteral(" - sprawdź i zapisz."))) << w.StatusText().toStdString();
        // The drawn text holds just a date, so the proposed number comes from somewhere other than
        // the page content.
        EXPECT_EQ(w.NumberEdit()->text(), QStringLiteral("FV/1/2026"));
        EXPECT_TRUE(w.RecognitionInfo()->text().startsWith(QStringLiteral("Rozpoznano: ")));
        EXPECT_TRUE(Stored(d.Id).Number.isEmpty()); // proposed, not saved
        // One field is changed and another emptied, to check both kinds of decision after
        // reopening.
        w.NumberEdit()->setText(QStringLiteral("FV/7"));
        w.DateEdit()->clear();
        ASSERT_TRUE(w.Save()) << w.StatusText().toStdString();
    }
    TfrmDocument w(nullptr, &Service, Stored(d.Id), true);
    EXPECT_TRUE(w.StatusText().isEmpty()) << w.StatusText().toStdString();
    EXPECT_EQ(w.NumberEdit()->text(), QStringLiteral("FV/7"));
    // The recognised text still gives 15.03.2024; an empty date shows that the proposal was not
    // applied a second time.
    EXPECT_TRUE(w.DateEdit()->IsEmpty());
}

// Follows the set of lines through its states: edited, saved, emptied by hand, and reset to the
// recognised proposal.
TEST_F(DocumentFormTest, LinesAreEditedAndAnEmptySetIsStored)
{
    TArchiveDocument d = AddPdf({QStringLiteral("Faktura VAT nr FV/12/2024")});
    {
        TfrmDocument w(nullptr, &Service, d, true);
        w.SetConfirm(Fake());
        QStringList subtitles;
        // Replaces the modal line window. It checks the defaults of a new line (quantity 1, "szt",
        // rate 23) and names the lines "Papier 1" and "Papier 2" by the number of calls so far.
        w.SetLineEditor([&subtitles](TDocumentLineProposal& ALine, const QString& ASubtitle) {
            subtitles << ASubtitle;
            EXPECT_EQ(ALine.Quantity, 1);
            EXPECT_EQ(ALine.UnitName, QStringLiteral("szt"));
            EXPECT_EQ(ALine.Rate, QStringLiteral("23"));
            ALine.Name = QStringLiteral("Papier %1").arg(subtitles.size());
            ALine.Net = Currency::FromInt(100);
            ALine.Vat = Currency::FromInt(23);
            ALine.Gross = Currency::FromInt(123);
            return true;
        });
        w.AddLineClicked();
        w.AddLineClicked();
        EXPECT_EQ(subtitles, QStringList({QStringLiteral("nowa pozycja 1"), QStringLiteral("nowa pozycja 2")}));
        // Rows are counted from zero, so 1 is the line just added: a new line becomes the selected
        // one.
        EXPECT_EQ(w.SelectedLine(), 1);
        EXPECT_EQ(GetGridValue(w.LinesView(), 1, 6).toString(), QStringLiteral("23%"));
        // A unit price that was never given is null in the grid, not a zero that could be taken
        // for a real price.
        EXPECT_TRUE(GetGridValue(w.LinesView(), 1, 4).isNull()); // no unit price
        EXPECT_EQ(w.LinesChange(), TDocumentLinesChange::dlcEdited);
        // Two lines of 123.00 gross add up to 246.00, so the information text reports agreement
        // with the amount to pay.
        w.AmountEdit()->SetValue(246.0);
        EXPECT_TRUE(w.LinesInfo()->text().contains(QStringLiteral("suma zgodna z kwotą do zapłaty"))) << w.LinesInfo()->text().toStdString();
        // clear() does not emit editingFinished, so the signal is sent by hand to act as the user
        // leaving the box. The comparison with the amount then has to disappear.
        w.AmountEdit()->clear();
        emit w.AmountEdit()->editingFinished(); // the emptied box is left
        EXPECT_FALSE(w.LinesInfo()->text().contains(QStringLiteral("kwot"))) << w.LinesInfo()->text().toStdString();
        w.NumberEdit()->setText(QStringLiteral("FV/12/2024"));
        ASSERT_TRUE(w.Save()) << w.StatusText().toStdString();
        EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("Zapisano opis i pozycje dokumentu."))) << w.StatusText().toStdString();
        // Saving makes the edited lines the stored state, so there is no pending change any more.
        EXPECT_EQ(w.LinesChange(), TDocumentLinesChange::dlcNone);
        // Takes over the saved record, because the next window reads its lines from the document
        // it is given.
        d = w.Document();
    }
    TfrmDocument w(nullptr, &Service, d, true);
    w.SetConfirm(Fake());
    ASSERT_EQ(w.Lines().Count(), 2);
    EXPECT_TRUE(w.ResetLinesButton()->isEnabled());
    // A freshly opened window has no line selected, so editing is refused with a hint.
    w.EditLineClicked();
    EXPECT_EQ(w.StatusText(), QStringLiteral("Zaznacz pozycję na liście."));
    EXPECT_TRUE(w.StatusIsError());
    // The grid is searched by the line number, which starts at 1, while SelectedLine starts at 0.
    ASSERT_TRUE(LocateGridRow(w.LinesView(), 2, 0));
    w.DeleteLineClicked();
    EXPECT_EQ(Asked.last(), QStringLiteral("Usunąć pozycję 2 „Papier 2”?"));
    EXPECT_EQ(Titles.last(), QStringLiteral("Usunięcie pozycji|N|Usuń"));
    // Deleting the last line moves the selection to the one before it, so the next call deletes
    // that line without a new selection.
    EXPECT_EQ(w.SelectedLine(), 0);
    w.DeleteLineClicked();
    EXPECT_EQ(w.Lines().Count(), 0);
    EXPECT_EQ(w.LinesInfo()->text(), QStringLiteral("Pozycje usunięte ręcznie - faktura zakupu bez pozycji (dodaj je w oknie faktury albo tutaj). "
                                                     "Zmiany pozycji zapisze „Zapisz” (także „Utwórz zakup”)."));
    // With no lines left there is nothing to edit, but the proposal can still be restored.
    EXPECT_TRUE(w.ResetLinesButton()->isEnabled());
    EXPECT_FALSE(w.EditLineButton()->isEnabled());
    ASSERT_TRUE(w.Save()) << w.StatusText().toStdString();
    // An empty list is written out instead of clearing the column. It records that the user
    // removed the lines, and it is read back as an edited set with 0 lines.
    EXPECT_EQ(Lines(d.Id), QStringLiteral("{\"ver\":1,\"lines\":[]}"));
    const TDocumentLinesProposal stored = Service.LinesProposal(Stored(d.Id));
    EXPECT_EQ(stored.Source, TDocumentLinesSource::dlsEdited);
    EXPECT_EQ(stored.Count(), 0);

    // Restoring the proposal drops the stored edit at the next save.
    w.ResetLinesClicked();
    EXPECT_EQ(Titles.last(), QStringLiteral("Przywrócenie propozycji|N|Przywróć"));
    // The reset is a pending change of its own; the stored lines stay until Save.
    EXPECT_EQ(w.LinesChange(), TDocumentLinesChange::dlcReset);
    EXPECT_TRUE(w.LinesInfo()->text().endsWith(QStringLiteral(" Przywrócono propozycję z rozpoznania - zapisze ją „Zapisz”.")));
    ASSERT_TRUE(w.Save());
    // An empty column means no edit by the user.
    EXPECT_TRUE(Lines(d.Id).isEmpty());
}

// Creating the cost first saves the description and then calls the creator. A rejected document
// must be stopped before both steps.
TEST_F(DocumentFormTest, CreatingTheCost)
{
    const TArchiveDocument d = AddPdf({QStringLiteral("Faktura VAT nr FV/12/2024")});
    int calls = 0;
    {
        Service.Reject(d.Id);
        const TArchiveDocument rejected = Stored(d.Id);
        TfrmDocument w(nullptr, &Service, rejected, true);
        // Counts its calls and would report success, so a call that slipped through would be seen
        // in the counter and in the result.
        w.SetCostCreator([&calls](const TArchiveDocument&, QString&) { return ++calls > 0; });
        EXPECT_FALSE(w.CostButton()->isEnabled());
        w.NumberEdit()->setText(QStringLiteral("FV/1"));
        EXPECT_FALSE(w.CreateCost());
        EXPECT_EQ(w.StatusText(), QStringLiteral("Dokument jest odrzucony - przywróć go na liście archiwum przed utworzeniem zakupu."));
        EXPECT_TRUE(w.StatusIsError());
        EXPECT_EQ(calls, 0);
        // The typed number must not be saved either, and the unchanged modification time shows
        // that the record was not written at all.
        EXPECT_EQ(Stored(d.Id).Number, QString());
        EXPECT_EQ(Stored(d.Id).ModifiedAt, rejected.ModifiedAt);
        // Brought back so that the cases below start from a document for which a cost can be
        // created.
        Service.Restore(d.Id);
    }
    // Result, Message and Throws describe how the creator behaves; Status and Error are what the
    // window must display afterwards.
    struct TCase {
        bool Result;
        QString Message;
        bool Throws;
        QString Status;
        bool Error;
    };
    // A false without a message is treated as giving up, not as an error, and gets a neutral text.
    // A false with a message, or an exception, becomes an error with that text. A true displays
    // the creator's message as ordinary information.
    const TCase cases[] = {
        {false, QString(), false, QStringLiteral("Nie utworzono dokumentu programu - opis dokumentu zapisano."), false},
        {false, QStringLiteral("Nie znaleziono faktury."), false, QStringLiteral("Nie znaleziono faktury."), true},
        {false, QString(), true, QStringLiteral("Brak połączenia z KSeF."), true},
        {true, QStringLiteral("Utworzono fakturę zakupu FV/1."), false, QStringLiteral("Utworzono fakturę zakupu FV/1."), false},
    };
    // The record is read again for each case, because the previous one saved a description to it.
    for (const TCase& c : cases) {
        TfrmDocument w(nullptr, &Service, Stored(d.Id), true);
        TArchiveDocument given;
        w.SetCostCreator([&c, &given](const TArchiveDocument& ADocument, QString& AMessage) {
            // Kept for the check below that the creator receives the number just typed, not the
            // record from before the save.
            given = ADocument;
            if (c.Throws)
                throw EDocumentError(QStringLiteral("Brak połączenia z KSeF."));
            AMessage = c.Message;
            return c.Result;
        });
        w.NumberEdit()->setText(QStringLiteral("FV/1"));
        EXPECT_EQ(w.CreateCost(), c.Result);
        EXPECT_EQ(w.StatusText(), c.Status);
        EXPECT_EQ(w.StatusIsError(), c.Error);
        EXPECT_EQ(given.Number, QStringLiteral("FV/1"));
        // The description stays saved even when the creator declines, fails or throws, so the
        // user's typing is not lost.
        EXPECT_EQ(Stored(d.Id).Number, QStringLiteral("FV/1"));
    }
}

// The window's edit flag is not the last word: the service checks the right of the current user on
// each of these calls.
TEST_F(DocumentFormTest, TheServiceRefusesAUserWithoutTheEditRight)
{
    const TArchiveDocument d = AddPdf({QStringLiteral("Faktura VAT nr FV/12/2024")});
    TfrmDocument w(nullptr, &Service, d, true);
    // Swapped after the window was built with editing allowed, so the controls are still active
    // and the refusal has to come from the service.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("DOCUMENTS:") + PermissionCode(upView)});
    w.NumberEdit()->setText(QStringLiteral("FV/1"));
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(w.StatusText(), NoPermissionMessage(upEdit));
    EXPECT_FALSE(w.Recognize());
    EXPECT_EQ(w.StatusText(), NoPermissionMessage(upEdit));
    // The refusal during recognition must not leave a wait cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Stored(d.Id).Number.isEmpty());
}

namespace {

// Keeps alive what a sample window refers to. Members are destroyed in reverse order, so the
// service goes before the repository it points to, and the repository before the database whose
// connection it uses. Reordering them would leave dangling pointers during destruction.
struct TDocumentWindowContext {
    TSignedInAdmin Admin;
    TTestDatabase Db;
    TTempDir Folder;
    std::unique_ptr<TDocumentRepository> Repo;
    std::unique_ptr<TDocumentService> Service;
    TArchiveDocument Document;
    int Company = 0;
};

// Builds a small archive with one company and one two-page PDF. The order matters: the schema and
// the company must exist before the file is added, and the document can be read only after that.
// The result is shared so that it can be handed over together with a window.
std::shared_ptr<TDocumentWindowContext> DocumentWindowContext()
{
    auto c = std::make_shared<TDocumentWindowContext>();
    c->Repo = std::make_unique<TDocumentRepository>(&c->Db.Connection());
    c->Repo->CreateSchema();
    c->Company = c->Db.AddCompany();
    c->Service = std::make_unique<TDocumentService>(c->Repo.get(), c->Folder.FilePath(QStringLiteral("Dokumenty")));
    const QString pdf = c->Folder.FilePath(QStringLiteral("faktura-zakupu-marzec.pdf"));
    WriteArchiveTestPdf(pdf, 2);
    const TDocumentAddResults added = c->Service->AddFiles(c->Company, {pdf}, TDocumentSource::dsoFile);
    // Fills Document with the stored record, using the id reported for the single file added.
    c->Service->FindDocument(added.at(0).DocumentId, c->Document);
    return c;
}

// The context is passed along with the window, because the window holds just a raw pointer to the
// service inside it.
ARDENO_APP_WINDOW(DocumentForm, [] {
    auto c = DocumentWindowContext();
    auto w = std::make_unique<TfrmDocument>(nullptr, c->Service.get(), c->Document, true);
    // Never creates anything; it is installed because the cost button stays hidden without a
    // creator.
    w->SetCostCreator([](const TArchiveDocument&, QString&) { return false; });
    TDocumentLineProposal line = LineOf(QStringLiteral("Papier biurowy A4 80 g/m2, 5 ryz w kartonie"), 5, QStringLiteral("23"));
    // The amounts agree with each other: 5 * 20 = 100 net, 23 VAT at 23%, 123 gross.
    line.UnitNet = Currency::FromInt(20);
    line.Net = Currency::FromInt(100);
    line.Vat = Currency::FromInt(23);
    line.Gross = Currency::FromInt(123);
    w->AddLine(line);
    return AppWindowSample(std::unique_ptr<QWidget>(std::move(w)), c);
});

// The line window works on a copy of the line and needs no service, so no context is created. The
// rate is a code that is not a number.
ARDENO_APP_WINDOW(DocumentLineForm, [] {
    TDocumentLineProposal line = LineOf(QStringLiteral("Papier biurowy A4"), 5, QStringLiteral("np I"));
    return AppWindowSample(std::make_unique<TfrmDocumentLine>(nullptr, line, QStringLiteral("pozycja 12")));
});

// Needs the context for its service, which supplies the current folder and the count of one
// document.
ARDENO_APP_WINDOW(DocumentFolderForm, [] {
    auto c = DocumentWindowContext();
    return AppWindowSample(std::make_unique<TfrmDocumentFolder>(nullptr, c->Service.get()), c);
});

ARDENO_APP_WINDOW(DocumentTemplatesForm, [] {
    auto c = DocumentWindowContext();
    TDocumentTemplate t;
    t.CompanyId = c->Company;
    t.Nip = QStringLiteral("7740001454");
    t.Name = QStringLiteral("Hurtownia materiałów biurowych i papierniczych sp. z o.o.");
    t.UseCount = 4;
    // Saved before the window is built, so that its list already contains the template.
    c->Service->Templates().SaveTemplate(t);
    TCompany company;
    // The Id must be that of the context's company, under which the template was saved; with
    // another one the list would be empty.
    company.Id = c->Company;
    company.ShortName = QStringLiteral("Firma testowa");
    return AppWindowSample(std::make_unique<TfrmDocumentTemplates>(nullptr, c->Service.get(), company, true), c);
});

} // namespace
